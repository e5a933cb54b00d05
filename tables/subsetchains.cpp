/*
 * Walks the subset table depth-first to tell whether one set lies within another. qbsmis calls
 * qbsmns step by step until a step lands on the wanted set or the search runs out. The position
 * between steps lives only in curlev and the caller's path array, so both must stay untouched
 * while a search runs. Descending and backing up put their candidates through the same test,
 * usable.
 */
#include "tables/subsetchains.hpp"

#include "services/arrayutil.hpp"
#include "services/errors.hpp"
#include "tables/modelaccess.hpp"

namespace tables {

using services::ErrMsg;

namespace {

constexpr services::RoutineTrace kQbsmns{"QBSMNS"};
constexpr services::RoutineTrace kQbsmis{"QBSMIS"};

std::int32_t at(std::span<const std::int32_t> a, std::int32_t i) { return a[static_cast<std::size_t>(i - 1)]; }

// Whether subset i is a step from set c for a search from s whose path is
// checked for cycles at depths 1..checked.
[[nodiscard]] bool usable(std::int32_t i, std::int32_t c, std::int32_t s, std::int32_t checked,
            const SubsetChainSearch& q, bool& ok, ErrMsg& err)
{
    ok = true;
    if (at(q.ssltsn, i) != c) return false;
    const std::int32_t big = at(q.ssbgsn, i);
    // A larger set of 0 marks a subset not set up; one equal to s would lead the chain back to its
    // start.
    if (big == 0 || big == s) return false;
    if (q.skipPostsim != 0) {
        char flag = ' ';
        if (q.postsimFlag) q.postsimFlag(i, flag, err);
        else modelAccessServices().qbsssp(i, flag, err);
        if (err.isError()) {
            ok = false;
            return false;
        }
        if (flag == 'y') return false;
    }
    // The sets already left are the smaller sets of the subsets on the path. With A in B and B in
    // C on it, a subset C in B is refused, since B was left at depth 2.
    for (std::int32_t l = 1; l <= checked; ++l) {
        const std::int32_t onPath = q.path[static_cast<std::size_t>(q.offset + l - 1)];
        if (at(q.ssltsn, onPath) == big) return false;
    }
    return true;
}

}  // namespace

void qbsmns(std::int32_t s, std::int32_t& curlev, const SubsetChainSearch& q, bool& found, ErrMsg& err)
{
    found = false;
    if (q.numss == 0) return;
    if (curlev < 0) return kQbsmns.fail("E-CURLEV must not be negative", err);
    auto pathAt = [&](std::int32_t l) -> std::int32_t& { return q.path[static_cast<std::size_t>(q.offset + l - 1)]; };
    bool ok = true;

    const std::int32_t c = curlev == 0 ? s : at(q.ssbgsn, pathAt(curlev));
    for (std::int32_t i = 1; i <= q.numss; ++i) {
        const bool step = usable(i, c, s, curlev, q, ok, err);
        if (!ok) return kQbsmns.trace();
        if (!step) continue;
        // Only a descent lengthens the path, so the room is checked here, before curlev moves; a
        // failure leaves level and path as they were.
        services::incpar(q.offset + curlev + 1, q.pathSize, q.pathName, err);
        if (kQbsmns.failed(err)) return;
        ++curlev;
        pathAt(curlev) = i;
        found = true;
        return;
    }
    // With subsets 1: A in B, 2: A in C, 3: B in D, the path 1, 3 ends at D. Level 2 has no other
    // subset from B, so level 1 moves on from 1 to 2.
    while (curlev > 0) {
        const std::int32_t i0 = pathAt(curlev);
        const std::int32_t c0 = at(q.ssltsn, i0);
        for (std::int32_t i = i0 + 1; i <= q.numss; ++i) {
            // The subset at curlev is being replaced, so only the levels above it count as path.
            const bool step = usable(i, c0, s, curlev - 1, q, ok, err);
            if (!ok) return kQbsmns.trace();
            if (!step) continue;
            pathAt(curlev) = i;
            found = true;
            return;
        }
        --curlev;
    }
}

void qbsmis(std::int32_t s, std::int32_t b, const SubsetChainSearch& q, bool& found, std::int32_t& depth,
            ErrMsg& err)
{
    found = false;
    if (s == b) {
        found = true;
        depth = 0;
        return;
    }
    // An exhausted search also ends at level 0, so a further step would start over; the loop
    // therefore returns at once when no step is found.
    std::int32_t curlev = 0;
    for (;;) {
        bool step = false;
        qbsmns(s, curlev, q, step, err);
        if (kQbsmis.failed(err)) return;
        if (!step) return;
        if (at(q.ssbgsn, q.path[static_cast<std::size_t>(q.offset + curlev - 1)]) == b) {
            found = true;
            depth = curlev;
            return;
        }
    }
}

}  // namespace tables
