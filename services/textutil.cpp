/*
 * Compares, cleans and case-translates blank-padded texts, parses typed numbers, finds duplicate
 * names and words a few error messages. The number parsers build on one another: zvpli, zvctai and
 * zvctmr pass their pieces to zvctip, which wraps zvctip2, and zvctip2 uses zvchtr to weigh long
 * digit strings. Duplicate search is the part with memory between calls: zvcda keeps its scan
 * position in zvcdaState and its table in dupNameHash, so "allcontinue" relies on an earlier
 * "allfirst" over the same names.
 */
#include "services/textutil.hpp"
#include "services/debugswitches.hpp"
#include "services/wordreader.hpp"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "services/core/context.hpp"
#include "services/core/fpflags.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/hashtable.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace services {

using namespace services::switches;

namespace {

[[nodiscard]] bool isDigit(char c) { return c >= '0' && c <= '9'; }
[[nodiscard]] bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char swapCase(char c)
{
    if (c >= 'a' && c <= 'z') return upperAscii(c);
    if (c >= 'A' && c <= 'Z') return lowerAscii(c);
    return c;
}

// Value of a text of digits only; false when it goes above `limit` (the
// value is then meaningless).  Stops early, so any number of digits is safe.
[[nodiscard]] bool digitsValue(std::string_view digits, std::int64_t limit, std::int64_t& value)
{
    value = 0;
    for (const char c : digits) {
        // Before this step value is at most limit, so with the 32-bit limits passed in this file
        // the product fits easily in 64 bits: 2147483647 can grow to 21474836479 at most. The
        // caller must have checked that the text holds digits only.
        value = value * 10 + (c - '0');
        if (value > limit) return false;
    }
    return true;
}

// For a number the reader found out of range: whether it is too small
// (rather than too large) for a real.  [begin, ePos) is the mantissa with its
// sign, [ePos, end) the exponent part ("e" and a signed integer) or empty.
[[nodiscard]] bool decimalMagnitudeIsSmall(const char* begin, const char* ePos, const char* end)
{
    std::int64_t exponent = 0;
    if (ePos != end) {
        const char* p = ePos + 1;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        // The cap keeps a long exponent from overflowing. It cannot change the answer, because a
        // mantissa of at most 64 characters moves the order by far less than 1000000.
        for (; p != end; ++p) exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1000000);
        if (negative) exponent = -exponent;
    }
    // Decimal order of the leading non-zero digit: digits before the point
    // count up, zeros after it count down.
    std::int64_t order = 0;
    bool seenPoint = false;
    bool seenNonZero = false;
    for (const char* p = begin; p != ePos; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (isDigit(*p)) {
            if (*p != '0') seenNonZero = true;
            if (!seenPoint && seenNonZero) ++order;
            if (seenPoint && !seenNonZero) --order;
        }
    }
    // For "1E-50" the order is 1 and the sum -49, so the number is too small; for "1E50" the sum
    // is 51, so it is too large. "0.001" has order -2, from the two zeros after the point.
    return order + exponent <= 0;
}

// Gives registerReset a function that puts the duplicate search back to its initial state. The
// blank previousaction then makes "allcontinue" an error until an "allfirst" has completed.
const bool zvcdaReset = registerReset([] { zvcdaState() = ZvcdaState{}; });

}  // namespace

// ---- Significant length, case and comparison ------------------------------

void qbsll(std::string_view text, int& len, ErrMsg& /*err*/)
{
    len = static_cast<int>(sigLen(text));
}

void qbtrcs(std::string& text, std::string_view type, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBTRCS"};
    // An empty text returns before type is looked at, so a wrong type goes unreported in that
    // case.
    if (text.empty()) return;
    if (type.empty()) {
        kTrace.fail("E - Empty TYPE", err);
        return;
    }
    const std::string_view t = stripTrailing(type);
    // Only all-capital or all-small type words match; "Upper" is an invalid type.
    if (t == "UPPER" || t == "upper") {
        for (char& c : text) c = upperAscii(c);
    } else if (t == "LOWER" || t == "lower") {
        for (char& c : text) c = lowerAscii(c);
    } else {
        kTrace.fail("E - Invalid TYPE of case translation", err);
    }
}

void chcs1(char c, char& out, ErrMsg& /*err*/)
{
    out = swapCase(c);
}

void chcs(std::string_view text, std::string& out, ErrMsg& /*err*/)
{
    const std::size_t n = std::min(text.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) out[i] = swapCase(text[i]);
}

void iccheq(std::string_view a, std::string_view b, bool& equal, ErrMsg& /*err*/)
{
    equal = false;
    if (a.size() != b.size()) return;
    // Swapping the case of one side is enough, since a letter has just one other form. Characters
    // that are not letters come back from swapCase unchanged and so must match exactly; "[" and
    // "{" stay different although their codes are 32 apart.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && swapCase(a[i]) != b[i]) return;
    equal = true;
}

void icceq2(std::string_view a, std::string_view b, bool& equal, ErrMsg& err)
{
    const std::size_t la = sigLen(a);
    const std::size_t lb = sigLen(b);
    equal = false;
    if (la != lb) return;
    iccheq(a.substr(0, la), b.substr(0, lb), equal, err);
}

// ---- Character classes and cleaning ----------------------------------------

void zvisdg(char c, bool& flag) { flag = isDigit(c); }
void zvislt(char c, bool& flag) { flag = isLetter(c); }

void initch(std::string& text, std::string_view fill, ErrMsg& err)
{
    if (fill.size() != 1) {
        RoutineTrace{"INITCH"}.fail("E-LEN(CH) not 1", err);
        return;
    }
    std::fill(text.begin(), text.end(), fill[0]);
}

void zvrmcc2(std::string_view text, std::string_view blankSet, std::string_view allowedSet,
             char replacement, int makeCopy, std::string& copy, int& found, int& firstPos,
             int& count, ErrMsg& err)
{
    found = 0;
    firstPos = 0;
    count = 0;
    // Checked before the scan, so on this error copy is untouched and the three results stay 0.
    if (makeCopy != 0 && copy.size() < text.size()) {
        RoutineTrace{"ZVRMCC2"}.internal("E-OUTSTR not long enough", err);
        return;
    }
    // Working on an own copy leaves text unchanged, and the scan still reads the right characters
    // if text is a view of copy.
    std::string cleaned(text);
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
        const char c = cleaned[i];
        // Where char is signed, codes from 128 up would be negative and pass for control
        // characters below 32; the unsigned value prevents that.
        const auto code = static_cast<unsigned char>(c);
        // blankSet is tested first and so wins over allowedSet. Characters blanked here are not
        // counted and do not set found or firstPos.
        if (blankSet.find(c) != std::string_view::npos) {
            cleaned[i] = ' ';
        } else if ((code < 32 || code == 127) && allowedSet.find(c) == std::string_view::npos) {
            cleaned[i] = replacement;
            // count is still 0 only at the first replaced character, so this has to come before
            // the increment.
            if (count == 0) firstPos = static_cast<int>(i + 1);
            ++count;
            found = 1;
        }
    }
    if (makeCopy != 0) assign(copy, cleaned);
}

void zvrmcc(std::string_view text, std::string_view blankSet, std::string_view allowedSet,
            std::string& copy, int& found, int& firstPos, ErrMsg& err)
{
    int count = 0;
    zvrmcc2(text, blankSet, allowedSet, ' ', 1, copy, found, firstPos, count, err);
    if (err.isError()) RoutineTrace{"ZVRMCC"}.trace();
}

// ---- Word scanning -----------------------------------------------------------

void zvgnw2(std::string_view line, int start, int useSeparators, std::string_view separators,
            int& found, int& first, int& last, ErrMsg& err)
{
    // The one word reader, with double quotes given no meaning.
    zvgnw3(line, start, useSeparators, separators, 0, found, first, last, err);
}

void zvgnwl(std::string_view line, int start, int& found, int& first, int& last, ErrMsg& err)
{
    zvgnw2(line, start, 0, " ", found, first, last, err);
}

// ---- Number parsing ------------------------------------------------------------

void zvchti(std::string_view digits, std::int32_t& value, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCHTI"};
    // digitsValue subtracts "0" without looking at the character, so the digits must be checked
    // first. On either error value keeps what the caller had in it.
    if (!std::all_of(digits.begin(), digits.end(), isDigit)) {
        kTrace.internal("E-Character is not a digit", err);
        return;
    }
    std::int64_t v = 0;
    if (!digitsValue(digits, std::numeric_limits<std::int32_t>::max(), v)) {
        kTrace.internal("E-Integer value too large", err);
        return;
    }
    value = static_cast<std::int32_t>(v);
}

void zvctip2(std::string_view text, int& allDigits, int& tooBig, std::string& reason,
             std::int32_t& value, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCTIP2"};
    // Set first, so that each early return below leaves -1 in value. An empty text has no
    // offending character and parses as 0, whereas an all-blank one has significant length 1 and
    // fails on its blank.
    value = -1;
    tooBig = 0;
    assign(reason, "");
    const std::size_t len = sigLen(text);
    const std::string_view digits = text.substr(0, len);

    for (const char c : digits) {
        if (!isDigit(c)) {
            allDigits = 0;
            assign(reason, std::string("found ") + c + " which is not a digit");
            return;
        }
    }
    allDigits = 1;

    std::string maxText(32, ' ');
    std::int32_t maxLen = 0;
    zvbnfc("max int", maxText, maxLen, err);
    if (kTrace.failed(err)) return;
    // The clamp keeps the returned length inside the 32-character buffer; a negative length would
    // otherwise turn into a huge unsigned one.
    const std::string_view maxInt =
        std::string_view(maxText).substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(maxLen, 0, 32)));

    // Long texts are first compared as reals, which copes with any number of
    // digits; the exact test on the integer value follows.
    if (len >= maxInt.size()) {
        int maxOk = 0;
        float maxReal = 0.0f;
        zvchtr(maxInt, maxOk, maxReal, err);
        if (kTrace.failed(err)) return;
        if (maxOk == 0) {
            kTrace.internal("E-Error converting MaxInt to real", err);
            return;
        }
        int textOk = 0;
        float textReal = 0.0f;
        zvchtr(digits, textOk, textReal, err);
        if (kTrace.failed(err)) return;
        // Single precision cannot settle close cases: 2147483647 and 2147483648 become the same
        // real, so with the first as the maximum the second passes here and is caught by the exact
        // test. More than 64 digits make zvchtr answer 0, which counts as too big.
        if (textOk == 0 || textReal > maxReal) tooBig = 1;
    }

    if (tooBig == 0) {
        std::int64_t largest = 0;
        if (!std::all_of(maxInt.begin(), maxInt.end(), isDigit) ||
            !digitsValue(maxInt, std::numeric_limits<std::int32_t>::max(), largest)) {
            kTrace.internal("E-Error converting MaxInt to real", err);
            return;
        }
        std::int64_t v = 0;
        if (digitsValue(digits, largest, v))
            value = static_cast<std::int32_t>(v);
        else
            tooBig = 1;
    }

    if (tooBig != 0) {
        value = -1;
        assign(reason, std::string("largest integer allowed is ") + std::string(maxInt));
    }
}

void zvctip(std::string_view text, int& ok, std::int32_t& value, ErrMsg& err)
{
    std::string reason(128, ' ');
    int allDigits = 0;
    int tooBig = 0;
    // Cleared before the call, so a return on an internal error also leaves ok at 0.
    ok = 0;
    zvctip2(text, allDigits, tooBig, reason, value, err);
    if (err.isError()) {
        RoutineTrace{"ZVCTIP"}.trace();
        return;
    }
    if (allDigits != 0 && tooBig == 0) {
        ok = 1;
    } else {
        value = -1;
    }
}

void zvctai(std::string_view text, int& ok, std::int32_t& value, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCTAI"};
    // Only a "-" in the first position is taken off. A leading "+" or blank goes on to zvctip,
    // which refuses it as not a digit.
    if (!text.empty() && text[0] == '-') {
        ok = 0;
        if (text.size() == 1) return;
        zvctip(text.substr(1), ok, value, err);
        if (kTrace.failed(err)) return;
        // zvctip yields 0 to 2147483647 at most, so the negation cannot overflow; -2147483648 is
        // therefore out of reach as input.
        if (ok != 0) value = -value;
        return;
    }
    zvctip(text, ok, value, err);
    if (err.isError()) kTrace.trace();
}

void zvpli(std::string_view text, int maxCount, int& count, std::span<std::int32_t> values,
           int& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVPLI"};
    count = 0;
    ok = 0;
    // A negative maxCount counts as no room, and the size of values caps a maxCount that is too
    // generous, so the store below stays in bounds.
    const std::int64_t room =
        std::min<std::int64_t>(std::max(maxCount, 0), static_cast<std::int64_t>(values.size()));

    std::string_view rest = text;
    for (;;) {
        // Nothing left after a comma (or at all) is an empty item.
        if (rest.empty()) return;
        const std::size_t comma = rest.find(',');
        // A comma in front means an empty item. For "3,,5" the result is count 1, values(1) = 3
        // and ok 0; items stored before the fault remain.
        if (comma == 0) return;
        const std::string_view item =
            comma == std::string_view::npos ? rest.substr(0, sigLen(rest)) : rest.substr(0, comma);

        // Counted before parsing, so when an item is not a valid integer count is its position:
        // "3,x" ends with count 2 and ok 0.
        ++count;
        if (count > room) {
            kTrace.internal("E-MaxNumValues is not large enough", err);
            return;
        }
        int itemOk = 0;
        std::int32_t v = 0;
        zvctip(item, itemOk, v, err);
        if (kTrace.failed(err)) return;
        if (itemOk == 0) return;
        values[static_cast<std::size_t>(count - 1)] = v;

        if (comma == std::string_view::npos) {
            ok = 1;
            return;
        }
        // Drops the item and its comma. For "7,8," this finally leaves nothing, and the loop
        // returns with ok still 0 although both values are stored.
        rest = rest.substr(comma + 1);
    }
}

void zvchtr(std::string_view text, int& ok, float& value, ErrMsg& /*err*/)
{
    ok = 0;
    value = 0.0f;
    const std::size_t len = sigLen(text);
    if (len == 0) return;
    const std::string_view t = text.substr(0, len);

    int points = 0;
    std::size_t lastPoint = 0;   // 1-based positions, 0 for none
    int exponents = 0;
    std::size_t exponentPos = 0;
    for (std::size_t i = 1; i <= len; ++i) {
        const char c = t[i - 1];
        // A sign is accepted here only as the first character, and a text consisting of the sign
        // alone is refused.
        if ((c == '+' || c == '-') && i == 1) {
            if (len == 1) return;
        } else if (c == '.') {
            ++points;
            lastPoint = i;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++exponents;
            exponentPos = i;
        } else if ((c == '+' || c == '-') && exponents > 0 && i == exponentPos + 1) {
            // the exponent's sign
        } else if (!isDigit(c)) {
            return;
        }
    }
    if (points > 1 || exponents > 1) return;
    // Refuses a point inside the exponent, as in "1E2.5", and an exponent letter at the very end,
    // as in "1E".
    if (exponents == 1 && (lastPoint > exponentPos || exponentPos == len)) return;

    // A number is at most 64 characters long; a longer text is not one.
    constexpr std::size_t kLongest = 64;
    // This must come before the copy below, which writes up to len characters into a buffer of
    // kLongest.
    if (len > kLongest) return;

    // The reader takes no "+" in front and knows only "e" for the exponent.
    std::array<char, kLongest> buf{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < len; ++i) {
        const char c = t[i];
        if (i == 0 && c == '+') continue;
        buf[n++] = (c == 'E' || c == 'D' || c == 'd') ? 'e' : c;
    }
    // The mantissa and the exponent both need a digit ("." "E5" "1E+" are no
    // numbers).
    const char* const begin = buf.data();
    const char* const end = buf.data() + n;
    const char* const ePos = std::find(begin, end, 'e');
    if (std::none_of(begin, ePos, isDigit)) return;
    if (ePos != end && std::none_of(ePos, end, isDigit)) return;

    // Holds the floating-point exception flags for the rest of the function, so that the
    // conversion leaves no trace in them on whichever return is taken.
    FpFlagsKept keep;
    float v = 0.0f;
    // The scan above let through only digits, signs, points and exponent letters, so words such as
    // "inf" and "nan" that from_chars would accept do not get here. When the result is out of
    // range, v is left unset by the conversion, and the direction has to be worked out from the
    // text.
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    if (ptr != end) return;
    if (ec == std::errc::result_out_of_range) {
        // Too small for a real rounds to zero, as a typed 1E-50 should; too
        // large is no real at all.
        if (decimalMagnitudeIsSmall(begin, ePos, end)) {
            value = (begin[0] == '-') ? -0.0f : 0.0f;
            ok = 1;
        }
        return;
    }
    if (ec != std::errc()) return;
    value = v;
    ok = 1;
}

void zvctmr(std::string_view text, int& ok, std::int32_t& count, float& value,
            std::string& reason, int& errorPos, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCTMR"};
    ok = 0;
    const std::size_t len = sigLen(text);
    const std::string_view t = text.substr(0, len);
    // The first "*" splits the entry. A second one stays in the value part, where zvchtr refuses
    // it, so "2*3*4" fails at position 3.
    const std::size_t star = t.find('*');

    std::string_view rest = t;
    std::size_t restStart = 1;
    if (star == std::string_view::npos) {
        count = 1;
    } else if (star == 0) {
        assign(reason, R"(Expecting a (positive) integer before the "*".)");
        errorPos = 1;
        return;
    } else if (star + 1 == len) {
        assign(reason, R"(Expecting a real number after the "*".)");
        errorPos = static_cast<int>(len);
        return;
    } else {
        const std::string_view before = t.substr(0, star);
        int countOk = 0;
        std::int32_t n = 0;
        zvctip(before, countOk, n, err);
        if (kTrace.failed(err)) return;
        if (countOk == 0) {
            assign(reason, std::string(R"(Expecting a (positive) integer before "*" but found ")") +
                               std::string(before) + "\".");
            errorPos = 1;
            return;
        }
        count = n;
        rest = t.substr(star + 1);
        // star counts from 0 and error positions from 1, so the character after the "*" is at star
        // + 2. In "12*3.5" star is 2 and the value starts at position 4.
        restStart = star + 2;
    }

    // Sets ok for the whole entry. An entry without "*" arrives here complete, with restStart 1;
    // reason and errorPos are written only on failure.
    zvchtr(rest, ok, value, err);
    if (kTrace.failed(err)) return;
    if (ok == 0) {
        assign(reason, std::string("Expecting a real number but found \"") + std::string(rest) + "\".");
        errorPos = static_cast<int>(restStart);
    }
}

// ---- Other services ------------------------------------------------------------

ZvcdaState& zvcdaState()
{
    // Being local to the function, the state is constructed on first use, so other static
    // initializers can reach it at any time.
    static ZvcdaState state;
    return state;
}

void zvcda(std::string_view action, std::int32_t n, std::span<const std::string> names,
           int ignoreCase, int& found, std::int32_t& earlier, std::int32_t& duplicate,
           ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ZVCDA"};
    ZvcdaState& saved = zvcdaState();
    const std::string_view act = stripTrailing(action);
    const bool first = act == "first";
    const bool allfirst = act == "allfirst";
    const bool allcontinue = act == "allcontinue";
    if (!first && !allfirst && !allcontinue) {
        kTrace.unexpected("Action: ", act, err);
        return;
    }
    // This is a view into the saved text, so it may be used only until previousaction is
    // reassigned at the end.
    const std::string_view previous = stripTrailing(saved.previousaction);
    // A completed "first" also records its action, so "allcontinue" after it is refused here: that
    // search has released its table.
    if (allcontinue && previous != "allfirst" && previous != "allcontinue") {
        kTrace.internal("E-PreviousAction problem", err);
        return;
    }

    found = 0;
    earlier = 0;
    duplicate = 0;
    if (n == 0) return;
    if (n < 0 || static_cast<std::size_t>(n) > names.size()) {
        kTrace.internal("E-Number of names out of range", err);
        return;
    }

    DupNameHash& h = dupNameHash();
    std::int64_t start = 1;
    std::int64_t probes = 0;
    if (allcontinue) {
        // Resumes just behind the last reported duplicate, with the probe total carried on. After
        // a scan that found nothing the saved position is 0, and only the test for a released
        // table stops the names from being scanned again.
        start = saved.previousendpos + 1;
        probes = saved.previousskips;
        // The table is gone once a scan has reached its end: nothing more to find.
        if (!h.hashtable.allocated()) start = static_cast<std::int64_t>(n) + 1;
    } else {
        // The size is worked out in 64 bits, because three times a large 32-bit n would overflow.
        allhst("p", 3 * static_cast<std::int64_t>(n), err);
        if (kTrace.failed(err)) return;
    }

    for (std::int64_t i = start; i <= n; ++i) {
        std::int64_t result = 0;
        int status = 0;
        zvhashpr(names[static_cast<std::size_t>(i - 1)], names, n, ignoreCase, h.hashtable,
                 h.lenhashtable, result, status, probes, err);
        if (kTrace.failed(err)) return;
        // With status 1, result is the position of the equal name met earlier. Otherwise it is the
        // table slot in which this name's own position is stored below.
        if (status == 1) {
            found = 1;
            earlier = static_cast<std::int32_t>(result);
            duplicate = static_cast<std::int32_t>(i);
            // The duplicate itself is not entered, so later copies are matched with the first one.
            // For A, B, A, A, "allfirst" gives 1 and 3 and "allcontinue" gives 1 and 4.
            break;
        }
        h.hashtable.flat(result) = static_cast<std::int32_t>(i);
    }

    if (pqdebg()(kDebugHashProbes) != 0) {
        const auto shown = static_cast<std::int32_t>(
            std::min<std::int64_t>(probes, std::numeric_limits<std::int32_t>::max()));
        zvto1(R"( [%t. SKIPS=%i])", "ZVCDA", shown, err);
        if (kTrace.failed(err)) return;
    }

    // The table is kept only while a later "allcontinue" could still use it: not after an empty
    // result, a duplicate in the last position, or action "first".
    if (found == 0 || duplicate == n || first) {
        dallhst(err);
        if (kTrace.failed(err)) return;
    }

    // Recorded only when the call has gone through; the error returns above leave the previous
    // action in place.
    assign(saved.previousaction, act);
    if (allfirst || allcontinue) {
        saved.previousskips = found != 0 ? probes : 0;
        saved.previousendpos = found != 0 ? duplicate : 0;
    }
}

void dcdev(std::string_view code, ErrMsg& err)
{
    const std::size_t len = sigLen(code);
    const std::string_view c = code.substr(0, len);
    // A code of one character or none becomes the message as it stands, since it has no type part.
    if (len <= 1) {
        err.set(c);
    } else if (len <= 3) {
        err.set(std::string(1, c[0]) + "- TYPE:" + std::string(c.substr(1)));
    } else {
        // Characters 2 and 3 are the type and the rest is the position. For "E 1 110" these are "
        // 1" and " 110", so the blanks in the message come from the code itself.
        err.set(std::string(1, c[0]) + "--TYPE:" + std::string(c.substr(1, 2)) + "  POSITION:" +
                std::string(c.substr(3)));
    }
}

void zvtios(int status)
{
    // A local padded copy, so the fixed texts below do not overwrite the shared iomsgstring.
    std::string text = padded(zvbas1().iomsgstring, 1024);
    if (isBlank(text)) {
        switch (status) {
        case 5001: assign(text, "Tried formatted or unf read from opposite file type"); break;
        case 5008: assign(text, "Tried to read past end-of-file record"); break;
        case 5016: assign(text, "Attempted to read more data than exists in a record"); break;
        case -2: assign(text, "end-of-record condition occurred (?nonadvancing read?)"); break;
        case -1: assign(text, "end-of-file condition occurred"); break;
        default: break;
        }
    }
    // Without a saved message and with a status not listed above there is nothing to say, so not
    // even the heading is shown.
    if (isBlank(text)) return;
    zvtowe("t", 0, "x", " ");
    zvtowe("t", 0, "x", "%% C++ run-time library error message is:");
    zvtowe("t", 0, "x", trimmedView(text));
    zvtowe("t", 0, "x", " ");
}

}  // namespace services
