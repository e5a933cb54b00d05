/*
 * Prepares a hand-made run in which single phases of a simulation can be tested. SetUp installs
 * sets of size 2 and the subset mappings; a test may then change sizes and mappings before
 * allocate builds the coefficient, variable and update arrays over them. Arrays take their extents
 * at that moment, so a later size call does not reshape them.
 */
#include "programs/korvane/tests/support/simphases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "driver/gensubmatrix.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace korvane::testing {

namespace {

// An array over the present sizes of a shape's sets.
bool allocateOver(services::FArray<float>& a, const driver::CoefficientShape& shape, float fill)
{
    // Dimensions beyond the rank stay 1, and a scalar becomes a one-element array of rank 1. A
    // shape of rank 2 over sets of size 2 gets extents 2 and 2.
    std::array<std::int64_t, 7> e{1, 1, 1, 1, 1, 1, 1};
    for (int d = 0; d < shape.rank; ++d) e[static_cast<std::size_t>(d)] = driver::setExtent(shape.extents[static_cast<std::size_t>(d)].set);
    return a.allocateN(e.data(), shape.rank > 0 ? shape.rank : 1, fill);
}

}  // namespace

void SimulationPhases::SetUp()
{
    RunFixture::SetUp();
    startRun();
    services::ErrMsg err;
    installHandRun(std::vector<std::int32_t>(kSets, 2), kSubsets, kSlots, err);
    ASSERT_OK(err);
    // Two positions suit the sets of size 2; a test that enlarges a small set has to map its
    // subset again.
    for (std::int32_t s = 1; s <= kSubsets; ++s) map(s, 1, {1, 2});
    // The backsolves map commodities to sectors (4) and sectors to
    // producers (10); the updates' slices name elements of set 17.
    const driver::SubsetUse uses[] = {{2, 4, 3}, {4, 3, 8}, {6, 7, 9}, {8, 9, 10}, {10, 8, 10}};
    // The big set is written separately because map sets only the positions and the small set.
    for (const driver::SubsetUse& s : uses) {
        map(s.subset, s.small, {1, 2});
        tables::hsinc5().ssbgsn(s.subset) = s.big;
    }
    tables::hsinc1().echo1 = false;
}

void SimulationPhases::size(std::int32_t set, std::int32_t n) { tables::hsinc5().ssz(set) = n; }

// A failed assertion returns from this function only, leaving the remaining arrays unallocated.
void SimulationPhases::allocate(float fill)
{
    for (const auto& shape : shapeTable()) ASSERT_TRUE(allocateOver(storage().real(shape.csno), shape, fill));
    for (const auto& shape : variableTable()) ASSERT_TRUE(allocateOver(variables().array(shape.csno), shape, fill));
    for (const auto& shape : updateTable()) ASSERT_TRUE(allocateOver(updates().array(shape.csno), shape, fill));
}

void SimulationPhases::map(std::int32_t s, std::int32_t small, std::initializer_list<std::int32_t> positions)
{
    mapSubset(s, kSlots, positions);
    tables::hsinc5().ssltsn(s) = small;
}

void SimulationPhases::openStatements(int groups)
{
    // Static, so fixtures in one process never reuse a file name.
    static int files = 0;
    const std::string path = tempPath("phase" + std::to_string(++files) + ".axs");
    ASSERT_TRUE(writeOneGroupStatements(path, groups));
    unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
}

}  // namespace korvane::testing
