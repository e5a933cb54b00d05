#include "programs/tessaly/drivers.hpp"

#include <span>

#include "programs/tessaly/firstdriver.hpp"
#include "programs/tessaly/routines.hpp"
#include "programs/tessaly/storage.hpp"

namespace tessaly {

namespace {

using driver::formula;
using driver::setFormula;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number (the one it
// writes is the row's last field).
constexpr std::int32_t kOps_8[] = {8};
constexpr std::int32_t kOps_17[] = {17};
constexpr std::int32_t kOps_18[] = {18};
constexpr std::int32_t kOps_21[] = {21};
constexpr std::int32_t kOps_25[] = {25};
constexpr std::int32_t kOps_26[] = {26};
constexpr std::int32_t kOps_27[] = {27};
constexpr std::int32_t kOps_29[] = {29};
constexpr std::int32_t kOps_30[] = {30};
constexpr std::int32_t kOps_31[] = {31};
constexpr std::int32_t kOps_33[] = {33};
constexpr std::int32_t kOps_34[] = {34};
constexpr std::int32_t kOps_35[] = {35};
constexpr std::int32_t kOps_36[] = {36};
constexpr std::int32_t kOps_37[] = {37};
constexpr std::int32_t kOps_38[] = {38};
constexpr std::int32_t kOps_48[] = {48};
constexpr std::int32_t kOps_50[] = {50};
constexpr std::int32_t kOps_52[] = {52};
constexpr std::int32_t kOps_54[] = {54};
constexpr std::int32_t kOps_58[] = {58};
constexpr std::int32_t kOps_65[] = {65};
constexpr std::int32_t kOps_85[] = {85};
constexpr std::int32_t kOps_107[] = {107};
constexpr std::int32_t kOps_111[] = {111};
constexpr std::int32_t kOps_112[] = {112};
constexpr std::int32_t kOps_113[] = {113};
constexpr std::int32_t kOps_125[] = {125};
constexpr std::int32_t kOps_126[] = {126};
constexpr std::int32_t kOps_127[] = {127};
constexpr std::int32_t kOps_129[] = {129};
constexpr std::int32_t kOps_136[] = {136};
constexpr std::int32_t kOps_144[] = {144};
constexpr std::int32_t kOps_161[] = {161};
constexpr std::int32_t kOps_8_38[] = {8, 38};
constexpr std::int32_t kOps_9_10[] = {9, 10};
constexpr std::int32_t kOps_9_11[] = {9, 11};
constexpr std::int32_t kOps_10_32[] = {10, 32};
constexpr std::int32_t kOps_11_12[] = {11, 12};
constexpr std::int32_t kOps_11_34[] = {11, 34};
constexpr std::int32_t kOps_12_120[] = {12, 120};
constexpr std::int32_t kOps_13_14[] = {13, 14};
constexpr std::int32_t kOps_13_15[] = {13, 15};
constexpr std::int32_t kOps_14_32[] = {14, 32};
constexpr std::int32_t kOps_15_16[] = {15, 16};
constexpr std::int32_t kOps_15_36[] = {15, 36};
constexpr std::int32_t kOps_16_120[] = {16, 120};
constexpr std::int32_t kOps_19_20[] = {19, 20};
constexpr std::int32_t kOps_19_23[] = {19, 23};
constexpr std::int32_t kOps_20_22[] = {20, 22};
constexpr std::int32_t kOps_20_30[] = {20, 30};
constexpr std::int32_t kOps_21_30[] = {21, 30};
constexpr std::int32_t kOps_21_33[] = {21, 33};
constexpr std::int32_t kOps_22_120[] = {22, 120};
constexpr std::int32_t kOps_23_32[] = {23, 32};
constexpr std::int32_t kOps_24_31[] = {24, 31};
constexpr std::int32_t kOps_24_33[] = {24, 33};
constexpr std::int32_t kOps_25_26[] = {25, 26};
constexpr std::int32_t kOps_27_28[] = {27, 28};
constexpr std::int32_t kOps_27_29[] = {27, 29};
constexpr std::int32_t kOps_27_86[] = {27, 86};
constexpr std::int32_t kOps_27_95[] = {27, 95};
constexpr std::int32_t kOps_27_160[] = {27, 160};
constexpr std::int32_t kOps_27_161[] = {27, 161};
constexpr std::int32_t kOps_28_32[] = {28, 32};
constexpr std::int32_t kOps_28_33[] = {28, 33};
constexpr std::int32_t kOps_29_33[] = {29, 33};
constexpr std::int32_t kOps_29_88[] = {29, 88};
constexpr std::int32_t kOps_30_73[] = {30, 73};
constexpr std::int32_t kOps_31_33[] = {31, 33};
constexpr std::int32_t kOps_32_33[] = {32, 33};
constexpr std::int32_t kOps_35_38[] = {35, 38};
constexpr std::int32_t kOps_37_38[] = {37, 38};
constexpr std::int32_t kOps_39_40[] = {39, 40};
constexpr std::int32_t kOps_42_43[] = {42, 43};
constexpr std::int32_t kOps_45_46[] = {45, 46};
constexpr std::int32_t kOps_60_61[] = {60, 61};
constexpr std::int32_t kOps_60_66[] = {60, 66};
constexpr std::int32_t kOps_61_146[] = {61, 146};
constexpr std::int32_t kOps_73_74[] = {73, 74};
constexpr std::int32_t kOps_85_86[] = {85, 86};
constexpr std::int32_t kOps_85_87[] = {85, 87};
constexpr std::int32_t kOps_86_90[] = {86, 90};
constexpr std::int32_t kOps_86_95[] = {86, 95};
constexpr std::int32_t kOps_89_90[] = {89, 90};
constexpr std::int32_t kOps_99_107[] = {99, 107};
constexpr std::int32_t kOps_100_107[] = {100, 107};
constexpr std::int32_t kOps_126_128[] = {126, 128};
constexpr std::int32_t kOps_140_150[] = {140, 150};
constexpr std::int32_t kOps_140_151[] = {140, 151};
constexpr std::int32_t kOps_140_152[] = {140, 152};
constexpr std::int32_t kOps_144_145[] = {144, 145};
constexpr std::int32_t kOps_160_161[] = {160, 161};
constexpr std::int32_t kOps_161_162[] = {161, 162};
constexpr std::int32_t kOps_8_35_37[] = {8, 35, 37};
constexpr std::int32_t kOps_10_14_23[] = {10, 14, 23};
constexpr std::int32_t kOps_12_16_22[] = {12, 16, 22};
constexpr std::int32_t kOps_27_32_135[] = {27, 32, 135};
constexpr std::int32_t kOps_28_29_32[] = {28, 29, 32};
constexpr std::int32_t kOps_30_34_36[] = {30, 34, 36};
constexpr std::int32_t kOps_57_58_78[] = {57, 58, 78};
constexpr std::int32_t kOps_60_61_62[] = {60, 61, 62};
constexpr std::int32_t kOps_60_61_66[] = {60, 61, 66};
constexpr std::int32_t kOps_60_67_68[] = {60, 67, 68};
constexpr std::int32_t kOps_61_66_146[] = {61, 66, 146};
constexpr std::int32_t kOps_61_146_148[] = {61, 146, 148};
constexpr std::int32_t kOps_62_98_107[] = {62, 98, 107};
constexpr std::int32_t kOps_86_87_93[] = {86, 87, 93};
constexpr std::int32_t kOps_27_29_32_135[] = {27, 29, 32, 135};
constexpr std::int32_t kOps_38_107_140_156[] = {38, 107, 140, 156};
constexpr std::int32_t kOps_62_98_99_100_106[] = {62, 98, 99, 100, 106};
constexpr std::int32_t kOps_26_27_29_31_34_36[] = {26, 27, 29, 31, 34, 36};
constexpr std::int32_t kOps_41_44_47_49_51_53_55[] = {41, 44, 47, 49, 51, 53, 55};
constexpr std::int32_t kOps_2_3_4[] = {2, 3, 4};
constexpr std::int32_t kOps_2_5_6[] = {2, 5, 6};
constexpr std::span<const std::int32_t> kOps_none{};

// Driver 1: the declarations of 387 coefficients, sets and subsets 1 to
// 14, the set sizes and the assertions on them, ENDWS_COMM from the flags
// of c00007, and the reads of the base data.
const StatementRow kM00001[] = {
    D(1), D(2), D(3), D(4), D(5), D(6), D(59), D(82), D(90), D(93), D(130), D(133), DATA, SET, D(8), D(24), D(35),
    D(37), D(38), D(41), D(44), D(47), D(49), D(51), D(53), D(55), D(57), D(58), D(62), D(78), D(79), D(80), D(81),
    D(89), D(98), D(99), D(100), D(101), D(104), D(105), D(106), D(107), D(108), D(109), D(110), D(111), D(112),
    D(113), D(126), D(128), D(129), D(131), D(139), D(140), D(141), D(142), D(143), D(145), D(148), D(150), D(151),
    D(152), D(153), D(154), D(155), D(156), D(157), D(162), D(174), D(179), D(182), D(183), D(186), D(187), D(188),
    D(190), D(191), D(193), D(194), D(197), D(198), D(200), D(201), D(203), D(204), D(206), D(208), D(209), D(210),
    D(211), D(215), D(218), D(221), D(236), D(246), D(249), D(254), D(256), D(260), D(268), D(271), D(277), D(282),
    D(292), D(294), D(297), D(302), D(304), D(307), D(315), D(317), D(320), D(350), D(363), D(364), D(367), D(368),
    D(375), D(376), D(380), D(381), D(385), D(386), SET, D(9), D(10), D(11), D(12), D(13), D(14), D(15), D(16),
    D(25), D(26), D(27), D(28), D(32), D(34), D(36), D(39), D(40), D(42), D(43), D(52), D(54), D(56), D(60), D(61),
    D(63), D(64), D(65), D(66), D(67), D(68), D(69), D(70), D(83), D(84), D(86), D(95), D(96), D(97), D(115),
    D(116), D(117), D(119), D(120), D(122), D(123), D(125), D(127), D(132), D(134), D(135), D(136), D(137), D(138),
    D(144), D(146), D(147), D(149), D(159), D(161), D(163), D(164), D(166), D(168), D(169), D(175), D(176), D(177),
    D(178), D(180), D(181), D(184), D(185), D(189), D(192), D(195), D(196), D(199), D(202), D(205), D(213), D(216),
    D(219), D(223), D(224), D(225), D(226), D(227), D(228), D(229), D(230), D(231), D(232), D(237), D(238), D(239),
    D(240), D(241), D(242), D(247), D(250), D(251), D(257), D(258), D(261), D(262), D(263), D(335), D(336), D(337),
    D(338), D(339), D(340), D(341), D(346), D(347), D(348), D(349), D(355), D(360), D(362), D(366), D(370), D(372),
    D(374), D(379), D(384), D(389), SET, D(29), D(85), D(87), D(88), D(91), D(92), D(94), D(118), D(158), D(160),
    D(165), D(167), D(342), D(343), D(351), D(352), D(356), D(357), D(358), D(359), D(361), D(365), D(369), D(371),
    D(373), D(377), D(378), D(382), D(383), D(387), D(388), D(390), subset(1, 3), SET, D(344), D(345), D(353),
    D(354), subset(2, 4), SET, SET, D(7), D(17), D(74), D(103), D(266), D(269), D(278), D(295), D(305), D(309),
    D(310), D(311), D(312), D(313), D(318), D(322), D(323), D(324), D(325), D(326), SET, D(18), D(19), D(20), D(21),
    D(22), D(23), D(45), D(46), D(48), D(71), D(72), D(73), D(75), D(76), D(102), D(114), D(121), D(170), D(207),
    D(212), D(214), D(217), D(220), D(222), D(233), D(234), D(235), D(243), D(244), D(245), D(248), D(252), D(253),
    D(255), D(259), D(264), D(265), D(267), D(270), D(273), D(274), D(275), D(276), D(281), D(283), D(288), D(289),
    D(290), D(291), D(293), D(296), D(298), D(299), D(300), D(301), D(303), D(306), D(308), D(314), D(316), D(319),
    D(321), subset(3, 2), subset(4, 5), SET, D(30), D(77), subset(5, 6), subset(6, 2), SET, D(31), D(33), D(50),
    subset(7, 8), subset(8, 5), subset(9, 7), formula(27, "SIZE_TRAD", &s00001, kOps_none, 2), formula(29,
    "SIZE_ENDW", &s00002, kOps_none, 3), formula(31, "SIZE_DEMD", &s00003, kOps_none, 4), driver::assertion(32, 207,
    &s00004, kOps_2_3_4), formula(34, "SIZE_CGDS", &s00005, kOps_none, 5), formula(36, "SIZE_PROD", &s00006,
    kOps_none, 6), driver::assertion(37, 218, &s00007, kOps_2_5_6), DATA, setFormula(41, "ENDWS_COMM", &s00008),
    SET, D(280), D(331), D(332), D(333), D(334), subset(10, 10), SET, D(124), D(272), D(279), D(284), D(285),
    D(286), D(287), D(327), D(328), D(329), D(330), subset(11, 11), SET, subset(12, 12), SET, subset(13, 13), SET,
    subset(14, 14), DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
};

// Driver 2: the value flows, taxes, totals and consumption shares.
const StatementRow kM00002[] = {
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    DATA,
    formula(170, "VFA", &s00009, kOps_18, 30),
    formula(171, "VFA", &s00010, kOps_19_20, 30),
    formula(173, "VOA", &s00011, kOps_17, 31),
    formula(174, "VOA", &s00012, kOps_30, 31),
    formula(176, "VDM", &s00013, kOps_10_14_23, 32),
    formula(178, "VOM", &s00014, kOps_21, 33),
    formula(179, "VOM", &s00015, kOps_28_29_32, 33),
    formula(180, "VOM", &s00016, kOps_28_32, 33),
    formula(181, "VOM", &s00017, kOps_31, 33),
    formula(183, "VGA", &s00018, kOps_9_11, 34),
    formula(185, "GOVEXP", &s00019, kOps_34, 35),
    formula(187, "VPA", &s00020, kOps_13_15, 36),
    formula(189, "PRIVEXP", &s00021, kOps_36, 37),
    formula(191, "INCOME", &s00022, kOps_8_35_37, 38),
    formula(193, "DGTAX", &s00023, kOps_9_10, 39),
    formula(195, "IGTAX", &s00024, kOps_11_12, 40),
    formula(197, "TGC", &s00025, kOps_39_40, 41),
    formula(199, "DPTAX", &s00026, kOps_13_14, 42),
    formula(201, "IPTAX", &s00027, kOps_15_16, 43),
    formula(203, "TPC", &s00028, kOps_42_43, 44),
    formula(205, "DFTAX", &s00029, kOps_19_23, 45),
    formula(207, "IFTAX", &s00030, kOps_20_22, 46),
    formula(209, "TIU", &s00031, kOps_45_46, 47),
    formula(211, "ETAX", &s00032, kOps_21_30, 48),
    formula(213, "TFU", &s00033, kOps_48, 49),
    formula(215, "PTAX", &s00034, kOps_31_33, 50),
    formula(217, "TOUT", &s00035, kOps_50, 51),
    formula(219, "XTAXD", &s00036, kOps_27_28, 52),
    formula(221, "TEX", &s00037, kOps_52, 53),
    formula(223, "MTAX", &s00038, kOps_25_26, 54),
    formula(225, "TIM", &s00039, kOps_54, 55),
    DATA,
    formula(229, "REGINV", &s00040, kOps_31, 57),
    formula(231, "NETINV", &s00041, kOps_24_31, 58),
    formula(233, "GLOBINV", &s00042, kOps_58, 59),
    formula(235, "CONSHR", &s00043, kOps_36, 60),
    DATA,
    formula(239, "UELASPRIV", &s00044, kOps_60_61, 62),
    formula(250, "GMSHR", &s00045, kOps_11_34, 63),
    formula(260, "XWCONSHR", &s00046, kOps_60_61_62, 64),
};

// Driver 3: elasticities, shares of the flows and the margin totals.
const StatementRow kM00003[] = {
    DATA,
    formula(265, "ALPHA", &s00047, kOps_65, 66),
    formula(267, "APE", &s00048, kOps_60_66, 67),
    formula(268, "APE", &s00049, kOps_60_66, 67),
    formula(270, "EY", &s00050, kOps_60_61_66, 68),
    formula(272, "EP", &s00051, kOps_none, 69),
    formula(273, "EP", &s00052, kOps_60_67_68, 69),
    formula(286, "PMSHR", &s00053, kOps_15_36, 70),
    DATA,
    formula(322, "FMSHR", &s00054, kOps_20_30, 72),
    formula(335, "VVA", &s00055, kOps_30, 73),
    formula(337, "SVADEFAULT", &s00056, kOps_30_73, 74),
    formula(339, "SVA", &s00057, kOps_30_73, 75),
    formula(340, "SVA", &s00058, kOps_73_74, 75),
    DATA,
    formula(350, "STC", &s00059, kOps_30, 77),
    DATA,
    formula(367, "INVKERATIO", &s00060, kOps_57_58_78, 79),
    formula(370, "GRNETRATIO", &s00061, kOps_24_31, 80),
    DATA,
    DATA,
    formula(394, "MSHRS", &s00062, kOps_25, 83),
    DATA,
    DATA,
    formula(416, "VTFSD", &s00063, kOps_85, 86),
    formula(418, "VTMUSE", &s00064, kOps_85, 87),
    formula(420, "VTMPROV", &s00065, kOps_29, 88),
    formula(422, "VTRPROV", &s00066, kOps_29, 89),
    formula(424, "VT", &s00067, kOps_29, 90),
    formula(427, "VTMUSESHR", &s00068, kOps_86_90, 91),
    formula(428, "VTMUSESHR", &s00069, kOps_85_87, 91),
    formula(431, "VTSUPPSHR", &s00070, kOps_89_90, 92),
    formula(432, "VTSUPPSHR", &s00071, kOps_29_88, 92),
    formula(435, "VTUSE", &s00072, kOps_85, 93),
    formula(437, "VTFSD_MSH", &s00073, kOps_85_86, 94),
    formula(438, "VTFSD_MSH", &s00074, kOps_86_87_93, 94),
    formula(443, "VIWSCOST", &s00075, kOps_27_86, 95),
    formula(445, "FOBSHR", &s00076, kOps_27_95, 96),
    formula(447, "TRNSHR", &s00077, kOps_86_95, 97),
    formula(450, "XSHRPRIV", &s00078, kOps_37_38, 98),
    formula(452, "XSHRGOV", &s00079, kOps_35_38, 99),
    formula(454, "XSHRSAVE", &s00080, kOps_8_38, 100),
    formula(461, "TINC", &s00081, kOps_50, 101),
    formula(464, "REVSHR", &s00082, kOps_21, 102),
    DATA,
    formula(470, "FY", &s00083, kOps_24_33, 104),
    formula(479, "INDTAX", &s00084, kOps_41_44_47_49_51_53_55, 105),
    DATA,
    formula(495, "UTILELAS", &s00085, kOps_62_98_99_100_106, 107),
    formula(497, "DPARPRIV", &s00086, kOps_62_98_107, 108),
};

// Driver 4: demand parameters, sourcing shares, trade totals, national
// accounts and the first-pass copies of the welfare coefficients.
const StatementRow kM00004[] = {
    formula(499, "DPARGOV", &s00087, kOps_99_107, 109),
    formula(501, "DPARSAVE", &s00088, kOps_100_107, 110),
    fmguard(503, "UTILPRIV", &s00089, kOps_none, 111),
    DATA,
    fmguard(507, "UTILGOV", &s00090, kOps_none, 112),
    DATA,
    fmguard(511, "UTILSAVE", &s00091, kOps_none, 113),
    DATA,
    formula(518, "SHRDFM", &s00092, kOps_23_32, 114),
    formula(520, "SHRDPM", &s00093, kOps_14_32, 115),
    formula(522, "SHRDGM", &s00094, kOps_10_32, 116),
    formula(526, "SHRDM", &s00095, kOps_32_33, 117),
    formula(528, "SHRST", &s00096, kOps_29_33, 118),
    formula(530, "SHRXMD", &s00097, kOps_28_33, 119),
    formula(535, "VIM", &s00098, kOps_12_16_22, 120),
    formula(537, "SHRIFM", &s00099, kOps_22_120, 121),
    formula(539, "SHRIPM", &s00100, kOps_16_120, 122),
    formula(541, "SHRIGM", &s00101, kOps_12_120, 123),
    formula(544, "SHREM", &s00102, kOps_21_33, 124),
    formula(558, "VXW", &s00103, kOps_27_29, 125),
    formula(559, "VXW", &s00104, kOps_27, 125),
    formula(561, "VXWREGION", &s00105, kOps_125, 126),
    formula(563, "VIW", &s00106, kOps_26, 127),
    formula(565, "VIWREGION", &s00107, kOps_127, 128),
    formula(569, "VENDWREG", &s00108, kOps_33, 129),
    formula(573, "VENDWWLD", &s00109, kOps_129, 130),
    formula(583, "GDP", &s00110, kOps_26_27_29_31_34_36, 131),
    formula(594, "VXWCOMMOD", &s00111, kOps_125, 132),
    formula(596, "VXWLD", &s00112, kOps_126, 133),
    formula(598, "VIWCOMMOD", &s00113, kOps_127, 134),
    formula(600, "PW_PM", &s00114, kOps_27_28, 135),
    formula(602, "VOW", &s00115, kOps_27_29_32_135, 136),
    formula(603, "VOW", &s00116, kOps_27_32_135, 136),
    formula(605, "VWOW", &s00117, kOps_136, 137),
    formula(607, "VWOU", &s00118, kOps_30_34_36, 138),
    formula(665, "TBAL", &s00119, kOps_126_128, 139),
    fmguard(677, "INCOMEEV", &s00120, kOps_38, 140),
    DATA,
    fmguard(681, "UTILPRIVEV", &s00121, kOps_111, 141),
    DATA,
    fmguard(685, "UTILGOVEV", &s00122, kOps_112, 142),
    DATA,
    fmguard(689, "UTILSAVEEV", &s00123, kOps_113, 143),
    DATA,
    fmguard(695, "VPAEV", &s00124, kOps_36, 144),
    DATA,
    formula(699, "VPAREGEV", &s00125, kOps_144, 145),
    formula(701, "CONSHREV", &s00126, kOps_144_145, 146),
    formula(703, "EYEV", &s00127, kOps_61_66_146, 147),
    formula(706, "UELASPRIVEV", &s00128, kOps_61_146, 148),
};

// Driver 5: the rest of the welfare coefficients, the trade shares, then
// the sets, the three coefficients declared after them and subsets 15 to
// 17.
const StatementRow kM00005[] = {
    formula(709, "XWCONSHREV", &s00129, kOps_61_146_148, 149),
    fmguard(713, "PRIVEXPEV", &s00130, kOps_37, 150),
    DATA,
    fmguard(717, "GOVEXPEV", &s00131, kOps_35, 151),
    DATA,
    fmguard(721, "SAVEEV", &s00132, kOps_8, 152),
    DATA,
    formula(725, "XSHRPRIVEV", &s00133, kOps_140_150, 153),
    formula(727, "XSHRGOVEV", &s00134, kOps_140_151, 154),
    formula(729, "XSHRSAVEEV", &s00135, kOps_140_152, 155),
    fmguard(738, "UTILELASEV", &s00136, kOps_107, 156),
    DATA,
    formula(747, "EVSCALFACT", &s00137, kOps_38_107_140_156, 157),
    formula(749, "VTMD", &s00138, kOps_85, 158),
    formula(846, "SX_IR", &s00139, kOps_27_29, 159),
    formula(847, "SX_IR", &s00140, kOps_27_29, 159),
    formula(849, "VTICOMM", &s00141, kOps_85, 160),
    formula(851, "VIWDIRALL", &s00142, kOps_27_160, 161),
    formula(852, "VIWDIRALL", &s00143, kOps_27, 161),
    formula(854, "VIWDATOT", &s00144, kOps_161, 162),
    formula(856, "SM_IR", &s00145, kOps_161_162, 163),
    formula(859, "SX_IRS", &s00146, kOps_27_29, 164),
    formula(860, "SX_IRS", &s00147, kOps_27, 164),
    formula(863, "SXT_IR", &s00148, kOps_27_29, 165),
    formula(868, "SM_IRS", &s00149, kOps_27_161, 166),
    formula(870, "SMT_IR", &s00150, kOps_160_161, 167),
    formula(875, "SW_IR", &s00151, kOps_27_29, 168),
    formula(876, "SW_IR", &s00152, kOps_27, 168),
    formula(880, "SW_I", &s00153, kOps_27_29, 169),
    formula(881, "SW_I", &s00154, kOps_27_29, 169),
    SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, D(172), D(173), SET, D(171), subset(15, 27), SET,
    subset(16, 29), SET, subset(17, 30), SET,
};

// Driver 6: subsets 18 and 19, four data statements and the range checks
// of the data read.
const StatementRow kM00006[] = {
    subset(18, 31), DATA, DATA, subset(19, 30), DATA, DATA,
    driver::rangeCheck(9), driver::rangeCheck(10), driver::rangeCheck(11), driver::rangeCheck(12),
    driver::rangeCheck(13), driver::rangeCheck(14), driver::rangeCheck(15), driver::rangeCheck(16),
    driver::rangeCheck(17), driver::rangeCheck(18), driver::rangeCheck(19), driver::rangeCheck(20),
    driver::rangeCheck(21), driver::rangeCheck(22), driver::rangeCheck(23), driver::rangeCheck(24),
    driver::rangeCheck(25), driver::rangeCheck(26), driver::rangeCheck(27), driver::rangeCheck(28),
    driver::rangeCheck(29), driver::rangeCheck(78), driver::rangeCheck(85),
};

const std::array<driver::DriverTable, kStatementDrivers> kTables{{
    {"M00001", kM00001},
    {"M00002", kM00002},
    {"M00003", kM00003},
    {"M00004", kM00004},
    {"M00005", kM00005},
    {"M00006", kM00006},
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

}  // namespace

const std::array<driver::DriverTable, kStatementDrivers>& driverTables() { return kTables; }

void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }
void m00006(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<5>(args, err); }

const std::array<driver::DriverEntry, kStatementDrivers>& drivers() { return Drivers::entries(); }

}  // namespace tessaly
