/*
 * Checks how results::pqceps carries the totals of one subinterval from the ENS file to the PNS
 * file. SetUp fills ENS with three groups, each test adjusts the shared copy_ and calls pqceps,
 * and pns reads PNS back from its start. The tests change copy_ step by step, so the order of the
 * calls within a test matters.
 */
#include "results/subtotalfiles.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_bytes.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using services::ErrMsg;

class PqcepsTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        copy_.ensUnit = harray::testing::openUnit(tempPath("run.en0"), true, false);
        copy_.pnsUnit = harray::testing::openUnit(tempPath("run.pn0"), true, false);
        copy_.ensOpen = copy_.pnsOpen = true;
        copy_.tbcol = 3;
        copy_.nsubto = 2;
        // ENS: subtotals 1 and 2, then the full solution.
        for (const std::int32_t number : {1, 2, 0}) {
            // Each group gets its own value, 1.5, 2.5 and 0.5 for numbers 1, 2 and 0, so a group
            // copied to the wrong place shows up.
            const std::vector<float> v(3, static_cast<float>(number) + 0.5f);
            ErrMsg err;
            results::writeTotalsGroup(copy_.ensUnit, number, -1, v, trace_, err);
            ASSERT_OK(err);
        }
    }

    struct Group {
        std::int32_t number, subinterval;
        std::vector<float> values;
        bool operator==(const Group&) const = default;
    };
    // Reads three groups, the two subtotals and the full solution. Values start at -1 so that
    // unread ones cannot pass for the zeros expected at the start.
    std::vector<Group> pns()
    {
        ErrMsg err;
        services::zvrew(copy_.pnsUnit, err);
        std::vector<Group> out;
        for (int j = 0; j < 3 && !err.isError(); ++j) {
            Group g{0, 0, std::vector<float>(3, -1.0f)};
            std::int32_t count = 0;
            results::readTotalsGroup(copy_.pnsUnit, true, g.number, g.subinterval, g.values, count, trace_, err);
            if (!err.isError()) out.push_back(g);
        }
        return out;
    }

    results::TotalsCopy copy_;
    const services::RoutineTrace trace_{"TEST"};
};

TEST_F(PqcepsTest, PreviousTotalsFollowTheSubintervals)
{
    std::vector<float> buffer(4, -1.0f);
    ErrMsg err;
    results::pqceps(copy_, buffer, err);
    ASSERT_OK(err);
    const std::vector<float> zeros(3, 0.0f);
    // Before a subinterval is set, PNS gets zeros under subinterval 0, although ENS already holds
    // other values.
    EXPECT_EQ(pns(), (std::vector<Group>{{1, 0, zeros}, {2, 0, zeros}, {0, 0, zeros}}));

    copy_.subinterval = 3;
    results::pqceps(copy_, buffer, err);
    ASSERT_OK(err);
    // ENS was written with subinterval -1, yet the copies carry 2, the one before the current 3.
    const std::vector<Group> copied{{1, 2, std::vector<float>(3, 1.5f)},
                                    {2, 2, std::vector<float>(3, 2.5f)},
                                    {0, 2, std::vector<float>(3, 0.5f)}};
    EXPECT_EQ(pns(), copied);
    // The full solution is copied last, so its 0.5 is what remains in the buffer.
    EXPECT_EQ(buffer[0], 0.5f);

    // Under automatic accuracy the copy waits for the acceptance, which
    // names the subinterval itself.
    copy_.automaticAccuracy = true;
    results::pqceps(copy_, buffer, err);
    ASSERT_OK(err);
    EXPECT_EQ(pns(), copied);
    copy_.accepted = true;
    results::pqceps(copy_, buffer, err);
    ASSERT_OK(err);
    // An accepted copy is labelled with the current subinterval, 3, and not with the one before
    // it.
    EXPECT_EQ(pns()[0].subinterval, 3);
}

// With nsubto at 1, pqceps expects number 0 after subtotal 1 and meets 2. The second call starts
// with err still holding that failure, and its own message must replace it. One closed file is
// enough for the refusal, as ENS is still marked open.
TEST_F(PqcepsTest, WrongFilesAreRefused)
{
    std::vector<float> buffer(4, 0.0f);
    ErrMsg err;
    copy_.subinterval = 2;
    copy_.nsubto = 1;   // ENS holds subtotal 2 where the full solution should be
    results::pqceps(copy_, buffer, err);
    EXPECT_TRUE(err.startsWith("E-Unexepcted SubtNoRead (ENSUN)")) << err.text();
    copy_.pnsOpen = false;
    results::pqceps(copy_, buffer, err);
    EXPECT_TRUE(err.startsWith("E - ENSUN,PNSUN not open")) << err.text();
}

}  // namespace
