#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

using testing::Lines;

// Written in pieces: "??-" would read as a trigraph.
const std::string kUnknownDate = std::string("??") + "-" + "???" + "-" + "????";
const std::string kNoMonthDate = std::string("05-") + "???" + "-2024";

ClockReading at(int y, int mo, int d, int h, int mi, int s)
{
    ClockReading r;
    r.year = y;
    r.month = mo;
    r.day = d;
    r.hour = h;
    r.minute = mi;
    r.second = s;
    return r;
}

class DateTime : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvslog(0, 0, " ", err);   // terminal only
        zvsstp(0);
        zvsrpt(0, 0);
        ASSERT_TRUE(err.blank());
    }
    // A clock that gives the readings in turn (the last one from then on).
    void clockSequence(std::vector<ClockReading> readings)
    {
        auto next = std::make_shared<std::size_t>(0);
        setClock([readings, next] {
            const std::size_t k = std::min(*next, readings.size() - 1);
            ++*next;
            return readings[k];
        });
    }
};

TEST_F(DateTime, MonthDigitsGiveThreeCapitals)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"01", "JAN"}, {"02", "FEB"}, {"06", "JUN"}, {"09", "SEP"}, {"10", "OCT"}, {"12", "DEC"}};
    for (const auto& [digits, name] : cases) {
        ErrMsg err;
        std::string month = blanks(3);
        zvmnth(digits, month, err);
        EXPECT_EQ(month, name) << digits;
        EXPECT_TRUE(err.blank());
    }
}

TEST_F(DateTime, UnexpectedMonthDigitsAreAnInternalError)
{
    for (const std::string digits : {"13", "00", "1 ", "ab"}) {
        resetRunContext();
        ErrMsg err;
        std::string month = blanks(3);
        zvmnth(digits, month, err);
        EXPECT_EQ(month, "???") << digits;
        EXPECT_EQ(err.trimmed(), "E-Unexpected MM") << digits;
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(DateTime, UnexpectedMonthWithErrorPendingIsSilent)
{
    ErrMsg err("E-Earlier failure");
    std::string month = blanks(3);
    zvmnth("13", month, err);
    EXPECT_EQ(month, "???");
    EXPECT_EQ(err.trimmed(), "E-Earlier failure");
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
    EXPECT_TRUE(terminal().empty());
}

TEST_F(DateTime, DateAndTimeTextsTakeTheCallersLength)
{
    setFixedClock(at(2024, 3, 5, 7, 8, 9));
    ErrMsg err;
    std::string date = blanks(11);
    zvdate(date, err);
    EXPECT_EQ(date, "05-MAR-2024");
    std::string longer = blanks(15);
    zvdate(longer, err);
    EXPECT_EQ(longer, "05-MAR-2024    ");
    std::string shorter = blanks(6);
    zvdate(shorter, err);
    EXPECT_EQ(shorter, "05-MAR");
    std::string time = blanks(8);
    zvtime(time, err);
    EXPECT_EQ(time, "07:08:09");
    std::string time5 = blanks(5);
    zvtime(time5, err);
    EXPECT_EQ(time5, "07:08");
    EXPECT_TRUE(err.blank());
}

TEST_F(DateTime, DateWithBadClockMonth)
{
    setFixedClock(at(2024, 13, 5, 7, 8, 9));
    {
        ErrMsg err;
        std::string date = blanks(11);
        zvdate(date, err);
        EXPECT_EQ(date, kUnknownDate);
        EXPECT_EQ(err.trimmed(), "E-Unexpected MM");
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVMNTH)"));
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVDATE)"));
    }
    {
        // An error already pending: the date is completed, the error kept.
        ErrMsg err("E-Earlier failure");
        std::string date = blanks(11);
        zvdate(date, err);
        EXPECT_EQ(date, kNoMonthDate);
        EXPECT_EQ(err.trimmed(), "E-Earlier failure");
    }
    {
        // While stopping a successful run stays successful.
        resetRunContext();
        ErrMsg err;
        zvslog(0, 0, " ", err);
        zvsstp(1);
        std::string date = blanks(11);
        zvdate(date, err);
        EXPECT_EQ(date, kNoMonthDate);
        EXPECT_TRUE(err.blank());
        EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
    }
}

TEST_F(DateTime, ClockThatCannotBeReadGivesQuestionMarks)
{
    ClockReading broken;
    broken.ok = false;
    setFixedClock(broken);
    ErrMsg err("E-Earlier failure");
    std::string date = blanks(11);
    zvdate(date, err);
    EXPECT_EQ(date, kUnknownDate);
    std::string time = blanks(8);
    zvtime(time, err);
    EXPECT_EQ(time, "??:??:??");
    std::int32_t y = 0, d = 0, s = 0;
    zvielaps(y, d, s, err);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(err.trimmed(), "E-Earlier failure");
}

TEST_F(DateTime, StampNeedsFortyCharacters)
{
    setFixedClock(at(2024, 3, 5, 7, 8, 9));
    {
        ErrMsg err;
        std::string stamp = blanks(70);
        zvtdc(stamp, err);
        EXPECT_EQ(stamp, "at 07:08:09 on 05-MAR-2024" + blanks(44));
        EXPECT_TRUE(err.blank());
    }
    {
        ErrMsg err;
        std::string stamp = blanks(40);
        zvtdc(stamp, err);
        EXPECT_EQ(trimmed(stamp), "at 07:08:09 on 05-MAR-2024");
        EXPECT_TRUE(err.blank());
    }
    {
        ErrMsg err;
        std::string stamp = blanks(30);
        zvtdc(stamp, err);
        EXPECT_EQ(err.trimmed(), "E-LEN(TMDATE) problem");
        EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    }
    {
        ErrMsg err("E-Earlier failure");
        std::string stamp = blanks(39);
        zvtdc(stamp, err);
        EXPECT_EQ(err.trimmed(), "E-LEN(TMDATE) problem");
    }
    {
        ErrMsg err;
        std::string stamp = blanks(20);
        zvtdc(stamp, err);
        EXPECT_EQ(err.trimmed(), "E-TMDATE too short");
    }
}

TEST_F(DateTime, StampAtMidnightComesFromOneReading)
{
    // The clock turns to the next day between two readings: a stamp must
    // not take its time from one day and its date from the next.
    clockSequence({at(2012, 12, 31, 23, 59, 59), at(2013, 1, 1, 0, 0, 0)});
    ErrMsg err;
    std::string stamp = blanks(40);
    zvtdc(stamp, err);
    EXPECT_EQ(trimmed(stamp), "at 23:59:59 on 31-DEC-2012");

    clockSequence({at(2012, 12, 31, 23, 59, 59), at(2013, 1, 1, 0, 0, 0)});
    std::int32_t y = 0, d = 0, s = 0;
    zvielaps(y, d, s, err);
    EXPECT_EQ(y, 2012);
    EXPECT_EQ(d, 366);
    EXPECT_EQ(s, 86399);
    EXPECT_TRUE(err.blank());
}

TEST_F(DateTime, NumericStampDayOfYear)
{
    struct Case {
        ClockReading r;
        std::int32_t day;
        std::int32_t seconds;
    };
    const std::vector<Case> cases = {
        {at(2012, 3, 1, 0, 0, 0), 61, 0},          // leap year
        {at(2013, 3, 1, 0, 0, 1), 60, 1},
        {at(2012, 12, 31, 23, 59, 59), 366, 86399},
        {at(2013, 12, 31, 12, 0, 0), 365, 43200},
        {at(2000, 3, 1, 1, 2, 3), 61, 3723},       // divisible by 400: leap
        {at(2100, 3, 1, 0, 0, 0), 60, 0},          // divisible by 100 only: not leap
        {at(2024, 1, 1, 0, 0, 0), 1, 0},
        {at(2024, 2, 29, 0, 0, 0), 60, 0},
    };
    for (const auto& c : cases) {
        setFixedClock(c.r);
        ErrMsg err;
        std::int32_t y = 0, d = 0, s = 0;
        zvielaps(y, d, s, err);
        EXPECT_EQ(y, c.r.year);
        EXPECT_EQ(d, c.day) << c.r.year << "-" << c.r.month << "-" << c.r.day;
        EXPECT_EQ(s, c.seconds);
        EXPECT_TRUE(err.blank());
    }
}

TEST_F(DateTime, NumericStampFailsOnBadMonthUnlessStopping)
{
    setFixedClock(at(2024, 0, 5, 1, 0, 0));
    {
        ErrMsg err;
        std::int32_t y = 0, d = 0, s = 0;
        zvielaps(y, d, s, err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected MM");
        EXPECT_EQ(y, -1);
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVIELAPS)"));
    }
    {
        ErrMsg err;
        zvsstp(1);
        std::int32_t y = 0, d = 0, s = 0;
        zvielaps(y, d, s, err);
        EXPECT_TRUE(err.blank());
        EXPECT_EQ(y, 2024);
        EXPECT_EQ(d, 126);   // counts as May (of a leap year)
        EXPECT_EQ(s, 3600);
    }
}

TEST_F(DateTime, ElapsedSecondsCountTheCalendar)
{
    // From 31 December 2012, 23:00 to 1 January 2013, 01:00: two hours, not
    // a negative time.
    EXPECT_EQ(elapsedSeconds(2012, 366, 23 * 3600, 2013, 1, 3600), 7200);
    EXPECT_EQ(elapsedSeconds(2013, 365, 23 * 3600, 2014, 1, 3600), 7200);
    EXPECT_EQ(elapsedSeconds(2011, 152, 0, 2013, 152, 0), 731LL * 86400);   // 2012 has 366 days
    EXPECT_EQ(elapsedSeconds(2024, 10, 100, 2024, 10, 160), 60);
    EXPECT_EQ(elapsedSeconds(2024, 10, 100, 2024, 10, 100), 0);
    // A stamp that was never taken gives no elapsed time.
    EXPECT_EQ(elapsedSeconds(-1, -1, -1, 2024, 10, 100), 0);
    EXPECT_EQ(elapsedSeconds(0, 0, 0, 2024, 10, 100), 0);
}

TEST_F(DateTime, ElapsedTextLeavesOutZeroParts)
{
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {-79200, "less than one second."},
        {0, "less than one second."},
        {1, " 1 seconds."},
        {60, " 1 minutes, "},
        {3600, " 1 hours, "},
        {86400, "   1 days, "},
        {90061, "   1 days,  1 hours,  1 minutes,  1 seconds."},
        {12 * 86400 + 23 * 3600 + 59 * 60 + 58, "  12 days, 23 hours, 59 minutes, 58 seconds."},
        {3661, " 1 hours,  1 minutes,  1 seconds."},
    };
    for (const auto& [s, text] : cases) EXPECT_EQ(elapsedText(s), text) << s;
}

TEST_F(DateTime, ElapsedReportAcrossTheEndOfALeapYear)
{
    setFixedClock(at(2013, 1, 1, 1, 0, 0));
    ErrMsg err;
    std::string elapsed = blanks(80);
    std::int32_t length = 0;
    zvrelaps2(" Total elapsed time is:", "", "", "", 2012, 366, 23 * 3600, elapsed, length, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(trimmed(elapsed), " 2 hours,");
    EXPECT_EQ(length, 10);
    EXPECT_EQ(terminal(), (Lines{"  Total elapsed time is:  2 hours,"}));
}

TEST_F(DateTime, ElapsedReportLines)
{
    setFixedClock(at(2024, 1, 2, 11, 1, 1));
    const std::string oneOfEach = "   1 days,  1 hours,  1 minutes,  1 seconds.";
    {
        ErrMsg err;
        zvrelaps("Step one", "took", "", "", 2024, 1, 10 * 3600, err);
        EXPECT_TRUE(err.blank());
        EXPECT_EQ(terminal(), (Lines{" Step one", " took " + oneOfEach}));
    }
    clearOutput();
    {
        // Text 4 leads; blank texts before it still get their lines.
        ErrMsg err;
        zvrelaps("A", "", "", "D", 2024, 1, 10 * 3600, err);
        EXPECT_EQ(terminal(), (Lines{" A", "  ", "  ", " D " + oneOfEach}));
    }
    clearOutput();
    {
        // A lead of 60 characters and a text of 44 do not share a line.
        ErrMsg err;
        const std::string lead(60, 'x');
        zvrelaps(lead, "", "", "", 2024, 1, 10 * 3600, err);
        EXPECT_EQ(terminal(), (Lines{" " + lead, "   " + oneOfEach}));
    }
    clearOutput();
    {
        ErrMsg err;
        zvrelaps("", "", "", "", 2024, 2, 11 * 3600 + 61, err);
        EXPECT_EQ(terminal(), (Lines{"   less than one second."}));
    }
}

TEST_F(DateTime, TotalElapsedSecondsGoToTheReportFile)
{
    setFixedClock(at(2024, 1, 2, 11, 1, 1));
    ErrMsg err;
    int unit = 0;
    zvunit("new", unit, err);
    ASSERT_TRUE(err.blank());
    const std::string path = tempDir() + "/run.rpt";
    OpenRequest request;
    request.path = path;
    request.form = FileForm::Formatted;
    request.status = FileStatus::New;
    IoStatus st;
    std::shared_ptr<RecordFile> file = RecordFile::open(request, st);
    ASSERT_TRUE(st.ok()) << st.message;
    zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file = file;
    zvsrpt(1, unit);

    zvrelaps(" Total elapsed time is:", "", "", "", 2024, 1, 10 * 3600, err);
    EXPECT_TRUE(err.blank());
    // Another label writes nothing to the Report file.
    zvrelaps(" Step time is:", "", "", "", 2024, 1, 10 * 3600, err);

    zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file.reset();
    file.reset();
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "TotalElapsedSeconds = 90061\n");
}

TEST_F(DateTime, ReportFileFailureDoesNotFailTheReport)
{
    // A Report file unit with no file: the line cannot be written, the
    // report still succeeds.
    setFixedClock(at(2024, 1, 2, 11, 1, 1));
    zvsrpt(1, 60);
    ErrMsg err;
    zvrelaps(" Total elapsed time is:", "", "", "", 2024, 2, 11 * 3600 + 60, err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("  Total elapsed time is:  1 seconds."));
}

}  // namespace
}  // namespace services
