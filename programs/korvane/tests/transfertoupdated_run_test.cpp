// Transfer statements to the updated file, through whole runs of korvane's
// shipped example under every method, with subintervals and with servants:
// the arrays transferred reach the run's updated file, as the base holds
// them, beside the run's own arrays; none is made without final updates,
// and a header the model writes is refused, and so is a transfer to the
// updated version of the sets file, which no update changes.
#include <string>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/transferupdated.hpp"

namespace {

using namespace toysim::testing;

class KorvaneTransferToUpdated : public services::testing::RunFixture,
                                 public ::testing::WithParamInterface<TransferMethod> {
protected:
    static TransferSweep sweep()
    {
        TransferSweep s;
        s.program = ToyProgram{korvane::testing::korvaneProgram().executable, ZV_KORVANE_EXAMPLE, "korvane"};
        s.base = "basedata.har";
        s.labelled = "VDFA";
        s.written = "VDFA";
        s.notUpdated = "SETS";
        return s;
    }
};

TEST_P(KorvaneTransferToUpdated, TheArraysReachTheUpdatedFileAsTheBaseHasThem)
{
    // Three whole runs of the example a method: the plain build's (toysim's
    // table runs the same code under the sanitizers).
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a table of whole korvane runs: the plain build's";
    expectTransfersToTheUpdatedFile(sweep(), GetParam(), tempPath("runs"));
}

INSTANTIATE_TEST_SUITE_P(, KorvaneTransferToUpdated, ::testing::ValuesIn(transferMethods()),
                         [](const ::testing::TestParamInfo<TransferMethod>& p) { return p.param.name; });

TEST_F(KorvaneTransferToUpdated, WithoutAnUpdatedFileOrOnAHeaderTheModelWritesNoneIsMade)
{
    expectTransfersNotMade(sweep(), tempPath("runs"));
}

}  // namespace
