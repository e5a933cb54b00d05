// Whole simulations of a toy run in this process, the real main program
// and subsystems solving it, on the example's data base with a Command file
// per case, against the hand computation: the cumulative solution and the
// updated data.  Compiled into toysim_tests for toysim and into
// toysimu_tests (ZV_TOY_SIMU) for toysimu, each test executable beside its
// own program's Auxiliary files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/reference.hpp"

#ifndef ZV_TOY_SIMU
#define ZV_TOY_SIMU 0
#endif

namespace {

using toysim::Toy;
using namespace toysim::testing;

constexpr Toy kToy = ZV_TOY_SIMU ? Toy::simu : Toy::sim;
#if ZV_TOY_SIMU
#define ZV_TOY_EXAMPLE ZV_TOYSIMU_EXAMPLE
#define ZV_TOY_PREFIX toysimu
#else
#define ZV_TOY_EXAMPLE ZV_TOYSIM_EXAMPLE
#define ZV_TOY_PREFIX toysim
#endif

// Single-precision results of a few passes.
constexpr double kTolerance = 2e-5;

struct Case {
    const char* name;
    Simulation simulation;
    std::vector<std::string> commands;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ToyRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    // Runs the toy's descriptor as its main would, on a copy of the
    // example's data with the given method lines; the exit code.
    int runToy(const driver::ProgramDescriptor& program, const std::vector<std::string>& method)
    {
        std::filesystem::copy_file(std::string(ZV_TOY_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\n"
               "verbal description = toy run ;\nexogenous a_y ;\nrest endogenous ;\nshock a_y = 1 4 ;\n";
        for (const std::string& line : method) cmf << line << "\n";
        cmf.close();
        services::setProgramArguments({"-cmf", "run.cmf"});
        return expectExit([&] { driver::runProgram(program); });
    }

    // The largest difference of the run's CUMS and updated VOM from the
    // hand computation, relative to 1 or the value.
    double departure(const Simulation& simulation)
    {
        const ToyResults expected = reference(kToy, exampleData(), simulation);
        std::vector<double> cumulative = expected.column();
        cumulative.resize(cumulative.size() - kCom);   // a_y is exogenous
        const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
        const auto vom = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "VOM_");
        EXPECT_EQ(cums.values.size(), cumulative.size());
        EXPECT_EQ(vom.values.size(), static_cast<std::size_t>(kCom * kReg));
        if (cums.values.size() != cumulative.size() || vom.values.size() != static_cast<std::size_t>(kCom * kReg))
            return 1e9;
        double worst = 0.0;
        auto compare = [&](double run, double want) {
            worst = std::max(worst, std::abs(run - want) / std::max(1.0, std::abs(want)));
        };
        for (std::size_t i = 0; i < cumulative.size(); ++i) compare(cums.values[i], cumulative[i]);
        for (int r = 0; r < kReg; ++r)
            for (int c = 0; c < kCom; ++c)
                compare(vom({c + 1, r + 1}), expected.updated.vom[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
        return worst;
    }
};

class ToySimulation : public ToyRun, public ::testing::WithParamInterface<Case> {
protected:
    void expectHandComputed()
    {
        const Case& c = GetParam();
        ASSERT_EQ(runToy(toysim::descriptor(kToy), c.commands), 0) << terminalText();
        EXPECT_LT(departure(c.simulation), kTolerance);
    }
};

// Johansen's, Euler's, the midpoint and Gragg's methods, extrapolated or
// not, in one subinterval or two.
TEST_P(ToySimulation, ResultsAndUpdatedDataAreTheHandComputedOnes) { expectHandComputed(); }

INSTANTIATE_TEST_SUITE_P(
    ZV_TOY_PREFIX, ToySimulation,
    ::testing::Values(Case{"Johansen", {Method::johansen, {1}}, {"method = johansen ;"}},
                      Case{"Euler4", {Method::euler, {4}}, {"method = euler ;", "steps = 4 ;"}},
                      Case{"Midpoint4", {Method::midpoint, {4}}, {"method = midpoint ;", "steps = 4 ;"}},
                      Case{"Euler246", {Method::euler, {2, 4, 6}}, {"method = euler ;", "steps = 2 4 6 ;"}},
                      Case{"Gragg246", {Method::gragg, {2, 4, 6}}, {"method = gragg ;", "steps = 2 4 6 ;"}},
                      // Several subintervals need several calculations: the
                      // second starts from the first's extrapolated data.
                      Case{"TwoSubintervals", {Method::euler, {2, 4, 6}, 2},
                           {"method = euler ;", "steps = 2 4 6 ;", "subintervals = 2 ;"}}),
    [](const auto& info) { return std::string(info.param.name); });

#if ZV_TOY_SIMU
class ToyStaleRun : public ToyRun {};

// Passes that read stale STK (its first-pass value, PRICE, kept whatever
// the updates wrote) solve toysim's equations: the check against toysimu's
// hand computation must fail them, and they must match toysim's.
TEST_F(ToyStaleRun, PassesReadingStaleStockMissTheHandComputedValues)
{
    static driver::ProgramDescriptor stale = toysim::descriptor(Toy::simu);
    static const driver::DriverEntry first[] = {
        {"SIMDRV", [](driver::PassArguments& arguments, services::ErrMsg& err) {
             toysim::driverGroups(Toy::simu).first[0].run(arguments, err);
             auto& stk = toysim::storage(Toy::simu).real(toysim::csno::kStk);
             const auto& price = toysim::storage(Toy::simu).real(toysim::csno::kPrice);
             if (!err.isError() && stk.allocated() && price.allocated())
                 for (std::int64_t k = 0; k < stk.size(); ++k) stk.data()[k] = price.data()[k];
         }}};
    stale.groups.first = first;
    const Simulation euler4{Method::euler, {4}};
    ASSERT_EQ(runToy(stale, {"method = euler ;", "steps = 4 ;"}), 0) << terminalText();
    EXPECT_GT(departure(euler4), 100 * kTolerance);
}
#endif

}  // namespace

#if !ZV_TOY_SIMU
// The run loops' road on the toy, stage by stage: the passes each
// calculation makes (the preliminary pass 0, the steps, the take-results
// or extrapolation iteration) as the transition log records them at the
// pass entries.
struct RoadCase {
    const char* name;
    std::vector<std::string> commands;
    std::vector<std::string> passEntries;   // "kmstsl pass counter isextp" at each pass entry
    driver::NormalEntry end = driver::NormalEntry::whole;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class ToyRoad : public ToyRun, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(ToyRoad, PassEntriesAreTheMethodsOwn)
{
    std::vector<driver::Transition> log;
    driver::observeTransitions(&log);
    const int code = runToy(toysim::descriptor(kToy), GetParam().commands);
    driver::observeTransitions(nullptr);
    ASSERT_EQ(code, 0) << terminalText();
    std::vector<std::string> entries;
    for (const driver::Transition& t : log)
        if (t.stage == driver::Stage::passEntry)
            entries.push_back(std::to_string(t.kmstsl) + " " + std::to_string(t.passNumber) + " " +
                              std::to_string(t.passCounter) + " " + std::to_string(t.isextp));
    EXPECT_EQ(entries, GetParam().passEntries);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().stage, driver::Stage::normalEnd);
    EXPECT_EQ(log.back().normalEntry, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ToyRoad,
    // The position is the one the pass entry is given, before it advances
    // the pass: "1 -1 ..." enters the preliminary pass 0, "1 0 ..." pass 1.
    ::testing::Values(
        // The preliminary pass, passes 1 to 4, then the take-results pass.
        RoadCase{"Euler4",
                 {"method = euler ;", "steps = 4 ;"},
                 {"1 -1 -1 0", "1 0 0 0", "1 1 1 0", "1 2 2 0", "1 3 3 0", "2 0 0 0"}},
        // Gragg's two steps take three passes.
        RoadCase{"Gragg2",
                 {"method = gragg ;", "steps = 2 ;"},
                 {"1 -1 -1 0", "1 0 0 0", "1 1 1 0", "1 2 2 0", "2 0 0 0"}},
        // Three calculations: four iterations, the fourth the extrapolation.
        RoadCase{"Euler246",
                 {"method = euler ;", "steps = 2 4 6 ;"},
                 {"1 -1 -1 0", "1 0 0 0", "1 1 1 0", "2 0 0 0", "2 1 1 0", "2 2 2 0", "2 3 3 0", "3 0 0 0", "3 1 1 0",
                  "3 2 2 0", "3 3 3 0", "3 4 4 0", "3 5 5 0", "4 0 0 1"}},
        // No simulation: the preliminary pass and pass 1, then the normal
        // end from its totals (step 7).
        RoadCase{"NoSimulation", {"simulation = no ;"}, {"1 -1 -1 0", "1 0 0 0"}, driver::NormalEntry::fromTotals}),
    [](const auto& info) { return std::string(info.param.name); });
#endif
