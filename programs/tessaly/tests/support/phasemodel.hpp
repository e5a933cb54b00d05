// What the comparisons of tessaly's backsolves and updates with the
// reference evaluator share: the evaluator over the backsolve and update
// formulas of tessaly's manifest, a hand-made run whose sets all differ in
// size and whose subset mappings are never the identity, data of full
// single-precision mantissas, and the run's storage as the evaluator's
// model and back.
//
//     class MyTest : public tessaly::testing::PhaseEvaluation {};
//     TEST_F(MyTest, X) {
//         shapeRun();
//         allocate();
//         fillRandom(1, {0.5f, 1.5f}, {-2.0f, 2.0f});
//         RefModel m = modelOfStorage();
//         ...
//     }
//
// or on the coefficients a statement pass computes from the micro base
// (MicroPhases::afterStatementPass).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"

#include "programs/tessaly/tests/support/simphases.hpp"
#include "services/core/farray.hpp"
#include "standin/tests/support/refeval.hpp"

namespace tessaly::testing {

// tessaly's backsolve and update formulas (bbsl.tsv, bupd.tsv) under the
// model's rules: the four backsolves dividing by GOVEXP take quotient 1 at
// a zero divisor and record the first (error 2) with the sums' indices
// after the quantifiers. A table or formula that does not read fails the
// calling test.
const standin::testing::RefEvaluator& phaseEvaluator();

// Values drawn in [low, high), a share `zeros` of them zeros instead, +0.0
// and -0.0 in turn (as sparse data bases hold them).
struct ValueRange {
    float low = 0.0f, high = 1.0f;
    float zeros = 0.0f;
};

class PhaseEvaluation : public SimulationPhases {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every set its own size (regions 3, commodities 3, margins 2,
    // endowments 4, sectors 4, set 9 five), every subset mapping
    // injective, never the identity, and leaving elements of its big set
    // out where the sizes allow.
    static void shapeRun();
};

// Every real coefficient pseudo-random in `coefficients`, every variable in
// `variables`, from `seed`, all 24 mantissa bits drawn.
void fillRandom(std::uint32_t seed, ValueRange coefficients, ValueRange variables);
// The variables alone.
void randomVariables(std::uint32_t seed, ValueRange variables);
// The variable and update arrays afresh over the present set sizes, each
// value 0 (the coefficients as they are).
void allocateVariables();
// The run's set sizes, mappings, coefficients, variables and update arrays,
// first index fastest.
standin::testing::RefModel modelOfStorage();
// The model's coefficients, variables and update arrays put into the run's
// storage (the same sizes).
void storeModel(const standin::testing::RefModel& m);
// The model with every coefficient and variable outside `coefficients` and
// `variables` NaN, so that a routine reading another array shows.
standin::testing::RefModel onlyReading(const standin::testing::RefModel& m,
                                       const std::vector<std::int32_t>& coefficients,
                                       const std::vector<std::int32_t>& variables);

// tessaly's statement passes on synthdb's base `micro` in the test
// process, with `body` run once behind the last statement driver of pass
// 1, the data base's coefficients in storage; a statement file of `groups`
// one-group statements stands in for the run's own while it runs.
class MicroPhases : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override;
    // The run's exit code; false `ran` when the body was never reached.
    int afterStatementPass(int groups, const std::function<void()>& body, bool& ran);
    int unit = 0;   // the stand-in statement file's, while `body` runs
};

// Blank when the two arrays hold the same bits; else the first element
// that differs, with both values and their bits.
std::string firstDifference(const services::FArray<float>& routine, const std::vector<float>& evaluator);

}  // namespace tessaly::testing
