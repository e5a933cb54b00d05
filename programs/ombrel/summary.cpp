// ombrel's summary arrays (s00091 to s00171): OUTPUT, INPUT and ENDW by
// stage, their copies into TREVAN_DS, the shares of TOTAL_DS and of the
// value of output, and the second family of the same (suffix 2, stages of
// set 37).  Indices: j in set 25 (read as map12(j)), r in set 33 (read as
// map22(r)), k in set 32 (read as map21(k)), g a stage.
#include "programs/ombrel/formulakit.hpp"
#include "programs/ombrel/routines.hpp"
#include "services/errors.hpp"

namespace ombrel {

namespace {

using namespace kit;
using S = FormulaStatement;
using P = std::pair<float, float>;

// A data array read at (map21(k) or i, map12(j), map22(r)), and at the
// stage map_stage(1) in its fourth dimension when it has one.
struct Term {
    std::int32_t csno = 0;
    // The number of the subset whose first element gives the position in the fourth dimension, or
    // 0 for no stage. St(65, 32) reads c00065 at map32(1), while D(5) reads c00005 at position 1.
    std::int32_t stage = 0;
};
constexpr Term D(std::int32_t csno) { return {csno, 0}; }
constexpr Term St(std::int32_t csno, std::int32_t stage) { return {csno, stage}; }

// A term's array and its resolved stage position.
struct Bound {
    // Opened with padded, which gives an array of lower rank four indices with 1 in the spare
    // places, so terms with and without a stage are read by the same call.
    View<4> v;
    std::int32_t g = 1;
    float operator()(std::int32_t k, std::int32_t j, std::int32_t r) const { return v(k, j, r, g); }
};

// The stage positions of terms, checked at entry: false after the error.
[[nodiscard]] bool stages(const S& s, std::initializer_list<Term> terms, std::int32_t* g, ErrMsg& err)
{
    // Each term fills one slot in the order listed, so the caller's array needs a slot for each
    // term. After a failure the later slots are unset, and the callers must return at once.
    for (const Term& t : terms) {
        *g = 1;
        if (t.stage != 0 && !fixedElements(s, {t.stage}, g, err)) return false;
        ++g;
    }
    return true;
}

// X(...) = 0 over the whole array: j, r, g (and i first in the rank-4 ones).
void zeroFill(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x)
{
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        // The loops follow the array's own extents and not the set sizes, so one body serves both
        // ranks; for a rank-3 array the d4 loop runs once.
        const auto X = padded(x);
        for (std::int32_t d4 = 1; d4 <= X.extent(4); ++d4)
            for (std::int32_t d3 = 1; d3 <= X.extent(3); ++d3)
                for (std::int32_t d2 = 1; d2 <= X.extent(2); ++d2)
                    for (std::int32_t d1 = 1; d1 <= X.extent(1); ++d1) X(d1, d2, d3, d4) = 0.0f;
    });
}

// The first position g of a stage: map_gs(1), or map_gs(map_inner(1)).
[[nodiscard]] bool stagePosition(const S& s, std::int32_t gs, std::int32_t inner, std::int32_t& g, ErrMsg& err)
{
    if (inner == 0) return fixedElements(s, {gs}, &g, err);
    std::int32_t p = 0;
    if (!fixedElements(s, {inner}, &p, err)) return false;
    // The inner map yields a position that map_gs then takes as its argument, so the order of the
    // two cannot be swapped: with map_inner(1) = 2 and map_gs(2) = 5, g is 5.
    g = mp(gs, p);
    return true;
}

// OUTPUT(j,r,map_gs(1)) = VOA - VOM of sector map9(map12(j)) in map22(r).
void outputStage(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t gs)
{
    std::int32_t g = 0;
    // The stage is looked up before routine is entered and without regard to doSkip, so after a
    // failed lookup the statement's body never runs.
    if (!stagePosition(s, gs, 0, g, err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<3>(x);
        const auto VOA = view<2>(27);
        const auto VOM = view<2>(36);
        for (std::int32_t r = 1; r <= n(33); ++r)
            for (std::int32_t j = 1; j <= n(25); ++j) {
                // The sector needs two maps, the inner one first: with map12(2) = 5 and map9(5) =
                // 8, the cell for j = 2 reads sector 8. The result is still stored at j, not at
                // the mapped position.
                const std::int32_t k = mp(9, mp(12, j)), R = mp(22, r);
                X(j, r, g) = VOA(k, R) - VOM(k, R);
            }
    });
}

// INPUT(j,r,g) = SUM(k in set 32: a1 - b1) + SUM(k in set 32: a2 - b2), the
// terms read at (map21(k), map12(j), map22(r)).
void inputStage(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t gs, std::int32_t inner,
                Term a1, Term b1, Term a2, Term b2)
{
    std::int32_t g = 0;
    std::int32_t t[4];
    // The list order here must match the order in which t is handed to A1, B1, A2 and B2 below; a
    // swap would read one term at another term's stage.
    if (!stagePosition(s, gs, inner, g, err) || !stages(s, {a1, b1, a2, b2}, t, err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<3>(x);
        const Bound A1{padded(a1.csno), t[0]}, B1{padded(b1.csno), t[1]}, A2{padded(a2.csno), t[2]},
            B2{padded(b2.csno), t[3]};
        for (std::int32_t r = 1; r <= n(33); ++r)
            for (std::int32_t j = 1; j <= n(25); ++j) {
                const std::int32_t J = mp(12, j), R = mp(22, r);
                auto part = [&](const Bound& A, const Bound& B) {
                    // sumDiff receives the two numbers apart, so the subtraction and its rounding
                    // happen inside the sum. Passing A - B instead could change the last bits, and
                    // refeval_test.cpp compares bytes.
                    return sumDiff(n(32), [&](int k) { return P{A(mp(21, k), J, R), B(mp(21, k), J, R)}; });
                };
                // Each pair has its own running sum, and the two results are added last. In floats
                // this differs from one sum over four terms: the pairs (1, 0) and (1e8, 1e8) give
                // 1 + 0 = 1 here, whereas (1 + 1e8) - 1e8 gives 0.
                X(j, r, g) = part(A1, B1) + part(A2, B2);
            }
    });
}

// One step of the INPUT stage chain: the fall of c00065 and of c00066
// from the stage of subset `from` to that of subset `to`.
void inputStep(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t gs, std::int32_t from, std::int32_t to,
               std::int32_t inner = 0)
{
    inputStage(s, unit, doSkip, err, 81, gs, inner, St(65, from), St(65, to), St(66, from), St(66, to));
}

// ENDW(i,j,r,map_gs(1)) = a - b at (i, map12(j), map22(r)).
void endowmentStage(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t gs, Term a, Term b)
{
    std::int32_t g = 0;
    std::int32_t t[2];
    if (!stagePosition(s, gs, 0, g, err) || !stages(s, {a, b}, t, err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<4>(x);
        const Bound A{padded(a.csno), t[0]}, B{padded(b.csno), t[1]};
        for (std::int32_t r = 1; r <= n(33); ++r)
            for (std::int32_t j = 1; j <= n(25); ++j)
                for (std::int32_t i = 1; i <= n(6); ++i) {
                    const std::int32_t J = mp(12, j), R = mp(22, r);
                    // A plain difference with no running total, so -0 less +0 stays -0 here,
                    // unlike in s00111.
                    X(i, j, r, g) = A(i, J, R) - B(i, J, R);
                }
    });
}

// TREVAN_DS(map_block(1),j,r,g,map_layer(1)) = SRC(j,r,g), or, for an
// endowment block, SRC(map_endowment(1),j,r,g): one block copied.
void trevanCopy(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t block, std::int32_t layer,
                std::int32_t src, std::int32_t endowment = 0)
{
    // Block, layer and endowment position, in that order. The 1 in the last slot is not read when
    // endowment is 0.
    std::int32_t p[3] = {0, 0, 1};
    if (!fixedElements(s, {block, layer}, p, err)) return;
    if (endowment != 0 && !fixedElements(s, {endowment}, &p[2], err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<5>(x);
        const auto from = padded(src);
        // Array 83 has its stages in set 36 and any other x is taken to have them in set 37, so a
        // target with a different stage set needs its own case. The source must share that set,
        // since g indexes both sides.
        const std::int32_t gSet = x == 83 ? 36 : 37;
        // j and r are used unmapped, because the source arrays already stand on sets 25 and 33;
        // map12 and map22 were applied when those were filled. Other blocks and layers keep their
        // contents.
        for (std::int32_t g = 1; g <= n(gSet); ++g)
            for (std::int32_t r = 1; r <= n(33); ++r)
                for (std::int32_t j = 1; j <= n(25); ++j)
                    X(p[0], j, r, g, p[1]) = endowment != 0 ? from(p[2], j, r, g) : from(j, r, g, 1);
    });
}

// The share family X = SRC / TOTAL_DS(r); a zero over zero is an error.
// The order: g outermost, then r, then j, then i.
void shareOfTotal(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t src, std::int32_t gSet)
{
    routine(divides(s), unit, doSkip, err, {}, [&](Divisions& div) {
        // The target's rank decides how both arrays are indexed, with i first for rank 4 and no i
        // for rank 3, so x and src must have the same rank. The table starts at coefficient 1,
        // hence x - 1.
        const bool endowments = shapeTable()[static_cast<std::size_t>(x - 1)].rank == 4;
        const auto X = padded(x);
        const auto SRC = padded(src);
        const auto TOTAL = view<1>(79);
        const std::int64_t ni = endowments ? n(6) : 1;
        // The loop order is part of the result, since the first zero over zero met is the one
        // reported. With sets of size 2, TOTAL_DS all zero and OUTPUT zero except for ones at
        // (1,1,1) and (1,2,1), s00119 reports j, r, g = 2, 1, 1, because j moves fastest.
        for (std::int32_t g = 1; g <= n(gSet); ++g)
            for (std::int32_t r = 1; r <= n(33); ++r)
                for (std::int32_t j = 1; j <= n(25); ++j)
                    for (std::int32_t i = 1; i <= ni; ++i) {
                        // The braces give each index's name, set and value for the error report,
                        // in the order of the array's indices; the reference test compares them in
                        // that order.
                        if (endowments)
                            X(i, j, r, g) = div.zeroOverZeroError(SRC(i, j, r, g), TOTAL(r),
                                                                  {{"i", 6, i}, {"j", 25, j}, {"r", 33, r}, {"g", gSet, g}});
                        else
                            X(j, r, g, 1) = div.zeroOverZeroError(SRC(j, r, g, 1), TOTAL(r),
                                                                  {{"j", 25, j}, {"r", 33, r}, {"g", gSet, g}});
                    }
    });
}

// The share family X = SRC / SUM(k in set 25: VOM(map9(map12(k)),map22(r))),
// the divisor formed once per r (same terms, same order); a zero over zero
// is an error.  The order: (i,) j, r outermost first, g innermost.
void shareOfOutput(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t x, std::int32_t src, std::int32_t gSet)
{
    services::FArray<float> divisor;
    // The scratch array has one element per r and is obtained before routine is entered. If that
    // fails, the error is traced under this statement's tag and the body never runs.
    if (!divisor.allocate({n(33)})) {
        services::RoutineTrace{s.tag}.noMemory(err);
        return;
    }
    routine(divides(s), unit, doSkip, err, {}, [&](Divisions& div) {
        const bool endowments = shapeTable()[static_cast<std::size_t>(x - 1)].rank == 4;
        const auto X = padded(x);
        const auto SRC = padded(src);
        const auto VOM = view<2>(36);
        // This loop has to finish before the divisions start, because r runs inside i and j there
        // and each divisor is used again for every j.
        for (std::int32_t r = 1; r <= n(33); ++r)
            divisor(r) = sum(n(25), [&](int k) { return VOM(mp(9, mp(12, k)), mp(22, r)); });
        const std::int64_t ni = endowments ? n(6) : 1;
        // Here g moves fastest, so the same data can name another cell than in shareOfTotal. With
        // the example given there and VOM all zero, s00128 passes (1,1,1) as a nonzero over zero
        // and reports j, r, g = 1, 1, 2.
        for (std::int32_t i = 1; i <= ni; ++i)
            for (std::int32_t j = 1; j <= n(25); ++j)
                for (std::int32_t r = 1; r <= n(33); ++r)
                    for (std::int32_t g = 1; g <= n(gSet); ++g) {
                        const float b = divisor(r);
                        if (endowments)
                            X(i, j, r, g) = div.zeroOverZeroError(SRC(i, j, r, g), b,
                                                                  {{"i", 6, i}, {"j", 25, j}, {"r", 33, r}, {"g", gSet, g}});
                        else
                            X(j, r, g, 1) =
                                div.zeroOverZeroError(SRC(j, r, g, 1), b, {{"j", 25, j}, {"r", 33, r}, {"g", gSet, g}});
                    }
    });
}

}  // namespace

// The last number picks the array, while the quoted name is only announced, so change the two
// together. The zeroing must come before s00092, which fills a single stage: run later it would
// erase that stage, and without it the other stages would keep old values.
void s00091(int u, char d, ErrMsg& e) { zeroFill({"S00091", 325, 889, "OUTPUT"}, u, d, e, 80); }
void s00092(int u, char d, ErrMsg& e) { outputStage({"S00092", 328, 892, "OUTPUT"}, u, d, e, 80, 33); }
void s00093(int u, char d, ErrMsg& e) { zeroFill({"S00093", 330, 898, "INPUT"}, u, d, e, 81); }
void s00094(int u, char d, ErrMsg& e)
{
    inputStage({"S00094", 331, 901, "INPUT"}, u, d, e, 81, 33, 0, St(65, 32), D(5), St(66, 32), D(4));
}

// Clears the stages reached through map25. It must run before s00108, which stores its result at
// one of them, map25(map32(1)).
void s00095(int u, char d, ErrMsg& e)
{
    routine({"S00095", 332, 905, "INPUT"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<3>(81);
        for (std::int32_t t = 1; t <= n(23); ++t)
            for (std::int32_t r = 1; r <= n(33); ++r)
                for (std::int32_t j = 1; j <= n(25); ++j) X(j, r, mp(25, t)) = 0.0f;
    });
}

void s00096(int u, char d, ErrMsg& e)
{
    inputStage({"S00096", 335, 907, "INPUT"}, u, d, e, 81, 34, 0, D(16), St(65, 35), D(15), St(66, 35));
}
// The steps run from subset 35 by twos to 57, and s00108 ends at 32; the `to` of one step is the
// `from` of the next. Apart from rounding, the values in between cancel: s00096 to s00108 add up
// to the sums of c00016 and c00015 less those of c00065 and c00066 at map32(1). A broken link
// would lose part of the fall.
void s00097(int u, char d, ErrMsg& e) { inputStep({"S00097", 338, 910, "INPUT"}, u, d, e, 36, 35, 37); }
void s00098(int u, char d, ErrMsg& e) { inputStep({"S00098", 342, 913, "INPUT"}, u, d, e, 38, 37, 39); }
void s00099(int u, char d, ErrMsg& e) { inputStep({"S00099", 346, 916, "INPUT"}, u, d, e, 40, 39, 41); }
void s00100(int u, char d, ErrMsg& e) { inputStep({"S00100", 350, 919, "INPUT"}, u, d, e, 42, 41, 43); }
void s00101(int u, char d, ErrMsg& e) { inputStep({"S00101", 354, 922, "INPUT"}, u, d, e, 44, 43, 45); }
void s00102(int u, char d, ErrMsg& e) { inputStep({"S00102", 358, 925, "INPUT"}, u, d, e, 46, 45, 47); }
void s00103(int u, char d, ErrMsg& e) { inputStep({"S00103", 362, 928, "INPUT"}, u, d, e, 48, 47, 49); }
void s00104(int u, char d, ErrMsg& e) { inputStep({"S00104", 366, 931, "INPUT"}, u, d, e, 50, 49, 51); }
void s00105(int u, char d, ErrMsg& e) { inputStep({"S00105", 370, 934, "INPUT"}, u, d, e, 52, 51, 53); }
void s00106(int u, char d, ErrMsg& e) { inputStep({"S00106", 373, 937, "INPUT"}, u, d, e, 54, 53, 55); }
void s00107(int u, char d, ErrMsg& e) { inputStep({"S00107", 376, 941, "INPUT"}, u, d, e, 56, 55, 57); }
// The one step with a nested position. map32(1) serves twice: as the stage where the fall ends,
// and as the set-23 position that map25 turns into the INPUT stage written.
void s00108(int u, char d, ErrMsg& e) { inputStep({"S00108", 377, 946, "INPUT"}, u, d, e, 25, 57, 32, 32); }

void s00109(int u, char d, ErrMsg& e) { zeroFill({"S00109", 379, 956, "ENDW"}, u, d, e, 82); }
void s00110(int u, char d, ErrMsg& e) { endowmentStage({"S00110", 380, 959, "ENDW"}, u, d, e, 82, 33, St(64, 26), D(2)); }

// ENDW(i,j,r,map25(t)) = SUM(u in set 24 | u = t: c00064(i,J,R,t) -
// c00064(i,J,R,map11(t))): t, a position in set 23, stands as a set-24
// position unchanged.  The sum keeps one term at most, so it is that term
// applied to +0 as (+0 + a) - b, or +0 when t is beyond set 24.
void s00111(int u, char d, ErrMsg& e)
{
    routine({"S00111", 381, 962, "ENDW"}, u, d, e, {}, [&](Divisions&) {
        const auto X = view<4>(82);
        const auto C64 = view<4>(64);
        for (std::int32_t t = 1; t <= n(23); ++t)
            for (std::int32_t r = 1; r <= n(33); ++r)
                for (std::int32_t j = 1; j <= n(25); ++j)
                    for (std::int32_t i = 1; i <= n(6); ++i) {
                        const std::int32_t J = mp(12, j), R = mp(22, r);
                        // Starting at +0 shows in the sign of a zero: for a = -0 and b = +0, a - b
                        // is -0, but (+0 + a) - b is +0. The reference test compares bits, so the
                        // start must stay.
                        float total = 0.0f;
                        // The condition also keeps the read in range: with 3 elements in set 23
                        // and 2 in set 24, t = 3 would index c00064 past its fourth extent.
                        if (t <= n(24)) total = (total + C64(i, J, R, t)) - C64(i, J, R, mp(11, t));
                        X(i, j, r, mp(25, t)) = total;
                    }
    });
}

void s00112(int u, char d, ErrMsg& e) { endowmentStage({"S00112", 383, 966, "ENDW"}, u, d, e, 82, 58, D(63), St(64, 27)); }

// Layer map60(1) takes the values themselves. The six copies read arrays 80 to 82 as they stand,
// so they must follow s00112; a later change to those arrays would not reach TREVAN_DS.
void s00113(int u, char d, ErrMsg& e) { trevanCopy({"S00113", 389, 973, "TREVAN_DS"}, u, d, e, 83, 59, 60, 80); }
void s00114(int u, char d, ErrMsg& e) { trevanCopy({"S00114", 392, 975, "TREVAN_DS"}, u, d, e, 83, 61, 60, 81); }
void s00115(int u, char d, ErrMsg& e) { trevanCopy({"S00115", 396, 977, "TREVAN_DS"}, u, d, e, 83, 62, 60, 82, 63); }
void s00116(int u, char d, ErrMsg& e) { trevanCopy({"S00116", 400, 979, "TREVAN_DS"}, u, d, e, 83, 64, 60, 82, 65); }
void s00117(int u, char d, ErrMsg& e) { trevanCopy({"S00117", 404, 981, "TREVAN_DS"}, u, d, e, 83, 66, 60, 82, 67); }
void s00118(int u, char d, ErrMsg& e) { trevanCopy({"S00118", 406, 983, "TREVAN_DS"}, u, d, e, 83, 68, 60, 82, 10); }
// The shares need finished numerators in arrays 80 to 82, and must be formed before s00122 to
// s00127 copy them to layer map69(1).
void s00119(int u, char d, ErrMsg& e) { shareOfTotal({"S00119", 408, 989, "OUTPUT_SHR"}, u, d, e, 84, 80, 36); }
void s00120(int u, char d, ErrMsg& e) { shareOfTotal({"S00120", 410, 995, "INPUT_SHR"}, u, d, e, 85, 81, 36); }
void s00121(int u, char d, ErrMsg& e) { shareOfTotal({"S00121", 412, 1002, "ENDW_SHR"}, u, d, e, 86, 82, 36); }
void s00122(int u, char d, ErrMsg& e) { trevanCopy({"S00122", 415, 1005, "TREVAN_DS"}, u, d, e, 83, 59, 69, 84); }
void s00123(int u, char d, ErrMsg& e) { trevanCopy({"S00123", 416, 1007, "TREVAN_DS"}, u, d, e, 83, 61, 69, 85); }
void s00124(int u, char d, ErrMsg& e) { trevanCopy({"S00124", 417, 1009, "TREVAN_DS"}, u, d, e, 83, 62, 69, 86, 63); }
void s00125(int u, char d, ErrMsg& e) { trevanCopy({"S00125", 418, 1011, "TREVAN_DS"}, u, d, e, 83, 64, 69, 86, 65); }
void s00126(int u, char d, ErrMsg& e) { trevanCopy({"S00126", 419, 1013, "TREVAN_DS"}, u, d, e, 83, 66, 69, 86, 67); }
void s00127(int u, char d, ErrMsg& e) { trevanCopy({"S00127", 420, 1015, "TREVAN_DS"}, u, d, e, 83, 68, 69, 86, 10); }
void s00128(int u, char d, ErrMsg& e) { shareOfOutput({"S00128", 422, 1021, "OUTPUT_PSHR"}, u, d, e, 87, 80, 36); }
void s00129(int u, char d, ErrMsg& e) { shareOfOutput({"S00129", 424, 1027, "INPUT_PSHR"}, u, d, e, 88, 81, 36); }
void s00130(int u, char d, ErrMsg& e) { shareOfOutput({"S00130", 426, 1034, "ENDW_PSHR"}, u, d, e, 89, 82, 36); }
void s00131(int u, char d, ErrMsg& e) { trevanCopy({"S00131", 429, 1037, "TREVAN_DS"}, u, d, e, 83, 59, 70, 87); }
void s00132(int u, char d, ErrMsg& e) { trevanCopy({"S00132", 430, 1039, "TREVAN_DS"}, u, d, e, 83, 61, 70, 88); }
void s00133(int u, char d, ErrMsg& e) { trevanCopy({"S00133", 431, 1041, "TREVAN_DS"}, u, d, e, 83, 62, 70, 89, 63); }
void s00134(int u, char d, ErrMsg& e) { trevanCopy({"S00134", 432, 1043, "TREVAN_DS"}, u, d, e, 83, 64, 70, 89, 65); }
void s00135(int u, char d, ErrMsg& e) { trevanCopy({"S00135", 433, 1045, "TREVAN_DS"}, u, d, e, 83, 66, 70, 89, 67); }
void s00136(int u, char d, ErrMsg& e) { trevanCopy({"S00136", 434, 1047, "TREVAN_DS"}, u, d, e, 83, 68, 70, 89, 10); }

// From here the same sequence runs on arrays 90 to 99: clear, fill by stage, copy, divide, copy.
// OUTPUT2 is then filled at map71(1) alone, so its other stages keep this zero.
void s00137(int u, char d, ErrMsg& e) { zeroFill({"S00137", 436, 1055, "OUTPUT2"}, u, d, e, 90); }
void s00138(int u, char d, ErrMsg& e) { outputStage({"S00138", 438, 1058, "OUTPUT2"}, u, d, e, 90, 71); }
void s00139(int u, char d, ErrMsg& e) { zeroFill({"S00139", 440, 1064, "INPUT2"}, u, d, e, 91); }
// The c00066 pair comes first here, the reverse of s00094. As inputStage sums the pairs separately
// and then adds the two results, the order does not change a numeric result.
void s00140(int u, char d, ErrMsg& e)
{
    inputStage({"S00140", 441, 1067, "INPUT2"}, u, d, e, 91, 71, 0, St(66, 32), D(4), St(65, 32), D(5));
}

// INPUT2's second and third stages: one sum whose summand has four terms,
// applied to the running total left to right; in s00142 the second pair
// is a difference formed first.
void input2Combined(const S& s, int unit, char doSkip, ErrMsg& err, std::int32_t gs, Term a, Term b, Term c, Term dd,
                    bool groupedSecond)
{
    std::int32_t g = 0;
    std::int32_t t[4];
    if (!stagePosition(s, gs, 0, g, err) || !stages(s, {a, b, c, dd}, t, err)) return;
    routine(s, unit, doSkip, err, {}, [&](Divisions&) {
        const auto X = view<3>(91);
        const Bound A{padded(a.csno), t[0]}, B{padded(b.csno), t[1]}, C{padded(c.csno), t[2]}, Dd{padded(dd.csno), t[3]};
        for (std::int32_t r = 1; r <= n(33); ++r)
            for (std::int32_t j = 1; j <= n(25); ++j) {
                const std::int32_t J = mp(12, j), R = mp(22, r);
                // The total starts anew for each cell; if set 32 is empty, the cell gets +0.
                float total = 0.0f;
                for (std::int32_t k = 1; k <= n(32); ++k) {
                    const std::int32_t K = mp(21, k);
                    // The grouping changes the rounding. With a total of 1 after A and B, and C
                    // and Dd both 1e8, the grouped form gives 1 + (1e8 - 1e8) = 1, the other (1 +
                    // 1e8) - 1e8 = 0.
                    if (groupedSecond)
                        total = ((total + A(K, J, R)) - B(K, J, R)) + (C(K, J, R) - Dd(K, J, R));
                    else
                        total = (((total + A(K, J, R)) - B(K, J, R)) + C(K, J, R)) - Dd(K, J, R);
                }
                X(j, r, g) = total;
            }
    });
}

void s00141(int u, char d, ErrMsg& e)
{
    input2Combined({"S00141", 443, 1071, "INPUT2"}, u, d, e, 72, D(16), St(65, 35), D(15), St(66, 35), false);
}
// One step from map35(1) to map32(1) covers what s00097 to s00108 split into twelve, so apart from
// rounding it equals the sum of those twelve differences.
void s00142(int u, char d, ErrMsg& e)
{
    input2Combined({"S00142", 446, 1075, "INPUT2"}, u, d, e, 73, St(65, 35), St(65, 32), St(66, 35), St(66, 32), true);
}

void s00143(int u, char d, ErrMsg& e) { zeroFill({"S00143", 448, 1083, "ENDW2"}, u, d, e, 92); }
// The four ENDW2 stages form a chain from c00002 through c00064 at map26(1), map28(1) and map27(1)
// to c00063. With 2, 5, 6, 8 and 9 along it, s00144 to s00147 give 3, 2, 1 and 1, which add up to
// 9 - 2 = 7.
void s00144(int u, char d, ErrMsg& e) { endowmentStage({"S00144", 449, 1086, "ENDW2"}, u, d, e, 92, 71, St(64, 26), D(2)); }
void s00145(int u, char d, ErrMsg& e) { endowmentStage({"S00145", 450, 1089, "ENDW2"}, u, d, e, 92, 72, St(64, 27), St(64, 28)); }
void s00146(int u, char d, ErrMsg& e) { endowmentStage({"S00146", 451, 1092, "ENDW2"}, u, d, e, 92, 73, St(64, 28), St(64, 26)); }
void s00147(int u, char d, ErrMsg& e) { endowmentStage({"S00147", 453, 1095, "ENDW2"}, u, d, e, 92, 74, D(63), St(64, 27)); }

void s00148(int u, char d, ErrMsg& e) { trevanCopy({"S00148", 455, 1102, "TREVAN_DS2"}, u, d, e, 93, 59, 60, 90); }
void s00149(int u, char d, ErrMsg& e) { trevanCopy({"S00149", 456, 1104, "TREVAN_DS2"}, u, d, e, 93, 61, 60, 91); }
void s00150(int u, char d, ErrMsg& e) { trevanCopy({"S00150", 457, 1106, "TREVAN_DS2"}, u, d, e, 93, 62, 60, 92, 63); }
void s00151(int u, char d, ErrMsg& e) { trevanCopy({"S00151", 458, 1108, "TREVAN_DS2"}, u, d, e, 93, 64, 60, 92, 65); }
void s00152(int u, char d, ErrMsg& e) { trevanCopy({"S00152", 459, 1110, "TREVAN_DS2"}, u, d, e, 93, 66, 60, 92, 67); }
void s00153(int u, char d, ErrMsg& e) { trevanCopy({"S00153", 460, 1112, "TREVAN_DS2"}, u, d, e, 93, 68, 60, 92, 10); }
void s00154(int u, char d, ErrMsg& e) { shareOfTotal({"S00154", 462, 1118, "OUTPUT_SHR2"}, u, d, e, 94, 90, 37); }
void s00155(int u, char d, ErrMsg& e) { shareOfTotal({"S00155", 464, 1124, "INPUT_SHR2"}, u, d, e, 95, 91, 37); }
void s00156(int u, char d, ErrMsg& e) { shareOfTotal({"S00156", 466, 1131, "ENDW_SHR2"}, u, d, e, 96, 92, 37); }
void s00157(int u, char d, ErrMsg& e) { trevanCopy({"S00157", 467, 1134, "TREVAN_DS2"}, u, d, e, 93, 59, 69, 94); }
void s00158(int u, char d, ErrMsg& e) { trevanCopy({"S00158", 468, 1136, "TREVAN_DS2"}, u, d, e, 93, 61, 69, 95); }
void s00159(int u, char d, ErrMsg& e) { trevanCopy({"S00159", 469, 1138, "TREVAN_DS2"}, u, d, e, 93, 62, 69, 96, 63); }
void s00160(int u, char d, ErrMsg& e) { trevanCopy({"S00160", 470, 1140, "TREVAN_DS2"}, u, d, e, 93, 64, 69, 96, 65); }
void s00161(int u, char d, ErrMsg& e) { trevanCopy({"S00161", 471, 1142, "TREVAN_DS2"}, u, d, e, 93, 66, 69, 96, 67); }
void s00162(int u, char d, ErrMsg& e) { trevanCopy({"S00162", 472, 1144, "TREVAN_DS2"}, u, d, e, 93, 68, 69, 96, 10); }
void s00163(int u, char d, ErrMsg& e) { shareOfOutput({"S00163", 474, 1150, "OUTPUT_PSHR2"}, u, d, e, 97, 90, 37); }
void s00164(int u, char d, ErrMsg& e) { shareOfOutput({"S00164", 476, 1156, "INPUT_PSHR2"}, u, d, e, 98, 91, 37); }
void s00165(int u, char d, ErrMsg& e) { shareOfOutput({"S00165", 478, 1163, "ENDW_PSHR2"}, u, d, e, 99, 92, 37); }
// The last layer, map70(1). s00163 to s00165 must have run, since a copy takes whatever the share
// arrays hold at that moment.
void s00166(int u, char d, ErrMsg& e) { trevanCopy({"S00166", 479, 1166, "TREVAN_DS2"}, u, d, e, 93, 59, 70, 97); }
void s00167(int u, char d, ErrMsg& e) { trevanCopy({"S00167", 480, 1168, "TREVAN_DS2"}, u, d, e, 93, 61, 70, 98); }
void s00168(int u, char d, ErrMsg& e) { trevanCopy({"S00168", 481, 1170, "TREVAN_DS2"}, u, d, e, 93, 62, 70, 99, 63); }
void s00169(int u, char d, ErrMsg& e) { trevanCopy({"S00169", 482, 1172, "TREVAN_DS2"}, u, d, e, 93, 64, 70, 99, 65); }
void s00170(int u, char d, ErrMsg& e) { trevanCopy({"S00170", 483, 1174, "TREVAN_DS2"}, u, d, e, 93, 66, 70, 99, 67); }
void s00171(int u, char d, ErrMsg& e) { trevanCopy({"S00171", 484, 1176, "TREVAN_DS2"}, u, d, e, 93, 68, 70, 99, 10); }

}  // namespace ombrel
