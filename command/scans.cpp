/*
 * Answers start-up questions about the Command file's stored statements before their real readers
 * run: how many extra statements and subtotals there are, and whether closure, shocks and
 * data-dependent shocks are present. The two counting routines look at statements in place and
 * skip those already taken. The closure and shock scan instead takes statements through the
 * keyword search, notes each one in a list and gives the list back on success and on error, so
 * later readers still find them free. Word-level questions go through a small walker over one
 * statement, whose errors travel up in err.
 */
#include "command/scans.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace command {

using namespace services::switches;

using namespace services;

namespace {

// The first word of statement i as stored (keywords are stored as the
// template writes them, so they compare exactly).
std::string_view firstWord(std::int32_t i)
{
    const std::string_view text = zvcm().statement(i);
    const std::size_t end = text.find(' ');
    return end == std::string_view::npos ? text : text.substr(0, end);
}

// The length test comes first because substr would quietly return a shorter piece. Longer words
// match too, so "unions" starts with "union".
[[nodiscard]] bool startsNoCase(std::string_view word, std::string_view prefix)
{
    if (word.size() < prefix.size()) return false;
    return equalTrimmedNoCase(word.substr(0, prefix.size()), prefix);
}

// Walks the words of a statement from its first, one cmgnwc call each.
class WordWalker {
public:
    // The width fixes the size of the word buffer. The view that next hands out points into this
    // buffer, so it holds only until the following call; copy the word if it is needed longer.
    WordWalker(std::int32_t statement, std::size_t width) : statement_(statement), word_(blanks(width)) {}
    // The next word (trailing blanks removed); false after an error.
    [[nodiscard]] bool next(std::string_view& word, ErrMsg& err)
    {
        std::int32_t end = 0;
        cmgnwc(word_, statement_, start_, 0, end, err);
        if (err.isError()) return false;
        // The end position of one word is the start position for the next call, which is how the
        // walk advances.
        start_ = end;
        word = std::string_view(word_).substr(0, sigLen(word_));
        return true;
    }

private:
    std::int32_t statement_;
    std::int32_t start_ = 1;
    std::string word_;
};

// The names after the statement's first "=": no set defined from other
// sets implies more subsets than it names sets (a union or intersection of
// n sets implies n).
std::int32_t namesAfterEquals(std::int32_t statement)
{
    const std::string_view text = zvcm().statement(statement);
    // Without an "=" the find gives npos, and npos + 1 wraps to 0, so the whole statement would be
    // counted. The caller comes here only after seeing a word with "=" in it.
    const std::size_t eq = text.find('=');
    auto isPart = [](char ch) {
        // isalnum is undefined for negative char values, hence the unsigned copy. Bytes from 0x80
        // up count as part of a name, so a name with multi-byte characters is not split.
        const unsigned char c = static_cast<unsigned char>(ch);
        return std::isalnum(c) != 0 || c == '_' || c == '@' || c >= 0x80;
    };
    std::int32_t names = 0;
    std::size_t p = eq + 1;
    while (p < text.size()) {
        if (!isPart(text[p])) {
            ++p;
            continue;
        }
        std::size_t end = p;
        while (end < text.size() && isPart(text[end])) ++end;
        const std::string_view word = text.substr(p, end - p);
        // The operators are not names: "= a union b union c" gives 3.
        if (!equalTrimmedNoCase(word, "union") && !equalTrimmedNoCase(word, "intersect")) ++names;
        p = end;
    }
    return names;
}

// Implied-subset count of one "xset" statement (an upper bound).
[[nodiscard]] bool impliedSubsets(std::int32_t statement, std::int32_t& nexss, ErrMsg& err)
{
    // Adds to nexss rather than setting it, so the caller can sum over statements. The first
    // telling word decides: one containing "=" is tested before one containing "-", and reaching
    // ";" adds nothing.
    WordWalker walker(statement, 128);
    std::string_view word;
    if (!walker.next(word, err)) return false;   // "xset"
    for (;;) {
        if (!walker.next(word, err)) return false;
        if (word.find('=') != std::string_view::npos) {
            // The floor of 2 covers short right-hand sides: "= a" names one set but adds 2, while
            // "= a union b union c" adds 3.
            nexss += std::max(2, namesAfterEquals(statement));
            return true;
        }
        if (word.find('-') != std::string_view::npos) {
            nexss += 1;
            return true;
        }
        if (startsNoCase(word, "union") || startsNoCase(word, "intersect")) {
            nexss += 2;
            return true;
        }
        if (word == ";") return true;
    }
}

// Takes the next free statement beginning with one of the keys, tried in
// order; 0 when none is left.  Remembers what it took.
[[nodiscard]] bool takeFirstOf(std::initializer_list<std::string_view> keys, std::int32_t& statement,
                 std::vector<std::int32_t>& taken, ErrMsg& err)
{
    // The order of the keys decides, not the order of the statements in the file. Finding nothing
    // is a success with statement 0; false means an error, and what was taken earlier is then
    // still in the list for the caller to give back.
    for (std::string_view key : keys) {
        cmgnck(key, statement, err);
        if (err.isError()) return false;
        if (statement != 0) {
            taken.push_back(statement);
            return true;
        }
    }
    statement = 0;
    return true;
}

void giveBackAll(std::vector<std::int32_t>& taken)
{
    for (std::int32_t i : taken) zvcm().giveBack(i);
    // Emptying the list lets it serve the next search and keeps a statement from being given back
    // twice.
    taken.clear();
}

// A "shock" statement with "rate%" in it.
[[nodiscard]] bool hasRatePercent(std::int32_t statement)
{
    const std::string_view text = zvcm().statement(statement);
    // Four characters must precede the "%", so index 4 is the earliest match. A blank in between,
    // as in "rate %", does not match.
    for (std::size_t p = 4; p < text.size(); ++p) {
        if (text[p] != '%') continue;
        if (equalTrimmedNoCase(text.substr(p - 4, 4), "rate")) return true;
    }
    return false;
}

// A shock statement whose values come from a coefficient: "= coefficient"
// or "= select <word> coefficient".
[[nodiscard]] bool shocksFromCoefficient(std::int32_t statement, bool& fromCoefficient, ErrMsg& err)
{
    fromCoefficient = false;
    WordWalker walker(statement, 80);
    std::string_view word;
    for (;;) {
        if (!walker.next(word, err)) return false;
        if (word == ";") return true;
        // Only an "=" standing as its own word counts, and the first one settles the answer: "=
        // select from coefficient" gives true, "= file" gives false.
        if (word != "=") continue;
        if (!walker.next(word, err)) return false;
        if (equalTrimmedNoCase(word, "coefficient")) {
            fromCoefficient = true;
        } else if (equalTrimmedNoCase(word, "select")) {
            if (!walker.next(word, err)) return false;
            // A statement ending right after "select" stops here, so the walk does not read on
            // past its end.
            if (word == ";") return true;
            if (!walker.next(word, err)) return false;
            fromCoefficient = equalTrimmedNoCase(word, "coefficient");
        }
        return true;
    }
}

}  // namespace

void pqcexs(int commandFileInUse, ExtraStatementCounts& counts, const Pqdebg& debg, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCEXS"};
    counts = ExtraStatementCounts{};
    if (!commandFileInUse) return;
    const Zvcm& store = zvcm();
    // A POSTSIM statement takes a row of the statement table too.
    std::int32_t postsims = 0;
    for (std::int32_t i = 1; i <= store.ncm; ++i) {
        if (store.taken(i)) continue;
        const std::string_view first = firstWord(i);
        if (first == "xpostsim") {
            ++postsims;
        } else if (first == "xfile") {
            ++counts.nexfl;
        } else if (first == "xset") {
            // An "xset" counts once as a set and again through its implied subsets: "= a union b"
            // adds 1 to nexst and 2 to nexss.
            ++counts.nexst;
            if (!impliedSubsets(i, counts.nexss, err)) {
                kTrace.trace();
                return;
            }
        } else if (first == "xsubset") {
            ++counts.nexss;
        } else if (first == "xwrite") {
            ++counts.nexwr;
        } else if (first == "xdisplay") {
            ++counts.nexds;
        } else if (first == "xtransfer") {
            ++counts.nextr;
        }
    }
    // One "xfile", one "xset" with three united sets and one "xpostsim" give 1 + 1 + 3 + 1 = 6.
    // After an error in the loop this sum is not reached and nexig keeps its reset value.
    counts.nexig =
        counts.nexfl + counts.nexst + counts.nexss + counts.nexwr + counts.nexds + counts.nextr + postsims;
    if (debg(kDebugStartupTableCounts) == 0) return;
    zvto2i(" NEXFL=%i, NEXIG=%i", R"(\x)", counts.nexfl, counts.nexig, err);
    if (!err.isError()) zvto2i(" NEXST=%i, NEXSS=%i", R"(\x)", counts.nexst, counts.nexss, err);
    if (!err.isError()) zvto2i(" NEXWR=%i, NEXDS=%i", R"(\x)", counts.nexwr, counts.nexds, err);
    if (!err.isError()) zvto2i(" NEXTR=%i", R"(\x)", counts.nextr, 0, err);
    if (err.isError()) kTrace.trace();
}

// After an error the statements are free again, but closure and shock may not have been set, so
// check err before using them.
void pqclos(int& closure, int& shock, int& dataShock, ErrMsg& err)
{
    dataShock = 0;
    std::vector<std::int32_t> taken;
    const auto failedHere = [&]() {
        giveBackAll(taken);
        RoutineTrace{"PQCLOS"}.trace();
    };

    std::int32_t found = 0;
    if (!takeFirstOf({"exogenous", "endogenous", "modify", "rest", "swap", "use", "take"}, found, taken, err)) {
        failedHere();
        return;
    }
    giveBackAll(taken);
    // Without a closure statement shock is reported as 0 even if shock statements exist; they are
    // not looked for.
    if (found == 0) {
        closure = 0;
        shock = 0;
        return;
    }
    closure = 1;

    if (!takeFirstOf({"final_level", "tfinal_level", "change", "achange", "tchange", "percent_change",
                      "apercent_change", "tpercent_change"},
                     found, taken, err)) {
        failedHere();
        return;
    }
    // One such statement settles both remaining answers, so the plain shock statements need no
    // reading.
    if (found != 0) {
        dataShock = 1;
        shock = 1;
        giveBackAll(taken);
        return;
    }

    // Statements stay taken while the loop runs, otherwise the search would find the same one
    // again. With "rate%" in the second of three, two are taken and the third is never read.
    while (dataShock == 0) {
        std::int32_t statement = 0;
        if (!takeFirstOf({"shock"}, statement, taken, err)) {
            failedHere();
            return;
        }
        if (statement == 0) break;
        if (hasRatePercent(statement)) dataShock = 1;
    }
    // Must come before the next search: shock statements still held from the loop would not be
    // found, and shock could wrongly become 0.
    giveBackAll(taken);

    if (!takeFirstOf({"shock", "ashock", "tshock"}, found, taken, err)) {
        failedHere();
        return;
    }
    giveBackAll(taken);
    if (found == 0) {
        shock = 0;
        return;
    }
    shock = 1;

    // Skipped when "rate%" has already set dataShock; the list is then empty and giving it back
    // does nothing.
    while (dataShock == 0) {
        std::int32_t statement = 0;
        if (!takeFirstOf({"shock", "ashock", "tshock"}, statement, taken, err)) {
            failedHere();
            return;
        }
        if (statement == 0) break;
        bool fromCoefficient = false;
        if (!shocksFromCoefficient(statement, fromCoefficient, err)) {
            failedHere();
            return;
        }
        if (fromCoefficient) dataShock = 1;
    }
    giveBackAll(taken);
}

void pqcsbt(int commandFileInUse, int simulating, std::int32_t& nsubto, const Pqdebg& debg, ErrMsg& err)
{
    nsubto = 0;
    if (!commandFileInUse || !simulating) return;
    const Zvcm& store = zvcm();
    // Keywords are compared exactly as stored, and nothing is taken, so there is nothing to give
    // back.
    for (std::int32_t i = 1; i <= store.ncm; ++i)
        if (!store.taken(i) && firstWord(i) == "subtotal") ++nsubto;
    if (debg(kDebugStartupTableCounts) == 0) return;
    zvto1(" NSUBTO=%i", " ", nsubto, err);
    if (err.isError()) RoutineTrace{"PQCSBT"}.trace();
}

}  // namespace command
