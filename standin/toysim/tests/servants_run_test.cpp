// toysim as a master with real servants (copies of itself), started as a
// process on a copy of the shipped example (Euler 2-4-6 extrapolated, one
// subtotal, levels results): one and two servants give the files of the
// serial run that follows the same servant's path ("-likeserv1",
// "-likeserv2") value for value; a servant killed with SIGKILL stops its
// master with the message of a servant that ended abnormally, one stopped
// by SIGTERM with a servant's fatal error, the other servant reaped, and nothing of the run left behind but the
// servant folders, kept for inspection and named, which the next run
// removes (the killed servant's E2K file and the servants' versions of
// the data are gone); a servant started on a directory it may not use
// stops at once and makes no file but the log of a failed start.
//
// A test that is not about the protocol's timing runs the master in this
// process with its seconds shortened (the sleep hook), its servants as
// processes; a servant's own waits take no time (those of the protocol are
// all the master's).  Each such test checks what the protocol's fixed
// pauses took in all.  The killed servant's run keeps the real waits; its
// moments are chosen by what the folder shows.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "driver/runloop.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "multistep/servants.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/core/text.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"
#include "standin/tests/support/masterhere.hpp"
#include "standin/tests/support/runfolders.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"
#include "standin/toysim/toysim.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;

// The example's Command file with its steps replaced and lines added.
void writeRun(const fs::path& dir, const std::string& steps, const std::vector<std::string>& more)
{
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
        fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    std::istringstream in(fileBytes(dir / "toysim.cmf"));
    std::string out, line;
    while (std::getline(in, line)) out += (line.rfind("steps =", 0) == 0 ? "steps = " + steps + " ;" : line) + "\n";
    for (const std::string& m : more) out += m + "\n";
    std::ofstream(dir / "toysim.cmf") << out;
}

services::testing::ProcessResult runToysim(const fs::path& dir, std::vector<std::string> words = {})
{
    services::testing::ProcessStart start = toysim::testing::toysimIn(dir);
    for (std::string& w : words) start.args.push_back(std::move(w));
    return services::testing::runProcess(start);
}

// Texts with the times they tell blanked out.
std::vector<std::string> timeless(std::vector<std::string> lines)
{
    static const std::regex stamp(R"([0-9][0-9]:[0-9][0-9]:[0-9][0-9] on [0-9][0-9]-[A-Z][A-Z][A-Z]-[0-9]{4})");
    for (std::string& l : lines) l = std::regex_replace(l, stamp, "<time>");
    return lines;
}

// Every header of two Header Array files, in the same order, with the same
// values bit for bit; character arrays the same string for string but for
// the times they tell, and but for those that tell how each run was
// started.
void expectSameContents(const fs::path& serial, const fs::path& master)
{
    SCOPED_TRACE(master.filename().string());
    const auto a = harray::testing::readHeaderArrayContents(serial.string());
    const auto b = harray::testing::readHeaderArrayContents(master.string());
    ASSERT_TRUE(a.readable && b.readable);
    ASSERT_EQ(a.headers, b.headers);
    for (const std::string& h : a.headers) {
        SCOPED_TRACE(h);
        const auto x = harray::testing::readLabelledRealArray(serial.string(), h);
        const auto y = harray::testing::readLabelledRealArray(master.string(), h);
        ASSERT_EQ(x.readable, y.readable);
        if (x.readable) {
            EXPECT_EQ(x.dims, y.dims);
            EXPECT_EQ(x.elements, y.elements);
            ASSERT_EQ(x.values.size(), y.values.size());
            EXPECT_EQ(std::memcmp(x.values.data(), y.values.data(), x.values.size() * sizeof(float)), 0);
            continue;
        }
        if (standin::testing::ownStartHeaders().count(services::trimmed(h)) != 0) continue;
        EXPECT_EQ(timeless(harray::testing::readStrings(serial.string(), h)),
                  timeless(harray::testing::readStrings(master.string(), h)));
    }
}

// The lines of a text file that do not tell when it was made.
std::vector<std::string> timelessLines(const fs::path& path)
{
    std::istringstream in(fileBytes(path));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (l.find(" created at ") == std::string::npos && l.find("!  at ") == std::string::npos) lines.push_back(l);
    return lines;
}

bool servantDirectoryLeft(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("toysim-ms", 0) == 0) return true;
    return false;
}

class ToyServants : public standin::testing::MasterHere {
protected:
    // toysim as a master in this process on the run in dir, with these
    // words on its command line; its servants are toysim processes given
    // servantWords.  Returns the exit code.
    int runHere(const fs::path& dir, const std::vector<std::string>& words,
                const std::vector<std::string>& servantWords = {})
    {
        std::vector<std::string> args{"-cmf", "toysim.cmf"};
        args.insert(args.end(), words.begin(), words.end());
        return MasterHere::runMasterHere(dir.string(), args, toysim::descriptor(toysim::Toy::sim), ZV_TOYSIM,
                                         servantWords);
    }
    // The example with two servants in the fresh folder `dir`, run here with
    // the fault seam's `fault`, which the servants inherit; the exit code.
    int runTwoServantsWithFault(const fs::path& dir, const std::string& fault)
    {
        writeRun(dir, "2 4 6", {"servants = 2 ;"});
        ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
        const int code = runHere(dir, {});
        ::unsetenv("ZV_IO_FAULT");
        return code;
    }
};

struct ServantCase {
    const char* name;
    int servants;
    const char* likeWord;
    std::vector<std::string> lines;   // further Command-file lines of both runs
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class ToyServantRuns : public ToyServants, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(ToyServantRuns, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    const ServantCase c = GetParam();
    const fs::path serial = fs::path(tempDir()) / "serial";
    const fs::path master = fs::path(tempDir()) / "master";
    std::vector<std::string> masterLines = c.lines;
    masterLines.push_back("servants = " + std::to_string(c.servants) + " ;");
    writeRun(serial, "2 4 6", c.lines);
    writeRun(master, "2 4 6", masterLines);
    const auto one = runToysim(serial, {c.likeWord});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(runHere(master, {}), 0) << terminalText();
    EXPECT_LT(slept(), sleepBudget());

    const std::string log = fileBytes(master / "toysim.log");
    EXPECT_NE(log.find("[Servant to do multi-step calculation 3 started"), std::string::npos) << log;
    EXPECT_EQ(log.find("[Servant to do multi-step calculation 2 started") != std::string::npos, c.servants == 2)
        << log;
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
    for (const char* file : {"toysim.sl4", "basedata-upd.har", "toysim.slc"}) expectSameContents(serial / file, master / file);
    EXPECT_EQ(timelessLines(serial / "toysim-term.txt"), timelessLines(master / "toysim-term.txt"));
    EXPECT_FALSE(servantDirectoryLeft(master));
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyServantRuns,
                         ::testing::Values(ServantCase{"OneServant", 1, "-likeserv1", {}},
                                           ServantCase{"TwoServants", 2, "-likeserv2", {}},
                                           // Servants are started again in every subinterval.
                                           ServantCase{"TwoSubintervals", 2, "-likeserv2", {"subintervals = 2 ;"}},
                                           ServantCase{"AutomaticAccuracy", 2, "-likeserv2",
                                                       {"automatic accuracy = yes ;"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The files a run leaves beside the example's inputs, its outputs, its
// locks and its log, sorted.
std::vector<std::string> filesBesideTheOutputs(const fs::path& dir)
{
    static const std::set<std::string> known = {"basedata.har",     "toysim.cmf", "toysim.log", "toysim.sl4",
                                                "toysim.slc",       "basedata-upd.har", "toysim-term.txt"};
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The run's standard input, which the test's runner writes there.
        if (!known.contains(name) && !name.ends_with(".lock") && name != ".stdin") out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What SUP and NUD keep does not depend on which process computed each
// calculation: the versions SUP names, value for value those of the run
// without servants, and nothing else; under NUD the servants' versions
// take the master's made-up names and go at its end with its own, a second
// run in the folder leaving none either.  The same of a run that fails at
// its end, once its data files are closed (the Solution file's close
// refused): it keeps what SUP names, as a complete run does.  (Before, the
// servants' versions went whatever SUP said, and under NUD stayed under
// names of their own, more at every run; a failed end beside servants
// kept only the master's own calculation's.)
TEST_F(ToyServants, SupAndNudKeepTheSameFilesWithAndWithoutServants)
{
    struct Statement {
        const char* line;
        std::vector<std::string> kept;
    };
    const Statement statements[] = {
        {"SUP = all ;",
         {"basedata-upd.ud5", "basedata-upd.ud6", "basedata-upd.ud7", "toysim-term.ud5", "toysim-term.ud6",
          "toysim-term.ud7"}},
        {"SUP = last ;", {"basedata-upd.ud7", "toysim-term.ud7"}},
        {"NUD = yes ;", {}},
    };
    struct End {
        const char* name;
        const char* fault;   // besides the protocol's seconds, which take 10 ms: no verdict rests on them
        int exitCode;
    };
    const End ends[] = {{"complete", "", 0}, {"failed at the Solution file's close", "close:toysim.sl4:1:EIO,", 1}};
    const std::vector<std::string> suffixes = standin::testing::versionSuffixes();
    const auto versionsIn = [&](const fs::path& dir) {
        std::vector<std::string> out;
        for (const std::string& name : filesBesideTheOutputs(dir))
            if (std::find(suffixes.begin(), suffixes.end(), fs::path(name).extension().string()) != suffixes.end())
                out.push_back(name);
        return out;
    };
    int k = 0;
    for (const Statement& st : statements) {
        SCOPED_TRACE(st.line);
        for (const End& end : ends) {
            SCOPED_TRACE(end.name);
            fs::path alone;
            for (int servants : {0, 1, 2}) {
                SCOPED_TRACE("servants " + std::to_string(servants));
                const fs::path dir = fs::path(tempDir()) / ("run" + std::to_string(++k));
                std::vector<std::string> lines{st.line};
                if (servants > 0) lines.push_back("servants = " + std::to_string(servants) + " ;");
                writeRun(dir, "2 4 6", lines);
                // Without final updates a second run in the folder adds none.
                const int runs = st.kept.empty() && end.exitCode == 0 ? 2 : 1;
                for (int again = 1; again <= runs; ++again) {
                    ::setenv("ZV_IO_FAULT", (std::string(end.fault) + "second:10").c_str(), 1);
                    const auto r = runToysim(dir);
                    ::unsetenv("ZV_IO_FAULT");
                    ASSERT_EQ(r.exitCode, end.exitCode) << r.output;
                    // A failed run keeps its servant folders and its new
                    // files under failed names besides.
                    if (end.exitCode == 0) {
                        EXPECT_EQ(filesBesideTheOutputs(dir), st.kept) << "run " << again;
                    } else {
                        EXPECT_EQ(versionsIn(dir), st.kept) << r.output;
                    }
                }
                if (servants == 0) alone = dir;
                for (const std::string& f : st.kept) expectSameContents(alone / f, dir / f);
                if (end.exitCode == 0) {
                    EXPECT_EQ(fs::exists(dir / "basedata-upd.har"), !st.kept.empty());
                }
            }
        }
    }
}

// The solver compares each pass's solution with the last pass's (what a
// servant takes over from its master's first solve): toy-sim's steps all
// have the same solution, so no pass may warn that they vary.
TEST_F(ToyServants, PassesWithTheSameSolutionDoNotWarnOfNonconvergence)
{
    const fs::path dir = fs::path(tempDir()) / "serial";
    writeRun(dir, "2 4 6", {});
    const auto run = runToysim(dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string log = fileBytes(dir / "toysim.log");
    EXPECT_NE(log.find("Beginning pass number 6 of 6-pass calculation"), std::string::npos);
    EXPECT_EQ(log.find("Variation in endogenous values"), std::string::npos) << log;
}

// The road of a servant for calculation 3, in this process, on the
// directory its master filled (kept by debug switch 124): the preliminary
// pass on the master's sets, calculations 1 and 2 skipped at their first
// pass entry, its first pass from the servant start (no reads, formulas
// or equations), its five other passes, then the normal end from its
// totals.  Each line: the stage, the calculation and the pass number.
TEST_F(ToyServants, AServantForCalculation3TakesItsOwnRoad)
{
    const fs::path dir = tempDir();
    writeRun(dir, "2 4 6", {"servants = 1 ;", "debug options = 124 ;"});
    ASSERT_EQ(runHere(dir, {}), 0) << terminalText();
    EXPECT_LT(slept(), sleepBudget());
    // The servant's run in this process starts from a fresh run.
    services::resetRunContext();
    const fs::path slot = dir / "toysim-ms3";
    for (const char* done : {"servant-finished.ms0", "servant-running.ms0", "servant-output"})
        fs::remove(slot / done);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "toysim-ms3" && e.path().filename() != "toysim.cmf" &&
            e.path().filename() != "basedata.har")
            fs::remove_all(e.path());
    enterTempDir();
    // The master's part: the folder held locked, as a live master holds
    // it, and its word that it has taken the servant's versions over,
    // which the finished servant waits for.
    const int held = ::open(slot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::ofstream(slot / "servant-taken") << "Taken\n";
    std::vector<driver::Transition> log;
    driver::observeTransitions(&log);
    services::setProgramArguments({"-servant3=" + slot.string()});
    const driver::ProgramDescriptor program = toysim::descriptor(toysim::Toy::sim);
    const int code = expectExit([&] { driver::runProgram(program); });
    driver::observeTransitions(nullptr);
    ::close(held);
    ASSERT_EQ(code, 0) << terminalText();
    std::vector<std::string> road;
    for (const driver::Transition& t : log)
        road.push_back(std::string(driver::stageName(t.stage)) + " " + std::to_string(t.kmstsl) + " " +
                       std::to_string(t.passNumber));
    std::vector<std::string> expected{
        "subinterval head 0 0", "subinterval body 0 0", "multi-step head 1 0",
        // The preliminary pass: straight to the sizing, on the master's sets.
        "pass head 1 -1", "pass entry 1 -1", "pass set-up 1 0", "memory sizing 1 0", "pass tail 1 0",
        // Calculations 1 and 2 are the master's.
        "pass head 1 0", "pass entry 1 0", "pass set-up 1 1", "multi-step tail 1 1",
        "multi-step head 2 1", "pass head 2 0", "pass entry 2 0", "pass set-up 2 1", "multi-step tail 2 1",
        // Pass 1 of its own from the master's first solve.
        "multi-step head 3 1", "pass head 3 0", "pass entry 3 0", "pass set-up 3 1", "servant start 3 1",
        "backsolves 3 1", "updates 3 1", "end of step 3 1", "pass tail 3 1"};
    for (int pass = 2; pass <= 6; ++pass) {
        const std::string before = " 3 " + std::to_string(pass - 1);
        const std::string at = " 3 " + std::to_string(pass);
        for (const char* stage : {"pass head", "pass entry"}) expected.push_back(stage + before);
        for (const char* stage : {"pass set-up", "reads and formulas", "extra statements", "equations",
                                  "after equations", "backsolves", "updates", "end of step", "pass tail"})
            expected.push_back(stage + at);
    }
    // Its results written, the normal end from the totals.
    expected.insert(expected.end(), {"multi-step tail 3 6", "normal end 3 6"});
    EXPECT_EQ(road, expected);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().normalEntry, driver::NormalEntry::fromTotals);
    EXPECT_TRUE(fs::exists(slot / "servant-finished.ms0"));
    EXPECT_TRUE(fs::exists(slot / "servant-output"));
}

// The children of a process, from /proc.
std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> out;
    std::istringstream in(fileBytes("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    for (pid_t c = 0; in >> c;) out.push_back(c);
    return out;
}

// Whether a process exists (a zombie counts: nobody reaped it).
bool exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// What a folder holds that a run leaves only when something went wrong:
// the per-calculation versions of the data (".ud5" to ".ud7"), work files
// under temporary names ("zvxx1.e2k" ...), staged temporaries, journals
// (a killed servant's among them) and servant directories (kept for
// inspection by a failed run), sorted.
std::vector<std::string> failureLeftovers(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (ext == ".ud5" || ext == ".ud6" || ext == ".ud7" || name.rfind("zvx", 0) == 0 ||
            name.find(".zvnew") != std::string::npos || name.rfind("zvrun", 0) == 0 ||
            name.rfind("toysim-ms", 0) == 0)
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct KilledServantCase {
    const char* name;
    int signal;
    const char* ended;     // how the master says the servant ended
    int exitCode;          // the master's
    const char* message;   // the master's error
    bool banner;           // an internal error's banner before it
};

void PrintTo(const KilledServantCase& c, std::ostream* os) { *os << c.name; }

class ToyKilledServant : public ToyServants, public ::testing::WithParamInterface<KilledServantCase> {};

// Two servants, the one of calculation 3 at work on a calculation that
// never ends when it is killed from outside (as the out-of-memory killer
// does): the master stops with the exit code of a servant that ended
// abnormally (4), without the banner that blames the program (the line
// says it was ended from outside), the other servant reaped; one that a SIGTERM stops
// ends through its own clean-up with an error's exit status, 1, and its
// master stops as for a servant's fatal error (exit 1, no banner).  The folder holds what an
// earlier complete run left, and of the failed run's only the two servant
// folders, kept for inspection with the killed servant's log, which the
// master's last lines name: neither the killed servant's E2K file under
// its temporary name nor the servants' versions of the data.  The next run
// with the Solution file removes the folders.  The moment is chosen by
// what the folder shows: the servant of calculation 2 finished, the one of
// calculation 3 running with its E2K file made.
TEST_P(ToyKilledServant, StopsTheMasterWithTheProtocolsExitAndKeepsOnlyTheServantFolders)
{
    const KilledServantCase c = GetParam();
    const fs::path dir = fs::path(tempDir()) / "run";
    writeRun(dir, "2 4 6", {});
    ASSERT_EQ(runToysim(dir).exitCode, 0);
    writeRun(dir, "2 4 2000000000", {"servants = 2 ;"});
    services::testing::RunningProcess master =
        services::testing::startProcess(toysim::testing::toysimIn(dir), tempPath("master.out"));
    const auto atWork = [&] {
        std::error_code ec;
        if (!fs::exists(dir / "toysim-ms2" / "servant-finished.ms0", ec) ||
            !fs::exists(dir / "toysim-ms3" / "servant-running.ms0", ec))
            return false;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().filename().string().rfind("zvx", 0) == 0 && e.path().extension() == ".e2k") return true;
        return false;
    };
    ASSERT_TRUE(services::testing::waitWhileRunning(master, atWork)) << fileBytes(tempPath("master.out"));
    const std::vector<pid_t> servants = childrenOf(master.pid);
    pid_t killed = 0;
    for (pid_t s : servants)
        if (fileBytes("/proc/" + std::to_string(s) + "/cmdline").find("-servant3=") != std::string::npos) killed = s;
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::kill(killed, c.signal), 0);
    const pid_t group = master.pid;
    const auto end = services::testing::waitProcess(master);
    EXPECT_EQ(end.exitCode, c.exitCode) << end.output;
    EXPECT_NE(end.output.find(c.message), std::string::npos) << end.output;
    EXPECT_EQ(end.output.find("A fatal error has occurred while running this program.") != std::string::npos,
              c.banner)
        << end.output;
    EXPECT_NE(end.output.find(c.ended), std::string::npos) << end.output;
    // No zombie (the master reaped its servants) and no orphan.
    for (pid_t s : servants) EXPECT_FALSE(exists(s)) << s;
    EXPECT_TRUE(services::testing::groupEnds(group));
    EXPECT_EQ(failureLeftovers(dir), (std::vector<std::string>{"toysim-ms2", "toysim-ms3"}));
    // The killed servant's log, which the master's lines point to, with
    // what it had written out when it was killed (its last lines may
    // have been in its buffer).
    EXPECT_NE(fileBytes(dir / "toysim-ms3" / "servant-log.ms0").find("[Servant Running file created at "),
              std::string::npos);
    const std::string kept = "(This failed run's servant folders 'toysim-ms2' and 'toysim-ms3' stay for inspection, "
                             "and the next run with Solution file 'toysim.sl4' removes them.)\n  (The program "
                             "terminated with an error.)";
    EXPECT_NE(end.output.find(kept), std::string::npos) << end.output;
    EXPECT_NE(fileBytes(dir / "toysim.log").find(kept), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "toysim.sl4"));

    // The next run with that Solution file removes them, whatever it does.
    writeRun(dir, "2 4 6", {});
    const auto next = runToysim(dir);
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_EQ(failureLeftovers(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyKilledServant,
                         ::testing::Values(KilledServantCase{"SIGKILL", SIGKILL,
                                                             "ended with signal 9 (Killed)\n     has terminated "
                                                             "abnormally.\n     It was ended from outside",
                                                             4, "(E-Servant job has terminated abnormally)", false},
                                           KilledServantCase{"SIGTERM", SIGTERM,
                                                             "(It ended with exit status 1 without writing its report",
                                                             1,
                                                             "(E-Stopping because a servant has stopped with fatal "
                                                             "error)",
                                                             false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A servant that stops at its start, before its own log takes over (here
// its command line refused): what it met is in the start-up log it made
// in its master's folder, which the master's line names.
TEST_F(ToyServants, AServantThatStopsAtItsStartIsToldOfByTheLogThatHoldsItsError)
{
    const fs::path dir = fs::path(tempDir()) / "master";
    writeRun(dir, "2 4 6", {"servants = 1 ;"});
    EXPECT_EQ(runHere(dir, {}, {"-sti", "a", "-sti", "b"}), 1) << terminalText();
    EXPECT_TRUE(terminalHas("did not start running.\n     Perhaps the servant met a run-time error:\n"
                            "     see its start-up log 'zvxx1.log' in this run's folder."))
        << terminalText();
    EXPECT_TRUE(terminalHas("(E-Servant did not start running)")) << terminalText();
    EXPECT_NE(fileBytes(dir / "zvxx1.log").find("(E-Repeated key on command line)"), std::string::npos);
}

// A protocol file the disk refuses, with the fault seam (which the
// servants inherit): a servant's Running file refused at the close that
// writes it out ("close:...": that close and every later one); its
// Finished file refused so, or once at its flush to the disk (a
// row of "fsync:N" takes the first N whose refusal of its file a
// servant's log tells, found from the runs themselves); and the master's
// Taken file refused at its close.  A servant says so in its log with the
// file's name and the system's words, its E- line says that the write
// failed (a refused open is "open", the servants' unit tests'), and a
// Finished file its error exit writes at a second try says so; its master
// stops with that error, at once where the servant never ran (it waits
// for its master's word once its run has ended).  A Taken file the master
// cannot write is the master's own failure, said with its words as why it
// stops its finished servant, whose results are whole: the run ends
// complete, warned, and nothing says the servant's error output tells why.
// (Before, the E- line said "open" of a flush that failed, the master
// waited the Running file's hundred polls for a servant that had ended its
// run, and the Taken file's failure was told as the servant's.)
struct RefusedFileCase {
    const char* name;
    const char* kind;    // the servant's file whose refusal its log tells
    const char* fault;   // "%N": the N-th, swept from 1
    int exitCode;
    std::vector<std::string> masterSays;
    std::vector<std::string> masterNever;
    // In the log of each servant whose file was refused: its own, or its
    // start-up log in the master's folder ("%K" for its folder's name).
    std::vector<std::string> servantSays;
    bool secondTry;   // its error exit's Finished file written after a refused one
};

void PrintTo(const RefusedFileCase& c, std::ostream* os) { *os << c.name; }

class ToyRefusedProtocolFile : public ToyServants, public ::testing::WithParamInterface<RefusedFileCase> {};

// The servants' logs a run leaves: each servant folder's own and the
// start-up logs in the master's folder, by path.
std::map<std::string, std::string> servantLogsIn(const fs::path& dir)
{
    std::map<std::string, std::string> logs;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("toysim-ms") && fs::exists(e.path() / "servant-log.ms0"))
            logs[(e.path() / "servant-log.ms0").string()] = fileBytes(e.path() / "servant-log.ms0");
        if (name.starts_with("zvx") && e.path().extension() == ".log") logs[e.path().string()] = fileBytes(e.path());
    }
    return logs;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_P(ToyRefusedProtocolFile, IsNamedWithTheSystemsWordsAndItsStep)
{
    const RefusedFileCase& c = GetParam();
    const std::string refused = std::string("%% Could not write the Servant ") + c.kind + " file";
    const bool sweep = std::string(c.fault).find("%N") != std::string::npos;
    fs::path dir;
    services::testing::ProcessResult run;
    std::vector<std::string> told;   // the logs that tell of the refusal
    for (int n = 1; told.empty(); ++n) {
        ASSERT_LT(n, 100) << "no run refused a servant's " << c.kind << " file";
        dir = fs::path(tempDir()) / ("run" + std::to_string(n));
        writeRun(dir, "2 4 6", {"servants = 2 ;"});
        ::setenv("ZV_IO_FAULT", ("second:10," + replaced(c.fault, "%N", std::to_string(n))).c_str(), 1);
        run = runToysim(dir);
        ::unsetenv("ZV_IO_FAULT");
        for (const auto& [path, bytes] : servantLogsIn(dir))
            if (bytes.find(refused) != std::string::npos) told.push_back(path);
        if (!sweep) break;
    }
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    for (const std::string& line : c.masterSays) EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    for (const std::string& line : c.masterNever) EXPECT_EQ(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_EQ(told.empty(), c.servantSays.empty()) << run.output;
    for (const std::string& path : told) {
        const std::string log = fileBytes(path);
        for (const std::string& line : c.servantSays)
            EXPECT_TRUE(log.find(replaced(line, "%K", "toysim-ms2")) != std::string::npos ||
                        log.find(replaced(line, "%K", "toysim-ms3")) != std::string::npos)
                << line << "\n" << path << "\n" << log;
        if (std::string_view(c.kind) != "Finished") continue;
        const auto created = log.find("[Servant Finished file created at ", log.find(refused));
        EXPECT_EQ(created != std::string::npos, c.secondTry) << log;
        if (created != std::string::npos) {
            const std::string after = log.substr(log.find('\n', created) + 1, 60);
            EXPECT_TRUE(after.starts_with("  [That was its second try, after the error above.]")) << log;
        }
    }
    if (c.exitCode == 0) {
        EXPECT_FALSE(servantDirectoryLeft(dir));
    }
}

INSTANTIATE_TEST_SUITE_P(
    toysim, ToyRefusedProtocolFile,
    ::testing::Values(
        RefusedFileCase{"RunningFileClose",
                        "Running",
                        "close:servant-running.ms0:1:ENOSPC",
                        1,
                        {"did not start running.", "(It stopped with the error \"E-Could not write Servant Running file\".)",
                         "(E-Servant did not start running)"},
                        {},
                        {"%% Could not write the Servant Running file\n     '%K/servant-running.ms0': No space left on "
                         "device",
                         "(E-Could not write Servant Running file)"},
                        false},
        RefusedFileCase{"FinishedFileClose",
                        "Finished",
                        "close:servant-finished.ms0:1:ENOSPC",
                        1,
                        {"(E-Could not write Servant Finished file)"},
                        {"(E-Could not open Servant Finished file)"},
                        {"%% Could not write the Servant Finished file\n     '%K/servant-finished.ms0': No space left on "
                         "device",
                         "(E-Could not write Servant Finished file)"},
                        false},
        RefusedFileCase{"FinishedFileFlushOnce",
                        "Finished",
                        "fsync:%N:ENOSPC",
                        1,
                        {"(E-Could not write Servant Finished file)"},
                        {"(E-Could not open Servant Finished file)"},
                        {"%% Could not write the Servant Finished file\n     '%K/servant-finished.ms0': No space left on "
                         "device",
                         "(E-Could not write Servant Finished file)"},
                        true},
        RefusedFileCase{"TakenFileClose",
                        "Finished",
                        "close:servant-taken:1:ENOSPC",
                        0,
                        {"%%WARNING. This run could not write the Servant Taken file\n"
                         "     'toysim-ms2/servant-taken': No space left on device.",
                         "multi-step calculation 2 (its results are whole), and stops that servant,",
                         "(The program has completed without error.)"},
                        {"(its error output, which is this run's, says why)", "after it had finished:"},
                        {},
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

// The first servant held by the fault seam right after its Finished file
// ("handover:1:stop", which every servant inherits), its folder taken
// from its name there (the test's `act`, with the held servant's folder),
// then every held process let go until the master ends; the master's end.
services::testing::ProcessEnd runWithFolderTakenAway(const fs::path& dir, const std::string& out,
                                                     const std::function<void(const std::string&)>& act)
{
    services::testing::RunningProcess master = services::testing::startProcessWithFault(
        toysim::testing::toysimIn(dir), "second:10,handover:1:stop", out);
    pid_t held = 0;
    EXPECT_TRUE(services::testing::waitWhileRunning(master, [&] {
        for (const pid_t p : services::testing::childrenOf(master.pid))
            if (services::testing::isStopped(p)) held = p;
        return held != 0;
    })) << fileBytes(out);
    if (held != 0) {
        const std::string cmdline = fileBytes("/proc/" + std::to_string(held) + "/cmdline");
        const auto at = cmdline.find("-servant");
        const auto eq = cmdline.find('=', at);
        act(cmdline.substr(eq + 1, cmdline.find('\0', eq) - eq - 1));
    }
    (void)services::testing::waitWhileRunning(master, [&] {
        for (const pid_t p : services::testing::childrenOf(master.pid))
            if (services::testing::isStopped(p)) (void)::kill(p, SIGCONT);
        return false;
    });
    return services::testing::waitProcess(master);
}

// A servant folder taken from its name while its servant works: moved
// aside in its folder (nothing put at its name), or out of reach as its
// file system goes (a loop xfs whose power the test cuts).  The run says
// what it knows: of the moved folder where it is now, emptied of the
// run's files, and that nothing at its name is the run's, the run ending
// complete with the servant's results; of the folders out of reach, that
// they cannot be reached, with the system's words, and what a later run
// does.  Never that another folder has taken a name, nor that a folder
// was replaced.  (Before, the moved folder was told as one another folder
// had taken the name of and named nowhere, and a file system gone as
// servant folders replaced.)
struct TakenAwayCase {
    const char* name;
    bool powerCut;   // else the held servant's folder moved aside
};

void PrintTo(const TakenAwayCase& c, std::ostream* os) { *os << c.name; }

class ToyServantFolderTakenAway : public ToyServants, public ::testing::WithParamInterface<TakenAwayCase> {};

TEST_P(ToyServantFolderTakenAway, IsToldAsWhatTheRunKnows)
{
    const TakenAwayCase& c = GetParam();
    services::testing::ScratchMount xfs(services::testing::ScratchMount::Kind::xfsImage, tempPath("xfs"));
    if (c.powerCut && !xfs.mount()) GTEST_SKIP() << xfs.why();
    const fs::path dir = c.powerCut ? fs::path(xfs.path()) / "run" : fs::path(tempDir()) / "run";
    writeRun(dir, "2 4 6", {"servants = 2 ;"});
    std::string moved;
    const auto end = runWithFolderTakenAway(dir, tempPath("master.out"), [&](const std::string& folder) {
        if (c.powerCut) {
            EXPECT_TRUE(xfs.cutPower()) << xfs.why();
            return;
        }
        moved = folder;
        fs::rename(dir / folder, dir / "moved-away");
    });
    std::vector<std::string> never = {"has taken its name", "replaced", "is not the one this run made"};
    if (c.powerCut) never.push_back("is now '");
    for (const std::string& line : never) EXPECT_EQ(end.output.find(line), std::string::npos) << line << "\n" << end.output;
    if (c.powerCut) {
        EXPECT_EQ(end.exitCode, 1) << end.output;
        EXPECT_NE(end.output.find("(This failed run's servant folders 'toysim-ms2' and 'toysim-ms3' cannot be reached "
                                  "(Input/output error): the next run with Solution file 'toysim.sl4' that reaches "
                                  "them removes them.)"),
                  std::string::npos)
            << end.output;
        return;
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_NE(end.output.find("(The servant folder made as '" + moved + "' is now '" +
                              fs::canonical(dir / "moved-away").string() + "', emptied, and stays for you to remove "
                              "(nothing at '" + moved + "' is this run's).)"),
              std::string::npos)
        << end.output;
    EXPECT_TRUE(fs::is_empty(dir / "moved-away"));
    EXPECT_FALSE(servantDirectoryLeft(dir));
    EXPECT_NE(fileBytes(dir / "toysim.log").find("Begin servant log file for multi-step calculation number " +
                                                 moved.substr(moved.size() - 1)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyServantFolderTakenAway,
                         ::testing::Values(TakenAwayCase{"MovedAside", false}, TakenAwayCase{"FileSystemGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A version of the data a servant leaves that another process holds locked
// (as a run's clean-up of the folder holds a dead run's file while it
// removes it: here the test, at the master's hold right before it takes
// over the versions of its servant of calculation 2) keeps the master
// waiting for that lock: it says so once, naming the file, before it
// waits, and goes on to the end of a complete run once it is let go.
// (Before, it waited with no line.)
TEST_F(ToyServants, AMasterThatWaitsForAVersionsLockSaysSoBeforeItWaits)
{
    const fs::path dir = fs::path(tempDir()) / "run";
    writeRun(dir, "2 4 6", {"servants = 2 ;"});
    const std::string out = tempPath("master.out");
    services::testing::RunningProcess master =
        services::testing::startProcessWithFault(toysim::testing::toysimIn(dir), "second:10,takeover:2:stop", out);
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(master)) << fileBytes(out);
    const int version = ::open((dir / "basedata-upd.ud6").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(version, 0);
    ASSERT_EQ(::flock(version, LOCK_EX | LOCK_NB), 0);
    const std::string line = "(This run waits for 'basedata-upd.ud6', a version of the data\n"
                             "     of the servant doing multi-step calculation 2: another process";
    ASSERT_EQ(::kill(master.pid, SIGCONT), 0);
    EXPECT_TRUE(services::testing::waitWhileRunning(master, [&] { return fileBytes(out).find(line) != std::string::npos; }))
        << fileBytes(out);
    (void)::close(version);
    // Its second hold, once it has taken them over.
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(master)) << fileBytes(out);
    ASSERT_EQ(::kill(master.pid, SIGCONT), 0);
    const auto end = services::testing::waitProcess(master);
    EXPECT_EQ(end.exitCode, 0) << end.output;
    const auto first = end.output.find(line);
    EXPECT_NE(first, std::string::npos) << end.output;
    EXPECT_EQ(end.output.find(line, first + 1), std::string::npos) << end.output;
    EXPECT_FALSE(servantDirectoryLeft(dir));
}

// Two servants that cannot make their own logs (their opens refused as on
// a file system without a free inode: "open:servant-log.ms0:1:ENOSPC",
// which the servants inherit) each leave the start-up log that holds
// their error in their master's folder: the master says where each one's
// words are, appends no log that is not there, and its last lines name
// every start-up log that stays.
TEST_F(ToyServants, EveryStartUpLogAServantLeavesIsNamed)
{
    const fs::path dir = fs::path(tempDir()) / "nolog";
    EXPECT_EQ(runTwoServantsWithFault(dir, "open:servant-log.ms0:1:ENOSPC"), 1) << terminalText();
    EXPECT_TRUE(terminalHas("made no log of its own:\n     see its start-up log 'zvxx")) << terminalText();
    EXPECT_FALSE(terminalHas("UNABLE TO OPEN EXISTING FILE 'toysim-ms")) << terminalText();
    EXPECT_FALSE(terminalHas("(Its log, which tells more, is appended")) << terminalText();
    const std::string text = terminalText();
    const auto last = text.find(" (This failed run's servant folders");
    ASSERT_NE(last, std::string::npos) << text;
    const std::string lastLine = text.substr(last, text.find('\n', last) - last);
    int logs = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("zvx") || e.path().extension() != ".log") continue;
        ++logs;
        EXPECT_NE(fileBytes(e.path()).find("(E-Unable to open log file)"), std::string::npos) << name;
        EXPECT_NE(lastLine.find("'" + name + "'"), std::string::npos) << name << "\n" << lastLine;
    }
    EXPECT_EQ(logs, 2);
}

TEST_F(ToyServants, AServantOnADirectoryItMayNotUseStopsAndMakesNoFile)
{
    const fs::path dir = fs::path(tempDir()) / "shared";
    fs::create_directories(dir);
    // Group and other may write here: nothing of the run may go in.
    ::chmod(dir.c_str(), 0777);
    const fs::path cwd = fs::path(tempDir()) / "cwd";
    fs::create_directories(cwd);
    services::testing::ProcessStart start;
    start.program = ZV_TOYSIM;
    start.args = {"-servant3=" + dir.string()};
    start.directory = cwd.string();
    start.inputDirectory = tempDir();
    const auto run = services::testing::runProcess(start);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("E-Cannot use servant directory"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(dir));
    // Only the log every run keeps when it stops before it has named its
    // own, so that the reason can be read.
    for (const auto& e : fs::directory_iterator(cwd)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name.rfind("zvxx", 0) == 0 && e.path().extension() == ".log") << name;
        EXPECT_NE(fileBytes(e.path()).find("E-Cannot use servant directory"), std::string::npos);
    }
}

}  // namespace

namespace {

// Under automatic accuracy the master's own calculation failing its range
// tests after its last pass ("-csiflud=1,1": CONTSI and RTSIOK cleared
// once) makes it stop its servants before it redoes the subinterval; the
// redone run ends with the files of the serial run that follows the same
// servants' path and is told the same.
TEST_F(ToyServants, TheMasterStopsItsServantsBeforeItRedoesTheSubinterval)
{
    const fs::path serial = fs::path(tempDir()) / "serial";
    const fs::path master = fs::path(tempDir()) / "master";
    writeRun(serial, "2 4 6", {"automatic accuracy = yes ;"});
    writeRun(master, "2 4 6", {"automatic accuracy = yes ;", "servants = 2 ;"});
    const auto one = runToysim(serial, {"-likeserv2", "-csiflud=1,1"});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(runHere(master, {"-csiflud=1,1"}), 0) << terminalText();
    EXPECT_LT(slept(), sleepBudget());
    const std::string log = fileBytes(master / "toysim.log");
    EXPECT_NE(log.find("[CONTSI,RTSIOK set false after this KMSTSL (command line).]"), std::string::npos) << log;
    EXPECT_NE(log.find("[Master about to redo subint. Waiting for servants to finish.]"), std::string::npos) << log;
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
    for (const char* file : {"toysim.sl4", "basedata-upd.har", "toysim.slc"}) expectSameContents(serial / file, master / file);
    EXPECT_EQ(timelessLines(serial / "toysim-term.txt"), timelessLines(master / "toysim-term.txt"));
    EXPECT_FALSE(servantDirectoryLeft(master));
}

// A servant whose calculation fails its range tests tells its master
// "outrange" and stops; the master redoes the subinterval.  A servant's
// command line carries no test options, so "-csiflud=1,3" is handed to
// every servant this master starts: each new servant for calculation 3
// fails again, and the redos shorten the subinterval down to the minimum
// length, where the run stops with its message, its servants' folders
// kept for inspection.  The master runs in this process, its servants as processes.
TEST_F(ToyServants, AServantsRangeFailureRedoesTheSubintervalDownToTheMinimumLength)
{
    const fs::path master = fs::path(tempDir()) / "master";
    writeRun(master, "2 4 6", {"automatic accuracy = yes ;", "servants = 2 ;", "minimum subinterval length = 0.2 ;"});
    EXPECT_EQ(runHere(master, {}, {"-csiflud=1,3"}), 1);
    EXPECT_LT(slept(), sleepBudget());
    const std::string log = fileBytes(master / "toysim.log");
    EXPECT_NE(log.find("Servant running KMSTSL=3 has encountered"), std::string::npos) << log;
    EXPECT_NE(log.find("Coefficient out of range, so must stop."), std::string::npos);
    EXPECT_NE(log.find("Reducing subinterval length from 0.50000000 to 0.30000001"), std::string::npos) << log;
    EXPECT_NE(log.find("E-Insufficient accuracy"), std::string::npos) << log;
    // A failed run: its servants' folders stay for inspection.
    EXPECT_TRUE(servantDirectoryLeft(master));
    EXPECT_NE(log.find("(This failed run's servant folders 'toysim-ms2' and 'toysim-ms3' stay for inspection, and "
                       "the next run with Solution file 'toysim.sl4' removes them.)"),
              std::string::npos)
        << log;
}

}  // namespace

namespace {

struct NoModesCase {
    const char* name;
    bool leftover;   // a killed run's servant folder, holding a protocol file, is there
};

void PrintTo(const NoModesCase& c, std::ostream* os) { *os << c.name; }

class ToyServantsWithoutModes : public ToyServants, public ::testing::WithParamInterface<NoModesCase> {};

// On a file system that keeps no modes (FAT, exFAT: every folder shows the
// modes it was mounted with, and a change of them fails; the fault seam's
// "modes" fault shows 0755 and refuses the change), the servant folders
// are judged by their owner alone: a run with two servants ends as one
// elsewhere, its folders made, used and removed, and a killed run's
// folder left there is taken over as on any other file system.
TEST_P(ToyServantsWithoutModes, TakeTheServantFoldersByTheirOwner)
{
    const NoModesCase c = GetParam();
    const fs::path dir = fs::path(tempDir()) / "run";
    writeRun(dir, "2 4 6", {"servants = 2 ;"});
    if (c.leftover) {
        ASSERT_EQ(::mkdir((dir / "toysim-ms3").c_str(), 0700), 0);
        std::ofstream(dir / "toysim-ms3" / "servant-finished.ms0") << "1\n";
    }
    ::setenv("ZV_IO_FAULT", "modes:1:EPERM", 1);
    const auto run = runToysim(dir);
    ::unsetenv("ZV_IO_FAULT");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("as a servant directory"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[Servant to do multi-step calculation 2 started"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(The program has completed without error.)"), std::string::npos) << run.output;
    EXPECT_FALSE(servantDirectoryLeft(dir));
}

INSTANTIATE_TEST_SUITE_P(toysim, ToyServantsWithoutModes,
                         ::testing::Values(NoModesCase{"NewFolders", false}, NoModesCase{"ALeftoverFolder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
