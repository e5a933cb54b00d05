// The extrapolation pass of one cumulative column of 2 million components
// with three calculations (pqpext: the extrapolation, the combination with
// the previous subinterval, the report of every component as XAC-retained
// and the ENS record), with the XAC file and without it, beside a plain
// loop that extrapolates and compounds the same values in the same run.
// "ratio" is the pass's time over the plain loop's.  --smoke runs 2,000
// components once (CTest does this).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/install.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "multistep/bench/benchmain.hpp"
#include "multistep/extrapolationpass.hpp"
#include "results/cndwork.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// Read by Pass when it runs, after main has had its chance to lower it. The tables get one row
// more than this.
std::int32_t g_components = 2'000'000;
bool g_smoke = false;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The same suffix gives the same path throughout the process, which is how Pass can remove files
// that setUp named.
std::string tempFile(const std::string& suffix)
{
    return (std::filesystem::temp_directory_path() / ("multistep-pass-" + std::to_string(::getpid()) + suffix))
        .string();
}

// Solutions X + K/a of Euler's method with steps 1, 2, 4 and noise in the
// sixth figure, now and then oscillating, so that the grades vary.
void fillSolutions(std::int32_t n)
{
    // Writes straight into the run's own table, so mstsol has to be allocated for n components and
    // three calculations beforehand.
    tables::Hsinc5& t = tables::hsinc5();
    std::mt19937 gen(4711);
    std::uniform_real_distribution<float> level(-50.0f, 50.0f);
    std::uniform_real_distribution<float> noise(-1.0e-5f, 1.0e-5f);
    for (std::int32_t i = 1; i <= n; ++i) {
        const float x = level(gen);
        const float k = level(gen) * 0.01f;
        t.mstsol(i, 1, 1) = x + k;
        t.mstsol(i, 1, 2) = x + k / 2.0f + noise(gen) * x;
        // With x = 20 and k = 0.4 the usual row is 20.4, 20.2 and 20.1. Every seventh ends in 19.6
        // instead, so its second change, 0.6, is three times its first. That branch draws no
        // noise, so the generator advances by one number less.
        t.mstsol(i, 1, 3) = i % 7 == 0 ? x - k : x + k / 4.0f + noise(gen) * x;
    }
}

// The reference: the three-point extrapolation and the compounding of the
// same column, plainly.
[[gnu::noinline]] double plainPass(std::int32_t n, std::vector<float>& accumulated)
{
    const tables::Hsinc5& t = tables::hsinc5();
    // Each pointer marks the start of one calculation's column. Stepping it by one moves to the
    // next component, which relies on the first index being the contiguous one.
    const float* x1 = &t.mstsol(1, 1, 1);
    const float* x2 = &t.mstsol(1, 1, 2);
    const float* x3 = &t.mstsol(1, 1, 3);
    double sum = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
        // The weights 1/3, -2 and 8/3 add up to 1 and cancel errors in both 1/a and 1/a squared
        // for steps 1, 2 and 4. The solutions 20.4, 20.2 and 20.1 give 6.8 - 40.4 + 53.6 = 20.
        const auto x = static_cast<float>(x1[i] / 3.0 - 2.0 * x2[i] + 8.0 * x3[i] / 3.0);
        float& a = accumulated[static_cast<std::size_t>(i)];
        // Percentage changes compound rather than add: 1 followed by 20 gives 1 + 20 + 0.2 = 21.2.
        a = static_cast<float>(double(a) + x + double(x) * a / 100.0);
        sum += a;
    }
    return sum;
}

// Builds the run state that pqpext finds in the tables and blocks, as Pass hands it no data of its
// own. Returns false when an allocation, the work file or the ENS file fails; on success `ens` is
// the open unit, which the caller has to close.
bool setUp(std::int32_t n, int& ens)
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    services::setManualReference([](std::string_view, std::string_view, ErrMsg&) {});
    closure::install();
    tables::testing::SmallModel model;
    const std::int32_t big = model.set("BIG", {}, n);
    (void)model.variable("x", {big}, 'c');
    tables::Hsinc1& m = tables::hsinc1();
    m.bvctp(1) = 'p';
    m.vclb(1) = services::padded("Prices", 80);
    m.method = services::padded("euler", 6);
    m.machf = 6;
    m.reqf = 4;
    m.isextp = 1;
    tables::Hsinc5& t = tables::hsinc5();
    // The allocated length and the part of it in use; the arrays below are sized to match the
    // first.
    t.mbncol = n + 1;
    t.tbcol = n;
    t.mstsl = {1, 2, 4};
    if (!t.mstsol.allocate({n + 1, 1, 3}, 0.0f) || !t.endsol.allocate({n + 1}, 1.0f) ||
        !t.pndsol.allocate({n + 1}, 0.0f) || !t.mvxtpc.allocate({n + 1}, ' ') ||
        !t.vnfga.allocate({n + 1}, std::string(6, ' ')))
        return false;
    // Only possible now that mstsol exists.
    fillSolutions(n);
    blocks::pqpf1()(1) = 2;   // a later subinterval: the column is combined
    blocks::pqpf1()(2) = 2;
    blocks::pqpf1()(7) = 3;
    // wrcndwk is given no path, so the name goes into the block before the call.
    blocks::pqmemwf().cndwkfil = services::padded(tempFile(".cdk"), 512);
    const std::vector<std::int32_t> all{n};
    // The single entry n describes one variable with all its components. The same list is passed
    // for both arguments of wrcndwk.
    const results::ComponentList list{all, {}};
    results::wrcndwk(list, &list, err);
    if (err.isError()) return false;
    ens = harray::testing::openUnit(tempFile(".en0"), true, false);
    // The unit and its open mark are set together, as the XAC pair is in Pass.
    blocks::pqun1()(29) = ens;
    blocks::pqlg1()(blocks::lg1::kEnsOpen) = 1;
    // A unit of 0 means that the file could not be opened.
    return ens != 0;
}

void Pass(benchmark::State& state)
{
    const bool withFile = state.range(0) != 0;
    const std::int32_t n = g_components;
    int ens = 0;
    if (!setUp(n, ens)) {
        state.SkipWithError("cannot set the run up");
        return;
    }
    const std::string xacPath = tempFile(".xac");
    std::vector<float> accumulated(static_cast<std::size_t>(n));
    double mine = 0.0, reference = 0.0;
    for (auto _ : state) {
        ErrMsg err;
        tables::Hsinc5& t = tables::hsinc5();
        // Back to the starting value before every pass, since the pass combines its column with
        // the solution of the previous subinterval. Without this, later iterations would work on
        // ever different numbers.
        std::fill(t.endsol.data(), t.endsol.data() + n, 1.0f);
        // Each iteration writes its ENS record from the start of the file again, so the file does
        // not grow with the iteration count.
        services::zvrew(ens, err);
        int unit = 0;
        if (withFile) {
            services::zvuni2("new", unit, "XACBEN", err);
            std::string full = services::padded(xacPath, 512);
            int opened = 0;
            services::opflpn(unit, full, "new", "formatted", opened, err);
            if (err.isError() || opened == 0) {
                state.SkipWithError("cannot open the XAC file");
                return;
            }
        }
        // The pass learns of the XAC file through these two words, so they are set anew for each
        // iteration's unit. Without a file the unit is 0 and the mark is off.
        blocks::pqun1()(18) = unit;
        blocks::pqlg1()(blocks::lg1::kXacOpen) = withFile ? 1 : 0;
        multistep::CodeCounts codes{};
        multistep::FigureCounts figures{};
        auto t0 = Clock::now();
        multistep::pqpext(multistep::PassColumn{}, codes, figures, err);
        // Closing belongs to the timed part, so that buffered report lines count towards the pass.
        if (withFile) services::clseq(unit, "keep", err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError("pqpext failed");
            return;
        }
        if (withFile) services::zvunit("end", unit, err);
        // The plain loop restarts from 1 just as endsol does, outside its timed part.
        std::fill(accumulated.begin(), accumulated.end(), 1.0f);
        t0 = Clock::now();
        benchmark::DoNotOptimize(plainPass(n, accumulated));
        reference += seconds(t0);
    }
    // The ENS unit stays open across all iterations and is closed before its file is removed. The
    // XAC file may not exist at this point, which remove accepts.
    harray::testing::closeUnit(ens);
    for (const char* suffix : {".xac", ".en0", ".cdk"}) std::filesystem::remove(tempFile(suffix));
    state.counters["ratio"] = mine / reference;
    state.counters["ns/component"] =
        mine * 1.0e9 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Registration waits until the smoke word has been looked for, because it decides both the
    // component count and the single iteration.
    return multistep::bench::runBenchmarks(argc, argv, [](bool smoke) {
        if (smoke) {
            g_smoke = true;
            g_components = 2000;
        }
        for (auto* b : {benchmark::RegisterBenchmark("ExtrapolationPass/pqpext/file", Pass)->Arg(1),
                        benchmark::RegisterBenchmark("ExtrapolationPass/pqpext/nofile", Pass)->Arg(0)}) {
            b->Unit(benchmark::kMillisecond);
            if (smoke) b->Iterations(1);
        }
    });
}
