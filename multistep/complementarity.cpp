/*
 * Gives access to the complementarity table (tables::hscomp), checks it, and prepares three things
 * from the command file, the coefficient sizes and the closure. Each table entry is a text of
 * fixed columns plus a column of integers, and the small accessors are the one place here that
 * knows the column positions. pqcpbt fills in the tolerances of the table, and pqcpms finds the
 * space its largest entry needs, after checkComplementarities has vetted the numbers it uses as
 * indices. pqcpep does not touch the table: it turns per-component letters into counts and lists.
 * Errors go into the ErrMsg argument, and the routines stop at the first one.
 */
#include "multistep/complementarity.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "command/cmfaccess.hpp"
#include "command/cmfstore.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace multistep {

using services::RoutineTrace;

namespace {

// Table numbers count from 1 and vectors from 0. An argument of 0 would wrap round to a huge
// index, so callers check their numbers first.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// Used for both the expression and the variable tolerance wherever no statement gives one.
constexpr float kDefaultTolerance = 0.00002f;

// CPCHAR entry i as its 63 characters, shorter entries read as blank.
char cpcharAt(const tables::Hscomp& t, std::int32_t i, std::size_t position)
{
    // position counts from 1, as in the column layout below.
    const std::string& e = t.cpchar(i);
    return position <= e.size() ? e[position - 1] : ' ';
}

// Columns first to last, both included and counted from 1, cut off at the entry's real length:
// columns 24 to 43 of a 30-character entry give its last 7 characters. The result is a view into
// the table, so it lasts only as long as that entry is unchanged.
std::string_view cpcharField(const tables::Hscomp& t, std::int32_t i, std::size_t first, std::size_t last)
{
    const std::string_view e = t.cpchar(i);
    if (first > e.size()) return {};
    return e.substr(first - 1, std::min(last, e.size()) - first + 1);
}

}  // namespace

// Apart from trailing padding the word must match exactly, case included. Any other word gives
// Unknown, and refusing it is left to the caller.
CpAction cpAction(std::string_view word)
{
    const std::string_view w = services::stripTrailing(word);
    if (w == "acc") return CpAction::Acc;
    if (w == "end-step") return CpAction::EndStep;
    if (w == "end-subint") return CpAction::EndSubint;
    if (w == "end") return CpAction::End;
    if (w == "rep-states") return CpAction::RepStates;
    return CpAction::Unknown;
}

// The enumerator's number is the row itself, so the values of CpRow must follow the layout of
// CPINT.
std::int32_t cpint(const tables::Hscomp& t, std::int32_t i, CpRow row) { return t.cpint(static_cast<int>(row), i); }

// Layout of a CPCHAR entry: column 1 the bound kind, 2 and 3 the kinds of the lower and upper
// bound, 4-23 the name, 24-43 the lower bound's text, 44-63 the upper bound's. The fields keep
// their trailing blanks.
char cpBoundKind(const tables::Hscomp& t, std::int32_t i) { return cpcharAt(t, i, 1); }
char cpLowerKind(const tables::Hscomp& t, std::int32_t i) { return cpcharAt(t, i, 2); }
char cpUpperKind(const tables::Hscomp& t, std::int32_t i) { return cpcharAt(t, i, 3); }
std::string_view cpName(const tables::Hscomp& t, std::int32_t i) { return cpcharField(t, i, 4, 23); }
std::string_view cpLowerText(const tables::Hscomp& t, std::int32_t i) { return cpcharField(t, i, 24, 43); }
std::string_view cpUpperText(const tables::Hscomp& t, std::int32_t i) { return cpcharField(t, i, 44, 63); }

// The letter alone does not decide: an 'a' in column 2 counts only if the complementarity has a
// lower bound at all.
bool lowerIsCoefficient(const tables::Hscomp& t, std::int32_t i)
{
    return hasLowerBound(cpBoundKind(t, i)) && cpLowerKind(t, i) == 'a';
}
bool upperIsCoefficient(const tables::Hscomp& t, std::int32_t i)
{
    return hasUpperBound(cpBoundKind(t, i)) && cpUpperKind(t, i) == 'a';
}

// Returns false, with the error set, at the first bad value. After true, the coefficient and
// variable numbers in the rows that apply lie within numcs and numvc, so a caller may index by
// them.
bool checkComplementarities(const tables::Hscomp& t, std::int32_t numcs, std::int32_t numvc,
                            const RoutineTrace& caller, ErrMsg& err)
{
    // Comes first because the loop below reads entries 1 to NUMCP, which must not pass the
    // allocated MMNCP.
    if (t.numcp < 0 || t.numcp > t.mmncp) {
        caller.unexpected("NUMCP ", std::to_string(t.numcp), err);
        return false;
    }
    for (std::int32_t i = 1; i <= t.numcp; ++i) {
        const char kind = cpBoundKind(t, i);
        const auto letterOk = [](char c) { return c == 's' || c == 'a'; };
        if (!hasLowerBound(kind) && !hasUpperBound(kind)) {
            caller.unexpected("bound kind ", std::string(1, kind), err);
            return false;
        }
        // The kind letter of a bound that is not there is ignored.
        if ((hasLowerBound(kind) && !letterOk(cpLowerKind(t, i))) ||
            (hasUpperBound(kind) && !letterOk(cpUpperKind(t, i)))) {
            caller.unexpected("bound kinds ", std::string(cpcharField(t, i, 1, 3)), err);
            return false;
        }
        // One row of CPINT to check: its upper limit, whether 0 is allowed, and whether the row
        // means anything for this complementarity.
        struct Entry {
            CpRow row;
            std::int32_t limit;
            bool mayBeZero;
            bool used;
        };
        // The two bound rows are checked only when that bound is a coefficient, so with kind 's'
        // their content does not matter. The two difference rows may hold 0; the others may not.
        const std::array<Entry, 9> entries{{{CpRow::VariableLevels, numcs, false, true},
                                            {CpRow::ExpressionLevels, numcs, false, true},
                                            {CpRow::Variable, numvc, false, true},
                                            {CpRow::ExpressionVariable, numvc, false, true},
                                            {CpRow::LowerBound, numcs, false, lowerIsCoefficient(t, i)},
                                            {CpRow::UpperBound, numcs, false, upperIsCoefficient(t, i)},
                                            {CpRow::Dummy, numvc, false, true},
                                            {CpRow::LowerDifference, numvc, true, true},
                                            {CpRow::UpperDifference, numvc, true, true}}};
        for (const Entry& e : entries) {
            if (!e.used) continue;
            const std::int32_t v = cpint(t, i, e.row);
            // With a limit of 10, values 1 to 10 pass, 0 passes only where allowed, and -1 or 11
            // is an error.
            if ((v == 0 && e.mayBeZero) || (v >= 1 && v <= e.limit)) continue;
            caller.unexpected("CPINT value ", std::to_string(v) + " in row " + std::to_string(static_cast<int>(e.row)) +
                                                  " of complementarity " + std::to_string(i),
                              err);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- pqcpbt

namespace {

constexpr RoutineTrace kPqcpbt{"PQCPBT"};

// The three statement kinds, in the order they are taken.
struct ToleranceKind {
    std::string_view keys;      // leading words
    std::string_view word;      // as shown in the conflict message
    std::array<int, 2> letters; // the letters it sets (0-based; -1 none)
};
// The position in this table is the kind number used further on: 0 sets both tolerances, 1 the
// expression's, 2 the variable's. The keys are three words long including "=", which is why the
// value is word 4 of a statement.
constexpr std::array<ToleranceKind, 3> kKinds{{
    {"complementarity tolerance =", "tolerance", {0, 1}},
    {"complementarity expression_tolerance =", "expression_tolerance", {0, -1}},
    {"complementarity variable_tolerance =", "variable_tolerance", {1, -1}},
}};

// Letters of one complementarity or of the defaults: expression set,
// variable set, both set by "tolerance".
using Letters = std::array<char, 3>;

// A word of a statement with its offset (0-based) in the statement text.
struct Word {
    // A view into the statement's text, so it must not outlive that text. The offset lets an error
    // message point at the word.
    std::string_view text;
    std::int32_t offset = 0;
};

// Splits at blanks and tabs; "a  bc" gives "a" at offset 0 and "bc" at 3. A ";" becomes a word of
// its own only when a blank stands before it.
std::vector<Word> splitWords(std::string_view s)
{
    std::vector<Word> out;
    std::size_t p = 0;
    while (p < s.size()) {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
        // Trailing blanks end the search here rather than adding an empty word.
        if (p >= s.size()) break;
        std::size_t q = p;
        while (q < s.size() && s[q] != ' ' && s[q] != '\t') ++q;
        out.push_back({s.substr(p, q - p), static_cast<std::int32_t>(p)});
        p = q;
    }
    return out;
}

// A rule of the letters: whether the statement kind may set them, and sets
// them when it may.
[[nodiscard]] bool claim(Letters& l, std::size_t kind)
{
    // "tolerance" needs both values still free and then takes both, so it conflicts with either of
    // the special forms, whichever comes first.
    if (kind == 0) {
        if (l[0] != 'n' || l[1] != 'n' || l[2] != 'n') return false;
        l = {'y', 'y', 'y'};
        return true;
    }
    const std::size_t own = kind == 1 ? 0 : 1;
    // expression_tolerance and variable_tolerance may stand together, but neither may be repeated
    // or join "tolerance". A refused claim leaves the letters unchanged.
    if (l[own] != 'n' || l[2] != 'n') return false;
    l[own] = 'y';
    return true;
}

}  // namespace

// Sets the expression tolerance (cpeactol) and variable tolerance (cpbactol) of every
// complementarity. Statements that name one are stored at once; defaults are held back until all
// statements are read, so the order of statements does not affect the result.
void pqcpbt(bool commandFile, ErrMsg& err)
{
    auto& t = tables::hscomp();
    if (!commandFile) {
        for (std::int32_t i = 1; i <= t.numcp; ++i) t.cpeactol(i) = t.cpbactol(i) = kDefaultTolerance;
        return;
    }
    // Named statements and defaults keep separate letters, so a default and a statement for one
    // complementarity never conflict; the named one wins.
    std::vector<Letters> letters;
    if (!services::tryAllocate(letters, std::max(0, t.numcp), Letters{'n', 'n', 'n'})) return kPqcpbt.noMemory(err);
    Letters defaults{'n', 'n', 'n'};
    float general = kDefaultTolerance, expression = kDefaultTolerance, variable = kDefaultTolerance;
    bool expressionSet = false, variableSet = false;

    const auto& store = command::zvcm();
    for (;;) {
        std::int32_t statement = 0;
        std::size_t kind = 0;
        // Looks for the next statement of each kind in turn; the break keeps kind at the one
        // found. The outer loop ends when none of the three kinds yields a statement.
        for (; kind < kKinds.size(); ++kind) {
            command::cmgnck(kKinds[kind].keys, statement, err);
            if (kPqcpbt.failed(err)) return;
            if (statement != 0) break;
        }
        if (statement == 0) break;
        const std::int32_t start = store.start(statement);
        const std::vector<Word> words = splitWords(store.statement(statement));
        // Word 4: the value.
        int ok = 0;
        float value = 0.0f;
        // With fewer than four words ok stays 0, so a missing value ends in the same error as an
        // unreadable one.
        if (words.size() >= 4) services::zvchtr(words[3].text, ok, value, err);
        if (kPqcpbt.failed(err)) return;
        if (ok == 0) {
            // Points at the bad value or, when there is none, at the last character of the
            // statement. Adding start turns the offset in the statement into a position in the
            // store.
            const std::int32_t at4 = words.size() >= 4 ? words[3].offset : static_cast<std::int32_t>(store.statement(statement).size()) - 1;
            command::cmsep("sm", statement, start + at4, err);
            if (kPqcpbt.failed(err)) return;
            services::zvto(R"( Expected real value for complementarity tolerance)", err);
            if (kPqcpbt.failed(err)) return;
            return kPqcpbt.fail("E-real value complementarity tolerance not valid", err);
        }
        // Word 5: ";" for a default, else a complementarity's name.
        const bool isDefault = words.size() < 5 || words[4].text.front() == ';';
        std::int32_t named = 0;
        if (!isDefault) {
            const std::string_view name = words[4].text;
            // Stops at the first complementarity whose name matches, ignoring case and padding; 0
            // left in named means no match.
            for (std::int32_t i = 1; i <= t.numcp && named == 0; ++i)
                if (services::equalTrimmedNoCase(name, cpName(t, i))) named = i;
            if (named == 0) {
                command::cmsep("sm", statement, start + words[4].offset, err);
                if (kPqcpbt.failed(err)) return;
                services::zvto1(R"( Complementarity name "%t" not in model)", name, 0, err);
                if (kPqcpbt.failed(err)) return;
                return kPqcpbt.fail("E-Complementarity name not found", err);
            }
        }
        // A reference, so that claim marks the defaults or the named entry itself. The claim comes
        // before any value is stored.
        Letters& l = isDefault ? defaults : letters[at(named)];
        if (!claim(l, kind)) {
            std::string shown(kKinds[kind].word);
            if (!isDefault) shown += std::string(" for complementarity ") + services::trimmed(cpName(t, named));
            if (shown.size() > 50) shown.resize(50);
            command::cmsep("sm", statement, start, err);
            if (kPqcpbt.failed(err)) return;
            services::zvto1(R"( Complementarity %t has already been set.)", shown, 0, err);
            if (kPqcpbt.failed(err)) return;
            return kPqcpbt.fail("E-conflict in setting complementarity tolerance", err);
        }
        if (isDefault) {
            if (kind == 0) general = expression = variable = value, expressionSet = variableSet = true;
            else if (kind == 1) expression = value, expressionSet = true;
            else variable = value, variableSet = true;
        } else {
            // Kind 0 passes both tests and stores both tolerances; kinds 1 and 2 store just their
            // own.
            if (kind != 2) t.cpeactol(named) = value;
            if (kind != 1) t.cpbactol(named) = value;
        }
    }
    if (!expressionSet) expression = general;
    if (!variableSet) variable = general;
    // Fills what no named statement set. With "tolerance = 0.001" as default and
    // "expression_tolerance = 0.01 CP1", CP1 keeps 0.01 for its expression and gets 0.001 for its
    // variable.
    for (std::int32_t i = 1; i <= t.numcp; ++i) {
        const Letters& l = letters[at(i)];
        if (l[0] == 'n' && l[2] == 'n') t.cpeactol(i) = expression;
        if (l[1] == 'n' && l[2] == 'n') t.cpbactol(i) = variable;
    }
}

// ---------------------------------------------------------------- pqcpms

void pqcpms(std::int32_t& result, const CoefficientSizes& c, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCPMS"};
    // The result stays 1 whenever the routine ends with an error, and is never less than 1.
    result = 1;
    const auto& t = tables::hscomp();
    if (!checkComplementarities(t, c.numcs, c.numvc, kTrace, err)) return;
    // The values of coefficient cs: its arguments' sets follow those of
    // every earlier coefficient in CSSTN.
    const auto values = [&](std::int32_t cs, std::int64_t& count) {
        std::int64_t first = 0;
        // Adds up the argument counts of the coefficients before cs. With CSNIND 2, 1, 3 and cs =
        // 3 the total is 3, so its sets are entries 4 to 6 of CSSTN.
        services::inttot(static_cast<std::int32_t>(c.csnind.size()), cs - 1, c.csnind, first, err);
        if (kTrace.failed(err)) return false;
        const std::int32_t nargs = c.csnind[at(cs)];
        // Makes sure that the entries read below lie inside CSSTN.
        if (nargs < 0 || first + nargs > static_cast<std::int64_t>(c.csstn.size())) {
            kTrace.unexpected("CSNIND ", std::to_string(nargs), err);
            return false;
        }
        // The product starts at 1, so a coefficient without arguments counts as one value; sets of
        // 3 and 4 elements give 12, and an empty set gives 0.
        count = 1;
        for (std::int32_t a = 1; a <= nargs; ++a) {
            const std::int32_t set = c.csstn[at(first + a)];
            // The set number must be checked before it is used to index the sizes.
            if (set < 1 || set > c.numst || set > static_cast<std::int32_t>(c.ssz.size()) || c.ssz[at(set)] < 0) {
                kTrace.unexpected("CSSTN ", std::to_string(set), err);
                return false;
            }
            // The product is checked at every step, and an overflow is reported as lack of memory.
            if (!services::checkedProduct({count, c.ssz[at(set)]}, count)) {
                kTrace.noMemory(err);
                return false;
            }
        }
        return true;
    };
    std::int64_t largest = 1;
    for (std::int32_t i = 1; i <= t.numcp; ++i) {
        std::int64_t sum = 0, n = 0;
        // The levels of the variable and the expression always count, a bound only if it is a
        // coefficient. With 100 values each and only the lower bound a coefficient, the sum is
        // 300.
        const std::array<bool, 4> counted{true, true, lowerIsCoefficient(t, i), upperIsCoefficient(t, i)};
        constexpr std::array<CpRow, 4> kRows{CpRow::VariableLevels, CpRow::ExpressionLevels, CpRow::LowerBound,
                                             CpRow::UpperBound};
        for (std::size_t r = 0; r < kRows.size(); ++r) {
            if (!counted[r]) continue;
            if (!values(cpint(t, i, kRows[r]), n)) return;
            sum += n;
        }
        // The largest single need and not the total, so the size suffices for one complementarity
        // at a time.
        largest = std::max(largest, sum);
    }
    // The sum is kept in 64 bits, but the caller gets 32, so it is tested before narrowing.
    if (largest > std::numeric_limits<std::int32_t>::max()) return kTrace.noMemory(err);
    result = static_cast<std::int32_t>(largest);
}

// ---------------------------------------------------------------- pqcpep

void pqcpep(std::span<const char> cpxnap, std::span<const char> cpshap, std::int32_t numcvc,
            std::span<const std::int32_t> cvcncp, ClosureLists& l, ErrMsg& err)
{
    // Each list is built in two steps: count the letters of every variable, then hand the counts
    // to ssctl, which makes the list. On an error, the counts and lists done so far remain
    // changed.
    constexpr RoutineTrace kTrace{"PQCPEP"};
    std::int64_t columns = 0;
    services::inttot(static_cast<std::int32_t>(cvcncp.size()), numcvc, cvcncp, columns, err);
    if (kTrace.failed(err)) return;
    // p runs through all columns below, so both letter arrays must be at least that long.
    services::tstlei(columns, static_cast<std::int64_t>(std::min(cpxnap.size(), cpshap.size())), "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    // The three count arrays are written for every variable, so the shortest of them decides.
    services::tstlei(numcvc, static_cast<std::int64_t>(std::min({l.excmp.size(), l.endcmp.size(), l.shcomp.size()})),
                     "E 2 110", err);
    if (kTrace.checkFailed(err)) return;

    // The closure: counts, then the two lists.
    std::int64_t p = 0;
    // p is not reset between variables: with sizes 2 and 3, variable 2 has letters 2 to 4,
    // counting from 0. For the letters "xnnxn" this gives 1 and 1 exogenous, 1 and 2 endogenous.
    // Other letters are errors, so the two counts add up to the variable's size.
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        std::int32_t x = 0, n = 0;
        for (std::int32_t k = 0; k < cvcncp[at(v)]; ++k, ++p) {
            const char a = cpxnap[static_cast<std::size_t>(p)];
            if (a == 'x') ++x;
            else if (a == 'n') ++n;
            else return kTrace.fail(std::string("E-Unexpected CPXNAP character ") + a, err);
        }
        l.excmp[at(v)] = x;
        l.endcmp[at(v)] = n;
    }
    // Takes the counts just made, so it must follow the loop.
    closure::ssctl('x', 1, cpxnap, numcvc, cvcncp, 0, l.excmp, "MMLIST", 0, l.exlst, l.texlst, err);
    if (kTrace.failed(err)) return;
    closure::ssctl('n', 1, cpxnap, numcvc, cvcncp, 0, l.endcmp, "MMLIST", 0, l.endlst, l.tndlst, err);
    if (kTrace.failed(err)) return;
    // The shocks.
    p = 0;
    // The same walk over the shock letters, with p back at the start. 'n' is accepted but not
    // counted, as only the shocked components get a list.
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        std::int32_t y = 0;
        for (std::int32_t k = 0; k < cvcncp[at(v)]; ++k, ++p) {
            const char s = cpshap[static_cast<std::size_t>(p)];
            if (s == 'y') ++y;
            else if (s != 'n') return kTrace.fail(std::string("E-Unexpected CPSHAP character ") + s, err);
        }
        l.shcomp[at(v)] = y;
    }
    // The last step, so a failure needs no early return; it reaches the caller through err.
    closure::ssctl('y', 1, cpshap, numcvc, cvcncp, 0, l.shcomp, "MMLIST", 0, l.shlst, l.tshlst, err);
    (void)kTrace.failed(err);
}

}  // namespace multistep
