// The component-choice command loop over the toy model's condensed
// variables: a golden transcript, the commands one by one, recovery mode
// against batch endings, and the number reader.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/choiceloop.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Candidates: p all 6, q 1 and 3, g, $cp1_e all 3 (12 components).
class ToyKitChoiceLoop : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so without this
        // check the code below would go on with a half-built toy model.
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        sys = system();
        model = condensedChoice(sys);
    }
    // Runs the command loop once on the typed answers, resetting the output buffers and run
    // switches first, so one test can call it many times. The model is not rebuilt: a flag a test
    // changes there stays changed for its later calls.
    ErrMsg loop(const Lines& answers, bool recovery, std::int32_t width = 80)
    {
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        // No count or component number is -1, so a 0 found in counts afterwards was written by the
        // loop and is not left over from this fill. The '?' in the two maps serves the same end.
        counts.assign(7, -1);
        list.assign(40, -1);
        // The loop's results are read back from counts and list themselves, so result has to be
        // bound again after the assigns above, which may move the storage. The same holds for
        // order and orderList.
        result = ListOut{counts, 0, list, "MMLIST"};
        candidateMap.assign(20, '?');
        chosenMap.assign(20, '?');
        orderList.assign(7, 0);
        order = OrderList{orderList, 0};
        // A case that ended with q leaves this true, and the next case expects false unless it
        // quits too.
        quit = false;
        typeLines(answers);
        clearOutput();
        ErrMsg err;
        // The 2 is the length of candidateList. The order list goes in by pointer.
        chssl(model, "shocked exogenous", "subtotal variable", {candidateCounts, 2, candidateList}, candidateMap,
              chosenMap, result, chosen, quit, width, &order, err);
        return err;
    }
    // Cuts the list to the length the loop reported; the entries beyond it are still the -1 fill.
    V listed() const { return V(list.begin(), list.begin() + result.length); }
    V ordered() const { return V(orderList.begin(), orderList.begin() + order.count); }

    CondensedSystem sys;
    ChoiceModel model;
    // One count for each condensed variable, in the order p, q, g, $cp1_e and then three with no
    // candidates. The list holds numbers just for a variable that is partly a candidate: q has 2
    // of 3, so 1 and 3 are listed, while p with 6 of 6 adds nothing.
    V candidateCounts{6, 2, 1, 3, 0, 0, 0}, candidateList{1, 3};
    V counts, list, orderList;
    ListOut result;
    OrderList order;
    std::int32_t chosen = 0;
    bool quit = false;
    std::string candidateMap, chosenMap;
};

TEST_F(ToyKitChoiceLoop, GoldenTranscript)
{
    // The answers 2, 1 and 3 belong to the dialog of "s $cp1_e": first how many components, then
    // which ones. The other answers are commands.
    const ErrMsg err = loop({"?", "?a", "a q p", "s $cp1_e", "2", "1", "3", "c", "f"}, false);
    ASSERT_OK(err) << terminalText();
    // The line breaks depend on the width of 80. The report for 'q' takes 77 characters and fits;
    // with '$cp1_e' it would take 82, so it wraps. The prompt for the number of components fills
    // exactly 80, which pushes its full stop onto a line of its own.
    const Lines expected = {
        "  ",
        "  > Next command (or ? for help)",
        " ?",
        "  ",
        " The commands are:",
        " COMMAND          MEANING",
        " a <list>         All  shocked exogenous components of",
        "                  the variables in the list.",
        " s <list>         Some shocked exogenous components of",
        "                  the variables in the list.",
        " m                Choose all shocked exogenous MACRO variables.",
        " w                Which are the shocked exogenous variables?",
        " c                Which are the subtotal variable variables (so far)?",
        " f                Finish.",
        " q                Quit. (Give up this attempt",
        "                  to choose a set of variables.)",
        " ?                Help.",
        " ? <list>         Detailed help for the specified commands.",
        "  ",
        "  > Next command (or ? for help)",
        " ?a",
        "  ",
        "  TO CHOOSE ALL shocked exogenous COMPONENTS OF A VARIABLE",
        "  ",
        "  Command:  a <list>     (for 'choosing ALL components')",
        "  ",
        "   <list>  is the variables which are to have all components selected.",
        "  ",
        "  > Next command (or ? for help)",
        " a q p",
        "  (The following components of 'q' have been chosen to be subtotal variable :",
        "  1, 3",
        "  (All components of 'p' chosen to be subtotal variable.)",
        "  ",
        "  > Next command (or ? for help)",
        " s $cp1_e",
        "  ",
        "  Type in the NUMBER of components of '$cp1_e' you wish to set subtotal variable",
        " .",
        " 2",
        "  ",
        "  Type in the 2 ACTUAL COMPONENT(S) of '$cp1_e' you wish to set",
        " subtotal variable.",
        " 1",
        " 3",
        "  (The following components of '$cp1_e' have been chosen to be",
        "  subtotal variable :",
        "  1, 3",
        "  ",
        "  > Next command (or ? for help)",
        " c",
        "  ",
        "   TOTAL NUMBER OF subtotal variable VARIABLES (SO FAR) IS 10.",
        "     THEY ARE AS FOLLOWS:",
        "  ",
        "  All 6 components of 'p'",
        "  Just 2 of the 3 components of 'q' -- namely components:",
        "  1, 3",
        "  Just 2 of the 3 components of '$cp1_e' -- namely components:",
        "  1, 3",
        "  ",
        "  > Next command (or ? for help)",
        " f",
    };
    EXPECT_EQ(terminal(), expected) << terminalText();
    // p gives 6, q its 2 candidates and $cp1_e the 2 typed numbers.
    EXPECT_EQ(chosen, 10);
    EXPECT_EQ(counts, (V{6, 2, 0, 2, 0, 0, 0}));
    // The first 1, 3 are q's and the second $cp1_e's; p is chosen whole and has no entries. The
    // list follows variable order, although q was named before p.
    EXPECT_EQ(listed(), (V{1, 3, 1, 3}));
    // Variable numbers in the order of naming: q is 2, p is 1, $cp1_e is 4.
    EXPECT_EQ(ordered(), (V{2, 1, 4}));
    EXPECT_FALSE(quit);
}

// The commands one at a time, outside recovery mode unless a case says.
TEST_F(ToyKitChoiceLoop, Commands)
{
    struct Case {
        Lines answers;
        bool recovery;
        // Blank means that the run must succeed. Otherwise this is the whole trimmed error text,
        // and counts and quit are not compared, which is why those cases leave counts empty.
        std::string message;
        V counts;
        std::vector<std::string> lines;
        bool quit = false;
    };
    // Finishing with nothing chosen is a success here, with each count set to 0.
    const V none(7, 0);
    // In the "more than once" case the two argument lists overlap in p("food","eu"). For "a
    // (REG)", p is left out because its arguments are COM and REG, and q gets its 2 candidates,
    // not all 3 components. Quitting keeps the counts made so far; recovery mode asks first, and n
    // returns to the commands with p still chosen.
    const Case cases[] = {
        {{"f"}, false, "", none, {}},
        {{"M", "f"}, false, "", {0, 0, 1, 0, 0, 0, 0}, {}},
        // Not the macro command: a blank before it, or more after it.
        {{" m"}, false, "E - Error in non-recovery mode", {}, {" This is not one of the expected commands."}},
        {{"m x"}, false, "E - Error in non-recovery mode", {}, {" This is not one of the expected commands."}},
        {{"m x", "n", "f"}, true, "", none, {" Do you want a list of the legal commands?   [Y/n]"}},
        {{"a"}, false, "E-Unexpected input in non-recovery mode", {}, {" No variables specified. (No change made.)"}},
        {{"? zz a", "f"}, false, "", none, {" There is no command called 'zz'.", "  TO CHOOSE ALL shocked exogenous COMPONENTS OF A VARIABLE"}},
        // An argument list twice: "more than once".
        {{"A p(COM,\"eu\")", "a p(\"food\",REG)"}, false, "E-Unexpected input in non-recovery mode", {},
         {" Some components of 'p' have been specified more than once."}},
        // A plain name again changes nothing.
        {{"a p", "a p", "f"}, false, "", {6, 0, 0, 0, 0, 0, 0},
         {" (6 of these components were already subtotal variable.)"}},
        // A count of 2 and a first line holding one number: another line.
        {{"S q", "2", "3", "1", "f"}, false, "", {0, 2, 0, 0, 0, 0, 0}, {}},
        {{"a (REG)", "f"}, false, "", {0, 2, 0, 3, 0, 0, 0}, {}},
        {{"w", "f"}, false, "", none,
         {"   TOTAL NUMBER OF shocked exogenous VARIABLES IS 12.", " Just 2 of the 3 components of 'q' -- namely components:",
          " All 3 components of '$cp1_e'"}},
        {{"s p", "4", "1-3, 5", "c", "f"}, false, "", {4, 0, 0, 0, 0, 0, 0}, {"  1-3, 5"}},
        {{"a p", "q"}, false, "", {6, 0, 0, 0, 0, 0, 0}, {}, true},
        {{"a p", "q", "n", "a q", "f"}, true, "", {6, 2, 0, 0, 0, 0, 0}, {" Are you sure [y/n] ?"}},
        {{"a p", "Q", "y"}, true, "", {6, 0, 0, 0, 0, 0, 0}, {}, true},
        // No component of q 2 is a candidate.
        {{"s q", "1", "2"}, false, "E-Unexpected input in non-recovery mode", {}, {}},
        {{"a nosuch"}, false, "E-Unexpected input in non-recovery mode", {}, {" 'nosuch' is not one of the variables."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front() + (c.answers.size() > 1 ? " / " + c.answers[1] : std::string()));
        const ErrMsg err = loop(c.answers, c.recovery);
        if (!c.message.empty()) {
            EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        } else {
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(counts, c.counts) << terminalText();
            EXPECT_EQ(quit, c.quit);
        }
        // Looked for after failures too, since the explanation is on the terminal and err holds
        // just a general message.
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }
}

// An item that cannot be read without the set tables: in recovery mode it
// is not chosen and the rest of its line is ignored; outside, the run ends.
TEST_F(ToyKitChoiceLoop, ItemsThatCannotBeRead)
{
    model.setInfo = false;
    // q is a plain name that needs no set table, so the zero counts show that the item after the
    // unreadable one was dropped as well.
    ErrMsg err = loop({"a (REG) q", "f"}, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(counts, V(7, 0));
    EXPECT_TRUE(terminalHas("Cannot process '(REG)'.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Set name and/or variable argument info is not available."));
    EXPECT_TRUE(terminalHas(" Ignoring the rest of this input line."));
    // No "f" is needed, because the error ends the loop on the first line.
    err = loop({"a (REG) q"}, false);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode") << terminalText();
    EXPECT_FALSE(terminalHas(" Ignoring the rest of this input line."));

    // Set information is put back so that the subset flag alone causes the next refusal.
    model.setInfo = true;
    model.subsetInfo = false;
    err = loop({"a p(COM,REG) q", "f"}, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(counts, V(7, 0));
    EXPECT_TRUE(terminalHas(" Set,subset and/or variable argument info is not available.")) << terminalText();

    // With the tables: a list whose reading stopped ends the line; the next
    // line is read.
    model.subsetInfo = true;
    // Two lines stop early, one at an unknown set and one at an unclosed bracket. p stays at 0
    // because it stands inside the unclosed list, and "a q" is still read and gives q its 2.
    err = loop({"a (NOSET) q", "a (REG p", "a q", "f"}, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(counts, (V{0, 2, 0, 0, 0, 0, 0})) << terminalText();
    EXPECT_TRUE(terminalHas("Unknown set name 'NOSET'."));
    EXPECT_TRUE(terminalHas(" Ignoring the rest of this input line."));
}

TEST_F(ToyKitChoiceLoop, LineWidthsAndTheNumberReader)
{
    // The loop refuses a width of 201 with an error before it needs an answer, whereas the number
    // reader below accepts the same width with a warning.
    EXPECT_EQ(loop({}, false, 201).trimmed(), "E-Variable LINE not long enough");

    // Lines wider than 200 characters are read shortened, with a warning.
    services::zvscmf(0);
    services::zvsrec(0);
    V numbers(5, 0);
    bool ok = false;
    typeLines({"4 2"});
    clearOutput();
    ErrMsg err;
    // The 1 is the offset at which storing starts and the 2 is how many numbers to read, so 4 and
    // 2 land in elements 1 and 2, in the order typed, and the rest keep their 0.
    rdcmp(numbers, "MMCOMP", 1, 2, 201, ok, err);
    EXPECT_EQ(err.trimmed(), "W-INPUT LINE SHORTENED IN RDCMP");
    EXPECT_TRUE(ok);
    EXPECT_EQ(numbers, (V{0, 4, 2, 0, 0}));
    EXPECT_TRUE(terminalHas(" Only the first 200 characters per line will be read.")) << terminalText();

    // A refused line gives up in recovery mode.
    services::zvsrec(1);
    typeLines({"1 1"});
    // Clears the warning of the first call, which would otherwise still be in err at the check
    // below.
    err = ErrMsg();
    rdcmp(numbers, "MMCOMP", 0, 2, 80, ok, err);
    EXPECT_OK(err);
    // The line has the right count but repeats a number. In recovery mode the refusal shows in ok
    // alone, with no error set, so a caller has to test ok. It was true after the first call, so
    // this false comes from the second.
    EXPECT_FALSE(ok) << terminalText();
}

}  // namespace
}  // namespace closure
