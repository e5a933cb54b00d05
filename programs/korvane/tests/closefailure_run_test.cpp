// korvane's example as a process in a folder that holds an earlier complete
// run's files, its shock changed so that the new run's outputs differ, with
// the close of one output failing as a disk turned read-only, a quota or an
// NFS server refusing the last flush would make it fail:
//   - every close of every output in turn (the Display, Solution and SLC
//     files, the updated data and terminal data, the results file): the
//     run fails, every final name keeps the earlier run's file, the file
//     whose close failed goes with its line, every other file kept is the
//     whole new one under its failed run's name, with its line;
//   - the close of the condensation work file: the run fails and deletes
//     it, as every work file it made.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"

namespace {

namespace fs = std::filesystem;
using namespace korvane::testing;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

class KorvaneCloseFailure : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // Whole runs, one for each close of each output: the plain build's
        // (under the sanitizers toysim's closes run the same code).
        if (services::testing::kAddressSanitizer) GTEST_SKIP() << "whole runs of korvane: the plain build's";
        const fs::path earlier = fs::path(tempDir()) / "earlier";
        const fs::path fresh = fs::path(tempDir()) / "fresh";
        copyExample(earlier, "");
        const auto first = runKorvaneIn(earlier);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        copyExample(fresh, "shock tm(TRD,\"reg01\") = uniform -4 ;");
        const auto second = runKorvaneIn(fresh);
        ASSERT_EQ(second.exitCode, 0) << second.output;
        runs_.take(earlier, fresh, ZV_KORVANE_EXAMPLE, "korvane.cmf");
        ASSERT_GE(runs_.outputs().size(), 6u);
    }

    standin::testing::EarlierAndNew runs_;
};

TEST_F(KorvaneCloseFailure, AnOutputWhoseCloseFailsKeepsEveryEarlierFileUnderItsName)
{
    const auto closes = runs_.sweepFailedCloses(tempDir(), runKorvaneIn);
    // Every output of the run was reached, each closed at least once.
    EXPECT_EQ(closes.size(), runs_.outputs().size());
}

TEST_F(KorvaneCloseFailure, AFailedCloseOfTheCondensationWorkFileLeavesNoWorkFile)
{
    const fs::path dir = runs_.folder(tempDir(), 1);
    ::setenv("ZV_IO_FAULT", "close:.cdk:1:EROFS", 1);
    const auto r = runKorvaneIn(dir);
    ::unsetenv("ZV_IO_FAULT");
    ASSERT_TRUE(has(r.output, "[ZV_IO_FAULT: close 1 of 'korvane.cdk'")) << r.output;
    EXPECT_EQ(r.exitCode, 1) << r.output;
    runs_.expectFailedRunsFiles(r.output, dir);
    EXPECT_FALSE(fs::exists(dir / "korvane.cdk"));
    EXPECT_EQ(standin::testing::workFilesLeft(dir), std::vector<std::string>{});
}

// The named log closes last, after the rename point: a close that fails
// there (each error the seam's close kind gives; with subintervals and
// with servants too, whose logs the master's takes in) is reported before
// the terminal shows how the run ended, and the run ends with the
// lost-lines line: its files have their new names, exit 1.
TEST_F(KorvaneCloseFailure, AFailedCloseOfTheNamedLogIsSettledBeforeTheLastWord)
{
    const struct {
        const char* tail;   // added to the Command file; "" for the earlier run's folder
        const char* error;
        const char* reason;
    } cases[] = {{"", "EIO", "Input/output error"},
                 {"", "ENOSPC", "No space left on device"},
                 {"", "EROFS", "Read-only file system"},
                 {"subintervals = 2 ;\n", "EIO", "Input/output error"},
                 {"servants = 2 ;\n", "EROFS", "Read-only file system"}};
    long n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tail) + c.error);
        const bool plain = std::string(c.tail).empty();
        fs::path dir = runs_.folder(tempDir(), ++n);
        if (!plain) {
            dir = fs::path(tempDir()) / ("tail" + std::to_string(n));
            copyExample(dir, "", c.tail);
        }
        ::setenv("ZV_IO_FAULT", (std::string("close:korvane.log:1:") + c.error).c_str(), 1);
        const auto r = runKorvaneIn(dir);
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_TRUE(has(r.output, "[ZV_IO_FAULT: close 1 of 'korvane.log'")) << r.output;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        standin::testing::expectLostLastLines(r.output, c.reason, "korvane.log");
        if (plain) {
            std::size_t renamed = 0;
            for (const auto& [name, h] : runs_.account(dir, renamed)) EXPECT_EQ(h, "new") << name;
            runs_.expectFailedRunsFiles(r.output, dir);
        } else {
            for (const std::string& name : runs_.outputs()) EXPECT_TRUE(fs::exists(dir / name)) << name;
            EXPECT_EQ(standin::testing::workFilesLeft(dir), std::vector<std::string>{});
        }
        if (HasFailure()) break;
    }
}

}  // namespace
