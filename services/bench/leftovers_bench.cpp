// The clean-up a run makes of a folder where many runs died (a job array
// killed, a crowd of kills, a machine stop): `dead` runs, each a process of
// its own that made kFilesPerRun work files, listed each in its journal as
// a run does, and ended without its own clean-up (its journal stays, its
// lock gone with it); beside them `live` runs that hold their journals, as
// runs still running in the folder do.  Timed: one clean-up of the folder
// (removeDeadRunFiles), which removes every dead run's file and journal.
//
// Counters, per file removed (the files and the journals): us_per_file
// (wall), cpu_us_per_file (the process's CPU), and plain_ratio, the wall
// time over that of unlinking as many files of the same folder by name
// (measured in the same iteration: the machines running this are shared).
// The cost of a clean-up should grow with the files, not with their
// square: us_per_file at 1,000 dead runs about what it is at 100.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/leftovers.hpp"
#include "services/runfolder.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

constexpr int kFilesPerRun = 5;

fs::path benchDir()
{
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "zvleftoversbenchXXXXXX").string();
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        return fs::path(name.data());
    }();
    return dir;
}

// A run in a process of its own: it lists kFilesPerRun files it makes in
// `dir` (named from `tag`) in its journal there.  It ends at once, without
// its clean-up, or, given the pipe `release`, once its writing end is
// closed.
pid_t startRun(const fs::path& dir, const std::string& tag, const int* release)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (release != nullptr) (void)::close(release[1]);
    startRunJournal();
    for (int k = 0; k < kFilesPerRun; ++k) {
        const std::string path = (dir / (tag + "-" + std::to_string(k) + ".swk")).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) ::_exit(2);
        (void)!::write(fd, "work", 4);
        FileId made;
        if (!descriptorIdentity(fd, made, true)) ::_exit(3);
        journalRunFile(path, made);
        (void)::close(fd);
    }
    if (release != nullptr) {
        char c = 0;
        (void)!::read(release[0], &c, 1);
    }
    ::_exit(0);
}

double cpuSeconds()
{
    timespec ts {};
    (void)::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_CleanUpOfDeadRuns(benchmark::State& state)
{
    const auto dead = static_cast<int>(state.range(0));
    const auto live = static_cast<int>(state.range(1));
    const fs::path dir = benchDir() / "folder";
    const fs::path plain = benchDir() / "plain";
    double wall = 0.0;
    double cpu = 0.0;
    double plainWall = 0.0;
    long long files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh run context: no journal of this process's, no folder
        // swept yet.
        resetRunContext();
        fs::remove_all(dir);
        fs::remove_all(plain);
        fs::create_directories(dir);
        fs::create_directories(plain);
        int release[2] = {-1, -1};
        if (::pipe(release) != 0) std::abort();
        std::vector<pid_t> living;
        for (int k = 0; k < live; ++k) living.push_back(startRun(dir, "live" + std::to_string(k), release));
        for (int k = 0; k < dead; ++k) {
            const pid_t pid = startRun(dir, "dead" + std::to_string(k), nullptr);
            int status = 0;
            if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::abort();
        }
        const long long toRemove = static_cast<long long>(dead) * (kFilesPerRun + 1);
        // As many files to unlink by name, the reference.
        std::vector<std::string> names;
        for (long long k = 0; k < toRemove; ++k) {
            names.push_back((plain / ("f" + std::to_string(k))).string());
            const int fd = ::open(names.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, "work", 4) != 4) std::abort();
            (void)::close(fd);
        }
        // The live runs have listed their files.
        for (bool ready = false; !ready;) {
            ready = true;
            for (int k = 0; k < live && ready; ++k)
                ready = fs::exists(dir / ("live" + std::to_string(k) + "-" + std::to_string(kFilesPerRun - 1) + ".swk"));
        }
        state.ResumeTiming();

        const double w0 = wallSeconds();
        const double c0 = cpuSeconds();
        const int removed = removeDeadRunFiles(dir.string());
        cpu += cpuSeconds() - c0;
        wall += wallSeconds() - w0;

        state.PauseTiming();
        if (removed != dead * kFilesPerRun) state.SkipWithError("the clean-up did not remove every dead run's file");
        const double p0 = wallSeconds();
        for (const std::string& n : names) (void)::unlink(n.c_str());
        plainWall += wallSeconds() - p0;
        files += toRemove;
        ::close(release[1]);
        ::close(release[0]);
        for (const pid_t pid : living) (void)::waitpid(pid, nullptr, 0);
        resetRunContext();
        state.ResumeTiming();
    }
    if (files > 0) {
        state.counters["us_per_file"] = 1e6 * wall / static_cast<double>(files);
        state.counters["cpu_us_per_file"] = 1e6 * cpu / static_cast<double>(files);
        state.counters["plain_ratio"] = plainWall > 0.0 ? wall / plainWall : 0.0;
    }
    std::error_code ignored;
    fs::remove_all(benchDir(), ignored);
}
BENCHMARK(BM_CleanUpOfDeadRuns)
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({1000, 0})
    ->Args({1000, 20})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace services

BENCHMARK_MAIN();
