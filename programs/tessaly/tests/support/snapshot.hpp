// Test support: tessaly's coefficients as a statement pass left them, with
// the run's element names, so that identity checks on a balanced data base
// can read a value by the names of its elements after the run has ended.
//
//     std::vector<ProbedPass> passes;
//     run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes,
//         tessaly::testing::everyCoefficient());
//     const auto snap = tessaly::testing::PassSnapshot::of(passes[1]);
//     float v = 0;
//     ASSERT_TRUE(snap.at(38, {"r01"}, v));   // INCOME of region r01
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "driver/program.hpp"
#include "driver/tests/support/genlockstep.hpp"

namespace tessaly::testing {

// tessaly's first six drivers on its storage, as a data program's
// descriptor (the test programs run them before the equations exist).
driver::ProgramDescriptor statementProgram();

// The coefficient numbers 1 to 390, for LockstepProgram's copies.
std::vector<std::int32_t> everyCoefficient();

// synthdb's variant of tessaly's data base written into `dir` (over the
// files there), `options` (synthdb's size options) passed on; false with
// synthdb's output in `output` when it fails.
[[nodiscard]] bool writeVariant(const std::string& dir, const std::string& variant, std::string& output,
                                const std::vector<std::string>& options = {});

struct PassSnapshot {
    std::map<std::int32_t, driver::testing::CopiedArray> arrays;
    std::map<std::int32_t, std::vector<std::string>> elements;

    static PassSnapshot of(const driver::testing::ProbedPass& pass);
    // The value of real coefficient csno at the elements named, one per
    // argument in argument order (none for a scalar); false when the
    // coefficient was not allocated or a name is not an element of its set.
    [[nodiscard]] bool at(std::int32_t csno, const std::vector<std::string>& names, float& value) const;
};

}  // namespace tessaly::testing
