// A tessaly run from an earlier run's files, as a user makes it on the
// micro base: the first run (the manifest's closure and shock) writes its
// Equations file and its LU file, the second starts from them and the
// first run's SLC file, and gives the first run's results and updated
// data.  The second run allocates every coefficient itself, since none of
// its statements does (without that its first read ended as an internal
// error), with or without the LU file.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;
using standin::testing::expectTheEarlierRunsResults;
using standin::testing::runFromEarlierFiles;

struct ReuseCase {
    const char* name;
    Method method;
    std::vector<int> steps;
    bool luFile;
};

void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }

class TessalyReuse : public services::testing::RunFixture, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(TessalyReuse, GivesTheEarlierRunsResults)
{
    const ReuseCase& c = GetParam();
    const CommandKeys keys = manifestCommandKeys();
    SimInput in;
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    in.sim.method = c.method;
    in.sim.steps = c.steps;
    expectTheEarlierRunsResults(runFromEarlierFiles(tempPath("first"), tempPath("second"), in, c.luFile), c.luFile,
                                1e-5);
}

INSTANTIATE_TEST_SUITE_P(Runs, TessalyReuse,
                         ::testing::Values(ReuseCase{"JohansenWithLuFile", Method::johansen, {}, true},
                                           ReuseCase{"Gragg246WithLuFile", Method::gragg, {2, 4, 6}, true},
                                           ReuseCase{"Gragg246", Method::gragg, {2, 4, 6}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
