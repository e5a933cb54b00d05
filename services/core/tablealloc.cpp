#include "services/core/tablealloc.hpp"

#include <algorithm>
#include <limits>

#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace services {

std::int64_t GroupArray::middle(std::int64_t n) const
{
    // Sizes come from 32-bit words, so these products stay far below the
    // 64-bit limit.
    return std::max<std::int64_t>(0, std::max<std::int64_t>(0, n) * shape_.factor + shape_.add);
}

int GroupArray::extents(std::int64_t n, std::array<std::int64_t, 3>& ext) const
{
    int rank = 0;
    if (shape_.lead > 0) ext[rank++] = shape_.lead;
    ext[rank++] = middle(n);
    if (shape_.trail > 0) ext[rank++] = shape_.trail;
    return rank;
}

std::int64_t GroupArray::elementsAt(std::int64_t n) const
{
    return middle(n) * std::max<std::int64_t>(1, shape_.lead) * std::max<std::int64_t>(1, shape_.trail);
}

void GroupArray::storeSize(std::int64_t n) const
{
    if (word_ != nullptr) *word_ = static_cast<std::int32_t>(n);
}

namespace detail {

namespace {

// Allocates every array at its wanted size (fallback: at its fallback
// size); on the first failure releases what was allocated here.
[[nodiscard]] bool allocateAll(GroupArray* const* arrays, std::size_t count, bool fallback)
{
    for (std::size_t i = 0; i < count; ++i) {
        GroupArray& a = *arrays[i];
        const std::int64_t n = fallback && a.fallback() != nullptr ? *a.fallback() : a.wanted();
        a.storeSize(n);
    }
    for (std::size_t i = 0; i < count; ++i) {
        GroupArray& a = *arrays[i];
        const std::int64_t n = fallback && a.fallback() != nullptr ? *a.fallback() : a.wanted();
        if (!a.allocateAt(n)) {
            for (std::size_t j = 0; j < i; ++j) arrays[j]->release();
            return false;
        }
    }
    return true;
}

}  // namespace

void runAllocation(const TableAllocator& allocator, std::string_view action, GroupArray* const* arrays,
                   std::size_t count, ErrMsg& err)
{
    const RoutineTrace trace{allocator.name};
    char act = 'p';
    if (!allocator.letters.empty()) {
        const std::string_view a = action.substr(0, sigLen(action));
        if (a.size() != 1 || a == " " || allocator.letters.find(a[0]) == std::string_view::npos) {
            trace.internal("E-Unexpected ACTION", err);
            return;
        }
        act = a[0];
    }
    GroupArray* const* const end = arrays + count;

    if (act == '?') {
        const bool enough = std::all_of(arrays, end, [](const GroupArray* g) {
            return g->allocated() && g->elements() >= g->elementsAt(g->wanted());
        });
        if (enough) return;
        std::for_each(arrays, end, [](GroupArray* g) { g->release(); });
    }

    const bool keep = act == 'd' && allocator.keepsContents;
    if (act == 'd') {
        const auto missing = std::count_if(arrays, end, [](const GroupArray* g) { return !g->allocated(); });
        if (missing > 0) {
            std::for_each(arrays, end, [](GroupArray* g) { g->release(); });
            zvderr(static_cast<int>(missing), err);
            trace.report(err);
            return;
        }
        if (keep) {
            for (GroupArray* const* g = arrays; g != end; ++g) {
                if (!(*g)->saveContents()) {
                    std::for_each(arrays, g, [](GroupArray* s) { s->dropContents(); });
                    trace.noMemory(err);
                    return;
                }
            }
        }
        std::for_each(arrays, end, [](GroupArray* g) { g->release(); });
    }

    if (act == 'p' && std::any_of(arrays, end, [](const GroupArray* g) { return g->allocated(); })) {
        // Allocating over an allocated array fails as a lack of memory
        // would, after the sizes are stored; the arrays keep their contents.
        for (GroupArray* const* g = arrays; g != end; ++g) (*g)->storeSize((*g)->wanted());
        trace.noMemory(err);
        return;
    }

    bool ok = allocateAll(arrays, count, false);
    if (!ok && keep) ok = allocateAll(arrays, count, true);
    if (!ok) {
        std::for_each(arrays, end, [](GroupArray* g) { g->dropContents(); });
        trace.noMemory(err);
        return;
    }
    if (keep) std::for_each(arrays, end, [](GroupArray* g) { g->restoreContents(); });
}

}  // namespace detail

}  // namespace services
