// The allocation protocol shared by the growable stacks of the arithmetic-
// error report (parser stacks and formula stacks).
//
// A group is one or more arrays that share one size variable.  Action "p"
// allocates the group at the wanted size; action "d" enlarges it keeping its
// contents: the first entries are copied out, the group is allocated again
// at the wanted size (or at the fallback size when the wanted size cannot be
// had) and the entries are copied back.  The allocator never chooses a size
// of its own: its callers ask for twice what they need and give the need as
// the fallback.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace statements::detail {

// One array of a group; `factor` elements per element of the group's size
// (2 for the one companion array that is twice as long as its group).
template <class T>
struct Member {
    services::FArray<T>* array;
    T fill;
    std::int64_t factor = 1;

    // -1 (refused by the allocation) when the product cannot be held.
    std::int64_t elements(std::int32_t size) const
    {
        std::int64_t n = -1;
        if (size < 1) return 0;
        return services::checkedProduct({size, factor}, n) ? n : -1;
    }
    bool allocate(std::int32_t size) const { return array->allocate({elements(size)}, fill); }
};

template <class T>
Member<T> member(services::FArray<T>& a, T fill, std::int64_t factor = 1)
{
    return Member<T>{&a, std::move(fill), factor};
}

template <class Tuple, class F>
void forEach(Tuple& t, F&& f)
{
    std::apply([&](auto&... m) { (f(m), ...); }, t);
}

// Allocates every member at `size`; on the first failure releases what this
// call allocated and returns false.
template <class Tuple>
bool allocateAll(Tuple& group, std::int32_t size)
{
    bool ok = true;
    forEach(group, [&](auto& m) {
        if (ok && !m.allocate(size)) ok = false;
    });
    if (!ok) forEach(group, [](auto& m) { m.array->deallocate(); });
    return ok;
}

// Runs the protocol on one group.  `fallback` is taken by reference and read
// only when the second try begins, so a caller that passes the size variable
// itself as fallback gets a second try at the wanted size.
template <class... T>
void allocateGroup(std::string_view name, std::string_view action, std::int32_t wanted,
                   const std::int32_t& fallback, std::int32_t& size, services::ErrMsg& err,
                   Member<T>... members)
{
    using services::equalTrimmed;
    const services::RoutineTrace trace{name};
    const bool enlarge = equalTrimmed(action, "d");
    if (!enlarge && !equalTrimmed(action, "p")) {
        trace.internal("E-Unexpected ACTION", err);
        return;
    }

    auto group = std::make_tuple(members...);
    // Scratch copies of the old contents, one per member, for "d".
    std::tuple<services::FArray<T>...> scratch;
    const std::int32_t old = size;

    if (enlarge) {
        int missing = 0;
        forEach(group, [&](auto& m) {
            if (!m.array->allocated()) ++missing;
        });
        if (missing > 0) {
            forEach(group, [](auto& m) { m.array->deallocate(); });
            services::zvderr(missing, err);
            trace.report(err);
            return;
        }
        if (old > 0) {
            bool ok = true;
            std::apply(
                [&](auto&... s) {
                    std::apply(
                        [&](auto&... m) {
                            auto copyOut = [&](auto& dst, auto& src) {
                                if (!ok) return;
                                const std::int64_t n = src.elements(old);
                                if (!dst.allocate({n}, src.fill)) {
                                    ok = false;
                                    return;
                                }
                                std::copy_n(src.array->data(), n, dst.data());
                            };
                            (copyOut(s, m), ...);
                        },
                        group);
                },
                scratch);
            if (!ok) {
                trace.noMemory(err);
                return;
            }
        }
        forEach(group, [](auto& m) { m.array->deallocate(); });
    }

    size = wanted;
    bool stillAllocated = false;
    forEach(group, [&](auto& m) {
        if (m.array->allocated()) stillAllocated = true;
    });
    // A "p" on a group that is already allocated fails like a lack of memory
    // and leaves the group as it was.
    bool ok = !stillAllocated && allocateAll(group, size);
    if (!ok && enlarge) {
        size = fallback;
        ok = allocateAll(group, size);
    }
    if (!ok) {
        trace.noMemory(err);
        return;
    }

    if (enlarge && old > 0) {
        // Only the entries that fit into the new arrays come back, so a
        // smaller size never writes past the new storage.
        std::apply(
            [&](auto&... s) {
                std::apply(
                    [&](auto&... m) {
                        auto copyBack = [&](auto& src, auto& dst) {
                            const std::int64_t n = std::min(dst.elements(old), dst.elements(size));
                            std::copy_n(src.data(), n, dst.array->data());
                        };
                        (copyBack(s, m), ...);
                    },
                    group);
            },
            scratch);
    }
}

}  // namespace statements::detail
