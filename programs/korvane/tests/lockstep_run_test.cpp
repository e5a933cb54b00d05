// korvane's seven drivers in lockstep with the Auxiliary Statement file
// written from the model's manifest: the drivers and the storage run as a
// data program in this process (start-up, the preliminary pass, sizing,
// pass 1, the normal end) on synthdb's micro base, and after each pass
// every statement must have read exactly the records the record map gives
// it, leaving the file at the end of m00007's last statement.  Once with
// every statement skipped, once as the run selects them, and once with
// every read and formula of pass 1 carried out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/mainprogram.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

driver::ProgramDescriptor korvaneProgram()
{
    return driver::dataProgram<&korvane::storage>("korvane", korvane::drivers());
}

class KorvaneLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("korvane", ZV_SYNTHDB, ZV_KORVANE_MANIFEST, ZV_KORVANE_MAP);
    }
    // synthdb's variant `variant` in place of the micro base.
    void rewriteBase(const std::string& variant)
    {
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", variant, "--out", tempDir()};
        start.directory = tempDir();
        const auto r = services::testing::runProcess(start);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
};

// Pass 1 skips everything: m00004 (no formula, no data statement) still
// reads its 24 SET and 26 SUBSET statements, and declares nothing: an
// allocation of an allocated coefficient would stop the run.
TEST_F(KorvaneLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    ProgramLockstepTest::expectBothPassesInLockstep(korvaneProgram(), LockstepMode::everythingSkipped, 0);
    int sets = 0, subsets = 0;
    for (const auto& s : map_) {
        if (s.driver != "M00004") continue;
        sets += s.kind == "st";
        subsets += s.kind == "ss";
    }
    EXPECT_EQ(sets, 24);
    EXPECT_EQ(subsets, 26);
}

// Pass 1 writes the 43 arrays of the write statements.
TEST_F(KorvaneLockstep, PreliminaryPassAndPassOneReadExactlyTheirRecords)
{
    ProgramLockstepTest::expectBothPassesInLockstep(korvaneProgram(), LockstepMode::carriedOut, 43);
}

// Every formula carried out in pass 1, and the arrays named copied after
// the pass's last driver for the checks on real passes.
TEST_F(KorvaneLockstep, EveryFormulaCarriedOutAndArraysCopiedAfterThePass)
{
    std::vector<ProbedPass> passes;
    services::setProgramArguments({"-cmf", name_ + ".cmf"});
    driver::testing::LockstepProgram lockstep(korvaneProgram(), LockstepMode::everyFormulaCarriedOut);
    lockstep.copyAfterEachPass({14, 43, 92, 108, 145});
    const int code = expectExit([&] { driver::runProgram(lockstep.program()); });
    EXPECT_EQ(code, 0) << terminalText();
    passes = lockstep.passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes), "");
    const auto& pass1 = passes[1].arrays;
    ASSERT_EQ(pass1.size(), 5u);
    for (const auto& [csno, copy] : pass1) EXPECT_TRUE(copy.allocated) << csno;
    // VFMX over sets 7, 8, 1 and the fourteen stages of set 18.
    EXPECT_EQ(pass1.at(108).extents.size(), 4u);
    EXPECT_EQ(pass1.at(108).extents.back(), 14);
    // VST as read: the base's margin supply, not the preset.
    bool someNonzero = false;
    for (float v : pass1.at(14).values) someNonzero = someNonzero || v != 0.0f;
    EXPECT_TRUE(someNonzero);
    EXPECT_EQ(arraysWritten(), 43);
}

// The margin supply below its bound (range-fail) under "range test initial
// values = yes": the range check of VST near the end of m00007 fails, the
// pass finishes (VTMFSD's check and every write of the pass included, the
// Statement file read to its end), and the run stops with exit code 1.
TEST_F(KorvaneLockstep, RangeCheckFailureFinishesThePassThenStops)
{
    rewriteBase("range-fail");
    std::ofstream(tempPath("korvane.cmf"), std::ios::app) << "range test initial values = yes ;\n";
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(korvaneProgram(), LockstepMode::carriedOut, passes), 1) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes), "");
    for (const char* line : {" (Checking that values of 'VST' are in the required range.)",
                             " %% Test that initial values of VST GE 0.0 fails since",
                             " (Checking that values of 'VTMFSD' are in the required range.)",
                             "  (E-Coeff out of range)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    EXPECT_EQ(arraysWritten(), 43);
}

}  // namespace
