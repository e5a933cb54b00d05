/*
 * Writes one subtotal at the file's current position, or reads one back, as three header records
 * followed by two labelled integer arrays. Both directions must keep the same order and widths of
 * records, so a change to one needs the matching change in the other. Work stops at the first
 * error, which can leave a partly written subtotal or a partly filled result. The writer reports
 * under its own routine name, the reader under its caller's.
 */
#include "closure/subtotals.hpp"

#include "harray/core/records.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/text.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Heads the three header records; the reader steps over these four characters without comparing
// them.
constexpr std::string_view kRecordLabel = "SUBT";
constexpr std::string_view kLabel = "    ";

[[nodiscard]] bool writeRecord(int unit, const harray::detail::RecOut& rec, const RoutineTrace& trace, ErrMsg& err)
{
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

// A short record is noticed after the integer has been taken, so value may already be overwritten
// when this returns false.
[[nodiscard]] bool readInteger(int unit, std::int32_t& value, const RoutineTrace& caller, ErrMsg& err)
{
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, caller, err)) return false;
    (void)rec.text(4);
    value = rec.i32();
    return !harray::reportShort(unit, rec, caller, err);
}

}  // namespace

void writeSubtotal(int unit, std::int32_t number, std::string_view description, std::int32_t variables,
                   const StoredList& list, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRSBT"};
    // Tested before the first record goes out, so a list that overruns its spans writes nothing.
    // Zero passes for both sizes; with 7 counts, variables = 7 passes and 8 is refused.
    if (variables < 0 || static_cast<std::size_t>(variables) > list.counts.size() || list.length < 0 ||
        static_cast<std::size_t>(list.length) > list.list.size())
        return kTrace.internal("E-Subtotal list outside its arrays", err);
    const std::int32_t limit = services::zvbnf1("mmrli", err);
    if (kTrace.failed(err)) return;
    harray::detail::RecOut rec;
    rec.text(kRecordLabel, 4).i32(number);
    if (!writeRecord(unit, rec, kTrace, err)) return;
    rec.clear();
    rec.text(kRecordLabel, 4).text(description, kSubtotalDescriptionLength);
    if (!writeRecord(unit, rec, kTrace, err)) return;
    rec.clear();
    rec.text(kRecordLabel, 4).i32(list.length);
    if (!writeRecord(unit, rec, kTrace, err)) return;
    harray::wr1i1b(unit, list.counts, 1, variables, limit, kLabel, err);
    if (kTrace.failed(err)) return;
    harray::wr1i1b(unit, list.list, 1, list.length, limit, kLabel, err);
    if (kTrace.failed(err)) return;
}

void readSubtotal(int unit, std::int32_t number, std::int32_t variables, SubtotalRead& into,
                  const RoutineTrace& caller, ErrMsg& err)
{
    std::int32_t stored = 0;
    if (!readInteger(unit, stored, caller, err)) return;
    // The number is compared before anything is stored, so a file read out of step leaves into
    // unchanged.
    services::tsteqi(stored, number, "E 2 310", err);
    if (caller.checkFailed(err)) return;
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, caller, err)) return;
    (void)rec.text(4);
    into.description = rec.text(kSubtotalDescriptionLength);
    if (harray::reportShort(unit, rec, caller, err)) return;
    if (!readInteger(unit, into.length, caller, err)) return;
    std::string buffer = services::blanks(4);
    std::int32_t total = 0;
    harray::rd1i1b(unit, into.counts, 1, total, kLabel, buffer, err);
    if (caller.failed(err)) return;
    // The counts are already in place when their number is compared, so after a mismatch into
    // holds data that failed the test.
    services::tsteqi(total, variables, "E 2 460", err);
    if (caller.checkFailed(err)) return;
    harray::rd1i1b(unit, into.list, 1, total, kLabel, buffer, err);
    if (caller.failed(err)) return;
    services::tsteqi(total, into.length, "E 2 470", err);
    if (caller.checkFailed(err)) return;
}

}  // namespace closure
