// tessaly's formulas of the national accounts, taxes and first shares
// (s00009 to s00046, the second driver) and of the elasticities, cost
// shares and transport margins (s00047 to s00086, the third).  One line a
// formula, the model's names above it; the letters of the written element
// are the loop indices (and, in a quotient, the names a refused division
// records).
#include "programs/tessaly/routines.hpp"

#include "programs/tessaly/formulakit.hpp"

namespace tessaly {

namespace {

using namespace kit;

// The income elasticity EY (c00068) or EYEV (c00147) over CONSHR or
// CONSHREV (conshr), ALPHA (c00066) and c00061, c in set 2, r in set 1:
//   X(c,r) = ALPHA(c,r) + (1 / D) x (N + (1 - ALPHA(c,r)) x c00061(c,r)) - S
//   D = sum(a: CONSHR(a,r) x c00061(a,r)),
//   N = sum(a: CONSHR(a,r) x c00061(a,r) x ALPHA(a,r)),
//   S = sum(a: CONSHR(a,r) x ALPHA(a,r)),
// the reciprocal first (strict: a zero D refuses with numerator 1), then
// the bracket, their product, then (ALPHA + product) - S.  The sums depend
// on r alone and are formed once for each r.
void incomeElasticity(const FormulaStatement& s, int u, char d, ErrMsg& e, std::int32_t conshr, std::int32_t x)
{
    Checks c(s, d);
    const auto CONSHR = c.view<2>(conshr);
    const auto C61 = c.view<2>(61);
    const auto ALPHA = c.view<2>(66);
    const auto X = c.view<2>(x);
    routine(s, u, d, e, c, [&](Divisions& div) {
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const float D = sum(n(2), [&](std::int32_t a) { return CONSHR(a, r) * C61(a, r); });
            const float N = sum(n(2), [&](std::int32_t a) { return CONSHR(a, r) * C61(a, r) * ALPHA(a, r); });
            const float S = sum(n(2), [&](std::int32_t a) { return CONSHR(a, r) * ALPHA(a, r); });
            for (std::int32_t i = 1; i <= n(2); ++i) {
                const float q = div.strict(1.0f, D, {{"i", 2, i}, {"r", 1, r}});
                X(i, r) = (ALPHA(i, r) + q * (N + (1.0f - ALPHA(i, r)) * C61(i, r))) - S;
            }
        }
    });
}

}  // namespace

// ---- The second driver ----------------------------------------------------

// VFA(map_5(e),j,r) = EVFA(e,j,r)
void s00009(int u, char d, ErrMsg& e) { assign(fm("S00009", 170, 651, "VFA"), u, d, e, A(30, "ejr", 5), A(18, "ejr")); }
// VFA(map_6(c),j,r) = VDFA(c,j,r) + VIFA(c,j,r)
void s00010(int u, char d, ErrMsg& e)
{
    assign(fm("S00010", 171, 653, "VFA"), u, d, e, A(30, "cjr", 6), A(19, "cjr") + A(20, "cjr"));
}
// VOA(map_7(map_5(e)),r) = EVOA(e,r)
void s00011(int u, char d, ErrMsg& e) { assign(fm("S00011", 173, 658, "VOA"), u, d, e, A(31, "er", 7, 5), A(17, "er")); }
// VOA(map_9(j),r) = sum(d in 8: VFA(d,j,r))
void s00012(int u, char d, ErrMsg& e)
{
    assign(fm("S00012", 174, 660, "VOA"), u, d, e, A(31, "jr", 9), sum("d", A(30, "djr")));
}
// VDM(c,r) = VDGM(c,r) + VDPM(c,r) + sum(j in 7: VDFM(c,j,r))
void s00013(int u, char d, ErrMsg& e)
{
    assign(fm("S00013", 176, 665, "VDM"), u, d, e, A(32, "cr"), A(10, "cr") + A(14, "cr") + sum("j", A(23, "cjr")));
}
// VOM(map_7(map_5(e)),r) = sum(j in 7: VFM(e,j,r))
void s00014(int u, char d, ErrMsg& e)
{
    assign(fm("S00014", 178, 670, "VOM"), u, d, e, A(33, "er", 7, 5), sum("j", A(21, "ejr")));
}
// VOM(map_9(map_3(map_1(i))),r) = sum(s in 1: VXMD(map_1(i),r,s)) + VDM(map_1(i),r) + VST(i,r)
void s00015(int u, char d, ErrMsg& e)
{
    assign(fm("S00015", 179, 672, "VOM"), u, d, e, A(33, "ir", 9, 3, 1),
           sum("s", A(28, "irs", 1)) + A(32, "ir", 1) + A(29, "ir"));
}
// VOM(map_9(map_3(map_2(i))),r) = sum(s in 1: VXMD(map_2(i),r,s)) + VDM(map_2(i),r)
void s00016(int u, char d, ErrMsg& e)
{
    assign(fm("S00016", 180, 674, "VOM"), u, d, e, A(33, "ir", 9, 3, 2), sum("s", A(28, "irs", 2)) + A(32, "ir", 2));
}
// VOM(map_9(map_4(k)),r) = VOA(map_9(map_4(k)),r)
void s00017(int u, char d, ErrMsg& e)
{
    assign(fm("S00017", 181, 676, "VOM"), u, d, e, A(33, "kr", 9, 4), A(31, "kr", 9, 4));
}
// VGA(c,r) = VDGA(c,r) + VIGA(c,r)
void s00018(int u, char d, ErrMsg& e) { assign(fm("S00018", 183, 713, "VGA"), u, d, e, A(34, "cr"), A(9, "cr") + A(11, "cr")); }
// GOVEXP(r) = sum(c in 2: VGA(c,r))
void s00019(int u, char d, ErrMsg& e) { assign(fm("S00019", 185, 717, "GOVEXP"), u, d, e, A(35, "r"), sum("c", A(34, "cr"))); }
// VPA(c,r) = VDPA(c,r) + VIPA(c,r)
void s00020(int u, char d, ErrMsg& e) { assign(fm("S00020", 187, 723, "VPA"), u, d, e, A(36, "cr"), A(13, "cr") + A(15, "cr")); }
// PRIVEXP(r) = sum(c in 2: VPA(c,r))
void s00021(int u, char d, ErrMsg& e) { assign(fm("S00021", 189, 727, "PRIVEXP"), u, d, e, A(37, "r"), sum("c", A(36, "cr"))); }
// INCOME(r) = PRIVEXP(r) + GOVEXP(r) + SAVE(r)
void s00022(int u, char d, ErrMsg& e)
{
    assign(fm("S00022", 191, 733, "INCOME"), u, d, e, A(38, "r"), A(37, "r") + A(35, "r") + A(8, "r"));
}
// DGTAX(c,r) = VDGA(c,r) - VDGM(c,r)
void s00023(int u, char d, ErrMsg& e) { assign(fm("S00023", 193, 743, "DGTAX"), u, d, e, A(39, "cr"), A(9, "cr") - A(10, "cr")); }
// IGTAX(c,r) = VIGA(c,r) - VIGM(c,r)
void s00024(int u, char d, ErrMsg& e) { assign(fm("S00024", 195, 747, "IGTAX"), u, d, e, A(40, "cr"), A(11, "cr") - A(12, "cr")); }
// TGC(r) = sum(c in 2: DGTAX(c,r) + IGTAX(c,r))
void s00025(int u, char d, ErrMsg& e)
{
    assign(fm("S00025", 197, 751, "TGC"), u, d, e, A(41, "r"), sum("c", A(39, "cr"), A(40, "cr")));
}
// DPTAX(c,r) = VDPA(c,r) - VDPM(c,r)
void s00026(int u, char d, ErrMsg& e) { assign(fm("S00026", 199, 756, "DPTAX"), u, d, e, A(42, "cr"), A(13, "cr") - A(14, "cr")); }
// IPTAX(c,r) = VIPA(c,r) - VIPM(c,r)
void s00027(int u, char d, ErrMsg& e) { assign(fm("S00027", 201, 760, "IPTAX"), u, d, e, A(43, "cr"), A(15, "cr") - A(16, "cr")); }
// TPC(r) = sum(c in 2: DPTAX(c,r) + IPTAX(c,r))
void s00028(int u, char d, ErrMsg& e)
{
    assign(fm("S00028", 203, 764, "TPC"), u, d, e, A(44, "r"), sum("c", A(42, "cr"), A(43, "cr")));
}
// DFTAX(c,j,r) = VDFA(c,j,r) - VDFM(c,j,r)
void s00029(int u, char d, ErrMsg& e)
{
    assign(fm("S00029", 205, 769, "DFTAX"), u, d, e, A(45, "cjr"), A(19, "cjr") - A(23, "cjr"));
}
// IFTAX(c,j,r) = VIFA(c,j,r) - VIFM(c,j,r)
void s00030(int u, char d, ErrMsg& e)
{
    assign(fm("S00030", 207, 773, "IFTAX"), u, d, e, A(46, "cjr"), A(20, "cjr") - A(22, "cjr"));
}
// TIU(r) = sum(j in 7: sum(c in 2: DFTAX(c,j,r) + IFTAX(c,j,r)))
void s00031(int u, char d, ErrMsg& e)
{
    assign(fm("S00031", 209, 777, "TIU"), u, d, e, A(47, "r"), sum("jc", A(45, "cjr"), A(46, "cjr")));
}
// ETAX(e,j,r) = VFA(map_5(e),j,r) - VFM(e,j,r)
void s00032(int u, char d, ErrMsg& e)
{
    assign(fm("S00032", 211, 782, "ETAX"), u, d, e, A(48, "ejr"), A(30, "ejr", 5) - A(21, "ejr"));
}
// TFU(r) = sum(j in 7: sum(e in 6: ETAX(e,j,r)))
void s00033(int u, char d, ErrMsg& e) { assign(fm("S00033", 213, 786, "TFU"), u, d, e, A(49, "r"), sum("je", A(48, "ejr"))); }
// PTAX(n,r) = VOM(n,r) - VOA(n,r)
void s00034(int u, char d, ErrMsg& e) { assign(fm("S00034", 215, 791, "PTAX"), u, d, e, A(50, "nr"), A(33, "nr") - A(31, "nr")); }
// TOUT(r) = sum(j in 7: PTAX(map_9(j),r))
void s00035(int u, char d, ErrMsg& e) { assign(fm("S00035", 217, 795, "TOUT"), u, d, e, A(51, "r"), sum("j", A(50, "jr", 9))); }
// XTAXD(c,r,s) = VXWD(c,r,s) - VXMD(c,r,s)
void s00036(int u, char d, ErrMsg& e)
{
    assign(fm("S00036", 219, 800, "XTAXD"), u, d, e, A(52, "crs"), A(27, "crs") - A(28, "crs"));
}
// TEX(r) = sum(s in 1: sum(c in 2: XTAXD(c,r,s)))
void s00037(int u, char d, ErrMsg& e) { assign(fm("S00037", 221, 804, "TEX"), u, d, e, A(53, "r"), sum("sc", A(52, "crs"))); }
// MTAX(c,r,s) = VIMS(c,r,s) - VIWS(c,r,s)
void s00038(int u, char d, ErrMsg& e)
{
    assign(fm("S00038", 223, 809, "MTAX"), u, d, e, A(54, "crs"), A(25, "crs") - A(26, "crs"));
}
// TIM(s) = sum(r in 1: sum(c in 2: MTAX(c,r,s)))
void s00039(int u, char d, ErrMsg& e) { assign(fm("S00039", 225, 813, "TIM"), u, d, e, A(55, "s"), sum("rc", A(54, "crs"))); }
// REGINV(r) = sum(k in 5: VOA(map_9(map_4(k)),r))
void s00040(int u, char d, ErrMsg& e)
{
    assign(fm("S00040", 229, 831, "REGINV"), u, d, e, A(57, "r"), sum("k", A(31, "kr", 9, 4)));
}
// NETINV(r) = sum(k in 5: VOA(map_9(map_4(k)),r)) - VDEP(r)
void s00041(int u, char d, ErrMsg& e)
{
    assign(fm("S00041", 231, 835, "NETINV"), u, d, e, A(58, "r"), sum("k", A(31, "kr", 9, 4)) - A(24, "r"));
}
// GLOBINV = sum(r in 1: NETINV(r))
void s00042(int u, char d, ErrMsg& e) { assign(fm("S00042", 233, 839, "GLOBINV"), u, d, e, A(59, ""), sum("r", A(58, "r"))); }
// CONSHR(i,r) = VPA(i,r) / sum(k in 2: VPA(k,r)), strict
void s00043(int u, char d, ErrMsg& e)
{
    quotient(fm("S00043", 235, 845, "CONSHR"), u, d, e, A(60, "ir"), A(36, "ir"), sum("k", A(36, "kr")), strict);
}
// UELASPRIV(r) = sum(c in 2: CONSHR(c,r) x c00061(c,r))
void s00044(int u, char d, ErrMsg& e)
{
    assign(fm("S00044", 239, 855, "UELASPRIV"), u, d, e, A(62, "r"), sum("c", A(60, "cr") * A(61, "cr")));
}
// GMSHR(i,s) = VIGA(i,s) / VGA(i,s), strict
void s00045(int u, char d, ErrMsg& e)
{
    quotient(fm("S00045", 250, 938, "GMSHR"), u, d, e, A(63, "is"), A(11, "is"), A(34, "is"), strict);
}
// XWCONSHR(i,r) = (CONSHR(i,r) x c00061(i,r)) / UELASPRIV(r), strict
void s00046(int u, char d, ErrMsg& e)
{
    quotient(fm("S00046", 260, 1011, "XWCONSHR"), u, d, e, A(64, "ir"), A(60, "ir") * A(61, "ir"), A(62, "r"), strict);
}

// ---- The third driver -----------------------------------------------------

// ALPHA(c,r) = 1 - c00065(c,r)
void s00047(int u, char d, ErrMsg& e) { assign(fm("S00047", 265, 1036, "ALPHA"), u, d, e, A(66, "cr"), K(1.0f) - A(65, "cr")); }
// APE(c,k,r) = ALPHA(c,r) + ALPHA(k,r) - sum(a in 2: CONSHR(a,r) x ALPHA(a,r))
void s00048(int u, char d, ErrMsg& e)
{
    assign(fm("S00048", 267, 1041, "APE"), u, d, e, A(67, "ckr"),
           A(66, "cr") + A(66, "kr") - sum("a", A(60, "ar") * A(66, "ar")));
}
// APE(c,c,r) = 2 x ALPHA(c,r) - sum(a in 2: CONSHR(a,r) x ALPHA(a,r)) - ALPHA(c,r) / CONSHR(c,r),
// strict, the diagonal only; the doubling an addition, the sum formed once
// for each r.
void s00049(int u, char d, ErrMsg& e)
{
    const auto s = divides(fm("S00049", 268, 1044, "APE"));
    Checks c(s, d);
    const auto CONSHR = c.view<2>(60);
    const auto ALPHA = c.view<2>(66);
    const auto APE = c.view<3>(67);
    routine(s, u, d, e, c, [&](Divisions& div) {
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const float S = sum(n(2), [&](std::int32_t a) { return CONSHR(a, r) * ALPHA(a, r); });
            for (std::int32_t i = 1; i <= n(2); ++i)
                APE(i, i, r) = ((ALPHA(i, r) + ALPHA(i, r)) - S) -
                               div.strict(ALPHA(i, r), CONSHR(i, r), {{"i", 2, i}, {"r", 1, r}});
        }
    });
}
// EY(c,r), see incomeElasticity
void s00050(int u, char d, ErrMsg& e) { incomeElasticity(divides(fm("S00050", 270, 1052, "EY")), u, d, e, 60, 68); }
// EP(c,k,r) = 0
void s00051(int u, char d, ErrMsg& e) { assign(fm("S00051", 272, 1062, "EP"), u, d, e, A(69, "ckr"), K(0.0f)); }
// EP(c,k,r) = (APE(c,k,r) - EY(c,r)) x CONSHR(k,r)
void s00052(int u, char d, ErrMsg& e)
{
    const auto s = fm("S00052", 273, 1064, "EP");
    Checks c(s, d);
    const auto CONSHR = c.view<2>(60);
    const auto APE = c.view<3>(67);
    const auto EY = c.view<2>(68);
    const auto EP = c.view<3>(69);
    routine(s, u, d, e, c, [&](Divisions&) {
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(2); ++k)
                for (std::int32_t i = 1; i <= n(2); ++i) EP(i, k, r) = (APE(i, k, r) - EY(i, r)) * CONSHR(k, r);
    });
}
// PMSHR(i,s) = VIPA(i,s) / VPA(i,s), strict
void s00053(int u, char d, ErrMsg& e)
{
    quotient(fm("S00053", 286, 1130, "PMSHR"), u, d, e, A(70, "is"), A(15, "is"), A(36, "is"), strict);
}
// FMSHR(i,j,s) = VIFA(i,j,s) / VFA(map_6(i),j,s), strict
void s00054(int u, char d, ErrMsg& e)
{
    quotient(fm("S00054", 322, 1322, "FMSHR"), u, d, e, A(72, "ijs"), A(20, "ijs"), A(30, "ijs", 6), strict);
}
// VVA(j,r) = sum(e in 6: VFA(map_5(e),j,r))
void s00055(int u, char d, ErrMsg& e) { assign(fm("S00055", 335, 1372, "VVA"), u, d, e, A(73, "jr"), sum("e", A(30, "ejr", 5))); }
// SVADEFAULT(i) = sum(j in 7: sum(r in 1: VFA(map_5(i),j,r))) / sum(j in 7: sum(r in 1: VVA(j,r))), strict
void s00056(int u, char d, ErrMsg& e)
{
    quotient(fm("S00056", 337, 1376, "SVADEFAULT"), u, d, e, A(74, "i"), sum("jr", A(30, "ijr", 5)),
             sum("jr", A(73, "jr")), strict);
}
// SVA(e,j,r) = VFA(map_5(e),j,r) / VVA(j,r) where VVA(j,r) /= 0, strict (never refused)
void s00057(int u, char d, ErrMsg& e)
{
    quotient(fm("S00057", 339, 1382, "SVA"), u, d, e, A(75, "ejr"), A(30, "ejr", 5), A(73, "jr"), strict,
             where(A(73, "jr"), nonzero), {}, unrecorded);
}
// SVA(e,j,r) = SVADEFAULT(e) where VVA(j,r) = 0
void s00058(int u, char d, ErrMsg& e)
{
    assign(fm("S00058", 340, 1384, "SVA"), u, d, e, A(75, "ejr"), A(74, "e"), where(A(73, "jr"), zero));
}
// STC(i,j,r) = VFA(i,j,r) / sum(b in 8: VFA(b,j,r)), strict
void s00059(int u, char d, ErrMsg& e)
{
    quotient(fm("S00059", 350, 1443, "STC"), u, d, e, A(77, "ijr"), A(30, "ijr"), sum("b", A(30, "bjr")), strict);
}
// INVKERATIO(r) = REGINV(r) / (VKB(r) + NETINV(r)), strict
void s00060(int u, char d, ErrMsg& e)
{
    quotient(fm("S00060", 367, 1557, "INVKERATIO"), u, d, e, A(79, "r"), A(57, "r"), A(78, "r") + A(58, "r"), strict);
}
// GRNETRATIO(r) = sum(h in 12: VOA(map_7(map_5(map_12(h))),r))
//                 / (sum(h in 12: VOA(map_7(map_5(map_12(h))),r)) - VDEP(r)), strict
void s00061(int u, char d, ErrMsg& e)
{
    quotient(fm("S00061", 370, 1572, "GRNETRATIO"), u, d, e, A(80, "r"), sum("h", A(31, "hr", 7, 5, 12)),
             sum("h", A(31, "hr", 7, 5, 12)) - A(24, "r"), strict);
}
// MSHRS(i,r,s) = VIMS(i,r,s) / sum(t in 1: VIMS(i,t,s)), strict
void s00062(int u, char d, ErrMsg& e)
{
    quotient(fm("S00062", 394, 1775, "MSHRS"), u, d, e, A(83, "irs"), A(25, "irs"), sum("t", A(25, "its")), strict);
}
// VTFSD(c,r,s) = sum(m in 3: VTMFSD(m,c,r,s))
void s00063(int u, char d, ErrMsg& e)
{
    assign(fm("S00063", 416, 1884, "VTFSD"), u, d, e, A(86, "crs"), sum("m", A(85, "mcrs")));
}
// VTMUSE(m) = sum(s in 1: sum(r in 1: sum(c in 2: VTMFSD(m,c,r,s))))
void s00064(int u, char d, ErrMsg& e)
{
    assign(fm("S00064", 418, 1893, "VTMUSE"), u, d, e, A(87, "m"), sum("src", A(85, "mcrs")));
}
// VTMPROV(m) = sum(r in 1: VST(m,r))
void s00065(int u, char d, ErrMsg& e) { assign(fm("S00065", 420, 1898, "VTMPROV"), u, d, e, A(88, "m"), sum("r", A(29, "mr"))); }
// VTRPROV(r) = sum(m in 3: VST(m,r))
void s00066(int u, char d, ErrMsg& e) { assign(fm("S00066", 422, 1906, "VTRPROV"), u, d, e, A(89, "r"), sum("m", A(29, "mr"))); }
// VT = sum(r in 1: sum(m in 3: VST(m,r)))
void s00067(int u, char d, ErrMsg& e) { assign(fm("S00067", 424, 1911, "VT"), u, d, e, A(90, ""), sum("rm", A(29, "mr"))); }
// VTMUSESHR(m,i,r,s) = VTFSD(i,r,s) / VT, strict
void s00068(int u, char d, ErrMsg& e)
{
    quotient(fm("S00068", 427, 1940, "VTMUSESHR"), u, d, e, A(91, "mirs"), A(86, "irs"), A(90, ""), strict);
}
// VTMUSESHR(m,i,r,s) = VTMFSD(m,i,r,s) / VTMUSE(m) where VTMUSE(m) /= 0, strict; loops m, s, r, i
void s00069(int u, char d, ErrMsg& e)
{
    quotient(fm("S00069", 428, 1942, "VTMUSESHR"), u, d, e, A(91, "mirs"), A(85, "mirs"), A(87, "m"), strict,
             where(A(87, "m"), nonzero), "msri");
}
// VTSUPPSHR(m,r) = VTRPROV(r) / VT, strict
void s00070(int u, char d, ErrMsg& e)
{
    quotient(fm("S00070", 431, 1960, "VTSUPPSHR"), u, d, e, A(92, "mr"), A(89, "r"), A(90, ""), strict);
}
// VTSUPPSHR(m,r) = VST(m,r) / VTMPROV(m) where VTMPROV(m) /= 0, strict (never refused); loops m, r
void s00071(int u, char d, ErrMsg& e)
{
    quotient(fm("S00071", 432, 1962, "VTSUPPSHR"), u, d, e, A(92, "mr"), A(29, "mr"), A(88, "m"), strict,
             where(A(88, "m"), nonzero), "mr", unrecorded);
}
// VTUSE = sum(s in 1: sum(r in 1: sum(i in 2: sum(m in 3: VTMFSD(m,i,r,s)))))
void s00072(int u, char d, ErrMsg& e)
{
    assign(fm("S00072", 435, 1982, "VTUSE"), u, d, e, A(93, ""), sum("srim", A(85, "mirs")));
}
// VTFSD_MSH(m,i,r,s) = VTMFSD(m,i,r,s) / VTFSD(i,r,s) where VTFSD(i,r,s) > 0, strict
void s00073(int u, char d, ErrMsg& e)
{
    quotient(fm("S00073", 437, 1989, "VTFSD_MSH"), u, d, e, A(94, "mirs"), A(85, "mirs"), A(86, "irs"), strict,
             where(A(86, "irs"), positive));
}
// VTFSD_MSH(m,i,r,s) = VTMUSE(m) / VTUSE where VTFSD(i,r,s) = 0, strict
void s00074(int u, char d, ErrMsg& e)
{
    quotient(fm("S00074", 438, 1992, "VTFSD_MSH"), u, d, e, A(94, "mirs"), A(87, "m"), A(93, ""), strict,
             where(A(86, "irs"), zero));
}
// VIWSCOST(i,r,s) = VXWD(i,r,s) + VTFSD(i,r,s)
void s00075(int u, char d, ErrMsg& e)
{
    assign(fm("S00075", 443, 2020, "VIWSCOST"), u, d, e, A(95, "irs"), A(27, "irs") + A(86, "irs"));
}
// FOBSHR(i,r,s) = VXWD(i,r,s) / VIWSCOST(i,r,s), strict
void s00076(int u, char d, ErrMsg& e)
{
    quotient(fm("S00076", 445, 2025, "FOBSHR"), u, d, e, A(96, "irs"), A(27, "irs"), A(95, "irs"), strict);
}
// TRNSHR(i,r,s) = VTFSD(i,r,s) / VIWSCOST(i,r,s), strict
void s00077(int u, char d, ErrMsg& e)
{
    quotient(fm("S00077", 447, 2030, "TRNSHR"), u, d, e, A(97, "irs"), A(86, "irs"), A(95, "irs"), strict);
}
// XSHRPRIV(r) = PRIVEXP(r) / INCOME(r), strict
void s00078(int u, char d, ErrMsg& e)
{
    quotient(fm("S00078", 450, 2067, "XSHRPRIV"), u, d, e, A(98, "r"), A(37, "r"), A(38, "r"), strict);
}
// XSHRGOV(r) = GOVEXP(r) / INCOME(r), strict
void s00079(int u, char d, ErrMsg& e)
{
    quotient(fm("S00079", 452, 2072, "XSHRGOV"), u, d, e, A(99, "r"), A(35, "r"), A(38, "r"), strict);
}
// XSHRSAVE(r) = SAVE(r) / INCOME(r), strict
void s00080(int u, char d, ErrMsg& e)
{
    quotient(fm("S00080", 454, 2077, "XSHRSAVE"), u, d, e, A(100, "r"), A(8, "r"), A(38, "r"), strict);
}
// TINC(r) = sum(k in 6: PTAX(map_7(map_5(k)),r))
void s00081(int u, char d, ErrMsg& e)
{
    assign(fm("S00081", 461, 2102, "TINC"), u, d, e, A(101, "r"), sum("k", A(50, "kr", 7, 5)));
}
// REVSHR(i,j,r) = VFM(i,j,r) / sum(k in 7: VFM(i,k,r)), strict
void s00082(int u, char d, ErrMsg& e)
{
    quotient(fm("S00082", 464, 2114, "REVSHR"), u, d, e, A(102, "ijr"), A(21, "ijr"), sum("k", A(21, "ikr")), strict);
}
// FY(r) = sum(k in 6: VOM(map_7(map_5(k)),r)) - VDEP(r)
void s00083(int u, char d, ErrMsg& e)
{
    assign(fm("S00083", 470, 2142, "FY"), u, d, e, A(104, "r"), sum("k", A(33, "kr", 7, 5)) - A(24, "r"));
}
// INDTAX(r) = TGC(r) + TPC(r) + TIU(r) + TFU(r) + TOUT(r) + TEX(r) + TIM(r)
void s00084(int u, char d, ErrMsg& e)
{
    assign(fm("S00084", 479, 2184, "INDTAX"), u, d, e, A(105, "r"),
           A(41, "r") + A(44, "r") + A(47, "r") + A(49, "r") + A(51, "r") + A(53, "r") + A(55, "r"));
}
// UTILELAS(r) = (UELASPRIV(r) x XSHRPRIV(r) + XSHRGOV(r) + XSHRSAVE(r)) / DPARSUM(r), strict
void s00085(int u, char d, ErrMsg& e)
{
    quotient(fm("S00085", 495, 2266, "UTILELAS"), u, d, e, A(107, "r"), A(62, "r") * A(98, "r") + A(99, "r") + A(100, "r"),
             A(106, "r"), strict);
}
// DPARPRIV(r) = UELASPRIV(r) x XSHRPRIV(r) / UTILELAS(r), strict
void s00086(int u, char d, ErrMsg& e)
{
    quotient(fm("S00086", 497, 2272, "DPARPRIV"), u, d, e, A(108, "r"), A(62, "r") * A(98, "r"), A(107, "r"), strict);
}

// EYEV(i,r): the form of EY over CONSHREV (s00127, the fourth driver).
void s00127(int u, char d, ErrMsg& e) { incomeElasticity(divides(fm("S00127", 703, 3181, "EYEV")), u, d, e, 146, 147); }

}  // namespace tessaly
