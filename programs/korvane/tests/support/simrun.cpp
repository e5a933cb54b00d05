#include "programs/korvane/tests/support/simrun.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvane::testing {

const SimProgram& korvaneProgram()
{
    static const SimProgram program{"korvane", ZV_KORVANE_MANIFEST, ZV_KORVANE};
    return program;
}

CommandKeys manifestCommandKeys() { return standin::testing::manifestCommandKeys(korvaneProgram()); }

SimInput exampleOnTenRegions(const CommandKeys& keys)
{
    SimInput in;
    in.synthdbArgs = {"--reg", "10", "--trd", "14"};
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    in.sim.method = Method::gragg;
    in.sim.steps = {2, 4, 6};
    return in;
}

void expectTheExampleRunEnded(const SimRun& run)
{
    EXPECT_EQ(run.missingInLog({"(Extrapolating from 2, 4 and 6-step solutions.)", "Beginning the extrapolation.",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    standin::testing::expectSlackZero(run, "x120_walras", 1e-4);
}

}  // namespace korvane::testing
