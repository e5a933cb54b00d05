// tessaly's equation drivers m00023 and m00024 and their submatrix
// routines: the equivalent-variation equations (dtbalratio to evwld), the
// welfare decomposition ev_decomposition, the world equivalent variation
// and the contributions to it of the preference parameters, population,
// the allocative efficiency of endowment use and of taxed trade and use,
// investment and endowments.
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in the order passed).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.  Loops run from 1 over
// the present sizes; an inner loop named first is the outer one.
//
// A(r) = EVSCALFACT(r) x 0.01f is formed anew in each term of
// ev_decomposition; in the contributions to allocative efficiency
// E = 0.01f x EVSCALFACT(r) and the factors that do not depend on a sum's
// index are formed once per row, as those equations allow.
#include "programs/tessaly/equations.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/equationkit.hpp"

namespace tessaly {

namespace {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using eqkit::mapsWithin;
using eqkit::each;
using eqkit::mp;
using eqkit::sign;
using kit::n;



// The set-9 position of an endowment of set 6 (subset 5 into set 8, then
// subset 7 into set 9): the first argument of qo and VOA.
std::int32_t endowmentPosition(std::int32_t b) { return mp(7, mp(5, b)); }
// The set-9 position of a good of set 2 (subset 3 into set 7, then subset
// 9 into set 9).
std::int32_t goodPosition(std::int32_t i) { return mp(9, mp(3, i)); }

// The tax shifters of the firms' use, with g the tax weight of the
// component (A(r) or E times IFTAX) and c56, c71, FMSHR its factors:
//   tfd: -(((c56 - c71) x g) x (1 - FMSHR))
//   tfm: (c56 - ((c56 - c71) x FMSHR)) x g
float domesticShifter(float c56, float c71, float g, float fmshr) { return -(((c56 - c71) * g) * (1.0f - fmshr)); }
float importedShifter(float c56, float c71, float g, float fmshr) { return (c56 - ((c56 - c71) * fmshr)) * g; }

// ---- ev_decomposition, remaining terms: rows r over set 1 --------------------------------

// A(r) = EVSCALFACT(r) x 0.01f of the scale array passed.
template <class V>
float pct(const V& scale, std::int32_t r)
{
    return scale(r) * 0.01f;
}

// ps: C(j, r) on ps(M9(j), r) for j over set 7.  Array c00288.
void evSupplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto a = c.view<2>(1);
    const auto ps = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) { each(7, [&](std::int32_t j) { out.put(a(j, r), ps(mp(9, j), r)); }); });
}

// qo: -(A(r) x PTAX(a, r)) on (a, r) for a over set 9; then -(A(r) x
// VOA(M7(M5(b)), r)) on the same for b over set 6; then C(j, r) on
// (M9(j), r) for j over set 7; the later terms merged.  Arrays VOA, PTAX,
// EVSCALFACT, c00289.
void evOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7, 9})) return;
    const auto voa = c.view<2>(1);
    const auto ptax = c.view<2>(2);
    const auto scale = c.view<1>(3);
    const auto c289 = c.view<2>(4);
    const auto qo = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(9, [&](std::int32_t a) { out.put(-(pct(scale, r) * ptax(a, r)), qo(a, r)); });
        each(6, [&](std::int32_t b) {
            const std::int32_t a = endowmentPosition(b);
            out.merge(-(pct(scale, r) * voa(a, r)), qo(a, r));
        });
        each(7, [&](std::int32_t j) { out.merge(c289(j, r), qo(mp(9, j), r)); });
    });
}

// qfd (H = set 7) and ams (H = set 1): -(A(r) x B(p, h, r)) on (p, h, r)
// for h over H, p over set 2.  Arrays B, EVSCALFACT.
template <std::int32_t H>
void evUse(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<3>(1);
    const auto scale = c.view<1>(2);
    const auto col = out.components({2, H, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(H, [&](std::int32_t h) {
            each(2, [&](std::int32_t p) { out.put(-(pct(scale, r) * b(p, h, r)), col(p, h, r)); });
        });
    });
}

// kb (+), pcgds (-) and, in cnt_ev_cgdsr and cont_ev_endwr, psave, pcgds
// and kb: Sign (A(r) x B(r)) on r.  Arrays B, EVSCALFACT.
template <int Sign>
void evRegion(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<1>(1);
    const auto scale = c.view<1>(2);
    out.rows({1}, [&](std::int32_t r) { out.put(sign<Sign>(pct(scale, r) * b(r)), r); });
}

// qxs (Sign -1; X1 XTAXD, X2 MTAX) and txs (Sign +1; X1 = X2 = c00027):
// Sign (A(r) x X1(p, r, m)) on (p, r, m), then -(A(r) x X2(p, m, r)) on
// (p, m, r), each for m over set 1, p over set 2; the second merged.
template <int Sign, int X2, int Scale>
void evRoutes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto x1 = c.view<3>(1);
    const auto x2 = c.view<3>(X2);
    const auto scale = c.view<1>(Scale);
    const auto col = out.components({2, 1, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(1, [&](std::int32_t m) {
            each(2, [&](std::int32_t p) { out.put(sign<Sign>(pct(scale, r) * x1(p, r, m)), col(p, r, m)); });
        });
        each(1, [&](std::int32_t m) {
            each(2, [&](std::int32_t p) { out.merge(-(pct(scale, r) * x2(p, m, r)), col(p, m, r)); });
        });
    });
}

// atpm: (A(r) x IPTAX(p, r)) x c00056(p) on (p, r).  Arrays IPTAX,
// c00056, EVSCALFACT.
void evImportTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iptax = c.view<2>(1);
    const auto c56 = c.view<1>(2);
    const auto scale = c.view<1>(3);
    const auto col = out.components({2, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(2, [&](std::int32_t p) { out.put((pct(scale, r) * iptax(p, r)) * c56(p), col(p, r)); });
    });
}

// afall, tfd and tfm on (p, j, r) for j over set 7, p over set 2, with
// G = A(r) x IFTAX(p, j, r):
//   afall: -(G x (c00071(j) - 1)) - (A(r) x VFA(M6(p), j, r))
//          (arrays VFA, IFTAX, c00071, EVSCALFACT)
//   tfd, tfm: the shifters above (arrays IFTAX, c00056, c00071, FMSHR,
//          EVSCALFACT)
enum class FirmTax : char { afall, tfd, tfm };

template <FirmTax K>
void evFirmTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto col = out.components({2, 7, 1});
    if constexpr (K == FirmTax::afall) {
        if (!mapsWithin(out, {6})) return;
        const auto vfa = c.view<3>(1);
        const auto iftax = c.view<3>(2);
        const auto c71 = c.view<1>(3);
        const auto scale = c.view<1>(4);
        out.rows({1}, [&](std::int32_t r) {
            each(7, [&](std::int32_t j) {
                each(2, [&](std::int32_t p) {
                    const float g = pct(scale, r) * iftax(p, j, r);
                    out.put(-(g * (c71(j) - 1.0f)) - (pct(scale, r) * vfa(mp(6, p), j, r)), col(p, j, r));
                });
            });
        });
    } else {
        const auto iftax = c.view<3>(1);
        const auto c56 = c.view<1>(2);
        const auto c71 = c.view<1>(3);
        const auto fmshr = c.view<3>(4);
        const auto scale = c.view<1>(5);
        out.rows({1}, [&](std::int32_t r) {
            each(7, [&](std::int32_t j) {
                each(2, [&](std::int32_t p) {
                    const float g = pct(scale, r) * iftax(p, j, r);
                    const float v = K == FirmTax::tfd ? domesticShifter(c56(p), c71(j), g, fmshr(p, j, r))
                                                      : importedShifter(c56(p), c71(j), g, fmshr(p, j, r));
                    out.put(v, col(p, j, r));
                });
            });
        });
    }
}

// tx: C(p, r) on (p, r) for p over set 2; then -(A(r) x c00027(p, m, r))
// on (p, m) for m over set 1, p over set 2, merged.  Arrays c00027,
// EVSCALFACT, c00347.
void evExportTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c27 = c.view<3>(1);
    const auto scale = c.view<1>(2);
    const auto c347 = c.view<2>(3);
    const auto tx = out.components({2, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(2, [&](std::int32_t p) { out.put(c347(p, r), tx(p, r)); });
        each(1, [&](std::int32_t m) {
            each(2, [&](std::int32_t p) { out.merge(-(pct(scale, r) * c27(p, m, r)), tx(p, m)); });
        });
    });
}

// atm: C(k, r) on atm(M1(k)) for k over set 3.  Array c00361.
void evMarginTech(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<2>(1);
    out.rows({1}, [&](std::int32_t r) { each(3, [&](std::int32_t k) { out.put(a(k, r), mp(1, k)); }); });
}

// pt: A(r) x VTMD(k, r) on k for k over set 3.  Arrays EVSCALFACT, VTMD.
void evMarginPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto scale = c.view<1>(1);
    const auto vtmd = c.view<2>(2);
    out.rows({1}, [&](std::int32_t r) { each(3, [&](std::int32_t k) { out.put(pct(scale, r) * vtmd(k, r), k); }); });
}

// dppriv, dpgov, dpsave in ev_decomposition and cnt_wev_dpar:
// ln(N(r) / D(r)) x (((UTILELASEV(r) x 0.01f) x INCOMEEV(r)) x T(r)) on r,
// arrays T, D, INCOMEEV, N, UTILELASEV.  A zero divisor gives the quotient
// 1 (so the entry 0), the first recorded as division No; a quotient not
// above zero stops the call at once as logarithm No, its record over the
// indices of a division recorded before.
template <std::int32_t No>
void evUtilityWeight(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto t = c.view<1>(1);
    const auto d = c.view<1>(2);
    const auto incomeev = c.view<1>(3);
    const auto num = c.view<1>(4);
    const auto elas = c.view<1>(5);
    out.rows({1}, [&](std::int32_t r) {
        const float q = out.divide(num(r), d(r), {{"r", 1, r}}, No);
        float ln = 0.0f;
        if (!out.logarithm(q, {{"r", 1, r}}, No, ln)) return;
        out.put(ln * (((elas(r) * 0.01f) * incomeev(r)) * t(r)), r);
    });
}

// ---- cont_ev_pop, cnt_ev_cgdsr, cont_ev_endwr: rows r over set 1 --------------------------

// pop: -(INCOMEEV(r) x 0.01f) on r.  Array INCOMEEV.
void popShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(-(a(r) * 0.01f), r); });
}

// pxwwld: -((SAVE(r) - NETINV(r)) x A(r)) on its one component.  Arrays
// SAVE, NETINV, EVSCALFACT.
void cgdsWorldPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto save = c.view<1>(1);
    const auto netinv = c.view<1>(2);
    const auto scale = c.view<1>(3);
    out.rows({1}, [&](std::int32_t r) { out.put(-((save(r) - netinv(r)) * pct(scale, r)), 1); });
}

// qo: -(A(r) x VOA(M7(M5(k)), r)) on (M7(M5(k)), r) for k over set 6.
// Arrays VOA, EVSCALFACT.
void endowmentOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7})) return;
    const auto voa = c.view<2>(1);
    const auto scale = c.view<1>(2);
    const auto qo = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(6, [&](std::int32_t k) {
            const std::int32_t a = endowmentPosition(k);
            out.put(-(pct(scale, r) * voa(a, r)), qo(a, r));
        });
    });
}

// pop: -((s + VDEP(r)) x A(r)) on r, s the running difference from 0 of
// VOA(M7(M5(k)), r) over k in set 6.  Arrays VDEP, VOA, EVSCALFACT.
void endowmentPopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7})) return;
    const auto vdep = c.view<1>(1);
    const auto voa = c.view<2>(2);
    const auto scale = c.view<1>(3);
    out.rows({1}, [&](std::int32_t r) {
        float s = 0.0f;
        each(6, [&](std::int32_t k) { s = s - voa(endowmentPosition(k), r); });
        out.put(-((s + vdep(r)) * pct(scale, r)), r);
    });
}

// ---- cont_ev_alleffir_e and cont_ev_alleffir_t: rows (x, r) over (Set, set 1) -------------
//
// Set 6 (endowments e, weights ETAX(e, k, r)) or set 2 (goods i, weights
// IFTAX(i, j, r)); the sum's index runs over set 7.  E = 0.01f x
// EVSCALFACT(r) is formed once per row.

// cntalleffir: +1.0 on (M_Subset(x), r), no zero test.  No arrays.
template <std::int32_t Subset, std::int32_t Set>
void contributionUnit(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({8, 1});
    out.rows({Set, 1}, [&](std::int32_t x, std::int32_t r) { out.putConst(1.0f, col(mp(Subset, x), r)); });
}

// ps: -((E x T(x, k, r)) x c00071(k)) on ps(M9(k), r) for k over set 7.
// Arrays T, c00071, EVSCALFACT.
template <std::int32_t Set>
void sectorSupplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto t = c.view<3>(1);
    const auto c71 = c.view<1>(2);
    const auto scale = c.view<1>(3);
    const auto ps = out.components({9, 1});
    out.rows({Set, 1}, [&](std::int32_t x, std::int32_t r) {
        const float e = 0.01f * scale(r);
        each(7, [&](std::int32_t k) { out.put(-((e * t(x, k, r)) * c71(k)), ps(mp(9, k), r)); });
    });
}

// aosec, avasec, afsec on (k); aoall on (k, r); afall on (x, k, r):
// -((c00071(k) - 1.0) x (E x T(x, k, r))) for k over set 7.  Arrays T,
// c00071, EVSCALFACT.
enum class TechColumn : char { sector, sectorRegion, full };

template <std::int32_t Set, TechColumn K>
void sectorTech(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto t = c.view<3>(1);
    const auto c71 = c.view<1>(2);
    const auto scale = c.view<1>(3);
    const auto region = out.components({7, 1});
    const auto full = out.components({Set, 7, 1});
    out.rows({Set, 1}, [&](std::int32_t x, std::int32_t r) {
        const float e = 0.01f * scale(r);
        each(7, [&](std::int32_t k) {
            const float v = -((c71(k) - 1.0f) * (e * t(x, k, r)));
            if constexpr (K == TechColumn::sector)
                out.put(v, k);
            else if constexpr (K == TechColumn::sectorRegion)
                out.put(v, region(k, r));
            else
                out.put(v, full(x, k, r));
        });
    });
}

// cont_ev_alleffir_e, qo: -(E x PTAX(M7(M5(e)), r)) on (M7(M5(e)), r);
// then -(E x ETAX(e, k, r)) on (M9(k), r) for k over set 7, merged.
// Arrays ETAX, PTAX, EVSCALFACT.
void endowUseOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7, 9})) return;
    const auto etax = c.view<3>(1);
    const auto ptax = c.view<2>(2);
    const auto scale = c.view<1>(3);
    const auto qo = out.components({9, 1});
    out.rows({6, 1}, [&](std::int32_t e, std::int32_t r) {
        const float f = 0.01f * scale(r);
        const std::int32_t a = endowmentPosition(e);
        out.put(-(f * ptax(a, r)), qo(a, r));
        each(7, [&](std::int32_t k) { out.merge(-(f * etax(e, k, r)), qo(mp(9, k), r)); });
    });
}

// pfe (Sign -1 on the sum) and afeall (+1), with W(k) = (E x ETAX(e, k, r))
// x (c00076(k) - c00071(k)) formed once per k and the sum over k in set 7
// (outer), e2 in set 6 (inner) of Sign (W(k) x SVA(e2, k, r)) on (e2, k, r):
//   pfe:    first +((E x ETAX(e, k, r)) x c00076(k)) on (e, k, r) for k,
//           then the sum, merged;
//   afeall: first the sum, then -((c00076(k) - 1.0) x (E x ETAX(e, k, r)))
//           on (e, k, r) for k, merged.
// Arrays ETAX, c00071, SVA, c00076, EVSCALFACT.
template <bool SumFirst>
void endowUseFactor(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto etax = c.view<3>(1);
    const auto c71 = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto c76 = c.view<1>(4);
    const auto scale = c.view<1>(5);
    const auto col = out.components({6, 7, 1});
    out.rows({6, 1}, [&](std::int32_t e, std::int32_t r) {
        const float f = 0.01f * scale(r);
        const auto sum = [&](bool merged) {
            each(7, [&](std::int32_t k) {
                const float w = (f * etax(e, k, r)) * (c76(k) - c71(k));
                each(6, [&](std::int32_t e2) {
                    if (merged)
                        out.merge(-(w * sva(e2, k, r)), col(e2, k, r));
                    else
                        out.put(w * sva(e2, k, r), col(e2, k, r));
                });
            });
        };
        if constexpr (SumFirst) {
            sum(false);
            each(7, [&](std::int32_t k) { out.merge(-((c76(k) - 1.0f) * (f * etax(e, k, r))), col(e, k, r)); });
        } else {
            each(7, [&](std::int32_t k) { out.put((f * etax(e, k, r)) * c76(k), col(e, k, r)); });
            sum(true);
        }
    });
}

// afecom: C324(e, e2, r) on e2 for e2 over set 6; then C325(e, r) on e,
// merged.  Arrays c00324, c00325.
void endowUseTech(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c324 = c.view<3>(1);
    const auto c325 = c.view<2>(2);
    out.rows({6, 1}, [&](std::int32_t e, std::int32_t r) {
        each(6, [&](std::int32_t e2) { out.put(c324(e, e2, r), e2); });
        out.merge(c325(e, r), e);
    });
}

// afesec: (((c00076(k) - c00071(k)) x C264(k, r)) - (c00076(k) - 1.0)) x
// (E x ETAX(e, k, r)) on k for k over set 7.  Arrays ETAX, c00071, c00076,
// EVSCALFACT, c00264.
void endowUseSector(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto etax = c.view<3>(1);
    const auto c71 = c.view<1>(2);
    const auto c76 = c.view<1>(3);
    const auto scale = c.view<1>(4);
    const auto c264 = c.view<2>(5);
    out.rows({6, 1}, [&](std::int32_t e, std::int32_t r) {
        const float f = 0.01f * scale(r);
        each(7, [&](std::int32_t k) {
            out.put((((c76(k) - c71(k)) * c264(k, r)) - (c76(k) - 1.0f)) * (f * etax(e, k, r)), k);
        });
    });
}

// qgd, qpd on (i, r) and ug on r: -(E x B(i, r)).  Arrays B, EVSCALFACT.
template <bool OnRegion>
void goodTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<2>(1);
    const auto scale = c.view<1>(2);
    const auto col = out.components({2, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        out.put(-(f * b(i, r)), OnRegion ? static_cast<std::int64_t>(r) : col(i, r));
    });
}

// pm (domestic) and pim (imported), arrays VGA, GOVEXP, IGTAX, GMSHR,
// EVSCALFACT and the first term's F: F(i, r) on (p(i), r); then for k over
// set 2, with P = E x IGTAX(i, r) and GOVEXP(r) taken once per row,
// q = (-(P x VGA(k, r))) / GOVEXP(r) (a zero divisor gives 1, the first
// recorded with "r", "i", "XX01" as division DivNo) and q x (1 - GMSHR(k, r))
// or q x GMSHR(k, r) on (p(k), r), merged; p is the set-9 position for pm
// and the good itself for pim.
enum class Source : char { domestic, imported };

template <Source K, std::int32_t DivNo>
void govUsePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (K == Source::domestic && !mapsWithin(out, {3, 9})) return;
    const auto vga = c.view<2>(1);
    const auto govexp = c.view<1>(2);
    const auto igtax = c.view<2>(3);
    const auto gmshr = c.view<2>(4);
    const auto scale = c.view<1>(5);
    const auto first = c.view<2>(6);
    const auto col = K == Source::domestic ? out.components({9, 1}) : out.components({2, 1});
    const auto at = [](std::int32_t x) { return K == Source::domestic ? goodPosition(x) : x; };
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        const float p = f * igtax(i, r);
        const float divisor = govexp(r);
        out.put(first(i, r), col(at(i), r));
        each(2, [&](std::int32_t k) {
            const float q = out.divide(-(p * vga(k, r)), divisor, {{"r", 1, r}, {"i", 2, i}, {"XX01", 2, k}}, DivNo);
            if constexpr (K == Source::domestic)
                out.merge(q * (1.0f - gmshr(k, r)), col(at(k), r));
            else
                out.merge(q * gmshr(k, r), col(at(k), r));
        });
    });
}

// qo: -(E x PTAX(M9(M3(i)), r)) on (M9(M3(i)), r); then -(E x IFTAX(i, j,
// r)) on (M9(j), r) for j over set 7, merged.  Arrays IFTAX, PTAX,
// EVSCALFACT.
void goodUseOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto iftax = c.view<3>(1);
    const auto ptax = c.view<2>(2);
    const auto scale = c.view<1>(3);
    const auto qo = out.components({9, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        const std::int32_t a = goodPosition(i);
        out.put(-(f * ptax(a, r)), qo(a, r));
        each(7, [&](std::int32_t j) { out.merge(-(f * iftax(i, j, r)), qo(mp(9, j), r)); });
    });
}

// qfd: -(E x DFTAX(i, j, r)) on (i, j, r) for j over set 7.  Arrays DFTAX,
// EVSCALFACT.
void goodFirmUse(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto dftax = c.view<3>(1);
    const auto scale = c.view<1>(2);
    const auto col = out.components({2, 7, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        each(7, [&](std::int32_t j) { out.put(-(f * dftax(i, j, r)), col(i, j, r)); });
    });
}

// qxs: -(E x XTAXD(i, r, s)) on (i, r, s) for s over set 1; then -(E x
// MTAX(i, s, r)) on (i, s, r) for s over set 1, merged.  Arrays XTAXD,
// MTAX, EVSCALFACT.
void goodRoutes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto xtaxd = c.view<3>(1);
    const auto mtax = c.view<3>(2);
    const auto scale = c.view<1>(3);
    const auto col = out.components({2, 1, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        each(1, [&](std::int32_t s) { out.put(-(f * xtaxd(i, r, s)), col(i, r, s)); });
        each(1, [&](std::int32_t s) { out.merge(-(f * mtax(i, s, r)), col(i, s, r)); });
    });
}

// pop: ((EY(i, r) - 1.0) x (E x IPTAX(i, r))) + C189(i, r) on r.  Arrays
// IPTAX, EY, EVSCALFACT, c00189.
void goodPopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iptax = c.view<2>(1);
    const auto ey = c.view<2>(2);
    const auto scale = c.view<1>(3);
    const auto c189 = c.view<2>(4);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        out.put(((ey(i, r) - 1.0f) * (f * iptax(i, r))) + c189(i, r), r);
    });
}

// yp: -((E x IPTAX(i, r)) x EY(i, r)) on r.  Arrays IPTAX, EY, EVSCALFACT.
void goodIncome(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iptax = c.view<2>(1);
    const auto ey = c.view<2>(2);
    const auto scale = c.view<1>(3);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        out.put(-((f * iptax(i, r)) * ey(i, r)), r);
    });
}

// pp: -(P x EP(i, k, r)) on (k, r) for k over set 2, P = E x IPTAX(i, r)
// formed once per row; then -(P x c00056(i)) on (i, r), merged.  Arrays
// IPTAX, c00056, EP, EVSCALFACT.
void goodPrivatePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iptax = c.view<2>(1);
    const auto c56 = c.view<1>(2);
    const auto ep = c.view<3>(3);
    const auto scale = c.view<1>(4);
    const auto col = out.components({2, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float p = (0.01f * scale(r)) * iptax(i, r);
        each(2, [&](std::int32_t k) { out.put(-(p * ep(i, k, r)), col(k, r)); });
        out.merge(-(p * c56(i)), col(i, r));
    });
}

// atpm: +((E x IPTAX(i, r)) x c00056(i)) on (i, r).  Arrays IPTAX, c00056,
// EVSCALFACT.
void goodImportTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iptax = c.view<2>(1);
    const auto c56 = c.view<1>(2);
    const auto scale = c.view<1>(3);
    const auto col = out.components({2, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        out.put((f * iptax(i, r)) * c56(i), col(i, r));
    });
}

// tfd and tfm on (i, j, r) for j over set 7: the shifters above with
// g = E x IFTAX(i, j, r).  Arrays IFTAX, c00056, c00071, FMSHR, EVSCALFACT.
template <bool Domestic>
void goodShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto iftax = c.view<3>(1);
    const auto c56 = c.view<1>(2);
    const auto c71 = c.view<1>(3);
    const auto fmshr = c.view<3>(4);
    const auto scale = c.view<1>(5);
    const auto col = out.components({2, 7, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float f = 0.01f * scale(r);
        each(7, [&](std::int32_t j) {
            const float g = f * iftax(i, j, r);
            out.put(Domestic ? domesticShifter(c56(i), c71(j), g, fmshr(i, j, r))
                             : importedShifter(c56(i), c71(j), g, fmshr(i, j, r)),
                    col(i, j, r));
        });
    });
}

// ---- The drivers' tables -----------------------------------------------------------------

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::EquationRowKind;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubsetUse;

// A routine of m00023's first equations, taken up from m00023Routines()
// by its submatrix number when the table is first used; its variable and
// arrays are stated here again and must match.
constexpr EquationRow firstTerm(std::int32_t subm, std::int32_t variable, driver::CoefficientList arrays)
{
    EquationRow r = routine(subm, variable, "", nullptr, arrays);
    return r;
}

constexpr EquationRow kM00023[] = {
    equation("dtbalratio", 667, 136),
    simple(943, 29, 139, {1}),
    constantEntry(944, 171),
    firstTerm(945, 172, {38}),
    equation("govushd", 0, 137),
    constantEntry(946, 30),
    constantEntry(947, 175),
    constantEntry(948, 180),
    equation("privdmndsev", 704, 138),
    firstTerm(949, 30, {147}),
    simple(950, 179, 147, {2, 1}),
    constantEntry(951, 181),
    equation("privateuev", 0, 139),
    constantEntry(952, 30),
    simple(953, 176, 148, {1}),
    constantEntry(954, 179),
    equation("utilelasprivev", 710, 140),
    constantEntry(955, 174),
    firstTerm(956, 179, {149}),
    simple(957, 181, 149, {2, 1}),
    equation("dparavev", 0, 141),
    simple(958, 116, 153, {1}),
    simple(959, 117, 154, {1}),
    simple(960, 118, 155, {1}),
    constantEntry(961, 183),
    equation("utilitelasticev", 0, 142),
    constantEntry(962, 173),
    simple(963, 174, 98, {1}),
    constantEntry(964, 183),
    equation("pconsexpev", 0, 143),
    constantEntry(965, 116),
    constantEntry(966, 173),
    constantEntry(967, 174),
    constantEntry(968, 178),
    constantEntry(969, 179),
    equation("govconsexpev", 0, 144),
    constantEntry(970, 117),
    constantEntry(971, 173),
    constantEntry(972, 178),
    constantEntry(973, 180),
    equation("savingev", 0, 145),
    constantEntry(974, 118),
    constantEntry(975, 173),
    constantEntry(976, 178),
    constantEntry(977, 182),
    equation("saveuev", 0, 146),
    constantEntry(978, 177),
    constantEntry(979, 182),
    equation("income_equiv", 741, 147),
    firstTerm(980, 30, {156}),
    firstTerm(981, 116, {108, 141}),
    firstTerm(982, 117, {109, 142}),
    firstTerm(983, 118, {110, 143}),
    constantEntry(984, 125),
    constantEntry(985, 127),
    firstTerm(986, 178, {156}),
    equation("evreg", 743, 148),
    firstTerm(987, 178, {140}),
    constantEntry(988, 184),
    equation("evwld", 0, 149),
    constantEntry(989, 184),
    constantEntry(990, 185),
    equation("ev_decomposition", 751, 150),
    firstTerm(991, 1, {8, 157}),
    firstTerm(992, 4, {39, 157}),
    firstTerm(993, 5, {27, 29, 157, 346}),
    simple(994, 8, 242, {2, 1}),
    firstTerm(995, 10, {42, 157}),
    routine(996, 13, "ps", &evSupplyPrice, {288}),
    mergingRoutine(997, 14, "qo", &evOutput, {31, 50, 157, 289}),
    simple(998, 15, 290, {6, 7, 1}),
    routine(999, 18, "qfd", &evUse<7>, {45, 157}),
    routine(1000, 22, "kb", &evRegion<+1>, {24, 157}),
    routine(1001, 23, "pcgds", &evRegion<-1>, {58, 157}),
    mergingRoutine(1002, 25, "qxs", &evRoutes<-1, 2, 3>, {52, 54, 157}),
    simple(1003, 30, 200, {1}),
    simple(1004, 35, 183, {1}),
    simple(1005, 38, 201, {1}),
    simple(1006, 56, 202, {2, 1}),
    routine(1007, 62, "atpm", &evImportTax, {43, 56, 157}),
    routine(1008, 71, "ams", &evUse<1>, {25, 157}),
    simple(1009, 72, 291, {7, 1}),
    simple(1010, 73, 292, {1}),
    simple(1011, 74, 291, {7, 1}),
    simple(1012, 75, 293, {7, 1}),
    simple(1013, 76, 294, {1}),
    simple(1014, 78, 247, {2, 1}),
    simple(1015, 79, 248, {7, 1}),
    simple(1016, 80, 249, {1}),
    routine(1017, 81, "afall", &evFirmTax<FirmTax::afall>, {30, 46, 71, 157}),
    routine(1018, 82, "tfd", &evFirmTax<FirmTax::tfd>, {46, 56, 71, 72, 157}),
    routine(1019, 83, "tfm", &evFirmTax<FirmTax::tfm>, {46, 56, 71, 72, 157}),
    simple(1020, 85, 295, {6, 1}),
    simple(1021, 86, 296, {7, 1}),
    simple(1022, 87, 297, {1}),
    simple(1023, 88, 298, {6, 7, 1}),
    mergingRoutine(1024, 100, "tx", &evExportTax, {27, 157, 347}),
    mergingRoutine(1025, 101, "txs", &evRoutes<+1, 1, 2>, {27, 157}),
    routine(1026, 107, "atm", &evMarginTech, {361}),
    simple(1027, 108, 362, {2, 1}),
    simple(1028, 109, 363, {1, 1}),
    simple(1029, 110, 364, {1}),
    routine(1030, 114, "pt", &evMarginPrice, {157, 158}),
    routine(1031, 116, "dppriv", &evUtilityWeight<1>, {108, 111, 140, 141, 156}),
    routine(1032, 117, "dpgov", &evUtilityWeight<2>, {109, 112, 140, 142, 156}),
    routine(1033, 118, "dpsave", &evUtilityWeight<3>, {110, 113, 140, 143, 156}),
    constantEntry(1034, 186),
};

constexpr EquationRow kM00024[] = {
    equation("worldev", 0, 151),
    constantEntry(1035, 186),
    constantEntry(1036, 187),
    equation("cnt_wev_dpar", 755, 152),
    routine(1037, 116, "dppriv", &evUtilityWeight<1>, {108, 111, 140, 141, 156}),
    routine(1038, 117, "dpgov", &evUtilityWeight<2>, {109, 112, 140, 142, 156}),
    routine(1039, 118, "dpsave", &evUtilityWeight<3>, {110, 113, 140, 143, 156}),
    constantEntry(1040, 188),
    equation("cont_ev_pop", 757, 153),
    routine(1041, 30, "pop", &popShare, {140}),
    constantEntry(1042, 189),
    equation("cont_ev_alleffir_e", 807, 178),
    routine(1043, 13, "ps", &sectorSupplyPrice<6>, {48, 71, 157}),
    mergingRoutine(1044, 14, "qo", &endowUseOutput, {48, 50, 157}),
    mergingRoutine(1045, 15, "pfe", &endowUseFactor<false>, {48, 71, 75, 76, 157}),
    simple(1046, 30, 322, {6, 1}),
    routine(1047, 72, "aosec", &sectorTech<6, TechColumn::sector>, {48, 71, 157}),
    simple(1048, 73, 323, {6, 1}),
    routine(1049, 74, "aoall", &sectorTech<6, TechColumn::sectorRegion>, {48, 71, 157}),
    routine(1050, 75, "avasec", &sectorTech<6, TechColumn::sector>, {48, 71, 157}),
    simple(1051, 76, 323, {6, 1}),
    mergingRoutine(1052, 85, "afecom", &endowUseTech, {324, 325}),
    routine(1053, 86, "afesec", &endowUseSector, {48, 71, 76, 157, 264}),
    simple(1054, 87, 326, {6, 1}),
    mergingRoutine(1055, 88, "afeall", &endowUseFactor<true>, {48, 71, 75, 76, 157}),
    routine(1056, 214, "cntalleffir", &contributionUnit<5, 6>, {}),
    equation("cont_ev_alleffir_t", 808, 179),
    routine(1057, 4, "qgd", &goodTax<false>, {39, 157}),
    mergingRoutine(1058, 5, "pm", &govUsePrice<Source::domestic, 1>, {34, 35, 40, 63, 157, 262}),
    mergingRoutine(1059, 8, "pim", &govUsePrice<Source::imported, 2>, {34, 35, 40, 63, 157, 263}),
    routine(1060, 10, "qpd", &goodTax<false>, {42, 157}),
    routine(1061, 13, "ps", &sectorSupplyPrice<2>, {46, 71, 157}),
    mergingRoutine(1062, 14, "qo", &goodUseOutput, {46, 50, 157}),
    routine(1063, 18, "qfd", &goodFirmUse, {45, 157}),
    mergingRoutine(1064, 25, "qxs", &goodRoutes, {52, 54, 157}),
    routine(1065, 30, "pop", &goodPopulation, {43, 68, 157, 189}),
    routine(1066, 35, "ug", &goodTax<true>, {40, 157}),
    routine(1067, 38, "yp", &goodIncome, {43, 68, 157}),
    mergingRoutine(1068, 56, "pp", &goodPrivatePrice, {43, 56, 69, 157}),
    routine(1069, 62, "atpm", &goodImportTax, {43, 56, 157}),
    routine(1070, 72, "aosec", &sectorTech<2, TechColumn::sector>, {46, 71, 157}),
    simple(1071, 73, 261, {2, 1}),
    routine(1072, 74, "aoall", &sectorTech<2, TechColumn::sectorRegion>, {46, 71, 157}),
    simple(1073, 78, 261, {2, 1}),
    routine(1074, 79, "afsec", &sectorTech<2, TechColumn::sector>, {46, 71, 157}),
    simple(1075, 80, 261, {2, 1}),
    routine(1076, 81, "afall", &sectorTech<2, TechColumn::full>, {46, 71, 157}),
    routine(1077, 82, "tfd", &goodShifter<true>, {46, 56, 71, 72, 157}),
    routine(1078, 83, "tfm", &goodShifter<false>, {46, 56, 71, 72, 157}),
    routine(1079, 214, "cntalleffir", &contributionUnit<6, 2>, {}),
    equation("cnt_ev_cgdsr", 812, 181),
    routine(1080, 1, "psave", &evRegion<+1>, {8, 157}),
    routine(1081, 23, "pcgds", &evRegion<-1>, {58, 157}),
    routine(1082, 155, "pxwwld", &cgdsWorldPrice, {8, 58, 157}),
    constantEntry(1083, 216),
    equation("cont_ev_endwr", 814, 182),
    routine(1084, 14, "qo", &endowmentOutput, {31, 157}),
    routine(1085, 22, "kb", &evRegion<+1>, {24, 157}),
    routine(1086, 30, "pop", &endowmentPopulation, {24, 31, 157}),
    constantEntry(1087, 217),
};

// The subsets the routines map through, with the small and big sets they
// were written for.
constexpr SubsetUse kSubsetsM00023[] = {{1, 3, 2}, {3, 2, 7}, {5, 6, 8}, {6, 2, 8}, {7, 8, 9}, {9, 7, 9}};
constexpr SubsetUse kSubsetsM00024[] = {{3, 2, 7}, {5, 6, 8}, {6, 2, 8}, {7, 8, 9}, {9, 7, 9}};

// m00023's table with its first equations' routines taken up: each by its
// submatrix number, its variable and arrays as this table states them.
std::vector<EquationRow> withFirstTerms()
{
    std::vector<EquationRow> rows(std::begin(kM00023), std::end(kM00023));
    const std::span<const EquationRow> given = m00023Routines().rows;
    for (EquationRow& r : rows) {
        if (r.kind != EquationRowKind::routine || r.routine != nullptr) continue;
        const EquationRow* found = nullptr;
        for (const EquationRow& g : given)
            if (g.kind == EquationRowKind::routine && g.number == r.number) found = &g;
        const bool same = found != nullptr && found->variable == r.variable &&
                          std::equal(found->arrays.list().begin(), found->arrays.list().end(),
                                     r.arrays.list().begin(), r.arrays.list().end());
        // The two tables are committed together: a difference is an error
        // of the build, found by the table's test before any run.
        if (!same) throw std::logic_error("m00023: routine " + std::to_string(r.number) + " not as m00023Routines gives it");
        r = *found;
    }
    return rows;
}

}  // namespace

const driver::EquationDriver& m00023Table()
{
    static const std::vector<EquationRow> rows = withFirstTerms();
    static const driver::EquationDriver d{"M00023", rows, kSubsetsM00023};
    return d;
}

const driver::EquationDriver& m00024Table()
{
    static const driver::EquationDriver d{"M00024", kM00024, kSubsetsM00024};
    return d;
}

}  // namespace tessaly
