// A tessaly run from an earlier run's files, as a user makes it on the
// micro base: the first run (the manifest's closure and shock) writes its
// Equations file and its LU file, the second starts from them and the
// first run's SLC file, and gives the first run's results and updated
// data, with Johansen's method and Gragg 2-4-6, with and without the LU
// file.  The second run allocates every coefficient itself, since none of
// its statements does (without that its first read ended as an internal
// error).
#include <gtest/gtest.h>

#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace tessaly::testing;

class TessalyReuse : public services::testing::RunFixture {};

TEST_F(TessalyReuse, RunsFromEarlierFilesGiveTheirResults)
{
    const CommandKeys keys = manifestCommandKeys();
    SimInput in;
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    standin::testing::expectRunsFromEarlierFilesGiveTheirResults(in, tempDir());
}

}  // namespace
