// The growable stacks of the arithmetic-error report (parser stacks and
// formula stacks) on the common allocation rule of table groups
// (services/core/tablealloc.hpp).
//
// A group is one or more arrays that share one size variable.  Action "p"
// allocates the group at the wanted size; action "d" enlarges it keeping its
// contents, at the wanted size or, when that cannot be had, at the fallback
// size.  The allocator never chooses a size of its own: its callers ask for
// twice what they need and give the need as the fallback.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/core/tablealloc.hpp"

namespace statements::detail {

// One array of a group; `factor` elements per element of the group's size
// (2 for the one companion array that is twice as long as its group).
template <class T>
struct Member {
    services::FArray<T>* array;
    T fill;
    std::int64_t factor = 1;
};

template <class T>
Member<T> member(services::FArray<T>& a, T fill, std::int64_t factor = 1)
{
    return Member<T>{&a, std::move(fill), factor};
}

// Runs the rule on one group.  `fallback` is taken by reference and read
// only when the second try begins, so a caller that passes the size variable
// itself as fallback gets a second try at the wanted size.
template <class... T>
void allocateGroup(std::string_view name, std::string_view action, std::int32_t wanted,
                   const std::int32_t& fallback, std::int32_t& size, services::ErrMsg& err,
                   Member<T>... members)
{
    const services::TableAllocator allocator{name, "dp", true};
    auto arrayOf = [&](auto& m) {
        auto a = services::groupArray(*m.array, &size, wanted, m.fill, services::GroupShape{0, m.factor, 0, 0});
        a.setFallback(&fallback);
        return a;
    };
    services::allocateGroup(allocator, action, err, arrayOf(members)...);
}

}  // namespace statements::detail
