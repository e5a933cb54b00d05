// ombrel's rates X = (A / B - 1) * 100 (s00068 to s00088, a zero over zero
// taking zdzval), OTP (s00089, a zero over zero an error) and TOTAL_DS
// (s00090).
#include "programs/ombrel/routines.hpp"

#include "programs/ombrel/formulakit.hpp"

namespace ombrel {

namespace {

using namespace kit;
using S = FormulaStatement;
using P = std::pair<float, float>;

// An operand of a rate: coefficient `csno` read at the rate's indices, its
// first index through subset `map` when given, and at the fixed position
// map_stage(1) of its fourth dimension when `stage` is given.
struct Operand {
    // The shape of the coefficient must suit the sets of the rate, as nothing in this struct
    // records its dimensions.
    std::int32_t csno = 0;
    std::int32_t map = 0;
    // This is an index into the fixed elements, not a position: fixedElements turns it into the
    // position before the loops start.
    std::int32_t stage = 0;
};
constexpr Operand C(std::int32_t csno) { return {csno, 0, 0}; }
constexpr Operand mapped(std::int32_t csno, std::int32_t map) { return {csno, map, 0}; }
constexpr Operand atStage(std::int32_t csno, std::int32_t stage) { return {csno, 0, stage}; }

// X(i,j,r) = (A / B - 1) * 100 over sets (s1, s2, s3), or X(i,r) over
// (s1, s2) when s3 is 0; r outermost, i innermost.
void rate(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t s1, std::int32_t s2,
          std::int32_t s3, Operand a, Operand b)
{
    // 1 is the index used in the fourth place when an operand has no stage, matching the 1 with
    // which X itself is written below.
    std::int32_t stage[2] = {1, 1};
    // The positions are looked up before routine is entered. If a lookup fails the function
    // returns at once, so no rate is computed or stored.
    if (a.stage != 0 && !fixedElements(s, {a.stage}, &stage[0], err)) return;
    if (b.stage != 0 && !fixedElements(s, {b.stage}, &stage[1], err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions& div) {
        const auto X = padded(x);
        const auto A = padded(a.csno);
        const auto B = padded(b.csno);
        // The map applies to the first index alone, so an operand can be stored over a larger set
        // than the one the rate runs over.
        auto at = [](const View<4>& v, const Operand& o, std::int32_t g, std::int32_t i, std::int32_t j, std::int32_t k) {
            return v(o.map != 0 ? mp(o.map, i) : i, j, k, g);
        };
        // Without a third set the k loop still has to run once, or a two-dimensional rate would
        // never be written.
        const std::int64_t n3 = s3 != 0 ? n(s3) : 1;
        for (std::int32_t k = 1; k <= n3; ++k)
            for (std::int32_t j = 1; j <= n(s2); ++j)
                for (std::int32_t i = 1; i <= n(s1); ++i) {
                    // Two-dimensional rates index (i, r) as (i, j) with k = 1.
                    const float q = div.zeroDivide(at(A, a, stage[0], i, j, k), at(B, b, stage[1], i, j, k));
                    // With 110 over 100, q is 1.1 and the rate 10; with 90 over 100 it is -10. The
                    // value taken for zero over zero goes through the same step, so a 1 becomes a
                    // rate of 0 and a 0 becomes -100.
                    X(i, j, k, 1) = (q - 1.0f) * 100.0f;
                }
    });
}

constexpr S rt(std::string_view tag, std::int32_t ig, std::int32_t line, std::string_view name)
{
    return divides({tag, ig, line, name});
}

}  // namespace

void s00068(int u, char d, ErrMsg& e) { rate(rt("S00068", 212, 624, "RTO"), u, d, e, 53, 10, 1, 0, C(27), C(36)); }
// VFA is stored over set 9, so its row is found through map 5, while coefficient 14 is indexed
// over set 6 directly.
void s00069(int u, char d, ErrMsg& e) { rate(rt("S00069", 213, 628, "RTF"), u, d, e, 54, 6, 8, 1, mapped(26, 5), C(14)); }
void s00070(int u, char d, ErrMsg& e) { rate(rt("S00070", 214, 631, "RTPD"), u, d, e, 55, 2, 1, 0, C(7), C(18)); }
void s00071(int u, char d, ErrMsg& e) { rate(rt("S00071", 215, 634, "RTPI"), u, d, e, 56, 2, 1, 0, C(6), C(17)); }
void s00072(int u, char d, ErrMsg& e) { rate(rt("S00072", 216, 637, "RTGD"), u, d, e, 57, 2, 1, 0, C(9), C(20)); }
void s00073(int u, char d, ErrMsg& e) { rate(rt("S00073", 217, 640, "RTGI"), u, d, e, 58, 2, 1, 0, C(8), C(19)); }
void s00074(int u, char d, ErrMsg& e) { rate(rt("S00074", 218, 643, "RTFD"), u, d, e, 59, 2, 8, 1, C(5), C(16)); }
void s00075(int u, char d, ErrMsg& e) { rate(rt("S00075", 219, 646, "RTFI"), u, d, e, 60, 2, 8, 1, C(4), C(15)); }
void s00076(int u, char d, ErrMsg& e) { rate(rt("S00076", 220, 649, "RTXS"), u, d, e, 61, 2, 1, 1, C(12), C(22)); }
void s00077(int u, char d, ErrMsg& e) { rate(rt("S00077", 221, 652, "RTMS"), u, d, e, 62, 2, 1, 1, C(21), C(23)); }
// The ratios behind s00078, s00081, s00079 and s00080 chain: the middle operands cancel and leave
// VFA over coefficient 14, the ratio of s00069. The rates themselves do not add: 10 and 20 combine
// to 1.1 * 1.2 = 1.32, a rate of 32. The chain holds only where no divisor is zero.
void s00078(int u, char d, ErrMsg& e) { rate(rt("S00078", 276, 783, "RTFSCT"), u, d, e, 69, 6, 8, 1, mapped(26, 5), atStage(64, 26)); }
void s00079(int u, char d, ErrMsg& e) { rate(rt("S00079", 279, 787, "RTFSFP"), u, d, e, 67, 6, 8, 1, atStage(64, 27), C(63)); }
void s00080(int u, char d, ErrMsg& e) { rate(rt("S00080", 280, 790, "RTFTAX"), u, d, e, 68, 6, 8, 1, C(63), C(14)); }
void s00081(int u, char d, ErrMsg& e) { rate(rt("S00081", 281, 793, "RTFSUB"), u, d, e, 70, 6, 8, 1, atStage(64, 26), atStage(64, 27)); }
void s00082(int u, char d, ErrMsg& e) { rate(rt("S00082", 284, 796, "RTFACT"), u, d, e, 71, 6, 8, 1, atStage(64, 28), atStage(64, 27)); }
void s00083(int u, char d, ErrMsg& e) { rate(rt("S00083", 287, 799, "RTFGCT1"), u, d, e, 72, 6, 8, 1, atStage(64, 29), atStage(64, 28)); }
void s00084(int u, char d, ErrMsg& e) { rate(rt("S00084", 292, 802, "RTFGCT11"), u, d, e, 73, 6, 8, 1, atStage(64, 30), atStage(64, 31)); }
// s00085 and s00086 split the ratio of s00074 at stage 32 of coefficient 65, and s00087 and s00088
// split that of s00075 in the same way through coefficient 66.
void s00085(int u, char d, ErrMsg& e) { rate(rt("S00085", 294, 805, "RTFDSUB"), u, d, e, 75, 2, 8, 1, atStage(65, 32), C(16)); }
void s00086(int u, char d, ErrMsg& e) { rate(rt("S00086", 295, 808, "RTFDSCT"), u, d, e, 74, 2, 8, 1, C(5), atStage(65, 32)); }
void s00087(int u, char d, ErrMsg& e) { rate(rt("S00087", 296, 811, "RTFISUB"), u, d, e, 77, 2, 8, 1, atStage(66, 32), C(15)); }
void s00088(int u, char d, ErrMsg& e) { rate(rt("S00088", 297, 814, "RTFISCT"), u, d, e, 76, 2, 8, 1, C(4), atStage(66, 32)); }

// OTP(i,r): the output taxes over the value of output, summed over set 25.
void s00089(int u, char d, ErrMsg& e)
{
    const S s = divides({"S00089", 321, 872, "OTP"});
    std::int32_t stage = 0;
    if (!fixedElements(s, {27}, &stage, e)) return;
    routine(s, u, d, e, {}, [&](Divisions& div) {
        const auto X = view<2>(78);
        const auto C63 = view<3>(63);
        const auto C64 = view<4>(64);
        const auto VOM = view<2>(36);
        for (std::int32_t r = 1; r <= n(33); ++r)
            for (std::int32_t i = 1; i <= n(6); ++i) {
                // r counts within set 33, which indexes the result, and R is the same region's
                // place in set 1, which indexes the coefficients read.
                const std::int32_t R = mp(22, r);
                const float a = sumDiff(n(25), [&](int j) { return P{C63(i, mp(12, j), R), C64(i, mp(12, j), R, stage)}; });
                // The divisor does not involve i, so all the rows of a region share one base. Map
                // 12 takes j from set 25 into set 8, and map 9 takes it on to its row of VOM.
                const float b = sum(n(25), [&](int j) { return VOM(mp(9, mp(12, j)), R); });
                // The result is a plain ratio, not a percentage: 5 over 200 is stored as 0.025.
                // The names, sets and values of i and r are passed along to identify the element.
                X(i, r) = div.zeroOverZeroError(a, b, {{"i", 6, i}, {"r", 33, r}});
            }
    });
}

// TOTAL_DS(r): the four sums of the summary, each over set 25, added.
void s00090(int u, char d, ErrMsg& e)
{
    routine({"S00090", 323, 880, "TOTAL_DS"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<1>(79);
        const auto VOA = view<2>(27);
        const auto VOM = view<2>(36);
        const auto C63 = view<3>(63);
        const auto VFA = view<3>(26);
        const auto C16 = view<3>(16);
        const auto C5 = view<3>(5);
        const auto C15 = view<3>(15);
        const auto C4 = view<3>(4);
        for (std::int32_t r = 1; r <= n(33); ++r) {
            const std::int32_t R = mp(22, r);
            // The differences here run opposite to those in s00023, with VOA less VOM and, below,
            // coefficient 16 less 5. What counts there as a positive tax therefore lowers this
            // total, and a subsidy raises it: 100 less 90 adds 10.
            const float output = sumDiff(n(25), [&](int j) { return P{VOA(mp(9, mp(12, j)), R), VOM(mp(9, mp(12, j)), R)}; });
            const float endowments = sum(n(25), [&](int j) {
                return sumDiff(n(6), [&](int i) { return P{C63(i, mp(12, j), R), VFA(mp(5, i), mp(12, j), R)}; });
            });
            auto goods = [&](const View<3>& A, const View<3>& B) {
                return sum(n(25), [&](int j) {
                    // Only the goods of set 32 are counted, placed in set 2 through map 21, where
                    // the firms' taxes of s00023 cover the whole of set 2.
                    return sumDiff(n(32), [&](int k) { return P{A(mp(21, k), mp(12, j), R), B(mp(21, k), mp(12, j), R)}; });
                });
            };
            X(r) = output + endowments + goods(C16, C5) + goods(C15, C4);
        }
    });
}

}  // namespace ombrel
