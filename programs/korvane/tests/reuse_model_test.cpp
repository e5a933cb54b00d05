// korvane's run from an earlier run's files at scale: the example's
// closure, shock and Gragg 2-4-6 on synthdb's base of 10 regions and 14
// goods, as a process.  The first run writes its Equations file and its
// LU file; the second, in a folder of its own, starts from them and the
// first run's SLC file, reads the first LU decomposition and gives the
// first run's results and updated data.
#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneReuseAtScale : public services::testing::RunFixture {};

TEST_F(KorvaneReuseAtScale, TheExampleOnTenRegionsGivesTheEarlierRunsResults)
{
    const SimInput in = exampleOnTenRegions(manifestCommandKeys());
    const auto runs = standin::testing::runFromEarlierFiles(tempPath("first"), tempPath("second"), in, true);
    standin::testing::expectTheEarlierRunsResults(runs, true, 1e-5);
}

}  // namespace
