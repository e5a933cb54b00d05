// Test support: the nonzero arrays of module pqmnz made exactly the sizes a
// test needs, each of the three on its own (the allocator itself refuses
// EQROW larger than EQCOEF), with the derived sizes set as the allocator
// sets them.  Contents up to the smaller of old and new size are kept.
#pragma once

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "linear/pqmnz.hpp"

namespace linear::testing {

inline void setNzSizes(std::int32_t mmnz, std::int32_t mmnz1, std::int32_t mmnz2)
{
    Pqmnz& m = pqmnz();
    ASSERT_TRUE(m.eqrow.resize(mmnz));
    ASSERT_TRUE(m.eqcoef.resize(mmnz1));
    ASSERT_TRUE(m.eqcol.resize(mmnz2));
    m.mmnz = mmnz;
    m.mmnz1 = mmnz1;
    m.mmnz2 = mmnz2;
    m.mmnz48 = std::min(mmnz, mmnz1);
    m.minmmnz = std::min(m.mmnz48, mmnz2);
}

}  // namespace linear::testing
