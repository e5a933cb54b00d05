// "report Newton errors = ... ;" in toysim's shipped example, a model
// without the Newton variable run without Newton's method: there is nothing
// to report, so each value of the statement's table runs as the example
// does without it (the value "all" once ended as an internal error, its
// run having skipped every solve).
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/genopts.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;
using command::NewtonReportValue;

class ToyNewtonReports : public services::testing::RunFixture,
                         public ::testing::WithParamInterface<NewtonReportValue> {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
};

TEST_P(ToyNewtonReports, RunAsWithoutTheStatement)
{
    const NewtonReportValue& v = GetParam();
    const std::string plain = tempPath("plain"), reporting = tempPath("reporting");
    const ToyProcessRun without = runToyProcess(toy, plain, {});
    ASSERT_EQ(without.exitCode, 0) << without.output;
    const ToyProcessRun with = runToyProcess(toy, reporting, {"report Newton errors = " + std::string(v.word) + " ;"});
    EXPECT_EQ(with.exitCode, 0) << with.output;
    EXPECT_NE(with.log.find(v.text), std::string::npos) << with.log;
    EXPECT_EQ(with.log.find("Shock/Solution check problem"), std::string::npos) << with.log;
    EXPECT_EQ(differingHeaders(plain + "/toysim.sl4", reporting + "/toysim.sl4"), std::vector<std::string>{});
    EXPECT_EQ(differingHeaders(plain + "/basedata-upd.har", reporting + "/basedata-upd.har"),
              std::vector<std::string>{});
    EXPECT_EQ(undatedLines(reporting + "/toysim-term.txt"), undatedLines(plain + "/toysim-term.txt"));
}

// Only the value's first letter counts: a word that begins as a value of
// the table does but goes on otherwise is taken as that value, and a word
// whose first letter begins none of them is refused before the run
// writes anything.
class ToyNewtonReportWords : public services::testing::RunFixture {};

TEST_F(ToyNewtonReportWords, OnlyTheFirstLetterCounts)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    std::string firstLetters;
    for (const NewtonReportValue& v : command::newtonReportValues()) {
        firstLetters += v.word.front();
        const std::string word = std::string(1, v.word.front()) + "qqq";
        SCOPED_TRACE(word);
        const ToyProcessRun run = runToyProcess(toy, tempPath(word),
                                                {"report Newton errors = " + word + " ;"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.log.find(v.text), std::string::npos) << run.log;
    }
    char other = 'a';
    while (firstLetters.find(other) != std::string::npos) ++other;
    const std::string word = std::string(1, other) + "qqq";
    const std::string dir = tempPath(word);
    const ToyProcessRun run = runToyProcess(toy, dir, {"report Newton errors = " + word + " ;"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.log.find("(E-Unexpected option " + word + " in Command file statement)"), std::string::npos)
        << run.log;
    EXPECT_FALSE(std::filesystem::exists(dir + "/toysim.sl4"));
}

INSTANTIATE_TEST_SUITE_P(Values, ToyNewtonReports, ::testing::ValuesIn(command::newtonReportValues()),
                         [](const auto& info) { return std::string(info.param.word); });

}  // namespace
