// Set and subset statements at sizes beyond any model's: a 300 x 300
// product set, union and intersection of two 100,000-element sets, a
// 100,000-element subset by names and by numbers, and a preliminary pass of
// 5,000 set statements that each make room in the element store.
//
// Each benchmark also times a reference in the same run - copying as many
// names as the operation produces, or reading the statement file's records
// plainly - and reports "ratio", its time over the reference's; "peak_MB"
// is the process's peak resident memory so far (run one benchmark per
// process, with --benchmark_filter, to read it for that benchmark alone).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "sets/setexpr.hpp"
#include "sets/setstatements.hpp"
#include "sets/subsets.hpp"
#include "tables/productsets.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("sets-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A fresh run with set and subset tables of `sets` and `subsets` entries,
// in a preliminary pass with room made as sets are worked out.
void start(std::int32_t sets, std::int32_t subsets)
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    // No terminal lines: the statements report each set they work out.
    services::setTerminalSink([](std::string_view) { return true; });
    tables::allst("p", sets, err);
    tables::allss("p", subsets, err);
    tables::allfl(3, err);
    tables::allel("p", 1, err);
    tables::allssm("p", 1, err);
    tables::allicm("p", 1, err);
    tables::allrcm("p", 1, err);
    tables::pqantermnsing(sets, err);
    tables::pqasetexpstack(0, err);
    tables::pqasetexparray(3, err);
    tables::pqasetsingletonarray(1, err);
    auto& t = tables::hsinc5();
    for (std::int32_t i = 1; i <= t.mmnst; ++i) {
        t.szub(i) = 0;
        t.elad(i) = 0;
        t.stelst(i) = 'u';
        t.sttp(i) = 'n';
        t.stnm(i) = "S" + std::to_string(i) + std::string(11 - std::to_string(i).size(), ' ');
    }
    t.numst = sets;
    t.numss = subsets;
    blocks::pqprei().hasPreliminaryPass = 1;
    blocks::pqprei().inPreliminaryPass = 1;
    blocks::pqtpei().makeRoom = 1;
    blocks::pqtpei().noFixedMaximum = 1;
    blocks::pqtpsi().advanceByActualSize = 1;
    int rdun = 0;
    services::zvuni2("new", rdun, "RDUN  ", err);
    blocks::pqun1()(6) = rdun;
    if (err.isError()) std::fprintf(stderr, "start-up failed: %s\n", err.trimmed().c_str());
}

// Set i gets n names made of a prefix and the number, at the store's top.
void giveNames(std::int32_t i, std::int32_t n, const std::string& prefix, std::int32_t offset = 0)
{
    auto& t = tables::hsinc5();
    auto& top = blocks::pqtpei().namesInUse;
    ErrMsg err;
    tables::pqincp(top + std::max(n, 1), tables::hsinc3().mmel, "MMEL", err);
    t.elad(i) = top + 1;
    for (std::int32_t k = 0; k < n; ++k)
        tables::hsinc3().stel(top + 1 + k) = services::padded(prefix + std::to_string(k + offset), 12);
    top += n;
    t.ssz(i) = n;
    t.szub(i) = n;
    t.stelst(i) = 'k';
}

// Time of copying n names from the store, the reference of name-producing work.
double copyNamesSeconds(std::int64_t n)
{
    const auto& stel = tables::hsinc3().stel;
    std::vector<std::string> out(static_cast<std::size_t>(n));
    const auto t0 = Clock::now();
    for (std::int64_t k = 0; k < n; ++k) out[static_cast<std::size_t>(k)] = stel(1 + k % stel.size());
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void report(benchmark::State& state, double seconds, double reference)
{
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Product300x300(benchmark::State& state)
{
    start(3, 1);
    giveNames(1, 300, "region");
    giveNames(2, 300, "commodity");
    ErrMsg err;
    tables::pqincp(600 + 90000, tables::hsinc3().mmel, "MMEL", err);
    double seconds = 0;
    for (auto _ : state) {
        auto& stel = tables::hsinc3().stel;
        int done = 0;
        tables::ProductRepeat repeat;
        const auto t0 = Clock::now();
        tables::pqelpr(0, std::span(stel.data(), static_cast<std::size_t>(stel.size())), "REG         ",
                       "COM         ", "PROD        ", 1, 301, 601, 300, 300, done, repeat, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError() || done != 1) state.SkipWithError("product failed");
    }
    report(state, seconds / static_cast<double>(state.iterations()), copyNamesSeconds(90000));
}

// Set 3 is set 1 <op> set 2, two sets of n names sharing half of them.
void expression(benchmark::State& state, std::int32_t op)
{
    const std::int32_t n = 100000;
    start(3, 1);
    giveNames(1, n, "e");
    giveNames(2, n, "E", n / 2);   // letter case differs: still equal names
    auto& b = blocks::pqbas1();
    b.nTermsSetExp(3) = 3;
    b.setExpArray(1) = 1;
    b.setExpArray(2) = op;
    b.setExpArray(3) = 2;
    double seconds = 0;
    std::int32_t size = 0;
    for (auto _ : state) {
        sets::SetExpRequest rq;
        rq.setno = 3;
        bool done = false;
        std::string type(20, ' ');
        ErrMsg err;
        const auto t0 = Clock::now();
        sets::pqstexp(rq, done, type, size, err);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError() || !done) state.SkipWithError("expression failed");
    }
    state.counters["size"] = size;
    report(state, seconds / static_cast<double>(state.iterations()), copyNamesSeconds(2 * n));
}
void BM_Union100k(benchmark::State& s) { expression(s, -3); }
void BM_Intersection100k(benchmark::State& s) { expression(s, -4); }

// A subset of n names in a big set of 2n names (in reverse order).
void subset(benchmark::State& state, bool byNumbers)
{
    const std::int32_t n = 100000;
    start(2, 1);
    giveNames(1, 2 * n, "x");
    giveNames(2, n, "X", n);
    auto& t = tables::hsinc5();
    t.ssltsn(1) = 2;
    t.ssbgsn(1) = 1;
    ErrMsg err;
    sets::reserveSubsetRoom(1, 2, err);
    std::string path;
    if (byNumbers) {
        std::vector<std::int32_t> numbers(static_cast<std::size_t>(n));
        for (std::int32_t k = 0; k < n; ++k) numbers[static_cast<std::size_t>(k)] = n + 1 + k;
        path = benchPath("numbers.har");
        int unit = 0;
        services::zvuni2("new", unit, "BENCH ", err);
        services::OpenRequest request;
        request.path = path;
        request.status = services::FileStatus::Replace;
        services::IoStatus st;
        (void)services::openUnit(unit, request, st);
        services::setzvishafile(unit, 1, err);
        harray::putiv(unit, "NUMS", numbers, 1, n, 1, "numbers", err);
        (void)services::closeUnit(unit, true, st);
        services::zvunit("end", unit, err);
        t.afn(1, 1) = services::padded(path, 512);
        t.rdfsno = 1;
    }
    auto& ssmp = tables::hsinc6().ssmp;
    const std::span<std::int32_t> dest(ssmp.data() + (t.ssmpst(1) - 1), static_cast<std::size_t>(n));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (byNumbers) {
            t.lfnord = 0;
            blocks::pqun1()(6) = blocks::pqun1()(6);
            sets::pqssen(1, "NUMS", n, 2 * n, n, dest, err);
            services::IoStatus st;
            (void)services::closeUnit(blocks::pqun1()(6), true, st);
            t.lfnord = 0;
        } else {
            sets::pqssel(2, 1, n, dest, err);
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        if (err.isError() || dest[0] != n + 1) state.SkipWithError("subset failed");
    }
    report(state, seconds / static_cast<double>(state.iterations()), copyNamesSeconds(n));
    if (!path.empty()) std::filesystem::remove(path);
}
void BM_SubsetByElements100k(benchmark::State& s) { subset(s, false); }
void BM_SubsetByNumbers100k(benchmark::State& s) { subset(s, true); }

// 5,000 intertemporal sets of 20 generated names each, carried out in one
// preliminary pass, every one making its room at the store's top.
void BM_PreliminaryPass5000(benchmark::State& state)
{
    const std::int32_t n = 5000;
    const std::string path = benchPath("pass.axs");
    {
        tables::testing::StatementFileBuilder b;
        for (std::int32_t i = 1; i <= n; ++i) {
            tables::SetRecord r;
            r.n1 = i;
            r.name = services::padded("S" + std::to_string(i), 12);
            r.szub0 = 20;
            r.type = 'i';
            r.szst = 'f';
            r.elst = 'i';
            r.isin = 1;
            r.iein = 20;
            r.istem = services::padded("t", 6);
            r.postsim = 'n';
            b.type("st").add(r);
        }
        b.type("dn");
        b.write(path);
    }
    double seconds = 0;
    double reference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        start(n, 1);
        for (std::int32_t i = 1; i <= n; ++i) {
            tables::hsinc5().szub(i) = 20;
            tables::hsinc5().sttp(i) = 'i';
            tables::hsinc5().stelst(i) = 'k';
        }
        ErrMsg err;
        int unit = 0;
        services::zvuni2("new", unit, "AXS   ", err);
        services::OpenRequest request;
        request.path = path;
        services::IoStatus st;
        (void)services::openUnit(unit, request, st);
        // Reference: every record of the file read plainly.
        {
            const auto t0 = Clock::now();
            std::vector<std::byte> body;
            auto* f = services::unitFile(unit);
            while (f->readRecord(body, st)) benchmark::DoNotOptimize(body.data());
            reference += std::chrono::duration<double>(Clock::now() - t0).count();
            (void)f->rewind(st);
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (std::int32_t i = 1; i <= n && !err.isError(); ++i) {
            std::int32_t setno = 0;
            sets::pqst("pq", unit, setno, err);
        }
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        if (err.isError() || blocks::pqtpei().namesInUse != 20 * n) state.SkipWithError("pass failed");
        (void)services::closeUnit(unit, true, st);
        services::zvunit("end", unit, err);
        state.ResumeTiming();
    }
    report(state, seconds / static_cast<double>(state.iterations()), reference / static_cast<double>(state.iterations()));
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_Product300x300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Union100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Intersection100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubsetByElements100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubsetByNumbers100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreliminaryPass5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
