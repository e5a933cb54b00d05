// ombrel's eight drivers in lockstep with its Auxiliary Statement file:
// the whole program runs in this process on the micro data base, its real
// main program calling its drivers, and after each pass every statement
// must have read exactly the records the record map gives it, leaving the
// file at its end.  Once with every statement skipped, once with the
// passes as the run selects them (the preliminary pass, then the reads,
// formulas, writes, displays and range check of pass 1).
#include <gtest/gtest.h>

#include "driver/genframe.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/ombrel/drivers.hpp"
#include "programs/ombrel/storage.hpp"

namespace {

using driver::testing::LockstepMode;

class OmbrelLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("ombrel", ZV_SYNTHDB, ZV_OMBREL_MANIFEST, ZV_OMBREL_MAP);
    }
    void expectBothPassesInLockstep(LockstepMode mode, std::int32_t arrays)
    {
        ProgramLockstepTest::expectBothPassesInLockstep(driver::dataProgram<&ombrel::storage>("ombrel", ombrel::drivers()),
                                                        mode, arrays);
    }
};

TEST_F(OmbrelLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    expectBothPassesInLockstep(LockstepMode::everythingSkipped, 0);
}

// Pass 1 writes the 38 arrays of the model's write statements.
TEST_F(OmbrelLockstep, PreliminaryPassAndPassOneReadExactlyTheirRecords)
{
    expectBothPassesInLockstep(LockstepMode::carriedOut, 38);
}

}  // namespace
