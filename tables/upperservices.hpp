// Routines of the closure (component names and lists) and of the equation
// assembly (row and column counts) that the size, naming and levels
// routines call.  Their owners lie above this folder, so they are reached
// through this table, which those folders' installers fill.  A call before
// that is an internal error naming the routine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/seam.hpp"

namespace tables {

using services::ErrMsg;

// What a call of an entry not installed reports.
inline constexpr std::string_view kUpperServiceMissing = "E-Closure or equation routine not installed";

struct UpperServices {
    // Columns of the condensed system over the variables of status c
    // (COLBF, TOTCOL) and rows over the equations of status c (ROWBF,
    // TOTROW).
    services::SeamEntry<void(std::int32_t numvc, std::span<const std::int32_t> ncp, std::span<const char> vcstat,
                             std::int32_t numeq, std::span<const std::int32_t> neq, std::span<const char> eqstat,
                             std::span<std::int32_t> colbf, std::span<std::int32_t> rowbf, std::int32_t& totcol,
                             std::int32_t& totrow, ErrMsg&)>
        pqrcbf{"PQRCBF", kUpperServiceMissing};
    // Component number to one element position per argument, the first
    // argument varying fastest.
    services::SeamEntry<void(std::int32_t component, std::int32_t nargs, std::span<const std::int32_t> sizes,
                             std::span<std::int32_t> positions, ErrMsg&)>
        zvcnta{"ZVCNTA", kUpperServiceMissing};
    // "(", the trimmed names of the argument sets separated by `separator`,
    // ")" into `text` (its size is its declared length).
    services::SeamEntry<void(std::int32_t nargs, std::span<const std::int32_t> setNumbers, std::string_view separator,
                             std::string& text, std::int32_t& length, ErrMsg&)>
        zvagst{"ZVAGST", kUpperServiceMissing};
    // The element text of one component: names where the set's names are
    // known, positions otherwise, brackets with two or more arguments.
    services::SeamEntry<void(std::int32_t nargs, std::span<const std::int32_t> positions,
                             std::span<const std::int32_t> setNumbers, std::string_view separator, bool quote,
                             std::string& text, std::int32_t& length, ErrMsg&)>
        zvatc2{"ZVATC2", kUpperServiceMissing};
    // Flags (1/0), in component order over `counts`, the components that
    // lie in the list given in pointer form (per-variable counts
    // `pointers`, component numbers `list`); the components walked and the
    // number flagged.
    services::SeamEntry<void(std::int32_t nvars, std::span<const std::int32_t> counts,
                             std::span<const std::int32_t> pointers, std::span<const std::int32_t> list,
                             std::span<std::int32_t> flags, std::int32_t& walked, std::int32_t& flagged, ErrMsg&)>
        sbset{"SBSET", kUpperServiceMissing};
};

// Installs the routines (a later call replaces the table).
void setUpperServices(UpperServices services);
UpperServices& upperServices();

}  // namespace tables
