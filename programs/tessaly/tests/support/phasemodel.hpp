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
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // Every real coefficient pseudo-random in `coefficients`, every variable
    // in `variables`, from `seed`, all 24 mantissa bits drawn.
    static void fillRandom(std::uint32_t seed, ValueRange coefficients, ValueRange variables);
    // The run's set sizes, mappings, coefficients, variables and update
    // arrays, first index fastest.
    static standin::testing::RefModel modelOfStorage();
    // The model's coefficients, variables and update arrays put into the
    // run's storage (the same sizes).
    static void storeModel(const standin::testing::RefModel& m);
    // The model with every coefficient and variable outside `coefficients`
    // and `variables` NaN, so that a routine reading another array shows.
    static standin::testing::RefModel onlyReading(const standin::testing::RefModel& m,
                                                  const std::vector<std::int32_t>& coefficients,
                                                  const std::vector<std::int32_t>& variables);
};

// Blank when the two arrays hold the same bits; else the first element
// that differs, with both values and their bits.
std::string firstDifference(const services::FArray<float>& routine, const std::vector<float>& evaluator);

}  // namespace tessaly::testing
