// The shocks of one pass: the partition rules of percentage-change and
// change shocks over steps, subintervals and calculations, the checks made
// once per simulation, the Newton shock, and the preparation of a pass from
// the shock work file and the subtotals file.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cpch1.hpp"
#include "blocks/cplog1.hpp"
#include "closure/passshocks.hpp"
#include "closure/shockfile.hpp"
#include "closure/subtotals.hpp"
#include "harray/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using V = std::vector<std::int32_t>;
using F = std::vector<float>;

class PassShocks : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        harray::install();
        enterTempDir();
    }
    // One shock each of a percentage-change, a change and an "n" variable.
    F partition(float total, PassPosition at, AccuracyShare aa = {}, ErrMsg* out = nullptr)
    {
        F shock{total, total, total};
        ErrMsg err;
        pqpshk(at, variables(), 3, shock, aa, err);
        if (out != nullptr) *out = err;
        else EXPECT_OK(err);
        return shock;
    }
    PassShockVariables variables() const { return {3, names, kinds, shocked}; }
    static PassPosition steps(std::int32_t n, std::int32_t k, std::int32_t nsub = 1, std::int32_t isub = 1)
    {
        PassPosition p;
        p.steps = n;
        p.step = k;
        p.pass = k;
        p.subintervals = nsub;
        p.subinterval = isub;
        p.calculationSteps = {n, 1, 1};
        return p;
    }

    std::vector<std::string> names{padded("pv", 15), padded("cv", 15), padded("nv", 15)};
    std::vector<char> kinds{'p', 'c', 'n'};
    V shocked{1, 1, 1};
};

TEST_F(PassShocks, EqualStepsOfTheLevelsValue)
{
    // A percentage shock of 10 over 4 Euler steps: 100 x 10 / (400 + 10 (k - 1)),
    // which compounds to 10 per cent; a change of 10 gives 2.5 each pass.
    for (std::int32_t k = 1; k <= 4; ++k) {
        const F s = partition(10.0f, steps(4, k));
        EXPECT_EQ(s[0], static_cast<float>(1000.0 / (400.0 + 10.0 * (k - 1)))) << k;
        EXPECT_EQ(s[1], 2.5f);
        EXPECT_EQ(s[2], 10.0f);
    }
    EXPECT_NEAR(partition(10.0f, steps(4, 2))[0], 2.4390f, 1e-4f);
    EXPECT_NEAR(partition(10.0f, steps(4, 3))[0], 2.3810f, 1e-4f);
    EXPECT_NEAR(partition(10.0f, steps(4, 4))[0], 2.3256f, 1e-4f);
    double level = 100.0;
    for (std::int32_t k = 1; k <= 4; ++k) level *= 1.0 + partition(10.0f, steps(4, k))[0] / 100.0;
    EXPECT_NEAR(level, 110.0, 1e-4);

    // Two subintervals of 4 steps: pass k of subinterval 2 continues from
    // where subinterval 1 ended; a change gives 1.25 a pass.
    for (std::int32_t k = 1; k <= 4; ++k) {
        const F s = partition(10.0f, steps(4, k, 2, 2));
        EXPECT_EQ(s[0], static_cast<float>(1000.0 / (800.0 + 10.0 * (4 + k - 1)))) << k;
        EXPECT_EQ(s[1], 1.25f);
    }

    // Debug option 43 compounds equal percentage changes, the exponent in
    // single precision.
    services::pqdebg()(43) = 1;
    const float compounded = partition(10.0f, steps(4, 3))[0];
    EXPECT_EQ(compounded, static_cast<float>(100.0 * (std::pow(1.1, static_cast<double>(0.25f)) - 1.0)));
    EXPECT_NEAR(compounded, 2.4114f, 1e-4f);
}

TEST_F(PassShocks, AutomaticAccuracyAndComplementarityRows)
{
    // Automatic accuracy: the subinterval is L of the whole, after F of it.
    AccuracyShare aa{true, 0.25, 0.5};
    F s = partition(10.0f, steps(4, 2), aa);
    EXPECT_EQ(s[0], static_cast<float>(100.0 * 10.0 * 0.5 / 4.0 / (100.0 + 10.0 * 0.25 + 10.0 * 0.5 * 1.0 / 4.0)));
    EXPECT_EQ(s[1], static_cast<float>(10.0 * 0.5 / 4.0));
    // Complementarity shocks already cover what is left.
    blocks::cplog1().word1 = 1;
    s = partition(10.0f, steps(4, 2), aa);
    EXPECT_EQ(s[0], static_cast<float>(100.0 * 10.0 / 4.0 / (100.0 + 10.0 * 1.0 / 4.0)));
    s = partition(10.0f, steps(4, 2, 2, 2));
    EXPECT_EQ(s[0], static_cast<float>(1000.0 / (400.0 + 10.0)));
    EXPECT_EQ(s[1], 2.5f);
    // Automatic accuracy with a zero levels value before the substep.
    ErrMsg err;
    partition(-400.0f, steps(4, 2), {true, 0.0, 1.0}, &err);
    EXPECT_EQ(err.trimmed(), "E-Partition shock error");
    EXPECT_TRUE(terminalHas("Levels value is zero before this substep."));
}

TEST_F(PassShocks, PercentShocksThatCannotBeSplit)
{
    struct Case {
        const char* name;
        float shock;
        std::int32_t subintervals;
        const char* method;
        std::vector<std::string> lines;   // what the refusal must say
    };
    const Case cases[] = {
        // The levels value would be zero at the start of pass 3.
        {"-200, 4 steps", -200.0f, 1, "euler ",
         {"after 2 passes of the 4-pass simulation.", "percentage-change variable on pass number 3."}},
        // Over two subintervals the zero falls on pass 1 of subinterval 2,
        // which is checked as well (unchecked it divided by zero there).
        {"-200, 2 subintervals", -200.0f, 2, "euler ",
         {"levels) during subinterval number 2,", "after 0 passes of the 4-pass simulation.",
          "percentage-change variable on pass number 1."}},
        // Gragg's extra pass meets the zero of -100 and names the midpoint method.
        {"-100, Gragg", -100.0f, 1, "gragg ",
         {"after 4 passes of the 5-pass simulation.", "midpoint method rather than Gragg's method."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearOutput();
        services::assign(blocks::cpch1().method, c.method);
        ErrMsg err;
        partition(c.shock, steps(4, 1, c.subintervals), {}, &err);
        EXPECT_EQ(err.trimmed(), "E-Will not be able to partition shock");
        EXPECT_TRUE(terminalHas("would result in that variable being exactly zero (in"));
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }
    // -100 with Euler meets no zero before the last pass, which gets -100.
    services::assign(blocks::cpch1().method, "euler ");
    EXPECT_EQ(partition(-100.0f, steps(4, 1))[0], -25.0f);
    EXPECT_EQ(partition(-100.0f, steps(4, 4))[0], -100.0f);

    // Past the checks (a later subinterval), a zero denominator is still
    // refused with the partition error, never an infinite shock.
    clearOutput();
    ErrMsg err;
    partition(-200.0f, steps(4, 1, 2, 2), {}, &err);
    EXPECT_EQ(err.trimmed(), "E-Partition shock error");
    EXPECT_TRUE(terminalHas("Error partitioning shock."));
    EXPECT_TRUE(terminalHas("Levels value is zero before this subinterval."));
}

TEST_F(PassShocks, GraggLastStepCloseToZero)
{
    services::assign(blocks::cpch1().method, "gragg ");
    struct Case {
        float shock;
        std::int32_t steps;
        bool refused;
    };
    const Case cases[] = {
        {-99.96f, 4, false},   // S about 62499
        {-99.96f, 1, true},    // S about 249994
        {-99.95f, 1, false},   // S about 199988: the single-precision shock is -99.949997
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        clearOutput();
        ErrMsg err;
        partition(c.shock, steps(c.steps, 1), {}, &err);
        if (c.refused) {
            EXPECT_EQ(err.trimmed(), "E-Gragg not suitable this shock");
            EXPECT_TRUE(terminalHas("prior to the last Gragg step in subinterval number 1."));
            EXPECT_TRUE(terminalHas(R"(  midpoint method ["method = midpoint ;"] or)"));
        } else {
            EXPECT_OK(err);
        }
    }
    // Debug option 223 lets it through with a warning.
    services::pqdebg()(223) = 1;
    ErrMsg err;
    partition(-99.96f, steps(1, 1), {}, &err);
    EXPECT_EQ(err.trimmed(), "W-Gragg not suitable this shock");
}

TEST_F(PassShocks, TypesAndTheNewtonShock)
{
    kinds[2] = 'x';
    shocked[2] = 0;
    ErrMsg err;
    F shock{1.0f, 1.0f};
    pqpshk(steps(2, 1), variables(), 2, shock, {}, err);
    EXPECT_EQ(err.trimmed(), "E-Cannot shock this type of variable");

    names[1] = padded("$DEL_NEWTON", 15);
    kinds[2] = 'n';
    shocked = {2, 1, 1};
    F s{3.0f, 4.0f, 0.0f, 5.0f};
    err.clear();
    pqnwsh("add", variables(), 4, s, err);
    ASSERT_OK(err);
    EXPECT_EQ(s, (F{3.0f, 4.0f, 1.0f, 5.0f}));
    pqnwsh("only", variables(), 4, s, err);
    ASSERT_OK(err);
    EXPECT_EQ(s, (F{0.0f, 0.0f, 1.0f, 0.0f}));
    pqnwsh("twice", variables(), 4, s, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION");
}

// pqprs over three condensed variables: a (p, 2 components, exogenous and
// shocked), b (c, 3 components: 1 and 3 exogenous, 3 shocked) and
// $del_Newton (n, exogenous, its total shock 0); the model's variables are
// a, an omitted one, b and $del_Newton.
class PassPreparation : public PassShocks {
protected:
    void SetUp() override
    {
        PassShocks::SetUp();
        swk = attachFile(tempPath("run.swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                         services::FileForm::Unformatted);
        ASSERT_NE(swk, 0);
        writeShocks(swk, {10.0f, 20.0f, 6.0f, 0.0f});
        ASSERT_TRUE(shenv.allocate({kColumns + 1, 3}));
        ASSERT_TRUE(xshock.allocate({kColumns + 1}));
        ASSERT_TRUE(xshoc2.allocate({kColumns + 1}));
        ASSERT_TRUE(xshoc3.allocate({kColumns + 1}));
        ASSERT_TRUE(lhsmap.allocate({kColumns + 1}));
        ASSERT_TRUE(cumcol.allocate({4, 3}));
        ASSERT_TRUE(mstsol.allocate({8, 3, 3}));
        ASSERT_TRUE(smnd.allocate({4}));
        xshock.fill(-1.0f);
        lhsmap.fill(-1);
        cumcol.fill(-1.0f);
        mstsol.fill(-1.0f);
        smnd.fill('?');
        arrays.shock = shock;
        arrays.shenv = &shenv;
        arrays.xshock = &xshock;
        arrays.xshoc2 = &xshoc2;
        arrays.xshoc3 = &xshoc3;
        arrays.lhsmap = &lhsmap;
        arrays.cumcol = &cumcol;
        arrays.mstsol = &mstsol;
        arrays.smnd = &smnd;
        arrays.subtotalCounts = sbcomp;
        arrays.subtotalList = sblist;
        names = {padded("a", 15), padded("b", 15), padded("$del_Newton", 15)};
        kinds = {'p', 'c', 'n'};
        shocked = {2, 1, 1};
        tables.rows = 3;
        tables.columns = kColumns;
        tables.variables = variables();
        tables.ncp = ncp;
        tables.exo = exo;
        tables.exList = exList;
        tables.endo = endo;
        tables.shList = shList;
        tables.total = 4;
        tables.modelVariables = 4;
        tables.status = status;
        request.swkUnit = swk;
        request.position = steps(4, 1);
    }
    void writeShocks(int unit, F values)
    {
        totals = values;
        ShockFileContent c;
        c.variables = 3;
        c.shock = totals;
        c.total = static_cast<std::int32_t>(totals.size());
        c.exogenous = {exo, 1, exList};
        c.endogenous = {endo, 1, endList};
        c.shocked = {shocked, 1, shList};
        ErrMsg err;
        writeShockFile(unit, c, err);
        ASSERT_OK(err);
    }
    std::string column(std::int32_t t) const
    {
        std::string s;
        for (std::int32_t c = 1; c <= kColumns; ++c) s += shenv(c, t);
        return s;
    }
    F columnShocks(const services::FArray<float>& x) const
    {
        F out;
        for (std::int32_t c = 1; c <= kColumns; ++c) out.push_back(x(c));
        return out;
    }
    ErrMsg prepare()
    {
        ErrMsg err;
        pqprs(request, tables, arrays, err);
        return err;
    }

    static constexpr std::int32_t kColumns = 6;
    int swk = 0;
    F totals;
    F shock = F(10, -1.0f);
    V ncp{2, 3, 1}, exo{2, 2, 1}, exList{1, 3}, endo{0, 1, 0}, endList{2}, shList{3};
    std::vector<char> status{'c', 'o', 'c', 'c'};
    V sbcomp = V(3, 0), sblist = V(6, 0);
    services::FArray<char> shenv, smnd;
    services::FArray<float> xshock, xshoc2, xshoc3, cumcol, mstsol;
    services::FArray<std::int32_t> lhsmap;
    PassShockTables tables;
    PassShockArrays arrays;
    PassShockRequest request;
};

TEST_F(PassPreparation, ColumnsShocksAndTheEndogenousNumbering)
{
    request.newton = 'c';
    ASSERT_OK(prepare());
    EXPECT_EQ(column(1), "ssxnss");
    EXPECT_EQ(columnShocks(xshock), (F{static_cast<float>(1000.0 / 400.0), static_cast<float>(2000.0 / 400.0), 0.0f,
                                       0.0f, 1.5f, 1.0f}));
    std::vector<std::int32_t> map;
    for (std::int32_t c = 1; c <= kColumns; ++c) map.push_back(lhsmap(c));
    EXPECT_EQ(map, (V{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(cumcol(3, 1), 0.0f);
    EXPECT_EQ(cumcol(4, 1), -1.0f);   // rows beyond TOTROW untouched
    EXPECT_EQ(std::string(smnd.begin(), smnd.end()), "ynyy");

    // The Newton correction alone: every shock 0 but the Newton variable's.
    request.newton = 'n';
    ASSERT_OK(prepare());
    EXPECT_EQ(columnShocks(xshock), (F{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(PassPreparation, ServantsPreliminaryPassWritesOnlyTheColumnLetters)
{
    request.formShocks = false;
    request.accuracyShocks = false;
    ASSERT_OK(prepare());
    EXPECT_EQ(column(1), "ssxnss");
    EXPECT_EQ(shock, F(10, -1.0f));
    EXPECT_EQ(xshock(1), -1.0f);
    EXPECT_EQ(lhsmap(4), -1);
    EXPECT_EQ(cumcol(1, 1), -1.0f);
    EXPECT_EQ(smnd(1), '?');
}

TEST_F(PassPreparation, FirstPassOfThreeCalculations)
{
    // 2, 4 and 6 Euler steps: the first-pass change shocks x/2, x/4, x/6.
    request.position.calculations = 3;
    request.position.calculationSteps = {2, 4, 6};
    request.position.steps = 2;
    ASSERT_OK(prepare());
    EXPECT_EQ(xshock(5), 3.0f);
    EXPECT_EQ(xshoc2(5), 1.5f);
    EXPECT_EQ(xshoc3(5), 1.0f);
    EXPECT_EQ(xshoc2(1), static_cast<float>(1000.0 / 400.0));
    EXPECT_EQ(xshoc3(1), static_cast<float>(1000.0 / 600.0));
    EXPECT_EQ(mstsol(3, 1, 2), 0.0f);
    EXPECT_EQ(mstsol(3, 1, 3), 0.0f);
    EXPECT_EQ(mstsol(4, 1, 2), -1.0f);
}

TEST_F(PassPreparation, SubtotalsMarkTheirShocks)
{
    int sbt = attachFile(tempPath("run.sbt"), services::FileStatus::New, services::FileAction::ReadWrite,
                         services::FileForm::Unformatted);
    ASSERT_NE(sbt, 0);
    ErrMsg err;
    const V c1{2, 0, 0}, c2{0, 1, 1}, l2{3}, bad{0, 1, 0}, badList{4};
    writeSubtotal(sbt, 1, "a", 3, {c1, 0, {}}, err);
    writeSubtotal(sbt, 2, "b and newton", 3, {c2, 1, l2}, err);
    ASSERT_OK(err);
    arrays.subtotals = 2;
    arrays.subtotalUnit = sbt;
    ASSERT_OK(prepare());
    EXPECT_EQ(column(1), "ssxnss");
    EXPECT_EQ(column(2), "ssxnxx");
    EXPECT_EQ(column(3), "xxxnss");

    // A subtotal entry outside its variable is refused before it marks a
    // column (the file is read back by every pass, a servant's copy too).
    int damaged = attachFile(tempPath("damaged.sbt"), services::FileStatus::New, services::FileAction::ReadWrite,
                             services::FileForm::Unformatted);
    writeSubtotal(damaged, 1, "damaged", 3, {bad, 1, badList}, err);
    ASSERT_OK(err);
    arrays.subtotals = 1;
    arrays.subtotalUnit = damaged;
    err = prepare();
    EXPECT_EQ(err.trimmed(), "E-Component number outside its variable");
    EXPECT_TRUE(terminalHas("A fatal error has occurred"));
}

TEST_F(PassPreparation, ShocksOnFileMustMatchTheRun)
{
    // The shocked list says 4 shocks; a file holding 3 is refused.
    int other = attachFile(tempPath("other.swk"), services::FileStatus::New, services::FileAction::ReadWrite,
                           services::FileForm::Unformatted);
    writeShocks(other, {10.0f, 20.0f, 6.0f});
    request.swkUnit = other;
    ErrMsg err = prepare();
    EXPECT_EQ(err.trimmed(), "E-Shocks read differ from TSHOCK");
}

}  // namespace
}  // namespace closure
