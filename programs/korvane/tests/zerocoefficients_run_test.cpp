// The zero-coefficient statements of the Command file take effect: on
// synthdb's micro base korvane's left-hand side holds coefficients that
// are zero at the base (tax revenues of zero tax rates among them).  By
// default, and with "IZ1 = yes ;", step 1 leaves them out; "IZ1 = no ;"
// keeps them, so step 1's matrix has more entries and the later steps'
// entries all lie on its pattern (no reuse is refused for an entry in a new
// position).  "KZ2 = yes ;" keeps the zeros of the later steps, which leaves
// step 1 as it was.  The log says which is in force either way.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneZeroCoefficients : public services::testing::RunFixture {};

// The left-hand side's entries of each factorisation, as the log gives them.
std::vector<long> lhsEntries(const std::string& log)
{
    std::vector<long> out;
    const std::string key = "in the left hand side matrix is ";
    for (auto at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        out.push_back(std::stol(log.substr(at + key.size(), 12)));
    return out;
}

int count(const std::string& log, const std::string& piece)
{
    int n = 0;
    for (auto at = log.find(piece); at != std::string::npos; at = log.find(piece, at + 1)) ++n;
    return n;
}

TEST_F(KorvaneZeroCoefficients, StepOneKeepsThemOnlyUnderIz1No)
{
    const CommandKeys keys = manifestCommandKeys();
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* logged;
    };
    std::vector<SimRun> runs;
    for (const Case& c : {Case{"default", {}, ""}, Case{"iz1yes", {"IZ1 = yes ;"}, "(Ignoring zero coefficients on step 1.)"},
                          Case{"iz1no", {"IZ1 = no ;"}, "(Not ignoring zero coefficients on step 1.)"},
                          Case{"kz2yes", {"KZ2 = yes ;"}, "(Keeping zero coefficients on steps 2,3 etc.)"}}) {
        SimInput in;
        in.closure = keys.closure;
        in.shocks = keys.shocks;
        in.sim.method = Method::euler;
        in.sim.steps = {4};
        in.sim.lines = c.lines;
        runs.push_back(runSimulation(tempPath(c.name), in));
        const SimRun& run = runs.back();
        ASSERT_EQ(run.exitCode, 0) << c.name << run.output;
        if (*c.logged != '\0') {
            EXPECT_NE(run.log.find(c.logged), std::string::npos) << c.name;
        }
        ASSERT_EQ(lhsEntries(run.log).size(), 4u) << c.name;
    }
    const auto plain = lhsEntries(runs[0].log), iz1yes = lhsEntries(runs[1].log), iz1no = lhsEntries(runs[2].log),
               kz2yes = lhsEntries(runs[3].log);
    EXPECT_EQ(iz1yes, plain);
    EXPECT_GT(iz1no[0], plain[0]);
    EXPECT_EQ(count(runs[2].log, "one entry in new position"), 0);
    EXPECT_EQ(kz2yes[0], plain[0]);
    EXPECT_GT(kz2yes[1], plain[1]);
}

}  // namespace
