// tessaly's equation drivers m00025 and m00026 and their submatrix
// routines: the welfare contributions of endowments and of technical
// change, the export and import prices, the regional price indices and
// the factor prices of the sluggish and the mobile endowments; and the
// routines of m00027's first equations (spfactprice3b to the first
// submatrix of taxbuget2), whose driver takes them from m00027Routines().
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
using eqkit::fixedIn;
using eqkit::mapsWithin;
using eqkit::each;
using eqkit::mp;
using eqkit::sign;
using kit::n;
namespace tax = eqkit::tax;


// ---- The welfare contributions of endowments and technical change: rows over set 1 ----------

// The row factor of the contribution equations: EVSCALFACT(r) x 0.01,
// formed first; the data value then multiplies it.
inline float scale(const driver::SetView<float, 1>& evscalfact, std::int32_t r) { return evscalfact(r) * 0.01f; }


// cont_ev_endwir, rows (i, r) over (set 6, set 1), j = M7(M5(i)): Sign (S(r)
// x A1(j, r)) on qo(j, r) or, ToPop, on pop(r).  Arrays VOA, EVSCALFACT.
template <int Sign, bool ToPop>
void endowmentWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 7})) return;
    const auto voa = c.view<2>(1);
    const auto ev = c.view<1>(2);
    const auto qo = out.components({9, 1});
    out.rows({6, 1}, [&](std::int32_t i, std::int32_t r) {
        const std::int32_t j = mp(7, mp(5, i));
        out.put(sign<Sign>(scale(ev, r) * voa(j, r)), ToPop ? r : qo(j, r));
    });
}

// ams: -(f(r) x A1(i, s, r)) on (i, s, r) for s over set 1, i over set 2.
// Arrays VIMS, EVSCALFACT.
void routeTechWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vims = c.view<3>(1);
    const auto ev = c.view<1>(2);
    const auto ams = out.components({2, 1, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float f = scale(ev, r);
        each(1, [&](std::int32_t s) { each(2, [&](std::int32_t i) { out.put(-(f * vims(i, s, r)), ams(i, s, r)); }); });
    });
}

// The sectors j of set 7: -(f(r) x A1(x, r)) on aosec(j), or on aoall(j,
// r) when AllRegions; x = M9(j) for the output (VOA), j for the value
// added (VVA).  Arrays VOA or VVA, EVSCALFACT.
template <bool Output, bool AllRegions>
void sectorTechWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    if constexpr (Output) {
        if (!mapsWithin(out, {9})) return;
    }
    const auto value = c.view<2>(1);
    const auto ev = c.view<1>(2);
    const auto all = out.components({7, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float f = scale(ev, r);
        each(7, [&](std::int32_t j) {
            out.put(-(f * value(Output ? mp(9, j) : j, r)), AllRegions ? all(j, r) : j);
        });
    });
}

// afall: -((A_F(i, j, r) + A_S(i, j, r)) x f(r)) on (i, j, r) for j over
// set 7, i over set 2; the two demands added in the order written
// (cont_ev_techr VIFA + VDFA, cont_ev_tech_afr VDFA + VIFA).  Arrays VDFA,
// VIFA, EVSCALFACT.
template <int F, int S>
void firmTechWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto first = c.view<3>(F);
    const auto second = c.view<3>(S);
    const auto ev = c.view<1>(3);
    const auto afall = out.components({2, 7, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float f = scale(ev, r);
        each(7, [&](std::int32_t j) {
            each(2, [&](std::int32_t i) { out.put(-((first(i, j, r) + second(i, j, r)) * f), afall(i, j, r)); });
        });
    });
}

// afeall: -(f(r) x A1(M5(i), j, r)) on (i, j, r) for j over set 7, i over
// set 6.  Arrays VFA, EVSCALFACT.
void endowmentTechWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5})) return;
    const auto vfa = c.view<3>(1);
    const auto ev = c.view<1>(2);
    const auto afeall = out.components({6, 7, 1});
    out.rows({1}, [&](std::int32_t r) {
        const float f = scale(ev, r);
        each(7, [&](std::int32_t j) {
            each(6, [&](std::int32_t i) { out.put(-(f * vfa(mp(5, i), j, r)), afeall(i, j, r)); });
        });
    });
}

// atm: A(m, r) on atm(M1(m)) for m over set 3, unscaled.  Array C00361 or
// C00365.
void marginTechWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<2>(1);
    out.rows({1}, [&](std::int32_t r) { each(3, [&](std::int32_t m) { out.put(a(m, r), mp(1, m)); }); });
}

// cont_ev_kbr: Sign (f(r) x A1(r)) on (r) of kb (+) or pop (-).  Arrays
// VDEP, EVSCALFACT.
template <int Sign>
void capitalWelfare(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vdep = c.view<1>(1);
    const auto ev = c.view<1>(2);
    out.rows({1}, [&](std::int32_t r) { out.put(sign<Sign>(scale(ev, r) * vdep(r)), r); });
}

// ---- The export and import prices: rows (k, r) over (Set, set 1), m = M_Subset(k) -------------

// The twins of the export prices (expprice_marg, expprice_nmrg) and the
// import prices (impprice1_marg, impprice1_nmrg), p = M9(M3(m)):
//   export pm:   A(k, r) on pm(p, r)          import pm:  -A(m, s, r) on pm(p, s)
//   export tx:   A(k, r) on tx(m, r)          import tx:  A(m, s, r) on tx(m, s)
//   export txs:  A(m, r, s) on txs(m, r, s)   import txs: A(m, s, r) on txs(m, s, r)
//   own price:   the constant 1 on (m, r) of px_ir or pm_ir
// for s over set 1 where it appears.
enum class Price : char { pm, tx, txs, own };

template <bool Export, std::int32_t Subset, std::int32_t Set, Price K>
void tradePrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if constexpr (K == Price::pm) {
        if (!mapsWithin(out, {Subset, 3, 9})) return;
    } else {
        if (!mapsWithin(out, {Subset})) return;
    }
    const auto pm = out.components({9, 1});
    const auto own = out.components({2, 1});
    const auto txs = out.components({2, 1, 1});
    if constexpr (K == Price::own) {
        out.rows({Set, 1}, [&](std::int32_t k, std::int32_t r) { out.putConst(1.0f, own(mp(Subset, k), r)); });
    } else if constexpr (Export && K != Price::txs) {
        const auto a = c.view<2>(1);
        out.rows({Set, 1}, [&](std::int32_t k, std::int32_t r) {
            const std::int32_t m = mp(Subset, k);
            out.put(a(k, r), K == Price::pm ? pm(mp(9, mp(3, m)), r) : own(m, r));
        });
    } else {
        const auto a = c.view<3>(1);
        out.rows({Set, 1}, [&](std::int32_t k, std::int32_t r) {
            const std::int32_t m = mp(Subset, k);
            each(1, [&](std::int32_t s) {
                if constexpr (Export)
                    out.put(a(m, r, s), txs(m, r, s));
                else if constexpr (K == Price::pm)
                    out.put(-a(m, s, r), pm(mp(9, mp(3, m)), s));
                else if constexpr (K == Price::tx)
                    out.put(a(m, s, r), own(m, s));
                else
                    out.put(a(m, s, r), txs(m, s, r));
            });
        });
    }
}

// ---- c1_ireq: rows (i, r) over (set 2, set 1) ---------------------------------------------------

// The gap A1(i, r) - A2(i, r), negated on px_i(i) (Own) or as it is on
// px_'s one component.  Arrays SX_IR, SM_IR.
template <bool Own>
void exportImportGap(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto sx = c.view<2>(1);
    const auto sm = c.view<2>(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        const float gap = sx(i, r) - sm(i, r);
        if constexpr (Own)
            out.put(-gap, i);
        else
            out.put(gap, 1);
    });
}

// spfactprice4b, pm: -1 on pm(M7(M5(M11(c))), a) for the rows (c, b, a)
// over (set 11, set 7, set 1), the same column for every b.
void mobileMarketPrice(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {11, 5, 7})) return;
    const auto pm = out.components({9, 1});
    out.rows({11, 7, 1}, [&](std::int32_t c, std::int32_t, std::int32_t a) {
        out.putConst(-1.0f, pm(mp(7, mp(5, mp(11, c))), a));
    });
}

// ---- The factor prices of the sluggish (set 10) and mobile (set 11) endowments ----------

// spfactprice1 to spfactprice3b over the sluggish endowments (subset 10,
// set 10) and mpfactprice1 to mpfactprice3b over the mobile ones (subset
// 11, set 11): rows (e, c, r) over (Set, Second, set 1), m = M_Subset(e).
// A single constant Value on the variable's component (m, c', r), c' = c
// over set 7 or M_Second(c) over set 13 or 14, and for pmesx a fourth
// index at the fixed element of subset Fixed (17 or 18); 0 for none.
template <std::int32_t Subset, std::int32_t Set, std::int32_t Second, std::int32_t Fixed, int Value>
void factorPriceLink(SubmatrixCall&, SubmatrixRows& out)
{
    static_assert(Second == 7 || Second == 13 || Second == 14);
    if constexpr (Second == 7) {
        if (!mapsWithin(out, {Subset})) return;
    } else {
        if (!mapsWithin(out, {Subset, Second})) return;
    }
    const auto second = [](std::int32_t c) { return Second == 7 ? c : mp(Second, c); };
    const float value = static_cast<float>(Value);
    if constexpr (Fixed == 0) {
        const auto col = out.components({6, 7, 1});
        out.rows({Set, Second, 1}, [&](std::int32_t e, std::int32_t c, std::int32_t r) {
            out.putConst(value, col(mp(Subset, e), second(c), r));
        });
    } else {
        std::int32_t f = 0;
        if (!fixedIn(out, Fixed, 28, f)) return;
        const auto col = out.components({6, 7, 1, 28});
        out.rows({Set, Second, 1}, [&](std::int32_t e, std::int32_t c, std::int32_t r) {
            out.putConst(value, col(mp(Subset, e), second(c), r, f));
        });
    }
}

// spfactprice2 and mpfactprice2, pmesx: rows (e, c, r, t) over (Set, set
// 7, set 1, set 27): +1 on (m, c, r, M15(t)); then for l over set 28 the
// term -1 where the positions l and t are equal, else 0, on (m, c, r, l),
// merged.
template <std::int32_t Subset, std::int32_t Set>
void factorPriceShare(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 15})) return;
    const auto col = out.components({6, 7, 1, 28});
    out.rows({Set, 7, 1, 27}, [&](std::int32_t e, std::int32_t c, std::int32_t r, std::int32_t t) {
        const std::int32_t m = mp(Subset, e);
        out.putConst(1.0f, col(m, c, r, mp(15, t)));
        const std::int64_t n28 = n(28);
        for (std::int32_t l = 1; l <= n28; ++l) out.merge(l == t ? -1.0f : 0.0f, col(m, c, r, l));
    });
}

// spfactprice2 and mpfactprice2, tfsub: on (m, r, t) the negated count of
// the positions of set 28 equal to t: -1 while t lies within set 28, else
// -0.  The same for every c.
template <std::int32_t Subset, std::int32_t Set>
void factorPriceSubsidy(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({6, 1, 27});
    out.rows({Set, 7, 1, 27}, [&](std::int32_t e, std::int32_t, std::int32_t r, std::int32_t t) {
        const float count = t <= n(28) ? 1.0f : 0.0f;
        out.put(-count, col(mp(Subset, e), r, t));
    });
}

// ---- The tables ------------------------------------------------------------------------------

using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::SubsetUse;
using driver::constantEntry;
using driver::simple;
using tax::At;

constexpr EquationRow kM00025[] = {
    equation("cont_ev_endwir", 816, 183),
    routine(1088, 14, "qo", &endowmentWelfare<-1, false>, {31, 157}),
    routine(1089, 30, "pop", &endowmentWelfare<+1, true>, {31, 157}),
    constantEntry(1090, 218),
    equation("cont_ev_techr", 818, 184),
    routine(1091, 71, "ams", &routeTechWelfare, {25, 157}),
    routine(1092, 72, "aosec", &sectorTechWelfare<true, false>, {31, 157}),
    simple(1093, 73, 209, {1}),
    routine(1094, 74, "aoall", &sectorTechWelfare<true, true>, {31, 157}),
    routine(1095, 75, "avasec", &sectorTechWelfare<false, false>, {73, 157}),
    simple(1096, 76, 210, {1}),
    simple(1097, 78, 216, {2, 1}),
    simple(1098, 79, 217, {7, 1}),
    simple(1099, 80, 218, {1}),
    routine(1100, 81, "afall", &firmTechWelfare<2, 1>, {19, 20, 157}),
    simple(1101, 85, 266, {6, 1}),
    simple(1102, 86, 267, {7, 1}),
    simple(1103, 87, 268, {1}),
    routine(1104, 88, "afeall", &endowmentTechWelfare, {30, 157}),
    routine(1105, 107, "atm", &marginTechWelfare, {361}),
    simple(1106, 108, 362, {2, 1}),
    simple(1107, 109, 363, {1, 1}),
    simple(1108, 110, 364, {1}),
    constantEntry(1109, 219),
    equation("cont_ev_tech_aor", 820, 185),
    routine(1110, 72, "aosec", &sectorTechWelfare<true, false>, {31, 157}),
    simple(1111, 73, 209, {1}),
    routine(1112, 74, "aoall", &sectorTechWelfare<true, true>, {31, 157}),
    constantEntry(1113, 220),
    equation("cont_ev_tech_afer", 824, 187),
    simple(1114, 85, 269, {6, 1}),
    simple(1115, 86, 270, {7, 1}),
    simple(1116, 87, 271, {1}),
    routine(1117, 88, "afeall", &endowmentTechWelfare, {30, 157}),
    constantEntry(1118, 222),
    equation("cont_ev_tech_avar", 828, 189),
    routine(1119, 75, "avasec", &sectorTechWelfare<false, false>, {73, 157}),
    simple(1120, 76, 211, {1}),
    constantEntry(1121, 224),
    equation("cont_ev_tech_afr", 832, 191),
    simple(1122, 78, 219, {2, 1}),
    simple(1123, 79, 220, {7, 1}),
    simple(1124, 80, 221, {1}),
    routine(1125, 81, "afall", &firmTechWelfare<1, 2>, {19, 20, 157}),
    constantEntry(1126, 226),
    equation("cont_ev_tech_atrr", 836, 193),
    routine(1127, 107, "atm", &marginTechWelfare, {365}),
    simple(1128, 108, 366, {2, 1}),
    simple(1129, 109, 367, {1, 1}),
    simple(1130, 110, 368, {1}),
    constantEntry(1131, 228),
    equation("cont_ev_tech_amsr", 840, 195),
    routine(1132, 71, "ams", &routeTechWelfare, {25, 157}),
    constantEntry(1133, 230),
    equation("cont_ev_kbr", 844, 197),
    routine(1134, 22, "kb", &capitalWelfare<+1>, {24, 157}),
    routine(1135, 30, "pop", &capitalWelfare<-1>, {24, 157}),
    constantEntry(1136, 232),
    equation("expprice_marg", 865, 198),
    routine(1137, 5, "pm", &tradePrice<true, 1, 3, Price::pm>, {351}),
    routine(1138, 100, "tx", &tradePrice<true, 1, 3, Price::tx>, {352}),
    routine(1139, 101, "txs", &tradePrice<true, 1, 3, Price::txs>, {164}),
    routine(1140, 233, "px_ir", &tradePrice<true, 1, 3, Price::own>, {}),
};

constexpr EquationRow kM00026[] = {
    equation("expprice_nmrg", 866, 199),
    routine(1141, 5, "pm", &tradePrice<true, 2, 4, Price::pm>, {353}),
    routine(1142, 100, "tx", &tradePrice<true, 2, 4, Price::tx>, {354}),
    routine(1143, 101, "txs", &tradePrice<true, 2, 4, Price::txs>, {164}),
    routine(1144, 233, "px_ir", &tradePrice<true, 2, 4, Price::own>, {}),
    equation("impprice1_marg", 872, 200),
    routine(1145, 5, "pm", &tradePrice<false, 1, 3, Price::pm>, {166}),
    routine(1146, 100, "tx", &tradePrice<false, 1, 3, Price::tx>, {166}),
    routine(1147, 101, "txs", &tradePrice<false, 1, 3, Price::txs>, {166}),
    simple(1148, 114, 167, {3, 1}),
    routine(1149, 234, "pm_ir", &tradePrice<false, 1, 3, Price::own>, {}),
    equation("impprice1_nmrg", 873, 201),
    routine(1150, 5, "pm", &tradePrice<false, 2, 4, Price::pm>, {166}),
    routine(1151, 100, "tx", &tradePrice<false, 2, 4, Price::tx>, {166}),
    routine(1152, 101, "txs", &tradePrice<false, 2, 4, Price::txs>, {166}),
    routine(1153, 234, "pm_ir", &tradePrice<false, 2, 4, Price::own>, {}),
    equation("wrldpricei", 0, 202),
    simple(1154, 233, 168, {2, 1}),
    constantEntry(1155, 235),
    equation("wrldprice", 0, 203),
    simple(1156, 235, 169, {2}),
    constantEntry(1157, 236),
    equation("c1_ireq", 885, 204),
    routine(1158, 235, "px_i", &exportImportGap<true>, {159, 163}),
    routine(1159, 236, "px_", &exportImportGap<false>, {159, 163}),
    constantEntry(1160, 237),
    equation("c2_ireq", 0, 205),
    simple(1161, 233, 159, {2, 1}),
    simple(1162, 235, 159, {2, 1}),
    constantEntry(1163, 238),
    equation("c3_ireq", 0, 206),
    simple(1164, 234, 163, {2, 1}),
    simple(1165, 235, 163, {2, 1}),
    constantEntry(1166, 239),
    equation("c1_req", 0, 207),
    constantEntry(1167, 237),
    constantEntry(1168, 240),
    equation("c2_req", 0, 208),
    constantEntry(1169, 238),
    constantEntry(1170, 241),
    equation("c3_req", 0, 209),
    constantEntry(1171, 239),
    constantEntry(1172, 242),
    equation("tot2eq", 0, 210),
    constantEntry(1173, 240),
    constantEntry(1174, 241),
    constantEntry(1175, 242),
    constantEntry(1176, 243),
    equation("spfactprice4", 917, 211),
    constantEntry(1177, 21),
    routine(1178, 244, "pmest", &factorPriceLink<10, 10, 7, 0, 1>, {}),
    routine(1179, 245, "tft", &factorPriceLink<10, 10, 7, 0, -1>, {}),
    equation("spfactprice4b", 918, 212),
    routine(1180, 5, "pm", &mobileMarketPrice, {}),
    routine(1181, 244, "pmest", &factorPriceLink<11, 11, 7, 0, 1>, {}),
    routine(1182, 245, "tft", &factorPriceLink<11, 11, 7, 0, -1>, {}),
    equation("spfactprice1", 925, 213),
    routine(1183, 15, "pfe", &factorPriceLink<10, 10, 7, 0, 1>, {}),
    routine(1184, 246, "pmesx", &factorPriceLink<10, 10, 7, 17, -1>, {}),
    routine(1185, 247, "tfsct", &factorPriceLink<10, 10, 7, 0, -1>, {}),
    equation("spfactprice2", 926, 214),
    mergingRoutine(1186, 246, "pmesx", &factorPriceShare<10, 10>, {}),
    routine(1187, 249, "tfsub", &factorPriceSubsidy<10, 10>, {}),
    equation("spfactprice3a", 929, 215),
    routine(1188, 244, "pmest", &factorPriceLink<10, 10, 13, 0, -1>, {}),
    routine(1189, 246, "pmesx", &factorPriceLink<10, 10, 13, 18, 1>, {}),
    constantEntry(1190, 248),
};

// The routines of m00027's first equations, each after its equation's row;
// m00027's own table places them among its simple submatrices.
constexpr EquationRow kM00027Routines[] = {
    equation("spfactprice3b", 930, 216),
    routine(1191, 244, "pmest", &factorPriceLink<10, 10, 14, 0, -1>, {}),
    routine(1192, 246, "pmesx", &factorPriceLink<10, 10, 14, 18, 1>, {}),
    equation("mpfactprice1", 931, 217),
    routine(1193, 15, "pfe", &factorPriceLink<11, 11, 7, 0, 1>, {}),
    routine(1194, 246, "pmesx", &factorPriceLink<11, 11, 7, 17, -1>, {}),
    routine(1195, 247, "tfsct", &factorPriceLink<11, 11, 7, 0, -1>, {}),
    equation("mpfactprice2", 932, 218),
    mergingRoutine(1196, 246, "pmesx", &factorPriceShare<11, 11>, {}),
    routine(1197, 249, "tfsub", &factorPriceSubsidy<11, 11>, {}),
    equation("mpfactprice3a", 933, 219),
    routine(1198, 244, "pmest", &factorPriceLink<11, 11, 13, 0, -1>, {}),
    routine(1199, 246, "pmesx", &factorPriceLink<11, 11, 13, 18, 1>, {}),
    equation("mpfactprice3b", 934, 220),
    routine(1201, 244, "pmest", &factorPriceLink<11, 11, 14, 0, -1>, {}),
    routine(1202, 246, "pmesx", &factorPriceLink<11, 11, 14, 18, 1>, {}),
    equation("taxbuget", 939, 221),
    routine(1203, 13, "ps", &tax::supplyPrice<10, 10>, {21, 71, 170}),
    routine(1204, 14, "qo", &tax::output<10, 10>, {21, 170}),
    mergingRoutine(1205, 15, "pfe", &tax::factorPrice<10, 10>, {21, 71, 75, 76, 170}),
    routine(1206, 21, "pmes", &tax::ownFactorPrice<10, 10>, {21}),
    routine(1207, 72, "aosec", &tax::outputShift<10, 10, At::sector>, {21, 71, 170}),
    routine(1208, 73, "aoreg", &tax::outputShift<10, 10, At::region>, {21, 71, 170}),
    routine(1209, 74, "aoall", &tax::outputShift<10, 10, At::sectorRegion>, {21, 71, 170}),
    routine(1210, 75, "avasec", &tax::outputShift<10, 10, At::sector>, {21, 71, 170}),
    routine(1211, 76, "avareg", &tax::outputShift<10, 10, At::region>, {21, 71, 170}),
    mergingRoutine(1212, 85, "afecom", &tax::endowmentShift<10, 10, false>, {21, 71, 75, 76, 170}),
    routine(1213, 86, "afesec", &tax::factorShift<10, 10, At::sector>, {21, 71, 76, 170, 264}),
    routine(1214, 87, "afereg", &tax::factorShift<10, 10, At::region>, {21, 71, 76, 170, 264}),
    mergingRoutine(1215, 88, "afeall", &tax::endowmentShift<10, 10, true>, {21, 71, 75, 76, 170}),
    routine(1216, 244, "pmest", &tax::taxedPrice<10, 10>, {170}),
    routine(1217, 250, "del_tax", &tax::taxChange<10, 10>, {}),
    equation("taxbuget2", 940, 222),
    routine(1218, 5, "pm", &tax::marketPrice<11, 11>, {21}),
};

// The subsets the routines map through, with the small and big sets they
// were written for; subsets 17 and 18 are read at their first element only.
constexpr SubsetUse kSubsetsM00025[] = {{1, 3, 2}, {3, 2, 7}, {5, 6, 8}, {7, 8, 9}, {9, 7, 9}};
constexpr SubsetUse kSubsetsM00026[] = {{1, 3, 2},   {2, 4, 2},   {3, 2, 7},   {5, 6, 8},
                                        {7, 8, 9},   {9, 7, 9},   {10, 10, 6}, {11, 11, 6},
                                        {13, 13, 7}, {15, 27, 28}, {17, 30, 28}, {18, 31, 28}};
constexpr SubsetUse kSubsetsM00027Routines[] = {{5, 6, 8},   {7, 8, 9},   {9, 7, 9},   {10, 10, 6},
                                                {11, 11, 6}, {13, 13, 7}, {14, 14, 7}, {15, 27, 28},
                                                {17, 30, 28}, {18, 31, 28}};

}  // namespace

const driver::EquationDriver& m00025Table()
{
    static const driver::EquationDriver d{"M00025", kM00025, kSubsetsM00025};
    return d;
}

const driver::EquationDriver& m00026Table()
{
    static const driver::EquationDriver d{"M00026", kM00026, kSubsetsM00026};
    return d;
}

const driver::EquationDriver& m00027Routines()
{
    static const driver::EquationDriver d{"M00027", kM00027Routines, kSubsetsM00027Routines};
    return d;
}

}  // namespace tessaly
