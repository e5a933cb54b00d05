// korvane as a master with two servants (copies of itself), on the micro
// base: a 5 per cent cut of reg01's import tax powers by Gragg's method in
// 2, 4 and 6 steps, extrapolated.  The master with "servants = 2 ;" writes
// the Solution file and the updated data of the serial run that follows
// the servants' path ("-likeserv2") bit for bit: reusing pivots in one
// subinterval, and not reusing them ("-nrp" on the command line, which the
// master hands on to its servants) in one and in two subintervals, and
// with the method and steps on the command line.  (Over
// two subintervals reusing pivots the two runs differ in round-off: see
// tessaly's servants_run_test.cpp.)
//
// The master runs in the test process, its seconds shortened (the sleep
// hook): its servants are korvane processes, whose own waits take no time.
// Each run checks what the master's waits took in all.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "multistep/servants.hpp"
#include "programs/korvane/tests/inprocess/inprocess_run.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "services/core/text.hpp"
#include "services/jobs.hpp"

namespace {

using namespace korvane::testing;
namespace fs = std::filesystem;

// The headers of the two files that differ but for those telling how each
// run was started (the program, its folder, its command line and Command
// file: the serial run follows the servants' path by a word, the master
// runs in the test's process with a statement more).
std::vector<std::string> differingContents(const std::string& a, const std::string& b)
{
    static const std::set<std::string> kOwnStart{"PGNM", "WDIR", "CMDL", "CMDF"};
    std::vector<std::string> out = harray::testing::differingHeaders(a, b);
    std::erase_if(out, [](const std::string& h) { return kOwnStart.count(services::trimmed(h)) != 0; });
    return out;
}

struct ServantCase {
    const char* name;
    int subintervals;
    std::vector<std::string> words;   // on both command lines
};

void PrintTo(const ServantCase& c, std::ostream* os) { *os << c.name; }

class KorvaneServants : public InProcessRun, public ::testing::WithParamInterface<ServantCase> {
protected:
    // A master's second here.
    static constexpr std::chrono::milliseconds kSecond{10};

    // korvane as a master in this process, in the run's folder.
    int runHere(const SimRun& run, const std::vector<std::string>& args, std::string& output)
    {
        enterTempDir();
        fs::current_path(run.directory);
        services::setSleepHook([this](std::int32_t s) {
            asked_ += s;
            std::this_thread::sleep_for(kSecond * s);
        });
        multistep::setServantLaunch({korvaneProgram().executable, {}});
        services::setProgramArguments(args);
        static std::unique_ptr<driver::ShapedGroups> groups;
        groups = std::make_unique<driver::ShapedGroups>(driver::korvaneInstance().shape, korvane::numberedDrivers());
        driver::ProgramDescriptor program = korvane::descriptor();
        program.groups = groups->groups();
        const int code = expectExit([&] { driver::runProgram(program); });
        multistep::setServantLaunch({});
        output = terminalText();
        return code;
    }
    std::chrono::milliseconds slept() const { return kSecond * asked_; }

private:
    std::int64_t asked_ = 0;
};

TEST_P(KorvaneServants, GiveTheFilesOfTheSerialRunThatFollowsTheirPath)
{
    SimInput in;
    in.variant = "micro";
    in.closure = manifestCommandKeys().closure;
    in.shocks = "shock tm(TRD,\"reg01\") = uniform -5 ;";
    in.sim.method = Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.subintervals = GetParam().subintervals;
    in.sim.words = GetParam().words;
    const auto [one, two] = runWithServants(
        tempPath("serial"), tempPath("master"), in,
        [this](const SimRun& run, const std::vector<std::string>& args, std::string& output) {
            return runHere(run, args, output);
        });
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    EXPECT_LT(slept(), std::chrono::seconds(1));
    EXPECT_EQ(two.missingInLog({"[Servant to do multi-step calculation 2 started",
                                "[Servant to do multi-step calculation 3 started",
                                "(The program has completed without error.)"}),
              "");
    EXPECT_EQ(differingContents(one.solutionFile(), two.solutionFile()), std::vector<std::string>{});
    EXPECT_EQ(differingContents(one.updatedData(), two.updatedData()), std::vector<std::string>{});
    EXPECT_EQ(runLeftovers(one), "");
    EXPECT_EQ(runLeftovers(two), "");
}

INSTANTIATE_TEST_SUITE_P(Runs, KorvaneServants,
                         ::testing::Values(ServantCase{"One", 1, {}},
                                           // Stopped with "E-Header "LH2 " not found" in the
                                           // servants while the word stayed with the master.
                                           ServantCase{"OneNotReusingPivots", 1, {"-nrp"}},
                                           ServantCase{"TwoNotReusingPivots", 2, {"-nrp"}},
                                           ServantCase{"MethodOnCommandLine", 1, {"-meth=euler", "-steps=2,4,8"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
