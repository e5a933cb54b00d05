// File-system services: existence of a file, deleting one file (with
// retries and two methods), copying a file, emptying a directory, making a
// directory, the end-of-file record of a unit, showing the file attached to
// a unit, and three small services of the terminal side (the program's
// command line as one text, the empty line before a terminal read, the help
// on one basic option).
//
// Everything is done through std::filesystem and POSIX calls, never through
// a shell, and every operation reports its failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services {

// Whether a file (not a directory) of that name exists.
void zvflexst(std::string_view name, bool& exists, ErrMsg& err);

// Deletes one file, trying up to six times; with reportFailure false a file
// that cannot be deleted ends quietly.
void zvd1fl(std::string_view name, bool reportFailure, ErrMsg& err);
// One delete attempt: method kDeleteByOpening (open the file, close it with
// delete) or "opsys" (the operating system's own removal).
inline constexpr std::string_view kDeleteByOpening = "opnclos";
void zvtd1fl(std::string_view name, std::string_view method, ErrMsg& err);

// Copies a file to a new file of the target's name, made exclusively (a
// file at that name stays, and the copy fails): from the descriptor of the
// unit that has the file open (its buffered writes handed over first),
// otherwise from the file opened through its folder held.
void zvcpfl(std::string_view fromName, std::string_view toName, ErrMsg& err);

// Deletes the regular files and symbolic links (never what they point to)
// of exactly that directory; subdirectories and the directory stay.
void zvdfld(std::string_view directory, ErrMsg& err);

// Makes a directory; one that already exists is left as it is (and is not
// counted as made by this run).
void zvmkdir(std::string_view directory, ErrMsg& err);

// True when the name leads (not through a final link) to a directory that
// zvmkdir made in this run: only such a directory may be emptied and removed
// at the close-down.
[[nodiscard]] bool madeByThisRun(std::string_view directory);

// Writes an end-of-file record on the unit (the file ends at the current
// position).
void zvwndf(int unit, ErrMsg& err);

// Shows "(text 'name'.)" for the file attached to the unit, on the terminal
// (output unit 0) or as a comment line "! (...)" on the output unit.
void zviefn(int outputUnit, int unit, std::string_view text, ErrMsg& err);
// The same for a file of that name (one no longer open); `pending`: the
// run is failing, and a long name's second line goes unwrapped.
void showFileName(int outputUnit, std::string_view text, std::string_view name, bool pending);

// The program's arguments as one text: each added after a blank, in double
// quotes when it holds a blank or a tab (the word reader separates words
// at either).  A line that does not fit is an error.
void zvcml(std::string& commandLine, ErrMsg& err);
// The program's arguments (without its own name), recorded at start-up.
void setProgramArguments(std::vector<std::string> arguments);
const std::vector<std::string>& programArguments();

// Under Windows, an empty line before a terminal read; nothing elsewhere.
void zvcpmt(ErrMsg& err);

// Help on one basic option ("?code") or on all of them ("??").
void zvhop(std::string_view line, int longestCode, std::string& option, ErrMsg& err);

// The name of the file attached to a unit; a unit with no file gives a blank
// name.  False (with an errno-like status) when the unit is not one of the
// unit table's.
[[nodiscard]] bool inquireUnitFileName(int unit, std::string& name, int& status);

// An integer right-justified in the given number of columns.  When it does
// not fit: asterisks (the "I6" of the reports), or, with Overflow::widen,
// all its digits, for lines whose number the reader must be able to act on
// (a size to set).
enum class Overflow { stars, widen };
std::string rightJustified(std::int64_t value, int width, Overflow overflow = Overflow::stars);

}  // namespace services
