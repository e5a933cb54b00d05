// The servants' speed-up on whole runs: toysim started as a process on a
// copy of its shipped example with three Euler calculations of N, 2N and
// 3N steps (extrapolated, one subtotal, levels results), once serially
// ("servants = no ;") and once as a master with two servants ("servants =
// 2 ;"), which do calculations 2 and 3 while the master does 1.  The
// toy's sets are fixed by its model, so the load of a calculation is its
// number of steps: N = 40,000 makes the largest one take about twenty
// seconds.  The master's start of a servant keeps the protocol's own
// sleeps (about 4 seconds each), so the speed-up grows with the load.
//
// The benchmark keeps itself, and so its runs and their servants, to
// three cores.  Wall time throughout.  Counters: speedup (the serial run's
// wall time over this one), ideal (the steps of all calculations over the
// largest share of one process: 2 with two servants), cores (processors
// the runs may use).  "--smoke" runs N = 2 (the servants' start dominates).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "multistep/tests/support/benchcores.hpp"
#include "services/tests/support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;

std::int64_t steps = 40000;
double serialSeconds = 0.0;

// A fresh directory with the example and its Command file for the run.
fs::path prepareRun(const std::string& servants)
{
    std::string tmpl = (fs::temp_directory_path() / "zvtoyservantsXXXXXX").string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    const fs::path dir(name.data());
    for (const auto& e : fs::directory_iterator(ZV_TOYSIM_EXAMPLE)) fs::copy_file(e.path(), dir / e.path().filename());
    std::ifstream in(dir / "toysim.cmf");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::istringstream lines(text);
    std::string out, line;
    while (std::getline(lines, line)) {
        if (line.rfind("steps =", 0) == 0)
            line = "steps = " + std::to_string(steps) + " " + std::to_string(2 * steps) + " " +
                   std::to_string(3 * steps) + " ;";
        out += line + "\n";
    }
    out += "servants = " + servants + " ;\n";
    // Single-precision steps by the hundred thousand lose figures that the
    // extrapolation's accuracy check asks for: the time, not the accuracy,
    // is measured here (debug switch 191 lets the run end normally).
    out += "debug options = 191 ;\n";
    std::ofstream(dir / "toysim.cmf") << out;
    return dir;
}

double runToysim(const std::string& servants, benchmark::State& state)
{
    const fs::path dir = prepareRun(servants);
    services::testing::ProcessStart start;
    start.program = ZV_TOYSIM;
    start.args = {"-cmf", "toysim.cmf"};
    start.directory = dir.string();
    const auto t0 = std::chrono::steady_clock::now();
    const auto run = services::testing::runProcess(start);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (run.exitCode != 0) state.SkipWithError(("toysim ended with " + std::to_string(run.exitCode)).c_str());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return seconds;
}

void BM_WholeRunSerial(benchmark::State& state)
{
    for (auto _ : state) {
        serialSeconds = runToysim("no", state);
        state.SetIterationTime(serialSeconds);
    }
    state.counters["cores"] = multistep::testing::coresAvailable();
    state.counters["steps"] = static_cast<double>(6 * steps);
}

void BM_WholeRunTwoServants(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state) {
        seconds = runToysim("2", state);
        state.SetIterationTime(seconds);
    }
    state.counters["cores"] = multistep::testing::coresAvailable();
    state.counters["ideal"] = 6.0 / 3.0;
    if (serialSeconds > 0.0 && seconds > 0.0) state.counters["speedup"] = serialSeconds / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    multistep::testing::useThreeCores();
    // "--smoke" (the smoke test's quick run) is taken off before Google
    // Benchmark reads the rest.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--smoke")
            steps = 2;
        else
            args.push_back(argv[i]);
    }
    // The serial run first: the servants' speed-up is measured against it.
    benchmark::RegisterBenchmark("WholeRun/servants:no", BM_WholeRunSerial)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("WholeRun/servants:2", BM_WholeRunTwoServants)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    if (benchmark::ReportUnrecognizedArguments(nargs, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
