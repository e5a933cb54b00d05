// The transversal routine as it was before its speed-up, kept only so that
// the tests and the benchmark can show that the faster one gives the same
// permutation on every case, and measure the gain.
#pragma once

#include <cstdint>
#include <vector>

#include "linear/tests/support/sparse_cases.hpp"

namespace linear::testing {

// The column lists as the analysis hands them to the transversal: list j
// holds the rows of column j's entries, the last given first (1-based
// starts and lengths).
struct TransversalLists {
    std::vector<std::int32_t> icn, ip, len;
};
TransversalLists analysisLists(const Triplets& t);

// Arguments as mc21b's (transversal.hpp).
void mc21bReference(std::int32_t n, const std::int32_t* icn, std::int64_t licn, const std::int32_t* ip,
                    const std::int32_t* lenr, std::int32_t* rowperm, std::int32_t& ndiag, std::int32_t* pr,
                    std::int32_t* arp, std::int32_t* cv, std::int32_t* out);

}  // namespace linear::testing
