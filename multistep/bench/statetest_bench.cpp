// The accurate run's closure and shocks rewritten by the state test of one
// complementarity of 200,000 components, half of which change state during
// the approximate run (every other component goes from state 2 to state 1
// against a constant lower bound of 0, the rest stays in state 2).  The
// condensed system holds the complementarity variable, its expression, the
// dummy and the lower-bound difference (200,000 columns each), and, after
// them, 200,000 columns of an exogenous variable all shocked: every new
// shock goes in before all the old ones.
//
// The reference, timed in the same run, copies the shock values once and
// makes one plain pass over the two column maps, about the least any
// rewrite must touch; the benchmark reports "ratio", its time over the
// reference's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "multistep/statetest.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

constexpr std::int32_t kComponents = 200000;
constexpr std::int32_t kVariables = 5;
constexpr std::int32_t kColumns = kVariables * kComponents;

void AccRewrite(benchmark::State& state)
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });

    const std::vector<std::string> names{"x", "$cp1_e", "$cp1_d", "$cp1_lb", "shocked"};
    std::vector<std::string> padded;
    for (const auto& n : names) padded.push_back(n + std::string(15 - n.size(), ' '));
    const std::vector<std::int32_t> cvcncp(kVariables, kComponents), argCounts(kVariables, 1), setNumbers(kVariables, 1);
    std::vector<std::int32_t> colbfc(kVariables);
    for (std::int32_t v = 0; v < kVariables; ++v) colbfc[static_cast<std::size_t>(v)] = v * kComponents;
    const std::vector<std::int32_t> sizes{kComponents};
    const std::vector<char> states{'u'};
    const std::vector<std::int32_t> offsets{1};
    const std::vector<std::string> setNames{"COM         "}, elements;

    std::vector<float> xPre(kComponents), ePre(kComponents, 0.0f), xPost(kComponents), ePost(kComponents, 0.0f);
    std::vector<std::int32_t> map(kComponents);
    for (std::int32_t k = 0; k < kComponents; ++k) {
        xPre[static_cast<std::size_t>(k)] = 1.0f;
        xPost[static_cast<std::size_t>(k)] = k % 2 == 0 ? -0.5f : 2.0f;
        map[static_cast<std::size_t>(k)] = k + 1;
    }
    std::vector<char> bgset1(kColumns, 'n'), sbset1(kColumns, 'n');
    std::fill_n(bgset1.begin() + 2 * kComponents, kComponents, 'x');   // the dummy
    std::fill_n(bgset1.begin() + 4 * kComponents, kComponents, 'x');   // the shocked variable
    std::fill_n(sbset1.begin() + 4 * kComponents, kComponents, 'y');
    const std::vector<std::int32_t> exo0{0, 0, kComponents, 0, kComponents}, endo0{kComponents, kComponents, 0,
                                                                                  kComponents, 0},
        shcomp0{0, 0, 0, 0, kComponents};
    std::vector<std::int32_t> cpcst(kComponents, 0);
    std::vector<float> initialShocks(kComponents);
    for (std::int32_t j = 0; j < kComponents; ++j) initialShocks[static_cast<std::size_t>(j)] = static_cast<float>(j % 11);

    services::FArray<float> shock;
    std::vector<char> bg, sb;
    std::vector<std::int32_t> exo, endo, shcomp;
    std::vector<float> copy(2 * kComponents);
    std::int32_t mmshk = 0, tshock = 0, problem = 0;
    double mine = 0, reference = 0;
    for (auto _ : state) {
        if (!shock.allocate({2 * kComponents}, 0.0f)) {
            state.SkipWithError("no memory");
            break;
        }
        std::copy(initialShocks.begin(), initialShocks.end(), shock.data());
        mmshk = 2 * kComponents;
        tshock = kComponents;
        bg = bgset1, sb = sbset1, exo = exo0, endo = endo0, shcomp = shcomp0;

        multistep::StateTestCall c;
        c.action = "acc";
        c.name = "CP1                 ";
        c.number = c.count = 1;
        c.boundKind = 'L';
        c.lower.kind = 's';
        c.lower.difference = 4;
        c.setSizes = sizes;
        c.xPre = xPre, c.ePre = ePre, c.xPost = xPost, c.ePost = ePost;
        c.variable = 1, c.expression = 2, c.dummy = 3;
        c.levelsName = "XLEV";
        c.tables = {kVariables, cvcncp, colbfc, exo, endo, shcomp, {kVariables, padded, argCounts, setNumbers},
                    {sizes, states, offsets, setNames, elements}};
        c.shocks = {bg, sb, &shock, &mmshk, &tshock, kColumns};
        c.cpcst = cpcst;
        c.componentMap = map;
        c.problem = &problem;

        auto t0 = Clock::now();
        multistep::pqcps1(c, err);
        mine += seconds(t0);
        if (err.isError() || tshock != 2 * kComponents) {
            state.SkipWithError("rewrite failed");
            break;
        }
        t0 = Clock::now();
        std::memcpy(copy.data(), shock.data(), copy.size() * sizeof(float));
        const auto marks = std::count(bg.begin(), bg.end(), 'x') + std::count(sb.begin(), sb.end(), 'y');
        benchmark::DoNotOptimize(marks);
        benchmark::DoNotOptimize(copy.data());
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(AccRewrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
