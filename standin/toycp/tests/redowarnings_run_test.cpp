// The warnings on the states a complementarity starts from, under a
// subinterval redone by automatic accuracy: toycp started as a process on
// its shipped example (whose two components start 0.25 and 0.5 off their
// state) with three step counts and automatic accuracy, once as it is and
// once with the first try of subinterval 1 rejected.  The redone
// subinterval starts from the data the rejected try started from, so its
// states there are the ones already warned of: each is warned of once, and
// the run's count of warnings is the number of warnings it printed.  (The
// redo once printed and counted them again: 8 warnings where 6 were
// printed for other states.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;

const ToyProgram kToycp{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"};

class ToyCpRedoneSubinterval : public services::testing::RunFixture {};

TEST_F(ToyCpRedoneSubinterval, WarnsOfTheStatesItStartsFromOnce)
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
        const std::size_t printed = occurrences(r.output, "%%WARNING");
        ASSERT_GT(printed, 0u);
        EXPECT_EQ(occurrences(r.output, "(There were " + std::string(9 - std::to_string(printed).size(), ' ') +
                                      std::to_string(printed) + " warnings.)"),
                  1u)
            << r.output;
    }
}

}  // namespace
