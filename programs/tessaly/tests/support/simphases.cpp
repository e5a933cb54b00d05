/*
 * Builds the small in-memory run that phase tests work on. SetUp gives every set two elements and
 * lays out the subset tables; a test may then change set sizes and subset positions, and must call
 * allocate after the last size change, since array extents are read from the sizes at that moment.
 * randomise writes into arrays that allocate has made. The set sizes, subset tables and arrays are
 * global state shared with the code under test, not members of the fixture.
 */
#include "programs/tessaly/tests/support/simphases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/genarith.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/core/bytes.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace tessaly::testing {

namespace {

// The model's subsets: small set, big set.
constexpr std::array<std::array<std::int32_t, 2>, 19> kSubsetSets{{{3, 2},
                                                                    {4, 2},
                                                                    {2, 7},
                                                                    {5, 7},
                                                                    {6, 8},
                                                                    {2, 8},
                                                                    {8, 9},
                                                                    {5, 9},
                                                                    {7, 9},
                                                                    {10, 6},
                                                                    {11, 6},
                                                                    {12, 6},
                                                                    {13, 7},
                                                                    {14, 7},
                                                                    {27, 28},
                                                                    {29, 2},
                                                                    {30, 28},
                                                                    {31, 28},
                                                                    {30, 27}}};

// An array over the present sizes of a shape's sets.
bool allocateOver(services::FArray<float>& a, const driver::CoefficientShape& shape, float fill)
{
    // A dimension tied to a set takes that set's present extent, any other its fixed length.
    // Dimensions past the rank stay 1.
    std::array<std::int64_t, 7> e{1, 1, 1, 1, 1, 1, 1};
    for (int d = 0; d < shape.rank; ++d) {
        const auto& x = shape.extents[static_cast<std::size_t>(d)];
        e[static_cast<std::size_t>(d)] = x.set > 0 ? driver::setExtent(x.set) : x.fixed;
    }
    // A scalar (rank 0) is allocated as one dimension of length 1, so it still has an element to
    // fill and read.
    return a.allocateN(e.data(), shape.rank > 0 ? shape.rank : 1, fill);
}

}  // namespace

void SimulationPhases::SetUp()
{
    RunFixture::SetUp();
    startRun();
    // Every set starts at size 2, which is what makes the {2, 1} given to each subset below a
    // complete reversal.
    driver::testing::installShapeModel(shapeTable(), std::vector<std::int32_t>(kSets, 2));
    blocks::pqbas1().ispqprog = 1;
    services::ErrMsg err;
    tables::allss("p", kSubsets, err);
    ASSERT_OK(err);
    // Each subset owns kSlots consecutive positions, with one entry beyond them: 19 * 4 + 1 = 77.
    tables::allssm("p", kSubsets * kSlots + 1, err);
    ASSERT_OK(err);
    for (std::int32_t s = 1; s <= kSubsets; ++s) {
        // Subset numbers start at 1 and table rows at 0, so subset 1 takes row 0: small set 3, big
        // set 2.
        tables::hsinc5().ssltsn(s) = kSubsetSets[static_cast<std::size_t>(s - 1)][0];
        tables::hsinc5().ssbgsn(s) = kSubsetSets[static_cast<std::size_t>(s - 1)][1];
        map(s, {2, 1});
    }
    tables::hsinc1().echo1 = false;
}

// Changes only the recorded size. Arrays already allocated keep their old extents, and a subset's
// positions stay as map last wrote them.
void SimulationPhases::size(std::int32_t set, std::int32_t n) { tables::hsinc5().ssz(set) = n; }

// A failed assertion here returns from this function only; the calling test goes on unless it
// checks for fatal failures itself.
void SimulationPhases::allocate(float fill)
{
    for (const auto& shape : shapeTable()) {
        // Coefficients of other element types are skipped and get no array here.
        if (shape.type == driver::ElementType::real) {
            ASSERT_TRUE(allocateOver(storage().real(shape.csno), shape, fill));
        }
    }
    for (const auto& shape : variableTable()) ASSERT_TRUE(allocateOver(variables().array(shape.csno), shape, fill));
    for (const auto& shape : updateTable()) ASSERT_TRUE(allocateOver(updates().array(shape.csno), shape, fill));
}

// Update arrays are not touched and keep the fill value from allocate.
void SimulationPhases::randomise(std::uint32_t seed)
{
    const auto next = [&] {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        // Coefficients and variables draw from one sequence in table order, so a changed set size
        // shifts every later value.
        seed = seed * 1664525u + 1013904223u;
        // The top 16 bits give k / 65536 with k from 0 to 65535, which a float holds exactly. From
        // seed 0 the first state is 1013904223, k is 15470 and the value about 0.736.
        return 0.5f + static_cast<float>(seed >> 16) / 65536.0f;
    };
    for (const auto& shape : shapeTable())
        if (shape.type == driver::ElementType::real)
            for (float& x : storage().real(shape.csno)) x = next();
    for (const auto& shape : variableTable())
        for (float& x : variables().array(shape.csno)) x = next();
}

void SimulationPhases::map(std::int32_t s, std::initializer_list<std::int32_t> positions)
{
    auto& r = tables::hsinc5();
    // Subset 3 starts at (3 - 1) * 4 + 1 = 9, so {2, 1} lands in entries 9 and 10. More than
    // kSlots positions would run into the next subset's entries; fewer leave the remaining ones as
    // they were.
    r.ssmpst(s) = (s - 1) * kSlots + 1;
    int k = 0;
    for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
}

void SimulationPhases::openStatements(int groups)
{
    // The counter lasts for the whole process, so each call gets a new file name even within one
    // test.
    static int files = 0;
    const std::string path = tempPath("phase" + std::to_string(++files) + ".axs");
    tables::testing::StatementFileBuilder b;
    for (int g = 0; g < groups; ++g) {
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        b.raw(body);
    }
    ASSERT_TRUE(b.write(path));
    unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    // The unit number goes into the shared unit table as well as the fixture's member, so that
    // code reading the table finds this file.
    blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
}

}  // namespace tessaly::testing
