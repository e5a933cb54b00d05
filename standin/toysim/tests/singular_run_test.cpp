// A closure that leaves toysim's left-hand side structurally singular: two
// components of p_x exogenous (c01 in regions r01 and r02) and a_y
// endogenous, so that commodity c01's four equations share three
// endogenous columns.  Run as a process on a copy of the shipped example
// (Euler 2-4-6 extrapolated).  Asked to solve modified equations, the run
// becomes one single-pass calculation: it writes its results and updated
// data, then ends with "E-LHS Structurally Singular" (exit code 1).  Not
// asked, it stops at the solve with the solver's advice.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/simrun.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class ToySingular : public services::testing::RunFixture {
protected:
    // The singular closure in `dir` (the test's folder when empty), with
    // `lines` added and `words` on the command line.
    services::testing::ProcessResult run(bool modify, const std::string& dir = {},
                                         const std::vector<std::string>& lines = {},
                                         const std::vector<std::string>& words = {})
    {
        const fs::path at = dir.empty() ? fs::path(tempDir()) : fs::path(dir);
        fs::create_directories(at);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
            fs::copy_file(e.path(), at / e.path().filename());
        std::string cmf = contents((at / "toysim.cmf").string());
        replace(cmf, "exogenous a_y ;", "exogenous p_x 1 3 ;");
        replace(cmf, "shock a_y = 1 4 ;", "shock p_x 1 3 = 1 4 ;");
        replace(cmf, "subtotal a_y 1 = shift of the first commodity ;\n", "");
        if (modify) cmf += "structurally singular solve modified equations = yes ;\n";
        // A line replaces the example's statement of its keyword, or is added.
        for (const std::string& l : lines) {
            const std::string key = "\n" + l.substr(0, l.find(" =") + 2);
            const std::size_t at = cmf.find(key);
            if (at == std::string::npos) cmf += l + "\n";
            else cmf.replace(at + 1, cmf.find('\n', at + 1) - at, l + "\n");
        }
        {
            std::ofstream out(at / "toysim.cmf", std::ios::binary | std::ios::trunc);
            out << cmf;
        }
        services::testing::ProcessStart start = toysim::testing::toysimIn(at);
        start.args.insert(start.args.end(), words.begin(), words.end());
        return services::testing::runProcess(start);
    }
    std::string log() { return contents(tempPath("toysim.log")); }
};

TEST_F(ToySingular, ModifiedEquationsGiveOnePassThenTheError)
{
    const auto r = run(true);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    // In order: the one pass of the reduced run, its update, the report
    // of the normal end and the error.
    std::size_t at = 0;
    for (const char* line : {"Beginning pass number 1 of 2-pass calculation.",
                             "Have modified the 1 equations above and will now",
                             "(Beginning the update after pass 1 of this 1-pass calculation.)",
                             "LHS Matrix was structurally singular and have",
                             "Keep this in mind when looking at the simulation", "(ERROR RETURN FROM ROUTINE: PQPROG)",
                             "(E-LHS Structurally Singular)", "(The program terminated with an error.)"}) {
        const std::size_t next = l.find(line, at);
        EXPECT_NE(next, std::string::npos) << line << "\n" << l;
        if (next != std::string::npos) at = next;
    }
    // No second pass, no later calculation, no extrapolation.
    for (const char* line : {"Beginning pass number 2", "4-pass calculation", "Beginning the extrapolation"})
        EXPECT_EQ(l.find(line), std::string::npos) << line;
    // The results and the updated data were written before the error.
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("toysim.sl4"));
    EXPECT_TRUE(sl4.readable) << r.output;
    EXPECT_TRUE(sl4.has("CUMS"));
    EXPECT_EQ(harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "VOM_").values.size(), 6u);
    // The variable left undetermined and the equation left unused are
    // named by their components, in the report and on the Solution file.
    startRun();   // the readers of the test's own need a run's flags
    const auto nameOf = [](const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
    const std::vector<std::string> equations = harray::testing::readStrings(tempPath("toysim.sl4"), "STSE");
    const std::vector<std::string> variables = harray::testing::readStrings(tempPath("toysim.sl4"), "STSV");
    ASSERT_EQ(equations.size(), 1u);
    ASSERT_EQ(variables.size(), 1u);
    EXPECT_EQ(nameOf(equations[0]).rfind("E_", 0), 0u) << equations[0];
    EXPECT_NE(nameOf(equations[0]).find("(\"c01\""), std::string::npos) << equations[0];
    EXPECT_NE(nameOf(variables[0]).find("(\"c0"), std::string::npos) << variables[0];
    EXPECT_NE(l.find("to solve for variable \"" + nameOf(variables[0]) + "\"."), std::string::npos) << l;
    EXPECT_NE(l.find("Equation \"" + nameOf(equations[0]) + "\" would not be used."), std::string::npos) << l;
}

TEST_F(ToySingular, WithoutModificationTheSolveStopsTheRun)
{
    const auto r = run(false);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string l = log();
    for (const char* line : {"LHS Matrix is structurally singular. If you would",
                             "\"structurally singular solve modified equations = yes ;\"",
                             "(ERROR RETURN FROM ROUTINE: PQPROG)"})
        EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
    EXPECT_EQ(l.find("E-LHS Structurally Singular"), std::string::npos);
    // The incomplete Solution file goes.
    EXPECT_FALSE(fs::exists(tempPath("toysim.sl4")));
}

// The one pass ends the run as it ends alone whatever else the Command
// file asks: more subintervals, automatic accuracy (with a command-line
// rejection of subinterval 1 beside it), servants.  Each run makes the one
// pass, ends with "E-LHS Structurally Singular" and gives its results and
// updated data their final names, value for value those of the run alone
// with the same first subinterval.  The pass is the first step of it, and
// holds that step's share of the shocks: the whole by Johansen's method,
// half of it in Euler's or Gragg's 2 steps, a quarter in 2 steps of two
// subintervals (automatic accuracy's two by default).  Every result of the
// Solution file, the backsolved ones too, is that share of Johansen's, and
// the last lines say the share.
// No servant folder is left: those a run with servants made at its start
// held nothing when the pass ended the run, and went, said so.
// (Before, automatic accuracy went on to a subinterval 2 that found no data
// to start from, the rejection redid the pass on a work file gone, and the
// servants were started on files the one pass never made.  Then no line
// said the share, automatic accuracy said the pass was accurate and the
// simulation complete, the backsolves of two subintervals took half the
// shocks where the solution held a quarter, and the empty servant folders
// stayed "for inspection".)
TEST_F(ToySingular, TheOnePassEndsTheRunWhateverElseTheCommandFileAsks)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> words;
        const char* like;   // the case whose results and updated data it gives
        float share;        // of each shock, in its results
        const char* said;   // in the last lines, of the share
        std::vector<std::string> kept = {};   // the versions of the data it keeps
    };
    const char* const half = "The results and updated data hold 50.000000 percent of each";
    const char* const quarter = "The results and updated data hold 25.000000 percent of each";
    const Case cases[] = {
        {"Johansen", {"method = johansen ;", "steps = 1 ;"}, {}, "Johansen", 1.0f,
         "The results and updated data hold the whole of each shock."},
        {"alone", {}, {}, "alone", 0.5f, half},
        {"Gragg", {"method = gragg ;"}, {}, "Gragg", 0.5f, half},
        {"two subintervals", {"subintervals = 2 ;"}, {}, "two subintervals", 0.25f, quarter},
        {"automatic accuracy", {"automatic accuracy = yes ;"}, {}, "two subintervals", 0.25f, quarter},
        {"automatic accuracy, subinterval 1 rejected", {"automatic accuracy = yes ;"}, {"-aaflsi=1"},
         "two subintervals", 0.25f, quarter},
        {"two servants", {"servants = 2 ;"}, {}, "alone", 0.5f, half},
        // The one pass is calculation 1: SUP keeps its updated data, each
        // file's (before, the updated terminal data's alone).
        {"SUP", {"SUP = all ;"}, {}, "alone", 0.5f, half, {"basedata-upd.ud5", "toysim-term.ud5"}},
    };
    startRun();   // the Solution file's reader needs a run's flags
    standin::testing::SolutionResults whole;   // Johansen's, the first case's
    for (const Case& c : cases) {
        const fs::path alone = tempPath(c.like);
        SCOPED_TRACE(c.name);
        const fs::path dir = tempPath(c.name);
        const auto r = run(true, dir.string(), c.lines, c.words);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const std::string l = contents((dir / "toysim.log").string());
        for (const char* line : {"Have modified the 1 equations above and will now",
                                 "(Beginning the update after pass 1 of this 1-pass calculation.)", c.said,
                                 "(E-LHS Structurally Singular)",
                                 "(Its files have their new names: each was written whole before the run failed.)"})
            EXPECT_NE(l.find(line), std::string::npos) << line << "\n" << l;
        for (const char* line : {"Beginning pass number 2", "Beginning subinterval number 2", "Redoing subinterval",
                                 "UNABLE TO OPEN", "ERROR REWINDING FILE", "Unable to copy file", "servant started",
                                 "accuracy was", "Now have completed"})
            EXPECT_EQ(l.find(line), std::string::npos) << line << "\n" << l;
        for (const char* file : {"toysim.sl4", "basedata-upd.har"}) {
            // Where and how each run was started, and its method, differ.
            std::vector<std::string> differ =
                harray::testing::differingHeaders((alone / file).string(), (dir / file).string());
            std::erase_if(differ, [](const std::string& h) { return h == "WDIR" || h == "CMDL" || h == "VDSC"; });
            EXPECT_EQ(differ, std::vector<std::string>{}) << file;
        }
        // The share of Johansen's results, the backsolved ones too.
        const auto results = standin::testing::readSolution((dir / "toysim.sl4").string());
        if (whole.variables.empty()) whole = results;
        ASSERT_TRUE(whole.readable && results.readable) << whole.why << results.why;
        ASSERT_EQ(results.all.size(), whole.all.size());
        std::size_t nonzero = 0;
        for (const auto& v : results.variables) {
            const auto& w = whole[v.name];
            ASSERT_EQ(v.values.size(), w.values.size()) << v.name;
            for (std::size_t i = 0; i < v.values.size(); ++i) {
                EXPECT_NEAR(v.values[i], c.share * w.values[i], 1e-6 * (1.0 + std::abs(w.values[i])))
                    << v.name << " component " << v.components[i];
                nonzero += w.values[i] != 0.0f;
            }
        }
        EXPECT_TRUE(results.has("f_z") && nonzero > 0);
        EXPECT_TRUE(fs::exists(dir / "toysim-term.txt"));
        // No servant started, and no servant folder left: those the run
        // made at its start held nothing, and went, said so.
        EXPECT_FALSE(fs::exists(dir / "toysim-ms2") || fs::exists(dir / "toysim-ms3")) << c.name;
        const bool servants = std::find(c.lines.begin(), c.lines.end(), "servants = 2 ;") != c.lines.end();
        EXPECT_EQ(l.find("(This failed run's servant folders 'toysim-ms2' and 'toysim-ms3' held nothing, and are "
                         "removed.)") != std::string::npos,
                  servants)
            << l;
        std::vector<std::string> versions;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_FALSE(name.ends_with(".failed")) << e.path();
            if (name.find(".ud") != std::string::npos) versions.push_back(name);
        }
        std::sort(versions.begin(), versions.end());
        EXPECT_EQ(versions, c.kept);
        if (!c.kept.empty()) {
            EXPECT_EQ(harray::testing::differingHeaders((dir / "basedata-upd.har").string(),
                                                        (dir / "basedata-upd.ud5").string()),
                      std::vector<std::string>{});
        }
    }
}

}  // namespace
