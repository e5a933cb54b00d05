// The closure editor over the toy model's condensed variables: a golden
// transcript, command words judged by four characters, the swap and the
// listings, finishing, saving and aborting, and help.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/editor.hpp"
#include "closure/environment.hpp"
#include "closure/tests/support/toykit.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// The closure edited: p, $cp1_e, g and $del_Comp exogenous (11 of the 20
// columns), 9 rows: valid.
class ToyKitEditor : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        // A fatal failure in the base SetUp leaves that function alone, so without this test the
        // rest would run on a toy model that was not built.
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        // The system must be filled before the choice model is made from it. Both are members and
        // so last through each edit call.
        sys = system();
        model = condensedChoice(sys);
        services::zvunit("new", unit, err);
        ASSERT_OK(err);
    }
    // Runs one editing session from a fixed starting closure. Everything the editor changes is set
    // anew here, so a test can call it repeatedly and each session stands alone. The return value
    // is the editor's error, and usable tells whether the session ended with a closure to use.
    ErrMsg edit(const Lines& answers, bool recovery)
    {
        services::zvscmf(0);
        // This decides what a bad answer does: in recovery mode the editor asks again, otherwise
        // the session ends with an error.
        services::zvsrec(recovery ? 1 : 0);
        map.assign(20, 'u');
        // One entry per variable in the order p, q, g, $cp1_e, $cp1_d, $cp1_lb, $del_Comp. For
        // each of them the two counts must sum to its components, 6, 3, 1, 3, 3, 3 and 1, which
        // make up the 20 columns.
        exo = V{6, 0, 1, 3, 0, 0, 1};
        endo = V{0, 3, 0, 0, 3, 3, 0};
        // No variable starts with mixed status, so both lists begin with length 0. The -1 filler
        // is not a component number and would stand out if an entry were read without having been
        // set.
        exList.assign(40, -1);
        endList.assign(40, -1);
        // The tests read the outcome back from these same members, so they must have their full
        // size before this is built over them.
        lists = ClosureLists{map, exo, endo, exList, endList, 0, 0};
        work.assign(20, 0);
        // The 9 is the number of endogenous components a valid closure needs, leaving 11 of the 20
        // exogenous.
        const ClosureEditor editor{&model, columnsBefore, 9, "toy", 1, "the toy model", "editor test", unit, work};
        typeLines(answers);
        // Comes after the answers are queued and right before the editor starts, so the terminal
        // holds the session's own lines and can be compared from the first one.
        clearOutput();
        ErrMsg err;
        enmod(editor, lists, usable, err);
        return err;
    }
    // Entries past the length are filler, so just the part in use is compared.
    V exListed() const { return V(exList.begin(), exList.begin() + lists.exLength); }
    V endListed() const { return V(endList.begin(), endList.begin() + lists.endLength); }

    CondensedSystem sys;
    ChoiceModel model;
    int unit = 0;
    std::string map;
    V exo, endo, exList, endList, work;
    ClosureLists lists;
    bool usable = false;
};

TEST_F(ToyKitEditor, GoldenTranscript)
{
    // Follows the counts through a valid, an invalid and again a valid closure. The empty answer
    // simply repeats the prompt. The swap exchanges 3 components for 3 and keeps 11 and 9; making
    // two of q endogenous gives 9 and 11; making two of $cp1_d exogenous restores 11 and 9, so "f"
    // is accepted.
    const ErrMsg err = edit({"", "sw q $cp1_e", "Wn", "sns q", "2", "1 3", "sxs $cp1_d", "2", "1-2", "f"}, false);
    ASSERT_OK(err) << terminalText();
    const Lines expected = {
        " (Starting modifying your current closure.)",
        "  ",
        "  [ Current closure is valid, namely,",
        "    there are 11 exogenous and 9 endogenous.]",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        "  ",
        "  ",
        "  [ Current closure is valid, namely,",
        "    there are 11 exogenous and 9 endogenous.]",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        " sw q $cp1_e",
        "  ",
        "  All 3 component(s) of variable 'q' set exogenous.",
        "  ",
        "  All 3 component(s) of variable '$cp1_e' set endogenous.",
        "  ",
        "  [ Current closure is valid, namely,",
        "    there are 11 exogenous and 9 endogenous.]",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        " Wn",
        "  None of the 6 component(s) of 'p' are endogenous.",
        "  None of the 3 component(s) of 'q' are endogenous.",
        "  None of the 1 component(s) of 'g' are endogenous.",
        "  All of the 3 component(s) of '$cp1_e' are endogenous.",
        "  All of the 3 component(s) of '$cp1_d' are endogenous.",
        "  All of the 3 component(s) of '$cp1_lb' are endogenous.",
        "  None of the 1 component(s) of '$del_Comp' are endogenous.",
        "  ",
        "  [ Current closure is valid, namely,",
        "    there are 11 exogenous and 9 endogenous.]",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        " sns q",
        "  ",
        "  Type in the NUMBER of components of 'q' you wish to set endogenous.",
        " 2",
        "  ",
        "  Type in the 2 ACTUAL COMPONENT(S) of 'q' you wish to set endogenous.",
        " 1 3",
        "  (The following components of 'q' have been chosen to be endogenous :",
        "  1, 3",
        "  ",
        "  [ Closure is not yet valid.",
        "    Current closure : 9 exog, 11 endog.",
        "    You require     : 11 exog, 9 endog.  ]",
        "    (You require 2 more exogenous.)",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        " sxs $cp1_d",
        "  ",
        "  Type in the NUMBER of components of '$cp1_d' you wish to set exogenous.",
        " 2",
        "  ",
        "  Type in the 2 ACTUAL COMPONENT(S) of '$cp1_d' you wish to set exogenous.",
        " 1-2",
        "  (The following components of '$cp1_d' have been chosen to be exogenous :",
        "  1-2",
        "  ",
        "  [ Current closure is valid, namely,",
        "    there are 11 exogenous and 9 endogenous.]",
        "  ",
        "  > Next command (or ? for help)",
        "  ",
        " f",
        " (Finished specifying closure.)",
    };
    // The whole terminal is compared, blank lines and echoed answers included, so a change in the
    // spacing of any message in this session shows up here.
    EXPECT_EQ(terminal(), expected) << terminalText();
    EXPECT_TRUE(usable);
    // q keeps one exogenous component and $cp1_d has two; with p, g and $del_Comp that is 6 + 1 +
    // 1 + 2 + 1 = 11.
    EXPECT_EQ(exo, (V{6, 1, 1, 0, 2, 0, 1}));
    EXPECT_EQ(endo, (V{0, 2, 0, 3, 1, 3, 0}));
    // The lists name components of the mixed variables alone, in variable order: exogenous q 2,
    // then $cp1_d 1 and 2; endogenous q 1 and 3, then $cp1_d 3.
    EXPECT_EQ(exListed(), (V{2, 1, 2}));
    EXPECT_EQ(endListed(), (V{1, 3, 3}));
}

// A command is judged by its first four characters, in either case.
TEST_F(ToyKitEditor, CommandWords)
{
    // An empty message means the session must end well, and then exo is compared. In rows with a
    // message exo is left empty and not looked at. The lines are searched for anywhere in the
    // output.
    struct Case {
        Lines answers;
        bool recovery;
        std::string message;
        V exo;
        std::vector<std::string> lines;
    };
    // The first row makes q and $cp1_d exogenous and p endogenous, 6 components each way, so the
    // closure stays valid. "sxsx" and "finish" differ from "sxs" and "f" within four characters
    // and are refused, while "?sw" needs no space. Making q exogenous alone gives 14 exogenous,
    // which neither "f" nor "save" accepts outside recovery mode; within it "sn q" repairs the
    // closure and the second "f" succeeds.
    const Case cases[] = {
        {{"SX q", "sN P", "sxS $cp1_d", "3", "1-3", "F"}, false, "", {0, 3, 1, 3, 3, 0, 1}, {}},
        {{"sxsx q"}, false, "E - Error in non-recovery mode", {}, {" This is not one of the expected commands."}},
        {{"sxsx q", "f"}, true, "", {6, 0, 1, 3, 0, 0, 1}, {" (Enter '?' for a list of legal commands)"}},
        {{"finish"}, false, "E - Error in non-recovery mode", {}, {}},
        {{"?sw", "f"}, false, "", {6, 0, 1, 3, 0, 0, 1},
         {" To SWAP two variables.", " ---------------------", " Command: sw <v1> <v2>  (for 'SWap two variables')"}},
        // Finishing or saving an invalid closure is refused.
        {{"sx q", "f"}, false, "E - Error in non-recovery mode", {},
         {" (Because your current closure is invalid,", " you must use the 'a' command to finish closure selection.)"}},
        {{"sx q", "f", "sn q", "f"}, true, "", {6, 0, 1, 3, 0, 0, 1}, {}},
        {{"sx q", "save"}, false, "E - Error in non-recovery mode", {},
         {" (Your current closure cannot be used,", "  and will NOT be saved to an Environment file.)"}},
        // Refused items of a setting command end the run as in the loop.
        {{"sx nosuch"}, false, "E-Unexpected input in non-recovery mode", {}, {" 'nosuch' is not one of the variables."}},
        {{"sx (REG)", "sn q $cp1_d $cp1_lb", "f"}, false, "", {6, 0, 1, 3, 0, 0, 1}, {}},
        // An argument list naming components that have the status already.
        {{"sx p(COM,\"eu\")", "f"}, false, "E-Unexpected input in non-recovery mode", {},
         {" (2 of these components were already exogenous.)",
          " Some components of 'p' have been specified more than once."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front());
        const ErrMsg err = edit(c.answers, c.recovery);
        if (!c.message.empty()) {
            EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        } else {
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(exo, c.exo) << terminalText();
            EXPECT_TRUE(usable);
        }
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }
}

TEST_F(ToyKitEditor, Swaps)
{
    struct Case {
        std::string line;
        std::vector<std::string> lines;
        V exo;
    };
    // The starting closure is valid, so after a swap that is turned down "f" still finishes.
    const V unchanged{6, 0, 1, 3, 0, 0, 1};
    // A swap needs two known variables of equal size, one wholly exogenous and the other wholly
    // endogenous. p has 6 components and q has 3, so exchanging them would upset the counts. The
    // order of the names does not matter: the last row names the exogenous variable first, the
    // golden transcript names it second. A refusal is a message and not an error, even outside
    // recovery mode.
    const Case cases[] = {
        {"sw", {" No variables specified.", " (No change made.)"}, unchanged},
        {"sw q", {" Only one variable specified.", " (No change made.)"}, unchanged},
        {"sw zz q", {" There is no variable called 'zz'.", " (No change made.)"}, unchanged},
        {"sw q zz", {" There is no variable called 'zz'.", " (No change made.)"}, unchanged},
        {"sw p q", {" 'p' does not have the same number of components as 'q'.", " (No change made.)"}, unchanged},
        {"sw g $del_Comp", {" Both variables are all exogenous.", " (No change made.)"}, unchanged},
        {"sw q $cp1_d", {" Both variables are all endogenous.", " (No change made.)"}, unchanged},
        {"sw $cp1_e q",
         {"  All 3 component(s) of variable '$cp1_e' set endogenous.", "  All 3 component(s) of variable 'q' set exogenous."},
         {6, 3, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ErrMsg err = edit({c.line, "f"}, false);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(exo, c.exo);
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }
    // A variable of mixed status: the first is examined first.
    const ErrMsg err = edit({"sxs q", "1", "2", "sw q $cp1_d", "sn q", "f"}, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas(" Components of 'q' are a mixture of exogenous/endogenous.")) << terminalText();
}

TEST_F(ToyKitEditor, WhichAreExogenousOrEndogenous)
{
    // Needs recovery mode because of the unknown name zz. With $cp1_d 1 and 3 exogenous there are
    // 13 exogenous components, so it is made endogenous again before "f".
    ErrMsg err = edit({"sxs $cp1_d", "2", "1 3", "wx", "wn $cp1_d zz", "sn $cp1_d", "f"}, true);
    ASSERT_OK(err) << terminalText();
    for (const char* line : {"  All of the 6 component(s) of 'p' are exogenous.",
                             "  None of the 3 component(s) of 'q' are exogenous.",
                             " The following component(s) of '$cp1_d' are exogenous.", "  1, 3",
                             "  None of the 3 component(s) of '$cp1_lb' are exogenous.",
                             " The following component(s) of '$cp1_d' are endogenous.", "  2",
                             " There is no variable called 'zz'."})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    // Seven come from "wx", one per variable, and one from "wn $cp1_d"; zz gets its own message
    // instead.
    EXPECT_EQ(linesWith("component(s) of").size(), 8u) << terminalText();

    // The same unknown name outside recovery mode ends the session.
    err = edit({"wn zz"}, false);
    EXPECT_EQ(err.trimmed(), "E - Error in non-recovery mode");
}

// "save" writes the whole Environment file, its write type first, so that
// a file written "ha" reads back as "ha"; the closure goes on being edited.
TEST_F(ToyKitEditor, SaveInBothWriteTypes)
{
    for (const char* type : {"ha", "4b"}) {
        SCOPED_TRACE(type);
        // Set before the session, as the save happens inside it.
        services::zvbas1().programenvfilewritetype = type;
        const std::string name = std::string("saved") + type;
        // The swap makes the saved closure differ from the starting one, so reading back the
        // starting counts would fail. "Saveas" counts as "save" by its first four characters, and
        // the next answer is the file name. The "f" shows that the session goes on after saving.
        ErrMsg err = edit({"sw $cp1_e q", "Saveas", name, "f"}, false);
        ASSERT_OK(err) << terminalText();
        EXPECT_TRUE(terminalHas(" ENVIRONMENT FILE TO BE SAVED")) << terminalText();
        EXPECT_TRUE(terminalHas(" ----------------------------"));
        EXPECT_TRUE(terminalHas(" (Environment saved.)"));

        int opened = 0;
        // The name was typed without an ending, and the file is found under that name with .en4
        // added.
        services::opflpn(unit, tempPath(name + ".en4"), "old", "unformatted", opened, err);
        ASSERT_EQ(opened, 1);
        std::string written(2, ' ');
        // The write type comes first in the file and is read here so that rden4 starts at what
        // follows it.
        harray::zvflwt("rd", unit, written, err);
        EXPECT_EQ(written, type);
        // Sized for the toy model's 7 variables and 20 components. These are handed to back below
        // and hold the values once rden4 has run.
        Texts names(7);
        V sizes(7), e(7), n(7), el(20), nl(20);
        ReadClosure back;
        back.names = names;
        back.components = sizes;
        back.exo = e;
        back.endo = n;
        back.exList = el;
        back.endList = nl;
        rden4(unit, 6, false, back, err);
        services::clseq(unit, "keep", err);
        ASSERT_OK(err);
        EXPECT_EQ(e, (V{6, 3, 1, 0, 0, 0, 1}));
        EXPECT_EQ(n, (V{0, 0, 0, 3, 3, 3, 0}));
        // After a swap of whole variables none is mixed, so no component needs listing.
        EXPECT_EQ(back.exLength + back.endLength, 0);
        EXPECT_EQ(services::trimmed(back.model), "toy");
        EXPECT_EQ(sizes, components);
    }
}

TEST_F(ToyKitEditor, Abort)
{
    // In recovery mode the user is asked; "n" goes on editing.
    ErrMsg err = edit({"sn p", "a", "n", "sx p", "a", ""}, true);
    ASSERT_OK(err) << terminalText();
    // An abort is not an error, so a caller learns from this flag alone that there is no closure
    // to use.
    EXPECT_FALSE(usable);
    EXPECT_TRUE(terminalHas(" (Continuing to modify your current closure.)")) << terminalText();
    EXPECT_TRUE(terminalHas(" (Giving up attempt to specify closure.)"));
    // The closure comes back as it came in.
    EXPECT_EQ(exo, (V{6, 0, 1, 3, 0, 0, 1}));
    EXPECT_EQ(endo, (V{0, 3, 0, 0, 3, 3, 0}));

    // Outside recovery mode the abort is taken at once.
    err = edit({"sn p", "A"}, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(usable);
    EXPECT_TRUE(terminalHas(" (Aborting in non-recovery mode)"));
    EXPECT_EQ(exo, (V{6, 0, 1, 3, 0, 0, 1}));
}

TEST_F(ToyKitEditor, Help)
{
    // Asks for the general list, then for details on one known and one unknown command. The
    // unknown name is just reported: the session goes on outside recovery mode and ends normally.
    const ErrMsg err = edit({"?", "? a zz", "f"}, false);
    ASSERT_OK(err) << terminalText();
    const Lines general = {
        " The commands are:",
        "  ",
        " COMMAND           MEANING",
        " sx  <list>        Set eXogenous   all components of all variables in the list.",
        " sn  <list>        Set eNdogenous  all components of all variables in the list.",
        " sxs <list>        Set eXogenous  Some components of the variables in the list.",
        " sns <list>        Set eNdogenous Some components of the variables in the list.",
        " sw <v1> <v2>      SWap v1 and v2 (two variables).",
        " wx                Which components of all variables are eXogenous?",
        " wn                Which components of all variables are eNdogenous?",
        " wx <list>         Which components of the listed variables are eXogenous?",
        " wn <list>         Which components of the listed variables are eNdogenous?",
        " save              SAVE the current closure.",
        " ?                 Help.",
        " ?  <list>         Detailed help for the specified commands.",
        " f                 Finish.",
        " a                 Abort (Give up this attempt to specify closure).",
    };
    const Lines& t = terminal();
    // The list is located by its first line and then compared as one block, so a missing, extra or
    // reordered command line fails.
    const auto start = std::find(t.begin(), t.end(), general.front());
    ASSERT_NE(start, t.end()) << terminalText();
    // Makes sure enough lines follow before the range below is formed, which would otherwise run
    // past the end.
    ASSERT_GE(t.end() - start, static_cast<std::ptrdiff_t>(general.size()));
    EXPECT_EQ(Lines(start, start + static_cast<std::ptrdiff_t>(general.size())), general);
    EXPECT_TRUE(terminalHas(" To abort an attempt at specifying a closure."));
    EXPECT_TRUE(terminalHas(" -------------------------------------------"));
    EXPECT_TRUE(terminalHas(" made, and you will have to start again from Step 1.)"));
    EXPECT_TRUE(terminalHas("  There is no command called 'zz'."));
}

}  // namespace
}  // namespace closure
