// darnish's drivers in lockstep with its Auxiliary Statement file: the
// whole program runs in this process on the micro data base, its real
// main program calling its five drivers, and after each pass every
// statement must have read exactly the records the record map gives it,
// leaving the file at its end.  Once with every statement skipped (the
// records passed over unread), once with the passes as the run selects
// them (the preliminary pass and the reads, formulas and writes of pass 1).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/genframe.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "programs/darnish/drivers.hpp"
#include "programs/darnish/storage.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;
using services::ErrMsg;

// darnish as its main builds it, with the drivers given.
driver::ProgramDescriptor darnishWith(std::span<const driver::DriverEntry> drivers)
{
    return driver::dataProgram<&darnish::storage>("darnish", drivers);
}

class DarnishLockstep : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("darnish", ZV_SYNTHDB, ZV_DARNISH_MANIFEST, ZV_DARNISH_MAP);
    }
    // Pass 1 writes nothing when skipped, driver 5's 21 arrays when
    // carried out.
    void expectBothPassesInLockstep(LockstepMode mode, std::int32_t arrays)
    {
        ProgramLockstepTest::expectBothPassesInLockstep(darnishWith(darnish::drivers()), mode, arrays);
    }
};

TEST_F(DarnishLockstep, EveryStatementSkippedReadsPastExactlyItsRecords)
{
    expectBothPassesInLockstep(LockstepMode::everythingSkipped, 0);
}

TEST_F(DarnishLockstep, PreliminaryPassAndPassOneReadExactlyTheirRecords)
{
    expectBothPassesInLockstep(LockstepMode::carriedOut, 21);
}

// The check bites: driver 2 with its first data statement taken for a SET
// statement reads that statement's records as a set's, and the harness
// names the statement.
const std::vector<driver::StatementRow>& wrongDriver2Rows()
{
    static const std::vector<driver::StatementRow> rows = [] {
        const auto& real = darnish::driverTables()[1].rows;
        std::vector<driver::StatementRow> copy(real.begin(), real.end());
        const auto data = std::find_if(copy.begin(), copy.end(), [](const driver::StatementRow& r) {
            return r.kind == driver::StatementKind::data;
        });
        *data = driver::setStatement();
        return copy;
    }();
    return rows;
}

void wrongM00002(driver::PassArguments& args, ErrMsg& err)
{
    driver::runDriver({"M00002", wrongDriver2Rows()}, darnish::storage(), args, err);
}

TEST_F(DarnishLockstep, WrongRowInADriverTableIsNamed)
{
    std::vector<driver::DriverEntry> drivers(darnish::drivers().begin(), darnish::drivers().end());
    drivers[1].run = &wrongM00002;
    std::vector<ProbedPass> passes;
    EXPECT_NE(run(darnishWith(drivers), LockstepMode::everythingSkipped, passes), 0) << terminalText();
    ASSERT_FALSE(passes.empty());
    const std::string difference = driver::testing::compareLockstepPasses(map_, passes);
    EXPECT_TRUE(difference.starts_with("pass 0: statement ")) << difference;
    EXPECT_NE(difference.find("(M00002 44 rd) read {"), std::string::npos) << difference;
}

// Every pass starts with both zero-divide values at 0: driver 1 must not
// inherit the values the preliminary pass's drivers 4 and 5 left (1.0).
std::vector<std::pair<float, float>>& zeroDivideValuesAtDriver1()
{
    static std::vector<std::pair<float, float>> seen;
    return seen;
}

void recordingM00001(driver::PassArguments& args, ErrMsg& err)
{
    const auto& h1 = tables::hsinc1();
    zeroDivideValuesAtDriver1().emplace_back(h1.zdzval, h1.ndzval);
    darnish::drivers()[0].run(args, err);
}

TEST_F(DarnishLockstep, EveryPassStartsWithZeroDivideValuesAtZero)
{
    std::vector<driver::DriverEntry> drivers(darnish::drivers().begin(), darnish::drivers().end());
    drivers[0].run = &recordingM00001;
    zeroDivideValuesAtDriver1().clear();
    std::vector<ProbedPass> passes;
    EXPECT_EQ(run(darnishWith(drivers), LockstepMode::carriedOut, passes), 0) << terminalText();
    const std::vector<std::pair<float, float>> zeros(2, {0.0f, 0.0f});
    EXPECT_EQ(zeroDivideValuesAtDriver1(), zeros);
}

}  // namespace
