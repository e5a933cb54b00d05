// korvane's equation drivers m00024, m00025 and m00026: the members
// o_poweroftgct2b to o_poweroftgct12b of the second share family, four,
// four and three equations of thirteen routines each.  The routines are
// the family's kernels (equationkit_second.hpp) instantiated with their
// member; a member's rows come from its parameter row.
#include "programs/korvane/equations.hpp"

#include <array>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"
#include "programs/korvane/equationkit_second.hpp"

namespace korvane {

namespace {

using eqkit::joinRows;
using eqkit::second::secondFamilyEquation;
using eqkit::second::secondFamilySubsets;

constexpr auto kM00024 = joinRows(secondFamilyEquation<2>(), secondFamilyEquation<3>(), secondFamilyEquation<4>(),
                                secondFamilyEquation<5>());
constexpr auto kM00025 = joinRows(secondFamilyEquation<6>(), secondFamilyEquation<7>(), secondFamilyEquation<8>(),
                                secondFamilyEquation<9>());
constexpr auto kM00026 =
    joinRows(secondFamilyEquation<10>(), secondFamilyEquation<11>(), secondFamilyEquation<12>());

// The subsets every member maps through, then each member's own.
constexpr std::array<driver::SubsetUse, 4> kCommon{{{1, 2, 1}, {4, 3, 8}, {10, 8, 10}, {21, 21, 3}}};

constexpr auto kSubsetsM00024 = joinRows(kCommon, secondFamilySubsets<2>(), secondFamilySubsets<3>(),
                                        secondFamilySubsets<4>(), secondFamilySubsets<5>());
constexpr auto kSubsetsM00025 = joinRows(kCommon, secondFamilySubsets<6>(), secondFamilySubsets<7>(),
                                        secondFamilySubsets<8>(), secondFamilySubsets<9>());
constexpr auto kSubsetsM00026 =
    joinRows(kCommon, secondFamilySubsets<10>(), secondFamilySubsets<11>(), secondFamilySubsets<12>());

}  // namespace

const driver::EquationDriver& m00024Table()
{
    static const driver::EquationDriver d{"M00024", kM00024, kSubsetsM00024};
    return d;
}

const driver::EquationDriver& m00025Table()
{
    static const driver::EquationDriver d{"M00025", kM00025, kSubsetsM00025};
    return d;
}

const driver::EquationDriver& m00026Table()
{
    static const driver::EquationDriver d{"M00026", kM00026, kSubsetsM00026};
    return d;
}

}  // namespace korvane
