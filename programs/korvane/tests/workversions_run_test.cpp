// korvane's intermediate versions of the data (".ud3" to ".ud9") are work
// files: two complete runs without final updates leave none, and a run
// with two subintervals that a failed write ends, at every write in turn,
// leaves none but the version subinterval 1 wrote once it has ended, each
// named by a line (a write that failed in the close of a calculation's
// version left that version attached to its channel, and on the disk,
// without a word).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/core/errmsg.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"

namespace {

namespace fs = std::filesystem;

using korvane::testing::korvaneIn;
using standin::testing::workFilesLeft;

// A fresh copy of the shipped example in `dir`, its Command file with
// `lines` added.
void exampleWith(const fs::path& dir, const std::vector<std::string>& lines)
{
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    std::ofstream cmf(dir / "korvane.cmf", std::ios::app);
    for (const std::string& l : lines) cmf << l << "\n";
}

class KorvaneWorkVersions : public services::testing::RunFixture {};

TEST_F(KorvaneWorkVersions, TwoRunsWithoutFinalUpdatesLeaveNoVersion)
{
    const fs::path dir = tempPath("nud");
    exampleWith(dir, {"nud = yes ;"});
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto r = services::testing::runProcess(korvaneIn(dir));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(workFilesLeft(dir), std::vector<std::string>{});
    }
}

TEST_F(KorvaneWorkVersions, AFailedWriteWithTwoSubintervalsLeavesNoVersion)
{
    // A sweep of whole runs, one for each write: the plain build's (under
    // the sanitizers toysim's sweeps of the same closing code run).
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a sweep of whole runs: the plain build's";
    int fired = 0;
    int inVersions = 0;   // faults in the writing of an intermediate version
    int keeping = 0;      // faults once subinterval 1 has ended
    for (int n = 1;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        const fs::path dir = tempPath("write" + std::to_string(n));
        exampleWith(dir, {"subintervals = 2 ;"});
        ::setenv("ZV_IO_FAULT", ("write:" + std::to_string(n) + ":EIO").c_str(), 1);
        const auto r = services::testing::runProcess(korvaneIn(dir));
        ::unsetenv("ZV_IO_FAULT");
        if (r.output.find("[ZV_IO_FAULT:") == std::string::npos) break;
        ++fired;
        if (r.output.find("File is: basedata-upd.ud") != std::string::npos) ++inVersions;
        const std::vector<std::string> kept = standin::testing::versionsSaidKept(r.output);
        for (const std::string& name : kept) EXPECT_TRUE(name.ends_with(".ud8")) << name;
        if (!kept.empty()) ++keeping;
        EXPECT_EQ(workFilesLeft(dir), kept) << r.output;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    EXPECT_GT(fired, 20);
    EXPECT_GT(inVersions, 0);
    EXPECT_GT(keeping, 0);
}

}  // namespace
