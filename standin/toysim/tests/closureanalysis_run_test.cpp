// Runs that end after the top of the Solution file: closure analysis
// ("simulation = analyse-closure ;", and "policy-closure-analyse" from
// a base analysis) skips every submatrix, writes the SLC
// file and the Solution file's closure with zero results and ends with its
// error, forgiving the errors of a closure that is not right; the
// developer method "path" (offered by debug switch 130) ends normally
// after the SLC file and the Solution file's top.  toysim runs as a
// process on its shipped example; the path run's transitions are golden.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/toysim.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;

class ToyClosureAnalysis : public services::testing::RunFixture {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(ToyClosureAnalysis, SkipsTheSubmatricesAndEndsWithTheClosureOnTheSolutionFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool closureErrors;
    };
    for (const Case& c : {Case{"closure as the example's", {"simulation = analyse-closure ;"}, false},
                          // Two exogenous variables: the closure has too
                          // many exogenous components, forgiven here.
                          Case{"closure in error", {"simulation = analyse-closure ;", "exogenous a_y p_y ;"}, true}}) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath(c.closureErrors ? "wrong" : "right");
        const ToyProcessRun run = runToyProcess(toy, dir, c.lines);
        EXPECT_EQ(run.exitCode, 1) << run.log;
        EXPECT_TRUE(has(run.log, R"([This is "simulation = analyse-closure ;" run so skipping submatrices.])")) << run.log;
        EXPECT_TRUE(has(run.log, R"(%% Have now completed the "simulation = analyse-closure ;" case.)"));
        EXPECT_TRUE(has(run.log, "(E-Solution contains closure and zero endogenous values)"));
        EXPECT_FALSE(has(run.log, "Submatrix for variable"));
        EXPECT_FALSE(has(run.log, "Calculating the LU decomposition"));
        EXPECT_EQ(has(run.log, R"(%% Since you have "simulation = closure-only ;" in your Command file,)"),
                  c.closureErrors);
        const auto sl4 = harray::testing::readHeaderArrayContents(dir + "/toysim.sl4");
        ASSERT_TRUE(sl4.readable);
        for (const char* h : {"VARS", "SHCK", "CUMS", "ANCL"}) EXPECT_TRUE(sl4.has(h)) << h;
        const auto cums = harray::testing::readLabelledRealArray(dir + "/toysim.sl4", "CUMS");
        for (float v : cums.values) EXPECT_EQ(v, 0.0f);
        EXPECT_TRUE(harray::testing::readHeaderArrayContents(dir + "/toysim.slc").readable);
    }
}

// Policy closure analysis takes its base closure from an earlier
// closure-analysis Solution file and skips the submatrices in the same
// way; it forgives no closure error of its own.
TEST_F(ToyClosureAnalysis, PolicyClosureAnalysisStartsFromABaseAnalysis)
{
    const std::string base = tempPath("base");
    ASSERT_EQ(runToyProcess(toy, base, {"simulation = analyse-closure ;"}).exitCode, 1);
    const std::string dir = tempPath("policy");
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(base + "/toysim.sl4", dir + "/base.sl4");
    const ToyProcessRun run =
        runToyProcess(toy, dir, {"simulation = policy-closure-analyse ;", "base analyse-closure file = base.sl4 ;"});
    EXPECT_EQ(run.exitCode, 1) << run.log;
    EXPECT_TRUE(has(run.log, R"([This is "simulation = policy-closure-analyse ;" run so skipping submatrices.])"))
        << run.log;
    EXPECT_TRUE(has(run.log, "(E-Solution contains closure and zero endogenous values)"));
    EXPECT_FALSE(has(run.log, "Submatrix for variable"));
    EXPECT_TRUE(harray::testing::readHeaderArrayContents(dir + "/toysim.sl4").has("ANCL"));
}

TEST_F(ToyClosureAnalysis, APathRunEndsAfterTheSolutionFilesTop)
{
    const std::string dir = tempPath("path");
    ToyProcessRun run = runToyProcess(toy, dir, {"method = path ;"});
    // Without debug switch 130 the method is not offered.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.output, "Unexpected input 'path'")) << run.output;
    std::filesystem::remove_all(dir);
    run = runToyProcess(toy, dir, {"method = path ;"}, false, {"-deb=130"});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_TRUE(has(run.log, "(Doing a single 1-step path solution.)"));
    EXPECT_TRUE(has(run.log, "(The program has completed without error.)"));
    EXPECT_FALSE(has(run.log, "Calculating the LU decomposition"));
    const auto sl4 = harray::testing::readHeaderArrayContents(dir + "/toysim.sl4");
    ASSERT_TRUE(sl4.readable);
    EXPECT_TRUE(sl4.has("VARS"));
    EXPECT_TRUE(sl4.has("SHCK"));
    EXPECT_FALSE(sl4.has("CUMS"));
    EXPECT_TRUE(harray::testing::readHeaderArrayContents(dir + "/toysim.slc").readable);
}

// The path run's road, stage by stage: the preliminary pass and its
// sizing, pass 1's statements and equations, the top of the Solution file
// after the solve's start, then the normal end from the run's totals.
class ToyPathRoad : public services::testing::RunFixture {};

TEST_F(ToyPathRoad, StagesOfAPathRun)
{
    enterTempDir();
    std::filesystem::copy_file(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
    std::ofstream(tempPath("run.cmf")) << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
                                          "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
                                          "solution file = run ;\n"
                                          "verbal description = path ;\nmethod = path ;\nexogenous a_y ;\n"
                                          "rest endogenous ;\nshock a_y = 1 4 ;\n";
    std::vector<driver::Transition> log;
    driver::observeTransitions(&log);
    services::setProgramArguments({"-cmf", "run.cmf", "-deb=130"});
    const int code = expectExit([&] { driver::runProgram(toysim::descriptor(toysim::Toy::sim)); });
    driver::observeTransitions(nullptr);
    ASSERT_EQ(code, 0) << terminalText();
    std::vector<std::string> lines;
    for (const driver::Transition& t : log) lines.push_back(driver::formatTransition(t));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "subinterval head ksint=0 kmstsl=0 pass=0 counter=0 isextp=0 entries=0",
                         "subinterval body ksint=1 kmstsl=0 pass=0 counter=0 isextp=0 entries=0",
                         "multi-step head ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "pass head ksint=1 kmstsl=1 pass=-1 counter=-1 isextp=0 entries=1",
                         "pass entry ksint=1 kmstsl=1 pass=-1 counter=-1 isextp=0 entries=1",
                         "pass set-up ksint=1 kmstsl=1 pass=0 counter=-1 isextp=0 entries=1",
                         "reads and formulas ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "extra statements ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "memory sizing ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "pass tail ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "pass head ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "pass entry ksint=1 kmstsl=1 pass=0 counter=0 isextp=0 entries=1",
                         "pass set-up ksint=1 kmstsl=1 pass=1 counter=0 isextp=0 entries=1",
                         "reads and formulas ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
                         "extra statements ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
                         "equations ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
                         "after equations ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1",
                         "normal end ksint=1 kmstsl=1 pass=1 counter=1 isextp=0 entries=1 entry=from totals",
                     }))
        << terminalText();
}

}  // namespace
