// What korvane's equation routines (equations_m*.cpp) share beside the
// frame of driver/gensubmatrix.hpp: the loop bounds and mappings of the
// formula routines' kit, the ways the equations reach a commodity of set
// 10, the first argument of qo, pm and ps, and the kernels that equations
// of two drivers carry out alike: the sourced demands of c_po_tax_sct and
// o_powerosct, the share family of o_poweroftsct, and the first power
// family of o_poweroftact and o_poweroftgct1 to o_poweroftgct12.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/formulakit.hpp"

namespace korvane::eqkit {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using kit::mp;
using kit::n;

// A traded good i of set 3 as a commodity of set 10, through the produced
// commodities (subset 4) and subset 10.
inline std::int32_t commodityOfGood(std::int32_t i) { return mp(10, mp(4, i)); }
// An endowment j of set 7 as a commodity of set 10, through the demanded
// inputs (subset 6) and subset 8.
inline std::int32_t commodityOfEndowment(std::int32_t j) { return mp(8, mp(6, j)); }

// ---- Fixed elements -------------------------------------------------------------------

// The routine and its variable, as the frame's own internal errors name them.
inline std::string who(SubmatrixRows& out)
{
    return std::string(out.call().row.tag().data()) + " " + std::string(out.call().row.name);
}

// P_s(1), the fixed element of an argument over `set`: the small set must
// have an element (the frame's test) and its position must lie within the
// set, or the columns and the arrays it indexes would be read past.
inline bool fixedIn(SubmatrixRows& out, std::int32_t subset, std::int32_t set, std::int32_t& position)
{
    if (!out.fixedElement(subset, position)) return false;
    if (position >= 1 && position <= n(set)) return true;
    out.internal("E-" + who(out) + ": fixed element of subset " + std::to_string(subset) + " outside set " +
                 std::to_string(set));
    return false;
}

// A coefficient the driver does not pass, read by its number from the
// model's storage.  The list a routine is passed is fixed by the Auxiliary
// files; a linearisation that needs one more array names only one that the
// pass works out whenever the routine computes (an input of the formula of
// an array it is passed, or an array passed to another routine of the same
// variable).  Checked as the frame checks the arrays passed: unallocated or
// smaller than its sets, it is an internal error naming the routine.
template <int R>
inline bool storedView(SubmatrixCall& c, SubmatrixRows& out, std::int32_t csno, driver::SetView<float, R>& view)
{
    if (csno >= 1 && csno <= c.storage.count() && c.storage.allocated(csno)) {
        driver::EquationRow alone = c.row;
        alone.arrays = driver::CoefficientList{csno};
        const SubmatrixCall call{c.storage, c.cx, alone, c.equation, c.unit, c.smnd, c.equations, c.newton};
        view = call.view<R>(1);
        if (view.fits()) return true;
    }
    out.internal("E-" + who(out) + ": coefficient " + std::to_string(csno) + " not allocated to its sets");
    return false;
}

// The sector of a position of the equations' second index: set 12 through
// subsets 12 and 4, or set 16 through subset 17.
enum class Group : char { traded12, regions16 };

template <Group G>
constexpr std::int32_t kGroupSet = G == Group::traded12 ? 12 : 16;

// The sector of position s of the group's set.
template <Group G>
inline std::int32_t sector(std::int32_t s)
{
    if constexpr (G == Group::traded12)
        return mp(4, mp(12, s));
    else
        return mp(17, s);
}

// ---- c_po_tax_sct and o_powerosct: the sourced demands over set 21 -------------------

// The shorthands of a row (j, i) of c_po_tax_sct over (set 3, set 2), or
// of o_powerosct over (set 12, set 2): g = map_4(j), or map_4(map_12(j)),
// v = map_10(g), r = map_1(i).
struct TaxRow {
    std::int32_t g;
    std::int32_t v;
    std::int32_t r;
};
template <std::int32_t RowSet = 3>
inline TaxRow taxRow(std::int32_t j, std::int32_t i)
{
    static_assert(RowSet == 3 || RowSet == 12);
    const std::int32_t g = RowSet == 3 ? mp(4, j) : mp(4, mp(12, j));
    return {g, mp(10, g), mp(1, i)};
}

// The quantities of one m of set 21 within a row: c = map_21(m), D = (c, g,
// r), X = (D, P_40(1)); DI = VIFMX(X) - VIFA(D), DD = VDFMX(X) - VDFA(D),
// E = ESUBD(c), F = 1 - FMSHR(D), N = -((-DI) - DD).
struct Sourcing {
    std::int32_t c;
    float vdfa;
    float vifa;
    float fmshr;
    float dvfa;
    float di;
    float dd;
    float n;
};

// The differences and N of good c; FMSHR and D_VFA are read by the callers
// that use them.
template <class V3, class V4>
inline Sourcing differences(const V3& vdfa, const V3& vifa, const V4& vdfmx, const V4& vifmx, std::int32_t c,
                     const TaxRow& t, std::int32_t stage)
{
    Sourcing s{};
    s.c = c;
    s.vdfa = vdfa(c, t.g, t.r);
    s.vifa = vifa(c, t.g, t.r);
    s.di = vifmx(c, t.g, t.r, stage) - s.vifa;
    s.dd = vdfmx(c, t.g, t.r, stage) - s.vdfa;
    s.n = -((-s.di) - s.dd);
    return s;
}

// differences for the good at position m of set 21, with its FMSHR and
// D_VFA.
template <class V3, class V4>
inline Sourcing sourcing(const V3& vdfa, const V3& vifa, const V3& fmshr, const V3& dvfa, const V4& vdfmx, const V4& vifmx,
                  std::int32_t m, const TaxRow& t, std::int32_t stage)
{
    Sourcing s = differences(vdfa, vifa, vdfmx, vifmx, mp(21, m), t, stage);
    s.fmshr = fmshr(s.c, t.g, t.r);
    s.dvfa = dvfa(s.c, t.g, t.r);
    return s;
}

// Value A (pim, tfm): VIFA(D) + (DI x (E - FMSHR(D) x E) + (((N x D_VFA(D)) x
// ESUBT(g)) x FMSHR(D) - (DD x E) x FMSHR(D))).
inline float valueA(const Sourcing& s, float e, float esubt)
{
    return s.vifa + (s.di * (e - s.fmshr * e) + (((s.n * s.dvfa) * esubt) * s.fmshr - (s.dd * e) * s.fmshr));
}

// Value B (tfd, pm's first term): VDFA(D) + ((DD x (E - E x F) - F x (E x
// DI)) + ((N x D_VFA(D)) x ESUBT(g)) x F).
inline float valueB(const Sourcing& s, float e, float esubt)
{
    const float f = 1.0f - s.fmshr;
    return s.vdfa + ((s.dd * (e - e * f) - f * (e * s.di)) + ((s.n * s.dvfa) * esubt) * f);
}

// The blocks of the sourced demands over m of set 21: Value A or B on
// (c, r) of pim or (c, g, r) of tfm and tfd; o_powerosct's pm, Value B on
// (map_10(map_4(c)), r), is c_po_tax_sct's first term of pm alone.  Rows
// over (RowSet, set 2).  Arrays VDFA, VIFA, ESUBD,
// ESUBT, FMSHR, D_VFA, VDFMX, VIFMX.
enum class Sourced : char { pim, tfm, tfd, pm };

template <Sourced K, std::int32_t RowSet = 3>
inline void sourcedDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 40, 17, stage)) return;
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto esubd = c.view<1>(3);
    const auto esubt = c.view<1>(4);
    const auto fmshr = c.view<3>(5);
    const auto dvfa = c.view<3>(6);
    const auto vdfmx = c.view<4>(7);
    const auto vifmx = c.view<4>(8);
    const auto col2 = K == Sourced::pm ? out.components({10, 1}) : out.components({3, 1});
    const auto col3 = out.components({3, 8, 1});
    const std::int64_t goods = n(21);
    out.rows({RowSet, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow<RowSet>(j, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const Sourcing s = sourcing(vdfa, vifa, fmshr, dvfa, vdfmx, vifmx, m, t, stage);
            const float e = esubd(s.c);
            if constexpr (K == Sourced::pim)
                out.put(valueA(s, e, esubt(t.g)), col2(s.c, t.r));
            else if constexpr (K == Sourced::tfm)
                out.put(valueA(s, e, esubt(t.g)), col3(s.c, t.g, t.r));
            else if constexpr (K == Sourced::tfd)
                out.put(valueB(s, e, esubt(t.g)), col3(s.c, t.g, t.r));
            else
                out.put(valueB(s, e, esubt(t.g)), col2(commodityOfGood(s.c), t.r));
        }
    });
}

// The sector tax's wedges over the current flows for row (j, i): VOTAX_SCT's
// formula less VOA - VOM, that is SUM(k in set 7: VFMX(k, g, r, s18) -
// VFA(map_6(k), g, r)) + SUM(m in set 21: VDFMX(c, g, r, s17) - VDFA(c, g,
// r)) + SUM(m in set 21: VIFMX(c, g, r, s17) - VIFA(c, g, r)), c = map_21(m),
// s18 and s17 the stages of subsets 38 and 40.  PO_TAX_SCT x VOM is VOA + T
// by the power's formula; the run keeps PO_TAX_SCT itself with potax_sct,
// which the closure holds, so after the first step c00113 is the base's
// power and not the formula's over the flows the rows linearise at.  VFMX
// and VFA are read from the storage (the pass works them out: VFMX is
// read data, VFA the costs every pass computes).
struct SectorTaxWedges {
    driver::SetView<float, 4> vfmx, vdfmx, vifmx;
    driver::SetView<float, 3> vfa, vdfa, vifa;
    std::int32_t stage18 = 0, stage17 = 0;

    bool load(SubmatrixCall& c, SubmatrixRows& out)
    {
        return fixedIn(out, 38, 18, stage18) && fixedIn(out, 40, 17, stage17) && storedView(c, out, 108, vfmx) &&
               storedView(c, out, 39, vfa) && storedView(c, out, 5, vdfa) && storedView(c, out, 6, vifa) &&
               storedView(c, out, 109, vdfmx) && storedView(c, out, 110, vifmx);
    }
    float operator()(const TaxRow& t) const
    {
        float endowments = 0.0f, domestic = 0.0f, imported = 0.0f;
        const std::int32_t n7 = n(7), goods = n(21);
        for (std::int32_t k = 1; k <= n7; ++k)
            endowments = endowments + (vfmx(k, t.g, t.r, stage18) - vfa(mp(6, k), t.g, t.r));
        for (std::int32_t m = 1; m <= goods; ++m) {
            const std::int32_t c = mp(21, m);
            domestic = domestic + (vdfmx(c, t.g, t.r, stage17) - vdfa(c, t.g, t.r));
        }
        for (std::int32_t m = 1; m <= goods; ++m) {
            const std::int32_t c = mp(21, m);
            imported = imported + (vifmx(c, t.g, t.r, stage17) - vifa(c, t.g, t.r));
        }
        return (endowments + domestic) + imported;
    }
};

// pm: term 1 over m of set 21, Value B on pm(map_10(map_4(c)), r); term 2
// once, PO_TAX_SCT x VOM(v, r) on pm(v, r), merged, PO_TAX_SCT x VOM formed
// as VOA(v, r) + T over the current flows (SectorTaxWedges).
// Arrays VDFA, VIFA, ESUBD, ESUBT, VOM, FMSHR, D_VFA, VDFMX, VIFMX, PO_TAX_SCT.
//
// Why term 2 is PO_TAX_SCT x VOM.  PO_TAX_SCT = VOTAX_SCT / VOM + 1, so
// PO_TAX_SCT x VOM = VOTAX_SCT + VOM, whose change, with del_potax_sct the
// ordinary change of the power and pm, qo the percentage changes of VOM's
// price and quantity, is
//   100 VOM del_potax_sct + (PO_TAX_SCT - 1) VOM (pm + qo) - 100 dVOTAX_SCT = 0.
// VOTAX_SCT opens with VOA - VOM, whose change puts VOM (pm + qo) into
// -100 dVOTAX_SCT: pm's own term is PO_TAX_SCT x VOM.  The model as written
// has VOM + (100 x PO_TAX_SCT) x VOM, some 100 VOM too much: a numeraire
// rise moved the power by about -PO_TAX_SCT.
inline void sourcedMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 40, 17, stage)) return;
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto esubd = c.view<1>(3);
    const auto esubt = c.view<1>(4);
    const auto vom = c.view<2>(5);
    const auto fmshr = c.view<3>(6);
    const auto dvfa = c.view<3>(7);
    const auto vdfmx = c.view<4>(8);
    const auto vifmx = c.view<4>(9);
    (void)vom;
    SectorTaxWedges wedges;
    driver::SetView<float, 2> voa;
    if (!wedges.load(c, out) || !storedView(c, out, 40, voa)) return;
    const auto col = out.components({10, 1});
    const std::int64_t goods = n(21);
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const Sourcing s = sourcing(vdfa, vifa, fmshr, dvfa, vdfmx, vifmx, m, t, stage);
            out.put(valueB(s, esubd(s.c), esubt(t.g)), col(commodityOfGood(s.c), t.r));
        }
        out.merge(voa(t.v, t.r) + wedges(t), col(t.v, t.r));
    });
}

// af: N x D_VFA(D) on (c, g, r), rows over (RowSet, set 2).  Arrays VDFA, VIFA, D_VFA, VDFMX, VIFMX.
template <std::int32_t RowSet = 3>
inline void sourcedAgents(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 40, 17, stage)) return;
    const auto vdfa = c.view<3>(1);
    const auto vifa = c.view<3>(2);
    const auto dvfa = c.view<3>(3);
    const auto vdfmx = c.view<4>(4);
    const auto vifmx = c.view<4>(5);
    const auto col = out.components({3, 8, 1});
    const std::int64_t goods = n(21);
    out.rows({RowSet, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow<RowSet>(j, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const Sourcing s = differences(vdfa, vifa, vdfmx, vifmx, mp(21, m), t, stage);
            out.put(s.n * dvfa(s.c, t.g, t.r), col(s.c, t.g, t.r));
        }
    });
}

// pmx and pimx: -VDFMX(X) or -VIFMX(X) on (c, g, r, P_40(1)), rows over
// (RowSet, set 2).
template <std::int32_t RowSet = 3>
inline void sourcedStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 40, 17, stage)) return;
    const auto x = c.view<4>(1);
    const auto col = out.components({3, 8, 1, 17});
    const std::int64_t goods = n(21);
    out.rows({RowSet, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow<RowSet>(j, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const std::int32_t cc = mp(21, m);
            out.put(-x(cc, t.g, t.r, stage), col(cc, t.g, t.r, stage));
        }
    });
}

// ---- The share family, rows (k, i) over (set 12, set 2) --------------------------------

// The shorthands of a row: g = map_4(map_12(k)), w = map_10(g), r = map_1(i).
struct ShareRow {
    std::int32_t g;
    std::int32_t w;
    std::int32_t r;
};
inline ShareRow shareRow(std::int32_t k, std::int32_t i)
{
    const std::int32_t g = sector<Group::traded12>(k);
    return {g, mp(10, g), mp(1, i)};
}

// The nine kernels of the share family: o_poweroftsct and o_powerofunsct
// (m00020), o_powerofsksct and o_powerofsct (m00021).  A member differs only
// in its arrays A (set 12, set 2), B and C (set 7, set 12, set 2), H, in the
// inner set S with the subset T taking it into set 7, and in its last
// variable; the arrays come in the order passed, A after the common ones.

// 1, qo: A(k, i) on (map_10(g), r).  Arrays A.
inline void shareOutputA(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({10, 1});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        out.put(a(k, i), col(t.w, t.r));
    });
}

// 3, pinp: A(k, i) x ESUBT(g) on (g, r).  Arrays ESUBT, A.
inline void shareInputA(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = c.view<1>(1);
    const auto a = c.view<2>(2);
    const auto col = out.components({8, 1});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        out.put(a(k, i) * esubt(t.g), col(t.g, t.r));
    });
}

// 4 and 6, ao and ava: -A(k, i) on (g, r), or A(k, i) for Sign +1 (the
// pinp and ao blocks of o_powerosct).  Arrays A.
template <int Sign>
inline void shareSector(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({8, 1});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        out.put(Sign < 0 ? -a(k, i) : a(k, i), col(t.g, t.r));
    });
}

// 2 and 5, pfe (Factor false) and afe: term 1 over l of set 7 on (l, g, r),
// term 2 over m of S on (p, g, r), p = T(m), merged, with D = D_EVFA(p, g,
// r), t = P_38(1):
//   pfe  B(l, k, i) - A(k, i) x ESUBT(g) x SVA(l, g, r);
//        -(-(D x VFMX(p, g, r, t) x ESUBVA(g)) - (1 - D x ESUBVA(g)) x VFA(map_6(p), g, r))
//   afe  A(k, i) x ESUBT(g) x SVA(l, g, r) + C(l, k, i);
//        -(D x VFMX(p, g, r, t) x d - d x (D x VFA(map_6(p), g, r))), d = ESUBVA(g) - 1
// Arrays ESUBVA, ESUBT, VFA, SVA, D_EVFA, VFMX, A, B or C.
template <std::int32_t S, std::int32_t T, bool Factor>
inline void shareEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 38, 18, stage)) return;
    const auto esubva = c.view<1>(1);
    const auto esubt = c.view<1>(2);
    const auto vfa = c.view<3>(3);
    const auto sva = c.view<3>(4);
    const auto devfa = c.view<3>(5);
    const auto vfmx = c.view<4>(6);
    const auto a = c.view<2>(7);
    const auto own = c.view<3>(8);
    const auto col = out.components({7, 8, 1});
    const std::int64_t all = n(7);
    const std::int64_t inner = n(S);
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        for (std::int32_t l = 1; l <= all; ++l) {
            const float w = a(k, i) * esubt(t.g) * sva(l, t.g, t.r);
            out.put(Factor ? w + own(l, k, i) : own(l, k, i) - w, col(l, t.g, t.r));
        }
        const float d = Factor ? esubva(t.g) - 1.0f : 0.0f;
        for (std::int32_t m = 1; m <= inner; ++m) {
            const std::int32_t p = mp(T, m);
            const float dx = devfa(p, t.g, t.r) * vfmx(p, t.g, t.r, stage);
            const float va = vfa(mp(6, p), t.g, t.r);
            if constexpr (Factor) {
                out.merge(-(dx * d - d * (devfa(p, t.g, t.r) * va)), col(p, t.g, t.r));
            } else {
                const float dv = devfa(p, t.g, t.r);
                out.merge(-(-(dx * esubva(t.g)) - (1.0f - dv * esubva(t.g)) * va), col(p, t.g, t.r));
            }
        }
    });
}

// 7, pmesx: -VFMX(p, g, r, t) on (p, g, r, t), m over S, p = T(m).  Arrays VFMX.
template <std::int32_t S, std::int32_t T>
inline void shareStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 38, 18, stage)) return;
    const auto vfmx = c.view<4>(1);
    const auto col = out.components({7, 8, 1, 18});
    const std::int64_t inner = n(S);
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        for (std::int32_t m = 1; m <= inner; ++m) {
            const std::int32_t p = mp(T, m);
            out.put(-vfmx(p, t.g, t.r, stage), col(p, t.g, t.r, stage));
        }
    });
}

// 8, del_votax_sct: H(k, i) x 100 on (map_12(k), i).  Arrays H.
inline void shareOfTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto h = c.view<2>(1);
    const auto col = out.components({3, 2});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) { out.put(h(k, i) * 100.0f, col(mp(12, k), i)); });
}

// 9, the member's last variable: VOTAX_SCT(map_12(k), i) x 100 on the row's
// own component (k, i).  Arrays VOTAX_SCT.
inline void taxOfShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto votax = c.view<2>(1);
    const auto col = out.components({12, 2});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) { out.put(votax(mp(12, k), i) * 100.0f, col(k, i)); });
}

// ---- The share family as data ------------------------------------------------------------

// A member of the share family: its equation, the submatrix number of its
// qo routine (the nine follow in the family's order), its arrays A (B and
// C the next two numbers), H, the inner set S with the subset T taking it
// into set 7, and its last variable.
struct ShareMember {
    std::string_view name;
    std::int32_t eqno;
    std::int32_t stno;
    std::int32_t first;
    std::int32_t a;
    std::int32_t h;
    std::int32_t inner;
    std::int32_t into;
    std::int32_t last;
    std::string_view lastName;
};

inline constexpr ShareMember kShareFamily[] = {
    {"o_poweroftsct", 120, 660, 783, 271, 115, 24, 25, 149, "del_shrland_sct"},
    {"o_powerofunsct", 121, 666, 792, 274, 116, 30, 31, 150, "del_shrunsk_sct"},
    {"o_powerofsksct", 122, 672, 801, 277, 117, 29, 29, 151, "del_shrskil_sct"},
    {"o_powerofsct", 123, 678, 810, 280, 118, 11, 11, 152, "del_shrcap_sct"},
};

// The table rows of member N: the equation, then its nine routines.
template <std::size_t N>
constexpr std::array<driver::EquationRow, 10> shareEquation()
{
    constexpr ShareMember m = kShareFamily[N];
    constexpr std::int32_t s = m.inner;
    constexpr std::int32_t t = m.into;
    const std::int32_t f = m.first;
    return {
        driver::equation(m.name, m.stno, m.eqno),
        driver::routine(f, 1, "qo", &shareOutputA, {m.a}),
        driver::mergingRoutine(f + 1, 38, "pfe", &shareEndowments<s, t, false>, {33, 37, 39, 71, 86, 108, m.a, m.a + 1}),
        driver::routine(f + 2, 76, "pinp", &shareInputA, {37, m.a}),
        driver::routine(f + 3, 77, "ao", &shareSector<-1>, {m.a}),
        driver::mergingRoutine(f + 4, 78, "afe", &shareEndowments<s, t, true>, {33, 37, 39, 71, 86, 108, m.a, m.a + 2}),
        driver::routine(f + 5, 80, "ava", &shareSector<-1>, {m.a}),
        driver::routine(f + 6, 133, "pmesx", &shareStagePrices<s, t>, {108}),
        driver::routine(f + 7, 147, "del_votax_sct", &shareOfTax, {m.h}),
        driver::routine(f + 8, m.last, m.lastName, &taxOfShare, {112}),
    };
}

// ---- The first power family: o_poweroftact and o_poweroftgct1 to o_poweroftgct12 ----------

// A member: K (0 for o_poweroftact), its equation, the submatrix number of
// its qo routine, the inner set S of k with the subset taking it into set
// 8 (0: through subsets 12 and 4), the subsets whose first elements give p
// and q (the last argument of VFMX and pmesx, in set 18) and u (the last
// argument of del_shrendw, in set 17), and its arrays H and C.
struct PowerMember {
    std::int32_t k;
    std::string_view name;
    std::int32_t eqno;
    std::int32_t stno;
    std::int32_t first;
    std::int32_t inner;
    std::int32_t sectors;
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t del;
    std::int32_t h;
    std::int32_t c;
};

inline constexpr PowerMember kFirstFamily[] = {
    {0, "o_poweroftact", 125, 697, 831, 12, 0, 39, 41, 42, 120, 171},
    {1, "o_poweroftgct1", 126, 706, 840, 35, 43, 41, 44, 45, 121, 176},
    {2, "o_poweroftgct2", 127, 715, 849, 36, 46, 44, 47, 48, 122, 181},
    {3, "o_poweroftgct3", 128, 724, 858, 37, 49, 47, 50, 51, 123, 186},
    {4, "o_poweroftgct4", 129, 733, 867, 38, 52, 50, 53, 54, 124, 191},
    {5, "o_poweroftgct5", 130, 742, 876, 39, 55, 53, 56, 57, 125, 196},
    {6, "o_poweroftgct6", 131, 751, 885, 40, 58, 56, 59, 60, 126, 201},
    {7, "o_poweroftgct7", 132, 760, 894, 41, 61, 59, 62, 63, 127, 206},
    {8, "o_poweroftgct8", 133, 769, 903, 42, 64, 62, 65, 66, 128, 211},
    {9, "o_poweroftgct9", 134, 778, 912, 43, 67, 65, 68, 69, 129, 216},
    {10, "o_poweroftgct10", 135, 787, 921, 44, 70, 68, 71, 72, 130, 221},
    {11, "o_poweroftgct11", 136, 796, 930, 45, 73, 71, 74, 75, 131, 226},
    {12, "o_poweroftgct12", 137, 802, 939, 46, 76, 74, 38, 40, 132, 231},
};

// The sector g of set 8 of element k of member M's inner set.
template <std::size_t M>
inline std::int32_t powerSector(std::int32_t k)
{
    constexpr std::int32_t t = kFirstFamily[M].sectors;
    if constexpr (t == 0)
        return mp(4, mp(12, k));
    else
        return mp(t, k);
}

// The values of one k of a row (j, i): r = map_1(i), s = map_28(j), g,
// D = D_EVFA(s, g, r), Xp = D x VFMX(s, g, r, p), Xq = D x VFMX(s, g, r, q).
struct PowerTerm {
    std::int32_t g;
    float xp;
    float xq;
};
template <std::size_t M, class V3, class V4>
inline PowerTerm powerTerm(const V3& devfa, const V4& vfmx, std::int32_t k, std::int32_t s, std::int32_t r,
                           std::int32_t p, std::int32_t q)
{
    const std::int32_t g = powerSector<M>(k);
    const float d = devfa(s, g, r);
    return {g, d * vfmx(s, g, r, p), d * vfmx(s, g, r, q)};
}

// p and q, the first elements of the member's subsets P and Q within set 18.
template <std::size_t M>
inline bool powerStages(SubmatrixRows& out, std::int32_t& p, std::int32_t& q)
{
    return fixedIn(out, kFirstFamily[M].lo, 18, p) && fixedIn(out, kFirstFamily[M].hi, 18, q);
}

// Rows (j, i) over (set 28, set 2), i outermost; k over the member's set S
// within each row.

// Why the share blocks are SH x VM over set 12.  SHR_ACT(j, r) and
// SHR_GCTg(j, r) are N / O with N the sum over k of the member's set S of
// VFMX(s, g, r, p) - VFMX(s, g, r, q) and O the sum over k of set 12 of
// VOM(map_10(map_4(map_12(k))), r), the same O for every member; the update
// adds del_shrendw(j, r, u) to the share (an ordinary change).  Its exact
// linearisation, with the percentage changes x of each value:
//   100 O del_shrendw = sum_(k in S) (VFMX_p x_p - VFMX_q x_q)
//                       - SH sum_(k in set 12) VOM_k (pm_k + qo_k).
// The value blocks carry the VFMX terms over S; the pm and qo blocks must
// carry SH x VOM over set 12 and the del_shrendw entry must be 100 O,
// C00171.  The model as written has (SH x 100) x VOM over S and, in the
// groups, C = 100 x VOM over S: a hundred times the terms it balances, over
// the wrong set, so a numeraire rise moved the shares and their changes did
// not add up over subintervals.  o_poweroftact (member 0, S = set 12) needs
// only the factor 100 dropped; members 1 to 12 take the share's terms over
// set 12 and C00171.

// 1 qo and 3 pm: SH x VM on qo or pm (map_10(g), r) for g over set 12, SH =
// H(j, i) and VM = VOM(map_10(g), r); qo subtracts Xp - Xq for g over S:
// member 0 from the same entry (S is set 12), members 1 to 12 merged.
// Arrays VOM, D_EVFA, VFMX, H for qo; VOM, H for pm.
template <std::size_t M, bool Share>
inline void powerOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t p = 0;
    std::int32_t q = 0;
    if constexpr (!Share) {
        if (!powerStages<M>(out, p, q)) return;
    }
    const auto vom = c.view<2>(1);
    const auto h = c.view<2>(Share ? 2 : 4);
    const auto devfa = [&] {
        if constexpr (Share)
            return 0;
        else
            return c.view<3>(2);
    }();
    const auto vfmx = [&] {
        if constexpr (Share)
            return 0;
        else
            return c.view<4>(3);
    }();
    const auto col = out.components({10, 1});
    const std::int64_t outputs = n(12);
    const std::int64_t inner = n(kFirstFamily[M].inner);
    out.rows({28, 2}, [&](std::int32_t j, std::int32_t i) {
        const std::int32_t r = mp(1, i);
        [[maybe_unused]] const std::int32_t s = mp(28, j);
        const float sh = h(j, i);
        for (std::int32_t k = 1; k <= outputs; ++k) {
            const std::int32_t w = mp(10, powerSector<0>(k));
            const float share = sh * vom(w, r);
            if constexpr (!Share && M == 0) {
                const PowerTerm x = powerTerm<M>(devfa, vfmx, k, s, r, p, q);
                out.put(share - (x.xp - x.xq), col(w, r));
            } else {
                out.put(share, col(w, r));
            }
        }
        if constexpr (!Share && M != 0)
            for (std::int32_t k = 1; k <= inner; ++k) {
                const PowerTerm x = powerTerm<M>(devfa, vfmx, k, s, r, p, q);
                out.merge(-(x.xp - x.xq), col(mp(10, x.g), r));
            }
    });
}

// 2 pfe (Factor false) and 6 afe: term 1 over k and l of set 7 on (l, g, r),
// term 2 over k on (s, g, r), merged, with C = SVA(l, g, r), ET = ESUBT(g),
// EV = ESUBVA(g):
//   pfe  (((Xp - Xq) x ET) x C) - ((C x (Xp x EV)) - (C x (Xq x EV)));
//        -((Xq x EV) - (Xp x EV))
//   afe  ((-((Xp - Xq) x ET)) x C) - ((C x (Xq x EV)) - (C x (Xp x EV)));
//        -((Xp x e) - (Xq x e)), e = EV - 1
// Arrays ESUBVA, ESUBT, SVA, D_EVFA, VFMX.
template <std::size_t M, bool Factor>
inline void powerEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t p = 0;
    std::int32_t q = 0;
    if (!powerStages<M>(out, p, q)) return;
    const auto esubva = c.view<1>(1);
    const auto esubt = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto devfa = c.view<3>(4);
    const auto vfmx = c.view<4>(5);
    const auto col = out.components({7, 8, 1});
    const std::int64_t inner = n(kFirstFamily[M].inner);
    const std::int64_t all = n(7);
    out.rows({28, 2}, [&](std::int32_t j, std::int32_t i) {
        const std::int32_t r = mp(1, i);
        const std::int32_t s = mp(28, j);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const PowerTerm x = powerTerm<M>(devfa, vfmx, k, s, r, p, q);
            const float et = esubt(x.g);
            const float ev = esubva(x.g);
            for (std::int32_t l = 1; l <= all; ++l) {
                const float v = sva(l, x.g, r);
                if constexpr (Factor)
                    out.put(((-((x.xp - x.xq) * et)) * v) - ((v * (x.xq * ev)) - (v * (x.xp * ev))), col(l, x.g, r));
                else
                    out.put((((x.xp - x.xq) * et) * v) - ((v * (x.xp * ev)) - (v * (x.xq * ev))), col(l, x.g, r));
            }
        }
        for (std::int32_t k = 1; k <= inner; ++k) {
            const PowerTerm x = powerTerm<M>(devfa, vfmx, k, s, r, p, q);
            const float ev = esubva(x.g);
            if constexpr (Factor) {
                const float e = ev - 1.0f;
                out.merge(-((x.xp * e) - (x.xq * e)), col(s, x.g, r));
            } else {
                out.merge(-((x.xq * ev) - (x.xp * ev)), col(s, x.g, r));
            }
        }
    });
}

// 4 pinp: -((Xp - Xq) x ESUBT(g)) on (g, r); 5 ao and 7 ava (Input false):
// Xp - Xq on (g, r).  Arrays (ESUBT,) D_EVFA, VFMX.
template <std::size_t M, bool Input>
inline void powerSectors(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t p = 0;
    std::int32_t q = 0;
    if (!powerStages<M>(out, p, q)) return;
    constexpr int at = Input ? 2 : 1;
    const auto esubt = [&] {
        if constexpr (Input)
            return c.view<1>(1);
        else
            return 0;
    }();
    const auto devfa = c.view<3>(at);
    const auto vfmx = c.view<4>(at + 1);
    const auto col = out.components({8, 1});
    const std::int64_t inner = n(kFirstFamily[M].inner);
    out.rows({28, 2}, [&](std::int32_t j, std::int32_t i) {
        const std::int32_t r = mp(1, i);
        const std::int32_t s = mp(28, j);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const PowerTerm x = powerTerm<M>(devfa, vfmx, k, s, r, p, q);
            if constexpr (Input)
                out.put(-((x.xp - x.xq) * esubt(x.g)), col(x.g, r));
            else
                out.put(x.xp - x.xq, col(x.g, r));
        }
    });
}

// 8 pmesx: term 1 over k, -VFMX(s, g, r, p) on (s, g, r, p); term 2 over
// k, VFMX(s, g, r, q) on (s, g, r, q), merged where p = q.  Arrays VFMX.
template <std::size_t M>
inline void powerStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t p = 0;
    std::int32_t q = 0;
    if (!powerStages<M>(out, p, q)) return;
    const auto vfmx = c.view<4>(1);
    const auto col = out.components({7, 8, 1, 18});
    const std::int64_t inner = n(kFirstFamily[M].inner);
    out.rows({28, 2}, [&](std::int32_t j, std::int32_t i) {
        const std::int32_t r = mp(1, i);
        const std::int32_t s = mp(28, j);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t g = powerSector<M>(k);
            out.put(-vfmx(s, g, r, p), col(s, g, r, p));
        }
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t g = powerSector<M>(k);
            out.merge(vfmx(s, g, r, q), col(s, g, r, q));
        }
    });
}

// 9 del_shrendw: 100 O = C00171(i) on (j, i, u), one entry a row.  Arrays
// C: member 0's is C00171; a group's C, 100 x VOM over its own set, is
// passed but not read, C00171 (passed to member 0's routine of the same
// variable) taken from the storage.
template <std::size_t M>
inline void powerShift(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t u = 0;
    if (!fixedIn(out, kFirstFamily[M].del, 17, u)) return;
    driver::SetView<float, 1> a;
    if (!storedView(c, out, kFirstFamily[0].c, a)) return;
    const auto col = out.components({28, 2, 17});
    out.rows({28, 2}, [&](std::int32_t j, std::int32_t i) { out.put(a(i), col(j, i, u)); });
}

// The table rows of member M: the equation, then its nine routines.
template <std::size_t M>
constexpr std::array<driver::EquationRow, 10> powerEquation()
{
    constexpr PowerMember m = kFirstFamily[M];
    const std::int32_t f = m.first;
    return {
        driver::equation(m.name, m.stno, m.eqno),
        M == 0 ? driver::routine(f, 1, "qo", &powerOutput<M, false>, {43, 86, 108, m.h})
               : driver::mergingRoutine(f, 1, "qo", &powerOutput<M, false>, {43, 86, 108, m.h}),
        driver::mergingRoutine(f + 1, 38, "pfe", &powerEndowments<M, false>, {33, 37, 71, 86, 108}),
        driver::routine(f + 2, 50, "pm", &powerOutput<M, true>, {43, m.h}),
        driver::routine(f + 3, 76, "pinp", &powerSectors<M, true>, {37, 86, 108}),
        driver::routine(f + 4, 77, "ao", &powerSectors<M, false>, {86, 108}),
        driver::mergingRoutine(f + 5, 78, "afe", &powerEndowments<M, true>, {33, 37, 71, 86, 108}),
        driver::routine(f + 6, 80, "ava", &powerSectors<M, false>, {86, 108}),
        driver::mergingRoutine(f + 7, 133, "pmesx", &powerStagePrices<M>, {108}),
        driver::routine(f + 8, 154, "del_shrendw", &powerShift<M>, {m.c}),
    };
}

// The rows of several parts of a table one after the other: the equations
// of one driver, or the subsets its routines map through.
template <class T, std::size_t... N>
constexpr std::array<T, (N + ...)> joinRows(const std::array<T, N>&... parts)
{
    std::array<T, (N + ...)> all{};
    std::size_t at = 0;
    const auto add = [&](const auto& part) {
        for (const T& r : part) all[at++] = r;
    };
    (add(parts), ...);
    return all;
}

}  // namespace korvane::eqkit
