// The debug options of the LU decomposition and of the passes, written by a
// user as "debug options = n ;", one statement a run, korvane started as a
// process on its micro base with the manifest's closure and shock (the
// import tax cut): each run ends well, or with the option's own refusal
// (exit 1 and its message), never as an internal error.  The options of
// the MA48 reports (49, 50) write the whole report at the log's width, the
// one that keeps the pivot section for the analysis (53) keeps it also when
// a pass modified the pivot information, and the extra pass after each
// calculation (161) leaves the results and the updated data as they are.
// Option 154, the diagonal pivots of the analysis, is left out: on korvane
// it asks for more memory than a test may take.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

struct MethodChoice {
    const char* name;
    Method method;
    std::vector<int> steps;
    std::vector<std::string> lines;
};

const MethodChoice kGragg{"gragg", Method::gragg, {2, 4, 6}, {}};
const MethodChoice kEuler{"euler", Method::euler, {2, 4, 6}, {}};
const MethodChoice kMidpoint{"midpoint", Method::gragg, {2, 4, 6}, {"method = midpoint ;"}};
const MethodChoice kJohansen{"johansen", Method::johansen, {}, {}};

struct OptionCase {
    int option;
    MethodChoice method;
    int exitCode = 0;
    std::string message;   // the refusal's, when exitCode is 1
};

class KorvaneDebugOptions : public services::testing::RunFixture {
protected:
    SimRun run(const std::string& folder, int option, const MethodChoice& m)
    {
        const CommandKeys keys = manifestCommandKeys();
        SimInput in;
        in.closure = keys.closure;
        in.shocks = keys.shocks;
        in.sim.method = m.method;
        in.sim.steps = m.steps;
        in.sim.lines = m.lines;
        if (option > 0) in.sim.debugOptions = {option};
        // The pauses wait for a line each (a servant's pass them).
        const bool pauses = option == 135 || option == 136 || option == 142;
        const std::string input = pauses ? std::string(20000, '\n') : std::string();
        return runSimulation(tempPath(folder), in,
                             [&](const SimRun& r, const std::vector<std::string>& args, std::string& output) {
                                 services::testing::ProcessStart start;
                                 start.program = r.program.executable;
                                 start.args = args;
                                 start.directory = r.directory;
                                 start.input = input;
                                 // Beside the run's folder: the run leaves nothing there.
                                 start.inputDirectory = tempPath("input-" + folder);
                                 std::filesystem::create_directories(start.inputDirectory);
                                 const auto result = services::testing::runProcess(start);
                                 output = result.output;
                                 return result.exitCode;
                             });
    }
};

TEST_F(KorvaneDebugOptions, EachOptionEndsAsItShould)
{
    const std::string refusal = "E-Debug option 43 needs equal passes";
    const OptionCase cases[] = {
        {43, kEuler, 0, ""},
        {43, kJohansen, 0, ""},
        {43, kGragg, 1, refusal},
        {43, kMidpoint, 1, refusal},
        {49, kGragg, 0, ""},
        {50, kGragg, 0, ""},
        {50, kJohansen, 0, ""},
        {53, kGragg, 0, ""},
        {53, kEuler, 0, ""},
        {110, kGragg, 0, ""},
        {135, kGragg, 0, ""},
        {149, kGragg, 0, ""},
        {161, kGragg, 0, ""},
        {161, kJohansen, 0, ""},
    };
    for (const OptionCase& c : cases) {
        const std::string name = std::to_string(c.option) + c.method.name;
        SCOPED_TRACE("debug options = " + std::to_string(c.option) + " ; with " + c.method.name);
        const SimRun r = run("o" + name, c.option, c.method);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        if (c.exitCode == 0) {
            EXPECT_EQ(r.missingInLog({"(The program has completed without error.)"}), "");
            EXPECT_EQ(runLeftovers(r), "");
        } else {
            EXPECT_NE(r.output.find("(" + c.message + ")"), std::string::npos) << r.output;
            EXPECT_FALSE(std::filesystem::exists(r.solutionFile()));
        }
        EXPECT_EQ(r.output.find("internal error"), std::string::npos);
    }
}

// With servants: a servant passes the pauses of the LU routines (135,
// 136) and of the passes (142), its log saying so, and option 145's
// servants on calculations 1 and 2 give the serial run's results.
TEST_F(KorvaneDebugOptions, WithServantsThePausesPassAndCalculation1MayBeAServants)
{
    const MethodChoice served{"gragg-servants", Method::gragg, {2, 4, 6}, {"servants = 2 ;"}};
    struct Case {
        int option;
        bool servantsPause;
    };
    for (const Case c : {Case{135, true}, Case{136, true}, Case{142, true}, Case{145, false}}) {
        SCOPED_TRACE(c.option);
        const SimRun r = run("servants" + std::to_string(c.option), c.option, served);
        ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
        EXPECT_EQ(r.missingInLog({"(The program has completed without error.)"}), "");
        EXPECT_EQ(r.log.find("[A servant does not pause: it has no terminal. Going on.]") != std::string::npos,
                  c.servantsPause);
        EXPECT_EQ(r.log.find("(E-"), std::string::npos);
        EXPECT_EQ(runLeftovers(r), "");
        if (c.option != 145) continue;
        EXPECT_EQ(r.missingInLog({"[Servant to do multi-step calculation 1 started",
                                  "[Servant to do multi-step calculation 2 started",
                                  "[Skipping rest of first multi-step calc since will be done by a servant.]"}),
                  "");
        const SimRun serial = run("serial145", 0, kGragg);
        ASSERT_EQ(serial.exitCode, 0) << serial.output;
        std::string where;
        EXPECT_LE(distance(serial.results(), r.results(), &where), 1e-4) << where;
    }
}

// The MA48 reports of every factorisation at print level 4 go to the log
// whole: the lists of a full block and the value and index pairs of the
// columns are broken into lines of the log's width.
TEST_F(KorvaneDebugOptions, FullReportsFitTheLog)
{
    const SimRun r = run("reports", 50, kJohansen);
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
    EXPECT_EQ(r.missingInLog({" Entering MA48B with", " Leaving MA48B with", " Factorized matrix by blocks"}), "");
    std::size_t longest = 0, from = 0;
    for (std::size_t to; (to = r.log.find('\n', from)) != std::string::npos; from = to + 1)
        longest = std::max(longest, to - from);
    EXPECT_LE(longest, 80u);
}

// Option 53 and the extra passes change how the run gets its results, not
// the results: those of the run without the option.  The extra passes
// solve once more but neither accumulate nor update; the pivots they keep
// for the next calculation move its results by rounding only.
TEST_F(KorvaneDebugOptions, ResultsAreThoseOfTheRunWithoutTheOption)
{
    struct Case {
        int option;
        MethodChoice method;
        double tolerance;
    };
    for (const Case& c : {Case{161, kGragg, 1e-6}, Case{161, kJohansen, 0.0}, Case{53, kGragg, 1e-4}}) {
        const std::string name = std::to_string(c.option) + c.method.name;
        SCOPED_TRACE(name);
        const SimRun plain = run("plain" + name, 0, c.method);
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        const SimRun with = run("with" + name, c.option, c.method);
        ASSERT_EQ(with.exitCode, 0) << with.output.substr(with.output.size() > 3000 ? with.output.size() - 3000 : 0);
        const SolutionResults a = plain.results(), b = with.results();
        ASSERT_TRUE(a.readable && b.readable) << a.why << b.why;
        EXPECT_LE(distance(a, b), c.tolerance);
        EXPECT_EQ(differingArrays(plain.updatedData(), with.updatedData(), c.tolerance), std::vector<std::string>{});
    }
}

}  // namespace
