// The solver's own statements and files, through toysim run as a process
// on its shipped example: the solver and the transpose chosen in the
// Command file are the ones that factorise, and a run that takes its first
// decomposition from an LU file saved by an earlier run (with the earlier
// run's Equations and SLC files) gives that run's results, for either
// solver, with scaled equations or without and with the left-hand side
// left unformed ("NIR = yes ; NWE = yes ;").
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harray/tests/support/ha_contents.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/toysim/tests/support/toyprocess.hpp"

namespace {

namespace fs = std::filesystem;
using namespace toysim::testing;

// Single-precision noise of a few passes, relative to 1 or the value.
constexpr double kNoise = 2e-5;

std::vector<float> cumulative(const std::string& solution)
{
    return harray::testing::readLabelledRealArray(solution, "CUMS").values;
}

// The largest departure of `got` from `want`; infinite when their sizes
// differ or either is empty.
double departure(const std::vector<float>& got, const std::vector<float>& want)
{
    if (got.empty() || got.size() != want.size()) return INFINITY;
    double worst = 0.0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(double(got[i]) - want[i]) / std::max(1.0, std::abs(double(want[i]))));
    return worst;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ToySolverChoice : public services::testing::RunFixture {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
};

TEST_F(ToySolverChoice, StatementsChooseTheSolverAndTheTranspose)
{
    const ToyProcessRun base = runToyProcess(toy, tempPath("base"), {});
    ASSERT_EQ(base.exitCode, 0) << base.log;
    const std::vector<float> want = cumulative(tempPath("base/toysim.sl4"));
    ASSERT_FALSE(want.empty());

    const ToyProcessRun ma28 = runToyProcess(toy, tempPath("ma28"), {"m28 = yes ;"});
    ASSERT_EQ(ma28.exitCode, 0) << ma28.log;
    EXPECT_TRUE(has(ma28.log, "(Using MA28 routines (rather than MA48).)"));
    EXPECT_TRUE(has(ma28.log, "LU decomposition by MA28A")) << ma28.log;
    EXPECT_FALSE(has(ma28.log, "[Calling MA48")) << ma28.log;
    EXPECT_LT(departure(cumulative(tempPath("ma28/toysim.sl4")), want), kNoise);

    const ToyProcessRun transposed = runToyProcess(toy, tempPath("tr"), {"LU decompose transpose = yes ;"});
    ASSERT_EQ(transposed.exitCode, 0) << transposed.log;
    EXPECT_TRUE(has(transposed.log, "(Will LU decompose transpose of LHS Matrix.)"));
    EXPECT_TRUE(has(transposed.log, " [Have formed transpose of LHS matrix.]")) << transposed.log;
    EXPECT_LT(departure(cumulative(tempPath("tr/toysim.sl4")), want), kNoise);

    // The statement's transpose with MA28 is refused as the option word's is.
    const ToyProcessRun both = runToyProcess(toy, tempPath("both"), {"m28 = yes ;", "LU decompose transpose = yes ;"});
    EXPECT_EQ(both.exitCode, 1) << both.log;
    EXPECT_TRUE(has(both.output, "E-Cannot LU decomp tranpose if using MA28")) << both.output;
}

// Debug option 110 names the equation and the variable of every pivot.
TEST_F(ToySolverChoice, PivotsAreNamedUnderDebugOption110)
{
    const ToyProcessRun r = runToyProcess(toy, tempPath("d110"), {"debug options = 110 ;"});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_TRUE(has(r.log, "Block 1, pivot number 1. Eq: E_")) << r.log;
    EXPECT_TRUE(has(r.log, "\"c01\"), Var: ")) << r.log;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Starting sizes that the first pass enlarges to exactly what MA28 needs
// (the factors fill the room the kept copy leaves): the later passes
// reuse the pivots and keep the results.
TEST_F(ToySolverChoice, Ma28ReusesFactorsThatFillTheRoomExactly)
{
    const ToyProcessRun base = runToyProcess(toy, tempPath("base"), {});
    ASSERT_EQ(base.exitCode, 0) << base.log;
    const ToyProcessRun r = runToyProcess(toy, tempPath("exact"),
                                          {"start with MMNZ = 12 ;", "start with MMNZ1 = 12 ;", "start with MMNZ2 = 12 ;",
                                           "debug options = 106 ;"},
                                          false, {"-m28"});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // One analysis, in the first pass of the run; every later pass of the
    // three calculations (1 + 3 + 5) refactorises.
    EXPECT_EQ(occurrences(r.log, "LU decomposition by MA28A"), 1u) << r.log;
    EXPECT_EQ(occurrences(r.log, "(Calculating the LU decomposition reusing pivots.)"), 9u) << r.log;
    EXPECT_LT(departure(cumulative(tempPath("exact/toysim.sl4")), cumulative(tempPath("base/toysim.sl4"))), kNoise);
}

struct LuCase {
    const char* name;
    std::vector<std::string> statements;   // in both runs
    std::vector<std::string> words;        // option words of both runs
};

void PrintTo(const LuCase& c, std::ostream* os) { *os << c.name; }

class ToyLuFile : public services::testing::RunFixture, public ::testing::WithParamInterface<LuCase> {
protected:
    const ToyProgram toy{ZV_TOYSIM, ZV_TOYSIM_EXAMPLE};
    // The example's Command file with `more`; without its subtotal and its
    // closure when the closure comes from the LU file.
    static std::vector<std::string> commands(bool closure, const std::vector<std::string>& more)
    {
        std::vector<std::string> lines = {"file BASEDATA = basedata.har ;", "log file = toysim.log ;",
                                          "updated file BASEDATA = basedata-upd.har ;",
                                          "updated terminal data = toysim-term.txt ;",
                                          "verbal description = LU file ;", "method = euler ;", "steps = 2 4 6 ;",
                                          "shock a_y = 1 4 ;", "levels results = yes ;"};
        if (closure) {
            lines.insert(lines.end(), {"exogenous a_y ;", "rest endogenous ;",
                                       "subtotal a_y 1 = shift of the first commodity ;"});
        }
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }
};

TEST_P(ToyLuFile, UsingItGivesTheSavingRunsResults)
{
    const LuCase& c = GetParam();
    std::vector<std::string> saving = c.statements;
    saving.insert(saving.end(), {"save LU file tslu ;", "equations file = eqs ;", "solution file = old ;"});
    const std::string first = tempPath("first");
    const ToyProcessRun written = runToyProcess(toy, first, commands(true, saving), true, c.words);
    ASSERT_EQ(written.exitCode, 0) << written.log;
    EXPECT_TRUE(has(written.log, " New LU file is")) << written.log;
    const std::string second = tempPath("second");
    fs::create_directories(second);
    for (const char* f : {"eqs.eq4", "old.slc", "tslu.lu4"}) {
        ASSERT_TRUE(fs::exists(first + "/" + f)) << f;
        fs::copy_file(first + "/" + f, second + "/" + f);
    }
    std::vector<std::string> using_ = c.statements;
    using_.insert(using_.end(), {"solution file = new ;", "use equations file eqs ;", "use slc file old ;",
                                 "use LU file tslu ;"});
    const ToyProcessRun read = runToyProcess(toy, second, commands(false, using_), true, c.words);
    ASSERT_EQ(read.exitCode, 0) << read.log;
    EXPECT_TRUE(has(read.log, "(Old LU decomposition read.)")) << read.log;
    EXPECT_LT(departure(cumulative(second + "/new.sl4"), cumulative(first + "/old.sl4")), kNoise);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ToyLuFile,
    ::testing::Values(LuCase{"Ma48", {}, {}}, LuCase{"Ma28", {}, {"-m28"}},
                      LuCase{"Ma28Statement", {"m28 = yes ;"}, {}},
                      LuCase{"Ma48Scaled", {"scale equations = yes ;"}, {}},
                      LuCase{"Ma28Scaled", {"scale equations = yes ;"}, {"-m28"}},
                      LuCase{"Ma48Unformed", {"NIR = yes ;", "NWE = yes ;"}, {}},
                      LuCase{"Ma28Unformed", {"NIR = yes ;", "NWE = yes ;"}, {"-m28"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file written with scaled equations turns scaling on in a run that did
// not ask for it, and that run scales.
TEST_F(ToyLuFile, AScaledFileScalesARunThatDidNotAsk)
{
    const std::string first = tempPath("first");
    const ToyProcessRun written = runToyProcess(
        toy, first,
        commands(true, {"scale equations = yes ;", "save LU file tslu ;", "equations file = eqs ;", "solution file = old ;"}),
        true);
    ASSERT_EQ(written.exitCode, 0) << written.log;
    const std::string second = tempPath("second");
    fs::create_directories(second);
    for (const char* f : {"eqs.eq4", "old.slc", "tslu.lu4"}) fs::copy_file(first + "/" + f, second + "/" + f);
    const ToyProcessRun read = runToyProcess(
        toy, second,
        commands(false, {"solution file = new ;", "use equations file eqs ;", "use slc file old ;", "use LU file tslu ;"}),
        true);
    ASSERT_EQ(read.exitCode, 0) << read.log;
    EXPECT_TRUE(has(read.log, "(Will scale the equations since this was done when producing the LU file.)"));
    EXPECT_TRUE(has(read.log, "(Equations are scaled.)")) << read.log;
    EXPECT_LT(departure(cumulative(second + "/new.sl4"), cumulative(first + "/old.sl4")), kNoise);
}

// A file of the other solver is refused with the user's advice: an error
// of the run, not an internal one.
TEST_F(ToyLuFile, AFileOfTheOtherSolverIsRefused)
{
    struct Refusal {
        std::vector<std::string> saving, using_;
        const char* message;
    };
    for (const Refusal& c : {Refusal{{}, {"-m28"}, "E-LU from MA48 but asked to use MA28"},
                             Refusal{{"-m28"}, {}, "E-LU from MA28 but asked to use MA48"}}) {
        SCOPED_TRACE(c.message);
        const std::string first = tempPath(c.saving.empty() ? "ma48" : "ma28");
        const ToyProcessRun written = runToyProcess(
            toy, first, commands(true, {"save LU file tslu ;", "equations file = eqs ;", "solution file = old ;"}), true,
            c.saving);
        ASSERT_EQ(written.exitCode, 0) << written.log;
        const std::string second = first + "-used";
        fs::create_directories(second);
        for (const char* f : {"eqs.eq4", "old.slc", "tslu.lu4"}) fs::copy_file(first + "/" + f, second + "/" + f);
        const ToyProcessRun read = runToyProcess(
            toy, second,
            commands(false, {"solution file = new ;", "use equations file eqs ;", "use slc file old ;", "use LU file tslu ;"}),
            true, c.using_);
        EXPECT_EQ(read.exitCode, 1) << read.log;
        EXPECT_TRUE(has(read.log, c.message)) << read.log;
        EXPECT_FALSE(has(read.log, "A fatal error has occurred")) << read.log;
    }
}

}  // namespace
