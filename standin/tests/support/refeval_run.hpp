// Running a simulating model's formula routines against the reference
// evaluator (standin/tests/support/refeval.hpp): the data drawn, the
// model's storage read into a RefModel, the arrays a formula does not name
// blanked while it runs, and the checks of a routine's outcome against the
// evaluator's.  The run itself: standin/tests/support/routine_fixture.hpp.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "driver/genstorage.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "standin/tests/support/refeval.hpp"

namespace standin::testing {

// A data value for the reference runs: every bit of the mantissa used and
// magnitudes from 1/1024 to 1024, so that the order of the operations
// shows in the last bits; of either sign.  A share `zeros` of them (0 to 1)
// zero, negative zeros and NaN among them with `signsAndNaN`, infinities
// with `infinities`.
struct ValueDraw {
    double zeros = 0.0;
    bool signsAndNaN = false;
    bool infinities = false;
    float operator()(std::mt19937& rng) const;
};

// The plain model of the present run: SSZ of sets 1 to `sets`, the
// mappings of subsets 1 to `subsets`, and every real coefficient's array.
RefModel modelOfRun(driver::CoefficientStorage& storage, int sets, int subsets);

// The real arrays of the coefficients a formula neither writes nor reads
// hold NaN while it runs; restore() puts them back.
class BlankedArrays {
public:
    BlankedArrays(driver::CoefficientStorage& storage, std::int32_t written, const std::vector<std::int32_t>& reads);
    void restore();

private:
    driver::CoefficientStorage& storage_;
    std::vector<std::vector<float>> saved_;
};

// The routine's result `got` against the evaluator's `ref`, bit for bit
// (the sign of a zero included); with `anyNaN` a NaN matches any NaN (which
// NaN operand an operation passes on is the compiler's choice of operand
// order).
void expectSameBits(std::int32_t written, const services::FArray<float>& got, const std::vector<float>& ref,
                    bool anyNaN);
// The arithmetic error the routine recorded: the evaluator's indices, its
// division and its operands.
void expectRecordedError(const RefOutcome& want, const services::ErrMsg& err);

}  // namespace standin::testing
