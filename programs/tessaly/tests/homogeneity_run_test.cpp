// tessaly is homogeneous of degree one in prices: a 1 per cent rise of the
// numeraire alone (x139_primfactpr, the world endowment price index),
// under the model's closure, raises every price and every value by 1 per
// cent and moves no quantity, tax power, technology, ratio, welfare measure
// or slack, whatever the method.  Checked on whole runs as a user makes
// them (the tessaly executable on a synthdb base, the closure and shock of
// the manifest's Command keys) from the files the run writes: the Solution
// file, backsolved variables included, and the updated data, where each
// coefficient moves as the classes of the variables in its update say; a
// statement pass over the updated data computes the shares it computes
// over the base.  And, since the market walras leaves out must clear in
// every run, the slack walras determines is zero, under the numeraire
// shock and under a cut of one region's import tax.  On micro, two other
// seeds and level2, by Johansen's method and by Euler's in 2, 4 and 6
// steps, extrapolated (the import tax cut on micro alone, below).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/tests/support/genlockstep.hpp"
#include "programs/tessaly/tests/support/simrun.hpp"
#include "programs/tessaly/tests/support/snapshot.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;
using tessaly::testing::Method;
using tessaly::testing::SimInput;
using tessaly::testing::SimRun;
using tessaly::testing::SolutionResults;

const standin::Manifest& manifest()
{
    static const standin::Manifest m = [] {
        standin::Manifest out;
        services::ErrMsg err;
        standin::loadManifest(ZV_TESSALY_MANIFEST, out, err);
        EXPECT_OK(err);
        return out;
    }();
    return m;
}

const standin::VariableRow* variable(const std::string& name)
{
    for (const auto& v : manifest().variables)
        if (v.name == name) return &v;
    return nullptr;
}
const standin::VariableRow* variable(std::int32_t vcno)
{
    for (const auto& v : manifest().variables)
        if (v.vcno == vcno) return &v;
    return nullptr;
}
bool movesWithPrices(char cls) { return cls == 'P' || cls == 'V'; }

// Coefficient numbers.
enum Coef : std::int32_t {
    EVFA = 18, VDFA = 19, VIFA = 20, VFM = 21, VIFM = 22, VDFM = 23, VOA = 31, VOM = 33, GLOBINV = 59,
    VIWS = 26, VXWD = 27, VXW = 125, VXWREGION = 126, VIW = 127, VIWREGION = 128, VFMT = 170, VFMX = 171,
};
constexpr std::int32_t kRegr = 13;   // the subset of the sectors the endowment subsidies sum over
constexpr std::int32_t kMrgSet = 3;  // the margin goods, qtmfsd's first index

constexpr const char* kNumeraire = "shock x139_primfactpr = 1 ;";
constexpr const char* kNumeraireName = "x139_primfactpr";
constexpr const char* kImportTaxCut = "shock x102_dpriceimp(TRD,\"reg01\") = uniform -5 ;";

// The values and variables whose results are ordinary changes of a value
// (a trade balance, a tax revenue, a subsidy), so that a 1 per cent rise of
// every price moves them by 1 per cent of that value, not by 1: each as
// its equation defines it from the base's coefficients (the k4exempt
// equations tradebal_i, tradebalance, taxbuget, taxbuget2, endwm, endwsa,
// endwm_sfp, endws_sfp, outputsubsidy and inputsubsidy).  x259 and x260
// are 100 times such a change, so they move by the value itself.  Each
// component's expected value, in the variable's component order (first
// index fastest, as the coefficients are stored).
std::map<std::string, std::vector<double>> ordinaryChanges(const ProbedPass& base)
{
    const auto at = [&](std::int32_t c) -> const std::vector<float>& { return base.arrays.at(c).values; };
    const auto each = [](std::size_t n, const std::function<double(std::size_t)>& f) {
        std::vector<double> out(n);
        for (std::size_t k = 0; k < n; ++k) out[k] = f(k);
        return out;
    };
    std::map<std::string, std::vector<double>> out;
    out["x170_tradebal_i"] = each(at(VXW).size(), [&](std::size_t k) { return (at(VXW)[k] - at(VIW)[k]) / 100.0; });
    out["x171_tradebalan"] =
        each(at(VXWREGION).size(), [&](std::size_t k) { return (at(VXWREGION)[k] - at(VIWREGION)[k]) / 100.0; });
    out["x259_outputsubs"] = each(at(VOA).size(), [&](std::size_t k) { return double(at(VOA)[k]) - at(VOM)[k]; });
    out["x260_inputsubsi"] = each(at(VDFM).size(), [&](std::size_t k) {
        return double(at(VDFM)[k]) + at(VIFM)[k] - at(VDFA)[k] - at(VIFA)[k];
    });
    out["del_tax"] = each(at(VFM).size(), [&](std::size_t k) { return (at(VFM)[k] - at(VFMT)[k]) / 100.0; });
    // The endowment's payment at the last stage less its market value; the
    // stage is VFMX's fourth, last index.
    const std::size_t cells = at(EVFA).size();
    const std::size_t last = at(VFMX).size() - cells;
    out["del_endwsubsidy"] = each(cells, [&](std::size_t k) { return (at(VFMX)[last + k] - at(EVFA)[k]) / 100.0; });
    // Over the sectors of REGR, the top-stage payment less the last stage's.
    const auto& extents = base.arrays.at(EVFA).extents;   // endowments, sectors, regions
    const auto& regr = base.subsets.at(kRegr);
    const auto nf = static_cast<std::size_t>(extents.at(0)), nj = static_cast<std::size_t>(extents.at(1));
    out["del_endwsfp"] = each(nf * static_cast<std::size_t>(extents.at(2)), [&](std::size_t k) {
        const std::size_t f = k % nf, r = k / nf;
        double sum = 0.0;
        for (const std::int32_t j : regr) {
            const std::size_t cell = f + nf * (static_cast<std::size_t>(j - 1) + nj * r);
            sum += at(VFMT)[cell] - at(VFMX)[last + cell];
        }
        return sum / 100.0;
    });
    return out;
}

// The components of backsolved trade prices and quantities of routes the
// base has no flow on (level2 has no own-region trade): their formulas
// divide by that flow, and a zero divisor gives the quotient's default,
// not the shock's 1 and 0.  Found from the base the run read, so a
// component is passed over only where its flow is absent: pms, pfob and
// qxs of a route whose exports VXWD are 0, pcif of one whose imports VIWS
// are 0, qtmfsd of every margin on a route without exports.  Empty on a
// base with every flow present.
std::map<std::string, std::set<std::int32_t>> absentFlows(const ProbedPass& base)
{
    std::map<std::string, std::set<std::int32_t>> out;
    const auto& vxwd = base.arrays.at(VXWD).values;
    const auto& viws = base.arrays.at(VIWS).values;
    const auto margins = static_cast<std::int32_t>(base.elements.at(kMrgSet).size());
    for (std::size_t k = 0; k < vxwd.size(); ++k) {
        const auto route = static_cast<std::int32_t>(k + 1);
        if (vxwd[k] == 0.0f) {
            for (const char* name : {"pms", "pfob", "qxs"}) out[name].insert(route);
            for (std::int32_t m = 1; m <= margins; ++m) out["qtmfsd"].insert(m + margins * (route - 1));
        }
        if (viws[k] == 0.0f) out["pcif"].insert(route);
    }
    return out;
}

// The closure's exogenous variables of class P or V but the numeraire: a
// price held fixed while the numeraire rises is no homogeneity test.
std::vector<std::string> exogenousPrices(const std::string& closure)
{
    std::vector<std::string> out;
    std::istringstream in(closure);
    for (std::string statement; std::getline(in, statement, ';');) {
        std::istringstream words(statement);
        std::string word;
        if (!(words >> word) || word != "exogenous") continue;
        while (words >> word) {
            const std::string name = word.substr(0, word.find('('));
            const auto* v = variable(name);
            if (v == nullptr)
                out.push_back(name + " (no such variable)");
            else if (movesWithPrices(v->cls) && name != kNumeraireName)
                out.push_back(name);
        }
    }
    return out;
}

// The coefficients each UPDATE statement moves, with the power of the
// numeraire's factor its change gives: +1 for each percentage change of a
// price or value it adds, -1 for one it subtracts (a change update's
// second variable), 0 for the rest.  The coefficients read from the base
// and never updated are absent: the updated file holds them unchanged.
std::map<std::int32_t, int> numerairePowers()
{
    std::map<std::int32_t, int> out;
    for (const auto& u : manifest().updates) {
        int power = 0;
        for (std::size_t k = 0; k < u.variables.size(); ++k) {
            const auto* v = variable(u.variables[k]);
            EXPECT_NE(v, nullptr) << u.tag;
            if (v != nullptr && movesWithPrices(v->cls)) power += (u.kind == 'c' && k == 1) ? -1 : 1;
        }
        out[u.coefficient] = power;   // the later of two statements of one coefficient wins
    }
    return out;
}

// The shares a statement pass computes: the coefficients whose names say
// share (CONSHR, XSHRPRIV, SHRDFM, VTMUSESHR ...) and the trade shares
// SX_IR to SW_I.
bool isShare(const std::string& name)
{
    return name.find("SHR") != std::string::npos || name.find("_MSH") != std::string::npos ||
           name.starts_with("SX_") || name.starts_with("SXT_") || name.starts_with("SM_") ||
           name.starts_with("SMT_") || name.starts_with("SW_");
}

// The absolute tolerance of a result.  (With synthdb's transformation
// elasticity of the wrong sign, micro-seed2 and level2 missed by up to
// 6.1e-4 in one region's household block: the single-precision solve of a
// badly conditioned system; with it negative every base holds 1e-4.)
constexpr double kResultTolerance = 1e-4;

struct Case {
    const char* variant;
    Method method;
};
std::string caseName(const Case& c)
{
    std::string name = c.variant;
    std::replace(name.begin(), name.end(), '-', '_');
    return name + (c.method == Method::euler ? "_euler246" : "_johansen");
}
// CTest names each case by what this prints.
void PrintTo(const Case& c, std::ostream* out) { *out << caseName(c); }

class TessalyWholeRun : public driver::testing::ProgramLockstepTest {
protected:
    void SetUp() override
    {
        ProgramLockstepTest::SetUp();
        setUpProgram("tessaly", ZV_SYNTHDB, ZV_TESSALY_MANIFEST, ZV_TESSALY_STATEMENTS_MAP);
    }

    // A run of the manifest's closure and options with these shocks.
    static SimRun simulate(const std::string& what, const std::string& variant, Method method,
                           const std::string& shocks)
    {
        return standin::testing::runOnManifestClosure(tessaly::testing::tessalyProgram(), what, variant, method,
                                                      shocks);
    }

    // Pass 1 with every formula carried out over `variant`'s base, or over
    // the data file `data` put in its place.
    void passOne(const std::string& variant, const std::string& data, ProbedPass& pass)
    {
        std::string output;
        ASSERT_TRUE(tessaly::testing::writeVariant(tempDir(), variant, output)) << output;
        if (!data.empty())
            std::filesystem::copy_file(data, tempPath("basedata.har"), std::filesystem::copy_options::overwrite_existing);
        // Each pass starts from a fresh run context: a run leaves its
        // memory and units to the next one in the same process.
        services::resetRunContext();
        std::vector<ProbedPass> passes;
        ASSERT_EQ(run(tessaly::testing::statementProgram(), LockstepMode::everyFormulaCarriedOut, passes,
                      tessaly::testing::everyCoefficient()),
                  0)
            << terminalText();
        ASSERT_EQ(passes.size(), 2u);
        ASSERT_FALSE(passes[1].failed);
        pass = passes[1];
    }

    // Walras' law: the slack of the omitted market, x132_walras, a
    // percentage of global investment, is zero within 1e-5 of GLOBINV.
    static void expectWalrasHolds(const SolutionResults& results, const ProbedPass& base)
    {
        ASSERT_TRUE(results.has("x132_walras"));
        ASSERT_EQ(results["x132_walras"].values.size(), 1u);
        ASSERT_EQ(base.arrays.at(GLOBINV).values.size(), 1u);
        const double globinv = base.arrays.at(GLOBINV).values[0];
        ASSERT_GT(globinv, 0.0);
        const double slack = results["x132_walras"].values[0] / 100.0 * globinv;
        EXPECT_LE(std::fabs(slack), 1e-5 * globinv) << "x132_walras " << results["x132_walras"].values[0];
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.3g", slack / globinv);
        RecordProperty("walras_slack_over_globinv", ratio);
    }
};

class TessalyHomogeneity : public TessalyWholeRun, public ::testing::WithParamInterface<Case> {};
class TessalyWalras : public TessalyWholeRun {};

TEST_P(TessalyHomogeneity, ANumeraireShockMovesEveryPriceAndValueAndNothingReal)
{
    const auto [variant, method] = GetParam();
    const bool johansen = method == Method::johansen;
    const auto keys = tessaly::testing::manifestCommandKeys();
    // The closure holds no price but the numeraire fixed.
    EXPECT_EQ(exogenousPrices(keys.closure), std::vector<std::string>{});

    ProbedPass base;
    ASSERT_NO_FATAL_FAILURE(passOne(variant, "", base));
    const SimRun run = simulate("homogeneity", variant, method, kNumeraire);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.changedInputs(), std::vector<std::string>{});
    EXPECT_EQ(run.workFilesLeft(), std::set<std::string>{});
    const auto results = run.results();
    ASSERT_TRUE(results.readable) << results.why;

    // Every result, condensed or backsolved: a percentage change of a price
    // or value is 1, an ordinary change of a value 1 per cent of it, every
    // other variable 0.  The ordinary changes, typed as changes so that a
    // multi-step run adds their steps' results, are held to 1e-5 of their
    // value.  (Typed as percentage changes, x170, x171, x259 and x260 came
    // out up to 0.7 per cent of their value off from Euler 2-4-6.)
    const auto ordinary = ordinaryChanges(base);
    const auto absent = absentFlows(base);
    int checked = 0, levels = 0, exempt = 0;
    for (const auto& v : results.variables) {
        const auto* row = variable(v.name);
        ASSERT_NE(row, nullptr) << v.name;
        const auto level = ordinary.find(v.name);
        const bool byLevel = level != ordinary.end();
        // An ordinary change of a value must be one of those listed.
        if (movesWithPrices(row->cls) && row->change == 'c') {
            EXPECT_TRUE(byLevel) << v.name;
        }
        int bad = 0;
        double worst = 0.0;
        std::int32_t at = 0;
        const auto noFlow = absent.find(v.name);
        for (std::size_t k = 0; k < v.values.size(); ++k) {
            if (noFlow != absent.end() && noFlow->second.count(v.components[k]) != 0) {
                ++exempt;
                continue;
            }
            double want = movesWithPrices(row->cls) ? 1.0 : 0.0, tolerance = kResultTolerance;
            if (byLevel) {
                const auto c = static_cast<std::size_t>(v.components[k] - 1);
                ASSERT_LT(c, level->second.size()) << v.name;
                want = level->second[c];
                tolerance += (johansen || row->change == 'c' ? 1e-5 : 1e-2) * std::fabs(want);
                ++levels;
            }
            const double off = std::fabs(v.values[k] - want);
            if (!(off <= tolerance)) {
                ++bad;
                if (!(off <= worst)) worst = off, at = v.components[k];
            }
        }
        EXPECT_EQ(bad, 0) << v.name << " (class " << row->cls << ", " << v.values.size() << " components): " << bad
                          << " off, most by " << worst << " at component " << at;
        checked += static_cast<int>(v.values.size());
    }
    EXPECT_GT(checked, 10000);
    EXPECT_GT(levels, 700);
    // Only level2 lacks flows; on it exactly the absent ones are passed over.
    std::size_t absentCount = 0;
    for (const auto& [name, components] : absent) absentCount += components.size();
    EXPECT_EQ(exempt, static_cast<int>(absentCount));
    EXPECT_EQ(absentCount != 0u, std::string(variant) == "level2") << absentCount;

    expectWalrasHolds(results, base);

    // The updated data: each coefficient an UPDATE statement moves is its
    // base times 1.01 to the power its change gives (Johansen's one step:
    // 1 + power/100), every other header as it was.
    const auto powers = numerairePowers();
    const auto baseFile = harray::testing::readHeaderArrayContents(run.path("basedata.har"));
    ASSERT_TRUE(baseFile.readable);
    int arrays = 0, moved = 0;
    for (const std::string& h : baseFile.headers) {
        const auto before = harray::testing::readLabelledRealArray(run.path("basedata.har"), h);
        if (!before.readable) continue;
        const auto after = run.updated(h);
        ASSERT_TRUE(after.readable) << h << " is not on the updated file";
        ASSERT_EQ(after.values.size(), before.values.size()) << h;
        const auto p = h.size() == 4 && h[0] == 'H' ? powers.find(std::stoi(h.substr(1))) : powers.end();
        const int power = p == powers.end() ? 0 : p->second;
        const double factor = johansen ? 1.0 + power / 100.0 : std::pow(1.01, power);
        int bad = 0;
        for (std::size_t k = 0; k < before.values.size(); ++k) {
            const double want = factor * before.values[k];
            if (!(std::fabs(after.values[k] - want) <= 1e-5 * std::fabs(want) + 1e-30) && bad++ < 2)
                ADD_FAILURE() << h << " element " << k + 1 << ": " << after.values[k] << ", not " << want
                              << " (power " << power << ")";
        }
        ++arrays;
        moved += power != 0;
    }
    EXPECT_GE(arrays, 35);
    EXPECT_GE(moved, 25);

    // A statement pass over the updated data: every share as over the base.
    ProbedPass updated;
    ASSERT_NO_FATAL_FAILURE(passOne(variant, run.updatedData(), updated));
    int shares = 0;
    for (const auto& c : manifest().coefficients) {
        if (!isShare(c.name) || c.type != "r") continue;
        const auto b = base.arrays.find(c.csno), u = updated.arrays.find(c.csno);
        ASSERT_TRUE(b != base.arrays.end() && u != updated.arrays.end()) << c.name;
        if (!b->second.allocated) continue;
        ASSERT_EQ(b->second.values.size(), u->second.values.size()) << c.name;
        int bad = 0;
        for (std::size_t k = 0; k < b->second.values.size(); ++k) {
            const double want = b->second.values[k];
            if (!(std::fabs(u->second.values[k] - want) <= 1e-5 * std::fabs(want) + 1e-7) && bad++ < 2)
                ADD_FAILURE() << c.name << " element " << k + 1 << ": " << u->second.values[k] << ", not " << want;
        }
        ++shares;
    }
    EXPECT_GE(shares, 30);
    if (!HasFailure()) std::filesystem::remove_all(run.directory);
}

// Walras' law after a real shock, a 5 per cent cut of the power of the
// first region's import tax on every traded good: the omitted market's
// slack is zero, and the shock moved real quantities.  (Whether the
// updated data balance is the balance tests' question.)  By Johansen's
// method and by Euler's in 2, 4 and 6 steps, extrapolated, on micro, where
// the whole cut runs by every method (on the other bases it stops in the
// government block: see the balance test).
TEST_F(TessalyWalras, AnImportTaxCutKeepsTheOmittedMarketCleared)
{
    ProbedPass base;
    ASSERT_NO_FATAL_FAILURE(passOne("micro", "", base));
    for (const Method method : {Method::johansen, Method::euler}) {
        SCOPED_TRACE(method == Method::johansen ? "Johansen" : "Euler 2-4-6");
        const SimRun run = simulate("walras", "micro", method, kImportTaxCut);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto results = run.results();
        ASSERT_TRUE(results.readable) << results.why;
        expectWalrasHolds(results, base);
        double largest = 0.0;
        for (const float x : results["qxs"].values) largest = std::max(largest, double(std::fabs(x)));
        EXPECT_GT(largest, 1e-2);
        if (!HasFailure()) std::filesystem::remove_all(run.directory);
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, TessalyHomogeneity,
                         ::testing::Values(Case{"micro", Method::johansen}, Case{"micro", Method::euler},
                                           Case{"micro-seed2", Method::johansen}, Case{"micro-seed2", Method::euler},
                                           Case{"micro-seed3", Method::johansen}, Case{"micro-seed3", Method::euler},
                                           Case{"level2", Method::johansen}, Case{"level2", Method::euler}),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param); });

}  // namespace
