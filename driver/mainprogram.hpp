// The main program shared by the model programs: start-up, run set-up,
// the run loop, the error exit and the normal end.  A program's `main`
// hands its descriptor to runProgram; everything else is here, written
// once, with each step's condition in the code so that the simulating
// programs extend the same steps rather than copy them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "auxfiles/auxhead.hpp"
#include "command/optscreen.hpp"
#include "command/runfiles.hpp"
#include "command/accuracy.hpp"
#include "command/datafiles.hpp"
#include "multistep/autoaccuracy.hpp"
#include "multistep/runswitches.hpp"
#include "multistep/xacreport.hpp"
#include "command/genopts.hpp"
#include "driver/memoryshare.hpp"
#include "driver/options.hpp"
#include "driver/program.hpp"
#include "driver/runloop.hpp"
#include "services/core/errmsg.hpp"
#include "tables/startup.hpp"

namespace driver {

// The two flags the error exit reads.
struct ExitFlags {
    bool logNameReported = false;   // the command line named the log, or zvtlg has run
    bool tablesReady = false;       // the model tables are allocated: data files can be closed
};

// Step 73: where the closure and shock handling of the subinterval loop
// start: a 2-character kind and a count.
struct HandlingPosition {
    std::string kind = "  ";
    std::int32_t count = 0;
};

// A subinterval's place in the run, as fractions of the whole.
struct SubintervalFractions {
    double done = 0.0;     // before it
    double length = 0.0;
    double end = 0.0;      // at its end
};

// Processor and elapsed time at one moment of the run.
struct Stamp {
    float cpu = 0.0f;
    std::int32_t year = 0, day = 0, seconds = 0;
};

// A file the run wrote and may remove again: its name and the identity
// (device, inode and time of making) it had when the run wrote it, read
// in the folder the run holds for it, so that the removal takes exactly
// that file and never one put in its place since.
struct WrittenFile {
    std::string name;
    bool known = false;                    // the identity was recorded
    std::uint64_t device = 0, inode = 0, birth = 0;
};

// Records `name` as written by the run: its identity when it is a regular
// file (not followed through a link); `known` stays false otherwise.
WrittenFile recordWrittenFile(std::string_view name);

// What removing a written file found.
enum class Removal : std::uint8_t { removed, absent, notRecorded, notRegular, replaced, failed };
// Removes the file only when it is still the regular file recorded (a
// link, a directory or another file at its name is left alone).
Removal removeWrittenFile(const WrittenFile& file);

// The post-simulation job: its passes, whether it has run, the settings
// it suspends, and the updated formula-initial data file (SUIFIL) written
// only for its sake.
struct PostSimulationJob {
    bool pass2 = false;                    // DOPOSTSIMPASS2: the post-simulation statements
    bool pass3 = false;                    // DOPOSTSIMPASS3
    bool running = false;                  // word 1 of pqpostsim1 was set by the job's start
    std::int32_t savedCalculations = 1;    // NMSTSL before the job
    std::int32_t savedAutomatic = 0;       // the automatic-accuracy switch as asked for
    int savedWrites = 0, savedDisplays = 0;   // the writes and displays switches of the run
    WrittenFile suifil;                    // recorded when the updated data are written
};

// The main program's own run variables (not shared blocks).
struct MainRun {
    const ProgramDescriptor* program = nullptr;
    OptionSettings options;
    std::vector<std::string> otherWords;
    int logChoice = 1;                     // 0 when the command line named the log
    int logCompanion = 0;
    command::OptionsScreenSwitches screen;
    command::GeneralOptions general;
    int commandFile = 0;                   // a Command file supplies the inputs
    int reportOn = 0;
    int reportUnit = 0;
    tables::ExtraStatementCounts extra;
    auxfiles::AuxStatementHead head;
    // The approximate first run of a model with complementarities: wanted
    // until the Statement file's head says the model has none.
    bool approxRun = true;
    std::string identity = std::string(70, ' ');    // from pqipnv
    std::string tableCreation = std::string(40, ' ');
    int elementsUnit = 0;
    bool simulates = false;                // flag 5 as read (step 24/27)
    bool closurePresent = false;           // closure statements were found (step 47)
    bool shocksPresent = false;            // shock statements were found (step 47)
    int rangeSwitch = 1;
    int extraStatements = 0;               // the EXS file holds statements
    int exsUnit = 0;                       // the EXS file's unit
    std::int32_t modelFiles = 0;           // files before the extra statements
    command::RunFileArgs files;            // the non-data files pqondf opened
    command::DataFileArgs dataFiles;       // the data files pqoadf opened
    command::AccuracySettings accuracy;    // the solution-method reading's accuracy and scaling settings
    multistep::RunSwitches switches;       // what pqpop left on
    std::int32_t nucs = 0;
    std::int32_t subintervalRuns = 0;
    int dopostsim = 0;                     // post-simulation statements are carried out
    char ssl = 'n';
    char sup = 'n';
    std::int32_t multiStepBound = 1;
    int extraPass = 0;
    float cpuStart = 0.0f;
    bool echoAll = false;                  // EAA: progress lines in every pass
    // What the run set-up settles for the simulating steps; a data program
    // leaves them at the values that keep those steps off.
    char cpch2 = ' ';                      // the complementarity subtotal letter
    std::int32_t dopostsimpass1 = 0;       // the UDC file is written after the run
    std::int32_t cpin1 = 1;                // copy of the number of multi-step calculations
    std::int32_t dolevl = 1;               // levels are worked out
    std::int32_t delnewtl = 0;             // the Newton variable is in the model
    std::int32_t delnewti = -1;            // and its number
    std::array<HandlingPosition, 2> handling;   // step 73
    SubintervalFractions firstAutomatic;   // step 73: the first subinterval under automatic accuracy
    ExitFlags exit;

    // What the run loops keep from one stage to the next.  The entry count
    // is `subintervalRuns`; the pass counter and the passes of this
    // calculation are `pass.passCount` and `pass.passes`.
    SubintervalFractions fractions;        // of the current subinterval
    std::int32_t passNumber = 0;           // word 3 of pqpf1, kept beside it
    std::int32_t calculationTrips = 0;     // the multi-step loop's count, fixed at its entry
    bool extrapolate = false;              // the last iteration extrapolates
    bool equations = false;                // the run forms and solves the model's equations
    bool complementarities = false;        // the model has complementarities
    bool newton = false;                   // Newton's method is used
    bool redoReuse = false;                // a redone subinterval may keep pass 1's equations
    bool redoRewind = false;               // handed to the equation organiser
    bool equationsRewind = false;          // the equations work file is rewound in pass 1
    bool equationsRewindCopy = false;
    std::int32_t subintervalNonzeros = 0;  // counted by the equation drivers
    bool extraPassOn = false;              // during the extra pass
    PostSimulationJob postsim;
    // The once-per-run test failures of the option words "-csifludexsi=",
    // "-csiflud=" and "-aafllast": set by the phase that acts on each.
    struct {
        bool csifludexsi = false;
        bool csiflud = false;
        bool aafllast = false;
    } failureTestsDone;
    // The test options of automatic accuracy with their used marks, from
    // the option words at the start of the subinterval loop, and the
    // verdict on the last subinterval attempt.
    multistep::AccuracyTestOptions accuracyTests;
    multistep::AccuracyVerdict accuracyVerdict;
    // Newton corrections: the action letter of the pass ('u' usual shocks,
    // 'c' usual and Newton, 'n' once a correction step has begun), set
    // anew by every pass set-up; the add-a-correction switch; NEWTCA, the
    // corrections still to make; the corrections the equation organiser
    // has counted; whether this pass reports the Newton error terms.
    char newtonMark = 'u';
    int newtonThisPass = 0;
    std::int32_t newtonCorrections = 0;
    std::int32_t newtonSteps = 0;
    bool newtonReport = false;
    bool closureDone = false;              // both never turned off once on
    bool shocksDone = false;
    bool selectionReusable = false;        // the statement selection of the last pass still holds
    bool continueSubinterval = true;       // CONTSI: no updated value left its range
    bool rangeTestsPassed = true;          // RTSIOK
    bool stateCheck = true;                // the complementarity state check of the subinterval
    PassArguments pass;                    // what the drivers of the current pass receive
    Stamp subintervalStart, calculationStart, readsStart;
    // The pass body.
    NormalEntry normalEntry = NormalEntry::whole;   // the normal end's entry when the machine reaches it
    HandlingPosition marker;               // the statement just finished: "1 " and 0 around the drivers
    // Closure and shocks fixed before driver 1 (1) or at the checkpoint
    // (0): worked out on the first pass of the run, 0 before it.
    std::array<int, 2> atStart{};
    bool shocksNeedFormulas = false;       // shocks read after driver 7 (percent_change and the like)
    bool svi = false, cli = false, cni = false;   // the Set/Variable, Closure, Condensation Information files
    std::int32_t sizedColumns = 0;         // TBCOL as the sizing after the preliminary pass worked it out
    std::int32_t tshock = 0;               // TSHOCK: the shocks of the run
    std::int32_t tshlst = 0;               // TSHLST
    Stamp passStart, equationsStart, solveStart, backsolveStart, updateStart;
    float updateCpu = 0.0f;                // processor time at the start of the update
    bool firstSolveReport = true;          // the time up to the first solve of a subinterval is reported
    multistep::CodeCounts mainCodes{};     // the cumulative column's counts of the extrapolation
    multistep::FigureCounts mainFigures{};
    multistep::FigureCounts dataFigures{};   // the updated data's counts by figures of agreement
    // The stamp after the first solve of a calculation, from which the
    // rest of the calculation is timed.
    Stamp afterFirstSolve;
    EquationArguments equationArguments;   // what the equation drivers of the pass receive
    UpdateArguments updateArguments;       // and the update drivers
    std::vector<Transition> transitions;   // every stage entered, in order

    // Memory sharing, closure analysis and runs from an earlier run's
    // Equations and BCV files (driver/memoryshare.*, driver/reuseruns.*).
    SolveSharing solveSharing;             // what is away during the solve of the pass

    // The complementarity runs (driver/cpruns.*).
    struct {
        bool twoRuns = false;              // each subinterval is run approximately, then accurately
        bool redoStep = false;             // the backsolves are entered again for a step redone more gradually
        bool approximateEnded = false;     // the end of the subinterval starts the accurate run
        std::int32_t starts = 0;           // starts of the approximate run, counted for pqcppr
        bool filesSaved = false;           // the subtotal work files' open flags were kept
        std::array<std::int32_t, 2> subtotalFiles{};   // PNS and ENS open at the first start
        // The try whose first step last checked the states at a
        // subinterval's start (its subinterval and attempt count): a redo
        // of that subinterval starts from the same data, and its states
        // have been warned of already.
        std::int32_t startStatesSubinterval = 0;
        std::int32_t startStatesAttempt = 0;
    } cp;

    // Master and servant passes (driver/servantpasses.*).
    struct {
        bool calculationSkipped = false;   // the multi-step tail is a skip, not the end of a calculation
        bool tookOver = false;             // a servant has its master's first-step results
        float cumcolSum = 0.0f;            // the last pass's sum of |CUMCOL(i,1)| (the solver's PREVSUM)
        std::int32_t lhsNonzeros1 = 0;     // the first LU decomposition's nonzeros (LHSNZPIV1)
        std::array<std::int32_t, 3> masterNonzeros{};   // and its MMNZ, MMNZ1, MMNZ2
        std::string auxStem;               // the Auxiliary files' name without suffix
    } servants;
};

// The solver and the transpose of the run, once the start-up has folded
// the option words and the options screen into the general options.
inline bool usesMa48(const MainRun& run) { return run.general.useMa48 != 0; }
inline bool transposesLhs(const MainRun& run) { return run.general.luTranspose != 0; }

// The whole run; never returns (the run ends through zvstop).
[[noreturn]] void runProgram(const ProgramDescriptor& program);

// The stretches of the run, for the program's own tests; each returns with
// err set and `failure` saying how.
void startUp(MainRun& run, Failure& failure, services::ErrMsg& err);       // steps 1 to 43
void runSetUp(MainRun& run, Failure& failure, services::ErrMsg& err);      // steps 44 to 74
void runLoop(MainRun& run, Failure& failure, services::ErrMsg& err);       // the loops, to one of the ends
// The machine from `from` until it reaches an end (a normal-end or the
// error-exit stage), which it returns; err and `failure` say how a failed
// run failed.
Stage runStages(MainRun& run, Stage from, Failure& failure, services::ErrMsg& err);
// Where the first pass of the run fixes its closure and its shocks (the
// handling positions and their at-start switches): after the last write
// to a new file among the Command file's extra statements, else before
// driver 1 (the shocks that need formula values after driver 7).
void placementPositions(MainRun& run);
// The sizing after the preliminary pass: with coefficient memory sharing
// the coefficient arrays are released first and, like a servant's,
// allocated again at the end.
void afterPreliminaryPass(MainRun& run, Failure& failure, services::ErrMsg& err);

// Step 31: the program flags of the Auxiliary Statement file's head that
// the template serves ("E-LOWMEM and RUNTSS incompatible", or the internal
// "E-Program flag inconsistency").
void checkProgramFlags(const MainRun& run, Failure& failure, services::ErrMsg& err);

// Step 33: the range-restriction and update-statement tables of the
// Auxiliary Table file (PGCN's 11th value counts the update statements).
void readRangeAndUpdateTables(Failure& failure, services::ErrMsg& err);

// Step 1: the values set before anything else (the shared blocks start
// at their initial values; these are the ones a generated main program of
// `kind` sets differently).
void initialValues(ProgramKind kind);

// Step 18: the machine-precision figure "machf" into hsinc1, and the
// required figures of agreement clamped to 0 .. machf.
void settleRequiredFigures(services::ErrMsg& err);

// Step 49: the complementarity subtotal letter and whether it counts one
// more subtotal; `announce` when the approximate solution becomes the
// first subtotal by default.
struct SubtotalChoice {
    char cpch2 = ' ';
    std::int32_t added = 0;
    bool announce = false;
};
SubtotalChoice complementaritySubtotal(bool approxRun, bool subtotalsOnApproxRun, char letter, std::int32_t subtotals);

// The subtotal statements read (`reread`: again, for a later subinterval)
// into the SBT file; their count must be NSUBTO's.
[[nodiscard]] bool readSubtotals(MainRun& run, bool reread, Failure& failure, services::ErrMsg& err);

// Step 20: a servant clears the request for displays at all steps, saying
// so (and whether its terminal writes at all steps stay).
void servantDisplays(MainRun& run, Failure& failure, services::ErrMsg& err);

// The servants statement: a program that does not simulate is never a
// master; a simulating run drops or refuses it as its options require and
// gives its servants their calculations and directories.
void servantsStatement(MainRun& run, Failure& failure, services::ErrMsg& err);

// Extra statements cannot be added to a run from an earlier run's
// Equations and BCV files: the statement table grew beyond the model's own
// statements and such a run stops.
void extraStatementsWithEarlierRun(const MainRun& run, Failure& failure, services::ErrMsg& err);

// Step 63: a servant takes the post-simulation pass switch from its
// master's Job Info file, and sets the extra-pass switch with it.
void servantPostsimSwitch(MainRun& run, Failure& failure, services::ErrMsg& err);
// A servant reads its master's Command file name from its Job Info file.
void servantMasterCommandFile(Failure& failure, services::ErrMsg& err);

// Steps 73 and 74: the positions of the closure and shock handling, the
// fractions of the first subinterval under automatic accuracy, and the
// subinterval number before the loop.
void startSubintervalLoop(MainRun& run);

// The fractions of subinterval `ksint` of `subintervals`; under automatic
// accuracy those of step 73.
SubintervalFractions subintervalFractions(const MainRun& run, std::int32_t ksint, std::int32_t subintervals);

// Step 7 of the normal end: the convergence warnings of a run with
// automatic accuracy or several subintervals, the range-check and
// assertion totals, and the accuracy verdict when the accuracy was found
// too low.
void endOfRunWarnings(MainRun& run, Failure& failure, services::ErrMsg& err);

// The end of the post-simulation job: the SUIFIL the run wrote only for
// the job (the user did not ask for "sui = yes ;") is removed, unless
// debug switch 167 keeps it.
void removeTemporarySuifil(MainRun& run, Failure& failure, services::ErrMsg& err);

// The error exit and the normal end; both end the process.
[[noreturn]] void errorExit(const MainRun& run, Failure failure, services::ErrMsg err);
// The normal end from the entry taken: the whole end after the
// subinterval loop, from the run's totals, or a servant told to stop.
[[noreturn]] void normalEnd(MainRun& run, services::ErrMsg err, NormalEntry entry = NormalEntry::whole);

}  // namespace driver
