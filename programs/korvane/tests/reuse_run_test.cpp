// A korvane run from an earlier run's files, as a user makes it on the
// micro base: the first run (the manifest's closure and shock) writes its
// Equations file and its LU file, the second starts from them and the
// first run's SLC file, and gives the first run's results and updated
// data, with Johansen's method and Gragg 2-4-6, with and without the LU
// file.  The second run allocates every coefficient itself, since none of
// its statements does (without that its first read ended as an internal
// error).  And a subinterval redone under automatic accuracy reads its
// first pass back from this run's Equations file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/simrun.hpp"

namespace {

using namespace korvane::testing;

class KorvaneReuse : public services::testing::RunFixture {};

TEST_F(KorvaneReuse, RunsFromEarlierFilesGiveTheirResults)
{
    const CommandKeys keys = manifestCommandKeys();
    SimInput in;
    in.closure = keys.closure;
    in.shocks = keys.shocks;
    standin::testing::expectRunsFromEarlierFilesGiveTheirResults(in, tempDir());
}

// Under automatic accuracy a redone subinterval 1 takes its first pass's
// equations back from the run's Equations file and its factors from the
// pivot work file, and goes on from the first pass's pivots as the first
// try did: the run ends as the run without the Equations file, which
// builds them again.  (Its second pass once read the first pass's matrix
// as the last pass's and stopped with an internal error.)  The test option
// word "-aaflsi=1" rejects the first try.
TEST_F(KorvaneReuse, ARedoneSubintervalReadsTheEquationsFileBackAndEndsAsWithoutIt)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "whole korvane runs under a redo: the plain build's";
    namespace fs = std::filesystem;
    const auto run = [&](const std::string& name, const std::string& lines) {
        const fs::path dir = fs::path(tempDir()) / name;
        copyExample(dir, "", "automatic accuracy = yes ;\n" + lines);
        const auto result = services::testing::runProcess(korvaneIn(dir, "korvane.cmf", {"-aaflsi=1"}));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("+++>  Redoing subinterval number 1."), std::string::npos) << result.output;
        return std::pair{result.output, standin::testing::readSolution((dir / "korvane.sl4").string())};
    };
    const auto [plainOutput, plain] = run("without", "");
    const auto [output, with] = run("with", "equations file = eqs ;\n");
    EXPECT_NE(output.find("(Read LU decomposition from PWK file.)"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(fs::path(tempDir()) / "with" / "eqs.eq4"));
    ASSERT_TRUE(plain.readable && with.readable) << plain.why << with.why;
    ASSERT_EQ(with.all.size(), plain.all.size());
    for (std::size_t k = 0; k < plain.all.size(); ++k)
        ASSERT_NEAR(with.all[k], plain.all[k], 1e-5 * std::max(1.0f, std::abs(plain.all[k]))) << k;
}

}  // namespace
