// ombrel's storage: the shape table, allocation, lookup and release.
#include "programs/ombrel/storage.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "blocks/pqincf.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/core/memory.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::CoefficientShape;
using services::ErrMsg;

// Sets 1 to 38 of distinct sizes, so that every extent shows which set it
// came from; the stride sets 14, 16, 17 and 19 have the sizes of the fixed
// extents they step over, as a declaration requires.
std::vector<std::int32_t> setSizes()
{
    // The formula repeats 2, 3, 4, 1, so set 1 gets 2 elements, set 2 gets 3 and set 4 gets 1.
    // Sets whose numbers differ by 4 share a size, unless a fixed value below replaces it.
    std::vector<std::int32_t> sizes;
    for (int s = 1; s <= 38; ++s) sizes.push_back(s % 4 + 1);
    // The vector counts from 0, so set s sits at s - 1. The formula would give sets 14, 16, 17 and
    // 19 the sizes 3, 1, 2 and 4, none of which equals the fixed extent (2, 3, 3 and 2) that the
    // set steps over.
    sizes[14 - 1] = 2;
    sizes[16 - 1] = 3;
    sizes[17 - 1] = 3;
    sizes[19 - 1] = 2;
    return sizes;
}

class OmbrelStorage : public services::testing::RunFixture {
protected:
    // The preset value ends up as 0.0f here, and the extents test relies on that when it expects
    // zeros in new arrays.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(ombrel::shapeTable(), setSizes());
        blocks::pqincf() = {1, 0.0f};
    }
    // Passes the set tables as they stand at the call, so a test changes the extents by calling
    // setSize() first.
    void allocate(std::int32_t csno, ErrMsg& err)
    {
        ombrel::storage().ssal1c(csno, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    }
};

TEST_F(OmbrelStorage, TableHoldsEveryNumberOnceWithTheRankCounts)
{
    const auto& t = ombrel::shapeTable();
    // An ASSERT, because the checks below are pointless for a table of another length. The
    // expected rank counts 12 + 25 + 45 + 14 + 3 add up to the same 99.
    ASSERT_EQ(t.size(), 99u);
    std::map<int, int> byRank;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Comparing a row's number with its position catches a gap and a duplicate alike, since
        // both break the match.
        EXPECT_EQ(t[i].csno, static_cast<int>(i + 1)) << "row " << i + 1 << " missing";
        EXPECT_EQ(t[i].type, driver::ElementType::real);
        ++byRank[t[i].rank];
    }
    EXPECT_EQ(byRank, (std::map<int, int>{{1, 12}, {2, 25}, {3, 45}, {4, 14}, {5, 3}}));
}

TEST_F(OmbrelStorage, ExtentsFollowSetsAtAllocationAndFixedOnesDoNot)
{
    struct Case {
        std::int32_t csno;
        std::vector<std::int64_t> extents;   // with SSZ(s) = s % 4 + 1
    };
    const Case cases[] = {
        {33, {2, 5}},              // GDPEXP: always 5 columns
        {38, {2, 3}},              // GDPSRC: 3
        {40, {2, 2}},
        {41, {2, 2, 3}},
        {50, {2, 1, 2, 2, 2}},     // NVFA: 2 and 2 last
        {79, {2}},
        {83, {4, 2, 2, 1, 3}},
        {64, {3, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        allocate(c.csno, err);
        ASSERT_OK(err);
        auto& a = ombrel::storage().real(c.csno);
        // The rank is asserted before the loop because the loop indexes c.extents up to a.rank().
        ASSERT_EQ(a.rank(), static_cast<int>(c.extents.size())) << c.csno;
        for (int d = 1; d <= a.rank(); ++d) EXPECT_EQ(a.extent(d), c.extents[static_cast<std::size_t>(d - 1)]) << c.csno;
        for (float v : a) EXPECT_EQ(v, 0.0f);
    }
    // A set that grows later does not resize the array.
    driver::testing::setSize(1, 40);
    // Coefficient 33 took its first extent, 2, from set 1 when it was allocated; the set now has
    // 40 elements.
    EXPECT_EQ(ombrel::storage().real(33).extent(1), 2);
}

TEST_F(OmbrelStorage, EmptySetGivesAnAllocatedArrayWithoutElements)
{
    driver::testing::setSize(2, 0);
    ErrMsg err;
    allocate(24, err);
    ASSERT_OK(err);
    EXPECT_TRUE(ombrel::storage().allocated(24));
    EXPECT_EQ(ombrel::storage().real(24).size(), 0);
    modelaccess::CoefficientSlots slots;
    ombrel::storage().ssctp(24, slots, err);
    ASSERT_OK(err);
    // A slot that is not null but has count 0 marks an empty array. An array that was not
    // allocated leaves the slot null instead, so a caller can tell the two apart.
    EXPECT_FALSE(slots.real(2).null());
    EXPECT_EQ(slots.real(2).count(), 0);
}

TEST_F(OmbrelStorage, PresetFillsWithTheInitialisationValue)
{
    // The exact comparison below holds because the fill value and the expected value are the same
    // float literal, with no arithmetic in between.
    blocks::pqincf() = {1, -2.7f};
    ErrMsg err;
    allocate(13, err);
    ASSERT_OK(err);
    for (float v : ombrel::storage().real(13)) EXPECT_EQ(v, -2.7f);
}

TEST_F(OmbrelStorage, SecondAllocationReports5014WithThePaddedTraceAndHoldsTheNewExtents)
{
    ErrMsg err;
    allocate(24, err);
    ASSERT_OK(err);
    // Set 2 grows from 3 to 4 elements between the calls. That makes it visible that the second
    // call, though it reports an error, leaves the array with the extent 4.
    driver::testing::setSize(2, 4);
    clearOutput();
    allocate(24, err);
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("(IOSTAT value is 5014.)")) << terminalText();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
    EXPECT_TRUE(ombrel::storage().allocated(24));
    EXPECT_EQ(ombrel::storage().real(24).extent(1), 4);
}

TEST_F(OmbrelStorage, RefusedNumbersAndRefusedMemory)
{
    // These are the two neighbours of the valid range 1 to 99.
    for (std::int32_t csno : {0, 100}) {
        ErrMsg err;
        clearOutput();
        allocate(csno, err);
        EXPECT_EQ(err.trimmed(), "E - csno out of range") << csno;
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
    }
    {
        ErrMsg err;
        // Coefficient 26 has not been allocated in this test, so the message comes from the
        // refused memory and not from a second allocation, which is reported with the same text.
        services::FailAllocations fail(1);
        allocate(26, err);
        EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
        EXPECT_FALSE(ombrel::storage().allocated(26));
    }
}

TEST_F(OmbrelStorage, EveryAllocationOfSsalacFailsCleanly)
{
    auto& flags = tables::hsinc1().cspostsim;
    // With 'n' in each of the 99 flags ssalac() has to allocate every coefficient, which is why
    // the sweep must count at least 99 allocations.
    for (std::int32_t c = 1; c <= 99; ++c) flags(c) = 'n';
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            // Releasing the arrays gives a run a clean start; arrays left over from an earlier run
            // would be reported as second allocations and hide the failure under test.
            ErrMsg e;
            ombrel::storage().ssdaac(e);
        },
        [&] {
            ErrMsg err;
            ombrel::storage().ssalac(99, flags, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
            return err;
        });
    EXPECT_GE(made, 99);
}

TEST_F(OmbrelStorage, NumberTheTablesKnowAndTheStorageDoesNotIsAnInternalError)
{
    // The model tables claim a 100th coefficient the program does not hold
    // (the tables have room for one more).
    auto& m = tables::hsinc1();
    // Raising the count lets number 100 pass the range check that refuses it in the test above, so
    // the call gets as far as the different message "E-Unexpected CSNO".
    m.numcs = 100;
    m.csnind(100) = 1;
    // The pointer has to be set before the next line raises ncsstn: it names the entry that line
    // is about to fill with set 1.
    m.csstnp(100) = m.ncsstn + 1;
    m.csstn(++m.ncsstn) = 1;
    ErrMsg err;
    allocate(100, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
}

TEST_F(OmbrelStorage, SsalacAllocatesTheFlaggedNOnly)
{
    auto& flags = tables::hsinc1().cspostsim;
    flags(1) = 'n';
    flags(2) = 'y';
    flags(3) = 'n';
    flags(4) = 'N';
    ErrMsg err;
    auto& s = ombrel::storage();
    // With a count of 0 no flag is looked at, so coefficient 1 stays unallocated although its flag
    // is 'n'.
    s.ssalac(0, flags, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    EXPECT_FALSE(s.allocated(1));
    s.ssalac(4, flags, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    // Only the lower-case 'n' asks for an allocation: 'y' and the capital 'N' both leave their
    // coefficient alone.
    EXPECT_EQ((std::array<bool, 4>{s.allocated(1), s.allocated(2), s.allocated(3), s.allocated(4)}),
              (std::array<bool, 4>{true, false, true, false}));
    // A failure stops the loop with both traces; later ones stay unallocated.
    flags(2) = 'n';
    clearOutput();
    s.ssalac(4, flags, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);   // 1 is allocated: 5014
    EXPECT_EQ(err.trimmed(), "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSALAC)")) << terminalText();
    // Flag 2 is now 'n', so number 2 would be allocated if the loop went on after the failure at
    // number 1.
    EXPECT_FALSE(s.allocated(2));
}

TEST_F(OmbrelStorage, SsctpSetsOnlyTheSlotOfTheRank)
{
    auto& s = ombrel::storage();
    for (std::int32_t csno : {1, 50, 79}) {
        ErrMsg err;
        allocate(csno, err);
        ASSERT_OK(err);
    }
    struct Case {
        std::int32_t csno;
        int slot;   // 0-based among the 14
    };
    // The slot is the rank less 1: coefficient 50 has rank 5 and slot 4. Number 83 is left out of
    // the allocations above, so all 14 of its slots must stay null.
    for (const Case c : {Case{1, 1}, Case{50, 4}, Case{83, 4}, Case{79, 0}}) {
        modelaccess::CoefficientSlots slots;
        ErrMsg err;
        s.ssctp(c.csno, slots, err);
        ASSERT_OK(err);
        for (int k = 0; k < 14; ++k) {
            const bool expected = k == c.slot && s.allocated(c.csno);
            EXPECT_EQ(!slots.slot[static_cast<std::size_t>(k)].null(), expected) << c.csno << " slot " << k;
        }
    }
    // The view is the stored array itself.
    modelaccess::CoefficientSlots slots;
    ErrMsg err;
    s.ssctp(1, slots, err);
    // Writing through the slot and reading through real() shows that both reach the same memory.
    slots.real(2).real({2, 1}) = 7.5f;
    EXPECT_EQ(s.real(1)(2, 1), 7.5f);

    for (std::int32_t csno : {0, 100, -3}) {
        ErrMsg bad;
        clearOutput();
        // The slot is filled beforehand so that the loop below can see the refused call clear it.
        slots.real(1) = modelaccess::ArrayRef::of(s.real(79));
        s.ssctp(csno, slots, bad);
        EXPECT_EQ(bad.trimmed(), "E-Unexpected CSNO");
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSCTP     )")) << terminalText();
        for (const auto& v : slots.slot) EXPECT_TRUE(v.null());
    }
}

TEST_F(OmbrelStorage, SsdaacFreesAllAndTwiceIsHarmless)
{
    auto& s = ombrel::storage();
    ErrMsg err;
    s.ssdaac(err);
    ASSERT_OK(err);
    allocate(1, err);
    allocate(99, err);
    ASSERT_OK(err);
    s.ssdaac(err);
    ASSERT_OK(err);
    s.ssdaac(err);
    ASSERT_OK(err);
    EXPECT_FALSE(s.allocated(1));
    EXPECT_FALSE(s.allocated(99));
    modelaccess::CoefficientSlots slots;
    // A valid number without an array is no error: the call succeeds and leaves the slot null,
    // unlike the numbers 0, 100 and -3 above.
    s.ssctp(99, slots, err);
    ASSERT_OK(err);
    EXPECT_TRUE(slots.real(4).null());
    // Allocated again after the release: the lookup finds the new storage.
    allocate(99, err);
    ASSERT_OK(err);
    s.ssctp(99, slots, err);
    EXPECT_FALSE(slots.real(4).null());
}

TEST_F(OmbrelStorage, EmptyProceduresLeaveEverythingAsPassed)
{
    // Puts ombrel's procedures in place before storageProcedures() is used below.
    ombrel::installStorage();
    modelaccess::RealSlots slots;
    auto& s = ombrel::storage();
    ErrMsg err;
    allocate(3, err);
    slots.real(3) = modelaccess::ArrayRef::of(s.real(3));
    for (std::int32_t n : {-1, 0, 1, 500}) {
        modelaccess::storageProcedures().ssutp(n, slots, err);
        modelaccess::storageProcedures().ssvtp(n, slots, err);
        // The text, the length 9 and the filled slot are marks: a procedure that wrote to its
        // arguments would change one of them.
        std::string text(128, 'x');
        std::int32_t length = 9;
        modelaccess::storageProcedures().zveqn1(n, text, length, err);
        driver::CoefficientStorage::ssdauc(err);
        driver::CoefficientStorage::ssalvc(n, tables::hsinc5().ssz, err);
        EXPECT_EQ(text, std::string(128, 'x'));
        EXPECT_EQ(length, 9);
        ASSERT_OK(err);
        EXPECT_FALSE(slots.real(3).null());
    }
}

}  // namespace

// A coefficient whose fixed extent the routines step over with a set's size
// is refused at its declaration when the set has another size: the
// routines would write past the array.
TEST_F(OmbrelStorage, DeclarationRefusesAStrideSetOfAnotherSize)
{
    struct Case {
        std::int32_t csno, set, size;
        const char* message;
    };
    // The sizes lie on both sides of the fixed extents and include 0 and -1, so a set that is too
    // small is refused just like one that is too large.
    const Case cases[] = {
        {41, 14, 3, "E-Set 14 size differs from extent 2 of CURRENTACCT"},
        {45, 16, 4, "E-Set 16 size differs from extent 3 of OUTDISP"},
        {46, 17, 2, "E-Set 17 size differs from extent 3 of DOMSALESDISP"},
        {47, 17, 0, "E-Set 17 size differs from extent 3 of IMPSALESDISP"},
        {50, 19, 1, "E-Set 19 size differs from extent 2 of NVFA"},
        {51, 19, -1, "E-Set 19 size differs from extent 2 of NVPA"},
        {52, 19, 3, "E-Set 19 size differs from extent 2 of NVGA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The fixture's size is kept so that the second half can restore it; the cases share sets
        // 17 and 19 and would otherwise disturb each other.
        const std::int32_t before = tables::hsinc5().ssz(c.set);
        driver::testing::setSize(c.set, c.size);
        clearOutput();
        ErrMsg err;
        allocate(c.csno, err);
        EXPECT_TRUE(err.isError());
        EXPECT_TRUE(terminalHas(c.message)) << terminalText();
        EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
        EXPECT_FALSE(ombrel::storage().allocated(c.csno));
        // With the set at the extent the same declaration allocates.
        driver::testing::setSize(c.set, before);
        // A fresh message object, because err still carries the refusal.
        ErrMsg ok;
        allocate(c.csno, ok);
        EXPECT_OK(ok);
        EXPECT_TRUE(ombrel::storage().allocated(c.csno));
    }
}
