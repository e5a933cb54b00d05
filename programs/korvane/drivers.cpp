#include "programs/korvane/drivers.hpp"

#include "programs/korvane/routines.hpp"
#include "programs/korvane/storage.hpp"

namespace korvane {

namespace {

using driver::formula;
using driver::rangeCheck;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number; the one it
// writes is the row's last field.
constexpr std::int32_t kReads_14[] = {14};
constexpr std::int32_t kReads_3[] = {3};
constexpr std::int32_t kReads_5_6[] = {5, 6};
constexpr std::int32_t kReads_2[] = {2};
constexpr std::int32_t kReads_39[] = {39};
constexpr std::int32_t kReads_18_20_22[] = {18, 20, 22};
constexpr std::int32_t kReads_17_19_21[] = {17, 19, 21};
constexpr std::int32_t kReads_16[] = {16};
constexpr std::int32_t kReads_13_15_41[] = {13, 15, 41};
constexpr std::int32_t kReads_40[] = {40};
constexpr std::int32_t kReads_7_8[] = {7, 8};
constexpr std::int32_t kReads_44[] = {44};
constexpr std::int32_t kReads_9_10[] = {9, 10};
constexpr std::int32_t kReads_46[] = {46};
constexpr std::int32_t kReads_4_44_46[] = {4, 44, 46};
constexpr std::int32_t kReads_48[] = {48};
constexpr std::int32_t kReads_18_41[] = {18, 41};
constexpr std::int32_t kReads_20_41[] = {20, 41};
constexpr std::int32_t kReads_22_41[] = {22, 41};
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
constexpr std::int32_t kReads_15_24_41_68[] = {15, 24, 41, 68};
constexpr std::int32_t kReads_69[] = {69};
constexpr std::int32_t kReads_8_44[] = {8, 44};
constexpr std::int32_t kReads_10_46[] = {10, 46};
constexpr std::int32_t kReads_6_39[] = {6, 39};
constexpr std::int32_t kReads_23[] = {23};
constexpr std::int32_t kReads_11_57_58[] = {11, 57, 58};
constexpr std::int32_t kReads_15_24_25_40_44_46[] = {15, 24, 25, 40, 44, 46};
constexpr std::int32_t kReads_29[] = {29};
constexpr std::int32_t kReads_76_81[] = {76, 81};
constexpr std::int32_t kReads_76_82[] = {76, 82};
constexpr std::int32_t kReads_30_76_81[] = {30, 76, 81};
constexpr std::int32_t kReads_76_82_84[] = {76, 82, 84};
constexpr std::int32_t kReads_24[] = {24};
constexpr std::int32_t kReads_39_40[] = {39, 40};
constexpr std::int32_t kReadsSurplus[] = {4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 39, 40, 43, 44, 46};
constexpr std::int32_t kReads_92[] = {92};
constexpr std::int32_t kReads_93_96[] = {93, 96};
constexpr std::int32_t kReads_92_97[] = {92, 97};
constexpr std::int32_t kReads_95_96[] = {95, 96};
constexpr std::int32_t kReads_14_94[] = {14, 94};
constexpr std::int32_t kReads_92_93[] = {92, 93};
constexpr std::int32_t kReads_93_97_100[] = {93, 97, 100};
constexpr std::int32_t kReads_24_93[] = {24, 93};
constexpr std::int32_t kReads_24_102[] = {24, 102};
constexpr std::int32_t kReads_93_102[] = {93, 102};
constexpr std::int32_t kReads_43_107_108[] = {43, 107, 108};
constexpr std::int32_t kReadsTaxSct[] = {5, 6, 16, 39, 40, 43, 108, 109, 110};
constexpr std::int32_t kReadsShareSct[] = {5, 6, 39, 40, 43, 108, 109, 110};
constexpr std::int32_t kReads_43_108[] = {43, 108};
constexpr std::int32_t kReads_17_18_43_109_110[] = {17, 18, 43, 109, 110};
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

const std::array<driver::DriverTable, 7> kTables{{
    {"M00001", kM00001},
    {"M00002", kM00002},
    {"M00003", kM00003},
    {"M00004", kM00004},
    {"M00005", kM00005},
    {"M00006", kM00006},
    {"M00007", kM00007},
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

}  // namespace

const std::array<driver::DriverTable, 7>& driverTables() { return kTables; }

void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }
void m00006(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<5>(args, err); }
void m00007(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<6>(args, err); }

const std::array<driver::DriverEntry, 7>& drivers() { return Drivers::entries(); }

}  // namespace korvane
