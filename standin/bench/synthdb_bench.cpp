// synthdb's generation time and peak memory per rung of the ladder of data
// base sizes, (REG, TRD, FAC) from (3, 4, 3) to (140, 65, 8), float mode
// from (80, 57, 8) on.  Each rung writes the toy core's files (without the
// check) and reports its time as a ratio to a plain write() of the same
// number of bytes measured in the same run ("vs_plain"), the bytes written
// and the peak resident memory of the process so far ("peak_MB"); the rungs
// run from the smallest up, so that the peak so far is the rung's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/axwrite.hpp"
#include "standin/synth.hpp"

namespace {

namespace fs = std::filesystem;

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Seconds to write n bytes with plain write() calls of 256 KB and close.
double plainWriteSeconds(const std::string& path, std::int64_t n)
{
    std::vector<char> buffer(256 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    for (std::int64_t left = n; left > 0;) {
        const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        if (::write(fd, buffer.data(), chunk) < 0) break;
        left -= static_cast<std::int64_t>(chunk);
    }
    ::close(fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SynthdbRung(benchmark::State& state)
{
    static bool started = false;
    if (!started) {
        services::ErrMsg err;
        standin::startToolRun(err);
        if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
        started = true;
    }
    const std::string dir =
        (fs::temp_directory_path() / ("synthdb-bench-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    standin::SynthOptions opt;
    opt.program = "toycore";
    opt.manifest = ZV_TOY_CORE_MANIFEST;
    opt.out = dir;
    opt.sizes = standin::SynthSizes{static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                                    3, static_cast<std::int32_t>(state.range(2))};
    opt.floatMode = state.range(3) != 0;
    double generating = 0, plain = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::string> lines;
        services::ErrMsg err;
        const auto start = std::chrono::steady_clock::now();
        standin::synthdb(opt, lines, err);
        generating += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
        state.PauseTiming();
        bytes = 0;
        for (const auto& e : fs::directory_iterator(dir)) bytes += static_cast<std::int64_t>(e.file_size());
        plain += plainWriteSeconds(dir + "-plain", bytes);
        state.ResumeTiming();
    }
    fs::remove_all(dir);
    fs::remove(dir + "-plain");
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["vs_plain"] = plain > 0 ? generating / plain : 0;
    state.counters["peak_MB"] = peakMegabytes();
}

BENCHMARK(BM_SynthdbRung)
    ->ArgNames({"reg", "trd", "fac", "float"})
    ->Args({3, 4, 3, 0})
    ->Args({5, 7, 4, 0})
    ->Args({10, 12, 5, 0})
    ->Args({20, 20, 5, 0})
    ->Args({40, 40, 8, 0})
    ->Args({80, 57, 8, 1})
    ->Args({140, 65, 8, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
