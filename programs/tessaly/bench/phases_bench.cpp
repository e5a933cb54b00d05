// A whole tessaly simulation split by phase: the executable started as a
// process on synthdb's base with 3, 10 and 30 regions (the goods and the
// other sets at their micro sizes), the example's Command file (the
// closure, the cut of reg01's import tax, Euler 2-4-6 extrapolated, one
// subtotal) with "CPU = yes ;", and the run's own CPU report of each phase
// read from its log: the reads and formulas, the equations, the LU's
// analysis and its factors, the solves, the backsolves and the updates;
// what is left of the wall time is the file work and everything else
// (start-up, closure, extrapolation, the Solution file).  Printed per base:
// the order n1 of the system, the wall time per pass (12 passes: 2 + 4 +
// 6) split into the phases, the share outside the LU (analysis, factors
// and solves), and each phase's growth from one base to the next beside
// n1 squared's and the LU's.  The CPU report times phases, not routines,
// so the costliest routines are not named here (the equations benchmark
// times the equation routines).  Then the servants: the three calculations
// on the 30-region base serially ("servants = no ;") and by a master with
// two servants ("servants = 2 ;"), the speed-up beside the ideal (all
// steps over the largest share of one process: 12 / 6 = 2) and the
// processors available.
//
// The shock is the example's; when the run stops on it on any base of the
// ladder, every base is run again with the same statement at a hundredth
// of its size, so that the bases are compared at one shock (the work per
// pass is the same: the same statements, equations and pattern of the
// system), and the output names the base that stopped.  Under the
// model's closure the whole cut runs on every base of the ladder.
//
// Each servant's start costs about 4 seconds of the protocol's own pauses
// (2 before the launch, 2 before the first look for its Running file), so
// two servants pay off only where a calculation takes well over that: on
// the 30-region base it takes well under a second, and the master is the
// slower (multistep's servants benchmark measures the start's cost).
//
// A benchmark program, not a timed test: "--smoke" runs the 3-region base
// alone and checks only that the phases are found.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

const char* const kPhases[] = {"formulas",  "equations", "LU analysis", "LU factors",
                               "solves",    "backsolves", "updates",    "files and the rest"};
constexpr int kPhaseCount = 8;
constexpr int kLuFirst = 2, kLuLast = 4;   // analysis, factors, solves
constexpr int kPasses = 2 + 4 + 6;

struct Timing {
    double wall = 0.0;
    double phase[kPhaseCount] = {};
    long order = 0;   // n1, the endogenous variables
    bool ok = false;
    bool stopped = false;   // the run ended with an error
};

// The order of the system the log reports first.
long systemOrder(const std::string& log)
{
    const std::string key = "(Total number of endogenous variables is ";
    const std::size_t at = log.find(key);
    return at == std::string::npos ? 0 : std::strtol(log.c_str() + at + key.size(), nullptr, 10);
}

// The Command file synthdb wrote with the shock's "uniform" size times
// `scale`, "CPU = yes ;" and the extra statements.
std::string commandFile(const std::string& written, double scale, const std::vector<std::string>& extra)
{
    std::istringstream in(written);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        const std::size_t u = line.find("= uniform ");
        if (line.starts_with("shock ") && u != std::string::npos && scale != 1.0) {
            const double size = std::strtod(line.c_str() + u + 10, nullptr) * scale;
            char text[64];
            std::snprintf(text, sizeof text, "%g ;", size);
            line = line.substr(0, u + 10) + text;
        }
        out += line + "\n";
    }
    out += "CPU = yes ;\n";
    for (const std::string& line : extra) out += line + "\n";
    return out;
}

// Runs the example's simulation on a base of `regions` regions, its shock
// times `scale`, with the extra statements; the wall time and the phases.
Timing runOnce(int regions, double scale, const std::vector<std::string>& extra)
{
    Timing t;
    const fs::path dir = freshTempDirectory("zvtessalyphases");
    services::testing::ProcessStart synth;
    synth.program = ZV_SYNTHDB;
    synth.args = {"--program", "tessaly", "--manifest", ZV_TESSALY_MANIFEST, "--variant", "micro", "--reg",
                  std::to_string(regions), "--out", dir.string()};
    synth.directory = dir.string();
    if (services::testing::runProcess(synth).exitCode != 0) {
        std::fprintf(stderr, "synthdb failed for %d regions\n", regions);
        fs::remove_all(dir);
        return t;
    }
    const std::string written = services::testing::fileBytes(dir / "tessaly.cmf");
    std::ofstream(dir / "tessaly.cmf", std::ios::trunc) << commandFile(written, scale, extra);
    services::testing::ProcessStart start;
    start.program = ZV_TESSALY;
    start.args = {"-cmf", "tessaly.cmf"};
    start.directory = dir.string();
    const auto begin = std::chrono::steady_clock::now();
    const auto r = services::testing::runProcess(start);
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const std::string log = services::testing::fileBytes(dir / "tessaly.log");
    fs::remove_all(dir);
    if (r.exitCode != 0) {
        t.stopped = true;
        std::fprintf(stderr, "tessaly stopped (exit code %d) for %d regions, shock times %g:\n%s\n", r.exitCode,
                     regions, scale, r.output.substr(r.output.size() > 1500 ? r.output.size() - 1500 : 0).c_str());
        return t;
    }
    const double lu = cpuSeconds(log, "CPU time for LU decomposition");
    t.phase[0] = cpuSeconds(log, "CPU for reads, formulas etc");
    t.phase[1] = cpuSeconds(log, "CPU for equations");
    t.phase[2] = cpuSeconds(log, "CPU time for MA48A");
    t.phase[3] = std::max(0.0, lu - t.phase[2]);
    t.phase[4] = cpuSeconds(log, "CPU time for solving all RH sides");
    t.phase[5] = cpuSeconds(log, "CPU for backsolve");
    t.phase[6] = cpuSeconds(log, "CPU for update");
    double measured = 0.0;
    for (int k = 0; k < kPhaseCount - 1; ++k) measured += t.phase[k];
    t.phase[kPhaseCount - 1] = std::max(0.0, t.wall - measured);
    t.order = systemOrder(log);
    t.ok = t.phase[0] > 0.0 && t.phase[1] > 0.0 && lu > 0.0 && t.phase[4] > 0.0 && t.order > 0;
    return t;
}

// The fastest of `repeats` runs (by wall time).
Timing best(int regions, double scale, const std::vector<std::string>& extra, int repeats)
{
    Timing b;
    for (int k = 0; k < repeats; ++k) {
        const Timing t = runOnce(regions, scale, extra);
        if (!t.ok) return t;
        if (!b.ok || t.wall < b.wall) b = t;
    }
    return b;
}

double lu(const Timing& t)
{
    double s = 0.0;
    for (int k = kLuFirst; k <= kLuLast; ++k) s += t.phase[k];
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    const std::vector<int> ladder = smoke ? std::vector<int>{3} : std::vector<int>{3, 10, 30};
    // The example's shock on every base, or a hundredth of it on every
    // base when the run stops on the whole one on any.
    int stoppedOn = 0;
    const auto ladderAt = [&](double scale, std::vector<Timing>& timings) {
        timings.clear();
        for (const int regions : ladder) {
            const Timing t = best(regions, scale, {}, smoke ? 1 : 3);
            if (t.stopped && scale == 1.0) stoppedOn = regions;
            if (!t.ok) return false;
            timings.push_back(t);
        }
        return true;
    };
    std::vector<Timing> timings;
    double scale = 1.0;
    if (!ladderAt(scale, timings)) {
        if (stoppedOn == 0) return 1;
        scale = 0.01;
        if (!ladderAt(scale, timings)) return 1;
    }
    if (stoppedOn == 0)
        std::printf("tessaly, the cut of reg01's import tax, Euler 2-4-6 extrapolated, by phase\n");
    else
        std::printf("tessaly, the cut of reg01's import tax at a hundredth of its size (the whole cut stops the run "
                    "on %d regions), Euler 2-4-6 extrapolated, by phase\n",
                    stoppedOn);
    std::printf("%-22s", "regions");
    for (const int regions : ladder) std::printf("%14d", regions);
    std::printf("\n%-22s", "n1 (endogenous)");
    for (const Timing& t : timings) std::printf("%14ld", t.order);
    std::printf("\n%-22s", "wall seconds");
    for (const Timing& t : timings) std::printf("%14.3f", t.wall);
    std::printf("\n%-22s", "wall ms per pass");
    for (const Timing& t : timings) std::printf("%14.2f", 1000.0 * t.wall / kPasses);
    std::printf("\nper pass, ms (share of the wall time)\n");
    for (int k = 0; k < kPhaseCount; ++k) {
        std::printf("%-22s", kPhases[k]);
        for (const Timing& t : timings)
            std::printf("%7.2f (%4.1f%%)", 1000.0 * t.phase[k] / kPasses, 100.0 * t.phase[k] / t.wall);
        std::printf("\n");
    }
    std::printf("%-22s", "outside the LU");
    for (const Timing& t : timings) std::printf("%13.1f%%", 100.0 * (t.wall - lu(t)) / t.wall);
    std::printf("\n");
    for (std::size_t r = 1; r < timings.size(); ++r) {
        const double n = static_cast<double>(timings[r].order) / static_cast<double>(timings[r - 1].order);
        std::printf("growth %d -> %d regions: n1 squared %.2f, LU %.2f, wall %.2f;", ladder[r - 1], ladder[r],
                    n * n, lu(timings[r]) / std::max(lu(timings[r - 1]), 1e-9), timings[r].wall / timings[r - 1].wall);
        for (int k = 0; k < kPhaseCount; ++k)
            std::printf(" %s %.2f%s", kPhases[k], timings[r].phase[k] / std::max(timings[r - 1].phase[k], 1e-9),
                        k + 1 < kPhaseCount ? "," : "\n");
    }
    std::printf("costliest routines: not named (the CPU report times phases, not routines)\n");
    if (smoke) return 0;

    const Timing serial = best(30, scale, {"servants = no ;"}, 2);
    const Timing parallel = best(30, scale, {"servants = 2 ;"}, 2);
    if (!serial.ok || !parallel.ok) return 1;
    std::printf("servants on 30 regions, three calculations: serial %.3f s, two servants %.3f s, speed-up %.2f"
                " (ideal 2.00), processors available %d\n",
                serial.wall, parallel.wall, serial.wall / parallel.wall, processorsAvailable());
    return 0;
}
