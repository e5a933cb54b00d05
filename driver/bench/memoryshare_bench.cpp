// Coefficient memory sharing at model scale: what one pass pays for giving
// the coefficients' room to the solve.
//
// SharedCoefficientsOutAndBack: `values` values in 200 real coefficients
// of a generated program's storage written to the Update Work file and
// their arrays released (the step before the solve), then allocated again
// and read back (the step after it), as driver::shareBeforeSolve and
// driver::restoreSharedCoefficients do in every pass under "share_memory
// = yes ;".  The reference, timed in the same run, writes the same bytes
// with plain write() and reads them back with plain read().  "MB/s" is the
// coefficient bytes moved out and back per second, "plain MB/s" the
// reference's, "ratio" the sharing's time over the reference's.
//
// The size is a flag: --values=50000000 (the default); the smoke run makes
// it small.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "driver/genstorage.hpp"
#include "driver/mainprogram.hpp"
#include "driver/memoryshare.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "harray/install.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/storage.hpp"
#include "results/install.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using services::ErrMsg;
using Clock = std::chrono::steady_clock;

std::int64_t gValues = 50000000;
constexpr std::int32_t kCoefficients = 200;

double seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string tempName(const std::string& what)
{
    return (std::filesystem::temp_directory_path() / ("memoryshare-bench-" + std::to_string(::getpid()) + what))
        .string();
}

driver::CoefficientStorage* gStorage = nullptr;

// The same bytes written and read back with plain write() and read().
double plainOutAndBack(const std::string& path, std::vector<char>& buffer, std::int64_t total)
{
    const auto t0 = Clock::now();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (std::int64_t done = 0; fd >= 0 && done < total;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(total - done, static_cast<std::int64_t>(buffer.size())));
        if (::write(fd, buffer.data(), n) <= 0) break;
        done += static_cast<std::int64_t>(n);
    }
    if (fd >= 0) ::close(fd);
    fd = ::open(path.c_str(), O_RDONLY);
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
    std::filesystem::remove(path);
    return seconds(t0);
}

void SharedCoefficientsOutAndBack(benchmark::State& state)
{
    services::resetRunContext();
    ErrMsg err;
    services::zvinitRunControl("PQPROG", 41000, err);
    services::setTerminalSink([](std::string_view) { return true; });
    harray::install();
    modelaccess::install();
    results::install();
    const auto per = static_cast<std::int32_t>(std::max<std::int64_t>(1, gValues / kCoefficients));
    std::vector<driver::CoefficientShape> shapes;
    for (std::int32_t c = 1; c <= kCoefficients; ++c) {
        driver::CoefficientShape s;
        s.csno = c;
        s.rank = 1;
        s.extents[0] = driver::overSet(1);
        shapes.push_back(s);
    }
    driver::testing::installShapeModel(shapes, {per});
    static driver::CoefficientStorage storage(shapes, driver::ombrelProfile());
    gStorage = &storage;
    modelaccess::setStorageProcedures(storage.procedures());
    driver::ProgramDescriptor program;
    program.kind = driver::ProgramKind::simulating;
    program.storage.allocateAll = [](ErrMsg& e) {
        const auto& t1 = tables::hsinc1();
        const auto& t5 = tables::hsinc5();
        gStorage->ssalac(t1.numcs, t1.cspostsim, t5.mmnst, t5.ssz, e);
    };
    program.storage.releaseAll = [](ErrMsg& e) { gStorage->ssdaac(e); };
    // The benchmark function runs more than once: the storage outlives it.
    program.storage.releaseAll(err);
    program.storage.allocateAll(err);
    if (!err.isError()) tables::allrcm("p", 1, err);
    if (!err.isError()) tables::allicm("p", 1, err);
    if (err.isError()) {
        state.SkipWithError(std::string(err.trimmed()).c_str());
        return;
    }
    for (std::int32_t c = 1; c <= kCoefficients; ++c) {
        auto& a = storage.real(c);
        for (std::int64_t i = 1; i <= a.size(); ++i) a(i) = static_cast<float>((i + c) % 1000);
    }
    tables::hsinc1().pgdsim = true;
    blocks::pqmemwf().csshm = 1;
    driver::MainRun run;
    run.program = &program;
    run.files.uwkName = services::padded(tempName(".uwk"), 512);
    const std::int64_t bytes = static_cast<std::int64_t>(per) * kCoefficients * static_cast<std::int64_t>(sizeof(float));
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(bytes, 1 << 22)), 'x');
    const std::string ref = tempName(".ref");
    double mine = 0, reference = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        driver::shareBeforeSolve(run, err);
        if (!err.isError()) driver::restoreSharedCoefficients(run, err);
        mine += seconds(t0);
        if (err.isError()) {
            state.SkipWithError(std::string(err.trimmed()).c_str());
            break;
        }
        reference += plainOutAndBack(ref, buffer, bytes);
    }
    const double moved = 2.0 * static_cast<double>(bytes) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["MB/s"] = moved / std::max(mine, 1e-9);
    state.counters["plain MB/s"] = moved / std::max(reference, 1e-9);
    state.counters["ratio"] = mine / std::max(reference, 1e-9);
}
BENCHMARK(SharedCoefficientsOutAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--values=", 0) == 0) gValues = std::atoll(a.c_str() + 9);
        else rest.push_back(argv[i]);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
