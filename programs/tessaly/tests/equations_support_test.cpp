// tessaly's simulating pair, written from its manifest with the simulation
// tables: the equations group holds one statement per submatrix of the 18
// equation drivers, in the drivers' order, a routine's token group or a
// simple submatrix's two "sf" records each; and the equation phase's
// fixture waits for a Statement file with equations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

// Each driver's submatrices and simple ones, from the manifest's beqs.tsv.
struct Counts {
    int submatrices = 0, simple = 0;
};

std::map<std::string, Counts> submatricesByDriver(const std::string& manifest)
{
    std::map<std::string, Counts> out;
    std::ifstream in(manifest + "/beqs.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.starts_with("driver\t")) continue;
        const std::string driver = line.substr(0, line.find('\t'));
        ++out[driver].submatrices;
        if (line.find("\tsimple\t") != std::string::npos) ++out[driver].simple;
    }
    return out;
}

class TessalySimulatingPair : public services::testing::RunFixture {};

TEST_F(TessalySimulatingPair, HoldsOneStatementPerSubmatrix)
{
    enterTempDir();
    const std::string manifest = tessaly::testing::simulatingManifest();
    std::string output;
    ASSERT_TRUE(tessaly::testing::writeSimulatingPair(manifest, tempPath("pair"), tempDir(), output)) << output;
    const auto want = submatricesByDriver(manifest);
    ASSERT_EQ(want.size(), 18U);
    std::map<std::string, Counts> got;
    int total = 0;
    for (const auto& s : driver::testing::readRecordMap(tempPath("pair/tessaly.axs.map"), "BEQS")) {
        ++got[s.driver].submatrices;
        ++total;
        if (s.kind == "sf") {
            ++got[s.driver].simple;
            EXPECT_EQ(s.offsets.size(), 2U) << s.driver << " " << s.ordinal;
        } else {
            EXPECT_EQ(s.kind, "tk") << s.driver << " " << s.ordinal;
        }
    }
    EXPECT_EQ(total, 952);
    for (const auto& [driver, counts] : want) {
        EXPECT_EQ(got[driver].submatrices, counts.submatrices) << driver;
        EXPECT_EQ(got[driver].simple, counts.simple) << driver;
    }
    EXPECT_EQ(tessaly::testing::equationRecords(tempPath("pair/tessaly.axs.map"), {"M00012"}).size(),
              static_cast<std::size_t>(want.at("M00012").submatrices + want.at("M00012").simple));
}

class TessalyEquationPhase : public tessaly::testing::EquationPhaseTest {};

// With no driver the phase only positions the Statement file and leaves
// no entry; it runs once tessaly's own pair has its equations.
TEST_F(TessalyEquationPhase, RunsAfterTheStatementPasses)
{
    driver::testing::EquationPhase phase({}, tessaly::storage());
    EXPECT_EQ(runPhase("micro", phase), 0);
    EXPECT_TRUE(phase.ran());
    EXPECT_TRUE(phase.entries().empty());
}

}  // namespace
