// A multi-step run of the one-pass solve: 20 passes in each of 2
// multi-step calculations on a CGE-shaped system of the test support
// (5 10^4 rows by default), the values perturbed every pass and a few new
// entries above the diagonal blocks in some passes.  Reported per pass:
// the time of the reuse check, of MA48B (JOB 2 or 81 when pivots are
// reused), of the fresh analyses, of the pivot-file I/O and of the solve,
// and the pivot-file bytes written; the same run with reuse off (NRP) is
// measured alongside, and the counter "vs_nrp" is the ratio of the two
// runs' wall times.
//
// --smoke runs a small system once (CTest does this); --cge=R,C another
// size of the family (4 R C + R + 4 rows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>

#include "linear/pqsim.hpp"
#include "linear/tests/support/passes.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using linear::testing::PassRun;
using linear::testing::Triplets;

int g_regions = 10, g_commodities = 1250;
bool g_smoke = false;
std::string g_dir;

struct RunTotals {
    double seconds = 0.0;
    linear::PassRecord sum;
    std::int32_t passes = 0, reused = 0, fresh = 0;
    bool ok = true;
};

// A fresh run context for one simulation of npass passes in each of two
// calculations.
RunTotals simulate(const Triplets& base, bool reuse)
{
    RunTotals totals;
    services::ErrMsg err;
    services::resetRunContext();
    services::zvinitRunControl("PQPROG", 41000, err);
    services::zvssil(1);
    int unit = 0;
    services::zvunit("begin", unit, err);
    PassRun run;
    std::string why;
    if (!run.start(base.n, 6 * base.ne() + 4 * base.n, g_dir, {true, reuse, true, true}, why)) {
        std::fprintf(stderr, "run not started: %s\n", why.c_str());
        totals.ok = false;
        return totals;
    }
    const std::int32_t npass = g_smoke ? 4 : 20;
    // Entries above the blocks that later passes bring: the last row of the
    // family couples nothing, so its columns to the right are new.
    std::vector<std::pair<std::int32_t, std::int32_t>> extra;
    {
        std::set<std::pair<std::int32_t, std::int32_t>> present;
        for (std::int32_t k = 0; k < base.ne(); ++k)
            present.emplace(base.row[static_cast<std::size_t>(k)], base.col[static_cast<std::size_t>(k)]);
        for (std::int32_t r = 1; r <= base.n && extra.size() < 3; ++r)
            if (present.count({r, base.n - r}) == 0) extra.emplace_back(r, base.n - r);
    }
    const auto t0 = std::chrono::steady_clock::now();
    float prevsum = 0.0f;
    std::int32_t lhsnzpiv1 = 0;
    for (std::int32_t calc = 1; calc <= 2; ++calc) {
        run.setCalculation(calc, 2);
        for (std::int32_t pass = 1; pass <= npass; ++pass) {
            // (Pass 1 of calculation 2 takes its solution from calculation 1.)
            Triplets t = linear::testing::perturbed(base, 1e-3 * pass);
            if (pass % 5 == 0)
                for (std::size_t k = 0; k < static_cast<std::size_t>(pass / 5) && k < extra.size(); ++k)
                    t.add(extra[k].first, extra[k].second, 1e-3f);
            linear::PqsimArgs a;
            a.pass = pass;
            a.npass = npass;
            a.prevsum = prevsum;
            a.lhsnzpiv1 = lhsnzpiv1;
            a.keepAdding = "no ";
            a.modify = "yes  ";
            const std::vector<float> b = linear::testing::rhsFor(t.n, static_cast<std::uint64_t>(pass));
            err = run.runPass(t, b, a);
            if (err.isError()) {
                std::fprintf(stderr, "pass %d of calculation %d: %s\n", pass, calc, err.trimmed().c_str());
                totals.ok = false;
                run.stop();
                return totals;
            }
            prevsum = a.prevsum;
            lhsnzpiv1 = a.lhsnzpiv1;
            const linear::PassRecord& r = linear::pqsimState().last;
            totals.sum.reuseSeconds += r.reuseSeconds;
            totals.sum.refactorSeconds += r.refactorSeconds;
            totals.sum.analysisSeconds += r.analysisSeconds;
            totals.sum.pivotIoSeconds += r.pivotIoSeconds;
            totals.sum.solveSeconds += r.solveSeconds;
            totals.sum.pivotFileBytes += r.pivotFileBytes;
            ++totals.passes;
            if (r.reused) ++totals.reused;
            if (r.freshAnalysis) ++totals.fresh;
        }
    }
    totals.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.stop();
    return totals;
}

void BM_MultiStepReuse(benchmark::State& state)
{
    linear::testing::Generator g(2026);
    const Triplets base = g_smoke ? g.cge(4, 25) : g.cge(g_regions, g_commodities);
    RunTotals withReuse, without;
    for (auto _ : state) {
        withReuse = simulate(base, true);
        state.PauseTiming();
        without = simulate(base, false);
        state.ResumeTiming();
        if (!withReuse.ok || !without.ok) {
            state.SkipWithError("a pass failed");
            return;
        }
    }
    const double passes = withReuse.passes > 0 ? withReuse.passes : 1;
    state.counters["rows"] = base.n;
    state.counters["passes"] = withReuse.passes;
    state.counters["reused"] = withReuse.reused;
    state.counters["fresh"] = withReuse.fresh;
    state.counters["ms_pass"] = 1e3 * withReuse.seconds / passes;
    state.counters["ms_reuse_check"] = 1e3 * withReuse.sum.reuseSeconds / passes;
    state.counters["ms_ma48b"] = 1e3 * withReuse.sum.refactorSeconds / passes;
    state.counters["ms_analysis"] = 1e3 * withReuse.sum.analysisSeconds / passes;
    state.counters["ms_pivot_io"] = 1e3 * withReuse.sum.pivotIoSeconds / passes;
    state.counters["ms_solve"] = 1e3 * withReuse.sum.solveSeconds / passes;
    state.counters["pwk_bytes_pass"] = static_cast<double>(withReuse.sum.pivotFileBytes) / passes;
    state.counters["nrp_ms_pass"] = 1e3 * without.seconds / passes;
    state.counters["vs_nrp"] = without.seconds > 0 ? withReuse.seconds / without.seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") g_smoke = true;
        else if (arg.rfind("--cge=", 0) == 0 && std::sscanf(arg.c_str() + 6, "%d,%d", &g_regions, &g_commodities) == 2)
            continue;
        else args.push_back(argv[i]);
    }
    // The run's work files go to a directory of its own, made exclusively.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "reuse_bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    g_dir = pattern;
    modelaccess::StorageProcedures procedures;
    procedures.zveqn1 = [](std::int32_t, std::string& text, std::int32_t& length, services::ErrMsg&) {
        services::assign(text, "equation");
        length = 8;
    };
    modelaccess::setStorageProcedures(procedures);
    auto* b = benchmark::RegisterBenchmark("MultiStepReuse", BM_MultiStepReuse)->Unit(benchmark::kMillisecond);
    b->Iterations(1);
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
