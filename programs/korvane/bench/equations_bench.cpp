// korvane's equation phase, every equation driver (m00013 to m00026), on synthdb's ladder
// of data base sizes, (REG, TRD, FAC) from (3, 4, 3) to (140, 65, 8), float
// mode from (40, 40, 8) on (the ladder the statement passes' benchmark and
// the data programs' ladder use).  Per rung the statement passes run in
// this process with every read and formula carried out; the tables they
// leave (set sizes, subset mappings, every coefficient) are taken into a
// hand-made run of the equation drivers, each variable and equation sized
// from the manifest's simulation tables, on the Statement file of the
// simulating pair axwrite writes, positioned at "BEQS".
//
// Measured in the same run (the machines running this are shared, so only
// ratios mean anything):
//   - the wall time of each driver, as a ratio to a plain pqanz2 feed of the
//     same triplets (the driver's nonzeros, row by row) from a buffer;
//   - the wall time of every submatrix routine (its loops and its rows'
//     pqanz2 calls), the five slowest named;
//   - apart: the routines of the three equations whose blocks grow as
//     REG^2 x TRD (regionalincome, importdemand, transtechange), and the
//     clear of LRW over 1..NCP(v) that the frame makes before each merging
//     routine, timed as a clear of that length of the same store.
// --smoke runs the smallest rung (CTest does this); the tables go to the
// standard output, the per-driver ratios also into the benchmark's counters.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "linear/generated.hpp"
#include "linear/pqmnz.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/bench/ladder.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/fileclose.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using Clock = std::chrono::steady_clock;

bool gSmoke = false;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

using korvane::bench::kLadder;
using korvane::bench::Rung;

// The hand-made run's tables: korvane's sets and subsets, mapping slots
// per subset before the pass's mappings are placed after them, and room
// for every equation of the manifest.
constexpr std::int32_t kSets = 61;
constexpr std::int32_t kSubsets = 76;
constexpr std::int32_t kSlots = 8;
constexpr std::int32_t kEquations = 150;
// The nonzero arrays hold every entry of one driver in memory (they are
// emptied before each): a driver that fills them has the rung measured
// again with twice the room, up to the largest.
constexpr std::int32_t kFirstNonzeroRoom = 1 << 22;
constexpr std::int32_t kLargestNonzeroRoom = 1 << 28;

// The equations whose blocks grow as REG^2 x TRD.
const std::set<std::string_view> kSquareBlocks = {"regionalincome", "importdemand", "transtechange"};

const std::vector<const driver::EquationDriver*>& measuredDrivers()
{
    return korvane::testing::builtEquationDrivers();
}

// ---- Each routine timed through a stand-in in the drivers' table copies ----

struct RoutineTime {
    driver::SubmatrixFn real = nullptr;
    std::string tag, variable, equation;
    std::int32_t variableNumber = 0;
    bool merging = false;
    double seconds = 0;
};

std::map<std::int32_t, RoutineTime> gRoutines;   // by submatrix number

void timedRoutine(driver::SubmatrixCall& call, driver::SubmatrixRows& out)
{
    RoutineTime& t = gRoutines.at(call.row.number);
    const auto begin = Clock::now();
    t.real(call, out);
    t.seconds += seconds(begin);
}

// The drivers' tables with every routine replaced by timedRoutine, which
// calls the real one: the frame, the records and the order stay the same.
struct TimedDrivers {
    std::vector<std::vector<driver::EquationRow>> rows;
    std::vector<driver::EquationDriver> drivers;

    TimedDrivers()
    {
        for (const driver::EquationDriver* d : measuredDrivers()) {
            std::vector<driver::EquationRow> copy(d->rows.begin(), d->rows.end());
            std::string_view equation;
            for (driver::EquationRow& r : copy) {
                if (r.kind == driver::EquationRowKind::equation) equation = r.name;
                if (r.kind != driver::EquationRowKind::routine) continue;
                gRoutines[r.number] = {r.routine, r.tag().data(), std::string(r.name), std::string(equation),
                                       r.variable, r.merging, 0.0};
                r.routine = &timedRoutine;
            }
            rows.push_back(std::move(copy));
        }
        for (std::size_t k = 0; k < rows.size(); ++k)
            drivers.push_back({measuredDrivers()[k]->tag, rows[k], measuredDrivers()[k]->subsets});
    }
};

// ---- One rung ----

struct DriverTime {
    std::string tag;
    double seconds = 0;
    double plain = 0;   // the plain pqanz2 feed of its triplets
    std::int32_t nonzeros = 0;
};

struct Measured {
    std::vector<DriverTime> drivers;
    std::map<std::int32_t, RoutineTime> routines;
    std::map<std::int32_t, double> clears;   // merging routines' LRW clear, by submatrix
    std::string failure;
};

// The plain feed: the triplets of nonzeros first..last (1-based) of the
// nonzero arrays copied into a buffer, then handed to pqanz2 one row at a
// time with no bases, as a routine's sink hands its rows; the seconds of
// the feed.
double plainFeed(std::int32_t first, std::int32_t last, services::ErrMsg& err)
{
    auto& nz = linear::pqmnz();
    std::vector<float> value;
    std::vector<std::int32_t> row, column;
    for (std::int32_t k = first; k <= last; ++k) {
        value.push_back(nz.eqcoef(k));
        row.push_back(nz.eqrow(k));
        column.push_back(nz.eqcol(k));
    }
    const std::int32_t kept = nz.eqnz;
    nz.eqnz = first - 1;
    linear::AssemblyContext cx;
    std::int32_t lhs = 0, rhs = 0;
    const auto begin = Clock::now();
    for (std::size_t at = 0; at < value.size() && !err.isError();) {
        std::size_t end = at;
        while (end < value.size() && row[end] == row[at]) ++end;
        std::int32_t count = static_cast<std::int32_t>(end - at);
        linear::pqanz2(cx, count, row[at], std::span<const float>(value).subspan(at),
                       std::span<const std::int32_t>(column).subspan(at), 0, 0, lhs, rhs, false, err);
        at = end;
    }
    const double s = seconds(begin);
    benchmark::DoNotOptimize(lhs);
    nz.eqnz = kept;
    return s;
}

// The frame's clear of LRW over 1..ncp, timed over enough repeats to read.
double lrwClearSeconds(std::int32_t ncp)
{
    auto& lrw = tables::hsinc5b().lrw;
    const std::int32_t repeats = std::max(1, 1000000 / std::max(ncp, 1));
    const auto begin = Clock::now();
    for (std::int32_t k = 0; k < repeats; ++k) {
        std::fill(lrw.data(), lrw.data() + ncp, 0);
        benchmark::ClobberMemory();
    }
    return seconds(begin) / repeats;
}

class EquationLadder : public korvane::testing::StatementPasses {
public:
    void TestBody() override {}
    void open() { SetUp(); }
    void close() { TearDown(); }

    Measured runRung(const Rung& r, bool first)
    {
        Measured m;
        if (!first) startRun();
        writeBase("micro", korvane::bench::synthOptions(r));
        if (HasFailure()) return fail(m, "synthdb failed");
        std::vector<driver::testing::ProbedPass> passes;
        if (runPasses(driver::testing::LockstepMode::everyFormulaCarriedOut, korvane::testing::everyCoefficient(),
                      passes) != 0 ||
            passes.empty())
            return fail(m, "the statement passes failed:\n" + terminalText());
        const driver::testing::ProbedPass pass = passes.back();
        passes.clear();
        std::string output;
        if (!korvane::testing::writeSimulatingPair(korvane::testing::gatherSimulationTables(tempPath("tables")),
                                                   tempPath("pair"), tempDir(), output))
            return fail(m, "axwrite failed:\n" + output);
        if (!handRun(pass)) return m.failure.empty() ? fail(m, "the hand-made run's tables") : m;
        for (std::int32_t room = kFirstNonzeroRoom;; room *= 2) {
            services::ErrMsg err;
            linear::allmnz2(linear::pqmnz().eqcoef.allocated() ? "d" : "p", room, room, room, err);
            if (err.isError()) return fail(m, "no room for " + std::to_string(room) + " nonzeros");
            m = Measured{};
            bool full = false;
            measure(m, full);
            if (!full || room >= kLargestNonzeroRoom) break;
        }
        return m;
    }

private:
    static Measured& fail(Measured& m, const std::string& why)
    {
        m.failure = why;
        return m;
    }

    // The pass's tables in a hand-made run of the equation drivers.
    bool handRun(const driver::testing::ProbedPass& pass)
    {
        startRun();
        services::ErrMsg err;
        korvane::testing::installHandRun(std::vector<std::int32_t>(kSets, 2), kSubsets, kSlots, err);
        if (!err.isError()) tables::allvc(korvane::kNumVariables + 1, err);
        if (!err.isError()) tables::alleq(kEquations + 1, err);
        if (err.isError()) return false;
        korvane::testing::nameElementsByPosition();
        auto& r = tables::hsinc5();
        std::set<std::int32_t> used;
        for (const driver::EquationDriver* d : measuredDrivers())
            for (const driver::SubsetUse& u : d->subsets) {
                r.ssltsn(u.subset) = u.small;
                r.ssbgsn(u.subset) = u.big;
                used.insert(u.subset);
            }
        korvane::testing::takePassSizes(pass, kSets);
        korvane::testing::takePassMappings(pass, kSubsets, kSubsets * kSlots, [&used](std::int32_t subset) {
            return korvane::testing::PassSubset{true, used.count(subset) != 0 ? tables::hsinc5().ssltsn(subset) : 0};
        }, err);
        if (err.isError()) return false;
        korvane::testing::allocateEveryCoefficient();
        korvane::testing::takePassValues(pass);
        if (HasFailure() || !korvane::testing::layoutFromManifest()) return false;
        auto& h1 = tables::hsinc1();
        h1.echo1 = false;
        h1.kzc = 0;
        h1.fmrhsc = 0;
        return true;
    }

    // The drivers timed; `full` when one filled the nonzero arrays.
    void measure(Measured& m, bool& full)
    {
        static TimedDrivers timed;
        for (auto& [subm, t] : gRoutines) t.seconds = 0;
        const int unit = attachFile(tempPath("pair/korvane.axs"), services::FileStatus::Old,
                                    services::FileAction::Read, services::FileForm::Unformatted);
        services::ErrMsg err;
        korvane::testing::positionAtEquations(unit, err);
        if (err.isError()) return void(fail(m, std::string(err.text())));
        driver::EquationArguments args;
        args.equations = 1;
        args.step = 1;
        args.passCount = 1;
        args.calculations = 1;
        auto& nz = linear::pqmnz();
        nz.eqnz = 0;
        for (const driver::EquationDriver& d : timed.drivers) {
            nz.eqnz = 0;
            const std::int32_t first = 1;
            const auto begin = Clock::now();
            driver::runEquationDriver(d, korvane::storage(), args, err);
            const double s = seconds(begin);
            // A row past the room goes to the work file, which this run has
            // not: the room is short when less than a row batch is left.
            if (nz.eqnz + tables::hsinc5b().mco > nz.minmmnz) {
                full = true;
                fail(m, std::string(d.tag) + " fills the nonzero arrays");
                break;
            }
            if (err.isError()) return void(fail(m, std::string(d.tag) + ": " + std::string(err.trimmed())));
            DriverTime t{std::string(d.tag), s, 0.0, nz.eqnz - first + 1};
            t.plain = plainFeed(first, nz.eqnz, err);
            if (err.isError()) return void(fail(m, "plain feed: " + std::string(err.text())));
            m.drivers.push_back(t);
        }
        m.routines = gRoutines;
        for (const auto& [subm, t] : gRoutines)
            if (t.merging) m.clears[subm] = lrwClearSeconds(tables::hsinc1().ncp(t.variableNumber));
        services::ErrMsg closing;
        services::clseq(unit, "keep", closing);
    }
};

void print(const Rung& r, const Measured& m)
{
    std::printf("\nREG %d, TRD %d, FAC %d%s (times in ms; ratios to the plain pqanz2 feed of the driver's triplets)\n",
                r.reg, r.trd, r.fac, r.floatMode ? " (float)" : "");
    double plainAll = 0;
    for (const DriverTime& d : m.drivers) {
        std::printf("  %s %10.3f ms  %9d nonzeros  plain feed %8.3f ms  %8.1f x\n", d.tag.c_str(), d.seconds * 1e3,
                    d.nonzeros, d.plain * 1e3, d.seconds / std::max(d.plain, 1e-9));
        plainAll += d.plain;
    }
    const double ref = std::max(plainAll, 1e-9);
    std::vector<RoutineTime> slowest;
    for (const auto& [subm, t] : m.routines) slowest.push_back(t);
    std::sort(slowest.begin(), slowest.end(),
              [](const RoutineTime& a, const RoutineTime& b) { return a.seconds > b.seconds; });
    if (slowest.size() > 5) slowest.resize(5);
    std::printf("  slowest routines (ratios to the plain feed of all eight drivers' triplets):\n");
    for (const RoutineTime& t : slowest)
        std::printf("    %s %-10s in %-16s %10.3f ms  %8.2f x\n", t.tag.c_str(), t.variable.c_str(),
                    t.equation.c_str(), t.seconds * 1e3, t.seconds / ref);
    std::printf("  the REG^2 x TRD blocks:\n");
    for (const auto& [subm, t] : m.routines)
        if (kSquareBlocks.count(t.equation) != 0)
            std::printf("    %s %-10s in %-16s %10.3f ms  %8.2f x\n", t.tag.c_str(), t.variable.c_str(),
                        t.equation.c_str(), t.seconds * 1e3, t.seconds / ref);
    std::printf("  the merging routines' LRW clears (over NCP(v), before the routine's rows):\n");
    for (const auto& [subm, clear] : m.clears) {
        const RoutineTime& t = m.routines.at(subm);
        std::printf("    %s %-10s NCP %9d  clear %10.3f us  routine %10.3f ms  %8.2f x\n", t.tag.c_str(),
                    t.variable.c_str(), tables::hsinc1().ncp(t.variableNumber), clear * 1e6, t.seconds * 1e3,
                    clear / ref);
    }
    std::fflush(stdout);
}

EquationLadder* gLadder = nullptr;
bool gFirst = true;

void BM_EquationPhase(benchmark::State& st, Rung r)
{
    Measured m;
    for (auto _ : st) {
        m = gLadder->runRung(r, gFirst);
        gFirst = false;
        double total = 0;
        for (const DriverTime& d : m.drivers) total += d.seconds;
        st.SetIterationTime(std::max(total, 1e-9));
    }
    if (!m.failure.empty()) return st.SkipWithError(m.failure.c_str());
    double plain = 0, total = 0;
    for (const DriverTime& d : m.drivers) {
        st.counters[d.tag + "_vs_pqanz2"] = d.seconds / std::max(d.plain, 1e-9);
        plain += d.plain;
        total += d.seconds;
    }
    st.counters["vs_pqanz2"] = total / std::max(plain, 1e-9);
    print(r, m);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = korvane::bench::withoutSmoke(argc, argv, gSmoke);
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    for (const Rung& r : kLadder) {
        const std::string name = "EquationPhase/" + std::to_string(r.reg) + "x" + std::to_string(r.trd) + "x" +
                                 std::to_string(r.fac) + (r.floatMode ? "/float" : "");
        benchmark::RegisterBenchmark(name.c_str(), BM_EquationPhase, r)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (gSmoke) break;
    }
    EquationLadder ladder;
    ladder.open();
    gLadder = &ladder;
    const auto ran = benchmark::RunSpecifiedBenchmarks();
    ladder.close();
    benchmark::Shutdown();
    return ran == 0 || ::testing::Test::HasFailure() ? 1 : 0;
}
