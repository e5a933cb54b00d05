// Run time and peak memory of the data programs on synthdb's ladder of data
// base sizes, (REG, TRD, FAC) from (3, 4, 3) to (140, 65, 8) with three
// margins, float mode from (40, 40, 8) on.  Each rung is run as a user runs
// the program: a folder holding the rung's data base and default Command
// file, and the program started there as a process ("-cmf <name>.cmf").
//
// Per rung: the wall time of a run (the benchmark's time), its own peak
// resident memory ("peak_MB", from the process's resource usage), the
// bytes of its input files ("input_MB") and the run's time as a ratio to
// copying those input files with plain read()/write() in the same run
// ("vs_copy"), since the machines running this are shared.
//
// The programs are a table: a data program with a synthdb view, built with
// its Auxiliary files beside its binary, is one more row.  --smoke runs
// the smallest rung of each program once (CTest does this).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/tests/support/process_runner.hpp"
#include "standin/axwrite.hpp"
#include "standin/synth.hpp"

namespace {

namespace fs = std::filesystem;

struct BenchProgram {
    const char* name;       // synthdb's program, and the stem of its default Command file
    const char* binary;     // the built program, its Auxiliary files beside it
    const char* manifest;   // its manifest folder, for synthdb
    std::int32_t fewestFac = 1;   // rungs with fewer endowments are left out
};

// ombrel reads one fixed endowment of each of the four parts of FAC: its
// rungs start at four endowments.
constexpr BenchProgram kPrograms[] = {
    {"darnish", ZV_DARNISH, ZV_DARNISH_MANIFEST},
    {"ombrel", ZV_OMBREL, ZV_OMBREL_MANIFEST, 4},
};

struct Rung {
    std::int32_t reg, trd, fac;
    bool floatMode;
};

// synthdb's ladder, smallest first.
constexpr Rung kLadder[] = {
    {3, 4, 3, false},   {5, 7, 4, false},   {10, 12, 5, false}, {20, 20, 5, false},
    {40, 40, 8, false}, {40, 40, 8, true},  {80, 57, 8, true},  {140, 65, 8, true},
};

// Seconds to copy the files with plain read() and write() of 256 KB.
double plainCopySeconds(const std::vector<fs::path>& files, const fs::path& into)
{
    std::vector<char> buffer(256 * 1024);
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& f : files) {
        const int in = ::open(f.c_str(), O_RDONLY);
        const int out = ::open((into / f.filename()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in >= 0 && out >= 0) {
            for (;;) {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n <= 0 || ::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
            }
        }
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The last lines of a run's output, for a failure's report.
std::string tail(const std::string& output)
{
    const std::size_t keep = 600;
    return output.size() <= keep ? output : output.substr(output.size() - keep);
}

void runRung(benchmark::State& state, const BenchProgram& program, const Rung& rung)
{
    const fs::path dir = fs::temp_directory_path() /
                         (std::string(program.name) + "-ladder-" + std::to_string(::getpid()) + "-" +
                          std::to_string(rung.reg) + "x" + std::to_string(rung.trd) + "x" + std::to_string(rung.fac) +
                          (rung.floatMode ? "f" : ""));
    const fs::path copies = dir / "copies";
    fs::create_directories(copies);

    standin::SynthOptions opt;
    opt.program = program.name;
    opt.manifest = program.manifest;
    opt.out = dir.string();
    opt.sizes = standin::SynthSizes{rung.reg, rung.trd, 3, rung.fac};
    opt.floatMode = rung.floatMode;
    std::vector<std::string> lines;
    services::ErrMsg err;
    standin::synthdb(opt, lines, err);
    if (err.isError()) {
        fs::remove_all(dir);
        return state.SkipWithError(err.trimmed().c_str());
    }
    std::vector<fs::path> inputs;
    std::int64_t bytes = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        inputs.push_back(e.path());
        bytes += static_cast<std::int64_t>(e.file_size());
    }

    services::testing::ProcessStart start;
    start.program = program.binary;
    start.args = {"-cmf", std::string(program.name) + ".cmf"};
    start.directory = dir.string();
    double running = 0, copying = 0;
    long peak = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const services::testing::ProcessResult r = services::testing::runProcess(start);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (r.exitCode != 0) {
            state.SkipWithError(("exit code " + std::to_string(r.exitCode) + ":\n" + tail(r.output)).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        running += seconds;
        peak = std::max(peak, r.peakKilobytes);
        copying += plainCopySeconds(inputs, copies);
    }
    fs::remove_all(dir);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["input_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["vs_copy"] = copying > 0 ? running / copying : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke") smoke = true;
        else args.push_back(argv[i]);
    }
    for (const BenchProgram& p : kPrograms) {
        for (const Rung& r : kLadder) {
            if (r.fac < p.fewestFac) continue;
            const std::string name = std::string(p.name) + "/reg:" + std::to_string(r.reg) + "/trd:" +
                                     std::to_string(r.trd) + "/fac:" + std::to_string(r.fac) +
                                     (r.floatMode ? "/float" : "");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), runRung, p, r)
                          ->UseManualTime()
                          ->Unit(benchmark::kMillisecond);
            if (smoke) {
                b->Iterations(1);
                break;
            }
        }
    }
    // synthdb writes through the library's writers, which need a run.
    services::ErrMsg err;
    standin::startToolRun(err);
    if (err.isError()) {
        std::fprintf(stderr, "%s\n", err.trimmed().c_str());
        return 1;
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
