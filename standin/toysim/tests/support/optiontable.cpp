/*
 * Checks a table of debug options against runs of a toy program. One walk makes a base run without
 * any option, then one run per selected row in a folder of its own, and judges each row by its
 * declared effect and scope: refused, stopped early, failed, solved within a tolerance, or
 * finished with the same results. The base run comes first because its output files and folder
 * listing are the yardstick for the rows. Folders of rows that pass are removed as the walk goes
 * on.
 */
#include "standin/toysim/tests/support/optiontable.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace toysim::testing {

namespace fs = std::filesystem;
using services::DebugEffect;
using services::DebugSwitch;

namespace {

struct TableWalk {
    ToyProgram toy;
    // Parent of the base run's folder "without" and of the rows' folders, such as "o110" for
    // option 110.
    std::string folder;
    TableMethod method;
    std::vector<std::string> more;
    bool largeModel = false;
};

std::set<std::string> folderNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Keeps failure messages short: of 5000 characters the last 3000 are returned, and a text of 3000
// or fewer comes back whole.
std::string tail(const std::string& text)
{
    return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

// The outputs of the toy's runs under the user's names.
struct Outputs {
    std::string solution, updated, terminal;
};

// Builds paths only and does not look whether the files exist. The updated data's name is fixed,
// so an example walked here has to write basedata-upd.har whatever the toy is called.
Outputs outputsOf(const TableWalk& w, const std::string& folder)
{
    return {folder + "/" + w.toy.name + ".sl4", folder + "/basedata-upd.har", folder + "/" + w.toy.name + "-term.txt"};
}

// The largest difference of the real arrays of two Header Array files (the
// run records "XX.." left out), relative to the larger of 1 and the value,
// and the header where it is; infinity where an array is missing from the
// second or has another size.
std::pair<double, std::string> largestDifference(const std::string& a, const std::string& b)
{
    std::pair<double, std::string> most{0.0, ""};
    for (const std::string& h : harray::testing::readHeaderArrayContents(a).headers) {
        if (h.starts_with("XX")) continue;
        const harray::testing::LabelledRealArray x = harray::testing::readLabelledRealArray(a, h);
        if (!x.readable) continue;   // a character or integer array
        const harray::testing::LabelledRealArray y = harray::testing::readLabelledRealArray(b, h);
        if (!y.readable || y.values.size() != x.values.size()) return {INFINITY, h};
        for (std::size_t k = 0; k < x.values.size(); ++k) {
            // Small values are measured absolutely and large ones relatively: 0.5 against 0.51
            // gives 0.01, while 200 against 200.01 gives 0.01 / 200 = 0.00005.
            const double v = x.values[k], d = std::fabs(v - y.values[k]) / std::max(1.0, std::fabs(v));
            if (d > most.first) most = {d, h};
        }
    }
    return most;
}

}  // namespace

// A row's own bound counts only on the large model and only when it is above zero; a bound of 0
// means the common tolerance.
double solveTolerance(const DebugSwitch& row, bool largeModel)
{
    return largeModel && row.largeModelBound > 0.0 ? row.largeModelBound : kTableSolveTolerance;
}

// Fault rows belong to the large model even without a bound, since what is judged there is how the
// run ends.
bool largeModelRow(const DebugSwitch& row)
{
    return row.largeModelBound > 0.0 || row.effect == DebugEffect::fault;
}

const std::vector<TableMethod>& tableMethods()
{
    // The flag at the end is unequalPasses, which makes the walk expect a refusal from options
    // that need equal passes. Euler adds no statements, so that run keeps the method of the
    // example's own Command file.
    static const std::vector<TableMethod> methods = {
        {"johansen", {"method = johansen ;", "steps = 1 ;"}, false},
        {"euler", {}, false},
        {"midpoint", {"method = midpoint ;"}, true},
        {"gragg", {"method = gragg ;"}, true},
    };
    return methods;
}

void PrintTo(const TableShard& shard, std::ostream* out) { *out << shard.name; }

void walkShard(const ToyProgram& toy, const std::string& folder, const TableShard& shard)
{
    TableWalk w{toy, folder, {}, shard.more, shard.largeModel};
    for (const TableMethod& m : tableMethods())
        if (m.name == shard.method) w.method = m;
    std::vector<DebugSwitch> rows;
    for (const DebugSwitch& s : services::kDebugSwitches)
        if (shard.keep(s)) rows.push_back(s);

    // Starting from nothing matters twice: old files would count as strays in the folder check,
    // and copy_file below fails when its target already exists.
    fs::remove_all(w.folder);
    // Option 0 stands for no option and adds no statement, so a row's Command file differs from
    // the base run's by its debug line alone. Only pausing rows are given the newlines.
    const auto run = [&](const std::string& name, int option, bool pause) {
        std::vector<std::string> lines = w.method.lines;
        lines.insert(lines.end(), w.more.begin(), w.more.end());
        if (option > 0) lines.push_back("debug options = " + std::to_string(option) + " ;");
        return runToyProcess(w.toy, w.folder + "/" + name, lines, false, {},
                             pause ? std::string(20000, '\n') : std::string());
    };
    const std::string baseFolder = w.folder + "/without";
    const ToyProcessRun base = run("without", 0, false);
    // Without a base run there is nothing to compare with, so the walk ends here; the assertion
    // returns from this function only, not from its caller.
    ASSERT_EQ(base.exitCode, 0) << tail(base.output);
    const Outputs was = outputsOf(w, baseFolder);
    const std::set<std::string> baseNames = folderNames(baseFolder);

    for (const DebugSwitch& s : rows) {
        const std::string name = "o" + std::to_string(s.number);
        const std::string folder = w.folder + "/" + name;
        SCOPED_TRACE("debug options = " + std::to_string(s.number) + " ; (" + std::string(s.name) + ", " +
                     std::string(s.does) + ") with " + w.method.name);
        if (s.effect == DebugEffect::stop) {
            // The folder holds an earlier run's results, which a run that
            // stops before its own keeps under their names.
            fs::create_directories(folder);
            for (const std::string& earlier : {was.solution, was.updated, was.terminal})
                fs::copy_file(earlier, fs::path(folder) / fs::path(earlier).filename());
        }
        const ToyProcessRun r = run(name, s.number, s.effect == DebugEffect::pause);
        const Outputs now = outputsOf(w, folder);
        EXPECT_EQ(r.output.find("internal error"), std::string::npos) << tail(r.output);
        bool clean = true;
        // This case is tested ahead of the effects, so a solve row that needs equal passes is
        // expected to be refused under midpoint or gragg instead of being compared.
        if ((s.scope & services::kScopeEqualPasses) != 0 && w.method.unequalPasses) {
            // Refused before anything is written under the user's names.
            clean = r.exitCode == 1 && r.output.find("(E-Debug option " + std::to_string(s.number) +
                                                     " needs equal passes)") != std::string::npos;
            EXPECT_TRUE(clean) << r.exitCode << "\n" << tail(r.output);
            for (const std::string& made : {now.solution, now.updated, now.terminal})
                EXPECT_FALSE(fs::exists(made)) << made;
        } else if (s.effect == DebugEffect::stop) {
            EXPECT_NE(r.output.find("(This run has no results"), std::string::npos) << tail(r.output);
            // The kept files began as copies of the base run's, so equal bytes show that the
            // stopped run did not replace them.
            for (const auto& [earlier, kept] : {std::pair{was.solution, now.solution}, std::pair{was.updated, now.updated},
                                                std::pair{was.terminal, now.terminal}})
                EXPECT_EQ(services::testing::fileBytes(earlier), services::testing::fileBytes(kept)) << kept << " is no longer the earlier run's";
            // HasFailure covers the whole test so far, so one failed row also keeps the folders of
            // the rows after it.
            clean = !::testing::Test::HasFailure();
        } else if (s.effect == DebugEffect::fault && r.exitCode != 0) {
            clean = r.exitCode == 1;
            EXPECT_EQ(r.exitCode, 1) << tail(r.output);
            for (const std::string& made : {now.solution, now.updated, now.terminal})
                EXPECT_FALSE(fs::exists(made)) << made;
        } else {
            clean = r.exitCode == 0 && r.log.find("(The program has completed without error.)") != std::string::npos;
            EXPECT_TRUE(clean) << r.exitCode << "\n" << tail(r.output);
            if (s.effect == DebugEffect::solve) {
                const double tolerance = solveTolerance(s, w.largeModel);
                EXPECT_EQ(harray::testing::differingArrays(was.solution, now.solution, tolerance),
                          std::vector<std::string>{});
                EXPECT_EQ(harray::testing::differingArrays(was.updated, now.updated, tolerance),
                          std::vector<std::string>{});
                // The figures are printed even when a difference exceeds the bound, because clean
                // here tells only that the run completed, and so that its files can be read.
                if (w.largeModel && clean) {
                    const auto [results, inResults] = largestDifference(was.solution, now.solution);
                    const auto [data, inData] = largestDifference(was.updated, now.updated);
                    std::printf("[ figures  ] %s debug options = %d ; with %s: results %.1e (%s), updated data "
                                "%.1e (%s), bound %.0e\n",
                                fs::path(w.toy.example).filename().c_str(), s.number, w.method.name.c_str(), results,
                                inResults.c_str(), data, inData.c_str(), tolerance);
                }
            } else if ((s.scope & services::kScopeOtherFileForm) == 0) {
                // A report may add to the Solution file; what it had stays.
                std::vector<std::string> changed;
                for (const std::string& h : differingHeaders(was.solution, now.solution))
                    if (!h.ends_with("(only in the second)")) changed.push_back(h);
                EXPECT_EQ(changed, std::vector<std::string>{});
                EXPECT_EQ(differingHeaders(was.updated, now.updated), std::vector<std::string>{});
                EXPECT_EQ(undatedLines(was.terminal), undatedLines(now.terminal));
            }
        }
        if ((s.scope & services::kScopeKeepsFiles) == 0) {
            std::vector<std::string> left;
            // A run that fails keeps what it wrote under failed names only.
            const bool failed = r.exitCode != 0;
            // Names are compared with the base run's folder, so logs and other files that both
            // runs leave are not strays.
            for (const std::string& n : folderNames(folder))
                if (!baseNames.contains(n) && !(failed && n.ends_with(".failed"))) left.push_back(n);
            EXPECT_EQ(left, std::vector<std::string>{}) << "files the run without the option does not leave";
            clean = clean && left.empty();
        }
        if (clean && !::testing::Test::HasFailure()) fs::remove_all(folder);
    }
    // A shard that selects no rows still makes its base run and reports 0 rows here.
    std::cout << "[ table    ] " << rows.size() << " rows with " << w.method.name << ":";
    for (const DebugSwitch& s : rows) std::cout << " " << s.number;
    std::cout << "\n";
}

}  // namespace toysim::testing
