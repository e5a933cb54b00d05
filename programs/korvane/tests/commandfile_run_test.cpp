// What a run read at its start is what it runs on, with its servants too.
// korvane as a master with two servants (the shipped example, Gragg 2-4-6),
// started as a process on a copy of the example.
//
// The Command file: the run held by the fault seam right after its first
// run lock (its Command file read, its servants' folders not yet filled),
// the file saved over (written beside and renamed over it, as an editor
// saves) or written over in place, with another method or another shock.
// Let go, the run ends exit 0 with every output of a complete run of the
// text it read, byte for byte but for the times they tell (the Solution
// file's copy of the Command file among them): its servants ran on that
// text too, not on what stands at its name.
//
// The base data: the first servant held at its start (its start-up log
// made, before it opens any of its inputs), the base data saved over with
// another base of the same sets.  Let go, the run gives wholly one
// version's outputs (the servants work from what their master read and
// copied for them), or ends exit 1 with a line that says why and the
// earlier outputs kept.
#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programs/korvane/tests/support/simrun.hpp"
#include "services/tests/support/process_control.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::fileBytes;
using namespace korvane::testing;

struct Change {
    const char* name;
    const char* from;   // a statement of the example's Command file
    const char* to;     // what the saved file has in its place
    bool inPlace;       // written over in place (else written beside and renamed over it)
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class KorvaneCommandFileReadOnce : public services::testing::RunFixture, public ::testing::WithParamInterface<Change> {};

TEST_P(KorvaneCommandFileReadOnce, ItsServantsRunOnTheTextTheMasterRead)
{
    const Change c = GetParam();
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const std::string read = fileBytes(dir / "korvane.cmf");
    std::string saved = read;
    const std::size_t at = saved.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    saved.replace(at, std::string_view(c.from).size(), c.to);
    const auto lone = runKorvaneIn(dir);
    ASSERT_EQ(lone.exitCode, 0) << lone.output;
    const std::map<std::string, std::string> complete = timeless(outputsIn(dir));

    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(korvaneIn(dir), "lock:1:stop", tempPath("run.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run)) << fileBytes(tempPath("run.out"));
    if (c.inPlace) {
        std::ofstream(dir / "korvane.cmf", std::ios::binary | std::ios::trunc) << saved;
    } else {
        std::ofstream(dir / "korvane.cmf.new", std::ios::binary) << saved;
        fs::rename(dir / "korvane.cmf.new", dir / "korvane.cmf");
    }
    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    const services::testing::ProcessEnd end = services::testing::waitProcess(run);

    ASSERT_EQ(end.exitCode, 0) << end.output;
    EXPECT_EQ(fileBytes(dir / "korvane.cmf"), saved);
    const std::string log = fileBytes(dir / "korvane.log");
    EXPECT_NE(log.find(c.from), std::string::npos) << log;
    EXPECT_EQ(log.find(c.to), std::string::npos) << log;
    const std::map<std::string, std::string> made = timeless(outputsIn(dir));
    for (const auto& [name, bytes] : complete)
        EXPECT_TRUE(made.at(name) == bytes) << name << " differs from a complete run's of the text the run read";
}

INSTANTIATE_TEST_SUITE_P(
    korvane, KorvaneCommandFileReadOnce,
    ::testing::Values(Change{"MethodSavedOver", "method = gragg ;", "method = euler ;", false},
                      Change{"MethodWrittenOver", "method = gragg ;", "method = euler ;", true},
                      Change{"ShockSavedOver", "uniform -5 ;", "uniform -9 ;", false},
                      Change{"ShockWrittenOver", "uniform -5 ;", "uniform -9 ;", true}),
    [](const auto& info) { return std::string(info.param.name); });

class KorvaneBaseDataSavedOver : public services::testing::RunFixture {};

TEST_F(KorvaneBaseDataSavedOver, BeforeTheServantsOpenItGivesOneVersionsOutputsOrARefusal)
{
    const fs::path dir = tempPath("run");
    copyExample(dir, "", "servants = 2 ;\n");
    const auto lone = runKorvaneIn(dir);
    ASSERT_EQ(lone.exitCode, 0) << lone.output;
    const std::map<std::string, std::string> complete = timeless(outputsIn(dir));

    // Each process holds at its first temporary name's file, its start-up
    // log: the master at its start (let go at once), each servant at its.
    services::testing::RunningProcess run =
        services::testing::startProcessWithFault(korvaneIn(dir), "tempname:1:stop", tempPath("run.out"));
    ASSERT_TRUE(services::testing::waitUntilStoppedItself(run)) << fileBytes(tempPath("run.out"));
    ASSERT_EQ(::kill(run.pid, SIGCONT), 0);
    // The first servant held (the master starts them one after the
    // other): the base data saved over; every servant held then goes on.
    ASSERT_TRUE(services::testing::waitWhileRunning(run, [&] {
        for (const pid_t s : services::testing::childrenOf(run.pid))
            if (services::testing::isStopped(s)) return true;
        return false;
    })) << fileBytes(tempPath("run.out"));
    fs::copy_file(fs::path(ZV_KORVANE_SPREAD_EXAMPLE) / "basedata.har", dir / "basedata.har.new");
    fs::rename(dir / "basedata.har.new", dir / "basedata.har");
    (void)services::testing::waitWhileRunning(run, [&] {
        for (const pid_t s : services::testing::childrenOf(run.pid))
            if (services::testing::isStopped(s)) (void)::kill(s, SIGCONT);
        return false;
    });
    const services::testing::ProcessEnd end = services::testing::waitProcess(run);

    EXPECT_EQ(end.output.find("A fatal error has occurred while running this program."), std::string::npos)
        << end.output;
    if (end.exitCode == 0) {
        const std::map<std::string, std::string> made = timeless(outputsIn(dir));
        for (const auto& [name, bytes] : complete)
            EXPECT_TRUE(made.at(name) == bytes) << name << " differs from a complete run's of the data it read first";
        return;
    }
    EXPECT_EQ(end.exitCode, 1) << end.output;
    EXPECT_NE(end.output.find("(E-"), std::string::npos) << end.output;
    EXPECT_TRUE(timeless(outputsIn(dir)) == complete) << end.output;
}

}  // namespace
