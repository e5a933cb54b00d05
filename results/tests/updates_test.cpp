/*
 * Exercises the arithmetic of pquda and the line lengths of pqrlut on small arrays whose results
 * can be worked out by hand. Where a rule needs the earlier values y, storeBefore puts them in one
 * record of a new direct-access file; pquda reads them back into work and overwrites update with
 * the new values. Passes that follow Euler's rule do not read the record.
 */
#include "results/updates.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/realrecords.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "results/tests/support/resultsfixture.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace {

using harray::Sizes7;
using services::ErrMsg;

class PqudaTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // 40 words a record, the same length that storeBefore hands to wr7rm.
        unit_ = results::testing::openDataWorkFile(tempPath("run.dwk"), 40);
        ASSERT_NE(unit_, 0);
    }

    // The values before the previous step, as the Data Work file keeps them.
    void storeBefore(const std::vector<float>& y, const Sizes7& sizes)
    {
        ErrMsg err;
        harray::wr7rm(unit_, "dir", " ", kRecord, harray::RealBlock{y, sizes, harray::kOnes7, sizes}, 40, err);
        ASSERT_OK(err);
    }

    // One pass of a one-element coefficient: x, d and (stored) y give the new value.
    float pass(std::string_view method, std::int32_t p, std::int32_t steps, float x, float d, float y)
    {
        storeBefore({y}, harray::kOnes7);
        std::vector<float> values{x};
        std::vector<float> update{d};
        // A value that no case uses as y: if the stored one were not read, the second gragg pass
        // would give 2 * 12 - 999 = -975 instead of 124.
        std::vector<float> work{-999.0f};
        results::UpdateCall call{unit_, kRecord, p, steps, method, harray::kOnes7, harray::kOnes7, values, update, work};
        ErrMsg err;
        results::pquda(call, err);
        EXPECT_OK(err);
        return update[0];
    }

    static constexpr std::int32_t kRecord = 3;
    int unit_ = 0;
};

TEST_F(PqudaTest, EachMethodFollowsItsRule)
{
    struct Case {
        const char* method;
        std::int32_t pass, steps;
        float x, d, y, expected;
    };
    // The third gragg pass goes beyond its 2 steps and averages: ((110 + 124) + 13) / 2 = 123.5.
    // The second midpt pass is 100 + 2 * 12 = 124 and ignores x. The euler rows carry y = 7, which
    // must leave no trace: 110 + 12 = 122.
    const Case cases[] = {
        {"gragg", 1, 2, 100.0f, 10.0f, 0.0f, 110.0f},
        {"gragg", 2, 2, 110.0f, 12.0f, 100.0f, 124.0f},
        {"gragg", 3, 2, 124.0f, 13.0f, 110.0f, 123.5f},
        {"midpt", 1, 2, 100.0f, 10.0f, 0.0f, 110.0f},
        {"midpt", 2, 2, 110.0f, 12.0f, 100.0f, 124.0f},
        {"euler", 1, 3, 100.0f, 10.0f, 7.0f, 110.0f},
        {"euler", 2, 3, 110.0f, 12.0f, 7.0f, 122.0f},
        {"euler", 3, 3, 122.0f, 13.0f, 7.0f, 135.0f},
        {"johansen", 2, 3, 1.0f, 2.0f, 7.0f, 3.0f},
        {"graggs", 2, 2, 110.0f, 12.0f, 100.0f, 124.0f},   // five characters decide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " pass " + std::to_string(c.pass));
        EXPECT_EQ(pass(c.method, c.pass, c.steps, c.x, c.d, c.y), c.expected);
    }
}

// Only the elements within the extents change; the stored values come
// from the file in the declared shape.
TEST_F(PqudaTest, ExtentsBoundTheElementsUpdated)
{
    const Sizes7 declared{2, 3, 1, 1, 1, 1, 1};
    storeBefore({1, 2, 3, 4, 5, 6}, declared);
    std::vector<float> values{10, 20, 30, 40, 50, 60};
    std::vector<float> update{1, 1, 1, 1, 1, 1};
    std::vector<float> work(6, 0.0f);
    // Extents 1 by 2 in a 2 by 3 shape touch offsets 0 and 2, as the second column starts 2
    // further on: 2 * 1 + 1 = 3 and 2 * 1 + 3 = 5.
    results::UpdateCall call{unit_, kRecord, 2, 2, "midpt", declared, {1, 2, 1, 1, 1, 1, 1}, values, update, work};
    ErrMsg err;
    results::pquda(call, err);
    ASSERT_OK(err);
    EXPECT_EQ(update, (std::vector<float>{3, 1, 5, 1, 1, 1}));

    update.assign(6, 1.0f);
    // A zero extent passes the size check and ends the call before the loops, without an error.
    call.extents = {2, 0, 1, 1, 1, 1, 1};
    results::pquda(call, err);
    ASSERT_OK(err);
    EXPECT_EQ(update, std::vector<float>(6, 1.0f));
}

TEST_F(PqudaTest, DebugSwitchReplacesNegativePercentageProducts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values{50, 50, 50};
    std::vector<float> work(3, 0.0f);
    const Sizes7 sizes{3, 1, 1, 1, 1, 1, 1};
    for (const char kind : {'p', 'c'}) {
        for (const int debug : {0, 1}) {
            services::pqdebg()(11) = debug;
            // Rebuilt for each call, since pquda writes its results over the changes. With x = 50
            // the sums are -10, NaN and 60; a replaced one becomes 50 / 100 = 0.5.
            std::vector<float> update{-60, nan, 10};
            results::UpdateCall call{unit_, kRecord, 1, 1, "euler", sizes, sizes, values, update, work, 1, kind};
            ErrMsg err;
            results::pquda(call, err);
            ASSERT_OK(err);
            const bool replaced = debug != 0 && kind == 'p';
            EXPECT_EQ(update[0], replaced ? 0.5f : -10.0f);
            EXPECT_EQ(std::isnan(update[1]), !replaced);
            if (replaced) {
                EXPECT_EQ(update[1], 0.5f);
            }
            EXPECT_EQ(update[2], 60.0f);
        }
    }
}

TEST_F(PqudaTest, StoredValuesOfAnotherShapeAreRefused)
{
    storeBefore({1, 2}, {2, 1, 1, 1, 1, 1, 1});
    std::vector<float> values{1, 2, 3};
    std::vector<float> update{1, 2, 3};
    std::vector<float> work(3, 0.0f);
    // Pass 2 of 4 is a midpoint step, so y is read; the file holds 2 values where 3 are declared,
    // and the call ends before update is touched.
    results::UpdateCall call{unit_, kRecord, 2, 4, "gragg", {3, 1, 1, 1, 1, 1, 1}, {3, 1, 1, 1, 1, 1, 1}, values,
                             update, work};
    ErrMsg err;
    results::pquda(call, err);
    EXPECT_TRUE(err.startsWith("E-Sizes not as expected")) << err.text();
    EXPECT_EQ(update, (std::vector<float>{1, 2, 3}));
}

TEST(Pqrlut, SpreadsheetReadsSetTheLineLength)
{
    // File 2 has spreadsheet reads of 8, 5 and 3 values a line; the longest gives 16 * 8 + 1 =
    // 129. Files 1 and 3 are read in other orders and stay 0.
    const std::vector<char> order{'r', 's', 's', 'c', 's'};
    const std::vector<std::int32_t> file{1, 2, 2, 3, 2};
    const std::vector<std::int32_t> perLine{20, 8, 5, 30, 3};
    std::vector<std::int32_t> lengths{0, 0, 0};
    ErrMsg err;
    results::pqrlut(order, file, perLine, lengths, err);
    ASSERT_OK(err);
    EXPECT_EQ(lengths, (std::vector<std::int32_t>{0, 129, 0}));
}

TEST_F(PqudaTest, ReadOfAFileOutsideTheTableIsAnInternalError)
{
    const std::vector<char> order{'s'};
    // One past the three entries of lengths.
    const std::vector<std::int32_t> file{4};
    const std::vector<std::int32_t> perLine{8};
    std::vector<std::int32_t> lengths{0, 0, 0};
    ErrMsg err;
    results::pqrlut(order, file, perLine, lengths, err);
    EXPECT_TRUE(err.startsWith("E-FLNO out of range"));
}

}  // namespace
