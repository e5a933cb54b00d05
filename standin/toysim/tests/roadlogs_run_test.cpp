// Whole toysim runs in this process, stage by stage as the transition log
// records them, for the roads that end otherwise than at the normal end or
// that change their shape on the way: a structurally singular first pass
// solved with modified equations, initial values out of range, a range
// failure in the first update driver under automatic accuracy; and the
// solve's sums compared from pass to pass.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "linear/pqmnz.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/toysim.hpp"

namespace {

namespace fs = std::filesystem;
using toysim::Toy;

class ToyRoadLog : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    // Runs `program` as its main would on the example's data with the
    // given closure, shock and method lines; the exit code, and the log in
    // `road`: one line per stage entered, "stage kmstsl pass counter isextp".
    int runToy(const driver::ProgramDescriptor& program, const std::vector<std::string>& commands)
    {
        fs::copy_file(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\nverbal description = toy run ;\n";
        for (const std::string& line : commands) cmf << line << "\n";
        cmf.close();
        services::setProgramArguments({"-cmf", "run.cmf"});
        std::vector<driver::Transition> log;
        driver::observeTransitions(&log);
        const int code = expectExit([&] { driver::runProgram(program); });
        driver::observeTransitions(nullptr);
        road.clear();
        for (const driver::Transition& t : log) {
            std::string line(driver::stageName(t.stage));
            line += " " + std::to_string(t.kmstsl) + " " + std::to_string(t.passNumber) + " " +
                    std::to_string(t.passCounter) + " " + std::to_string(t.isextp);
            road.push_back(line);
        }
        ends = log.empty() ? driver::Transition{} : log.back();
        return code;
    }

    std::vector<std::string> road;
    driver::Transition ends;
};

// Euler 2-4-6 with the given lines, then the example's closure and shock
// unless the lines bring their own ("exogenous" first among them).
std::vector<std::string> euler246(std::vector<std::string> lines = {})
{
    std::vector<std::string> commands = {"method = euler ;", "steps = 2 4 6 ;"};
    const bool ownClosure = !lines.empty() && lines.front().starts_with("exogenous");
    commands.insert(commands.end(), lines.begin(), lines.end());
    if (!ownClosure)
        for (const char* line : {"exogenous a_y ;", "rest endogenous ;", "shock a_y = 1 4 ;"})
            commands.emplace_back(line);
    return commands;
}

// Commodity c01's four equations share three endogenous columns once two
// of its p_x are exogenous.  The modified first pass is the whole
// calculation; the pass that takes its results follows; calculations 3
// and 4 (the extrapolation) are passed over; the normal end reports the
// modification and leaves through the error exit with its own message.
TEST_F(ToyRoadLog, StructurallySingularFirstPassBecomesTheWholeRun)
{
    const std::vector<std::string> commands = euler246({"exogenous p_x 1 3 ;", "rest endogenous ;",
                                                        "shock p_x 1 3 = 1 4 ;",
                                                        "structurally singular solve modified equations = yes ;"});
    EXPECT_EQ(runToy(toysim::descriptor(Toy::sim), commands), 1) << terminalText();
    const std::vector<std::string> expected = {
        "subinterval head 0 0 0 0",    "subinterval body 0 0 0 0",  "multi-step head 1 0 0 0",
        "pass head 1 -1 -1 0",         "pass entry 1 -1 -1 0",      "pass set-up 1 0 -1 0",
        "reads and formulas 1 0 0 0",  "extra statements 1 0 0 0",  "memory sizing 1 0 0 0",
        "pass tail 1 0 0 0",           "pass head 1 0 0 0",         "pass entry 1 0 0 0",
        "pass set-up 1 1 0 0",         "reads and formulas 1 1 1 0", "extra statements 1 1 1 0",
        "equations 1 1 1 0",           "after equations 1 1 1 0",   "backsolves 1 1 1 0",
        "updates 1 1 1 0",             "end of step 1 1 1 0",       "pass tail 1 1 1 0",
        "multi-step tail 1 1 1 0",     "multi-step head 2 1 1 0",   "pass head 2 0 0 0",
        "pass entry 2 0 0 0",          "pass set-up 2 1 0 0",       "after equations 2 1 1 0",
        "backsolves 2 1 1 0",          "multi-step tail 2 1 1 0",   "multi-step head 3 1 1 0",
        "subinterval tail 5 1 1 0",    "normal end 5 1 1 0"};
    EXPECT_EQ(road, expected);
    EXPECT_EQ(ends.stage, driver::Stage::normalEnd);
    EXPECT_TRUE(terminalHas("  (E-LHS Structurally Singular)")) << terminalText();
    EXPECT_FALSE(terminalHas("Beginning the extrapolation")) << terminalText();
    EXPECT_TRUE(harray::testing::readHeaderArrayContents(tempPath("run.sl4")).has("CUMS"));
}

// A reads-and-formulas driver whose range check finds an initial value
// out of range: the pass stops after its coefficient files, before the
// equations, with the main program's own message (exit code 1).  Its
// Solution file was never complete and goes; the input stays as it was.
TEST_F(ToyRoadLog, InitialValueOutOfRangeStopsBeforeTheEquations)
{
    static driver::ProgramDescriptor failing = toysim::descriptor(Toy::sim);
    static const driver::DriverEntry first[] = {
        {"SIMDRV", [](driver::PassArguments& arguments, services::ErrMsg& err) {
             toysim::driverGroups(Toy::sim).first[0].run(arguments, err);
             if (arguments.passCount == 1) arguments.rangeSwitch = 0;
         }}};
    failing.groups.first = first;
    const std::vector<std::string> commands = euler246();
    const std::string before = [&] {
        std::ifstream in(std::string(ZV_TOYSIM_EXAMPLE) + "/basedata.har", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    EXPECT_EQ(runToy(failing, commands), 1) << terminalText();
    ASSERT_GE(road.size(), 2u);
    EXPECT_EQ(road[road.size() - 2], "extra statements 1 1 1 0");
    EXPECT_EQ(road.back(), "error exit 1 1 1 0");
    EXPECT_EQ(ends.errorEntry, driver::ErrorEntry::mainProgram);
    EXPECT_TRUE(terminalHas(" Values of at least one coefficient are not in the required range.")) << terminalText();
    EXPECT_TRUE(terminalHas("  (E-Coeff out of range)")) << terminalText();
    EXPECT_FALSE(fs::exists(tempPath("run.sl4")));
    std::ifstream in(tempPath("basedata.har"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
}

// Under automatic accuracy a failed range test in the first update driver
// ends the pass's updates: the drivers after it are not called, and the
// subinterval is redone.  The failure is made once, by the first driver.
// Debug switch 74 has the redo build its equations again (a redo that
// keeps its first-pass equations looks for them on an Equations file this
// run has not got: "E-ERROR REWINDING FILE" on EQSUN, left for the
// automatic-accuracy runs).
TEST_F(ToyRoadLog, ARangeFailureInTheFirstUpdateDriverSkipsTheRest)
{
    static int firstCalls = 0, secondCalls = 0;
    firstCalls = secondCalls = 0;
    static driver::ProgramDescriptor failing = toysim::descriptor(Toy::sim);
    static const driver::GroupDriver<driver::UpdateArguments> updates[] = {
        {"UPDRV", [](driver::UpdateArguments& a, services::ErrMsg& err) {
             toysim::driverGroups(Toy::sim).updates[0].run(a, err);
             if (++firstCalls == 1) a.rangeTestsPassed = 0;
         }},
        {"AFTER", [](driver::UpdateArguments&, services::ErrMsg&) { ++secondCalls; }}};
    failing.groups.updates = updates;
    const std::vector<std::string> commands = euler246({"automatic accuracy = yes ;", "debug options = 74 ;"});
    EXPECT_EQ(runToy(failing, commands), 0) << terminalText();
    EXPECT_GT(firstCalls, 1);
    EXPECT_EQ(secondCalls, firstCalls - 1);
    EXPECT_TRUE(terminalHas(" +++>  Redoing subinterval number 1.")) << terminalText();
}

// Under automatic accuracy a singular matrix after the first step is not
// an error: the subinterval is redone shorter.  The equation driver here
// leaves the left-hand side of pass 2 of the first attempt all zeros.  The
// singular flag is the pass's own (cleared at every pass set-up): left
// set, every attempt after the redo counted as failed, down to the
// minimum length and "E-Insufficient accuracy".
TEST_F(ToyRoadLog, ASingularLaterStepUnderAutomaticAccuracyRedoesTheSubinterval)
{
    static bool zeroed = false;
    zeroed = false;
    static driver::ProgramDescriptor singular = toysim::descriptor(Toy::sim);
    static const driver::GroupDriver<driver::EquationArguments> equations[] = {
        {"EQDRV", [](driver::EquationArguments& a, services::ErrMsg& err) {
             toysim::driverGroups(Toy::sim).equations[0].run(a, err);
             if (err.isError() || zeroed || a.passCount != 2) return;
             auto& z = linear::pqmnz();
             for (std::int32_t k = 1; k <= z.eqnz; ++k) z.eqcoef(k) = 0.0f;
             zeroed = true;
         }}};
    singular.groups.equations = equations;
    const std::vector<std::string> commands = euler246({"automatic accuracy = yes ;", "debug options = 74 ;"});
    EXPECT_EQ(runToy(singular, commands), 0) << terminalText();
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(terminalHas(" (Will redo this subinterval to try to avoid this singularity.)")) << terminalText();
    EXPECT_TRUE(terminalHas(" +++>  Redoing subinterval number 1.")) << terminalText();
}

// The solver compares each pass's sum of the endogenous changes with the
// previous pass's: the sum is kept from one pass to the next.  On the toy
// every step of a calculation moves the solution alike, so Euler 2-4-6
// gives no warning of nonconvergence (a sum forgotten between passes made
// one at every pass after the first: nine in this run).
TEST_F(ToyRoadLog, SolutionSumsAreComparedAcrossPasses)
{
    const std::vector<std::string> commands = euler246();
    EXPECT_EQ(runToy(toysim::descriptor(Toy::sim), commands), 0) << terminalText();
    EXPECT_FALSE(terminalHas("Variation in endogenous values")) << terminalText();
}

// The part of each calculation after its first LU decomposition is timed,
// once per calculation and not for the extrapolation: the report's title
// names the calculation's passes, and the time itself follows it.
TEST_F(ToyRoadLog, TheTimeAfterTheFirstDecompositionOfEachCalculation)
{
    const std::vector<std::string> commands = euler246();
    ASSERT_EQ(runToy(toysim::descriptor(Toy::sim), commands), 0) << terminalText();
    std::vector<std::string> titles;
    const auto& lines = terminal();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        if (line.find("after-first-LU-decomp") == std::string::npos) continue;
        titles.push_back(line);
        ASSERT_LT(k + 1, lines.size());
        // Its shape, not its digits: a time of day is never the same.
        EXPECT_TRUE(lines[k + 1].find("second") != std::string::npos) << lines[k + 1];
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          " Elapsed time to do after-first-LU-decomp part of this 2-pass calculation is:",
                          " Elapsed time to do after-first-LU-decomp part of this 4-pass calculation is:",
                          " Elapsed time to do after-first-LU-decomp part of this 6-pass calculation is:"}));
}

}  // namespace
