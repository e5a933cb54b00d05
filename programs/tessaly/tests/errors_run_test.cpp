// tessaly's first six drivers on data bases that break them, run in this
// process under the data-program main program:
// - the assertion at line 218 on a data base whose capital goods are
//   written empty (every subset still valid), so that SIZE_TRAD + SIZE_CGDS
//   differs from SIZE_PROD: the run stops, warns or does not test, as
//   "assertions =" says, and keeps the failure file with the values of the
//   assertion's three coefficients when it tested; the assertion at line
//   207 likewise on a sets file whose demanders hold the capital good too;
// - a data value below its range check's bound: a warning, or the stop
//   under "range test initial values = yes ;";
// - a wrong element label under check-on-read: the read stops the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "harray/headerlist.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "harray/typedio.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/process_runner.hpp"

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
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", variant,
                      "--out", tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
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

// EVFA's first value -1/8 (the first array read that a range check tests),
// below its check's bound 0: by default the range test of initial values
// only warns and the run ends well; with "range test initial values = yes"
// the run stops.  One run per test: a run leaves the context as it found it.
const std::string kRangeFailure = " %% Test that initial values of EVFA GE 0.0 fails since";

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

// The sets file written again with the capital good among the demanders:
// DEM (12) still within ALLC and holding FAC and TRD, no data array over
// it, and SIZE_TRAD + SIZE_ENDW = 7 + 4 differs from SIZE_DEMD.  The run
// stops at line 207 with the values of c00002 to c00004 kept.
TEST_F(TessalyErrors, AssertionAtLine207StopsOnDemandersHoldingTheCapitalGood)
{
    // The file's arrays are read and written through the library, whose
    // reports need the run control started.
    services::ErrMsg err;
    services::zvinitRunControl("tessaly", 1, err);
    services::zvseha("off", err);
    ASSERT_FALSE(err.isError());
    const std::string sets = tempPath("sets.har");
    const auto contents = harray::testing::readHeaderArrayContents(sets);
    ASSERT_TRUE(contents.readable);
    std::vector<std::pair<std::string, std::vector<std::string>>> arrays;
    for (const std::string& h : contents.headers)
        arrays.emplace_back(h, harray::testing::readStrings(sets, services::padded(h, 4)));
    const std::vector<std::string> cgd = harray::testing::readStrings(sets, "CGD ");
    ASSERT_EQ(cgd.size(), 1u);
    bool changed = false;
    for (auto& [h, names] : arrays)
        if (h == "DEM") names.push_back(cgd[0]), changed = true;
    ASSERT_TRUE(changed);
    const std::string rewritten = tempPath("sets-dem.har");
    const int unit = harray::testing::openUnit(rewritten, true);
    ASSERT_NE(unit, 0);
    for (const auto& [h, names] : arrays) {
        std::vector<std::string> padded;
        for (const std::string& n : names) padded.push_back(services::padded(n, 12));
        if (padded.empty()) padded.push_back(services::blanks(12));
        harray::putcv(unit, services::padded(h, 4), padded, 12, 1, static_cast<std::int32_t>(names.size()), 12,
                      services::padded("Set " + h, 70), err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
    }
    harray::testing::closeUnit(unit);
    std::filesystem::rename(rewritten, sets);

    EXPECT_EQ(runWith("assertions = yes ;"), 1) << terminalText();
    const std::string text = terminalText();
    EXPECT_TRUE(terminalHas(" %% The assertion at line number 207 does not hold")) << text;
    EXPECT_TRUE(terminalHas(" Assertion at line number 207 does not hold. ZQD file is")) << text;
    EXPECT_LT(text.find("(ERROR RETURN FROM ROUTINE: S00004)"), text.find("(ERROR RETURN FROM ROUTINE: M00001)")) << text;
    const std::string file = failureFile();
    ASSERT_NE(file, "");
    EXPECT_EQ(headersOf(file), (std::vector<std::string>{"0001", "0002", "0003"}));
    const auto values = harray::testing::readLabelledRealArray(file, "0003");
    ASSERT_TRUE(values.readable);
    EXPECT_EQ(values.values, (std::vector<float>{12.0f}));   // SIZE_DEMD
}

}  // namespace
