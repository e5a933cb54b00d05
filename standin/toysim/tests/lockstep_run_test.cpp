// toysim's drivers in lockstep with its Auxiliary Statement file, the
// whole program run in this process on its micro data base with
// "simulation = no": every statement of the reads and formulas of the
// preliminary pass and pass 1, and every submatrix of the equations the
// run forms once, reads exactly the records the record map gives it.  Once
// with every statement of the reads and formulas skipped, once with the
// passes as the run selects them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/tests/support/genlockstep.hpp"
#include "standin/toysim/toysim.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

class ToyLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("toysim", ZV_SYNTHDB, ZV_TOYSIM_MANIFEST, ZV_TOYSIM_MAP);
        std::ofstream(tempPath("toysim.cmf"), std::ios::app) << "simulation = no ;\n";
    }

    void expectInLockstep(LockstepMode mode)
    {
        std::vector<ProbedPass> passes, phases;
        const int code = run(toysim::descriptor(toysim::Toy::sim), mode, passes, {}, &phases);
        EXPECT_EQ(code, 0) << terminalText();
        // The preliminary pass and pass 1; the reads and formulas leave the
        // file at the equations' tag, not at its end.
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes, false), "");
        for (const ProbedPass& p : passes) EXPECT_FALSE(p.atEnd);
        // A run that does not simulate still forms its equations once.
        ASSERT_EQ(phases.size(), 1u);
        EXPECT_EQ(phases[0].phase, "BEQS");
        EXPECT_EQ(phases[0].statements.size(), 5u);   // the five submatrices
        // Nothing is simulated: no Solution or updated data file.
        EXPECT_FALSE(std::filesystem::exists(tempPath("toysim.sl4")));
        EXPECT_FALSE(std::filesystem::exists(tempPath("basedata-upd.har")));
        for (const char* tag : {"BEQS", "BBSL", "BUPD"}) {
            std::vector<ProbedPass> probes;
            for (const ProbedPass& p : phases)
                if (p.phase == tag) probes.push_back(p);
            EXPECT_EQ(driver::testing::compareLockstepPasses(driver::testing::readRecordMap(mapPath_, tag), probes, false), "") << tag;
        }
    }
};

TEST_F(ToyLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    expectInLockstep(LockstepMode::everythingSkipped);
}

TEST_F(ToyLockstep, TheRunsPassesReadExactlyTheirRecords)
{
    expectInLockstep(LockstepMode::carriedOut);
}

// The example's simulation: every submatrix, backsolve and UPDATE statement
// of every pass that ran reads exactly its records.  Whether the run gets
// to its end is the whole-simulation tests' business; here each phase must
// have been probed at least once and every probe be in lockstep.
class ToySimulationLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("toysim", ZV_SYNTHDB, ZV_TOYSIM_MANIFEST, ZV_TOYSIM_MAP);
    }
};

TEST_F(ToySimulationLockstep, EverySimulationPhaseReadsExactlyItsRecords)
{
    std::vector<ProbedPass> passes, phases;
    (void)run(toysim::descriptor(toysim::Toy::sim), LockstepMode::carriedOut, passes, {}, &phases);
    EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes, false), "");
    for (const char* tag : {"BEQS", "BBSL", "BUPD"}) {
        SCOPED_TRACE(tag);
        std::vector<ProbedPass> probes;
        for (const ProbedPass& p : phases)
            if (p.phase == tag) probes.push_back(p);
        ASSERT_FALSE(probes.empty()) << terminalText();
        EXPECT_EQ(driver::testing::compareLockstepPasses(driver::testing::readRecordMap(mapPath_, tag), probes, false),
                  "");
    }
}

}  // namespace

