/*
 * Measures each array against the sizes its sets have now, and each fixed subset element against
 * the dimensions it will index. Both tests report an internal error and return false at the first
 * failure, so routine() returns before the computation and the written coefficient stays
 * untouched. The element-wise fills then treat their arrays as flat runs of elementCount values.
 */
#include "programs/korvane/formulakit.hpp"

#include <string>
#include <vector>

#include "services/errors.hpp"

namespace korvane::kit {

namespace {

// Coefficient numbers start at 1 and table rows at 0, so coefficient 39 is row 38.
const driver::CoefficientShape& shape(std::int32_t csno) { return shapeTable()[static_cast<std::size_t>(csno - 1)]; }

}  // namespace

float* scratch(std::int64_t count)
{
    // One buffer per thread serves all its callers. Growing it may move it, so a pointer from an
    // earlier call must not be used after a larger request; old values remain, so fill before
    // reading.
    thread_local std::vector<float> room;
    if (static_cast<std::int64_t>(room.size()) < count) room.resize(static_cast<std::size_t>(count));
    return room.data();
}

std::int64_t elementCount(std::int32_t csno)
{
    const driver::CoefficientShape& s = shape(csno);
    std::int64_t count = 1;
    // A rank of 0 leaves the count at 1, a single value; one empty set makes the product 0, and
    // the fills then write nothing.
    for (int d = 0; d < s.rank; ++d) count *= n(s.extents[static_cast<std::size_t>(d)].set);
    return count;
}

bool arraysFit(const FormulaStatement& s, std::initializer_list<std::int32_t> csnos, ErrMsg& err)
{
    const services::RoutineTrace trace{s.tag};
    for (std::int32_t csno : csnos) {
        const services::FArray<float>& a = storage().real(csno);
        if (!a.allocated()) {
            trace.internal("E-Coefficient " + std::to_string(csno) + " is not allocated", err);
            return false;
        }
        if (elementCount(csno) > a.size()) {
            trace.internal("E-Coefficient " + std::to_string(csno) + " smaller than its sets", err);
            return false;
        }
    }
    return true;
}

bool fixedPositions(const FormulaStatement& s, std::initializer_list<Fixed> fixed, Positions& positions, ErrMsg& err)
{
    const services::RoutineTrace trace{s.tag};
    std::size_t k = 0;
    for (const Fixed& f : fixed) {
        // Positions has four slots, so a routine may list at most four Fixed entries.
        std::int32_t& p = positions[k++];
        if (!driver::fixedElement(f.subset, p, trace, err)) return false;
        for (std::int32_t csno : f.csnos) {
            const std::int64_t extent = n(shape(csno).extents[static_cast<std::size_t>(f.dim - 1)].set);
            if (p < 1 || p > extent) {
                trace.internal("E-Fixed element of subset " + std::to_string(f.subset) + " outside coefficient " +
                                   std::to_string(csno),
                               err);
                return false;
            }
        }
    }
    return true;
}

void constant(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, float value)
{
    routine(s, unit, doSkip, err, {x}, [&](Divisions&) {
        float* X = storage().real(x).data();
        const std::int64_t count = elementCount(x);
        for (std::int64_t k = 0; k < count; ++k) X[k] = value;
    });
}

void copy(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t a)
{
    routine(s, unit, doSkip, err, {a, x}, [&](Divisions&) {
        float* X = storage().real(x).data();
        const float* A = storage().real(a).data();
        // The count comes from x alone, so a needs at least as many elements as x.
        const std::int64_t count = elementCount(x);
        for (std::int64_t k = 0; k < count; ++k) X[k] = A[k];
    });
}

void pairSum(const FormulaStatement& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t a,
             std::int32_t b)
{
    routine(s, unit, doSkip, err, {a, b, x}, [&](Divisions&) {
        float* X = storage().real(x).data();
        const float* A = storage().real(a).data();
        const float* B = storage().real(b).data();
        const std::int64_t count = elementCount(x);
        for (std::int64_t k = 0; k < count; ++k) X[k] = A[k] + B[k];
    });
}

}  // namespace korvane::kit
