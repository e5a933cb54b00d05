// tessaly's equation drivers m00016 to m00019 and their submatrix routines:
// the import and income tax ratios, the transport margins, the endowment
// prices and supplies, factor and regional income, the price index and
// utility of a region, the market clearing of traded, imported and endowed
// goods, and the real return, supply and demand prices and nominal GDP of a
// region.
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in increasing number).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.  Index letters follow the
// equations: r, t over set 1 (regions), i over set 2, m over set 3 or 4,
// e over set 6, 10 or 11, j, k over set 7, f over set 10.
#include "programs/tessaly/equations.hpp"

#include <cstdint>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/equationkit.hpp"
#include "programs/tessaly/formulakit.hpp"

namespace tessaly {

namespace {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using driver::SubsetUse;
using eqkit::mapsWithin;
using eqkit::mp;
using kit::n;

// The subsets the routines map through, with the small and big sets they
// were written for.
constexpr SubsetUse kS1{1, 3, 2};     // transport goods in the traded goods
constexpr SubsetUse kS2{2, 4, 2};     // the other traded goods
constexpr SubsetUse kS3{3, 2, 7};     // traded goods in the produced goods
constexpr SubsetUse kS5{5, 6, 8};     // endowments in the demanded inputs
constexpr SubsetUse kS7{7, 8, 9};     // demanded inputs in all goods
constexpr SubsetUse kS9{9, 7, 9};     // produced goods in all goods
constexpr SubsetUse kS10{10, 10, 6};  // mobile endowments in the endowments
constexpr SubsetUse kS11{11, 11, 6};  // sluggish endowments in the endowments

// A traded good i of set 2 as a good of set 9, and a transport good m of
// set 3 likewise; an endowment e of set 6 as a good of set 9.
inline std::int32_t goodOfTraded(std::int32_t i) { return mp(9, mp(3, i)); }
inline std::int32_t goodOfTransport(std::int32_t m) { return goodOfTraded(mp(1, m)); }
inline std::int32_t goodOfEndowment(std::int32_t e) { return mp(7, mp(5, e)); }

template <int Sign>
constexpr float signed1(float v)
{
    return Sign < 0 ? -v : v;
}

// ---- Shared by several equations ---------------------------------------------------

// The column kinds of the routines below that differ only in the variable
// an entry lands on.
enum class Col : char {
    pm,    // pm over (set 9, set 1) at the traded good's good
    tx,    // over (set 2, set 1)
    txs,   // over (set 2, set 1, set 1)
};

// timpratio, regdemprice: rows r; for t in set 1, i in set 2 the weighted
// tax base A(i, t, r) x B(i, t, r), negated for Sign -1, at pm(M9(M3(i)), t),
// tx(i, t) or txs(i, t, r).
template <int Sign, Col C>
void taxBase(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto pm = out.components({9, 1});
    const auto tx = out.components({2, 1});
    const auto txs = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t t = 1; t <= regions; ++t)
            for (std::int32_t i = 1; i <= traded; ++i) {
                const float v = signed1<Sign>(a(i, t, r) * b(i, t, r));
                if constexpr (C == Col::pm)
                    out.put(v, pm(goodOfTraded(i), t));
                else if constexpr (C == Col::tx)
                    out.put(v, tx(i, t));
                else
                    out.put(v, txs(i, t, r));
            }
    });
}

// timpratio, tincratio, regionalincome: the tax-ratio change in percent,
// A(r) x 100 (negated after the product for Sign -1) at r.
template <int Sign>
void taxPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(signed1<Sign>(a(r) * 100.0f), r); });
}

// timpratio, regdemprice, vgdp_r: rows r; for m in set 3, A(m, r) at atm(M1(m)).
void transportShares(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<2>(1);
    const std::int64_t transport = n(3);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t m = 1; m <= transport; ++m) out.put(a(m, r), mp(1, m));
    });
}

// factorincprices, realreturn: rows (e, r) over (set 6, set 1); the
// constant Value at the endowment's good of the region.
template <int Value>
void endowmentPrice(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7})) return;
    const auto col = out.components({9, 1});
    out.rows({6, 1}, [&](std::int32_t e, std::int32_t r) {
        out.putConst(static_cast<float>(Value), col(goodOfEndowment(e), r));
    });
}

// tincratio, factorincome, primfactpr: rows r; for e in set 6,
// A(g, r) at (g, r), g the endowment's good, negated for Sign -1.
template <int Sign>
void endowmentIncome(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7})) return;
    const auto a = c.view<2>(1);
    const auto col = out.components({9, 1});
    const std::int64_t endowments = n(6);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t e = 1; e <= endowments; ++e) {
            const std::int32_t g = goodOfEndowment(e);
            out.put(signed1<Sign>(a(g, r)), col(g, r));
        }
    });
}

// ---- m00016 ------------------------------------------------------------------------------

// trans_demand: rows m over set 3; A(m) at atm(M1(m)).
void transportDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<1>(1);
    out.rows({3}, [&](std::int32_t m) { out.put(a(m), mp(1, m)); });
}

// ptransport: rows m over set 3; for t in set 1, -A(m, t) at the transport
// good's pm of region t.
void transportPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto a = c.view<2>(1);
    const auto col = out.components({9, 1});
    const std::int64_t regions = n(1);
    out.rows({3}, [&](std::int32_t m) {
        for (std::int32_t t = 1; t <= regions; ++t) out.put(-a(m, t), col(goodOfTransport(m), t));
    });
}

// transvces: rows (m, r) over (set 3, set 1); 1 at the transport good's pm.
void transportServices(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto col = out.components({9, 1});
    out.rows({3, 1}, [&](std::int32_t m, std::int32_t r) { out.putConst(1.0f, col(goodOfTransport(m), r)); });
}

// endw_price, pm: rows (f, r) over (set 10, set 1); 1 at the mobile
// endowment's good.
void mobilePrice(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7, 10})) return;
    const auto col = out.components({9, 1});
    out.rows({10, 1}, [&](std::int32_t f, std::int32_t r) {
        out.putConst(1.0f, col(goodOfEndowment(mp(10, f)), r));
    });
}

// endw_price, pmes: rows (f, r); for j in set 7, -A(M10(f), j, r) at (f, j, r).
void mobileSectorPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10})) return;
    const auto a = c.view<3>(1);
    const auto col = out.components({10, 7, 1});
    const std::int64_t sectors = n(7);
    out.rows({10, 1}, [&](std::int32_t f, std::int32_t r) {
        for (std::int32_t j = 1; j <= sectors; ++j) out.put(-a(mp(10, f), j, r), col(f, j, r));
    });
}

// The columns of endw_supply's routines, rows (f, j, r) over (set 10,
// set 7, set 1).
enum class Supply : char {
    pmWeighted,   // -A(M10(f)) at the endowment's pm
    qo,           // -1 at the endowment's qo
    pmes,         // A(M10(f)) on the diagonal of pmes
    slack,        // 1 at endwslack(M10(f), r)
};

template <Supply K>
void mobileSupply(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7, 10})) return;
    const auto good = out.components({9, 1});
    const auto pmes = out.components({10, 7, 1});
    const auto slack = out.components({6, 1});
    [[maybe_unused]] const auto a = K == Supply::pmWeighted || K == Supply::pmes ? c.view<1>(1)
                                                                                  : driver::SetView<float, 1>{};
    out.rows({10, 7, 1}, [&](std::int32_t f, std::int32_t j, std::int32_t r) {
        const std::int32_t e = mp(10, f);
        if constexpr (K == Supply::pmWeighted)
            out.put(-a(e), good(goodOfEndowment(e), r));
        else if constexpr (K == Supply::qo)
            out.putConst(-1.0f, good(goodOfEndowment(e), r));
        else if constexpr (K == Supply::pmes)
            out.put(a(e), pmes(f, j, r));
        else
            out.putConst(1.0f, slack(e, r));
    });
}

// ---- m00017 ------------------------------------------------------------------------------

// regionalincome, y: A(r) - B(r) at r.
void incomeNet(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<1>(2);
    out.rows({1}, [&](std::int32_t r) { out.put(a(r) - b(r), r); });
}

// priceindexreg, pm and pim: rows r; for i in set 2 the quotient
// q = (-(C(r) x A(i, r))) / D(r), D zero giving 1, times 1 - B(i, r) at the
// traded good's pm, or times B(i, r) at pim(i, r).  Arrays A c00034,
// D c00035, B c00063, C c00099; the division is DivNo of the equation.
template <bool Imported, std::int32_t DivNo>
void priceIndexShare(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!Imported && !mapsWithin(out, {3, 9})) return;
    const auto a = c.view<2>(1);
    const auto d = c.view<1>(2);
    const auto b = c.view<2>(3);
    const auto w = c.view<1>(4);
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= traded; ++i) {
            const float q = out.divide(-(w(r) * a(i, r)), d(r), {{"r", 1, r}, {"i", 2, i}}, DivNo);
            if constexpr (Imported)
                out.put(q * b(i, r), pim(i, r));
            else
                out.put(q * (1.0f - b(i, r)), pm(goodOfTraded(i), r));
        }
    });
}

// ---- m00018: mktcltrd_marg and mktcltrd_nmrg --------------------------------------------

// Rows (m, r) over (Small, set 1), Small set 3 through subset 1 or set 4
// through subset 2 into the traded goods: g = Ms(m).
enum class Trade : char { qo, qxs, qds, slack };

template <std::int32_t Subset, std::int32_t Small, Trade K>
void tradeClearing(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 3, 9})) return;
    const auto good = out.components({9, 1});
    const auto byRegion = out.components({2, 1});
    const auto bilateral = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    out.rows({Small, 1}, [&](std::int32_t m, std::int32_t r) {
        const std::int32_t g = mp(Subset, m);
        if constexpr (K == Trade::qo) {
            out.putConst(1.0f, good(goodOfTraded(g), r));
        } else if constexpr (K == Trade::qxs) {
            const auto a = c.view<3>(1);
            for (std::int32_t s = 1; s <= regions; ++s) out.put(-a(g, r, s), bilateral(g, r, s));
        } else if constexpr (K == Trade::qds) {
            const auto a = c.view<2>(1);
            out.put(-a(g, r), byRegion(g, r));
        } else {
            out.putConst(-1.0f, byRegion(g, r));
        }
    });
}

// ---- m00018: mktclimp, rows (i, r) over (set 2, set 1) --------------------------------

// pm and pim: term 1 the own share E(i, r) at the good's own column; term
// 2 for l in set 2 the quotient q = (-(C(i, r) x A(l, r))) / D(r), D zero
// giving 1, times 1 - B(l, r) at pm of l's good, or times B(l, r) at
// pim(l, r), added into term 1 for l = i.  Arrays A c00034, D c00035,
// B c00063, C c00123, E c00238 or c00239.
template <bool Imported, std::int32_t DivNo>
void importShares(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!Imported && !mapsWithin(out, {3, 9})) return;
    const auto a = c.view<2>(1);
    const auto d = c.view<1>(2);
    const auto b = c.view<2>(3);
    const auto w = c.view<2>(4);
    const auto own = c.view<2>(5);
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    const auto col = [&](std::int32_t x, std::int32_t r) { return Imported ? pim(x, r) : pm(goodOfTraded(x), r); };
    const std::int64_t traded = n(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        out.put(own(i, r), col(i, r));
        for (std::int32_t l = 1; l <= traded; ++l) {
            const float q = out.divide(-(w(i, r) * a(l, r)), d(r), {{"r", 1, r}, {"i", 2, i}, {"XX01", 2, l}}, DivNo);
            out.merge(Imported ? q * b(l, r) : q * (1.0f - b(l, r)), col(l, r));
        }
    });
}

// ps and qo: for k in set 7, -(A(i, k, r) x B(k)) or -A(i, k, r) at the
// produced good's column of the region.  Arrays (c00071, c00121) or c00121.
template <bool Weighted>
void importSales(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto col = out.components({9, 1});
    const std::int64_t sectors = n(7);
    if constexpr (Weighted) {
        const auto b = c.view<1>(1);
        const auto a = c.view<3>(2);
        out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
            for (std::int32_t k = 1; k <= sectors; ++k) out.put(-(a(i, k, r) * b(k)), col(mp(9, k), r));
        });
    } else {
        const auto a = c.view<3>(1);
        out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
            for (std::int32_t k = 1; k <= sectors; ++k) out.put(-a(i, k, r), col(mp(9, k), r));
        });
    }
}

// pop: (A(i, r) - 1) x B(i, r) - C(i, r) at r (c00068, c00122, c00123).
void importPopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto b = c.view<2>(2);
    const auto d = c.view<2>(3);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) { out.put((a(i, r) - 1.0f) * b(i, r) - d(i, r), r); });
}

// yp: -(B(i, r) x A(i, r)) at r (c00068, c00122).
void importIncome(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto b = c.view<2>(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) { out.put(-(b(i, r) * a(i, r)), r); });
}

// pp: term 1 for k in set 2 -(C(i, r) x B(i, k, r)) at (k, r); term 2
// -(C(i, r) x A(i)) at (i, r), added into term 1's entry for k = i
// (c00056, c00069, c00122).
void importPrivatePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<3>(2);
    const auto w = c.view<2>(3);
    const auto col = out.components({2, 1});
    const std::int64_t traded = n(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= traded; ++k) out.put(-(w(i, r) * b(i, k, r)), col(k, r));
        out.merge(-(w(i, r) * a(i)), col(i, r));
    });
}

// atpm: B(i, r) x A(i) at (i, r) (c00056, c00122).
void importMarginTech(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<2>(2);
    const auto col = out.components({2, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) { out.put(b(i, r) * a(i), col(i, r)); });
}

// The technology columns of mktclimp's sector sums: k of set 7, (k, r), or
// (i, k, r).
enum class Tech : char { sector, sectorRegion, all };

// aosec, aoall, afsec, afall: for k in set 7, -((A(k) - 1) x B(i, k, r))
// (c00071, c00121).
template <Tech T>
void importTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<3>(2);
    const auto byRegion = out.components({7, 1});
    const auto all = out.components({2, 7, 1});
    const std::int64_t sectors = n(7);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const float v = -((a(k) - 1.0f) * b(i, k, r));
            if constexpr (T == Tech::sector)
                out.put(v, k);
            else if constexpr (T == Tech::sectorRegion)
                out.put(v, byRegion(k, r));
            else
                out.put(v, all(i, k, r));
        }
    });
}

// tfd and tfm: for k in set 7 at (i, k, r), with A c00056, B c00071,
// C c00072, D c00121:
//   tfd  -(((A(i) - B(k)) x D(i, k, r)) x (1 - C(i, k, r)))
//   tfm  (A(i) - (A(i) - B(k)) x C(i, k, r)) x D(i, k, r)
template <bool Imported>
void importTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<1>(2);
    const auto x = c.view<3>(3);
    const auto d = c.view<3>(4);
    const auto col = out.components({2, 7, 1});
    const std::int64_t sectors = n(7);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= sectors; ++k) {
            if constexpr (Imported)
                out.put((a(i) - (a(i) - b(k)) * x(i, k, r)) * d(i, k, r), col(i, k, r));
            else
                out.put(-(((a(i) - b(k)) * d(i, k, r)) * (1.0f - x(i, k, r))), col(i, k, r));
        }
    });
}

// ---- m00018: mktclendwm, rows (e, r) over (set 11, set 1) -------------------------------

// The sluggish endowment e as an endowment of set 6 and as a good.
inline std::int32_t sluggish(std::int32_t e) { return mp(11, e); }

// ps: for k in set 7, -(W(e, k, r) x A(k)) at the produced good's ps
// (c00071, c00124).
void sluggishSales(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto a = c.view<1>(1);
    const auto w = c.view<3>(2);
    const auto col = out.components({9, 1});
    const std::int64_t sectors = n(7);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        for (std::int32_t k = 1; k <= sectors; ++k) out.put(-(w(e, k, r) * a(k)), col(mp(9, k), r));
    });
}

// qo: term 1 the constant 1 at the endowment's good; term 2 for k in set 7
// -W(e, k, r) at the produced good, added into term 1 where the goods meet
// (c00124).
void sluggishOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7, 9, 11})) return;
    const auto w = c.view<3>(1);
    const auto col = out.components({9, 1});
    const std::int64_t sectors = n(7);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        out.putConst(1.0f, col(goodOfEndowment(sluggish(e)), r));
        for (std::int32_t k = 1; k <= sectors; ++k) out.merge(-w(e, k, r), col(mp(9, k), r));
    });
}

// pfe and afeall over (set 6, set 7, set 1), arrays A c00071, F c00075,
// B c00076, W c00124:
//   pfe     1: for k, W(e, k, r) x B(k) at (M11(e), k, r);
//           2: for k, m, -(((B(k) - A(k)) x W(e, k, r)) x F(m, k, r)) at (m, k, r)
//   afeall  1: for k, m, ((B(k) - A(k)) x W(e, k, r)) x F(m, k, r) at (m, k, r);
//           2: for k, -((B(k) - 1) x W(e, k, r)) at (M11(e), k, r)
// term 2 added into term 1 at m = M11(e).
template <bool Shares>
void sluggishEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {11})) return;
    const auto a = c.view<1>(1);
    const auto f = c.view<3>(2);
    const auto b = c.view<1>(3);
    const auto w = c.view<3>(4);
    const auto col = out.components({6, 7, 1});
    const std::int64_t sectors = n(7);
    const std::int64_t endowments = n(6);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        const std::int32_t s = sluggish(e);
        if constexpr (Shares) {
            for (std::int32_t k = 1; k <= sectors; ++k)
                for (std::int32_t m = 1; m <= endowments; ++m)
                    out.put(((b(k) - a(k)) * w(e, k, r)) * f(m, k, r), col(m, k, r));
            for (std::int32_t k = 1; k <= sectors; ++k) out.merge(-((b(k) - 1.0f) * w(e, k, r)), col(s, k, r));
        } else {
            for (std::int32_t k = 1; k <= sectors; ++k) out.put(w(e, k, r) * b(k), col(s, k, r));
            for (std::int32_t k = 1; k <= sectors; ++k)
                for (std::int32_t m = 1; m <= endowments; ++m)
                    out.merge(-(((b(k) - a(k)) * w(e, k, r)) * f(m, k, r)), col(m, k, r));
        }
    });
}

// endwslack: -1 at (M11(e), r) over (set 6, set 1).
void sluggishSlack(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {11})) return;
    const auto col = out.components({6, 1});
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) { out.putConst(-1.0f, col(sluggish(e), r)); });
}

// aosec, aoall, avasec: for k in set 7, -((A(k) - 1) x W(e, k, r)) at k or
// (k, r) (c00071, c00124).
template <bool ByRegion>
void sluggishTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto w = c.view<3>(2);
    const auto col = out.components({7, 1});
    const std::int64_t sectors = n(7);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const float v = -((a(k) - 1.0f) * w(e, k, r));
            out.put(v, ByRegion ? col(k, r) : k);
        }
    });
}

// afecom: term 1 for m in set 6 A(e, m, r) at m; term 2 B(e, r) at M11(e),
// added into term 1 (c00285, c00286).
void sluggishCommodities(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {11})) return;
    const auto a = c.view<3>(1);
    const auto b = c.view<2>(2);
    const std::int64_t endowments = n(6);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        for (std::int32_t m = 1; m <= endowments; ++m) out.put(a(e, m, r), m);
        out.merge(b(e, r), sluggish(e));
    });
}

// afesec: for k in set 7, ((B(k) - A(k)) x S(k, r) - (B(k) - 1)) x W(e, k, r)
// at k (c00071, c00076, c00124, c00264).
void sluggishSectors(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<1>(2);
    const auto w = c.view<3>(3);
    const auto s = c.view<2>(4);
    const std::int64_t sectors = n(7);
    out.rows({11, 1}, [&](std::int32_t e, std::int32_t r) {
        for (std::int32_t k = 1; k <= sectors; ++k)
            out.put(((b(k) - a(k)) * s(k, r) - (b(k) - 1.0f)) * w(e, k, r), k);
    });
}

// ---- m00018: mktclendws, rows (e, k, r) over (set 10, set 7, set 1) ---------------------

// ps and qo: -A(k) or the constant -1 at the produced good (c00071).
template <bool Constant>
void mobileSales(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto col = out.components({9, 1});
    [[maybe_unused]] const auto a = Constant ? driver::SetView<float, 1>{} : c.view<1>(1);
    out.rows({10, 7, 1}, [&](std::int32_t, std::int32_t k, std::int32_t r) {
        if constexpr (Constant)
            out.putConst(-1.0f, col(mp(9, k), r));
        else
            out.put(-a(k), col(mp(9, k), r));
    });
}

// The columns of mktclendws's endowment routines: (m, k, r) over (set 6,
// set 7, set 1), or m of set 6 alone.
enum class Endow : char { all, commodity };

// pfe: 1: B(k) at (M10(e), k, r); 2: for m, -((B(k) - A(k)) x F(m, k, r)).
// afecom, afeall: 1: for m, (B(k) - A(k)) x F(m, k, r); 2: -(B(k) - 1) at
// M10(e); term 2 added into term 1 at m = M10(e) (c00071, c00075, c00076).
template <bool Shares, Endow K>
void mobileEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10})) return;
    const auto a = c.view<1>(1);
    const auto f = c.view<3>(2);
    const auto b = c.view<1>(3);
    const auto all = out.components({6, 7, 1});
    const auto col = [&](std::int32_t m, std::int32_t k, std::int32_t r) {
        return K == Endow::all ? all(m, k, r) : static_cast<std::int64_t>(m);
    };
    const std::int64_t endowments = n(6);
    out.rows({10, 7, 1}, [&](std::int32_t e, std::int32_t k, std::int32_t r) {
        const std::int32_t own = mp(10, e);
        if constexpr (Shares) {
            for (std::int32_t m = 1; m <= endowments; ++m) out.put((b(k) - a(k)) * f(m, k, r), col(m, k, r));
            out.merge(-(b(k) - 1.0f), col(own, k, r));
        } else {
            out.put(b(k), col(own, k, r));
            for (std::int32_t m = 1; m <= endowments; ++m) out.merge(-((b(k) - a(k)) * f(m, k, r)), col(m, k, r));
        }
    });
}

// The columns of mktclendws's technology routines: k, r or (k, r).
enum class Place : char { sector, region, sectorRegion };

// aosec, aoreg, aoall, avasec, avareg: -(A(k) - 1) (c00071).
template <Place P>
void mobileTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto col = out.components({7, 1});
    out.rows({10, 7, 1}, [&](std::int32_t, std::int32_t k, std::int32_t r) {
        const float v = -(a(k) - 1.0f);
        out.put(v, P == Place::sector ? k : P == Place::region ? r : col(k, r));
    });
}

// afesec, afereg: (B(k) - A(k)) x S(k, r) - (B(k) - 1) at k or r
// (c00071, c00076, c00264).
template <Place P>
void mobileSectorShares(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    const auto b = c.view<1>(2);
    const auto s = c.view<2>(3);
    out.rows({10, 7, 1}, [&](std::int32_t, std::int32_t k, std::int32_t r) {
        out.put((b(k) - a(k)) * s(k, r) - (b(k) - 1.0f), P == Place::sector ? k : r);
    });
}

// ---- m00019 ------------------------------------------------------------------------------

// regsuprice, pm: rows i; term 1 for j in set 2 A(j, i) at j's good; term 2
// for j in set 3 -C(j, i) at the transport good's, added into term 1
// (c00029, c00337).
void supplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto t = c.view<2>(1);
    const auto a = c.view<2>(2);
    const auto col = out.components({9, 1});
    const std::int64_t traded = n(2);
    const std::int64_t transport = n(3);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t j = 1; j <= traded; ++j) out.put(a(j, i), col(goodOfTraded(j), i));
        for (std::int32_t j = 1; j <= transport; ++j) out.merge(-t(j, i), col(goodOfTransport(j), i));
    });
}

// vgdp_r, pm: rows i; 1: for j in set 3 -T(j, i) at the transport good's;
// 2: for j in set 2 V(j, i) at j's good; 3: for j in set 1, k in set 2
// A(k, j, i) x B(k, j, i) at k's good of region j; 2 and 3 added in
// (c00026, c00029, c00096, c00339).
void gdpPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1, 3, 9})) return;
    const auto a = c.view<3>(1);
    const auto t = c.view<2>(2);
    const auto b = c.view<3>(3);
    const auto v = c.view<2>(4);
    const auto col = out.components({9, 1});
    const std::int64_t regions = n(1);
    const std::int64_t traded = n(2);
    const std::int64_t transport = n(3);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t j = 1; j <= transport; ++j) out.put(-t(j, i), col(goodOfTransport(j), i));
        for (std::int32_t j = 1; j <= traded; ++j) out.merge(v(j, i), col(goodOfTraded(j), i));
        for (std::int32_t j = 1; j <= regions; ++j)
            for (std::int32_t k = 1; k <= traded; ++k) out.merge(a(k, j, i) * b(k, j, i), col(goodOfTraded(k), j));
    });
}

// vgdp_r, pim: rows i; for k in set 2, B(k, i) x A(k, i) at (k, i)
// (c00063, c00175).
void gdpImports(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto b = c.view<2>(2);
    const auto col = out.components({2, 1});
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t k = 1; k <= traded; ++k) out.put(b(k, i) * a(k, i), col(k, i));
    });
}

// vgdp_r, qxs: rows i; 1: for j in set 1, k in set 2 -B(k, i, j) at
// (k, i, j); 2: the same loops, A(k, j, i) at (k, j, i), added in where
// j = i (c00026, c00027).
void gdpTrade(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto col = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t j = 1; j <= regions; ++j)
            for (std::int32_t k = 1; k <= traded; ++k) out.put(-b(k, i, j), col(k, i, j));
        for (std::int32_t j = 1; j <= regions; ++j)
            for (std::int32_t k = 1; k <= traded; ++k) out.merge(a(k, j, i), col(k, j, i));
    });
}

// vgdp_r, tx: rows i; 1: for k in set 1, l in set 2 -(A(l, k, i) x
// B(l, k, i)) at (l, k); 2: for l, V(l, i) at (l, i), added in where k = i
// (c00026, c00096, c00340).
void gdpTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto v = c.view<2>(3);
    const auto col = out.components({2, 1});
    const std::int64_t regions = n(1);
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t k = 1; k <= regions; ++k)
            for (std::int32_t l = 1; l <= traded; ++l) out.put(-(a(l, k, i) * b(l, k, i)), col(l, k));
        for (std::int32_t l = 1; l <= traded; ++l) out.merge(v(l, i), col(l, i));
    });
}

// vgdp_r, txs: rows i; 1: for k in set 1, l in set 2 -(A(l, k, i) x
// B(l, k, i)) at (l, k, i); 2: the same loops, C(l, i, k) at (l, i, k),
// added in where k = i (c00026, c00027, c00096).
void gdpBilateralTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<3>(1);
    const auto t = c.view<3>(2);
    const auto b = c.view<3>(3);
    const auto col = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    const std::int64_t traded = n(2);
    out.rows({1}, [&](std::int32_t i) {
        for (std::int32_t k = 1; k <= regions; ++k)
            for (std::int32_t l = 1; l <= traded; ++l) out.put(-(a(l, k, i) * b(l, k, i)), col(l, k, i));
        for (std::int32_t k = 1; k <= regions; ++k)
            for (std::int32_t l = 1; l <= traded; ++l) out.merge(t(l, i, k), col(l, i, k));
    });
}

// ---- The drivers' tables ----------------------------------------------------------------

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;

constexpr EquationRow kM00016[] = {
    equation("timpratio", 401, 61),
    routine(579, 5, "pm", &taxBase<-1, Col::pm>, {54, 96}),
    simple(580, 25, 54, {2, 1, 1}),
    simple(581, 29, 55, {1}),
    routine(582, 50, "del_taxrimp", &taxPercent<+1>, {38}),
    routine(583, 100, "tx", &taxBase<+1, Col::tx>, {54, 96}),
    routine(584, 101, "txs", &taxBase<+1, Col::txs>, {54, 96}),
    simple(585, 102, 372, {2, 1}),
    simple(586, 103, 25, {2, 1, 1}),
    routine(587, 107, "atm", &transportShares, {373}),
    simple(588, 108, 374, {2, 1}),
    simple(589, 109, 375, {1, 1}),
    simple(590, 110, 376, {1}),
    simple(591, 114, 377, {3, 1}),
    equation("trans_demand", 429, 63),
    simple(592, 25, 91, {3, 2, 1, 1}),
    routine(593, 107, "atm", &transportDemand, {356}),
    simple(594, 108, 357, {3, 2}),
    simple(595, 109, 358, {3, 1}),
    simple(596, 110, 359, {3, 1}),
    constantEntry(597, 113),
    equation("ptransport", 433, 64),
    routine(598, 5, "pm", &transportPrice, {92}),
    constantEntry(599, 114),
    equation("transvces", 441, 67),
    routine(600, 5, "pm", &transportServices, {}),
    constantEntry(601, 28),
    constantEntry(602, 113),
    constantEntry(603, 114),
    equation("factorincprices", 459, 69),
    routine(604, 5, "pm", &endowmentPrice<-1>, {}),
    routine(605, 13, "ps", &endowmentPrice<+1>, {}),
    routine(606, 40, "to", &endowmentPrice<-1>, {}),
    equation("tincratio", 462, 70),
    routine(607, 5, "pm", &endowmentIncome<-1>, {50}),
    routine(608, 14, "qo", &endowmentIncome<-1>, {50}),
    simple(609, 29, 101, {1}),
    routine(610, 40, "to", &endowmentIncome<+1>, {31}),
    routine(611, 51, "del_taxrinc", &taxPercent<+1>, {38}),
    equation("endw_price", 465, 71),
    routine(612, 5, "pm", &mobilePrice, {}),
    routine(613, 21, "pmes", &mobileSectorPrices, {102}),
    equation("endw_supply", 468, 72),
    routine(614, 5, "pm", &mobileSupply<Supply::pmWeighted>, {103}),
    routine(615, 14, "qo", &mobileSupply<Supply::qo>, {}),
    routine(616, 21, "pmes", &mobileSupply<Supply::pmes>, {103}),
    constantEntry(617, 31),
    routine(618, 32, "endwslack", &mobileSupply<Supply::slack>, {}),
    equation("factorincome", 472, 73),
    routine(619, 5, "pm", &endowmentIncome<-1>, {33}),
    routine(620, 14, "qo", &endowmentIncome<-1>, {33}),
    simple(621, 22, 24, {1}),
    simple(622, 23, 24, {1}),
    simple(623, 119, 104, {1}),
    equation("dindtaxratio", 0, 74),
    constantEntry(624, 44),
    constantEntry(625, 45),
    constantEntry(626, 46),
    constantEntry(627, 47),
    constantEntry(628, 48),
    constantEntry(629, 49),
    constantEntry(630, 50),
    constantEntry(631, 120),
};

constexpr EquationRow kM00017[] = {
    equation("dtaxratio", 0, 75),
    constantEntry(632, 44),
    constantEntry(633, 45),
    constantEntry(634, 46),
    constantEntry(635, 47),
    constantEntry(636, 48),
    constantEntry(637, 49),
    constantEntry(638, 50),
    constantEntry(639, 51),
    constantEntry(640, 121),
    equation("regionalincome", 480, 76),
    routine(641, 29, "y", &incomeNet, {38, 105}),
    simple(642, 119, 104, {1}),
    routine(643, 120, "del_indtaxr", &taxPercent<-1>, {38}),
    simple(644, 122, 38, {1}),
    equation("dparav", 0, 77),
    simple(645, 116, 98, {1}),
    simple(646, 117, 99, {1}),
    simple(647, 118, 100, {1}),
    constantEntry(648, 123),
    equation("utilitelastic", 0, 78),
    simple(649, 37, 98, {1}),
    constantEntry(650, 115),
    constantEntry(651, 123),
    equation("privconsexp", 0, 79),
    constantEntry(652, 29),
    constantEntry(653, 37),
    constantEntry(654, 38),
    constantEntry(655, 115),
    constantEntry(656, 116),
    equation("govconsexp", 0, 80),
    constantEntry(657, 29),
    constantEntry(658, 34),
    constantEntry(659, 115),
    constantEntry(660, 117),
    equation("saving", 0, 81),
    constantEntry(661, 1),
    constantEntry(662, 2),
    constantEntry(663, 29),
    constantEntry(664, 115),
    constantEntry(665, 118),
    equation("priceindexreg", 488, 82),
    simple(666, 1, 100, {1}),
    routine(667, 5, "pm", &priceIndexShare<false, 1>, {34, 35, 63, 99}),
    routine(668, 8, "pim", &priceIndexShare<true, 2>, {34, 35, 63, 99}),
    simple(669, 36, 98, {1}),
    constantEntry(670, 124),
    equation("utility", 515, 83),
    routine(671, 29, "y", &eqkit::numeratorOver<-1, 1>, {107}),
    routine(672, 30, "pop", &eqkit::numeratorOver<1, 2>, {107}),
    routine(673, 116, "dppriv", &eqkit::minusLogTimes<1>, {108, 111}),
    routine(674, 117, "dpgov", &eqkit::minusLogTimes<2>, {109, 112}),
    routine(675, 118, "dpsave", &eqkit::minusLogTimes<3>, {110, 113}),
    routine(676, 124, "p", &eqkit::numeratorOver<1, 3>, {107}),
    constantEntry(677, 125),
    constantEntry(678, 127),
    equation("distparsum", 0, 84),
    simple(679, 116, 108, {1}),
    simple(680, 117, 109, {1}),
    simple(681, 118, 110, {1}),
    simple(682, 126, 106, {1}),
};

constexpr EquationRow kM00018[] = {
    equation("mktcldom", 0, 85),
    simple(683, 4, 116, {2, 1}),
    simple(684, 10, 115, {2, 1}),
    simple(685, 18, 114, {2, 7, 1}),
    constantEntry(686, 128),
    equation("mktcltrd_marg", 532, 86),
    routine(687, 14, "qo", &tradeClearing<1, 3, Trade::qo>, {}),
    routine(688, 25, "qxs", &tradeClearing<1, 3, Trade::qxs>, {119}),
    simple(689, 28, 118, {3, 1}),
    routine(690, 128, "qds", &tradeClearing<1, 3, Trade::qds>, {117}),
    routine(691, 129, "tradslack", &tradeClearing<1, 3, Trade::slack>, {}),
    equation("mktcltrd_nmrg", 533, 87),
    routine(692, 14, "qo", &tradeClearing<2, 4, Trade::qo>, {}),
    routine(693, 25, "qxs", &tradeClearing<2, 4, Trade::qxs>, {119}),
    routine(694, 128, "qds", &tradeClearing<2, 4, Trade::qds>, {117}),
    routine(695, 129, "tradslack", &tradeClearing<2, 4, Trade::slack>, {}),
    equation("mktclimp", 542, 88),
    mergingRoutine(696, 5, "pm", &importShares<false, 1>, {34, 35, 63, 123, 238}),
    mergingRoutine(697, 8, "pim", &importShares<true, 2>, {34, 35, 63, 123, 239}),
    routine(698, 13, "ps", &importSales<true>, {71, 121}),
    routine(699, 14, "qo", &importSales<false>, {121}),
    routine(700, 30, "pop", &importPopulation, {68, 122, 123}),
    simple(701, 35, 123, {2, 1}),
    routine(702, 38, "yp", &importIncome, {68, 122}),
    constantEntry(703, 41),
    mergingRoutine(704, 56, "pp", &importPrivatePrices, {56, 69, 122}),
    routine(705, 62, "atpm", &importMarginTech, {56, 122}),
    routine(706, 72, "aosec", &importTechnology<Tech::sector>, {71, 121}),
    simple(707, 73, 240, {2, 1}),
    routine(708, 74, "aoall", &importTechnology<Tech::sectorRegion>, {71, 121}),
    simple(709, 78, 240, {2, 1}),
    routine(710, 79, "afsec", &importTechnology<Tech::sector>, {71, 121}),
    simple(711, 80, 240, {2, 1}),
    routine(712, 81, "afall", &importTechnology<Tech::all>, {71, 121}),
    routine(713, 82, "tfd", &importTaxes<false>, {56, 71, 72, 121}),
    routine(714, 83, "tfm", &importTaxes<true>, {56, 71, 72, 121}),
    equation("mktclendwm", 545, 89),
    routine(715, 13, "ps", &sluggishSales, {71, 124}),
    mergingRoutine(716, 14, "qo", &sluggishOutput, {124}),
    mergingRoutine(717, 15, "pfe", &sluggishEndowments<false>, {71, 75, 76, 124}),
    routine(718, 32, "endwslack", &sluggishSlack, {}),
    routine(719, 72, "aosec", &sluggishTechnology<false>, {71, 124}),
    simple(720, 73, 284, {11, 1}),
    routine(721, 74, "aoall", &sluggishTechnology<true>, {71, 124}),
    routine(722, 75, "avasec", &sluggishTechnology<false>, {71, 124}),
    simple(723, 76, 284, {11, 1}),
    mergingRoutine(724, 85, "afecom", &sluggishCommodities, {285, 286}),
    routine(725, 86, "afesec", &sluggishSectors, {71, 76, 124, 264}),
    simple(726, 87, 287, {11, 1}),
    mergingRoutine(727, 88, "afeall", &sluggishEndowments<true>, {71, 75, 76, 124}),
    equation("mktclendws", 546, 90),
    routine(728, 13, "ps", &mobileSales<false>, {71}),
    routine(729, 14, "qo", &mobileSales<true>, {}),
    mergingRoutine(730, 15, "pfe", &mobileEndowments<false, Endow::all>, {71, 75, 76}),
    constantEntry(731, 31),
    routine(732, 72, "aosec", &mobileTechnology<Place::sector>, {71}),
    routine(733, 73, "aoreg", &mobileTechnology<Place::region>, {71}),
    routine(734, 74, "aoall", &mobileTechnology<Place::sectorRegion>, {71}),
    routine(735, 75, "avasec", &mobileTechnology<Place::sector>, {71}),
    routine(736, 76, "avareg", &mobileTechnology<Place::region>, {71}),
    mergingRoutine(737, 85, "afecom", &mobileEndowments<true, Endow::commodity>, {71, 75, 76}),
    routine(738, 86, "afesec", &mobileSectorShares<Place::sector>, {71, 76, 264}),
    routine(739, 87, "afereg", &mobileSectorShares<Place::region>, {71, 76, 264}),
    mergingRoutine(740, 88, "afeall", &mobileEndowments<true, Endow::all>, {71, 75, 76}),
};

constexpr EquationRow kM00019[] = {
    equation("walras_s", 0, 91),
    constantEntry(741, 42),
    constantEntry(742, 43),
    constantEntry(743, 130),
    equation("walras_d", 0, 92),
    simple(744, 1, 8, {1}),
    simple(745, 2, 8, {1}),
    simple(746, 131, 59, {}),
    equation("walras", 0, 93),
    constantEntry(747, 130),
    constantEntry(748, 131),
    constantEntry(749, 132),
    equation("realreturn", 567, 94),
    routine(750, 5, "pm", &endowmentPrice<-1>, {}),
    constantEntry(751, 36),
    constantEntry(752, 137),
    equation("primfactpr", 571, 95),
    routine(753, 5, "pm", &endowmentIncome<-1>, {33}),
    simple(754, 138, 129, {1}),
    equation("primfactprwld", 0, 96),
    simple(755, 138, 129, {1}),
    simple(756, 139, 130, {}),
    equation("regsuprice", 577, 97),
    mergingRoutine(757, 5, "pm", &supplyPrice, {29, 337}),
    simple(758, 100, 338, {2, 1}),
    simple(759, 101, 27, {2, 1, 1}),
    simple(760, 140, 126, {1}),
    equation("regdemprice", 579, 98),
    routine(761, 5, "pm", &taxBase<-1, Col::pm>, {26, 96}),
    routine(762, 100, "tx", &taxBase<+1, Col::tx>, {26, 96}),
    routine(763, 101, "txs", &taxBase<+1, Col::txs>, {26, 96}),
    routine(764, 107, "atm", &transportShares, {378}),
    simple(765, 108, 379, {2, 1}),
    simple(766, 109, 380, {1, 1}),
    simple(767, 110, 381, {1}),
    simple(768, 114, 382, {3, 1}),
    simple(769, 141, 128, {1}),
    equation("toteq", 0, 99),
    constantEntry(770, 140),
    constantEntry(771, 141),
    constantEntry(772, 142),
    equation("vgdp_r", 585, 100),
    mergingRoutine(773, 5, "pm", &gdpPrices, {26, 29, 96, 339}),
    routine(774, 8, "pim", &gdpImports, {63, 175}),
    simple(775, 23, 57, {1}),
    mergingRoutine(776, 25, "qxs", &gdpTrade, {26, 27}),
    simple(777, 28, 29, {3, 1}),
    simple(778, 30, 193, {1}),
    simple(779, 35, 174, {1}),
    simple(780, 38, 194, {1}),
    simple(781, 56, 195, {2, 1}),
    simple(782, 94, 57, {1}),
    mergingRoutine(783, 100, "tx", &gdpTaxes, {26, 96, 340}),
    mergingRoutine(784, 101, "txs", &gdpBilateralTaxes, {26, 27, 96}),
    routine(785, 107, "atm", &transportShares, {383}),
    simple(786, 108, 384, {2, 1}),
    simple(787, 109, 385, {1, 1}),
    simple(788, 110, 386, {1}),
    simple(789, 114, 387, {3, 1}),
    simple(790, 143, 131, {1}),
};

constexpr SubsetUse kSubsetsM00016[] = {kS1, kS3, kS5, kS7, kS9, kS10};
constexpr SubsetUse kSubsetsM00017[] = {kS3, kS9};
constexpr SubsetUse kSubsetsM00018[] = {kS1, kS2, kS3, kS5, kS7, kS9, kS10, kS11};
constexpr SubsetUse kSubsetsM00019[] = {kS1, kS3, kS5, kS7, kS9};

}  // namespace

const driver::EquationDriver& m00016Table()
{
    static const driver::EquationDriver d{"M00016", kM00016, kSubsetsM00016};
    return d;
}

const driver::EquationDriver& m00017Table()
{
    static const driver::EquationDriver d{"M00017", kM00017, kSubsetsM00017};
    return d;
}

const driver::EquationDriver& m00018Table()
{
    static const driver::EquationDriver d{"M00018", kM00018, kSubsetsM00018};
    return d;
}

const driver::EquationDriver& m00019Table()
{
    static const driver::EquationDriver d{"M00019", kM00019, kSubsetsM00019};
    return d;
}

}  // namespace tessaly
