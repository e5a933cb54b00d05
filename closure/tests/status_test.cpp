// The component status statements over the toy model's condensed
// variables: the defaults, the items, "%" words, lists of argument sets,
// argument lists, the subtotal's description, and what is refused.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/status.hpp"
#include "closure/tests/support/toykit.hpp"
#include "command/cmfstore.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;

// Candidates: p all 6, q 1 and 3, g, $cp1_e all 3; the default list q 3.
class ToyKitStatus : public testing::ToyKitFixture {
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
    // Loads the statements, then reads those of the key.
    ErrMsg run(const Lines& statements, std::string_view key, char defaultAction, std::size_t room = 40)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        return read(key, defaultAction, room);
    }
    // One more call for the key, on the statements already loaded.
    ErrMsg read(std::string_view key, char defaultAction, std::size_t room = 40)
    {
        services::zvscmf(1);
        services::zvsrec(0);
        counts.assign(7, -1);
        list.assign(room, -1);
        result = ListOut{counts, 0, list, "MMLIST"};
        candidateMap.assign(20, '?');
        chosenMap.assign(20, '?');
        V work(20, 0);
        clearOutput();
        ErrMsg err;
        cmchss({"endogenous", key, defaultAction, 80}, model, {candidateCounts, 2, candidateList},
               {defaultCounts, 1, defaultList}, result, chosen, candidateMap, chosenMap, work, "MMCOMP", description,
               err);
        return err;
    }
    V listed() const { return V(list.begin(), list.begin() + result.length); }

    CondensedSystem sys;
    ChoiceModel model;
    V candidateCounts{6, 2, 1, 3, 0, 0, 0}, candidateList{1, 3};
    V defaultCounts{0, 1, 0, 0, 0, 0, 0}, defaultList{3};
    V counts, list;
    ListOut result;
    std::int32_t chosen = 0;
    std::string candidateMap, chosenMap;
    std::string description = std::string(10, ' ');
};

constexpr const char* kRetained = "cumulatively-retained endogenous";

// Without a statement the default decides.
TEST_F(ToyKitStatus, Defaults)
{
    struct Case {
        char action;
        V counts;
        V list;
        std::string message;
    };
    const Case cases[] = {
        {'a', {6, 2, 1, 3, 0, 0, 0}, {1, 3}, ""},
        {'n', {0, 0, 0, 0, 0, 0, 0}, {}, ""},
        {'d', {0, 1, 0, 0, 0, 0, 0}, {3}, ""},
        {'?', {}, {}, "E-set not specified"},
        {'z', {}, {}, "E-Unexpected DEFLT: z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const ErrMsg err = run({"verbal description = none ;"}, kRetained, c.action);
        if (!c.message.empty()) {
            EXPECT_EQ(err.trimmed(), c.message) << terminalText();
            continue;
        }
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(listed(), c.list);
    }
    (void)run({"verbal description = none ;"}, "XAC-retained", '?');
    EXPECT_TRUE(terminalHas(" The XAC-retained variables have not been specified.")) << terminalText();
}

// Items of every kind, and the statements of one key making one selection.
TEST_F(ToyKitStatus, ItemsAndStatements)
{
    struct Case {
        Lines statements;
        V counts;
        V list;
        std::vector<std::string> lines;
    };
    const std::string key = kRetained;
    const Case cases[] = {
        // Two statements: the union of their items.
        {{key + " p ;", key + " q ;"}, {6, 2, 0, 0, 0, 0, 0}, {1, 3}, {}},
        // "%none" in the second removes what the first chose.
        {{key + " p ;", key + " %NoNe q 1 ;"}, {0, 1, 0, 0, 0, 0, 0}, {1}, {}},
        {{key + " %All ;"}, {6, 2, 1, 3, 0, 0, 0}, {1, 3}, {}},
        {{key + " %MACRO ;"}, {0, 0, 1, 0, 0, 0, 0}, {}, {}},
        {{key + " %scalar p 2 5 ;"}, {2, 0, 1, 0, 0, 0, 0}, {2, 5}, {}},
        // Lists of argument sets: the variables over exactly those sets.
        {{key + " (REG) ;"}, {0, 2, 0, 3, 0, 0, 0}, {1, 3}, {}},
        {{key + " (COM, REG) ;"}, {6, 0, 0, 0, 0, 0, 0}, {}, {}},
        // An argument list: the components it selects.
        {{key + " p(COM,\"eu\") ;"}, {2, 0, 0, 0, 0, 0, 0}, {3, 4}, {}},
        // A levels name stands for its variable where the caller allows it.
        {{key + " QLEV 3 ;"}, {0, 1, 0, 0, 0, 0, 0}, {3}, {}},
    };
    model.levelsAllowed = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.back());
        const ErrMsg err = run(c.statements, key, 'n');
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(counts, c.counts) << terminalText();
        EXPECT_EQ(listed(), c.list);
        std::int32_t sum = 0;
        for (std::int32_t n : c.counts) sum += n;
        EXPECT_EQ(chosen, sum);
        EXPECT_TRUE(terminalHas("   be cumulatively-retained endogenous is " + std::to_string(sum) + "."))
            << terminalText();
        for (std::int32_t i = 1; i <= command::zvcm().ncm; ++i) EXPECT_TRUE(command::zvcm().taken(i));
    }
}

// What the statements may not say, with the explanation each gives.
TEST_F(ToyKitStatus, Refusals)
{
    struct Case {
        std::string statement;
        std::string message;
        std::vector<std::string> lines;
    };
    const std::string key = kRetained;
    const Case cases[] = {
        {key + " %al ;", "E-Unknown % command", {" Unknown % command '%al',."}},
        {key + " % ;", "E-Unknown % command", {" Unknown % command '%',."}},
        {key + " %allx ;", "E-Unknown % command", {}},
        {key + " %all p ;", "E-NOTNEW > 0 after CHAI1V called.",
         {" Some components of 'p' have been specified more than once."}},
        {key + " p p 1 ;", "E-NOTNEW > 0 after CHAI1V called.", {}},
        {key + " p(COM,REG) p(\"food\",REG) ;", "E-NOTNEW > 0 after CLCMPA called.", {}},
        {key + " (TIME) ;", "E-None chosen from set specification",
         {" There are no variables of the form", " '(TIME)'", " available for selection."}},
        {key + " %macro ;", "", {}},   // g is the macro: chosen
        // A component that is no candidate is refused by the choice itself.
        {key + " q 2 ;", "E-Unexpected input in non-recovery mode", {"is not"}},
        {key + " nosuch ;", "E-Unknown variable", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const ErrMsg err = run({c.statement}, key, 'n');
        if (c.message.empty()) {
            EXPECT_OK(err) << terminalText();
        } else {
            EXPECT_EQ(err.trimmed(), c.message) << terminalText();
            // The statement is shown with a marker before the explanation.
            EXPECT_TRUE(terminalHas("error in Command file statement number")) << terminalText();
        }
        for (const std::string& l : c.lines) EXPECT_TRUE(terminalHas(l)) << l << "\n" << terminalText();
    }

    // No macro among the candidates.
    candidateCounts = V{6, 2, 0, 3, 0, 0, 0};
    EXPECT_EQ(run({key + " %macro ;"}, key, 'n').trimmed(), "E-No macros chosen");
    EXPECT_TRUE(terminalHas(" There are no macro variables available for selection.")) << terminalText();

    // Without the set tables a list of argument sets or an argument list
    // cannot be read.
    model.setInfo = false;
    EXPECT_EQ(run({key + " (REG) ;"}, key, 'n').trimmed(), "E-Set or variable info not available");
    EXPECT_TRUE(terminalHas(" Set name and/or variable argument info is not available.")) << terminalText();
    model.setInfo = true;
    model.subsetInfo = false;
    EXPECT_EQ(run({key + " p(COM,REG) ;"}, key, 'n').trimmed(), "E-Set or variable info not available");
    EXPECT_TRUE(terminalHas(" Set,subset and/or variable argument info is not available.")) << terminalText();
}

// Each call reads one subtotal statement; the description fills the
// caller's field exactly or is refused.
TEST_F(ToyKitStatus, Subtotals)
{
    ErrMsg err = load({"subtotal p = abcdefghij ;", "subtotal q 1 = two words ;", "subtotal $cp1_e = abcdefghijk ;",
                       "subtotal g ;"});
    ASSERT_OK(err);
    err = read("subtotal", '?');
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(description, "abcdefghij");
    EXPECT_EQ(counts, (V{6, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(terminalHas(" (Subtotal description is 'abcdefghij'.)")) << terminalText();
    EXPECT_TRUE(terminalHas("   be summed over is 6.")) << terminalText();
    EXPECT_FALSE(command::zvcm().taken(2));

    err = read("subtotal", '?');
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(description, padded("two words", 10));
    EXPECT_EQ(listed(), (V{1}));

    err = read("subtotal", '?');
    EXPECT_EQ(err.trimmed(), "E-Subtotal too long") << terminalText();
    EXPECT_TRUE(terminalHas("  (Subtotal descriptions cannot exceed 10 characters.)")) << terminalText();

    // No "=": the statement is refused where its description should begin.
    err = read("subtotal", '?');
    EXPECT_EQ(err.trimmed(), "E-Error in Command file statement") << terminalText();

    // None left: a subtotal needs its statement.
    err = read("subtotal", '?');
    EXPECT_EQ(err.trimmed(), "E-set not specified");
}

// The result list's array holds the map offsets while the statements are
// read: one too small for them is refused before anything is written.  A
// default list must fit it too.
TEST_F(ToyKitStatus, OffsetsNeedTheListRoom)
{
    const ErrMsg err = run({std::string(kRetained) + " p ;"}, kRetained, 'n', 6);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem") << terminalText();
    EXPECT_TRUE(terminalHas(" (Parameter problem with 'MMLIST'.)")) << terminalText();
    EXPECT_EQ(list, V(6, -1));

    // A default list copied into too small a room is refused, not cut.
    EXPECT_EQ(run({"verbal description = none ;"}, kRetained, 'a', 1).trimmed(), "E-Parameter value problem");
}

}  // namespace
}  // namespace closure
