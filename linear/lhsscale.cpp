#include "linear/lhsscale.hpp"

#include <cmath>
#include <numbers>
#include <span>
#include <string_view>

#include "linear/codes.hpp"
#include "linear/pqmnz.hpp"
#include "linear/scaling.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQSIM2"};

// The smallest and the largest factor with the first position holding
// each, printed as one line.
[[nodiscard]] bool printRange(std::string_view format, std::string_view what, const float* f, std::int32_t n,
                              ErrMsg& err)
{
    if (n < 1) return true;
    std::int32_t lo = 1, hi = 1;
    for (std::int32_t i = 2; i <= n; ++i) {
        if (f[i - 1] < f[lo - 1]) lo = i;
        if (f[i - 1] > f[hi - 1]) hi = i;
    }
    services::zvtog("t", 0, format, R"(\x)", R"(\x)", what, " ", " ", lo, hi, f[lo - 1], f[hi - 1], err);
    return !kTrace.failed(err);
}

}  // namespace

void pqsim2(const Pqsim2Args& args, ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    tables::Hsinc5& t5 = tables::hsinc5();
    const services::Pqdebg& debg = services::pqdebg();
    const std::int32_t n = args.n, nz = args.nz;

    // Every entry must lie within the order before anything is computed, so
    // that a fault of the caller leaves the matrix as it was.
    services::tstlei(0, n, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(0, nz, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(nz, m.minmmnz, "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(n, std::min(t5.rscal.size(), t5.cscal.size()), "E 1 140", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(5 * static_cast<std::int64_t>(n), t5.simrw.size(), "E 1 150", err);
    if (kTrace.checkFailed(err)) return;
    float* a = m.eqcoef.data();
    const std::int32_t* irn = m.eqrow.data();
    const std::int32_t* icn = m.eqcol.data();
    for (std::int32_t k = 0; k < nz; ++k)
        if (irn[k] < 1 || irn[k] > n || icn[k] < 1 || icn[k] > n)
            return kTrace.internal("E-LHS entry outside the matrix", err);

    services::zvaprw("before scaling equations in PQSIM2", " ", err);
    if (kTrace.failed(err)) return;
    float* r = t5.rscal.data();
    float* c = t5.cscal.data();
    if (debg(kDebugScaleByMc19) != 0) {
        mc19ax(n, nz, a, irn, icn, r, c, t5.simrw.data(), err);
        if (kTrace.failed(err)) return;
    } else {
        std::int32_t ifail = 0;
        mc29a(n, n, nz, a, irn, icn, r, c, t5.simrw.data(), 0, ifail);
        if (ifail < 0) {
            if (!kTrace.print(R"( \n Error scaling the LHS.)", err)) return;
            return kTrace.internal("E-Error scaling LHS", err);
        }
    }
    // The factors are the exponentials rounded to the nearest power of two:
    // a product with one changes no digit of a single-precision entry, right-
    // hand side or solution value.  Others round every one of them, and the
    // rounding, magnified by the solve, moved the results by up to 3e-3
    // relative and left results with no figure the extrapolation could trust.
    for (std::int32_t i = 0; i < n; ++i) {
        r[i] = std::exp2(std::round(r[i] / std::numbers::ln2_v<float>));
        c[i] = std::exp2(std::round(c[i] / std::numbers::ln2_v<float>));
    }
    for (std::int32_t k = 0; k < nz; ++k) a[k] = a[k] * r[irn[k] - 1] * c[icn[k] - 1];

    if (debg(kDebugScaleRanges) != 0) {
        if (!printRange(" [%s from %r (row %i) to %r (row %i).]", "Equation row scalings vary", r, n, err)) return;
        if (!printRange(" [%s from %r (col %i) to %r (col %i).]", "Equation column scalings vary", c, n, err)) return;
    }
    if (debg(kDebugPrintScaleFactors) != 0 && args.pass == 1 && args.calc == 1 && args.starts == 1) {
        const std::span<const float> rs(r, static_cast<std::size_t>(t5.rscal.size()));
        const std::span<const float> cs(c, static_cast<std::size_t>(t5.cscal.size()));
        if (!kTrace.print(R"(\n RSCAL values:)", err)) return;
        services::zvtoar("t", 0, static_cast<std::int32_t>(rs.size()), rs, 1, n, 1, err);
        if (kTrace.failed(err)) return;
        if (!kTrace.print(R"(\n CSCAL values:)", err)) return;
        services::zvtoar("t", 0, static_cast<std::int32_t>(cs.size()), cs, 1, n, 1, err);
        if (kTrace.failed(err)) return;
    }
    services::zvaprw("after scaling the equations", " ", err);
    if (kTrace.failed(err)) return;
}

}  // namespace linear
