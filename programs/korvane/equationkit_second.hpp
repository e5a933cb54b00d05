// The second power family of korvane's equations: o_poweroftactb and
// o_poweroftgct1b to o_poweroftgct12b, thirteen routines each, in the
// family's order qo, pm, pim, pinp, ao, af, tfm, tfd, pmx, pimx, tfmsub,
// tfdsub, del_shrint.  Rows i over set 2 (one index); within a row the
// sum k over the member's set S (its sectors s of set 8) and n over set 21
// (its goods q = map_21(n) of set 3), k outermost where both run.
//
// Member 0 (o_poweroftactb) reaches set 8 from set 12 in two steps, reads
// its first values of the pairs from VIFM and VDFM, which come first among
// its arrays, and its pmx and pimx have the second term alone, unmerged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "programs/korvane/equationkit.hpp"

namespace korvane::eqkit {

// A member: K, its equation, the submatrix number of its qo routine, the
// inner set S with the subset taking it into set 8 (0: subsets 12 and 4),
// the subsets whose first elements give tL (0 for K = 0) and tH in set 17,
// and its arrays: qo's, pm's two (over set 21, over set 2), pim's, pinp's,
// ao's, tfmsub's, tfdsub's and del_shrint's.
struct SecondMember {
    std::int32_t k;
    std::string_view name;
    std::int32_t eqno;
    std::int32_t stno;
    std::int32_t first;
    std::int32_t inner;
    std::int32_t sectors;
    std::int32_t lo;
    std::int32_t hi;
    std::int32_t qo;
    std::int32_t pm;
    std::int32_t pm2;
    std::int32_t pim;
    std::int32_t pinp;
    std::int32_t ao;
    std::int32_t tfmsub;
    std::int32_t tfdsub;
    std::int32_t del;
};

inline constexpr SecondMember kSecondFamily[] = {
    {0, "o_poweroftactb", 138, 808, 948, 12, 0, 0, 42, 298, 299, 133, 300, 301, 302, 169, 170, 171},
    {1, "o_poweroftgct1b", 139, 813, 961, 35, 43, 42, 45, 303, 304, 134, 305, 306, 307, 174, 175, 176},
};

// The sector s of set 8 of element k of member M's inner set.
template <std::size_t M>
inline std::int32_t secondSector(std::int32_t k)
{
    constexpr std::int32_t t = kSecondFamily[M].sectors;
    if constexpr (t == 0)
        return mp(4, mp(12, k));
    else
        return mp(t, k);
}

// tH, and for K >= 1 tL, within set 17.
template <std::size_t M>
inline bool secondStages(SubmatrixRows& out, std::int32_t& lo, std::int32_t& hi)
{
    if constexpr (kSecondFamily[M].lo != 0) {
        if (!fixedIn(out, kSecondFamily[M].lo, 17, lo)) return false;
    }
    return fixedIn(out, kSecondFamily[M].hi, 17, hi);
}

// 1 qo, 4 pinp, 5 ao: A(k, i) on qo(map_10(s), r), or on pinp or ao (s, r)
// (Output false).  Arrays A.
template <std::size_t M, bool Output>
inline void secondSectors(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = Output ? out.components({10, 1}) : out.components({8, 1});
    const std::int64_t inner = n(kSecondFamily[M].inner);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t s = secondSector<M>(k);
            out.put(a(k, i), col(Output ? mp(10, s) : s, r));
        }
    });
}

// 2 pm: term 1 over n, A(n, i) on pm(map_10(map_4(q)), r); term 2 over k,
// (100 x B(i)) x VOM(map_10(s), r) on pm(map_10(s), r), merged.  Arrays
// VOM, B (over set 2), A (over set 21, set 2).
template <std::size_t M>
inline void secondMarketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto b = c.view<1>(2);
    const auto a = c.view<2>(3);
    const auto col = out.components({10, 1});
    const std::int64_t inner = n(kSecondFamily[M].inner);
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t m = 1; m <= goods; ++m) out.put(a(m, i), col(commodityOfGood(mp(21, m)), r));
        const float share = 100.0f * b(i);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t w = mp(10, secondSector<M>(k));
            out.merge(share * vom(w, r), col(w, r));
        }
    });
}

// 3 pim: A(n, i) on pim(q, r); 11 tfmsub and 12 tfdsub (Stage true): A(n,
// i) on (q, r, tH).  Arrays A.
template <std::size_t M, bool Stage>
inline void secondGoods(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t hi = 0;
    if constexpr (Stage) {
        if (!fixedIn(out, kSecondFamily[M].hi, 17, hi)) return;
    }
    const auto a = c.view<2>(1);
    const auto col2 = out.components({3, 1});
    const auto col3 = out.components({3, 1, 17});
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t m = 1; m <= goods; ++m) {
            const std::int32_t q = mp(21, m);
            out.put(a(m, i), Stage ? col3(q, r, hi) : col2(q, r));
        }
    });
}

// The pairs of a candidate (q, s, r): A1 = VIFMX(q, s, r, tL), or VIFM(q,
// s, r) for K = 0, A2 = VIFMX(q, s, r, tH); B1, B2 likewise of VDFMX (VDFM).
struct SecondPair {
    float a1;
    float a2;
    float b1;
    float b2;
};

// The af, tfm and tfd blocks over k, then n, on (q, s, r):
//   af   -(((-dA) - dB) x D_VFA)
//   tfm  ((-P) - U) - (A2 x T - T x A1), T = E - E x F,
//        P = F x (E x dB), U = ((((-dA) - dB) x D_VFA) x ET) x F
//   tfd  (dB x T' - U') - ((A1 x E) x W - W x (E x A2)), W = 1 - F,
//        T' = E - E x W, U' = ((((-dA) - dB) x D_VFA) x ET) x W
// with dA = A1 - A2, dB = B1 - B2, E = ESUBD(q), ET = ESUBT(s), F =
// FMSHR(q, s, r).  Arrays (VIFM, VDFM,) D_VFA, VDFMX, VIFMX for af;
// (VIFM, VDFM,) ESUBD, ESUBT, FMSHR, D_VFA, VDFMX, VIFMX for tfm and tfd.
enum class SecondDemand : char { af, tfm, tfd };

template <std::size_t M, SecondDemand K>
inline void secondDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    if (!secondStages<M>(out, lo, hi)) return;
    constexpr bool levels = kSecondFamily[M].lo == 0;   // K = 0: VIFM and VDFM first
    constexpr bool af = K == SecondDemand::af;
    constexpr int at = (levels ? 2 : 0) + (af ? 0 : 3);   // D_VFA, VDFMX, VIFMX follow
    // The arrays a block does not read stand as 0.
    const auto vifm = [&] {
        if constexpr (levels)
            return c.view<3>(1);
        else
            return 0;
    }();
    const auto vdfm = [&] {
        if constexpr (levels)
            return c.view<3>(2);
        else
            return 0;
    }();
    const auto esubd = [&] {
        if constexpr (af)
            return 0;
        else
            return c.view<1>(at - 2);
    }();
    const auto esubt = [&] {
        if constexpr (af)
            return 0;
        else
            return c.view<1>(at - 1);
    }();
    const auto fmshr = [&] {
        if constexpr (af)
            return 0;
        else
            return c.view<3>(at);
    }();
    const auto dvfa = c.view<3>(at + 1);
    const auto vdfmx = c.view<4>(at + 2);
    const auto vifmx = c.view<4>(at + 3);
    const auto col = out.components({3, 8, 1});
    const std::int64_t inner = n(kSecondFamily[M].inner);
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t s = secondSector<M>(k);
            for (std::int32_t m = 1; m <= goods; ++m) {
                const std::int32_t q = mp(21, m);
                SecondPair v{0.0f, vifmx(q, s, r, hi), 0.0f, vdfmx(q, s, r, hi)};
                if constexpr (levels) {
                    v.a1 = vifm(q, s, r);
                    v.b1 = vdfm(q, s, r);
                } else {
                    v.a1 = vifmx(q, s, r, lo);
                    v.b1 = vdfmx(q, s, r, lo);
                }
                const float da = v.a1 - v.a2;
                const float db = v.b1 - v.b2;
                const float g = ((-da) - db) * dvfa(q, s, r);
                if constexpr (af) {
                    out.put(-g, col(q, s, r));
                } else if constexpr (K == SecondDemand::tfm) {
                    const float e = esubd(q);
                    const float f = fmshr(q, s, r);
                    const float t = e - e * f;
                    const float p = f * (e * db);
                    const float u = (g * esubt(s)) * f;
                    out.put(((-p) - u) - (v.a2 * t - t * v.a1), col(q, s, r));
                } else {
                    const float e = esubd(q);
                    const float w = 1.0f - fmshr(q, s, r);
                    const float t = e - e * w;
                    const float u = (g * esubt(s)) * w;
                    out.put((db * t - u) - ((v.a1 * e) * w - w * (e * v.a2)), col(q, s, r));
                }
            }
        }
    });
}

// 9 pmx and 10 pimx: term 1 over k, then n, -X(q, s, r, tL) on (q, s, r,
// tL); term 2 X(q, s, r, tH) on (q, s, r, tH), merged.  K = 0 has the
// second term alone.  Arrays X (VDFMX or VIFMX).
template <std::size_t M>
inline void secondStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t lo = 0;
    std::int32_t hi = 0;
    if (!secondStages<M>(out, lo, hi)) return;
    constexpr bool both = kSecondFamily[M].lo != 0;
    const auto x = c.view<4>(1);
    const auto col = out.components({3, 8, 1, 17});
    const std::int64_t inner = n(kSecondFamily[M].inner);
    const std::int64_t goods = n(21);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        if constexpr (both) {
            for (std::int32_t k = 1; k <= inner; ++k) {
                const std::int32_t s = secondSector<M>(k);
                for (std::int32_t m = 1; m <= goods; ++m) {
                    const std::int32_t q = mp(21, m);
                    out.put(-x(q, s, r, lo), col(q, s, r, lo));
                }
            }
        }
        for (std::int32_t k = 1; k <= inner; ++k) {
            const std::int32_t s = secondSector<M>(k);
            for (std::int32_t m = 1; m <= goods; ++m) {
                const std::int32_t q = mp(21, m);
                if constexpr (both)
                    out.merge(x(q, s, r, hi), col(q, s, r, hi));
                else
                    out.put(x(q, s, r, hi), col(q, s, r, hi));
            }
        }
    });
}

// 13 del_shrint: C(i) on (i, tH), one entry a row.  Arrays C.
template <std::size_t M>
inline void secondShift(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t hi = 0;
    if (!fixedIn(out, kSecondFamily[M].hi, 17, hi)) return;
    const auto a = c.view<1>(1);
    const auto col = out.components({2, 17});
    out.rows({2}, [&](std::int32_t i) { out.put(a(i), col(i, hi)); });
}

// The table rows of member M: the equation, then its thirteen routines.
template <std::size_t M>
constexpr std::array<driver::EquationRow, 14> secondEquation()
{
    constexpr SecondMember m = kSecondFamily[M];
    constexpr bool levels = m.lo == 0;
    const std::int32_t f = m.first;
    const driver::CoefficientList af = levels ? driver::CoefficientList{17, 18, 87, 109, 110}
                                              : driver::CoefficientList{87, 109, 110};
    const driver::CoefficientList tf = levels ? driver::CoefficientList{17, 18, 31, 37, 74, 87, 109, 110}
                                              : driver::CoefficientList{31, 37, 74, 87, 109, 110};
    const auto stages = levels ? &driver::routine : &driver::mergingRoutine;
    return {
        driver::equation(m.name, m.stno, m.eqno),
        driver::routine(f, 1, "qo", &secondSectors<M, true>, {m.qo}),
        driver::mergingRoutine(f + 1, 50, "pm", &secondMarketPrice<M>, {43, m.pm2, m.pm}),
        driver::routine(f + 2, 51, "pim", &secondGoods<M, false>, {m.pim}),
        driver::routine(f + 3, 76, "pinp", &secondSectors<M, false>, {m.pinp}),
        driver::routine(f + 4, 77, "ao", &secondSectors<M, false>, {m.ao}),
        driver::routine(f + 5, 79, "af", &secondDemand<M, SecondDemand::af>, af),
        driver::routine(f + 6, 88, "tfm", &secondDemand<M, SecondDemand::tfm>, tf),
        driver::routine(f + 7, 89, "tfd", &secondDemand<M, SecondDemand::tfd>, tf),
        stages(f + 8, 131, "pmx", &secondStagePrices<M>, {109}),
        stages(f + 9, 132, "pimx", &secondStagePrices<M>, {110}),
        driver::routine(f + 10, 138, "tfmsub", &secondGoods<M, true>, {m.tfmsub}),
        driver::routine(f + 11, 140, "tfdsub", &secondGoods<M, true>, {m.tfdsub}),
        driver::routine(f + 12, 155, "del_shrint", &secondShift<M>, {m.del}),
    };
}

}  // namespace korvane::eqkit
