// korvane's example with "subintervals = 2 ;" as a process in a folder
// that holds an earlier complete run's files, its shock changed so that the
// new run's outputs differ, with the n-th write to its log failing (EIO or
// ENOSPC) for every n from the writing of its cumulative solution to its
// end: the run fails (exit 1) and never shows itself ending well, and its
// final names hold either every earlier file or every new one, each whole
// (the Solution file with all its headers, the updated data) and said to
// have its new name; every new file kept under another name is listed, no
// temporary is left.  The positions are split into shards, each a test of
// its own; each shard goes on until a position the run no longer reaches.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace korvane::testing;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The line of the log just before the cumulative solution is written.
constexpr const char* kBeforeCumulativeSolution = "[Deallocated MMNZ memory before PQCMST call";
constexpr int kShards = 8;

class KorvaneLogSweep : public services::testing::RunFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // A sweep of whole runs: the plain build's (under the sanitizers
        // toysim's log-write sweeps run the same code at every position).
        if (services::testing::kAddressSanitizer) GTEST_SKIP() << "a sweep of whole runs: the plain build's";
        earlier_ = fs::path(tempDir()) / "earlier";
        fresh_ = fs::path(tempDir()) / "fresh";
        copyExample(earlier_, "", "subintervals = 2 ;\n");
        const auto first = runKorvaneIn(earlier_);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        copyExample(fresh_, "shock tm(TRD,\"reg01\") = uniform -4 ;", "subintervals = 2 ;\n");
        const auto fresh = runKorvaneIn(fresh_);
        ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
        runs_.take(earlier_, fresh_, ZV_KORVANE_EXAMPLE, "korvane.cmf");
        ASSERT_GE(runs_.outputs().size(), 6u);
        // Each line of the log is one write at least: the line's number is
        // at most its write's.
        std::ifstream in(fresh_ / "korvane.log");
        long number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (has(line, kBeforeCumulativeSolution)) start_ = number;
        }
        ASSERT_GT(start_, 1) << "no line '" << kBeforeCumulativeSolution << "' in the log";
    }

    fs::path earlier_;
    fs::path fresh_;
    standin::testing::EarlierAndNew runs_;
    long start_ = 0;
};

TEST_P(KorvaneLogSweep, EveryLogWriteFromTheCumulativeSolutionOnLeavesTheEarlierFilesOrTheWholeNewOnes)
{
    const int shard = GetParam();
    long fired = 0;
    long n = start_ + shard;
    for (;; n += kShards) {
        SCOPED_TRACE("logwrite " + std::to_string(n));
        const fs::path dir = runs_.folder(tempDir(), n);
        const bool eio = ((n - start_) / kShards) % 2 == 0;
        ::setenv("ZV_IO_FAULT", ("logwrite:" + std::to_string(n) + (eio ? ":EIO" : ":ENOSPC")).c_str(), 1);
        const auto r = runKorvaneIn(dir);
        ::unsetenv("ZV_IO_FAULT");
        std::size_t renamed = 0;
        const auto account = runs_.account(dir, renamed);
        if (!has(r.output, "[ZV_IO_FAULT: logwrite")) {
            // Past the run's last log write: a complete run.
            EXPECT_EQ(r.exitCode, 0) << r.output;
            for (const auto& [name, h] : account) EXPECT_EQ(h, "new") << name;
            break;
        }
        ++fired;
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // A line whose write failed was shown where it could be, once.
        EXPECT_LE(occurrences(r.output, "(Inputs have been taken from the Command file"), 1u) << r.output;
        EXPECT_TRUE(has(r.output, eio ? "Input/output error" : "No space left on device")) << r.output;
        runs_.expectFailedRunsFiles(r.output, dir);
        if (HasFailure()) break;
        fs::remove_all(dir);
    }
    EXPECT_GT(fired, 0);
    std::cout << "[sweep] shard " << shard << ": positions " << start_ + shard << " to " << n << " by " << kShards
              << ", " << fired << " failed\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, KorvaneLogSweep, ::testing::Range(0, kShards));

}  // namespace
