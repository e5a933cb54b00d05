#include "results/resultsetup.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace {

using services::ErrMsg;
using Ints = std::vector<std::int32_t>;

// One row per (current, base) letter pair: components 1 to 9 of the first
// variable; the second variable, shocked now and endogenous in the base in
// both its components, keeps no listed entries.  Five new shocks where the
// current closure had four: the lists grow to hold them.
TEST(PolicyShocks, EachLetterPairGivesItsShock)
{
    const Ints cvcncp{9, 2};
    const std::string current = "sssyyynnn" "ss";
    const std::string base = "nsynsynsy" "nn";
    const std::vector<float> currentShocks{1, 2, 3, 4, 5};
    const std::vector<float> baseShocks{20, 50, 80};
    results::PolicyShocks out;
    ErrMsg err;
    results::policyShocks(cvcncp, {current.data(), current.size()}, {base.data(), base.size()}, currentShocks,
                          baseShocks, out, err);
    ASSERT_OK(err);
    EXPECT_EQ(out.shock, (std::vector<float>{222, 333, 3, 111, 50, 222, 222}));
    EXPECT_EQ(out.counts, (Ints{5, 2}));
    EXPECT_EQ(out.list, (Ints{1, 2, 3, 4, 5}));
}

TEST(PolicyShocks, TooFewShockValuesAreRefused)
{
    const Ints cvcncp{2};
    const std::string current = "ss";
    const std::string base = "ys";
    const std::vector<float> one{1};
    results::PolicyShocks out;
    ErrMsg err;
    results::policyShocks(cvcncp, {current.data(), 2}, {base.data(), 2}, one, one, out, err);
    EXPECT_TRUE(err.isError());
}

class Pqbvc1Test : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// The argument sets of the c and b variables only, in variable order.
TEST_F(Pqbvc1Test, ArgumentTableOfTheResultVariables)
{
    tables::testing::SmallModel model;
    const std::int32_t a = model.set("A", {"a1", "a2"});
    const std::int32_t b = model.set("B", {"b1"});
    model.variable("P", {a, b}, 'c');
    model.variable("Q", {b}, 'o');
    model.variable("R", {}, 'b');
    model.variable("S", {b, a, a}, 'b');
    ErrMsg err;
    results::pqbvc1(err);
    ASSERT_OK(err);
    auto& m = tables::hsinc1();
    EXPECT_EQ(m.bvcnin(1), 2);
    EXPECT_EQ(m.bvcnin(2), 0);
    EXPECT_EQ(m.bvcnin(3), 3);
    EXPECT_EQ(m.nbvcsn, 5);
    EXPECT_EQ((Ints{m.bvcstn(1), m.bvcstn(2), m.bvcstn(3), m.bvcstn(4), m.bvcstn(5)}), (Ints{a, b, b, a, a}));

    m.dbvcsn = 4;
    results::pqbvc1(err);
    EXPECT_TRUE(err.startsWith("E-DBVCSN error")) << err.text();
}

}  // namespace
