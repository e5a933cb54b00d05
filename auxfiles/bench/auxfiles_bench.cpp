// The Equations file of a large matrix written (with its check for empty
// rows and columns), read back and checked, in both write types, beside a
// plain sequential write and read of the same number of bytes; and the
// model tables of a large model read from its Auxiliary files beside a
// plain read of those files.  Each benchmark reports its time as a ratio to
// its plain reference measured in the same run ("vs_plain"), its rate and
// the peak resident memory of the process so far.
//
// "--nonzeros=N" sets the matrix size (default 1000000, short;
// "--nonzeros=50000000" is the large case); "--coefficients=N" the model
// size (default 5000; "--coefficients=50000" with 20,000 variables and
// equations and 5,000 sets is the large case, scaled with it); "--sets=N"
// the sets of the set-header benchmark, 100 element names each (default
// 500; "--sets=5000" gives the large case's 500,000 names).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "auxfiles/auxhead.hpp"
#include "auxfiles/emptyrows.hpp"
#include "auxfiles/eqfile.hpp"
#include "auxfiles/modeltables.hpp"
#include "auxfiles/setheaders.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "auxfiles/tests/support/auxbuilder.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/startup.hpp"

namespace {

using services::ErrMsg;
namespace hat = harray::testing;
namespace axt = auxfiles::testing;

// main may replace these three sizes from the command line. It does so before it times the plain
// references and before any benchmark runs, so they all see the same values.
std::int64_t gNonzeros = 1000000;
std::int32_t gCoefficients = 5000;
std::int32_t gSets = 500;   // 100 element names each

// The process number keeps two runs on one machine from overwriting each other's files: process
// 123 asking for "plain" gets "auxfiles-bench-123-plain" in the temporary directory.
std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() /
            ("auxfiles-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

// On Linux ru_maxrss is in kilobytes, so 204800 is returned as 200. It is a high-water mark for
// the whole process: a small benchmark that runs after a large one still reports the large one's
// peak.
double peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Gives each run a newly reset context, so that settings and tables left by one iteration are not
// carried into the next. Header echo is switched off so that printing does not enter the timings.
void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    services::zvsefo(0);
}

// The square matrix of the benchmark: about nonzeros / rows entries in each
// row and column, in no particular order.
struct Triplets {
    std::int32_t n = 0;
    std::vector<float> value;
    std::vector<std::int32_t> row, column;
};
Triplets makeMatrix(std::int64_t nonzeros)
{
    Triplets t;
    // Aims at 20 entries in a row and never goes below 10 rows: 1,000,000 nonzeros give 50,000
    // rows with 20 entries each, while 100 give 10 rows with 10 entries each.
    t.n = static_cast<std::int32_t>(std::max<std::int64_t>(10, nonzeros / 20));
    t.value.resize(static_cast<std::size_t>(nonzeros));
    t.row.resize(t.value.size());
    t.column.resize(t.value.size());
    // The fixed start value makes every run build the same matrix, so timings can be compared. It
    // must not be 0, because the shifts and exclusive-ors below would then yield 0 for ever.
    std::uint64_t x = 88172645463325252ull;
    for (std::size_t k = 0; k < t.value.size(); ++k) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Rows are dealt out in turn, numbered from 1. With 50,000 rows, k = 0 gives row 1, k =
        // 49,999 gives row 50,000 and k = 50,000 gives row 1 again, so no row is empty.
        t.row[k] = static_cast<std::int32_t>(k % static_cast<std::size_t>(t.n)) + 1;
        // The column is pseudo-random, so the entries come unsorted, columns differ in length, and
        // the same row and column may occur more than once.
        t.column[k] = static_cast<std::int32_t>(x % static_cast<std::uint64_t>(t.n)) + 1;
        // The remainder runs from 0 to 999 and the half is added to it, so values lie between 0.5
        // and 999.5 and no stored entry is zero.
        t.value[k] = static_cast<float>(x % 1000) + 0.5f;
    }
    return t;
}

// The plain references: the bytes of NONZ and RPOS written and read back in
// one sequential stream.
double plainSeconds(bool write, std::int64_t nonzeros)
{
    const std::string path = benchPath("plain");
    // Eight bytes for each nonzero: a 4-byte value and a 4-byte row number. The default of
    // 1,000,000 nonzeros gives 8,000,000 bytes.
    std::vector<char> bytes(static_cast<std::size_t>(nonzeros) * 8, 'x');
    // A read needs a file to exist, so one is written first, outside the timed part. The timed
    // part covers opening, transfer and closing.
    if (!write) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(path.c_str(), write ? "wb" : "rb");
    if (write)
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    else
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::filesystem::remove(path);
    return s;
}

// These are the divisors of "vs_plain". They hold 0 until main has measured them, which therefore
// has to happen before RunSpecifiedBenchmarks.
double gPlainWrite = 0.0, gPlainRead = 0.0;

// Describes a single condensed variable named "v". The callers set components to the matrix size
// and only then build vars from names and components, so that this one variable covers all
// columns.
struct Setup {
    std::vector<std::string> names{services::padded("v", 15)};
    std::vector<std::int32_t> components;
    auxfiles::CondensedVariables vars;
    auxfiles::ModelIdentity id{"KORVANE ", 1, std::string(60, ' ')};
};

// Takes the triplets by value, so each call works on its own copy and the caller's matrix stays
// the same for the next iteration. The copy is made inside the time measured by BM_EquationsWrite.
void writeEquations(const std::string& path, const std::string& type, Triplets t, Setup& s, ErrMsg& err)
{
    start();
    // Set after start(), whose reset would come too late for it otherwise. The type is given in
    // three places that must agree: here, in the way the unit is opened, and in the call of
    // zvflwt.
    services::zvbas1().programeqfilewritetype = type;
    const int unit = hat::openUnit(path, true, type == "ha");
    std::string wt = type;
    harray::zvflwt("wr", unit, wt, err);
    std::int32_t four = 4;
    harray::zvflnb("wr", unit, four, err);
    // Both work arrays have one entry more than the matrix has rows or columns: 50,001 for 50,000.
    std::vector<std::int32_t> rowWork(static_cast<std::size_t>(t.n) + 1), pointers(static_cast<std::size_t>(t.n) + 1);
    auxfiles::EquationsMatrix m;
    m.rows = t.n;
    m.columns = t.n;
    m.nonzeros = static_cast<std::int32_t>(t.value.size());
    m.value = t.value;
    m.row = t.row;
    m.column = t.column;
    m.rowWork = rowWork;
    m.columnPointers = pointers;
    std::int32_t written = 0;
    auxfiles::pqoreq(unit, s.vars, m, s.id, written, err);
    hat::closeUnit(unit);
}

void BM_EquationsWrite(benchmark::State& st, std::string type)
{
    const Triplets t = makeMatrix(gNonzeros);
    Setup s;
    s.components = {t.n};
    s.vars = {1, s.names, s.components};
    const std::string path = benchPath("eq-" + type);
    double total = 0.0;
    for (auto _ : st) {
        ErrMsg err;
        // The time is also summed by hand, because "vs_plain" is worked out inside the benchmark
        // function, from total and the iteration count.
        const auto t0 = std::chrono::steady_clock::now();
        writeEquations(path, type, t, s, err);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    }
    st.SetBytesProcessed(st.iterations() * gNonzeros * 8);
    // Mean seconds of one iteration over the seconds of the plain write: 0.4 seconds in 4
    // iterations against a plain 0.05 gives 2.0, meaning twice the plain time.
    st.counters["vs_plain"] = total / static_cast<double>(st.iterations()) / gPlainWrite;
    st.counters["peak_MB"] = peakMegabytes();
    std::filesystem::remove(path);
}

void BM_EquationsRead(benchmark::State& st, std::string type)
{
    const Triplets t = makeMatrix(gNonzeros);
    Setup s;
    s.components = {t.n};
    s.vars = {1, s.names, s.components};
    const std::string path = benchPath("eq-" + type);
    ErrMsg err;
    // The file is written once, before the loop, so that its cost does not enter the read timings.
    // All iterations read this same file.
    writeEquations(path, type, t, s, err);
    std::vector<std::string> names(1, std::string(15, ' '));
    // The receiving arrays are sized from the matrix that was written: one variable name, one
    // component count, a row and a value for each nonzero, and one pointer more than there are
    // columns. They are reused, so their allocation is not timed.
    std::vector<std::int32_t> components(1), rows(t.value.size()), pointers(static_cast<std::size_t>(t.n) + 1);
    std::vector<float> values(t.value.size());
    double total = 0.0;
    for (auto _ : st) {
        // The context is reset before the clock is read, so "vs_plain" covers only opening, rdeq4
        // and closing.
        start();
        const auto t0 = std::chrono::steady_clock::now();
        const int unit = hat::openUnit(path, false, type == "ha");
        auxfiles::EquationsRead read;
        auxfiles::rdeq4(unit, names, components, t.n, values, rows, pointers, 1, 1, read, err);
        hat::closeUnit(unit);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    }
    st.SetBytesProcessed(st.iterations() * gNonzeros * 8);
    st.counters["vs_plain"] = total / static_cast<double>(st.iterations()) / gPlainRead;
    st.counters["peak_MB"] = peakMegabytes();
    std::filesystem::remove(path);
}

void BM_EmptyRowsCheck(benchmark::State& st)
{
    const Triplets base = makeMatrix(gNonzeros);
    std::vector<std::int32_t> rowWork(static_cast<std::size_t>(base.n) + 1), pointers(rowWork.size());
    double total = 0.0;
    for (auto _ : st) {
        st.PauseTiming();
        // Every iteration starts from the same unsorted triplets, whatever the previous call did
        // to its arrays. Copying and resetting are kept out of both clocks: the library's is
        // paused, and the one kept by hand has not started.
        Triplets t = base;
        start();
        st.ResumeTiming();
        ErrMsg err;
        auxfiles::EmptyLines found;
        const auto t0 = std::chrono::steady_clock::now();
        auxfiles::eqrcz2(t.n, t.n, "eqs", static_cast<std::int32_t>(t.value.size()), t.value, t.row, t.column, false,
                         0, 0, {1, 1, 1}, rowWork, pointers, found, err);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The check itself uses no file. The plain read of 8 bytes for each nonzero only serves as a
    // yardstick for its time.
    st.counters["vs_plain"] = total / static_cast<double>(st.iterations()) / gPlainRead;
    st.counters["peak_MB"] = peakMegabytes();
}

// A model of the large case's shape, scaled by the coefficient count.
axt::ModelTablesSpec largeModel(std::int32_t ncs)
{
    axt::ModelTablesSpec m;
    // Keeps the proportions of the large case: 5000 coefficients give 500 sets and 2000 variables
    // and equations. The lower limit of 1 keeps the remainder by nst below from dividing by zero.
    const std::int32_t nst = std::max(1, ncs / 10), nvc = std::max(1, ncs * 2 / 5);
    for (std::int32_t k = 1; k <= nst; ++k) m.stnm.push_back("S" + std::to_string(k));
    for (std::int32_t k = 1; k <= ncs; ++k) {
        m.csnam.push_back("C" + std::to_string(k));
        m.csnind.push_back(1);
        // Spreads the coefficients over the sets and stays within 1 to nst: with 500 sets,
        // coefficient 1 uses set 2, coefficient 499 uses set 500 and coefficient 500 uses set 1.
        m.csstn.push_back(k % nst + 1);
        m.igtp.push_back(k % 2 == 0 ? "rd" : "fm");
        // Each statement has exactly one coefficient, namely the one with its own number, so there
        // are as many statements as coefficients.
        m.ncsrig.push_back(1);
        m.csrig.push_back(k);
    }
    m.simulationPart = true;
    for (std::int32_t k = 1; k <= nvc; ++k) {
        m.vcnam.push_back("v" + std::to_string(k));
        m.vcnind.push_back(1);
        m.vcstn.push_back(k % nst + 1);
        m.eqnam.push_back("E" + std::to_string(k));
        m.eqnind.push_back(1);
        m.eqstn.push_back(k % nst + 1);
    }
    return m;
}

void BM_ModelTablesRead(benchmark::State& st)
{
    const axt::ModelTablesSpec model = largeModel(gCoefficients);
    const std::string axs = benchPath("m.axs"), axt_ = benchPath("m.axt");
    start();
    ErrMsg err;
    int u = hat::openUnit(axs, true, false);
    axt::writeStatementHead(u, model.head(), err);
    hat::closeUnit(u);
    u = hat::openUnit(axt_, true);
    axt::writeModelTables(u, model, err);
    hat::closeUnit(u);
    // The plain reference: both files read whole.
    const auto p0 = std::chrono::steady_clock::now();
    for (const auto& p : {axs, axt_}) {
        std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(p)));
        std::FILE* f = std::fopen(p.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    // This reference is measured here rather than in main, because its files exist only once the
    // model has been written.
    const double plain = std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
    double total = 0.0;
    for (auto _ : st) {
        start();
        const auto t0 = std::chrono::steady_clock::now();
        const int s = hat::openUnit(axs, false, false);
        const int t = hat::openUnit(axt_, false);
        auxfiles::AuxStatementHead head;
        bool approx = false;
        // The order is fixed by what each step needs: the head supplies the counts, the counts
        // size the tables, and pqrxt1 and pqrxt2 are given tables that are already allocated. Each
        // later step is skipped after an error.
        auxfiles::pqraxs(s, auxfiles::kAuxStatementVersion, head, approx, err);
        if (!err.isError())
            tables::allocateStartupTables(auxfiles::headCounts(head, true), {}, services::pqdebg(), err);
        std::string creation(40, ' ');
        std::int32_t nucs = 0;
        if (!err.isError()) auxfiles::pqrxt1(t, "pq", head, creation, nucs, err);
        if (!err.isError()) auxfiles::pqrxt2(t, "pq", head, err);
        hat::closeUnit(s);
        hat::closeUnit(t);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    }
    // Counts the names of coefficients, variables, equations and sets; the default model has 5000
    // + 2000 + 2000 + 500 = 9500. The factor 1e6 below turns seconds into microseconds.
    const double items = static_cast<double>(model.csnam.size() + model.vcnam.size() + model.eqnam.size() +
                                             model.stnm.size());
    st.counters["vs_plain"] = total / static_cast<double>(st.iterations()) / plain;
    st.counters["us_per_item"] = total / static_cast<double>(st.iterations()) / items * 1e6;
    st.counters["peak_MB"] = peakMegabytes();
    std::filesystem::remove(axs);
    std::filesystem::remove(axt_);
}

// The set, element and subset headers of gSets sets of 100 known elements
// each, written and read back (names, sizes, labels and the element count).
void BM_SetHeaders(benchmark::State& st, std::string type)
{
    const std::string path = benchPath("sets-" + type);
    const std::int32_t n = gSets, per = 100;
    // Builds the set tables anew for each iteration, since start() resets the context they live
    // in. It runs while the library's timing is paused and before the clock kept by hand is read.
    auto fill = [&] {
        start();
        ErrMsg err;
        tables::allst("p", n, err);
        auto& t = tables::hsinc5();
        t.numst = n;
        auto& store = tables::hsinc3();
        (void)store.stel.allocate({static_cast<std::int64_t>(n) * per}, std::string(12, ' '));
        store.mmel = n * per;
        for (std::int32_t i = 1; i <= n; ++i) {
            t.stnm(i) = services::padded("S" + std::to_string(i), 12);
            t.stlb(i) = services::padded("set", 80);
            t.ssz(i) = per;
            t.stelst(i) = 'k';
            // The elements of all sets lie one after another in stel, numbered from 1. With 100
            // for each set, set 3 starts at (3 - 1) * 100 + 1 = 201 and ends at 300.
            t.elad(i) = (i - 1) * per + 1;
            t.sttp(i) = 'n';
            t.stpostsim(i) = 'n';
        }
        for (std::int64_t k = 1; k <= store.stel.size(); ++k) store.stel(k) = services::padded("e" + std::to_string(k), 12);
    };
    double total = 0.0;
    // The strings are made at their full lengths, 12 for a name and 80 for a label, matching the
    // padding used in fill.
    std::vector<std::string> names(static_cast<std::size_t>(n), std::string(12, ' ')),
        labels(static_cast<std::size_t>(n), std::string(80, ' ')), status(static_cast<std::size_t>(n), " ");
    std::vector<std::int32_t> sizes(static_cast<std::size_t>(n));
    for (auto _ : st) {
        st.PauseTiming();
        fill();
        st.ResumeTiming();
        ErrMsg err;
        const auto t0 = std::chrono::steady_clock::now();
        int u = hat::openUnit(path, true, type == "ha");
        std::string wt = type;
        harray::zvflwt("wr", u, wt, err);
        auxfiles::wrsts(u, type, true, true, err);
        auxfiles::wrstel(u, type, true, true, true, err);
        auxfiles::wrssmp(u, type, true, true, err);
        // The unit is closed before the file is opened again for reading, so that what was written
        // is complete on the file. One timing covers both directions.
        hat::closeUnit(u);
        u = hat::openUnit(path, false, type == "ha");
        bool found = false, any = false;
        std::int32_t numst = 0, elements = 0;
        auxfiles::rdsts(u, false, "", "MMNST", found, numst, names, sizes, labels, err);
        // Uses the number of sets and the sizes that rdsts has just returned, so it has to follow
        // that call.
        auxfiles::zvhmel(u, numst, sizes, any, status, elements, err);
        hat::closeUnit(u);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (err.isError()) st.SkipWithError(std::string(err.text()).c_str());
    }
    const double seconds = total / static_cast<double>(st.iterations());
    st.counters["us_per_set"] = seconds / n * 1e6;
    st.counters["us_per_element"] = seconds / (static_cast<double>(n) * per) * 1e6;
    // The plain reference: the file's bytes read back whole.
    std::vector<char> bytes(static_cast<std::size_t>(std::filesystem::file_size(path)));
    // Reads the file left by the last iteration, which is why it is removed only at the end. The
    // ratio compares writing plus reading the headers with a plain read alone.
    const auto p0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    st.counters["vs_plain"] = seconds / std::chrono::duration<double>(std::chrono::steady_clock::now() - p0).count();
    st.counters["peak_MB"] = peakMegabytes();
    std::filesystem::remove(path);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        // The program's own options are taken out here, and the rest, with the program name first,
        // goes to the benchmark library. The numbers 11, 7 and 15 are the lengths of the option
        // texts up to and including the equals sign.
        if (a.rfind("--nonzeros=", 0) == 0)
            gNonzeros = std::max<std::int64_t>(100, std::stoll(a.substr(11)));
        else if (a.rfind("--sets=", 0) == 0)
            gSets = std::max<std::int32_t>(1, std::stoi(a.substr(7)));
        else if (a.rfind("--coefficients=", 0) == 0)
            gCoefficients = std::max<std::int32_t>(10, std::stoi(a.substr(15)));
        else
            rest.push_back(argv[k]);
    }
    // Measured after the options are read, because the byte count depends on gNonzeros. The later
    // "--nonzeros" value wins if it is given twice.
    gPlainWrite = plainSeconds(true, gNonzeros);
    gPlainRead = plainSeconds(false, gNonzeros);
    for (const std::string type : {"ha", "4b"}) {
        // The type is passed to the function as an extra argument and also ends the name, so a
        // filter can pick one case, such as "EquationsWrite/4b". UseRealTime bases the rates on
        // elapsed time, which includes waiting for the disk.
        benchmark::RegisterBenchmark(("EquationsWrite/" + type).c_str(), BM_EquationsWrite, type)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("EquationsRead/" + type).c_str(), BM_EquationsRead, type)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("EmptyRowsCheck", BM_EmptyRowsCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
    for (const std::string type : {"ha", "4b"})
        benchmark::RegisterBenchmark(("SetHeaders/" + type).c_str(), BM_SetHeaders, type)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark("ModelTablesRead", BM_ModelTablesRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    int count = static_cast<int>(rest.size());
    // The library takes the count by address and removes the options it recognises from the list.
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
