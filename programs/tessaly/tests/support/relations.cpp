/*
 * Checks known equalities between a run's coefficient arrays and returns the first that fails as
 * text, an empty string meaning that all hold. The arrays come as an ArraySet, either from a
 * probed pass or copied from live storage, and each relation recomputes one array from others,
 * element by element. exactRelations asks for identical bits, or for equal values in its last
 * three relations, while balancedRelations allows a relative tolerance. Both skip the remaining
 * relations once the Checker's out_ holds a failure.
 */
#include "programs/tessaly/tests/support/relations.hpp"

#include <bit>
#include <cmath>
#include <sstream>

#include "programs/tessaly/storage.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace tessaly::testing {

ArraySet ArraySet::of(const driver::testing::ProbedPass& pass) { return {pass.arrays, pass.subsets}; }

ArraySet ArraySet::ofStorage()
{
    ArraySet s;
    for (std::int32_t c = 1; c <= kNumCoefficients; ++c) {
        const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(c - 1)];
        driver::testing::CopiedArray a;
        a.allocated = storage().allocated(c);
        std::int64_t count = 1;
        for (int d = 0; d < shape.rank; ++d) {
            const driver::Extent e = shape.extents[static_cast<std::size_t>(d)];
            const std::int64_t n = e.set > 0 ? std::max(0, tables::hsinc5().ssz(e.set)) : e.fixed;
            a.extents.push_back(n);
            count *= n;
        }
        if (a.allocated) {
            const auto& f = storage().real(c);
            // The array may hold more than the present set sizes call for, so only the leading
            // `count` values are taken, and never more than it has.
            a.values.assign(f.data(), f.data() + std::min<std::int64_t>(count, f.size()));
        }
        s.arrays[c] = std::move(a);
    }
    for (const std::int32_t k : {1, 2}) {
        const std::int32_t small = tables::hsinc5().ssltsn(k);
        for (std::int32_t m = 1; m <= tables::hsinc5().ssz(small); ++m)
            s.subsets[k].push_back(tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k) + m - 1));
    }
    return s;
}

namespace {

class Checker {
public:
    explicit Checker(const ArraySet& a) : a_(a) {}

    const std::vector<float>& v(std::int32_t c) const { return a_.arrays.at(c).values; }
    std::int64_t extent(std::int32_t c, int d) const { return a_.arrays.at(c).extents.at(static_cast<std::size_t>(d)); }
    // The first index runs fastest: with a first extent of 3, element (2, 3) lies at offset 1 + 3
    // * 2 = 7.
    float at(std::int32_t c, std::int64_t i, std::int64_t r) const   // 1-based (i, r)
    {
        return v(c)[static_cast<std::size_t>((i - 1) + extent(c, 0) * (r - 1))];
    }

    // x[k] against want[k] for every element: to the bit, or as values.
    template <class F>
    void each(const std::string& what, std::int32_t x, F&& want, bool bits = true)
    {
        // An earlier failure is kept and not overwritten. The loop below runs over x alone, so an
        // empty x passes, and the arrays read by `want` need at least as many values as x.
        if (!out_.empty()) return;
        const auto& xs = v(x);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const float w = want(k);
            // Compared as values, +0 equals -0 but a NaN fails even against itself; compared by
            // bits it is the reverse.
            const bool same = bits ? std::bit_cast<std::uint32_t>(xs[k]) == std::bit_cast<std::uint32_t>(w) : xs[k] == w;
            if (!same) return fail(what, k, xs[k], w);
        }
    }
    void fail(const std::string& what, std::size_t k, float got, float want)
    {
        std::ostringstream o;
        o.precision(9);
        o << what << " at element " << k << ": " << got << " against " << want;
        out_ = o.str();
    }
    std::string out_;

private:
    const ArraySet& a_;
};

}  // namespace

std::string exactRelations(const ArraySet& a)
{
    Checker c(a);
    c.each("C00174 = -GOVEXP", 174, [&](std::size_t k) { return -c.v(35)[k]; });
    // The grouping matters: float products are not associative, so another order could change the
    // last bit and fail the exact comparison.
    c.each("C00183 = C00179 (c00157 0.01)", 183, [&](std::size_t k) { return c.v(179)[k] * (c.v(157)[k] * 0.01f); });
    c.each("C00195 = C00196 - VPA", 195, [&](std::size_t k) { return c.v(196)[k] - c.v(36)[k]; });
    c.each("C00337 = -C00340", 337, [&](std::size_t k) { return -c.v(340)[k]; });
    for (std::int32_t n = 0; n < 5; ++n)
        c.each("C00" + std::to_string(378 + n) + " = -C00" + std::to_string(383 + n), 378 + n,
               [&](std::size_t k) { return -c.v(383 + n)[k]; });
    c.each("C00389 = C00379", 389, [&](std::size_t k) { return c.v(379)[k]; });
    // Each row is {result, first term, second term}: the first one checks that C00247 equals
    // C00261 + C00213.
    const std::int32_t sums[][3] = {{247, 261, 213}, {248, 259, 214}, {249, 260, 215}, {246, 260, 208},
                                    {314, 316, 259}, {315, 317, 260}, {291, 316, 245}, {292, 317, 246},
                                    {294, 317, 210}, {295, 318, 266}, {296, 319, 267}, {297, 320, 268}};
    for (const auto& s : sums)
        c.each("C00" + std::to_string(s[0]) + " = C00" + std::to_string(s[1]) + " + c00" + std::to_string(s[2]), s[0],
               [&](std::size_t k) { return c.v(s[1])[k] + c.v(s[2])[k]; });
    // VXW of the goods of set 4 is C00340 there; of those of set 3 C00340 + VST.
    if (c.out_.empty()) {
        const std::int64_t regions = c.extent(340, 1);
        for (const std::int32_t sub : {1, 2}) {
            const auto& map = a.subsets.at(sub);
            for (std::size_t m = 0; m < map.size() && c.out_.empty(); ++m)
                for (std::int64_t r = 1; r <= regions; ++r) {
                    // g is the row in the full arrays, while array 29 is indexed by the position
                    // in the subset. If map 1 were {3, 1}, m = 0 would compare row 3 and add row 1
                    // of array 29. A failure reports m, not g.
                    const std::int32_t g = map[m];
                    float want = c.at(340, g, r);
                    if (sub == 1) want = want + c.at(29, static_cast<std::int64_t>(m) + 1, r);
                    const float got = c.at(125, g, r);
                    if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(want)) {
                        c.fail(sub == 1 ? "VXW = C00340 + VST" : "VXW = C00340", m, got, want);
                        break;
                    }
                }
        }
    }
    // Up to the sign of a zero result.
    c.each("C00353 = -C00354", 353, [&](std::size_t k) { return -c.v(354)[k]; }, false);
    c.each("C00344 = -C00345", 344, [&](std::size_t k) { return -c.v(345)[k]; }, false);
    c.each("C00207 = C00265", 207, [&](std::size_t k) { return c.v(265)[k]; }, false);
    return c.out_;
}

std::string balancedRelations(const ArraySet& a, float tolerance)
{
    Checker c(a);
    auto near = [&](const std::string& what, std::int32_t x, auto want) {
        if (!c.out_.empty()) return;
        const auto& xs = c.v(x);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const float w = want(k);
            if (std::isnan(w)) continue;   // no relation at this element
            // The tolerance scales with the larger magnitude: at 0.001, 100 against 100.05 passes
            // because 0.05 is below 0.10005. Two zeros pass because the test is <=.
            const float scale = std::max(std::fabs(xs[k]), std::fabs(w));
            // The negated <= makes a NaN in xs fail, since a comparison with NaN is false; xs[k] -
            // w > limit would let it through.
            if (!(std::fabs(xs[k] - w) <= tolerance * scale)) return c.fail(what, k, xs[k], w);
        }
    };
    near("C00372 = -VIM", 372, [&](std::size_t k) { return -c.v(120)[k]; });
    near("C00336 = C00340", 336, [&](std::size_t k) { return c.v(340)[k]; });
    near("C00350 = 0.01 EVSCALFACT TBAL", 350, [&](std::size_t k) { return 0.01f * c.v(157)[k] * c.v(139)[k]; });
    // Where VTMUSE is 0 the wanted value is NaN, which near takes as a sign to skip the element.
    near("C00356 = 1 where VTMUSE is not 0", 356,
         [&](std::size_t k) { return c.v(87)[k] != 0.0f ? 1.0f : std::nanf(""); });
    return c.out_;
}

}  // namespace tessaly::testing
