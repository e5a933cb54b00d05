// korvane's twelve drivers in lockstep with the Auxiliary Statement file
// written from the model's manifest: the drivers and the storage run as a
// data program in this process (start-up, the preliminary pass, sizing,
// pass 1, the normal end) on synthdb's bases, and after each pass every
// statement must have read exactly the records the record map gives it,
// leaving the file at the end of m00012's last statement.  Once with every
// statement skipped, once as the run selects them, and once with every read
// and formula of pass 1 carried out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/fsys.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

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

// m00004 outside the preliminary pass: its 24 SET and 26 SUBSET statements
// read exactly their records (the lockstep), and it declares nothing and
// reserves nothing: every coefficient keeps its storage, the subset starts
// and the count of mapping entries in use stay as the preliminary pass left
// them.  In the preliminary pass it declares its 134 coefficients.
TEST_F(KorvaneLockstep, M00004OutsideThePreliminaryPassOnlyReadsItsSetsAndSubsets)
{
    struct Seen {
        std::int32_t prelim = 0;
        std::vector<const float*> storage;
        std::vector<std::int32_t> starts;
        std::int32_t inUse = 0;
    };
    static std::vector<Seen> before, after;
    before.clear();
    after.clear();
    auto snapshot = [] {
        Seen s;
        s.prelim = blocks::pqprei().inPreliminaryPass;
        for (std::int32_t c = 1; c <= korvane::kNumCoefficients; ++c)
            s.storage.push_back(korvane::storage().allocated(c) ? korvane::storage().real(c).data() : nullptr);
        for (std::int32_t k = 12; k <= 37; ++k) s.starts.push_back(tables::hsinc5().ssmpst(k));
        s.inUse = blocks::pqtpsi().nssmp;
        return s;
    };
    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    entries[3].run = [snapshot](driver::PassArguments& args, services::ErrMsg& err) {
        before.push_back(snapshot());
        korvane::m00004(args, err);
        after.push_back(snapshot());
    };
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(program, LockstepMode::everythingSkipped, passes), 0) << terminalText();
    EXPECT_EQ(compareLockstepPasses(map_, passes), "");
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(before[0].prelim, 1);
    int declared = 0;
    for (std::size_t c = 0; c < before[0].storage.size(); ++c)
        declared += before[0].storage[c] == nullptr && after[0].storage[c] != nullptr;
    EXPECT_EQ(declared, 134);
    EXPECT_EQ(before[1].prelim, 0);
    EXPECT_EQ(after[1].storage, before[1].storage);
    EXPECT_EQ(after[1].starts, before[1].starts);
    EXPECT_EQ(after[1].inUse, before[1].inUse);
    for (std::int32_t start : after[1].starts) EXPECT_GT(start, 0);
}

// The slots of subsets 12 to 37 in the preliminary pass, with set 12 empty
// (its three subsets 12, 13 and 22 share it): each subset's slots start
// after those in use, in model order, an empty small set advancing nothing
// yet asking room for one entry; none is reserved again in pass 1.
TEST_F(KorvaneLockstep, SubsetSlotsFollowOneAnotherAndAnEmptySmallSetTakesRoomForOne)
{
    writeBase("empty-TRDG12");
    struct Seen {
        std::int32_t inUse = 0;
        std::vector<std::int32_t> starts;
    };
    static std::vector<Seen> before, after;
    before.clear();
    after.clear();
    auto snapshot = [] {
        Seen s;
        s.inUse = blocks::pqtpsi().nssmp;
        for (std::int32_t k = 12; k <= 37; ++k) s.starts.push_back(tables::hsinc5().ssmpst(k));
        return s;
    };
    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    entries[3].run = [snapshot](driver::PassArguments& args, services::ErrMsg& err) {
        before.push_back(snapshot());
        korvane::m00004(args, err);
        after.push_back(snapshot());
    };
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(program, LockstepMode::everythingSkipped, passes), 0) << terminalText();
    EXPECT_EQ(compareLockstepPasses(map_, passes), "");
    ASSERT_EQ(after.size(), 2u);
    const auto& r = tables::hsinc5();
    ASSERT_EQ(r.ssz(12), 0);
    // The small sets of subsets 12 to 37, in the order m00004 reserves them.
    const std::int32_t small[] = {12, 12, 13, 14, 15, 16, 17, 19, 20, 21, 12, 22, 23,
                                  24, 25, 26, 28, 29, 29, 30, 30, 28, 31, 28, 33, 33};
    std::int32_t inUse = before[0].inUse;
    for (std::int32_t k = 12; k <= 37; ++k) {
        SCOPED_TRACE(k);
        const std::int32_t start = after[0].starts[static_cast<std::size_t>(k - 12)];
        EXPECT_EQ(start, inUse + 1);
        const std::int32_t size = r.ssz(small[k - 12]);
        EXPECT_GE(tables::hsinc6().dssmp, start - 1 + std::max(size, 1));
        inUse += size;
    }
    EXPECT_EQ(after[0].inUse, inUse);
    EXPECT_EQ(after[0].starts[0], after[0].starts[1]);   // subsets 12 and 13 over the empty set 12
    EXPECT_EQ(after[1].starts, before[1].starts);
    EXPECT_EQ(after[1].inUse, before[1].inUse);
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
    // The results written whole are kept under the failed run's name.
    EXPECT_TRUE(terminalHas("results.har.failed'.)")) << terminalText();
    EXPECT_EQ(arraysWritten("results.har.failed"), 43);
}

}  // namespace
