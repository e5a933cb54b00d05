/*
 * Runs the chain search of the subset tables on the run tables for the callers of the extra
 * statements. Room for the path is allocated here, the search request is filled from the subset
 * rows and the arguments, and tables::qbsmis does the search itself. A path that was found is
 * appended to the caller's chain.
 */
#include "statements/subsetsearch.hpp"

#include <algorithm>

#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/subsetchains.hpp"

namespace statements {

bool runTableChain(std::int32_t small, std::int32_t big, std::int32_t numss, bool skipPostsim, std::int32_t room,
                   std::string_view roomName, bool& found, std::int32_t& depth, std::vector<std::int32_t>* chain,
                   services::ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"QBSMIS"};
    const tables::Hsinc5& t = tables::hsinc5();
    found = false;
    depth = 0;
    std::vector<std::int32_t> path;
    if (!services::tryAllocate(path, room, std::int32_t{0})) return kTrace.noMemory(err), false;
    tables::SubsetChainSearch search;
    search.numss = numss;
    // Without rows there is no row 1 whose address could be taken, so the spans keep their
    // defaults.
    if (t.mmnss > 0) {
        search.ssltsn = std::span<const std::int32_t>(&t.ssltsn(1), static_cast<std::size_t>(t.mmnss));
        search.ssbgsn = std::span<const std::int32_t>(&t.ssbgsn(1), static_cast<std::size_t>(t.mmnss));
    }
    search.skipPostsim = skipPostsim ? 1 : 0;
    // The search fills path through this view; path must not be resized before it is copied below.
    search.path = path;
    search.pathSize = room;
    search.pathName = roomName;
    tables::qbsmis(small, big, search, found, depth, err);
    if (err.isError()) return false;
    if (found && chain != nullptr) {
        // The longer chain is built aside and swapped in last, so a failed allocation leaves the
        // caller's chain as it was. Two old numbers and depth 3 give five entries, the old ones
        // first.
        std::vector<std::int32_t> grown;
        if (!services::tryAllocate(grown, static_cast<std::int64_t>(chain->size()) + depth, std::int32_t{0}))
            return kTrace.noMemory(err), false;
        std::copy(chain->begin(), chain->end(), grown.begin());
        std::copy(path.begin(), path.begin() + depth, grown.begin() + static_cast<std::ptrdiff_t>(chain->size()));
        chain->swap(grown);
    }
    return true;
}

}  // namespace statements
