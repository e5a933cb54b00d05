// toysim as processes in a folder that holds an earlier complete run's
// files: a second run whose updated data file, or only its stem (the name
// its intermediate versions ".ud5" ... take), is the first's is refused at
// once while the first holds its locks, and the first's files are those of
// a lone run; on a file system without locks a run goes on and says, on
// the terminal and in its log, that two runs there are not kept apart; a
// directory, a symbolic link or a dangling one at a lock
// file's name refuses the run, and the earlier files stay as they were.
// Every moment is chosen by what the folder shows, never by elapsed time.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "services/fsys.hpp"
#include "services/runlock.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/reference.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using Folder = services::testing::FolderBytes;
using namespace toysim::testing;
using services::testing::ProcessStart;
using services::testing::RunningProcess;

// The example's Command file with its statements of the same words before
// "=" replaced by `lines` and the others added.
void writeCommandFile(const fs::path& dir, const std::vector<std::string>& lines, const char* name)
{
    std::istringstream in(fileBytes(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf"));
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    const auto key = [](const std::string& l) { return l.substr(0, l.find('=')); };
    for (const std::string& l : lines) {
        bool replaced = false;
        for (std::string& o : out)
            if (key(o) == key(l)) {
                o = l;
                replaced = true;
            }
        if (!replaced) out.push_back(l);
    }
    std::ofstream cmf(dir / name, std::ios::binary | std::ios::trunc);
    for (const std::string& l : out) cmf << l << "\n";
}

void earlierRun(const fs::path& dir)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const ToyProcessRun r = runToyProcess(toy, dir.string(), {});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

bool present(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(p, ec);
}

// What a refused run may leave: a lock file (never removed) for a name it
// was not refused on.  Its temporary log goes: the refusal is on the
// terminal, and a pile of such logs would take every temporary name.
bool leftByARefusedRun(const std::string& name) { return name.ends_with(".lock"); }

// Each file of `before` still in `after`, with the same bytes; a fatal
// failure at the first that is gone, which the caller passes on
// (ASSERT_NO_FATAL_FAILURE) to stop where a loop of its own would.
void expectKept(const Folder& before, const Folder& after)
{
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name) != 0) << "gone";
        EXPECT_TRUE(after.at(name) == bytes) << "changed";
    }
}

// The files of a run of the example are those of the lone run in `alone`.
void expectTheLoneRunsFiles(const fs::path& alone, const fs::path& dir)
{
    for (const char* file : {"toysim.sl4", "toysim.slc", "basedata-upd.har"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(differingHeaders((alone / file).string(), (dir / file).string()).empty());
    }
    EXPECT_EQ(undatedLines((alone / "toysim-term.txt").string()), undatedLines((dir / "toysim-term.txt").string()));
}

// The text with every space and line break taken out: a line that wraps
// may break a long path anywhere.
std::string unwrapped(const std::string& text)
{
    std::string out;
    for (const char ch : text)
        if (ch != '\n' && ch != ' ') out += ch;
    return out;
}

class ToyRunLocks : public services::testing::RunFixture {};

struct SharedName {
    const char* name;
    std::vector<std::string> statements;   // of the second run
    const char* refusal;
    const char* line;
};

// The first run is held still (SIGSTOP) once its folder shows a work file
// named from its Solution file (its locks are taken before any file); the
// second, with another Solution file name, is refused meanwhile, having
// made none of its files; the first then completes as a lone run does.
TEST_F(ToyRunLocks, ASecondRunSharingAnUpdatedFileOrItsStemIsRefused)
{
    const fs::path alone = fs::path(tempDir()) / "alone";
    earlierRun(alone);
    ASSERT_EQ(services::testing::runProcess(toysimIn(alone)).exitCode, 0);
    const std::vector<std::string> other{"solution file = other ;", "log file = other.log ;",
                                         "shock a_y = 2 3 ;"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), other.begin(), other.end());
        return more;
    };
    const SharedName cases[] = {
        {"updated", with({"updated terminal data = other-term.txt ;"}),
         "E-Another run is using updated data file basedata-upd.har",
         "%% Another run is using the updated data file 'basedata-upd.har',"},
        {"stem", with({"updated file BASEDATA = basedata-upd.dat ;", "updated terminal data = other-term.txt ;"}),
         "E-Another run is using updated data file basedata-upd.dat",
         "%% Another run is using the updated data file 'basedata-upd.dat',"},
        {"terminal", with({"updated file BASEDATA = other-upd.har ;", "updated terminal data = toysim-term.dat ;"}),
         "E-Another run is using updated terminal data file toysim-term.dat",
         "%% Another run is using the updated terminal data file"},
    };
    for (const SharedName& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(tempDir()) / c.name;
        earlierRun(dir);
        writeCommandFile(dir, c.statements, "other.cmf");
        const auto end = runHeldAtWork(toysimIn(dir), "toysim.pwk", tempPath(std::string(c.name) + "-first.out"), [&] {
            const Folder during = services::testing::folderBytes(dir);
            const auto second = services::testing::runProcess(toysimIn(dir, "other.cmf"));
            EXPECT_EQ(second.exitCode, 1) << second.output;
            EXPECT_NE(second.output.find(c.refusal), std::string::npos) << second.output;
            EXPECT_NE(second.output.find(c.line), std::string::npos) << second.output;
            // Nothing of the held run touched, nothing of the second left.
            const Folder after = services::testing::folderBytes(dir);
            ASSERT_NO_FATAL_FAILURE(expectKept(during, after));
            for (const auto& [name, bytes] : after)
                EXPECT_TRUE(during.count(name) != 0 || leftByARefusedRun(name))
                    << "made by the refused run: " << name;
        });
        ASSERT_EQ(end.exitCode, 0) << end.output;
        expectTheLoneRunsFiles(alone, dir);
        EXPECT_EQ(fileBytes(dir / "toysim.log").find("Another run"), std::string::npos);
        // Alone, the second runs.
        EXPECT_EQ(services::testing::runProcess(toysimIn(dir, "other.cmf")).exitCode, 0);
    }
}

// Two runs in two folders of their own that name one log, at one path
// ("../shared/k.log") or through two links to one folder: the first held
// at work (its log open and written), the second is refused before it
// deletes anything, the first's log untouched (same inode, same bytes),
// and the first then ends complete, its log whole.
TEST_F(ToyRunLocks, ASecondRunNamingTheSameLogIsRefused)
{
    struct Case {
        const char* name;
        const char* firstLog;
        const char* secondLog;
    };
    const Case cases[] = {{"onePath", "../shared/k.log", "../shared/k.log"},
                          {"twoLinks", "../linkA/k.log", "../linkB/k.log"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fs::path(tempDir()) / c.name;
        fs::create_directories(root / "shared");
        fs::create_directory_symlink("shared", root / "linkA");
        fs::create_directory_symlink("shared", root / "linkB");
        const fs::path a = root / "a";
        const fs::path b = root / "b";
        earlierRun(a);
        earlierRun(b);
        writeCommandFile(a, {std::string("log file = ") + c.firstLog + " ;"}, "toysim.cmf");
        writeCommandFile(b, {std::string("log file = ") + c.secondLog + " ;"}, "toysim.cmf");
        const fs::path log = root / "shared" / "k.log";
        const auto end = runHeldAtWork(toysimIn(a), "toysim.pwk", tempPath(std::string(c.name) + "-first.out"), [&] {
            const services::testing::FileSeen before = services::testing::fileSeen((root / "shared").string(), "k.log");
            ASSERT_NE(before.ino, 0u);
            const Folder inB = services::testing::folderBytes(b);
            const auto second = services::testing::runProcess(toysimIn(b));
            EXPECT_EQ(second.exitCode, 1) << second.output;
            EXPECT_NE(second.output.find(std::string("(E-Another run is using log file ") + c.secondLog + ")"),
                      std::string::npos)
                << second.output;
            EXPECT_NE(unwrapped(second.output)
                          .find(unwrapped(std::string("%% Another run is using the log file '") + c.secondLog + "'.")),
                      std::string::npos)
                << second.output;
            EXPECT_EQ(second.output.find("has been deleted"), std::string::npos) << second.output;
            EXPECT_TRUE(services::testing::fileSeen((root / "shared").string(), "k.log") == before);
            // The second run's folder keeps the earlier run's files.
            ASSERT_NO_FATAL_FAILURE(expectKept(inB, services::testing::folderBytes(b)));
        });
        ASSERT_EQ(end.exitCode, 0) << end.output;
        const std::string text = fileBytes(log);
        EXPECT_NE(text.find("(The program has completed without error.)"), std::string::npos) << text;
        EXPECT_EQ(text.find("Another run"), std::string::npos) << text;
        EXPECT_TRUE(present(root / "shared" / "k.log.lock"));
    }
}

// A second run of one Command file, started in another folder while the
// first is held: refused, its error message names the Command file only
// where the whole of its path fits (the lines before it name it in full),
// never a path cut short.
TEST_F(ToyRunLocks, ARefusalOfALongCommandFilePathCutsNoName)
{
    const fs::path dir = fs::path(tempDir()) / std::string(60, 'a') / std::string(40, 'b');
    const fs::path other = fs::path(tempDir()) / "other";
    earlierRun(dir);
    earlierRun(other);
    const std::string cmf = (dir / "toysim.cmf").string();
    const auto end = runHeldAtWork(toysimIn(dir), "toysim.pwk", tempPath("first.out"), [&] {
        const auto second = services::testing::runProcess(toysimIn(other, cmf.c_str()));
        EXPECT_EQ(second.exitCode, 1) << second.output;
        const auto at = second.output.find("(E-Another run is using");
        ASSERT_NE(at, std::string::npos) << second.output;
        EXPECT_EQ(second.output.substr(at, second.output.find(')', at) + 1 - at),
                  "(E-Another run is using Command file)")
            << second.output;
        // The lines before it hold the whole path, broken where they wrap.
        EXPECT_NE(unwrapped(second.output.substr(0, at)).find("'" + cmf + "'"), std::string::npos)
            << second.output;
    });
    EXPECT_EQ(end.exitCode, 0) << end.output;
}

struct Obstruction {
    const char* what;
    void (*make)(const fs::path& lock);
    const char* why;
};

// What stands at a lock file's name, the Solution file's or a stem's, and
// is no regular file: the run is refused before it makes any file.
TEST_F(ToyRunLocks, WhatIsNotARegularFileAtALockNameRefusesTheRun)
{
    const Obstruction obstructions[] = {
        {"directory", [](const fs::path& l) { fs::create_directory(l); }, "it is a directory"},
        {"symlink",
         [](const fs::path& l) {
             std::ofstream(l.parent_path() / "target") << "";
             fs::create_symlink("target", l);
         },
         "it is a symbolic link"},
        {"dangling", [](const fs::path& l) { fs::create_symlink("nowhere", l); }, "it is a symbolic link"},
    };
    for (const char* lock : {"toysim.sl4.lock", "basedata-upd.lock"}) {
        for (const Obstruction& o : obstructions) {
            const std::string name = std::string(o.what) + "-" + lock;
            SCOPED_TRACE(name);
            const fs::path dir = fs::path(tempDir()) / name;
            earlierRun(dir);
            fs::remove(dir / lock);
            o.make(dir / lock);
            const Folder before = services::testing::folderBytes(dir);
            const auto refused = services::testing::runProcess(toysimIn(dir));
            EXPECT_EQ(refused.exitCode, 1) << refused.output;
            const std::string message = std::string("E-Cannot lock ") + lock + ": " + o.why;
            EXPECT_NE(refused.output.find(message), std::string::npos) << refused.output;
            EXPECT_NE(refused.output.find(std::string("%% Cannot lock '") + lock + "': " + o.why + "."),
                      std::string::npos)
                << refused.output;
            const Folder after = services::testing::folderBytes(dir);
            ASSERT_NO_FATAL_FAILURE(expectKept(before, after));
            for (const auto& [file, bytes] : after)
                EXPECT_TRUE(before.count(file) != 0 || leftByARefusedRun(file))
                    << "made by the refused run: " << file;
            EXPECT_FALSE(present(dir / "nowhere"));
        }
    }
}

// A Command file in a folder the run may not write to (a read-only file
// system, as the fault seam makes one, with or without the lock file an
// earlier run left there; a folder without write access, for a user other
// than root), the run started elsewhere: refused at its lock there, with a
// line that says why (a run writes its files beside its Command file),
// never one that bids the user remove what stands there; nothing made in
// that folder.
TEST_F(ToyRunLocks, ACommandFileInAFolderThatCannotBeWrittenRefusesTheRunAndSaysWhy)
{
    const auto folderKey = [](const fs::path& folder) {
        struct stat st {};
        EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/";
    };
    struct Case {
        const char* name;
        const char* fault;   // ZV_IO_FAULT for the run; nullptr: the folder's modes refuse it
        const char* why;
        bool lockFileThere;  // an earlier run's lock file stands in the folder
    };
    const Case cases[] = {{"readonly", "lock:1:EROFS", "Read-only file system", false},
                          {"readonlyWithLockFile", "lock:1:EROFS", "Read-only file system", true},
                          {"nowrite", nullptr, "Permission denied", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes into any folder whatever its modes.
        if (c.fault == nullptr && ::geteuid() == 0) continue;
        const fs::path ro = fs::path(tempDir()) / c.name / "ro";
        const fs::path dir = fs::path(tempDir()) / c.name / "run";
        earlierRun(dir);
        fs::create_directories(ro);
        fs::copy_file(dir / "toysim.cmf", ro / "toysim.cmf");
        if (c.lockFileThere) std::ofstream(ro / "toysim.cmf.lock").flush();
        if (c.fault == nullptr) fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
        // A run takes its locks in one order of their folders' identities
        // (device, inode): the seam's read-only file system starts at the
        // Command file's lock, after the locks of the folder the run starts
        // in where that folder comes first.
        std::string fault = c.fault != nullptr ? c.fault : "";
        if (c.fault != nullptr && folderKey(dir) < folderKey(ro)) {
            int before = 0;
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().extension() == ".lock" && e.path().filename() != "toysim.cmf.lock") ++before;
            fault = "lock:" + std::to_string(before + 1) + ":EROFS";
        }
        if (c.fault != nullptr) ::setenv("ZV_IO_FAULT", fault.c_str(), 1);
        const auto refused = services::testing::runProcess(toysimIn(dir, "../ro/toysim.cmf"));
        ::unsetenv("ZV_IO_FAULT");
        fs::permissions(ro, fs::perms::owner_all);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find(std::string("(E-Cannot lock ../ro/toysim.cmf.lock: ") + c.why + ")"),
                  std::string::npos)
            << refused.output;
        const std::string text = unwrapped(refused.output);
        EXPECT_NE(text.find(unwrapped(std::string("%% Cannot lock '../ro/toysim.cmf.lock': ") + c.why + ".")),
                  std::string::npos)
            << refused.output;
        EXPECT_NE(text.find(unwrapped("A run writes its files beside its Command file: the folder '" +
                                      fs::absolute(ro).lexically_normal().string() +
                                      "' must be one it may write to.")),
                  std::string::npos)
            << refused.output;
        EXPECT_EQ(refused.output.find("Remove what stands"), std::string::npos) << refused.output;
        std::vector<std::string> inRo;
        for (const auto& e : fs::directory_iterator(ro)) inRo.push_back(e.path().filename().string());
        std::sort(inRo.begin(), inRo.end());
        const std::vector<std::string> kept = c.lockFileThere ? std::vector<std::string>{"toysim.cmf", "toysim.cmf.lock"}
                                                              : std::vector<std::string>{"toysim.cmf"};
        EXPECT_EQ(inRo, kept);
    }
}

// A file system without locks (here every flock fails as there): the run
// goes on, warning on the terminal and in its log, once for the folder's
// file system.
TEST_F(ToyRunLocks, WithoutLocksARunGoesOnWithAWarning)
{
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        startRun();
        const fs::path dir = fs::path(tempDir()) / ("nolocks" + std::to_string(error));
        fs::create_directories(dir);
        for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE))
            fs::copy_file(e.path(), dir / e.path().filename());
        const fs::path saved = fs::current_path();
        fs::current_path(dir);
        services::detail::failRunLocksWith(error);
        services::setProgramArguments({"-cmf", "toysim.cmf"});
        const int code = expectExit([] { driver::runProgram(toysim::descriptor(toysim::Toy::sim)); });
        services::detail::failRunLocksWith(0);
        fs::current_path(saved);
        EXPECT_EQ(code, 0) << terminalText();
        const std::string log = fileBytes(dir / "toysim.log");
        // Once, for the first lock file in name order.
        const std::string warning = "%% Warning: the file system of 'basedata-upd.lock' has no locks";
        EXPECT_TRUE(terminalHas(warning)) << terminalText();
        EXPECT_NE(log.find(warning), std::string::npos);
        EXPECT_EQ(log.find("Warning: the file system of"), log.rfind("Warning: the file system of"));
        EXPECT_TRUE(terminalHas("(" + std::string(std::strerror(error)) + ")."));
        EXPECT_NE(log.find("are not kept apart."), std::string::npos);
        EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos);
        // Counted among the run's warnings, and said again in its last
        // lines, where a user reads the outcome.
        EXPECT_TRUE(terminalHas("(There were         1 warnings.)")) << terminalText();
        const std::string again = "%%WARNING. The file system of 'basedata-upd.lock' has no locks: two runs there "
                                  "are not kept apart.";
        EXPECT_TRUE(terminalHas(again)) << terminalText();
        EXPECT_LT(terminalText().find(warning), terminalText().rfind(again));
        EXPECT_LT(terminalText().rfind(again), terminalText().rfind("(The program has completed without error.)"));
    }
}

}  // namespace
