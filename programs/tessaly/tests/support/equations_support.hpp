// What the tests of tessaly's equation drivers share: the simulating
// manifest (the statement part with the tables of its simulation folder)
// and the pair axwrite writes from it, the record offsets the pair's map
// gives a driver's submatrices, and the equation phase run after the
// statement passes on a synthdb base, with the rows file it leaves for the
// review of the simple submatrices.
//
//     class MyTest : public tessaly::testing::EquationPhaseTest {};
//     TEST_F(MyTest, ...) {
//         driver::testing::EquationPhase phase({&tessaly::m00012Table()}, tessaly::storage());
//         ASSERT_EQ(runPhase("micro", phase), 0);
//         ASSERT_TRUE(writeRows("micro", phase));
//     }
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "driver/tests/support/eqharness.hpp"
#include "driver/tests/support/genlockstep.hpp"

namespace tessaly::testing {

// tessaly's manifest (its statement part and simulation tables in one
// folder), as the evaluator and axwrite read it.
std::string simulatingManifest();

// tessaly's simulating pair written by axwrite from the manifest in
// `manifest` into the folder `out` (made if missing), run in `directory`;
// false with axwrite's output in `output` when it fails.
[[nodiscard]] bool writeSimulatingPair(const std::string& manifest, const std::string& out,
                                       const std::string& directory, std::string& output);

// The record offsets the record map `map` gives the submatrices of
// `drivers` in the equations group ("BEQS"), in file order.
std::vector<std::int64_t> equationRecords(const std::string& map, const std::set<std::string>& drivers);

// The statement passes of tessaly on a synthdb base, then the real
// equation phase behind the last statement driver.
class EquationPhaseTest : public driver::testing::ProgramLockstepTest {
protected:
    // The micro base, the record map of the statement part beside the
    // test binary and the simulating pair written from the manifest.
    void SetUp() override;
    // synthdb's variant `variant` as the base, the statement passes, then
    // `phase`; the run's exit code.
    int runPhase(const std::string& variant, driver::testing::EquationPhase& phase);
    // The phase's entries appended to the rows file of this build's tests
    // (tessaly-rows.tsv beside the test binary, read by sftool), under the
    // base's name.
    [[nodiscard]] bool writeRows(const std::string& base, const driver::testing::EquationPhase& phase,
                                 bool append = true) const;
    static std::string rowsFile();
};

}  // namespace tessaly::testing
