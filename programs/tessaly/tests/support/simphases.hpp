// What the tests of tessaly's backsolves and updates share: a hand-made
// run at set sizes of the test's choice, with every coefficient, variable
// and update array allocated over them, every subset of the model with its
// small and big sets and its positions reversed (never the identity), and
// a statement file of one record group per statement.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "programs/tessaly/storage.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace tessaly::testing {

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

class SimulationPhases : public services::testing::RunFixture {
protected:
    static constexpr std::int32_t kSets = 31;
    static constexpr std::int32_t kSubsets = 19;
    static constexpr std::int32_t kSlots = 4;

    void SetUp() override;

    // Set `set` of size n; then allocate() makes the arrays over the sizes.
    static void size(std::int32_t set, std::int32_t n);
    // Every coefficient, variable and update array afresh over the present
    // set sizes, each value `fill`.
    void allocate(float fill = 0.0f);
    // Every coefficient and variable the pseudo-random values of `seed`
    // in [0.5, 1.5) (dyadic, so that hand values are exact).
    static void randomise(std::uint32_t seed);
    // Subset s's positions.
    static void map(std::int32_t s, std::initializer_list<std::int32_t> positions);
    // A statement file of `groups` one-group statements on the statement
    // unit.
    void openStatements(int groups);

    int unit = 0;
};

}  // namespace tessaly::testing
