// Transfer statements to the updated file, through whole runs of toysim's
// shipped example under every method, with subintervals and with servants:
// the arrays transferred reach the run's updated file, as the base holds
// them, beside the run's own arrays.  (Every such transfer once failed:
// it opened an intermediate version of the data, or a blank name, in
// place of the updated file.)  toysim runs here from a copy whose
// Auxiliary Statement file allows the Command file's extra statements.
#include <string>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/transferupdated.hpp"

namespace {

using namespace toysim::testing;

class ToyTransferToUpdated : public services::testing::RunFixture,
                             public ::testing::WithParamInterface<TransferMethod> {
protected:
    TransferSweep sweep()
    {
        TransferSweep s;
        s.program = withExtraStatements(ToyProgram{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE}, tempPath("program"));
        s.base = "basedata.har";
        s.labelled = "VOM_";
        s.written = "VOM_";
        return s;
    }
};

TEST_P(ToyTransferToUpdated, TheArraysReachTheUpdatedFileAsTheBaseHasThem)
{
    expectTransfersToTheUpdatedFile(sweep(), GetParam(), tempPath("runs"));
}

INSTANTIATE_TEST_SUITE_P(, ToyTransferToUpdated, ::testing::ValuesIn(transferMethods()),
                         [](const ::testing::TestParamInfo<TransferMethod>& p) { return p.param.name; });

TEST_F(ToyTransferToUpdated, WithoutAnUpdatedFileOrOnAHeaderTheModelWritesNoneIsMade)
{
    expectTransfersNotMade(sweep(), tempPath("runs"));
}

}  // namespace
