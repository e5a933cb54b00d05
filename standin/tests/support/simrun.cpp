/*
 * Sets up a folder for one simulation, writes its Command file, starts the program there and reads
 * back what the run left, so that tests can compare runs. Most ways of running go through
 * runSimulation, which takes a SimInput and fills a SimRun; runShippedExample instead copies a
 * ready folder. The SimRun keeps the exit code, the output, the log and the bytes of every input
 * as they were just before the start. Its file checks look at the folder when they are called, so
 * a later run in the same folder changes their answers. The solution readers lower the variable
 * names, and the comparisons rely on that.
 */
#include "standin/tests/support/simrun.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/manifest.hpp"

namespace standin::testing {

namespace fs = std::filesystem;

namespace {


// Gives an empty string for a blank line. Words end at white space only, so "Shock x = 1 ;" gives
// "shock".
std::string firstWord(const std::string& line)
{
    std::istringstream s(line);
    std::string w;
    s >> w;
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return w;
}

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which a plain char above 127 may have.
std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

const char* methodWord(Method m)
{
    switch (m) {
    case Method::johansen: return "johansen";
    case Method::euler: return "euler";
    case Method::gragg: return "gragg";
    }
    // Reached only for a value that is none of the enumerators.
    return "johansen";
}

// Each number brings its own leading space, so {2, 4, 6} gives " 2 4 6" and the caller's "steps ="
// needs no space after it.
std::string joined(const std::vector<int>& v)
{
    std::string out;
    for (const int x : v) out += " " + std::to_string(x);
    return out;
}

// The words of a statement before its "=", lower case and single-spaced;
// empty when it has none.
std::string statementKey(const std::string& line)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return "";
    std::istringstream s(line.substr(0, eq));
    std::string key;
    // Joining the words by one space lets statements that differ only in case or spacing compare
    // equal: "Updated  File BASEDATA = x ;" gives "updated file basedata".
    for (std::string w; s >> w;) key += (key.empty() ? "" : " ") + lowered(w);
    return key;
}

// Splits a statement text into lines.
void appendLines(const std::string& text, std::vector<std::string>& out)
{
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);)
        if (line.find_first_not_of(" \t") != std::string::npos) out.push_back(line);
}

}  // namespace

// Sorts the manifest's command lines into closure, shocks, subtotals, options and others by the
// words that open each statement. Closure and shocks are each gathered into one text, while the
// other kinds get one string per statement. An error in loading the manifest is recorded as a test
// failure, but the sorting still runs on whatever was loaded.
CommandKeys manifestCommandKeys(const SimProgram& program)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(program.manifest, m, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    CommandKeys keys;
    const auto closureWord = [](const std::string& w) {
        return w == "exogenous" || w == "endogenous" || w == "rest" || w == "swap";
    };
    // Tests by prefix, so "updated file basedata" is an option whatever file it names. These are
    // statements that commandLines writes itself; keeping them apart lets a caller pass on the
    // others without a clash.
    const auto optionWords = [](const std::string& key) {
        for (const char* o : {"solution file", "updated file", "updated terminal data", "method", "steps", "subintervals"})
            if (key.starts_with(o)) return true;
        return false;
    };
    // A statement runs on until its ";"; its continuation lines go with it.
    std::string* into = nullptr;
    // `into` points at the text being built and is null between statements. It may point into a
    // vector, which is sound because a vector grows only while `into` is null, so no growth can
    // leave it dangling.
    for (const std::string& line : m.program.commandLines) {
        if (into == nullptr) {
            const std::string w = firstWord(line);
            if (closureWord(w)) into = &keys.closure;
            else if (w == "shock" || w == "final_level") into = &keys.shocks;
            else {
                // The kind is settled on a statement's first line. An option is known by the words
                // before its "=", so a first line without one has an empty key and goes to the
                // others.
                auto& list = w == "subtotal" ? keys.subtotals : optionWords(statementKey(line)) ? keys.options : keys.others;
                list.emplace_back();
                into = &list.back();
            }
        }
        *into += line + "\n";
        // A ";" anywhere in the line closes the statement, and any text after it on that line
        // stays with the statement just closed.
        if (line.find(';') != std::string::npos) into = nullptr;
    }
    return keys;
}

// Builds the Command file in layers: the fixed statements, those the settings ask for, the
// caller's extra lines, and last the closure, shocks and subtotals. Only the extra lines can
// replace an earlier statement; the last layer is appended as it stands, so two shocks with the
// same words before "=" both stay.
std::vector<std::string> commandLines(const SimInput& in)
{
    std::vector<std::string> lines = {"file SETS = sets.har ;",
                                      "file BASEDATA = basedata.har ;",
                                      "file RESULTS = results.har ;",
                                      "log file = " + in.program.name + ".log ;",
                                      "solution file = " + in.program.name + " ;",
                                      "updated file BASEDATA = basedata-upd.har ;",
                                      "updated terminal data = " + in.program.name + "-term.txt ;",
                                      "verbal description = " + in.description + " ;",
                                      std::string("method = ") + methodWord(in.sim.method) + " ;"};
    if (!in.sim.steps.empty()) lines.push_back("steps =" + joined(in.sim.steps) + " ;");
    if (in.sim.subintervals > 0) lines.push_back("subintervals = " + std::to_string(in.sim.subintervals) + " ;");
    if (!in.sim.debugOptions.empty()) lines.push_back("debug options =" + joined(in.sim.debugOptions) + " ;");
    if (in.sim.levels) lines.push_back("levels results = yes ;");
    // With `levels` set, an extra "levels results = no ;" has the key "levels results" and takes
    // the place of the "yes" line, while "servants = 2 ;" matches nothing and is added. Lines
    // added earlier in this loop can be replaced too, so the last of two with one key wins.
    for (const std::string& line : in.sim.lines) {
        const std::string key = statementKey(line);
        // The test for an empty key matters: without it all statements lacking "=" would count as
        // the same one, and "use slc file old ;" would overwrite "use equations file eqs ;".
        const auto same = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return !key.empty() && statementKey(l) == key; });
        if (same != lines.end()) *same = line;
        else lines.push_back(line);
    }
    appendLines(in.closure, lines);
    appendLines(in.shocks, lines);
    for (const std::string& s : in.sim.subtotals) appendLines(s, lines);
    return lines;
}

// Finds the variable whatever the case of `name`, since readSolution stores names in lower case.
// An unknown name is a test failure, not a stop: the caller gets an empty result and must check
// the number of values before indexing.
const VariableResults& SolutionResults::operator[](const std::string& name) const
{
    for (const VariableResults& v : variables)
        if (v.name == lowered(name)) return v;
    ADD_FAILURE() << "no variable " << name << " on the Solution file";
    // Static, so that the reference handed out stays valid after the return.
    static const VariableResults none;
    return none;
}

bool SolutionResults::has(const std::string& name) const
{
    return std::any_of(variables.begin(), variables.end(), [&](const VariableResults& v) { return v.name == lowered(name); });
}

// Reads the parallel arrays of the Solution file, checks that their lengths agree, then picks each
// variable's values out of one long column. `readable` turns true only at the very end; on an
// early return `why` tells what was wrong, though `variables` may already hold those read so far.
SolutionResults readSolution(const std::string& path, int subtotal)
{
    using namespace harray::testing;
    SolutionResults out;
    // The character and integer readers consult the header echo, which a
    // test process that started no run has not set.
    {
        services::ErrMsg err;
        std::string word(5, ' ');
        services::zveha(word, err);
        if (err.isError()) {
            err.clear();
            services::zvseha("off", err);
        }
    }
    // Every variable (VCNM) with its type and status letters; the result
    // variables (VARS, condensed or backsolved) with their component
    // counts, over which the closure and retained lists run.
    const std::vector<std::string> every = readStrings(path, "VCNM");
    const std::vector<std::string> types = readStrings(path, "VCT0");
    const std::vector<std::string> status = readStrings(path, "VCS0");
    const std::vector<std::string> names = readStrings(path, "VARS");
    const std::vector<std::int32_t> ncp = readInts(path, "VNCP");
    const std::vector<std::int32_t> retained = readInts(path, "CMND"), retainedList = readInts(path, "CMNL");
    const std::vector<std::int32_t> start = readInts(path, "PCUM");
    std::string header = "CUMS";
    if (subtotal > 0) {
        // The remainder keeps the number to three digits at most, so the count of zeros put in
        // front cannot go below zero. Subtotal 1 gives "001S" and subtotal 12 gives "012S".
        const std::string number = std::to_string(subtotal % 1000);
        header = std::string(3 - number.size(), '0') + number + "S";
    }
    const LabelledRealArray column = readLabelledRealArray(path, header);
    const std::size_t n = names.size();
    // Set before the checks so that the return just below already carries the sizes found; a full
    // read clears it.
    out.why = "VCNM " + std::to_string(every.size()) + ", VCT0 " + std::to_string(types.size()) + ", VCS0 " +
              std::to_string(status.size()) + ", VARS " + std::to_string(n) + ", VNCP " + std::to_string(ncp.size()) +
              ", CMND " + std::to_string(retained.size()) + ", PCUM " + std::to_string(start.size()) + ", " + header +
              (column.readable ? " read" : " unreadable");
    if (n == 0 || types.size() != every.size() || status.size() != every.size() || ncp.size() != n ||
        retained.size() != n || start.size() != n || !column.readable)
        return out;
    out.all = column.values;
    // Runs on across the variables, as one list serves all the partly retained ones. With 2 of 5
    // components retained in one variable and 3 of 3 in the next, the first takes two entries of
    // the list and the second takes none.
    std::size_t listed = 0;
    for (std::size_t v = 0; v < n; ++v) {
        VariableResults r;
        r.name = lowered(names[v]);
        // Types and status letters are in the order of the full list of variables, not of the
        // result variables, so the position has to be found by name.
        const auto at = std::find_if(every.begin(), every.end(), [&](const std::string& e) { return lowered(e) == r.name; });
        if (at == every.end()) {
            out.why = r.name + " not at VCNM";
            return out;
        }
        const auto k = static_cast<std::size_t>(at - every.begin());
        r.type = types[k].empty() ? ' ' : types[k][0];
        r.status = status[k].empty() ? ' ' : status[k][0];
        const std::int32_t count = retained[v];
        for (std::int32_t c = 0; c < count; ++c) {
            std::int32_t component = c + 1;
            if (count != ncp[v]) {
                // A partly retained variable's components are listed.
                if (listed >= retainedList.size()) {
                    out.why = "CMNL short";
                    return out;
                }
                component = retainedList[listed++];
            }
            // The starts count from 1: with a start of 5, the third component (c = 2) is at
            // position 6 of the column.
            const std::size_t pos = static_cast<std::size_t>(start[v] - 1 + c);
            // The start needs its own test. A start of 0 with c = 1 gives position 0, which lies
            // within the column and would quietly yield another variable's value.
            if (start[v] <= 0 || pos >= column.values.size()) {
                out.why = r.name + "'s results outside " + header;
                return out;
            }
            r.components.push_back(component);
            r.values.push_back(column.values[pos]);
        }
        out.variables.push_back(std::move(r));
    }
    out.readable = true;
    out.why.clear();
    return out;
}

// Checks component by component that the two partial runs together give the whole one. At most
// five failures are kept, but `checked` counts every component compared, so a caller can tell
// agreement from having compared nothing. The names in `leftOut` must be in lower case to match.
Compounding compounding(const SolutionResults& whole, const SolutionResults& first, const SolutionResults& second,
                        const std::set<std::string>& leftOut, double tolerance)
{
    Compounding out;
    const auto fail = [&](const std::string& line) {
        if (out.failures.size() < 5) out.failures.push_back(line);
    };
    if (!whole.readable || !first.readable || !second.readable) {
        fail("unreadable: " + whole.why + first.why + second.why);
        return out;
    }
    if (whole.variables.size() != first.variables.size() || whole.variables.size() != second.variables.size()) {
        fail("the Solution files hold different variables");
        return out;
    }
    for (std::size_t v = 0; v < whole.variables.size(); ++v) {
        const VariableResults &x = whole.variables[v], &p = first.variables[v], &q = second.variables[v];
        if (leftOut.count(x.name) != 0) continue;
        if (p.name != x.name || q.name != x.name || p.values.size() != x.values.size() ||
            q.values.size() != x.values.size()) {
            fail(x.name + ": not alike in the three files");
            continue;
        }
        // Percentage changes (type 'p') compound and all others add: 10 and 10 give 21 for the
        // first kind and 20 for the second.
        for (std::size_t k = 0; k < x.values.size(); ++k, ++out.checked) {
            const double want = x.type == 'p' ? 100.0 * ((1.0 + p.values[k] / 100.0) * (1.0 + q.values[k] / 100.0) - 1.0)
                                              : double(p.values[k]) + q.values[k];
            // The tolerance is relative for expected values above 1 in size and absolute below
            // that, so results near zero are not held to an impossibly small difference.
            if (std::fabs(x.values[k] - want) > tolerance * std::max(1.0, std::fabs(want)))
                fail(x.name + "(" + std::to_string(x.components[k]) + ") = " + std::to_string(x.values[k]) + " against " +
                     std::to_string(want));
        }
    }
    return out;
}

// Finds the greatest absolute difference between matching components and describes its place in
// `where`. Files that are unreadable or not alike give infinity, which fails against any finite
// tolerance. `where` is left untouched in that case, and also when all the values are equal.
double distance(const SolutionResults& a, const SolutionResults& b, std::string* where)
{
    if (!a.readable || !b.readable || a.all.size() != b.all.size()) return std::numeric_limits<double>::infinity();
    double d = 0.0;
    for (std::size_t v = 0; v < a.variables.size() && v < b.variables.size(); ++v) {
        const VariableResults &x = a.variables[v], &y = b.variables[v];
        if (x.name != y.name || x.values.size() != y.values.size()) return std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < x.values.size(); ++k) {
            const double e = std::fabs(static_cast<double>(x.values[k]) - static_cast<double>(y.values[k]));
            if (!(e <= d)) {
                d = e;
                if (where != nullptr)
                    *where = x.name + "(" + std::to_string(x.components[k]) + "): " + std::to_string(x.values[k]) +
                             " against " + std::to_string(y.values[k]);
            }
        }
    }
    return d;
}

namespace {

// The results' half of scalingWithTheFlows.
FlowScaling flowScaling(const SolutionResults& base, const SolutionResults& doubled)
{
    FlowScaling out;
    if (!base.readable || !doubled.readable || base.variables.size() != doubled.variables.size()) {
        out.findings.push_back("the two Solution files do not have the same variables");
        return out;
    }
    for (std::size_t v = 0; v < base.variables.size(); ++v) {
        const VariableResults &x = base.variables[v], &y = doubled.variables[v];
        if (x.name != y.name || x.values.size() != y.values.size()) {
            out.findings.push_back(x.name + ": not alike in the two files");
            continue;
        }
        // Components too small to show a ratio above round-off are passed over.
        bool keeps = true, doubles = true, any = false;
        std::string first;
        for (std::size_t k = 0; k < x.values.size(); ++k) {
            const double a = x.values[k], b = y.values[k];
            if (std::fabs(a) < 1e-3) continue;
            any = true;
            // Both tests allow 0.1 per cent of the value aimed at. For a = 4, a b of 4.003 counts
            // as kept (limit 0.004) and a b of 8.007 as doubled (limit 0.008).
            const bool kept = std::fabs(b - a) <= 1e-3 * std::fabs(a);
            const bool twice = std::fabs(b - 2.0 * a) <= 2e-3 * std::fabs(a);
            if (!kept && !twice && first.empty())
                first = "(" + std::to_string(x.components[k]) + ") " + std::to_string(a) + " becomes " + std::to_string(b);
            // One component that breaks the pattern settles it for the whole variable.
            keeps = keeps && kept;
            doubles = doubles && twice;
        }
        // With nothing large enough to judge, both flags are still true, and the variable would be
        // counted as kept.
        if (!any) continue;
        if (keeps) {
            ++out.kept;
        } else if (doubles) {
            ++out.doubled;
            // Doubling is expected of type 'c' alone. Such a variable is counted as doubled
            // whatever its type, and a wrong type is reported besides; a variable that keeps its
            // results is not checked for type.
            if (x.type != 'c')
                out.findings.push_back(x.name + ": its results double with the flows, but it is typed '" +
                                       std::string(1, x.type) + "'");
        } else {
            // `first` is empty when each component on its own keeps or doubles but they do not all
            // do the same, hence the other wording.
            out.findings.push_back(x.name + ": its results neither keep nor double with the flows" +
                                   (first.empty() ? std::string(" (some keep, some double)") : ": " + first));
        }
    }
    return out;
}

// The updated data's half of scalingWithTheFlows: run `b`'s updated arrays
// against run `a`'s scaled as the bases are.
std::vector<std::string> updatesNotScalingAsTheBase(const SimRun& a, const SimRun& b, double tolerance)
{
    std::vector<std::string> out;
    const std::string baseA = a.path("basedata.har"), baseB = b.path("basedata.har");
    const auto headers = harray::testing::readHeaderArrayContents(baseA);
    if (!headers.readable) return {"(the base of the first run is unreadable)"};
    for (const std::string& h : headers.headers) {
        if (h.starts_with("XX")) continue;
        const auto x = harray::testing::readLabelledRealArray(baseA, h);
        if (!x.readable) continue;
        const auto y = harray::testing::readLabelledRealArray(baseB, h);
        const auto u = a.updated(h), v = b.updated(h);
        const std::size_t n = x.values.size();
        if (!y.readable || !u.readable || !v.readable || y.values.size() != n || u.values.size() != n ||
            v.values.size() != n) {
            out.push_back(h + " (not alike)");
            continue;
        }
        double factor = 0.0, largest = 0.0;
        std::string mixed;
        for (std::size_t k = 0; k < n && mixed.empty(); ++k) {
            if (x.values[k] == 0.0f) continue;
            // The first nonzero ratio sets the factor and later ones must agree with it to one
            // part in a million. Bases of 2 and 5 against 4 and 10 give 2 both times; 4 and 5
            // would give 2, then 1, and the array is reported as mixed.
            const double f = double(y.values[k]) / x.values[k];
            if (factor == 0.0) factor = f;
            if (std::fabs(f - factor) > 1e-6 * std::fabs(factor))
                mixed = h + " at " + std::to_string(k + 1) + ": the base scales by " + std::to_string(f) +
                        " here and by " + std::to_string(factor) + " before";
        }
        if (!mixed.empty()) {
            out.push_back(mixed);
            continue;
        }
        // An array that is all zero in the first base offers no ratio, so its updated values are
        // expected to be the same in both runs.
        if (factor == 0.0) factor = 1.0;
        for (float w : u.values) largest = std::max(largest, std::fabs(factor * w));
        for (std::size_t k = 0; k < n; ++k) {
            const double want = factor * u.values[k], got = v.values[k];
            // Small entries are judged against a thousandth of the array's largest value. With a
            // tolerance of 1e-4 and a largest value of 2000, any entry may be out by 2e-4, even
            // one expected to be zero.
            if (std::fabs(got - want) > tolerance * std::max(std::fabs(want), 1e-3 * largest)) {
                out.push_back(h + " at " + std::to_string(k + 1) + ": " + std::to_string(got) + " where " +
                              std::to_string(factor) + " x " + std::to_string(u.values[k]) + " was expected");
                // One line for each array is enough; its remaining entries are not looked at.
                break;
            }
        }
    }
    return out;
}

}  // namespace

// Runs the same shocks with the Johansen method on a base and on its doubled variant, then
// compares results and updated data. A base variant "micro" pairs with "doubled", and any other
// name gets "-doubled" added. Should either run fail, only `failedRun` is filled in, so a caller
// must look at it before the counts and findings.
FlowScaling scalingWithTheFlows(const SimProgram& program, const std::string& shocks, const std::string& variant)
{
    const SimRun base = runOnManifestClosure(program, "flows", variant, Method::johansen, shocks);
    const SimRun doubled = runOnManifestClosure(program, "flows", variant == "micro" ? "doubled" : variant + "-doubled",
                                                Method::johansen, shocks);
    for (const SimRun* run : {&base, &doubled})
        if (run->exitCode != 0) {
            FlowScaling out;
            out.failedRun = run->directory + ": exit code " + std::to_string(run->exitCode) + "\n" + run->output;
            return out;
        }
    FlowScaling out = flowScaling(base.results(), doubled.results());
    out.updates = updatesNotScalingAsTheBase(base, doubled, 1e-4);
    return out;
}

// Walks the file line by line, with `inColumn` telling whether the cumulative column has begun and
// `pendingName` holding a component name that stood alone on its line. Rows are added to the
// variable whose heading came last.
XacReport readXacCumulative(const std::string& path)
{
    XacReport out;
    std::ifstream in(path);
    if (!in) {
        out.why = "cannot open " + path;
        return out;
    }
    // Lines of the column: the component's name in columns 2 to 26 (a
    // longer one on a line of its own), the three solutions and the
    // extrapolation, then the code's tag and its figures.  The column ends
    // where the next one (a subtotal's) or the summary begins.
    bool inColumn = false;
    std::string pendingName;
    for (std::string line; std::getline(in, line);) {
        // This test must come before the one that ends the column, because "Cumulative results."
        // itself contains " results.".
        if (line.find("Cumulative results.") != std::string::npos) {
            inColumn = true;
            continue;
        }
        if (!inColumn) continue;
        const std::size_t head = line.find("-->  Variable ");
        if (head != std::string::npos) {
            // Skips the 14 characters of the marker, then cuts at the first bracket or space, so a
            // heading for "XTOT(IND)" gives "xtot".
            std::string name = line.substr(head + 14);
            name = lowered(name.substr(0, name.find_first_of("( ")));
            out.variables.emplace_back(name, std::vector<XacComponent>{});
            pendingName.clear();
            continue;
        }
        if (line.find(" results.") != std::string::npos || line.find("SUMMARY OF CONVERGENCE") != std::string::npos) break;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty() || out.variables.empty()) continue;
        // True only if the whole word is a number, so "12abc" is taken as a name.
        const auto number = [](const std::string& x) {
            char* end = nullptr;
            std::strtod(x.c_str(), &end);
            return end != x.c_str() && *end == '\0';
        };
        // A name too long for its columns stands on a line of its own.
        if (w.size() == 1 && !number(w[0])) {
            pendingName = w[0];
            continue;
        }
        // `k` is the place of the first solution. In "food 1.0 1.1 1.12 1.13 CX 5" it is 1, so the
        // extrapolation is word 4 (1.13), the code word 5 and the figures word 6. A row that
        // starts with a number takes the name held from the line before, or an empty one if there
        // was none.
        const std::size_t k = number(w[0]) ? 0 : 1;
        const std::string name = k == 0 ? pendingName : w[0];
        // Rows too short to reach the code, or without numbers in the first and fourth places, are
        // taken for other text and skipped.
        if (w.size() < k + 5 || !number(w[k]) || !number(w[k + 3])) continue;
        XacComponent c;
        c.name = name;
        c.extrapolated = std::strtof(w[k + 3].c_str(), nullptr);
        c.code = w[k + 4];
        // The figures may be absent; the field then keeps its default.
        if (w.size() > k + 5 && std::isdigit(static_cast<unsigned char>(w[k + 5][0]))) c.figures = std::atoi(w[k + 5].c_str());
        out.variables.back().second.push_back(std::move(c));
        pendingName.clear();
    }
    // Finding the column's title is enough, so a column with no rows still counts as readable and
    // callers must check for the variables they need.
    out.readable = inColumn;
    if (!inColumn) out.why = "no cumulative column in " + path;
    return out;
}

harray::testing::LabelledRealArray SimRun::updated(const std::string& header) const
{
    return harray::testing::readLabelledRealArray(updatedData(), header);
}

// An input that was deleted counts as changed.
std::vector<std::string> SimRun::changedInputs() const
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : inputs)
        if (!fs::exists(path(name)) || services::testing::fileBytes(path(name)) != bytes) changed.push_back(name);
    return changed;
}

// Looks at the top level only and takes folders as well as files, which runLeftovers needs to find
// the servant folders. Names starting with a dot are ignored.
std::set<std::string> SimRun::madeFiles() const
{
    std::set<std::string> made;
    for (const auto& e : fs::directory_iterator(directory)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".") && !inputs.count(name)) made.insert(name);
    }
    return made;
}

std::set<std::string> SimRun::workFilesLeft() const
{
    std::set<std::string> work;
    for (const std::string& name : madeFiles()) {
        const std::string ext = lowered(fs::path(name).extension().string());
        const bool numberedUpdate = ext.size() == 4 && ext.starts_with(".ud") && std::isdigit(static_cast<unsigned char>(ext[3]));
        // Any three-letter extension ending in "k" marks a work file, except ".cdk". The extension
        // was lowered first, so ".ABK" counts as well.
        const bool work4 = ext.size() == 4 && ext.back() == 'k' && ext != ".cdk";
        if (work4 || numberedUpdate || ext == ".tmp" || ext == ".en0" || ext == ".pn0") work.insert(name);
    }
    return work;
}

// The pieces must occur in the given order without overlapping, as each search starts where the
// last match ended. In a log "A B A", the pieces B, A are all found, while for B, B the second B
// is returned. An empty answer means nothing is missing.
std::string SimRun::missingInLog(const std::vector<std::string>& pieces) const
{
    std::size_t from = 0;
    for (const std::string& piece : pieces) {
        const std::size_t at = log.find(piece, from);
        if (at == std::string::npos) return piece;
        from = at + piece.size();
    }
    return "";
}

namespace {

// The program of the run started as a process in the run's folder.
int runAsProcess(const SimRun& run, const std::vector<std::string>& args, std::string& output)
{
    services::testing::ProcessStart start;
    start.program = run.program.executable;
    start.args = args;
    start.directory = run.directory;
    const auto r = services::testing::runProcess(start);
    output = r.output;
    return r.exitCode;
}

}  // namespace

SimRun runSimulation(const std::string& directory, const SimInput& in)
{
    return runSimulation(directory, in, runAsProcess);
}

// Deletes whatever `directory` holds, has synthdb write the data, puts `in.base` over the base if
// one is given, writes the Command file, and only then records the inputs and calls `here`. If
// synthdb fails, a test failure is recorded and the run comes back without the program having been
// started.
SimRun runSimulation(const std::string& directory, const SimInput& in, const RunHere& here)
{
    SimRun run;
    run.program = in.program;
    run.directory = directory;
    run.synthdbArgs = in.synthdbArgs;
    fs::remove_all(directory);
    fs::create_directories(directory);
    services::testing::ProcessStart synth;
    synth.program = ZV_SYNTHDB;
    synth.args = {"--program", in.program.name, "--manifest", in.program.manifest, "--variant", in.variant, "--out", directory};
    synth.args.insert(synth.args.end(), in.synthdbArgs.begin(), in.synthdbArgs.end());
    synth.directory = directory;
    const auto written = services::testing::runProcess(synth);
    if (written.exitCode != 0) {
        ADD_FAILURE() << "synthdb failed:\n" << written.output;
        return run;
    }
    if (!in.base.empty()) fs::copy_file(in.base, run.path("basedata.har"), fs::copy_options::overwrite_existing);
    run.cmf = commandLines(in);
    {
        std::ofstream out(run.path(in.program.name + ".cmf"), std::ios::binary | std::ios::trunc);
        for (const std::string& line : run.cmf) out << line << "\n";
    }
    // Must come after the last input is written and before the start: a file missing from this
    // record would later count as made by the run, and one recorded too late could hide a change.
    for (const auto& e : fs::directory_iterator(directory))
        run.inputs[e.path().filename().string()] = services::testing::fileBytes(e.path().string());
    std::vector<std::string> args{"-cmf", in.program.name + ".cmf"};
    args.insert(args.end(), in.sim.words.begin(), in.sim.words.end());
    run.exitCode = here(run, args, run.output);
    run.log = services::testing::fileBytes(run.path(in.program.name + ".log"));
    return run;
}

ServantRuns runWithServants(const std::string& serialDirectory, const std::string& masterDirectory,
                            const SimInput& in)
{
    return runWithServants(serialDirectory, masterDirectory, in, runAsProcess);
}

// Makes the serial run first, as a braced list is evaluated from left to right, and starts it as
// an ordinary process; `here` serves the master run alone. The two folders must differ, since each
// run empties its own.
ServantRuns runWithServants(const std::string& serialDirectory, const std::string& masterDirectory,
                            const SimInput& in, const RunHere& here)
{
    SimInput serial = in, master = in;
    serial.sim.words.push_back("-likeserv2");
    master.sim.lines.push_back("servants = 2 ;");
    return {runSimulation(serialDirectory, serial), runSimulation(masterDirectory, master, here)};
}

// Makes one run that saves its files and a second that reads them back. The second run's folder
// must not be or contain the first's, because it is emptied before the files are copied out of the
// first. If the first run fails, the second is never started.
EarlierFileRuns runFromEarlierFiles(const std::string& firstDirectory, const std::string& secondDirectory,
                                    const SimInput& in, bool luFile)
{
    SimInput writing = in, reading = in;
    for (SimInput* run : {&writing, &reading}) {
        // Levels are turned off in both runs and the statement is also written out, so that it
        // replaces nothing and appears once.
        run->sim.levels = false;
        run->sim.lines.push_back("levels results = no ;");
    }
    writing.sim.lines.push_back("equations file = eqs ;");
    reading.sim.lines.insert(reading.sim.lines.end(), {"use equations file eqs ;", "use slc file old ;"});
    if (luFile) {
        writing.sim.lines.push_back("save LU file lu1 ;");
        reading.sim.lines.push_back("use LU file lu1 ;");
        reading.closure.clear();
    }
    EarlierFileRuns runs;
    runs.first = runSimulation(firstDirectory, writing);
    if (runs.first.exitCode != 0) return runs;
    // The earlier run's files join the second folder once its base is
    // written, before the run starts.
    const auto fromFirst = [&](const SimRun& run, const std::vector<std::string>& args, std::string& output) {
        // The names on the right are those that the reading run's "use" statements give. These
        // copies arrive after the inputs were recorded, so madeFiles lists them for the second
        // run, though their extensions keep them out of workFilesLeft.
        std::vector<std::pair<std::string, std::string>> files = {{"eqs.eq4", "eqs.eq4"},
                                                                  {in.program.name + ".slc", "old.slc"}};
        if (luFile) files.emplace_back("lu1.lu4", "lu1.lu4");
        for (const auto& [from, to] : files) {
            std::error_code ec;
            // The error code form does not throw, so a file that the first run failed to leave
            // shows as exit code -1 with a message, and the program is not started.
            fs::copy_file(runs.first.path(from), run.path(to), ec);
            if (ec) {
                output = "the first run left no " + from;
                return -1;
            }
        }
        return runAsProcess(run, args, output);
    };
    runs.second = runSimulation(secondDirectory, reading, fromFirst);
    return runs;
}

// The fatal checks leave this function at once, so the log and results are compared only after two
// runs that ended well.
void expectTheEarlierRunsResults(const EarlierFileRuns& runs, bool luFile, double tolerance)
{
    ASSERT_EQ(runs.first.exitCode, 0) << runs.first.output;
    ASSERT_EQ(runs.second.exitCode, 0) << runs.second.output;
    const std::string& log = runs.second.log;
    EXPECT_NE(log.find("(Using existing Equations file 'eqs.eq4'.)"), std::string::npos) << log;
    EXPECT_NE(log.find("(Reading pre-sim values from the old SLC file.)"), std::string::npos) << log;
    EXPECT_EQ(log.find("(Writing the Equations file.)"), std::string::npos);
    // Works both ways: the line must be in the log when an LU file was used and must be absent
    // when it was not.
    EXPECT_EQ(log.find("(Old LU decomposition read.)") != std::string::npos, luFile) << log;
    const SolutionResults first = runs.first.results(), second = runs.second.results();
    ASSERT_TRUE(first.readable) << first.why;
    ASSERT_TRUE(second.readable) << second.why;
    std::string where;
    EXPECT_LE(distance(first, second, &where), tolerance) << where;
    EXPECT_EQ(differingArrays(runs.first.updatedData(), runs.second.updatedData(), tolerance),
              std::vector<std::string>{});
    EXPECT_EQ(runLeftovers(runs.second), "");
}

void expectRunsFromEarlierFilesGiveTheirResults(const SimInput& in, const std::string& directory)
{
    struct Case {
        const char* name;
        Method method;
        std::vector<int> steps;
        bool luFile;
    };
    for (const Case& c : {Case{"johansen-lu", Method::johansen, {}, true}, Case{"gragg246-lu", Method::gragg, {2, 4, 6}, true},
                          Case{"gragg246", Method::gragg, {2, 4, 6}, false}}) {
        SCOPED_TRACE(c.name);
        // Each case replaces the caller's method and steps and keeps the rest of the input. The
        // folders carry the case's name, so no case empties another's.
        SimInput run = in;
        run.sim.method = c.method;
        run.sim.steps = c.steps;
        const std::string folder = directory + "/" + c.name;
        expectTheEarlierRunsResults(runFromEarlierFiles(folder + "/first", folder + "/second", run, c.luFile), c.luFile,
                                    1e-5);
    }
}

// Joins everything a finished run should not leave into one text. An empty string means nothing
// was found, so a test can compare with "" and have the offending names in its failure message.
std::string runLeftovers(const SimRun& run)
{
    std::string out;
    for (const std::string& name : run.changedInputs()) out += " changed " + name;
    for (const std::string& name : run.workFilesLeft()) out += " work file " + name;
    for (const std::string& name : run.madeFiles())
        if (name.starts_with(run.program.name + "-ms")) out += " servant folder " + name;
    return out;
}

// Runs a folder of ready files without synthdb or commandLines, so `cmf` is not filled in.
// `directory` is emptied first and so must not contain `example`. The example must hold plain
// files only, as copying a subfolder this way throws.
SimRun runShippedExample(const SimProgram& program, const std::string& example, const std::string& directory)
{
    SimRun run;
    run.program = program;
    run.directory = directory;
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const auto& e : fs::directory_iterator(example)) {
        fs::copy_file(e.path(), run.path(e.path().filename().string()));
        run.inputs[e.path().filename().string()] = services::testing::fileBytes(e.path().string());
    }
    const std::string cmf = program.name + ".cmf";
    if (!run.inputs.count(cmf)) {
        ADD_FAILURE() << example << " holds no " << cmf;
        return run;
    }
    services::testing::ProcessStart start;
    start.program = program.executable;
    start.args = {"-cmf", cmf};
    start.directory = directory;
    const auto r = services::testing::runProcess(start);
    run.exitCode = r.exitCode;
    run.output = r.output;
    run.log = services::testing::fileBytes(run.path(program.name + ".log"));
    return run;
}

// The order is part of the expectation: solutionHeadersFound keeps the file's own order, so
// comparing the two lists checks both presence and sequence.
const std::vector<std::string>& oneSubtotalSolutionHeaders()
{
    static const std::vector<std::string> order = {"VCNM", "VCNI", "VCS0", "VCT0", "VARS", "VNCP",
                                                   "OREX", "ORND", "SHCK", "PSHK", "SHOC", "CMND",
                                                   "PCUM", "001S", "CUMS", "LEVB", "LEVA"};
    return order;
}

std::vector<std::string> solutionHeadersFound(const SimRun& run)
{
    const auto sl4 = harray::testing::readHeaderArrayContents(run.solutionFile());
    EXPECT_TRUE(sl4.readable) << run.solutionFile();
    const std::vector<std::string>& order = oneSubtotalSolutionHeaders();
    std::vector<std::string> found;
    // Headers outside the expected list are dropped, so extra ones do not disturb the comparison.
    for (const std::string& h : sl4.headers)
        if (std::find(order.begin(), order.end(), h) != order.end()) found.push_back(h);
    return found;
}

// Takes the closure and the other statements from the manifest but the shocks from the caller; the
// manifest's own shocks, subtotals and options are not used. The folder name is made of all the
// choices except the shocks, as in "<program>-flows-micro-reg10-gragg246", so two calls that
// differ only in shocks share a folder and the later one empties it.
SimRun runOnManifestClosure(const SimProgram& program, const std::string& what, const std::string& variant,
                            Method method, const std::string& shocks, const std::vector<std::string>& synthdbArgs)
{
    const CommandKeys keys = manifestCommandKeys(program);
    SimInput in;
    in.program = program;
    in.variant = variant;
    in.synthdbArgs = synthdbArgs;
    // The folder names the sizes too ("--reg 10" as "-reg10").
    std::string sizes;
    for (const std::string& a : synthdbArgs) sizes += a.starts_with("--") ? "-" + a.substr(2) : a;
    in.closure = keys.closure;
    in.shocks = shocks;
    for (std::string line : keys.others) {
        while (!line.empty() && line.back() == '\n') line.pop_back();
        // The line's closing newline was removed because the Command file writer adds its own;
        // newlines inside a statement of several lines stay.
        in.sim.lines.push_back(line);
    }
    in.sim.method = method;
    if (method != Method::johansen) in.sim.steps = {2, 4, 6};
    const std::string steps = method == Method::johansen ? "" : "246";
    return runSimulation(services::testing::buildTempPath(program.name + "-" + what + "-" + variant + sizes + "-" +
                                                         methodWord(method) + steps),
                         in);
}

// Checks the cumulative results and the first subtotal, so the run must have one. The variable
// must have exactly one component; an unknown name gives no values and stops at the size check.
// The tolerance is absolute.
void expectSlackZero(const SimRun& run, const std::string& variable, double tolerance)
{
    const SolutionResults results = run.results(), subtotal = run.results(1);
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(subtotal.readable) << subtotal.why;
    for (const SolutionResults* s : {&results, &subtotal}) {
        const VariableResults& slack = (*s)[variable];
        ASSERT_EQ(slack.values.size(), 1u) << variable;
        EXPECT_LE(std::fabs(slack.values[0]), tolerance) << variable << " " << slack.values[0];
    }
}

// Has synthdb check the updated data as though it were a base, with the same extra arguments as
// the run, so that the sizes agree.
CheckResult checkBase(const SimRun& run, const std::string& variant, double tolerance)
{
    // synthdb reads a base under the names it writes: the updated data
    // file becomes basedata.har of a folder of its own.
    const std::string folder = run.path("check-updated");
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(run.path("sets.har"), folder + "/sets.har");
    fs::copy_file(run.updatedData(), folder + "/basedata.har");
    services::testing::ProcessStart start;
    start.program = ZV_SYNTHDB;
    start.args = {"--program", run.program.name, "--manifest", run.program.manifest, "--variant", variant, "--out", folder,
                  "--check-only", std::to_string(tolerance)};
    start.args.insert(start.args.end(), run.synthdbArgs.begin(), run.synthdbArgs.end());
    start.directory = folder;
    const auto r = services::testing::runProcess(start);
    // The folder lies inside the run's own, so leaving it there would make madeFiles report it as
    // something the run made.
    fs::remove_all(folder);
    return {r.exitCode, r.output};
}

}  // namespace standin::testing
