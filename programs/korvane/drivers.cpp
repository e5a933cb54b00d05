/*
 * Lays out the statements of a pass as twelve constant tables, one per driver, and turns each into
 * a function that runs it over the shared storage(). A formula row ties a statement number and
 * coefficient name to a routine, the coefficients it reads and the one it writes; other rows stand
 * for sets, subsets, declarations, data statements, range checks and the zdzval and ndzval
 * settings. Later rows read what earlier rows and drivers wrote, so both must keep their order.
 * The equation, backsolve and update groups are offered as lists pairing a tag with a function.
 */
#include "programs/korvane/drivers.hpp"

#include <string>
#include <string_view>

#include "programs/korvane/backsolves.hpp"
#include "programs/korvane/equations.hpp"
#include "programs/korvane/routines.hpp"
#include "programs/korvane/storage.hpp"
#include "programs/korvane/updates.hpp"

namespace korvane {

namespace {

using driver::formula;
using driver::rangeCheck;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number; the one it
// writes is the row's last field.
constexpr std::int32_t kReads_14[] = {14};
// An array's name spells out its members, so a change to the members calls for a new name. One
// list may serve unrelated rows: this one is used by s00014 for coefficient 39 and by s00069 for
// coefficient 86, so editing it in place for one row would alter the other as well.
constexpr std::int32_t kReads_3[] = {3};
// Some coefficients are filled by more than one row, each with its own list. Coefficient 39 is
// written by s00014 from 3 and then by s00015 from 5 and 6, so a row that reads 39 has to stand
// after both.
constexpr std::int32_t kReads_5_6[] = {5, 6};
constexpr std::int32_t kReads_2[] = {2};
constexpr std::int32_t kReads_39[] = {39};
constexpr std::int32_t kReads_18_20_22[] = {18, 20, 22};
constexpr std::int32_t kReads_17_19_21[] = {17, 19, 21};
constexpr std::int32_t kReads_16[] = {16};
// This is the middle one of three rows that write 43: s00020 reads 16, s00021 reads this list and
// s00022 reads 40. Coefficient 15 comes from s00001 and s00002 in driver 1 and 41 from s00018 in
// driver 2, so the row depends on formulas as well as on base data.
constexpr std::int32_t kReads_13_15_41[] = {13, 15, 41};
constexpr std::int32_t kReads_40[] = {40};
constexpr std::int32_t kReads_7_8[] = {7, 8};
constexpr std::int32_t kReads_44[] = {44};
constexpr std::int32_t kReads_9_10[] = {9, 10};
constexpr std::int32_t kReads_46[] = {46};
// Coefficients 44 and 46 are results of s00023 and s00025. The row that uses this list, s00027,
// therefore follows both, and its own result 48 feeds s00028 right after it.
constexpr std::int32_t kReads_4_44_46[] = {4, 44, 46};
constexpr std::int32_t kReads_48[] = {48};
// This list and the two after it pair one use with the total 41, which s00018 builds from 18, 20
// and 22 together. Each share thus reads one of the three parts and the whole that contains it.
constexpr std::int32_t kReads_18_41[] = {18, 41};
constexpr std::int32_t kReads_20_41[] = {20, 41};
constexpr std::int32_t kReads_22_41[] = {22, 41};
// The same pairing for imports: 17, 19 and 21 are the parts that s00019 reads to write 42, and
// s00032 to s00034 each read one part with that total.
constexpr std::int32_t kReads_17_42[] = {17, 42};
constexpr std::int32_t kReads_19_42[] = {19, 42};
constexpr std::int32_t kReads_21_42[] = {21, 42};
constexpr std::int32_t kReads_12_40[] = {12, 40};
constexpr std::int32_t kReads_58[] = {58};
constexpr std::int32_t kReads_15_24[] = {15, 24};
constexpr std::int32_t kReads_60[] = {60};
constexpr std::int32_t kReads_25[] = {25};
constexpr std::int32_t kReads_63[] = {63};
constexpr std::int32_t kReads_61[] = {61};
constexpr std::int32_t kReads_15_24_58[] = {15, 24, 58};
constexpr std::int32_t kReads_13_24[] = {13, 24};
// Coefficient 68 is written by s00048 in the row directly before the one using this list, and the
// result 69 is all that s00050 reads in the row after. The three rows form a chain that cannot be
// reordered.
constexpr std::int32_t kReads_15_24_41_68[] = {15, 24, 41, 68};
constexpr std::int32_t kReads_69[] = {69};
constexpr std::int32_t kReads_8_44[] = {8, 44};
constexpr std::int32_t kReads_10_46[] = {10, 46};
constexpr std::int32_t kReads_6_39[] = {6, 39};
constexpr std::int32_t kReads_23[] = {23};
// Coefficients 57 and 58 are written by s00037 and s00038 in driver 2, while the row reading them,
// s00058, is in driver 3. A dependency of this kind crosses tables and cannot be seen from one
// table alone.
constexpr std::int32_t kReads_11_57_58[] = {11, 57, 58};
constexpr std::int32_t kReads_15_24_25_40_44_46[] = {15, 24, 25, 40, 44, 46};
constexpr std::int32_t kReads_29[] = {29};
// Used by both rows that write 82, s00062 and s00063. Here 76 comes from s00056 and 81 from
// s00061, which in turn reads the parameter 29 set in driver 1.
constexpr std::int32_t kReads_76_81[] = {76, 81};
constexpr std::int32_t kReads_76_82[] = {76, 82};
constexpr std::int32_t kReads_30_76_81[] = {30, 76, 81};
// The end of the demand chain: 82 needs 76 and 81, 84 needs 30, 76 and 81, and s00067 then reads
// 76, 82 and 84 to write 85. The row before it, s00066, also writes 85 but reads nothing.
constexpr std::int32_t kReads_76_82_84[] = {76, 82, 84};
constexpr std::int32_t kReads_24[] = {24};
constexpr std::int32_t kReads_39_40[] = {39, 40};
// At 24 members this list is too long to be spelled out in its name. It mixes lower-numbered
// coefficients with 39, 40, 43, 44 and 46, which driver 2 computes, so the accounting check in
// s00077 can run only after those totals are complete.
constexpr std::int32_t kReadsSurplus[] = {4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 39, 40, 43, 44, 46};
// Read by three separate rows, s00078, s00082 and s00087, which write 93, 97 and 100. Those
// results are then combined with 92 or with each other in the share rows that follow.
constexpr std::int32_t kReads_92[] = {92};
// Coefficient 98 has two rows with different sources: s00083 uses this list and s00084 uses 92 and
// 97. The lists name only the coefficients read; which elements each row fills is decided in its
// routine.
constexpr std::int32_t kReads_93_96[] = {93, 96};
constexpr std::int32_t kReads_92_97[] = {92, 97};
constexpr std::int32_t kReads_95_96[] = {95, 96};
constexpr std::int32_t kReads_14_94[] = {14, 94};
constexpr std::int32_t kReads_92_93[] = {92, 93};
// The second row for 101. It needs 100, which s00087 writes two rows earlier, whereas the first
// row for 101, s00088, gets by with 92 and 93.
constexpr std::int32_t kReads_93_97_100[] = {93, 97, 100};
// First step of a short chain: s00090 reads 24 and 93 to write 102, and then s00091 reads 24 with
// 102 and s00092 reads 93 with 102. The two final rows come after a zdzval setting of 0, so moving
// them above it would run them under whatever setting held before.
constexpr std::int32_t kReads_24_93[] = {24, 93};
constexpr std::int32_t kReads_24_102[] = {24, 102};
constexpr std::int32_t kReads_93_102[] = {93, 102};
constexpr std::int32_t kReads_43_107_108[] = {43, 107, 108};
// Shared by s00094 and s00095, which write 112 and 113. It equals kReadsShareSct with 16 added, so
// a coefficient common to both families has to be kept in step in two lists.
constexpr std::int32_t kReadsTaxSct[] = {5, 6, 16, 39, 40, 43, 108, 109, 110};
// Serves the six share rows s00096 to s00101, results 114 to 119. Those rows differ in routine and
// result but not in operands, so one edit here affects all six.
constexpr std::int32_t kReadsShareSct[] = {5, 6, 39, 40, 43, 108, 109, 110};
// Serves thirteen rows: s00102 for 120 and s00103 to s00114 for 121 to 132, spread over drivers 5,
// 6 and 7. Before changing it, check the rows in all three tables.
constexpr std::int32_t kReads_43_108[] = {43, 108};
constexpr std::int32_t kReads_17_18_43_109_110[] = {17, 18, 43, 109, 110};
// Serves the twelve rows s00116 to s00127, whose results are 134 to 145. The member number gives
// the result: SHR_INTGCT3 is written to 133 + 3 = 136.
constexpr std::int32_t kReads_43_109_110[] = {43, 109, 110};

// Driver 1: sets 1 to 11, subsets 1 to 11 and 196 declarations in nine
// runs, the copy of the margin supply into NST, the two ratios set only
// in the first pass, the constant parameters, and the base data read.
const StatementRow kM00001[] = {
    D(1), D(36), D(59), D(66), D(96), D(100), DATA, SET, D(4), D(11), D(12), D(26), D(27), D(28), D(35), D(38), D(45),
    D(47), D(48), D(57), D(58), D(61), D(64), D(67), D(78), D(79), D(80), D(89), D(91), D(95), D(364), D(366), D(369),
    D(372), D(373), D(375), D(376), D(378), D(379), D(381), SET, D(111), D(133), D(134), D(135), D(136), D(137),
    D(138), D(139), D(140), D(141), D(142), D(143), D(144), D(145), D(171), D(176), D(181), D(186), D(191), D(196),
    D(201), D(206), D(211), D(216), D(221), D(226), D(231), subset(1, 2), SET, D(7), D(8), D(9), D(10), D(13), D(15),
    D(19), D(20), D(21), D(22), D(23), D(24), D(25), D(29), D(30), D(31), D(32), D(41), D(42), D(44), D(46), D(50),
    D(51), D(53), D(54), D(60), D(62), D(63), D(65), D(68), D(69), D(70), D(72), D(73), D(75), D(76), D(81), D(82),
    D(83), D(84), D(85), D(88), D(93), D(102), D(103), D(104), D(112), D(113), D(146), D(147), D(148), D(149), D(150),
    D(151), D(152), D(153), D(154), D(155), D(156), D(157), D(158), D(159), D(160), D(161), D(163), D(164), D(165),
    D(166), D(232), D(233), D(234), D(235), D(268), D(283), D(284), D(285), D(286), D(288), D(289), D(292), D(293),
    D(294), D(363), D(365), D(367), D(368), D(370), D(371), D(374), D(377), D(380), SET, D(14), D(92), D(94), D(97),
    D(98), D(99), D(101), subset(2, 4), SET, subset(3, 5), SET, SET, D(2), D(34), D(269), D(270), SET, D(3), D(5),
    D(6), D(16), D(17), D(18), D(33), D(37), D(49), D(52), D(55), D(56), D(71), D(74), D(77), D(86), D(87), D(90),
    D(107), D(162), D(262), D(263), D(264), D(287), D(290), D(291), subset(4, 3), subset(5, 6), SET, D(39),
    subset(6, 7), subset(7, 3), SET, D(40), D(43), subset(8, 9), subset(9, 6), subset(10, 8), SET, subset(11, 11),
    DATA,
    formula(177, "NST", &s00001, {}, 15),
    formula(178, "NST", &s00002, kReads_14, 15),
    fmguard(201, "URATIO", &s00003, {}, 27),
    DATA,
    fmguard(205, "POPRATIO", &s00004, {}, 28),
    DATA,
    formula(217, "SUBPAR", &s00005, {}, 29),
    formula(218, "INCPAR", &s00006, {}, 30),
    formula(219, "ESUBD", &s00007, {}, 31),
    formula(220, "ESUBM", &s00008, {}, 32),
    formula(221, "ESUBVA", &s00009, {}, 33),
    formula(222, "ETRAE", &s00010, {}, 34),
    formula(223, "RORFLEX", &s00011, {}, 35),
    formula(224, "RORDELTA", &s00012, {}, 36),
    formula(225, "ESUBT", &s00013, {}, 37),
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
};

// Driver 2: the remaining base data, zdzval 0, the national accounts and
// INC (first pass only), the shares of domestic and imported use, the
// investment totals and the trade sums (s00014 to s00050).
const StatementRow kM00002[] = {
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    zdz(0.0f),
    formula(252, "VFA", &s00014, kReads_3, 39),
    formula(253, "VFA", &s00015, kReads_5_6, 39),
    formula(255, "VOA", &s00016, kReads_2, 40),
    formula(256, "VOA", &s00017, kReads_39, 40),
    formula(258, "VDM", &s00018, kReads_18_20_22, 41),
    formula(260, "VIM", &s00019, kReads_17_19_21, 42),
    formula(262, "VOM", &s00020, kReads_16, 43),
    formula(263, "VOM", &s00021, kReads_13_15_41, 43),
    formula(264, "VOM", &s00022, kReads_40, 43),
    formula(266, "VPA", &s00023, kReads_7_8, 44),
    formula(268, "PRIVEXP", &s00024, kReads_44, 45),
    formula(270, "VGA", &s00025, kReads_9_10, 46),
    formula(272, "GOVEXP", &s00026, kReads_46, 47),
    formula(274, "INCOME", &s00027, kReads_4_44_46, 48),
    fmguard(275, "INC", &s00028, kReads_48, 26),
    DATA,
    formula(278, "SHRDFM", &s00029, kReads_18_41, 49),
    formula(280, "SHRDPM", &s00030, kReads_20_41, 50),
    formula(282, "SHRDGM", &s00031, kReads_22_41, 51),
    formula(284, "SHRIFM", &s00032, kReads_17_42, 52),
    formula(286, "SHRIPM", &s00033, kReads_19_42, 53),
    formula(288, "SHRIGM", &s00034, kReads_21_42, 54),
    formula(290, "SHRINP", &s00035, kReads_39, 55),
    formula(292, "SHRINPVA", &s00036, kReads_39, 56),
    formula(294, "REGINV", &s00037, kReads_40, 57),
    formula(296, "NETINV", &s00038, kReads_12_40, 58),
    formula(298, "GLOBINV", &s00039, kReads_58, 59),
    formula(300, "VXW", &s00040, kReads_15_24, 60),
    formula(302, "VXWREGION", &s00041, kReads_60, 61),
    formula(304, "VXWCOMMOD", &s00042, kReads_60, 62),
    formula(306, "VIW", &s00043, kReads_25, 63),
    formula(308, "VIWREGION", &s00044, kReads_63, 64),
    formula(310, "VIWCOMMOD", &s00045, kReads_63, 65),
    formula(312, "VXWLD", &s00046, kReads_61, 66),
    formula(314, "VWLDSALES", &s00047, kReads_15_24_58, 67),
    formula(316, "PW_PM", &s00048, kReads_13_24, 68),
    formula(318, "VOW", &s00049, kReads_15_24_41_68, 69),
    formula(320, "VWOW", &s00050, kReads_69, 70),
};

// Driver 3: the value shares and the demand system (s00051 to s00067),
// the dummies and the accounting checks, the margin totals and shares,
// zdzval 0 for the fob and transport shares, sets 12 to 14 and 27
// declarations.
const StatementRow kM00003[] = {
    formula(322, "SVA", &s00051, kReads_39, 71),
    formula(324, "PMSHR", &s00052, kReads_8_44, 72),
    formula(326, "GMSHR", &s00053, kReads_10_46, 73),
    formula(328, "FMSHR", &s00054, kReads_6_39, 74),
    formula(330, "MSHRS", &s00055, kReads_23, 75),
    formula(332, "CONSHR", &s00056, kReads_44, 76),
    formula(334, "REVSHR", &s00057, kReads_16, 77),
    formula(336, "INVKERATIO", &s00058, kReads_11_57_58, 78),
    formula(338, "GRNETRATIO", &s00059, kReads_12_40, 79),
    formula(340, "GDP", &s00060, kReads_15_24_25_40_44_46, 80),
    formula(342, "ALPHA", &s00061, kReads_29, 81),
    formula(344, "APE", &s00062, kReads_76_81, 82),
    formula(345, "APE", &s00063, kReads_76_81, 82),
    formula(347, "COMPDEM", &s00064, kReads_76_82, 83),
    formula(349, "EY", &s00065, kReads_30_76_81, 84),
    formula(351, "EP", &s00066, {}, 85),
    formula(352, "EP", &s00067, kReads_76_82_84, 85),
    DATA, DATA,
    formula(357, "D_EVFA", &s00068, {}, 86),
    formula(358, "D_EVFA", &s00069, kReads_3, 86),
    formula(360, "D_VFA", &s00070, {}, 87),
    formula(361, "D_VFA", &s00071, kReads_39, 87),
    formula(363, "D_VXWD", &s00072, {}, 88),
    formula(364, "D_VXWD", &s00073, kReads_24, 88),
    formula(366, "EUDUMMY", &s00074, {}, 89),
    formula(367, "EUDUMMY", &s00075, {}, 89),
    formula(369, "PROFITS", &s00076, kReads_39_40, 90),
    formula(371, "SURPLUS", &s00077, kReadsSurplus, 91),
    DATA, DATA, DATA,
    formula(445, "VTFSD", &s00078, kReads_92, 93),
    formula(447, "VTMPROV", &s00079, kReads_14, 94),
    formula(449, "VTRPROV", &s00080, kReads_14, 95),
    formula(451, "VT", &s00081, kReads_14, 96),
    formula(454, "VTMUSE", &s00082, kReads_92, 97),
    formula(456, "VTMUSESHR", &s00083, kReads_93_96, 98),
    formula(457, "VTMUSESHR", &s00084, kReads_92_97, 98),
    formula(460, "VTSUPPSHR", &s00085, kReads_95_96, 99),
    formula(461, "VTSUPPSHR", &s00086, kReads_14_94, 99),
    formula(464, "VTUSE", &s00087, kReads_92, 100),
    formula(466, "VTFSD_MSH", &s00088, kReads_92_93, 101),
    formula(467, "VTFSD_MSH", &s00089, kReads_93_97_100, 101),
    formula(472, "VIWSCOST", &s00090, kReads_24_93, 102),
    zdz(0.0f),
    formula(475, "FOBSHR", &s00091, kReads_24_102, 103),
    formula(477, "TRNSHR", &s00092, kReads_93_102, 104),
    SET, D(114), D(115), D(116), D(117), D(118), D(119), D(265), D(266), D(267), D(271), D(272), D(273), D(274),
    D(275), D(276), D(277), D(278), D(279), D(280), D(281), D(282), D(295), D(296), D(297), D(298), D(301), D(302),
    SET, SET,
};

// Driver 4: sets 15 to 38, subsets 12 to 37 and 134 declarations in eight
// runs; no formula and no data statement.
const StatementRow kM00004[] = {
    SET, subset(12, 12), subset(13, 12), subset(14, 13), subset(15, 14), subset(16, 15), SET, subset(17, 16), SET,
    D(105), D(106), D(109), D(110), SET, D(108), subset(18, 17), SET, subset(19, 19), SET, subset(20, 20), SET,
    D(167), D(168), D(169), D(170), D(172), D(173), D(174), D(175), D(177), D(178), D(179), D(180), D(182), D(183),
    D(184), D(185), D(187), D(188), D(189), D(190), D(192), D(193), D(194), D(195), D(197), D(198), D(199), D(200),
    D(202), D(203), D(204), D(205), D(207), D(208), D(209), D(210), D(212), D(213), D(214), D(215), D(217), D(218),
    D(219), D(220), D(222), D(223), D(224), D(225), D(227), D(228), D(229), D(230), D(236), D(237), D(238), D(239),
    D(240), D(241), D(242), D(243), D(244), D(245), D(246), D(247), D(248), D(249), D(250), D(251), D(252), D(253),
    D(254), D(255), D(256), D(257), D(258), D(259), D(260), D(261), D(299), D(300), D(304), D(305), D(309), D(310),
    D(314), D(315), D(319), D(320), D(324), D(325), D(329), D(330), D(334), D(335), D(339), D(340), D(344), D(345),
    D(349), D(350), D(354), D(355), D(359), D(360), subset(21, 21), subset(22, 12), SET, subset(23, 22), SET,
    subset(24, 23), SET, subset(25, 24), SET, subset(26, 25), SET, subset(27, 26), SET, SET, D(120), D(121), D(122),
    D(123), D(124), D(125), D(126), D(127), D(128), D(129), D(130), D(131), D(132), subset(28, 28), SET,
    subset(29, 29), subset(30, 29), SET, subset(31, 30), subset(32, 30), SET, SET, subset(33, 28), subset(34, 31),
    SET, SET, subset(35, 28), subset(36, 33), subset(37, 33), SET, D(303), D(306), D(307), SET, D(308), D(311),
    D(312), SET, D(313), D(316), D(317), SET, D(318), D(321), D(322),
};

// Driver 5: sets 39 to 51, subsets 38 to 45, 24 declarations in eight
// runs, the stage arrays read, and the first-pass starting values of the
// updated shares SH_OTP to SHR_GCT1 under zdzval and ndzval 1.0E-6.
const StatementRow kM00005[] = {
    SET, D(323), D(326), D(327), SET, D(328), D(331), D(332), SET, D(333), D(336), D(337), SET, D(338), D(341),
    D(342), SET, D(343), D(346), D(347), SET, D(348), D(351), D(352), SET, D(353), D(356), D(357), SET, D(358),
    D(361), D(362), SET, DATA, DATA, SET, subset(38, 48), SET, subset(39, 49), subset(40, 48), DATA, DATA, DATA, DATA,
    fmguard(628, "SH_OTP", &s00093, kReads_43_107_108, 111),
    DATA,
    fmguard(634, "VOTAX_SCT", &s00094, kReadsTaxSct, 112),
    DATA,
    fmguard(637, "PO_TAX_SCT", &s00095, kReadsTaxSct, 113),
    DATA, DATA,
    ndz(1.0E-6f),
    zdz(1.0E-6f),
    fmguard(650, "SHR_OUT_SCT", &s00096, kReadsShareSct, 114),
    DATA,
    fmguard(656, "SHR_LAND_SCT", &s00097, kReadsShareSct, 115),
    DATA,
    fmguard(662, "SHR_UNSK_SCT", &s00098, kReadsShareSct, 116),
    DATA,
    fmguard(668, "SHR_SK_SCT", &s00099, kReadsShareSct, 117),
    DATA,
    fmguard(674, "SHR_CAP_SCT", &s00100, kReadsShareSct, 118),
    DATA,
    fmguard(680, "SHR_INT_SCT", &s00101, kReadsShareSct, 119),
    DATA,
    ndz(1.0E-6f),
    zdz(1.0E-6f),
    SET, subset(41, 50),
    fmguard(693, "SHR_ACT", &s00102, kReads_43_108, 120),
    DATA, subset(42, 50), subset(43, 35), SET, subset(44, 51),
    fmguard(702, "SHR_GCT1", &s00103, kReads_43_108, 121),
    DATA, subset(45, 51),
};

// Driver 6: members 2 to 9 of SHR_GCT, six statements each (the summed
// sector group's subset, its stage set, two stage subsets, the formula and
// its write), then the first two statements of member 10.
const StatementRow kM00006[] = {
    subset(46, 36), SET, subset(47, 52),
    fmguard(711, "SHR_GCT2", &s00104, kReads_43_108, 122),
    DATA, subset(48, 52), subset(49, 37), SET, subset(50, 53),
    fmguard(720, "SHR_GCT3", &s00105, kReads_43_108, 123),
    DATA, subset(51, 53), subset(52, 38), SET, subset(53, 54),
    fmguard(729, "SHR_GCT4", &s00106, kReads_43_108, 124),
    DATA, subset(54, 54), subset(55, 39), SET, subset(56, 55),
    fmguard(738, "SHR_GCT5", &s00107, kReads_43_108, 125),
    DATA, subset(57, 55), subset(58, 40), SET, subset(59, 56),
    fmguard(747, "SHR_GCT6", &s00108, kReads_43_108, 126),
    DATA, subset(60, 56), subset(61, 41), SET, subset(62, 57),
    fmguard(756, "SHR_GCT7", &s00109, kReads_43_108, 127),
    DATA, subset(63, 57), subset(64, 42), SET, subset(65, 58),
    fmguard(765, "SHR_GCT8", &s00110, kReads_43_108, 128),
    DATA, subset(66, 58), subset(67, 43), SET, subset(68, 59),
    fmguard(774, "SHR_GCT9", &s00111, kReads_43_108, 129),
    DATA, subset(69, 59), subset(70, 44), SET,
};

// Driver 7: the rest of SHR_GCT10, SHR_GCT11 and SHR_GCT12, SHR_INTACT and
// the twelve SHR_INTGCT members, each followed by its write, and the range
// checks of VST and VTMFSD.
const StatementRow kM00007[] = {
    subset(71, 60),
    fmguard(783, "SHR_GCT10", &s00112, kReads_43_108, 130),
    DATA, subset(72, 60), subset(73, 45), SET, subset(74, 61),
    fmguard(792, "SHR_GCT11", &s00113, kReads_43_108, 131),
    DATA, subset(75, 61), subset(76, 46),
    fmguard(799, "SHR_GCT12", &s00114, kReads_43_108, 132),
    DATA,
    fmguard(805, "SHR_INTACT", &s00115, kReads_17_18_43_109_110, 133),
    DATA,
    fmguard(810, "SHR_INTGCT1", &s00116, kReads_43_109_110, 134),
    DATA,
    fmguard(815, "SHR_INTGCT2", &s00117, kReads_43_109_110, 135),
    DATA,
    fmguard(820, "SHR_INTGCT3", &s00118, kReads_43_109_110, 136),
    DATA,
    fmguard(825, "SHR_INTGCT4", &s00119, kReads_43_109_110, 137),
    DATA,
    fmguard(830, "SHR_INTGCT5", &s00120, kReads_43_109_110, 138),
    DATA,
    fmguard(835, "SHR_INTGCT6", &s00121, kReads_43_109_110, 139),
    DATA,
    fmguard(840, "SHR_INTGCT7", &s00122, kReads_43_109_110, 140),
    DATA,
    fmguard(845, "SHR_INTGCT8", &s00123, kReads_43_109_110, 141),
    DATA,
    fmguard(850, "SHR_INTGCT9", &s00124, kReads_43_109_110, 142),
    DATA,
    fmguard(855, "SHR_INTGCT10", &s00125, kReads_43_109_110, 143),
    DATA,
    fmguard(860, "SHR_INTGCT11", &s00126, kReads_43_109_110, 144),
    DATA,
    fmguard(865, "SHR_INTGCT12", &s00127, kReads_43_109_110, 145),
    DATA,
    rangeCheck(14),
    rangeCheck(92),
};

// The drivers of the formulas introduced while condensing the model, one
// unguarded formula per statement: routine n computes C(n + 18) as
// statement 2n + 616, passed its operands in increasing number and the
// result last.
constexpr std::int32_t kC_5_13_18_20_22[] = {5, 13, 18, 20, 22};
// The kC_ lists are used by drivers 8 to 12 and the kReads_ lists by drivers 1 to 7, even where
// two hold the same numbers, as this one and kReads_17_19_21 do. A change for one family therefore
// leaves the other alone.
constexpr std::int32_t kC_17_19_21[] = {17, 19, 21};
// The first list with an operand that is itself one of the introduced coefficients: 147 is written
// by s00129 in the row just before s00130 reads it.
constexpr std::int32_t kC_6_8_147[] = {6, 8, 147};
constexpr std::int32_t kC_23[] = {23};
constexpr std::int32_t kC_75[] = {75};
constexpr std::int32_t kC_24_146[] = {24, 146};
constexpr std::int32_t kC_24[] = {24};
constexpr std::int32_t kC_24_89[] = {24, 89};
constexpr std::int32_t kC_15_24[] = {15, 24};
// Here 89 and 103 are formula results from driver 3, and 153 comes from s00135 earlier in driver
// 8. So s00139 relies on both the ordinary formulas and this family's own earlier rows.
constexpr std::int32_t kC_23_25_89_103_153[] = {23, 25, 89, 103, 153};
constexpr std::int32_t kC_75_89_103[] = {75, 89, 103};
constexpr std::int32_t kC_25_89_103[] = {25, 89, 103};
constexpr std::int32_t kC_25_89_103_156[] = {25, 89, 103, 156};
constexpr std::int32_t kC_39[] = {39};
// Read by the pair s00145 and s00146, whose results 163 and 164 are carried on separately: s00265
// reads 163 and s00266 reads 164. Such pairs share operands but must not be swapped, because their
// users name one member each.
constexpr std::int32_t kC_31_52_74[] = {31, 52, 74};
constexpr std::int32_t kC_6_7_9_17_31_74_151[] = {6, 7, 9, 17, 31, 74, 151};
constexpr std::int32_t kC_6_10_17_31_74_148[] = {6, 10, 17, 31, 74, 148};
constexpr std::int32_t kC_17_18_31_74_110[] = {17, 18, 31, 74, 110};
constexpr std::int32_t kC_17_31_74_110[] = {17, 31, 74, 110};
// From C00169 on, driver 8 repeats a block of five rows: one reading 110, one reading 109, one
// reading 43, and two reading 31, 74 and 110. Twelve full blocks run to C00228; C00229 to C00231
// then repeat just the three single-operand rows.
constexpr std::int32_t kC_110[] = {110};
constexpr std::int32_t kC_109[] = {109};
constexpr std::int32_t kC_43[] = {43};
constexpr std::int32_t kC_31_74_110[] = {31, 74, 110};
constexpr std::int32_t kC_31_49_74[] = {31, 49, 74};
// This list and the three after it carry a pair on to the next stage: 165 and 166 lead to 234 and
// 235, and 167 and 168 lead to 236 and 237. Each member has its own list because just the last
// operand differs.
constexpr std::int32_t kC_5_18_31_74_165[] = {5, 18, 31, 74, 165};
constexpr std::int32_t kC_5_18_31_74_166[] = {5, 18, 31, 74, 166};
constexpr std::int32_t kC_18_31_74_109_167[] = {18, 31, 74, 109, 167};
constexpr std::int32_t kC_18_31_74_109_168[] = {18, 31, 74, 109, 168};
// First of twelve pairs of lists that link the five-row blocks to the next stage. Counting pairs
// from k = 0, results 238 + 2k and 239 + 2k read 172 + 5k and 173 + 5k. For k = 3 that gives 244
// reading 187 and 245 reading 188, as s00226 and s00227 do.
constexpr std::int32_t kC_31_74_109_172[] = {31, 74, 109, 172};
constexpr std::int32_t kC_31_74_109_173[] = {31, 74, 109, 173};
constexpr std::int32_t kC_31_74_109_177[] = {31, 74, 109, 177};
constexpr std::int32_t kC_31_74_109_178[] = {31, 74, 109, 178};
constexpr std::int32_t kC_31_74_109_182[] = {31, 74, 109, 182};
constexpr std::int32_t kC_31_74_109_183[] = {31, 74, 109, 183};
constexpr std::int32_t kC_31_74_109_187[] = {31, 74, 109, 187};
constexpr std::int32_t kC_31_74_109_188[] = {31, 74, 109, 188};
constexpr std::int32_t kC_31_74_109_192[] = {31, 74, 109, 192};
constexpr std::int32_t kC_31_74_109_193[] = {31, 74, 109, 193};
constexpr std::int32_t kC_31_74_109_197[] = {31, 74, 109, 197};
constexpr std::int32_t kC_31_74_109_198[] = {31, 74, 109, 198};
constexpr std::int32_t kC_31_74_109_202[] = {31, 74, 109, 202};
constexpr std::int32_t kC_31_74_109_203[] = {31, 74, 109, 203};
constexpr std::int32_t kC_31_74_109_207[] = {31, 74, 109, 207};
constexpr std::int32_t kC_31_74_109_208[] = {31, 74, 109, 208};
constexpr std::int32_t kC_31_74_109_212[] = {31, 74, 109, 212};
constexpr std::int32_t kC_31_74_109_213[] = {31, 74, 109, 213};
constexpr std::int32_t kC_31_74_109_217[] = {31, 74, 109, 217};
constexpr std::int32_t kC_31_74_109_218[] = {31, 74, 109, 218};
constexpr std::int32_t kC_31_74_109_222[] = {31, 74, 109, 222};
constexpr std::int32_t kC_31_74_109_223[] = {31, 74, 109, 223};
constexpr std::int32_t kC_31_74_109_227[] = {31, 74, 109, 227};
// The last of those pairs, k = 11: 173 + 5 * 11 = 228 is read for the result 239 + 2 * 11 = 261.
// This is a quick check that no pair was dropped when the lists are edited.
constexpr std::int32_t kC_31_74_109_228[] = {31, 74, 109, 228};
constexpr std::int32_t kC_16_39_86[] = {16, 39, 86};
// Both s00245 and s00246 use this list, for 263 and 264. It adds 33 and 71 to the operands of
// s00244, which writes 262. Equal lists do not mean equal formulas: the routine pointer in the row
// is what tells the two apart.
constexpr std::int32_t kC_16_33_39_71_86[] = {16, 33, 39, 71, 86};
constexpr std::int32_t kC_86_107_108[] = {86, 107, 108};
constexpr std::int32_t kC_33_71_86_107_108[] = {33, 71, 86, 107, 108};
// Opens each of five groups of three rows, with results 268, 271, 274, 277 and 280. The two rows
// after each opener use the longer list that adds 33 and 71.
constexpr std::int32_t kC_39_86_108[] = {39, 86, 108};
// Serves ten rows, two in each of the groups that start at 268, 271, 274, 277 and 280. For the
// last group these are s00263 and s00264, which write 281 and 282.
constexpr std::int32_t kC_33_39_71_86_108[] = {33, 39, 71, 86, 108};
// Here the pairs from the earlier stages are taken up again: 163 and 164 lead to 283 and 284
// through this list and the next, and 232 and 233 lead to 285 and 286 through the two after those.
constexpr std::int32_t kC_37_52_74_87_163[] = {37, 52, 74, 87, 163};
constexpr std::int32_t kC_37_52_74_87_164[] = {37, 52, 74, 87, 164};
constexpr std::int32_t kC_37_49_74_87_232[] = {37, 49, 74, 87, 232};
constexpr std::int32_t kC_37_49_74_87_233[] = {37, 49, 74, 87, 233};
constexpr std::int32_t kC_5_6_17_18_87_262[] = {5, 6, 17, 18, 87, 262};
constexpr std::int32_t kC_5_6_17_18_37_74_87_234[] = {5, 6, 17, 18, 37, 74, 87, 234};
constexpr std::int32_t kC_5_6_17_18_37_74_87_235[] = {5, 6, 17, 18, 37, 74, 87, 235};
constexpr std::int32_t kC_5_6_17_18_37_87_262[] = {5, 6, 17, 18, 37, 87, 262};
// The only list in this family that reads 113, a coefficient set by the guarded formula s00095 in
// driver 5. It also needs 268 from s00250, which stands earlier in the same driver as its reader
// s00274.
constexpr std::int32_t kC_5_6_40_43_87_109_110_113_268[] = {5, 6, 40, 43, 87, 109, 110, 113, 268};
constexpr std::int32_t kC_5_6_37_87_109_110_268[] = {5, 6, 37, 87, 109, 110, 268};
constexpr std::int32_t kC_5_6_87_109_110_268[] = {5, 6, 87, 109, 110, 268};
constexpr std::int32_t kC_5_6_87_109_110[] = {5, 6, 87, 109, 110};
constexpr std::int32_t kC_5_6_37_87_109_110[] = {5, 6, 37, 87, 109, 110};
constexpr std::int32_t kC_17_18_43_87_109_110_133[] = {17, 18, 43, 87, 109, 110, 133};
constexpr std::int32_t kC_17_18_37_74_87_109_110_236[] = {17, 18, 37, 74, 87, 109, 110, 236};
constexpr std::int32_t kC_17_18_37_74_87_109_110_237[] = {17, 18, 37, 74, 87, 109, 110, 237};
constexpr std::int32_t kC_17_18_37_87_109_110[] = {17, 18, 37, 87, 109, 110};
constexpr std::int32_t kC_17_18_87_109_110[] = {17, 18, 87, 109, 110};
// First of twelve lists that differ only in the share they end with. For k from 0, result 303 + 5k
// reads share 134 + k; k = 4 gives 323 reading 138, as in s00305.
constexpr std::int32_t kC_43_87_109_110_134[] = {43, 87, 109, 110, 134};
// The two-member stage of the same twelve blocks. Results 304 + 5k and 305 + 5k read 238 + 2k and
// 239 + 2k, so k = 8 gives 344 reading 254 and 345 reading 255. The step is five on one side and
// two on the other, because a block has five results but takes over one earlier pair.
constexpr std::int32_t kC_37_74_87_109_110_238[] = {37, 74, 87, 109, 110, 238};
constexpr std::int32_t kC_37_74_87_109_110_239[] = {37, 74, 87, 109, 110, 239};
// The fourth and fifth rows of each block share this list and the next across all twelve blocks,
// since they read no block-specific coefficient. The results are 306 + 5k and 307 + 5k.
constexpr std::int32_t kC_37_87_109_110[] = {37, 87, 109, 110};
constexpr std::int32_t kC_87_109_110[] = {87, 109, 110};
constexpr std::int32_t kC_43_87_109_110_135[] = {43, 87, 109, 110, 135};
constexpr std::int32_t kC_37_74_87_109_110_240[] = {37, 74, 87, 109, 110, 240};
constexpr std::int32_t kC_37_74_87_109_110_241[] = {37, 74, 87, 109, 110, 241};
constexpr std::int32_t kC_43_87_109_110_136[] = {43, 87, 109, 110, 136};
constexpr std::int32_t kC_37_74_87_109_110_242[] = {37, 74, 87, 109, 110, 242};
constexpr std::int32_t kC_37_74_87_109_110_243[] = {37, 74, 87, 109, 110, 243};
constexpr std::int32_t kC_43_87_109_110_137[] = {43, 87, 109, 110, 137};
constexpr std::int32_t kC_37_74_87_109_110_244[] = {37, 74, 87, 109, 110, 244};
constexpr std::int32_t kC_37_74_87_109_110_245[] = {37, 74, 87, 109, 110, 245};
constexpr std::int32_t kC_43_87_109_110_138[] = {43, 87, 109, 110, 138};
constexpr std::int32_t kC_37_74_87_109_110_246[] = {37, 74, 87, 109, 110, 246};
constexpr std::int32_t kC_37_74_87_109_110_247[] = {37, 74, 87, 109, 110, 247};
constexpr std::int32_t kC_43_87_109_110_139[] = {43, 87, 109, 110, 139};
constexpr std::int32_t kC_37_74_87_109_110_248[] = {37, 74, 87, 109, 110, 248};
constexpr std::int32_t kC_37_74_87_109_110_249[] = {37, 74, 87, 109, 110, 249};
constexpr std::int32_t kC_43_87_109_110_140[] = {43, 87, 109, 110, 140};
constexpr std::int32_t kC_37_74_87_109_110_250[] = {37, 74, 87, 109, 110, 250};
constexpr std::int32_t kC_37_74_87_109_110_251[] = {37, 74, 87, 109, 110, 251};
constexpr std::int32_t kC_43_87_109_110_141[] = {43, 87, 109, 110, 141};
constexpr std::int32_t kC_37_74_87_109_110_252[] = {37, 74, 87, 109, 110, 252};
constexpr std::int32_t kC_37_74_87_109_110_253[] = {37, 74, 87, 109, 110, 253};
constexpr std::int32_t kC_43_87_109_110_142[] = {43, 87, 109, 110, 142};
constexpr std::int32_t kC_37_74_87_109_110_254[] = {37, 74, 87, 109, 110, 254};
constexpr std::int32_t kC_37_74_87_109_110_255[] = {37, 74, 87, 109, 110, 255};
constexpr std::int32_t kC_43_87_109_110_143[] = {43, 87, 109, 110, 143};
constexpr std::int32_t kC_37_74_87_109_110_256[] = {37, 74, 87, 109, 110, 256};
constexpr std::int32_t kC_37_74_87_109_110_257[] = {37, 74, 87, 109, 110, 257};
constexpr std::int32_t kC_43_87_109_110_144[] = {43, 87, 109, 110, 144};
constexpr std::int32_t kC_37_74_87_109_110_258[] = {37, 74, 87, 109, 110, 258};
constexpr std::int32_t kC_37_74_87_109_110_259[] = {37, 74, 87, 109, 110, 259};
constexpr std::int32_t kC_43_87_109_110_145[] = {43, 87, 109, 110, 145};
constexpr std::int32_t kC_37_74_87_109_110_260[] = {37, 74, 87, 109, 110, 260};
constexpr std::int32_t kC_37_74_87_109_110_261[] = {37, 74, 87, 109, 110, 261};
constexpr std::int32_t kC_46_47[] = {46, 47};
constexpr std::int32_t kC_46[] = {46};
// Links back to 288, written by s00270 in driver 10. The result 367 is in turn the last operand of
// s00352, so s00349 has to stay ahead of that row in driver 12.
constexpr std::int32_t kC_10_21_31_46_47_73_288[] = {10, 21, 31, 46, 47, 73, 288};
constexpr std::int32_t kC_10_21_31_46_47_73_289[] = {10, 21, 31, 46, 47, 73, 289};
constexpr std::int32_t kC_10_21[] = {10, 21};
constexpr std::int32_t kC_9_22_31_46_47_73_367[] = {9, 22, 31, 46, 47, 73, 367};
constexpr std::int32_t kC_9_22_31_46_47_73_368[] = {9, 22, 31, 46, 47, 73, 368};
constexpr std::int32_t kC_9_22_369[] = {9, 22, 369};
// Used twice, by s00355 for 373 and by s00357 for 375, with s00356 between them reading 85 in
// place of 84. Both 84 and 85 are final only once driver 3 has run.
constexpr std::int32_t kC_44_84[] = {44, 84};
constexpr std::int32_t kC_44_85[] = {44, 85};
constexpr std::int32_t kC_7_20_84[] = {7, 20, 84};
constexpr std::int32_t kC_7_20_31_85[] = {7, 20, 31, 85};
// This list and the two after it take 376, 377 and 378 one each. Those are the results of s00358
// to s00360, the three rows just before the readers s00361 to s00363.
constexpr std::int32_t kC_8_19_84_376[] = {8, 19, 84, 376};
constexpr std::int32_t kC_8_19_31_85_377[] = {8, 19, 31, 85, 377};
constexpr std::int32_t kC_8_19_84_378[] = {8, 19, 84, 378};

// Driver 8 has fifty rows, s00128 to s00177, all plain formulas with no data, set or guard rows
// among them. To check a row, work back from its statement number: 906 gives (906 - 616) / 2 =
// 145, so the routine is s00145 and the result 145 + 18 = 163, which must match both the name
// C00163 and the last field.
const StatementRow kM00008[] = {
    formula(872, "C00146", &s00128, kC_5_13_18_20_22, 146),
    formula(874, "C00147", &s00129, kC_17_19_21, 147),
    formula(876, "C00148", &s00130, kC_6_8_147, 148),
    formula(878, "C00149", &s00131, kC_23, 149),
    formula(880, "C00150", &s00132, kC_75, 150),
    formula(882, "C00151", &s00133, kC_24_146, 151),
    formula(884, "C00152", &s00134, kC_24, 152),
    formula(886, "C00153", &s00135, kC_24_89, 153),
    formula(888, "C00154", &s00136, kC_15_24, 154),
    formula(890, "C00155", &s00137, kC_24, 155),
    formula(892, "C00156", &s00138, kC_24_89, 156),
    formula(894, "C00157", &s00139, kC_23_25_89_103_153, 157),
    formula(896, "C00158", &s00140, kC_75_89_103, 158),
    formula(898, "C00159", &s00141, kC_25_89_103, 159),
    formula(900, "C00160", &s00142, kC_25_89_103_156, 160),
    formula(902, "C00161", &s00143, kC_25_89_103, 161),
    formula(904, "C00162", &s00144, kC_39, 162),
    formula(906, "C00163", &s00145, kC_31_52_74, 163),
    formula(908, "C00164", &s00146, kC_31_52_74, 164),
    formula(910, "C00165", &s00147, kC_6_7_9_17_31_74_151, 165),
    formula(912, "C00166", &s00148, kC_6_10_17_31_74_148, 166),
    formula(914, "C00167", &s00149, kC_17_18_31_74_110, 167),
    formula(916, "C00168", &s00150, kC_17_31_74_110, 168),
    formula(918, "C00169", &s00151, kC_110, 169),
    formula(920, "C00170", &s00152, kC_109, 170),
    formula(922, "C00171", &s00153, kC_43, 171),
    formula(924, "C00172", &s00154, kC_31_74_110, 172),
    formula(926, "C00173", &s00155, kC_31_74_110, 173),
    formula(928, "C00174", &s00156, kC_110, 174),
    formula(930, "C00175", &s00157, kC_109, 175),
    formula(932, "C00176", &s00158, kC_43, 176),
    formula(934, "C00177", &s00159, kC_31_74_110, 177),
    formula(936, "C00178", &s00160, kC_31_74_110, 178),
    formula(938, "C00179", &s00161, kC_110, 179),
    formula(940, "C00180", &s00162, kC_109, 180),
    formula(942, "C00181", &s00163, kC_43, 181),
    formula(944, "C00182", &s00164, kC_31_74_110, 182),
    formula(946, "C00183", &s00165, kC_31_74_110, 183),
    formula(948, "C00184", &s00166, kC_110, 184),
    formula(950, "C00185", &s00167, kC_109, 185),
    formula(952, "C00186", &s00168, kC_43, 186),
    formula(954, "C00187", &s00169, kC_31_74_110, 187),
    formula(956, "C00188", &s00170, kC_31_74_110, 188),
    formula(958, "C00189", &s00171, kC_110, 189),
    formula(960, "C00190", &s00172, kC_109, 190),
    formula(962, "C00191", &s00173, kC_43, 191),
    formula(964, "C00192", &s00174, kC_31_74_110, 192),
    formula(966, "C00193", &s00175, kC_31_74_110, 193),
    formula(968, "C00194", &s00176, kC_110, 194),
    formula(970, "C00195", &s00177, kC_109, 195),
};

// Fifty rows again, s00178 to s00227. The table begins inside a five-row block: C00194 and C00195
// close driver 8 and C00196 to C00198 stand here. The later rows, from s00216 on, read pairs that
// driver 8 wrote, such as 165 to 168.
const StatementRow kM00009[] = {
    formula(972, "C00196", &s00178, kC_43, 196),
    formula(974, "C00197", &s00179, kC_31_74_110, 197),
    formula(976, "C00198", &s00180, kC_31_74_110, 198),
    formula(978, "C00199", &s00181, kC_110, 199),
    formula(980, "C00200", &s00182, kC_109, 200),
    formula(982, "C00201", &s00183, kC_43, 201),
    formula(984, "C00202", &s00184, kC_31_74_110, 202),
    formula(986, "C00203", &s00185, kC_31_74_110, 203),
    formula(988, "C00204", &s00186, kC_110, 204),
    formula(990, "C00205", &s00187, kC_109, 205),
    formula(992, "C00206", &s00188, kC_43, 206),
    formula(994, "C00207", &s00189, kC_31_74_110, 207),
    formula(996, "C00208", &s00190, kC_31_74_110, 208),
    formula(998, "C00209", &s00191, kC_110, 209),
    formula(1000, "C00210", &s00192, kC_109, 210),
    formula(1002, "C00211", &s00193, kC_43, 211),
    formula(1004, "C00212", &s00194, kC_31_74_110, 212),
    formula(1006, "C00213", &s00195, kC_31_74_110, 213),
    formula(1008, "C00214", &s00196, kC_110, 214),
    formula(1010, "C00215", &s00197, kC_109, 215),
    formula(1012, "C00216", &s00198, kC_43, 216),
    formula(1014, "C00217", &s00199, kC_31_74_110, 217),
    formula(1016, "C00218", &s00200, kC_31_74_110, 218),
    formula(1018, "C00219", &s00201, kC_110, 219),
    formula(1020, "C00220", &s00202, kC_109, 220),
    formula(1022, "C00221", &s00203, kC_43, 221),
    formula(1024, "C00222", &s00204, kC_31_74_110, 222),
    formula(1026, "C00223", &s00205, kC_31_74_110, 223),
    formula(1028, "C00224", &s00206, kC_110, 224),
    formula(1030, "C00225", &s00207, kC_109, 225),
    formula(1032, "C00226", &s00208, kC_43, 226),
    formula(1034, "C00227", &s00209, kC_31_74_110, 227),
    formula(1036, "C00228", &s00210, kC_31_74_110, 228),
    formula(1038, "C00229", &s00211, kC_110, 229),
    formula(1040, "C00230", &s00212, kC_109, 230),
    formula(1042, "C00231", &s00213, kC_43, 231),
    formula(1044, "C00232", &s00214, kC_31_49_74, 232),
    formula(1046, "C00233", &s00215, kC_31_49_74, 233),
    formula(1048, "C00234", &s00216, kC_5_18_31_74_165, 234),
    formula(1050, "C00235", &s00217, kC_5_18_31_74_166, 235),
    formula(1052, "C00236", &s00218, kC_18_31_74_109_167, 236),
    formula(1054, "C00237", &s00219, kC_18_31_74_109_168, 237),
    formula(1056, "C00238", &s00220, kC_31_74_109_172, 238),
    formula(1058, "C00239", &s00221, kC_31_74_109_173, 239),
    formula(1060, "C00240", &s00222, kC_31_74_109_177, 240),
    formula(1062, "C00241", &s00223, kC_31_74_109_178, 241),
    formula(1064, "C00242", &s00224, kC_31_74_109_182, 242),
    formula(1066, "C00243", &s00225, kC_31_74_109_183, 243),
    formula(1068, "C00244", &s00226, kC_31_74_109_187, 244),
    formula(1070, "C00245", &s00227, kC_31_74_109_188, 245),
};

// Rows s00228 to s00277. The first two read 192 and 193 from driver 8 and the next two 197 and 198
// from driver 9, so both drivers must have finished. The rows that both read 262 and write 287 to
// 291 follow s00244, which writes it in this same table.
const StatementRow kM00010[] = {
    formula(1072, "C00246", &s00228, kC_31_74_109_192, 246),
    formula(1074, "C00247", &s00229, kC_31_74_109_193, 247),
    formula(1076, "C00248", &s00230, kC_31_74_109_197, 248),
    formula(1078, "C00249", &s00231, kC_31_74_109_198, 249),
    formula(1080, "C00250", &s00232, kC_31_74_109_202, 250),
    formula(1082, "C00251", &s00233, kC_31_74_109_203, 251),
    formula(1084, "C00252", &s00234, kC_31_74_109_207, 252),
    formula(1086, "C00253", &s00235, kC_31_74_109_208, 253),
    formula(1088, "C00254", &s00236, kC_31_74_109_212, 254),
    formula(1090, "C00255", &s00237, kC_31_74_109_213, 255),
    formula(1092, "C00256", &s00238, kC_31_74_109_217, 256),
    formula(1094, "C00257", &s00239, kC_31_74_109_218, 257),
    formula(1096, "C00258", &s00240, kC_31_74_109_222, 258),
    formula(1098, "C00259", &s00241, kC_31_74_109_223, 259),
    formula(1100, "C00260", &s00242, kC_31_74_109_227, 260),
    formula(1102, "C00261", &s00243, kC_31_74_109_228, 261),
    formula(1104, "C00262", &s00244, kC_16_39_86, 262),
    formula(1106, "C00263", &s00245, kC_16_33_39_71_86, 263),
    formula(1108, "C00264", &s00246, kC_16_33_39_71_86, 264),
    formula(1110, "C00265", &s00247, kC_86_107_108, 265),
    formula(1112, "C00266", &s00248, kC_33_71_86_107_108, 266),
    formula(1114, "C00267", &s00249, kC_33_71_86_107_108, 267),
    formula(1116, "C00268", &s00250, kC_39_86_108, 268),
    formula(1118, "C00269", &s00251, kC_33_39_71_86_108, 269),
    formula(1120, "C00270", &s00252, kC_33_39_71_86_108, 270),
    formula(1122, "C00271", &s00253, kC_39_86_108, 271),
    formula(1124, "C00272", &s00254, kC_33_39_71_86_108, 272),
    formula(1126, "C00273", &s00255, kC_33_39_71_86_108, 273),
    formula(1128, "C00274", &s00256, kC_39_86_108, 274),
    formula(1130, "C00275", &s00257, kC_33_39_71_86_108, 275),
    formula(1132, "C00276", &s00258, kC_33_39_71_86_108, 276),
    formula(1134, "C00277", &s00259, kC_39_86_108, 277),
    formula(1136, "C00278", &s00260, kC_33_39_71_86_108, 278),
    formula(1138, "C00279", &s00261, kC_33_39_71_86_108, 279),
    formula(1140, "C00280", &s00262, kC_39_86_108, 280),
    formula(1142, "C00281", &s00263, kC_33_39_71_86_108, 281),
    formula(1144, "C00282", &s00264, kC_33_39_71_86_108, 282),
    formula(1146, "C00283", &s00265, kC_37_52_74_87_163, 283),
    formula(1148, "C00284", &s00266, kC_37_52_74_87_164, 284),
    formula(1150, "C00285", &s00267, kC_37_49_74_87_232, 285),
    formula(1152, "C00286", &s00268, kC_37_49_74_87_233, 286),
    formula(1154, "C00287", &s00269, kC_5_6_17_18_87_262, 287),
    formula(1156, "C00288", &s00270, kC_5_6_17_18_37_74_87_234, 288),
    formula(1158, "C00289", &s00271, kC_5_6_17_18_37_74_87_235, 289),
    formula(1160, "C00290", &s00272, kC_5_6_17_18_37_87_262, 290),
    formula(1162, "C00291", &s00273, kC_5_6_17_18_87_262, 291),
    formula(1164, "C00292", &s00274, kC_5_6_40_43_87_109_110_113_268, 292),
    formula(1166, "C00293", &s00275, kC_5_6_37_87_109_110_268, 293),
    formula(1168, "C00294", &s00276, kC_5_6_87_109_110_268, 294),
    formula(1170, "C00295", &s00277, kC_5_6_87_109_110, 295),
};

// Rows s00278 to s00327. Shares 133 to 142 come from driver 7, and the pairs 236 to 255 from
// drivers 9 and 10. The table ends after the third row of a block: C00343 to C00345 are here, and
// C00346 and C00347 open driver 12.
const StatementRow kM00011[] = {
    formula(1172, "C00296", &s00278, kC_5_6_37_87_109_110, 296),
    formula(1174, "C00297", &s00279, kC_5_6_87_109_110, 297),
    formula(1176, "C00298", &s00280, kC_17_18_43_87_109_110_133, 298),
    formula(1178, "C00299", &s00281, kC_17_18_37_74_87_109_110_236, 299),
    formula(1180, "C00300", &s00282, kC_17_18_37_74_87_109_110_237, 300),
    formula(1182, "C00301", &s00283, kC_17_18_37_87_109_110, 301),
    formula(1184, "C00302", &s00284, kC_17_18_87_109_110, 302),
    formula(1186, "C00303", &s00285, kC_43_87_109_110_134, 303),
    formula(1188, "C00304", &s00286, kC_37_74_87_109_110_238, 304),
    formula(1190, "C00305", &s00287, kC_37_74_87_109_110_239, 305),
    formula(1192, "C00306", &s00288, kC_37_87_109_110, 306),
    formula(1194, "C00307", &s00289, kC_87_109_110, 307),
    formula(1196, "C00308", &s00290, kC_43_87_109_110_135, 308),
    formula(1198, "C00309", &s00291, kC_37_74_87_109_110_240, 309),
    formula(1200, "C00310", &s00292, kC_37_74_87_109_110_241, 310),
    formula(1202, "C00311", &s00293, kC_37_87_109_110, 311),
    formula(1204, "C00312", &s00294, kC_87_109_110, 312),
    formula(1206, "C00313", &s00295, kC_43_87_109_110_136, 313),
    formula(1208, "C00314", &s00296, kC_37_74_87_109_110_242, 314),
    formula(1210, "C00315", &s00297, kC_37_74_87_109_110_243, 315),
    formula(1212, "C00316", &s00298, kC_37_87_109_110, 316),
    formula(1214, "C00317", &s00299, kC_87_109_110, 317),
    formula(1216, "C00318", &s00300, kC_43_87_109_110_137, 318),
    formula(1218, "C00319", &s00301, kC_37_74_87_109_110_244, 319),
    formula(1220, "C00320", &s00302, kC_37_74_87_109_110_245, 320),
    formula(1222, "C00321", &s00303, kC_37_87_109_110, 321),
    formula(1224, "C00322", &s00304, kC_87_109_110, 322),
    formula(1226, "C00323", &s00305, kC_43_87_109_110_138, 323),
    formula(1228, "C00324", &s00306, kC_37_74_87_109_110_246, 324),
    formula(1230, "C00325", &s00307, kC_37_74_87_109_110_247, 325),
    formula(1232, "C00326", &s00308, kC_37_87_109_110, 326),
    formula(1234, "C00327", &s00309, kC_87_109_110, 327),
    formula(1236, "C00328", &s00310, kC_43_87_109_110_139, 328),
    formula(1238, "C00329", &s00311, kC_37_74_87_109_110_248, 329),
    formula(1240, "C00330", &s00312, kC_37_74_87_109_110_249, 330),
    formula(1242, "C00331", &s00313, kC_37_87_109_110, 331),
    formula(1244, "C00332", &s00314, kC_87_109_110, 332),
    formula(1246, "C00333", &s00315, kC_43_87_109_110_140, 333),
    formula(1248, "C00334", &s00316, kC_37_74_87_109_110_250, 334),
    formula(1250, "C00335", &s00317, kC_37_74_87_109_110_251, 335),
    formula(1252, "C00336", &s00318, kC_37_87_109_110, 336),
    formula(1254, "C00337", &s00319, kC_87_109_110, 337),
    formula(1256, "C00338", &s00320, kC_43_87_109_110_141, 338),
    formula(1258, "C00339", &s00321, kC_37_74_87_109_110_252, 339),
    formula(1260, "C00340", &s00322, kC_37_74_87_109_110_253, 340),
    formula(1262, "C00341", &s00323, kC_37_87_109_110, 341),
    formula(1264, "C00342", &s00324, kC_87_109_110, 342),
    formula(1266, "C00343", &s00325, kC_43_87_109_110_142, 343),
    formula(1268, "C00344", &s00326, kC_37_74_87_109_110_254, 344),
    formula(1270, "C00345", &s00327, kC_37_74_87_109_110_255, 345),
};

// The remaining 36 rows, s00328 to s00363, ending with statement 2 * 363 + 616 = 1342 and result
// 363 + 18 = 381. From s00345 on the block pattern stops, and several rows read results written a
// few rows earlier in this table, so these are the most sensitive to reordering.
const StatementRow kM00012[] = {
    formula(1272, "C00346", &s00328, kC_37_87_109_110, 346),
    formula(1274, "C00347", &s00329, kC_87_109_110, 347),
    formula(1276, "C00348", &s00330, kC_43_87_109_110_143, 348),
    formula(1278, "C00349", &s00331, kC_37_74_87_109_110_256, 349),
    formula(1280, "C00350", &s00332, kC_37_74_87_109_110_257, 350),
    formula(1282, "C00351", &s00333, kC_37_87_109_110, 351),
    formula(1284, "C00352", &s00334, kC_87_109_110, 352),
    formula(1286, "C00353", &s00335, kC_43_87_109_110_144, 353),
    formula(1288, "C00354", &s00336, kC_37_74_87_109_110_258, 354),
    formula(1290, "C00355", &s00337, kC_37_74_87_109_110_259, 355),
    formula(1292, "C00356", &s00338, kC_37_87_109_110, 356),
    formula(1294, "C00357", &s00339, kC_87_109_110, 357),
    formula(1296, "C00358", &s00340, kC_43_87_109_110_145, 358),
    formula(1298, "C00359", &s00341, kC_37_74_87_109_110_260, 359),
    formula(1300, "C00360", &s00342, kC_37_74_87_109_110_261, 360),
    formula(1302, "C00361", &s00343, kC_37_87_109_110, 361),
    formula(1304, "C00362", &s00344, kC_87_109_110, 362),
    formula(1306, "C00363", &s00345, kC_46_47, 363),
    formula(1308, "C00364", &s00346, kC_46, 364),
    formula(1310, "C00365", &s00347, kC_46_47, 365),
    formula(1312, "C00366", &s00348, kC_46, 366),
    formula(1314, "C00367", &s00349, kC_10_21_31_46_47_73_288, 367),
    formula(1316, "C00368", &s00350, kC_10_21_31_46_47_73_289, 368),
    formula(1318, "C00369", &s00351, kC_10_21, 369),
    formula(1320, "C00370", &s00352, kC_9_22_31_46_47_73_367, 370),
    formula(1322, "C00371", &s00353, kC_9_22_31_46_47_73_368, 371),
    formula(1324, "C00372", &s00354, kC_9_22_369, 372),
    formula(1326, "C00373", &s00355, kC_44_84, 373),
    formula(1328, "C00374", &s00356, kC_44_85, 374),
    formula(1330, "C00375", &s00357, kC_44_84, 375),
    formula(1332, "C00376", &s00358, kC_7_20_84, 376),
    formula(1334, "C00377", &s00359, kC_7_20_31_85, 377),
    formula(1336, "C00378", &s00360, kC_7_20_84, 378),
    formula(1338, "C00379", &s00361, kC_8_19_84_376, 379),
    formula(1340, "C00380", &s00362, kC_8_19_31_85_377, 380),
    formula(1342, "C00381", &s00363, kC_8_19_84_378, 381),
};

// The position in this array selects the table: entry k is driver k + 1, which is how run<0> comes
// to mean M00001. The array is a named object at namespace scope because it is passed as a
// template argument below. The benchmark also numbers routines by walking tables and rows in this
// order, so a moved or dropped formula row shifts the tags it prints after that point.
const std::array<driver::DriverTable, 12> kTables{{
    {"M00001", kM00001},
    {"M00002", kM00002},
    {"M00003", kM00003},
    {"M00004", kM00004},
    {"M00005", kM00005},
    {"M00006", kM00006},
    {"M00007", kM00007},
    {"M00008", kM00008},
    {"M00009", kM00009},
    {"M00010", kM00010},
    {"M00011", kM00011},
    {"M00012", kM00012},
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

using EquationDriver = driver::GroupDriver<driver::EquationArguments>;

// Makes a list entry out of an equation table. The table function is a template parameter, not an
// ordinary argument, so the lambda needs no capture and each table gets a function of its own.
template <const driver::EquationDriver& (*Table)()>
EquationDriver built(std::string_view tag)
{
    // The tags passed in are string literals, which last for the whole program, so the view stays
    // valid for as long as an entry is kept.
    return {tag, [](driver::EquationArguments& args, services::ErrMsg& err) {
                // Table() and storage() are called when the driver runs, not when the list is
                // built, so making the list neither asks for an equation table nor touches the
                // arrays. Errors go to the caller through err; nothing is checked here.
                driver::runEquationDriver(Table(), storage(), args, err);
            }};
}

}  // namespace

// Gives read access to the rows without running them. The benchmark uses it to find each formula
// row and call its routine directly.
const std::array<driver::DriverTable, 12>& driverTables() { return kTables; }

// The index passed to run is one less than the number in the name, here and in the functions
// below, because kTables counts from 0. A mismatch would still compile and would run another
// driver's rows.
void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }
void m00006(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<5>(args, err); }
void m00007(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<6>(args, err); }
void m00008(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<7>(args, err); }
void m00009(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<8>(args, err); }
void m00010(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<9>(args, err); }
void m00011(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<10>(args, err); }
// The highest index, 11, is the last entry of kTables; a further driver needs a table entry and a
// larger array size as well as a function here.
void m00012(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<11>(args, err); }

// Callers pair these entries by position with the twelve drivers. The benchmark, for instance,
// copies the list, wraps each entry's run in a timer and calls drivers()[k] from inside, so the
// order has to stay that of the tables.
const std::array<driver::DriverEntry, 12>& drivers() { return Drivers::entries(); }

// The tags go on from the twelve statement drivers, M00013 to M00026, but these entries take
// EquationArguments and so form a list apart from drivers().
const std::array<driver::GroupDriver<driver::EquationArguments>, 14>& equationDrivers()
{
    // Built on the first call and kept afterwards; the language guarantees that this happens once
    // even if several threads arrive together. The tag and the table function in each line must
    // carry the same number, since nothing ties them together but the text. The size is repeated
    // in the return type, and a change to one alone does not compile.
    static const std::array<EquationDriver, 14> list{{
        built<&m00013Table>("M00013"),
        built<&m00014Table>("M00014"),
        built<&m00015Table>("M00015"),
        built<&m00016Table>("M00016"),
        built<&m00017Table>("M00017"),
        built<&m00018Table>("M00018"),
        built<&m00019Table>("M00019"),
        built<&m00020Table>("M00020"),
        built<&m00021Table>("M00021"),
        built<&m00022Table>("M00022"),
        built<&m00023Table>("M00023"),
        built<&m00024Table>("M00024"),
        built<&m00025Table>("M00025"),
        built<&m00026Table>("M00026"),
    }};
    // Returning a reference is sound because the list is static: it outlives the call, and later
    // calls give the same object.
    return list;
}

// ---- The backsolve and update groups ----

const std::array<driver::GroupDriver<driver::BacksolveArguments>, 1>& backsolveDrivers()
{
    // A list of one, so that this group has the same shape as the others and can be walked in the
    // same way. The three opening braces are for std::array, the built-in array inside it and the
    // single entry. The function pointer is stored directly, with no need for built, as m00027 is
    // itself a driver.
    static const std::array<driver::GroupDriver<driver::BacksolveArguments>, 1> list{{{"M00027", &m00027}}};
    return list;
}

// The three update drivers follow the backsolve driver in numbering and take UpdateArguments.
const std::array<driver::GroupDriver<driver::UpdateArguments>, 3>& updateDrivers()
{
    // The entries point straight at the driver functions, and their order is the one a caller sees
    // when walking the list. As with the equation list, the size stands in both the return type
    // and here.
    static const std::array<driver::GroupDriver<driver::UpdateArguments>, 3> list{{
        {"M00028", &m00028},
        {"M00029", &m00029},
        {"M00030", &m00030},
    }};
    return list;
}

}  // namespace korvane
