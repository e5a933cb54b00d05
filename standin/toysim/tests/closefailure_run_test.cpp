// toysim as a process in a folder that holds an earlier complete run's
// files, its shock changed so that the new run's outputs differ, with the
// close of one output failing (the fault seam's close kind, the file system
// read-only there): every close of every output in turn leaves every final
// name with the earlier run's file, deletes the file whose close failed
// with its line and keeps every other file of the run, whole, under its
// failed run's name with its line; a failed close of the condensation work
// file leaves no work file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

services::testing::ProcessResult runToysim(const fs::path& dir)
{
    return services::testing::runProcess(toysimIn(dir));
}

class ToyCloseFailure : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        const fs::path earlier = fs::path(tempDir()) / "earlier";
        const fs::path fresh = fs::path(tempDir()) / "fresh";
        const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
        ASSERT_EQ(runToyProcess(toy, earlier.string(), {}).exitCode, 0);
        const auto second = runToyProcess(toy, fresh.string(), {"shock a_y = 2 3 ;"});
        ASSERT_EQ(second.exitCode, 0) << second.output;
        runs_.take(earlier, fresh, ZV_TOYSIM_EXAMPLE, "toysim.cmf");
        ASSERT_GE(runs_.outputs().size(), 4u);
    }

    standin::testing::EarlierAndNew runs_;
};

TEST_F(ToyCloseFailure, AnOutputWhoseCloseFailsKeepsEveryEarlierFileUnderItsName)
{
    const auto closes = runs_.sweepFailedCloses(tempDir(), runToysim);
    EXPECT_EQ(closes.size(), runs_.outputs().size());
}

TEST_F(ToyCloseFailure, AFailedCloseOfTheCondensationWorkFileLeavesNoWorkFile)
{
    const fs::path dir = runs_.folder(tempDir(), 1);
    ::setenv("ZV_IO_FAULT", "close:.cdk:1:EROFS", 1);
    const auto r = runToysim(dir);
    ::unsetenv("ZV_IO_FAULT");
    ASSERT_TRUE(has(r.output, "[ZV_IO_FAULT: close 1 of 'toysim.cdk'")) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    runs_.expectFailedRunsFiles(r.output, dir);
    EXPECT_FALSE(fs::exists(dir / "toysim.cdk"));
    EXPECT_EQ(standin::testing::workFilesLeft(dir), std::vector<std::string>{});
}

// The named log closes last, after the rename point: a close that fails
// there (each error the seam's close kind gives, with the system's text)
// is reported before the terminal shows how the run ended, and the run
// ends with the lost-lines line: its files have their new names, exit 1.
TEST_F(ToyCloseFailure, AFailedCloseOfTheNamedLogIsSettledBeforeTheLastWord)
{
    const struct {
        const char* error;
        const char* reason;
    } errors[] = {{"EIO", "Input/output error"}, {"ENOSPC", "No space left on device"}, {"EROFS", "Read-only file system"}};
    long n = 0;
    for (const auto& e : errors) {
        SCOPED_TRACE(e.error);
        const fs::path dir = runs_.folder(tempDir(), ++n);
        ::setenv("ZV_IO_FAULT", (std::string("close:toysim.log:1:") + e.error).c_str(), 1);
        const auto r = runToysim(dir);
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_TRUE(has(r.output, "[ZV_IO_FAULT: close 1 of 'toysim.log'")) << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        standin::testing::expectLostLastLines(r.output, e.reason, "toysim.log");
        std::size_t renamed = 0;
        for (const auto& [name, h] : runs_.account(dir, renamed)) EXPECT_EQ(h, "new") << name;
        runs_.expectFailedRunsFiles(r.output, dir);
        if (HasFailure()) break;
    }
}

}  // namespace
