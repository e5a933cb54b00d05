// The general run options of a Command-file run: about seventy statements
// read once at start-up, always in the same order, because several of them
// share a setting and the later one decides ("NAS" then "assertions =",
// "NWT" then the Newton reports, memory sharing then the MA48 defaults).
// A statement that is absent leaves its setting as the main program and the
// options screen left it, except where a setting is rewritten either way.
//
// Settings that live in shared blocks (pqpf1, pqdspi, pqdspl, newtl, newtr,
// newtrptlog, pqchel, cplog5..8, pqincf, pqmemwf, pqmkow, pq48or, sh0x,
// orsng, pqclospluszeros, pqanalpolclosure, mslave, pqbas1, serzqd, zvbas1,
// hsinc1) are written there; the main program's own settings are gathered
// in GeneralOptions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace command {

using services::ErrMsg;

struct GeneralOptions {
    std::string callerCode = "pq";          // "pq" generated program, "hs" interpreter
    int keepZerosStep1 = 0;                 // IZ1 (inverted)
    int keepZerosLaterSteps = 0;            // KZ2
    int displayAllStepsCopy = 0;            // DWS: kept equal to displayAllSteps
    int displayAllSteps = 0;                // DWS
    std::string terminalWriteOrder = "row"; // TWC: "row" or "col"
    int noElementLabels = 0;                // NEL
    int noEquations = 0;                    // NEQ
    int noDisplays = 0;                     // NDS
    int noWrites = 0;                       // NWR
    int noFinalUpdates = 0;                 // NUD
    int noSimulation = 0;                   // "simulation ="
    char echoAll = 'n';                     // EAA
    int useMa48 = 1;                        // M28 (inverted)
    int temporaryLogInPlace = 1;            // the start-up temporary log is still in use
    int noAssertions = 0;                   // NAS, "assertions ="
    int newton = 0;                         // Newton's method in use (NWT)
    char ssl = 'n';                         // SSL: 'a', 'l' or 'n'
    char sup = 'n';                         // SUP: 'a', 'l' or 'n'
    int saveUpdatedFormulaInitial = 0;      // SUI
    int levelsResults = 1;                  // "levels results"
    int closureInfoGiven = 0;               // "closure information file ="
    std::string closureInfoFile = services::blanks(512);
    int sviGiven = 0;                       // "SVI file ="
    std::string sviFile = services::blanks(512);
    int condensationInfoGiven = 0;          // "condensation information file ="
    std::string condensationInfoFile = services::blanks(512);
    int randomize = 1;                      // "randomize"
    int complDoApproxRun = 1;               // complementarity do_approx_run
    int complReportStateChanges = 0;        // complementarity report_state_changes
    std::int32_t complApproxEulerSteps = -1; // complementarity steps_approx_run (-1 not given: the sum of the steps)
    float complRedoMinFraction = 0.0f;      // complementarity redo_step_min_fraction
    int autoShocks = 1;                     // "auto_shocks"
    int offerCsshm = 0;                     // OFFER_CSSHM: the caller can share coefficient memory
    char approxAsSubtotal = ' ';            // complementarity approx_as_subtot: 'f', 'l', 'n'
    int luTranspose = 0;                    // "LU decompose transpose"
    int noPostsim = 0;                      // "postsim" (inverted)
    int servantsOnCommandLine = 0;          // servants were given on the command line
    std::int32_t commandLineServants = 0;   // and their number
    // "pivots keep adding MA48": "no" / "yes"; blank when the Command file
    // has no such statement (the solver then keeps adding unless memory
    // is shared).
    std::string pivotsKeepAdding = "   ";
    // "pivots modify MA48": "no" / "above" / "yes"; blank when not given
    // (the solver may then modify).
    std::string pivotsModify = "     ";
};

// One statement of the form code = yes|no ; with its confirmation texts.
struct YesNoCode {
    std::string_view code;
    std::string_view yesText;
    std::string_view noText;
};

// The yes/no codes in the order they are read.
extern const YesNoCode kYesNoCodes[];
extern const std::size_t kYesNoCodeCount;
// The entry of a code (nullptr when it is not one of them).
const YesNoCode* findYesNoCode(std::string_view code);

// One value of "report Newton errors = ... ;" (only its first letter
// counts): the stages it asks for, words 1 to 4 of newtrptlog (at the start,
// after each subinterval, after the simulation, at all stages), which it
// sets and leaves the others as they were; "none" instead clears all four.
// The statement never touches word 5, the post-simulation job's own.
struct NewtonReportValue {
    std::string_view word;
    std::array<std::int32_t, 4> stages;
    bool clears;
    std::string_view text;
};

// The values in the order the statement's letters are listed.
std::span<const NewtonReportValue> newtonReportValues();

// Reads the general options.  identity is the program identity line written
// into a log that this routine starts without a temporary log before it.
// Every failure prints its reason and returns at once: settings changed
// before it keep their new values.
void pqopcf(GeneralOptions& options, std::string_view identity, ErrMsg& err);

}  // namespace command
