// Test support: the relations the condensation formulas imply among their
// coefficients and with the model's own, checked on a set of arrays (a
// pass's snapshot, or tessaly's storage after the routines ran).
//
//     const auto arrays = tessaly::testing::ArraySet::of(passes[1]);
//     EXPECT_EQ(tessaly::testing::exactRelations(arrays), "");
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"

namespace tessaly::testing {

struct ArraySet {
    std::map<std::int32_t, driver::testing::CopiedArray> arrays;
    std::map<std::int32_t, std::vector<std::int32_t>> subsets;   // big-set position of each small-set element

    static ArraySet of(const driver::testing::ProbedPass& pass);
    // Every real coefficient of tessaly's storage at the present set sizes,
    // and the subset mappings of the run tables.
    static ArraySet ofStorage();
};

// The relations that hold to the bit on any finite data (some up to the
// sign of a zero result): "" when all hold, else the first that does not.
std::string exactRelations(const ArraySet& a);

// The relations that hold on a balanced data base, within `tolerance`
// relative (0: to the value).
std::string balancedRelations(const ArraySet& a, float tolerance);

}  // namespace tessaly::testing
