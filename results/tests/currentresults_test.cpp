/*
 * Checks the two directions between the variables' current values and the results layout: pqcmpv
 * gathers values into fulsol, and pqetsp spreads endsol back out. The switch ishesket decides
 * whether the other side is the variable storage or the single simres array, and both ways are run
 * on the same fixture.
 */
#include "results/currentresults.hpp"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;

// The kit's variables: VC (c, 3), VB (b, 6), VBIG (B, 2), VS (s, 3), VO (o).
// The results layout holds VC and VB: 9 entries.
class CurrentResultsTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        auto& h = tables::hsinc5();
        h.mbncol = 10;
        ASSERT_TRUE(h.fulsol.allocate({10}, -1.0f));
        ASSERT_TRUE(h.endsol.allocate({10}));
        // Entry i holds 10 + i, so an expected value tells which entry it came from: 14 is entry
        // 4, the first of VB.
        for (int i = 1; i <= 10; ++i) h.endsol(i) = 10.0f + static_cast<float>(i);
    }

    static std::vector<float> values(const services::FArray<float>& a) { return {a.begin(), a.end()}; }
};

TEST_F(CurrentResultsTest, GeneratedProgramGoesThroughTheVariableStorage)
{
    storage.allocateAll();
    storage.numberAll();
    ErrMsg err;
    results::pqcmpv(err);
    ASSERT_OK(err);
    // The numbering restarts at 1 in each variable, which gives 1 to 3 and then 1 to 6. The tenth
    // entry lies beyond the layout and keeps its -1.
    EXPECT_EQ(values(tables::hsinc5().fulsol), (std::vector<float>{1, 2, 3, 1, 2, 3, 4, 5, 6, -1}));

    results::pqetsp(err);
    ASSERT_OK(err);
    EXPECT_EQ(values(storage.variable(kit.vc)), (std::vector<float>{11, 12, 13}));
    EXPECT_EQ(values(storage.variable(kit.vb)), (std::vector<float>{14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(values(storage.variable(kit.vB)), (std::vector<float>{1, 2}));   // substituted out: left alone
}

TEST_F(CurrentResultsTest, InterpreterGoesThroughSimres)
{
    blocks::pqbas1().ishesket = 1;
    auto& simres = tables::simres0().simres;
    std::iota(simres.begin(), simres.end(), 1.0f);
    ErrMsg err;
    results::pqcmpv(err);
    ASSERT_OK(err);
    EXPECT_EQ(values(tables::hsinc5().fulsol), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, -1}));

    results::pqetsp(err);
    ASSERT_OK(err);
    // Entries 10 and 11 are VBIG's two components, which this way sets to zero. Entries 12 to 14
    // lie behind them and keep their starting numbers.
    const std::vector<float> expected{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 12, 13, 14};
    EXPECT_EQ(std::vector<float>(simres.begin(), simres.begin() + 14), expected);
}

TEST_F(CurrentResultsTest, LayoutProblemsAreInternalErrors)
{
    blocks::pqbas1().ishesket = 1;
    // VC and VB take entries 1 to 9, so a start of 11 for VBIG does not follow on from them.
    tables::hsinc1().vcwkst(kit.vB) = 11;
    ErrMsg err;
    results::pqetsp(err);
    EXPECT_TRUE(err.startsWith("E-VCWKST/SimResStart problem")) << err.text();

    tables::hsinc5().mbncol = 8;   // one short of the results layout
    results::pqcmpv(err);
    EXPECT_TRUE(err.isError());
    // The 13 is endsol(3): the failed pqetsp had already put VC into simres before it came to
    // VBIG. VB would need entries 4 to 9, one more than the 8 allowed, so none of it is written.
    EXPECT_EQ(tables::hsinc5().fulsol(3), 13.0f);   // VC went in, VB did not
    EXPECT_EQ(tables::hsinc5().fulsol(4), -1.0f);
}

}  // namespace
