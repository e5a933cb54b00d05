// The closure checks: the start fixed by complementarities, the report by
// argument types, and the closure summary.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/checks.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

// Starts a run without the toy model; the tests on this fixture build their own small tables by
// hand.
class Checks : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
};

// Variables 1 $del_Comp, 2 a(3), 3 b(2), 4 c(1), 5 d(2, substituted out);
// condensed: $del_Comp, a, b, c.
struct CompModel {
    std::vector<std::string> vcnam{padded("$del_Comp", 15), padded("a", 15), padded("b", 15), padded("c", 15),
                                   padded("d", 15)};
    // One letter per variable of the full table: "c" is kept in the condensed system, "s" is
    // substituted out.
    std::string vcstat = "ccccs";
    std::vector<std::string> cvcnam{padded("$del_Comp", 15), padded("a", 15), padded("b", 15), padded("c", 15)};
    V cvcncp{1, 3, 2, 1};
    // Filled with 9 so that a count pqcpbc fails to reset shows up in the comparison.
    V exo = V(4, 9), endo = V(4, 9);
    // Ten places for 1 + 3 + 2 + 1 = 7 components, which sit at indexes 1 to 7. The "?" at 0, 8
    // and 9 must survive, which shows that nothing is written outside the range.
    std::string map = std::string(10, '?');
    // The eleven entries of one complementarity; entry n is cpint[n - 1], and 0 means the entry is
    // absent where that is allowed.
    V cpint = V(11, 0);
    // Results come back through this model's own map, exo and endo, so the model has to outlive
    // the start made from it.
    ClosureStart start(std::int32_t ncp, bool commandFile = true)
    {
        return {5, vcnam, vcstat, 4, cvcnam, cvcncp, exo, endo, 10, 1, map, commandFile, {ncp, cpint}};
    }
};

TEST_F(Checks, StartWithoutComplementarities)
{
    CompModel m;
    ErrMsg err;
    pqcpbc(m.start(0), err);
    ASSERT_OK(err);
    // With no complementarity all seven components are "u", unset, and $del_Comp is not fixed
    // either.
    EXPECT_EQ(m.map, "?uuuuuuu??");
    EXPECT_EQ(m.exo, V(4, 0));
    EXPECT_EQ(m.endo, V(4, 0));
    EXPECT_EQ(terminalText(), "");
}

TEST_F(Checks, ComplementarityVariablesAreFixed)
{
    CompModel m;
    m.cpint[3] = 2;    // entry 4: a endogenous
    m.cpint[6] = 3;    // entry 7: b exogenous
    m.cpint[8] = 0;    // entries 9 and 11 absent
    m.cpint[10] = 0;
    ErrMsg err;
    pqcpbc(m.start(1), err);
    ASSERT_OK(err);
    // After the untouched index 0 come $del_Comp as x, a as nnn, b as xx and c as u. $del_Comp
    // becomes exogenous although no entry names it.
    EXPECT_EQ(m.map, "?xnnnxxu??");
    // The counts match the letters in the map: 1 + 2 exogenous and 3 endogenous. The unset
    // component of c is in neither list.
    EXPECT_EQ(m.exo, (V{1, 0, 2, 0}));
    EXPECT_EQ(m.endo, (V{0, 3, 0, 0}));
    EXPECT_TRUE(terminalHas(R"( (All components of complementarity variable "b")")) << terminalText();
    EXPECT_TRUE(terminalHas("  automatically set exogenous.)"));

    // Entry 11 naming c: endogenous as well.
    m.cpint[10] = 4;
    // Runs again on the map and counts left by the first call, and must start them afresh: c alone
    // changes from u to n.
    pqcpbc(m.start(1), err);
    ASSERT_OK(err);
    EXPECT_EQ(m.map, "?xnnnxxn??");
}

TEST_F(Checks, StartRefusals)
{
    struct Case {
        // A number in the full table of five variables, not in the condensed one: 5 is d, which
        // the condensed names lack, while 0 and 6 lie just outside the range 1 to 5.
        std::int32_t entry4;
        bool commandFile;
        std::string message;
        std::string line;
    };
    const Case cases[] = {
        {2, false, "E-Command file must be used", "  Complementarity statements in the model."},
        {5, true, "E-Complementarity variable condensed out", R"(  But variable "d" is not in the condensed system.)"},
        // Entry 4 always names a variable; a number outside the variable
        // table is refused, never used as an index.
        {0, true, "E-Comp variable not found in condensed", ""},
        {6, true, "E-Comp variable not found in condensed", ""},
    };
    for (const Case& c : cases) {
        startRun();
        CompModel m;
        m.cpint[3] = c.entry4;
        // Entry 7 is valid in every case, so the refusal can be put down to entry 4 or to the
        // command file.
        m.cpint[6] = 3;
        ErrMsg err;
        pqcpbc(m.start(1, c.commandFile), err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
    }
    CompModel m;
    std::vector<std::string> noDel{padded("x", 15), padded("a", 15), padded("b", 15), padded("c", 15)};
    // Both entries are good here and the one thing missing is $del_Comp among the condensed names.
    // That is reported as an internal error.
    m.cvcnam = noDel;
    m.cpint[3] = 2;
    m.cpint[6] = 3;
    ErrMsg err;
    pqcpbc(m.start(1), err);
    EXPECT_TRUE(err.startsWith("E-Comp variable not found in condensed"));
    EXPECT_TRUE(internalError());
}

TEST_F(Checks, ReportByArgumentTypes)
{
    // Sets A (10), B (5), R (2).  Variables s, x(A,B) endogenous; y(R) and
    // u(R) each one endogenous component; w(R) and z(B,A) exogenous.
    const std::vector<std::string> stnm{padded("A", 12), padded("B", 12), padded("R", 12)};
    const V ssz{10, 5, 2};
    const std::vector<std::string> names{padded("s", 15), padded("x", 15), padded("y", 15),
                                         padded("u", 15), padded("w", 15), padded("z", 15)};
    // Products of the set sizes: x has 10 * 5 = 50 components, the variables over R have 2, and
    // the scalar s has 1.
    const V ncp{1, 50, 2, 2, 2, 50};
    const V nin{0, 2, 1, 1, 1, 2};
    // The argument sets of all variables laid end to end, with nin telling how many belong to
    // each: none for s, then 1,2 for x, one 3 each for y, u and w, and 2,1 for z.
    const V stn{1, 2, 3, 3, 3, 2, 1};
    const V exo{0, 0, 1, 1, 2, 50};
    // For each variable exo and endo add up to its entry in ncp; y and u, with 1 + 1, are the
    // partly endogenous ones.
    const V endo{1, 50, 1, 1, 0, 0};
    // Component numbers of the partly endogenous variables alone, in variable order and without
    // separators: 1 belongs to y, 2 to u. The wholly exogenous w and z have no entries, so a
    // reader must not advance for them.
    const V exList{1, 2};
    const V endList{2, 1};
    // Equations E0, E_ab(A,B), E_r(R), E_ba(B,A), and E_e(R) eliminated.
    const V eqnind{0, 2, 1, 2, 1};
    const std::string eqstat = "cccce";
    // The eliminated E_e keeps its place at the end of this list although the report does not
    // count it.
    const V eqstn{1, 2, 3, 2, 1, 3};
    const BalanceTables t{6, names, ncp, nin, stn, 5, eqnind, eqstat, eqstn, stnm, ssz, exo, endo, exList, endList};
    ErrMsg err;
    enecl(t, err);
    ASSERT_OK(err);
    // Order of arguments matters: A*B and B*A both have size 50 but form two groups. R balances,
    // as 1 equation of size 2 meets 1 + 1 endogenous components, so it gets no problem line. B*A
    // has 50 equation components against no endogenous ones and is the one type listed at the end.
    const Lines expected{
        "  ",
        " ! SCALARS (ie MACROS)",
        " ! 1 equations",
        " ! 1 variables with ALL components endogenous",
        " Endogenous",
        " s",
        "  ;",
        "  ",
        " ! R  [Size: 2.]",
        " ! 1 equations",
        " ! 0 variables with ALL components endogenous",
        " ! 2 var with SOME endog components. (Total these endog comps is 2.)",
        " ! Total equations here is 2. Total endog comps here is 2.",
        " Endogenous",
        " y",
        "  2",
        " u",
        "  1",
        "  ;",
        " Exogenous",
        " y",
        "  1",
        " u",
        "  2",
        " w",
        "  ;",
        "  ",
        " ! A*B  [Size: 10x5=50.]",
        " ! 1 equations",
        " ! 1 variables with ALL components endogenous",
        " Endogenous",
        " x",
        "  ;",
        "  ",
        " ! B*A  [Size: 5x10=50.]",
        " ! 1 equations",
        " ! 0 variables with ALL components endogenous",
        "  ?? Possible closure problem here ??",
        " Exogenous",
        " z",
        "  ;",
        "  ",
        "  There may be a problem with the following 1 argument types:",
        "   B*A",
        "  Of course there may be problems with other argument types.",
    };
    // More output follows the expected lines, so a prefix is compared; the size must be tested
    // first or the iterator below could run past the end.
    ASSERT_GE(terminal().size(), expected.size()) << terminalText();
    EXPECT_EQ(Lines(terminal().begin(), terminal().begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_TRUE(terminalHas("5.2.6")) << terminalText();
}

TEST_F(Checks, ReportWithoutMemoryForItsTables)
{
    const std::vector<std::string> stnm{padded("R", 12)};
    const V ssz{2};
    const std::vector<std::string> names{padded("y", 15)};
    // One variable with one exogenous and one endogenous component, so that both component lists
    // have an entry.
    const V ncp{2}, nin{1}, stn{1}, exo{1}, endo{1}, exList{1}, endList{2};
    const V eqnind{1};
    const std::string eqstat = "c";
    const V eqstn{1};
    const BalanceTables t{1, names, ncp, nin, stn, 1, eqnind, eqstat, eqstn, stnm, ssz, exo, endo, exList, endList};
    // Each pass lets one more allocation through before the failure, so five different points of
    // enecl must report the shortage.
    for (std::int64_t skip = 0; skip < 5; ++skip) {
        ErrMsg err;
        {
            // The inner block ends the forced failure before the expectation is evaluated.
            services::FailAllocations fail(1, skip);
            enecl(t, err);
        }
        EXPECT_TRUE(err.startsWith("E-Insufficient memory")) << skip << " " << err.text();
    }
}

TEST_F(Checks, Summary)
{
    struct Case {
        // Exogenous counts per variable; the summary works from their sum, so {3, 1} is 4
        // exogenous and 21 - 4 = 17 endogenous.
        V exo;
        bool valid;
        Lines lines;
    };
    const Case cases[] = {
        {{6, 0}, true, {"  ", "  [ Current closure is valid, namely,", "    there are 6 exogenous and 15 endogenous.]"}},
        {{3, 1},
         false,
         {"  ", "  [ Closure is not yet valid.", "    Current closure : 4 exog, 17 endog.",
          "    You require     : 6 exog, 15 endog.  ]", "    (You require 2 more exogenous.)"}},
        {{7, 1},
         false,
         {"  ", "  [ Closure is not yet valid.", "    Current closure : 8 exog, 13 endog.",
          "    You require     : 6 exog, 15 endog.  ]", "    (You require 2 more endogenous.)"}},
    };
    for (const Case& c : cases) {
        clearOutput();
        // Starts as the opposite of the expected answer, so the test fails if ensum leaves it
        // alone.
        bool valid = !c.valid;
        ErrMsg err;
        // With 21 components and 15 to be endogenous, 21 - 15 = 6 must be exogenous. A sum of 4 is
        // 2 too few and a sum of 8 is 2 too many, which the summary words as 2 more endogenous.
        ensum(21, 15, 2, c.exo, valid, err);
        ASSERT_OK(err);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(terminal(), c.lines);
    }
}

}  // namespace
}  // namespace closure

namespace closure {
namespace {

using services::whole;

// The explanation of an invalid closure on the toy model's pair: its
// condensed variables and equations as the run's tables hold them.
class ToyKitChecks : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        // Stops before prepare when the kit itself failed; googletest then skips the test body
        // too.
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        clearOutput();
    }
};

// The kit's complementarity (entry 4 $cp1_e, 7 $cp1_d, 9 $cp1_lb, 11 none)
// fixes its variables and $del_Comp; everything else is left unset.
TEST_F(ToyKitChecks, StartTheComplementarityFixes)
{
    const auto& m = tables::hsinc1();
    const auto& cp = tables::hscomp();
    // The expected map holds for exactly one complementarity whose last entry is absent, so the
    // kit's tables are checked for that first.
    ASSERT_EQ(cp.numcp, 1);
    ASSERT_EQ(cp.cpint(11), 0);
    // Twenty components with one guard character at each end.
    std::string map(22, '?');
    V exo(7, 9), endo(7, 9);
    const ClosureStart start{head.numvc, whole(m.vcnam), whole(m.vcstat), head.numcvc, names, components, exo,
                             endo,       22,             1,               map,         true,  {cp.numcp, whole(cp.cpint)}};
    ErrMsg err;
    pqcpbc(start, err);
    ASSERT_OK(err);
    // In condensed order: p, q and g stay unset, $cp1_e is endogenous, $cp1_d exogenous, $cp1_lb
    // endogenous and $del_Comp exogenous.
    EXPECT_EQ(map, "?" "uuuuuu" "uuu" "u" "nnn" "xxx" "nnn" "x" "?");
    EXPECT_EQ(exo, (V{0, 0, 0, 0, 3, 0, 1}));
    EXPECT_EQ(endo, (V{0, 0, 0, 3, 0, 3, 0}));
    // Exogenous variables are announced before endogenous ones, so $cp1_d precedes $cp1_e although
    // its entry comes later.
    EXPECT_EQ(terminal(), (Lines{R"(  (All components of complementarity variable "$del_Comp")",
                                 "   automatically set exogenous.)",
                                 R"(  (All components of complementarity variable "$cp1_d")",
                                 "   automatically set exogenous.)",
                                 R"(  (All components of complementarity variable "$cp1_e")",
                                 "   automatically set endogenous.)",
                                 R"(  (All components of complementarity variable "$cp1_lb")",
                                 "   automatically set endogenous.)"}))
        << terminalText();
}

TEST_F(ToyKitChecks, ReportByArgumentTypes)
{
    // p and g exogenous, $cp1_d's third component exogenous, all else
    // endogenous.
    const V exo{6, 0, 1, 0, 1, 0, 0};
    // These add up to 12, and the four equations over REG also have 4 * 3 = 12 components. The
    // closure balances as a whole, yet the report must flag two types: the scalars have 1
    // endogenous component and no equation, REG has 11 against 12.
    const V endo{0, 3, 0, 3, 2, 3, 1};
    const V exList{3};
    const V endList{1, 2};
    ErrMsg err;
    enecl(balance(exo, endo, exList, endList), err);
    ASSERT_OK(err);
    // Scalars first, then by number of arguments; a group without
    // equations whose variables are all exogenous balances ("o", no problem
    // line); the partly endogenous $cp1_d is listed both ways, the list
    // pointers passing it in variable order.
    const Lines expected{
        "  ",
        " ! SCALARS (ie MACROS)",
        " ! 0 equations",
        " ! 1 variables with ALL components endogenous",
        "  ?? Possible closure problem here ??",
        " Endogenous",
        " $del_Comp",
        "  ;",
        " Exogenous",
        " g",
        "  ;",
        "  ",
        " ! REG  [Size: 3.]",
        " ! 4 equations",
        " ! 3 variables with ALL components endogenous",
        " ! 1 var with SOME endog components. (Total these endog comps is 2.)",
        " ! Total equations here is 12. Total endog comps here is 11.",
        "  ?? Possible closure problem here ??",
        " Endogenous",
        " q",
        " $cp1_e",
        " $cp1_d",
        "  1, 2",
        " $cp1_lb",
        "  ;",
        " Exogenous",
        " $cp1_d",
        "  3",
        "  ;",
        "  ",
        " ! COM*REG  [Size: 2x3=6.]",
        " ! 0 equations",
        " ! 0 variables with ALL components endogenous",
        " Exogenous",
        " p",
        "  ;",
        "  ",
        "  There may be a problem with the following 2 argument types:",
        "   SCALARS (ie MACROS)",
        "   REG",
        "  Of course there may be problems with other argument types.",
    };
    ASSERT_GE(terminal().size(), expected.size()) << terminalText();
    EXPECT_EQ(Lines(terminal().begin(), terminal().begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    EXPECT_TRUE(terminalHas("zkd3.5.2.6")) << terminalText();
}

}  // namespace
}  // namespace closure
