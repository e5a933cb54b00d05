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

std::vector<driver::CoefficientShape> shapes()
{
    return {{1, ElementType::integer, 1, {driver::overSet(1)}},
            {2, ElementType::real, 2, {driver::overSet(2), driver::overSet(1)}},
            {3, ElementType::real, 0, {}}};
}

class GenStorage : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(shapes(), {4, 3});
    }
    void allocateAll(ErrMsg& err)
    {
        for (std::int32_t c = 1; c <= storage.count(); ++c) storage.ssal1c(c, 2, tables::hsinc5().ssz, err);
    }
    driver::CoefficientStorage storage{shapes(), driver::darnishProfile()};
};

TEST_F(GenStorage, PresetFillsRealsAndTruncatesForIntegers)
{
    blocks::pqincf() = {1, -2.7f};
    ErrMsg err;
    allocateAll(err);
    ASSERT_OK(err);
    for (std::int32_t v : storage.integer(1)) EXPECT_EQ(v, -2);
    for (float v : storage.real(2)) EXPECT_EQ(v, -2.7f);
    ASSERT_EQ(storage.real(3).size(), 1);   // a scalar: one element of one dimension
    EXPECT_EQ(storage.real(3)(1), -2.7f);

    modelaccess::CoefficientSlots slots;
    storage.ssctp(1, slots, err);
    ASSERT_OK(err);
    EXPECT_FALSE(slots.integer(1).null());
    EXPECT_TRUE(slots.real(1).null());
    storage.ssctp(3, slots, err);
    EXPECT_FALSE(slots.real(1).null());
}

TEST_F(GenStorage, WithoutThePresetNothingIsWrittenAndAnEmptySetAllocates)
{
    blocks::pqincf() = {0, 9.0f};
    driver::testing::setSize(1, 0);
    ErrMsg err;
    allocateAll(err);
    ASSERT_OK(err);
    EXPECT_TRUE(storage.allocated(1));
    EXPECT_EQ(storage.integer(1).size(), 0);
    for (float v : storage.real(3)) EXPECT_NE(v, 9.0f);
}

TEST_F(GenStorage, DarnishReleaseIsSilentAndANegativeSizeIsRefusedBeforeAllocating)
{
    ErrMsg err;
    allocateAll(err);
    storage.ssdaac(err);
    storage.ssdaac(err);
    ASSERT_OK(err);
    EXPECT_FALSE(storage.allocated(2));
    driver::testing::setSize(2, -1);
    storage.ssal1c(2, 2, tables::hsinc5().ssz, err);
    EXPECT_EQ(err.trimmed(), "E-Set size should not be negative");
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SSAL1C    )")) << terminalText();
    EXPECT_FALSE(storage.allocated(2));
}

}  // namespace
