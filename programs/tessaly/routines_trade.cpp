// tessaly's formulas of the utility parameters, cost and trade shares, GDP,
// world trade and the EV coefficients (s00087 to s00128, the fourth
// driver; s00127, EYEV, stands with EY among the third driver's formulas),
// and of the fifth driver's EV shares, transport and trade shares (s00129
// to s00154).  One line a formula, the model's names above it; the letters
// of the written element are the loop indices (and, in a quotient, the
// names a refused division records).  m and i over subset 1 or 2 write
// the element of set 2 that the subset maps them to.
#include "programs/tessaly/routines.hpp"

#include "programs/tessaly/formulakit.hpp"

namespace tessaly {

using namespace kit;

// ---- The fourth driver ----------------------------------------------------

// DPARGOV(r) = XSHRGOV(r) / UTILELAS(r), strict
void s00087(int u, char d, ErrMsg& e)
{
    quotient(fm("S00087", 499, 2277, "DPARGOV"), u, d, e, A(109, "r"), A(99, "r"), A(107, "r"), strict);
}
// DPARSAVE(r) = XSHRSAVE(r) / UTILELAS(r), strict
void s00088(int u, char d, ErrMsg& e)
{
    quotient(fm("S00088", 501, 2282, "DPARSAVE"), u, d, e, A(110, "r"), A(100, "r"), A(107, "r"), strict);
}
// UTILPRIV(r) = 1
void s00089(int u, char d, ErrMsg& e) { assign(fm("S00089", 503, 2287, "UTILPRIV"), u, d, e, A(111, "r"), K(1.0f)); }
// UTILGOV(r) = 1
void s00090(int u, char d, ErrMsg& e) { assign(fm("S00090", 507, 2294, "UTILGOV"), u, d, e, A(112, "r"), K(1.0f)); }
// UTILSAVE(r) = 1
void s00091(int u, char d, ErrMsg& e) { assign(fm("S00091", 511, 2301, "UTILSAVE"), u, d, e, A(113, "r"), K(1.0f)); }
// SHRDFM(i,j,r) = VDFM(i,j,r) / VDM(i,r), strict
void s00092(int u, char d, ErrMsg& e)
{
    quotient(fm("S00092", 518, 2342, "SHRDFM"), u, d, e, A(114, "ijr"), A(23, "ijr"), A(32, "ir"), strict);
}
// SHRDPM(i,r) = VDPM(i,r) / VDM(i,r), strict
void s00093(int u, char d, ErrMsg& e)
{
    quotient(fm("S00093", 520, 2347, "SHRDPM"), u, d, e, A(115, "ir"), A(14, "ir"), A(32, "ir"), strict);
}
// SHRDGM(i,r) = VDGM(i,r) / VDM(i,r), strict
void s00094(int u, char d, ErrMsg& e)
{
    quotient(fm("S00094", 522, 2352, "SHRDGM"), u, d, e, A(116, "ir"), A(10, "ir"), A(32, "ir"), strict);
}
// SHRDM(i,r) = VDM(i,r) / VOM(map_9(map_3(i)),r), strict
void s00095(int u, char d, ErrMsg& e)
{
    quotient(fm("S00095", 526, 2367, "SHRDM"), u, d, e, A(117, "ir"), A(32, "ir"), A(33, "ir", 9, 3), strict);
}
// SHRST(m,r) = VST(m,r) / VOM(map_9(map_3(map_1(m))),r), strict
void s00096(int u, char d, ErrMsg& e)
{
    quotient(fm("S00096", 528, 2372, "SHRST"), u, d, e, A(118, "mr"), A(29, "mr"), A(33, "mr", 9, 3, 1), strict);
}
// SHRXMD(i,r,s) = VXMD(i,r,s) / VOM(map_9(map_3(i)),r), strict
void s00097(int u, char d, ErrMsg& e)
{
    quotient(fm("S00097", 530, 2377, "SHRXMD"), u, d, e, A(119, "irs"), A(28, "irs"), A(33, "ir", 9, 3), strict);
}
// VIM(i,r) = sum(j in 7: VIFM(i,j,r)) + VIPM(i,r) + VIGM(i,r)
void s00098(int u, char d, ErrMsg& e)
{
    assign(fm("S00098", 535, 2406, "VIM"), u, d, e, A(120, "ir"), sum("j", A(22, "ijr")) + A(16, "ir") + A(12, "ir"));
}
// SHRIFM(i,j,r) = VIFM(i,j,r) / VIM(i,r), strict
void s00099(int u, char d, ErrMsg& e)
{
    quotient(fm("S00099", 537, 2411, "SHRIFM"), u, d, e, A(121, "ijr"), A(22, "ijr"), A(120, "ir"), strict);
}
// SHRIPM(i,r) = VIPM(i,r) / VIM(i,r), strict
void s00100(int u, char d, ErrMsg& e)
{
    quotient(fm("S00100", 539, 2416, "SHRIPM"), u, d, e, A(122, "ir"), A(16, "ir"), A(120, "ir"), strict);
}
// SHRIGM(i,r) = VIGM(i,r) / VIM(i,r), strict
void s00101(int u, char d, ErrMsg& e)
{
    quotient(fm("S00101", 541, 2421, "SHRIGM"), u, d, e, A(123, "ir"), A(12, "ir"), A(120, "ir"), strict);
}
// SHREM(i,j,r) = VFM(map_11(i),j,r) / VOM(map_7(map_5(map_11(i))),r), i in set 11, strict
void s00102(int u, char d, ErrMsg& e)
{
    quotient(fm("S00102", 544, 2434, "SHREM"), u, d, e, A(124, "ijr"), A(21, "ijr", 11), A(33, "ir", 7, 5, 11), strict);
}
// VXW(map_1(m),r) = sum(s in 1: VXWD(map_1(m),r,s)) + VST(m,r)
void s00103(int u, char d, ErrMsg& e)
{
    assign(fm("S00103", 558, 2543, "VXW"), u, d, e, A(125, "mr", 1), sum("s", A(27, "mrs", 1)) + A(29, "mr"));
}
// VXW(map_2(i),r) = sum(s in 1: VXWD(map_2(i),r,s))
void s00104(int u, char d, ErrMsg& e)
{
    assign(fm("S00104", 559, 2545, "VXW"), u, d, e, A(125, "ir", 2), sum("s", A(27, "irs", 2)));
}
// VXWREGION(r) = sum(i in 2: VXW(i,r))
void s00105(int u, char d, ErrMsg& e)
{
    assign(fm("S00105", 561, 2550, "VXWREGION"), u, d, e, A(126, "r"), sum("i", A(125, "ir")));
}
// VIW(i,s) = sum(r in 1: VIWS(i,r,s))
void s00106(int u, char d, ErrMsg& e) { assign(fm("S00106", 563, 2555, "VIW"), u, d, e, A(127, "is"), sum("r", A(26, "irs"))); }
// VIWREGION(s) = sum(i in 2: VIW(i,s))
void s00107(int u, char d, ErrMsg& e)
{
    assign(fm("S00107", 565, 2559, "VIWREGION"), u, d, e, A(128, "s"), sum("i", A(127, "is")));
}
// VENDWREG(r) = sum(j in 6: VOM(map_7(map_5(j)),r))
void s00108(int u, char d, ErrMsg& e)
{
    assign(fm("S00108", 569, 2580, "VENDWREG"), u, d, e, A(129, "r"), sum("j", A(33, "jr", 7, 5)));
}
// VENDWWLD = sum(r in 1: VENDWREG(r))
void s00109(int u, char d, ErrMsg& e)
{
    assign(fm("S00109", 573, 2592, "VENDWWLD"), u, d, e, A(130, ""), sum("r", A(129, "r")));
}
// GDP(r) = sum(i in 2: VGA(i,r)) + sum(i in 2: VPA(i,r)) + sum(j in 5: VOA(map_9(map_4(j)),r))
//          + sum(s in 1: sum(i in 2: VXWD(i,r,s))) + sum(m in 3: VST(m,r))
//          - sum(s in 1: sum(i in 2: VIWS(i,s,r)))
void s00110(int u, char d, ErrMsg& e)
{
    assign(fm("S00110", 583, 2648, "GDP"), u, d, e, A(131, "r"),
           sum("i", A(34, "ir")) + sum("i", A(36, "ir")) + sum("j", A(31, "jr", 9, 4)) + sum("si", A(27, "irs")) +
               sum("m", A(29, "mr")) - sum("si", A(26, "isr")));
}
// VXWCOMMOD(i) = sum(r in 1: VXW(i,r))
void s00111(int u, char d, ErrMsg& e)
{
    assign(fm("S00111", 594, 2735, "VXWCOMMOD"), u, d, e, A(132, "i"), sum("r", A(125, "ir")));
}
// VXWLD = sum(r in 1: VXWREGION(r))
void s00112(int u, char d, ErrMsg& e) { assign(fm("S00112", 596, 2740, "VXWLD"), u, d, e, A(133, ""), sum("r", A(126, "r"))); }
// VIWCOMMOD(i) = sum(r in 1: VIW(i,r))
void s00113(int u, char d, ErrMsg& e)
{
    assign(fm("S00113", 598, 2745, "VIWCOMMOD"), u, d, e, A(134, "i"), sum("r", A(127, "ir")));
}
// PW_PM(i,r) = sum(s in 1: VXWD(i,r,s)) / sum(s in 1: VXMD(i,r,s)), strict
void s00114(int u, char d, ErrMsg& e)
{
    quotient(fm("S00114", 600, 2750, "PW_PM"), u, d, e, A(135, "ir"), sum("s", A(27, "irs")), sum("s", A(28, "irs")),
             strict);
}
// VOW(map_1(m),r) = sum(s in 1: VXWD(map_1(m),r,s)) + VDM(map_1(m),r) x PW_PM(map_1(m),r) + VST(m,r)
void s00115(int u, char d, ErrMsg& e)
{
    assign(fm("S00115", 602, 2754, "VOW"), u, d, e, A(136, "mr", 1),
           sum("s", A(27, "mrs", 1)) + A(32, "mr", 1) * A(135, "mr", 1) + A(29, "mr"));
}
// VOW(map_2(n),r) = sum(s in 1: VXWD(map_2(n),r,s)) + VDM(map_2(n),r) x PW_PM(map_2(n),r)
void s00116(int u, char d, ErrMsg& e)
{
    assign(fm("S00116", 603, 2756, "VOW"), u, d, e, A(136, "nr", 2),
           sum("s", A(27, "nrs", 2)) + A(32, "nr", 2) * A(135, "nr", 2));
}
// VWOW(i) = sum(r in 1: VOW(i,r))
void s00117(int u, char d, ErrMsg& e) { assign(fm("S00117", 605, 2761, "VWOW"), u, d, e, A(137, "i"), sum("r", A(136, "ir"))); }
// VWOU(i) = sum(r in 1: VPA(i,r) + VGA(i,r) + sum(k in 7: VFA(map_6(i),k,r)))
void s00118(int u, char d, ErrMsg& e)
{
    assign(fm("S00118", 607, 2766, "VWOU"), u, d, e, A(138, "i"),
           sum("r", A(36, "ir"), A(34, "ir"), sum("k", A(30, "ikr", 6))));
}
// TBAL(r) = VXWREGION(r) - VIWREGION(r)
void s00119(int u, char d, ErrMsg& e) { assign(fm("S00119", 665, 3047, "TBAL"), u, d, e, A(139, "r"), A(126, "r") - A(128, "r")); }
// INCOMEEV(r) = INCOME(r)
void s00120(int u, char d, ErrMsg& e) { assign(fm("S00120", 677, 3112, "INCOMEEV"), u, d, e, A(140, "r"), A(38, "r")); }
// UTILPRIVEV(r) = UTILPRIV(r)
void s00121(int u, char d, ErrMsg& e) { assign(fm("S00121", 681, 3119, "UTILPRIVEV"), u, d, e, A(141, "r"), A(111, "r")); }
// UTILGOVEV(r) = UTILGOV(r)
void s00122(int u, char d, ErrMsg& e) { assign(fm("S00122", 685, 3126, "UTILGOVEV"), u, d, e, A(142, "r"), A(112, "r")); }
// UTILSAVEEV(r) = UTILSAVE(r)
void s00123(int u, char d, ErrMsg& e) { assign(fm("S00123", 689, 3133, "UTILSAVEEV"), u, d, e, A(143, "r"), A(113, "r")); }
// VPAEV(i,r) = VPA(i,r)
void s00124(int u, char d, ErrMsg& e) { assign(fm("S00124", 695, 3160, "VPAEV"), u, d, e, A(144, "ir"), A(36, "ir")); }
// VPAREGEV(r) = sum(i in 2: VPAEV(i,r))
void s00125(int u, char d, ErrMsg& e)
{
    assign(fm("S00125", 699, 3167, "VPAREGEV"), u, d, e, A(145, "r"), sum("i", A(144, "ir")));
}
// CONSHREV(i,r) = VPAEV(i,r) / VPAREGEV(r), strict
void s00126(int u, char d, ErrMsg& e)
{
    quotient(fm("S00126", 701, 3176, "CONSHREV"), u, d, e, A(146, "ir"), A(144, "ir"), A(145, "r"), strict);
}
// UELASPRIVEV(r) = sum(i in 2: CONSHREV(i,r) x c00061(i,r))
void s00128(int u, char d, ErrMsg& e)
{
    assign(fm("S00128", 706, 3200, "UELASPRIVEV"), u, d, e, A(148, "r"), sum("i", A(146, "ir") * A(61, "ir")));
}

// ---- The fifth driver -----------------------------------------------------

// XWCONSHREV(i,r) = c00146(i,r) x c00061(i,r) / c00148(r), strict
void s00129(int u, char d, ErrMsg& e)
{
    quotient(fm("S00129", 709, 3211, "XWCONSHREV"), u, d, e, A(149, "ir"), A(146, "ir") * A(61, "ir"), A(148, "r"),
             strict);
}
// PRIVEXPEV(r) = c00037(r)
void s00130(int u, char d, ErrMsg& e) { assign(fm("S00130", 713, 3235, "PRIVEXPEV"), u, d, e, A(150, "r"), A(37, "r")); }
// GOVEXPEV(r) = c00035(r)
void s00131(int u, char d, ErrMsg& e) { assign(fm("S00131", 717, 3246, "GOVEXPEV"), u, d, e, A(151, "r"), A(35, "r")); }
// SAVEEV(r) = c00008(r)
void s00132(int u, char d, ErrMsg& e) { assign(fm("S00132", 721, 3254, "SAVEEV"), u, d, e, A(152, "r"), A(8, "r")); }
// XSHRPRIVEV(r) = c00150(r) / c00140(r), strict
void s00133(int u, char d, ErrMsg& e)
{
    quotient(fm("S00133", 725, 3262, "XSHRPRIVEV"), u, d, e, A(153, "r"), A(150, "r"), A(140, "r"), strict);
}
// XSHRGOVEV(r) = c00151(r) / c00140(r), strict
void s00134(int u, char d, ErrMsg& e)
{
    quotient(fm("S00134", 727, 3268, "XSHRGOVEV"), u, d, e, A(154, "r"), A(151, "r"), A(140, "r"), strict);
}
// XSHRSAVEEV(r) = c00152(r) / c00140(r), strict
void s00135(int u, char d, ErrMsg& e)
{
    quotient(fm("S00135", 729, 3273, "XSHRSAVEEV"), u, d, e, A(155, "r"), A(152, "r"), A(140, "r"), strict);
}
// UTILELASEV(r) = c00107(r)
void s00136(int u, char d, ErrMsg& e) { assign(fm("S00136", 738, 3318, "UTILELASEV"), u, d, e, A(156, "r"), A(107, "r")); }
// EVSCALFACT(r) = (c00140(r) / c00038(r)) x (c00156(r) / c00107(r)), strict both: division 1
// (c00156 / c00107) first, division 2 (c00140 / c00038) second, each with its own zero test.
void s00137(int u, char d, ErrMsg& e)
{
    const auto s = divides(fm("S00137", 747, 3360, "EVSCALFACT"));
    Checks c(s, d);
    const auto C38 = c.view<1>(38);
    const auto C107 = c.view<1>(107);
    const auto C140 = c.view<1>(140);
    const auto C156 = c.view<1>(156);
    const auto X = c.view<1>(157);
    routine(s, u, d, e, c, [&](Divisions& div) {
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const float q1 = div.strict(C156(r), C107(r), {{"r", 1, r}}, 1);
            const float q2 = div.strict(C140(r), C38(r), {{"r", 1, r}}, 2);
            X(r) = q2 * q1;
        }
    });
}
// VTMD(m,r) = sum(s in 1: sum(i in 2: c00085(m,i,s,r)))
void s00138(int u, char d, ErrMsg& e) { assign(fm("S00138", 749, 3365, "VTMD"), u, d, e, A(158, "mr"), sum("si", A(85, "misr"))); }
// SX_IR(m*,r) = (sum(s in 1: c00027(m*,r,s)) + c00029(m,r))
//               / (sum(s in 1: sum(k in 2: c00027(k,r,s))) + sum(k in 3: c00029(k,r))), strict
void s00139(int u, char d, ErrMsg& e)
{
    quotient(fm("S00139", 846, 3831, "SX_IR"), u, d, e, A(159, "mr", 1), sum("s", A(27, "mrs", 1)) + A(29, "mr"),
             sum("sk", A(27, "krs")) + sum("k", A(29, "kr")), strict);
}
// SX_IR(i*,r) = sum(s in 1: c00027(i*,r,s)) / (sum(s in 1: sum(k in 2: c00027(k,r,s))) + sum(k in 3: c00029(k,r))), strict
void s00140(int u, char d, ErrMsg& e)
{
    quotient(fm("S00140", 847, 3836, "SX_IR"), u, d, e, A(159, "ir", 2), sum("s", A(27, "irs", 2)),
             sum("sk", A(27, "krs")) + sum("k", A(29, "kr")), strict);
}
// VTICOMM(m,r) = sum(s in 1: sum(i in 2: c00085(m,i,s,r)))
void s00141(int u, char d, ErrMsg& e)
{
    assign(fm("S00141", 849, 3844, "VTICOMM"), u, d, e, A(160, "mr"), sum("si", A(85, "misr")));
}
// VIWDIRALL(m*,r) = sum(s in 1: c00027(m*,s,r)) + c00160(m,r)
void s00142(int u, char d, ErrMsg& e)
{
    assign(fm("S00142", 851, 3849, "VIWDIRALL"), u, d, e, A(161, "mr", 1), sum("s", A(27, "msr", 1)) + A(160, "mr"));
}
// VIWDIRALL(i*,r) = sum(s in 1: c00027(i*,s,r))
void s00143(int u, char d, ErrMsg& e)
{
    assign(fm("S00143", 852, 3851, "VIWDIRALL"), u, d, e, A(161, "ir", 2), sum("s", A(27, "isr", 2)));
}
// VIWDATOT(r) = sum(i in 2: c00161(i,r))
void s00144(int u, char d, ErrMsg& e)
{
    assign(fm("S00144", 854, 3856, "VIWDATOT"), u, d, e, A(162, "r"), sum("i", A(161, "ir")));
}
// SM_IR(i,s) = c00161(i,s) / c00162(s), strict
void s00145(int u, char d, ErrMsg& e)
{
    quotient(fm("S00145", 856, 3861, "SM_IR"), u, d, e, A(163, "is"), A(161, "is"), A(162, "s"), strict);
}
// SX_IRS(m*,r,s) = c00027(m*,r,s) / (sum(k in 1: c00027(m*,r,k)) + c00029(m,r)), strict; loops m, r, s
void s00146(int u, char d, ErrMsg& e)
{
    quotient(fm("S00146", 859, 3867, "SX_IRS"), u, d, e, A(164, "mrs", 1), A(27, "mrs", 1),
             sum("k", A(27, "mrk", 1)) + A(29, "mr"), strict, {}, "mrs");
}
// SX_IRS(i*,r,s) = c00027(i*,r,s) / sum(k in 1: c00027(i*,r,k)), strict; loops i, r, s
void s00147(int u, char d, ErrMsg& e)
{
    quotient(fm("S00147", 860, 3869, "SX_IRS"), u, d, e, A(164, "irs", 2), A(27, "irs", 2), sum("k", A(27, "irk", 2)),
             strict, {}, "irs");
}
// SXT_IR(m,r) = c00029(m,r) / (sum(s in 1: c00027(m*,r,s)) + c00029(m,r)), error 2
void s00148(int u, char d, ErrMsg& e)
{
    quotient(fm("S00148", 863, 3875, "SXT_IR"), u, d, e, A(165, "mr"), A(29, "mr"),
             sum("s", A(27, "mrs", 1)) + A(29, "mr"), error2);
}
// SM_IRS(i,r,s) = c00027(i,r,s) / c00161(i,s), error 2
void s00149(int u, char d, ErrMsg& e)
{
    quotient(fm("S00149", 868, 3892, "SM_IRS"), u, d, e, A(166, "irs"), A(27, "irs"), A(161, "is"), error2);
}
// SMT_IR(m,s) = c00160(m,s) / c00161(m*,s), error 2
void s00150(int u, char d, ErrMsg& e)
{
    quotient(fm("S00150", 870, 3897, "SMT_IR"), u, d, e, A(167, "ms"), A(160, "ms"), A(161, "ms", 1), error2);
}
// SW_IR(m*,r) = (sum(s in 1: c00027(m*,r,s)) + c00029(m,r))
//               / sum(k in 1: sum(s in 1: c00027(m*,k,s)) + c00029(m,k)), error 2; loops m, r
void s00151(int u, char d, ErrMsg& e)
{
    quotient(fm("S00151", 875, 3914, "SW_IR"), u, d, e, A(168, "mr", 1), sum("s", A(27, "mrs", 1)) + A(29, "mr"),
             sum("k", sum("s", A(27, "mks", 1)), A(29, "mk")), error2, {}, "mr");
}
// SW_IR(i*,r) = sum(s in 1: c00027(i*,r,s)) / sum(k in 1: sum(s in 1: c00027(i*,k,s))), error 2; loops i, r
void s00152(int u, char d, ErrMsg& e)
{
    quotient(fm("S00152", 876, 3918, "SW_IR"), u, d, e, A(168, "ir", 2), sum("s", A(27, "irs", 2)),
             sum("ks", A(27, "iks", 2)), error2, {}, "ir");
}
// SW_I(m*) = sum(r in 1: sum(s in 1: c00027(m*,r,s)) + c00029(m,r))
//            / (sum(i in 2: sum(r in 1: sum(s in 1: c00027(i,r,s)))) + sum(k in 3: sum(r in 1: c00029(k,r)))), error 2
void s00153(int u, char d, ErrMsg& e)
{
    quotient(fm("S00153", 880, 3931, "SW_I"), u, d, e, A(169, "m", 1), sum("r", sum("s", A(27, "mrs", 1)), A(29, "mr")),
             sum("irs", A(27, "irs")) + sum("kr", A(29, "kr")), error2);
}
// SW_I(i*) = sum(r in 1: sum(s in 1: c00027(i*,r,s)))
//            / (sum(i in 2: sum(r in 1: sum(s in 1: c00027(i,r,s)))) + sum(k in 3: sum(r in 1: c00029(k,r)))), error 2
void s00154(int u, char d, ErrMsg& e)
{
    quotient(fm("S00154", 881, 3936, "SW_I"), u, d, e, A(169, "i", 2), sum("rs", A(27, "irs", 2)),
             sum("irs", A(27, "irs")) + sum("kr", A(29, "kr")), error2);
}

}  // namespace tessaly
