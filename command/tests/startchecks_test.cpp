#include "command/startchecks.hpp"

#include <gtest/gtest.h>

#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class StartChecksTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
    }
};

TEST_F(StartChecksTest, ListsWhatTheRunCanDo)
{
    ErrMsg err;
    qbcdpd(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, err);
    EXPECT_OK(err);
    EXPECT_EQ(terminal(), (Lines{"      o can produce 2 DISPLAYs", "      o can carry out 1 WRITEs"}));
    clearOutput();
    qbcdpd(0, 5, 3, 4, 0, 0, 0, 0, 1, 1, 1, err);
    EXPECT_EQ(terminal(), (Lines{"      o can create the Equations file (for the condensed system)",
                                 "      o can carry out multi-step simulations"}));
}

TEST_F(StartChecksTest, IdleRunStopsUnlessSomethingIsStillWritten)
{
    ErrMsg err;
    qbcdpd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("     o can carry out no actions (as yet)"));
    qbcdpd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, err);
    EXPECT_EQ(err.trimmed(), "E-No actions to carry out");
    EXPECT_TRUE(terminalHas("Stopping because are no actions to carry out."));
}

TEST_F(StartChecksTest, AutomaticAccuracyRefusals)
{
    struct Case {
        int newton, lmc, nud;
        char ssl, sup;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, 0, 'n', 'n', "E-Aut acc and Newton incompatible"},
        {0, 1, 1, 'n', 'n', "E-Aut acc and low memory options incompatible"},
        {0, 0, 0, 'n', 'n', "E-Aut acc and NUD incompatible"},
        {0, 0, 1, 'l', 'n', "E-Aut acc and SUP,SSL incompatible"},
        {0, 0, 1, 'n', 'n', ""},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        pqcaa(c.newton, c.lmc, 0, 0, 0, c.nud, c.ssl, c.sup, err);
        EXPECT_EQ(err.trimmed(), c.message);
    }
}

}  // namespace
}  // namespace command
