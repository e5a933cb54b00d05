/*
 * Reads one range restriction from the statement file, decides whether it applies now, and if so
 * runs the installed range test on the caller's values. Restrictions come in two sorts, 's' and
 * 'u', each with its own switch in pqrcw2 that can turn the test off before it runs or cancel its
 * verdict afterwards. The record is checked against the coefficient and set tables before it is
 * used as an index into them.
 */
#include "statements/rangecheck.hpp"

#include <cstdint>
#include <string>

#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace statements {

using namespace services;

namespace {
constexpr RoutineTrace kTrace{"PQPCUV"};
}

void pqpcuv(const RangeCheckPass& pass, int unit, std::span<const float> values, std::int32_t& inRange,
            std::int32_t& rtsiok, ErrMsg& err)
{
    tables::TypeRecord kind;
    if (!tables::readStatementRecord(unit, kind, tables::RecordReadReport::Plain, err)) return kTrace.trace();
    if (kind.type != "cv") return kTrace.internal("E-Unexpected ACTP", err);
    tables::RangeRestrictionRecord rec;
    if (!tables::readStatementRecord(unit, rec, tables::RecordReadReport::Plain, err)) return kTrace.trace();
    // A damaged record must not index past the seven arguments.
    if (rec.nargs < 0 || rec.nargs > 7) return kTrace.internal("E-Unexpected number of arguments", err);

    const tables::Hsinc1& t1 = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();
    const char initial = blocks::pqrcw2().initialValues;
    const char updated = blocks::pqrcw2().updatedValues;
    bool test = false;
    if (rec.when == 's') {
        if (rec.coefficient < 1 || rec.coefficient > t1.numcs)
            return kTrace.internal("E-Unexpected coefficient number", err);
        const char post = t1.cspostsim(rec.coefficient);
        // With post 'n' the test runs once in the whole solution: pass 2, or a second subinterval,
        // gives false.
        if (post == 'n') test = pass.pass == 1 && pass.solution == 1 && pass.subintervals == 1;
        else if (post == 'y') test = blocks::pqpostsim1().postsimPass3 != 0;
        else return kTrace.unexpected("CSPOSTSIM value:", std::string(1, post), err);
        // An exemption or the setting 'n' overrides whichever timing rule was met above.
        if (rec.exempt != 0 || initial == 'n') test = false;
    } else if (rec.when == 'u') {
        test = updated != 'n';
    } else {
        return kTrace.internal("E-Unexpected WHEN", err);
    }
    if (!test) {
        // A skipped test counts as passed for rtsiok, while inRange keeps the caller's value.
        rtsiok = 1;
        return;
    }

    RangeTest t;
    t.relation = rec.relation;
    t.bound = rec.bound;
    t.name = rec.name;
    t.when = rec.when;
    t.nargs = rec.nargs;
    for (std::int32_t k = 0; k < 7; ++k) {
        // Unused arguments get set 1 and size 1, so the product of the seven sizes is still the
        // element count: two arguments of sizes 3 and 4 give 3, 4, 1, 1, 1, 1, 1.
        const std::int32_t set = k < rec.nargs ? rec.sets[static_cast<std::size_t>(k)] : 1;
        t.sets[static_cast<std::size_t>(k)] = set;
        std::int32_t size = 1;
        if (k < rec.nargs) {
            // The number must be checked before ssz is indexed with it.
            if (set < 1 || set > t5.numst) return kTrace.internal("E-Unexpected set number", err);
            size = t5.ssz(set);
        }
        t.sizes[static_cast<std::size_t>(k)] = size;
    }
    t.values = values;
    t.subintervalLength = pass.subintervalLength;
    t.minimumSubintervalLength = pass.minimumSubintervalLength;
    t.action = pass.action;

    if (rec.when == 's') {
        zvto1(R"( (Checking that values of '%t' are in the required range.))", rec.name, 0, err);
        if (kTrace.failed(err)) return;
    }
    std::int32_t found = 0, position = 0;
    std::span<const std::string> names(t1.csnam.data(), static_cast<std::size_t>(t1.csnam.size()));
    // The position handed to the test is found by name among the first numcs coefficients, for
    // both sorts of restriction; rec.coefficient serves only the 's' timing check above.
    gicfd(rec.name, static_cast<std::int32_t>(names.size()), names, 1, t1.numcs, found, position, err);
    if (kTrace.failed(err)) return;
    if (found == 0) return kTrace.internal("E-Unknown coefficient " + rec.name, err);
    t.coefficient = position;

    auto& test_ = statementServices().pqcuv;
    if (!test_) return kTrace.internal("E-Range test PQCUV not installed", err);
    test_(t, inRange, rtsiok, err);
    if (kTrace.failed(err)) return;

    // Here inRange is 0, a violation. It stands only if the setting asks for it: 'y' for 's'
    // records, 'u' or 'b' for 'u' records. Under other settings it is put back to 1, so the test
    // has run without failing the caller. With automatic accuracy on, the verdict is left
    // untouched.
    if (blocks::pqrcw1().automaticAccuracy != 0 || inRange != 0) return;
    if (rec.when == 's') {
        if (initial != 'y') inRange = 1;
    } else if (updated != 'u' && updated != 'b') {
        inRange = 1;
    }
}

}  // namespace statements
