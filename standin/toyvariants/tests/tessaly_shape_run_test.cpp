// toyts, toysim's model in tessaly's driver shape: whole runs in this
// process with drivers watched or failed where the shape puts a group
// boundary (the second shock place after M00006, the placement checkpoint
// after M00011, the three backsolve drivers), and the program started as a
// process beside toysim to show that each refuses the other's Auxiliary
// pair.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toyvariants/toyvariants.hpp"
#include "tables/runtables.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFiles =
    "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
    "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n";

class TessalyShape : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
        fs::copy_file(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
    }
    // Runs toyts on the given groups with a Command file of these lines
    // after the data file and the log; the exit code.
    int run(const driver::DriverGroups& groups, const std::vector<std::string>& lines)
    {
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << kFiles;
        for (const std::string& line : lines) cmf << line << "\n";
        cmf.close();
        services::setProgramArguments({"-cmf", "run.cmf"});
        return expectExit([&] { driver::runProgram(toyvariants::tsDescriptor(groups)); });
    }
    static std::string log()
    {
        std::ifstream in("run.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// The shock values placed so far (none before the placement).
std::vector<float> shocksPlaced()
{
    const auto& shock = tables::hsinc5().shock;
    std::vector<float> placed;
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(shock.size()); ++i)
        if (shock(i) != 0.0f) placed.push_back(shock(i));
    return placed;
}

// Shocks taken from a coefficient need the formulas' values: they are
// placed at the second place, after M00006 and before M00007 in the
// first pass.
TEST_F(TessalyShape, SecondShocksAfterTheSixthDriver)
{
    driver::NumberedDrivers d = toyvariants::tsDrivers();
    std::vector<std::pair<int, std::vector<float>>> seen;   // (driver, shocks placed when it was called) in pass 1
    for (int n : {6, 7}) {
        const auto inner = d.statements[n];
        d.statements[n] = [inner, n, &seen](driver::PassArguments& a, services::ErrMsg& err) {
            if (a.passCount == 1 && a.firstPassOfRun != 0) seen.emplace_back(n, shocksPlaced());
            inner(a, err);
        };
    }
    const driver::ShapedGroups groups(driver::kTessalyShape, d);
    ASSERT_TRUE(groups.misplaced().empty());
    const int code = run(groups.groups(), {"solution file = run ;", "method = euler ;", "steps = 2 ;",
                                           "exogenous a_y ;", "rest endogenous ;", "shock a_y = coefficient PRICE ;",
                                           "verbal description = shocks from PRICE ;"});
    ASSERT_EQ(code, 0) << terminalText();
    ASSERT_EQ(seen.size(), 2u) << terminalText();
    EXPECT_EQ(seen[0].first, 6);
    EXPECT_TRUE(seen[0].second.empty());
    EXPECT_EQ(seen[1].first, 7);
    ASSERT_GE(seen[1].second.size(), 2u);
    EXPECT_EQ(seen[1].second[0], 2.0f);   // PRICE
    EXPECT_EQ(seen[1].second[1], 3.0f);
}

// The Set/Variable Information file of a run without equations and
// without closure statements is written at the checkpoint after M00011:
// not yet when M00011 is called, and the run then ends there.
TEST_F(TessalyShape, SetVariableInformationAtTheCheckpointAfterDriverEleven)
{
    driver::NumberedDrivers d = toyvariants::tsDrivers();
    std::vector<int> calledWithoutFile;
    for (int n = 1; n <= 11; ++n) {
        const auto inner = d.statements[n];
        d.statements[n] = [inner, n, &calledWithoutFile](driver::PassArguments& a, services::ErrMsg& err) {
            if (a.passCount == 1 && !fs::exists("run.svi")) calledWithoutFile.push_back(n);
            inner(a, err);
        };
    }
    bool equationsCalled = false;
    d.equations[12] = [&equationsCalled](driver::EquationArguments&, services::ErrMsg&) { equationsCalled = true; };
    const driver::ShapedGroups groups(driver::kTessalyShape, d);
    const int code = run(groups.groups(), {"SVI file = run.svi ;", "NEQ = yes ;"});
    ASSERT_EQ(code, 0) << terminalText();
    EXPECT_TRUE(fs::exists(tempPath("run.svi"))) << terminalText();
    EXPECT_EQ(calledWithoutFile, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << terminalText();
    EXPECT_FALSE(equationsCalled);
}

// A failing backsolve driver ends the column at once: M00032 is not
// called, and the run leaves through the error exit with the driver's
// trace.
TEST_F(TessalyShape, AFailingBacksolveDriverStopsTheRest)
{
    driver::NumberedDrivers d = toyvariants::tsDrivers();
    int thirtieth = 0, thirtySecond = 0;
    const auto bs = d.backsolves[30];
    d.backsolves[30] = [bs, &thirtieth](driver::BacksolveArguments& a, services::ErrMsg& err) {
        ++thirtieth;
        bs(a, err);
    };
    d.backsolves[31] = [](driver::BacksolveArguments&, services::ErrMsg& err) {
        services::RoutineTrace{"M00031"}.fail("E-Backsolve failed", err);
    };
    d.backsolves[32] = [&thirtySecond](driver::BacksolveArguments&, services::ErrMsg&) { ++thirtySecond; };
    const driver::ShapedGroups groups(driver::kTessalyShape, d);
    const int code = run(groups.groups(), {"solution file = run ;", "method = euler ;", "steps = 2 ;",
                                           "exogenous a_y ;", "rest endogenous ;", "shock a_y = 1 4 ;",
                                           "verbal description = a failing backsolve ;"});
    EXPECT_EQ(code, 1) << terminalText();
    EXPECT_EQ(thirtieth, 1);
    EXPECT_EQ(thirtySecond, 0);
    EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: M00031)")) << terminalText();
    EXPECT_TRUE(terminalHas("(E-Backsolve failed)")) << terminalText();
}

// Each instance refuses the other's Auxiliary pair with its creation text
// unless debug switch 26 is set: toyts (tessaly's creation text) under
// toysim's pair, toysim under toyts's.
TEST_F(TessalyShape, EachInstanceRefusesTheOthersPair)
{
    struct Case {
        const char* program;   // binary to copy
        const char* name;      // its name, for the pair beside it
        const char* other;     // the binary whose pair is put there
        const char* otherName;
    };
    const Case cases[] = {{ZV_TOYTS, "toyts", ZV_TOYSIM, "toysim"}, {ZV_TOYSIM, "toysim", ZV_TOYTS, "toyts"}};
    std::ofstream(tempPath("run.cmf")) << kFiles << "solution file = run ;\nmethod = euler ;\nsteps = 1 ;\n"
                                          "exogenous a_y ;\nrest endogenous ;\nshock a_y = 1 4 ;\n"
                                          "verbal description = the other pair ;\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempPath(std::string("bin-") + c.name);
        fs::create_directories(dir);
        fs::copy_file(c.program, dir + "/" + c.name, fs::copy_options::overwrite_existing);
        const std::string other = fs::path(c.other).parent_path().string() + "/" + c.otherName;
        for (const char* suffix : {".axs", ".axt"})
            fs::copy_file(other + suffix, dir + "/" + c.name + suffix, fs::copy_options::overwrite_existing);
        services::testing::ProcessStart start;
        start.program = dir + "/" + c.name;
        start.args = {"-cmf", "run.cmf"};
        start.directory = tempDir();
        const auto refused = services::testing::runProcess(start);
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_NE(refused.output.find("E-PG date problem"), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(tempPath("run.sl4")));
        start.args.push_back("-deb=26");
        const auto accepted = services::testing::runProcess(start);
        EXPECT_EQ(accepted.exitCode, 0) << accepted.output;
        EXPECT_TRUE(fs::exists(tempPath("run.sl4"))) << accepted.output;
        fs::remove(tempPath("run.sl4"));
    }
}

}  // namespace
