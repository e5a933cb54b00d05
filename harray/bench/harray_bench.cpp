// Writing and reading a large real array of a Header Array file, full and
// sparse, next to a plain sequential read of the same file, so that the cost
// of the format over the disk shows.  "--values=N" sets the number of values
// (default 1000000, short; "--values=50000000" for the large case).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "harray/headersearch.hpp"
#include "harray/realread.hpp"
#include "harray/realwrite.hpp"
#include "harray/recordgroups.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace {

using services::ErrMsg;

std::string benchPath()
{
    return (std::filesystem::temp_directory_path() / ("harray-bench-" + std::to_string(::getpid()) + ".har")).string();
}

int openUnit(const std::string& path, bool create)
{
    ErrMsg err;
    int unit = 0;
    services::zvunit("new", unit, err);
    services::OpenSpec request;
    request.path = path;
    request.status = create ? services::FileStatus::Replace : services::FileStatus::Old;
    services::IoStatus st;
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file =
        services::RecordFile::open(request, st);
    services::setzvishafile(unit, 1, err);
    return unit;
}

void closeUnit(int unit)
{
    auto& e = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)];
    services::IoStatus st;
    if (e.file) e.file->close(true, st);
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
}

// Every tenth value nonzero: sparse at the default share limit.
std::vector<float> values(std::int64_t n, bool sparse)
{
    std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
    for (std::int64_t k = 0; k < n; ++k)
        if (!sparse || k % 10 == 0) v[static_cast<std::size_t>(k)] = static_cast<float>(k % 1000) + 0.5f;
    return v;
}

harray::RealBlock blockOf(const std::vector<float>& v)
{
    harray::RealBlock b;
    b.array = v;
    const auto n = static_cast<std::int32_t>(v.size() / 1000);
    b.dims = {1000, n, 1, 1, 1, 1, 1};
    b.size = b.dims;
    return b;
}

void writeArray(benchmark::State& state, bool sparse)
{
    start();
    const auto v = values(state.range(0), sparse);
    const std::string path = benchPath();
    for (auto _ : state) {
        const int unit = openUnit(path, true);
        ErrMsg err;
        harray::put7r(unit, "BIGA", blockOf(v), "benchmark array", false, err);
        closeUnit(unit);
        if (err.isError()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * 4);
    std::filesystem::remove(path);
}

enum class ReadMode { Values, Skip, Plain };

// Reads the array back: its values through the array readers (the work of a
// read statement), or finds it and steps over its data as a reader that does
// not want it does, or reads every record of the file plainly for
// comparison.
void readArray(benchmark::State& state, bool sparse, ReadMode mode)
{
    start();
    const auto v = values(state.range(0), sparse);
    const std::string path = benchPath();
    {
        const int unit = openUnit(path, true);
        ErrMsg err;
        harray::put7r(unit, "BIGA", blockOf(v), "benchmark array", false, err);
        closeUnit(unit);
    }
    std::vector<float> back(v.size());
    for (auto _ : state) {
        const int unit = openUnit(path, false);
        ErrMsg err;
        auto* f = services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file.get();
        services::IoStatus st;
        if (mode == ReadMode::Plain) {
            std::vector<std::byte> body;
            std::size_t bytes = 0;
            while (f->readRecord(body, st)) bytes += body.size();
            benchmark::DoNotOptimize(bytes);
        } else {
            std::int32_t found = 0;
            harray::ps4bfs(unit, "BIGA", found, err);
            std::string dt(2, ' ');
            std::string storage(4, ' ');
            std::string ln(70, ' ');
            harray::Sizes7 sizes{};
            std::int32_t ndim = 0;
            harray::rdr2ha(unit, dt, storage, 7, ndim, sizes, ln, err);
            if (mode == ReadMode::Values) {
                harray::Sizes7 got{};
                if (sparse)
                    harray::rd7rs1(unit, back, sizes, 1, got, err);
                else
                    harray::rd7rb1(unit, "    ", back, 1, got, err);
                benchmark::DoNotOptimize(back.data());
            } else {
                // Sparse data start with the count record, outside the
                // labelled group of pair records.
                if (sparse && !f->skipRecord(st)) err.set("E-skip failed");
                harray::skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
            }
        }
        closeUnit(unit);
        if (err.isError()) state.SkipWithError("read failed");
    }
    if (mode == ReadMode::Values && back != v) state.SkipWithError("values read back differ");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    std::filesystem::remove(path);
}

void BM_WriteFull(benchmark::State& s) { writeArray(s, false); }
void BM_WriteSparse(benchmark::State& s) { writeArray(s, true); }
void BM_ReadFull(benchmark::State& s) { readArray(s, false, ReadMode::Values); }
void BM_ReadSparse(benchmark::State& s) { readArray(s, true, ReadMode::Values); }
void BM_SearchSkipFull(benchmark::State& s) { readArray(s, false, ReadMode::Skip); }
void BM_SearchSkipSparse(benchmark::State& s) { readArray(s, true, ReadMode::Skip); }
void BM_PlainReadFull(benchmark::State& s) { readArray(s, false, ReadMode::Plain); }
void BM_PlainReadSparse(benchmark::State& s) { readArray(s, true, ReadMode::Plain); }

}  // namespace

// "--values=N" sets the number of values (a multiple of 1000); the default is
// short, "--values=50000000" is the large case.
int main(int argc, char** argv)
{
    std::int64_t n = 1000000;
    std::vector<char*> rest;
    for (int k = 0; k < argc; ++k) {
        const std::string a = argv[k];
        if (a.rfind("--values=", 0) == 0)
            n = std::max<std::int64_t>(1000, std::stoll(a.substr(9)) / 1000 * 1000);
        else
            rest.push_back(argv[k]);
    }
    for (auto [name, fn] : {std::pair{"WriteFull", &BM_WriteFull}, std::pair{"WriteSparse", &BM_WriteSparse},
                            std::pair{"ReadFull", &BM_ReadFull}, std::pair{"ReadSparse", &BM_ReadSparse},
                            std::pair{"SearchSkipFull", &BM_SearchSkipFull},
                            std::pair{"SearchSkipSparse", &BM_SearchSkipSparse},
                            std::pair{"PlainReadFull", &BM_PlainReadFull},
                            std::pair{"PlainReadSparse", &BM_PlainReadSparse}})
        benchmark::RegisterBenchmark(name, fn)->Arg(n)->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
