// korvane's equation drivers m00019 and m00020 and their submatrix routines:
// the trade balances, the links between the stage prices of the sourced
// demands and their market prices, the tax budget of the firms, and the
// first four output and tax-share equations of the sector groups.
//
// Each routine is an instance of a family below: the family is the loop
// nest and the value of its entries, the instance its row of the driver's
// table (submatrix number, variable, arrays passed in increasing number).
// Values are single precision, formed in the grouping written; a leading
// minus negates the whole value that follows it.
#include "programs/korvane/equations.hpp"

#include <cstdint>
#include <string>

#include "driver/gensubmatrix.hpp"
#include "programs/korvane/equationkit.hpp"
#include "services/arith.hpp"

namespace korvane {

namespace {

using driver::SetView;
using driver::SubmatrixCall;
using driver::SubmatrixRows;
using eqkit::commodityOfGood;
using eqkit::differences;
using eqkit::fixedIn;
using eqkit::Group;
using eqkit::kGroupSet;
using eqkit::mp;
using eqkit::n;
using eqkit::sector;
using eqkit::Sourced;
using eqkit::sourcedAgents;
using eqkit::sourcedDemand;
using eqkit::sourcedMarketPrice;
using eqkit::Sourcing;
using eqkit::sourcedStagePrices;
using eqkit::storedView;
using eqkit::shareEndowments;
using eqkit::shareInputA;
using eqkit::shareOfTax;
using eqkit::shareOutputA;
using eqkit::shareRow;
using eqkit::ShareRow;
using eqkit::shareSector;
using eqkit::shareStagePrices;
using eqkit::taxOfShare;
using eqkit::taxRow;
using eqkit::TaxRow;
using eqkit::who;

// ---- Shared pieces ----------------------------------------------------------------

// Every position subset `subset` maps its `small` set's elements to lies
// within `set`: checked once per call before the rows of a routine that
// takes a mapped position as a column's last argument.
bool mapsWithin(SubmatrixRows& out, std::int32_t subset, std::int32_t small, std::int32_t set)
{
    const std::int64_t count = n(small);
    const std::int64_t big = n(set);
    for (std::int32_t x = 1; x <= count; ++x) {
        const std::int32_t p = mp(subset, x);
        if (p < 1 || p > big) {
            out.internal("E-" + who(out) + ": subset " + std::to_string(subset) + " maps element " +
                         std::to_string(x) + " outside set " + std::to_string(set));
            return false;
        }
    }
    return true;
}

// q - 1 for a position q of the stages: formed directly within the range
// the generated code trusts, else through the overflow test, which gives 1
// and sets the integer-overflow flag that the check after calculating
// reports.
std::int32_t previous(std::int32_t q)
{
    constexpr std::int32_t kTrusted = 1000000000;
    return q >= -kTrusted && q <= kTrusted ? q - 1 : services::zvintop("-", q, 1);
}

// ---- m00019: trade balances ---------------------------------------------------------

// The flow of (j, i) over (set 3, set 1) in percent on the diagonal:
// A(j, i) / 100, a division, negated after it for Sign -1.
template <int Sign>
void flowPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = out.components({3, 1});
    out.rows({3, 1}, [&](std::int32_t j, std::int32_t i) {
        const float q = a(j, i) / 100.0f;
        out.put(Sign < 0 ? -q : q, col(j, i));
    });
}

// The same for the regional totals over set 1.
template <int Sign>
void regionPercent(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<1>(1);
    out.rows({1}, [&](std::int32_t i) {
        const float q = a(i) / 100.0f;
        out.put(Sign < 0 ? -q : q, i);
    });
}

// ---- m00019: stage prices ---------------------------------------------------------------

// Rows (s, n, p) over (First, set 8, set 1); the entry Value on the column
// (s, n, p, P_Fixed(1)) of a variable over (First, set 8, set 1, Last).
template <std::int32_t First, std::int32_t Fixed, std::int32_t Last, int Value>
void onFixedStage(SubmatrixCall&, SubmatrixRows& out)
{
    std::int32_t e = 0;
    if (!fixedIn(out, Fixed, Last, e)) return;
    const auto col = out.components({First, 8, 1, Last});
    out.rows({First, 8, 1}, [&](std::int32_t s, std::int32_t g, std::int32_t p) {
        out.putConst(static_cast<float>(Value), col(s, g, p, e));
    });
}

// spfactprice2, pmesx: 1 on the stage map_18(q) of the row's stage q, then
// -1 on the same stage of set 18 (l = q, positions compared), merged; the
// other stages give +0.
void stagePriceLink(SubmatrixCall&, SubmatrixRows& out)
{
    if (!mapsWithin(out, 18, 17, 18)) return;
    const auto col = out.components({7, 8, 1, 18});
    const std::int64_t stages = n(18);
    out.rows({7, 8, 1, 17}, [&](std::int32_t s, std::int32_t g, std::int32_t p, std::int32_t q) {
        out.putConst(1.0f, col(s, g, p, mp(18, q)));
        for (std::int32_t l = 1; l <= stages; ++l) out.merge(l == q ? -1.0f : 0.0f, col(s, g, p, l));
    });
}

// spfactprice2, tfsub: -S(n, p, q), S the sum over the stages of set 18
// from 0 of A(n, p, q) x B(n, p, q) for the one stage l = q (0 when q is
// past set 18); the rows of every s share a column (s, p, q).
void stageSubsidy(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto col = out.components({7, 1, 17});
    const std::int64_t stages = n(18);
    out.rows({7, 8, 1, 17}, [&](std::int32_t s, std::int32_t g, std::int32_t p, std::int32_t q) {
        float sum = 0.0f;
        for (std::int32_t l = 1; l <= stages; ++l)
            if (l == q) sum = sum + a(g, p, q) * b(g, p, q);
        out.put(-sum, col(s, p, q));
    });
}

// spfactprice3a/3b: rows (t, s, p) over (set 7, group, set 1); Value on
// pmest(t, sector(s), p), or with Fixed on pmesx(t, sector(s), p, P_Fixed(1)).
template <Group G, int Value, std::int32_t Fixed = 0>
void groupStagePrice(SubmatrixCall&, SubmatrixRows& out)
{
    std::int32_t e = 0;
    if constexpr (Fixed != 0) {
        if (!fixedIn(out, Fixed, 18, e)) return;
    }
    const auto col3 = out.components({7, 8, 1});
    const auto col4 = out.components({7, 8, 1, 18});
    out.rows({7, kGroupSet<G>, 1}, [&](std::int32_t t, std::int32_t s, std::int32_t p) {
        const std::int32_t g = sector<G>(s);
        out.putConst(static_cast<float>(Value), Fixed != 0 ? col4(t, g, p, e) : col3(t, g, p));
    });
}

// ---- m00019: demand prices ------------------------------------------------------------------

// dmnddprice1, pm: 1 on pm(map_10(map_4(t)), p) in every row (t, n, p).
void marketPrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = out.components({10, 1});
    out.rows({3, 8, 1}, [&](std::int32_t t, std::int32_t, std::int32_t p) {
        out.putConst(1.0f, col(commodityOfGood(t), p));
    });
}

// The column of the first stage's price: pm(map_10(map_4(t)), p) for the
// domestic demands, pim(t, p) for the imported ones.
enum class Source : char { domestic, imported };

// dmnddprice2a/2b and dmndiprices2a/2b, pm or pim: -1 at the first stage
// (q = 1), else 0, in rows (t, s, p, q) over (set 3, group, set 1, set 17).
template <Source K, Group G>
void firstStagePrice(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = K == Source::domestic ? out.components({10, 1}) : out.components({3, 1});
    out.rows({3, kGroupSet<G>, 1, 17}, [&](std::int32_t t, std::int32_t, std::int32_t p, std::int32_t q) {
        const std::int32_t first = K == Source::domestic ? commodityOfGood(t) : t;
        out.put(q == 1 ? -1.0f : 0.0f, col(first, p));
    });
}

// dmnddprice2a/2b and dmndiprices2a/2b, pmx or pimx: with m = sector(s),
// 1 on (t, m, p, q), then over the stages l of set 17 -1 on l = q - 1 for
// q >= 2 (the negation of 0 elsewhere, a -0), and +0 everywhere for q = 1;
// merged.
template <Group G>
void stageLag(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = out.components({3, 8, 1, 17});
    const std::int64_t stages = n(17);
    out.rows({3, kGroupSet<G>, 1, 17}, [&](std::int32_t t, std::int32_t s, std::int32_t p, std::int32_t q) {
        const std::int32_t m = sector<G>(s);
        out.putConst(1.0f, col(t, m, p, q));
        if (q >= 2) {
            const std::int32_t before = previous(q);
            for (std::int32_t l = 1; l <= stages; ++l) out.merge(-(l == before ? 1.0f : 0.0f), col(t, m, p, l));
        } else {
            for (std::int32_t l = 1; l <= stages; ++l) out.merge(0.0f, col(t, m, p, l));
        }
    });
}

// dmnddprice1 pmx and dmndiprices1 pimx: -1 on (t, n, p, P_40(1)).
constexpr auto demandOnFirstStage = &onFixedStage<3, 40, 17, -1>;

// dmnddprice2a and dmndiprices2a, tfdsub or tfmsub: -(A(m, p, q) x
// B(m, p, q)) on (t, p, q), m = map_4(map_12(s)).
void stageTaxProduct(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<3>(1);
    const auto b = c.view<3>(2);
    const auto col = out.components({3, 1, 17});
    out.rows({3, 12, 1, 17}, [&](std::int32_t t, std::int32_t s, std::int32_t p, std::int32_t q) {
        const std::int32_t m = sector<Group::traded12>(s);
        out.put(-(a(m, p, q) * b(m, p, q)), col(t, p, q));
    });
}

// ---- m00019: taxbuget -----------------------------------------------------------------------

// The row (s, n, p)'s values of the firms' purchases: A = D_EVFA x VFM and
// B = D_EVFA x VFMT, at (s, n, p).  The arrays are passed with VFM first
// and D_EVFA and VFMT the last two.
struct TaxBase {
    float a;
    float b;
};
template <class V>
TaxBase taxBase(const V& vfm, const V& devfa, const V& vfmt, std::int32_t s, std::int32_t g, std::int32_t p)
{
    return {devfa(s, g, p) * vfm(s, g, p), devfa(s, g, p) * vfmt(s, g, p)};
}

// The column of a taxbuget entry on a variable of the sectors: qo(map_10(n),
// p) or one over (set 8, set 1).
enum class Over : char { output, sectors };

// taxbuget, qo / ao / ava: Sign x (A - B) on (map_10(n), p) or (n, p);
// Sign -1 negates the difference.  Arrays VFM, D_EVFA, VFMT.
template <Over O, int Sign>
void taxBudget(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfm = c.view<3>(1);
    const auto devfa = c.view<3>(2);
    const auto vfmt = c.view<3>(3);
    const auto col = O == Over::output ? out.components({10, 1}) : out.components({8, 1});
    out.rows({7, 8, 1}, [&](std::int32_t s, std::int32_t g, std::int32_t p) {
        const TaxBase t = taxBase(vfm, devfa, vfmt, s, g, p);
        const float d = t.a - t.b;
        out.put(Sign < 0 ? -d : d, col(O == Over::output ? mp(10, g) : g, p));
    });
}

// taxbuget, pinp: -((A - B) x ESUBT(n)) on (n, p).  Arrays VFM, ESUBT,
// D_EVFA, VFMT.
void taxBudgetInput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfm = c.view<3>(1);
    const auto esubt = c.view<1>(2);
    const auto devfa = c.view<3>(3);
    const auto vfmt = c.view<3>(4);
    const auto col = out.components({8, 1});
    out.rows({7, 8, 1}, [&](std::int32_t s, std::int32_t g, std::int32_t p) {
        const TaxBase t = taxBase(vfm, devfa, vfmt, s, g, p);
        out.put(-((t.a - t.b) * esubt(g)), col(g, p));
    });
}

// taxbuget, pfe (Factor false) and afe (true): over the endowments l of
// set 7 on (l, n, p), with v = SVA(l, n, p), T = (A - B) x ESUBT(n),
// A' = A x ESUBVA(n), B' = B x ESUBVA(n) formed once per row:
//   pfe  T x v - (v x A' - v x B'),     then on (s, n, p)  -(B' - A');
//   afe  -(T x v) - (v x B' - v x A'),  then on (s, n, p)  -(A x E - B x E),
//        E = ESUBVA(n) - 1;
// the row's own column merged into the first part.  Arrays VFM, ESUBVA,
// ESUBT, SVA, D_EVFA, VFMT.
template <bool Factor>
void taxBudgetEndowment(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfm = c.view<3>(1);
    const auto esubva = c.view<1>(2);
    const auto esubt = c.view<1>(3);
    const auto sva = c.view<3>(4);
    const auto devfa = c.view<3>(5);
    const auto vfmt = c.view<3>(6);
    const auto col = out.components({7, 8, 1});
    const std::int64_t endowments = n(7);
    out.rows({7, 8, 1}, [&](std::int32_t s, std::int32_t g, std::int32_t p) {
        const TaxBase t = taxBase(vfm, devfa, vfmt, s, g, p);
        const float T = (t.a - t.b) * esubt(g);
        const float a1 = t.a * esubva(g);
        const float b1 = t.b * esubva(g);
        for (std::int32_t l = 1; l <= endowments; ++l) {
            const float v = sva(l, g, p);
            out.put(Factor ? -(T * v) - (v * b1 - v * a1) : T * v - (v * a1 - v * b1), col(l, g, p));
        }
        if constexpr (Factor) {
            const float e = esubva(g) - 1.0f;
            out.merge(-(t.a * e - t.b * e), col(s, g, p));
        } else {
            out.merge(-(b1 - a1), col(s, g, p));
        }
    });
}

// ---- m00019 and m00020: links of the sourced taxes ----------------------------------------------

// linktfdtfm/lintfdtfm, tfdsct or tfmsct: -1 on (map_21(k), map_4(map_12(s)),
// map_1(g)) in rows (k, s, g) over (set 21, set 12, set 2).
void sectorTaxLink(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = out.components({3, 8, 1});
    out.rows({21, 12, 2}, [&](std::int32_t k, std::int32_t s, std::int32_t g) {
        out.putConst(-1.0f, col(mp(21, k), sector<Group::traded12>(s), mp(1, g)));
    });
}

// linktfdtfm2/lintfdtfm2, tfdsub or tfmsub: -1 on (map_21(k), map_1(j), i)
// in rows (k, j, i) over (set 21, set 2, set 17).
void stageTaxLink(SubmatrixCall&, SubmatrixRows& out)
{
    const auto col = out.components({3, 1, 17});
    out.rows({21, 2, 17}, [&](std::int32_t k, std::int32_t j, std::int32_t i) {
        out.putConst(-1.0f, col(mp(21, k), mp(1, j), i));
    });
}

// ---- m00020: o_powerotp, rows i over set 2, entries over k of set 12 -------------------------------

// qo (Plus true) and pm: SH_OTP(i) x VOM(map_10(g), map_1(i)), plus
// C00265(k, i) for qo, on (map_10(g), map_1(i)), g = map_4(map_12(k)).
// The share's ordinary change x144 enters with 100 x the sum of VOM, so
// the exact linearisation of SH_OTP = N / VOM-sum takes the share times
// VOM here; the model writes (SH_OTP x 100) x VOM, a hundred times the
// terms it balances (docs/MODEL-NOTES.md).  Arrays VOM, SH_OTP (and
// C00265).
template <bool Plus>
void otpOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto shotp = c.view<1>(2);
    const auto c265 = [&] {
        if constexpr (Plus)
            return c.view<2>(3);
        else
            return 0;
    }();
    const auto col = out.components({10, 1});
    const std::int64_t sectors = n(12);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t v = mp(10, sector<Group::traded12>(k));
            const float share = shotp(i) * vom(v, r);
            if constexpr (Plus)
                out.put(share + c265(k, i), col(v, r));
            else
                out.put(share, col(v, r));
        }
    });
}

// pmest: -VFMT(map_28(m), g, r) on (map_28(m), g, r), k over set 12, m over
// set 28.
void otpStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vfmt = c.view<3>(1);
    const auto col = out.components({7, 8, 1});
    const std::int64_t sectors = n(12);
    const std::int64_t endowments = n(28);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t g = sector<Group::traded12>(k);
            for (std::int32_t m = 1; m <= endowments; ++m) {
                const std::int32_t f = mp(28, m);
                out.put(-vfmt(f, g, r), col(f, g, r));
            }
        }
    });
}

// pmesx: VFMX(map_28(m), g, r, P_39(1)) on the same column of pmesx.
void otpStagePricesX(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t e = 0;
    if (!fixedIn(out, 39, 18, e)) return;
    const auto vfmx = c.view<4>(1);
    const auto col = out.components({7, 8, 1, 18});
    const std::int64_t sectors = n(12);
    const std::int64_t endowments = n(28);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t g = sector<Group::traded12>(k);
            for (std::int32_t m = 1; m <= endowments; ++m) {
                const std::int32_t f = mp(28, m);
                out.put(vfmx(f, g, r, e), col(f, g, r, e));
            }
        }
    });
}

// pinp (Esubt true): C00265(k, i) x ESUBT(g); ao and ava: -C00265(k, i);
// on (g, map_1(i)).  Arrays (ESUBT,) C00265.
template <bool Esubt>
void otpSectors(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = [&] {
        if constexpr (Esubt)
            return c.view<1>(1);
        else
            return 0;
    }();
    const auto c265 = c.view<2>(Esubt ? 2 : 1);
    const auto col = out.components({8, 1});
    const std::int64_t sectors = n(12);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t g = sector<Group::traded12>(k);
            if constexpr (Esubt)
                out.put(c265(k, i) * esubt(g), col(g, r));
            else
                out.put(-c265(k, i), col(g, r));
        }
    });
}

// pfe (Factor false) and afe: term 1 over k of set 12 and l of set 7 on
// (l, g, r), term 2 over k and m of set 28 on c3 = (map_28(m), g, r) with
// c4 = (c3, P_39(1)), merged into term 1:
//   pfe  C00266(l, k, i) - ((C00265(k, i) x ESUBT(g)) x SVA(l, g, r));
//        -(((D_EVFA(c3) x VFMX(c4)) x ESUBVA(g)) - (ESUBVA(g) x (D_EVFA(c3) x VFMT(c3))))
//   afe  ((C00265(k, i) x ESUBT(g)) x SVA(l, g, r)) + C00267(l, k, i);
//        -(((D_EVFA(c3) x VFMT(c3)) x f) - ((D_EVFA(c3) x VFMX(c4)) x f)),
//        f = ESUBVA(g) - 1 once per k.
// Arrays ESUBVA, ESUBT, SVA, D_EVFA, VFMT, VFMX, C00265, C00266 or C00267.
template <bool Factor>
void otpEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t e = 0;
    if (!fixedIn(out, 39, 18, e)) return;
    const auto esubva = c.view<1>(1);
    const auto esubt = c.view<1>(2);
    const auto sva = c.view<3>(3);
    const auto devfa = c.view<3>(4);
    const auto vfmt = c.view<3>(5);
    const auto vfmx = c.view<4>(6);
    const auto c265 = c.view<2>(7);
    const auto own = c.view<3>(8);
    const auto col = out.components({7, 8, 1});
    const std::int64_t sectors = n(12);
    const std::int64_t all = n(7);
    const std::int64_t endowments = n(28);
    out.rows({2}, [&](std::int32_t i) {
        const std::int32_t r = mp(1, i);
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t g = sector<Group::traded12>(k);
            for (std::int32_t l = 1; l <= all; ++l) {
                const float w = (c265(k, i) * esubt(g)) * sva(l, g, r);
                out.put(Factor ? w + own(l, k, i) : own(l, k, i) - w, col(l, g, r));
            }
        }
        for (std::int32_t k = 1; k <= sectors; ++k) {
            const std::int32_t g = sector<Group::traded12>(k);
            const float f = esubva(g) - 1.0f;
            for (std::int32_t m = 1; m <= endowments; ++m) {
                const std::int32_t p = mp(28, m);
                const float dx = devfa(p, g, r) * vfmx(p, g, r, e);
                const float dt = devfa(p, g, r) * vfmt(p, g, r);
                out.merge(Factor ? -((dt * f) - (dx * f)) : -((dx * esubva(g)) - (esubva(g) * dt)), col(p, g, r));
            }
        }
    });
}

// ---- m00020: c_po_tax_sct, rows (j, i) over (set 3, set 2) ---------------------------------------

// The columns of the single-entry blocks of a row (j, i).
enum class Column : char {
    output,      // (v, r) of qo, ps or pm
    sector,      // (g, r) of pinp, ao or ava
};

// One entry per row from array 1: Sign x A(j, i) on the block's column, or
// with Mapped Sign x A(v, r) (ps).
template <Column C, int Sign, bool Mapped = false>
void taxShareEntry(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto col = C == Column::output ? out.components({10, 1}) : out.components({8, 1});
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        const float x = Mapped ? a(t.v, t.r) : a(j, i);
        const std::int64_t at = C == Column::output ? col(t.v, t.r) : col(t.g, t.r);
        out.put(Sign < 0 ? -x : x, at);
    });
}

// qo: the change of PO_TAX_SCT x VOM = VOTAX_SCT + VOM in qo, on (v, r):
//   SUM(m in set 21: ((-DI) - DD) x D_VFA(D)) + (T + C00268(j, i)), T the
//   sector tax's wedges over the current flows (eqkit::SectorTaxWedges):
//   PO_TAX_SCT x VOM - VOA by the power's formula, not by c00113, which
//   the run keeps at the base's power.
// Of the change 100 VOM del_potax_sct + (PO_TAX_SCT - 1) VOM (pm + qo)
// - 100 dVOTAX_SCT = 0 (see sourcedMarketPrice), qo takes (PO_TAX_SCT - 1)
// VOM from the left and -VOA + VOM from VOTAX_SCT's VOA - VOM: PO_TAX_SCT x
// VOM - VOA; the stages' differences and the endowments' (C00268) are
// C00292's.  C00292 itself, passed, holds (PO_TAX_SCT x 100) x VOM - (VOA -
// VOM) there instead, some 100 VOM too much, so the value is formed from
// C00292's own inputs, which the pass works out with it.  On a base whose
// flows all have their dummies at 1 it is zero but for rounding: scaling
// every quantity leaves the power as it is.
void taxShareOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t stage = 0;
    if (!fixedIn(out, 40, 17, stage)) return;
    SetView<float, 3> vdfa, vifa, dvfa;
    SetView<float, 2> c268;
    SetView<float, 4> vdfmx, vifmx;
    eqkit::SectorTaxWedges wedges;
    if (!storedView(c, out, 5, vdfa) || !storedView(c, out, 6, vifa) || !storedView(c, out, 87, dvfa) ||
        !storedView(c, out, 109, vdfmx) || !storedView(c, out, 110, vifmx) || !storedView(c, out, 268, c268) ||
        !wedges.load(c, out))
        return;
    const auto col = out.components({10, 1});
    const std::int64_t goods = n(21);
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        float total = 0.0f;
        for (std::int32_t m = 1; m <= goods; ++m) {
            const Sourcing s = differences(vdfa, vifa, vdfmx, vifmx, mp(21, m), t, stage);
            total = total + ((-s.di) - s.dd) * dvfa(s.c, t.g, t.r);
        }
        out.put(total + (wedges(t) + c268(j, i)), col(t.v, t.r));
    });
}

// del_potax_sct: VOM(v, r) x 100 on the row's own component.
void taxShareOfOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto col = out.components({3, 2});
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        out.put(vom(t.v, t.r) * 100.0f, col(j, i));
    });
}

// pfe (Factor false) and afe over the endowments l of set 7 on (l, g, r):
//   pfe  C00269(l, j, i) - (C00268(j, i) x ESUBT(g)) x SVA(l, g, r)
//   afe  (C00268(j, i) x ESUBT(g)) x SVA(l, g, r) + C00270(l, j, i)
// Arrays ESUBT, SVA, C00268, C00269 or C00270.
template <bool Factor>
void taxShareEndowments(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto esubt = c.view<1>(1);
    const auto sva = c.view<3>(2);
    const auto c268 = c.view<2>(3);
    const auto own = c.view<3>(4);
    const auto col = out.components({7, 8, 1});
    const std::int64_t endowments = n(7);
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        for (std::int32_t l = 1; l <= endowments; ++l) {
            const float w = (c268(j, i) * esubt(t.g)) * sva(l, t.g, t.r);
            out.put(Factor ? w + own(l, j, i) : own(l, j, i) - w, col(l, t.g, t.r));
        }
    });
}

// pmesx: -VFMX(l, g, r, P_38(1)) on (l, g, r, P_38(1)), l over set 7.
void taxShareStagePrices(SubmatrixCall& c, SubmatrixRows& out)
{
    std::int32_t s = 0;
    if (!fixedIn(out, 38, 18, s)) return;
    const auto vfmx = c.view<4>(1);
    const auto col = out.components({7, 8, 1, 18});
    const std::int64_t endowments = n(7);
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        for (std::int32_t l = 1; l <= endowments; ++l) out.put(-vfmx(l, t.g, t.r, s), col(l, t.g, t.r, s));
    });
}

// ---- m00020: c_poweroftaxsct, rows (j, i) over (set 3, set 2) -------------------------------------

// qo and pm: -((VOM(v, r) x PO_TAX_SCT(j, i)) - VOM(v, r)) on (v, r), VOM
// read once.  Arrays VOM, PO_TAX_SCT.
void taxPowerOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto vom = c.view<2>(1);
    const auto potax = c.view<2>(2);
    const auto col = out.components({10, 1});
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        const float x = vom(t.v, t.r);
        out.put(-((x * potax(j, i)) - x), col(t.v, t.r));
    });
}

// potax_sct: -(VOM(v, r) x PO_TAX_SCT(j, i)) on the row's own (j, i).
// VOTAX_SCT = (PO_TAX_SCT - 1) x VOM and the update moves PO_TAX_SCT by
// potax_sct as a percentage change, so the power's block of 100
// dVOTAX_SCT is PO_TAX_SCT x VOM; the model writes -VOM, which left the
// revenue 1 / PO_TAX_SCT of the change its power makes (docs/MODEL-NOTES.md).
// PO_TAX_SCT is read from the storage (the pass hands the routine VOM
// alone); qo's and pm's routines read the same element of it.
void taxPowerShock(SubmatrixCall& c, SubmatrixRows& out)
{
    SetView<float, 2> potax;
    if (!storedView(c, out, 113, potax)) return;
    const auto vom = c.view<2>(1);
    const auto col = out.components({3, 2});
    out.rows({3, 2}, [&](std::int32_t j, std::int32_t i) {
        const TaxRow t = taxRow(j, i);
        out.put(-(vom(t.v, t.r) * potax(j, i)), col(j, i));
    });
}

// ---- m00020: o_poweroftaxsct and the family of o_poweroftsct, rows (k, i) over (set 12, set 2) ----

// o_poweroftaxsct, qo: -(VOA(w, r) - VOM(w, r)); ps: -VOA(w, r); pm:
// VOM(w, r); each on (w, r).  Arrays VOA, VOM for qo; the one read else.
enum class Margin : char { difference, voa, vom };

template <Margin M>
void shareOutput(SubmatrixCall& c, SubmatrixRows& out)
{
    const auto a = c.view<2>(1);
    const auto vom = [&] {
        if constexpr (M == Margin::difference)
            return c.view<2>(2);
        else
            return 0;
    }();
    const auto col = out.components({10, 1});
    out.rows({12, 2}, [&](std::int32_t k, std::int32_t i) {
        const ShareRow t = shareRow(k, i);
        if constexpr (M == Margin::difference) {
            out.put(-(a(t.w, t.r) - vom(t.w, t.r)), col(t.w, t.r));
        } else if constexpr (M == Margin::voa) {
            out.put(-a(t.w, t.r), col(t.w, t.r));
        } else {
            out.put(a(t.w, t.r), col(t.w, t.r));
        }
    });
}

// ---- The drivers' tables ----------------------------------------------------------------------------

using driver::constantEntry;
using driver::equation;
using driver::EquationRow;
using driver::mergingRoutine;
using driver::routine;
using driver::simple;
using driver::SubsetUse;

constexpr EquationRow kM00019[] = {
    equation("tradebal_i", 513, 98),
    routine(694, 97, "viwcif", &flowPercent<+1>, {63}),
    routine(695, 98, "vxwfob", &flowPercent<-1>, {60}),
    constantEntry(696, 112),
    equation("tradebalance", 514, 99),
    routine(697, 95, "vxwreg", &regionPercent<-1>, {61}),
    routine(698, 96, "viwreg", &regionPercent<+1>, {64}),
    constantEntry(699, 111),
    equation("spfactprice1", 593, 100),
    constantEntry(700, 38),
    routine(701, 133, "pmesx", &onFixedStage<7, 38, 18, -1>, {}),
    constantEntry(702, 135),
    equation("spfactprice2", 594, 101),
    mergingRoutine(703, 133, "pmesx", &stagePriceLink, {}),
    routine(704, 136, "tfsub", &stageSubsidy, {105, 106}),
    equation("spfactprice3a", 597, 102),
    routine(705, 61, "pmest", &groupStagePrice<Group::traded12, -1>, {}),
    routine(706, 133, "pmesx", &groupStagePrice<Group::traded12, 1, 39>, {}),
    constantEntry(707, 134),
    equation("spfactprice3b", 598, 103),
    routine(708, 61, "pmest", &groupStagePrice<Group::regions16, -1>, {}),
    routine(709, 133, "pmesx", &groupStagePrice<Group::regions16, 1, 39>, {}),
    equation("spfactprice4", 0, 104),
    constantEntry(710, 60),
    constantEntry(711, 61),
    constantEntry(712, 83),
    equation("dmnddprice1", 601, 105),
    routine(713, 50, "pm", &marketPrice, {}),
    constantEntry(714, 89),
    routine(715, 131, "pmx", demandOnFirstStage, {}),
    constantEntry(716, 139),
    equation("dmnddprice2a", 602, 106),
    routine(717, 50, "pm", &firstStagePrice<Source::domestic, Group::traded12>, {}),
    mergingRoutine(718, 131, "pmx", &stageLag<Group::traded12>, {}),
    routine(719, 140, "tfdsub", &stageTaxProduct, {105, 106}),
    equation("dmnddprice2b", 603, 107),
    routine(720, 50, "pm", &firstStagePrice<Source::domestic, Group::regions16>, {}),
    mergingRoutine(721, 131, "pmx", &stageLag<Group::regions16>, {}),
    equation("dmndiprices1", 604, 108),
    constantEntry(722, 51),
    constantEntry(723, 88),
    routine(724, 132, "pimx", demandOnFirstStage, {}),
    constantEntry(725, 137),
    equation("dmndiprices2a", 605, 109),
    routine(726, 51, "pim", &firstStagePrice<Source::imported, Group::traded12>, {}),
    mergingRoutine(727, 132, "pimx", &stageLag<Group::traded12>, {}),
    routine(728, 138, "tfmsub", &stageTaxProduct, {105, 106}),
    equation("dmndiprices2b", 606, 110),
    routine(729, 51, "pim", &firstStagePrice<Source::imported, Group::regions16>, {}),
    mergingRoutine(730, 132, "pimx", &stageLag<Group::regions16>, {}),
    equation("taxbuget", 611, 111),
    routine(731, 1, "qo", &taxBudget<Over::output, -1>, {16, 86, 107}),
    mergingRoutine(732, 38, "pfe", &taxBudgetEndowment<false>, {16, 33, 37, 71, 86, 107}),
    simple(733, 60, 16, {7, 8, 1}),
    simple(734, 61, 107, {7, 8, 1}),
    routine(735, 76, "pinp", &taxBudgetInput, {16, 37, 86, 107}),
    routine(736, 77, "ao", &taxBudget<Over::sectors, +1>, {16, 86, 107}),
    mergingRoutine(737, 78, "afe", &taxBudgetEndowment<true>, {16, 33, 37, 71, 86, 107}),
    routine(738, 80, "ava", &taxBudget<Over::sectors, +1>, {16, 86, 107}),
    constantEntry(739, 141),
    equation("linktfdtfm", 622, 112),
    routine(740, 139, "tfdsct", &sectorTaxLink, {}),
    constantEntry(741, 142),
    equation("lintfdtfm", 623, 113),
    routine(742, 137, "tfmsct", &sectorTaxLink, {}),
    constantEntry(743, 142),
};

// The members of the share family carried out here: (inner set, its
// subset into set 7) and the member's arrays A, B, C, H.
//                      o_poweroftsct  o_powerofunsct
//   A                  271            274
//   B (pfe)            272            275
//   C (afe)            273            276
//   H (del_votax_sct)  115            116
//   S, T               24, 25         30, 31
//   last variable      149            150
constexpr EquationRow kM00020[] = {
    equation("linktfdtfm2", 625, 114),
    routine(744, 140, "tfdsub", &stageTaxLink, {}),
    constantEntry(745, 143),
    equation("lintfdtfm2", 626, 115),
    routine(746, 138, "tfmsub", &stageTaxLink, {}),
    constantEntry(747, 143),
    equation("o_powerotp", 632, 116),
    routine(748, 1, "qo", &otpOutput<true>, {43, 111, 265}),
    mergingRoutine(749, 38, "pfe", &otpEndowments<false>, {33, 37, 71, 86, 107, 108, 265, 266}),
    routine(750, 50, "pm", &otpOutput<false>, {43, 111}),
    routine(751, 61, "pmest", &otpStagePrices, {107}),
    routine(752, 76, "pinp", &otpSectors<true>, {37, 265}),
    routine(753, 77, "ao", &otpSectors<false>, {265}),
    mergingRoutine(754, 78, "afe", &otpEndowments<true>, {33, 37, 71, 86, 107, 108, 265, 267}),
    routine(755, 80, "ava", &otpSectors<false>, {265}),
    routine(756, 133, "pmesx", &otpStagePricesX, {108}),
    simple(757, 144, 171, {2}),
    equation("c_po_tax_sct", 641, 117),
    routine(758, 1, "qo", &taxShareOutput, {292}),
    routine(759, 36, "ps", &taxShareEntry<Column::output, -1, true>, {40}),
    routine(760, 38, "pfe", &taxShareEndowments<false>, {37, 71, 268, 269}),
    mergingRoutine(761, 50, "pm", &sourcedMarketPrice, {5, 6, 31, 37, 43, 74, 87, 109, 110, 113}),
    routine(762, 51, "pim", &sourcedDemand<Sourced::pim>, {5, 6, 31, 37, 74, 87, 109, 110}),
    routine(763, 76, "pinp", &taxShareEntry<Column::sector, +1>, {293}),
    routine(764, 77, "ao", &taxShareEntry<Column::sector, +1>, {294}),
    routine(765, 78, "afe", &taxShareEndowments<true>, {37, 71, 268, 270}),
    routine(766, 79, "af", &sourcedAgents, {5, 6, 87, 109, 110}),
    routine(767, 80, "ava", &taxShareEntry<Column::sector, -1>, {268}),
    routine(768, 88, "tfm", &sourcedDemand<Sourced::tfm>, {5, 6, 31, 37, 74, 87, 109, 110}),
    routine(769, 89, "tfd", &sourcedDemand<Sourced::tfd>, {5, 6, 31, 37, 74, 87, 109, 110}),
    routine(770, 131, "pmx", &sourcedStagePrices, {109}),
    routine(771, 132, "pimx", &sourcedStagePrices, {110}),
    routine(772, 133, "pmesx", &taxShareStagePrices, {108}),
    routine(773, 145, "del_potax_sct", &taxShareOfOutput, {43}),
    equation("c_poweroftaxsct", 646, 118),
    routine(774, 1, "qo", &taxPowerOutput, {43, 113}),
    routine(775, 50, "pm", &taxPowerOutput, {43, 113}),
    routine(776, 146, "potax_sct", &taxPowerShock, {43}),
    constantEntry(777, 147),
    equation("o_poweroftaxsct", 654, 119),
    routine(778, 1, "qo", &shareOutput<Margin::difference>, {40, 43}),
    routine(779, 36, "ps", &shareOutput<Margin::voa>, {40}),
    routine(780, 50, "pm", &shareOutput<Margin::vom>, {43}),
    routine(781, 147, "del_votax_sct", &shareOfTax, {114}),
    routine(782, 148, "del_shrout_sct", &taxOfShare, {112}),
    equation("o_poweroftsct", 660, 120),
    routine(783, 1, "qo", &shareOutputA, {271}),
    mergingRoutine(784, 38, "pfe", &shareEndowments<24, 25, false>, {33, 37, 39, 71, 86, 108, 271, 272}),
    routine(785, 76, "pinp", &shareInputA, {37, 271}),
    routine(786, 77, "ao", &shareSector<-1>, {271}),
    mergingRoutine(787, 78, "afe", &shareEndowments<24, 25, true>, {33, 37, 39, 71, 86, 108, 271, 273}),
    routine(788, 80, "ava", &shareSector<-1>, {271}),
    routine(789, 133, "pmesx", &shareStagePrices<24, 25>, {108}),
    routine(790, 147, "del_votax_sct", &shareOfTax, {115}),
    routine(791, 149, "del_shrland_sct", &taxOfShare, {112}),
    equation("o_powerofunsct", 666, 121),
    routine(792, 1, "qo", &shareOutputA, {274}),
    mergingRoutine(793, 38, "pfe", &shareEndowments<30, 31, false>, {33, 37, 39, 71, 86, 108, 274, 275}),
    routine(794, 76, "pinp", &shareInputA, {37, 274}),
    routine(795, 77, "ao", &shareSector<-1>, {274}),
    mergingRoutine(796, 78, "afe", &shareEndowments<30, 31, true>, {33, 37, 39, 71, 86, 108, 274, 276}),
    routine(797, 80, "ava", &shareSector<-1>, {274}),
    routine(798, 133, "pmesx", &shareStagePrices<30, 31>, {108}),
    routine(799, 147, "del_votax_sct", &shareOfTax, {116}),
    routine(800, 150, "del_shrunsk_sct", &taxOfShare, {112}),
};

// The subsets the routines map through, with the small and big sets they
// were written for; 38, 39 and 40 are read at their first element only.
constexpr SubsetUse kSubsetsM00019[] = {
    {1, 2, 1}, {4, 3, 8}, {10, 8, 10}, {12, 12, 3}, {17, 16, 8}, {18, 17, 18},
    {21, 21, 3}, {38, 48, 18}, {39, 49, 18}, {40, 48, 17},
};
constexpr SubsetUse kSubsetsM00020[] = {
    {1, 2, 1}, {4, 3, 8}, {6, 7, 9}, {10, 8, 10}, {12, 12, 3}, {21, 21, 3}, {25, 24, 7},
    {28, 28, 7}, {31, 30, 7}, {38, 48, 18}, {39, 49, 18}, {40, 48, 17},
};

}  // namespace

const driver::EquationDriver& m00019Table()
{
    static const driver::EquationDriver d{"M00019", kM00019, kSubsetsM00019};
    return d;
}

const driver::EquationDriver& m00020Table()
{
    static const driver::EquationDriver d{"M00020", kM00020, kSubsetsM00020};
    return d;
}

}  // namespace korvane
