/*
 * Dispatches one statement by its action code to the routine that takes its records from exsUnit
 * and carries it out, then passes back what was done and its number. For a subset, pqrssi runs
 * first and finds the kind and type, which select the routine that finishes the work.
 */
#include "sets/extrastatements.hpp"

#include "harray/transfer.hpp"
#include "services/errors.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "tables/modelaccess.hpp"

namespace sets {

using services::ErrMsg;

void pqdeac(std::string_view caller, int exsUnit, std::string_view actp, const ExtraStatementSettings& settings,
            std::string& actionDone, std::int32_t& number, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PQDEAC"};
    if (caller == "pq" && actp != "ss" && actp != "tr")
        return kTrace.internal("E-CALLER=pq. Unexpected ACTP:" + std::string(actp), err);
    if (settings.lowMemory) return kTrace.internal("E-Cannot work when LOWMEM is true", err);
    // Set ahead of the work, so it names the action even when the routine then fails; "3t"
    // replaces it below once its outcome is known.
    actionDone = std::string(actp);
    if (actp == "st") {
        std::int32_t setno = 0;
        pqst(caller, exsUnit, setno, err);
        if (kTrace.failed(err)) return;
        number = setno;
    } else if (actp == "ss") {
        std::int32_t ssno = 0;
        std::int32_t smallSet = 0;
        char settp = ' ';
        char kind = ' ';
        pqrssi(exsUnit, 0, ssno, settp, smallSet, kind, err);
        if (kTrace.failed(err)) return;
        // Kind 'C' is tested first and wins whatever settp holds; settp matters only for the other
        // kinds.
        if (kind == 'C') pqssc("hs", exsUnit, ssno, smallSet, err);
        else if (settp == 'n') pqniss("hs", exsUnit, ssno, err);
        else if (settp == 'i') pqiss("hs", exsUnit, ssno, err);
        else return kTrace.internal("E-Unexpected SETTP", err);
        if (kTrace.failed(err)) return;
        number = ssno;
    } else if (actp == "tr") {
        harray::pqtrhd("hs", exsUnit, settings.transferToNewFiles, settings.transferToUpdatedFiles,
                       settings.carryOutTransfers, settings.echo, settings.readEntry, settings.writeEntry, err);
        if (kTrace.failed(err)) return;
    } else if (actp == "3t") {
        bool wrote = false;
        std::int32_t writeNumber = 0;
        tables::modelAccessServices().pqscrs(caller, exsUnit, wrote, writeNumber, err);
        if (kTrace.failed(err)) return;
        actionDone = wrote ? "wr" : "??";
        // number keeps the caller's value when nothing was written, as it does for a transfer.
        if (wrote) number = writeNumber;
    } else {
        return kTrace.internal("E-Unexpected ACTP", err);
    }
}

}  // namespace sets
