// pqudex on an updated data file of 20 million values (one coefficient over
// one set) from three calculations, beside the plain Header Array work the
// same file needs in the same run: the three versions read and one array
// written.  "ratio" is pqudex's time over the plain reads and write.
// --smoke runs 2,000 values once (CTest does this).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "harray/checkedread.hpp"
#include "harray/realwrite.hpp"
#include "multistep/bench/benchmain.hpp"
#include "multistep/updateextrapolation.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using services::padded;
using Clock = std::chrono::steady_clock;

// Not a constant, because the smoke run lowers it to 2,000 before the benchmark is registered.
// prepare narrows it to 32 bits for the set size, so it must stay below 2,147,483,648.
std::int64_t g_values = 20'000'000;
bool g_smoke = false;

// The directory, the unit numbers and the outcome of prepare. units[0] serves the header files
// written and read here one after another; pqudex gets units 0 to 2 for the versions and unit 3
// for its output. ok stays false on an early return, and the benchmark then skips its loop.
struct Setup {
    std::string dir;
    std::array<int, 5> units{};
    bool ok = false;
};

// f is the file number and v the version: versions 5, 6 and 7 hold calculations 1, 2 and 3, and
// version 8 is the result of pqudex.
std::string versionName(const Setup& s, int f, int v) { return s.dir + "/f" + std::to_string(f) + "v" + std::to_string(v); }

// Prints the message to stderr, since the benchmark's own report says just that a call or the
// set-up failed.
bool check(const ErrMsg& err)
{
    if (!err.isError()) return true;
    std::fprintf(stderr, "%s\n", err.trimmed().c_str());
    return false;
}

// The model (COM of N elements, V(COM) updated), the group and the three
// per-calculation files, values x = L + c / steps.
Setup prepare()
{
    Setup s;
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    char pattern[] = "/tmp/zvudexbench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return s;
    s.dir = pattern;
    services::zvuni2("begin", s.units[0], std::string_view(" "), err);
    tables::allst("p", 1, err);
    tables::allel("p", 1, err);
    tables::allcs(1, err);
    tables::allrd(1, err);
    tables::allfl(2, err);
    if (!check(err)) return s;
    // The run tables are filled by hand in place of a real model load. Names are blank-padded to
    // the fixed widths used here (12, 70 and 512), and the set's n elements start at address 1.
    auto& t5 = tables::hsinc5();
    const auto n = static_cast<std::int32_t>(g_values);
    t5.numst = 1;
    t5.stnm(1) = padded("COM", 12);
    t5.ssz(1) = n;
    t5.elad(1) = 1;
    t5.stelst(1) = 'u';
    auto& t1 = tables::hsinc1();
    t1.numcs = 1;
    t1.csnam(1) = padded("V", 12);
    t1.cstp(1) = 'r';
    t1.numrd = 1;
    t1.rdlnm(1) = padded("V", 70);
    t1.method = padded("euler", 6);
    t1.machf = 6;
    t5.numfl = 1;
    for (int f = 1; f <= 2; ++f) {
        t5.fludst(f) = 'y';
        for (int v = 1; v <= 9; ++v) t5.afn(f, v) = padded(versionName(s, f, v), 512);
    }
    // Replaces the number that zvuni2 put into units[0], so the five units are distinct requests
    // to zvunit.
    for (int& u : s.units) services::zvunit("new", u, err);
    if (!check(err)) return s;

    // The statement file pqudex will read: one updated file with a single write of V to header
    // VVVV. The order matters: the write and its long name stand between the "sf" record that
    // opens the file's group and the "ef" record that ends it.
    tables::testing::StatementFileBuilder b;
    b.raw({std::byte{'B'}, std::byte{'U'}, std::byte{'D'}, std::byte{'X'}});
    b.type("sf").add(tables::UpdateFileRecord{services::blanks(4), 1, 1, 'h'});
    tables::WriteObjectRecord w;
    w.nargs = 1;
    w.sets = {1};
    w.file = 1;
    w.header = "VVVV";
    w.longNameLength = 1;
    w.objectType = 'r';
    w.name = padded("V", 15);
    w.readNumber = 1;
    w.csiufm = 'y';
    b.type("wr").add(w);
    tables::LongNameRecord ln;
    ln.length = 70;
    ln.text = padded("V", 70);
    b.add(ln);
    b.type("ef").add(tables::UpdateFileEndRecord{services::blanks(4), 'k'});
    b.type("dn");
    if (!b.write(s.dir + "/model.axs")) return s;

    // Must agree with the steps given to pqudex in extrapolation, or the three files would no
    // longer follow the error law being extrapolated.
    const float steps[3] = {1.0f, 2.0f, 4.0f};
    std::vector<float> v(static_cast<std::size_t>(n));
    const harray::Sizes7 sizes{n, 1, 1, 1, 1, 1, 1};
    for (int k = 1; k <= 3; ++k) {
        // Element j tends to j % 1000 as the steps grow. For j = 1009 the three files hold 9 + 1/1
        // = 10, 9 + 1/2 = 9.5 and 9 + 1/4 = 9.25.
        for (std::int32_t j = 0; j < n; ++j)
            v[static_cast<std::size_t>(j)] = static_cast<float>(j % 1000) + static_cast<float>(j % 7) / steps[k - 1];
        int opened = 0;
        services::opflpn(s.units[0], versionName(s, 1, k + 4), "new", "header", opened, err);
        harray::put7r(s.units[0], "VVVV", harray::RealBlock{v, sizes, harray::kOnes7, sizes}, padded("V", 70), false,
                      err);
        // Closed at the end of every pass, because the next version is opened on the same unit.
        services::clseq(s.units[0], "keep", err);
        if (!check(err)) return s;
    }
    // Set last, so that a failure at any checked point above leaves it false.
    s.ok = true;
    return s;
}

// Opens the statement file on a new unit for one call of pqudex; gives 0 after printing the
// message if that fails. release is its counterpart.
int statementUnit(const Setup& s)
{
    ErrMsg err;
    int u = 0, opened = 0;
    services::zvunit("new", u, err);
    services::opflpn(u, s.dir + "/model.axs", "old", "unformatted", opened, err);
    return check(err) ? u : 0;
}

// Closes the file before giving the unit number back, so repeated iterations do not use up the
// units.
void release(int unit)
{
    ErrMsg err;
    services::clseq(unit, "keep", err);
    services::zvunit("end", unit, err);
}

// One call as at the first of two subintervals: name 8 written, the
// per-calculation files kept for the next iteration.
double extrapolation(const Setup& s)
{
    // Version 8 from the previous iteration goes first, so that every call starts from the same
    // files. On the first iteration nothing is there, which remove accepts.
    std::filesystem::remove(versionName(s, 1, 8));
    const int unit = statementUnit(s);
    multistep::UpdateExtrapolationCall c;
    c.statementUnit = unit;
    c.updateUnits = {s.units[0], s.units[1], s.units[2]};
    c.outputUnit = s.units[3];
    c.calculations = 3;
    c.steps = {1, 2, 4};
    c.subinterval = 1;
    c.subintervals = 2;
    c.keepUpdated = 'a';
    multistep::CodeCounts codes{};
    multistep::FigureCounts figures{};
    std::int32_t contsi = 1;
    bool rtsiok = true;
    ErrMsg err;
    // The clock runs around pqudex alone; opening and releasing the statement file stay outside
    // it.
    const auto t0 = Clock::now();
    multistep::pqudex(c, 18, 20, codes, figures, contsi, rtsiok, err);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    release(unit);
    // 0.0 marks a failed call, and the benchmark loop tests for exactly that value.
    return check(err) ? seconds : 0.0;
}

// The three versions read and one array written, nothing else.
double plain(const Setup& s)
{
    std::filesystem::remove(s.dir + "/plain.har");
    const auto n = static_cast<std::size_t>(g_values);
    // Allocated and zeroed before the clock starts, so the cost of first touching the memory does
    // not count as reading.
    std::vector<float> work(3 * n);
    ErrMsg err;
    services::HeaderEchoOff quiet(err);
    const auto t0 = Clock::now();
    for (int k = 0; k < 3; ++k) {
        int opened = 0;
        services::opflpn(s.units[0], versionName(s, 1, k + 5), "old", "header", opened, err);
        harray::Sizes7 got = harray::kOnes7;
        std::string longName = services::blanks(70);
        // Calculation k fills its own slice of n values, starting at k * n, as if an extrapolation
        // were to follow.
        harray::gtrvad(s.units[0], "VVVV", std::span<float>(work).subspan(k * n, n), "V", 1, got, 7, longName, 0, err);
        services::clseq(s.units[0], "keep", err);
    }
    int opened = 0;
    services::opflpn(s.units[0], s.dir + "/plain.har", "new", "header", opened, err);
    const harray::Sizes7 sizes{static_cast<std::int32_t>(n), 1, 1, 1, 1, 1, 1};
    // Writes the first slice alone: one array out for three in.
    harray::put7r(s.units[0], "VVVV", harray::RealBlock{std::span<const float>(work.data(), n), sizes, harray::kOnes7, sizes},
                  padded("V", 70), false, err);
    services::clseq(s.units[0], "keep", err);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return check(err) ? seconds : 0.0;
}

void UpdatedDataExtrapolation(benchmark::State& state)
{
    const Setup s = prepare();
    if (!s.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    double mine = 0.0, reference = 0.0;
    for (auto _ : state) {
        // Both timings are taken in the same iteration, so a change in the machine's load or file
        // cache tends to affect them alike.
        const double a = extrapolation(s);
        const double b = plain(s);
        if (a == 0.0 || b == 0.0) {
            state.SkipWithError("a call failed");
            break;
        }
        mine += a;
        reference += b;
        // Just the pqudex time is reported as the benchmark's time; the plain work shows up in the
        // counters.
        state.SetIterationTime(a);
    }
    std::filesystem::remove_all(s.dir);
    state.counters["ratio"] = reference > 0.0 ? mine / reference : 0.0;
    state.counters["plain_ms"] = reference * 1.0e3 / static_cast<double>(state.iterations());
    // For example, 20 million values in one iteration of 1 second give 50 ns a value.
    state.counters["ns/value"] = mine * 1.0e9 / (static_cast<double>(g_values) * static_cast<double>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Registered at run time rather than by macro, because the size and the iteration count depend
    // on the smoke flag. g_values has to be set before the benchmark runs, as prepare sizes its
    // files by it.
    return multistep::bench::runBenchmarks(argc, argv, [](bool smoke) {
        if (smoke) {
            g_smoke = true;
            g_values = 2000;
        }
        auto* b = benchmark::RegisterBenchmark("pqudex/threeCalculations", UpdatedDataExtrapolation);
        // Manual time is what makes the SetIterationTime call in the loop count.
        b->Unit(benchmark::kMillisecond)->UseManualTime();
        b->Iterations(smoke ? 1 : 3);
    });
}
