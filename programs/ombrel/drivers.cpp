/*
 * Lays out the program's statements as eight constant tables and binds each to an entry point that
 * runs it. A row declares a set, subset or coefficient, marks a data transfer, sets a zero-divide
 * default, asks for a range check, or ties a formula's statement number to its routine, operands
 * and target. Results pass from row to row through coefficient numbers, so a formula must stand
 * after the rows that fill its operands, often in an earlier table. Several rows may write one
 * target, which is complete only after the last of them. The operand arrays are shared by all rows
 * with the same reads.
 */
#include "programs/ombrel/drivers.hpp"

#include <span>

#include "programs/ombrel/routines.hpp"
#include "programs/ombrel/storage.hpp"

namespace ombrel {

namespace {

using driver::formula;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number; the one it
// writes is the row's last field.
constexpr std::int32_t kOps_6_7[] = {6, 7};
// Driver 2 fills 24 in s00001 and reads it in s00002, the very next formula, so those two rows
// can't change places.
constexpr std::int32_t kOps_24[] = {24};
// VFA (26) is built by two rows: s00003 lists 2 here and s00004 lists 4 and 5. A reader of 26 must
// follow both.
constexpr std::int32_t kOps_2[] = {2};
constexpr std::int32_t kOps_4_5[] = {4, 5};
constexpr std::int32_t kOps_1[] = {1};
// This continues a chain through driver 2: s00003 and s00004 fill 26, s00006 turns 26 into part of
// 27, and s00007 reads 27 for 28. Moving a link up would make it work on values not yet computed.
constexpr std::int32_t kOps_26[] = {26};
// Three rows share this list: REGINV (s00007), VOM (s00022) and VALOUTPUT (s00049). A change made
// for one of them changes the declared reads of the other two.
constexpr std::int32_t kOps_27[] = {27};
constexpr std::int32_t kOps_8_9[] = {8, 9};
constexpr std::int32_t kOps_29[] = {29};
// Serves both VEXPORTS (s00010) and the first CURRENTACCT row (s00030).
constexpr std::int32_t kOps_13_22[] = {13, 22};
constexpr std::int32_t kOps_23[] = {23};
// The five GDPEXP rows s00012 to s00016 list one operand each: 25, 28, 30, 31 and 32. All five are
// targets of s00002 to s00011, so the GDPEXP block has to stay below them.
constexpr std::int32_t kOps_25[] = {25};
constexpr std::int32_t kOps_28[] = {28};
constexpr std::int32_t kOps_30[] = {30};
constexpr std::int32_t kOps_31[] = {31};
constexpr std::int32_t kOps_32[] = {32};
constexpr std::int32_t kOps_11_27[] = {11, 27};
// VDM (35) takes the three together in s00018, while DOMSALESDISP takes them one at a time in
// s00043 to s00045 through the single lists further down.
constexpr std::int32_t kOps_16_18_20[] = {16, 18, 20};
constexpr std::int32_t kOps_14[] = {14};
// VOM (36) is spread over s00019 to s00022, with operands 14, then 12, 13 and 35, then 12 and 35,
// then 27. The two middle rows differ in their reads only by 13, and both need 35 from s00018
// first.
constexpr std::int32_t kOps_12_13_35[] = {12, 13, 35};
constexpr std::int32_t kOps_12_35[] = {12, 35};
// NETAXES lists 20 coefficients. Of these, 26, 27 and 36 are computed earlier in driver 2, the
// last of them by s00022 immediately before, so s00023 can't move above the VOM rows. The list has
// gaps: 10, 11 and 13 are not in it.
constexpr std::int32_t kOps_4_5_6_7_8_9_12_14_15_16_17_18_19_20_21_22_23_26_27_36[] = {4, 5, 6, 7, 8, 9, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 36};
// GDPSRC (38) draws on 34, 37 and 11 in three rows, s00024 to s00026. The first two are results of
// s00017 and s00023, whereas 11 is not the target of any formula row.
constexpr std::int32_t kOps_34[] = {34};
constexpr std::int32_t kOps_37[] = {37};
constexpr std::int32_t kOps_11[] = {11};
constexpr std::int32_t kOps_11_28[] = {11, 28};
constexpr std::int32_t kOps_3[] = {3};
// CAPITALACCT's second row, s00029, reads 39, which NETINV's s00027 writes two rows earlier; its
// first row reads only 3.
constexpr std::int32_t kOps_39[] = {39};
constexpr std::int32_t kOps_22[] = {22};
constexpr std::int32_t kOps_12[] = {12};
// Used in two drivers: by VALEXPORTS (s00034) in driver 2 and by the rate RTXS (s00076) in driver
// 3. The list for 21 and 23 is shared in the same way by VALIMPORTS and RTMS.
constexpr std::int32_t kOps_12_22[] = {12, 22};
constexpr std::int32_t kOps_21_23[] = {21, 23};
constexpr std::int32_t kOps_22_23[] = {22, 23};
// OUTDISP (45) has four rows, and the first, s00039, has an empty operand list, so it reads no
// coefficient. The other three list 35, 13 and 12.
constexpr std::int32_t kOps_35[] = {35};
constexpr std::int32_t kOps_13[] = {13};
// 16, 18 and 20 each serve two rows: one of DOMSALESDISP in driver 2 and one of an NV array in
// driver 3, NVFA for 16, NVPA for 18 and NVGA for 20.
constexpr std::int32_t kOps_16[] = {16};
constexpr std::int32_t kOps_18[] = {18};
constexpr std::int32_t kOps_20[] = {20};
// 15, 17 and 19 are the operands of IMPSALESDISP, and again of NVFA, NVPA and NVGA in that order,
// all within driver 3.
constexpr std::int32_t kOps_15[] = {15};
constexpr std::int32_t kOps_17[] = {17};
constexpr std::int32_t kOps_19[] = {19};
// Four rows use this pair: VALOUTPUT (s00050), RTO (s00068), OUTPUT (s00092) and OUTPUT2 (s00138).
// They lie in drivers 3, 5 and 7, well after driver 2 has finished both 27 and 36.
constexpr std::int32_t kOps_27_36[] = {27, 36};
constexpr std::int32_t kOps_21_35_36[] = {21, 35, 36};
constexpr std::int32_t kOps_2_14[] = {2, 14};
// In this list and the five after it the second number is the first plus 11, for example 5 and 16,
// or 8 and 19. Each of the six serves one NV row and one rate row of driver 3; 5 and 16 go to
// s00058 and RTFD (s00074).
constexpr std::int32_t kOps_5_16[] = {5, 16};
constexpr std::int32_t kOps_4_15[] = {4, 15};
constexpr std::int32_t kOps_7_18[] = {7, 18};
constexpr std::int32_t kOps_6_17[] = {6, 17};
constexpr std::int32_t kOps_9_20[] = {9, 20};
constexpr std::int32_t kOps_8_19[] = {8, 19};
constexpr std::int32_t kOps_14_26[] = {14, 26};
// No formula row writes 63, 64, 65 or 66, so these operands don't come from the formula chain. 64
// is declared at the start of driver 4, which puts its four DATA rows ahead of s00078, the first
// formula to list it.
constexpr std::int32_t kOps_26_64[] = {26, 64};
constexpr std::int32_t kOps_63_64[] = {63, 64};
constexpr std::int32_t kOps_14_63[] = {14, 63};
// Seven rows list 64 alone: RTFSUB, RTFACT, RTFGCT1, RTFGCT11, one row of ENDW and two of ENDW2.
constexpr std::int32_t kOps_64[] = {64};
// The four rates after RTFGCT11 don't write their targets in rising order: s00085 to s00088 fill
// 75, 74, 77 and 76. Take the target from the row's last field, not from its position.
constexpr std::int32_t kOps_16_65[] = {16, 65};
constexpr std::int32_t kOps_5_65[] = {5, 65};
constexpr std::int32_t kOps_15_66[] = {15, 66};
constexpr std::int32_t kOps_4_66[] = {4, 66};
constexpr std::int32_t kOps_36_63_64[] = {36, 63, 64};
// TOTAL_DS (79) is computed once, in s00090, and later read by both share families: s00119 to
// s00121 in driver 7 and s00154 to s00156 in driver 8.
constexpr std::int32_t kOps_4_5_15_16_26_27_36_63[] = {4, 5, 15, 16, 26, 27, 36, 63};
constexpr std::int32_t kOps_4_5_65_66[] = {4, 5, 65, 66};
constexpr std::int32_t kOps_15_16_65_66[] = {15, 16, 65, 66};
// The most used list, with 13 rows: s00097 to s00108, which all add to INPUT across drivers 5 and
// 6, and s00142 for INPUT2. INPUT is therefore not complete until s00108.
constexpr std::int32_t kOps_65_66[] = {65, 66};
constexpr std::int32_t kOps_2_64[] = {2, 64};
// TREVAN_DS (83) gathers its values from nine coefficients over 18 rows. 80 and 81 feed one row
// each and 82 feeds four, s00115 to s00118; the same one, one, four pattern repeats for 84 to 86
// and for 87 to 89.
constexpr std::int32_t kOps_80[] = {80};
constexpr std::int32_t kOps_81[] = {81};
constexpr std::int32_t kOps_82[] = {82};
// The shares combine 79 with one summary each: 80 gives 84, 81 gives 85 and 82 gives 86. They run
// in driver 7 after ENDW is finished in driver 6, and before the TREVAN_DS rows that read 84 to
// 86.
constexpr std::int32_t kOps_79_80[] = {79, 80};
constexpr std::int32_t kOps_79_81[] = {79, 81};
constexpr std::int32_t kOps_79_82[] = {79, 82};
constexpr std::int32_t kOps_84[] = {84};
constexpr std::int32_t kOps_85[] = {85};
constexpr std::int32_t kOps_86[] = {86};
// The second set of shares pairs the same summaries with 36 instead of 79, and its targets are 87
// to 89.
constexpr std::int32_t kOps_36_80[] = {36, 80};
constexpr std::int32_t kOps_36_81[] = {36, 81};
constexpr std::int32_t kOps_36_82[] = {36, 82};
constexpr std::int32_t kOps_87[] = {87};
constexpr std::int32_t kOps_88[] = {88};
constexpr std::int32_t kOps_89[] = {89};
// The suffix-2 family repeats the layout ten numbers higher: 90 to 92 stand where 80 to 82 do, and
// 93 takes the place of 83. For example, s00148 reads 90 into 93 as s00113 reads 80 into 83.
constexpr std::int32_t kOps_90[] = {90};
constexpr std::int32_t kOps_91[] = {91};
constexpr std::int32_t kOps_92[] = {92};
// 79 is not shifted by ten, because both families divide their work over the one TOTAL_DS; the
// targets are 94 to 96.
constexpr std::int32_t kOps_79_90[] = {79, 90};
constexpr std::int32_t kOps_79_91[] = {79, 91};
constexpr std::int32_t kOps_79_92[] = {79, 92};
constexpr std::int32_t kOps_94[] = {94};
constexpr std::int32_t kOps_95[] = {95};
constexpr std::int32_t kOps_96[] = {96};
constexpr std::int32_t kOps_36_90[] = {36, 90};
constexpr std::int32_t kOps_36_91[] = {36, 91};
constexpr std::int32_t kOps_36_92[] = {36, 92};
// The last operands in the chain: s00163 to s00165 write 97 to 99, and s00166 to s00171 copy the
// pattern of one row for 97, one for 98 and four for 99.
constexpr std::int32_t kOps_97[] = {97};
constexpr std::int32_t kOps_98[] = {98};
constexpr std::int32_t kOps_99[] = {99};

// Driver 1: sets 1 to 22, subsets 1 to 10, 74 declarations, and the 18
// reads of the base data.
const StatementRow kM00001[] = {
    SET, D(3), D(10), D(11), D(25), D(28), D(30), D(31), D(32), D(34), D(37), D(39), SET, D(6), D(7), D(8),
    D(9), D(12), D(17), D(18), D(19), D(20), D(21), D(22), D(23), D(24), D(29), D(35), D(49), D(55), D(56),
    D(57), D(58), D(61), D(62), SET, D(13), subset(1, 3), SET, subset(2, 4), SET, SET, D(1), SET, SET, D(2),
    D(4), D(5), D(14), D(15), D(16), D(54), D(59), D(60), D(63), D(67), D(68), D(69), D(70), D(71), D(72),
    D(73), D(74), D(75), D(76), D(77), subset(3, 2), subset(4, 5), SET, D(26), subset(5, 6), subset(6, 2),
    SET, D(27), D(36), D(53), subset(7, 9), subset(8, 5), subset(9, 8), subset(10, 7), SET, D(33), SET, D(38),
    SET, D(40), SET, D(41), SET, D(44), SET, D(45), SET, D(46), D(47), SET, SET, D(50), D(51), D(52), SET,
    D(48), SET, D(42), SET, D(43), DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    DATA, DATA, DATA, DATA, DATA, DATA,
};

// Driver 2: the last 5 base-data reads, the national accounts, NETAXES,
// the value decompositions and the first dispositions (s00001 to s00045).
const StatementRow kM00002[] = {
    DATA, DATA, DATA, DATA, DATA,
    formula(87, "VPA", &s00001, kOps_6_7, 24),
    formula(89, "PRIVEXP", &s00002, kOps_24, 25),
    formula(91, "VFA", &s00003, kOps_2, 26),
    formula(92, "VFA", &s00004, kOps_4_5, 26),
    formula(94, "VOA", &s00005, kOps_1, 27),
    formula(95, "VOA", &s00006, kOps_26, 27),
    formula(97, "REGINV", &s00007, kOps_27, 28),
    formula(99, "VGA", &s00008, kOps_8_9, 29),
    formula(101, "GOVEXP", &s00009, kOps_29, 30),
    formula(103, "VEXPORTS", &s00010, kOps_13_22, 31),
    formula(105, "VIMPORTS", &s00011, kOps_23, 32),
    formula(107, "GDPEXP", &s00012, kOps_25, 33),
    formula(108, "GDPEXP", &s00013, kOps_28, 33),
    formula(109, "GDPEXP", &s00014, kOps_30, 33),
    formula(110, "GDPEXP", &s00015, kOps_31, 33),
    formula(111, "GDPEXP", &s00016, kOps_32, 33),
    formula(113, "NETFACTINC", &s00017, kOps_11_27, 34),
    formula(115, "VDM", &s00018, kOps_16_18_20, 35),
    formula(117, "VOM", &s00019, kOps_14, 36),
    formula(118, "VOM", &s00020, kOps_12_13_35, 36),
    formula(119, "VOM", &s00021, kOps_12_35, 36),
    formula(120, "VOM", &s00022, kOps_27, 36),
    formula(122, "NETAXES", &s00023, kOps_4_5_6_7_8_9_12_14_15_16_17_18_19_20_21_22_23_26_27_36, 37),
    formula(124, "GDPSRC", &s00024, kOps_34, 38),
    formula(125, "GDPSRC", &s00025, kOps_37, 38),
    formula(126, "GDPSRC", &s00026, kOps_11, 38),
    formula(128, "NETINV", &s00027, kOps_11_28, 39),
    formula(130, "CAPITALACCT", &s00028, kOps_3, 40),
    formula(131, "CAPITALACCT", &s00029, kOps_39, 40),
    formula(133, "CURRENTACCT", &s00030, kOps_13_22, 41),
    formula(134, "CURRENTACCT", &s00031, kOps_22, 41),
    formula(135, "CURRENTACCT", &s00032, kOps_23, 41),
    formula(137, "VALEXPORTS", &s00033, kOps_12, 42),
    formula(138, "VALEXPORTS", &s00034, kOps_12_22, 42),
    formula(140, "VALIMPORTS", &s00035, kOps_23, 43),
    formula(141, "VALIMPORTS", &s00036, kOps_21_23, 43),
    formula(143, "CIFDECOMP", &s00037, kOps_22, 44),
    formula(144, "CIFDECOMP", &s00038, kOps_22_23, 44),
    formula(146, "OUTDISP", &s00039, {}, 45),
    formula(147, "OUTDISP", &s00040, kOps_35, 45),
    formula(148, "OUTDISP", &s00041, kOps_13, 45),
    formula(149, "OUTDISP", &s00042, kOps_12, 45),
    formula(151, "DOMSALESDISP", &s00043, kOps_16, 46),
    formula(152, "DOMSALESDISP", &s00044, kOps_18, 46),
    formula(153, "DOMSALESDISP", &s00045, kOps_20, 46),
};

// Driver 3: import sales, output values, SUFFICIENCY under zero-divide
// defaults 0 and 0, the NV arrays and 17 writes, then zdzval 1 for the
// rates RTO to RTMS (s00046 to s00077), and set 23 with CSNO 65 and 66.
const StatementRow kM00003[] = {
    formula(155, "IMPSALESDISP", &s00046, kOps_15, 47),
    formula(156, "IMPSALESDISP", &s00047, kOps_17, 47),
    formula(157, "IMPSALESDISP", &s00048, kOps_19, 47),
    formula(159, "VALOUTPUT", &s00049, kOps_27, 48),
    formula(160, "VALOUTPUT", &s00050, kOps_27_36, 48),
    zdz(0.0f), ndz(0.0f),
    formula(164, "SUFFICIENCY", &s00051, kOps_21_35_36, 49),
    formula(166, "NVFA", &s00052, kOps_14, 50),
    formula(167, "NVFA", &s00053, {}, 50),
    formula(168, "NVFA", &s00054, kOps_16, 50),
    formula(169, "NVFA", &s00055, kOps_15, 50),
    formula(170, "NVFA", &s00056, kOps_2_14, 50),
    formula(171, "NVFA", &s00057, {}, 50),
    formula(172, "NVFA", &s00058, kOps_5_16, 50),
    formula(173, "NVFA", &s00059, kOps_4_15, 50),
    formula(175, "NVPA", &s00060, kOps_18, 51),
    formula(176, "NVPA", &s00061, kOps_17, 51),
    formula(177, "NVPA", &s00062, kOps_7_18, 51),
    formula(178, "NVPA", &s00063, kOps_6_17, 51),
    formula(180, "NVGA", &s00064, kOps_20, 52),
    formula(181, "NVGA", &s00065, kOps_19, 52),
    formula(182, "NVGA", &s00066, kOps_9_20, 52),
    formula(183, "NVGA", &s00067, kOps_8_19, 52),
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, zdz(1.0f),
    formula(212, "RTO", &s00068, kOps_27_36, 53),
    formula(213, "RTF", &s00069, kOps_14_26, 54),
    formula(214, "RTPD", &s00070, kOps_7_18, 55),
    formula(215, "RTPI", &s00071, kOps_6_17, 56),
    formula(216, "RTGD", &s00072, kOps_9_20, 57),
    formula(217, "RTGI", &s00073, kOps_8_19, 58),
    formula(218, "RTFD", &s00074, kOps_5_16, 59),
    formula(219, "RTFI", &s00075, kOps_4_15, 60),
    formula(220, "RTXS", &s00076, kOps_12_22, 61),
    formula(221, "RTMS", &s00077, kOps_21_23, 62),
    SET, D(65), D(66),
};

// Driver 4: sets 24 to 43, subsets 11 to 30, CSNO 64 and 78 to 99, the
// four stage reads, zdzval 1, and the rates RTFSCT to RTFGCT1 (s00078 to
// s00083).
const StatementRow kM00004[] = {
    SET, D(64), subset(11, 23), SET, subset(12, 25), SET, subset(13, 26), SET, SET, subset(14, 28), subset(15, 28),
    SET, subset(16, 29), subset(17, 29), SET, subset(18, 30), subset(19, 30), SET, subset(20, 31), SET, subset(21, 32),
    SET, D(78), D(79), subset(22, 33), SET, SET, subset(23, 26), subset(24, 34), SET, D(80), D(81), D(82),
    D(84), D(85), D(86), D(87), D(88), D(89), subset(25, 23), SET, D(90), D(91), D(92), D(94), D(95), D(96),
    D(97), D(98), D(99), SET, D(83), D(93), DATA, DATA, DATA, DATA, zdz(1.0f), SET, subset(26, 39),
    formula(276, "RTFSCT", &s00078, kOps_26_64, 69),
    SET, subset(27, 40),
    formula(279, "RTFSFP", &s00079, kOps_63_64, 67),
    formula(280, "RTFTAX", &s00080, kOps_14_63, 68),
    formula(281, "RTFSUB", &s00081, kOps_64, 70),
    SET, subset(28, 41),
    formula(284, "RTFACT", &s00082, kOps_64, 71),
    SET, subset(29, 42),
    formula(287, "RTFGCT1", &s00083, kOps_64, 72),
    SET, subset(30, 43),
};

// Driver 5: sets 44 to 47, subsets 31 to 40, the rates RTFGCT11 to
// RTFISCT, OTP, TOTAL_DS, the OUTPUT and INPUT summaries (s00084 to s00098)
// and the 21 writes after the rates.
const StatementRow kM00005[] = {
    SET, subset(31, 44),
    formula(292, "RTFGCT11", &s00084, kOps_64, 73),
    subset(32, 39),
    formula(294, "RTFDSUB", &s00085, kOps_16_65, 75),
    formula(295, "RTFDSCT", &s00086, kOps_5_65, 74),
    formula(296, "RTFISUB", &s00087, kOps_15_66, 77),
    formula(297, "RTFISCT", &s00088, kOps_4_66, 76),
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    DATA, DATA, DATA,
    formula(321, "OTP", &s00089, kOps_36_63_64, 78),
    formula(323, "TOTAL_DS", &s00090, kOps_4_5_15_16_26_27_36_63, 79),
    formula(325, "OUTPUT", &s00091, {}, 80),
    SET, subset(33, 45),
    formula(328, "OUTPUT", &s00092, kOps_27_36, 80),
    formula(330, "INPUT", &s00093, {}, 81),
    formula(331, "INPUT", &s00094, kOps_4_5_65_66, 81),
    formula(332, "INPUT", &s00095, {}, 81),
    subset(34, 41), subset(35, 41),
    formula(335, "INPUT", &s00096, kOps_15_16_65_66, 81),
    subset(36, 42), subset(37, 42),
    formula(338, "INPUT", &s00097, kOps_65_66, 81),
    SET, subset(38, 46), subset(39, 46),
    formula(342, "INPUT", &s00098, kOps_65_66, 81),
    SET, subset(40, 47),
};

// Driver 6: sets 48 to 57, subsets 41 to 63, the INPUT stages, the ENDW
// summary and the first blocks of TREVAN_DS (s00099 to s00115).
const StatementRow kM00006[] = {
    subset(41, 47),
    formula(346, "INPUT", &s00099, kOps_65_66, 81),
    SET, subset(42, 48), subset(43, 48),
    formula(350, "INPUT", &s00100, kOps_65_66, 81),
    SET, subset(44, 49), subset(45, 49),
    formula(354, "INPUT", &s00101, kOps_65_66, 81),
    SET, subset(46, 50), subset(47, 50),
    formula(358, "INPUT", &s00102, kOps_65_66, 81),
    SET, subset(48, 51), subset(49, 51),
    formula(362, "INPUT", &s00103, kOps_65_66, 81),
    SET, subset(50, 52), subset(51, 52),
    formula(366, "INPUT", &s00104, kOps_65_66, 81),
    SET, subset(52, 53), subset(53, 53),
    formula(370, "INPUT", &s00105, kOps_65_66, 81),
    subset(54, 44), subset(55, 44),
    formula(373, "INPUT", &s00106, kOps_65_66, 81),
    subset(56, 43), subset(57, 43),
    formula(376, "INPUT", &s00107, kOps_65_66, 81),
    formula(377, "INPUT", &s00108, kOps_65_66, 81),
    formula(379, "ENDW", &s00109, {}, 82),
    formula(380, "ENDW", &s00110, kOps_2_64, 82),
    formula(381, "ENDW", &s00111, kOps_64, 82),
    subset(58, 40),
    formula(383, "ENDW", &s00112, kOps_63_64, 82),
    SET, subset(59, 54), SET, subset(60, 55),
    formula(389, "TREVAN_DS", &s00113, kOps_80, 83),
    SET, subset(61, 56),
    formula(392, "TREVAN_DS", &s00114, kOps_81, 83),
    SET, subset(62, 57), subset(63, 57),
    formula(396, "TREVAN_DS", &s00115, kOps_82, 83),
};

// Driver 7: sets 58 to 62, subsets 64 to 74, the rest of TREVAN_DS, the
// summary shares and the second summary family (s00116 to s00149).
const StatementRow kM00007[] = {
    SET, subset(64, 58), subset(65, 58),
    formula(400, "TREVAN_DS", &s00116, kOps_82, 83),
    SET, subset(66, 59), subset(67, 59),
    formula(404, "TREVAN_DS", &s00117, kOps_82, 83),
    subset(68, 7),
    formula(406, "TREVAN_DS", &s00118, kOps_82, 83),
    formula(408, "OUTPUT_SHR", &s00119, kOps_79_80, 84),
    formula(410, "INPUT_SHR", &s00120, kOps_79_81, 85),
    formula(412, "ENDW_SHR", &s00121, kOps_79_82, 86),
    SET, subset(69, 60),
    formula(415, "TREVAN_DS", &s00122, kOps_84, 83),
    formula(416, "TREVAN_DS", &s00123, kOps_85, 83),
    formula(417, "TREVAN_DS", &s00124, kOps_86, 83),
    formula(418, "TREVAN_DS", &s00125, kOps_86, 83),
    formula(419, "TREVAN_DS", &s00126, kOps_86, 83),
    formula(420, "TREVAN_DS", &s00127, kOps_86, 83),
    formula(422, "OUTPUT_PSHR", &s00128, kOps_36_80, 87),
    formula(424, "INPUT_PSHR", &s00129, kOps_36_81, 88),
    formula(426, "ENDW_PSHR", &s00130, kOps_36_82, 89),
    SET, subset(70, 61),
    formula(429, "TREVAN_DS", &s00131, kOps_87, 83),
    formula(430, "TREVAN_DS", &s00132, kOps_88, 83),
    formula(431, "TREVAN_DS", &s00133, kOps_89, 83),
    formula(432, "TREVAN_DS", &s00134, kOps_89, 83),
    formula(433, "TREVAN_DS", &s00135, kOps_89, 83),
    formula(434, "TREVAN_DS", &s00136, kOps_89, 83),
    formula(436, "OUTPUT2", &s00137, {}, 90),
    subset(71, 45),
    formula(438, "OUTPUT2", &s00138, kOps_27_36, 90),
    formula(440, "INPUT2", &s00139, {}, 91),
    formula(441, "INPUT2", &s00140, kOps_4_5_65_66, 91),
    subset(72, 41),
    formula(443, "INPUT2", &s00141, kOps_15_16_65_66, 91),
    SET, subset(73, 62),
    formula(446, "INPUT2", &s00142, kOps_65_66, 91),
    formula(448, "ENDW2", &s00143, {}, 92),
    formula(449, "ENDW2", &s00144, kOps_2_64, 92),
    formula(450, "ENDW2", &s00145, kOps_64, 92),
    formula(451, "ENDW2", &s00146, kOps_64, 92),
    subset(74, 40),
    formula(453, "ENDW2", &s00147, kOps_63_64, 92),
    formula(455, "TREVAN_DS2", &s00148, kOps_90, 93),
    formula(456, "TREVAN_DS2", &s00149, kOps_91, 93),
};

// Driver 8: the rest of TREVAN_DS2 and the suffix-2 shares (s00150 to
// s00171), the last three writes and displays, and the range check of
// c00013.
const StatementRow kM00008[] = {
    formula(457, "TREVAN_DS2", &s00150, kOps_92, 93),
    formula(458, "TREVAN_DS2", &s00151, kOps_92, 93),
    formula(459, "TREVAN_DS2", &s00152, kOps_92, 93),
    formula(460, "TREVAN_DS2", &s00153, kOps_92, 93),
    formula(462, "OUTPUT_SHR2", &s00154, kOps_79_90, 94),
    formula(464, "INPUT_SHR2", &s00155, kOps_79_91, 95),
    formula(466, "ENDW_SHR2", &s00156, kOps_79_92, 96),
    formula(467, "TREVAN_DS2", &s00157, kOps_94, 93),
    formula(468, "TREVAN_DS2", &s00158, kOps_95, 93),
    formula(469, "TREVAN_DS2", &s00159, kOps_96, 93),
    formula(470, "TREVAN_DS2", &s00160, kOps_96, 93),
    formula(471, "TREVAN_DS2", &s00161, kOps_96, 93),
    formula(472, "TREVAN_DS2", &s00162, kOps_96, 93),
    formula(474, "OUTPUT_PSHR2", &s00163, kOps_36_90, 97),
    formula(476, "INPUT_PSHR2", &s00164, kOps_36_91, 98),
    formula(478, "ENDW_PSHR2", &s00165, kOps_36_92, 99),
    formula(479, "TREVAN_DS2", &s00166, kOps_97, 93),
    formula(480, "TREVAN_DS2", &s00167, kOps_98, 93),
    formula(481, "TREVAN_DS2", &s00168, kOps_99, 93),
    formula(482, "TREVAN_DS2", &s00169, kOps_99, 93),
    formula(483, "TREVAN_DS2", &s00170, kOps_99, 93),
    formula(484, "TREVAN_DS2", &s00171, kOps_99, 93),
    DATA, DATA, DATA,
    driver::rangeCheck(13),
};

// The position in this array is what selects a driver, and it is one less than the number in the
// name: M00005 is element 4. A table inserted or moved here shifts the index of those after it, so
// the run calls below must change with it.
const std::array<driver::DriverTable, 8> kTables{{
    {"M00001", kM00001},
    {"M00002", kM00002},
    {"M00003", kM00003},
    {"M00004", kM00004},
    {"M00005", kM00005},
    {"M00006", kM00006},
    {"M00007", kM00007},
    {"M00008", kM00008},
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

}  // namespace

// Returns the very array the drivers run from, not a copy, so a comparison with it covers the rows
// in actual use.
const std::array<driver::DriverTable, 8>& driverTables() { return kTables; }

// Must come first: its rows declare the coefficients that drivers 2 and 3 compute, such as 24 to
// 62, along with the sets they range over.
void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
// Row order matters for the zero-divide settings here: SUFFICIENCY stands under zdz 0, and zdz 1
// follows only after the NV arrays and writes, just ahead of RTO. A ratio moved across that row
// would get the other default.
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
// Sets zdz to 1 again before its own rates, so they don't depend on the value driver 3 left
// behind.
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }
// Finishes INPUT and ENDW before TREVAN_DS reads either: s00108 closes 81 ahead of s00114, and
// s00112 closes 82 ahead of s00115.
void m00006(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<5>(args, err); }
void m00007(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<6>(args, err); }
// The range check is its last row, after the final three DATA rows, so it runs once the formulas
// are done.
void m00008(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<7>(args, err); }

// Built from the same tables as the run calls, so names and order have one source, kTables.
const std::array<driver::DriverEntry, 8>& drivers() { return Drivers::entries(); }

}  // namespace ombrel
