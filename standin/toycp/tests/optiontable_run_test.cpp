// The option table's complementarity rows on toycp: the rows of the
// library's table of debug switches that only a model with
// complementarities reaches, written as "debug options = n ;" in toycp's
// shipped example and run as a process against the same method's run
// without it (standin/toysim/tests/support/optiontable.hpp says what each
// row must show).  The reports run the example's Euler; the switches of the
// approximate and accurate runs run Johansen, Euler, midpoint and Gragg.
// The whole table runs every time; by hand, with toysim's rows:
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

bool complementarityRow(const DebugSwitch& s) { return (s.scope & services::kScopeComplementarity) != 0; }
bool reportRow(const DebugSwitch& s) { return complementarityRow(s) && s.effect != DebugEffect::solve; }
bool solveRow(const DebugSwitch& s) { return complementarityRow(s) && s.effect == DebugEffect::solve; }

class CpOptionTable : public services::testing::RunFixture, public ::testing::WithParamInterface<TableShard> {};

TEST_P(CpOptionTable, RowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    walkShard(ToyProgram{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"}, tempPath(GetParam().name), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Toycp, CpOptionTable,
                         ::testing::Values(TableShard{"reports", "euler", {}, reportRow},
                                           TableShard{"solve_johansen", "johansen", {}, solveRow},
                                           TableShard{"solve_euler", "euler", {}, solveRow},
                                           TableShard{"solve_midpoint", "midpoint", {}, solveRow},
                                           TableShard{"solve_gragg", "gragg", {}, solveRow}),
                         [](const ::testing::TestParamInfo<TableShard>& info) { return info.param.name; });

}  // namespace
