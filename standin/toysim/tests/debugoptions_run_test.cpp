// What some debug options change, written by a user as "debug options =
// n ;" in toysim's shipped example, toysim started as a process (every
// option the library reads is a row of the option table,
// optiontable_run_test.cpp): the extra pass after each calculation leaves
// the results and the updated data as the run without it gives them, takes
// no share of the shock and leaves no temporary files; the copy of the
// left-hand side for the check after a reuse goes once it has served; the
// compounded percentage shocks are refused with the methods whose passes
// are not equal.  Last, a master's servants: their logs, appended to the
// master's, report no error the run did not meet.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/debugswitches.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

// The switches that stop for a line typed at the terminal.
bool pauses(int option)
{
    const auto row = services::debugSwitch(option);
    return row && row->effect == services::DebugEffect::pause;
}

struct Method {
    const char* name;
    std::vector<std::string> lines;   // replacing the example's
};

const Method kEuler{"euler", {}};
const Method kGragg{"gragg", {"method = gragg ;"}};
const Method kMidpoint{"midpoint", {"method = midpoint ;"}};
const Method kJohansen{"johansen", {"method = johansen ;", "steps = 1 ;"}};

class ToyDebugOptions : public services::testing::RunFixture {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};

    ToyProcessRun run(const std::string& folder, int option, const Method& method,
                      const std::vector<std::string>& more = {})
    {
        std::vector<std::string> lines = method.lines;
        if (option > 0) lines.push_back("debug options = " + std::to_string(option) + " ;");
        lines.insert(lines.end(), more.begin(), more.end());
        const std::string input = option > 0 && pauses(option) ? std::string(2000, '\n') : std::string();
        return runToyProcess(toy, tempPath(folder), lines, false, {}, input);
    }
};

// Gragg's and the midpoint passes differ in length, so the same compounded
// share a pass cannot add up to the shock: refused before anything is
// written under the user's names.
TEST_F(ToyDebugOptions, CompoundedSharesAreRefusedWithUnequalPasses)
{
    for (const Method& method : {kGragg, kMidpoint}) {
        SCOPED_TRACE(method.name);
        const ToyProcessRun r = run(std::string("refused-") + method.name, 43, method);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("%% Debug option 43 compounds each percentage shock over equal passes,"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("which the midpoint and Gragg methods do not make."), std::string::npos);
        EXPECT_NE(r.output.find("(E-Debug option 43 needs equal passes)"), std::string::npos);
        EXPECT_EQ(r.output.find("internal error"), std::string::npos) << r.output;
        const std::string folder = tempPath(std::string("refused-") + method.name);
        for (const char* made : {"toysim.sl4", "basedata-upd.har", "toysim-term.txt"})
            EXPECT_FALSE(fs::exists(folder + "/" + made)) << made;
    }
}

// The extra pass solves once more on each calculation's updated data: with
// one calculation, with three extrapolated (the last pass of the last one
// included) and by Gragg's method, the results, the updated data and the
// terminal data are those of the run without it.
TEST_F(ToyDebugOptions, ExtraPassesLeaveTheResultsAsTheyAre)
{
    struct Case {
        const char* name;
        Method method;
        int calculations;
    };
    const Case cases[] = {
        {"johansen", kJohansen, 1},
        {"euler3", {"euler3", {"steps = 3 ;"}}, 1},
        {"euler246", kEuler, 3},
        {"gragg246", kGragg, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToyProcessRun plain = run(std::string("plain-") + c.name, 0, c.method);
        ASSERT_EQ(plain.exitCode, 0) << plain.output;
        const ToyProcessRun extra = run(std::string("extra-") + c.name, 161, c.method);
        ASSERT_EQ(extra.exitCode, 0) << extra.output;
        std::size_t passes = 0;
        for (std::size_t at = 0; (at = extra.log.find("[Doing extra pass to get updated coefficient values", at)) !=
                                 std::string::npos;
             ++at)
            ++passes;
        EXPECT_EQ(passes, static_cast<std::size_t>(c.calculations));
        const std::string a = tempPath(std::string("plain-") + c.name), b = tempPath(std::string("extra-") + c.name);
        for (const char* file : {"toysim.sl4", "basedata-upd.har"}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(differingHeaders(a + "/" + file, b + "/" + file), std::vector<std::string>{});
        }
        EXPECT_EQ(undatedLines(a + "/toysim-term.txt"), undatedLines(b + "/toysim-term.txt"));
    }
}

// The extra pass forms the coefficients' updated values from the last
// pass's data and ends: it is no step of the calculation and takes no share
// of the shock, so a shock that takes a variable's level to zero over the
// steps (-100 per cent) leaves it nothing to refuse.  With the UDC file
// wanted it writes the values to a temporary file that nothing reads back:
// the run leaves none behind.
TEST_F(ToyDebugOptions, ExtraPassTakesNoShareOfTheShock)
{
    const Method kEuler3{"euler3", {"steps = 3 ;"}};
    for (const Method& method : {kEuler, kJohansen, kEuler3}) {
        for (const bool udc : {false, true}) {
            const std::string name = std::string(method.name) + (udc ? "-udc" : "");
            SCOPED_TRACE(name);
            std::vector<std::string> more = {"shock a_y = -100 4 ;"};
            if (udc) more.push_back("UDC file = yes ;");
            const ToyProcessRun plain = run("plain-" + name, 0, method, more);
            ASSERT_EQ(plain.exitCode, 0) << plain.output;
            const ToyProcessRun extra = run("extra-" + name, 161, method, more);
            ASSERT_EQ(extra.exitCode, 0) << extra.output;
            EXPECT_NE(extra.log.find("[Doing extra pass to get updated coefficient values"), std::string::npos);
            const std::string a = tempPath("plain-" + name), b = tempPath("extra-" + name);
            for (const char* file : {"toysim.sl4", "basedata-upd.har"}) {
                SCOPED_TRACE(file);
                EXPECT_EQ(differingHeaders(a + "/" + file, b + "/" + file), std::vector<std::string>{});
            }
            for (const auto& e : fs::directory_iterator(b)) {
                const std::string ext = e.path().extension().string();
                EXPECT_FALSE(ext.starts_with(".uc")) << e.path();
            }
        }
    }
}

// Debug option 54 copies the left-hand side before each reuse of pivots for
// the check after a failed one: Gragg's passes reuse them step after step,
// and no copy stays in the folder once it has served.
TEST_F(ToyDebugOptions, CopiesOfTheLeftHandSideGo)
{
    const ToyProcessRun r = run("copies", 54, kGragg);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.log.find("[DEBG(54). Copy of the LHS on '"), std::string::npos) << r.log;
    for (const auto& e : fs::directory_iterator(tempPath("copies")))
        EXPECT_NE(e.path().extension(), ".olh") << e.path();
}

// A servant reads its job file as the plain binary file it is: nothing in
// the master's log, which holds the servants' logs, tells of a failed read
// or an error in a run that ended well.
TEST_F(ToyDebugOptions, ServantLogsReportNoErrorOfTheirOwn)
{
    const ToyProcessRun r = run("servants", 0, kEuler, {"servants = 2 ;"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.log.find("[Servant to do multi-step calculation 3 started"), std::string::npos) << r.log;
    for (const char* absent : {"**STOP", "(E-", "Problem in reading the Creation Information", "servant-job.ms0"})
        EXPECT_EQ(r.log.find(absent), std::string::npos) << absent << "\n" << r.log;
}

}  // namespace
