// Whole simulations of the complementarity toy in this process, the real
// main program and subsystems solving it, on the example's data base:
// each subinterval run approximately and then accurately, as the
// transition log records it, and the results, the updated data and the
// complementarity's array on the SLC file against the hand computation
// of standin/README.md ("The complementarity toy's solution").
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/mainprogram.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toycp/tests/support/solution.hpp"
#include "standin/toycp/toycp.hpp"

namespace {

using driver::Stage;
using driver::Transition;

class ToyCpRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    // Runs toycp on a copy of the example's data with the example's
    // closure and shock and the given method lines; the exit code, with
    // the transitions in `log`.
    int runToy(const std::vector<std::string>& method, const std::vector<std::string>& options = {},
               const std::string& shock = "shock a_x = 1 2 ;")
    {
        std::filesystem::copy_file(std::string(ZV_TOYCP_EXAMPLE) + "/basedata.har", tempPath("basedata.har"));
        std::ofstream cmf(tempPath("run.cmf"));
        cmf << "file BASEDATA = basedata.har ;\nlog file = run.log ;\n"
               "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = run-term.txt ;\n"
               "solution file = run ;\nverbal description = toy run ;\n"
               "exogenous a_x ;\nrest endogenous ;\nlevels results = yes ;\n"
            << shock << "\n";
        for (const std::string& line : method) cmf << line << "\n";
        cmf.close();
        std::vector<std::string> words{"-cmf", "run.cmf"};
        words.insert(words.end(), options.begin(), options.end());
        services::setProgramArguments(words);
        driver::observeTransitions(&log);
        const int code = expectExit([&] { driver::runProgram(toycp::programDescriptor()); });
        driver::observeTransitions(nullptr);
        return code;
    }
    // "ksint entry" at each entry of the subinterval body.
    std::vector<std::string> bodyEntries() const
    {
        std::vector<std::string> out;
        for (const Transition& t : log)
            if (t.stage == Stage::subintervalBody)
                out.push_back(std::to_string(t.ksint) + " " + std::to_string(t.entryCount));
        return out;
    }
    // The whole road, one line per stage entered: its name, KSINT, the
    // pass counter and the entry count (before the stage runs).
    std::vector<std::string> road() const
    {
        std::vector<std::string> out;
        for (const Transition& t : log)
            out.push_back(std::string(driver::stageName(t.stage)) + " " + std::to_string(t.ksint) + " " +
                          std::to_string(t.passCounter) + " " + std::to_string(t.entryCount));
        return out;
    }
    // "kmstsl pass counter" at each pass entry.
    std::vector<std::string> passEntries() const
    {
        std::vector<std::string> out;
        for (const Transition& t : log)
            if (t.stage == Stage::passEntry)
                out.push_back(std::to_string(t.kmstsl) + " " + std::to_string(t.passNumber) + " " +
                              std::to_string(t.passCounter));
        return out;
    }
    std::vector<Transition> log;
};

using namespace toycp::testing;

// How many times `text` occurs in `in`.
int occurrences(const std::string& in, const std::string& text)
{
    int n = 0;
    for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + text.size())) ++n;
    return n;
}

struct CpCase {
    const char* name;
    std::vector<std::string> commands;
    std::vector<std::string> options;        // test options of the command line
    std::vector<std::string> body;           // "ksint entry count" at each entry of the subinterval body
    std::vector<std::string> passEntries;   // "kmstsl pass counter" at each pass entry (empty: not checked)
};

void PrintTo(const CpCase& c, std::ostream* os) { *os << c.name; }

class ToyCpRuns : public ToyCpRun, public ::testing::WithParamInterface<CpCase> {};

// Each subinterval is run twice with the same number, approximately and
// then accurately; the entry count is lowered once before the accurate
// run, so it is not counted twice; the accurate run has no preliminary
// pass; the results, the updated data and the states on the SLC file are
// the hand-computed ones.
TEST_P(ToyCpRuns, ApproximateThenAccurateRunInEachSubinterval)
{
    const CpCase& c = GetParam();
    ASSERT_EQ(runToy(c.commands, c.options), 0) << terminalText();
    const std::string text = terminalText();
    // The count before the entry adds 1: the same for the approximate and
    // the accurate run of one attempt.
    EXPECT_EQ(bodyEntries(), c.body);
    const int attempts = static_cast<int>(c.body.size()) / 2;
    EXPECT_EQ(occurrences(text, "===> Beginning approximate complementarity run"), attempts);
    EXPECT_EQ(occurrences(text, "===> Beginning accurate complementarity calculation."), attempts);
    EXPECT_LT(text.find("===> Beginning approximate complementarity run"),
              text.find("===> Beginning accurate complementarity calculation."));
    if (!c.passEntries.empty()) {
        EXPECT_EQ(passEntries(), c.passEntries);
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().stage, Stage::normalEnd);

    // CUMS: the endogenous columns of the user's closure, x, the
    // expression and the lower-bound difference.
    const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
    ASSERT_EQ(cums.values.size(), kCums.size());
    for (std::size_t k = 0; k < kCums.size(); ++k) EXPECT_NEAR(cums.values[k], kCums[k], kTolerance) << k;
    const auto xlev = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "XLEV");
    ASSERT_EQ(xlev.values.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(xlev.values[k], kXlev[k], kTolerance);

    // C001: per component its states, the variable's, the expression's
    // and the lower bound's levels before and after the simulation.
    const auto slc = harray::testing::readLabelledRealArray(tempPath("run.slc"), "C001");
    ASSERT_GE(slc.dims.size(), 2u);
    EXPECT_EQ(slc.dims[0], 2);
    EXPECT_EQ(slc.dims[1], 8);
    EXPECT_EQ(slc.elements[1], kSlcRows);
    ASSERT_EQ(slc.values.size(), kSlc.size());
    for (std::size_t k = 0; k < kSlc.size(); ++k) EXPECT_NEAR(slc.values[k], kSlc[k], kTolerance) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ToyCpRuns,
    ::testing::Values(
        // The approximate run: the preliminary pass, then its two steps by
        // fractions, ending at the end of its second step; the accurate
        // run: no preliminary pass, its two steps and the take-results
        // pass.
        CpCase{"Euler2", {"method = euler ;", "steps = 2 ;"}, {}, {"1 0", "1 0"}, {"1 -1 -1", "1 0 0", "1 1 1", "1 0 0", "1 1 1", "2 0 0"}},
        // Three extrapolated calculations: the approximate run takes as
        // many Euler steps as the three together.
        CpCase{"Euler246",
               {"method = euler ;", "steps = 2 4 6 ;"},
               {},
               {"1 0", "1 0"},
               {"1 -1 -1", "1 0 0", "1 1 1", "1 2 2", "1 3 3", "1 4 4", "1 5 5", "1 6 6", "1 7 7", "1 8 8", "1 9 9",
                "1 10 10", "1 11 11", "1 0 0", "1 1 1", "2 0 0", "2 1 1", "2 2 2", "2 3 3", "3 0 0", "3 1 1", "3 2 2",
                "3 3 3", "3 4 4", "3 5 5", "4 0 0"}},
        // Two subintervals: the second's approximate run starts from the
        // user's closure and shocks again (not the accurate run's), and
        // its accurate run from the first's updated data.
        CpCase{"TwoSubintervals",
               {"method = euler ;", "steps = 2 4 6 ;", "subintervals = 2 ;"},
               {},
               {"1 0", "1 0", "2 1", "2 1"},
               {}},
        // Automatic accuracy told to reject the first attempt: the redo at
        // entry count 2 runs the approximate run again (its equations
        // rebuilt), then the accurate run; the rest of the simulation takes
        // two more subintervals.
        CpCase{"RedoAtEntryTwo",
               {"method = euler ;", "steps = 2 4 6 ;", "automatic accuracy = yes ;"},
               {"-aaflsi=1"},
               {"1 0", "1 0", "1 1", "1 1", "2 2", "2 2", "3 3", "3 3"},
               {}}),
    [](const auto& info) { return std::string(info.param.name); });


// A shock that takes c01 to its bound: the first step of the approximate
// run changes its state half-way, so that step is redone more gradually
// from its backsolves (the end of the step goes back to the backsolve
// stage of the same pass), the run then reaches its end in one more pass
// than its steps, and the accurate run holds x(c01) at the bound 0 and
// the expression of c02 at zero:
//   c01: x = -1, e = $del_Comp - x = 2; c02: x = 1.25 + 0.25, e = -0.5.
TEST_F(ToyCpRun, StateChangeRedoesTheStepFromItsBacksolves)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;"}, {}, "shock a_x = -1 2 ;"), 0) << terminalText();
    const std::string text = terminalText();
    EXPECT_EQ(occurrences(text, "(Redoing this step to change state more gradually.)"), 1) << text;
    // The redo: the end of the step goes back to the backsolves once.
    int redone = 0;
    for (std::size_t k = 1; k < log.size(); ++k)
        if (log[k - 1].stage == Stage::endOfStep && log[k].stage == Stage::backsolves) ++redone;
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(passEntries(), (std::vector<std::string>{"1 -1 -1", "1 0 0", "1 1 1", "1 2 2", "1 0 0", "1 1 1", "2 0 0"}));
    const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
    const std::vector<float> want = {-1.0f, 1.5f, 2.0f, -0.5f, -1.0f, 1.5f};
    ASSERT_EQ(cums.values.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(cums.values[k], want[k], kTolerance) << k;
    const auto xlev = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "XLEV");
    ASSERT_EQ(xlev.values.size(), 2u);
    EXPECT_NEAR(xlev.values[0], 0.0f, kTolerance);
    EXPECT_NEAR(xlev.values[1], kXlev[1], kTolerance);
    // The states on the SLC file: c01 from 2 to 1, c02 stays in 2.
    const auto slc = harray::testing::readLabelledRealArray(tempPath("run.slc"), "C001");
    ASSERT_GE(slc.values.size(), 4u);
    EXPECT_EQ(slc.values[0], 2.0f);
    EXPECT_EQ(slc.values[1], 2.0f);
    EXPECT_EQ(slc.values[2], 1.0f);
    EXPECT_EQ(slc.values[3], 2.0f);
}

// Subtotals belong to the approximate run (by default): the approximate
// solution is the first, the user's the second, both worked out in the
// approximate run and written beside the accurate run's cumulative
// results: the approximate solution x = a_x, e = 1 - a_x, $cp1_lb = x, and
// a_x(c01)'s part of it.
TEST_F(ToyCpRun, TheApproximateRunsSubtotalsAreWrittenWithTheAccurateResults)
{
    // Debug switches 131 and 132 print the approximate solution and its
    // first subtotal after each step and after the run; 133 checks after
    // each step that the two agree, as the approximate solution must.
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;", "subtotal a_x 1 = first commodity ;",
                      "debug options = 131 132 133 ;"}),
              0)
        << terminalText();
    EXPECT_NE(terminalText().find("(Approximate solution will be first subtotal.)"), std::string::npos);
    EXPECT_EQ(occurrences(terminalText(), "Subtotal number 1, after this step."), 2);
    EXPECT_EQ(occurrences(terminalText(), "Cumulative solution, after approx run."), 1);
    EXPECT_EQ(terminalText().find("differ in position"), std::string::npos);
    // The top says the file holds subtotals beside the cumulative results.
    const auto cina = harray::testing::readStrings(tempPath("run.sl4"), "CINA");
    ASSERT_EQ(cina.size(), 2u);
    EXPECT_EQ(cina[0], "b");
    const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
    ASSERT_EQ(cums.values.size(), kCums.size());
    for (std::size_t k = 0; k < kCums.size(); ++k) EXPECT_NEAR(cums.values[k], kCums[k], kTolerance) << k;
    const std::vector<std::pair<const char*, std::vector<float>>> subtotals = {
        {"001S", {1, 2, 0, -1, 1, 2}},
        {"002S", {1, 0, -1, 0, 1, 0}},
    };
    for (const auto& [header, want] : subtotals) {
        const auto sub = harray::testing::readLabelledRealArray(tempPath("run.sl4"), header);
        ASSERT_EQ(sub.values.size(), want.size()) << header;
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(sub.values[k], want[k], kTolerance) << header << " " << k;
    }
}

// The golden road of one subinterval, Euler 2: the approximate run (the
// preliminary pass, two steps by fractions, the end of its second step
// going straight to the subinterval tail), the subinterval head again
// with KSINT and the entry count lowered, then the accurate run (no
// preliminary pass, its two steps, the take-results pass) and the end.
// Each line: the stage, KSINT, the pass counter and the entry count as
// the stage is entered.
TEST_F(ToyCpRun, GoldenRoadOfOneSubinterval)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;"}), 0) << terminalText();
    const std::vector<std::string> golden = {
        "subinterval head 0 0 0",
        "subinterval body 1 0 0",
        "multi-step head 1 0 1",
        "pass head 1 -1 1",
        "pass entry 1 -1 1",
        "pass set-up 1 -1 1",
        "reads and formulas 1 0 1",
        "extra statements 1 0 1",
        "memory sizing 1 0 1",
        "pass tail 1 0 1",
        "pass head 1 0 1",
        "pass entry 1 0 1",
        "pass set-up 1 0 1",
        "reads and formulas 1 1 1",
        "extra statements 1 1 1",
        "equations 1 1 1",
        "after equations 1 1 1",
        "backsolves 1 1 1",
        "updates 1 1 1",
        "end of step 1 1 1",
        "pass tail 1 1 1",
        "pass head 1 1 1",
        "pass entry 1 1 1",
        "pass set-up 1 1 1",
        "reads and formulas 1 2 1",
        "extra statements 1 2 1",
        "equations 1 2 1",
        "after equations 1 2 1",
        "backsolves 1 2 1",
        "updates 1 2 1",
        "end of step 1 2 1",
        "subinterval tail 1 2 1",
        "subinterval head 0 2 0",
        "subinterval body 1 2 0",
        "multi-step head 1 2 1",
        "pass head 1 0 1",
        "pass entry 1 0 1",
        "pass set-up 1 0 1",
        "reads and formulas 1 1 1",
        "extra statements 1 1 1",
        "equations 1 1 1",
        "after equations 1 1 1",
        "backsolves 1 1 1",
        "updates 1 1 1",
        "end of step 1 1 1",
        "pass tail 1 1 1",
        "pass head 1 1 1",
        "pass entry 1 1 1",
        "pass set-up 1 1 1",
        "reads and formulas 1 2 1",
        "extra statements 1 2 1",
        "equations 1 2 1",
        "after equations 1 2 1",
        "backsolves 1 2 1",
        "updates 1 2 1",
        "end of step 1 2 1",
        "pass tail 1 2 1",
        "multi-step tail 1 2 1",
        "multi-step head 1 2 1",
        "pass head 1 0 1",
        "pass entry 1 0 1",
        "pass set-up 1 0 1",
        "after equations 1 1 1",
        "backsolves 1 1 1",
        "multi-step tail 1 1 1",
        "multi-step head 1 1 1",
        "subinterval tail 1 1 1",
        "normal end 1 1 1"
    };
    EXPECT_EQ(road(), golden);
}

// "complementarity do_acc_run = no ;": the approximate run is the whole
// job (its own closure, the dummy at 0): one run of the subinterval, its
// updates written at its end, x = a_x, e = 1 - a_x.
TEST_F(ToyCpRun, WithoutTheAccurateRunTheApproximateRunIsTheWholeJob)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;", "complementarity do_acc_run = no ;"}), 0) << terminalText();
    EXPECT_EQ(bodyEntries(), (std::vector<std::string>{"1 0"}));
    EXPECT_EQ(occurrences(terminalText(), "===> Beginning accurate complementarity calculation."), 0);
    const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
    const std::vector<float> want = {1, 2, 0, -1, 1, 2};
    ASSERT_EQ(cums.values.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(cums.values[k], want[k], kTolerance) << k;
    const auto xlev = harray::testing::readLabelledRealArray(tempPath("basedata-upd.har"), "XLEV");
    ASSERT_EQ(xlev.values.size(), 2u);
    EXPECT_NEAR(xlev.values[0], 2.0f, kTolerance);
    EXPECT_NEAR(xlev.values[1], 4.0f, kTolerance);
}

// "complementarity subtotals = accurate ;": the subtotals are asked for
// again at the start of the accurate run, for its closure and shocks, and
// worked out there: the part of a_x and "$del_Comp" in x, the expression
// and $cp1_lb is "$del_Comp"'s 1 in x and $cp1_lb (a_x has none, the
// accurate run holding the expression at its own shock); the rest is the
// expression's shock.
TEST_F(ToyCpRun, TheAccurateRunsOwnSubtotals)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;", "subtotal a_x $del_Comp = the shifter and the switch ;",
                      "complementarity subtotals = accurate ;"}),
              0)
        << terminalText();
    const std::string text = terminalText();
    EXPECT_EQ(text.find("(Approximate solution will be first subtotal.)"), std::string::npos);
    EXPECT_GT(text.find(" (Number of subtotal columns is 1.)"), text.find("===> Beginning accurate complementarity"));
    const auto cums = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "CUMS");
    ASSERT_EQ(cums.values.size(), kCums.size());
    for (std::size_t k = 0; k < kCums.size(); ++k) EXPECT_NEAR(cums.values[k], kCums[k], kTolerance) << k;
    const auto sub = harray::testing::readLabelledRealArray(tempPath("run.sl4"), "001S");
    const std::vector<float> want = {1, 1, 0, 0, 1, 1};
    ASSERT_EQ(sub.values.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(sub.values[k], want[k], kTolerance) << k;
}

}  // namespace

namespace {

// A step of the approximate run redone more gradually while that run works
// out the subtotals: every step keeps its subtotal columns at the start of
// the Current Step Subtotals work file, and the redo reads them back from
// there (debug switch 131 checks that subtotal 1, the approximate solution,
// comes back exactly as saved).  The two subtotals split the shock by
// component; the work file goes with the run.
TEST_F(ToyCpRun, AStepRedoneWithSubtotalsTakesThemBackFromItsStart)
{
    ASSERT_EQ(runToy({"method = euler ;", "steps = 2 ;", "subtotal a_x 1 = first commodity ;",
                      "subtotal a_x 2 = second commodity ;", "debug options = 131 133 ;"},
                     {}, "shock a_x = -1 2 ;"),
              0)
        << terminalText();
    const std::string text = terminalText();
    EXPECT_EQ(occurrences(text, "(Redoing this step to change state more gradually.)"), 1) << text;
    EXPECT_EQ(text.find("differ"), std::string::npos) << text;
    std::vector<std::vector<float>> sub;
    for (const char* header : {"001S", "002S", "003S"}) {
        sub.push_back(harray::testing::readLabelledRealArray(tempPath("run.sl4"), header).values);
        ASSERT_EQ(sub.back().size(), kCums.size()) << header;
    }
    // x(c01) goes to -1 and x(c02) to 2; each subtotal holds its own
    // component's part of x, of e = $del_Comp - x and of $cp1_lb = x.
    const std::vector<std::vector<float>> want = {
        {-1, 2, 2, -1, -1, 2},
        {-1, 0, 1, 0, -1, 0},
        {0, 2, 0, -2, 0, 2},
    };
    for (std::size_t s = 0; s < want.size(); ++s)
        for (std::size_t k = 0; k < kCums.size(); ++k) EXPECT_NEAR(sub[s][k], want[s][k], kTolerance) << s << " " << k;
    EXPECT_FALSE(std::filesystem::exists(tempPath("run.css")));
}

}  // namespace
