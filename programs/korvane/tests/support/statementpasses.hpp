// korvane's statement passes run in the test process: its drivers and
// storage as a data program (start-up, the preliminary pass, sizing, pass
// 1, the end) on the statement part of korvane's pair (written by axwrite
// --statements beside the test binary) and a synthdb base written into
// the test's folder, the record
// probe watching every pass, and the arrays a test names copied after the
// last driver of each pass, for the checks on real passes.
//
//     class MyTest : public korvane::testing::StatementPasses {};
//     TEST_F(MyTest, ...) {
//         writeBase("dyadic");
//         const auto& copies = runPasses(LockstepMode::everyFormulaCarriedOut, {48, 45, 47, 4});
//         ... copies.at(48).values ...
//     }
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/program.hpp"
#include "driver/tests/support/genlockstep.hpp"

namespace korvane::testing {

// korvane's drivers and storage as a data-kind descriptor.
driver::ProgramDescriptor statementProgram();

class StatementPasses : public driver::testing::ProgramLockstepTest {
protected:
    // The micro base and the record map of the pair beside the test binary.
    void SetUp() override;
    // synthdb's variant `variant` in place of the base (its Command file
    // written afresh), with synthdb's further options (sizes, "--float").
    void writeBase(const std::string& variant, const std::vector<std::string>& options = {});
    // Runs the passes in `mode`; the exit code and the passes as probed,
    // `copies` copied after each pass's last driver.
    int runPasses(driver::testing::LockstepMode mode, const std::vector<std::int32_t>& copies,
                  std::vector<driver::testing::ProbedPass>& passes);
};

}  // namespace korvane::testing
