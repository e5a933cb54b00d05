// tessaly's first six drivers on data bases that break them, run in this
// process under the data-program main program:
// - each assertion (lines 207 and 218) on a data base whose sets break it
//   (every subset still valid): the run stops, warns or does not test, as
//   "assertions =" says, and keeps the failure file with the values of the
//   assertion's three coefficients when it tested;
// - a data value below its range check's bound: a warning, or the stop
//   under "range test initial values = yes ;";
// - a division of 1 by a zero sum in S00050 (every formula carried out);
// - a wrong element label under check-on-read: the read stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "harray/headerlist.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using driver::testing::LockstepMode;

class TessalyErrors : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    }
    // synthdb's variant written over micro's files.
    void dataBase(const std::string& variant)
    {
        std::string output;
        ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), variant, output)) << output;
    }
    int runWith(const std::string& setting)
    {
        if (!setting.empty()) std::ofstream(tempPath("tessaly.cmf"), std::ios::app) << setting << "\n";
        std::vector<driver::testing::ProbedPass> passes;
        return run(tessaly::testing::statementProgram(), LockstepMode::carriedOut, passes);
    }
    // The failure file the run left, "" when none.
    std::string failureFile()
    {
        for (const auto& e : std::filesystem::directory_iterator(tempDir())) {
            // Kept under the failed run's name when the run stops.
            const std::string name = e.path().filename().string();
            if (name.ends_with("-assert-arith-fail.har") || name.ends_with("-assert-arith-fail.har.failed"))
                return e.path().string();
        }
        return "";
    }
    std::vector<std::string> headersOf(const std::string& path)
    {
        std::vector<std::string> headers;
        const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        EXPECT_NE(unit, 0);
        services::ErrMsg err;
        if (unit != 0) harray::listHeaders(unit, headers, err);
        for (std::string& h : headers) h = std::string(services::trimmedView(h));
        return headers;
    }
};

// One variant per assertion, each with its sets changed and every subset
// still valid: empty-CGD writes the capital goods empty, so that
// SIZE_TRAD + SIZE_CGDS = 7 + 0 differs from SIZE_PROD (8) at line 218;
// widen-DEM puts the capital good among the demanders (no data array runs
// over them), so that SIZE_TRAD + SIZE_ENDW = 7 + 4 differs from SIZE_DEMD
// (12) at line 207.  The failure file keeps the values of the assertion's
// three coefficients at headers 0001 to 0003.
struct AssertionCase {
    const char* variant;
    int line;
    const char* routine;
    std::vector<float> kept;
    int otherLine;   // the assertion that holds
};

void PrintTo(const AssertionCase& c, std::ostream* os) { *os << c.variant; }

class TessalyAssertions : public TessalyErrors, public ::testing::WithParamInterface<AssertionCase> {
protected:
    void SetUp() override
    {
        TessalyErrors::SetUp();
        dataBase(GetParam().variant);
    }
    std::string notHolding() const
    {
        return " Assertion at line number " + std::to_string(GetParam().line) + " does not hold. ZQD file is";
    }
    void expectValuesKept()
    {
        const std::string file = failureFile();
        ASSERT_NE(file, "") << terminalText();
        EXPECT_EQ(headersOf(file), (std::vector<std::string>{"0001", "0002", "0003"}));
        const char* const headers[] = {"0001", "0002", "0003"};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto values = harray::testing::readLabelledRealArray(file, headers[k]);
            ASSERT_TRUE(values.readable) << headers[k];
            EXPECT_EQ(values.values, (std::vector<float>{GetParam().kept[k]})) << headers[k];
        }
    }
};

TEST_P(TessalyAssertions, StopModeReportsWritesTheValuesAndStops)
{
    const AssertionCase& c = GetParam();
    EXPECT_EQ(runWith("assertions = yes ;"), 1);
    const std::string text = terminalText();
    const std::string line = std::to_string(c.line);
    EXPECT_TRUE(terminalHas(" %% The assertion at line number " + line + " does not hold")) << text;
    EXPECT_TRUE(terminalHas(notHolding())) << text;
    EXPECT_TRUE(terminalHas("\"tessaly.zqd\".")) << text;
    EXPECT_TRUE(terminalHas("E-Assertion does not hold")) << text;
    const std::string routine = std::string("(ERROR RETURN FROM ROUTINE: ") + c.routine + ")";
    ASSERT_NE(text.find(routine), std::string::npos) << text;
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: PQASF2)"), text.find(routine));
    EXPECT_LT(text.find(routine), text.find("(ERROR RETURN FROM ROUTINE: M00001)"));
    EXPECT_FALSE(terminalHas("line number " + std::to_string(c.otherLine) + " does not hold")) << text;
    expectValuesKept();
}

TEST_P(TessalyAssertions, WarnModeGoesOnAndKeepsTheFile)
{
    EXPECT_EQ(runWith("assertions = warn ;"), 0) << terminalText();
    EXPECT_TRUE(terminalHas(notHolding())) << terminalText();
    EXPECT_FALSE(terminalHas("E-Assertion does not hold")) << terminalText();
    EXPECT_TRUE(terminalHas("WARNING. There have been 1 warnings that an assertion failed.")) << terminalText();
    expectValuesKept();
}

TEST_P(TessalyAssertions, NoModeTestsNothingAndLeavesNoFile)
{
    EXPECT_EQ(runWith("assertions = no ;"), 0) << terminalText();
    EXPECT_FALSE(terminalHas("does not hold")) << terminalText();
    EXPECT_EQ(failureFile(), "");
}

INSTANTIATE_TEST_SUITE_P(Variants, TessalyAssertions,
                         ::testing::Values(AssertionCase{"empty-CGD", 218, "S00007", {7.0f, 0.0f, 8.0f}, 207},
                                           AssertionCase{"widen-DEM", 207, "S00004", {7.0f, 4.0f, 12.0f}, 218}),
                         [](const ::testing::TestParamInfo<AssertionCase>& p) {
                             return std::string(p.param.variant) == "empty-CGD" ? "line218" : "line207";
                         });

// VDGA's first value -1/8 (the coefficient of the first range check),
// below its check's bound 0: by default the range test of initial values
// only warns and the run ends well; with "range test initial values = yes"
// the run stops.  One run per test: a run leaves the context as it found it.
const std::string kRangeFailure = " %% Test that initial values of VDGA GE 0.0 fails since";

TEST_F(TessalyErrors, RangeCheckFailureOnlyWarnsByDefault)
{
    dataBase("range-fail");
    EXPECT_EQ(runWith(""), 0) << terminalText();
    EXPECT_TRUE(terminalHas(kRangeFailure)) << terminalText();
    EXPECT_TRUE(terminalHas("=-0.12500000")) << terminalText();
    EXPECT_TRUE(terminalHas(" %%WARNING. There have been 1 range-check warnings.")) << terminalText();
}

TEST_F(TessalyErrors, RangeCheckFailureStopsWhenInitialValuesMustBeInRange)
{
    dataBase("range-fail");
    EXPECT_EQ(runWith("range test initial values = yes ;"), 1) << terminalText();
    EXPECT_TRUE(terminalHas(kRangeFailure)) << terminalText();
    EXPECT_TRUE(terminalHas("  (E-Coeff out of range)")) << terminalText();
}

// A wrong element label in the first labelled array read (EVFA, the
// first base data the first driver reads) stops that read under
// check-on-read.
TEST_F(TessalyErrors, WrongElementLabelStopsTheReadThatChecksIt)
{
    dataBase("badlabel");
    EXPECT_EQ(runWith("check-on-read all = yes ;"), 1) << terminalText();
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas("is 'badlabel' but expected")) << text;
    EXPECT_TRUE(terminalHas("  (E:Check-on-read fatal error)")) << text;
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: PQSCRS)"), text.find("(ERROR RETURN FROM ROUTINE: M00001)")) << text;
}

// zero-c00061: c00061 zero over the goods of the first region, so that the
// sum dividing 1 in EY (S00050) is zero there: with every formula carried
// out the run stops at S00050's first element, reporting the refused
// division with its indices and numerator, and leaves its inputs as they
// were.  (XWCONSHR before it divides 0 by that zero, which the zero-divide
// rule allows.)
TEST_F(TessalyErrors, DivisionOfOneByZeroStopsAtS00050)
{
    dataBase("zero-c00061");
    const std::string sets = services::testing::fileBytes(tempPath("sets.har")),
                      data = services::testing::fileBytes(tempPath("basedata.har"));
    ASSERT_FALSE(data.empty());
    std::vector<driver::testing::ProbedPass> passes;
    EXPECT_EQ(run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes), 1)
        << terminalText();
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas("Division of a nonzero by zero when this is not allowed.")) << text;
    EXPECT_TRUE(terminalHas("E-Unexpected division of nonzero by zero")) << text;
    EXPECT_TRUE(terminalHas("    nonzero numerator=1.0000000")) << text;
    EXPECT_TRUE(terminalHas("    index \"i\" from set \"TRD\", value \"trd01\" (element 1)")) << text;
    EXPECT_TRUE(terminalHas("    index \"r\" from set \"REG\", value \"reg01\" (element 1)")) << text;
    const auto s50 = text.find("(ERROR RETURN FROM ROUTINE: S00050)");
    ASSERT_NE(s50, std::string::npos) << text;
    EXPECT_LT(s50, text.find("(ERROR RETURN FROM ROUTINE: M00003)")) << text;
    EXPECT_EQ(text.find("ROUTINE: S00051"), std::string::npos) << text;
    EXPECT_EQ(services::testing::fileBytes(tempPath("sets.har")), sets);
    EXPECT_EQ(services::testing::fileBytes(tempPath("basedata.har")), data);
}

}  // namespace
