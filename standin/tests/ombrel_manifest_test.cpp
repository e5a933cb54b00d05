// ombrel's manifest: axwrite writes its pair, the pair equals the committed
// golden, and the library's start-up readers find in it the program's own
// totals: statement kinds, coefficient shapes, sets and subsets, the reads,
// writes and displays where the drivers hold them, the head's switches and
// counts, the formulas' statement numbers and the range check of c00013.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxhead.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axwrite.hpp"
#include "standin/tests/support/model_pair.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using services::testing::Lines;

const std::string kManifest = std::string(ZV_MANIFEST_DIR) + "/ombrel";
const std::string kGolden = std::string(ZV_MANIFEST_DIR) + "/../goldens/ombrel";

std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string x; std::getline(in, x, '\t');) f.push_back(x);
    return f;
}

using standin::testing::StatementRecords;

class OmbrelManifestTest : public standin::testing::ModelPairTest {
protected:
    OmbrelManifestTest() : ModelPairTest("ombrel", kManifest) {}
};

// What axwrite writes is what is committed (standin/goldens/regenerate.sh
// writes the goldens).
TEST_F(OmbrelManifestTest, PairEqualsTheGolden)
{
    EXPECT_EQ(standin::testing::filesDifferingFromGolden(out_, kGolden, "ombrel"), "");
}

TEST_F(OmbrelManifestTest, TotalsReadBackByTheStartUpReaders)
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
        {"NUMCS", head.numcs, 99},
        {"coefficients in NUCS", nucs, 99},
        {"NUMST", head.numst, 62},
        {"NUMSS", head.numss, 74},
        {"NUMFM", head.numfm, 171},
        {"NUMRD", head.numrd, 27},
        {"NUMWR", head.numwr, 38},
        {"NUMFL", head.numfl, 3},
        {"count 2", head.counts[1], 3},
        {"count 3", head.counts[2], 38},
        {"SET statements", kinds["st"], 62},
        {"SUBSET statements", kinds["ss"], 74},
        {"reads", kinds["rd"], 27},
        {"writes", kinds["wr"], 38},
        {"displays", kinds["ds"], 3},
        {"formulas", kinds["fm"], 171},
        {"zero-divide defaults", kinds["zd"], 4},
        {"range checks", kinds["cv"], 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    for (int k = 1; k <= 17; ++k) EXPECT_EQ(head.switchOn(k), k == 1 || k == 8 || k == 17) << "switch " << k;

    const char* files[] = {"SETS", "BASEDATA", "RESULTS"};
    for (std::int32_t f = 1; f <= 3; ++f) {
        EXPECT_EQ(services::trimmed(h5.fllnam(f)), files[f - 1]);
        EXPECT_EQ(h5.fludst(f), 'n') << "FLUS of file " << f;
    }

    // Reads in statement order: c00001 to c00023 from m00001 and m00002,
    // c00063 to c00066 from m00004, all from BASEDATA.
    std::vector<std::int32_t> reads, expected;
    for (std::int32_t c = 1; c <= 23; ++c) expected.push_back(c);
    for (std::int32_t c = 63; c <= 66; ++c) expected.push_back(c);
    for (std::int32_t k = 1; k <= head.numrd; ++k) {
        reads.push_back(h1.rdcsn(k));
        EXPECT_EQ(h1.rdfln(k), 2) << "read " << k;
    }
    EXPECT_EQ(reads, expected);
    for (std::int32_t k = 1; k <= head.numwr; ++k) EXPECT_EQ(h5.wrfln(k), 3) << "write " << k;

    // The range check is the last statement, over c00013 (sets 3 and 1),
    // testing its initial values.
    EXPECT_EQ(h5.igtp(head.numig), "cv");
    ASSERT_EQ(h1.csnind(13), 2);
    EXPECT_EQ(h1.csstn(h1.csstnp(13)), 3);
    EXPECT_EQ(h1.csstn(h1.csstnp(13) + 1), 1);
}

// The shapes of the 99 coefficients: index sets first index first; a fixed
// dimension is written as the set after which its coefficient is declared.
TEST_F(OmbrelManifestTest, CoefficientShapes)
{
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    loadTables(head, nucs);
    const auto& h1 = tables::hsinc1();
    const std::vector<std::vector<std::int32_t>> shapes = {
        {6, 1},          {6, 8, 1},        {1},              {2, 8, 1},          {2, 8, 1},           // 1-5
        {2, 1},          {2, 1},           {2, 1},           {2, 1},             {1},                 // 6-10
        {1},             {2, 1, 1},        {3, 1},           {6, 8, 1},          {2, 8, 1},           // 11-15
        {2, 8, 1},       {2, 1},           {2, 1},           {2, 1},             {2, 1},              // 16-20
        {2, 1, 1},       {2, 1, 1},        {2, 1, 1},        {2, 1},             {1},                 // 21-25
        {9, 8, 1},       {10, 1},          {1},              {2, 1},             {1},                 // 26-30
        {1},             {1},              {1, 11},          {1},                {2, 1},              // 31-35
        {10, 1},         {1},              {1, 12},          {1},                {1, 13},             // 36-40
        {1, 14, 2},      {2, 1, 1, 21},    {2, 1, 1, 22},    {2, 1, 1, 15},      {2, 16, 1},          // 41-45
        {2, 17, 1},      {2, 17, 1},       {2, 1, 20},       {2, 1},             {9, 8, 1, 19, 19},   // 46-50
        {2, 1, 19, 19},  {2, 1, 19, 19},   {10, 1},          {6, 8, 1},          {2, 1},              // 51-55
        {2, 1},          {2, 1},           {2, 1},           {2, 8, 1},          {2, 8, 1},           // 56-60
        {2, 1, 1},       {2, 1, 1},        {6, 8, 1},        {6, 8, 1, 24},      {2, 8, 1, 23},       // 61-65
        {2, 8, 1, 23},   {6, 8, 1},        {6, 8, 1},        {6, 8, 1},          {6, 8, 1},           // 66-70
        {6, 8, 1},       {6, 8, 1},        {6, 8, 1},        {2, 8, 1},          {2, 8, 1},           // 71-75
        {2, 8, 1},       {2, 8, 1},        {6, 33},          {33},               {25, 33, 36},        // 76-80
        {25, 33, 36},    {6, 25, 33, 36},  {35, 25, 33, 36, 38}, {25, 33, 36},   {25, 33, 36},        // 81-85
        {6, 25, 33, 36}, {25, 33, 36},     {25, 33, 36},     {6, 25, 33, 36},    {25, 33, 37},        // 86-90
        {25, 33, 37},    {6, 25, 33, 37},  {35, 25, 33, 37, 38}, {25, 33, 37},   {25, 33, 37},        // 91-95
        {6, 25, 33, 37}, {25, 33, 37},     {25, 33, 37},     {6, 25, 33, 37},                         // 96-99
    };
    ASSERT_EQ(shapes.size(), 99u);
    std::map<std::size_t, int> byRank;
    for (std::int32_t c = 1; c <= 99; ++c) {
        std::vector<std::int32_t> got;
        for (std::int32_t k = 0; k < h1.csnind(c); ++k) got.push_back(h1.csstn(h1.csstnp(c) + k));
        EXPECT_EQ(got, shapes[static_cast<std::size_t>(c - 1)]) << "c" << c;
        ++byRank[got.size()];
    }
    // 12 arrays of one dimension, 25 of two, 45 of three, 14 of four, 3 of five.
    EXPECT_EQ(byRank, (std::map<std::size_t, int>{{1, 12}, {2, 25}, {3, 45}, {4, 14}, {5, 3}}));
}

// Formula statements: numbers and lines where the program holds them, the
// written coefficient as each statement's first entry, and the statements in
// increasing number.
TEST_F(OmbrelManifestTest, FormulaStatements)
{
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    loadTables(head, nucs);
    const auto& h5 = tables::hsinc5();
    std::map<std::int32_t, std::int32_t> firstEntry;  // statement -> its first coefficient entry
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
        {"s00001", 87, 269, 24},   {"s00016", 111, 327, 33},  {"s00023", 122, 353, 37},  {"s00045", 153, 457, 46},
        {"s00046", 155, 0, 47},    {"s00078", 276, 0, 69},    {"s00089", 321, 0, 78},    {"s00111", 381, 962, 82},
        {"s00116", 400, 979, 83},  {"s00130", 426, 1034, 89}, {"s00149", 456, 1104, 93}, {"s00171", 484, 1176, 93},
    };
    for (const auto& a : anchors) {
        SCOPED_TRACE(a.routine);
        EXPECT_EQ(h5.igtp(a.ig), "fm");
        if (a.line != 0) {
            EXPECT_EQ(h5.iglno(a.ig), a.line);
        }
        EXPECT_EQ(firstEntry[a.ig], a.written);
    }
    // Every "fm" is a formula writing one of the 72 named coefficients.
    std::int32_t formulas = 0;
    for (std::int32_t ig = 1; ig <= head.numig; ++ig) {
        if (h5.igtp(ig) != "fm") continue;
        ++formulas;
        const std::int32_t w = firstEntry[ig];
        EXPECT_TRUE((w >= 24 && w <= 62) || (w >= 67 && w <= 99)) << "statement " << ig << " writes c" << w;
    }
    EXPECT_EQ(formulas, 171);
}

// The formula column that the reference evaluator parses: one per formula
// row, its left side the written coefficient, and the arrays passed the
// coefficients read and the one written, in increasing number.
TEST_F(OmbrelManifestTest, FormulaColumnOfTheStatementRows)
{
    std::map<std::string, std::int32_t> csnoOf;
    for (const std::string& line : readTextFile(kManifest + "/coefficients.tsv")) {
        const auto f = splitTabs(line);
        if (line.empty() || line[0] == '#' || f[0] == "csno") continue;
        csnoOf[f[1]] = std::stoi(f[0]);
    }
    ASSERT_EQ(csnoOf.size(), 99u);
    std::vector<std::string> cols;
    int rows = 0;
    for (const std::string& line : readTextFile(kManifest + "/bcbc.tsv")) {
        if (line.empty() || line[0] == '#') continue;
        const auto f = splitTabs(line);
        if (cols.empty()) {
            cols = f;
            continue;
        }
        auto col = [&](const char* name) {
            const auto i = static_cast<std::size_t>(std::find(cols.begin(), cols.end(), name) - cols.begin());
            return i < f.size() ? f[i] : std::string();
        };
        if (col("kind") != "fm") continue;
        ++rows;
        SCOPED_TRACE(line);
        const std::string formula = col("formula");
        const std::int32_t written = std::stoi(col("written"));
        ASSERT_NE(formula.find(" = "), std::string::npos);
        EXPECT_EQ(formula.substr(0, formula.find('(')), col("ref"));
        EXPECT_EQ(csnoOf[col("ref")], written);
        std::set<std::int32_t> passed{written};
        std::stringstream in(col("arrays"));
        for (std::string x; std::getline(in, x, ',');) passed.insert(std::stoi(x));
        std::string expected;
        for (auto c : passed) expected += (expected.empty() ? "" : ",") + std::to_string(c);
        EXPECT_EQ(col("passed"), expected);
    }
    EXPECT_EQ(rows, 171);
}

TEST_F(OmbrelManifestTest, SetsSubsetsAndTheStageDesign)
{
    StatementRecords r;
    loadStatementRecords(r);
    ASSERT_EQ(r.sets.size(), 62u);
    ASSERT_EQ(r.subsets.size(), 74u);

    // (small set, big set) of every subset; 8, 13 to 20, 23 and 24 are the
    // big sets the program leaves open.
    const std::int32_t edges[74][2] = {
        {3, 2},   {4, 2},   {2, 8},   {5, 8},   {6, 9},   {2, 9},   {9, 10},  {5, 10},  {8, 10},  {7, 6},    // 1-10
        {23, 24}, {25, 8},  {26, 2},  {28, 2},  {28, 8},  {29, 2},  {29, 8},  {30, 2},  {30, 8},  {31, 2},   // 11-20
        {32, 2},  {33, 1},  {26, 8},  {34, 2},  {23, 36}, {39, 24}, {40, 24}, {41, 24}, {42, 24}, {43, 24},  // 21-30
        {44, 24}, {39, 23}, {45, 36}, {41, 36}, {41, 23}, {42, 36}, {42, 23}, {46, 36}, {46, 23}, {47, 36},  // 31-40
        {47, 23}, {48, 36}, {48, 23}, {49, 36}, {49, 23}, {50, 36}, {50, 23}, {51, 36}, {51, 23}, {52, 36},  // 41-50
        {52, 23}, {53, 36}, {53, 23}, {44, 36}, {44, 23}, {43, 36}, {43, 23}, {40, 36}, {54, 35}, {55, 38},  // 51-60
        {56, 35}, {57, 35}, {57, 6},  {58, 35}, {58, 6},  {59, 35}, {59, 6},  {7, 35},  {60, 38}, {61, 38},  // 61-70
        {45, 37}, {41, 37}, {62, 37}, {40, 37},                                                              // 71-74
    };
    for (std::int32_t s = 1; s <= 74; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(r.subsets.at(s).smallSet, edges[s - 1][0]);
        EXPECT_EQ(r.subsets.at(s).bigSet, edges[s - 1][1]);
    }

    // Sets 11 to 22 are fixed, with the extents of the coefficients
    // declared after them (set 18 has none: 2); the strides 14, 16, 17 and
    // 19 are bound to 2, 3, 3 and 2.
    const std::int32_t extents[12] = {5, 3, 2, 2, 2, 3, 3, 2, 2, 2, 2, 2};
    for (std::int32_t k = 11; k <= 22; ++k) {
        EXPECT_EQ(r.sets.at(k).elst, 'f') << "set " << k;
        EXPECT_EQ(r.sets.at(k).szub0, extents[k - 11]) << "set " << k;
    }
    // Small sets read only at their first element are not empty.
    EXPECT_GE(r.sets.at(7).szub0, 1);
    for (std::int32_t k = 39; k <= 62; ++k) EXPECT_GE(r.sets.at(k).szub0, 1) << "set " << k;

    // The stage design, on the fixed sets' elements as the manifest lists
    // them (the pair's element store is filled by the run's SET statements).
    std::map<std::int32_t, std::vector<std::string>> fixedElements;
    for (const std::string& line : readTextFile(kManifest + "/elements.tsv")) {
        const auto f = splitTabs(line);
        if (f.size() < 2 || f[0] == "setno" || line[0] == '#') continue;
        fixedElements[std::stoi(f[0])].push_back(f[1]);
    }
    auto elements = [&](std::int32_t k) {
        EXPECT_EQ(static_cast<std::int32_t>(fixedElements[k].size()), r.sets.at(k).szub0) << "set " << k;
        return fixedElements[k];
    };
    auto position = [&](std::int32_t small, std::int32_t big) {
        const auto b = elements(big);
        const auto it = std::find(b.begin(), b.end(), elements(small).at(0));
        return it == b.end() ? 0 : static_cast<std::int32_t>(it - b.begin()) + 1;
    };
    const auto s23 = elements(23), s24 = elements(24);
    ASSERT_EQ(s24.size(), s23.size() + 1);
    EXPECT_EQ(s24[0], elements(40).at(0));
    EXPECT_TRUE(std::equal(s23.begin(), s23.end(), s24.begin() + 1)) << "subset 11 maps t to t + 1";
    EXPECT_EQ(elements(39).at(0), s24.back());
    std::set<std::int32_t> in36, in37;
    for (std::int32_t k : {45, 41, 42, 46, 47, 48, 49, 50, 51, 52, 53, 44, 43, 39}) {
        const std::int32_t p = position(k, 36);
        EXPECT_GT(p, 0) << "set " << k;
        EXPECT_TRUE(in36.insert(p).second) << "set " << k << " shares a position of set 36";
    }
    EXPECT_EQ(std::find(s23.begin(), s23.end(), elements(45).at(0)), s23.end()) << "set 45 lies in set 23";
    for (std::int32_t k : {45, 41, 62, 40}) {
        const std::int32_t p = position(k, 37);
        EXPECT_GT(p, 0) << "set " << k;
        EXPECT_TRUE(in37.insert(p).second) << "set " << k << " shares a position of set 37";
    }
}

}  // namespace
