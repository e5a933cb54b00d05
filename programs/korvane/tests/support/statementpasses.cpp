/*
 * Runs korvane's drivers inside the test process under the lockstep probe, on a base that synthdb
 * writes into the test's folder. SetUp prepares the first base, writeBase may replace it, and
 * runPasses then reads what the folder holds, so writeBase has to come before it.
 */
#include "programs/korvane/tests/support/statementpasses.hpp"

#include <gtest/gtest.h>

#include "driver/genframe.hpp"
#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/storage.hpp"
#include "services/fsys.hpp"
#include "services/tests/support/process_runner.hpp"

namespace korvane::testing {

driver::ProgramDescriptor statementProgram()
{
    return driver::dataProgram<&korvane::storage>("korvane", korvane::drivers());
}

void StatementPasses::SetUp()
{
    ProgramLockstepTest::SetUp();
    setUpProgram("korvane", ZV_SYNTHDB, ZV_KORVANE_MANIFEST, ZV_KORVANE_STATEMENTS_MAP);
}

void StatementPasses::writeBase(const std::string& variant, const std::vector<std::string>& options)
{
    services::testing::ProcessStart start;
    start.program = ZV_SYNTHDB;
    start.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", variant, "--out", tempDir()};
    start.args.insert(start.args.end(), options.begin(), options.end());
    start.directory = tempDir();
    const auto r = services::testing::runProcess(start);
    // A failure here ends this function but not the test that called it, which goes on to its next
    // statement.
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

int StatementPasses::runPasses(driver::testing::LockstepMode mode, const std::vector<std::int32_t>& copies,
                               std::vector<driver::testing::ProbedPass>& passes)
{
    // The arguments and the list of copies must be set before runProgram starts. The passes are
    // fetched after it ends, replacing whatever the caller's vector held.
    services::setProgramArguments({"-cmf", name_ + ".cmf"});
    driver::testing::LockstepProgram lockstep(statementProgram(), mode);
    lockstep.copyAfterEachPass(copies);
    const int code = expectExit([&] { driver::runProgram(lockstep.program()); });
    passes = lockstep.passes();
    return code;
}

}  // namespace korvane::testing
