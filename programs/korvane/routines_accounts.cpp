// korvane's formulas of the national accounts and the trade totals
// (s00001 to s00050): constants and copies, the flows by agent, their
// shares of domestic and imported use, investment and the world trade
// sums.  Loops run with the written coefficient's last argument outermost
// and its first innermost unless a routine says otherwise; that order
// decides which element a failed division names.
#include "programs/korvane/routines.hpp"

#include <string_view>

#include "programs/korvane/formulakit.hpp"

namespace korvane {

using namespace kit;

namespace {

using S = FormulaStatement;

// X(a) = SUM(k in `over`: A(k,a)).
void sumOverFirst(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int over)
{
    // The kept argument is A's second and runs over X's own extent, so X's set must be that of A's
    // second argument and `over` that of its first. With A(1,1)=1, A(1,2)=2, A(2,1)=3 and A(2,2)=4
    // the result is 4, 6; sumOverSecond gives 3, 7 from the same values.
    routine(s, unit, doSkip, err, {a, x}, [&](Divisions&) {
        const auto X = view<1>(x);
        const auto A = view<2>(a);
        for (std::int32_t b = 1; b <= X.extent(1); ++b) X(b) = sum(n(over), [&](int k) { return A(k, b); });
    });
}

// X(a) = SUM(k in `over`: A(a,k)).
void sumOverSecond(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int over)
{
    routine(s, unit, doSkip, err, {a, x}, [&](Divisions&) {
        const auto X = view<1>(x);
        const auto A = view<2>(a);
        for (std::int32_t b = 1; b <= X.extent(1); ++b) X(b) = sum(n(over), [&](int k) { return A(b, k); });
    });
}

// The single value X = SUM(k in `over`: A(k)).
void scalarSum(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int over)
{
    routine(s, unit, doSkip, err, {a, x}, [&](Divisions&) {
        const auto A = view<1>(a);
        // A coefficient of rank 0 is seen as a view of extent 1, hence the index 1 on the left.
        view<1>(x)(1) = sum(n(over), [&](int k) { return A(k); });
    });
}

// X(i,r) = A(i,r) / B(i,r), i in set 3, r in set 1; a nonzero over zero
// is error 4 naming (n1, n2).
void ratio2(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int b, std::string_view n1,
            std::string_view n2)
{
    // Routines that call div.strict wrap their statement in divides; those that do not divide pass
    // it plain. The names and set numbers given to div.strict serve to identify the failing
    // element, so they must follow the loop indices.
    routine(divides(s), unit, doSkip, err, {a, b, x}, [&](Divisions& div) {
        const auto X = view<2>(x);
        const auto A = view<2>(a);
        const auto B = view<2>(b);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i)
                X(i, r) = div.strict(A(i, r), B(i, r), {{n1, 3, i}, {n2, 1, r}});
    });
}

// X(i,j,r) = A(i,j,r) / B(i,r), i in set 3, j in set 8, r in set 1: a
// flow's share of the agents' total.
void ratioOfTotal(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int b)
{
    // B has no j: each j is divided by the same total for (i, r). A flow of 30 against a total of
    // 120 gives 0.25. Since r is outermost and i innermost, a failure in region 1 is met before
    // one in region 2, whatever their i and j.
    routine(divides(s), unit, doSkip, err, {a, b, x}, [&](Divisions& div) {
        const auto X = view<3>(x);
        const auto A = view<3>(a);
        const auto B = view<2>(b);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    X(i, j, r) = div.strict(A(i, j, r), B(i, r), {{"i", 3, i}, {"j", 8, j}, {"r", 1, r}});
    });
}

}  // namespace

// ---- Constants and the trade margins' supply ---------------------------------

void s00001(int u, char d, ErrMsg& e) { constant({"S00001", 177, 641, "NST"}, u, d, e, 15, 0.0f); }

// Must follow s00001: only the rows that mapping 2 reaches are written here, and the others keep
// the zero put there before.
void s00002(int u, char d, ErrMsg& e)
{
    // The list names both the arrays read and the one written. An array left out of it would be
    // viewed without its size having been checked, so extend the list whenever the computation
    // touches another coefficient.
    routine({"S00002", 178, 642, "NST"}, u, d, e, {14, 15}, [&](Divisions&) {
        const auto NST = view<2>(15);
        const auto VST = view<2>(14);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(4); ++j) NST(mp(2, j), r) = VST(j, r);
    });
}

// The eleven fills from here to s00013 write coefficients 27 to 37, one each, and read none, so
// their order among themselves does not matter. Each overwrites its whole array, including any
// value held before.
void s00003(int u, char d, ErrMsg& e) { constant({"S00003", 201, 714, "URATIO"}, u, d, e, 27, 1.0f); }
void s00004(int u, char d, ErrMsg& e) { constant({"S00004", 205, 722, "POPRATIO"}, u, d, e, 28, 1.0f); }
void s00005(int u, char d, ErrMsg& e) { constant({"S00005", 217, 789, "SUBPAR"}, u, d, e, 29, 0.0f); }
void s00006(int u, char d, ErrMsg& e) { constant({"S00006", 218, 790, "INCPAR"}, u, d, e, 30, 1.0f); }
void s00007(int u, char d, ErrMsg& e) { constant({"S00007", 219, 791, "ESUBD"}, u, d, e, 31, 1.0f); }
void s00008(int u, char d, ErrMsg& e) { constant({"S00008", 220, 792, "ESUBM"}, u, d, e, 32, 1.0f); }
void s00009(int u, char d, ErrMsg& e) { constant({"S00009", 221, 793, "ESUBVA"}, u, d, e, 33, 1.0f); }
void s00010(int u, char d, ErrMsg& e) { constant({"S00010", 222, 794, "ETRAE"}, u, d, e, 34, -1.0f); }
void s00011(int u, char d, ErrMsg& e) { constant({"S00011", 223, 795, "RORFLEX"}, u, d, e, 35, 10.0f); }
void s00012(int u, char d, ErrMsg& e) { constant({"S00012", 224, 796, "RORDELTA"}, u, d, e, 36, 0.0f); }
void s00013(int u, char d, ErrMsg& e) { constant({"S00013", 225, 797, "ESUBT"}, u, d, e, 37, 1.0f); }

// ---- Flows by agent, assembled through the mappings into the big sets --------

void s00014(int u, char d, ErrMsg& e)
{
    routine({"S00014", 252, 874, "VFA"}, u, d, e, {3, 39}, [&](Divisions&) {
        const auto VFA = view<3>(39);
        const auto EVFA = view<3>(3);
        for (std::int32_t c = 1; c <= n(1); ++c)
            for (std::int32_t b = 1; b <= n(8); ++b)
                for (std::int32_t a = 1; a <= n(7); ++a) VFA(mp(6, a), b, c) = EVFA(a, b, c);
    });
}

// Completes the array s00014 began: that routine writes the rows reached through mapping 6, this
// one those reached through mapping 7. Both must have run before a sum over set 9 reads VFA, as in
// s00017, s00035 and s00036.
void s00015(int u, char d, ErrMsg& e)
{
    routine({"S00015", 253, 876, "VFA"}, u, d, e, {5, 6, 39}, [&](Divisions&) {
        const auto VFA = view<3>(39);
        const auto VDFA = view<3>(5);
        const auto VIFA = view<3>(6);
        for (std::int32_t c = 1; c <= n(1); ++c)
            for (std::int32_t b = 1; b <= n(8); ++b)
                for (std::int32_t a = 1; a <= n(3); ++a) VFA(mp(7, a), b, c) = VDFA(a, b, c) + VIFA(a, b, c);
    });
}

// The row is found in two steps, mapping 6 and then mapping 8 applied to its result; swapping them
// would look up a position of the wrong set. Only the rows so reached are written, and s00017
// writes others through mapping 10.
void s00016(int u, char d, ErrMsg& e)
{
    routine({"S00016", 255, 881, "VOA"}, u, d, e, {2, 40}, [&](Divisions&) {
        const auto VOA = view<2>(40);
        const auto EVOA = view<2>(2);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(7); ++a) VOA(mp(8, mp(6, a)), b) = EVOA(a, b);
    });
}

// Needs VFA from both s00014 and s00015, because the sum runs over the whole of set 9. Entries of
// 30 from the first and of 50 and 20 from the second give 100.
void s00017(int u, char d, ErrMsg& e)
{
    routine({"S00017", 256, 882, "VOA"}, u, d, e, {39, 40}, [&](Divisions&) {
        const auto VOA = view<2>(40);
        const auto VFA = view<3>(39);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(8); ++a)
                VOA(mp(10, a), b) = sum(n(9), [&](int k) { return VFA(k, a, b); });
    });
}

// The additions run left to right in single precision, the two single flows first and the sum over
// set 8 last, whereas s00019 starts with its sum. Regrouping either expression can change the last
// bits of the result, and with them the shares that divide by it.
void s00018(int u, char d, ErrMsg& e)
{
    routine({"S00018", 258, 888, "VDM"}, u, d, e, {18, 20, 22, 41}, [&](Divisions&) {
        const auto VDM = view<2>(41);
        const auto VDFM = view<3>(18);
        const auto VDPM = view<2>(20);
        const auto VDGM = view<2>(22);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a)
                VDM(a, b) = VDPM(a, b) + VDGM(a, b) + sum(n(8), [&](int k) { return VDFM(a, k, b); });
    });
}

void s00019(int u, char d, ErrMsg& e)
{
    routine({"S00019", 260, 895, "VIM"}, u, d, e, {17, 19, 21, 42}, [&](Divisions&) {
        const auto VIM = view<2>(42);
        const auto VIFM = view<3>(17);
        const auto VIPM = view<2>(19);
        const auto VIGM = view<2>(21);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a)
                VIM(a, b) = sum(n(8), [&](int k) { return VIFM(a, k, b); }) + VIPM(a, b) + VIGM(a, b);
    });
}

// First of three routines that fill VOM, each through its own mappings: s00021 and s00022 write
// the rows reached by way of mappings 4 and 5. An entry that none of them reaches keeps its
// earlier value.
void s00020(int u, char d, ErrMsg& e)
{
    routine({"S00020", 262, 901, "VOM"}, u, d, e, {16, 43}, [&](Divisions&) {
        const auto VOM = view<2>(43);
        const auto VFM = view<3>(16);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(7); ++a)
                VOM(mp(8, mp(6, a)), b) = sum(n(8), [&](int k) { return VFM(a, k, b); });
    });
}

// Reads NST from s00001 and s00002 and VDM from s00018, so it runs after them. VXMD is summed over
// its third argument with b held in the second. The row goes through mapping 4 and then mapping
// 10, while VDM and NST are indexed by a directly.
void s00021(int u, char d, ErrMsg& e)
{
    routine({"S00021", 263, 903, "VOM"}, u, d, e, {13, 15, 41, 43}, [&](Divisions&) {
        const auto VOM = view<2>(43);
        const auto VXMD = view<3>(13);
        const auto NST = view<2>(15);
        const auto VDM = view<2>(41);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a)
                VOM(mp(10, mp(4, a)), b) = sum(n(1), [&](int k) { return VXMD(a, b, k); }) + VDM(a, b) + NST(a, b);
    });
}

// Moves entries between two arrays of the same layout, so both sides carry the same mapped index.
// These are rows that s00017 writes through mapping 10, which makes this routine depend on it.
void s00022(int u, char d, ErrMsg& e)
{
    routine({"S00022", 264, 906, "VOM"}, u, d, e, {40, 43}, [&](Divisions&) {
        const auto VOM = view<2>(43);
        const auto VOA = view<2>(40);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(6); ++a) VOM(mp(10, mp(5, a)), b) = VOA(mp(10, mp(5, a)), b);
    });
}

// The result, like that of the other pairSum below, is used twice: by the sum over set 3 that
// follows it and, element by element, by s00027.
void s00023(int u, char d, ErrMsg& e) { pairSum({"S00023", 266, 912, "VPA"}, u, d, e, 44, 7, 8); }
void s00024(int u, char d, ErrMsg& e) { sumOverFirst({"S00024", 268, 917, "PRIVEXP"}, u, d, e, 45, 44, 3); }
void s00025(int u, char d, ErrMsg& e) { pairSum({"S00025", 270, 922, "VGA"}, u, d, e, 46, 9, 10); }
void s00026(int u, char d, ErrMsg& e) { sumOverFirst({"S00026", 272, 927, "GOVEXP"}, u, d, e, 47, 46, 3); }

void s00027(int u, char d, ErrMsg& e)
{
    routine({"S00027", 274, 932, "INCOME"}, u, d, e, {4, 44, 46, 48}, [&](Divisions&) {
        const auto INCOME = view<1>(48);
        const auto SAVE = view<1>(4);
        const auto VPA = view<2>(44);
        const auto VGA = view<2>(46);
        for (std::int32_t a = 1; a <= n(1); ++a) {
            // Each bracket reaches the running total one value at a time.
            float t = 0.0f;
            // The line adds VPA to t and then VGA to that result. At t = 16777216 with both values
            // 1, each addition rounds back to 16777216, while adding the pair first would give
            // 16777218; writing t += VPA + VGA would therefore change results.
            for (std::int32_t k = 1; k <= n(3); ++k) t = t + VPA(k, a) + VGA(k, a);
            INCOME(a) = t + SAVE(a);
        }
    });
}

// Takes INCOME as s00027 left it. Coefficient 26 is then a separate array, so a later change to 48
// does not reach it until this routine runs again.
void s00028(int u, char d, ErrMsg& e) { copy({"S00028", 275, 935, "INC"}, u, d, e, 26, 48); }

// ---- Shares of domestic and imported use -------------------------------------

void s00029(int u, char d, ErrMsg& e) { ratioOfTotal({"S00029", 278, 941, "SHRDFM"}, u, d, e, 49, 18, 41); }
void s00030(int u, char d, ErrMsg& e) { ratio2({"S00030", 280, 946, "SHRDPM"}, u, d, e, 50, 20, 41, "i", "r"); }
void s00031(int u, char d, ErrMsg& e) { ratio2({"S00031", 282, 951, "SHRDGM"}, u, d, e, 51, 22, 41, "i", "r"); }
// The same split for coefficient 42, which s00019 must have formed first; s00033 and s00034 give
// the other two shares.
void s00032(int u, char d, ErrMsg& e) { ratioOfTotal({"S00032", 284, 956, "SHRIFM"}, u, d, e, 52, 17, 42); }
void s00033(int u, char d, ErrMsg& e) { ratio2({"S00033", 286, 962, "SHRIPM"}, u, d, e, 53, 19, 42, "i", "r"); }
void s00034(int u, char d, ErrMsg& e) { ratio2({"S00034", 288, 968, "SHRIGM"}, u, d, e, 54, 21, 42, "i", "r"); }

// The numerators are the rows reached through mapping 7, but the denominator covers all of set 9,
// so the shares over i can add to less than 1. With 50 and 20 here and 30 in a row of mapping 6,
// the total is 100 and the shares are 0.5 and 0.2.
void s00035(int u, char d, ErrMsg& e)
{
    routine(divides({"S00035", 290, 973, "SHRINP"}), u, d, e, {39, 55}, [&](Divisions& div) {
        const auto SHRINP = view<3>(55);
        const auto VFA = view<3>(39);
        // The same sum for every i: formed once, the same bits; and not at
        // all without an i, so that no problem of its arithmetic is reported
        // for a formula that computes nothing.
        if (n(3) == 0) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j) {
                const float total = sum(n(9), [&](int k) { return VFA(k, j, r); });
                for (std::int32_t i = 1; i <= n(3); ++i)
                    SHRINP(i, j, r) = div.strict(VFA(mp(7, i), j, r), total, {{"i", 3, i}, {"j", 8, j}, {"r", 1, r}});
            }
    });
}

void s00036(int u, char d, ErrMsg& e)
{
    // The one formula of the batch whose loops run first argument outermost:
    // j, then r, then the summed k decide which quotient an error names.
    routine(divides({"S00036", 292, 978, "SHRINPVA"}), u, d, e, {39, 56}, [&](Divisions& div) {
        const auto SHRINPVA = view<2>(56);
        const auto VFA = view<3>(39);
        for (std::int32_t j = 1; j <= n(8); ++j)
            for (std::int32_t r = 1; r <= n(1); ++r) {
                const float total = sum(n(9), [&](int k) { return VFA(k, j, r); });
                // Each term is divided before it is added, so the result is a sum of rounded
                // quotients and an error can name its k. Rows of 30 and 10 in a total of 200 give
                // 0.15 + 0.05 = 0.2; dividing the summed 40 once could differ in the last bits.
                SHRINPVA(j, r) = sum(n(7), [&](int k) {
                    return div.strict(VFA(mp(6, k), j, r), total, {{"j", 8, j}, {"r", 1, r}, {"k", 7, k}});
                });
            }
    });
}

// ---- Investment and world trade ----------------------------------------------

void s00037(int u, char d, ErrMsg& e)
{
    // Sums the VOA rows that s00022 copies into VOM, found through mappings 5 and 10, so s00017
    // must have written them.
    routine({"S00037", 294, 985, "REGINV"}, u, d, e, {40, 57}, [&](Divisions&) {
        const auto REGINV = view<1>(57);
        const auto VOA = view<2>(40);
        for (std::int32_t a = 1; a <= n(1); ++a)
            REGINV(a) = sum(n(6), [&](int k) { return VOA(mp(10, mp(5, k)), a); });
    });
}

// Forms the sum over set 6 again instead of reading REGINV, so it does not depend on s00037. VDEP
// is taken off once per region, after the sum, and the result may be negative: 80 less 95 gives
// -15.
void s00038(int u, char d, ErrMsg& e)
{
    routine({"S00038", 296, 990, "NETINV"}, u, d, e, {12, 40, 58}, [&](Divisions&) {
        const auto NETINV = view<1>(58);
        const auto VDEP = view<1>(12);
        const auto VOA = view<2>(40);
        for (std::int32_t a = 1; a <= n(1); ++a)
            NETINV(a) = sum(n(6), [&](int k) { return VOA(mp(10, mp(5, k)), a); }) - VDEP(a);
    });
}

// Negative regional values from s00038 offset positive ones here, so the total can be small, zero
// or negative while single regions are large.
void s00039(int u, char d, ErrMsg& e) { scalarSum({"S00039", 298, 998, "GLOBINV"}, u, d, e, 59, 58, 1); }

// VXWD is summed over its third argument and b stays in the second; s00043 does the opposite with
// VIWS, summing the second and keeping the third. NST is added once per (a, b), outside the sum.
void s00040(int u, char d, ErrMsg& e)
{
    routine({"S00040", 300, 1003, "VXW"}, u, d, e, {15, 24, 60}, [&](Divisions&) {
        const auto VXW = view<2>(60);
        const auto NST = view<2>(15);
        const auto VXWD = view<3>(24);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a)
                VXW(a, b) = sum(n(1), [&](int k) { return VXWD(a, b, k); }) + NST(a, b);
    });
}

// This and the next routine total the same array along different arguments, so both need s00040
// first; s00044 and s00045 do likewise with the array from s00043.
void s00041(int u, char d, ErrMsg& e) { sumOverFirst({"S00041", 302, 1009, "VXWREGION"}, u, d, e, 61, 60, 3); }
void s00042(int u, char d, ErrMsg& e) { sumOverSecond({"S00042", 304, 1014, "VXWCOMMOD"}, u, d, e, 62, 60, 1); }

void s00043(int u, char d, ErrMsg& e)
{
    routine({"S00043", 306, 1020, "VIW"}, u, d, e, {25, 63}, [&](Divisions&) {
        const auto VIW = view<2>(63);
        const auto VIWS = view<3>(25);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a) VIW(a, b) = sum(n(1), [&](int k) { return VIWS(a, k, b); });
    });
}

void s00044(int u, char d, ErrMsg& e) { sumOverFirst({"S00044", 308, 1025, "VIWREGION"}, u, d, e, 64, 63, 3); }
void s00045(int u, char d, ErrMsg& e) { sumOverSecond({"S00045", 310, 1031, "VIWCOMMOD"}, u, d, e, 65, 63, 1); }
// Adds the regional totals of s00041, so it must run after it. The values of s00042 add to the
// same total apart from rounding.
void s00046(int u, char d, ErrMsg& e) { scalarSum({"S00046", 312, 1036, "VXWLD"}, u, d, e, 66, 61, 1); }

void s00047(int u, char d, ErrMsg& e)
{
    routine({"S00047", 314, 1045, "VWLDSALES"}, u, d, e, {15, 24, 58, 67}, [&](Divisions&) {
        const auto VWLDSALES = view<1>(67);
        const auto NST = view<2>(15);
        const auto VXWD = view<3>(24);
        const auto NETINV = view<1>(58);
        for (std::int32_t a = 1; a <= n(1); ++a) {
            float t = 0.0f;
            // The inner sum is completed for each k before it joins t, and NST is added after
            // that. VXW holds the same two terms already added together, so reading it here would
            // change the grouping and possibly the last bits.
            for (std::int32_t k = 1; k <= n(3); ++k)
                t = t + sum(n(1), [&](int s) { return VXWD(k, a, s); }) + NST(k, a);
            VWLDSALES(a) = t + NETINV(a);
        }
    });
}

// Both sums run over the third argument and are complete before the one division, so an error
// names only i and r. Sums of 120 and 100 give 1.2. NST enters neither of them.
void s00048(int u, char d, ErrMsg& e)
{
    routine(divides({"S00048", 316, 1051, "PW_PM"}), u, d, e, {13, 24, 68}, [&](Divisions& div) {
        const auto PW_PM = view<2>(68);
        const auto VXMD = view<3>(13);
        const auto VXWD = view<3>(24);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) {
                const float fob = sum(n(1), [&](int k) { return VXWD(i, r, k); });
                const float market = sum(n(1), [&](int k) { return VXMD(i, r, k); });
                PW_PM(i, r) = div.strict(fob, market, {{"i", 3, i}, {"r", 1, r}});
            }
    });
}

// Needs the ratio from s00048 and VDM from s00018. Only VDM is scaled by the ratio: with a VXWD
// sum of 120, VDM 50, ratio 1.2 and NST 5 the result is 120 + 60 + 5 = 185.
void s00049(int u, char d, ErrMsg& e)
{
    routine({"S00049", 318, 1058, "VOW"}, u, d, e, {15, 24, 41, 68, 69}, [&](Divisions&) {
        const auto VOW = view<2>(69);
        const auto NST = view<2>(15);
        const auto VXWD = view<3>(24);
        const auto VDM = view<2>(41);
        const auto PW_PM = view<2>(68);
        for (std::int32_t b = 1; b <= n(1); ++b)
            for (std::int32_t a = 1; a <= n(3); ++a)
                VOW(a, b) = sum(n(1), [&](int k) { return VXWD(a, b, k); }) + VDM(a, b) * PW_PM(a, b) + NST(a, b);
    });
}

// Keeps the first argument of VOW and sums over the second, so it must come after s00049 has
// filled that array.
void s00050(int u, char d, ErrMsg& e) { sumOverSecond({"S00050", 320, 1064, "VWOW"}, u, d, e, 70, 69, 1); }

}  // namespace korvane
