// tessaly's first six drivers on data bases that break them, run in this
// process under the data-program main program:
// - the assertion at line 218 on a data base whose capital goods are
//   written empty (every subset still valid), so that SIZE_TRAD + SIZE_CGDS
//   differs from SIZE_PROD: the run stops, warns or does not test, as
//   "assertions =" says, and keeps the failure file with the values of the
//   assertion's three coefficients when it tested; the assertion at line
//   207 likewise on demanders that hold the capital good too;
// - a data value below its range check's bound: a warning, or the stop
//   under "range test initial values = yes ;";
// - a division of 1 by a zero sum in S00050 (every formula carried out);
// - a wrong element label under check-on-read: the read stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_MAP);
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
        for (const auto& e : std::filesystem::directory_iterator(tempDir()))
            if (e.path().filename().string().ends_with("-assert-arith-fail.har")) return e.path().string();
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

class TessalyAssertions : public TessalyErrors {
protected:
    void SetUp() override
    {
        TessalyErrors::SetUp();
        dataBase("empty-CGD");
    }
};

TEST_F(TessalyAssertions, StopModeReportsWritesTheValuesAndStops)
{
    EXPECT_EQ(runWith("assertions = yes ;"), 1);
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas(" %% The assertion at line number 218 does not hold")) << text;
    EXPECT_TRUE(terminalHas(" Assertion at line number 218 does not hold. ZQD file is")) << text;
    EXPECT_TRUE(terminalHas("\"tessaly.zqd\".")) << text;
    EXPECT_TRUE(terminalHas("E-Assertion does not hold")) << text;
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: PQASF2)"), text.find("(ERROR RETURN FROM ROUTINE: S00007)"));
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: S00007)"), text.find("(ERROR RETURN FROM ROUTINE: M00001)"));
    EXPECT_FALSE(terminalHas("line number 207 does not hold")) << text;
    const std::string file = failureFile();
    ASSERT_NE(file, "") << text;
    std::vector<std::string> headers = headersOf(file);
    EXPECT_EQ(headers, (std::vector<std::string>{"0001", "0002", "0003"}));
}

TEST_F(TessalyAssertions, WarnModeGoesOnAndKeepsTheFile)
{
    EXPECT_EQ(runWith("assertions = warn ;"), 0) << terminalText();
    EXPECT_TRUE(terminalHas(" Assertion at line number 218 does not hold. ZQD file is")) << terminalText();
    EXPECT_FALSE(terminalHas("E-Assertion does not hold")) << terminalText();
    EXPECT_TRUE(terminalHas("WARNING. There have been 1 warnings that an assertion failed.")) << terminalText();
    const std::string file = failureFile();
    ASSERT_NE(file, "");
    EXPECT_EQ(headersOf(file), (std::vector<std::string>{"0001", "0002", "0003"}));
}

TEST_F(TessalyAssertions, NoModeTestsNothingAndLeavesNoFile)
{
    EXPECT_EQ(runWith("assertions = no ;"), 0) << terminalText();
    EXPECT_FALSE(terminalHas("does not hold")) << terminalText();
    EXPECT_EQ(failureFile(), "");
}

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

// widen-DEM: the capital good among the demanders too, DEM (12) still
// within ALLC and holding FAC and TRD, no data array over it, so that
// SIZE_TRAD + SIZE_ENDW = 7 + 4 differs from SIZE_DEMD.  The run stops at
// line 207 with the values of c00002 to c00004 kept.
TEST_F(TessalyErrors, AssertionAtLine207StopsOnDemandersHoldingTheCapitalGood)
{
    dataBase("widen-DEM");
    EXPECT_EQ(runWith("assertions = yes ;"), 1) << terminalText();
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas(" %% The assertion at line number 207 does not hold")) << text;
    EXPECT_TRUE(terminalHas(" Assertion at line number 207 does not hold. ZQD file is")) << text;
    EXPECT_TRUE(terminalHas("\"tessaly.zqd\".")) << text;
    EXPECT_TRUE(terminalHas("E-Assertion does not hold")) << text;
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: PQASF2)"), text.find("(ERROR RETURN FROM ROUTINE: S00004)"));
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: S00004)"), text.find("(ERROR RETURN FROM ROUTINE: M00001)")) << text;
    const std::string file = failureFile();
    ASSERT_NE(file, "");
    EXPECT_EQ(headersOf(file), (std::vector<std::string>{"0001", "0002", "0003"}));
    const std::pair<const char*, float> kept[] = {{"0001", 7.0f}, {"0002", 4.0f}, {"0003", 12.0f}};
    for (const auto& [header, value] : kept) {
        const auto values = harray::testing::readLabelledRealArray(file, header);
        ASSERT_TRUE(values.readable) << header;
        EXPECT_EQ(values.values, (std::vector<float>{value})) << header;   // SIZE_TRAD, SIZE_ENDW, SIZE_DEMD
    }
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
