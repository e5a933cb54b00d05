// tessaly's backsolves (m00030 to m00032): the 60 variables substituted
// out of the condensed system, each computed from its equation once a
// pass is solved, in decreasing equation number so that a backsolve that
// reads another one's variable runs after it (ptrans and qtmfsd read
// atmfsd, pms reads pcif, qf reads pf, qva reads pva, qg and pgov read pg).
//
// Arithmetic as the equations are written: single precision, terms left
// to right, products left-associative, each sum formed whole from 0 in
// increasing index and then added at its place; a minus before a bracket
// negates the completed bracket.  Index letters: r, s over set 1; i, k
// over set 2; m over set 3; e, f over set 6; j over set 7; x over set 9.
// M(n, y) is element y of subset n's small set in its big set.
//
// Four backsolves divide by GOVEXP(r): a zero divisor (-0.0 too; a NaN is
// divided by) gives the quotient 1.0, the first one is recorded and the
// routine reports it after its loops.
#include "programs/tessaly/backsolves.hpp"

#include <array>
#include <string>

#include "driver/genarith.hpp"
#include "driver/genbacksolve.hpp"
#include "programs/tessaly/storage.hpp"

namespace tessaly {

namespace {

using driver::BacksolveStatement;
using driver::Divisions;
using services::ErrMsg;
using services::RoutineTrace;

// A view with R subscripts over a float array. Subscripts count from 1, as the loops below do.
template <int R>
using View = driver::SetView<float, R>;

// The loops call this again at each test, while the checks in Arrays take the set sizes before the
// loops start. The sizes therefore have to stay put while a routine runs, or a loop could go past
// what was checked.
inline std::int64_t n(std::int32_t set) { return driver::setExtent(set); }
inline std::int32_t M(std::int32_t subset, std::int32_t y) { return driver::subsetMap(subset, y); }

// SUM over a set, from +0 in increasing element order.
template <class F>
float S(std::int32_t set, F&& f)
{
    // f gets the element number, starting at 1. In nested calls the inner sum is complete before
    // it is added to the outer one, so summing over i inside j can round differently from summing
    // over j inside i. An empty set gives +0.
    return driver::sum(n(set), f);
}

// The views of one call, each checked against its array as it is made:
// the first array that is missing or smaller than its sets at their
// present sizes is kept and reported before any loop runs.
class Arrays {
public:
    // Keeps references to the caller's trace and message, so an object must not outlive them.
    // backsolve() makes a new one inside the frame of each run.
    Arrays(const RoutineTrace& trace, ErrMsg& err) : trace_(trace), err_(err) {}

    template <int R>
    View<R> c(std::int32_t csno)
    {
        // Coefficient numbers start at 1 and table rows at 0, hence the minus 1. The number is not
        // checked against the table here; the routines below pass constants.
        const driver::CoefficientShape& shape = shapeTable()[static_cast<std::size_t>(csno - 1)];
        auto& a = storage().real(csno);
        // A failed check does not stop the view from being made. The caller gets a view in either
        // case and has to test the Arrays object before it touches an element.
        check(a, shape, "Coefficient " + std::to_string(csno));
        return over<R>(a, shape);
    }

    template <int R>
    View<R> v(std::int32_t vcno)
    {
        // A variable's row is looked up, not computed from its number, because a number can be
        // without a value array. That case is reported here, before find() and array() are used.
        if (!variables().holds(vcno)) {
            fail("E-Variable " + std::to_string(vcno) + " has no value array");
            // The empty array is static so that it outlives the return, whatever the view keeps of
            // it. The object is already marked as failed at this point, so a routine that tests it
            // does not reach an element of this view.
            static services::FArray<float> none;
            return View<R>::over(none, {});
        }
        const driver::CoefficientShape& shape =
            variables().rows()[static_cast<std::size_t>(variables().find(vcno))];
        auto& a = variables().array(vcno);
        check(a, shape, "Variable " + std::to_string(vcno));
        return over<R>(a, shape);
    }

    // True until the first failed lookup or check. A routine tests it once, after its last view,
    // so a view added to a routine belongs above that test.
    explicit operator bool() const { return ok_; }

private:
    template <int R>
    static View<R> over(services::FArray<float>& a, const driver::CoefficientShape& shape)
    {
        // A view may have more subscripts than the array's shape has dimensions. The extra ones
        // get the fixed extent 1: with R = 3 and a shape of rank 2, the third extent is {0, 1} and
        // its subscript can only be 1.
        std::array<driver::ViewExtent, R> e{};
        for (int d = 0; d < R; ++d) {
            const auto k = static_cast<std::size_t>(d);
            e[k] = d < shape.rank ? driver::ViewExtent{shape.extents[k].set, shape.extents[k].fixed}
                                  : driver::ViewExtent{0, 1};
        }
        return View<R>::over(a, e);
    }
    void check(const services::FArray<float>& a, const driver::CoefficientShape& shape, const std::string& what)
    {
        // Once ok_ is false no further array is tested, so a later failure cannot replace the
        // message of the first. arrayFits() gets the trace and the message and returns whether the
        // array is large enough.
        if (ok_) ok_ = driver::arrayFits(a, driver::presentElements(shape), what, trace_, err_);
    }
    void fail(const std::string& msg)
    {
        // The same rule as in check(): the first failure is the one that stays in the message.
        if (!ok_) return;
        ok_ = false;
        trace_.internal(msg, err_);
    }

    const RoutineTrace& trace_;
    ErrMsg& err_;
    bool ok_ = true;
};

// A backsolve routine: its views and loops inside the frame.
template <class F>
void backsolve(const BacksolveStatement& s, int unit, ErrMsg& err, F&& body)
{
    // The views are made anew in each run, so an array that was allocated again or a set that
    // changed size between two passes is picked up. The body gets the Arrays object for its views
    // and the Divisions object for quotients that may meet a zero divisor.
    driver::runBacksolve(
        s, unit, [&](Divisions& div, const RoutineTrace& trace, ErrMsg& e) {
            Arrays a(trace, e);
            body(a, div);
        },
        err);
}

// The arrays by number.  Coefficients:
constexpr std::int32_t kVdfa = 19, kVifa = 20, kVims = 25, kVxwd = 27, kVst = 29, kVfa = 30, kVoa = 31, kVga = 34,
                       kGovexp = 35, kDgtax = 39, kIgtax = 40, kDptax = 42, kIptax = 43, kDftax = 45, kIftax = 46,
                       kEtax = 48, kPtax = 50, kXtaxd = 52, kMtax = 54, kC56 = 56, kGmshr = 63, kEy = 68, kEp = 69,
                       kC71 = 71, kFmshr = 72, kVva = 73, kSva = 75, kC76 = 76, kVtmfsd = 85, kVtfsdMsh = 94,
                       kFobshr = 96, kTrnshr = 97, kEv = 157, kVtmd = 158;
// Variables:
constexpr std::int32_t kPgd = 3, kQgd = 4, kPm = 5, kPgm = 6, kQgm = 7, kPim = 8, kPpd = 9, kQpd = 10, kPpm = 11,
                       kQpm = 12, kPs = 13, kQo = 14, kPfe = 15, kQfe = 16, kPfd = 17, kQfd = 18, kPfm = 19,
                       kQfm = 20, kPms = 24, kQxs = 25, kPcif = 26, kPfob = 27, kPop = 30, kPgov = 33, kUg = 35,
                       kYp = 38, kPg = 52, kQg = 53, kPp = 56, kQp = 57, kAtpd = 60, kAtpm = 62, kPva = 63,
                       kQva = 64, kPf = 65, kQf = 66, kAo = 67, kAva = 68, kAf = 69, kAfe = 70, kAms = 71,
                       kAosec = 72, kAoreg = 73, kAoall = 74, kAvasec = 75, kAvareg = 76, kAfcom = 78, kAfsec = 79,
                       kAfreg = 80, kAfall = 81, kTfd = 82, kTfm = 83, kAfecom = 85, kAfesec = 86, kAfereg = 87,
                       kAfeall = 88, kTx = 100, kTxs = 101, kV102 = 102, kV103 = 103, kQtmfsd = 105,
                       kAtmfsd = 106, kAtm = 107, kAtf = 108, kAts = 109, kAtd = 110, kPtrans = 112, kPt = 114,
                       kV145 = 145, kCompvalad = 146, kPxwwld = 155;

// ---- m00030: the contributions of the welfare decomposition ---------------

constexpr BacksolveStatement kS01324{"S01324", "cnttech_amsirs", "cont_ev_tech_amsirs", 842};
// The last member is the equation number. It falls from statement to statement, from 842 in S01324
// to 242 in S01383, with gaps such as the one from 822 to 810. A statement may read the variable
// of one with a higher number, not of one with a lower number.
constexpr BacksolveStatement kS01325{"S01325", "cnttech_afmfdsd", "cont_ev_tech_afmfdsd", 838};
constexpr BacksolveStatement kS01326{"S01326", "cnttech_afijr", "cont_ev_tech_afijr", 834};
constexpr BacksolveStatement kS01327{"S01327", "cnttech_avajr", "cont_ev_tech_avajr", 830};
constexpr BacksolveStatement kS01328{"S01328", "cnttech_afeijr", "cont_ev_tech_afeijr", 826};
constexpr BacksolveStatement kS01329{"S01329", "cnttech_aoir", "cont_ev_tech_aoir", 822};
constexpr BacksolveStatement kS01330{"S01330", "cnttotr", "cont_ev_totr", 810};
constexpr BacksolveStatement kS01331{"S01331", "cntalleffr", "cont_ev_alleffr", 805};
constexpr BacksolveStatement kS01332{"S01332", "cntqimisr", "cont_ev_qimisr", 803};
constexpr BacksolveStatement kS01333{"S01333", "cntqimr", "cont_ev_qimr", 801};
constexpr BacksolveStatement kS01334{"S01334", "cntqxsirs", "cont_ev_qxsirs", 799};
constexpr BacksolveStatement kS01335{"S01335", "cntqxsr", "cont_ev_qxsr", 797};
constexpr BacksolveStatement kS01336{"S01336", "cntqgdir", "cont_ev_qgdir", 795};
constexpr BacksolveStatement kS01337{"S01337", "cntqgdr", "cont_ev_qgdr", 793};
constexpr BacksolveStatement kS01338{"S01338", "cntqgmir", "cont_ev_qgmir", 791};
constexpr BacksolveStatement kS01339{"S01339", "cntqgmr", "cont_ev_qgmr", 789};
constexpr BacksolveStatement kS01340{"S01340", "cntqpdir", "cont_ev_qpdir", 787};
constexpr BacksolveStatement kS01341{"S01341", "cntqpdr", "cont_ev_qpdr", 785};
constexpr BacksolveStatement kS01342{"S01342", "cntqpmir", "cont_ev_qpmir", 783};
constexpr BacksolveStatement kS01343{"S01343", "cntqpmr", "cont_ev_qpmr", 781};
constexpr BacksolveStatement kS01344{"S01344", "cntqfdijr", "cont_ev_qfdijr", 779};
constexpr BacksolveStatement kS01345{"S01345", "cntqfdir", "cont_ev_qfdir", 777};
constexpr BacksolveStatement kS01346{"S01346", "cntqfdr", "cont_ev_qfdr", 775};
constexpr BacksolveStatement kS01347{"S01347", "cntqfmijr", "cont_ev_qfmijr", 773};
constexpr BacksolveStatement kS01348{"S01348", "cntqfmir", "cont_ev_qfmir", 771};

// pm at the sector of commodity i: pm(M9(M3(i)), r).
float pmAt(const View<2>& pm, std::int32_t i, std::int32_t r) { return pm(M(9, M(3, i)), r); }

// A plain product per element, formed as ((ev * 0.01) * vims) * ams. Regrouping the factors can
// change the last bit of the single precision result.
void s01324(int unit, ErrMsg& err)
{
    backsolve(kS01324, unit, err, [](Arrays& a, Divisions&) {
        const auto vims = a.c<3>(kVims);
        const auto ev = a.c<1>(kEv);
        const auto ams = a.v<3>(kAms);
        const auto out = a.v<3>(231);
        // The output view is made before this test as well, so when one array fails its check
        // nothing is written at all, not even part of the output.
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, r, s) = ev(r) * 0.01f * vims(i, r, s) * ams(i, r, s);
    });
}

// The four shifters that S01357 adds up to atmfsd are taken one by one here. Equation 838 runs
// before equation 440, so atmfsd itself would still hold the value of an earlier pass.
void s01325(int unit, ErrMsg& err)
{
    backsolve(kS01325, unit, err, [](Arrays& a, Divisions&) {
        const auto vtmfsd = a.c<4>(kVtmfsd);
        const auto ev = a.c<1>(kEv);
        const auto atm = a.v<1>(kAtm);
        const auto atf = a.v<1>(kAtf);
        const auto ats = a.v<1>(kAts);
        const auto atd = a.v<1>(kAtd);
        const auto out = a.v<4>(229);
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    for (std::int32_t m = 1; m <= n(3); ++m) {
                        // m counts in set 3, but atm is stored over set 2, hence M(1, m) in the
                        // next line. The weight g multiplies each shifter separately; g * (a + b)
                        // could round differently from g * a + g * b.
                        const float g = ev(s) * 0.01f * vtmfsd(m, i, r, s);
                        out(m, i, r, s) = g * atm(M(1, m)) + g * atf(i) + g * ats(r) + g * atd(s);
                    }
    });
}

// Weights the four parts of af, which S01370 adds up only later, at equation 314.
void s01326(int unit, ErrMsg& err)
{
    backsolve(kS01326, unit, err, [](Arrays& a, Divisions&) {
        const auto vdfa = a.c<3>(kVdfa);
        const auto vifa = a.c<3>(kVifa);
        const auto ev = a.c<1>(kEv);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto out = a.v<3>(227);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i) {
                    // The two values are added before the weight is applied, so the bracket must
                    // stay: multiplying each by ev * 0.01 first would round twice. With ev = 100,
                    // vifa = 2 and vdfa = 3 the weight g is about 5.
                    const float g = ev(r) * 0.01f * (vifa(i, j, r) + vdfa(i, j, r));
                    out(i, j, r) = g * afcom(i) + g * afsec(j) + g * afreg(r) + g * afall(i, j, r);
                }
    });
}

// Takes avasec and avareg directly because ava, their sum, is not computed until S01372. Both
// parts share the weight g, which depends on j and r.
void s01327(int unit, ErrMsg& err)
{
    backsolve(kS01327, unit, err, [](Arrays& a, Divisions&) {
        const auto vva = a.c<2>(kVva);
        const auto ev = a.c<1>(kEv);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto out = a.v<2>(225);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j) {
                const float g = ev(r) * 0.01f * vva(j, r);
                out(j, r) = g * avasec(j) + g * avareg(r);
            }
    });
}

// Same pattern as S01326 with the four parts of afe, whose own backsolve S01364 comes later.
void s01328(int unit, ErrMsg& err)
{
    backsolve(kS01328, unit, err, [](Arrays& a, Divisions&) {
        const auto vfa = a.c<3>(kVfa);
        const auto ev = a.c<1>(kEv);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<3>(223);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t e = 1; e <= n(6); ++e) {
                    // vfa is stored over set 8 and e counts in set 6, so its first subscript goes
                    // through M5. The shifters afecom and afeall are stored over set 6 and take e
                    // as it is; mixing the two would pick another element without any error.
                    const float g = ev(r) * 0.01f * vfa(M(5, e), j, r);
                    out(e, j, r) = g * afecom(e) + g * afesec(j) + g * afereg(r) + g * afeall(e, j, r);
                }
    });
}

// The three parts of ao carry one weight. ao itself is written by S01373, the last statement of
// the next table, so it cannot be read here.
void s01329(int unit, ErrMsg& err)
{
    backsolve(kS01329, unit, err, [](Arrays& a, Divisions&) {
        const auto voa = a.c<2>(kVoa);
        const auto ev = a.c<1>(kEv);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto out = a.v<2>(221);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j) {
                // voa is stored over the larger set 9, so sector j is mapped through M9. The
                // shifters are stored over set 7 and take j directly.
                const float g = ev(r) * 0.01f * voa(M(9, j), r);
                out(j, r) = g * aosec(j) + g * aoreg(r) + g * aoall(j, r);
            }
    });
}

// Nine terms in one bracket, negated at the end. The order of r and s in vxwd matters: (i, r, s)
// and (i, s, r) are different flows, and the terms for one direction are added while those for the
// other are subtracted.
void s01330(int unit, ErrMsg& err)
{
    backsolve(kS01330, unit, err, [](Arrays& a, Divisions&) {
        const auto vxwd = a.c<3>(kVxwd);
        const auto vst = a.c<2>(kVst);
        const auto ev = a.c<1>(kEv);
        const auto vtmd = a.c<2>(kVtmd);
        const auto c348 = a.c<2>(348);
        const auto c349 = a.c<2>(349);
        const auto c350 = a.c<1>(350);
        const auto pm = a.v<2>(kPm);
        const auto tx = a.v<2>(kTx);
        const auto txs = a.v<3>(kTxs);
        const auto pt = a.v<1>(kPt);
        const auto pxwwld = a.v<1>(kPxwwld);
        const auto out = a.v<1>(215);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // A function, not a stored value, but it yields the same 0.01 * ev(r) at each use
            // within one r. In the vst term pm is reached through three maps: m goes to set 2 by
            // M1, then to set 7 by M3 and to set 9 by M9, the last two inside pmAt().
            const auto f = [&] { return 0.01f * ev(r); };
            out(r) = -(S(2, [&](std::int32_t i) { return c348(i, r) * pmAt(pm, i, r); }) -
                       S(3, [&](std::int32_t m) { return f() * vst(m, r) * pmAt(pm, M(1, m), r); }) +
                       S(1, [&](std::int32_t s) {
                           return S(2, [&](std::int32_t i) { return f() * vxwd(i, s, r) * pmAt(pm, i, s); });
                       }) +
                       S(2, [&](std::int32_t i) { return c349(i, r) * tx(i, r); }) -
                       S(1, [&](std::int32_t s) {
                           return S(2, [&](std::int32_t i) { return f() * vxwd(i, s, r) * tx(i, s); });
                       }) +
                       S(1, [&](std::int32_t s) {
                           return S(2, [&](std::int32_t i) { return f() * vxwd(i, r, s) * txs(i, r, s); });
                       }) -
                       S(1, [&](std::int32_t s) {
                           return S(2, [&](std::int32_t i) { return f() * vxwd(i, s, r) * txs(i, s, r); });
                       }) +
                       S(3, [&](std::int32_t m) { return f() * vtmd(m, r) * pt(m); }) + c350(r) * pxwwld(1));
        }
    });
}

// The 31 terms of the decomposition of all effects, added in this order.
void s01331(int unit, ErrMsg& err)
{
    // The result is built in t with the signs of the written equation and negated at the end. A
    // term that is subtracted from t therefore raises the result: if term 1 alone is not zero and
    // its sum is 3, t is -3 and out(r) is 3.
    backsolve(kS01331, unit, err, [](Arrays& a, Divisions&) {
        const auto dgtax = a.c<2>(kDgtax);
        const auto dptax = a.c<2>(kDptax);
        const auto iptax = a.c<2>(kIptax);
        const auto dftax = a.c<3>(kDftax);
        const auto iftax = a.c<3>(kIftax);
        const auto ptax = a.c<2>(kPtax);
        const auto xtaxd = a.c<3>(kXtaxd);
        const auto mtax = a.c<3>(kMtax);
        const auto c56 = a.c<1>(kC56);
        const auto c71 = a.c<1>(kC71);
        const auto fmshr = a.c<3>(kFmshr);
        const auto ev = a.c<1>(kEv);
        const auto c183 = a.c<1>(183);
        const auto c201 = a.c<1>(201);
        const auto c202 = a.c<2>(202);
        const auto c206 = a.c<1>(206);
        const auto c241 = a.c<2>(241);
        const auto c242 = a.c<2>(242);
        const auto c259 = a.c<2>(259);
        const auto c260 = a.c<1>(260);
        const auto c261 = a.c<2>(261);
        const auto c288 = a.c<2>(288);
        const auto c289 = a.c<2>(289);
        const auto c290 = a.c<3>(290);
        const auto c314 = a.c<2>(314);
        const auto c315 = a.c<1>(315);
        const auto c316 = a.c<2>(316);
        const auto c317 = a.c<1>(317);
        const auto c318 = a.c<2>(318);
        const auto c319 = a.c<2>(319);
        const auto c320 = a.c<1>(320);
        const auto c321 = a.c<3>(321);
        const auto qgd = a.v<2>(kQgd);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto qpd = a.v<2>(kQpd);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pfe = a.v<3>(kPfe);
        const auto qfd = a.v<3>(kQfd);
        const auto qxs = a.v<3>(kQxs);
        const auto pop = a.v<1>(kPop);
        const auto ug = a.v<1>(kUg);
        const auto yp = a.v<1>(kYp);
        const auto pp = a.v<2>(kPp);
        const auto atpm = a.v<2>(kAtpm);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<1>(213);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // The weight shared by the tax terms. u below starts with the same product and
            // multiplies it by iftax, so the terms with f and those with u are on one scale.
            const float f = 0.01f * ev(r);
            const auto u = [&](std::int32_t i, std::int32_t j) { return ev(r) * 0.01f * iftax(i, j, r); };
            // Sums over (j outer, i inner), (j, e), (s, i).
            const auto ji = [&](auto&& g) { return S(7, [&](std::int32_t j) { return S(2, [&](std::int32_t i) { return g(i, j); }); }); };
            // The function is called with e first, although j is the outer sum; the arguments
            // follow the order of the subscripts, not of the loops. ji and si work the same way.
            const auto je = [&](auto&& g) { return S(7, [&](std::int32_t j) { return S(6, [&](std::int32_t e) { return g(e, j); }); }); };
            const auto si = [&](auto&& g) { return S(1, [&](std::int32_t s) { return S(2, [&](std::int32_t i) { return g(i, s); }); }); };
            // One statement per term keeps the additions in the written order. Reordering or
            // merging them changes the rounding, because in single precision (a + b) + c need not
            // equal a + (b + c).
            float t = -S(2, [&](std::int32_t i) { return f * dgtax(i, r) * qgd(i, r); });                       // 1
            t = t + S(2, [&](std::int32_t i) { return c241(i, r) * pmAt(pm, i, r); });                          // 2
            t = t + S(2, [&](std::int32_t i) { return c242(i, r) * pim(i, r); });                               // 3
            t = t - S(2, [&](std::int32_t i) { return f * dptax(i, r) * qpd(i, r); });                          // 4
            t = t + S(7, [&](std::int32_t j) { return c288(j, r) * ps(M(9, j), r); });                          // 5
            // qo enters twice. Here it runs over the whole of set 9 with x as the subscript; in
            // the next term it runs over set 7 and is mapped into set 9, with coefficient 289 as
            // its weight.
            t = t - S(9, [&](std::int32_t x) { return f * ptax(x, r) * qo(x, r); });                            // 6
            t = t + S(7, [&](std::int32_t j) { return c289(j, r) * qo(M(9, j), r); });                          // 7
            t = t + je([&](std::int32_t e, std::int32_t j) { return c290(e, j, r) * pfe(e, j, r); });           // 8
            t = t - ji([&](std::int32_t i, std::int32_t j) { return f * dftax(i, j, r) * qfd(i, j, r); });      // 9
            // r is the second subscript of qxs here and the third in the next term. The elements
            // with s equal to r are therefore counted in both terms, once with xtaxd and once with
            // mtax.
            t = t - si([&](std::int32_t i, std::int32_t s) { return f * xtaxd(i, r, s) * qxs(i, r, s); });      // 10
            t = t - si([&](std::int32_t i, std::int32_t s) { return f * mtax(i, s, r) * qxs(i, s, r); });       // 11
            t = t + c206(r) * pop(r);                                                                            // 12
            t = t + c183(r) * ug(r);                                                                             // 13
            t = t + c201(r) * yp(r);                                                                             // 14
            t = t + S(2, [&](std::int32_t i) { return c202(i, r) * pp(i, r); });                                // 15
            t = t + S(2, [&](std::int32_t i) { return f * iptax(i, r) * c56(i) * atpm(i, r); });                // 16
            // Terms 17 and 19 share coefficient 314 because aosec and aoall have the same weight
            // for a given j and r. aoreg does not vary over j and gets the single coefficient 315.
            t = t + S(7, [&](std::int32_t j) { return c314(j, r) * aosec(j); });                                // 17
            t = t + c315(r) * aoreg(r);                                                                          // 18
            t = t + S(7, [&](std::int32_t j) { return c314(j, r) * aoall(j, r); });                             // 19
            t = t + S(7, [&](std::int32_t j) { return c316(j, r) * avasec(j); });                               // 20
            t = t + c317(r) * avareg(r);                                                                         // 21
            t = t + S(2, [&](std::int32_t i) { return c261(i, r) * afcom(i); });                                // 22
            t = t + S(7, [&](std::int32_t j) { return c259(j, r) * afsec(j); });                                // 23
            t = t + c260(r) * afreg(r);                                                                          // 24
            t = t - ji([&](std::int32_t i, std::int32_t j) { return u(i, j) * (c71(j) - 1.0f) * afall(i, j, r); });   // 25
            // The factors are the same as in h of S01347: the part 1 - fmshr of the spread c56 -
            // c71, times u. The term is subtracted here and in S01347 alike.
            t = t - ji([&](std::int32_t i, std::int32_t j) {                                                     // 26
                    return (1.0f - fmshr(i, j, r)) * ((c56(i) - c71(j)) * u(i, j)) * tfd(i, j, r);
                });
            // The bracket moves from c56 to c71 as fmshr goes from 0 to 1. With c56 = 2, c71 = 0.5
            // and fmshr = 0.4 it is 2 - 1.5 * 0.4 = 1.4.
            t = t + ji([&](std::int32_t i, std::int32_t j) {                                                     // 27
                    return (c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r)) * u(i, j) * tfm(i, j, r);
                });
            t = t + S(6, [&](std::int32_t e) { return c318(e, r) * afecom(e); });                               // 28
            t = t + S(7, [&](std::int32_t j) { return c319(j, r) * afesec(j); });                               // 29
            t = t + c320(r) * afereg(r);                                                                         // 30
            t = t + je([&](std::int32_t e, std::int32_t j) { return c321(e, j, r) * afeall(e, j, r); });        // 31
            // When the 31 terms add up to +0 this yields -0.0, which compares equal to zero but
            // keeps its sign if it is used as a factor.
            out(r) = -t;
        }
    });
}

// The tax contributions of one flow: (q - pop) times the tax's weight
// TAX * 0.01 * EVSCALFACT, element by element (S01332, S01334, S01336,
// S01340, S01344) and summed (S01333, S01335, S01337, S01341, S01345,
// S01346) below.
void s01332(int unit, ErrMsg& err)
{
    // pop and ev are taken at the last subscript, s. With qxs = 3, pop = 1, mtax = 50 and ev = 2
    // the element is (3 - 1) * (50 * 0.01 * 2), which is about 2.
    backsolve(kS01332, unit, err, [](Arrays& a, Divisions&) {
        const auto mtax = a.c<3>(kMtax);
        const auto ev = a.c<1>(kEv);
        const auto qxs = a.v<3>(kQxs);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<3>(212);
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, r, s) = (qxs(i, r, s) - pop(s)) * (mtax(i, r, s) * 0.01f * ev(s));
    });
}

// Forms the products again instead of adding up variable 212, so it does not depend on S01332
// having run. The region kept is r, now the last subscript, and s is summed over.
void s01333(int unit, ErrMsg& err)
{
    backsolve(kS01333, unit, err, [](Arrays& a, Divisions&) {
        const auto mtax = a.c<3>(kMtax);
        const auto ev = a.c<1>(kEv);
        const auto qxs = a.v<3>(kQxs);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<1>(211);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = S(1, [&](std::int32_t s) {
                return S(2, [&](std::int32_t i) {
                    return (qxs(i, s, r) - pop(r)) * (mtax(i, s, r) * 0.01f * ev(r));
                });
            });
    });
}

// Unlike in S01332 the region that supplies pop and ev is r, the second subscript of the flow. The
// two routines otherwise look alike, so check these subscripts when copying from one to the other.
void s01334(int unit, ErrMsg& err)
{
    backsolve(kS01334, unit, err, [](Arrays& a, Divisions&) {
        const auto xtaxd = a.c<3>(kXtaxd);
        const auto ev = a.c<1>(kEv);
        const auto qxs = a.v<3>(kQxs);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<3>(210);
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, r, s) = (qxs(i, r, s) - pop(r)) * (xtaxd(i, r, s) * 0.01f * ev(r));
    });
}

// The sum over s and i of S01334's expression, with the region at the second subscript kept fixed.
// The inner sum over i is complete for one s before the next s is added.
void s01335(int unit, ErrMsg& err)
{
    backsolve(kS01335, unit, err, [](Arrays& a, Divisions&) {
        const auto xtaxd = a.c<3>(kXtaxd);
        const auto ev = a.c<1>(kEv);
        const auto qxs = a.v<3>(kQxs);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<1>(209);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = S(1, [&](std::int32_t s) {
                return S(2, [&](std::int32_t i) {
                    return (qxs(i, r, s) - pop(r)) * (xtaxd(i, r, s) * 0.01f * ev(r));
                });
            });
    });
}

// (q(i, r) - pop(r)) * (TAX(i, r) * 0.01 * EVSCALFACT(r)) over (2, 1):
// element by element into `out`, or its sum over i into `total`.
void taxByCommodity(const BacksolveStatement& s, std::int32_t tax, std::int32_t q, std::int32_t written, bool summed,
                    int unit, ErrMsg& err)
{
    // The rank of the output is a template argument of v(), so it cannot depend on a value at run
    // time. That is why the two cases make their own view and repeat the test for failed arrays
    // after it.
    backsolve(s, unit, err, [&](Arrays& a, Divisions&) {
        const auto t = a.c<2>(tax);
        const auto ev = a.c<1>(kEv);
        const auto qv = a.v<2>(q);
        const auto pop = a.v<1>(kPop);
        // Both cases use this one expression, so an element and its share in the sum are rounded
        // in the same way. The quantity is reduced by pop before it is weighted.
        const auto w = [&](std::int32_t i, std::int32_t r) {
            return (qv(i, r) - pop(r)) * (t(i, r) * 0.01f * ev(r));
        };
        if (summed) {
            const auto out = a.v<1>(written);
            if (!a) return;
            for (std::int32_t r = 1; r <= n(1); ++r) out(r) = S(2, [&](std::int32_t i) { return w(i, r); });
            return;
        }
        const auto out = a.v<2>(written);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) out(i, r) = w(i, r);
    });
}

void s01336(int unit, ErrMsg& err) { taxByCommodity(kS01336, kDgtax, kQgd, 208, false, unit, err); }
// Differs from S01336 in the variable written and in the flag. 207 has to be a variable over set 1
// alone, since the summed case makes a view with one subscript.
void s01337(int unit, ErrMsg& err) { taxByCommodity(kS01337, kDgtax, kQgd, 207, true, unit, err); }

// The government's imports: the two sums divide -(a VGA(k, r)) by
// GOVEXP(r), division 1 in the first and 2 in the second.
void s01338(int unit, ErrMsg& err)
{
    // This is av * (qgm - pop) with the equation of qgm from S01378 written out, because equation
    // 791 runs long before qgm is computed at 252. A change to the one formula has to be made in
    // the other too.
    backsolve(kS01338, unit, err, [](Arrays& a, Divisions& div) {
        const auto vga = a.c<2>(kVga);
        const auto govexp = a.c<1>(kGovexp);
        const auto igtax = a.c<2>(kIgtax);
        const auto c56 = a.c<1>(kC56);
        const auto gmshr = a.c<2>(kGmshr);
        const auto ev = a.c<1>(kEv);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto ug = a.v<1>(kUg);
        const auto out = a.v<2>(206);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) {
                // The weight of commodity i. It is part of the dividend below, so the quotients
                // change with i as well as with k.
                const float av = 0.01f * igtax(i, r) * ev(r);
                const auto q = [&](std::int32_t k, std::int32_t divNo) {
                    // The list names the subscripts for the record of a zero divisor: name, set
                    // and element. When GOVEXP(r) is 0 the quotient is 1.0 whatever the dividend,
                    // so av and VGA drop out of that term and the sums run over the unweighted
                    // prices.
                    return div.noZeroDivisor(-(av * vga(k, r)), govexp(r), {{"i", 2, i}, {"r", 1, r}, {"XX01", 2, k}},
                                             divNo);
                };
                // The term with 0.0f comes from pop having the factor -1 in qgm and +1 from the
                // subtraction of pop, which cancel. It adds nothing for finite values, but an
                // infinite or NaN pop(r) turns the result into NaN, which would be lost if the
                // term were dropped.
                out(i, r) = -(S(2, [&](std::int32_t k) { return q(k, 1) * (1.0f - gmshr(k, r)) * pmAt(pm, k, r); }) -
                              (1.0f - gmshr(i, r)) * (av * (c56(i) - 1.0f)) * pmAt(pm, i, r) +
                              (c56(i) - gmshr(i, r) * (c56(i) - 1.0f)) * av * pim(i, r) +
                              S(2, [&](std::int32_t k) { return q(k, 2) * gmshr(k, r) * pim(k, r); }) -
                              av * 0.0f * pop(r) - av * ug(r));
            }
    });
}

// The total over i of what S01338 gives element by element, with ready coefficients 184 to 187 in
// place of the written-out weights. No division happens here, so a zero GOVEXP(r) is not noticed
// by this routine.
void s01339(int unit, ErrMsg& err)
{
    backsolve(kS01339, unit, err, [](Arrays& a, Divisions&) {
        const auto c184 = a.c<2>(184);
        const auto c185 = a.c<2>(185);
        const auto c186 = a.c<1>(186);
        const auto c187 = a.c<1>(187);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto ug = a.v<1>(kUg);
        const auto out = a.v<1>(205);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = -(S(2, [&](std::int32_t i) { return c184(i, r) * pmAt(pm, i, r); }) +
                       S(2, [&](std::int32_t i) { return c185(i, r) * pim(i, r); }) + c186(r) * pop(r) +
                       c187(r) * ug(r));
    });
}

// Same expression as S01336 with the tax kDptax and the quantity kQpd; variable 204 takes the
// elements and 203 in the next line takes the sums over i.
void s01340(int unit, ErrMsg& err) { taxByCommodity(kS01340, kDptax, kQpd, 204, false, unit, err); }
void s01341(int unit, ErrMsg& err) { taxByCommodity(kS01341, kDptax, kQpd, 203, true, unit, err); }

// This is o * (qpm - pop) with the equation of qpm from S01374 written out, since qpm is computed
// only at equation 289. Subtracting pop turns its factor in the bracket from EY - 1 into EY, which
// the code forms as -((1 - EY) - 1).
void s01342(int unit, ErrMsg& err)
{
    backsolve(kS01342, unit, err, [](Arrays& a, Divisions&) {
        const auto iptax = a.c<2>(kIptax);
        const auto c56 = a.c<1>(kC56);
        const auto ey = a.c<2>(kEy);
        const auto ep = a.c<3>(kEp);
        const auto ev = a.c<1>(kEv);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto yp = a.v<1>(kYp);
        const auto pp = a.v<2>(kPp);
        const auto atpm = a.v<2>(kAtpm);
        const auto out = a.v<2>(202);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) {
                // o is the weight of commodity i, and t is that weight times c56. t serves three
                // terms: pim, pp(i, r) and atpm. With EY = 1e-9 the bracket below gives 0, because
                // 1 - 1e-9 rounds to 1 in single precision.
                const float o = iptax(i, r) * 0.01f * ev(r);
                const float t = o * c56(i);
                // (1 - EY) - 1 as written: not always exactly -EY.
                out(i, r) = -(t * pim(i, r) - ((1.0f - ey(i, r)) - 1.0f) * o * pop(r) - ey(i, r) * o * yp(r) -
                              S(2, [&](std::int32_t k) { return o * ep(i, k, r) * pp(k, r); }) - t * pp(i, r) +
                              t * atpm(i, r));
            }
    });
}

// The total over i of S01342. pop and yp do not vary over i, so they come with one coefficient per
// region, 203 and 204. The pim and atpm terms still multiply out the weight in the order that
// S01342 uses for t.
void s01343(int unit, ErrMsg& err)
{
    backsolve(kS01343, unit, err, [](Arrays& a, Divisions&) {
        const auto iptax = a.c<2>(kIptax);
        const auto c56 = a.c<1>(kC56);
        const auto ev = a.c<1>(kEv);
        const auto c203 = a.c<1>(203);
        const auto c204 = a.c<1>(204);
        const auto c205 = a.c<2>(205);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto yp = a.v<1>(kYp);
        const auto pp = a.v<2>(kPp);
        const auto atpm = a.v<2>(kAtpm);
        const auto out = a.v<1>(201);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = -(S(2, [&](std::int32_t i) { return iptax(i, r) * 0.01f * ev(r) * c56(i) * pim(i, r); }) +
                       c203(r) * pop(r) + c204(r) * yp(r) +
                       S(2, [&](std::int32_t i) { return c205(i, r) * pp(i, r); }) +
                       S(2, [&](std::int32_t i) { return iptax(i, r) * 0.01f * ev(r) * c56(i) * atpm(i, r); }));
    });
}

// The element-wise form with three subscripts; the weight is formed as (dftax * 0.01) * ev and
// multiplied by the reduced quantity last.
void s01344(int unit, ErrMsg& err)
{
    backsolve(kS01344, unit, err, [](Arrays& a, Divisions&) {
        const auto dftax = a.c<3>(kDftax);
        const auto ev = a.c<1>(kEv);
        const auto qfd = a.v<3>(kQfd);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<3>(200);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, j, r) = (qfd(i, j, r) - pop(r)) * (dftax(i, j, r) * 0.01f * ev(r));
    });
}

// Keeps commodity i and region r and sums over the sectors j. The expression is that of S01344,
// evaluated again and not read from variable 200.
void s01345(int unit, ErrMsg& err)
{
    backsolve(kS01345, unit, err, [](Arrays& a, Divisions&) {
        const auto dftax = a.c<3>(kDftax);
        const auto ev = a.c<1>(kEv);
        const auto qfd = a.v<3>(kQfd);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<2>(199);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                out(i, r) = S(7, [&](std::int32_t j) {
                    return (qfd(i, j, r) - pop(r)) * (dftax(i, j, r) * 0.01f * ev(r));
                });
    });
}

// Starts again from the elements, with i summed inside j. Adding up the results of S01345 would
// group the same products by i instead and could differ in the last digits.
void s01346(int unit, ErrMsg& err)
{
    backsolve(kS01346, unit, err, [](Arrays& a, Divisions&) {
        const auto dftax = a.c<3>(kDftax);
        const auto ev = a.c<1>(kEv);
        const auto qfd = a.v<3>(kQfd);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<1>(198);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = S(7, [&](std::int32_t j) {
                return S(2, [&](std::int32_t i) {
                    return (qfd(i, j, r) - pop(r)) * (dftax(i, j, r) * 0.01f * ev(r));
                });
            });
    });
}

// This is u * (qfm - pop) with the equation of qfm from S01365 written out, since qfm is computed
// only at equation 324. The terms therefore match that routine one for one, apart from the factor
// u and the extra pop term.
void s01347(int unit, ErrMsg& err)
{
    backsolve(kS01347, unit, err, [](Arrays& a, Divisions&) {
        const auto iftax = a.c<3>(kIftax);
        const auto c56 = a.c<1>(kC56);
        const auto c71 = a.c<1>(kC71);
        const auto fmshr = a.c<3>(kFmshr);
        const auto ev = a.c<1>(kEv);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<3>(197);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i) {
                    // With u = 1, c56 = 2, c71 = 0.5 and fmshr = 0.4: p = 1.4, h = 0.9 and av =
                    // -0.5. p - h equals c71 apart from rounding, so raising pm, pim and ps by the
                    // same amount leaves the result unchanged. That is a quick check after an
                    // edit.
                    const float u = iftax(i, j, r) * 0.01f * ev(r);
                    const float p = (c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r)) * u;
                    const float h = (c56(i) - c71(j)) * u * (1.0f - fmshr(i, j, r));
                    const float av = u * (c71(j) - 1.0f);
                    out(i, j, r) = -(p * pim(i, r) - h * pmAt(pm, i, r) - u * c71(j) * ps(M(9, j), r) -
                                     u * qo(M(9, j), r) + u * pop(r) - av * aosec(j) - av * aoreg(r) -
                                     av * aoall(j, r) - av * afcom(i) - av * afsec(j) - av * afreg(r) -
                                     av * afall(i, j, r) - h * tfd(i, j, r) + p * tfm(i, j, r));
                }
    });
}

// The sum of S01347 over j. Variables that do not depend on j (pm, pim, pop, aoreg, afcom, afreg)
// have ready coefficients by commodity and region; the others need a written-out sum over j.
void s01348(int unit, ErrMsg& err)
{
    backsolve(kS01348, unit, err, [](Arrays& a, Divisions&) {
        const auto iftax = a.c<3>(kIftax);
        const auto c56 = a.c<1>(kC56);
        const auto c71 = a.c<1>(kC71);
        const auto fmshr = a.c<3>(kFmshr);
        const auto ev = a.c<1>(kEv);
        const auto c250 = a.c<2>(250);
        const auto c251 = a.c<2>(251);
        const auto c257 = a.c<2>(257);
        const auto c258 = a.c<2>(258);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<2>(196);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) {
                const auto u = [&](std::int32_t j) { return iftax(i, j, r) * 0.01f * ev(r); };
                // Sums over the sectors for the fixed i and r. In the bracket the sums with c71 -
                // 1 are subtracted while the terms with coefficient 257 are added, so a term moved
                // from one form to the other needs its sign looked at.
                const auto over = [&](auto&& g) { return S(7, g); };
                out(i, r) =
                    -(c250(i, r) * pmAt(pm, i, r) + c251(i, r) * pim(i, r) -
                      over([&](std::int32_t j) { return u(j) * c71(j) * ps(M(9, j), r); }) -
                      over([&](std::int32_t j) { return u(j) * qo(M(9, j), r); }) + c258(i, r) * pop(r) -
                      over([&](std::int32_t j) { return (c71(j) - 1.0f) * u(j) * aosec(j); }) + c257(i, r) * aoreg(r) -
                      over([&](std::int32_t j) { return (c71(j) - 1.0f) * u(j) * aoall(j, r); }) +
                      c257(i, r) * afcom(i) -
                      over([&](std::int32_t j) { return (c71(j) - 1.0f) * u(j) * afsec(j); }) + c257(i, r) * afreg(r) -
                      over([&](std::int32_t j) { return (c71(j) - 1.0f) * u(j) * afall(i, j, r); }) -
                      over([&](std::int32_t j) {
                          return u(j) * (c56(i) - c71(j)) * (1.0f - fmshr(i, j, r)) * tfd(i, j, r);
                      }) +
                      over([&](std::int32_t j) {
                          return u(j) * (c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r)) * tfm(i, j, r);
                      }));
            }
    });
}

// Pairs each statement with its routine, in falling equation number. A new row belongs at the
// place its number gives it, and the statement and the function must be those of the same routine,
// since nothing here compares them.
const driver::BacksolveRow kM00030[] = {
    {kS01324, &s01324}, {kS01325, &s01325}, {kS01326, &s01326}, {kS01327, &s01327}, {kS01328, &s01328},
    {kS01329, &s01329}, {kS01330, &s01330}, {kS01331, &s01331}, {kS01332, &s01332}, {kS01333, &s01333},
    {kS01334, &s01334}, {kS01335, &s01335}, {kS01336, &s01336}, {kS01337, &s01337}, {kS01338, &s01338},
    {kS01339, &s01339}, {kS01340, &s01340}, {kS01341, &s01341}, {kS01342, &s01342}, {kS01343, &s01343},
    {kS01344, &s01344}, {kS01345, &s01345}, {kS01346, &s01346}, {kS01347, &s01347}, {kS01348, &s01348},
};

// M1 (set 3 in 2), M3 (2 in 7), M5 (6 in 8), M9 (7 in 9).
constexpr driver::SubsetUse kSubsets30[] = {{1, 3, 2}, {3, 2, 7}, {5, 6, 8}, {9, 7, 9}};

// ---- m00031: the remaining contributions, trade and production --------------

constexpr BacksolveStatement kS01349{"S01349", "cntqfmr", "cont_ev_qfmr", 769};
constexpr BacksolveStatement kS01350{"S01350", "cntqfeijr", "cont_ev_qfeijr", 767};
constexpr BacksolveStatement kS01351{"S01351", "cntqfeir", "cont_ev_qfeir", 765};
constexpr BacksolveStatement kS01352{"S01352", "cntqfer", "cont_ev_qfer", 763};
constexpr BacksolveStatement kS01353{"S01353", "cntqoir", "cont_ev_qoir", 761};
constexpr BacksolveStatement kS01354{"S01354", "cntqor", "cont_ev_qor", 759};
constexpr BacksolveStatement kS01355{"S01355", "compvalad", "compvaladeq", 591};
constexpr BacksolveStatement kS01356{"S01356", "pcif", "fobcif", 448};
// Number 440 puts atmfsd ahead of ptrans at 439 and qtmfsd at 425. ptrans follows directly, so
// swapping just these two rows would make it read the atmfsd of an earlier pass.
constexpr BacksolveStatement kS01357{"S01357", "atmfsd", "transtechange", 440};
constexpr BacksolveStatement kS01358{"S01358", "ptrans", "transcostindex", 439};
constexpr BacksolveStatement kS01359{"S01359", "qtmfsd", "qtrans_mfsd", 425};
constexpr BacksolveStatement kS01360{"S01360", "pms", "mktprices", 392};
constexpr BacksolveStatement kS01361{"S01361", "pfob", "exprices", 388};
constexpr BacksolveStatement kS01362{"S01362", "qfe", "endwdemand", 345};
constexpr BacksolveStatement kS01363{"S01363", "pva", "vaprice", 341};
constexpr BacksolveStatement kS01364{"S01364", "afe", "afeworld", 333};
constexpr BacksolveStatement kS01365{"S01365", "qfm", "indimp", 324};
constexpr BacksolveStatement kS01366{"S01366", "pf", "icomprice", 323};
constexpr BacksolveStatement kS01367{"S01367", "pfm", "dmndiprices", 319};
constexpr BacksolveStatement kS01368{"S01368", "pfd", "dmnddprice", 317};
constexpr BacksolveStatement kS01369{"S01369", "qf", "intdemand", 315};
constexpr BacksolveStatement kS01370{"S01370", "af", "afworld", 314};
constexpr BacksolveStatement kS01371{"S01371", "qva", "vademand", 309};
constexpr BacksolveStatement kS01372{"S01372", "ava", "avaworld", 306};
constexpr BacksolveStatement kS01373{"S01373", "ao", "aoworld", 302};

// The total over commodities and sectors of S01347. It shares coefficients 250, 251 and 257 with
// S01348, so a change in how those are formed shows in both results.
void s01349(int unit, ErrMsg& err)
{
    backsolve(kS01349, unit, err, [](Arrays& a, Divisions&) {
        const auto iftax = a.c<3>(kIftax);
        const auto c56 = a.c<1>(kC56);
        const auto c71 = a.c<1>(kC71);
        const auto fmshr = a.c<3>(kFmshr);
        const auto ev = a.c<1>(kEv);
        const auto c250 = a.c<2>(250);
        const auto c251 = a.c<2>(251);
        const auto c252 = a.c<2>(252);
        const auto c253 = a.c<2>(253);
        const auto c254 = a.c<1>(254);
        const auto c255 = a.c<2>(255);
        const auto c256 = a.c<1>(256);
        const auto c257 = a.c<2>(257);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<1>(195);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r) {
            // Weight of one commodity and sector. It is needed only for afall, tfd and tfm, which
            // vary over both i and j; the remaining variables have coefficients already summed
            // over the other subscript.
            const auto u = [&](std::int32_t i, std::int32_t j) { return iftax(i, j, r) * 0.01f * ev(r); };
            const auto ji = [&](auto&& g) {
                return S(7, [&](std::int32_t j) { return S(2, [&](std::int32_t i) { return g(i, j); }); });
            };
            out(r) = -(S(2, [&](std::int32_t i) { return c250(i, r) * pmAt(pm, i, r); }) +
                       S(2, [&](std::int32_t i) { return c251(i, r) * pim(i, r); }) +
                       S(7, [&](std::int32_t j) { return c252(j, r) * ps(M(9, j), r); }) +
                       S(7, [&](std::int32_t j) { return c253(j, r) * qo(M(9, j), r); }) + c254(r) * pop(r) +
                       S(7, [&](std::int32_t j) { return c255(j, r) * aosec(j); }) + c256(r) * aoreg(r) +
                       S(7, [&](std::int32_t j) { return c255(j, r) * aoall(j, r); }) +
                       S(2, [&](std::int32_t i) { return c257(i, r) * afcom(i); }) +
                       S(7, [&](std::int32_t j) { return c255(j, r) * afsec(j); }) + c256(r) * afreg(r) -
                       ji([&](std::int32_t i, std::int32_t j) { return u(i, j) * (c71(j) - 1.0f) * afall(i, j, r); }) -
                       ji([&](std::int32_t i, std::int32_t j) {
                           return (1.0f - fmshr(i, j, r)) * (u(i, j) * (c56(i) - c71(j))) * tfd(i, j, r);
                       }) +
                       ji([&](std::int32_t i, std::int32_t j) {
                           return (c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r)) * u(i, j) * tfm(i, j, r);
                       }));
        }
    });
}

// The endowment weights of sector j: a = c71 - 1, b = c76 - 1,
// d = c76 - c71 and g = d C00264(j, r) - b.
struct EndowmentWeights {
    float a, b, d, g;
};

// This is u * (qfe - pop) with the equation of qfe from S01362 written out, since qfe is computed
// only at equation 345. pop has the factor u in the bracket and so enters the result as -u *
// pop(r).
void s01350(int unit, ErrMsg& err)
{
    backsolve(kS01350, unit, err, [](Arrays& a, Divisions&) {
        const auto etax = a.c<3>(kEtax);
        const auto c71 = a.c<1>(kC71);
        const auto sva = a.c<3>(kSva);
        const auto c76 = a.c<1>(kC76);
        const auto ev = a.c<1>(kEv);
        const auto c264 = a.c<2>(264);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pfe = a.v<3>(kPfe);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<3>(194);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t e = 1; e <= n(6); ++e) {
                    const float u = etax(e, j, r) * 0.01f * ev(r);
                    // With c71 = 0.5, c76 = 1.25 and c264 = 1: wa = -0.5, wb = 0.25, wd = 0.75 and
                    // wg = 0.75 - 0.25 = 0.5. When c264 is 1, wg is always -wa apart from
                    // rounding.
                    const float wa = c71(j) - 1.0f;
                    const float wb = c76(j) - 1.0f;
                    const float wd = c76(j) - c71(j);
                    const float wg = wd * c264(j, r) - wb;
                    const float ua = u * wa;
                    const float ub = u * wb;
                    const float ud = u * wd;
                    const float ug = u * wg;
                    // f runs over the same set as e. Elements of pfe, afecom and afeall enter
                    // twice: once weighted by sva in the sum over f, and once directly at e. For f
                    // equal to e both parts count.
                    out(e, j, r) =
                        -(-u * c71(j) * ps(M(9, j), r) - u * qo(M(9, j), r) + u * c76(j) * pfe(e, j, r) -
                          S(6, [&](std::int32_t f) { return ud * sva(f, j, r) * pfe(f, j, r); }) + u * pop(r) -
                          ua * aosec(j) - ua * aoreg(r) - ua * aoall(j, r) - ua * avasec(j) - ua * avareg(r) +
                          S(6, [&](std::int32_t f) { return ud * sva(f, j, r) * afecom(f); }) - ub * afecom(e) +
                          ug * afesec(j) + ug * afereg(r) +
                          S(6, [&](std::int32_t f) { return ud * sva(f, j, r) * afeall(f, j, r); }) -
                          ub * afeall(e, j, r));
                }
    });
}

// The sum of S01350 over j for one e and r. Variables that do not vary over j are multiplied by
// the coefficients 309 to 313, the rest by weights formed per sector.
void s01351(int unit, ErrMsg& err)
{
    backsolve(kS01351, unit, err, [](Arrays& a, Divisions&) {
        const auto etax = a.c<3>(kEtax);
        const auto c71 = a.c<1>(kC71);
        const auto sva = a.c<3>(kSva);
        const auto c76 = a.c<1>(kC76);
        const auto ev = a.c<1>(kEv);
        const auto c264 = a.c<2>(264);
        const auto c309 = a.c<2>(309);
        const auto c310 = a.c<2>(310);
        const auto c311 = a.c<3>(311);
        const auto c312 = a.c<2>(312);
        const auto c313 = a.c<2>(313);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pfe = a.v<3>(kPfe);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<2>(193);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t e = 1; e <= n(6); ++e) {
                const auto u = [&](std::int32_t j) { return etax(e, j, r) * 0.01f * ev(r); };
                // The weights of S01350 as functions of j, because here j is summed over. They
                // leave out u, which the terms below multiply in themselves.
                const auto wa = [&](std::int32_t j) { return c71(j) - 1.0f; };
                const auto wb = [&](std::int32_t j) { return c76(j) - 1.0f; };
                const auto wd = [&](std::int32_t j) { return c76(j) - c71(j); };
                const auto wg = [&](std::int32_t j) { return wd(j) * c264(j, r) - wb(j); };
                // The first subscript of coefficient 311 in the expression below is e, the element
                // being computed, and the second is f, the one summed over. Exchanging them stays
                // within range, as both are in set 6, and so would raise no error.
                const auto jf = [&](auto&& g) {
                    return S(7, [&](std::int32_t j) { return S(6, [&](std::int32_t f) { return g(f, j); }); });
                };
                out(e, r) =
                    -(-S(7, [&](std::int32_t j) { return u(j) * c71(j) * ps(M(9, j), r); }) -
                      S(7, [&](std::int32_t j) { return u(j) * qo(M(9, j), r); }) +
                      S(7, [&](std::int32_t j) { return u(j) * c76(j) * pfe(e, j, r); }) -
                      jf([&](std::int32_t f, std::int32_t j) { return u(j) * wd(j) * sva(f, j, r) * pfe(f, j, r); }) +
                      c309(e, r) * pop(r) - S(7, [&](std::int32_t j) { return wa(j) * u(j) * aosec(j); }) +
                      c310(e, r) * aoreg(r) - S(7, [&](std::int32_t j) { return wa(j) * u(j) * aoall(j, r); }) -
                      S(7, [&](std::int32_t j) { return wa(j) * u(j) * avasec(j); }) + c310(e, r) * avareg(r) +
                      S(6, [&](std::int32_t f) { return c311(e, f, r) * afecom(f); }) + c312(e, r) * afecom(e) +
                      S(7, [&](std::int32_t j) { return wg(j) * u(j) * afesec(j); }) + c313(e, r) * afereg(r) +
                      jf([&](std::int32_t f, std::int32_t j) { return u(j) * wd(j) * sva(f, j, r) * afeall(f, j, r); }) -
                      S(7, [&](std::int32_t j) { return wb(j) * u(j) * afeall(e, j, r); }));
            }
    });
}

// The total over e and j, with ready coefficients 299 to 308. Coefficient 303 serves aosec, aoall
// and avasec, and 304 serves aoreg and avareg, because these shifters have the same weight in
// S01350.
void s01352(int unit, ErrMsg& err)
{
    backsolve(kS01352, unit, err, [](Arrays& a, Divisions&) {
        const auto c299 = a.c<2>(299);
        const auto c300 = a.c<2>(300);
        const auto c301 = a.c<3>(301);
        const auto c302 = a.c<1>(302);
        const auto c303 = a.c<2>(303);
        const auto c304 = a.c<1>(304);
        const auto c305 = a.c<2>(305);
        const auto c306 = a.c<2>(306);
        const auto c307 = a.c<1>(307);
        const auto c308 = a.c<3>(308);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pfe = a.v<3>(kPfe);
        const auto pop = a.v<1>(kPop);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<1>(192);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r) {
            const auto je = [&](auto&& g) {
                return S(7, [&](std::int32_t j) { return S(6, [&](std::int32_t e) { return g(e, j); }); });
            };
            out(r) = -(S(7, [&](std::int32_t j) { return c299(j, r) * ps(M(9, j), r); }) +
                       S(7, [&](std::int32_t j) { return c300(j, r) * qo(M(9, j), r); }) +
                       je([&](std::int32_t e, std::int32_t j) { return c301(e, j, r) * pfe(e, j, r); }) +
                       c302(r) * pop(r) + S(7, [&](std::int32_t j) { return c303(j, r) * aosec(j); }) +
                       c304(r) * aoreg(r) + S(7, [&](std::int32_t j) { return c303(j, r) * aoall(j, r); }) +
                       S(7, [&](std::int32_t j) { return c303(j, r) * avasec(j); }) + c304(r) * avareg(r) +
                       S(6, [&](std::int32_t e) { return c305(e, r) * afecom(e); }) +
                       S(7, [&](std::int32_t j) { return c306(j, r) * afesec(j); }) + c307(r) * afereg(r) +
                       je([&](std::int32_t e, std::int32_t j) { return c308(e, j, r) * afeall(e, j, r); }));
        }
    });
}

// x runs over the whole of set 9, so qo and ptax are read without a map. The routines that work by
// sector j need M9 for qo.
void s01353(int unit, ErrMsg& err)
{
    backsolve(kS01353, unit, err, [](Arrays& a, Divisions&) {
        const auto ptax = a.c<2>(kPtax);
        const auto ev = a.c<1>(kEv);
        const auto qo = a.v<2>(kQo);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<2>(191);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t x = 1; x <= n(9); ++x)
                out(x, r) = (qo(x, r) - pop(r)) * (ptax(x, r) * 0.01f * ev(r));
    });
}

// The weight's factors in the reverse order of S01353's.
void s01354(int unit, ErrMsg& err)
{
    // (ev * 0.01) * ptax can differ in the last bit from (ptax * 0.01) * ev, so this total need
    // not equal the sum of S01353's elements exactly. Keep the order of factors in both if
    // identical results matter.
    backsolve(kS01354, unit, err, [](Arrays& a, Divisions&) {
        const auto ptax = a.c<2>(kPtax);
        const auto ev = a.c<1>(kEv);
        const auto qo = a.v<2>(kQo);
        const auto pop = a.v<1>(kPop);
        const auto out = a.v<1>(190);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = S(9, [&](std::int32_t x) { return (qo(x, r) - pop(r)) * (ev(r) * 0.01f * ptax(x, r)); });
    });
}

// Covers the sectors of set 7 only, though qo has an element for each member of set 9. v145(r) is
// the same for the sectors of one region.
void s01355(int unit, ErrMsg& err)
{
    backsolve(kS01355, unit, err, [](Arrays& a, Divisions&) {
        const auto qo = a.v<2>(kQo);
        const auto v145 = a.v<1>(kV145);
        const auto out = a.v<2>(kCompvalad);
        if (!a) return;
        for (std::int32_t j = 1; j <= n(7); ++j)
            for (std::int32_t r = 1; r <= n(1); ++r) out(j, r) = qo(M(9, j), r) - v145(r);
    });
}

// This is fobshr * pfob + trnshr * ptrans with both prices written out, as ptrans (439) and pfob
// (388) run after equation 448. With fobshr = 0.75, trnshr = 0.25, pm = 4, tx = 1, pt = 2, one m
// with vtfsd = 1 and the other variables 0, pcif is 2.25 + 0.5 = 2.75.
void s01356(int unit, ErrMsg& err)
{
    backsolve(kS01356, unit, err, [](Arrays& a, Divisions&) {
        const auto vtfsd = a.c<4>(kVtfsdMsh);
        const auto fobshr = a.c<3>(kFobshr);
        const auto trnshr = a.c<3>(kTrnshr);
        const auto c360 = a.c<3>(360);
        const auto pm = a.v<2>(kPm);
        const auto tx = a.v<2>(kTx);
        const auto txs = a.v<3>(kTxs);
        const auto atm = a.v<1>(kAtm);
        const auto atf = a.v<1>(kAtf);
        const auto ats = a.v<1>(kAts);
        const auto atd = a.v<1>(kAtd);
        const auto pt = a.v<1>(kPt);
        const auto out = a.v<3>(kPcif);
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, r, s) =
                        -(-fobshr(i, r, s) * pmAt(pm, i, r) + fobshr(i, r, s) * tx(i, r) +
                          fobshr(i, r, s) * txs(i, r, s) +
                          S(3, [&](std::int32_t m) { return trnshr(i, r, s) * vtfsd(m, i, r, s) * atm(M(1, m)); }) +
                          c360(i, r, s) * atf(i) + c360(i, r, s) * ats(r) + c360(i, r, s) * atd(s) -
                          S(3, [&](std::int32_t m) { return trnshr(i, r, s) * vtfsd(m, i, r, s) * pt(m); }));
    });
}

// Adds the four shifters for each combination of m, i, r and s. atm is the one that needs a map,
// because m counts in set 3 and atm is stored over set 2.
void s01357(int unit, ErrMsg& err)
{
    backsolve(kS01357, unit, err, [](Arrays& a, Divisions&) {
        const auto atm = a.v<1>(kAtm);
        const auto atf = a.v<1>(kAtf);
        const auto ats = a.v<1>(kAts);
        const auto atd = a.v<1>(kAtd);
        const auto out = a.v<4>(kAtmfsd);
        if (!a) return;
        for (std::int32_t m = 1; m <= n(3); ++m)
            for (std::int32_t i = 1; i <= n(2); ++i)
                for (std::int32_t r = 1; r <= n(1); ++r)
                    for (std::int32_t s = 1; s <= n(1); ++s) out(m, i, r, s) = atm(M(1, m)) + atf(i) + ats(r) + atd(s);
    });
}

// Sums over m the price pt less the shifter, weighted by vtfsd. pt is stored over set 3 and takes
// m directly. atmfsd must already hold the values of this pass, which the order of equations 440
// and 439 ensures.
void s01358(int unit, ErrMsg& err)
{
    backsolve(kS01358, unit, err, [](Arrays& a, Divisions&) {
        const auto vtfsd = a.c<4>(kVtfsdMsh);
        const auto atmfsd = a.v<4>(kAtmfsd);
        const auto pt = a.v<1>(kPt);
        const auto out = a.v<3>(kPtrans);
        if (!a) return;
        for (std::int32_t s = 1; s <= n(1); ++s)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, r, s) = S(3, [&](std::int32_t m) { return (pt(m) - atmfsd(m, i, r, s)) * vtfsd(m, i, r, s); });
    });
}

// Gives each m the same flow qxs(i, r, s) less its own shifter, so differences between the values
// of m come from atmfsd alone. It too needs S01357 to have run in this pass.
void s01359(int unit, ErrMsg& err)
{
    backsolve(kS01359, unit, err, [](Arrays& a, Divisions&) {
        const auto qxs = a.v<3>(kQxs);
        const auto atmfsd = a.v<4>(kAtmfsd);
        const auto out = a.v<4>(kQtmfsd);
        if (!a) return;
        for (std::int32_t m = 1; m <= n(3); ++m)
            for (std::int32_t i = 1; i <= n(2); ++i)
                for (std::int32_t r = 1; r <= n(1); ++r)
                    for (std::int32_t s = 1; s <= n(1); ++s) out(m, i, r, s) = qxs(i, r, s) - atmfsd(m, i, r, s);
    });
}

// v102 has no r subscript: it is the same for every r that supplies region s. pcif has to be the
// value of this pass, which holds because S01356 has the higher equation number, 448 against 392.
void s01360(int unit, ErrMsg& err)
{
    backsolve(kS01360, unit, err, [](Arrays& a, Divisions&) {
        const auto v102 = a.v<2>(kV102);
        const auto v103 = a.v<3>(kV103);
        const auto pcif = a.v<3>(kPcif);
        const auto out = a.v<3>(kPms);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t s = 1; s <= n(1); ++s) out(i, r, s) = v102(i, s) + v103(i, r, s) + pcif(i, r, s);
    });
}

// The price and tx depend on i and r alone, so the result differs between destinations s only
// through txs. S01356 contains this expression written out, and the two have to agree.
void s01361(int unit, ErrMsg& err)
{
    backsolve(kS01361, unit, err, [](Arrays& a, Divisions&) {
        const auto pm = a.v<2>(kPm);
        const auto tx = a.v<2>(kTx);
        const auto txs = a.v<3>(kTxs);
        const auto out = a.v<3>(kPfob);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r)
                for (std::int32_t s = 1; s <= n(1); ++s) out(i, r, s) = pmAt(pm, i, r) - tx(i, r) - txs(i, r, s);
    });
}

// qfe: r outermost, then e, then j.
void s01362(int unit, ErrMsg& err)
{
    // The formula that S01350 weights and reduces by pop; the term-by-term match lets one be
    // checked against the other. The nest order differs from S01350's, which does not change
    // values, since no element of qfe is read here.
    backsolve(kS01362, unit, err, [](Arrays& a, Divisions&) {
        const auto c71 = a.c<1>(kC71);
        const auto sva = a.c<3>(kSva);
        const auto c76 = a.c<1>(kC76);
        const auto c264 = a.c<2>(264);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pfe = a.v<3>(kPfe);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<3>(kQfe);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t e = 1; e <= n(6); ++e)
                for (std::int32_t j = 1; j <= n(7); ++j) {
                    // These depend on j and, for wg, also on r, but not on e. If the shares sva of
                    // a sector add up to 1, raising ps and each pfe by the same amount changes
                    // nothing: the factors -c71, c76 and -wd cancel.
                    const float wa = c71(j) - 1.0f;
                    const float wb = c76(j) - 1.0f;
                    const float wd = c76(j) - c71(j);
                    const float wg = wd * c264(j, r) - wb;
                    out(e, j, r) =
                        -(-c71(j) * ps(M(9, j), r) - qo(M(9, j), r) + c76(j) * pfe(e, j, r) -
                          S(6, [&](std::int32_t f) { return wd * sva(f, j, r) * pfe(f, j, r); }) - wa * aosec(j) -
                          wa * aoreg(r) - wa * aoall(j, r) - wa * avasec(j) - wa * avareg(r) +
                          S(6, [&](std::int32_t f) { return wd * sva(f, j, r) * afecom(f); }) - wb * afecom(e) +
                          wg * afesec(j) + wg * afereg(r) +
                          S(6, [&](std::int32_t f) { return wd * sva(f, j, r) * afeall(f, j, r); }) -
                          wb * afeall(e, j, r));
                }
    });
}

// The average of pfe less the shifters, weighted by sva. afesec and afereg do not vary over e and
// take coefficient 264 in place of a sum. With two elements of share 0.5, pfe of 2 and 4 and no
// shifters, the bracket is -3 and pva is 3.
void s01363(int unit, ErrMsg& err)
{
    backsolve(kS01363, unit, err, [](Arrays& a, Divisions&) {
        const auto sva = a.c<3>(kSva);
        const auto c264 = a.c<2>(264);
        const auto pfe = a.v<3>(kPfe);
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<2>(kPva);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                out(j, r) = -(-S(6, [&](std::int32_t e) { return sva(e, j, r) * pfe(e, j, r); }) +
                              S(6, [&](std::int32_t e) { return sva(e, j, r) * afecom(e); }) +
                              c264(j, r) * afesec(j) + c264(j, r) * afereg(r) +
                              S(6, [&](std::int32_t e) { return sva(e, j, r) * afeall(e, j, r); }));
    });
}

// Only brings the four parts together. The routines above that need them (S01350 to S01352, S01362
// and S01363) have run already, which is why they use the parts and not afe.
void s01364(int unit, ErrMsg& err)
{
    backsolve(kS01364, unit, err, [](Arrays& a, Divisions&) {
        const auto afecom = a.v<1>(kAfecom);
        const auto afesec = a.v<1>(kAfesec);
        const auto afereg = a.v<1>(kAfereg);
        const auto afeall = a.v<3>(kAfeall);
        const auto out = a.v<3>(kAfe);
        if (!a) return;
        for (std::int32_t e = 1; e <= n(6); ++e)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t r = 1; r <= n(1); ++r)
                    out(e, j, r) = afecom(e) + afesec(j) + afereg(r) + afeall(e, j, r);
    });
}

// This is qf + c56 * (pf - pfm) with the equations of the three written out, because they have
// lower numbers (323, 319 and 315) than 324. A change to S01366, S01367 or S01369 therefore has to
// be carried over here.
void s01365(int unit, ErrMsg& err)
{
    backsolve(kS01365, unit, err, [](Arrays& a, Divisions&) {
        const auto c56 = a.c<1>(kC56);
        const auto c71 = a.c<1>(kC71);
        const auto fmshr = a.c<3>(kFmshr);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<3>(kQfm);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i) {
                    // q is the full factor of the import price and h that of the domestic one.
                    // With c56 = 2, c71 = 0.5 and fmshr = 1, q is 0.5 and h is 0, so the domestic
                    // terms vanish.
                    const float q = c56(i) - (c56(i) - c71(j)) * fmshr(i, j, r);
                    const float h = (c56(i) - c71(j)) * (1.0f - fmshr(i, j, r));
                    const float wa = c71(j) - 1.0f;
                    out(i, j, r) = -(-h * pmAt(pm, i, r) + q * pim(i, r) - c71(j) * ps(M(9, j), r) -
                                     qo(M(9, j), r) - wa * aosec(j) - wa * aoreg(r) - wa * aoall(j, r) -
                                     wa * afcom(i) - wa * afsec(j) - wa * afreg(r) - wa * afall(i, j, r) -
                                     h * tfd(i, j, r) + q * tfm(i, j, r));
                }
    });
}

// The average of the domestic and the import price, each with its tfd or tfm, weighted by 1 -
// fmshr and fmshr. With fmshr = 0.25, pm = 4, pim = 8 and no tax terms the bracket is -3 - 2 and
// pf is 5. The parts are used because pfm and pfd are written later.
void s01366(int unit, ErrMsg& err)
{
    backsolve(kS01366, unit, err, [](Arrays& a, Divisions&) {
        const auto fmshr = a.c<3>(kFmshr);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto tfd = a.v<3>(kTfd);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<3>(kPf);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t i = 1; i <= n(2); ++i)
                    out(i, j, r) = -(-(1.0f - fmshr(i, j, r)) * pmAt(pm, i, r) - fmshr(i, j, r) * pim(i, r) -
                                     (1.0f - fmshr(i, j, r)) * tfd(i, j, r) - fmshr(i, j, r) * tfm(i, j, r));
    });
}

// pim is stored over set 2 and takes i directly, and it has no j: sectors differ only through tfm.
void s01367(int unit, ErrMsg& err)
{
    backsolve(kS01367, unit, err, [](Arrays& a, Divisions&) {
        const auto pim = a.v<2>(kPim);
        const auto tfm = a.v<3>(kTfm);
        const auto out = a.v<3>(kPfm);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t r = 1; r <= n(1); ++r) out(i, j, r) = tfm(i, j, r) + pim(i, r);
    });
}

// The counterpart of S01367 for domestic goods. pm is stored over set 9, so i has to go through
// pmAt(), where pim needs no map.
void s01368(int unit, ErrMsg& err)
{
    backsolve(kS01368, unit, err, [](Arrays& a, Divisions&) {
        const auto pm = a.v<2>(kPm);
        const auto tfd = a.v<3>(kTfd);
        const auto out = a.v<3>(kPfd);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t r = 1; r <= n(1); ++r) out(i, j, r) = tfd(i, j, r) + pmAt(pm, i, r);
    });
}

// Reads pf, which S01366 must have written in this pass. With c71 = 0.5, ps = 2, pf = 4, qo = 1
// and no shifters the bracket is -1 - 1 + 2, so a price above ps offsets the growth in qo exactly.
void s01369(int unit, ErrMsg& err)
{
    backsolve(kS01369, unit, err, [](Arrays& a, Divisions&) {
        const auto c71 = a.c<1>(kC71);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto pf = a.v<3>(kPf);
        const auto out = a.v<3>(kQf);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t r = 1; r <= n(1); ++r) {
                    // The shifters are multiplied by c71 - 1 and the bracket is then negated. For
                    // c71 below 1 a positive shifter thus lowers qf: with c71 = 0.5, aosec = 1 and
                    // the other variables 0, the result is -0.5.
                    const float wa = c71(j) - 1.0f;
                    out(i, j, r) = -(-c71(j) * ps(M(9, j), r) - qo(M(9, j), r) + c71(j) * pf(i, j, r) -
                                     wa * aosec(j) - wa * aoreg(r) - wa * aoall(j, r) - wa * afcom(i) -
                                     wa * afsec(j) - wa * afreg(r) - wa * afall(i, j, r));
                }
    });
}

// Like S01364, this gathers four parts after the statements that use them separately, among them
// S01326 and S01369.
void s01370(int unit, ErrMsg& err)
{
    backsolve(kS01370, unit, err, [](Arrays& a, Divisions&) {
        const auto afcom = a.v<1>(kAfcom);
        const auto afsec = a.v<1>(kAfsec);
        const auto afreg = a.v<1>(kAfreg);
        const auto afall = a.v<3>(kAfall);
        const auto out = a.v<3>(kAf);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t j = 1; j <= n(7); ++j)
                for (std::int32_t r = 1; r <= n(1); ++r) out(i, j, r) = afcom(i) + afsec(j) + afreg(r) + afall(i, j, r);
    });
}

// The form of S01369 with pva in place of pf and with avasec and avareg in place of the four parts
// of af. pva comes from S01363 in this pass, as 341 is above 309.
void s01371(int unit, ErrMsg& err)
{
    backsolve(kS01371, unit, err, [](Arrays& a, Divisions&) {
        const auto c71 = a.c<1>(kC71);
        const auto ps = a.v<2>(kPs);
        const auto qo = a.v<2>(kQo);
        const auto pva = a.v<2>(kPva);
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto out = a.v<2>(kQva);
        if (!a) return;
        for (std::int32_t j = 1; j <= n(7); ++j)
            for (std::int32_t r = 1; r <= n(1); ++r) {
                const float wa = c71(j) - 1.0f;
                out(j, r) = -(-c71(j) * ps(M(9, j), r) - qo(M(9, j), r) + c71(j) * pva(j, r) - wa * aosec(j) -
                              wa * aoreg(r) - wa * aoall(j, r) - wa * avasec(j) - wa * avareg(r));
            }
    });
}

// No part of ava varies over both j and r, so there are two terms here where ao has three.
void s01372(int unit, ErrMsg& err)
{
    backsolve(kS01372, unit, err, [](Arrays& a, Divisions&) {
        const auto avasec = a.v<1>(kAvasec);
        const auto avareg = a.v<1>(kAvareg);
        const auto out = a.v<2>(kAva);
        if (!a) return;
        for (std::int32_t j = 1; j <= n(7); ++j)
            for (std::int32_t r = 1; r <= n(1); ++r) out(j, r) = avasec(j) + avareg(r);
    });
}

// The last statement of this table, at equation 302. Its three parts are what S01329, S01365,
// S01369 and S01371 read in place of ao.
void s01373(int unit, ErrMsg& err)
{
    backsolve(kS01373, unit, err, [](Arrays& a, Divisions&) {
        const auto aosec = a.v<1>(kAosec);
        const auto aoreg = a.v<1>(kAoreg);
        const auto aoall = a.v<2>(kAoall);
        const auto out = a.v<2>(kAo);
        if (!a) return;
        for (std::int32_t j = 1; j <= n(7); ++j)
            for (std::int32_t r = 1; r <= n(1); ++r) out(j, r) = aosec(j) + aoreg(r) + aoall(j, r);
    });
}

// The rows continue the falling numbers of the previous table: S01348 has 771 and S01349 has 769.
// Running this table before the first would break the order that the backsolves are written for.
const driver::BacksolveRow kM00031[] = {
    {kS01349, &s01349}, {kS01350, &s01350}, {kS01351, &s01351}, {kS01352, &s01352}, {kS01353, &s01353},
    {kS01354, &s01354}, {kS01355, &s01355}, {kS01356, &s01356}, {kS01357, &s01357}, {kS01358, &s01358},
    {kS01359, &s01359}, {kS01360, &s01360}, {kS01361, &s01361}, {kS01362, &s01362}, {kS01363, &s01363},
    {kS01364, &s01364}, {kS01365, &s01365}, {kS01366, &s01366}, {kS01367, &s01367}, {kS01368, &s01368},
    {kS01369, &s01369}, {kS01370, &s01370}, {kS01371, &s01371}, {kS01372, &s01372}, {kS01373, &s01373},
};

// M5 is absent because the routines of this table do not map through it: S01350 and S01351 read
// etax, which takes e directly, and not vfa.
constexpr driver::SubsetUse kSubsets31[] = {{1, 3, 2}, {3, 2, 7}, {9, 7, 9}};

// ---- m00032: the households' and the government's demands and prices -------

constexpr BacksolveStatement kS01374{"S01374", "qpm", "phhldagrimp", 289};
constexpr BacksolveStatement kS01375{"S01375", "ppm", "phhiprices", 283};
constexpr BacksolveStatement kS01376{"S01376", "ppd", "phhdprice", 279};
constexpr BacksolveStatement kS01377{"S01377", "qp", "privdmnds", 274};
constexpr BacksolveStatement kS01378{"S01378", "qgm", "ghhldagrimp", 252};
// 251 places pg before qg at 243 and pgov at 242, both of which read it. qgm at 252 comes earlier
// still and has to write pg out.
constexpr BacksolveStatement kS01379{"S01379", "pg", "gcomprice", 251};
constexpr BacksolveStatement kS01380{"S01380", "pgm", "ghhiprices", 248};
constexpr BacksolveStatement kS01381{"S01381", "pgd", "ghhdprice", 247};
constexpr BacksolveStatement kS01382{"S01382", "qg", "govdmnds", 243};
constexpr BacksolveStatement kS01383{"S01383", "pgov", "gpriceindex", 242};

// This is qp + c56 * (pp - ppm) with qp and ppm written out, as their numbers 274 and 283 are
// below 289. pp enters twice: in the sum over k with the factors ep, and directly at i with c56.
void s01374(int unit, ErrMsg& err)
{
    backsolve(kS01374, unit, err, [](Arrays& a, Divisions&) {
        const auto c56 = a.c<1>(kC56);
        const auto ey = a.c<2>(kEy);
        const auto ep = a.c<3>(kEp);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto yp = a.v<1>(kYp);
        const auto pp = a.v<2>(kPp);
        const auto atpm = a.v<2>(kAtpm);
        const auto out = a.v<2>(kQpm);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                out(i, r) = -(c56(i) * pim(i, r) + (ey(i, r) - 1.0f) * pop(r) - ey(i, r) * yp(r) -
                              S(2, [&](std::int32_t k) { return ep(i, k, r) * pp(k, r); }) - c56(i) * pp(i, r) +
                              c56(i) * atpm(i, r));
    });
}

// Needs no coefficients. S01374 contains the same two variables, each multiplied by c56, because
// it runs before ppm is known.
void s01375(int unit, ErrMsg& err)
{
    backsolve(kS01375, unit, err, [](Arrays& a, Divisions&) {
        const auto pim = a.v<2>(kPim);
        const auto atpm = a.v<2>(kAtpm);
        const auto out = a.v<2>(kPpm);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r) out(i, r) = atpm(i, r) + pim(i, r);
    });
}

void s01376(int unit, ErrMsg& err)
{
    backsolve(kS01376, unit, err, [](Arrays& a, Divisions&) {
        const auto pm = a.v<2>(kPm);
        const auto atpd = a.v<2>(kAtpd);
        const auto out = a.v<2>(kPpd);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r) out(i, r) = atpd(i, r) + pmAt(pm, i, r);
    });
}

// Keeps the difference yp - pop and multiplies it by ey once, where S01374 multiplies the two
// separately; the same amount can round differently there. With pop = 1, yp = 3, ey = 0.5 and the
// sum over k 0, qp is 1 + (0 + 1) = 2.
void s01377(int unit, ErrMsg& err)
{
    backsolve(kS01377, unit, err, [](Arrays& a, Divisions&) {
        const auto ey = a.c<2>(kEy);
        const auto ep = a.c<3>(kEp);
        const auto pop = a.v<1>(kPop);
        const auto yp = a.v<1>(kYp);
        const auto pp = a.v<2>(kPp);
        const auto out = a.v<2>(kQp);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                out(i, r) = pop(r) + (S(2, [&](std::int32_t k) { return ep(i, k, r) * pp(k, r); }) +
                                      (yp(r) - pop(r)) * ey(i, r));
    });
}

// The quotient y = -VGA(k, r) / GOVEXP(r) is formed afresh in each term of
// both sums; the record names r as "s", as the statement has it.
void s01378(int unit, ErrMsg& err)
{
    // This is qg + c56 * (pg - pgm) with all three written out, because they are computed after
    // equation 252. S01338 contains the same formula weighted by a tax, so the two belong together
    // when one is edited.
    backsolve(kS01378, unit, err, [](Arrays& a, Divisions& div) {
        const auto vga = a.c<2>(kVga);
        const auto govexp = a.c<1>(kGovexp);
        const auto c56 = a.c<1>(kC56);
        const auto gmshr = a.c<2>(kGmshr);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto pop = a.v<1>(kPop);
        const auto ug = a.v<1>(kUg);
        const auto out = a.v<2>(kQgm);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i) {
                // With VGA = 2 and GOVEXP = 8 the quotient is -0.25. With GOVEXP = 0 it is +1.0,
                // so the sign of the term changes as well as its size. divNo tells the records of
                // the two sums apart.
                const auto y = [&](std::int32_t k, std::int32_t divNo) {
                    return div.noZeroDivisor(-vga(k, r), govexp(r), {{"i", 2, i}, {"s", 1, r}, {"XX01", 2, k}}, divNo);
                };
                out(i, r) = -(S(2, [&](std::int32_t k) { return y(k, 1) * (1.0f - gmshr(k, r)) * pmAt(pm, k, r); }) -
                              (1.0f - gmshr(i, r)) * (c56(i) - 1.0f) * pmAt(pm, i, r) +
                              (c56(i) - gmshr(i, r) * (c56(i) - 1.0f)) * pim(i, r) +
                              S(2, [&](std::int32_t k) { return y(k, 2) * gmshr(k, r) * pim(k, r); }) - pop(r) -
                              ug(r));
            }
    });
}

// The average of pm and pim weighted by 1 - gmshr and gmshr. With gmshr = 0.5, pm = 2 and pim = 6
// the bracket is -1 - 3 and pg is 4. S01382 and S01383 read the result in this pass.
void s01379(int unit, ErrMsg& err)
{
    backsolve(kS01379, unit, err, [](Arrays& a, Divisions&) {
        const auto gmshr = a.c<2>(kGmshr);
        const auto pm = a.v<2>(kPm);
        const auto pim = a.v<2>(kPim);
        const auto out = a.v<2>(kPg);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            for (std::int32_t i = 1; i <= n(2); ++i)
                out(i, r) = -(-(1.0f - gmshr(i, r)) * pmAt(pm, i, r) - gmshr(i, r) * pim(i, r));
    });
}

void s01380(int unit, ErrMsg& err)
{
    backsolve(kS01380, unit, err, [](Arrays& a, Divisions&) {
        const auto pim = a.v<2>(kPim);
        const auto out = a.v<2>(kPgm);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r) out(i, r) = pim(i, r);
    });
}

// A copy with a change of set: pm is stored over set 9 and pgd over set 2, so values of pm outside
// the mapped commodities do not appear here.
void s01381(int unit, ErrMsg& err)
{
    backsolve(kS01381, unit, err, [](Arrays& a, Divisions&) {
        const auto pm = a.v<2>(kPm);
        const auto out = a.v<2>(kPgd);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r) out(i, r) = pmAt(pm, i, r);
    });
}

// i outermost, then r, then the sum over k.
void s01382(int unit, ErrMsg& err)
{
    // The loop order decides which zero divisor is recorded first. With GOVEXP(2) = 0 alone, that
    // is i = 1, r = 2, k = 1; with r outermost and several regions at zero, another one could come
    // first.
    backsolve(kS01382, unit, err, [](Arrays& a, Divisions& div) {
        const auto vga = a.c<2>(kVga);
        const auto govexp = a.c<1>(kGovexp);
        const auto pop = a.v<1>(kPop);
        const auto ug = a.v<1>(kUg);
        const auto pg = a.v<2>(kPg);
        const auto out = a.v<2>(kQg);
        if (!a) return;
        for (std::int32_t i = 1; i <= n(2); ++i)
            for (std::int32_t r = 1; r <= n(1); ++r)
                out(i, r) = -(-pop(r) - ug(r) + pg(i, r) + S(2, [&](std::int32_t k) {
                                  // The dividend is -VGA, so with non-zero GOVEXP the outer minus
                                  // makes the term a weighted sum of pg that is added to pop + ug
                                  // - pg(i, r). A zero GOVEXP gives the factor 1.0 instead, and
                                  // the sum of pg is then subtracted.
                                  return div.noZeroDivisor(-vga(k, r), govexp(r),
                                                           {{"i", 2, i}, {"r", 1, r}, {"XX01", 2, k}}, 1) *
                                         pg(k, r);
                              }));
    });
}

void s01383(int unit, ErrMsg& err)
{
    // The average of pg weighted by VGA / GOVEXP, here with VGA positive and no outer minus. With
    // VGA of 3 and 1, GOVEXP = 4 and pg of 2 and 6, pgov is 1.5 + 1.5 = 3. With GOVEXP = 0 both
    // weights are 1.0 and it becomes the plain sum, 8.
    backsolve(kS01383, unit, err, [](Arrays& a, Divisions& div) {
        const auto vga = a.c<2>(kVga);
        const auto govexp = a.c<1>(kGovexp);
        const auto pg = a.v<2>(kPg);
        const auto out = a.v<1>(kPgov);
        if (!a) return;
        for (std::int32_t r = 1; r <= n(1); ++r)
            out(r) = S(2, [&](std::int32_t i) {
                return div.noZeroDivisor(vga(i, r), govexp(r), {{"r", 1, r}, {"i", 2, i}}, 1) * pg(i, r);
            });
    });
}

// The row of S01379 has to stay ahead of S01382 and S01383, which read the pg it writes; the other
// rows here do not read each other's variables.
const driver::BacksolveRow kM00032[] = {
    {kS01374, &s01374}, {kS01375, &s01375}, {kS01376, &s01376}, {kS01377, &s01377}, {kS01378, &s01378},
    {kS01379, &s01379}, {kS01380, &s01380}, {kS01381, &s01381}, {kS01382, &s01382}, {kS01383, &s01383},
};

// Two maps are enough here: the routines reach them through pmAt(), which goes from set 2 to set 7
// by M3 and on to set 9 by M9.
constexpr driver::SubsetUse kSubsets32[] = {{3, 2, 7}, {9, 7, 9}};

}  // namespace

const driver::BacksolveDriver& m00030Table()
{
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid and later calls give the same object. The rows and subset list it is built from
    // have static storage too.
    static const driver::BacksolveDriver table{"M00030", kM00030, kSubsets30};
    return table;
}
const driver::BacksolveDriver& m00031Table()
{
    static const driver::BacksolveDriver table{"M00031", kM00031, kSubsets31};
    return table;
}
const driver::BacksolveDriver& m00032Table()
{
    static const driver::BacksolveDriver table{"M00032", kM00032, kSubsets32};
    return table;
}

// The first argument is left unnamed because the routines get their arrays from storage() and
// variables(). An error reaches the caller through err alone, as there is no return value.
void m00030(driver::BacksolveArguments&, ErrMsg& err) { driver::runBacksolveDriver(m00030Table(), err); }
void m00031(driver::BacksolveArguments&, ErrMsg& err) { driver::runBacksolveDriver(m00031Table(), err); }
void m00032(driver::BacksolveArguments&, ErrMsg& err) { driver::runBacksolveDriver(m00032Table(), err); }

}  // namespace tessaly
