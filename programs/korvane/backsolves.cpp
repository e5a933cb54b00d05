// korvane's backsolves (m00027): the 24 variables the condensed system
// leaves out, each computed from its equation once a pass's linear system
// is solved, in the fixed order in which later ones read earlier ones (qg
// and pgov read pg, qfe reads qva, qfd and qfm read qf, pms reads pcif).
//
// Arithmetic as the equations are written: left to right, products
// left-associative, each sum formed whole from 0 in increasing index and
// added at its place.  Four statements divide by GOVEXP(r); a zero divisor
// gives the quotient 1.0 and is reported after the loops.  Three of them
// (qgd, qgm, qg) divide the negated VGA and negate their whole right-hand
// side, as the model compiler forms them.
#include "programs/korvane/backsolves.hpp"

#include <string>
#include <utility>

#include "driver/genbacksolve.hpp"
#include "driver/genupdate.hpp"
#include "programs/korvane/formulakit.hpp"
#include "programs/korvane/storage.hpp"

namespace korvane {

namespace {

using driver::ActiveIndex;
using driver::BacksolveStatement;
using driver::Divisions;
using driver::sum;
using kit::mp;
using kit::n;
using kit::view;
using kit::View;
using services::ErrMsg;
using services::RoutineTrace;

// The position that find gives goes straight into rows(), so vcno must be a number the variable
// table lists. The constants below are the numbers used here.
const driver::CoefficientShape& variableShape(std::int32_t vcno)
{
    return variables().rows()[static_cast<std::size_t>(variables().find(vcno))];
}

// The view of variable `vcno` over its sets' present sizes.
template <int R>
View<R> var(std::int32_t vcno)
{
    // The shape tells which sets the variable runs over; the array itself comes from the same
    // number at the end, so view and shape cannot get out of step.
    const driver::CoefficientShape& shape = variableShape(vcno);
    std::array<driver::ViewExtent, R> e{};
    // Dimensions within the variable's rank name their set, so that the extent follows its present
    // size. Dimensions beyond the rank get the fixed extent 1 and no set: a variable of rank 1
    // seen through View<2> has 1 as its second extent.
    for (int d = 0; d < R; ++d)
        e[static_cast<std::size_t>(d)] = d < shape.rank
                                             ? driver::ViewExtent{shape.extents[static_cast<std::size_t>(d)].set, 0}
                                             : driver::ViewExtent{0, 1};
    return View<R>::over(variables().array(vcno), e);
}

// The backsolve's arrays against the present set sizes, then its loops in
// the frame.
template <class F>
void backsolve(const BacksolveStatement& s, int unit, ErrMsg& err, std::initializer_list<std::int32_t> csnos,
               std::initializer_list<std::int32_t> vcnos, F&& compute)
{
    // Everything is checked before compute runs: first the coefficients, then each variable. The
    // two lists must therefore name every array the loops touch, the written one included, because
    // compute builds its views with no check of its own. A read added to a loop needs its number
    // added to the list.
    driver::runBacksolve(
        s, unit,
        [&](Divisions& div, const RoutineTrace& trace, ErrMsg& e) {
            // The coefficient check is the one formulas use, and it takes a formula statement.
            // Only the tag is filled in here.
            driver::FormulaStatement formula;
            formula.tag = s.tag;
            if (!kit::arraysFit(formula, csnos, e)) return;
            for (std::int32_t v : vcnos) {
                // Whether an array exists is asked before its size is compared, since the next
                // check already fetches the array. The first failure ends the statement with
                // nothing computed.
                if (!variables().holds(v))
                    return trace.internal("E-Variable " + std::to_string(v) + " has no value array", e);
                if (!driver::arrayFits(variables().array(v), driver::presentElements(variableShape(v)),
                                       "Variable " + std::to_string(v), trace, e))
                    return;
            }
            // Only div is handed on: a loop that divides records its zero divisors there, and the
            // statements without a division ignore it.
            compute(div);
        },
        err);
}

// Coefficients.
constexpr std::int32_t kEsubd = 31, kEsubva = 33, kEsubt = 37, kVga = 46, kGovexp = 47, kSva = 71, kGmshr = 73,
                       kFmshr = 74, kEy = 84, kEp = 85, kDEvfa = 86, kDVfa = 87, kEudummy = 89, kFobshr = 103,
                       kTrnshr = 104;
// Variables read.
constexpr std::int32_t kQo = 1, kPop = 32, kPfe = 38, kPp = 42, kPm = 50, kPim = 51, kPinp = 76, kAo = 77, kAfe = 78,
                       kAf = 79, kAva = 80, kTfm = 88, kTfd = 89, kTxs = 90, kTms = 91, kTm = 92, kTx = 93, kTxi = 94,
                       kYp = 105, kV107 = 107, kPtrans = 128;
// Variables written.
constexpr std::int32_t kQfe = 6, kQva = 7, kQf = 8, kQfm = 9, kQfd = 10, kQp = 11, kQg = 12, kQpm = 13, kQpd = 14,
                       kQgm = 15, kQgd = 16, kPf = 37, kPva = 39, kPfm = 40, kPfd = 41, kPpm = 43, kPpd = 44,
                       kPgov = 45, kPg = 47, kPgm = 48, kPgd = 49, kPms = 62, kPfob = 63, kPcif = 64;

// Each entry joins a statement's tag to the variable it computes and to the equation that gives
// it. The tag also labels the coefficient check in backsolve, so it must stay with the function
// that passes it.
constexpr BacksolveStatement kS01117{"S01117", "qpm", "phhldagrimp", 418};
constexpr BacksolveStatement kS01118{"S01118", "qpd", "phhlddom", 417};
constexpr BacksolveStatement kS01119{"S01119", "qp", "privdmnds", 415};
constexpr BacksolveStatement kS01120{"S01120", "qgd", "ghhlddom", 413};
constexpr BacksolveStatement kS01121{"S01121", "qgm", "ghhldagrimp", 412};
constexpr BacksolveStatement kS01122{"S01122", "pg", "gcomprice", 411};
constexpr BacksolveStatement kS01123{"S01123", "qg", "govdmnds", 410};
constexpr BacksolveStatement kS01124{"S01124", "pgov", "gpriceindex", 409};
constexpr BacksolveStatement kS01125{"S01125", "qf", "intdemand", 404};
constexpr BacksolveStatement kS01126{"S01126", "qva", "vademand", 403};
constexpr BacksolveStatement kS01127{"S01127", "qfe", "endwdemand", 401};
constexpr BacksolveStatement kS01128{"S01128", "pva", "vaprice", 400};
constexpr BacksolveStatement kS01129{"S01129", "qfd", "inddom", 399};
constexpr BacksolveStatement kS01130{"S01130", "qfm", "indimp", 398};
constexpr BacksolveStatement kS01131{"S01131", "pgd", "ghhdprice", 387};
constexpr BacksolveStatement kS01132{"S01132", "pgm", "ghhiprices", 390};
constexpr BacksolveStatement kS01133{"S01133", "ppd", "phhdprice", 386};
constexpr BacksolveStatement kS01134{"S01134", "pf", "icomprice", 397};
constexpr BacksolveStatement kS01135{"S01135", "pcif", "fobcif", 479};
constexpr BacksolveStatement kS01136{"S01136", "pfob", "exprices", 394};
constexpr BacksolveStatement kS01137{"S01137", "pms", "mktprices", 392};
constexpr BacksolveStatement kS01138{"S01138", "pfm", "dmndiprices", 391};
constexpr BacksolveStatement kS01139{"S01139", "ppm", "phhiprices", 389};
constexpr BacksolveStatement kS01140{"S01140", "pfd", "dmnddprice", 388};

// pm at the big-set position of commodity i: pm(s10(s4(i)), r).
float pmOf(const View<2>& pm, std::int32_t i, std::int32_t r) { return pm(mp(10, mp(4, i)), r); }

// The household demands qpm and qpd: the price terms, income and
// population, then the own-price substitution against `against`.
template <class Against>
void householdDemand(const View<2>& out, Against&& against)
{
    // The views are taken inside the loops' call, after the arrays have been checked. Both callers
    // must list these three coefficients and three variables in their own backsolve call, as this
    // helper cannot.
    const auto esubd = view<1>(kEsubd);
    const auto ey = view<2>(kEy);
    const auto ep = view<3>(kEp);
    const auto pop = var<1>(kPop);
    const auto pp = var<2>(kPp);
    const auto yp = var<1>(kYp);
    // The term order is part of the result, since float addition is not associative. The last two
    // terms amount to ESUBD(i) times (pp - against): with ESUBD 2, pp 3 and against 1 they add 6
    // and take off 2, so demand rises by 4. `against` takes (i,r) so that each caller can choose
    // its own way to index its price.
    for (std::int32_t r = 1; r <= n(1); ++r)
        for (std::int32_t i = 1; i <= n(3); ++i)
            out(i, r) = sum(n(3), [&](std::int32_t m) { return ep(i, m, r) * pp(m, r); }) +
                        (1.0f - ey(i, r)) * pop(r) + ey(i, r) * yp(r) + esubd(i) * pp(i, r) -
                        esubd(i) * against(i, r);
}

// The competing price is pim, which is indexed by the commodity itself, so no set mapping is
// needed.
void s01117(int unit, ErrMsg& err)
{
    backsolve(kS01117, unit, err, {kEsubd, kEy, kEp}, {kQpm, kPop, kPp, kPim, kYp}, [](Divisions&) {
        const auto pim = var<2>(kPim);
        householdDemand(var<2>(kQpm), [&](std::int32_t i, std::int32_t r) { return pim(i, r); });
    });
}

// The same equation as for qpm but against pm, which lies over the bigger set and has to be
// reached through pmOf. Indexing it by i directly would pick another element's price.
void s01118(int unit, ErrMsg& err)
{
    backsolve(kS01118, unit, err, {kEsubd, kEy, kEp}, {kQpd, kPop, kPp, kPm, kYp}, [](Divisions&) {
        const auto pm = var<2>(kPm);
        householdDemand(var<2>(kQpd), [&](std::int32_t i, std::int32_t r) { return pmOf(pm, i, r); });
    });
}

// Income and population enter as EY (yp - pop) + pop. In exact arithmetic this equals the (1 - EY)
// pop + EY yp of householdDemand: EY 0.5, yp 4 and pop 2 give 3 either way. The rounding can
// differ, so the two forms are not to be shared. There is no own-price substitution term here.
void s01119(int unit, ErrMsg& err)
{
    backsolve(kS01119, unit, err, {kEy, kEp}, {kQp, kPop, kPp, kYp}, [](Divisions&) {
        const auto ey = view<2>(kEy);
        const auto ep = view<3>(kEp);
        const auto qp = var<2>(kQp);
        const auto pop = var<1>(kPop);
        const auto pp = var<2>(kPp);
        const auto yp = var<1>(kYp);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i)
                qp(i, r) = sum(n(3), [&](std::int32_t m) { return ep(i, m, r) * pp(m, r); }) +
                           ey(i, r) * (yp(r) - pop(r)) + pop(r);
    });
}

// The two sums of qgd and qgm for region r, with the negated quotient
// -VGA(m,r)/GOVEXP(r): over m of that quotient times (1 - GMSHR) times
// pm, and of it times GMSHR times pim.  Neither depends on i, so they are
// formed once per region, in the order the statement forms them; the
// record of a zero divisor names i = 1, the first element that meets it.
struct GovernmentSums {
    // The two sums stay apart because governmentDemand adds them one after the other; one combined
    // total could round differently.
    float domestic = 0.0f;
    float imported = 0.0f;
};
// Called once per region from governmentDemand, whose statements list VGA, GOVEXP, GMSHR, pm and
// pim for it. An empty set 3 gives two zero sums and no division.
GovernmentSums governmentSums(Divisions& div, std::int32_t r)
{
    const auto vga = view<2>(kVga);
    const auto govexp = view<1>(kGovexp);
    const auto gmshr = view<2>(kGmshr);
    const auto pm = var<2>(kPm);
    const auto pim = var<2>(kPim);
    GovernmentSums g;
    g.domestic = sum(n(3), [&](std::int32_t m) {
        // The minus sign belongs to the numerator, so a zero GOVEXP gives q = +1.0 and not -1.0.
        // With VGA 20, GOVEXP 100, GMSHR 0.25 and pm 4 the term is -0.2 * 0.75 * 4 = -0.6; with
        // GOVEXP 0 it is 1 * 0.75 * 4 = 3. The closing 1 marks this as the first of the
        // statement's two divisions.
        const float q = div.noZeroDivisor(-vga(m, r), govexp(r), {{"i", 3, 1}, {"s", 1, r}, {"XX01", 3, m}}, 1);
        return q * (1.0f - gmshr(m, r)) * pmOf(pm, m, r);
    });
    g.imported = sum(n(3), [&](std::int32_t m) {
        // The quotient is formed again, not kept from the first sum, so that a zero divisor is
        // recorded for this division as well, under number 2.
        const float q = div.noZeroDivisor(-vga(m, r), govexp(r), {{"i", 3, 1}, {"s", 1, r}, {"XX01", 3, m}}, 2);
        return q * gmshr(m, r) * pim(m, r);
    });
    return g;
}

// qgd and qgm: the government's demand v00107 less the weights on the
// domestic and the import price, plus the two sums, all negated as the
// statement forms it.  `weights` gives the two weights from ESUBD(i) and
// GMSHR(i,r).
template <class Weights>
void governmentDemand(const BacksolveStatement& s, std::int32_t written, int unit, ErrMsg& err, Weights&& weights)
{
    // `written` is both checked here and opened as the output below, so one number decides where
    // the result goes. The lambda is shared by S01120 and S01121, which differ only in their
    // weights.
    backsolve(s, unit, err, {kEsubd, kVga, kGovexp, kGmshr}, {written, kPm, kPim, kV107}, [&](Divisions& div) {
        const auto esubd = view<1>(kEsubd);
        const auto gmshr = view<2>(kGmshr);
        const auto out = var<2>(written);
        const auto pm = var<2>(kPm);
        const auto pim = var<2>(kPim);
        const auto v107 = var<1>(kV107);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // With no commodity there is nothing to write, and both sums would be empty.
            if (n(3) < 1) continue;
            const GovernmentSums g = governmentSums(div, r);
            for (std::int32_t i = 1; i <= n(3); ++i) {
                // The weights depend on i through ESUBD and GMSHR, so they are asked for inside
                // the loop, while the sums above hold for the whole region.
                const auto [domestic, imported] = weights(esubd(i), gmshr(i, r));
                // The outer minus turns the bracket round: v00107 comes out positive, and the
                // sums, built from negated quotients, come out as added price terms. A check: if
                // all prices are p and VGA adds up to GOVEXP, the own weights give p, the sums
                // give -p, and the result is just v00107.
                out(i, r) = -(-v107(r) + domestic * pmOf(pm, i, r) + imported * pim(i, r) + g.domestic + g.imported);
            }
        }
    });
}

// qgd: [ESUBD + (1 - GMSHR)(1 - ESUBD)] on pm, GMSHR (1 - ESUBD) on pim.
void s01120(int unit, ErrMsg& err)
{
    // The two weights add up to 1 whatever the inputs: ESUBD 2 and GMSHR 0.25 give 1.25 on pm and
    // -0.25 on pim. A change to one weight must keep that balance.
    governmentDemand(kS01120, kQgd, unit, err, [](float esubd, float gmshr) {
        return std::pair{esubd + (1.0f - gmshr) * (1.0f - esubd), gmshr * (1.0f - esubd)};
    });
}

// qgm: (1 - GMSHR)(1 - ESUBD) on pm, [ESUBD + GMSHR (1 - ESUBD)] on pim.
void s01121(int unit, ErrMsg& err)
{
    // With the same ESUBD 2 and GMSHR 0.25 the weights are -0.75 on pm and 1.75 on pim, again 1
    // together. ESUBD has moved to the import side, the good's own price here.
    governmentDemand(kS01121, kQgm, unit, err, [](float esubd, float gmshr) {
        return std::pair{(1.0f - gmshr) * (1.0f - esubd), esubd + gmshr * (1.0f - esubd)};
    });
}

// A share-weighted mean of the two prices: GMSHR 0.25, pm 4 and pim 8 give 3 + 2 = 5. S01123 and
// S01124 read this result, so it must be complete for all regions before they start.
void s01122(int unit, ErrMsg& err)
{
    backsolve(kS01122, unit, err, {kGmshr}, {kPg, kPm, kPim}, [](Divisions&) {
        const auto gmshr = view<2>(kGmshr);
        const auto pg = var<2>(kPg);
        const auto pm = var<2>(kPm);
        const auto pim = var<2>(kPim);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i)
                pg(i, r) = (1.0f - gmshr(i, r)) * pmOf(pm, i, r) + gmshr(i, r) * pim(i, r);
    });
}

// Reads the pg that S01122 has just written; run earlier, it would use values not yet computed in
// this pass.
void s01123(int unit, ErrMsg& err)
{
    backsolve(kS01123, unit, err, {kVga, kGovexp}, {kQg, kPg, kV107}, [](Divisions& div) {
        const auto vga = view<2>(kVga);
        const auto govexp = view<1>(kGovexp);
        const auto qg = var<2>(kQg);
        const auto pg = var<2>(kPg);
        const auto v107 = var<1>(kV107);
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // Without commodities no qg exists to write, and the sum would have no terms.
            if (n(3) < 1) continue;
            // The sum is the same for every i, so it is formed once per region, and the
            // zero-divisor record names i = 1 as in governmentSums. Its quotient is negated, which
            // makes g the opposite of pgov(r) apart from the zero-divisor case, where both
            // quotients are +1.0.
            const float g = sum(n(3), [&](std::int32_t m) {
                return div.noZeroDivisor(-vga(m, r), govexp(r), {{"i", 3, 1}, {"r", 1, r}, {"XX01", 3, m}}, 1) *
                       pg(m, r);
            });
            // Written out, this is v00107 - pg - g. With v00107 5, pg 3 and g -2 it gives -(-5 + 3
            // - 2) = 4.
            for (std::int32_t i = 1; i <= n(3); ++i) qg(i, r) = -(-v107(r) + pg(i, r) + g);
        }
    });
}

// There is no guard for an empty commodity set here: pgov runs over regions alone, so each region
// still gets a value, the 0 of an empty sum.
void s01124(int unit, ErrMsg& err)
{
    backsolve(kS01124, unit, err, {kVga, kGovexp}, {kPgov, kPg}, [](Divisions& div) {
        const auto vga = view<2>(kVga);
        const auto govexp = view<1>(kGovexp);
        const auto pgov = var<1>(kPgov);
        const auto pg = var<2>(kPg);
        for (std::int32_t r = 1; r <= n(1); ++r)
            pgov(r) = sum(n(3), [&](std::int32_t m) {
                return div.noZeroDivisor(vga(m, r), govexp(r), {{"r", 1, r}, {"i", 3, m}}, 1) * pg(m, r);
            });
    });
}

// The purchaser price is spelled out from pm, pim, tfd and tfm. The same mix is stored as pf, but
// only by S01134, which comes later, so pf must not be read here.
void s01125(int unit, ErrMsg& err)
{
    backsolve(kS01125, unit, err, {kEsubt, kFmshr, kDVfa}, {kQo, kQf, kPm, kPim, kPinp, kAo, kAf, kTfm, kTfd},
              [](Divisions&) {
                  const auto esubt = view<1>(kEsubt);
                  const auto fmshr = view<3>(kFmshr);
                  const auto dvfa = view<3>(kDVfa);
                  const auto qo = var<2>(kQo);
                  const auto qf = var<3>(kQf);
                  const auto pm = var<2>(kPm);
                  const auto pim = var<2>(kPim);
                  const auto pinp = var<2>(kPinp);
                  const auto ao = var<2>(kAo);
                  const auto af = var<3>(kAf);
                  const auto tfm = var<3>(kTfm);
                  const auto tfd = var<3>(kTfd);
                  for (std::int32_t r = 1; r <= n(1); ++r)
                      for (std::int32_t k = 1; k <= n(8); ++k)
                          for (std::int32_t i = 1; i <= n(3); ++i) {
                              // The three factors are fixed for one (i,k,r). d scales every term,
                              // f is the imported share, and t, the product of d and ESUBT,
                              // multiplies all the price terms.
                              const float d = dvfa(i, k, r);
                              const float f = fmshr(i, k, r);
                              const float t = d * esubt(k);
                              // qo lies over the big set, so k goes through mapping 10, whereas ao
                              // and pinp take k as it is. The price terms amount to t times (pinp
                              // - mean price): with d 1, ESUBT 0.5, f 0.25, pinp 4, domestic price
                              // 2 and import price 6 they are 2 - 0.75 - 0.75 = 0.5, which is 0.5
                              // * (4 - 3).
                              qf(i, k, r) = d * qo(mp(10, k), r) - d * ao(k, r) - d * af(i, k, r) + t * pinp(k, r) -
                                            (1.0f - f) * t * (pmOf(pm, i, r) + tfd(i, k, r)) -
                                            f * t * (pim(i, r) + tfm(i, k, r));
                          }
              });
}

// In exact arithmetic the two sums together are ESUBT times pva, but pva is written later, by
// S01128, so they are formed from pfe and afe here. They stay two sums, with ESUBT inside each
// term, because merging them or taking ESUBT out could change the last digits.
void s01126(int unit, ErrMsg& err)
{
    backsolve(kS01126, unit, err, {kEsubt, kSva}, {kQo, kQva, kPfe, kPinp, kAo, kAfe, kAva}, [](Divisions&) {
        const auto esubt = view<1>(kEsubt);
        const auto sva = view<3>(kSva);
        const auto qo = var<2>(kQo);
        const auto qva = var<2>(kQva);
        const auto pfe = var<3>(kPfe);
        const auto pinp = var<2>(kPinp);
        const auto ao = var<2>(kAo);
        const auto afe = var<3>(kAfe);
        const auto ava = var<2>(kAva);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                qva(k, r) = qo(mp(10, k), r) - ao(k, r) - ava(k, r) + esubt(k) * pinp(k, r) -
                            sum(n(7), [&](std::int32_t e) { return esubt(k) * sva(e, k, r) * pfe(e, k, r); }) +
                            sum(n(7), [&](std::int32_t e) { return esubt(k) * sva(e, k, r) * afe(e, k, r); });
    });
}

// Needs the qva of S01126 from this same pass.
void s01127(int unit, ErrMsg& err)
{
    backsolve(kS01127, unit, err, {kEsubva, kSva, kDEvfa}, {kQfe, kQva, kPfe, kAfe}, [](Divisions&) {
        const auto esubva = view<1>(kEsubva);
        const auto sva = view<3>(kSva);
        const auto devfa = view<3>(kDEvfa);
        const auto qfe = var<3>(kQfe);
        const auto qva = var<2>(kQva);
        const auto pfe = var<3>(kPfe);
        const auto afe = var<3>(kAfe);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                for (std::int32_t j = 1; j <= n(7); ++j) {
                    // d depends on j as well, and so does t, which stands inside each term of the
                    // two sums. That is why the sums are formed anew for every j although their
                    // other factors do not change with it.
                    const float d = devfa(j, k, r);
                    const float t = d * esubva(k);
                    // The sums give the mean price net of afe, so demand moves with the gap
                    // between an element's own price and that mean. With d 1, ESUBVA 0.5, qva 2,
                    // own pfe 4, afe 0 and a mean of 3 the result is 2 - 2 + 0 + 1.5 = 1.5.
                    qfe(j, k, r) = d * qva(k, r) - t * pfe(j, k, r) + d * (esubva(k) - 1.0f) * afe(j, k, r) +
                                   sum(n(7), [&](std::int32_t e) { return t * sva(e, k, r) * pfe(e, k, r); }) -
                                   sum(n(7), [&](std::int32_t e) { return t * sva(e, k, r) * afe(e, k, r); });
                }
    });
}

// Here afe is taken off each price before weighting, in a single sum, as this equation is written.
// With set 7 empty every pva is 0.
void s01128(int unit, ErrMsg& err)
{
    backsolve(kS01128, unit, err, {kSva}, {kPfe, kPva, kAfe}, [](Divisions&) {
        const auto sva = view<3>(kSva);
        const auto pfe = var<3>(kPfe);
        const auto pva = var<2>(kPva);
        const auto afe = var<3>(kAfe);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                pva(k, r) = sum(n(7), [&](std::int32_t e) { return (pfe(e, k, r) - afe(e, k, r)) * sva(e, k, r); });
    });
}

// qfd and qfm: the industry's demand qf split by the domestic and the
// imported price including the taxes on the firm's purchase.
template <class Split>
void industrySplit(const BacksolveStatement& s, std::int32_t written, int unit, ErrMsg& err, Split&& split)
{
    // `split` gets qf, ESUBD, the imported share and the two prices with tax already added, so the
    // callers hold nothing but the formula. qf comes from S01125, which must have run.
    backsolve(s, unit, err, {kEsubd, kFmshr}, {kQf, written, kPm, kPim, kTfm, kTfd}, [&](Divisions&) {
        const auto esubd = view<1>(kEsubd);
        const auto fmshr = view<3>(kFmshr);
        const auto out = var<3>(written);
        const auto qf = var<3>(kQf);
        const auto pm = var<2>(kPm);
        const auto pim = var<2>(kPim);
        const auto tfm = var<3>(kTfm);
        const auto tfd = var<3>(kTfd);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    out(i, k, r) = split(qf(i, k, r), esubd(i), fmshr(i, k, r), pmOf(pm, i, r) + tfd(i, k, r),
                                         pim(i, r) + tfm(i, k, r));
    });
}

// The bracket is ESUBD times f, so the result is qf less ESUBD f (dom - imp). With qf 2, ESUBD 2,
// f 0.25, dom 4 and imp 2 it is 2 - 2 + 1 = 1.
void s01129(int unit, ErrMsg& err)
{
    industrySplit(kS01129, kQfd, unit, err, [](float qf, float esubd, float f, float dom, float imp) {
        return qf - (esubd - (1.0f - f) * esubd) * dom + esubd * f * imp;
    });
}

// The counterpart of qfd: qf plus ESUBD (1 - f)(dom - imp). The same numbers give 2 + 6 - 3 = 5,
// and the shares bring the two back to qf: 0.75 * 1 + 0.25 * 5 = 2. Both splits have to change
// together to keep this.
void s01130(int unit, ErrMsg& err)
{
    industrySplit(kS01130, kQfm, unit, err, [](float qf, float esubd, float f, float dom, float imp) {
        return qf + (1.0f - f) * esubd * dom - (esubd - f * esubd) * imp;
    });
}

// pgd, ppd: the domestic market price; pgm, ppm: the import price.
void domesticPrice(const BacksolveStatement& s, std::int32_t written, int unit, ErrMsg& err)
{
    backsolve(s, unit, err, {}, {written, kPm}, [written](Divisions&) {
        const auto out = var<2>(written);
        const auto pm = var<2>(kPm);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) out(i, r) = pmOf(pm, i, r);
    });
}

// Copies pim with no mapping, as it is already indexed by commodity and region.
void importPrice(const BacksolveStatement& s, std::int32_t written, int unit, ErrMsg& err)
{
    backsolve(s, unit, err, {}, {written, kPim}, [written](Divisions&) {
        const auto out = var<2>(written);
        const auto pim = var<2>(kPim);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(3); ++i) out(i, r) = pim(i, r);
    });
}

// The tag and the variable number are passed separately and must belong together: the number
// decides which array is written, the tag how the statement is named.
void s01131(int unit, ErrMsg& err) { domesticPrice(kS01131, kPgd, unit, err); }
void s01132(int unit, ErrMsg& err) { importPrice(kS01132, kPgm, unit, err); }
void s01133(int unit, ErrMsg& err) { domesticPrice(kS01133, kPpd, unit, err); }

// The mean of the taxed prices, with shares (1 - f) and f, written as four separate terms. It
// matches the mean price inside qf in exact arithmetic, not necessarily to the last digit.
void s01134(int unit, ErrMsg& err)
{
    backsolve(kS01134, unit, err, {kFmshr}, {kPf, kPm, kPim, kTfm, kTfd}, [](Divisions&) {
        const auto fmshr = view<3>(kFmshr);
        const auto pf = var<3>(kPf);
        const auto pm = var<2>(kPm);
        const auto pim = var<2>(kPim);
        const auto tfm = var<3>(kTfm);
        const auto tfd = var<3>(kTfd);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                for (std::int32_t i = 1; i <= n(3); ++i) {
                    const float f = fmshr(i, k, r);
                    pf(i, k, r) = (1.0f - f) * pmOf(pm, i, r) + f * pim(i, r) + f * tfm(i, k, r) +
                                  (1.0f - f) * tfd(i, k, r);
                }
    });
}

// The bracket is the same expression as pfob with its terms in another order. pfob follows only in
// S01136, so it is formed here from its parts. With FOBSHR 0.9, a bracket of 3, TRNSHR 0.1 and
// ptrans 4 the result is 2.7 + 0.4 = 3.1.
void s01135(int unit, ErrMsg& err)
{
    backsolve(kS01135, unit, err, {kEudummy, kFobshr, kTrnshr}, {kPm, kPcif, kTxs, kTx, kTxi, kPtrans},
              [](Divisions&) {
                  const auto eudummy = view<1>(kEudummy);
                  const auto fobshr = view<3>(kFobshr);
                  const auto trnshr = view<3>(kTrnshr);
                  const auto pm = var<2>(kPm);
                  const auto pcif = var<3>(kPcif);
                  const auto txs = var<3>(kTxs);
                  const auto tx = var<2>(kTx);
                  const auto txi = var<1>(kTxi);
                  const auto ptrans = var<3>(kPtrans);
                  for (std::int32_t s = 1; s <= n(1); ++s)
                      for (std::int32_t r = 1; r <= n(1); ++r)
                          for (std::int32_t i = 1; i <= n(3); ++i)
                              pcif(i, r, s) = fobshr(i, r, s) * (pmOf(pm, i, r) - txs(i, r, s) - tx(i, r) -
                                                                 eudummy(r) * txi(i)) +
                                              trnshr(i, r, s) * ptrans(i, r, s);
              });
}

// Of the terms only txs changes with s; tx, txi and EUDUMMY are taken at r and i, so pairs with
// the same r differ just by txs.
void s01136(int unit, ErrMsg& err)
{
    backsolve(kS01136, unit, err, {kEudummy}, {kPm, kPfob, kTxs, kTx, kTxi}, [](Divisions&) {
        const auto eudummy = view<1>(kEudummy);
        const auto pm = var<2>(kPm);
        const auto pfob = var<3>(kPfob);
        const auto txs = var<3>(kTxs);
        const auto tx = var<2>(kTx);
        const auto txi = var<1>(kTxi);
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i)
                    pfob(i, r, s) = pmOf(pm, i, r) - tx(i, r) - txs(i, r, s) - txi(i) * eudummy(r);
    });
}

// Uses the pcif that S01135 wrote in this pass. tm is indexed by s, the third index of pms, where
// pfob takes tx by r; exchanging the two regions would still compile and stay within the same set.
void s01137(int unit, ErrMsg& err)
{
    backsolve(kS01137, unit, err, {}, {kPms, kPcif, kTms, kTm}, [](Divisions&) {
        const auto pms = var<3>(kPms);
        const auto pcif = var<3>(kPcif);
        const auto tms = var<3>(kTms);
        const auto tm = var<2>(kTm);
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(3); ++i) pms(i, r, s) = tm(i, s) + tms(i, r, s) + pcif(i, r, s);
    });
}

// The import price plus the tax for user k. pim has no k, so all users start from the same price.
void s01138(int unit, ErrMsg& err)
{
    backsolve(kS01138, unit, err, {}, {kPfm, kPim, kTfm}, [](Divisions&) {
        const auto pfm = var<3>(kPfm);
        const auto pim = var<2>(kPim);
        const auto tfm = var<3>(kTfm);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                for (std::int32_t i = 1; i <= n(3); ++i) pfm(i, k, r) = tfm(i, k, r) + pim(i, r);
    });
}

void s01139(int unit, ErrMsg& err) { importPrice(kS01139, kPpm, unit, err); }

// The domestic twin of pfm, with pm reached through the mappings and tfd as the tax.
void s01140(int unit, ErrMsg& err)
{
    backsolve(kS01140, unit, err, {}, {kPfd, kPm, kTfd}, [](Divisions&) {
        const auto pfd = var<3>(kPfd);
        const auto pm = var<2>(kPm);
        const auto tfd = var<3>(kTfd);
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t k = 1; k <= n(8); ++k)
                for (std::int32_t i = 1; i <= n(3); ++i) pfd(i, k, r) = tfd(i, k, r) + pmOf(pm, i, r);
    });
}

// The rows stand in the order in which later statements need earlier results. S01122 has to stay
// ahead of S01123 and S01124, S01125 ahead of S01129 and S01130, S01126 ahead of S01127, and
// S01135 ahead of S01137. Each function also passes its own statement to backsolve, so a row's two
// halves must name the same one.
constexpr driver::BacksolveRow kM00027[] = {
    {kS01117, &s01117}, {kS01118, &s01118}, {kS01119, &s01119}, {kS01120, &s01120}, {kS01121, &s01121},
    {kS01122, &s01122}, {kS01123, &s01123}, {kS01124, &s01124}, {kS01125, &s01125}, {kS01126, &s01126},
    {kS01127, &s01127}, {kS01128, &s01128}, {kS01129, &s01129}, {kS01130, &s01130}, {kS01131, &s01131},
    {kS01132, &s01132}, {kS01133, &s01133}, {kS01134, &s01134}, {kS01135, &s01135}, {kS01136, &s01136},
    {kS01137, &s01137}, {kS01138, &s01138}, {kS01139, &s01139}, {kS01140, &s01140},
};

// Commodities map to sectors (4) and sectors to producers (10).
constexpr driver::SubsetUse kSubsets[] = {{4, 3, 8}, {10, 8, 10}};

}  // namespace

// The table is built on the first call and lives to the end of the program, so the reference stays
// valid. The rows and subset uses it is built from are constants of this namespace and last as
// long.
const driver::BacksolveDriver& m00027Table()
{
    static const driver::BacksolveDriver table{"M00027", kM00027, kSubsets};
    return table;
}

// The arguments are left unnamed because the statements reach their data through the shared
// variable and coefficient storage. Failures come back in err.
void m00027(driver::BacksolveArguments&, services::ErrMsg& err) { driver::runBacksolveDriver(m00027Table(), err); }

}  // namespace korvane
