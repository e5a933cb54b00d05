// Chains of declared subsets: whether a set S lies within a set B through
// subsets S within C1, C1 within C2, ..., Ck within B, found depth-first.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

// The post-simulation flag of a subset ('y' or 'n'); the chains ask it only
// when post-simulation subsets are to be skipped.
using SubsetPostsimFlag = std::function<void(std::int32_t subset, char& flag, services::ErrMsg& err)>;

// The chain search's view of the subset table and the caller's path array.
// Subset i (1..numss) leads from set ssltsn(i) to set ssbgsn(i) (0: not set
// up); path(offset + l) is the subset used at depth l, for l up to the
// depth; the path array has pathSize entries, named pathName in the
// parameter check.
struct SubsetChainSearch {
    std::int32_t numss = 0;
    std::span<const std::int32_t> ssltsn;
    std::span<const std::int32_t> ssbgsn;
    int skipPostsim = 0;
    SubsetPostsimFlag postsimFlag;      // when skipPostsim != 0; empty: qbsssp
    std::span<std::int32_t> path;
    std::int32_t pathSize = 0;
    std::string_view pathName;
    std::int32_t offset = 0;
};

// One step of the depth-first search of chains from set s: descends by the
// first usable subset, else moves on at the deepest level that has another,
// backing up as needed.  found false: the search is exhausted.
void qbsmns(std::int32_t s, std::int32_t& curlev, const SubsetChainSearch& search, bool& found,
            services::ErrMsg& err);

// The first chain from s up to b in depth-first order (lower subset numbers
// first at each depth; not necessarily the shortest).  s == b: found, depth
// 0.  found false leaves depth unset.
void qbsmis(std::int32_t s, std::int32_t b, const SubsetChainSearch& search, bool& found,
            std::int32_t& depth, services::ErrMsg& err);

}  // namespace tables
