// Levels results: the levels of the variables before the simulation
// (from the coefficients or constants that give them) and after it (from
// the levels before and the accumulated linear results).
//
// The levels arrays hold only the condensed and backsolved variables that
// have levels, in variable order, each with all its components; the
// results (ENDSOL) hold every condensed and backsolved variable.  Two
// running positions pair a levels entry with its result.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// The variable table as the levels need it (NUMVC entries each): NCP,
// VCSTAT, VCLEV (a coefficient number, negative for the constant text of
// VCLEVC, 0 for none) and VCLEVC.
struct LevelsVariables {
    std::span<const std::int32_t> ncp;
    std::span<const char> vcstat;
    std::span<const std::int32_t> vclev;
    std::span<const std::string> vclevc;
};

// Fills a levels array (PRELEV or PRELVI).  Action 'a': every variable,
// its coefficient values from rcmem at CSWKST (the interpreting program);
// action '1': only `variable`, its coefficient copied into rcmem from
// position 1 (a generated program walks the variables and calls this for
// each).  A levels array or memory too small for the table is an internal
// error, found before anything is written.
void pqorlv(char action, std::int32_t variable, const LevelsVariables& table, std::span<float> levels,
            std::span<const std::int32_t> cswkst, std::span<const float> rcmem, ErrMsg& err);

// The levels after (PSTLEV or PSTLVI) from the levels before and ENDSOL:
// percentage-change variables P x (R / 100 + 1), formed in double
// precision and rounded once; change variables R + P.  `which` must be
// "post" with the switch set.  bvctp gives the change type of each result
// variable (NUMBVC entries).
void pqfnlv(std::int32_t switchOn, std::string_view which, const LevelsVariables& table, std::span<const char> bvctp,
            std::span<const float> endsol, std::span<const float> before, std::span<float> after, ErrMsg& err);

}  // namespace results
