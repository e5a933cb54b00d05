// The pass body of a simulating program from prepared run states, with toy
// drivers in the descriptor's groups and the real subsystems below them:
// where the closure and the shocks are placed, the updates and their range
// failures, the end of a step, and the order of the solution columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/install.hpp"
#include "command/install.hpp"
#include "driver/mainprogram.hpp"
#include "harray/install.hpp"
#include "linear/install.hpp"
#include "modelaccess/install.hpp"
#include "multistep/install.hpp"
#include "results/install.hpp"
#include "sets/install.hpp"
#include "statements/install.hpp"
#include "driver/runloop.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "driver/tests/support/simulatingrun.hpp"
#include "tables/runtables.hpp"

namespace driver {
namespace {

using services::ErrMsg;

TEST(PassBodyDecisions, SubtotalColumnsComeBeforeTheCumulativeColumn)
{
    EXPECT_EQ(solutionColumns(0), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(solutionColumns(1), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(solutionColumns(3), (std::vector<std::int32_t>{2, 3, 4, 1}));
}

// A run positioned on the first pass of the run: pass 1 of calculation 1
// of subinterval 1, first entry, with an Auxiliary Statement file holding
// the record groups the pass body positions at.
class PassBody : public testing::SimulatingRunFixture {
protected:
    void SetUp() override
    {
        SimulatingRunFixture::SetUp();
        // The installers the main program calls at its start.
        command::install();
        harray::install();
        statements::install();
        sets::install();
        modelaccess::install();
        closure::install();
        linear::install();
        results::install();
        multistep::install();
        harray::testing::FileBytes f;
        for (const char* tag : {"BCBC", "BEQS", "BBSL", "BUPD"}) {
            f.add(harray::testing::Body().text(tag));
            f.add(harray::testing::Body().blanks4().i32(1));
        }
        // The extrapolation of the updated data: nothing to do.
        f.add(harray::testing::Body().text("BUDX"));
        f.add(harray::testing::Body().blanks4().text("dn"));
        const std::string path = (std::filesystem::current_path() / "model.axs").string();
        harray::testing::writeFile(path, f.bytes());
        axs = harray::testing::openUnit(path, false, false);
        ASSERT_NE(axs, 0);
        blocks::pqun1()(blocks::un1::kAuxStatement) = axs;
        auto& pf = blocks::pqpf1();
        pf(1) = 1;
        pf(2) = 1;
        pf(3) = 1;
        pf(4) = 1;
        pf(5) = 1;
        pf(6) = 1;
        pf(7) = 1;
        run.passNumber = 1;
        run.pass.passCount = 1;
        run.pass.passes = 1;
        run.pass.firstPassOfRun = 1;
        run.subintervalRuns = 1;
        run.calculationTrips = 1;
        run.multiStepBound = 1;
        run.fractions = {0.0, 1.0, 1.0};
        tables::hsinc1().method = services::padded("euler", 6);
        program.groups.first = first;
        program.groups.second = second;
        program.groups.updates = updateDrivers;
        // The end of a calculation checks its shocks; the end of the
        // simulation writes the change types to the Solution file.
        noShocks("run.swk");
        blocks::pqun1()(12) = harray::testing::openUnit(tempPath("run.sl4"), true);
    }
    void TearDown() override
    {
        harray::testing::closeUnit(axs);
        SimulatingRunFixture::TearDown();
    }
    Stage stagesFrom(Stage from)
    {
        const Stage end = runStages(run, from, failure, err);
        names.clear();
        for (const Transition& t : run.transitions) names.emplace_back(stageName(t.stage));
        return end;
    }
    // The statement tables of the placement: statements 1 .. model are the
    // model's, the rest the Command file's; `files` are the writes' files.
    void statements(std::int32_t model, const std::vector<std::string>& kinds, const std::vector<std::int32_t>& files,
                    const std::vector<std::string>& fileTypes)
    {
        auto& t = tables::hsinc5();
        const auto n = static_cast<std::int64_t>(kinds.size());
        t.numig = static_cast<std::int32_t>(n);
        ASSERT_TRUE(t.igtp.allocate({n}, "  "));
        ASSERT_TRUE(t.igpostsim.allocate({n}, 'n'));
        ASSERT_TRUE(t.wrfln.allocate({n}, -1));
        ASSERT_TRUE(t.fltyp.allocate({static_cast<std::int64_t>(fileTypes.size())}, "old"));
        for (std::int64_t i = 1; i <= n; ++i) t.igtp(i) = kinds[static_cast<std::size_t>(i - 1)];
        // The files of the writes, in write order.
        for (std::size_t w = 0; w < files.size(); ++w) t.wrfln(static_cast<std::int64_t>(w + 1)) = files[w];
        for (std::size_t i = 0; i < fileTypes.size(); ++i) t.fltyp(static_cast<std::int64_t>(i + 1)) = fileTypes[i];
        run.head.modelNumig = model;
    }

    int axs = 0;
    Failure failure = Failure::callee;
    ErrMsg err;
    std::vector<std::string> names;
    // What the toy drivers saw: the closure's state when each group ran.
    std::vector<std::string> calls;
    std::vector<DriverEntry> first{{"M00001", [this](PassArguments&, ErrMsg&) {
                                        calls.push_back(std::string("first closure=") + (run.closureDone ? "1" : "0"));
                                    }}};
    std::vector<DriverEntry> second{{"M00008", [this](PassArguments&, ErrMsg&) {
                                         calls.push_back(std::string("second closure=") + (run.closureDone ? "1" : "0"));
                                     }}};
    // The update drivers: the first clears what `clear` names.
    std::string clear;
    std::vector<GroupDriver<UpdateArguments>> updateDrivers{
        {"M00028",
         [this](UpdateArguments& a, ErrMsg&) {
             calls.push_back("M00028 code=" + std::to_string(a.updateCode));
             if (clear == "RTSIOK") a.rangeTestsPassed = 0;
             if (clear == "CONTSI") a.continueSubinterval = 0;
         }},
        {"M00029", [this](UpdateArguments&, ErrMsg&) { calls.push_back("M00029"); }},
        {"M00030", [this](UpdateArguments&, ErrMsg&) { calls.push_back("M00030"); }},
    };
};

// Where the closure and the shocks go: before driver 1 unless an extra
// statement of the Command file writes a new file, then after the last
// such statement; a write to an existing file does not count; shocks that
// need formula values wait for driver 7 ("eu", one past the statements).
TEST_F(PassBody, PlacementPositions)
{
    struct Case {
        const char* what;
        std::vector<std::string> kinds;
        std::vector<std::int32_t> files;
        bool needFormulas;
        HandlingPosition closure, shocks;
        std::array<int, 2> atStart;
    };
    const std::vector<std::string> types{"new", "old"};
    const Case cases[] = {
        {"no extra write", {"rd", "wr", "fo"}, {1}, false, {"wr", 2}, {"wr", 2}, {1, 1}},
        {"a new-file write", {"rd", "fo", "wr", "rd"}, {1}, false, {"wr", 3}, {"wr", 3}, {0, 0}},
        {"an existing-file write", {"rd", "fo", "wr"}, {2}, false, {"1 ", 0}, {"1 ", 0}, {1, 1}},
        {"percent_change", {"rd", "fo", "rd"}, {}, true, {"1 ", 0}, {"eu", 4}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        statements(2, c.kinds, c.files, types);
        run.shocksNeedFormulas = c.needFormulas;
        placementPositions(run);
        EXPECT_EQ(run.handling[0].kind, c.closure.kind);
        EXPECT_EQ(run.handling[0].count, c.closure.count);
        EXPECT_EQ(run.handling[1].kind, c.shocks.kind);
        EXPECT_EQ(run.handling[1].count, c.shocks.count);
        EXPECT_EQ(run.atStart, c.atStart);
    }
}

// The at-start switches are 0 before the first subinterval: a run that
// works out no placement (no equations, no closure statements) yet wants
// the Set/Variable Information file fixes its closure at the checkpoint
// after the drivers of both groups, never before driver 1.  This bare run
// has no condensed system, so the fixing stops at its first step.
TEST_F(PassBody, ClosureOfTheInformationFileAtTheCheckpoint)
{
    startSubintervalLoop(run);
    EXPECT_EQ(run.atStart, (std::array<int, 2>{0, 0}));
    blocks::pqpf1()(1) = 1;
    run.subintervalRuns = 1;
    tables::hsinc1().pgdsim = false;
    run.equations = false;
    run.svi = true;
    EXPECT_EQ(stagesFrom(Stage::readsAndFormulas), Stage::errorExit);
    EXPECT_EQ(calls, (std::vector<std::string>{"first closure=0", "second closure=0"}));
    EXPECT_TRUE(run.closureDone);
    EXPECT_FALSE(run.shocksDone);
    EXPECT_EQ(err.trimmed(), "E-No vectors in condensed system");
}

// Pass 1 of a later calculation carries out no statement and goes to the
// solve.
TEST_F(PassBody, PassOneOfALaterCalculationSkipsTheGroup)
{
    blocks::pqpf1()(6) = 2;
    blocks::pqpf1()(7) = 3;
    tables::hsinc1().docbc = 1;
    (void)stagesFrom(Stage::readsAndFormulas);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[1], "after equations");
    EXPECT_EQ(tables::hsinc1().docbc, 0);
    EXPECT_TRUE(calls.empty());
}

// The updates of the last pass of a single calculation (code 2), then the
// end of the step: without a range failure the run goes on; a failure of
// the range tests under automatic accuracy ends the pass after the first
// driver; an updated value out of range without automatic accuracy stops
// the run after all three drivers.
TEST_F(PassBody, UpdatesAndTheEndOfTheStep)
{
    run.switches.finalUpdates = 1;
    struct Case {
        const char* clear;
        int automatic;
        std::vector<std::string> calls;
        std::string message;
        Failure failure;
    };
    const Case cases[] = {
        {"", 0, {"M00028 code=2", "M00029", "M00030"}, "", Failure::callee},
        {"RTSIOK", 1, {"M00028 code=2"}, "E-Run stage not available: automatic accuracy", Failure::internal},
        {"CONTSI", 0, {"M00028 code=2", "M00029", "M00030"}, "E-Updated value out of range", Failure::found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clear);
        clear = c.clear;
        calls.clear();
        run.transitions.clear();
        run.continueSubinterval = true;
        err.clear();
        failure = Failure::callee;
        blocks::pqrcw1().automaticAccuracy = c.automatic;
        blocks::pqpf1()(6) = 1;
        clearOutput();
        const Stage end = stagesFrom(Stage::updates);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(err.trimmed(), c.message);
        if (c.message.empty()) {
            EXPECT_EQ(end, Stage::normalEnd);
            // The calculation's end checks its shocks, the subinterval's
            // end writes the updated data, and the run ends whole.
            EXPECT_EQ(names, (std::vector<std::string>{"updates", "end of step", "pass tail", "multi-step tail",
                                                       "multi-step head", "subinterval tail", "normal end"}));
            EXPECT_EQ(run.transitions.back().normalEntry, NormalEntry::whole);
        } else {
            EXPECT_EQ(end, Stage::errorExit);
            EXPECT_EQ(failure, c.failure);
        }
        EXPECT_NE(terminalText().find("(Beginning the update after pass 1 of this 1-pass calculation.)"),
                  std::string::npos)
            << terminalText();
    }
    EXPECT_NE(terminalText().find("Updated values of at least one coefficient are"), std::string::npos);
    EXPECT_NE(terminalText().find(R"((See the earlier message(s) referring to "test that updated value".))"),
              std::string::npos)
        << terminalText();
}

// The stops after the reads and formulas of the first pass: a closure the
// placement never fixed is an internal error; an initial value out of its
// range is the run's own error (exit code 1) after its report.
TEST_F(PassBody, StopsAfterTheReadsAndFormulas)
{
    struct Case {
        const char* what;
        bool closureDone;
        int rangeSwitch;
        std::string message;
        Failure failure;
    };
    const Case cases[] = {
        {"closure not fixed", false, 1, "E-Expect SZENDN  true", Failure::internal},
        {"initial value out of range", true, 0, "E-Coeff out of range", Failure::found},
    };
    run.equations = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.transitions.clear();
        run.closureDone = c.closureDone;
        run.shocksDone = true;
        run.rangeSwitch = c.rangeSwitch;
        err.clear();
        clearOutput();
        EXPECT_EQ(stagesFrom(Stage::extraStatements), Stage::errorExit);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(run.transitions.back().errorEntry, errorEntry(c.failure));
    }
    EXPECT_NE(terminalText().find("Values of at least one coefficient are not in the required range."),
              std::string::npos)
        << terminalText();
}

// Without final updates the last pass of a single calculation updates
// nothing.
TEST_F(PassBody, NoFinalUpdatesAfterTheLastPass)
{
    run.switches.finalUpdates = 0;
    (void)stagesFrom(Stage::updates);
    EXPECT_TRUE(calls.empty());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[1], "pass tail");
}

}  // namespace
}  // namespace driver
