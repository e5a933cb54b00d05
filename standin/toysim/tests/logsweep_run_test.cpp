// toysim as a process in a folder that holds an earlier complete run's
// files, its Command file changed so that the new run's outputs differ,
// with the n-th write to its log failing (EIO or ENOSPC), for every n of
// the run: the run fails (exit 1), reports a write with the system's
// reason (never a read), never shows itself ending well, and its final
// names hold either every earlier file or every new one, each
// whole (the Solution file with all its headers) and said to have its new
// name; every new file kept under another name is listed, no temporary is
// left.  The positions are split into shards, each a test of its own; each
// shard goes on until a position the run no longer reaches.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace toysim::testing;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The line of the log just before the cumulative solution is written.
constexpr const char* kBeforeCumulativeSolution = "[Deallocated MMNZ memory before PQCMST call";

struct Sweep {
    const char* name;
    std::vector<std::string> statements;   // added to the example's Command file
    bool fromCumulativeSolution;           // else from the run's first log write
    int shard;
    int shards;
};

void PrintTo(const Sweep& s, std::ostream* os) { *os << s.name << " shard " << s.shard << " of " << s.shards; }

class ToyLogSweep : public services::testing::RunFixture, public ::testing::WithParamInterface<Sweep> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        const Sweep& s = GetParam();
        earlier_ = fs::path(tempDir()) / "earlier";
        fresh_ = fs::path(tempDir()) / "fresh";
        const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
        ASSERT_EQ(runToyProcess(toy, earlier_.string(), s.statements).exitCode, 0);
        std::vector<std::string> changed = s.statements;
        changed.push_back("shock a_y = 2 3 ;");
        const auto fresh = runToyProcess(toy, fresh_.string(), changed);
        ASSERT_EQ(fresh.exitCode, 0) << fresh.output;
        // The outputs: the files a run makes beside its inputs (the log,
        // written in place, and the locks left out).
        runs_.take(earlier_, fresh_, ZV_TOYSIM_EXAMPLE, "toysim.cmf");
        ASSERT_GE(runs_.outputs().size(), 4u);
        // Each line of the log is one write at least: the line's number is
        // at most its write's.
        if (s.fromCumulativeSolution) {
            std::ifstream in(fresh_ / "toysim.log");
            long number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                if (has(line, kBeforeCumulativeSolution)) {
                    start_ = number;
                    break;
                }
            }
            ASSERT_GT(start_, 1) << "no line '" << kBeforeCumulativeSolution << "' in the log";
        }
    }

    fs::path earlier_;
    fs::path fresh_;
    standin::testing::EarlierAndNew runs_;
    long start_ = 1;
};

TEST_P(ToyLogSweep, EveryLogWriteThatFailsLeavesTheEarlierFilesOrTheWholeNewOnes)
{
    const Sweep& s = GetParam();
    long fired = 0;
    long n = start_ + s.shard;
    for (;; n += s.shards) {
        SCOPED_TRACE("logwrite " + std::to_string(n));
        const fs::path dir = runs_.folder(tempDir(), n);
        const bool eio = ((n - start_) / s.shards) % 2 == 0;
        ::setenv("ZV_IO_FAULT", ("logwrite:" + std::to_string(n) + (eio ? ":EIO" : ":ENOSPC")).c_str(), 1);
        const auto r = services::testing::runProcess(toysimIn(dir));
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
        if (has(r.output, "Success with ThisTry=")) {
            // The open of the log tried again and had it: nothing was lost.
            EXPECT_EQ(r.exitCode, 0) << r.output;
            for (const auto& [name, h] : account) EXPECT_EQ(h, "new") << name;
            continue;
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // A line whose write failed was shown where it could be, once.
        EXPECT_LE(occurrences(r.output, "(Inputs have been taken from the Command file"), 1u) << r.output;
        // The cause: the system's text.  A failed write is said to be a
        // write, also where it surfaces in a read (the start-up log read
        // back for the named log hands its last line to the system first).
        EXPECT_TRUE(has(r.output, eio ? "Input/output error" : "No space left on device")) << r.output;
        EXPECT_FALSE(has(r.output, "during read from unit") || has(r.output, "READ ERROR")) << r.output;
        runs_.expectFailedRunsFiles(r.output, dir);
        if (!HasFailure()) fs::remove_all(dir);
        if (HasFailure()) break;
    }
    EXPECT_GT(fired, 0);
    std::cout << "[sweep] " << s.name << " shard " << s.shard << ": positions " << start_ + s.shard << " to " << n
              << " by " << s.shards << ", " << fired << " failed\n";
}

std::vector<Sweep> sweeps()
{
    std::vector<Sweep> all;
    constexpr int kWhole = 8;
    for (int k = 0; k < kWhole; ++k) all.push_back({"Example", {}, false, k, kWhole});
    constexpr int kTail = 2;
    for (int k = 0; k < kTail; ++k) all.push_back({"NoLevelsResults", {"levels results = no ;"}, true, k, kTail});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Shards, ToyLogSweep, ::testing::ValuesIn(sweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                             return std::string(info.param.name) + "Shard" + std::to_string(info.param.shard);
                         });

}  // namespace
