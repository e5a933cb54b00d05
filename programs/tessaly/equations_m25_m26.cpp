// tessaly's equation drivers m00025 and m00026 and their submatrix
// routines: the welfare contributions of endowments and of technical
// change, the export and import prices, the regional price indices and
// the factor prices of the sluggish and the mobile endowments; and the
// routines of m00027's first equations (spfactprice3b to the first
// submatrix of taxbuget2), whose driver takes them from m00027Routines().
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in the order passed).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.  Loops run from 1 over the
// present sizes; an inner loop named first is the outer one.
#include "programs/tessaly/equations.hpp"

#include <cstdint>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/equationkit.hpp"

namespace tessaly {

namespace {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using eqkit::fixedIn;
using eqkit::mapsWithin;
using eqkit::mp;
using kit::n;
namespace tax = eqkit::tax;

// ---- The factor prices of the sluggish (set 10) and mobile (set 11) endowments ----------

// spfactprice1 to spfactprice3b over the sluggish endowments (subset 10,
// set 10) and mpfactprice1 to mpfactprice3b over the mobile ones (subset
// 11, set 11): rows (e, c, r) over (Set, Second, set 1), m = M_Subset(e).
// A single constant Value on the variable's component (m, c', r), c' = c
// over set 7 or M_Second(c) over set 13 or 14, and for pmesx a fourth
// index at the fixed element of subset Fixed (17 or 18); 0 for none.
template <std::int32_t Subset, std::int32_t Set, std::int32_t Second, std::int32_t Fixed, int Value>
void factorPriceLink(SubmatrixCall&, SubmatrixRows& out)
{
    static_assert(Second == 7 || Second == 13 || Second == 14);
    if constexpr (Second == 7) {
        if (!mapsWithin(out, {Subset})) return;
    } else {
        if (!mapsWithin(out, {Subset, Second})) return;
    }
    const auto second = [](std::int32_t c) { return Second == 7 ? c : mp(Second, c); };
    const float value = static_cast<float>(Value);
    if constexpr (Fixed == 0) {
        const auto col = out.components({6, 7, 1});
        out.rows({Set, Second, 1}, [&](std::int32_t e, std::int32_t c, std::int32_t r) {
            out.putConst(value, col(mp(Subset, e), second(c), r));
        });
    } else {
        std::int32_t f = 0;
        if (!fixedIn(out, Fixed, 28, f)) return;
        const auto col = out.components({6, 7, 1, 28});
        out.rows({Set, Second, 1}, [&](std::int32_t e, std::int32_t c, std::int32_t r) {
            out.putConst(value, col(mp(Subset, e), second(c), r, f));
        });
    }
}

// spfactprice2 and mpfactprice2, pmesx: rows (e, c, r, t) over (Set, set
// 7, set 1, set 27): +1 on (m, c, r, M15(t)); then for l over set 28 the
// term -1 where the positions l and t are equal, else 0, on (m, c, r, l),
// merged.
template <std::int32_t Subset, std::int32_t Set>
void factorPriceShare(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 15})) return;
    const auto col = out.components({6, 7, 1, 28});
    out.rows({Set, 7, 1, 27}, [&](std::int32_t e, std::int32_t c, std::int32_t r, std::int32_t t) {
        const std::int32_t m = mp(Subset, e);
        out.putConst(1.0f, col(m, c, r, mp(15, t)));
        const std::int64_t n28 = n(28);
        for (std::int32_t l = 1; l <= n28; ++l) out.merge(l == t ? -1.0f : 0.0f, col(m, c, r, l));
    });
}

// spfactprice2 and mpfactprice2, tfsub: on (m, r, t) the negated count of
// the positions of set 28 equal to t: -1 while t lies within set 28, else
// -0.  The same for every c.
template <std::int32_t Subset, std::int32_t Set>
void factorPriceSubsidy(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({6, 1, 27});
    out.rows({Set, 7, 1, 27}, [&](std::int32_t e, std::int32_t, std::int32_t r, std::int32_t t) {
        const float count = t <= n(28) ? 1.0f : 0.0f;
        out.put(-count, col(mp(Subset, e), r, t));
    });
}

// ---- The tables ------------------------------------------------------------------------------

using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::SubsetUse;
using tax::At;

// The routines of m00027's first equations, each after its equation's row;
// m00027's own table places them among its simple submatrices.
constexpr EquationRow kM00027Routines[] = {
    equation("spfactprice3b", 930, 216),
    routine(1191, 244, "pmest", &factorPriceLink<10, 10, 14, 0, -1>, {}),
    routine(1192, 246, "pmesx", &factorPriceLink<10, 10, 14, 18, 1>, {}),
    equation("mpfactprice1", 931, 217),
    routine(1193, 15, "pfe", &factorPriceLink<11, 11, 7, 0, 1>, {}),
    routine(1194, 246, "pmesx", &factorPriceLink<11, 11, 7, 17, -1>, {}),
    routine(1195, 247, "tfsct", &factorPriceLink<11, 11, 7, 0, -1>, {}),
    equation("mpfactprice2", 932, 218),
    mergingRoutine(1196, 246, "pmesx", &factorPriceShare<11, 11>, {}),
    routine(1197, 249, "tfsub", &factorPriceSubsidy<11, 11>, {}),
    equation("mpfactprice3a", 933, 219),
    routine(1198, 244, "pmest", &factorPriceLink<11, 11, 13, 0, -1>, {}),
    routine(1199, 246, "pmesx", &factorPriceLink<11, 11, 13, 18, 1>, {}),
    equation("mpfactprice3b", 934, 220),
    routine(1201, 244, "pmest", &factorPriceLink<11, 11, 14, 0, -1>, {}),
    routine(1202, 246, "pmesx", &factorPriceLink<11, 11, 14, 18, 1>, {}),
    equation("taxbuget", 939, 221),
    routine(1203, 13, "ps", &tax::supplyPrice<10, 10>, {21, 71, 170}),
    routine(1204, 14, "qo", &tax::output<10, 10>, {21, 170}),
    mergingRoutine(1205, 15, "pfe", &tax::factorPrice<10, 10>, {21, 71, 75, 76, 170}),
    routine(1206, 21, "pmes", &tax::ownFactorPrice<10, 10>, {21}),
    routine(1207, 72, "aosec", &tax::outputShift<10, 10, At::sector>, {21, 71, 170}),
    routine(1208, 73, "aoreg", &tax::outputShift<10, 10, At::region>, {21, 71, 170}),
    routine(1209, 74, "aoall", &tax::outputShift<10, 10, At::sectorRegion>, {21, 71, 170}),
    routine(1210, 75, "avasec", &tax::outputShift<10, 10, At::sector>, {21, 71, 170}),
    routine(1211, 76, "avareg", &tax::outputShift<10, 10, At::region>, {21, 71, 170}),
    mergingRoutine(1212, 85, "afecom", &tax::endowmentShift<10, 10, false>, {21, 71, 75, 76, 170}),
    routine(1213, 86, "afesec", &tax::factorShift<10, 10, At::sector>, {21, 71, 76, 170, 264}),
    routine(1214, 87, "afereg", &tax::factorShift<10, 10, At::region>, {21, 71, 76, 170, 264}),
    mergingRoutine(1215, 88, "afeall", &tax::endowmentShift<10, 10, true>, {21, 71, 75, 76, 170}),
    routine(1216, 244, "pmest", &tax::taxedPrice<10, 10>, {170}),
    routine(1217, 250, "del_tax", &tax::taxChange<10, 10>, {}),
    equation("taxbuget2", 940, 222),
    routine(1218, 5, "pm", &tax::marketPrice<11, 11>, {21}),
};

// The subsets the routines map through, with the small and big sets they
// were written for; subsets 17 and 18 are read at their first element only.
constexpr SubsetUse kSubsetsM00027Routines[] = {{9, 7, 9},     {10, 10, 6},  {11, 11, 6},  {13, 13, 7},
                                                {14, 14, 7},   {15, 27, 28}, {17, 30, 28}, {18, 31, 28}};

}  // namespace

const driver::EquationDriver& m00027Routines()
{
    static const driver::EquationDriver d{"M00027", kM00027Routines, kSubsetsM00027Routines};
    return d;
}

}  // namespace tessaly
