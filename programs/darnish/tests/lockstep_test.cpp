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

#include "blocks/identities.hpp"
#include "driver/mainprogram.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "harray/headerlist.hpp"
#include "programs/darnish/drivers.hpp"
#include "programs/darnish/storage.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::LockstepProgram;
using driver::testing::ProbedPass;
using services::ErrMsg;

void allocateEvery(ErrMsg& err)
{
    const auto& t5 = tables::hsinc5();
    darnish::storage().ssalac(tables::hsinc1().numcs, tables::hsinc1().cspostsim, t5.mmnst, t5.ssz, err);
}

void releaseEvery(ErrMsg& err) { darnish::storage().ssdaac(err); }

// darnish as its main builds it, with the drivers given.
driver::ProgramDescriptor darnishWith(std::span<const driver::DriverEntry> drivers)
{
    driver::ProgramDescriptor p;
    p.name = p.nameCopy = "darnish";
    p.identity = blocks::findProgramIdentity("darnish");
    p.drivers = drivers;
    p.procedures = darnish::storage().procedures();
    p.storage = {&allocateEvery, &releaseEvery};
    return p;
}

class DarnishLockstep : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
        const auto r = services::testing::runProcess(
            {ZV_SYNTHDB,
             {"--program", "darnish", "--manifest", ZV_DARNISH_MANIFEST, "--variant", "micro", "--out", tempDir()},
             tempDir(), "", "", false});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        map_ = driver::testing::readRecordMap(ZV_DARNISH_MAP);
    }

    // Runs darnish's main program on the micro data base; the exit code,
    // and the passes as probed in `passes`.
    int run(std::span<const driver::DriverEntry> drivers, LockstepMode mode, std::vector<ProbedPass>& passes)
    {
        services::setProgramArguments({"-cmf", "darnish.cmf"});
        const driver::ProgramDescriptor program = darnishWith(drivers);
        LockstepProgram lockstep(program, mode);
        const int code = expectExit([&] { driver::runProgram(lockstep.program()); });
        passes = lockstep.passes();
        return code;
    }

    // The arrays the run wrote to its results file (the file's own
    // records, "XX...", left out).
    std::int32_t arraysWritten()
    {
        const int unit = attachFile(tempPath("results.har"), services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        EXPECT_NE(unit, 0) << "results.har was not left";
        std::vector<std::string> headers;
        ErrMsg err;
        if (unit != 0) harray::listHeaders(unit, headers, err);
        EXPECT_FALSE(err.isError()) << err.trimmed();
        ErrMsg closing;
        if (unit != 0) services::clseq(unit, "keep", closing);
        return static_cast<std::int32_t>(
            std::count_if(headers.begin(), headers.end(), [](const std::string& h) { return !h.starts_with("XX"); }));
    }

    // A good run with both passes in lockstep, and what pass 1 wrote:
    // nothing when skipped, driver 5's 21 arrays when carried out.  One
    // run per test: a run leaves the run context as its end found it.
    void expectBothPassesInLockstep(LockstepMode mode, std::int32_t arrays)
    {
        std::vector<ProbedPass> passes;
        EXPECT_EQ(run(darnish::drivers(), mode, passes), 0) << terminalText();
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(driver::testing::compareLockstepPasses(map_, passes), "");
        EXPECT_EQ(arraysWritten(), arrays);
    }

    std::vector<driver::testing::MappedStatement> map_;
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
    EXPECT_NE(run(drivers, LockstepMode::everythingSkipped, passes), 0) << terminalText();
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
    EXPECT_EQ(run(drivers, LockstepMode::carriedOut, passes), 0) << terminalText();
    const std::vector<std::pair<float, float>> zeros(2, {0.0f, 0.0f});
    EXPECT_EQ(zeroDivideValuesAtDriver1(), zeros);
}

}  // namespace
