/*
 * Binds the numbered statements of the program to the routines that carry them out. A formula row
 * ties a statement number and a coefficient's name to a routine, the coefficients it reads and the
 * one it writes, and the order of the rows puts each writer above its readers. Eleven such tables
 * are gathered in kTables, and one TableDrivers type, tied to the program's storage, runs a table
 * by its position there. The equation, backsolve and update drivers are handed out as separate
 * lists of tagged functions, each built at its first use.
 */
#include "programs/tessaly/drivers.hpp"

#include <span>
#include <string_view>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/equations.hpp"

#include "programs/tessaly/firstdriver.hpp"
#include "programs/tessaly/routines.hpp"
#include "programs/tessaly/storage.hpp"
// The backsolve and update groups.
#include "programs/tessaly/backsolves.hpp"
#include "programs/tessaly/updates.hpp"

namespace tessaly {

namespace {

using driver::formula;
using driver::setFormula;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number (the one it
// writes is the row's last field).
constexpr std::int32_t kOps_8[] = {8};
// The digits in a name are the array's elements in order, so a changed element needs a new name
// and a look at each row that uses it. The arrays have static storage, so a view of one held by a
// row stays valid for the whole run. This one serves statement 173, where s00011 forms coefficient
// 31 from 17.
constexpr std::int32_t kOps_17[] = {17};
// Statement 170 forms coefficient 30 from 18 and statement 171 forms it again from 19 and 20, so
// 30 is final only after both. The next reader, statement 174 with kOps_30, stands below the pair
// for that reason.
constexpr std::int32_t kOps_18[] = {18};
// Shared by rows of two drivers: statement 178 is the first of four rows writing coefficient 33,
// and statement 464 in driver 3 writes 102. An element added for one of them would also change
// what the other declares.
constexpr std::int32_t kOps_21[] = {21};
constexpr std::int32_t kOps_25[] = {25};
constexpr std::int32_t kOps_26[] = {26};
// Four rows use this list, statements 559, 852, 860 and 876, and each is the second of a pair
// writing one coefficient. The first row of the pair reads one coefficient more: 558 reads 27 and
// 29 for coefficient 125, then 559 reads 27 alone for the same 125.
constexpr std::int32_t kOps_27[] = {27};
// Statements 420, 422 and 424 each read 29 alone and write 88, 89 and 90. The later share rows
// then combine them, 431 reading 89 and 90 and 432 reading 29 and 88, so these three come first.
constexpr std::int32_t kOps_29[] = {29};
constexpr std::int32_t kOps_30[] = {30};
// Statement 181 uses it for the last of the four rows that write coefficient 33, after 178, 179
// and 180. A reader of 33, such as statement 215, has to stay below 181 or it would miss that
// row's part. Statement 229 uses the same list for coefficient 57.
constexpr std::int32_t kOps_31[] = {31};
constexpr std::int32_t kOps_33[] = {33};
constexpr std::int32_t kOps_34[] = {34};
constexpr std::int32_t kOps_35[] = {35};
// Statements 189 and 235 read 36 for coefficients 37 and 60. The guarded statement 695 reads it
// much later for 144, which starts a chain of its own: 144 gives 145, the two give 146, and 146
// goes into 147, 148 and 149.
constexpr std::int32_t kOps_36[] = {36};
constexpr std::int32_t kOps_37[] = {37};
// Read by the guarded statement 677, which writes coefficient 140 from 38. Statements 725, 727,
// 729 and 747 read 140 afterwards, so they depend on 38 through it, and 747 reads 38 directly as
// well.
constexpr std::int32_t kOps_38[] = {38};
constexpr std::int32_t kOps_48[] = {48};
constexpr std::int32_t kOps_50[] = {50};
constexpr std::int32_t kOps_52[] = {52};
constexpr std::int32_t kOps_54[] = {54};
constexpr std::int32_t kOps_58[] = {58};
constexpr std::int32_t kOps_65[] = {65};
// Used by five rows, statements 416, 418, 435, 749 and 849, which write 86, 87, 93, 158 and 160.
// No formula row writes 85 itself, so it has to be in place before driver 3 reaches statement 416.
constexpr std::int32_t kOps_85[] = {85};
constexpr std::int32_t kOps_107[] = {107};
constexpr std::int32_t kOps_111[] = {111};
constexpr std::int32_t kOps_112[] = {112};
constexpr std::int32_t kOps_113[] = {113};
// Coefficient 125 is written by statements 558 and 559 and read through this list by 561 and 594.
// Coefficient 127 follows the same pattern: 563 writes it, then 565 and 598 read it. The two
// branches meet at statement 665, which reads the results 126 and 128.
constexpr std::int32_t kOps_125[] = {125};
constexpr std::int32_t kOps_126[] = {126};
constexpr std::int32_t kOps_127[] = {127};
constexpr std::int32_t kOps_129[] = {129};
constexpr std::int32_t kOps_136[] = {136};
constexpr std::int32_t kOps_144[] = {144};
// Statement 854 forms coefficient 162 from 161, and statement 856 then reads both through
// kOps_161_162. Coefficient 161 has two writers, 851 and 852, so all three later steps depend on
// both of them having run.
constexpr std::int32_t kOps_161[] = {161};
// One of three lists that pair a coefficient with 38. Statements 450, 452 and 454 read 37, 35 and
// 8 beside it and write 98, 99 and 100, which statement 495 needs together for coefficient 107.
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
// The most shared list of this group, named by eight rows: statements 558, 846, 847, 859, 863,
// 875, 880 and 881. Statements 846 and 847 both write 159, and 880 and 881 both write 169, so in
// those pairs only the routine tells the two rows apart.
constexpr std::int32_t kOps_27_29[] = {27, 29};
constexpr std::int32_t kOps_27_86[] = {27, 86};
constexpr std::int32_t kOps_27_95[] = {27, 95};
constexpr std::int32_t kOps_27_160[] = {27, 160};
constexpr std::int32_t kOps_27_161[] = {27, 161};
constexpr std::int32_t kOps_28_32[] = {28, 32};
constexpr std::int32_t kOps_28_33[] = {28, 33};
constexpr std::int32_t kOps_29_33[] = {29, 33};
constexpr std::int32_t kOps_29_88[] = {29, 88};
// Statement 337 forms coefficient 74 from 30 and 73, and statement 339 writes 75 from the same
// two. Statement 340 then writes 75 again from 73 and 74, so 74 must be formed before the pair for
// 75 is complete.
constexpr std::int32_t kOps_30_73[] = {30, 73};
constexpr std::int32_t kOps_31_33[] = {31, 33};
constexpr std::int32_t kOps_32_33[] = {32, 33};
constexpr std::int32_t kOps_35_38[] = {35, 38};
constexpr std::int32_t kOps_37_38[] = {37, 38};
// The last step of a small tree: statement 193 writes 39, statement 195 writes 40, and statement
// 197 reads both to write 41. The lists {42, 43} and {45, 46} repeat this for coefficients 44 and
// 47.
constexpr std::int32_t kOps_39_40[] = {39, 40};
constexpr std::int32_t kOps_42_43[] = {42, 43};
constexpr std::int32_t kOps_45_46[] = {45, 46};
constexpr std::int32_t kOps_60_61[] = {60, 61};
// Named by statements 267 and 268, which also write the same coefficient 67. The rows differ only
// in their statement number and routine, s00048 and s00049, so neither is a duplicate that could
// be dropped.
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
// The first of three lists that pair 140 with 150, 151 or 152. Those three are written by the
// guarded statements 713, 717 and 721, and 140 comes from statement 677 in the driver before, so
// statements 725, 727 and 729 close the group.
constexpr std::int32_t kOps_140_150[] = {140, 150};
constexpr std::int32_t kOps_140_151[] = {140, 151};
constexpr std::int32_t kOps_140_152[] = {140, 152};
constexpr std::int32_t kOps_144_145[] = {144, 145};
constexpr std::int32_t kOps_160_161[] = {160, 161};
constexpr std::int32_t kOps_161_162[] = {161, 162};
// Statement 191 needs 35 and 37, which statements 185 and 189 have just formed from 34 and 36.
// Coefficient 8 has no formula row writing it. The result, 38, is read in drivers 3, 4 and 5.
constexpr std::int32_t kOps_8_35_37[] = {8, 35, 37};
constexpr std::int32_t kOps_10_14_23[] = {10, 14, 23};
// Statement 535 forms coefficient 120 from these three. Statements 537, 539 and 541 then pair each
// of them with that result, {22, 120}, {16, 120} and {12, 120}, and write 121, 122 and 123, so 535
// has to stay above all three.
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
// Coefficient 136 has two writers: statement 602 with this list and statement 603 with the same
// list less 29. Both read 135, which statement 600 forms just above them, and statement 605 reads
// 136 only after both.
constexpr std::int32_t kOps_27_29_32_135[] = {27, 29, 32, 135};
// The end of the longest dependency here. Coefficient 38 gives 140 at statement 677, 107 gives 156
// at statement 738, and statement 747 takes all four to write 157. Many condensation formulas read
// 157, so a mistake in this chain spreads through drivers 7 to 10.
constexpr std::int32_t kOps_38_107_140_156[] = {38, 107, 140, 156};
// Gathers results from several places for statement 495: 62 from driver 2, then 98, 99 and 100
// from statements 450 to 454. Coefficient 106 has no formula row. The result, 107, is read at once
// by 497, and by 499 and 501 at the head of driver 4.
constexpr std::int32_t kOps_62_98_99_100_106[] = {62, 98, 99, 100, 106};
constexpr std::int32_t kOps_26_27_29_31_34_36[] = {26, 27, 29, 31, 34, 36};
// Seven totals written in driver 2 by statements 197, 203, 209, 213, 217, 221 and 225. Statement
// 479 in driver 3 reads them all to write 105, so a further total of this kind needs an entry here
// and a matching read in s00084.
constexpr std::int32_t kOps_41_44_47_49_51_53_55[] = {41, 44, 47, 49, 51, 53, 55};
// Belongs to an assertion, whose row ends with its operand list because it writes no coefficient.
// Statements 27, 29 and 31 write 2, 3 and 4, and assertion 32 then checks them. In the same way
// assertion 37 reads 2, 5 and 6 after statements 34 and 36 have written 5 and 6.
constexpr std::int32_t kOps_2_3_4[] = {2, 3, 4};
constexpr std::int32_t kOps_2_5_6[] = {2, 5, 6};
// A span and not an array, since C++ has no arrays of zero length. It marks formulas that read no
// coefficient, such as statement 27 writing 2, statement 272 writing the first part of 69, and the
// guarded statements 503, 507 and 511.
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

// The coefficients each condensation formula reads, in increasing number.
constexpr std::int32_t kCd_25[] = {25};
// Repeats the content of kOps_27 on purpose of grouping only: the condensation rows name the kCd_
// arrays and the earlier drivers the kOps_ ones, so a change to one leaves the other alone. Six
// rows of driver 10 share it, writing 337, 338, 340, 343, 344 and 345.
constexpr std::int32_t kCd_27[] = {27};
// Used by the first condensation row, statement 972. Its routine s00155 takes 34 as a two-index
// array and 174 as a one-index one, and writes for each r the negated sum of 34 over i. The list
// holds only 34, because 174 is the row's last field.
constexpr std::int32_t kCd_34[] = {34};
constexpr std::int32_t kCd_40[] = {40};
constexpr std::int32_t kCd_46[] = {46};
constexpr std::int32_t kCd_48[] = {48};
constexpr std::int32_t kCd_52[] = {52};
constexpr std::int32_t kCd_75[] = {75};
// Coefficient 77 is the only operand of three rows far apart, those writing 207, 212 and 265. The
// first two are in driver 7 and the third in driver 8.
constexpr std::int32_t kCd_77[] = {77};
constexpr std::int32_t kCd_83[] = {83};
// Four consecutive rows, writing 356 to 359, read 91 alone. Coefficient 91 itself is written by
// both statement 427 and statement 428 in driver 3, so these rows rely on the two having run.
constexpr std::int32_t kCd_91[] = {91};
constexpr std::int32_t kCd_164[] = {164};
// Seven rows of driver 11 read this pair. Coefficient 360 is written by statement 1344 in driver
// 10, so driver 11 cannot be run on its own before driver 10.
constexpr std::int32_t kCd_26_360[] = {26, 360};
constexpr std::int32_t kCd_27_29[] = {27, 29};
constexpr std::int32_t kCd_27_157[] = {27, 157};
constexpr std::int32_t kCd_28_52[] = {28, 52};
constexpr std::int32_t kCd_30_71[] = {30, 71};
// Nine rows share this list: those writing 213, 214 and 215 in driver 7 and 266 to 271 in driver
// 8. All of them read 157, so statement 747 of driver 5 must come before either driver.
constexpr std::int32_t kCd_30_157[] = {30, 157};
constexpr std::int32_t kCd_31_157[] = {31, 157};
constexpr std::int32_t kCd_34_35[] = {34, 35};
constexpr std::int32_t kCd_36_68[] = {36, 68};
constexpr std::int32_t kCd_36_69[] = {36, 69};
constexpr std::int32_t kCd_40_157[] = {40, 157};
constexpr std::int32_t kCd_43_68[] = {43, 68};
constexpr std::int32_t kCd_46_71[] = {46, 71};
constexpr std::int32_t kCd_46_157[] = {46, 157};
constexpr std::int32_t kCd_48_71[] = {48, 71};
constexpr std::int32_t kCd_48_76[] = {48, 76};
constexpr std::int32_t kCd_48_157[] = {48, 157};
constexpr std::int32_t kCd_54_360[] = {54, 360};
constexpr std::int32_t kCd_64_68[] = {64, 68};
constexpr std::int32_t kCd_64_69[] = {64, 69};
constexpr std::int32_t kCd_71_121[] = {71, 121};
constexpr std::int32_t kCd_71_124[] = {71, 124};
constexpr std::int32_t kCd_73_157[] = {73, 157};
constexpr std::int32_t kCd_76_124[] = {76, 124};
constexpr std::int32_t kCd_83_360[] = {83, 360};
// The operands of eight consecutive rows, which write 361 to 368 through s00342 to s00349. With
// name, number and list so alike, the routine is what makes each row different, and a swapped pair
// of routines would still compile.
constexpr std::int32_t kCd_85_157[] = {85, 157};
// Statement 1344 forms 360 from 94 and 97. Later rows come in two kinds: some read 94 and 97
// themselves, as 369 does with {83, 94, 97}, and others read the finished 360, as 370 does with
// {83, 360}. Only the second kind depends on statement 1344.
constexpr std::int32_t kCd_94_97[] = {94, 97};
constexpr std::int32_t kCd_164_165[] = {164, 165};
constexpr std::int32_t kCd_19_20_157[] = {19, 20, 157};
constexpr std::int32_t kCd_26_94_97[] = {26, 94, 97};
constexpr std::int32_t kCd_27_34_63[] = {27, 34, 63};
// Coefficient 175 is itself a condensation result, written by statement 974 in driver 7 from 34
// and 35. Statement 1302 in driver 10 reads it for 339.
constexpr std::int32_t kCd_27_63_175[] = {27, 63, 175};
constexpr std::int32_t kCd_27_157_241[] = {27, 157, 241};
// The first case where one condensation formula feeds another: statement 972 writes 174 and
// statement 1010 reads it for 193, both in driver 7.
constexpr std::int32_t kCd_36_68_174[] = {36, 68, 174};
constexpr std::int32_t kCd_43_56_69[] = {43, 56, 69};
constexpr std::int32_t kCd_43_68_157[] = {43, 68, 157};
constexpr std::int32_t kCd_46_71_157[] = {46, 71, 157};
constexpr std::int32_t kCd_48_50_157[] = {48, 50, 157};
constexpr std::int32_t kCd_48_71_157[] = {48, 71, 157};
constexpr std::int32_t kCd_48_76_157[] = {48, 76, 157};
// Statement 1112 in driver 8 writes 244, and statement 1202 in driver 9 reads it for 289.
constexpr std::int32_t kCd_48_157_244[] = {48, 157, 244};
constexpr std::int32_t kCd_54_94_97[] = {54, 94, 97};
constexpr std::int32_t kCd_71_170_171[] = {71, 170, 171};
constexpr std::int32_t kCd_76_170_171[] = {76, 170, 171};
constexpr std::int32_t kCd_83_94_97[] = {83, 94, 97};
constexpr std::int32_t kCd_27_29_157_158[] = {27, 29, 157, 158};
constexpr std::int32_t kCd_30_34_63_72[] = {30, 34, 63, 72};
constexpr std::int32_t kCd_31_46_71_157[] = {31, 46, 71, 157};
constexpr std::int32_t kCd_43_56_69_157[] = {43, 56, 69, 157};
// Statement 988 writes 182 and statement 1024 reads it for 200. The next list does the same with
// 188, written by statement 1000 and read by statement 1036 for 206.
constexpr std::int32_t kCd_43_68_157_182[] = {43, 68, 157, 182};
constexpr std::int32_t kCd_43_68_157_188[] = {43, 68, 157, 188};
constexpr std::int32_t kCd_46_56_71_72[] = {46, 56, 71, 72};
// The middle link of a chain over three drivers: statement 1040 writes 208 in driver 7, statement
// 1116 reads it for 246 in driver 8, and statement 1208 reads 246 for 292 in driver 9. The next
// three lists take 213, 214 and 215 from driver 7 in the same way, for 247, 248 and 249.
constexpr std::int32_t kCd_46_71_157_208[] = {46, 71, 157, 208};
constexpr std::int32_t kCd_46_71_157_213[] = {46, 71, 157, 213};
constexpr std::int32_t kCd_46_71_157_214[] = {46, 71, 157, 214};
constexpr std::int32_t kCd_46_71_157_215[] = {46, 71, 157, 215};
constexpr std::int32_t kCd_48_71_73_157[] = {48, 71, 73, 157};
constexpr std::int32_t kCd_48_71_75_76[] = {48, 71, 75, 76};
// Coefficient 264 comes from 75 alone, at statement 1152 in driver 8. This list and the other ones
// holding 264 are used in drivers 9 and 10, so its single writer has to stay ahead of all of them.
constexpr std::int32_t kCd_48_71_76_264[] = {48, 71, 76, 264};
constexpr std::int32_t kCd_48_71_157_210[] = {48, 71, 157, 210};
// One of five lists that add a single driver 8 result to {48, 71, 157}: 243, 245, 246, 259 and
// 260. Their readers are the driver 9 rows for 288, 291, 292, 314 and 315.
constexpr std::int32_t kCd_48_71_157_243[] = {48, 71, 157, 243};
constexpr std::int32_t kCd_48_71_157_245[] = {48, 71, 157, 245};
constexpr std::int32_t kCd_48_71_157_246[] = {48, 71, 157, 246};
constexpr std::int32_t kCd_48_71_157_259[] = {48, 71, 157, 259};
constexpr std::int32_t kCd_48_71_157_260[] = {48, 71, 157, 260};
constexpr std::int32_t kCd_71_75_76_124[] = {71, 75, 76, 124};
constexpr std::int32_t kCd_71_76_124_264[] = {71, 76, 124, 264};
constexpr std::int32_t kCd_30_34_63_71_72[] = {30, 34, 63, 71, 72};
constexpr std::int32_t kCd_34_35_40_56_63[] = {34, 35, 40, 56, 63};
constexpr std::int32_t kCd_45_46_56_71_72[] = {45, 46, 56, 71, 72};
constexpr std::int32_t kCd_46_56_71_72_157[] = {46, 56, 71, 72, 157};
// Eight rows share this list: seven in driver 9, writing 290, 301, 305, 308, 311, 318 and 321, and
// the first row of driver 10, writing 324.
constexpr std::int32_t kCd_48_71_75_76_157[] = {48, 71, 75, 76, 157};
constexpr std::int32_t kCd_48_71_76_157_264[] = {48, 71, 76, 157, 264};
constexpr std::int32_t kCd_71_75_76_170_171[] = {71, 75, 76, 170, 171};
constexpr std::int32_t kCd_71_76_170_171_264[] = {71, 76, 170, 171, 264};
constexpr std::int32_t kCd_30_48_71_75_76_157[] = {30, 48, 71, 75, 76, 157};
constexpr std::int32_t kCd_34_35_39_40_56_63[] = {34, 35, 39, 40, 56, 63};
constexpr std::int32_t kCd_34_35_40_56_63_157[] = {34, 35, 40, 56, 63, 157};
// Used by the row with j = 67: the statement is 972 + 134 = 1106, the routine s(155 + 67) = s00222
// and the coefficient 174 + 67 = 241. It reads 180, written by statement 984, and its result is
// read in turn by statement 1316 for 346.
constexpr std::int32_t kCd_46_56_71_72_157_180[] = {46, 56, 71, 72, 157, 180};
// This and the next two lists end in 266, 267 and 268, written by statements 1156, 1158 and 1160
// in driver 8. The rows for 295, 296 and 297 in driver 9 read one each, and the last two also read
// 264 where this one reads 75.
constexpr std::int32_t kCd_48_71_75_76_157_266[] = {48, 71, 75, 76, 157, 266};
constexpr std::int32_t kCd_48_71_76_157_264_267[] = {48, 71, 76, 157, 264, 267};
constexpr std::int32_t kCd_48_71_76_157_264_268[] = {48, 71, 76, 157, 264, 268};
constexpr std::int32_t kCd_56_63_71_72_121_123[] = {56, 63, 71, 72, 121, 123};
constexpr std::int32_t kCd_40_46_56_63_71_72_157[] = {40, 46, 56, 63, 71, 72, 157};
constexpr std::int32_t kCd_43_46_56_71_72_157_181[] = {43, 46, 56, 71, 72, 157, 181};
// Differs from kCd_56_63_71_72_121_123 only by 122. The shorter list goes with statement 1100 and
// this one with statement 1102, two neighbouring rows that are easily confused.
constexpr std::int32_t kCd_56_63_71_72_121_122_123[] = {56, 63, 71, 72, 121, 122, 123};
constexpr std::int32_t kCd_40_43_46_56_63_71_72_157[] = {40, 43, 46, 56, 63, 71, 72, 157};
constexpr std::int32_t kCd_39_40_42_43_45_46_50_52_54_157[] = {39, 40, 42, 43, 45, 46, 50, 52, 54, 157};
// Statement 1000 uses this list for 188, while its neighbour 1002 uses the one above, which lacks
// 48, for 189. The two rows must keep their own lists although the names look nearly the same.
constexpr std::int32_t kCd_39_40_42_43_45_46_48_50_52_54_157[] = {39, 40, 42, 43, 45, 46, 48, 50, 52, 54, 157};
// The longest list, and a superset of the one above: it adds 24, 31 and 140. Statement 988 reads
// all fourteen for coefficient 182, so it needs results of drivers 2, 4 and 5, such as 39, 140 and
// 157.
constexpr std::int32_t kCd_24_31_39_40_42_43_45_46_48_50_52_54_140_157[] = {24, 31, 39, 40, 42, 43, 45, 46, 48, 50, 52, 54, 140, 157};

// Statement j (0 to 216): number 972 + 2j, routine s(155 + j), coefficient C(174 + j).
// Driver 7: C00174 to C00223, the household, government and investment blocks.
const StatementRow kM00007[] = {
    formula(972, "C00174", &s00155, kCd_34, 174),
    formula(974, "C00175", &s00156, kCd_34_35, 175),
    formula(976, "C00176", &s00157, kCd_34_35, 176),
    formula(978, "C00177", &s00158, kCd_34_35_39_40_56_63, 177),
    formula(980, "C00178", &s00159, kCd_34_35_40_56_63, 178),
    formula(982, "C00179", &s00160, kCd_40, 179),
    formula(984, "C00180", &s00161, kCd_34_35_40_56_63_157, 180),
    formula(986, "C00181", &s00162, kCd_34_35_40_56_63_157, 181),
    formula(988, "C00182", &s00163, kCd_24_31_39_40_42_43_45_46_48_50_52_54_140_157, 182),
    formula(990, "C00183", &s00164, kCd_40_157, 183),
    formula(992, "C00184", &s00165, kCd_34_35_40_56_63_157, 184),
    formula(994, "C00185", &s00166, kCd_34_35_40_56_63_157, 185),
    formula(996, "C00186", &s00167, kCd_40_157, 186),
    formula(998, "C00187", &s00168, kCd_40_157, 187),
    formula(1000, "C00188", &s00169, kCd_39_40_42_43_45_46_48_50_52_54_157, 188),
    formula(1002, "C00189", &s00170, kCd_39_40_42_43_45_46_50_52_54_157, 189),
    formula(1004, "C00190", &s00171, kCd_64_68, 190),
    formula(1006, "C00191", &s00172, kCd_64_68, 191),
    formula(1008, "C00192", &s00173, kCd_64_69, 192),
    formula(1010, "C00193", &s00174, kCd_36_68_174, 193),
    formula(1012, "C00194", &s00175, kCd_36_68, 194),
    formula(1014, "C00195", &s00176, kCd_36_69, 195),
    formula(1016, "C00196", &s00177, kCd_36_69, 196),
    formula(1018, "C00197", &s00178, kCd_43_68, 197),
    formula(1020, "C00198", &s00179, kCd_43_68, 198),
    formula(1022, "C00199", &s00180, kCd_43_56_69, 199),
    formula(1024, "C00200", &s00181, kCd_43_68_157_182, 200),
    formula(1026, "C00201", &s00182, kCd_43_68_157, 201),
    formula(1028, "C00202", &s00183, kCd_43_56_69_157, 202),
    formula(1030, "C00203", &s00184, kCd_43_68_157, 203),
    formula(1032, "C00204", &s00185, kCd_43_68_157, 204),
    formula(1034, "C00205", &s00186, kCd_43_56_69_157, 205),
    formula(1036, "C00206", &s00187, kCd_43_68_157_188, 206),
    formula(1038, "C00207", &s00188, kCd_77, 207),
    formula(1040, "C00208", &s00189, kCd_31_157, 208),
    formula(1042, "C00209", &s00190, kCd_31_157, 209),
    formula(1044, "C00210", &s00191, kCd_73_157, 210),
    formula(1046, "C00211", &s00192, kCd_73_157, 211),
    formula(1048, "C00212", &s00193, kCd_77, 212),
    formula(1050, "C00213", &s00194, kCd_30_157, 213),
    formula(1052, "C00214", &s00195, kCd_30_157, 214),
    formula(1054, "C00215", &s00196, kCd_30_157, 215),
    formula(1056, "C00216", &s00197, kCd_19_20_157, 216),
    formula(1058, "C00217", &s00198, kCd_19_20_157, 217),
    formula(1060, "C00218", &s00199, kCd_19_20_157, 218),
    formula(1062, "C00219", &s00200, kCd_19_20_157, 219),
    formula(1064, "C00220", &s00201, kCd_19_20_157, 220),
    formula(1066, "C00221", &s00202, kCd_19_20_157, 221),
    formula(1068, "C00222", &s00203, kCd_30_71, 222),
    formula(1070, "C00223", &s00204, kCd_30_71, 223),
};

// Driver 8: C00224 to C00273.
const StatementRow kM00008[] = {
    formula(1072, "C00224", &s00205, kCd_30_71, 224),
    formula(1074, "C00225", &s00206, kCd_30_34_63_71_72, 225),
    formula(1076, "C00226", &s00207, kCd_30_34_63_71_72, 226),
    formula(1078, "C00227", &s00208, kCd_30_34_63_72, 227),
    formula(1080, "C00228", &s00209, kCd_30_34_63_72, 228),
    formula(1082, "C00229", &s00210, kCd_30_34_63_71_72, 229),
    formula(1084, "C00230", &s00211, kCd_30_34_63_71_72, 230),
    formula(1086, "C00231", &s00212, kCd_45_46_56_71_72, 231),
    formula(1088, "C00232", &s00213, kCd_46_56_71_72, 232),
    formula(1090, "C00233", &s00214, kCd_46_71, 233),
    formula(1092, "C00234", &s00215, kCd_46, 234),
    formula(1094, "C00235", &s00216, kCd_46_71, 235),
    formula(1096, "C00236", &s00217, kCd_46_71, 236),
    formula(1098, "C00237", &s00218, kCd_46_71, 237),
    formula(1100, "C00238", &s00219, kCd_56_63_71_72_121_123, 238),
    formula(1102, "C00239", &s00220, kCd_56_63_71_72_121_122_123, 239),
    formula(1104, "C00240", &s00221, kCd_71_121, 240),
    formula(1106, "C00241", &s00222, kCd_46_56_71_72_157_180, 241),
    formula(1108, "C00242", &s00223, kCd_43_46_56_71_72_157_181, 242),
    formula(1110, "C00243", &s00224, kCd_46_71_157, 243),
    formula(1112, "C00244", &s00225, kCd_46_157, 244),
    formula(1114, "C00245", &s00226, kCd_31_46_71_157, 245),
    formula(1116, "C00246", &s00227, kCd_46_71_157_208, 246),
    formula(1118, "C00247", &s00228, kCd_46_71_157_213, 247),
    formula(1120, "C00248", &s00229, kCd_46_71_157_214, 248),
    formula(1122, "C00249", &s00230, kCd_46_71_157_215, 249),
    formula(1124, "C00250", &s00231, kCd_46_56_71_72_157, 250),
    formula(1126, "C00251", &s00232, kCd_46_56_71_72_157, 251),
    formula(1128, "C00252", &s00233, kCd_46_71_157, 252),
    formula(1130, "C00253", &s00234, kCd_46_157, 253),
    formula(1132, "C00254", &s00235, kCd_46_157, 254),
    formula(1134, "C00255", &s00236, kCd_46_71_157, 255),
    formula(1136, "C00256", &s00237, kCd_46_71_157, 256),
    formula(1138, "C00257", &s00238, kCd_46_71_157, 257),
    formula(1140, "C00258", &s00239, kCd_46_157, 258),
    formula(1142, "C00259", &s00240, kCd_46_71_157, 259),
    formula(1144, "C00260", &s00241, kCd_46_71_157, 260),
    formula(1146, "C00261", &s00242, kCd_46_71_157, 261),
    formula(1148, "C00262", &s00243, kCd_40_46_56_63_71_72_157, 262),
    formula(1150, "C00263", &s00244, kCd_40_43_46_56_63_71_72_157, 263),
    formula(1152, "C00264", &s00245, kCd_75, 264),
    formula(1154, "C00265", &s00246, kCd_77, 265),
    formula(1156, "C00266", &s00247, kCd_30_157, 266),
    formula(1158, "C00267", &s00248, kCd_30_157, 267),
    formula(1160, "C00268", &s00249, kCd_30_157, 268),
    formula(1162, "C00269", &s00250, kCd_30_157, 269),
    formula(1164, "C00270", &s00251, kCd_30_157, 270),
    formula(1166, "C00271", &s00252, kCd_30_157, 271),
    formula(1168, "C00272", &s00253, kCd_48, 272),
    formula(1170, "C00273", &s00254, kCd_48_71, 273),
};

// Driver 9: C00274 to C00323.
const StatementRow kM00009[] = {
    formula(1172, "C00274", &s00255, kCd_48, 274),
    formula(1174, "C00275", &s00256, kCd_48_71_75_76, 275),
    formula(1176, "C00276", &s00257, kCd_48_71, 276),
    formula(1178, "C00277", &s00258, kCd_48_71, 277),
    formula(1180, "C00278", &s00259, kCd_48_71_75_76, 278),
    formula(1182, "C00279", &s00260, kCd_48_76, 279),
    formula(1184, "C00280", &s00261, kCd_48_76, 280),
    formula(1186, "C00281", &s00262, kCd_48_71_76_264, 281),
    formula(1188, "C00282", &s00263, kCd_48_71_76_264, 282),
    formula(1190, "C00283", &s00264, kCd_48_71_75_76, 283),
    formula(1192, "C00284", &s00265, kCd_71_124, 284),
    formula(1194, "C00285", &s00266, kCd_71_75_76_124, 285),
    formula(1196, "C00286", &s00267, kCd_76_124, 286),
    formula(1198, "C00287", &s00268, kCd_71_76_124_264, 287),
    formula(1200, "C00288", &s00269, kCd_48_71_157_243, 288),
    formula(1202, "C00289", &s00270, kCd_48_157_244, 289),
    formula(1204, "C00290", &s00271, kCd_48_71_75_76_157, 290),
    formula(1206, "C00291", &s00272, kCd_48_71_157_245, 291),
    formula(1208, "C00292", &s00273, kCd_48_71_157_246, 292),
    formula(1210, "C00293", &s00274, kCd_48_71_73_157, 293),
    formula(1212, "C00294", &s00275, kCd_48_71_157_210, 294),
    formula(1214, "C00295", &s00276, kCd_48_71_75_76_157_266, 295),
    formula(1216, "C00296", &s00277, kCd_48_71_76_157_264_267, 296),
    formula(1218, "C00297", &s00278, kCd_48_71_76_157_264_268, 297),
    formula(1220, "C00298", &s00279, kCd_30_48_71_75_76_157, 298),
    formula(1222, "C00299", &s00280, kCd_48_71_157, 299),
    formula(1224, "C00300", &s00281, kCd_48_157, 300),
    formula(1226, "C00301", &s00282, kCd_48_71_75_76_157, 301),
    formula(1228, "C00302", &s00283, kCd_48_157, 302),
    formula(1230, "C00303", &s00284, kCd_48_71_157, 303),
    formula(1232, "C00304", &s00285, kCd_48_71_157, 304),
    formula(1234, "C00305", &s00286, kCd_48_71_75_76_157, 305),
    formula(1236, "C00306", &s00287, kCd_48_71_76_157_264, 306),
    formula(1238, "C00307", &s00288, kCd_48_71_76_157_264, 307),
    formula(1240, "C00308", &s00289, kCd_48_71_75_76_157, 308),
    formula(1242, "C00309", &s00290, kCd_48_157, 309),
    formula(1244, "C00310", &s00291, kCd_48_71_157, 310),
    formula(1246, "C00311", &s00292, kCd_48_71_75_76_157, 311),
    formula(1248, "C00312", &s00293, kCd_48_76_157, 312),
    formula(1250, "C00313", &s00294, kCd_48_71_76_157_264, 313),
    formula(1252, "C00314", &s00295, kCd_48_71_157_259, 314),
    formula(1254, "C00315", &s00296, kCd_48_71_157_260, 315),
    formula(1256, "C00316", &s00297, kCd_48_71_157, 316),
    formula(1258, "C00317", &s00298, kCd_48_71_157, 317),
    formula(1260, "C00318", &s00299, kCd_48_71_75_76_157, 318),
    formula(1262, "C00319", &s00300, kCd_48_71_76_157_264, 319),
    formula(1264, "C00320", &s00301, kCd_48_71_76_157_264, 320),
    formula(1266, "C00321", &s00302, kCd_48_71_75_76_157, 321),
    formula(1268, "C00322", &s00303, kCd_48_50_157, 322),
    formula(1270, "C00323", &s00304, kCd_48_71_157, 323),
};

// Driver 10: C00324 to C00373.
const StatementRow kM00010[] = {
    formula(1272, "C00324", &s00305, kCd_48_71_75_76_157, 324),
    formula(1274, "C00325", &s00306, kCd_48_76_157, 325),
    formula(1276, "C00326", &s00307, kCd_48_71_76_157_264, 326),
    formula(1278, "C00327", &s00308, kCd_71_170_171, 327),
    formula(1280, "C00328", &s00309, kCd_71_75_76_170_171, 328),
    formula(1282, "C00329", &s00310, kCd_76_170_171, 329),
    formula(1284, "C00330", &s00311, kCd_71_76_170_171_264, 330),
    formula(1286, "C00331", &s00312, kCd_71_170_171, 331),
    formula(1288, "C00332", &s00313, kCd_71_75_76_170_171, 332),
    formula(1290, "C00333", &s00314, kCd_76_170_171, 333),
    formula(1292, "C00334", &s00315, kCd_71_76_170_171_264, 334),
    formula(1294, "C00335", &s00316, kCd_52, 335),
    formula(1296, "C00336", &s00317, kCd_28_52, 336),
    formula(1298, "C00337", &s00318, kCd_27, 337),
    formula(1300, "C00338", &s00319, kCd_27, 338),
    formula(1302, "C00339", &s00320, kCd_27_63_175, 339),
    formula(1304, "C00340", &s00321, kCd_27, 340),
    formula(1306, "C00341", &s00322, kCd_27_34_63, 341),
    formula(1308, "C00342", &s00323, kCd_27_29, 342),
    formula(1310, "C00343", &s00324, kCd_27, 343),
    formula(1312, "C00344", &s00325, kCd_27, 344),
    formula(1314, "C00345", &s00326, kCd_27, 345),
    formula(1316, "C00346", &s00327, kCd_27_157_241, 346),
    formula(1318, "C00347", &s00328, kCd_27_157, 347),
    formula(1320, "C00348", &s00329, kCd_27_157, 348),
    formula(1322, "C00349", &s00330, kCd_27_157, 349),
    formula(1324, "C00350", &s00331, kCd_27_29_157_158, 350),
    formula(1326, "C00351", &s00332, kCd_164_165, 351),
    formula(1328, "C00352", &s00333, kCd_164, 352),
    formula(1330, "C00353", &s00334, kCd_164, 353),
    formula(1332, "C00354", &s00335, kCd_164, 354),
    formula(1334, "C00355", &s00336, kCd_83, 355),
    formula(1336, "C00356", &s00337, kCd_91, 356),
    formula(1338, "C00357", &s00338, kCd_91, 357),
    formula(1340, "C00358", &s00339, kCd_91, 358),
    formula(1342, "C00359", &s00340, kCd_91, 359),
    formula(1344, "C00360", &s00341, kCd_94_97, 360),
    formula(1346, "C00361", &s00342, kCd_85_157, 361),
    formula(1348, "C00362", &s00343, kCd_85_157, 362),
    formula(1350, "C00363", &s00344, kCd_85_157, 363),
    formula(1352, "C00364", &s00345, kCd_85_157, 364),
    formula(1354, "C00365", &s00346, kCd_85_157, 365),
    formula(1356, "C00366", &s00347, kCd_85_157, 366),
    formula(1358, "C00367", &s00348, kCd_85_157, 367),
    formula(1360, "C00368", &s00349, kCd_85_157, 368),
    formula(1362, "C00369", &s00350, kCd_83_94_97, 369),
    formula(1364, "C00370", &s00351, kCd_83_360, 370),
    formula(1366, "C00371", &s00352, kCd_83_94_97, 371),
    formula(1368, "C00372", &s00353, kCd_25, 372),
    formula(1370, "C00373", &s00354, kCd_54_94_97, 373),
};

// Driver 11: C00374 to C00390.
const StatementRow kM00011[] = {
    formula(1372, "C00374", &s00355, kCd_54_360, 374),
    formula(1374, "C00375", &s00356, kCd_54_360, 375),
    formula(1376, "C00376", &s00357, kCd_54_360, 376),
    formula(1378, "C00377", &s00358, kCd_54_94_97, 377),
    formula(1380, "C00378", &s00359, kCd_26_94_97, 378),
    formula(1382, "C00379", &s00360, kCd_26_360, 379),
    formula(1384, "C00380", &s00361, kCd_26_360, 380),
    formula(1386, "C00381", &s00362, kCd_26_360, 381),
    formula(1388, "C00382", &s00363, kCd_26_94_97, 382),
    formula(1390, "C00383", &s00364, kCd_26_94_97, 383),
    formula(1392, "C00384", &s00365, kCd_26_360, 384),
    formula(1394, "C00385", &s00366, kCd_26_360, 385),
    formula(1396, "C00386", &s00367, kCd_26_360, 386),
    formula(1398, "C00387", &s00368, kCd_26_94_97, 387),
    formula(1400, "C00388", &s00369, kCd_26_94_97, 388),
    formula(1402, "C00389", &s00370, kCd_26_360, 389),
    formula(1404, "C00390", &s00371, kCd_26_94_97, 390),
};

// The position in this array is the number the run wrappers below use, one less than the number in
// the tag: M00001 is at 0 and M00011 at 10. A table inserted or moved here would shift the ones
// after it under the wrong wrapper. An initializer too many for kStatementDrivers does not
// compile, but one too few need not be reported.
const std::array<driver::DriverTable, kStatementDrivers> kTables{{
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
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

using EquationDriver = driver::GroupDriver<driver::EquationArguments>;

// Two types share a name here. driver::EquationDriver, qualified, is the table that the argument
// function returns by reference, while plain EquationDriver is the alias above for a tagged group
// driver. The table function is a template argument and not a call argument, so each table gets an
// instantiation of its own. The tag is a view and does not own its text; the callers pass string
// literals, which live for the whole run.
template <const driver::EquationDriver& (*Table)()>
EquationDriver built(std::string_view tag)
{
    // Passes the address of the same storage function that Drivers is built with, so the equation
    // drivers and the statement drivers are tied to one storage.
    return driver::builtEquationDriver<Table, &storage>(tag);
}

}  // namespace

// Gives a reference to the array itself, so a caller sees the rows that the run wrappers use and
// must not try to keep a changed copy in step with them.
const std::array<driver::DriverTable, kStatementDrivers>& driverTables() { return kTables; }

// The template argument is a position in kTables and counts from zero, so each wrapper passes one
// less than its own number. The compiler cannot notice a wrong one, since every position names a
// table of the same type. The arguments and the error object are handed on by reference, and the
// wrappers keep no state between calls.
void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }
// Table 6 holds no formula rows, only subsets, data statements and range checks. That is why the
// routine numbers run straight on from s00154 at the end of table 5 to s00155 at the start of
// table 7.
void m00006(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<5>(args, err); }
// From here to m00011 the condensation formulas are run. They are one sequence cut into tables of
// 50, 50, 50, 50 and 17 rows, 217 in all, and later tables read coefficients written by earlier
// ones, so these wrappers depend on being called in number order.
void m00007(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<6>(args, err); }
void m00008(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<7>(args, err); }
void m00009(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<8>(args, err); }
void m00010(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<9>(args, err); }
void m00011(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<10>(args, err); }

// Taken from the same TableDrivers type that the wrappers run, so this function has no separate
// list of tags to keep in step with kTables.
const std::array<driver::DriverEntry, kStatementDrivers>& drivers() { return Drivers::entries(); }

// Offers the drivers M00012 to M00029 by position: entry k has the tag number 12 + k, so M00012 is
// at 0 and M00029 at 17. The statement drivers are run by tables in this namespace, while these
// get their tables from functions declared elsewhere.
const std::array<EquationDriver, kEquationDrivers>& equationDrivers()
{
    // A local static is built once, at the first call, and C++ makes that first construction
    // happen once even if several threads arrive together. The tag and the table function are
    // written separately in each entry, so a pair that does not match would still compile; both
    // must be changed together.
    static const std::array<EquationDriver, kEquationDrivers> list{{
        // m00012 to m00015
        built<&m00012Table>("M00012"),
        built<&m00013Table>("M00013"),
        built<&m00014Table>("M00014"),
        built<&m00015Table>("M00015"),
        // m00016 to m00019
        built<&m00016Table>("M00016"),
        built<&m00017Table>("M00017"),
        built<&m00018Table>("M00018"),
        built<&m00019Table>("M00019"),
        // m00020 to m00022
        built<&m00020Table>("M00020"),
        built<&m00021Table>("M00021"),
        built<&m00022Table>("M00022"),
        // m00023 to m00029
        built<&m00023Table>("M00023"),
        built<&m00024Table>("M00024"),
        built<&m00025Table>("M00025"),
        built<&m00026Table>("M00026"),
        built<&m00027Table>("M00027"),
        built<&m00028Table>("M00028"),
        built<&m00029Table>("M00029"),
    }};
    // The reference stays valid after the call because the list is static, and every call gives
    // the same one.
    return list;
}

// ---- The backsolve and update groups -------------------------------------

const std::array<driver::GroupDriver<driver::BacksolveArguments>, kBacksolveDrivers>& backsolveDrivers()
{
    // These entries name their functions directly, without going through built, since m00030 to
    // m00032 already take the group's own arguments. Entry k is M(30 + k). The double braces are
    // needed because std::array wraps an inner array and each element is itself a braced pair.
    static const std::array<driver::GroupDriver<driver::BacksolveArguments>, kBacksolveDrivers> list{{
        {"M00030", &m00030},
        {"M00031", &m00031},
        {"M00032", &m00032},
    }};
    return list;
}

// Entry k is M(33 + k), so M00033 is at 0 and M00034 at 1. The list is kept apart from the
// backsolve one because the functions take UpdateArguments, and the different element type stops a
// driver of one group from being put in the other.
const std::array<driver::GroupDriver<driver::UpdateArguments>, kUpdateDrivers>& updateDrivers()
{
    // Each function has to match the signature that GroupDriver gives for UpdateArguments. A
    // further update driver needs an entry here and a larger kUpdateDrivers, and should go at the
    // end so that the positions of the existing ones do not move.
    static const std::array<driver::GroupDriver<driver::UpdateArguments>, kUpdateDrivers> list{{
        {"M00033", &m00033},
        {"M00034", &m00034},
    }};
    return list;
}

}  // namespace tessaly
