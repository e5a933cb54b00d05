// korvane's statement passes on synthdb's ladder of data base sizes, (REG,
// TRD, FAC) from (3, 4, 3) to (140, 65, 8), float mode from (40, 40, 8) on:
// the drivers and storage run in this process as the statement-pass tests
// run them, with every read and formula of pass 1 carried out.
//
// Per rung, measured in the same run (the machines running this are
// shared, so only ratios mean anything):
//   - the wall time of each driver in pass 1, as a ratio to a plain loop
//     that reads every value of every array the base supplies once;
//   - the wall time of each of the 363 formula routines, run once more on
//     the pass's own arrays after its last driver, and the five slowest
//     named;
//   - the routines whose cost grows with the square of set 7 (the factor
//     and stage sums of s00245 to s00252 and the B and C forms of the four
//     endowment groups, whose factors stay inside their sums), each time
//     also gathered into one table across the rungs, so their growth along
//     the ladder shows.
// --smoke runs the smallest rung (CTest does this); the table goes to the
// standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/routines.hpp"
#include "programs/korvane/bench/ladder.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

bool gSmoke = false;

using korvane::bench::kLadder;
using korvane::bench::Rung;

// The coefficients the base supplies (read by the data statements).
constexpr std::int32_t kRead[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,  16, 17,
                                  18, 19, 20, 21, 22, 23, 24, 25, 92, 105, 106, 107, 108, 109, 110};

// The routines quadratic in set 7.
struct Quadratic {
    driver::RoutineFn routine;
    const char* tag;
};
constexpr Quadratic kQuadratic[] = {
    {&korvane::s00245, "S00245"}, {&korvane::s00246, "S00246"}, {&korvane::s00248, "S00248"},
    {&korvane::s00249, "S00249"}, {&korvane::s00251, "S00251"}, {&korvane::s00252, "S00252"},
    {&korvane::s00254, "S00254"}, {&korvane::s00255, "S00255"}, {&korvane::s00257, "S00257"},
    {&korvane::s00258, "S00258"}, {&korvane::s00260, "S00260"}, {&korvane::s00261, "S00261"},
    {&korvane::s00263, "S00263"}, {&korvane::s00264, "S00264"},
};
constexpr std::size_t kQuadraticCount = sizeof(kQuadratic) / sizeof(kQuadratic[0]);

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct RoutineTime {
    std::string tag, name;
    double seconds = 0;
};

struct Measured {
    std::array<double, 12> drivers{};   // m00001 to m00012
    double plainLoop = 0;
    std::vector<RoutineTime> routines;
    std::array<double, kQuadraticCount> quadratic{};
    std::array<std::string, kQuadraticCount> quadraticName{};
    std::string routineFailure;
};

class KorvaneStatementsBench : public korvane::testing::StatementPasses {
protected:
    // The plain loop and the routines, after pass 1's last driver: the
    // arrays and set sizes are the pass's own.
    void afterPassOne(Measured& m)
    {
        volatile float sink = 0;
        const auto begin = Clock::now();
        for (const std::int32_t csno : kRead) {
            const auto& a = korvane::storage().real(csno);
            float s = 0;
            for (std::int64_t k = 0; k < a.size(); ++k) s += a.data()[k];
            sink = sink + s;
        }
        m.plainLoop = seconds(begin);

        // One record group per formula, on a unit of its own for the while.
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 363; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("routines.axs");
        if (!b.write(path)) return void(m.routineFailure = "no statement file");
        const int unit =
            attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        std::int32_t& statementUnit = blocks::pqun1()(blocks::un1::kAuxStatement);
        const std::int32_t kept = statementUnit;
        statementUnit = unit;
        int k = 0;
        for (const driver::DriverTable& d : korvane::driverTables()) {
            for (const driver::StatementRow& row : d.rows) {
                if (row.kind != driver::StatementKind::formula && row.kind != driver::StatementKind::guardedFormula)
                    continue;
                char tag[16];
                std::snprintf(tag, sizeof tag, "S%05d", ++k);
                services::ErrMsg err;
                const auto start = Clock::now();
                row.routine(unit, 'y', err);
                m.routines.push_back({tag, std::string(row.name), seconds(start)});
                for (std::size_t q = 0; q < kQuadraticCount; ++q) {
                    if (row.routine != kQuadratic[q].routine) continue;
                    m.quadratic[q] = m.routines.back().seconds;
                    m.quadraticName[q] = std::string(row.name);
                }
                if (err.isError() && m.routineFailure.empty()) m.routineFailure = std::string(tag) + " failed";
            }
        }
        statementUnit = kept;
    }

    Measured runRung(const Rung& r)
    {
        writeBase("micro", korvane::bench::synthOptions(r));
        Measured m;
        std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
        for (std::size_t k = 0; k < entries.size(); ++k) {
            entries[k].run = [this, k, &m](driver::PassArguments& args, services::ErrMsg& err) {
                const bool passOne = blocks::pqprei().inPreliminaryPass == 0;
                const auto begin = Clock::now();
                korvane::drivers()[k].run(args, err);
                if (passOne) m.drivers[k] += seconds(begin);
                if (passOne && k + 1 == korvane::drivers().size() && !err.isError()) afterPassOne(m);
            };
        }
        driver::ProgramDescriptor program = korvane::testing::statementProgram();
        program.drivers = entries;
        std::vector<ProbedPass> passes;
        const int code = run(program, LockstepMode::everyFormulaCarriedOut, passes);
        EXPECT_EQ(code, 0) << terminalText();
        EXPECT_EQ(m.routineFailure, "");
        return m;
    }
};

TEST_F(KorvaneStatementsBench, Ladder)
{
    std::printf("korvane's statement passes, every formula carried out (times in ms; ratios to the plain loop)\n");
    bool first = true;
    std::vector<std::pair<const Rung*, Measured>> done;
    for (const Rung& r : kLadder) {
        if (!first) startRun();
        first = false;
        const Measured m = runRung(r);
        std::printf("\nREG %d, TRD %d, FAC %d%s: plain loop over the base's arrays %.3f ms\n", r.reg, r.trd, r.fac,
                    r.floatMode ? " (float)" : "", m.plainLoop * 1e3);
        const double loop = std::max(m.plainLoop, 1e-9);
        for (std::size_t k = 0; k < m.drivers.size(); ++k)
            std::printf("  M%05zu %10.3f ms  %10.1f x\n", k + 1, m.drivers[k] * 1e3, m.drivers[k] / loop);
        std::vector<RoutineTime> slowest = m.routines;
        std::sort(slowest.begin(), slowest.end(),
                  [](const RoutineTime& a, const RoutineTime& b) { return a.seconds > b.seconds; });
        if (slowest.size() > 5) slowest.resize(5);
        std::printf("  slowest routines:\n");
        for (const RoutineTime& t : slowest)
            std::printf("    %s %-14s %10.3f ms  %10.1f x\n", t.tag.c_str(), t.name.c_str(), t.seconds * 1e3,
                        t.seconds / loop);
        std::printf("  quadratic in set 7:\n");
        for (std::size_t q = 0; q < kQuadraticCount; ++q)
            std::printf("    %s %-14s %10.3f ms  %10.1f x\n", kQuadratic[q].tag, m.quadraticName[q].c_str(),
                        m.quadratic[q] * 1e3, m.quadratic[q] / loop);
        std::fflush(stdout);
        for (std::size_t q = 0; q < kQuadraticCount; ++q)
            EXPECT_NE(m.quadraticName[q], "") << kQuadratic[q].tag << " is in no driver's table";
        done.emplace_back(&r, m);
        if (gSmoke || HasFailure()) break;
    }
    // The quadratic routines along the ladder, in ms per rung.
    std::printf("\nquadratic in set 7 along the ladder (ms; columns REG/TRD/FAC, f = float mode)\n  %-8s", "");
    for (const auto& [r, m] : done) {
        char head[32];
        std::snprintf(head, sizeof head, "%d/%d/%d%s", r->reg, r->trd, r->fac, r->floatMode ? "f" : "");
        std::printf(" %11s", head);
    }
    std::printf("\n");
    for (std::size_t q = 0; q < kQuadraticCount; ++q) {
        std::printf("  %-8s", kQuadratic[q].tag);
        for (const auto& [r, m] : done) std::printf(" %11.3f", m.quadratic[q] * 1e3);
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = korvane::bench::withoutSmoke(argc, argv, gSmoke);
    int nargs = static_cast<int>(args.size());
    ::testing::InitGoogleTest(&nargs, args.data());
    return RUN_ALL_TESTS();
}
