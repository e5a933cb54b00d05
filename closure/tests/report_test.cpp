// The arithmetic-error report: its lines in order for the failure codes,
// the values written to the failure file, and the report going on past a
// failed walk.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "closure/install.hpp"
#include "harray/splitarrays.hpp"
#include "manref/install.hpp"
#include "modelaccess/storage.hpp"
#include "services/arith.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/install.hpp"
#include "statements/report.hpp"
#include "statements/seams.hpp"
#include "statements/tests/support/tokenlists.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/upperservices.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using services::testing::RunFixture;
using testing::I;
using testing::TokenListBuilder;

class ReportTest : public RunFixture {
protected:
    // The order matters: the base fixture and the run come first, then the tables are emptied,
    // allocated and filled. The assertion after the allocations stops the set-up before anything
    // is stored in an array that was not obtained.
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        manref::install();
        blocks::pqbas1().ispqprog = 1;
        // With 1 here pqier refuses the call as coming from an unexpected caller, as the Refusals
        // test shows.
        blocks::pqbas1().ishesket = 0;
        blocks::pqbas1().assertfailunit = 77;
        blocks::pqbas1().assertfailfilename = padded("sj-assert-arith-fail.har", 512);
        tables::hsinc1() = tables::Hsinc1{};
        tables::hsinc5() = tables::Hsinc5{};
        ErrMsg err;
        tables::allcs(3, err);
        tables::allvc(1, err);
        tables::allst("p", 2, err);
        tables::allin(2, err);
        ASSERT_FALSE(err.isError());
        auto& t1 = tables::hsinc1();
        t1.numcs = 3;
        const char* names[] = {"SHARE", "VALUE", "TOTAL"};
        for (int c = 1; c <= 3; ++c) {
            t1.csnam(c) = padded(names[c - 1], 12);
            // Each coefficient has two indices, matching the two index arguments that shareFormula
            // gives to each reference.
            t1.csnind(c) = 2;
        }
        t1.numvc = 1;
        t1.vcnam(1) = padded("p_X", 15);
        auto& t5 = tables::hsinc5();
        t5.numst = 2;
        t5.stnm(1) = padded("COM", 12);
        t5.stnm(2) = padded("REG", 12);
        t5.innam(1) = padded("c", 12);
        t5.innam(2) = padded("r", 12);
        Aritherror& ae = aritherror();
        ae = Aritherror{};
        ae.currentAction = padded(R"(formula for coefficient "SHARE")", 120);
        ae.currentAction2 = padded("at line 12 in the ZQD file", 120);
        ae.currentIGTP = "fm";
        ae.errorRVal1 = 3.0f;
        ae.numActiveInd = 2;
        ae.errorIndName[0] = padded("c", 12);
        ae.errorIndName[1] = padded("r", 12);
        // Set numbers and element positions run parallel to the index names: "c" is element 2 of
        // set 1 (COM), and "r" is element 1 of set 2 (REG).
        ae.errorIndSetNo = {1, 2};
        ae.errorIndVal = {2, 1};
        // Selects the first division of the statement, whose numerator and denominator the report
        // prints separately. shareFormula has exactly one.
        ae.errorDivNo = 1;
        statementServices().zvatc2 = [](const ArgumentText& a, std::string& text, std::int32_t& len, ErrMsg&) {
            const std::string name = a.sets[0] == 1 ? "food" : "usa";
            text = padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        // Writes no file; it logs the request as one line, for example "cs2 77 0001 Values of
        // VALUE": kind and number, unit, header, long name without its padding.
        statementServices().pqwcvv = [this](std::string_view kind, std::int32_t number, int unit,
                                            std::string_view header, std::string_view longName, ErrMsg&) {
            written.push_back(std::string(kind) + std::to_string(number) + " " + std::to_string(unit) + " " +
                              std::string(header) + " " + std::string(services::trimmedView(longName)));
        };
    }
    void TearDown() override
    {
        // The services outlive the fixture and one of them captured this, so they must be dropped
        // before the object is destroyed. The base class is torn down last, the reverse of SetUp.
        statementServices() = StatementServices{};
        services::setStatementErrorReporter(nullptr);
        RunFixture::TearDown();
    }

    // SHARE(c,r) := VALUE(c,r) / TOTAL(r,r) as the compiler writes it.
    static TokenListBuilder shareFormula()
    {
        TokenListBuilder b;
        // The numbers given to cs() are positions in the coefficient table (1 SHARE, 2 VALUE, 3
        // TOTAL), and I(1) and I(2) are the index names "c" and "r". Renumbering the tables in
        // SetUp would change the formula that the report prints.
        b.op("BFM").cs(1, {I(1), I(2)}).op(":=").cs(2, {I(1), I(2)}).op("/").cs(3, {I(2), I(2)}).op("EFM");
        return b;
    }

    // A file holding the statement's record group; returns its unit.
    int auxFile(const TokenListBuilder& b)
    {
        // The same name is used on each call; opening it with Replace lets a test write it again.
        const std::string path = tempPath("model.axs");
        int unit = attachFile(path, services::FileStatus::Replace, services::FileAction::Write,
                              services::FileForm::Unformatted);
        std::vector<std::string> recs = b.texts();
        ErrMsg err;
        harray::wr1c1b(unit, recs, 4, 1, static_cast<std::int32_t>(recs.size()), 1000, "    ", err);
        EXPECT_FALSE(err.isError()) << err.text();
        // The writing unit has to be closed before the file is attached again for reading. The
        // caller receives an open unit positioned at the start, and a test calling this in a loop
        // closes it on each pass.
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
        return attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    }

    // Requests in the order they were made. It starts empty for each test, because GoogleTest
    // constructs a new fixture object every time.
    std::vector<std::string> written;
};

TEST_F(ReportTest, DivisionByZeroWithTwoActiveIndices)
{
    const int unit = auxFile(shareFormula());
    ErrMsg err;
    pqier(2, unit, err);
    const std::string t = terminalText();
    EXPECT_TRUE(err.startsWith("E-Division by zero")) << err.text() << t;
    // The whole transcript, line by line.
    const Lines expected = {
        "  ",
        "     Arithmetic error report",
        "     -----------------------",
        "  ",
        R"(  %% Error doing formula for coefficient "SHARE",)",
        "     at line 12 in the ZQD file.",
        "  ",
        "     Division by zero when this is not allowed.",
        "     This occurred first when:",
        "  ",
        "     numerator=3.0000000",
        "     (There are 2 active indices)",
        R"(     index "c" from set "COM", value "food" (element 2))",
        R"(     index "r" from set "REG", value "usa" (element 1))",
        "  ",
        "     Expression for numerator is:",
        "  ",
        "       VALUE(c,r)",
        "  ",
        "  ",
        "     Expression for the denominator is:",
        "  ",
        "       TOTAL(r,r)",
        "  ",
        "  ",
        "     Expression being evaluated is:",
        "  ",
        "       SHARE(c,r) = VALUE(c,r) / TOTAL(r,r)",
        "  ",
        R"(  [Have written Coefficient values to headers "0001" to "0002")",
        R"(   of file "sj-assert-arith-fail.har".])",
        "  ",
        R"(     This occurred doing formula for coefficient "SHARE",)",
        "     at line 12 in the ZQD file.",
    };
    // Without this check a short transcript would send the iterator arithmetic below past the end
    // of the vector.
    ASSERT_GE(terminal().size(), expected.size());
    // Only the beginning and, further down, the ending are compared exactly, so lines between the
    // two may vary without failing the test.
    EXPECT_EQ(Lines(terminal().begin(), terminal().begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    const Lines ending = {
        "  ",
        R"(     If you have a log file search for "Arithmetic error report" to locate the)",
        "     start of the report.",
        "  ",
        "     End of arithmetic error report",
        "     ------------------------------",
        "  ",
        "   (ERROR RETURN FROM ROUTINE: PQIER)",
        "   (E-Division by zero)",
    };
    ASSERT_GE(terminal().size(), ending.size());
    EXPECT_EQ(Lines(terminal().end() - static_cast<std::ptrdiff_t>(ending.size()), terminal().end()), ending);
    EXPECT_TRUE(terminalHas("[TopicID:zkd9.7.4]"));
    // Only the operands are saved. SHARE is the coefficient being assigned, so its values are not
    // among them.
    EXPECT_EQ(written, (std::vector<std::string>{"cs2 77 0001 Values of VALUE", "cs3 77 0002 Values of TOTAL"}));
    // The counter started at zero and moves by one per array, so it also gives the last header
    // used, "0002".
    EXPECT_EQ(blocks::pqbas1().assertfailheaders, 2);
}

// With the closure folder installed, as in a program, the active indices
// are named by their elements, or by position where a set's names are not
// known.
TEST_F(ReportTest, ActiveIndicesNamedByTheirElements)
{
    // closure::install() replaces process-wide services, so the present ones are kept and put back
    // at the end.
    const tables::UpperServices savedTables = tables::upperServices();
    const modelaccess::UpperServices savedModel = modelaccess::upperServices();
    ErrMsg err;
    tables::allel("p", 2, err);
    ASSERT_FALSE(err.isError());
    auto& t5 = tables::hsinc5();
    t5.ssz(1) = 2;
    t5.stelst(1) = 'k';
    // COM's names start at position 1 of the element table, so its element 2 is found at 1 + 2 - 1
    // = 2, "food".
    t5.elad(1) = 1;
    tables::hsinc3().stel(1) = padded("agri", 12);
    tables::hsinc3().stel(2) = padded("food", 12);
    t5.ssz(2) = 3;
    // Set 2 has a size but no known names, so the report has to fall back on the position.
    t5.stelst(2) = 'u';
    closure::install();
    const int unit = auxFile(shareFormula());
    pqier(2, unit, err);
    EXPECT_TRUE(err.startsWith("E-Division by zero")) << err.text();
    EXPECT_TRUE(terminalHas(R"(     index "c" from set "COM", value "food" (element 2))")) << terminalText();
    EXPECT_TRUE(terminalHas(R"(     index "r" from set "REG", value "1" (element 1))")) << terminalText();
    EXPECT_FALSE(terminalHas("not installed"));
    tables::setUpperServices(savedTables);
    modelaccess::setUpperServices(savedModel);
}

TEST_F(ReportTest, ZeroByZeroHasNoValuesLine)
{
    // One index instead of two also brings out the singular wording, "There is 1 active index".
    aritherror().numActiveInd = 1;
    const int unit = auxFile(shareFormula());
    ErrMsg err;
    pqier(3, unit, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected division of zero by zero"));
    // errorRVal1 still holds 3 from SetUp, so it is the failure code, not a missing value, that
    // keeps the line out.
    EXPECT_FALSE(terminalHas("numerator="));
    EXPECT_TRUE(terminalHas("     (There is 1 active index)"));
}

TEST_F(ReportTest, FloatingPointCheckReachesTheRealReport)
{
    install();
    aritherror().numActiveInd = 0;
    const int unit = auxFile(shareFormula());
    ErrMsg err;
    // Code -100 through the seam of the floating-point check.
    volatile float zero = 0.0f;
    // The volatile operands keep the compiler from folding the division, so it happens at run time
    // and raises the floating-point flag that the check looks for.
    volatile float x = 1.0f / zero;
    (void)x;
    std::int32_t found = 0;
    services::zvapw3(1, unit, 0, 0, "formula", "SHARE", 1, found, err);
    EXPECT_TRUE(terminalHas("   This occurred doing formula for coefficient \"SHARE\","));
    EXPECT_TRUE(terminalHas("     Expression being evaluated is:"));
    EXPECT_FALSE(terminalHas("active ind"));
    // errorDivNo is still 1 here, yet a failure found by the general check does not single out one
    // division; only the whole expression is printed.
    EXPECT_FALSE(terminalHas("Expression for numerator"));
    EXPECT_EQ(written.size(), 2u);
    EXPECT_TRUE(err.isError());
}

TEST_F(ReportTest, CompletedUpdatesWriteTheirValuesOnce)
{
    auto& t1 = tables::hsinc1();
    ErrMsg err;
    tables::allud(2, err);
    tables::alludcvi(5, err);
    ASSERT_FALSE(err.isError());
    // UDLSCN holds the number the update routines pass (the updated
    // coefficient's), which the report compares with the completion number.
    t1.numud = 2;
    t1.udlscn(1) = 3;
    t1.udlscn(2) = 3;
    t1.udncvi(1) = 2;
    t1.udncvi(2) = 3;
    // The lists of the two updates lie end to end, with lengths from udncvi: 3, -1 for the first
    // and 2, 3, -1 for the second. A positive entry is a coefficient number and a negative one a
    // variable number, so -1 means p_X.
    const std::int32_t entries[] = {3, -1, 2, 3, -1};
    for (int k = 1; k <= 5; ++k) t1.udcvi(k) = entries[k - 1];
    // The 3 equals the number in UDLSCN for both updates, so both lists are taken. No statement
    // file is prepared, as nothing is walked for this code.
    pqier(-120, 3, err);
    EXPECT_TRUE(err.startsWith("E-Arithmetic error"));
    EXPECT_TRUE(terminalHas(R"(   This occurred while completing formula for coefficient "SHARE".)"));
    EXPECT_FALSE(terminalHas("Expression being evaluated"));
    EXPECT_FALSE(terminalHas("This occurred doing"));
    // Repeats are dropped in order of first appearance: 3, -1, 2, 3, -1 becomes 3, -1, 2, giving
    // TOTAL, p_X and VALUE one header each.
    EXPECT_EQ(written, (std::vector<std::string>{"cs3 77 0001 Values of TOTAL", "vc1 77 0002 Values of p_X",
                                                 "cs2 77 0003 Values of VALUE"}));
    EXPECT_TRUE(terminalHas(R"( [Have written Coeff/Variable values to headers "0001" to "0003")"));
}

TEST_F(ReportTest, HeaderLimitOfTheFailureFile)
{
    // One four-digit header remains. VALUE takes 9999, TOTAL would need 10000 and is refused with
    // a message, and the report still continues to its end.
    blocks::pqbas1().assertfailheaders = 9998;
    const int unit = auxFile(shareFormula());
    ErrMsg err;
    pqier(2, unit, err);
    EXPECT_EQ(written, (std::vector<std::string>{"cs2 77 9999 Values of VALUE"}));
    EXPECT_TRUE(terminalHas(R"( [Sorry unable to write values of "TOTAL" - have run out of headers])"));
    EXPECT_TRUE(terminalHas(R"( [Have written Coefficient values to header "9999")"));
}

TEST_F(ReportTest, FailedWalkIsACountedWarning)
{
    TokenListBuilder b;
    // The "/" between VALUE and TOTAL is left out, so the walk cannot find the division it was
    // told to look for.
    b.op("BFM").cs(1, {I(1), I(2)}).op(":=").cs(2, {I(1), I(2)}).cs(3, {I(2), I(2)}).op("EFM");
    const int unit = auxFile(b);
    ErrMsg err;
    pqier(2, unit, err);
    // The caller still gets the original division error; the walk's own failure is turned into
    // information and does not replace it.
    EXPECT_TRUE(err.startsWith("E-Division by zero"));
    EXPECT_TRUE(terminalHas("  %%INFORMATION. Suppressing the fatal error in QBRWOV2"));
    EXPECT_TRUE(terminalHas(" [Extra info about the error not found in QBRWOV2]"));
    std::int32_t count = 0;
    services::zvwrn("hm", count);
    // The suppressed failure must also show in the run's warning count, not just on the terminal.
    EXPECT_EQ(count, 1);
}

TEST_F(ReportTest, SubmatrixIsNotWalked)
{
    aritherror().currentIGTP = "sm";
    aritherror().errorRVal2 = -2.0f;
    aritherror().errorRVal1 = -1.5f;
    TokenListBuilder b;
    b.op("BEQ").cs(2, {I(1), I(2)}).op("SM").vc(1).op("EEQ");
    // p_X stands without arguments in this statement, so its index count is set to zero.
    tables::hsinc1().vcnind(1) = 0;
    const int unit = auxFile(b);
    ErrMsg err;
    pqier(14, unit, err);
    EXPECT_TRUE(err.startsWith("E-Negative raised to non-integer power"));
    EXPECT_TRUE(terminalHas("     Negative number raised to non-integer power."));
    EXPECT_FALSE(terminalHas("Expression for"));
    // Although the statement is not walked for operand expressions, its coefficient is still
    // saved; the variable p_X is not.
    EXPECT_EQ(written, (std::vector<std::string>{"cs2 77 0001 Values of VALUE"}));
}

TEST_F(ReportTest, IntegerPowerMessageIsCutToTheMessage)
{
    aritherror().errorRVal1 = 2.0f;
    aritherror().errorRVal2 = -1.0f;
    aritherror().errorPowerNo = 1;
    const int unit = auxFile(shareFormula());
    ErrMsg err;
    pqier(24, unit, err);
    // Compared whole rather than by its start, so leftover text after the message would be
    // noticed.
    EXPECT_EQ(err.trimmed(), "E-integer raised to negative power in int expression");
    EXPECT_TRUE(terminalHas("     Integer raised to negative power in an integer expression."));
    EXPECT_TRUE(terminalHas("     integer = 2.0000000, negative power = -1.0000000"));
    // No power in the statement: the walk ends without a finding.
    EXPECT_TRUE(terminalHas(" [Extra info about the error not found in QBRWOV2]"));
}

TEST_F(ReportTest, EveryFailedAllocationEndsInAnError)
{
    // Each allocation of the report in turn fails: the report always ends
    // with an error message, and its own allocations name it.
    bool ownFailure = false;
    // The file is prepared before the failure is armed, so the fault falls inside pqier. Passes
    // whose skip exceeds the number of allocations also satisfy the check, as code 2 itself ends
    // in an error.
    for (std::int64_t skip = 0; skip < 40; ++skip) {
        SCOPED_TRACE(skip);
        const int unit = auxFile(shareFormula());
        clearOutput();
        ErrMsg err;
        {
            services::FailAllocations fail(1, skip);
            pqier(2, unit, err);
        }
        EXPECT_TRUE(err.isError());
        // Both conditions are needed, because the PQIER return line appears after an ordinary
        // division report too. At least one pass must show a memory error that the report itself
        // raised.
        if (err.startsWith("E-Insufficient memory") && terminalHas("(ERROR RETURN FROM ROUTINE: PQIER)"))
            ownFailure = true;
        // The next pass writes the same path again, so this unit is released first.
        services::IoStatus st;
        (void)services::closeUnit(unit, true, st);
    }
    EXPECT_TRUE(ownFailure);
}

TEST_F(ReportTest, Refusals)
{
    ErrMsg err;
    // Unit 0 will do, since these calls are refused on their code or caller before a statement is
    // needed.
    pqier(1, 0, err);
    EXPECT_TRUE(err.startsWith("E-Do not expect IER=1 here"));
    // Clearing in between ensures that each expectation sees the message of its own call.
    err.clear();
    pqier(-7, 0, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected IER=-7"));
    err.clear();
    blocks::pqbas1().ishesket = 1;
    pqier(2, 0, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected caller"));
}

}  // namespace
}  // namespace statements
