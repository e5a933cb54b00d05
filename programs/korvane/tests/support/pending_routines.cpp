// Stand-ins for korvane's 127 formula routines while they are written beside
// the drivers: each runs the kit's frame around an empty computation, so
// that the drivers link and every statement still reads exactly its own
// records of the Auxiliary Statement file.  Linked into the test
// executables only; it goes when the routines themselves arrive.
#include "driver/genframe.hpp"
#include "programs/korvane/routines.hpp"

namespace korvane {

namespace {

void pending(const driver::FormulaStatement& s, int unit, char doSkip, ErrMsg& err)
{
    // The lambda has to accept a Divisions argument to fit the frame, but with an empty body it
    // divides nothing and assigns no coefficient. The unit, the skip flag and the error object go
    // through as they came. The routines return void, so `err` is the only thing here through
    // which a caller can learn of a failure.
    driver::runFormula(s, unit, doSkip, [](driver::Divisions&) {}, err);
}

}  // namespace

// The string repeats the function's own name in capitals with all five digits, and nothing but
// care ties the two together. Both integers would also compile if 177 and 641 changed places. Down
// the whole list each of the two columns rises strictly, which gives a quick test for a new or
// moved row.
void s00001(int unit, char doSkip, ErrMsg& err) { pending({"S00001", 177, 641, "NST"}, unit, doSkip, err); }
// The name in last place is not a key: NST stands here and in the row above, and the S number and
// the integers tell the two statements apart. Rows that share a name are neighbours, and their
// first integer rises by one, here from 177 to 178.
void s00002(int unit, char doSkip, ErrMsg& err) { pending({"S00002", 178, 642, "NST"}, unit, doSkip, err); }
void s00003(int unit, char doSkip, ErrMsg& err) { pending({"S00003", 201, 714, "URATIO"}, unit, doSkip, err); }
void s00004(int unit, char doSkip, ErrMsg& err) { pending({"S00004", 205, 722, "POPRATIO"}, unit, doSkip, err); }
// From here to S00013 both integers go up by one a row, from 217 and 789 to 225 and 797, always
// 572 apart. The difference holds for this stretch only; S00004 just above has 205 and 722, which
// are 517 apart.
void s00005(int unit, char doSkip, ErrMsg& err) { pending({"S00005", 217, 789, "SUBPAR"}, unit, doSkip, err); }
void s00006(int unit, char doSkip, ErrMsg& err) { pending({"S00006", 218, 790, "INCPAR"}, unit, doSkip, err); }
void s00007(int unit, char doSkip, ErrMsg& err) { pending({"S00007", 219, 791, "ESUBD"}, unit, doSkip, err); }
void s00008(int unit, char doSkip, ErrMsg& err) { pending({"S00008", 220, 792, "ESUBM"}, unit, doSkip, err); }
void s00009(int unit, char doSkip, ErrMsg& err) { pending({"S00009", 221, 793, "ESUBVA"}, unit, doSkip, err); }
void s00010(int unit, char doSkip, ErrMsg& err) { pending({"S00010", 222, 794, "ETRAE"}, unit, doSkip, err); }
void s00011(int unit, char doSkip, ErrMsg& err) { pending({"S00011", 223, 795, "RORFLEX"}, unit, doSkip, err); }
void s00012(int unit, char doSkip, ErrMsg& err) { pending({"S00012", 224, 796, "RORDELTA"}, unit, doSkip, err); }
void s00013(int unit, char doSkip, ErrMsg& err) { pending({"S00013", 225, 797, "ESUBT"}, unit, doSkip, err); }
// Within the VFA pair the first integer moves by one and the second by two, 874 to 876, where the
// VOA pair below moves by one in both. The second integer therefore cannot be worked out from the
// first.
void s00014(int unit, char doSkip, ErrMsg& err) { pending({"S00014", 252, 874, "VFA"}, unit, doSkip, err); }
void s00015(int unit, char doSkip, ErrMsg& err) { pending({"S00015", 253, 876, "VFA"}, unit, doSkip, err); }
void s00016(int unit, char doSkip, ErrMsg& err) { pending({"S00016", 255, 881, "VOA"}, unit, doSkip, err); }
void s00017(int unit, char doSkip, ErrMsg& err) { pending({"S00017", 256, 882, "VOA"}, unit, doSkip, err); }
void s00018(int unit, char doSkip, ErrMsg& err) { pending({"S00018", 258, 888, "VDM"}, unit, doSkip, err); }
void s00019(int unit, char doSkip, ErrMsg& err) { pending({"S00019", 260, 895, "VIM"}, unit, doSkip, err); }
// VOM is the one name with three rows. A written routine for one of them leaves the other two
// still to be defined, since the linker looks for functions and not for coefficient names.
void s00020(int unit, char doSkip, ErrMsg& err) { pending({"S00020", 262, 901, "VOM"}, unit, doSkip, err); }
void s00021(int unit, char doSkip, ErrMsg& err) { pending({"S00021", 263, 903, "VOM"}, unit, doSkip, err); }
void s00022(int unit, char doSkip, ErrMsg& err) { pending({"S00022", 264, 906, "VOM"}, unit, doSkip, err); }
void s00023(int unit, char doSkip, ErrMsg& err) { pending({"S00023", 266, 912, "VPA"}, unit, doSkip, err); }
void s00024(int unit, char doSkip, ErrMsg& err) { pending({"S00024", 268, 917, "PRIVEXP"}, unit, doSkip, err); }
void s00025(int unit, char doSkip, ErrMsg& err) { pending({"S00025", 270, 922, "VGA"}, unit, doSkip, err); }
void s00026(int unit, char doSkip, ErrMsg& err) { pending({"S00026", 272, 927, "GOVEXP"}, unit, doSkip, err); }
void s00027(int unit, char doSkip, ErrMsg& err) { pending({"S00027", 274, 932, "INCOME"}, unit, doSkip, err); }
// INC is a name of its own and not a second row of INCOME, although the first integers 274 and 275
// are neighbours. A step of one alone does not show that two rows share a coefficient.
void s00028(int unit, char doSkip, ErrMsg& err) { pending({"S00028", 275, 935, "INC"}, unit, doSkip, err); }
// From here to S00062 the first integer goes up by 2 a row: S00040 is 11 rows on and has 278 + 22
// = 300. The second integer follows no such rule and moves by 5 to 15.
void s00029(int unit, char doSkip, ErrMsg& err) { pending({"S00029", 278, 941, "SHRDFM"}, unit, doSkip, err); }
void s00030(int unit, char doSkip, ErrMsg& err) { pending({"S00030", 280, 946, "SHRDPM"}, unit, doSkip, err); }
void s00031(int unit, char doSkip, ErrMsg& err) { pending({"S00031", 282, 951, "SHRDGM"}, unit, doSkip, err); }
void s00032(int unit, char doSkip, ErrMsg& err) { pending({"S00032", 284, 956, "SHRIFM"}, unit, doSkip, err); }
void s00033(int unit, char doSkip, ErrMsg& err) { pending({"S00033", 286, 962, "SHRIPM"}, unit, doSkip, err); }
void s00034(int unit, char doSkip, ErrMsg& err) { pending({"S00034", 288, 968, "SHRIGM"}, unit, doSkip, err); }
void s00035(int unit, char doSkip, ErrMsg& err) { pending({"S00035", 290, 973, "SHRINP"}, unit, doSkip, err); }
void s00036(int unit, char doSkip, ErrMsg& err) { pending({"S00036", 292, 978, "SHRINPVA"}, unit, doSkip, err); }
void s00037(int unit, char doSkip, ErrMsg& err) { pending({"S00037", 294, 985, "REGINV"}, unit, doSkip, err); }
void s00038(int unit, char doSkip, ErrMsg& err) { pending({"S00038", 296, 990, "NETINV"}, unit, doSkip, err); }
void s00039(int unit, char doSkip, ErrMsg& err) { pending({"S00039", 298, 998, "GLOBINV"}, unit, doSkip, err); }
void s00040(int unit, char doSkip, ErrMsg& err) { pending({"S00040", 300, 1003, "VXW"}, unit, doSkip, err); }
void s00041(int unit, char doSkip, ErrMsg& err) { pending({"S00041", 302, 1009, "VXWREGION"}, unit, doSkip, err); }
void s00042(int unit, char doSkip, ErrMsg& err) { pending({"S00042", 304, 1014, "VXWCOMMOD"}, unit, doSkip, err); }
void s00043(int unit, char doSkip, ErrMsg& err) { pending({"S00043", 306, 1020, "VIW"}, unit, doSkip, err); }
void s00044(int unit, char doSkip, ErrMsg& err) { pending({"S00044", 308, 1025, "VIWREGION"}, unit, doSkip, err); }
void s00045(int unit, char doSkip, ErrMsg& err) { pending({"S00045", 310, 1031, "VIWCOMMOD"}, unit, doSkip, err); }
void s00046(int unit, char doSkip, ErrMsg& err) { pending({"S00046", 312, 1036, "VXWLD"}, unit, doSkip, err); }
void s00047(int unit, char doSkip, ErrMsg& err) { pending({"S00047", 314, 1045, "VWLDSALES"}, unit, doSkip, err); }
void s00048(int unit, char doSkip, ErrMsg& err) { pending({"S00048", 316, 1051, "PW_PM"}, unit, doSkip, err); }
void s00049(int unit, char doSkip, ErrMsg& err) { pending({"S00049", 318, 1058, "VOW"}, unit, doSkip, err); }
void s00050(int unit, char doSkip, ErrMsg& err) { pending({"S00050", 320, 1064, "VWOW"}, unit, doSkip, err); }
void s00051(int unit, char doSkip, ErrMsg& err) { pending({"S00051", 322, 1069, "SVA"}, unit, doSkip, err); }
void s00052(int unit, char doSkip, ErrMsg& err) { pending({"S00052", 324, 1076, "PMSHR"}, unit, doSkip, err); }
void s00053(int unit, char doSkip, ErrMsg& err) { pending({"S00053", 326, 1083, "GMSHR"}, unit, doSkip, err); }
void s00054(int unit, char doSkip, ErrMsg& err) { pending({"S00054", 328, 1089, "FMSHR"}, unit, doSkip, err); }
void s00055(int unit, char doSkip, ErrMsg& err) { pending({"S00055", 330, 1095, "MSHRS"}, unit, doSkip, err); }
void s00056(int unit, char doSkip, ErrMsg& err) { pending({"S00056", 332, 1101, "CONSHR"}, unit, doSkip, err); }
void s00057(int unit, char doSkip, ErrMsg& err) { pending({"S00057", 334, 1106, "REVSHR"}, unit, doSkip, err); }
void s00058(int unit, char doSkip, ErrMsg& err) { pending({"S00058", 336, 1112, "INVKERATIO"}, unit, doSkip, err); }
void s00059(int unit, char doSkip, ErrMsg& err) { pending({"S00059", 338, 1119, "GRNETRATIO"}, unit, doSkip, err); }
void s00060(int unit, char doSkip, ErrMsg& err) { pending({"S00060", 340, 1127, "GDP"}, unit, doSkip, err); }
void s00061(int unit, char doSkip, ErrMsg& err) { pending({"S00061", 342, 1142, "ALPHA"}, unit, doSkip, err); }
void s00062(int unit, char doSkip, ErrMsg& err) { pending({"S00062", 344, 1149, "APE"}, unit, doSkip, err); }
void s00063(int unit, char doSkip, ErrMsg& err) { pending({"S00063", 345, 1153, "APE"}, unit, doSkip, err); }
void s00064(int unit, char doSkip, ErrMsg& err) { pending({"S00064", 347, 1162, "COMPDEM"}, unit, doSkip, err); }
void s00065(int unit, char doSkip, ErrMsg& err) { pending({"S00065", 349, 1168, "EY"}, unit, doSkip, err); }
void s00066(int unit, char doSkip, ErrMsg& err) { pending({"S00066", 351, 1179, "EP"}, unit, doSkip, err); }
void s00067(int unit, char doSkip, ErrMsg& err) { pending({"S00067", 352, 1182, "EP"}, unit, doSkip, err); }
// Four names with two rows each start here, and each pair begins 3 further on in the first integer
// and 7 in the second: 357 and 1198, 360 and 1205, 363 and 1212, 366 and 1219. D_VFA in S00070 and
// S00071 is a different name from the VFA of S00014 and S00015.
void s00068(int unit, char doSkip, ErrMsg& err) { pending({"S00068", 357, 1198, "D_EVFA"}, unit, doSkip, err); }
void s00069(int unit, char doSkip, ErrMsg& err) { pending({"S00069", 358, 1200, "D_EVFA"}, unit, doSkip, err); }
void s00070(int unit, char doSkip, ErrMsg& err) { pending({"S00070", 360, 1205, "D_VFA"}, unit, doSkip, err); }
void s00071(int unit, char doSkip, ErrMsg& err) { pending({"S00071", 361, 1207, "D_VFA"}, unit, doSkip, err); }
void s00072(int unit, char doSkip, ErrMsg& err) { pending({"S00072", 363, 1212, "D_VXWD"}, unit, doSkip, err); }
void s00073(int unit, char doSkip, ErrMsg& err) { pending({"S00073", 364, 1214, "D_VXWD"}, unit, doSkip, err); }
void s00074(int unit, char doSkip, ErrMsg& err) { pending({"S00074", 366, 1219, "EUDUMMY"}, unit, doSkip, err); }
void s00075(int unit, char doSkip, ErrMsg& err) { pending({"S00075", 367, 1221, "EUDUMMY"}, unit, doSkip, err); }
void s00076(int unit, char doSkip, ErrMsg& err) { pending({"S00076", 369, 1230, "PROFITS"}, unit, doSkip, err); }
void s00077(int unit, char doSkip, ErrMsg& err) { pending({"S00077", 371, 1239, "SURPLUS"}, unit, doSkip, err); }
// Both integers jump here, from 371 to 445 and from 1239 to 1892, while the S numbers run on from
// 77 to 78. Only the S numbers have to be without gaps.
void s00078(int unit, char doSkip, ErrMsg& err) { pending({"S00078", 445, 1892, "VTFSD"}, unit, doSkip, err); }
void s00079(int unit, char doSkip, ErrMsg& err) { pending({"S00079", 447, 1900, "VTMPROV"}, unit, doSkip, err); }
void s00080(int unit, char doSkip, ErrMsg& err) { pending({"S00080", 449, 1904, "VTRPROV"}, unit, doSkip, err); }
void s00081(int unit, char doSkip, ErrMsg& err) { pending({"S00081", 451, 1908, "VT"}, unit, doSkip, err); }
void s00082(int unit, char doSkip, ErrMsg& err) { pending({"S00082", 454, 1937, "VTMUSE"}, unit, doSkip, err); }
void s00083(int unit, char doSkip, ErrMsg& err) { pending({"S00083", 456, 1945, "VTMUSESHR"}, unit, doSkip, err); }
void s00084(int unit, char doSkip, ErrMsg& err) { pending({"S00084", 457, 1947, "VTMUSESHR"}, unit, doSkip, err); }
void s00085(int unit, char doSkip, ErrMsg& err) { pending({"S00085", 460, 1966, "VTSUPPSHR"}, unit, doSkip, err); }
void s00086(int unit, char doSkip, ErrMsg& err) { pending({"S00086", 461, 1968, "VTSUPPSHR"}, unit, doSkip, err); }
void s00087(int unit, char doSkip, ErrMsg& err) { pending({"S00087", 464, 1988, "VTUSE"}, unit, doSkip, err); }
// The second integers of this pair are three apart, 1996 and 1999, against two for VTMUSESHR and
// VTSUPPSHR above.
void s00088(int unit, char doSkip, ErrMsg& err) { pending({"S00088", 466, 1996, "VTFSD_MSH"}, unit, doSkip, err); }
void s00089(int unit, char doSkip, ErrMsg& err) { pending({"S00089", 467, 1999, "VTFSD_MSH"}, unit, doSkip, err); }
void s00090(int unit, char doSkip, ErrMsg& err) { pending({"S00090", 472, 2036, "VIWSCOST"}, unit, doSkip, err); }
void s00091(int unit, char doSkip, ErrMsg& err) { pending({"S00091", 475, 2041, "FOBSHR"}, unit, doSkip, err); }
void s00092(int unit, char doSkip, ErrMsg& err) { pending({"S00092", 477, 2046, "TRNSHR"}, unit, doSkip, err); }
// Another jump, from 477 to 628 and from 2046 to 2642, again with no break in the S numbers.
void s00093(int unit, char doSkip, ErrMsg& err) { pending({"S00093", 628, 2642, "SH_OTP"}, unit, doSkip, err); }
void s00094(int unit, char doSkip, ErrMsg& err) { pending({"S00094", 634, 2694, "VOTAX_SCT"}, unit, doSkip, err); }
void s00095(int unit, char doSkip, ErrMsg& err) { pending({"S00095", 637, 2704, "PO_TAX_SCT"}, unit, doSkip, err); }
// The formula table names the six rows from here to S00101 as one range, by its first and last
// names, so a new name for either end has to be carried over there as well.
void s00096(int unit, char doSkip, ErrMsg& err) { pending({"S00096", 650, 2762, "SHR_OUT_SCT"}, unit, doSkip, err); }
void s00097(int unit, char doSkip, ErrMsg& err) { pending({"S00097", 656, 2783, "SHR_LAND_SCT"}, unit, doSkip, err); }
void s00098(int unit, char doSkip, ErrMsg& err) { pending({"S00098", 662, 2808, "SHR_UNSK_SCT"}, unit, doSkip, err); }
void s00099(int unit, char doSkip, ErrMsg& err) { pending({"S00099", 668, 2832, "SHR_SK_SCT"}, unit, doSkip, err); }
void s00100(int unit, char doSkip, ErrMsg& err) { pending({"S00100", 674, 2856, "SHR_CAP_SCT"}, unit, doSkip, err); }
void s00101(int unit, char doSkip, ErrMsg& err) { pending({"S00101", 680, 2880, "SHR_INT_SCT"}, unit, doSkip, err); }
// A run with fixed steps begins, 9 in the first integer and 22 in the second. SHR_GCT5 is five
// rows on and has 693 + 45 = 738 and 2927 + 110 = 3037.
void s00102(int unit, char doSkip, ErrMsg& err) { pending({"S00102", 693, 2927, "SHR_ACT"}, unit, doSkip, err); }
void s00103(int unit, char doSkip, ErrMsg& err) { pending({"S00103", 702, 2949, "SHR_GCT1"}, unit, doSkip, err); }
void s00104(int unit, char doSkip, ErrMsg& err) { pending({"S00104", 711, 2971, "SHR_GCT2"}, unit, doSkip, err); }
void s00105(int unit, char doSkip, ErrMsg& err) { pending({"S00105", 720, 2993, "SHR_GCT3"}, unit, doSkip, err); }
void s00106(int unit, char doSkip, ErrMsg& err) { pending({"S00106", 729, 3015, "SHR_GCT4"}, unit, doSkip, err); }
void s00107(int unit, char doSkip, ErrMsg& err) { pending({"S00107", 738, 3037, "SHR_GCT5"}, unit, doSkip, err); }
void s00108(int unit, char doSkip, ErrMsg& err) { pending({"S00108", 747, 3059, "SHR_GCT6"}, unit, doSkip, err); }
void s00109(int unit, char doSkip, ErrMsg& err) { pending({"S00109", 756, 3081, "SHR_GCT7"}, unit, doSkip, err); }
void s00110(int unit, char doSkip, ErrMsg& err) { pending({"S00110", 765, 3103, "SHR_GCT8"}, unit, doSkip, err); }
void s00111(int unit, char doSkip, ErrMsg& err) { pending({"S00111", 774, 3125, "SHR_GCT9"}, unit, doSkip, err); }
void s00112(int unit, char doSkip, ErrMsg& err) { pending({"S00112", 783, 3147, "SHR_GCT10"}, unit, doSkip, err); }
void s00113(int unit, char doSkip, ErrMsg& err) { pending({"S00113", 792, 3169, "SHR_GCT11"}, unit, doSkip, err); }
// The step of 9 ends here: 792 + 9 would be 801, but this row has 799. The second integer keeps
// its step of 22, from 3169 to 3191.
void s00114(int unit, char doSkip, ErrMsg& err) { pending({"S00114", 799, 3191, "SHR_GCT12"}, unit, doSkip, err); }
// The names from here on differ from SHR_ACT and SHR_GCT1 to SHR_GCT12 by the letters INT alone,
// so go by the S number when looking for a row. The first integer now rises by 5 a row, up to 805
// + 12 x 5 = 865 in S00127.
void s00115(int unit, char doSkip, ErrMsg& err) { pending({"S00115", 805, 3219, "SHR_INTACT"}, unit, doSkip, err); }
// The second integer is 24 above the row before, but from here on the step is 28: SHR_INTGCT12,
// eleven rows further, has 3243 + 308 = 3551.
void s00116(int unit, char doSkip, ErrMsg& err) { pending({"S00116", 810, 3243, "SHR_INTGCT1"}, unit, doSkip, err); }
void s00117(int unit, char doSkip, ErrMsg& err) { pending({"S00117", 815, 3271, "SHR_INTGCT2"}, unit, doSkip, err); }
void s00118(int unit, char doSkip, ErrMsg& err) { pending({"S00118", 820, 3299, "SHR_INTGCT3"}, unit, doSkip, err); }
void s00119(int unit, char doSkip, ErrMsg& err) { pending({"S00119", 825, 3327, "SHR_INTGCT4"}, unit, doSkip, err); }
void s00120(int unit, char doSkip, ErrMsg& err) { pending({"S00120", 830, 3355, "SHR_INTGCT5"}, unit, doSkip, err); }
void s00121(int unit, char doSkip, ErrMsg& err) { pending({"S00121", 835, 3383, "SHR_INTGCT6"}, unit, doSkip, err); }
void s00122(int unit, char doSkip, ErrMsg& err) { pending({"S00122", 840, 3411, "SHR_INTGCT7"}, unit, doSkip, err); }
void s00123(int unit, char doSkip, ErrMsg& err) { pending({"S00123", 845, 3439, "SHR_INTGCT8"}, unit, doSkip, err); }
void s00124(int unit, char doSkip, ErrMsg& err) { pending({"S00124", 850, 3467, "SHR_INTGCT9"}, unit, doSkip, err); }
void s00125(int unit, char doSkip, ErrMsg& err) { pending({"S00125", 855, 3495, "SHR_INTGCT10"}, unit, doSkip, err); }
void s00126(int unit, char doSkip, ErrMsg& err) { pending({"S00126", 860, 3523, "SHR_INTGCT11"}, unit, doSkip, err); }
// Like the rest, this is an ordinary definition with external linkage, so a written s00127 in the
// same executable would define it twice. Take a row out as its routine is linked in; the others
// can stay, because no row refers to another.
void s00127(int unit, char doSkip, ErrMsg& err) { pending({"S00127", 865, 3551, "SHR_INTGCT12"}, unit, doSkip, err); }

}  // namespace korvane
