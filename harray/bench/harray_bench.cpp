// What the Header Array format costs over the disk.  Every case times the
// library and, in the same repetition, the references: plain write() or
// read() of the same bytes out of or into a page-aligned buffer, and a
// memcpy of those bytes; the reads by header also a plain keyed read (a
// hash lookup of where the array's bytes lie, then one pread of them).
// The figures are wall times; the counters give the medians over the
// repetitions and the medians of the paired ratios ("x_plain", "x_memcpy",
// "x_keyed"), which stay meaningful on a machine that other work keeps
// busy.  The reads of the large array also give "x_in_place": the ratio to
// a plain read of the file's bytes into the array the library fills, at
// the caller's address (plain read() is timed into a page-aligned buffer,
// which the system copies into faster than into most places).  A new file
// is closed as a program closes it (clnwhf, with its check for duplicate
// headers).
//
//   --values=N    values of the large array (default 1000000; the large
//                 case is --values=50000000, 200 MB)
//   --small=N     number of small arrays of 100 values (default 10000)
//   --lookups=N   random lookups per repetition (default 10000)
//   --reps=N      repetitions (default 7)
//   --peak=0      leaves out the measure of peak memory
//
// The peak memory of a large read is printed at the end, measured in a
// child process: the array plus the most the read held beyond it, as a
// multiple of the array.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/headersearch.hpp"
#include "harray/realwrite.hpp"
#include "harray/transfer.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

std::int64_t gValues = 1000000;
std::int64_t gSmall = 10000;
std::int64_t gLookups = 10000;
int gReps = 7;
bool gPeak = true;
constexpr std::int32_t kSmallValues = 100;

std::string benchDir()
{
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "harraybenchXXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return std::string(name.data());
    }();
    return dir;
}

std::string pathOf(const std::string& name) { return benchDir() + "/" + name; }

void die(const char* what)
{
    std::fprintf(stderr, "harray_bench: %s\n", what);
    std::exit(1);
}

int openUnit(const std::string& path, bool create)
{
    ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    services::OpenRequest request;
    request.path = path;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    services::IoStatus st;
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file =
        services::RecordFile::open(request, st);
    if (!st.ok()) die("open failed");
    services::setzvishafile(unit, 1, err);
    return unit;
}

void closeUnit(int unit)
{
    auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    services::IoStatus st;
    if (e.file && !e.file->close(true, st)) die("close failed");
    e.file.reset();
    ErrMsg err;
    services::zvunit("end", unit, err);
}

// Closes a file the benchmark wrote as a program closes a new Header Array
// file.
void closeNew(int unit)
{
    ErrMsg err;
    harray::clnwhf(unit, "keep", err);
    if (err.isError()) die("close of a new file failed");
    services::zvunit("end", unit, err);
}

void start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
}

// Page-aligned bytes, as a program doing its own I/O would hold them.
struct Aligned {
    std::size_t size = 0;
    std::unique_ptr<std::byte, decltype(&std::free)> data{nullptr, &std::free};
    explicit Aligned(std::size_t n) : size(n)
    {
        void* p = nullptr;
        if (::posix_memalign(&p, 4096, std::max<std::size_t>(n, 1)) != 0) die("no memory");
        data.reset(static_cast<std::byte*>(p));
        std::memset(p, 1, n);
    }
};

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double plainWrite(const std::string& path, const Aligned& buf)
{
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("plain open failed");
    std::size_t done = 0;
    while (done < buf.size) {
        const ssize_t w = ::write(fd, buf.data.get() + done, std::min<std::size_t>(buf.size - done, 1u << 30));
        if (w <= 0) die("plain write failed");
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    return seconds(t0, Clock::now());
}

// The first n bytes of the file read into to with plain read() calls.
double plainReadTo(const std::string& path, std::byte* to, std::size_t n)
{
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die("plain open failed");
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, to + done, std::min<std::size_t>(n - done, 1u << 30));
        if (r <= 0) die("plain read failed");
        done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return seconds(t0, Clock::now());
}

double plainRead(const std::string& path, Aligned& buf) { return plainReadTo(path, buf.data.get(), buf.size); }

double copyTime(const Aligned& from, Aligned& to)
{
    const auto t0 = Clock::now();
    std::memcpy(to.data.get(), from.data.get(), from.size);
    benchmark::DoNotOptimize(to.data.get());
    benchmark::ClobberMemory();
    return seconds(t0, Clock::now());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// One repetition: the library's time and the two references' times, the
// references scaled to the same amount of work.
struct Times {
    double lib = 0;
    double plain = 0;
    double copy = 0;
    double keyed = 0;   // 0: not measured
    double inPlace = 0; // 0: not measured
};

void report(benchmark::State& state, const std::vector<Times>& runs, double perItems)
{
    std::vector<double> lib, plain, copy, xPlain, xCopy, xKeyed, xInPlace;
    for (const Times& t : runs) {
        if (t.inPlace > 0) xInPlace.push_back(t.lib / t.inPlace);
        lib.push_back(t.lib);
        plain.push_back(t.plain);
        copy.push_back(t.copy);
        xPlain.push_back(t.lib / t.plain);
        xCopy.push_back(t.lib / t.copy);
        if (t.keyed > 0) xKeyed.push_back(t.lib / t.keyed);
    }
    if (!xKeyed.empty()) state.counters["x_keyed"] = median(xKeyed);
    if (!xInPlace.empty()) state.counters["x_in_place"] = median(xInPlace);
    state.counters["lib_ms"] = median(lib) * 1e3;
    state.counters["plain_ms"] = median(plain) * 1e3;
    state.counters["memcpy_ms"] = median(copy) * 1e3;
    state.counters["x_plain"] = median(xPlain);
    state.counters["x_memcpy"] = median(xCopy);
    if (perItems > 0) state.counters["lib_us_each"] = median(lib) * 1e6 / perItems;
}

// The repetitions of a case: per iteration the reference (its time
// returned), the second reference when given, the memcpy of the file's
// bytes, then the library's work, whose time is the iteration's.
std::vector<Times> repetitions(benchmark::State& state, const Aligned& bytes, const std::function<double()>& reference,
                               const std::function<void()>& work, const std::function<double()>& inPlace = {})
{
    Aligned other(bytes.size);
    std::vector<Times> runs;
    for (auto _ : state) {
        Times t;
        t.plain = reference();
        if (inPlace) t.inPlace = inPlace();
        t.copy = copyTime(bytes, other);
        const auto t0 = Clock::now();
        work();
        t.lib = seconds(t0, Clock::now());
        state.SetIterationTime(t.lib);
        runs.push_back(t);
    }
    return runs;
}

// Every tenth value nonzero: sparse at the default share limit.
std::vector<float> values(std::int64_t n, bool sparse)
{
    std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
    for (std::int64_t k = 0; k < n; ++k)
        if (!sparse || k % 10 == 0) v[static_cast<std::size_t>(k)] = static_cast<float>(k % 1000) + 0.5f;
    return v;
}

harray::Sizes7 largeSizes(std::int64_t n) { return {1000, static_cast<std::int32_t>(n / 1000), 1, 1, 1, 1, 1}; }

harray::RealBlock blockOf(const std::vector<float>& v, const harray::Sizes7& sizes)
{
    harray::RealBlock b;
    b.array = v;
    b.dims = sizes;
    b.size = sizes;
    return b;
}

void writeLarge(const std::string& path, const std::vector<float>& v)
{
    const int unit = openUnit(path, true);
    ErrMsg err;
    harray::put7r(unit, "BIGA", blockOf(v, largeSizes(static_cast<std::int64_t>(v.size()))), "benchmark array",
                  false, err);
    if (err.isError()) die("write failed");
    closeNew(unit);
}

std::size_t fileBytes(const std::string& path) { return static_cast<std::size_t>(std::filesystem::file_size(path)); }

void BM_Write(benchmark::State& state, bool sparse)
{
    start();
    const auto v = values(gValues, sparse);
    const std::string path = pathOf(sparse ? "write-sparse.har" : "write-full.har");
    writeLarge(path, v);
    Aligned bytes(fileBytes(path));
    const std::vector<Times> runs = repetitions(
        state, bytes, [&] { return plainWrite(pathOf("plain-write.bin"), bytes); }, [&] { writeLarge(path, v); });
    report(state, runs, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size));
    std::filesystem::remove(path);
    std::filesystem::remove(pathOf("plain-write.bin"));
}

enum class ReadPath { Checked, Statement };

// Reads the large array back as a program does: by header, through the
// checked reader (fgtr7c) or the read-statement path (fgr7cess).
void readLarge(int unit, ReadPath how, std::vector<float>& back)
{
    ErrMsg err;
    const harray::Sizes7 sizes = largeSizes(static_cast<std::int64_t>(back.size()));
    std::string longName(70, ' ');
    if (how == ReadPath::Checked) {
        std::vector<float> work(1);
        harray::fgtr7c(unit, "BIGA", back, sizes, harray::kOnes7, sizes, 0, longName, work, 1, err);
    } else {
        harray::SetLabels lab = harray::SetLabels::make(7, 1);
        harray::fgr7cess(unit, "BIGA", back, sizes, harray::kOnes7, sizes, harray::SubsetMaps{}, 0, longName, false,
                         lab, err);
    }
    if (err.isError()) die("read failed");
}

void BM_Read(benchmark::State& state, bool sparse, ReadPath how)
{
    start();
    const auto v = values(gValues, sparse);
    const std::string path = pathOf(sparse ? "read-sparse.har" : "read-full.har");
    writeLarge(path, v);
    Aligned bytes(fileBytes(path));
    std::vector<float> back(v.size());
    const std::vector<Times> runs = repetitions(
        state, bytes, [&] { return plainRead(path, bytes); },
        [&] {
            const int unit = openUnit(path, false);
            readLarge(unit, how, back);
            closeUnit(unit);
        },
        // The file's bytes, as many as the array holds, into the array as
        // the caller allocated it: the system's copy into that place, whose
        // alignment to the file's bytes sets its speed.
        [&, inPlace = std::min(bytes.size, back.size() * sizeof(float))] {
            return plainReadTo(path, reinterpret_cast<std::byte*>(back.data()), inPlace);
        });
    if (back != v) state.SkipWithError("values read back differ");
    report(state, runs, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size));
    std::filesystem::remove(path);
}

// A raw copy of a file's bytes: all of it read, then written.
double plainCopy(const std::string& from, const std::string& to, Aligned& buf)
{
    return plainRead(from, buf) + plainWrite(to, buf);
}

// Copies the large sparse array to a new file with the transfer routine,
// as a transfer statement does; the target is the writer's own choice of
// storage, here sparse again.
void transferLarge(const std::string& from, const std::string& to)
{
    const int in = openUnit(from, false);
    const int out = openUnit(to, true);
    ErrMsg err;
    harray::zvtrhd("BIGA", in, out, err);
    if (err.isError()) die("transfer failed");
    closeNew(out);
    closeUnit(in);
}

void BM_TransferSparse(benchmark::State& state)
{
    start();
    const std::string path = pathOf("transfer-source.har");
    const std::string target = pathOf("transfer-target.har");
    writeLarge(path, values(gValues, true));
    Aligned bytes(fileBytes(path));
    const std::vector<Times> runs = repetitions(
        state, bytes, [&] { return plainCopy(path, pathOf("plain-copy.bin"), bytes); },
        [&] { transferLarge(path, target); });
    if (fileBytes(target) != bytes.size) state.SkipWithError("the copy differs in size from its source");
    report(state, runs, 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size));
    for (const std::string& p : {path, target, pathOf("plain-copy.bin")}) std::filesystem::remove(p);
}

std::string smallHeader(std::int64_t k)
{
    char h[8];
    std::snprintf(h, sizeof h, "%04d", static_cast<int>(k % 10000));
    return h;
}

// Where each small array's bytes lie on its file, header record first.
struct Extent {
    std::int64_t offset = 0;
    std::size_t bytes = 0;
};
std::unordered_map<std::string, Extent> gSmallExtents;

// Writes gSmall arrays of 100 values, headers "0000", "0001", ..., noting
// where each lies.
void writeSmall(const std::string& path)
{
    std::vector<float> v(kSmallValues);
    const int unit = openUnit(path, true);
    const services::RecordFile* f = services::unitFile(unit);
    for (std::int64_t k = 0; k < gSmall; ++k) {
        for (std::int32_t i = 0; i < kSmallValues; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(k + i);
        ErrMsg err;
        const std::int64_t at = f->position();
        harray::put7r(unit, smallHeader(k), blockOf(v, {kSmallValues, 1, 1, 1, 1, 1, 1}), "small array", false, err);
        if (err.isError()) die("small write failed");
        gSmallExtents[smallHeader(k)] = {at, static_cast<std::size_t>(f->position() - at)};
    }
    closeNew(unit);
}

std::string smallFile()
{
    const std::string path = pathOf("small.har");
    if (!std::filesystem::exists(path)) writeSmall(path);
    return path;
}

// The plain keyed read of the arrays in the order given: a hash lookup of
// each header's extent and one pread of its bytes.
double keyedReads(const std::string& path, const std::vector<std::string>& headers, const std::vector<std::int64_t>& order,
                  std::int64_t count)
{
    std::vector<std::byte> buf(4096);
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die("plain open failed");
    for (std::int64_t n = 0; n < count; ++n) {
        const auto at = gSmallExtents.find(headers[static_cast<std::size_t>(order[static_cast<std::size_t>(n)])]);
        if (at == gSmallExtents.end()) die("no extent");
        if (buf.size() < at->second.bytes) buf.resize(at->second.bytes);
        if (::pread(fd, buf.data(), at->second.bytes, at->second.offset) != static_cast<ssize_t>(at->second.bytes))
            die("plain keyed read failed");
        benchmark::DoNotOptimize(buf.data());
    }
    ::close(fd);
    return seconds(t0, Clock::now());
}

std::vector<std::string> smallHeaders()
{
    std::vector<std::string> headers(static_cast<std::size_t>(gSmall));
    for (std::int64_t k = 0; k < gSmall; ++k) headers[static_cast<std::size_t>(k)] = smallHeader(k);
    return headers;
}

// Writes the small arrays to a new file, as a program writes its results.
void BM_SmallWrite(benchmark::State& state)
{
    start();
    const std::string path = smallFile();
    const std::string target = pathOf("small-write.har");
    Aligned bytes(fileBytes(path));
    const std::vector<Times> runs = repetitions(
        state, bytes, [&] { return plainWrite(pathOf("plain-write.bin"), bytes); }, [&] { writeSmall(target); });
    if (fileBytes(target) != bytes.size) state.SkipWithError("the file written differs in size");
    report(state, runs, static_cast<double>(gSmall));
    std::filesystem::remove(target);
    std::filesystem::remove(pathOf("plain-write.bin"));
}

// Reads the small arrays by header, in file order or in a random order,
// with the file opened once; the references are scaled to the share of the
// file's bytes that the arrays read hold.
void BM_Small(benchmark::State& state, bool random)
{
    start();
    const std::string path = smallFile();
    const std::int64_t count = random ? std::min(gLookups, gSmall) : gSmall;
    std::vector<std::int64_t> order(static_cast<std::size_t>(gSmall));
    for (std::int64_t k = 0; k < gSmall; ++k) order[static_cast<std::size_t>(k)] = k;
    std::mt19937_64 rng(12345);
    Aligned bytes(fileBytes(path));
    Aligned other(bytes.size);
    const double share = static_cast<double>(count) / static_cast<double>(gSmall);
    const harray::Sizes7 sizes{kSmallValues, 1, 1, 1, 1, 1, 1};
    std::vector<float> back(kSmallValues);
    std::vector<float> work(1);
    std::string longName(70, ' ');
    const std::vector<std::string> headers = smallHeaders();
    std::vector<Times> runs;
    for (auto _ : state) {
        if (random) std::shuffle(order.begin(), order.end(), rng);
        Times t;
        t.plain = plainRead(path, bytes) * share;
        t.copy = copyTime(bytes, other) * share;
        t.keyed = keyedReads(path, headers, order, count);
        const auto t0 = Clock::now();
        const int unit = openUnit(path, false);
        for (std::int64_t n = 0; n < count; ++n) {
            const std::int64_t k = order[static_cast<std::size_t>(n)];
            ErrMsg err;
            harray::fgtr7c(unit, headers[static_cast<std::size_t>(k)], back, sizes, harray::kOnes7, sizes, 0, longName,
                           work, 1, err);
            if (err.isError() || back[0] != static_cast<float>(k)) die("small read failed");
        }
        closeUnit(unit);
        t.lib = seconds(t0, Clock::now());
        state.SetIterationTime(t.lib);
        runs.push_back(t);
    }
    report(state, runs, static_cast<double>(count));
}

// The search alone: random headers among the small arrays, the file open
// (and its first search made) before the timing starts.
void BM_Lookup(benchmark::State& state)
{
    start();
    const std::string path = smallFile();
    const std::int64_t count = std::min(gLookups, gSmall);
    std::vector<std::int64_t> order(static_cast<std::size_t>(gSmall));
    for (std::int64_t k = 0; k < gSmall; ++k) order[static_cast<std::size_t>(k)] = k;
    std::mt19937_64 rng(54321);
    const int unit = openUnit(path, false);
    ErrMsg err;
    std::int32_t found = 0;
    const auto f0 = Clock::now();
    harray::ps4bfs(unit, smallHeader(gSmall - 1), found, err);
    const double first = seconds(f0, Clock::now());
    if (found != 1) die("first lookup failed");
    Aligned bytes(fileBytes(path));
    Aligned other(bytes.size);
    // The headers are made before the timing: it is the search's.
    const std::vector<std::string> headers = smallHeaders();
    std::vector<Times> runs;
    for (auto _ : state) {
        std::shuffle(order.begin(), order.end(), rng);
        Times t;
        t.plain = plainRead(path, bytes) * static_cast<double>(count) / static_cast<double>(gSmall);
        t.copy = copyTime(bytes, other) * static_cast<double>(count) / static_cast<double>(gSmall);
        t.keyed = keyedReads(path, headers, order, count);
        const auto t0 = Clock::now();
        for (std::int64_t n = 0; n < count; ++n) {
            harray::ps4bfs(unit, headers[static_cast<std::size_t>(order[static_cast<std::size_t>(n)])], found, err);
            if (found != 1 || err.isError()) die("lookup failed");
        }
        t.lib = seconds(t0, Clock::now());
        state.SetIterationTime(t.lib);
        runs.push_back(t);
    }
    closeUnit(unit);
    report(state, runs, static_cast<double>(count));
    state.counters["first_search_ms"] = first * 1e3;
}

std::int64_t statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = key;
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0) return std::atoll(line.c_str() + k.size());
    return -1;
}

// Peak resident memory of a large read, in a child process so that nothing
// the benchmarks held counts.
void peakMemory(bool sparse)
{
    start();
    const std::string path = pathOf("peak.har");
    {
        const auto v = values(gValues, sparse);
        writeLarge(path, v);
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        start();
        std::vector<float> back(static_cast<std::size_t>(gValues), 1.0f);
        const std::int64_t before = statusKb("VmRSS:");
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const int unit = openUnit(path, false);
        readLarge(unit, ReadPath::Checked, back);
        closeUnit(unit);
        const std::int64_t peak = statusKb("VmHWM:");
        const double arrayKb = static_cast<double>(gValues) * 4.0 / 1024.0;
        std::printf("Peak memory of a read of %lld values (%s): %.3f x the array\n",
                    static_cast<long long>(gValues), sparse ? "sparse" : "full",
                    (arrayKb + static_cast<double>(peak - before)) / arrayKb);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::remove(path);
}

// Peak resident memory of the copy of the large sparse array by the
// transfer routine, in a child process: it holds a record's worth of
// pairs, whatever the array's size.
void peakTransfer()
{
    start();
    const std::string path = pathOf("peak-source.har");
    const std::string target = pathOf("peak-target.har");
    writeLarge(path, values(gValues, true));
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        start();
        const std::int64_t before = statusKb("VmRSS:");
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        transferLarge(path, target);
        const std::int64_t peak = statusKb("VmHWM:");
        const double arrayKb = static_cast<double>(gValues) * 4.0 / 1024.0;
        std::printf("Peak memory of a sparse transfer of %lld values: %lld KB beyond the start (%.4f x the array)\n",
                    static_cast<long long>(gValues), static_cast<long long>(peak - before),
                    static_cast<double>(peak - before) / arrayKb);
        std::fflush(stdout);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::filesystem::remove(path);
    std::filesystem::remove(target);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        if (a.rfind("--values=", 0) == 0)
            gValues = std::max<std::int64_t>(1000, std::stoll(a.substr(9)) / 1000 * 1000);
        else if (a.rfind("--small=", 0) == 0)
            gSmall = std::clamp<std::int64_t>(std::stoll(a.substr(8)), 1, 10000);
        else if (a.rfind("--lookups=", 0) == 0)
            gLookups = std::max<std::int64_t>(1, std::stoll(a.substr(10)));
        else if (a.rfind("--reps=", 0) == 0)
            gReps = std::max(1, std::stoi(a.substr(7)));
        else if (a.rfind("--peak=", 0) == 0)
            gPeak = a.substr(7) != "0";
        else
            rest.push_back(argv[k]);
    }
    using Fn = std::function<void(benchmark::State&)>;
    const std::vector<std::pair<const char*, Fn>> cases = {
        {"WriteFull", [](benchmark::State& s) { BM_Write(s, false); }},
        {"WriteSparse", [](benchmark::State& s) { BM_Write(s, true); }},
        {"ReadFull", [](benchmark::State& s) { BM_Read(s, false, ReadPath::Checked); }},
        {"ReadSparse", [](benchmark::State& s) { BM_Read(s, true, ReadPath::Checked); }},
        {"ReadStatementFull", [](benchmark::State& s) { BM_Read(s, false, ReadPath::Statement); }},
        {"ReadStatementSparse", [](benchmark::State& s) { BM_Read(s, true, ReadPath::Statement); }},
        {"SmallWrite", [](benchmark::State& s) { BM_SmallWrite(s); }},
        {"SmallInFileOrder", [](benchmark::State& s) { BM_Small(s, false); }},
        {"SmallInRandomOrder", [](benchmark::State& s) { BM_Small(s, true); }},
        {"RandomLookup", [](benchmark::State& s) { BM_Lookup(s); }},
        {"TransferSparse", [](benchmark::State& s) { BM_TransferSparse(s); }},
    };
    for (const auto& [name, fn] : cases)
        benchmark::RegisterBenchmark(name, fn)->Iterations(gReps)->UseManualTime()->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gPeak) {
        peakMemory(false);
        peakMemory(true);
        peakTransfer();
    }
    std::error_code ec;
    std::filesystem::remove_all(benchDir(), ec);
    return 0;
}
