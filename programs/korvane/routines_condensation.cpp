// korvane's formulas of the coefficients introduced while condensing the
// model, s00128 to s00277: the totals of the trade and use accounts, the
// five-form family over the twelve sector groups (forms A to D), its E/F
// pairs, the factor-demand terms and the three-form family over the
// endowment parts.  Each routine names its statement with cs(): routine n
// computes C(n + 18) as statement 2n + 616.
//
// The arithmetic is fixed to the bit and written out step by step: a sum
// whose term is subtracted runs from +0 and subtracts each term (an exact
// zero stays +0), while a sum negated afterwards turns a zero into -0; a
// total is multiplied by 100 once, after the sum; a factor the model writes
// inside a sum is applied to every term and never taken out.  Loops run
// with the written coefficient's last argument outermost, the summation
// index innermost.  The fourth argument of the stage arrays is one fixed
// position (the first element of a subset), checked before computing.
#include "programs/korvane/routines.hpp"

#include "programs/korvane/formulakit.hpp"

namespace korvane {

using namespace kit;

namespace {

using S = FormulaStatement;

constexpr std::int32_t kVDFA = 5, kVIFA = 6, kVDPA = 7, kVIPA = 8, kVDGA = 9, kVIGA = 10, kVXMD = 13, kNST = 15,
                       kVFM = 16, kVIFM = 17, kVDFM = 18, kVIPM = 19, kVDPM = 20, kVIGM = 21, kVDGM = 22,
                       kVIMS = 23, kVXWD = 24, kVIWS = 25, kESUBD = 31, kESUBVA = 33, kESUBT = 37, kVFA = 39,
                       kVOA = 40, kVOM = 43, kSHRDFM = 49, kSHRIFM = 52, kSVA = 71, kFMSHR = 74, kMSHRS = 75,
                       kDEVFA = 86, kDVFA = 87, kEUDUMMY = 89, kFOBSHR = 103, kVFMT = 107, kVFMX = 108,
                       kVDFMX = 109, kVIFMX = 110, kPOTAXSCT = 113;

// The statement of a condensation formula.
constexpr S cs(std::string_view tag, std::int32_t ig, std::string_view name)
{
    return driver::condensation(S{tag, ig, 0, name});
}

// One group of the five-form family and its E/F pairs: the summation set,
// the subset a mapping it into set 8, and the subsets p and q whose first
// elements name the previous and the current stage in set 17.
struct Group {
    std::int32_t set = 0, a = 0, p = 0, q = 0;
};

// ---- The five-form family over the sector groups --------------------------

// Form A: -( SUM(s, w=1-FMSHR: (ESUBD*VIFMX[p])*w, then - w*(ESUBD*VIFMX[q])) ).
void formA(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Group g)
{
    routine(s, u, d, e, {kESUBD, kFMSHR, kVIFMX, x}, {{g.p, 4, {kVIFMX}}, {g.q, 4, {kVIFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<2>(x);
                const auto ESUBD = view<1>(kESUBD);
                const auto FMSHR = view<3>(kFMSHR);
                const auto VIFMX = view<4>(kVIFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t c = 1; c <= n(21); ++c) {
                        const std::int32_t c1 = mp(21, c);
                        float acc = 0.0f;
                        for (std::int32_t k = 1; k <= n(g.set); ++k) {
                            const std::int32_t s1 = mp(g.a, k);
                            const float w = 1.0f - FMSHR(c1, s1, r1);
                            acc = acc + (ESUBD(c1) * VIFMX(c1, s1, r1, at[0])) * w;
                            acc = acc - w * (ESUBD(c1) * VIFMX(c1, s1, r1, at[1]));
                        }
                        R(c, r) = -acc;
                    }
                }
            });
}

// Form B: -( SUM(s, h=ESUBD-ESUBD*FMSHR: - h*VIFMX[p], then + h*VIFMX[q]) ).
void formB(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Group g)
{
    routine(s, u, d, e, {kESUBD, kFMSHR, kVIFMX, x}, {{g.p, 4, {kVIFMX}}, {g.q, 4, {kVIFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<2>(x);
                const auto ESUBD = view<1>(kESUBD);
                const auto FMSHR = view<3>(kFMSHR);
                const auto VIFMX = view<4>(kVIFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t c = 1; c <= n(21); ++c) {
                        const std::int32_t c1 = mp(21, c);
                        float acc = 0.0f;
                        for (std::int32_t k = 1; k <= n(g.set); ++k) {
                            const std::int32_t s1 = mp(g.a, k);
                            const float h = ESUBD(c1) - ESUBD(c1) * FMSHR(c1, s1, r1);
                            acc = acc - h * VIFMX(c1, s1, r1, at[0]);
                            acc = acc + h * VIFMX(c1, s1, r1, at[1]);
                        }
                        R(c, r) = -acc;
                    }
                }
            });
}

// Form C on the stage array `stage` (VIFMX or VDFMX): -( -SUM(s, X[q]) ).
void formC(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t stage, Group g)
{
    routine(s, u, d, e, {stage, x}, {{g.q, 4, {stage}}}, [&](Divisions&, const Positions& at) {
        const auto R = view<2>(x);
        const auto X = view<4>(stage);
        for (std::int32_t r = 1; r <= n(2); ++r) {
            const std::int32_t r1 = mp(1, r);
            for (std::int32_t c = 1; c <= n(21); ++c) {
                const std::int32_t c1 = mp(21, c);
                float acc = 0.0f;
                for (std::int32_t k = 1; k <= n(g.set); ++k) acc = acc - X(c1, mp(g.a, k), r1, at[0]);
                R(c, r) = -acc;
            }
        }
    });
}

// Form D: SUM(m, VOM(map10(pos(m)), r)) * 100, the finished sum multiplied
// once; pos carries m through `first` and then `second` (0: none) into set 8.
void formD(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t set, std::int32_t first,
           std::int32_t second = 0)
{
    routine(s, u, d, e, {kVOM, x}, [&](Divisions&) {
        const auto R = view<1>(x);
        const auto VOM = view<2>(kVOM);
        for (std::int32_t r = 1; r <= n(2); ++r) {
            const std::int32_t r1 = mp(1, r);
            float acc = 0.0f;
            for (std::int32_t m = 1; m <= n(set); ++m) {
                std::int32_t p = mp(first, m);
                if (second != 0) p = mp(second, p);
                acc = acc + VOM(mp(10, p), r1);
            }
            R(r) = acc * 100.0f;
        }
    });
}

// ---- The E/F pairs: a sum added to the form A or form B result P ----------

// The difference and the factor of one term of a pair over set 8 position
// s1, the share parts at (c1, s1, r1).
enum class Pair { E, F };

// term E: total + d*(ESUBD - (1-FMSHR)*ESUBD), the factor in three steps;
// term F: total - (d*ESUBD)*FMSHR.
inline float pairStep(Pair form, float total, float dd, float esubd, float fmshr)
{
    if (form == Pair::E) {
        const float uu = (1.0f - fmshr) * esubd;
        const float h = esubd - uu;
        return total + dd * h;
    }
    return total - (dd * esubd) * fmshr;
}

// Forms E and F over a group: d = VDFMX[p] - VDFMX[q].
void formEF(const S& s, int u, char d, ErrMsg& e, Pair form, std::int32_t x, std::int32_t prev, Group g)
{
    routine(s, u, d, e, {kESUBD, kFMSHR, kVDFMX, prev, x}, {{g.p, 4, {kVDFMX}}, {g.q, 4, {kVDFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<2>(x);
                const auto P = view<2>(prev);
                const auto ESUBD = view<1>(kESUBD);
                const auto FMSHR = view<3>(kFMSHR);
                const auto VDFMX = view<4>(kVDFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t c = 1; c <= n(21); ++c) {
                        const std::int32_t c1 = mp(21, c);
                        float total = 0.0f;
                        for (std::int32_t k = 1; k <= n(g.set); ++k) {
                            const std::int32_t s1 = mp(g.a, k);
                            const float dd = VDFMX(c1, s1, r1, at[0]) - VDFMX(c1, s1, r1, at[1]);
                            total = pairStep(form, total, dd, ESUBD(c1), FMSHR(c1, s1, r1));
                        }
                        R(c, r) = total + P(c, r);
                    }
                }
            });
}

void formE(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t prev, Group g)
{
    formEF(s, u, d, e, Pair::E, x, prev, g);
}
void formF(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t prev, Group g)
{
    formEF(s, u, d, e, Pair::F, x, prev, g);
}

// The pair over the data: d = VDFA - VDFM at (c,k,r), k over set 8, the
// result over sets 3 and 1.
void dataPair(const S& s, int u, char d, ErrMsg& e, Pair form, std::int32_t x, std::int32_t prev)
{
    routine(s, u, d, e, {kVDFA, kVDFM, kESUBD, kFMSHR, prev, x}, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto P = view<2>(prev);
        const auto VDFA = view<3>(kVDFA);
        const auto VDFM = view<3>(kVDFM);
        const auto ESUBD = view<1>(kESUBD);
        const auto FMSHR = view<3>(kFMSHR);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(3); ++c) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k)
                    total = pairStep(form, total, VDFA(c, k, r) - VDFM(c, k, r), ESUBD(c), FMSHR(c, k, r));
                R(c, r) = total + P(c, r);
            }
    });
}

// The pair over the traded group: d = VDFM - VDFMX[map42(1)], k over set 12
// carried through subsets 12 and 4 into set 8.
void groupPair(const S& s, int u, char d, ErrMsg& e, Pair form, std::int32_t x, std::int32_t prev)
{
    routine(s, u, d, e, {kVDFM, kESUBD, kFMSHR, kVDFMX, prev, x}, {{42, 4, {kVDFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<2>(x);
                const auto P = view<2>(prev);
                const auto VDFM = view<3>(kVDFM);
                const auto ESUBD = view<1>(kESUBD);
                const auto FMSHR = view<3>(kFMSHR);
                const auto VDFMX = view<4>(kVDFMX);
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t c = 1; c <= n(21); ++c) {
                        const std::int32_t c1 = mp(21, c);
                        float total = 0.0f;
                        for (std::int32_t k = 1; k <= n(12); ++k) {
                            const std::int32_t k1 = mp(4, mp(12, k));
                            const float dd = VDFM(c1, k1, r1) - VDFMX(c1, k1, r1, at[0]);
                            total = pairStep(form, total, dd, ESUBD(c1), FMSHR(c1, k1, r1));
                        }
                        R(c, r) = total + P(c, r);
                    }
                }
            });
}

// ---- Sums over the second or third argument of a trade flow -------------

// How a sum enters its result: SUM as summed (plain); -SUM, each term
// subtracted from +0 (running); -(SUM), summed and negated afterwards
// (negated); -( -SUM ), subtracted term by term and then negated (twice),
// which is the plain sum except that an exact zero is -0.
enum class Sign { plain, running, negated, twice };

inline float accumulate(Sign sign, float total, float term)
{
    return sign == Sign::running || sign == Sign::twice ? total - term : total + term;
}
inline float finish(Sign sign, float total) { return sign == Sign::negated || sign == Sign::twice ? -total : total; }

}  // namespace

// ---- Totals of the trade and use accounts --------------------------------

void s00128(int u, char d, ErrMsg& e)
{
    routine(cs("S00128", 872, "C00146"), u, d, e, {kVDFA, kVXMD, kVDFM, kVDPM, kVDGM, 146}, [&](Divisions&) {
        const auto R = view<2>(146);
        const auto VXMD = view<3>(kVXMD);
        const auto VDFA = view<3>(kVDFA);
        const auto VDFM = view<3>(kVDFM);
        const auto VDPM = view<2>(kVDPM);
        const auto VDGM = view<2>(kVDGM);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float exports = 0.0f;
                for (std::int32_t s = 1; s <= n(1); ++s) exports = exports - VXMD(i, r, s);
                float firms = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j) firms = firms + VDFA(i, j, r) - VDFM(i, j, r);
                R(i, r) = -(exports + ((firms - VDPM(i, r)) - VDGM(i, r)));
            }
    });
}

void s00129(int u, char d, ErrMsg& e)
{
    routine(cs("S00129", 874, "C00147"), u, d, e, {kVIFM, kVIPM, kVIGM, 147}, [&](Divisions&) {
        const auto R = view<2>(147);
        const auto VIFM = view<3>(kVIFM);
        const auto VIPM = view<2>(kVIPM);
        const auto VIGM = view<2>(kVIGM);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float t = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j) t = t - VIFM(i, j, r);
                R(i, r) = -((t - VIPM(i, r)) - VIGM(i, r));
            }
    });
}

void s00130(int u, char d, ErrMsg& e)
{
    routine(cs("S00130", 876, "C00148"), u, d, e, {kVIFA, kVIPA, 147, 148}, [&](Divisions&) {
        const auto R = view<2>(148);
        const auto VIFA = view<3>(kVIFA);
        const auto VIPA = view<2>(kVIPA);
        const auto C147 = view<2>(147);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float t = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j) t = t - VIFA(i, j, r);
                R(i, r) = (t - VIPA(i, r)) + C147(i, r);
            }
    });
}

namespace {

// X(i,s) = sign SUM(r in set 1: A(i,r,s)), the sum over the second argument.
void overSources(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t a, Sign sign)
{
    routine(s, u, d, e, {a, x}, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto A = view<3>(a);
        for (std::int32_t t = 1; t <= n(1); ++t)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float total = 0.0f;
                for (std::int32_t r = 1; r <= n(1); ++r) total = accumulate(sign, total, A(i, r, t));
                R(i, t) = finish(sign, total);
            }
    });
}

// What stands after the sum over the destinations of VXWD.
enum class After { none, addC146, negateWithNST };

// X(i,r) over the destinations s of VXWD(i,r,s), times EUDUMMY(r) when
// `weighted`: -(SUM + NST) (negateWithNST), -SUM + C00146 (running, addC146)
// or the sum in the given sign.
void overDestinations(const S& s, int u, char d, ErrMsg& e, std::int32_t x, Sign sign, bool weighted,
                      After after = After::none)
{
    std::initializer_list<std::int32_t> plain{kVXWD, x};
    std::initializer_list<std::int32_t> dummy{kVXWD, kEUDUMMY, x};
    std::initializer_list<std::int32_t> chained{kVXWD, 146, x};
    std::initializer_list<std::int32_t> nst{kNST, kVXWD, x};
    const auto arrays = after == After::addC146 ? chained : after == After::negateWithNST ? nst : weighted ? dummy : plain;
    routine(s, u, d, e, arrays, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto VXWD = view<3>(kVXWD);
        const auto EUDUMMY = view<1>(kEUDUMMY);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float total = 0.0f;
                for (std::int32_t t = 1; t <= n(1); ++t)
                    total = accumulate(sign, total, weighted ? EUDUMMY(r) * VXWD(i, r, t) : VXWD(i, r, t));
                if (after == After::addC146)
                    R(i, r) = total + view<2>(146)(i, r);
                else if (after == After::negateWithNST)
                    R(i, r) = -(total + view<2>(kNST)(i, r));
                else
                    R(i, r) = finish(sign, total);
            }
    });
}

// The import-side sums over the sources r: SUM(r: A(i,r,s)*FOBSHR*EUDUMMY(r))
// with A = VIWS, MSHRS or VIWS - VIMS, in the given sign, plus `prev`(i,s)
// when `prev` is nonzero.
void fobSum(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::initializer_list<std::int32_t> arrays,
            std::int32_t a, std::int32_t minus, Sign sign, std::int32_t prev = 0)
{
    routine(s, u, d, e, arrays, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto A = view<3>(a);
        const auto FOB = view<3>(kFOBSHR);
        const auto EUD = view<1>(kEUDUMMY);
        for (std::int32_t t = 1; t <= n(1); ++t)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float total = 0.0f;
                for (std::int32_t r = 1; r <= n(1); ++r) {
                    const float v = minus != 0 ? A(i, r, t) - view<3>(minus)(i, r, t) : A(i, r, t);
                    total = accumulate(sign, total, (v * FOB(i, r, t)) * EUD(r));
                }
                R(i, t) = prev != 0 ? total + view<2>(prev)(i, t) : finish(sign, total);
            }
    });
}

}  // namespace

void s00131(int u, char d, ErrMsg& e) { overSources(cs("S00131", 878, "C00149"), u, d, e, 149, kVIMS, Sign::running); }
void s00132(int u, char d, ErrMsg& e) { overSources(cs("S00132", 880, "C00150"), u, d, e, 150, kMSHRS, Sign::negated); }
void s00133(int u, char d, ErrMsg& e)
{
    overDestinations(cs("S00133", 882, "C00151"), u, d, e, 151, Sign::running, false, After::addC146);
}
void s00134(int u, char d, ErrMsg& e) { overDestinations(cs("S00134", 884, "C00152"), u, d, e, 152, Sign::plain, false); }
void s00135(int u, char d, ErrMsg& e) { overDestinations(cs("S00135", 886, "C00153"), u, d, e, 153, Sign::plain, true); }
void s00136(int u, char d, ErrMsg& e)
{
    overDestinations(cs("S00136", 888, "C00154"), u, d, e, 154, Sign::plain, false, After::negateWithNST);
}
// -( -SUM ): the running subtraction negated, so an exact zero gives -0.
void s00137(int u, char d, ErrMsg& e) { overDestinations(cs("S00137", 890, "C00155"), u, d, e, 155, Sign::twice, false); }
void s00138(int u, char d, ErrMsg& e) { overDestinations(cs("S00138", 892, "C00156"), u, d, e, 156, Sign::twice, true); }
void s00139(int u, char d, ErrMsg& e)
{
    fobSum(cs("S00139", 894, "C00157"), u, d, e, 157, {kVIMS, kVIWS, kEUDUMMY, kFOBSHR, 153, 157}, kVIWS, kVIMS,
           Sign::running, 153);
}
void s00140(int u, char d, ErrMsg& e)
{
    fobSum(cs("S00140", 896, "C00158"), u, d, e, 158, {kMSHRS, kEUDUMMY, kFOBSHR, 158}, kMSHRS, 0, Sign::plain);
}
void s00141(int u, char d, ErrMsg& e)
{
    fobSum(cs("S00141", 898, "C00159"), u, d, e, 159, {kVIWS, kEUDUMMY, kFOBSHR, 159}, kVIWS, 0, Sign::twice);
}
void s00142(int u, char d, ErrMsg& e)
{
    fobSum(cs("S00142", 900, "C00160"), u, d, e, 160, {kVIWS, kEUDUMMY, kFOBSHR, 156, 160}, kVIWS, 0, Sign::running,
           156);
}
void s00143(int u, char d, ErrMsg& e)
{
    fobSum(cs("S00143", 902, "C00161"), u, d, e, 161, {kVIWS, kEUDUMMY, kFOBSHR, 161}, kVIWS, 0, Sign::twice);
}

void s00144(int u, char d, ErrMsg& e)
{
    routine(cs("S00144", 904, "C00162"), u, d, e, {kVFA, 162}, [&](Divisions&) {
        const auto R = view<2>(162);
        const auto VFA = view<3>(kVFA);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j) {
                float t = 0.0f;
                for (std::int32_t k = 1; k <= n(7); ++k) t = t - VFA(mp(6, k), j, r);
                R(j, r) = -t;
            }
    });
}

namespace {

// The share terms of the imports over set 8 at (i,j,r).
struct ShareTerms {
    View<1> ESUBD = view<1>(kESUBD);
    View<3> FMSHR = view<3>(kFMSHR);
    // ESUBD - ESUBD*FMSHR, as the model writes it.
    float h(std::int32_t i, std::int32_t j, std::int32_t r) const { return ESUBD(i) - ESUBD(i) * FMSHR(i, j, r); }
};

}  // namespace

void s00145(int u, char d, ErrMsg& e)
{
    routine(cs("S00145", 906, "C00163"), u, d, e, {kESUBD, kSHRIFM, kFMSHR, 163}, [&](Divisions&) {
        const auto R = view<2>(163);
        const auto SHRIFM = view<3>(kSHRIFM);
        const ShareTerms t;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float acc = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j)
                    acc = acc + (1.0f - t.FMSHR(i, j, r)) * (t.ESUBD(i) * SHRIFM(i, j, r));
                R(i, r) = -acc;
            }
    });
}

void s00146(int u, char d, ErrMsg& e)
{
    routine(cs("S00146", 908, "C00164"), u, d, e, {kESUBD, kSHRIFM, kFMSHR, 164}, [&](Divisions&) {
        const auto R = view<2>(164);
        const auto SHRIFM = view<3>(kSHRIFM);
        const ShareTerms t;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float acc = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j) acc = acc - t.h(i, j, r) * SHRIFM(i, j, r);
                R(i, r) = -acc;
            }
    });
}

void s00147(int u, char d, ErrMsg& e)
{
    routine(cs("S00147", 910, "C00165"), u, d, e, {kVIFA, kVDPA, kVDGA, kVIFM, kESUBD, kFMSHR, 151, 165},
            [&](Divisions&) {
                const auto R = view<2>(165);
                const auto VIFA = view<3>(kVIFA);
                const auto VIFM = view<3>(kVIFM);
                const auto VDPA = view<2>(kVDPA);
                const auto VDGA = view<2>(kVDGA);
                const auto C151 = view<2>(151);
                const ShareTerms t;
                for (std::int32_t r = 1; r <= n(1); ++r)
                    for (std::int32_t i = 1; i <= n(3); ++i) {
                        float acc = 0.0f;
                        for (std::int32_t j = 1; j <= n(8); ++j)
                            acc = acc - ((VIFA(i, j, r) - VIFM(i, j, r)) * t.ESUBD(i)) * (1.0f - t.FMSHR(i, j, r));
                        R(i, r) = ((acc - VDGA(i, r)) - VDPA(i, r)) + C151(i, r);
                    }
            });
}

void s00148(int u, char d, ErrMsg& e)
{
    routine(cs("S00148", 912, "C00166"), u, d, e, {kVIFA, kVIGA, kVIFM, kESUBD, kFMSHR, 148, 166}, [&](Divisions&) {
        const auto R = view<2>(166);
        const auto VIFA = view<3>(kVIFA);
        const auto VIFM = view<3>(kVIFM);
        const auto VIGA = view<2>(kVIGA);
        const auto C148 = view<2>(148);
        const ShareTerms t;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                float acc = 0.0f;
                for (std::int32_t j = 1; j <= n(8); ++j) acc = acc + (VIFA(i, j, r) - VIFM(i, j, r)) * t.h(i, j, r);
                R(i, r) = (acc - VIGA(i, r)) + C148(i, r);
            }
    });
}

namespace {

// The sums over the traded group (set 12 through subsets 12 and 4 into set
// 8) for m in set 21 and n in set 2; `term` adds the terms of position
// (x, y, z) and the fixed stage w to the running totals, `result` forms the
// element from them.
template <class Term, class Result>
void overGroup(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays,
               std::int32_t stageArray, std::int32_t x, Term term, Result result)
{
    routine(s, u, d, e, arrays, {{42, 4, {stageArray}}}, [&](Divisions&, const Positions& at) {
        const auto R = view<2>(x);
        for (std::int32_t nn = 1; nn <= n(2); ++nn) {
            const std::int32_t z = mp(1, nn);
            for (std::int32_t m = 1; m <= n(21); ++m) {
                const std::int32_t xx = mp(21, m);
                float t1 = 0.0f, t2 = 0.0f;
                for (std::int32_t k = 1; k <= n(12); ++k) term(t1, t2, xx, mp(4, mp(12, k)), z, at[0]);
                R(m, nn) = result(t1, t2);
            }
        }
    });
}

}  // namespace

void s00149(int u, char d, ErrMsg& e)
{
    const ShareTerms t;
    const auto VIFM = view<3>(kVIFM);
    const auto VDFM = view<3>(kVDFM);
    const auto VIFMX = view<4>(kVIFMX);
    overGroup(
        cs("S00149", 914, "C00167"), u, d, e, {kVIFM, kVDFM, kESUBD, kFMSHR, kVIFMX, 167}, kVIFMX, 167,
        [&](float& t1, float& t2, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w) {
            const float v = 1.0f - t.FMSHR(x, y, z);
            t1 = t1 + (t.ESUBD(x) * VIFM(x, y, z)) * v;
            t1 = t1 - v * (t.ESUBD(x) * VIFMX(x, y, z, w));
            t2 = t2 + VDFM(x, y, z);
        },
        [](float t1, float t2) { return -(t1 + t2); });
}

void s00150(int u, char d, ErrMsg& e)
{
    const ShareTerms t;
    const auto VIFM = view<3>(kVIFM);
    const auto VIFMX = view<4>(kVIFMX);
    overGroup(
        cs("S00150", 916, "C00168"), u, d, e, {kVIFM, kESUBD, kFMSHR, kVIFMX, 168}, kVIFMX, 168,
        [&](float& t1, float&, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w) {
            const float h = t.h(x, y, z);
            t1 = t1 + (1.0f - h) * VIFM(x, y, z);
            t1 = t1 + h * VIFMX(x, y, z, w);
        },
        [](float t1, float) { return -t1; });
}

void s00151(int u, char d, ErrMsg& e)
{
    const auto VIFMX = view<4>(kVIFMX);
    overGroup(
        cs("S00151", 918, "C00169"), u, d, e, {kVIFMX, 169}, kVIFMX, 169,
        [&](float& t1, float&, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w) {
            t1 = t1 - VIFMX(x, y, z, w);
        },
        [](float t1, float) { return -t1; });
}

void s00152(int u, char d, ErrMsg& e)
{
    const auto VDFMX = view<4>(kVDFMX);
    overGroup(
        cs("S00152", 920, "C00170"), u, d, e, {kVDFMX, 170}, kVDFMX, 170,
        [&](float& t1, float&, std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t w) {
            t1 = t1 - VDFMX(x, y, z, w);
        },
        [](float t1, float) { return -t1; });
}

// ---- The twelve sector groups --------------------------------------------

void s00153(int u, char d, ErrMsg& e) { formD(cs("S00153", 922, "C00171"), u, d, e, 171, 12, 12, 4); }
void s00154(int u, char d, ErrMsg& e) { formA(cs("S00154", 924, "C00172"), u, d, e, 172, {35, 43, 42, 45}); }
void s00155(int u, char d, ErrMsg& e) { formB(cs("S00155", 926, "C00173"), u, d, e, 173, {35, 43, 42, 45}); }
void s00156(int u, char d, ErrMsg& e) { formC(cs("S00156", 928, "C00174"), u, d, e, 174, kVIFMX, {35, 43, 42, 45}); }
void s00157(int u, char d, ErrMsg& e) { formC(cs("S00157", 930, "C00175"), u, d, e, 175, kVDFMX, {35, 43, 42, 45}); }
void s00158(int u, char d, ErrMsg& e) { formD(cs("S00158", 932, "C00176"), u, d, e, 176, 35, 43); }
void s00159(int u, char d, ErrMsg& e) { formA(cs("S00159", 934, "C00177"), u, d, e, 177, {36, 46, 45, 48}); }
void s00160(int u, char d, ErrMsg& e) { formB(cs("S00160", 936, "C00178"), u, d, e, 178, {36, 46, 45, 48}); }
void s00161(int u, char d, ErrMsg& e) { formC(cs("S00161", 938, "C00179"), u, d, e, 179, kVIFMX, {36, 46, 45, 48}); }
void s00162(int u, char d, ErrMsg& e) { formC(cs("S00162", 940, "C00180"), u, d, e, 180, kVDFMX, {36, 46, 45, 48}); }
void s00163(int u, char d, ErrMsg& e) { formD(cs("S00163", 942, "C00181"), u, d, e, 181, 36, 46); }
void s00164(int u, char d, ErrMsg& e) { formA(cs("S00164", 944, "C00182"), u, d, e, 182, {37, 49, 48, 51}); }
void s00165(int u, char d, ErrMsg& e) { formB(cs("S00165", 946, "C00183"), u, d, e, 183, {37, 49, 48, 51}); }
void s00166(int u, char d, ErrMsg& e) { formC(cs("S00166", 948, "C00184"), u, d, e, 184, kVIFMX, {37, 49, 48, 51}); }
void s00167(int u, char d, ErrMsg& e) { formC(cs("S00167", 950, "C00185"), u, d, e, 185, kVDFMX, {37, 49, 48, 51}); }
void s00168(int u, char d, ErrMsg& e) { formD(cs("S00168", 952, "C00186"), u, d, e, 186, 37, 49); }
void s00169(int u, char d, ErrMsg& e) { formA(cs("S00169", 954, "C00187"), u, d, e, 187, {38, 52, 51, 54}); }
void s00170(int u, char d, ErrMsg& e) { formB(cs("S00170", 956, "C00188"), u, d, e, 188, {38, 52, 51, 54}); }
void s00171(int u, char d, ErrMsg& e) { formC(cs("S00171", 958, "C00189"), u, d, e, 189, kVIFMX, {38, 52, 51, 54}); }
void s00172(int u, char d, ErrMsg& e) { formC(cs("S00172", 960, "C00190"), u, d, e, 190, kVDFMX, {38, 52, 51, 54}); }
void s00173(int u, char d, ErrMsg& e) { formD(cs("S00173", 962, "C00191"), u, d, e, 191, 38, 52); }
void s00174(int u, char d, ErrMsg& e) { formA(cs("S00174", 964, "C00192"), u, d, e, 192, {39, 55, 54, 57}); }
void s00175(int u, char d, ErrMsg& e) { formB(cs("S00175", 966, "C00193"), u, d, e, 193, {39, 55, 54, 57}); }
void s00176(int u, char d, ErrMsg& e) { formC(cs("S00176", 968, "C00194"), u, d, e, 194, kVIFMX, {39, 55, 54, 57}); }
void s00177(int u, char d, ErrMsg& e) { formC(cs("S00177", 970, "C00195"), u, d, e, 195, kVDFMX, {39, 55, 54, 57}); }
void s00178(int u, char d, ErrMsg& e) { formD(cs("S00178", 972, "C00196"), u, d, e, 196, 39, 55); }
void s00179(int u, char d, ErrMsg& e) { formA(cs("S00179", 974, "C00197"), u, d, e, 197, {40, 58, 57, 60}); }
void s00180(int u, char d, ErrMsg& e) { formB(cs("S00180", 976, "C00198"), u, d, e, 198, {40, 58, 57, 60}); }
void s00181(int u, char d, ErrMsg& e) { formC(cs("S00181", 978, "C00199"), u, d, e, 199, kVIFMX, {40, 58, 57, 60}); }
void s00182(int u, char d, ErrMsg& e) { formC(cs("S00182", 980, "C00200"), u, d, e, 200, kVDFMX, {40, 58, 57, 60}); }
void s00183(int u, char d, ErrMsg& e) { formD(cs("S00183", 982, "C00201"), u, d, e, 201, 40, 58); }
void s00184(int u, char d, ErrMsg& e) { formA(cs("S00184", 984, "C00202"), u, d, e, 202, {41, 61, 60, 63}); }
void s00185(int u, char d, ErrMsg& e) { formB(cs("S00185", 986, "C00203"), u, d, e, 203, {41, 61, 60, 63}); }
void s00186(int u, char d, ErrMsg& e) { formC(cs("S00186", 988, "C00204"), u, d, e, 204, kVIFMX, {41, 61, 60, 63}); }
void s00187(int u, char d, ErrMsg& e) { formC(cs("S00187", 990, "C00205"), u, d, e, 205, kVDFMX, {41, 61, 60, 63}); }
void s00188(int u, char d, ErrMsg& e) { formD(cs("S00188", 992, "C00206"), u, d, e, 206, 41, 61); }
void s00189(int u, char d, ErrMsg& e) { formA(cs("S00189", 994, "C00207"), u, d, e, 207, {42, 64, 63, 66}); }
void s00190(int u, char d, ErrMsg& e) { formB(cs("S00190", 996, "C00208"), u, d, e, 208, {42, 64, 63, 66}); }
void s00191(int u, char d, ErrMsg& e) { formC(cs("S00191", 998, "C00209"), u, d, e, 209, kVIFMX, {42, 64, 63, 66}); }
void s00192(int u, char d, ErrMsg& e) { formC(cs("S00192", 1000, "C00210"), u, d, e, 210, kVDFMX, {42, 64, 63, 66}); }
void s00193(int u, char d, ErrMsg& e) { formD(cs("S00193", 1002, "C00211"), u, d, e, 211, 42, 64); }
void s00194(int u, char d, ErrMsg& e) { formA(cs("S00194", 1004, "C00212"), u, d, e, 212, {43, 67, 66, 69}); }
void s00195(int u, char d, ErrMsg& e) { formB(cs("S00195", 1006, "C00213"), u, d, e, 213, {43, 67, 66, 69}); }
void s00196(int u, char d, ErrMsg& e) { formC(cs("S00196", 1008, "C00214"), u, d, e, 214, kVIFMX, {43, 67, 66, 69}); }
void s00197(int u, char d, ErrMsg& e) { formC(cs("S00197", 1010, "C00215"), u, d, e, 215, kVDFMX, {43, 67, 66, 69}); }
void s00198(int u, char d, ErrMsg& e) { formD(cs("S00198", 1012, "C00216"), u, d, e, 216, 43, 67); }
void s00199(int u, char d, ErrMsg& e) { formA(cs("S00199", 1014, "C00217"), u, d, e, 217, {44, 70, 69, 72}); }
void s00200(int u, char d, ErrMsg& e) { formB(cs("S00200", 1016, "C00218"), u, d, e, 218, {44, 70, 69, 72}); }
void s00201(int u, char d, ErrMsg& e) { formC(cs("S00201", 1018, "C00219"), u, d, e, 219, kVIFMX, {44, 70, 69, 72}); }
void s00202(int u, char d, ErrMsg& e) { formC(cs("S00202", 1020, "C00220"), u, d, e, 220, kVDFMX, {44, 70, 69, 72}); }
void s00203(int u, char d, ErrMsg& e) { formD(cs("S00203", 1022, "C00221"), u, d, e, 221, 44, 70); }
void s00204(int u, char d, ErrMsg& e) { formA(cs("S00204", 1024, "C00222"), u, d, e, 222, {45, 73, 72, 75}); }
void s00205(int u, char d, ErrMsg& e) { formB(cs("S00205", 1026, "C00223"), u, d, e, 223, {45, 73, 72, 75}); }
void s00206(int u, char d, ErrMsg& e) { formC(cs("S00206", 1028, "C00224"), u, d, e, 224, kVIFMX, {45, 73, 72, 75}); }
void s00207(int u, char d, ErrMsg& e) { formC(cs("S00207", 1030, "C00225"), u, d, e, 225, kVDFMX, {45, 73, 72, 75}); }
void s00208(int u, char d, ErrMsg& e) { formD(cs("S00208", 1032, "C00226"), u, d, e, 226, 45, 73); }
void s00209(int u, char d, ErrMsg& e) { formA(cs("S00209", 1034, "C00227"), u, d, e, 227, {46, 76, 75, 40}); }
void s00210(int u, char d, ErrMsg& e) { formB(cs("S00210", 1036, "C00228"), u, d, e, 228, {46, 76, 75, 40}); }
void s00211(int u, char d, ErrMsg& e) { formC(cs("S00211", 1038, "C00229"), u, d, e, 229, kVIFMX, {46, 76, 75, 40}); }
void s00212(int u, char d, ErrMsg& e) { formC(cs("S00212", 1040, "C00230"), u, d, e, 230, kVDFMX, {46, 76, 75, 40}); }
void s00213(int u, char d, ErrMsg& e) { formD(cs("S00213", 1042, "C00231"), u, d, e, 231, 46, 76); }

// ---- The demand shares of the domestic inputs ----------------------------

void s00214(int u, char d, ErrMsg& e)
{
    routine(cs("S00214", 1044, "C00232"), u, d, e, {kESUBD, kSHRDFM, kFMSHR, 232}, [&](Divisions&) {
        const auto R = view<2>(232);
        const auto ESUBD = view<1>(kESUBD);
        const auto SHRDFM = view<3>(kSHRDFM);
        const auto FMSHR = view<3>(kFMSHR);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(3); ++c) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k) {
                    const float uu = (1.0f - FMSHR(c, k, r)) * ESUBD(c);
                    const float h = ESUBD(c) - uu;
                    total = total - h * SHRDFM(c, k, r);
                }
                R(c, r) = -total;
            }
    });
}

void s00215(int u, char d, ErrMsg& e)
{
    routine(cs("S00215", 1046, "C00233"), u, d, e, {kESUBD, kSHRDFM, kFMSHR, 233}, [&](Divisions&) {
        const auto R = view<2>(233);
        const auto ESUBD = view<1>(kESUBD);
        const auto SHRDFM = view<3>(kSHRDFM);
        const auto FMSHR = view<3>(kFMSHR);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(3); ++c) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k) total = total + (ESUBD(c) * SHRDFM(c, k, r)) * FMSHR(c, k, r);
                R(c, r) = -total;
            }
    });
}

void s00216(int u, char d, ErrMsg& e) { dataPair(cs("S00216", 1048, "C00234"), u, d, e, Pair::E, 234, 165); }
void s00217(int u, char d, ErrMsg& e) { dataPair(cs("S00217", 1050, "C00235"), u, d, e, Pair::F, 235, 166); }
void s00218(int u, char d, ErrMsg& e) { groupPair(cs("S00218", 1052, "C00236"), u, d, e, Pair::E, 236, 167); }
void s00219(int u, char d, ErrMsg& e) { groupPair(cs("S00219", 1054, "C00237"), u, d, e, Pair::F, 237, 168); }

// ---- The E/F pairs over the twelve sector groups -------------------------

void s00220(int u, char d, ErrMsg& e) { formE(cs("S00220", 1056, "C00238"), u, d, e, 238, 172, {35, 43, 42, 45}); }
void s00221(int u, char d, ErrMsg& e) { formF(cs("S00221", 1058, "C00239"), u, d, e, 239, 173, {35, 43, 42, 45}); }
void s00222(int u, char d, ErrMsg& e) { formE(cs("S00222", 1060, "C00240"), u, d, e, 240, 177, {36, 46, 45, 48}); }
void s00223(int u, char d, ErrMsg& e) { formF(cs("S00223", 1062, "C00241"), u, d, e, 241, 178, {36, 46, 45, 48}); }
void s00224(int u, char d, ErrMsg& e) { formE(cs("S00224", 1064, "C00242"), u, d, e, 242, 182, {37, 49, 48, 51}); }
void s00225(int u, char d, ErrMsg& e) { formF(cs("S00225", 1066, "C00243"), u, d, e, 243, 183, {37, 49, 48, 51}); }
void s00226(int u, char d, ErrMsg& e) { formE(cs("S00226", 1068, "C00244"), u, d, e, 244, 187, {38, 52, 51, 54}); }
void s00227(int u, char d, ErrMsg& e) { formF(cs("S00227", 1070, "C00245"), u, d, e, 245, 188, {38, 52, 51, 54}); }
void s00228(int u, char d, ErrMsg& e) { formE(cs("S00228", 1072, "C00246"), u, d, e, 246, 192, {39, 55, 54, 57}); }
void s00229(int u, char d, ErrMsg& e) { formF(cs("S00229", 1074, "C00247"), u, d, e, 247, 193, {39, 55, 54, 57}); }
void s00230(int u, char d, ErrMsg& e) { formE(cs("S00230", 1076, "C00248"), u, d, e, 248, 197, {40, 58, 57, 60}); }
void s00231(int u, char d, ErrMsg& e) { formF(cs("S00231", 1078, "C00249"), u, d, e, 249, 198, {40, 58, 57, 60}); }
void s00232(int u, char d, ErrMsg& e) { formE(cs("S00232", 1080, "C00250"), u, d, e, 250, 202, {41, 61, 60, 63}); }
void s00233(int u, char d, ErrMsg& e) { formF(cs("S00233", 1082, "C00251"), u, d, e, 251, 203, {41, 61, 60, 63}); }
void s00234(int u, char d, ErrMsg& e) { formE(cs("S00234", 1084, "C00252"), u, d, e, 252, 207, {42, 64, 63, 66}); }
void s00235(int u, char d, ErrMsg& e) { formF(cs("S00235", 1086, "C00253"), u, d, e, 253, 208, {42, 64, 63, 66}); }
void s00236(int u, char d, ErrMsg& e) { formE(cs("S00236", 1088, "C00254"), u, d, e, 254, 212, {43, 67, 66, 69}); }
void s00237(int u, char d, ErrMsg& e) { formF(cs("S00237", 1090, "C00255"), u, d, e, 255, 213, {43, 67, 66, 69}); }
void s00238(int u, char d, ErrMsg& e) { formE(cs("S00238", 1092, "C00256"), u, d, e, 256, 217, {44, 70, 69, 72}); }
void s00239(int u, char d, ErrMsg& e) { formF(cs("S00239", 1094, "C00257"), u, d, e, 257, 218, {44, 70, 69, 72}); }
void s00240(int u, char d, ErrMsg& e) { formE(cs("S00240", 1096, "C00258"), u, d, e, 258, 222, {45, 73, 72, 75}); }
void s00241(int u, char d, ErrMsg& e) { formF(cs("S00241", 1098, "C00259"), u, d, e, 259, 223, {45, 73, 72, 75}); }
void s00242(int u, char d, ErrMsg& e) { formE(cs("S00242", 1100, "C00260"), u, d, e, 260, 227, {46, 76, 75, 40}); }
void s00243(int u, char d, ErrMsg& e) { formF(cs("S00243", 1102, "C00261"), u, d, e, 261, 228, {46, 76, 75, 40}); }

// ---- The factor-demand terms of the value-added nest ----------------------

namespace {

// The factor terms at (k, j, r) of set 7, set 8 and set 1.
struct FactorTerms {
    View<3> VFA = view<3>(kVFA), VFM = view<3>(kVFM), DEVFA = view<3>(kDEVFA), SVA = view<3>(kSVA);
    View<1> ESUBVA = view<1>(kESUBVA);
    // VFA(map6(k),j,r) - VFM(k,j,r).
    float gap(std::int32_t k, std::int32_t j, std::int32_t r) const { return VFA(mp(6, k), j, r) - VFM(k, j, r); }
    // ((gap*D_EVFA)*ESUBVA(j))*SVA(i,j,r): SVA of the element computed, in every term.
    float term(std::int32_t i, std::int32_t k, std::int32_t j, std::int32_t r) const
    {
        return ((gap(k, j, r) * DEVFA(k, j, r)) * ESUBVA(j)) * SVA(i, j, r);
    }
};

// The stage terms at (k, b, r) with VFMX at the fixed stage w.
struct StageTerms {
    View<3> VFA = view<3>(kVFA), DEVFA = view<3>(kDEVFA), SVA = view<3>(kSVA);
    View<4> VFMX = view<4>(kVFMX);
    View<1> ESUBVA = view<1>(kESUBVA);
    // VFMX(k,b,r,w) - VFA(map6(k),b,r).
    float gap(std::int32_t k, std::int32_t b, std::int32_t r, std::int32_t w) const
    {
        return VFMX(k, b, r, w) - VFA(mp(6, k), b, r);
    }
    float term(std::int32_t i, std::int32_t k, std::int32_t b, std::int32_t r, std::int32_t w) const
    {
        return ((gap(k, b, r, w) * DEVFA(k, b, r)) * ESUBVA(b)) * SVA(i, b, r);
    }
};

}  // namespace

void s00244(int u, char d, ErrMsg& e)
{
    routine(cs("S00244", 1104, "C00262"), u, d, e, {kVFM, kVFA, kDEVFA, 262}, [&](Divisions&) {
        const auto R = view<2>(262);
        const FactorTerms f;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(7); ++k) total = total - f.gap(k, j, r) * f.DEVFA(k, j, r);
                R(j, r) = total;
            }
    });
}

namespace {

// C00263 (minus) and C00264 (plus): the running sum of the factor terms,
// then the own term of element i.
void factorOwn(const S& s, int u, char d, ErrMsg& e, std::int32_t x, bool plus)
{
    routine(s, u, d, e, {kVFM, kESUBVA, kVFA, kSVA, kDEVFA, x}, [&](Divisions&) {
        const auto R = view<3>(x);
        const FactorTerms f;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t i = 1; i <= n(7); ++i) {
                    float total = 0.0f;
                    for (std::int32_t k = 1; k <= n(7); ++k)
                        total = plus ? total + f.term(i, k, j, r) : total - f.term(i, k, j, r);
                    const float own = f.gap(i, j, r) * f.DEVFA(i, j, r);
                    R(i, j, r) = plus ? total - own * (f.ESUBVA(j) - 1.0f)
                                      : total + (own * f.ESUBVA(j) - f.VFA(mp(6, i), j, r));
                }
    });
}

// C00265 to C00267 over the traded group j and the regions r of set 2, k
// over set 28 mapped into set 7; VFMX at the base stage map39(1).  Without
// `share` (C00265) the terms are D_EVFA*VFMT and D_EVFA*VFMX; with it each
// is further multiplied by ESUBVA(b) and SVA(i,b,r), i over set 7, and
// `flip` exchanges their signs (C00267).
void baseStage(const S& s, int u, char d, ErrMsg& e, std::int32_t x, bool share, bool flip)
{
    std::initializer_list<std::int32_t> plainArrays{kDEVFA, kVFMT, kVFMX, x};
    std::initializer_list<std::int32_t> shareArrays{kESUBVA, kSVA, kDEVFA, kVFMT, kVFMX, x};
    routine(s, u, d, e, share ? shareArrays : plainArrays, {{39, 4, {kVFMX}}}, [&](Divisions&, const Positions& at) {
        const auto DEVFA = view<3>(kDEVFA);
        const auto VFMT = view<3>(kVFMT);
        const auto VFMX = view<4>(kVFMX);
        const auto ESUBVA = view<1>(kESUBVA);
        const auto SVA = view<3>(kSVA);
        const std::int64_t firsts = share ? n(7) : 1;
        for (std::int32_t r = 1; r <= n(2); ++r) {
            const std::int32_t r1 = mp(1, r);
            for (std::int32_t j = 1; j <= n(12); ++j) {
                const std::int32_t b = mp(4, mp(12, j));
                for (std::int32_t i = 1; i <= firsts; ++i) {
                    float total = 0.0f;
                    for (std::int32_t k = 1; k <= n(28); ++k) {
                        const std::int32_t m = mp(28, k);
                        float t1 = DEVFA(m, b, r1) * VFMT(m, b, r1);
                        float t2 = DEVFA(m, b, r1) * VFMX(m, b, r1, at[0]);
                        if (share) {
                            t1 = (t1 * ESUBVA(b)) * SVA(i, b, r1);
                            t2 = (t2 * ESUBVA(b)) * SVA(i, b, r1);
                        }
                        total = flip ? total - t1 : total + t1;
                        total = flip ? total + t2 : total - t2;
                    }
                    if (share)
                        view<3>(x)(i, j, r) = -total;
                    else
                        view<2>(x)(j, r) = -total;
                }
            }
        }
    });
}

// C00269 (minus) and C00270 (plus) over (i, j, r) of sets 7, 3 and 2, b =
// map4(j), VFMX at the last stage map38(1).
void stageOwn(const S& s, int u, char d, ErrMsg& e, std::int32_t x, bool plus)
{
    routine(s, u, d, e, {kESUBVA, kVFA, kSVA, kDEVFA, kVFMX, x}, {{38, 4, {kVFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<3>(x);
                const StageTerms f;
                const std::int32_t w = at[0];
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t j = 1; j <= n(3); ++j) {
                        const std::int32_t b = mp(4, j);
                        for (std::int32_t i = 1; i <= n(7); ++i) {
                            float total = 0.0f;
                            for (std::int32_t k = 1; k <= n(7); ++k)
                                total = plus ? total + f.term(i, k, b, r1, w) : total - f.term(i, k, b, r1, w);
                            const float own = f.gap(i, b, r1, w) * f.DEVFA(i, b, r1);
                            R(i, j, r) = plus ? total - own * (f.ESUBVA(b) - 1.0f)
                                              : total + (f.VFA(mp(6, i), b, r1) + own * f.ESUBVA(b));
                        }
                    }
                }
            });
}

}  // namespace

void s00245(int u, char d, ErrMsg& e) { factorOwn(cs("S00245", 1106, "C00263"), u, d, e, 263, false); }
void s00246(int u, char d, ErrMsg& e) { factorOwn(cs("S00246", 1108, "C00264"), u, d, e, 264, true); }
void s00247(int u, char d, ErrMsg& e) { baseStage(cs("S00247", 1110, "C00265"), u, d, e, 265, false, false); }
void s00248(int u, char d, ErrMsg& e) { baseStage(cs("S00248", 1112, "C00266"), u, d, e, 266, true, false); }
void s00249(int u, char d, ErrMsg& e) { baseStage(cs("S00249", 1114, "C00267"), u, d, e, 267, true, true); }

void s00250(int u, char d, ErrMsg& e)
{
    routine(cs("S00250", 1116, "C00268"), u, d, e, {kVFA, kDEVFA, kVFMX, 268}, {{38, 4, {kVFMX}}},
            [&](Divisions&, const Positions& at) {
                const auto R = view<2>(268);
                const StageTerms f;
                for (std::int32_t r = 1; r <= n(2); ++r) {
                    const std::int32_t r1 = mp(1, r);
                    for (std::int32_t i = 1; i <= n(3); ++i) {
                        const std::int32_t b = mp(4, i);
                        float total = 0.0f;
                        for (std::int32_t k = 1; k <= n(7); ++k)
                            total = total - f.gap(k, b, r1, at[0]) * f.DEVFA(k, b, r1);
                        R(i, r) = total;
                    }
                }
            });
}

void s00251(int u, char d, ErrMsg& e) { stageOwn(cs("S00251", 1118, "C00269"), u, d, e, 269, false); }
void s00252(int u, char d, ErrMsg& e) { stageOwn(cs("S00252", 1120, "C00270"), u, d, e, 270, true); }

// ---- The endowment parts: forms A, B and C over sets 24, 30, 29 and 11 ----

namespace {

enum class Endow { A, B, C };

// e = map_m(x) over the part set, r = map4(map12(j)), h = map1(i); VFMX at
// the last stage map38(1).  Form A over (j, i); forms B and C over (k, j,
// i), each term multiplied by ESUBVA(r) and SVA(k,r,h) before it is added.
void endowment(const S& s, int u, char d, ErrMsg& e, Endow form, std::int32_t x, std::int32_t set, std::int32_t sub)
{
    std::initializer_list<std::int32_t> aArrays{kVFA, kDEVFA, kVFMX, x};
    std::initializer_list<std::int32_t> bcArrays{kESUBVA, kVFA, kSVA, kDEVFA, kVFMX, x};
    routine(s, u, d, e, form == Endow::A ? aArrays : bcArrays, {{38, 4, {kVFMX}}},
            [&](Divisions&, const Positions& at) {
                const StageTerms f;
                const std::int32_t w = at[0];
                const std::int64_t firsts = form == Endow::A ? 1 : n(7);
                for (std::int32_t i = 1; i <= n(2); ++i) {
                    const std::int32_t h = mp(1, i);
                    for (std::int32_t j = 1; j <= n(12); ++j) {
                        const std::int32_t r = mp(4, mp(12, j));
                        for (std::int32_t k = 1; k <= firsts; ++k) {
                            float acc = 0.0f;
                            for (std::int32_t xx = 1; xx <= n(set); ++xx) {
                                const std::int32_t ee = mp(sub, xx);
                                const float dd = f.DEVFA(ee, r, h);
                                float t1 = dd * f.VFMX(ee, r, h, w);
                                float t2 = dd * f.VFA(mp(6, ee), r, h);
                                if (form != Endow::A) {
                                    t1 = (t1 * f.ESUBVA(r)) * f.SVA(k, r, h);
                                    t2 = (t2 * f.ESUBVA(r)) * f.SVA(k, r, h);
                                }
                                if (form == Endow::C) {
                                    acc = acc - t1;
                                    acc = acc + t2;
                                } else {
                                    acc = acc + t1;
                                    acc = acc - t2;
                                }
                            }
                            if (form == Endow::A)
                                view<2>(x)(j, i) = -acc;
                            else
                                view<3>(x)(k, j, i) = -acc;
                        }
                    }
                }
            });
}

// The pairs over the shares: SUM(k in set 8: ((X*D_VFA)*ESUBT(k))*F) + P,
// F = FMSHR or 1 - FMSHR.
void sharePair(const S& s, int u, char d, ErrMsg& e, std::int32_t x, std::int32_t share, bool complement,
               std::int32_t prev)
{
    routine(s, u, d, e, {kESUBT, share, kFMSHR, kDVFA, prev, x}, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto P = view<2>(prev);
        const auto X = view<3>(share);
        const auto FMSHR = view<3>(kFMSHR);
        const auto DVFA = view<3>(kDVFA);
        const auto ESUBT = view<1>(kESUBT);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(3); ++j) {
                float acc = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k) {
                    const float f = complement ? 1.0f - FMSHR(j, k, i) : FMSHR(j, k, i);
                    acc = acc + ((X(j, k, i) * DVFA(j, k, i)) * ESUBT(k)) * f;
                }
                R(j, i) = acc + P(j, i);
            }
    });
}

}  // namespace

void s00253(int u, char d, ErrMsg& e) { endowment(cs("S00253", 1122, "C00271"), u, d, e, Endow::A, 271, 24, 25); }
void s00254(int u, char d, ErrMsg& e) { endowment(cs("S00254", 1124, "C00272"), u, d, e, Endow::B, 272, 24, 25); }
void s00255(int u, char d, ErrMsg& e) { endowment(cs("S00255", 1126, "C00273"), u, d, e, Endow::C, 273, 24, 25); }
void s00256(int u, char d, ErrMsg& e) { endowment(cs("S00256", 1128, "C00274"), u, d, e, Endow::A, 274, 30, 31); }
void s00257(int u, char d, ErrMsg& e) { endowment(cs("S00257", 1130, "C00275"), u, d, e, Endow::B, 275, 30, 31); }
void s00258(int u, char d, ErrMsg& e) { endowment(cs("S00258", 1132, "C00276"), u, d, e, Endow::C, 276, 30, 31); }
void s00259(int u, char d, ErrMsg& e) { endowment(cs("S00259", 1134, "C00277"), u, d, e, Endow::A, 277, 29, 29); }
void s00260(int u, char d, ErrMsg& e) { endowment(cs("S00260", 1136, "C00278"), u, d, e, Endow::B, 278, 29, 29); }
void s00261(int u, char d, ErrMsg& e) { endowment(cs("S00261", 1138, "C00279"), u, d, e, Endow::C, 279, 29, 29); }
void s00262(int u, char d, ErrMsg& e) { endowment(cs("S00262", 1140, "C00280"), u, d, e, Endow::A, 280, 11, 11); }
void s00263(int u, char d, ErrMsg& e) { endowment(cs("S00263", 1142, "C00281"), u, d, e, Endow::B, 281, 11, 11); }
void s00264(int u, char d, ErrMsg& e) { endowment(cs("S00264", 1144, "C00282"), u, d, e, Endow::C, 282, 11, 11); }
void s00265(int u, char d, ErrMsg& e) { sharePair(cs("S00265", 1146, "C00283"), u, d, e, 283, kSHRIFM, true, 163); }
void s00266(int u, char d, ErrMsg& e) { sharePair(cs("S00266", 1148, "C00284"), u, d, e, 284, kSHRIFM, false, 164); }
void s00267(int u, char d, ErrMsg& e) { sharePair(cs("S00267", 1150, "C00285"), u, d, e, 285, kSHRDFM, true, 232); }
void s00268(int u, char d, ErrMsg& e) { sharePair(cs("S00268", 1152, "C00286"), u, d, e, 286, kSHRDFM, false, 233); }

// ---- The price-gap terms of the domestic and imported inputs -------------

namespace {

// The bracket of a term: -(first difference) - (second difference), in that
// order.
inline float bracket(float a1, float a2, float b1, float b2) { return -(a1 - a2) - (b1 - b2); }

// What follows the sum over the inputs.
enum class Tail { addPrev, subtractPrev, timesESUBT };

// C00287, C00290 and C00291 over (j, i) of sets 8 and 1, k over set 3, the
// flows read at (k, j, i): total + bracket*D_VFA (subtracted when `minus`,
// times ESUBT(j) in each term for timesESUBT), then the tail with C00262.
void overGoods(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays, std::int32_t x,
               bool minus, Tail tail)
{
    routine(s, u, d, e, arrays, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto VDFA = view<3>(kVDFA);
        const auto VIFA = view<3>(kVIFA);
        const auto VIFM = view<3>(kVIFM);
        const auto VDFM = view<3>(kVDFM);
        const auto DVFA = view<3>(kDVFA);
        const auto ESUBT = view<1>(kESUBT);
        const auto C262 = view<2>(262);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(8); ++j) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(3); ++k) {
                    float t = bracket(VIFA(k, j, i), VIFM(k, j, i), VDFA(k, j, i), VDFM(k, j, i)) * DVFA(k, j, i);
                    if (tail == Tail::timesESUBT) t = t * ESUBT(j);
                    total = minus ? total - t : total + t;
                }
                if (tail == Tail::timesESUBT)
                    R(j, i) = total + C262(j, i) * ESUBT(j);
                else
                    R(j, i) = tail == Tail::addPrev ? total + C262(j, i) : total - C262(j, i);
            }
    });
}

// C00288 and C00289 over (j, i) of sets 3 and 1, k over set 8, the flows
// read at (j, k, i): total - ((bracket*D_VFA)*ESUBT(k))*F, F = 1 - FMSHR or
// FMSHR, then + prev.
void overUsers(const S& s, int u, char d, ErrMsg& e, std::int32_t x, bool complement, std::int32_t prev)
{
    routine(s, u, d, e, {kVDFA, kVIFA, kVIFM, kVDFM, kESUBT, kFMSHR, kDVFA, prev, x}, [&](Divisions&) {
        const auto R = view<2>(x);
        const auto P = view<2>(prev);
        const auto VDFA = view<3>(kVDFA);
        const auto VIFA = view<3>(kVIFA);
        const auto VIFM = view<3>(kVIFM);
        const auto VDFM = view<3>(kVDFM);
        const auto DVFA = view<3>(kDVFA);
        const auto FMSHR = view<3>(kFMSHR);
        const auto ESUBT = view<1>(kESUBT);
        for (std::int32_t i = 1; i <= n(1); ++i)
            for (std::int32_t j = 1; j <= n(3); ++j) {
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(8); ++k) {
                    const float b = bracket(VIFA(j, k, i), VIFM(j, k, i), VDFA(j, k, i), VDFM(j, k, i));
                    const float f = complement ? 1.0f - FMSHR(j, k, i) : FMSHR(j, k, i);
                    total = total - ((b * DVFA(j, k, i)) * ESUBT(k)) * f;
                }
                R(j, i) = total + P(j, i);
            }
    });
}

enum class Staged { tax, timesESUBT, subtractPrev, plain };

// C00292 to C00295 over (j, i), i over set 2 (h = map1(i)), k over set 21
// (c = map21(k)); r = map4(j) (map4(map12(j)) for the plain sum over set
// 12); the stage arrays at map40(1).
void overStages(const S& s, int u, char d, ErrMsg& e, std::initializer_list<std::int32_t> arrays, std::int32_t x,
                Staged form)
{
    routine(s, u, d, e, arrays, {{40, 4, {kVDFMX, kVIFMX}}}, [&](Divisions&, const Positions& at) {
        const auto R = view<2>(x);
        const auto VDFA = view<3>(kVDFA);
        const auto VIFA = view<3>(kVIFA);
        const auto VDFMX = view<4>(kVDFMX);
        const auto VIFMX = view<4>(kVIFMX);
        const auto DVFA = view<3>(kDVFA);
        const auto ESUBT = view<1>(kESUBT);
        const auto VOA = view<2>(kVOA);
        const auto VOM = view<2>(kVOM);
        const auto PO = view<2>(kPOTAXSCT);
        const auto C268 = view<2>(268);
        const std::int32_t w = at[0];
        const std::int64_t rows = form == Staged::plain ? n(12) : n(3);
        for (std::int32_t i = 1; i <= n(2); ++i) {
            const std::int32_t h = mp(1, i);
            for (std::int32_t j = 1; j <= rows; ++j) {
                const std::int32_t r = form == Staged::plain ? mp(4, mp(12, j)) : mp(4, j);
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(21); ++k) {
                    const std::int32_t c = mp(21, k);
                    float t = bracket(VIFMX(c, r, h, w), VIFA(c, r, h), VDFMX(c, r, h, w), VDFA(c, r, h)) *
                              DVFA(c, r, h);
                    if (form == Staged::timesESUBT) t = t * ESUBT(r);
                    total = form == Staged::subtractPrev ? total - t : total + t;
                }
                switch (form) {
                case Staged::tax: {
                    const std::int32_t v = mp(10, r);
                    float b = (PO(j, i) * 100.0f) * VOM(v, h) - (VOA(v, h) - VOM(v, h));
                    b = b + C268(j, i);
                    R(j, i) = total + b;
                    break;
                }
                case Staged::timesESUBT: R(j, i) = total + C268(j, i) * ESUBT(r); break;
                case Staged::subtractPrev: R(j, i) = total - C268(j, i); break;
                case Staged::plain: R(j, i) = total; break;
                }
            }
        }
    });
}

}  // namespace

void s00269(int u, char d, ErrMsg& e)
{
    overGoods(cs("S00269", 1154, "C00287"), u, d, e, {kVDFA, kVIFA, kVIFM, kVDFM, kDVFA, 262, 287}, 287, false,
              Tail::addPrev);
}
void s00270(int u, char d, ErrMsg& e) { overUsers(cs("S00270", 1156, "C00288"), u, d, e, 288, true, 234); }
void s00271(int u, char d, ErrMsg& e) { overUsers(cs("S00271", 1158, "C00289"), u, d, e, 289, false, 235); }
void s00272(int u, char d, ErrMsg& e)
{
    overGoods(cs("S00272", 1160, "C00290"), u, d, e, {kVDFA, kVIFA, kVIFM, kVDFM, kESUBT, kDVFA, 262, 290}, 290,
              false, Tail::timesESUBT);
}
void s00273(int u, char d, ErrMsg& e)
{
    overGoods(cs("S00273", 1162, "C00291"), u, d, e, {kVDFA, kVIFA, kVIFM, kVDFM, kDVFA, 262, 291}, 291, true,
              Tail::subtractPrev);
}
void s00274(int u, char d, ErrMsg& e)
{
    overStages(cs("S00274", 1164, "C00292"), u, d, e,
               {kVDFA, kVIFA, kVOA, kVOM, kDVFA, kVDFMX, kVIFMX, kPOTAXSCT, 268, 292}, 292, Staged::tax);
}
void s00275(int u, char d, ErrMsg& e)
{
    overStages(cs("S00275", 1166, "C00293"), u, d, e, {kVDFA, kVIFA, kESUBT, kDVFA, kVDFMX, kVIFMX, 268, 293}, 293,
               Staged::timesESUBT);
}
void s00276(int u, char d, ErrMsg& e)
{
    overStages(cs("S00276", 1168, "C00294"), u, d, e, {kVDFA, kVIFA, kDVFA, kVDFMX, kVIFMX, 268, 294}, 294,
               Staged::subtractPrev);
}
void s00277(int u, char d, ErrMsg& e)
{
    overStages(cs("S00277", 1170, "C00295"), u, d, e, {kVDFA, kVIFA, kDVFA, kVDFMX, kVIFMX, 295}, 295,
               Staged::plain);
}

}  // namespace korvane
