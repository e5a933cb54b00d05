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

// As on toysim: single-precision solves, a few units of the seventh figure.
constexpr double kSolveTolerance = 1e-5;

struct Shard {
    std::string name;
    std::string method;
    bool (*keep)(const DebugSwitch&);
};

// A shard's name stands for it in the test's name and its reports.
void PrintTo(const Shard& shard, std::ostream* out) { *out << shard.name; }

class CpOptionTable : public services::testing::RunFixture, public ::testing::WithParamInterface<Shard> {};

TEST_P(CpOptionTable, RowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    const Shard& shard = GetParam();
    TableWalk w;
    w.toy = ToyProgram{ZV_TOYCP, ZV_TOYCP_EXAMPLE, "toycp"};
    w.folder = tempPath(shard.name);
    for (const TableMethod& m : tableMethods())
        if (m.name == shard.method) w.method = m;
    w.tolerance = kSolveTolerance;
    walkRows(w, tableRows(shard.keep));
}

INSTANTIATE_TEST_SUITE_P(Toycp, CpOptionTable,
                         ::testing::Values(Shard{"reports", "euler", reportRow}, Shard{"solve_johansen", "johansen", solveRow},
                                           Shard{"solve_euler", "euler", solveRow},
                                           Shard{"solve_midpoint", "midpoint", solveRow},
                                           Shard{"solve_gragg", "gragg", solveRow}),
                         [](const ::testing::TestParamInfo<Shard>& info) { return info.param.name; });

}  // namespace
