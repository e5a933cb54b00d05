// The Newton error report and the small vector helpers around the solves.
#include "linear/condensed.hpp"
#include "linear/newtonerror.hpp"
#include "linear/solhelpers.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/newtr.hpp"
#include "blocks/pqpostsim1.hpp"
#include "modelaccess/storage.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "tables/runtables.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

class NewtonErrorTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        modelaccess::StorageProcedures p;
        p.zveqn1 = [](std::int32_t row, std::string& text, std::int32_t& length, services::ErrMsg&) {
            const std::string name = "E_" + std::to_string(row);
            services::assign(text, name);
            // The length counts the name without any padding, 3 for E_2.
            length = static_cast<std::int32_t>(name.size());
        };
        modelaccess::setStorageProcedures(p);
    }
    void TearDown() override
    {
        modelaccess::setStorageProcedures({});
        RunFixture::TearDown();
    }

    // The defaults describe a run that does get a report: a variable matching $del_Newton in any
    // letter case, with one component. terms[0] belongs to row 1, and an empty vector means no
    // rows.
    void report(const std::vector<float>& terms, std::int32_t step = 2, std::int32_t subint = 1,
                std::string_view pass = "u", std::vector<std::string> names = {"p", "$DEL_newton"},
                std::vector<std::int32_t> ncp = {3, 1})
    {
        // Names and counts are moved into members so that they outlive the building of the
        // argument block.
        names_ = std::move(names);
        for (auto& n : names_) n = services::padded(n, 15);
        ncp_ = std::move(ncp);
        PqreleArgs a{step, subint, pass, static_cast<std::int32_t>(names_.size()), names_, ncp_, terms,
                     static_cast<std::int32_t>(terms.size())};
        services::ErrMsg err;
        pqrele(a, err);
        EXPECT_OK(err);
    }
    std::vector<std::string> names_;
    std::vector<std::int32_t> ncp_;
};

TEST_F(NewtonErrorTest, TermsSumsAndLargest)
{
    // A term is listed when its absolute value is above this threshold. The sum covers the listed
    // and unlisted terms alike: 0.5 + 0.25 + 0.5 = 1.25.
    blocks::newtr().minError = 0.0f;
    report({0.0f, -0.5f, 0.25f, 0.5f});
    EXPECT_TRUE(terminalHas(" Newton error terms (as at the start of this simulation step).")) << terminalText();
    EXPECT_FALSE(terminalHas("in equation E_1."));   // 0 is not above a threshold of 0
    EXPECT_TRUE(terminalHas(" Newton error = -0.50000000 in equation E_2.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Sum of absolute values of the del_Newton terms is 1.2500000."));
    // The earlier of two equal largest terms is named, with its sign.
    EXPECT_TRUE(terminalHas(" Largest $del_Newton term is in equation E_2.")) << terminalText();
    EXPECT_TRUE(terminalHas(" The $del_newton term in this is -0.50000000."));
}

TEST_F(NewtonErrorTest, NoRowsHeadingsAndAbsence)
{
    // With no rows the sum and norm are still printed as zero, but there is no largest term to
    // name.
    report({});
    EXPECT_TRUE(terminalHas(" Sum of absolute values of the del_Newton terms is 0.0")) << terminalText();
    EXPECT_TRUE(terminalHas("  The norm of this del_Newton terms vector is 0.0"));
    EXPECT_FALSE(terminalHas("Largest"));

    struct Heading {
        std::int32_t step, subint;
        const char* pass;
        int postsim;
        const char* line;
    };
    // The heading depends on step, subinterval, pass and the post-simulation flag. The last two
    // cases differ in that flag alone, which turns the correction-step heading into the final one.
    for (const Heading& h : std::vector<Heading>{
             {1, 1, "u", 0, " Newton error terms (based on initial data)."},
             {1, 2, "u", 0, " Newton error terms (at the start of this subinterval)."},
             {3, 1, "n", 0, " Newton error terms (as at the start of this Newton correction step)."},
             {3, 1, "n", 1, " Final Newton error terms (based on updated data)."}}) {
        clearOutput();
        blocks::pqpostsim1().word1 = h.postsim;
        report({1.0f}, h.step, h.subint, h.pass);
        EXPECT_TRUE(terminalHas(h.line)) << terminalText();
    }
    // The flag is shared state; left at 1 it would carry over into the reports below and into
    // other tests.
    blocks::pqpostsim1().word1 = 0;

    clearOutput();
    // A missing variable gives a message on the terminal, yet err stays clear, as report checks.
    report({1.0f}, 2, 1, "u", {"p", "q"}, {3, 1});
    EXPECT_TRUE(terminalHas(" Variable $del_newton not found."));
    clearOutput();
    // Here the variable exists but has 2 components instead of 1, and pqrele returns without
    // printing a line or setting an error.
    report({1.0f}, 2, 1, "u", {"$del_Newton"}, {2});
    EXPECT_TRUE(terminal().empty()) << terminalText();
}

TEST(SolutionVectors, FullSolutionFromEndogenousValuesAndShocks)
{
    // v1: 3 components, all shocked (counts say nothing else);
    // v2: 4 components, 2 and 4 endogenous, 1 and 3 exogenous, 3 shocked;
    // v3: 2 components, all endogenous.
    std::vector<float> full(9, -1.0f);
    FulslnArgs a;
    a.numcvc = 3;
    const std::vector<std::int32_t> ncp = {3, 4, 2}, endo = {0, 2, 2}, exo = {3, 2, 0}, shk = {3, 1, 0};
    // The lists have entries for v2 alone, because v1 and v3 lie wholly on one side and need none.
    // The numbers are components within the variable: the 3 in shlst is component 3 of v2, not a
    // place in exlst.
    const std::vector<std::int32_t> endlst = {2, 4}, exlst = {1, 3}, shlst = {3};
    // Both vectors are packed across variables. shock gives three values to v1 and 13 to v2;
    // endsol gives 1 and 2 to v2, then 3 and 4 to v3.
    const std::vector<float> shock = {10.0f, 11.0f, 12.0f, 13.0f}, endsol = {1.0f, 2.0f, 3.0f, 4.0f};
    a.cvcncp = ncp;
    a.endcmp = endo;
    a.excmp = exo;
    a.shcomp = shk;
    a.endlst = endlst;
    a.exlst = exlst;
    a.shlst = shlst;
    a.shock = shock;
    a.endsol = endsol;
    a.fulsol = full;
    fulsln(a);
    // Component 1 of v2 is exogenous without a shock and becomes 0.0. No -1.0 is left, so every
    // position was written.
    EXPECT_EQ(full, (std::vector<float>{10.0f, 11.0f, 12.0f, 0.0f, 1.0f, 13.0f, 2.0f, 3.0f, 4.0f}));
}

TEST(SolutionVectors, SubtotalVector)
{
    // Columns n s s x n; subtotal column 2 holds the second shock only.
    const std::int32_t mmncol = 6;
    // Letters are stored column by column with mmncol rows, so subtotal 2 starts at index 6. Using
    // 5 of the 6 rows makes a mix-up of the two sizes show.
    std::vector<char> shenv(static_cast<std::size_t>(mmncol * 2), ' ');
    const std::string whole = "nssxn", sub = "  s  ";
    for (std::size_t j = 0; j < 5; ++j) {
        shenv[j] = whole[j];
        shenv[mmncol + j] = sub[j];
    }
    const std::vector<float> shock = {5.0f, 6.0f}, endsol = {1.0f, 2.0f};
    std::vector<float> out(5, -1.0f);
    for (std::int32_t k : {1, 2}) {
        PqfssbArgs a{2, shock, 2, endsol, mmncol, 5, out, k, shenv};
        services::ErrMsg err;
        pqfssb(a, err);
        EXPECT_OK(err);
        // For k = 2 the third column still gets 6.0: the position in shock moves on past the shock
        // that the subtotal leaves out. The endogenous values are the same in both results.
        EXPECT_EQ(out, k == 1 ? (std::vector<float>{1.0f, 5.0f, 6.0f, 0.0f, 2.0f})
                              : (std::vector<float>{1.0f, 0.0f, 6.0f, 0.0f, 2.0f}));
    }
}

class SolHelperTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

TEST_F(SolHelperTest, SubtotalCountsAreChecked)
{
    std::vector<char> shenv = {'n', 's'};
    const std::vector<float> shock = {5.0f}, endsol = {1.0f};
    std::vector<float> out(2);
    // The shock count is given as 2 while shenv has a single 's', and this disagreement is what
    // pqfssb must report.
    PqfssbArgs a{2, shock, 1, endsol, 2, 2, out, 1, shenv};
    services::ErrMsg err;
    pqfssb(a, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("PQFSSB"));
}

TEST_F(SolHelperTest, RowsAndColumnsOfTheCondensedSystem)
{
    std::vector<std::int32_t> colbf(3), rowbf(2);
    std::int32_t totcol = -1, totrow = -1;
    services::ErrMsg err;
    pqrcbf(3, std::vector<std::int32_t>{4, 5, 6}, std::vector<char>{'c', 'b', 'c'}, 2, std::vector<std::int32_t>{7, 8},
           std::vector<char>{'c', 'e'}, colbf, rowbf, totcol, totrow, err);
    EXPECT_OK(err);
    // Each offset is the total size of the condensed items before it. The 'b' variable of size 5
    // adds nothing, so the third offset stays 4 and the total is 4 + 6 = 10.
    EXPECT_EQ(colbf, (std::vector<std::int32_t>{0, 4, 4}));
    EXPECT_EQ(totcol, 10);
    EXPECT_EQ(rowbf, (std::vector<std::int32_t>{0, 7}));
    EXPECT_EQ(totrow, 7);

    // Several variables, none condensed: no columns, no error.
    pqrcbf(2, std::vector<std::int32_t>{4, 5}, std::vector<char>{'b', 'b'}, 2, std::vector<std::int32_t>{7, 8},
           std::vector<char>{'c', 'c'}, colbf, rowbf, totcol, totrow, err);
    EXPECT_OK(err);
    EXPECT_EQ(totcol, 0);
    EXPECT_EQ(totrow, 15);

    // With one variable instead of two, having none condensed is an error.
    pqrcbf(1, std::vector<std::int32_t>{4}, std::vector<char>{'b'}, 2, std::vector<std::int32_t>{7, 8},
           std::vector<char>{'c', 'c'}, colbf, rowbf, totcol, totrow, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-No vectors in condensed system");
    // err keeps its text between calls, so it is cleared before the next message is checked.
    err.clear();
    pqrcbf(1, std::vector<std::int32_t>{4}, std::vector<char>{'c'}, 0, {}, {}, colbf, rowbf, totcol, totrow, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-No equations in condensed system");
}

TEST_F(SolHelperTest, LevelsCopy)
{
    // Variables c (levels 7, 2 components), b (no levels, 3), o (levels 8),
    // c (levels 8, 2 components).
    const std::vector<std::int32_t> csdif = {0, 0, 0, 0, 0, 0, 1, 1, 0}, ncp = {2, 3, 4, 2}, vclev = {7, 0, 8, 8};
    const std::vector<char> vcstat = {'c', 'b', 'o', 'c'};
    const std::vector<float> source = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::vector<std::int32_t> list = {2};
    std::vector<float> dest(5, 0.0f);
    PqcplvArgs a{8, 0, 2, source, 5, dest, 1, csdif, 4, vcstat, ncp, vclev, list};
    services::ErrMsg err;
    pqcplv(a, err);
    EXPECT_OK(err);
    // Source holds values for variables 1 and 4 alone, two each. Variable 3 also has levels 8 but
    // status 'o', so it is passed over and variable 4 supplies 3.0 and 4.0, placed from offset 1.
    EXPECT_EQ(dest, (std::vector<float>{0.0f, 3.0f, 4.0f, 0.0f, 0.0f}));
    // With select set, list picks the components: component 2 of variable 4 is 4.0, and it goes to
    // offset 4.
    a.select = 1;
    a.count = 1;
    a.at = 4;
    pqcplv(a, err);
    EXPECT_OK(err);
    EXPECT_EQ(dest[4], 4.0f);

    struct Bad {
        std::int32_t vcsn, drcmx;
        const char* message;
    };
    // Coefficient 9 has CSDIF 0, which is not a levels coefficient. In the other case offset 4
    // plus one value needs a size of 5, one more than the 4 given.
    for (const Bad& b : std::vector<Bad>{{9, 5, "E-Unexpected CSDIF"}, {8, 4, "E-DRCMX too small"}}) {
        PqcplvArgs bad = a;
        bad.vcsn = b.vcsn;
        bad.drcmx = b.drcmx;
        err.clear();
        pqcplv(bad, err);
        EXPECT_EQ(services::trimmed(err.text()), b.message);
    }
    // A levels coefficient of no condensed or backsolved variable.
    std::vector<std::int32_t> csdif2 = csdif;
    // Index 1 is coefficient 2. It now passes the CSDIF check, so the search through vclev is
    // reached and finds no match.
    csdif2[1] = 1;
    PqcplvArgs missing = a;
    missing.vcsn = 2;
    missing.csdif = csdif2;
    err.clear();
    pqcplv(missing, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-VCSN not found in VCLEV");
}

TEST_F(SolHelperTest, UnexpectedAction)
{
    services::ErrMsg err;
    // The action is checked even when there are no variables to go through.
    pqspdv("x", 0, {}, {}, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-Unexpected ACTION");
}

}  // namespace
}  // namespace linear

namespace linear {
namespace {

class ResultsToStorageTest : public modelaccess::testing::ModelKitFixture {};

// The kit's variables: vc (c, 3 components), vb (b, 6), vB (B, 2: counted,
// never taken), vs (s), vo (o).
TEST_F(ResultsToStorageTest, TakesTheVariablesOfTheAction)
{
    storage.allocateAll();
    const auto& t1 = tables::hsinc1();
    std::vector<char> vcstat;
    for (std::int32_t v = 1; v <= t1.numvc; ++v) vcstat.push_back(t1.vcstat(v));
    std::vector<float> source(12);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(i + 1);
    auto values = [](const services::FArray<float>& a) {
        return std::vector<float>(a.data(), a.data() + a.size());
    };
    for (const char* action : {"c", "b"}) {
        SCOPED_TRACE(action);
        // Storage keeps its values between the two actions, so it is zeroed to show what each one
        // writes by itself.
        for (std::int32_t v : {kit.vc, kit.vb, kit.vB}) std::fill_n(storage.variable(v).data(), storage.variable(v).size(), 0.0f);
        services::ErrMsg err;
        pqspdv(action, t1.numvc, vcstat, source, err);
        ASSERT_OK(err);
        EXPECT_EQ(values(storage.variable(kit.vc)), (std::vector<float>{1.0f, 2.0f, 3.0f}));
        // Action "c" writes vc alone, while "b" writes vc and then vb, which takes source values 4
        // to 9 after the three of vc.
        EXPECT_EQ(values(storage.variable(kit.vb)),
                  std::string(action) == "b" ? (std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f})
                                             : std::vector<float>(6, 0.0f));
        EXPECT_EQ(values(storage.variable(kit.vB)), std::vector<float>(2, 0.0f));
    }
}

// A coefficient's values and its updated values into a vector.
TEST_F(ResultsToStorageTest, CoefficientCopies)
{
    storage.allocateAll();
    storage.numberAll();
    std::vector<float> out(8, 0.0f);
    std::vector<std::int32_t> ints(1, 0);
    services::ErrMsg err;
    // The start position is 1-based: from 2, six values fill out[1] to out[6], and the zeros at
    // both ends show that nothing outside was written.
    pqctri(kit.upd, out, 2, ints, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 0.0f}));
    // Cleared so that values left by pqctri cannot pass for the ones pqutv should write.
    std::fill(out.begin(), out.end(), 0.0f);
    pqutv(kit.upd, out, 1, err);
    ASSERT_OK(err);
    const auto& u = storage.update(kit.upd);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 6), std::vector<float>(u.data(), u.data() + 6));
    // A number that belongs to no coefficient must end in an error.
    pqctri(9999, out, 1, ints, 1, err);
    EXPECT_TRUE(err.isError());
}

}  // namespace
}  // namespace linear
