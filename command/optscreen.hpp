// The options screen: the first dialogue of every generated model program.
// It shows the basic options, the options of the generated programs and the
// entries that lead elsewhere (the display, terminal and text options, the
// debug switches, help), then reads one selection per line until a blank
// line, or until CMF has opened a Command file.  With a Command file named
// on the command line the screen is printed once and CMF is taken at once.
//
// The values chosen here are starting values: where the Command file has a
// statement for the same setting, the general options read afterwards
// replace them.  The screen writes the shared blocks pqpf1 (words 2, 11,
// 12, 14, 15, 16), pqdspi, pqdspl and pqchel, the debug switches, and the
// main program's switches gathered in OptionsScreenSwitches.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "command/displayopts.hpp"
#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The main program's settings that the screen receives by reference.  All
// switches are 0/1.  Values are those the screen gives them on entry, or,
// for the ones marked "at finish", writes when it finishes.
struct OptionsScreenSwitches {
    std::int32_t ascpv = 1;                 // no code changes it
    std::int32_t scpvoc = 0;                // no code changes it
    std::int32_t reqf = 0;                  // RQF: figures of agreement required (0: program default)
    int keepZerosStep1 = 0;                 // IZ1 in effect while 0
    int keepZerosLaterSteps = 0;            // KZ2
    int commandFile = 0;                    // CMF: a Command file was opened
    int commandFileUnit = 0;                // its unit (kept as given until CMF is chosen)
    int displayAllStepsA = 0;               // DWS, at finish
    int displayAllStepsB = 0;               // DWS, at finish
    std::string terminalWriteOrder = "row"; // TWC: "col" or "row", at finish
    int noElementLabels = 0;                // NEL, at finish
    int endsAtZero = 0;                     // always 0 at finish
    int noEquations = 0;                    // NEQ
    int noDisplays = 0;                     // NDS
    int noWrites = 0;                       // NWR
    int noFinalUpdates = 0;                 // NUD
    int noSimulation = 0;                   // NSM
    std::string echoAll = " ";              // EAA: "y", "n" (-EAA) or blank (the program's rule)
    int useMa48 = 1;                        // M28 chosen: 0, at finish
    int temporaryLogInUse = 1;              // the temporary log still has to be copied to a named log
    int keepTemporaryLog = 0;               // KLG
    int noAssertions = 0;                   // NAS
    int newton = 0;                         // NWT
    int saveUpdatedFormulaInitial = 0;      // SUI
};

// The screen's own working state, shared with the basic options for the
// whole screen.
struct OptionsScreenState {
    int batch = 0;                          // BAT
    int brief = 0;                          // BPR
    std::string storedInput = "n";          // "n", "u" (STI) or "a" (ASI)
    int storing = 0;                        // SIF
    int log = 0;                            // LOG
    int report = 0;                         // RPT
    int nweChosen = 0;
    int ssiChosen = 0;
    int m28Chosen = 0;
    int checkOnReadChosen = 0;              // CRN, CRW or CRF chosen and not deselected
    DisplaySwitches display;
};

// One option code of the screen with its screen text and the status lines
// after selecting and deselecting ("" where the code has none).
struct ScreenCode {
    std::string_view code;   // lower case, blank-padded to 3
    std::string_view screenText;
    std::string_view selected;
    std::string_view deselected;
};

inline constexpr std::array<ScreenCode, 29> kScreenCodes = {{
    {"eaa", "Echo all activity", "Echoing all activity", "Not echoing all activity"},
    {"cpu", "Report CPU times", "Reporting CPU times", "Not reporting CPU times"},
    {"nrp", "Don't reuse pivots", "Not reusing pivots", "Reusing pivots"},
    {"nir", "Don't do solution iterative refinement", "Not doing iterative refinement", "Doing iterative refinement"},
    {"iz1", "Ignore zero coefficients in step 1", "Ignoring zero coefficients in step 1",
     "Not ignoring zero coefficients in step 1"},
    {"kz2", "Keep zero coefficients in steps 2,3 etc", "Keeping zero coefficients in steps 2,3 etc",
     "Not keeping zero coefficients in steps 2,3 etc"},
    {"svx", "Select variables on XAC file (later)", "Selecting variables on SLX file (later)",
     "Not selecting variables on SLX file"},
    {"rqf", "Required figures agreement (extrap)", "Default figures of accuracy changed",
     "Not changing default figures of accuracy"},
    {"neq", "Do no equations", "Not doing equations", "Doing equations"},
    {"nds", "Do no displays", "Not doing displays", "Doing displays"},
    {"nwr", "Do no writes", "Not doing writes", "Doing writes"},
    {"nas", "Do no assertions", "Not checking assertions", "Will check assertions"},
    {"nud", "Do no final updates", "Not doing updates", "Doing updates"},
    {"nsm", "Don't do simulation", "Not doing simulation", "Doing simulation"},
    {"nwe", "Don't warn how well equations solved", "Warnings will not be given re how well equations are solved",
     "Warnings will be given re how well equations are solved"},
    {"ssi", "Several subintervals; extrap after each", "More than one subinterval", "Only one subinterval"},
    {"m28", "Use MA28 routines (rather than MA48)", "Will use MA28 routines to solve equations",
     "Will use MA48 routines to solve equations"},
    {"nwt", "Use Newton's method", "Will use Newton's method to solve equations",
     "Will not use Newton's method to solve equations"},
    {"sui", "Save updated formula(initial) data", "Saving updated values of data initialised via formula(initial)s",
     "Not saving updated values of data initialised via formula(initial)s"},
    {"cmf", "Take inputs from a Command file", "", "Not taking inputs from a Command file"},
    {"cr ", "Check-on-read options", "", ""},
    {"crn", "", "Check-on-read turned off", "Check-on-read reverts to the default checks"},
    {"crw", "", "Check-on-read discrepancies generate warnings", "Check-on-read reverts to the default checks"},
    {"crf", "", "Check-on-read discrepancies are fatal", "Check-on-read reverts to the default checks"},
    {"dto", "Display, Terminal/Text write Options", "", ""},
    {"deb", "", "Debug options selected", ""},
    {"nax", "", "", ""},
    {"nsc", "", "", ""},
    {"nse", "", "", ""},
}};

// The screen's fourteen rows: the left code ("" for none) and the right
// code, or the right text of rows without a right code.
struct ScreenRow {
    std::string_view left;
    std::string_view right;
    std::string_view rightText;   // rows without a right code
};

inline constexpr std::array<ScreenRow, 14> kScreenRows = {{
    {"", "cmf", ""},
    {"eaa", "svx", ""},
    {"cpu", "rqf", ""},
    {"nrp", "nir", ""},
    {"", "iz1", ""},
    {"", "kz2", ""},
    {"neq", "nwe", ""},
    {"nds", "ssi", ""},
    {"nwr", "m28", ""},
    {"nas", "sui", ""},
    {"nud", "", "           Extra Options Screen"},
    {"nsm", "", "           --------------------"},
    {"nwt", "", "   DTO Display, Terminal/Text write Options"},
    {"cr ", "", ""},
}};

// Shows the options screen and takes the options chosen.  caller: "pq" (generated model program) or "hs"
// (interpreting program).  identity: the program's identity text, handed
// to the basic options.  debg: the debug switches DEBG(1 .. debugSize).
void pqcop(std::string_view caller, OptionsScreenSwitches& sw, std::string_view identity, std::int32_t debugSize,
           std::span<std::int32_t> debg, ErrMsg& err);

// Prints the screen; reads its arguments and changes none.
void pqdop(std::string_view caller, const OptionsScreenSwitches& sw, const OptionsScreenState& state, ErrMsg& err);

}  // namespace command
