// The warnings on a complementarity's states, over subintervals and under
// a subinterval redone by automatic accuracy: toycp started as a process
// on its shipped example (whose two components start 0.25 and 0.5 off
// their state) with three step counts and automatic accuracy (two
// subintervals), once as it is and once with the first try of subinterval
// 1 rejected (three).  The redone subinterval starts from the data the
// rejected try started from, so its states there are the ones already
// warned of: each is warned of once.  The accurate run holds each
// expression at zero, so no subinterval ends off its state: none is warned
// of after it.  The run's count of warnings is the number it printed.
// (The redo once printed and counted the first warnings again, and every
// subinterval after the first was said to end 0.25 and 0.5 off its state,
// its levels worked out from its own start by the changes of the whole
// simulation so far: 8 warnings where 2 were due.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;

const ToyProgram kToycp{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"};

class ToyCpStateWarnings : public services::testing::RunFixture {};

TEST_F(ToyCpStateWarnings, WarnsOfEachStateOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> words;
        bool redone;
    };
    for (const Case& c : {Case{"plain", {}, false}, Case{"redone", {"-aaflsi=1"}, true}}) {
        SCOPED_TRACE(c.name);
        const ToyProcessRun r =
            runToyProcess(kToycp, tempPath(c.name), {"steps = 2 4 6 ;", "automatic accuracy = yes ;"}, false, c.words);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(occurrences(r.output, "+++>  Redoing subinterval number 1.") > 0, c.redone) << r.output;
        for (const char* component : {"CP1(c01)", "CP1(c02)"}) {
            const std::string warning =
                std::string("%%WARNING for Complementarity ") + component + ":\n    Pre-sim state 2 is not very accurate.";
            EXPECT_EQ(occurrences(r.output, warning), 1u) << warning << "\n" << r.output;
        }
        EXPECT_EQ(occurrences(r.output, "Post-sim state"), 0u) << r.output;
        EXPECT_EQ(occurrences(r.output, "%%WARNING"), 2u) << r.output;
        EXPECT_EQ(occurrences(r.output, "(There were         2 warnings.)"), 1u) << r.output;
    }
}

}  // namespace
