// The grading of three multi-step solutions (pqtds) and the extrapolation
// with its fallbacks (pqrex1) over 2 million values, each beside a plain
// loop over the same values in the same run: the three pairwise
// extrapolations alone, rounded to float and summed.  The accumulation of
// a pass (pqcbsl, Euler, percentage changes) over 2 million components
// beside the plain compounding loop.  "ratio" is the routine's time over
// the plain loop's.  The report of one cumulative column of 2 million
// components (pqexsl, every component XAC-retained) with the XAC file and
// without it, beside a plain write of lines of the same length.
// --smoke runs 2,000 values once (CTest does this).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "multistep/bench/benchmain.hpp"
#include "multistep/accumulate.hpp"
#include "multistep/extrapolate.hpp"
#include "multistep/xacreport.hpp"
#include "closure/install.hpp"
#include "tables/tests/support/smallmodel.hpp"
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include "services/fileopen.hpp"
#include "services/fileclose.hpp"
#include "services/units.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// Every benchmark body reads this when it runs, not when it is registered, so main can still
// change it after the words are parsed. Accumulation and Report narrow it to 32 bits and allocate
// one row more than it, so it has to stay below 2,147,483,647.
std::int64_t g_values = 2'000'000;
bool g_smoke = false;

// The same value solved with 1, 2 and 4 steps, in the order in which the calls below pass the
// solutions and the step counts.
struct Triple {
    float x1, x2, x3;
};

// Solutions of the form X + K/a with noise of a few units in the sixth
// figure and now and then a divergent or oscillating one, so that every
// branch of the grading is taken.
std::vector<Triple> solutions(std::int64_t n)
{
    // The fixed seed gives every benchmark of a run the same values, so their times can be
    // compared with each other.
    std::mt19937 gen(12345);
    std::uniform_real_distribution<float> level(-100.0f, 100.0f);
    std::uniform_real_distribution<float> noise(-1.0e-5f, 1.0e-5f);
    std::vector<Triple> v(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const float x = level(gen);
        const float k = level(gen) * 0.01f;
        // With x = 50 and k = 0.4 this gives 50.4, 50.2 and 50.1: the error halves whenever the
        // steps double. The noise is multiplied by x, which keeps it relative, here at most
        // 0.0005. The braces evaluate left to right, so the two draws keep a fixed order.
        Triple t{x + k, x + k / 2.0f + noise(gen) * x, x + k / 4.0f + noise(gen) * x};
        // The second change becomes minus twice the first: 50.4 and 50.2 are followed by 50.6, a
        // fall of 0.2 and then a rise of 0.4.
        if (i % 7 == 0) t.x3 = t.x2 - 2.0f * (t.x2 - t.x1);
        // Values close to zero with alternating signs, for x = 50 about 5e-8, -1e-7 and 5e-8.
        // Coming second, this replaces the case above where i is a multiple of both 7 and 11, and
        // at i = 0.
        if (i % 11 == 0) t = {x * 1.0e-9f, -x * 2.0e-9f, x * 1.0e-9f};
        v[static_cast<std::size_t>(i)] = t;
    }
    return v;
}

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The reference: the pairwise extrapolations of steps 1, 2, 4 (Euler).
[[gnu::noinline]] double plainPass(const std::vector<Triple>& v)
{
    double sum = 0.0;
    for (const Triple& t : v) {
        // For an error of the form K/a, steps a and b combine as (b * xb - a * xa) / (b - a),
        // which gives the weights 2 and -1 here and 4/3 and -1/3 for steps 1 and 4. The solutions
        // 50.4, 50.2 and 50.1 give 50 from all three pairs. The double constants keep each
        // combination in double until its single rounding to float.
        const auto e12 = static_cast<float>(2.0 * t.x2 - 1.0 * t.x1);
        const auto e23 = static_cast<float>(2.0 * t.x3 - 1.0 * t.x2);
        const auto e13 = static_cast<float>(4.0 / 3.0 * t.x3 - 1.0 / 3.0 * t.x1);
        sum += e12 + e23 + e13;
    }
    // Returning the sum makes all three extrapolations of every value count, so none of them can
    // be dropped as unused.
    return sum;
}

// Common run state of the benchmarks, called at the top of each one so that nothing a previous
// benchmark left in the run context carries over.
void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    // This sink drops its text and reports success, so messages sent to it add no printing to the
    // measured times.
    services::setTerminalSink([](std::string_view) { return true; });
    tables::Hsinc1& h = tables::hsinc1();
    // Six characters, the blank included, the same text as the "euler " that Grading passes to
    // pqtds. The two figure settings below likewise repeat the 6 and 4 of that call.
    h.method = services::padded("euler", 6);
    h.machf = 6;
    h.reqf = 4;
}

// Times one pqtds call per value against plainPass. Both are measured in every iteration, so
// machine load affects them alike and the ratio needs no division by the iteration count.
void Grading(benchmark::State& state)
{
    start();
    const std::vector<Triple> v = solutions(g_values);
    double mine = 0.0, reference = 0.0;
    std::int64_t usable = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ErrMsg err;
        multistep::Grade g;
        for (const Triple& t : v) {
            multistep::pqtds(3, 1, 2, 4, t.x1, t.x2, t.x3, "euler ", 6, 4, g, 'p', err);
            // Reading the code after each call keeps the results in use. The count runs on over
            // all iterations and is handed to DoNotOptimize after the loop.
            usable += g.code <= 8 ? 1 : 0;
        }
        if (err.isError()) state.SkipWithError("pqtds failed");
        mine += seconds(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(plainPass(v));
        reference += seconds(t0);
    }
    benchmark::DoNotOptimize(usable);
    state.counters["ratio"] = mine / reference;
    // Nanoseconds for one value in one iteration: 20 microseconds over 2,000 values in a single
    // iteration come to 10.
    state.counters["ns/value"] = mine * 1.0e9 / (static_cast<double>(g_values) * static_cast<double>(state.iterations()));
}

void Extrapolation(benchmark::State& state)
{
    start();
    const std::vector<Triple> v = solutions(g_values);
    // The same steps as the weights in plainPass assume, so both sides extrapolate the same
    // calculations.
    const std::array<std::int32_t, 3> steps{1, 2, 4};
    double mine = 0.0, reference = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ErrMsg err;
        double sum = 0.0;
        for (const Triple& t : v) {
            double xext = 0.0;
            multistep::pqrex1(3, steps, t.x1, t.x2, t.x3, xext, err);
            // The sum uses every result and costs one addition per value, as in the plain loop.
            sum += xext;
        }
        benchmark::DoNotOptimize(sum);
        if (err.isError()) state.SkipWithError("pqrex1 failed");
        mine += seconds(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(plainPass(v));
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / reference;
}

// One variable of 2 million percentage-change components, pass 2 of an
// Euler calculation on the cumulative column.
void Accumulation(benchmark::State& state)
{
    start();
    const auto n = static_cast<std::int32_t>(g_values);
    services::FArray<float> mstsol, fulsol, lstsol, cpmsol;
    // One row more than there are components and a single calculation. A failed allocation ends
    // the benchmark before any of the arrays is used.
    if (!mstsol.allocate({n + 1, 1, 1}, 1.0f) || !fulsol.allocate({n + 1}, 0.5f) || !lstsol.allocate({1, 1}, 0.0f) ||
        !cpmsol.allocate({1}, 0.0f)) {
        state.SkipWithError("no memory");
        return;
    }
    // Braces make this a list with one entry, n; parentheses would make n zeros. The set size
    // below has to be the same number, because the variable's only argument runs over that set.
    const std::vector<std::int32_t> counts{n};
    const std::vector<char> types{'p'};
    const std::vector<std::string> names{services::padded("x", 15)};
    const std::vector<std::int32_t> argCounts{1};
    const std::vector<std::int32_t> setNumbers{1};
    const std::vector<std::int32_t> sizes{n};
    const std::vector<char> states{'u'};
    const std::vector<std::int32_t> offsets{1};
    const std::vector<std::string> setNames{services::padded("BIG", 12)};
    const multistep::ResultVariables variables{1, counts, types, {1, names, argCounts, setNumbers}};
    const closure::SetTables sets{sizes, states, offsets, setNames, {}};
    multistep::MultiStepArrays arrays{&mstsol, &fulsol, &lstsol, &cpmsol};
    multistep::CombiningPass position;
    position.method = "euler ";
    position.pass = 2;
    position.passCounter = 2;
    position.steps = 4;
    std::int32_t tbcol = n;
    std::int32_t scpvoc = 0;
    // Starts at 1 like mstsol, so both sides begin by compounding the same numbers.
    std::vector<float> plain(static_cast<std::size_t>(n), 1.0f);
    double mine = 0.0, reference = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ErrMsg err;
        multistep::pqcbsl(position, variables, sets, arrays, tbcol, scpvoc, err);
        if (err.isError()) state.SkipWithError("pqcbsl failed");
        mine += seconds(t0);
        t0 = Clock::now();
        const float* x = fulsol.data();
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // Compounds two percentage changes: 1 and 0.5 give 1 + 0.5 + 0.005 = 1.505. The result
            // is not reset, so the next iteration starts from 1.505 and gives 2.012525.
            plain[i] = static_cast<float>(double(plain[i]) + x[i] + double(x[i]) * plain[i] / 100.0);
        }
        benchmark::DoNotOptimize(plain.data());
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / reference;
    state.counters["ns/value"] = mine * 1.0e9 / (static_cast<double>(g_values) * static_cast<double>(state.iterations()));
}

// One condensed variable over a set of 2 million elements whose names are
// not known, Euler steps 1, 2 and 4.
void Report(benchmark::State& state)
{
    start();
    closure::install();
    // The argument chosen at registration: 1 writes the XAC file, 0 reports without one.
    const bool withFile = state.range(0) != 0;
    const auto n = static_cast<std::int32_t>(g_values);
    tables::testing::SmallModel model;
    // The empty name list together with a size of n gives the set its elements without building 2
    // million names.
    const std::int32_t big = model.set("BIG", {}, n);
    (void)model.variable("x", {big}, 'c');
    tables::Hsinc1& m = tables::hsinc1();
    m.bvctp(1) = 'p';
    m.vclb(1) = services::padded("Prices", 80);
    const std::vector<Triple> v = solutions(g_values);
    services::FArray<float> mstsol;
    services::FArray<char> mvxtpc;
    services::FArray<std::string> vnfga;
    if (!mstsol.allocate({n + 1, 1, 3}, 0.0f) || !mvxtpc.allocate({n + 1}, ' ') ||
        !vnfga.allocate({n + 1}, std::string(6, ' '))) {
        state.SkipWithError("no memory");
        return;
    }
    std::vector<float> extrapolated(static_cast<std::size_t>(n), 0.0f);
    for (std::int32_t i = 1; i <= n; ++i) {
        // The tables count from 1 and the vectors from 0, so component 1 takes entry 0.
        const Triple& t = v[static_cast<std::size_t>(i - 1)];
        mstsol(i, 1, 1) = t.x1;
        mstsol(i, 1, 2) = t.x2;
        mstsol(i, 1, 3) = t.x3;
        // The four-step solution is used as the extrapolated value, since only the report is timed
        // here and nothing is extrapolated beforehand.
        extrapolated[static_cast<std::size_t>(i - 1)] = t.x3;
    }
    const std::vector<std::int32_t> counts{n};
    multistep::ColumnReport report;
    report.steps = {1, 2, 4};
    report.subintervals = 2;
    // The report holds a pointer to the local array, which therefore has to outlive every pqexsl
    // call.
    report.mstsol = &mstsol;
    report.extrapolated = extrapolated;
    report.retained = {counts, {}, 0};
    // The process number keeps benchmark programs running at the same time from writing to each
    // other's files.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("multistep-bench-" + std::to_string(::getpid()) + ".xac")).string();
    const std::string plainPath = path + ".plain";
    double mine = 0.0, reference = 0.0;
    for (auto _ : state) {
        ErrMsg err;
        int unit = 0;
        if (withFile) {
            services::zvuni2("new", unit, "XACBEN", err);
            std::string full = services::padded(path, 512);
            int opened = 0;
            services::opflpn(unit, full, "new", "formatted", opened, err);
            if (err.isError() || opened == 0) {
                state.SkipWithError("cannot open the XAC file");
                return;
            }
            report.xacUnit = unit;
            report.xacOpen = true;
        }
        // Zeroed for each iteration, so the counts of one report are not added to those of the one
        // before.
        multistep::CodeCounts codes{};
        multistep::FigureCounts figures{};
        // The clock starts once the file is open and stops after the close, so output still
        // buffered when pqexsl returns is paid for too.
        auto t0 = Clock::now();
        multistep::pqexsl(report, codes, figures, mvxtpc, vnfga, err);
        if (withFile) services::clseq(unit, "keep", err);
        mine += seconds(t0);
        if (err.isError()) state.SkipWithError("pqexsl failed");
        if (withFile) services::zvunit("end", unit, err);
        t0 = Clock::now();
        std::FILE* f = std::fopen(plainPath.c_str(), "w");
        // With the line end this makes 101 bytes per component, 202 MB for 2 million. The file is
        // written in both variants, so their ratios share one yardstick.
        const std::string line(100, 'x');
        for (std::int32_t i = 0; i < n; ++i) std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
        reference += seconds(t0);
    }
    // Removing a file that does not exist just returns false, so the variant without an XAC file
    // needs no test here.
    std::filesystem::remove(path);
    std::filesystem::remove(plainPath);
    state.counters["ratio"] = mine / reference;
    state.counters["ns/value"] = mine * 1.0e9 / (static_cast<double>(g_values) * static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    // The benchmarks are registered at run time because their size and iteration count depend on a
    // word of the command line. The size is set here, before any of them runs.
    return multistep::bench::runBenchmarks(argc, argv, [](bool smoke) {
        if (smoke) {
            g_smoke = true;
            g_values = 2000;
        }
        for (auto* b : {benchmark::RegisterBenchmark("Grading/pqtds", Grading),
                        benchmark::RegisterBenchmark("Extrapolation/pqrex1", Extrapolation),
                        benchmark::RegisterBenchmark("Accumulation/pqcbsl", Accumulation),
                        benchmark::RegisterBenchmark("Report/pqexsl/file", Report)->Arg(1),
                        benchmark::RegisterBenchmark("Report/pqexsl/nofile", Report)->Arg(0)}) {
            b->Unit(benchmark::kMillisecond);
            // A fixed count replaces the library's own search for enough iterations, which would
            // repeat even the small run many times.
            if (smoke) b->Iterations(1);
        }
    });
}
