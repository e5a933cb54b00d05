// The shocks of a simulation, obtained once on its first pass after the
// closure is known: from the Command file's shock statements or, without a
// Command file, chosen at the terminal and typed or read from text files;
// then checked against the variable types, cleared of zero shocks, joined
// by the zero shock of the Newton variable and written to the shock work
// file, from which every later pass reads them back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/shockfile.hpp"
#include "closure/shocks.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The data file the main program may still have open when the shocks are
// read (file number 0: none); it is closed and its status letter set.
struct OpenDataFile {
    std::int32_t* number = nullptr;   // the file's entry, 0 for none; set to 0
    char* kind = nullptr;             // 'h' a newly written Header Array file; set to blank
    int unit = 0;
    int version = 1;                  // the version index of the file's entry
};

struct ShockDriver {
    int swkUnit = 0;                      // the shock work file, newly opened
    int shockFileUnit = 0;                // the channel of the shock files typed at the terminal
    bool sizesFinal = true;               // SZENDN
    std::int32_t passes = 1;              // passes of the current multi-step calculation
    std::int32_t calculations = 1;        // multi-step calculations
    std::int32_t subintervals = 1;
    bool automaticAccuracy = false;       // block cplog4
    bool complementarityMaps = false;     // CPXNAP and CPSHAP wanted (off in a servant)
    bool simulate = true;                 // PGDSIM: the shock work file is written
    bool newton = false;                  // Newton corrections are used
    OpenDataFile dataFile;
    ShockModel model;                     // the shock statements' tables (user coefficients included)
    ShockSettings settings;               // the caller kind ("pq"), auto shocks
    ShockClosure closure;                 // EXCMP, EXLST, TEXLST
    StoredList endogenous;                // ENDCMP, TNDLST, ENDLST
    ShockResult* result = nullptr;        // SHCOMP, SHLST, TSHLST, SHOCK, TSHOCK
    std::int32_t mmcomp = 1;              // room of one statement's component numbers
    std::span<char> cpxnap;               // the complementarity maps, MMNCOL each
    std::span<char> cpshap;
};

// Obtains, checks and stores the shocks (in result) and writes the shock
// work file when a simulation is to be done.
void pqshk(ShockDriver& driver, ErrMsg& err);

// The values of the shocked components already chosen, typed at the
// terminal or read from text files, one file per variable, on the shock
// file's channel.  shock(1 .. total) is filled; its size is the room MMSHK.
void xqshk(std::int32_t variables, std::span<const std::string> names, std::span<const std::int32_t> shocked,
           std::span<float> shock, std::int32_t total, int fileUnit, std::string& fileName, ErrMsg& err);

}  // namespace closure
