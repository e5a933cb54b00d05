// korvane under a limit on its address space on synthdb's base of 20
// regions and 20 traded goods, as a process: the example's closure and
// shock, Gragg 2-4-6, with 400 MB of address space, which its first
// decompositions and the sorting of their entries for the reused pivots
// outgrow.  An allocation refused there, by a container of the run's own
// rather than one of its allocators, ends the run as every refused
// allocation does: exit 1, "(E-Insufficient memory)", no signal and no
// banner, the inputs unchanged.  A generous limit on the processor's time
// turns a run that spins into a failure; no verdict rests on how long the
// run takes.  The address sanitizer's shadow memory needs more address
// space than any such limit: the plain build alone runs it.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace korvane::testing;

class KorvaneLimits : public services::testing::RunFixture {};

TEST_F(KorvaneLimits, AnAddressSpaceTheRunOutgrowsEndsWithInsufficientMemory)
{
    if (services::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than any limit here";
    SimInput in = exampleOnTenRegions(manifestCommandKeys());
    in.synthdbArgs = {"--reg", "20", "--trd", "20"};
    const auto limited = [](const standin::testing::SimRun& run, const std::vector<std::string>& args,
                            std::string& output) {
        services::testing::ProcessStart start;
        start.program = run.program.executable;
        start.args = args;
        start.directory = run.directory;
        start.limits = {{RLIMIT_AS, 400000ULL << 10}, {RLIMIT_CPU, 1200}};
        const auto r = services::testing::runProcess(start);
        output = r.output;
        return r.exitCode;
    };
    const standin::testing::SimRun run = standin::testing::runSimulation(tempPath("k20"), in, limited);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("%% Unable to allocate sufficient memory."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("   (E-Insufficient memory)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("A fatal error has occurred"), std::string::npos) << run.output;
    EXPECT_TRUE(run.changedInputs().empty());
}

}  // namespace
