/*
 * Turns the copies kept from one pass into lookups by 1-based index. Each lookup finds its number
 * in a map of the pass, checks the range and throws std::out_of_range instead of returning a
 * default, so a wrong index in a test cannot pass for a value.
 */
#include "programs/korvane/tests/support/passvalues.hpp"

#include <stdexcept>
#include <string>

namespace korvane::testing {

float PassValues::operator()(std::int32_t csno, std::initializer_list<std::int32_t> at) const
{
    const auto it = pass_.arrays.find(csno);
    if (it == pass_.arrays.end() || !it->second.allocated)
        throw std::out_of_range("coefficient " + std::to_string(csno) + " not copied");
    const auto& a = it->second;
    if (at.size() == 0 && a.values.size() == 1) return a.values[0];   // a single value, stored as one element
    if (at.size() != a.extents.size())
        throw std::out_of_range("coefficient " + std::to_string(csno) + ": wrong number of indices");
    std::int64_t offset = 0, stride = 1;
    std::size_t d = 0;
    for (const std::int32_t k : at) {
        if (k < 1 || k > a.extents[d])
            throw std::out_of_range("coefficient " + std::to_string(csno) + ": index " + std::to_string(k) +
                                    " outside 1.." + std::to_string(a.extents[d]));
        // The first index moves fastest. With extents 3 and 4, the indices {2, 3} give (2 - 1) x 1
        // + (3 - 1) x 3 = 7, the eighth stored value. `stride` must grow after the offset is
        // added, not before.
        offset += (k - 1) * stride;
        stride *= a.extents[d++];
    }
    return a.values.at(static_cast<std::size_t>(offset));
}

std::int32_t PassValues::map(std::int32_t ss, std::int32_t e) const
{
    const auto it = pass_.subsets.find(ss);
    if (it == pass_.subsets.end() || e < 1 || static_cast<std::size_t>(e) > it->second.size())
        throw std::out_of_range("subset " + std::to_string(ss) + " has no element " + std::to_string(e));
    return it->second[static_cast<std::size_t>(e - 1)];
}

std::int32_t PassValues::size(std::int32_t set) const
{
    const auto it = pass_.elements.find(set);
    if (it != pass_.elements.end()) return static_cast<std::int32_t>(it->second.size());
    throw std::out_of_range("set " + std::to_string(set) + " has no element names");
}

}  // namespace korvane::testing
