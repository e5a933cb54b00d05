// The results on the Solution file: the cumulative solution ("CUMS") and,
// with subtotals or saved multi-step solutions, every such column with the
// components it sums over and its description, in numbered groups of
// columns ("001C", "001L", "001S" ...) with their layout headers ("NS1A",
// "STLS", "STDS", "STNL").  Every results vector holds only the
// cumulatively-retained endogenous components, in results-layout order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/shockfile.hpp"
#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

// The header of group g's array ("001C", "002L" ...), g from 1 to 999.
[[nodiscard]] std::string groupHeader(std::int32_t group, char letter);

// Columns in every group: one group per column up to 999 columns, more
// per group beyond; at least two under the debug switch for groups.
[[nodiscard]] std::int32_t columnsPerGroup(std::int32_t columns, bool debugGroups);

struct ResultsWrite {
    int solutionUnit = 0;
    char ssl = 'n';                  // "a" every multi-step solution, "l" the last, "n" none
    std::int32_t nmstsl = 1;         // multi-step calculations
    int sbtUnit = 0;
    bool sbtOpen = false;
    int ensUnit = 0;
    bool ensOpen = false;
    closure::StoredList shocked;     // SHCOMP, TSHLST, SHLST over the condensed variables
};

// Writes the results, in the Solution file's write type (module zvbas1),
// at the file's position; sets TCNDR.  The cumulative solution always comes
// after every group of columns, and only then is the file marked complete
// (block pqlg1 word 21).
void pqcmst(const ResultsWrite& w, ErrMsg& err);

}  // namespace results
