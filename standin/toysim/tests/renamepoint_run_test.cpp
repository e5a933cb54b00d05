// toysim as a process in a folder that holds an earlier complete run's
// files, its Command file changed so that the new run's outputs differ from
// the earlier ones: the outputs change names together, once.
//   - SIGTERM right after the K-th rename of the rename point (the I/O fault
//     seam holds the process there): every final name holds the new run's
//     file, for each K;
//   - the K-th rename failing: the names renamed before it hold the new
//     files, the others the earlier ones, and the message says so and where
//     each new file was kept, with the line naming the Command file once;
//   - the n-th write or fsync of the run failing (EIO or ENOSPC, a sweep
//     over n): exit 1 with the system's message, never 4; the final names
//     hold either every earlier file or every new one; every file kept
//     under a failed run's name is listed in the output; no temporary left.
// The moments are chosen by the seam's count and by what the process shows
// (stopped), never by time.
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/leftovers.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace toysim::testing;
using services::testing::ProcessStart;
using services::testing::RunningProcess;

bool has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The line that names the run's Command file.
constexpr const char* kInputsLine = "Inputs have been taken from the Command file";

// The whole of a text file.
std::string textOf(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The changed statement of the new run.
const std::vector<std::string> kNewRun = {"shock a_y = 2 3 ;"};

// The variable the seam reads, set for the runs started while it lives.
class Fault {
public:
    explicit Fault(const std::string& value) { ::setenv("ZV_IO_FAULT", value.c_str(), 1); }
    ~Fault() { ::unsetenv("ZV_IO_FAULT"); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;
};

enum class Holds { Earlier, New, Missing, Other };

const char* shown(Holds h)
{
    switch (h) {
    case Holds::Earlier: return "earlier";
    case Holds::New: return "new";
    case Holds::Missing: return "missing";
    default: return "other";
    }
}

using services::testing::identitiesIn;
using services::testing::identityOf;

// An earlier complete run's folder, and a fresh complete new run's outputs
// to tell the two runs' files apart by.
class ToyRenamePoint : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        earlier_ = fs::path(tempDir()) / "earlier";
        fresh_ = fs::path(tempDir()) / "fresh";
        const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
        ASSERT_EQ(runToyProcess(toy, earlier_.string(), {}).exitCode, 0);
        ASSERT_EQ(runToyProcess(toy, fresh_.string(), kNewRun).exitCode, 0);
        // The outputs: the names a complete run over the earlier files
        // gives new files (the log is written in place).
        const fs::path probe = folder("probe");
        ASSERT_EQ(services::testing::runProcess(toysimIn(probe)).exitCode, 0);
        const auto now = identitiesIn(probe.string());
        for (const auto& [name, id] : before_)
            if (name != "toysim.log" && now.count(name) != 0 && now.at(name) != id) outputs_.push_back(name);
        ASSERT_GE(outputs_.size(), 3u);
    }

    // A copy of the earlier folder with the new run's Command file, in
    // `base` (the test's folder when none is given); the inodes of its
    // files before the run.
    fs::path folder(const std::string& name, const fs::path& base = {})
    {
        const fs::path dir = (base.empty() ? fs::path(tempDir()) : base) / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(earlier_))
            if (e.is_regular_file() && !e.path().filename().string().ends_with(".lock"))
                fs::copy_file(e.path(), dir / e.path().filename());
        fs::copy_file(fresh_ / "toysim.cmf", dir / "toysim.cmf", fs::copy_options::overwrite_existing);
        before_ = identitiesIn(dir.string());
        return dir;
    }

    // An earlier file is the one the folder had before the run, as it was;
    // a new one has the fresh run's contents.
    Holds holds(const fs::path& dir, const std::string& name) const
    {
        const fs::path p = dir / name;
        if (!fs::exists(p)) return Holds::Missing;
        // Its identity and bytes (a later file may be given the inode
        // number of the earlier one, freed when the name was replaced, and
        // the fresh run's bytes may be the earlier run's: only its time of
        // making tells it from the earlier file).
        if (before_.count(name) != 0 && before_.at(name) == identityOf(p.string()) &&
            fileBytes(p) == fileBytes(earlier_ / name))
            return Holds::Earlier;
        if (fileBytes(p) == fileBytes(fresh_ / name)) return Holds::New;
        const bool text = name.ends_with(".txt");
        if (text ? undatedLines(p.string()) == undatedLines((fresh_ / name).string())
                 : differingHeaders(p.string(), (fresh_ / name).string()).empty())
            return Holds::New;
        return Holds::Other;
    }

    // What each final name holds, in the outputs' order.
    std::map<std::string, Holds> account(const fs::path& dir) const
    {
        std::map<std::string, Holds> a;
        for (const std::string& n : outputs_) a[n] = holds(dir, n);
        return a;
    }

    // Every file left beside the final names is one the output names
    // (a failed run's kept file, or a new file whose rename failed), and no
    // temporary is left unnamed.
    void expectEveryKeptFileListed(const fs::path& dir, const std::string& output) const
    {
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (!name.ends_with(".failed") && !has(name, ".zvnew")) continue;
            EXPECT_TRUE(has(output, "'" + name + "'")) << "kept without a word: " << name << "\n" << output;
        }
    }

    // The names in the folder that were not there before the run (lock
    // files left out: they stay by design).
    std::vector<std::string> madeByTheRun(const fs::path& dir) const
    {
        std::vector<std::string> made;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (before_.count(name) == 0 && !name.ends_with(".lock")) made.push_back(name);
        }
        return made;
    }

    fs::path earlier_;
    fs::path fresh_;
    std::vector<std::string> outputs_;
    std::map<std::string, services::FileId> before_;
};

TEST_F(ToyRenamePoint, ASigtermRightAfterTheKthRenameLeavesEveryFinalNameTheNewRunsFile)
{
    std::size_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k));
        const fs::path dir = folder("held" + std::to_string(k));
        RunningProcess run = services::testing::startProcessWithFault(
            toysimIn(dir), "rename:" + std::to_string(k) + ":stop", tempPath("held.out"));
        const bool held = services::testing::waitUntilStoppedItself(run);
        if (!held) {
            // No K-th rename: the run renamed all its outputs and ended.
            const auto end = services::testing::waitProcess(run);
            EXPECT_EQ(end.exitCode, 0) << end.output;
            break;
        }
        // The K-th file has its final name, its signals blocked until the
        // last: a SIGTERM now takes effect after the renames.
        std::size_t renamed = 0;
        for (const auto& [name, h] : account(dir)) renamed += h == Holds::New ? 1 : 0;
        EXPECT_EQ(renamed, k);
        ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        // The line says which files the folder holds: the new ones.
        EXPECT_TRUE(has(end.output, "%% Run stopped by the signal SIGTERM; its new files have their names already"))
            << end.output;
        for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(has(e.path().filename().string(), ".zvnew")) << e.path();
    }
    // Every output was renamed at the one point, after the run's writes.
    EXPECT_GE(k, outputs_.size() + 1);
}

TEST_F(ToyRenamePoint, ARenameThatFailsLeavesATrueAccount)
{
    for (std::size_t k = 1; k <= outputs_.size() + 1; ++k) {
        SCOPED_TRACE("rename " + std::to_string(k));
        const fs::path dir = folder("rename" + std::to_string(k));
        services::testing::ProcessResult r;
        {
            const Fault fault("rename:" + std::to_string(k) + (k % 2 == 1 ? ":EIO" : ":ENOSPC"));
            r = services::testing::runProcess(toysimIn(dir));
        }
        if (!has(r.output, "[ZV_IO_FAULT:")) {
            EXPECT_EQ(r.exitCode, 0) << r.output;
            EXPECT_GT(k, outputs_.size());
            break;
        }
        ASSERT_LE(k, outputs_.size());
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(has(r.output, k % 2 == 1 ? "Input/output error" : "No space left on device")) << r.output;
        EXPECT_TRUE(has(r.output, "** ERROR giving the new file its name")) << r.output;
        // The first K-1 outputs took their final names; the rest did not,
        // and the message says so.
        std::size_t renamed = 0;
        for (const auto& [name, h] : account(dir)) {
            EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
            if (h == Holds::New) {
                ++renamed;
                EXPECT_TRUE(has(r.output, "(These names hold this run's new files: ") && has(r.output, "'" + name + "'"))
                    << name << "\n" << r.output;
            } else {
                EXPECT_TRUE(fs::exists(dir / (name + ".failed"))) << name;
            }
        }
        EXPECT_EQ(renamed, k - 1);
        EXPECT_TRUE(has(r.output, "(These names hold the files from before this run, or none: ")) << r.output;
        expectEveryKeptFileListed(dir, r.output);
        // The run's files are closed again in its error exit; the line
        // naming the Command file comes once, on the terminal and in the log.
        const auto count = [](const std::string& text) {
            std::size_t n = 0;
            for (std::size_t at = 0; (at = text.find(kInputsLine, at)) != std::string::npos; ++at) ++n;
            return n;
        };
        EXPECT_EQ(count(r.output), 1u) << r.output;
        EXPECT_EQ(count(textOf(dir / "toysim.log")), 1u);
    }
}

TEST_F(ToyRenamePoint, AWriteOrFlushThatFailsChangesNoFinalNameAlone)
{
    struct Sweep {
        const char* kind;
        int stride;   // every stride-th of the run's operations of the kind
    };
    for (const Sweep& sweep : {Sweep{"write", 1}, Sweep{"fsync", 1}}) {
        int fired = 0;
        for (int n = 1;; n += sweep.stride) {
            const std::string what = std::string(sweep.kind) + " " + std::to_string(n);
            SCOPED_TRACE(what);
            const fs::path dir = folder(std::string(sweep.kind) + std::to_string(n));
            const bool eio = (n / sweep.stride) % 2 == 0;
            services::testing::ProcessResult r;
            {
                const Fault fault(std::string(sweep.kind) + ":" + std::to_string(n) + (eio ? ":EIO" : ":ENOSPC"));
                r = services::testing::runProcess(toysimIn(dir));
            }
            if (!has(r.output, "[ZV_IO_FAULT:")) {
                EXPECT_EQ(r.exitCode, 0) << r.output;
                break;
            }
            ++fired;
            // A close that tries again once its write failed, and then
            // succeeds, leaves its file whole: the run goes on.  A folder,
            // a journal or the log at its close that cannot be flushed is
            // a warning.
            const bool recovered = has(r.output, "Success with ThisTry=") ||
                                   has(r.output, "%%WARNING. Could not flush the folder") ||
                                   has(r.output, "%%WARNING. Could not flush this run's journal") ||
                                   has(r.output, "%%WARNING. Could not flush the log file");
            EXPECT_TRUE(r.exitCode == 1 || (r.exitCode == 0 && recovered)) << r.output;
            if (r.exitCode == 1) {
                EXPECT_TRUE(has(r.output, eio ? "Input/output error" : "No space left on device")) << r.output;
            }
            std::size_t renamed = 0;
            for (const auto& [name, h] : account(dir)) {
                EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
                renamed += h == Holds::New ? 1 : 0;
            }
            // None renamed, or all, each whole: a failed run that named its
            // files says so.  An updated file retained (possibly
            // incomplete) leaves every final name to the earlier file.
            EXPECT_TRUE(renamed == 0 || renamed == outputs_.size()) << renamed << "\n" << r.output;
            if (r.exitCode == 1) {
                EXPECT_EQ(has(r.output, "files have their new names"), renamed != 0) << r.output;
            }
            if (has(r.output, "Retained (possibly incomplete) file")) {
                EXPECT_EQ(renamed, 0u) << r.output;
            }
            expectEveryKeptFileListed(dir, r.output);
            for (const auto& e : fs::directory_iterator(dir))
                EXPECT_FALSE(has(e.path().filename().string(), ".zvnew")) << e.path();
            std::cout << "[sweep] " << what << (eio ? " EIO" : " ENOSPC") << " -> exit " << r.exitCode
                      << ", final names new " << renamed << "/" << outputs_.size() << "\n";
        }
        EXPECT_GT(fired, 0) << sweep.kind;
    }
}

// The n-th write to a log failing, for n early in the start-up log, in the
// named log and at the very end of the run: the run never ends as a
// success, says the cause, and its staged outputs follow the failed-run
// rules (no final name changes, or all, each whole, with a line that says
// so).
TEST_F(ToyRenamePoint, AWriteToTheLogThatFailsFailsTheRun)
{
    const auto fires = [&](long n, bool eio) {
        const fs::path dir = folder("logwrite" + std::to_string(n));
        services::testing::ProcessResult r;
        {
            const Fault fault("logwrite:" + std::to_string(n) + (eio ? ":EIO" : ":ENOSPC"));
            r = services::testing::runProcess(toysimIn(dir));
        }
        return std::make_pair(dir, r);
    };
    const long last = services::testing::lastThatFires([&](long n) { return has(fires(n, true).second.output, "[ZV_IO_FAULT:"); });
    ASSERT_GT(last, 10);
    bool sawStartupLog = false;
    bool sawNamedLog = false;
    for (const long planned : {2L, 3L, 8L, last / 2, last - 2, last - 1, last}) {
        // A run's count of log writes may differ by a few from the run that
        // measured it (its elapsed-time lines), so a write near the end is
        // sought downward from the planned one until one of this run fires.
        long n = planned;
        auto run = fires(n, n % 2 == 1);
        while (!has(run.second.output, "[ZV_IO_FAULT:") && n > planned - 20) {
            --n;
            run = fires(n, n % 2 == 1);
        }
        const bool eio = n % 2 == 1;
        SCOPED_TRACE("logwrite " + std::to_string(n));
        const auto& [dir, r] = run;
        ASSERT_TRUE(has(r.output, "[ZV_IO_FAULT: logwrite " + std::to_string(n))) << r.output;
        sawStartupLog |= has(r.output, "zvxx1.log");
        sawNamedLog |= has(r.output, "toysim.log' cannot be written");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(has(r.output, "(E-WRITE ERROR in ZVTOW)")) << r.output;
        EXPECT_TRUE(has(r.output, eio ? "Input/output error" : "No space left on device")) << r.output;
        // The terminal never shows the run ending well, and the stop says
        // how far the log goes.
        EXPECT_FALSE(has(r.output, "(The program has completed without error.)")) << r.output;
        EXPECT_TRUE(has(r.output, "until a write to it failed.)")) << r.output;
        std::size_t renamed = 0;
        for (const auto& [name, h] : account(dir)) {
            EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
            renamed += h == Holds::New ? 1 : 0;
        }
        // None named, or all, each whole, and a line says so.
        const bool saysNewNames = has(r.output, "files have their new names");
        EXPECT_TRUE(renamed == 0 || (renamed == outputs_.size() && saysNewNames)) << renamed << "\n" << r.output;
        EXPECT_EQ(saysNewNames, renamed != 0) << r.output;
        expectEveryKeptFileListed(dir, r.output);
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(has(e.path().filename().string(), ".zvnew")) << e.path();
    }
    EXPECT_TRUE(sawStartupLog);
    EXPECT_TRUE(sawNamedLog);
}

// Standard output on a full device: the run does not go on silent; the
// cause, its failure and its further lines reach the error stream, and it
// ends with exit 1, its outputs untouched.
TEST_F(ToyRenamePoint, AFullTerminalFailsTheRunWithTheCauseOnTheErrorStream)
{
    const fs::path dir = folder("devfull");
    const fs::path err = dir.string() + ".err";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = ::open("/dev/full", O_WRONLY);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || e < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(e, STDERR_FILENO) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(99);
        ::execl(ZV_TOYSIM, ZV_TOYSIM, "-cmf", "toysim.cmf", static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string stderrText = fileBytes(err);
    EXPECT_EQ(WEXITSTATUS(status), 1) << stderrText;
    EXPECT_TRUE(has(stderrText, "No space left on device")) << stderrText;
    EXPECT_TRUE(has(stderrText, "(The terminal (standard output) cannot be written")) << stderrText;
    EXPECT_TRUE(has(stderrText, "(The program terminated with an error.)")) << stderrText;
    EXPECT_TRUE(has(stderrText, "(E-WRITE ERROR in ZVTOW)")) << stderrText;
    // The run ends at its first line, before a log is named: its start-up
    // log is kept and holds the cause as well.
    EXPECT_TRUE(has(stderrText, "(Output has also been written to log file 'zvxx1.log'.)")) << stderrText;
    EXPECT_TRUE(has(fileBytes(dir / "zvxx1.log"), "(The terminal (standard output) cannot be written"));
    for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("earlier")) << name;
}


struct HeldRun {
    RunningProcess run;
    fs::path dir;
};

// Starts toysim in fresh folders (`make` gives the one of each attempt)
// until a run is held (SIGSTOP) while its Solution file is staged and, with
// `journaled`, once it has listed every temporary in its journal; a run
// seen too late runs to its end and the next attempt starts.
HeldRun holdWhileStaged(const std::function<fs::path(int)>& make, bool journaled = false)
{
    for (int attempt = 1;; ++attempt) {
        HeldRun h{{}, make(attempt)};
        const auto staged = [&] {
            for (const auto& e : fs::directory_iterator(h.dir))
                if (e.path().filename().string().starts_with("toysim.sl4.zvnew")) return true;
            return false;
        };
        h.run = services::testing::startProcess(toysimIn(h.dir), h.dir.string() + ".out");
        if (services::testing::waitWhileRunning(h.run, staged) && services::testing::holdProcess(h.run) && staged() &&
            (!journaled || services::testing::everyTemporaryJournaled(h.dir.string())))
            return h;
        (void)::kill(h.run.pid, SIGCONT);
        (void)services::testing::waitProcess(h.run);
    }
}

std::vector<fs::path> temporariesIn(const fs::path& dir)
{
    std::vector<fs::path> t;
    for (const auto& e : fs::directory_iterator(dir))
        if (has(e.path().filename().string(), ".zvnew")) t.push_back(e.path());
    return t;
}

std::vector<std::string> journalsIn(const fs::path& dir)
{
    std::vector<std::string> j;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".jnl") j.push_back(e.path().filename().string());
    return j;
}

// Another run's Command file in the same folder, sharing no name with
// toysim's but, when given, its log's.
void writeOtherRun(const fs::path& dir, const std::string& log = "b.log")
{
    std::ofstream(dir / "b.cmf") << "file BASEDATA = basedata.har ;\nlog file = " + log + " ;\n"
                                    "updated file BASEDATA = b-upd.har ;\nupdated terminal data = b-term.txt ;\n"
                                    "solution file = b ;\nverbal description = the other run ;\nmethod = euler ;\nsteps = 2 4 6 ;\nexogenous a_y ;\n"
                                    "rest endogenous ;\nshock a_y = 1 4 ;\n";
}

// A run whose log is replaced while it runs (another file renamed over
// its name): its last line does not claim that its output is in a file of
// that name.  Another run that names the same log is refused before it
// touches it.
TEST_F(ToyRenamePoint, ARunWhoseLogWasReplacedDoesNotClaimIt)
{
    HeldRun a = holdWhileStaged([&](int k) {
        const fs::path dir = folder("log" + std::to_string(k));
        writeOtherRun(dir, "toysim.log");
        return dir;
    });
    ProcessStart b = toysimIn(a.dir);
    b.args = {"-cmf", "b.cmf"};
    const std::string log = fileBytes(a.dir / "toysim.log");
    const auto other = services::testing::runProcess(b);
    EXPECT_EQ(other.exitCode, 1) << other.output;
    EXPECT_TRUE(has(other.output, "(E-Another run is using log file toysim.log)")) << other.output;
    EXPECT_EQ(fileBytes(a.dir / "toysim.log"), log);
    std::ofstream(a.dir / "another.log") << "another file\n";
    fs::rename(a.dir / "another.log", a.dir / "toysim.log");
    ASSERT_EQ(::kill(a.run.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(a.run);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_FALSE(has(end.output, "(Output has also been written to log file 'toysim.log'.)")) << end.output;
    EXPECT_TRUE(has(end.output, "(Output was also written to a log file 'toysim.log', but that name no longer "
                                "leads to it:"))
        << end.output;
}

// A live run's staged outputs are its own, whoever looks: a run in another
// PID namespace (to which the live run's process number means nothing)
// starting in the same folder leaves them, and the live run ends with
// every output its new file.
TEST_F(ToyRenamePoint, ARunInAnotherPidNamespaceLeavesALiveRunsOutputs)
{
    {
        ProcessStart probe;
        probe.program = "/usr/bin/unshare";
        probe.args = {"--pid", "--fork", "--mount-proc", "/bin/true"};
        probe.directory = tempDir();
        if (!fs::exists(probe.program) || services::testing::runProcess(probe).exitCode != 0)
            GTEST_SKIP() << "no PID namespace can be made here (unshare --pid needs root or user namespaces)";
    }
    HeldRun a = holdWhileStaged([&](int k) {
        const fs::path dir = folder("pidns" + std::to_string(k));
        writeOtherRun(dir);
        return dir;
    });
    const auto staged = temporariesIn(a.dir);
    ProcessStart b;
    b.program = "/usr/bin/unshare";
    b.args = {"--pid", "--fork", "--mount-proc", ZV_TOYSIM, "-cmf", "b.cmf"};
    b.directory = a.dir.string();
    const auto other = services::testing::runProcess(b);
    EXPECT_EQ(other.exitCode, 0) << other.output;
    for (const fs::path& t : staged) EXPECT_TRUE(fs::exists(t)) << "removed by the other run: " << t;
    ASSERT_EQ(::kill(a.run.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(a.run);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    for (const auto& [name, h] : account(a.dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
    EXPECT_TRUE(temporariesIn(a.dir).empty());
}

// A staged output removed by someone else before the rename point (a user
// clearing "*.zvnew*" files) fails the run: no success without every
// output it announced, and every final name keeps its earlier file.
TEST_F(ToyRenamePoint, AnOutputThatVanishedBeforeItsRenameFailsTheRun)
{
    HeldRun held = holdWhileStaged([&](int k) { return folder("vanished" + std::to_string(k)); });
    for (const fs::path& t : temporariesIn(held.dir))
        if (t.filename().string().starts_with("toysim.sl4.zvnew")) fs::remove(t);
    ASSERT_EQ(::kill(held.run.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(held.run);
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_TRUE(has(end.output, "the new file of 'toysim.sl4' has gone from the disk")) << end.output;
    EXPECT_FALSE(has(end.output, "(The program has completed without error.)")) << end.output;
    for (const auto& [name, h] : account(held.dir)) EXPECT_TRUE(h == Holds::Earlier) << name << " holds " << shown(h);
    expectEveryKeptFileListed(held.dir, end.output);
}

// A run killed (SIGKILL, no clean-up of its own) leaves its temporaries and
// work files; the next run removes them, as its journal proves them the
// dead run's, and leaves no journal itself.
TEST_F(ToyRenamePoint, AKilledRunsFilesGoWithTheNextRun)
{
    HeldRun held = holdWhileStaged([&](int k) { return folder("killed" + std::to_string(k)); }, true);
    ASSERT_EQ(::kill(held.run.pid, SIGKILL), 0);
    (void)services::testing::waitProcess(held.run);
    ASSERT_FALSE(temporariesIn(held.dir).empty());
    const auto next = services::testing::runProcess(toysimIn(held.dir));
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_FALSE(has(next.output, "looks like an unfinished run's file")) << next.output;
    EXPECT_EQ(madeByTheRun(held.dir), std::vector<std::string>{}) << next.output;
    for (const auto& [name, h] : account(held.dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
}

// The two lists of the line that names a killed run's rename set left in
// part: the final names that hold its new files, and the others.
std::pair<std::string, std::string> mixtureLists(const std::string& output)
{
    const std::string first = "These names hold that run's new files: ";
    const std::string second = ". These names hold the files from before that run, or others: ";
    const auto a = output.find(first);
    const auto b = a == std::string::npos ? a : output.find(second, a);
    const auto c = b == std::string::npos ? b : output.find(".)", b);
    if (c == std::string::npos) return {};
    return {output.substr(a + first.size(), b - a - first.size()), output.substr(b + second.size(), c - b - second.size())};
}

// A run killed (SIGKILL: the out-of-memory killer, a machine stop) right
// after the K-th rename of its rename point, for each K, and then a run of
// another Command file in the folder and a run of the same one.  The
// killed run's journal said that its set had begun: the first later run
// gives the rest of the set their names (each was whole before the set
// began) and says so, so that every final name holds the killed run's new
// file.  Where one of the rest has gone meanwhile the set cannot be
// finished: the later run renames nothing and names which final names
// hold which run's files.  Either way no file of the killed run's is left
// but under a final name.  The run of the same Command file then leaves
// every final name its own file.
TEST_F(ToyRenamePoint, ARunKilledAmongItsRenamesIsFinishedByTheNextRunOrItsMixtureNamed)
{
    struct Case {
        std::size_t k;
        bool oneGone;   // one of the files not yet renamed removed before the next run
    };
    std::vector<Case> cases;
    for (std::size_t k = 1; k <= outputs_.size(); ++k) cases.push_back({k, false});
    cases.push_back({1, true});
    for (const Case& c : cases) {
        SCOPED_TRACE("killed after rename " + std::to_string(c.k) + (c.oneGone ? ", one new file gone" : ""));
        const fs::path dir = folder("killedat" + std::to_string(c.k) + (c.oneGone ? "-gone" : ""));
        writeOtherRun(dir);
        RunningProcess run = services::testing::startProcessWithFault(
            toysimIn(dir), "rename:" + std::to_string(c.k) + ":stop", dir.string() + ".out");
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
        const pid_t killed = run.pid;
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        (void)services::testing::waitProcess(run);
        if (c.oneGone) {
            const fs::path last = dir / (outputs_.back() + ".zvnew" + std::to_string(killed) + "-1");
            ASSERT_TRUE(fs::exists(last)) << last;
            fs::remove(last);
        }
        ProcessStart other = toysimIn(dir);
        other.args = {"-cmf", "b.cmf"};
        const auto b = services::testing::runProcess(other);
        EXPECT_EQ(b.exitCode, 0) << b.output;
        const auto after = account(dir);
        if (!c.oneGone) {
            for (const auto& [name, h] : after) EXPECT_EQ(shown(h), std::string("new")) << name << "\n" << b.output;
            EXPECT_EQ(has(b.output, "this run has given the rest theirs, each written whole before the renames began"),
                      c.k < outputs_.size())
                << b.output;
        } else {
            const auto [renamed, others] = mixtureLists(b.output);
            ASSERT_FALSE(renamed.empty()) << b.output;
            for (const auto& [name, h] : after) {
                EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
                EXPECT_TRUE(has(h == Holds::New ? renamed : others, "'" + name + "'")) << name << "\n" << b.output;
            }
        }
        EXPECT_TRUE(temporariesIn(dir).empty()) << b.output;
        // A mixture's journal stays to name it until a complete run has
        // replaced its files.
        EXPECT_EQ(journalsIn(dir).empty(), !c.oneGone) << b.output;
        const auto same = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(same.exitCode, 0) << same.output;
        for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("new")) << name << "\n" << same.output;
        EXPECT_TRUE(temporariesIn(dir).empty()) << same.output;
        EXPECT_TRUE(journalsIn(dir).empty()) << same.output;
    }
}

// A row of the same table where the set breaks after its first rename
// without a refused rename: a temporary of the set removed by someone else
// while the run is held right after that rename.  The run fails, says
// which names hold its new files and which the files from before, never
// that no name changed nor that its files have their new names; its
// journal stays with the set, so that a run of another Command file names
// the mixture, and a complete run then replaces it and leaves no journal.
// The same where SIGTERM or SIGHUP comes at the hold, in the instant of
// the renames: the account is said before the signal ends the run, and the
// journal that tells the mixture stays.
TEST_F(ToyRenamePoint, ASetBrokenAfterItsFirstRenameLeavesATrueAccount)
{
    struct Case {
        const char* name;
        int signal;   // 0: none
    };
    const Case cases[] = {{"no signal", 0}, {"SIGTERM at the hold", SIGTERM}, {"SIGHUP at the hold", SIGHUP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder(std::string("broken") + (c.signal == 0 ? "" : "-" + std::to_string(c.signal)));
        writeOtherRun(dir);
        RunningProcess run = services::testing::startProcessWithFault(
            toysimIn(dir), "rename:1:stop", dir.string() + ".out");
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
        std::vector<fs::path> left = temporariesIn(dir);
        ASSERT_FALSE(left.empty());
        fs::remove(left.back());
        if (c.signal != 0) {
            ASSERT_EQ(::kill(run.pid, c.signal), 0);
        }
        ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
        const auto end = services::testing::waitProcess(run);
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_TRUE(has(end.output, "has gone from the disk before it took its name.")) << end.output;
        EXPECT_FALSE(has(end.output, "no name of this run's files has changed")) << end.output;
        EXPECT_FALSE(has(end.output, "(Its files have their new names")) << end.output;
        std::size_t renamed = 0;
        for (const auto& [name, h] : account(dir)) {
            EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
            if (h != Holds::New) continue;
            ++renamed;
            EXPECT_TRUE(has(end.output, "(These names hold this run's new files: ") && has(end.output, "'" + name + "'"))
                << name << "\n" << end.output;
        }
        EXPECT_GE(renamed, 1u);
        EXPECT_LT(renamed, outputs_.size());
        const std::size_t earlierOnes = end.output.find("(These names hold the files from before this run, or none: ");
        EXPECT_NE(earlierOnes, std::string::npos) << end.output;
        if (c.signal != 0) {
            // The signal's line comes after the account it points to.
            const std::size_t stopped = end.output.find(std::string("%% Run stopped by the signal ") +
                                                        (c.signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                                                        "; its files are where the lines above say");
            EXPECT_NE(stopped, std::string::npos) << end.output;
            EXPECT_LT(earlierOnes, stopped) << end.output;
        }
        expectEveryKeptFileListed(dir, end.output);
        ASSERT_EQ(journalsIn(dir).size(), 1u) << end.output;
        EXPECT_TRUE(has(end.output, "(This run's journal '" + journalsIn(dir).front() + "' stays:")) << end.output;
        for (int n = 0; n < 2; ++n) {
            ProcessStart other = toysimIn(dir);
            other.args = {"-cmf", "b.cmf"};
            const auto b = services::testing::runProcess(other);
            EXPECT_EQ(b.exitCode, 0) << b.output;
            const auto [newOnes, others] = mixtureLists(b.output);
            EXPECT_FALSE(newOnes.empty()) << b.output;
            for (const auto& [name, h] : account(dir))
                EXPECT_TRUE(has(h == Holds::New ? newOnes : others, "'" + name + "'")) << name << "\n" << b.output;
            // Named as the failed run it was, not as one stopped among its
            // renames, and without a reason about a file it kept itself.
            EXPECT_TRUE(has(b.output, "(A run that has ended failed among the renames of its new files")) << b.output;
            EXPECT_FALSE(has(b.output, "was stopped while its new files took their names")) << b.output;
            EXPECT_FALSE(has(b.output, "is not there as that run left it")) << b.output;
        }
        const auto same = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(same.exitCode, 0) << same.output;
        for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
        EXPECT_TRUE(journalsIn(dir).empty()) << same.output;
    }
}

// The files a run killed at its rename point left: every temporary of its
// in the folders, and every final name that no longer holds the file from
// before (renamed already): the files of its set.
std::set<services::FileId> killedRunsNewFiles(const std::vector<fs::path>& folders,
                                          const std::map<fs::path, services::FileId>& before, pid_t killed)
{
    std::set<services::FileId> made;
    const std::string mark = ".zvnew" + std::to_string(killed) + "-";
    for (const fs::path& d : folders)
        for (const auto& e : fs::directory_iterator(d))
            if (has(e.path().filename().string(), mark)) made.insert(identityOf(e.path().string()));
    for (const auto& [p, id] : before)
        if (const services::FileId now = identityOf(p.string()); now.ino != 0 && now != id) made.insert(now);
    return made;
}

// A Command file's text with a statement replaced: the line whose words
// before its "=" are the statement's.
std::string withStatement(const std::string& cmf, const std::string& statement)
{
    const std::string head = statement.substr(0, statement.find('='));
    std::istringstream in(cmf);
    std::string out;
    bool replaced = false;
    for (std::string line; std::getline(in, line);) {
        if (!replaced && line.starts_with(head)) {
            line = statement;
            replaced = true;
        }
        out += line + "\n";
    }
    return replaced ? out : out + statement + "\n";
}

// The same roll-forward where the set lies in two folders: the Solution
// file (and the SLC file with it) in out/, or the updated file there, the
// rest in the run's folder; then a run of another Command file (its
// Solution file in out/ where the killed run's is, so that it sweeps both
// folders, or in its own folder, so that it reaches out/ only through the
// set) and a complete run of the killed one's.  The run is stopped
//   - by SIGKILL after each of its first renames: the other run finishes
//     the set in both folders, every final name the killed run's new file,
//     and its line names every file it gave a name;
//   - by SIGKILL at the second journal's flush, or once both journals are
//     flushed, before its first rename, or by a power cut between the two
//     journals' flushes (a loop xfs, where root allows): no name changed, so
//     the set has not begun, whatever the other folder's journal says or
//     lacks, and its new files go in both folders, named;
//   - by SIGKILL after each of its first renames, and then the whole
//     project folder moved: the journals name the other folder by a path
//     that leads nowhere now, so a run names from its own folder's journal
//     which of that folder's names hold which run's files, and the complete
//     run, having replaced them, ends what the journals say;
//   - by SIGKILL after each of its first renames, with the other run held
//     at the start of its finishing while a run of the killed Command file
//     completes: the held run renames nothing over that run's files and
//     names no mixture.
// Whatever the hold, once the complete run has ended nothing of the set
// is left in either folder, and a later run says nothing of it.
TEST_F(ToyRenamePoint, ARunKilledAmongItsRenamesAcrossTwoFoldersIsFinishedInBoth)
{
    struct Layout {
        const char* name;
        const char* statement;
        const char* otherSolution;
        bool otherSweepsOut;   // the other run's Solution file is in out/
    };
    const Layout layouts[] = {
        {"Solution file in out/", "solution file = out/toysim ;", "solution file = out/b ;", true},
        {"updated file in out/", "updated file BASEDATA = out/basedata-upd.har ;", "solution file = b ;", false},
    };
    enum class Hold { afterRename, secondJournalsFlush, bothJournalsFlushed, powerCutBetweenJournals, treeMoved, finisherHeld };
    struct Row {
        Hold hold;
        std::size_t k = 0;   // the renames made before the kill
    };
    const auto shownHold = [](const Row& r) {
        switch (r.hold) {
        case Hold::afterRename: return "killed after rename " + std::to_string(r.k);
        case Hold::secondJournalsFlush: return std::string("killed at the second journal's flush");
        case Hold::bothJournalsFlushed: return std::string("killed after both journals' flushes");
        case Hold::powerCutBetweenJournals: return std::string("power cut between the two journals' flushes");
        case Hold::treeMoved: return "killed after rename " + std::to_string(r.k) + ", the project folder moved";
        case Hold::finisherHeld:
            return "killed after rename " + std::to_string(r.k) + ", the finisher held while a complete run ends";
        }
        return std::string();
    };
    // A loop xfs whose power a row cuts, where root allows.
    services::testing::ScratchMount xfs(services::testing::ScratchMount::Kind::xfsImage, tempPath("xfs"));
    const bool cuts = xfs.mount();
    if (!cuts) std::cout << "[ SKIPPED  ] the power cut's row: " << xfs.why() << "\n";
    const auto sameFile = [](const services::FileId& a, const services::FileId& b) {
        return a.ino == b.ino && a.birth == b.birth;
    };
    int made = 0;
    for (const Layout& l : layouts) {
        // A folder in the layout that holds the earlier complete run's
        // files, the new run's Command file in place, and the final names
        // (as a path under the folder) with their files then.
        std::map<std::string, services::FileId> finals;
        const auto prepare = [&](const fs::path& base) {
            const fs::path dir = folder("two" + std::to_string(++made), base);
            fs::create_directories(dir / "out");
            const std::string newCmf = textOf(dir / "toysim.cmf");
            std::ofstream(dir / "toysim.cmf") << withStatement(textOf(earlier_ / "toysim.cmf"), l.statement);
            EXPECT_EQ(services::testing::runProcess(toysimIn(dir)).exitCode, 0);
            std::ofstream(dir / "toysim.cmf") << withStatement(newCmf, l.statement);
            writeOtherRun(dir);
            const std::string b0 = textOf(dir / "b.cmf");
            std::ofstream(dir / "b.cmf") << withStatement(b0, l.otherSolution);
            finals.clear();
            for (const std::string& name : outputs_) {
                const std::string at = fs::exists(dir / "out" / name) ? "out/" + name : name;
                finals[at] = identityOf((dir / at).string());
                EXPECT_NE(finals[at].ino, 0u) << at;
            }
            return dir;
        };
        // The rename point flushes every staged file, then each journal
        // and its folder: the holds at the journals' flushes come from the
        // staged files a run has there.
        std::size_t staged = 0;
        {
            const fs::path probe = prepare({});
            RunningProcess run = services::testing::startProcessWithFault(toysimIn(probe), "fsync:1:stop",
                                                                          probe.string() + ".out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
            for (const fs::path& d : {probe, probe / "out"}) staged += temporariesIn(d).size();
            ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
            (void)services::testing::waitProcess(run);
        }
        ASSERT_EQ(staged, outputs_.size());
        const std::string secondJournal = "fsync:" + std::to_string(staged + 3) + ":stop";
        const std::string bothJournals = "fsync:" + std::to_string(staged + 4) + ":stop";
        std::vector<Row> rows;
        for (std::size_t k = 1; k < outputs_.size(); ++k) rows.push_back({Hold::afterRename, k});
        rows.push_back({Hold::secondJournalsFlush});
        rows.push_back({Hold::bothJournalsFlushed});
        if (cuts) rows.push_back({Hold::powerCutBetweenJournals});
        for (std::size_t k = 1; k < outputs_.size(); ++k) rows.push_back({Hold::treeMoved, k});
        for (std::size_t k = 1; k < outputs_.size(); ++k) rows.push_back({Hold::finisherHeld, k});
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(l.name) + ", " + shownHold(row));
            fs::path dir = prepare(row.hold == Hold::powerCutBetweenJournals ? fs::path(xfs.path()) : fs::path());
            const bool beforeRenames = row.hold == Hold::secondJournalsFlush || row.hold == Hold::bothJournalsFlushed ||
                                       row.hold == Hold::powerCutBetweenJournals;
            const std::string hold = row.hold == Hold::bothJournalsFlushed ? bothJournals
                                     : beforeRenames                       ? secondJournal
                                                                           : "rename:" + std::to_string(row.k) + ":stop";
            if (row.hold == Hold::powerCutBetweenJournals) {
                const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_TRUE(fd >= 0 && ::syncfs(fd) == 0);
                ::close(fd);
            }
            RunningProcess run = services::testing::startProcessWithFault(toysimIn(dir), hold, dir.string() + ".out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(run));
            const pid_t killed = run.pid;
            // Held where the row says: both journals record the set, and
            // the renames have not begun (or `k` of them are made).
            for (const fs::path& d : {dir, dir / "out"})
                ASSERT_TRUE(has(services::testing::runJournalText(d.string(), killed), "\nT ")) << d;
            std::map<fs::path, services::FileId> byPath;
            for (const auto& [at, id] : finals) byPath[dir / at] = id;
            const std::set<services::FileId> itsFiles = killedRunsNewFiles({dir, dir / "out"}, byPath, killed);
            ASSERT_EQ(itsFiles.size(), outputs_.size());
            ASSERT_EQ(temporariesIn(dir).size() + temporariesIn(dir / "out").size(),
                      beforeRenames ? outputs_.size() : outputs_.size() - row.k);
            // The killed run's new files at their temporaries' names, as the
            // lines name them.
            std::vector<std::string> waiting;
            for (const fs::path& p : temporariesIn(dir)) waiting.push_back(p.filename().string());
            for (const fs::path& p : temporariesIn(dir / "out")) waiting.push_back("out/" + p.filename().string());
            const bool cut = row.hold == Hold::powerCutBetweenJournals && xfs.cutPower();
            ASSERT_EQ(::kill(killed, SIGKILL), 0);
            (void)services::testing::waitProcess(run);
            if (row.hold == Hold::powerCutBetweenJournals) {
                ASSERT_TRUE(cut) << xfs.why();
                ASSERT_TRUE(xfs.mountAgain()) << xfs.why();
            }
            if (row.hold == Hold::treeMoved) {
                const fs::path moved = dir.string() + "-moved";
                fs::rename(dir, moved);
                dir = moved;
            }
            const auto holdsItsFile = [&](const std::string& at) {
                const services::FileId now = identityOf((dir / at).string());
                return std::any_of(itsFiles.begin(), itsFiles.end(), [&](const services::FileId& f) { return sameFile(f, now); });
            };
            ProcessStart other = toysimIn(dir);
            other.args = {"-cmf", "b.cmf"};
            services::testing::ProcessResult b;
            if (row.hold == Hold::finisherHeld) {
                RunningProcess f = services::testing::startProcessWithFault(other, "finish:1:stop", dir.string() + ".f.out");
                ASSERT_TRUE(services::testing::waitUntilStoppedItself(f));
                const auto same = services::testing::runProcess(toysimIn(dir));
                EXPECT_EQ(same.exitCode, 0) << same.output;
                ASSERT_EQ(::kill(f.pid, SIGCONT), 0);
                const auto end = services::testing::waitProcess(f);
                b.exitCode = end.exitCode;
                b.output = end.output;
            } else {
                b = services::testing::runProcess(other);
            }
            EXPECT_EQ(b.exitCode, 0) << b.output;
            EXPECT_FALSE(has(b.output, "cannot be found")) << b.output;
            EXPECT_FALSE(has(b.output, "take theirs with the next run")) << b.output;
            switch (row.hold) {
            case Hold::afterRename:
                for (const auto& [at, id] : finals)
                    EXPECT_TRUE(holdsItsFile(at)) << at << " does not hold the killed run's new file\n" << b.output;
                EXPECT_TRUE(has(b.output, "this run has given the rest theirs, each written whole before the renames began"))
                    << b.output;
                EXPECT_FALSE(has(b.output, "cannot take theirs")) << b.output;
                break;
            case Hold::secondJournalsFlush:
            case Hold::bothJournalsFlushed:
            case Hold::powerCutBetweenJournals:
                // Not begun: each name its earlier file, the new files
                // gone and named, and no journal of the set's left.
                for (const auto& [at, id] : finals)
                    EXPECT_TRUE(sameFile(identityOf((dir / at).string()), id)) << at << " is not the earlier file\n" << b.output;
                EXPECT_FALSE(has(b.output, "given the rest theirs")) << b.output;
                EXPECT_FALSE(has(b.output, " stays")) << b.output;
                break;
            case Hold::treeMoved:
                // Each name of a folder the other run sweeps is named with
                // what it holds.
                for (const auto& [at, id] : finals) {
                    if (at.starts_with("out/") && !l.otherSweepsOut) continue;
                    EXPECT_TRUE(has(b.output, "'" + at + "'")) << at << " is not named\n" << b.output;
                }
                EXPECT_FALSE(has(b.output, "given the rest theirs")) << b.output;
                break;
            case Hold::finisherHeld:
                for (const auto& [at, id] : finals) EXPECT_FALSE(holdsItsFile(at)) << at << "\n" << b.output;
                EXPECT_FALSE(has(b.output, "given the rest theirs")) << b.output;
                EXPECT_FALSE(has(b.output, "cannot take theirs")) << b.output;
                EXPECT_FALSE(has(b.output, " stays")) << b.output;
                break;
            }
            const auto same = services::testing::runProcess(toysimIn(dir));
            EXPECT_EQ(same.exitCode, 0) << same.output;
            // A set that never began: the run that removes its new files
            // names them.
            if (beforeRenames) {
                for (const std::string& name : waiting)
                    EXPECT_TRUE(has(b.output + same.output, "'" + name + "'")) << name << "\n" << b.output << same.output;
            }
            for (const auto& [at, id] : finals) {
                EXPECT_FALSE(holdsItsFile(at)) << at << "\n" << same.output;
                EXPECT_FALSE(sameFile(identityOf((dir / at).string()), id)) << at << "\n" << same.output;
            }
            const auto later = services::testing::runProcess(other);
            EXPECT_EQ(later.exitCode, 0) << later.output;
            EXPECT_FALSE(has(later.output, " stays")) << later.output;
            EXPECT_FALSE(has(later.output, "A run that has ended")) << later.output;
            // Nothing of the set is left: no new file of the killed run's,
            // no aside name and no journal that proves itself (one the
            // power cut left empty proves nothing, and is named).
            for (const fs::path& d : {dir, dir / "out"})
                for (const std::string& name : services::testing::namesIn(d.string())) {
                    EXPECT_FALSE(has(name, ".zvnew" + std::to_string(killed) + "-")) << d / name << "\n" << later.output;
                    EXPECT_FALSE(services::looksSetAside(name)) << d / name << "\n" << later.output;
                    if (!services::isJournalName(name)) continue;
                    services::JournalEntry own;
                    const bool proves = services::readJournalOwnLine(fileBytes(d / name), own) &&
                                        sameFile(own, identityOf((d / name).string()));
                    EXPECT_FALSE(proves) << d / name << "\n" << later.output;
                }
        }
    }
}

// A finisher of a killed run's set and another run with that run's names
// (a user who runs the Command file again) side by side: the finisher
// gives names only while it holds the killed run's locks, and only while
// each name holds what its check found.
//   - the finisher held before its first finishing rename (before it
//     takes the locks) while the other run runs to its end: the finisher
//     renames nothing over the complete run's files, and names no mixture
//     (there is none);
//   - held before its second (it holds the locks): the other run is
//     refused at its locks, and the finisher finishes the set;
//   - the finisher's second rename refused (EIO): it says once, after the
//     set's fate is known, which name it gave, names that file and the
//     reason, and keeps the rest, which a later run finishes;
//   - a lock of those names held (by the test, as another run would hold
//     it) while the finisher runs: the finisher names the set and renames
//     nothing; the run of those names then finishes it itself, and ends
//     complete;
//   - SIGTERM sent to the finisher held before its second rename: the set
//     is finished and said before the signal ends the run;
//   - the finisher killed right after its first exchange (the earlier
//     file at the aside name the new file had): a later run finishes the
//     set and removes that earlier file, named by no line.
// No final name is left with a mixture and no line is false.
TEST_F(ToyRenamePoint, AFinisherGivesNamesOnlyUnderTheKilledRunsLocks)
{
    enum class Meanwhile {
        finisherHeldFirst,
        finisherHeldSecond,
        otherRunHoldsALock,
        secondRenameRefused,
        sigtermAtTheSecond,
        killedAfterItsExchange
    };
    for (const Meanwhile m : {Meanwhile::finisherHeldFirst, Meanwhile::finisherHeldSecond, Meanwhile::otherRunHoldsALock,
                              Meanwhile::secondRenameRefused, Meanwhile::sigtermAtTheSecond,
                              Meanwhile::killedAfterItsExchange}) {
        SCOPED_TRACE(static_cast<int>(m));
        const fs::path dir = folder("finisher" + std::to_string(static_cast<int>(m)));
        writeOtherRun(dir);
        std::map<fs::path, services::FileId> finals;
        for (const std::string& name : outputs_) finals[dir / name] = before_.at(name);
        RunningProcess q = services::testing::startProcessWithFault(
            toysimIn(dir), "rename:1:stop", dir.string() + ".q.out");
        ASSERT_TRUE(services::testing::waitUntilStoppedItself(q));
        const std::set<services::FileId> made = killedRunsNewFiles({dir}, finals, q.pid);
        ASSERT_EQ(::kill(q.pid, SIGKILL), 0);
        (void)services::testing::waitProcess(q);
        ProcessStart other = toysimIn(dir);
        other.args = {"-cmf", "b.cmf"};
        const auto holdsTheKilledRuns = [&] {
            std::size_t n = 0;
            for (const auto& [p, id] : finals) n += made.count(identityOf(p.string())) != 0 ? 1 : 0;
            return n;
        };
        if (m == Meanwhile::secondRenameRefused) {
            // The finisher's second rename refused by the system: it names
            // that file and the system's reason, keeps the rest for a
            // later run, which finishes the set.
            services::testing::ProcessResult s;
            {
                const Fault fault("finish:2:EIO");
                s = services::testing::runProcess(other);
            }
            EXPECT_EQ(s.exitCode, 0) << s.output;
            EXPECT_TRUE(has(s.output, "cannot be given its name (Input/output error). These names hold that run's new "
                                      "files: "))
                << s.output;
            EXPECT_FALSE(has(s.output, "''")) << s.output;
            EXPECT_TRUE(has(s.output, "this run has given '")) << s.output;
            EXPECT_FALSE(has(s.output, "this run has given the rest theirs")) << s.output;
            EXPECT_FALSE(has(s.output, "cannot be removed")) << s.output;
            EXPECT_EQ(holdsTheKilledRuns(), 2u) << s.output;
            const auto next = services::testing::runProcess(other);
            EXPECT_EQ(next.exitCode, 0) << next.output;
            EXPECT_TRUE(has(next.output, "this run has given the rest theirs")) << next.output;
            EXPECT_EQ(holdsTheKilledRuns(), finals.size()) << next.output;
        } else if (m == Meanwhile::sigtermAtTheSecond || m == Meanwhile::killedAfterItsExchange) {
            const bool term = m == Meanwhile::sigtermAtTheSecond;
            RunningProcess s = services::testing::startProcessWithFault(
                other, term ? "finish:2:stop" : "exchange:1:stop", dir.string() + ".s.out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(s));
            ASSERT_EQ(::kill(s.pid, term ? SIGTERM : SIGKILL), 0);
            if (term) {
                ASSERT_EQ(::kill(s.pid, SIGCONT), 0);
            }
            const auto end = services::testing::waitProcess(s);
            if (term) {
                EXPECT_EQ(end.exitCode, 1) << end.output;
                EXPECT_TRUE(has(end.output, "this run has given the rest theirs")) << end.output;
                EXPECT_LT(end.output.find("this run has given the rest theirs"),
                          end.output.find("Run stopped by the signal SIGTERM"))
                    << end.output;
                EXPECT_EQ(holdsTheKilledRuns(), finals.size()) << end.output;
            } else {
                // The earlier file, exchanged out of its final name, waits
                // at the finisher's aside name.
                const auto names = services::testing::namesIn(dir.string());
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
                    return services::looksSetAside(n);
                }));
                const auto next = services::testing::runProcess(other);
                EXPECT_EQ(next.exitCode, 0) << next.output;
                EXPECT_TRUE(has(next.output, "this run has given the rest theirs")) << next.output;
                EXPECT_FALSE(has(next.output, "looks like an unfinished run's file")) << next.output;
                EXPECT_EQ(holdsTheKilledRuns(), finals.size()) << next.output;
                for (const std::string& name : services::testing::namesIn(dir.string()))
                    EXPECT_FALSE(services::looksSetAside(name)) << name << "\n" << next.output;
            }
        } else if (m == Meanwhile::otherRunHoldsALock) {
            // The other run's lock of the updated file's stem, held here.
            const int lock = ::open((dir / "basedata-upd.lock").c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(lock, 0);
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
            const auto s = services::testing::runProcess(other);
            EXPECT_EQ(s.exitCode, 0) << s.output;
            EXPECT_TRUE(has(s.output, "cannot take theirs: another run is using their names (it holds the lock "
                                      "'basedata-upd.lock')"))
                << s.output;
            EXPECT_FALSE(has(s.output, "this run has given the rest theirs")) << s.output;
            EXPECT_EQ(holdsTheKilledRuns(), 1u) << s.output;
            ::close(lock);
            const auto end = services::testing::runProcess(toysimIn(dir));
            EXPECT_EQ(end.exitCode, 0) << end.output;
            EXPECT_TRUE(has(end.output, "this run has given the rest theirs")) << end.output;
            EXPECT_TRUE(temporariesIn(dir).empty()) << end.output;
        } else {
            const bool first = m == Meanwhile::finisherHeldFirst;
            RunningProcess s = services::testing::startProcessWithFault(
                other, first ? "finish:1:stop" : "finish:2:stop", dir.string() + ".s.out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(s));
            const auto r = services::testing::runProcess(toysimIn(dir));
            if (first) {
                EXPECT_EQ(r.exitCode, 0) << r.output;
            } else {
                EXPECT_EQ(r.exitCode, 1) << r.output;
                EXPECT_TRUE(has(r.output, "(E-Another run is using")) << r.output;
            }
            ASSERT_EQ(::kill(s.pid, SIGCONT), 0);
            const auto end = services::testing::waitProcess(s);
            EXPECT_EQ(end.exitCode, 0) << end.output;
            // Held first: the complete run's files everywhere, and nothing
            // said of a mixture; held second: the killed run's set whole.
            EXPECT_EQ(holdsTheKilledRuns(), first ? 0u : finals.size()) << end.output;
            EXPECT_EQ(has(end.output, "this run has given the rest theirs"), !first) << end.output;
            EXPECT_FALSE(has(end.output, "cannot take theirs")) << end.output;
            for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
        }
        const auto same = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(same.exitCode, 0) << same.output;
        EXPECT_TRUE(temporariesIn(dir).empty()) << same.output;
        EXPECT_TRUE(journalsIn(dir).empty()) << same.output;
    }
}

// The file of the name removed and another made there, with the inode
// number the first had where the file system gives that number again
// (a file made beside it until one has it, then renamed to the name), as
// on ext2 the next file made in the folder may.
void replaceWithAnother(const fs::path& p, const std::string& text)
{
    struct stat sb {};
    ASSERT_EQ(::stat(p.c_str(), &sb), 0) << p;
    fs::remove(p);
    std::vector<fs::path> made;
    for (int k = 0; k < 64; ++k) {
        const fs::path fill = p.string() + ".fill" + std::to_string(k);
        std::ofstream(fill) << text;
        struct stat now {};
        ASSERT_EQ(::stat(fill.c_str(), &now), 0);
        if (now.st_ino == sb.st_ino) {
            fs::rename(fill, p);
            break;
        }
        made.push_back(fill);
    }
    for (const fs::path& f : made) fs::remove(f);
    if (!fs::exists(p)) std::ofstream(p) << text;
}

// The staged temporaries replaced by other files of their names (removed,
// then made again: by another process, a sync tool) while the run is held
// at its rename point (by the fault seam, right before its first flush),
// which then goes on or is sent SIGTERM, on this disk and on an ext2
// without times of making, which gives a freed inode number again at
// once: the run holds a descriptor of each file it made, so the file at
// the name is never taken for its own.  None is renamed onto a final
// name, none deleted; the run ends exit 1 with every earlier output kept;
// the next run leaves them too, and its own outputs take the final names.
TEST_F(ToyRenamePoint, ATemporaryReplacedByAnotherFileIsNeverRenamedNorDeleted)
{
    services::testing::ScratchMount ext2(services::testing::ScratchMount::Kind::ext2WithoutBirthTimes,
                                         tempPath("ext2"));
    struct Where {
        const char* name;
        fs::path base;
    };
    std::vector<Where> places = {{"disk", fs::path(tempDir())}};
    if (ext2.mount()) places.push_back({"ext2 without times of making", fs::path(ext2.path())});
    else std::cout << "[ext2 skipped] " << ext2.why() << "\n";
    for (const Where& where : places) {
        for (const bool signalled : {false, true}) {
            SCOPED_TRACE(std::string(where.name) + (signalled ? ", SIGTERM" : ", let go"));
            HeldRun held;
            held.dir = folder(std::string("replaced") + (signalled ? "-term" : ""), where.base);
            held.run = services::testing::startProcessWithFault(
                toysimIn(held.dir), "fsync:1:stop", held.dir.string() + ".out");
            ASSERT_TRUE(services::testing::waitUntilStoppedItself(held.run));
            std::map<fs::path, std::string> users;
            for (const fs::path& t : temporariesIn(held.dir)) {
                const std::string text = "USER FILE " + t.filename().string();
                replaceWithAnother(t, text);
                users[t] = text;
            }
            ASSERT_FALSE(users.empty());
            if (signalled) {
                ASSERT_EQ(::kill(held.run.pid, SIGTERM), 0);
            }
            ASSERT_EQ(::kill(held.run.pid, SIGCONT), 0);
            const auto end = services::testing::waitProcess(held.run);
            EXPECT_EQ(end.exitCode, 1) << end.output;
            EXPECT_FALSE(has(end.output, "(The program has completed without error.)")) << end.output;
            if (!signalled) {
                for (const auto& [t, text] : users)
                    EXPECT_TRUE(has(end.output, "(Another file has taken the name '" + t.filename().string() + "'"))
                        << t << "\n" << end.output;
            }
            for (const auto& [t, text] : users) EXPECT_EQ(fileBytes(t), text) << t << "\n" << end.output;
            for (const auto& [name, h] : account(held.dir)) EXPECT_EQ(shown(h), std::string("earlier")) << name;
            const auto next = services::testing::runProcess(toysimIn(held.dir));
            EXPECT_EQ(next.exitCode, 0) << next.output;
            for (const auto& [t, text] : users) EXPECT_EQ(fileBytes(t), text) << t << "\n" << next.output;
            for (const auto& [name, h] : account(held.dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
        }
    }
}

// A network file system whose connection drops during the run (a module
// loaded ahead of the C library makes every fstat of a descriptor of a
// staged temporary fail with EIO from the run's first rename, or its first
// flush, on; or, sent SIGUSR1 while the fault seam holds the run in its
// passes, of every file the run has made; the names are still read): the
// run cannot tell whether the files at those names are still its own, so
// each is named with the system's words and left, never called another's
// file nor gone, never renamed onto a final name, never removed, whether
// the run goes on to its rename point, fails (after the drop in its
// passes it cannot list the next file it makes), or is sent SIGTERM; a
// file put at such a name meanwhile (a user's, the server's) is left byte
// for byte.  The final names it did not reach keep the earlier files.
// The next run leaves the temporaries too, and its own outputs take the
// final names.
TEST_F(ToyRenamePoint, FilesTheRunCannotReadAreNeverRemovedNorRenamed)
{
    struct Case {
        const char* name;
        DroppedLink how;
        std::size_t renamed;  // final names that take the new files
        bool freshLog;        // no earlier log: the run's log is a file it made
    };
    const Case cases[] = {
        {"after the first rename", {"rename", "", false, false}, 1, false},
        {"after the first flush", {"flush", "", false, false}, 0, false},
        {"after the first flush, files put at its names", {"flush", "fsync:2:stop", true, false}, 0, false},
        {"after the first flush, signalled", {"flush", "fsync:2:stop", true, true}, 0, false},
        {"in its passes, a failure", {"signal", "listed:toysim.pwk:stop", true, false}, 0, false},
        {"in its passes, signalled", {"signal", "listed:toysim.pwk:stop", true, true}, 0, false},
        {"in its passes, its log and journal too, a failure", {"signal+journals", "listed:toysim.pwk:stop", true, false},
         0, true},
        {"in its passes, its journal too, signalled", {"signal+journals", "listed:toysim.pwk:stop", true, true}, 0,
         false},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = folder("dropped-" + std::to_string(++k));
        if (c.freshLog) fs::remove(dir / "toysim.log");
        std::set<std::string> before;
        for (const auto& [name, id] : before_)
            if (!c.freshLog || name != "toysim.log") before.insert(name);
        const bool journalsToo = std::string(c.how.drop) == "signal+journals";
        const DroppedLinkRun r = runWithDroppedLink(ZV_DROPPEDLINK, toysimIn(dir), c.how, before, dir.string() + ".out");
        const auto& end = r.end;
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_FALSE(has(end.output, "Another file has taken the name")) << end.output;
        EXPECT_FALSE(has(end.output, "another has taken its name")) << end.output;
        EXPECT_FALSE(has(end.output, "has gone from the disk")) << end.output;
        // Each name the run made by the hold still there, and each of its
        // temporaries, named as what the run cannot tell.
        std::set<fs::path> left;
        for (const std::string& name : r.made) left.insert(dir / name);
        for (const fs::path& t : temporariesIn(dir)) left.insert(t);
        // Its journal too, where the drop reaches it: never removed.
        if (journalsToo) {
            EXPECT_EQ(journalsIn(dir).size(), 1u) << end.output;
            for (const std::string& j : journalsIn(dir)) left.insert(dir / j);
        }
        if (*c.how.hold == '\0') {
            EXPECT_EQ(left.size(), outputs_.size() - c.renamed) << end.output;
        }
        expectLeftAsUntold(left, end.output);
        std::map<fs::path, std::string> bytes;
        for (const fs::path& t : left)
            if (has(t.filename().string(), ".zvnew")) bytes[t] = fileBytes(t);
        for (const auto& [p, text] : r.users) EXPECT_EQ(fileBytes(p), text) << p;
        if (c.how.signalled) {
            EXPECT_TRUE(has(end.output, "%% Run stopped by the signal SIGTERM; its unfinished files are deleted except "
                                        "those named here."))
                << end.output;
        }
        std::size_t renamed = 0;
        for (const auto& [name, h] : account(dir)) {
            EXPECT_TRUE(h == Holds::New || h == Holds::Earlier) << name << " holds " << shown(h);
            renamed += h == Holds::New ? 1 : 0;
        }
        EXPECT_EQ(renamed, c.renamed) << end.output;
        if (!c.how.signalled) {
            if (!std::string(c.how.drop).starts_with("signal")) {
                EXPECT_TRUE(has(end.output, "(E-Could not check new file)")) << end.output;
            }
            expectEveryKeptFileListed(dir, end.output);
        }
        const auto next = services::testing::runProcess(toysimIn(dir));
        EXPECT_EQ(next.exitCode, 0) << next.output;
        // A journal a signal left lists its run's files: the next run,
        // which can read them, removes those it proves that run's.
        if (!(journalsToo && c.how.signalled)) {
            for (const auto& [t, b] : bytes) EXPECT_EQ(fileBytes(t), b) << t << "\n" << next.output;
        }
        if (journalsToo) {
            EXPECT_TRUE(journalsIn(dir).empty()) << next.output;
        }
        for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("new")) << name;
    }
}

// A failed run's new files kept under other names are never removed by a
// later run, and a failed run replaces nothing at a failed run's name:
// nothing proves a file there an earlier failed run's (a user may name a
// file so).  Where something stands at "<name>.failed" (a folder, a file
// of the user's; and at "<name>.failed-1" too) the run keeps its file at
// the next free "<name>.failed-<n>" and its line says which names were
// taken; each of those is left byte for byte.  Each message names a file
// that exists, and still does after the next complete run.
TEST_F(ToyRenamePoint, AFailedRunsKeptFilesOutliveTheNextRun)
{
    const fs::path dir = folder("kept");
    ASSERT_GE(outputs_.size(), 3u);
    struct Taken {
        std::string name;
        std::vector<std::string> planted;   // suffixes of the name, each a file of the user's ("" a folder)
        std::string keptAs;                 // the suffix the run's file has
        std::string note;                   // what its line adds
    };
    const std::string& a = outputs_[0];
    const std::string& b = outputs_[1];
    const std::string& c = outputs_[2];
    const Taken cases[] = {
        {a, {""}, ".failed-1", ": '" + a + ".failed' is taken, and left as it was.)"},
        {b, {".failed"}, ".failed-1", ": '" + b + ".failed' is taken, and left as it was.)"},
        {c, {".failed", ".failed-1"}, ".failed-2", ": '" + c + ".failed' to '" + c + ".failed-1' are taken, and left as they were.)"},
    };
    for (const Taken& t : cases) {
        if (t.planted == std::vector<std::string>{""}) {
            fs::create_directory(dir / (t.name + ".failed"));
            continue;
        }
        for (const std::string& suffix : t.planted) std::ofstream(dir / (t.name + suffix)) << "the user's " << suffix;
    }
    services::testing::ProcessResult r;
    {
        const Fault fault("rename:1:EIO");
        r = services::testing::runProcess(toysimIn(dir));
    }
    ASSERT_EQ(r.exitCode, 1) << r.output;
    EXPECT_FALSE(has(r.output, "replacing an earlier failed run's file")) << r.output;
    std::vector<fs::path> kept;
    for (const std::string& name : outputs_) {
        SCOPED_TRACE(name);
        std::string keptAs = ".failed";
        std::string note = ".)";
        for (const Taken& t : cases) {
            if (t.name != name) continue;
            keptAs = t.keptAs;
            note = t.note;
        }
        EXPECT_TRUE(has(r.output, "(This failed run's new file '" + name + "' is kept as '" + name + keptAs + "'" + note))
            << r.output;
        const fs::path k = dir / (name + keptAs);
        EXPECT_TRUE(fs::is_regular_file(k)) << k;
        kept.push_back(k);
    }
    // What stood at the failed names stays as it was.
    const auto expectTakenNamesKept = [&] {
        EXPECT_TRUE(fs::is_directory(dir / (a + ".failed")));
        for (const Taken& t : cases) {
            for (const std::string& suffix : t.planted) {
                if (suffix.empty()) continue;
                EXPECT_EQ(fileBytes(dir / (t.name + suffix)), "the user's " + suffix) << t.name << suffix;
            }
        }
    };
    expectTakenNamesKept();
    expectEveryKeptFileListed(dir, r.output);
    const auto next = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(next.exitCode, 0) << next.output;
    for (const fs::path& k : kept) EXPECT_TRUE(fs::is_regular_file(k)) << "removed by the next run: " << k;
    expectTakenNamesKept();
}

// What a failed run says once of its rename point, however often its end
// comes back to it: its journal that could not be flushed there (the
// flush after its staged outputs failing) is one warning; and a file kept
// under its temporary's name because every failed run's name from
// "<name>.failed" to "<name>.failed-999" is taken says so.
TEST_F(ToyRenamePoint, AFailedRenamePointSaysEachThingOnce)
{
    {
        SCOPED_TRACE("a journal that cannot be flushed");
        const fs::path dir = folder("journalflush");
        services::testing::ProcessResult r;
        {
            const Fault fault("fsync:" + std::to_string(outputs_.size() + 1) + ":EIO,rename:1:EIO");
            r = services::testing::runProcess(toysimIn(dir));
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const std::string warning = "%%WARNING. Could not flush this run's journal '";
        const auto at = r.output.find(warning);
        ASSERT_NE(at, std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(warning, at + 1), std::string::npos) << r.output;
        EXPECT_TRUE(has(r.output, "(There were         1 warnings.)")) << r.output;
    }
    {
        SCOPED_TRACE("every failed run's name taken");
        const fs::path dir = folder("alltaken");
        const std::string& name = outputs_.front();
        std::ofstream(dir / (name + ".failed")) << "the user's";
        for (int n = 1; n <= 999; ++n) std::ofstream(dir / (name + ".failed-" + std::to_string(n))) << "the user's";
        services::testing::ProcessResult r;
        {
            const Fault fault("rename:1:EIO");
            r = services::testing::runProcess(toysimIn(dir));
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const std::string kept = "(This failed run's new file '" + name + "' is kept as '" + name + ".zvnew";
        const auto at = r.output.find(kept);
        ASSERT_NE(at, std::string::npos) << r.output;
        const std::string note = "': '" + name + ".failed' to '" + name + ".failed-999' are taken, and left as they were.)";
        EXPECT_EQ(r.output.compare(r.output.find('\'', at + kept.size()), note.size(), note), 0) << r.output;
        expectEveryKeptFileListed(dir, r.output);
    }
}

// Where the rename point fails in a run that has not failed so far (a
// rename the system refuses, a flush of a new file), the run's last lines
// end with its message as every failure's do, after what it says of its
// files.
TEST_F(ToyRenamePoint, ARenamePointThatFailsEndsWithItsMessage)
{
    struct Case {
        const char* fault;
        const char* said;      // the failure's own line
        const char* message;
    };
    const Case cases[] = {
        {"rename:1:EIO", "** ERROR giving the new file its name", "(E-Could not rename new file)"},
        {"fsync:1:EIO", "** ERROR writing the new file", "(E-Could not write new file to the disk)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const fs::path dir = folder(std::string("message-") + c.fault[0]);
        services::testing::ProcessResult r;
        {
            const Fault fault(c.fault);
            r = services::testing::runProcess(toysimIn(dir));
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const auto said = r.output.find(c.said);
        const auto message = r.output.find(c.message);
        ASSERT_NE(said, std::string::npos) << r.output;
        ASSERT_NE(message, std::string::npos) << r.output;
        EXPECT_LT(said, message) << r.output;
        EXPECT_EQ(r.output.find(c.message, message + 1), std::string::npos) << r.output;
        EXPECT_TRUE(has(r.output, "(ERROR RETURN FROM ROUTINE: RENAMESTAGED)")) << r.output;
        EXPECT_FALSE(has(r.output, "internal program error")) << r.output;
    }
}

// The start-up removes nothing of a user's by its name: a file named from
// the Solution file that the run does not make stays, and one it makes is
// replaced with the open's own line; a file that only looks like a staged
// temporary stays, and the run says so once.
TEST_F(ToyRenamePoint, AUsersFilesBesideTheSolutionFileAreNotRemovedByName)
{
    const fs::path dir = folder("users");
    std::ofstream(dir / "toysim.css") << "the user's stylesheet";
    std::ofstream(dir / "toysim.cdk") << "the user's notes";
    const std::string notes = "mynotes.txt.zvnew" + std::to_string(services::testing::endedProcess()) + "-1";
    std::ofstream(dir / notes) << "the user's notes";
    const auto r = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(fileBytes(dir / "toysim.css"), "the user's stylesheet");
    EXPECT_EQ(fileBytes(dir / notes), "the user's notes");
    const std::string said = "(The file '" + notes + "' looks like an unfinished run's file; it is left as it is.)";
    const auto at = r.output.find(said);
    EXPECT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << r.output;
    // Once, not again under another name of the folder.
    EXPECT_EQ(r.output.find("looks like an unfinished run's file", at + said.size()), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "toysim.cdk") && fileBytes(dir / "toysim.cdk") == "the user's notes");
    EXPECT_TRUE(has(r.output, "(Existing file 'toysim.cdk' has been deleted.)")) << r.output;
}

// "debug options = 177 ;" times six LU decompositions and stops: a run
// without results keeps every earlier file under its name, writes no
// updated file, leaves no work file, and says why it stopped.
TEST_F(ToyRenamePoint, ARunThatStopsOnPurposeBeforeItsResultsKeepsTheEarlierFiles)
{
    const fs::path dir = folder("deb177");
    std::ofstream(dir / "toysim.cmf", std::ios::app) << "debug options = 177 ;\n";
    before_ = identitiesIn(dir.string());
    const auto r = services::testing::runProcess(toysimIn(dir));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "(The run stops here, as debug option 177 asks")) << r.output;
    EXPECT_TRUE(has(r.output, "This run has no results")) << r.output;
    for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("earlier")) << name;
    EXPECT_EQ(madeByTheRun(dir), std::vector<std::string>{}) << r.output;
}

}  // namespace

namespace {

// What a failed run's output says of each file it keeps under another
// name: kept (no later run removes it), or left for the next run in the
// folder to remove (its journal still lists it).
struct KeptAccount {
    std::vector<std::string> kept;
    std::vector<std::string> removedNext;
};

KeptAccount keptAccount(const std::string& output)
{
    KeptAccount a;
    const std::string clause = ": this run could not record that it keeps it, so the next run in this folder removes it.)";
    for (const std::string& said : {std::string("is kept as '"), std::string("is left as '")}) {
        for (auto at = output.find(said); at != std::string::npos; at = output.find(said, at + 1)) {
            const auto from = at + said.size();
            const auto to = output.find('\'', from);
            if (to == std::string::npos) continue;
            const std::string name = output.substr(from, to - from);
            if (output.compare(to + 1, clause.size(), clause) == 0) a.removedNext.push_back(name);
            else a.kept.push_back(name);
        }
    }
    return a;
}

}  // namespace

// The folder refuses every rename from the first of the rename point on (a
// file system turned read-only there; or one rename failing, then the
// rest going on), and its journal's writes fail from the K-th on (the
// write of the "- name" line that gives up a kept file among them), for
// each K: the run fails; each file it keeps under another name is named,
// as kept or as left for the next run to remove, and the next run does as
// the lines said; a journal left is named by its line, and the next run
// removes it.  Without the journal's fault a file kept under its
// temporary's name outlives the next run.
TEST_F(ToyRenamePoint, ARunWhoseFolderTurnsReadOnlyAtTheRenamePointSaysWhatTheNextRunRemoves)
{
    struct Sweep {
        const char* rename;
        const char* journal;   // the error of the journal's K-th operation; none: no journal fault
    };
    int removedNext = 0;
    int keptUnderTemporary = 0;
    int journalsLeft = 0;
    for (const Sweep sweep : {Sweep{"rename:1:EROFS", nullptr}, Sweep{"rename:1:EROFS", "EROFS"},
                              Sweep{"rename:1:EIO", "EIO"}}) {
        for (int k = 1;; ++k) {
            const std::string value = std::string(sweep.rename) +
                                      (sweep.journal == nullptr ? std::string()
                                                                : ",journal:" + std::to_string(k) + ":" + sweep.journal);
            SCOPED_TRACE(value);
            const fs::path dir = folder("readonly" + std::to_string(k));
            services::testing::ProcessResult r;
            {
                const Fault fault(value);
                r = services::testing::runProcess(toysimIn(dir));
            }
            const bool journalFired = has(r.output, "[ZV_IO_FAULT: journal");
            if (sweep.journal != nullptr && !journalFired) {
                EXPECT_EQ(r.exitCode, 1) << r.output;
                EXPECT_GT(k, 10);
                break;
            }
            ASSERT_EQ(r.exitCode, 1) << r.output;
            EXPECT_TRUE(has(r.output, "** ERROR giving the new file its name")) << r.output;
            for (const auto& [name, h] : account(dir)) EXPECT_EQ(shown(h), std::string("earlier")) << name;
            expectEveryKeptFileListed(dir, r.output);
            const KeptAccount said = keptAccount(r.output);
            EXPECT_FALSE(said.kept.empty() && said.removedNext.empty()) << r.output;
            for (const std::string& name : said.kept) {
                EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
                keptUnderTemporary += has(name, ".zvnew") ? 1 : 0;
            }
            for (const std::string& name : said.removedNext) EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
            removedNext += static_cast<int>(said.removedNext.size());
            if (sweep.journal == nullptr) {
                // The journal took every "- name": each file is kept under
                // its temporary's name, none left to the next run.
                EXPECT_TRUE(said.removedNext.empty()) << r.output;
                for (const std::string& name : said.kept) EXPECT_TRUE(has(name, ".zvnew")) << name;
            }
            // A journal left is one the run could not remove, and says so.
            // One whose own first line could not be written either proves
            // nothing: the next run leaves it, and says so; it removes the
            // others.
            const auto left = journalsIn(dir);
            journalsLeft += static_cast<int>(left.size());
            std::vector<std::string> unproven;
            for (const std::string& j : left) {
                EXPECT_TRUE(has(r.output, "(This run's journal '" + j + "' cannot be removed (")) << j << "\n" << r.output;
                services::JournalEntry own;
                if (!services::readJournalOwnLine(services::testing::fileBytes(dir / j), own)) unproven.push_back(j);
            }
            const auto next = services::testing::runProcess(toysimIn(dir));
            EXPECT_EQ(next.exitCode, 0) << next.output;
            for (const std::string& name : said.kept) EXPECT_TRUE(fs::is_regular_file(dir / name)) << "removed: " << name;
            for (const std::string& name : said.removedNext) EXPECT_FALSE(fs::exists(dir / name)) << "left: " << name;
            EXPECT_EQ(journalsIn(dir), unproven) << next.output;
            for (const std::string& j : unproven)
                EXPECT_TRUE(has(next.output, services::testing::leftAsItIsLine(j))) << j << "\n" << next.output;
            if (sweep.journal == nullptr) break;
        }
    }
    // The sweeps reached the files kept under their temporaries' names,
    // both ways, and journals left.
    EXPECT_GT(keptUnderTemporary, 0);
    EXPECT_GT(removedNext, 0);
    EXPECT_GT(journalsLeft, 0);
}
