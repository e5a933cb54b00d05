// korvane's start values of the sector and stage shares (s00093 to
// s00127): the output tax, the cost shares of the sectors, and the shares
// of activities, stages and intermediate inputs.  Each is computed over
// set 2, the regions of the group, with r outermost; the fourth argument
// of the stage arrays is one fixed position, the first element of a
// subset's small set, checked before the routine computes.
#include "programs/korvane/routines.hpp"

#include "programs/korvane/formulakit.hpp"

namespace korvane {

using namespace kit;

namespace {

using S = FormulaStatement;
using P = std::pair<float, float>;

constexpr std::int32_t kVDFA = 5, kVIFA = 6, kVDFM = 18, kVIFM = 17, kVFM = 16, kVFA = 39, kVOA = 40, kVOM = 43,
                       kVFMT = 107, kVFMX = 108, kVDFMX = 109, kVIFMX = 110;

// The value terms of a sector p of set 8 in region q of set 1, with the
// stage arrays at their fixed positions (VFMX at f, VDFMX and VIFMX at g).
struct SectorTerms {
    View<3> VDFA = view<3>(kVDFA), VIFA = view<3>(kVIFA), VFM = view<3>(kVFM), VFA = view<3>(kVFA);
    View<2> VOA = view<2>(kVOA), VOM = view<2>(kVOM);
    View<4> VFMX = view<4>(kVFMX), VDFMX = view<4>(kVDFMX), VIFMX = view<4>(kVIFMX);
    std::int32_t f = 0, g = 0;

    // Output less the value of output, one term.
    float A(std::int32_t p, std::int32_t q) const { return VOA(mp(10, p), q) - VOM(mp(10, p), q); }
    // Stage value less agent value of the factors, over set `set` mapped
    // into set 7 by `subset` (F itself: set 7 unmapped).
    float E(std::int32_t set, std::int32_t subset, std::int32_t p, std::int32_t q) const
    {
        return sumDiff(n(set), [&](int k) {
            const std::int32_t e = subset != 0 ? mp(subset, k) : k;
            return P{VFMX(e, p, q, f), VFA(mp(6, e), p, q)};
        });
    }
    float F(std::int32_t p, std::int32_t q) const { return E(7, 0, p, q); }
    float G(std::int32_t p, std::int32_t q) const
    {
        return sumDiff(n(7), [&](int k) { return P{VFM(k, p, q), VFMX(k, p, q, f)}; });
    }
    float H(std::int32_t p, std::int32_t q) const
    {
        return sumDiff(n(7), [&](int k) { return P{VFM(k, p, q), VFA(mp(6, k), p, q)}; });
    }
    float D(std::int32_t p, std::int32_t q) const
    {
        return sumDiff(n(21), [&](int k) { return P{VDFMX(mp(21, k), p, q, g), VDFA(mp(21, k), p, q)}; });
    }
    float I(std::int32_t p, std::int32_t q) const
    {
        return sumDiff(n(21), [&](int k) { return P{VIFMX(mp(21, k), p, q, g), VIFA(mp(21, k), p, q)}; });
    }
    // The output tax as the model writes it: A - G + H + D + I.
    float tax(std::int32_t p, std::int32_t q) const { return A(p, q) - G(p, q) + H(p, q) + D(p, q) + I(p, q); }
    // The cost total the six shares divide by.
    float T(std::int32_t p, std::int32_t q) const { return A(p, q) + F(p, q) + D(p, q) + I(p, q); }
};

// The output of the group's sectors in region q: VOM over set 12 carried
// through subsets 12, 4 and 10.
float groupOutput(const View<2>& VOM, std::int32_t q)
{
    return sum(n(12), [&](int k) { return VOM(mp(10, mp(4, mp(12, k))), q); });
}

// The numerator of a cost share of the SHR_*_SCT family.
enum class CostPart { output, factor, intermediate };

// X(j,r) = part / T for the sector p = M4(M12(j)), j in set 12, r in set 2;
// a factor part sums over set `set` mapped into set 7 by `subset`.
void costShare(const S& s, int unit, char doSkip, ErrMsg& err, int x, CostPart part, int set = 0, int subset = 0)
{
    routine(divides(s), unit, doSkip, err, {kVDFA, kVIFA, kVFA, kVOA, kVOM, kVFMX, kVDFMX, kVIFMX, x},
            {{38, 4, {kVFMX}}, {40, 4, {kVDFMX, kVIFMX}}}, [&](Divisions& div, const Positions& at) {
                SectorTerms t;
                t.f = at[0];
                t.g = at[1];
                const auto X = view<2>(x);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    for (std::int32_t j = 1; j <= n(12); ++j) {
                        const std::int32_t p = mp(4, mp(12, j));
                        const float num = part == CostPart::output ? t.A(p, q)
                                          : part == CostPart::factor ? t.E(set, subset, p, q)
                                                                     : t.D(p, q) + t.I(p, q);
                        X(j, r) = div.zeroDivide(num, t.T(p, q));
                    }
                }
            });
}

// SHR_GCT member: X(c,r) = SUM(k in set `over`: VFMX(M28(c),Ma(k),q,Mb(1))
// - VFMX(M28(c),Ma(k),q,Mc(1))) / the group's output, c in set 28, r in
// set 2, q = M1(r); both sums formed for every element.
void stageShare(const S& s, int unit, char doSkip, ErrMsg& err, int x, int over, int a, int b, int c)
{
    routine(divides(s), unit, doSkip, err, {kVOM, kVFMX, x}, {{b, 4, {kVFMX}}, {c, 4, {kVFMX}}},
            [&](Divisions& div, const Positions& at) {
                const auto X = view<2>(x);
                const auto VOM = view<2>(kVOM);
                const auto VFMX = view<4>(kVFMX);
                // The output is formed once for all c, so not at all without a
                // c: a formula without elements does no arithmetic.
                if (n(28) == 0) return;
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    const float output = groupOutput(VOM, q);   // the same for every c
                    for (std::int32_t j = 1; j <= n(28); ++j) {
                        const std::int32_t e = mp(28, j);
                        const float num = sumDiff(n(over), [&](int k) {
                            return P{VFMX(e, mp(a, k), q, at[0]), VFMX(e, mp(a, k), q, at[1])};
                        });
                        X(j, r) = div.zeroDivide(num, output);
                    }
                }
            });
}

// SHR_INTGCT member: X(r) = SUM(m in set `over`: SUM(t in set 21:
// VDFMX(.,b) - VDFMX(.,c) + VIFMX(.,b) - VIFMX(.,c)) / SUM(k in `over`:
// VOM(M10(Ma(k)),q))), the arrays at (M21(t), Ma(m), q); one division per
// (r, m).
void intermediateShare(const S& s, int unit, char doSkip, ErrMsg& err, int x, int over, int a, int b, int c)
{
    routine(divides(s), unit, doSkip, err, {kVOM, kVDFMX, kVIFMX, x},
            {{b, 4, {kVDFMX, kVIFMX}}, {c, 4, {kVDFMX, kVIFMX}}}, [&](Divisions& div, const Positions& at) {
                const auto X = view<1>(x);
                const auto VOM = view<2>(kVOM);
                const auto VDFMX = view<4>(kVDFMX);
                const auto VIFMX = view<4>(kVIFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    const float output = sum(n(over), [&](int k) { return VOM(mp(10, mp(a, k)), q); });
                    X(r) = sum(n(over), [&](int m) {
                        const std::int32_t p = mp(a, m);
                        float t = 0.0f;
                        for (std::int32_t k = 1; k <= n(21); ++k) {
                            const std::int32_t i = mp(21, k);
                            t = t + VDFMX(i, p, q, at[0]) - VDFMX(i, p, q, at[1]) + VIFMX(i, p, q, at[0]) -
                                VIFMX(i, p, q, at[1]);
                        }
                        return div.zeroDivide(t, output);
                    });
                }
            });
}

}  // namespace

// ---- Output and its taxes -------------------------------------------------------

void s00093(int u, char d, ErrMsg& e)
{
    routine(divides({"S00093", 628, 2642, "SH_OTP"}), u, d, e, {kVOM, kVFMT, kVFMX, 111}, {{39, 4, {kVFMX}}},
            [&](Divisions& div, const Positions& at) {
                const auto X = view<1>(111);
                const auto VOM = view<2>(kVOM);
                const auto VFMT = view<3>(kVFMT);
                const auto VFMX = view<4>(kVFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    const float num = sum(n(12), [&](int j) {
                        const std::int32_t p = mp(4, mp(12, j));
                        return sumDiff(n(28), [&](int k) { return P{VFMT(mp(28, k), p, q), VFMX(mp(28, k), p, q, at[0])}; });
                    });
                    X(r) = div.noZeroDivisor(num, groupOutput(VOM, q), {{"r", 2, r}});
                }
            });
}

void s00094(int u, char d, ErrMsg& e)
{
    routine({"S00094", 634, 2694, "VOTAX_SCT"}, u, d, e,
            {kVDFA, kVIFA, kVFM, kVFA, kVOA, kVOM, kVFMX, kVDFMX, kVIFMX, 112},
            {{38, 4, {kVFMX}}, {40, 4, {kVDFMX, kVIFMX}}}, [&](Divisions&, const Positions& at) {
                SectorTerms t;
                t.f = at[0];
                t.g = at[1];
                const auto X = view<2>(112);
                for (std::int32_t r = 1; r <= n(2); ++r)
                    for (std::int32_t i = 1; i <= n(3); ++i) X(i, r) = t.tax(mp(4, i), mp(1, r));
            });
}

void s00095(int u, char d, ErrMsg& e)
{
    routine(divides({"S00095", 637, 2704, "PO_TAX_SCT"}), u, d, e,
            {kVDFA, kVIFA, kVFM, kVFA, kVOA, kVOM, kVFMX, kVDFMX, kVIFMX, 113},
            {{38, 4, {kVFMX}}, {40, 4, {kVDFMX, kVIFMX}}}, [&](Divisions& div, const Positions& at) {
                SectorTerms t;
                t.f = at[0];
                t.g = at[1];
                const auto X = view<2>(113);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    for (std::int32_t i = 1; i <= n(3); ++i) {
                        const std::int32_t p = mp(4, i);
                        X(i, r) = div.noZeroDivisor(t.tax(p, q), t.VOM(mp(10, p), q), {{"i", 3, i}, {"r", 2, r}}) + 1.0f;
                    }
                }
            });
}

// ---- The sectors' cost shares ---------------------------------------------------

void s00096(int u, char d, ErrMsg& e) { costShare({"S00096", 650, 2762, "SHR_OUT_SCT"}, u, d, e, 114, CostPart::output); }
void s00097(int u, char d, ErrMsg& e)
{
    costShare({"S00097", 656, 2783, "SHR_LAND_SCT"}, u, d, e, 115, CostPart::factor, 24, 25);
}
void s00098(int u, char d, ErrMsg& e)
{
    costShare({"S00098", 662, 2808, "SHR_UNSK_SCT"}, u, d, e, 116, CostPart::factor, 30, 31);
}
void s00099(int u, char d, ErrMsg& e) { costShare({"S00099", 668, 2832, "SHR_SK_SCT"}, u, d, e, 117, CostPart::factor, 29, 29); }
void s00100(int u, char d, ErrMsg& e) { costShare({"S00100", 674, 2856, "SHR_CAP_SCT"}, u, d, e, 118, CostPart::factor, 11, 11); }
void s00101(int u, char d, ErrMsg& e) { costShare({"S00101", 680, 2880, "SHR_INT_SCT"}, u, d, e, 119, CostPart::intermediate); }

// ---- Activity and stage shares --------------------------------------------------

void s00102(int u, char d, ErrMsg& e)
{
    routine(divides({"S00102", 693, 2927, "SHR_ACT"}), u, d, e, {kVOM, kVFMX, 120}, {{39, 4, {kVFMX}}, {41, 4, {kVFMX}}},
            [&](Divisions& div, const Positions& at) {
                const auto X = view<2>(120);
                const auto VOM = view<2>(kVOM);
                const auto VFMX = view<4>(kVFMX);
                if (n(28) == 0) return;   // no element: no output formed, as for SHR_GCT
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    const float output = groupOutput(VOM, q);
                    for (std::int32_t j = 1; j <= n(28); ++j) {
                        const std::int32_t e = mp(28, j);
                        const float num = sumDiff(n(12), [&](int k) {
                            const std::int32_t p = mp(4, mp(12, k));
                            return P{VFMX(e, p, q, at[0]), VFMX(e, p, q, at[1])};
                        });
                        X(j, r) = div.zeroDivide(num, output);
                    }
                }
            });
}

void s00103(int u, char d, ErrMsg& e) { stageShare({"S00103", 702, 2949, "SHR_GCT1"}, u, d, e, 121, 35, 43, 41, 44); }
void s00104(int u, char d, ErrMsg& e) { stageShare({"S00104", 711, 2971, "SHR_GCT2"}, u, d, e, 122, 36, 46, 44, 47); }
void s00105(int u, char d, ErrMsg& e) { stageShare({"S00105", 720, 2993, "SHR_GCT3"}, u, d, e, 123, 37, 49, 47, 50); }
void s00106(int u, char d, ErrMsg& e) { stageShare({"S00106", 729, 3015, "SHR_GCT4"}, u, d, e, 124, 38, 52, 50, 53); }
void s00107(int u, char d, ErrMsg& e) { stageShare({"S00107", 738, 3037, "SHR_GCT5"}, u, d, e, 125, 39, 55, 53, 56); }
void s00108(int u, char d, ErrMsg& e) { stageShare({"S00108", 747, 3059, "SHR_GCT6"}, u, d, e, 126, 40, 58, 56, 59); }
void s00109(int u, char d, ErrMsg& e) { stageShare({"S00109", 756, 3081, "SHR_GCT7"}, u, d, e, 127, 41, 61, 59, 62); }
void s00110(int u, char d, ErrMsg& e) { stageShare({"S00110", 765, 3103, "SHR_GCT8"}, u, d, e, 128, 42, 64, 62, 65); }
void s00111(int u, char d, ErrMsg& e) { stageShare({"S00111", 774, 3125, "SHR_GCT9"}, u, d, e, 129, 43, 67, 65, 68); }
void s00112(int u, char d, ErrMsg& e) { stageShare({"S00112", 783, 3147, "SHR_GCT10"}, u, d, e, 130, 44, 70, 68, 71); }
void s00113(int u, char d, ErrMsg& e) { stageShare({"S00113", 792, 3169, "SHR_GCT11"}, u, d, e, 131, 45, 73, 71, 74); }
// The last member has no subset after its own: the second position is the
// first stage's, subset 38.
void s00114(int u, char d, ErrMsg& e) { stageShare({"S00114", 799, 3191, "SHR_GCT12"}, u, d, e, 132, 46, 76, 74, 38); }

// ---- Intermediate shares ----------------------------------------------------------

void s00115(int u, char d, ErrMsg& e)
{
    routine(divides({"S00115", 805, 3219, "SHR_INTACT"}), u, d, e, {kVIFM, kVDFM, kVOM, kVDFMX, kVIFMX, 133},
            {{42, 4, {kVDFMX, kVIFMX}}}, [&](Divisions& div, const Positions& at) {
                const auto X = view<1>(133);
                const auto VIFM = view<3>(kVIFM);
                const auto VDFM = view<3>(kVDFM);
                const auto VOM = view<2>(kVOM);
                const auto VDFMX = view<4>(kVDFMX);
                const auto VIFMX = view<4>(kVIFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t q = mp(1, r);
                    const float output = groupOutput(VOM, q);
                    X(r) = sum(n(12), [&](int m) {
                        const std::int32_t p = mp(4, mp(12, m));
                        float t = 0.0f;
                        for (std::int32_t k = 1; k <= n(21); ++k) {
                            const std::int32_t i = mp(21, k);
                            // The import part is bracketed: one value added.
                            t = t + VDFM(i, p, q) - VDFMX(i, p, q, at[0]) + (VIFM(i, p, q) - VIFMX(i, p, q, at[0]));
                        }
                        return div.zeroDivide(t, output);
                    });
                }
            });
}

void s00116(int u, char d, ErrMsg& e) { intermediateShare({"S00116", 810, 3243, "SHR_INTGCT1"}, u, d, e, 134, 35, 43, 42, 45); }
void s00117(int u, char d, ErrMsg& e) { intermediateShare({"S00117", 815, 3271, "SHR_INTGCT2"}, u, d, e, 135, 36, 46, 45, 48); }
void s00118(int u, char d, ErrMsg& e) { intermediateShare({"S00118", 820, 3299, "SHR_INTGCT3"}, u, d, e, 136, 37, 49, 48, 51); }
void s00119(int u, char d, ErrMsg& e) { intermediateShare({"S00119", 825, 3327, "SHR_INTGCT4"}, u, d, e, 137, 38, 52, 51, 54); }
void s00120(int u, char d, ErrMsg& e) { intermediateShare({"S00120", 830, 3355, "SHR_INTGCT5"}, u, d, e, 138, 39, 55, 54, 57); }
void s00121(int u, char d, ErrMsg& e) { intermediateShare({"S00121", 835, 3383, "SHR_INTGCT6"}, u, d, e, 139, 40, 58, 57, 60); }
void s00122(int u, char d, ErrMsg& e) { intermediateShare({"S00122", 840, 3411, "SHR_INTGCT7"}, u, d, e, 140, 41, 61, 60, 63); }
void s00123(int u, char d, ErrMsg& e) { intermediateShare({"S00123", 845, 3439, "SHR_INTGCT8"}, u, d, e, 141, 42, 64, 63, 66); }
void s00124(int u, char d, ErrMsg& e) { intermediateShare({"S00124", 850, 3467, "SHR_INTGCT9"}, u, d, e, 142, 43, 67, 66, 69); }
void s00125(int u, char d, ErrMsg& e) { intermediateShare({"S00125", 855, 3495, "SHR_INTGCT10"}, u, d, e, 143, 44, 70, 69, 72); }
void s00126(int u, char d, ErrMsg& e) { intermediateShare({"S00126", 860, 3523, "SHR_INTGCT11"}, u, d, e, 144, 45, 73, 72, 75); }
// As for SHR_GCT12: the last member's second position is subset 40's.
void s00127(int u, char d, ErrMsg& e) { intermediateShare({"S00127", 865, 3551, "SHR_INTGCT12"}, u, d, e, 145, 46, 76, 75, 40); }

}  // namespace korvane
