// tessaly's equation routines, every routine of drivers m00012 to m00029,
// on synthdb's ladder of data base sizes, (REG, TRD, FAC) from (3, 4, 3) to
// (140, 65, 8).  Per rung tessaly's statement passes run in this process
// with every formula carried out; the tables they leave (set sizes, subset
// mappings, every coefficient) go into the routine bench of the tests,
// every variable and equation sized from the manifest's simulation tables,
// and each routine runs once through the frame with the real pqanz2.
//
// Measured in the same run (the machines running this are shared, so only
// ratios mean anything): per routine the wall time per entry placed, beside
// the time per entry of a plain copy of the same triplets (value, row,
// column) out of the nonzero arrays into a buffer; the drivers' totals; the
// costliest routines by time, and the families expected to cost most:
// importdemand's nine routines (n2 x n1^2 rows), s00761 to s00763, s00791,
// s00830 to s00836, s00879 to s00884, s00796 and s00805 (two terms each),
// s01238 and s01245.
//
// --smoke runs the smallest rung (CTest does this) and fails when a routine
// reports an error; the tables go to the standard output, the ratios also
// into the benchmark's counters.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/equations.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/tests/support/process_runner.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using tessaly::testing::bench::RoutineBench;
using tessaly::testing::bench::Scope;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Rung {
    std::int32_t reg, trd, fac;
};
constexpr Rung kLadder[] = {{3, 4, 3},   {5, 7, 4},   {10, 12, 5}, {20, 20, 5},
                            {40, 40, 8}, {80, 57, 8}, {140, 65, 8}};

std::vector<const driver::EquationDriver*> measuredDrivers()
{
    return {&tessaly::m00012Table(), &tessaly::m00013Table(), &tessaly::m00014Table(), &tessaly::m00015Table(),
            &tessaly::m00016Table(), &tessaly::m00017Table(), &tessaly::m00018Table(), &tessaly::m00019Table(),
            &tessaly::m00020Table(), &tessaly::m00021Table(), &tessaly::m00022Table(), &tessaly::m00023Table(),
            &tessaly::m00024Table(), &tessaly::m00025Table(), &tessaly::m00026Table(), &tessaly::m00027Table(),
            &tessaly::m00028Table(), &tessaly::m00029Table()};
}

// The routines the tasks name as the costliest, by submatrix number; with
// every routine of importdemand added when the tables are read.
std::set<std::int32_t> namedRoutines()
{
    std::set<std::int32_t> named = {761, 762, 763, 791, 796, 805, 1238, 1245};
    for (std::int32_t s = 830; s <= 836; ++s) named.insert(s);
    for (std::int32_t s = 879; s <= 884; ++s) named.insert(s);
    return named;
}

struct RoutineTime {
    std::int32_t subm = 0;
    std::string tag, variable, equation, driver;
    std::int64_t entries = 0;
    double seconds = 0;
    double copy = 0;   // the plain copy of its triplets
};

struct Measured {
    std::vector<RoutineTime> routines;
    std::int64_t largestNcp = 0;
    std::string failure;
};

// The plain copy: the triplets 1..EQNZ of the nonzero arrays into a
// buffer, the seconds it took (repeated until it reads).
double plainCopy(std::vector<float>& value, std::vector<std::int32_t>& row, std::vector<std::int64_t>& column)
{
    const auto& nz = linear::pqmnz();
    const auto n = static_cast<std::size_t>(nz.eqnz);
    value.resize(n);
    row.resize(n);
    column.resize(n);
    const std::int32_t repeats = static_cast<std::int32_t>(std::max<std::size_t>(1, 100000 / std::max<std::size_t>(n, 1)));
    const auto begin = Clock::now();
    for (std::int32_t r = 0; r < repeats; ++r) {
        for (std::size_t k = 0; k < n; ++k) {
            const auto at = static_cast<std::int32_t>(k + 1);
            value[k] = nz.eqcoef(at);
            row[k] = nz.eqrow(at);
            column[k] = nz.eqcol(at);
        }
        benchmark::ClobberMemory();
    }
    return seconds(begin) / repeats;
}

class EquationLadder : public RoutineBench<driver::testing::ProgramLockstepTest> {
public:
    void TestBody() override {}
    void open()
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
        manifest_ = tessaly::testing::simulatingManifest();
    }
    void close() { TearDown(); }

    Measured runRung(const Rung& r, bool first)
    {
        Measured m;
        if (!first) startRun();
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "tessaly",  "--manifest", ZV_TESSALY_MANIFEST,  "--variant",
                      "micro",     "--reg",    std::to_string(r.reg), "--trd", std::to_string(r.trd),
                      "--fac",     std::to_string(r.fac), "--out", tempDir()};
        start.directory = tempDir();
        const auto synth = services::testing::runProcess(start);
        if (synth.exitCode != 0) return fail(m, "synthdb failed:\n" + synth.output);
        std::vector<driver::testing::ProbedPass> passes;
        if (ProgramLockstepTest::run(tessaly::testing::statementProgram(),
                                     driver::testing::LockstepMode::everyFormulaCarriedOut, passes,
                                     tessaly::testing::everyCoefficient()) != 0 ||
            passes.size() < 2)
            return fail(m, "the statement passes failed:\n" + terminalText());
        const driver::testing::ProbedPass pass = passes.back();
        passes.clear();

        // Room for the longest mapping of the pass in every subset's slots.
        std::int32_t slots = 1;
        for (const auto& [s, positions] : pass.subsets)
            slots = std::max(slots, static_cast<std::int32_t>(positions.size()));
        Scope scope;
        scope.drivers = measuredDrivers();
        scope.slots = slots;
        scope.layoutManifest = manifest_;
        install(scope);
        reset();
        nonzeroRoom_ = 1 << 22;
        fromPass(pass);
        if (::testing::Test::HasFailure()) return fail(m, "the hand-made run's tables");
        m.largestNcp = tables::hsinc5b().mco;
        measure(m);
        return m;
    }

private:
    static Measured& fail(Measured& m, const std::string& why)
    {
        m.failure = why;
        return m;
    }

    // Each routine once, with room for its nonzeros: a routine that fills
    // the nonzero arrays runs again with twice the room.
    void measure(Measured& m)
    {
        std::map<std::int32_t, std::pair<std::string, std::string>> where;   // equation and driver
        for (const driver::EquationDriver* d : scope_.drivers) {
            std::string equation;
            for (const driver::EquationRow& row : d->rows) {
                if (row.kind == driver::EquationRowKind::equation) equation = row.name;
                if (row.kind == driver::EquationRowKind::routine) where[row.number] = {equation, std::string(d->tag)};
            }
        }
        std::vector<float> value;
        std::vector<std::int32_t> rowBuffer;
        std::vector<std::int64_t> column;
        auto& nz = linear::pqmnz();
        for (int subm : routines()) {
            const auto [row, eq] = find(subm);
            RoutineTime t;
            t.subm = subm;
            t.tag = row->tag().data();
            t.variable = std::string(row->name);
            t.equation = where[subm].first;
            t.driver = where[subm].second;
            for (;;) {
                services::ErrMsg err;
                needGroup();   // a new statement file is not the routine's cost
                const auto begin = Clock::now();
                (void)place(subm, err);
                t.seconds = seconds(begin);
                if (err.isError()) return void(fail(m, t.tag + ": " + std::string(err.trimmed())));
                // A row past the room would go to the work file, which this
                // run has not: the room is short when less than a row is left.
                if (nz.eqnz + tables::hsinc5b().mco <= nz.minmmnz) break;
                if (nonzeroRoom_ >= (1 << 28)) return void(fail(m, t.tag + " fills the nonzero arrays"));
                nonzeroRoom_ *= 2;
                linear::allmnz2("d", nonzeroRoom_, nonzeroRoom_, nonzeroRoom_, err);
                if (err.isError()) return void(fail(m, "no room for " + std::to_string(nonzeroRoom_) + " nonzeros"));
            }
            t.entries = nz.eqnz;
            t.copy = plainCopy(value, rowBuffer, column);
            m.routines.push_back(t);
        }
    }

    std::string manifest_;
};

double perEntry(double s, std::int64_t n) { return s * 1e9 / static_cast<double>(std::max<std::int64_t>(n, 1)); }

void printRoutine(const RoutineTime& t, double all)
{
    std::printf("    %s %-12s %-16s %s %10.3f ms %10lld entries %8.1f ns/entry  copy %6.2f ns/entry  %7.1f x  %5.1f %%\n",
                t.tag.c_str(), t.variable.c_str(), t.equation.c_str(), t.driver.c_str(), t.seconds * 1e3,
                static_cast<long long>(t.entries), perEntry(t.seconds, t.entries), perEntry(t.copy, t.entries),
                t.seconds / std::max(t.copy, 1e-12), 100.0 * t.seconds / std::max(all, 1e-12));
}

void print(const Rung& r, const Measured& m)
{
    std::printf("\nREG %d, TRD %d, FAC %d: largest NCP %lld (ns per entry placed; the plain copy of the same "
                "triplets beside it)\n",
                r.reg, r.trd, r.fac, static_cast<long long>(m.largestNcp));
    std::map<std::string, RoutineTime> drivers;
    double all = 0;
    for (const RoutineTime& t : m.routines) {
        RoutineTime& d = drivers[t.driver];
        d.seconds += t.seconds;
        d.copy += t.copy;
        d.entries += t.entries;
        all += t.seconds;
    }
    std::int64_t entries = 0;
    double copy = 0;
    for (const auto& [tag, d] : drivers) {
        std::printf("  %s %10.3f ms %11lld entries %8.1f ns/entry  copy %6.2f ns/entry  %7.1f x\n", tag.c_str(),
                    d.seconds * 1e3, static_cast<long long>(d.entries), perEntry(d.seconds, d.entries),
                    perEntry(d.copy, d.entries), d.seconds / std::max(d.copy, 1e-12));
        entries += d.entries;
        copy += d.copy;
    }
    std::printf("  all %10.3f ms %11lld entries %8.1f ns/entry  copy %6.2f ns/entry  %7.1f x\n", all * 1e3,
                static_cast<long long>(entries), perEntry(all, entries), perEntry(copy, entries),
                all / std::max(copy, 1e-12));
    std::vector<RoutineTime> slowest = m.routines;
    std::sort(slowest.begin(), slowest.end(),
              [](const RoutineTime& a, const RoutineTime& b) { return a.seconds > b.seconds; });
    if (slowest.size() > 12) slowest.resize(12);
    std::printf("  the costliest routines (share of all routines' time):\n");
    for (const RoutineTime& t : slowest) printRoutine(t, all);
    std::printf("  the named families:\n");
    const std::set<std::int32_t> named = namedRoutines();
    double share = 0;
    for (const RoutineTime& t : m.routines)
        if (named.count(t.subm) != 0 || t.equation == "importdemand") {
            printRoutine(t, all);
            share += t.seconds;
        }
    std::printf("  the named families together: %.1f %% of all routines' time\n", 100.0 * share / std::max(all, 1e-12));
    std::fflush(stdout);
}

EquationLadder* gLadder = nullptr;
bool gFirst = true;
bool gFailed = false;

void BM_EquationRoutines(benchmark::State& st, Rung r)
{
    Measured m;
    for (auto _ : st) {
        m = gLadder->runRung(r, gFirst);
        gFirst = false;
        double total = 0;
        for (const RoutineTime& t : m.routines) total += t.seconds;
        st.SetIterationTime(std::max(total, 1e-9));
    }
    if (!m.failure.empty()) {
        gFailed = true;
        return st.SkipWithError(m.failure.c_str());
    }
    double total = 0, copy = 0;
    std::int64_t entries = 0;
    for (const RoutineTime& t : m.routines) {
        total += t.seconds;
        copy += t.copy;
        entries += t.entries;
    }
    st.counters["ns_per_entry"] = perEntry(total, entries);
    st.counters["copy_ns_per_entry"] = perEntry(copy, entries);
    st.counters["vs_copy"] = total / std::max(copy, 1e-12);
    st.counters["entries"] = static_cast<double>(entries);
    print(r, m);
}

}  // namespace

int main(int argc, char** argv)
{
    bool smoke = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--smoke")
            smoke = true;
        else
            args.push_back(argv[i]);
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    for (const Rung& r : kLadder) {
        const std::string name = "EquationRoutines/" + std::to_string(r.reg) + "x" + std::to_string(r.trd) + "x" +
                                 std::to_string(r.fac);
        benchmark::RegisterBenchmark(name.c_str(), BM_EquationRoutines, r)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        if (smoke) break;
    }
    EquationLadder ladder;
    ladder.open();
    gLadder = &ladder;
    const auto ran = benchmark::RunSpecifiedBenchmarks();
    ladder.close();
    benchmark::Shutdown();
    return ran == 0 || gFailed || ::testing::Test::HasFailure() ? 1 : 0;
}
