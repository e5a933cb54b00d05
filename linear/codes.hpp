// The numbered codes and switches of the sparse LU layer, by name.  The
// numbers are the ones the messages, the reports and the files keep (a
// debug switch is set by its number in "debug options = ... ;", an INFO(1)
// value is printed as it is): change a name, never a number.
#pragma once

#include <cstdint>

#include "services/debugswitches.hpp"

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

// ---- Debug switches (services::pqdebg) read in linear/: the library's one
// table of them names them.

using namespace services::switches;

}  // namespace linear
