// The second share family of korvane's equations: o_poweroftactb (member
// N = 0) and o_poweroftgct1b to o_poweroftgct12b (N = 1 to 12), one row
// per element of set 2 and thirteen submatrices each, always in the order
// qo, pm, pim, pinp, ao, af, tfm, tfd, pmx, pimx, tfmsub, tfdsub,
// del_shrint.  A member is its row of kSecondFamily; the kernels below,
// one per computation of the thirteen positions (pinp and ao, pmx and
// pimx, tfmsub and tfdsub share theirs), instantiated with N, are its
// routines; secondFamilyEquation<N>() is its equation's part of a
// driver's table.
//
// The members follow one rule, N standing for the member:
//   equation number 138 + N, statement number 808 + 5N, routine of
//   position p numbered 13N + 947 + p;
//   the sum index k over set 34 + N, taken into set 8 by subset 40 + 3N;
//   the two stages of set 17 compared: tL the first element of subset
//   39 + 3N, tH that of subset 42 + 3N;
//   arrays qo 298 + 5N, pm 299 + 5N with the share 133 + N, pim 300 + 5N,
//   pinp 301 + 5N, ao 302 + 5N, tfmsub 169 + 5N, tfdsub 170 + 5N,
//   del_shrint 171 + 5N.
// with two exceptions: N = 0 sums over set 12 and reaches set 8 in two
// steps (subset 12, then subset 4), takes the first values of its pairs
// from the three-index VIFM and VDFM in place of the stage tL (it has
// none), and its pmx and pimx have the tH term alone and do not merge;
// N = 12 takes tH from subset 40 (the rule's subset 78 does not exist).
//
// Values are single precision, one rounding per operation, in the grouping
// written; a leading minus negates the whole value that follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"

namespace korvane::eqkit {

namespace second {

// One member's parameters, as the equations are written.
struct Member {
    std::int32_t n = 0;              // the member N
    std::string_view name;           // the equation's name
    std::int32_t eqno = 0;           // its number (ROWBF)
    std::int32_t stno = 0;           // its statement number (IG of all thirteen)
    std::int32_t first = 0;          // the submatrix of position 1 (qo)
    std::int32_t sumSet = 0;         // the set of the sum index k
    std::int32_t sumSubset = 0;      // k into set 8 (N = 0: into set 3, then subset 4)
    std::int32_t low = 0;            // the subset of tL; 0: none (N = 0)
    std::int32_t high = 0;           // the subset of tH
    // The member's own arrays.
    std::int32_t cQo = 0;
    std::int32_t cPm = 0;            // pm's first term, over (set 21, set 2)
    std::int32_t cShare = 0;         // pm's second term's row factor, over set 2
    std::int32_t cPim = 0;
    std::int32_t cPinp = 0;
    std::int32_t cAo = 0;
    std::int32_t cTfmsub = 0;
    std::int32_t cTfdsub = 0;
    std::int32_t cDel = 0;
};

//                 N  name                 eqno stno first sum  sub  low high   qo   pm  shr  pim pinp   ao  tfms tfds  del
inline constexpr std::array<Member, 13> kSecondFamily{{
    {0, "o_poweroftactb", 138, 808, 948, 12, 12, 0, 42, 298, 299, 133, 300, 301, 302, 169, 170, 171},
    {1, "o_poweroftgct1b", 139, 813, 961, 35, 43, 42, 45, 303, 304, 134, 305, 306, 307, 174, 175, 176},
    {2, "o_poweroftgct2b", 140, 818, 974, 36, 46, 45, 48, 308, 309, 135, 310, 311, 312, 179, 180, 181},
    {3, "o_poweroftgct3b", 141, 823, 987, 37, 49, 48, 51, 313, 314, 136, 315, 316, 317, 184, 185, 186},
    {4, "o_poweroftgct4b", 142, 828, 1000, 38, 52, 51, 54, 318, 319, 137, 320, 321, 322, 189, 190, 191},
    {5, "o_poweroftgct5b", 143, 833, 1013, 39, 55, 54, 57, 323, 324, 138, 325, 326, 327, 194, 195, 196},
    {6, "o_poweroftgct6b", 144, 838, 1026, 40, 58, 57, 60, 328, 329, 139, 330, 331, 332, 199, 200, 201},
    {7, "o_poweroftgct7b", 145, 843, 1039, 41, 61, 60, 63, 333, 334, 140, 335, 336, 337, 204, 205, 206},
    {8, "o_poweroftgct8b", 146, 848, 1052, 42, 64, 63, 66, 338, 339, 141, 340, 341, 342, 209, 210, 211},
    {9, "o_poweroftgct9b", 147, 853, 1065, 43, 67, 66, 69, 343, 344, 142, 345, 346, 347, 214, 215, 216},
    {10, "o_poweroftgct10b", 148, 858, 1078, 44, 70, 69, 72, 348, 349, 143, 350, 351, 352, 219, 220, 221},
    {11, "o_poweroftgct11b", 149, 863, 1091, 45, 73, 72, 75, 353, 354, 144, 355, 356, 357, 224, 225, 226},
    {12, "o_poweroftgct12b", 150, 868, 1104, 46, 76, 75, 40, 358, 359, 145, 360, 361, 362, 229, 230, 231},
}};

// The variables of the thirteen positions, in family order.
struct Position {
    std::int32_t variable = 0;
    std::string_view name;
};
inline constexpr std::array<Position, 13> kPositions{{
    {1, "qo"}, {50, "pm"}, {51, "pim"}, {76, "pinp"}, {77, "ao"}, {79, "af"}, {88, "tfm"},
    {89, "tfd"}, {131, "pmx"}, {132, "pimx"}, {138, "tfmsub"}, {140, "tfdsub"}, {155, "del_shrint"},
}};

template <int N>
inline constexpr const Member& kMember = kSecondFamily[static_cast<std::size_t>(N)];

// The element of set 8 of the sum index k.
template <int N>
std::int32_t sumSector(std::int32_t k)
{
    if constexpr (N == 0)
        return mp(4, mp(12, k));
    else
        return mp(kMember<N>.sumSubset, k);
}

// ---- The kernels, rows i over set 2 with r = map_1(i) ------------------------------

// 1 qo, 4 pinp, 5 ao: C(k, i) on qo(map_10(s), r), or on (s, r) of pinp and
// ao.  Arrays C.
template <int N, bool Commodity>
void sumEntry(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({Commodity ? 10 : 8, 1});
    const std::int64_t sums = n(kMember<N>.sumSet);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sums; ++k) {
            const std::int32_t s = sumSector<N>(k);
            out.put(a(k, i), col(Commodity ? mp(10, s) : s, r));
        }
    });
}
template <int N>
void outputShare(driver::SubmatrixCall& c, driver::SubmatrixRows& out) { sumEntry<N, true>(c, out); }
template <int N>
void sectorInput(driver::SubmatrixCall& c, driver::SubmatrixRows& out) { sumEntry<N, false>(c, out); }

// Why pm's second term is S(i) x VOM and not (100 x S(i)) x VOM as the
// model writes it.  A member's share is S(r) = N / O, N the sum over k of
// the sum set and m of set 21 of the stage differences of VDFMX and VIFMX
// (for member 0 VDFM and VIFM less the stage tH), O the sum over the same
// k of VOM(s10, r); the update adds del_shrint(r, tH) to it (an ordinary
// change).  Its exact linearisation, x the percentage changes of each value:
//   100 O del_shrint = sum_(k,m) (the stage differences times their x)
//                      - S sum_k VOM(s10, r) (pm(s10, r) + qo(s10, r)).
// The row's del_shrint entry C00171 + 5N is 100 O over the member's own
// sum set and the other blocks carry the stage terms, so the pm block must
// take S x VOM; the written 100 x S made it a hundred times the value terms
// it balances, and a numeraire rise moved every share.  With S x VOM each
// row is homogeneous to 1e-9 of its largest entry.
//
// 2 pm, merging: A(m, i) over m of set 21 on pm(map_10(map_4(q)), r),
// q = map_21(m); then f = S(i), once per row, and f x VOM(s10, r) over k
// on pm(s10, r), s10 = map_10(s), merged.  Arrays VOM, S, A.
template <int N>
void marketPrice(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto share = c.view<1>(2);
    const auto a = c.view<2>(3);
    const auto col = out.components({10, 1});
    const std::int64_t goods = n(21);
    const std::int64_t sums = n(kMember<N>.sumSet);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t m = 1; m <= goods; ++m) out.put(a(m, i), col(commodityOfGood(mp(21, m)), r));
        const float f = share(i);
        for (std::int32_t k = 1; k <= sums; ++k) {
            const std::int32_t s10 = mp(10, sumSector<N>(k));
            out.merge(f * vom(s10, r), col(s10, r));
        }
    });
}

// 3 pim: C(m, i) over m of set 21 on pim(q, r), q = map_21(m).  Arrays C.
template <int N>
void importPrice(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({3, 1});
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const std::int32_t q = mp(21, m);
            out.put(a(m, i), col(q, r));
        }
    });
}

// Why tfmsub's and tfdsub's blocks are 0 and not C(m, i), the sum over k
// of VIFMX (VDFMX) at tH, as the model writes them.  The stage prices
// carry the stage subsidies already: dmndiprices2a and dmnddprice2a make
// pimx (pmx) at stage q the price of stage q - 1 plus the stage's share
// of tfmsub (tfdsub), and the update moves VIFMX and VDFMX by their stage
// prices.  So the share's change has the subsidies through the pmx and
// pimx blocks, and the written blocks counted them a second time: under
// x143_linktfdtfm the shares missed their formulas on the updated data by
// the very sum of VIFMX x tfmsub + VDFMX x tfdsub at tH
// (docs/MODEL-NOTES.md).
//
// 11 tfmsub, 12 tfdsub: 0 over m of set 21 on (q, r, tH), q = map_21(m).
// Arrays C, passed and not read.
template <int N>
void stagedTax(driver::SubmatrixCall&, driver::SubmatrixRows& out)
{
    std::int32_t high = 1;
    if (!fixedIn(out, kMember<N>.high, 17, high)) return;
    const auto col = out.components({3, 1, 17});
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t m = 1; m <= goods; ++m) out.put(0.0f, col(mp(21, m), r, high));
    });
}

// The member's two stages of set 17, tL and tH (N = 0: tH alone, tL left
// 0); false after the internal error of an empty subset or a stage outside
// set 17.
template <int N>
bool stagesOf(driver::SubmatrixRows& out, std::int32_t& low, std::int32_t& high)
{
    if constexpr (N != 0) {
        if (!fixedIn(out, kMember<N>.low, 17, low)) return false;
    }
    return fixedIn(out, kMember<N>.high, 17, high);
}

// The pairs of af, tfm and tfd at (q, s, r): A the imports (VIFMX at tL,
// VIFM for N = 0; VIFMX at tH), B the domestic (VDFMX, VDFM likewise).
struct Pairs {
    float a1, a2, b1, b2;
};

// 6 af, 7 tfm, 8 tfd: over k, then m of set 21, q = map_21(m), on (q, s, r).
//   af   -(((-dA) - dB) x D_VFA)
//   tfm  ((-P) - U) - (A2 x T - T x A1), T = E - E x F, P = F x (E x dB),
//        U = ((((-dA) - dB) x D_VFA) x ESUBT(s)) x F
//   tfd  (dB x T' - U') - ((A1 x E) x W - W x (E x A2)), W = 1 - F,
//        T' = E - E x W, U' = ((((-dA) - dB) x D_VFA) x ESUBT(s)) x W
// with dA = A1 - A2, dB = B1 - B2, E = ESUBD(q), F = FMSHR(q, s, r).
// Arrays (VIFM, VDFM for N = 0,) then af: D_VFA, VDFMX, VIFMX; tfm and tfd:
// ESUBD, ESUBT, FMSHR, D_VFA, VDFMX, VIFMX.
enum class Sourced : char { af, tfm, tfd };

template <int N, Sourced K>
void sourcedEntry(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!stagesOf<N>(out, low, high)) return;
    // The views of arrays a kind does not pass (VIFM and VDFM for N >= 1,
    // the elasticities and FMSHR for af) stand over arrays it does and are
    // never read.
    constexpr int kBase = N == 0 ? 2 : 0;   // VIFM and VDFM come first
    constexpr int kOwn = K == Sourced::af ? 0 : 3;   // ESUBD, ESUBT, FMSHR before D_VFA
    const auto vifm = c.view<3>(1);
    const auto vdfm = c.view<3>(N == 0 ? 2 : 1);
    const auto esubd = c.view<1>(kBase + 1);
    const auto esubt = c.view<1>(kBase + 2);
    const auto fmshr = c.view<3>(kBase + 3);
    const auto dvfa = c.view<3>(kBase + kOwn + 1);
    const auto vdfmx = c.view<4>(kBase + kOwn + 2);
    const auto vifmx = c.view<4>(kBase + kOwn + 3);
    const auto col = out.components({3, 8, 1});
    const std::int64_t goods = n(21);
    const std::int64_t sums = n(kMember<N>.sumSet);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sums; ++k) {
            const std::int32_t s = sumSector<N>(k);
            for (std::int32_t m = 1; m <= goods; ++m) {
                const std::int32_t q = mp(21, m);
                Pairs p{};
                if constexpr (N == 0) {
                    p.a1 = vifm(q, s, r);
                    p.b1 = vdfm(q, s, r);
                } else {
                    p.a1 = vifmx(q, s, r, low);
                    p.b1 = vdfmx(q, s, r, low);
                }
                p.a2 = vifmx(q, s, r, high);
                p.b2 = vdfmx(q, s, r, high);
                const float da = p.a1 - p.a2;
                const float db = p.b1 - p.b2;
                const float d = dvfa(q, s, r);
                if constexpr (K == Sourced::af) {
                    out.put(-(((-da) - db) * d), col(q, s, r));
                } else {
                    const float e = esubd(q);
                    const float w = esubt(s);
                    const float f = fmshr(q, s, r);
                    if constexpr (K == Sourced::tfm) {
                        const float t = e - e * f;
                        const float pp = f * (e * db);
                        const float u = ((((-da) - db) * d) * w) * f;
                        out.put(((-pp) - u) - (p.a2 * t - t * p.a1), col(q, s, r));
                    } else {
                        const float wd = 1.0f - f;
                        const float t = e - e * wd;
                        const float u = ((((-da) - db) * d) * w) * wd;
                        out.put((db * t - u) - ((p.a1 * e) * wd - wd * (e * p.a2)), col(q, s, r));
                    }
                }
            }
        }
    });
}
template <int N>
void agentShares(driver::SubmatrixCall& c, driver::SubmatrixRows& out) { sourcedEntry<N, Sourced::af>(c, out); }
template <int N>
void importShares(driver::SubmatrixCall& c, driver::SubmatrixRows& out) { sourcedEntry<N, Sourced::tfm>(c, out); }
template <int N>
void domesticShares(driver::SubmatrixCall& c, driver::SubmatrixRows& out) { sourcedEntry<N, Sourced::tfd>(c, out); }

// 9 pmx, 10 pimx: over k, then m of set 21, q = map_21(m): -X(q, s, r, tL)
// on (q, s, r, tL), then in the same loops X(q, s, r, tH) on (q, s, r, tH),
// merged.  N = 0: the tH term alone, not merged.  Arrays X (VDFMX or VIFMX).
template <int N>
void stagePrices(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!stagesOf<N>(out, low, high)) return;
    const auto x = c.view<4>(1);
    const auto col = out.components({3, 8, 1, 17});
    const std::int64_t goods = n(21);
    const std::int64_t sums = n(kMember<N>.sumSet);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        if constexpr (N != 0) {
            for (std::int32_t k = 1; k <= sums; ++k) {
                const std::int32_t s = sumSector<N>(k);
                for (std::int32_t m = 1; m <= goods; ++m) {
                    const std::int32_t q = mp(21, m);
                    out.put(-x(q, s, r, low), col(q, s, r, low));
                }
            }
        }
        for (std::int32_t k = 1; k <= sums; ++k) {
            const std::int32_t s = sumSector<N>(k);
            for (std::int32_t m = 1; m <= goods; ++m) {
                const std::int32_t q = mp(21, m);
                if constexpr (N != 0)
                    out.merge(x(q, s, r, high), col(q, s, r, high));
                else
                    out.put(x(q, s, r, high), col(q, s, r, high));
            }
        }
    });
}

// 13 del_shrint: C(i) on the row's own component (i, tH).  Arrays C.
template <int N>
void shareChange(driver::SubmatrixCall& c, driver::SubmatrixRows& out)
{
    std::int32_t high = 0;
    if (!fixedIn(out, kMember<N>.high, 17, high)) return;
    const auto a = c.view<1>(1);
    const auto col = out.components({2, 17});
    out.rows({2}, [&](std::int32_t i) { out.put(a(i), col(i, high)); });
}

// ---- A member's part of a driver's table ---------------------------------------------

// The equation's row and its thirteen routines in family order, each
// passed its arrays in increasing number: pm always merging, pmx and pimx
// for N >= 1.
template <int N>
constexpr std::array<driver::EquationRow, 14> secondFamilyEquation()
{
    constexpr const Member& m = kMember<N>;
    const auto at = [](int p) { return kMember<N>.first + p - 1; };
    const auto var = [](int p) { return kPositions[static_cast<std::size_t>(p - 1)]; };
    using driver::CoefficientList;
    const auto plain = [&](int p, driver::SubmatrixFn fn, CoefficientList arrays) {
        return driver::routine(at(p), var(p).variable, var(p).name, fn, arrays);
    };
    const auto merging = [&](int p, driver::SubmatrixFn fn, CoefficientList arrays) {
        return driver::mergingRoutine(at(p), var(p).variable, var(p).name, fn, arrays);
    };
    const CoefficientList afArrays = N == 0 ? CoefficientList{17, 18, 87, 109, 110} : CoefficientList{87, 109, 110};
    const CoefficientList tfArrays =
        N == 0 ? CoefficientList{17, 18, 31, 37, 74, 87, 109, 110} : CoefficientList{31, 37, 74, 87, 109, 110};
    return {{
        driver::equation(m.name, m.stno, m.eqno),
        plain(1, &outputShare<N>, {m.cQo}),
        merging(2, &marketPrice<N>, {43, m.cShare, m.cPm}),
        plain(3, &importPrice<N>, {m.cPim}),
        plain(4, &sectorInput<N>, {m.cPinp}),
        plain(5, &sectorInput<N>, {m.cAo}),
        plain(6, &agentShares<N>, afArrays),
        plain(7, &importShares<N>, tfArrays),
        plain(8, &domesticShares<N>, tfArrays),
        N == 0 ? plain(9, &stagePrices<N>, {109}) : merging(9, &stagePrices<N>, {109}),
        N == 0 ? plain(10, &stagePrices<N>, {110}) : merging(10, &stagePrices<N>, {110}),
        plain(11, &stagedTax<N>, {m.cTfmsub}),
        plain(12, &stagedTax<N>, {m.cTfdsub}),
        plain(13, &shareChange<N>, {m.cDel}),
    }};
}

// The subsets a member maps through beside 1 (set 2 into set 1), 4 (set 3
// into set 8), 10 (set 8 into set 10) and 21 (set 21 into set 3): its sum
// subset and its stages' subsets (N = 0: subsets 12 and 4 of its two-step
// sum and its one stage), with the small and big sets the kernels were
// written for.
template <int N>
constexpr std::array<driver::SubsetUse, 3> secondFamilySubsets()
{
    constexpr const Member& m = kMember<N>;
    if constexpr (N == 0)
        return {{{12, 12, 3}, {4, 3, 8}, {m.high, 50, 17}}};
    else if constexpr (N == 12)
        return {{{m.sumSubset, m.sumSet, 8}, {m.low, 49 + N, 17}, {m.high, 48, 17}}};
    else
        return {{{m.sumSubset, m.sumSet, 8}, {m.low, 49 + N, 17}, {m.high, 50 + N, 17}}};
}

}  // namespace second
}  // namespace korvane::eqkit
