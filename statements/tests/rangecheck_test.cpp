// Range restrictions: which records are tested on which pass, how a failed
// test counts under the settings, and the record that is always read.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/rangecheck.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::RunFixture;

// Builds a record for a test of price >= 0.0. Its arguments range over sets 1 to nargs, so the
// expected sizes follow from the set table in SetUp.
tables::RangeRestrictionRecord restriction(char when, std::int32_t nargs = 2, std::int32_t exempt = 0)
{
    tables::RangeRestrictionRecord r;
    r.when = when;
    r.relation = "GE";
    r.bound = padded("0.0", 20);
    r.coefficient = 1;    // the name decides which is tested
    r.nargs = nargs;
    for (std::int32_t k = 1; k <= nargs; ++k) r.sets.push_back(k);
    r.name = padded("price", 12);
    r.exempt = exempt;
    return r;
}

class RangeCheckTest : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        // The tables are shared by the whole process, so they are reset before being allocated and
        // filled again.
        tables::hsinc1() = tables::Hsinc1{};
        tables::hsinc5() = tables::Hsinc5{};
        tables::allcs(2, err);
        tables::allst("p", 7, err);
        ASSERT_FALSE(err.isError());
        auto& t1 = tables::hsinc1();
        t1.numcs = 2;
        // PRICE is number 2, while the records carry number 1 and the name in lower case. A test
        // recorded as 2 therefore proves a lookup by name that ignores case.
        t1.csnam(1) = padded("QUANT", 12);
        t1.csnam(2) = padded("PRICE", 12);
        t1.cspostsim(1) = 'n';
        t1.cspostsim(2) = 'n';
        auto& t5 = tables::hsinc5();
        t5.numst = 7;
        // Set s gets s + 1 elements, 2 up to 8, so each argument position has a size of its own
        // and a mix-up would show.
        for (std::int32_t s = 1; s <= 7; ++s) t5.ssz(s) = s + 1;
        // Stands in for the real value test. It copies what it is given, then reports failure by
        // setting inRange to 0 or success by setting rtsiok to 1.
        statementServices().pqcuv = [this](const RangeTest& t, std::int32_t& inRange, std::int32_t& rtsiok,
                                           ErrMsg&) {
            tests.push_back(t.coefficient);
            sizes.assign(t.sizes.begin(), t.sizes.end());
            sets.assign(t.sets.begin(), t.sets.end());
            if (fails) inRange = 0;
            else rtsiok = 1;
        };
    }
    void TearDown() override
    {
        // The function holds a pointer to this fixture, so it must be removed before the fixture
        // is destroyed.
        statementServices().pqcuv = nullptr;
        RunFixture::TearDown();
    }

    // Writes the groups and opens them; returns the unit.
    int file(const std::vector<tables::RangeRestrictionRecord>& records)
    {
        tables::testing::StatementFileBuilder b;
        // Each restriction follows its own "cv" type record; the closing "dn" record lets
        // expectAfterGroups check how far the file was read.
        for (const auto& r : records) b.type("cv").add(r);
        b.type("dn");
        // Each call writes the same path, so tests that call file() in a loop detach the unit
        // before the next turn.
        const std::string path = tempPath("model.axs");
        EXPECT_TRUE(b.write(path));
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
    }

    // After the groups, the file stands at the record that follows them.
    void expectAfterGroups(int unit)
    {
        tables::TypeRecord next;
        ErrMsg err;
        // A fatal failure here leaves this helper but not the calling test.
        ASSERT_TRUE(tables::readStatementRecord(unit, next, tables::RecordReadReport::Plain, err));
        EXPECT_EQ(next.type, "dn");
    }

    static void detachUnit(int unit)
    {
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }

    // Coefficient numbers, one for each call of the value test; sizes and sets below keep the last
    // call alone.
    std::vector<std::int32_t> tests;
    std::vector<std::int32_t> sizes, sets;
    bool fails = false;
    // Six values fit the default two arguments over sets 1 and 2: 2 * 3 = 6.
    std::vector<float> values = std::vector<float>(6, 1.0f);
};

TEST_F(RangeCheckTest, InitialValuesTestedOnTheFirstPassOnly)
{
    blocks::pqrcw2().initialValues = 'y';
    // Each call of pqpcuv reads one restriction, so two are written for the two calls below.
    const int unit = file({restriction('s'), restriction('s')});
    std::int32_t inRange = 1, rtsiok = 0;
    ErrMsg err;
    pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(tests, (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(terminalHas(" (Checking that values of 'price' are in the required range.)"));
    // Two arguments are in use; the remaining five places are filled with 1, which leaves the
    // element count at 2 * 3. The set numbers are filled up in the same way.
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{2, 3, 1, 1, 1, 1, 1}));
    EXPECT_EQ(sets, (std::vector<std::int32_t>{1, 2, 1, 1, 1, 1, 1}));
    // Set back to 0, so that the 1 below can come only from the second call, which runs no test.
    rtsiok = 0;
    pqpcuv({2, 1, 1}, unit, values, inRange, rtsiok, err);
    EXPECT_EQ(tests.size(), 1u);
    EXPECT_EQ(rtsiok, 1);
    expectAfterGroups(unit);
}

// An 's' restriction needs the initial-values setting, no exemption and the first pass, or pass 3
// if the coefficient is a post-simulation one. A 'u' restriction follows the updated-values
// setting, here on pass 5.
TEST_F(RangeCheckTest, WhenTheTestApplies)
{
    struct Case {
        const char* name;
        char when;
        char postsim;
        std::int32_t exempt;
        char initial, updated;
        std::int32_t pass, pp3;
        bool tested;
    };
    const Case cases[] = {
        {"initial, first pass", 's', 'n', 0, 'y', 'n', 1, 0, true},
        {"initial, setting n", 's', 'n', 0, 'n', 'u', 1, 0, false},
        {"initial, exempt", 's', 'n', 1, 'y', 'u', 1, 0, false},
        {"initial, later pass", 's', 'n', 0, 'w', 'u', 2, 0, false},
        {"post-simulation, pass 3", 's', 'y', 0, 'y', 'u', 2, 1, true},
        {"post-simulation, first pass", 's', 'y', 0, 'y', 'u', 1, 0, false},
        {"updated", 'u', 'n', 0, 'n', 'b', 5, 0, true},
        {"updated, setting n", 'u', 'n', 1, 'y', 'n', 5, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tests.clear();
        // The flag goes to number 1 because the post-simulation state is looked up by the number
        // in the record, whereas the coefficient tested is found by name.
        tables::hsinc1().cspostsim(1) = c.postsim;
        blocks::pqrcw2().initialValues = c.initial;
        blocks::pqrcw2().updatedValues = c.updated;
        blocks::pqpostsim1().postsimPass3 = c.pp3;
        // Seven arguments are the most a restriction may have, so no size is filled up with 1.
        const int unit = file({restriction(c.when, 7, c.exempt)});
        std::int32_t inRange = 1, rtsiok = 0;
        ErrMsg err;
        // One value for each element of the seven sets, 40320 in all.
        values.assign(2 * 3 * 4 * 5 * 6 * 7 * 8, 0.0f);
        pqpcuv({c.pass, 1, 1}, unit, values, inRange, rtsiok, err);
        ASSERT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(tests.size(), c.tested ? 1u : 0u);
        if (c.tested) {
            EXPECT_EQ(sizes, (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8}));
        } else {
            // A restriction that does not apply must count as passed.
            EXPECT_EQ(rtsiok, 1);
        }
        // The record must be consumed even when it is not tested, or the next reader would start
        // in the wrong place.
        expectAfterGroups(unit);
        detachUnit(unit);
    }
}

TEST_F(RangeCheckTest, FailureCountsOnlyUnderStrictSettings)
{
    struct Case {
        char when, initial, updated;
        std::int32_t automatic;
        std::int32_t inRange;
    };
    // A failed test clears inRange under 'y' for initial values and under 'u' or 'b' for updated
    // ones. Under 'w' or 'e' it stays 1, except that automatic accuracy makes the 'w' case for
    // initial values count as well.
    const Case cases[] = {
        {'s', 'y', 'u', 0, 0}, {'s', 'w', 'u', 0, 1}, {'u', 'y', 'u', 0, 0}, {'u', 'y', 'b', 0, 0},
        {'u', 'y', 'e', 0, 1}, {'u', 'y', 'w', 0, 1}, {'s', 'w', 'u', 1, 0},
    };
    // Makes the replacement report every test as failed; what differs between the cases is whether
    // pqpcuv passes that on.
    fails = true;
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.when, c.initial, c.updated}));
        blocks::pqrcw2().initialValues = c.initial;
        blocks::pqrcw2().updatedValues = c.updated;
        blocks::pqrcw1().automaticAccuracy = c.automatic;
        const int unit = file({restriction(c.when)});
        std::int32_t inRange = 1, rtsiok = 1;
        ErrMsg err;
        pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
        EXPECT_FALSE(err.isError());
        EXPECT_EQ(inRange, c.inRange);
        detachUnit(unit);
    }
}

TEST_F(RangeCheckTest, BadRecords)
{
    blocks::pqrcw2().initialValues = 'y';
    struct Case {
        tables::RangeRestrictionRecord rec;
        const char* message;
    };
    auto unknown = restriction('s');
    unknown.name = padded("COST", 12);
    auto badWhen = restriction('x');
    // Valid as it stands; it becomes bad further down, when the flag of coefficient 1 is changed.
    auto badPostsim = restriction('s');
    // Eight arguments, one above the limit of seven.
    auto tooMany = restriction('u', 8);
    const std::vector<Case> cases = {
        {unknown, "E-Unknown coefficient COST"},
        {badWhen, "E-Unexpected WHEN"},
        {tooMany, "E-Unexpected number of arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const int unit = file({c.rec});
        std::int32_t inRange = 1, rtsiok = 1;
        ErrMsg err;
        pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
        EXPECT_TRUE(err.startsWith(c.message)) << err.text();
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: PQPCUV)"));
        detachUnit(unit);
    }
    auto badNumber = restriction('s');
    // The tables hold two coefficients. The number is checked too, although the name PRICE would
    // be found.
    badNumber.coefficient = 3;
    {
        const int unit = file({badNumber});
        std::int32_t inRange = 1, rtsiok = 1;
        ErrMsg err;
        pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
        EXPECT_TRUE(err.startsWith("E-Unexpected coefficient number")) << err.text();
        detachUnit(unit);
    }
    // Changed after the cases above, which need a valid flag to reach their own errors.
    tables::hsinc1().cspostsim(1) = 'x';
    {
        const int unit = file({badPostsim});
        std::int32_t inRange = 1, rtsiok = 1;
        ErrMsg err;
        pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
        EXPECT_TRUE(err.startsWith("E-Unexpected CSPOSTSIM value:x")) << err.text();
        detachUnit(unit);
    }
    // Another group where a restriction should stand, and a file ending early.
    tables::testing::StatementFileBuilder b;
    // The file holds this type record and nothing else. The first call reads it and rejects the
    // type, so the second call meets the end of the file.
    b.type("st");
    ASSERT_TRUE(b.write(tempPath("other.axs")));
    int unit = attachFile(tempPath("other.axs"), services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
    std::int32_t inRange = 1, rtsiok = 1;
    ErrMsg err;
    pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTP"));
    // Cleared so that the next check sees the message of the second call.
    err.clear();
    pqpcuv({1, 1, 1}, unit, values, inRange, rtsiok, err);
    EXPECT_TRUE(err.startsWith("E--END OF FILE DURING READ")) << err.text();
}

}  // namespace
}  // namespace statements
