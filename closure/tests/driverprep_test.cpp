// The closure driver's preparation of the condensed tables and its
// whole-model start choices.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/componentlist.hpp"
#include "closure/driverprep.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;

class DriverPrep : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// Variables p(1,2) c, x(3) b, y(1) s, q(1) c; the coefficient P_L holds
// p's levels and X_L x's.
struct Tables {
    std::string vcstat = "cbsc";
    V vcnind{2, 1, 1, 1};
    V vcstn{1, 2, 3, 1, 1};
    std::vector<std::string> csnam{padded("A", 12), padded("P_L", 12), padded("X_L", 12)};
    V csdif{0, 1, 2};
    V cvcnin = V(2, -1), cvcstn = V(3, -1);
    std::vector<std::string> cvclvn = std::vector<std::string>(2, "?"), bvclvn = std::vector<std::string>(3, "?");
    CondensedPreparation prep(std::int32_t numcvc, std::int32_t numbvc)
    {
        return {4, vcstat, vcnind, vcstn, 3, csnam, csdif, numcvc, numbvc, cvcnin, cvcstn, cvclvn, bvclvn};
    }
};

TEST_F(DriverPrep, CondensedTables)
{
    Tables t;
    ErrMsg err;
    prepareCondensed(t.prep(2, 3), err);
    ASSERT_OK(err);
    EXPECT_EQ(t.cvcnin, (V{2, 1}));
    EXPECT_EQ(t.cvcstn, (V{1, 2, 1}));
    EXPECT_EQ(t.cvclvn, (std::vector<std::string>{padded("P_L", 12), padded("", 12)}));
    EXPECT_EQ(t.bvclvn, (std::vector<std::string>{padded("P_L", 12), padded("X_L", 12), padded("", 12)}));
}

// A table with more condensed variables than expected is refused before
// anything is written: the tables sized for the expected count are not
// written past.
TEST_F(DriverPrep, CountsCheckedBeforeFilling)
{
    struct Case {
        std::string vcstat;
        std::int32_t numcvc, numbvc;
        const char* message;
    };
    const Case cases[] = {
        {"cccc", 2, 3, "E - NUMCVC incorrect"},
        {"cbbc", 2, 3, "E - NUMBVC incorrect"},
    };
    for (const Case& c : cases) {
        startRun();
        Tables t;
        t.vcstat = c.vcstat;
        ErrMsg err;
        prepareCondensed(t.prep(c.numcvc, c.numbvc), err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_EQ(t.cvcnin, V(2, -1));
        EXPECT_EQ(t.cvclvn, std::vector<std::string>(2, "?"));
    }
}

// After an earlier attempt left list entries, the whole-model choices leave
// both lists empty: a list read with the lengths left over would name
// components of a closure that no longer exists.
TEST_F(DriverPrep, WholeModelChoicesEmptyTheLists)
{
    const V ncp{6, 3};
    V exo{2, 1}, endo{4, 2};
    std::int32_t exLength = 3, endLength = 6;
    wholeClosure('x', 2, ncp, exo, endo, exLength, endLength);
    EXPECT_EQ(exo, ncp);
    EXPECT_EQ(endo, (V{0, 0}));
    EXPECT_EQ(exLength, 0);
    EXPECT_EQ(endLength, 0);
    exLength = 3;
    endLength = 6;
    wholeClosure('n', 2, ncp, exo, endo, exLength, endLength);
    EXPECT_EQ(endo, ncp);
    EXPECT_EQ(exLength + endLength, 0);
    // The lists now agree with the counts: the map has every component "n".
    std::string map(9, '?');
    ErrMsg err;
    ssltc('x', 'n', exo, {}, ncp, 9, 2, map, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(map, "nnnnnnnnn");
}

}  // namespace
}  // namespace closure
