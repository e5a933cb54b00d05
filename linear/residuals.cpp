/*
 * Multiplies the stored left-hand side by a solution, subtracts the product from the right-hand
 * side, and warns about equations where the difference is large for the size of their terms. Both
 * entry points end in check, which runs residualsOf first, since the tests and statistics read the
 * row sums and residuals it leaves in the work vectors of ResidualCheck. Those vectors belong to
 * the caller, so the results outlive the call. In mode 0 the work stops after the residuals.
 */
#include "linear/residuals.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "blocks/xqwens.hpp"
#include "manref/zvmanref.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr std::int32_t kShownPerRhs = 10;

// Turns a 1-based index into a 0-based one; i must be at least 1, as 0 would wrap round to the
// largest std::size_t.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i - 1); }

// Row and column factors looked up by an entry's own row and column; no
// factors: the stored value itself.
struct Unscale {
    std::span<const float> r, c;
    float operator()(float a, std::int32_t row, std::int32_t col) const
    {
        // A stored entry is the true one times both factors, so 6 with row factor 2 and column
        // factor 3 gives back 1. Emptiness is tested on r alone, so r and c must be given
        // together.
        return r.empty() ? a : a / (r[at(row)] * c[at(col)]);
    }
};

// Steps 1 and 2: the row sums and the residuals.
void residualsOf(const ResidualCheck& c, const Unscale& unscale)
{
    const LhsStore& s = *c.lhs;
    const std::int32_t n = s.n;
    std::fill_n(c.itrfdr.begin(), n, 0.0);
    std::fill_n(c.itrfar.begin(), n, 0.0f);
    std::fill_n(c.simrw.begin(), n, 0.0f);
    auto add = [&](std::int32_t row, std::int32_t col, float stored) {
        const float a = unscale(stored, row, col);
        const float x = c.x[at(col)];
        // The product of two floats is exact in double, so rounding enters this sum only through
        // the additions.
        c.itrfdr[at(row)] += static_cast<double>(a) * static_cast<double>(x);
        c.itrfar[at(row)] += std::fabs(a * x);
        if (a != 0.0f) c.simrw[at(row)] = std::max(c.simrw[at(row)], x);
    };
    if (!s.use48) {
        for (std::int32_t k = 1; k <= s.nz; ++k)
            add(s.eqrow[at(s.rowStart + k - 1)], s.eqcol[at(s.valueStart + k - 1)], s.eqcoef[at(s.valueStart + k - 1)]);
    } else {
        // KEEP(i) is the position of row i (column i with the transpose);
        // KEEP(N+j) the row or column that permuted column j holds.
        KeepLayout L;
        (void)KeepLayout::make(n, n, 0, L);
        const std::int32_t* keep = s.keep;
        std::int32_t* inverse = c.iww.data();
        // With MA48 the stored row numbers are permuted positions, so the permutation is inverted
        // first. KEEP(1..N) must hold each of 1..N once, or some places of the work vector would
        // keep old contents.
        for (std::int32_t i = 1; i <= n; ++i) inverse[at(keep[at(i)])] = i;
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::int32_t held = keep[at(n + j)];
            auto part = [&](std::int32_t from, std::int32_t to) {
                for (std::int32_t k = from; k < to; ++k) {
                    const std::int32_t other = inverse[at(s.eqrow[at(k)])];
                    if (s.trans) add(held, other, s.eqcoef[at(k)]);
                    else add(other, held, s.eqcoef[at(k)]);
                }
            };
            // A permuted column is stored in two runs, its diagonal-block part and its
            // off-diagonal part; the product needs both.
            part(keep[at(L.iptrd + j)], keep[at(L.iptrd + j + 1)]);
            part(keep[at(L.iptro + j)], keep[at(L.iptro + j + 1)]);
        }
    }
    // The subtraction is done in double and rounded once, because b and A x nearly cancel for a
    // good solution.
    for (std::int32_t i = 1; i <= n; ++i)
        c.itrefr[at(i)] = static_cast<float>(static_cast<double>(c.rhs[at(i)]) - c.itrfdr[at(i)]);
}

// The row is judged: a nonzero right-hand side, or a term whose solution
// value exceeds 1E-5.
[[nodiscard]] bool judged(const ResidualCheck& c, std::int32_t i) { return c.rhs[at(i)] != 0.0f || c.simrw[at(i)] > 1.0e-5f; }

// Not satisfied very accurately, by the size s of the equation's terms.
[[nodiscard]] bool inaccurate(float r, float s)
{
    // The tolerated share grows as the terms shrink: s = 2 is reported from r = 0.04, s = 0.5 from
    // 0.05 and s = 0.001 from 0.0002. Below 1E-5 nothing is reported.
    if (s >= 1.0f) return r >= s / 50.0f;
    if (s >= 0.01f) return r >= s / 10.0f;
    if (s >= 1.0e-5f) return r >= s / 5.0f;
    return false;
}

void warnEquation(const RoutineTrace& trace, std::int32_t row, float r, float s, ErrMsg& err)
{
    std::string text = services::blanks(128);
    std::int32_t length = 0;
    modelaccess::zveqn1(row, text, length, err);
    if (trace.failed(err)) return;
    const std::string_view eq = std::string_view(text).substr(0, static_cast<std::size_t>(std::clamp(length, 0, 128)));
    services::zvtog("t", 0, R"( \%\%WARNING. Equation %t is not satisfied %s.)",
                    R"(\n (Sum of its terms is %r while\b %s is %r.))", R"(\x)", eq, "very accurately",
                    "sum of their absolute values", 0, 0, r, s, err);
    if (trace.failed(err)) return;
    services::zvto1(R"( This is serious since it means that the LHS matrix may\n%s)", "  not be really invertible.", 0, err);
    if (trace.failed(err)) return;
    manref::manreftt("zkd3.12.6.1", "[See Section 12.6.1 of ZKD-3.]", err);
    if (trace.failed(err)) return;
    if (eq.size() > 7 && services::equalTrimmedNoCase(eq.substr(0, 7), "number ")) {
        services::zvto1(R"( (Look at Map produced by program RUSKEL to see which \n%s.))", "  equation this is", 0, err);
        if (trace.failed(err)) return;
    }
    services::zvwrnAdd(1);
    err.set("W-One equation is not satisfied very accurately");
}

void statistics(const RoutineTrace& trace, const ResidualCheck& c, ErrMsg& err)
{
    const std::int32_t n = c.lhs->n;
    float maxr = 0.0f, sumr = 0.0f, maxq = 0.0f, sumq = 0.0f;
    std::int32_t ratios = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const float r = std::fabs(c.itrefr[at(i)]);
        maxr = std::max(maxr, r);
        sumr += r;
        if (!judged(c, i)) continue;
        const float s = std::fabs(c.rhs[at(i)]) + c.itrfar[at(i)];
        // Underflow of the products can leave a judged row with a zero sum; it is left out of the
        // ratios to avoid dividing by zero.
        if (s == 0.0f) continue;
        ++ratios;
        maxq = std::max(maxq, r / s);
        sumq += r / s;
    }
    services::zvtog("t", 0, R"(\n Max (absolute) residual is %r.)", R"(\n Sum of (absolute) residuals is %r.)", R"(\x)", " ",
                    " ", " ", 0, 0, maxr, sumr, err);
    if (trace.failed(err)) return;
    services::zvtog("t", 0, " Average (absolute) residual is %r.", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                    n > 0 ? sumr / static_cast<float>(n) : 0.0f, 0.0f, err);
    if (trace.failed(err)) return;
    services::zvtog("t", 0, R"(\n Number of residual ratios is %i.\n Max residual )",
                    R"(ratio is %r.\n Sum of residual ratios is %r.)", R"(\x)", " ", " ", " ", ratios, 0, maxq, sumq, err);
    if (trace.failed(err)) return;
    if (ratios > 0) {
        services::zvtog("t", 0, " Average residual ratio is %r.", R"(\x)", R"(\x)", " ", " ", " ", 0, 0,
                        sumq / static_cast<float>(ratios), 0.0f, err);
        if (trace.failed(err)) return;
    }
}

void check(const RoutineTrace& trace, const ResidualCheck& c, const Unscale& unscale, ErrMsg& err)
{
    residualsOf(c, unscale);
    if (c.mode == 0) return;
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= c.lhs->n; ++i) {
        if (!judged(c, i)) continue;
        const float s = std::fabs(c.rhs[at(i)]) + c.itrfar[at(i)];
        if (!inaccurate(std::fabs(c.itrefr[at(i)]), s)) continue;
        ++count;
        // The label is printed with the first warning, so a right-hand side without warnings gets
        // no heading. With 13 inaccurate equations, 10 are shown, the line after the loop reports
        // another 3, and the block's count grows by 13.
        if (count == 1) {
            services::zvto1(R"(\n %t)", c.label, 0, err);
            if (trace.failed(err)) return;
        }
        if (count <= kShownPerRhs) {
            warnEquation(trace, i, c.itrefr[at(i)], s, err);
            if (err.isError()) return;
        }
    }
    if (count > kShownPerRhs) {
        services::zvto1(R"( (\%\% Another %i such warnings %s.))", "for this RHS have been suppressed", count - kShownPerRhs,
                        err);
        if (trace.failed(err)) return;
    }
    blocks::xqwens().count += count;
    if (c.stats) statistics(trace, c, err);
}

}  // namespace

void xqrsid(const ResidualCheck& c, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQRSID"};
    check(kTrace, c, Unscale{}, err);
}

void xqrsos(const ResidualCheck& c, std::span<float> rhs, std::span<const float> rscal, std::span<const float> cscal,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQRSOS"};
    const std::int32_t n = c.lhs->n;
    // The right-hand side must be unscaled before check runs, since the residual is formed from it
    // and the unscaled entries; a second call with the same rhs would divide it twice.
    for (std::int32_t i = 1; i <= n; ++i) rhs[at(i)] /= rscal[at(i)];
    services::zvto(R"(\n [Above relates to scaled problem, below to original.])", err);
    if (kTrace.failed(err)) return;
    // The copy still views the caller's work vectors, so the residuals of the unscaled problem
    // replace whatever those vectors held.
    ResidualCheck unscaled = c;
    unscaled.mode = 1;
    unscaled.rhs = rhs;
    check(kTrace, unscaled, Unscale{rscal, cscal}, err);
}

}  // namespace linear
