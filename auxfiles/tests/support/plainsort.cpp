/*
 * Sorts matrix entries by column in place: it counts each column, turns the counts into start
 * positions, carries each displaced entry to its place, and leaves jptr holding the column starts.
 */
#include "auxfiles/tests/support/plainsort.hpp"

namespace auxfiles::testing {

void chainsWithEntries(std::int32_t nc, std::vector<float>& a, std::vector<std::int32_t>& inum,
                       std::vector<std::int32_t>& jptr, std::vector<std::int32_t>& jnum, std::int32_t jdisp)
{
    const auto maxa = static_cast<std::int32_t>(a.size());
    auto J = [&](std::int32_t k) -> std::int32_t& { return jnum[static_cast<std::size_t>(k - 1)]; };
    auto P = [&](std::int32_t j) -> std::int32_t& { return jptr[static_cast<std::size_t>(j - 1)]; };
    for (std::int32_t j = 1; j <= nc; ++j) P(j) = 0;
    for (std::int32_t k = 1; k <= maxa; ++k) ++P(J(k) + jdisp);
    std::int32_t start = 1;
    for (std::int32_t j = 1; j <= nc; ++j) {
        const std::int32_t count = P(j);
        P(j) = start;
        start += count;
    }
    for (std::int32_t i = 1; i <= maxa; ++i) {
        if (J(i) + jdisp == 0) continue;
        float value = a[static_cast<std::size_t>(i - 1)];
        std::int32_t row = inum[static_cast<std::size_t>(i - 1)];
        std::int32_t col = J(i) + jdisp;
        // Storing -jdisp makes the column read as 0, which marks the place as emptied or done; a
        // chain ends when it reaches the emptied place it began from.
        J(i) = -jdisp;
        for (std::int32_t step = 1; step <= maxa; ++step) {
            const std::int32_t loc = P(col)++;
            const auto l = static_cast<std::size_t>(loc - 1);
            const float savedValue = a[l];
            const std::int32_t savedRow = inum[l], savedCol = J(loc) + jdisp;
            a[l] = value;
            inum[l] = row;
            J(loc) = -jdisp;
            if (savedCol == 0) break;
            value = savedValue;
            row = savedRow;
            col = savedCol;
        }
    }
    // Each pointer has moved on to the next column's start, so a shift restores them: counts 2 and
    // 1 leave 3, 4, which become 1, 3.
    for (std::int32_t j = nc; j >= 2; --j) P(j) = P(j - 1);
    P(1) = 1;
}

}  // namespace auxfiles::testing
