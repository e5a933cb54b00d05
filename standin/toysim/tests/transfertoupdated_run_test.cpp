// Transfer statements to the updated file, through whole runs of toysim's
// shipped example under every method, with subintervals and with servants:
// the arrays transferred reach the run's updated file, as the base holds
// them, beside the run's own arrays; a run that fails after the transfer
// leaves the earlier updated file as it was.  (Every such transfer once failed:
// it opened an intermediate version of the data, or a blank name, in
// place of the updated file.)  toysim runs here from a copy whose
// Auxiliary Statement file allows the Command file's extra statements.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/transferupdated.hpp"

namespace {

namespace fs = std::filesystem;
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

TEST_F(ToyTransferToUpdated, EachHeaderIsInItsFileOnceOrAsTheDuplicateHeadersStatementSays)
{
    expectEachHeaderOnceOrAsThePolicySays(sweep(), tempPath("runs"));
}

// The transferred arrays go into the staged updated file before the final
// update appends to it, so a run that fails after the transfer must still
// leave the earlier run's updated file as it was.  The folder holds an
// earlier complete run's files; every close of every output is made to
// fail in turn, the transfer's own close of the updated file among them.
TEST_F(ToyTransferToUpdated, AFailedRunAfterTheTransferLeavesTheEarlierUpdatedFile)
{
    const TransferSweep s = sweep();
    const fs::path inputs = tempPath("inputs");
    fs::create_directories(inputs);
    for (const auto& e : fs::directory_iterator(s.program.example))
        if (e.is_regular_file()) fs::copy_file(e.path(), inputs / e.path().filename());
    writeBaseWithUnreadArrays((fs::path(s.program.example) / s.base).string(), (inputs / "xbase.har").string(),
                              s.labelled);
    const auto runIn = [&](const fs::path& dir, std::vector<std::string> lines) {
        fs::create_directories(dir);
        fs::copy_file(inputs / "xbase.har", dir / "xbase.har");
        lines.insert(lines.begin(), "file BASEDATA = xbase.har ;");
        return runToyProcess(s.program, dir.string(), lines);
    };
    const fs::path earlier = tempPath("earlier");
    const fs::path fresh = tempPath("fresh");
    ASSERT_EQ(runIn(earlier, {}).exitCode, 0);
    const ToyProcessRun second = runIn(fresh, {"xtransfer unread from file BASEDATA to updated file ;"});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    standin::testing::EarlierAndNew runs;
    runs.take(earlier, fresh, inputs, "toysim.cmf");
    const auto closes = runs.sweepFailedCloses(tempPath("sweep"), [&](const fs::path& dir) {
        services::testing::ProcessStart start;
        start.program = s.program.program;
        start.args = {"-cmf", "toysim.cmf"};
        start.directory = dir.string();
        return services::testing::runProcess(start);
    });
    // The transfer's close and the final update's.
    ASSERT_TRUE(closes.count("basedata-upd.har") != 0);
    EXPECT_EQ(closes.at("basedata-upd.har"), 2);
}

}  // namespace
