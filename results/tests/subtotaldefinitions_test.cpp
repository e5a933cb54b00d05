/*
 * Runs results::xquist over a toy system whose exogenous and shocked components are fixed, then
 * reads back the subtotal file it wrote. Each test hands its input to define, either as statements
 * or as answers queued in typed_, and compares the outcome with what groups reads. The two share
 * unit_ and open_, which xquist receives as pointers, so groups only makes sense after a define
 * call. The count that define returns tells groups how many subtotals to read.
 */
#include "results/subtotaldefinitions.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/subtotals.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using V = std::vector<std::int32_t>;

// The closure toy's condensed variables p (6), q (3), g, $cp1_e (3),
// $cp1_d (3), $cp1_lb (3), $del_Comp: p, q 1 and 3 and g exogenous;
// p 1 and 2 and g shocked.
class XquistTest : public closure::testing::ToyKitFixture {
protected:
    // The base set-up comes first because prepare and system work on what it leaves behind. A
    // fatal failure there only returns from the base SetUp, so it has to be tested before going
    // on.
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
        sys_ = system();
    }

    // Set typed_ and caller_ before calling this. An empty typed_ selects the run with statements;
    // otherwise its lines are queued as terminal input. When load fails, its error is returned and
    // count keeps the caller's value, so a starting value of -1 shows that xquist was not reached.
    ErrMsg define(const services::testing::Lines& statements, char approximate, std::int32_t& count)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(typed_.empty() ? 1 : 0);
        if (!typed_.empty()) {
            services::zvsrec(0);
            typeLines(typed_);
        }
        results::SubtotalDefinitions d;
        d.caller = caller_;
        d.system = &sys_;
        d.exogenous = {exoCounts_, 2, exoList_};
        d.shocked = {shockCounts_, 2, shockList_};
        d.mmlist = 20;
        d.mmcomp = 20;
        d.sbtName = sbtPath_;
        d.sbtUnit = &unit_;
        d.sbtOpen = &open_;
        d.approximate = approximate;
        count = 0;
        results::xquist(d, count, err);
        return err;
    }

    struct Group {
        std::string description;
        V counts, list;
        bool operator==(const Group&) const = default;
    };
    // Rewinds the file and reads subtotals 1 to count in order. Reading stops at the first error,
    // which is reported here, and the groups read so far are returned.
    std::vector<Group> groups(std::int32_t count)
    {
        ErrMsg err;
        services::zvrew(unit_, err);
        std::vector<Group> out;
        for (std::int32_t s = 1; s <= count && !err.isError(); ++s) {
            // The -1 fill makes entries that were not read stand out in a comparison. Only the
            // first into.length entries of list go into the group, so its tail of -1 is dropped.
            V counts(7, -1), list(20, -1);
            closure::SubtotalRead into{counts, list};
            closure::readSubtotal(unit_, s, 7, into, services::RoutineTrace{"TEST"}, err);
            if (!err.isError())
                out.push_back({services::trimmed(into.description), counts, V(list.begin(), list.begin() + into.length)});
        }
        EXPECT_OK(err);
        return out;
    }

    // xquist gets the address of this member, so it has to live as long as the calls made by
    // define.
    closure::CondensedSystem sys_;
    // One count for each of the seven variables; the list names components only where a variable
    // is partly chosen. Here p has all 6, which needs no entries, q has 2 of 3, listed as 1 and 3,
    // and g has its single one. In the shocked pair below, p has 2 of 6, so 1 and 2 are listed.
    const V exoCounts_{6, 2, 1, 0, 0, 0, 0}, exoList_{1, 3};
    const V shockCounts_{2, 0, 1, 0, 0, 0, 0}, shockList_{1, 2};
    const std::string sbtPath_ = tempPath("run.sbt");
    int unit_ = 0;
    std::int32_t open_ = 0;
    services::testing::Lines typed_;   // the terminal's answers: no Command file
    std::string_view caller_ = "pq";
};

// The interpreter without a Command file asks at the terminal: a subtotal
// chosen among the shocked exogenous components with its description, an
// attempt quit (nothing written, its number taken back), then no more.
TEST_F(XquistTest, InterpreterAsksAtTheTerminal)
{
    caller_ = "xq";
    // The first "y" starts a subtotal, "a p" and "f" make the choice, and the description follows.
    // The second "y" starts the attempt that "q" abandons, and "n" ends the questions. All six
    // components of p are exogenous, but only the shocked 1 and 2 remain in the group.
    typed_ = {"y", "a p", "f", "the p shocks", "y", "q", "n"};
    std::int32_t count = -1;
    ErrMsg err = define({}, ' ', count);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(terminalHas("Any subtotals?  [y/N]")) << terminalText();
    EXPECT_TRUE(terminalHas("   are to be summed over to make this subtotal.")) << terminalText();
    EXPECT_TRUE(terminalHas("  Description for subtotal number 1 is")) << terminalText();
    EXPECT_TRUE(terminalHas("   'the p shocks'")) << terminalText();
    EXPECT_EQ(groups(1), (std::vector<Group>{{"the p shocks", {2, 0, 0, 0, 0, 0, 0}, {1, 2}}}));
}

// A blank answer is "no"; a model program without a Command file has no
// subtotals and asks nothing.
TEST_F(XquistTest, NoSubtotalsAtTheTerminal)
{
    for (const std::string_view caller : {"xq", "pq"}) {
        SCOPED_TRACE(caller);
        // Without this the question printed in the "xq" pass would still be found in the "pq"
        // pass, where it must be absent.
        clearOutput();
        caller_ = caller;
        // One empty string is a blank answer, but it also makes typed_ non-empty, which is what
        // switches define to the terminal.
        typed_ = {""};
        std::int32_t count = -1;
        ErrMsg err = define({}, ' ', count);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(count, 0);
        EXPECT_EQ(open_, 0);
        EXPECT_EQ(terminalHas("Any subtotals?  [y/N]"), caller == "xq");
    }
}

// Statement order, only the shocked components of those named, and the
// approximate run's solution after all of them.
TEST_F(XquistTest, SubtotalsKeepTheShockedComponentsTheyName)
{
    std::int32_t count = 0;
    // With 'l' the approximate run's group takes the number after the two statements, hence a
    // count of 3.
    ErrMsg err = define({"subtotal p = first ;", "subtotal q 1 = second one ;"}, 'l', count);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(open_, 1);
    EXPECT_TRUE(terminalHas(" SUBTOTAL NUMBER 3 will be the cumulative")) << terminalText();
    const std::vector<Group> expected{
        {"first", {2, 0, 0, 0, 0, 0, 0}, {1, 2}},
        {"second one", {0, 0, 0, 0, 0, 0, 0}, {}},   // q 1 is not shocked
        {"Cumulative solution from approximate run", shockCounts_, shockList_},
    };
    EXPECT_EQ(groups(count), expected);
}

// With 'f' the approximate run's group becomes number 1 and the statement's subtotal moves to
// number 2. Choosing g gives a count of 1 and an empty list, since its only component is chosen.
TEST_F(XquistTest, ApproximateSolutionFirstAndNoStatements)
{
    std::int32_t count = 0;
    ErrMsg err = define({"subtotal g = the scalar ;"}, 'f', count);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(count, 2);
    const std::vector<Group> found = groups(count);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].description, "Cumulative solution from approximate run");
    EXPECT_EQ(found[1], (Group{"the scalar", {0, 0, 1, 0, 0, 0, 0}, {}}));
}

// A choice without exogenous components is an error, unlike one that is exogenous but not shocked,
// such as q 1, which gives an empty group. Here $cp1_d has an exogenous count of 0. A description
// of 78 characters is refused too.
TEST_F(XquistTest, NothingOrTooMuchIsRefused)
{
    std::int32_t count = 0;
    ErrMsg err = define({"subtotal $cp1_d = none of them exogenous ;"}, ' ', count);
    EXPECT_EQ(err.trimmed(), "E-Nothing summed over") << terminalText();
    EXPECT_TRUE(terminalHas(" No exogenous components chosen to be summed over.")) << terminalText();
    // The second define uses the same path and unit_, so the file is deleted and its unit given
    // back first. The cleanup has its own error variable, which leaves err to the calls under
    // test.
    ErrMsg closing;
    services::clseq(unit_, "delete", closing);
    services::zvunit("end", unit_, closing);
    services::zvsrec(0);
    err = define({"subtotal p = " + std::string(78, 'x') + " ;"}, ' ', count);
    EXPECT_EQ(err.trimmed(), "E-Subtotal too long") << terminalText();
}

}  // namespace
