/*
 * Turns text such as "3 - 5, 8" into numbers in a caller's array. cmgvcl takes a variable's name
 * from a stored statement and hands the words after it, one at a time, to clcmp2, which stores
 * through pone and prange. As a range may be split over several parts, clcmp2 keeps its state, a
 * held number and the duplicate index in the shared listReaders(), so one list must be finished
 * before another is begun. A refused word is shown with a marker and clears ok, which callers must
 * test as well as err.
 */
#include "closure/numberlist.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// The usable room: the capacity, never past the caller's array.
std::int64_t roomOf(std::int32_t capacity, std::span<std::int32_t> list)
{
    // A span shorter than the stated capacity limits the room: capacity 20 with 10 elements gives
    // 10, and an eleventh number gets code 3.
    return std::min<std::int64_t>(capacity, static_cast<std::int64_t>(list.size()));
}

// Fills the index with the numbers list(start + 1 ... start + upTo).
void buildIndex(NumberIndex& index, std::span<const std::int32_t> list, std::int32_t start, std::int64_t upTo)
{
    index.clear();
    // emplace keeps the first entry for a number, so a repeated number keeps its earliest place;
    // prange relies on this. Places count from 1 after the start offset.
    for (std::int64_t k = 1; k <= upTo; ++k) index.places.emplace(list[at(start + k)], k);
    index.built = true;
}

std::int32_t clampInt(std::int64_t v)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// Stores the number first and looks for duplicates afterwards, so a duplicate stays in the list.
// With start 10 and count 3 the number goes to position 14.
ListAppend pone(std::int32_t capacity, std::span<std::int32_t> list, std::int32_t start, std::int32_t value,
                std::int32_t& count, bool& increasing, NumberIndex* index)
{
    const std::int64_t before = count;
    count = clampInt(before + 1);
    const std::int64_t needed = static_cast<std::int64_t>(start) + before + 1;
    if (needed > roomOf(capacity, list)) return {3, needed};
    list[at(needed)] = value;
    if (before == 0) return {};
    if (increasing && value > list[at(needed - 1)]) return {};
    increasing = false;
    if (index != nullptr && !index->dropped) {
        try {
            // The index is built from the earlier numbers only, or the new one, already in the
            // list, would match itself. With 2, 5, 9 and then 5, the index holds 5 at place 2,
            // emplace adds nothing, and code 1 comes back with value 5.
            if (!index->built) buildIndex(*index, list, start, before);
            const bool fresh = index->places.emplace(value, before + 1).second;
            return fresh ? ListAppend{} : ListAppend{1, value};
        } catch (const std::bad_alloc&) {
            // Without memory for the index, control falls through to the plain scan below, which
            // gives the same answer more slowly.
            index->drop();
        }
    }
    for (std::int64_t k = 1; k <= before; ++k)
        if (list[at(start + k)] == value) return {1, value};
    return {};
}

ListAppend prange(std::int32_t capacity, std::span<std::int32_t> list, std::int32_t start, std::int32_t m,
                  std::int32_t n, std::int32_t& count, bool& increasing, NumberIndex* index)
{
    if (n < m) return {2, 0};
    const std::int64_t before = count;
    // Sums are kept in 64 bits because the width of 1 - 2147483647 plus earlier numbers would
    // overflow 32.
    const std::int64_t width = static_cast<std::int64_t>(n) - m + 1;
    const std::int64_t needed = static_cast<std::int64_t>(start) + before + width;
    if (needed > roomOf(capacity, list)) return {3, needed};
    for (std::int64_t k = 0; k < width; ++k) list[at(start + before + 1 + k)] = static_cast<std::int32_t>(m + k);
    count = clampInt(before + width);
    if (before == 0) {
        // A first range returns before the search below, so an index already built must take its
        // numbers here to stay in step with the list.
        if (index != nullptr && index->built && !index->dropped) {
            try {
                for (std::int64_t k = 0; k < width; ++k)
                    index->places.emplace(static_cast<std::int32_t>(m + k), 1 + k);
            } catch (const std::bad_alloc&) {
                index->drop();
            }
        }
        return {};
    }
    // Comparing the last earlier number with M is enough, as the range itself rises: after 4, the
    // range 5 - 7 keeps the flag and 4 - 7 clears it.
    if (increasing && list[at(start + before)] < m) return {};
    increasing = false;
    ListAppend result;
    if (index != nullptr && !index->dropped) {
        try {
            if (!index->built) buildIndex(*index, list, start, before);
            // The first earlier number in list order that lies in M ... N.
            std::int64_t firstPlace = std::numeric_limits<std::int64_t>::max();
            std::int32_t found = 0;
            // Numbers are looked up in rising order, but the one with the earliest place is
            // reported, as in the plain scan. With 7, 3 in the list and 2 - 8 added, 3 is met
            // first at place 2, then 7 at place 1 replaces it. The 64-bit v lets the loop end when
            // N is 2147483647.
            for (std::int64_t v = m; v <= n; ++v) {
                const auto it = index->places.find(static_cast<std::int32_t>(v));
                if (it != index->places.end() && it->second < firstPlace) {
                    firstPlace = it->second;
                    found = it->first;
                }
            }
            if (firstPlace != std::numeric_limits<std::int64_t>::max()) result = {1, found};
            // Entered only after the lookup, or the range would find its own numbers.
            for (std::int64_t k = 0; k < width; ++k)
                index->places.emplace(static_cast<std::int32_t>(m + k), before + 1 + k);
            return result;
        } catch (const std::bad_alloc&) {
            index->drop();
        }
    }
    for (std::int64_t k = 1; k <= before; ++k) {
        const std::int32_t v = list[at(start + k)];
        if (v >= m && v <= n) return {1, v};
    }
    return result;
}

void showMarker(std::string_view text, std::int32_t at, std::int32_t limit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SHOWMARKER"};
    services::tstlei(at, limit, "E 1 410", err);
    if (kTrace.checkFailed(err)) return;
    // The marker has as many characters as the position, the last being "?": position 3 gives two
    // blanks and "?". At least one character is made, so back() is valid for a position of 0 or
    // less.
    std::string marker(static_cast<std::size_t>(std::max(1, at)), ' ');
    for (std::size_t k = 0; k + 1 < marker.size() && k < text.size(); ++k)
        if (text[k] == '\t') marker[k] = '\t';
    marker.back() = '?';
    services::zvto1("%t", text, 0, err);
    if (kTrace.failed(err)) return;
    services::zvto1("%t", marker, 0, err);
    if (kTrace.failed(err)) return;
}

namespace {

constexpr RoutineTrace kClcmp2{"CLCMP2"};

// The markers of a number list may stand as far in as the longest word a
// statement reader passes (256 characters).
constexpr std::int32_t kMarkerLimit = 256;

// Refuses the list: the text, the marker under the offending word, and the
// explanation; ok false.
void refuse(std::string_view text, std::int32_t at, std::string_view fmt, std::string_view piece, std::int32_t value,
            NumberListResult& result, ErrMsg& err)
{
    result.ok = false;
    showMarker(text, at, kMarkerLimit, err);
    if (kClcmp2.failed(err)) return;
    services::zvtog("t", 0, fmt, R"(\x)", R"(\x)", piece, " ", " ", value, 0, 0.0f, 0.0f, err);
    if (kClcmp2.failed(err)) return;
}

// After an append: false when the list cannot go on (the result or the
// message says why).
bool appended(const ListAppend& a, std::string_view text, std::int32_t at, const NumberListSetup& setup,
              NumberListResult& result, ErrMsg& err)
{
    switch (a.code) {
    case 0: return true;
    case 1:
        if (setup.duplicatesAllowed) return true;
        refuse(text, at, " Number %i is duplicated.", " ", static_cast<std::int32_t>(a.value), result, err);
        return false;
    case 2:
        refuse(text, at, " Input of the form M - N is only accepted if M %s", "is less than or equal to N.", 0,
               result, err);
        return false;
    default: break;
    }
    // No room: more numbers than the variable has components is the user's
    // mistake; a list too short for a possible list is the caller's.
    if (setup.check && a.value > setup.components) {
        result.ok = false;
        services::zvtog("t", 0, R"(\n You have specified at least %i components of)",
                        R"(\n variable '%t' but this only has %i components.)", R"(\x)", setup.name, " ", " ",
                        clampInt(a.value), setup.components, 0.0f, 0.0f, err);
        if (kClcmp2.failed(err)) return false;
        kClcmp2.fail("E-Too many components specified", err);
        return false;
    }
    if (a.value > setup.capacity) {
        result.ok = false;
        services::incpar(clampInt(a.value), setup.capacity, setup.capacityName, err);
        if (kClcmp2.failed(err)) return false;
        kClcmp2.internal("E-Expect ERVAL > DCOMP", err);
        return false;
    }
    // Reached when the array is shorter than the stated capacity, so the needed position is past
    // the array but within the capacity.
    result.ok = false;
    kClcmp2.internal("E-Expect ERVAL > DCOMP", err);
    return false;
}

}  // namespace

// Works in three states: 1 waits for a number, 2 holds one until the next word shows whether a
// range follows, 3 has seen "-" and waits for N. In "3 - 5, 8;" with the semicolon ending, 3 is
// held, 5 makes prange append 3 to 5, the comma is passed over, 8 is held, and ";" ends the loop.
// The code after the loop appends 8, so count is 4 and end is 10, one past the ";".
void clcmp2(char action, std::string_view text, const NumberListSetup& setup, NumberListResult& result, ErrMsg& err)
{
    const RoutineTrace& kTrace = kClcmp2;
    NumberReaderState& s = listReaders().clcmp2;
    if (action != 's' && action != 'c' && action != 'e' && action != 'w')
        return kTrace.internal("E-Unexpected ACTION", err);
    const int ends = (setup.expected > 0 ? 1 : 0) + (setup.endAtNonInteger ? 1 : 0) + (setup.endAtSemicolon ? 1 : 0);
    if (ends != 1) return kTrace.internal("E-NTOT,ENDNI,ENDSCO problem", err);

    // Actions 'c' and 'e' skip this block and go on from the count and state the previous part
    // left, so a list must begin with 's' or 'w'.
    if (action == 's' || action == 'w') {
        result = NumberListResult{};
        s = NumberReaderState{};
        services::tstlei(0, setup.start, "E 1 110", err);
        if (kTrace.checkFailed(err)) return;
        services::tstlei(setup.start, setup.capacity, "E 1 120", err);
        if (kTrace.checkFailed(err)) return;
        if (setup.expected > 0) {
            const std::int64_t need = static_cast<std::int64_t>(setup.start) + setup.expected;
            services::incpar(clampInt(need), setup.capacity, setup.capacityName, err);
            if (kTrace.failed(err)) return;
        }
    }
    result.ok = true;
    result.done = false;
    result.end = 0;
    s.pendingAt = 1;   // a number pending from an earlier part is marked at this part's start

    const auto len = static_cast<int>(text.size());
    int pos = 1;
    bool reread = false;
    int first = 0, last = 0;
    while (true) {
        if (!reread) {
            int found = 0;
            if (pos > len) {
                found = 0;
            } else {
                services::zvgnw2(text, pos, 1, "-,;", found, first, last, err);
                if (kTrace.failed(err)) return;
            }
            if (found == 0) break;
            pos = last + 1;
        }
        reread = false;
        const std::string_view word = text.substr(static_cast<std::size_t>(first - 1),
                                                  static_cast<std::size_t>(last - first + 1));
        // A number still held at the semicolon is not lost, as it is appended after the loop. An
        // open "M -" is refused.
        if (setup.endAtSemicolon && word == ";") {
            if (s.state == 3) return refuse(text, first, " Expecting an integer.", " ", 0, result, err);
            result.done = true;
            result.end = last + 1;
            break;
        }
        if (s.state == 1 && word == ",") {
            // A comma is accepted here once after a finished range; the one after a single number
            // is used up in state 2. So "3,,5" is refused at its second comma.
            if (!s.commaAllowed) return refuse(text, first, " Expecting an integer.", " ", 0, result, err);
            s.commaAllowed = false;
            continue;
        }
        int isInt = 0;
        std::int32_t value = -1;
        // In state 2 the word only decides what becomes of the held number, so it is not converted
        // yet; a non-integer is judged when reread in state 1.
        if (s.state != 2) {
            services::zvctip(word, isInt, value, err);
            if (kTrace.failed(err)) return;
            if (isInt == 0) {
                if (setup.endAtNonInteger) {
                    result.done = true;
                    result.end = first;
                    break;
                }
                if (s.state == 1 && s.commaAllowed)
                    return refuse(text, first, " Expecting ',' or an integer.", " ", 0, result, err);
                return refuse(text, first, " Expecting an integer.", " ", 0, result, err);
            }
        }
        if (s.state == 1) {
            s.pending = value;
            s.pendingAt = first;
            s.commaAllowed = false;
            s.state = 2;
        } else if (s.state == 3) {
            const ListAppend a =
                prange(setup.capacity, setup.list, setup.start, s.pending, value, result.count, result.increasing,
                       &s.index);
            if (a.code == 2) {
                return refuse(text, first, " Input of the form M - N is only accepted if M %s",
                              "is less than or equal to N.", 0, result, err);
            }
            if (!appended(a, text, first, setup, result, err)) return;
            s.state = 1;
            s.commaAllowed = true;
        } else if (word == "-") {
            s.state = 3;
        } else {
            const ListAppend a =
                pone(setup.capacity, setup.list, setup.start, s.pending, result.count, result.increasing, &s.index);
            if (!appended(a, text, s.pendingAt, setup, result, err)) return;
            s.state = 1;
            // In "3 8" the 8 shows that 3 stands alone: 3 is appended, and the loop runs again on
            // 8 without fetching a new word.
            if (word != ",") reread = true;
        }
    }

    // End of this part.
    bool over = false;
    if (setup.expected > 0) {
        if (result.count > setup.expected) {
            result.done = true;
            over = true;
        } else if (result.count == setup.expected && s.state != 1) {
            // A number still pending makes one too many.
            result.done = true;
            over = true;
        } else if (result.count == setup.expected - 1 && s.state == 2) {
            // The held number completes the list: "1 2 3" with 3 expected has two stored and one
            // held, so no further part is needed.
            result.done = true;
        }
    }
    // A held number or an open range stays in the shared state, because the next part may begin
    // with "-".
    if ((action == 's' || action == 'c') && !result.done) return;
    std::int32_t found = result.count;
    // With 3 expected, "1 2 3 4" leaves three stored and 4 held, so the message must say 4 were
    // found although the last is not appended.
    if (over && result.count == setup.expected) found = setup.expected + 1;
    if (!over) {
        if (s.state == 2) {
            const ListAppend a =
                pone(setup.capacity, setup.list, setup.start, s.pending, result.count, result.increasing, &s.index);
            if (!appended(a, text, s.pendingAt, setup, result, err)) return;
            s.state = 1;
            found = result.count;
        } else if (s.state == 3) {
            // Also catches "3 - abc" when a non-integer ends the list: the loop stops at abc with
            // the range still open. The marker goes under the part's last character.
            return refuse(text, std::max(1, len), " Expecting an integer.", " ", 0, result, err);
        }
    }
    if (setup.expected > 0 && found != setup.expected) {
        result.ok = false;
        services::zvtog("t", 0, R"(\n Expected %i integers but found %i.)", R"(\x)", R"(\x)", " ", " ", " ",
                        setup.expected, found, 0.0f, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    result.done = true;
}

void clcmp(char action, std::string_view text, NumberListSetup setup, NumberListResult& result, ErrMsg& err)
{
    // The setup is a copy, so the caller's own is unchanged. With the check off, a full array is
    // reported as a capacity problem, not as too many components.
    setup.check = false;
    setup.name = " ";
    setup.components = 0;
    clcmp2(action, text, setup, result, err);
    if (err.isError()) RoutineTrace{"CLCMP"}.trace();
}

// The position moves only once the name is known, so an unknown name leaves it where it was.
// Without a number after the name, kind stays 'a' and count 0.
void cmgvcl(std::int32_t statement, std::int32_t& position, const VariableNames& variables, std::int32_t capacity,
            std::string_view capacityName, std::span<std::int32_t> list, NamedComponents& result, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"CMGVCL"};
    const command::Zvcm& store = command::zvcm();
    result.kind = 'a';
    result.count = 0;
    result.increasing = true;
    const std::int32_t length = store.cmen(statement) - store.start(statement) + 1;

    std::string word(command::kMaxStatementWord, ' ');
    std::int32_t end = 0;
    command::cmgnwc(word, statement, position, 0, end, err);
    if (kTrace.failed(err)) return;
    const std::string_view typed = services::trimmedView(word);
    // The word's first character, counted from 0 within the statement (its
    // store position is the statement's start plus this).
    const std::int32_t wordStart = end - static_cast<std::int32_t>(typed.size()) - 1;
    services::assign(result.name, typed);

    std::int32_t found = 0, v = 0;
    services::gicfd(typed, variables.count, variables.names, 1, variables.count, found, v, err);
    if (kTrace.failed(err)) return;
    // Levels names are tried only when the ordinary ones fail; they share the numbering, so v
    // finds the right components either way.
    if (found == 0 && variables.levelsAllowed) {
        services::gicfd(typed, variables.count, variables.levelsNames, 1, variables.count, found, v, err);
        if (kTrace.failed(err)) return;
    }
    if (found == 0) {
        command::cmsep("sm", statement, store.start(statement) + wordStart, err);
        if (kTrace.failed(err)) return;
        services::zvto1(variables.levelsAllowed ? " '%t' is not one of the variables (linear or levels)."
                                                : " '%t' is not one of the variables.",
                        typed, 0, err);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Unknown variable", err);
    }
    position = end;

    // The words after the name: numbers when the first begins with a digit.
    std::string next(256, ' ');
    NumberListSetup setup;
    setup.check = true;
    // This view must outlive the whole list for use in messages, so later words are read into a
    // separate buffer.
    setup.name = typed;
    setup.components = variables.components[at(v)];
    setup.capacity = capacity;
    setup.capacityName = capacityName;
    setup.list = list;
    setup.start = 0;
    setup.endAtNonInteger = true;
    NumberListResult r;
    char action = 's';
    while (position <= length) {
        std::int32_t after = 0;
        command::cmgnwc(next, statement, position, 0, after, err);
        if (kTrace.failed(err)) return;
        const std::string_view w = services::trimmedView(next);
        const std::int32_t nextStart = after - static_cast<std::int32_t>(w.size()) - 1;
        // The digit test is made only on the first word after the name; later words go straight to
        // clcmp2, which itself stops at a non-integer.
        if (action == 's') {
            bool digit = false;
            services::zvisdg(w.empty() ? ' ' : w[0], digit);
            if (!digit) {
                position = nextStart;
                return;
            }
            result.kind = 's';
        }
        // Each word is one part: a range arriving as the words 3, "-" and 5 takes three calls, and
        // the held 3 survives between them in the shared state.
        clcmp2(action, w, setup, r, err);
        if (kTrace.failed(err)) return;
        result.count = r.count;
        result.increasing = r.increasing;
        if (!r.ok) return kTrace.fail("E- can not find components.", err);
        if (r.done) {
            // r.end is the place of the ending word within this word
            // (from 1); the word's first character is at statement
            // position nextStart + 1.
            position = nextStart + r.end;
            return;
        }
        action = 'c';
        position = after;
    }
    // A statement always ends with its ";", which ends the list; this is
    // only reached when the store holds a statement without one.
    if (result.kind == 's') {
        // A blank last part makes clcmp2 append a number still held, or refuse a range left open.
        clcmp2('e', " ", setup, r, err);
        if (kTrace.failed(err)) return;
        result.count = r.count;
        result.increasing = r.increasing;
        if (!r.ok) return kTrace.fail("E- can not find components.", err);
    }
}

}  // namespace closure
