#include <filesystem>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/fileopen.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::RunFixture;

class LogFile : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
        setFixedClock({2026, 12, 17, 9, 5, 7, 0, true});
        startRun();
    }
    int logUnit()
    {
        std::string letter = blanks(1);
        int unit = 0;
        ErrMsg err;
        zvlog(letter, unit, err);
        return unit;
    }
};

TEST_F(LogFile, TemporaryLogTakesTheFirstFreeNameAndLeavesOthersAlone)
{
    writeTextFile("zvxx1.log", {"someone else's"});
    writeTextFile("zvxx2.log", {"someone else's"});
    ErrMsg err;
    zvtlog("<korvane 17-DEC-2026>", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(fs::exists("zvxx3.log"));
    EXPECT_EQ(readTextFile("zvxx1.log"), (Lines{"someone else's"}));
    EXPECT_EQ(zvrun().flag(19), 'b');
    // The banner goes to the log only.
    EXPECT_FALSE(terminalHas("log file was created"));
}

// Every temporary name taken: the message names the names and the folder,
// which the user can then clear.
TEST_F(LogFile, EveryTemporaryNameTakenIsSaidWithTheFolder)
{
    for (int n = 1; n <= 99; ++n) writeTextFile(n < 10 ? "zvxx" + std::to_string(n) + ".log" : "zvx" + std::to_string(n) + ".log", {"x"});
    ErrMsg err;
    zvtlog("<korvane 17-DEC-2026>", err);
    EXPECT_EQ(err.trimmed(), "E-Cannot find new temporary file name");
    EXPECT_TRUE(terminalHas("%% Every temporary name from 'zvxx1.log' to 'zvx99.log' is taken in the folder '" +
                            fs::current_path().string() + "'."))
        << terminalText();
}

TEST_F(LogFile, NamedLogTakesOverEverythingWrittenBefore)
{
    ErrMsg err;
    zvtlog("<korvane 17-DEC-2026>", err);
    zvto("Before the log was named", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();

    int named = 0;
    zvunit("new", named, err);
    int opened = 0;
    opflpn(named, "sim.log", "new", "formatted", opened, err);
    ASSERT_EQ(opened, 1);
    zvplog(named, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    zvslog(1, named, "b", err);
    zvto("After", err);

    EXPECT_FALSE(fs::exists("zvxx1.log"));
    const int unit = logUnit();
    IoStatus st;
    (void)zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file->flush(st);
    const Lines log = readTextFile("sim.log");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1], " This VARNOCK log file was created at 09:05:07 on 17-DEC-2026 by the program");
    EXPECT_EQ(log[2], "  <korvane 17-DEC-2026>");
    EXPECT_EQ(log[3], " which accesses some of the routines in the VARNOCK software release");
    EXPECT_EQ(log[4], "  <VARNOCK  Release 11.0   October 2011>");
    bool before = false, after = false, marker = false;
    for (const auto& l : log) {
        before |= l == " Before the log was named";
        after |= l == " After";
        marker |= l.find(std::string(kLogTakeOverMarker)) != std::string::npos;
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(marker);
}

TEST_F(LogFile, UnusedTemporaryLogIsDeletedOrKept)
{
    ErrMsg err;
    zvtlog("<prog>", err);
    int inUse = 1;
    zvtlg(inUse, 0, err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(inUse, 0);
    EXPECT_FALSE(fs::exists("zvxx1.log"));
    EXPECT_EQ(zvrun().flag(19), 'n');

    zvtlog("<prog>", err);
    inUse = 1;
    zvtlg(inUse, 1, err);
    EXPECT_TRUE(fs::exists("zvxx1.log"));
    EXPECT_EQ(zvrun().flag(19), 'b');
}

TEST_F(LogFile, ReportFileNamesTheLog)
{
    ErrMsg err;
    zvtlog("<prog>", err);
    const int rpt = attachFile(tempPath("run.rpt"), FileStatus::New, FileAction::Write);
    zvsrpt(1, rpt);
    zvlfrp(err);
    EXPECT_TRUE(err.blank()) << err.trimmed();
    IoStatus st;
    (void)zvbas1().units[static_cast<std::size_t>(rpt - kFirstUnit)].file->flush(st);
    const Lines lines = readTextFile(tempPath("run.rpt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 11), "Log file = ");
    EXPECT_NE(lines[0].find("zvxx1.log"), std::string::npos);
}

TEST_F(LogFile, AppendingATextFileCutsLongLines)
{
    writeTextFile("servant.log", {std::string(300, 'x'), "", "end   "});
    const int out = attachFile(tempPath("master.log"), FileStatus::New, FileAction::Write);
    ErrMsg err;
    zvaptf(out, "servant.log", err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    IoStatus st;
    (void)zvbas1().units[static_cast<std::size_t>(out - kFirstUnit)].file->flush(st);
    EXPECT_EQ(readTextFile(tempPath("master.log")), (Lines{std::string(256, 'x'), " ", "end"}));

    zvaptf(out, "missing.log", err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open old text file");
}

}  // namespace
}  // namespace services
