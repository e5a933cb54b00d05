// korvane's equation drivers m00021, m00022 and m00023: the last two
// members of the share family, o_powerosct, the first power family
// (o_poweroftact and o_poweroftgct1 to o_poweroftgct12) and the first two
// members of the second power family (o_poweroftactb, o_poweroftgct1b).
//
// The families are data: each member is a row of its family's table in
// equationkit.hpp / equationkit_second.hpp, and its equation's rows here
// are made from that row.  o_powerosct's routines are those of the
// sourced demands of c_po_tax_sct over the rows of set 12 and those of the
// share family: the same kernels, the same entries.
#include "programs/korvane/equations.hpp"

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"
#include "programs/korvane/equationkit_second.hpp"

namespace korvane {

namespace {

using driver::EquationRow;
using driver::SubsetUse;
using eqkit::joinRows;
using eqkit::powerEquation;
using eqkit::shareEquation;
using eqkit::second::secondFamilyEquation;
using eqkit::Sourced;

// o_powerosct, rows (j, i) over (set 12, set 2), g = map_4(map_12(j)).
constexpr std::array<EquationRow, 13> kOPowerosct = {
    driver::equation("o_powerosct", 684, 124),
    driver::routine(819, 1, "qo", &eqkit::shareOutputA, {295}),
    driver::routine(820, 50, "pm", &eqkit::sourcedDemand<Sourced::pm, 12>, {5, 6, 31, 37, 74, 87, 109, 110}),
    driver::routine(821, 51, "pim", &eqkit::sourcedDemand<Sourced::pim, 12>, {5, 6, 31, 37, 74, 87, 109, 110}),
    driver::routine(822, 76, "pinp", &eqkit::shareSector<+1>, {296}),
    driver::routine(823, 77, "ao", &eqkit::shareSector<+1>, {297}),
    driver::routine(824, 79, "af", &eqkit::sourcedAgents<12>, {5, 6, 87, 109, 110}),
    driver::routine(825, 88, "tfm", &eqkit::sourcedDemand<Sourced::tfm, 12>, {5, 6, 31, 37, 74, 87, 109, 110}),
    driver::routine(826, 89, "tfd", &eqkit::sourcedDemand<Sourced::tfd, 12>, {5, 6, 31, 37, 74, 87, 109, 110}),
    driver::routine(827, 131, "pmx", &eqkit::sourcedStagePrices<12>, {109}),
    driver::routine(828, 132, "pimx", &eqkit::sourcedStagePrices<12>, {110}),
    driver::routine(829, 147, "del_votax_sct", &eqkit::shareOfTax, {119}),
    driver::routine(830, 153, "del_shrint_sct", &eqkit::taxOfShare, {112}),
};

// m00021: o_powerofsksct, o_powerofsct, o_powerosct, o_poweroftact,
// o_poweroftgct1, o_poweroftgct2.
constexpr auto kM00021 = joinRows(shareEquation<2>(), shareEquation<3>(), kOPowerosct, powerEquation<0>(),
                                  powerEquation<1>(), powerEquation<2>());
// m00022: o_poweroftgct3 to o_poweroftgct8.
constexpr auto kM00022 = joinRows(powerEquation<3>(), powerEquation<4>(), powerEquation<5>(), powerEquation<6>(),
                                  powerEquation<7>(), powerEquation<8>());
// m00023: o_poweroftgct9 to o_poweroftgct12, o_poweroftactb, o_poweroftgct1b.
constexpr auto kM00023 = joinRows(powerEquation<9>(), powerEquation<10>(), powerEquation<11>(), powerEquation<12>(),
                                  secondFamilyEquation<0>(), secondFamilyEquation<1>());

// The subsets the routines map through, with the small and big sets they
// were written for; those of the stages (38 to 76 but the sectors' 43, 46,
// ..., 76) are read at their first element only.
constexpr SubsetUse kSubsetsM00021[] = {
    {1, 2, 1},    {4, 3, 8},    {6, 7, 9},    {10, 8, 10},  {11, 11, 7},  {12, 12, 3},  {21, 21, 3},
    {28, 28, 7},  {29, 29, 7},  {38, 48, 18}, {39, 49, 18}, {40, 48, 17}, {41, 50, 18}, {42, 50, 17},
    {43, 35, 8},  {44, 51, 18}, {45, 51, 17}, {46, 36, 8},  {47, 52, 18}, {48, 52, 17},
};
constexpr SubsetUse kSubsetsM00022[] = {
    {1, 2, 1},    {4, 3, 8},    {10, 8, 10},  {12, 12, 3},  {28, 28, 7},  {47, 52, 18}, {49, 37, 8},
    {50, 53, 18}, {51, 53, 17}, {52, 38, 8},  {53, 54, 18}, {54, 54, 17}, {55, 39, 8},  {56, 55, 18},
    {57, 55, 17}, {58, 40, 8},  {59, 56, 18}, {60, 56, 17}, {61, 41, 8},  {62, 57, 18}, {63, 57, 17},
    {64, 42, 8},  {65, 58, 18}, {66, 58, 17},
};
constexpr SubsetUse kSubsetsM00023[] = {
    {1, 2, 1},    {4, 3, 8},    {10, 8, 10},  {12, 12, 3},  {21, 21, 3},  {28, 28, 7},  {38, 48, 18},
    {40, 48, 17}, {42, 50, 17}, {43, 35, 8},  {45, 51, 17}, {65, 58, 18}, {67, 43, 8},  {68, 59, 18},
    {69, 59, 17}, {70, 44, 8},  {71, 60, 18}, {72, 60, 17}, {73, 45, 8},  {74, 61, 18}, {75, 61, 17},
    {76, 46, 8},
};

}  // namespace

const driver::EquationDriver& m00021Table()
{
    static const driver::EquationDriver d{"M00021", kM00021, kSubsetsM00021};
    return d;
}

const driver::EquationDriver& m00022Table()
{
    static const driver::EquationDriver d{"M00022", kM00022, kSubsetsM00022};
    return d;
}

const driver::EquationDriver& m00023Table()
{
    static const driver::EquationDriver d{"M00023", kM00023, kSubsetsM00023};
    return d;
}

}  // namespace korvane
