// tessaly's equation drivers m00020 to m00022 and their submatrix routines:
// the regional GDP price and quantity, the regional and world export and
// import values, prices and quantities, the world output and its uses,
// and the trade balances; and the routines of the first equations of
// m00023 (dtbalratio to the first terms of ev_decomposition), whose
// driver takes them from m00023Routines().
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in the order passed).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.  Loops run from 1 over the
// present sizes; an inner loop named first is the outer one.
#include "programs/tessaly/equations.hpp"

#include <cstdint>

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

// ---- Shared pieces ----------------------------------------------------------------


// The set-9 position of a good of set 2 (subset 3 into set 7, then subset
// 9 into set 9): the first argument of pm, ps and qo.
std::int32_t pmPosition(std::int32_t j) { return mp(9, mp(3, j)); }


// ---- pgdp_r and qgdp_r: rows r over set 1 --------------------------------------------

// pgdp_r, pm: A4(j, r) on pm(pos(j), r) for j over set 2; then -A2(j, r)
// on pm(pos(M1(j)), r) for j over set 3; then A1(k, j, r) x A3(k, j, r) on
// pm(pos(k), j) for j over set 1, k over set 2; the later terms merged.
// Arrays c00026, c00029, FOBSHR, c00341.
void gdpPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<2>(2);
    const auto a3 = c.view<3>(3);
    const auto a4 = c.view<2>(4);
    const auto pm = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(2, [&](std::int32_t j) { out.put(a4(j, r), pm(pmPosition(j), r)); });
        each(3, [&](std::int32_t j) { out.merge(-a2(j, r), pm(pmPosition(mp(1, j)), r)); });
        each(1, [&](std::int32_t j) {
            each(2, [&](std::int32_t k) { out.merge(a1(k, j, r) * a3(k, j, r), pm(pmPosition(k), j)); });
        });
    });
}

// Sign (A_F(k, r) x A_S(k, r)) on (k, r) of a variable over (set 2, set 1),
// for k over set 2: pgdp_r's pim (-, c00034 x c00063) and qgdp_r's pim
// (+, c00176 x c00063).
template <int Sign, int F, int S>
void goodProduct(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto f = c.view<2>(F);
    const auto s = c.view<2>(S);
    const auto col = out.components({2, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(2, [&](std::int32_t k) { out.put(sign<Sign>(f(k, r) * s(k, r)), col(k, r)); });
    });
}

// qgdp_r, pm: (1 - A1(j, r)) x A2(j, r) on pm(pos(j), r).  Arrays c00063,
// c00176.
void gdpQuantityPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto a1 = c.view<2>(1);
    const auto a2 = c.view<2>(2);
    const auto pm = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(2, [&](std::int32_t j) { out.put((1.0f - a1(j, r)) * a2(j, r), pm(pmPosition(j), r)); });
    });
}

// pgdp_r, tx: -(A1(l, k, r) x A2(l, k, r)) on (l, k) for k over set 1, l
// over set 2; then A3(l, r) on (l, r), merged.  Arrays c00026, c00096,
// c00340.
void gdpTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    const auto a3 = c.view<2>(3);
    const auto tx = out.components({2, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(1, [&](std::int32_t k) {
            each(2, [&](std::int32_t l) { out.put(-(a1(l, k, r) * a2(l, k, r)), tx(l, k)); });
        });
        each(2, [&](std::int32_t l) { out.merge(a3(l, r), tx(l, r)); });
    });
}

// pgdp_r, txs: -(A1(l, k, r) x A3(l, k, r)) on (l, k, r); then A2(l, r, k)
// on (l, r, k), merged (they meet where k = r).  Arrays c00026, c00027,
// c00096.
void gdpRouteTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    const auto a3 = c.view<3>(3);
    const auto txs = out.components({2, 1, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(1, [&](std::int32_t k) {
            each(2, [&](std::int32_t l) { out.put(-(a1(l, k, r) * a3(l, k, r)), txs(l, k, r)); });
        });
        each(1, [&](std::int32_t k) {
            each(2, [&](std::int32_t l) { out.merge(a2(l, r, k), txs(l, r, k)); });
        });
    });
}

// qgdp_r, qxs: -A2(k, r, j) on (k, r, j) for j over set 1, k over set 2;
// then A1(k, j, r) on (k, j, r), merged.  Arrays c00026, c00027.
void gdpRouteQuantity(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    const auto qxs = out.components({2, 1, 1});
    out.rows({1}, [&](std::int32_t r) {
        each(1, [&](std::int32_t j) {
            each(2, [&](std::int32_t k) { out.put(-a2(k, r, j), qxs(k, r, j)); });
        });
        each(1, [&](std::int32_t j) {
            each(2, [&](std::int32_t k) { out.merge(a1(k, j, r), qxs(k, j, r)); });
        });
    });
}

// pgdp_r, atm: A(k, r) on atm(M1(k)) for k over set 3.
void gdpMarginTech(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<2>(1);
    out.rows({1}, [&](std::int32_t r) { each(3, [&](std::int32_t k) { out.put(a(k, r), mp(1, k)); }); });
}

// ---- The regional exports: rows (i, r) over (Set, set 1), x = M_Subset(i) ----

// The twins of the margin goods (subset 1, set 3) and the other goods
// (subset 2, set 4) of vregex_ir, pregex_ir and qregex_ir:
//   pm:        A(i, r) on pm(M9(M3(x)), r)
//   own:       A(i, r) on (x, r) of a variable over (set 2, set 1)
//   read:      A(x, r) on (x, r)
//   routes:    Sign A(x, r, s) on (x, r, s) for s over set 1
enum class Export : char { pm, own, read, routes };

template <std::int32_t Subset, std::int32_t Set, Export K, int Sign = 1>
void exportLink(SubmatrixCall& c, SubmatrixRows& out)
{
    if constexpr (K == Export::pm) {
        if (!mapsWithin(out, {Subset, 3, 9})) return;
    } else {
        if (!mapsWithin(out, {Subset})) return;
    }
    if constexpr (K == Export::routes) {
        const auto a = c.view<3>(1);
        const auto col = out.components({2, 1, 1});
        out.rows({Set, 1}, [&](std::int32_t i, std::int32_t r) {
            const std::int32_t x = mp(Subset, i);
            each(1, [&](std::int32_t s) { out.put(sign<Sign>(a(x, r, s)), col(x, r, s)); });
        });
    } else {
        const auto a = c.view<2>(1);
        const auto col = K == Export::pm ? out.components({9, 1}) : out.components({2, 1});
        out.rows({Set, 1}, [&](std::int32_t i, std::int32_t r) {
            const std::int32_t x = mp(Subset, i);
            if constexpr (K == Export::pm)
                out.put(a(i, r), col(mp(9, mp(3, x)), r));
            else if constexpr (K == Export::own)
                out.put(a(i, r), col(x, r));
            else
                out.put(a(x, r), col(x, r));
        });
    }
}

// ---- The regional imports: rows (i, r) over (set 2, set 1) ------------------------

// vregim_is and pregim_is, v = A1(i, k, r) x A2(i, k, r) for k over set 1:
//   pm:   -v on pm(pos(i), k)
//   tx:    v on (i, k)
//   txs:   v on (i, k, r)
enum class Import : char { pm, tx, txs };

template <Import K>
void importLink(SubmatrixCall& c, SubmatrixRows& out)
{
    if (K == Import::pm && !mapsWithin(out, {3, 9})) return;
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    const auto pm = out.components({9, 1});
    const auto tx = out.components({2, 1});
    const auto txs = out.components({2, 1, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        each(1, [&](std::int32_t k) {
            const float v = a1(i, k, r) * a2(i, k, r);
            if constexpr (K == Import::pm)
                out.put(-v, pm(pmPosition(i), k));
            else if constexpr (K == Import::tx)
                out.put(v, tx(i, k));
            else
                out.put(v, txs(i, k, r));
        });
    });
}

// vregim_is and pregim_is, atm: A(k, i, r) on atm(M1(k)) for k over set 3.
void importMarginTech(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<3>(1);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        each(3, [&](std::int32_t k) { out.put(a(k, i, r), mp(1, k)); });
    });
}

// vregim_is and pregim_is, ats: A1(i, s, r) x A2(i, s, r) on ats(s) for s
// over set 1.
void importSourceTech(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a1 = c.view<3>(1);
    const auto a2 = c.view<3>(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        each(1, [&](std::int32_t s) { out.put(a1(i, s, r) * a2(i, s, r), s); });
    });
}

// ---- World output and its uses: rows i over set 2 -----------------------------------

// vwldout, qwldout (Sign -1) and pwlduse (+1), pm or qo: Sign A(i, r) on
// (pos(i), r) for r over set 1.
template <int Sign>
void worldOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto a = c.view<2>(1);
    const auto col = out.components({9, 1});
    out.rows({2}, [&](std::int32_t i) {
        each(1, [&](std::int32_t r) { out.put(sign<Sign>(a(i, r)), col(pmPosition(i), r)); });
    });
}

// vwldoutuse and qwldoutu, pm (domestic) or pim (imported), arrays VGA,
// GOVEXP, GMSHR and the first term's F: F(i, r) on (p(i), r); then for s
// over set 1, k over set 2, t = -(VGA(i, s) x VGA(k, s)), q = t / GOVEXP(s)
// (a zero divisor gives 1, the first recorded with "i", "XX01", "s" as
// division DivNo), and q x (1 - GMSHR(k, s)) or q x GMSHR(k, s) on (p(k),
// s), merged; p is pos for pm and the position itself for pim.
enum class Source : char { domestic, imported };

template <Source K, std::int32_t DivNo>
void worldUsePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (K == Source::domestic && !mapsWithin(out, {3, 9})) return;
    const auto vga = c.view<2>(1);
    const auto govexp = c.view<1>(2);
    const auto gmshr = c.view<2>(3);
    const auto f = c.view<2>(4);
    const auto col = K == Source::domestic ? out.components({9, 1}) : out.components({2, 1});
    const auto at = [](std::int32_t x) { return K == Source::domestic ? pmPosition(x) : x; };
    out.rows({2}, [&](std::int32_t i) {
        each(1, [&](std::int32_t r) { out.put(f(i, r), col(at(i), r)); });
        each(1, [&](std::int32_t s) {
            each(2, [&](std::int32_t k) {
                const float t = -(vga(i, s) * vga(k, s));
                const float q = out.divide(t, govexp(s), {{"i", 2, i}, {"XX01", 2, k}, {"s", 1, s}}, DivNo);
                if constexpr (K == Source::domestic)
                    out.merge(q * (1.0f - gmshr(k, s)), col(at(k), s));
                else
                    out.merge(q * gmshr(k, s), col(at(k), s));
            });
        });
    });
}

// The rows i of vwldoutuse, qwldoutu and pwlduse over the sectors: r over
// set 1, then j over set 7, with a = VFA(M6(i), j, r) (the first array);
// entry(i, j, r, a) puts the entry.
template <class F>
void overSectors(SubmatrixCall& c, SubmatrixRows& out, F&& entry)
{
    if (!mapsWithin(out, {6})) return;
    const auto vfa = c.view<3>(1);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t g = mp(6, i);
        each(1, [&](std::int32_t r) { each(7, [&](std::int32_t j) { entry(i, j, r, vfa(g, j, r)); }); });
    });
}

// ps: -(a x A2(j)) on ps(M9(j), r).  Arrays VFA, c00071.
void useSupplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto b = c.view<1>(2);
    const auto ps = out.components({9, 1});
    overSectors(c, out, [&](std::int32_t, std::int32_t j, std::int32_t r, float a) { out.put(-(a * b(j)), ps(mp(9, j), r)); });
}

// qo: -a on qo(M9(j), r).  Array VFA.
void useOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto qo = out.components({9, 1});
    overSectors(c, out, [&](std::int32_t, std::int32_t j, std::int32_t r, float a) { out.put(-a, qo(mp(9, j), r)); });
}

// aoall on (j, r), afall on (i, j, r): -((A2(j) - 1) x a).  Arrays VFA,
// c00071.
template <bool PerGood>
void useTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<1>(2);
    const auto aoall = out.components({7, 1});
    const auto afall = out.components({2, 7, 1});
    overSectors(c, out, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
        const float v = -((b(j) - 1.0f) * a);
        out.put(v, PerGood ? afall(i, j, r) : aoall(j, r));
    });
}

// The tax shifters tfd and tfm on (i, j, r), arrays VFA, c00071, FMSHR
// (B = c00071(j), F = FMSHR(i, j, r)):
//   vwldoutuse:  ((a x B) - a) x (1 - F) and ((a x B) - a) x F
//   qwldoutu:    (a x B) x (1 - F)       and (a x B) x F
enum class Shifter : char { valueDomestic, valueImported, quantityDomestic, quantityImported };

template <Shifter K>
void useTaxShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<1>(2);
    const auto fmshr = c.view<3>(3);
    const auto col = out.components({2, 7, 1});
    overSectors(c, out, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
        const float f = fmshr(i, j, r);
        float v = 0.0f;
        if constexpr (K == Shifter::valueDomestic)
            v = ((a * b(j)) - a) * (1.0f - f);
        else if constexpr (K == Shifter::valueImported)
            v = ((a * b(j)) - a) * f;
        else if constexpr (K == Shifter::quantityDomestic)
            v = (a * b(j)) * (1.0f - f);
        else
            v = (a * b(j)) * f;
        out.put(v, col(i, j, r));
    });
}

// pwlduse, tfd: -((1 - F) x a) and tfm: -(a x F) on (i, j, r).  Arrays
// VFA, FMSHR.
template <bool Domestic>
void priceTaxShifter(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto fmshr = c.view<3>(2);
    const auto col = out.components({2, 7, 1});
    overSectors(c, out, [&](std::int32_t i, std::int32_t j, std::int32_t r, float a) {
        const float f = fmshr(i, j, r);
        out.put(Domestic ? -((1.0f - f) * a) : -(a * f), col(i, j, r));
    });
}

// pop: ((EY(i, r) - 1) x VPA(i, r)) - VGA(i, r) on r.  Arrays VGA, VPA, EY.
void usePopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vga = c.view<2>(1);
    const auto vpa = c.view<2>(2);
    const auto ey = c.view<2>(3);
    out.rows({2}, [&](std::int32_t i) {
        each(1, [&](std::int32_t r) { out.put(((ey(i, r) - 1.0f) * vpa(i, r)) - vga(i, r), r); });
    });
}

// yp: -(VPA(i, r) x EY(i, r)) on r.  Arrays VPA, EY.
void useIncome(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vpa = c.view<2>(1);
    const auto ey = c.view<2>(2);
    out.rows({2}, [&](std::int32_t i) { each(1, [&](std::int32_t r) { out.put(-(vpa(i, r) * ey(i, r)), r); }); });
}

// pp, arrays VPA, EP: with Own, -VPA(i, r) on (i, r) first; then
// -(VPA(i, r) x EP(i, k, r)) on (k, r) for r over set 1, k over set 2,
// merged after the first term.
template <bool Own>
void usePrivatePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vpa = c.view<2>(1);
    const auto ep = c.view<3>(2);
    const auto pp = out.components({2, 1});
    out.rows({2}, [&](std::int32_t i) {
        if constexpr (Own) each(1, [&](std::int32_t r) { out.put(-vpa(i, r), pp(i, r)); });
        each(1, [&](std::int32_t r) {
            each(2, [&](std::int32_t k) {
                const float v = -(vpa(i, r) * ep(i, k, r));
                if constexpr (Own)
                    out.merge(v, pp(k, r));
                else
                    out.put(v, pp(k, r));
            });
        });
    });
}

// ---- Trade balances and the regional ratios ---------------------------------------------

// Sign (A(p, r) / 100) on the diagonal (p, r) of rows over (set 2, set 1):
// a true division.
template <int Sign>
void flowPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({2, 1});
    out.rows({2, 1}, [&](std::int32_t p, std::int32_t r) { out.put(sign<Sign>(a(p, r) / 100.0f), col(p, r)); });
}

// The same over set 1 alone.
template <int Sign>
void regionPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(sign<Sign>(a(r) / 100.0f), r); });
}

// dtbalratio, dtbalr: INCOME(r) x 100 on r.
void ratioPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(a(r) * 100.0f, r); });
}

// privdmndsev, pop: A(p, r) - 1 on pop(r) in every row (p, r).
void demandPopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    out.rows({2, 1}, [&](std::int32_t p, std::int32_t r) { out.put(a(p, r) - 1.0f, r); });
}

// utilelasprivev, ypev: -D(r) on r, D(r) the running difference from 0 of
// A(p, r) over p in set 2, formed before the zero test.
void runningShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    out.rows({1}, [&](std::int32_t r) {
        float d = 0.0f;
        each(2, [&](std::int32_t p) { d = d - a(p, r); });
        out.put(-d, r);
    });
}

// ---- ev_decomposition, first terms: rows r over set 1, A(r) = EVSCALFACT(r) x 0.01 ----

// psave: A(r) x B(r) on r.  Arrays B, EVSCALFACT.
void evScalar(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<1>(1);
    const auto scale = c.view<1>(2);
    out.rows({1}, [&](std::int32_t r) {
        const float a = scale(r) * 0.01f;
        out.put(a * b(r), r);
    });
}

// qgd, qpd: -(A(r) x B(p, r)) on (p, r) for p over set 2.  Arrays B,
// EVSCALFACT.
void evGoods(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto b = c.view<2>(1);
    const auto scale = c.view<1>(2);
    const auto col = out.components({2, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float a = scale(r) * 0.01f;
        each(2, [&](std::int32_t p) { out.put(-(a * b(p, r)), col(p, r)); });
    });
}

// pm: C4(p, r) on pm(pos(p), r) for p over set 2; -(A(r) x C2(k, r)) on
// pm(pos(M1(k)), r) for k over set 3; A(r) x C1(p, m, r) on pm(pos(p), m)
// for m over set 1, p over set 2; the later terms merged.  Arrays c00027,
// c00029, EVSCALFACT, c00346.
void evMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto c1 = c.view<3>(1);
    const auto c2 = c.view<2>(2);
    const auto scale = c.view<1>(3);
    const auto c4 = c.view<2>(4);
    const auto pm = out.components({9, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float a = scale(r) * 0.01f;
        each(2, [&](std::int32_t p) { out.put(c4(p, r), pm(pmPosition(p), r)); });
        each(3, [&](std::int32_t k) { out.merge(-(a * c2(k, r)), pm(pmPosition(mp(1, k)), r)); });
        each(1, [&](std::int32_t m) {
            each(2, [&](std::int32_t p) { out.merge(a * c1(p, m, r), pm(pmPosition(p), m)); });
        });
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

constexpr EquationRow kM00020[] = {
    equation("pgdp_r", 587, 101),
    mergingRoutine(791, 5, "pm", &gdpPrice, {26, 29, 96, 341}),
    routine(792, 8, "pim", &goodProduct<-1, 1, 2>, {34, 63}),
    simple(793, 23, 57, {1}),
    simple(794, 56, 36, {2, 1}),
    mergingRoutine(795, 100, "tx", &gdpTax, {26, 96, 340}),
    mergingRoutine(796, 101, "txs", &gdpRouteTax, {26, 27, 96}),
    routine(797, 107, "atm", &gdpMarginTech, {383}),
    simple(798, 108, 384, {2, 1}),
    simple(799, 109, 385, {1, 1}),
    simple(800, 110, 386, {1}),
    simple(801, 114, 387, {3, 1}),
    simple(802, 144, 131, {1}),
    equation("qgdp_r", 589, 102),
    routine(803, 5, "pm", &gdpQuantityPrice, {63, 176}),
    routine(804, 8, "pim", &goodProduct<+1, 2, 1>, {63, 176}),
    mergingRoutine(805, 25, "qxs", &gdpRouteQuantity, {26, 27}),
    simple(806, 28, 29, {3, 1}),
    simple(807, 30, 193, {1}),
    simple(808, 35, 174, {1}),
    simple(809, 38, 194, {1}),
    simple(810, 56, 196, {2, 1}),
    simple(811, 94, 57, {1}),
    simple(812, 145, 131, {1}),
    equation("vregex_ir_marg", 608, 104),
    routine(813, 5, "pm", &exportLink<1, 3, Export::pm>, {342}),
    routine(814, 25, "qxs", &exportLink<1, 3, Export::routes, -1>, {27}),
    simple(815, 28, 29, {3, 1}),
    routine(816, 100, "tx", &exportLink<1, 3, Export::own>, {343}),
    routine(817, 101, "txs", &exportLink<1, 3, Export::routes>, {27}),
    routine(818, 133, "vxwfob", &exportLink<1, 3, Export::read>, {125}),
    equation("vregex_ir_nmrg", 609, 105),
    routine(819, 5, "pm", &exportLink<2, 4, Export::pm>, {344}),
    routine(820, 25, "qxs", &exportLink<2, 4, Export::routes, -1>, {27}),
    routine(821, 100, "tx", &exportLink<2, 4, Export::own>, {345}),
    routine(822, 101, "txs", &exportLink<2, 4, Export::routes>, {27}),
    routine(823, 133, "vxwfob", &exportLink<2, 4, Export::read>, {125}),
    equation("vregex_r", 0, 106),
    simple(824, 133, 125, {2, 1}),
    simple(825, 135, 126, {1}),
    equation("vwldex_i", 0, 107),
    simple(826, 133, 125, {2, 1}),
    simple(827, 148, 132, {2}),
    equation("vwldex", 0, 108),
    simple(828, 135, 126, {1}),
    simple(829, 149, 133, {}),
    equation("vregim_is", 615, 109),
    routine(830, 5, "pm", &importLink<Import::pm>, {26, 96}),
    simple(831, 25, 26, {2, 1, 1}),
    routine(832, 100, "tx", &importLink<Import::tx>, {26, 96}),
    routine(833, 101, "txs", &importLink<Import::txs>, {26, 96}),
    routine(834, 107, "atm", &importMarginTech, {388}),
    simple(835, 108, 389, {2, 1}),
    routine(836, 109, "ats", &importSourceTech, {26, 360}),
    simple(837, 110, 389, {2, 1}),
    simple(838, 114, 390, {3, 2, 1}),
    simple(839, 134, 127, {2, 1}),
    equation("vregim_s", 0, 110),
    simple(840, 134, 127, {2, 1}),
    simple(841, 136, 128, {1}),
};

constexpr EquationRow kM00021[] = {
    equation("vwldim_i", 0, 111),
    simple(842, 134, 127, {2, 1}),
    simple(843, 150, 134, {2}),
    equation("vwldout", 620, 112),
    routine(844, 14, "qo", &worldOutput<-1>, {136}),
    simple(845, 147, 136, {2, 1}),
    simple(846, 151, 137, {2}),
    equation("vwldoutuse", 622, 113),
    mergingRoutine(847, 5, "pm", &worldUsePrice<Source::domestic, 1>, {34, 35, 63, 225}),
    mergingRoutine(848, 8, "pim", &worldUsePrice<Source::imported, 2>, {34, 35, 63, 226}),
    routine(849, 13, "ps", &useSupplyPrice, {30, 71}),
    routine(850, 14, "qo", &useOutput, {30}),
    routine(851, 30, "pop", &usePopulation, {34, 36, 68}),
    simple(852, 35, 34, {2, 1}),
    routine(853, 38, "yp", &useIncome, {36, 68}),
    mergingRoutine(854, 56, "pp", &usePrivatePrice<true>, {36, 69}),
    simple(855, 72, 222, {2, 7}),
    simple(856, 73, 223, {2, 1}),
    routine(857, 74, "aoall", &useTechnology<false>, {30, 71}),
    simple(858, 78, 224, {2}),
    simple(859, 79, 222, {2, 7}),
    simple(860, 80, 223, {2, 1}),
    routine(861, 81, "afall", &useTechnology<true>, {30, 71}),
    routine(862, 82, "tfd", &useTaxShifter<Shifter::valueDomestic>, {30, 71, 72}),
    routine(863, 83, "tfm", &useTaxShifter<Shifter::valueImported>, {30, 71, 72}),
    simple(864, 152, 138, {2}),
    equation("pregex_ir_marg", 623, 114),
    routine(865, 5, "pm", &exportLink<1, 3, Export::pm>, {342}),
    routine(866, 100, "tx", &exportLink<1, 3, Export::own>, {343}),
    routine(867, 101, "txs", &exportLink<1, 3, Export::routes>, {27}),
    routine(868, 147, "pxw", &exportLink<1, 3, Export::read>, {125}),
    equation("pregex_ir_nmrg", 624, 115),
    routine(869, 5, "pm", &exportLink<2, 4, Export::pm>, {344}),
    routine(870, 100, "tx", &exportLink<2, 4, Export::own>, {345}),
    routine(871, 101, "txs", &exportLink<2, 4, Export::routes>, {27}),
    routine(872, 147, "pxw", &exportLink<2, 4, Export::read>, {125}),
    equation("pregex_r", 0, 116),
    simple(873, 147, 125, {2, 1}),
    simple(874, 153, 126, {1}),
    equation("pwldex_i", 0, 117),
    simple(875, 147, 125, {2, 1}),
    simple(876, 154, 132, {2}),
    equation("pwldex", 0, 118),
    simple(877, 153, 126, {1}),
    simple(878, 155, 133, {}),
    equation("pregim_is", 632, 119),
    routine(879, 5, "pm", &importLink<Import::pm>, {26, 96}),
    routine(880, 100, "tx", &importLink<Import::tx>, {26, 96}),
    routine(881, 101, "txs", &importLink<Import::txs>, {26, 96}),
    routine(882, 107, "atm", &importMarginTech, {388}),
    simple(883, 108, 389, {2, 1}),
    routine(884, 109, "ats", &importSourceTech, {26, 360}),
    simple(885, 110, 389, {2, 1}),
    simple(886, 114, 390, {3, 2, 1}),
    simple(887, 156, 127, {2, 1}),
    equation("pregim_s", 0, 120),
    simple(888, 156, 127, {2, 1}),
    simple(889, 157, 128, {1}),
    equation("pwldim_i", 0, 121),
    simple(890, 156, 127, {2, 1}),
    simple(891, 158, 134, {2}),
};

constexpr EquationRow kM00022[] = {
    equation("pwldout", 0, 122),
    simple(892, 147, 136, {2, 1}),
    simple(893, 159, 137, {2}),
    equation("pwlduse", 640, 123),
    routine(894, 5, "pm", &worldOutput<+1>, {227}),
    simple(895, 8, 228, {2, 1}),
    simple(896, 56, 36, {2, 1}),
    routine(897, 82, "tfd", &priceTaxShifter<true>, {30, 72}),
    routine(898, 83, "tfm", &priceTaxShifter<false>, {30, 72}),
    simple(899, 160, 138, {2}),
    equation("qregex_ir_marg", 642, 124),
    routine(900, 25, "qxs", &exportLink<1, 3, Export::routes, -1>, {27}),
    simple(901, 28, 29, {3, 1}),
    routine(902, 161, "qxw", &exportLink<1, 3, Export::read>, {125}),
    equation("qregex_ir_nmrg", 643, 125),
    routine(903, 25, "qxs", &exportLink<2, 4, Export::routes, -1>, {27}),
    routine(904, 161, "qxw", &exportLink<2, 4, Export::read>, {125}),
    equation("qregex_r", 0, 126),
    simple(905, 161, 125, {2, 1}),
    simple(906, 162, 126, {1}),
    equation("qwldex_i", 0, 127),
    simple(907, 161, 125, {2, 1}),
    simple(908, 163, 132, {2}),
    equation("qwldex", 0, 128),
    simple(909, 162, 126, {1}),
    simple(910, 164, 133, {}),
    equation("qregim_is", 0, 129),
    simple(911, 25, 26, {2, 1, 1}),
    simple(912, 165, 127, {2, 1}),
    equation("qregim_s", 0, 130),
    simple(913, 165, 127, {2, 1}),
    simple(914, 166, 128, {1}),
    equation("qwldim_i", 0, 131),
    simple(915, 165, 127, {2, 1}),
    simple(916, 167, 134, {2}),
    equation("qwldout", 657, 132),
    routine(917, 14, "qo", &worldOutput<-1>, {136}),
    simple(918, 168, 137, {2}),
    equation("qwldoutu", 659, 133),
    mergingRoutine(919, 5, "pm", &worldUsePrice<Source::domestic, 1>, {34, 35, 63, 229}),
    mergingRoutine(920, 8, "pim", &worldUsePrice<Source::imported, 2>, {34, 35, 63, 230}),
    routine(921, 13, "ps", &useSupplyPrice, {30, 71}),
    routine(922, 14, "qo", &useOutput, {30}),
    routine(923, 30, "pop", &usePopulation, {34, 36, 68}),
    simple(924, 35, 34, {2, 1}),
    routine(925, 38, "yp", &useIncome, {36, 68}),
    routine(926, 56, "pp", &usePrivatePrice<false>, {36, 69}),
    simple(927, 72, 222, {2, 7}),
    simple(928, 73, 223, {2, 1}),
    routine(929, 74, "aoall", &useTechnology<false>, {30, 71}),
    simple(930, 78, 224, {2}),
    simple(931, 79, 222, {2, 7}),
    simple(932, 80, 223, {2, 1}),
    routine(933, 81, "afall", &useTechnology<true>, {30, 71}),
    routine(934, 82, "tfd", &useTaxShifter<Shifter::quantityDomestic>, {30, 71, 72}),
    routine(935, 83, "tfm", &useTaxShifter<Shifter::quantityImported>, {30, 71, 72}),
    simple(936, 169, 138, {2}),
    equation("tradebal_i", 661, 134),
    routine(937, 133, "vxwfob", &flowPercent<-1>, {125}),
    routine(938, 134, "viwcif", &flowPercent<+1>, {127}),
    constantEntry(939, 170),
    equation("tradebalance", 663, 135),
    routine(940, 135, "vxwreg", &regionPercent<-1>, {126}),
    routine(941, 136, "viwreg", &regionPercent<+1>, {128}),
    constantEntry(942, 171),
};

// The routines of m00023's first equations, each after its equation's row;
// m00023's own table places them among its simple submatrices.
constexpr EquationRow kM00023Routines[] = {
    equation("dtbalratio", 667, 136),
    routine(945, 172, "dtbalr", &ratioPercent, {38}),
    equation("privdmndsev", 704, 138),
    routine(949, 30, "pop", &demandPopulation, {147}),
    equation("utilelasprivev", 710, 140),
    routine(956, 179, "ypev", &runningShare, {149}),
    equation("income_equiv", 741, 147),
    routine(980, 30, "pop", &eqkit::numeratorOver<1, 1>, {156}),
    routine(981, 116, "dppriv", &eqkit::minusLogTimes<1>, {108, 141}),
    routine(982, 117, "dpgov", &eqkit::minusLogTimes<2>, {109, 142}),
    routine(983, 118, "dpsave", &eqkit::minusLogTimes<3>, {110, 143}),
    routine(986, 178, "yev", &eqkit::numeratorOver<-1, 2>, {156}),
    equation("evreg", 743, 148),
    routine(987, 178, "yev", &regionPercent<-1>, {140}),
    equation("ev_decomposition", 751, 150),
    routine(991, 1, "psave", &evScalar, {8, 157}),
    routine(992, 4, "qgd", &evGoods, {39, 157}),
    mergingRoutine(993, 5, "pm", &evMarketPrice, {27, 29, 157, 346}),
    routine(995, 10, "qpd", &evGoods, {42, 157}),
};

// The subsets the routines map through, with the small and big sets they
// were written for.
constexpr SubsetUse kSubsetsM00020[] = {{1, 3, 2}, {2, 4, 2}, {3, 2, 7}, {9, 7, 9}};
constexpr SubsetUse kSubsetsM00021[] = {{1, 3, 2}, {2, 4, 2}, {3, 2, 7}, {6, 2, 8}, {9, 7, 9}};
constexpr SubsetUse kSubsetsM00023Routines[] = {{1, 3, 2}, {3, 2, 7}, {9, 7, 9}};

}  // namespace

const driver::EquationDriver& m00020Table()
{
    static const driver::EquationDriver d{"M00020", kM00020, kSubsetsM00020};
    return d;
}

const driver::EquationDriver& m00021Table()
{
    static const driver::EquationDriver d{"M00021", kM00021, kSubsetsM00021};
    return d;
}

const driver::EquationDriver& m00022Table()
{
    static const driver::EquationDriver d{"M00022", kM00022, kSubsetsM00021};
    return d;
}

const driver::EquationDriver& m00023Routines()
{
    static const driver::EquationDriver d{"M00023", kM00023Routines, kSubsetsM00023Routines};
    return d;
}

}  // namespace tessaly
