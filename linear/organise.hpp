// Organising the equations of a pass (pqeqb), called once by the simulating
// main program after the equation statements: checks the sizes and the
// condensed-variable counts, brings every nonzero into memory, writes the
// levels information and the Equations file in the pass that saves them,
// sorts a complete matrix into column order, reports the Newton error terms
// when asked and calls the one-pass solver.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

// What the main program hands over; the fields marked "solver" only pass
// through to the one-pass solver.
struct PqeqbInput {
    std::string caller = "pq";          // 2 characters
    char newtan = 'u';                  // Newton action letter
    std::int32_t newtcount = 0;         // solver, Newton report
    bool use48 = true;
    char spare = ' ';                   // solver
    std::int32_t pass = 1;              // pass within the current calculation
    std::int32_t npass = 1;             // solver
    std::int32_t subtry = 1;            // 1: first attempt at the first subinterval
    bool automaticAccuracy = false;     // pqrcw1 word 1
    double fracdone = 0.0;              // solver
    double sublen = 1.0;                // solver
    bool scaleq = false;                // solver
    bool redosub = false;               // solver
    bool ewkrhs = false;                // solver
    std::int32_t strhnz = 0;            // solver
    bool svef = false;                  // save the Equations file
    bool newtonMethod = false;
    bool complementarityMap = false;    // levels-information test
    bool mainSwitch = false;            // levels-information test (with cplog1 word 1)
    bool transpose = false;             // solver
    std::int32_t lhsnzpiv1 = 0;         // solver
    float prevsum = 0.0f;               // solver
    std::string keepAdding = "   ";     // solver, 3 characters
    std::string modify = "     ";       // solver, 5 characters
    bool likeServ1 = false;             // solver
    bool likeServ2 = false;             // solver
    bool delnewt = false;               // delnewtl word 2: report the Newton error terms
    std::span<const std::int32_t> shlst;   // solver: SHLST(1 .. TSHLST)
    std::int32_t tshock = 0;               // solver: TSHOCK
};

// The solver's in/out fields (npass, newtcount, scaleq,
// automaticAccuracy, lhsnzpiv1, prevsum) come back in `in`.
void pqeqb(PqeqbInput& in, services::ErrMsg& err);

}  // namespace linear
