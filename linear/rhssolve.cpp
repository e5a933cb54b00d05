/*
 * Solves the right-hand sides of a pass in place, one column at a time, with LU factors that
 * already exist. pqs3c picks the sets of columns, scales their rows when the matrix was scaled,
 * and passes each set to pqs1c. There a column is negated, copied to the shared work array rhs,
 * solved by m4828i, optionally checked, and finally has its column scaling undone. An error ends
 * the work at once, while a warning is remembered and handed back at the end.
 */
#include "linear/rhssolve.hpp"

#include <string>

#include "blocks/pqpf1.hpp"
#include "linear/codes.hpp"
#include "linear/lufailures.hpp"
#include "linear/refine.hpp"
#include "linear/residuals.hpp"
#include "services/arith.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr std::size_t kLabelLength = 64;

std::string columnLabel(std::int32_t k)
{
    // k counts from 1 with the cumulative solution first, so k = 3 is labelled as subtotal 2.
    if (k == 1) return services::padded("Cumulative solution", kLabelLength);
    return services::padded("Subtotal number " + std::to_string(k - 1), kLabelLength);
}

// Keeps the last warning a callee left, so that a later callee's success
// does not lose it.
struct Warnings {
    ErrMsg last;
    void note(const ErrMsg& err)
    {
        // A newer warning replaces an older one, so only the latest reaches the caller.
        if (err.isWarning()) last = err;
    }
    void restore(ErrMsg& err) const
    {
        if (!err.isError() && last.isWarning()) err = last;
    }
};

void scaleRows(const Pqs3cArgs& a, float* b, std::int32_t ld)
{
    // Runs from 0 to NSUBTO inclusive, which is NSUBTO + 1 columns. Only the first TOTROW values
    // of each are scaled; the rest of the leading dimension is left alone.
    for (std::int32_t j = 0; j <= a.nsubto; ++j) {
        float* col = b + static_cast<std::int64_t>(j) * ld;
        for (std::int32_t i = 0; i < a.totrow; ++i) col[i] *= a.rscal[static_cast<std::size_t>(i)];
    }
}

ResidualCheck reportingCheck(const Pqs3cArgs& a, std::string_view label, std::span<const float> x)
{
    const SolveWork& w = a.solve.work;
    ResidualCheck c;
    c.lhs = a.solve.lhs;
    c.mode = 1;
    c.label = label;
    // This is the copy pqs1c makes before the solve, as x itself no longer holds the right-hand
    // side by the time of a check.
    c.rhs = w.rhs;
    c.x = x;
    c.itrefr = w.itrefr;
    c.itrfdr = w.itrfdr;
    c.itrfar = w.itrfar;
    c.simrw = w.simrw;
    c.iww = w.iww;
    c.stats = services::pqdebg()(kDebugRefinementStats);
    return c;
}

}  // namespace

void pqs1c(const Pqs3cArgs& a, float* b, std::int32_t ld, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQS1C"};
    const blocks::Pqpf1& pf = blocks::pqpf1();
    const bool cpu = pf(11) != 0, refine = pf(15) != 0, eqwarn = pf(16) != 0;
    const LhsStore& s = *a.solve.lhs;
    const std::int32_t n = a.totrow;
    Warnings warnings;
    // With subtotals this start time stands for the whole loop and one total is printed after it;
    // without them the single column's solve and check are timed separately.
    float t0 = services::zvcpu();
    for (std::int32_t k = 1; k <= a.nsubto + 1; ++k) {
        const std::string label = columnLabel(k);
        const std::span<float> x(b + static_cast<std::int64_t>(k - 1) * ld, static_cast<std::size_t>(n));
        services::zvaprw(services::padded("before calculating " + label, 132), " ", err);
        if (kTrace.failed(err)) return;
        // The sign is changed before the copy, so rhs and x agree when the solve starts and the
        // later checks compare the solution with the negated column.
        for (float& v : x) v = -v;
        std::copy(x.begin(), x.end(), a.solve.work.rhs.begin());

        M4828iArgs m;
        m.caller = "pqhs";
        m.lhs = &s;
        m.work = a.solve.work;
        m.x = x;
        m.label = label;
        m.eqwarn = eqwarn;
        m.refine = refine;
        m.ma48 = a.solve.ma48;
        m4828i(m, err);
        if (kTrace.failed(err)) return;
        warnings.note(err);
        // A nonzero first status word goes to xqiflg, which may leave an error or only a warning;
        // after a warning the column is still checked and unscaled.
        if (s.use48 && (*a.solve.ma48.info)(1) != 0) {
            LuFailure f;
            f.caller = " ";
            f.whichr = "ma48c";
            f.info = a.solve.ma48.info;
            f.calctp = " ";
            f.name1 = " ";
            f.name2 = " ";
            xqiflg(f, err);
            if (kTrace.failed(err)) return;
            warnings.note(err);
        }
        float t1 = services::zvcpu();
        if (cpu && a.nsubto == 0) {
            services::zvtog("t", 0, " [CPU time for MA48C/MA28I is %r seconds.]", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                            t1 - t0, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
        if (eqwarn) {
            if (a.nsubto == 0) t0 = services::zvcpu();
            // Must precede the unscaling below: x still solves the scaled system here, which is
            // the one rhs belongs to.
            xqrsid(reportingCheck(a, label, x), err);
            if (kTrace.failed(err)) return;
            warnings.note(err);
            t1 = services::zvcpu();
            if (cpu && a.nsubto == 0) {
                services::zvtog("t", 0, " [CPU time for solution accuracy check is %r seconds.]", R"(\x)", R"(\x)", " ",
                                " ", " ", 0, 0, t1 - t0, 0.0f, err);
                if (kTrace.failed(err)) return;
            }
        }
        if (a.scaleq) {
            // Turns the solution of the scaled system into that of the original one. Skipping it,
            // or doing it twice, would leave each value off by its column factor.
            for (std::int32_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] *= a.cscal[static_cast<std::size_t>(i)];
            if (eqwarn && services::pqdebg()(kDebugRefinementStats) != 0) {
                // Each column is checked under its own label.
                xqrsos(reportingCheck(a, label, x), a.solve.work.rhs, a.rscal, a.cscal, err);
                if (kTrace.failed(err)) return;
                warnings.note(err);
            }
        }
        services::zvaprw(services::padded("while calculating " + label, 132), " ", err);
        if (kTrace.failed(err)) return;
    }
    const float t1 = services::zvcpu();
    if (cpu && a.nsubto >= 1) {
        services::zvtog("t", 0, " [CPU time for solving all RH sides is %r seconds.]", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                        t1 - t0, 0.0f, err);
        if (kTrace.failed(err)) return;
    }
    warnings.restore(err);
}

void pqs3c(const Pqs3cArgs& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQS3C"};
    Warnings warnings;
    auto solveSet = [&](float* b, std::int32_t ld, std::string_view done) {
        // Row scaling belongs before the solve, since the factors are those of the scaled matrix.
        // Each set is scaled exactly once, as it is overwritten in place.
        if (a.scaleq) scaleRows(a, b, ld);
        pqs1c(a, b, ld, err);
        if (kTrace.failed(err)) return false;
        warnings.note(err);
        services::zvto(done, err);
        if (kTrace.failed(err)) return false;
        return true;
    };
    if (!solveSet(a.cumcol, a.mmnrow, " (Cumulative solution obtained.)")) return;
    if (a.pass == 1 && a.kmstsl == 1 && a.nmstsl > 1) {
        // Size of one plane of MSTSOL in values. With MBNCOL = 100 and MMSBT = 2 it is 300, so the
        // second calculation's columns start at offset 300 and the third's at 600. The product is
        // taken in 64 bits so that large dimensions do not overflow.
        const std::int64_t slice = static_cast<std::int64_t>(a.mbncol) * (a.mmsbt + 1);
        if (!solveSet(a.mstsol + slice, a.mbncol, " (Second cumulative solution obtained.)")) return;
        if (a.nmstsl >= 3 && !solveSet(a.mstsol + 2 * slice, a.mbncol, " (Third cumulative solution obtained.)")) return;
    }
    // Reached only when all sets were solved; it brings back a warning that a later successful
    // call may have cleared.
    warnings.restore(err);
}

}  // namespace linear
