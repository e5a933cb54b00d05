/*
 * Works through the statement records on the EXS unit: each turn of the loop reads one type
 * record, hands it to the routine for its two-letter kind, then reports the outcome to the
 * caller's callback. The error check stands between the two, so the callback sees only statements
 * that ended without an error.
 */
#include "driver/extrastatements.hpp"

#include <cstdint>
#include <string>

#include "harray/recordgroups.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "sets/due.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "modelaccess/pqscrs.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace driver {

using services::ErrMsg;

namespace {

// A subset statement: in the preliminary pass its head is read ahead (and
// stepped back over) so that a subset whose mapping is built here gets its
// room before pqdeac reads it.
void subsetStatement(const ExtraPass& pass, std::int32_t& number, ErrMsg& err)
{
    if (pass.preliminary) {
        std::int32_t ssno = 0;
        std::int32_t smallSet = 0;
        char settp = ' ';
        char kind = ' ';
        sets::pqrssi(pass.exsUnit, 1, ssno, settp, smallSet, kind, err);
        if (err.isError()) return;
        // Both halves must hold: the head just read says kind 'C' or settp 'n', and the subset's
        // sspostsim mark makes the statement due. Otherwise pqdeac runs with no room reserved
        // here.
        if ((kind == 'C' || settp == 'n') && sets::subsetStatementDue(tables::hsinc5().sspostsim(ssno))) {
            sets::reserveSubsetRoom(ssno, smallSet, err);
            if (err.isError()) return;
        }
    }
    std::string done(2, ' ');
    sets::pqdeac("pq", pass.exsUnit, "ss", pass.settings, done, number, err);
}

}  // namespace

void runExtraStatements(const ExtraPass& pass, Failure& failure, ErrMsg& err)
{
    // Set before the first call, so the plain returns after a called routine's error already carry
    // the right kind.
    failure = Failure::callee;
    services::zvrew(pass.exsUnit, err);
    if (err.isError()) return;
    for (;;) {
        tables::TypeRecord record;
        if (!tables::readStatementRecord(pass.exsUnit, record, tables::RecordReadReport::Plain, err)) {
            failure = Failure::found;   // the end-of-file or read-error report
            return;
        }
        services::zvbas1().tfilpb = record.lead;
        const std::string& kind = record.type;
        std::int32_t number = 0;
        std::string_view done = "??";
        if (kind == "dn") return;
        if (kind == "ss") {
            subsetStatement(pass, number, err);
        } else if (kind == "tr") {
            std::string transfer(2, ' ');
            sets::pqdeac("pq", pass.exsUnit, "tr", pass.settings, transfer, number, err);
            number = -4;
        } else if (kind == "3t") {
            bool wrote = false;
            modelaccess::pqscrsExtra("pq", pass.exsUnit, wrote, number, err);
            // Without a write, the number from pqscrsExtra is replaced, so the callback cannot
            // take it for that of a written statement.
            if (wrote)
                done = "wr";
            else
                number = -4;
        } else if (kind == "st") {
            harray::zvbsp(pass.exsUnit, 1, err);
            // An error from zvbsp skips pqst and is caught by the shared check below, before "st"
            // reaches the callback.
            if (!err.isError()) sets::pqst("pq", pass.exsUnit, number, err);
            done = "st";
        } else {
            failure = Failure::internal;
            err.set("E-Unexpected ThisACTP on extra (EXS) file");
            return;
        }
        if (err.isError()) return;
        // An empty callback means carry on.
        if (pass.afterStatement && !pass.afterStatement(done, number, failure, err)) return;
    }
}

}  // namespace driver
