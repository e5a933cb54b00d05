// toynewton's whole runs with Newton corrections, in this process beside
// its own Auxiliary files: the data version each pass reads and the
// update version each pass writes, and the updated data of the run.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/genopts.hpp"
#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/reference.hpp"
#include "standin/toyvariants/toyvariants.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

struct Pass {
    std::int32_t counter = 0;
    std::int32_t read = 0;      // the data version the reads took
    std::int32_t written = 0;   // the update version code the updates wrote
};

class NewtonRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
        fs::copy_file(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
    }
    // A run of Euler 2 steps with Newton corrections (by default 2 after
    // each step and 4 more after the last), watching every pass.
    int run(const std::vector<std::string>& lines)
    {
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\nverbal description = Newton corrections ;\nsteps = 2 ;\n"
               "exogenous a_y $del_Newton ;\nrest endogenous ;\nshock a_y = 1 4 ;\n";
        for (const std::string& line : lines) cmf << line << "\n";
        cmf.close();
        const driver::ProgramDescriptor toy = toyvariants::newtonDescriptor();
        reads = toy.groups.first[0].run;
        updates = toy.groups.updates[0].run;
        first = {{"SIMDRV", [this](driver::PassArguments& a, services::ErrMsg& err) {
                      if (a.passCount > 0) passes.push_back({a.passCount, a.dataVersion, 0});
                      reads(a, err);
                  }}};
        update = {{"UPDRV", [this](driver::UpdateArguments& a, services::ErrMsg& err) {
                       for (Pass& p : passes)
                           if (p.counter == a.passCount) p.written = a.updateCode;
                       updates(a, err);
                   }}};
        driver::ProgramDescriptor watched = toy;
        watched.groups.first = first;
        watched.groups.updates = update;
        services::setProgramArguments({"-cmf", "run.cmf"});
        return expectExit([&] { driver::runProgram(watched); });
    }
    std::vector<Pass> passes;
    driver::DriverFn reads;
    std::function<void(driver::UpdateArguments&, services::ErrMsg&)> updates;
    std::array<driver::DriverEntry, 1> first;
    std::array<driver::GroupDriver<driver::UpdateArguments>, 1> update;
};

// Every correction pass reads the version the pass before it wrote: the
// two intermediate versions alternate from the pass counter, corrections
// included, and the last correction writes the final version.  The
// corrections of this toy are 0 (its levels equations hold), so the
// updated data are Euler's of 2 steps.
TEST_F(NewtonRun, ReadColumnsAlternateAndTheLastCorrectionWritesTheFinalVersion)
{
    ASSERT_EQ(run({"method = newton ;"}), 0) << terminalText();
    ASSERT_EQ(passes.size(), 10u) << terminalText();   // 2 steps, 2 + 2 + 4 corrections
    EXPECT_TRUE(terminalHas("---> Beginning Newton correction step number 4 after 2 Euler steps.")) << terminalText();
    EXPECT_EQ(passes.front().read, 1);   // the original data
    for (std::size_t k = 0; k < passes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(passes[k].counter, static_cast<std::int32_t>(k + 1));
        if (k > 0) {
            EXPECT_EQ(passes[k].read, passes[k - 1].written);   // never a version no pass wrote
        }
        if (k + 1 < passes.size()) {
            EXPECT_NE(passes[k].written, 2);
            if (k > 0) {
                EXPECT_NE(passes[k].written, passes[k - 1].written);   // alternating
            }
        }
    }
    EXPECT_EQ(passes.back().written, 2);   // the final updated version

    Simulation euler{Method::euler, {2}};
    const ToyResults expected = reference(toysim::Toy::sim, exampleData(), euler);
    const auto vom = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "VOM_");
    ASSERT_EQ(vom.values.size(), 6u);
    for (int r = 0; r < kReg; ++r)
        for (int c = 0; c < kCom; ++c) {
            const double v = expected.updated.vom[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            EXPECT_NEAR(vom({c + 1, r + 1}), v, 2e-5 * v) << c << "," << r;
        }
}

// Each value of "report Newton errors = ... ;" with Newton's method: the
// run ends well and reports the error terms at the stages of its row, the
// initial data, every correction step ("all stages") and, from the
// post-simulation job, the updated data ("after the simulation"; that job
// once stopped at its rewind of a work file the run had not opened).
class NewtonReports : public NewtonRun, public ::testing::WithParamInterface<command::NewtonReportValue> {};

TEST_P(NewtonReports, ComeAtTheStagesOfTheValue)
{
    const command::NewtonReportValue& v = GetParam();
    ASSERT_EQ(run({"method = newton ;", "report Newton errors = " + std::string(v.word) + " ;"}), 0) << terminalText();
    EXPECT_TRUE(terminalHas(std::string(v.text)));
    struct Stage {
        std::size_t word;
        const char* heading;
    };
    for (const Stage& s : {Stage{0, "Newton error terms (based on initial data)."},
                           Stage{2, "Final Newton error terms (based on updated data)."},
                           Stage{3, "Newton error terms (as at the start of this Newton correction step)."}}) {
        SCOPED_TRACE(s.heading);
        EXPECT_EQ(terminalHas(s.heading), v.stages[s.word] != 0) << terminalText();
    }
}

INSTANTIATE_TEST_SUITE_P(Values, NewtonReports, ::testing::ValuesIn(command::newtonReportValues()),
                         [](const auto& info) { return std::string(info.param.word); });

}  // namespace
