// Closure and swap statements of a Command file over the toy model's pair
// as a program reads it: the condensed variables, their components, levels
// names and argument sets are those the driver's preparation gives.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/closurestatements.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

constexpr std::int32_t kColumns = 20;

class ToyKitStatements : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        ASSERT_EQ(components, (V{6, 3, 1, 3, 3, 3, 1}));
    }
    // Loads the statements and builds the closure from them.
    ErrMsg run(const Lines& statements)
    {
        map.assign(kColumns, 'u');
        exo.assign(7, 0);
        endo.assign(7, 0);
        exList.assign(kColumns, 0);
        endList.assign(kColumns, 0);
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        clearOutput();
        closure = ClosureLists{map, exo, endo, exList, endList};
        V work1(7, 0), work2(7, 0);
        enincf(system(), closure, 7, "MMCOMP", 0, work1, work2, false, err);
        return err;
    }

    std::string map;
    V exo, endo, exList, endList;
    ClosureLists closure;
};

// Statements act in file order on the kit's columns (p 1-6, q 7-9, g 10,
// $cp1_e 11-13, $cp1_d 14-16, $cp1_lb 17-19, $del_Comp 20).
TEST_F(ToyKitStatements, ClosuresFromStatements)
{
    struct Case {
        Lines statements;
        std::string map;
        V exo;
        V exList;
    };
    const Case cases[] = {
        // A later statement overrides an earlier one; "rest" takes what is left.
        {{"exogenous q ;", "endogenous q ;", "rest exogenous ;"}, "xxxxxx" "nnn" "x" "xxx" "xxx" "xxx" "x",
         {6, 0, 1, 3, 3, 3, 1}, {}},
        // "rest" first; element names and component numbers then move components.
        {{"rest endogenous ;", "exogenous p(\"mfg\",REG) $cp1_e 2 ;"}, "nxnxnx" "nnn" "n" "nxn" "nnn" "nnn" "n",
         {3, 0, 0, 1, 0, 0, 0}, {2, 4, 6, 2}},
        // The subset listed out of its superset's order gives components in order.
        {{"exogenous $cp1_d(REGX) ;", "rest endogenous ;"}, "nnnnnn" "nnn" "n" "nnn" "xnx" "nnn" "n",
         {0, 0, 0, 0, 2, 0, 0}, {1, 3}},
        // A swap after the statement that sets its left side.
        {{"exogenous q ;", "rest endogenous ;", "swap q = $cp1_e ;"}, "nnnnnn" "nnn" "n" "xxx" "nnn" "nnn" "n",
         {0, 0, 0, 3, 0, 0, 0}, {}},
        // q by its levels name (from the coefficient holding its levels), then a
        // swap within q.
        {{"exogenous QLEV 1,3 ;", "rest endogenous ;", "swap q 1 = q 2 ;"}, "nnnnnn" "nxx" "n" "nnn" "nnn" "nnn" "n",
         {0, 2, 0, 0, 0, 0, 0}, {2, 3}},
        // A swap between a scalar and one component of another variable.
        {{"exogenous g ;", "rest endogenous ;", "swap g = $del_Comp ;"}, "nnnnnn" "nnn" "n" "nnn" "nnn" "nnn" "x",
         {0, 0, 0, 0, 0, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front() + " " + c.statements.back());
        const ErrMsg err = run(c.statements);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(map, c.map);
        EXPECT_EQ(exo, c.exo);
        for (std::size_t v = 0; v < 7; ++v) EXPECT_EQ(exo[v] + endo[v], components[v]);
        EXPECT_EQ(V(exList.begin(), exList.begin() + closure.exLength), c.exList);
        EXPECT_TRUE(terminalHas("(Finished specifying closure.)"));
    }
}

// Refusals with their explanations, each ending the closure in enincf.
TEST_F(ToyKitStatements, Refusals)
{
    struct Case {
        Lines statements;
        std::string message;
        Lines lines;
    };
    const Case cases[] = {
        {{"exogenous q ;", "exogenous q 1 ;", "rest endogenous ;"},
         "E-NOTNEW > 0 after CHAI1V called.",
         {"  exogenous q 1 ;\n            ?\n", " %% Some components of 'q' have been specified more than once."}},
        {{"exogenous p 7 ;"}, "E-CHAI1V error", {" Component number 7 chosen is out of range."}},
        {{"swap q = $cp1_e ;", "exogenous q ;", "rest endogenous ;"},
         "E-Swap failed",
         {" q(\"usa\") [this is component number 1] on the LHS of the swap",
          "  statement has not been specified as exogenous or endogenous.",
          "  [Remember that the order of exog/endog/swap statements is important.]"}},
        {{"rest endogenous ;", "swap q = p ;"},
         "E-Swap failed",
         {" Number of components to be swapped between 'q'", "  and 'p' not compatible.",
          " This is because the number of swap components (3) of  on the left hand side",
          " is not equal to the number (6) on the right hand side."}},
        {{"exogenous q 1 ;", "rest endogenous ;", "swap q = $cp1_e ;"},
         "E-Swap failed",
         {" q(\"usa\") [this is component number 1] and",
          "  q(\"eu\") [this is component number 2] on the LHS side of the swap",
          "  statement are of different exogenous/endogenous types.",
          "   [First is exogenous while the second is endogenous.]"}},
        {{"exogenous q $cp1_e ;", "rest endogenous ;", "swap q = $cp1_e ;"},
         "E-Swap failed",
         {" $cp1_e(\"usa\") [this is component number 1] on the RHS side of the",
          "  swap statement is of the SAME exogenous/endogenous type as all",
          "  components on the LHS of the swap statement, namely exogenous.",
          "  [Those on RHS should be of opposite type from those on LHS.]"}},
        {{"rest endogenous ;", "swap q 4 = g 1 ;"},
         "E-Swap failed",
         {" Swap of components of variables 'q' and 'g' failed because:",
          " Component 4 is not in range of valid components for q."}},
        {{"exogenous p (COM,REG) ;"},
         "E-No variable name before '('",
         {"  exogenous p (COM,REG) ;\n              ?\n", " Variable name expected immediately before '('."}},
        // Every variable with unspecified components is listed with its counts.
        {{"exogenous p 1 2 ;", "endogenous q $cp1_e 1 ;"},
         "E-not all variables specified exogenous or endogenous",
         {" %% Some components of the following variables have", "  not been specified exogenous or endogenous:",
          "   Variable              Exog        Endog       Unspecified  Total",
          "     p                      2           0           4           6",
          "     g                      0           0           1           1",
          "     $cp1_e                 0           1           2           3",
          "     $cp1_d                 0           0           3           3",
          "     $cp1_lb                0           0           3           3",
          "     $del_Comp              0           0           1           1",
          " ? Maybe put \"rest endogenous ;\" in Command file?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front() + " " + c.statements.back());
        const ErrMsg err = run(c.statements);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        const std::string shown = terminalText();
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << shown;
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ENINCF)")) << shown;
    }
}

}  // namespace
}  // namespace closure
