/*
 * Turns array sizes, argument lists, index ranges and lists of numbers into short text for
 * messages and comments. The formatters blank a string supplied by the caller, fill it by 1-based
 * positions and return the length used, so the caller must size the string beforehand. Two
 * separate chains compress lists: zvlstc feeds single numbers to zvlspr, which prints full lines,
 * while prcmpc splits a list into runs and passes them through prseqc to prdshc and prnumc, which
 * share the count of free characters in room. rprwhs and zvcdt write whole messages, the first
 * using zvcxsz2 for its size text.
 */
#include "harray/arraytext.hpp"

#include <algorithm>
#include <array>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"

namespace harray {

using services::RoutineTrace;

namespace {

// Copies s into text from 1-based position pos, cut at the end of text.
void putAt(std::string& text, std::size_t pos, std::string_view s)
{
    // A position outside text is dropped without an error, so callers that must report overflow
    // compare lengths themselves.
    if (pos < 1 || pos > text.size()) return;
    const std::size_t n = std::min(s.size(), text.size() - (pos - 1));
    text.replace(pos - 1, n, s.substr(0, n));
}

// Writes value through the integer writer into the rest of text from
// position pos (blanking what follows); len is its count of digits.
void putNumber(std::string& text, std::size_t pos, std::int32_t value, std::int32_t& len, ErrMsg& err)
{
    // The number gets the whole rest of text, which also blanks everything after it; text must
    // therefore be built from left to right. A position past the end gives an empty rest.
    std::string rest(pos <= text.size() ? text.size() - (pos - 1) : 0, ' ');
    services::zvpitc(value, rest, len, err);
    putAt(text, pos, rest);
}

std::int32_t digits(std::int32_t v)
{
    // Starts at 1 so that 0 counts as one digit. The 64-bit copy lets the smallest 32-bit value be
    // negated without overflow.
    std::int32_t n = 1;
    for (std::int64_t x = v < 0 ? -static_cast<std::int64_t>(v) : v; x >= 10; x /= 10) ++n;
    return n;
}

}  // namespace

// Formats exactly ndim sizes, trailing ones included: ndim 3 with sizes 2, 3, 1 gives "2x3x1".
void zvcxsz(std::int32_t ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCXSZ"};
    if (ndim < 0 || ndim > 7) return kTrace.internal("E-ACDIM is out of range", err);
    // Dimensions that sizes does not supply count as 1.
    std::array<std::int32_t, 7> all{1, 1, 1, 1, 1, 1, 1};
    for (std::size_t k = 0; k < static_cast<std::size_t>(ndim) && k < sizes.size(); ++k) all[k] = sizes[k];
    // zvcxsz2 may change its dimension count (0 becomes 1), so it gets a copy and the caller's
    // value stays as it was.
    std::int32_t n = ndim;
    zvcxsz2(n, all, text, used, err);
    if (kTrace.failed(err)) return;
}

// A negative ndim asks for the count to be worked out from sizes; the count used is returned in
// ndim. For "3x4" the next free position moves from 1 to 2, 3 and 4, and used becomes 3.
void zvcxsz2(std::int32_t& ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
             ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCXSZ2"};
    auto size = [&](std::int32_t k) { return k <= static_cast<std::int32_t>(sizes.size()) ? sizes[k - 1] : 1; };
    if (ndim < 0) {
        ndim = 0;
        // The last dimension that is zero or above 1 decides, so ones before it are kept and ones
        // after it dropped: 2, 1, 3, 1 gives "2x1x3". Zero counts because an empty dimension must
        // still be shown.
        for (std::int32_t k = 1; k <= 7; ++k)
            if (size(k) == 0 || size(k) > 1) ndim = k;
    }
    std::fill(text.begin(), text.end(), ' ');
    // Reached for a single number as well as when all the sizes were found to be 1; either way the
    // result is "1" with one dimension.
    if (ndim == 0) {
        putAt(text, 1, "1");
        used = 1;
        ndim = 1;
        return;
    }
    const std::size_t width = text.size();
    std::size_t pos = 1;   // next free position
    for (std::int32_t k = 1; k <= std::min(ndim, 7); ++k) {
        if (k > 1) {
            if (pos > width) return kTrace.internal("E-CHAR is not long enough (case 1)", err);
            text[pos - 1] = 'x';
            ++pos;
        }
        if (pos > width) return kTrace.internal("E-CHAR is not long enough (case 2)", err);
        std::int32_t len = 0;
        putNumber(text, pos, size(k), len, err);
        if (kTrace.failed(err)) return;
        pos += static_cast<std::size_t>(len);
    }
    used = static_cast<std::int32_t>(pos - 1);
}

// Writes an argument list such as (COM,REG). elts chooses the form of each argument: 0 shows the
// set's name, a negative value a numbered placeholder (%1, %2), and a positive value one element,
// by quoted name or by number. length is the position of the last character written, so the next
// item starts at length + 1. With COM and REG it goes from 1 to 5 to 9.
void zvses2(std::int32_t narg, char sep, std::span<const std::int32_t> sets, std::span<const std::int32_t> elts,
            const SetNameTables& tables, std::string& sech, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVSES2"};
    std::fill(sech.begin(), sech.end(), ' ');
    putAt(sech, 1, "(");
    length = 1;
    // With no arguments only the opening bracket is left and length is 1; pqhwct avoids this by
    // calling for n of at least 1.
    if (narg < 1) return;
    const auto width = static_cast<std::int64_t>(sech.size());
    std::int32_t nfree = 0;
    bool allFit = true;
    for (std::int32_t i = 1; i <= narg && i <= 7; ++i) {
        if (static_cast<std::size_t>(i) > sets.size() || static_cast<std::size_t>(i) > elts.size())
            return kTrace.internal("E-SECH too small", err);
        const std::int32_t set = sets[static_cast<std::size_t>(i - 1)];
        const std::int32_t elt = elts[static_cast<std::size_t>(i - 1)];
        const auto at = static_cast<std::size_t>(length + 1);
        std::int64_t itemWidth = 0;
        if (elt == 0) {
            const std::string& name = tables.stnm(set);
            putAt(sech, at, name);
            // The name may carry trailing blanks into sech, but only its significant length
            // counts, so the separator goes directly after the last letter.
            itemWidth = static_cast<std::int64_t>(services::sigLen(name));
        } else if (elt < 0) {
            // Placeholders are numbered by their order among the free arguments, not by argument
            // position.
            ++nfree;
            std::string item = "%" + std::to_string(nfree);
            putAt(sech, at, item);
            itemWidth = static_cast<std::int64_t>(item.size());
        } else if (tables.stelst(set) == 'k') {
            // elad gives the place of the set's first element in the common element list, hence
            // the - 1: with elad 3, element 2 is stel(4).
            const std::string& full = tables.stel(tables.elad(set) + elt - 1);
            std::string_view name(full);
            // At most 50 significant characters of an element name are shown, and the quotes add
            // two more.
            name = name.substr(0, std::min<std::size_t>(50, services::sigLen(name.substr(0, 50))));
            std::string item = "\"" + std::string(name) + "\"";
            putAt(sech, at, item);
            itemWidth = static_cast<std::int64_t>(item.size());
        } else {
            std::string item = std::to_string(elt);
            putAt(sech, at, item);
            itemWidth = static_cast<std::int64_t>(item.size());
        }
        const std::int64_t lastPos = length + itemWidth;
        // The comparison is strict because one more position is needed for the separator or
        // closing bracket. For (COM,REG) the last letter ends at 8, so a width of 9 is just
        // enough.
        if (lastPos < width) {
            length = static_cast<std::int32_t>(lastPos + 1);
            sech[static_cast<std::size_t>(length - 1)] = (i < narg) ? sep : ')';
        } else {
            // The loop carries on after an item that does not fit, and the error is raised once at
            // the end; sech is then incomplete.
            allFit = false;
        }
    }
    if (!allFit) return kTrace.internal("E-SECH too small", err);
}

// Describes a part of an array by first index and count per dimension. First indices 3 and 2 with
// counts 2 and 1 give "(3-4, 2)" and length 8. A negative first index is a free one, shown as %1,
// %2 and so on, and its count is ignored.
void zvcpsz(std::int32_t ndim, std::span<const std::int32_t> first, std::span<const std::int32_t> counts,
            std::string& text, std::int32_t& length, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCPSZ"};
    if (ndim < 1) return kTrace.internal("E-Expected ACDIM at least 1", err);
    std::fill(text.begin(), text.end(), ' ');
    putAt(text, 1, "(");
    const std::size_t width = text.size();
    std::size_t pos = 2;   // next free position
    std::int32_t nfree = 0;
    // Writes v at pos and moves pos past its digits; false means err is set and the caller must
    // return.
    auto number = [&](std::int32_t v) {
        std::int32_t len = 0;
        putNumber(text, pos, v, len, err);
        pos += static_cast<std::size_t>(len);
        return !kTrace.failed(err);
    };
    for (std::int32_t i = 1; i <= ndim && i <= 7; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::int32_t f = k < first.size() ? first[k] : 1;
        const std::int32_t n = k < counts.size() ? counts[k] : 1;
        if (f < 0) {
            ++nfree;
            if (pos > width) return kTrace.fail("E-CHAR not long enough", err);
            text[pos - 1] = '%';
            ++pos;
            if (!number(nfree)) return;
        } else if (n == 1) {
            if (!number(f)) return;
        } else if (n == 0) {
            // An empty range is shown as 0, whatever its first index.
            if (!number(0)) return;
        } else if (n > 1) {
            if (!number(f)) return;
            if (pos > width) return kTrace.fail("E-CHAR not long enough", err);
            text[pos - 1] = '-';
            ++pos;
            // The last index is inclusive: first 3 and count 2 end at 4.
            if (!number(f + n - 1)) return;
        } else {
            return kTrace.internal("E-Unexpected N value", err);
        }
        const std::string_view after = (i < ndim) ? ", " : ")";
        // pos + size - 1 is the last position the separator would take, so text may be filled to
        // its very end.
        if (pos + after.size() - 1 > width) return kTrace.fail("E-CHAR not long enough", err);
        putAt(text, pos, after);
        pos += after.size();
    }
    length = static_cast<std::int32_t>(pos - 1);
}

void zvptcs(char position, std::string_view text, std::string& field, ErrMsg& err)
{
    zvptcs2(position, text, field, 'r', err);
    if (err.isError()) services::RoutineTrace{"ZVPTCS"}.trace();
}

// Fits text into field without changing the field's width. Text that fits is placed by position
// (l, r or c); longer text is shortened by cut, and position is then not looked at.
void zvptcs2(char position, std::string_view text, std::string& field, char cut, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPTCS2"};
    const auto w = static_cast<std::int64_t>(field.size());
    const auto l = static_cast<std::int64_t>(services::sigLen(text));
    // Two characters go to the dots, so a narrower field would have no room for any of the text.
    if (w <= 2) return kTrace.internal("E-WIDTH too small", err);
    auto part = [&](std::int64_t from, std::int64_t count) {   // text(from : from+count-1)
        return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
    };
    if (l <= w) {
        std::string out(field.size(), ' ');
        switch (position) {
        case 'l': putAt(out, 1, part(1, l)); break;
        case 'r': putAt(out, static_cast<std::size_t>(w - l + 1), part(1, l)); break;
        // An odd blank goes to the right: five letters in a field of ten get two blanks before and
        // three after.
        case 'c': putAt(out, static_cast<std::size_t>((w - l) / 2 + 1), part(1, l)); break;
        default: return kTrace.internal("E-Unexpected POSCH", err);
        }
        field = out;
        return;
    }
    auto cutRight = [&] { field = std::string(part(1, w - 2)) + ".."; };
    switch (cut) {
    case 'r': cutRight(); break;
    // Keeps the last w - 2 characters: for length 12 and width 8, characters 7 to 12 follow the
    // dots.
    case 'l': field = ".." + std::string(part(l - w + 3, w - 2)); break;
    case 'c': {
        // The start gets the larger share when w - 2 is odd, and the end gives up one character to
        // a closing blank. Width 10 makes 4 characters, the dots, 3 characters and the blank.
        const std::int64_t h = (w - 2) / 2;
        const std::int64_t k = w - 2 - h;
        field = std::string(part(1, k)) + ".." + std::string(part(l - h + 2, h - 1)) + " ";
        break;
    }
    case 'd': {
        const std::size_t dot = text.substr(0, static_cast<std::size_t>(l)).find('.');
        // With no dot, or with fewer than three characters after it, field keeps what it held on
        // entry.
        if (dot == std::string_view::npos) break;
        const auto p = static_cast<std::int64_t>(dot) + 1;
        if (l - p < 3) break;
        // The part from the dot must leave room for ".." before it; where it
        // does not, the beginning is kept instead, so nothing is written
        // outside the field.
        if (w < l - p + 3) {
            cutRight();
            break;
        }
        // The tail includes the dot itself. longfilename.har in width 12 has a tail of 4, leaving
        // 6 for the start: longfi, two dots, then .har.
        const std::int64_t tail = l - p + 1;
        field = std::string(part(1, w - tail - 2)) + ".." + std::string(part(p, tail));
        break;
    }
    default: break;
    }
}

// Collects numbers one call at a time and holds back the current run, since the next number may
// extend it. After the last number a call with add = 0 is required, or that run is never written.
// For 1, 2, 3, 7 the arrival of 7 sends 1-3 to zvlspr, and the closing call sends 7.
void zvlstc(int unit, std::int32_t width, std::int32_t add, std::int32_t number, NumberListState& s, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVLSTC"};
    if (add != 0) {
        if (s.started == 0) {
            s.started = 1;
            s.first = number;
            s.last = number;
            s.length = 0;
        } else if (number == s.last + 1) {
            s.last = number;
        } else {
            // Any number other than last + 1 ends the run, so a repeated or smaller number starts
            // a new one.
            zvlspr(unit, s.line, width, s.length, s.first, s.last, 0, err);
            if (kTrace.failed(err)) return;
            s.first = number;
            s.last = number;
        }
        return;
    }
    // Closing a list that received no numbers prints nothing.
    if (s.started == 0) return;
    zvlspr(unit, s.line, width, s.length, s.first, s.last, 1, err);
    if (kTrace.failed(err)) return;
    // Makes the state ready for another list; the next number added resets first, last and length.
    s.started = 0;
}

// Appends one run to line and prints the line when the run would not fit, or when final is set.
// The text gathered so far lives in line and length, so both must be passed on unchanged between
// calls. Here a run of two is already written with a dash, as 1-2.
void zvlspr(int unit, std::string& line, std::int32_t width, std::int32_t& length, std::int32_t first,
            std::int32_t last, std::int32_t final, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVLSPR"};
    // width may be larger than the buffer; the smaller of the two limits the line.
    const std::int64_t effective = std::min<std::int64_t>(width, static_cast<std::int64_t>(line.size()));
    std::string item = std::to_string(first);
    if (last > first) item += "-" + std::to_string(last);
    const auto itemLen = static_cast<std::int32_t>(item.size());
    auto print = [&](std::int32_t n) {
        const std::string_view shown =
            std::string_view(line).substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), line.size()));
        services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", shown, "", "", 0, 0, 0.0f, 0.0f, err);
        return !kTrace.failed(err);
    };
    // The 2 is for ", " before the item, and the - 1 keeps a position free for the comma that ends
    // a line continued on the next.
    if (static_cast<std::int64_t>(length) + 2 + itemLen > effective - 1) {
        putAt(line, static_cast<std::size_t>(length + 1), ",");
        if (!print(length + 1)) return;
        std::fill(line.begin(), line.end(), ' ');
        putAt(line, 1, item);
        length = itemLen;
    } else if (length < 1) {
        // The very first item starts in column 2, while items that open a continued line start in
        // column 1.
        std::fill(line.begin(), line.end(), ' ');
        putAt(line, 2, item);
        length = itemLen + 1;
    } else {
        // After " 1-3" with length 4, adding 7 gives " 1-3, 7" and length 7.
        putAt(line, static_cast<std::size_t>(length + 1), ", " + item);
        length += itemLen + 2;
    }
    if (final != 0) {
        if (!print(length)) return;
        length = 0;
    }
}

// Writes entries offset + 1 to offset + number of list into text, with runs of consecutive values
// shortened. 4, 5, 6, 9 becomes "4 - 6, 9" with used 8 and shown 4. When text fills up this is no
// error: shown then says how many entries got in.
void prcmpc(std::span<const std::int32_t> list, std::int32_t number, std::int32_t offset, std::string& text,
            std::int32_t& used, std::int32_t& shown, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PRCMPC"};
    const auto ntotal = static_cast<std::int64_t>(list.size());
    const auto lentxt = static_cast<std::int64_t>(text.size());
    services::tstlei(0, offset, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, number, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    // The sum is formed in 64 bits so that a large offset and number cannot wrap round and pass
    // the test.
    services::tstlei(static_cast<std::int64_t>(offset) + number, ntotal, "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, lentxt, "E 1 140", err);
    if (kTrace.checkFailed(err)) return;
    std::fill(text.begin(), text.end(), ' ');
    // Free characters left at the end of text. The helpers lower it as they write, and the next
    // free position is always the text length - room + 1.
    auto room = static_cast<std::int32_t>(lentxt);
    shown = 0;
    const std::int32_t end = offset + number;
    for (std::int32_t from = offset + 1; from <= end;) {
        // from and to are 1-based, so list[to] is the entry after the current one; the test on end
        // keeps the run inside the requested part.
        std::int32_t to = from;
        while (to < end && list[static_cast<std::size_t>(to)] == list[static_cast<std::size_t>(to - 1)] + 1) ++to;
        std::int32_t count = 0;
        bool ok = false;
        prseqc(list, from, to, room, text, count, ok, err);
        if (kTrace.failed(err)) return;
        shown += count;
        // The first run that does not fit ends the work, so a later, shorter one cannot slip in
        // out of order.
        if (!ok) break;
        from = to + 1;
    }
    used = static_cast<std::int32_t>(lentxt) - room;
}

void prseqc(std::span<const std::int32_t> list, std::int32_t from, std::int32_t to, std::int32_t& room,
            std::string& text, std::int32_t& count, bool& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PRSEQC"};
    services::tstlei(1, from, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(from, to, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(to, static_cast<std::int64_t>(list.size()), "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    auto value = [&](std::int32_t i) { return list[static_cast<std::size_t>(i - 1)]; };
    count = 0;
    // Only three or more values are joined by a dash; a run of two comes out as "4, 5". A dashed
    // run is counted whole or not at all.
    if (to - from + 1 >= 3) {
        prdshc(value(from), value(to), room, text, ok, err);
        if (kTrace.failed(err)) return;
        if (ok) count = to - from + 1;
        return;
    }
    ok = true;
    for (std::int32_t i = from; i <= to; ++i) {
        prnumc(value(i), 1, room, text, ok, err);
        if (kTrace.failed(err)) return;
        // Entries written before the text filled up remain in count, so a short run can be shown
        // in part.
        if (!ok) return;
        ++count;
    }
}

void prdshc(std::int32_t v1, std::int32_t v2, std::int32_t& room, std::string& text, bool& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PRDSHC"};
    const auto lentxt = static_cast<std::int32_t>(text.size());
    const std::int32_t inUse = lentxt - room;
    // The 4 covers " - " and one spare character for a later comma; text already present needs 2
    // more for ", ". Adding 4 - 6 after other text takes 7 characters and asks for 8. Testing the
    // total first keeps a range from being written by halves.
    std::int32_t need = digits(v1) + digits(v2) + 4;
    if (inUse > 0) need += 2;
    ok = false;
    if (room < need) {
        if (inUse != 1 && room >= 1) {
            putAt(text, static_cast<std::size_t>(inUse + 1), ",");
            --room;
        }
        return;
    }
    bool step = false;
    prnumc(v1, 1, room, text, step, err);
    if (kTrace.failed(err)) return;
    // The room was tested above, so a refusal by prnumc means the two calculations disagree and is
    // treated as an internal error.
    if (!step) return kTrace.internal("E-Expected room", err);
    putAt(text, static_cast<std::size_t>(lentxt - room + 1), " - ");
    room -= 3;
    // A separate value other than 1 suppresses the ", ", which must not come between the dash and
    // the second number.
    prnumc(v2, 2, room, text, step, err);
    if (kTrace.failed(err)) return;
    if (!step) return kTrace.internal("E-Expected room", err);
    ok = true;
}

// Appends one number, preceded by ", " when separate is 1 and text already holds something. Lack
// of room is reported through ok alone, never as an error; the separator may by then have been
// written and taken from room.
void prnumc(std::int32_t value, std::int32_t separate, std::int32_t& room, std::string& text, bool& ok, ErrMsg&)
{
    const auto lentxt = static_cast<std::int32_t>(text.size());
    ok = false;
    if (separate == 1 && room < lentxt) {
        if (room >= 2) {
            putAt(text, static_cast<std::size_t>(lentxt - room + 1), ", ");
            room -= 2;
        } else {
            if (room == 1) {
                putAt(text, static_cast<std::size_t>(lentxt), ",");
                room = 0;
            }
            return;
        }
    }
    const std::string digitsText = std::to_string(value);
    const auto n = static_cast<std::int32_t>(digitsText.size());
    // One character beyond the number is required, so that a closing comma still fits after it.
    if (room < n + 1) return;
    putAt(text, static_cast<std::size_t>(lentxt - room + 1), digitsText);
    room -= n;
    ok = true;
}

// Reports an array read or written, for example (Read real array, size 2x3, header "VVVV".), and
// does nothing when echo is off. The other arguments are checked only after that test.
void rprwhs(std::string_view action, std::string_view type, std::int32_t ndim, std::span<const std::int32_t> sizes,
            std::int32_t haveHeader, std::string_view header, std::int32_t lineWidth, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RPRWHS"};
    std::string echo(5, ' ');
    services::zveha(echo, err);
    if (kTrace.failed(err)) return;
    if (services::equalTrimmed(echo, "off")) return;
    if (action.size() != 1 || type.size() != 1) return kTrace.internal("E-length error", err);
    std::string line;
    if (action == "r")
        line = "(Read ";
    else if (action == "w")
        line = "(Written ";
    else
        return kTrace.internal("E-ACT or TYPE incorrect", err);
    if (type == "r")
        line += "real array, size ";
    else if (type == "i")
        line += "integer array, size ";
    else
        return kTrace.internal("E-ACT or TYPE incorrect", err);
    services::tstlei(ndim, 7, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    std::array<std::int32_t, 7> all{1, 1, 1, 1, 1, 1, 1};
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(ndim, 0)) && k < sizes.size(); ++k)
        all[k] = sizes[k];
    std::string sizeText(200 - line.size(), ' ');
    std::int32_t used = 0;
    // -1 makes zvcxsz2 find the dimension count itself, so trailing sizes of 1 are not shown even
    // when ndim includes them.
    std::int32_t nd = -1;
    zvcxsz2(nd, all, sizeText, used, err);
    if (kTrace.failed(err)) return;
    line += sizeText.substr(0, static_cast<std::size_t>(used));
    if (haveHeader != 0) {
        const auto next = static_cast<std::int64_t>(line.size()) + 1;
        const auto len = static_cast<std::int64_t>(services::sigLen(header));
        if (next + len + 1 > lineWidth) return kTrace.internal("E-LINWID too small", err);
        line += ", header \"";
        line += services::trimmedView(header);
        line += "\"";
    }
    line += ".)";
    if (!kTrace.print1("%t", line, 0, err)) return;
}

// Compares two data type codes (r, i or c). A mismatch prints a message and sets equal to 0 but is
// not an error in err, so the caller must test equal as well. An unknown code is an internal error
// and leaves equal unset.
void zvcdt(std::string_view expected, std::string_view found, std::int32_t& equal, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCDT"};
    auto word = [](std::string_view k) -> std::string_view {
        if (k == "r") return "real";
        if (k == "i") return "integer";
        if (k == "c") return "character";
        return {};
    };
    if (word(expected).empty()) return kTrace.internal("E-Unexpected EXTP", err);
    if (word(found).empty()) return kTrace.internal("E-Unexpected NEWTP", err);
    if (expected == found) {
        equal = 1;
        return;
    }
    equal = 0;
    services::zvto2(R"( \nExpected %t data but found %t data on the file.)", R"(\x)", word(expected), word(found), 0,
                    0, err);
    if (kTrace.failed(err)) return;
}

}  // namespace harray
