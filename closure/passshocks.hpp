// The shocks of one pass.  At the start of every pass the total shocks are
// read back from the shock work file, split into this pass's share (equal
// changes for change variables, equal steps of the levels value for
// percentage-change variables, with the rules of subintervals, automatic
// accuracy, complementarity runs and Gragg's method), the Newton shock is
// applied when a Newton correction is under way, and every column of the
// condensed system is marked shocked, exogenous or endogenous for the
// whole solution and for each subtotal.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace closure {

using services::ErrMsg;
using services::FArray;

// Where the run is (block pqpf1 keeps it for the main program).
struct PassPosition {
    std::int32_t step = 1;                      // k, the step of this pass
    std::int32_t pass = 1;                      // the pass counter of the current calculation
    std::int32_t steps = 1;                     // n, steps of the calculation being partitioned
    std::int32_t subinterval = 1;               // isub
    std::int32_t subintervals = 1;              // NSUB
    std::int32_t calculations = 1;              // NMSTSL, at most 3
    std::array<std::int32_t, 3> calculationSteps{1, 1, 1};   // MSTSL
    std::int32_t calculation = 1;               // the calculation number (KMSTSL for the current one)
};

// Automatic accuracy: AA, and the fractions F (done before the current
// subinterval) and L (the subinterval's length) of the whole simulation.
struct AccuracyShare {
    bool automatic = false;
    double done = 0.0;
    double length = 1.0;
};

// The shocked variables: names, type letters and shocked counts, the
// shocks SHOCK(1 .. total) in a room of MMSHK.
struct PassShockVariables {
    std::int32_t count = 0;                     // NUMCVC
    std::span<const std::string> names;         // CVCNAM
    std::span<const char> kinds;                // CVCTP
    std::span<const std::int32_t> shocked;      // SHCOMP
};

// Turns the total shocks SHOCK(1 .. total) into the shocks of pass `step`
// of an n-step calculation, in place.  The checks that a percentage shock
// can be split at all are made once per simulation: on the first pass of
// the first calculation of the first subinterval.  Reads blocks cplog1,
// cplog2, cpdbl2 and cpch1 (the method); DEBG 43 compounds equal
// percentage changes, DEBG 223 lets an unsuitable Gragg shock through with
// the warning "W-Gragg not suitable this shock" left in err.
void pqpshk(const PassPosition& at, const PassShockVariables& variables, std::int32_t total,
            std::span<float> shock, const AccuracyShare& accuracy, ErrMsg& err);

// The Newton shock: "add" sets the shock of "$del_Newton" to 1, "only"
// makes it the only nonzero shock of the pass.
void pqnwsh(std::string_view action, const PassShockVariables& variables, std::int32_t total,
            std::span<float> shock, ErrMsg& err);

// What pqprs works on.
struct PassShockTables {
    std::int32_t rows = 0;                      // TOTROW
    std::int32_t columns = 0;                   // TOTCOL
    PassShockVariables variables;
    std::span<const std::int32_t> ncp;          // CVCNCP
    std::span<const std::int32_t> exo;          // EXCMP
    std::span<const std::int32_t> exList;       // EXLST(1 .. TEXLST)
    std::span<const std::int32_t> endo;         // ENDCMP
    std::span<const std::int32_t> shList;       // SHLST(1 .. TSHLST)
    std::int32_t total = 0;                     // TSHOCK
    // The model's variables, for SMND.
    std::int32_t modelVariables = 0;            // NUMVC
    std::span<const char> status;               // VCSTAT
};

struct PassShockArrays {
    std::span<float> shock;                     // SHOCK, room MMSHK
    FArray<char>* shenv = nullptr;              // SHENV, MMNCOL by MMSBT + 1
    FArray<float>* xshock = nullptr;            // XSHOCK, XSHOC2, XSHOC3: MMNCOL
    FArray<float>* xshoc2 = nullptr;
    FArray<float>* xshoc3 = nullptr;
    FArray<std::int32_t>* lhsmap = nullptr;     // LHSMAP: MMNCOL
    FArray<float>* cumcol = nullptr;            // CUMCOL, MMNROW by MMSBT + 1
    FArray<float>* mstsol = nullptr;            // MSTSOL, DIM1 by MMSBT + 1 by DMSTSL
    FArray<char>* smnd = nullptr;               // SMND, one per model variable
    // The subtotals: their number, the file and the room a subtotal is
    // read into.
    std::int32_t subtotals = 0;                 // NSUBTO
    int subtotalUnit = 0;
    std::span<std::int32_t> subtotalCounts;     // SBCOMP, NUMCVC
    std::span<std::int32_t> subtotalList;       // SBLIST, MMLIST
};

struct PassShockRequest {
    int swkUnit = 0;
    PassPosition position;                      // n is the current calculation's steps
    AccuracyShare accuracy;
    char newton = 'u';                          // u usual, c usual and Newton, n Newton only
    bool formShocks = true;                     // switch A (FMRHSC)
    bool accuracyShocks = false;                // switch B
};

// Prepares one pass: SHENV for the solution and each subtotal, and when
// switch A or B is set the per-pass shocks by column (XSHOCK, and on the
// first pass of calculation 1 XSHOC2 and XSHOC3), LHSMAP, the zeroed right-
// hand sides and, once per simulation, SMND.
void pqprs(const PassShockRequest& request, const PassShockTables& tables, PassShockArrays& arrays, ErrMsg& err);

}  // namespace closure
