#include "auxfiles/colsort.hpp"

namespace auxfiles {

void columnOrigins(std::int32_t nc, std::span<std::int32_t> keys, std::int32_t jdisp,
                   std::span<std::int32_t> jptr, std::vector<std::int32_t>& origin)
{
    if (nc < 1) return;
    const std::size_t n = keys.size();
    std::int32_t* next = jptr.data();   // next free 1-based place of each column, by 1-based key
    std::fill(next, next + nc, 0);
    for (std::size_t k = 0; k < n; ++k) ++next[keys[k] + jdisp - 1];
    std::int32_t start = 1;
    for (std::int32_t j = 0; j < nc; ++j) {
        const std::int32_t count = next[j];
        next[j] = start;
        start += count;
    }
    // The chains on the keys alone, which are spent (set to -jdisp) as
    // their places are reached: a step reads and writes one key only, the
    // one its place's cache line already holds, and logs the place in a
    // stream written in order.  Where each entry came from is found from
    // the log afterwards, by independent steps the memory system overlaps.
    std::vector<std::int32_t> log;
    log.reserve(n + n / 4 + 1);
    std::int32_t* key = keys.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (key[i] + jdisp == 0) continue;
        // Every place a chain reaches holds its own entry still, except
        // the one it started from: each place is the target of one step.
        std::int32_t column = key[i] + jdisp;
        key[i] = -jdisp;
        log.push_back(static_cast<std::int32_t>(i));
        for (;;) {
            const std::int32_t loc = next[column - 1]++ - 1;
            log.push_back(loc);
            if (loc == static_cast<std::int32_t>(i)) break;
            column = key[loc] + jdisp;
            key[loc] = -jdisp;
        }
    }
    // The log holds each chain as its start, the places it reached and
    // the start again: the entry of each place went to the next one.
    origin.resize(n);
    for (std::size_t t = 0; t < log.size();) {
        const std::int32_t first = log[t];
        std::int32_t at = first;
        for (++t;; ++t) {
            const std::int32_t loc = log[t];
            origin[static_cast<std::size_t>(loc)] = at;
            at = loc;
            if (loc == first) break;
        }
        ++t;
    }
    // Each pointer now stands at the start of the next column.
    for (std::int32_t j = nc - 1; j >= 1; --j) next[j] = next[j - 1];
    next[0] = 1;
}

}  // namespace auxfiles
