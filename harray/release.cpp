/*
 * Gathers two version integers and writes them as one two-element header through putiv.
 */
#include "harray/release.hpp"

#include <array>
#include <cstdint>

#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"

namespace harray {

void zvwpri(int unit, services::ErrMsg& err)
{
    std::int32_t version = 0;
    services::zvpvi(version);
    const std::array<std::int32_t, 2> values{version, services::zvrun().integer(14)};
    putiv(unit, "XXPR", values, 1, 2, 1, "Program and VARNOCK Release version integers", err);
    // err already holds the failure from putiv, so just this routine's trace is added.
    if (err.isError()) services::RoutineTrace{"ZVWPRI"}.trace();
}

}  // namespace harray
