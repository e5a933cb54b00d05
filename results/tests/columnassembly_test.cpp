/*
 * Checks how results::pqpbu builds one solution column at a time from the condensed solution and
 * the shocks, and spreads it into the variable storage. The fixture fills the shared hsinc1 and
 * hsinc5 tables with small numbers, so a result can be followed from cumcol and shock to VC. The
 * tests take the subtotal column before the total; the later test also keeps copies and a work
 * file for a redone step. Tables and work file carry state from call to call, so the order of the
 * calls within a test matters.
 */
#include "results/columnassembly.hpp"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cpdbl1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog5.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

// The kit's condensed variable VC (3 components): component 1 and 3
// endogenous, component 2 exogenous and shocked by 0.5; one subtotal,
// whose shocks include that one.  Results layout: VC and VB, 9 entries.
class PqpbuTest : public modelaccess::testing::ModelKitFixture {
protected:
    void SetUp() override
    {
        ModelKitFixture::SetUp();
        storage.allocateAll();
        auto& m = tables::hsinc1();
        auto& h = tables::hsinc5();
        ASSERT_EQ(m.numcvc, 1);
        m.cvcncp(1) = 3;
        m.endcmp(1) = 2;
        m.excmp(1) = 1;
        m.shcomp(1) = 1;
        m.totcol = 3;
        m.totrow = 2;
        h.mmncol = 4;
        h.mbncol = 10;
        ASSERT_TRUE(h.endlst.allocate({4}));
        ASSERT_TRUE(h.exlst.allocate({4}));
        ASSERT_TRUE(h.shlst.allocate({4}));
        ASSERT_TRUE(h.shock.allocate({2}));
        // endlst turns a row of cumcol into a component of VC: row 1 goes to component 1 and row 2
        // to component 3. exlst does the same on the exogenous side, so shock(1) lands in
        // component 2.
        h.endlst(1) = 1;
        h.endlst(2) = 3;
        h.exlst(1) = 2;
        h.shlst(1) = 2;
        h.shock(1) = 0.5f;
        ASSERT_TRUE(h.cumcol.allocate({3, 2}));
        // Column 1 is the total and column 2 is subtotal 1, so the total gives VC = 7, 0.5, 9 and
        // the subtotal gives 1, 0.5, 2.
        h.cumcol(1, 1) = 7.0f;
        h.cumcol(2, 1) = 9.0f;
        h.cumcol(1, 2) = 1.0f;
        h.cumcol(2, 2) = 2.0f;
        ASSERT_TRUE(h.shenv.allocate({4, 2}, ' '));
        h.shenv(1, 1) = 'n';
        h.shenv(2, 1) = 's';
        h.shenv(3, 1) = 'n';
        h.shenv(2, 2) = 's';
        ASSERT_TRUE(h.fulsol.allocate({4}, -1.0f));
        ASSERT_TRUE(h.mstsol.allocate({10, 2, 1}));
        ASSERT_TRUE(h.cpfsol.allocate({4}));
        ASSERT_TRUE(h.cpmsol.allocate({10}));
        // The subtotal's column is the negative of the total's, so a value restored from the wrong
        // column shows by its sign.
        for (int i = 1; i <= 10; ++i) {
            h.mstsol(i, 1, 1) = static_cast<float>(i);
            h.mstsol(i, 2, 1) = static_cast<float>(-i);
        }
    }

    std::vector<float> vc() { return {storage.variable(kit.vc).begin(), storage.variable(kit.vc).end()}; }
};

TEST_F(PqpbuTest, ColumnsAreAssembledIntoTheVariableStorage)
{
    ErrMsg err;
    results::pqpbu({1, 1, 2, 1}, err);   // subtotal 1 first, as the main program takes them
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(tables::hsinc5().tbcol, 9);
    EXPECT_EQ(vc(), (std::vector<float>{1.0f, 0.5f, 2.0f}));
    results::pqpbu({1, 1, 1, 1}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(vc(), (std::vector<float>{7.0f, 0.5f, 9.0f}));

    tables::hsinc5().shenv(2, 2) = ' ';   // the shock is not the subtotal's
    results::pqpbu({1, 2, 2, 1}, err);
    ASSERT_OK(err);
    // Component 2 must be written as 0 here; leaving it alone would keep the 0.5 that the total's
    // call put into the storage.
    EXPECT_EQ(vc(), (std::vector<float>{1.0f, 0.0f, 2.0f}));
}

// The approximate run keeps each column; a redone step restores the
// results at its start and scales the kept solution by the fraction.
TEST_F(PqpbuTest, RedoneStepsComeBackFromTheirCopies)
{
    auto& h = tables::hsinc5();
    const int css = harray::testing::openUnit(tempPath("run.css"), true, false);
    blocks::cplog1().keepIntermediate = 1;
    blocks::cplog5().redoSteps = 1;
    ErrMsg err;
    results::pqpbu({1, 1, 2, 1, css, true}, err);
    ASSERT_OK(err) << terminalText();
    results::pqpbu({1, 1, 1, 1, css, true}, err);
    ASSERT_OK(err) << terminalText();
    // The total was assembled last, and the copies hold its values: 9 from cumcol(2, 1) and 4 from
    // mstsol(4, 1, 1).
    EXPECT_EQ(h.cpfsol(3), 9.0f);
    EXPECT_EQ(h.cpmsol(4), 4.0f);

    // Both columns are spoiled on purpose, so the 4 and -4 expected below must come from what was
    // kept and not from mstsol itself.
    h.mstsol(4, 1, 1) = 99.0f;
    h.mstsol(4, 2, 1) = 99.0f;
    blocks::cplog2().word1 = 1;
    blocks::cpdbl1().part = 0.5;
    // The redone calls go through the work file again from its start, so they take subtotal and
    // total in the same order as the first run.
    services::zvrew(css, err);
    ASSERT_OK(err);
    results::pqpbu({1, 2, 2, 1, css, true}, err);
    ASSERT_OK(err) << terminalText();
    // Half of the kept 1, 0.5, 2, because part is 0.5. The total further down is halved in the
    // same way from 7, 0.5, 9.
    EXPECT_EQ(vc(), (std::vector<float>{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(h.mstsol(4, 2, 1), -4.0f);
    results::pqpbu({1, 2, 1, 1, css, true}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(vc(), (std::vector<float>{3.5f, 0.25f, 4.5f}));
    EXPECT_EQ(h.mstsol(4, 1, 1), 4.0f);

    // The debug comparison: subtotal 1 kept as the approximate solution
    // must equal the full one, and a NaN differs.
    services::pqdebg()(131) = 1;
    services::zvrew(css, err);
    results::pqpbu({1, 3, 2, 1, css, true}, err);
    EXPECT_TRUE(err.startsWith("E-FULSOL (subtotal 1) and CPFSOL are different")) << err.text();
    EXPECT_TRUE(terminalHas("FULSOL,CPFSOL differ at position 1.")) << terminalText();

    // These three are the subtotal's own full values, so the first comparison passes and the one
    // of cpmsol is reached. A NaN is unequal to every number and has to count as a difference.
    h.cpfsol(1) = 1.0f;
    h.cpfsol(2) = 0.5f;
    h.cpfsol(3) = 2.0f;
    h.cpmsol(1) = std::numeric_limits<float>::quiet_NaN();
    services::zvrew(css, err);
    results::pqpbu({1, 3, 2, 1, css, true}, err);
    EXPECT_TRUE(err.startsWith("E-MSTSOL (subtotal 1) and CPMSOL are different")) << err.text();

    // The last argument tells pqpbu whether the work file is open: the unit itself is still open
    // here, and the call is refused all the same.
    results::pqpbu({1, 3, 2, 1, css, false}, err);
    EXPECT_TRUE(err.startsWith("E-Expect Current step subtotals work file (CSTSUN) to be open")) << err.text();
    harray::testing::closeUnit(css);
}

}  // namespace
