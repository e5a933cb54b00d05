// korvane's formulas of the value shares, the demand system, the
// indicators, the balance checks and the trade margins (s00051 to s00092).
// Loops run with the written coefficient's last argument outermost and its
// first innermost, except where a condition on the first argument is tested
// once before the rest (VTMUSESHR, VTSUPPSHR); the order decides which
// element a failed division names.
#include "programs/korvane/routines.hpp"

#include <cmath>
#include <string_view>

#include "programs/korvane/formulakit.hpp"

namespace korvane {

using namespace kit;

namespace {

using S = FormulaStatement;
using P = std::pair<float, float>;

// X(a,b,c) = 1 where A(map(a),b,c) > 0 (no map: A(a,b,c)), a over set
// `first`, b over `second`, c over set 1.  The strict test fails for a NaN;
// the elements that fail keep their value.  The test is the quiet one: a
// NaN in the data fails it without raising the invalid-operation flag,
// which the check after calculating would report as a problem of the
// formula.
void positive(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int first, int second, int map)
{
    // The braces name the coefficients whose views the body takes: the input a and the result x.
    // The map moves only the read. With map 7, X(i,b,c) is set from A(mp(7, i),b,c), so X stays
    // indexed by set `first` while A is indexed by the set the map leads into. Nothing but 1 is
    // stored here, so the zeros of an indicator have to be in place beforehand.
    routine(s, unit, doSkip, err, {a, x}, [&](Divisions&) {
        const auto X = view<3>(x);
        const auto A = view<3>(a);
        for (std::int32_t c = 1; c <= n(1); ++c)
            for (std::int32_t b = 1; b <= n(second); ++b)
                for (std::int32_t i = 1; i <= n(first); ++i)
                    if (std::isgreater(A(map != 0 ? mp(map, i) : i, b, c), 0.0f)) X(i, b, c) = 1.0f;
    });
}

// X(i,r,s) = A(i,r,s) / B(map(i),r,s) over sets (first, second, 1), the
// indices recorded as (n1, n2, n3).  With map 0, B(i,r,s).
void ratio3(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int b, int second, int map,
            std::string_view n2, std::string_view n3)
{
    // The first index runs over set 3 whatever the arguments say; they choose the second set
    // alone. The map applies to the divisor and not to the numerator, and the recorded i is the
    // unmapped one, so it names the element of X rather than the row of B.
    routine(divides(s), unit, doSkip, err, {a, b, x}, [&](Divisions& div) {
        const auto X = view<3>(x);
        const auto A = view<3>(a);
        const auto B = view<3>(b);
        for (std::int32_t t = 1; t <= n(1); ++t)
            for (std::int32_t j = 1; j <= n(second); ++j)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    X(i, j, t) = div.strict(A(i, j, t), B(map != 0 ? mp(map, i) : i, j, t),
                                            {{"i", 3, i}, {n2, second, j}, {n3, 1, t}});
    });
}

// X(i,s) = A(i,s) / B(i,s), i in set 3, s in set 1, recorded as "i", "s".
void ratio2(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int b)
{
    // Both inputs and the result share the shape (set 3, set 1), so no map is needed and one pair
    // of indices addresses all three.
    routine(divides(s), unit, doSkip, err, {a, b, x}, [&](Divisions& div) {
        const auto X = view<2>(x);
        const auto A = view<2>(a);
        const auto B = view<2>(b);
        for (std::int32_t t = 1; t <= n(1); ++t)
            for (std::int32_t i = 1; i <= n(3); ++i) X(i, t) = div.strict(A(i, t), B(i, t), {{"i", 3, i}, {"s", 1, t}});
    });
}

// SUM(k in set 3: CONSHR(k,r)*ALPHA(k,r)), the average of ALPHA the demand
// formulas subtract.
template <class V>
float averageAlpha(const V& CONSHR, const V& ALPHA, std::int32_t r)
{
    // s00062, s00063 and s00065 all take the average from here, so they subtract a value summed in
    // the same order with the same rounding. It is a true weighted average as far as the CONSHR of
    // a region add up to 1, which s00056 arranges by dividing by the region's total.
    return sum(n(3), [&](int k) { return CONSHR(k, r) * ALPHA(k, r); });
}

}  // namespace

// ---- Value shares --------------------------------------------------------------

void s00051(int u, char d, ErrMsg& e)
{
    // Divides each selected VFA by the total of the selected elements for the same (j, r). Map 6
    // turns an element of set 7 into its place in VFA's first argument; the numerator and the
    // total must go through the same map, or the shares would no longer add up to 1. Values 2, 3
    // and 5 give 0.2, 0.3 and 0.5.
    routine(divides({"S00051", 322, 1069, "SVA"}), u, d, e, {39, 71}, [&](Divisions& div) {
        const auto SVA = view<3>(71);
        const auto VFA = view<3>(39);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j) {
                // The total depends on (j, r) alone, and i is the innermost loop, so one float is
                // enough and no scratch array is needed.
                const float total = sum(n(7), [&](int k) { return VFA(mp(6, k), j, r); });
                for (std::int32_t i = 1; i <= n(7); ++i)
                    SVA(i, j, r) = div.strict(VFA(mp(6, i), j, r), total, {{"i", 7, i}, {"j", 8, j}, {"r", 1, r}});
            }
    });
}

// After the name record, u, d and e come the result, the numerator and the divisor: 72 = 8 / 44.
// All are plain integers, so a swapped pair still compiles and quietly gives the inverse ratio.
void s00052(int u, char d, ErrMsg& e) { ratio2({"S00052", 324, 1076, "PMSHR"}, u, d, e, 72, 8, 44); }
void s00053(int u, char d, ErrMsg& e) { ratio2({"S00053", 326, 1083, "GMSHR"}, u, d, e, 73, 10, 46); }
// Coefficient 6 is indexed by set 3 but 39 by the wider set 9, so the divisor's row is found
// through map 7. The 8 before it is the set of the second index.
void s00054(int u, char d, ErrMsg& e) { ratio3({"S00054", 328, 1089, "FMSHR"}, u, d, e, 74, 6, 39, 8, 7, "j", "s"); }

// Gives each source r its part of the imports of i into t. The total runs over the second argument
// of VIMS, so for fixed (i, t) the shares add up to 1 over r: sources of 30 and 10 give 0.75 and
// 0.25.
void s00055(int u, char d, ErrMsg& e)
{
    routine(divides({"S00055", 330, 1095, "MSHRS"}), u, d, e, {23, 75}, [&](Divisions& div) {
        const auto MSHRS = view<3>(75);
        const auto VIMS = view<3>(23);
        // The sources' total of (i, s) serves every r: summed once per s for
        // all i, the same sums in the same order.
        float* total = scratch(n(3));
        // The scratch array has one slot per i and is refilled for each t before the divisions
        // read it; the r loop must therefore stay inside this one and after the fill.
        for (std::int32_t t = 1; t <= n(1); ++t) {
            for (std::int32_t i = 1; i <= n(3); ++i) total[i - 1] = sum(n(1), [&](int k) { return VIMS(i, k, t); });
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    MSHRS(i, r, t) = div.strict(VIMS(i, r, t), total[i - 1], {{"i", 3, i}, {"r", 1, r}, {"s", 1, t}});
        }
    });
}

// Splits a region's VPA total over set 3. The demand formulas use the result as weights:
// averageAlpha, s00063, s00064, s00065 and s00067 all read coefficient 76, so it has to be
// calculated before them.
void s00056(int u, char d, ErrMsg& e)
{
    routine(divides({"S00056", 332, 1101, "CONSHR"}), u, d, e, {44, 76}, [&](Divisions& div) {
        const auto CONSHR = view<2>(76);
        const auto VPA = view<2>(44);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const float total = sum(n(3), [&](int k) { return VPA(k, r); });
            for (std::int32_t i = 1; i <= n(3); ++i)
                CONSHR(i, r) = div.strict(VPA(i, r), total, {{"i", 3, i}, {"r", 1, r}});
        }
    });
}

// Shares of VFM across j for a fixed (i, r), in contrast to s00051, whose shares run across i for
// a fixed (j, r). Uses of 60 and 40 by two sectors give 0.6 and 0.4.
void s00057(int u, char d, ErrMsg& e)
{
    routine(divides({"S00057", 334, 1106, "REVSHR"}), u, d, e, {16, 77}, [&](Divisions& div) {
        const auto REVSHR = view<3>(77);
        const auto VFM = view<3>(16);
        // The sales total of (i, r) serves every j: summed once per r.
        float* total = scratch(n(7));
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // The slots belong to the current r only. As in s00055, the fill has to finish before
            // the loops over j and i start to divide.
            for (std::int32_t i = 1; i <= n(7); ++i) total[i - 1] = sum(n(8), [&](int k) { return VFM(i, k, r); });
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t i = 1; i <= n(7); ++i)
                    REVSHR(i, j, r) = div.strict(VFM(i, j, r), total[i - 1], {{"i", 7, i}, {"j", 8, j}, {"r", 1, r}});
        }
    });
}

void s00058(int u, char d, ErrMsg& e)
{
    routine(divides({"S00058", 336, 1112, "INVKERATIO"}), u, d, e, {11, 57, 58, 78}, [&](Divisions& div) {
        const auto X = view<1>(78);
        const auto VKB = view<1>(11);
        const auto REGINV = view<1>(57);
        const auto NETINV = view<1>(58);
        // The divisor is the opening value plus the net addition: REGINV 20, VKB 90 and NETINV 10
        // give 20 / 100 = 0.2. A NETINV that cancels VKB makes the divisor zero.
        for (std::int32_t r = 1; r <= n(1); ++r) X(r) = div.strict(REGINV(r), VKB(r) + NETINV(r), {{"r", 1, r}});
    });
}

void s00059(int u, char d, ErrMsg& e)
{
    routine(divides({"S00059", 338, 1119, "GRNETRATIO"}), u, d, e, {12, 40, 79}, [&](Divisions& div) {
        const auto X = view<1>(79);
        const auto VDEP = view<1>(12);
        const auto VOA = view<2>(40);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // Three maps are chained because set 11 does not index VOA directly: map 11 leads to
            // an element that map 6 accepts, and map 6 to one that map 8 turns into a row of VOA.
            // Changing the order of the maps would read other rows.
            const auto capital = [&] { return sum(n(11), [&](int k) { return VOA(mp(8, mp(6, mp(11, k))), r); }); };
            const float gross = capital();
            // The sum is worked out a second time for the divisor from the same VOA values. With a
            // sum of 100 and VDEP of 20 the ratio is 100 / 80 = 1.25; a VDEP equal to the sum
            // makes the divisor zero.
            X(r) = div.strict(gross, capital() - VDEP(r), {{"r", 1, r}});
        }
    });
}

// Adds up expenditure per region: VPA, VGA, the part of VOA reached through maps 5 and 10, and
// exports, less imports. Parts of 60, 20, 15 and 30 with imports of 25 give 100. The order of the
// additions matters for the last digits, since everything is single precision.
void s00060(int u, char d, ErrMsg& e)
{
    routine({"S00060", 340, 1127, "GDP"}, u, d, e, {15, 24, 25, 40, 44, 46, 80}, [&](Divisions&) {
        const auto GDP = view<1>(80);
        const auto NST = view<2>(15);
        const auto VXWD = view<3>(24);
        const auto VIWS = view<3>(25);
        const auto VOA = view<2>(40);
        const auto VPA = view<2>(44);
        const auto VGA = view<2>(46);
        for (std::int32_t a = 1; a <= n(1); ++a) {
            const float c = sum(n(3), [&](int k) { return VPA(k, a); });
            const float g = sum(n(3), [&](int k) { return VGA(k, a); });
            const float i = sum(n(6), [&](int k) { return VOA(mp(10, mp(5, k)), a); });
            float x = 0.0f;
            // Exports are gathered good by good, the bilateral sales over all destinations first
            // and then NST of the same good. In VXWD the region a is the second argument, the
            // source.
            for (std::int32_t k = 1; k <= n(3); ++k) x = x + sum(n(1), [&](int s) { return VXWD(k, a, s); }) + NST(k, a);
            // For imports the region is the last argument of VIWS, so s here runs over the
            // sources. Each source is totalled over the goods before it is added.
            const float m = sum(n(1), [&](int s) { return sum(n(3), [&](int k) { return VIWS(k, s, a); }); });
            GDP(a) = c + g + i + x - m;
        }
    });
}

// ---- The demand system ------------------------------------------------------

void s00061(int u, char d, ErrMsg& e)
{
    // A SUBPAR of 0.4 becomes an ALPHA of 0.6. The other demand formulas read ALPHA and not
    // SUBPAR, so a change of sign or base here reaches all of them.
    routine({"S00061", 342, 1142, "ALPHA"}, u, d, e, {29, 81}, [&](Divisions&) {
        const auto ALPHA = view<2>(81);
        const auto SUBPAR = view<2>(29);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a) ALPHA(a, b) = 1.0f - SUBPAR(a, b);
    });
}

// Writes the whole (a, b) square, the diagonal included, with the formula for two different goods.
// s00063 then replaces the diagonal, so it has to run after this one; the other order would lose
// the own-price term.
void s00062(int u, char d, ErrMsg& e)
{
    routine({"S00062", 344, 1149, "APE"}, u, d, e, {76, 81, 82}, [&](Divisions&) {
        const auto APE = view<3>(82);
        const auto CONSHR = view<2>(76);
        const auto ALPHA = view<2>(81);
        for (std::int32_t c = 1; c <= n(1); ++c) {
            const float average = averageAlpha(CONSHR, ALPHA, c);   // the same for every (a, b)
            for (std::int32_t b = 1; b <= n(3); ++b)
                for (std::int32_t a = 1; a <= n(3); ++a) APE(a, b, c) = ALPHA(b, c) + ALPHA(a, c) - average;
        }
    });
}

void s00063(int u, char d, ErrMsg& e)
{
    routine(divides({"S00063", 345, 1153, "APE"}), u, d, e, {76, 81, 82}, [&](Divisions& div) {
        const auto APE = view<3>(82);
        const auto CONSHR = view<2>(76);
        const auto ALPHA = view<2>(81);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const float average = averageAlpha(CONSHR, ALPHA, r);
            for (std::int32_t i = 1; i <= n(3); ++i)
                APE(i, i, r) =
                    2.0f * ALPHA(i, r) - average - div.strict(ALPHA(i, r), CONSHR(i, r), {{"i", 3, i}, {"r", 1, r}});
        }
    });
}

// Reads the diagonal of APE alone, hence the values s00063 leaves there. An own APE of -2.3 with a
// share of 0.2 gives -0.46.
void s00064(int u, char d, ErrMsg& e)
{
    routine({"S00064", 347, 1162, "COMPDEM"}, u, d, e, {76, 82, 83}, [&](Divisions&) {
        const auto COMPDEM = view<2>(83);
        const auto CONSHR = view<2>(76);
        const auto APE = view<3>(82);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a) COMPDEM(a, b) = APE(a, a, b) * CONSHR(a, b);
    });
}

// Two goods with shares 0.5 and 0.5, INCPAR 0.5 and 1.5 and ALPHA 0.5 for both show the working:
// weighted is 1, both is 0.5 and average is 0.5. EY becomes 0.5 + 0.75 - 0.5 = 0.75 for the first
// and 0.5 + 1.25 - 0.5 = 1.25 for the second, whose share-weighted mean is 1.
void s00065(int u, char d, ErrMsg& e)
{
    routine(divides({"S00065", 349, 1168, "EY"}), u, d, e, {30, 76, 81, 84}, [&](Divisions& div) {
        const auto EY = view<2>(84);
        const auto INCPAR = view<2>(30);
        const auto CONSHR = view<2>(76);
        const auto ALPHA = view<2>(81);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // The three sums over k depend on r alone.
            const float weighted = sum(n(3), [&](int k) { return CONSHR(k, r) * INCPAR(k, r); });
            const float both = sum(n(3), [&](int k) { return CONSHR(k, r) * INCPAR(k, r) * ALPHA(k, r); });
            const float average = averageAlpha(CONSHR, ALPHA, r);
            for (std::int32_t i = 1; i <= n(3); ++i) {
                // The quotient is the same for every i, yet the division stays inside the loop: it
                // is recorded with both i and r, as the formula is written over both. Moving it
                // out would drop i from the record.
                const float u1 = div.strict(1.0f, weighted, {{"i", 3, i}, {"r", 1, r}});
                const float bracket = both + (1.0f - ALPHA(i, r)) * INCPAR(i, r);
                EY(i, r) = ALPHA(i, r) + u1 * bracket - average;
            }
        }
    });
}

void s00066(int u, char d, ErrMsg& e) { constant({"S00066", 351, 1179, "EP"}, u, d, e, 85, 0.0f); }

// Turns the compensated values into uncompensated ones by taking off the income effect. EY belongs
// to the good demanded, a, while the share belongs to the good whose price moves, b. An APE of
// -2.3, an EY of 0.75 and a share of 0.2 give -3.05 * 0.2 = -0.61.
void s00067(int u, char d, ErrMsg& e)
{
    routine({"S00067", 352, 1182, "EP"}, u, d, e, {76, 82, 84, 85}, [&](Divisions&) {
        const auto EP = view<3>(85);
        const auto CONSHR = view<2>(76);
        const auto APE = view<3>(82);
        const auto EY = view<2>(84);
        for (std::int32_t c = 1; c <= n(1); ++c)
            for (std::int32_t b = 1; b <= n(3); ++b)
                for (std::int32_t a = 1; a <= n(3); ++a) EP(a, b, c) = (APE(a, b, c) - EY(a, c)) * CONSHR(b, c);
    });
}

// ---- Indicators -----------------------------------------------------------------

void s00068(int u, char d, ErrMsg& e) { constant({"S00068", 357, 1198, "D_EVFA"}, u, d, e, 86, 0.0f); }
// Indicators come in pairs: a constant fill with zero, then this test, which stores ones only.
// Without the fill first, an element whose value has dropped to zero would keep its old 1. The
// numbers after e are the result, the tested coefficient, the two sets and the map.
void s00069(int u, char d, ErrMsg& e) { positive({"S00069", 358, 1200, "D_EVFA"}, u, d, e, 86, 3, 7, 8, 0); }
void s00070(int u, char d, ErrMsg& e) { constant({"S00070", 360, 1205, "D_VFA"}, u, d, e, 87, 0.0f); }
// VFA is indexed by set 9, so map 7 picks the row for each element of set 3, while the indicator
// itself is stored by set 3.
void s00071(int u, char d, ErrMsg& e) { positive({"S00071", 361, 1207, "D_VFA"}, u, d, e, 87, 39, 3, 8, 7); }
void s00072(int u, char d, ErrMsg& e) { constant({"S00072", 363, 1212, "D_VXWD"}, u, d, e, 88, 0.0f); }
// The second set is 1 here because VXWD runs over two region arguments, not over sectors.
void s00073(int u, char d, ErrMsg& e) { positive({"S00073", 364, 1214, "D_VXWD"}, u, d, e, 88, 24, 3, 1, 0); }
void s00074(int u, char d, ErrMsg& e) { constant({"S00074", 366, 1219, "EUDUMMY"}, u, d, e, 89, 0.0f); }

// Marks the elements of set 1 that map 1 reaches from set 2 and leaves the others at the zero
// s00074 stored. Two elements of set 2 with the same target do no harm, as 1 is simply stored
// twice.
void s00075(int u, char d, ErrMsg& e)
{
    routine({"S00075", 367, 1221, "EUDUMMY"}, u, d, e, {89}, [&](Divisions&) {
        const auto EUDUMMY = view<1>(89);
        for (std::int32_t r = 1; r <= n(2); ++r) EUDUMMY(mp(1, r)) = 1.0f;
    });
}

// ---- Balance checks -------------------------------------------------------------

void s00076(int u, char d, ErrMsg& e)
{
    // Takes the whole cost column, all of set 9, from the output that map 10 finds for the sector.
    // Output 100 against costs of 70 and 30 gives 0. The result is only stored here; nothing in
    // this routine compares it with a tolerance.
    routine({"S00076", 369, 1230, "PROFITS"}, u, d, e, {39, 40, 90}, [&](Divisions&) {
        const auto PROFITS = view<2>(90);
        const auto VFA = view<3>(39);
        const auto VOA = view<2>(40);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(8); ++a)
                PROFITS(a, b) = VOA(mp(10, a), b) - sum(n(9), [&](int k) { return VFA(k, a, b); });
    });
}

// Adds up each region's income, that is factor income less VDEP plus the net taxes, and takes off
// its spending and saving. Income of 100 with spending of 80 and SAVE of 20 leaves 0. The terms
// are added to t one group at a time in a fixed order, which settles the rounding of what is a
// small difference between large totals.
void s00077(int u, char d, ErrMsg& e)
{
    routine({"S00077", 371, 1239, "SURPLUS"}, u, d, e,
            {4, 5, 6, 7, 8, 9, 10, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 39, 40, 43, 44, 46, 91},
            [&](Divisions&) {
                const auto SURPLUS = view<1>(91);
                const auto SAVE = view<1>(4);
                const auto VDFA = view<3>(5);
                const auto VIFA = view<3>(6);
                const auto VDPA = view<2>(7);
                const auto VIPA = view<2>(8);
                const auto VDGA = view<2>(9);
                const auto VIGA = view<2>(10);
                const auto VDEP = view<1>(12);
                const auto VXMD = view<3>(13);
                const auto VFM = view<3>(16);
                const auto VIFM = view<3>(17);
                const auto VDFM = view<3>(18);
                const auto VIPM = view<2>(19);
                const auto VDPM = view<2>(20);
                const auto VIGM = view<2>(21);
                const auto VDGM = view<2>(22);
                const auto VIMS = view<3>(23);
                const auto VXWD = view<3>(24);
                const auto VIWS = view<3>(25);
                const auto VFA = view<3>(39);
                const auto VOA = view<2>(40);
                const auto VOM = view<2>(43);
                const auto VPA = view<2>(44);
                const auto VGA = view<2>(46);
                for (std::int32_t a = 1; a <= n(1); ++a) {
                    // A net tax over set 3: each difference reaches its running
                    // total one value at a time.
                    const auto net3 = [&](const View<2>& x, const View<2>& y) {
                        return sumDiff(n(3), [&](int k) { return P{x(k, a), y(k, a)}; });
                    };
                    // The same net tax for arrays that also run over set 8: one subtotal per
                    // sector j, then the sum of the subtotals. Both helpers take the region a from
                    // the enclosing loop.
                    const auto net83 = [&](const View<3>& x, const View<3>& y) {
                        return sum(n(8), [&](int j) { return sumDiff(n(3), [&](int k) { return P{x(k, j, a), y(k, j, a)}; }); });
                    };
                    float t = sum(n(7), [&](int k) { return VOA(mp(8, mp(6, k)), a); }) - VDEP(a);
                    // On output the tax is VOM less VOA, the market value minus what the producer
                    // gets. On the purchases below it is the buyer's value minus the market value,
                    // so the order within the pair is not interchangeable.
                    t = t + sumDiff(n(10), [&](int k) { return P{VOM(k, a), VOA(k, a)}; });
                    t = t + sum(n(8), [&](int j) {
                            return sumDiff(n(7), [&](int k) { return P{VFA(mp(6, k), j, a), VFM(k, j, a)}; });
                        });
                    t = t + net3(VIPA, VIPM);
                    t = t + net3(VDPA, VDPM);
                    t = t + net3(VIGA, VIGM);
                    t = t + net3(VDGA, VDGM);
                    t = t + net83(VIFA, VIFM);
                    t = t + net83(VDFA, VDFM);
                    // On exports the region is the source, the second argument, and s runs over
                    // the destinations.
                    t = t + sum(n(1), [&](int s) {
                            return sumDiff(n(3), [&](int k) { return P{VXWD(k, a, s), VXMD(k, a, s)}; });
                        });
                    // On imports the region is the destination, the last argument, and s runs over
                    // the sources.
                    t = t + sum(n(1), [&](int s) {
                            return sumDiff(n(3), [&](int k) { return P{VIMS(k, s, a), VIWS(k, s, a)}; });
                        });
                    float spent = 0.0f;
                    // VPA and VGA are added in turn for each good instead of as two separate sums,
                    // which changes the rounding but not the formula.
                    for (std::int32_t k = 1; k <= n(3); ++k) spent = spent + VPA(k, a) + VGA(k, a);
                    SURPLUS(a) = t - spent - SAVE(a);
                }
            });
}

// ---- Trade margins --------------------------------------------------------------

void s00078(int u, char d, ErrMsg& e)
{
    routine({"S00078", 445, 1892, "VTFSD"}, u, d, e, {92, 93}, [&](Divisions&) {
        const auto VTFSD = view<3>(93);
        const auto VTMFSD = view<4>(92);
        for (std::int32_t c = 1; c <= n(1); ++c)
            for (std::int32_t b = 1; b <= n(1); ++b)
                for (std::int32_t a = 1; a <= n(3); ++a)
                    VTFSD(a, b, c) = sum(n(4), [&](int m) { return VTMFSD(m, a, b, c); });
    });
}

// Totals VST along its second argument, giving one value per margin m; s00086 divides by it. The
// next routine totals the same array along its first argument, giving one value per region.
void s00079(int u, char d, ErrMsg& e)
{
    routine({"S00079", 447, 1900, "VTMPROV"}, u, d, e, {14, 94}, [&](Divisions&) {
        const auto VTMPROV = view<1>(94);
        const auto VST = view<2>(14);
        for (std::int32_t a = 1; a <= n(4); ++a) VTMPROV(a) = sum(n(1), [&](int k) { return VST(a, k); });
    });
}

void s00080(int u, char d, ErrMsg& e)
{
    routine({"S00080", 449, 1904, "VTRPROV"}, u, d, e, {14, 95}, [&](Divisions&) {
        const auto VTRPROV = view<1>(95);
        const auto VST = view<2>(14);
        for (std::int32_t a = 1; a <= n(1); ++a) VTRPROV(a) = sum(n(4), [&](int m) { return VST(m, a); });
    });
}

void s00081(int u, char d, ErrMsg& e)
{
    routine({"S00081", 451, 1908, "VT"}, u, d, e, {14, 96}, [&](Divisions&) {
        const auto VST = view<2>(14);
        // Coefficient 96 has no argument sets, so its one value is addressed as element 1 of a
        // one-dimensional view. It is summed from VST directly and not from the totals of s00079
        // or s00080.
        view<1>(96)(1) = sum(n(1), [&](int r) { return sum(n(4), [&](int m) { return VST(m, r); }); });
    });
}

// The total use of each margin over all goods, sources and destinations. It serves s00084 as
// divisor and s00089 as numerator.
void s00082(int u, char d, ErrMsg& e)
{
    routine({"S00082", 454, 1937, "VTMUSE"}, u, d, e, {92, 97}, [&](Divisions&) {
        const auto VTMUSE = view<1>(97);
        const auto VTMFSD = view<4>(92);
        for (std::int32_t a = 1; a <= n(4); ++a)
            VTMUSE(a) = sum(n(1), [&](int s) {
                return sum(n(1), [&](int r) { return sum(n(3), [&](int i) { return VTMFSD(a, i, r, s); }); });
            });
    });
}

// First of two steps: every m gets the same general share VTFSD / VT. s00084 then replaces it for
// each margin that has a use of its own. With VTFSD 5 and VT 100 the value is 0.05 for all m.
void s00083(int u, char d, ErrMsg& e)
{
    routine(divides({"S00083", 456, 1945, "VTMUSESHR"}), u, d, e, {93, 96, 98}, [&](Divisions& div) {
        const auto X = view<4>(98);
        const auto VTFSD = view<3>(93);
        const auto VT = view<1>(96);
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    for (std::int32_t m = 1; m <= n(4); ++m)
                        X(m, i, r, s) = div.noZeroDivisor(VTFSD(i, r, s), VT(1),
                                                          {{"m", 4, m}, {"i", 3, i}, {"r", 1, r}, {"s", 1, s}});
    });
}

void s00084(int u, char d, ErrMsg& e)
{
    // The condition is on m, so m runs outermost and is tested once.
    routine(divides({"S00084", 457, 1947, "VTMUSESHR"}), u, d, e, {92, 97, 98}, [&](Divisions&) {
        const auto X = view<4>(98);
        const auto VTMFSD = view<4>(92);
        const auto VTMUSE = view<1>(97);
        for (std::int32_t m = 1; m <= n(4); ++m) {
            // A margin with no use keeps the share from s00083. Otherwise a VTMFSD of 4 with a
            // VTMUSE of 40 turns the 0.05 into 0.1. The test excludes a zero divisor, so a plain
            // division is enough; a NaN counts as different from zero and goes on into the result.
            if (!(VTMUSE(m) != 0.0f)) continue;
            for (std::int32_t s = 1; s <= n(1); ++s)
                for (std::int32_t r = 1; r <= n(1); ++r)
                    for (std::int32_t i = 1; i <= n(3); ++i) X(m, i, r, s) = VTMFSD(m, i, r, s) / VTMUSE(m);
        }
    });
}

// The general supply share, region r's part of all VST, stored alike for each m: 30 of 120 gives
// 0.25. It has to come before s00086, which overwrites the rows of the margins that are actually
// supplied.
void s00085(int u, char d, ErrMsg& e)
{
    routine(divides({"S00085", 460, 1966, "VTSUPPSHR"}), u, d, e, {95, 96, 99}, [&](Divisions& div) {
        const auto X = view<2>(99);
        const auto VTRPROV = view<1>(95);
        const auto VT = view<1>(96);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t m = 1; m <= n(4); ++m)
                X(m, r) = div.noZeroDivisor(VTRPROV(r), VT(1), {{"m", 4, m}, {"r", 1, r}});
    });
}

void s00086(int u, char d, ErrMsg& e)
{
    routine(divides({"S00086", 461, 1968, "VTSUPPSHR"}), u, d, e, {14, 94, 99}, [&](Divisions&) {
        const auto X = view<2>(99);
        const auto VST = view<2>(14);
        const auto VTMPROV = view<1>(94);
        for (std::int32_t m = 1; m <= n(4); ++m) {
            // Where the margin has no supply, the general share from s00085 stays. Otherwise a VST
            // of 16 with a VTMPROV of 32 replaces it by 0.5.
            if (!(VTMPROV(m) != 0.0f)) continue;
            for (std::int32_t r = 1; r <= n(1); ++r) X(m, r) = VST(m, r) / VTMPROV(m);
        }
    });
}

// The total over all four arguments of VTMFSD in a single value, used by s00089 as divisor.
void s00087(int u, char d, ErrMsg& e)
{
    routine({"S00087", 464, 1988, "VTUSE"}, u, d, e, {92, 100}, [&](Divisions&) {
        const auto VTMFSD = view<4>(92);
        view<1>(100)(1) = sum(n(1), [&](int s) {
            return sum(n(1), [&](int r) {
                return sum(n(3), [&](int i) { return sum(n(4), [&](int m) { return VTMFSD(m, i, r, s); }); });
            });
        });
    });
}

void s00088(int u, char d, ErrMsg& e)
{
    routine(divides({"S00088", 466, 1996, "VTFSD_MSH"}), u, d, e, {92, 93, 101}, [&](Divisions&) {
        const auto X = view<4>(101);
        const auto VTMFSD = view<4>(92);
        const auto VTFSD = view<3>(93);
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i) {
                    // A flow without margins is left to s00089, which tests for exactly zero. The
                    // two conditions exclude each other, so neither routine overwrites the other's
                    // elements.
                    if (!std::isgreater(VTFSD(i, r, s), 0.0f)) continue;   // quiet, as for the indicators
                    for (std::int32_t m = 1; m <= n(4); ++m) X(m, i, r, s) = VTMFSD(m, i, r, s) / VTFSD(i, r, s);
                }
    });
}

// Fills in flows whose VTFSD is zero, where a share of the flow's own total has no meaning. They
// get the average mix of the margins instead: a VTMUSE of 30 in a VTUSE of 120 gives 0.25, the
// same for each such flow.
void s00089(int u, char d, ErrMsg& e)
{
    routine(divides({"S00089", 467, 1999, "VTFSD_MSH"}), u, d, e, {93, 97, 100, 101}, [&](Divisions& div) {
        const auto X = view<4>(101);
        const auto VTFSD = view<3>(93);
        const auto VTMUSE = view<1>(97);
        const auto VTUSE = view<1>(100);
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i) {
                    if (!(VTFSD(i, r, s) == 0.0f)) continue;
                    for (std::int32_t m = 1; m <= n(4); ++m)
                        X(m, i, r, s) = div.noZeroDivisor(VTMUSE(m), VTUSE(1),
                                                          {{"m", 4, m}, {"i", 3, i}, {"r", 1, r}, {"s", 1, s}});
                }
    });
}

// Coefficient 102, made from 24 and 93, is the divisor of both s00091 and s00092 and so has to be
// ready before either of them.
void s00090(int u, char d, ErrMsg& e) { pairSum({"S00090", 472, 2036, "VIWSCOST"}, u, d, e, 102, 24, 93); }

// With map 0 the divisor is read at the same i. The two calls differ only in result and numerator:
// where 102 holds 100, a 24 of 90 gives 0.9 here and a 93 of 10 gives 0.1 in s00092.
void s00091(int u, char d, ErrMsg& e) { ratio3({"S00091", 475, 2041, "FOBSHR"}, u, d, e, 103, 24, 102, 1, 0, "r", "s"); }
void s00092(int u, char d, ErrMsg& e) { ratio3({"S00092", 477, 2046, "TRNSHR"}, u, d, e, 104, 93, 102, 1, 0, "r", "s"); }

}  // namespace korvane
