// Throughput of the record-file layer on the walks the system makes: writing
// and reading whole records, stepping over records (as every statement does
// on the Auxiliary Statement file in every pass), reading only the label and
// count of each record, and reading text lines.  Wall times: the cost that
// matters is waiting for the file, which CPU time does not show.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "services/recfile.hpp"

namespace services {
namespace {

// The writers and the item counts share this number, so the rates reported are right only while
// each pass walks exactly this many records.
constexpr int kRecords = 2000;

std::string benchDir()
{
    // The initialiser runs on the first call only, so every benchmark gets the same directory and
    // main can find it again for the clean-up.
    static const std::string dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zvbenchXXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer with
        // its own terminating null.
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return std::string(name.data());
    }();
    return dir;
}

std::unique_ptr<RecordFile> openOrDie(const std::string& path, FileStatus status, FileForm form = FileForm::Unformatted)
{
    OpenRequest request;
    request.path = path;
    request.status = status;
    request.form = form;
    IoStatus st;
    auto f = RecordFile::open(request, st);
    if (!f) std::abort();
    return f;
}

// A file of kRecords records of `size` bytes each.
std::string recordFile(std::int64_t size)
{
    const std::string path = benchDir() + "/records" + std::to_string(size) + ".bin";
    // The size is part of the name, so the benchmarks that read, skip and look at labels share one
    // file per size, made before their timed loops start.
    if (std::filesystem::exists(path)) return path;
    auto f = openOrDie(path, FileStatus::Replace);
    std::vector<std::byte> body(static_cast<std::size_t>(size), std::byte{' '});
    IoStatus st;
    for (int k = 0; k < kRecords; ++k)
        if (!f->writeRecord(body, st)) std::abort();
    if (!f->close(true, st)) std::abort();
    return path;
}

void BM_WriteRecords(benchmark::State& state)
{
    const std::string path = benchDir() + "/write.bin";
    std::vector<std::byte> body(static_cast<std::size_t>(state.range(0)), std::byte{1});
    IoStatus st;
    for (auto _ : state) {
        // Opening and closing lie inside the timed loop, so the time of one iteration covers a
        // whole file from creation to close.
        auto f = openOrDie(path, FileStatus::Replace);
        for (int k = 0; k < kRecords; ++k) (void)f->writeRecord(body, st);
        (void)f->close(true, st);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // Counts body bytes only, without the framing around each record: with 16-byte records one
    // pass adds 2000 * 16 = 32000.
    state.SetBytesProcessed(state.iterations() * kRecords * state.range(0));
}
BENCHMARK(BM_WriteRecords)->UseRealTime()->Arg(16)->Arg(400)->Arg(32000);

void BM_ReadRecords(benchmark::State& state)
{
    const std::string path = recordFile(state.range(0));
    auto f = openOrDie(path, FileStatus::Old);
    std::vector<std::byte> body;
    IoStatus st;
    // One iteration is one whole walk: the rewind goes back to the start and the loop runs until a
    // read returns false.
    for (auto _ : state) {
        (void)f->rewind(st);
        while (f->readRecord(body, st)) benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * kRecords * state.range(0));
}
BENCHMARK(BM_ReadRecords)->UseRealTime()->Arg(16)->Arg(400)->Arg(32000);

void BM_SkipRecords(benchmark::State& state)
{
    const std::string path = recordFile(state.range(0));
    auto f = openOrDie(path, FileStatus::Old);
    IoStatus st;
    for (auto _ : state) {
        (void)f->rewind(st);
        while (f->skipRecord(st)) {
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
// The extra size of 1000000 makes a file with 2 GB of record bodies in the temporary folder, so
// that much space must be free there.
BENCHMARK(BM_SkipRecords)->UseRealTime()->Arg(16)->Arg(400)->Arg(32000)->Arg(1000000);

// Label and count only, as a reader stepping over a record group does.
void BM_LabelWalk(benchmark::State& state)
{
    const std::string path = recordFile(state.range(0));
    auto f = openOrDie(path, FileStatus::Old);
    // The smallest record written here has 16 bytes, so the eight bytes asked for always lie
    // inside the record.
    std::vector<std::byte> head(8);
    IoStatus st;
    for (auto _ : state) {
        (void)f->rewind(st);
        while (f->readRecordPrefix(head, st)) benchmark::DoNotOptimize(head.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LabelWalk)->UseRealTime()->Arg(16)->Arg(400)->Arg(32000);

void BM_ReadLines(benchmark::State& state)
{
    const std::string path = benchDir() + "/lines.txt";
    // The library may call this function several times while it settles the iteration count; the
    // test keeps the text file from being written again each time.
    if (!std::filesystem::exists(path)) {
        auto w = openOrDie(path, FileStatus::Replace, FileForm::Formatted);
        IoStatus st;
        for (int k = 0; k < 20000; ++k) (void)w->writeLine("  0.1234567  0.2345678  0.3456789  0.4567890  0.5678901", st);
        (void)w->close(true, st);
    }
    auto f = openOrDie(path, FileStatus::Old, FileForm::Formatted);
    std::string line;
    IoStatus st;
    for (auto _ : state) {
        (void)f->rewind(st);
        while (f->readLine(line, st)) benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ReadLines)->UseRealTime();

}  // namespace
}  // namespace services

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With the error code passed in, a failed removal does not throw and leaves the exit status at
    // 0.
    std::filesystem::remove_all(services::benchDir(), ec);
    return 0;
}
