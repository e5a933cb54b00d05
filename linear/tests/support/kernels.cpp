/*
 * Runs the sparse LU kernels on a column-form matrix and checks their factors. The analysis yields
 * the row and column orders and NP, the factorisation turns these into a Factors object, and the
 * solve and the error check read that object. Both kernel drivers loop: INFO(1) = 11 asks for
 * room, the arrays are enlarged or left as they are, and the call is repeated with the hold object
 * that carries its state. The plain variants are called once and not resumed.
 */
#include "linear/tests/support/kernels.hpp"

#include <algorithm>
#include <cmath>

#include "linear/solve.hpp"
#include "services/core/context.hpp"

namespace linear::testing {

AnalyseOptions::AnalyseOptions()
{
    cntl(1) = 0.4f;
    cntl(2) = 0.1f;
    cntl(3) = 0.0f;
    cntl(4) = 0.0f;
    icntl(4) = 3;
    icntl(5) = 32;
}

AnalyseResult analyse(const Columns& c, const AnalyseOptions& o)
{
    const std::int32_t m = c.m, n = c.n;
    const std::int32_t ne = static_cast<std::int32_t>(c.row.size());
    // For ne = 10 and m = n = 4 the default is 30 + 80 = 110 positions.
    std::int64_t la = o.la > 0 ? o.la : 3 * std::int64_t{ne} + 10 * (std::int64_t{m} + n);
    std::vector<float> a(static_cast<std::size_t>(la), 0.0f);
    std::vector<std::int32_t> irn(static_cast<std::size_t>(la), 0), jcn(static_cast<std::size_t>(la), 0);
    std::copy(c.val.begin(), c.val.end(), a.begin());
    std::copy(c.row.begin(), c.row.end(), irn.begin());
    AnalyseResult r;
    // IQ goes in as the start of each column, without the end mark that c.start has after the
    // last, and comes out as the column order that factorise takes.
    r.iq.assign(c.start.begin(), c.start.end() - 1);
    r.ip = o.ip.empty() ? std::vector<std::int32_t>(static_cast<std::size_t>(m), 0) : o.ip;
    std::vector<std::int32_t> cfirst(m), lenr(m), rprev(m), rnext(m), rmark(m);
    std::vector<std::int32_t> ifirst = o.ifirst.empty() ? std::vector<std::int32_t>(n) : o.ifirst;
    std::vector<std::int32_t> lenc(n), cprev(n), cnext(n);
    Ma50aHold hold;
    float cpucomp = 0.0f;
    const std::int32_t* debg = services::pqdebg().debg.data();
    for (;;) {
        if (o.plain) {
            ma50a(m, n, ne, static_cast<std::int32_t>(la), a.data(), irn.data(), jcn.data(), r.iq.data(), o.cntl,
                  o.icntl, r.ip.data(), r.np, cfirst.data(), lenr.data(), rprev.data(), rnext.data(),
                  rmark.data(), ifirst.data(), lenc.data(), cprev.data(), cnext.data(), r.info, r.rinfo);
            break;
        }
        // COMPRESS is 0 on the first call and takes the option's value only when resuming. The
        // work arrays and the hold object live outside the loop because a resumed call picks up
        // what the earlier one left in them.
        ma50ag(m, n, ne, static_cast<std::int32_t>(la), a.data(), irn.data(), jcn.data(), r.iq.data(),
               o.cntl, o.icntl, r.ip.data(), r.np, cfirst.data(), lenr.data(), rprev.data(),
               rnext.data(), rmark.data(), ifirst.data(), lenc.data(), cprev.data(), cnext.data(),
               r.info, r.rinfo, 0, debg, hold, o.compress, r.resumes == 0 ? 0 : o.compressFlag,
               cpucomp, r.err);
        if (r.err.isError() || r.info(1) != 11 || r.resumes >= o.maxResumes) break;
        ++r.resumes;
        // Enlarge keeping the contents; the arrays move, as the nonzero
        // arrays of a run do.
        const std::int64_t need = hold.holdInt(57);
        // With growBy below 0 the arrays grow only if the need exceeds la; with growBy = 5 and a
        // need of 120 the new length is 125.
        if (o.enlarge && (o.growBy >= 0 || need > la)) {
            la = o.growBy < 0 ? need : need + o.growBy;
            // The added room is not zero as in the first allocation, so a kernel that relies on
            // zeros there can give another result.
            std::vector<float> a2(static_cast<std::size_t>(la), -9.0f);
            std::vector<std::int32_t> irn2(static_cast<std::size_t>(la), 777), jcn2(static_cast<std::size_t>(la), 777);
            std::copy(a.begin(), a.end(), a2.begin());
            std::copy(irn.begin(), irn.end(), irn2.begin());
            std::copy(jcn.begin(), jcn.end(), jcn2.begin());
            a.swap(a2);
            irn.swap(irn2);
            jcn.swap(jcn2);
        }
    }
    r.finalLa = la;
    return r;
}

FactoriseOptions::FactoriseOptions()
{
    cntl(1) = 0.4f;
    cntl(2) = 0.1f;
    cntl(3) = 0.0f;
    cntl(4) = 0.0f;
    icntl(4) = 3;
    icntl(5) = 32;
}

namespace {

// Shared by the first factorisation and later ones: the results and the arrays all live in f, so a
// later job finds the factors of the earlier one.
void callFactorise(Factors& f, const Columns& c, std::int32_t job, const FactoriseOptions& o)
{
    const std::int32_t ne = static_cast<std::int32_t>(c.row.size());
    const std::int32_t* debg = services::pqdebg().debg.data();
    // Cleared once per factorisation and not per call: f keeps its hold from job to job, while a
    // resumed call needs it untouched.
    f.hold.holdInt(1) = 0;
    f.resumes = 0;
    for (;;) {
        if (o.plain) {
            ma50b(f.m, f.n, ne, job, c.val.data(), c.row.data(), c.start.data(), o.cntl, o.icntl, f.ip.data(),
                  f.iq.data(), f.np, static_cast<std::int32_t>(f.lfact), f.fact.data(), f.irnf.data(),
                  f.iptrl.data(), f.iptru.data(), f.w.data(), f.iw.data(), f.info, f.rinfo);
            return;
        }
        ma50bg(f.m, f.n, ne, job, c.val.data(), c.row.data(), c.start.data(), o.cntl, o.icntl, f.ip.data(),
               f.iq.data(), f.np, static_cast<std::int32_t>(f.lfact), f.fact.data(), f.irnf.data(),
               f.iptrl.data(), f.iptru.data(), f.w.data(), f.iw.data(), f.info, f.rinfo, 400, debg, f.hold,
               f.err);
        if (f.err.isError() || f.info(1) != 11 || f.resumes >= o.maxResumes) return;
        ++f.resumes;
        if (!o.enlarge) continue;
        const std::int64_t need = f.hold.holdInt(33);
        f.lfact = o.growBy < 0 ? need : need + o.growBy;
        // The arrays move, with their first LFACT positions kept.
        std::vector<float> fact(static_cast<std::size_t>(f.lfact), -99.0f);
        std::vector<std::int32_t> irnf(static_cast<std::size_t>(f.lfact), -99);
        std::copy(f.fact.begin(), f.fact.end(), fact.begin());
        std::copy(f.irnf.begin(), f.irnf.end(), irnf.begin());
        f.fact.swap(fact);
        f.irnf.swap(irnf);
    }
}

}  // namespace

Factors factorise(const Columns& c, const std::vector<std::int32_t>& ip, const std::vector<std::int32_t>& iq,
                  std::int32_t np, const FactoriseOptions& o)
{
    Factors f;
    f.m = c.m;
    f.n = c.n;
    f.np = np;
    f.ip = ip;
    f.iq = iq;
    const std::int64_t ne = static_cast<std::int64_t>(c.row.size());
    // For m = n = 4 and ne = 10 this is 12 + 16 + 24 = 52. The last term, one and a half times the
    // dense size, is capped at 60000000 to bound the memory of large cases.
    f.lfact = o.lfact > 0 ? o.lfact
                          : std::max<std::int64_t>(ne + 2, c.m) + 2 * (std::int64_t{c.m} + c.n) +
                                std::min<std::int64_t>(std::int64_t{c.m} * c.n + std::int64_t{c.m} * c.n / 2, 60000000);
    f.fact.assign(static_cast<std::size_t>(f.lfact), -99.0f);
    f.irnf.assign(static_cast<std::size_t>(f.lfact), -99);
    f.iptrl.assign(static_cast<std::size_t>(c.n), 0);
    f.iptru.assign(static_cast<std::size_t>(c.n), 0);
    f.w.assign(static_cast<std::size_t>(std::max(c.m, c.n)), 0.0f);
    f.iw.assign(static_cast<std::size_t>(c.m) + 2 * static_cast<std::size_t>(c.n), 0);
    f.irnf[0] = 0;
    callFactorise(f, c, 1, o);
    return f;
}

void refactorise(Factors& f, const Columns& c, std::int32_t job, const FactoriseOptions& o)
{
    callFactorise(f, c, job, o);
}

std::vector<float> solve(const Factors& f, const std::vector<float>& b, bool trans, std::int32_t method)
{
    // x, w and the right-hand side get max(M, N) entries since either side may be the longer one.
    // The right-hand side is a padded copy, so b stays as given.
    std::vector<float> x(static_cast<std::size_t>(std::max(f.m, f.n)), 0.0f);
    std::vector<float> w(x.size(), 0.0f);
    std::vector<float> rhs(b);
    rhs.resize(x.size(), 0.0f);
    Ma50Icntl icntl;
    icntl(5) = method;
    std::int32_t info = 0;
    ma50c(f.m, f.n, icntl, f.iq.data(), f.np, trans, static_cast<std::int32_t>(f.lfact), f.fact.data(),
          f.irnf.data(), f.iptrl.data(), f.iptru.data(), rhs.data(), x.data(), w.data(), info);
    return x;
}

double expandError(const Factors& f, const Columns& c)
{
    const std::int32_t m = f.m, n = f.n, np = f.np;
    auto F = [&](std::int64_t p) { return static_cast<double>(f.fact[static_cast<std::size_t>(p - 1)]); };
    auto I = [&](std::int64_t p) { return f.irnf[static_cast<std::size_t>(p - 1)]; };
    // Column k has U in L(k-1)+1..U(k) and L in U(k)+1..L(k). L(0) = 2 because the first two
    // positions are not entries: FACT holds tolerances there and IRNF(2) the row count of the full
    // part.
    auto L = [&](std::int32_t k) { return k == 0 ? 2 : f.iptrl[static_cast<std::size_t>(k - 1)]; };
    auto U = [&](std::int32_t k) { return f.iptru[static_cast<std::size_t>(k - 1)]; };
    // A first entry of IQ that is not positive means the columns are in natural order.
    auto column = [&](std::int32_t k) { return f.iq[0] <= 0 ? k : f.iq[static_cast<std::size_t>(k - 1)]; };
    // The full part rebuilt from its dense factors (rows in IRNF order).
    const std::int32_t mf = I(2), nf = n - np;
    const std::int64_t if1 = L(n) + 1;
    std::vector<double> d(static_cast<std::size_t>(mf) * static_cast<std::size_t>(std::max(nf, 0)), 0.0);
    if (mf > 0 && nf > 0) {
        const std::int32_t r = std::min(mf, nf);
        for (std::int32_t k = 1; k <= nf; ++k)
            if (I(if1 + mf + k - 1) < 1) return -1.0;
        auto Fd = [&](std::int32_t i, std::int32_t j) { return F(if1 + std::int64_t{j - 1} * mf + (i - 1)); };
        for (std::int32_t j = 1; j <= nf; ++j)
            for (std::int32_t i = 1; i <= mf; ++i) {
                double s = 0;
                // The diagonal of the dense L is 1 and not stored. For i = 3, j = 2 the sum is
                // L31*U12 + L32*U22; for i = 1 it is U1j alone.
                for (std::int32_t k = 1; k <= std::min({i, j, r}); ++k) s += (k == i ? 1.0 : Fd(i, k)) * Fd(k, j);
                d[static_cast<std::size_t>(j - 1) * mf + (i - 1)] = s;
            }
        // Elimination swapped rows k = 1, 2, ... in turn, so they are swapped back from the last
        // to the first; the other order would give wrong rows when swaps overlap.
        for (std::int32_t k = r; k >= 1; --k) {
            const std::int32_t p = I(if1 + mf + k - 1);
            if (p != k)
                for (std::int32_t j = 1; j <= nf; ++j)
                    std::swap(d[static_cast<std::size_t>(j - 1) * mf + (k - 1)], d[static_cast<std::size_t>(j - 1) * mf + (p - 1)]);
        }
    }
    double amax = 0, err = 0;
    for (float v : c.val) amax = std::max(amax, std::fabs(double(v)));
    std::vector<double> col(static_cast<std::size_t>(m), 0.0), mag(col.size(), 0.0);
    auto add = [&](std::int32_t row, double v) {
        col[static_cast<std::size_t>(row - 1)] += v;
        mag[static_cast<std::size_t>(row - 1)] += std::fabs(v);
    };
    double magmax = 0;
    for (std::int32_t K = 1; K <= n; ++K) {
        std::fill(col.begin(), col.end(), 0.0);
        std::fill(mag.begin(), mag.end(), 0.0);
        // U part: U(k,K) times column k of L (unit at the pivot row).
        for (std::int64_t p = L(K - 1) + 1; p <= U(K); ++p) {
            const std::int32_t k = I(p);
            const std::int64_t ck = U(k) + 1;
            // U is stored negated and scaled, and the pivot as its reciprocal. F(p) = -0.5 and
            // F(ck) = 0.25 give U = 2; a stored L entry of 3 then adds 2 * 3 * 0.25 = 1.5, as L is
            // kept unscaled.
            const double ukK = -F(p) / F(ck);
            add(I(ck), ukK);
            for (std::int64_t q = ck + 1; q <= L(k); ++q) add(I(q), ukK * F(q) * F(ck));
        }
        if (K <= np) {
            if (L(K) == U(K)) continue;   // no pivot: what was left is not kept
            const std::int64_t cK = U(K) + 1;
            add(I(cK), 1.0 / F(cK));
            for (std::int64_t q = cK + 1; q <= L(K); ++q) add(I(q), F(q));
        } else {
            for (std::int32_t i = 1; i <= mf; ++i)
                add(I(if1 + i - 1), d[static_cast<std::size_t>(K - np - 1) * mf + (i - 1)]);
        }
        // K counts pivot positions and j is the matching column of A. Subtracting its entries
        // leaves rebuilt minus given in col, so duplicates in c simply add up.
        const std::int32_t j = column(K);
        for (std::int32_t p = c.start[static_cast<std::size_t>(j - 1)]; p < c.start[static_cast<std::size_t>(j)]; ++p)
            col[static_cast<std::size_t>(c.row[static_cast<std::size_t>(p - 1)] - 1)] -= c.val[static_cast<std::size_t>(p - 1)];
        for (double v : col) err = std::max(err, std::fabs(v));
        for (double v : mag) magmax = std::max(magmax, v);
    }
    // Relative to the largest of |A| and of the sums |L||U| that rebuild it
    // (what a backward error bound of the elimination refers to).
    amax = std::max(amax, magmax);
    return amax > 0 ? err / amax : err;
}

Factors analyseAndFactorise(const Columns& c, const AnalyseOptions& a, const FactoriseOptions& o)
{
    const AnalyseResult r = analyse(c, a);
    return factorise(c, r.ip, r.iq, r.np, o);
}

}  // namespace linear::testing
