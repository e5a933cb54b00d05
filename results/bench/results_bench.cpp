// The end-of-run results writer and the per-step update rule at model
// scale.
//
// ResultsToSolutionFile: the results of `components` result-layout
// components (1,000 condensed variables; every other one cumulatively
// retained, so half the components) and `subtotals` subtotals, written to
// a Solution file in either write type.  The subtotal work files are
// written once; each iteration writes the file anew.  The reference, timed
// in the same run, writes as many bytes of values with plain write();
// "ratio" is the writer's time over the reference's and "MB/s" the
// retained values written per second.
//
// GraggUpdate: the extra pass of Gragg's method over `values` values of
// one coefficient, the values before the previous step read from the Data
// Work file.  The reference reads the same bytes with plain read().
//
// CoefficientValuesOutAndBack: `values` values in 200 real coefficients of
// the interpreter's coefficient memory written to an Update Work file and
// read back (pqrwcv twice).  The reference writes and reads the same
// arrays with the Header Array routines called directly.
//
// Sizes are flags: --components=2000000 --subtotals=100 --values=20000000
// --coefficient-values=50000000 (the defaults); the smoke run makes them
// small.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "closure/subtotals.hpp"
#include "harray/install.hpp"
#include "harray/realrecords.hpp"
#include "harray/checkedread.hpp"
#include "harray/realwrite.hpp"
#include "results/cndwork.hpp"
#include "results/coefficientwork.hpp"
#include "results/solutionresults.hpp"
#include "results/subtotalfiles.hpp"
#include "results/tests/support/resultsfixture.hpp"
#include "results/updates.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// main overwrites these four sizes from the command line before a benchmark runs. They are read
// inside the benchmark bodies, so a flag changes the amount of work but not the registered
// benchmark names. The number of components is split evenly over kVariables and the remainder is
// dropped: 2,000,000 / 1,000 gives 2,000 components a variable, and 2,000,999 gives the same.
std::int64_t gComponents = 2000000;
std::int32_t gSubtotals = 100;
std::int64_t gValues = 20000000;
std::int64_t gCoefficientValues = 50000000;
constexpr std::int32_t kCoefficients = 200;
constexpr std::int32_t kVariables = 1000;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The process number keeps two runs on one machine from sharing files. Within a run the same
// suffix gives the same path again, which lets the clean-up name the ".cdk" file without having
// kept its path.
std::string tempName(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("results-bench-" + std::to_string(::getpid()) + what)).string();
}

void startRun()
{
    // The context is reset first, so that the program name and the settings made after it belong
    // to the new run. The sink accepts each terminal line and drops it, which keeps console output
    // out of the timings.
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    harray::install();
}

int openSequential(const std::string& path, std::string_view status, std::string_view form)
{
    // The error message stays local: a caller learns of a failed open from the returned 0 alone,
    // so 0 can never stand for an open unit here.
    ErrMsg err;
    int unit = 0, opened = 0;
    services::zvunit("new", unit, err);
    services::opflpn(unit, path, status, form, opened, err);
    return opened != 0 ? unit : 0;
}

void closeUnit(int unit)
{
    // The file is closed before its unit number is given back; in the other order the number could
    // be handed out again while the file still held it. Messages of either step are dropped.
    ErrMsg err;
    services::clseq(unit, "keep", err);
    services::zvunit("end", unit, err);
}

double plainWrite(const std::string& path, const std::vector<char>& bytes, std::int64_t total)
{
    // The clock covers open, writes and close, but no flush to disk is asked for. The block is
    // written repeatedly and the last write is cut to what remains: 404,000,000 bytes in blocks of
    // 1,048,576 are 385 full writes and one of 298,240.
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (std::int64_t done = 0; fd >= 0 && done < total;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(total - done, static_cast<std::int64_t>(bytes.size())));
        if (::write(fd, bytes.data(), n) <= 0) break;
        done += static_cast<std::int64_t>(n);
    }
    if (fd >= 0) ::close(fd);
    return seconds(t0);
}

double plainRead(const std::string& path, std::vector<char>& buffer)
{
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    // Each read overwrites the buffer, whose size sets the bytes asked for per call. The loop ends
    // at end of file or at a read error, and a file that does not open gives just the time of the
    // attempt.
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    return seconds(t0);
}

void ResultsToSolutionFile(benchmark::State& state)
{
    // Argument 0 selects write type "ha" on a "header" file, argument 1 selects "4b" on an
    // "unformatted" one. The write type set below and the form given to openSequential must change
    // together.
    const bool labelled = state.range(0) != 0;
    startRun();
    services::zvbas1().programslfilewritetype = labelled ? "4b" : "ha";
    const std::int32_t per = static_cast<std::int32_t>(gComponents / kVariables);
    auto& m = tables::hsinc1();
    auto& h = tables::hsinc5();
    m.numvc = m.numbvc = m.numcvc = kVariables;
    if (!m.vcstat.allocate({kVariables}, 'c') || !m.bvcncp.allocate({kVariables}, per) ||
        !m.bvcnam.allocate({kVariables}, services::blanks(15)) || !h.endsol.allocate({per * kVariables + 1}, 1.0f)) {
        state.SkipWithError("memory");
        return;
    }
    h.tbcol = per * kVariables;
    // One position more than there are components. pqesl relies on the same relation when it
    // compares its walk with mbncol - 1.
    h.mbncol = h.tbcol + 1;
    h.mmlist = 1;
    h.nsubto = gSubtotals;
    std::vector<std::int32_t> retained(kVariables, 0);
    // Variables 1, 3, 5 and so on keep all of their components and the others none. A count equal
    // to the variable's component count needs no entries in the component list, which is why the
    // list handed to wrcndwk is empty.
    for (std::int32_t v = 0; v < kVariables; v += 2) retained[static_cast<std::size_t>(v)] = per;
    blocks::pqmemwf().cndwkfil = services::padded(tempName(".cdk"), 512);
    ErrMsg err;
    results::wrcndwk({retained, {}}, nullptr, err);
    const std::string sbt = tempName(".sbt"), ens = tempName(".en0"), sl4 = tempName(".sl4");
    results::ResultsWrite w;
    w.sbtUnit = openSequential(sbt, "new", "unformatted");
    w.ensUnit = openSequential(ens, "new", "unformatted");
    w.sbtOpen = w.ensOpen = true;
    const std::vector<std::int32_t> none(kVariables, 0);
    const std::vector<float> column(static_cast<std::size_t>(h.tbcol), 0.5f);
    const services::RoutineTrace trace{"BENCH"};
    // Groups 1 to gSubtotals are written first and group 0 after the loop, so 100 subtotals give
    // 101 groups. That is the gSubtotals + 1 in the byte count below.
    for (std::int32_t s = 1; s <= gSubtotals && !err.isError(); ++s) {
        closure::writeSubtotal(w.sbtUnit, s, "subtotal", kVariables, {none, 0, none}, err);
        if (!err.isError()) results::writeTotalsGroup(w.ensUnit, s, -1, column, trace, err);
    }
    if (!err.isError()) results::writeTotalsGroup(w.ensUnit, 0, -1, column, trace, err);
    if (err.isError()) {
        state.SkipWithError(std::string(err.trimmed()).c_str());
        return;
    }
    // Retained values only, at four bytes each: with the defaults 2,000,000 / 2 * 4 * 101 =
    // 404,000,000 bytes. Headers and labels that the writer adds are not in this figure, so they
    // count as its overhead in the ratio.
    const std::int64_t bytes = static_cast<std::int64_t>(h.tbcol / 2) * 4 * (gSubtotals + 1);
    std::vector<char> chunk(1 << 20, 'x');
    double mine = 0, reference = 0;
    for (auto _ : state) {
        // The previous iteration's file has to go because the unit is opened with status "new".
        // Removing and opening stay outside the timed part.
        std::filesystem::remove(sl4);
        w.solutionUnit = openSequential(sl4, "new", labelled ? "unformatted" : "header");
        const auto t0 = Clock::now();
        results::pqcmst(w, err);
        // Closing is timed too, so output still buffered at the end of pqcmst is charged to the
        // writer, just as plainWrite includes its own close.
        closeUnit(w.solutionUnit);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError(std::string(err.trimmed()).c_str());
            break;
        }
        reference += plainWrite(sl4 + ".ref", chunk, bytes);
    }
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()) /
                                                1e6 / std::max(mine, 1e-9));
    // The lower bound on the divisor avoids a division by zero when the loop stops before the
    // reference has run.
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
    closeUnit(w.sbtUnit);
    closeUnit(w.ensUnit);
    for (const std::string& p : {sbt, ens, sl4, sl4 + ".ref", tempName(".cdk")}) std::filesystem::remove(p);
}
// Wall-clock time is used because time spent waiting for the disk would not show up as processor
// time.
BENCHMARK(ResultsToSolutionFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void GraggUpdate(benchmark::State& state)
{
    startRun();
    ErrMsg err;
    // The same record length opens the Data Work file and writes the array to it, so the two calls
    // must keep using one value.
    const std::int32_t length = services::zvbnf1("mmrdr", err);
    const std::string path = tempName(".dwk");
    const int unit = results::testing::openDataWorkFile(path, length);
    if (unit == 0) {
        state.SkipWithError("open");
        return;
    }
    // All values lie along the first dimension, whose extent is 32-bit, so --values must not
    // exceed 2,147,483,647.
    const harray::Sizes7 sizes{static_cast<std::int32_t>(gValues), 1, 1, 1, 1, 1, 1};
    std::vector<float> x(static_cast<std::size_t>(gValues), 2.0f), u(x.size()), y(x.size(), 1.0f);
    // The file is written once, before timing starts, and holds 1.0 throughout. The iterations and
    // the plain reference both read this one copy.
    harray::wr7rm(unit, "dir", " ", 1, harray::RealBlock{y, sizes, harray::kOnes7, sizes}, length, err);
    std::vector<char> buffer(1 << 20);
    double mine = 0, reference = 0;
    for (auto _ : state) {
        // u is refilled before the clock starts, so each iteration hands pquda the same changes. x
        // and y are not reset between iterations.
        std::fill(u.begin(), u.end(), 0.25f);
        const auto t0 = Clock::now();
        results::pquda({unit, 1, 3, 2, "gragg", sizes, sizes, x, u, y}, err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError(std::string(err.trimmed()).c_str());
            break;
        }
        reference += plainRead(path, buffer);
    }
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
    closeUnit(unit);
    std::filesystem::remove(path);
}
BENCHMARK(GraggUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();


void CoefficientValuesOutAndBack(benchmark::State& state)
{
    startRun();
    ErrMsg err;
    // Integer division again: 50,000,000 / 200 gives 250,000 values a coefficient, and a remainder
    // is left out of the memory allocated below.
    const auto per = static_cast<std::int32_t>(gCoefficientValues / kCoefficients);
    tables::allst("p", 2, err);
    tables::allcs(kCoefficients, err);
    tables::allcss(kCoefficients, err);
    tables::allrcm("p", per * kCoefficients, err);
    tables::allicm("p", 1, err);
    if (err.isError()) {
        state.SkipWithError(std::string(err.trimmed()).c_str());
        return;
    }
    auto& t = tables::hsinc5();
    auto& m = tables::hsinc1();
    t.numst = 1;
    t.ssz(1) = per;
    m.numcs = kCoefficients;
    for (std::int32_t c = 1; c <= kCoefficients; ++c) {
        m.csnam(c) = services::padded("C" + std::to_string(c), 12);
        m.csnind(c) = 1;
        // Each coefficient has a single entry in csstn, so entry c belongs to coefficient c, and
        // all of them refer to set 1, whose size is per.
        m.csstnp(c) = c;
        m.csstn(c) = 1;
        m.cstp(c) = 'r';
        m.csow(c) = 0;
        m.cspostsim(c) = 'n';
        m.cscalc(c) = 'y';
        // Start positions are 1-based and the sections lie end to end: with 250,000 values each,
        // coefficient 1 starts at 1, coefficient 2 at 250,001 and coefficient 200 at 49,750,001.
        m.cswkst(c) = 1 + (c - 1) * per;
    }
    auto& mem = tables::hsinc4();
    // The pattern runs through 1 to 999 and then 0, whole numbers that a float holds exactly.
    for (std::int64_t i = 1; i <= mem.rcmem.size(); ++i) mem.rcmem(i) = static_cast<float>(i % 1000);
    const std::string path = tempName(".uwk"), ref = tempName(".ref");
    std::int32_t open = 0;
    const harray::Sizes7 sizes{per, 1, 1, 1, 1, 1, 1};
    double mine = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        results::CoefficientMove out{"hs", 'w', 'u', 0, path, 1, 0, false, &open};
        results::pqrwcv(out, err);
        int unit = 0;
        // The read needs the unit number that the write opened, so the units from 51 up are
        // searched for the one whose file name is path. Names come back padded to 512 characters
        // and are trimmed before comparing. The search falls within the timed part; without a
        // match unit stays 0.
        for (int u = 51; u <= 50 + static_cast<int>(services::zvbas1().units.size()) && !err.isError(); ++u) {
            std::string name = services::blanks(512);
            int status = 0;
            if (services::inquireUnitFileName(u, name, status) && services::trimmed(name) == path) unit = u;
        }
        results::CoefficientMove back{"hs", 'r', 'u', unit, path, 1, 0, false, &open};
        if (!err.isError()) results::pqrwcv(back, err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError(std::string(err.trimmed()).c_str());
            break;
        }
        t0 = Clock::now();
        const int direct = openSequential(ref, "new", "header");
        for (std::int32_t c = 1; c <= kCoefficients && !err.isError(); ++c) {
            // Adding 10000 and dropping the first digit pads the number with zeros to four
            // characters: 7 becomes 10007 and then "0007". The read loop must build its names in
            // the same way to find the arrays.
            std::string header = std::to_string(10000 + c).substr(1);
            const std::span<const float> v(mem.rcmem.data() + (c - 1) * per, static_cast<std::size_t>(per));
            harray::put7r(direct, header, harray::RealBlock{v, sizes, harray::kOnes7, sizes}, "x", false, err);
        }
        // After the last write the file stands at its end, so it is rewound before the arrays are
        // looked for from the first one on.
        services::zvrew(direct, err);
        for (std::int32_t c = 1; c <= kCoefficients && !err.isError(); ++c) {
            std::string header = std::to_string(10000 + c).substr(1);
            harray::Sizes7 found = harray::kOnes7;
            std::string longName = services::blanks(70);
            // The values return to the section they were written from, the zero-based equivalent
            // of cswkst(c), so memory holds the same pattern for the next iteration.
            const std::span<float> v(mem.rcmem.data() + (c - 1) * per, static_cast<std::size_t>(per));
            harray::gtrvad(direct, header, v, "RCMEM", 1, found, 7, longName, 0, err);
        }
        closeUnit(direct);
        // The next iteration opens this path as "new" and needs it gone. The removal is included
        // in the reference time.
        std::filesystem::remove(ref);
        reference += seconds(t0);
    }
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(CoefficientValuesOutAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The size flags are taken out here so that the benchmark library does not see options unknown
    // to it. The program name and other arguments keep their order. Each number added to c_str()
    // is the length of its flag's text, 13 for "--components=", and must change with it; text that
    // is not a number reads as 0.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--components=", 0) == 0) gComponents = std::atoll(a.c_str() + 13);
        else if (a.rfind("--subtotals=", 0) == 0) gSubtotals = std::atoi(a.c_str() + 12);
        else if (a.rfind("--values=", 0) == 0) gValues = std::atoll(a.c_str() + 9);
        else if (a.rfind("--coefficient-values=", 0) == 0) gCoefficientValues = std::atoll(a.c_str() + 21);
        else rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
