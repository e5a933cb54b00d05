// Starts the run-frame test program as a separate process, the way users
// start the model programs, and checks what a run leaves behind: exit code,
// terminal output, log file and Report file.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;

using RunResult = services::testing::ProcessResult;

class RunFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "zvframe-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Where and how a run starts.
    struct Start {
        std::string directory;        // the test's directory when empty
        bool noFileGrowth = false;    // files can be made but not written
    };

    // Runs the program in the test's directory with the given arguments and
    // standard input; terminal output comes back through a pipe, so that it
    // is caught whatever the run can or cannot write.
    RunResult run(const std::vector<std::string>& args, const std::string& input = "")
    {
        return runFrom(Start{}, args, input);
    }
    RunResult runFrom(const Start& start, const std::vector<std::string>& args, const std::string& input = "")
    {
        services::testing::ProcessStart p;
        p.program = ZV_RUNFRAME_PROGRAM;
        p.args = args;
        p.directory = start.directory.empty() ? dir_ : start.directory;
        p.input = input;
        p.inputDirectory = dir_;
        p.noFileGrowth = start.noFileGrowth;
        return services::testing::runProcess(p);
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return fs::exists(dir_ + "/" + name); }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(dir_ + "/" + name, std::ios::binary);
        out << text;
    }
    // Files the run left, other than the test's own.
    std::vector<std::string> leftFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n[0] != '.') names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

TEST_F(RunFrame, PlainRunEndsWithoutErrorAndLeavesNoTemporaryLog)
{
    const RunResult r = run({});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(" <zvframe  17-DEC-2026 (a test program)>"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("VARNOCK software release"), std::string::npos);
    EXPECT_NE(r.output.find(" Operating system is Unix"), std::string::npos);
    EXPECT_NE(r.output.find(" (The program has completed without error.)"), std::string::npos);
    EXPECT_NE(r.output.find("Total elapsed time is:"), std::string::npos);
    EXPECT_TRUE(leftFiles().empty());
}

TEST_F(RunFrame, ExitCodes)
{
    EXPECT_EQ(run({"fail"}).exitCode, 1);
    EXPECT_EQ(run({"fail2"}).exitCode, 2);
    EXPECT_EQ(run({"internal"}).exitCode, 4);
    const RunResult w = run({"warn"});
    EXPECT_EQ(w.exitCode, 0);
    EXPECT_NE(w.output.find("(There were         1 warnings.)"), std::string::npos) << w.output;
    EXPECT_NE(w.output.find("'Something to look at')"), std::string::npos);
    const RunResult bad = run({"-sti"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("E-File name missing on command line"), std::string::npos) << bad.output;
}

TEST_F(RunFrame, NamedLogHoldsTheWholeRun)
{
    const RunResult r = run({"-log", "run.log", "fail"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    const std::string log = read("run.log");
    EXPECT_NE(log.find(" This VARNOCK log file was created at "), std::string::npos) << log;
    EXPECT_NE(log.find("(The program terminated with an error.)"), std::string::npos) << log;
    EXPECT_NE(log.find(" This run ended "), std::string::npos);
    EXPECT_EQ(log.find("$$$XYXYXY$$$"), std::string::npos);
    // Terminal and log: the closing lines are on the terminal too.
    EXPECT_NE(r.output.find("(The program terminated with an error.)"), std::string::npos);
    EXPECT_EQ(leftFiles(), (std::vector<std::string>{"run.log"}));
}

TEST_F(RunFrame, LogOnlyAndSilentLog)
{
    RunResult r = run({"-lon", "only.log"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.find("Operating system is Unix"), std::string::npos) << r.output;
    // The end of the run is shown on the terminal all the same.
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
    EXPECT_NE(read("only.log").find(" Operating system is Unix"), std::string::npos);

    r = run({"-los", "silent.log"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "") << r.output;
    const std::string log = read("silent.log");
    EXPECT_NE(log.find("(The program has completed without error.)"), std::string::npos) << log;
    EXPECT_NE(log.find(" This run ended "), std::string::npos);
}

TEST_F(RunFrame, StoredInputAnswersAndDerivedLogName)
{
    write("answers.sti", "! the first answer\nhello there ! a comment\n");
    const RunResult r = run({"-sti", "answers.sti", "-log", "%sti", "ask"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(" Answer was 'hello there'"), std::string::npos) << r.output;
    EXPECT_NE(read("answers.log").find(" Answer was 'hello there'"), std::string::npos);
}

TEST_F(RunFrame, StoredInputThatRunsOutEndsTheRun)
{
    write("empty.sti", "! nothing to answer\n");
    const RunResult r = run({"-sti", "empty.sti", "ask"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("E--END OF FILE DURING READ"), std::string::npos) << r.output;
}

TEST_F(RunFrame, LogNeverReplacesAnInputFile)
{
    write("sim.cmf", "! the user's Command file\n");
    write("answers.sti", "yes\n");
    for (const auto& args : {std::vector<std::string>{"-cmf", "sim.cmf", "-log", "sim.cmf"},
                             std::vector<std::string>{"-sti", "answers.sti", "-lon", "answers.sti"}}) {
        const RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("must be different from the name"), std::string::npos) << r.output;
    }
    EXPECT_EQ(read("sim.cmf"), "! the user's Command file\n");
    EXPECT_EQ(read("answers.sti"), "yes\n");
}

TEST_F(RunFrame, CommandFileKeyIsTakenWithoutTheMenu)
{
    write("sim.cmf", "! nothing\n");
    const RunResult r = run({"-cmf", "sim.cmf"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("Processing command line options"), std::string::npos);
}

// A name longer than an argument may be is refused whole: cut short it
// could be the name of another file, which the log would replace.
TEST_F(RunFrame, AnOverlongArgumentIsRefusedNotCut)
{
    const std::string dirs = std::string(200, 'a') + "/" + std::string(200, 'b');
    fs::create_directories(dir_ + "/" + dirs);
    const std::string longName = dirs + "/" + std::string(130, 'c');   // 532 characters
    const std::string cutName = longName.substr(0, 512);
    write(cutName, "the user's own file\n");

    const RunResult r = run({"-log", longName});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("E-Command-line argument longer than 512 characters"), std::string::npos) << r.output;
    EXPECT_EQ(read(cutName), "the user's own file\n");
    EXPECT_FALSE(exists(longName));
}

// Lines of the Report file that cannot be written at the stop make the run
// fail: the file is cut off, so the run did not succeed.
TEST_F(RunFrame, AReportFileThatCannotBeClosedFailsTheRun)
{
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const RunResult r = run({"report=/dev/full"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("** ERROR closing file attached to unit number"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;

    // A run already failing keeps its own error and closes quietly.
    const RunResult failed = run({"report=/dev/full", "fail"});
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_EQ(failed.output.find("ERROR closing"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("(The program terminated with an error.)"), std::string::npos) << failed.output;
}

// A start that cannot make its temporary log ends with that error (exit
// code 1), not with an internal error about flags that the command line
// had not yet set.  Root may create files almost anywhere, but not in /proc.
TEST_F(RunFrame, AStartWhereNothingCanBeCreatedEndsWithItsOwnError)
{
    const RunResult r = runFrom(Start{"/proc"}, {});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("E-Unable to open temporary log file"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ZVRCON"), std::string::npos) << r.output;
}

// When no temporary log can be written, every name reserved for one is
// given back: a failed start leaves no file.
TEST_F(RunFrame, AStartThatCannotWriteItsLogLeavesNoFile)
{
    Start start;
    start.noFileGrowth = true;
    const RunResult r = runFrom(start, {});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output.find("A fatal error has occurred"), std::string::npos) << r.output;
    EXPECT_TRUE(leftFiles().empty()) << leftFiles().size() << " files, the first " << leftFiles().front();
}

}  // namespace
