// A whole korvane simulation split by phase: the executable started as a
// process on synthdb's base with 3, 10 and 30 regions (the other sets at
// their micro sizes), the example's Command file (the closure, the
// numeraire shock, Gragg 2-4-6 extrapolated, one subtotal) with "CPU =
// yes ;", and the run's own CPU report of each phase read from its log:
// the reads and formulas (statements), the equations, the LU decompositions
// with the solves, the backsolves and the updates; what is left of the wall
// time is the files and everything else (start-up, closure, extrapolation,
// the Solution file).  Printed: each phase's share of the wall time, each
// phase's growth from one base to the next, and the share outside the LU.
// Then the servants: the three calculations on the 30-region base serially
// ("servants = no ;") and by a master with two servants ("servants = 2 ;"),
// the speed-up beside the ideal (all steps over the largest share of one
// process: 12 / 6 = 2) and the processors available.  The master's start
// of a servant keeps the protocol's own sleeps (seconds each), so the
// servants pay only on the larger bases.
//
// A benchmark program, not a timed test: "--smoke" runs the 3-region base
// alone and checks only that the phases are found.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "services/tests/support/cpu_report.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::testing::cpuSeconds;
using services::testing::freshTempDirectory;
using services::testing::processorsAvailable;

const char* const kPhases[] = {"statements", "equations", "LU", "backsolves", "updates", "files and the rest"};
constexpr int kPhaseCount = 6;

struct Timing {
    double wall = 0.0;
    double phase[kPhaseCount] = {};
    bool ok = false;
};

// Runs the example's simulation on a base of `regions` regions with the
// extra statements; the wall time and the phases.
Timing runOnce(int regions, const std::vector<std::string>& extra)
{
    Timing t;
    const fs::path dir = freshTempDirectory("zvkorvanephases");
    services::testing::ProcessStart synth;
    synth.program = ZV_SYNTHDB;
    synth.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", "micro", "--reg",
                  std::to_string(regions), "--out", dir.string()};
    synth.directory = dir.string();
    if (services::testing::runProcess(synth).exitCode != 0) {
        std::fprintf(stderr, "synthdb failed for %d regions\n", regions);
        fs::remove_all(dir);
        return t;
    }
    {
        std::ofstream cmf(dir / "korvane.cmf", std::ios::app);
        cmf << "CPU = yes ;\n";
        for (const std::string& line : extra) cmf << line << "\n";
    }
    services::testing::ProcessStart start;
    start.program = ZV_KORVANE;
    start.args = {"-cmf", "korvane.cmf"};
    start.directory = dir.string();
    const auto begin = std::chrono::steady_clock::now();
    const auto r = services::testing::runProcess(start);
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const std::string log = services::testing::fileBytes(dir / "korvane.log");
    fs::remove_all(dir);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "korvane failed (exit code %d) for %d regions:\n%s\n", r.exitCode, regions,
                     r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0).c_str());
        return t;
    }
    t.phase[0] = cpuSeconds(log, "CPU for reads, formulas etc");
    t.phase[1] = cpuSeconds(log, "CPU for equations");
    t.phase[2] = cpuSeconds(log, "CPU time for LU decomposition") + cpuSeconds(log, "CPU time for solving all RH sides");
    t.phase[3] = cpuSeconds(log, "CPU for backsolve");
    t.phase[4] = cpuSeconds(log, "CPU for update");
    double measured = 0.0;
    for (int k = 0; k < 5; ++k) measured += t.phase[k];
    t.phase[5] = std::max(0.0, t.wall - measured);
    t.ok = t.phase[0] > 0.0 && t.phase[1] > 0.0 && t.phase[2] > 0.0;
    return t;
}

// The fastest of `repeats` runs (by wall time).
Timing best(int regions, const std::vector<std::string>& extra, int repeats)
{
    Timing b;
    for (int k = 0; k < repeats; ++k) {
        const Timing t = runOnce(regions, extra);
        if (!t.ok) return t;
        if (!b.ok || t.wall < b.wall) b = t;
    }
    return b;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    const std::vector<int> ladder = smoke ? std::vector<int>{3} : std::vector<int>{3, 10, 30};
    std::vector<Timing> timings;
    for (const int regions : ladder) {
        const Timing t = best(regions, {}, smoke ? 1 : 3);
        if (!t.ok) return 1;
        timings.push_back(t);
    }
    std::printf("korvane, Gragg 2-4-6 extrapolated, by phase (share of the wall time)\n%-20s", "regions");
    for (const int regions : ladder) std::printf("%12d", regions);
    std::printf("\n%-20s", "wall seconds");
    for (const Timing& t : timings) std::printf("%12.3f", t.wall);
    std::printf("\n");
    for (int k = 0; k < kPhaseCount; ++k) {
        std::printf("%-20s", kPhases[k]);
        for (const Timing& t : timings) std::printf("%11.1f%%", 100.0 * t.phase[k] / t.wall);
        std::printf("\n");
    }
    std::printf("%-20s", "outside the LU");
    for (const Timing& t : timings) std::printf("%11.1f%%", 100.0 * (t.wall - t.phase[2]) / t.wall);
    std::printf("\n");
    for (std::size_t r = 1; r < timings.size(); ++r) {
        std::printf("growth %d -> %d regions:", ladder[r - 1], ladder[r]);
        for (int k = 0; k < kPhaseCount; ++k)
            std::printf(" %s %.2f,", kPhases[k], timings[r].phase[k] / std::max(timings[r - 1].phase[k], 1e-9));
        std::printf(" wall %.2f\n", timings[r].wall / timings[r - 1].wall);
    }
    if (smoke) return 0;

    const Timing serial = best(30, {"servants = no ;"}, 2);
    const Timing parallel = best(30, {"servants = 2 ;"}, 2);
    if (!serial.ok || !parallel.ok) return 1;
    std::printf("servants on 30 regions, three calculations: serial %.3f s, two servants %.3f s, speed-up %.2f"
                " (ideal 2.00), processors available %d\n",
                serial.wall, parallel.wall, serial.wall / parallel.wall, processorsAvailable());
    return 0;
}
