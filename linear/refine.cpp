/*
 * Solves one right-hand side with existing MA48 or MA28 factors and refines the result in a loop.
 * m4828i keeps the last accepted iterate in X and the trial iterate in ITREFY, while ITREFR holds
 * first the residual and then the correction computed from it. The right-hand side in the work
 * vectors must survive the whole loop, since each residual is taken against it, so solves that
 * overwrite their input get copies. Progress is judged by nbadAfter, and the count of accepted
 * iterates and the size of the last correction go to the shared MA28 block. The magnitudes
 * gathered on the way feed refinementWarnings at the end.
 */
#include "linear/refine.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "closure/componenttext.hpp"
#include "linear/codes.hpp"
#include "linear/lufailures.hpp"
#include "linear/ma28.hpp"
#include "linear/ma48solve.hpp"
#include "linear/residuals.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"M4828I"};
constexpr std::int32_t kShownPerRhs = 10;

// Turns a 1-based component number into a span index; 0 would wrap to a huge value, so numbers
// must start at 1.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i - 1); }

// One MA48C solve of rhs into x (rhs destroyed), with the failure report; a
// warning is left in err.
void solve48(const M4828iArgs& a, std::int32_t job, float* rhs, float* x, ErrMsg& err)
{
    const LhsStore& s = *a.lhs;
    Ma48Info& info = *a.ma48.info;
    ma48c(s.n, s.n, s.trans != 0, job, s.mmnz48, s.eqcoef, s.eqrow, s.keep, *a.ma48.cntl, *a.ma48.icntl, rhs, x,
          *a.ma48.error, a.work.simrw.data(), a.work.iww.data(), info);
    // Codes other than OK go through xqiflg. Callers test err.isError() afterwards, so a mere
    // warning lets the refinement carry on with the x it got.
    if (info(1) == kInfoOk) return;
    LuFailure f;
    f.caller = " ";
    f.whichr = "ma48c";
    f.info = &info;
    f.calctp = " ";
    f.name1 = " ";
    f.name2 = " ";
    xqiflg(f, err);
    if (kTrace.failed(err)) return;
}

void solve28(const M4828iArgs& a, float* x)
{
    const LhsStore& s = *a.lhs;
    // ma28c takes one length for both the value and the column index array, so the smaller of the
    // two sizes is passed. It solves in place: x holds the right-hand side on entry and the
    // solution on return.
    ma28c(s.n, s.eqcoef, std::min(s.mmnz1, s.mmnz2), s.eqcol, s.keep, x, a.work.simrw.data(), 1);
}

// Takes the residual of the iterate in ITREFY, not of X, and leaves it in ITREFR. ITREFY must
// therefore be set before each call.
void residual(const M4828iArgs& a, ErrMsg& err)
{
    ResidualCheck c;
    c.lhs = a.lhs;
    c.mode = 0;
    c.label = a.label;
    c.rhs = a.work.rhs;
    c.x = a.work.itrefy;
    c.itrefr = a.work.itrefr;
    c.itrfdr = a.work.itrfdr;
    c.itrfar = a.work.itrfar;
    c.simrw = a.work.simrw;
    c.iww = a.work.iww;
    xqrsid(c, err);
}

void header(std::string_view label, ErrMsg& err)
{
    services::zvto2(R"(\n ITERATIVE REFINEMENT ACCURACY WARNINGS)", R"(\n --------------------------------------)", " ", " ", 0,
                    0, err);
    if (err.isError()) return;
    services::zvto2(R"( \%\%WARNING. Relatively large changes during iterative %t)",
                    R"(\n   that the %t results for the following variables)", "refinement indicate", label, 0, 0, err);
    if (err.isError()) return;
    services::zvto2("   may not be very accurate. Please be careful when %t", R"(\n   results for these variables.)",
                    "using/reporting", " ", 0, 0, err);
    if (err.isError()) return;
    services::zvto2(" [NOTE. If you are able to backsolve for these variables,",
                    R"(\n         you may avoid these problems.])", " ", " ", 0, 0, err);
}

// An empty vector gives 0, which callers use as a divisor only after testing for it. A NaN is
// passed over, because std::max keeps its first argument when the comparison is false.
float largestOf(std::span<const float> v, std::int32_t n)
{
    float m = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[static_cast<std::size_t>(i)]));
    return m;
}

}  // namespace

std::int32_t nbadAfter(std::int32_t nbad, double sumres, double maxres, double sumrs0, double maxrs0)
{
    // Equality counts as not falling. From sum 4 and maximum 2, a residual of 3 and 2 adds
    // nothing, 3 and 2.5 adds 1, and an exact repeat of 4 and 2 adds 2, which stops the refinement
    // at once.
    const bool sumDown = sumres < sumrs0, maxDown = maxres < maxrs0;
    if ((sumDown && maxres == maxrs0) || (maxDown && sumres == sumrs0)) return nbad;
    return nbad + (sumDown ? 0 : 1) + (maxDown ? 0 : 1);
}

// The components that lost figures.
void refinementWarnings(std::string_view label, std::span<const float> x, std::span<const float> largestValues,
                        ErrMsg& err)
{
    const tables::Hsinc1& t1 = tables::hsinc1();
    const auto n = static_cast<std::int64_t>(x.size());
    std::int64_t tested = 0;
    for (std::int32_t v = 1; v <= t1.numcvc; ++v) tested += t1.endcmp(v);
    // The component counts must add up to the length of x, because the running index i below walks
    // both x and largestValues without further checks.
    if (tested != n) return kTrace.internal("E-numTested/N mismatch", err);
    const bool all = services::pqdebg()(kDebugEveryWarning) != 0;
    const bool anyType = services::pqdebg()(kDebugWarnEveryType) != 0;
    std::int32_t count = 0;
    std::int32_t i = 0;
    for (std::int32_t v = 1; v <= t1.numcvc; ++v) {
        const char type = t1.cvctp(v);
        for (std::int32_t k = 1; k <= t1.endcmp(v); ++k) {
            ++i;
            const float xi = x[at(i)];
            // A zero component would make the ratio below a division by zero, so it is passed
            // over.
            if (xi == 0.0f) continue;
            const float largest = largestValues[at(i)];
            // The decimal figures lost to cancellation. A largest value of 250 against a final 0.2
            // gives a ratio of 1250 and 3.097, which passes the limit of 3 and is printed as 3
            // figures.
            const float figs = std::log10(largest / std::fabs(xi));
            if (figs < 3.0f) continue;
            // Without the debug switch only types p and c are reported, and only from a minimum
            // size: 0.2 is enough for a p variable, while a c variable needs 5.
            if (!anyType && !((type == 'p' && std::fabs(xi) >= 0.1f) || (type == 'c' && std::fabs(xi) >= 5.0f))) continue;
            ++count;
            if (count == 1) {
                header(label, err);
                if (kTrace.failed(err)) return;
            }
            // Counting goes on past the limit so that the closing line can say how many were left
            // out: 13 hits print 10 lines and report 3 suppressed.
            if (!all && count > kShownPerRhs) continue;
            std::string text = services::blanks(160);
            std::int32_t length = 0;
            closure::eqdvlh(i, closure::runColumnTables(), closure::LabelSwitches{}, closure::runSetTables(), text, length,
                            err);
            if (kTrace.failed(err)) return;
            services::zvtog("t", 0, R"(  %t. Result:%r, \bOne candidate:%r\b [Lose %i figs.])", R"(\x)", R"(\x)",
                            std::string_view(text).substr(0, static_cast<std::size_t>(std::clamp(length, 0, 160))), " ",
                            " ", static_cast<std::int32_t>(figs), 0, xi, largest, err);
            if (kTrace.failed(err)) return;
            // Reached only for printed lines, so suppressed components do not add to the warning
            // total.
            services::zvwrnAdd(1);
            err.set("W-Iterative refinement accuracy warnings");
        }
    }
    if (!all && count > kShownPerRhs) {
        services::zvto1(R"( (\%\% Another %i iterative refinement accurace warnings\n%s)",
                        "  for this RHS have been suppressed.)", count - kShownPerRhs, err);
        if (kTrace.failed(err)) return;
    }
    if (count > 0) {
        services::zvto1(R"( [End of iterative refinement accuracy warnings for %t]\n)", label, 0, err);
        if (kTrace.failed(err)) return;
        manref::manreftt("zkd9.7.6", "[See section 7.6 of ZKD-9.]", err);
        if (kTrace.failed(err)) return;
    }
}

void m4828i(const M4828iArgs& a, ErrMsg& err)
{
    const LhsStore& s = *a.lhs;
    const std::int32_t n = s.n;
    const SolveWork& w = a.work;
    Ma28Blocks& h = ma28blocks();
    h.noiter = 0;
    h.errmax = 0.0f;
    std::int32_t nbad = 0;
    const bool warn = !services::equalTrimmed(a.caller, "xq");
    // With MA48 the limit of corrections comes from ICNTL(9); with MA28 the value already in the
    // shared block applies.
    if (s.use48) h.maxit = (*a.ma48.icntl)(9);
    // False only when MA48 is in use, refinement is on and the debug switch hands it to ma48c. The
    // first solve then runs with job 4 and its result is final.
    const bool ownRefinement = !(s.use48 && a.refine && services::pqdebg()(kDebugMa48cRefines) != 0);

    // First solve.
    if (!s.use48) {
        std::copy_n(w.rhs.begin(), n, a.x.begin());
        solve28(a, a.x.data());
    } else {
        // ma48c destroys its right-hand side, and the residuals still need the original, so it
        // works on a copy.
        std::copy_n(w.rhs.begin(), n, w.itrfar.begin());
        solve48(a, ownRefinement ? 2 : 4, w.itrfar.data(), a.x.data(), err);
        if (err.isError()) return;
    }
    // A limit of 0 has to leave here: the test inside the loop compares after the increment, when
    // NOITER is at least 1, and would not match it.
    if (!ownRefinement || h.maxit == 0 || !a.refine) return;

    // Refinement.
    std::copy_n(a.x.begin(), n, w.itrefy.begin());
    const float xmax = largestOf(a.x, n);
    if (warn)
        for (std::int32_t i = 0; i < n; ++i) w.itrefaccwarnvalues[static_cast<std::size_t>(i)] = std::fabs(a.x[static_cast<std::size_t>(i)]);
    const float bmax = largestOf(w.rhs, n);
    double sumrs0 = 0.0, maxrs0 = 0.0;
    // The first pass has nothing to compare with and only makes a correction; acceptance starts
    // with pass 2. With a limit of 2, a full run takes three residuals and two corrections.
    for (std::int32_t it = 1;; ++it) {
        residual(a, err);
        if (kTrace.failed(err)) return;
        double sumres = 0.0, maxres = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            const double r = std::fabs(static_cast<double>(w.itrefr[static_cast<std::size_t>(i)]));
            sumres += r;
            maxres = std::max(maxres, r);
        }
        if (it >= 2) {
            nbad = nbadAfter(nbad, sumres, maxres, sumrs0, maxrs0);
            if (services::pqdebg()(kDebugRefinementStats) != 0) {
                services::zvtog("t", 0, "ITERATION number %i. NBAD = %i.", " SUMRES=%r, SUMRS0=%r.", R"(\x)", " ", " ", " ",
                                it, nbad, static_cast<float>(sumres), static_cast<float>(sumrs0), err);
                if (!err.isError())
                    services::zvtog("t", 0, "MAXRES=%r, MAXRS0=%r ", "[0 ones from previous iteration]", R"(\x)", " ", " ",
                                    " ", 0, 0, static_cast<float>(maxres), static_cast<float>(maxrs0), err);
                if (kTrace.failed(err)) return;
            }
            if (services::pqdebg()(kDebugConditionEstimate) != 0 && maxres != 0.0 && xmax != 0.0f && bmax != 0.0f) {
                // Relative size of the last correction over the relative residual it left. With
                // ERRMAX 0.01, xmax 10, maxres 0.0001 and bmax 100 this is 0.001 / 0.000001 =
                // 1000. The test above keeps all three divisors from being zero.
                const float estimate = (h.errmax / xmax) / (static_cast<float>(maxres) / bmax);
                services::zvtog("t", 0, R"(("Condition" estimate=%r, Iteration number=%i))", R"(\x)", R"(\x)", " ", " ",
                                " ", it, 0, estimate, 0.0f, err);
                if (kTrace.failed(err)) return;
            }
            // Leaving before the copy keeps the previous iterate in X. nbad is not reset between
            // passes, so one failure is tolerated and its iterate accepted, but a second one, even
            // much later, ends the loop.
            if (nbad > 1) break;
            ++h.noiter;
            std::copy_n(w.itrefy.begin(), n, a.x.begin());
            if (h.noiter == h.maxit) break;
        }
        // An exact solution needs no correction, and X already holds it, from the first solve or
        // from the copy just made.
        if (maxres == 0.0) break;
        // The correction, into ITREFR.
        if (!s.use48) {
            solve28(a, w.itrefr.data());
        } else {
            // ITREFR is the input and also the output here, so the residual moves to ITRFAR, which
            // ma48c may destroy.
            std::copy_n(w.itrefr.begin(), n, w.itrfar.begin());
            solve48(a, 2, w.itrfar.data(), w.itrefr.data(), err);
            if (err.isError()) return;
        }
        h.errmax = largestOf(w.itrefr, n);
        for (std::int32_t i = 0; i < n; ++i) {
            const auto u = static_cast<std::size_t>(i);
            w.itrefy[u] += w.itrefr[u];
            // Trial iterates count too, even one that the next pass rejects. As X is one of the
            // values seen here or at the start, the largest value is at least as big as the final
            // one.
            if (warn) w.itrefaccwarnvalues[u] = std::max(w.itrefaccwarnvalues[u], std::fabs(w.itrefy[u]));
        }
        sumrs0 = sumres;
        maxrs0 = maxres;
    }
    if (warn) {
        refinementWarnings(a.label, std::span<const float>(a.x.data(), static_cast<std::size_t>(n)),
                           std::span<const float>(w.itrefaccwarnvalues.data(), static_cast<std::size_t>(n)), err);
    }
}

}  // namespace linear
