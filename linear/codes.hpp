// The numbered codes and switches of the sparse LU layer, by name.  The
// numbers are the ones the messages, the reports and the files keep (a
// debug switch is set by its number in "debug options = ... ;", an INFO(1)
// value is printed as it is): change a name, never a number.
#pragma once

#include <cstdint>

namespace linear {

// ---- INFO(1) of the MA48 routines (ma48a, ma48b, ma48c) and their MA50
// kernels (ma50a, ma50b).  0 is success, a positive value a warning (those
// of ma48a add up), a negative one an error.

inline constexpr std::int32_t kInfoOk = 0;
inline constexpr std::int32_t kInfoBadOrder = -1;         // M < 1 or N < 1
inline constexpr std::int32_t kInfoNoEntries = -2;        // NE < 1
inline constexpr std::int32_t kInfoArraysTooSmall = -3;   // LA (LFACT) too small; INFO(3) or INFO(4) the length needed

// ma48a, ma48b, ma48c.
inline constexpr std::int32_t kMa48WarnDuplicates = 1;       // duplicate or out-of-range entries found
inline constexpr std::int32_t kMa48WarnRankDeficient = 2;    // the matrix is rank deficient
inline constexpr std::int32_t kMa48WarnBothFirst = 3;        // 1 and 2 together
inline constexpr std::int32_t kMa48WarnFullProcessing = 4;   // JOB 3: no diagonal pivot in a block, full processing
inline constexpr std::int32_t kMa48WarnRankAndFull = 6;      // 2 and 4 together (from 6 on: 2 is in)
inline constexpr std::int32_t kMa48StructurallySingular = -4;   // ma48a with ICNTL(7) nonzero
inline constexpr std::int32_t kMa48BadPermutations = -5;        // ma48a JOB 2: faulty permutations given
inline constexpr std::int32_t kMa48BadJob = -6;                 // JOB out of range
inline constexpr std::int32_t kMa48PivotsFailed = -7;           // ma48b: the earlier pivots do not do for these values
inline constexpr std::int32_t kMa48NoRefinement = -8;           // ma48c: the refinement did not converge (or ICNTL(9) < 1)
inline constexpr std::int32_t kMa48NoErrorEstimate = -9;        // ma48c: the error estimate did not converge

// The MA50 kernels.
inline constexpr std::int32_t kMa50WarnRankDeficient = 1;      // fewer pivots than min(M, N)
inline constexpr std::int32_t kMa50aWarnNoDiagonalPivot = 2;   // no acceptable diagonal pivot: full processing
inline constexpr std::int32_t kMa50aWarnBoth = 3;              // 1 and 2 together
inline constexpr std::int32_t kMa50DuplicateEntry = -4;        // an entry twice in one column
inline constexpr std::int32_t kMa50aBadColumnOrder = -5;       // a given column order that is no permutation
inline constexpr std::int32_t kMa50aBadControls = -6;          // ICNTL(7) = 2 without ICNTL(4) = 1
inline constexpr std::int32_t kMa50bBadJob = -5;               // JOB out of range
inline constexpr std::int32_t kMa50bBadIrnf = -6;              // JOB 2 or 3 with IRNF(1) not 0
inline constexpr std::int32_t kMa50bBadPivotCount = -7;        // NP < 0 or NP > N
inline constexpr std::int32_t kMa50StoppedForRoom = 11;        // stopped for room, state held: enlarge and call again

// ICNTL(3) of the MA48 routines, the print level of their formatted
// reports (1 errors, 2 also warnings).
inline constexpr std::int32_t kMa48PrintReports = 3;   // also the entry and exit reports, in part
inline constexpr std::int32_t kMa48PrintFull = 4;      // the same reports in full

// ---- IFLAG of the MA28 routines (ma28a, ma28b): 0 success, negative an
// error.
inline constexpr std::int32_t kMa28StructurallySingular = -1;
inline constexpr std::int32_t kMa28NumericallySingular = -2;
inline constexpr std::int32_t kMa28LirnTooSmall = -3;          // LIRN not big enough
inline constexpr std::int32_t kMa28OtherShortage = -4;         // a size shortage, answered as -3 and -6 are
inline constexpr std::int32_t kMa28LicnTooSmall = -5;          // LICN not big enough
inline constexpr std::int32_t kMa28BothTooSmall = -6;          // LIRN and LICN too small
inline constexpr std::int32_t kMa28LicnTooSmallForBlocks = -7; // LICN too small for the block triangular form
inline constexpr std::int32_t kMa28DuplicatesSummed = -14;     // success, with duplicate entries summed

// ---- The words of the kernels' held state (Ma50aHold, Ma50bHold) a caller
// reads or sets.

inline constexpr int kHoldStopped = 1;      // 0: fresh call; otherwise where the kernel stopped for room
inline constexpr int kHold50bDropped = 3;   // ma50b: candidates of the current column were dropped
inline constexpr int kHold50bNeed = 33;     // ma50b: the least LFACT to go on
inline constexpr int kHold50bOldLfact = 34; // ma50b: LFACT at the growth request
inline constexpr int kHold50aNeed = 57;     // ma50a: the length of A/IRN or of JCN the analysis needs to go on
inline constexpr int kHold50aDispAtRoom = 58;   // ma50a: the first free position when it stopped for room

// ---- The result of the pivot-reuse check (pqsim3 and its routines).

inline constexpr char kReuseGoOn[] = "    ";      // blank: nothing decided yet, the check goes on
inline constexpr char kReuseGiveUp[] = "6499";    // no reuse: a fresh analysis (nothing moved)
inline constexpr char kReuseModified[] = "6600";  // the pivot information was modified for the new entries

// ---- Debug switches (services::pqdebg) read in linear/.

inline constexpr int kDebugBlockReport = 2;            // report the diagonal blocks after the factorisation
inline constexpr int kDebugPivotIoReport = 3;          // report the pivots read or reused and their CPU time
inline constexpr int kDebugConditionEstimate = 7;      // refinement: print the condition estimate per iteration
inline constexpr int kDebugMa28GrowthEstimate = 8;     // print the MA28 sizes needed after each decomposition
inline constexpr int kDebugRefinementStats = 10;       // refinement: print the residuals of each iteration
inline constexpr int kDebugMa50bProgress = 20;         // ma50b: print INFO(4) every 50th column
inline constexpr int kDebugLargeSolution = 24;         // ma50c: print every solution value above 10^6
inline constexpr int kDebugPivotMovedToRow = 27;       // ma50b: report a pivot moved to the column's row
inline constexpr int kDebugWarnEveryType = 29;         // accuracy warnings for every variable type and size
inline constexpr int kDebugFailJob2 = 31;              // ma48b JOB 2: pretend the old pivots failed
inline constexpr int kDebugPrintCurrentLhs = 32;       // with 54: also print the current left-hand side
inline constexpr int kDebugFailPartial = 33;           // ma48b JOB 81: pretend the old pivots failed
inline constexpr int kDebugKeepFactorRows = 34;        // move the factors' row indices even with entries inside a block
inline constexpr int kDebugGrowPartial = 36;           // ma48b JOB 81: enlarge on a growth request instead of failing
inline constexpr int kDebugFailReuse = 38;             // pretend a successful reuse in ma48b failed (INFO(1) = -7)
inline constexpr int kDebugEveryWarning = 42;          // print every accuracy warning
inline constexpr int kDebugFailSingular = 46;          // pretend the first try's matrix is numerically singular
inline constexpr int kDebugReuseStrategy = 47;         // report the reuse-of-pivots strategy in force
inline constexpr int kDebugPoisonEqcol = 48;           // fill EQCOL with -120 before the modification
inline constexpr int kDebugMa48Reports = 49;           // MA48's formatted reports to the log (level 3)
inline constexpr int kDebugMa48FullReports = 50;       // MA48's formatted reports to the log (level 4)
inline constexpr int kDebugNoPivotRecords = 53;        // pivot section written after the analysis, rows only
inline constexpr int kDebugWriteCurrentLhs = 54;       // write the current left-hand side to a scratch file
inline constexpr int kDebugTimeSimpleSub = 64;         // time the simple substitution
inline constexpr int kDebugPrintScaleFactors = 72;     // print the scale factors in the run's first pass
inline constexpr int kDebugScaleRanges = 73;           // print the ranges of the row and column scale factors
inline constexpr int kDebugScaleByMc19 = 74;           // scale with mc19 instead of mc29
inline constexpr int kDebugMa48cRefines = 77;          // ma48c refines (JOB 4); the own refinement is skipped
inline constexpr int kDebugCheckOneAtATime = 90;       // checks of the one-at-a-time insertion, then the normal one
inline constexpr int kDebugComparePivotOrder = 92;     // compare the kept left-hand side in pivot order
inline constexpr int kDebugPrintModified = 93;         // print the modified pivot arrays
inline constexpr int kDebugCheckJcnMap = 94;           // check that the JCN map is a permutation
inline constexpr int kDebugMemoryProbes = 95;          // memory probes around the enlargements
inline constexpr int kDebugNoKeepAdding = 98;          // keep adding off whatever the option says
inline constexpr int kDebugTransparentOpen = 101;      // refused: needs the transparent open
inline constexpr int kDebugCountBlocks = 102;          // print the number of diagonal blocks of an analysis
inline constexpr int kDebugModifyTime = 104;           // CPU time of the pivot modification
inline constexpr int kDebugExactSizes = 106;           // nonzero arrays asked for exactly 2 x EQNZ, action "d"
inline constexpr int kDebugGrowthMessages = 107;       // message when an LU routine asks for larger arrays
inline constexpr int kDebugOneAtATime = 108;           // insert new entries one at a time instead of the normal way
inline constexpr int kDebugNoGrowth = 109;             // a room shortage counts (INFO(1) = -3) instead of growing
inline constexpr int kDebugPivotNames = 110;           // print the pivots' equation and variable names
inline constexpr int kDebugMa50aCalls = 112;           // print a line before each ma50a call
inline constexpr int kDebugCompressions = 113;         // report the number of compressions and their CPU time
inline constexpr int kDebugMa50bCalls = 114;           // print a line before each ma50b call
inline constexpr int kDebugCompressionsSuppressed = 115;   // the compression report says they were suppressed
inline constexpr int kDebugBlockTimes = 117;           // print each block's CPU time
inline constexpr int kDebugPoisonNonzeros = 119;       // fill the nonzero arrays with marks before a new pass
inline constexpr int kDebugCompareEntries = 120;       // keep adding: compare the entries, not only take their union
inline constexpr int kDebugSuppressCompression = 121;  // suppress the next compression after one
inline constexpr int kDebugPivotSteps = 122;           // ma50a: print each pivot step
inline constexpr int kDebugKeepWorkFiles = 124;        // keep the work files (the pivot work file too)
inline constexpr int kDebugNonzerosInMemory = 125;     // nonzeros kept in temporary memory instead of the E2K file
inline constexpr int kDebugLargestBlockTimes = 127;    // print the two largest block times
inline constexpr int kDebugExactGrowth = 128;          // enlarge to exactly the length needed (no rate)
inline constexpr int kDebugForceLuAllocation = 129;    // reading an LU file: force a new allocation
inline constexpr int kDebugNoCompressionFallback = 134;   // no compression when the last allocation try fails
inline constexpr int kDebugPauseBeforeCalls = 135;     // pause before the calls of pqsim1 and ma48a
inline constexpr int kDebugPauseBeforeKernel = 136;    // pause before every ma50a call
inline constexpr int kDebugBlockFill = 137;            // print each block's LU nonzeros and fill
inline constexpr int kDebugNoEarlyCompression = 138;   // no early switch to compression
inline constexpr int kDebugNoFullSwitch = 140;         // CNTL(1) = 1: no switch to full (dense) processing
inline constexpr int kDebugKeepAddingReport = 147;     // keep adding on; report where each new entry goes
inline constexpr int kDebugWholeSubmatrices = 149;     // with keep adding: add the whole submatrix of a new entry
inline constexpr int kDebugDiagonalCheck = 150;        // check the pattern's diagonal after an analysis
inline constexpr int kDebugOffDiagonalColumns = 151;   // report columns whose first entry is not on the diagonal
inline constexpr int kDebugRefuseDiagonalEntry = 152;  // a new entry on the diagonal is an internal error
inline constexpr int kDebugNewEntryBlocks = 153;       // list the blocks holding new entries
inline constexpr int kDebugAnalyseJob3 = 154;          // analyse with JOB 3
inline constexpr int kDebugStartFromPiv1 = 160;        // start each later step's pivots from PIV1 and LH1
inline constexpr int kDebugPivotFileForExtraPass = 161;   // keep the pivot work file open for the extra pass
inline constexpr int kDebugPrintSingularLhs = 166;     // print the left-hand side before and after the modification
inline constexpr int kDebugBelowTriangular = 169;      // a triangular block may take an entry below its diagonal
inline constexpr int kDebugPrintLhs = 170;             // print the left-hand side before the analysis
inline constexpr int kDebugTimeLuAlternatives = 177;   // time six decompositions of the left-hand side
inline constexpr int kDebugReallocationTimes = 178;    // count and CPU time of the enlargements
inline constexpr int kDebugMarkComparison = 180;       // mark that the reuse check made its comparison
inline constexpr int kDebugPrintRhs = 206;             // print the right-hand sides before the solve
inline constexpr int kDebugLateFullSwitch = 207;       // switch to full processing at density 0.5 (CNTL(1)), not 0.4

}  // namespace linear
