#include "results/updates.hpp"

#include <algorithm>

#include "harray/checkedread.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"

namespace results {

using namespace services;

namespace {

// The number of values of the declared sizes, or -1 when a size is not
// positive.
[[nodiscard]] std::int64_t valueCount(const harray::Sizes7& d)
{
    std::int64_t n = 1;
    for (std::int32_t s : d) {
        if (s < 1) return -1;
        n *= s;
    }
    return n;
}

}  // namespace

void pquda(const UpdateCall& call, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQUDA"};
    err.clear();
    const std::int64_t n = valueCount(call.declared);
    for (int d = 0; d < 7; ++d)
        if (call.extents[static_cast<std::size_t>(d)] > call.declared[static_cast<std::size_t>(d)])
            return kTrace.internal("E-Update extents exceed the declared sizes", err);
    if (n < 0 || static_cast<std::int64_t>(call.values.size()) < n || static_cast<std::int64_t>(call.update.size()) < n)
        return kTrace.internal("E-Update arrays smaller than the declared sizes", err);

    // Five characters decide the method, as the solution method is stored.
    const std::string_view method = call.method.substr(0, std::min<std::size_t>(5, call.method.size()));
    const bool twoStep = method == "gragg" || method == "midpt";
    const bool euler = call.pass == 1 || !twoStep;
    const bool extraPass = !euler && call.pass > call.steps;
    if (!euler) {
        if (static_cast<std::int64_t>(call.work.size()) < n)
            return kTrace.internal("E-Work array smaller than the declared sizes", err);
        if (call.readSwitch != 0) {
            harray::r7rdc(call.dataWorkUnit, call.record, call.declared, call.work, harray::kOnes7, call.declared, err);
            if (kTrace.failed(err)) return;
        }
    }
    const bool clampNegative = pqdebg()(11) != 0 && call.kind == 'p';

    // Strides of the declared sizes; the loops run over the extents, first
    // index fastest.  A zero extent leaves every value as it was.
    harray::Sizes7 e = call.extents;
    for (std::int32_t s : e)
        if (s < 1) return;
    std::int64_t stride[7];
    stride[0] = 1;
    for (int d = 1; d < 7; ++d) stride[d] = stride[d - 1] * call.declared[static_cast<std::size_t>(d - 1)];
    const float* x = call.values.data();
    float* u = call.update.data();
    const float* y = call.work.data();
    for (std::int32_t i7 = 0; i7 < e[6]; ++i7)
    for (std::int32_t i6 = 0; i6 < e[5]; ++i6)
    for (std::int32_t i5 = 0; i5 < e[4]; ++i5)
    for (std::int32_t i4 = 0; i4 < e[3]; ++i4)
    for (std::int32_t i3 = 0; i3 < e[2]; ++i3)
    for (std::int32_t i2 = 0; i2 < e[1]; ++i2) {
        const std::int64_t base = i2 * stride[1] + i3 * stride[2] + i4 * stride[3] + i5 * stride[4] +
                                  i6 * stride[5] + i7 * stride[6];
        for (std::int64_t k = base; k < base + e[0]; ++k) {
            float v;
            if (euler)
                v = u[k] + x[k];
            else if (!extraPass)
                v = 2.0f * u[k] + y[k];
            else
                v = 0.5f * ((y[k] + x[k]) + u[k]);
            if (clampNegative && !(v >= 0.0f)) v = x[k] / 100.0f;
            u[k] = v;
        }
    }
}

void pqrlut(std::span<const char> rdtxor, std::span<const std::int32_t> rdfln, std::span<const std::int32_t> rddrls,
            std::span<std::int32_t> flrls, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRLUT"};
    err.clear();
    const std::size_t reads = std::min({rdtxor.size(), rdfln.size(), rddrls.size()});
    for (std::size_t r = 0; r < reads; ++r) {
        if (rdtxor[r] != 's') continue;
        const std::int32_t f = rdfln[r];
        if (f < 1 || static_cast<std::size_t>(f) > flrls.size()) return kTrace.internal("E-FLNO out of range", err);
        std::int32_t& length = flrls[static_cast<std::size_t>(f - 1)];
        length = std::max(length, rddrls[r]);
    }
    for (std::int32_t& length : flrls)
        if (length > 0) length = 16 * length + 1;
}

}  // namespace results
