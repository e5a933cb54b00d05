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
    // their places are reached, each place logged in a stream written in
    // order; where each entry came from is found from the log afterwards,
    // by independent steps the memory system overlaps.
    //
    // A step goes from a column to its next free place and on to the
    // column of the key found there: two loads, each waiting for the one
    // before.  The places of a column are reached in increasing order, so
    // each column keeps the key of its next place beside its pointer, read
    // one place ahead while the chain is elsewhere: a step then waits for
    // one load only.  A column's next place may be the start of the chain
    // under way, whose key is spent already; the chain ends there before
    // that key is used.
    struct Next {
        std::int32_t place;   // 0-based
        std::int32_t key;     // keys[place] + jdisp, read ahead
    };
    std::vector<Next> ahead(static_cast<std::size_t>(nc));
    std::int32_t* key = keys.data();
    for (std::int32_t j = 0; j < nc; ++j) {
        const std::int32_t place = next[j] - 1;
        const bool filled = j + 1 < nc ? next[j + 1] > next[j] : static_cast<std::size_t>(place) < n;
        ahead[static_cast<std::size_t>(j)] = {place, filled ? key[place] + jdisp : 0};
    }
    std::vector<std::int32_t> log;
    log.reserve(n + n / 4 + 1);
    const auto end = static_cast<std::int32_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (key[i] + jdisp == 0) continue;
        // Every place a chain reaches holds its own entry still, except
        // the one it started from: each place is the target of one step.
        std::int32_t column = key[i] + jdisp;
        key[i] = -jdisp;
        log.push_back(static_cast<std::int32_t>(i));
        for (;;) {
            Next& a = ahead[static_cast<std::size_t>(column - 1)];
            const std::int32_t loc = a.place;
            log.push_back(loc);
            if (loc == static_cast<std::int32_t>(i)) {
                ++a.place;
                if (a.place < end) a.key = key[a.place] + jdisp;
                break;
            }
            column = a.key;
            key[loc] = -jdisp;
            ++a.place;
            // The read ahead: past the column's last place it reads the
            // next column's first key, never used.
            if (a.place < end) a.key = key[a.place] + jdisp;
        }
    }
    for (std::int32_t j = 0; j < nc; ++j) next[j] = ahead[static_cast<std::size_t>(j)].place + 1;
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
