// The per-pass statement selection on a synthetic model of 50,000
// statements and 20,000 coefficients: 5,000 reads in groups sharing a
// link key, 15,000 formulas in chains (each reads the two coefficients
// before it), 15,000 writes, 10,000 displays and 5,000 assertions.  An
// ordinary pass is selected for by the writes and the coefficients every
// simulation pass needs; the preliminary pass also links its reads and
// repeats the backward walk after the forward walk selects writes.
//
// Each benchmark also times a reference in the same run - one plain walk
// over the statement table and its coefficient lists, the least any
// selection must read - and reports "ratio", its time over the
// reference's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "statements/selection.hpp"
#include "statements/tests/support/selectionmodel.hpp"
#include "tables/runtables.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using statements::testing::CoefficientSpec;
using statements::testing::StatementSpec;

constexpr std::int32_t kCoefficients = 20000;
constexpr std::int32_t kReads = 5000;

void buildModel()
{
    services::resetRunContext();
    services::ErrMsg err;
    services::zvinitRunControl("PQPROG", 1, err);
    std::vector<StatementSpec> st;
    st.reserve(50000);
    for (std::int32_t c = 1; c <= kReads; ++c)
        st.push_back({"rd", {c, c % 50 == 0 ? -1 : c / 10}});
    for (std::int32_t c = kReads + 1; c <= kCoefficients; ++c) st.push_back({"fm", {c, c - 1, c - 2}});
    for (std::int32_t k = 0; k < 15000; ++k)
        st.push_back({"wr", {1 + (k * 7919) % kCoefficients}, 'n', 'n', k % 3 == 0 ? 'v' : 'c'});
    for (std::int32_t k = 0; k < 10000; ++k) st.push_back({"ds", {1 + (k * 104729) % kCoefficients}});
    for (std::int32_t k = 0; k < 5000; ++k) st.push_back({"fm", {-100, 1 + (k * 31) % kCoefficients}});
    std::vector<CoefficientSpec> cs(kCoefficients);
    for (std::int32_t c = 0; c < kCoefficients; c += 97) cs[static_cast<std::size_t>(c)].nud = 'y';
    statements::testing::buildSelectionModel(st, cs);
    blocks::pqprei().hasPreliminaryPass = 1;
}

statements::PassSwitches switches()
{
    statements::PassSwitches sw;
    sw.writes = sw.displays = sw.assertions = 1;
    sw.modelWrite = sw.modelDisplay = 1;
    sw.simulation = 1;
    sw.modelStatements = 50000;
    sw.nucs = kCoefficients;
    sw.step = 2;
    return sw;
}

// The reference: one walk reading every statement and coefficient list.
double referenceSeconds()
{
    auto& t5 = tables::hsinc5();
    auto& t1 = tables::hsinc1();
    const auto t0 = Clock::now();
    std::int64_t k = 0, marked = 0;
    for (std::int32_t ig = 1; ig <= t5.numig; ++ig) {
        t5.doig(ig) = 'n';
        for (std::int32_t e = 0; e < t5.ncsrig(ig); ++e) marked += t5.csrig(++k) > 0;
    }
    for (std::int32_t c = 1; c <= t1.numcs; ++c) t1.cscalc(c) = 'n';
    benchmark::DoNotOptimize(marked);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void run(benchmark::State& state, bool preliminary)
{
    buildModel();
    statements::PassSwitches sw = switches();
    if (preliminary) {
        sw.step = 0;
        blocks::pqprei().inPreliminaryPass = 1;
    }
    services::ErrMsg err;
    statements::pqrftd(sw, err);   // the first call sizes the working store
    double seconds = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        statements::pqrftd(sw, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError()) state.SkipWithError(std::string(err.text()).c_str());
        reference += referenceSeconds();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_call"] = seconds / n * 1e6;
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
}

void BM_SelectionOrdinaryPass(benchmark::State& s) { run(s, false); }
void BM_SelectionPreliminaryPass(benchmark::State& s) { run(s, true); }

}  // namespace

BENCHMARK(BM_SelectionOrdinaryPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectionPreliminaryPass)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
