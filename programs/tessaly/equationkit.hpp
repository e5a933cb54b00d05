// What tessaly's equation routines (equations_m*.cpp) share beside the
// frame of driver/gensubmatrix.hpp: the loop bounds and mappings of the
// formula routines' kit, and the kernels that equations of several drivers
// carry out alike.  Each driver file adds its kernels in a block of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/formulakit.hpp"
#include "services/arith.hpp"
#include "tables/runtables.hpp"

namespace tessaly::eqkit {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using kit::n;

// map_s(x): the position in subset s's big set of element x of its small set.
inline std::int32_t mp(std::int32_t subset, std::int32_t x) { return driver::subsetMap(subset, x); }

// f(x) for every element x of `set`, in increasing order.
template <class F>
void each(std::int32_t set, F&& f)
{
    const std::int64_t count = kit::n(set);
    for (std::int32_t x = 1; x <= count; ++x) f(x);
}

// v with the sign a row's term takes: a negation, never a multiplication.
template <int Sign>
float sign(float v)
{
    return Sign < 0 ? -v : v;
}

// Rows r of set 1 with Num / A(r) on r (utility, income_equiv: pop, y, p,
// yev); a zero divisor gives 1, the first recorded with "r" as division
// DivNo of the equation.
template <int Num, std::int32_t DivNo>
void numeratorOver(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) {
        out.put(out.divide(static_cast<float>(Num), a(r), {{"r", 1, r}}, DivNo), r);
    });
}

// Rows r of set 1 with -(ln(L(r)) x M(r)) on r, arrays M, L (dppriv,
// dpgov, dpsave of utility and income_equiv); an argument not above zero
// stops the call at its row as logarithm LogNo of the equation.
template <std::int32_t LogNo>
void minusLogTimes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto m = c.view<1>(1);
    const auto l = c.view<1>(2);
    out.rows({1}, [&](std::int32_t r) {
        float ln = 0.0f;
        if (!out.logarithm(l(r), {{"r", 1, r}}, LogNo, ln)) return;
        out.put(-(ln * m(r)), r);
    });
}

// The routine and its variable, as the frame's own internal errors name them.
inline std::string who(SubmatrixRows& out)
{
    return std::string(out.call().row.tag().data()) + " " + std::string(out.call().row.name);
}

// Every subset a routine maps through sends each element of its small set
// to a position within its big set: checked once per call before the rows,
// since a position past the big set would index an array past its sets or
// file an entry under another component of the variable without a word.
// The driver has checked the subsets' small and big sets already.
inline bool mapsWithin(SubmatrixRows& out, std::initializer_list<std::int32_t> subsets)
{
    const auto& r = tables::hsinc5();
    for (std::int32_t s : subsets) {
        const std::int64_t small = n(r.ssltsn(s));
        const std::int64_t big = n(r.ssbgsn(s));
        for (std::int32_t x = 1; x <= small; ++x) {
            const std::int32_t p = mp(s, x);
            if (p < 1 || p > big) {
                out.internal("E-" + who(out) + ": subset " + std::to_string(s) + " maps element " +
                             std::to_string(x) + " outside set " + std::to_string(r.ssbgsn(s)));
                return false;
            }
        }
    }
    return true;
}

// ---- m00012 to m00015 ----

// 1 - N of an integer coefficient N: formed directly within the range the
// generated code trusts, else through the overflow test, which gives 1 and
// raises the integer-overflow flag that the check after calculating
// reports.  Widened so that a caller's negation cannot overflow.
inline std::int64_t oneLess(std::int32_t value)
{
    constexpr std::int32_t kTrusted = 1000000000;
    if (value >= -kTrusted && value <= kTrusted) return 1 - static_cast<std::int64_t>(value);
    return services::zvintop("-", 1, value);
}

// ---- m00016 to m00019 ----

// ---- m00020 to m00022 ----

// ---- m00025 and m00026, and the routines of taxbuget and taxbuget2 ----

// P_s(1), the fixed element of an argument over `set`: the small set must
// have an element (the frame's test, an internal error naming the subset)
// and its position must lie within the set, or a column would be filed
// under another component of the variable.
inline bool fixedIn(SubmatrixRows& out, std::int32_t subset, std::int32_t set, std::int32_t& position)
{
    if (!out.fixedElement(subset, position)) return false;
    if (position >= 1 && position <= n(set)) return true;
    out.internal("E-" + who(out) + ": fixed element of subset " + std::to_string(subset) + " outside set " +
                 std::to_string(set));
    return false;
}

// The tax revenue equations taxbuget (rows over set 10, m = M10(i)) and
// taxbuget2 (set 11, m = M11(i)): rows (i, j, r) over (Set, set 7, set 1),
// the revenue of a tax on the endowment m in sector j of region r.  Each
// routine is a family over the subset and the set of the rows' first
// index, its arrays in the order passed.  The factors that do not depend
// on the inner endowment e are formed once per row, as the model allows.
namespace tax {

// The column of a routine whose entry sits at the sector, the region, or both.
enum class At : char { sector, region, sectorRegion };

// The column of the entry at sector j, region r or both, as K says.
template <At K>
inline std::int64_t column(std::int32_t j, std::int32_t r)
{
    if constexpr (K == At::sector)
        return j;
    else if constexpr (K == At::region)
        return r;
    else
        return j + static_cast<std::int64_t>(r - 1) * n(7);
}

// ps: -(A2(j) x A1(m, j, r) - A2(j) x A3(m, j, r)) on ps(M9(j), r).
// Arrays VFM, c00071, VFMT.
template <std::int32_t Subset, std::int32_t Set>
void supplyPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 9})) return;
    const auto vfm = c.view<3>(1);
    const auto a71 = c.view<1>(2);
    const auto vfmt = c.view<3>(3);
    const auto ps = out.components({9, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        out.put(-(a71(j) * vfm(m, j, r) - a71(j) * vfmt(m, j, r)), ps(mp(9, j), r));
    });
}

// qo: -(A1(m, j, r) - A2(m, j, r)) on qo(M9(j), r).  Arrays VFM, VFMT.
template <std::int32_t Subset, std::int32_t Set>
void output(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 9})) return;
    const auto vfm = c.view<3>(1);
    const auto vfmt = c.view<3>(2);
    const auto qo = out.components({9, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        out.put(-(vfm(m, j, r) - vfmt(m, j, r)), qo(mp(9, j), r));
    });
}

// pfe: -(A4(j) x A5(m, j, r) - A4(j) x A1(m, j, r)) on pfe(m, j, r); then,
// g = A4(j) - A2(j), -((g x A1(m, j, r)) x A3(e, j, r) - A3(e, j, r) x (g x
// A5(m, j, r))) on pfe(e, j, r) for e over set 6, merged.  Arrays VFM,
// c00071, SVA, c00076, VFMT.
template <std::int32_t Subset, std::int32_t Set>
void factorPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfm = c.view<3>(1);
    const auto a71 = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto a76 = c.view<1>(4);
    const auto vfmt = c.view<3>(5);
    const auto pfe = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        out.put(-(a76(j) * vfmt(m, j, r) - a76(j) * vfm(m, j, r)), pfe(m, j, r));
        const float g = a76(j) - a71(j);
        const float gv = g * vfm(m, j, r);
        const float gt = g * vfmt(m, j, r);
        const std::int64_t e6 = n(6);
        for (std::int32_t e = 1; e <= e6; ++e) out.merge(-(gv * sva(e, j, r) - sva(e, j, r) * gt), pfe(e, j, r));
    });
}

// pmes: -A(m, j, r) on the row's own component (i, j, r).  Array VFM.
template <std::int32_t Subset, std::int32_t Set>
void ownFactorPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfm = c.view<3>(1);
    const auto pmes = out.components({Set, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        out.put(-vfm(mp(Subset, i), j, r), pmes(i, j, r));
    });
}

// aosec, aoreg, aoall, avasec, avareg: d = A2(j) - 1, -(d x A1(m, j, r) -
// d x A3(m, j, r)).  Arrays VFM, c00071, VFMT.
template <std::int32_t Subset, std::int32_t Set, At K>
void outputShift(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfm = c.view<3>(1);
    const auto a71 = c.view<1>(2);
    const auto vfmt = c.view<3>(3);
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        const float d = a71(j) - 1.0f;
        out.put(-(d * vfm(m, j, r) - d * vfmt(m, j, r)), column<K>(j, r));
    });
}

// afecom, afeall: g = A4(j) - A2(j), -((g x A5(m, j, r)) x A3(e, j, r) -
// A3(e, j, r) x (g x A1(m, j, r))) at e for e over set 6; then h = A4(j) -
// 1, -(h x A1(m, j, r) - h x A5(m, j, r)) at m, merged.  The column of
// endowment e is e (afecom) or (e, j, r) (afeall).  Arrays VFM, c00071,
// SVA, c00076, VFMT.
template <std::int32_t Subset, std::int32_t Set, bool All>
void endowmentShift(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfm = c.view<3>(1);
    const auto a71 = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto a76 = c.view<1>(4);
    const auto vfmt = c.view<3>(5);
    const auto all = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        const auto at = [&](std::int32_t e) -> std::int64_t { return All ? all(e, j, r) : e; };
        const float g = a76(j) - a71(j);
        const float gt = g * vfmt(m, j, r);
        const float gv = g * vfm(m, j, r);
        const std::int64_t e6 = n(6);
        for (std::int32_t e = 1; e <= e6; ++e) out.put(-(gt * sva(e, j, r) - sva(e, j, r) * gv), at(e));
        const float h = a76(j) - 1.0f;
        out.merge(-(h * vfm(m, j, r) - h * vfmt(m, j, r)), at(m));
    });
}

// afesec, afereg: z = (A3(j) - A2(j)) x A5(j, r) - (A3(j) - 1), -(z x
// A4(m, j, r) - z x A1(m, j, r)).  Arrays VFM, c00071, c00076, VFMT, C00264.
template <std::int32_t Subset, std::int32_t Set, At K>
void factorShift(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfm = c.view<3>(1);
    const auto a71 = c.view<1>(2);
    const auto a76 = c.view<1>(3);
    const auto vfmt = c.view<3>(4);
    const auto a264 = c.view<2>(5);
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        const float z = (a76(j) - a71(j)) * a264(j, r) - (a76(j) - 1.0f);
        out.put(-(z * vfmt(m, j, r) - z * vfm(m, j, r)), column<K>(j, r));
    });
}

// pmest: +A(m, j, r) on (m, j, r).  Array VFMT.
template <std::int32_t Subset, std::int32_t Set>
void taxedPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto vfmt = c.view<3>(1);
    const auto col = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        out.put(vfmt(m, j, r), col(m, j, r));
    });
}

// del_tax: the constant 100 on (m, j, r).  No arrays.
template <std::int32_t Subset, std::int32_t Set>
void taxChange(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset})) return;
    const auto col = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        out.putConst(100.0f, col(mp(Subset, i), j, r));
    });
}

// pm: -A(m, j, r) on pm(M7(M5(m)), r), the endowment's own price.  The
// update values VFM of an endowment of these rows at that price (the
// rows of set 10 value it at pmes), so the change of VFM - VFMT that
// del_tax gives moves with it; the model writes pm(M9(j), r), the price of
// the sector's output, which missed d(VFM - VFMT) wherever the two prices
// part (docs/MODEL-NOTES.md).  Array VFM.
template <std::int32_t Subset, std::int32_t Set>
void marketPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {Subset, 5, 7})) return;
    const auto vfm = c.view<3>(1);
    const auto pm = out.components({9, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const std::int32_t m = mp(Subset, i);
        out.put(-vfm(m, j, r), pm(mp(7, mp(5, m)), r));
    });
}

}  // namespace tax

// ---- m00027 to m00029 ----

// d - 1 of a loop index d: formed directly within the range the generated
// code trusts (d + 10^9, taken as an unsigned 32-bit number, at most
// 2 x 10^9; unsigned, so that the test itself cannot overflow), else
// through the overflow test, which gives 1 and raises the integer-overflow
// flag that the check after calculating reports.
inline std::int32_t lagOf(std::int32_t d)
{
    if (static_cast<std::uint32_t>(d) + 1000000000u <= 2000000000u) return d - 1;
    return services::zvintop("-", d, 1);
}

}  // namespace tessaly::eqkit
