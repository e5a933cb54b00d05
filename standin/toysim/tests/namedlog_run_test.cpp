// A run's named log ("log file = toysim.log ;") is its user's record, kept
// in place from its making: no journal of the run ever lists it, so no
// failed journal line can leave it for a later run to remove.  toysim runs
// as a process on its shipped example with the run's journal failing from
// the n-th operation on (a file system turned read-only), for every n
// around the log's making; then a second run in the folder, with a Command
// file of its own, leaves the first run's log as it was.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::testing::toysimIn;

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ToyNamedLog : public services::testing::RunFixture {};

TEST_F(ToyNamedLog, NoJournalFaultLeavesTheNamedLogToALaterRun)
{
    // The second run's own names, so that it replaces nothing of the first.
    std::string other = fileText(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"toysim.log", "other.log"},
                                   {"basedata-upd.har", "other-upd.har"},
                                   {"toysim-term.txt", "other-term.txt"},
                                   {"solution file = toysim", "solution file = other"}}) {
        const auto at = other.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        other.replace(at, from.size(), to);
    }
    // The journal's first operations: the start-up log listed and given
    // back, what the locks' sweeps do, and every step of the named log's
    // making (its open's probe included).
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("journal " + std::to_string(n));
        const fs::path dir = fs::path(tempPath("journal" + std::to_string(n)));
        fs::create_directories(dir);
        for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
        ::setenv("ZV_IO_FAULT", ("journal:" + std::to_string(n) + ":EROFS").c_str(), 1);
        const auto first = services::testing::runProcess(toysimIn(dir, "toysim.cmf"));
        ::unsetenv("ZV_IO_FAULT");
        ASSERT_NE(first.output.find("[ZV_IO_FAULT: journal"), std::string::npos) << first.output;
        // Whatever the run says of its journal, it never gives its log to
        // a later run.
        std::istringstream lines(first.output);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.find("toysim.log") == std::string::npos || line.find("remove") == std::string::npos)
                << line;
        struct stat made {};
        ASSERT_EQ(::stat((dir / "toysim.log").c_str(), &made), 0) << first.output;
        const std::string bytes = fileText(dir / "toysim.log");

        { std::ofstream(dir / "other.cmf") << other; }
        const auto second = services::testing::runProcess(toysimIn(dir, "other.cmf"));
        ASSERT_EQ(second.exitCode, 0) << second.output;
        struct stat after {};
        ASSERT_EQ(::stat((dir / "toysim.log").c_str(), &after), 0) << second.output;
        EXPECT_EQ(after.st_ino, made.st_ino);
        EXPECT_EQ(fileText(dir / "toysim.log"), bytes);
        if (HasFailure()) break;
    }
}

// A named log never takes a temporary name: the start-up log's own
// ("zvxx1.log", the first free one), or any other of the names from
// "zvxx1" to "zvx99" (another run's start-up log or work file may be
// there, which the log's open would replace).  The run is refused with the
// name and why, exit 1, and a file of that name already there stays as it
// was.
// The named log's folder swapped mid-run (moved away, a link to a folder
// of the user's put at its name): the run writes on in its log where the
// folder now is, and its last line says that the name no longer leads to
// it, never naming the user's file at that name as its log.
TEST_F(ToyNamedLog, ALogWhoseFolderIsSwappedIsNotNamedAtTheUsersFile)
{
    const fs::path dir = tempPath("swapped");
    fs::create_directories(dir / "logs");
    fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / "basedata.har", dir / "basedata.har");
    {
        std::ifstream in(fs::path(ZV_TOYSIM_EXAMPLE) / "toysim.cmf");
        std::ofstream out(dir / "toysim.cmf");
        for (std::string line; std::getline(in, line);)
            out << (line == "log file = toysim.log ;" ? "log file = logs/toysim.log ;" : line) << "\n";
    }
    const auto end = toysim::testing::runHeldAtWork(toysimIn(dir), "toysim.pwk", dir.string() + ".out", [&] {
        fs::rename(dir / "logs", dir / "logs.moved");
        fs::create_directories(dir / "users");
        std::ofstream(dir / "users" / "toysim.log") << "the user's";
        fs::create_directory_symlink("users", dir / "logs");
    });
    EXPECT_EQ(end.exitCode, 0) << end.output;
    EXPECT_NE(end.output.find("(Output was also written to a log file 'logs/toysim.log', but that name no longer "
                              "leads to it:"),
              std::string::npos)
        << end.output;
    EXPECT_EQ(end.output.find("Output has also been written to log file"), std::string::npos) << end.output;
    EXPECT_EQ(fileText(dir / "users" / "toysim.log"), "the user's");
    EXPECT_NE(fileText(dir / "logs.moved" / "toysim.log").find(" This run ended "), std::string::npos);
}

TEST_F(ToyNamedLog, ALogFileOfATemporaryNameIsRefusedWithWhy)
{
    const struct {
        const char* name;
        const char* startUpLog;   // the run's own start-up log, when it has the name
    } cases[] = {{"zvxx1.log", "zvxx1.log"}, {"zvx42.log", nullptr}, {"sub/zvxx7.txt", nullptr}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(tempPath("temporary" + std::to_string(++n)));
        fs::create_directories(dir / "sub");
        for (const char* f : {"toysim.cmf", "basedata.har"}) fs::copy_file(fs::path(ZV_TOYSIM_EXAMPLE) / f, dir / f);
        std::string cmf = fileText(dir / "toysim.cmf");
        const auto at = cmf.find("log file = toysim.log ;");
        ASSERT_NE(at, std::string::npos);
        cmf.replace(at, std::string("log file = toysim.log ;").size(), std::string("log file = ") + c.name + " ;");
        { std::ofstream(dir / "toysim.cmf") << cmf; }
        const bool earlier = c.startUpLog == nullptr;
        if (earlier) { std::ofstream(dir / c.name) << "a user's file\n"; }
        const auto r = services::testing::runProcess(toysimIn(dir, "toysim.cmf"));
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(std::string("%% The log file cannot be named '") + c.name + "':\n"
                                "   the names from 'zvxx1' to 'zvx99' are those of the temporary files of runs"),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("(E-Log file name not allowed)"), std::string::npos) << r.output;
        if (c.startUpLog != nullptr) {
            EXPECT_NE(r.output.find(std::string("(this run's start-up log is '") + c.startUpLog + "')."),
                      std::string::npos)
                << r.output;
        }
        if (earlier) {
            EXPECT_EQ(fileText(dir / c.name), "a user's file\n");
        }
        EXPECT_FALSE(fs::exists(dir / "toysim.sl4"));
    }
}

}  // namespace
