// tessaly's equation drivers m00027 to m00029 and the submatrix routines of
// the equations taxbuget2 (from its second submatrix) to inputsubsidy: the
// tax revenue of the endowment taxes (on the families of taxbuget in the
// kit), the demand prices with their lagged
// index, the endowment subsidies by sector and in total, and the output and
// input subsidies.  m00027's first 28 routines (spfactprice3b to the first
// submatrix of taxbuget2) come from equations_m25_m26.cpp.
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in the order passed).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.  Loops run from 1 over the
// present sizes; an inner loop named first is the outer one.
#include "programs/tessaly/equations.hpp"

#include <cstdint>
#include <iterator>
#include <utility>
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
using kit::n;
using eqkit::tax::At;
using eqkit::tax::column;


// ---- The demand prices: dmnddprice and dmndiprices ---------------------------------------
//
// Rows (c, b, a) over (set 2, set 7, set 1), and (c, b, a, d) with d over
// set 27 for the lagged ones.  None reads an array.

// pm at (M9(M3(c)), a): 1 in dmnddprice1; -1 where d = 1, else 0, in
// dmnddprice2.
template <bool Lagged>
void demandMarketPrice(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto pm = out.components({9, 1});
    if constexpr (Lagged) {
        out.rows({2, 7, 1, 27}, [&](std::int32_t c, std::int32_t, std::int32_t a, std::int32_t d) {
            out.put(d == 1 ? -1.0f : 0.0f, pm(mp(9, mp(3, c)), a));
        });
    } else {
        out.rows({2, 7, 1}, [&](std::int32_t c, std::int32_t, std::int32_t a) { out.putConst(1.0f, pm(mp(9, mp(3, c)), a)); });
    }
}

// pim at (c, a): -1 where d = 1, else 0.
void demandImportPrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto pim = out.components({2, 1});
    out.rows({2, 7, 1, 27}, [&](std::int32_t c, std::int32_t, std::int32_t a, std::int32_t d) {
        out.put(d == 1 ? -1.0f : 0.0f, pim(c, a));
    });
}

// pmx or pimx at (c, b, a, P19(1)): -1.
void demandFixedPrice(SubmatrixCall&, SubmatrixRows& out)
{
    std::int32_t t = 0;
    if (!mapsWithin(out, {19}) || !out.fixedElement(19, t)) return;
    const auto col = out.components({2, 7, 1, 27});
    out.rows({2, 7, 1}, [&](std::int32_t c, std::int32_t b, std::int32_t a) { out.putConst(-1.0f, col(c, b, a, t)); });
}

// pmx or pimx in rows (c, b, a, d): 1 on its own (c, b, a, d); then for e
// over set 27 on (c, b, a, e), merged: +0 where d = 1, else -1 where
// e = d - 1 and -0 elsewhere (the negated test).
void demandLaggedPrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = out.components({2, 7, 1, 27});
    out.rows({2, 7, 1, 27}, [&](std::int32_t c, std::int32_t b, std::int32_t a, std::int32_t d) {
        out.putConst(1.0f, col(c, b, a, d));
        each(27, [&](std::int32_t e) {
            float v = 0.0f;
            if (d != 1) v = -(e == eqkit::lagOf(d) ? 1.0f : 0.0f);
            out.merge(v, col(c, b, a, e));
        });
    });
}

// ---- The endowment subsidies by sector: endwm (subset 11) and endwsa (subset 10) ----------

//
// Rows (c, b, a) over (Set, set 7, set 1), m = M_Subset(c), t = P18(1) the
// fixed set-28 position; E = EVFA(m, b, a), V = VFMX(m, b, a, t),
// P = c00071(b), Q = c00076(b), S(d) = SVA(d, b, a), X = Q - P.

template <std::int32_t Subset, std::int32_t Set, class F>
void subsidyRows(SubmatrixRows& out, F&& f)
{
    std::int32_t t = 0;
    if (!mapsWithin(out, {Subset, 18}) || !out.fixedElement(18, t)) return;
    out.rows({Set, 7, 1}, [&](std::int32_t c, std::int32_t b, std::int32_t a) { f(mp(Subset, c), b, a, t); });
}

// ps (Rate) and qo: -(P x V - P x E) and -(V - E) on (M9(b), a).  Arrays
// EVFA, [c00071,] VFMX.
template <std::int32_t Subset, std::int32_t Set, bool Rate>
void subsidySupply(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto evfa = c.view<3>(1);
    const auto p = c.view<1>(2);
    const auto vfmx = c.view<4>(Rate ? 3 : 2);
    const auto col = out.components({9, 1});
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        const float e = evfa(m, b, a);
        const float v = vfmx(m, b, a, t);
        if constexpr (Rate)
            out.put(-(p(b) * v - p(b) * e), col(mp(9, b), a));
        else
            out.put(-(v - e), col(mp(9, b), a));
    });
}

// aosec (b), aoreg (a), aoall (b, a), avasec, avareg:
// -((P - 1) x V - (P - 1) x E).  Arrays EVFA, c00071, VFMX.
template <std::int32_t Subset, std::int32_t Set, At K>
void subsidyShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto evfa = c.view<3>(1);
    const auto p = c.view<1>(2);
    const auto vfmx = c.view<4>(3);
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        const float v = -((p(b) - 1.0f) * vfmx(m, b, a, t) - (p(b) - 1.0f) * evfa(m, b, a));
        out.put(v, column<K>(b, a));
    });
}

// pfe: -((-(Q x V)) - ((1 - Q) x E)) on (m, b, a); then for d over set 6
// -((X x V) x S(d) - S(d) x (X x E)) on (d, b, a), merged.  Arrays EVFA,
// c00071, SVA, c00076, VFMX.
template <std::int32_t Subset, std::int32_t Set>
void subsidyEndowmentPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto evfa = c.view<3>(1);
    const auto p = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto q = c.view<1>(4);
    const auto vfmx = c.view<4>(5);
    const auto pfe = out.components({6, 7, 1});
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        const float e = evfa(m, b, a);
        const float v = vfmx(m, b, a, t);
        out.put(-((-(q(b) * v)) - ((1.0f - q(b)) * e)), pfe(m, b, a));
        const float x = q(b) - p(b);
        const float xv = x * v;
        const float xe = x * e;
        each(6, [&](std::int32_t d) { out.merge(-(xv * sva(d, b, a) - sva(d, b, a) * xe), pfe(d, b, a)); });
    });
}

// afecom (d, then m) and afeall ((d, b, a), then (m, b, a)): for d over
// set 6 -((X x E) x S(d) - S(d) x (X x V)); then
// -((Q - 1) x V - (Q - 1) x E), merged.  Arrays EVFA, c00071, SVA, c00076,
// VFMX.
template <std::int32_t Subset, std::int32_t Set, bool PerSector>
void subsidyEndowmentShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto evfa = c.view<3>(1);
    const auto p = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto q = c.view<1>(4);
    const auto vfmx = c.view<4>(5);
    const auto afeall = out.components({6, 7, 1});
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        const auto at = [&](std::int32_t k) { return PerSector ? afeall(k, b, a) : k; };
        const float e = evfa(m, b, a);
        const float v = vfmx(m, b, a, t);
        const float x = q(b) - p(b);
        const float xe = x * e;
        const float xv = x * v;
        each(6, [&](std::int32_t d) { out.put(-(xe * sva(d, b, a) - sva(d, b, a) * xv), at(d)); });
        out.merge(-((q(b) - 1.0f) * v - (q(b) - 1.0f) * e), at(m));
    });
}

// afesec (b) and afereg (a): -(Y x E - Y x V), Y = (X x G) - (Q - 1).
// Arrays EVFA, c00071, c00076, VFMX, C00264.
template <std::int32_t Subset, std::int32_t Set, At K>
void subsidySectorShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto evfa = c.view<3>(1);
    const auto p = c.view<1>(2);
    const auto q = c.view<1>(3);
    const auto vfmx = c.view<4>(4);
    const auto g = c.view<2>(5);
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        const float y = ((q(b) - p(b)) * g(b, a)) - (q(b) - 1.0f);
        out.put(-(y * evfa(m, b, a) - y * vfmx(m, b, a, t)), column<K>(b, a));
    });
}

// del_endwsubsidy: 100 on (m, b, a), never dropped as zero.
template <std::int32_t Subset, std::int32_t Set>
void subsidyChange(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t c, std::int32_t b, std::int32_t a) { out.putConst(100.0f, col(mp(Subset, c), b, a)); });
}

// pmesx: -V on (m, b, a, t).  Array VFMX.
template <std::int32_t Subset, std::int32_t Set>
void subsidyFixedPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfmx = c.view<4>(1);
    const auto col = out.components({6, 7, 1, 28});
    subsidyRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t b, std::int32_t a, std::int32_t t) {
        out.put(-vfmx(m, b, a, t), col(m, b, a, t));
    });
}

// ---- The total endowment subsidies: endwm_sfp (subset 11) and endws_sfp (subset 10) ----------
//
// Rows (b, a) over (Set, set 1), m = M_Subset(b); the sectors k = M13(c)
// for c over set 13 choose the column, never the row; t = P18(1);
// T(k) = VFMT(m, k, a), W(k) = VFMX(m, k, a, t), P = c00071(k),
// Q = c00076(k), S(f, k) = SVA(f, k, a).

template <std::int32_t Subset, std::int32_t Set, class F>
void totalRows(SubmatrixRows& out, F&& f)
{
    std::int32_t t = 0;
    if (!mapsWithin(out, {Subset, 13, 18}) || !out.fixedElement(18, t)) return;
    out.rows({Set, 1}, [&](std::int32_t b, std::int32_t a) { f(mp(Subset, b), a, t); });
}

// ps (Rate) and qo: -(P x T - P x W) and -(T - W) on (M9(k), a).  Arrays
// [c00071,] VFMT, VFMX.
template <std::int32_t Subset, std::int32_t Set, bool Rate>
void totalSupply(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto p = c.view<1>(1);
    const auto vfmt = c.view<3>(Rate ? 2 : 1);
    const auto vfmx = c.view<4>(Rate ? 3 : 2);
    const auto col = out.components({9, 1});
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            if constexpr (Rate)
                out.put(-(p(k) * vfmt(m, k, a) - p(k) * vfmx(m, k, a, t)), col(mp(9, k), a));
            else
                out.put(-(vfmt(m, k, a) - vfmx(m, k, a, t)), col(mp(9, k), a));
        });
    });
}

// aosec (k), aoall (k, a), avasec (k): -((P - 1) x T - (P - 1) x W).
// Arrays c00071, VFMT, VFMX.
template <std::int32_t Subset, std::int32_t Set, At K>
void totalShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto p = c.view<1>(1);
    const auto vfmt = c.view<3>(2);
    const auto vfmx = c.view<4>(3);
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            const float v = -((p(k) - 1.0f) * vfmt(m, k, a) - (p(k) - 1.0f) * vfmx(m, k, a, t));
            out.put(v, column<K>(k, a));
        });
    });
}

// pfe: for c over set 13 -(Q x W - Q x T) on (m, k, a); then for d over
// set 13 (l = M13(d), X = Q(l) - P(l)), f over set 6
// -((X x T(l)) x S(f, l) - S(f, l) x (X x W(l))) on (f, l, a), merged.
// Arrays c00071, SVA, c00076, VFMT, VFMX.
template <std::int32_t Subset, std::int32_t Set>
void totalEndowmentPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto p = c.view<1>(1);
    const auto sva = c.view<3>(2);
    const auto q = c.view<1>(3);
    const auto vfmt = c.view<3>(4);
    const auto vfmx = c.view<4>(5);
    const auto pfe = out.components({6, 7, 1});
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            out.put(-(q(k) * vfmx(m, k, a, t) - q(k) * vfmt(m, k, a)), pfe(m, k, a));
        });
        each(13, [&](std::int32_t d) {
            const std::int32_t l = mp(13, d);
            const float x = q(l) - p(l);
            const float xt = x * vfmt(m, l, a);
            const float xw = x * vfmx(m, l, a, t);
            each(6, [&](std::int32_t f) { out.merge(-(xt * sva(f, l, a) - sva(f, l, a) * xw), pfe(f, l, a)); });
        });
    });
}

// afeall: for d over set 13, f over set 6 -((X x W(l)) x S(f, l) -
// S(f, l) x (X x T(l))) on (f, l, a); then for c over set 13
// -((Q - 1) x T - (Q - 1) x W) on (m, k, a), merged.  Arrays c00071, SVA,
// c00076, VFMT, VFMX.
template <std::int32_t Subset, std::int32_t Set>
void totalEndowmentShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto p = c.view<1>(1);
    const auto sva = c.view<3>(2);
    const auto q = c.view<1>(3);
    const auto vfmt = c.view<3>(4);
    const auto vfmx = c.view<4>(5);
    const auto afeall = out.components({6, 7, 1});
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t d) {
            const std::int32_t l = mp(13, d);
            const float x = q(l) - p(l);
            const float xw = x * vfmx(m, l, a, t);
            const float xt = x * vfmt(m, l, a);
            each(6, [&](std::int32_t f) { out.put(-(xw * sva(f, l, a) - sva(f, l, a) * xt), afeall(f, l, a)); });
        });
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            out.merge(-((q(k) - 1.0f) * vfmt(m, k, a) - (q(k) - 1.0f) * vfmx(m, k, a, t)), afeall(m, k, a));
        });
    });
}

// afecom: C1(b, f, a) on f for f over set 6; then C2(b, a) on m, merged;
// b itself indexes the arrays.  Arrays C1, C2 (C00328, C00329 or C00332,
// C00333).
template <std::int32_t Subset, std::int32_t Set>
void totalCommodityShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto c1 = c.view<3>(1);
    const auto c2 = c.view<2>(2);
    out.rows({Set, 1}, [&](std::int32_t b, std::int32_t a) {
        each(6, [&](std::int32_t f) { out.put(c1(b, f, a), f); });
        out.merge(c2(b, a), mp(Subset, b));
    });
}

// afesec (k): -(Y x W - Y x T), Y = (Q - P) x C00264(k, a) - (Q - 1).
// Arrays c00071, c00076, VFMT, VFMX, C00264.
template <std::int32_t Subset, std::int32_t Set>
void totalSectorShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto p = c.view<1>(1);
    const auto q = c.view<1>(2);
    const auto vfmt = c.view<3>(3);
    const auto vfmx = c.view<4>(4);
    const auto g = c.view<2>(5);
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            const float y = (q(k) - p(k)) * g(k, a) - (q(k) - 1.0f);
            out.put(-(y * vfmx(m, k, a, t) - y * vfmt(m, k, a)), k);
        });
    });
}

// pmest: -T on (m, k, a) (array VFMT); pmesx: W on (m, k, a, t), its sign
// kept (array VFMX).
template <std::int32_t Subset, std::int32_t Set, bool Fixed>
void totalImportPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfmt = c.view<3>(1);
    const auto vfmx = c.view<4>(1);
    const auto pmest = out.components({6, 7, 1});
    const auto pmesx = out.components({6, 7, 1, 28});
    totalRows<Subset, Set>(out, [&](std::int32_t m, std::int32_t a, std::int32_t t) {
        each(13, [&](std::int32_t cc) {
            const std::int32_t k = mp(13, cc);
            if constexpr (Fixed)
                out.put(vfmx(m, k, a, t), pmesx(m, k, a, t));
            else
                out.put(-vfmt(m, k, a), pmest(m, k, a));
        });
    });
}

// del_endwsfp: 100 on (m, a), never dropped as zero.
template <std::int32_t Subset, std::int32_t Set>
void totalSlackPercent(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({6, 1});
    out.rows({Set, 1}, [&](std::int32_t b, std::int32_t a) { out.putConst(100.0f, col(mp(Subset, b), a)); });
}

// ---- The output and input subsidies --------------------------------------------------------

// outputsubsidy, qo: -(VOA(i, a) - VOM(i, a)) on (i, a).  Arrays VOA, VOM.
void outputSubsidy(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto voa = c.view<2>(1);
    const auto vom = c.view<2>(2);
    const auto col = out.components({9, 1});
    out.rows({9, 1}, [&](std::int32_t i, std::int32_t a) { out.put(-(voa(i, a) - vom(i, a)), col(i, a)); });
}

// inputsubsidy: rows (i, b, a) over (set 2, set 7, set 1), every
// three-dimensional array read at (i, b, a); P = c00071(b), H = c00056(i).
template <class F>
void inputRows(SubmatrixRows& out, F&& f)
{
    out.rows({2, 7, 1}, std::forward<F>(f));
}

// pm: -(VDFM - VDFA) - ((H - P) x (VIFM - VIFA)) x (1 - FMSHR) on
// pm(M9(M3(i)), a).  Arrays VDFA, VIFA, VIFM, VDFM, c00056, c00071, FMSHR.
void inputMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto vifm = c.view<3>(3);
    const auto vdfm = c.view<3>(4);
    const auto h = c.view<1>(5);
    const auto p = c.view<1>(6);
    const auto fmshr = c.view<3>(7);
    const auto pm = out.components({9, 1});
    inputRows(out, [&](std::int32_t i, std::int32_t b, std::int32_t a) {
        out.put(-(vdfm(i, b, a) - vdfa(i, b, a)) - ((h(i) - p(b)) * (vifm(i, b, a) - vifa(i, b, a))) * (1.0f - fmshr(i, b, a)),
                pm(mp(9, mp(3, i)), a));
    });
}

// With F = H - (H - P) x FMSHR: pim (Tax false) F x (VIFM - VIFA) +
// (VIFA - VIFM) on (i, a); tfm VIFA + F x (VIFM - VIFA) on (i, b, a).
// Arrays VIFA, VIFM, c00056, c00071, FMSHR.
template <bool Tax>
void inputImportShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vifa = c.view<3>(1);
    const auto vifm = c.view<3>(2);
    const auto h = c.view<1>(3);
    const auto p = c.view<1>(4);
    const auto fmshr = c.view<3>(5);
    const auto pim = out.components({2, 1});
    const auto tfm = out.components({2, 7, 1});
    inputRows(out, [&](std::int32_t i, std::int32_t b, std::int32_t a) {
        const float f = h(i) - (h(i) - p(b)) * fmshr(i, b, a);
        if constexpr (Tax)
            out.put(vifa(i, b, a) + f * (vifm(i, b, a) - vifa(i, b, a)), tfm(i, b, a));
        else
            out.put(f * (vifm(i, b, a) - vifa(i, b, a)) + (vifa(i, b, a) - vifm(i, b, a)), pim(i, a));
    });
}

// tfd: VDFA - ((VIFM - VIFA) x (H - P)) x (1 - FMSHR) on (i, b, a).
// Arrays VDFA, VIFA, VIFM, c00056, c00071, FMSHR.
void inputDomesticTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto vifm = c.view<3>(3);
    const auto h = c.view<1>(4);
    const auto p = c.view<1>(5);
    const auto fmshr = c.view<3>(6);
    const auto tfd = out.components({2, 7, 1});
    inputRows(out, [&](std::int32_t i, std::int32_t b, std::int32_t a) {
        out.put(vdfa(i, b, a) - ((vifm(i, b, a) - vifa(i, b, a)) * (h(i) - p(b))) * (1.0f - fmshr(i, b, a)),
                tfd(i, b, a));
    });
}

// Where the entry of an inputsubsidy row goes: (M9(b), a) of a variable
// over (set 9, set 1), b, a, (b, a), i or the row's own (i, b, a).
enum class Column : char { supply, sector, region, both, good, own };

template <Column K>
std::int64_t inputColumn(const driver::Components<2>& supply, const driver::Components<2>& both,
                         const driver::Components<3>& own, std::int32_t i, std::int32_t b, std::int32_t a)
{
    if constexpr (K == Column::supply) return supply(mp(9, b), a);
    if constexpr (K == Column::sector) return b;
    if constexpr (K == Column::region) return a;
    if constexpr (K == Column::both) return both(b, a);
    if constexpr (K == Column::good) return i;
    return own(i, b, a);
}

// qo (VIFA, VIFM on the supply column) and qfd (VDFA, VDFM on its own):
// -(A2 - A1).
template <Column K>
void inputDifference(SubmatrixCall& c, SubmatrixRows& out)
{
    if (K == Column::supply && !mapsWithin(out, {9})) return;
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    const auto supply = out.components({9, 1});
    const auto both = out.components({7, 1});
    const auto own = out.components({2, 7, 1});
    inputRows(out, [&](std::int32_t i, std::int32_t b, std::int32_t a) {
        out.put(-(a2(i, b, a) - a1(i, b, a)), inputColumn<K>(supply, both, own, i, b, a));
    });
}

// ps: -((VIFM - VIFA) x P) (Rate) on the supply column; the shifters
// aosec, aoreg, aoall, afcom, afsec, afreg, afall: -((P - 1) x (VIFM -
// VIFA)).  Arrays VIFA, VIFM, c00071.
template <Column K, bool Rate = false>
void inputShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    if (K == Column::supply && !mapsWithin(out, {9})) return;
    const auto vifa = c.view<3>(1);
    const auto vifm = c.view<3>(2);
    const auto p = c.view<1>(3);
    const auto supply = out.components({9, 1});
    const auto both = out.components({7, 1});
    const auto own = out.components({2, 7, 1});
    inputRows(out, [&](std::int32_t i, std::int32_t b, std::int32_t a) {
        const float v = Rate ? -((vifm(i, b, a) - vifa(i, b, a)) * p(b)) : -((p(b) - 1.0f) * (vifm(i, b, a) - vifa(i, b, a)));
        out.put(v, inputColumn<K>(supply, both, own, i, b, a));
    });
}

// ---- The drivers' tables -----------------------------------------------------------------

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubsetUse;

// endwm's and endwsa's fourteen routines, S(First) to S(First + 13), over
// subset Subset and set Set.
#define ZV_TESSALY_SUBSIDY_ROWS(First, Subset, Set)                                                             \
    routine(First, 13, "ps", &subsidySupply<Subset, Set, true>, {18, 71, 171}),                                 \
        routine(First + 1, 14, "qo", &subsidySupply<Subset, Set, false>, {18, 171}),                            \
        mergingRoutine(First + 2, 15, "pfe", &subsidyEndowmentPrice<Subset, Set>, {18, 71, 75, 76, 171}),       \
        routine(First + 3, 72, "aosec", &subsidyShifter<Subset, Set, At::sector>, {18, 71, 171}),            \
        routine(First + 4, 73, "aoreg", &subsidyShifter<Subset, Set, At::region>, {18, 71, 171}),            \
        routine(First + 5, 74, "aoall", &subsidyShifter<Subset, Set, At::sectorRegion>, {18, 71, 171}),              \
        routine(First + 6, 75, "avasec", &subsidyShifter<Subset, Set, At::sector>, {18, 71, 171}),           \
        routine(First + 7, 76, "avareg", &subsidyShifter<Subset, Set, At::region>, {18, 71, 171}),           \
        mergingRoutine(First + 8, 85, "afecom", &subsidyEndowmentShifter<Subset, Set, false>,                   \
                       {18, 71, 75, 76, 171}),                                                                  \
        routine(First + 9, 86, "afesec", &subsidySectorShare<Subset, Set, At::sector>, {18, 71, 76, 171, 264}), \
        routine(First + 10, 87, "afereg", &subsidySectorShare<Subset, Set, At::region>, {18, 71, 76, 171, 264}), \
        mergingRoutine(First + 11, 88, "afeall", &subsidyEndowmentShifter<Subset, Set, true>,                   \
                       {18, 71, 75, 76, 171}),                                                                  \
        routine(First + 12, 246, "pmesx", &subsidyFixedPrice<Subset, Set>, {171}),                              \
        routine(First + 13, 257, "del_endwsubsidy", &subsidyChange<Subset, Set>, {})

// endwm_sfp's and endws_sfp's fifteen submatrices, S(First) to S(First +
// 14): twelve routines and the three simple ones with their factors.
#define ZV_TESSALY_TOTAL_ROWS(First, Subset, Set, Com1, Com2, Shifter, Share)                                  \
    routine(First, 13, "ps", &totalSupply<Subset, Set, true>, {71, 170, 171}),                                  \
        routine(First + 1, 14, "qo", &totalSupply<Subset, Set, false>, {170, 171}),                             \
        mergingRoutine(First + 2, 15, "pfe", &totalEndowmentPrice<Subset, Set>, {71, 75, 76, 170, 171}),        \
        routine(First + 3, 72, "aosec", &totalShifter<Subset, Set, At::sector>, {71, 170, 171}),             \
        simple(First + 4, 73, Shifter, {Set, 1}),                                                               \
        routine(First + 5, 74, "aoall", &totalShifter<Subset, Set, At::sectorRegion>, {71, 170, 171}),               \
        routine(First + 6, 75, "avasec", &totalShifter<Subset, Set, At::sector>, {71, 170, 171}),            \
        simple(First + 7, 76, Shifter, {Set, 1}),                                                               \
        mergingRoutine(First + 8, 85, "afecom", &totalCommodityShifter<Subset, Set>, {Com1, Com2}),             \
        routine(First + 9, 86, "afesec", &totalSectorShare<Subset, Set>, {71, 76, 170, 171, 264}),              \
        simple(First + 10, 87, Share, {Set, 1}),                                                                \
        mergingRoutine(First + 11, 88, "afeall", &totalEndowmentShifter<Subset, Set>, {71, 75, 76, 170, 171}),  \
        routine(First + 12, 244, "pmest", &totalImportPrice<Subset, Set, false>, {170}),                        \
        routine(First + 13, 246, "pmesx", &totalImportPrice<Subset, Set, true>, {171}),                         \
        routine(First + 14, 258, "del_endwsfp", &totalSlackPercent<Subset, Set>, {})

// m00027 after its first routines (m00027Routines(), which end with
// taxbuget2's first submatrix): the rest of taxbuget2 on the families of
// taxbuget, with subset and set 11, then the demand prices.
constexpr EquationRow kM00027Rest[] = {
    routine(1219, 13, "ps", &eqkit::tax::supplyPrice<11, 11>, {21, 71, 170}),
    routine(1220, 14, "qo", &eqkit::tax::output<11, 11>, {21, 170}),
    mergingRoutine(1221, 15, "pfe", &eqkit::tax::factorPrice<11, 11>, {21, 71, 75, 76, 170}),
    routine(1222, 72, "aosec", &eqkit::tax::outputShift<11, 11, At::sector>, {21, 71, 170}),
    routine(1223, 73, "aoreg", &eqkit::tax::outputShift<11, 11, At::region>, {21, 71, 170}),
    routine(1224, 74, "aoall", &eqkit::tax::outputShift<11, 11, At::sectorRegion>, {21, 71, 170}),
    routine(1225, 75, "avasec", &eqkit::tax::outputShift<11, 11, At::sector>, {21, 71, 170}),
    routine(1226, 76, "avareg", &eqkit::tax::outputShift<11, 11, At::region>, {21, 71, 170}),
    mergingRoutine(1227, 85, "afecom", &eqkit::tax::endowmentShift<11, 11, false>, {21, 71, 75, 76, 170}),
    routine(1228, 86, "afesec", &eqkit::tax::factorShift<11, 11, At::sector>, {21, 71, 76, 170, 264}),
    routine(1229, 87, "afereg", &eqkit::tax::factorShift<11, 11, At::region>, {21, 71, 76, 170, 264}),
    mergingRoutine(1230, 88, "afeall", &eqkit::tax::endowmentShift<11, 11, true>, {21, 71, 75, 76, 170}),
    routine(1231, 244, "pmest", &eqkit::tax::taxedPrice<11, 11>, {170}),
    routine(1232, 250, "del_tax", &eqkit::tax::taxChange<11, 11>, {}),
    equation("dmnddprice1", 948, 223),
    routine(1233, 5, "pm", &demandMarketPrice<false>, {}),
    constantEntry(1234, 82),
    routine(1235, 251, "pmx", &demandFixedPrice, {}),
    constantEntry(1236, 252),
    equation("dmnddprice2", 949, 224),
    routine(1237, 5, "pm", &demandMarketPrice<true>, {}),
    mergingRoutine(1238, 251, "pmx", &demandLaggedPrice, {}),
    constantEntry(1239, 253),
    equation("dmndiprices1", 956, 225),
    constantEntry(1240, 8),
    constantEntry(1241, 83),
    routine(1242, 254, "pimx", &demandFixedPrice, {}),
    constantEntry(1243, 255),
};

constexpr EquationRow kM00028[] = {
    equation("dmndiprices2", 957, 226),
    routine(1244, 8, "pim", &demandImportPrice, {}),
    mergingRoutine(1245, 254, "pimx", &demandLaggedPrice, {}),
    constantEntry(1246, 256),
    equation("endwm", 962, 227),
    ZV_TESSALY_SUBSIDY_ROWS(1247, 11, 11),
    equation("endwsa", 963, 228),
    ZV_TESSALY_SUBSIDY_ROWS(1261, 10, 10),
    equation("endwm_sfp", 965, 229),
    ZV_TESSALY_TOTAL_ROWS(1275, 11, 11, 328, 329, 327, 330),
    equation("endws_sfp", 966, 230),
    ZV_TESSALY_TOTAL_ROWS(1290, 10, 10, 332, 333, 331, 334),
};

#undef ZV_TESSALY_SUBSIDY_ROWS
#undef ZV_TESSALY_TOTAL_ROWS

constexpr EquationRow kM00029[] = {
    equation("outputsubsidy", 968, 231),
    simple(1305, 5, 33, {9, 1}),
    simple(1306, 13, 31, {9, 1}),
    routine(1307, 14, "qo", &outputSubsidy, {31, 33}),
    constantEntry(1308, 259),
    equation("inputsubsidy", 970, 232),
    routine(1309, 5, "pm", &inputMarketPrice, {19, 20, 22, 23, 56, 71, 72}),
    routine(1310, 8, "pim", &inputImportShare<false>, {20, 22, 56, 71, 72}),
    routine(1311, 13, "ps", &inputShifter<Column::supply, true>, {20, 22, 71}),
    routine(1312, 14, "qo", &inputDifference<Column::supply>, {20, 22}),
    routine(1313, 18, "qfd", &inputDifference<Column::own>, {19, 23}),
    routine(1314, 72, "aosec", &inputShifter<Column::sector>, {20, 22, 71}),
    routine(1315, 73, "aoreg", &inputShifter<Column::region>, {20, 22, 71}),
    routine(1316, 74, "aoall", &inputShifter<Column::both>, {20, 22, 71}),
    routine(1317, 78, "afcom", &inputShifter<Column::good>, {20, 22, 71}),
    routine(1318, 79, "afsec", &inputShifter<Column::sector>, {20, 22, 71}),
    routine(1319, 80, "afreg", &inputShifter<Column::region>, {20, 22, 71}),
    routine(1320, 81, "afall", &inputShifter<Column::own>, {20, 22, 71}),
    routine(1321, 82, "tfd", &inputDomesticTax, {19, 20, 22, 56, 71, 72}),
    routine(1322, 83, "tfm", &inputImportShare<true>, {20, 22, 56, 71, 72}),
    constantEntry(1323, 260),
};

// The subsets the routines map through, with the small and big sets they
// were written for.
// m00027's own beside those of its first routines.
constexpr SubsetUse kSubsetsM00027Rest[] = {{3, 2, 7}, {19, 30, 27}};
constexpr SubsetUse kSubsetsM00028[] = {{9, 7, 9}, {10, 10, 6}, {11, 11, 6}, {13, 13, 7}, {18, 31, 28}};
constexpr SubsetUse kSubsetsM00029[] = {{3, 2, 7}, {9, 7, 9}};

}  // namespace

const driver::EquationDriver& m00027Table()
{
    // The first routines' table with mpfactprice3a's simple submatrix of
    // variable 248 after its routines, then the rest.
    static const std::vector<EquationRow> rows = [] {
        std::vector<EquationRow> r;
        for (const EquationRow& row : m00027Routines().rows) {
            r.push_back(row);
            if (row.kind == driver::EquationRowKind::routine && row.number == 1199) r.push_back(constantEntry(1200, 248));
        }
        r.insert(r.end(), std::begin(kM00027Rest), std::end(kM00027Rest));
        return r;
    }();
    static const std::vector<SubsetUse> subsets = [] {
        std::vector<SubsetUse> u(m00027Routines().subsets.begin(), m00027Routines().subsets.end());
        u.insert(u.end(), std::begin(kSubsetsM00027Rest), std::end(kSubsetsM00027Rest));
        return u;
    }();
    static const driver::EquationDriver d{"M00027", rows, subsets};
    return d;
}

const driver::EquationDriver& m00028Table()
{
    static const driver::EquationDriver d{"M00028", kM00028, kSubsetsM00028};
    return d;
}

const driver::EquationDriver& m00029Table()
{
    static const driver::EquationDriver d{"M00029", kM00029, kSubsetsM00029};
    return d;
}

}  // namespace tessaly
