// korvane's equation drivers m00015 to m00018 and their submatrix routines:
// utility to rorglobal (m00015), globalinv to phhldindex (m00016), the
// regional GDP and trade values vgdp_r to vwldex (m00017) and the trade
// price and quantity indices vwldout to qwldout (m00018).
//
// A routine is its loop nest alone; the frame (driver/gensubmatrix.hpp)
// sets the context, checks, hands each row to pqanz2 and reads past the
// records.  Routines the model computes the same way are one family
// function with a one-line member per routine; the arrays a routine reads
// are those its table row passes, by their position in the row.  All
// arithmetic is single precision in the order the model writes it; a minus
// before a product flips the product's sign.
#include "programs/korvane/equations.hpp"

#include <cstdint>
#include <string_view>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"

namespace korvane {

namespace {

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubmatrixCall;
using driver::SubmatrixRows;
using driver::SubsetUse;
using i32 = std::int32_t;

using eqkit::commodityOfEndowment;
using eqkit::commodityOfGood;
using eqkit::mp;
using eqkit::n;

// A margin good m of set 4 as a traded good of set 3 (subset 2).
i32 marginGood(i32 m) { return mp(2, m); }

// ---- m00015: utility to rorglobal -------------------------------------------

// utility, pop: -((-GOVEXP(r)) - SAVE(r)) on pop(r).
void utilityPopulation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto SAVE = c.view<1>(1);
    const auto GOVEXP = c.view<1>(2);
    out.rows({1}, [&](i32 r) { out.put(-((-GOVEXP(r)) - SAVE(r)), r); });
}

// govertu: the government's spending share of good i, VGA(i,r) / GOVEXP(r),
// times its domestic part (1 - GMSHR) on pm or its imported part GMSHR on
// pim.  The division is the equation's first (pm) or second (pim).
enum class Source { domestic, imported };
void governmentShare(SubmatrixCall& c, SubmatrixRows& out, Source source, i32 divNo)
{
    const auto VGA = c.view<2>(1);
    const auto GOVEXP = c.view<1>(2);
    const auto GMSHR = c.view<2>(3);
    const auto pm = out.components({10, 1});
    const auto pim = out.components({3, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 i = 1; i <= n(3); ++i) {
            const float q = out.divide(VGA(i, r), GOVEXP(r), {{"r", 1, r}, {"i", 3, i}}, divNo);
            if (source == Source::domestic)
                out.put(q * (1.0f - GMSHR(i, r)), pm(commodityOfGood(i), r));
            else
                out.put(q * GMSHR(i, r), pim(i, r));
        }
    });
}

// privateu, up: minus the consumption-weighted income parameter,
// SUM(i, CONSHR(i,r) * INCPAR(i,r)), on up(r).
void privateUtility(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto INCPAR = c.view<2>(1);
    const auto CONSHR = c.view<2>(2);
    out.rows({1}, [&](i32 r) {
        const float s = driver::sum(n(3), [&](i32 i) { return CONSHR(i, r) * INCPAR(i, r); });
        out.put(-s, r);
    });
}

// pcomprice, pm: -(1 - PMSHR(i,r)) on pm(i, r), rows (i, r).
void compositePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto PMSHR = c.view<2>(1);
    const auto pm = out.components({10, 1});
    out.rows({3, 1}, [&](i32 i, i32 r) { out.put(-(1.0f - PMSHR(i, r)), pm(commodityOfGood(i), r)); });
}

// endw_price, pm: 1 on the endowment's price, rows (j, r).
void endowmentPrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto pm = out.components({10, 1});
    out.rows({7, 1}, [&](i32 j, i32 r) { out.putConst(1.0f, pm(commodityOfEndowment(j), r)); });
}

// endw_supply, rows (j, k, r), one entry on the endowment's qo or pm: the
// constant -1 (qo) or -ETRAE(j) (pm).
void endowmentSupplyQuantity(SubmatrixCall&, SubmatrixRows& out)
{
    const auto qo = out.components({10, 1});
    out.rows({7, 8, 1}, [&](i32 j, i32, i32 r) { out.putConst(-1.0f, qo(commodityOfEndowment(j), r)); });
}
void endowmentSupplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto ETRAE = c.view<1>(1);
    const auto pm = out.components({10, 1});
    out.rows({7, 8, 1}, [&](i32 j, i32, i32 r) { out.put(-ETRAE(j), pm(commodityOfEndowment(j), r)); });
}

// kapsvces, kaprental, capgoods, prcgoods: the share of commodity h's value
// of output in a regional total, -VOA(P(h), r) / D(r), on qo or ps(P(h), r).
// The capital endowments (set 11, P = subsets 11, 6, 8) share in their own
// total D(r), the capital goods (set 6, P = subsets 5, 10) in REGINV(r).
// D(r) depends on r alone: it is summed once per row, the same sum as for
// every entry.
i32 capitalEndowment(i32 h) { return commodityOfEndowment(mp(11, h)); }
i32 capitalGood(i32 h) { return mp(10, mp(5, h)); }

void capitalShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VOA = c.view<2>(1);
    const auto v = out.components({10, 1});
    out.rows({1}, [&](i32 r) {
        const float total = driver::sum(n(11), [&](i32 g) { return VOA(capitalEndowment(g), r); });
        for (i32 h = 1; h <= n(11); ++h) {
            const i32 p = capitalEndowment(h);
            out.put(out.divide(-VOA(p, r), total, {{"r", 1, r}, {"h", 11, h}}, 1), v(p, r));
        }
    });
}
void capitalGoodsShare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VOA = c.view<2>(1);
    const auto REGINV = c.view<1>(2);
    const auto v = out.components({10, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 h = 1; h <= n(6); ++h) {
            const i32 p = capitalGood(h);
            out.put(out.divide(-VOA(p, r), REGINV(r), {{"r", 1, r}, {"h", 6, h}}, 1), v(p, r));
        }
    });
}

// rorglobal: gross investment and the capital stock over net investment,
// ((1 - RORDELTA) * REGINV(r)) / NETINV(r) on qcgds (the equation's first
// division) and -((1 - RORDELTA) * VDEP(r)) / NETINV(r) on kb (its second);
// -(1 - RORDELTA) on globalcgds.
void rorGlobalInvestment(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto RORDELTA = c.view<1>(1);
    const auto REGINV = c.view<1>(2);
    const auto NETINV = c.view<1>(3);
    out.rows({1}, [&](i32 r) {
        out.put(out.divide((1.0f - RORDELTA(1)) * REGINV(r), NETINV(r), {{"r", 1, r}}, 1), r);
    });
}
void rorGlobalCapital(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VDEP = c.view<1>(1);
    const auto RORDELTA = c.view<1>(2);
    const auto NETINV = c.view<1>(3);
    out.rows({1}, [&](i32 r) {
        out.put(out.divide(-((1.0f - RORDELTA(1)) * VDEP(r)), NETINV(r), {{"r", 1, r}}, 2), r);
    });
}
void rorGlobalWorld(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto RORDELTA = c.view<1>(1);
    out.rows({1}, [&](i32) { out.put(-(1.0f - RORDELTA(1)), 1); });
}

// ---- m00016: globalinv to phhldindex ----------------------------------------

// globalinv and pricgds, one row: each region's term over the world's gross
// investment GLOBINV, on the variable's component r.  `dividend` forms the
// term of region r from the arrays; GLOBINV is the array passed last.
template <class F>
void overGlobalInvestment(SubmatrixRows& out, const driver::SetView<float, 1>& GLOBINV, i32 divNo, F&& dividend)
{
    out.row(1, [&] {
        for (i32 r = 1; r <= n(1); ++r) out.put(out.divide(dividend(r), GLOBINV(1), {{"r", 1, r}}, divNo), r);
    });
}
void globalGrossInvestment(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto RORDELTA = c.view<1>(1), REGINV = c.view<1>(2);
    overGlobalInvestment(out, c.view<1>(3), 1, [&](i32 r) { return -(RORDELTA(1) * REGINV(r)); });
}
void globalDepreciation(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VDEP = c.view<1>(1), RORDELTA = c.view<1>(2);
    overGlobalInvestment(out, c.view<1>(3), 2, [&](i32 r) { return RORDELTA(1) * VDEP(r); });
}
void globalNetInvestment(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto RORDELTA = c.view<1>(1), NETINV = c.view<1>(2);
    overGlobalInvestment(out, c.view<1>(3), 3, [&](i32 r) { return -((1.0f - RORDELTA(1)) * NETINV(r)); });
}
void capitalGoodsPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto NETINV = c.view<1>(1);
    overGlobalInvestment(out, c.view<1>(2), 1, [&](i32 r) { return -NETINV(r); });
}

// globalinv, rorg: 1 - RORDELTA, one row, one entry.
void globalRateOfReturn(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto RORDELTA = c.view<1>(1);
    out.row(1, [&] { out.put(1.0f - RORDELTA(1), 1); });
}

// ptransport, pm: -VTSUPPSHR(m, r) on the margin good's price in region r,
// rows m.
void transportPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VTSUPPSHR = c.view<2>(1);
    const auto pm = out.components({10, 1});
    out.rows({4}, [&](i32 m) {
        const i32 p = commodityOfGood(marginGood(m));
        for (i32 r = 1; r <= n(1); ++r) out.put(-VTSUPPSHR(m, r), pm(p, r));
    });
}

// transtechange, atm: -1 on the margin good's technical change, rows
// (m, c, d, s).
void transportTechnology(SubmatrixCall&, SubmatrixRows& out)
{
    out.rows({4, 3, 1, 1}, [&](i32 m, i32, i32, i32) { out.putConst(-1.0f, marginGood(m)); });
}

// transvces, rows (m, r): 1 on the margin good's supply qst(m, r) or its
// price pm(m, r).
void transportSupply(SubmatrixCall&, SubmatrixRows& out)
{
    const auto qst = out.components({3, 1});
    out.rows({4, 1}, [&](i32 m, i32 r) { out.putConst(1.0f, qst(marginGood(m), r)); });
}
void transportSupplyPrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto pm = out.components({10, 1});
    out.rows({4, 1}, [&](i32 m, i32 r) { out.putConst(1.0f, pm(commodityOfGood(marginGood(m)), r)); });
}

// regsuprice, pm: C00154(i, r) on pm(i, r), rows r.
void supplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto C00154 = c.view<2>(1);
    const auto pm = out.components({10, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 i = 1; i <= n(3); ++i) out.put(C00154(i, r), pm(commodityOfGood(i), r));
    });
}

// The value of the imports of good i from r into s, VIWS(i, r, s), times a
// share of it (FOBSHR or TRNSHR), with or without a minus, on one of four
// variables: pm(i, r), txs(i, r, s), tx(i, r) or ptrans(i, r, s).
enum class Sign { plus, minus };
enum class Target { pm, txs, tx, ptrans };

struct Imports {
    driver::SetView<float, 3> VIWS, share;
    Sign sign;
    Target target;
    driver::Components<2> pm, tx;
    driver::Components<3> txs;

    Imports(SubmatrixCall& c, SubmatrixRows& out, Sign sg, Target t)
        : VIWS(c.view<3>(1)),
          share(c.view<3>(2)),
          sign(sg),
          target(t),
          pm(out.components({10, 1})),
          tx(out.components({3, 1})),
          txs(out.components({3, 1, 1}))
    {
    }
    void put(SubmatrixRows& out, i32 i, i32 r, i32 s) const
    {
        const float v = VIWS(i, r, s) * share(i, r, s);
        const float value = sign == Sign::minus ? -v : v;
        switch (target) {
        case Target::pm: return out.put(value, pm(commodityOfGood(i), r));
        case Target::txs:
        case Target::ptrans: return out.put(value, txs(i, r, s));
        case Target::tx: return out.put(value, tx(i, r));
        }
    }
};

// regdemprice: rows s, the entries for r, then i.
void importsByDestination(SubmatrixCall& c, SubmatrixRows& out, Sign sign, Target target)
{
    const Imports imports(c, out, sign, target);
    out.rows({1}, [&](i32 s) {
        for (i32 r = 1; r <= n(1); ++r)
            for (i32 i = 1; i <= n(3); ++i) imports.put(out, i, r, s);
    });
}

// evreg, pop and u: ((-(INC(r) / 100)) * URATIO(r)) * POPRATIO(r) on the
// variable's component r.  The division by the constant 100 is plain.
void regionalWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto INC = c.view<1>(1), URATIO = c.view<1>(2), POPRATIO = c.view<1>(3);
    out.rows({1}, [&](i32 r) { out.put(((-(INC(r) / 100.0f)) * URATIO(r)) * POPRATIO(r), r); });
}

// ---- m00017 and m00018: regional GDP, trade values and trade prices ------

// vgdp_r and pgdp_r, qxs: the exports -VXWD(i, r, s) on qxs(i, r, s), then
// the imports VIWS(i, s, r) on qxs(i, s, r), merged where s = r.
void gdpExports(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VXWD = c.view<3>(1), VIWS = c.view<3>(2);
    const auto qxs = out.components({3, 1, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.put(-VXWD(i, r, s), qxs(i, r, s));
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.merge(VIWS(i, s, r), qxs(i, s, r));
    });
}

// vgdp_r and pgdp_r, pm: a first term of the region's own prices on
// pm(i, r) (`own` forms it from the arrays), then the imports
// VIWS(i, s, r) * FOBSHR(i, s, r) on pm(i, s), merged where s = r.
template <class F>
void gdpPrices(SubmatrixRows& out, const driver::SetView<float, 3>& VIWS, const driver::SetView<float, 3>& FOBSHR,
               F&& own)
{
    const auto pm = out.components({10, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 i = 1; i <= n(3); ++i) out.put(own(i, r), pm(commodityOfGood(i), r));
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.merge(VIWS(i, s, r) * FOBSHR(i, s, r), pm(commodityOfGood(i), s));
    });
}
void gdpValuePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto GMSHR = c.view<2>(2), C00154 = c.view<2>(4), C00365 = c.view<2>(5);
    gdpPrices(out, c.view<3>(1), c.view<3>(3),
              [&](i32 i, i32 r) { return (1.0f - GMSHR(i, r)) * C00365(i, r) + C00154(i, r); });
}
void gdpPriceIndexPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VGA = c.view<2>(2), GMSHR = c.view<2>(3), C00154 = c.view<2>(5);
    gdpPrices(out, c.view<3>(1), c.view<3>(4),
              [&](i32 i, i32 r) { return C00154(i, r) - (1.0f - GMSHR(i, r)) * VGA(i, r); });
}

// vgdp_r, pim: C00365(i, r) * GMSHR(i, r); pgdp_r, pim:
// -(VGA(i, r) * GMSHR(i, r)); both on pim(i, r), rows r.
template <class F>
void gdpImportPrices(SubmatrixRows& out, F&& value)
{
    const auto pim = out.components({3, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 i = 1; i <= n(3); ++i) out.put(value(i, r), pim(i, r));
    });
}
void gdpValueImportPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto GMSHR = c.view<2>(1), C00365 = c.view<2>(2);
    gdpImportPrices(out, [&](i32 i, i32 r) { return C00365(i, r) * GMSHR(i, r); });
}
void gdpIndexImportPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VGA = c.view<2>(1), GMSHR = c.view<2>(2);
    gdpImportPrices(out, [&](i32 i, i32 r) { return -(VGA(i, r) * GMSHR(i, r)); });
}

// vgdp_r and pgdp_r, txs (one computation in both): the imports
// -(VIWS(i, s, r) * FOBSHR(i, s, r)) on txs(i, s, r), then the exports
// VXWD(i, r, s) on txs(i, r, s), merged where s = r.
void gdpExportTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VXWD = c.view<3>(1), VIWS = c.view<3>(2), FOBSHR = c.view<3>(3);
    const auto txs = out.components({3, 1, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.put(-(VIWS(i, s, r) * FOBSHR(i, s, r)), txs(i, s, r));
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.merge(VXWD(i, r, s), txs(i, r, s));
    });
}

// vgdp_r and pgdp_r, tx (one computation in both): the imports
// -(VIWS(i, s, r) * FOBSHR(i, s, r)) on tx(i, s), then C00155(i, r) on
// tx(i, r), merged with the imports of s = r.
void gdpExportTaxesByRegion(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VIWS = c.view<3>(1), FOBSHR = c.view<3>(2);
    const auto C00155 = c.view<2>(3);
    const auto tx = out.components({3, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.put(-(VIWS(i, s, r) * FOBSHR(i, s, r)), tx(i, s));
        for (i32 i = 1; i <= n(3); ++i) out.merge(C00155(i, r), tx(i, r));
    });
}

// vgdp_r and pgdp_r, ptrans (one computation in both):
// VIWS(i, s, r) * TRNSHR(i, s, r) on ptrans(i, s, r), rows r.
void gdpTransport(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VIWS = c.view<3>(1), TRNSHR = c.view<3>(2);
    const auto ptrans = out.components({3, 1, 1});
    out.rows({1}, [&](i32 r) {
        for (i32 s = 1; s <= n(1); ++s)
            for (i32 i = 1; i <= n(3); ++i) out.put(VIWS(i, s, r) * TRNSHR(i, s, r), ptrans(i, s, r));
    });
}

// vregex_ir and pregex_ir, pm: C00154(i, r) on pm(i, r), rows (i, r).
void exportPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto C00154 = c.view<2>(1);
    const auto pm = out.components({10, 1});
    out.rows({3, 1}, [&](i32 i, i32 r) { out.put(C00154(i, r), pm(commodityOfGood(i), r)); });
}

// vregim_is and pregim_is: rows (i, s), the entries for r.
void importsByGood(SubmatrixCall& c, SubmatrixRows& out, Sign sign, Target target)
{
    const Imports imports(c, out, sign, target);
    out.rows({3, 1}, [&](i32 i, i32 s) {
        for (i32 r = 1; r <= n(1); ++r) imports.put(out, i, r, s);
    });
}

// vwldout, qo: -VOW(i, r) on qo(i, r), rows i.
void worldOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto VOW = c.view<2>(1);
    const auto qo = out.components({10, 1});
    out.rows({3}, [&](i32 i) {
        const i32 p = commodityOfGood(i);
        for (i32 r = 1; r <= n(1); ++r) out.put(-VOW(i, r), qo(p, r));
    });
}

// ---- The routines ------------------------------------------------------------

using Call = SubmatrixCall;
using Rows = SubmatrixRows;

void s00493(Call& c, Rows& o) { utilityPopulation(c, o); }
void s00501(Call& c, Rows& o) { governmentShare(c, o, Source::domestic, 1); }
void s00502(Call& c, Rows& o) { governmentShare(c, o, Source::imported, 2); }
void s00509(Call& c, Rows& o) { privateUtility(c, o); }
void s00511(Call& c, Rows& o) { compositePrice(c, o); }
void s00513(Call& c, Rows& o) { endowmentPrice(c, o); }
void s00515(Call& c, Rows& o) { endowmentSupplyQuantity(c, o); }
void s00517(Call& c, Rows& o) { endowmentSupplyPrice(c, o); }
void s00520(Call& c, Rows& o) { capitalShare(c, o); }
void s00522(Call& c, Rows& o) { capitalShare(c, o); }
void s00524(Call& c, Rows& o) { capitalGoodsShare(c, o); }
void s00526(Call& c, Rows& o) { capitalGoodsShare(c, o); }
void s00537(Call& c, Rows& o) { rorGlobalInvestment(c, o); }
void s00538(Call& c, Rows& o) { rorGlobalCapital(c, o); }
void s00539(Call& c, Rows& o) { rorGlobalWorld(c, o); }

void s00543(Call& c, Rows& o) { globalGrossInvestment(c, o); }
void s00544(Call& c, Rows& o) { globalDepreciation(c, o); }
void s00546(Call& c, Rows& o) { globalNetInvestment(c, o); }
void s00547(Call& c, Rows& o) { globalRateOfReturn(c, o); }
void s00549(Call& c, Rows& o) { capitalGoodsPrice(c, o); }
void s00555(Call& c, Rows& o) { transportPrice(c, o); }
void s00561(Call& c, Rows& o) { transportTechnology(c, o); }
void s00566(Call& c, Rows& o) { transportSupply(c, o); }
void s00567(Call& c, Rows& o) { transportSupplyPrice(c, o); }
void s00570(Call& c, Rows& o) { supplyPrice(c, o); }
void s00576(Call& c, Rows& o) { importsByDestination(c, o, Sign::minus, Target::pm); }
void s00579(Call& c, Rows& o) { importsByDestination(c, o, Sign::plus, Target::txs); }
void s00580(Call& c, Rows& o) { importsByDestination(c, o, Sign::plus, Target::tx); }
void s00582(Call& c, Rows& o) { importsByDestination(c, o, Sign::minus, Target::ptrans); }
void s00586(Call& c, Rows& o) { regionalWelfare(c, o); }
void s00587(Call& c, Rows& o) { regionalWelfare(c, o); }

void s00593(Call& c, Rows& o) { gdpExports(c, o); }
void s00598(Call& c, Rows& o) { gdpValuePrices(c, o); }
void s00599(Call& c, Rows& o) { gdpValueImportPrices(c, o); }
void s00601(Call& c, Rows& o) { gdpExportTaxes(c, o); }
void s00602(Call& c, Rows& o) { gdpExportTaxesByRegion(c, o); }
void s00607(Call& c, Rows& o) { gdpTransport(c, o); }
void s00609(Call& c, Rows& o) { gdpPriceIndexPrices(c, o); }
void s00610(Call& c, Rows& o) { gdpIndexImportPrices(c, o); }
void s00613(Call& c, Rows& o) { gdpExportTaxes(c, o); }
void s00614(Call& c, Rows& o) { gdpExportTaxesByRegion(c, o); }
void s00616(Call& c, Rows& o) { gdpTransport(c, o); }
void s00622(Call& c, Rows& o) { exportPrice(c, o); }
void s00628(Call& c, Rows& o) { importsByGood(c, o, Sign::minus, Target::pm); }
void s00629(Call& c, Rows& o) { importsByGood(c, o, Sign::plus, Target::txs); }
void s00630(Call& c, Rows& o) { importsByGood(c, o, Sign::plus, Target::tx); }
void s00633(Call& c, Rows& o) { importsByGood(c, o, Sign::minus, Target::ptrans); }

void s00644(Call& c, Rows& o) { worldOutput(c, o); }
void s00647(Call& c, Rows& o) { exportPrice(c, o); }
void s00652(Call& c, Rows& o) { importsByGood(c, o, Sign::minus, Target::pm); }
void s00654(Call& c, Rows& o) { importsByGood(c, o, Sign::plus, Target::txs); }
void s00655(Call& c, Rows& o) { importsByGood(c, o, Sign::plus, Target::tx); }
void s00657(Call& c, Rows& o) { importsByGood(c, o, Sign::minus, Target::ptrans); }

// ---- The drivers ---------------------------------------------------------------

// The subsets each driver's routines map through, with the small and big
// sets they were written for.
constexpr SubsetUse kSubsetsM00015[] = {{4, 3, 8}, {5, 6, 8}, {6, 7, 9}, {8, 9, 10}, {10, 8, 10}, {11, 11, 7}};
constexpr SubsetUse kSubsetsM00016[] = {{2, 4, 3}, {4, 3, 8}, {10, 8, 10}};
constexpr SubsetUse kSubsetsM00017[] = {{4, 3, 8}, {10, 8, 10}};
constexpr SubsetUse kSubsetsM00018[] = {{4, 3, 8}, {10, 8, 10}};

// An equation whose submatrices are all simple: no routine stores its
// statement number in the context, so the table carries none.
constexpr EquationRow simpleOnly(std::string_view name, i32 number) { return equation(name, 0, number); }

// Coefficients by storage number.
constexpr i32 SAVE = 4, VDEP = 12, NST = 15, VXWD = 24, VIWS = 25, INC = 26, URATIO = 27, POPRATIO = 28,
              INCPAR = 30, ETRAE = 34, RORFLEX = 35, RORDELTA = 36, VOA = 40, VPA = 44, PRIVEXP = 45, VGA = 46,
              GOVEXP = 47, INCOME = 48, REGINV = 57, NETINV = 58, GLOBINV = 59, VXW = 60, VXWREGION = 61,
              VXWCOMMOD = 62, VIW = 63, VIWREGION = 64, VIWCOMMOD = 65, VXWLD = 66, VWLDSALES = 67, VOW = 69,
              VWOW = 70, PMSHR = 72, GMSHR = 73, CONSHR = 76, REVSHR = 77, GRNETRATIO = 79, GDP = 80,
              VTMUSESHR = 98, VTSUPPSHR = 99, VTFSD_MSH = 101, FOBSHR = 103, TRNSHR = 104, C00154 = 154,
              C00155 = 155, C00156 = 156, C00159 = 159, C00160 = 160, C00161 = 161, C00365 = 365, C00366 = 366,
              C00373 = 373, C00374 = 374, C00375 = 375;

const EquationRow kM00015[] = {
    equation("utility", 406, 33),
    simple(492, 19, SAVE, {1}),
    routine(493, 32, "pop", &s00493, {SAVE, GOVEXP}),
    simple(494, 106, PRIVEXP, {1}),
    simple(495, 107, GOVEXP, {1}),
    simple(496, 108, INCOME, {1}),
    simpleOnly("savings", 34),
    constantEntry(497, 19),
    constantEntry(498, 69),
    constantEntry(499, 104),
    constantEntry(500, 117),
    equation("govertu", 408, 35),
    routine(501, 50, "pm", &s00501, {VGA, GOVEXP, GMSHR}),
    routine(502, 51, "pim", &s00502, {VGA, GOVEXP, GMSHR}),
    constantEntry(503, 104),
    constantEntry(504, 107),
    constantEntry(505, 118),
    equation("privateu", 414, 41),
    constantEntry(506, 32),
    simple(507, 42, CONSHR, {3, 1}),
    constantEntry(508, 105),
    routine(509, 106, "up", &s00509, {INCPAR, CONSHR}),
    equation("pcomprice", 416, 43),
    constantEntry(510, 42),
    routine(511, 50, "pm", &s00511, {PMSHR}),
    simple(512, 51, PMSHR, {3, 1}),
    equation("endw_price", 419, 46),
    routine(513, 50, "pm", &s00513, {}),
    simple(514, 60, REVSHR, {7, 8, 1}),
    equation("endw_supply", 420, 47),
    routine(515, 1, "qo", &s00515, {}),
    constantEntry(516, 2),
    routine(517, 50, "pm", &s00517, {ETRAE}),
    simple(518, 60, ETRAE, {7}),
    constantEntry(519, 115),
    equation("kapsvces", 421, 48),
    routine(520, 1, "qo", &s00520, {VOA}),
    constantEntry(521, 17),
    equation("kaprental", 422, 49),
    routine(522, 36, "ps", &s00522, {VOA}),
    constantEntry(523, 65),
    equation("capgoods", 423, 50),
    routine(524, 1, "qo", &s00524, {VOA, REGINV}),
    constantEntry(525, 18),
    equation("prcgoods", 424, 51),
    routine(526, 36, "ps", &s00526, {VOA, REGINV}),
    constantEntry(527, 70),
    simpleOnly("kbeginning", 52),
    constantEntry(528, 17),
    constantEntry(529, 29),
    simpleOnly("rorcurrent", 53),
    simple(530, 65, GRNETRATIO, {1}),
    constantEntry(531, 66),
    simple(532, 70, GRNETRATIO, {1}),
    simpleOnly("rorexpected", 54),
    simple(533, 29, RORFLEX, {1}),
    simple(534, 30, RORFLEX, {1}),
    constantEntry(535, 66),
    constantEntry(536, 67),
    equation("rorglobal", 428, 55),
    routine(537, 18, "qcgds", &s00537, {RORDELTA, REGINV, NETINV}),
    routine(538, 29, "kb", &s00538, {VDEP, RORDELTA, NETINV}),
    routine(539, 31, "globalcgds", &s00539, {RORDELTA}),
    simple(540, 67, RORDELTA, {}),
    simple(541, 68, RORDELTA, {}),
    constantEntry(542, 116),
};

const EquationRow kM00016[] = {
    equation("globalinv", 429, 56),
    routine(543, 18, "qcgds", &s00543, {RORDELTA, REGINV, GLOBINV}),
    routine(544, 29, "kb", &s00544, {VDEP, RORDELTA, GLOBINV}),
    simple(545, 31, RORDELTA, {}),
    routine(546, 67, "rore", &s00546, {RORDELTA, NETINV, GLOBINV}),
    routine(547, 68, "rorg", &s00547, {RORDELTA}),
    equation("pricgds", 430, 57),
    constantEntry(548, 69),
    routine(549, 70, "pcgds", &s00549, {NETINV, GLOBINV}),
    simpleOnly("qtrans_mfsd", 58),
    constantEntry(550, 3),
    constantEntry(551, 121),
    constantEntry(552, 122),
    simpleOnly("trans_demand", 59),
    simple(553, 121, VTMUSESHR, {4, 3, 1, 1}),
    constantEntry(554, 129),
    equation("ptransport", 462, 60),
    routine(555, 50, "pm", &s00555, {VTSUPPSHR}),
    constantEntry(556, 130),
    simpleOnly("transcostindex", 61),
    simple(557, 122, VTFSD_MSH, {4, 3, 1, 1}),
    constantEntry(558, 128),
    simple(559, 130, VTFSD_MSH, {4, 3, 1, 1}),
    equation("transtechange", 469, 62),
    constantEntry(560, 122),
    routine(561, 123, "atm", &s00561, {}),
    constantEntry(562, 124),
    constantEntry(563, 125),
    constantEntry(564, 126),
    constantEntry(565, 127),
    equation("transvces", 470, 63),
    routine(566, 4, "qst", &s00566, {}),
    routine(567, 50, "pm", &s00567, {}),
    constantEntry(568, 129),
    constantEntry(569, 130),
    equation("regsuprice", 480, 65),
    routine(570, 50, "pm", &s00570, {C00154}),
    simple(571, 70, NETINV, {1}),
    simple(572, 71, VWLDSALES, {1}),
    simple(573, 90, VXWD, {3, 1, 1}),
    simple(574, 93, C00155, {3, 1}),
    simple(575, 94, C00156, {3, 1}),
    equation("regdemprice", 481, 66),
    routine(576, 50, "pm", &s00576, {VIWS, FOBSHR}),
    simple(577, 69, SAVE, {1}),
    simple(578, 72, VWLDSALES, {1}),
    routine(579, 90, "txs", &s00579, {VIWS, FOBSHR}),
    routine(580, 93, "tx", &s00580, {VIWS, FOBSHR}),
    simple(581, 94, C00159, {3, 1}),
    routine(582, 128, "ptrans", &s00582, {VIWS, TRNSHR}),
    simpleOnly("toteq", 67),
    constantEntry(583, 71),
    constantEntry(584, 72),
    constantEntry(585, 73),
    equation("evreg", 483, 68),
    routine(586, 32, "pop", &s00586, {INC, URATIO, POPRATIO}),
    routine(587, 108, "u", &s00587, {INC, URATIO, POPRATIO}),
    constantEntry(588, 109),
    simpleOnly("evwld", 69),
    constantEntry(589, 109),
    constantEntry(590, 110),
    simpleOnly("phhldindex", 70),
    simple(591, 42, VPA, {3, 1}),
    simple(592, 46, PRIVEXP, {1}),
};

const EquationRow kM00017[] = {
    equation("vgdp_r", 486, 71),
    mergingRoutine(593, 3, "qxs", &s00593, {VXWD, VIWS}),
    simple(594, 4, NST, {3, 1}),
    simple(595, 18, REGINV, {1}),
    simple(596, 32, C00373, {1}),
    simple(597, 42, C00374, {3, 1}),
    mergingRoutine(598, 50, "pm", &s00598, {VIWS, GMSHR, FOBSHR, C00154, C00365}),
    routine(599, 51, "pim", &s00599, {GMSHR, C00365}),
    simple(600, 70, REGINV, {1}),
    mergingRoutine(601, 90, "txs", &s00601, {VXWD, VIWS, FOBSHR}),
    mergingRoutine(602, 93, "tx", &s00602, {VIWS, FOBSHR, C00155}),
    simple(603, 94, C00160, {3, 1}),
    simple(604, 103, GDP, {1}),
    simple(605, 105, C00375, {1}),
    simple(606, 107, C00366, {1}),
    routine(607, 128, "ptrans", &s00607, {VIWS, TRNSHR}),
    equation("pgdp_r", 487, 72),
    simple(608, 42, VPA, {3, 1}),
    mergingRoutine(609, 50, "pm", &s00609, {VIWS, VGA, GMSHR, FOBSHR, C00154}),
    routine(610, 51, "pim", &s00610, {VGA, GMSHR}),
    simple(611, 70, REGINV, {1}),
    simple(612, 75, GDP, {1}),
    mergingRoutine(613, 90, "txs", &s00613, {VXWD, VIWS, FOBSHR}),
    mergingRoutine(614, 93, "tx", &s00614, {VIWS, FOBSHR, C00155}),
    simple(615, 94, C00160, {3, 1}),
    routine(616, 128, "ptrans", &s00616, {VIWS, TRNSHR}),
    simpleOnly("qgdp_r", 73),
    constantEntry(617, 35),
    constantEntry(618, 75),
    constantEntry(619, 103),
    equation("vregex_ir", 489, 74),
    simple(620, 3, VXWD, {3, 1, 1}),
    simple(621, 4, NST, {3, 1}),
    routine(622, 50, "pm", &s00622, {C00154}),
    simple(623, 90, VXWD, {3, 1, 1}),
    simple(624, 93, C00155, {3, 1}),
    simple(625, 94, C00156, {3, 1}),
    simple(626, 98, VXW, {3, 1}),
    equation("vregim_is", 490, 75),
    simple(627, 3, VIWS, {3, 1, 1}),
    routine(628, 50, "pm", &s00628, {VIWS, FOBSHR}),
    routine(629, 90, "txs", &s00629, {VIWS, FOBSHR}),
    routine(630, 93, "tx", &s00630, {VIWS, FOBSHR}),
    simple(631, 94, C00161, {3, 1}),
    simple(632, 97, VIW, {3, 1}),
    routine(633, 128, "ptrans", &s00633, {VIWS, TRNSHR}),
    simpleOnly("vregex_r", 76),
    simple(634, 95, VXWREGION, {1}),
    simple(635, 98, VXW, {3, 1}),
    simpleOnly("vregim_s", 77),
    simple(636, 96, VIWREGION, {1}),
    simple(637, 97, VIW, {3, 1}),
    simpleOnly("vwldex_i", 78),
    simple(638, 98, VXW, {3, 1}),
    simple(639, 99, VXWCOMMOD, {3}),
    simpleOnly("vwldim_i", 79),
    simple(640, 97, VIW, {3, 1}),
    simple(641, 100, VIWCOMMOD, {3}),
    simpleOnly("vwldex", 80),
    simple(642, 95, VXWREGION, {1}),
    simple(643, 101, VXWLD, {}),
};

const EquationRow kM00018[] = {
    equation("vwldout", 496, 81),
    routine(644, 1, "qo", &s00644, {VOW}),
    simple(645, 53, VOW, {3, 1}),
    simple(646, 102, VWOW, {3}),
    equation("pregex_ir", 497, 82),
    routine(647, 50, "pm", &s00647, {C00154}),
    simple(648, 53, VXW, {3, 1}),
    simple(649, 90, VXWD, {3, 1, 1}),
    simple(650, 93, C00155, {3, 1}),
    simple(651, 94, C00156, {3, 1}),
    equation("pregim_is", 498, 83),
    routine(652, 50, "pm", &s00652, {VIWS, FOBSHR}),
    simple(653, 52, VIW, {3, 1}),
    routine(654, 90, "txs", &s00654, {VIWS, FOBSHR}),
    routine(655, 93, "tx", &s00655, {VIWS, FOBSHR}),
    simple(656, 94, C00161, {3, 1}),
    routine(657, 128, "ptrans", &s00657, {VIWS, TRNSHR}),
    simpleOnly("pregex_r", 84),
    simple(658, 53, VXW, {3, 1}),
    simple(659, 54, VXWREGION, {1}),
    simpleOnly("pregim_s", 85),
    simple(660, 52, VIW, {3, 1}),
    simple(661, 55, VIWREGION, {1}),
    simpleOnly("pwldex_i", 86),
    simple(662, 53, VXW, {3, 1}),
    simple(663, 56, VXWCOMMOD, {3}),
    simpleOnly("pwldim_i", 87),
    simple(664, 52, VIW, {3, 1}),
    simple(665, 57, VIWCOMMOD, {3}),
    simpleOnly("pwldex", 88),
    simple(666, 54, VXWREGION, {1}),
    simple(667, 58, VXWLD, {}),
    simpleOnly("pwldout", 89),
    simple(668, 53, VOW, {3, 1}),
    simple(669, 59, VWOW, {3}),
    simpleOnly("qregex_ir", 90),
    constantEntry(670, 22),
    constantEntry(671, 53),
    constantEntry(672, 98),
    simpleOnly("qregim_is", 91),
    constantEntry(673, 21),
    constantEntry(674, 52),
    constantEntry(675, 97),
    simpleOnly("qregex_r", 92),
    constantEntry(676, 23),
    constantEntry(677, 54),
    constantEntry(678, 95),
    simpleOnly("qregim_s", 93),
    constantEntry(679, 24),
    constantEntry(680, 55),
    constantEntry(681, 96),
    simpleOnly("qwldex_i", 94),
    constantEntry(682, 25),
    constantEntry(683, 56),
    constantEntry(684, 99),
    simpleOnly("qwldim_i", 95),
    constantEntry(685, 26),
    constantEntry(686, 57),
    constantEntry(687, 100),
    simpleOnly("qwldex", 96),
    constantEntry(688, 27),
    constantEntry(689, 58),
    constantEntry(690, 101),
    simpleOnly("qwldout", 97),
    constantEntry(691, 28),
    constantEntry(692, 59),
    constantEntry(693, 102),
};

}  // namespace

const driver::EquationDriver& m00015Table()
{
    static const driver::EquationDriver table{"M00015", kM00015, kSubsetsM00015};
    return table;
}
const driver::EquationDriver& m00016Table()
{
    static const driver::EquationDriver table{"M00016", kM00016, kSubsetsM00016};
    return table;
}
const driver::EquationDriver& m00017Table()
{
    static const driver::EquationDriver table{"M00017", kM00017, kSubsetsM00017};
    return table;
}
const driver::EquationDriver& m00018Table()
{
    static const driver::EquationDriver table{"M00018", kM00018, kSubsetsM00018};
    return table;
}

}  // namespace korvane
