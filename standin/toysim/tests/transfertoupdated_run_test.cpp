// Transfer statements to the updated file, through whole runs of toysim's
// shipped example under every method, with subintervals and with servants:
// the arrays transferred reach the run's updated file, as the base holds
// them, beside the run's own arrays.  (Every such transfer once failed:
// it opened an intermediate version of the data, or a blank name, in
// place of the updated file.)  toysim runs here from a copy whose
// Auxiliary Statement file allows the Command file's extra statements.
#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/transferupdated.hpp"

namespace {

using namespace toysim::testing;

class ToyTransferToUpdated : public services::testing::RunFixture {};

TEST_F(ToyTransferToUpdated, TheArraysReachTheUpdatedFileAsTheBaseHasThem)
{
    TransferSweep sweep;
    // toysim compiled as the model programs are, with extra statements.
    sweep.program = withExtraStatements(ToyProgram{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE}, tempPath("program"));
    sweep.base = "basedata.har";
    sweep.labelled = "VOM_";
    sweep.written = "VOM_";
    expectTransfersToTheUpdatedFile(sweep, tempPath("sweep"));
}

}  // namespace
