// korvane's statement passes stopping on a base or run tables that cannot be
// computed, in the test process, no input file changed after synthdb wrote
// it: a zero group output under a division that allows no zero divisor, and
// a fixed stage whose singleton set is empty.  (A range check failing at
// the end of the pass is in lockstep_run_test.cpp.)
//
// Then whole simulations that fail, korvane run as a process on a synthdb
// base with its closure, and the files they leave: a base whose first
// range-checked value is below its bound, with the range test of initial
// values on, stops before the simulation with "E-Coeff out of range"; a
// shock that drives VST below zero in its update stops with "E-Updated
// value out of range" right after VST's check (the later updates are not
// made), and with automatic accuracy the subinterval is redone shorter
// instead.  The inputs stay as synthdb wrote them, no work file is left
// but the extrapolated versions a failed subinterval reached, and the
// incomplete Solution file goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/fsys.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::compareLockstepPasses;
using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

class KorvaneErrors : public korvane::testing::StatementPasses {
protected:
    // "" when the terminal holds lines with the pieces, in this order; else
    // the first one missing.
    std::string missingInOrder(const std::vector<std::string>& pieces) const
    {
        std::size_t from = 0;
        for (const std::string& piece : pieces) {
            while (from < terminal().size() && terminal()[from].find(piece) == std::string::npos) ++from;
            if (from == terminal().size()) return piece;
            ++from;
        }
        return "";
    }
};

// With the group of traded goods empty, the group's output is zero in every
// region and SH_OTP allows no zero divisor: the first region fails, the
// routine reports the division with its index, and the run stops in m00005.
TEST_F(KorvaneErrors, EmptyGroupStopsSharesOfOutputOnTheirZeroDivisor)
{
    writeBase("empty-TRDG12");
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::carriedOut, {}, passes), 1) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[1].failed);
    EXPECT_EQ(missingInOrder({"    Arithmetic error report",
                              " %% Error doing formula for coefficient \"SH_OTP\",",
                              "    at line 2642 in the ZQD file.",
                              "    Division by zero when this is not allowed.",
                              "    numerator=0.0000000",
                              "    (There is 1 active index)",
                              "    index \"r\" from set \"GRP\", value \"reg02\" (element 1)",
                              "      SUM(k,TRDG12,VOM(k,r))",
                              "    End of arithmetic error report",
                              "  (ERROR RETURN FROM ROUTINE: PQIER)",
                              "  (E-Division by zero)",
                              "  (ERROR RETURN FROM ROUTINE: S00093)",
                              "  (ERROR RETURN FROM ROUTINE: M00005)",
                              "  (ERROR RETURN FROM ROUTINE: PQPROG)",
                              "(The program terminated with an error.)"}),
              "")
        << terminalText();
}

// The stage s01 (set 50) emptied in the run tables before pass 1's m00005:
// SHR_ACT is the first formula that takes its fixed element (subset 41) and
// refuses it as an internal error (exit code 4) instead of reading another
// subset's slot; the results file the run began goes.
TEST_F(KorvaneErrors, EmptyFixedStageSetIsAnInternalErrorNamingItsSubset)
{
    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    entries[4].run = [](driver::PassArguments& args, services::ErrMsg& err) {
        if (blocks::pqprei().inPreliminaryPass == 0) tables::hsinc5().ssz(50) = 0;
        korvane::m00005(args, err);
    };
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(program, LockstepMode::everyFormulaCarriedOut, passes), 4) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[1].failed);
    EXPECT_EQ(missingInOrder({"  --->  Beginning the reads, formulas (etc).",
                              "A fatal error has occurred while running this program.",
                              "(ERROR RETURN FROM ROUTINE: S00102)", "(E-Fixed element of empty subset 41)",
                              "(ERROR RETURN FROM ROUTINE: M00005)", "(ERROR RETURN FROM ROUTINE: PQPROG)",
                              "(Incomplete new file 'results.har' has been deleted.)",
                              "(The program terminated with an error.)"}),
              "")
        << terminalText();
}

// ---- Whole simulations that fail ----

class KorvaneFailedSimulation : public services::testing::RunFixture {
protected:
    static korvane::testing::SimInput simulation(const std::string& shock)
    {
        korvane::testing::SimInput in;
        in.closure = korvane::testing::manifestCommandKeys().closure;
        in.shocks = shock;
        return in;
    }
};

TEST_F(KorvaneFailedSimulation, AnInitialValueOutOfRangeStopsBeforeTheSimulation)
{
    auto in = simulation("shock tm(TRD,\"reg01\") = uniform -5 ;");
    in.variant = "range-fail";
    in.sim.method = korvane::testing::Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.lines = {"range test initial values = yes ;"};
    const auto run = korvane::testing::runSimulation(tempPath("run"), in);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.missingInLog({"Values of at least one coefficient are not in the required range.",
                                "(ERROR RETURN FROM ROUTINE: PQPROG)", "(E-Coeff out of range)",
                                "(The program terminated with an error.)"}),
              "")
        << run.log;
    EXPECT_EQ(run.log.find("Beginning simulation"), std::string::npos);
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(run.solutionFile()));
}

// Endowment-saving technical change of 95 per cent in one Johansen step
// takes the margin services' supply VST below zero.
constexpr const char* kVstBelowZero = "shock ao = uniform -95 ;";

TEST_F(KorvaneFailedSimulation, VstBelowZeroStopsAfterItsCheckWithoutAutomaticAccuracy)
{
    auto in = simulation(kVstBelowZero);
    in.sim.lines = {"range test updated values = updated ;"};
    const auto run = korvane::testing::runSimulation(tempPath("run"), in);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.missingInLog({"Update of 'VST'", "%% Test that updated values of VST GE 0.0 fails since",
                                "Updated values of at least one coefficient are", "(E-Updated value out of range)",
                                "(The program terminated with an error.)"}),
              "")
        << run.log;
    // The check stops the step's updates: none after VST's.
    const std::size_t check = run.log.find("updated values of VST GE 0.0 fails");
    ASSERT_NE(check, std::string::npos);
    EXPECT_EQ(run.log.find("Update of '", check), std::string::npos) << run.log.substr(check);
    EXPECT_EQ(run.log.find("ERROR RETURN FROM ROUTINE: M00029"), std::string::npos);
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    // The updated data file the run wrote into is kept under a failed
    // run's name, which the log names; no earlier file of its final
    // name is replaced, and the condensation work file goes.
    std::set<std::string> made = run.madeFiles();
    const auto kept = std::find_if(made.begin(), made.end(),
                                   [](const std::string& n) { return n == "basedata-upd.har.failed"; });
    ASSERT_NE(kept, made.end()) << run.log;
    const std::string keptName = *kept;
    made.erase(kept);
    // The files written whole are kept under the failed run's names.
    EXPECT_EQ(made, (std::set<std::string>{"korvane.dis.failed", "korvane.log", "korvane.log.lock", "korvane.sl4.lock", "korvane.cmf.lock", "basedata-upd.lock",
                                           "korvane-term.lock", "korvane.slc.failed", "results.har.failed"}));
    EXPECT_NE(run.log.find("'" + keptName + "'"), std::string::npos) << run.log;
    EXPECT_FALSE(std::filesystem::exists(run.solutionFile()));
    // The one calculation updates the final file itself: it keeps what the
    // update wrote before the check (the version number and VST), no base.
    const auto updated = harray::testing::readHeaderArrayContents(run.path(keptName));
    EXPECT_EQ(updated.headers, (std::vector<std::string>{"XXCR", "XXCD", "XXCP", "XXHS", "VERN", "VST_"}));
}

TEST_F(KorvaneFailedSimulation, AnUpdatedValueOutOfRangeRedoesTheSubintervalWithAutomaticAccuracy)
{
    auto in = simulation("shock ao = uniform -70 ;");
    in.sim.method = korvane::testing::Method::gragg;
    in.sim.steps = {2, 4, 6};
    in.sim.lines = {"automatic accuracy = yes ;"};
    const auto run = korvane::testing::runSimulation(tempPath("run"), in);
    EXPECT_EQ(run.missingInLog({"Beginning subinterval number 1.", "fails since", "Redoing this subinterval.",
                                "Reducing subinterval length from 0.50000000 to 0.30000001.",
                                "Redoing subinterval number 1."}),
              "")
        << run.log;
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    // The extrapolated versions of the updated files a failing subinterval
    // read or wrote stay (they hold the data it reached); nothing else.
    const std::set<std::string> versions = {"basedata-upd.ud8", "basedata-upd.ud9", "korvane-term.ud8",
                                            "korvane-term.ud9"};
    for (const std::string& f : run.workFilesLeft()) EXPECT_TRUE(versions.count(f)) << f;
}

}  // namespace
