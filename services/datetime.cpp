#include "services/datetime.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/linewriter.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"

namespace services {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::array<std::int32_t, 12> kDaysBeforeMonth = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::int32_t kDaysBeforeMay = 120;
constexpr std::string_view kTotalElapsedLabel = " Total elapsed time is:";

[[nodiscard]] bool stopping()
{
    int on = 0;
    zvistp(on);
    return on != 0;
}

// While the run is stopping or an error is already pending, a clock that
// cannot be converted leaves question marks instead of failing.
[[nodiscard]] bool tolerant(const ErrMsg& err) { return err.isError() || stopping(); }

[[nodiscard]] bool validMonth(const ClockReading& r) { return r.ok && r.month >= 1 && r.month <= 12; }

// The value in `width` digits with leading zeros, or question marks when the
// clock gave nothing or the value does not fit.
std::string digits(bool ok, int value, int width)
{
    int limit = 1;
    for (int k = 0; k < width; ++k) limit *= 10;
    if (!ok || value < 0 || value >= limit) return std::string(static_cast<std::size_t>(width), '?');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// Gregorian leap year.
[[nodiscard]] bool leapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days from 1 January 1970 to the given date of the Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The 11-character date text of one clock reading.  Returns false, with the
// month conversion's failure in err, when the month is not 1 to 12 and the
// run is neither stopping nor already failing.
[[nodiscard]] bool dateText(const ClockReading& r, std::string& text, ErrMsg& err)
{
    text = "??" "-" "???" "-" "????";   // split: "??-" would read as a trigraph
    std::string month = blanks(3);
    if (validMonth(r)) {
        assign(month, kMonthNames[static_cast<std::size_t>(r.month - 1)]);
    } else if (tolerant(err)) {
        // No report here: a run that is ending must not turn into a failed
        // one because of the clock.
        month = "???";
    } else {
        zvmnth(digits(r.ok, r.month, 2), month, err);
        return false;
    }
    text = digits(r.ok, r.day, 2) + "-" + month + "-" + digits(r.ok, r.year, 4);
    return true;
}

std::string timeText(const ClockReading& r)
{
    return digits(r.ok, r.hour, 2) + ":" + digits(r.ok, r.minute, 2) + ":" + digits(r.ok, r.second, 2);
}

// Seconds since 1 January 1970 of a numeric stamp; false for a stamp that
// was never taken (its parts still -1 or 0).
[[nodiscard]] bool stampSeconds(std::int32_t year, std::int32_t day, std::int32_t seconds, std::int64_t& out)
{
    if (year < 1 || day < 1 || day > 366 || seconds < 0) return false;
    out = (daysFromCivil(year, 1, 1) + day - 1) * 86400 + seconds;
    return true;
}

std::string rightAligned(std::int64_t value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(value));
    return buf;
}

}  // namespace

void zvmnth(std::string_view monthDigits, std::string& month, ErrMsg& err)
{
    if (monthDigits.size() >= 2 && monthDigits[0] >= '0' && monthDigits[0] <= '1' && monthDigits[1] >= '0'
        && monthDigits[1] <= '9') {
        const int m = (monthDigits[0] - '0') * 10 + (monthDigits[1] - '0');
        if (m >= 1 && m <= 12) {
            assign(month, kMonthNames[static_cast<std::size_t>(m - 1)]);
            return;
        }
    }
    assign(month, "???");
    if (err.isError()) return;
    RoutineTrace{"ZVMNTH"}.internal("E-Unexpected MM", err);
}

void zvdate(std::string& date, ErrMsg& err)
{
    const ClockReading r = readClock();
    std::string text;
    const bool ok = dateText(r, text, err);
    assign(date, text);
    if (!ok) RoutineTrace{"ZVDATE"}.trace();
}

void zvtime(std::string& time, ErrMsg& /*err*/) { assign(time, timeText(readClock())); }

void zvtdc(std::string& stamp, ErrMsg& err)
{
    const bool wasTolerant = tolerant(err);
    const ClockReading r = readClock();   // one reading: date and time of the same moment
    std::string date;
    if (!dateText(r, date, err)) {
        assign(stamp, "");
        RoutineTrace{"ZVDATE"}.trace();
        RoutineTrace{"ZVTDC"}.trace();
        return;
    }
    const std::string full = "at " + timeText(r) + " on " + date;
    if (stamp.size() <= 25) {
        if (!wasTolerant) {
            RoutineTrace{"ZVTDC"}.internal("E-TMDATE too short", err);
            return;
        }
        assign(stamp, full);
        return;
    }
    if (stamp.size() < 40) {
        RoutineTrace{"ZVTDC"}.internal("E-LEN(TMDATE) problem", err);
        return;
    }
    assign(stamp, full);
}

void zvielaps(std::int32_t& year, std::int32_t& dayOfYear, std::int32_t& seconds, ErrMsg& err)
{
    year = dayOfYear = seconds = -1;
    const ClockReading r = readClock();   // one reading: a stamp at midnight stays on one day
    std::string date;
    if (!dateText(r, date, err)) {
        RoutineTrace{"ZVDATE"}.trace();
        RoutineTrace{"ZVIELAPS"}.trace();
        return;
    }
    if (!r.ok) return;   // stopping or already failing: the stamp stays unknown

    // Only a stopping or failing run gets here with a month outside the
    // calendar: it counts as May.
    const std::int32_t before =
        validMonth(r) ? kDaysBeforeMonth[static_cast<std::size_t>(r.month - 1)] : kDaysBeforeMay;
    const bool afterFebruary = validMonth(r) ? r.month >= 3 : true;
    year = r.year;
    dayOfYear = before + r.day + ((afterFebruary && leapYear(r.year)) ? 1 : 0);
    seconds = r.hour * 3600 + r.minute * 60 + r.second;
}

std::int64_t elapsedSeconds(std::int32_t year1, std::int32_t day1, std::int32_t seconds1,
                            std::int32_t year2, std::int32_t day2, std::int32_t seconds2)
{
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (!stampSeconds(year1, day1, seconds1, from) || !stampSeconds(year2, day2, seconds2, to)) return 0;
    return to - from;
}

std::string elapsedText(std::int64_t s)
{
    if (s < 1) return "less than one second.";
    const std::int64_t days = s / 86400;
    const std::int64_t rest = s % 86400;
    const std::int64_t hours = rest / 3600;
    const std::int64_t minutes = rest % 3600 / 60;
    const std::int64_t secs = rest % 60;
    std::string text;
    if (days >= 1) text += rightAligned(days, 4) + " days, ";
    if (hours >= 1) text += rightAligned(hours, 2) + " hours, ";
    if (minutes >= 1) text += rightAligned(minutes, 2) + " minutes, ";
    if (secs >= 1) text += rightAligned(secs, 2) + " seconds.";
    return text;
}

void zvrelaps2(std::string_view text1, std::string_view text2, std::string_view text3,
               std::string_view text4, std::int32_t startYear, std::int32_t startDay,
               std::int32_t startSeconds, std::string& elapsed, std::int32_t& elapsedLength,
               ErrMsg& err)
{
    assign(elapsed, "");
    elapsedLength = 1;
    const bool pending = err.isError();
    std::int32_t year = -1, day = -1, seconds = -1;
    zvielaps(year, day, seconds, err);
    if (err.isError() && !pending) {
        RoutineTrace{"ZVRELAPS2"}.trace();
        return;
    }
    const std::int64_t s = elapsedSeconds(startYear, startDay, startSeconds, year, day, seconds);

    if (equalTrimmed(text1, kTotalElapsedLabel) && isBlank(text2) && isBlank(text3) && isBlank(text4)) {
        // The Report-file line never makes the run fail.
        ErrMsg own;
        int on = 0;
        int unit = 0;
        zvrpt(on, unit, own);
        if (!own.isError() && on != 0) {
            const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
            zvtog("f", unit, "TotalElapsedSeconds = %i", R"(\x)", R"(\x)", " ", " ", " ", value, 0, 0.0f,
                  0.0f, own);
        }
    }

    const std::string built = elapsedText(s);
    assign(elapsed, built);
    elapsedLength = static_cast<std::int32_t>(std::min(built.size(), elapsed.size()));

    // The last non-blank of texts 4, 3, 2 leads the elapsed text; the texts
    // before it go first, one line each.
    const std::array<std::string_view, 4> texts = {text1, text2, text3, text4};
    std::size_t lead = 0;
    for (std::size_t k = 3; k >= 1; --k) {
        if (!isBlank(texts[k])) {
            lead = k;
            break;
        }
    }
    for (std::size_t k = 0; k < lead; ++k) zvtowe("t", 0, "x", trimmedView(texts[k]));
    std::string leadText(trimmedView(texts[lead]));
    if (leadText.empty()) leadText = " ";
    const std::string_view shown = std::string_view(built).substr(0, static_cast<std::size_t>(elapsedLength));
    if (leadText.size() + shown.size() > 78) {
        zvtowe("t", 0, "x", leadText);
        zvtowe("t", 0, "x", "  " + std::string(shown));
    } else {
        zvtowe("t", 0, "x", leadText + " " + std::string(shown));
    }
}

void zvrelaps(std::string_view text1, std::string_view text2, std::string_view text3,
              std::string_view text4, std::int32_t startYear, std::int32_t startDay,
              std::int32_t startSeconds, ErrMsg& err)
{
    const bool pending = err.isError();
    std::string elapsed = blanks(80);
    std::int32_t length = 0;
    zvrelaps2(text1, text2, text3, text4, startYear, startDay, startSeconds, elapsed, length, err);
    if (err.isError() && !pending && !stopping()) RoutineTrace{"ZVRELAPS"}.trace();
}

}  // namespace services
