// tessaly's storage: the shape tables against the model's counts and a
// second transcription, the module split of the coefficients with its two
// integer coefficients, the update arrays and the variables' value arrays
// (variable 96 with its fixed first extent), with their lookups, refusals
// and allocation failures.
#include "programs/tessaly/storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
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

// The highest set number that the shape tables below use is 28, so 31 sizes cover every index that
// sizeOf and setSize take in these tests.
constexpr int kSets = 31;
// A set no storage shape names: the model tables give it as variable 96's
// first argument, a set of one element.
constexpr int kSingleton = 12;

// Sets of distinct small sizes, so that every extent shows its set.
std::vector<std::int32_t> setSizes()
{
    // The formula cycles through 3, 4, 5, 6, 2: set 1 gets 3, set 2 gets 4, set 5 gets 2 and set 6
    // gets 3 again. No size but the singleton's falls below 2. The fixed indices used further
    // down, such as (2, 1, 3) in update array 18 of 3 by 4 by 3, rely on these values.
    std::vector<std::int32_t> sizes;
    for (int s = 1; s <= kSets; ++s) sizes.push_back(s % 5 + 2);
    // Set numbers count from 1 and the vector from 0, hence the shift. The formula alone would
    // give this set 4 components, which would contradict the extent of 1 that variable 96 has in
    // storage.
    sizes[kSingleton - 1] = 1;
    return sizes;
}

// Reads the size tables at the time of the call, not the vector above. After a setSize it gives
// the new size, so a test that needs an array's old bound must save it first.
std::int32_t sizeOf(int set) { return tables::hsinc5().ssz(set); }

// Numbers written as the model's lists write them: "1-6, 8, 24".
std::vector<int> numbers(const std::string& list)
{
    // "1-6, 8" gives 1, 2, 3, 4, 5, 6, 8: stoi skips the blank after the comma. A dash is taken as
    // a range sign, so negative numbers cannot be written. Repeated numbers are kept, which lets
    // the callers detect them.
    std::vector<int> out;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const std::size_t dash = item.find('-');
        const int a = std::stoi(item.substr(0, dash));
        const int b = dash == std::string::npos ? a : std::stoi(item.substr(dash + 1));
        for (int n = a; n <= b; ++n) out.push_back(n);
    }
    return out;
}

// The variable table as the model tables list it: variable 96's fixed
// first extent is its singleton set there.
std::vector<CoefficientShape> modelVariables()
{
    // A copy is altered, so the program's own table keeps the fixed extent that
    // VariableTableHoldsAllButSixWithTheCounts checks.
    std::vector<CoefficientShape> rows = tessaly::variableTable();
    for (CoefficientShape& s : rows)
        if (s.csno == 96) s.extents[0] = driver::overSet(kSingleton);
    return rows;
}

// Starts every test from the same set sizes and the model's own tables, with the storage under
// test handed to the shared fixture. Tests change sizes freely through setSize, because SetUp puts
// them back for the next one.
class TessalyStorage : public standin::testing::ModelStorageFixture {
protected:
    void SetUp() override
    {
        // The run fixture is set up before the model is started on it. The variables go in through
        // modelVariables(), so the model tables know the first argument of 96 as a set whose size
        // can change, while the storage holds it as a fixed 1.
        // AFixedExtentTheModelTablesSizeOtherwiseIsRefused depends on that difference.
        RunFixture::SetUp();
        startModel(tessaly::modelStorage(), setSizes(), modelVariables(), tessaly::kNumVariables);
    }
};

using standin::testing::Traces;

// Checks the table twice: by totals per rank and per module, then number by number against lists
// written out separately. A row with a wrong rank could cancel out in the totals but not in the
// lists.
TEST_F(TessalyStorage, ShapeTablesHoldTheModelsCounts)
{
    const auto& c = tessaly::shapeTable();
    ASSERT_EQ(c.size(), 390u);
    std::map<int, int> byRank, first;
    std::vector<int> scalars, integers;
    std::set<int> firstSets;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Row i must hold coefficient i + 1. The rest of the test finds coefficient n at index n -
        // 1, so a gap has to end the test here.
        ASSERT_EQ(c[i].csno, static_cast<int>(i + 1)) << "coefficient " << i + 1 << " missing";
        if (c[i].type == driver::ElementType::integer) integers.push_back(c[i].csno);
        if (c[i].rank == 0) scalars.push_back(c[i].csno);
        // Single values have rank 0 in the table but are looked up in the slot of rank 1, so they
        // are counted with the vectors.
        ++byRank[std::max(c[i].rank, 1)];
        // 300 is the last coefficient of the first module; 301 to 390 belong to the second.
        if (c[i].csno <= 300) {
            ++first[std::max(c[i].rank, 1)];
            for (int s : argumentSets(c[i])) firstSets.insert(s);
        }
    }
    // The ranks add up to all coefficients, 132 + 201 + 51 + 6 = 390. The next line does so for
    // the first module, 119 + 136 + 39 + 6 = 300, which leaves the second module 90, none of them
    // of rank 4.
    EXPECT_EQ(byRank, (std::map<int, int>{{1, 132}, {2, 201}, {3, 51}, {4, 6}}));
    EXPECT_EQ(first, (std::map<int, int>{{1, 119}, {2, 136}, {3, 39}, {4, 6}}));
    EXPECT_EQ(scalars, (std::vector<int>{1, 2, 3, 4, 5, 6, 59, 82, 90, 93, 130, 133}));
    EXPECT_EQ(integers, (std::vector<int>{7, 82}));
    EXPECT_EQ(firstSets, (std::set<int>{1, 2, 3, 6, 7, 8, 9, 10, 11, 27, 28}));

    // Type and rank as the lookup's table lists them, a second transcription.
    const std::map<int, std::string> realByRank = {
        {1, "1-6, 8, 24, 35, 37-38, 41, 44, 47, 49, 51, 53, 55-59, 62, 71, 74, 76, 78-81, 84, 87-90, 93, 98-101, "
            "103-113, 126, 128-134, 137-143, 145, 148, 150-157, 162, 169, 174, 179, 182-183, 186-188, 190-191, "
            "193-194, 197-198, 200-201, 203-204, 206, 208-211, 215, 218, 221, 224, 236, 246, 249, 254, 256, 260, "
            "268, 271, 277, 282, 292, 294, 297, 302, 304, 307, 315, 317, 320, 350, 356, 364, 368, 376, 381, 386"},
        {2, "9-17, 29, 31-34, 36, 39-40, 42-43, 50, 60-61, 63-66, 68, 70, 73, 92, 115-118, 120, 122-123, 125, 127, "
            "135-136, 144, 146-147, 149, 158-161, 163, 165, 167-168, 175-178, 180-181, 184-185, 189, 192, 195-196, "
            "199, 202, 205, 207, 212-214, 216-217, 219-220, 222-223, 225-235, 237-245, 247-248, 250-253, 255, "
            "257-259, 261-267, 269-270, 272-274, 276, 278-281, 284, 286-289, 291, 293, 295-296, 299-300, 303, "
            "305-306, 309-310, 312-314, 316, 318-319, 322-323, 325-327, 329-331, 333-349, 351-355, 357-359, "
            "361-363, 365-367, 370, 372-375, 377-380, 382-385, 387, 389"},
        {3, "18-23, 25-28, 30, 45-46, 48, 52, 54, 67, 69, 72, 75, 77, 83, 86, 95-97, 102, 114, 119, 121, 124, 164, "
            "166, 170, 275, 283, 285, 290, 298, 301, 308, 311, 321, 324, 328, 332, 360, 369, 371, 388, 390"},
        {4, "85, 91, 94, 171-173"},
    };
    // The two integers are entered first, so emplace fails not only for a number listed under two
    // ranks but also for 7 or 82 listed as real.
    std::map<int, std::pair<driver::ElementType, int>> listed = {{7, {driver::ElementType::integer, 1}},
                                                                 {82, {driver::ElementType::integer, 1}}};
    for (const auto& [rank, list] : realByRank)
        for (int n : numbers(list)) EXPECT_TRUE(listed.emplace(n, std::make_pair(driver::ElementType::real, rank)).second) << n;
    // With duplicates ruled out by emplace, a size of 390 means no number was left out of the
    // lists.
    ASSERT_EQ(listed.size(), 390u);
    for (const auto& [n, typeRank] : listed) {
        const CoefficientShape& s = c[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(s.type, typeRank.first) << "coefficient " << n;
        EXPECT_EQ(std::max(s.rank, 1), typeRank.second) << "coefficient " << n;
    }

    struct Case {
        int csno;
        std::vector<int> sets;
    };
    // Samples of the argument order, which the counts cannot show: the first and last coefficients
    // of the second module, the last of the first, the integers, and shapes that repeat a set,
    // such as 311 over {6, 6, 1}.
    const Case cases[] = {
        {7, {6}},           {17, {6, 1}},       {18, {6, 7, 1}},     {30, {8, 7, 1}},    {82, {}},
        {85, {3, 2, 1, 1}}, {124, {11, 7, 1}},  {171, {6, 7, 1, 28}}, {172, {2, 7, 1, 27}}, {222, {2, 7}},
        {285, {11, 6, 1}},  {300, {7, 1}},      {301, {6, 7, 1}},    {311, {6, 6, 1}},   {332, {10, 6, 1}},
        {344, {4, 1}},      {356, {3}},         {357, {3, 2}},       {363, {1, 1}},      {390, {3, 2, 1}},
    };
    for (const Case& k : cases) EXPECT_EQ(argumentSets(c[static_cast<std::size_t>(k.csno - 1)]), k.sets) << k.csno;
}

TEST_F(TessalyStorage, UpdateArraysHaveTheirCoefficientsShapesAsTheUpdateTableLists)
{
    // The update arrays' own table, transcribed apart from the coefficients'.
    struct Row {
        std::string numbers;
        std::vector<int> sets;
    };
    const Row rows[] = {
        {"1", {}},
        {"8, 24, 78, 106, 111-113, 140-143, 150-152, 156", {1}},
        {"9-16, 144", {2, 1}},
        {"17", {6, 1}},
        {"29", {3, 1}},
        {"18, 21, 170", {6, 7, 1}},
        {"19-20, 22-23", {2, 7, 1}},
        {"25-28", {2, 1, 1}},
        {"85", {3, 2, 1, 1}},
        {"171", {6, 7, 1, 28}},
        {"172-173", {2, 7, 1, 27}},
    };
    // Assignment by key would silently merge a number written in two rows. The size check after
    // the loop catches that: 1 + 15 + 9 + 1 + 1 + 3 + 4 + 4 + 1 + 1 + 2 = 42.
    std::map<int, std::vector<int>> expected;
    for (const Row& r : rows)
        for (int n : numbers(r.numbers)) expected[n] = r.sets;
    ASSERT_EQ(expected.size(), 42u);

    const auto& u = tessaly::updateTable();
    // The map below merges repeated rows too, so the row count is checked before the maps are
    // compared.
    ASSERT_EQ(u.size(), 42u);
    std::map<int, std::vector<int>> actual;
    for (const CoefficientShape& s : u) {
        actual[s.csno] = argumentSets(s);
        EXPECT_EQ(s.type, driver::ElementType::real) << s.csno;
    }
    EXPECT_EQ(actual, expected);
    // The single value, coefficient 1, counts as rank 1 beside the 15 vectors over set 1, which
    // makes 16.
    EXPECT_EQ(countByRank(u), (std::map<int, int>{{1, 16}, {2, 11}, {3, 11}, {4, 4}}));
}

// Numbers run to 260 with six of them absent, so the table has 254 rows and a variable's number
// does not give its row.
TEST_F(TessalyStorage, VariableTableHoldsAllButSixWithTheCounts)
{
    const auto& v = tessaly::variableTable();
    ASSERT_EQ(v.size(), 254u);
    std::set<int> held;
    for (const CoefficientShape& s : v) EXPECT_TRUE(held.insert(s.csno).second) << s.csno;
    EXPECT_EQ(countByRank(v), (std::map<int, int>{{1, 141}, {2, 63}, {3, 44}, {4, 6}}));
    const std::set<int> none = {54, 55, 59, 61, 77, 111};
    for (int n = 1; n <= 260; ++n) EXPECT_EQ(held.count(n), none.count(n) ? 0u : 1u) << n;

    // Goes through the storage's own find because the gaps shift the rows. It is meant for held
    // numbers only, as the result is used as an index at once.
    const auto at = [&](int n) { return v[static_cast<std::size_t>(tessaly::variables().find(n))]; };
    // A set number of 0 marks an extent that is fixed and not taken from the set sizes. Only the
    // second extent of 96 follows a set.
    const CoefficientShape& v96 = at(96);
    ASSERT_EQ(v96.rank, 2);
    EXPECT_EQ(v96.extents[0].set, 0);
    EXPECT_EQ(v96.extents[0].fixed, 1);
    EXPECT_EQ(v96.extents[1].set, 1);
    struct Case {
        int vcno;
        std::vector<int> sets;
    };
    const Case cases[] = {
        {1, {1}},          {5, {9, 1}},          {21, {10, 7, 1}},  {28, {3, 1}},          {42, {}},
        {85, {6}},         {214, {8, 1}},        {229, {3, 2, 1, 1}}, {246, {6, 7, 1, 28}}, {249, {6, 1, 27}},
        {251, {2, 7, 1, 27}}, {253, {2, 1, 27}}, {258, {6, 1}},     {260, {2, 7, 1}},
    };
    for (const Case& k : cases) EXPECT_EQ(argumentSets(at(k.vcno)), k.sets) << k.vcno;
}

TEST_F(TessalyStorage, CoefficientsAreAllocatedByTheirModuleAndFoundInTheSlotOfTheirRank)
{
    // Slots 1 to 7 real, 8 to 14 integer, of ranks 1 to 7.
    struct Case {
        std::int32_t csno;
        int slot;
        std::vector<std::int64_t> extents;
    };
    // The slot is the rank, with 1 for a single value, plus 7 for an integer: coefficient 7 over
    // one set is in slot 8, and 171 with four real arguments is in slot 4.
    const Case cases[] = {
        {1, 1, {1}},                                           // a single value
        {7, 8, {sizeOf(6)}},                                   // integer over set 6
        {82, 8, {1}},                                          // the integer single value
        {300, 2, {sizeOf(7), sizeOf(1)}},                      // last of the first module
        {301, 3, {sizeOf(6), sizeOf(7), sizeOf(1)}},           // first of the second
        {311, 3, {sizeOf(6), sizeOf(6), sizeOf(1)}},
        {171, 4, {sizeOf(6), sizeOf(7), sizeOf(1), sizeOf(28)}},
        {390, 3, {sizeOf(3), sizeOf(2), sizeOf(1)}},
    };
    // The negative value tells truncation from rounding down: -2.75 must give -2, where a floor
    // would give -3.
    for (float preset : {2.75f, -2.75f}) {
        // The first member switches the preset on and the second is the value. It must be set
        // before allocate, which is when the arrays are filled.
        blocks::pqincf() = {1, preset};
        for (const Case& k : cases) {
            SCOPED_TRACE(k.csno);
            ErrMsg err;
            allocate(k.csno, err);
            ASSERT_OK(err);
            modelaccess::ArrayRef ref;
            // The element loop below uses ref, so a failed lookup must end the test before ref is
            // read.
            ASSERT_NO_FATAL_FAILURE(expectFoundInSlot(k.csno, k.slot, k.extents, ref));
            // The preset: the real itself, an integer truncated toward zero.
            for (std::int64_t e = 0; e < ref.count(); ++e) {
                if (k.slot > 7)
                    ASSERT_EQ(ref.ints()[e], preset > 0 ? 2 : -2);
                else
                    ASSERT_EQ(ref.realAt(e), preset);
            }
        }
        // The second pass allocates the same coefficients, and allocating one that is still held
        // is an error, so everything is released between the passes.
        ErrMsg err;
        tessaly::storage().ssdaac(err);
        ASSERT_OK(err);
    }
    EXPECT_TRUE(traces().empty()) << terminalText();

    // Written through the lookup, seen in the array the routines use.
    ErrMsg err;
    allocate(301, err);
    modelaccess::CoefficientSlots slots;
    tessaly::storage().ssctp(301, slots, err);
    ASSERT_OK(err);
    // Storage runs with the first index fastest, so offset 1 is element (2, 1, 1). Seeing the
    // value there shows that the slot points at the array itself and that the order agrees.
    slots.real(3).reals()[1] = 9.5f;
    EXPECT_EQ(tessaly::storage().real(301)(2, 1, 1), 9.5f);

    // Not allocated: 14 null slots, no message; preset off leaves values
    // alone; a set of size 0 gives an empty array.
    ASSERT_TRUE(marker_.allocate({2}));
    // Every slot is filled with a live array first, so that null slots afterwards can only come
    // from the call.
    for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
    tessaly::storage().ssctp(5, slots, err);
    ASSERT_OK(err);
    for (const auto& s : slots.slot) EXPECT_TRUE(s.null());
    blocks::pqincf() = {0, 2.5f};
    driver::testing::setSize(7, 0);
    // Coefficient 300 is over sets 7 and 1, so it now has 0 times 3 elements. Being allocated and
    // being non-empty are separate states.
    allocate(300, err);
    ASSERT_OK(err);
    EXPECT_TRUE(tessaly::storage().allocated(300));
    EXPECT_EQ(tessaly::storage().real(300).size(), 0);
}

TEST_F(TessalyStorage, NumbersOutsideTheModulesAreRefusedBeforeTheSizeCheck)
{
    // Valid numbers are 1 to 390, so 0 and 391 are the nearest refused ones on either side.
    expectRefusedOutsideTheModules({0, -1, -5, 391});
}

TEST_F(TessalyStorage, FailuresInAModuleShowTheModulesTraceThenTheFrontOne)
{
    // The trace name shows which module ran: 7 and 9 belong to the first, 310 and 327 to the
    // second. The trailing blanks are part of the name and are compared.
    expectSecondAllocationRefused(9, "SSAL1C1   ", {2, 6});
    expectSecondAllocationRefused(7, "SSAL1C1   ", {2, 6});   // integer
    expectSecondAllocationRefused(310, "SSAL1C2   ", {2, 6});
    expectNegativeSizeRefused(11, 327, "SSAL1C2   ");
}

TEST_F(TessalyStorage, AFirstModuleGivenASecondModuleNumberDoesNothing)
{
    const auto p = tessaly::profile();
    ASSERT_EQ(p.modules.size(), 2u);
    const auto& t = tables::hsinc5();
    for (std::int32_t csno : {301, 390}) {
        ErrMsg err;
        // Calls the module's routine directly, past the front routine that would pick the module
        // by number. A valid number of the other module is no error here, so the caller learns
        // nothing from err and must choose the module itself.
        tessaly::storage().ssal1cIn(p.modules[0], csno, t.mmnst, t.ssz, err);
        ASSERT_OK(err);
        EXPECT_FALSE(tessaly::storage().allocated(csno));
    }
    EXPECT_TRUE(traces().empty()) << terminalText();
    // Beyond the model's coefficients the size check refuses it.
    for (std::int32_t csno : {0, -3, 391}) {
        SCOPED_TRACE(csno);
        clearOutput();
        ErrMsg err;
        // The message differs from the front routine's "E-Unexpected CSNO", which shows that here
        // the refusal comes from the size check.
        tessaly::storage().ssal1cIn(p.modules[0], csno, t.mmnst, t.ssz, err);
        EXPECT_EQ(err.trimmed(), "E - csno out of range");
        ASSERT_FALSE(traces().empty());
        EXPECT_EQ(traces().back(), "SSAL1C1   ") << terminalText();
    }
}

TEST_F(TessalyStorage, AllocationByFlagReleaseAndAgain)
{
    const auto& t = tables::hsinc5();
    services::FArray<char> flags;
    // One entry more than there are coefficients, because the sweep up to 391 further down also
    // reads a flag for 391.
    ASSERT_TRUE(flags.allocate({391}, 'n'));
    // Only a lower case 'n' asks for allocation. 'y', a blank and a capital 'N' all leave the
    // coefficient out, as the sweep below shows for 2, 82 and 301.
    flags(2) = 'y';
    flags(82) = ' ';
    flags(301) = 'N';
    ErrMsg err;
    // The first argument is the last number to visit, so 0 allocates nothing even though the flag
    // of 1 is set.
    tessaly::storage().ssalac(0, flags, t.mmnst, t.ssz, err);
    ASSERT_OK(err);
    EXPECT_FALSE(tessaly::storage().allocated(1));

    tessaly::storage().ssalac(390, flags, t.mmnst, t.ssz, err);
    ASSERT_OK(err);
    for (std::int32_t c = 1; c <= 390; ++c)
        EXPECT_EQ(tessaly::storage().allocated(c), c != 2 && c != 82 && c != 301) << c;

    // Released twice without harm; allocated again at the sizes of then.
    tessaly::storage().ssdaac(err);
    tessaly::storage().ssdaac(err);
    ASSERT_OK(err);
    for (std::int32_t c = 1; c <= 390; ++c) ASSERT_FALSE(tessaly::storage().allocated(c)) << c;
    // Set 6 had 3 components. Coefficient 7 is a vector over it, so its size of 5 after the next
    // sweep shows that sizes are read at allocation.
    driver::testing::setSize(6, 5);

    // A count beyond the model: every flagged one up to 390, then the
    // refusal at 391.
    clearOutput();
    // The failure does not undo the earlier work: 390 stays allocated, and it is left to the
    // caller to release it. The traces run from the inner routine outward, with no module's name
    // because 391 belongs to no module.
    tessaly::storage().ssalac(391, flags, t.mmnst, t.ssz, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_EQ(traces(), (Traces{"SSAL1C", "SSALAC"})) << terminalText();
    EXPECT_TRUE(tessaly::storage().allocated(390));
    EXPECT_EQ(tessaly::storage().integer(7).size(), 5);

    // A coefficient still allocated stops the sweep there.
    flags(2) = 'n';
    // A fresh message is needed because err still holds the refusal. Flagging 2 again makes the
    // sweep fill 1 to 8 without a gap before it meets 9.
    ErrMsg again;
    tessaly::storage().ssdaac(again);
    allocate(9, again);
    ASSERT_OK(again);
    clearOutput();
    // Numbers are visited in ascending order, so the sweep stops at 9 with 8 held and 10
    // untouched.
    tessaly::storage().ssalac(390, flags, t.mmnst, t.ssz, again);
    EXPECT_EQ(again.trimmed(), "E-Insufficient memory");
    EXPECT_EQ(traces(), (Traces{"SSAL1C1   ", "SSAL1C", "SSALAC"})) << terminalText();
    EXPECT_TRUE(tessaly::storage().allocated(8));
    EXPECT_FALSE(tessaly::storage().allocated(10));
}

TEST_F(TessalyStorage, UpdateArraysAllocateOnceAndAreFoundByNumber)
{
    // Before allocation: found, a null slot, no message.
    ErrMsg err;
    modelaccess::RealSlots before;
    tessaly::updates().ssutp(9, before, err);
    ASSERT_OK(err);
    for (const auto& s : before.slot) EXPECT_TRUE(s.null());

    allocateUpdates(err);
    ASSERT_OK(err);
    // Update arrays are reached by the number of their coefficient, not by their place among the
    // 42.
    auto& u18 = tessaly::updates().array(18);
    ASSERT_EQ(u18.size(), sizeOf(6) * sizeOf(7) * sizeOf(1));
    u18(2, 1, 3) = 7.0f;

    // Allocated again: kept with its values and its old bounds.
    const std::int32_t old6 = sizeOf(6);
    driver::testing::setSize(6, 5);
    allocateUpdates(err);
    ASSERT_OK(err);
    EXPECT_EQ(tessaly::updates().array(18).extent(1), old6);
    EXPECT_EQ(tessaly::updates().array(18)(2, 1, 3), 7.0f);

    expectUpdateInSlot(9, 2, {sizeOf(2), sizeOf(1)});
    expectUpdateInSlot(1, 1, {1});
    expectUpdateInSlot(171, 4, {old6, sizeOf(7), sizeOf(1), sizeOf(28)});

    // Refusals: inside a module, all slots null; outside, as passed.
    struct Refusal {
        std::int32_t csno;
        Traces traces;
        bool slotsKept;
    };
    // Numbers 2 and 300 lie in the first module but have no update array. The second module has
    // none at all, as the highest update number is 173. Only numbers outside both modules leave
    // the caller's slots as they were.
    const Refusal refusals[] = {
        {2, {"SSUTP1    ", "SSUTP     "}, false},   {300, {"SSUTP1    ", "SSUTP     "}, false},
        {301, {"SSUTP2    ", "SSUTP     "}, false}, {390, {"SSUTP2    ", "SSUTP     "}, false},
        {0, {"SSUTP     "}, true},                   {391, {"SSUTP     "}, true},
    };
    for (const Refusal& r : refusals) expectUpdateRefused(r.csno, r.traces, r.slotsKept);

    // Released (twice, harmless), then allocated at the sizes of then; a
    // set of size 0 gives empty arrays, still allocated.
    tessaly::updates().ssdauc(err);
    tessaly::updates().ssdauc(err);
    ASSERT_OK(err);
    EXPECT_FALSE(tessaly::updates().allocated(18));
    driver::testing::setSize(7, 0);
    // Array 18 is over sets 6, 7 and 1, so it comes back as 5 by 0 by 3: the new bound of set 6
    // shows even though there are no elements.
    allocateUpdates(err);
    ASSERT_OK(err);
    EXPECT_EQ(tessaly::updates().array(18).extent(1), 5);
    EXPECT_TRUE(tessaly::updates().allocated(172));
    EXPECT_EQ(tessaly::updates().array(172).size(), 0);
}

TEST_F(TessalyStorage, UpdateAllocationStoppedAtU00085LeavesTheTwentyFourBefore)
{
    // Update arrays are allocated in ascending order. Below 85 there are 1, the 22 numbers from 8
    // to 29, and 78, which makes 24.
    expectUpdateAllocationStoppedAt(85, 24);
}

TEST_F(TessalyStorage, VariablesAreCheckedEveryTimeAllocatedOnceAndFoundByNumber)
{
    ErrMsg err;
    allocateVariables(err);
    ASSERT_OK(err);
    auto& v246 = tessaly::variables().array(246);
    // With the starting sizes this is 3 * 4 * 3 * 5 = 180 elements.
    ASSERT_EQ(v246.size(), sizeOf(6) * sizeOf(7) * sizeOf(1) * sizeOf(28));
    v246(1, 2, 3, 1) = 4.0f;

    ASSERT_TRUE(marker_.allocate({1}));
    struct Case {
        std::int32_t vcno;
        int slot;
        std::vector<std::int64_t> extents;
    };
    for (const Case& k : {Case{96, 2, {1, sizeOf(1)}}, Case{42, 1, {1}}, Case{1, 1, {sizeOf(1)}},
                          Case{260, 3, {sizeOf(2), sizeOf(7), sizeOf(1)}}, Case{246, 4, {}}}) {
        modelaccess::RealSlots slots;
        // Unlike the coefficient lookup, which nulls its slots, this one writes only the slot of
        // the variable's rank. The marker's address makes any other write visible, and a caller
        // must not take a slot of another rank for a result.
        for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
        tessaly::variables().ssvtp(k.vcno, slots, err);
        ASSERT_OK(err);
        // The other six keep what the caller passed.
        for (int s = 1; s <= 7; ++s) {
            if (s == k.slot) continue;
            EXPECT_EQ(slots.real(s).reals(), marker_.data()) << k.vcno << " slot " << s;
        }
        EXPECT_EQ(slots.real(k.slot).rank(), k.slot);
        for (std::size_t d = 0; d < k.extents.size(); ++d)
            EXPECT_EQ(slots.real(k.slot).extent(static_cast<int>(d + 1)), k.extents[d]) << k.vcno;
    }
    // The six absent numbers within the range are refused exactly like those outside it.
    for (std::int32_t vcno : {54, 55, 59, 61, 77, 111, 0, -1, 261}) {
        SCOPED_TRACE(vcno);
        clearOutput();
        ErrMsg e;
        modelaccess::RealSlots slots;
        for (auto& s : slots.slot) s = modelaccess::ArrayRef::of(marker_);
        tessaly::variables().ssvtp(vcno, slots, e);
        EXPECT_EQ(e.trimmed(), "E-Unexpected VCNO");
        EXPECT_EQ(traces(), (Traces{"SSVTP     "})) << terminalText();
        for (const auto& s : slots.slot) EXPECT_EQ(s.reals(), marker_.data());
    }

    // A second call keeps values and bounds but checks every variable
    // again: a set now negative is refused although its arrays exist.
    driver::testing::setSize(28, 7);
    allocateVariables(err);
    ASSERT_OK(err);
    EXPECT_EQ(tessaly::variables().array(246)(1, 2, 3, 1), 4.0f);
    // Index 27 is set 28, which started with 28 % 5 + 2 = 5 components. The 7 set above has no
    // effect on an array that already exists.
    EXPECT_EQ(tessaly::variables().array(246).extent(4), setSizes()[27]);
    driver::testing::setSize(27, -1);
    clearOutput();
    // Set 27 is an argument of variables 249, 251 and 253, among others. Keeping existing arrays
    // does not skip their size check, so a bad size is reported on a repeated call too.
    allocateVariables(err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    ASSERT_FALSE(traces().empty());
    EXPECT_EQ(traces().back(), "SSALVC    ");

    // Released (twice, harmless): found, not associated, no message.
    tessaly::variables().ssdavc(err);
    tessaly::variables().ssdavc(err);
    // err still carries the negative size error, so the lookup gets a message of its own.
    ErrMsg after;
    modelaccess::RealSlots slots;
    tessaly::variables().ssvtp(96, slots, after);
    ASSERT_OK(after);
    EXPECT_TRUE(slots.real(2).null());
}

TEST_F(TessalyStorage, AFixedExtentTheModelTablesSizeOtherwiseIsRefused)
{
    // The model tables give variable 96 three components where its storage
    // holds one: the library would write past the array.
    driver::testing::setSize(kSingleton, 3);
    ErrMsg err;
    // The model tables now count 3 * 3 = 9 components for variable 96, against 1 * 3 = 3 in
    // storage. The sweep stops there, with 95 already allocated.
    allocateVariables(err);
    EXPECT_TRUE(err.isError());
    EXPECT_NE(err.trimmed().find("96"), std::string::npos) << err.trimmed();
    ASSERT_FALSE(traces().empty());
    EXPECT_EQ(traces().back(), "SSALVC    ") << terminalText();
    EXPECT_TRUE(tessaly::variables().allocated(95));
    EXPECT_FALSE(tessaly::variables().allocated(96));

    driver::testing::setSize(kSingleton, 1);
    ErrMsg again;
    // No release is needed in between: the second call keeps the arrays already made and goes on
    // to allocate 96 and those after it.
    allocateVariables(again);
    ASSERT_OK(again);
    EXPECT_EQ(tessaly::variables().array(96).size(), sizeOf(1));
}

TEST_F(TessalyStorage, VariableAllocationStoppedAtV00100LeavesTheOnesBefore)
{
    expectVariableAllocationStoppedAt(100, 94);   // 1 to 99 without 54, 55, 59, 61, 77
}

TEST_F(TessalyStorage, EveryAllocationFailureEndsInTheMemoryError)
{
    // The sweep's arrays come from these tables, so the counts are confirmed before it runs.
    ASSERT_EQ(tessaly::updatedCoefficients().size(), 42u);
    ASSERT_EQ(tessaly::variableTable().size(), 254u);
    expectEveryAllocationFailureIsTheMemoryError();
}

TEST_F(TessalyStorage, InstalledLookupsReachTheThreeStorages)
{
    // Connects the general lookups in modelaccess to this program's storages. The calls below go
    // through those and not through the storage objects.
    tessaly::installStorage();
    ErrMsg err;
    allocate(82, err);
    allocate(172, err);
    allocateUpdates(err);
    allocateVariables(err);
    ASSERT_OK(err);
    modelaccess::CoefficientSlots c, i;
    modelaccess::ssctp(172, c, err);
    modelaccess::ssctp(82, i, err);
    modelaccess::RealSlots u, v;
    modelaccess::ssutp(172, u, err);
    modelaccess::ssvtp(96, v, err);
    ASSERT_OK(err);
    // Comparing addresses, not values, proves that each lookup hands out the storage's own array.
    // Coefficient 172 has rank 4, the integer 82 is a single value in the first integer slot, and
    // variable 96 has rank 2.
    EXPECT_EQ(c.real(4).reals(), tessaly::storage().real(172).data());
    EXPECT_EQ(i.integer(1).ints(), tessaly::storage().integer(82).data());
    EXPECT_EQ(u.real(4).reals(), tessaly::updates().array(172).data());
    EXPECT_EQ(v.real(2).reals(), tessaly::variables().array(96).data());
}

}  // namespace
