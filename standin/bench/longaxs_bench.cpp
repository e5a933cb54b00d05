// Positioning at "BBSL" once per solution column (20 subtotal columns and
// the cumulative one) in a Statement file of 10^5 statements: the toy
// simulation with its first formula repeated (writeLongStatementManifest),
// written by axwrite once per run.  "scan" finds the tag with posfil each
// time: from the record after the tag the search runs to the end and again
// from the start, a read of the whole file per column; "remembered" scans
// once and then seeks to the offset after the tag.  Each is reported as a
// ratio to one plain read of the file's bytes per column measured in the
// same run ("vs_read").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "harray/recordgroups.hpp"
#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"
#include "standin/axwrite.hpp"
#include "standin/synthaxs.hpp"
#include "standin/toolfiles.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kStatements = 100000;
constexpr int kColumns = 21;

// The run's own folder, removed when the program ends.
struct Scratch {
    std::string root = (fs::temp_directory_path() / ("longaxs-bench-" + std::to_string(::getpid()))).string();
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// The folder of the pair, written on first use; empty after a failure.
const std::string& longPair(std::string& why)
{
    static Scratch scratch;
    static std::string dir;
    static bool tried = false;
    if (tried) return dir;
    tried = true;
    services::ErrMsg err;
    standin::startToolRun(err);
    const std::string& root = scratch.root;
    fs::remove_all(root);
    fs::create_directories(root + "/pair");
    if (!err.isError())
        standin::writeLongStatementManifest(ZV_TOY_SIM_MANIFEST, root + "/toy-long", kStatements, err);
    if (!err.isError()) standin::axwrite({"toysim", root + "/toy-long", root + "/pair", ""}, err);
    if (err.isError()) {
        why = err.trimmed();
        return dir;
    }
    dir = root + "/pair";
    return dir;
}

double plainReadSeconds(const std::string& path)
{
    std::vector<char> buffer(256 * 1024);
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PositionAtBbsl(benchmark::State& state)
{
    const bool remembered = state.range(0) != 0;
    std::string why;
    const std::string& dir = longPair(why);
    if (dir.empty()) return state.SkipWithError(why.c_str());
    const std::string axs = dir + "/toysim.axs";
    services::ErrMsg err;
    standin::OpenUnit u(axs, false, false, err);
    if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
    services::RecordFile* file = services::unitFile(u.unit());
    std::string buffer(4, ' ');
    std::vector<std::byte> record(4);
    double positioning = 0, reading = 0;
    for (auto _ : state) {
        services::IoStatus st;
        if (!file->rewind(st)) return state.SkipWithError("rewind failed");
        std::int64_t offset = -1;
        const auto start = std::chrono::steady_clock::now();
        for (int column = 0; column < kColumns; ++column) {
            if (remembered && offset >= 0) {
                if (!file->seek(offset, st)) return state.SkipWithError("seek failed");
            } else {
                harray::posfil(u.unit(), "BBSL", buffer, err);
                if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
                offset = file->position();
            }
            // The column's backsolves begin with the record after the tag.
            if (!file->readRecord(record, st)) return state.SkipWithError("read failed");
        }
        positioning += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (int column = 0; column < kColumns; ++column) reading += plainReadSeconds(axs);
        state.ResumeTiming();
    }
    state.counters["statements"] = static_cast<double>(kStatements);
    state.counters["bytes"] = static_cast<double>(fs::file_size(axs));
    state.counters["vs_read"] = reading > 0 ? positioning / reading : 0;
}

BENCHMARK(BM_PositionAtBbsl)->ArgName("remembered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
