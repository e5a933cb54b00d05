// toysim's drivers in lockstep with its Auxiliary Statement file, the
// whole program run in this process on its micro data base: every
// statement of the reads and formulas, and every submatrix, backsolve and
// update statement of the simulation phases, reads exactly the records the
// record map gives it.  Once with every statement of the reads and formulas
// skipped, once with the passes as the run selects them.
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
    }

    void expectInLockstep(LockstepMode mode)
    {
        std::vector<ProbedPass> passes, phases;
        const int code = run(toysim::descriptor(toysim::Toy::sim), mode, passes, {}, &phases);
        EXPECT_EQ(code, 0) << terminalText();
        // The preliminary pass and pass 1 at least; the reads and formulas
        // leave the file at the equations' tag, not at its end.
        ASSERT_GE(passes.size(), 2u);
        EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes, false), "");
        for (const char* tag : {"BEQS", "BBSL", "BUPD"}) {
            std::vector<ProbedPass> probes;
            for (const ProbedPass& p : phases)
                if (p.phase == tag) probes.push_back(p);
            SCOPED_TRACE(tag);
            EXPECT_EQ(driver::testing::compareLockstepPasses(driver::testing::readRecordMap(mapPath_, tag), probes, false),
                      "");
        }
        if (phases.empty()) GTEST_SKIP() << "the run reached no simulation phase";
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

}  // namespace
