/*
 * Writes and reads the totals as groups of two parts, a short number record followed by a real
 * vector, and uses these two routines to carry a set of groups from ENS to PNS. pqceps rewinds
 * PNS, and ENS when it reads it, then handles the columns in file order through one caller-owned
 * buffer, each group overwriting the last. Errors travel in err, and the work stops at the first
 * one.
 */
#include "results/subtotalfiles.hpp"

#include <algorithm>
#include <string>

#include "harray/core/records.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/sysconst.hpp"

namespace results {

using namespace services;

namespace {

constexpr std::string_view kLabel = "    ";

}  // namespace

void writeTotalsGroup(int unit, std::int32_t number, std::int32_t subinterval, std::span<const float> values,
                      const RoutineTrace& caller, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(kLabel, 4).i32(number);
    // Zero is still written, so the groups for the start of the simulation have the same form as
    // later PNS groups; the reader must be told which form it meets.
    if (subinterval >= 0) rec.i32(subinterval);
    if (!harray::detail::writeRec(unit, rec, err)) return caller.report(err);
    const std::int32_t limit = zvbnf1("mmrlr", err);
    if (caller.failed(err)) return;
    harray::wr1r1b(unit, values, 1, static_cast<std::int32_t>(values.size()), limit, kLabel, err);
    if (caller.failed(err)) return;
}

void readTotalsGroup(int unit, bool withSubinterval, std::int32_t& number, std::int32_t& subinterval,
                     std::span<float> values, std::int32_t& count, const RoutineTrace& caller, ErrMsg& err)
{
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, caller, err)) return;
    (void)rec.text(4);
    number = rec.i32();
    subinterval = withSubinterval ? rec.i32() : -1;
    if (harray::reportShort(unit, rec, caller, err)) return;
    std::string buffer = blanks(4);
    count = 0;
    harray::r1r1bd(unit, "MBNCOL", values, 1, count, kLabel, buffer, err);
    if (caller.failed(err)) return;
}

void pqceps(const TotalsCopy& c, std::span<float> buffer, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCEPS"};
    err.clear();
    if (!c.ensOpen || !c.pnsOpen) return kTrace.fail("E - ENSUN,PNSUN not open", err);
    if (c.tbcol < 0 || static_cast<std::size_t>(c.tbcol) > buffer.size())
        return kTrace.internal("E-PNDSOL smaller than TBCOL", err);
    const std::span<float> totals = buffer.first(static_cast<std::size_t>(c.tbcol));
    // Nothing has been solved yet, so ENS is not read; with NSUBTO = 2 the zero groups are
    // numbered 1, 2, 0.
    if (c.subinterval == 1 && !c.accepted) {
        std::fill(totals.begin(), totals.end(), 0.0f);
        zvrew(c.pnsUnit, err);
        if (kTrace.failed(err)) return;
        for (std::int32_t j = 1; j <= c.nsubto + 1; ++j) {
            writeTotalsGroup(c.pnsUnit, j <= c.nsubto ? j : 0, 0, totals, kTrace, err);
            if (err.isError()) return;
        }
        return;
    }
    if (c.automaticAccuracy && !c.accepted) return;
    zvrew(c.pnsUnit, err);
    if (!err.isError()) zvrew(c.ensUnit, err);
    if (kTrace.failed(err)) return;
    // After subinterval 3 is accepted under automatic accuracy the totals are stamped 3; without
    // automatic accuracy a call for subinterval 3 stamps them 2.
    const std::int32_t atEnd = c.automaticAccuracy ? c.subinterval : c.subinterval - 1;
    for (std::int32_t j = 1; j <= c.nsubto + 1; ++j) {
        const std::int32_t expected = j <= c.nsubto ? j : 0;
        std::int32_t number = 0, ignored = 0, count = 0;
        // The whole buffer is offered, not just TBCOL entries, so a longer group that still fits
        // is read and then refused by its count.
        readTotalsGroup(c.ensUnit, false, number, ignored, buffer, count, kTrace, err);
        if (err.isError()) return;
        if (number != expected) return kTrace.internal("E-Unexepcted SubtNoRead (ENSUN)", err);
        if (count != c.tbcol) return kTrace.internal("E-Expect TBCOL values on ENSUN", err);
        writeTotalsGroup(c.pnsUnit, number, atEnd, totals, kTrace, err);
        if (err.isError()) return;
    }
}

}  // namespace results
