/*
 * Checks how pqpop settles a program's switches and statement counts from the options that skip
 * parts of a run. Each case goes through settle, which works on copies, so the rows of a table
 * cannot affect one another. Two tests compare the settled values row by row; the other two cover
 * the one combination that is refused and its accepted neighbours, using the returned error and
 * the terminal text.
 */
#include "multistep/runswitches.hpp"

#include <gtest/gtest.h>

#include "services/tests/support/run_fixture.hpp"

namespace {

using multistep::pqpop;
using multistep::RunSwitches;
using multistep::SkipOptions;
using multistep::StatementCounts;
using services::ErrMsg;

class PqpopTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
};

// A simulating program: equations, simulation and updates on.
RunSwitches simulating()
{
    RunSwitches s;
    s.equations = s.simulation = s.updates = 1;
    return s;
}

// pqpop on copies of the switches and counts.
struct Settled {
    // Holds the input before the call and the result after it, since pqpop changes the switches
    // and counts in place.
    RunSwitches s;
    StatementCounts n;
    ErrMsg err;
};
Settled settle(const RunSwitches& in, std::int32_t approximate, const SkipOptions& options,
               const StatementCounts& counts = {})
{
    Settled r{in, counts, {}};
    pqpop(r.s, approximate, options, r.n, r.err);
    return r;
}

TEST_F(PqpopTest, CountsAreAdjustedAndSwitchedOffByTheirOptions)
{
    struct Case {
        const char* what;
        SkipOptions options;
        StatementCounts in;
        std::int32_t displays, writes, assertions;   // switches
        std::int32_t displayCount, writeCount, assertionCount;
    };
    // With these counts no displays are left even without an option, so "adjusted" and "nds"
    // expect the same row. Writes and assertions stay at 3 and 1 until "nwr" or "nas" clears both
    // the count and the switch.
    const StatementCounts counts{2, 1, 3, 1, 2, 4, 1, 1, 1, 0};
    const Case cases[] = {
        {"adjusted", {}, counts, 0, 1, 1, 0, 3, 1},
        {"nds", {.nds = 1}, counts, 0, 1, 1, 0, 3, 1},
        {"nwr", {.nwr = 1}, counts, 0, 0, 1, 0, 0, 1},
        {"nas", {.nas = 1}, counts, 0, 1, 0, 0, 3, 0},
        {"displays left", {}, {3, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0, 2, 0, 0},
        {"transfers alone make writes", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, 1, 0, 0, 0, 0},
        {"nwr beats transfers", {.nwr = 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [s, n, err] = settle(simulating(), 0, c.options, c.in);
        EXPECT_OK(err);
        EXPECT_EQ(s.displays, c.displays);
        EXPECT_EQ(s.writes, c.writes);
        EXPECT_EQ(s.assertions, c.assertions);
        EXPECT_EQ(n.displays, c.displayCount);
        EXPECT_EQ(n.writes, c.writeCount);
        EXPECT_EQ(n.assertions, c.assertionCount);
    }
}

// Each stage needs the one before it: "neq" also turns off simulation and updates, and "nsm" turns
// off updates but keeps equations. "nud" clears only the final updates. Without a choice, the CPU
// report is on when nothing is simulated and off otherwise; 'y' or 'n' overrides that.
TEST_F(PqpopTest, EquationsSimulationAndUpdatesNarrowDown)
{
    struct Case {
        const char* what;
        RunSwitches in;
        SkipOptions options;
        std::int32_t equations, simulation, updates, finalUpdates, cpu, withoutSimulation;
    };
    RunSwitches data;   // a data program: nothing on
    RunSwitches eqOnly;
    // Reaches the same row as "nsm" from the program's side: equations without a simulation,
    // though no option was given.
    eqOnly.equations = 1;
    const Case cases[] = {
        {"simulating", simulating(), {}, 1, 1, 1, 1, 0, 0},
        {"simulating, cpu y", simulating(), {.cpu = 'y'}, 1, 1, 1, 1, 1, 0},
        {"neq", simulating(), {.neq = 1}, 0, 0, 0, 0, 1, 0},
        {"nsm", simulating(), {.nsm = 1}, 1, 0, 0, 0, 1, 1},
        {"nsm, cpu n", simulating(), {.nsm = 1, .cpu = 'n'}, 1, 0, 0, 0, 0, 1},
        {"nud", simulating(), {.nud = 1}, 1, 1, 1, 0, 0, 0},
        {"data program", data, {}, 0, 0, 0, 0, 1, 0},
        {"data program, cpu n", data, {.cpu = 'n'}, 0, 0, 0, 0, 0, 0},
        {"equations, no simulation", eqOnly, {}, 1, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [s, n, err] = settle(c.in, 0, c.options);
        EXPECT_OK(err);
        EXPECT_EQ(s.equations, c.equations);
        EXPECT_EQ(s.simulation, c.simulation);
        EXPECT_EQ(s.updates, c.updates);
        EXPECT_EQ(s.finalUpdates, c.finalUpdates);
        EXPECT_EQ(s.cpuReport, c.cpu);
        EXPECT_EQ(s.equationsWithoutSimulation, c.withoutSimulation);
    }
}

TEST_F(PqpopTest, ApproximateRunWithoutFinalUpdatesIsRefused)
{
    // Both conditions are needed: the approximate run (1) and final updates skipped while the
    // simulation stays on.
    const auto r = settle(simulating(), 1, {.nud = 1});
    EXPECT_TRUE(r.err.startsWith("E-Must do final updates when are complementarities"));
    EXPECT_TRUE(terminalHas(" %% You must do final updates for models containing Complementarity statements."));
    EXPECT_TRUE(terminalHas(R"(   [Remove "nud = yes ;" from your Command file if it is there.])"));
    EXPECT_TRUE(terminalHas("PQPOP"));
}

TEST_F(PqpopTest, NudIsAcceptedWithoutTheApproximateRunOrWithoutSimulation)
{
    // Each row takes away one condition of the refusal. In the second, "nsm" switches the
    // simulation off, so "nud" is harmless even with an approximate run.
    const struct {
        const char* what;
        RunSwitches in;
        std::int32_t approximate;
        SkipOptions options;
    } cases[] = {
        {"no approximate run", simulating(), 0, {.nud = 1}},
        {"no simulation", simulating(), 1, {.nsm = 1, .nud = 1}},
        {"with final updates", simulating(), 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_OK(settle(c.in, c.approximate, c.options).err);
    }
    EXPECT_FALSE(terminalHas("You must do final updates"));
}

}  // namespace
