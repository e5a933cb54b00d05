// Every debug option that the linear-system, multi-step and main-program
// layers read, written by a user as "debug options = n ;" in toysim's
// shipped example, one statement a run, toysim started as a process: each
// run ends well (exit 0), or with the option's own refusal (exit 1 and its
// message), never as an internal error.  The options that pause for the
// user get the answers they wait for.  Then what the options change: the
// extra pass after each calculation leaves the results and the updated data
// as the run without it gives them, and the compounded percentage shocks are
// refused with the methods whose passes are not equal.  Last, a master's
// servants: their logs, appended to the master's, report no error the run
// did not meet.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

// The switches the layers test, in increasing order.
const std::vector<int> kOptions = {
    1,   3,   6,   7,   8,   10,  11,  12,  20,  24,  26,  27,  29,  30,  31,  32,  33,  34,  36,  38,
    42,  43,  44,  46,  47,  48,  49,  50,  53,  54,  64,  71,  72,  73,  74,  77,  81,  84,  90,  92,
    93,  94,  95,  98,  100, 104, 106, 107, 108, 109, 112, 113, 114, 115, 116, 117, 119, 120, 121, 122,
    123, 124, 125, 127, 128, 129, 131, 132, 133, 134, 135, 136, 137, 138, 140, 141, 142, 143, 145, 147,
    148, 149, 151, 152, 153, 154, 160, 161, 164, 165, 166, 167, 169, 170, 171, 173, 177, 178, 179, 180,
    181, 182, 183, 184, 186, 187, 188, 189, 190, 191, 192, 193, 194, 202, 203, 204, 205, 206, 207,
};

// The switches that stop for a line typed at the terminal ("C/R to
// continue") before the LU routines and in a master.
bool pauses(int option) { return option == 135 || option == 136 || option == 142; }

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

TEST_F(ToyDebugOptions, EveryOptionEndsTheRunWell)
{
    for (const int option : kOptions) {
        // Only the compounded shocks name the methods they work with.
        const std::vector<Method> methods =
            option == 43 ? std::vector<Method>{kEuler, kJohansen} : std::vector<Method>{kEuler};
        for (const Method& method : methods) {
            SCOPED_TRACE("debug options = " + std::to_string(option) + " ; with " + method.name);
            const std::string folder = "o" + std::to_string(option) + method.name;
            const ToyProcessRun r = run(folder, option, method);
            EXPECT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
            EXPECT_NE(r.log.find("(The program has completed without error.)"), std::string::npos);
            if (r.exitCode == 0) fs::remove_all(tempPath(folder));
        }
    }
}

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
