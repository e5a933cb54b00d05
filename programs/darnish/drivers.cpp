/*
 * Lays out darnish's statements as five constant tables in model order and hands them to the
 * shared table engine. Each formula row ties a statement number and a name to the routine that
 * computes it, the coefficients it reads and the one it fills. kTables gathers the five tables,
 * Drivers binds them to storage(), and each m0000N function runs one of them. Results pass from
 * formula to formula, and from driver to driver, through that storage, so order matters: driver 4
 * fills SHR_CAP and driver 5 reads it for SHK_CAP.
 */
#include "programs/darnish/drivers.hpp"

#include <span>

#include "programs/darnish/routines.hpp"
#include "programs/darnish/storage.hpp"

namespace darnish {

namespace {

using driver::formula;
using driver::StatementRow;
using namespace driver::tablerows;

// The coefficients each formula reads, in increasing number (its
// left-hand coefficient is the row's last field).
constexpr std::int32_t kOps_5[] = {5};
// The routines name their coefficients by number themselves, so a change to what a routine reads
// has to be repeated in its list here. This one serves statement 118, which fills the P_6 rows of
// VFA with the sum of the two.
constexpr std::int32_t kOps_6_7[] = {6, 7};
constexpr std::int32_t kOps_4[] = {4};
// Statement 121 sums VFA over set 8, so 117 and 118 must both have filled their rows first.
constexpr std::int32_t kOps_15[] = {15};
constexpr std::int32_t kOps_11_12_13[] = {11, 12, 13};
constexpr std::int32_t kOps_9[] = {9};
// Statements 126 and 127 share one routine. Only the margin form, 126, adds coefficient 14, which
// it indexes by position in set 3, while 8 and 17 are indexed by the mapped element P_1(j).
constexpr std::int32_t kOps_8_14_17[] = {8, 14, 17};
constexpr std::int32_t kOps_8_17[] = {8, 17};
constexpr std::int32_t kOps_16[] = {16};
constexpr std::int32_t kOps_18_20_21[] = {18, 20, 21};
constexpr std::int32_t kOps_24_25[] = {24, 25};
// Serves the thirteen SHR_ENDW formulas, 156 to 192. Each writes only the slice P_B(1) of
// coefficient 28, so the clearing statement 153 has to come before them all.
constexpr std::int32_t kOps_18_21[] = {18, 21};
constexpr std::int32_t kOps_27_28[] = {27, 28};
// Only statement 198 needs 10 and 11: it measures the change from those base values to the P_42(1)
// slices of 22 and 23.
constexpr std::int32_t kOps_10_11_18_22_23[] = {10, 11, 18, 22, 23};
// From statement 199 on, both ends of the difference are slices of 22 and 23. S00032, for example,
// takes the slice at P_43(1) from the one at P_42(1).
constexpr std::int32_t kOps_18_22_23[] = {18, 22, 23};
constexpr std::int32_t kOps_27_30[] = {27, 30};
// The seven formulas from PO_TAX to SHR_INTER each rebuild the same total T, so they share the
// whole list even where the numerator is one small part. With V = 2, E = 3, A = 4 and B = 1, T is
// 10, SHR_OUT is 0.2 and SHR_INTER is 0.5; with a VOM of 20, PO_TAX is 1.5.
constexpr std::int32_t kOps_6_7_15_16_18_21_22_23[] = {6, 7, 15, 16, 18, 21, 22, 23};
// POSCT divides 39 by PO_TAX, and a zero PO_TAX is an error here, not a case for a replacement
// value. A quotient of 1.25 gives 25.
constexpr std::int32_t kOps_32_39[] = {32, 39};
// This and the next five lists serve the shocks formed as a row of coefficient 39 minus a share:
// 0.5 less a share of 0.2 gives 0.3. The share is looked up at P_16(j), P_13(r), but the result is
// stored at plain j, r.
constexpr std::int32_t kOps_33_39[] = {33, 39};
constexpr std::int32_t kOps_38_39[] = {38, 39};
constexpr std::int32_t kOps_34_39[] = {34, 39};
constexpr std::int32_t kOps_36_39[] = {36, 39};
constexpr std::int32_t kOps_37_39[] = {37, 39};
constexpr std::int32_t kOps_35_39[] = {35, 39};
// The numbers stand in increasing order, not in order of use: 21 is the numerator and 20 the
// denominator. Both are summed before the single division.
constexpr std::int32_t kOps_20_21[] = {20, 21};
// TFSFP turns the ratio l into (1 - l) / l x 100, so 0.5 becomes 100. Statement 273 must have
// filled 47 first.
constexpr std::int32_t kOps_47[] = {47};
constexpr std::int32_t kOps_49[] = {49};

// Driver 1: sets 1 to 28, subsets 1 to 20, the set formula of ENDWS_COMM.
const StatementRow kM00001[] = {
    SET, D(47), D(48),
    SET, D(8), D(12), D(13), D(17), D(32), D(33), D(34), D(35), D(36), D(37), D(38),
    SET, D(14), subset(1, 3),
    SET, subset(2, 4),
    SET, SET, D(1), D(4), D(49), D(50),
    SET, D(5), D(6), D(7), D(9), D(10), D(11), D(19), D(20), subset(3, 2), subset(4, 5),
    SET, D(15), subset(5, 6), subset(6, 2),
    SET, D(16), D(18), subset(7, 8), subset(8, 5), subset(9, 7),
    DATA,
    driver::setFormula(28, "ENDWS_COMM", &s00001),
    SET, subset(10, 10),
    SET, subset(11, 11),
    SET, subset(12, 12),
    SET, D(24), D(26), D(40), subset(13, 13),
    SET, subset(14, 14),
    SET, subset(15, 15),
    SET, D(41), D(42), D(43), D(44), D(45), D(46), subset(16, 16),
    SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, SET, SET,
    subset(17, 17), subset(18, 18), subset(19, 19), subset(20, 20),
};

// Driver 2: sets 29 to 39, subsets 21 to 40, VFA, VOA, VDM, VOM.
const StatementRow kM00002[] = {
    subset(21, 21), subset(22, 22), subset(23, 23), subset(24, 24),
    subset(25, 25), subset(26, 26), subset(27, 27), subset(28, 28),
    SET, D(25), subset(29, 29),
    SET, D(39), subset(30, 29),
    SET, SET, subset(31, 29), subset(32, 31),
    SET, SET, subset(33, 29), subset(34, 33),
    SET, subset(35, 35), subset(36, 35),
    SET, subset(37, 36),
    SET, subset(38, 37), subset(39, 37),
    SET, D(2), D(3), D(22), D(23), D(27), D(28), D(29), D(30), D(31),
    SET, D(21), subset(40, 38),
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    zdz(0.0f),
    formula(117, "VFA", &s00002, kOps_5, 15),
    formula(118, "VFA", &s00003, kOps_6_7, 15),
    formula(120, "VOA", &s00004, kOps_4, 16),
    formula(121, "VOA", &s00005, kOps_15, 16),
    formula(123, "VDM", &s00006, kOps_11_12_13, 17),
    formula(125, "VOM", &s00007, kOps_9, 18),
};

// Driver 3: sets 40 to 52, subsets 41 to 52, VOM, OTP_SHR, SHOTP and the
// first twelve SHR_ENDW formulas.
const StatementRow kM00003[] = {
    formula(126, "VOM", &s00008, kOps_8_14_17, 18),
    formula(127, "VOM", &s00009, kOps_8_17, 18),
    formula(128, "VOM", &s00010, kOps_16, 18),
    DATA, DATA, DATA, DATA, DATA,
    SET, subset(41, 40),
    formula(142, "OTP_SHR", &s00011, kOps_18_20_21, 24),
    DATA,
    formula(146, "SHOTP", &s00012, {}, 26),
    formula(147, "SHOTP", &s00013, kOps_24_25, 26),
    ndz(1.0e-6f), zdz(1.0e-6f),
    DATA,
    formula(153, "SHR_ENDW", &s00014, {}, 28),
    SET, subset(42, 41), formula(156, "SHR_ENDW", &s00015, kOps_18_21, 28),
    SET, subset(43, 42), formula(159, "SHR_ENDW", &s00016, kOps_18_21, 28),
    SET, subset(44, 43), formula(162, "SHR_ENDW", &s00017, kOps_18_21, 28),
    SET, subset(45, 44), formula(165, "SHR_ENDW", &s00018, kOps_18_21, 28),
    SET, subset(46, 45), formula(168, "SHR_ENDW", &s00019, kOps_18_21, 28),
    SET, subset(47, 46), formula(171, "SHR_ENDW", &s00020, kOps_18_21, 28),
    SET, subset(48, 47), formula(174, "SHR_ENDW", &s00021, kOps_18_21, 28),
    SET, subset(49, 48), formula(177, "SHR_ENDW", &s00022, kOps_18_21, 28),
    SET, subset(50, 49), formula(180, "SHR_ENDW", &s00023, kOps_18_21, 28),
    SET, subset(51, 50), formula(183, "SHR_ENDW", &s00024, kOps_18_21, 28),
    SET, subset(52, 51), formula(186, "SHR_ENDW", &s00025, kOps_18_21, 28),
    SET,
};

// Driver 4: sets 53 to 58, subsets 53 to 59, SHR_ENDW, SHK_ENDW, SHR_INT,
// SHK_INT, PO_TAX and the shares, POSCT and the shocks.
const StatementRow kM00004[] = {
    subset(53, 52),
    formula(189, "SHR_ENDW", &s00026, kOps_18_21, 28),
    SET, subset(54, 53),
    formula(192, "SHR_ENDW", &s00027, kOps_18_21, 28),
    formula(194, "SHK_ENDW", &s00028, {}, 29),
    formula(195, "SHK_ENDW", &s00029, kOps_27_28, 29),
    formula(197, "SHR_INT", &s00030, {}, 30),
    formula(198, "SHR_INT", &s00031, kOps_10_11_18_22_23, 30),
    formula(199, "SHR_INT", &s00032, kOps_18_22_23, 30),
    formula(200, "SHR_INT", &s00033, kOps_18_22_23, 30),
    formula(201, "SHR_INT", &s00034, kOps_18_22_23, 30),
    formula(202, "SHR_INT", &s00035, kOps_18_22_23, 30),
    formula(203, "SHR_INT", &s00036, kOps_18_22_23, 30),
    formula(204, "SHR_INT", &s00037, kOps_18_22_23, 30),
    formula(205, "SHR_INT", &s00038, kOps_18_22_23, 30),
    formula(206, "SHR_INT", &s00039, kOps_18_22_23, 30),
    formula(207, "SHR_INT", &s00040, kOps_18_22_23, 30),
    formula(208, "SHR_INT", &s00041, kOps_18_22_23, 30),
    formula(209, "SHR_INT", &s00042, kOps_18_22_23, 30),
    formula(210, "SHR_INT", &s00043, kOps_18_22_23, 30),
    formula(212, "SHK_INT", &s00044, {}, 31),
    SET, subset(55, 54),
    formula(215, "SHK_INT", &s00045, kOps_27_30, 31),
    zdz(1.0f), ndz(1.0f),
    formula(221, "PO_TAX", &s00046, kOps_6_7_15_16_18_21_22_23, 32),
    formula(223, "SHR_OUT", &s00047, kOps_6_7_15_16_18_21_22_23, 33),
    formula(225, "SHR_LAND", &s00048, kOps_6_7_15_16_18_21_22_23, 34),
    formula(227, "SHR_CAP", &s00049, kOps_6_7_15_16_18_21_22_23, 35),
    formula(229, "SHR_UNSKILD", &s00050, kOps_6_7_15_16_18_21_22_23, 36),
    formula(231, "SHR_SKILD", &s00051, kOps_6_7_15_16_18_21_22_23, 37),
    formula(233, "SHR_INTER", &s00052, kOps_6_7_15_16_18_21_22_23, 38),
    DATA,
    formula(239, "POSCT", &s00053, {}, 40),
    SET, subset(56, 55),
    formula(242, "POSCT", &s00054, kOps_32_39, 40),
    formula(244, "SHK_OUT", &s00055, {}, 41),
    SET, subset(57, 56),
    formula(247, "SHK_OUT", &s00056, kOps_33_39, 41),
    formula(249, "SHK_INTER", &s00057, {}, 42),
    subset(58, 54),
    formula(251, "SHK_INTER", &s00058, kOps_38_39, 42),
    formula(253, "SHK_LAND", &s00059, {}, 43),
    SET, subset(59, 57),
    formula(256, "SHK_LAND", &s00060, kOps_34_39, 43),
    formula(258, "SHK_UNSK", &s00061, {}, 44),
    SET,
};

// Driver 5: set 59, subsets 60 to 62, the last shocks, the TFSFP ratios,
// the 21 closing data statements and the range check of c00014.
const StatementRow kM00005[] = {
    subset(60, 58),
    formula(261, "SHK_UNSK", &s00062, kOps_36_39, 44),
    formula(263, "SHK_SKILD", &s00063, {}, 45),
    SET, subset(61, 59),
    formula(266, "SHK_SKILD", &s00064, kOps_37_39, 45),
    formula(268, "SHK_CAP", &s00065, {}, 46),
    subset(62, 12),
    formula(270, "SHK_CAP", &s00066, kOps_35_39, 46),
    zdz(1.0f),
    formula(273, "TFSFP_L", &s00067, kOps_20_21, 47),
    formula(275, "TFSFP", &s00068, kOps_47, 48),
    formula(277, "TFSFP2_L", &s00069, kOps_20_21, 49),
    formula(279, "TFSFP2", &s00070, kOps_49, 50),
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA, DATA,
    driver::rangeCheck(14),
};

// The position in this array is what picks a table in Drivers::run, so the order must stay in step
// with the m0000N functions below.
const std::array<driver::DriverTable, 5> kTables{{
    {"M00001", kM00001},
    {"M00002", kM00002},
    {"M00003", kM00003},
    {"M00004", kM00004},
    {"M00005", kM00005},
}};

using Drivers = driver::TableDrivers<kTables, &storage>;

}  // namespace

// Returns the very array the drivers run from, not a copy; it has static storage, so the reference
// stays valid.
const std::array<driver::DriverTable, 5>& driverTables() { return kTables; }

// The template index counts from 0, so driver N runs table N - 1.
void m00001(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<0>(args, err); }
void m00002(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<1>(args, err); }
void m00003(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<2>(args, err); }
void m00004(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<3>(args, err); }
void m00005(driver::PassArguments& args, services::ErrMsg& err) { Drivers::run<4>(args, err); }

// main passes this list to the data program together with the same storage that Drivers is bound
// to.
const std::array<driver::DriverEntry, 5>& drivers() { return Drivers::entries(); }

}  // namespace darnish
