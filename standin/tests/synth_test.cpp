// synthdb: the set design, the balanced core, the files it writes for a
// program's manifest, the check that reads them back, and the variants.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axwrite.hpp"
#include "standin/synth.hpp"
#include "standin/synthcore.hpp"
#include "standin/tests/support/synth_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;
using namespace standin;
using standin::testing::fileBytes;

const std::string kCore = std::string(ZV_MANIFEST_DIR) + "/toy-core";

// FNV-1a, 64 bits: a checksum that is the same on every machine.
std::uint64_t checksum(const std::string& bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char ch : bytes) h = (h ^ ch) * 0x100000001b3ull;
    return h;
}

// The arrays of `variant` whose values differ from those of `base`.
std::vector<std::string> differingArrays(const std::map<std::string, std::vector<double>>& base,
                                         const std::map<std::string, std::vector<double>>& variant)
{
    std::vector<std::string> names;
    for (const auto& [name, values] : base)
        if (variant.at(name) != values) names.push_back(name);
    return names;
}

class Synth : public standin::testing::SynthFixture {
protected:
    SynthOptions options(const std::string& variant, const std::string& sub = "out")
    {
        return optionsFor("toycore", kCore, variant, sub);
    }
    std::vector<std::string> files(const std::string& dir)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A run that fails with the message given and leaves no file.
    void expectRefused(const SynthOptions& o, const std::string& message)
    {
        std::vector<std::string> lines;
        ErrMsg err;
        synthdb(o, lines, err);
        EXPECT_EQ(err.trimmed(), message);
        EXPECT_TRUE(files(o.out).empty());
    }
    // A copy of the manifest folder `from` as the fresh folder `name` of the
    // test, the first `old` of `file` replaced; false when `old` is not there.
    [[nodiscard]] bool editedCopy(const std::string& from, const std::string& name, const std::string& file,
                                  const std::string& old, const std::string& replacement)
    {
        const std::string dir = tempPath(name);
        fs::remove_all(dir);
        fs::copy(from, dir);
        std::string text = fileBytes(dir + "/" + file);
        const auto at = text.find(old);
        if (at == std::string::npos) return false;
        text.replace(at, old.size(), replacement);
        std::ofstream(dir + "/" + file, std::ios::binary) << text;
        return true;
    }
    // The arrays of a variant as read back, by coefficient.
    std::map<std::string, std::vector<double>> written(const std::string& variant, ErrMsg& err)
    {
        return written(options(variant, "v-" + variant), err);
    }
    std::map<std::string, std::vector<double>> written(const SynthOptions& o, ErrMsg& err)
    {
        std::vector<std::string> lines;
        synthdb(o, lines, err);
        std::map<std::string, std::vector<double>> values;
        if (err.isError()) return values;
        synthCheck(o, lines, err, &values);
        return values;
    }
};

// ---- Generator and set design ------------------------------------------------

TEST(SynthGenerator, RangesAreCoveredAndKeptAndSeedsDiffer)
{
    struct Case {
        std::int64_t lo, hi;
    };
    for (const Case c : {Case{0, 1}, Case{1, 9}, Case{-3, 3}, Case{5, 5}}) {
        Xorshift64 rng(7);
        std::set<std::int64_t> seen;
        for (int k = 0; k < 2000; ++k) {
            const auto x = rng.range(c.lo, c.hi);
            ASSERT_GE(x, c.lo);
            ASSERT_LE(x, c.hi);
            seen.insert(x);
        }
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), c.hi - c.lo + 1);
    }
    Xorshift64 a(1), b(1), c(2);
    const auto a1 = a.next();
    EXPECT_EQ(a1, b.next());
    EXPECT_NE(a1, c.next());
    for (int k = 0; k < 1000; ++k) {
        const double u = a.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(SynthSets, MicroDesignHasDistinctSizesAndNoIdentityMappings)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why)) << why;
    const std::map<std::string, std::int32_t> sizes{{"REG", 5}, {"GRP", 2}, {"TRD", 7}, {"MRG", 3}, {"CGD", 1},
                                                    {"FAC", 4}, {"IND", 8}, {"DEM", 11}, {"ALLC", 12}};
    for (const auto& [role, n] : sizes) EXPECT_EQ(d.size(role), n) << role;
    const std::vector<std::string> coreRoles{"REG", "GRP", "TRD", "MRG", "CGD", "FAC", "IND", "DEM", "ALLC"};
    EXPECT_TRUE(sizeCollisions(d, coreRoles).empty());
    // The capital-goods sector is the fourth sector; the traded goods keep their order around it.
    EXPECT_EQ(d.elements["IND"][3], "cgds");
    EXPECT_EQ(d.trdInInd, (std::vector<std::int32_t>{0, 1, 2, 4, 5, 6, 7}));
    // Subsets are scattered, never the first elements.
    EXPECT_EQ(d.elements["MRG"], (std::vector<std::string>{"trd02", "trd04", "trd07"}));
    EXPECT_EQ(d.elements["GRP"], (std::vector<std::string>{"reg02", "reg05"}));
    // Unions interleave their parts.
    EXPECT_EQ(std::vector<std::string>(d.elements["DEM"].begin(), d.elements["DEM"].begin() + 4),
              (std::vector<std::string>{"fac01", "trd01", "fac02", "trd02"}));
    EXPECT_EQ(d.elements["ALLC"][4], "cgds");

    // Scaling moves only the data-sized sets; equal sizes that meet are named.
    ASSERT_TRUE(designSets(SynthSizes{20, 20, 3, 5}, d, why));
    EXPECT_EQ(d.size("GRP"), 2);
    EXPECT_EQ(d.size("CGD"), 1);
    EXPECT_EQ(sizeCollisions(d, coreRoles), (std::vector<std::string>{"REG=TRD (20)"}));
    EXPECT_EQ(d.elements["REG"][19], "reg20");

    struct Bad {
        SynthSizes sizes;
        const char* why;
    };
    for (const Bad& b : {Bad{{1, 7, 3, 4}, "REG needs at least 2 regions"}, Bad{{5, 7, 7, 4}, "MRG must be smaller than TRD"},
                         Bad{{5, 7, 3, 0}, "TRD and FAC need at least one element"},
                         Bad{{999, 999, 3, 8}, "sizes too large: MTAX would hold more than 33554432 values"}}) {
        EXPECT_FALSE(designSets(b.sizes, d, why));
        EXPECT_EQ(why, b.why);
    }
}

// FAC parts, commodity and sector groups keep their micro pattern as the sets
// grow; pickers name distinct, increasing stages.
TEST(SynthSets, PartsGroupsAndPickers)
{
    struct Case {
        SynthSizes sizes;
        std::vector<std::int32_t> parts;   // sizes of FACP1..FACP4
        std::vector<std::int32_t> trdg;    // sizes of TRDG2..TRDG6
        std::vector<std::int32_t> indg;    // sizes of INDG2..INDG6
    };
    for (const Case& c : {Case{SynthSizes{}, {1, 1, 1, 1}, {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
                          Case{SynthSizes{5, 14, 3, 9}, {3, 2, 2, 2}, {4, 6, 8, 10, 12}, {3, 5, 7, 9, 11}},
                          Case{SynthSizes{3, 4, 3, 3}, {1, 1, 1, 0}, {1, 2, 2, 3, 4}, {1, 2, 2, 3, 4}}}) {
        SCOPED_TRACE(std::to_string(c.sizes.trd) + "," + std::to_string(c.sizes.fac));
        SetDesign d;
        std::string why;
        ASSERT_TRUE(designSets(c.sizes, d, why)) << why;
        // The parts partition FAC: every endowment in exactly one part, dealt in turn.
        std::vector<std::string> dealt;
        for (std::int32_t k = 1; k <= kFacParts; ++k) {
            const auto& part = d.elements["FACP" + std::to_string(k)];
            EXPECT_EQ(static_cast<std::int32_t>(part.size()), c.parts[static_cast<std::size_t>(k - 1)]) << k;
            if (!part.empty()) {
                EXPECT_EQ(part[0], d.elements["FAC"][static_cast<std::size_t>(k - 1)]);
            }
            dealt.insert(dealt.end(), part.begin(), part.end());
        }
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(dealt, d.elements["FAC"]);
        // Groups are subsets in order, of the sizes given; at micro size never the first elements.
        for (std::int32_t n = kSmallestGroup; n <= kLargestGroup; ++n) {
            for (const auto& [role, of, want] : {std::tuple{"TRDG", "TRD", c.trdg}, std::tuple{"INDG", "IND", c.indg}}) {
                const auto& g = d.elements[role + std::to_string(n)];
                const auto& all = d.elements[of];
                EXPECT_EQ(static_cast<std::int32_t>(g.size()), want[static_cast<std::size_t>(n - kSmallestGroup)])
                    << role << n;
                EXPECT_TRUE(std::includes(all.begin(), all.end(), g.begin(), g.end(),
                                          [&](const std::string& a, const std::string& b) {
                                              return std::find(all.begin(), all.end(), a) <
                                                     std::find(all.begin(), all.end(), b);
                                          }))
                    << role << n;
                if (c.sizes.trd == SynthSizes{}.trd) {
                    EXPECT_NE(g, std::vector<std::string>(all.begin(), all.begin() + n)) << role << n;
                }
            }
        }
    }
    // Groups of one micro design differ pairwise in size within each kind.
    SetDesign micro;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, micro, why));
    EXPECT_TRUE(sizeCollisions(micro, {"TRDG2", "TRDG3", "TRDG4", "TRDG5", "TRDG6"}).empty());
    EXPECT_EQ(sizeCollisions(micro, {"MRG", "INDG3", "FACP1", "CGD"}), std::vector<std::string>{"INDG3=MRG (3)"});
    // The twelve sector groups: subsets of IND in its order, 2 to 6 sectors
    // each, no two alike, at micro size and twice it.
    for (const SynthSizes& sizes : {SynthSizes{}, SynthSizes{5, 15, 3, 4}}) {
        SetDesign d;
        ASSERT_TRUE(designSets(sizes, d, why)) << why;
        const auto& ind = d.elements["IND"];
        std::set<std::vector<std::string>> seen;
        for (std::int32_t k = 1; k <= kSectorGroups; ++k) {
            const auto& g = d.elements["SECG" + std::to_string(k)];
            const std::size_t scale = ind.size() / 8;
            EXPECT_GE(g.size(), 2 * scale) << k;
            EXPECT_LE(g.size(), 6 * scale) << k;
            EXPECT_TRUE(std::is_sorted(g.begin(), g.end(), [&](const std::string& a, const std::string& b) {
                return std::find(ind.begin(), ind.end(), a) < std::find(ind.begin(), ind.end(), b);
            })) << k;
            EXPECT_TRUE(seen.insert(g).second) << "SECG" << k << " repeats another group";
        }
    }

    struct Picks {
        std::int32_t pickers, stages;
        std::vector<std::int32_t> at;
    };
    for (const Picks& p : {Picks{1, 3, {2}}, Picks{2, 3, {0, 2}}, Picks{3, 3, {0, 1, 2}}, Picks{3, 10, {2, 5, 9}},
                           Picks{8, 10, {0, 1, 2, 4, 5, 6, 7, 9}}, Picks{4, 3, {}}, Picks{0, 3, {}}}) {
        EXPECT_EQ(pickerPositions(p.pickers, p.stages), p.at) << p.pickers << " of " << p.stages;
    }
}

// The shock-table rows and the unions of roles, at micro size: each role's
// size and names; a union with an unknown part or a name in two parts is no role.
TEST(SynthSets, TableRowRolesAndUnions)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why)) << why;
    const std::vector<std::string> rows{"shk_int", "shk_potax", "shk_out", "shk_land", "shk_unsk", "shk_skill"};
    std::vector<std::string> facAndRows = d.elements["FAC"];
    facAndRows.insert(facAndRows.end(), rows.begin(), rows.end());
    std::vector<std::string> capAndRows{"fac02"};
    capAndRows.insert(capAndRows.end(), rows.begin(), rows.end());
    struct Case {
        const char* role;
        bool known;
        std::vector<std::string> names;
    };
    for (const Case& c : {Case{"SHKROW", true, rows}, Case{"SHKROW:INT", true, {"shk_int"}},
                          Case{"SHKROW:OUT", true, {"shk_out"}}, Case{"SHKROW:POTAX", true, {"shk_potax"}},
                          Case{"SHKROW:LAND", true, {"shk_land"}}, Case{"SHKROW:UNSK", true, {"shk_unsk"}},
                          Case{"SHKROW:SKILL", true, {"shk_skill"}}, Case{"FAC+SHKROW", true, facAndRows},
                          Case{"FACP2+SHKROW", true, capAndRows},
                          Case{"FAC+SHKROW:INT", true, {"fac01", "fac02", "fac03", "fac04", "shk_int"}},
                          Case{"REG", true, d.elements["REG"]}, Case{"SHKROW:XYZ", false, {}},
                          Case{"TROW", true, {"trow_out", "trow_inp"}}, Case{"TROW:INP", true, {"trow_inp"}},
                          Case{"FAC+TROW", true, {"fac01", "fac02", "fac03", "fac04", "trow_out", "trow_inp"}},
                          Case{"TROW+SHKROW:OUT", true, {"trow_out", "trow_inp", "shk_out"}},
                          Case{"FAC+XYZ", false, {}}, Case{"FAC+FACP1", false, {}}, Case{"FAC+", false, {}}}) {
        std::vector<std::string> names;
        EXPECT_EQ(roleElements(d, c.role, names), c.known) << c.role;
        if (c.known) {
            EXPECT_EQ(names, c.names) << c.role;
        }
    }
    // The rows stay six whatever the data size; the union grows with FAC only.
    ASSERT_TRUE(designSets(SynthSizes{20, 20, 3, 9}, d, why)) << why;
    std::vector<std::string> names;
    ASSERT_TRUE(roleElements(d, "FAC+SHKROW", names));
    EXPECT_EQ(names.size(), 15u);
    EXPECT_EQ(d.size("SHKROW"), 6);
}

// darnish's formulas read one row of a shock table each, through a
// singleton subset (mapN(1) in the formula): the row each reads is named
// for what that formula computes, so that a report or a result that shows
// the row's name shows the right one.
TEST(SynthSets, DarnishShockRowsAreNamedForTheFormulasThatReadThem)
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/darnish", m, err);
    ASSERT_OK(err);
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why)) << why;
    const std::map<std::string, std::string> rowOf{
        {"SHK_INT", "shk_int"},  {"SHK_INTER", "shk_int"}, {"POSCT", "shk_potax"}, {"SHK_OUT", "shk_out"},
        {"SHK_LAND", "shk_land"}, {"SHK_UNSK", "shk_unsk"}, {"SHK_SKILD", "shk_skill"}};
    std::set<std::string> seen;
    for (const StatementRow& st : m.statements) {
        const auto want = rowOf.find(st.ref);
        if (want == rowOf.end() || st.formula.find("(1)") == std::string::npos) continue;
        SCOPED_TRACE(st.formula);
        // The singleton subset of the row: "mapN(1)".
        const auto one = st.formula.find("(1)");
        auto start = st.formula.rfind("map", one);
        ASSERT_NE(start, std::string::npos);
        const std::int32_t ssno = std::stoi(st.formula.substr(start + 3, one - start - 3));
        const auto subset = std::find_if(m.subsets.begin(), m.subsets.end(),
                                         [&](const SubsetRow& r) { return r.ssno == ssno; });
        ASSERT_NE(subset, m.subsets.end());
        const auto small = std::find_if(m.sets.begin(), m.sets.end(),
                                        [&](const SetRow& r) { return r.setno == subset->small; });
        ASSERT_NE(small, m.sets.end());
        std::vector<std::string> names;
        ASSERT_TRUE(roleElements(d, small->role, names)) << small->role;
        EXPECT_EQ(names, std::vector<std::string>{want->second}) << st.ref << " reads set " << small->name;
        seen.insert(st.ref);
    }
    EXPECT_EQ(seen.size(), rowOf.size());
}

// ---- The core -------------------------------------------------------------

// Float mode draws whole multiples of 2^-20, so every product in a draw and
// every later sum is exact in double: no machine can round them otherwise
// (a fused multiply-add gives the same bytes), and the identities hold
// exactly before the values are stored in single precision.
TEST(SynthCore, FloatDrawsAreExactDyadicsAndBalanceExactly)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why));
    for (const bool level2 : {false, true}) {
        Core<std::int64_t> ints;
        Core<double> reals;
        ErrMsg err;
        makeCore(d, CoreOptions{7, true, level2, false, {}}, ints, reals, err);
        ASSERT_OK(err);
        for (const char* name : {"VXMD", "VTMFSD", "VDFM", "VFM", "XTAX", "VIFA", "VDEP"})
            for (double x : reals[name].v) {
                const double scaled = x * 0x1.0p20;
                ASSERT_EQ(scaled, std::floor(scaled)) << name << " " << x;
            }
        std::vector<std::string> failures;
        std::int32_t checked = 0;
        checkCoreIdentities(d, reals, 0.0, failures, checked);
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(checked, 17);
    }
}

// Every identity holds exactly in integer mode, for several seeds and both levels.
TEST(SynthCore, IdentitiesHoldExactlyAndEachDisturbanceIsSeen)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why));
    for (const CoreOptions& opt : {CoreOptions{1, false, false, false, {}}, CoreOptions{2, false, false, false, {}},
                                   CoreOptions{3, false, false, false, {}}, CoreOptions{4, false, true, false, {}},
                                   CoreOptions{5, false, false, true, {}}, CoreOptions{6, false, true, false, {true, true}}}) {
        SCOPED_TRACE(opt.seed);
        Core<std::int64_t> ints;
        Core<double> reals;
        ErrMsg err;
        makeCore(d, opt, ints, reals, err);
        ASSERT_OK(err);
        Core<double> core;
        for (const auto& [name, a] : ints)
            core[name] = CoreArray<double>{a.roles, a.dims, std::vector<double>(a.v.begin(), a.v.end())};
        std::vector<std::string> failures;
        std::int32_t checked = 0;
        checkCoreIdentities(d, core, 0.0, failures, checked, opt.demands);
        EXPECT_TRUE(failures.empty()) << failures.front();
        EXPECT_EQ(checked, opt.demands.taxedProduction ? 18 : 17);
        // Investment untaxed where the demands say so, and only there.
        std::int32_t untaxed = 0;
        for (std::int32_t r = 0; r < d.size("REG"); ++r) untaxed += ints["PTAX"](d.cgdInInd, r) == 0;
        if (opt.demands.untaxedInvestment) {
            EXPECT_EQ(untaxed, d.size("REG"));
        } else if (!opt.noTaxes && !opt.level2) {
            EXPECT_LT(untaxed, d.size("REG"));
        }
        // Saving and investment exceed depreciation everywhere.
        for (std::int32_t r = 0; r < d.size("REG"); ++r) {
            EXPECT_GT(ints["SAVE"](r), ints["VDEP"](r) + 1);
            EXPECT_GT(ints["REGINV"](r), ints["VDEP"](r) + 1);
        }
        if (opt.noTaxes) {
            EXPECT_EQ(ints["TAX"](0), 0);
        }

        // One value moved by one breaks the identities that hold it.
        struct Disturb {
            const char* array;
            const char* identity;
        };
        for (const Disturb& x : {Disturb{"VDPM", "domestic clearing (trd01,reg01)"}, Disturb{"VST", "margins (trd02)"},
                                 Disturb{"VIPM", "import clearing (trd01,reg01)"}, Disturb{"PTAX", "VOM (trd01,reg01)"},
                                 Disturb{"SAVE", "income (reg01)"},
                                 Disturb{"VIMS", "GDP by expenditure = GDP by income (reg01)"},
                                 Disturb{"VDEP", "saving - net investment = exports - imports (reg01)"}}) {
            Core<double> bad = core;
            bad[x.array].v[0] += 1;
            failures.clear();
            checkCoreIdentities(d, bad, 0.0, failures, checked);
            EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                                    [&](const std::string& f) { return f.starts_with(x.identity); }))
                << x.array;
        }
    }
}

// Values read back in single precision carry errors relative to each
// value.  Where an identity's sides are small differences of large sums
// (net exports from gross trade), the float check takes its tolerance
// against the operands, not against what is left of them: a large trade
// flow in both directions, whose rounding moves one value by 2 parts in a
// million, still balances; an error of a part in a thousand still does not.
TEST(SynthCore, FloatToleranceIsTakenAgainstTheOperandsOfADifference)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why));
    Core<std::int64_t> ints;
    Core<double> reals;
    ErrMsg err;
    makeCore(d, CoreOptions{1, false, false, false, {}}, ints, reals, err);
    ASSERT_OK(err);
    Core<double> core;
    for (const auto& [name, a] : ints)
        core[name] = CoreArray<double>{a.roles, a.dims, std::vector<double>(a.v.begin(), a.v.end())};
    // Exports of good 1 from region 1 to region 2, and its imports from
    // region 2 into region 1, both grow by X: the net is unchanged.
    const double x = 1e6;
    core["VXWD"](0, 0, 1) += x;
    core["VIWS"](0, 1, 0) += x;
    const char* const differences[] = {"trade balance (reg01)", "saving - net investment = exports - imports (reg01)"};
    for (const auto& [error, balances] : {std::pair{2e-6 * x, true}, std::pair{1e-3 * x, false}}) {
        SCOPED_TRACE(error);
        Core<double> read = core;
        read["VXWD"](0, 0, 1) += error;
        std::vector<std::string> failures;
        std::int32_t checked = 0;
        checkCoreIdentities(d, read, 1e-5, failures, checked);
        for (const char* identity : differences) {
            const bool failed = std::any_of(failures.begin(), failures.end(),
                                            [&](const std::string& f) { return f.starts_with(identity); });
            EXPECT_EQ(failed, !balances) << identity;
        }
    }
}

// A program that divides by a region's taxes on production cannot take a
// core without taxes: the generator's own check refuses it.
TEST(SynthCore, TaxedProductionIsDemandedOfTheCore)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why));
    Core<std::int64_t> ints;
    Core<double> reals;
    ErrMsg err;
    makeCore(d, CoreOptions{5, false, false, true, {false, true}}, ints, reals, err);
    EXPECT_EQ(err.trimmed(), "E-Core out of balance: no tax on production (reg01)");
    CoreDemands demands;
    EXPECT_TRUE(parseCoreDemands("untaxed-investment,taxed-production", demands, why));
    EXPECT_TRUE(demands.untaxedInvestment && demands.taxedProduction);
    EXPECT_TRUE(parseCoreDemands("", demands, why));
    EXPECT_FALSE(demands.untaxedInvestment || demands.taxedProduction);
    EXPECT_FALSE(parseCoreDemands("untaxed-investment,cheap", demands, why));
    EXPECT_EQ(why, "\"cheap\" is no demand");
}

TEST(SynthCore, LevelOneIsStrictlyPositiveAndLevelTwoHasItsZeros)
{
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why));
    for (bool level2 : {false, true}) {
        Core<std::int64_t> ints;
        Core<double> reals;
        ErrMsg err;
        makeCore(d, CoreOptions{1, false, level2, false, {}}, ints, reals, err);
        ASSERT_OK(err);
        const auto& vxmd = ints["VXMD"];
        const auto& vfm = ints["VFM"];
        std::int64_t ownTrade = 0, cgdEndowments = 0, zeroTaxes = 0;
        for (std::int32_t r = 0; r < d.size("REG"); ++r) {
            for (std::int32_t i = 0; i < d.size("TRD"); ++i) ownTrade += vxmd(i, r, r);
            for (std::int32_t e = 0; e < d.size("FAC"); ++e) cgdEndowments += vfm(e, d.cgdInInd, r);
            for (std::int32_t j = 0; j < d.size("IND"); ++j) zeroTaxes += ints["PTAX"](j, r) == 0;
        }
        for (const char* flow : {"VDFM", "VIFM", "VDPM", "VIPM", "VDGM", "VIGM", "VOM", "VST"}) {
            const auto& v = ints[flow].v;
            EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](std::int64_t x) { return x > 0; })) << flow;
        }
        if (level2) {
            EXPECT_EQ(ownTrade, 0);
            EXPECT_EQ(cgdEndowments, 0);
            EXPECT_GE(zeroTaxes, d.size("REG"));
        } else {
            EXPECT_GT(ownTrade, 0);
            EXPECT_GT(cgdEndowments, 0);
        }
    }
}

// ---- Files -----------------------------------------------------------------

TEST_F(Synth, MicroIsWrittenCheckedAndAlwaysTheSameBytes)
{
    SynthOptions o = options("micro");
    ErrMsg err;
    std::vector<std::string> lines = writeChecked(o, err);
    ASSERT_OK(err);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Exempt from distinct sizes: CGD (1) STG (3) LAND (1) LABR (1) CAPL (1) RSRC (1) PK1 (1) PK2 (1)",
                         "Size collision: MRG=INDG3 (3)", "Checked 17 sets, 42 arrays, 17 identities (exactly)"}));
    EXPECT_EQ(files(o.out), (std::vector<std::string>{"basedata.har", "params.har", "sets.har", "toycore.cmf"}));
    EXPECT_EQ(fileBytes(o.out + "/toycore.cmf"),
              "file SETS = sets.har ;\nfile BASEDATA = basedata.har ;\nfile PARAMS = params.har ;\n"
              "file SUMMARY = summary.har ;\nlog file = toycore.log ;\n");

    // A second run elsewhere gives the same bytes, and the bytes are the recorded ones.
    SynthOptions again = options("micro", "again");
    synthdb(again, lines, err);
    ASSERT_OK(err);
    std::map<std::string, std::uint64_t> sums;
    for (const auto& name : files(o.out)) {
        EXPECT_EQ(fileBytes(o.out + "/" + name), fileBytes(again.out + "/" + name)) << name;
        sums[name] = checksum(fileBytes(o.out + "/" + name));
    }
    const std::map<std::string, std::uint64_t> golden{
        {"basedata.har", 13051296019399429958ull}, {"params.har", 8137693399741901147ull},
        {"sets.har", 14114215543712638749ull}, {"toycore.cmf", 14165782217597212612ull}};
    EXPECT_EQ(sums, golden);
}

// darnish's manifest: its micro data base is written and passes the check,
// with the shock-table rows named in the sets file.
TEST_F(Synth, DarnishMicroIsWrittenAndChecked)
{
    SynthOptions o = options("micro", "darnish");
    o.program = "darnish";
    o.manifest = std::string(ZV_MANIFEST_DIR) + "/darnish";
    o.check = true;
    std::vector<std::string> lines;
    ErrMsg err;
    synthdb(o, lines, err);
    ASSERT_OK(err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Checked 55 sets, 22 arrays, 1 identities (exactly)");
    for (const auto& line : lines) EXPECT_EQ(line.find("Size collision"), std::string::npos) << line;
    EXPECT_EQ(files(o.out), (std::vector<std::string>{"basedata.har", "darnish.cmf", "sets.har"}));
    const std::string sets = fileBytes(o.out + "/sets.har");
    for (const char* row : {"shk_int", "shk_potax", "shk_out", "shk_land", "shk_unsk", "shk_skill"})
        EXPECT_NE(sets.find(row), std::string::npos) << row;

    // Membership is by name: every subset by names between two sets read by
    // role has its small set's names in its big set.
    Manifest m;
    loadManifest(o.manifest, m, err);
    ASSERT_OK(err);
    SetDesign d;
    std::string why;
    ASSERT_TRUE(designSets(SynthSizes{}, d, why)) << why;
    std::int32_t checked = 0;
    for (const auto& sub : m.subsets) {
        const SetRow &small = m.sets[static_cast<std::size_t>(sub.small - 1)],
                     &big = m.sets[static_cast<std::size_t>(sub.big - 1)];
        std::vector<std::string> in, of;
        if (sub.sstp != 'e' || small.kind != SetKind::Read || big.kind != SetKind::Read ||
            !roleElements(d, small.role, in) || !roleElements(d, big.role, of))
            continue;
        ++checked;
        for (const auto& name : in)
            EXPECT_NE(std::find(of.begin(), of.end(), name), of.end()) << small.name << " in " << big.name << ": " << name;
    }
    EXPECT_GT(checked, 30);
}

TEST_F(Synth, FailedRunsLeaveNoFile)
{
    struct Case {
        const char* variant;
        bool check;
        const char* message;
    };
    for (const Case& c : {Case{"range-fail", true, "E-Check failed: ESUBD: a parameter outside [0.25, 4]"},
                          Case{"badlabel", true, "E-Check failed: VXMD: set or element labelling differs"},
                          Case{"micro-seedx", false, "E-Variant micro-seedx: the seed must be a number"},
                          Case{"empty-trd", false, "E-Variant empty-trd: a data array runs over it"},
                          Case{"empty-xyz", false, "E-Variant empty-xyz: not MRG, GRP or a set read from a file"},
                          Case{"empty-", false, "E-Variant empty-: not a set name"}}) {
        SCOPED_TRACE(c.variant);
        SynthOptions o = options(c.variant, std::string("f-") + c.variant);
        o.check = c.check;
        expectRefused(o, c.message);
    }
}

// A missing output folder is made, its missing parents with it; a file
// where the folder should be is refused and left as it is.
TEST_F(Synth, MissingOutputFolderIsMadeAndAFileInItsPlaceRefused)
{
    SynthOptions o = options("micro", "made");
    const std::string parent = o.out;
    fs::remove_all(parent);
    o.out = parent + "/two/levels";
    std::vector<std::string> lines;
    ErrMsg err;
    synthdb(o, lines, err);
    ASSERT_OK(err);
    EXPECT_EQ(files(o.out), (std::vector<std::string>{"basedata.har", "params.har", "sets.har", "toycore.cmf"}));

    SynthOptions f = options("micro", "taken");
    fs::remove_all(f.out);
    { std::ofstream(f.out) << "mine"; }
    lines.clear();
    ErrMsg refused;
    synthdb(f, lines, refused);
    EXPECT_EQ(refused.trimmed(), "E-No output folder " + f.out);
    EXPECT_TRUE(fs::is_regular_file(f.out));
    fs::remove(f.out);
}

// A data role that does not fit its coefficient is refused by the coefficient's name.
TEST_F(Synth, DataRolesThatDoNotFitAreRefusedByName)
{
    struct Case {
        const char* from;
        const char* to;
        const char* message;
        const char* file = "coefficients.tsv";
        std::vector<std::string> dropped = {};   // lines of elements.tsv that start so
    };
    const std::vector<Case> cases = {
        {"\tdata\tcore:VXMD\t", "\tdata\tcore:VST\t", "E-VXMD: data role core:VST needs sets MRG,REG"},
        {"\tdata\tcore:VXMD\t", "\tdata\tcore:VXYZ\t", "E-VXMD: no core array VXYZ"},
        {"\tdata\tcore:VXMD\t", "\tdata\tweights\t", "E-VXMD: unknown data role weights"},
        {"\tdata\tcore:VXMD\t", "\tdata\tflag\t", "E-VXMD: data role flag needs type i"},
        {"\tdata\tcore:VXMD\t", "\tdata\t\t", "E-VXMD: read but no data role"},
        {"\tdata\tstage:VOM\t", "\tdata\tstage:VST\t",
         "E-VOMSTG: data role stage:VST needs sets MRG,REG and a fixed stage set"},
        {"\tdata\tstage:VOM\t", "\tdata\tcore:VOM\t", "E-VOMSTG: data role core:VOM needs sets IND,REG"},
        {"1\tread\t1\t2\t", "1\tread\t1\t4\t", "E-VXMD: read from a file synthdb does not write", "data.tsv"},
        // Flag values: members on side by side, all on, a count that does not match, values on a real.
        {"\tflag\t4:3,0,-1,5;", "\tflag\t4:3,2,0,0;", "E-FFLAG: flags need members on and off, none on side by side"},
        {"\tflag\t4:3,0,-1,5;", "\tflag\t2:1,1;", "E-FFLAG: flags need members on and off, none on side by side"},
        {"\tflag\t4:3,0,-1,5;", "\tflag\t4:3,0,-1;", "E-FFLAG: flag values not <members>:<v>,<v>,..."},
        {"\tflag\t4:3,0,-1,5;", "\tflag\t4:3,0,x,5;", "E-FFLAG: flag values not <members>:<v>,<v>,..."},
        {"\tdata\tparam\t\t", "\tdata\tparam\t4:1,0,1,0\t", "E-ESUBD: flag values given for data role param"},
        // Pickers: a stage set that is not there, a fixed picker naming another stage, more pickers than stages.
        {"\tPICK:STG\t", "\tPICK:XYZ\t", "E-Set PK1: no fixed stage set XYZ with a stage for it", "sets.tsv"},
        {"\tPICK:STG\t", "\tPICK:REG\t", "E-Set PK1: no fixed stage set REG with a stage for it", "sets.tsv"},
        {"10\tSTG\tStages of the run\tfixed\t3\t", "10\tSTG\tStages of the run\tfixed\t1\t",
         "E-Set PK1: no fixed stage set STG with a stage for it", "sets.tsv", {"10\ts2\t", "10\ts3\t"}},
        {"17\tPK1\tThe first picked stage\tread\t", "17\tPK1\tThe first picked stage\tfixed\t",
         "E-Set PK1: its fixed element is not stage s1", "sets.tsv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string dir = tempPath("m");
        ASSERT_TRUE(editedCopy(kCore, "m", c.file, c.from, c.to));
        if (!c.dropped.empty()) {
            std::istringstream in(fileBytes(dir + "/elements.tsv"));
            std::string kept, line;
            while (std::getline(in, line))
                if (std::none_of(c.dropped.begin(), c.dropped.end(), [&](const std::string& d) { return line.starts_with(d); }))
                    kept += line + "\n";
            std::ofstream(dir + "/elements.tsv", std::ios::binary) << kept;
        }
        SynthOptions o = options("micro", "r");
        o.manifest = dir;
        expectRefused(o, c.message);
    }
}

// The simulation toys' data are the ones their README section states,
// written from the manifest's "given" data roles exactly; the read-back of
// STK (formula-initial data) is no array of the data base; the Command
// file carries toy-sim's "command" keys after the file and log lines.
TEST_F(Synth, ToysGivenDataAreWrittenAsStated)
{
    for (const std::string program : {"toysim", "toysimu"}) {
        SCOPED_TRACE(program);
        SynthOptions o = optionsFor(program, std::string(ZV_MANIFEST_DIR) + "/toy-" + program.substr(3), "micro",
                                    "given-" + program);
        ErrMsg err;
        const std::vector<std::string> lines = writeChecked(o, err);
        ASSERT_OK(err);
        EXPECT_EQ(lines, (std::vector<std::string>{"Exempt from distinct sizes: COM (2) REG (3)",
                                                   "Checked 0 sets, 2 arrays, 0 identities (exactly)"}));
        EXPECT_EQ(files(o.out), (std::vector<std::string>{"basedata.har", program + ".cmf"}));
        std::map<std::string, std::vector<double>> values;
        std::vector<std::string> again;
        synthCheck(o, again, err, &values);
        ASSERT_OK(err);
        // VOM(c01, r) = (0.25, 0.25, 0.5), VOM(c02, r) = (0.5, 0.25, 0.25), c fastest.
        EXPECT_EQ(values, (std::map<std::string, std::vector<double>>{
                              {"VOM", {0.25, 0.5, 0.25, 0.25, 0.5, 0.25}}, {"PRICE", {2.0, 3.0}}}));
        const std::string cmf = fileBytes(o.out + "/" + program + ".cmf");
        EXPECT_TRUE(cmf.starts_with("file BASEDATA = basedata.har ;\nlog file = " + program + ".log ;\n"
                                    "updated file BASEDATA = basedata-upd.har ;\nupdated terminal data = " + program +
                                    "-term.txt ;\nsolution file = " + program + " ;\n"))
            << cmf;
        for (const char* line : {"method = euler ;\n", "steps = 2 4 6 ;\n", "exogenous a_y ;\n", "rest endogenous ;\n",
                                 "shock a_y = 1 4 ;\n", "subtotal a_y 1 = shift of the first commodity ;\n",
                                 "levels results = yes ;\n"})
            EXPECT_NE(cmf.find(line), std::string::npos) << line;
    }
}

// Given values that do not fit their coefficient are refused by its name,
// before any file is written.
TEST_F(Synth, GivenValuesThatDoNotFitAreRefusedByName)
{
    const std::string kSim = std::string(ZV_MANIFEST_DIR) + "/toy-sim";
    const std::string vom = "\tgiven:0.25,0.5,0.25,0.25,0.5,0.25\n";
    struct Case {
        std::string from, to, message;
        const char* file = "coefficients.tsv";
    };
    const std::vector<Case> cases = {
        {vom, "\tgiven:0.25,0.5,0.25,0.25,0.5\n", "E-VOM: 5 given values for 6 elements"},
        {vom, "\tgiven:0.25,0.5,0.25,0.25,0.5,0.25,1\n", "E-VOM: 7 given values for 6 elements"},
        {vom, "\tgiven:\n", "E-VOM: given values not <v>,<v>,..."},
        {vom, "\tgiven:0.25,,0.25,0.25,0.5,0.25\n", "E-VOM: given values not <v>,<v>,..."},
        {vom, "\tgiven:0.25,0.5x,0.25,0.25,0.5,0.25\n", "E-VOM: given values not <v>,<v>,..."},
        {vom, "\tgiven:0.25,inf,0.25,0.25,0.5,0.25\n", "E-VOM: given values not <v>,<v>,..."},
        {vom, "\tgiven:0.25,0.1,0.25,0.25,0.5,0.25\n", "E-VOM: given value 0.1 is not exact in single precision"},
        {"2\tPRICE\tr\t", "2\tPRICE\ti\t", "E-PRICE: data role given:2,3 needs type r"},
        // The fixed sets with the roles their elements contradict, as before.
        {"\tfixed\t2\t\t", "\tfixed\t2\tTRD\t", "E-Set COM: its fixed elements are not those of role TRD",
         "sets.tsv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        ASSERT_TRUE(editedCopy(kSim, "given", c.file, c.from, c.to));
        expectRefused(optionsFor("toysim", tempPath("given"), "micro", "given-r"), c.message);
    }
}

// The check compares the file with the values the manifest states: a data
// base written before the manifest's values changed fails it, by name.
TEST_F(Synth, CheckSeesGivenValuesThatDiffer)
{
    SynthOptions o = optionsFor("toysim", std::string(ZV_MANIFEST_DIR) + "/toy-sim", "micro", "given-written");
    std::vector<std::string> lines;
    ErrMsg err;
    synthdb(o, lines, err);
    ASSERT_OK(err);
    ASSERT_TRUE(editedCopy(o.manifest, "given-changed", "coefficients.tsv", "\tgiven:2,3\n", "\tgiven:2,4\n"));
    o.manifest = tempPath("given-changed");
    synthCheck(o, lines, err);
    EXPECT_EQ(err.trimmed(), "E-Check failed: PRICE: values differ from the given ones");
}

// A normalised coefficient (data role unit) holds 1 in every element of
// every variant, dyadic's included, where a parameter would be drawn; the
// check refuses a base whose values are not 1.
TEST_F(Synth, UnitCoefficientsAreOneInEveryVariantAndChecked)
{
    const std::string kSim = std::string(ZV_MANIFEST_DIR) + "/toy-sim";
    ASSERT_TRUE(editedCopy(kSim, "unit", "coefficients.tsv", "\tgiven:2,3\n", "\tunit\n"));
    for (const char* variant : {"micro", "micro-seed2", "dyadic"}) {
        SCOPED_TRACE(variant);
        SynthOptions o = optionsFor("toysim", tempPath("unit"), variant, std::string("unit-") + variant);
        ErrMsg err;
        std::vector<std::string> lines;
        synthdb(o, lines, err);
        ASSERT_OK(err);
        std::map<std::string, std::vector<double>> values;
        synthCheck(o, lines, err, &values);
        ASSERT_OK(err);
        EXPECT_EQ(values["PRICE"], (std::vector<double>{1.0, 1.0}));
    }
    SynthOptions o = optionsFor("toysim", kSim, "micro", "unit-written");
    std::vector<std::string> lines;
    ErrMsg err;
    synthdb(o, lines, err);
    ASSERT_OK(err);
    o.manifest = tempPath("unit");
    synthCheck(o, lines, err);
    EXPECT_EQ(err.trimmed(), "E-Check failed: PRICE: not 1 in every element");
}

// The roles the data programs lean on, as written: flags take the manifest's
// values for their size (1 and 0 in turn where it gives none), pickers name
// distinct, increasing stages, and the stage array increases along them.
TEST_F(Synth, FlagsPickersAndStagesAsWritten)
{
    struct Case {
        std::int32_t fac;
        std::vector<double> fflag;
    };
    for (const Case& c : {Case{4, {3, 0, -1, 5}}, Case{5, {3, 0, -1, 5, 0}}, Case{6, {1, 0, 1, 0, 1, 0}}}) {
        SCOPED_TRACE(c.fac);
        SynthOptions o = options("micro", "fac" + std::to_string(c.fac));
        o.sizes.fac = c.fac;
        ErrMsg err;
        const auto values = written(o, err);
        ASSERT_OK(err);
        EXPECT_EQ(values.at("FFLAG"), c.fflag);
    }
    // The pickers' elements on the sets file, and the stage array at them.
    SynthOptions o = options("micro", "pick");
    ErrMsg err;
    const auto values = written(o, err);
    ASSERT_OK(err);
    const std::string sets = fileBytes(o.out + "/sets.har");
    for (const auto& [header, stage] : {std::pair{"PK1", "s1"}, std::pair{"PK2", "s3"}}) {
        const auto at = sets.find(std::string(header) + " ");
        ASSERT_NE(at, std::string::npos) << header;
        EXPECT_NE(sets.find(std::string(stage) + std::string(10, ' '), at), std::string::npos) << header;
    }
    const auto& vom = values.at("VOM");
    const auto& stages = values.at("VOMSTG");
    ASSERT_EQ(stages.size(), 3 * vom.size());
    for (std::size_t k = 0; k < vom.size(); ++k) {
        EXPECT_EQ(stages[k], vom[k]);                    // stage 1, picked by PK1
        EXPECT_EQ(stages[2 * vom.size() + k], 3 * vom[k]);   // stage 3, picked by PK2
    }
}

// Each variant changes what it claims and nothing else.
TEST_F(Synth, VariantsChangeExactlyWhatTheyClaim)
{
    ErrMsg err;
    const auto micro = written("micro", err);
    ASSERT_OK(err);
    const auto differing = [&](const std::map<std::string, std::vector<double>>& v) { return differingArrays(micro, v); };
    const std::vector<std::string> own{"DSHR", "ESUBD", "FTBL", "GTBL"};

    const auto dyadic = written("dyadic", err);
    ASSERT_OK(err);
    EXPECT_EQ(differing(dyadic), own);
    EXPECT_EQ(dyadic.at("ESUBD"), std::vector<double>(7, 2.0));
    EXPECT_EQ(dyadic.at("FTBL"), std::vector<double>(48, 0.5));
    EXPECT_EQ(std::vector<double>(dyadic.at("DSHR").begin(), dyadic.at("DSHR").begin() + 11),
              (std::vector<double>{3. / 32, 3. / 32, 3. / 32, 3. / 32, 3. / 32, 3. / 32, 3. / 32, 3. / 32, 3. / 32,
                                   3. / 32, 2. / 32}));

    const auto seed2 = written("micro-seed2", err);
    ASSERT_OK(err);
    EXPECT_EQ(differing(seed2).size(), micro.size() - 2);   // all but the flags
    EXPECT_EQ(seed2.at("GFLAG"), micro.at("GFLAG"));
    EXPECT_EQ(seed2.at("FFLAG"), micro.at("FFLAG"));

    err.clear();
    const auto range = written("range-fail", err);
    EXPECT_EQ(err.trimmed(), "E-Check failed: ESUBD: a parameter outside [0.25, 4]");
    EXPECT_EQ(differing(range), std::vector<std::string>{"ESUBD"});
    EXPECT_EQ(range.at("ESUBD")[0], 0.125);

    err.clear();
    const auto bad = written("badlabel", err);
    EXPECT_EQ(err.trimmed(), "E-Check failed: VXMD: set or element labelling differs");
    EXPECT_TRUE(differing(bad).empty());

    // Without taxes every wedge is 0 and every price is the market price; nothing else is drawn differently.
    err.clear();
    SynthOptions untaxed = options("micro", "untaxed");
    untaxed.noTaxes = true;
    untaxed.check = true;
    std::vector<std::string> lines;
    synthdb(untaxed, lines, err);
    ASSERT_OK(err);
    std::map<std::string, std::vector<double>> noTax;
    synthCheck(untaxed, lines, err, &noTax);
    ASSERT_OK(err);
    for (const char* wedge : {"XTAX", "MTAX", "PTAX", "TAX"})
        EXPECT_TRUE(std::all_of(noTax.at(wedge).begin(), noTax.at(wedge).end(), [](double x) { return x == 0; }))
            << wedge;
    EXPECT_EQ(noTax.at("VXMD"), micro.at("VXMD"));
    EXPECT_EQ(noTax.at("VDFA"), noTax.at("VDFM"));

    err.clear();
    const auto level2 = written("level2", err);
    ASSERT_OK(err);
    EXPECT_EQ(level2.at("ESUBD"), micro.at("ESUBD"));
    EXPECT_EQ(level2.at("VXMD")[0], 0.0);   // trd01 from reg01 to reg01

    // An empty subset: its arrays are empty, the sets file lists it with no element.
    const auto noMargins = written("empty-mrg", err);
    ASSERT_OK(err);
    EXPECT_TRUE(noMargins.at("VTMFSD").empty());
    EXPECT_TRUE(noMargins.at("VST").empty());
    const auto noGroup = written("empty-grp", err);
    ASSERT_OK(err);
    EXPECT_TRUE(differing(noGroup).empty());
    EXPECT_NE(fileBytes(tempPath("v-empty-grp/sets.har")), fileBytes(tempPath("v-micro/sets.har")));
}

// darnish's error variants.  range-fail pushes the first value of the
// range-checked read c00014 below the bound 0 and changes nothing else;
// no-inputs zeroes the purchases at agents' prices of the first sector in
// the first region (every stage of the stage arrays) and nothing else.
TEST_F(Synth, DarnishErrorVariantsChangeExactlyWhatTheyClaim)
{
    const auto darnish = [&](const std::string& variant, ErrMsg& err) {
        SynthOptions o = options(variant, "d-" + variant);
        o.program = "darnish";
        o.manifest = std::string(ZV_MANIFEST_DIR) + "/darnish";
        return written(o, err);
    };
    ErrMsg err;
    const auto micro = darnish("micro", err);
    ASSERT_OK(err);
    const auto differing = [&](const std::map<std::string, std::vector<double>>& v) { return differingArrays(micro, v); };

    const auto range = darnish("range-fail", err);
    EXPECT_EQ(differing(range), std::vector<std::string>{"c00014"});
    EXPECT_EQ(range.at("c00014")[0], -0.125);
    EXPECT_EQ(std::vector<double>(range.at("c00014").begin() + 1, range.at("c00014").end()),
              std::vector<double>(micro.at("c00014").begin() + 1, micro.at("c00014").end()));

    err.clear();
    const auto idle = darnish("no-inputs", err);
    EXPECT_EQ(differing(idle), (std::vector<std::string>{"c00005", "c00006", "c00007", "c00020", "c00021", "c00022",
                                                         "c00023"}));
    // Each is (row set, IND, REG[, stage]) at micro size: FAC 4 or TRD 7
    // rows, 8 sectors, 5 regions; the first sector and region is the
    // column k with (k / rows) mod 40 == 0.
    struct Shape {
        const char* name;
        std::size_t rows;
    };
    for (const Shape& c : {Shape{"c00005", 4}, Shape{"c00006", 7}, Shape{"c00007", 7}, Shape{"c00020", 4},
                           Shape{"c00021", 4}, Shape{"c00022", 7}, Shape{"c00023", 7}}) {
        const auto& was = micro.at(c.name);
        const auto& now = idle.at(c.name);
        ASSERT_EQ(was.size() % (c.rows * 40), 0u) << c.name;
        for (std::size_t k = 0; k < was.size(); ++k) {
            const bool column = (k / c.rows) % 40 == 0;
            EXPECT_EQ(now[k], column ? 0.0 : was[k]) << c.name << " at " << k;
            if (column) {
                EXPECT_GT(was[k], 0.0) << c.name << " at " << k;
            }
        }
    }
}

// korvane's no-government zeroes the government's purchases (VDGA, VIGA,
// VDGM, VIGM, goods by region) in the first region and nothing else.
TEST_F(Synth, KorvaneNoGovernmentZeroesTheFirstRegionsGovernment)
{
    const auto korvane = [&](const std::string& variant, ErrMsg& err) {
        SynthOptions o = options(variant, "k-" + variant);
        o.program = "korvane";
        o.manifest = std::string(ZV_MANIFEST_DIR) + "/korvane";
        return written(o, err);
    };
    ErrMsg err;
    const auto micro = korvane("micro", err);
    ASSERT_OK(err);
    // The check that reads the files back finds the first region's imports
    // no longer clear: the base is unbalanced there, as it should be.
    const auto idle = korvane("no-government", err);
    EXPECT_TRUE(err.trimmed().starts_with("E-Check failed: import clearing")) << err.trimmed();
    EXPECT_EQ(differingArrays(micro, idle), (std::vector<std::string>{"VDGA", "VDGM", "VIGA", "VIGM"}));
    for (const char* name : {"VDGA", "VDGM", "VIGA", "VIGM"}) {
        const auto& was = micro.at(name);
        const auto& now = idle.at(name);
        ASSERT_EQ(was.size(), now.size());
        const std::size_t goods = was.size() / 5;   // goods by the five regions of micro
        ASSERT_EQ(was.size() % 5, 0u) << name;
        for (std::size_t k = 0; k < was.size(); ++k) {
            EXPECT_EQ(now[k], k < goods ? 0.0 : was[k]) << name << " at " << k;
            if (k < goods) {
                EXPECT_GT(was[k], 0.0) << name << " at " << k;
            }
        }
    }
}

// From the smallest data base to the largest: every identity holds, exactly
// in integer mode and to 1e-5 in float mode.
TEST_F(Synth, LadderOfSizesPassesTheCheck)
{
    struct Rung {
        std::int32_t reg, trd, fac;
        bool floatMode;
    };
    for (const Rung& r : {Rung{3, 4, 3, false}, Rung{5, 7, 4, false}, Rung{10, 12, 5, false}, Rung{20, 20, 5, false},
                          Rung{40, 40, 8, false}, Rung{40, 40, 8, true}, Rung{80, 57, 8, true},
                          Rung{140, 65, 8, true}}) {
        const std::string rung = std::to_string(r.reg) + "," + std::to_string(r.trd) + "," + std::to_string(r.fac);
        SCOPED_TRACE(rung);
        // A folder of its own each: one run reaches a folder once, and one
        // removed and made again under its name is not the one it reached.
        SynthOptions o = options("micro", "ladder-" + std::to_string(r.reg) + "-" + std::to_string(r.trd) +
                                              (r.floatMode ? "-float" : ""));
        o.sizes = SynthSizes{r.reg, r.trd, 3, r.fac};
        o.floatMode = r.floatMode;
        o.check = true;
        std::vector<std::string> lines;
        ErrMsg err;
        synthdb(o, lines, err);
        ASSERT_OK(err);
        EXPECT_EQ(lines.back(), std::string("Checked 17 sets, 42 arrays, 17 identities") +
                                    (r.floatMode ? " (to 1e-5)" : " (exactly)"));
        fs::remove_all(o.out);
    }
}

}  // namespace
