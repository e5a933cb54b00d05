// What the tests of korvane's backsolves and updates share: a hand-made
// run at set sizes of the test's choice, with every coefficient, variable
// and update array allocated over them, the subsets mapped one to one, and
// a statement file of one record group per statement.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "programs/korvane/storage.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace korvane::testing {

// Element (idx...) of coefficient csno, of the update array of csno, of
// variable vcno.
template <class... I>
float& c(int csno, I... idx)
{
    return storage().real(csno)(static_cast<std::int64_t>(idx)...);
}
template <class... I>
float& u(int csno, I... idx)
{
    return updates().array(csno)(static_cast<std::int64_t>(idx)...);
}
template <class... I>
float& v(int vcno, I... idx)
{
    return variables().array(vcno)(static_cast<std::int64_t>(idx)...);
}
inline void fillVariable(int vcno, float x) { variables().array(vcno).fill(x); }

class SimulationPhases : public services::testing::RunFixture {
protected:
    static constexpr std::int32_t kSets = 61;
    static constexpr std::int32_t kSubsets = 76;
    static constexpr std::int32_t kSlots = 4;

    void SetUp() override;

    // Set `set` of size n; then allocate() makes the arrays over the sizes.
    static void size(std::int32_t set, std::int32_t n);
    // Every coefficient, variable and update array afresh over the present
    // set sizes, each value `fill`.
    void allocate(float fill = 0.0f);
    // Subset s: small set `small`, its positions mapped to `positions`.
    static void map(std::int32_t s, std::int32_t small, std::initializer_list<std::int32_t> positions);
    // A statement file of `groups` one-group statements on the statement
    // unit.
    void openStatements(int groups);

    int unit = 0;
};

}  // namespace korvane::testing
