// Dates, times of day, date-time stamps, numeric time stamps and the report
// of the time elapsed since a stamp.
//
//   date text   "17-DEC-2024"                 (11 characters)
//   time text   "19:44:05"                     (8 characters)
//   stamp text  "at 19:44:05 on 17-DEC-2024"   (26 characters)
//   numeric stamp: year, day of the year (1 = 1 January), seconds since
//   midnight.
//
// Every stamp reads the clock once (services/core/platform.hpp readClock),
// so its date and its time always belong to the same moment, also at
// midnight.  These operations run in error reports and during the stop, so
// with an error already pending or the stop under way a clock they cannot
// convert leaves question marks or fallback values instead of failing.
//
// Output texts are std::string whose size the caller chose (blank-padded or
// cut to it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Month digits "01" .. "12" give "JAN" .. "DEC"; anything else gives "???"
// and, unless the message already holds an error, the internal error
// "E-Unexpected MM".
void zvmnth(std::string_view monthDigits, std::string& month, ErrMsg& err);

// Today's date text.
void zvdate(std::string& date, ErrMsg& err);

// The time of day; never fails (the message is not looked at).
void zvtime(std::string& time, ErrMsg& err);

// The date-time stamp "at " time " on " date; the text must hold at least 40
// characters ("E-TMDATE too short" at 25 or fewer, "E-LEN(TMDATE) problem"
// from 26 to 39).
void zvtdc(std::string& stamp, ErrMsg& err);

// The numeric stamp of now; -1 in all three until known.
void zvielaps(std::int32_t& year, std::int32_t& dayOfYear, std::int32_t& seconds, ErrMsg& err);

// Seconds from the stamp (year1, day1, seconds1) to (year2, day2, seconds2),
// counting every day of the calendar between them (leap years included).
std::int64_t elapsedSeconds(std::int32_t year1, std::int32_t day1, std::int32_t seconds1,
                            std::int32_t year2, std::int32_t day2, std::int32_t seconds2);

// The text of an elapsed time of s seconds ("  1 days,  2 hours, ...", or
// "less than one second." below 1 second).
std::string elapsedText(std::int64_t s);

// Reports the time elapsed since the start stamp: texts 1 to 4 are the
// lines that lead to it (the last non-blank of them is written on the line
// of the elapsed time).  With text 1 " Total elapsed time is:" and texts 2
// to 4 blank, a Report file in use also receives "TotalElapsedSeconds = ".
// The elapsed text and its length are returned.
void zvrelaps2(std::string_view text1, std::string_view text2, std::string_view text3,
               std::string_view text4, std::int32_t startYear, std::int32_t startDay,
               std::int32_t startSeconds, std::string& elapsed, std::int32_t& elapsedLength,
               ErrMsg& err);

// zvrelaps2 with an 80-character elapsed text of its own.
void zvrelaps(std::string_view text1, std::string_view text2, std::string_view text3,
              std::string_view text4, std::int32_t startYear, std::int32_t startDay,
              std::int32_t startSeconds, ErrMsg& err);

}  // namespace services
