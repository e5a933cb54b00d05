// Transfer statements to the updated file, through whole runs of korvane's
// shipped example under every method, with subintervals and with servants:
// the arrays transferred reach the run's updated file, as the base holds
// them, beside the run's own arrays; a header the model writes is refused,
// and so is a transfer to the updated version of the sets file, which no
// update changes.
#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/transferupdated.hpp"

namespace {

using namespace toysim::testing;

class KorvaneTransferToUpdated : public services::testing::RunFixture {};

TEST_F(KorvaneTransferToUpdated, TheArraysReachTheUpdatedFileAsTheBaseHasThem)
{
    // Eighteen whole runs of the example: the plain build's (toysim's sweep
    // runs the same code under the sanitizers).
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole korvane runs: the plain build's";
    TransferSweep sweep;
    sweep.program = ToyProgram{korvane::testing::korvaneProgram().executable, ZV_KORVANE_EXAMPLE, "korvane"};
    sweep.base = "basedata.har";
    sweep.labelled = "VDFA";
    sweep.written = "VDFA";
    sweep.notUpdated = "SETS";
    expectTransfersToTheUpdatedFile(sweep, tempPath("sweep"));
}

}  // namespace
