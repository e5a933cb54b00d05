/*
 * Writes the short count messages on divisions by zero and on nonzeros, and turns a set of indices
 * into a checked 32-bit position. The routines are independent of each other and share no state;
 * each adds its own name to the trace when a service fails.
 */
#include "statements/progress.hpp"

#include <cstdint>

#include "services/arrayutil.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace statements {

using namespace services;

void qbedz(std::int32_t zz, float zzValue, std::int32_t nz, float nzValue, std::string_view kind, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBEDZ"};
    // Any kind other than "fm" returns silently, with err untouched.
    if (kind != "fm") return;
    if (zz >= 1) {
        zvtog("t", 0, R"( (Number of ZERO DIVIDED BY ZERO operations was %i.))", R"(\n   ( Default value used was %r. ))",
              R"(\x)", " ", " ", " ", zz, 0, zzValue, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    // Tested apart from the first count, so both messages can appear, but a failure in the first
    // one suppresses this one.
    if (nz >= 1) {
        zvtog("t", 0, R"(  < Number of NONZERO DIVIDED BY ZERO operations was %i. >)",
              R"(   < Default value used was %r. >)", R"(\x)", " ", " ", " ", nz, 0, nzValue, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

void qbecnz(std::int32_t n, ErrMsg& err)
{
    zvto1(R"(    (Number of nonzeros is %i.))", " ", n, err);
    if (err.isError()) RoutineTrace{"QBECNZ"}.trace();
}

void pqenz2(std::int32_t nlhs, std::int32_t nshock, ErrMsg& err)
{
    // With 5 and 0 the message puts all 5 on the LHS; with 5 and 3 both counts are given; 0 and 0
    // falls to the last branch.
    if (nlhs > 0 && nshock == 0) {
        zvto1(R"(    (Number of nonzeros is %i, all on the LHS.))", " ", nlhs, err);
    } else if (nlhs == 0 && nshock > 0) {
        zvto1(R"(    (Number of nonzeros is %i, %s.))", "all corresponding to shocks", nshock, err);
    } else if (nlhs > 0 && nshock > 0) {
        zvto2(R"(    (There are %i nonzeros on the LHS and %i %s.))", R"(\x)", "corresponding to shocks", " ", nlhs,
              nshock, err);
    } else {
        zvto(R"(    (Number of nonzeros is 0.))", err);
    }
    if (err.isError()) RoutineTrace{"PQENZ2"}.trace();
}

void qbvccl(int n, const std::array<std::int32_t, 10>& indices, const std::array<std::int32_t, 10>& sizes,
            std::int32_t& position, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"QBVCCL"};
    // Widened to 64 bits because positions can outgrow 32: a 50000 by 50000 array has 2500000000
    // elements, above the limit of 2147483647.
    std::array<std::int64_t, 10> i{}, s{};
    for (std::size_t k = 0; k < 10; ++k) {
        i[k] = indices[k];
        s[k] = sizes[k];
    }
    const std::int64_t pos = qbdfor(n, i, s, err);
    if (kTrace.failed(err)) return;
    // The range test must come before the narrowing cast; on failure position keeps the caller's
    // value.
    if (pos > INT32_MAX || pos < INT32_MIN) return kTrace.fail("E-Position too large", err);
    position = static_cast<std::int32_t>(pos);
}

}  // namespace statements
