// The convergence watch over 2 million columns: pqsmv on a pass that is
// not the first of its subinterval (the maximum and the weighted average
// of every column), and pqcrmv at the end of a later subinterval with
// every other column marked as diverged but none moving enough to be
// reported (the check of every column, the average folded in).
//
// The reference, timed in the same run, copies as many bytes as the
// routine reads and writes with memcpy; each benchmark reports "ratio",
// its time over the reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "multistep/convergence.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/runcontrol.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr std::size_t kColumns = 2'000'000;

struct Arrays {
    Arrays() : fulsol(kColumns), maxc(kColumns), meanc(kColumns), meanp(kColumns), sint(kColumns, 0), mark(kColumns)
    {
        for (std::size_t i = 0; i < kColumns; ++i) {
            fulsol[i] = 0.001f * static_cast<float>(i % 997) - 0.4f;
            maxc[i] = 1.0f + static_cast<float>(i % 13);
            meanc[i] = 1.0f + static_cast<float>(i % 7);
            meanp[i] = 1.0f + static_cast<float>(i % 5);
            mark[i] = i % 2 == 0 ? 'b' : ' ';
        }
    }
    multistep::ConvergenceStatistics view()
    {
        return {static_cast<std::int32_t>(kColumns), maxc, meanc, meanp, sint, mark};
    }
    std::vector<float> fulsol, maxc, meanc, meanp;
    std::vector<std::int32_t> sint;
    std::vector<char> mark;
};

// Plain copies of `bytes` bytes, the reference of both benchmarks.
double copyTime(std::vector<char>& from, std::vector<char>& to)
{
    const auto t0 = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    return seconds(t0);
}

void PassStatistics(benchmark::State& state)
{
    Arrays a;
    const multistep::ConvergenceStatistics s = a.view();
    // Reads FULSOL, MVMAXC, MVMEAC; writes the last two.
    std::vector<char> from(5 * 4 * kColumns, 1), to(from.size());
    const multistep::PassPosition at{0.25, 4, 3, 2, 3};
    double mine = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        multistep::pqsmv(a.fulsol, at, s);
        benchmark::DoNotOptimize(a.meanc.data());
        mine += seconds(t0);
        reference += copyTime(from, to);
    }
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(PassStatistics)->Unit(benchmark::kMillisecond);

void SubintervalCheck(benchmark::State& state)
{
    services::resetRunContext();
    services::ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    Arrays a;
    const multistep::ConvergenceStatistics s = a.view();
    const std::vector<std::int32_t> components(1000, static_cast<std::int32_t>(kColumns / 1000));
    const multistep::ResultsList list{components};
    // Reads MVMAXC, MVMEAC, MVMEAP, MVXTPC; writes MVMEAP.
    std::vector<char> from(13 * kColumns, 1), to(from.size());
    double mine = 0, reference = 0;
    for (auto _ : state) {
        // The averages stay within 20 times the largest changes, so no
        // column is reported however many times the check runs.
        std::copy(a.meanc.begin(), a.meanc.end(), a.meanp.begin());
        const auto t0 = Clock::now();
        multistep::pqcrmv({0, 1, 0, 3, 0.5, 0.25}, list, s, err);
        benchmark::DoNotOptimize(a.meanp.data());
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError("check failed");
            break;
        }
        reference += copyTime(from, to);
    }
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(SubintervalCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
