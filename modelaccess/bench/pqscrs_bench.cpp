// pqscrs against the routines it stands on, as ratios measured in the same
// run:
//   BM_CoefficientThroughPqscrs  a real coefficient written to a Header
//       Array file by a WRITE statement and read back by a READ statement,
//       against the same array written by put7r and read by fgtr7c
//       directly.  The size is the argument: 3 million values by default;
//       with ZV_BENCH_LARGE=1 in the environment also 50 million.
//   BM_SkippedStatements  10,000 small read statements walked in skip mode
//       (each statement's records read, none carried out), against reading
//       the same records plainly.
// "ratio" is the routine's time over the reference's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqchel.hpp"
#include "command/install.hpp"
#include "harray/checkedread.hpp"
#include "harray/headerlist.hpp"
#include "harray/install.hpp"
#include "harray/realwrite.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/pqscrs.hpp"
#include "modelaccess/tests/support/modelkit.hpp"
#include "modelaccess/tests/support/pqscrs_records.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/fileclose.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

// The process id in the name keeps two runs at the same time from sharing scratch files.
std::string benchPath(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("pqscrs-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A fresh run with the test kit's model, every statement carried out.
modelaccess::testing::KitModel start()
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("korvane", 1, err);
    services::zvseha("off", err);
    // The sink drops its text and reports success, so messages cost no terminal output while a
    // benchmark is timed.
    services::setTerminalSink([](std::string_view) { return true; });
    command::install();
    harray::install();
    modelaccess::install();
    auto kit = modelaccess::testing::buildKitModel();
    auto& t = tables::hsinc5();
    // These entries decide between carrying out and skipping: BM_SkippedStatements sets the same
    // ones to 'n' after calling start().
    for (std::int32_t g = 1; g <= t.mmnig; ++g) {
        t.doig(g) = 'y';
        t.igtp(g) = "  ";
    }
    t.numig = t.mmnig;
    return kit;
}

int newUnit()
{
    int unit = 0;
    ErrMsg err;
    services::zvunit("new", unit, err);
    return unit;
}

// The caller owns both the unit and the file behind it; each benchmark closes the one and removes
// the other at its end.
int openStatements(const tables::testing::StatementFileBuilder& b, const std::string& path)
{
    b.write(path);
    int unit = newUnit();
    services::OpenRequest request;
    request.path = path;
    services::IoStatus st;
    (void)services::openUnit(unit, request, st);
    return unit;
}

void emptyHarFile(const std::string& path)
{
    // Removing the old file first means that a pass never meets the header written by the pass
    // before.
    std::filesystem::remove(path);
    harray::testing::closeUnit(harray::testing::openUnit(path, true));
}

// Must outlive the PqscrsArgs built from it. The benchmark sets readFile and writeFile back to 0
// here between calls and does not build the arguments again.
struct Channels {
    std::int32_t readFile = 0;
    std::int32_t writeFile = 0;
    char writeKind = ' ';
    bool wrote = false;
    std::int32_t wroteIg = 0;
};

void BM_CoefficientThroughPqscrs(benchmark::State& state)
{
    const auto kit = start();
    // Without a check of the labelling on read (as on every pass but the
    // first), so that both sides move the same values.
    blocks::pqchel().chars = "nnnn";
    // The coefficient is 3 by perRow: an argument of 3,000,000 gives 1,000,000 per row. The set
    // size is changed before the storage is allocated, so that the array has the shape that dims
    // gives to the direct calls further down.
    const std::int32_t perRow = static_cast<std::int32_t>(state.range(0) / 3);
    tables::hsinc5().ssz(kit.s0) = perRow;
    modelaccess::testing::HandStorage storage;
    if (!storage.allocateCoefficient(kit.empty, 1.5f)) return state.SkipWithError("no memory");
    auto& values = storage.real(kit.empty);
    // The values repeat every 1000 elements and run from 0 to 249.75 in steps of 0.25, which a
    // float holds exactly.
    for (std::int64_t k = 0; k < values.size(); ++k) values.data()[k] = static_cast<float>(k % 1000) * 0.25f;

    const std::string dataPath = benchPath("data.har");
    const std::string refPath = benchPath("reference.har");
    auto& t5 = tables::hsinc5();
    // All versions of file 1 get the same name, so the statements reach this file whichever
    // version is looked up.
    for (int v = 1; v <= tables::kFileVersions; ++v) t5.afn(1, v) = services::padded(dataPath, tables::kFileNameLength);
    t5.flfm(1) = 'h';
    auto write = modelaccess::testing::coefficientStatement("wr", 1, kit.empty, 1);
    write.object.header = "EMPT";
    auto read = modelaccess::testing::coefficientStatement("rd", 2, kit.empty, 1);
    read.object.header = "EMPT";
    tables::testing::StatementFileBuilder b;
    // The write has to come first in the file. The unit is rewound once per pass, so the first
    // pqscrs call meets the write and the second one the read.
    write.addTo(b);
    read.addTo(b);
    const std::string axsPath = benchPath("statements.axs");
    const int axs = openStatements(b, axsPath);

    Channels ch;
    modelaccess::PqscrsArgs a{ch.readFile, ch.writeFile, ch.writeKind, ch.wrote, ch.wroteIg};
    a.firstPass = true;
    a.writeNow = true;
    a.statementUnit = axs;
    a.readUnit = newUnit();
    a.writeUnit = newUnit();
    a.nfl = 2;
    const harray::Sizes7 dims{3, perRow, 1, 1, 1, 1, 1};
    // Sized once outside the loop, so that its allocation counts for neither side.
    std::vector<float> back(static_cast<std::size_t>(values.size()));
    // The ratios come from these four sums, kept by hand with since(). The benchmark's own timer
    // covers both sides together, and the pauses only keep the set-up out of it.
    double seconds = 0;
    double reference = 0;
    double writeSeconds = 0;
    double writeReference = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyHarFile(dataPath);
        ErrMsg err;
        services::IoStatus st;
        (void)services::unitFile(axs)->rewind(st);
        state.ResumeTiming();

        // t0 is not restarted between write and read: writeSeconds stops after the write's close,
        // while seconds runs from the same start to the end of the read. The reference side is
        // timed in the same way.
        auto t0 = Clock::now();
        modelaccess::pqscrs(a, err);
        // The close counts as part of the write, as it does for the reference, and the file must
        // be closed before it is read back. Setting ch.writeFile to 0 goes with it, since that
        // number no longer names an open file.
        harray::clnwhf(a.writeUnit, "keep", err);
        ch.writeFile = 0;
        writeSeconds += since(t0);
        modelaccess::pqscrs(a, err);
        services::clseq(a.readUnit, "keep", err);
        ch.readFile = 0;
        seconds += since(t0);

        state.PauseTiming();
        // One test serves both calls, because err is carried from the first into the second; it
        // stands outside the timed part.
        if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
        const int out = harray::testing::openUnit(refPath, true);
        state.ResumeTiming();
        t0 = Clock::now();
        harray::RealBlock block;
        block.array = std::span<const float>(values.data(), static_cast<std::size_t>(values.size()));
        block.dims = dims;
        block.size = dims;
        harray::put7r(out, "EMPT", block, "reference", false, err);
        harray::clnwhf(out, "keep", err);
        writeReference += since(t0);
        // zvunit takes the unit number by reference, so the constant out goes in through a copy.
        int released = out;
        services::zvunit("end", released, err);
        const int in = harray::testing::openUnit(refPath, false);
        std::string longName(70, ' ');
        std::vector<float> work(1);
        harray::fgtr7c(in, "EMPT", back, dims, harray::kOnes7, dims, 0, longName, work, 1, err);
        harray::testing::closeUnit(in);
        reference += since(t0);
        state.PauseTiming();
        std::filesystem::remove(refPath);
        if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
        state.ResumeTiming();
    }
    // This is a ratio of totals over all passes, not a mean of ratios. With no time summed it is
    // 0, which avoids a division by zero.
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
    state.counters["values"] = static_cast<double>(values.size());
    state.counters["write_ratio"] = writeReference > 0 ? writeSeconds / writeReference : 0.0;
    services::IoStatus st;
    (void)services::closeUnit(axs, true, st);
    std::filesystem::remove(axsPath);
    std::filesystem::remove(dataPath);
}

void BM_SkippedStatements(benchmark::State& state)
{
    const auto kit = start();
    auto& t5 = tables::hsinc5();
    for (std::int32_t g = 1; g <= t5.mmnig; ++g) t5.doig(g) = 'n';
    constexpr std::int32_t kStatements = 10000;
    tables::testing::StatementFileBuilder b;
    // The statements mix types, groups and element lists: k = 0 gives i2 with fixed elements, k =
    // 1 gives r3 without them and k = 3 gives r3 with them, while the groups take turns through
    // mmnig.
    for (std::int32_t k = 0; k < kStatements; ++k) {
        auto s = modelaccess::testing::coefficientStatement("rd", 1 + k % t5.mmnig, k % 2 ? kit.r3 : kit.i2, 1);
        if (k % 3 == 0) modelaccess::testing::fixElements(s, std::vector<std::int32_t>(3, 1));
        s.addTo(b);
    }
    const std::string path = benchPath("skipped.axs");
    const int unit = openStatements(b, path);
    Channels ch;
    modelaccess::PqscrsArgs a{ch.readFile, ch.writeFile, ch.writeKind, ch.wrote, ch.wroteIg};
    a.statementUnit = unit;
    // n is the number of statements in the file, so a single pqscrs call walks them all.
    a.n = kStatements;
    double seconds = 0;
    double reference = 0;
    auto* f = services::unitFile(unit);
    for (auto _ : state) {
        services::IoStatus st;
        (void)f->rewind(st);
        auto t0 = Clock::now();
        // The reference reads each record into one reused buffer and looks at nothing in it;
        // DoNotOptimize keeps the compiler from treating that buffer as unused.
        std::vector<std::byte> body;
        while (f->readRecord(body, st)) benchmark::DoNotOptimize(body.data());
        reference += since(t0);
        (void)f->rewind(st);
        // The plain read ran to the end of the file, hence the second rewind. It falls between the
        // two timed stretches and counts in neither.
        ErrMsg err;
        t0 = Clock::now();
        modelaccess::pqscrs(a, err);
        seconds += since(t0);
        if (err.isError()) return state.SkipWithError(err.trimmed().c_str());
    }
    state.counters["ratio"] = reference > 0 ? seconds / reference : 0.0;
    services::IoStatus st;
    (void)services::closeUnit(unit, true, st);
    std::filesystem::remove(path);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(3'000'000);
    const char* large = std::getenv("ZV_BENCH_LARGE");
    // The large size is 50,000,001 because the benchmark divides by 3: this gives 16,666,667 per
    // row with nothing left over, so the count of values equals the argument.
    if (large != nullptr && std::string(large) == "1") b->Arg(50'000'001);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CoefficientThroughPqscrs)->Apply(sizes);
BENCHMARK(BM_SkippedStatements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
