// The column sort and the empty-row check on left-hand sides of the size of
// korvane's (290,000 and 2,000,000 entries, in the collector's order: one
// submatrix after another; the check gets them in column order, as the
// solver hands them over), each beside its plain form measured in the same
// run: the chains carried with the whole entries ("plain"), and for the
// check the row sort, the renumbering of the rows and the column sort it
// used to make.  Each new benchmark reports its time as a ratio to its
// plain one ("vs_plain"), which runs first.
//
// --smoke runs the small size once (CTest does this).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "auxfiles/emptyrows.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;

struct Triplets {
    std::int32_t n = 0;
    std::vector<float> value;
    std::vector<std::int32_t> row, column;
};

// Equation blocks of 60 rows, each with submatrices of seven variables of
// 60 components, a few entries a row each, listed submatrix by submatrix.
Triplets lhs(std::int64_t entries)
{
    Triplets t;
    constexpr std::int32_t kBlock = 60, kVars = 7;
    const auto blocks = static_cast<std::int32_t>(std::max<std::int64_t>(1, entries / (kBlock * kVars)));
    t.n = blocks * kBlock;
    std::mt19937 gen(7);
    std::uniform_int_distribution<std::int32_t> pick(0, blocks - 1);
    for (std::int32_t b = 0; b < blocks; ++b)
        for (std::int32_t v = 0; v < kVars; ++v) {
            const std::int32_t firstColumn = (v == 0 ? b : pick(gen)) * kBlock;
            for (std::int32_t i = 0; i < kBlock; ++i) {
                t.row.push_back(b * kBlock + i + 1);
                t.column.push_back(firstColumn + (i * 7 + v) % kBlock + 1);
                t.value.push_back(static_cast<float>(i + v) + 0.5f);
            }
        }
    return t;
}

std::map<std::string, double>& plainSeconds()
{
    static std::map<std::string, double> s;
    return s;
}

template <class Body>
void timed(benchmark::State& st, const std::string& plainKey, bool plain, const Triplets& base, Body body)
{
    double total = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        Triplets t = base;
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        body(t);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(t.value.data());
    }
    const double each = total / static_cast<double>(st.iterations());
    st.counters["ns_per_entry"] = each * 1e9 / static_cast<double>(base.value.size());
    if (plain)
        plainSeconds()[plainKey] = each;
    else if (plainSeconds().count(plainKey) != 0)
        st.counters["vs_plain"] = each / plainSeconds()[plainKey];
}

// The same in column order, numbered again: what the check is given.
Triplets columnSorted(Triplets t)
{
    std::vector<std::int32_t> ptr(static_cast<std::size_t>(t.n) + 1);
    auxfiles::mc20aInPlace<float>(t.n, static_cast<std::int32_t>(t.value.size()), t.value, t.row, ptr, t.column, 0);
    ptr[static_cast<std::size_t>(t.n)] = static_cast<std::int32_t>(t.value.size()) + 1;
    for (std::int32_t j = 1; j <= t.n; ++j)
        for (std::int32_t k = ptr[static_cast<std::size_t>(j - 1)]; k < ptr[static_cast<std::size_t>(j)]; ++k)
            t.column[static_cast<std::size_t>(k - 1)] = j;
    return t;
}

void registerSize(std::int64_t entries, bool once)
{
    const auto base = std::make_shared<Triplets>(lhs(entries));
    const auto sorted = std::make_shared<Triplets>(columnSorted(*base));
    const std::string size = std::to_string(base->value.size());
    auto add = [once](const std::string& name, auto fn) {
        auto* b = benchmark::RegisterBenchmark(name.c_str(), fn)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (once) b->Iterations(1);
    };
    add("sort/plain/" + size, [base, size](benchmark::State& st) {
        std::vector<std::int32_t> ptr(static_cast<std::size_t>(base->n));
        timed(st, "sort" + size, true, *base,
              [&](Triplets& t) { auxfiles::mc20aInPlace<float>(t.n, static_cast<std::int32_t>(t.value.size()), t.value, t.row, ptr, t.column, 0); });
    });
    add("sort/keysfirst/" + size, [base, size](benchmark::State& st) {
        std::vector<std::int32_t> ptr(static_cast<std::size_t>(base->n));
        timed(st, "sort" + size, false, *base, [&](Triplets& t) {
            auxfiles::mc20aKeysFirst<float>(t.n, static_cast<std::int32_t>(t.value.size()), t.value, t.row, ptr, t.column, 0);
        });
    });
    add("emptyrows/plain/" + size, [sorted, size](benchmark::State& st) {
        std::vector<std::int32_t> rp(static_cast<std::size_t>(sorted->n) + 1), cp(rp.size());
        timed(st, "check" + size, true, *sorted, [&](Triplets& t) {
            auxfiles::mc20aInPlace<float>(t.n, static_cast<std::int32_t>(t.value.size()), t.value, t.column, rp, t.row, 0);
            rp[static_cast<std::size_t>(t.n)] = static_cast<std::int32_t>(t.value.size()) + 1;
            for (std::int32_t i = 1; i <= t.n; ++i)
                for (std::int32_t k = rp[static_cast<std::size_t>(i - 1)]; k < rp[static_cast<std::size_t>(i)]; ++k)
                    t.row[static_cast<std::size_t>(k - 1)] = i;
            auxfiles::mc20aInPlace<float>(t.n, static_cast<std::int32_t>(t.value.size()), t.value, t.row, cp, t.column, 0);
        });
    });
    add("emptyrows/check/" + size, [sorted, size](benchmark::State& st) {
        std::vector<std::int32_t> rp(static_cast<std::size_t>(sorted->n) + 1), cp(rp.size());
        timed(st, "check" + size, false, *sorted, [&](Triplets& t) {
            ErrMsg err;
            auxfiles::EmptyLines found;
            auxfiles::eqrcz2(t.n, t.n, "lhs", static_cast<std::int32_t>(t.value.size()), t.value, t.row, t.column,
                             false, 0, 0, {1, 1, 1}, rp, cp, found, err);
        });
    });
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke")
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    services::ErrMsg err;
    services::resetRunContext();
    services::zvinitRunControl("PQPROG", 41000, err);
    if (smoke) {
        registerSize(20000, true);
    } else {
        registerSize(290000, false);
        registerSize(2000000, false);
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
