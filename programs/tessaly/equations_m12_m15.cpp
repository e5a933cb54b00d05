// tessaly's equation drivers m00012 to m00015 and their submatrix routines:
// government and household demand and the tax ratios (m00012), the
// intermediate taxes, industry demand and the endowment prices (m00013),
// output prices, zero profits and the capital accounts (m00014), the
// global rates of return, saving and investment prices, export taxes and
// the import prices and demands (m00015).
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in increasing number,
// array k of the row being view k).  Values are single precision, formed
// in the grouping written; a leading minus negates the whole value that
// follows it.  Indices: r and s over set 1, i and k over set 2, j over set
// 7, e over set 6, h over set 12 or set 5.
#include "programs/tessaly/equations.hpp"

#include <cstdint>

#include "driver/gensubmatrix.hpp"
#include "programs/tessaly/equationkit.hpp"

namespace tessaly {

namespace {

using driver::SubmatrixCall;
using driver::SubmatrixRows;
using eqkit::mapsWithin;
using eqkit::mp;
using eqkit::n;
using eqkit::oneLess;

// ---- Positions through the subset chains ----------------------------------------

// A traded good i of set 2 as a commodity of set 9 (subsets 3, then 9).
inline std::int32_t goodCommodity(std::int32_t i) { return mp(9, mp(3, i)); }
// A sector j of set 7 as a commodity of set 9 (subset 9).
inline std::int32_t sectorCommodity(std::int32_t j) { return mp(9, j); }
// An endowment of set 11 or set 12 as a commodity of set 9 (subsets
// `Subset`, 5 and 7).
template <std::int32_t Subset>
inline std::int32_t endowmentCommodity(std::int32_t i)
{
    return mp(7, mp(5, mp(Subset, i)));
}
// A capital good h of set 5 as a commodity of set 9 (subsets 4, then 9).
inline std::int32_t capitalCommodity(std::int32_t h) { return mp(9, mp(4, h)); }

// ---- Rows over set 1 summing over the traded goods --------------------------------

// What a row r collects for good i of set 2, and on which variable.
enum class PerGood : char {
    plainOnMarket,      // A(i, r) on pm(m(i), r)
    negatedOnMarket,    // -A(i, r) on pm(m(i), r)
    importTax,          // -((1 - B(i)) x A(i, r)) on pim(i, r); arrays A, B
    privateTax,         // -(A(i, r) - B(i, r) x C(i)) on atpm(i, r); arrays A, B, C
};

template <PerGood K>
void overGoods(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto a = c.view<2>(1);
    const auto pm = out.components({9, 1});
    const auto own = out.components({2, 1});
    const std::int64_t goods = n(2);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= goods; ++i) {
            if constexpr (K == PerGood::plainOnMarket) {
                out.put(a(i, r), pm(goodCommodity(i), r));
            } else if constexpr (K == PerGood::negatedOnMarket) {
                out.put(-a(i, r), pm(goodCommodity(i), r));
            } else if constexpr (K == PerGood::importTax) {
                const auto b = c.view<1>(2);
                out.put(-((1.0f - b(i)) * a(i, r)), own(i, r));
            } else {
                const auto b = c.view<2>(2);
                const auto cc = c.view<1>(3);
                out.put(-(a(i, r) - b(i, r) * cc(i)), own(i, r));
            }
        }
    });
}

// ---- govu and ghhlddom: the government's budget shares --------------------------

// The price the government's demand reacts to: the market price (through
// 1 - GMSHR) or the imported good's price (through GMSHR).
enum class Source : char { market, imported };

template <Source S>
inline float sourceShare(float gmshr)
{
    return S == Source::market ? 1.0f - gmshr : gmshr;
}

// govu: for each row r, over i of set 2, (-VGA(i, r)) / GOVEXP(r) x share
// on pm(m(i), r) or pim(i, r); arrays VGA, GOVEXP, GMSHR.  Division 1 of
// the equation for pm, 2 for pim.
template <Source S>
void governmentBudget(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto vga = c.view<2>(1);
    const auto govexp = c.view<1>(2);
    const auto gmshr = c.view<2>(3);
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    constexpr std::int32_t kDivision = S == Source::market ? 1 : 2;
    const std::int64_t goods = n(2);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= goods; ++i) {
            const float q = out.divide(-vga(i, r), govexp(r), {{"r", 1, r}, {"i", 2, i}}, kDivision);
            out.put(q * sourceShare<S>(gmshr(i, r)), S == Source::market ? pm(goodCommodity(i), r) : pim(i, r));
        }
    });
}

// ghhlddom: rows (i, s); first the own term, then over k of set 2 the
// budget term (-VGA(k, s)) / GOVEXP(s) x share merged into it where k = i.
// Own term, pm: C56(i) - (1 - GMSHR(i, s)) x (C56(i) - 1); pim:
// -((C56(i) - 1) x GMSHR(i, s)).  Arrays VGA, GOVEXP, C56, GMSHR.
template <Source S>
void householdGovernment(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto vga = c.view<2>(1);
    const auto govexp = c.view<1>(2);
    const auto c56 = c.view<1>(3);
    const auto gmshr = c.view<2>(4);
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    constexpr std::int32_t kDivision = S == Source::market ? 1 : 2;
    const auto column = [&](std::int32_t k, std::int32_t s) {
        return S == Source::market ? pm(goodCommodity(k), s) : pim(k, s);
    };
    const std::int64_t goods = n(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t s) {
        if constexpr (S == Source::market)
            out.put(c56(i) - (1.0f - gmshr(i, s)) * (c56(i) - 1.0f), column(i, s));
        else
            out.put(-((c56(i) - 1.0f) * gmshr(i, s)), column(i, s));
        for (std::int32_t k = 1; k <= goods; ++k) {
            const float q =
                out.divide(-vga(k, s), govexp(s), {{"s", 1, s}, {"i", 2, i}, {"XX01", 2, k}}, kDivision);
            out.merge(q * sourceShare<S>(gmshr(k, s)), column(k, s));
        }
    });
}

// ---- The tax ratios' income terms ---------------------------------------------------

// INCOME(r) x 100 on the tax-shifter variable's component r.
void incomeTimes100(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto income = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(income(r) * 100.0f, r); });
}

// ---- pcomprice and phhlddom: one entry a row (i, r) -----------------------------------

enum class PerRow : char {
    complementOnMarket,   // -(1 - A(i, r)) on pm(m(i), r)
    complementOnOwn,      // -(1 - A(i, r)) on the variable's (i, r)
    weightOnMarket,       // A(i) on pm(m(i), r)
    elasticityLess1,      // A(i, r) - 1 on pop(r)
};

template <PerRow K>
void perGoodRow(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto pm = out.components({9, 1});
    const auto own = out.components({2, 1});
    if constexpr (K == PerRow::weightOnMarket) {
        const auto a = c.view<1>(1);
        out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) { out.put(a(i), pm(goodCommodity(i), r)); });
    } else {
        const auto a = c.view<2>(1);
        out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
            if constexpr (K == PerRow::complementOnMarket)
                out.put(-(1.0f - a(i, r)), pm(goodCommodity(i), r));
            else if constexpr (K == PerRow::complementOnOwn)
                out.put(-(1.0f - a(i, r)), own(i, r));
            else
                out.put(a(i, r) - 1.0f, r);
        });
    }
}

// phhlddom, pp: rows (i, r); over k of set 2, -EP(i, k, r) on pp(k, r), then
// -C56(i) added into pp(i, r).  Arrays C56, EP.
void householdPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c56 = c.view<1>(1);
    const auto ep = c.view<3>(2);
    const auto pp = out.components({2, 1});
    const std::int64_t goods = n(2);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t r) {
        for (std::int32_t k = 1; k <= goods; ++k) out.put(-ep(i, k, r), pp(k, r));
        out.merge(-c56(i), pp(i, r));
    });
}

// ---- Rows over set 1 summing over the sectors ----------------------------------------

// Row r, over j of set 7: Sign x A(x, r) on the variable's (m(j), r) over
// (set 9, set 1), with x = j for an array over set 7 (Indexed::bySector) or
// x = m(j) for one over set 9 (Indexed::byCommodity).
enum class Indexed : char { bySector, byCommodity };

template <int Sign, Indexed X>
void overSectors(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto a = c.view<2>(1);
    const auto col = out.components({9, 1});
    const std::int64_t sectors = n(7);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t j = 1; j <= sectors; ++j) {
            const std::int32_t k = sectorCommodity(j);
            const float v = a(X == Indexed::bySector ? j : k, r);
            out.put(Sign < 0 ? -v : v, col(k, r));
        }
    });
}

// toutratio's block of the output tax powers to, row r: VOA(m(j), r) on
// to(m(j), r) over j of set 7, but 0 at the capital goods (the first
// element of set 5 through subset 4).  Their output is valued at its costs,
// VOM of cgds is VOA of cgds by formula, so their tax revenue PTAX is 0
// whatever to moves and pm(cgds) is no price anyone pays: counted, an
// output tax on capital goods was income nobody paid (docs/MODEL-NOTES.md).
// The capital goods' place among the sectors of set 7 (the first element
// of set 5 through subset 4), or 0 when set 5 is empty.
std::int32_t capitalGoodsSector() { return n(5) >= 1 ? mp(4, 1) : 0; }

void outputTaxPowers(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto voa = c.view<2>(1);
    const auto col = out.components({9, 1});
    const std::int64_t sectors = n(7);
    const std::int32_t cgds = capitalGoodsSector();
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t j = 1; j <= sectors; ++j) {
            const std::int32_t k = sectorCommodity(j);
            out.put(j == cgds ? 0.0f : voa(k, r), col(k, r));
        }
    });
}

// ---- tiuratio: the firms' intermediate taxes ------------------------------------------

// Row r, over j of set 7 and within it i of set 2, one value on the
// variable's (i, j, r) over (set 2, set 7, set 1).
enum class FirmsTax : char {
    shifter,    // -((C71(j) - 1) x IFTAX(i, j, r)); arrays IFTAX, C71
    domestic,   // -(((C56(i) - C71(j)) x IFTAX) x (1 - FMSHR) + C19); arrays C19, IFTAX, C56, C71, FMSHR
    imported,   // -(C20 - (C56(i) - (C56(i) - C71(j)) x FMSHR) x IFTAX); arrays C20, IFTAX, C56, C71, FMSHR
};

template <FirmsTax K>
void firmsTax(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto col = out.components({2, 7, 1});
    const std::int64_t sectors = n(7);
    const std::int64_t goods = n(2);
    const auto overInputs = [&](auto&& value) {
        out.rows({1}, [&](std::int32_t r) {
            for (std::int32_t j = 1; j <= sectors; ++j)
                for (std::int32_t i = 1; i <= goods; ++i) out.put(value(i, j, r), col(i, j, r));
        });
    };
    if constexpr (K == FirmsTax::shifter) {
        const auto iftax = c.view<3>(1);
        const auto c71 = c.view<1>(2);
        overInputs([&](std::int32_t i, std::int32_t j, std::int32_t r) { return -((c71(j) - 1.0f) * iftax(i, j, r)); });
    } else {
        const auto own = c.view<3>(1);
        const auto iftax = c.view<3>(2);
        const auto c56 = c.view<1>(3);
        const auto c71 = c.view<1>(4);
        const auto fmshr = c.view<3>(5);
        overInputs([&](std::int32_t i, std::int32_t j, std::int32_t r) {
            if constexpr (K == FirmsTax::domestic)
                return -(((c56(i) - c71(j)) * iftax(i, j, r)) * (1.0f - fmshr(i, j, r)) + own(i, j, r));
            else
                return -(own(i, j, r) - (c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r)) * iftax(i, j, r));
        });
    }
}

// ---- inddom: rows (i, j, r), one entry each -----------------------------------------

enum class IndValue : char {
    marketShare,   // C56(i) - (1 - FMSHR(i, j, r)) x (C56(i) - C71(j)); arrays C56, C71, FMSHR
    importShare,   // -((C56(i) - C71(j)) x FMSHR(i, j, r)); arrays C56, C71, FMSHR
    sectorPrice,   // -C71(j); array C71
    output,        // the constant -1
    shifter,       // -(C71(j) - 1); array C71
};
// The component the entry of (i, j, r) goes to.
enum class IndColumn : char {
    market,      // pm(m(i), r)
    imported,    // pim(i, r)
    supply,      // ps or qo at (m(j), r)
    sector,      // j
    region,      // r
    sectorRegion,   // (j, r)
    good,        // i
    own,         // (i, j, r), the row number
};

template <IndValue V, IndColumn C>
void industryDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    const auto jr = out.components({7, 1});
    const auto ijr = out.components({2, 7, 1});
    const auto column = [&](std::int32_t i, std::int32_t j, std::int32_t r) -> std::int64_t {
        if constexpr (C == IndColumn::market) return pm(goodCommodity(i), r);
        if constexpr (C == IndColumn::imported) return pim(i, r);
        if constexpr (C == IndColumn::supply) return pm(sectorCommodity(j), r);
        if constexpr (C == IndColumn::sector) return j;
        if constexpr (C == IndColumn::region) return r;
        if constexpr (C == IndColumn::sectorRegion) return jr(j, r);
        if constexpr (C == IndColumn::good) return i;
        if constexpr (C == IndColumn::own) return ijr(i, j, r);
    };
    if constexpr (V == IndValue::marketShare || V == IndValue::importShare) {
        const auto c56 = c.view<1>(1);
        const auto c71 = c.view<1>(2);
        const auto fmshr = c.view<3>(3);
        out.rows({2, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
            if constexpr (V == IndValue::marketShare)
                out.put(c56(i) - (1.0f - fmshr(i, j, r)) * (c56(i) - c71(j)), column(i, j, r));
            else
                out.put(-((c56(i) - c71(j)) * fmshr(i, j, r)), column(i, j, r));
        });
    } else if constexpr (V == IndValue::output) {
        out.rows({2, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
            out.putConst(-1.0f, column(i, j, r));
        });
    } else {
        const auto c71 = c.view<1>(1);
        out.rows({2, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
            if constexpr (V == IndValue::sectorPrice)
                out.put(-c71(j), column(i, j, r));
            else
                out.put(-(c71(j) - 1.0f), column(i, j, r));
        });
    }
}

// ---- mpfactprice and spfactprice: constant links ----------------------------------------

// Rows (i, j, r) over (set Set, set 7, set 1), i an endowment reached
// through subset Set (11 or 10) into set 6: the constant Value on pm at
// (i through subsets Set, 5 and 7, r), or on pfe or tf at (i through
// subset Set, j, r) over (set 6, set 7, set 1).
enum class Link : char { market, factor };

template <std::int32_t Set, int Value, Link L>
void factorPriceLink(SubmatrixCall&, SubmatrixRows& out)
{
    if (L == Link::market ? !mapsWithin(out, {Set, 5, 7}) : !mapsWithin(out, {Set})) return;
    const auto pm = out.components({9, 1});
    const auto factor = out.components({6, 7, 1});
    out.rows({Set, 7, 1}, [&](std::int32_t i, std::int32_t j, std::int32_t r) {
        const float v = static_cast<float>(Value);
        if constexpr (L == Link::market)
            out.putConst(v, pm(endowmentCommodity<Set>(i), r));
        else
            out.putConst(v, factor(mp(Set, i), j, r));
    });
}

// ---- tfuratio: the endowment taxes -------------------------------------------------------

// s00460: row r, over i of set 11, C272(i, r) on pm(i through 11, 5, 7, r).
void endowmentsRestOnMarket(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {11, 5, 7})) return;
    const auto a = c.view<2>(1);
    const auto pm = out.components({9, 1});
    const std::int64_t rest = n(11);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t i = 1; i <= rest; ++i) out.put(a(i, r), pm(endowmentCommodity<11>(i), r));
    });
}

// Over j of set 7 and i of set Set (11 or 10), with b = map_Set(i): the
// term Term(b, j) on the component (b, j, r) over (set 6, set 7, set 1),
// appended (First) or merged into the row's entry of the same component.
template <std::int32_t Set, bool First, class Term>
void endowmentTerms(SubmatrixRows& out, std::int32_t r, Term&& term)
{
    const auto col = out.components({6, 7, 1});
    const std::int64_t sectors = n(7);
    const std::int64_t members = n(Set);
    for (std::int32_t j = 1; j <= sectors; ++j)
        for (std::int32_t i = 1; i <= members; ++i) {
            const std::int32_t b = mp(Set, i);
            if constexpr (First)
                out.put(term(b, j), col(b, j, r));
            else
                out.merge(term(b, j), col(b, j, r));
        }
}

// The same over k of set 6 itself, merged (the first term of s00476 is
// appended).
template <bool First, class Term>
void everyEndowmentTerm(SubmatrixRows& out, std::int32_t r, Term&& term)
{
    const auto col = out.components({6, 7, 1});
    const std::int64_t sectors = n(7);
    const std::int64_t endowments = n(6);
    for (std::int32_t j = 1; j <= sectors; ++j)
        for (std::int32_t k = 1; k <= endowments; ++k) {
            if constexpr (First)
                out.put(term(k, j), col(k, j, r));
            else
                out.merge(term(k, j), col(k, j, r));
        }
}

// s00463, pfe: C76(j) x ETAX(b, j, r) over set 11, then C275(k, j, r) over
// set 6, then C76(j) x ETAX(b, j, r) over set 10, merged.  Arrays ETAX,
// C76, C275.
void endowmentPrices(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10, 11})) return;
    const auto etax = c.view<3>(1);
    const auto c76 = c.view<1>(2);
    const auto c275 = c.view<3>(3);
    out.rows({1}, [&](std::int32_t r) {
        const auto taxed = [&](std::int32_t b, std::int32_t j) { return c76(j) * etax(b, j, r); };
        endowmentTerms<11, true>(out, r, taxed);
        everyEndowmentTerm<false>(out, r, [&](std::int32_t k, std::int32_t j) { return c275(k, j, r); });
        endowmentTerms<10, false>(out, r, taxed);
    });
}

// s00476, afeall: C283(k, j, r) over set 6, then -((C76(j) - 1) x ETAX(b,
// j, r)) over set 11 and over set 10, merged.  Arrays ETAX, C76, C283.
void endowmentTechnology(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10, 11})) return;
    const auto etax = c.view<3>(1);
    const auto c76 = c.view<1>(2);
    const auto c283 = c.view<3>(3);
    out.rows({1}, [&](std::int32_t r) {
        const auto shifted = [&](std::int32_t b, std::int32_t j) { return -((c76(j) - 1.0f) * etax(b, j, r)); };
        everyEndowmentTerm<true>(out, r, [&](std::int32_t k, std::int32_t j) { return c283(k, j, r); });
        endowmentTerms<11, false>(out, r, shifted);
        endowmentTerms<10, false>(out, r, shifted);
    });
}

// s00472, tf: -VFA(c, j, r), c = map_5(b), over set 11, then over set 10,
// merged.  Array VFA.
void endowmentTaxes(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5, 10, 11})) return;
    const auto vfa = c.view<3>(1);
    out.rows({1}, [&](std::int32_t r) {
        const auto value = [&](std::int32_t b, std::int32_t j) { return -vfa(mp(5, b), j, r); };
        endowmentTerms<11, true>(out, r, value);
        endowmentTerms<10, false>(out, r, value);
    });
}

// s00464, pmes: over j of set 7 and i of set 10, -ETAX(map_10(i), j, r) on
// pmes(i, j, r) over (set 10, set 7, set 1).
void endowmentsInUse(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10})) return;
    const auto etax = c.view<3>(1);
    const auto col = out.components({10, 7, 1});
    const std::int64_t sectors = n(7);
    const std::int64_t used = n(10);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t j = 1; j <= sectors; ++j)
            for (std::int32_t i = 1; i <= used; ++i) out.put(-etax(mp(10, i), j, r), col(i, j, r));
    });
}

// s00473, afecom: C278(k, r) on k of set 6, then C279(i, r) on map_11(i)
// and C280(i, r) on map_10(i), merged.  Arrays C278, C279, C280.
void endowmentCommon(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {10, 11})) return;
    const auto every = c.view<2>(1);
    const auto rest = c.view<2>(2);
    const auto used = c.view<2>(3);
    const std::int64_t n6 = n(6);
    const std::int64_t n11 = n(11);
    const std::int64_t n10 = n(10);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t k = 1; k <= n6; ++k) out.put(every(k, r), k);
        for (std::int32_t i = 1; i <= n11; ++i) out.merge(rest(i, r), mp(11, i));
        for (std::int32_t i = 1; i <= n10; ++i) out.merge(used(i, r), mp(10, i));
    });
}

// ---- outputprices, baldwin, pricetgt: constant entries ------------------------------------

// Rows (j, r) over (set 7, set 1): the constant Value on (m(j), r) over
// (set 9, set 1).
template <int Value>
void sectorConstant(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto col = out.components({9, 1});
    out.rows({7, 1}, [&](std::int32_t j, std::int32_t r) {
        out.putConst(static_cast<float>(Value), col(sectorCommodity(j), r));
    });
}

// outputprices, to: -1 on to(m(j), r), rows (j, r) over (set 7, set 1),
// but 0 at the capital goods.  The row parts the market price pm from the
// supply price ps by the output tax power; the capital goods' output is
// valued at its costs, VOM(cgds) = VOA(cgds) by formula, so its market
// price is its supply price whatever to(cgds) is.  As written, to(cgds)
// moved pm(cgds) alone, a price nobody pays, and outputsubsidy's
// x259_outputsubs(cgds) by VOM(cgds) x to(cgds) where VOA - VOM of cgds is
// 0 (docs/MODEL-NOTES.md).
void outputTaxPrices(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {9})) return;
    const auto col = out.components({9, 1});
    const std::int32_t cgds = capitalGoodsSector();
    out.rows({7, 1}, [&](std::int32_t j, std::int32_t r) {
        out.put(j == cgds ? 0.0f : -1.0f, col(sectorCommodity(j), r));
    });
}

// baldwin: rows (h, r) over (set 12, set 1): 1 on qo(x(h), r).
void capitalConstant(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {12, 5, 7})) return;
    const auto col = out.components({9, 1});
    out.rows({12, 1}, [&](std::int32_t h, std::int32_t r) {
        out.putConst(1.0f, col(endowmentCommodity<12>(h), r));
    });
}

// pricetgt: rows (i, s) over (set 2, set 1): -1 on pm(m(i), s).
void goodConstant(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto col = out.components({9, 1});
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t s) { out.putConst(-1.0f, col(goodCommodity(i), s)); });
}

// ---- zeroprofits: rows (j, r), summing over the variable's argument ----------------------

// Over i of set 2 with a = map_6(i): the value on the column.
enum class CostValue : char {
    domestic,   // -((1 - FMSHR(i, j, r)) x STC(a, j, r)); arrays FMSHR, STC
    imported,   // -(STC(a, j, r) x FMSHR(i, j, r)); arrays FMSHR, STC
    plain,      // STC(a, j, r); array STC
};
enum class CostColumn : char {
    market,     // pm(m(i), r)
    imported,   // pim(i, r)
    good,       // i
    own,        // (i, j, r) over (set 2, set 7, set 1)
};

template <CostValue V, CostColumn C>
void goodsCost(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 6, 9})) return;
    const auto pm = out.components({9, 1});
    const auto pim = out.components({2, 1});
    const auto ijr = out.components({2, 7, 1});
    // FMSHR, when passed, comes before STC.
    constexpr int kStc = V == CostValue::plain ? 1 : 2;
    const auto stc = c.view<3>(kStc);
    const auto fmshr = c.view<3>(1);
    const std::int64_t goods = n(2);
    out.rows({7, 1}, [&](std::int32_t j, std::int32_t r) {
        for (std::int32_t i = 1; i <= goods; ++i) {
            const std::int32_t a = mp(6, i);
            std::int64_t col = 0;
            if constexpr (C == CostColumn::market) col = pm(goodCommodity(i), r);
            if constexpr (C == CostColumn::imported) col = pim(i, r);
            if constexpr (C == CostColumn::good) col = i;
            if constexpr (C == CostColumn::own) col = ijr(i, j, r);
            if constexpr (V == CostValue::plain)
                out.put(stc(a, j, r), col);
            else if constexpr (V == CostValue::domestic)
                out.put(-((1.0f - fmshr(i, j, r)) * stc(a, j, r)), col);
            else
                out.put(-(stc(a, j, r) * fmshr(i, j, r)), col);
        }
    });
}

// Over e of set 6 with b = map_5(e): Sign x STC(b, j, r) on e, or on (e, j,
// r) over (set 6, set 7, set 1) when Own.
template <int Sign, bool Own>
void endowmentsCost(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {5})) return;
    const auto stc = c.view<3>(1);
    const auto ejr = out.components({6, 7, 1});
    const std::int64_t endowments = n(6);
    out.rows({7, 1}, [&](std::int32_t j, std::int32_t r) {
        for (std::int32_t e = 1; e <= endowments; ++e) {
            const float v = stc(mp(5, e), j, r);
            out.put(Sign < 0 ? -v : v, Own ? ejr(e, j, r) : e);
        }
    });
}

// ---- kapsvces to kend: the capital accounts ----------------------------------------------

// kapsvces, kaprental: row r, over h of set 12, -VOA(x(h), r) / D(r), D(r)
// the sum over set 12 of VOA(x(h), r) from 0, on (x(h), r) over (set 9,
// set 1).  D(r) is the same for every h of the row, so it is summed once.
void capitalServices(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {12, 5, 7})) return;
    const auto voa = c.view<2>(1);
    const auto col = out.components({9, 1});
    const std::int64_t capital = n(12);
    out.rows({1}, [&](std::int32_t r) {
        float total = 0.0f;
        for (std::int32_t h = 1; h <= capital; ++h) total = total + voa(endowmentCommodity<12>(h), r);
        for (std::int32_t h = 1; h <= capital; ++h) {
            const std::int32_t x = endowmentCommodity<12>(h);
            out.put(out.divide(-voa(x, r), total, {{"r", 1, r}, {"h", 12, h}}, 1), col(x, r));
        }
    });
}

// capgoods, prcgoods: row r, over h of set 5, -VOA(y(h), r) / REGINV(r) on
// (y(h), r) over (set 9, set 1).  Arrays VOA, REGINV.
void capitalGoods(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {4, 9})) return;
    const auto voa = c.view<2>(1);
    const auto reginv = c.view<1>(2);
    const auto col = out.components({9, 1});
    const std::int64_t goods = n(5);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t h = 1; h <= goods; ++h) {
            const std::int32_t y = capitalCommodity(h);
            out.put(out.divide(-voa(y, r), reginv(r), {{"r", 1, r}, {"h", 5, h}}, 1), col(y, r));
        }
    });
}

// kend: row r, -(1 - INVKERATIO(r)) on kb(r).
void capitalEnd(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto ratio = c.view<1>(1);
    out.rows({1}, [&](std::int32_t r) { out.put(-(1.0f - ratio(r)), r); });
}

// ---- rorglobal and globalinv: the integer coefficient C82 --------------------------------

// The one element of the integer coefficient passed as array k (the frame
// has checked that it holds its element).
inline std::int32_t integerScalar(SubmatrixCall& c, int k)
{
    return c.storage.integer(c.row.arrays.csnos[static_cast<std::size_t>(k - 1)]).data()[0];
}
inline float real(std::int64_t v) { return static_cast<float>(v); }

enum class Rate : char {
    capital,       // -(real(1 - N) x C24(r)) / NETINV(r) on r; arrays C24, NETINV, N; division 1
    globalCgds,    // real(-(1 - N)) on 1; array N
    expected,      // real(N) on r; array N
    investment,    // (real(1 - N) x REGINV(r)) / NETINV(r) on r; arrays REGINV, NETINV, N; division 2
    global,        // real(-N) on 1, negated in 64 bits; array N
};

// rorglobal: rows r over set 1, one entry each.
template <Rate K>
void globalRate(SubmatrixCall& c, SubmatrixRows& out)
{
    constexpr int kN = K == Rate::capital || K == Rate::investment ? 3 : 1;
    out.rows({1}, [&](std::int32_t r) {
        const std::int32_t value = integerScalar(c, kN);
        if constexpr (K == Rate::capital) {
            const auto c24 = c.view<1>(1);
            const auto netinv = c.view<1>(2);
            out.put(out.divide(-(real(oneLess(value)) * c24(r)), netinv(r), {{"r", 1, r}}, 1), r);
        } else if constexpr (K == Rate::globalCgds) {
            out.put(real(-oneLess(value)), 1);
        } else if constexpr (K == Rate::expected) {
            out.put(real(value), r);
        } else if constexpr (K == Rate::investment) {
            const auto reginv = c.view<1>(1);
            const auto netinv = c.view<1>(2);
            out.put(out.divide(real(oneLess(value)) * reginv(r), netinv(r), {{"r", 1, r}}, 2), r);
        } else {
            out.put(real(-static_cast<std::int64_t>(value)), 1);
        }
    });
}

enum class Global : char {
    capital,      // (real(N) x C24(r)) / GLOBINV on r; arrays C24, GLOBINV, N; division 1
    globalCgds,   // real(N) on 1; array N
    expected,     // -(real(1 - N) x NETINV(r)) / GLOBINV on r; arrays NETINV, GLOBINV, N; division 2
    investment,   // -(real(N) x REGINV(r)) / GLOBINV on r; arrays REGINV, GLOBINV, N; division 3
    rate,         // real(1 - N) on 1; array N
};

// globalinv: the one row, summing over r of set 1 where it has a term
// over set 1.
template <Global K>
void globalInvestment(SubmatrixCall& c, SubmatrixRows& out)
{
    out.singleRow([&] {
        if constexpr (K == Global::globalCgds) {
            out.put(real(integerScalar(c, 1)), 1);
        } else if constexpr (K == Global::rate) {
            out.put(real(oneLess(integerScalar(c, 1))), 1);
        } else {
            const auto a = c.view<1>(1);
            const auto globinv = c.view<1>(2);
            const std::int64_t regions = n(1);
            for (std::int32_t r = 1; r <= regions; ++r) {
                const std::int32_t value = integerScalar(c, 3);
                float v = 0.0f;
                if constexpr (K == Global::capital)
                    v = out.divide(real(value) * a(r), globinv(1), {{"r", 1, r}}, 1);
                else if constexpr (K == Global::expected)
                    v = out.divide(-(real(oneLess(value)) * a(r)), globinv(1), {{"r", 1, r}}, 2);
                else
                    v = out.divide(-(real(value) * a(r)), globinv(1), {{"r", 1, r}}, 3);
                out.put(v, r);
            }
        }
    });
}

// ---- pricgds and saveprice --------------------------------------------------------------

// pricgds: the one row, over r of set 1, -NETINV(r) / GLOBINV on pcgds(r).
// Arrays NETINV, GLOBINV.
void investmentPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto netinv = c.view<1>(1);
    const auto globinv = c.view<1>(2);
    const std::int64_t regions = n(1);
    out.singleRow([&] {
        for (std::int32_t r = 1; r <= regions; ++r)
            out.put(out.divide(-netinv(r), globinv(1), {{"r", 1, r}}, 1), r);
    });
}

// saveprice: row r, the constant -1 on pcgds(r), then over s of set 1
// -(NETINV(s) - C8(s)) / GLOBINV on pcgds(s), merged.  Arrays C8, NETINV,
// GLOBINV.
void savingPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c8 = c.view<1>(1);
    const auto netinv = c.view<1>(2);
    const auto globinv = c.view<1>(3);
    const std::int64_t regions = n(1);
    out.rows({1}, [&](std::int32_t r) {
        out.putConst(-1.0f, r);
        for (std::int32_t s = 1; s <= regions; ++s)
            out.merge(out.divide(-(netinv(s) - c8(s)), globinv(1), {{"r", 1, r}, {"s", 1, s}}, 1), s);
    });
}

// texpratio, txs: row r, over s of set 1 and within it i of set 2,
// -(-C28(i, r, s) - XTAXD(i, r, s)) on txs(i, r, s).  Arrays C28, XTAXD.
void exportTaxRoutes(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c28 = c.view<3>(1);
    const auto xtaxd = c.view<3>(2);
    const auto col = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    const std::int64_t goods = n(2);
    out.rows({1}, [&](std::int32_t r) {
        for (std::int32_t s = 1; s <= regions; ++s)
            for (std::int32_t i = 1; i <= goods; ++i) out.put(-(-c28(i, r, s) - xtaxd(i, r, s)), col(i, r, s));
    });
}

// ---- dpriceimp: rows (i, s), summing over the source r or the margin k --------------------

enum class ImportColumn : char {
    market,   // pm(m(i), r)
    source,   // tx(i, r)
    route,    // txs(i, r, s)
    region,   // ats(r)
};

// Over r of set 1: A(i, r, s) x B(i, r, s), negated when Sign is -1.
template <int Sign, ImportColumn C>
void importPrice(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto pm = out.components({9, 1});
    const auto ir = out.components({2, 1});
    const auto irs = out.components({2, 1, 1});
    const std::int64_t regions = n(1);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t s) {
        for (std::int32_t r = 1; r <= regions; ++r) {
            std::int64_t col = r;
            if constexpr (C == ImportColumn::market) col = pm(goodCommodity(i), r);
            if constexpr (C == ImportColumn::source) col = ir(i, r);
            if constexpr (C == ImportColumn::route) col = irs(i, r, s);
            const float v = a(i, r, s) * b(i, r, s);
            out.put(Sign < 0 ? -v : v, col);
        }
    });
}

// s00557, atm: rows (i, s), over k of set 3, C369(k, i, s) on atm(map_1(k)).
void importMargins(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto a = c.view<3>(1);
    const std::int64_t margins = n(3);
    out.rows({2, 1}, [&](std::int32_t i, std::int32_t s) {
        for (std::int32_t k = 1; k <= margins; ++k) out.put(a(k, i, s), mp(1, k));
    });
}

// ---- importdemand: rows (i, r, s) ------------------------------------------------------

enum class DemandColumn : char {
    market,   // pm(m(i), r)
    source,   // tx(i, r)
    own,      // (i, r, s), the row number
    good,     // i
    origin,   // r
    destination,   // s
};

// One entry: C84(i) x B(i, r, s), negated when Sign is -1.  Arrays C84, B.
template <int Sign, DemandColumn C>
void importDemand(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {3, 9})) return;
    const auto c84 = c.view<1>(1);
    const auto b = c.view<3>(2);
    const auto pm = out.components({9, 1});
    const auto ir = out.components({2, 1});
    const auto irs = out.components({2, 1, 1});
    out.rows({2, 1, 1}, [&](std::int32_t i, std::int32_t r, std::int32_t s) {
        std::int64_t col = 0;
        if constexpr (C == DemandColumn::market) col = pm(goodCommodity(i), r);
        if constexpr (C == DemandColumn::source) col = ir(i, r);
        if constexpr (C == DemandColumn::own) col = irs(i, r, s);
        if constexpr (C == DemandColumn::good) col = i;
        if constexpr (C == DemandColumn::origin) col = r;
        if constexpr (C == DemandColumn::destination) col = s;
        const float v = c84(i) * b(i, r, s);
        out.put(Sign < 0 ? -v : v, col);
    });
}

// s00569, ams: -(C84(i) - 1) on ams(i, r, s).
void importShift(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto c84 = c.view<1>(1);
    const auto irs = out.components({2, 1, 1});
    out.rows({2, 1, 1}, [&](std::int32_t i, std::int32_t r, std::int32_t s) {
        out.put(-(c84(i) - 1.0f), irs(i, r, s));
    });
}

// s00574 (atm on map_1(k), Sign -1) and s00578 (pt on k, Sign +1): w =
// C84(i) x TRNSHR(i, r, s) once per row, then over k of set 3 w x
// VTFSD_MSH(k, i, r, s).  Arrays C84, VTFSD_MSH, TRNSHR.
template <int Sign>
void importTransport(SubmatrixCall& c, SubmatrixRows& out)
{
    if (!mapsWithin(out, {1})) return;
    const auto c84 = c.view<1>(1);
    const auto vtfsd = c.view<4>(2);
    const auto trnshr = c.view<3>(3);
    const std::int64_t margins = n(3);
    out.rows({2, 1, 1}, [&](std::int32_t i, std::int32_t r, std::int32_t s) {
        const float w = c84(i) * trnshr(i, r, s);
        for (std::int32_t k = 1; k <= margins; ++k) {
            if constexpr (Sign < 0)
                out.put(-(w * vtfsd(k, i, r, s)), mp(1, k));
            else
                out.put(w * vtfsd(k, i, r, s), k);
        }
    });
}

// ---- The drivers ----------------------------------------------------------------------

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubsetUse;

constexpr EquationRow kM00012[] = {
    equation("govu", 244, 3),
    routine(372, 5, "pm", &governmentBudget<Source::market>, {34, 35, 63}),
    routine(373, 8, "pim", &governmentBudget<Source::imported>, {34, 35, 63}),
    constantEntry(374, 30),
    constantEntry(375, 34),
    constantEntry(376, 35),

    equation("ghhlddom", 253, 8),
    constantEntry(377, 4),
    mergingRoutine(378, 5, "pm", &householdGovernment<Source::market>, {34, 35, 56, 63}),
    mergingRoutine(379, 8, "pim", &householdGovernment<Source::imported>, {34, 35, 56, 63}),
    constantEntry(380, 30),
    constantEntry(381, 35),

    equation("tgcratio", 254, 9),
    simple(382, 4, 39, {2, 1}),
    routine(383, 5, "pm", &overGoods<PerGood::plainOnMarket>, {177}),
    simple(384, 8, 178, {2, 1}),
    simple(385, 29, 41, {1}),
    simple(386, 30, 179, {1}),
    simple(387, 35, 179, {1}),
    routine(388, 44, "del_taxrgc", &incomeTimes100, {38}),

    equation("phhldindex", 0, 10),
    constantEntry(389, 36),
    simple(390, 56, 60, {2, 1}),

    equation("privateu", 0, 11),
    constantEntry(391, 30),
    constantEntry(392, 36),
    constantEntry(393, 38),
    simple(394, 39, 62, {1}),

    equation("utilelaspriv", 0, 12),
    simple(395, 30, 190, {1}),
    constantEntry(396, 37),
    simple(397, 38, 191, {1}),
    simple(398, 56, 192, {2, 1}),

    equation("tpdshift", 0, 14),
    constantEntry(399, 58),
    constantEntry(400, 60),

    equation("tpmshift", 0, 16),
    constantEntry(401, 58),
    constantEntry(402, 62),

    equation("tpcratio", 284, 18),
    routine(403, 5, "pm", &overGoods<PerGood::negatedOnMarket>, {42}),
    routine(404, 8, "pim", &overGoods<PerGood::importTax>, {43, 56}),
    simple(405, 10, 42, {2, 1}),
    simple(406, 29, 44, {1}),
    simple(407, 30, 197, {1}),
    simple(408, 38, 198, {1}),
    routine(409, 45, "del_taxrpc", &incomeTimes100, {38}),
    simple(410, 56, 199, {2, 1}),
    simple(411, 60, 13, {2, 1}),
    routine(412, 62, "atpm", &overGoods<PerGood::privateTax>, {15, 43, 56}),

    equation("pcomprice", 287, 19),
    routine(413, 5, "pm", &perGoodRow<PerRow::complementOnMarket>, {70}),
    simple(414, 8, 70, {2, 1}),
    constantEntry(415, 56),
    routine(416, 60, "atpd", &perGoodRow<PerRow::complementOnOwn>, {70}),
    simple(417, 62, 70, {2, 1}),

    equation("phhlddom", 288, 20),
    routine(418, 5, "pm", &perGoodRow<PerRow::weightOnMarket>, {56}),
    constantEntry(419, 10),
    routine(420, 30, "pop", &perGoodRow<PerRow::elasticityLess1>, {68}),
    simple(421, 38, 68, {2, 1}),
    mergingRoutine(422, 56, "pp", &householdPrices, {56, 69}),
    simple(423, 60, 56, {2}),
};

constexpr EquationRow kM00013[] = {
    equation("tiuratio", 320, 29),
    routine(424, 5, "pm", &overGoods<PerGood::plainOnMarket>, {231}),
    simple(425, 8, 232, {2, 1}),
    routine(426, 13, "ps", &overSectors<1, Indexed::bySector>, {233}),
    routine(427, 14, "qo", &overSectors<1, Indexed::bySector>, {234}),
    simple(428, 18, 45, {2, 7, 1}),
    simple(429, 29, 47, {1}),
    routine(430, 46, "del_taxriu", &incomeTimes100, {38}),
    simple(431, 72, 235, {7, 1}),
    simple(432, 73, 236, {1}),
    simple(433, 74, 235, {7, 1}),
    simple(434, 78, 237, {2, 1}),
    simple(435, 79, 235, {7, 1}),
    simple(436, 80, 236, {1}),
    routine(437, 81, "afall", &firmsTax<FirmsTax::shifter>, {46, 71}),
    routine(438, 82, "tfd", &firmsTax<FirmsTax::domestic>, {19, 46, 56, 71, 72}),
    routine(439, 83, "tfm", &firmsTax<FirmsTax::imported>, {20, 46, 56, 71, 72}),

    equation("inddom", 325, 32),
    routine(440, 5, "pm", &industryDemand<IndValue::marketShare, IndColumn::market>, {56, 71, 72}),
    routine(441, 8, "pim", &industryDemand<IndValue::importShare, IndColumn::imported>, {56, 71, 72}),
    routine(442, 13, "ps", &industryDemand<IndValue::sectorPrice, IndColumn::supply>, {71}),
    routine(443, 14, "qo", &industryDemand<IndValue::output, IndColumn::supply>, {}),
    constantEntry(444, 18),
    routine(445, 72, "aosec", &industryDemand<IndValue::shifter, IndColumn::sector>, {71}),
    routine(446, 73, "aoreg", &industryDemand<IndValue::shifter, IndColumn::region>, {71}),
    routine(447, 74, "aoall", &industryDemand<IndValue::shifter, IndColumn::sectorRegion>, {71}),
    routine(448, 78, "afcom", &industryDemand<IndValue::shifter, IndColumn::good>, {71}),
    routine(449, 79, "afsec", &industryDemand<IndValue::shifter, IndColumn::sector>, {71}),
    routine(450, 80, "afreg", &industryDemand<IndValue::shifter, IndColumn::region>, {71}),
    routine(451, 81, "afall", &industryDemand<IndValue::shifter, IndColumn::own>, {71}),
    routine(452, 82, "tfd", &industryDemand<IndValue::marketShare, IndColumn::own>, {56, 71, 72}),
    routine(453, 83, "tfm", &industryDemand<IndValue::importShare, IndColumn::own>, {56, 71, 72}),

    equation("mpfactprice", 327, 33),
    routine(454, 5, "pm", &factorPriceLink<11, -1, Link::market>, {}),
    routine(455, 15, "pfe", &factorPriceLink<11, 1, Link::factor>, {}),
    routine(456, 84, "tf", &factorPriceLink<11, -1, Link::factor>, {}),

    equation("spfactprice", 328, 34),
    routine(457, 15, "pfe", &factorPriceLink<10, 1, Link::factor>, {}),
    constantEntry(458, 21),
    routine(459, 84, "tf", &factorPriceLink<10, -1, Link::factor>, {}),

    equation("tfuratio", 342, 37),
    routine(460, 5, "pm", &endowmentsRestOnMarket, {272}),
    routine(461, 13, "ps", &overSectors<1, Indexed::bySector>, {273}),
    routine(462, 14, "qo", &overSectors<1, Indexed::bySector>, {274}),
    mergingRoutine(463, 15, "pfe", &endowmentPrices, {48, 76, 275}),
    routine(464, 21, "pmes", &endowmentsInUse, {48}),
    simple(465, 29, 49, {1}),
    routine(466, 47, "del_taxrfu", &incomeTimes100, {38}),
    simple(467, 72, 276, {7, 1}),
    simple(468, 73, 277, {1}),
    simple(469, 74, 276, {7, 1}),
    simple(470, 75, 276, {7, 1}),
    simple(471, 76, 277, {1}),
    mergingRoutine(472, 84, "tf", &endowmentTaxes, {30}),
    mergingRoutine(473, 85, "afecom", &endowmentCommon, {278, 279, 280}),
    simple(474, 86, 281, {7, 1}),
    simple(475, 87, 282, {1}),
    mergingRoutine(476, 88, "afeall", &endowmentTechnology, {48, 76, 283}),
};

constexpr EquationRow kM00014[] = {
    equation("outputprices", 346, 39),
    routine(477, 5, "pm", &sectorConstant<-1>, {}),
    routine(478, 13, "ps", &sectorConstant<1>, {}),
    routine(479, 40, "to", &outputTaxPrices, {}),

    equation("toutratio", 347, 40),
    routine(480, 5, "pm", &overSectors<-1, Indexed::byCommodity>, {50}),
    routine(481, 14, "qo", &overSectors<-1, Indexed::byCommodity>, {50}),
    simple(482, 29, 51, {1}),
    routine(483, 40, "to", &outputTaxPowers, {31}),
    routine(484, 48, "del_taxrout", &incomeTimes100, {38}),

    equation("zeroprofits", 351, 41),
    routine(485, 5, "pm", &goodsCost<CostValue::domestic, CostColumn::market>, {72, 77}),
    routine(486, 8, "pim", &goodsCost<CostValue::imported, CostColumn::imported>, {72, 77}),
    routine(487, 13, "ps", &sectorConstant<1>, {}),
    routine(488, 15, "pfe", &endowmentsCost<-1, true>, {77}),
    constantEntry(489, 72),
    constantEntry(490, 73),
    constantEntry(491, 74),
    simple(492, 75, 207, {7, 1}),
    simple(493, 76, 207, {7, 1}),
    routine(494, 78, "afcom", &goodsCost<CostValue::plain, CostColumn::good>, {77}),
    simple(495, 79, 212, {7, 1}),
    simple(496, 80, 212, {7, 1}),
    routine(497, 81, "afall", &goodsCost<CostValue::plain, CostColumn::own>, {77}),
    routine(498, 82, "tfd", &goodsCost<CostValue::domestic, CostColumn::own>, {72, 77}),
    routine(499, 83, "tfm", &goodsCost<CostValue::imported, CostColumn::own>, {72, 77}),
    routine(500, 85, "afecom", &endowmentsCost<1, false>, {77}),
    simple(501, 86, 265, {7, 1}),
    simple(502, 87, 265, {7, 1}),
    routine(503, 88, "afeall", &endowmentsCost<1, true>, {77}),
    constantEntry(504, 89),

    equation("kapsvces", 358, 42),
    routine(505, 14, "qo", &capitalServices, {31}),
    constantEntry(506, 95),

    equation("kaprental", 359, 43),
    routine(507, 13, "ps", &capitalServices, {31}),
    constantEntry(508, 90),

    equation("capgoods", 360, 44),
    routine(509, 14, "qo", &capitalGoods, {31, 57}),
    constantEntry(510, 94),

    equation("prcgoods", 361, 45),
    routine(511, 13, "ps", &capitalGoods, {31, 57}),
    constantEntry(512, 23),

    equation("kbeginning", 0, 46),
    constantEntry(513, 22),
    constantEntry(514, 95),

    equation("kend", 368, 47),
    routine(515, 22, "kb", &capitalEnd, {79}),
    constantEntry(516, 91),
    simple(517, 94, 79, {1}),

    equation("rorcurrent", 0, 48),
    simple(518, 23, 80, {1}),
    simple(519, 90, 80, {1}),
    constantEntry(520, 93),

    equation("rorexpected", 0, 49),
    simple(521, 22, 81, {1}),
    simple(522, 91, 81, {1}),
    constantEntry(523, 92),
    constantEntry(524, 93),

    equation("baldwin", 376, 50),
    routine(525, 14, "qo", &capitalConstant, {}),
    constantEntry(526, 94),
    constantEntry(527, 96),
};

constexpr EquationRow kM00015[] = {
    equation("rorglobal", 381, 51),
    routine(528, 22, "kb", &globalRate<Rate::capital>, {24, 58, 82}),
    routine(529, 42, "globalcgds", &globalRate<Rate::globalCgds>, {82}),
    routine(530, 92, "rore", &globalRate<Rate::expected>, {82}),
    routine(531, 94, "qcgds", &globalRate<Rate::investment>, {57, 58, 82}),
    routine(532, 97, "rorg", &globalRate<Rate::global>, {82}),
    constantEntry(533, 98),

    equation("globalinv", 382, 52),
    routine(534, 22, "kb", &globalInvestment<Global::capital>, {24, 59, 82}),
    routine(535, 42, "globalcgds", &globalInvestment<Global::globalCgds>, {82}),
    routine(536, 92, "rore", &globalInvestment<Global::expected>, {58, 59, 82}),
    routine(537, 94, "qcgds", &globalInvestment<Global::investment>, {57, 59, 82}),
    routine(538, 97, "rorg", &globalInvestment<Global::rate>, {82}),

    equation("pricgds", 383, 53),
    routine(539, 23, "pcgds", &investmentPrice, {58, 59}),
    constantEntry(540, 43),

    equation("saveprice", 385, 54),
    constantEntry(541, 1),
    mergingRoutine(542, 23, "pcgds", &savingPrice, {8, 58, 59}),
    constantEntry(543, 99),

    equation("texpratio", 389, 56),
    routine(544, 5, "pm", &overGoods<PerGood::plainOnMarket>, {335}),
    simple(545, 25, 52, {2, 1, 1}),
    simple(546, 29, 53, {1}),
    routine(547, 49, "del_taxrexp", &incomeTimes100, {38}),
    simple(548, 100, 336, {2, 1}),
    routine(549, 101, "txs", &exportTaxRoutes, {28, 52}),

    equation("dpriceimp", 395, 58),
    routine(550, 5, "pm", &importPrice<-1, ImportColumn::market>, {83, 96}),
    constantEntry(551, 8),
    simple(552, 71, 83, {2, 1, 1}),
    routine(553, 100, "tx", &importPrice<1, ImportColumn::source>, {83, 96}),
    routine(554, 101, "txs", &importPrice<1, ImportColumn::route>, {83, 96}),
    simple(555, 102, 355, {2, 1}),
    simple(556, 103, 83, {2, 1, 1}),
    routine(557, 107, "atm", &importMargins, {369}),
    simple(558, 108, 370, {2, 1}),
    routine(559, 109, "ats", &importPrice<1, ImportColumn::region>, {83, 360}),
    simple(560, 110, 370, {2, 1}),
    simple(561, 114, 371, {3, 2, 1}),

    equation("pricetgt", 397, 59),
    routine(562, 5, "pm", &goodConstant, {}),
    constantEntry(563, 8),
    constantEntry(564, 104),

    equation("importdemand", 400, 60),
    routine(565, 5, "pm", &importDemand<1, DemandColumn::market>, {84, 96}),
    simple(566, 8, 84, {2}),
    constantEntry(567, 25),
    constantEntry(568, 41),
    routine(569, 71, "ams", &importShift, {84}),
    routine(570, 100, "tx", &importDemand<-1, DemandColumn::source>, {84, 96}),
    routine(571, 101, "txs", &importDemand<-1, DemandColumn::own>, {84, 96}),
    simple(572, 102, 84, {2}),
    simple(573, 103, 84, {2}),
    routine(574, 107, "atm", &importTransport<-1>, {84, 94, 97}),
    routine(575, 108, "atf", &importDemand<-1, DemandColumn::good>, {84, 360}),
    routine(576, 109, "ats", &importDemand<-1, DemandColumn::origin>, {84, 360}),
    routine(577, 110, "atd", &importDemand<-1, DemandColumn::destination>, {84, 360}),
    routine(578, 114, "pt", &importTransport<1>, {84, 94, 97}),
};

// The subsets the routines map through, with the sets they were written
// for: margin goods into traded goods (1), traded goods into sectors (3),
// capital goods into sectors (4), endowments into demanded inputs (5),
// traded goods into demanded inputs (6), demanded inputs into commodities
// (7), sectors into commodities (9), the endowments in use, not in use and
// capital into the endowments (10, 11, 12).
constexpr SubsetUse kM00012Subsets[] = {{3, 2, 7}, {9, 7, 9}};
constexpr SubsetUse kM00013Subsets[] = {{3, 2, 7}, {5, 6, 8}, {7, 8, 9}, {9, 7, 9}, {10, 10, 6}, {11, 11, 6}};
constexpr SubsetUse kM00014Subsets[] = {{3, 2, 7}, {4, 5, 7}, {5, 6, 8}, {6, 2, 8},
                                        {7, 8, 9}, {9, 7, 9}, {12, 12, 6}};
constexpr SubsetUse kM00015Subsets[] = {{1, 3, 2}, {3, 2, 7}, {9, 7, 9}};

}  // namespace

const driver::EquationDriver& m00012Table()
{
    static const driver::EquationDriver d{"M00012", kM00012, kM00012Subsets};
    return d;
}

const driver::EquationDriver& m00013Table()
{
    static const driver::EquationDriver d{"M00013", kM00013, kM00013Subsets};
    return d;
}

const driver::EquationDriver& m00014Table()
{
    static const driver::EquationDriver d{"M00014", kM00014, kM00014Subsets};
    return d;
}

const driver::EquationDriver& m00015Table()
{
    static const driver::EquationDriver d{"M00015", kM00015, kM00015Subsets};
    return d;
}

}  // namespace tessaly
