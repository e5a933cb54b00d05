// The reports of a failed assertion: one failing position (pqasf1), the end
// of the report with the choice between a warning and a stop (pqasf2), and
// the values of every coefficient and variable of the assertion written to
// the assertion and arithmetic failure file (pqasfcv).
//
// An assertion routine sets its holds flag to 1 and numassfailpos (pqbas1)
// to 0, calls pqasf1 for each failing position in loop order, makes its
// arithmetic checks, then calls pqasf2 when the flag is 0.  An assertion
// without a name passes the name " " and is named by its line number.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

inline constexpr std::int32_t kMaxQuantifiers = 7;

// One failing position: q quantifiers (0 to 7) with the element position
// and the set number of each (entries beyond q are not read).  Counts the
// position, reports it while the assertion setting and its limits allow,
// and clears `holds` in every case.
void pqasf1(std::int32_t& holds, std::int32_t q, std::string_view name, std::span<const std::int32_t> positions,
            std::span<const std::int32_t> sets, ErrMsg& err);

// Ends the report of a failed assertion and writes its values.  With
// assertions set to warn it sets `holds` back to 1, counts the warning and
// returns the message untouched; otherwise "E-Assertion does not hold".
void pqasf2(std::string_view caller, std::string_view name, std::int32_t& holds, ErrMsg& err);

// The values of assertion statement `ig`'s coefficients and variables (its
// CSRIG entries after the -100), one array each under the run's next
// header numbers.
void pqasfcv(std::string_view caller, std::int32_t ig, std::string_view name, ErrMsg& err);

}  // namespace statements
