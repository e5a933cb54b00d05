// What a servant takes from its master's files instead of working it out:
// the sets (the Slave Set file), and the closure, the shocks and the pivot
// threshold (its Shock Work file, a copy of the master's with "UVAL" after
// it).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// Fills the set tables from the Slave Set file.
void pqrssl(ErrMsg& err);

// The closure and shocks read by pqresl: list lengths and TSHOCK.
struct ServantClosure {
    std::int32_t exogenous = 0;   // TEXLST
    std::int32_t endogenous = 0;  // TNDLST
    std::int32_t shocked = 0;     // TSHLST
    std::int32_t shocks = 0;      // TSHOCK
};
// Reads the component lists into the closure tables (EXCMP/EXLST,
// ENDCMP/ENDLST, SHCOMP/SHLST), the shocks in use into SHOCK and the
// pivot threshold, from the Shock Work file open on unit.
void pqresl(int unit, float& pivotThreshold, ServantClosure& closure, ErrMsg& err);

}  // namespace multistep
