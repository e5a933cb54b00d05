// The one-pass solve (pqsim): one pass of a simulation, from the nonzero
// arrays filled by the equation statements to the solutions of all
// right-hand-side columns.  It prepares the left-hand side, decides between
// a fresh analysis and reusing (or modifying) the pivots kept on the pivot
// work file, factorises with MA48 or MA28, falls back to a fresh analysis
// after a failed reuse, enlarges the nonzero arrays and redoes the pass when
// they are too small, reports (and on request modifies) a structurally
// singular matrix, and solves with the solution checks.
//
// The values the solve keeps from pass to pass (PIVATH, LHSATH,
// LHSNZPIVOT, USEDLU, PREVNM) are members of one state object owned by the
// run (back to their start on resetRunContext).  Each phase is a member
// function; the two restart points are explicit: an enlargement of the
// arrays restarts the whole attempt (restart at "attempt"), a failed reuse
// or a modified singular system restarts the factorisation.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "linear/controls.hpp"
#include "linear/rhs.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// The arguments of the one-pass solve, by the names of its table.
struct PqsimArgs {
    std::string caller = "pq";          // 1: "pq" or "hs"
    bool fmrhsc = true;                 // 2: FMRHSC
    bool use48 = true;                  // 3: USE48
    bool scaleq = false;                // 4: SCALEQ, in/out
    bool redosub = false;               // 5: REDOSUB
    std::string text;                   // 6: passed to pqsim1
    bool transpose = false;             // 7
    char newtan = 'u';                  // 8: NEWTAN
    std::int32_t pass = 1;              // 9
    std::int32_t npass = 1;             // 10: NPASS, in/out
    std::int32_t newtcount = 0;         // 11: NEWTCOUNT, in/out
    std::int32_t subtry = 1;            // 12: SUBTRY
    bool automaticAccuracy = false;     // 13, in/out
    double fracdone = 0.0;              // 14: FRACDONE
    double sublen = 1.0;                // 15: SUBLEN
    bool ewkrhs = false;                // 16: EWKRHS
    std::int32_t strhnz = 0;            // 17: STRHNZ
    std::int32_t lhsnzpiv1 = 0;         // 18: LHSNZPIV1, in/out
    float prevsum = 0.0f;               // 19: PREVSUM, in/out
    std::string keepAdding = "   ";     // 20: "yes", "no" or blank
    std::string modify = "     ";       // 21
    bool likeServ1 = false;             // 22
    bool likeServ2 = false;             // 23
    // The shocks of the run, for pqsim1 and the reread after pass 1.
    std::span<const std::int32_t> shlst;   // SHLST(1 .. TSHLST)
    std::int32_t tshock = 0;               // TSHOCK
};

// Where the factors of the pass lie, for the solves of all columns.
struct FactorPlace {
    bool use48 = true;
    bool transpose = false;
    bool scaleq = false;
    std::int32_t lhscst = 1, lhsrst = 1;   // MA28: the kept copy's starts
    std::int32_t nz = 0;                   // MA48: entries; MA28: the copy's length
    std::int32_t pass = 1;
    Ma48Cntl* cntl = nullptr;
    Ma48Icntl* icntl = nullptr;
    Ma48Info* info = nullptr;
};
// What one pass did, for the tests and the benchmark (not read by the
// solve itself).
struct PassRecord {
    bool freshAnalysis = false;     // MA48A or MA28A ran
    bool reused = false;            // the kept pivots factorised the matrix
    bool modified = false;          // the pivot information was modified
    bool fellBack = false;          // a reuse failed and was redone afresh
    std::int32_t job = 0;           // the MA48B JOB given
    std::int32_t jobAfter = 0;      // the caller's JOB after MA48B
    std::int32_t restarts = 0;      // enlargements of the arrays
    std::int32_t lhsnz = 0;         // entries factorised
    double reuseSeconds = 0, refactorSeconds = 0, analysisSeconds = 0, pivotIoSeconds = 0, solveSeconds = 0;
    std::int64_t pivotFileBytes = 0;
    std::int32_t lunz = 0;          // factor entries (MA48 INFO(4), MA28 IDISP(2))
    FactorPlace place;              // where the factors of the pass lie
};

class Pqsim {
public:
    // Saved from call to call.
    std::string pivath = "????";
    std::string lhsath = "????";
    std::int32_t lhsnzpivot = 0;
    bool usedlu = false;
    float prevnm = 0.0f;

    PassRecord last;

    void run(PqsimArgs& a, services::ErrMsg& err);

private:
    // Work values of one call.
    PqsimArgs* a_ = nullptr;
    bool keepAddingOn_ = false;       // KeepAddingToRUPivLHSMA48
    bool firstAttempt_ = true;
    bool reuseFailed_ = false;
    bool fresh_ = true;
    bool modifyPivotInfo_ = false;
    bool noPartialReuse_ = false;
    std::int32_t lhsnz_ = 0, lhnzor_ = 0;
    std::int32_t lhscst_ = 1, lhsrst_ = 1;
    std::int32_t job_ = 1;
    Ma48Cntl cntl_;
    Ma48Icntl icntl_;
    Ma48Info info_;
    float rinfo_ = 0.0f;
    std::int32_t rank_ = 0;           // structural rank of a singular matrix
    bool pivotsRead_ = false;
    bool prepared_ = false;           // transposed and scaled (kept across a restart)
    bool carriedOnFile_ = false;      // the prepared matrix is on the E2K file
    bool warning_ = false;            // the variation warning was given
    bool sharedOut_ = false;          // memory sharing: solve arrays made for this call
    // The pattern given to the last analysis, for the report of a
    // structurally singular matrix.
    std::vector<float> patternValues_;
    std::vector<std::int32_t> patternRows_, patternCols_;
    // Where in the run this call's pass lies, as the call began: the
    // shocks of its right-hand sides are split for it, and so are those the
    // backsolves and updates take after the solve.  Modified equations make
    // the rest of the run one pass (one calculation, one subinterval, no
    // automatic accuracy) but solve the right-hand sides already formed:
    // their shocks, and a restart's, stay this pass's.
    closure::PassPosition passPosition_;
    closure::AccuracyShare passAccuracy_;

    enum class Next { Solve, Factorise, Restart, Stop };

    void settings(services::ErrMsg& err);
    bool attempt(services::ErrMsg& err);                 // false: stop (err) or done
    void solverControls();
    void pivotMarks(services::ErrMsg& err);
    void equationsFile(services::ErrMsg& err);
    void passMessage(services::ErrMsg& err);
    void formRhs(services::ErrMsg& err);
    Pqsim1Input rhsInput() const;
    void prepareLhs(services::ErrMsg& err);
    Next factorise(services::ErrMsg& err);
    Next factoriseMa48(services::ErrMsg& err);
    Next factoriseMa28(services::ErrMsg& err);
    Next enlarge(std::int32_t nwmnz, std::int32_t nwmnz1, bool fromCopy, services::ErrMsg& err);
    Next singular(services::ErrMsg& err);
    void writeMa28Pivots(services::ErrMsg& err);
    void luCompatibility(services::ErrMsg& err);
    Next luTake(services::ErrMsg& err);
    void luSave(services::ErrMsg& err);
    void solve(services::ErrMsg& err);
    void endOfCall(services::ErrMsg& err);
    void testLuAlternatives(services::ErrMsg& err);   // debug option 177 (stops the run)
};

// Solves every right-hand-side column in CUMCOL in place (pqs3c).
void solveWithFactors(const FactorPlace& f, services::ErrMsg& err);

// The channel of the LU file whose decomposition a run uses (the closure
// driver leaves it open with pqlg1 word 16 set).
inline constexpr int kLuInUseUnitWord = 14;

// The run's solve state.
Pqsim& pqsimState();

// One pass (the state of the run).
void pqsim(PqsimArgs& a, services::ErrMsg& err);

// The variation check of 9.118 on the sum s of this pass against the
// previous pass's: true when the warning is due.
[[nodiscard]] bool variationWarningDue(float s, float prevsum);

}  // namespace linear
