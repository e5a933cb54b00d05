// The reports of a failed assertion: positions and their limits, the end of
// the report in stop and warn mode, and the values written per object.
#include "statements/assertions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/selectionmodel.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using statements::testing::StatementSpec;

// One call of the pqwcvv service, kept as copies because the views passed to the service may end
// with the call.
struct Written {
    std::string kind;
    std::int32_t number;
    int unit;
    std::string header;
    std::string longName;
};

// The model, the limits and two replaced services are set up before each test. Tests change the
// fields of pqbas1 they are about, report through fail() or call pqasfcv directly, and then
// compare the terminal text with the calls gathered in written.
class Assertions : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // Statement 2 is the assertion over coefficients 2 and 3 and
        // variable 1, statement 3 an assertion over nothing, statement 1 a
        // formula; statement 4 an assertion naming coefficient 0.
        ASSERT_TRUE(statements::testing::buildSelectionModel(
            {StatementSpec{"fm", {3, 1}}, StatementSpec{"fm", {-100, 2, 3, -1}}, StatementSpec{"fm", {-100}},
             StatementSpec{"fm", {-100, 0}}},
            {{}, {}, {}}, {{}}));
        auto& t1 = tables::hsinc1();
        t1.csnam(1) = services::padded("SIZE_TRAD", 12);
        t1.csnam(2) = services::padded("SIZE_ENDW", 12);
        t1.csnam(3) = services::padded("SIZE_DEMD", 12);
        t1.vcnam(1) = services::padded("qo", 15);
        auto& t5 = tables::hsinc5();
        for (std::int32_t ig = 1; ig <= 4; ++ig) t5.iglno(ig) = 200 + ig;
        statements::aritherror().currentIGNO = 2;
        auto& b = blocks::pqbas1();
        // 'y' makes a failed assertion stop the run with an error; the warning test changes it to
        // 'w'.
        b.doasch = 'y';
        // At most 20 positions are shown for one assertion, and the rest are only counted.
        b.mxassfailpos = 20;
        b.mxaswn = 5;
        b.naswn = 0;
        b.numassfailpos = 0;
        // The number of the last header used. The next array gets this plus one as four digits, so
        // 0 leads to "0001".
        b.assertfailheaders = 0;
        b.assertfailunit = 77;
        services::assign(b.assertfailfilename, "trevan-fail.har");
        services::assign(b.zqdfilename, "trevan.tab");
        auto& s = statements::statementServices();
        // Stands in for the service that writes the quantifier values. Position 1 in set 3 becomes
        // "e1s3" in quotes, which lets a test see that positions and sets stay paired. The text
        // overwrites the front of the caller's buffer, and length tells how much of it counts.
        s.zvatc2 = [](const statements::ArgumentText& a, std::string& text, std::int32_t& length, ErrMsg&) {
            std::string t = "(";
            for (std::int32_t k = 0; k < a.nargs; ++k) {
                if (k > 0) t += std::string(a.separator);
                t += "\"e" + std::to_string(a.positions[static_cast<std::size_t>(k)]) + "s" +
                     std::to_string(a.sets[static_cast<std::size_t>(k)]) + "\"";
            }
            t += ")";
            text.replace(0, t.size(), t);
            length = static_cast<std::int32_t>(t.size());
        };
        // Nothing is written to a file here; the call is only recorded, in the order in which the
        // arrays are written.
        s.pqwcvv = [this](std::string_view kind, std::int32_t number, int unit, std::string_view header,
                          std::string_view longName, ErrMsg&) {
            written.push_back({std::string(kind), number, unit, std::string(header), std::string(longName)});
        };
    }
    void TearDown() override
    {
        // The service above holds a pointer to this fixture, so it must be dropped before the
        // fixture goes away.
        statements::statementServices() = {};
        RunFixture::TearDown();
    }
    // One failed assertion of `positions` failing positions, as a routine
    // reports it.
    void fail(std::string_view name, int positions, std::int32_t& holds, ErrMsg& err)
    {
        // Only the count of this assertion's positions starts again. The numbers of warnings and
        // of headers used carry on from one call to the next, and the tests that repeat a failure
        // rely on that.
        blocks::pqbas1().numassfailpos = 0;
        holds = 1;
        const std::int32_t pos[7] = {1, 2}, sets[7] = {3, 4};
        for (int k = 0; k < positions; ++k) {
            // A blank name stands for the scalar case with no quantifiers; a named assertion has
            // two, taken from the first two entries of pos and sets.
            statements::pqasf1(holds, name == " " ? 0 : 2, name, pos, sets, err);
            if (err.isError()) return;
        }
        // Closes the report once all positions are in. In stop mode this is where the error is
        // set, and in warn mode holds is put back to 1.
        statements::pqasf2("pq", name, holds, err);
    }
    std::vector<Written> written;
};

TEST_F(Assertions, ScalarAssertionStopsAfterWritingItsValues)
{
    ErrMsg err;
    std::int32_t holds = 1;
    fail(" ", 1, holds, err);
    EXPECT_EQ(err.trimmed(), "E-Assertion does not hold");
    EXPECT_EQ(holds, 0);
    EXPECT_TRUE(terminalHas(" %% The assertion at line number 202 does not hold")) << terminalText();
    EXPECT_FALSE(terminalHas("when")) << terminalText();
    EXPECT_TRUE(terminalHas(" Assertion at line number 202 does not hold. ZQD file is")) << terminalText();
    EXPECT_TRUE(terminalHas("\"trevan.tab\".")) << terminalText();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: PQASF2)")) << terminalText();
    ASSERT_EQ(written.size(), 3u);
    const std::vector<std::string> headers{written[0].header, written[1].header, written[2].header};
    // Three objects give three headers in the order of the statement's list: coefficient 2,
    // coefficient 3, then variable 1, which the list holds as -1.
    EXPECT_EQ(headers, (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(written[0].kind, "cs");
    EXPECT_EQ(written[0].number, 2);
    EXPECT_EQ(written[2].kind, "vc");
    EXPECT_EQ(written[2].number, 1);
    EXPECT_EQ(written[0].unit, 77);
    EXPECT_EQ(written[0].longName, services::padded("Values of SIZE_ENDW in assertion", 70));
    EXPECT_TRUE(terminalHas(" [Have written coeff/var values to headers \"0001\" to \"0003\"")) << terminalText();
    EXPECT_TRUE(terminalHas("  of file \"trevan-fail.har\".]")) << terminalText();
    EXPECT_EQ(blocks::pqbas1().assertfailheaders, 3);
}

TEST_F(Assertions, WarningsGoOnAndStopShowingPositionsAfterTheLimit)
{
    blocks::pqbas1().doasch = 'w';
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        // Without this, text of an earlier warning would still be on the terminal and the checks
        // for suppressed lines at k = 7 would fail.
        clearOutput();
        ErrMsg err;
        std::int32_t holds = 1;
        // 22 positions are two more than the 20 shown, hence "another 2" below.
        fail("GOOD_SIZES", 22, holds, err);
        ASSERT_OK(err);
        EXPECT_EQ(holds, 1);
        EXPECT_EQ(blocks::pqbas1().naswn, k);
        // Positions while naswn was at most 5 before this one.
        const bool shown = k <= 6;
        EXPECT_EQ(terminalHas(" %% Assertion \"GOOD_SIZES\" does not hold"), shown) << terminalText();
        EXPECT_EQ(terminalHas("  when quantifiers are (\"e1s3\",\"e2s4\")."), shown) << terminalText();
        EXPECT_EQ(terminalHas("[Suppressed another 2 positions where assertion failed.]"), shown) << terminalText();
        // The closing lines and the values every time.
        EXPECT_TRUE(terminalHas(" Assertion \"GOOD_SIZES\" does not hold.")) << terminalText();
        EXPECT_TRUE(terminalHas(" This Assertion is at line number 202 in the ZQD file")) << terminalText();
        // The values are not subject to the limit on warnings: three more arrays come with every
        // warning, 21 after the seventh.
        EXPECT_EQ(written.size(), static_cast<std::size_t>(3 * k));
    }
    EXPECT_EQ(written.back().longName, services::padded("Values of qo in assertion GOOD_SIZES", 70));
}

TEST_F(Assertions, StopModeShowsTwentyPositionsAndCountsTheRest)
{
    ErrMsg err;
    std::int32_t holds = 1;
    fail("SIZES", 25, holds, err);
    EXPECT_TRUE(err.isError());
    const std::string text = terminalText();
    std::size_t count = 0;
    // Counts the lines one by one, since terminalHas would only tell that there is at least one.
    for (std::size_t p = text.find("  when quantifiers are"); p != std::string::npos;
         p = text.find("  when quantifiers are", p + 1))
        ++count;
    EXPECT_EQ(count, 20u);
    EXPECT_TRUE(terminalHas("[Suppressed another 5 positions where assertion failed.]")) << text;
    // The suppressed positions are counted too: 20 shown and 5 not.
    EXPECT_EQ(blocks::pqbas1().numassfailpos, 25);
}

// The values of the failed assertion: missing entries, nothing to write,
// headers running out, and entries naming no object.
TEST_F(Assertions, ValuesFileEntries)
{
    {
        ErrMsg err;
        statements::pqasfcv("pq", 1, " ", err);   // a formula
        ASSERT_OK(err);
        EXPECT_TRUE(terminalHas("[Unable to write values - the formula is NOT")) << terminalText();
        statements::pqasfcv("pq", 9, " ", err);   // past the table
        ASSERT_OK(err);
        clearOutput();
        statements::pqasfcv("pq", 3, " ", err);   // nothing after the -100
        ASSERT_OK(err);
        EXPECT_EQ(terminalText(), "");
        EXPECT_TRUE(written.empty());
    }
    {
        // Two headers left: the third object is refused once, and the line
        // names the two written.
        blocks::pqbas1().assertfailheaders = 9997;
        ErrMsg err;
        statements::pqasfcv("pq", 2, "A", err);
        ASSERT_OK(err);
        ASSERT_EQ(written.size(), 2u);
        EXPECT_EQ(written[1].header, "9999");
        EXPECT_TRUE(terminalHas(" [Sorry unable to write values of \"qo\" - have run out of headers]")) << terminalText();
        EXPECT_TRUE(terminalHas("headers \"9998\" to \"9999\"")) << terminalText();
        // None left: nothing written, no closing line.
        clearOutput();
        statements::pqasfcv("pq", 2, "A", err);
        ASSERT_OK(err);
        EXPECT_EQ(written.size(), 2u);
        EXPECT_FALSE(terminalHas("Have written")) << terminalText();
    }
    {
        // Headers are made available again, so that the bad entry is what ends the call and not
        // the lack of headers.
        blocks::pqbas1().assertfailheaders = 0;
        ErrMsg err;
        statements::pqasfcv("pq", 4, " ", err);
        EXPECT_EQ(err.trimmed(), "E-Unexpected ThisCVNO=0");
        auto& csrig = tables::hsinc5().csrig;
        for (const std::int32_t bad : {4, -2}) {
            SCOPED_TRACE(bad);
            // Statement 4 comes last, so its 0 is the last entry of csrig and can be replaced in
            // place. 4 lies past the three coefficients and -2 past the single variable.
            csrig(csrig.size()) = bad;
            err.clear();
            statements::pqasfcv("pq", 4, " ", err);
            EXPECT_EQ(err.trimmed(), "E-Unexpected ThisCVNO=" + std::to_string(bad));
        }
        EXPECT_EQ(written.size(), 2u);
    }
}

TEST_F(Assertions, OneArrayWrittenNamesItsHeader)
{
    // The list of statement 2 is cut from four entries to two, the leading -100 and coefficient 2,
    // so the closing line has one header to name instead of a range.
    tables::hsinc5().ncsrig(2) = 2;   // the assertion over coefficient 2 alone
    ErrMsg err;
    statements::pqasfcv("pq", 2, " ", err);
    ASSERT_OK(err);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(terminalHas(" [Have written coeff/var values to header \"0001\"")) << terminalText();
}

}  // namespace
