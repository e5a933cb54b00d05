// Shock statements over one variable of 200,000 components, all exogenous:
// a "shock" statement naming every component in decreasing order (each
// value is placed by the merge from the top, not by counting letters below
// it), then an "ashock" statement over all of them (each compounds with the
// shock already there).  The reference, timed in the same run, sorts as
// many (component, value) pairs and makes one pass compounding them; the
// benchmark reports "ratio", its time over the reference's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "closure/shocks.hpp"
#include "command/cmfreader.hpp"
#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void ShockAndAshockOverAll(benchmark::State& state)
{
    const std::int32_t n = static_cast<std::int32_t>(state.range(0));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("shocks-bench-" + std::to_string(::getpid()) + ".cmf")).string();
    {
        std::ofstream out(path);
        out << "shock v";
        for (std::int32_t k = n; k >= 1; --k) out << (k % 20 == 0 ? "\n " : " ") << k;
        out << "\n = uniform 1 ;\nashock v = uniform 2 ;\n";
    }
    // One variable over one set whose element names are not known.
    const std::vector<std::int32_t> sizes{n}, offsets{1}, argCounts{1}, argSets{1}, components{n}, before{0};
    const std::vector<char> states{'u'}, kinds{'p'}, setKinds{'n'};
    const std::vector<std::string> setNames{services::padded("BIG", 12)}, elements{services::padded("", 12)};
    const std::vector<std::string> names{services::padded("v", 15)}, levels{services::padded("", 12)};
    const std::vector<std::int32_t> vcLevel{0}, exo{n}, none;
    const std::vector<std::string> levelText{services::padded("", 16)};
    closure::ShockModel model;
    model.system = {1, names, levels, components, argCounts, argSets, before,
                    {sizes, states, offsets, setNames, elements}, {1, setNames},
                    {0, none, none, none, none, none, 0, setKinds, {}}};
    model.kinds = kinds;
    model.variables = 1;
    model.vcNames = names;
    model.vcLevel = vcLevel;
    model.vcLevelText = levelText;
    std::vector<float> shock(static_cast<std::size_t>(3 * n), 0.0f);
    std::vector<std::int32_t> counts(1, 0), list(static_cast<std::size_t>(n), 0), comp(static_cast<std::size_t>(n), 0);

    double mine = 0, reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        services::resetRunContext();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        services::setTerminalSink([](std::string_view) { return true; });
        command::install();
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, path, "old", "formatted", opened, err);
        command::readCommandFile(unit, err);
        services::zvscmf(1);
        services::zvsrec(0);
        if (err.isError()) {
            state.SkipWithError("Command file not read");
            break;
        }
        state.ResumeTiming();

        auto t0 = Clock::now();
        closure::ShockResult result;
        result.counts = counts;
        result.list = list;
        result.shock = shock;
        closure::cmchsh(model, {exo, none, 0}, {}, comp, result, err);
        mine += seconds(t0);
        if (err.isError() || result.total != n) {
            state.SkipWithError("shocks not taken");
            break;
        }

        t0 = Clock::now();
        std::vector<std::pair<std::int32_t, float>> pairs(static_cast<std::size_t>(n));
        for (std::int32_t k = 0; k < n; ++k) pairs[static_cast<std::size_t>(k)] = {n - k, 1.0f};
        std::sort(pairs.begin(), pairs.end());
        for (auto& p : pairs)
            p.second = static_cast<float>(((1.0 + p.second / 100.0) * (1.0 + 2.0 / 100.0) - 1.0) * 100.0);
        benchmark::DoNotOptimize(pairs.data());
        reference += seconds(t0);

        state.PauseTiming();
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(ShockAndAshockOverAll)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
