// The component choice menu over the toy model's condensed variables: a
// golden transcript, the brief menu, each choice and its refusals, the
// order list, and a menu with nothing to choose.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/choicemenu.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Candidates: p all 6, q 1 and 3, g, $cp1_e all 3 (12 components).
class ToyKitChoiceMenu : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        sys = system();
        model = condensedChoice(sys);
    }
    ErrMsg menu(std::string_view offered, const Lines& answers, bool recovery, bool full = true)
    {
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        services::zvsfpr(full ? 1 : 0);
        counts.assign(7, -1);
        list.assign(40, -1);
        result = ListOut{counts, 0, list, "MMLIST"};
        candidateMap.assign(20, '?');
        chosenMap.assign(20, '?');
        orderList.assign(7, 0);
        order = OrderList{orderList, 0};
        typeLines(answers);
        clearOutput();
        ErrMsg err;
        chss("shocked exogenous", "cumulatively-retained endogenous", offered, model,
             {candidateCounts, static_cast<std::int32_t>(candidateList.size()), candidateList}, result, chosen,
             candidateMap, chosenMap, &order, 80, err);
        return err;
    }
    V listed() const { return V(list.begin(), list.begin() + result.length); }
    V ordered() const { return V(orderList.begin(), orderList.begin() + order.count); }

    CondensedSystem sys;
    ChoiceModel model;
    V candidateCounts{6, 2, 1, 3, 0, 0, 0}, candidateList{1, 3};
    V counts, list, orderList;
    ListOut result;
    OrderList order;
    std::int32_t chosen = 0;
    std::string candidateMap, chosenMap;
};

// The full menu, the blank answer (the command loop), a choice and the end.
TEST_F(ToyKitChoiceMenu, GoldenTranscript)
{
    const ErrMsg err = menu("am1fsLw", {"", "a q", "f"}, false);
    ASSERT_OK(err) << terminalText();
    const Lines expected = {
        "  ",
        "    CHOICE OF WHICH shocked exogenous VARIABLES YOU WANT",
        "                 TO BE cumulatively-retained endogenous.",
        "  Make ONE of the following choices:",
        "   L     LISTS of variables, all or some of whose",
        "          components are to be cumulatively-retained endogenous.",
        "   a     ALL components of ALL shocked exogenous",
        "          variables to be cumulatively-retained endogenous.",
        "   m     All shocked exogenous MACRO",
        "            variables to be cumulatively-retained endogenous.",
        "   1     All components of ONE shocked exogenous",
        "          variable to be cumulatively-retained endogenous.",
        "   f     All components of a FEW shocked exogenous",
        "          variables to be cumulatively-retained endogenous.",
        "   s     SOME components of SOME shocked exogenous",
        "          variables to be cumulatively-retained endogenous.",
        "   w     WHICH are the shocked exogenous variables.",
        "  Enter your choice now. ('L' is the default.)",
        "  ",
        "  ",
        "  > Next command (or ? for help)",
        " a q",
        "  (The following components of 'q' have been chosen to be",
        "  cumulatively-retained endogenous :",
        "  1, 3",
        "  ",
        "  > Next command (or ? for help)",
        " f",
        "  ",
        "   Total number (of components) chosen to",
        "    be cumulatively-retained endogenous is 2.",
        "  ",
    };
    EXPECT_EQ(terminal(), expected) << terminalText();
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(counts, (V{0, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(listed(), (V{1, 3}));
    EXPECT_EQ(ordered(), (V{2}));
}

TEST_F(ToyKitChoiceMenu, BriefMenuAndAll)
{
    const ErrMsg err = menu("wsLam", {"A"}, false, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("  L(ists - the default) W(hich) S(ome) A(ll) M(acros)")) << terminalText();
    EXPECT_EQ(counts, candidateCounts);
    EXPECT_EQ(listed(), candidateList);
    EXPECT_EQ(ordered(), (V{1, 2, 3, 4}));
}

// Each choice, outside recovery mode unless a case says.
TEST_F(ToyKitChoiceMenu, Choices)
{
    struct Case {
        Lines answers;
        bool recovery;
        std::string message;
        V counts;
        V order;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // "n" is not offered: the answer itself is refused.
        {{"n"}, false, "E-Unexpected choice in batch", {}, {}, {" Your choice 'n' is not one of those expected."}},
        // Nothing chosen in the command loop when "n" is not offered.
        {{"L", "f", "m"}, false, "", {0, 0, 1, 0, 0, 0, 0}, {3},
         {"This is not a valid choice since there must be at least one.", "    Please choose again."}},
        {{"m"}, false, "", {0, 0, 1, 0, 0, 0, 0}, {3}, {}},
        {{"w", "a"}, false, "", {6, 2, 1, 3, 0, 0, 0}, {1, 2, 3, 4},
         {"   TOTAL NUMBER OF shocked exogenous VARIABLES IS 12.", " You will now be asked again to choose the",
          "       cumulatively-retained endogenous variables."}},
        // A few, in the order of naming.
        {{"f", "2", "q", "P"}, false, "", {6, 2, 0, 0, 0, 0, 0}, {2, 1},
         {"   Type in the 2 NAMES of the vectors you want", " Enter the NAME of the first vector to be",
          " Enter the NAME of the last vector to be"}},
        {{"1", "$cp1_e"}, false, "", {0, 0, 0, 3, 0, 0, 0}, {4}, {" Enter the NAME of the vector to be"}},
        // A repetition: the menu again, and nothing of the first choice kept.
        {{"f", "2", "p", "p", "1", "g"}, true, "", {0, 0, 1, 0, 0, 0, 0}, {3},
         {"    This is a repetition since vector 'p' has", " Please make your choice again."}},
        {{"f", "2", "p", "p"}, false, "E - Error in non-recovery mode", {}, {}, {}},
        // Variable by variable; "w" lists the candidates of q.
        {{"s", "a", "w", "s", "1", "3", "n", "n"}, false, "", {6, 1, 0, 0, 0, 0, 0}, {1, 2},
         {" Just 2 of the 3 components of variable 'q' are", "  1, 3", " Now enter a response  (a/s/n)  for variable 'q'."}},
        // q 2 is no candidate: the same variable is asked again.
        {{"s", "n", "s", "1", "2", "s", "1", "1", "n", "n"}, true, "", {0, 1, 0, 0, 0, 0, 0}, {2},
         {" Please enter the information for variable 'q' again."}},
        {{"s", "n", "s", "1", "2"}, false, "E-Unexpected input in non-recovery mode", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.front() + (c.answers.size() > 1 ? " / " + c.answers[1] : std::string()));
        const ErrMsg err = menu("am1fsLw", c.answers, c.recovery);
        if (!c.message.empty()) {
            EXPECT_EQ(err.trimmed(), c.message) << terminalText();
        } else {
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(counts, c.counts) << terminalText();
            EXPECT_EQ(ordered(), c.order);
        }
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }
}

TEST_F(ToyKitChoiceMenu, OfferedLetters)
{
    // "s" alone: no menu, the variable-by-variable dialog at once.
    ErrMsg err = menu("s", {"n", "a", "n", "n"}, false);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(terminalHas("Make ONE of the following choices:"));
    EXPECT_TRUE(terminalHas("    CHOICE OF WHICH shocked exogenous VARIABLES YOU WANT"));
    EXPECT_EQ(counts, (V{0, 2, 0, 0, 0, 0, 0}));

    // All candidates copied into too small a room: refused, not cut.
    list.clear();
    err = ErrMsg();
    typeLines({"a"});
    V small(1, 0);
    ListOut tight{counts, 0, small, "MMLIST"};
    chss("shocked exogenous", "retained", "a", model, {candidateCounts, 2, candidateList}, tight, chosen, candidateMap,
         chosenMap, nullptr, 80, err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");

    err = menu("amx", {}, false);
    EXPECT_EQ(err.trimmed(), "E--UNEXPECTED CHOICE IN GLOBANSCHOICE");

    // No one-component candidate: the macro choice is refused.
    candidateCounts = V{6, 2, 0, 3, 0, 0, 0};
    err = menu("am1fsLw", {"m"}, false);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_TRUE(terminalHas("   None of the shocked exogenous variables are macros.")) << terminalText();
    EXPECT_TRUE(terminalHas("  Please make your choice again."));
}

// With no candidate anywhere, "1", "f" and "s" cannot succeed: refused as a
// failed dialog (the menu again in recovery mode), never an internal error.
TEST_F(ToyKitChoiceMenu, NothingToChoose)
{
    candidateCounts = V(7, 0);
    candidateList.clear();
    for (const char* choice : {"1", "f", "s"}) {
        SCOPED_TRACE(choice);
        ErrMsg err = menu("anm1fsLw", {choice}, false);
        EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode") << terminalText();
        EXPECT_TRUE(terminalHas("  Please make your choice again."));
        err = menu("anm1fsLw", {choice, "n"}, true);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(counts, V(7, 0));
        EXPECT_EQ(chosen, 0);
    }
}

}  // namespace
}  // namespace closure
