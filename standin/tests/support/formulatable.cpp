/*
 * Checks a model's update statements by running it twice: once with a shock, then again on the
 * data the first run updated, with the shock at size 0. Values the updates carried through the
 * first run are set against what the formulas give in the second, and change variables against
 * differences of levels between the two. formulaTableRows turns the closure of an example Command
 * file into shocks, and expectFormulaTableRow takes one such row through runCarriedRow,
 * carriedMisses and relationMiss, then judges the misses against a tolerance or a stated reason.
 * The reading helpers report trouble through gtest expectations and still return, so they belong
 * inside a running test.
 */
#include "standin/tests/support/formulatable.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/core/errmsg.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/core/text.hpp"
#include "standin/closurecount.hpp"
#include "standin/manifest.hpp"

namespace standin::testing {

namespace fs = std::filesystem;

namespace {

// The statements of a Command file, each whole (continuation lines joined
// by a blank) without its ";".
std::vector<std::string> statementsOf(const std::string& path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<std::string> out;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        // A line is skipped as a comment when "#" is its very first character; a "#" further along
        // stays in the statement's text.
        if (const auto hash = line.find('#'); hash == 0) continue;
        for (const char c : line) {
            if (c == ';') {
                out.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        // The blank stands for the line end, so that words on either side of it do not run
        // together. It also means a statement that starts a new line begins with a blank, which
        // readCommandClosure has to step over. Text after the last ";" is never pushed and so is
        // dropped.
        current += ' ';
    }
    return out;
}

// The first shock statement of `shocks` at size 0.
std::string zeroShock(const std::string& shocks)
{
    // Everything from the first "=" on is replaced: "shock x = uniform 5 ;" becomes "shock x =
    // uniform 0 ;", and further statements in the same text are lost. Text without "=" comes back
    // unchanged.
    const std::size_t eq = shocks.find('=');
    return eq == std::string::npos ? shocks : shocks.substr(0, eq) + "= uniform 0 ;";
}

}  // namespace

// Reads the file twice for two uses: the statements are kept as text, to be handed to a run as its
// closure, while the exogenous entries are parsed one by one, to become the rows of
// formulaTableRows.
CommandClosure readCommandClosure(const std::string& cmfPath)
{
    CommandClosure out;
    for (const std::string& s : statementsOf(cmfPath)) {
        const std::size_t at = s.find_first_not_of(' ');
        if (at == std::string::npos) continue;
        // The lower-cased word serves for the comparison alone; the statement is copied in its own
        // case. For a one-word statement the blank is not found, and substr cuts the oversized
        // count at the end of the string.
        const std::string first = services::lowerAscii(s.substr(at, s.find(' ', at) - at));
        if (first == "exogenous" || first == "endogenous" || first == "rest" || first == "swap")
            out.statements += s.substr(at) + ";\n";
    }
    // Its entries as the tools' closure reader reads them, each written
    // back as the Command file writes it ("qo(FAC,REG)").
    std::vector<std::string> lines;
    std::ifstream in(cmfPath);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    services::ErrMsg err;
    const ClosureText text = parseClosure(lines, err);
    EXPECT_FALSE(err.isError()) << cmfPath << ": " << err.trimmed();
    // Entries keep the order of their first appearance and a repeated one is dropped, so that one
    // entry does not give two rows of the same name.
    std::set<std::string> seen;
    for (const ClosureItem& item : text.exogenous) {
        if (!item.exogenous) continue;
        std::string entry = item.variable;
        for (std::size_t k = 0; k < item.selection.size(); ++k) entry += (k == 0 ? "(" : ",") + item.selection[k];
        if (!item.selection.empty()) entry += ")";
        if (seen.insert(entry).second) out.exogenous.push_back(entry);
    }
    return out;
}

std::string entryVariable(const std::string& entry)
{
    // For an entry without "(", find returns npos and substr gives the whole text, so "pop" stays
    // "pop" and "qo(FAC,REG)" becomes "qo".
    return entry.substr(0, entry.find('('));
}

std::vector<CarriedValue> carriedValues(const std::string& manifestDir)
{
    Manifest m;
    services::ErrMsg err;
    loadManifest(manifestDir, m, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    // The pointers lead into m.updates, which must not change while they are in use. If a
    // coefficient has several update rows, the last one stands.
    std::map<std::int32_t, const UpdateRow*> updates;
    for (const UpdateRow& u : m.updates) updates[u.coefficient] = &u;
    std::vector<CarriedValue> out;
    for (const CoefficientRow& c : m.coefficients) {
        if (!c.updated || c.role != "result") continue;
        const auto u = updates.find(c.csno);
        if (u == updates.end()) continue;
        CarriedValue v;
        v.csno = c.csno;
        v.name = c.name;
        v.kind = u->second->kind;
        v.args = c.args;
        v.variables = u->second->variables;
        // The last statement that writes the coefficient and has a formula wins; with no such
        // statement the formula stays empty.
        for (const StatementRow& s : m.statements)
            if (s.written == c.csno && !s.formula.empty()) v.formula = s.formula;
        out.push_back(v);
    }
    return out;
}

std::map<std::int32_t, std::vector<float>> coefficientValues(const std::string& path,
                                                             const std::vector<std::int32_t>& csnos)
{
    // A coefficient whose array cannot be read gets no entry, so callers must test for the key
    // before using at().
    std::map<std::int32_t, std::vector<float>> out;
    for (const std::int32_t c : csnos) {
        // Arrays are looked up under the coefficient's number padded to four digits, 12 as "0012".
        char header[8];
        std::snprintf(header, sizeof header, "%04d", static_cast<int>(c));
        const auto a = harray::testing::readLabelledRealArray(path, header);
        if (a.readable) out[c] = a.values;
    }
    return out;
}

// Success is an empty failure text. If either run fails, the function returns at once and the
// value maps stay unfilled, so a caller must test failure before using them.
CarriedRow runCarriedRow(const SimProgram& program, const std::string& what, const std::string& variant,
                         const std::vector<std::string>& synthdbArgs, const std::string& closure,
                         const std::string& shocks, const std::vector<int>& steps,
                         const std::vector<CarriedValue>& values)
{
    CarriedRow row;
    // The folder depends on the program, what and variant alone. Calls that differ in sizes,
    // shocks or steps must therefore differ in what, or they share a folder.
    const std::string folder = services::testing::buildTempPath(program.name + "-" + what + "-" + variant);
    SimInput in;
    in.program = program;
    in.variant = variant;
    in.synthdbArgs = synthdbArgs;
    in.closure = closure;
    in.shocks = shocks;
    in.sim.method = Method::gragg;
    in.sim.steps = steps;
    in.sim.lines = {"udc file = yes ;"};
    row.run = runSimulation(folder + "/shock", in);
    if (row.run.exitCode != 0) {
        row.failure = "the shock's run: exit code " + std::to_string(row.run.exitCode) + "\n" + row.run.output;
        return row;
    }
    // The second run's SLC file is written before the solve, from the
    // formulas on the data it reads; a run needs a shock, so it has the
    // row's at size 0.
    SimInput next = in;
    // The copy keeps the closure, variant and size arguments of the first run, so the two files of
    // formula values have the same coefficients and shapes to compare.
    next.base = row.run.updatedData();
    next.shocks = zeroShock(shocks);
    // The reset drops the method, the steps and the request for the udc file, since just the SLC
    // file of this run is read.
    next.sim = Simulation{};
    row.again = runSimulation(folder + "/again", next);
    if (row.again.exitCode != 0) {
        row.failure = "the run on the updated data: exit code " + std::to_string(row.again.exitCode) + "\n" +
                      row.again.output;
        return row;
    }
    std::vector<std::int32_t> csnos;
    for (const CarriedValue& v : values) csnos.push_back(v.csno);
    // The three sources are the formulas on the base data, the values the updates left at the end
    // of the shock, and the formulas on the updated data. The last two should agree if an update
    // matches its formula.
    row.base = coefficientValues(row.run.path(program.name + ".slc"), csnos);
    row.carried = coefficientValues(row.run.path(program.name + ".udc"), csnos);
    row.recomputed = coefficientValues(row.again.path(program.name + ".slc"), csnos);
    // Problems are gathered here rather than returned at the first one. If base lacks a
    // coefficient, operator[] adds an empty vector for it, so a filled array in another file then
    // counts as a size mismatch as well.
    for (const std::int32_t c : csnos)
        for (const auto* file : {&row.base, &row.carried, &row.recomputed})
            if (!file->count(c) || file->at(c).size() != row.base[c].size())
                row.failure += " coefficient " + std::to_string(c) + " not read alike from the three files";
    return row;
}

std::vector<CarriedFamily> carriedFamilies(const std::vector<CarriedValue>& values)
{
    std::vector<CarriedFamily> out;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const CarriedValue& v = values[k];
        // Neighbours in the list join when their numbers are consecutive and their sets and update
        // kinds agree: alike coefficients 7, 8, 9 and 11 give one family of three and one of a
        // single member. The result therefore depends on the order of values.
        const bool joins = k > 0 && values[k - 1].csno + 1 == v.csno && values[k - 1].args == v.args &&
                           values[k - 1].kind == v.kind;
        if (!joins) out.push_back({v.name, {}});
        out.back().members.push_back(k);
        // The name is rewritten at each join, from "A" to "A to B" to "A to C". KnownMiss entries
        // are matched against this final name, so a change in the grouping also changes which
        // stated reasons apply.
        if (out.back().members.size() > 1) out.back().name = values[out.back().members[0]].name + " to " + v.name;
    }
    return out;
}

std::vector<FamilyMiss> carriedMisses(const CarriedRow& row, const std::vector<CarriedValue>& values)
{
    std::vector<FamilyMiss> out;
    for (const CarriedFamily& family : carriedFamilies(values)) {
        FamilyMiss f;
        f.family = family.name;
        for (const std::size_t m : family.members) {
            const CarriedValue& v = values[m];
            const auto b = row.base.find(v.csno), c = row.carried.find(v.csno), r = row.recomputed.find(v.csno);
            // Missing coefficients are passed over silently here; runCarriedRow has already named
            // them in its failure text.
            if (b == row.base.end() || c == row.carried.end() || r == row.recomputed.end()) continue;
            for (std::size_t k = 0; k < b->second.size() && k < c->second.size() && k < r->second.size(); ++k) {
                const double base = b->second[k], carried = c->second[k], recomputed = r->second[k];
                // The scale is shared by the whole family, over its members and the three files,
                // so a small element is judged against the family's largest level. A miss of 0.002
                // in a family that reaches 400 is 5e-6.
                f.scale = std::max({f.scale, std::fabs(base), std::fabs(carried), std::fabs(recomputed)});
                const double miss = std::fabs(carried - recomputed);
                if (!(miss <= f.worst)) {
                    f.worst = miss;
                    std::ostringstream w;
                    w << v.name << " element " << k + 1 << ": base " << base << ", carried " << carried
                      << ", its formula on the updated data " << recomputed;
                    f.where = w.str();
                }
            }
        }
        // The floor avoids a division by zero for a family whose values are all zero; its relative
        // miss is then 0.
        f.relative = f.worst / std::max(f.scale, 1e-30);
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> ordinaryChangeVariables(const std::string& manifestDir)
{
    Manifest m;
    services::ErrMsg err;
    loadManifest(manifestDir, m, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    // Variables named in an update are left out below, because the comparison of carried values
    // already exercises them.
    std::set<std::int32_t> read;
    for (const UpdateRow& u : m.updates) read.insert(u.variables.begin(), u.variables.end());
    std::vector<std::string> out;
    for (const VariableRow& v : m.variables)
        if (v.change == 'c' && !read.count(v.vcno)) out.push_back(v.name);
    return out;
}

// Compares the reported change with factor times the rise in the plus coefficients less the minus
// ones. When something cannot be read, the relative miss is set to 1, far above the tolerance of
// expectFormulaTableRow, so that the gap shows as a miss and not as agreement.
FamilyMiss relationMiss(const CarriedRow& row, const std::string& manifestDir, const FlowRelation& relation)
{
    FamilyMiss f;
    f.family = relation.variable;
    Manifest m;
    services::ErrMsg err;
    loadManifest(manifestDir, m, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    std::map<std::string, const CoefficientRow*> byName;
    for (const CoefficientRow& c : m.coefficients) byName[c.name] = &c;
    std::vector<std::int32_t> args;
    for (const VariableRow& v : m.variables)
        if (v.name == relation.variable) args = v.args;
    const auto results = row.run.results();
    if (!results.readable || !results.has(relation.variable)) {
        f.where = "no results of " + relation.variable;
        f.relative = 1.0;
        return f;
    }
    const VariableResults& r = results[relation.variable];
    // The expression's levels, element by element, in one file.
    // The scale: the largest term, since the float flows bound what their
    // difference can show.
    double largestTerm = 0.0;
    // Fills out with the signed sum for one file; the first coefficient read fixes the length and
    // the others must match it. It also raises largestTerm, which goes on over both calls and so
    // covers both files.
    const auto levels = [&](const std::string& path, std::vector<double>& out) {
        out.clear();
        for (const auto* names : {&relation.plus, &relation.minus}) {
            for (const std::string& name : *names) {
                const auto c = byName.find(name);
                // The argument sets must be the same and in the same order, since the arrays are
                // combined index by index.
                if (c == byName.end() || c->second->args != args) {
                    f.where = name + " is no coefficient over the sets of " + relation.variable;
                    return false;
                }
                const auto values = coefficientValues(path, {c->second->csno});
                if (!values.count(c->second->csno)) return false;
                const auto& a = values.at(c->second->csno);
                if (out.empty()) out.assign(a.size(), 0.0);
                if (a.size() != out.size()) return false;
                for (std::size_t k = 0; k < a.size(); ++k) {
                    out[k] += (names == &relation.plus ? 1.0 : -1.0) * a[k];
                    // The factor is applied so that the scale is in the units of the change
                    // variable.
                    largestTerm = std::max(largestTerm, std::fabs(relation.factor * a[k]));
                }
            }
        }
        return true;
    };
    std::vector<double> before, after;
    if (!levels(row.run.path(row.run.program.name + ".slc"), before) ||
        !levels(row.again.path(row.again.program.name + ".slc"), after) || before.size() != after.size()) {
        if (f.where.empty()) f.where = "the levels of " + relation.variable + " not read";
        f.relative = 1.0;
        return f;
    }
    // Result components count from 1, so component 3 fills change[2]. Components that the results
    // do not list keep a change of 0.
    std::vector<double> change(before.size(), 0.0);
    for (std::size_t k = 0; k < r.components.size() && k < r.values.size(); ++k) {
        const auto at = static_cast<std::size_t>(r.components[k] - 1);
        if (at < change.size()) change[at] = r.values[k];
    }
    f.scale = largestTerm;
    for (std::size_t k = 0; k < before.size(); ++k) {
        // With factor 1 and levels going from 100 to 103, the change wanted is 3. A reported 3.001
        // misses by 0.001, which over a largest term of 103 is about 9.7e-6.
        const double want = relation.factor * (after[k] - before[k]);
        const double miss = std::fabs(change[k] - want);
        if (!(miss <= f.worst)) {
            f.worst = miss;
            std::ostringstream w;
            w << relation.variable << " component " << k + 1 << ": " << change[k] << " against " << want;
            f.where = w.str();
        }
    }
    f.relative = f.worst / std::max(f.scale, 1e-30);
    return f;
}

namespace {

// Letters and digits are kept, so "qo(FAC,REG)" gives "qoFACREG"; entries that differ in
// punctuation alone would get the same name. The cast is needed because isalnum is undefined for
// negative char values.
std::string testName(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) out += c;
    return out;
}

}  // namespace

std::vector<FormulaTableRow> formulaTableRows(const FormulaTableModel& model)
{
    std::vector<FormulaTableRow> rows;
    for (const std::string& entry : readCommandClosure(model.exampleCmf).exogenous) {
        const std::string variable = entryVariable(entry);
        if (model.slacks.count(variable)) continue;
        const auto smaller = model.smallerSizes.find(variable);
        // The default shock is 5; a variable in smallerSizes takes the first part of its pair
        // instead. Printed with "%g", 5.0 becomes "5", giving "shock qo(FAC,REG) = uniform 5 ;".
        const double size = smaller == model.smallerSizes.end() ? 5.0 : smaller->second.first;
        char text[32];
        std::snprintf(text, sizeof text, "%g", size);
        rows.push_back({testName(entry), "shock " + entry + " = uniform " + text + " ;", variable, entry});
    }
    // Element rows shock a single element, so they have no "uniform", and smallerSizes is not
    // consulted. The prefix keeps their names apart from those of the closure's rows.
    for (const std::string& element : model.elements)
        rows.push_back({"element_" + testName(element), "shock " + element + " = 5 ;", entryVariable(element), element});
    return rows;
}

void expectFormulaTableRow(const FormulaTableModel& model, const FormulaTableRow& row,
                           const std::vector<std::string>& synthdbArgs)
{
    const auto values = carriedValues(model.program.manifest);
    const auto more = model.moreSteps.find(row.variable);
    // The folder names the sizes too ("--reg 10" as "-reg10").
    std::string sizes;
    for (const std::string& a : synthdbArgs) sizes += a.starts_with("--") ? "-" + a.substr(2) : a;
    const auto r = runCarriedRow(model.program, "formulatable-" + row.name + sizes, "spread", synthdbArgs,
                                 readCommandClosure(model.exampleCmf).statements, row.shocks,
                                 more == model.moreSteps.end() ? std::vector<int>{2, 4, 6} : more->second.first, values);
    // A failed ASSERT leaves this function at once, which keeps the code below from working on
    // maps that a failed run left empty.
    ASSERT_TRUE(r.failure.empty()) << r.failure;
    const auto results = r.run.results();
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_TRUE(results.has(model.walras));
    const double slack = results[model.walras].values.at(0);
    std::printf("%s %s: %s %.3g\n", model.program.name.c_str(), row.shocks.c_str(), model.walras.c_str(), slack);
    EXPECT_LE(std::fabs(slack), model.walrasTolerance) << model.walras;
    // A known miss without entries covers the family in any row; with entries it covers just the
    // rows listed. The returned text doubles as the flag, so a known miss needs a reason that is
    // not empty to count.
    const auto knownReason = [&](const std::string& family) -> std::string {
        for (const KnownMiss& k : model.known)
            if (k.family == family &&
                (k.entries.empty() || std::find(k.entries.begin(), k.entries.end(), row.entry) != k.entries.end()))
                return k.reason;
        return {};
    };
    std::vector<FamilyMiss> misses = carriedMisses(r, values);
    for (const FlowRelation& relation : model.relations) misses.push_back(relationMiss(r, model.program.manifest, relation));
    for (const FamilyMiss& f : misses) {
        const std::string reason = knownReason(f.family);
        std::printf("%s %s: %s %.3g of %.4g%s (%s)\n", model.program.name.c_str(), row.shocks.c_str(),
                    f.family.c_str(), f.relative, f.scale, reason.empty() ? "" : " [as stated]", f.where.c_str());
        ::testing::Test::RecordProperty(testName(f.family), std::to_string(f.relative));
        // A miss with a stated reason is still printed and recorded above, but no limit is applied
        // to it.
        if (reason.empty()) {
            EXPECT_LE(f.relative, 1e-5) << f.family << ": " << f.where;
        }
    }
    // This comes before the removal below, so that the callback can still read the files of the
    // runs.
    if (model.kept) model.kept(r, values);
    // HasFailure looks at the whole current test, so a failure before this call also keeps the
    // files.
    if (!::testing::Test::HasFailure()) fs::remove_all(fs::path(r.run.directory).parent_path());
}

// Compares two lists in both directions: an ordinary change variable of the manifest must appear
// under relations or unchecked, and a listed name must be such a variable. A model that gains or
// loses one therefore fails until its lists are brought up to date.
void expectEveryOrdinaryChangeAccounted(const FormulaTableModel& model)
{
    std::set<std::string> listed;
    // The insert fails on a name already present, which catches a variable with two relations here
    // and one listed as both checked and unchecked in the next loop.
    for (const FlowRelation& relation : model.relations) EXPECT_TRUE(listed.insert(relation.variable).second) << relation.variable;
    for (const auto& [variable, reason] : model.unchecked) {
        EXPECT_TRUE(listed.insert(variable).second) << variable << " both checked and not";
        EXPECT_FALSE(reason.empty()) << variable;
    }
    const auto ordinary = ordinaryChangeVariables(model.program.manifest);
    for (const std::string& v : ordinary) EXPECT_TRUE(listed.count(v)) << v << ": an ordinary change neither checked nor listed";
    for (const std::string& v : listed)
        EXPECT_NE(std::find(ordinary.begin(), ordinary.end(), v), ordinary.end()) << v << ": no ordinary change the run does not carry";
}

}  // namespace standin::testing
