// What the text form of Header Array data costs: writing and reading a text
// file of many reals in the row layout and the values-only spreadsheet
// ("sso"), each repetition timed beside a plain buffered write and read of
// the same bytes (the reference).  Counters: MB/s of the text path and of
// the reference, and their ratio ("x_plain", time over reference time).
//
//   --values=N    number of reals (default 10000000)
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

#include "command/install.hpp"
#include "harray/textarrays.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

std::int64_t gValues = 10000000;
int gReps = 3;

// The process id keeps runs going on at the same time apart: process 4242 and the name "row" give
// zvtextbench_4242_row in the temporary directory. The benchmarks delete their files by building
// the same names again.
std::string pathOf(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("zvtextbench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Ends the process with status 1, so callers need no error path of their own and a failed transfer
// yields no timing.
void die(const char* what)
{
    std::fprintf(stderr, "textarrays_bench: %s\n", what);
    std::exit(1);
}

int openUnit(const std::string& path, bool create)
{
    ErrMsg err;
    int unit = 0;
    // The unit number comes from zvunit, while the file object is put into the unit table by hand.
    // Table slots count from 0, hence the subtraction of kFirstUnit here and in closeUnit.
    services::zvunit("new", unit, err);
    services::OpenRequest request;
    request.path = path;
    request.form = services::FileForm::Formatted;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    services::IoStatus st;
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file =
        services::RecordFile::open(request, st);
    if (!st.ok()) die("open failed");
    // A copy is passed on, so the number returned stays the one zvunit gave, whatever the call
    // does to its argument.
    int u = unit;
    services::zvuni2("w132", u, " ", err);
    return unit;
}

void closeUnit(int unit)
{
    auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    services::IoStatus st;
    // The file is closed before its object is dropped and the unit is given back last. A failed
    // close is fatal, because the size and the time measured would then belong to an incomplete
    // transfer.
    if (e.file && !e.file->close(true, st)) die("close failed");
    e.file.reset();
    ErrMsg err;
    services::zvunit("end", unit, err);
}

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
    // The values depend on the index alone, so repetitions and layouts handle the same data. They
    // run from -1000 (i = 0) in steps of 0.37 to about 2689.64 (i = 9972) and then repeat.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 9973) * 0.37f - 1000.0f;
    return v;
}

// A 1000-row matrix, or one row when there are fewer values.
harray::Sizes7 shape()
{
    // The default 10000000 gives 1000 x 10000, and 500 gives 1 x 500. The division drops a
    // remainder: 2500 gives 1000 x 2.
    const std::int32_t rows = gValues >= 1000 ? 1000 : 1;
    return {rows, static_cast<std::int32_t>(gValues / rows), 1, 1, 1, 1, 1};
}

// The reference: the same number of bytes written and read back through a
// 1 MB buffer with write() and read().
double plainSeconds(std::int64_t bytes, bool write)
{
    const std::string path = pathOf("plain");
    // Allocated and filled before the clock starts, so the reference time covers opening, transfer
    // and closing.
    std::vector<char> buf(1 << 20, 'x');
    const auto t0 = Clock::now();
    const int fd = write ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : ::open(path.c_str(), O_RDONLY);
    if (fd < 0) die("plain open failed");
    // Each pass moves what is left, up to 1048576 bytes: 3000000 bytes take passes of 1048576,
    // 1048576 and 902848. Adding r rather than n keeps the count right after a partial transfer.
    for (std::int64_t done = 0; done < bytes;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(bytes - done, static_cast<std::int64_t>(buf.size())));
        const ssize_t r = write ? ::write(fd, buf.data(), n) : ::read(fd, buf.data(), n);
        // On reading, 0 means the file ended early, so a file of at least the wanted length must
        // have been written beforehand.
        if (r <= 0) die("plain transfer failed");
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
    if (err.isError() || done == 0) die("text write failed");
    // The unit is closed before the size is asked for, so that text still held in buffers is
    // counted too.
    closeUnit(unit);
    return static_cast<std::int64_t>(std::filesystem::file_size(path));
}

void report(benchmark::State& state, std::int64_t bytes, double text, double plain)
{
    const double mb = static_cast<double>(bytes) / 1e6;
    state.counters["MB"] = mb;
    state.counters["MB_per_s"] = mb / text;
    state.counters["plain_MB_per_s"] = mb / plain;
    // Both times are sums over the same repetitions, so their number cancels out: 6 s of text
    // against 2 s of plain transfer gives 3.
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
        // Manual timing hands the library just the text path's time. The reference transfer that
        // follows falls outside it.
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
    // The file to be read is made once, before the loop, and its size sets the length of the
    // reference transfers.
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
        // This untimed write makes the plain file that the next call reads back. Without it the
        // first read would find no file and end the run.
        plainSeconds(bytes, true);
        plain += plainSeconds(bytes, false);
    }
    report(state, bytes, text, plain);
    std::filesystem::remove(path);
    std::filesystem::remove(pathOf("plain"));
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        // The program's own options are kept out of the list given to the library. They must be
        // parsed before registration, because Iterations takes gReps at that moment. Zero or a
        // negative number becomes 1.
        if (a.rfind("--values=", 0) == 0) gValues = std::max<std::int64_t>(1, std::stoll(a.substr(9)));
        else if (a.rfind("--reps=", 0) == 0) gReps = std::max(1, std::stoi(a.substr(7)));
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
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
