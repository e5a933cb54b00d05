// The routines of C00174 to C00257 (s00155 to s00238): the household,
// government and investment blocks of the condensed model.  One routine a
// coefficient, its formula above it; r runs over set 1, i over set 2, j
// and k over set 7; i* or m* is the element of the big set a subset maps
// a position to.  See condensationkit.hpp for the evaluation order.
#include <array>
#include <string_view>

#include "programs/tessaly/condensationkit.hpp"

namespace tessaly {

namespace cond {

namespace {

// "S00155" ... "S00371" and "C00174" ... "C00390".
struct Labels {
    // The 217 entries come from 371 - 155 + 1 tags and 390 - 174 + 1 names. An entry is exactly
    // six characters with no terminating zero, so it can't be used as a C string; a reader has to
    // supply the length.
    std::array<std::array<char, 6>, 217> tag{};
    // One index serves both arrays, because a coefficient number is its routine number plus 19:
    // entry 0 pairs S00155 with C00174, and entry 83 pairs S00238 with C00257.
    std::array<std::array<char, 6>, 217> name{};
};
// Writes the digits from the last place backwards, so short numbers come out zero-padded: 155
// gives 5, 5, 1, 0, 0 from the right, which reads S00155 with the letter S. Only five digits fit
// and higher ones would be dropped; the largest number passed here is 390.
constexpr void digits(std::array<char, 6>& out, char letter, int number)
{
    out[0] = letter;
    for (int d = 5; d >= 1; --d) {
        // The remainder must be taken before number is divided. Adding it to '0' relies on the
        // decimal digits having consecutive codes, which C++ guarantees.
        out[static_cast<std::size_t>(d)] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
}
// The table is evaluated at compile time and has static storage, so it needs no start-up step, and
// string views into it stay valid for the whole run.
constexpr Labels kLabels = [] {
    Labels l;
    for (int j = 0; j < 217; ++j) {
        digits(l.tag[static_cast<std::size_t>(j)], 'S', 155 + j);
        digits(l.name[static_cast<std::size_t>(j)], 'C', 174 + j);
    }
    return l;
}();

}  // namespace

// Builds the statement for one routine number. The number must lie in 155 to 371: it is not
// checked, and the conversion to an unsigned index turns anything below 155 into a very large one.
// The range reaches beyond s00238, the last routine defined below.
driver::FormulaStatement condensationStatement(std::int32_t routine)
{
    const auto j = static_cast<std::size_t>(routine - 155);
    // The length 6 is stated because the stored labels have no terminator to stop at.
    const std::string_view tag(kLabels.tag[j].data(), 6);
    const std::string_view name(kLabels.name[j].data(), 6);
    // The second argument rises by two a routine from 972: routine 155 gives 972, 163 gives 988
    // and 238 gives 972 + 2 * 83 = 1138.
    return driver::condensation(kit::fm(tag, 972 + 2 * static_cast<std::int32_t>(j), 0, name));
}

}  // namespace cond

using namespace cond;

// ---- C00174 to C00211 ------------------------------------------------------

// C00174(r) = -SUM(i in 2: c00034(i,r))
void s00155(int u, char d, ErrMsg& e)
{
    // The routines below share this shape: the Frame gets the routine's own number, the views are
    // taken from it, and x is the coefficient to be written, numbered 19 higher. The function
    // name, the Frame number and the number of x have to be changed together.
    Frame f(155, d);
    // The template argument has to match the number of subscripts used later: two for c034(i, r),
    // one for x(r).
    auto c034 = f.v<2>(34); auto x = f.v<1>(174);
    // The Divisions parameter is left unnamed because this formula has no quotient. Routines that
    // divide name it dv and hand it to q2.
    f.run(u, e, [&](Divisions&) { L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c034(i, r); }); }); });
}
// C00175(i,r) = -(0.0 c00034(i,r)) - SUM(XX01 in 2: c00034(i,r) c00034(XX01,r) / c00035(r)), error 2
void s00156(int u, char d, ErrMsg& e)
{
    Frame f(156, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto x = f.v<2>(175);
    // If c035(r) equals the set 2 total of c034, the result is -c034(i,r). With c034 values 3 and
    // 1 and c035 = 4, the first element gives -(9/4 + 3/4) = -3.
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            // The term times 0.0f is zero for finite input, but an infinite or NaN c034 turns it
            // into NaN, so dropping it would change the result. The product is formed before the
            // division, and the indices i, r and X go along with the quotient.
            x(i, r) = -(0.0f * c034(i, r)) - S(2, [&](I X) { return q2(dv, c034(i, r) * c034(X, r), c035(r), i, r, X); });
        });
    });
}
// C00176(i,r) = c00034(i,r) - SUM(XX01 in 2: c00034(i,r) c00034(XX01,r) / c00035(r)), error 2
void s00157(int u, char d, ErrMsg& e)
{
    Frame f(157, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto x = f.v<2>(176);
    // Same sum as in s00156, but the leading term has its full weight. With c034 values 3 and 1
    // and c035 = 4 the first element gives 3 - 3 = 0.
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = c034(i, r) - S(2, [&](I X) { return q2(dv, c034(i, r) * c034(X, r), c035(r), i, r, X); });
        });
    });
}
// C00177(i,r) = -((c00056(i) - 1) c00040(i,r) (1 - c00063(i,r)) + c00039(i,r))
//               - SUM(XX01 in 2: c00034(i,r) c00040(XX01,r) / c00035(r) (1 - c00063(i,r))), error 2
void s00158(int u, char d, ErrMsg& e)
{
    // C00177 and C00178 split one quantity by the weights 1 - c063 and c063. In exact arithmetic
    // their sum is -c039(i,r) minus the unweighted quotient sum, since the c056 terms cancel; a
    // change to one weight needs the matching change in the other.
    Frame f(158, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c039 = f.v<2>(39); auto c040 = f.v<2>(40);
    auto c056 = f.v<1>(56); auto c063 = f.v<2>(63); auto x = f.v<2>(177);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -((c056(i) - 1.0f) * c040(i, r) * (1.0f - c063(i, r)) + c039(i, r)) -
                      S(2, [&](I X) { return q2(dv, c034(i, r) * c040(X, r), c035(r), i, r, X) * (1.0f - c063(i, r)); });
        });
    });
}
// C00178(i,r) = -((1 - (c00056(i) - (c00056(i) - 1) c00063(i,r))) c00040(i,r))
//               - SUM(XX01 in 2: c00034(i,r) c00040(XX01,r) / c00035(r) c00063(i,r)), error 2
void s00159(int u, char d, ErrMsg& e)
{
    Frame f(159, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c040 = f.v<2>(40); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto x = f.v<2>(178);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            // The inner bracket slides from c056 at c063 = 0 to 1 at c063 = 1. With c056 = 3, c063
            // = 0.25 and c040 = 4 it is 3 - 2 * 0.25 = 2.5, so the leading term is -((1 - 2.5) *
            // 4) = 6.
            x(i, r) = -((1.0f - (c056(i) - (c056(i) - 1.0f) * c063(i, r))) * c040(i, r)) -
                      S(2, [&](I X) { return q2(dv, c034(i, r) * c040(X, r), c035(r), i, r, X) * c063(i, r); });
        });
    });
}
// C00179(r) = -SUM(i in 2: c00040(i,r))
void s00160(int u, char d, ErrMsg& e)
{
    // This is the unscaled total; s00164 and s00168 form it again with the factor 0.01 c157(r)
    // instead of reading C00179.
    Frame f(160, d);
    auto c040 = f.v<2>(40); auto x = f.v<1>(179);
    f.run(u, e, [&](Divisions&) { L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c040(i, r); }); }); });
}
// C00180(i,r) = -((c00056(i) - 1) (0.01 c00157(r) c00040(i,r)) (1 - c00063(i,r)))
//               - SUM(XX01 in 2: c00034(i,r) c00040(XX01,r) / c00035(r) (1 - c00063(i,r))) (0.01 c00157(r)), error 2
void s00161(int u, char d, ErrMsg& e)
{
    // C00180 and C00181 are again a split by 1 - c063 and c063. Without rounding they add up to
    // 0.01 c157(r) times the difference of c040(i,r) and the quotient sum. Both are read later,
    // C00180 by s00222 and C00181 by s00223.
    Frame f(161, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c040 = f.v<2>(40); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto c157 = f.v<1>(157); auto x = f.v<2>(180);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -((c056(i) - 1.0f) * (0.01f * c157(r) * c040(i, r)) * (1.0f - c063(i, r))) -
                      S(2, [&](I X) { return q2(dv, c034(i, r) * c040(X, r), c035(r), i, r, X) * (1.0f - c063(i, r)); }) *
                          (0.01f * c157(r));
        });
    });
}
// C00181(i,r) = (c00056(i) - (c00056(i) - 1) c00063(i,r)) (0.01 c00157(r) c00040(i,r))
//               - SUM(XX01 in 2: c00034(i,r) c00040(XX01,r) / c00035(r) c00063(i,r)) (0.01 c00157(r)), error 2
void s00162(int u, char d, ErrMsg& e)
{
    // Must have run before s00223, which adds C00181 into C00242.
    Frame f(162, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c040 = f.v<2>(40); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto c157 = f.v<1>(157); auto x = f.v<2>(181);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            // The leading factor is the sliding bracket itself, not one minus it as in s00159:
            // with c056 = 3 and c063 = 0.25 the scaled c040 is multiplied by 2.5.
            x(i, r) = (c056(i) - (c056(i) - 1.0f) * c063(i, r)) * (0.01f * c157(r) * c040(i, r)) -
                      S(2, [&](I X) { return q2(dv, c034(i, r) * c040(X, r), c035(r), i, r, X) * c063(i, r); }) *
                          (0.01f * c157(r));
        });
    });
}

namespace {

// The ten totals of C00182 and C00188, each from +0, added left to right:
// A + B + C + D + E + F + G + H + I + J.
struct TenTotals {
    // The members are filled by position in tenTotals, two-subscript views first. Views of equal
    // rank have the same type, so a reordering here that is not repeated there still compiles and
    // reads the wrong coefficients.
    View<2> c039, c040, c042, c043, c050;
    View<3> c045, c046, c048, c052, c054;
    // Gives the ten-part total for one r, shared by s00163 and s00169 so that both get the same
    // rounding. Nothing is cached: each call walks all the sets again.
    float at(I r) const
    {
        const float A = Sneg(9, [&](I j) { return c050(j, r); });
        // The inner sum over set 6 is completed for one j before it joins the outer sum over set
        // 7. Swapping the nesting gives the same total on paper but other partial sums in float.
        const float B = S(7, [&](I j) { return Sneg(6, [&](I a) { return c048(a, j, r); }); });
        const float C = S(7, [&](I j) { return Sneg(2, [&](I i) { return c046(i, j, r); }); });
        const float D = S(7, [&](I j) { return Sneg(2, [&](I i) { return c045(i, j, r); }); });
        const float E = Sneg(2, [&](I i) { return c043(i, r); });
        const float F = Sneg(2, [&](I i) { return c042(i, r); });
        // Zero for finite c040. The term still matters for infinite or NaN input, which makes this
        // sum, and with it the whole total, NaN.
        const float G = S(2, [&](I i) { return c040(i, r) * 0.0f; });
        const float H = Sneg(2, [&](I i) { return c039(i, r); });
        const float II = S(1, [&](I k) { return Sneg(2, [&](I i) { return c052(i, r, k); }); });
        const float J = S(1, [&](I k) { return Sneg(2, [&](I i) { return c054(i, k, r); }); });
        // C++ adds this chain from the left, and float addition is not associative: 16777216 + 1 -
        // 16777216 gives 0 that way, because the 1 is lost in the first step, while cancelling the
        // large values first gives 1. Keep the order of the terms.
        return A + B + C + D + E + F + G + H + II + J;
    }
};
// Collects the views for TenTotals from the caller's Frame, so s00163 and s00169 both read through
// their own Frame.
TenTotals tenTotals(Frame& f)
{
    // The order must be that of the member declarations: 39, 40, 42, 43, 50, then 45, 46, 48, 52,
    // 54.
    return TenTotals{f.v<2>(39), f.v<2>(40), f.v<2>(42), f.v<2>(43), f.v<2>(50),
                     f.v<3>(45), f.v<3>(46), f.v<3>(48), f.v<3>(52), f.v<3>(54)};
}

}  // namespace

// C00182(r) = -(0.01 c00140(r) + (T10 + K + c00024(r)) (c00157(r) 0.01)),
//   K = SUM(m in 6: -c00031(map7(map5(m)),r))
void s00163(int u, char d, ErrMsg& e)
{
    // Must have run before s00181, which adds C00182 into C00200.
    Frame f(163, d);
    auto c024 = f.v<1>(24); auto c031 = f.v<2>(31); auto t = tenTotals(f); auto c140 = f.v<1>(140); auto c157 = f.v<1>(157);
    auto x = f.v<1>(182); auto m5 = f.map(5); auto m7 = f.map(7);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            // Map 5 is applied first and map 7 to its result, which then subscripts c031. This
            // eleventh total is added after the ten are complete, and c024(r) follows it in the
            // next statement.
            const float T11 = t.at(r) + Sneg(6, [&](I m) { return c031(m7(m5(m)), r); });
            // Only the bracketed total is scaled by c157(r); c140(r) has just the factor 0.01.
            // With c140 = 200, a bracket of 50 and c157 = 10, the result is about -(2 + 50 * 0.1)
            // = -7.
            x(r) = -(0.01f * c140(r) + (T11 + c024(r)) * (c157(r) * 0.01f));
        });
    });
}
// C00183(r) = -(SUM(i in 2: c00040(i,r)) (c00157(r) 0.01))
void s00164(int u, char d, ErrMsg& e)
{
    Frame f(164, d);
    auto c040 = f.v<2>(40); auto c157 = f.v<1>(157); auto x = f.v<1>(183);
    f.run(u, e, [&](Divisions&) {
        // Sums first and scales once. s00168 scales each term before adding, so C00183 and C00187
        // agree on paper but may differ in the last bits.
        L(1, [&](I r) { x(r) = -(S(2, [&](I i) { return c040(i, r); }) * (c157(r) * 0.01f)); });
    });
}
// C00184(i,r) = -(0.01 c00040(i,r) c00157(r) (c00056(i) - 1) (1 - c00063(i,r)))
//               - SUM(XX01 in 2: c00040(XX01,r) 0.01 c00157(r) c00034(i,r) / c00035(r) (1 - c00063(i,r))), error 2
void s00165(int u, char d, ErrMsg& e)
{
    // On paper C00184 equals C00180 and C00185 equals C00181. The scale factor is multiplied in at
    // another place, so the computed values need not be identical and one can't simply stand in
    // for the other.
    Frame f(165, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c040 = f.v<2>(40); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto c157 = f.v<1>(157); auto x = f.v<2>(184);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -(0.01f * c040(i, r) * c157(r) * (c056(i) - 1.0f) * (1.0f - c063(i, r))) - S(2, [&](I X) {
                          // The numerator is built left to right, with c040(X, r) scaled first and
                          // c034(i, r) multiplied in last; s00161 starts from c034 times c040.
                          return q2(dv, c040(X, r) * 0.01f * c157(r) * c034(i, r), c035(r), i, r, X) * (1.0f - c063(i, r));
                      });
        });
    });
}
// C00185(i,r) = (c00056(i) - (c00056(i) - 1) c00063(i,r)) (0.01 c00040(i,r) c00157(r))
//               - SUM(XX01 in 2: c00040(XX01,r) 0.01 c00157(r) c00034(i,r) / c00035(r) c00063(i,r)), error 2
void s00166(int u, char d, ErrMsg& e)
{
    // Takes the c063 share where s00165 takes the 1 - c063 share, with the same numerator and
    // divisor, so the two must be kept in step.
    Frame f(166, d);
    auto c034 = f.v<2>(34); auto c035 = f.v<1>(35); auto c040 = f.v<2>(40); auto c056 = f.v<1>(56);
    auto c063 = f.v<2>(63); auto c157 = f.v<1>(157); auto x = f.v<2>(185);
    f.run(u, e, [&](Divisions& dv) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = (c056(i) - (c056(i) - 1.0f) * c063(i, r)) * (0.01f * c040(i, r) * c157(r)) - S(2, [&](I X) {
                          // The factor c063(i, r) is applied to the finished quotient, so it is
                          // not part of the numerator given to q2.
                          return q2(dv, c040(X, r) * 0.01f * c157(r) * c034(i, r), c035(r), i, r, X) * c063(i, r);
                      });
        });
    });
}
// C00186(r) = -SUM(i in 2: c00040(i,r) 0.01 c00157(r) 0.0)
void s00167(int u, char d, ErrMsg& e)
{
    Frame f(167, d);
    auto c040 = f.v<2>(40); auto c157 = f.v<1>(157); auto x = f.v<1>(186);
    f.run(u, e, [&](Divisions&) {
        // The trailing 0.0f makes each term zero for finite input, but NaN if the scaled c040 is
        // infinite or NaN, so the loop still carries such values into C00186.
        L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c040(i, r) * 0.01f * c157(r) * 0.0f; }); });
    });
}
// C00187(r) = -SUM(i in 2: c00040(i,r) 0.01 c00157(r))
void s00168(int u, char d, ErrMsg& e)
{
    Frame f(168, d);
    auto c040 = f.v<2>(40); auto c157 = f.v<1>(157); auto x = f.v<1>(187);
    f.run(u, e, [&](Divisions&) {
        // The same terms as in s00167 without the zero factor, each scaled before it is added.
        L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c040(i, r) * 0.01f * c157(r); }); });
    });
}
// C00188(r) = -(T10 (0.01 c00157(r)))
void s00169(int u, char d, ErrMsg& e)
{
    // C00188 is C00182 without the c140, c031 and c024 parts. It must exist before s00187 adds it
    // into C00206.
    Frame f(169, d);
    auto t = tenTotals(f); auto c157 = f.v<1>(157); auto x = f.v<1>(188);
    f.run(u, e, [&](Divisions&) { L(1, [&](I r) { x(r) = -(t.at(r) * (0.01f * c157(r))); }); });
}
// C00189(i,r) = -((SUM(j in 7: -c00046(i,j,r)) - c00050(q,r) + SUM(j in 7: -c00045(i,j,r)) - c00043(i,r)
//               - c00042(i,r) + c00040(i,r) 0.0 - c00039(i,r) + SUM(k in 1: -c00052(i,r,k))
//               + SUM(k in 1: -c00054(i,k,r))) (c00157(r) 0.01)),  q = map9(map3(i))
void s00170(int u, char d, ErrMsg& e)
{
    Frame f(170, d);
    auto c039 = f.v<2>(39); auto c040 = f.v<2>(40); auto c042 = f.v<2>(42); auto c043 = f.v<2>(43);
    auto c045 = f.v<3>(45); auto c046 = f.v<3>(46); auto c050 = f.v<2>(50); auto c052 = f.v<3>(52);
    auto c054 = f.v<3>(54); auto c157 = f.v<1>(157); auto x = f.v<2>(189); auto m3 = f.map(3); auto m9 = f.map(9);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The position i of set 2 goes through map 3 and then map 9 to find its row in c050.
            // It depends on i alone, so it is looked up once, outside the sums.
            const I q = m9(m3(i));
            // This is the per-i counterpart of the totals above: c050 enters as a single element
            // and c048 does not appear. The terms are again added from the left, and the
            // zero-weighted c040 only shows for non-finite input.
            x(i, r) = -((Sneg(7, [&](I j) { return c046(i, j, r); }) - c050(q, r) +
                         Sneg(7, [&](I j) { return c045(i, j, r); }) - c043(i, r) - c042(i, r) + c040(i, r) * 0.0f -
                         c039(i, r) + Sneg(1, [&](I k) { return c052(i, r, k); }) +
                         Sneg(1, [&](I k) { return c054(i, k, r); })) *
                        (c157(r) * 0.01f));
        });
    });
}
// C00190(r) = -SUM(i in 2: -(c00068(i,r) - 1) c00064(i,r))
void s00171(int u, char d, ErrMsg& e)
{
    Frame f(171, d);
    auto c064 = f.v<2>(64); auto c068 = f.v<2>(68); auto x = f.v<1>(190);
    f.run(u, e, [&](Divisions&) {
        // The two minus signs cancel, so the result has the sign of (c068 - 1) c064. With c068 =
        // 0.25 and c064 = 8 a term is -6, the negated sum holds 6, and C00190 gets -6.
        L(1, [&](I r) { x(r) = -Sneg(2, [&](I i) { return (c068(i, r) - 1.0f) * c064(i, r); }); });
    });
}
// C00191(r) = -SUM(i in 2: (c00068(i,r) - 1) c00064(i,r))
void s00172(int u, char d, ErrMsg& e)
{
    Frame f(172, d);
    auto c064 = f.v<2>(64); auto c068 = f.v<2>(68); auto x = f.v<1>(191);
    f.run(u, e, [&](Divisions&) {
        // Only one minus sign here, so C00191 is the opposite of C00190: the values c068 = 0.25
        // and c064 = 8 give +6.
        L(1, [&](I r) { x(r) = -S(2, [&](I i) { return (c068(i, r) - 1.0f) * c064(i, r); }); });
    });
}
// C00192(i,r) = -c00064(i,r) - SUM(k in 2: c00064(k,r) c00069(k,i,r))
void s00173(int u, char d, ErrMsg& e)
{
    Frame f(173, d);
    auto c064 = f.v<2>(64); auto c069 = f.v<3>(69); auto x = f.v<2>(192);
    f.run(u, e, [&](Divisions&) {
        // The sum runs over the first subscript of c069, and i is the second. Both belong to set
        // 2, so exchanging them stays in range but uses the transposed table. The case k = i is
        // included in the sum, on top of the separate -c064(i, r).
        L(1, 2, [&](I r, I i) { x(i, r) = -c064(i, r) - S(2, [&](I k) { return c064(k, r) * c069(k, i, r); }); });
    });
}
// C00193(r) = SUM(i in 2: (c00068(i,r) - 1) c00036(i,r)) + C00174(r)
void s00174(int u, char d, ErrMsg& e)
{
    // Reads C00174, so s00155 has to run first. That value is already negative of a sum and is
    // therefore added, not subtracted.
    Frame f(174, d);
    auto c036 = f.v<2>(36); auto c068 = f.v<2>(68); auto c174 = f.v<1>(174); auto x = f.v<1>(193);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) { x(r) = S(2, [&](I i) { return (c068(i, r) - 1.0f) * c036(i, r); }) + c174(r); });
    });
}
// C00194(r) = SUM(i in 2: -c00036(i,r) c00068(i,r))
void s00175(int u, char d, ErrMsg& e)
{
    // Together with the sum in s00174 this leaves minus the plain c036 total, since (c068 - 1) -
    // c068 = -1. For c036 = 4 and c068 = 0.25 the two terms are -3 and -1.
    Frame f(175, d);
    auto c036 = f.v<2>(36); auto c068 = f.v<2>(68); auto x = f.v<1>(194);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) { x(r) = Sneg(2, [&](I i) { return c036(i, r) * c068(i, r); }); });
    });
}
// C00195(i,r) = SUM(k in 2: -c00036(k,r) c00069(k,i,r)) - c00036(i,r)
void s00176(int u, char d, ErrMsg& e)
{
    // C00195 is C00196 less c036(i,r). The sum is formed here anew; C00196 belongs to the next
    // routine, so it can't be relied on at this point.
    Frame f(176, d);
    auto c036 = f.v<2>(36); auto c069 = f.v<3>(69); auto x = f.v<2>(195);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(2, [&](I k) { return c036(k, r) * c069(k, i, r); }) - c036(i, r); });
    });
}
// C00196(i,r) = SUM(k in 2: -c00036(k,r) c00069(k,i,r))
void s00177(int u, char d, ErrMsg& e)
{
    // As in s00173, k is the first subscript of c069 and i the second.
    Frame f(177, d);
    auto c036 = f.v<2>(36); auto c069 = f.v<3>(69); auto x = f.v<2>(196);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(2, [&](I k) { return c036(k, r) * c069(k, i, r); }); });
    });
}
// C00197(r) = -SUM(i in 2: -(c00068(i,r) - 1) c00043(i,r))
void s00178(int u, char d, ErrMsg& e)
{
    Frame f(178, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto x = f.v<1>(197);
    f.run(u, e, [&](Divisions&) {
        // The double negation leaves the sum of (c068 - 1) c043, negative when c068 lies below 1
        // and c043 is positive.
        L(1, [&](I r) { x(r) = -Sneg(2, [&](I i) { return (c068(i, r) - 1.0f) * c043(i, r); }); });
    });
}
// C00198(r) = -SUM(i in 2: c00043(i,r) c00068(i,r))
void s00179(int u, char d, ErrMsg& e)
{
    // C00197 and C00198 add up to minus the c043 total on paper, the same pairing as in s00174 and
    // s00175.
    Frame f(179, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto x = f.v<1>(198);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c043(i, r) * c068(i, r); }); });
    });
}
// C00199(i,r) = -SUM(k in 2: c00043(k,r) c00069(k,i,r)) - c00043(i,r) c00056(i)
void s00180(int u, char d, ErrMsg& e)
{
    Frame f(180, d);
    auto c043 = f.v<2>(43); auto c056 = f.v<1>(56); auto c069 = f.v<3>(69); auto x = f.v<2>(199);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The second term uses c056(i) of the row being written, not of k, and is subtracted
            // after the sum is complete.
            x(i, r) = -S(2, [&](I k) { return c043(k, r) * c069(k, i, r); }) - c043(i, r) * c056(i);
        });
    });
}
// C00200(r) = SUM(i in 2: (c00068(i,r) - 1) (c00157(r) 0.01 c00043(i,r))) + C00182(r)
void s00181(int u, char d, ErrMsg& e)
{
    // Reads C00182, so s00163 has to run first.
    Frame f(181, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto c157 = f.v<1>(157); auto c182 = f.v<1>(182);
    auto x = f.v<1>(200);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            // The scaled c043 is formed in its own bracket before (c068 - 1) multiplies it. C00182
            // is added last, to the finished sum.
            x(r) = S(2, [&](I i) { return (c068(i, r) - 1.0f) * (c157(r) * 0.01f * c043(i, r)); }) + c182(r);
        });
    });
}
// C00201(r) = SUM(i in 2: -c00157(r) 0.01 c00043(i,r) c00068(i,r))
void s00182(int u, char d, ErrMsg& e)
{
    Frame f(182, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto c157 = f.v<1>(157); auto x = f.v<1>(201);
    f.run(u, e, [&](Divisions&) {
        // With c157 = 10, c043 = 20 and c068 = 0.5 a term is about -(10 * 0.01 * 20 * 0.5) = -1.
        L(1, [&](I r) { x(r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c043(i, r) * c068(i, r); }); });
    });
}
// C00202(i,r) = SUM(k in 2: -c00157(r) 0.01 c00043(k,r) c00069(k,i,r)) - c00157(r) 0.01 c00043(i,r) c00056(i)
void s00183(int u, char d, ErrMsg& e)
{
    Frame f(183, d);
    auto c043 = f.v<2>(43); auto c056 = f.v<1>(56); auto c069 = f.v<3>(69); auto c157 = f.v<1>(157);
    auto x = f.v<2>(202);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // c157(r) * 0.01f is the same for all k but is multiplied into each term. s00186
            // computes the same quantity starting from c043, which can round differently.
            x(i, r) = Sneg(2, [&](I k) { return c157(r) * 0.01f * c043(k, r) * c069(k, i, r); }) -
                      c157(r) * 0.01f * c043(i, r) * c056(i);
        });
    });
}
// C00203(r) = -SUM(i in 2: (-(c00068(i,r) - 1) - 1) (c00043(i,r) 0.01 c00157(r)))
void s00184(int u, char d, ErrMsg& e)
{
    Frame f(184, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto c157 = f.v<1>(157); auto x = f.v<1>(203);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            // On paper the bracket is just -c068, so the result is plus the scaled sum of c043
            // c068, the opposite of C00204. In float it is not the same: for c068 = 1e-9 the
            // subtraction gives -1, and the bracket becomes 0 instead of -1e-9.
            x(r) = -S(2, [&](I i) { return (-(c068(i, r) - 1.0f) - 1.0f) * (c043(i, r) * 0.01f * c157(r)); });
        });
    });
}
// C00204(r) = -SUM(i in 2: c00043(i,r) 0.01 c00157(r) c00068(i,r))
void s00185(int u, char d, ErrMsg& e)
{
    Frame f(185, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto c157 = f.v<1>(157); auto x = f.v<1>(204);
    f.run(u, e, [&](Divisions&) {
        // Same formula on paper as C00201, but the product starts from c043 and the minus sign is
        // applied once, after the sum.
        L(1, [&](I r) { x(r) = -S(2, [&](I i) { return c043(i, r) * 0.01f * c157(r) * c068(i, r); }); });
    });
}
// C00205(i,r) = -SUM(k in 2: c00043(k,r) 0.01 c00157(r) c00069(k,i,r)) - c00043(i,r) 0.01 c00157(r) c00056(i)
void s00186(int u, char d, ErrMsg& e)
{
    // The counterpart of s00183, equal on paper. The differences are the order of the factors and
    // where the minus sign is applied.
    Frame f(186, d);
    auto c043 = f.v<2>(43); auto c056 = f.v<1>(56); auto c069 = f.v<3>(69); auto c157 = f.v<1>(157);
    auto x = f.v<2>(205);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -S(2, [&](I k) { return c043(k, r) * 0.01f * c157(r) * c069(k, i, r); }) -
                      c043(i, r) * 0.01f * c157(r) * c056(i);
        });
    });
}
// C00206(r) = SUM(i in 2: (c00068(i,r) - 1) (c00157(r) 0.01 c00043(i,r))) + C00188(r)
void s00187(int u, char d, ErrMsg& e)
{
    // Reads C00188, so s00169 has to run first. The sum is the one in s00181; only the added
    // coefficient differs, so a change to the sum belongs in both routines.
    Frame f(187, d);
    auto c043 = f.v<2>(43); auto c068 = f.v<2>(68); auto c157 = f.v<1>(157); auto c188 = f.v<1>(188);
    auto x = f.v<1>(206);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(2, [&](I i) { return (c068(i, r) - 1.0f) * (c157(r) * 0.01f * c043(i, r)); }) + c188(r);
        });
    });
}
// C00207(j,r) = -SUM(m in 6: -c00077(map5(m),j,r))
void s00188(int u, char d, ErrMsg& e)
{
    Frame f(188, d);
    auto c077 = f.v<3>(77); auto x = f.v<2>(207); auto m5 = f.map(5);
    f.run(u, e, [&](Divisions&) {
        // The minus in front undoes the negated sum, so C00207 is the plain total of c077 over the
        // elements that map 5 picks for set 6.
        L(1, 7, [&](I r, I j) { x(j, r) = -Sneg(6, [&](I m) { return c077(m5(m), j, r); }); });
    });
}
// C00208(r) = SUM(m in 7: -c00157(r) 0.01 c00031(map9(m),r))
void s00189(int u, char d, ErrMsg& e)
{
    // Must run before s00227, which adds C00208 into C00246.
    Frame f(189, d);
    auto c031 = f.v<2>(31); auto c157 = f.v<1>(157); auto x = f.v<1>(208); auto m9 = f.map(9);
    f.run(u, e, [&](Divisions&) {
        // Each term is scaled before it is added; s00190 adds first and scales the total, so
        // C00208 and C00209 can differ in the last bits.
        L(1, [&](I r) { x(r) = Sneg(7, [&](I m) { return c157(r) * 0.01f * c031(m9(m), r); }); });
    });
}
// C00209(r) = -(SUM(m in 7: c00031(map9(m),r)) (c00157(r) 0.01))
void s00190(int u, char d, ErrMsg& e)
{
    Frame f(190, d);
    auto c031 = f.v<2>(31); auto c157 = f.v<1>(157); auto x = f.v<1>(209); auto m9 = f.map(9);
    f.run(u, e, [&](Divisions&) {
        // Map 9 takes a position of set 7 here, whereas s00170 feeds it the result of map 3. The
        // subscript of c031 is the mapped element, not m itself.
        L(1, [&](I r) { x(r) = -(S(7, [&](I m) { return c031(m9(m), r); }) * (c157(r) * 0.01f)); });
    });
}
// C00210(r) = SUM(j in 7: -c00157(r) 0.01 c00073(j,r))
void s00191(int u, char d, ErrMsg& e)
{
    Frame f(191, d);
    auto c073 = f.v<2>(73); auto c157 = f.v<1>(157); auto x = f.v<1>(210);
    f.run(u, e, [&](Divisions&) {
        // C00210 and C00211 form the same kind of pair as C00208 and C00209: scaled term by term
        // here, scaled once in s00192.
        L(1, [&](I r) { x(r) = Sneg(7, [&](I j) { return c157(r) * 0.01f * c073(j, r); }); });
    });
}
// C00211(r) = -(SUM(j in 7: c00073(j,r)) (c00157(r) 0.01))
void s00192(int u, char d, ErrMsg& e)
{
    Frame f(192, d);
    auto c073 = f.v<2>(73); auto c157 = f.v<1>(157); auto x = f.v<1>(211);
    f.run(u, e, [&](Divisions&) {
        // For c073 values 20 and 30 and c157 = 10 this is about -(50 * 0.1) = -5.
        L(1, [&](I r) { x(r) = -(S(7, [&](I j) { return c073(j, r); }) * (c157(r) * 0.01f)); });
    });
}

// ---- C00212 to C00257 ------------------------------------------------------

// C00212(j,r) = SUM(m in 2: c00077(map6(m),j,r))
void s00193(int u, char d, ErrMsg& e)
{
    Frame f(193, d);
    auto c077 = f.v<3>(77); auto x = f.v<2>(212); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        // No minus sign at all, so C00212 has the same sign as C00207, which reaches it through
        // two. Here map 6 picks the elements of the first subscript, from positions in set 2.
        L(1, 7, [&](I r, I j) { x(j, r) = S(2, [&](I m) { return c077(m6(m), j, r); }); });
    });
}
// C00213(i,r) = SUM(k in 7: -c00157(r) 0.01 c00030(map6(i),k,r))
void s00194(int u, char d, ErrMsg& e)
{
    // C00213, C00214 and C00215 are the totals of one scaled table over k, over m, and over both.
    // They are summed separately and read later: C00213 by s00228, C00214 by s00229 and C00215 by
    // s00230.
    Frame f(194, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(213); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(7, [&](I k) { return c157(r) * 0.01f * c030(m6(i), k, r); }); });
    });
}
// C00214(j,r) = SUM(m in 2: -c00157(r) 0.01 c00030(map6(m),j,r))
void s00195(int u, char d, ErrMsg& e)
{
    Frame f(195, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<2>(214); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        // The summed position goes through map 6, while j subscripts c030 directly.
        L(1, 7, [&](I r, I j) { x(j, r) = Sneg(2, [&](I m) { return c157(r) * 0.01f * c030(m6(m), j, r); }); });
    });
}
// C00215(r) = SUM(k in 7: SUM(m in 2: -c00157(r) 0.01 c00030(map6(m),k,r)))
void s00196(int u, char d, ErrMsg& e)
{
    Frame f(196, d);
    auto c030 = f.v<3>(30); auto c157 = f.v<1>(157); auto x = f.v<1>(215); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            // The set 2 total is completed for each k before it joins the outer sum, so the
            // rounding follows that of C00214, not C00213.
            x(r) = S(7, [&](I k) { return Sneg(2, [&](I m) { return c157(r) * 0.01f * c030(m6(m), k, r); }); });
        });
    });
}
// C00216(i,r) = SUM(k in 7: -(c00020(i,k,r) + c00019(i,k,r)) (c00157(r) 0.01))
void s00197(int u, char d, ErrMsg& e)
{
    Frame f(197, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<2>(216);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The two coefficients are added to each other before scaling, and the scaled pair is
            // then summed. s00200 adds them one at a time, which is not the same in float.
            x(i, r) = Sneg(7, [&](I k) { return (c020(i, k, r) + c019(i, k, r)) * (c157(r) * 0.01f); });
        });
    });
}
// C00217(j,r) = SUM(i in 2: -(c00020(i,j,r) + c00019(i,j,r)) (c00157(r) 0.01))
void s00198(int u, char d, ErrMsg& e)
{
    Frame f(198, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<2>(217);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            // The same table as in s00197 summed over i instead of k, so C00217 keeps j as its
            // first subscript.
            x(j, r) = Sneg(2, [&](I i) { return (c020(i, j, r) + c019(i, j, r)) * (c157(r) * 0.01f); });
        });
    });
}
// C00218(r) = SUM(k in 7: SUM(i in 2: -(c00020(i,k,r) + c00019(i,k,r)) (c00157(r) 0.01)))
void s00199(int u, char d, ErrMsg& e)
{
    // On paper this is the total of C00216 over i and of C00217 over j, formed again here from
    // c019 and c020.
    Frame f(199, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<1>(218);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                return Sneg(2, [&](I i) { return (c020(i, k, r) + c019(i, k, r)) * (c157(r) * 0.01f); });
            });
        });
    });
}
// C00219(i,r) = -(SUM(k in 7: c00020(i,k,r) + c00019(i,k,r)) (c00157(r) 0.01))
void s00200(int u, char d, ErrMsg& e)
{
    Frame f(200, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<2>(219);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The lambda adds c020 and c019 to the running total in two steps. If t is 16777216
            // and both values are 1, each step rounds back to 16777216, whereas adding the pair as
            // 2 gives 16777218. Merging the statements would change results.
            x(i, r) = -(Sx(7, [&](float& t, I k) { t = t + c020(i, k, r); t = t + c019(i, k, r); }) * (c157(r) * 0.01f));
        });
    });
}
// C00220(j,r) = -(SUM(i in 2: c00020(i,j,r) + c00019(i,j,r)) (c00157(r) 0.01))
void s00201(int u, char d, ErrMsg& e)
{
    Frame f(201, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<2>(220);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            // The scale is applied once, after the total over i; s00198 scales inside the sum.
            x(j, r) = -(Sx(2, [&](float& t, I i) { t = t + c020(i, j, r); t = t + c019(i, j, r); }) * (c157(r) * 0.01f));
        });
    });
}
// C00221(r) = -(SUM(k in 7: SUM(i in 2: c00020(i,k,r) + c00019(i,k,r))) (c00157(r) 0.01))
void s00202(int u, char d, ErrMsg& e)
{
    Frame f(202, d);
    auto c019 = f.v<3>(19); auto c020 = f.v<3>(20); auto c157 = f.v<1>(157); auto x = f.v<1>(221);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -(S(7, [&](I k) {
                         // The running total t belongs to one k: each inner sum is complete before
                         // the outer one adds it, and the factor 0.01 c157(r) comes last.
                         return Sx(2, [&](float& t, I i) { t = t + c020(i, k, r); t = t + c019(i, k, r); });
                     }) *
                     (c157(r) * 0.01f));
        });
    });
}
// C00222(i,j) = SUM(r in 1: -(c00071(j) - 1) c00030(map6(i),j,r)), loops j in 7, i in 2
void s00203(int u, char d, ErrMsg& e)
{
    Frame f(203, d);
    auto c030 = f.v<3>(30); auto c071 = f.v<1>(71); auto x = f.v<2>(222); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        // The sum is over r, so C00222 has no r subscript. The loops are named j first, but the
        // element is stored as x(i, j). A term is (1 - c071) c030: with c071 = 0.25 and c030 = 8
        // it adds 6.
        L(7, 2, [&](I j, I i) { x(i, j) = Sneg(1, [&](I r) { return (c071(j) - 1.0f) * c030(m6(i), j, r); }); });
    });
}
// C00223(i,r) = SUM(k in 7: -(c00071(k) - 1) c00030(map6(i),k,r))
void s00204(int u, char d, ErrMsg& e)
{
    Frame f(204, d);
    auto c030 = f.v<3>(30); auto c071 = f.v<1>(71); auto x = f.v<2>(223); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        // The same terms as in s00203, summed over k instead of r; here c071 changes from term to
        // term.
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(7, [&](I k) { return (c071(k) - 1.0f) * c030(m6(i), k, r); }); });
    });
}
// C00224(i) = SUM(r in 1: SUM(k in 7: -(c00071(k) - 1) c00030(map6(i),k,r))), loop i in 2
void s00205(int u, char d, ErrMsg& e)
{
    Frame f(205, d);
    auto c030 = f.v<3>(30); auto c071 = f.v<1>(71); auto x = f.v<1>(224); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        // Both r and k are summed away, so this routine loops over set 2 alone. The k total is
        // completed for one r before it is added.
        L(2, [&](I i) {
            x(i) = S(1, [&](I r) { return Sneg(7, [&](I k) { return (c071(k) - 1.0f) * c030(m6(i), k, r); }); });
        });
    });
}
// C00225(i,r) = SUM(k in 7: (c00030(i*,k,r) c00071(k) - c00030(i*,k,r)) (1 - c00072(i,k,r)))
//               - (1 - c00063(i,r)) (c00034(i,r) 0.0),  i* = map6(i)
void s00206(int u, char d, ErrMsg& e)
{
    // C00225 and C00226 split the sum by 1 - c072 and c072. For finite input they add up to minus
    // C00223 on paper.
    Frame f(206, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto x = f.v<2>(225); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The mapped element serves the three-subscript c030 only; c072, c063 and c034 are
            // subscripted by the set 2 position i.
            const I is = m6(i);
            x(i, r) = S(7, [&](I k) {
                          // The bracket is c030 c071 - c030, not (c071 - 1) c030, and the two can
                          // round differently. With c030 = 8, c071 = 0.25 and c072 = 0.5 a term is
                          // (2 - 8) * 0.5 = -3.
                          return (c030(is, k, r) * c071(k) - c030(is, k, r)) * (1.0f - c072(i, k, r));
                      }) -
                      (1.0f - c063(i, r)) * (c034(i, r) * 0.0f);
        });
    });
}
// C00226(i,r) = SUM(k in 7: (c00030(i*,k,r) c00071(k) - c00030(i*,k,r)) c00072(i,k,r))
//               - c00034(i,r) 0.0 c00063(i,r)
void s00207(int u, char d, ErrMsg& e)
{
    Frame f(207, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto x = f.v<2>(226); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            const I is = m6(i);
            // The c072 share of the split begun in s00206. The zero factor is applied to c034
            // before c063 multiplies it, so a non-finite c034 already yields NaN there.
            x(i, r) = S(7, [&](I k) { return (c030(is, k, r) * c071(k) - c030(is, k, r)) * c072(i, k, r); }) -
                      c034(i, r) * 0.0f * c063(i, r);
        });
    });
}
// C00227(i,r) = SUM(k in 7: -(1 - c00072(i,k,r)) c00030(i*,k,r)) - (1 - c00063(i,r)) c00034(i,r)
void s00208(int u, char d, ErrMsg& e)
{
    // C00227 and C00228 together give minus the c030 total over k and minus c034(i,r), because
    // each pair of weights adds up to 1.
    Frame f(208, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c072 = f.v<3>(72);
    auto x = f.v<2>(227); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // c034 plays the part of one more term beside the set 7 terms, with c063 as its weight
            // in place of c072.
            x(i, r) = Sneg(7, [&](I k) { return (1.0f - c072(i, k, r)) * c030(m6(i), k, r); }) -
                      (1.0f - c063(i, r)) * c034(i, r);
        });
    });
}
// C00228(i,r) = SUM(k in 7: -c00030(i*,k,r) c00072(i,k,r)) - c00034(i,r) c00063(i,r)
void s00209(int u, char d, ErrMsg& e)
{
    // The complement of s00208; the weights must stay c072 here and 1 - c072 there, or the two no
    // longer add up to the whole.
    Frame f(209, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c072 = f.v<3>(72);
    auto x = f.v<2>(228); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(7, [&](I k) { return c030(m6(i), k, r) * c072(i, k, r); }) - c034(i, r) * c063(i, r);
        });
    });
}
// C00229(i,r) = SUM(k in 7: c00030(i*,k,r) c00071(k) (1 - c00072(i,k,r))) + (1 - c00063(i,r)) c00034(i,r)
void s00210(int u, char d, ErrMsg& e)
{
    // C00229 has the opposite sign to C00227 and the extra factor c071 on c030. Added together,
    // the c034 parts cancel and C00225 is left, apart from rounding.
    Frame f(210, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto x = f.v<2>(229); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = S(7, [&](I k) { return c030(m6(i), k, r) * c071(k) * (1.0f - c072(i, k, r)); }) +
                      (1.0f - c063(i, r)) * c034(i, r);
        });
    });
}
// C00230(i,r) = SUM(k in 7: c00030(i*,k,r) c00071(k) c00072(i,k,r)) + c00034(i,r) c00063(i,r)
void s00211(int u, char d, ErrMsg& e)
{
    Frame f(211, d);
    auto c030 = f.v<3>(30); auto c034 = f.v<2>(34); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto x = f.v<2>(230); auto m6 = f.map(6);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // With c030 = 8, c071 = 0.25, c072 = 0.5, c034 = 4 and c063 = 0.25, one k contributes
            // 1 and the last term 1.
            x(i, r) = S(7, [&](I k) { return c030(m6(i), k, r) * c071(k) * c072(i, k, r); }) + c034(i, r) * c063(i, r);
        });
    });
}
// C00231(i,r) = -(SUM(k in 7: (c00056(i) - c00071(k)) c00046(i,k,r) (1 - c00072(i,k,r)))
//               + SUM(k in 7: c00045(i,k,r))), the c00045 total formed first
void s00212(int u, char d, ErrMsg& e)
{
    Frame f(212, d);
    auto c045 = f.v<3>(45); auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto x = f.v<2>(231);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // Kept in its own total. Adding c045 inside the other loop would mix the two sums and
            // round differently.
            const float t45 = S(7, [&](I k) { return c045(i, k, r); });
            const float products =
                S(7, [&](I k) { return (c056(i) - c071(k)) * c046(i, k, r) * (1.0f - c072(i, k, r)); });
            // Both totals are complete before they are added, and the sign is changed last, so
            // c045 enters C00231 negatively although it is summed with a plus.
            x(i, r) = -(products + t45);
        });
    });
}
// C00232(i,r) = -SUM(k in 7: (1 - (c00056(i) - (c00056(i) - c00071(k)) c00072(i,k,r))) c00046(i,k,r))
void s00213(int u, char d, ErrMsg& e)
{
    Frame f(213, d);
    auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto x = f.v<2>(232);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -S(7, [&](I k) {
                // The inner bracket slides from c056(i) at c072 = 0 to c071(k) at c072 = 1. With
                // c056 = 3, c071 = 1 and c072 = 0.25 it is 2.5; for c046 = 2 the term is -3, which
                // adds +3 to the result.
                return (1.0f - (c056(i) - (c056(i) - c071(k)) * c072(i, k, r))) * c046(i, k, r);
            });
        });
    });
}
// C00233(j,r) = -SUM(i in 2: c00071(j) c00046(i,j,r))
void s00214(int u, char d, ErrMsg& e)
{
    // C00233 less C00234 equals C00235 on paper, since c071 - 1 is the difference of their
    // weights. The three are computed independently of each other.
    Frame f(214, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto x = f.v<2>(233);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -S(2, [&](I i) { return c071(j) * c046(i, j, r); }); });
    });
}
// C00234(j,r) = -SUM(i in 2: c00046(i,j,r))
void s00215(int u, char d, ErrMsg& e)
{
    Frame f(215, d);
    auto c046 = f.v<3>(46); auto x = f.v<2>(234);
    f.run(u, e, [&](Divisions&) { L(1, 7, [&](I r, I j) { x(j, r) = -S(2, [&](I i) { return c046(i, j, r); }); }); });
}
// C00235(j,r) = -SUM(i in 2: (c00071(j) - 1) c00046(i,j,r))
void s00216(int u, char d, ErrMsg& e)
{
    Frame f(216, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto x = f.v<2>(235);
    f.run(u, e, [&](Divisions&) {
        // c071(j) is constant during the sum over i, but it multiplies each term; taking it out
        // would change the rounding.
        L(1, 7, [&](I r, I j) { x(j, r) = -S(2, [&](I i) { return (c071(j) - 1.0f) * c046(i, j, r); }); });
    });
}
// C00236(r) = -SUM(k in 7: SUM(i in 2: (c00071(k) - 1) c00046(i,k,r)))
void s00217(int u, char d, ErrMsg& e)
{
    // On paper this is the total of C00235 over j and also of C00237 over i, accumulated here with
    // i inside k.
    Frame f(217, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto x = f.v<1>(236);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -S(7, [&](I k) { return S(2, [&](I i) { return (c071(k) - 1.0f) * c046(i, k, r); }); });
        });
    });
}
// C00237(i,r) = -SUM(k in 7: (c00071(k) - 1) c00046(i,k,r))
void s00218(int u, char d, ErrMsg& e)
{
    Frame f(218, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto x = f.v<2>(237);
    f.run(u, e, [&](Divisions&) {
        // Here c071 varies with the summed k, so unlike in s00216 it can't be taken out of the sum
        // even on paper.
        L(1, 2, [&](I r, I i) { x(i, r) = -S(7, [&](I k) { return (c071(k) - 1.0f) * c046(i, k, r); }); });
    });
}
// C00238(i,r) = SUM(k in 7: -(c00056(i) - c00071(k)) c00121(i,k,r) (1 - c00072(i,k,r)))
//               - (c00056(i) - 1) c00123(i,r) (1 - c00063(i,r))
void s00219(int u, char d, ErrMsg& e)
{
    Frame f(219, d);
    auto c056 = f.v<1>(56); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto c121 = f.v<3>(121); auto c123 = f.v<2>(123); auto x = f.v<2>(238);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The c123 term has the form of the summed terms with 1 in place of c071 and c063 in
            // place of c072. On paper C00238 and C00239 add up to the sum of c071 c121, plus c056
            // c122, plus c123.
            x(i, r) = Sneg(7, [&](I k) { return (c056(i) - c071(k)) * c121(i, k, r) * (1.0f - c072(i, k, r)); }) -
                      (c056(i) - 1.0f) * c123(i, r) * (1.0f - c063(i, r));
        });
    });
}
// C00239(i,r) = SUM(k in 7: (c00056(i) - (c00056(i) - c00071(k)) c00072(i,k,r)) c00121(i,k,r))
//               + (c00056(i) c00122(i,r) + (c00056(i) - (c00056(i) - 1) c00063(i,r)) c00123(i,r))
void s00220(int u, char d, ErrMsg& e)
{
    Frame f(220, d);
    auto c056 = f.v<1>(56); auto c063 = f.v<2>(63); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto c121 = f.v<3>(121); auto c122 = f.v<2>(122); auto c123 = f.v<2>(123); auto x = f.v<2>(239);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = S(7, [&](I k) { return (c056(i) - (c056(i) - c071(k)) * c072(i, k, r)) * c121(i, k, r); }) +
                      (c056(i) * c122(i, r) + (c056(i) - (c056(i) - 1.0f) * c063(i, r)) * c123(i, r));
        });
    });
}
// C00240(i,r) = SUM(k in 7: -(c00071(k) - 1) c00121(i,k,r))
void s00221(int u, char d, ErrMsg& e)
{
    Frame f(221, d);
    auto c071 = f.v<1>(71); auto c121 = f.v<3>(121); auto x = f.v<2>(240);
    f.run(u, e, [&](Divisions&) {
        // With c071 = 0.25 and c121 = 8 a term is -(0.25 - 1) * 8 = 6.
        L(1, 2, [&](I r, I i) { x(i, r) = Sneg(7, [&](I k) { return (c071(k) - 1.0f) * c121(i, k, r); }); });
    });
}
// C00241(i,r) = SUM(k in 7: -(c00056(i) - c00071(k)) (c00157(r) 0.01 c00046(i,k,r)) (1 - c00072(i,k,r)))
//               + C00180(i,r)
void s00222(int u, char d, ErrMsg& e)
{
    // Reads C00180, so s00161 has to run first. C00180 already has its minus signs and its scale,
    // hence it is simply added.
    Frame f(222, d);
    auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto c157 = f.v<1>(157); auto c180 = f.v<2>(180); auto x = f.v<2>(241);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(7, [&](I k) {
                          return (c056(i) - c071(k)) * (c157(r) * 0.01f * c046(i, k, r)) * (1.0f - c072(i, k, r));
                      }) +
                      c180(i, r);
        });
    });
}
// C00242(i,r) = SUM(k in 7: (c00056(i) - (c00056(i) - c00071(k)) c00072(i,k,r)) (c00157(r) 0.01 c00046(i,k,r)))
//               + (c00157(r) 0.01 c00043(i,r) c00056(i) + C00181(i,r))
void s00223(int u, char d, ErrMsg& e)
{
    // Reads C00181, so s00162 has to run first.
    Frame f(223, d);
    auto c043 = f.v<2>(43); auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71);
    auto c072 = f.v<3>(72); auto c157 = f.v<1>(157); auto c181 = f.v<2>(181); auto x = f.v<2>(242);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = S(7, [&](I k) {
                          return (c056(i) - (c056(i) - c071(k)) * c072(i, k, r)) * (c157(r) * 0.01f * c046(i, k, r));
                      }) +
                      (c157(r) * 0.01f * c043(i, r) * c056(i) + c181(i, r));
        });
    });
}
// C00243(j,r) = SUM(i in 2: -c00157(r) 0.01 c00046(i,j,r) c00071(j))
void s00224(int u, char d, ErrMsg& e)
{
    Frame f(224, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(243);
    f.run(u, e, [&](Divisions&) {
        // The weight c071(j) comes last in the product, after the scaling of c046.
        L(1, 7, [&](I r, I j) { x(j, r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, j, r) * c071(j); }); });
    });
}
// C00244(j,r) = SUM(i in 2: -c00157(r) 0.01 c00046(i,j,r))
void s00225(int u, char d, ErrMsg& e)
{
    // C00243 less C00244 gives the sum that s00226 and s00229 form with the weight c071 - 1, apart
    // from rounding.
    Frame f(225, d);
    auto c046 = f.v<3>(46); auto c157 = f.v<1>(157); auto x = f.v<2>(244);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, j, r); }); });
    });
}
// C00245(j,r) = SUM(i in 2: -c00157(r) 0.01 c00046(i,j,r) (c00071(j) - 1)) - c00157(r) 0.01 c00031(map9(j),r)
void s00226(int u, char d, ErrMsg& e)
{
    Frame f(226, d);
    auto c031 = f.v<2>(31); auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157);
    auto x = f.v<2>(245); auto m9 = f.map(9);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            // One c031 element is subtracted for each j, found through map 9. s00227 needs the
            // same elements summed over set 7, and takes them from C00208.
            x(j, r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, j, r) * (c071(j) - 1.0f); }) -
                      c157(r) * 0.01f * c031(m9(j), r);
        });
    });
}
// C00246(r) = SUM(k in 7: SUM(i in 2: -c00157(r) 0.01 c00046(i,k,r) (c00071(k) - 1))) + C00208(r)
void s00227(int u, char d, ErrMsg& e)
{
    // Reads C00208, so s00189 has to run first. On paper C00246 is the total of C00245 over j.
    Frame f(227, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c208 = f.v<1>(208);
    auto x = f.v<1>(246);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, k, r) * (c071(k) - 1.0f); });
                   }) +
                   c208(r);
        });
    });
}
// C00247(i,r) = SUM(k in 7: -(c00071(k) - 1) (c00157(r) 0.01 c00046(i,k,r))) + C00213(i,r)
void s00228(int u, char d, ErrMsg& e)
{
    // Reads C00213, so s00194 has to run first. C00213 was built from c030 at the map 6 element,
    // but is itself subscripted by i, so no map is needed here.
    Frame f(228, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c213 = f.v<2>(213);
    auto x = f.v<2>(247);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = Sneg(7, [&](I k) { return (c071(k) - 1.0f) * (c157(r) * 0.01f * c046(i, k, r)); }) + c213(i, r);
        });
    });
}
// C00248(j,r) = SUM(i in 2: -c00157(r) 0.01 c00046(i,j,r) (c00071(j) - 1)) + C00214(j,r)
void s00229(int u, char d, ErrMsg& e)
{
    // Reads C00214, so s00195 has to run first. The sum matches the one in s00226; only the last
    // term differs, with c030 totals in place of c031.
    Frame f(229, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c214 = f.v<2>(214);
    auto x = f.v<2>(248);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            x(j, r) = Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, j, r) * (c071(j) - 1.0f); }) + c214(j, r);
        });
    });
}
// C00249(r) = SUM(k in 7: SUM(i in 2: -c00157(r) 0.01 c00046(i,k,r) (c00071(k) - 1))) + C00215(r)
void s00230(int u, char d, ErrMsg& e)
{
    // Reads C00215, so s00196 has to run first. The double sum is the same as in s00227, so the
    // two should be changed together.
    Frame f(230, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto c215 = f.v<1>(215);
    auto x = f.v<1>(249);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = S(7, [&](I k) {
                       return Sneg(2, [&](I i) { return c157(r) * 0.01f * c046(i, k, r) * (c071(k) - 1.0f); });
                   }) +
                   c215(r);
        });
    });
}
// C00250(i,r) = -SUM(k in 7: c00046(i,k,r) 0.01 c00157(r) (c00056(i) - c00071(k)) (1 - c00072(i,k,r)))
void s00231(int u, char d, ErrMsg& e)
{
    Frame f(231, d);
    auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto c157 = f.v<1>(157); auto x = f.v<2>(250);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            x(i, r) = -S(7, [&](I k) {
                // Equal on paper to C00241 without its C00180 part. Here the product starts from
                // c046 and the minus sign is applied to the finished sum.
                return c046(i, k, r) * 0.01f * c157(r) * (c056(i) - c071(k)) * (1.0f - c072(i, k, r));
            });
        });
    });
}
// C00251(i,r) = -SUM(k in 7: -c00046(i,k,r) 0.01 c00157(r) (c00056(i) - (c00056(i) - c00071(k)) c00072(i,k,r)))
void s00232(int u, char d, ErrMsg& e)
{
    Frame f(232, d);
    auto c046 = f.v<3>(46); auto c056 = f.v<1>(56); auto c071 = f.v<1>(71); auto c072 = f.v<3>(72);
    auto c157 = f.v<1>(157); auto x = f.v<2>(251);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // Two minus signs cancel, so C00251 is the plain weighted total. With c046 = 200, c157
            // = 1, c056 = 3, c071 = 1 and c072 = 0.25 a term is about 2 * 2.5 = 5.
            x(i, r) = -Sneg(7, [&](I k) {
                return c046(i, k, r) * 0.01f * c157(r) * (c056(i) - (c056(i) - c071(k)) * c072(i, k, r));
            });
        });
    });
}
// C00252(j,r) = -SUM(i in 2: c00046(i,j,r) 0.01 c00157(r) c00071(j))
void s00233(int u, char d, ErrMsg& e)
{
    // On paper C00252 equals C00243 and C00253 equals C00244; the factors are multiplied in
    // another order, so the last bits may differ.
    Frame f(233, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(252);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -S(2, [&](I i) { return c046(i, j, r) * 0.01f * c157(r) * c071(j); }); });
    });
}
// C00253(j,r) = -SUM(i in 2: c00046(i,j,r) 0.01 c00157(r))
void s00234(int u, char d, ErrMsg& e)
{
    Frame f(234, d);
    auto c046 = f.v<3>(46); auto c157 = f.v<1>(157); auto x = f.v<2>(253);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) { x(j, r) = -S(2, [&](I i) { return c046(i, j, r) * 0.01f * c157(r); }); });
    });
}
// C00254(r) = -SUM(k in 7: SUM(i in 2: -c00046(i,k,r) 0.01 c00157(r)))
void s00235(int u, char d, ErrMsg& e)
{
    Frame f(235, d);
    auto c046 = f.v<3>(46); auto c157 = f.v<1>(157); auto x = f.v<1>(254);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            // The outer minus meets an inner negated sum, so the result is positive for positive
            // input, opposite in sign to C00253. Scaled terms of 2 and 3 give -5 in C00253 but +5
            // here.
            x(r) = -S(7, [&](I k) { return Sneg(2, [&](I i) { return c046(i, k, r) * 0.01f * c157(r); }); });
        });
    });
}
// C00255(j,r) = -SUM(i in 2: c00046(i,j,r) 0.01 c00157(r) (c00071(j) - 1))
void s00236(int u, char d, ErrMsg& e)
{
    Frame f(236, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(255);
    f.run(u, e, [&](Divisions&) {
        L(1, 7, [&](I r, I j) {
            // Corresponds to the sum in s00226 without its c031 term. If c071(j) is 1 the weight
            // vanishes and finite input gives zero.
            x(j, r) = -S(2, [&](I i) { return c046(i, j, r) * 0.01f * c157(r) * (c071(j) - 1.0f); });
        });
    });
}
// C00256(r) = -SUM(k in 7: SUM(i in 2: c00046(i,k,r) 0.01 c00157(r) (c00071(k) - 1)))
void s00237(int u, char d, ErrMsg& e)
{
    // Unlike s00235 this has a single minus sign, so C00256 has the same sign as the C00255 values
    // it totals on paper.
    Frame f(237, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<1>(256);
    f.run(u, e, [&](Divisions&) {
        L(1, [&](I r) {
            x(r) = -S(7, [&](I k) {
                return S(2, [&](I i) { return c046(i, k, r) * 0.01f * c157(r) * (c071(k) - 1.0f); });
            });
        });
    });
}
// C00257(i,r) = -SUM(k in 7: (c00071(k) - 1) (c00046(i,k,r) 0.01 c00157(r)))
void s00238(int u, char d, ErrMsg& e)
{
    Frame f(238, d);
    auto c046 = f.v<3>(46); auto c071 = f.v<1>(71); auto c157 = f.v<1>(157); auto x = f.v<2>(257);
    f.run(u, e, [&](Divisions&) {
        L(1, 2, [&](I r, I i) {
            // The scaled c046 is bracketed and then multiplied by c071 - 1, whereas s00237
            // multiplies straight through from the left. The total of C00257 over i therefore
            // matches C00256 on paper but not necessarily to the last bit.
            x(i, r) = -S(7, [&](I k) { return (c071(k) - 1.0f) * (c046(i, k, r) * 0.01f * c157(r)); });
        });
    });
}

}  // namespace tessaly
