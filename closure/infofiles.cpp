/*
 * Writes fixed-column text reports on a model's sets, equations, variables and closure, and copies
 * out variables chosen by status letter. The condensation report opens, fills and closes its own
 * file, while the closure or set/variable report is left open on its unit for the caller, so that
 * the remaining variables can be added afterwards. Table numbers count from 1 and are turned into
 * indexes at each access. The small line writers return false once an error is recorded, and their
 * callers stop at the first false.
 */
#include "closure/infofiles.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "services/arrayutil.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/linewriter.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// The argument must be at least 1, since 0 would wrap round to a huge index. It is 64 bits wide so
// that summed offsets fit as well as table numbers.
std::size_t at(std::int64_t oneBased) { return static_cast<std::size_t>(oneBased - 1); }

// An integer through the edit descriptor Iw.
std::string iw(std::int64_t value, int width)
{
    // The value is right-justified: 42 in width 5 gives three blanks and then 42.
    std::string field;
    (void)services::editInt(value, services::IntEdit{width, -1}, field);  // overflow shows as asterisks
    return field;
}

// A text through Aw: cut to, or blank-padded on the right to, w (the
// fixed-column fields of these files keep their names left-justified).
std::string aw(std::string_view text, std::size_t width)
{
    // In width 6, "LAND" gains two blanks and "EMPLOYMENT" is cut to "EMPLOY", so the columns
    // after it stay in place.
    std::string field(text.substr(0, std::min(width, text.size())));
    field.resize(width, ' ');
    return field;
}

// One line written as it stands (a formatted write), or through the output
// engine without trailing blanks.
bool line(const RoutineTrace& trace, int unit, std::string_view text, ErrMsg& err)
{
    // True means written. On false the error has already been traced, so a caller only has to
    // return.
    services::zvtow("u", unit, "a", text, err);
    return !trace.failed(err);
}
bool trimmedLine(const RoutineTrace& trace, int unit, std::string_view text, ErrMsg& err)
{
    services::zvtog("f", unit, "%t", R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
    return !trace.failed(err);
}

// "(7I5)": the set numbers, seven to a line.
bool setNumbers(const RoutineTrace& trace, int unit, std::span<const std::int32_t> sets, ErrMsg& err)
{
    // Sixteen numbers give lines of 7, 7 and 2; an empty list writes no line at all.
    for (std::size_t from = 0; from < sets.size(); from += 7) {
        std::string text;
        for (std::size_t k = from; k < std::min(sets.size(), from + 7); ++k) text += iw(sets[k], 5);
        if (!line(trace, unit, text, err)) return false;
    }
    return true;
}

// "(40A)": letters, forty to a line.
bool letters(const RoutineTrace& trace, int unit, std::string_view all, ErrMsg& err)
{
    // Ninety letters give lines of 40, 40 and 10, the last one short because substr stops at the
    // end of the text.
    for (std::size_t from = 0; from < all.size(); from += 40)
        if (!line(trace, unit, all.substr(from, 40), err)) return false;
    return true;
}

}  // namespace

// Action 'c' picks the condensed variables and 'b' the condensed and backsolved ones, both in
// table order. The number found is then compared with the number the caller expects.
void pqcvc(char action, std::int32_t numvc, std::span<const std::string> names, std::span<const std::int32_t> ncp,
           std::span<const char> status, std::int32_t expected, std::span<std::string> namesOut,
           std::span<std::int32_t> ncpOut, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCVC"};
    if (action != 'c' && action != 'b') return kTrace.internal("E-Unexpected ACTION", err);
    std::int32_t n = 0;
    for (std::int32_t v = 1; v <= numvc; ++v) {
        const char s = status[at(v)];
        if (!(s == 'c' || (action == 'b' && s == 'b'))) continue;
        ++n;
        // The count goes up before the room is tested, so n ends one above the room when there are
        // too many matches: with room for 3 and five matches it stops at 4, which fails against an
        // expected 3. Nothing is written past the spans.
        if (static_cast<std::size_t>(n) > namesOut.size() || static_cast<std::size_t>(n) > ncpOut.size()) break;
        services::assign(namesOut[at(n)], names[at(v)]);
        ncpOut[at(n)] = ncp[at(v)];
    }
    services::tsteqi(n, expected, "E 1 100", err);
    if (kTrace.checkFailed(err)) return;
}

// Lists the equations first and then the variables, each in two passes over one size order: the
// condensed ones, then the rest. The status letters decide the wording and which sizes enter the
// totals.
void pqcnsi(std::string_view file, const SizedObjects& variables, const SizedObjects& equations, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCNSI"};
    int unit = 0;
    services::zvuni2("new", unit, std::string_view("CDIUN"), err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    // An output of the run: written under a temporary name.
    services::stageResult(std::string(services::trimmedView(file)));
    services::opflpn(unit, file, "new", "formatted", opened, err);
    // The open can fail with an error or just by leaving opened at 0. Either way the unit is given
    // back, using a separate message so that the reason for the failure is not overwritten.
    if (err.isError() || opened == 0) {
        ErrMsg ignore;
        services::zvunit("end", unit, ignore);
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Unable to open Condensation Info file", err);
    }
    // The file written whole takes its name; one whose writing broke off
    // goes, and an earlier file of its name stays.
    const auto close = [&]() {
        // The value of err at the moment of the call decides whether the file is kept or
        // discarded. Releasing the unit reports into its own message, so it cannot hide an earlier
        // error.
        ErrMsg ignore;
        if (err.isError()) services::discardIncompleteOutput(unit);
        else services::closeWrittenOutput(unit, err);
        services::zvunit("end", unit, ignore);
    };
    // Leaves the sizes where they are and sorts a list of item numbers counted from 1: sizes 10,
    // 40, 20 give the order 2, 3, 1.
    const auto order = [&](const SizedObjects& objects, std::vector<std::int32_t>& index) -> bool {
        std::vector<float> sizes;
        const auto n = static_cast<std::size_t>(std::max(0, objects.count));
        if (!services::tryAllocate(sizes, std::max<std::int64_t>(1, objects.count), 0.0f) ||
            !services::tryAllocate(index, std::max<std::int64_t>(1, objects.count), 0)) {
            kTrace.noMemory(err);
            return false;
        }
        // The sort works on floats, which are exact only up to 16777216. Larger sizes that lie
        // close together may compare as equal, but that affects just the order, because the
        // printed figures come from printedSizes.
        for (std::size_t k = 0; k < n; ++k) sizes[k] = static_cast<float>(objects.sortSizes[k]);
        services::zvqsort(objects.count, 1, sizes, index);
        return true;
    };
    // Sends the same sentence to the run's output and to the file, so the two cannot differ in
    // wording or number.
    const auto both = [&](std::string_view fmt, std::int32_t value) -> bool {
        services::zvto1(fmt, " ", value, err);
        if (kTrace.failed(err)) return false;
        services::zvtog("f", unit, fmt, R"(\x)", R"(\x)", " ", " ", " ", value, 0, 0.0f, 0.0f, err);
        return !kTrace.failed(err);
    };

    std::vector<std::int32_t> index;
    if (!order(equations, index)) return close();
    const std::string eq52(52, '=');
    for (std::string_view t : {std::string_view(eq52), std::string_view("Final status of Equations (in decreasing size order)"),
                               std::string_view(eq52), std::string_view("      Equation name   |   Size     | Status of equation"),
                               std::string_view("----------------------|------------|--------------------")})
        if (!trimmedLine(kTrace, unit, t, err)) return close();
    std::int64_t rows = 0;
    for (std::int32_t k = 1; k <= equations.count; ++k) {
        const std::int32_t e = index[at(k)];
        // The condensed equations are listed first and are the only ones added to rows; the second
        // loop takes those skipped here, in the same order.
        if (equations.status[at(e)] != 'c') continue;
        rows += equations.printedSizes[at(e)];
        const std::string text =
            " " + aw(equations.names[at(e)], 20) + " | " + iw(equations.printedSizes[at(e)], 10) + " |In condensed system";
        if (!trimmedLine(kTrace, unit, text, err)) return close();
    }
    for (std::int32_t k = 1; k <= equations.count; ++k) {
        const std::int32_t e = index[at(k)];
        const char s = equations.status[at(e)];
        if (s == 'c') continue;
        if (s != 'e' && s != 'b') {
            close();
            return kTrace.internal(std::string("E-Invalid equation status value: ") + s, err);
        }
        // The square brackets set apart the sizes that are not part of the condensed total.
        const std::string text = " " + aw(equations.names[at(e)], 20) + " |[" + iw(equations.printedSizes[at(e)], 10) +
                                 "]|" + (s == 'e' ? "ELIMINATED from system" : "Used for BACKSOLVING");
        if (!trimmedLine(kTrace, unit, text, err)) return close();
    }
    if (!both(R"(\n Number of equations in condensed system is %i)", static_cast<std::int32_t>(rows))) return close();

    if (!order(variables, index)) return close();
    const std::string eq46(46, '=');
    for (std::string_view t : {std::string_view(eq46), std::string_view("Status of Variables (in decreasing size order)"),
                               std::string_view(eq46), std::string_view("    Variable     |  Size      | Status of variable"),
                               std::string_view("-----------------|------------|--------------------")})
        if (!trimmedLine(kTrace, unit, t, err)) return close();
    std::int64_t columns = 0, backsolved = 0;
    for (std::int32_t k = 1; k <= variables.count; ++k) {
        const std::int32_t v = index[at(k)];
        if (variables.status[at(v)] != 'c') continue;
        columns += variables.printedSizes[at(v)];
        const std::string text = " " + aw(variables.names[at(v)], 15) + " | " + iw(variables.printedSizes[at(v)], 10) +
                                 " | In condensed system";
        if (!trimmedLine(kTrace, unit, text, err)) return close();
    }
    for (std::int32_t k = 1; k <= variables.count; ++k) {
        const std::int32_t v = index[at(k)];
        const char s = variables.status[at(v)];
        if (s == 'c') continue;
        std::string_view what;
        switch (s) {
        // Both letters mean substituted out in this report; vncsvi likewise writes 'B' as 's'.
        case 's':
        case 'B': what = "SUBSTITUTED out"; break;
        case 'b':
            what = "BACKSOLVED for";
            // Backsolved sizes have a total of their own. Substituted and omitted variables enter
            // neither total: sizes 50 (c), 20 (b) and 30 (o) give 50 columns and 20 extra.
            backsolved += variables.printedSizes[at(v)];
            break;
        case 'o': what = "OMITTED"; break;
        default: close(); return kTrace.internal(std::string("E-Invalid variable status value: ") + s, err);
        }
        const std::string text = " " + aw(variables.names[at(v)], 15) + " |[" + iw(variables.printedSizes[at(v)], 10) +
                                 "]| " + aw(what, 16);
        if (!trimmedLine(kTrace, unit, text, err)) return close();
    }
    if (!both(R"(\n\n Number of variables in condensed system is %i)", static_cast<std::int32_t>(columns)))
        return close();
    // The line about extra variables appears only when there is something to report.
    if (backsolved > 0 &&
        !both(R"( Number of extra variables from backsolving is %i\n )", static_cast<std::int32_t>(backsolved)))
        return close();
    // Must come before close, which gives the unit back. An error here also makes close discard
    // the file.
    services::zviefn(0, unit, "Condensation Information file is", err);
    close();
    if (kTrace.failed(err)) return;
}

namespace {

constexpr RoutineTrace kEnwcli{"ENWCLI"};

// The result variables (status c or b) with their exogenous counts, in
// variable-table order.
struct ResultVariable {
    std::int32_t v = 0;        // number in the variable table
    // Counted from 0, unlike the table numbers, and therefore used directly as a subspan start
    // without at().
    std::int64_t firstSet = 0; // offset of its sets in VCSTN
    // Stays 0 for a backsolved variable, which has no entry in the closure.
    std::int32_t exo = 0;
    bool condensed = false;
};

// Both kinds write the same sections in the same order. They differ in the letter after the
// argument count, which is '?' for "svi", and in the component runs, which only "cli" has.
bool enwcli(std::string_view kind, int unit, const InfoSets& sets, const InfoVariables& vars,
            const std::vector<ResultVariable>& results, const InfoClosure& closure, ErrMsg& err)
{
    const RoutineTrace& kTrace = kEnwcli;
    const bool cli = kind == "cli";
    if (!line(kTrace, unit, "#SETS", err) || !line(kTrace, unit, iw(sets.count, 5), err)) return false;
    for (std::int32_t i = 1; i <= sets.count; ++i) {
        const std::int32_t size = sets.sizes[at(i)];
        // Every negative size is written as -1.
        std::string text = iw(i, 5) + " " + aw(sets.names[at(i)], 12) + iw(size < 0 ? -1 : size, 6) + "  " +
                           sets.states[at(i)] + std::string(services::trimmedView(sets.labels[at(i)]));
        if (!trimmedLine(kTrace, unit, text, err)) return false;
        // Elements are listed just for sets in state 'k' with a positive size, so a reader must
        // look at the state and size on the line above to know whether names follow.
        if (sets.states[at(i)] != 'k' || size <= 0) continue;
        for (std::int32_t j = 0; j < size; ++j)
            if (!line(kTrace, unit, aw(sets.elements[at(sets.offsets[at(i)] + j)], 12), err)) return false;
    }
    const auto nres = static_cast<std::int32_t>(results.size());
    if (!line(kTrace, unit, "#VARIABLES", err) || !line(kTrace, unit, iw(nres, 10), err)) return false;
    // The walker keeps its place in the exogenous list from one variable to the next, so the
    // variables must be taken in the closure's own order.
    ListWalker walker(closure.exList);
    std::string statusLetters, typeLetters;
    for (std::int32_t r = 1; r <= nres; ++r) {
        const ResultVariable& rv = results[at(r)];
        const std::int32_t ncp = vars.components[at(rv.v)];
        const std::int32_t nargs = vars.argCounts[at(rv.v)];
        char letter = '?';
        // For 10 components, 10 exogenous gives 'X', 0 gives 'N' and 4 gives 'x'. The test for all
        // comes first, so a variable with no components gets 'X'.
        if (cli) letter = rv.exo == ncp ? 'X' : (rv.exo == 0 ? 'N' : 'x');
        const std::string text = iw(r, 5) + " " + aw(vars.names[at(rv.v)], 15) + " " + iw(ncp, 10) + " " +
                                 iw(nargs, 6) + letter + std::string(services::trimmedView(vars.labels[at(rv.v)]));
        if (!trimmedLine(kTrace, unit, text, err)) return false;
        if (nargs > 0 &&
            !setNumbers(kTrace, unit,
                        vars.argSets.subspan(static_cast<std::size_t>(rv.firstSet), static_cast<std::size_t>(nargs)), err))
            return false;
        statusLetters += vars.status[at(rv.v)];
        // Types are indexed by the result number r, while the status is indexed by the table
        // number rv.v. A missing type becomes a blank, which keeps the two letter strings the same
        // length and in step.
        typeLetters += static_cast<std::size_t>(r) <= vars.types.size() ? vars.types[at(r)] : ' ';
        if (!cli || letter != 'x') continue;
        // The exogenous components as runs of consecutive numbers.
        const auto mine = walker.next(rv.exo, ncp);
        if (!line(kTrace, unit, iw(rv.exo, 9), err)) return false;
        // Each run is written as its first and last number: components 2, 3, 4, 7, 9, 10 become
        // the pairs 2 4, 7 7 and 9 10. The numbers must be increasing for neighbours to join.
        for (std::size_t k = 0; k < mine.size();) {
            std::size_t end = k;
            while (end + 1 < mine.size() && mine[end + 1] == mine[end] + 1) ++end;
            if (!line(kTrace, unit, iw(mine[k], 9) + iw(mine[end], 9), err)) return false;
            k = end + 1;
        }
        // A pair of zeros ends the runs. It is needed because the line before them gives the
        // number of components, not the number of runs.
        if (!line(kTrace, unit, iw(0, 9) + iw(0, 9), err)) return false;
    }
    if (nres > 0) {
        if (!line(kTrace, unit, "#VCSTAT", err) || !letters(kTrace, unit, statusLetters, err)) return false;
        if (!line(kTrace, unit, "#VCTP", err) || !letters(kTrace, unit, typeLetters, err)) return false;
    }
    // The heading and the count are written even when there are no subsets.
    if (!line(kTrace, unit, "#SUBSETS", err) || !line(kTrace, unit, iw(sets.subsets, 6), err)) return false;
    for (std::int32_t l = 1; l <= sets.subsets; ++l)
        if (!line(kTrace, unit, iw(l, 6) + iw(sets.small[at(l)], 6) + iw(sets.big[at(l)], 6), err)) return false;
    return true;
}

}  // namespace

// On success the file is still open on unit, and the caller must close it. After a failure later
// than the opening, unit also keeps its number, so the caller still has a file to deal with.
void pqwcli(std::string_view kind, std::string_view file, int& unit, const InfoSets& sets,
            const InfoVariables& variables, const InfoClosure& closure, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWCLI"};
    if (kind != "cli" && kind != "svi") return kTrace.internal("E-Unexpected ACTION " + std::string(kind), err);
    services::zvuni2("new", unit, std::string_view("CLIUN"), err);
    if (kTrace.failed(err)) return;
    services::zvunit("w132", unit, err);
    if (kTrace.failed(err)) return;
    int opened = 0;
    // An output of the run: written under a temporary name, given its own
    // when its writer closes it whole (closeWrittenOutput).
    services::stageResult(std::string(services::trimmedView(file)));
    services::opflpn(unit, file, "new", "formatted", opened, err);
    if (err.isError() || opened == 0) {
        ErrMsg ignore;
        services::zvunit("end", unit, ignore);
        // Zero tells the caller that no file was opened and there is nothing to close.
        unit = 0;
        if (kTrace.failed(err)) return;
        return kTrace.fail("E-Unable to open Closure Info file", err);
    }
    // Sized once: a model's variable table is run data, and a lack of
    // memory must come back as the memory error, never as an exception.
    std::int64_t withResults = 0;
    for (std::int32_t v = 1; v <= variables.count; ++v)
        if (variables.status[at(v)] == 'c' || variables.status[at(v)] == 'b') ++withResults;
    std::vector<ResultVariable> results;
    if (!services::tryAllocate(results, withResults)) return kTrace.noMemory(err);
    std::int64_t offset = 0;
    std::int32_t condensed = 0;
    std::size_t next = 0;
    for (std::int32_t v = 1; v <= variables.count; ++v) {
        const char s = variables.status[at(v)];
        if (s == 'c' || s == 'b') {
            ResultVariable rv{v, offset, 0, s == 'c'};
            if (s == 'c') {
                ++condensed;
                // The closure counts condensed variables only, so its index is not the table
                // number: with the letters c, b, o, c, the fourth variable takes the second entry.
                // When the closure has fewer entries, the count is 0.
                rv.exo = static_cast<std::size_t>(condensed) <= closure.exo.size() ? closure.exo[at(condensed)] : 0;
            }
            // Cannot run past the end, because the table was sized by a loop with the same test on
            // the status.
            results[next++] = rv;
        }
        // Moves on for skipped variables too, since the set list covers the whole table: argument
        // counts 2, 0, 3 give the offsets 0, 2, 2.
        offset += variables.argCounts[at(v)];
    }
    // The error is already in err at this point, so only this routine's trace is added.
    if (!enwcli(kind, unit, sets, variables, results, closure, err)) return kTrace.trace();
    services::zviefn(0, unit, kind == "cli" ? "Closure Information file is" : "Set/Variable Information file is", err);
    if (kTrace.failed(err)) return;
}

// Adds the variables that pqwcli leaves out, on a unit that must already be open. They are
// numbered by their place in the whole table, not consecutively as in the "#VARIABLES" section.
void vncsvi(std::string_view kind, int unit, const InfoVariables& variables, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"VNCSVI"};
    if (kind != "svi") return kTrace.internal("E-Unexpected ACTION", err);
    // The count stands ahead of the list in the file, so the variables are gone through once just
    // to get it.
    std::int32_t n = 0;
    for (std::int32_t v = 1; v <= variables.count; ++v)
        if (variables.status[at(v)] != 'c' && variables.status[at(v)] != 'b') ++n;
    if (!line(kTrace, unit, "#NCVARIABLES", err) || !line(kTrace, unit, iw(n, 5), err)) return;
    std::int64_t offset = 0;
    for (std::int32_t v = 1; v <= variables.count; ++v) {
        const std::int32_t nargs = variables.argCounts[at(v)];
        const char s = variables.status[at(v)];
        if (s != 'c' && s != 'b') {
            const std::string text = iw(v, 5) + " " + aw(variables.names[at(v)], 15) + " " +
                                     iw(variables.components[at(v)], 10) + " " + iw(nargs, 5) + " " +
                                     (s == 'B' ? 's' : s) + std::string(services::trimmedView(variables.labels[at(v)]));
            if (!trimmedLine(kTrace, unit, text, err)) return;
            if (nargs > 0 &&
                !setNumbers(kTrace, unit,
                            variables.argSets.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(nargs)),
                            err))
                return;
        }
        // Kept outside the test on the status, so that the sets of condensed and backsolved
        // variables are stepped over.
        offset += nargs;
    }
}

}  // namespace closure
