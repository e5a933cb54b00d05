// Equation assembly: the row collector pqanz2 on rows of 5 to 20 entries in
// direct formation, 30 % of the entries in shocked columns and 3 subtotals,
// with every nonzero in memory and with half of them on the E2K file; and
// the simple-submatrix builder pqcsm2 on one description of a million
// entries.  Each reports ns per entry and its time as a ratio to a plain
// copy of the same triplets into three arrays, measured in the same run
// ("vs_plain").
//
// "--entries=N" sets the collector's entries (default 2000000;
// "--entries=50000000" is the large case); "--simple=N" the side of the
// description's square loop (default 1000, a million entries).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "linear/generated.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"

namespace {

using services::ErrMsg;

// Both sizes are set by main from the command line before a benchmark runs, and are only read
// after that.
std::int64_t gEntries = 2000000;
std::int32_t gSide = 1000;

// Xorshift step that updates the caller's state in place and returns it. The state must start
// nonzero, because zero maps to itself and would repeat for ever. Fixed starting values in the
// callers give the same data on every run.
std::uint64_t next(std::uint64_t& x)
{
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// Called first in both benchmarks, so that units are opened and tables filled in a fresh run
// context and not in what an earlier benchmark left.
void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvsefo(0);
}

// A scratch work file on a unit of its own.
int scratch()
{
    ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    services::OpenRequest r;
    r.status = services::FileStatus::Scratch;
    services::IoStatus st;
    // The result is 0 when the open fails, otherwise the unit number that zvunit put in unit.
    if (!services::openUnit(unit, r, st)) return 0;
    return unit;
}

// The collector's rows: lengths 5 to 20, components over the columns.
struct Rows {
    std::vector<std::int32_t> start;   // first entry of each row, one past the last at the end
    std::vector<float> value;
    std::vector<std::int32_t> component;
};

// Whole rows are added until the total reaches entries, so it can overshoot by up to 19: with
// entries = 100, a last row of 20 begun at 99 gives 119. Callers therefore take the true count
// from value.size().
Rows makeRows(std::int64_t entries, std::int32_t columns)
{
    Rows r;
    std::uint64_t x = 88172645463325252ull;
    while (static_cast<std::int64_t>(r.value.size()) < entries) {
        r.start.push_back(static_cast<std::int32_t>(r.value.size()));
        // The remainder is 0 to 15, which gives lengths 5 to 20.
        const auto n = static_cast<std::int32_t>(5 + next(x) % 16);
        for (std::int32_t k = 0; k < n; ++k) {
            // The added half keeps values between 0.5 and 999.5, so no entry is zero. Components
            // are 1-based and may repeat within a row.
            r.value.push_back(static_cast<float>(next(x) % 1000) + 0.5f);
            r.component.push_back(static_cast<std::int32_t>(next(x) % static_cast<std::uint64_t>(columns)) + 1);
        }
    }
    // The closing offset lets row i be read as start[i] up to start[i + 1], the last row included;
    // there is one more offset than there are rows.
    r.start.push_back(static_cast<std::int32_t>(r.value.size()));
    return r;
}

// Columns: 30 % shocked (each in one of three subtotals), the rest
// endogenous; right-hand sides for every row.
void columnMaps(std::int32_t columns, std::int32_t rows)
{
    // These tables are global and outlive a benchmark call, so each is released before it is
    // allocated again at the new size.
    tables::Hsinc5& sim = tables::hsinc5();
    for (auto* a : {&sim.shenv}) a->deallocate();
    for (auto* a : {&sim.xshock, &sim.xshoc2, &sim.xshoc3, &sim.cumcol, &sim.mstsol, &sim.newterr}) a->deallocate();
    sim.lhsmap.deallocate();
    sim.nsubto = 3;
    sim.mmsbt = 3;
    (void)sim.shenv.allocate({columns, 4}, 'x');
    (void)sim.lhsmap.allocate({columns}, 0);
    (void)sim.xshock.allocate({columns}, 0.01f);
    (void)sim.xshoc2.allocate({columns}, 0.0f);
    (void)sim.xshoc3.allocate({columns}, 0.0f);
    (void)sim.cumcol.allocate({rows, 4}, 0.0f);
    (void)sim.mstsol.allocate({1, 4, 1}, 0.0f);
    (void)sim.newterr.allocate({1}, 0.0f);
    std::uint64_t x = 2463534242ull;
    std::int32_t lhs = 0;
    for (std::int32_t c = 1; c <= columns; ++c) {
        // Three of ten remainders make a column shocked. A second draw then marks one of the
        // columns 2 to 4 of shenv, one for each subtotal.
        if (next(x) % 10 < 3) {
            sim.shenv(c, 1) = 's';
            sim.shenv(c, 2 + static_cast<std::int32_t>(next(x) % 3)) = 's';
        } else {
            sim.shenv(c, 1) = 'n';
            // Endogenous columns are numbered consecutively from 1, while shocked ones keep the 0
            // of the allocation: columns n, s, n get 1, 0, 2.
            sim.lhsmap(c) = ++lhs;
        }
    }
}

// The reference: the same number of triplets copied into three arrays.
double plainCopySeconds(const Rows& r)
{
    // The targets are allocated and zeroed before the clock starts, so only the copying is timed.
    std::vector<float> v(r.value.size());
    std::vector<std::int32_t> row(r.value.size()), col(r.value.size());
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i + 1 < r.start.size(); ++i)
        for (auto k = static_cast<std::size_t>(r.start[i]); k < static_cast<std::size_t>(r.start[i + 1]); ++k) {
            v[k] = r.value[k];
            row[k] = static_cast<std::int32_t>(i) + 1;
            col[k] = r.component[k];
        }
    // Letting the addresses escape keeps the compiler from dropping the copy, whose results are
    // not otherwise read.
    benchmark::DoNotOptimize(v.data());
    benchmark::DoNotOptimize(row.data());
    benchmark::DoNotOptimize(col.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The library may call this several times with different iteration counts, so the whole setup is
// repeated on each call, outside the timed section.
void BM_Pqanz2(benchmark::State& st, bool halfOnFile)
{
    start();
    constexpr std::int32_t kColumns = 200000;
    const Rows r = makeRows(gEntries, kColumns);
    const auto rows = static_cast<std::int32_t>(r.start.size() - 1);
    columnMaps(kColumns, rows);
    const auto n = static_cast<std::int32_t>(r.value.size());
    ErrMsg err;
    linear::allmnz2("p", n, n, n, err);
    linear::AssemblyContext cx;
    cx.e2kUnit = scratch();
    const double plain = plainCopySeconds(r);
    double seconds = 0.0;
    for (auto _ : st) {
        // The state behind pqmnz() persists between iterations; resetting it and rewinding the
        // file makes each pass start alike, in the arrays allocated once above.
        linear::pqmnz().eqnz = 0;
        // The division truncates: n = 2000005 gives 1000002.
        linear::pqmnz().minmmnz = halfOnFile ? n / 2 : n;
        services::IoStatus io;
        (void)services::unitFile(cx.e2kUnit)->rewind(io);
        std::int32_t lhs = 0, rhs = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (std::int32_t i = 0; i < rows; ++i) {
            const auto first = static_cast<std::size_t>(r.start[static_cast<std::size_t>(i)]);
            std::int32_t count = r.start[static_cast<std::size_t>(i) + 1] - r.start[static_cast<std::size_t>(i)];
            // The spans run from the row's first entry to the end of all the data; count is what
            // limits the call to this row.
            linear::pqanz2(cx, count, i + 1, std::span<const float>(r.value).subspan(first),
                           std::span<const std::int32_t>(r.component).subspan(first), 0, 0, lhs, rhs, false, err);
        }
        (void)services::unitFile(cx.e2kUnit)->flush(io);
        // The time includes the flush, so buffered file output is counted. Each pass overwrites
        // the value, and the counters describe the last one.
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(lhs);
    }
    if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    // For example, 0.02 s for 2000000 entries is 10 ns per entry.
    st.counters["ns_per_entry"] = seconds * 1e9 / static_cast<double>(n);
    st.counters["plain_ns_per_entry"] = plain * 1e9 / static_cast<double>(n);
    st.counters["vs_plain"] = seconds / plain;
}

void BM_Pqcsm2(benchmark::State& st)
{
    start();
    const std::int32_t side = gSide;
    // One column for each pair of the two indices: side 1000 gives 1000000.
    const std::int32_t columns = side * side;
    tables::Hsinc5& sim = tables::hsinc5();
    sim.ssz.deallocate();
    (void)sim.ssz.allocate({2}, side);
    columnMaps(columns, side);
    // Overrides the random split from columnMaps, so that every column is endogenous and numbered
    // by its own position.
    for (std::int32_t c = 1; c <= columns; ++c) {
        sim.shenv(c, 1) = 'n';
        sim.lhsmap(c) = c;
    }
    ErrMsg err;
    linear::allmnz2("p", columns, columns, columns, err);
    const int unit = scratch();
    tables::SimpleSubmatrixRecord d;
    // Sign and constant together make the -1 that the reference copy stores below.
    d.sign = '-';
    d.kind = "co";
    d.constantLength = 1;
    d.constant = services::padded("1", 20);
    d.nrow = 1;
    d.ninner = 1;
    d.nindex = 2;
    d.indexSets = {1, 2};
    d.variable = 1;
    d.nv = 2;
    d.variablePositions = {2, 1};
    d.variableSets = {1, 2};
    (void)tables::writeTypeRecord(unit, "sf", err);
    (void)tables::writeStatementRecord(unit, d, err);
    Rows copy;
    for (std::int32_t i = 0; i < side; ++i) {
        copy.start.push_back(i * side);
        for (std::int32_t j = 1; j <= side; ++j) {
            copy.value.push_back(-1.0f);
            // The second index runs fastest: with side 3, the second row holds components 4, 5 and
            // 6.
            copy.component.push_back(i * side + j);
        }
    }
    copy.start.push_back(columns);
    const double plain = plainCopySeconds(copy);
    linear::AssemblyContext cx;
    double seconds = 0.0;
    for (auto _ : st) {
        // Each pass reads the same description again, hence the rewind before the clock starts.
        linear::pqmnz().eqnz = 0;
        services::IoStatus io;
        (void)services::unitFile(unit)->rewind(io);
        const auto t0 = std::chrono::steady_clock::now();
        linear::pqcsm2(cx, "pq", true, unit, ' ', 0, 0, true, {}, false, false, 0, err);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    st.counters["ns_per_entry"] = seconds * 1e9 / static_cast<double>(columns);
    st.counters["plain_ns_per_entry"] = plain * 1e9 / static_cast<double>(columns);
    st.counters["vs_plain"] = seconds / plain;
}

}  // namespace

int main(int argc, char** argv)
{
    // Arguments not recognised here, the program name among them, are passed on to the library.
    // The two sizes have floors of 100 and 2, so "--entries=50" runs with 100.
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        if (a.rfind("--entries=", 0) == 0)
            gEntries = std::max<std::int64_t>(100, std::stoll(a.substr(10)));
        else if (a.rfind("--simple=", 0) == 0)
            gSide = std::max<std::int32_t>(2, std::stoi(a.substr(9)));
        else
            rest.push_back(argv[k]);
    }
    benchmark::RegisterBenchmark("Pqanz2/AllInMemory", BM_Pqanz2, false)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Pqanz2/HalfOnE2k", BM_Pqanz2, true)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Pqcsm2/Description", BM_Pqcsm2)->Unit(benchmark::kMillisecond)->UseRealTime();
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
