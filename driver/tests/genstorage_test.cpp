// The storage kit on a small darnish-like table: an integer coefficient,
// a scalar, the preset and the empty set.
#include "driver/genstorage.hpp"

#include <gtest/gtest.h>

#include "blocks/pqincf.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::ElementType;
using services::ErrMsg;

// The one description behind both the installed model and the storage, which must agree. With set
// sizes 4 and 3, coefficient 1 has 4 elements, coefficient 2 has 3 x 4 = 12, and coefficient 3 is
// a scalar.
std::vector<driver::CoefficientShape> shapes()
{
    return {{1, ElementType::integer, 1, {driver::overSet(1)}},
            {2, ElementType::real, 2, {driver::overSet(2), driver::overSet(1)}},
            {3, ElementType::real, 0, {}}};
}

// The storage member is constructed before SetUp installs the model, so it starts from shapes
// alone. Set sizes come in when an array is allocated, which is why a test can still change one
// with setSize first.
class GenStorage : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(shapes(), {4, 3});
    }
    // Allocates coefficients 1 to count() in turn, passing the set sizes as they stand at the
    // call. It does not stop at an error, so the caller checks err afterwards.
    void allocateAll(ErrMsg& err)
    {
        for (std::int32_t c = 1; c <= storage.count(); ++c) storage.ssal1c(c, 2, tables::hsinc5().ssz, err);
    }
    driver::CoefficientStorage storage{shapes(), driver::darnishProfile()};
};

TEST_F(GenStorage, PresetFillsRealsAndTruncatesForIntegers)
{
    // The first value switches the preset on and the second is the fill. The conversion to integer
    // drops the fraction toward zero, so -2.7 becomes -2, where rounding or flooring would give
    // -3.
    blocks::pqincf() = {1, -2.7f};
    ErrMsg err;
    allocateAll(err);
    ASSERT_OK(err);
    for (std::int32_t v : storage.integer(1)) EXPECT_EQ(v, -2);
    for (float v : storage.real(2)) EXPECT_EQ(v, -2.7f);
    ASSERT_EQ(storage.real(3).size(), 1);   // a scalar: one element of one dimension
    EXPECT_EQ(storage.real(3)(1), -2.7f);

    modelaccess::CoefficientSlots slots;
    // An integer array goes into the integer slot of its rank and leaves the real one null. The
    // scalar, coefficient 3, later lands in the real slot of rank 1, as an array of one element.
    storage.ssctp(1, slots, err);
    ASSERT_OK(err);
    EXPECT_FALSE(slots.integer(1).null());
    EXPECT_TRUE(slots.real(1).null());
    storage.ssctp(3, slots, err);
    EXPECT_FALSE(slots.real(1).null());
}

TEST_F(GenStorage, WithoutThePresetNothingIsWrittenAndAnEmptySetAllocates)
{
    // With the switch at 0, the 9.0 is a marker that must not turn up in any array.
    blocks::pqincf() = {0, 9.0f};
    driver::testing::setSize(1, 0);
    ErrMsg err;
    allocateAll(err);
    ASSERT_OK(err);
    // A size of zero still counts as allocated, so allocated() cannot be used to ask whether there
    // are elements.
    EXPECT_TRUE(storage.allocated(1));
    EXPECT_EQ(storage.integer(1).size(), 0);
    for (float v : storage.real(3)) EXPECT_NE(v, 9.0f);
}

TEST_F(GenStorage, DarnishReleaseIsSilentAndANegativeSizeIsRefusedBeforeAllocating)
{
    ErrMsg err;
    allocateAll(err);
    storage.ssdaac(err);
    // A second release finds nothing allocated and must leave err as it was.
    storage.ssdaac(err);
    ASSERT_OK(err);
    EXPECT_FALSE(storage.allocated(2));
    // Set 2 gives coefficient 2 its first extent. The array was released above, so finding it
    // unallocated afterwards shows that the refused call allocated nothing.
    driver::testing::setSize(2, -1);
    storage.ssal1c(2, 2, tables::hsinc5().ssz, err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
    EXPECT_FALSE(storage.allocated(2));
}

// Update arrays: one per updated coefficient, of its coefficient's shape.
TEST_F(GenStorage, UpdateArraysTakeTheirCoefficientsShapesAndAllocatingTwiceKeepsThem)
{
    // Arrays are addressed by coefficient number, not by place in this list: array(2) is the first
    // one and array(3) the second.
    const std::int32_t updated[] = {2, 3};
    driver::UpdateStorage updates(driver::selectShapes(shapes(), updated), driver::darnishProfile());
    ErrMsg err;
    allocateAll(err);
    updates.ssaluc(2, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    ASSERT_TRUE(updates.allocated(2));
    EXPECT_EQ(updates.array(2).extent(1), 3);   // set 2 first, as coefficient 2
    EXPECT_EQ(updates.array(2).extent(2), 4);
    EXPECT_EQ(updates.array(3).size(), 1);
    // Marks the last element, indices counting from 1. If the second ssaluc allocated afresh or
    // cleared the array, the 7.5 would be lost.
    updates.array(2)(3, 4) = 7.5f;
    updates.ssaluc(2, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    EXPECT_EQ(updates.array(2)(3, 4), 7.5f);

    // The array in the slot of its rank, every other slot nulled.
    modelaccess::RealSlots slots;
    // Fills the slot of rank 1 beforehand, so that finding it null afterwards is the work of
    // ssutp.
    slots.real(1) = modelaccess::ArrayRef::of(storage.real(3));
    updates.ssutp(2, slots, err);
    ASSERT_OK(err);
    EXPECT_FALSE(slots.real(2).null());
    EXPECT_TRUE(slots.real(1).null());
    // A coefficient without an update array.
    updates.ssutp(1, slots, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSUTP     )")) << terminalText();

    updates.ssdauc(err);
    updates.ssdauc(err);
    EXPECT_FALSE(updates.allocated(2));
    EXPECT_FALSE(updates.allocated(3));
}

TEST_F(GenStorage, UpdateLookupsOfAProgramInModulesNameTheModuleThenTheFront)
{
    // Each module has its first and last coefficient number, then its routine names padded to ten
    // characters, as the error trace prints them.
    const driver::StorageModule modules[] = {{1, 2, "SSAL1C1   ", "SSCTP1    ", "SSUTP1    ", "SSALUC1   "},
                                             {3, 3, "SSAL1C2   ", "SSCTP2    ", "SSUTP2    ", "SSALUC2   "}};
    driver::StorageProfile profile = driver::darnishProfile();
    profile.modules = modules;
    const std::int32_t updated[] = {2};
    driver::UpdateStorage updates(driver::selectShapes(shapes(), updated), profile);
    ErrMsg err;
    updates.ssaluc(2, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    modelaccess::RealSlots slots;
    // Coefficient 3 lies in the second module's range but has no update array, so that module's
    // SSUTP2 reports first and the front SSUTP after it.
    updates.ssutp(3, slots, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_TRUE(terminalHas("SSUTP2    )")) << terminalText();
    EXPECT_LT(terminalText().find("SSUTP2    )"), terminalText().find("SSUTP     )")) << terminalText();
    // Outside every module: the front name alone, the slots as passed.
    clearOutput();
    err.clear();
    // Coefficient 9 is in neither range, 1 to 2 or 3 to 3. The slot is filled first to show that
    // such a call returns before any slot is nulled.
    slots.real(2) = modelaccess::ArrayRef::of(updates.array(2));
    updates.ssutp(9, slots, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CSNO");
    EXPECT_FALSE(terminalHas("SSUTP2")) << terminalText();
    EXPECT_FALSE(slots.real(2).null());
}

// Variable values: numbers need not be contiguous; the size each array gets
// must be the model tables' count.
TEST_F(GenStorage, VariableArraysFollowTheTablesAndRefuseAnotherCount)
{
    const std::vector<driver::CoefficientShape> rows = {{1, ElementType::real, 1, {driver::overSet(1)}},
                                                        {3, ElementType::real, 2, {driver::overSet(2), driver::overSet(1)}}};
    driver::testing::installVariables(rows, 3);
    driver::VariableStorage variables(rows, driver::darnishProfile());
    ErrMsg err;
    // Allocates the coefficients too, because the scalar's array serves below as the slot content
    // that ssvtp must leave alone.
    allocateAll(err);
    variables.ssalvc(2, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    // Set 2 by set 1 is 3 x 4 = 12 elements, the count the tables must also give. Variable 2 is
    // the gap in the numbering, and asking for it below is an error.
    EXPECT_EQ(variables.array(3).size(), 12);
    EXPECT_FALSE(variables.holds(2));

    // ssvtp leaves the other slots as they were passed.
    modelaccess::RealSlots slots;
    slots.real(1) = modelaccess::ArrayRef::of(storage.real(3));
    variables.ssvtp(3, slots, err);
    ASSERT_OK(err);
    EXPECT_FALSE(slots.real(1).null());
    EXPECT_FALSE(slots.real(2).null());
    variables.ssvtp(2, slots, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected VCNO");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSVTP     )")) << terminalText();
    variables.ssdavc(err);
    EXPECT_FALSE(variables.allocated(1));

    // A fixed extent of 5 where the tables say set 1 (size 4): the library
    // would step past the array's end.
    clearOutput();
    err.clear();
    const std::vector<driver::CoefficientShape> wrong = {{1, ElementType::real, 1, {driver::fixedExtent(5)}}};
    // Checked against the tables installed above, where variable 1 has 4 elements: 5 is not 4, so
    // the call ends with the array unallocated.
    driver::VariableStorage mismatched(wrong, driver::darnishProfile());
    mismatched.ssalvc(2, tables::hsinc5().ssz, err);
    EXPECT_EQ(err.trimmed(), "E-Variable 1 storage differs from its size");
    EXPECT_FALSE(mismatched.allocated(1));
}

}  // namespace

