// Check-on-read: exact and reduced comparison of the labelling read with a
// coefficient against the model's sets, with fatal and warning settings.
#include <gtest/gtest.h>

#include "harray/checkonread.hpp"
#include "harray/tests/support/ha_read_fixture.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace harray {
namespace {

// Model sets, in the set table and the element store: 1 COM (food mfg
// svcs), 2 REG (usa eu), 3 ONE (all).
void loadModelSets()
{
    services::ErrMsg err;
    // Both tables need their room, three sets and six elements, before anything is stored in them.
    tables::allst("p", 3, err);
    tables::allel("p", 6, err);
    ASSERT_TRUE(err.blank());
    // A reference to the shared run table, so the assignments below change what the check itself
    // looks at.
    auto& t = tables::hsinc5();
    t.numst = 3;
    const char* names[] = {"COM", "REG", "ONE"};
    const std::int32_t sizes[] = {3, 2, 1};
    // Where each set's names begin in the element store. Each start is the one before plus that
    // set's size: 1, then 1 + 3 = 4, then 4 + 2 = 6. A change to sizes or to store must keep this
    // in step.
    const std::int32_t first[] = {1, 4, 6};
    // The run tables count from 1 and the plain arrays from 0, hence s - 1.
    for (int s = 1; s <= 3; ++s) {
        services::assign(t.stnm(s), names[s - 1]);
        t.ssz(s) = sizes[s - 1];
        t.stelst(s) = 'k';
        t.elad(s) = first[s - 1];
    }
    const char* store[] = {"food", "mfg", "svcs", "usa", "eu", "all"};
    for (int e = 1; e <= 6; ++e) services::assign(tables::hsinc3().stel(e), store[e - 1]);
}

// One argument of the coefficient as the file labels it: its set, status, element number and the
// element names listed for it.
struct FileArg {
    std::string set;
    std::string status;
    std::int32_t number;
    std::vector<std::string> names;
};

// The labelling as the reader returns it, built by hand.
SetLabels fileLabels(const std::vector<FileArg>& args, bool setInfo = true, std::string coef = "VALUE")
{
    SetLabels lab = SetLabels::make(7, 20);
    lab.dimsAreArgs = true;
    lab.setInfo = setInfo;
    lab.numArgs = static_cast<std::int32_t>(args.size());
    services::assign(lab.coefName, coef);
    // Position, counted from 1, of the next free place in eltNames, which all arguments share.
    // With three names and then two, the starts are 1 and 4 and the counts 3 and 2. An argument
    // without names gets start 0 and uses no place.
    std::int32_t next = 1;
    for (std::size_t k = 0; k < args.size(); ++k) {
        services::assign(lab.setNames[k], args[k].set);
        lab.status[k] = args[k].status;
        lab.eltNumbers[k] = args[k].number;
        lab.firstArg[k] = static_cast<std::int32_t>(k + 1);
        lab.eltStart[k] = args[k].names.empty() ? 0 : next;
        lab.eltCount[k] = static_cast<std::int32_t>(args[k].names.size());
        for (const auto& n : args[k].names) services::assign(lab.eltNames[static_cast<std::size_t>(next++ - 1)], n);
    }
    return lab;
}

class CheckOnRead : public testing::HaReadFixture {
protected:
    void SetUp() override
    {
        testing::HaReadFixture::SetUp();
        loadModelSets();
    }
    // Gives the number of warnings so far. Tests compare it before and after a check, so earlier
    // warnings don't matter.
    std::int32_t warnings()
    {
        std::int32_t n = 0;
        services::zvwrn("hm", n);
        return n;
    }
    // Runs the check for a coefficient VALUE(COM, REG) unless said otherwise.
    std::int32_t check(std::string_view settings, const SetLabels& file, ErrMsg& err,
                       std::vector<std::int32_t> sets = {1, 2}, std::vector<std::int32_t> fixed = {0, 0},
                       Sizes7 expected = {3, 2, 1, 1, 1, 1, 1})
    {
        // Neither of the results the tests expect, 1 for agreement and 0 for a difference, so a
        // check that sets no result fails.
        std::int32_t result = -1;
        pqcse(settings, "ABCD", "VALUE       ", static_cast<std::int32_t>(sets.size()), sets, fixed, file, expected,
              result, err);
        return result;
    }
    // "com", "FOOD" and "EU" differ in case from the model's names on purpose: these two arguments
    // count as agreeing.
    const FileArg com{"com", "k", 0, {"FOOD", "mfg", "svcs"}};
    const FileArg reg{"REG", "k", 0, {"usa", "EU"}};
};

TEST_F(CheckOnRead, AgreeingLabellingAndSettingsThatCheckNothing)
{
    ErrMsg err;
    // In the settings, f makes a difference fatal, w makes it a warning and n leaves it unchecked.
    // The last letter chooses the exact comparison with y or the reduced one with r.
    EXPECT_EQ(check("fffy", fileLabels({com, reg}), err), 1);
    // The file has one argument too few and another coefficient name, yet with n in the first
    // three places nothing is compared, whatever the last letter is.
    EXPECT_EQ(check("nnnn", fileLabels({reg}, true, "OTHER"), err), 1);
    EXPECT_EQ(check("nnny", fileLabels({reg}, true, "OTHER"), err), 1);
    SetLabels unlabelled = fileLabels({reg});
    // Without labelled arguments there is nothing to compare, so even fatal settings give
    // agreement.
    unlabelled.dimsAreArgs = false;
    EXPECT_EQ(check("fffy", unlabelled, err), 1);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty()) << terminalText();
}

TEST_F(CheckOnRead, NumberOfArgumentsFatalOrWarning)
{
    const FileArg extra{"ONE", "k", 0, {"all"}};
    ErrMsg err;
    EXPECT_EQ(check("fffy", fileLabels({com, reg, extra}), err), 0);
    EXPECT_EQ(err.trimmed(), "E:Check-on-read fatal error");
    EXPECT_EQ(exitCode(err), 1);
    EXPECT_TRUE(terminalHas(" %% Number of arguments on file is 3, expected 2.")) << terminalText();
    EXPECT_TRUE(terminalHas(" (Number of arguments information mismatch reading from header 'ABCD')")) << terminalText();
    EXPECT_TRUE(terminalHas("  You can turn off check-on-read."));

    clearOutput();
    err.clear();
    // The count is taken just before the check. Both the number of arguments and the coefficient
    // name differ here, but only the first is reported, as a single warning.
    const std::int32_t before = warnings();
    EXPECT_EQ(check("wwwy", fileLabels({com, reg, extra}, true, "OTHER"), err), 0);
    EXPECT_EQ(err.trimmed(), "W-Check-on-read warning");
    EXPECT_EQ(warnings(), before + 1);
    // A warning prints its one line and leaves out the details a fatal error gives.
    EXPECT_FALSE(terminalHas("Number of arguments on file"));
    EXPECT_TRUE(terminalHas(" (%%WARNING. Number of arguments info mismatch reading from header 'ABCD')"))
        << terminalText();
}

TEST_F(CheckOnRead, WithoutSetInformationOnlyTheNameIsChecked)
{
    ErrMsg err;
    // The file has one argument and the model two, which would be fatal if set information were
    // present.
    EXPECT_EQ(check("fffy", fileLabels({reg}, false), err), 1);
    EXPECT_EQ(check("fffy", fileLabels({reg}, false, "OTHER"), err), 0);
    EXPECT_TRUE(terminalHas(" %% Coefficient name on file is 'OTHER' but expected 'VALUE'.")) << terminalText();
    EXPECT_TRUE(terminalHas(" (Coefficient information mismatch reading from header 'ABCD')"));
}

TEST_F(CheckOnRead, ReducedComparison)
{
    ErrMsg err;
    // VALUE(COM, ONE) against a file over COM alone.
    EXPECT_EQ(check("fffr", fileLabels({com}), err, {1, 3}, {0, 0}, {3, 1, 1, 1, 1, 1, 1}), 1) << terminalText();
    EXPECT_TRUE(err.blank());

    // Has three elements like COM, so it is the set name, not the size, that gives the difference
    // away.
    const FileArg odd{"XYZ", "k", 0, {"a", "b", "c"}};
    EXPECT_EQ(check("fffr", fileLabels({odd}), err, {1, 3}, {0, 0}, {3, 1, 1, 1, 1, 1, 1}), 0);
    EXPECT_EQ(err.trimmed(), "E:Check-on-read fatal error");
    EXPECT_TRUE(terminalHas("  %% Unexpected set \"XYZ\" on the file.")) << terminalText();
    EXPECT_TRUE(terminalHas(" (Set information mismatch reading from header 'ABCD')"));

    clearOutput();
    err.clear();
    // Only the first letter changed from f to w, and the same set difference is now a warning:
    // that letter governs the set information.
    EXPECT_EQ(check("wffr", fileLabels({odd}), err, {1, 3}, {0, 0}, {3, 1, 1, 1, 1, 1, 1}), 0);
    EXPECT_EQ(err.trimmed(), "W-Check-on-read warning");
    EXPECT_FALSE(terminalHas("Unexpected set"));
    EXPECT_TRUE(terminalHas(" (%%WARNING. Set info mismatch reading from header 'ABCD')")) << terminalText();
}

TEST_F(CheckOnRead, SetAgainstElementAndElementLists)
{
    ErrMsg err;
    // The model fixes argument 1 to mfg; the file ranges over COM.
    EXPECT_EQ(check("wfwy", fileLabels({com, reg}), err, {1, 2}, {2, 0}), 0);
    // The set is named as the file spells it, 'com', and the element as the model does.
    EXPECT_TRUE(terminalHas(" %% Found set 'com' at argument 1 on file but")) << terminalText();
    EXPECT_TRUE(terminalHas("   expected element 'mfg'."));
    // The first and third letters are w, so it is the f in second place that makes this difference
    // fatal.
    EXPECT_TRUE(terminalHas(" (Set/Element information mismatch reading from header 'ABCD')"));

    clearOutput();
    err.clear();
    // Differs from the model in its last element only, so the message must name element 3 with
    // both spellings.
    const FileArg other{"COM", "k", 0, {"food", "mfg", "tex"}};
    EXPECT_EQ(check("ffwy", fileLabels({other, reg}), err), 0);
    EXPECT_TRUE(terminalHas(" %% Element number 3 in set at argument 1 on file")) << terminalText();
    EXPECT_TRUE(terminalHas("   is 'tex' but expected 'svcs'."));
    EXPECT_TRUE(terminalHas(" (Set is 'COM'.)"));

    clearOutput();
    err.clear();
    const std::int32_t before = warnings();
    // All three elements differ, and the coefficient name too, but the count must go up by just
    // one: the check stops at the first difference.
    const FileArg worse{"COM", "k", 0, {"x", "y", "z"}};
    EXPECT_EQ(check("fwwy", fileLabels({worse, reg}, true, "OTHER"), err), 0);
    EXPECT_EQ(err.trimmed(), "W-Check-on-read warning");
    EXPECT_EQ(warnings(), before + 1);
    EXPECT_TRUE(terminalHas(" (%%WARNING. Element info mismatch reading from header 'ABCD')")) << terminalText();

    // A file list shorter than the model's set is a difference, not a read
    // past its end.
    clearOutput();
    err.clear();
    // Two names against the model's three. The first two agree, so the difference is reported at
    // element 3, the one the file doesn't list.
    const FileArg cut{"COM", "k", 0, {"food", "mfg"}};
    EXPECT_EQ(check("ffwy", fileLabels({cut, reg}), err), 0);
    EXPECT_TRUE(terminalHas(" %% Element number 3 in set at argument 1 on file")) << terminalText();
}

}  // namespace
}  // namespace harray
