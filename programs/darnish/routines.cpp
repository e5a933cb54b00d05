#include "programs/darnish/routines.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>

#include "driver/genarith.hpp"
#include "driver/genframe.hpp"
#include "programs/darnish/storage.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace darnish {

namespace {

using driver::Divisions;
using driver::FormulaStatement;
using driver::SetView;
using driver::subsetMap;

// P_s(x), read afresh at every use.
std::int32_t P(std::int32_t s, std::int32_t x) { return subsetMap(s, x); }
// n(s): the present size of set s, a negative one counting as 0.
std::int32_t n(std::int32_t s) { return static_cast<std::int32_t>(driver::setExtent(s)); }

// The 1-based view of coefficient csno at the present sizes of its sets.
template <int R>
SetView<float, R> real(std::int32_t csno)
{
    const auto& shape = shapeTable()[static_cast<std::size_t>(csno - 1)];
    std::array<driver::ViewExtent, R> e{};
    for (int d = 0; d < R; ++d) e[static_cast<std::size_t>(d)] = {shape.extents[static_cast<std::size_t>(d)].set, 0};
    return SetView<float, R>::over(storage().real(csno), e);
}

constexpr FormulaStatement fm(std::string_view tag, std::int32_t ig, std::int32_t line, std::string_view name,
                              bool divides = false)
{
    return FormulaStatement{tag, ig, line, name, false, divides};
}

using Fixed = std::array<std::int32_t, 4>;

// Runs a routine whose formula reads the fixed elements P_s(1) of the
// given subsets: each small set is checked before anything is computed
// (an empty one is an internal error naming the subset), then the frame
// runs the computation with the positions in hand.
void run(const FormulaStatement& s, int unit, char doSkip, std::initializer_list<std::int32_t> fixedSubsets,
         const std::function<void(Divisions&, const Fixed&)>& compute, ErrMsg& err)
{
    Fixed f{};
    if (doSkip != 'n') {
        const services::RoutineTrace trace{s.tag};
        std::size_t k = 0;
        for (std::int32_t subset : fixedSubsets)
            if (!driver::fixedElement(subset, f[k++], trace, err)) return;
    }
    driver::runFormula(s, unit, doSkip, [&](Divisions& d) { compute(d, f); }, err);
}

// ---- Families ----------------------------------------------------------

// Every element of coefficient csno (over the present sizes of its sets)
// set to 0.
template <int R>
void clear(const FormulaStatement& s, std::int32_t csno, int unit, char doSkip, ErrMsg& err)
{
    run(s, unit, doSkip, {}, [&](Divisions&, const Fixed&) {
        auto& a = storage().real(csno);
        const auto v = real<R>(csno);
        std::int64_t count = 1;
        for (int d = 1; d <= R; ++d) count *= v.extent(d);
        std::fill(a.data(), a.data() + std::min(count, a.size()), 0.0f);
    }, err);
}

// Form E of SHR_ENDW (c00028), and with K = 0 form S: for i of set 13 and
// j of set 29, with c = P_13(i), e = P_29(j), b(k) = P_3(P_16(P_K(k)))
// (P_3(P_16(k)) over set 16 for form S):
//   SHR_ENDW(j, i, P_B(1)) = N / D (zero-divide rule),
//   N = sum over k of (c00021(e, b, c, X) - c00021(e, b, c, P_40(P_B(1)))),
//       X = P_40(P_A(1)), or P_41(1) for form S,
//   D = sum over k of set 16 of VOM(P_9(P_3(P_16(k))), c).
void formE(const FormulaStatement& s, std::int32_t K, std::int32_t A, std::int32_t B, int unit, char doSkip,
           ErrMsg& err)
{
    const bool formS = K == 0;
    run(s, unit, doSkip, {formS ? 41 : A, B}, [&](Divisions& div, const Fixed& f) {
        const auto c21 = real<4>(21);
        const auto vom = real<2>(18);
        const auto shr = real<3>(28);
        const std::int32_t added = formS ? f[0] : P(40, f[0]);
        const std::int32_t taken = P(40, f[1]);
        const std::int32_t slice = f[1];
        const std::int32_t nk = n(formS ? 16 : K);
        for (std::int32_t i = 1; i <= n(13); ++i) {
            const std::int32_t c = P(13, i);
            for (std::int32_t j = 1; j <= n(29); ++j) {
                const std::int32_t e = P(29, j);
                float num = 0.0f;
                for (std::int32_t k = 1; k <= nk; ++k) {
                    const std::int32_t b = P(3, P(16, formS ? k : P(K, k)));
                    num = num + c21(e, b, c, added);
                    num = num - c21(e, b, c, taken);
                }
                float den = 0.0f;
                for (std::int32_t k = 1; k <= n(16); ++k) den = den + vom(P(9, P(3, P(16, k))), c);
                shr(j, i, slice) = div.zeroDivide(num, den);
            }
        }
    }, err);
}

// Form F of SHR_INT (c00030), and with J = 0 form G: for i of set 13, with
// a = P_15(k), b = P_3(P_16(P_J(j))) (P_3(P_16(j)) over set 16 for form
// G), c = P_13(i):
//   SHR_INT(i, P_B(1)) = sum over j of N_j / D (zero-divide rule each),
//   N_j = sum over k of set 15 of (x1 - y1 + (x2 - y2)), the second
//         difference formed first and then added,
//   form F: x1, y1 = c00022 at P_A(1), P_B(1); x2, y2 = c00023 likewise;
//   form G: x1 = c00011, y1 = c00022 at P_42(1); x2 = c00010, y2 = c00023
//         at P_42(1);
//   D = sum over j' of VOM(P_9(b(j')), c), once for each i.
void formF(const FormulaStatement& s, std::int32_t J, std::int32_t A, std::int32_t B, int unit, char doSkip,
           ErrMsg& err)
{
    const bool formG = J == 0;
    run(s, unit, doSkip, {formG ? 42 : A, formG ? 42 : B}, [&](Divisions& div, const Fixed& f) {
        const auto c10 = real<3>(10);
        const auto c11 = real<3>(11);
        const auto c22 = real<4>(22);
        const auto c23 = real<4>(23);
        const auto vom = real<2>(18);
        const auto shr = real<2>(30);
        const std::int32_t fa = f[0];
        const std::int32_t fb = f[1];
        const std::int32_t nj = n(formG ? 16 : J);
        auto chain = [&](std::int32_t j) { return P(3, P(16, formG ? j : P(J, j))); };
        for (std::int32_t i = 1; i <= n(13); ++i) {
            const std::int32_t c = P(13, i);
            float den = 0.0f;
            for (std::int32_t j = 1; j <= nj; ++j) den = den + vom(P(9, chain(j)), c);
            float sum = 0.0f;
            for (std::int32_t j = 1; j <= nj; ++j) {
                const std::int32_t b = chain(j);
                float num = 0.0f;
                for (std::int32_t k = 1; k <= n(15); ++k) {
                    const std::int32_t a = P(15, k);
                    const float x1 = formG ? c11(a, b, c) : c22(a, b, c, fa);
                    const float x2 = formG ? c10(a, b, c) : c23(a, b, c, fa);
                    num = num + x1;
                    num = num - c22(a, b, c, fb);
                    num = num + (x2 - c23(a, b, c, fb));
                }
                sum = sum + div.zeroDivide(num, den);
            }
            shr(i, fb) = sum;
        }
    }, err);
}

// The T-share group (PO_TAX and the six shares), for j of set 2 and r of
// set 1 with g = P_3(j), h = P_9(g), K = P_54(1), L = P_40(K):
//   V = VOA(h, r) - VOM(h, r)
//   E over subset u of set 6 (u = 0: all of set 6):
//       sum over k of (c00021(e, g, r, L) - VFA(P_5(e), g, r)), e = P_u(k)
//   A = sum over c of set 15 of (c00022(P_15(c), g, r, K) - c00006(P_15(c), g, r))
//   B = the same with c00023 and c00007
//   T = B + (A + (E + V))
enum class Share { poTax, out, part, inter };

struct Totals {
    float v, e, a, b, part;
};

void tShare(const FormulaStatement& s, Share kind, std::int32_t csno, std::int32_t u, std::int32_t uset, int unit,
            char doSkip, ErrMsg& err)
{
    run(s, unit, doSkip, {54}, [&](Divisions& div, const Fixed& f) {
        const auto c06 = real<3>(6);
        const auto c07 = real<3>(7);
        const auto vfa = real<3>(15);
        const auto voa = real<2>(16);
        const auto vom = real<2>(18);
        const auto c21 = real<4>(21);
        const auto c22 = real<4>(22);
        const auto c23 = real<4>(23);
        const auto lhs = real<2>(csno);
        const std::int32_t K = f[0];
        const std::int32_t L = P(40, K);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            for (std::int32_t j = 1; j <= n(2); ++j) {
                const std::int32_t g = P(3, j);
                const std::int32_t h = P(9, g);
                auto endowments = [&](std::int32_t sub, std::int32_t set) {
                    float t = 0.0f;
                    for (std::int32_t k = 1; k <= n(set); ++k) {
                        const std::int32_t e = sub == 0 ? k : P(sub, k);
                        t = t + c21(e, g, r, L);
                        t = t - vfa(P(5, e), g, r);
                    }
                    return t;
                };
                auto margins = [&](const SetView<float, 4>& x, const SetView<float, 3>& y) {
                    float t = 0.0f;
                    for (std::int32_t c = 1; c <= n(15); ++c) {
                        const std::int32_t a = P(15, c);
                        t = t + x(a, g, r, K);
                        t = t - y(a, g, r);
                    }
                    return t;
                };
                const float V = voa(h, r) - vom(h, r);
                const float E = endowments(0, 6);
                const float Am = margins(c22, c06);
                const float Bm = margins(c23, c07);
                const float T = Bm + (Am + (E + V));
                switch (kind) {
                    case Share::poTax: lhs(j, r) = 1.0f + div.zeroDivide(T, vom(h, r)); break;
                    case Share::out: lhs(j, r) = div.zeroDivide(V, T); break;
                    case Share::part: lhs(j, r) = div.zeroDivide(endowments(u, uset), T); break;
                    case Share::inter: lhs(j, r) = div.zeroDivide(margins(c23, c07) + margins(c22, c06), T); break;
                }
            }
        }
    }, err);
}

// A shock value: one row of c00039 (third index the fixed element of
// subset `row`) minus a share, for r of set 13 and j of set 16:
//   lhs(j, r) = c00039(j, r, P_row(1)) - share(P_16(j), P_13(r)).
void rowMinusShare(const FormulaStatement& s, std::int32_t row, std::int32_t share, std::int32_t csno, int unit,
                   char doSkip, ErrMsg& err)
{
    run(s, unit, doSkip, {row}, [&](Divisions&, const Fixed& f) {
        const auto c39 = real<3>(39);
        const auto shr = real<2>(share);
        const auto lhs = real<2>(csno);
        for (std::int32_t r = 1; r <= n(13); ++r)
            for (std::int32_t j = 1; j <= n(16); ++j) lhs(j, r) = c39(j, r, f[0]) - shr(P(16, j), P(13, r));
    }, err);
}

// The TFSFP ratios.  TFSFP_L(i) = [sum over j of set 16 of sum over k of
// set 6 of c00021(k, b, i, P_41(1))] / [the same of c00020(k, b, i)],
// b = P_3(P_16(j)); TFSFP2_L(j, i) has the single sum over k of set 16 at
// k's b; both under the strict rule.
void tfsfpL(const FormulaStatement& s, bool bySector, std::int32_t csno, int unit, char doSkip, ErrMsg& err)
{
    run(s, unit, doSkip, {41}, [&](Divisions& div, const Fixed& f) {
        const auto c20 = real<3>(20);
        const auto c21 = real<4>(21);
        for (std::int32_t i = 1; i <= n(1); ++i) {
            if (!bySector) {
                float num = 0.0f;
                for (std::int32_t j = 1; j <= n(16); ++j) {
                    float inner = 0.0f;
                    for (std::int32_t k = 1; k <= n(6); ++k) inner = inner + c21(k, P(3, P(16, j)), i, f[0]);
                    num = num + inner;
                }
                float den = 0.0f;
                for (std::int32_t j = 1; j <= n(16); ++j) {
                    float inner = 0.0f;
                    for (std::int32_t k = 1; k <= n(6); ++k) inner = inner + c20(k, P(3, P(16, j)), i);
                    den = den + inner;
                }
                real<1>(csno)(i) = div.strict(num, den, {{"s", 1, i}});
                continue;
            }
            const auto lhs = real<2>(csno);
            for (std::int32_t j = 1; j <= n(6); ++j) {
                float num = 0.0f;
                for (std::int32_t k = 1; k <= n(16); ++k) num = num + c21(j, P(3, P(16, k)), i, f[0]);
                float den = 0.0f;
                for (std::int32_t k = 1; k <= n(16); ++k) den = den + c20(j, P(3, P(16, k)), i);
                lhs(j, i) = div.strict(num, den, {{"i", 6, j}, {"s", 1, i}});
            }
        }
    }, err);
}

// TFSFP = ((1 - TFSFP_L) / TFSFP_L) x 100, strict rule, the replacement
// value multiplied too.
void tfsfp(const FormulaStatement& s, bool bySector, std::int32_t from, std::int32_t csno, int unit, char doSkip,
           ErrMsg& err)
{
    run(s, unit, doSkip, {}, [&](Divisions& div, const Fixed&) {
        for (std::int32_t i = 1; i <= n(1); ++i) {
            if (!bySector) {
                const float l = real<1>(from)(i);
                real<1>(csno)(i) = div.strict(1.0f - l, l, {{"s", 1, i}}) * 100.0f;
                continue;
            }
            const auto src = real<2>(from);
            const auto lhs = real<2>(csno);
            for (std::int32_t j = 1; j <= n(6); ++j) {
                const float l = src(j, i);
                lhs(j, i) = div.strict(1.0f - l, l, {{"i", 6, j}, {"s", 1, i}}) * 100.0f;
            }
        }
    }, err);
}

}  // namespace

// ---- Driver 1: the set formula of ENDWS_COMM -----------------------------

// Marks 1 or 0 into subset 10's slots for the elements of set 6 whose
// c00001 is positive; the SET statement of set 10 turns them into the set
// and its mapping.
void s00001(int unit, char doSkip, ErrMsg& err)
{
    static constexpr FormulaStatement kS{"S00001", 28, 99, "ENDWS_COMM", true, false};
    if (doSkip != 'n') {
        driver::reserveSetFormulaSlots(10, 6, err);
        if (services::RoutineTrace{kS.tag}.failed(err)) return;
    }
    driver::runFormula(kS, unit, doSkip, [](Divisions&) {
        auto& ssmp = tables::hsinc6().ssmp;
        const std::int32_t start = tables::hsinc5().ssmpst(10);
        const auto& flag = storage().integer(1);
        for (std::int32_t i = 1; i <= n(6); ++i) ssmp(start + i - 1) = flag(i) > 0 ? 1 : 0;
    }, err);
}

// ---- Driver 2: VFA, VOA, VDM, VOM ---------------------------------------

void s00002(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00002", 117, 388, "VFA"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c05 = real<3>(5);
        const auto vfa = real<3>(15);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t k = 1; k <= n(6); ++k) vfa(P(5, k), j, i) = c05(k, j, i);
    }, err);
}

void s00003(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00003", 118, 390, "VFA"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c06 = real<3>(6);
        const auto c07 = real<3>(7);
        const auto vfa = real<3>(15);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t k = 1; k <= n(2); ++k) vfa(P(6, k), j, i) = c06(k, j, i) + c07(k, j, i);
    }, err);
}

void s00004(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00004", 120, 395, "VOA"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c04 = real<2>(4);
        const auto voa = real<2>(16);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(6); ++j) voa(P(7, P(5, j)), i) = c04(j, i);
    }, err);
}

void s00005(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00005", 121, 397, "VOA"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto vfa = real<3>(15);
        const auto voa = real<2>(16);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j) {
                float t = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k) t = t + vfa(k, j, i);
                voa(P(9, j), i) = t;
            }
    }, err);
}

void s00006(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00006", 123, 402, "VDM"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c11 = real<3>(11);
        const auto c12 = real<2>(12);
        const auto c13 = real<2>(13);
        const auto vdm = real<2>(17);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(2); ++j) {
                float t = 0.0f;
                for (std::int32_t k = 1; k <= n(7); ++k) t = t + c11(j, k, i);
                vdm(j, i) = t + (c12(j, i) + c13(j, i));
            }
    }, err);
}

void s00007(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00007", 125, 414, "VOM"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c09 = real<3>(9);
        const auto vom = real<2>(18);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(6); ++j) {
                float t = 0.0f;
                for (std::int32_t k = 1; k <= n(7); ++k) t = t + c09(j, k, i);
                vom(P(7, P(5, j)), i) = t;
            }
    }, err);
}

// ---- Driver 3: VOM, OTP_SHR, SHOTP, SHR_ENDW ------------------------------

// VOM at the margin (with c00014) and non-margin rows of set 2:
// (sum over k of set 1 of c00008(e, i, k)) + VDM(e, i) [+ c00014(j, i)].
static void vomFromTrade(const FormulaStatement& s, std::int32_t subset, std::int32_t set, bool margins, int unit,
                         char doSkip, ErrMsg& err)
{
    run(s, unit, doSkip, {}, [&](Divisions&, const Fixed&) {
        const auto c08 = real<3>(8);
        const auto c14 = real<2>(14);
        const auto vdm = real<2>(17);
        const auto vom = real<2>(18);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(set); ++j) {
                const std::int32_t e = P(subset, j);
                float t = 0.0f;
                for (std::int32_t k = 1; k <= n(1); ++k) t = t + c08(e, i, k);
                t = t + vdm(e, i);
                if (margins) t = t + c14(j, i);
                vom(P(9, P(3, e)), i) = t;
            }
    }, err);
}

void s00008(int u, char d, ErrMsg& e) { vomFromTrade(fm("S00008", 126, 416, "VOM"), 1, 3, true, u, d, e); }
void s00009(int u, char d, ErrMsg& e) { vomFromTrade(fm("S00009", 127, 418, "VOM"), 2, 4, false, u, d, e); }

void s00010(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00010", 128, 420, "VOM"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto voa = real<2>(16);
        const auto vom = real<2>(18);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(5); ++j) {
                const std::int32_t g = P(9, P(4, j));
                vom(g, i) = voa(g, i);
            }
    }, err);
}

// OTP_SHR(i) = N / D under the strict rule, with c = P_13(i), b(j) =
// P_3(P_16(j)): N = sum over j of set 16 of (sum over k of set 29 of
// (c00020(P_29(k), b, c) - c00021(P_29(k), b, c, P_41(1)))), D = sum over
// j of set 16 of VOM(P_9(b), c).
void s00011(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00011", 142, 501, "OTP_SHR", true), unit, doSkip, {41}, [](Divisions& div, const Fixed& f) {
        const auto vom = real<2>(18);
        const auto c20 = real<3>(20);
        const auto c21 = real<4>(21);
        const auto otp = real<1>(24);
        for (std::int32_t i = 1; i <= n(13); ++i) {
            const std::int32_t c = P(13, i);
            float num = 0.0f;
            for (std::int32_t j = 1; j <= n(16); ++j) {
                const std::int32_t b = P(3, P(16, j));
                float inner = 0.0f;
                for (std::int32_t k = 1; k <= n(29); ++k) {
                    inner = inner + c20(P(29, k), b, c);
                    inner = inner - c21(P(29, k), b, c, f[0]);
                }
                num = num + inner;
            }
            float den = 0.0f;
            for (std::int32_t j = 1; j <= n(16); ++j) den = den + vom(P(9, P(3, P(16, j))), c);
            otp(i) = div.strict(num, den, {{"r", 13, i}});
        }
    }, err);
}

void s00012(int u, char d, ErrMsg& e) { clear<1>(fm("S00012", 146, 512, "SHOTP"), 26, u, d, e); }

void s00013(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00013", 147, 515, "SHOTP"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto otp = real<1>(24);
        const auto c25 = real<2>(25);
        const auto shotp = real<1>(26);
        for (std::int32_t i = 1; i <= n(13); ++i) {
            float t = 0.0f;
            for (std::int32_t j = 1; j <= n(29); ++j) t = t + c25(j, i);
            shotp(i) = t - otp(i);
        }
    }, err);
}

void s00014(int u, char d, ErrMsg& e) { clear<3>(fm("S00014", 153, 560, "SHR_ENDW"), 28, u, d, e); }

// Forms S and E: K (0 for form S), A, B.
void s00015(int u, char d, ErrMsg& e) { formE(fm("S00015", 156, 563, "SHR_ENDW", true), 0, 0, 42, u, d, e); }
void s00016(int u, char d, ErrMsg& e) { formE(fm("S00016", 159, 567, "SHR_ENDW", true), 17, 42, 43, u, d, e); }
void s00017(int u, char d, ErrMsg& e) { formE(fm("S00017", 162, 571, "SHR_ENDW", true), 18, 43, 44, u, d, e); }
void s00018(int u, char d, ErrMsg& e) { formE(fm("S00018", 165, 575, "SHR_ENDW", true), 19, 44, 45, u, d, e); }
void s00019(int u, char d, ErrMsg& e) { formE(fm("S00019", 168, 579, "SHR_ENDW", true), 20, 45, 46, u, d, e); }
void s00020(int u, char d, ErrMsg& e) { formE(fm("S00020", 171, 583, "SHR_ENDW", true), 21, 46, 47, u, d, e); }
void s00021(int u, char d, ErrMsg& e) { formE(fm("S00021", 174, 587, "SHR_ENDW", true), 22, 47, 48, u, d, e); }
void s00022(int u, char d, ErrMsg& e) { formE(fm("S00022", 177, 591, "SHR_ENDW", true), 23, 48, 49, u, d, e); }
void s00023(int u, char d, ErrMsg& e) { formE(fm("S00023", 180, 595, "SHR_ENDW", true), 24, 49, 50, u, d, e); }
void s00024(int u, char d, ErrMsg& e) { formE(fm("S00024", 183, 599, "SHR_ENDW", true), 25, 50, 51, u, d, e); }
void s00025(int u, char d, ErrMsg& e) { formE(fm("S00025", 186, 603, "SHR_ENDW", true), 26, 51, 52, u, d, e); }

// ---- Driver 4: SHR_ENDW, SHK_ENDW, SHR_INT, SHK_INT, the T shares, shocks -----

void s00026(int u, char d, ErrMsg& e) { formE(fm("S00026", 189, 608, "SHR_ENDW", true), 27, 52, 53, u, d, e); }
void s00027(int u, char d, ErrMsg& e) { formE(fm("S00027", 192, 613, "SHR_ENDW", true), 28, 53, 54, u, d, e); }
void s00028(int u, char d, ErrMsg& e) { clear<3>(fm("S00028", 194, 620, "SHK_ENDW"), 29, u, d, e); }

// SHK_ENDW(e, r, t) = c00027(P_33(e), r, t) - SHR_ENDW(e, r, t).
void s00029(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00029", 195, 623, "SHK_ENDW"), unit, doSkip, {}, [](Divisions&, const Fixed&) {
        const auto c27 = real<3>(27);
        const auto shr = real<3>(28);
        const auto shk = real<3>(29);
        for (std::int32_t t = 1; t <= n(38); ++t)
            for (std::int32_t r = 1; r <= n(13); ++r)
                for (std::int32_t e = 1; e <= n(29); ++e) shk(e, r, t) = c27(P(33, e), r, t) - shr(e, r, t);
    }, err);
}

void s00030(int u, char d, ErrMsg& e) { clear<2>(fm("S00030", 197, 631, "SHR_INT"), 30, u, d, e); }
// Forms G and F: J (0 for form G), A, B.
void s00031(int u, char d, ErrMsg& e) { formF(fm("S00031", 198, 634, "SHR_INT", true), 0, 42, 42, u, d, e); }
void s00032(int u, char d, ErrMsg& e) { formF(fm("S00032", 199, 640, "SHR_INT", true), 17, 42, 43, u, d, e); }
void s00033(int u, char d, ErrMsg& e) { formF(fm("S00033", 200, 646, "SHR_INT", true), 18, 43, 44, u, d, e); }
void s00034(int u, char d, ErrMsg& e) { formF(fm("S00034", 201, 652, "SHR_INT", true), 19, 44, 45, u, d, e); }
void s00035(int u, char d, ErrMsg& e) { formF(fm("S00035", 202, 658, "SHR_INT", true), 20, 45, 46, u, d, e); }
void s00036(int u, char d, ErrMsg& e) { formF(fm("S00036", 203, 664, "SHR_INT", true), 21, 46, 47, u, d, e); }
void s00037(int u, char d, ErrMsg& e) { formF(fm("S00037", 204, 670, "SHR_INT", true), 22, 47, 48, u, d, e); }
void s00038(int u, char d, ErrMsg& e) { formF(fm("S00038", 205, 676, "SHR_INT", true), 23, 48, 49, u, d, e); }
void s00039(int u, char d, ErrMsg& e) { formF(fm("S00039", 206, 682, "SHR_INT", true), 24, 49, 50, u, d, e); }
void s00040(int u, char d, ErrMsg& e) { formF(fm("S00040", 207, 688, "SHR_INT", true), 25, 50, 51, u, d, e); }
void s00041(int u, char d, ErrMsg& e) { formF(fm("S00041", 208, 694, "SHR_INT", true), 26, 51, 52, u, d, e); }
void s00042(int u, char d, ErrMsg& e) { formF(fm("S00042", 209, 700, "SHR_INT", true), 27, 52, 53, u, d, e); }
void s00043(int u, char d, ErrMsg& e) { formF(fm("S00043", 210, 706, "SHR_INT", true), 28, 53, 54, u, d, e); }
void s00044(int u, char d, ErrMsg& e) { clear<2>(fm("S00044", 212, 714, "SHK_INT"), 31, u, d, e); }

// SHK_INT(j, r) = c00027(P_55(1), j, r) - SHR_INT(j, r).
void s00045(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00045", 215, 717, "SHK_INT"), unit, doSkip, {55}, [](Divisions&, const Fixed& f) {
        const auto c27 = real<3>(27);
        const auto shr = real<2>(30);
        const auto shk = real<2>(31);
        for (std::int32_t r = 1; r <= n(38); ++r)
            for (std::int32_t j = 1; j <= n(13); ++j) shk(j, r) = c27(f[0], j, r) - shr(j, r);
    }, err);
}

// The T shares: kind, left-hand coefficient, and for a part of set 6 its
// subset u over small set s.
void s00046(int u, char d, ErrMsg& e) { tShare(fm("S00046", 221, 733, "PO_TAX", true), Share::poTax, 32, 0, 0, u, d, e); }
void s00047(int u, char d, ErrMsg& e) { tShare(fm("S00047", 223, 742, "SHR_OUT", true), Share::out, 33, 0, 0, u, d, e); }
void s00048(int u, char d, ErrMsg& e) { tShare(fm("S00048", 225, 753, "SHR_LAND", true), Share::part, 34, 35, 35, u, d, e); }
void s00049(int u, char d, ErrMsg& e) { tShare(fm("S00049", 227, 763, "SHR_CAP", true), Share::part, 35, 12, 12, u, d, e); }
void s00050(int u, char d, ErrMsg& e) { tShare(fm("S00050", 229, 773, "SHR_UNSKILD", true), Share::part, 36, 37, 36, u, d, e); }
void s00051(int u, char d, ErrMsg& e) { tShare(fm("S00051", 231, 783, "SHR_SKILD", true), Share::part, 37, 38, 37, u, d, e); }
void s00052(int u, char d, ErrMsg& e) { tShare(fm("S00052", 233, 793, "SHR_INTER", true), Share::inter, 38, 0, 0, u, d, e); }
void s00053(int u, char d, ErrMsg& e) { clear<2>(fm("S00053", 239, 815, "POSCT"), 40, u, d, e); }

// POSCT(P_16(j), r) = (c00039(j, r, P_56(1)) / PO_TAX(P_16(j), P_13(r)) - 1)
// x 100, a zero divisor being an arithmetic error.
void s00054(int unit, char doSkip, ErrMsg& err)
{
    run(fm("S00054", 242, 817, "POSCT", true), unit, doSkip, {56}, [](Divisions& div, const Fixed& f) {
        const auto po = real<2>(32);
        const auto c39 = real<3>(39);
        const auto posct = real<2>(40);
        for (std::int32_t r = 1; r <= n(13); ++r)
            for (std::int32_t j = 1; j <= n(16); ++j) {
                const float q = div.noZeroDivisor(c39(j, r, f[0]), po(P(16, j), P(13, r)), {{"j", 16, j}, {"r", 13, r}});
                posct(P(16, j), r) = (q - 1.0f) * 100.0f;
            }
    }, err);
}

void s00055(int u, char d, ErrMsg& e) { clear<2>(fm("S00055", 244, 824, "SHK_OUT"), 41, u, d, e); }
// Row minus share: the subset of the row, the share, the left-hand side.
void s00056(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00056", 247, 827, "SHK_OUT"), 57, 33, 41, u, d, e); }
void s00057(int u, char d, ErrMsg& e) { clear<2>(fm("S00057", 249, 832, "SHK_INTER"), 42, u, d, e); }
void s00058(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00058", 251, 835, "SHK_INTER"), 58, 38, 42, u, d, e); }
void s00059(int u, char d, ErrMsg& e) { clear<2>(fm("S00059", 253, 840, "SHK_LAND"), 43, u, d, e); }
void s00060(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00060", 256, 843, "SHK_LAND"), 59, 34, 43, u, d, e); }
void s00061(int u, char d, ErrMsg& e) { clear<2>(fm("S00061", 258, 848, "SHK_UNSK"), 44, u, d, e); }

// ---- Driver 5: the last shocks and the TFSFP ratios ----------------------

void s00062(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00062", 261, 851, "SHK_UNSK"), 60, 36, 44, u, d, e); }
void s00063(int u, char d, ErrMsg& e) { clear<2>(fm("S00063", 263, 856, "SHK_SKILD"), 45, u, d, e); }
void s00064(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00064", 266, 859, "SHK_SKILD"), 61, 37, 45, u, d, e); }
void s00065(int u, char d, ErrMsg& e) { clear<2>(fm("S00065", 268, 864, "SHK_CAP"), 46, u, d, e); }
void s00066(int u, char d, ErrMsg& e) { rowMinusShare(fm("S00066", 270, 867, "SHK_CAP"), 62, 35, 46, u, d, e); }
void s00067(int u, char d, ErrMsg& e) { tfsfpL(fm("S00067", 273, 878, "TFSFP_L", true), false, 47, u, d, e); }
void s00068(int u, char d, ErrMsg& e) { tfsfp(fm("S00068", 275, 884, "TFSFP", true), false, 47, 48, u, d, e); }
void s00069(int u, char d, ErrMsg& e) { tfsfpL(fm("S00069", 277, 889, "TFSFP2_L", true), true, 49, u, d, e); }
void s00070(int u, char d, ErrMsg& e) { tfsfp(fm("S00070", 279, 895, "TFSFP2", true), true, 49, 50, u, d, e); }

}  // namespace darnish
