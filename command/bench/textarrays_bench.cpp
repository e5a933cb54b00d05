// What the text form of Header Array data costs: writing and reading a text
// file of many reals in the row layout and the values-only spreadsheet
// ("sso"), each repetition timed beside a plain buffered write and read of
// the same bytes (the reference).  And what a display costs: the Display
// file of an N x N coefficient with row and column totals and element
// names, beside a plain formatted write of the same values (each value
// edited as in the display, F12.6, into 1 MB buffers written with write()).
// Counters: MB/s of the text path and of the reference, and their ratio
// ("x_plain", time over reference time).
//
//   --values=N    number of reals (default 10000000)
//   --display=N   rows and columns of the displayed coefficient (default 2000)
//   --reps=N      repetitions (default 3)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "blocks/pqdspi.hpp"
#include "blocks/pqdspl.hpp"
#include "command/install.hpp"
#include "harray/display.hpp"
#include "harray/textarrays.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/numtext.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// The argument loop in main is the one place that changes these three settings, and it runs before
// the benchmarks are registered. The order matters because the repetition count is handed over at
// registration, while the two sizes are read later, when a benchmark body runs.
std::int64_t gValues = 10000000;
std::int32_t gDisplay = 2000;
int gReps = 3;

// The process number in the name keeps two runs at the same time from writing over each other's
// files.
std::string pathOf(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zvtextbench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Does not return, so callers go on without testing again. A failed transfer ends the whole run
// rather than leaving a time for work that was not done.
void die(const char* what)
{
    std::fprintf(stderr, "textarrays_bench: %s\n", what);
    std::exit(1);
}

// Takes a free unit number and puts the opened file straight into that unit's slot of the table,
// counted from kFirstUnit. With create true an existing file is replaced, so each repetition can
// write to the same path; otherwise the file must already exist.
int openUnit(const std::string& path, bool create)
{
    ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    services::OpenRequest request;
    request.path = path;
    request.form = services::FileForm::Formatted;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    services::IoStatus st;
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file =
        services::RecordFile::open(request, st);
    if (!st.ok()) die("open failed");
    // The call works on a copy, so the number returned is the one whose slot holds the file,
    // whatever happens to the argument.
    int u = unit;
    services::zvuni2("w132", u, " ", err);
    return unit;
}

void closeUnit(int unit)
{
    // A reference to the slot itself, so the reset below empties the table entry. The file is
    // closed first, then dropped, and the unit number is given back last. A slot without a file
    // skips the close.
    auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    services::IoStatus st;
    if (e.file && !e.file->close(true, st)) die("close failed");
    e.file.reset();
    ErrMsg err;
    services::zvunit("end", unit, err);
}

// Each benchmark body calls this once, before its loop, so the set-up stays out of the measured
// times. BM_Display fills its set tables after it.
void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    command::install();
}

std::vector<float> values()
{
    std::vector<float> v(static_cast<std::size_t>(gValues));
    // The pattern repeats every 9973 values and runs from -1000 (remainder 0) to about 2689.64
    // (remainder 9972). It is the same on every call, so repetitions write the same data.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 9973) * 0.37f - 1000.0f;
    return v;
}

// A 1000-row matrix, or one row when there are fewer values.
harray::Sizes7 shape()
{
    // The default 10000000 values give 1000 x 10000, and 999 values give 1 x 999. The division
    // rounds down, so 2500 values give 1000 x 2.
    const std::int32_t rows = gValues >= 1000 ? 1000 : 1;
    return {rows, static_cast<std::int32_t>(gValues / rows), 1, 1, 1, 1, 1};
}

// The reference: the same number of bytes written and read back through a
// 1 MB buffer with write() and read().
double plainSeconds(std::int64_t bytes, bool write)
{
    // Reading needs an earlier write of at least as many bytes to this path, since reaching the
    // end of the file early stops the run.
    const std::string path = pathOf("plain");
    std::vector<char> buf(1 << 20, 'x');
    // The clock starts once the buffer is filled, and covers the open, the transfers and the
    // close.
    const auto t0 = Clock::now();
    const int fd = write ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : ::open(path.c_str(), O_RDONLY);
    if (fd < 0) die("plain open failed");
    for (std::int64_t done = 0; done < bytes;) {
        // The last piece is cut to what remains: 2500000 bytes go as 1048576, 1048576 and 402848.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(bytes - done, static_cast<std::int64_t>(buf.size())));
        const ssize_t r = write ? ::write(fd, buf.data(), n) : ::read(fd, buf.data(), n);
        if (r <= 0) die("plain transfer failed");
        // A call may move fewer bytes than asked, so the loop advances by the count actually
        // moved.
        done += r;
    }
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::int64_t writeText(const std::string& path, const char* layout, std::vector<float>& v)
{
    const int unit = openUnit(path, true);
    harray::RealTextTransfer t;
    t.vector = v;
    t.ndims = 2;
    t.sizes = shape();
    t.layout = layout;
    t.noLabels = 1;
    std::int32_t done = 0;
    ErrMsg err;
    harray::rwr7tx("w", unit, t, done, err);
    // A transfer that sets no error but leaves done at 0 counts as failed too.
    if (err.isError() || done == 0) die("text write failed");
    closeUnit(unit);
    // The size is taken after the close, when everything written has reached the file. The
    // reference then moves this many bytes.
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void report(benchmark::State& state, std::int64_t bytes, double text, double plain)
{
    const double mb = static_cast<double>(bytes) / 1e6;
    state.counters["MB"] = mb;
    state.counters["MB_per_s"] = mb / text;
    state.counters["plain_MB_per_s"] = mb / plain;
    // Both times are sums over the same repetitions, so their number cancels out: 6 s against 2 s
    // gives 3.
    state.counters["x_plain"] = text / plain;
}

void BM_Write(benchmark::State& state, const char* layout)
{
    start();
    std::vector<float> v = values();
    const std::string path = pathOf(layout);
    std::int64_t bytes = 0;
    double text = 0;
    double plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bytes = writeText(path, layout, v);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        // The benchmarks are registered with manual time, so this value is what the library
        // reports. The reference below runs in the same iteration without being counted in it.
        state.SetIterationTime(s);
        text += s;
        plain += plainSeconds(bytes, true);
    }
    report(state, bytes, text, plain);
    std::filesystem::remove(path);
    std::filesystem::remove(pathOf("plain"));
}

void BM_Read(benchmark::State& state, const char* layout)
{
    start();
    std::vector<float> v = values();
    const std::string path = pathOf(layout);
    // Written once, before the loop; every repetition reads this same file.
    const std::int64_t bytes = writeText(path, layout, v);
    std::vector<float> back(v.size());
    double text = 0;
    double plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int unit = openUnit(path, false);
        harray::RealTextTransfer t;
        t.vector = back;
        t.knownSizes = 0;
        std::int32_t done = 0;
        ErrMsg err;
        harray::rwr7tx("r", unit, t, done, err);
        if (err.isError() || done == 0) die("text read failed");
        closeUnit(unit);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        text += s;
        // This write is not counted: it makes the file that the next line reads back and times.
        plainSeconds(bytes, true);
        plain += plainSeconds(bytes, false);
    }
    report(state, bytes, text, plain);
    std::filesystem::remove(path);
    std::filesystem::remove(pathOf("plain"));
}

// One set SEC of n elements named e1, e2 ...: the rows and columns of the
// displayed coefficient.
void displaySets(std::int32_t n)
{
    ErrMsg err;
    // The set and element tables are allocated before anything is stored in them; one test of err
    // covers both calls.
    tables::allst("p", 1, err);
    tables::allel("p", n, err);
    if (err.isError()) die("set tables not allocated");
    auto& t = tables::hsinc5();
    t.numst = 1;
    t.stnm(1) = services::padded("SEC", 12);
    t.ssz(1) = n;
    // The set's elements start at position 1 of the element table, and the loop below fills
    // positions 1 to n to match.
    t.elad(1) = 1;
    t.stelst(1) = 'k';
    for (std::int32_t i = 1; i <= n; ++i) tables::hsinc3().stel(i) = services::padded("e" + std::to_string(i), 12);
}

std::int64_t writeDisplay(const std::string& path, const std::vector<float>& v, std::vector<float>& work,
                          const harray::SetNameTables& names)
{
    const int unit = openUnit(path, true);
    // Both blocks go back to their defaults for each display, so nothing carries over from the
    // last repetition. Words 4 and 5 have to be set after the reset, which would otherwise wipe
    // them.
    blocks::pqdspi() = blocks::Pqdspi{};
    blocks::pqdspi()(4) = 1;
    blocks::pqdspi()(5) = 15;
    blocks::pqdspl() = blocks::Pqdspl{};
    harray::DisplayRequest r;
    r.unit = unit;
    r.array.reals = v;
    r.array.ndim = 2;
    r.array.name = "BIG";
    r.array.tables = &names;
    for (std::size_t d = 0; d < 2; ++d) {
        r.array.realSizes[d] = gDisplay;
        r.array.counts[d] = gDisplay;
        r.fullSizes[d] = gDisplay;
        // Rows and columns both refer to set 1, the single set displaySets makes, so its size must
        // equal gDisplay.
        r.array.shownSets[d] = 1;
        r.declaredSets[d] = 1;
    }
    // The caller allocates the work space once, outside the timed part.
    r.work.reals = work;
    ErrMsg err;
    harray::pqdsp(r, blocks::pqdspi(), blocks::pqdspl(), err);
    if (err.isError()) die("display failed");
    closeUnit(unit);
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

// The reference: every value edited F12.6 with a blank after it, a row of
// the matrix a line, into a 1 MB buffer written with write().
double plainFormattedSeconds(const std::vector<float>& v)
{
    const std::string path = pathOf("plainfmt");
    std::vector<char> buf(1 << 20);
    std::size_t used = 0;
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) die("plain open failed");
    const auto flush = [&] {
        // Here a short write counts as a failure, and an empty buffer writes nothing.
        if (used > 0 && ::write(fd, buf.data(), used) != static_cast<ssize_t>(used)) die("plain write failed");
        used = 0;
    };
    const services::RealEdit fixed{services::RealForm::F, 12, 6, 0, 0};
    std::string field;
    const auto n = static_cast<std::size_t>(gDisplay);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // Room for 14 characters: the 12 of the value, its blank, and the line end that may
            // follow the last value of a row. The line end below therefore needs no test of its
            // own.
            if (used + 14 > buf.size()) flush();
            (void)services::editReal(v[j * n + i], fixed, field);
            // The position moves on by 12 whatever the text holds, so the edited field has to fill
            // the full width. The lowest value, -1000.000000, takes exactly 12 characters.
            field.copy(buf.data() + used, 12);
            used += 12;
            buf[used++] = ' ';
        }
        buf[used++] = '\n';
    }
    // Writes what is left in the buffer, still inside the measured time.
    flush();
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_Display(benchmark::State& state)
{
    start();
    displaySets(gDisplay);
    // Each factor is widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit
    // integer holds.
    const auto cells = static_cast<std::size_t>(gDisplay) * static_cast<std::size_t>(gDisplay);
    std::vector<float> v(cells);
    for (std::size_t i = 0; i < cells; ++i) v[i] = static_cast<float>(i % 9973) * 0.37f - 1000.0f;
    std::vector<float> work(cells);
    const auto& t = tables::hsinc5();
    // Built after displaySets, so that it is made from the tables already allocated and filled.
    const harray::SetNameTables names{t.stnm, t.stelst, t.elad, tables::hsinc3().stel};
    const std::string path = pathOf("display");
    std::int64_t bytes = 0;
    double text = 0;
    double plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bytes = writeDisplay(path, v, work, names);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        text += s;
        // The reference edits the same values, but its file need not have the same size as the
        // Display file.
        plain += plainFormattedSeconds(v);
    }
    report(state, bytes, text, plain);
    std::filesystem::remove(path);
    std::filesystem::remove(pathOf("plainfmt"));
}

}  // namespace

int main(int argc, char** argv)
{
    // Collects the arguments not recognised here, the program name among them, for the benchmark
    // library to interpret.
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        // Values below 1 are raised to 1, so --values=0 runs with one real.
        if (a.rfind("--values=", 0) == 0) gValues = std::max<std::int64_t>(1, std::stoll(a.substr(9)));
        else if (a.rfind("--reps=", 0) == 0) gReps = std::max(1, std::stoi(a.substr(7)));
        else if (a.rfind("--display=", 0) == 0) gDisplay = std::max(1, std::stoi(a.substr(10)));
        else rest.push_back(argv[k]);
    }
    benchmark::RegisterBenchmark("TextWriteRow", [](benchmark::State& s) { BM_Write(s, "row"); })
        ->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TextWriteSso", [](benchmark::State& s) { BM_Write(s, "sso"); })
        ->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TextReadRow", [](benchmark::State& s) { BM_Read(s, "row"); })
        ->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TextReadSso", [](benchmark::State& s) { BM_Read(s, "sso"); })
        ->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DisplayWithTotals", BM_Display)
        ->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    // The library takes the count by address and may lower it as it removes its own options, so it
    // needs a variable.
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
