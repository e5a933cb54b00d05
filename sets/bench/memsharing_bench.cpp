// Memory sharing at the size of a large multi-step run: MSTSOL of 2 million
// components, 3 result columns and 3 calculations (72 MB) moved out to its
// work file and back in, and the last of its nine vectors read alone as the
// cumulative-solution writer reads it.
//
// Each benchmark times a reference in the same run on the same bytes - a
// plain sequential write and read of the whole array in 1 MB blocks, or a
// plain read of one vector's bytes after seeking past the others - and
// reports "MB_s" and "ref_MB_s" (throughput of each), "ratio" (time over
// the reference's) and "peak_MB", the process's peak resident memory so
// far (run one benchmark per process with --benchmark_filter to read it
// for that benchmark alone).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kComponents = 2000000;
constexpr std::int32_t kSubtotals = 2;       // 3 result columns
constexpr std::int32_t kCalculations = 3;

std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("memsharing-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A run with MSTSOL allocated and filled, and its work file open.
struct Run {
    std::string path = benchPath("mstsol.wk");
    int unit = 0;

    Run()
    {
        services::resetRunContext();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::setTerminalSink([](std::string_view) { return true; });
        tables::Hsinc5& h = tables::hsinc5();
        h.mmsbt = kSubtotals;
        h.nsubto = kSubtotals;
        h.dmstsl = kCalculations;
        h.tbcol = kComponents;
        tables::allbnc(kComponents + 1, err);
        tables::all_mstsol(h.mbncol, err);
        float v = 0.0f;
        for (float& x : h.mstsol) x = (v += 0.25f);
        services::zvuni2("new", unit, "MSTSWK", err);
        services::OpenRequest request;
        request.path = path;
        request.status = services::FileStatus::Replace;
        request.action = services::FileAction::ReadWrite;
        request.form = services::FileForm::Unformatted;
        services::IoStatus st;
        (void)services::openUnit(unit, request, st);
        blocks::Pqmemwf& w = blocks::pqmemwf();
        w.usemstsolwk = 1;
        w.mstsolwkun = unit;
        if (err.isError() || !st.ok()) std::fprintf(stderr, "set-up failed: %s\n", err.trimmed().c_str());
    }
    ~Run()
    {
        services::IoStatus st;
        (void)services::closeUnit(unit, false, st);
        std::filesystem::remove(path);
        ErrMsg err;
        tables::dall_mstsol(err);
    }
};

// The reference: the same bytes written and read back plainly.
double plainWriteRead(const std::vector<float>& data, std::vector<float>& back, const std::string& path)
{
    constexpr std::size_t kBlock = 1 << 18;   // 1 MB of floats
    const auto t0 = Clock::now();
    std::FILE* f = std::fopen(path.c_str(), "wb+");
    for (std::size_t i = 0; i < data.size(); i += kBlock)
        std::fwrite(data.data() + i, sizeof(float), std::min(kBlock, data.size() - i), f);
    std::fflush(f);
    std::rewind(f);
    for (std::size_t i = 0; i < back.size(); i += kBlock)
        if (std::fread(back.data() + i, sizeof(float), std::min(kBlock, back.size() - i), f) == 0) break;
    std::fclose(f);
    const double s = seconds(t0, Clock::now());
    std::remove(path.c_str());
    return s;
}

void BM_MstsolOutAndIn(benchmark::State& state)
{
    Run run;
    tables::Hsinc5& h = tables::hsinc5();
    const std::vector<float> copy(h.mstsol.begin(), h.mstsol.end());
    std::vector<float> back(copy.size());
    const double bytes = static_cast<double>(copy.size()) * sizeof(float);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        ErrMsg err;
        std::int32_t count = 0;
        const auto t0 = Clock::now();
        sets::pqwdmstsol(kComponents, false, err);
        sets::pqarmstsol(true, count, false, err);
        ours += seconds(t0, Clock::now());
        if (err.isError() || count != kComponents) state.SkipWithError(err.trimmed().c_str());
        reference += plainWriteRead(copy, back, benchPath("plain"));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MB_s"] = 2.0 * bytes / 1.0e6 / (ours / n);
    state.counters["ref_MB_s"] = 2.0 * bytes / 1.0e6 / (reference / n);
    state.counters["ratio"] = reference > 0 ? ours / reference : 0.0;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_ReadPartMstsolLast(benchmark::State& state)
{
    Run run;
    ErrMsg err;
    sets::pqwdmstsol(kComponents, false, err);
    std::vector<float> work(kComponents);
    // The reference: seek past eight vectors' bytes and read the ninth.
    const std::string plain = benchPath("plain-part");
    {
        std::vector<float> all(static_cast<std::size_t>(kComponents) * 9, 1.0f);
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        std::fwrite(all.data(), sizeof(float), all.size(), f);
        std::fclose(f);
    }
    const double bytes = static_cast<double>(kComponents) * sizeof(float);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        sets::readpartmstsol(kSubtotals + 1, kCalculations, work, err);
        ours += seconds(t0, Clock::now());
        if (err.isError()) state.SkipWithError(err.trimmed().c_str());
        const auto t1 = Clock::now();
        std::FILE* f = std::fopen(plain.c_str(), "rb");
        std::fseek(f, static_cast<long>(8 * bytes), SEEK_SET);
        if (std::fread(work.data(), sizeof(float), work.size(), f) == 0) state.SkipWithError("plain read");
        std::fclose(f);
        reference += seconds(t1, Clock::now());
    }
    std::remove(plain.c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["MB_s"] = bytes / 1.0e6 / (ours / n);
    state.counters["ref_MB_s"] = bytes / 1.0e6 / (reference / n);
    state.counters["ratio"] = reference > 0 ? ours / reference : 0.0;
    state.counters["peak_MB"] = peakMegabytes();
}

}  // namespace

BENCHMARK(BM_MstsolOutAndIn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadPartMstsolLast)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
