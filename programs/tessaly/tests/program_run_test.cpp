// The tessaly executable run as a user runs it, a process on a Command file
// beside synthdb's micro base, and its driver groups laid out by its shape
// as the manifest's phases list them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/tests/support/genmanifest.hpp"
#include "programs/tessaly/program.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

TEST(TessalyProgram, DriverGroupsFollowTheShape)
{
    const auto& groups = tessaly::shapedGroups();
    EXPECT_EQ(driver::shapeOf(groups.groups()), driver::kTessalyShape);
    EXPECT_TRUE(groups.misplaced().empty());
    EXPECT_EQ(driver::testing::compareDriverGroups(groups.groups(), ZV_TESSALY_MANIFEST), "");
}

class TessalyProgramRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", "micro", "--out",
                      tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }

    services::testing::ProcessResult run(const std::vector<std::string>& args)
    {
        services::testing::ProcessStart start;
        start.program = ZV_TESSALY;
        start.args = args;
        start.directory = tempDir();
        return services::testing::runProcess(start);
    }

    void append(const std::string& cmf, const std::string& text)
    {
        std::ofstream(tempPath(cmf), std::ios::app) << text;
    }
};

TEST_F(TessalyProgramRun, ReadsAndFormulasFromACommandFile)
{
    append("tessaly.cmf", "NEQ = yes ;\nsimulation = no ;\n");
    const auto r = run({"-cmf", "tessaly.cmf"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("<tessaly 20-MAY-2014 (a QUENDIL-generated program)>"), std::string::npos);
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
}

// A Johansen run on the manifest's closure and a 1 per cent numeraire
// shock (the Command file written for it: the manifest's own is the
// example's, with its method and shock): the program's closure check finds
// it valid with the counts the closure test gives for the micro base, and
// the run ends without error (through the backsolves, which copy every
// solution column into storage, x096_baldwin's of a leading dimension fixed
// at 1 among them).
TEST_F(TessalyProgramRun, TheManifestsClosureIsValid)
{
    tessaly::testing::SimInput in;
    in.closure = tessaly::testing::manifestCommandKeys().closure;
    in.shocks = "shock x139_primfactpr = 1 ;\n";
    {
        std::ofstream cmf(tempPath("ts.cmf"));
        for (const std::string& line : tessaly::testing::commandLines(in)) cmf << line << "\n";
    }
    const auto r = run({"-cmf", "ts.cmf"});
    EXPECT_NE(r.output.find("and 172 equation blocks"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[ Current closure is valid, namely,\n    there are 2448 exogenous and 5469 endogenous.]"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
