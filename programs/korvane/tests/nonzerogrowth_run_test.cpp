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

    // The cumulative results of the runs in two folders agree.
    void expectSameResults(const std::string& base, const std::string& other)
    {
        startRun();   // the Header Array readers of the test need a run's flags
        const auto want = harray::testing::readLabelledRealArray(tempPath(base + "/korvane.sl4"), "CUMS").values;
        const auto got = harray::testing::readLabelledRealArray(tempPath(other + "/korvane.sl4"), "CUMS").values;
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-4 * std::max(1.0f, std::fabs(want[k]))) << k;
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
