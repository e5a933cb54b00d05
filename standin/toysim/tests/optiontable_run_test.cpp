// The option table on toysim: every row of the library's table of debug
// switches that toysim's runs reach, written as "debug options = n ;" in
// the shipped example and run as a process against the same method's run
// without it (standin/toysim/tests/support/optiontable.hpp says what each
// row must show).  Options that only add reports run the example's Euler
// 2-4-6; the switches of the solve and the multi-step code run Johansen,
// Euler, midpoint and Gragg; those only automatic accuracy reaches run under
// it; the room shortage of debug option 109 runs with arrays too small for
// the first decomposition; the switches the servant and pause code reads run
// again with "servants = 2 ;".  The complementarity rows run on toycp
// (standin/toycp/tests/optiontable_run_test.cpp).  The whole table runs
// every time (nothing is sampled); by hand:
//
//     ctest --test-dir build -R OptionTable
//
// Plain build only: under the sanitizers a run takes many times as long.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/debugswitches.hpp"
#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/optiontable.hpp"

namespace {

using namespace toysim::testing;
using services::DebugEffect;
using services::DebugSwitch;

bool has(const DebugSwitch& s, std::uint8_t scope) { return (s.scope & scope) != 0; }

// Reached by toysim's runs as they are: no complementarity, no servant,
// no automatic accuracy asked for.
bool plainRow(const DebugSwitch& s)
{
    return !has(s, services::kScopeComplementarity | services::kScopeAutomaticAccuracy);
}

class OptionTable : public services::testing::RunFixture, public ::testing::WithParamInterface<TableShard> {};

TEST_P(OptionTable, RowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    walkShard(ToyProgram{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE}, tempPath(GetParam().name), GetParam());
}

bool reportRow(const DebugSwitch& s)
{
    return plainRow(s) && (s.effect == DebugEffect::report || s.effect == DebugEffect::pause ||
                           s.effect == DebugEffect::fault);
}
bool solveRow(const DebugSwitch& s) { return plainRow(s) && s.effect == DebugEffect::solve; }
bool automaticRow(const DebugSwitch& s)
{
    return has(s, services::kScopeAutomaticAccuracy) && !has(s, services::kScopeComplementarity);
}
bool largeModelSolveRow(const DebugSwitch& s)
{
    return has(s, services::kScopeLargeModel) && s.effect == DebugEffect::solve;
}
// A servant run takes seconds: the servant rows run in two halves side by
// side.
bool servantRow(const DebugSwitch& s) { return has(s, services::kScopeServants); }
bool servantRowLow(const DebugSwitch& s) { return servantRow(s) && s.number < 142; }
bool servantRowHigh(const DebugSwitch& s) { return servantRow(s) && s.number >= 142; }
bool stopRow(const DebugSwitch& s) { return plainRow(s) && s.effect == DebugEffect::stop; }

TableShard solveShard(const std::string& m) { return {"solve_" + m, m, {}, solveRow}; }

INSTANTIATE_TEST_SUITE_P(
    Toysim, OptionTable,
    ::testing::Values(TableShard{"reports", "euler", {}, reportRow}, solveShard("johansen"), solveShard("euler"),
                      solveShard("midpoint"), solveShard("gragg"),
                      TableShard{"automatic", "euler", {"automatic accuracy = yes ;"}, automaticRow},
                      TableShard{"roomshortage_euler", "euler", {"start with MMNZ = 40 ;"}, largeModelSolveRow},
                      TableShard{"roomshortage_gragg", "gragg", {"start with MMNZ = 40 ;"}, largeModelSolveRow},
                      TableShard{"servants_a", "euler", {"servants = 2 ;"}, servantRowLow},
                      TableShard{"servants_b", "euler", {"servants = 2 ;"}, servantRowHigh},
                      TableShard{"stops", "euler", {}, stopRow}),
    [](const ::testing::TestParamInfo<TableShard>& info) { return info.param.name; });

}  // namespace
