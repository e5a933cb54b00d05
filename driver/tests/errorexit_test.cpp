// The error exit entered from start-up: the program flags a simulating
// program refuses stop the run as an internal inconsistency (boxed
// banner first, the main program's message, exit code 4), before any data
// file is named, so nothing is closed but the run's main files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqtpri.hpp"
#include "driver/mainprogram.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace driver {
namespace {

class ErrorExitAtStartUp : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
};

// A simulating head (flags 2, 4 and 14) is served unless flag 6, 9 or 13
// is on or 4 or 14 is off; flag 7 is refused whatever the kind, as an
// ordinary error when the run keeps its coefficients in low memory.
TEST_F(ErrorExitAtStartUp, ProgramFlagsTheTemplateDoesNotServe)
{
    struct Case {
        const char* name;
        std::vector<int> on;
        bool lowMemory;
        const char* message;   // "" when the flags are served
        int code;
    };
    const Case cases[] = {
        {"simulating", {2, 4, 14}, false, "", 0},
        {"data program", {1}, false, "", 0},
        {"flag 6", {2, 4, 6, 14}, false, "E-Program flag inconsistency", 4},
        {"flag 9", {2, 4, 9, 14}, false, "E-Program flag inconsistency", 4},
        {"flag 13", {2, 4, 13, 14}, false, "E-Program flag inconsistency", 4},
        {"no flag 14", {2, 4}, false, "E-Program flag inconsistency", 4},
        {"no flag 4", {2, 14}, false, "E-Program flag inconsistency", 4},
        {"flag 7", {2, 4, 7, 14}, false, "E-Program flag inconsistency", 4},
        {"flag 7, low memory", {1, 7}, true, "E-LOWMEM and RUNTSS incompatible", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        MainRun run;
        run.exit.logNameReported = true;
        run.head.switches.fill(false);
        for (int k : c.on) run.head.switches[static_cast<std::size_t>(k - 1)] = true;
        blocks::pqtpri().ucmemTop = c.lowMemory ? 1 : 0;
        Failure failure = Failure::callee;
        services::ErrMsg err;
        checkProgramFlags(run, failure, err);
        blocks::pqtpri().ucmemTop = 0;
        if (*c.message == '\0') {
            EXPECT_FALSE(err.isError()) << err.trimmed();
            continue;
        }
        ASSERT_EQ(err.trimmed(), c.message);
        const std::size_t from = terminalText().size();
        EXPECT_EQ(expectExit([&] { errorExit(run, failure, err); }), c.code);
        const std::string t = terminalText().substr(from);
        const std::size_t banner = t.find("A fatal error has occurred while running this program.");
        EXPECT_EQ(banner != std::string::npos, c.code == 4) << t;
        const std::size_t trace = t.find("  (ERROR RETURN FROM ROUTINE: PQPROG)");
        ASSERT_NE(trace, std::string::npos) << t;
        if (banner != std::string::npos) {
            EXPECT_LT(banner, trace) << t;
        }
        EXPECT_NE(t.find(std::string("  (") + c.message + ")", trace), std::string::npos) << t;
    }
}

}  // namespace
}  // namespace driver
