/*
 * Serves the arrays of one data base by name and 0-based indices, over the dimensions a derived
 * class puts in dims_; an array without dimensions there is ignored by complete and names.
 */
#include "standin/tests/support/synth_base.hpp"

#include <algorithm>
#include <utility>

namespace standin::testing {

// Keeps d by reference, so the design must outlive this object.
SynthBase::SynthBase(std::map<std::string, std::vector<double>> arrays, const SetDesign& d)
    : d_(d), a_(std::move(arrays))
{
}

bool SynthBase::complete() const
{
    for (const auto& [name, dims] : dims_) {
        std::size_t n = 1;
        for (auto k : dims) n *= static_cast<std::size_t>(k);
        const auto it = a_.find(name);
        if (it == a_.end() || it->second.size() != n) return false;
    }
    return true;
}

double SynthBase::operator()(const std::string& name, std::initializer_list<std::int32_t> at) const
{
    const auto& dims = dims_.at(name);
    std::size_t offset = 0, stride = 1, k = 0;
    for (auto x : at) {
        // With dimensions {3, 2}, indices {2, 1} give 2 + 1 * 3 = 5; no index is range-checked.
        offset += static_cast<std::size_t>(x) * stride;
        stride *= static_cast<std::size_t>(dims[k++]);
    }
    return a_.at(name)[offset];
}

std::vector<std::string> SynthBase::names() const
{
    std::vector<std::string> out;
    for (const auto& [name, dims] : dims_) out.push_back(name);
    return out;
}

std::int32_t SynthBase::marginOf(std::int32_t i) const
{
    // With mrgInTrd {4, 6}, good 6 gives 1.
    const auto it = std::find(d_.mrgInTrd.begin(), d_.mrgInTrd.end(), i);
    return it == d_.mrgInTrd.end() ? -1 : static_cast<std::int32_t>(it - d_.mrgInTrd.begin());
}

}  // namespace standin::testing
