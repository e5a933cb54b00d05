// The Newton error terms of a pass: how far each levels equation is from
// being satisfied, as the column of "$del_Newton" carries it.  Prints only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

struct PqreleArgs {
    std::int32_t step = 1;                 // the step number
    std::int32_t subint = 1;               // the subinterval number
    std::string_view newtonPass;           // "n" during a Newton correction pass
    std::int32_t numcvc = 0;               // NUMCVC
    std::span<const std::string> cvcnam;   // CVCNAM
    std::span<const std::int32_t> cvcncp;  // CVCNCP
    std::span<const float> newterr;        // NEWTERR
    std::int32_t totrow = 0;               // TOTROW
};

// Rows whose term exceeds the threshold of block newtr are listed with
// their equations, then the sum of magnitudes, the norm and the largest.
void pqrele(const PqreleArgs& a, services::ErrMsg& err);

}  // namespace linear
