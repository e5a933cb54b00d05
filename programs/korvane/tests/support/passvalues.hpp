// The values a korvane pass left behind, read the way the model writes them:
// a coefficient at 1-based indices, a subset's image of an element, a set's
// size; all from the copies the lockstep harness took after the pass.
//
//     const PassValues at(passes[1]);
//     double income = at(48, {r});
//     std::int32_t sector = at.map(4, at.map(12, j));
#pragma once

#include <cstdint>
#include <initializer_list>

#include "driver/tests/support/genlockstep.hpp"

namespace korvane::testing {

class PassValues {
public:
    explicit PassValues(const driver::testing::ProbedPass& pass) : pass_(pass) {}

    // The value of coefficient `csno` at the indices (first fastest); a
    // scalar takes none.  Throws when it was not copied or an index is out
    // of its extents.
    float operator()(std::int32_t csno, std::initializer_list<std::int32_t> at) const;
    // The big-set position of element `e` of subset `ss`'s small set.
    std::int32_t map(std::int32_t ss, std::int32_t e) const;
    // The size of a set (from its element names, else from a subset over it).
    std::int32_t size(std::int32_t set) const;

    const driver::testing::ProbedPass& pass() const { return pass_; }

private:
    const driver::testing::ProbedPass& pass_;
};

}  // namespace korvane::testing
