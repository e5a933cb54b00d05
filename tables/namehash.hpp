// Finding names by their ASCII case-folded text without trailing blanks: the
// rule of every membership and repeat test of sets, subsets and set
// expressions.  An index over the positions of a caller's names answers
// "the first position holding this name" in constant expected time, with the
// same answer as a linear search from the first position.
//
//     FoldedNameIndex idx;
//     if (!idx.reset(n)) ... no memory;
//     auto nameAt = [&](std::int64_t p) { return std::string_view(names[p - 1]); };
//     for (p = 1..n) idx.insertFirst(names[p - 1], p, nameAt);   // keeps the first of equals
//     std::int64_t p = idx.find("usa", nameAt);                  // 0 when absent
//
// The index holds positions only; the names stay where the caller keeps them
// and are read back through the getter, so they may move (a stack enlarged)
// as long as each position keeps its name.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/core/memory.hpp"
#include "services/core/text.hpp"

namespace tables {

// Hash of a name as the membership tests compare it.
inline std::uint32_t foldedNameHash(std::string_view name)
{
    std::size_t n = name.size();
    while (n > 0 && name[n - 1] == ' ') --n;
    std::uint32_t h = 2166136261u;
    for (std::size_t k = 0; k < n; ++k) {
        h ^= static_cast<unsigned char>(services::upperAscii(name[k]));
        h *= 16777619u;
    }
    return h;
}

class FoldedNameIndex {
public:
    // Empties the index and makes room for `count` names; false when memory
    // cannot be had (the index is then empty and holds nothing).
    [[nodiscard]] bool reset(std::int64_t count)
    {
        std::int64_t slots = 8;
        while (slots < 2 * count && slots < (std::int64_t{1} << 56)) slots *= 2;
        used_ = 0;
        if (slots < 2 * count ||
            !services::tryAllocate(pos_, slots, std::int64_t{0}) ||
            !services::tryAllocate(hash_, slots, std::uint32_t{0})) {
            pos_.clear();
            hash_.clear();
            return false;
        }
        mask_ = static_cast<std::uint64_t>(slots - 1);
        return true;
    }

    // The first position added whose name equals this one, or 0.
    template <class NameAt>
    std::int64_t find(std::string_view name, NameAt nameAt) const
    {
        if (pos_.empty()) return 0;
        const std::uint32_t h = foldedNameHash(name);
        for (std::uint64_t s = h & mask_;; s = (s + 1) & mask_) {
            const std::int64_t p = pos_[s];
            if (p == 0) return 0;
            if (hash_[s] == h && services::equalTrimmedNoCase(nameAt(p), name)) return p;
        }
    }

    // Adds the name at position p unless an equal name is there already;
    // returns that earlier position, or 0 when p was added.  The index must
    // have been reset for at least as many names as are added.
    template <class NameAt>
    std::int64_t insertFirst(std::string_view name, std::int64_t p, NameAt nameAt)
    {
        const std::uint32_t h = foldedNameHash(name);
        std::uint64_t s = h & mask_;
        for (;; s = (s + 1) & mask_) {
            const std::int64_t q = pos_[s];
            if (q == 0) break;
            if (hash_[s] == h && services::equalTrimmedNoCase(nameAt(q), name)) return q;
        }
        pos_[s] = p;
        hash_[s] = h;
        ++used_;
        return 0;
    }

    std::int64_t size() const { return used_; }

private:
    std::vector<std::int64_t> pos_;
    std::vector<std::uint32_t> hash_;
    std::uint64_t mask_ = 0;
    std::int64_t used_ = 0;
};

}  // namespace tables
