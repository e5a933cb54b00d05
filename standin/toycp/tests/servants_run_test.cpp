// The complementarity toy as a master with real servants (copies of
// itself), started as a process on a copy of its shipped example: each
// subinterval's approximate run is the master's alone, a servant does its
// calculation of the accurate run from the closure and shocks the states
// called for, and the Solution file, the SLC file, the updated data and
// the updated terminal data are those of the serial run that follows the
// same servant's path ("-likeserv1", "-likeserv2"), value for value.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::testing::runToyProcess;
using toysim::testing::undatedLines;

const toysim::testing::ToyProgram kToycp{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"};

struct ServantCase {
    const char* name;
    const char* steps;
    int calculations;
    int servants;
    const char* likeWord;
    std::vector<std::string> lines;   // further Command-file lines of both runs
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class ToyCpServants : public services::testing::RunFixture, public ::testing::WithParamInterface<ServantCase> {};

TEST_P(ToyCpServants, GiveTheFilesOfTheSerialRun)
{
    const ServantCase c = GetParam();
    const std::string serial = tempPath("serial");
    const std::string master = tempPath("master");
    const std::string steps = std::string("steps = ") + c.steps + " ;";
    std::vector<std::string> lines = c.lines;
    lines.push_back(steps);
    const auto one = runToyProcess(kToycp, serial, lines, false, {c.likeWord});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    lines.push_back("servants = " + std::to_string(c.servants) + " ;");
    const auto two = runToyProcess(kToycp, master, lines);
    ASSERT_EQ(two.exitCode, 0) << two.output;

    for (int k = 1; k <= 3; ++k) {
        const bool started = two.log.find("[Servant to do multi-step calculation " + std::to_string(k) + " started") !=
                             std::string::npos;
        EXPECT_EQ(started, k > c.calculations - c.servants && k <= c.calculations) << k << "\n" << two.log;
    }
    // Each subinterval's approximate run is the master's.
    EXPECT_NE(two.log.find("===> Beginning approximate complementarity run"), std::string::npos);
    EXPECT_NE(two.log.find("(The program has completed without error.)"), std::string::npos);
    // The servants' logs, appended to the master's, tell of no failed read
    // of their job files and of no error in a run that ended well.
    for (const char* absent : {"**STOP", "(E-", "Problem in reading the Creation Information"})
        EXPECT_EQ(two.log.find(absent), std::string::npos) << absent;
    for (const char* file : {"toycp.sl4", "toycp.slc", "basedata-upd.har"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(toysim::testing::differingHeaders(serial + "/" + file, master + "/" + file),
                  std::vector<std::string>{});
    }
    EXPECT_EQ(undatedLines(serial + "/toycp-term.txt"), undatedLines(master + "/toycp-term.txt"));
    for (const auto& e : fs::directory_iterator(master))
        EXPECT_NE(e.path().filename().string().rfind("toycp-ms", 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(toycp, ToyCpServants,
                         ::testing::Values(ServantCase{"OneServantTwoCalculations", "2 4", 2, 1, "-likeserv1", {}},
                                           ServantCase{"TwoServantsThreeCalculations", "2 4 6", 3, 2, "-likeserv2", {}},
                                           // A servant of subinterval 2 skips the first, neither
                                           // run of it its own.
                                           ServantCase{"TwoSubintervals", "2 4 6", 3, 2, "-likeserv2",
                                                       {"subintervals = 2 ;"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class ToyCpMaster : public services::testing::RunFixture {};

// Option 145 moves the servants down to calculations 1 and 2 of the
// accurate run; the approximate run stays the master's alone and asks no
// servant for results it did not make.  The files are the serial run's.
TEST_F(ToyCpMaster, ServantsOnCalculations1And2GiveTheSerialRunsFiles)
{
    const std::string serial = tempPath("serial"), master = tempPath("master");
    const auto one = runToyProcess(kToycp, serial, {"steps = 2 4 6 ;"});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    const auto two = runToyProcess(kToycp, master, {"steps = 2 4 6 ;", "debug options = 145 ;", "servants = 2 ;"});
    ASSERT_EQ(two.exitCode, 0) << two.output;
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(two.log.find("[Servant to do multi-step calculation " + std::to_string(k) + " started") !=
                      std::string::npos,
                  k <= 2)
            << k;
    EXPECT_EQ(two.log.find("(E-"), std::string::npos) << two.log;
    for (const char* file : {"toycp.sl4", "toycp.slc", "basedata-upd.har"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(toysim::testing::differingHeaders(serial + "/" + file, master + "/" + file),
                  std::vector<std::string>{});
    }
}

// A master's servants do calculations of the accurate run from what the
// approximate run found: the user's "complementarity do_approx_run = no ;"
// leaves them nothing to start from, and the run stops before it begins.
TEST_F(ToyCpMaster, NeedsTheApproximateRun)
{
    const auto r = runToyProcess(kToycp, tempPath("run"),
                                 {"steps = 2 4 ;", "servants = 1 ;", "complementarity do_approx_run = no ;"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("(E-Not be master. Are complementarities but not doing approx run)"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Beginning pass number"), std::string::npos);
}

}  // namespace
