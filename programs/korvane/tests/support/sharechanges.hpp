// The share changes of korvane's results that the theory checks of whole
// runs (homogeneity, subintervals, convergence) keep out, in one place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <set>

#include "programs/korvane/tests/support/simrun.hpp"

namespace korvane::testing {

// The components of del_shrendw(j, r, t) outside the slice of subset 42's
// stage t, the first of set 17 on synthdb's bases (the balance test checks
// it), that is the changes of SHR_GCT1 to SHR_GCT12.  Their equations
// divide the share by VOM over set 12 while the pm and qo blocks and
// del_shrendw's coefficient sum VOM over the group's own set, so the
// changes are not those of the shares' formula (the equations are kept as
// written).  The slice kept in, o_poweroftact's change of SHR_ACT, holds
// SSZ(28) x SSZ(2) components: the variable's count times that of
// x144_o_powerotp (over set 2) divided by del_shrint's (set 2, set 17).
inline std::set<std::int32_t> groupShareChangesKeptOut(const SolutionResults& results)
{
    const auto count = [&](const char* name) { return static_cast<std::int64_t>(results[name].values.size()); };
    const std::int64_t slice =
        count("del_shrendw") * count("x144_o_powerotp") / std::max<std::int64_t>(count("del_shrint"), 1);
    std::set<std::int32_t> out;
    for (const std::int32_t c : results["del_shrendw"].components)
        if (c > slice) out.insert(c);
    return out;
}

}  // namespace korvane::testing
