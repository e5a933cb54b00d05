// What the library learns about the machine and the platform: integer and
// text constants by key, an estimate of the memory that can still be had,
// processor time, the random-number seed, the operating system's name, the
// environment and the installation directory, month and day-of-year
// conversions, and two list searches.
//
// Conventions: logical values are int (0 false, any other value true;
// outputs are 1 or 0); an output text is a std::string whose size the caller
// chose (blank-padded or cut to it); the trailing ErrMsg is the run's error
// message.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// ---- System constants ----

// Integer constant by key ("ff", "mmrli", "mmrlr", "mmrlch", "mmrdr", "tab",
// "page width", "page length", "chprl", "chpi", "machf", "mxrecl",
// "max read length", "case-sensitive file names", "ctrlz", "dirsep").  Keys
// are compared exactly (case counts), trailing blanks ignored.  Any other
// key is the internal error "E-Unexpected key"; the result is then 0.
std::int32_t zvbnf1(std::string_view key, ErrMsg& err);

// Text constant by key ("npch", "max real", "min real", "max int",
// "min int"), with its length.  Any other key: "E-Unexpected key".
void zvbnfc(std::string_view key, std::string& value, std::int32_t& length, ErrMsg& err);

// ---- Memory ----

// Estimate of the memory that can still be allocated, in megabytes, printed
// with the caller's moment text ("at the start").  The estimate never
// touches memory on trial: on a system that overcommits, a trial allocation
// succeeds whatever is really there and can bring the machine down when the
// pages are touched.  It is taken from the kernel's available-memory figure,
// capped by the process's address-space limit and by the largest array of
// reals the library indexes (2147483647 reals).
void zvhmem(std::string_view moment, float& megabytes, ErrMsg& err);

// The estimate in reals from the available bytes and the address-space room
// (-1 for no limit); the worker of zvhmem, kept apart so that it can be
// checked on made-up machine figures.
std::int64_t zvhmemReals(std::int64_t availableBytes, std::int64_t addressSpaceRoom);
// The same estimate in bytes, quietly and without the cap on reals: what a
// routine that grows arrays under overcommit checks each size against.
std::int64_t zvhmemBytes();

// ---- Processor, random numbers, operating system ----

// Seconds of processor time used by the process so far; marks in zvbas1
// that processor times are known.
float zvcpu();

// The process-wide random-number generator of the library.
std::mt19937& zvrng();
// Seed that zvsrnd gives the generator.  A fixed value, so that a run that
// asks for the platform's initial seed repeats itself exactly.
inline constexpr std::uint32_t kInitialRandomSeed = 5489u;
// When the switch is not 0, gives the generator its initial seed; otherwise
// does nothing.  The first argument is not used.
void zvsrnd(std::int32_t unused, std::int32_t switchOn);

// The operating system the program is built for: "unix" (7 characters,
// blank-padded).
std::string zvwopsys();
// Prints the operating system at start-up.
void zveopsys(ErrMsg& err);

// ---- Environment ----

// Value of the environment variable named by the significant part of name:
// an unset or empty variable gives a blank value and length 1; otherwise the
// value with its leading blanks and length = its significant length.  A
// value longer than 5118 characters is the internal error "E-ENV2 too short".
void zvgetenv(std::string_view name, std::string& value, std::int32_t& length, ErrMsg& err);

// The installation directory (environment variable ZVDIR), read once a run
// and kept in zvbas1; blank (length 1) when unset or blank.  The caller's
// text must hold at least 512 characters ("E-ENV too short").
void getzvdir(std::string& directory, std::int32_t& length, ErrMsg& err);

// The folder for temporary files: the environment variable TEMP, read once a
// run and kept in zvbas1; when TEMP is unset or blank, the system's
// temporary directory (and "." if even that cannot be found).  The caller's
// text must hold at least 512 characters ("E-ENV too short").
void zvtempdir(std::string& folder, std::int32_t& length, ErrMsg& err);

// ---- Months and days ----

// "JAN" .. "DEC" (capitals) give 1 .. 12 and recognised 1; any other text
// gives recognised 0 and leaves the number as it was.
void zvcmn(std::string_view month, std::int32_t& number, std::int32_t& recognised);

// Day of the year of a date; every year divisible by 4 counts as a leap
// year.  A month outside 1 .. 12 gives the day itself.
std::int32_t zvdno(std::int32_t month, std::int32_t day, std::int32_t year);

// ---- List searches (positions are 1-based) ----

// Finds text in list(first .. first + count - 1), ignoring trailing blanks
// and the case of letters; listSize is the number of entries the caller
// declares (at most list.size()).  found 1 and position when found; found 0
// and position untouched otherwise.
void gicfd(std::string_view text, std::int32_t listSize, std::span<const std::string> list,
           std::int32_t first, std::int32_t count, std::int32_t& found, std::int32_t& position,
           ErrMsg& err);

// Finds value in list(first .. first + count - 1): found 1 and the first
// position holding it, else found 0 and position 0.  A range past the list
// is the internal error "E-END too large".
void iarfd(std::int32_t value, std::int32_t listSize, std::span<const std::int32_t> list,
           std::int32_t first, std::int32_t count, std::int32_t& found, std::int32_t& position,
           ErrMsg& err);

}  // namespace services
