// korvane's storage: the shape tables against the model's counts, the
// module split of the coefficients, the update arrays and the variables'
// value arrays, with their lookups, refusals and allocation failures.
#include "programs/korvane/storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "blocks/pqincf.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/storage_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::CoefficientShape;
using services::ErrMsg;
using standin::testing::argumentSets;
using standin::testing::countByRank;

constexpr int kSets = 61;

// Sets of distinct small sizes, so that every extent shows its set.
std::vector<std::int32_t> setSizes()
{
    // Set s gets size s % 5 + 2, held at index s - 1: set 1 is 3, set 3 is 5, set 4 is 6, set 5 is
    // 2. Sizes run from 2 to 6, so sets whose numbers differ by a multiple of five share one, and
    // a test that must tell such sets apart sets a size itself.
    std::vector<std::int32_t> sizes;
    for (int s = 1; s <= kSets; ++s) sizes.push_back(s % 5 + 2);
    return sizes;
}

// Numbers written as ranges: {a, b} is a to b, {a, 0} a alone.
std::vector<int> numbers(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> out;
    // Both ends count: {16, 18} gives 16, 17 and 18, while {3, 0} gives 3, the zero falling back
    // on a.
    for (const auto& [a, b] : ranges)
        for (int n = a; n <= (b > 0 ? b : a); ++n) out.push_back(n);
    return out;
}

class KorvaneStorage : public standin::testing::ModelStorageFixture {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so a test may change sizes with setSize: the next one is
        // again given those of setSizes.
        RunFixture::SetUp();
        startModel(korvane::modelStorage(), setSizes(), korvane::variableTable(), korvane::kNumVariables);
    }
};

using standin::testing::Traces;

TEST_F(KorvaneStorage, ShapeTablesHoldTheModelsCounts)
{
    const auto& c = korvane::shapeTable();
    ASSERT_EQ(c.size(), 381u);
    std::map<int, int> first, second;
    std::vector<int> scalars;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Row i holds coefficient i + 1. The rest of the test finds a coefficient at its number
        // less one, so a gap here ends the test before a wrong row is read.
        ASSERT_EQ(c[i].csno, static_cast<int>(i + 1)) << "coefficient " << i + 1 << " missing";
        EXPECT_EQ(c[i].type, driver::ElementType::real);
        if (c[i].rank == 0) scalars.push_back(c[i].csno);
        // A scalar has rank 0 but is counted under 1, as it is stored as a one-dimensional array
        // of one element. The split is at the module border: 65 + 185 + 44 + 6 = 300 coefficients
        // in the first module, 10 + 71 = 81 in the second.
        ++(c[i].csno <= 300 ? first : second)[std::max(c[i].rank, 1)];
    }
    EXPECT_EQ(first, (std::map<int, int>{{1, 65}, {2, 185}, {3, 44}, {4, 6}}));
    EXPECT_EQ(second, (std::map<int, int>{{1, 10}, {2, 71}}));
    EXPECT_EQ(scalars, (std::vector<int>{1, 36, 59, 66, 96, 100}));

    // The ranks as the lookup's table lists them, a second transcription.
    const std::map<int, std::vector<int>> byRank = {
        {3, numbers({{3, 0}, {5, 6}, {13, 0}, {16, 18}, {23, 25}, {39, 0}, {49, 0}, {52, 0}, {55, 0}, {71, 0},
                     {74, 75}, {77, 0}, {82, 0}, {85, 88}, {93, 0}, {102, 107}, {263, 264}, {266, 267},
                     {269, 270}, {272, 273}, {275, 276}, {278, 279}, {281, 282}})},
        {4, numbers({{92, 0}, {98, 0}, {101, 0}, {108, 110}})},
        {1, numbers({{364, 0}, {366, 0}, {369, 0}, {372, 373}, {375, 376}, {378, 379}, {381, 0}})},
    };
    // The lists hold 44, 6 and 10 numbers, as many as the counts above for ranks 3 and 4 and for
    // rank 1 in the second module. So although just the listed numbers are looked up, a further
    // coefficient of one of these ranks would show in the counts.
    for (const auto& [rank, list] : byRank)
        for (int n : list) EXPECT_EQ(c[static_cast<std::size_t>(n - 1)].rank, rank) << "coefficient " << n;

    struct Case {
        int csno;
        std::vector<int> sets;
    };
    const Case cases[] = {
        {2, {7, 1}},          {39, {9, 8, 1}},     {92, {4, 3, 1, 1}}, {105, {8, 1, 17}},  {108, {7, 8, 1, 18}},
        {162, {8, 1}},        {231, {2}},          {300, {21, 2}},     {301, {12, 2}},     {303, {35, 2}},
        {304, {21, 2}},       {305, {21, 2}},      {306, {35, 2}},     {307, {35, 2}},     {308, {36, 2}},
        {358, {46, 2}},       {360, {21, 2}},      {362, {46, 2}},     {363, {3, 1}},      {381, {1}},
    };
    // The sets are compared in argument order, with repeats: 92 has set 1 twice, as its third and
    // fourth arguments. 300 and 301 stand on either side of the module border.
    for (const Case& k : cases) EXPECT_EQ(argumentSets(c[static_cast<std::size_t>(k.csno - 1)]), k.sets) << k.csno;
}

TEST_F(KorvaneStorage, UpdateArraysHaveTheirCoefficientsShapesAsTheUpdateTableLists)
{
    // The update arrays' own table, transcribed apart from the coefficients'.
    struct Row {
        std::vector<int> numbers;
        std::vector<int> sets;
    };
    const Row rows[] = {
        {{1}, {}},
        {{4, 11, 12, 27, 28}, {1}},
        {numbers({{111, 0}, {133, 145}}), {2}},
        {{2}, {7, 1}},
        {{7, 8, 9, 10, 19, 20, 21, 22}, {3, 1}},
        {{14}, {4, 1}},
        {{112, 113}, {3, 2}},
        {numbers({{114, 119}}), {12, 2}},
        {numbers({{120, 132}}), {28, 2}},
        {{13, 23, 24, 25}, {3, 1, 1}},
        {{5, 6, 17, 18}, {3, 8, 1}},
        {{3, 16, 107}, {7, 8, 1}},
        {{92}, {4, 3, 1, 1}},
        {{109, 110}, {3, 8, 1, 17}},
        {{108}, {7, 8, 1, 18}},
    };
    std::map<int, std::vector<int>> expected;
    for (const Row& r : rows)
        for (int n : r.numbers) expected[n] = r.sets;
    // A number listed in two rows would fall on one key of the map and bring the count below 66,
    // so this also shows that the rows do not overlap.
    ASSERT_EQ(expected.size(), 66u);

    const auto& u = korvane::updateTable();
    ASSERT_EQ(u.size(), 66u);
    std::map<int, std::vector<int>> actual;
    // Equal sizes of table and map rule out a repeated number here too: 66 rows must give the 66
    // keys of `expected`.
    for (const CoefficientShape& s : u) actual[s.csno] = argumentSets(s);
    EXPECT_EQ(actual, expected);
    // The 20 of rank 1 are the scalar 1, the five arrays over set 1 and the fourteen over set 2.
    EXPECT_EQ(countByRank(u), (std::map<int, int>{{1, 20}, {2, 31}, {3, 11}, {4, 4}}));
}

TEST_F(KorvaneStorage, VariableTableHoldsAllButFourWithTheCounts)
{
    const auto& v = korvane::variableTable();
    ASSERT_EQ(v.size(), 151u);
    std::set<int> held;
    // insert reports false for a number already held, so a repeated row fails under its own
    // number.
    for (const CoefficientShape& s : v) EXPECT_TRUE(held.insert(s.csno).second) << s.csno;
    EXPECT_EQ(countByRank(v), (std::map<int, int>{{1, 63}, {2, 50}, {3, 32}, {4, 6}}));
    // 84 to 87 are the gap in the numbering: 155 numbers less 4 give the 151 rows.
    for (int n = 1; n <= 155; ++n) EXPECT_EQ(held.count(n), n >= 84 && n <= 87 ? 0u : 1u) << n;
    EXPECT_EQ(argumentSets(v[0]), (std::vector<int>{10, 1}));                   // v00001
    EXPECT_EQ(argumentSets(v.back()), (std::vector<int>{2, 17}));               // v00155
    EXPECT_EQ(argumentSets(*korvane::variables().rows().begin()), (std::vector<int>{10, 1}));
    // find gives a position in the table counted from 0, and past the gap that is no longer the
    // number less one: 155 is the last row, position 150. A variable must therefore be looked up
    // through find, not indexed by its number.
    const auto at = [&](int n) { return argumentSets(v[static_cast<std::size_t>(korvane::variables().find(n))]); };
    EXPECT_EQ(at(154), (std::vector<int>{28, 2, 17}));
    EXPECT_EQ(at(133), (std::vector<int>{7, 8, 1, 18}));
    EXPECT_EQ(at(27), (std::vector<int>{}));
    EXPECT_EQ(at(136), (std::vector<int>{7, 1, 17}));
}

TEST_F(KorvaneStorage, CoefficientsAreAllocatedByTheirModuleAndFoundInTheSlotOfTheirRank)
{
    // setSizes would give set 35 the size 2; with 3 here, coefficient 303 over sets 35 and 2 has 3
    // x 4 = 12 elements.
    driver::testing::setSize(35, 3);
    driver::testing::setSize(2, 4);
    struct Case {
        std::int32_t csno;
        int slot;
        std::vector<std::int64_t> extents;
    };
    const Case cases[] = {
        {1, 1, {1}},           // a single value
        {300, 2, {3, 4}},      // SSZ(21) = 3
        {301, 2, {4, 4}},      // SSZ(12) = 4
        {303, 2, {3, 4}},      // 12 elements, (i, j) at i + 3(j - 1)
        {381, 1, {3}},
        {92, 4, {6, 5, 3, 3}},
    };
    for (const Case& k : cases) {
        ErrMsg err;
        allocate(k.csno, err);
        ASSERT_OK(err);
        modelaccess::ArrayRef ref;
        // The loop below reads through ref, so a failed lookup has to end the test here.
        ASSERT_NO_FATAL_FAILURE(expectFoundInSlot(k.csno, k.slot, k.extents, ref));
        for (std::int64_t e = 0; e < ref.count(); ++e) EXPECT_EQ(ref.realAt(e), 0.0f);
    }
    EXPECT_EQ(korvane::storage().real(303).size(), 12);
    EXPECT_TRUE(traces().empty()) << terminalText();

    // Not allocated: a null reference, no message.
    ErrMsg err;
    // 302 is a valid number of rank 2 that this test has not allocated, so its null reference is
    // looked for in slot 2.
    modelaccess::CoefficientSlots slots;
    korvane::storage().ssctp(302, slots, err);
    ASSERT_OK(err);
    EXPECT_TRUE(slots.real(2).null());
}

TEST_F(KorvaneStorage, NumbersOutsideTheModulesAreRefusedBeforeTheSizeCheck)
{
    // 0 and 382 are the nearest numbers on either side of the valid range 1 to 381.
    expectRefusedOutsideTheModules({0, -5, 382});
}

TEST_F(KorvaneStorage, FailuresInAModuleShowTheModulesTraceThenTheFrontOne)
{
    expectSecondAllocationRefused(3, "SSAL1C1   ", {7, 21});
    expectSecondAllocationRefused(310, "SSAL1C2   ", {7, 21});
    // Set 12 is the first argument of coefficient 301, the first number of the second module,
    // hence the trace of that module.
    expectNegativeSizeRefused(12, 301, "SSAL1C2   ");
}

TEST_F(KorvaneStorage, AllocationByFlagReleaseAndPreset)
{
    const auto& t = tables::hsinc5();
    services::FArray<char> flags;
    // The flag 'n' asks for allocation, and the case of the letter matters: 'y', 'N' and a blank
    // each leave their coefficient out. So 2, 3 and 4 are the ones expected missing below.
    ASSERT_TRUE(flags.allocate({381}, 'n'));
    flags(2) = 'y';
    flags(3) = 'N';
    flags(4) = ' ';
    ErrMsg err;
    // The first argument is the last coefficient the loop reaches. With 0 it does nothing, and
    // coefficient 1 stays unallocated although its flag is 'n'.
    korvane::storage().ssalac(0, flags, t.mmnst, t.ssz, err);
    ASSERT_OK(err);
    EXPECT_FALSE(korvane::storage().allocated(1));

    // With the first value 1, new arrays are filled with the second, 2.5; with 0, as set further
    // down, the preset is off.
    blocks::pqincf() = {1, 2.5f};
    korvane::storage().ssalac(381, flags, t.mmnst, t.ssz, err);
    ASSERT_OK(err);
    for (std::int32_t c = 1; c <= 381; ++c) EXPECT_EQ(korvane::storage().allocated(c), c < 2 || c > 4) << c;
    for (float v : korvane::storage().real(381)) EXPECT_EQ(v, 2.5f);

    // Released twice without harm; allocated again at the sizes of then,
    // without the preset when it is off.
    korvane::storage().ssdaac(err);
    korvane::storage().ssdaac(err);
    ASSERT_OK(err);
    for (std::int32_t c = 1; c <= 381; ++c) ASSERT_FALSE(korvane::storage().allocated(c)) << c;
    blocks::pqincf() = {0, 2.5f};
    // A size of 0 is accepted, unlike a negative one: 381, over set 1, is then allocated with no
    // elements.
    driver::testing::setSize(1, 0);
    allocate(381, err);
    ASSERT_OK(err);
    EXPECT_EQ(korvane::storage().real(381).size(), 0);

    // A failure at coefficient k stops the loop; the ones before stay.
    korvane::storage().ssdaac(err);
    driver::testing::setSize(3, -1);   // coefficient 5 is the first flagged one over set 3
    clearOutput();
    korvane::storage().ssalac(381, flags, t.mmnst, t.ssz, err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    const Traces tr = traces();
    // The three entries compared next are taken from the end, so the list must be at least that
    // long. They run from the innermost routine out to the front one.
    ASSERT_GE(tr.size(), 3u);
    EXPECT_EQ(Traces(tr.end() - 3, tr.end()), (Traces{"SSAL1C1   ", "SSAL1C", "SSALAC"}));
    EXPECT_TRUE(korvane::storage().allocated(1));
    EXPECT_FALSE(korvane::storage().allocated(5));
}

TEST_F(KorvaneStorage, UpdateArraysAllocateOnceAndAreFoundByNumber)
{
    driver::testing::setSize(7, 3);
    driver::testing::setSize(8, 2);
    driver::testing::setSize(1, 4);
    ErrMsg err;
    allocateUpdates(err);
    ASSERT_OK(err);
    auto& u3 = korvane::updates().array(3);
    // Array 3 lies over sets 7, 8 and 1, here 3 x 2 x 4 = 24 elements.
    ASSERT_EQ(u3.size(), 24);
    u3(3, 2, 4) = 7.0f;
    // The first index runs fastest: (3, 2, 4) is at offset 2 + 3 + 18 = 23, the last element.
    EXPECT_EQ(u3.data()[3 - 1 + 3 * (2 - 1) + 6 * (4 - 1)], 7.0f);

    // Allocated again: kept with its values and its old bounds.
    driver::testing::setSize(7, 5);
    allocateUpdates(err);
    ASSERT_OK(err);
    EXPECT_EQ(korvane::updates().array(3).extent(1), 3);
    EXPECT_EQ(korvane::updates().array(3)(3, 2, 4), 7.0f);

    // Array 14 lies over sets 4 and 1: set 4 still has its starting size 6, set 1 the 4 set above.
    expectUpdateInSlot(14, 2, {setSizes()[3], 4});
    expectUpdateInSlot(1, 1, {1});
    expectUpdateInSlot(92, 4, {setSizes()[3], 5, 4, 4});

    // Refusals: inside a module, all slots null; outside, as passed.
    struct Refusal {
        std::int32_t csno;
        Traces traces;
        bool slotsKept;
    };
    // 15 and 146 lie in the first module's range and 301 and 381 in the second's, but none has an
    // update array; the module's lookup refuses them and leaves the slots null. 0, -1 and 382
    // belong to no module, so the front routine alone leaves a trace and the slots stay untouched.
    const Refusal refusals[] = {
        {15, {"SSUTP1    ", "SSUTP     "}, false},  {146, {"SSUTP1    ", "SSUTP     "}, false},
        {301, {"SSUTP2    ", "SSUTP     "}, false},  {381, {"SSUTP2    ", "SSUTP     "}, false},
        {0, {"SSUTP     "}, true},                    {-1, {"SSUTP     "}, true},
        {382, {"SSUTP     "}, true},
    };
    for (const Refusal& r : refusals) expectUpdateRefused(r.csno, r.traces, r.slotsKept);

    // Released (twice, harmless): a lookup finds no storage; allocated
    // again at the sizes of then, with no size check for a negative size.
    korvane::updates().ssdauc(err);
    korvane::updates().ssdauc(err);
    ASSERT_OK(err);
    modelaccess::RealSlots slots;
    korvane::updates().ssutp(7, slots, err);
    ASSERT_OK(err);
    EXPECT_TRUE(slots.real(2).null());
    for (std::int32_t size : {0, -2}) {
        driver::testing::setSize(3, size);
        // Arrays that exist are kept as they are, so without this release array 7 would hold on to
        // its earlier extents. Under -2 it is allocated all the same, with no elements.
        korvane::updates().ssdauc(err);
        allocateUpdates(err);
        ASSERT_OK(err);
        EXPECT_TRUE(korvane::updates().allocated(7));
        EXPECT_EQ(korvane::updates().array(7).size(), 0);
    }
}

TEST_F(KorvaneStorage, UpdateAllocationStoppedAtU00108LeavesTheTwentyEightBefore)
{
    // The 28 are the update arrays numbered below 108: 1 to 14, 16 to 25, 27, 28, 92 and 107.
    expectUpdateAllocationStoppedAt(108, 28);
}

TEST_F(KorvaneStorage, VariablesAreCheckedEveryTimeAllocatedOnceAndFoundByNumber)
{
    driver::testing::setSize(28, 2);
    driver::testing::setSize(2, 3);
    driver::testing::setSize(17, 5);
    ErrMsg err;
    allocateVariables(err);
    ASSERT_OK(err);
    auto& v154 = korvane::variables().array(154);
    // Variable 154 lies over sets 28, 2 and 17: 2 x 3 x 5 = 30 elements, and (2, 3, 5) is the
    // last, at offset 1 + 4 + 24 = 29.
    ASSERT_EQ(v154.size(), 30);
    v154(2, 3, 5) = 4.0f;
    EXPECT_EQ(v154.data()[2 - 1 + 2 * (3 - 1) + 6 * (5 - 1)], 4.0f);

    ASSERT_TRUE(marker_.allocate({1}));
    struct Case {
        std::int32_t vcno;
        int slot;
        std::vector<std::int64_t> extents;
    };
    for (const Case& k : {Case{1, 2, {setSizes()[9], setSizes()[0]}}, Case{27, 1, {1}}, Case{133, 4, {}}}) {
        modelaccess::RealSlots slots;
        // Each slot first points at marker_, whose address then tells a slot left alone from one
        // the lookup has set.
        for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
        korvane::variables().ssvtp(k.vcno, slots, err);
        ASSERT_OK(err);
        // The other six keep what the caller passed.
        for (int s = 1; s <= 7; ++s) {
            if (s == k.slot) continue;
            EXPECT_EQ(slots.real(s).reals(), marker_.data()) << k.vcno << " slot " << s;
        }
        EXPECT_EQ(slots.real(k.slot).rank(), k.slot);
        // 133 is listed without extents, so for it the rank alone is checked.
        for (std::size_t d = 0; d < k.extents.size(); ++d)
            EXPECT_EQ(slots.real(k.slot).extent(static_cast<int>(d + 1)), k.extents[d]);
    }
    // 84 and 87 are the ends of the gap in the numbering, 0 and 156 the neighbours of the valid
    // range. All four get the same message, and the caller's slot is kept.
    for (std::int32_t vcno : {84, 87, 0, 156}) {
        SCOPED_TRACE(vcno);
        clearOutput();
        ErrMsg e;
        modelaccess::RealSlots slots;
        slots.real(2) = modelaccess::ArrayRef::of(marker_);
        korvane::variables().ssvtp(vcno, slots, e);
        EXPECT_EQ(e.trimmed(), "E-Unexpected VCNO");
        EXPECT_EQ(traces(), (Traces{"SSVTP     "})) << terminalText();
        EXPECT_EQ(slots.real(2).reals(), marker_.data());
    }

    // A second call keeps values and bounds, but checks every variable
    // again: a set now negative is refused although its arrays exist.
    driver::testing::setSize(28, 7);
    allocateVariables(err);
    ASSERT_OK(err);
    EXPECT_EQ(korvane::variables().array(154).extent(1), 2);
    EXPECT_EQ(korvane::variables().array(154)(2, 3, 5), 4.0f);
    // Variable 1 lies over sets 10 and 1, so a negative set 1 reaches an array that already
    // exists.
    driver::testing::setSize(1, -1);
    clearOutput();
    allocateVariables(err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    ASSERT_FALSE(traces().empty());
    EXPECT_EQ(traces().back(), "SSALVC    ");

    // Released, then refused before anything is allocated.
    korvane::variables().ssdavc(err);
    korvane::variables().ssdavc(err);
    // err still holds the earlier refusal; a new message shows that this call refuses by itself,
    // set 1 being still -1.
    ErrMsg refused;
    allocateVariables(refused);
    EXPECT_EQ(refused.trimmed(), "E-Set size should not be negative");
    for (const CoefficientShape& s : korvane::variableTable()) EXPECT_FALSE(korvane::variables().allocated(s.csno));
}

TEST_F(KorvaneStorage, VariableAllocationStoppedAtV00088LeavesTheEightyThreeBefore)
{
    expectVariableAllocationStoppedAt(88, 83);   // 1 to 83, then 88
}

TEST_F(KorvaneStorage, EveryAllocationFailureEndsInTheMemoryError)
{
    ASSERT_EQ(korvane::updatedCoefficients().size(), 66u);
    ASSERT_EQ(korvane::variableTable().size(), 151u);
    expectEveryAllocationFailureIsTheMemoryError();
}

TEST_F(KorvaneStorage, InstalledLookupsReachTheThreeStorages)
{
    // From here the general lookups of modelaccess reach korvane's coefficients, updates and
    // variables.
    korvane::installStorage();
    ErrMsg err;
    allocate(14, err);
    allocateUpdates(err);
    allocateVariables(err);
    ASSERT_OK(err);
    modelaccess::CoefficientSlots c;
    modelaccess::ssctp(14, c, err);
    modelaccess::RealSlots u, v;
    modelaccess::ssutp(14, u, err);
    modelaccess::ssvtp(133, v, err);
    ASSERT_OK(err);
    // Addresses are compared, not values: another array with equal contents would not pass. 14 has
    // two arguments and 133 four, hence slots 2 and 4.
    EXPECT_EQ(c.real(2).reals(), korvane::storage().real(14).data());
    EXPECT_EQ(u.real(2).reals(), korvane::updates().array(14).data());
    EXPECT_EQ(v.real(4).reals(), korvane::variables().array(133).data());
}

}  // namespace
