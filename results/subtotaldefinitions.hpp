// The subtotal definitions of a simulation: read from the Command file's
// "subtotal" statements, kept to the shocked components they name, and
// written to the subtotals (SBT) file for the rest of the run; the
// complementarity approximate run's solution may be a subtotal of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "closure/closurestatements.hpp"
#include "closure/status.hpp"
#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct SubtotalDefinitions {
    std::string_view caller = "pq";                 // "pq" a model program; "xq" the interpreter
    const closure::CondensedSystem* system = nullptr;
    closure::ListView exogenous;                    // EXCMP, TEXLST, EXLST
    closure::ListView shocked;                      // SHCOMP, TSHLST, SHLST
    std::int32_t mmlist = 1;                        // room of a subtotal's list
    std::int32_t mmcomp = 1;                        // room of one statement's component numbers
    std::string_view sbtName{};                     // the SBT file's full name
    int* sbtUnit = nullptr;                         // out: its channel (block pqun1 word 27)
    std::int32_t* sbtOpen = nullptr;                // out: its open flag (block pqlg1 word 27)
    char approximate = ' ';                         // 'f' first, 'l' last, blank: not a subtotal
    bool reread = false;                            // the statements were read for an earlier subinterval
};

// Reads the subtotals and writes the SBT file (left open); `count` (in:
// those counted so far, normally 0) ends as the number written.
void xquist(const SubtotalDefinitions& d, std::int32_t& count, ErrMsg& err);

}  // namespace results
