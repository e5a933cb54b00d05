/*
 * Moves a unit through its records by reading only the start of each one. skarb and skar pass over
 * groups of records whose counts run down to 1, with and without a label to check; psfils and
 * posfil search for a record that begins with a given tag; zvbsp steps back. The position of the
 * unit is the state they share, and after an error it stays wherever the last operation left it.
 */
#include "harray/recordgroups.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "harray/core/records.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/linewriter.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace harray {

using detail::ReadStatus;

namespace {

// Reads the label (buffer.size() bytes) and the count of the next record.
ReadStatus readLabelCount(int unit, std::string& buffer, std::int32_t& count, int& code)
{
    // Labels of up to 60 bytes, with the 4-byte count behind them, fit the local array; longer
    // ones use the vector. Both live until the end of the function, because dest only points into
    // them.
    std::array<std::byte, 64> small{};
    std::vector<std::byte> big;
    const std::size_t n = buffer.size() + 4;
    std::span<std::byte> dest = n <= small.size() ? std::span<std::byte>(small.data(), n)
                                                  : std::span<std::byte>();
    if (n > small.size()) {
        big.resize(n);
        dest = big;
    }
    const ReadStatus st = detail::readPrefix(unit, dest, code);
    if (st != ReadStatus::Ok) return st;
    for (std::size_t k = 0; k < buffer.size(); ++k) buffer[k] = static_cast<char>(dest[k]);
    // The count sits directly after the label, so an empty buffer reads it from the very start of
    // the record.
    count = services::getInt32(dest, buffer.size());
    return st;
}

// After a read error the label is printed too. It comes from the last successful read, as a failed
// one leaves buffer unchanged. Other failures, such as end of file, are reported without it.
void skarbReadFailure(int unit, const std::string& buffer, ReadStatus st, int code, ErrMsg& err)
{
    if (st == ReadStatus::Error) {
        std::string line = "23700:tfilpb=\"";
        line += services::trimmedView(buffer);
        line += "\"";
        services::zvtowe("t", 0, "x", line);
    }
    detail::reportRead(unit, st, code, err);
    services::RoutineTrace{"SKARB"}.report(err);
}

}  // namespace

// buffer must have the size of label, since its size decides how many bytes are read as the label.
// It is overwritten by each record and ends up holding the last label read.
void skarb(int unit, std::int32_t groups, std::string_view label, std::string& buffer, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"SKARB"};
    services::tsteqi(static_cast<std::int64_t>(label.size()), static_cast<std::int64_t>(buffer.size()),
                     "E 1 105", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, groups, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;

    for (std::int32_t g = 0; g < groups; ++g) {
        std::int32_t count = 0;
        int code = 0;
        ReadStatus st = readLabelCount(unit, buffer, count, code);
        if (st != ReadStatus::Ok) { skarbReadFailure(unit, buffer, st, code, err); return; }
        services::tsteqc(buffer, label, "E 2 115", err);
        if (kTrace.checkFailed(err)) return;
        services::tstlei(1, count, "E 2 120", err);
        if (kTrace.checkFailed(err)) return;
        std::int32_t previous = count;
        // Reads the records between the first and the last, each count one lower than the one
        // before. With a first count of 4 it expects 3 and 2, leaving 1 for the step below; with 1
        // or 2 it does not run.
        for (std::int32_t r = 2; r < count; ++r) {
            std::int32_t c = 0;
            st = readLabelCount(unit, buffer, c, code);
            if (st != ReadStatus::Ok) { skarbReadFailure(unit, buffer, st, code, err); return; }
            services::tsteqc(buffer, label, "E 2 125", err);
            if (kTrace.checkFailed(err)) return;
            services::tsteqi(c, static_cast<std::int64_t>(previous) - 1, "E 2 130", err);
            if (kTrace.checkFailed(err)) return;
            previous = c;
        }
        if (count >= 2) {
            std::int32_t c = 0;
            st = readLabelCount(unit, buffer, c, code);
            if (st != ReadStatus::Ok) { skarbReadFailure(unit, buffer, st, code, err); return; }
            services::tsteqc(buffer, label, "E 2 135", err);
            if (kTrace.checkFailed(err)) return;
            services::tsteqi(c, static_cast<std::int64_t>(previous) - 1, "E 2 140", err);
            if (kTrace.checkFailed(err)) return;
            services::tsteqi(c, 1, "E 2 150", err);
            if (kTrace.checkFailed(err)) return;
        }
    }
}

void skar(int unit, std::int32_t groups, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"SKAR"};
    services::tstlei(1, groups, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    // An empty buffer makes readLabelCount take the count alone, so no label is compared here. The
    // countdown rules are those of skarb.
    std::string none;
    auto fail = [&](ReadStatus st, int code) {
        detail::reportRead(unit, st, code, err);
        kTrace.report(err);
    };
    for (std::int32_t g = 0; g < groups; ++g) {
        std::int32_t count = 0;
        int code = 0;
        ReadStatus st = readLabelCount(unit, none, count, code);
        if (st != ReadStatus::Ok) { fail(st, code); return; }
        services::tstlei(1, count, "E 2 120", err);
        if (kTrace.checkFailed(err)) return;
        std::int32_t previous = count;
        for (std::int32_t r = 2; r < count; ++r) {
            std::int32_t c = 0;
            st = readLabelCount(unit, none, c, code);
            if (st != ReadStatus::Ok) { fail(st, code); return; }
            services::tsteqi(c, static_cast<std::int64_t>(previous) - 1, "E 2 130", err);
            if (kTrace.checkFailed(err)) return;
            previous = c;
        }
        if (count >= 2) {
            std::int32_t c = 0;
            st = readLabelCount(unit, none, c, code);
            if (st != ReadStatus::Ok) { fail(st, code); return; }
            services::tsteqi(c, static_cast<std::int64_t>(previous) - 1, "E 2 140", err);
            if (kTrace.checkFailed(err)) return;
            services::tsteqi(c, 1, "E 2 150", err);
            if (kTrace.checkFailed(err)) return;
        }
    }
}

// Not finding the tag is no error here: found stays 0, err stays clear and the unit is left
// rewound. On a match the unit stays where that read ended, and buffer holds the tag.
void psfils(int unit, std::string_view tag, std::string& buffer, std::int32_t& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PSFILS"};
    services::tsteqi(static_cast<std::int64_t>(tag.size()), static_cast<std::int64_t>(buffer.size()),
                     "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    found = 0;
    std::vector<std::byte> dest(buffer.size());
    // The first pass runs from the current position to the end, the second from the start, so
    // earlier records are found too. With records A, B, C and the unit after B, a search for A
    // reads C, rewinds and then matches.
    for (int pass = 1; pass <= 2; ++pass) {
        for (;;) {
            int code = 0;
            const ReadStatus st = detail::readPrefix(unit, dest, code);
            if (st == ReadStatus::EndOfFile) break;
            if (st == ReadStatus::Error) {
                std::string line = "Header is: ";
                line += tag;
                services::zvtowe("t", 0, "x", services::padded(line, 80));
                services::zvrerr(unit, code, err);
                kTrace.report(err);
                return;
            }
            for (std::size_t k = 0; k < buffer.size(); ++k) buffer[k] = static_cast<char>(dest[k]);
            if (buffer == tag) {
                found = 1;
                return;
            }
        }
        services::zvrew(unit, err);
        if (kTrace.failed(err)) return;
    }
}

// Turns the found value of 0 from psfils into an error, for callers that cannot go on without the
// header.
void posfil(int unit, std::string_view tag, std::string& buffer, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"POSFIL"};
    std::int32_t found = 0;
    psfils(unit, tag, buffer, found, err);
    if (kTrace.failed(err)) return;
    if (found == 1) return;
    detail::say(R"( \%\% While searching unit number %i,)", R"(\n  unable to find header '%s'.)", tag, {},
                unit, 0);
    services::zvtun(unit);
    std::string msg = "E-Header \"";
    msg += tag;
    msg += "\" not found";
    kTrace.fail(msg, err);
}

// Stops at the first step that fails, and the steps already made are not undone. With n of 0 or
// less nothing happens, even if the unit has no file; otherwise a missing file fails at the first
// step with kNoFileStatus.
void zvbsp(int unit, std::int32_t n, ErrMsg& err)
{
    services::RecordFile* f = detail::fileOn(unit);
    for (std::int32_t k = 0; k < n; ++k) {
        services::IoStatus st;
        if (f != nullptr && f->backspace(st)) continue;
        const int code = f == nullptr ? detail::kNoFileStatus : st.code;
        detail::say(R"(\n  ** ERROR backspacing file attached to unit number %i.)",
                    R"(\n     (IOSTAT value is %i.))", {}, {}, unit, code);
        services::zvtun(unit);
        services::zvtios(code);
        services::RoutineTrace{"ZVBSP"}.fail("E-ERROR backspacing file", err);
        return;
    }
}

}  // namespace harray
