/*
 * Turns the fixed statement grammar into a table of padded rows and supplies the two steps for
 * checking a typed statement against a row. cmsubw finds where the n-th word of a row lies, as
 * 1-based positions, and the word cut out there is what cmmat expects as its templateWord. cmmat
 * then decides whether a typed word, possibly shortened, stands for exactly one alternative of it,
 * and hands back the full spelling. Nothing is remembered between calls: results travel through
 * the reference parameters and failures through err, which has to be looked at before the results
 * are used.
 */
#include "command/templates.hpp"

#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace command {

using namespace services;

// The state of the switch is fixed into the strings here: row 15 is stored with or without "path",
// so a table built before the switch changes keeps the old form until it is built again.
TemplateTable buildTemplateTable(bool offerPath)
{
    TemplateTable table;
    // templateRow counts rows from 1 and the array from 0, hence n - 1: row 15 lands in table[14].
    // Padding gives the rows one common width, and cmsubw passes over the blanks it adds.
    for (int n = 1; n <= kTemplateCount; ++n) table[static_cast<std::size_t>(n - 1)] = padded(templateRow(n, offerPath), kTemplateWidth);
    return table;
}

namespace {

// The leading part of alternative of the typed word's length equals the
// typed word, letters compared without regard to case.
[[nodiscard]] bool beginsWithNoCase(std::string_view alternative, std::string_view word)
{
    // A word longer than the alternative cannot be a shortening of it. Leaving here also keeps
    // alternative[i] in range in the loop below, which runs to the length of word.
    if (alternative.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lowerAscii(alternative[i]) != lowerAscii(word[i])) return false;
    // An empty word gets here without a comparison, so it counts as the beginning of any
    // alternative.
    return true;
}

// Copies a matched word into the caller's fixed-size buffer. The size of result is the limit: a
// value of exactly that length still fits, while "environment" (11 characters) in a buffer of 8 is
// reported through err.
void setResult(std::string_view value, std::string& result, int& resultLength, ErrMsg& err)
{
    if (value.size() > result.size()) {
        // result and resultLength keep what they held before the call. cmmat has already set match
        // to 1 by then, so a caller has to test err before it trusts match.
        RoutineTrace{"CMMAT"}.internal("E-MATCH too short", err);
        return;
    }
    assign(result, value);
    // The length is that of the word itself, not of the buffer, so the caller can cut the word out
    // of result without its filling.
    resultLength = static_cast<int>(value.size());
}

}  // namespace

// An unknown word and an ambiguous one both end with match 0 and leave err alone, so the caller
// cannot tell them apart from the results. Against "environment|lu|equations|slc|bcv", "e" begins
// two alternatives and fails, while "eq" gives "equations".
void cmmat(std::string_view word, std::string_view templateWord, int& match, std::string& result,
           int& resultLength, ErrMsg& err)
{
    match = 0;
    // The wildcards are tested before the split at "|", since they accept the word whatever it
    // holds. The typed spelling and case are kept, which matters for names and quoted text.
    if (templateWord == "*" || templateWord == "...") {
        match = 1;
        setResult(word, result, resultLength, err);
        return;
    }
    // A view into templateWord, so nothing is copied until the match is known to be unique. It
    // holds the latest alternative that matched and means something only when matches is 1.
    std::string_view chosen;
    int matches = 0;
    std::size_t from = 0;
    for (;;) {
        // Cuts out one alternative per turn. For "yes|NO" the first bar is at 3, giving "yes"; the
        // search resumes at 4, finds no bar, and the rest, "NO", is the last alternative.
        const std::size_t bar = templateWord.find('|', from);
        const std::string_view alternative =
            templateWord.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
        // The loop goes on after a hit, because a second hit makes the word ambiguous. A fully
        // typed alternative gets no preference: if another alternative began with the same
        // letters, both would count.
        if (beginsWithNoCase(alternative, word)) {
            ++matches;
            chosen = alternative;
        }
        // This test stands after the comparison so that the last alternative, or the only one of a
        // word without bars, is still tried.
        if (bar == std::string_view::npos) break;
        from = bar + 1;
    }
    // With "initialise|initialize", "initiali" counts 2 and is rejected; "initialis" counts 1 and
    // returns "initialise".
    if (matches == 1) {
        match = 1;
        setResult(chosen, result, resultLength, err);
        return;
    }
    assign(result, "");
    // A one-letter word also has length 1, so this length does not signal failure; only match
    // does.
    resultLength = 1;
}

// Words are parted by blanks alone, so "=" and ";" count as words. In "model = * ;" word 1 is
// found at 1 to 5 and word 3, the "*", at 9 to 9. When found is 0, first and last keep their
// earlier values and must not be used.
void cmsubw(std::string_view row, int n, int& found, int& first, int& last, ErrMsg& err)
{
    found = 0;
    // Word numbers start at 1. If this check leaves an error in err, the routine adds its own
    // trace and returns with found still 0.
    tstlei(1, n, "E 1 110", err);
    if (err.isError()) {
        RoutineTrace{"CMSUBW"}.trace();
        return;
    }
    const int len = static_cast<int>(row.size());
    // i and j are 1-based positions, so the character at position i is row[i - 1]. The results can
    // be handed out without conversion.
    int count = 0;
    int i = 1;
    while (i <= len) {
        while (i <= len && row[static_cast<std::size_t>(i - 1)] == ' ') ++i;
        // Reached when only blanks were left, as at the end of a padded row. Without this exit the
        // filling would be counted as one more word.
        if (i > len) break;
        // j starts on the first letter, and row[j] is the character after position j. The loop
        // therefore stops with j on the last letter of the word, or on the end of the row.
        int j = i;
        while (j < len && row[static_cast<std::size_t>(j)] != ' ') ++j;
        if (++count == n) {
            found = 1;
            first = i;
            last = j;
            return;
        }
        // Position j + 1 is a blank or lies past the end, so the next turn starts cleanly after
        // the word just counted.
        i = j + 1;
    }
}

}  // namespace command
