// korvane's first two equation drivers and their submatrix routines: the
// market clearing of traded, imported and domestic goods and of the
// endowments, private expenditure and regional income (m00013), and the
// capital stock, the global bank, the price links, import demand, input
// prices and zero profits (m00014).
//
// A routine is the loop nest of one variable in one equation, written
// against the arrays its driver row passes (array k of the row is view k),
// so that two submatrices that compute the same thing from different
// arrays share one function and differ only in their rows.  Values are
// single precision in the written order and grouping; "1 - c" is 1.0 less
// the coefficient, and a leading minus negates the finished product.
#include <cstdint>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"
#include "programs/korvane/equations.hpp"

namespace korvane {

namespace {

using driver::SubmatrixCall;
using driver::SubmatrixRows;

using eqkit::commodityOfEndowment;
using eqkit::commodityOfGood;
using eqkit::mp;
using eqkit::n;

// ---- mktcltrd: rows (i in set 3, r in set 1) ----

// The output of the good's sector: VOM[m10(m4(i)), r] on qo (s00364).
void tradedOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto qo = out.components({10, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        const std::int32_t a = commodityOfGood(i);
        out.put(vom(a, r), qo(a, r));
    });
}

// The slack of traded supply: -VOM[m10(m4(i)), r] on tradslack[i, r] (s00368).
void tradedSlack(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto slack = out.components({3, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) { out.put(-vom(commodityOfGood(i), r), slack(i, r)); });
}

// ---- mktclimp and mktcldom: rows (i in set 3, r in set 1) ----
// Arrays 1 and 2 of the firms' terms: the share of imports (or domestic
// goods) in the firms' use and D_VFA, over (set 3, set 8, set 1).

// The firms' demand on their sectors' output: -(S x D) on qo[m10(k), r]
// for k in set 8 (s00369, s00382).
void firmsOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto share = c.view<3>(1);
    const auto dvfa = c.view<3>(2);
    const auto qo = out.components({10, 1});
    const std::int32_t n8 = n(8);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n8; ++k) out.put(-(share(i, k, r) * dvfa(i, k, r)), qo(mp(10, k), r));
    });
}

// The firms' activity: S x D on ao[k, r] (s00376, s00389).
void firmsActivity(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto share = c.view<3>(1);
    const auto dvfa = c.view<3>(2);
    const auto ao = out.components({8, 1});
    const std::int32_t n8 = n(8);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n8; ++k) out.put(share(i, k, r) * dvfa(i, k, r), ao(k, r));
    });
}

// The firms' input-augmenting technical change: S x D on af[i, k, r]
// (s00377, s00390).
void firmsTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto share = c.view<3>(1);
    const auto dvfa = c.view<3>(2);
    const auto af = out.components({3, 8, 1});
    const std::int32_t n8 = n(8);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n8; ++k) out.put(share(i, k, r) * dvfa(i, k, r), af(i, k, r));
    });
}

// The composite input price: -((S x D) x ESUBT[k]) on pinp[k, r];
// arrays ESUBT, S, D (s00375, s00388).
void firmsInputPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = c.view<1>(1);
    const auto share = c.view<3>(2);
    const auto dvfa = c.view<3>(3);
    const auto pinp = out.components({8, 1});
    const std::int32_t n8 = n(8);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n8; ++k)
            out.put(-((share(i, k, r) * dvfa(i, k, r)) * esubt(k)), pinp(k, r));
    });
}

// Private demand through population: -((1 - EY[i, r]) x S[i, r]) on
// pop[r]; arrays S, EY (s00371, s00384).
void populationDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto share = c.view<2>(1);
    const auto ey = c.view<2>(2);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) { out.put(-((1.0f - ey(i, r)) * share(i, r)), r); });
}

// Private demand through income: -(S[i, r] x EY[i, r]) on yp[r] (s00380,
// s00393).
void incomeDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto share = c.view<2>(1);
    const auto ey = c.view<2>(2);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) { out.put(-(share(i, r) * ey(i, r)), r); });
}

// Private demand through the household prices: -(S[i, r] x EP[i, k, r])
// on pp[k, r] for k in set 3, then -(S[i, r] x ESUBD[i]) merged into
// pp[i, r]; arrays ESUBD, S, EP (s00372, s00385).
void householdPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto share = c.view<2>(2);
    const auto ep = c.view<3>(3);
    const auto pp = out.components({3, 1});
    const std::int32_t n3 = n(3);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n3; ++k) out.put(-(share(i, r) * ep(i, k, r)), pp(k, r));
        out.merge(-(share(i, r) * esubd(i)), pp(i, r));
    });
}

// The government's demand through its budget, the term loop over XX01 in
// set 3 of a row (i, r): (-(S x VGA[XX01, r]) / GOVEXP[r]) x F(XX01),
// merged on column(XX01).  A zero GOVEXP[r] gives the quotient 1 and the
// first of the call is reported after the rows as division `divNo`.
template <class Factor, class Column>
void budgetTerms(SubmatrixRows& out, std::int32_t i, std::int32_t r, float share, const driver::SetView<float, 2>& vga,
                 float govexp, std::int32_t divNo, Factor&& factor, Column&& column)
{
    const std::int32_t n3 = n(3);
    for (std::int32_t j = 1; j <= n3; ++j) {
        const float q = out.divide(-(share * vga(j, r)), govexp, {{"r", 1, r}, {"i", 3, i}, {"XX01", 3, j}}, divNo);
        out.merge(q * factor(j), column(j));
    }
}

// Imports by their sectors' market price, s00373: arrays ESUBD, VGA,
// GOVEXP, SHRIGM, GMSHR, C00283.
void importMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto vga = c.view<2>(2);
    const auto govexp = c.view<1>(3);
    const auto shrigm = c.view<2>(4);
    const auto gmshr = c.view<2>(5);
    const auto extra = c.view<2>(6);
    const auto pm = out.components({10, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        out.put((1.0f - gmshr(i, r)) * ((1.0f - esubd(i)) * shrigm(i, r)) + extra(i, r), pm(commodityOfGood(i), r));
        budgetTerms(
            out, i, r, shrigm(i, r), vga, govexp(r), 1, [&](std::int32_t j) { return 1.0f - gmshr(j, r); },
            [&](std::int32_t j) { return pm(commodityOfGood(j), r); });
    });
}

// Imports by the imported good's price, s00374: arrays ESUBD, VGA, GOVEXP,
// SHRIPM, SHRIGM, GMSHR, C00284.
void importGoodPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto vga = c.view<2>(2);
    const auto govexp = c.view<1>(3);
    const auto shripm = c.view<2>(4);
    const auto shrigm = c.view<2>(5);
    const auto gmshr = c.view<2>(6);
    const auto extra = c.view<2>(7);
    const auto pim = out.components({3, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        out.put((esubd(i) + (1.0f - esubd(i)) * gmshr(i, r)) * shrigm(i, r) + esubd(i) * shripm(i, r) + extra(i, r),
                pim(i, r));
        budgetTerms(
            out, i, r, shrigm(i, r), vga, govexp(r), 2, [&](std::int32_t j) { return gmshr(j, r); },
            [&](std::int32_t j) { return pim(j, r); });
    });
}

// Domestic goods by their sectors' market price, s00386: arrays ESUBD,
// VGA, GOVEXP, SHRDPM, SHRDGM, GMSHR, C00285.
void domesticMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto vga = c.view<2>(2);
    const auto govexp = c.view<1>(3);
    const auto shrdpm = c.view<2>(4);
    const auto shrdgm = c.view<2>(5);
    const auto gmshr = c.view<2>(6);
    const auto extra = c.view<2>(7);
    const auto pm = out.components({10, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        out.put(((esubd(i) + (1.0f - gmshr(i, r)) * (1.0f - esubd(i))) * shrdgm(i, r) + esubd(i) * shrdpm(i, r)) +
                    extra(i, r),
                pm(commodityOfGood(i), r));
        budgetTerms(
            out, i, r, shrdgm(i, r), vga, govexp(r), 1, [&](std::int32_t j) { return 1.0f - gmshr(j, r); },
            [&](std::int32_t j) { return pm(commodityOfGood(j), r); });
    });
}

// Domestic goods by the imported good's price, s00387: arrays ESUBD, VGA,
// GOVEXP, SHRDGM, GMSHR, C00286.
void domesticGoodPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto vga = c.view<2>(2);
    const auto govexp = c.view<1>(3);
    const auto shrdgm = c.view<2>(4);
    const auto gmshr = c.view<2>(5);
    const auto extra = c.view<2>(6);
    const auto pim = out.components({3, 1});
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        out.put(((1.0f - esubd(i)) * shrdgm(i, r)) * gmshr(i, r) + extra(i, r), pim(i, r));
        budgetTerms(
            out, i, r, shrdgm(i, r), vga, govexp(r), 2, [&](std::int32_t j) { return gmshr(j, r); },
            [&](std::int32_t j) { return pim(j, r); });
    });
}

// The firms' import and domestic tax shifters, over k in set 8 of a row
// (i, r); arrays ESUBD, ESUBT, S, FMSHR, D_VFA, and F the factor FMSHR or
// 1 - FMSHR:
//   withMarket:  S x (ESUBD[i] - F x ESUBD[i]) + ((S x D) x ESUBT[k]) x F  (tfm of s00378, tfd of s00392)
//   withoutMarket: ((S x D) x ESUBT[k]) x F - (S x ESUBD[i]) x F           (tfd of s00379, tfm of s00391)
enum class Shifter : char { withMarket, withoutMarket };
enum class ShareOf : char { imports, domestic };   // F = FMSHR, or 1 - FMSHR

template <Shifter Form, ShareOf Of>
void firmsTaxShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubd = c.view<1>(1);
    const auto esubt = c.view<1>(2);
    const auto share = c.view<3>(3);
    const auto fmshr = c.view<3>(4);
    const auto dvfa = c.view<3>(5);
    const auto col = out.components({3, 8, 1});
    const std::int32_t n8 = n(8);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n8; ++k) {
            const float s = share(i, k, r);
            const float f = Of == ShareOf::imports ? fmshr(i, k, r) : 1.0f - fmshr(i, k, r);
            const float v = Form == Shifter::withMarket
                                ? s * (esubd(i) - f * esubd(i)) + ((s * dvfa(i, k, r)) * esubt(k)) * f
                                : ((s * dvfa(i, k, r)) * esubt(k)) * f - (s * esubd(i)) * f;
            out.put(v, col(i, k, r));
        }
    });
}

// ---- mktclendws: rows (g in set 7, k in set 8, r in set 1) ----
// Arrays of the endowment routines: ESUBVA, ESUBT, SVA, D_EVFA.

// The sectors' demand for the endowment: -D_EVFA[g, k, r] on qo[m10(k), r]
// (s00395).
void endowmentOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto devfa = c.view<3>(1);
    const auto qo = out.components({10, 1});
    out.rows({7, 8, 1}, [&](std::int32_t g, std::int32_t k, std::int32_t r) {
        out.put(-devfa(g, k, r), qo(mp(10, k), r));
    });
}

// The composite input price: -(D_EVFA x ESUBT[k]) on pinp[k, r]; arrays
// ESUBT, D_EVFA (s00398).
void endowmentInputPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = c.view<1>(1);
    const auto devfa = c.view<3>(2);
    const auto pinp = out.components({8, 1});
    out.rows({7, 8, 1}, [&](std::int32_t g, std::int32_t k, std::int32_t r) {
        out.put(-(devfa(g, k, r) * esubt(k)), pinp(k, r));
    });
}

// The substitution among endowments, over a in set 7:
// (D x X[k]) x SVA[a, k, r] - SVA[a, k, r] x (D x Y[k]) on (a, k, r),
// then own(D, ESUBVA[k]) merged on (g, k, r):
//   pfe (s00397): X = ESUBT, Y = ESUBVA, own D x ESUBVA;
//   afe (s00400): X = ESUBVA, Y = ESUBT, own -((ESUBVA - 1) x D).
enum class Endowment : char { price, technology };

template <Endowment Of>
void endowmentSubstitution(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubva = c.view<1>(1);
    const auto esubt = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto devfa = c.view<3>(4);
    const auto col = out.components({7, 8, 1});
    const std::int32_t n7 = n(7);
    out.rows({7, 8, 1}, [&](std::int32_t g, std::int32_t k, std::int32_t r) {
        const float d = devfa(g, k, r);
        const float x = Of == Endowment::price ? esubt(k) : esubva(k);
        const float y = Of == Endowment::price ? esubva(k) : esubt(k);
        for (std::int32_t a = 1; a <= n7; ++a) out.put((d * x) * sva(a, k, r) - sva(a, k, r) * (d * y), col(a, k, r));
        out.merge(Of == Endowment::price ? d * esubva(k) : -((esubva(k) - 1.0f) * d), col(g, k, r));
    });
}

// ---- privatexp: rows r in set 1 ----
// Arrays GMSHR and C00363 over (set 3, set 1).

// The market prices of the goods' sectors: (1 - GMSHR[i, r]) x C00363[i, r]
// on pm[m10(m4(i)), r] (s00403).
void privateMarketPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto gmshr = c.view<2>(1);
    const auto weight = c.view<2>(2);
    const auto pm = out.components({10, 1});
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= n3; ++i) out.put((1.0f - gmshr(i, r)) * weight(i, r), pm(commodityOfGood(i), r));
    });
}

// The imported goods' prices: C00363[i, r] x GMSHR[i, r] on pim[i, r]
// (s00404).
void privateImportPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto gmshr = c.view<2>(1);
    const auto weight = c.view<2>(2);
    const auto pim = out.components({3, 1});
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= n3; ++i) out.put(weight(i, r) * gmshr(i, r), pim(i, r));
    });
}

// ---- regionalincome: rows r in set 1 ----

// -VOA[m8(m6(x)), r] on column (m8(m6(x)), r) for x in set 7: the
// endowment income that leaves each endowment's sector.
void endowmentIncome(SubmatrixRows& out, const driver::SetView<float, 2>& voa, const driver::Components<2>& col,
                     std::int32_t r)
{
    const std::int32_t n7 = n(7);
    for (std::int32_t x = 1; x <= n7; ++x) {
        const std::int32_t a = commodityOfEndowment(x);
        out.put(-voa(a, r), col(a, r));
    }
}

// The position of the capital goods in set 10 (the first element of set 6
// through subset 9), or 0 when set 6 is empty.  The model values their
// output at its costs (VOM of cgds is VOA of cgds by formula), so their
// output wedge VOM - VOA is no income and pm(cgds) no price anyone pays:
// the income account leaves their term out (docs/MODEL-NOTES.md).
std::int32_t capitalGoods() { return n(6) >= 1 ? mp(9, 1) : 0; }

// Output, s00409: arrays VOA, VOM, C00287.
void incomeOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto voa = c.view<2>(1);
    const auto vom = c.view<2>(2);
    const auto extra = c.view<2>(3);
    const auto qo = out.components({10, 1});
    const std::int32_t n8 = n(8);
    const std::int32_t n10 = n(10);
    const std::int32_t cgds = capitalGoods();
    out.rows({1}, [&](std::int32_t r) {
        endowmentIncome(out, voa, qo, r);
        for (std::int32_t a = 1; a <= n10; ++a) out.merge(a == cgds ? 0.0f : -(vom(a, r) - voa(a, r)), qo(a, r));
        for (std::int32_t i = 1; i <= n8; ++i) out.merge(extra(i, r), qo(mp(10, i), r));
    });
}

// Supply prices, s00413: array VOA.
void incomeSupplyPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto voa = c.view<2>(1);
    const auto ps = out.components({10, 1});
    const std::int32_t n10 = n(10);
    const std::int32_t cgds = capitalGoods();
    out.rows({1}, [&](std::int32_t r) {
        endowmentIncome(out, voa, ps, r);
        for (std::int32_t a = 1; a <= n10; ++a) out.merge(a == cgds ? 0.0f : voa(a, r), ps(a, r));
    });
}

// Exports, s00410: arrays VXMD, VIMS, VXWD, VIWS over (set 3, set 1, set 1);
// -(VXWD - VXMD)[k, r, s] on qxs[k, r, s], then -(VIMS - VIWS)[k, s, r]
// merged on qxs[k, s, r].
void incomeExports(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vxmd = c.view<3>(1);
    const auto vims = c.view<3>(2);
    const auto vxwd = c.view<3>(3);
    const auto viws = c.view<3>(4);
    const auto qxs = out.components({3, 1, 1});
    const std::int32_t n1 = n(1);
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k) out.put(-(vxwd(k, r, s) - vxmd(k, r, s)), qxs(k, r, s));
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k) out.merge(-(vims(k, s, r) - viws(k, s, r)), qxs(k, s, r));
    });
}

// The endowments' prices and technology over (i in set 8, k in set 7):
// arrays ESUBT, SVA, C00262, and C00263 or C00264 (array 4):
//   pfe (s00414): C00263[k, i, r] - ((C00262[i, r] x ESUBT[i]) x SVA[k, i, r]);
//   afe (s00422): ((C00262[i, r] x ESUBT[i]) x SVA[k, i, r]) + C00264[k, i, r].
template <Endowment Of>
void incomeEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = c.view<1>(1);
    const auto sva = c.view<3>(2);
    const auto weight = c.view<2>(3);
    const auto extra = c.view<3>(4);
    const auto col = out.components({7, 8, 1});
    const std::int32_t n7 = n(7);
    const std::int32_t n8 = n(8);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= n8; ++i)
            for (std::int32_t k = 1; k <= n7; ++k) {
                const float v = (weight(i, r) * esubt(i)) * sva(k, i, r);
                out.put(Of == Endowment::price ? extra(k, i, r) - v : v + extra(k, i, r), col(k, i, r));
            }
    });
}

// Market prices, s00416: arrays VDPA, VDPM, VIMS, VIWS, ESUBD, VOM, FOBSHR,
// C00370.
void incomeMarketPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vdpa = c.view<2>(1);
    const auto vdpm = c.view<2>(2);
    const auto vims = c.view<3>(3);
    const auto viws = c.view<3>(4);
    const auto esubd = c.view<1>(5);
    const auto vom = c.view<2>(6);
    const auto fobshr = c.view<3>(7);
    const auto extra = c.view<2>(8);
    const auto pm = out.components({10, 1});
    const std::int32_t n1 = n(1);
    const std::int32_t n3 = n(3);
    const std::int32_t n10 = n(10);
    const std::int32_t cgds = capitalGoods();
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t k = 1; k <= n3; ++k)
            out.put(((vdpa(k, r) - vdpm(k, r)) * esubd(k)) + extra(k, r), pm(commodityOfGood(k), r));
        for (std::int32_t a = 1; a <= n10; ++a) out.merge(a == cgds ? 0.0f : -vom(a, r), pm(a, r));
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k)
                out.merge((viws(k, s, r) - vims(k, s, r)) * fobshr(k, s, r), pm(commodityOfGood(k), s));
    });
}

// Import prices, s00417: ((VIPA - VIPM)[k, r] x ESUBD[k]) + C00371[k, r] on
// pim[k, r]; arrays VIPA, VIPM, ESUBD, C00371.
void incomeImportPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vipa = c.view<2>(1);
    const auto vipm = c.view<2>(2);
    const auto esubd = c.view<1>(3);
    const auto extra = c.view<2>(4);
    const auto pim = out.components({3, 1});
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t k = 1; k <= n3; ++k) out.put(((vipa(k, r) - vipm(k, r)) * esubd(k)) + extra(k, r), pim(k, r));
    });
}

// The firms' purchase taxes and technology over (i in set 8, k in set 3),
// with X = VIFA - VIFM and D = VDFA - VDFM at [k, i, r]; arrays VDFA, VIFA,
// VIFM, VDFM, then (tfm, tfd) ESUBD, ESUBT, FMSHR, D_VFA, (af) D_VFA:
//   af (s00423):  -((-X - D) x D_VFA);
//   tfm (s00425): ((T1 - T2) + T3) - VIFA with T1 = -((((-X - D) x D_VFA) x
//                 ESUBT[i]) x FMSHR), T2 = (ESUBD[k] x D) x FMSHR,
//                 T3 = (ESUBD[k] - FMSHR x ESUBD[k]) x X;
//   tfd (s00426): ((U1 - U2) - U3) - VDFA with Y = 1 - FMSHR,
//                 U1 = (ESUBD[k] - ESUBD[k] x Y) x D, U2 = (((-X - D) x D_VFA)
//                 x ESUBT[i]) x Y, U3 = (ESUBD[k] x X) x Y.
enum class FirmsTerm : char { technology, importTax, domesticTax };

template <FirmsTerm Of>
void incomeFirms(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto vifm = c.view<3>(3);
    const auto vdfm = c.view<3>(4);
    const bool tax = Of != FirmsTerm::technology;
    const auto esubd = c.view<1>(tax ? 5 : 1);
    const auto esubt = c.view<1>(tax ? 6 : 1);
    const auto fmshr = c.view<3>(tax ? 7 : 1);
    const auto dvfa = c.view<3>(tax ? 8 : 5);
    const auto col = out.components({3, 8, 1});
    const std::int32_t n3 = n(3);
    const std::int32_t n8 = n(8);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= n8; ++i)
            for (std::int32_t k = 1; k <= n3; ++k) {
                const float x = vifa(k, i, r) - vifm(k, i, r);
                const float d = vdfa(k, i, r) - vdfm(k, i, r);
                float v = 0.0f;
                if constexpr (Of == FirmsTerm::technology) {
                    v = -((-x - d) * dvfa(k, i, r));
                } else if constexpr (Of == FirmsTerm::importTax) {
                    const float fm = fmshr(k, i, r);
                    const float t1 = -((((-x - d) * dvfa(k, i, r)) * esubt(i)) * fm);
                    const float t2 = (esubd(k) * d) * fm;
                    const float t3 = (esubd(k) - fm * esubd(k)) * x;
                    v = ((t1 - t2) + t3) - vifa(k, i, r);
                } else {
                    const float y = 1.0f - fmshr(k, i, r);
                    const float u1 = (esubd(k) - esubd(k) * y) * d;
                    const float u2 = (((-x - d) * dvfa(k, i, r)) * esubt(i)) * y;
                    const float u3 = (esubd(k) * x) * y;
                    v = ((u1 - u2) - u3) - vdfa(k, i, r);
                }
                out.put(v, col(k, i, r));
            }
    });
}

// The export taxes' revenue -((VIWS - VIMS) x FOBSHR)[k, s, r] for s in
// set 1, k in set 3; arrays VIMS, VIWS, FOBSHR.
float exportTaxRevenue(const driver::SetView<float, 3>& vims, const driver::SetView<float, 3>& viws,
                       const driver::SetView<float, 3>& fobshr, std::int32_t k, std::int32_t s, std::int32_t r)
{
    return -((viws(k, s, r) - vims(k, s, r)) * fobshr(k, s, r));
}

// Export taxes by route, s00427: arrays VIMS, VXWD, VIWS, FOBSHR; the
// revenue on txs[k, s, r], then VXWD[k, r, s] merged on txs[k, r, s].
void incomeRouteExportTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vims = c.view<3>(1);
    const auto vxwd = c.view<3>(2);
    const auto viws = c.view<3>(3);
    const auto fobshr = c.view<3>(4);
    const auto txs = out.components({3, 1, 1});
    const std::int32_t n1 = n(1);
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k) out.put(exportTaxRevenue(vims, viws, fobshr, k, s, r), txs(k, s, r));
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k) out.merge(vxwd(k, r, s), txs(k, r, s));
    });
}

// Export taxes by source, s00430: arrays VIMS, VIWS, FOBSHR, C00152; the
// revenue on tx[k, s], then C00152[k, r] merged on tx[k, r].
void incomeExportTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vims = c.view<3>(1);
    const auto viws = c.view<3>(2);
    const auto fobshr = c.view<3>(3);
    const auto extra = c.view<2>(4);
    const auto tx = out.components({3, 1});
    const std::int32_t n1 = n(1);
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k) out.put(exportTaxRevenue(vims, viws, fobshr, k, s, r), tx(k, s));
        for (std::int32_t k = 1; k <= n3; ++k) out.merge(extra(k, r), tx(k, r));
    });
}

// Transport margins, s00436: (VIWS - VIMS)[k, s, r] x TRNSHR[k, s, r] on
// ptrans[k, s, r]; arrays VIMS, VIWS, TRNSHR.
void incomeTransport(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vims = c.view<3>(1);
    const auto viws = c.view<3>(2);
    const auto trnshr = c.view<3>(3);
    const auto ptrans = out.components({3, 1, 1});
    const std::int32_t n1 = n(1);
    const std::int32_t n3 = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t s = 1; s <= n1; ++s)
            for (std::int32_t k = 1; k <= n3; ++k)
                out.put((viws(k, s, r) - vims(k, s, r)) * trnshr(k, s, r), ptrans(k, s, r));
    });
}

// ---- kend: rows i in set 1 ----

// Capital at the beginning of the period: -(1 - INVKERATIO[i]) on kb[i]
// (s00438).
void capitalStart(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto ratio = c.view<1>(1);
    out.rows({1}, [&](std::int32_t i) { out.put(-(1.0f - ratio(i)), i); });
}

// ---- supplyprices: rows (i in set 10, r in set 1) ----

// The output wedge, s00449: -1 on x081_supplypric(i, r), but 0 at the
// capital goods.  The row parts the market price pm from the supply price
// ps by the wedge; the capital goods' output is valued at its costs
// (VOM(cgds) = VOA(cgds) by formula), so their market price is their
// supply price whatever x081(cgds) is.  Counted, x081(cgds) moved pm(cgds)
// alone, a price nobody pays, and with it the shares whose denominators
// read pm(cgds) as the price of VOM(cgds) (docs/MODEL-NOTES.md).
void supplyPriceWedges(SubmatrixCall&, SubmatrixRows& out)
{
    const auto wedge = out.components({10, 1});
    const std::int32_t cgds = capitalGoods();
    out.rows({10, 1}, [&](std::int32_t i, std::int32_t r) { out.put(i == cgds ? 0.0f : -1.0f, wedge(i, r)); });
}

// ---- pricetgt: rows (j in set 3, r in set 1) ----

// The market price of the good's sector enters with -1, zero or not
// (s00453).
void priceTarget(SubmatrixCall&, SubmatrixRows& out)
{
    const auto pm = out.components({10, 1});
    out.rows({3, 1}, [&](std::int32_t j, std::int32_t r) { out.putConst(-1.0f, pm(commodityOfGood(j), r)); });
}

// ---- dpriceimp: rows (i in set 3, r in set 1), a term for each k in set 1 ----
// Arrays MSHRS and FOBSHR or TRNSHR over (set 3, set 1, set 1).

enum class Sign : char { plus, minus };   // the product, or its negative
enum class ImportColumn : char { sourceMarket, routeTax, sourceTax, routeMargin };

template <Sign S, ImportColumn C>
void importPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto mshrs = c.view<3>(1);
    const auto share = c.view<3>(2);
    const auto route = out.components({3, 1, 1});   // txs, ptrans
    const auto source = out.components({3, 1});     // tx
    const auto market = out.components({10, 1});    // pm
    const std::int32_t n1 = n(1);
    out.rows({3, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n1; ++k) {
            const float p = mshrs(i, k, r) * share(i, k, r);
            const std::int64_t col = C == ImportColumn::sourceMarket ? market(commodityOfGood(i), k)
                                     : C == ImportColumn::sourceTax ? source(i, k)
                                                                    : route(i, k, r);
            out.put(S == Sign::minus ? -p : p, col);
        }
    });
}

// ---- importdemand: rows (k in set 3, s in set 1, r in set 1) ----
// P = D_VXWD[k, s, r] x ESUBM[k]; arrays ESUBM, D_VXWD, then FOBSHR,
// TRNSHR, or EUDUMMY and FOBSHR.

enum class ImportDemand : char {
    marketPrice,     // pm[m10(m4(k)), s]: P x FOBSHR (s00466)
    goodPrice,       // pim[k, r]: -P (s00467)
    routeTax,        // txs[k, s, r]: -(P x FOBSHR) (s00468)
    routeTariff,     // tms[k, s, r]: P (s00469)
    tariff,          // tm[k, r]: P (s00470)
    sourceTax,       // tx[k, s]: -(P x FOBSHR) (s00471)
    exportTax,       // txi[k]: -((P x FOBSHR) x EUDUMMY[s]) (s00472)
    margin,          // ptrans[k, s, r]: P x TRNSHR (s00473)
};

template <ImportDemand Of>
void importDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubm = c.view<1>(1);
    const auto dvxwd = c.view<3>(2);
    const int rank = c.row.arrays.count;
    const auto third = c.view<3>(rank >= 3 ? (Of == ImportDemand::exportTax ? 4 : 3) : 1);   // FOBSHR or TRNSHR
    const auto dummy = c.view<1>(Of == ImportDemand::exportTax ? 3 : 1);                    // EUDUMMY
    const auto pm = out.components({10, 1});
    const auto kr = out.components({3, 1});
    const auto ksr = out.components({3, 1, 1});
    out.rows({3, 1, 1}, [&](std::int32_t k, std::int32_t s, std::int32_t r) {
        const float p = dvxwd(k, s, r) * esubm(k);
        switch (Of) {
        case ImportDemand::marketPrice: return out.put(p * third(k, s, r), pm(commodityOfGood(k), s));
        case ImportDemand::goodPrice: return out.put(-p, kr(k, r));
        case ImportDemand::routeTax: return out.put(-(p * third(k, s, r)), ksr(k, s, r));
        case ImportDemand::routeTariff: return out.put(p, ksr(k, s, r));
        case ImportDemand::tariff: return out.put(p, kr(k, r));
        case ImportDemand::sourceTax: return out.put(-(p * third(k, s, r)), kr(k, s));
        case ImportDemand::exportTax: return out.put(-((p * third(k, s, r)) * dummy(s)), k);
        case ImportDemand::margin: return out.put(p * third(k, s, r), ksr(k, s, r));
        }
    });
}

// ---- inputprices and zeroprofits: rows (i in set 8, r in set 1) ----

// The endowments in inputprices, over k in set 7: the share SHRINPVA[i, r]
// of SVA[k, i, r], negated on pfe (s00474), as it is on afe (s00478).
template <Sign S>
void inputEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto shrinpva = c.view<2>(1);
    const auto sva = c.view<3>(2);
    const auto col = out.components({7, 8, 1});
    const std::int32_t n7 = n(7);
    out.rows({8, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n7; ++k) {
            const float p = shrinpva(i, r) * sva(k, i, r);
            out.put(S == Sign::minus ? -p : p, col(k, i, r));
        }
    });
}

// The tradeable inputs, over k in set 3: W the input's weight (SHRINP[k, i,
// r] in inputprices, VFA[m7(k), i, r] in zeroprofits; array 1) and FMSHR
// [k, i, r] (array 2):
//   domestic part -((1 - FMSHR) x W) on pm[m10(m4(k)), r] or tfd[k, i, r];
//   imported part -(W x FMSHR) on pim[k, r] or tfm[k, i, r].
enum class Weight : char { ofGood, ofInput };    // W[k, i, r], or W[m7(k), i, r]
enum class Part : char { domestic, imported };
enum class Column : char { price, shifter };     // pm or pim; tfd or tfm

template <Weight W, Part P, Column C>
void tradeableInputs(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto weight = c.view<3>(1);
    const auto fmshr = c.view<3>(2);
    const auto pm = out.components({10, 1});
    const auto pim = out.components({3, 1});
    const auto firm = out.components({3, 8, 1});
    const std::int32_t n3 = n(3);
    out.rows({8, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= n3; ++k) {
            const float w = weight(W == Weight::ofGood ? k : mp(7, k), i, r);
            const float v = P == Part::domestic ? -((1.0f - fmshr(k, i, r)) * w) : -(w * fmshr(k, i, r));
            const std::int64_t col = C == Column::shifter ? firm(k, i, r)
                                     : P == Part::domestic ? pm(commodityOfGood(k), r)
                                                           : pim(k, r);
            out.put(v, col);
        }
    });
}

// The sector's output value VOA[m10(i), r], on ps[m10(i), r] (s00481), on
// ao[i, r] (s00485) and negated on profitslack[i, r] (s00491).
enum class Output : char { supplyPrice, activity, slack };

template <Output Of>
void sectorOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto voa = c.view<2>(1);
    const auto ps = out.components({10, 1});
    const auto own = out.components({8, 1});
    out.rows({8, 1}, [&](std::int32_t i, std::int32_t r) {
        const std::int32_t a = mp(10, i);
        switch (Of) {
        case Output::supplyPrice: return out.put(voa(a, r), ps(a, r));
        case Output::activity: return out.put(voa(a, r), own(i, r));
        case Output::slack: return out.put(-voa(a, r), own(i, r));
        }
    });
}

// The endowments' and goods' cost VFA of the sector, over k in set 7 on
// pfe (negated, s00482) and afe (s00486) through m6(k), over k in set 3 on
// af (s00487) through m7(k).
enum class Cost : char { endowmentPrice, endowmentTechnology, goodTechnology };

template <Cost Of>
void sectorCost(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfa = c.view<3>(1);
    const auto endowment = out.components({7, 8, 1});
    const auto good = out.components({3, 8, 1});
    const bool goods = Of == Cost::goodTechnology;
    const std::int32_t nk = n(goods ? 3 : 7);
    out.rows({8, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= nk; ++k) {
            const float v = vfa(mp(goods ? 7 : 6, k), i, r);
            if (Of == Cost::endowmentPrice)
                out.put(-v, endowment(k, i, r));
            else
                out.put(v, goods ? good(k, i, r) : endowment(k, i, r));
        }
    });
}

// ---- The drivers ----

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubsetUse;

constexpr auto kTfmWithMarket = &firmsTaxShifter<Shifter::withMarket, ShareOf::imports>;
constexpr auto kTfdWithoutMarket = &firmsTaxShifter<Shifter::withoutMarket, ShareOf::domestic>;
constexpr auto kTfmWithoutMarket = &firmsTaxShifter<Shifter::withoutMarket, ShareOf::imports>;
constexpr auto kTfdWithMarket = &firmsTaxShifter<Shifter::withMarket, ShareOf::domestic>;

constexpr EquationRow kM00013[] = {
    equation("mktcltrd", 374, 1),
    routine(364, 1, "qo", &tradedOutput, {43}),
    simple(365, 3, 13, {3, 1, 1}),
    simple(366, 4, 15, {3, 1}),
    simple(367, 5, 41, {3, 1}),
    routine(368, 119, "tradslack", &tradedSlack, {43}),

    equation("mktclimp", 375, 2),
    routine(369, 1, "qo", &firmsOutput, {52, 87}),
    constantEntry(370, 20),
    routine(371, 32, "pop", &populationDemand, {53, 84}),
    mergingRoutine(372, 42, "pp", &householdPrices, {31, 53, 85}),
    mergingRoutine(373, 50, "pm", &importMarketPrice, {31, 46, 47, 54, 73, 283}),
    mergingRoutine(374, 51, "pim", &importGoodPrice, {31, 46, 47, 53, 54, 73, 284}),
    routine(375, 76, "pinp", &firmsInputPrice, {37, 52, 87}),
    routine(376, 77, "ao", &firmsActivity, {52, 87}),
    routine(377, 79, "af", &firmsTechnology, {52, 87}),
    routine(378, 88, "tfm", kTfmWithMarket, {31, 37, 52, 74, 87}),
    routine(379, 89, "tfd", kTfdWithoutMarket, {31, 37, 52, 74, 87}),
    routine(380, 105, "yp", &incomeDemand, {53, 84}),
    simple(381, 107, 54, {3, 1}),

    equation("mktcldom", 376, 3),
    routine(382, 1, "qo", &firmsOutput, {49, 87}),
    constantEntry(383, 5),
    routine(384, 32, "pop", &populationDemand, {50, 84}),
    mergingRoutine(385, 42, "pp", &householdPrices, {31, 50, 85}),
    mergingRoutine(386, 50, "pm", &domesticMarketPrice, {31, 46, 47, 50, 51, 73, 285}),
    mergingRoutine(387, 51, "pim", &domesticGoodPrice, {31, 46, 47, 51, 73, 286}),
    routine(388, 76, "pinp", &firmsInputPrice, {37, 49, 87}),
    routine(389, 77, "ao", &firmsActivity, {49, 87}),
    routine(390, 79, "af", &firmsTechnology, {49, 87}),
    routine(391, 88, "tfm", kTfmWithoutMarket, {31, 37, 49, 74, 87}),
    routine(392, 89, "tfd", kTfdWithMarket, {31, 37, 49, 74, 87}),
    routine(393, 105, "yp", &incomeDemand, {50, 84}),
    simple(394, 107, 51, {3, 1}),

    equation("mktclendws", 377, 4),
    routine(395, 1, "qo", &endowmentOutput, {86}),
    constantEntry(396, 2),
    mergingRoutine(397, 38, "pfe", &endowmentSubstitution<Endowment::price>, {33, 37, 71, 86}),
    routine(398, 76, "pinp", &endowmentInputPrice, {37, 86}),
    simple(399, 77, 86, {7, 8, 1}),
    mergingRoutine(400, 78, "afe", &endowmentSubstitution<Endowment::technology>, {33, 37, 71, 86}),
    simple(401, 80, 86, {7, 8, 1}),

    equation("privatexp", 378, 5),
    simple(402, 19, 4, {1}),
    routine(403, 50, "pm", &privateMarketPrices, {73, 363}),
    routine(404, 51, "pim", &privateImportPrices, {73, 363}),
    simple(405, 69, 4, {1}),
    simple(406, 104, 48, {1}),
    simple(407, 105, 45, {1}),
    simple(408, 107, 364, {1}),

    equation("regionalincome", 379, 6),
    mergingRoutine(409, 1, "qo", &incomeOutput, {40, 43, 287}),
    mergingRoutine(410, 3, "qxs", &incomeExports, {13, 23, 24, 25}),
    simple(411, 29, 12, {1}),
    simple(412, 32, 379, {1}),
    mergingRoutine(413, 36, "ps", &incomeSupplyPrices, {40}),
    routine(414, 38, "pfe", &incomeEndowments<Endowment::price>, {37, 71, 262, 263}),
    simple(415, 42, 380, {3, 1}),
    mergingRoutine(416, 50, "pm", &incomeMarketPrices, {7, 20, 23, 25, 31, 43, 103, 370}),
    routine(417, 51, "pim", &incomeImportPrices, {8, 19, 31, 371}),
    simple(418, 60, 16, {7, 8, 1}),
    simple(419, 70, 12, {1}),
    simple(420, 76, 290, {8, 1}),
    simple(421, 77, 291, {8, 1}),
    routine(422, 78, "afe", &incomeEndowments<Endowment::technology>, {37, 71, 262, 264}),
    routine(423, 79, "af", &incomeFirms<FirmsTerm::technology>, {5, 6, 17, 18, 87}),
    simple(424, 80, 262, {8, 1}),
    routine(425, 88, "tfm", &incomeFirms<FirmsTerm::importTax>, {5, 6, 17, 18, 31, 37, 74, 87}),
    routine(426, 89, "tfd", &incomeFirms<FirmsTerm::domesticTax>, {5, 6, 17, 18, 31, 37, 74, 87}),
    mergingRoutine(427, 90, "txs", &incomeRouteExportTaxes, {23, 24, 25, 103}),
    simple(428, 91, 23, {3, 1, 1}),
    simple(429, 92, 149, {3, 1}),
    mergingRoutine(430, 93, "tx", &incomeExportTaxes, {23, 25, 103, 152}),
    simple(431, 94, 157, {3, 1}),
    simple(432, 104, 48, {1}),
    simple(433, 105, 381, {1}),
    simple(434, 107, 372, {1}),
    simple(435, 114, 48, {1}),
    routine(436, 128, "ptrans", &incomeTransport, {23, 25, 104}),
};

constexpr EquationRow kM00014[] = {
    equation("kend", 380, 7),
    simple(437, 18, 78, {1}),
    routine(438, 29, "kb", &capitalStart, {78}),
    constantEntry(439, 30),

    equation("walras_s", 0, 8),
    constantEntry(440, 31),
    constantEntry(441, 34),

    equation("walras_d", 0, 9),
    simple(442, 19, 4, {1}),
    simple(443, 33, 59, {}),

    equation("walras", 0, 10),
    constantEntry(444, 33),
    constantEntry(445, 34),
    constantEntry(446, 120),

    equation("supplyprices", 384, 11),
    constantEntry(447, 36),
    constantEntry(448, 50),
    routine(449, 81, "x081_supplypric", &supplyPriceWedges, {}),

    equation("spfactprice", 0, 12),
    constantEntry(450, 38),
    constantEntry(451, 60),
    constantEntry(452, 82),

    equation("pricetgt", 393, 20),
    routine(453, 50, "pm", &priceTarget, {}),
    constantEntry(454, 51),
    constantEntry(455, 74),

    equation("dpriceimp", 395, 22),
    routine(456, 50, "pm", &importPrice<Sign::minus, ImportColumn::sourceMarket>, {75, 103}),
    constantEntry(457, 51),
    routine(458, 90, "txs", &importPrice<Sign::plus, ImportColumn::routeTax>, {75, 103}),
    simple(459, 91, 75, {3, 1, 1}),
    simple(460, 92, 150, {3, 1}),
    routine(461, 93, "tx", &importPrice<Sign::plus, ImportColumn::sourceTax>, {75, 103}),
    simple(462, 94, 158, {3, 1}),
    routine(463, 128, "ptrans", &importPrice<Sign::minus, ImportColumn::routeMargin>, {75, 104}),

    equation("importdemand", 396, 23),
    constantEntry(464, 3),
    simple(465, 20, 88, {3, 1, 1}),
    routine(466, 50, "pm", &importDemand<ImportDemand::marketPrice>, {32, 88, 103}),
    routine(467, 51, "pim", &importDemand<ImportDemand::goodPrice>, {32, 88}),
    routine(468, 90, "txs", &importDemand<ImportDemand::routeTax>, {32, 88, 103}),
    routine(469, 91, "tms", &importDemand<ImportDemand::routeTariff>, {32, 88}),
    routine(470, 92, "tm", &importDemand<ImportDemand::tariff>, {32, 88}),
    routine(471, 93, "tx", &importDemand<ImportDemand::sourceTax>, {32, 88, 103}),
    routine(472, 94, "txi", &importDemand<ImportDemand::exportTax>, {32, 88, 89, 103}),
    routine(473, 128, "ptrans", &importDemand<ImportDemand::margin>, {32, 88, 104}),

    equation("inputprices", 402, 29),
    routine(474, 38, "pfe", &inputEndowments<Sign::minus>, {56, 71}),
    routine(475, 50, "pm", &tradeableInputs<Weight::ofGood, Part::domestic, Column::price>, {55, 74}),
    routine(476, 51, "pim", &tradeableInputs<Weight::ofGood, Part::imported, Column::price>, {55, 74}),
    constantEntry(477, 76),
    routine(478, 78, "afe", &inputEndowments<Sign::plus>, {56, 71}),
    routine(479, 88, "tfm", &tradeableInputs<Weight::ofGood, Part::imported, Column::shifter>, {55, 74}),
    routine(480, 89, "tfd", &tradeableInputs<Weight::ofGood, Part::domestic, Column::shifter>, {55, 74}),

    equation("zeroprofits", 405, 32),
    routine(481, 36, "ps", &sectorOutput<Output::supplyPrice>, {40}),
    routine(482, 38, "pfe", &sectorCost<Cost::endowmentPrice>, {39}),
    routine(483, 50, "pm", &tradeableInputs<Weight::ofInput, Part::domestic, Column::price>, {39, 74}),
    routine(484, 51, "pim", &tradeableInputs<Weight::ofInput, Part::imported, Column::price>, {39, 74}),
    routine(485, 77, "ao", &sectorOutput<Output::activity>, {40}),
    routine(486, 78, "afe", &sectorCost<Cost::endowmentTechnology>, {39}),
    routine(487, 79, "af", &sectorCost<Cost::goodTechnology>, {39}),
    simple(488, 80, 162, {8, 1}),
    routine(489, 88, "tfm", &tradeableInputs<Weight::ofInput, Part::imported, Column::shifter>, {39, 74}),
    routine(490, 89, "tfd", &tradeableInputs<Weight::ofInput, Part::domestic, Column::shifter>, {39, 74}),
    routine(491, 113, "profitslack", &sectorOutput<Output::slack>, {40}),
};

// The subsets the routines map through, with the sets they were written
// for: goods into produced commodities (4), commodities into sectors (10),
// endowments into inputs (6), inputs into sectors (8), goods into inputs
// (7), the capital goods into commodities (9).
constexpr SubsetUse kM00013Subsets[] = {{4, 3, 8}, {10, 8, 10}, {6, 7, 9}, {8, 9, 10}, {9, 6, 10}};
constexpr SubsetUse kM00014Subsets[] = {{4, 3, 8}, {10, 8, 10}, {6, 7, 9}, {7, 3, 9}, {9, 6, 10}};

}  // namespace

const driver::EquationDriver& m00013Table()
{
    static const driver::EquationDriver d{"M00013", kM00013, kM00013Subsets};
    return d;
}

const driver::EquationDriver& m00014Table()
{
    static const driver::EquationDriver d{"M00014", kM00014, kM00014Subsets};
    return d;
}

}  // namespace korvane
