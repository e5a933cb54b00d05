/*
 * Checks the array views and storage lookups that give model code access to coefficient and
 * variable data, and then the kit that supports these tests. View tests build a small FArray and
 * compare the ArrayRef made from it. Lookup tests run on the fixture's model:
 * storage.allocateAll() has to come first, then ssctp, ssutp or ssvtp fills a slot set whose
 * non-null entry shows the type and rank found. Failures are read from the ErrMsg and from the
 * captured terminal text.
 */
#include <gtest/gtest.h>

#include "modelaccess/storage.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/errors.hpp"
#include "services/stop.hpp"
#include "services/runcontrol.hpp"
#include "harray/typedio.hpp"
#include "services/recfile.hpp"
#include "tables/runtables.hpp"

namespace {

using modelaccess::ArrayRef;
using modelaccess::CoefficientSlots;
using modelaccess::RealSlots;
using services::ErrMsg;
using services::FArray;

class StorageTest : public modelaccess::testing::ModelKitFixture {};

TEST(ArrayRefTest, ViewOfAnFArrayKeepsShapeAndStorageOrder)
{
    FArray<float> a;
    ASSERT_TRUE(a.allocate({3, 2, 4}));
    a(2, 1, 3) = 9.0f;
    const ArrayRef r = ArrayRef::of(a);
    EXPECT_FALSE(r.null());
    EXPECT_EQ(r.rank(), 3);
    EXPECT_EQ(r.type(), modelaccess::ElementType::real);
    EXPECT_EQ(r.extent(1), 3);
    EXPECT_EQ(r.extent(3), 4);
    // A dimension past the rank reports extent 1 instead of failing, so callers can loop over a
    // fixed number of dimensions.
    EXPECT_EQ(r.extent(4), 1);
    EXPECT_EQ(r.stride(2), 3);
    // Strides follow from the extents with the first index running fastest: 1, then 3, then 3 * 2
    // = 6. Element (2, 1, 3) therefore lies at offset 1 + 0 * 3 + 2 * 6 = 13.
    EXPECT_EQ(r.stride(3), 6);
    EXPECT_EQ(r.count(), 24);
    EXPECT_TRUE(r.contiguous());
    EXPECT_EQ(r.real({2, 1, 3}), 9.0f);
    EXPECT_EQ(r.offset({2, 1, 3}), a.offset(2, 1, 3));
    EXPECT_EQ(r.ints(), nullptr);
}

TEST(ArrayRefTest, UnallocatedAndEmptyArrays)
{
    FArray<std::int32_t> none;
    const ArrayRef n = ArrayRef::of(none);
    EXPECT_TRUE(n.null());
    EXPECT_EQ(n.count(), 0);
    EXPECT_EQ(n.type(), modelaccess::ElementType::integer);

    FArray<std::int32_t> empty;
    ASSERT_TRUE(empty.allocate({3, 0}));
    const ArrayRef e = ArrayRef::of(empty);
    EXPECT_EQ(e.extent(2), 0);
    EXPECT_EQ(e.count(), 0);
}

#ifdef ZV_BOUNDS_CHECK
// Checks both index forms: real() counts each dimension from 1, while realAt() takes a flat offset
// from 0, so 6 is the first bad offset for 3 * 2 elements.
TEST(ArrayRefDeathTest, IndexOutsideBoundsAborts)
{
    FArray<float> a;
    ASSERT_TRUE(a.allocate({3, 2}));
    const ArrayRef r = ArrayRef::of(a);
    EXPECT_DEATH((void)r.real({4, 1}), "ArrayRef index 4 outside 1..3");
    EXPECT_DEATH((void)r.realAt(6), "outside 0..5");
}
#endif

TEST_F(StorageTest, LookupsPutEachArrayInTheSlotOfItsTypeAndRank)
{
    storage.allocateAll();
    ErrMsg err;
    CoefficientSlots slots;
    // (coefficient, slot index 0..13)
    const std::pair<std::int32_t, int> cases[] = {
        {kit.scalar, 0}, {kit.r3, 2}, {kit.map, 7}, {kit.i2, 8}, {kit.i3, 9}, {kit.upd, 1}, {kit.empty, 1}};
    // Real arrays of rank r sit at index r - 1 and integer arrays at 6 + r, so R3 is at 2 and I3
    // at 9. The scalar shares the rank 1 slot. Reusing one slot set also shows that ssctp clears
    // the previous result.
    for (const auto& [cs, index] : cases) {
        modelaccess::ssctp(cs, slots, err);
        ASSERT_OK(err);
        for (int s = 0; s < 14; ++s) EXPECT_EQ(slots.slot[s].null(), s != index) << "coefficient " << cs << " slot " << s;
    }
    modelaccess::ssctp(kit.scalar, slots, err);
    EXPECT_EQ(slots.find(0, 'r').extent(1), 1);
    modelaccess::ssctp(kit.empty, slots, err);
    EXPECT_EQ(slots.find(2, 'r').count(), 0);
    EXPECT_FALSE(slots.find(2, 'r').null());   // allocated without elements

    RealSlots u;
    modelaccess::ssutp(kit.upd, u, err);
    ASSERT_OK(err);
    EXPECT_EQ(u.find(2).count(), 6);
    // R3 exists but is not flagged for updates, so ssutp refuses it with the same message as an
    // unknown number.
    modelaccess::ssutp(kit.r3, u, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSUTP     )"));
}

TEST_F(StorageTest, UnknownNumbersLeaveTheSlotsAndVariableLookupKeepsOtherSlots)
{
    storage.allocateAll();
    ErrMsg err;
    CoefficientSlots slots;
    modelaccess::ssctp(kit.r3, slots, err);
    // These are the values just outside the valid range 1..numcs, plus a negative one. The range
    // check runs before the slots are cleared, which is why R3 must still be there afterwards.
    for (const std::int32_t bad : {0, -1, tables::hsinc1().numcs + 1}) {
        ErrMsg e;
        modelaccess::ssctp(bad, slots, e);
        EXPECT_EQ(e.trimmed(), "E-Unexpected CSNO");
        EXPECT_FALSE(slots.find(3, 'r').null());
    }
    RealSlots v;
    modelaccess::ssvtp(kit.vb, v, err);
    ASSERT_OK(err);
    modelaccess::ssvtp(kit.vc, v, err);
    EXPECT_FALSE(v.find(1).null());
    EXPECT_FALSE(v.find(2).null());   // ssvtp leaves the other slots as they were
    modelaccess::ssvtp(kit.vo, v, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected VCNO");
}

TEST_F(StorageTest, ProceduresNotInstalledAreInternalErrors)
{
    // The procedures are shared by the whole process, so they are put back straight after the one
    // lookup that needs them absent.
    const modelaccess::StorageProcedures saved = modelaccess::storageProcedures();
    modelaccess::setStorageProcedures({});
    ErrMsg err;
    CoefficientSlots slots;
    modelaccess::ssctp(1, slots, err);
    modelaccess::setStorageProcedures(saved);
    EXPECT_EQ(err.trimmed(), "E-Model storage procedure not installed");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSCTP)"));
    EXPECT_EQ(expectExit([] { ErrMsg e; e.set("E-x"); services::zvstop(e); }), 4);
}

}  // namespace

namespace {

class ModelKitTest : public modelaccess::testing::ModelKitFixture {};

TEST_F(ModelKitTest, FilesOfTheKitCanBeReadBack)
{
    const std::string har = writeSmallHarFile();
    const int unit = attachFile(har, services::FileStatus::Old, services::FileAction::Read,
                                services::FileForm::Unformatted);
    ASSERT_NE(unit, 0);
    ErrMsg err;
    std::int32_t total = 0;
    harray::hahmd1(unit, "I2", total, err);
    ASSERT_OK(err);
    EXPECT_EQ(total, 6);

    useStoredInput({"12", "y"});
    std::string letter;
    int stiUnit = 0;
    services::zvsti(letter, stiUnit, err);
    EXPECT_EQ(letter, "u");

    tables::testing::StatementFileBuilder records;
    records.type("3t");
    const int stmts = openStatements(records);
    EXPECT_NE(stmts, 0);
    EXPECT_EQ(tables::hsinc5().ssz(kit.s0), 0);
    EXPECT_EQ(tables::hsinc5().sttp(kit.c), 'i');
    // Integer coefficients have their own run of positions, and MAP takes 3 of them directly
    // before I2, whatever real coefficients are defined.
    EXPECT_EQ(tables::hsinc1().cswkst(kit.i2), tables::hsinc1().cswkst(kit.map) + 3);
}

}  // namespace
