// The first-step left-hand side that the benchmarks take from a run's
// Equations and Environment files is the one the run factorised: toysim
// runs as a process with Johansen's method on its shipped example, and the
// matrix formed from its files has the rows, columns and entries its log
// prints and the toy's equations worked out by hand.
#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/tests/support/aux_fixture.hpp"
#include "auxfiles/tests/support/lhsmatrix.hpp"
#include "standin/toysim/tests/support/reference.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

using namespace toysim::testing;
using Entry = std::tuple<std::int32_t, std::int32_t, double>;   // row, column, value

// A number the log prints after `text`, or -1.
long logged(const std::string& log, const std::string& text)
{
    std::smatch m;
    return std::regex_search(log, m, std::regex(text + R"(\s+(\d+))")) ? std::stol(m[1]) : -1;
}

// The endogenous part of the toy's equations, rows E_x(c,r) then E_y(c),
// columns p_x(c,r) then p_y(c), components with c running fastest:
// p_x(c,r) - PRICE(c) p_y(c) and sum over r of SHR(c,r) p_x(c,r) - p_y(c).
std::vector<Entry> byHand()
{
    const ToyData d = exampleData();
    std::vector<Entry> e;
    for (int r = 0; r < kReg; ++r)
        for (int c = 0; c < kCom; ++c) {
            const int k = c + kCom * r + 1;
            e.emplace_back(k, k, 1.0);
            e.emplace_back(k, kCom * kReg + c + 1, -d.price[static_cast<std::size_t>(c)]);
            const auto& vom = d.vom[static_cast<std::size_t>(c)];
            e.emplace_back(kCom * kReg + c + 1, k, vom[static_cast<std::size_t>(r)] / (vom[0] + vom[1] + vom[2]));
        }
    for (int c = 0; c < kCom; ++c) e.emplace_back(kCom * kReg + c + 1, kCom * kReg + c + 1, -1.0);
    std::sort(e.begin(), e.end());
    return e;
}

class FirstStepMatrix : public auxfiles::testing::AuxRunTest {};

TEST_F(FirstStepMatrix, IsTheLeftHandSideTheJohansenRunFactorised)
{
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    const std::string dir = tempPath("johansen");
    const ToyProcessRun run = runToyProcess(
        toy, dir,
        {"file BASEDATA = basedata.har ;", "log file = toysim.log ;", "updated file BASEDATA = basedata-upd.har ;",
         "updated terminal data = toysim-term.txt ;", "solution file = toysim ;", "verbal description = first step ;",
         "exogenous a_y ;", "rest endogenous ;", "shock a_y = 1 4 ;", "method = johansen ;",
         "equations file = firststep ;", "save environment file firststep ;"},
        true);
    ASSERT_EQ(run.exitCode, 0) << run.log;

    auxfiles::testing::LhsMatrix m;
    std::string why;
    ASSERT_TRUE(auxfiles::testing::equationsLhs(dir + "/firststep.eq4", dir + "/firststep.en4", m, why)) << why;
    EXPECT_EQ(m.rows, logged(run.log, R"(\(Total number of endogenous variables is)")) << run.log;
    EXPECT_EQ(m.columns, m.rows);
    EXPECT_EQ(static_cast<long>(m.value.size()),
              logged(run.log, R"(\(Total number of nonzero entries\s+in the left hand side matrix is)"))
        << run.log;

    std::vector<Entry> got;
    for (std::size_t k = 0; k < m.value.size(); ++k) got.emplace_back(m.row[k], m.column[k], m.value[k]);
    std::sort(got.begin(), got.end());
    const std::vector<Entry> expected = byHand();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(std::get<0>(got[k]), std::get<0>(expected[k])) << k;
        EXPECT_EQ(std::get<1>(got[k]), std::get<1>(expected[k])) << k;
        EXPECT_NEAR(std::get<2>(got[k]), std::get<2>(expected[k]), 1e-6) << k;
    }
}

}  // namespace
