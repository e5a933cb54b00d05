// ombrel's formulas of the national accounts, the value decompositions, the
// dispositions and the NV arrays (s00001 to s00067).  Every family loops
// with the written coefficient's first index innermost.
#include "programs/ombrel/routines.hpp"

#include "programs/ombrel/formulakit.hpp"

namespace ombrel {

namespace {

using namespace kit;
using S = FormulaStatement;
using P = std::pair<float, float>;

// X(i,r) = A(i,r) + B(i,r), i in set 2, r in set 1.
void pairSum(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a, int b)
{
    // The statement, the unit, the skip flag and err pass straight to routine, and the lambda
    // holds the formula alone. The other helpers and statements below take the same form. The
    // Divisions argument stays unnamed where the formula divides nothing.
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<2>(x);
        const auto A = view<2>(a);
        const auto B = view<2>(b);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) X(i, r) = A(i, r) + B(i, r);
    });
}

// X(r) = SUM(i in set 2: A(i,r)), r in set 1.
void sumOverGoods(const S& s, int unit, char doSkip, ErrMsg& err, int x, int a)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<1>(x);
        const auto A = view<2>(a);
        for (std::int32_t r = 1; r <= n(1); ++r) X(r) = sum(n(2), [&](int i) { return A(i, r); });
    });
}

// X(r,p) = A(r), or -A(r): one fixed column of a regional account.
void column(const S& s, int unit, char doSkip, ErrMsg& err, int x, int p, int a, bool negate = false)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<2>(x);
        const auto A = view<1>(a);
        // p is a constant of the call, so only column p is written and the other columns keep what
        // their own statements put there. With negate an item to be deducted is stored with its
        // sign turned, so that a plain sum over the columns nets it out: 40 goes in as -40.
        for (std::int32_t r = 1; r <= n(1); ++r) X(r, p) = negate ? -A(r) : A(r);
    });
}

// X(i,r,s,p) = A(i,r,s), or A(i,r,s) - B(i,r,s) when b is given: one part
// of a trade value.
void tradePart(const S& s, int unit, char doSkip, ErrMsg& err, int x, int p, int a, int b = 0)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<4>(x);
        const auto A = view<3>(a);
        // Coefficient numbers start at 1, which leaves 0 free to mean no second operand. B then
        // opens a view of A only to have a valid number, and the test on b in the loop keeps it
        // from being read.
        const auto B = view<3>(b != 0 ? b : a);
        for (std::int32_t s3 = 1; s3 <= n(1); ++s3)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    X(i, r, s3, p) = b != 0 ? A(i, r, s3) - B(i, r, s3) : A(i, r, s3);
    });
}

// X(i,p,r) = A(i,r), i in set 2, r in set 1: one column of a disposition.
void dispCopy(const S& s, int unit, char doSkip, ErrMsg& err, int x, int p, int a)
{
    routine(s, unit, doSkip, err, {x}, [&](Divisions&) {
        // The fixed column sits between the good and the region here, not last as in column and
        // tradePart. Swapping p and r would still compile, since both are plain integers.
        const auto X = view<3>(x);
        const auto A = view<2>(a);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) X(i, p, r) = A(i, r);
    });
}

// X(i,p,r) = SUM(j in set `over`: A(i,j,r)) (the sales of i over set 8),
// or with `overLast` SUM(s in set 1: A(i,r,s)).
void dispSum(const S& s, int unit, char doSkip, ErrMsg& err, int x, int p, int a, bool overLast = false)
{
    routine(s, unit, doSkip, err, {x}, [&](Divisions&) {
        const auto X = view<3>(x);
        const auto A = view<3>(a);
        // The summed index differs between the two cases. By default it is A's second index, over
        // set 8, with r third. With overLast, r is A's second index and the sum runs over the
        // third, over set 1.
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                X(i, p, r) = overLast ? sum(n(1), [&](int k) { return A(i, r, k); })
                                      : sum(n(8), [&](int j) { return A(i, j, r); });
    });
}

// NVFA(map_m(e),j,r,p,q) = A(e,j,r), A - B, or 0 (a = 0); e over set `es`.
void nvfa(const S& s, int unit, char doSkip, ErrMsg& err, int m, int es, int p, int q, int a, int b = 0)
{
    routine(s, unit, doSkip, err, {50}, [&](Divisions&) {
        // X's first index runs over set 9, which is filled in two pieces: map 5 carries set 6 into
        // it and map 6 carries set 2. Map m and set es must therefore match, 5 with 6 and 6 with
        // 2, or values land in the wrong rows.
        const auto X = view<5>(50);
        // An operand given as 0 opens coefficient 2 merely as a valid number. The loop tests a
        // first and then b, so that view is not read in its place, and with a = 0 the slice is
        // stored as zeros whatever b is.
        const auto A = view<3>(a != 0 ? a : 2);
        const auto B = view<3>(b != 0 ? b : 2);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t e = 1; e <= n(es); ++e)
                    X(mp(m, e), j, r, p, q) = a == 0 ? 0.0f : b == 0 ? A(e, j, r) : A(e, j, r) - B(e, j, r);
    });
}

// NVPA or NVGA: X(c,r,p,q) = A(c,r), or A - B.
void nvAgent(const S& s, int unit, char doSkip, ErrMsg& err, int x, int p, int q, int a, int b = 0)
{
    routine(s, unit, doSkip, err, {x}, [&](Divisions&) {
        const auto X = view<4>(x);
        const auto A = view<2>(a);
        const auto B = view<2>(b != 0 ? b : a);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(2); ++c) X(c, r, p, q) = b == 0 ? A(c, r) : A(c, r) - B(c, r);
    });
}

}  // namespace

void s00001(int u, char d, ErrMsg& e) { pairSum({"S00001", 87, 269, "VPA"}, u, d, e, 24, 6, 7); }
// Reads coefficient 24, so s00001 has to run first.
void s00002(int u, char d, ErrMsg& e) { sumOverGoods({"S00002", 89, 273, "PRIVEXP"}, u, d, e, 25, 24); }

void s00003(int u, char d, ErrMsg& e)
{
    // This fills only the rows of VFA reached through map 5, and s00004 fills those reached
    // through map 6. s00006 adds up the whole of set 9, so both must have run before it.
    routine({"S00003", 91, 278, "VFA"}, u, d, e, {}, [&](Divisions&) {
        const auto VFA = view<3>(26);
        const auto C2 = view<3>(2);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t x = 1; x <= n(6); ++x) VFA(mp(5, x), j, r) = C2(x, j, r);
    });
}

void s00004(int u, char d, ErrMsg& e)
{
    routine({"S00004", 92, 280, "VFA"}, u, d, e, {}, [&](Divisions&) {
        const auto VFA = view<3>(26);
        const auto C4 = view<3>(4);
        const auto C5 = view<3>(5);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i) VFA(mp(6, i), j, r) = C4(i, j, r) + C5(i, j, r);
    });
}

void s00005(int u, char d, ErrMsg& e)
{
    // Two maps are chained because VOA is indexed over set 10: map 5 takes x from set 6 into set
    // 9, and map 7 takes that position on into set 10. Coefficient 1 is indexed by x directly.
    routine({"S00005", 94, 284, "VOA"}, u, d, e, {}, [&](Divisions&) {
        const auto VOA = view<2>(27);
        const auto C1 = view<2>(1);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t x = 1; x <= n(6); ++x) VOA(mp(7, mp(5, x)), r) = C1(x, r);
    });
}

void s00006(int u, char d, ErrMsg& e)
{
    // The value of output j is the total of its column of VFA, here taken over all of set 9. Map 9
    // places it in set 10, in rows that s00005 does not address through its own map 7.
    routine({"S00006", 95, 286, "VOA"}, u, d, e, {}, [&](Divisions&) {
        const auto VOA = view<2>(27);
        const auto VFA = view<3>(26);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(8); ++j)
                VOA(mp(9, j), r) = sum(n(9), [&](int k) { return VFA(k, j, r); });
    });
}

void s00007(int u, char d, ErrMsg& e)
{
    routine({"S00007", 97, 290, "REGINV"}, u, d, e, {}, [&](Divisions&) {
        const auto REGINV = view<1>(28);
        const auto VOA = view<2>(27);
        // Map 4 takes h from set 5 into set 8, and map 9 takes it on into set 10. These are rows
        // that s00006 wrote, so the total is valid only after that statement.
        for (std::int32_t r = 1; r <= n(1); ++r) REGINV(r) = sum(n(5), [&](int h) { return VOA(mp(9, mp(4, h)), r); });
    });
}

void s00008(int u, char d, ErrMsg& e) { pairSum({"S00008", 99, 295, "VGA"}, u, d, e, 29, 8, 9); }
void s00009(int u, char d, ErrMsg& e) { sumOverGoods({"S00009", 101, 299, "GOVEXP"}, u, d, e, 30, 29); }

void s00010(int u, char d, ErrMsg& e)
{
    routine({"S00010", 103, 305, "VEXPORTS"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<1>(31);
        const auto C22 = view<3>(22);
        const auto C13 = view<2>(13);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // Region r is the second index of coefficient 22 and the summed region the third. Map
            // 2 selects the goods of set 4; the goods of set 3, which also have margin supply, are
            // added separately below.
            const float others = sum(n(1), [&](int s) { return sum(n(4), [&](int k) { return C22(mp(2, k), r, s); }); });
            // The summand (exports of m) + (margins of m) goes onto the
            // running total left to right: (t + exports) + margins.
            float margins = 0.0f;
            // Adding the two parts one after the other matters to the last bits. In single
            // precision 16777216 + 1 + 1 stays 16777216, while adding the 2 at once gives
            // 16777218, so regrouping the sum can change the result.
            for (std::int32_t m = 1; m <= n(3); ++m)
                margins = (margins + sum(n(1), [&](int s) { return C22(mp(1, m), r, s); })) + C13(m, r);
            X(r) = others + margins;
        }
    });
}

void s00011(int u, char d, ErrMsg& e)
{
    routine({"S00011", 105, 314, "VIMPORTS"}, u, d, e, {}, [&](Divisions&) {
        // Here r is the third index of coefficient 23 and the summed region the second, the
        // reverse of coefficient 22 in s00010. Exchanging them would total the flows leaving r
        // instead of those entering it.
        const auto X = view<1>(32);
        const auto C23 = view<3>(23);
        for (std::int32_t r = 1; r <= n(1); ++r)
            X(r) = sum(n(1), [&](int s) { return sum(n(2), [&](int i) { return C23(i, s, r); }); });
    });
}

// The five GDPEXP columns take coefficients 25, 28, 30, 31 and 32, the last negated, so their
// plain sum is the total. With 60, 20, 15, 25 and 20 the row holds 60, 20, 15, 25, -20 and adds to
// 100. Each source must be filled beforehand.
void s00012(int u, char d, ErrMsg& e) { column({"S00012", 107, 319, "GDPEXP"}, u, d, e, 33, 1, 25); }
void s00013(int u, char d, ErrMsg& e) { column({"S00013", 108, 321, "GDPEXP"}, u, d, e, 33, 2, 28); }
void s00014(int u, char d, ErrMsg& e) { column({"S00014", 109, 323, "GDPEXP"}, u, d, e, 33, 3, 30); }
void s00015(int u, char d, ErrMsg& e) { column({"S00015", 110, 325, "GDPEXP"}, u, d, e, 33, 4, 31); }
void s00016(int u, char d, ErrMsg& e) { column({"S00016", 111, 327, "GDPEXP"}, u, d, e, 33, 5, 32, true); }

void s00017(int u, char d, ErrMsg& e)
{
    // The sum goes over the rows s00005 wrote, through the same chain of maps 5 and 7. Coefficient
    // 11 is taken off once, after the sum and not inside it.
    routine({"S00017", 113, 332, "NETFACTINC"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<1>(34);
        const auto VOA = view<2>(27);
        const auto C11 = view<1>(11);
        for (std::int32_t r = 1; r <= n(1); ++r)
            X(r) = sum(n(6), [&](int x) { return VOA(mp(7, mp(5, x)), r); }) - C11(r);
    });
}

void s00018(int u, char d, ErrMsg& e)
{
    // VDM has to be ready before s00020 and s00021, which add it to exports, and before s00040 and
    // s00051, which read it as well.
    routine({"S00018", 115, 337, "VDM"}, u, d, e, {}, [&](Divisions&) {
        const auto VDM = view<2>(35);
        const auto C18 = view<2>(18);
        const auto C20 = view<2>(20);
        const auto C16 = view<3>(16);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                VDM(i, r) = C18(i, r) + C20(i, r) + sum(n(8), [&](int j) { return C16(i, j, r); });
    });
}

void s00019(int u, char d, ErrMsg& e)
{
    routine({"S00019", 117, 342, "VOM"}, u, d, e, {}, [&](Divisions&) {
        const auto VOM = view<2>(36);
        const auto C14 = view<3>(14);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t x = 1; x <= n(6); ++x)
                VOM(mp(7, mp(5, x)), r) = sum(n(8), [&](int j) { return C14(x, j, r); });
    });
}

// VOM of a traded good: its exports, domestic sales and, for a margin
// good (withMargins), its margin supply.
void vomTraded(const S& s, int unit, char doSkip, ErrMsg& err, int subset, int set, bool withMargins)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto VOM = view<2>(36);
        const auto C12 = view<3>(12);
        const auto VDM = view<2>(35);
        const auto C13 = view<2>(13);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t m = 1; m <= n(set); ++m) {
                // m counts within the subset and i is the same good's place in set 2. Coefficient
                // 12 and VDM take i, but coefficient 13 has set 3 as its first extent and takes m.
                const std::int32_t i = mp(subset, m);
                const float v = sum(n(1), [&](int k) { return C12(i, r, k); }) + VDM(i, r);
                // withMargins may be true only when set is 3, because coefficient 13 has no
                // entries for other goods. Maps 3 and 9 take the good from set 2 through set 8 to
                // its row in set 10.
                VOM(mp(9, mp(3, i)), r) = withMargins ? v + C13(m, r) : v;
            }
    });
}

void s00020(int u, char d, ErrMsg& e) { vomTraded({"S00020", 118, 344, "VOM"}, u, d, e, 1, 3, true); }
void s00021(int u, char d, ErrMsg& e) { vomTraded({"S00021", 119, 346, "VOM"}, u, d, e, 2, 4, false); }

void s00022(int u, char d, ErrMsg& e)
{
    // These rows of VOM are copied from VOA, so VOM - VOA is zero for them and they add nothing to
    // the first tax in s00023. s00006 must have filled VOA first.
    routine({"S00022", 120, 348, "VOM"}, u, d, e, {}, [&](Divisions&) {
        const auto VOM = view<2>(36);
        const auto VOA = view<2>(27);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t h = 1; h <= n(5); ++h) VOM(mp(9, mp(4, h)), r) = VOA(mp(9, mp(4, h)), r);
    });
}

// NETAXES(r): the ten taxes, each a sum of differences, added left to right.
void s00023(int u, char d, ErrMsg& e)
{
    routine({"S00023", 122, 353, "NETAXES"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<1>(37);
        const auto VOM = view<2>(36);
        const auto VOA = view<2>(27);
        const auto VFA = view<3>(26);
        const auto C4 = view<3>(4);
        const auto C5 = view<3>(5);
        const auto C6 = view<2>(6);
        const auto C7 = view<2>(7);
        const auto C8 = view<2>(8);
        const auto C9 = view<2>(9);
        const auto C12 = view<3>(12);
        const auto C14 = view<3>(14);
        const auto C15 = view<3>(15);
        const auto C16 = view<3>(16);
        const auto C17 = view<2>(17);
        const auto C18 = view<2>(18);
        const auto C19 = view<2>(19);
        const auto C20 = view<2>(20);
        const auto C21 = view<3>(21);
        const auto C22 = view<3>(22);
        const auto C23 = view<3>(23);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // The agents' taxes on goods: SUM(i in set 2: A(i,r) - B(i,r)).
            auto agent = [&](const View<2>& A, const View<2>& B) {
                // Each pair hands over both operands unsubtracted, the first being the one that
                // counts positive. The order of the arguments to agent and firms thus sets the
                // sign of the tax.
                return sumDiff(n(2), [&](int i) { return P{A(i, r), B(i, r)}; });
            };
            // The firms' taxes: SUM(j in set 8: SUM(i in set 2: A(i,j,r) - B(i,j,r))).
            auto firms = [&](const View<3>& A, const View<3>& B) {
                return sum(n(8), [&](int j) { return sumDiff(n(2), [&](int i) { return P{A(i, j, r), B(i, j, r)}; }); });
            };
            // This runs over the whole of set 10, so s00005 and s00006 must have filled VOA, and
            // s00019 to s00022 VOM. A row valued 110 in VOM and 100 in VOA adds 10.
            const float t1 = sumDiff(n(10), [&](int g) { return P{VOM(g, r), VOA(g, r)}; });
            const float t2 =
                sum(n(8), [&](int j) { return sumDiff(n(6), [&](int x) { return P{VFA(mp(5, x), j, r), C14(x, j, r)}; }); });
            const float t3 = agent(C6, C17), t4 = agent(C7, C18), t5 = agent(C8, C19), t6 = agent(C9, C20);
            const float t7 = firms(C4, C15), t8 = firms(C5, C16);
            // For the taxes on exports r is the second index, the region the goods leave. In the
            // next line, for imports, r is the third index and the sum runs over the regions they
            // come from.
            const float t9 = sum(n(1), [&](int s) { return sumDiff(n(2), [&](int i) { return P{C22(i, r, s), C12(i, r, s)}; }); });
            const float t10 = sum(n(1), [&](int s) { return sumDiff(n(2), [&](int i) { return P{C21(i, s, r), C23(i, s, r)}; }); });
            X(r) = t1 + t2 + t3 + t4 + t5 + t6 + t7 + t8 + t9 + t10;
        }
    });
}

// Column 1 holds NETFACTINC, from which s00017 has already taken coefficient 11, and column 3 puts
// that coefficient back. With factor income 70 and coefficient 11 at 10, the columns hold 60 and
// 10, and together they give 70 again.
void s00024(int u, char d, ErrMsg& e) { column({"S00024", 124, 369, "GDPSRC"}, u, d, e, 38, 1, 34); }
void s00025(int u, char d, ErrMsg& e) { column({"S00025", 125, 371, "GDPSRC"}, u, d, e, 38, 2, 37); }
void s00026(int u, char d, ErrMsg& e) { column({"S00026", 126, 373, "GDPSRC"}, u, d, e, 38, 3, 11); }

void s00027(int u, char d, ErrMsg& e)
{
    routine({"S00027", 128, 378, "NETINV"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<1>(39);
        const auto REGINV = view<1>(28);
        const auto C11 = view<1>(11);
        for (std::int32_t r = 1; r <= n(1); ++r) X(r) = REGINV(r) - C11(r);
    });
}

void s00028(int u, char d, ErrMsg& e) { column({"S00028", 130, 383, "CAPITALACCT"}, u, d, e, 40, 1, 3); }
// NETINV goes in negated, so the two columns add up to coefficient 3 less net investment. s00027
// must run first.
void s00029(int u, char d, ErrMsg& e) { column({"S00029", 131, 385, "CAPITALACCT"}, u, d, e, 40, 2, 39, true); }

// CURRENTACCT(r,1,map_m(x)) = SUM(s in set 1: c00022(map_m(x),r,s)),
// plus c00013(x,r) for the margin goods.
void exportsAccount(const S& s, int unit, char doSkip, ErrMsg& err, int subset, int set, bool withMargins)
{
    routine(s, unit, doSkip, err, {41}, [&](Divisions&) {
        const auto X = view<3>(41);
        const auto C22 = view<3>(22);
        const auto C13 = view<2>(13);
        // The region is CURRENTACCT's first index, so r runs innermost and the good outermost,
        // unlike in the families above.
        for (std::int32_t x = 1; x <= n(set); ++x)
            for (std::int32_t r = 1; r <= n(1); ++r) {
                const std::int32_t i = mp(subset, x);
                const float v = sum(n(1), [&](int k) { return C22(i, r, k); });
                X(r, 1, i) = withMargins ? v + C13(x, r) : v;
            }
    });
}

void s00030(int u, char d, ErrMsg& e) { exportsAccount({"S00030", 133, 390, "CURRENTACCT"}, u, d, e, 1, 3, true); }
void s00031(int u, char d, ErrMsg& e) { exportsAccount({"S00031", 134, 392, "CURRENTACCT"}, u, d, e, 2, 4, false); }

void s00032(int u, char d, ErrMsg& e)
{
    // Imports enter position 2 negated, beside the exports in position 1. Adding both positions
    // gives the balance of region r in good i: exports of 30 and imports of 45 are stored as 30
    // and -45 and give -15.
    routine({"S00032", 135, 394, "CURRENTACCT"}, u, d, e, {41}, [&](Divisions&) {
        const auto X = view<3>(41);
        const auto C23 = view<3>(23);
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r) X(r, 2, i) = -sum(n(1), [&](int s) { return C23(i, s, r); });
    });
}

// In each of these three pairs part 1 is a base value and part 2 the step up to the next
// valuation, so the parts add up to coefficients 22, 21 and 23 in turn. With coefficient 12 at 100
// and coefficient 22 at 105, VALEXPORTS holds 100 and 5.
void s00033(int u, char d, ErrMsg& e) { tradePart({"S00033", 137, 408, "VALEXPORTS"}, u, d, e, 42, 1, 12); }
void s00034(int u, char d, ErrMsg& e) { tradePart({"S00034", 138, 410, "VALEXPORTS"}, u, d, e, 42, 2, 22, 12); }
void s00035(int u, char d, ErrMsg& e) { tradePart({"S00035", 140, 415, "VALIMPORTS"}, u, d, e, 43, 1, 23); }
void s00036(int u, char d, ErrMsg& e) { tradePart({"S00036", 141, 417, "VALIMPORTS"}, u, d, e, 43, 2, 21, 23); }
void s00037(int u, char d, ErrMsg& e) { tradePart({"S00037", 143, 422, "CIFDECOMP"}, u, d, e, 44, 1, 22); }
void s00038(int u, char d, ErrMsg& e) { tradePart({"S00038", 144, 424, "CIFDECOMP"}, u, d, e, 44, 2, 23, 22); }

void s00039(int u, char d, ErrMsg& e)
{
    // The zeros must come before s00040 to s00042. s00041 writes column 2 only for the goods
    // reached through map 1, so the other goods keep their zero from here; run later, this
    // statement would wipe the filled columns.
    routine({"S00039", 146, 441, "OUTDISP"}, u, d, e, {45}, [&](Divisions&) {
        const auto X = view<3>(45);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t p = 1; p <= n(16); ++p)
                for (std::int32_t i = 1; i <= n(2); ++i) X(i, p, r) = 0.0f;
    });
}

void s00040(int u, char d, ErrMsg& e) { dispCopy({"S00040", 147, 443, "OUTDISP"}, u, d, e, 45, 1, 35); }

void s00041(int u, char d, ErrMsg& e)
{
    routine({"S00041", 148, 445, "OUTDISP"}, u, d, e, {45}, [&](Divisions&) {
        const auto X = view<3>(45);
        const auto C13 = view<2>(13);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t m = 1; m <= n(3); ++m) X(mp(1, m), 2, r) = C13(m, r);
    });
}

void s00042(int u, char d, ErrMsg& e) { dispSum({"S00042", 149, 447, "OUTDISP"}, u, d, e, 45, 3, 12, true); }
// The three DOMSALESDISP columns take coefficients 16, 18 and 20, the same terms s00018 adds into
// VDM. Apart from rounding, a row therefore sums to VDM(i,r).
void s00043(int u, char d, ErrMsg& e) { dispSum({"S00043", 151, 453, "DOMSALESDISP"}, u, d, e, 46, 1, 16); }
void s00044(int u, char d, ErrMsg& e) { dispCopy({"S00044", 152, 455, "DOMSALESDISP"}, u, d, e, 46, 2, 18); }
void s00045(int u, char d, ErrMsg& e) { dispCopy({"S00045", 153, 457, "DOMSALESDISP"}, u, d, e, 46, 3, 20); }
void s00046(int u, char d, ErrMsg& e) { dispSum({"S00046", 155, 463, "IMPSALESDISP"}, u, d, e, 47, 1, 15); }
void s00047(int u, char d, ErrMsg& e) { dispCopy({"S00047", 156, 465, "IMPSALESDISP"}, u, d, e, 47, 2, 17); }
void s00048(int u, char d, ErrMsg& e) { dispCopy({"S00048", 157, 467, "IMPSALESDISP"}, u, d, e, 47, 3, 19); }

// VALOUTPUT(c,r,1) = VOA(map9(map3(c)),r); (c,r,2) = VOM(...) - VOA(...).
void valOutput(const S& s, int unit, char doSkip, ErrMsg& err, int p)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<3>(48);
        const auto VOA = view<2>(27);
        const auto VOM = view<2>(36);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(2); ++c) {
                const std::int32_t k = mp(9, mp(3, c));
                // The two parts add back to VOM: with VOA at 95 and VOM at 100 they hold 95 and 5.
                // Both s00049 and s00050 must run to fill them.
                X(c, r, p) = p == 1 ? VOA(k, r) : VOM(k, r) - VOA(k, r);
            }
    });
}

void s00049(int u, char d, ErrMsg& e) { valOutput({"S00049", 159, 477, "VALOUTPUT"}, u, d, e, 1); }
void s00050(int u, char d, ErrMsg& e) { valOutput({"S00050", 160, 479, "VALOUTPUT"}, u, d, e, 2); }

void s00051(int u, char d, ErrMsg& e)
{
    // The statement is wrapped in divides because its formula makes a division. Output is set
    // against what region r uses of the good, its imports from all regions plus VDM, so 120 over
    // 60 + 40 gives 1.2.
    routine(divides({"S00051", 164, 487, "SUFFICIENCY"}), u, d, e, {}, [&](Divisions& div) {
        const auto X = view<2>(49);
        const auto VOM = view<2>(36);
        const auto C21 = view<3>(21);
        const auto VDM = view<2>(35);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t c = 1; c <= n(2); ++c)
                X(c, r) = div.zeroDivide(VOM(mp(9, mp(3, c)), r), sum(n(1), [&](int s) { return C21(c, s, r); }) + VDM(c, r));
    });
}

// q = 1 holds the value before tax and q = 2 the tax on it. With coefficient 14 at 10 and
// coefficient 2 at 12, s00052 stores 10 and s00056 stores 2. Summed over p and q, a cell gives
// back VFA; the rows from map 5 have no second source, hence the zeros of s00053 and s00057.
void s00052(int u, char d, ErrMsg& e) { nvfa({"S00052", 166, 502, "NVFA"}, u, d, e, 5, 6, 1, 1, 14); }
void s00053(int u, char d, ErrMsg& e) { nvfa({"S00053", 167, 504, "NVFA"}, u, d, e, 5, 6, 2, 1, 0); }
void s00054(int u, char d, ErrMsg& e) { nvfa({"S00054", 168, 506, "NVFA"}, u, d, e, 6, 2, 1, 1, 16); }
void s00055(int u, char d, ErrMsg& e) { nvfa({"S00055", 169, 508, "NVFA"}, u, d, e, 6, 2, 2, 1, 15); }
void s00056(int u, char d, ErrMsg& e) { nvfa({"S00056", 170, 511, "NVFA"}, u, d, e, 5, 6, 1, 2, 2, 14); }
// Here p = 1 takes coefficients 18 and 7 and p = 2 takes 17 and 6, so the four cells of a good add
// up to VPA. NVGA does the same with 20, 9, 19 and 8 and adds up to VGA.
void s00057(int u, char d, ErrMsg& e) { nvfa({"S00057", 171, 513, "NVFA"}, u, d, e, 5, 6, 2, 2, 0); }
void s00058(int u, char d, ErrMsg& e) { nvfa({"S00058", 172, 515, "NVFA"}, u, d, e, 6, 2, 1, 2, 5, 16); }
void s00059(int u, char d, ErrMsg& e) { nvfa({"S00059", 173, 517, "NVFA"}, u, d, e, 6, 2, 2, 2, 4, 15); }
void s00060(int u, char d, ErrMsg& e) { nvAgent({"S00060", 175, 522, "NVPA"}, u, d, e, 51, 1, 1, 18); }
void s00061(int u, char d, ErrMsg& e) { nvAgent({"S00061", 176, 524, "NVPA"}, u, d, e, 51, 2, 1, 17); }
void s00062(int u, char d, ErrMsg& e) { nvAgent({"S00062", 177, 527, "NVPA"}, u, d, e, 51, 1, 2, 7, 18); }
void s00063(int u, char d, ErrMsg& e) { nvAgent({"S00063", 178, 529, "NVPA"}, u, d, e, 51, 2, 2, 6, 17); }
void s00064(int u, char d, ErrMsg& e) { nvAgent({"S00064", 180, 534, "NVGA"}, u, d, e, 52, 1, 1, 20); }
void s00065(int u, char d, ErrMsg& e) { nvAgent({"S00065", 181, 536, "NVGA"}, u, d, e, 52, 2, 1, 19); }
void s00066(int u, char d, ErrMsg& e) { nvAgent({"S00066", 182, 539, "NVGA"}, u, d, e, 52, 1, 2, 9, 20); }
void s00067(int u, char d, ErrMsg& e) { nvAgent({"S00067", 183, 541, "NVGA"}, u, d, e, 52, 2, 2, 8, 19); }

}  // namespace ombrel
