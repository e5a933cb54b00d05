#include "results/simulationsetup.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqun1.hpp"
#include "closure/tests/support/toykit.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "results/cndwork.hpp"
#include "results/tests/support/headerlisting.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;
using V = std::vector<std::int32_t>;

// The closure toy's result variables p (c, 6), q (c, 3), g (c, 1), b (b, 3),
// $cp1_e, $cp1_d, $cp1_lb (c, 3 each) and $del_Comp (c, 1).  The closure:
// p, q 1 and 3 and g exogenous, p 1 and 2 and g shocked; the rest
// endogenous.
class PqssimTest : public closure::testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        auto& m = tables::hsinc1();
        m.numbvc = 0;
        for (std::int32_t v = 1; v <= m.numvc; ++v) {
            if (m.vcstat(v) != 'c' && m.vcstat(v) != 'b') continue;
            ++m.numbvc;
            m.bvcnam(m.numbvc) = m.vcnam(v);
            m.bvcncp(m.numbvc) = m.ncp(v);
        }
        blocks::pqmemwf().cndwkfil = services::padded(tempPath("run.cdk"), 512);
    }

    ErrMsg setUp(const services::testing::Lines& statements, std::int32_t calculations, std::string_view analysis = {})
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        unit_ = harray::testing::openUnit(tempPath("run.sl4"), true);
        blocks::pqun1()(12) = unit_;
        results::SimulationSetUp s;
        s.solutionUnit = unit_;
        s.exogenous = {exoCounts_, 2, exoList_};
        s.endogenous = {endoCounts_, 1, endoList_};
        s.shocked = {shockCounts_, 2, shockList_};
        s.shocks = shocks_;
        s.mmlist = 40;
        s.mmcomp = 20;
        s.method = {"gragg", calculations, steps_, 1, 0};
        s.analysis = analysis;
        results::pqssim(s, err);
        return err;
    }

    const V exoCounts_{6, 2, 1, 0, 0, 0, 0}, exoList_{1, 3};
    const V endoCounts_{0, 1, 0, 3, 3, 3, 1}, endoList_{2};
    const V shockCounts_{2, 0, 1, 0, 0, 0, 0}, shockList_{1, 2};
    const std::vector<float> shocks_{0.1f, 0.2f, 0.3f};
    const V steps_{2, 4, 6};
    int unit_ = 0;
};

// Without a statement every endogenous component is cumulatively retained
// and, with three calculations, XAC-retained; both lists go to the CND
// work file and the top to the Solution file.
TEST_F(PqssimTest, DefaultsRetainEveryEndogenousComponent)
{
    ErrMsg err = setUp({"verbal description = a test ;"}, 3);
    ASSERT_OK(err) << terminalText();
    harray::testing::closeUnit(unit_);
    EXPECT_TRUE(terminalHas(" CUMULATIVELY-RETAINED ENDOGENOUS")) << terminalText();
    V counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("CMND", counts, list, listed, err);
    ASSERT_OK(err);
    const V expected{0, 1, 0, 3, 3, 3, 3, 1};   // b wholly endogenous
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(V(list.begin(), list.begin() + listed), (V{2}));
    results::rdcndwk("SLXR", counts, list, listed, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(tables::hsinc1().tcndr, 14);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.front().name, "VCNM");
    EXPECT_EQ(layout.back().name, "VCST");
}

TEST_F(PqssimTest, StatementsChooseAndOneCalculationKeepsNoXacList)
{
    ErrMsg err = setUp({"verbal description = a test ;", "cumulatively-retained endogenous b ;"}, 1);
    ASSERT_OK(err) << terminalText();
    harray::testing::closeUnit(unit_);
    V counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("CMND", counts, list, listed, err);
    ASSERT_OK(err);
    EXPECT_EQ(counts, (V{0, 0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(results::cndwk().slxoncndwk, 0);
}

TEST_F(PqssimTest, ClosureAnalysisEndsTheRunWithAKeptFile)
{
    ErrMsg err = setUp({"verbal description = a test ;"}, 1, "analyse-closure");
    EXPECT_TRUE(err.startsWith("E-Solution contains closure and zero endogenous values")) << err.text();
    EXPECT_EQ(blocks::pqlg1()(blocks::lg1::kSolutionComplete), 1);
    const auto layout = results::testing::listHeaderLayout(tempPath("run.sl4"));
    ASSERT_FALSE(layout.empty());
    EXPECT_EQ(layout.back().name, "ANCL");
    EXPECT_EQ(blocks::pqmemwf().iscndwkfil, 0);
}

}  // namespace
