// The solve chain of one pass on MA48 factors of a CGE-shaped matrix of
// 2 10^5 rows: every right-hand-side column solved with iterative refinement
// and checked, for NSUBTO 0 and 3, timed per column and split into the
// solves, the residual checks and the accuracy warnings.  Each figure is also
// given as a ratio to one product A x of the same matrix (triplets summed in
// double precision), measured in the same run.
//
// --smoke runs a small matrix once (CTest does this); --cge=R,C another
// size of the family (R regions, C commodities: 4 R C + R + 4 rows).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/pqpf1.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/ma48solve.hpp"
#include "linear/pqmnz.hpp"
#include "linear/refine.hpp"
#include "linear/residuals.hpp"
#include "linear/rhssolve.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"

namespace {

using linear::testing::Triplets;

struct Pass {
    Triplets t;
    std::vector<std::int32_t> keep;
    linear::LhsStore lhs;
    std::vector<float> rhs, itrefy, itrefr, itrfar, simrw, acc, b0;
    std::vector<double> itrfdr;
    std::vector<std::int32_t> iww;
    linear::Ma48Cntl cntl;
    linear::Ma48Icntl icntl;
    linear::Ma48Info info;
    std::array<float, 3> error{};
    double matvecSeconds = 0.0;

    linear::SolveWork work() { return {rhs, itrefy, itrefr, itrfar, itrfdr, simrw, iww, acc}; }
};

Pass* g_pass = nullptr;

// Analysis and factorisation as a pass makes them: the growing forms on the
// nonzero arrays, started at 2 NE + N entries.
bool factorise(Pass& p)
{
    const Triplets& t = p.t;
    linear::ma48i(p.cntl, p.icntl);
    linear::Pqmnz& z = linear::pqmnz();
    services::ErrMsg err;
    const std::int32_t start = 2 * t.ne() + t.n;
    linear::allmnz2("p", start, start, start, err);
    if (err.isError()) return false;
    std::copy(t.val.begin(), t.val.end(), z.eqcoef.data());
    std::copy(t.row.begin(), t.row.end(), z.eqrow.data());
    std::copy(t.col.begin(), t.col.end(), z.eqcol.data());
    p.keep.assign(static_cast<std::size_t>(t.m + 8 * t.n + 10), 0);
    std::vector<std::int32_t> iw(9 * static_cast<std::size_t>(t.n), 0);
    std::vector<float> w(4 * static_cast<std::size_t>(t.n), 0.0f);
    float rinfo = 0.0f;
    linear::ma48ag(t.m, t.n, t.ne(), 1, p.keep.data(), p.cntl, p.icntl, iw.data(), p.info, rinfo, 400,
                   services::pqdebg().debg.data(), err);
    if (err.isError() || p.info(1) < 0) return false;
    std::copy(t.val.begin(), t.val.end(), z.eqcoef.data());
    std::int32_t job = 1;
    linear::ma48bg(t.m, t.n, t.ne(), job, z.eqcol.data(), p.keep.data(), p.cntl, p.icntl, w.data(), iw.data(), p.info,
                   rinfo, 400, services::pqdebg().debg.data(), err);
    if (err.isError() || p.info(1) < 0) return false;
    // The arrays no longer move: the solves read them where they are.
    p.lhs = linear::LhsStore{t.n, 1, 1, 0, z.eqcoef.data(), z.eqcoef.size(), z.eqrow.data(), z.eqrow.size(),
                             z.eqcol.data(), z.eqcol.size(), std::min(z.eqcoef.size(), z.eqrow.size()), p.keep.data(), 1, 0};
    const auto n = static_cast<std::size_t>(t.n);
    for (auto* v : {&p.rhs, &p.itrefy, &p.itrefr, &p.itrfar, &p.simrw, &p.acc}) v->assign(n, 0.0f);
    p.itrfdr.assign(n, 0.0);
    p.iww.assign(9 * n, 0);
    linear::testing::Generator g(7);
    p.b0.resize(4 * n);
    for (float& v : p.b0) v = g.value();
    return true;
}

// The reference: one product A x over the triplets, in double precision.
double matvecSeconds(const Triplets& t)
{
    std::vector<double> y(static_cast<std::size_t>(t.n));
    std::vector<float> x(static_cast<std::size_t>(t.n), 0.5f);
    double best = 1e30;
    for (int rep = 0; rep < 7; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        std::fill(y.begin(), y.end(), 0.0);
        for (std::size_t k = 0; k < t.val.size(); ++k)
            y[static_cast<std::size_t>(t.row[k] - 1)] +=
                static_cast<double>(t.val[k]) * static_cast<double>(x[static_cast<std::size_t>(t.col[k] - 1)]);
        benchmark::DoNotOptimize(y.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

using Clock = std::chrono::steady_clock;

// Per column: seconds, and the same as a multiple of one product A x.
void perColumn(benchmark::State& state, double columns, double seconds)
{
    const double perCol = seconds / std::max<double>(1.0, static_cast<double>(state.iterations())) / columns;
    state.counters["columns"] = columns;
    state.counters["us_per_column"] = perCol * 1e6;
    state.counters["matvecs_per_column"] = perCol / g_pass->matvecSeconds;
}

// The whole chain: pqs3c with refinement and equation checks.
void BM_SolveChain(benchmark::State& state)
{
    Pass& p = *g_pass;
    const auto nsubto = static_cast<std::int32_t>(state.range(0));
    blocks::pqpf1()(15) = 1;
    blocks::pqpf1()(16) = 1;
    blocks::pqpf1()(11) = 0;
    std::vector<float> cum(p.b0.begin(), p.b0.begin() + static_cast<std::ptrdiff_t>((nsubto + 1) * p.t.n));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::copy_n(p.b0.begin(), cum.size(), cum.begin());
        state.ResumeTiming();
        const auto t0 = Clock::now();
        linear::Pqs3cArgs a;
        a.mmnrow = p.t.n;
        a.totrow = p.t.n;
        a.cumcol = cum.data();
        a.nsubto = nsubto;
        a.mmsbt = nsubto;
        a.solve = {&p.lhs, p.work(), {&p.cntl, &p.icntl, &p.info, &p.error}};
        services::ErrMsg err;
        linear::pqs3c(a, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError()) state.SkipWithError("pqs3c failed");
    }
    perColumn(state, nsubto + 1, seconds);
}

// The solves alone: one MA48C a column.
void BM_Solves(benchmark::State& state)
{
    Pass& p = *g_pass;
    std::vector<float> x(static_cast<std::size_t>(p.t.n));
    double seconds = 0.0;
    for (auto _ : state) {
        std::copy_n(p.b0.begin(), p.t.n, p.itrfar.begin());
        const auto t0 = Clock::now();
        linear::ma48c(p.t.n, p.t.n, false, 2, p.lhs.mmnz48, p.lhs.eqcoef, p.lhs.eqrow, p.lhs.keep, p.cntl, p.icntl,
                      p.itrfar.data(), x.data(), p.error, p.simrw.data(), p.iww.data(), p.info);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(x.data());
    }
    perColumn(state, 1, seconds);
}

// The residual check in reporting mode, on a solution (nothing to warn).
void BM_Residuals(benchmark::State& state)
{
    Pass& p = *g_pass;
    std::vector<float> x(static_cast<std::size_t>(p.t.n));
    std::copy_n(p.b0.begin(), p.t.n, p.rhs.begin());
    std::copy_n(p.b0.begin(), p.t.n, p.itrfar.begin());
    linear::ma48c(p.t.n, p.t.n, false, 2, p.lhs.mmnz48, p.lhs.eqcoef, p.lhs.eqrow, p.lhs.keep, p.cntl, p.icntl,
                  p.itrfar.data(), x.data(), p.error, p.simrw.data(), p.iww.data(), p.info);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        linear::ResidualCheck c{&p.lhs, 1, "Cumulative solution", p.rhs, x, p.itrefr, p.itrfdr, p.itrfar, p.simrw,
                                p.iww, 0};
        services::ErrMsg err;
        linear::xqrsid(c, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(p.itrefr.data());
    }
    perColumn(state, 1, seconds);
}

// The accuracy warnings' scan of every component (none lost figures).
void BM_Warnings(benchmark::State& state)
{
    Pass& p = *g_pass;
    std::vector<float> x(p.b0.begin(), p.b0.begin() + p.t.n);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        services::ErrMsg err;
        linear::refinementWarnings("Cumulative solution", x, x, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(err);
    }
    perColumn(state, 1, seconds);
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    int regions = 10, commodities = 5000;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--smoke") smoke = true;
        else if (arg.rfind("--cge=", 0) == 0 && std::sscanf(arg.c_str() + 6, "%d,%d", &regions, &commodities) == 2) continue;
        else args.push_back(argv[i]);
    }
    services::ErrMsg err;
    services::resetRunContext();
    services::zvinitRunControl("PQPROG", 41000, err);
    services::zvssil(1);
    modelaccess::StorageProcedures procedures;
    procedures.zveqn1 = [](std::int32_t, std::string& text, std::int32_t& length, services::ErrMsg&) {
        services::assign(text, "equation");
        length = 8;
    };
    modelaccess::setStorageProcedures(procedures);

    static Pass pass;
    linear::testing::Generator g(2026);
    pass.t = smoke ? g.cge(4, 25) : g.cge(regions, commodities);
    if (!factorise(pass)) {
        std::fprintf(stderr, "The matrix of %d rows could not be factorised (INFO(1) = %d).\n", pass.t.n, pass.info(1));
        return 1;
    }
    pass.matvecSeconds = matvecSeconds(pass.t);
    g_pass = &pass;
    // One condensed variable holds every column (the warnings walk the table).
    auto& t1 = tables::hsinc1();
    t1.numcvc = 1;
    if (!t1.endcmp.allocate({1}, pass.t.n) || !t1.cvctp.allocate({1}, 'c')) return 1;

    const auto once = [smoke](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond);
        if (smoke) b->Iterations(1);
    };
    once(benchmark::RegisterBenchmark("SolveChain/nsubto", BM_SolveChain)->Arg(0)->Arg(3));
    once(benchmark::RegisterBenchmark("Solves", BM_Solves));
    once(benchmark::RegisterBenchmark("Residuals", BM_Residuals));
    once(benchmark::RegisterBenchmark("Warnings", BM_Warnings));
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
