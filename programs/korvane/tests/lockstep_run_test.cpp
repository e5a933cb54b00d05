// korvane's seven drivers in lockstep with the Auxiliary Statement file
// written from the model's manifest: the drivers and the storage run as a
// data program in this process (start-up, the preliminary pass, sizing,
// pass 1, the normal end) on synthdb's bases, and after each pass every
// statement must have read exactly the records the record map gives it,
// leaving the file at the end of m00007's last statement.  Once with every
// statement skipped, once as the run selects them, and once with every read
// and formula of pass 1 carried out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "programs/korvane/tests/support/statementpasses.hpp"

namespace {

using driver::testing::compareLockstepPasses;
using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

class KorvaneLockstep : public korvane::testing::StatementPasses {};

// Pass 1 skips everything: m00004 (no formula, no data statement) still
// reads its 24 SET and 26 SUBSET statements, and declares nothing: an
// allocation of an allocated coefficient would stop the run.
TEST_F(KorvaneLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    expectBothPassesInLockstep(korvane::testing::statementProgram(), LockstepMode::everythingSkipped, 0);
    int sets = 0, subsets = 0, others = 0;
    for (const auto& s : map_) {
        if (s.driver != "M00004") continue;
        sets += s.kind == "st";
        subsets += s.kind == "ss";
        others += s.kind != "st" && s.kind != "ss";
    }
    EXPECT_EQ(sets, 24);
    EXPECT_EQ(subsets, 26);
    EXPECT_EQ(others, 0);
}

// Pass 1 writes the 43 arrays of the write statements.
TEST_F(KorvaneLockstep, PreliminaryPassAndPassOneReadExactlyTheirRecords)
{
    expectBothPassesInLockstep(korvane::testing::statementProgram(), LockstepMode::carriedOut, 43);
}

// Every read and formula of pass 1 carried out, on each base the checks of
// real passes use, and the arrays named copied after the pass's last
// driver: read ones hold the base, not the preset.  One run per test.
class KorvaneEveryFormula : public korvane::testing::StatementPasses,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(KorvaneEveryFormula, CarriedOutInLockstepAndArraysCopiedAfterThePass)
{
    writeBase(GetParam());
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, {14, 43, 92, 108, 145}, passes), 0) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(compareLockstepPasses(map_, passes), "");
    const auto& pass1 = passes[1].arrays;
    ASSERT_EQ(pass1.size(), 5u);
    for (const auto& [csno, copy] : pass1) EXPECT_TRUE(copy.allocated) << csno;
    // VFMX over sets 7, 8, 1 and the fourteen stages of set 18.
    ASSERT_EQ(pass1.at(108).extents.size(), 4u);
    EXPECT_EQ(pass1.at(108).extents.back(), 14);
    // Margin supply and use as read: equal, and not the preset.
    double supply = 0, use = 0;
    for (float v : pass1.at(14).values) supply += v;
    for (float v : pass1.at(92).values) use += v;
    EXPECT_GT(supply, 0.0);
    EXPECT_EQ(supply, use);
    EXPECT_EQ(arraysWritten(), 43);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneEveryFormula,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The margin supply below its bound (range-fail) under "range test initial
// values = yes": the range check of VST near the end of m00007 fails, the
// pass finishes (VTMFSD's check and every write of the pass included, the
// Statement file read to its end), and the run stops with exit code 1.
TEST_F(KorvaneLockstep, RangeCheckFailureFinishesThePassThenStops)
{
    writeBase("range-fail");
    std::ofstream(tempPath("korvane.cmf"), std::ios::app) << "range test initial values = yes ;\n";
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::carriedOut, {}, passes), 1) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(compareLockstepPasses(map_, passes), "");
    for (const char* line : {" (Checking that values of 'VST' are in the required range.)",
                             " %% Test that initial values of VST GE 0.0 fails since",
                             " (Checking that values of 'VTMFSD' are in the required range.)",
                             "  (E-Coeff out of range)"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    EXPECT_EQ(arraysWritten(), 43);
}

}  // namespace
