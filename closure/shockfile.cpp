/*
 * Writes the shock work file in one sequential sweep and gives later steps the means to read or
 * replace parts of it. The writers build on three small helpers that report a failure themselves
 * and return false, so a caller only has to stop. The readers rewind and search for a header each
 * time, which makes them independent of where the last user left the file. They report under their
 * caller's trace, not a name of their own.
 */
#include "closure/shockfile.hpp"

#include <string>

#include "auxfiles/pointerlists.hpp"
#include "blocks/cplog1.hpp"
#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Shared by writeValues and readShockValues, so that the label written and the label passed to the
// reader can't drift apart.
constexpr std::string_view kLabel = "    ";

// The tag stands alone in its record, which lets posfil find it later and leave the values as the
// next thing to read or write.
[[nodiscard]] bool writeTag(int unit, std::string_view tag, const RoutineTrace& trace, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(tag, 4);
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

// One group of values; values(1 .. total) of a room that must hold them.
[[nodiscard]] bool writeValues(int unit, std::span<const float> shock, std::int32_t total, const RoutineTrace& trace,
                               ErrMsg& err)
{
    // The record limit is asked for at each call and handed to the writer, which splits the values
    // into records; both groups of shocks are therefore laid out alike.
    const std::int32_t limit = services::zvbnf1("mmrlr", err);
    if (trace.failed(err)) return false;
    harray::wr1r1b(unit, shock, 1, total, limit, kLabel, err);
    return !trace.failed(err);
}

// Stores one list, counts and entries together, under the given header; readShockList is its
// counterpart.
[[nodiscard]] bool writeList(int unit, std::string_view header, std::int32_t variables, const StoredList& l,
                             const RoutineTrace& trace, ErrMsg& err)
{
    auxfiles::wrptr(unit, header, "ha", " ", variables, l.counts, l.length, l.list, err);
    return !trace.failed(err);
}

}  // namespace

void writeShockFile(int unit, const ShockFileContent& c, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRSWK"};
    // The total is tested against the vector before anything is written, so a bad total leaves the
    // file untouched.
    if (c.total < 0 || static_cast<std::size_t>(c.total) > c.shock.size())
        return kTrace.internal("E-TSHOCK outside SHOCK", err);
    if (!writeTag(unit, kTotalShocksHeader, kTrace, err)) return;
    if (!writeValues(unit, c.shock, c.total, kTrace, err)) return;
    {
        // Lives to the end of this block, so the echo is off for the three lists only.
        const services::HeaderEchoOff quiet(err);
        if (kTrace.failed(err)) return;
        if (!writeList(unit, kExogenousListHeader, c.variables, c.exogenous, kTrace, err)) return;
        if (!writeList(unit, kEndogenousListHeader, c.variables, c.endogenous, kTrace, err)) return;
        if (!writeList(unit, kShockedListHeader, c.variables, c.shocked, kTrace, err)) return;
    }
    // The second copy starts out equal to the first, so a reader gets the same shocks from either
    // header until rewriteCopiedShocks is called.
    if (!writeTag(unit, kCopiedShocksHeader, kTrace, err)) return;
    if (!writeValues(unit, c.shock, c.total, kTrace, err)) return;
}

void rewriteCopiedShocks(int unit, std::span<const float> shock, std::int32_t total, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RWSHCI"};
    if (total < 0 || static_cast<std::size_t>(total) > shock.size())
        return kTrace.internal("E-TSHOCK outside SHOCK", err);
    // Finding the header from the start puts the file just after its record, where the new values
    // must begin; the first copy and the lists stay as they were.
    services::zvrew(unit, err);
    if (kTrace.failed(err)) return;
    std::string buffer = services::blanks(4);
    harray::posfil(unit, kCopiedShocksHeader, buffer, err);
    if (kTrace.failed(err)) return;
    if (!writeValues(unit, shock, total, kTrace, err)) return;
}

std::string_view shocksInUseHeader()
{
    return blocks::cplog1().word1 != 0 ? kCopiedShocksHeader : kTotalShocksHeader;
}

void readShockValues(int unit, std::string_view header, std::span<float> shock, std::int32_t expected,
                     const RoutineTrace& caller, ErrMsg& err)
{
    services::zvrew(unit, err);
    if (caller.failed(err)) return;
    std::string buffer = services::blanks(4);
    harray::posfil(unit, header, buffer, err);
    if (caller.failed(err)) return;
    // Set from the file, not from the caller, so that it can be compared with expected. A file of
    // 4 values against 5 expected is refused, though shock has been written to by then.
    std::int32_t total = 0;
    harray::r1r1bd(unit, "MMSHK", shock, 1, total, kLabel, buffer, err);
    if (caller.failed(err)) return;
    // A file that holds another number of shocks than the run's list would
    // put values on the wrong columns.
    if (total != expected) return caller.internal("E-Shocks read differ from TSHOCK", err);
}

void readShockList(int unit, std::string_view header, std::int32_t variables, std::span<const std::int32_t> ncp,
                   std::span<std::int32_t> counts, std::int32_t& length, std::span<std::int32_t> list,
                   const RoutineTrace& caller, ErrMsg& err)
{
    services::zvrew(unit, err);
    if (caller.failed(err)) return;
    // Declared after the rewind and kept to the end of the routine, so every return restores the
    // echo setting.
    const services::HeaderEchoOff quiet(err);
    if (caller.failed(err)) return;
    auxfiles::rptrd(unit, header, "ha", variables, ncp, counts, length, list, "MMLIST", err);
    // Real errors leave here, so the clearing that follows can only drop something milder.
    if (err.isError()) return caller.trace();
    err.clear();   // a list out of order is only a warning
}

}  // namespace closure
