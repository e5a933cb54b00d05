// Automatic accuracy: at the end of every subinterval attempt, accept the
// subinterval and lengthen the next one, or reject it, restore the
// solution to the start of the subinterval and set it up again shorter,
// never below the minimum length.
//
// The measure is the share of extrapolated values (updated data, solution
// or both) whose multi-step calculations agree to the required figures.
// An accepted subinterval adds a line to the automatic-accuracy log (AAL
// file); a rejected one repositions the extrapolation accuracy (XAC) file
// so that the repeat's report replaces its own.  Three command-line test
// options force a rejection.
//
// Run positions and lengths are double-precision fractions of the whole
// simulation; the measure, the lengths in comparisons and messages, and
// the constants 0.6, 1.2, 1.02 and 0.999995 are single precision (the
// constants widened to double where they scale a length).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// The run position of the subinterval loop (owned by the main program).
struct RunPosition {
    std::int32_t subinterval = 1;   // KSINT
    std::int32_t attempt = 1;       // attempts begun in the run, redone ones included
    double done = 0.0;              // A: completed before this subinterval
    double length = 1.0;            // B: this subinterval's length
    double end = 1.0;               // C: A + B, exactly 1.0 for the last subinterval
};

// The three test options of the command line with their used marks (kept
// by the main program between calls, set here).
struct AccuracyTestOptions {
    bool subinterval = false;          // "-aaflsi=": the first attempt of subinterval n is rejected, once
    std::int32_t subintervalNumber = 0;
    bool subintervalUsed = false;
    bool attempt = false;              // "-aaflsia=": attempt n of the run is rejected; not with "-aaflsi="
    std::int32_t attemptNumber = 0;
    bool last = false;                 // "-aafllast": the first attempt that would complete the run, once
    bool lastUsed = false;
};

// What the check is told besides the run position.
struct AccuracyCheck {
    char criterion = 'd';                  // 'd' data, 's' solution, 'b' both
    std::int32_t figures = 4;              // F
    float percent = 80.0f;                 // P
    float minimumLength = 1.0e-6f;
    char minimumAction = 's';              // 's' stop, 'c' continue
    bool cleanRun = true;                  // no range test, state check or singular matrix asked for a redo
    std::string_view method = "euler";     // METHOD; "path" has its own test and fixed factors
    // Values by figures of agreement, 0 to MACHF (each at least MACHF + 1 entries).
    std::span<const std::int32_t> dataFigures;
    std::span<const std::int32_t> solutionFigures;
    // The extrapolation accuracy file (blocks pqun1 word 18, pqlg1 word 11).
    int xacUnit = 0;
    bool xacOpen = false;
    // The subtotal work files (pqun1 words 29 and 28, pqlg1 words 29 and 28).
    std::int32_t subtotals = 0;            // NSUBTO
    int ensUnit = 0, pnsUnit = 0;
    bool ensOpen = false, pnsOpen = false;
};

// The cumulative solution at the end of this subinterval (ENDSOL) and at
// the end of the last accepted one (PNDSOL), MBNCOL entries each, of which
// the first `columns` (TBCOL) are used.
struct AccuracySolution {
    std::int32_t columns = 0;
    std::span<float> current;     // ENDSOL
    std::span<float> accepted;    // PNDSOL
};

// The verdict: `accepted` goes in as the method "path" set it and comes
// out 1 (accepted) or 0 (to be redone); `stop` 1 asks the convergence
// check to end the run for lack of accuracy.
struct AccuracyVerdict {
    std::int32_t accepted = 0;
    std::int32_t stop = 0;
};

// The check at the end of one subinterval attempt, under automatic
// accuracy.  Accepted: A moves to C, the next length grows by at most 2
// (2.04 when P is 100) and never passes the end, the AAL file gets its
// line and PNDSOL takes the subinterval's solution (through the subtotal
// work files when they are kept).  Rejected: A stays, B shrinks (never
// below the minimum length nor past the end), ENDSOL returns to PNDSOL and
// the XAC file is cut back to where this subinterval's report began.  At
// the minimum length a rejection stops the run (`stop` 1, A, B, C
// unchanged) or is accepted as it is, as the minimum-length action says.
void pqacok(const AccuracyCheck& check, RunPosition& at, AccuracyTestOptions& test, const AccuracySolution& solution,
            AccuracyVerdict& verdict, ErrMsg& err);

}  // namespace multistep
