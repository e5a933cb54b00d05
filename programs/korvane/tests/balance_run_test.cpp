// korvane's statement passes on bases that balance: every formula of pass 1
// carried out on synthdb's micro base, two other seeds, the dyadic base and
// level2, and the identities of a balanced base checked on the arrays the
// pass left (income equals spending, zero profit and surplus, margin supply
// equals use, shares summing to one, the demand system's aggregation, and
// the stage shares against their closed form, stage t being t times its
// base).  The base's flows are whole numbers, so identities that only add
// them hold exactly; those that divide hold to 1e-5 relative.  A share
// whose denominator is zero takes the zero-divide default and is left out
// of its sum (level2: no own-region trade, a sector that hires nothing).
//
// Then the same on the data base a whole simulation updated: korvane run
// as a process with its closure, a cut of one region's
// import tax or a rise of one region's endowments, by Johansen's method,
// Euler's in 4 steps and Gragg's in 2, 4 and 6, extrapolated, on the micro
// base, a second seed and level2.  The updated
// base passes synthdb's check of a balanced base, and pass 1 on it gives
// the accounts, margins, shares and demand-system identities to 1e-4
// relative (single precision throughout), global saving equal to global
// net investment among them; the slack of the market left out is zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <filesystem>

#include "programs/korvane/tests/support/passvalues.hpp"
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/tests/support/simrun.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;
using korvane::testing::PassValues;

// Coefficient numbers of the model.
enum : std::int32_t {
    EVOA = 2, EVFA = 3, SAVE = 4, VDFA = 5, VIFA = 6, VDPA = 7, VIPA = 8, VDGA = 9, VIGA = 10, VKB = 11,
    VDEP = 12, VXMD = 13, VST = 14, NST = 15, VFM = 16, VIFM = 17, VDFM = 18, VIPM = 19, VDPM = 20, VIGM = 21,
    VDGM = 22, VIMS = 23, VXWD = 24, VIWS = 25, VFA = 39, VOA = 40, VDM = 41, VIM = 42, VOM = 43, VPA = 44,
    PRIVEXP = 45, VGA = 46, GOVEXP = 47, INCOME = 48, SHRDFM = 49, SHRDPM = 50, SHRDGM = 51, SHRIFM = 52,
    SHRIPM = 53, SHRIGM = 54, SHRINP = 55, SHRINPVA = 56, NETINV = 58, GLOBINV = 59, VXWREGION = 61,
    VXWCOMMOD = 62, VIWREGION = 64, VIWCOMMOD = 65, VXWLD = 66, SVA = 71, MSHRS = 75, CONSHR = 76,
    REVSHR = 77, GDP = 80, EY = 84, EP = 85, PROFITS = 90, SURPLUS = 91, VTMFSD = 92, VTFSD = 93,
    VTMPROV = 94, VT = 96, VTMUSE = 97, VTMUSESHR = 98, VTSUPPSHR = 99, VTUSE = 100, VTFSD_MSH = 101,
    VIWSCOST = 102, FOBSHR = 103, TRNSHR = 104, VFMT = 107, VFMX = 108, VDFMX = 109, VIFMX = 110, SH_OTP = 111,
    VOTAX_SCT = 112, PO_TAX_SCT = 113, SHR_OUT_SCT = 114, SHR_INT_SCT = 119, SHR_ACT = 120, SHR_GCT1 = 121,
    SHR_INTACT = 133, SHR_INTGCT1 = 134,
};

// Set numbers.
enum : std::int32_t { REG = 1, GRP = 2, TRD = 3, MRG = 4, FAC = 7, IND = 8, ALLC = 10 };

const std::vector<std::int32_t> kCopies = {
    EVOA, EVFA, SAVE, VDFA, VIFA, VDPA, VIPA, VDGA, VIGA, VKB, VDEP, VXMD, VST, NST, VFM, VIFM, VDFM, VIPM,
    VDPM, VIGM, VDGM, VIMS, VXWD, VIWS, VFA, VOA, VDM, VIM, VOM, VPA, PRIVEXP, VGA, GOVEXP, INCOME, SHRDFM,
    SHRDPM, SHRDGM, SHRIFM, SHRIPM, SHRIGM, SHRINP, SHRINPVA, NETINV, GLOBINV, VXWREGION, VXWCOMMOD,
    VIWREGION, VIWCOMMOD, VXWLD, SVA, MSHRS, CONSHR, REVSHR, GDP, EY, EP, PROFITS, SURPLUS, VTMFSD, VTFSD,
    VTMPROV, VT, VTMUSE, VTMUSESHR, VTSUPPSHR, VTUSE, VTFSD_MSH, VIWSCOST, FOBSHR, TRNSHR, VFMT, VFMX, VDFMX, VIFMX,
    SH_OTP, VOTAX_SCT, PO_TAX_SCT, 114, 115, 116, 117, 118, 119, SHR_ACT, 121, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, SHR_INTACT, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145,
};

// The tolerance of every identity of a base a simulation updated (relative
// to the identity's scale); 0 on a base synthdb wrote, where sums of whole
// numbers hold exactly.
double gUpdatedTolerance = 0.0;

// One family of identities: every element checked, the failures counted and
// the first few kept, so that a broken family says where without flooding.
class Family {
public:
    explicit Family(std::string name) : name_(std::move(name)) {}
    // actual == expected exactly (on an updated base within the tolerance of
    // the larger of |expected| and `scale`).
    void exact(const std::string& where, double actual, double expected, double scale = 1.0)
    {
        if (gUpdatedTolerance > 0.0) return within(where, actual, expected, scale, gUpdatedTolerance);
        ++checked_;
        if (actual != expected) fail(where, actual, expected);
    }
    // Within 1e-5 of the larger of |expected| and `scale`.
    void close(const std::string& where, double actual, double expected, double scale = 1.0)
    {
        within(where, actual, expected, scale, std::max(1e-5, gUpdatedTolerance));
    }
    // The same float bits (on an updated base as exact).
    void bitwise(const std::string& where, float actual, float expected, double scale = 1.0)
    {
        if (gUpdatedTolerance > 0.0) return within(where, actual, expected, scale, gUpdatedTolerance);
        ++checked_;
        if (std::memcmp(&actual, &expected, sizeof actual) != 0) fail(where, actual, expected);
    }
    ~Family()
    {
        EXPECT_GT(checked_, 0) << name_ << ": nothing checked";
        EXPECT_EQ(failed_, 0) << name_ << ": " << failed_ << " of " << checked_ << " fail" << first_.str();
    }

private:
    void within(const std::string& where, double actual, double expected, double scale, double tolerance)
    {
        ++checked_;
        const double bound = tolerance * std::max(std::fabs(expected), std::fabs(scale));
        if (!(std::fabs(actual - expected) <= bound)) fail(where, actual, expected);
    }
    void fail(const std::string& where, double actual, double expected)
    {
        if (failed_++ < 5) first_ << "\n  at " << where << ": " << actual << " against " << expected;
    }
    std::string name_;
    int checked_ = 0, failed_ = 0;
    std::ostringstream first_;
};

std::string at(std::initializer_list<std::int32_t> k)
{
    std::string s = "(";
    for (const auto x : k) s += (s.size() > 1 ? "," : "") + std::to_string(x);
    return s + ")";
}

// Sum of f(k) for k = 1..n, in double.
double total(std::int32_t n, const std::function<double(std::int32_t)>& f)
{
    double s = 0.0;
    for (std::int32_t k = 1; k <= n; ++k) s += f(k);
    return s;
}

class KorvaneBalance : public korvane::testing::StatementPasses,
                       public ::testing::WithParamInterface<const char*> {
protected:
    // Pass 1 of the base with every formula carried out.
    const ProbedPass& passOne(const char* variant)
    {
        writeBase(variant);
        EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, kCopies, passes_), 0) << terminalText();
        if (passes_.size() != 2u) throw std::runtime_error("no pass 1");
        return passes_[1];
    }
    std::vector<ProbedPass> passes_;
};

// 1 and 2: national accounts, zero profit and the regional surplus.
void accounts(const PassValues& v)
{
    const std::int32_t nr = v.size(REG), ni = v.size(TRD), nj = v.size(IND), nf = v.size(FAC), nc = v.size(ALLC);
    Family income("INCOME = PRIVEXP + GOVEXP + SAVE"), gdp("GDP = INCOME + VDEP"),
        globinv("GLOBINV = sum NETINV = sum SAVE"), profits("PROFITS = 0"), surplus("SURPLUS = 0");
    for (std::int32_t r = 1; r <= nr; ++r) {
        income.exact(at({r}), v(INCOME, {r}), double(v(PRIVEXP, {r})) + v(GOVEXP, {r}) + v(SAVE, {r}));
        gdp.exact(at({r}), v(GDP, {r}), double(v(INCOME, {r})) + v(VDEP, {r}));
        for (std::int32_t j = 1; j <= nj; ++j) {
            // VOA less the sum of its costs, equal: +0, not -0.
            profits.bitwise(at({j, r}), v(PROFITS, {j, r}), 0.0f, v(VOA, {j, r}));
        }
        // The thirteen terms of the surplus, each summed on its own.
        const double terms[] = {
            total(nf, [&](std::int32_t k) { return v(VOA, {v.map(8, v.map(6, k)), r}); }) - v(VDEP, {r}),
            total(nc, [&](std::int32_t k) { return double(v(VOM, {k, r})) - v(VOA, {k, r}); }),
            total(nj, [&](std::int32_t j) {
                return total(nf, [&](std::int32_t k) { return double(v(VFA, {v.map(6, k), j, r})) - v(VFM, {k, j, r}); });
            }),
            total(ni, [&](std::int32_t k) { return double(v(VIPA, {k, r})) - v(VIPM, {k, r}); }),
            total(ni, [&](std::int32_t k) { return double(v(VDPA, {k, r})) - v(VDPM, {k, r}); }),
            total(ni, [&](std::int32_t k) { return double(v(VIGA, {k, r})) - v(VIGM, {k, r}); }),
            total(ni, [&](std::int32_t k) { return double(v(VDGA, {k, r})) - v(VDGM, {k, r}); }),
            total(nj, [&](std::int32_t j) {
                return total(ni, [&](std::int32_t k) { return double(v(VIFA, {k, j, r})) - v(VIFM, {k, j, r}); });
            }),
            total(nj, [&](std::int32_t j) {
                return total(ni, [&](std::int32_t k) { return double(v(VDFA, {k, j, r})) - v(VDFM, {k, j, r}); });
            }),
            total(nr, [&](std::int32_t s) {
                return total(ni, [&](std::int32_t k) { return double(v(VXWD, {k, r, s})) - v(VXMD, {k, r, s}); });
            }),
            total(nr, [&](std::int32_t s) {
                return total(ni, [&](std::int32_t k) { return double(v(VIMS, {k, s, r})) - v(VIWS, {k, s, r}); });
            }),
            -total(ni, [&](std::int32_t k) { return double(v(VPA, {k, r})) + v(VGA, {k, r}); }),
            -double(v(SAVE, {r})),
        };
        double sum = 0.0;
        for (double t : terms) sum += t;
        surplus.exact(at({r}) + " of the terms", sum, 0.0, v(INCOME, {r}));
        surplus.exact(at({r}), v(SURPLUS, {r}), 0.0, v(INCOME, {r}));
    }
    const double netinv = total(nr, [&](std::int32_t r) { return v(NETINV, {r}); });
    globinv.exact("sum NETINV", v(GLOBINV, {}), netinv);
    globinv.exact("sum SAVE", v(GLOBINV, {}), total(nr, [&](std::int32_t r) { return v(SAVE, {r}); }));
}

// 3: margins and world trade.
void tradeAndMargins(const PassValues& v)
{
    const std::int32_t nr = v.size(REG), ni = v.size(TRD);
    Family margins("VT = VTUSE"), exports("VXWLD = sum VXWREGION = sum VXWCOMMOD"),
        imports("sum VIWREGION = sum VIWCOMMOD");
    margins.exact("", v(VT, {}), v(VTUSE, {}));
    exports.exact("regions", v(VXWLD, {}), total(nr, [&](std::int32_t r) { return v(VXWREGION, {r}); }));
    exports.exact("goods", v(VXWLD, {}), total(ni, [&](std::int32_t i) { return v(VXWCOMMOD, {i}); }));
    imports.exact("", total(nr, [&](std::int32_t r) { return v(VIWREGION, {r}); }),
                  total(ni, [&](std::int32_t i) { return v(VIWCOMMOD, {i}); }));
}

// 4: shares that sum to one.
void sharesSumToOne(const PassValues& v)
{
    const std::int32_t nr = v.size(REG), ni = v.size(TRD), nj = v.size(IND), nf = v.size(FAC),
                       nm = v.size(MRG), ng = v.size(12), nrg = v.size(GRP);
    Family domestic("SHRDFM + SHRDPM + SHRDGM = 1"), imported("SHRIFM + SHRIPM + SHRIGM = 1"),
        conshr("sum CONSHR = 1"), mshrs("sum over r of MSHRS = 1"), revshr("sum over j of REVSHR = 1"),
        sva("sum SVA = 1 where value added is not 0"), shrinp("sum SHRINP + SHRINPVA = 1"), fob("FOBSHR + TRNSHR = 1 where VIWSCOST is not 0"),
        supp("sum over r of VTSUPPSHR = 1"), use("sum over (i, r, s) of VTMUSESHR = 1"),
        msh("sum over m of VTFSD_MSH = 1 where VTFSD > 0"), sct("the six SHR_*_SCT sum to 1 where T is not 0");
    for (std::int32_t r = 1; r <= nr; ++r) {
        for (std::int32_t i = 1; i <= ni; ++i) {
            domestic.close(at({i, r}), total(nj, [&](std::int32_t j) { return v(SHRDFM, {i, j, r}); }) +
                                           v(SHRDPM, {i, r}) + v(SHRDGM, {i, r}), 1.0);
            imported.close(at({i, r}), total(nj, [&](std::int32_t j) { return v(SHRIFM, {i, j, r}); }) +
                                           v(SHRIPM, {i, r}) + v(SHRIGM, {i, r}), 1.0);
            for (std::int32_t s = 1; s <= nr; ++s) {
                // Without trade (level2 has no own-region trade) both shares
                // take the default.
                if (v(VIWSCOST, {i, r, s}) != 0.0f)
                    fob.close(at({i, r, s}), double(v(FOBSHR, {i, r, s})) + v(TRNSHR, {i, r, s}), 1.0);
                if (r == 1)
                    mshrs.close(at({i, s}), total(nr, [&](std::int32_t q) { return v(MSHRS, {i, q, s}); }), 1.0);
                if (v(VTFSD, {i, r, s}) > 0.0f)
                    msh.close(at({i, r, s}), total(nm, [&](std::int32_t m) { return v(VTFSD_MSH, {m, i, r, s}); }), 1.0);
            }
        }
        conshr.close(at({r}), total(ni, [&](std::int32_t i) { return v(CONSHR, {i, r}); }), 1.0);
        for (std::int32_t i = 1; i <= nf; ++i)
            revshr.close(at({i, r}), total(nj, [&](std::int32_t j) { return v(REVSHR, {i, j, r}); }), 1.0);
        for (std::int32_t j = 1; j <= nj; ++j) {
            // A sector that hires no endowment (level2's capital-goods
            // sector) has no value-added shares.
            if (total(nf, [&](std::int32_t k) { return v(VFA, {v.map(6, k), j, r}); }) != 0.0)
                sva.close(at({j, r}), total(nf, [&](std::int32_t k) { return v(SVA, {k, j, r}); }), 1.0);
            shrinp.close(at({j, r}),
                         total(ni, [&](std::int32_t i) { return v(SHRINP, {i, j, r}); }) + v(SHRINPVA, {j, r}), 1.0);
        }
    }
    for (std::int32_t m = 1; m <= nm; ++m) {
        if (v(VTMPROV, {m}) != 0.0f)
            supp.close(at({m}), total(nr, [&](std::int32_t r) { return v(VTSUPPSHR, {m, r}); }), 1.0);
        if (v(VTMUSE, {m}) != 0.0f)
            use.close(at({m}), total(nr, [&](std::int32_t s) {
                          return total(nr, [&](std::int32_t r) {
                              return total(ni, [&](std::int32_t i) { return v(VTMUSESHR, {m, i, r, s}); });
                          });
                      }), 1.0);
    }
    // The denominator T of the six sector shares, as the model states it.
    for (std::int32_t r = 1; r <= nrg; ++r) {
        const std::int32_t q = v.map(1, r);
        for (std::int32_t j = 1; j <= ng; ++j) {
            const std::int32_t p = v.map(4, v.map(12, j));
            const double t = double(v(VOA, {v.map(10, p), q})) - v(VOM, {v.map(10, p), q}) +
                             total(nf, [&](std::int32_t k) {
                                 return double(v(VFMX, {k, p, q, v.map(38, 1)})) - v(VFA, {v.map(6, k), p, q});
                             }) +
                             total(v.size(21), [&](std::int32_t k) {
                                 const std::int32_t i = v.map(21, k);
                                 return double(v(VDFMX, {i, p, q, v.map(40, 1)})) - v(VDFA, {i, p, q}) +
                                        (double(v(VIFMX, {i, p, q, v.map(40, 1)})) - v(VIFA, {i, p, q}));
                             });
            if (t == 0.0) continue;
            sct.close(at({j, r}), total(6, [&](std::int32_t k) { return v(SHR_OUT_SCT + k - 1, {j, r}); }), 1.0);
        }
    }
}

// 5: the demand system's aggregation.
void demandSystem(const PassValues& v)
{
    const std::int32_t nr = v.size(REG), ni = v.size(TRD);
    Family engel("sum CONSHR EY = 1"), homogeneity("sum over k of EP + EY = 0"),
        cournot("sum over i of CONSHR EP + CONSHR = 0");
    for (std::int32_t r = 1; r <= nr; ++r) {
        engel.close(at({r}), total(ni, [&](std::int32_t i) { return double(v(CONSHR, {i, r})) * v(EY, {i, r}); }), 1.0);
        for (std::int32_t i = 1; i <= ni; ++i) {
            homogeneity.close(at({i, r}),
                              total(ni, [&](std::int32_t k) { return v(EP, {i, k, r}); }) + v(EY, {i, r}), 0.0);
            cournot.close(at({i, r}),
                          total(ni, [&](std::int32_t k) { return double(v(CONSHR, {k, r})) * v(EP, {k, i, r}); }) +
                              v(CONSHR, {i, r}),
                          0.0);
        }
    }
}

// 6: the sector and stage shares against their closed forms.  A stage
// array holds stage t (its position in the stage set) times its base, so a
// difference of two stages is the base times the difference of positions.
void closedForms(const PassValues& v)
{
    const std::int32_t nrg = v.size(GRP), ni = v.size(TRD), ng = v.size(12), n28 = v.size(28), n21 = v.size(21);
    Family potax("PO_TAX_SCT = VOTAX_SCT / VOM + 1"), shotp("SH_OTP"), shract("SHR_ACT"), gct("SHR_GCT1 to 12"),
        intact("SHR_INTACT"), intgct("SHR_INTGCT1 to 12");
    const auto stage = [&](std::int32_t ss) { return double(v.map(ss, 1)); };
    for (std::int32_t r = 1; r <= nrg; ++r) {
        const std::int32_t q = v.map(1, r);
        for (std::int32_t i = 1; i <= ni; ++i) {
            const float vom = v(VOM, {v.map(10, v.map(4, i)), q});
            if (vom != 0.0f) potax.bitwise(at({i, r}), v(PO_TAX_SCT, {i, r}), v(VOTAX_SCT, {i, r}) / vom + 1.0f);
        }
        // The twelve traded goods of the group, by their sectors' output.
        const double output =
            total(ng, [&](std::int32_t k) { return v(VOM, {v.map(10, v.map(4, v.map(12, k))), q}); });
        const auto groupFlow = [&](std::int32_t e) {
            return total(ng, [&](std::int32_t k) { return v(VFM, {e, v.map(4, v.map(12, k)), q}); });
        };
        const double otp =
            total(ng, [&](std::int32_t j) { return total(n28, [&](std::int32_t k) {
                          return v(VFMT, {v.map(28, k), v.map(4, v.map(12, j)), q});
                      }); });
        shotp.close(at({r}), v(SH_OTP, {r}), (1.0 - stage(39)) * otp / output);
        double intermediate = 0.0;
        for (std::int32_t m = 1; m <= ng; ++m) {
            const std::int32_t p = v.map(4, v.map(12, m));
            intermediate += total(n21, [&](std::int32_t t) {
                return (1.0 - stage(42)) * (double(v(VDFM, {v.map(21, t), p, q})) + v(VIFM, {v.map(21, t), p, q}));
            });
        }
        intact.close(at({r}), v(SHR_INTACT, {r}), intermediate / output, 1.0);
        for (std::int32_t j = 1; j <= n28; ++j) {
            const std::int32_t e = v.map(28, j);
            shract.close(at({j, r}), v(SHR_ACT, {j, r}), (stage(39) - stage(41)) * groupFlow(e) / output);
        }
        // Member g: the sectors of set 34 + g through subset 43 + 3(g - 1),
        // from one stage to the next (the last back to the first's subset).
        for (std::int32_t g = 1; g <= 12; ++g) {
            const std::int32_t set = 34 + g, sectors = 43 + 3 * (g - 1);
            const std::int32_t from18 = 41 + 3 * (g - 1), to18 = g == 12 ? 38 : 44 + 3 * (g - 1);
            const std::int32_t from17 = 42 + 3 * (g - 1), to17 = g == 12 ? 40 : 45 + 3 * (g - 1);
            const std::int32_t n = v.size(set);
            for (std::int32_t j = 1; j <= n28; ++j) {
                const std::int32_t e = v.map(28, j);
                const double flow = total(n, [&](std::int32_t k) { return v(VFM, {e, v.map(sectors, k), q}); });
                gct.close("member " + std::to_string(g) + " " + at({j, r}), v(SHR_GCT1 + g - 1, {j, r}),
                          (stage(from18) - stage(to18)) * flow / output);
            }
            const double groupOutput =
                total(n, [&](std::int32_t k) { return v(VOM, {v.map(10, v.map(sectors, k)), q}); });
            const double inputs = total(n, [&](std::int32_t m) {
                const std::int32_t p = v.map(sectors, m);
                return total(n21, [&](std::int32_t t) {
                    return double(v(VDFM, {v.map(21, t), p, q})) + v(VIFM, {v.map(21, t), p, q});
                });
            });
            intgct.close("member " + std::to_string(g) + " " + at({r}), v(SHR_INTGCT1 + g - 1, {r}),
                         (stage(from17) - stage(to17)) * inputs / groupOutput);
        }
    }
}

TEST_P(KorvaneBalance, IdentitiesOfTheBalancedBaseHoldOnPassOne)
{
    const PassValues v(passOne(GetParam()));
    ASSERT_FALSE(v.pass().failed);
    // The stage positions the closed forms take: stage s_t of the stage set
    // with the base stage first at t + 1, of the other at t.
    EXPECT_EQ(v.map(39, 1), 1);
    EXPECT_EQ(v.map(41, 1), 2);
    EXPECT_EQ(v.map(38, 1), 14);
    EXPECT_EQ(v.map(42, 1), 1);
    EXPECT_EQ(v.map(40, 1), 13);
    accounts(v);
    tradeAndMargins(v);
    sharesSumToOne(v);
    demandSystem(v);
    closedForms(v);
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneBalance,
                         ::testing::Values("micro", "micro-seed2", "micro-seed3", "dyadic", "level2"),
                         korvane::testing::baseName);

// ---- The base a simulation updated ----

struct UpdatedCase {
    std::string name;
    const char* variant;
    const char* shock;
    korvane::testing::Method method;
    std::vector<int> steps;
};

// The two real shocks: a 5 per cent cut of the first region's import tax
// powers and a 10 per cent rise of its endowments.
constexpr const char* kTaxCut = "shock tm(TRD,\"reg01\") = uniform -5 ;";
constexpr const char* kEndowments = "shock qo(FAC,\"reg01\") = uniform 10 ;";

class KorvaneUpdatedBalance : public korvane::testing::StatementPasses,
                              public ::testing::WithParamInterface<UpdatedCase> {
protected:
    void TearDown() override
    {
        gUpdatedTolerance = 0.0;
        StatementPasses::TearDown();
    }
};

class KorvaneUpdatedBalanceCheck : public services::testing::RunFixture {};

TEST_P(KorvaneUpdatedBalance, TheUpdatedBaseBalancesAgain)
{
    using namespace korvane::testing;
    const UpdatedCase& c = GetParam();
    const CommandKeys keys = manifestCommandKeys();
    SimInput in;
    in.variant = c.variant;
    in.closure = keys.closure;
    in.shocks = c.shock;
    in.sim.method = c.method;
    in.sim.steps = c.steps;
    const SimRun run = runSimulation(tempPath("run"), in);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    // Pass 1 on the updated base, under the name the Command file reads,
    // beside the sets of the base the run started from.
    writeBase(c.variant);
    std::filesystem::copy_file(run.updatedData(), tempPath("basedata.har"),
                               std::filesystem::copy_options::overwrite_existing);
    gUpdatedTolerance = 1e-4;
    std::vector<ProbedPass> passes;
    ASSERT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, kCopies, passes), 0) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    const PassValues v(passes[1]);
    ASSERT_FALSE(v.pass().failed);
    accounts(v);
    tradeAndMargins(v);
    sharesSumToOne(v);
    demandSystem(v);

    // The Solution file read after the passes, whose run starts from a
    // fresh unit table.
    const SolutionResults results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    ASSERT_EQ(results["x120_walras"].values.size(), 1u);
    EXPECT_LE(std::fabs(results["x120_walras"].values[0]), 1e-4);
    // Something real moved.
    double largest = 0.0;
    for (const float x : results["qo"].values) largest = std::max(largest, double(std::fabs(x)));
    EXPECT_GT(largest, 1e-2);

    const CheckResult check = checkBase(run, c.variant);
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

// The share changes of a real run compound to the shares of the data they
// leave: after the example's tax cut (Gragg 2-4-6, extrapolated) each share
// recomputed by pass 1 on the updated base is its value on the base plus
// the run's ordinary change of it, to 1e-4 of the largest share of its
// family.  The share changes are what the updates add to the shares, so
// this holds only where the linearised share equation is the exact one of
// the share's formula: for SHR_ACT and SHR_GCT1 to 12 (del_shrendw at their
// stages), SHR_INTACT and SHR_INTGCT1 to 12 (del_shrint at theirs) and the
// tax powers PO_TAX_SCT (del_potax_sct).
struct ShareFamily {
    explicit ShareFamily(std::string n) : name(std::move(n)) {}
    std::string name;
    double scale = 0.0;      // the largest share of the family, base or updated
    double worst = 0.0;      // the largest |base + change - updated|
    double relative = 0.0;   // worst over scale
    std::string where;
};

class KorvaneShareChanges : public korvane::testing::StatementPasses {
protected:
    // The shares by coefficient number, each element in storage order
    // (first index fastest), from pass 1 of the current base: SH_OTP to
    // SHR_INTGCT12 (111 to 145).
    std::vector<std::vector<float>> shares(const PassValues& v) const
    {
        const std::int32_t n28 = v.size(28), n2 = v.size(GRP), ni = v.size(TRD), n12 = v.size(12);
        std::vector<std::vector<float>> out(146);
        for (std::int32_t cs = SHR_ACT; cs <= SHR_ACT + 12; ++cs)
            for (std::int32_t r = 1; r <= n2; ++r)
                for (std::int32_t j = 1; j <= n28; ++j) out[cs].push_back(v(cs, {j, r}));
        for (std::int32_t cs = SHR_INTACT; cs <= SHR_INTACT + 12; ++cs)
            for (std::int32_t r = 1; r <= n2; ++r) out[cs].push_back(v(cs, {r}));
        for (std::int32_t r = 1; r <= n2; ++r) out[SH_OTP].push_back(v(SH_OTP, {r}));
        for (const std::int32_t cs : {VOTAX_SCT, PO_TAX_SCT})
            for (std::int32_t r = 1; r <= n2; ++r)
                for (std::int32_t i = 1; i <= ni; ++i) out[cs].push_back(v(cs, {i, r}));
        // VOM at the tax powers' (i, r), for VOTAX_SCT = (PO_TAX_SCT - 1) x VOM.
        for (std::int32_t r = 1; r <= n2; ++r)
            for (std::int32_t i = 1; i <= ni; ++i) out[VOM].push_back(v(VOM, {v.map(10, v.map(4, i)), v.map(1, r)}));
        for (std::int32_t cs = SHR_OUT_SCT; cs <= SHR_INT_SCT; ++cs)
            for (std::int32_t r = 1; r <= n2; ++r)
                for (std::int32_t j = 1; j <= n12; ++j) out[cs].push_back(v(cs, {j, r}));
        return out;
    }

    // A Gragg 2-4-6 run of `shocks` on `variant` under the example's
    // closure, and each family of shares measured: its value on the base
    // plus the run's ordinary change against its formula over the updated
    // data.  The families in order: SHR_ACT, SHR_GCT1 to 12, SHR_INTACT and
    // SHR_INTGCT1 to 12, PO_TAX_SCT, SH_OTP, VOTAX_SCT, SHR_OUT_SCT to
    // SHR_INT_SCT; last VOTAX_SCT against the relation c_poweroftaxsct
    // keeps, (PO_TAX_SCT - 1) x VOM with the power the run updates by
    // potax_sct and VOM over the updated data.
    // `powerShock` is the uniform percentage change of potax_sct the shocks
    // make (the Solution file keeps no component of an exogenous variable).
    std::vector<ShareFamily> measure(const std::string& variant, const std::string& shocks,
                                     const std::vector<int>& steps = {2, 4, 6}, double powerShock = 0.0);
};

std::vector<ShareFamily> KorvaneShareChanges::measure(const std::string& variant, const std::string& shocks,
                                                      const std::vector<int>& steps, double powerShock)
{
    using namespace korvane::testing;
    std::vector<ShareFamily> families = {ShareFamily("SHR_ACT"), ShareFamily("SHR_GCT1 to SHR_GCT12"),
                                         ShareFamily("SHR_INTACT and SHR_INTGCT1 to SHR_INTGCT12"),
                                         ShareFamily("PO_TAX_SCT"), ShareFamily("SH_OTP"), ShareFamily("VOTAX_SCT"),
                                         ShareFamily("SHR_OUT_SCT to SHR_INT_SCT"),
                                         ShareFamily("VOTAX_SCT against (PO_TAX_SCT - 1) x VOM")};
    // The storage of a statement pass is the process's: pass 1 on the base
    // runs in a child process (a death test's), which leaves the shares in
    // a file; pass 1 on the updated base then runs in this one.
    writeBase(variant.c_str());
    const std::string saved = tempPath("base-shares.bin");
    // Forked where it stands, so that the child writes into this folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::vector<ProbedPass> passes;
            if (runPasses(LockstepMode::everyFormulaCarriedOut, kCopies, passes) != 0 || passes.size() != 2u)
                std::_Exit(2);
            std::ofstream out(saved, std::ios::binary);
            for (const auto& family : shares(PassValues(passes[1]))) {
                const std::uint64_t n = family.size();
                out.write(reinterpret_cast<const char*>(&n), sizeof n);
                out.write(reinterpret_cast<const char*>(family.data()), static_cast<std::streamsize>(n * sizeof(float)));
            }
            out.close();
            std::_Exit(out.good() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    std::vector<std::vector<float>> before(146);
    {
        std::ifstream in(saved, std::ios::binary);
        for (auto& family : before) {
            std::uint64_t n = 0;
            in.read(reinterpret_cast<char*>(&n), sizeof n);
            family.resize(n);
            in.read(reinterpret_cast<char*>(family.data()), static_cast<std::streamsize>(n * sizeof(float)));
        }
        EXPECT_TRUE(in.good()) << saved;
        if (!in.good()) return {};
    }

    SimInput in;
    in.variant = variant;
    in.closure = manifestCommandKeys().closure;
    in.shocks = shocks;
    in.sim.method = Method::gragg;
    in.sim.steps = steps;
    const SimRun run = runSimulation(tempPath("run"), in);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    if (run.exitCode != 0) return {};
    std::filesystem::copy_file(run.updatedData(), tempPath("basedata.har"),
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, kCopies, passes), 0) << terminalText();
    if (passes.size() != 2u) return {};
    const PassValues updated(passes[1]);
    const auto after = shares(updated);
    const std::int32_t n28 = updated.size(28), n2 = updated.size(GRP), ni = updated.size(TRD), n12 = updated.size(12);
    // The stage of set 17 each share's change is taken at: subset 42 for
    // SHR_ACT and SHR_INTACT, 42 + 3g for member g (40 for the twelfth).
    std::vector<std::int32_t> stages;
    for (std::int32_t g = 0; g <= 12; ++g) stages.push_back(updated.map(g == 12 ? 40 : 42 + 3 * g, 1));
    for (std::size_t cs = 0; cs < after.size(); ++cs) EXPECT_EQ(before[cs].size(), after[cs].size()) << cs;
    // The Solution file read after the pass, which starts from a fresh unit
    // table.
    const SolutionResults results = run.results();
    EXPECT_TRUE(results.readable) << results.why;
    if (!results.readable) return {};
    // Every component of a variable by its number.
    const auto byComponent = [&](const char* name) {
        std::map<std::int32_t, double> out;
        const VariableResults& r = results[name];
        for (std::size_t k = 0; k < r.values.size(); ++k) out[r.components[k]] = r.values[k];
        return out;
    };
    const auto shrendw = byComponent("del_shrendw");
    const auto shrint = byComponent("del_shrint");
    const auto potax = byComponent("del_potax_sct");
    const auto otp = byComponent("x144_o_powerotp");
    const auto votax = byComponent("del_votax_sct");
    const char* const sct[] = {"del_shrout_sct", "del_shrland_sct", "del_shrunsk_sct",
                               "del_shrskil_sct", "del_shrcap_sct", "del_shrint_sct"};
    const auto change = [](const std::map<std::int32_t, double>& m, std::int32_t c) {
        const auto it = m.find(c);
        return it == m.end() ? 0.0 : it->second;
    };
    const auto compare = [&](ShareFamily& f, std::int32_t cs, std::size_t k, double delta) {
        if (k >= after[cs].size() || k >= before[cs].size()) return;
        const double want = after[cs][k], got = before[cs][k] + delta;
        f.scale = std::max({f.scale, std::fabs(want), double(std::fabs(before[cs][k]))});
        if (!(std::fabs(got - want) <= f.worst)) {
            f.worst = std::fabs(got - want);
            f.where = "coefficient " + std::to_string(cs) + " element " + std::to_string(k + 1) + ": " +
                      std::to_string(before[cs][k]) + " + " + std::to_string(delta) + " against " +
                      std::to_string(want);
        }
    };
    for (std::int32_t g = 0; g <= 12; ++g) {
        for (std::int32_t r = 1; r <= n2; ++r) {
            for (std::int32_t j = 1; j <= n28; ++j) {
                const std::size_t k = static_cast<std::size_t>(j - 1 + n28 * (r - 1));
                const std::int32_t c = j + n28 * ((r - 1) + n2 * (stages[g] - 1));
                compare(families[g == 0 ? 0 : 1], SHR_ACT + g, k, change(shrendw, c));
            }
            compare(families[2], SHR_INTACT + g, static_cast<std::size_t>(r - 1),
                    change(shrint, r + n2 * (stages[g] - 1)));
        }
    }
    for (std::int32_t r = 1; r <= n2; ++r) {
        compare(families[4], SH_OTP, static_cast<std::size_t>(r - 1), change(otp, r));
        for (std::int32_t i = 1; i <= ni; ++i) {
            const std::int32_t c = i + ni * (r - 1);
            compare(families[3], PO_TAX_SCT, static_cast<std::size_t>(c - 1), change(potax, c));
            compare(families[5], VOTAX_SCT, static_cast<std::size_t>(c - 1), change(votax, c));
            // The power the run carries: the base's moved by potax_sct, a
            // percentage change.
            const std::size_t k = static_cast<std::size_t>(c - 1);
            if (k < before[VOTAX_SCT].size() && k < after[VOM].size()) {
                ShareFamily& f = families[7];
                const double power = before[PO_TAX_SCT][k] * (1.0 + powerShock / 100.0);
                const double want = (power - 1.0) * after[VOM][k], got = before[VOTAX_SCT][k] + change(votax, c);
                f.scale = std::max({f.scale, std::fabs(want), double(std::fabs(before[VOTAX_SCT][k]))});
                if (!(std::fabs(got - want) <= f.worst)) {
                    f.worst = std::fabs(got - want);
                    f.where = "element " + std::to_string(c) + ": " + std::to_string(got) + " against " +
                              std::to_string(want);
                }
            }
        }
        for (std::int32_t s = 0; s < 6; ++s) {
            const auto d = byComponent(sct[s]);
            for (std::int32_t j = 1; j <= n12; ++j) {
                const std::int32_t c = j + n12 * (r - 1);
                compare(families[6], SHR_OUT_SCT + s, static_cast<std::size_t>(c - 1), change(d, c));
            }
        }
    }
    for (ShareFamily& f : families) {
        f.relative = f.worst / std::max(f.scale, 1e-30);
        std::printf("%s %s: %s: base + change against updated, %.3g of the largest value %.4g (%s)\n",
                    variant.c_str(), shocks.c_str(), f.name.c_str(), f.relative, f.scale, f.where.c_str());
    }
    return families;
}

TEST_F(KorvaneShareChanges, TheChangesOfTheMendedSharesAddUpToTheSharesOfTheUpdatedData)
{
    const auto families = measure("micro", kTaxCut);
    ASSERT_EQ(families.size(), 8u);
    for (std::size_t k = 0; k < 4; ++k) {
        RecordProperty(families[k].name, std::to_string(families[k].relative));
        EXPECT_LE(families[k].relative, 1e-4) << families[k].name << ": " << families[k].where;
    }
    // The cut moved the shares held.
    EXPECT_GT(families[0].worst + families[1].worst + families[2].worst, 0.0);
}

// The same under each exogenous tax and wedge variable of the example's
// closure, uniform 5, on spread (where SH_OTP and SHR_INTACT are not 0),
// PO_TAX_SCT among them (c_po_tax_sct's rows form the power's product with
// VOM from the current flows: read from c00113, which the run keeps at the
// base's power, they missed by 0.042 of 11.6 under x081(TRD)):
// each family within 1e-5 of its largest value, but where the model as
// stated cannot keep it (docs/MODEL-NOTES.md): VOTAX_SCT and SHR_OUT_SCT
// to SHR_INT_SCT, since c_poweroftaxsct moves VOTAX_SCT with the power
// PO_TAX_SCT and VOM, not with the flows of its formula, and the shares'
// changes follow VOTAX_SCT's.
// Under the capital goods' output wedge x081(cgds) supplyprices' wedge
// block, written -1 at every commodity, moved pm(cgds) apart from
// ps(cgds), and the SHR_INTGCT members whose groups hold the capital goods
// read pm(cgds) as the price of VOM(cgds) = VOA(cgds): they moved by up to
// 0.0234 of the family's largest value while their formulas stayed put;
// with the block 0 at cgds nothing moves.
// VOTAX_SCT is still checked against the relation the pair keeps, (PO_TAX_SCT
// - 1) x VOM with the power the run carries and VOM over the updated data,
// in every row: under potax_sct c_poweroftaxsct's power block, written
// -VOM, left VOTAX_SCT 0.0475 of its largest value below it (del_votax_sct
// 13.6 where the levels give 161.5; -PO_TAX_SCT x VOM now, 2.4e-8).
// x143_linktfdtfm (0.5, a tenth of the others: its stage subsidies reach
// tfd and tfm many times over on spread, standin/README.md) moves the
// stage subsidies alone: the second power family's tfmsub and tfdsub
// blocks, written the sums of VIFMX and VDFMX at the member's stage, counted
// them beside the stage prices that carry them (SHR_INTGCT missed by 0.052
// of its largest value; with the blocks 0, 3.4e-7).
// Under tfsub (every stage power of the inputs) SHR_GCT1 to 12 move as
// much as 27-fold (-0.30 to -8.07), and Gragg 2-4-6 misses that by 0.042 of
// it, the method's error: the row runs in 8, 10 and 12 steps (2.4e-6).  The
// runs of tfdsub and tfmsub by Gragg's method stop (the first
// calculation's VST goes below 0), as in the shock table.
class KorvaneShareTable : public KorvaneShareChanges, public ::testing::WithParamInterface<const char*> {};

TEST_P(KorvaneShareTable, EachShareIsItsFormulaOnTheUpdatedData)
{
    const std::string variable = GetParam();
    if (variable == "tfdsub" || variable == "tfmsub")
        GTEST_SKIP() << "Gragg's first calculation leaves VST below 0 and a singular system";
    // The group powers link every stage's subsidy to the agents' powers
    // tfd and tfm, which 5 per cent of them raises many times over on
    // spread: a tenth of it.
    const char* const size = variable == "x143_linktfdtfm" ? "0.5" : "5";
    const auto families = measure("spread", "shock " + variable + " = uniform " + size + " ;",
                                  variable == "tfsub" ? std::vector<int>{8, 10, 12} : std::vector<int>{2, 4, 6},
                                  variable == "potax_sct" ? 5.0 : 0.0);
    ASSERT_EQ(families.size(), 8u);
    for (const ShareFamily& f : families) {
        RecordProperty(f.name, std::to_string(f.relative));
        const bool asStated = f.name == "VOTAX_SCT" || f.name == "SHR_OUT_SCT to SHR_INT_SCT";
        if (!asStated) {
            EXPECT_LE(f.relative, 1e-5) << f.name << ": " << f.where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shocks, KorvaneShareTable,
                         ::testing::Values("x081_supplypric(\"cgds\",REG)", "x081_supplypric(TRD,REG)", "tx", "txs",
                                           "txi", "tms", "tm", "tfdsct", "tfdsub", "tfmsct", "tfmsub", "tfsub",
                                           "potax_sct", "x143_linktfdtfm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string out;
                             for (const char* c = info.param; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)) != 0) out += *c;
                             return out;
                         });

// supplyprices parts the market price pm from the supply price ps by the
// output wedge x081, but not at the capital goods, whose output is valued
// at its costs (VOM(cgds) = VOA(cgds) by formula): their wedge moves no
// result at all.  With the wedge block as written (-1 at every commodity)
// it moved pm(cgds) by 5 and, through the share denominators that read
// pm(cgds) as VOM(cgds)'s price, del_shrint by up to 0.0116 on spread.
TEST(KorvaneCapitalGoodsWedge, MovesNoResult)
{
    const auto run = standin::testing::runOnManifestClosure(korvane::testing::korvaneProgram(), "cgdswedge", "spread",
                                                            korvane::testing::Method::johansen,
                                                            "shock x081_supplypric(\"cgds\",REG) = uniform 5 ;");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;
    std::size_t seen = 0;
    double largest = 0.0;
    std::string where;
    for (const auto& v : results.variables) {
        if (v.name == "x081_supplypric") continue;
        for (std::size_t k = 0; k < v.values.size(); ++k) {
            ++seen;
            if (std::fabs(v.values[k]) > largest) {
                largest = std::fabs(v.values[k]);
                where = v.name + " component " + std::to_string(v.components[k]);
            }
        }
    }
    std::printf("korvane x081_supplypric(\"cgds\",REG): largest result %.3g over %zu components (%s)\n", largest,
                seen, where.c_str());
    EXPECT_GT(seen, 1000u);
    EXPECT_LE(largest, 1e-6) << where;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.directory);
}

// The check the runs rely on refuses a base that does not balance: the
// first region's government buying nothing (synthdb's no-government
// variant) taken as a run's updated data.
TEST_F(KorvaneUpdatedBalanceCheck, RefusesAnUnbalancedBase)
{
    korvane::testing::SimRun run;
    run.program = korvane::testing::korvaneProgram();
    run.directory = tempPath("unbalanced");
    std::filesystem::create_directories(run.directory);
    services::testing::ProcessStart start;
    start.program = ZV_SYNTHDB;
    start.args = {"--program", "korvane", "--manifest", ZV_KORVANE_MANIFEST, "--variant", "no-government", "--out",
                  run.directory};
    start.directory = run.directory;
    ASSERT_EQ(services::testing::runProcess(start).exitCode, 0);
    std::filesystem::rename(run.path("basedata.har"), run.updatedData());
    const auto check = korvane::testing::checkBase(run);
    EXPECT_EQ(check.exitCode, 1) << check.output;
    EXPECT_NE(check.output.find("E-Check failed: "), std::string::npos) << check.output;
}

INSTANTIATE_TEST_SUITE_P(
    Shocks, KorvaneUpdatedBalance,
    ::testing::ValuesIn([] {
        using korvane::testing::Method;
        std::vector<UpdatedCase> cases;
        for (const auto& [base, variant] : {std::pair{"", "micro"}, std::pair{"Seed2", "micro-seed2"},
                                            std::pair{"Level2", "level2"}})
            for (const auto& [shock, text] : {std::pair{"TaxCut", kTaxCut}, std::pair{"Endowments", kEndowments}})
                for (const auto& [method, how, steps] :
                     {std::tuple{"Johansen", Method::johansen, std::vector<int>{}},
                      std::tuple{"Euler4", Method::euler, std::vector<int>{4}},
                      std::tuple{"Gragg246", Method::gragg, std::vector<int>{2, 4, 6}}})
                    cases.push_back({std::string(shock) + method + base, variant, text, how, steps});
        return cases;
    }()),
    [](const ::testing::TestParamInfo<UpdatedCase>& info) { return info.param.name; });

}  // namespace
