/*
 * Reads the bracketed list of fixed element names token by token and writes each name to the work
 * file at once, keeping only the count and the last single name in memory. readFixedList
 * alternates between expecting a name and expecting a separator. It hands names to addElementName,
 * which writes a single name or, after a "-", lets rangeEnd write the rest of the range. At the
 * closing bracket checkDuplicateElements reads the names back and looks for a repeat. An
 * ElementList carries the state between these calls; its storeCount must be right before the first
 * name is written.
 */
#include "statements/elementlist.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"
#include "statements/units1.hpp"
#include "tables/directrecords.hpp"

namespace statements {

namespace {

constexpr services::RoutineTrace kList{"QBSST"};
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();

[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One more name of the statement, written at its place in the elements file.
[[nodiscard]] bool writeName(ElementList& list, std::string_view name, ErrMsg& err)
{
    // Places count from 1, so the count is raised first: with 40 names in the store, the
    // statement's first name goes to record 41. Names longer than 12 characters are cut, shorter
    // ones filled with blanks.
    ++list.count;
    const std::int64_t record = static_cast<std::int64_t>(list.storeCount) + list.count;
    tables::qbptrc(units1().directWork, static_cast<std::int32_t>(record),
                   services::padded(name.substr(0, std::min<std::size_t>(name.size(), kElementNameLength)),
                                    kElementNameLength),
                   err);
    return !kList.failed(err);
}

std::string zeroPadded(std::int64_t k, std::size_t digits)
{
    // A number that already has enough digits comes back unchanged: with three digits 7 gives 007,
    // and 1234 stays 1234.
    std::string s = std::to_string(k);
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

// The end of a range from the last single element to `later`.  Errors are
// semantic, shown at the "-", and drop this range only.
[[nodiscard]] bool rangeEnd(ParseContext& pc, ElementList& list, std::string_view later, ErrMsg& err)
{
    const std::string_view earlier = list.lastSingle;
    auto refuse = [&](std::string_view f1, std::string_view f2) {
        return pc.semantic(list.dashColumn, f1, f2, "", 0, err);
    };
    const std::size_t shorter = std::min(earlier.size(), later.size());
    std::size_t c = 0;
    while (c < shorter && earlier[c] == later[c]) ++c;
    if (c == 0) return refuse(R"( Element names before and after this have no common stem.)", kNoSegment);
    // Digits shared by both names belong to the numbers, not to the stem: c10 and c12 agree in
    // "c1", but the stem steps back to "c" and leaves the tails 10 and 12. For names made of
    // digits only, the stem becomes empty.
    std::size_t stem = c;
    while (stem > 0 && isDigit(earlier[stem - 1])) --stem;
    if (earlier.size() <= stem || later.size() <= stem)
        return refuse(R"( Expected at least one digit after common stem in names)", R"( before and after this.)");
    const std::string_view tail1 = earlier.substr(stem);
    const std::string_view tail2 = later.substr(stem);
    if (!std::all_of(tail1.begin(), tail1.end(), isDigit) || !std::all_of(tail2.begin(), tail2.end(), isDigit))
        return refuse(R"( Expected digits only after common stem in names)", R"( before and after this.)");
    // Names hold up to 80 characters: numbers past 18 digits are past any
    // count a set can hold.
    auto value = [](std::string_view digits, std::int64_t& v) {
        // Leading zeros are skipped, but the last digit is kept, so 000 reads as 0. Up to 18
        // digits fit in 64 bits.
        std::size_t k = 0;
        while (k + 1 < digits.size() && digits[k] == '0') ++k;
        if (digits.size() - k > 18) return false;
        v = 0;
        for (; k < digits.size(); ++k) v = v * 10 + (digits[k] - '0');
        return true;
    };
    std::int64_t i1 = 0, i2 = 0;
    const bool fits = value(tail1, i1) && value(tail2, i2);
    if (fits && i1 >= i2)
        return refuse(R"( After the common stem, expected first integer to be less)", R"( than the second.)");
    // The first name of the range is already written, so the range adds i2 - i1 names: c1 - c10
    // adds 9. Subtracting the count from the limit avoids a sum that could overflow.
    if (!fits || i2 - i1 > kMaxCount - list.count)
        return pc.semantic(list.dashColumn, R"( This range makes the set hold more than %i elements.)", kNoSegment, "",
                           static_cast<std::int32_t>(kMaxCount), err);
    const std::size_t d1 = tail1.size();
    const std::size_t d2 = tail2.size();
    const std::string s(earlier.substr(0, stem));
    // Equal widths keep their zeros (c01 - c10), and a shorter first number is accepted when
    // neither is zero-filled (c8 - c11, also c0 - c10). Refused are c010 - c11, where the width
    // shrinks, and c01 - c100 or c1 - c010, where it is unclear. For c01 - c100 the hint offers
    // 'c1 - c100' or 'c001 - c100'.
    if (d2 < d1 || (d1 < d2 && ((tail1[0] == '0' && d1 > 1) || tail2[0] == '0'))) {
        std::string hint = "   Expected '" + s + std::to_string(i1) + " - " + s + std::to_string(i2) + "'";
        if (std::to_string(i1).size() < std::to_string(i2).size())
            hint += " or '" + s + zeroPadded(i1, std::to_string(i2).size()) + " - " + s + std::to_string(i2) + "'";
        if (hint.size() > 75) hint.resize(75);
        return pc.semantic(list.dashColumn, R"( Digits before and after the common stem do not match.)", R"(\n%s)",
                           hint, 0, err);
    }
    // Starts after i1, whose name was written as a single element: c8 - c11 gives c9, c10, c11,
    // and c08 - c11 gives c09, c10, c11.
    for (std::int64_t k = i1 + 1; k <= i2; ++k)
        if (!writeName(list, s + (d1 < d2 ? std::to_string(k) : zeroPadded(k, d1)), err)) return false;
    return true;
}

}  // namespace

bool addElementName(ParseContext& pc, ElementList& list, const LexToken& tok, ErrMsg& err)
{
    bool valid = false;
    std::string why(80, ' ');
    services::zvchname("set element", tok.word(), true, valid, why, err);
    if (kList.failed(err)) return false;
    // A bad name is reported, but reading goes on with it, so later problems in the list are still
    // found.
    if (!valid && !pc.syntax(tok.column, R"( %t)", kNoSegment, services::trimmed(why), 0, err)) return false;
    if (list.range) {
        // The pending range ends here whether or not it is accepted, and lastSingle stays as it
        // was.
        list.range = false;
        return rangeEnd(pc, list, tok.word(), err);
    }
    if (list.count >= kMaxCount)
        return pc.semantic(tok.column, R"( This range makes the set hold more than %i elements.)", kNoSegment, "",
                           static_cast<std::int32_t>(kMaxCount), err);
    if (!writeName(list, tok.word(), err)) return false;
    list.lastSingle = std::string(tok.word().substr(0, std::min<std::size_t>(tok.word().size(), kElementNameLength)));
    return true;
}

// Returns true also when a repeat was found and reported; false means that memory or a service
// failed.
bool checkDuplicateElements(ParseContext& pc, const ElementList& list, std::int32_t column, ErrMsg& err)
{
    if (list.count < 2) return true;
    std::vector<std::string> names;
    if (!services::tryAllocate(names, list.count, std::string(kElementNameLength, ' '))) {
        kList.noMemory(err);
        return false;
    }
    for (std::int32_t k = 1; k <= list.count; ++k) {
        tables::qbgtrc(units1().directWork, list.storeCount + k, names[static_cast<std::size_t>(k - 1)], err);
        if (kList.failed(err)) return false;
    }
    int found = 0;
    std::int32_t earlier = 0, later = 0;
    services::zvcda("first", list.count, names, 1, found, earlier, later, err);
    if (kList.failed(err)) return false;
    if (found == 0) return true;
    // Counted and printed in two steps, without explain, because explain takes one number and this
    // message needs two.
    qbsme2(placeAt(column, pc.text().statement), err);
    if (kList.failed(err)) return false;
    services::zvtog("b", units1().information, R"( The same name (ignoring case) "%t" has been used for)",
                    R"(\n  element numbers %i and %i in this set.)", kNoSegment,
                    services::trimmed(names[static_cast<std::size_t>(earlier - 1)]), "", "", earlier, later, 0.0f,
                    0.0f, err);
    return !kList.failed(err);
}

bool readFixedList(ParseContext& pc, ElementList& list, bool& closed, bool& endOfText, ErrMsg& err)
{
    closed = false;
    endOfText = false;
    // State 4 waits for a name, state 5 for a separator or the closing bracket.
    int state = 4;
    LexToken tok;
    auto expecting = [&] {
        std::string_view text = state == 5 ? "Expecting ',' or '-' or ')' as part of list of fixed set elements."
                                : list.count == 0
                                    ? R"x(Expecting a set element name [or ")" if defining empty set].)x"
                                    : "Expecting a set element name.";
        return pc.say(R"( %s)", kNoSegment, services::padded(text, 75), 0, err);
    };
    auto letters = [](std::string_view w) {
        return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    };
    for (;;) {
        if (!pc.next(tok, err)) return false;
        if (tok.kind == 'f') endOfText = true;
        if (tok.kind == 'e') return expecting();
        if (state == 4) {
            // An operator token made of letters only is accepted as an element name here.
            if (tok.kind == 'n' || tok.kind == 'd' || (tok.kind == 'o' && letters(tok.word()))) {
                if (!addElementName(pc, list, tok, err)) return false;
                state = 5;
                continue;
            }
            // A ")" can stand in place of a name only before the first one: "()" is the empty set,
            // while "(c1, )" goes on to the syntax error below.
            if (tok.isOperator(")") && list.count == 0) {
                closed = true;
                return true;
            }
        } else {
            if (tok.isOperator(",")) {
                list.range = false;
                list.comma = true;
                state = 4;
                continue;
            }
            if (tok.isOperator("-")) {
                list.range = true;
                list.dashColumn = tok.column;
                state = 4;
                continue;
            }
            if (tok.isOperator(")")) {
                closed = true;
                return checkDuplicateElements(pc, list, tok.column, err);
            }
        }
        if (!pc.syntaxAt(tok.column, err)) return false;
        return expecting();
    }
}

}  // namespace statements
