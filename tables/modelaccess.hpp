// The routines of the model access layer that the set and subset
// statements call.  The layer sits above this folder (it holds the model's
// own storage), so its routines are reached through this table, which the
// layer's installer fills at start-up.  A call before that is an internal
// error naming the routine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/seam.hpp"

namespace tables {

using services::ErrMsg;

// What a call of an entry not installed reports.
inline constexpr std::string_view kModelAccessMissing = "E-Model access routine not installed";

struct ModelAccessServices {
    // Copies the current values of coefficient `coefficient` into `reals`
    // (a real coefficient) or `ints` (an integer one).
    services::SeamEntry<void(std::int32_t coefficient, std::span<float> reals, std::span<std::int32_t> ints, ErrMsg&)>
        ssctri{"SSCTRI", kModelAccessMissing};
    // Copies the values of a coefficient or variable of kind `kind` ("vc": a
    // variable's current values into `reals`), for a caller of kind
    // `callerKind`.
    services::SeamEntry<void(std::string_view callerKind, std::string_view kind, std::int32_t number,
                             std::span<float> reals, std::span<std::int32_t> ints, ErrMsg&)>
        pqcuvtv{"PQCUVTV", kModelAccessMissing};
    // Carries out one read, write or display statement ("3t" record) of the
    // statement file on `unit`; `wrote` and `writeNumber` tell what it wrote.
    services::SeamEntry<void(std::string_view callerKind, int unit, bool& wrote, std::int32_t& writeNumber, ErrMsg&)>
        pqscrs{"PQSCRS", kModelAccessMissing};
    // The post-simulation flag of a subset, 'y' or 'n'.
    services::SeamEntry<void(std::int32_t subset, char& flag, ErrMsg&)> qbsssp{"QBSSSP", kModelAccessMissing};
    // The post-simulation flag of a set, 'y' or 'n'.
    services::SeamEntry<void(std::int32_t set, char& flag, ErrMsg&)> qbsstp{"QBSSTP", kModelAccessMissing};
    // The post-simulation flag of a coefficient, 'y' or 'n'.
    services::SeamEntry<void(std::int32_t coefficient, char& flag, ErrMsg&)> qbscsp{"QBSCSP", kModelAccessMissing};
};

// Installs the layer's routines (a later call replaces the table).
void setModelAccessServices(ModelAccessServices services);
const ModelAccessServices& modelAccessServices();

}  // namespace tables
