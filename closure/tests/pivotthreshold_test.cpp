// The pivot threshold U: from the Command file (clamped, with the warning)
// or the terminal, stored in single precision as word 18 of pqpf1.
#include <string>

#include <gtest/gtest.h>

#include "blocks/pqpf1.hpp"
#include "closure/pivotthreshold.hpp"
#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class PivotThreshold : public command::testing::CmfFixture {};

TEST_F(PivotThreshold, FromTheCommandFile)
{
    struct Case {
        Lines statements;
        float u;
        bool warned;
        std::string shown;
    };
    const Case cases[] = {
        {{"Harwell parameter = 0 ;"}, 0.01f, true, "9.99999978E-03"},
        {{"Harwell parameter = 1.5 ;"}, 1.0f, true, "1.0000000"},
        {{"Harwell parameter = 0.5 ;"}, 0.5f, false, "0.5000000"},
        {{"Harwell parameter = 1 ;"}, 1.0f, false, "1.0000000"},
        {{"Harwell parameter = 0.01 ;"}, 0.01f, false, "9.99999978E-03"},
        {{"verbal description = none ;"}, 0.1f, false, "0.1000000"},   // no statement: the default, unchecked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        ASSERT_OK(load(c.statements));
        services::zvscmf(1);
        blocks::pqpf1().pivotThreshold = -7.0f;
        clearOutput();
        ErrMsg err;
        xqusp(0, err);
        EXPECT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(blocks::pqpf1().pivotThreshold, c.u);
        EXPECT_EQ(err.isWarning(), c.warned);
        if (c.warned) {
            EXPECT_TRUE(err.startsWith("W-U must be between 0.01 and one"));
            EXPECT_TRUE(terminalHas("  %%WARNING:  value of U must be between 0.01 and one.")) << terminalText();
        }
        EXPECT_TRUE(terminalHas(" (Value of Harwell parameter U to be used is  " + c.shown)) << terminalText();
    }
}

TEST_F(PivotThreshold, AskedAtTheTerminal)
{
    command::install();
    services::zvscmf(0);
    typeLines({"0.25"});
    ErrMsg err;
    xqusp(0, err);
    ASSERT_OK(err);
    EXPECT_EQ(blocks::pqpf1().pivotThreshold, 0.25f);
    EXPECT_TRUE(terminalHas("Type in the value of the Harwell parameter for the sparse matrix routines."))
        << terminalText();
    services::setCommandFileServices({});
}

TEST_F(PivotThreshold, ClampIsSinglePrecision)
{
    bool clamped = false;
    EXPECT_EQ(clampPivotThreshold(0.0099999f, clamped), 0.01f);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(clampPivotThreshold(1.0000001f, clamped), 1.0f);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(clampPivotThreshold(0.01f, clamped), 0.01f);
    EXPECT_FALSE(clamped);
}

}  // namespace
}  // namespace closure
