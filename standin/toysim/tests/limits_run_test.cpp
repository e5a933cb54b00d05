// toysim under the limits a shared machine sets, each set in the child
// between fork and exec (setrlimit): an address space too small for the
// BLAS's work buffer, a limit on a file's size below the Solution file's,
// and a limit on the descriptors at each open the run makes, from the
// first to the last, taken from the run itself (the first limit at which
// it ends complete ends the table).  Each run starts in a folder that
// holds a complete earlier run, and each ends with exit 1 (neither a
// signal nor the internal-error banner), a line naming the cause and an
// "(E-" line, with the earlier run's outputs as they were.
//
// A generous limit on the child's processor time turns a run that spins
// for ever into a failure (SIGXCPU); no verdict rests on how long a run
// takes.  The address sanitizer's shadow memory needs terabytes of address
// space, and the sanitizers' checks descriptors of their own: the
// address-space row and the descriptors' are left to the plain build (the
// address space's to a build whose BLAS maps a buffer of its own).
#include <sys/resource.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/blas.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::FolderBytes;
using services::testing::ProcessResult;
using services::testing::ProcessStart;

constexpr unsigned long long kCpuSeconds = 600;
constexpr std::string_view kBanner = "A fatal error has occurred while running this program.";

class ToyLimits : public services::testing::RunFixture {
protected:
    // The example in a folder of its own, with `lines` added to its
    // Command file, and a complete run's files.
    std::string earlierRun(const std::string& name, const std::string& lines = {})
    {
        const fs::path dir = fs::path(tempDir()) / name;
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
        if (!lines.empty()) std::ofstream(dir / "toysim.cmf", std::ios::app) << lines;
        const ProcessResult first = run(dir.string(), {});
        EXPECT_EQ(first.exitCode, 0) << first.output;
        return dir.string();
    }
    static ProcessResult run(const std::string& dir, std::vector<ProcessStart::Limit> limits)
    {
        ProcessStart start = toysim::testing::toysimIn(dir);
        start.limits = std::move(limits);
        start.limits.push_back({RLIMIT_CPU, kCpuSeconds});
        return services::testing::runProcess(start);
    }
    // The earlier run's files but its log (each run's log is its own).
    static FolderBytes outputs(const std::string& dir)
    {
        FolderBytes files = services::testing::folderBytes(dir);
        files.erase("toysim.log");
        return files;
    }
    // A run under the limit in a folder of the earlier run's files: it ends
    // as the rows above say, `cause` among its lines.
    static void expectStoppedSaying(const std::string& dir, const FolderBytes& before, const ProcessResult& r,
                                    const std::vector<std::string>& cause)
    {
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const std::string& c : cause) EXPECT_NE(r.output.find(c), std::string::npos) << c << "\n" << r.output;
        EXPECT_NE(r.output.find("   (E-"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(kBanner), std::string::npos) << r.output;
        const FolderBytes after = outputs(dir);
        for (const auto& [name, bytes] : before) {
            const auto it = after.find(name);
            EXPECT_TRUE(it != after.end() && it->second == bytes) << "the earlier run's " << name << " changed";
        }
    }
};

struct LimitCase {
    const char* name;
    int resource;
    // The limit, from the earlier run's folder.
    unsigned long long (*value)(const std::string& dir);
    std::vector<std::string> cause;
    bool addressSpace;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class ToyLimitRows : public ToyLimits, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ToyLimitRows, EndWithExitOneAndTheCauseAndKeepTheEarlierOutputs)
{
    const LimitCase& c = GetParam();
    if (c.addressSpace && services::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer's shadow memory needs more address space than any limit here";
    if (c.addressSpace && linear::blas::workBufferBytes() == 0) GTEST_SKIP() << "this BLAS maps no buffer of its own";
    const std::string dir = earlierRun("run");
    const FolderBytes before = outputs(dir);
    const ProcessResult r = run(dir, {{c.resource, c.value(dir)}});
    expectStoppedSaying(dir, before, r, c.cause);
}

INSTANTIATE_TEST_SUITE_P(
    toysim, ToyLimitRows,
    ::testing::Values(
        // The buffer's own size: the loaded program already takes a part of
        // it.
        LimitCase{"AddressSpaceBelowTheBlasBuffer", RLIMIT_AS,
                  [](const std::string&) { return static_cast<unsigned long long>(linear::blas::workBufferBytes()); },
                  {"needs 128 MB of address space for its work buffer", "ulimit -v", "(E-Insufficient memory)"},
                  true},
        // No file may grow to the Solution file's size (the signal the
        // kernel sends with the refusal would end the run with no line).
        LimitCase{"FileSizeBelowTheSolutionFile", RLIMIT_FSIZE,
                  [](const std::string& dir) {
                      return static_cast<unsigned long long>(fs::file_size(fs::path(dir) / "toysim.sl4")) - 1;
                  },
                  {"File too large"},
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A limit on the descriptors at each open the run makes: from the first
// the loader can start the program with up to the first limit at which the
// run ends complete, with and without servants (their folders, their
// processes, which inherit the limit).  Each
// refusal ends the run with the system's words, never the banner, and
// with no guess at what else the refusal may be (a lock's included: no
// word of what stands at its name; nor advice of what to do with a
// servant folder); every servant folder a run leaves is named in its last
// lines.  (Before, a folder the run made and could not open was left
// unnamed, with advice to remove or rename it.)
class ToyDescriptorLimits : public ToyLimits, public ::testing::WithParamInterface<bool> {};

TEST_P(ToyDescriptorLimits, EveryOpenTheDescriptorsRefuseEndsTheRunWithTheSystemsWords)
{
    // The sanitizers' own checks take descriptors (a pipe to test whether
    // memory can be read): with none left they report faults that are not.
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    const bool servants = GetParam();
    // The protocol's seconds take 10 ms: no verdict rests on them.
    if (servants) ::setenv("ZV_IO_FAULT", "second:10", 1);
    const std::string dir = earlierRun("run", servants ? "servants = 2 ;\n" : "");
    const FolderBytes before = outputs(dir);
    int refused = 0;
    int atFolders = 0;   // refusals at a servant folder
    for (unsigned long long n = 3;; ++n) {
        SCOPED_TRACE("descriptors " + std::to_string(n));
        ASSERT_LT(n, 200U) << "the run never ended complete";
        // What an earlier run of the sweep kept is gone: a folder there
        // afterwards is this run's.
        for (const char* folder : {"toysim-ms2", "toysim-ms3"}) fs::remove_all(fs::path(dir) / folder);
        const ProcessResult r = run(dir, {{RLIMIT_NOFILE, n}});
        // Below what the loader needs to map the shared libraries the
        // program never starts.
        if (refused == 0 && r.exitCode == 127 && r.output.find("error while loading shared libraries") != std::string::npos)
            continue;
        if (r.exitCode == 0) break;
        ++refused;
        expectStoppedSaying(dir, before, r, {"Too many open files"});
        // No descriptor left says nothing of the file: no guess of what
        // else it may be.
        for (const char* guess : {"does not exist", "not a legal file name", "in use in another application",
                                  "owned by another", "several other reasons", "Remove what stands at that name",
                                  "Remove or rename it", "Choose a Solution file in another folder"})
            EXPECT_EQ(r.output.find(guess), std::string::npos) << guess << "\n" << r.output;
        for (const char* folder : {"toysim-ms2", "toysim-ms3"}) {
            if (fs::exists(fs::path(dir) / folder)) {
                EXPECT_NE(r.output.find("'" + std::string(folder) + "'"), std::string::npos)
                    << folder << " left unnamed\n" << r.output;
            }
        }
        atFolders += r.output.find("as a servant directory") != std::string::npos ? 1 : 0;
        if (HasFailure()) break;
    }
    ::unsetenv("ZV_IO_FAULT");
    // The run opens its log, its locks, its Command file, its work files
    // and its data, each refused in turn; with servants, their folders too.
    EXPECT_GT(refused, 20);
    EXPECT_EQ(atFolders > 0, servants);
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyDescriptorLimits, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithServants" : "WithoutServants"; });

// A disk that refuses a write, at each write of the run in turn: a run the
// refusal stops ends with exit 1 and its last lines name its "E-" message
// (one that only the failing routines' trace lines passed on included),
// never the banner; a write that its file's close makes again goes on.
TEST_F(ToyLimits, EveryRefusedWriteThatStopsTheRunNamesItsMessage)
{
    const std::string dir = earlierRun("run");
    FolderBytes before = outputs(dir);
    int stopped = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        ::setenv("ZV_IO_FAULT", ("write:" + std::to_string(n) + ":EIO").c_str(), 1);
        const ProcessResult r = run(dir, {});
        ::unsetenv("ZV_IO_FAULT");
        if (r.output.find("[ZV_IO_FAULT:") == std::string::npos) break;
        if (r.exitCode == 0) {
            // Its outputs are the earlier ones of the next.
            before = outputs(dir);
            continue;
        }
        ++stopped;
        expectStoppedSaying(dir, before, r, {"Input/output error"});
    }
    EXPECT_GT(stopped, 3);
}

// A folder at the name of a work file the run makes (the E2K file, named
// after the Command file; the CND work file, which the condensation opens
// on its own, named after the Solution file): the system refuses the
// file, and the run says so with the file's name and the system's words,
// as for any file it cannot make.
TEST_F(ToyLimits, AFolderAtAWorkFilesNameEndsTheRunWithTheSystemsWords)
{
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"toysim.e2k", {"(Unable to create or replace file 'toysim.e2k'.)\n   (Is a directory)", "(E-E2K file not opened)"}},
        {"toysim.cdk",
         {"%% UNABLE TO CREATE NEW FILE 'toysim.cdk'.", "%% C++ run-time library error message is:\n Is a directory",
          "(ERROR RETURN FROM ROUTINE: WRCNDWK)\n   (E-Unable to open CND Work file)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dir = earlierRun(std::string("run-") + c.file);
        const FolderBytes before = outputs(dir);
        fs::create_directory(fs::path(dir) / c.file);
        const ProcessResult r = run(dir, {});
        expectStoppedSaying(dir, before, r, c.lines);
        EXPECT_TRUE(fs::is_directory(fs::path(dir) / c.file));
    }
}

}  // namespace
