// korvane's manifest, statement part: axwrite writes its pair, the pair
// equals the committed golden, and the library's start-up readers find in
// it the program's own totals: statement kinds, coefficient shapes, sets
// and subsets, the reads and writes where the drivers hold them, the head's
// switches and counts, the formulas' numbers and lines, and the two range
// checks closing m00007.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxhead.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "standin/axwrite.hpp"
#include "standin/manifest.hpp"
#include "standin/tests/support/model_pair.hpp"
#include "standin/tokenlist.hpp"
#include "tables/runtables.hpp"

namespace {

const std::string kManifest = std::string(ZV_MANIFEST_DIR) + "/korvane";
const std::string kGolden = std::string(ZV_MANIFEST_DIR) + "/../goldens/korvane";

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    return f;
}

using standin::testing::StatementRecords;

class KorvaneManifestTest : public standin::testing::ModelPairTest {
protected:
    KorvaneManifestTest() : ModelPairTest("korvane", kManifest) {}

    // The rows of a manifest table by column name.
    std::vector<std::map<std::string, std::string>> table(const std::string& file)
    {
        std::vector<std::map<std::string, std::string>> rows;
        std::vector<std::string> cols;
        for (const std::string& line : readTextFile(kManifest + "/" + file)) {
            if (line.empty() || line[0] == '#') continue;
            const auto f = splitTabs(line);
            if (cols.empty()) {
                cols = f;
                continue;
            }
            std::map<std::string, std::string> r;
            for (std::size_t i = 0; i < cols.size(); ++i) r[cols[i]] = i < f.size() ? f[i] : "";
            rows.push_back(r);
        }
        return rows;
    }
};

TEST_F(KorvaneManifestTest, PairEqualsTheGolden)
{
    EXPECT_EQ(standin::testing::filesDifferingFromGolden(out_, kGolden, "korvane"), "");
}

// The statement part (axwrite --statements) is the pair of the data
// program korvane was before it simulated, byte for byte: the read-backs
// become the writes they were, the simulation phases and switches go.
TEST_F(KorvaneManifestTest, StatementPartIsTheDataProgramsPair)
{
    const std::string dir = tempPath("statements");
    std::filesystem::create_directories(dir);
    standin::AxwriteOptions opt{"korvane", kManifest, dir, ""};
    opt.statementsOnly = true;
    services::ErrMsg err;
    standin::axwrite(opt, err);
    ASSERT_OK(err);
    EXPECT_EQ(standin::testing::filesDifferingFromGolden(dir, kGolden + "-statements", "korvane"), "");
}

TEST_F(KorvaneManifestTest, TotalsReadBackByTheStartUpReaders)
{
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    loadTables(head, nucs);
    const auto& h1 = tables::hsinc1();
    const auto& h5 = tables::hsinc5();
    auto kinds = standin::testing::statementKinds(head.numig);

    struct Case {
        const char* what;
        std::int32_t got, expected;
    };
    const Case cases[] = {
        {"NUMCS", head.numcs, 381},
        {"coefficients in NUCS", nucs, 381},
        {"NUMST", head.numst, 61},
        {"NUMSS", head.numss, 76},
        {"NUMFM", head.numfm, 363},
        {"NUMIG", head.numig, 1342},
        {"NUMRD", head.numrd, 68},
        {"NUMWR", head.numwr, 6},
        {"NUMFL", head.numfl, 3},
        {"count 2", head.counts[1], 1},
        {"count 3", head.counts[2], 6},
        {"count 4", head.counts[3], 126},
        {"NUMCVC", head.numcvc, 127},
        {"NUMBVC", head.numbvc, 151},
        {"SET statements", kinds["st"], 61},
        {"SUBSET statements", kinds["ss"], 76},
        {"reads", kinds["rd"], 68},
        {"writes", kinds["wr"], 6},
        {"displays", kinds["ds"], 1},
        {"formulas", kinds["fm"], 363},
        {"zero-divide defaults", kinds["zd"], 6},
        {"range checks", kinds["cv"], 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    // Switches 1, 8 and 17, and the simulating ones: 2 to 5, 10 to 12 and
    // 14 (15 off).
    const std::set<int> on{1, 2, 3, 4, 5, 8, 10, 11, 12, 14, 17};
    for (int k = 1; k <= 17; ++k) EXPECT_EQ(head.switchOn(k), on.count(k) == 1) << "switch " << k;

    const char* files[] = {"SETS", "BASEDATA", "RESULTS"};
    for (std::int32_t f = 1; f <= 3; ++f) EXPECT_EQ(services::trimmed(h5.fllnam(f)), files[f - 1]);

    // Reads in statement order, all from BASEDATA: VERNUM where it is
    // declared, VST before NST copies it, the flows by first use, VTMFSD in
    // m00003, the stage arrays and the two parameters in m00005.
    const std::vector<std::int32_t> expected{1,  14, 3,  5,  6,   2,   18,  20,  22,  17,  19,  21,  16,  13,  7,  8,
                                             9,  10, 4,  12, 24,  25,  23,  11,  92,  107, 108, 109, 110, 105, 106};
    // The other 37 reads are the read-backs of the updated coefficients
    // set by first-pass formulas (URATIO, POPRATIO, SH_OTP to
    // SHR_INTGCT12), on no file of the model.
    std::vector<std::int32_t> reads, readBacks, expectedBacks{27, 28};
    for (std::int32_t c = 111; c <= 145; ++c) expectedBacks.push_back(c);
    for (std::int32_t k = 1; k <= head.numrd; ++k) (h1.rdfln(k) == 2 ? reads : readBacks).push_back(h1.rdcsn(k));
    EXPECT_EQ(reads, expected);
    EXPECT_EQ(readBacks, expectedBacks);
    for (std::int32_t k = 1; k <= head.numwr; ++k) EXPECT_EQ(h5.wrfln(k), 3) << "write " << k;

    // The range checks of VST and VTMFSD close m00007 (statements 867 and
    // 868); the condensation formulas follow from 872, the last at 1342.
    EXPECT_EQ(h5.igtp(867), "cv");
    EXPECT_EQ(h5.igtp(868), "cv");
    EXPECT_EQ(h5.igtp(872), "fm");
    EXPECT_EQ(h5.igtp(head.numig), "fm");
}

// The statement rows as the drivers hold them: 26 runs of declarations, 38
// formulas carried out only in the first pass, 577 statements with records
// (50 in each driver but m00007 and m00012), and each formula's arrays
// passed: what it reads and the one it writes, in increasing number.
TEST_F(KorvaneManifestTest, StatementRowsPerDriver)
{
    std::map<std::string, int> withRecords;
    int runs = 0, guarded = 0, formulas = 0;
    std::string previous;
    for (const auto& r : table("bcbc.tsv")) {
        const std::string& kind = r.at("kind");
        if (kind == "declrun" && previous != "declrun") ++runs;
        previous = kind;
        if (kind == "set" || kind == "subset" || kind == "data" || kind == "fm" || kind == "fmguard" || kind == "cv")
            ++withRecords[r.at("driver")];
        if (kind != "fm" && kind != "fmguard") continue;
        ++formulas;
        guarded += kind == "fmguard";
        std::set<std::int32_t> passed{std::stoi(r.at("written"))};
        std::stringstream in(r.at("arrays"));
        for (std::string x; std::getline(in, x, ',');) passed.insert(std::stoi(x));
        std::string list;
        for (auto c : passed) list += (list.empty() ? "" : ",") + std::to_string(c);
        EXPECT_EQ(r.at("passed"), list) << r.at("ig");
    }
    EXPECT_EQ(runs, 26);
    EXPECT_EQ(formulas, 363);
    EXPECT_EQ(guarded, 38);
    EXPECT_EQ(withRecords, (std::map<std::string, int>{{"M00001", 50},
                                                       {"M00002", 50},
                                                       {"M00003", 50},
                                                       {"M00004", 50},
                                                       {"M00005", 50},
                                                       {"M00006", 50},
                                                       {"M00007", 41},
                                                       {"M00008", 50},
                                                       {"M00009", 50},
                                                       {"M00010", 50},
                                                       {"M00011", 50},
                                                       {"M00012", 36}}));
}

// The formula column: the left side is the written coefficient, and the
// coefficients the text names on its right are exactly those the row says
// the formula reads (the arrays its routine is passed, less the one it
// writes).
TEST_F(KorvaneManifestTest, FormulaColumnNamesWhatEachFormulaReads)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(kManifest, m, err);
    ASSERT_OK(err);
    std::vector<std::int32_t> without;
    for (const auto& r : table("bcbc.tsv")) {
        if (r.at("kind") != "fm" && r.at("kind") != "fmguard") continue;
        const std::string& formula = r.at("formula");
        if (formula.empty()) {
            without.push_back(std::stoi(r.at("ig")));
            continue;
        }
        SCOPED_TRACE(formula);
        const auto open = formula.find_first_of("( =");
        EXPECT_EQ(formula.substr(0, open), r.at("ref"));
        std::vector<std::int32_t> reads;
        std::string fault;
        ASSERT_TRUE(standin::formulaReads(m, formula, reads, fault)) << fault;
        std::string list;
        for (auto c : reads) list += (list.empty() ? "" : ",") + std::to_string(c);
        EXPECT_EQ(list, r.at("arrays"));
    }
    // Every formula is stated: the conditional ones, APE's diagonal and the
    // 236 introduced during condensation too.
    const std::vector<std::int32_t> expected;
    EXPECT_EQ(without, expected);
}

// Formula statements at the numbers and lines the program holds, the
// written coefficient the first entry of each.
TEST_F(KorvaneManifestTest, FormulaStatements)
{
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    loadTables(head, nucs);
    const auto& h5 = tables::hsinc5();
    std::map<std::int32_t, std::int32_t> firstEntry;
    std::int32_t start = 1;
    for (std::int32_t ig = 1; ig <= head.numig; ++ig) {
        if (h5.ncsrig(ig) > 0) firstEntry[ig] = h5.csrig(start);
        start += h5.ncsrig(ig);
    }
    struct Anchor {
        const char* routine;
        std::int32_t ig, line, written;
    };
    const Anchor anchors[] = {
        {"s00001", 177, 641, 15},   {"s00003", 201, 714, 27},   {"s00028", 275, 935, 26},
        {"s00036", 292, 978, 56},   {"s00063", 345, 1153, 82},  {"s00089", 467, 1999, 101},
        {"s00093", 628, 2642, 111}, {"s00103", 702, 2949, 121}, {"s00104", 711, 2971, 122},
        {"s00111", 774, 3125, 129}, {"s00114", 799, 3191, 132}, {"s00115", 805, 3219, 133},
        {"s00127", 865, 3551, 145},
    };
    for (const auto& a : anchors) {
        SCOPED_TRACE(a.routine);
        EXPECT_EQ(h5.igtp(a.ig), "fm");
        EXPECT_EQ(h5.iglno(a.ig), a.line);
        EXPECT_EQ(firstEntry[a.ig], a.written);
    }
    // The formulas introduced during condensation: routine n writes
    // C(n + 18) as statement 2n + 616.
    for (std::int32_t n = 128; n <= 363; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(h5.igtp(2 * n + 616), "fm");
        EXPECT_EQ(firstEntry[2 * n + 616], n + 18);
    }
}

// Subsets by their small and big sets; the stage design: set 18 holds the
// base stage and the thirteen stages of set 17, and the singletons 49, 50,
// ..., 61, 48 name successive stages of set 18, so that member g of the
// SHR_GCT and SHR_INTGCT families takes two stages side by side; only 49
// (the base stage) lies outside set 17.
TEST_F(KorvaneManifestTest, SubsetsAndTheStageDesign)
{
    StatementRecords r;
    loadStatementRecords(r);
    ASSERT_EQ(r.sets.size(), 61u);
    ASSERT_EQ(r.subsets.size(), 76u);
    // The subsets the formulas name, with the sets the model gives them.
    const std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> given{
        {1, {2, 1}},   {2, {4, 3}},   {4, {3, 8}},   {5, {6, 8}},   {6, {7, 9}},   {7, {3, 9}},
        {8, {9, 10}},  {10, {8, 10}}, {11, {11, 7}}, {12, {12, 3}}, {21, {21, 3}}, {25, {24, 7}},
        {28, {28, 7}}, {29, {29, 7}}, {31, {30, 7}}, {38, {48, 18}}, {39, {49, 18}}, {40, {48, 17}},
    };
    for (const auto& [k, sets] : given) {
        EXPECT_EQ(r.subsets.at(k).smallSet, sets.first) << "subset " << k;
        EXPECT_EQ(r.subsets.at(k).bigSet, sets.second) << "subset " << k;
    }
    for (std::int32_t g = 1; g <= 12; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(r.subsets.at(38 + 3 * g).smallSet, 49 + g);
        EXPECT_EQ(r.subsets.at(38 + 3 * g).bigSet, 18);
        EXPECT_EQ(r.subsets.at(39 + 3 * g).smallSet, 49 + g);
        EXPECT_EQ(r.subsets.at(39 + 3 * g).bigSet, 17);
        EXPECT_EQ(r.subsets.at(40 + 3 * g).smallSet, 34 + g);
        EXPECT_EQ(r.subsets.at(40 + 3 * g).bigSet, 8);
    }

    std::map<std::int32_t, std::vector<std::string>> fixed;
    for (const auto& e : table("elements.tsv")) fixed[std::stoi(e.at("setno"))].push_back(e.at("element"));
    const auto& s17 = fixed[17];
    const auto& s18 = fixed[18];
    ASSERT_EQ(s17.size(), 13u);
    ASSERT_EQ(s18.size(), 14u);
    EXPECT_TRUE(std::equal(s17.begin(), s17.end(), s18.begin() + 1));
    std::vector<std::int32_t> chain{49};
    for (std::int32_t k = 50; k <= 61; ++k) chain.push_back(k);
    chain.push_back(48);
    for (std::size_t t = 0; t < chain.size(); ++t) {
        ASSERT_EQ(fixed[chain[t]].size(), 1u) << "set " << chain[t];
        EXPECT_EQ(fixed[chain[t]][0], s18[t]) << "set " << chain[t];
        EXPECT_EQ(std::find(s17.begin(), s17.end(), fixed[chain[t]][0]) != s17.end(), chain[t] != 49);
    }
}

}  // namespace
