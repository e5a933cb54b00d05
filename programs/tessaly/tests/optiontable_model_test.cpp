// The option table on tessaly's shipped example (Euler 2-4-6 extrapolated)
// run as a process: the rows of the library's table of debug switches that
// state a bound on a large model's results, each against the run without
// it and held to that bound, and the rows that fail a run on purpose, as
// the toys' table checks them (standin/toysim/tests/support/optiontable.hpp).
// Each bounded row prints its largest differences beside its bound.  By
// hand, with the rest of the table:
//
//     ctest --test-dir build -R OptionTable
#include <gtest/gtest.h>

#include "services/tests/support/buildkind.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/optiontable.hpp"

namespace {

class TessalyOptionTable : public services::testing::RunFixture {};

TEST_F(TessalyOptionTable, BoundedAndFaultRowsEndAsTheirSwitchSays)
{
    if (services::testing::kAddressSanitizer) GTEST_SKIP() << "the option table runs in the plain build";
    using namespace toysim::testing;
    walkShard(ToyProgram{ZV_TESSALY, ZV_TESSALY_EXAMPLE, "tessaly"}, tempPath("table"),
              TableShard{"largemodel", "euler", {}, largeModelRow, true});
}

}  // namespace
