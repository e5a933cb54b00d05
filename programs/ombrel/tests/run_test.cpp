// ombrel run the way users run it: a data base written by synthdb, the
// program started as a process, and the accounting identities of the data
// base checked on the RESULTS file it writes, read back with the library's
// own Header Array readers.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/tests/support/runoutput.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tsv.hpp"

namespace {

namespace fs = std::filesystem;
using harray::testing::LabelledRealArray;
using harray::testing::readLabelledRealArray;
using services::testing::ProcessResult;
using services::testing::runProcess;

using services::testing::fileBytes;

class OmbrelRun : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        services::ErrMsg err;
        services::zvinitRunControl("ombrel", 1, err);
        services::zvseha("off", err);
        ASSERT_FALSE(err.isError());
    }

    // synthdb's variant in a directory of its own, its identities checked
    // by synthdb (all but range-fail, nan and inf, which break one on
    // purpose); the run's result.
    ProcessResult synthesise(const std::string& variant, const std::vector<std::string>& sizes = {})
    {
        dir_ = tempPath(variant + (sizes.empty() ? "" : "-sized"));
        fs::create_directories(dir_);
        services::testing::ProcessStart start;
        start.program = ZV_SYNTHDB;
        start.args = {"--program", "ombrel", "--manifest", ZV_OMBREL_MANIFEST, "--variant", variant, "--out", dir_};
        start.args.insert(start.args.end(), sizes.begin(), sizes.end());
        if (variant != "range-fail" && variant != "nan" && variant != "inf") start.args.push_back("--check");
        start.directory = dir_;
        return runProcess(start);
    }
    ProcessResult run(const std::string& cmf = "ombrel.cmf")
    {
        services::testing::ProcessStart start;
        start.program = ZV_OMBREL;
        start.args = {"-cmf", cmf};
        start.directory = dir_;
        return runProcess(start);
    }
    LabelledRealArray result(const std::string& header) const
    {
        return readLabelledRealArray(dir_ + "/results.har", header);
    }
    LabelledRealArray data(const std::string& header) const
    {
        return readLabelledRealArray(dir_ + "/basedata.har", header);
    }
    std::string dir_;
};

// One side of an identity against the other, to `tolerance` relative to
// the larger magnitude (exactly when it is 0); the first few failures are
// reported with their place.
class Balance {
public:
    explicit Balance(double tolerance) : tolerance_(tolerance) {}
    void check(const std::string& what, double left, double right)
    {
        ++checked_;
        const double scale = std::max({std::fabs(left), std::fabs(right), 1e-30});
        const bool ok = tolerance_ == 0.0 ? left == right : std::fabs(left - right) <= tolerance_ * scale;
        if (!ok && failures_++ < 5) ADD_FAILURE() << what << ": " << left << " against " << right;
    }
    int checked() const { return checked_; }

private:
    double tolerance_;
    int checked_ = 0;
    int failures_ = 0;
};

// Position in `to`'s dimension `d` of element k of `from`'s dimension `e`.
std::int32_t same(const LabelledRealArray& to, int d, const LabelledRealArray& from, int e, std::int32_t k)
{
    return to.position(d, from.elements[static_cast<std::size_t>(e - 1)][static_cast<std::size_t>(k - 1)]);
}

// The identities of the national accounts, the dispositions and the value
// decompositions, on the written results and the data read.
void checkAccounts(const std::function<LabelledRealArray(const std::string&)>& result,
                   const std::function<LabelledRealArray(const std::string&)>& data, double tolerance)
{
    Balance b(tolerance);
    const auto gdpexp = result("GDPE"), gdpsrc = result("GDPS"), vom = result("VOM_"), vdm = result("VDM_");
    const auto outdisp = result("OUTD"), domsales = result("DOMS"), impsales = result("IMPS");
    const auto valoutput = result("VALO"), valexports = result("VALE"), valimports = result("VALI");
    const auto cif = result("CIFD"), current = result("CURR"), capital = result("CAPI");
    const auto nvfa = result("NVFA"), nvpa = result("NVPA"), nvga = result("NVGA");
    for (const auto* a : {&gdpexp, &gdpsrc, &vom, &vdm, &outdisp, &domsales, &impsales, &valoutput, &valexports,
                          &valimports, &cif, &current, &capital, &nvfa, &nvpa, &nvga})
        ASSERT_TRUE(a->readable);
    const std::int32_t regions = gdpexp.dims[0], goods = outdisp.dims[0];
    ASSERT_GT(regions, 0);
    ASSERT_GT(goods, 0);

    // 1. GDP by expenditure equals GDP by income.
    for (std::int32_t r = 1; r <= regions; ++r) {
        double e = 0, s = 0;
        for (std::int32_t p = 1; p <= gdpexp.dims[1]; ++p) e += gdpexp({r, p});
        for (std::int32_t p = 1; p <= gdpsrc.dims[1]; ++p) s += gdpsrc({r, p});
        b.check("GDP of region " + std::to_string(r), e, s);
    }
    // 2. Output value equals sales.
    for (std::int32_t i = 1; i <= goods; ++i)
        for (std::int32_t r = 1; r <= regions; ++r) {
            const std::string at = " (" + std::to_string(i) + "," + std::to_string(r) + ")";
            const std::int32_t c = same(vom, 1, outdisp, 1, i);
            ASSERT_GT(c, 0) << "good " << i << " not in VOM";
            double out = 0, dom = 0, imp = 0, valimp = 0;
            for (std::int32_t p = 1; p <= 3; ++p) {
                out += outdisp({i, p, r});
                dom += domsales({i, p, r});
                imp += impsales({i, p, r});
            }
            for (std::int32_t s = 1; s <= regions; ++s) valimp += double(valimports({i, s, r, 1})) + valimports({i, s, r, 2});
            b.check("OUTDISP" + at, out, vom({c, r}));
            b.check("VALOUTPUT" + at, double(valoutput({i, r, 1})) + valoutput({i, r, 2}), vom({c, r}));
            b.check("DOMSALESDISP" + at, dom, vdm({i, r}));
            b.check("IMPSALESDISP" + at, imp, valimp);
        }
    // 3. Decompositions add back to the data read.
    const auto vxwd = data("VXWD"), vims = data("VIMS"), viws = data("VIWS");
    for (std::int32_t i = 1; i <= goods; ++i)
        for (std::int32_t r = 1; r <= regions; ++r)
            for (std::int32_t s = 1; s <= regions; ++s) {
                const std::string at = " (" + std::to_string(i) + "," + std::to_string(r) + "," + std::to_string(s) + ")";
                b.check("VALEXPORTS" + at, double(valexports({i, r, s, 1})) + valexports({i, r, s, 2}), vxwd({i, r, s}));
                b.check("VALIMPORTS" + at, double(valimports({i, r, s, 1})) + valimports({i, r, s, 2}), vims({i, r, s}));
                b.check("CIFDECOMP" + at, double(cif({i, r, s, 1})) + cif({i, r, s, 2}), viws({i, r, s}));
            }
    // Each NV pair sums to its agent-price array: households' and
    // government's purchases, domestic then imported.
    const auto vdpa = data("VDPA"), vipa = data("VIPA"), vdga = data("VDGA"), viga = data("VIGA");
    for (std::int32_t i = 1; i <= goods; ++i)
        for (std::int32_t r = 1; r <= regions; ++r) {
            const std::string at = " (" + std::to_string(i) + "," + std::to_string(r) + ")";
            b.check("NVPA domestic" + at, double(nvpa({i, r, 1, 1})) + nvpa({i, r, 1, 2}), vdpa({i, r}));
            b.check("NVPA imported" + at, double(nvpa({i, r, 2, 1})) + nvpa({i, r, 2, 2}), vipa({i, r}));
            b.check("NVGA domestic" + at, double(nvga({i, r, 1, 1})) + nvga({i, r, 1, 2}), vdga({i, r}));
            b.check("NVGA imported" + at, double(nvga({i, r, 2, 1})) + nvga({i, r, 2, 2}), viga({i, r}));
        }
    // Firms' purchases: goods domestic and imported, endowments at agent
    // prices with no second pair.
    const auto vdfa = data("VDFA"), vifa = data("VIFA"), evfa = data("EVFA");
    ASSERT_TRUE(vdfa.readable && vifa.readable && evfa.readable);
    int goodsSeen = 0, endowmentsSeen = 0;
    for (std::int32_t d = 1; d <= nvfa.dims[0]; ++d)
        for (std::int32_t j = 1; j <= nvfa.dims[1]; ++j)
            for (std::int32_t r = 1; r <= regions; ++r) {
                const std::string at = " (" + std::to_string(d) + "," + std::to_string(j) + "," + std::to_string(r) + ")";
                const double first = double(nvfa({d, j, r, 1, 1})) + nvfa({d, j, r, 1, 2});
                const double second = double(nvfa({d, j, r, 2, 1})) + nvfa({d, j, r, 2, 2});
                if (const std::int32_t i = same(vdfa, 1, nvfa, 1, d); i > 0) {
                    ++goodsSeen;
                    const std::int32_t jj = same(vdfa, 2, nvfa, 2, j);
                    b.check("NVFA domestic" + at, first, vdfa({i, jj, r}));
                    b.check("NVFA imported" + at, second, vifa({i, jj, r}));
                } else if (const std::int32_t e = same(evfa, 1, nvfa, 1, d); e > 0) {
                    ++endowmentsSeen;
                    b.check("NVFA endowment" + at, first, evfa({e, same(evfa, 2, nvfa, 2, j), r}));
                    b.check("NVFA endowment second pair" + at, second, 0.0);
                }
            }
    EXPECT_GT(goodsSeen, 0);
    EXPECT_GT(endowmentsSeen, 0);
    // 4. Saving minus investment equals exports minus imports.
    for (std::int32_t r = 1; r <= regions; ++r) {
        double ca = 0;
        for (std::int32_t i = 1; i <= current.dims[2]; ++i) ca += double(current({r, 1, i})) + current({r, 2, i});
        const double trade = double(gdpexp({r, 4})) + gdpexp({r, 5});
        b.check("current account of region " + std::to_string(r), ca, trade);
        b.check("capital account of region " + std::to_string(r), double(capital({r, 1})) + capital({r, 2}), trade);
    }
    EXPECT_GT(b.checked(), 100);
}

// The summary arrays no write statement of the model holds, written by
// extra statements of the Command file.
const char* const kSummaryWrites[][2] = {
    {"OUTPUT", "XOUT"},      {"INPUT", "XINP"},        {"ENDW", "XEND"},          {"TOTAL_DS", "XTDS"},
    {"OUTPUT_SHR", "XOSH"},  {"INPUT_SHR", "XISH"},    {"ENDW_SHR", "XESH"},      {"OUTPUT_PSHR", "XOPS"},
    {"INPUT_PSHR", "XIPS"},  {"ENDW_PSHR", "XEPS"},    {"OUTPUT2", "XOU2"},       {"INPUT2", "XIN2"},
    {"ENDW2", "XEN2"},       {"OUTPUT_SHR2", "XOS2"},  {"INPUT_SHR2", "XIS2"},    {"ENDW_SHR2", "XES2"},
    {"VOM", "XVOM"},
};

void addSummaryWrites(const std::string& cmf)
{
    std::ofstream out(cmf, std::ios::app);
    for (const auto& w : kSummaryWrites)
        out << "xwrite " << w[0] << " to file RESULTS header \"" << w[1] << "\" ;\n";
}

// The telescoping summaries: the stages of INPUT and ENDW add up to the
// flows they summarise, everything adds up to TOTAL_DS, and the shares of
// both families to one.
void checkSummaries(const std::function<LabelledRealArray(const std::string&)>& result,
                    const std::function<LabelledRealArray(const std::string&)>& data, double tolerance)
{
    Balance b(tolerance);
    const auto output = result("XOUT"), input = result("XINP"), endw = result("XEND"), total = result("XTDS");
    const auto osh = result("XOSH"), ish = result("XISH"), esh = result("XESH"), ops = result("XOPS");
    const auto output2 = result("XOU2"), input2 = result("XIN2"), endw2 = result("XEN2");
    const auto osh2 = result("XOS2"), ish2 = result("XIS2"), esh2 = result("XES2"), vom = result("XVOM");
    const auto vdfm = data("VDFM"), vdfa = data("VDFA"), vifm = data("VIFM"), vifa = data("VIFA");
    const auto evfb = data("EVFB"), evfa = data("EVFA");
    for (const auto* a : {&output, &input, &endw, &total, &osh, &ish, &esh, &ops, &output2, &input2, &endw2, &osh2,
                          &ish2, &esh2, &vom, &vdfm, &vdfa, &vifm, &vifa, &evfb, &evfa})
        ASSERT_TRUE(a->readable);
    const std::int32_t sectors = input.dims[0], regions = input.dims[1], stages = input.dims[2];
    const std::int32_t factors = endw.dims[0], goods = vdfm.dims[0];
    for (std::int32_t r = 1; r <= regions; ++r) {
        const std::int32_t rr = same(vdfm, 3, input, 2, r);
        ASSERT_GT(rr, 0);
        double all = 0, all2 = 0, shares = 0, shares2 = 0, d = 0;
        for (std::int32_t j = 1; j <= sectors; ++j) {
            const std::int32_t jj = same(vdfm, 2, input, 1, j);
            ASSERT_GT(jj, 0);
            const std::string at = " (" + std::to_string(j) + "," + std::to_string(r) + ")";
            // INPUT's stages: the intermediate purchases at agent prices
            // less those at market prices, domestic and imported.
            double stagesSum = 0, flows = 0;
            for (std::int32_t g = 1; g <= stages; ++g) stagesSum += input({j, r, g});
            for (std::int32_t k = 1; k <= goods; ++k)
                flows += double(vdfm({k, jj, rr})) - vdfa({k, jj, rr}) + vifm({k, jj, rr}) - vifa({k, jj, rr});
            b.check("INPUT stages" + at, stagesSum, flows);
            for (std::int32_t i = 1; i <= factors; ++i) {
                const std::int32_t ii = same(evfb, 1, endw, 1, i);
                double endwSum = 0;
                for (std::int32_t g = 1; g <= stages; ++g) endwSum += endw({i, j, r, g});
                b.check("ENDW stages" + at, endwSum, double(evfb({ii, jj, rr})) - evfa({ii, jj, rr}));
            }
            // One family's summaries of (j, r) at every stage, added to
            // its total and its shares.
            const auto family = [&](const LabelledRealArray& out, const LabelledRealArray& in,
                                    const LabelledRealArray& en, const LabelledRealArray& outShare,
                                    const LabelledRealArray& inShare, const LabelledRealArray& enShare, double& sum,
                                    double& shareSum) {
                for (std::int32_t g = 1; g <= in.dims[2]; ++g) {
                    sum += double(out({j, r, g})) + in({j, r, g});
                    shareSum += double(outShare({j, r, g})) + inShare({j, r, g});
                    for (std::int32_t i = 1; i <= factors; ++i) {
                        sum += en({i, j, r, g});
                        shareSum += enShare({i, j, r, g});
                    }
                }
            };
            family(output, input, endw, osh, ish, esh, all, shares);
            family(output2, input2, endw2, osh2, ish2, esh2, all2, shares2);
            d += vom({same(vom, 1, input, 1, j), same(vom, 2, input, 2, r)});
        }
        const std::string at = " of region " + std::to_string(r);
        b.check("TOTAL_DS" + at, all, total({r}));
        b.check("TOTAL_DS, second family" + at, all2, total({r}));
        b.check("shares" + at, shares, 1.0);
        b.check("shares, second family" + at, shares2, 1.0);
        // Output's share of the region's total and of its output value.
        for (std::int32_t j = 1; j <= sectors; ++j)
            for (std::int32_t g = 1; g <= stages; ++g)
                b.check("OUTPUT_PSHR" + at, double(ops({j, r, g})) * d, double(osh({j, r, g})) * total({r}));
    }
    EXPECT_GT(b.checked(), 100);
}

// A table of ombrel's manifest, read as the stand-in tools read it.
standin::TsvTable manifestTable(const std::string& name)
{
    standin::TsvTable t;
    services::ErrMsg err;
    standin::readTsv(std::string(ZV_OMBREL_MANIFEST) + "/" + name, t, err);
    EXPECT_FALSE(err.isError()) << err.trimmed();
    return t;
}

// The element names of a set as the run knows them: a fixed set's from
// the manifest, a set read from the sets file from its header there (the
// manifest's, else the first four letters of the set's name).
class SetNames {
public:
    explicit SetNames(const std::string& setsFile)
        : setsFile_(setsFile), sets_(manifestTable("sets.tsv")), elements_(manifestTable("elements.tsv")),
          subsets_(manifestTable("subsets.tsv"))
    {
    }
    std::vector<std::string> of(const std::string& set) const
    {
        for (const auto& row : sets_.rows) {
            if (standin::field(sets_, row, "setno") != set) continue;
            if (standin::field(sets_, row, "kind") == "read") {
                std::string header = standin::field(sets_, row, "elhd");
                if (header.empty()) header = standin::field(sets_, row, "name").substr(0, 4);
                return harray::testing::readStrings(setsFile_, header);
            }
            std::vector<std::string> names;
            for (const auto& e : elements_.rows)
                if (standin::field(elements_, e, "setno") == set) names.push_back(standin::field(elements_, e, "element"));
            return names;
        }
        ADD_FAILURE() << "no set " << set << " in the manifest";
        return {};
    }
    // The name of element 1 of a subset's small set: the one element of
    // the big set that a formula reaches through mapN(1).
    std::string firstOfSubset(int subset) const
    {
        for (const auto& row : subsets_.rows)
            if (standin::field(subsets_, row, "ssno") == std::to_string(subset)) {
                const auto names = of(standin::field(subsets_, row, "small"));
                EXPECT_FALSE(names.empty()) << "subset " << subset;
                return names.empty() ? std::string() : names.front();
            }
        ADD_FAILURE() << "no subset " << subset << " in the manifest";
        return {};
    }

private:
    std::string setsFile_;
    standin::TsvTable sets_, elements_, subsets_;
};

// Every element of `a` whose index in one of the given dimensions is not a
// written name is exactly +0: a formula that wrote a block at a wrong
// position, or a zero fill that missed one, shows here.  Returns how many
// elements lay outside.
std::int64_t expectZeroOutside(const std::string& what, const LabelledRealArray& a,
                               const std::vector<std::pair<int, std::set<std::string>>>& written)
{
    EXPECT_TRUE(a.readable) << what;
    if (!a.readable) return 0;
    std::vector<std::vector<bool>> inside(a.dims.size());
    for (std::size_t d = 0; d < a.dims.size(); ++d) inside[d].assign(static_cast<std::size_t>(a.dims[d]), true);
    for (const auto& [d, names] : written) {
        auto& flags = inside[static_cast<std::size_t>(d - 1)];
        for (std::size_t k = 0; k < flags.size(); ++k)
            flags[k] = names.count(a.elements[static_cast<std::size_t>(d - 1)].at(k)) > 0;
        for (const std::string& n : names) EXPECT_GT(a.position(d, n), 0) << what << ": no element " << n;
    }
    std::int64_t outside = 0;
    int reported = 0;
    std::vector<std::int32_t> index(a.dims.size(), 0);
    for (std::size_t at = 0; at < a.values.size(); ++at) {
        bool in = true;
        for (std::size_t d = 0; d < a.dims.size(); ++d) in = in && inside[d][static_cast<std::size_t>(index[d])];
        if (!in) {
            ++outside;
            const float v = a.values[at];
            if ((v != 0.0f || std::signbit(v)) && reported++ < 5) ADD_FAILURE() << what << " element " << at + 1 << " is " << v;
        }
        for (std::size_t d = 0; d < a.dims.size() && ++index[d] == a.dims[d]; ++d) index[d] = 0;
    }
    return outside;
}

// Which positions the formulas of drivers 5 to 8 write: the stage
// positions each summary reaches through mapN(1) (every stage of set 23 for
// INPUT and ENDW besides), and the row and column blocks of TREVAN_DS and
// TREVAN_DS2.  Everything else of these arrays stays 0.
void checkStructure(const std::function<LabelledRealArray(const std::string&)>& result, const SetNames& sets)
{
    const auto names = [&](std::initializer_list<int> subsets, bool stages) {
        std::set<std::string> out;
        for (const int s : subsets) out.insert(sets.firstOfSubset(s));
        if (stages)
            for (const std::string& n : sets.of("23")) out.insert(n);
        return out;
    };
    struct Summary {
        const char* name;
        const char* header;
        int stageDimension;
        std::set<std::string> stages;
    };
    const std::vector<Summary> summaries = {
        {"OUTPUT", "XOUT", 3, names({33}, false)},
        {"INPUT", "XINP", 3, names({33, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58}, true)},
        {"ENDW", "XEND", 4, names({33, 58}, true)},
        {"OUTPUT2", "XOU2", 3, names({71}, false)},
        {"INPUT2", "XIN2", 3, names({71, 72, 73}, false)},
        {"ENDW2", "XEN2", 4, names({71, 72, 73, 74}, false)},
    };
    std::int64_t outside = 0;
    for (const auto& s : summaries) outside += expectZeroOutside(s.name, result(s.header), {{s.stageDimension, s.stages}});
    const auto rows = names({59, 61, 62, 64, 66, 68}, false), columns = names({60, 69, 70}, false);
    EXPECT_EQ(rows.size(), 6u);
    outside += expectZeroOutside("TREVAN_DS", result("TREV"), {{1, rows}, {5, columns}});
    outside += expectZeroOutside("TREVAN_DS2", result("TDS2"), {{1, rows}, {5, columns}});
    // OUTPUT has one written stage of fifteen: the check is never empty.
    EXPECT_GT(outside, 0);
}

// The pieces appear in the run's output in this order.
void expectInOrder(const std::string& output, std::initializer_list<const char*> pieces)
{
    std::size_t at = 0;
    for (const char* piece : pieces) {
        at = output.find(piece, at);
        ASSERT_NE(at, std::string::npos) << piece << "\n" << output;
    }
}

TEST_F(OmbrelRun, MicroRunsToItsEndWithLogResultsAndDisplayAndLeavesItsInputsAlone)
{
    ASSERT_EQ(synthesise("micro").exitCode, 0);
    std::map<std::string, std::string> inputs;
    for (const char* f : {"ombrel.cmf", "sets.har", "basedata.har"}) inputs[f] = fileBytes(dir_ + "/" + f);
    const ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("(The program has completed without error.)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(Display file is 'ombrel.dis'.)"), std::string::npos) << r.output;
    for (const auto& [f, bytes] : inputs) EXPECT_EQ(fileBytes(dir_ + "/" + f), bytes) << f << " changed";
    EXPECT_NE(fileBytes(dir_ + "/ombrel.log").find("(The program has completed without error.)"), std::string::npos);
    // The three displays, and the 38 writes in the RESULTS file.
    const std::string display = fileBytes(dir_ + "/ombrel.dis");
    std::size_t displays = 0;
    for (std::size_t at = display.find("Display of"); at != std::string::npos; at = display.find("Display of", at + 1))
        ++displays;
    EXPECT_EQ(displays, 3u);
    for (const char* name : {"SUFFICIENCY", "RTO", "OTP"})
        EXPECT_NE(display.find(std::string("'") + name + "("), std::string::npos) << name;
    const auto contents = harray::testing::readHeaderArrayContents(dir_ + "/results.har");
    ASSERT_TRUE(contents.readable);
    for (const char* h : {"GDPE", "VDM_", "CURR", "NVGA", "RTF_", "RTF2", "TREV", "TDS2"})
        EXPECT_TRUE(contents.has(h)) << h;
    // Nothing of the run's own work files is left behind.
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(inputs.count(name) || name == "ombrel.log" || name == "ombrel.log.lock" || name == "ombrel.dis" || name == "results.har" || name == "ombrel.cmf.lock" ||
                    name == ".stdin")
            << name << " left behind";
    }
}

// The ordinary run selects every formula: with all activity echoed, the
// statement pass announces each of the 171 formulas once, in the model's
// order.
TEST_F(OmbrelRun, EveryFormulaIsCarriedOut)
{
    ASSERT_EQ(synthesise("micro").exitCode, 0);
    std::ofstream(dir_ + "/ombrel.cmf", std::ios::app) << "eaa = yes ;\n";
    const ProcessResult r = run();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const standin::TsvTable bcbc = manifestTable("bcbc.tsv");
    std::vector<std::string> expected;
    for (const auto& row : bcbc.rows)
        if (standin::field(bcbc, row, "kind") == "fm") expected.push_back(standin::field(bcbc, row, "ref"));
    ASSERT_EQ(expected.size(), 171u);
    EXPECT_EQ(driver::testing::formulasOfStatementPass(r.output), expected) << r.output;
}

// The run's work files with the names they are given: the compiled extra
// statements after the Command file, the parked element names and the
// check's messages under temporary names.
std::vector<std::string> workFilesLeft(const std::string& dir)
{
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".exs" || ext == ".el2" || ext == ".inx" || e.path().filename().string().starts_with("zvx"))
            left.push_back(e.path().filename().string());
    }
    return left;
}

// A run stopped by an error in an extra statement of the Command file ends
// with the run's closing like any other: the compiled extra statements and
// the parked element names go with it, so that failed runs do not pile up
// work files in the user's directory.
TEST_F(OmbrelRun, ARunStoppedByAnExtraStatementLeavesNoWorkFiles)
{
    ASSERT_EQ(synthesise("micro").exitCode, 0);
    std::ofstream(dir_ + "/ombrel.cmf", std::ios::app) << "xwrite NO_SUCH to file RESULTS header \"XNOS\" ;\n";
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const ProcessResult r = run();
        EXPECT_EQ(r.exitCode, 1) << r.output;
        expectInOrder(r.output, {"  (E-Errors found in \"extra\" statements on Command file)",
                                  "(The program terminated with an error.)"});
        EXPECT_EQ(workFilesLeft(dir_), std::vector<std::string>{}) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir_ + "/results.har"));
}

// The identities on each data base: two seeds, one with no own-region
// trade and idle capital-goods endowments, the dyadic one, and one without
// margin goods (every coefficient over them has no elements to read,
// write or show).
TEST_F(OmbrelRun, AccountingIdentitiesHoldOnTheResults)
{
    struct Variant {
        const char* name;
        double tolerance;
    };
    for (const Variant v : {Variant{"micro", 1e-5}, Variant{"micro-seed2", 1e-5}, Variant{"level2", 1e-5},
                            Variant{"dyadic", 0.0}, Variant{"empty-mrg", 1e-5}}) {
        SCOPED_TRACE(v.name);
        ASSERT_EQ(synthesise(v.name).exitCode, 0);
        const ProcessResult r = run();
        ASSERT_EQ(r.exitCode, 0) << r.output;
        checkAccounts([&](const std::string& h) { return result(h); }, [&](const std::string& h) { return data(h); },
                      v.tolerance);
    }
}

TEST_F(OmbrelRun, SummariesTelescopeSharesSumToOneAndOnlyWrittenPositionsHoldValues)
{
    // Seven endowments give TREVAN_DS rows outside its six blocks.
    const std::vector<std::string> none, sevenEndowments = {"--fac", "7"};
    for (const auto& [variant, sizes] : {std::pair{"micro", none}, std::pair{"micro-seed2", none},
                                         std::pair{"level2", none}, std::pair{"dyadic", none},
                                         std::pair{"micro", sevenEndowments}}) {
        SCOPED_TRACE(std::string(variant) + (sizes.empty() ? "" : " with seven endowments"));
        ASSERT_EQ(synthesise(variant, sizes).exitCode, 0);
        addSummaryWrites(dir_ + "/ombrel.cmf");
        const ProcessResult r = run();
        ASSERT_EQ(r.exitCode, 0) << r.output;
        checkSummaries([&](const std::string& h) { return result(h); }, [&](const std::string& h) { return data(h); },
                       1e-5);
        checkStructure([&](const std::string& h) { return result(h); }, SetNames(dir_ + "/sets.har"));
        if (!sizes.empty()) {
            EXPECT_EQ(result("TREV").dims[0], 9);
        }
    }
}

// The shipped example run as scripts/run-example.sh runs it: in a fresh
// copy, so the shipped files stay as they are.
TEST_F(OmbrelRun, ShippedExampleRunsInAFreshCopyAndItsResultsBalance)
{
    dir_ = tempPath("example-ombrel");
    fs::copy(ZV_OMBREL_EXAMPLE, dir_, fs::copy_options::recursive);
    std::map<std::string, std::string> shipped;
    for (const auto& e : fs::directory_iterator(ZV_OMBREL_EXAMPLE))
        shipped[e.path().filename().string()] = fileBytes(e.path().string());
    EXPECT_NE(shipped["ombrel.cmf"].find("check-on-read all = yes ;"), std::string::npos);
    const ProcessResult r = run();
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* f : {"ombrel.log", "ombrel.dis", "results.har"}) EXPECT_TRUE(fs::exists(dir_ + "/" + f)) << f;
    checkAccounts([&](const std::string& h) { return result(h); }, [&](const std::string& h) { return data(h); },
                  1e-5);
    for (const auto& [name, bytes] : shipped) {
        EXPECT_EQ(fileBytes(std::string(ZV_OMBREL_EXAMPLE) + "/" + name), bytes) << name;
        EXPECT_EQ(fileBytes(dir_ + "/" + name), bytes) << name << " changed by the run";
    }
}

// A copy of the program with its Auxiliary files in <dir>/program: from a
// manifest (written by axwrite), or given.
std::string programCopy(const std::string& dir)
{
    const std::string program = dir + "/program";
    fs::create_directories(program);
    fs::copy_file(ZV_OMBREL, program + "/ombrel", fs::copy_options::overwrite_existing);
    return program;
}

// A model whose set 16 has four elements where OUTDISP has room for three:
// the run stops at OUTDISP's declaration with an internal error, before
// any routine could write past the array.
TEST_F(OmbrelRun, AStrideSetOfAnotherSizeStopsAtTheDeclaration)
{
    ASSERT_EQ(synthesise("micro").exitCode, 0);
    const std::string manifest = tempPath("manifest16");
    fs::copy(ZV_OMBREL_MANIFEST, manifest, fs::copy_options::recursive);
    {
        std::ifstream in(manifest + "/sets.tsv");
        std::stringstream text;
        text << in.rdbuf();
        std::string sets = text.str();
        const std::string row = "\n16\tOUTCAT\tDispositions of output\tfixed\t3\t";
        const auto at = sets.find(row);
        ASSERT_NE(at, std::string::npos);
        sets.replace(at, row.size(), "\n16\tOUTCAT\tDispositions of output\tfixed\t4\t");
        std::ofstream(manifest + "/sets.tsv") << sets;
        std::ofstream(manifest + "/elements.tsv", std::ios::app) << "16\tother\tinvented:I1\n";
    }
    const std::string program = programCopy(tempPath("stride"));
    services::testing::ProcessStart ax;
    ax.program = ZV_AXWRITE;
    ax.args = {"--program", "ombrel", "--manifest", manifest, "--out", program};
    ax.directory = program;
    ASSERT_EQ(runProcess(ax).exitCode, 0);
    services::testing::ProcessStart start;
    start.program = program + "/ombrel";
    start.args = {"-cmf", "ombrel.cmf"};
    start.directory = dir_;
    const ProcessResult r = runProcess(start);
    EXPECT_EQ(r.exitCode, 4) << r.output;
    const auto message = r.output.find("(E-Set 16 size differs from extent 3 of OUTDISP)");
    ASSERT_NE(message, std::string::npos) << r.output;
    const auto trace = r.output.find("(ERROR RETURN FROM ROUTINE: SSAL1C    )");
    EXPECT_LT(trace, message);
    EXPECT_NE(r.output.find("(ERROR RETURN FROM ROUTINE: M00001)", message), std::string::npos);
}

// Another program's Auxiliary files under ombrel's names are refused.
TEST_F(OmbrelRun, AnotherProgramsAuxiliaryFilesAreRefused)
{
    ASSERT_EQ(synthesise("micro").exitCode, 0);
    const std::string program = programCopy(tempPath("other"));
    const std::string darnish = fs::path(ZV_DARNISH_PROGRAM).parent_path().string() + "/darnish";
    fs::copy_file(darnish + ".axs", program + "/ombrel.axs");
    fs::copy_file(darnish + ".axt", program + "/ombrel.axt");
    services::testing::ProcessStart start;
    start.program = program + "/ombrel";
    start.args = {"-cmf", "ombrel.cmf"};
    start.directory = dir_;
    const ProcessResult r = runProcess(start);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("(E-PG date problem)"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ + "/results.har"));
}

// A margin supply below its bound (range-fail) under "range test initial
// values = yes": the range check at the end of driver 8 fails, the pass
// finishes with all its writes, and the run stops with exit code 1.
TEST_F(OmbrelRun, RangeCheckFailureFinishesThePassThenStops)
{
    ASSERT_EQ(synthesise("range-fail").exitCode, 0);
    std::ofstream(dir_ + "/ombrel.cmf", std::ios::app) << "range test initial values = yes ;\n";
    const ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 1) << r.output;
    expectInOrder(r.output, {" (Checking that values of 'VST' are in the required range.)",
                              " %% Test that initial values of VST GE 0.0 fails since",
                              " Values of at least one coefficient are not in the required range.",
                              "  (ERROR RETURN FROM ROUTINE: PQPROG)", "  (E-Coeff out of range)",
                              "(The program terminated with an error.)"});
    EXPECT_EQ(r.output.find("completed without error"), std::string::npos);
    // Every write of the pass was done, the last three after the rates
    // included, and the results are kept whole under the failed run's
    // name, which the run lists.
    EXPECT_NE(r.output.find("is kept as 'results.har.failed'.)"), std::string::npos) << r.output;
    const auto contents = harray::testing::readHeaderArrayContents(dir_ + "/results.har.failed");
    ASSERT_TRUE(contents.readable);
    for (const char* h : {"GDPE", "RTF2", "TREV", "TDS2"}) EXPECT_TRUE(contents.has(h)) << h;
    EXPECT_EQ(workFilesLeft(dir_), std::vector<std::string>{});
}

// A data base holding a value that is not a finite number: the read that
// meets it stops the run as a user's error, naming the file, the header
// and the element, before the value can reach a formula.  The first real
// array read holds the NaN as its first value, +Inf as its last.
TEST_F(OmbrelRun, AValueThatIsNotAFiniteNumberStopsItsRead)
{
    const struct {
        const char* variant;
        const char* element;
        const char* value;
    } cases[] = {{"nan", "EVOA(fac01,reg01)", "NaN"}, {"inf", "EVOA(fac04,reg05)", "Infinity"}};
    for (const auto& [variant, element, value] : cases) {
        SCOPED_TRACE(variant);
        ASSERT_EQ(synthesise(variant).exitCode, 0);
        const ProcessResult r = run();
        EXPECT_EQ(r.exitCode, 1) << r.output;
        expectInOrder(r.output, {(std::string(" %% The value of ") + element + " read from header 'EVOA'").c_str(),
                                  "    of file 'basedata.har'",
                                  (std::string("    is ") + value + ", which is not a finite number.").c_str(),
                                  "  (ERROR RETURN FROM ROUTINE: PQGR7C)", "  (E-Value read is not a finite number)",
                                  "  (ERROR RETURN FROM ROUTINE: PQPROG)", "(The program terminated with an error.)"});
        EXPECT_EQ(r.output.find("completed without error"), std::string::npos);
    }
}

// An empty set 25 (read from the sets file) leaves every OTP divisor
// zero: OTP stops at its first zero over zero, i = 1 and r = 1, with the
// report naming i's set (6) and r's (33), the two sums of the division as
// the statement's token records give them, and the trace through driver 5.
TEST_F(OmbrelRun, EmptySet25StopsOtpAtTheFirstZeroOverZero)
{
    ASSERT_EQ(synthesise("empty-INDS").exitCode, 0);
    const ProcessResult r = run();
    EXPECT_EQ(r.exitCode, 1) << r.output;
    expectInOrder(r.output, {"    Arithmetic error report", " %% Error doing formula for coefficient \"OTP\",",
                              "    at line 872 in the ZQD file.", "    Division of zero by zero when this is not allowed.",
                              "    (There are 2 active indices)",
                              "    index \"i\" from set \"FAC\", value \"fac01\" (element 1)",
                              "    index \"r\" from set \"REGS\", value \"reg01\" (element 1)",
                              "    Expression for numerator is:", "      SUM(j,INDS,EVFB(i,j,r) - EVFSTG(i,j,r,",
                              "    Expression for the denominator is:", "      SUM(j,INDS,VOM(j,r))",
                              "    Expression being evaluated is:", "OTP(i,r) = SUM(j,INDS,",
                              "    End of arithmetic error report", "  (ERROR RETURN FROM ROUTINE: PQIER)",
                              "  (E-Unexpected division of zero by zero)", "  (ERROR RETURN FROM ROUTINE: S00089)",
                              "  (ERROR RETURN FROM ROUTINE: M00005)", "  (ERROR RETURN FROM ROUTINE: PQPROG)",
                              "(The program terminated with an error.)"});
    EXPECT_EQ(r.output.find("completed without error"), std::string::npos);
    EXPECT_EQ(workFilesLeft(dir_), std::vector<std::string>{});
}

}  // namespace
