// korvane's shipped example run as a process with its left-hand side
// grown in two ways: started with nonzero arrays far too small, every
// array, the column indices included, grows as the analyses ask; with the
// whole submatrices of new entries added to the kept pattern (debug
// options 149 and 147), the submatrices whose entries follow from their
// equation's indices add only those; under memory sharing the column
// indices go back to the left-hand side's entries after each analysis and
// are sized again for the next pass.  All give the results of the plain
// example run.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class KorvaneNonzeroGrowth : public services::testing::RunFixture {
protected:
    // The example in `name` with `extra` added to its Command file: the
    // exit code, the log in `log`.
    int run(const std::string& name, const std::vector<std::string>& extra, std::string& log)
    {
        const std::string directory = tempPath(name);
        fs::create_directories(directory);
        for (const auto& e : fs::directory_iterator(ZV_KORVANE_EXAMPLE))
            fs::copy_file(e.path(), fs::path(directory) / e.path().filename());
        {
            std::ofstream cmf(directory + "/korvane.cmf", std::ios::app);
            for (const std::string& line : extra) cmf << line << "\n";
        }
        services::testing::ProcessStart start;
        start.program = ZV_KORVANE;
        start.args = {"-cmf", "korvane.cmf"};
        start.directory = directory;
        const auto result = services::testing::runProcess(start);
        log = services::testing::fileBytes(directory + "/korvane.log");
        return result.exitCode;
    }

    // The cumulative results of the runs in two folders agree, each to
    // `tolerance` relative to the larger of 1 and its value.
    void expectSameResults(const std::string& base, const std::string& other, float tolerance = 1e-4f)
    {
        startRun();   // the Header Array readers of the test need a run's flags
        const auto want = harray::testing::readLabelledRealArray(tempPath(base + "/korvane.sl4"), "CUMS").values;
        const auto got = harray::testing::readLabelledRealArray(tempPath(other + "/korvane.sl4"), "CUMS").values;
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k], want[k], tolerance * std::max(1.0f, std::fabs(want[k]))) << k;
    }
};

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(KorvaneNonzeroGrowth, WholeSubmatricesOfNewEntriesKeepTheResults)
{
    std::string baseLog, wholeLog;
    ASSERT_EQ(run("base", {}, baseLog), 0) << baseLog;
    ASSERT_EQ(run("whole", {"debug options = 149 47 147 ;"}, wholeLog), 0) << wholeLog;
    EXPECT_NE(wholeLog.find(" [Release 10 reuse of pivots idea - add whole"), std::string::npos);
    // Some submatrices are the special case (their entries added one by
    // one), the others are added whole; each pair is reported once.
    EXPECT_GT(occurrences(wholeLog, " [SpecialCase1. New submatrix entry zero in row="), 0u);
    EXPECT_GT(occurrences(wholeLog, " [Added an extra "), 0u);
    EXPECT_EQ(occurrences(wholeLog, " [Added an extra 0 entries from this submatrix.]"), 0u);
    expectSameResults("base", "whole");
}

TEST_F(KorvaneNonzeroGrowth, TinyStartingSizesGrowAndKeepTheResults)
{
    std::string baseLog, tinyLog;
    ASSERT_EQ(run("base", {}, baseLog), 0) << baseLog;
    // Debug option 106 grows the arrays by the slow rate: the union the
    // reuse of pivots builds then outgrows the column indices alone.
    ASSERT_EQ(run("tiny",
                  {"start with MMNZ = 1000 ;", "start with MMNZ1 = 1000 ;", "start with MMNZ2 = 1000 ;",
                   "debug options = 106 ;"},
                  tinyLog),
              0)
        << tinyLog;
    EXPECT_EQ(tinyLog.find("A fatal error has occurred"), std::string::npos);
    expectSameResults("base", "tiny");
}

// With scaled equations the example's analysis itself outgrows arrays
// started small: it enlarges them and goes on, and the memory is reported
// at the sizes it left before the factorisation begins (the
// factorisation's own report follows its own growth).
TEST_F(KorvaneNonzeroGrowth, AnAnalysisThatGrowsTheArraysReportsTheMemory)
{
    std::string baseLog, tinyLog;
    ASSERT_EQ(run("scaled", {"scale equations = yes ;"}, baseLog), 0) << baseLog;
    ASSERT_EQ(run("scaledtiny",
                  {"scale equations = yes ;", "start with MMNZ = 1000 ;", "start with MMNZ1 = 1000 ;",
                   "start with MMNZ2 = 1000 ;", "debug options = 106 ;"},
                  tinyLog),
              0)
        << tinyLog;
    const std::size_t grew = tinyLog.find("[Exit from MA50AG since must increase MMNZ, MMNZ1 and MMNZ2");
    ASSERT_NE(grew, std::string::npos) << tinyLog;
    // The growth is the analysis's own (MA50AG works for MA48AG); the
    // lines up to the factorisation are the analysis's.
    const std::size_t factorisation = tinyLog.find("  [Calling MA48BG.]", grew);
    ASSERT_NE(factorisation, std::string::npos);
    const std::string between = tinyLog.substr(grew, factorisation - grew);
    std::smatch sizes;
    ASSERT_TRUE(std::regex_search(between, sizes,
                                  std::regex(R"(\[PQSVRAMNZ\. Reallocated MMNZ=(\d+), MMNZ1=(\d+), MMNZ2=(\d+)\.\])")))
        << between;
    const std::string report = "MMNZ=" + sizes[1].str() + ", MMNZ1=" + sizes[2].str() + " and MMNZ2=" + sizes[3].str() + ".]";
    const std::size_t at = between.find(report, static_cast<std::size_t>(sizes.position(0) + sizes.length(0)));
    ASSERT_NE(at, std::string::npos) << between;
    EXPECT_NE(between.rfind(" Total memory currently used for all arrays is approximately", at), std::string::npos);
    // Grown slowly (debug option 106) the arrays see other reuses of
    // pivots than large ones, and the scaled example's single-precision
    // factors of other pivot sequences agree to about 1.7e-3 (large
    // starting sizes alone agree to 1e-4): the rows of the second power
    // family scale by their largest entry, which their tfmsub and tfdsub
    // blocks were until those became 0 (agreement 4e-4 then).
    expectSameResults("scaled", "scaledtiny", 3e-3f);
}

TEST_F(KorvaneNonzeroGrowth, MemorySharingCutsTheColumnIndicesAndKeepsTheResults)
{
    std::string baseLog, sharedLog;
    ASSERT_EQ(run("base", {}, baseLog), 0) << baseLog;
    ASSERT_EQ(run("shared", {"share_memory yes ;"}, sharedLog), 0) << sharedLog;
    EXPECT_NE(sharedLog.find(" [Sharing memory.]"), std::string::npos);
    // Every analysis is followed by a cut; the passes after it form their
    // left-hand sides in the arrays sized again, so the results stay.
    const std::size_t analyses = occurrences(sharedLog, "  [Calling MA48AG.]");
    EXPECT_GT(analyses, 2u);
    EXPECT_GE(occurrences(sharedLog, "  [PQSVRAEQCOL. Reallocating MMNZ2 from "), analyses);
    expectSameResults("base", "shared");
}

}  // namespace
