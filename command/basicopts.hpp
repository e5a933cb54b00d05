// The basic options every program has: run in batch, brief prompts, take
// inputs from a Stored-input file or add to an incomplete one, store inputs
// on a file, send output to a log file, write a Report file, keep the
// temporary log, write Header Arrays sparsely, echo sparse header reads and
// writes, set or report the version-2 header policy, and name a file to
// delete when the run ends without or with an error.
//
// Two callers drive these routines: the start-up basic-options menu and the
// options screen of the model programs.  Each keeps the selection state in
// its own variables and passes it by reference on every call:
//
//   batch, brief, storing, log, report, keep-temporary-log: 0/1;
//   mode: the Stored-input mode, one character: "n" none, "u" inputs taken
//         from a Stored-input file, "a" taken from an incomplete one that the
//         later answers are added to;
//   temporary-log-in-use: 1 while the temporary log opened at start-up is
//         still the run's log (the start-up menu begins with 1).
//
// Every zvpbop call returns a 70-character description of the option's new
// state (or of why nothing changed) for the caller to print.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The basic option codes, in the order the table holds them.  Only BAT, BPR,
// STI, SIF, LOG and ASI are shown on the screen; the others are accepted all
// the same.
inline constexpr std::array<std::string_view, 14> kBasicOptionCodes = {
    "bat", "bpr", "asi", "sti", "sif", "log", "rpt", "klg", "dro", "dre", "sh2", "rh2", "whs", "esh"};

inline constexpr std::size_t kDescriptionLength = 70;

// The first line written to a new file of stored inputs, so that replaying
// the file runs the program in batch.
inline constexpr std::string_view kStoredInputFirstLine = R"(bat  !  This runs the program in "batch" mode)";

// isBasic = 1 when code (compared with trailing blanks ignored, case
// counting) is one of the basic option codes, else 0.  Never fails.
void zvbop(std::string_view code, int& isBasic, ErrMsg& err);

// Turns one basic option on (sign "+") or off (sign "-").  code: three
// lower-case characters.  description: 70 characters, returned (kept as it
// was when a second log file is refused or the version-2 policy letter is
// unknown).  identity: the program as the log banner names it.
void zvpbop(std::string_view sign, std::string_view code, int& batch, int& brief, std::string& mode,
            int& storing, int& log, std::string& description, std::string_view identity,
            int& tempLogInUse, int& report, int& keepTempLog, ErrMsg& err);

// Prints the "top" or the "bot" part of the basic options screen; the
// selection arguments are only read.
void zvdbop(std::string_view title, std::string_view part, int batch, int brief, std::string_view mode,
            int storing, int log, ErrMsg& err);

// Units that zvpbop keeps from one call to the next (0 while none).  The
// Report file's unit and the files to delete are held by the run-control
// state instead.
struct BasicOptionUnits {
    int storedInput = 0;    // the Stored-input file (STI, ASI)
    int storing = 0;        // the file of stored inputs (SIF)
    int log = 0;            // the log file opened by LOG
};
BasicOptionUnits& basicOptionUnits();

}  // namespace command
