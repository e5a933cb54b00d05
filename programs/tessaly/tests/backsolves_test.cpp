// tessaly's backsolves (m00030 to m00032): hand values where every term
// of a long formula shows (S01331's 31 terms, S01330), the government's
// demands and price index by hand, the zero-GOVEXP rule of the four
// dividing backsolves with its report, an empty set of commodities, the
// group stopping at the first failing driver, the progress lines and the
// check of the arrays against their views.
#include "programs/tessaly/backsolves.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "harray/splitarrays.hpp"
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/simphases.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using tessaly::testing::c;
using tessaly::testing::v;

void fillCoefficient(int csno, float x) { tessaly::storage().real(csno).fill(x); }
void fillVariable(int vcno, float x) { tessaly::variables().array(vcno).fill(x); }

class TessalyBacksolves : public tessaly::testing::SimulationPhases {
protected:
    void SetUp() override
    {
        SimulationPhases::SetUp();
        ErrMsg err;
        tables::allvc(tessaly::kNumVariables + 1, err);
        ASSERT_OK(err);
        blocks::pqincf() = {1, 0.0f};
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        statements::statementServices().pqwcvv = [](std::string_view, std::int32_t, int, std::string_view,
                                                     std::string_view, ErrMsg&) {};
    }
    void TearDown() override
    {
        statements::statementServices().zvatc2 = nullptr;
        statements::statementServices().pqwcvv = nullptr;
        SimulationPhases::TearDown();
    }

    // The three drivers as the main program calls them, each reading past
    // its groups; the first error stops the group.  The drivers run.
    std::vector<std::string> runGroup(ErrMsg& err)
    {
        openStatements(60);
        std::vector<std::string> ran;
        driver::BacksolveArguments args;
        for (const auto& d : tessaly::backsolveDrivers()) {
            ran.emplace_back(d.tag);
            d.run(args, err);
            if (err.isError()) break;
        }
        return ran;
    }

    // A statement file whose group `at` (from 1) holds the expression
    // -VGA(XX01, r) / GOVEXP(r), the others one token each.
    void openWithDivision(int groups, int at)
    {
        const std::string path = tempPath("division" + std::to_string(++files_) + ".axs");
        int u = attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                           services::FileForm::Unformatted);
        using statements::testing::I;
        for (int g = 1; g <= groups; ++g) {
            statements::testing::TokenListBuilder b;
            if (g == at)
                b.op("BEQ").token("vv", 1).op(":=").op("-").cs(34, {I(3), I(2)}).op("/").cs(35, {I(2)}).op("EEQ");
            else
                b.op(";");
            const std::vector<std::string> recs = b.texts();
            ErrMsg err;
            harray::wr1c1b(u, recs, 4, 1, static_cast<std::int32_t>(recs.size()), 1000, "    ", err);
            ASSERT_OK(err);
        }
        services::IoStatus st;
        (void)services::closeUnit(u, true, st);
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    }

    int files_ = 0;
};

// Every set of one element and every array 1: each of S01331's 31 terms
// is 1, f = 0.01 or 0 as its weights make it (T1, T4, T6, T9, T10 and T11
// subtract f; T16 and T27 add 0.01; T25 and T26 vanish with c00071 = 1),
// so cntalleffr = -(21 - 0.04); one term lost or turned over moves it by
// 0.01 at least.
TEST_F(TessalyBacksolves, AllEffectsAddTheirThirtyOneTermsWithTheirSigns)
{
    for (int s = 1; s <= kSets; ++s) size(s, 1);
    allocate(1.0f);
    for (int s = 1; s <= kSubsets; ++s) map(s, {1});
    ErrMsg err;
    const auto ran = runGroup(err);
    ASSERT_OK(err);
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_NEAR(v(213, 1), -20.96f, 1e-4f);
    // cnttotr: -(1 - f + f + 1 - f + f - f + f + 1) = -3.
    EXPECT_NEAR(v(215, 1), -3.0f, 1e-5f);
    // The members reading earlier backsolves: ptrans = (pt - atmfsd) VTFSD_MSH
    // with atmfsd = 4; pms = v102 + v103 + pcif.
    EXPECT_EQ(v(106, 1, 1, 1, 1), 4.0f);
    EXPECT_EQ(v(112, 1, 1, 1), -3.0f);
    EXPECT_EQ(v(24, 1, 1, 1), 2.0f + v(26, 1, 1, 1));
    // pf = -(-0 pm - pim - 0 tfd - tfm) = 2 with FMSHR = 1; qf reads it:
    // -(-ps - qo + pf) = 0.
    EXPECT_EQ(v(65, 1, 1, 1), 2.0f);
    EXPECT_EQ(v(66, 1, 1, 1), 0.0f);
    // pg = 1, pgov = VGA/GOVEXP pg = 1, qg = -(-1 - 1 + 1 + (-1)(1)) = 2.
    EXPECT_EQ(v(52, 1, 1), 1.0f);
    EXPECT_EQ(v(33, 1), 1.0f);
    EXPECT_EQ(v(53, 1, 1), 2.0f);
}

// One region and two commodities: y = VGA/GOVEXP is (0.25, 0.75); pg, pgov
// and qg as written, with pg's sector prices through M9(M3(i)).
TEST_F(TessalyBacksolves, GovernmentPricesAndDemandsByHand)
{
    size(1, 1);
    allocate();
    c(63, 1, 1) = 0.25f, c(63, 2, 1) = 0.5f;   // GMSHR
    c(34, 1, 1) = 1.0f, c(34, 2, 1) = 3.0f;    // VGA
    c(35, 1) = 4.0f;                           // GOVEXP
    // pm over set 9; M3 and M9 reverse: commodity 1 reads pm(1), 2 reads pm(2)
    // (M9(M3(1)) = M9(2) = 1).
    v(5, 1, 1) = 2.0f, v(5, 2, 1) = 4.0f;
    v(8, 1, 1) = 1.0f, v(8, 2, 1) = 2.0f;     // pim
    v(30, 1) = 0.5f;                           // pop
    v(35, 1) = 0.25f;                          // ug
    ErrMsg err;
    runGroup(err);
    ASSERT_OK(err);
    EXPECT_EQ(v(52, 1, 1), 1.75f);   // 0.75 * 2 + 0.25 * 1
    EXPECT_EQ(v(52, 2, 1), 3.0f);    // 0.5 * 4 + 0.5 * 2
    EXPECT_EQ(v(33, 1), 2.6875f);    // 0.25 * 1.75 + 0.75 * 3
    // qg(i) = -(-pop - ug + pg(i) - 2.6875)
    EXPECT_EQ(v(53, 1, 1), 1.6875f);
    EXPECT_EQ(v(53, 2, 1), 0.4375f);
    EXPECT_EQ(v(6, 2, 1), 2.0f);     // pgm = pim
    EXPECT_EQ(v(3, 1, 1), 2.0f);     // pgd = pm(M9(M3(1)))
    EXPECT_EQ(services::trimmed(statements::aritherror().currentAction), "backsolve for variable \"pgov\"");
}

// A zero GOVEXP(r): the routine writes every element with the quotient 1,
// records its first zero divisor (division 1, element 1 of set 2, the
// region r) and reports "E-Division by zero" after its loops; the later
// backsolves are not computed.  -0.0 is refused like 0.0; a NaN is divided
// by.
TEST_F(TessalyBacksolves, ZeroGovexpStopsTheDividingBacksolve)
{
    struct Case {
        const char* name;
        const char* tag;
        const char* driver;
        int first;      // the first driver run (0: m00030, 2: m00032)
        int group;      // of that driver's and the later ones'
        float zero;
        const char* region;   // its index name in the record
        int written, untouched;
    };
    const Case cases[] = {
        {"S01338 at 0.0", "S01338", "M00030", 0, 15, 0.0f, "r", 206, 205},
        {"S01338 at -0.0", "S01338", "M00030", 0, 15, -0.0f, "r", 206, 205},
        // m00030 would stop first: m00032 alone.
        {"S01378 at 0.0", "S01378", "M00032", 2, 5, 0.0f, "s", 7, 52},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        allocate(1.0f);
        c(35, 2) = k.zero;
        fillVariable(k.written, -99.0f);
        fillVariable(k.untouched, -99.0f);
        openWithDivision(60, k.group);
        statements::aritherror() = {};
        ErrMsg err;
        driver::BacksolveArguments args;
        const auto& group = tessaly::backsolveDrivers();
        for (std::size_t d = static_cast<std::size_t>(k.first); d < group.size(); ++d) {
            group[d].run(args, err);
            if (err.isError()) break;
        }
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find("E-Division by zero"), std::string::npos) << err.text();
        for (float x : tessaly::variables().array(k.written)) EXPECT_NE(x, -99.0f);
        for (float x : tessaly::variables().array(k.untouched)) EXPECT_EQ(x, -99.0f);
        const auto& a = statements::aritherror();
        EXPECT_EQ(a.errorDivNo, 1);
        EXPECT_EQ(a.errorRVal2, 0.0f);
        ASSERT_EQ(a.numActiveInd, 3);
        const std::pair<std::string, std::int32_t> indices[] = {{"i", 1}, {k.region, 2}, {"XX01", 1}};
        const std::int32_t sets[] = {2, 1, 2};
        for (std::size_t d = 0; d < 3; ++d) {
            EXPECT_EQ(services::trimmed(a.errorIndName[d]), indices[d].first);
            EXPECT_EQ(a.errorIndVal[d], indices[d].second);
            EXPECT_EQ(a.errorIndSetNo[d], sets[d]);
        }
        EXPECT_TRUE(terminalHas(std::string("(ERROR RETURN FROM ROUTINE: ") + k.tag + ")")) << terminalText();
        EXPECT_TRUE(terminalHas(std::string("(ERROR RETURN FROM ROUTINE: ") + k.driver + ")")) << terminalText();
    }
    // S01338's numerator is -(a VGA) with a = 0.01 IGTAX EVSCALFACT = 0.01.
    EXPECT_EQ(statements::aritherror().errorRVal1, -1.0f);   // S01378: -VGA
}

TEST_F(TessalyBacksolves, ANanGovexpIsDividedBy)
{
    allocate(1.0f);
    c(35, 2) = std::numeric_limits<float>::quiet_NaN();
    ErrMsg err;
    runGroup(err);
    EXPECT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(std::isnan(v(33, 2)));   // pgov(2)
    EXPECT_EQ(v(33, 1), 2.0f);           // pgov(1) = 2 * (1/1) * 1
}

// No commodities: no division is made, the variables over (2, 1) have no
// elements and pgov is 0 in every region whatever GOVEXP is.
TEST_F(TessalyBacksolves, AnEmptySetOfCommoditiesGivesPgovZero)
{
    size(2, 0);
    allocate(1.0f);
    fillCoefficient(35, 0.0f);
    fillVariable(33, -99.0f);
    ErrMsg err;
    runGroup(err);
    ASSERT_OK(err);
    for (float x : tessaly::variables().array(33)) EXPECT_EQ(x, 0.0f);
    // cntqgdr sums over nothing.
    for (float x : tessaly::variables().array(207)) EXPECT_EQ(x, 0.0f);
}

// A variable allocated smaller than the view the present sets give it
// would be written past its end: an internal error naming it; the failing
// driver stops the group, so the next is never called.
TEST_F(TessalyBacksolves, AnArraySmallerThanItsViewStopsTheGroup)
{
    allocate(1.0f);
    ASSERT_TRUE(tessaly::variables().array(26).allocate({2, 2, 1}));   // pcif over (2, 1, 1) wants 8
    fillVariable(12, -99.0f);                                          // qpm, m00032's first
    ErrMsg err;
    const auto ran = runGroup(err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Variable 26 smaller than its sets");
    EXPECT_EQ(ran, (std::vector<std::string>{"M00030", "M00031"}));
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: S01356)")) << terminalText();
    for (float x : tessaly::variables().array(12)) EXPECT_EQ(x, -99.0f);
}

// With progress lines on, one line per backsolve just before it runs: 60,
// from cnttech_amsirs to pgov.
TEST_F(TessalyBacksolves, ProgressLinesNameEachVariableAndEquation)
{
    allocate(1.0f);
    tables::hsinc1().echo1 = true;
    ErrMsg err;
    runGroup(err);
    ASSERT_OK(err);
    const std::string out = terminalText();
    std::size_t lines = 0;
    for (std::size_t at = out.find(" Backsolving for variable '"); at != std::string::npos;
         at = out.find(" Backsolving for variable '", at + 1))
        ++lines;
    EXPECT_EQ(lines, 60u);
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'cnttech_amsirs' using equation 'cont_ev_tech_amsirs'")) << out;
    EXPECT_TRUE(terminalHas(" Backsolving for variable 'pgov' using equation 'gpriceindex'")) << out;
}

// The mappings are checked before the first backsolve: a subset of other
// sets would address pm out of its bounds.
TEST_F(TessalyBacksolves, ASubsetOfOtherSetsStopsTheDriverFirst)
{
    allocate(1.0f);
    tables::hsinc5().ssbgsn(9) = 8;
    ErrMsg err;
    runGroup(err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Subset 9 maps 7 in 8, not 7 in 9");
    EXPECT_FALSE(terminalHas("S01324")) << terminalText();
}

// The tables: 25, 25 and 10 backsolves in decreasing statement number,
// 842 down to 242, the tags in sequence.
TEST(TessalyBacksolveTables, HoldTheSixtyInDecreasingStatementNumber)
{
    const driver::BacksolveDriver* tables[] = {&tessaly::m00030Table(), &tessaly::m00031Table(),
                                               &tessaly::m00032Table()};
    const std::size_t counts[] = {25, 25, 10};
    int tag = 1324;
    std::int32_t last = 843;
    for (int d = 0; d < 3; ++d) {
        ASSERT_EQ(tables[d]->rows.size(), counts[d]);
        for (const auto& r : tables[d]->rows) {
            EXPECT_EQ(r.statement.tag, "S0" + std::to_string(tag++));
            EXPECT_LT(r.statement.ig, last) << r.statement.tag;
            last = r.statement.ig;
        }
    }
    EXPECT_EQ(last, 242);
}

}  // namespace
