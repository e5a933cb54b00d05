// Routines of the multi-step control that the shocks call.  Their owner
// lies above this folder, so they are reached through this table, which
// its installer fills; a call before that is an internal error naming the
// routine.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"
#include "services/seam.hpp"

namespace closure {

using services::ErrMsg;

inline constexpr std::string_view kShockServiceMissing = "E-Multi-step control routine not installed";

struct ShockServices {
    // The total shocks of the shock work file (on `unit`) rescaled to a part
    // of the simulation: read at "SHOC" into values (room MMSHK, count out),
    // then variable by variable with the shocked counts and the type letters:
    // a percentage-change shock x becomes 100 x b / (100 + x a), a change
    // shock x b, an "n" shock stays; worked in double precision, stored in
    // single.  A zero denominator gives "E-Partition shock error", another
    // type letter "E-Cannot shock this type of variable".
    services::SeamEntry<void(int unit, std::int32_t variables, std::span<const std::int32_t> counts,
                             std::span<const char> kinds, std::span<float> values, std::int32_t& count, double a,
                             double b, ErrMsg& err)>
        pqcpsi{"PQCPSI", kShockServiceMissing};
};

void setShockServices(ShockServices services);
ShockServices& shockServices();

}  // namespace closure
