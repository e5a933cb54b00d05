// The servants' speed-up.  Three multi-step calculations of equal, fixed
// load (the same computation the test servant does): all three in this
// process, then calculation 1 here while two servants, started and
// watched through the real master and servant routines, do 2 and 3.  Each
// runs with the protocol's own sleeps (a start costs about 4 seconds: 2
// before the launch and 2 before the first test for the Running file) and
// with the sleep hook at 1 ms a second, which leaves the cost of the
// processes and files alone.  The fixed cost of a start is also measured
// with the copy of an SLC file of 1 MB and of 200 MB into the directory.
//
// The benchmark keeps itself, and so its servants, to three cores.
// Counters: speedup (in-process wall time over this one, ideal 3), cores
// (processors the run may use).  Wall time throughout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "blocks/mslave.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/benchcores.hpp"
#include "multistep/tests/support/servant_load.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/fsys.hpp"
#include "services/jobs.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace multistep {
namespace {

using services::ErrMsg;

// Millions of steps of one calculation: about 2 seconds on a current core.
constexpr std::int64_t kWork = 1200;

double inProcessSeconds = 0.0;

void freshMasterRun(const std::vector<int>& slots)
{
    services::resetRunContext();
    services::setTerminalSink([](std::string_view) { return true; });
    services::setErrorSink([](std::string_view) { return true; });
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::zvssil(0);
    int unit = 0;
    services::zvunit("begin", unit, err);
    auto& ms = blocks::mslave();
    ms.ismaster = 1;
    for (int k : slots) ms.dokmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
    masterslavefilenames("bench.sl4", err);
    masterPrepareServantDirectories(err);
    if (err.isError()) std::abort();
}

void setSleeps(bool protocolSleeps)
{
    if (protocolSleeps) {
        services::setSleepHook({});
    } else {
        services::setSleepHook(
            [](std::int32_t s, const services::Pause&) { std::this_thread::sleep_for(std::chrono::milliseconds(s)); });
    }
}

void enterBenchDir()
{
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvservantsXXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return std::string(name.data());
    }();
    if (::chdir(dir.c_str()) != 0) std::abort();
}

void BM_ThreeCalculationsInOneProcess(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 1; k <= 3; ++k) benchmark::DoNotOptimize(testing::servantLoad(kWork));
        inProcessSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cores"] = testing::coresAvailable();
}

void BM_ThreeCalculationsWithTwoServants(benchmark::State& state)
{
    enterBenchDir();
    const bool protocolSleeps = state.range(0) != 0;
    double seconds = 0.0;
    for (auto _ : state) {
        freshMasterRun({2, 3});
        setSleeps(protocolSleeps);
        setServantLaunch({ZV_TEST_SERVANT, {"scenario=compute", "work=" + std::to_string(kWork)}});
        const auto start = std::chrono::steady_clock::now();
        ErrMsg err;
        for (int k = 2; k <= 3 && !err.isError(); ++k) {
            masterEmptyServantDirectory(k, err);
            pqstsl(k, {}, err);
            blocks::mslave().doingkmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
        }
        benchmark::DoNotOptimize(testing::servantLoad(kWork));
        MasterStop stop;
        bool a1 = true, a2 = true;
        if (!err.isError()) pqmwsf(3, false, false, stop, a1, a2, err);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        masterEndServants(false);
        if (err.isError()) state.SkipWithError(err.trimmed().c_str());
    }
    state.counters["cores"] = testing::coresAvailable();
    if (inProcessSeconds > 0.0 && seconds > 0.0) state.counters["speedup"] = inProcessSeconds / seconds;
}

// One start and end of a servant that does nothing, after copying an SLC
// file of the given size into its directory.
void BM_FixedCostOfAStart(benchmark::State& state)
{
    enterBenchDir();
    const bool protocolSleeps = state.range(0) != 0;
    const std::int64_t megabytes = state.range(1);
    const std::string slc = "bench-" + std::to_string(megabytes) + ".slc";
    if (!std::filesystem::exists(slc)) {
        std::ofstream out(slc, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::int64_t i = 0; i < megabytes; ++i) out << block;
    }
    for (auto _ : state) {
        freshMasterRun({2});
        setSleeps(protocolSleeps);
        setServantLaunch({ZV_TEST_SERVANT, {"scenario=early"}});
        ErrMsg err;
        masterEmptyServantDirectory(2, err);
        services::zvcpfl(slc, services::trimmed(blocks::mslave().slave[1].slcinfofile), err);
        if (!err.isError()) pqstsl(2, {}, err);
        blocks::mslave().doingkmstslbyslave[1] = 1;
        MasterStop stop;
        bool a1 = true, a2 = true;
        if (!err.isError()) pqmwsf(2, false, false, stop, a1, a2, err);
        masterEndServants(false);
        if (err.isError()) state.SkipWithError(err.trimmed().c_str());
    }
}

BENCHMARK(BM_ThreeCalculationsInOneProcess)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeCalculationsWithTwoServants)
    ->ArgName("protocolSleeps")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedCostOfAStart)
    ->ArgNames({"protocolSleeps", "slcMB"})
    ->Args({1, 1})
    ->Args({1, 200})
    ->Args({0, 1})
    ->Args({0, 200})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace multistep

int main(int argc, char** argv)
{
    multistep::testing::useThreeCores();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
