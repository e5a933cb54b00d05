// pqscrs: carries out the model's read, write and display statements from
// their records (the Auxiliary Statement file for the model's own
// statements, the extra-statement file for the Command file's), on caller
// kind "pq".  Each call reads exactly the records of the statements it is
// asked for, whether it carries them out on this pass or not, so the file
// is always left at the next statement's head record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace modelaccess {

using services::ErrMsg;

// The call's arguments.  The current read and write files and the write
// kind persist between calls in the caller's state; `wrote` and
// `wroteStatement` are outputs.  Unused positions of the old argument list
// are dropped, and so are the display settings and switches: every
// display goes to the Display file with the run's own settings, the shared
// blocks pqdspi and pqdspl, which it keeps up to date (page state, clamped
// decimals).  Callers that pass no settings of their own never display.
struct PqscrsArgs {
    std::int32_t& currentReadFile;     // logical file attached to the read unit
    std::int32_t& currentWriteFile;    // logical file attached to the write unit
    char& currentWriteKind;            // 'h' or 't': the kind of that file
    bool& wrote;                       // out: the statement was a write
    std::int32_t& wroteStatement;      // out: that write's statement number

    std::string callerKind = "pq";
    std::int32_t n = 1;                // statements to carry out in turn (<= 0: none)
    bool firstPass = false;            // pass 1 of multi-step calculation 1
    bool writeNow = false;             // writes are due on this pass
    bool laterPass = false;            // subinterval or pass number above 1
    int statementUnit = 0;             // the file whose records are read
    int readUnit = 0;                  // data files read
    int writeUnit = 0;                 // data files written
    int displayUnit = 0;               // the Display file
    std::int32_t nfl = 0;              // logical files of the run
    std::int32_t readColumn = 1;       // AFN column of data files read on this pass
    std::int32_t writeColumn = 1;      // AFN column of files written (2 selects 5 in update mode)
    std::int32_t recordSizeLimit = 0;  // pqpf1 word 9: reals in one data record
    std::int32_t pass = 1;             // of the current multi-step calculation
    std::int32_t passes = 1;
    std::int32_t subinterval = 1;
    std::int32_t attempt = 1;          // entries of the subinterval body in the whole run
    std::int32_t subintervals = 1;
    bool writeAllSteps = false;        // option "dws" (WTALLS)
    std::string terminalLayout = "row";   // option "twc"
    bool ucshm = false;                // must be false
    bool noLabels = false;             // option "nel"
    bool saveInit = false;             // option "sui"
};

// Carries out, or reads past, the next n read, write and display
// statements of the statement file.
void pqscrs(const PqscrsArgs& args, ErrMsg& err);

// The run-wide settings of the extra write and display statements that the
// main program hands on through the extra-statement executor, which only
// knows the statement file's unit.  The main program keeps these current
// for each pass; the current data files are the ones held on the data-file
// channels (hsinc5: LFNORD, LFNOWR, LFFOWR).
struct PqscrsPassSettings {
    bool firstPass = false;
    bool writeNow = false;
    bool laterPass = false;
    std::int32_t nfl = 0;
    std::int32_t readColumn = 1;
    std::int32_t writeColumn = 1;
    std::int32_t pass = 1;
    std::int32_t passes = 1;
    std::int32_t subinterval = 1;
    std::int32_t attempt = 1;
    std::int32_t subintervals = 1;
    bool writeAllSteps = false;
    std::string terminalLayout = "row";
    bool noLabels = false;
    bool saveInit = false;
};
PqscrsPassSettings& pqscrsPassSettings();

// One statement of the statement file on `unit` with the pass settings
// above: the form the extra-statement executor below reaches through the
// tables' entry, and the main program calls directly.
void pqscrsExtra(std::string_view callerKind, int unit, bool& wrote, std::int32_t& writeNumber, ErrMsg& err);

}  // namespace modelaccess
