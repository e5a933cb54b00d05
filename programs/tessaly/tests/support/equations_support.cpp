/*
 * Calls the axwrite program to turn a manifest into a pair of files, picks record offsets out of a
 * record map, and gives the fixture its set-up and run steps. SetUp writes the pair under the
 * test's temporary folder and runPhase reads `pair/tessaly.axs` from there, so a phase can run
 * only after SetUp has passed. Both steps take the manifest from simulatingManifest, which keeps
 * the pair and the phase on the same model.
 */
#include "programs/tessaly/tests/support/equations_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/tests/support/process_runner.hpp"
#include "standin/tests/support/refeval.hpp"

namespace tessaly::testing {

std::string simulatingManifest() { return ZV_TESSALY_MANIFEST; }

bool writeSimulatingPair(const std::string& manifest, const std::string& out, const std::string& directory,
                         std::string& output)
{
    std::filesystem::create_directories(out);
    services::testing::ProcessStart start;
    start.program = ZV_AXWRITE;
    start.args = {"--program", "tessaly", "--manifest", manifest, "--out", out};
    start.directory = directory;
    const auto r = services::testing::runProcess(start);
    // Copied before the exit code is looked at, so the caller has the text whether the run passed
    // or failed.
    output = r.output;
    return r.exitCode == 0;
}

std::vector<std::int64_t> equationRecords(const std::string& map, const std::set<std::string>& drivers)
{
    // Offsets are appended statement by statement in the map's order, neither sorted nor made
    // unique; if no driver matches, the result is empty.
    std::vector<std::int64_t> out;
    for (const driver::testing::MappedStatement& s : driver::testing::readRecordMap(map, "BEQS"))
        if (drivers.count(s.driver) != 0) out.insert(out.end(), s.offsets.begin(), s.offsets.end());
    return out;
}

void EquationPhaseTest::SetUp()
{
    ProgramLockstepTest::SetUp();
    setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    // The equations come from the simulating pair written from the
    // manifest; the statement passes run on its statement part beside the
    // test binary.
    std::string output;
    // A fatal failure in SetUp makes gtest skip the test body, so no phase runs without its pair.
    ASSERT_TRUE(writeSimulatingPair(simulatingManifest(), tempPath("pair"), tempDir(), output))
        << output;
}

int EquationPhaseTest::runPhase(const std::string& variant, driver::testing::EquationPhase& phase)
{
    std::string output;
    // EXPECT, not ASSERT: gtest's fatal macros need a function that returns void, and this one
    // returns the exit code.
    EXPECT_TRUE(writeVariant(tempDir(), variant, output)) << output;
    phase.onPair(tessaly::equationDrivers(), tempPath("pair/tessaly.axs"), simulatingManifest());
    std::vector<driver::testing::ProbedPass> passes;
    return run(phase.program(statementProgram()), driver::testing::LockstepMode::everyFormulaCarriedOut, passes);
}

bool EquationPhaseTest::writeRows(const std::string& base, const driver::testing::EquationPhase& phase,
                                  bool append) const
{
    return driver::testing::writeRowsFile(rowsFile(), base, phase.entries(), append);
}

std::string EquationPhaseTest::rowsFile() { return std::string(ZV_TESSALY_ROWS_DIR) + "/tessaly-rows.tsv"; }

}  // namespace tessaly::testing
