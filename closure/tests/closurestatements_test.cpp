// Closure statements and swaps over Command-file fixtures: statements act
// in file order, repeated choices, "rest", swaps and their refusals, the
// values form, and the final check of unspecified components.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/closurestatements.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using testing::Kit;
using V = std::vector<std::int32_t>;

// Runs closure statements from small Command files through enincf and checks the map, counts,
// component lists, terminal text and error it leaves. The fixture owns the arrays: run() loads the
// statements, points the ClosureLists at those arrays and calls enincf, so results are read back
// from the fixture's own members. A map column is 'x' for exogenous, 'n' for endogenous and 'u'
// while unspecified. The arrays keep their contents between runs, so the table tests reset map,
// exo and endo before each case. The six variables have 6, 3, 1, 4, 4 and 3 components, 21 columns
// in all.
class ClosureStatements : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        command::install();   // the readers of numbers on text files
        enterTempDir();
        // The map starts all 'u', so a column that no statement reached can be told from one set
        // to 'x' or 'n'.
        map = std::string(Kit::kColumns, 'u');
    }
    void TearDown() override
    {
        // Emptied before the base class tears down, so that the next test does not start with
        // services left over from this one.
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    CondensedSystem system() const
    {
        // The braces fill CondensedSystem by position, so this order has to follow its
        // declaration; several neighbours are similar arrays that could be exchanged unnoticed.
        return {kit.count(), kit.names,   kit.levels,   kit.components, kit.argCounts,
                kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
    }
    // Loads the statements and runs the closure statements on them.
    ErrMsg run(const Lines& statements, bool modify = false)
    {
        // A statement that fails to load ends the run here, before enincf is called, so the
        // fixture's arrays stay as the test set them.
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        // Drops what loading printed, so terminalHas() sees just the output of the closure step.
        clearOutput();
        // Bound afresh on each run because a test may have assigned a new string to map since the
        // last one. exLength and endLength are not touched here, which lets the modify test set
        // exLength beforehand.
        closure.map = map;
        closure.exo = exo;
        closure.endo = endo;
        closure.exList = exList;
        closure.endList = endList;
        // Six entries are enough for p, the largest variable, and the 6 passed to enincf states
        // that room.
        V work1(6, 0), work2(6, 0);
        enincf(system(), closure, 6, "MMCOMP", 0, work1, work2, modify, err);
        return err;
    }
    // Cuts the roomy exList down to the part in use. It holds component numbers of partly
    // exogenous variables, while a variable wholly exogenous or wholly endogenous has no entries
    // and is described by its count alone.
    V exoList() const { return V(exList.begin(), exList.begin() + closure.exLength); }
    // Returns the map letters of one variable. v counts from 1, whereas the kit's arrays and the
    // map offsets count from 0: for q, v = 2 reads offset 6 and takes 3 letters.
    std::string slice(std::int32_t v) const
    {
        return map.substr(static_cast<std::size_t>(kit.mapOffsets[static_cast<std::size_t>(v - 1)]),
                          static_cast<std::size_t>(kit.components[static_cast<std::size_t>(v - 1)]));
    }

    Kit kit;
    std::string map;
    // exo and endo have one count per variable; the two lists have room for 30 entries, more than
    // the 21 components there are.
    V exo = V(6, 0), endo = V(6, 0), exList = V(30, 0), endList = V(30, 0);
    // Kept as a member so that the lengths enincf stores can be read after run() returns.
    ClosureLists closure;
};

TEST_F(ClosureStatements, StatementsActInFileOrder)
{
    struct Case {
        Lines statements;
        std::string map;
        V exo;
        V exList;
    };
    // Expected maps are written variable by variable. In the swap case q starts exogenous in full
    // and TFWD picks k's components 2 to 4; after the swap q is "nnn" and k is "nxxx", so q's
    // count falls to 0 and k's entries are 2, 3, 4. In the last case p has 1 and 3 exogenous, and
    // swapping 1 with 2 leaves 2 and 3.
    const Case cases[] = {
        {{"exogenous p q s k z longvariablenam ;"}, std::string(21, 'x'), {6, 3, 1, 4, 4, 3}, {}},
        // A later statement changes the status an earlier one gave.
        {{"exogenous p ;", "endogenous p ;", "rest exogenous ;"}, "nnnnnn" + std::string(15, 'x'), {0, 3, 1, 4, 4, 3}, {}},
        // "rest" first: every component endogenous, then moved.
        {{"rest endogenous ;", "exogenous q 2 p(\"mfg\",REG) ;"}, "nxnxnx" "nxn" "n" "nnnn" "nnnn" "nnn",
         {3, 1, 0, 0, 0, 0}, {2, 4, 6, 2}},
        // A swap after the statement that sets its left side.
        {{"exogenous q ;", "rest endogenous ;", "swap q = k(TFWD) ;"}, "nnnnnn" "nnn" "n" "nxxx" "nnnn" "nnn",
         {0, 0, 0, 3, 0, 0}, {2, 3, 4}},
        // Levels names, the values of a list within one word, a swap within one variable.
        {{"exogenous P_L 1,3 ;", "endogenous P_L 2 4-6 ;", "swap p 1 = p 2 ;", "rest endogenous ;"},
         "nxxnnn" "nnn" "n" "nnnn" "nnnn" "nnn", {2, 0, 0, 0, 0, 0}, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.front());
        map = std::string(Kit::kColumns, 'u');
        exo.assign(6, 0);
        endo.assign(6, 0);
        const ErrMsg err = run(c.statements);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(map, c.map);
        EXPECT_EQ(exo, c.exo);
        // The two counts must add up to the variable's size: no component may be lost or counted
        // in both.
        for (std::size_t v = 0; v < 6; ++v) EXPECT_EQ(exo[v] + endo[v], kit.components[v]);
        EXPECT_EQ(exoList(), c.exList);
        EXPECT_TRUE(terminalHas("(Finished specifying closure.)"));
        // The first statement must be marked as used, or it would still look unread after the
        // closure has been built.
        EXPECT_EQ(command::zvcm().taken(1), true);
    }
}

TEST_F(ClosureStatements, Refusals)
{
    struct Case {
        Lines statements;
        std::string message;
        std::vector<std::string> lines;
    };
    // A swap is refused for several separate reasons: a left component still unspecified, unequal
    // numbers (3 of q against 6 of p), mixed types on the left, the same type on both sides, or a
    // number out of range. "swap q 1 = q 1" falls under the same-type rule, since a component
    // cannot be opposite to itself. Repeating a status, as in "exogenous q ;" then "exogenous q 1
    // ;", is refused although changing it is allowed.
    const Case cases[] = {
        // The statements are shown with the "?" under the variable's name.
        {{"exogenous q ;", "exogenous q 1 ;", "rest endogenous ;"},
         "E-NOTNEW > 0 after CHAI1V called.",
         {"  exogenous q 1 ;\n            ?\n", " %% Some components of 'q' have been specified more than once."}},
        {{"exogenous q 4 ;"},
         "E-CHAI1V error",
         {"  exogenous q 4 ;\n            ?\n", " Component number 4 chosen is out of range."}},
        {{"exogenous q = ZERO value on file q.txt ;", "exogenous q = zero value on file q.txt ;"},
         "E-NOTNEW > 0 after CHAI1V called.",
         {"  exogenous q = zero value on file q.txt ;\n            ?\n"}},
        {{"exogenous q = small value on file q.txt ;"},
         "E-Expected zero/nonzero etc",
         {"  exogenous q = small value on file q.txt ;\n                ?\n"}},
        {{"swap q = k(TFWD) ;", "exogenous q ;", "rest endogenous ;"},
         "E-Swap failed",
         {" q(\"usa\") [this is component number 1] on the LHS of the swap",
          "  statement has not been specified as exogenous or endogenous.",
          "  [Remember that the order of exog/endog/swap statements is important.]"}},
        {{"rest endogenous ;", "swap q = p ;"},
         "E-Swap failed",
         {" Number of components to be swapped between 'q'", "  and 'p' not compatible.",
          " This is because the number of swap components (3) of  on the left hand side",
          " is not equal to the number (6) on the right hand side."}},
        {{"exogenous q 1 ;", "rest endogenous ;", "swap q = k 1 2 3 ;"},
         "E-Swap failed",
         {" q(\"usa\") [this is component number 1] and",
          "  q(\"eu\") [this is component number 2] on the LHS side of the swap",
          "  statement are of different exogenous/endogenous types.",
          "   [First is exogenous while the second is endogenous.]"}},
        {{"exogenous q k ;", "rest endogenous ;", "swap q = k 1 2 3 ;"},
         "E-Swap failed",
         {" k(\"t0\") [this is component number 1] on the RHS side of the",
          "  swap statement is of the SAME exogenous/endogenous type as all",
          "  components on the LHS of the swap statement, namely exogenous.",
          "  [Those on RHS should be of opposite type from those on LHS.]"}},
        {{"exogenous q ;", "rest endogenous ;", "swap q 1 = q 1 ;"},
         "E-Swap failed",
         {"  components on the LHS of the swap statement, namely exogenous."}},
        {{"rest endogenous ;", "swap q 4 = k 1 ;"},
         "E-Swap failed",
         {" Swap of components of variables 'q' and 'k' failed because:",
          " Component 4 is not in range of valid components for q."}},
        {{"rest endogenous ;", "swap q = qq ;"}, "E-Unknown variable", {" 'qq' is not one of the variables (linear or levels)."}},
        {{"exogenous p (COM) ;"},
         "E-No variable name before '('",
         {"  exogenous p (COM) ;\n              ?\n", " Variable name expected immediately before '('.",
          "  (Check that you have not unintentionally left a", "   space between a variable name and its arguments",
          "   in the Command file.)"}},
        {{"exogenous p s ;"},
         "E-not all variables specified exogenous or endogenous",
         {" %% Some components of the following variables have", "  not been specified exogenous or endogenous:",
          "   Variable              Exog        Endog       Unspecified  Total",
          "     q                      0           0           3           3",
          "     longvariable           0           0           3           3",
          " ? Maybe put \"rest endogenous ;\" in Command file?"}},
    };
    // The values match q's components in order, so "zero" picks component 1. Giving that statement
    // twice therefore chooses component 1 a second time, which is the repeat refused above.
    writeTextFile(tempPath("q.txt"), {"3 real;", "0 1.5 -2"});
    for (const Case& c : cases) {
        // Both ends of the statement list go into the trace because several cases share the same
        // first statement.
        SCOPED_TRACE(c.statements.front() + " " + c.statements.back());
        map = std::string(Kit::kColumns, 'u');
        exo.assign(6, 0);
        endo.assign(6, 0);
        const ErrMsg err = run(c.statements);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        const std::string shown = terminalText();
        // Expected texts are looked for one by one, so a case can list the telling lines and pass
        // over the rest of the message.
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << shown;
        // The refusal must also be announced under the routine's name, whatever its cause.
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ENINCF)"));
    }
}

// z ranges over IND, a set whose elements have no names: an element
// argument is the user's mistake (choose by component number), never a
// lookup past the element store.
TEST_F(ClosureStatements, AnElementOfASetWithoutNamesIsRefused)
{
    services::zvsrec(0);   // a Command file's run
    // The quoted "a" is an element argument, which would need a name to compare with.
    const ErrMsg err = run({"exogenous z(\"a\") ;"});
    EXPECT_TRUE(err.startsWith("E-Set has no element names: give component numbers")) << err.text();
    // The mistake lies in the Command file, so it must not raise the internal error flag.
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred) << terminalText();
    EXPECT_TRUE(terminalHas(" Argument number 1 of variable 'z' is '\"a\"'.")) << terminalText();
    EXPECT_TRUE(terminalHas("  The elements of the required set 'IND' have no names:"));
    EXPECT_TRUE(terminalHas("  give component numbers instead."));
    // By number the same components are chosen.
    map = std::string(Kit::kColumns, 'u');
    ASSERT_OK(run({"exogenous z 1 ;", "rest endogenous ;"})) << terminalText();
    // z is variable 5 with four components; number 1 becomes exogenous and "rest" makes the other
    // three endogenous.
    EXPECT_EQ(slice(5), "xnnn");
}

TEST_F(ClosureStatements, ModifyAcceptsRepeatsAndLeavesRestUnread)
{
    // The closure read from a file: q's component 2 exogenous.
    exo = V{0, 1, 0, 0, 0, 0};
    exList[0] = 2;
    closure.exLength = 1;
    // The counts given must agree with exo: q has 1 exogenous and 2 endogenous components, 3 in
    // all, and the other variables are wholly endogenous.
    endo = V{6, 2, 1, 4, 4, 3};
    // q's component 2 is already exogenous, so the first statement changes nothing and is
    // accepted. The third then makes it endogenous and the last makes s exogenous. Had "rest
    // exogenous" been obeyed, far more than one 'x' would remain.
    const ErrMsg err = run({"exogenous q 2 ;", "rest exogenous ;", "endogenous q 2 ;", "exogenous s ;"}, true);
    ASSERT_OK(err) << terminalText();
    // The map went in as all 'u', so the letters of variables that no statement names come from
    // the counts and lists passed in. The single 'x' is column 10, the one component of s.
    EXPECT_EQ(map, std::string(9, 'n') + "x" + std::string(11, 'n'));
    EXPECT_EQ(exo, (V{0, 0, 1, 0, 0, 0}));
    EXPECT_FALSE(command::zvcm().taken(2));   // "rest" left for others
}

TEST_F(ClosureStatements, ValuesForm)
{
    writeTextFile(tempPath("q.txt"), {"3 real;", "0 1.5 -2"});
    writeTextFile(tempPath("short.txt"), {"2 real;", "0 1.5"});
    struct Case {
        std::string statement;
        std::string message;
        std::string line;
        std::string qSlice;
    };
    // The file gives q the values 0, 1.5 and -2, so "positive" picks component 2 ("nxn") and
    // "nonzero" picks 2 and 3 ("nxx"). The number of values must equal the variable's size, which
    // is why s with one component refuses three. The levels name P_L is unknown in this form,
    // although a plain statement accepts it. An empty message means the case must succeed.
    const Case cases[] = {
        {"exogenous q = positive value on file q.txt ;", "", "", "nxn"},
        {"exogenous q = nonzero value on file q.txt ;", "", "", "nxx"},
        {"exogenous q = ZERO value on file q.txt ;", "", "", "xnn"},
        {"exogenous q = negative value on file q.txt ;", "", "", "nnx"},
        // The form may follow other variables of the statement.
        {"exogenous s q = positive value on file q.txt ;", "", "", "nxn"},
        {"exogenous s = positive value on file q.txt ;", "E-Unexpected amount of data on closure values file",
         " Expected 1 values but found 3.", ""},
        {"exogenous q = positive value on file short.txt ;", "E-Unexpected amount of data on closure values file",
         " Expected 3 values but found 2.", ""},
        {"exogenous q = small value on file q.txt ;", "E-Expected zero/nonzero etc", "   'negative' but found 'small'.",
         ""},
        {"exogenous P_L = zero value on file q.txt ;", "E-Unknown variable", " %% Unknown variable 'P_L'.", ""},
        {"exogenous q = zero value on file q.txt header \"ABCDE\" ;", "E-Header is too long", " header 'ABCDE'.", ""},
        {"exogenous q = zero value on file q.txt header ABCD ;", "E-Unexpected header", " found ABCD", ""},
        {"exogenous q = zero value on file q.txt now ;", R"(E-Expected "header" or ";")",
         R"( %% Expected "header" or ";" but found "now".)", ""},
        {"exogenous q = zero value on file none.txt ;", "E-Closure values file not opened", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        map = std::string(Kit::kColumns, 'u');
        exo.assign(6, 0);
        endo.assign(6, 0);
        // "rest endogenous" settles whatever the statement leaves open, so a good case is not
        // stopped by the final check for unspecified components.
        const ErrMsg err = run({c.statement, "rest endogenous ;"});
        if (c.message.empty()) {
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(slice(testing::Q), c.qSlice);
        } else {
            EXPECT_TRUE(err.startsWith(c.message)) << err.text();
            if (!c.line.empty()) {
                EXPECT_TRUE(terminalHas(c.line)) << terminalText();
            }
        }
    }
    // Nothing chosen: said, and the run goes on.
    writeTextFile(tempPath("zeros.txt"), {"3 real;", "0 0 -1"});
    const ErrMsg err = run({"exogenous q = positive value on file zeros.txt ;", "rest endogenous ;"});
    ASSERT_OK(err);
    EXPECT_TRUE(terminalHas(" (No components of 'q' set exogenous.)"));
}

TEST_F(ClosureStatements, NoMemoryForTheStatementListIsReported)
{
    // Loaded ahead of the failing block, so that the allocation failure strikes inside enincf and
    // not while the statements are read.
    ErrMsg err = load({"rest endogenous ;"});
    ASSERT_OK(err);
    closure.map = map;
    closure.exo = exo;
    closure.endo = endo;
    closure.exList = exList;
    closure.endList = endList;
    V work1(6, 0), work2(6, 0);
    {
        services::FailAllocations fail(1);
        enincf(system(), closure, 6, "MMCOMP", 0, work1, work2, false, err);
    }
    EXPECT_TRUE(err.startsWith("E-Insufficient memory")) << err.text();
    // The columns are still 'u': the failure comes before any status is written.
    EXPECT_EQ(map, std::string(Kit::kColumns, 'u'));
}

TEST_F(ClosureStatements, NoVariablesNoStatements)
{
    ErrMsg err = load({"exogenous ;"});
    ASSERT_OK(err);
    CondensedSystem empty;
    V work(1, 0);
    ClosureLists lists;
    // With no variables there is nothing to leave unspecified, so even a bare "exogenous ;"
    // succeeds and both lengths are 0.
    enincf(empty, lists, 1, "MMCOMP", 0, work, work, false, err);
    ASSERT_OK(err);
    EXPECT_EQ(lists.exLength, 0);
    EXPECT_EQ(lists.endLength, 0);
    // The same call with 1 in place of 0 after "MMCOMP" is refused, even though the system is
    // empty.
    enincf(empty, lists, 1, "MMCOMP", 1, work, work, false, err);
    EXPECT_TRUE(err.startsWith("E-Expect SKCOMP=0"));
}

}  // namespace
}  // namespace closure
