// darnish's manifest: axwrite writes its pair, the pair equals the
// committed golden, and the library's start-up readers find in it the
// program's own totals (statement kinds, sets, subsets, reads, writes, the
// head's switches and counts, the set formula of ENDWS_COMM and the range
// check).
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxhead.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/axwrite.hpp"
#include "standin/tests/support/model_pair.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;

const std::string kManifest = std::string(ZV_MANIFEST_DIR) + "/darnish";
const std::string kGolden = std::string(ZV_MANIFEST_DIR) + "/../goldens/darnish";

using standin::testing::StatementRecords;

class DarnishManifestTest : public standin::testing::ModelPairTest {
protected:
    DarnishManifestTest() : ModelPairTest("darnish", kManifest) {}
};

// What axwrite writes is what is committed: a change of the manifest or of
// the writer shows here first (standin/goldens/regenerate.sh writes them).
TEST_F(DarnishManifestTest, PairEqualsTheGolden)
{
    EXPECT_EQ(standin::testing::filesDifferingFromGolden(out_, kGolden, "darnish"), "");
}

TEST_F(DarnishManifestTest, TotalsReadBackByTheStartUpReaders)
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
        {"NUMCS", head.numcs, 50},
        {"coefficients in NUCS", nucs, 50},
        {"NUMST", head.numst, 59},
        {"NUMSS", head.numss, 62},
        {"NUMRD", head.numrd, 22},
        {"NUMWR", head.numwr, 21},
        {"NUMFL", head.numfl, 3},
        {"count 3", head.counts[2], 21},
        {"SET statements", kinds["st"], 59},
        {"SUBSET statements", kinds["ss"], 62},
        {"reads", kinds["rd"], 22},
        {"writes", kinds["wr"], 21},
        {"displays", kinds["ds"], 0},
        {"formulas and the set formula", kinds["fm"], 70},
        {"zero-divide defaults", kinds["zd"], 6},
        {"range checks", kinds["cv"], 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    for (int k = 1; k <= 17; ++k) EXPECT_EQ(head.switchOn(k), k == 8 || k == 17) << "switch " << k;

    const char* files[] = {"SETS", "BASEDATA", "RESULTS"};
    for (std::int32_t f = 1; f <= 3; ++f) {
        EXPECT_EQ(services::trimmed(h5.fllnam(f)), files[f - 1]);
        EXPECT_EQ(h5.fludst(f), 'n') << "FLUS of file " << f;
    }

    // The set formula of ENDWS_COMM: statement 28 at line 99, its entries
    // -1 and the integer flag c00001 it reads.
    EXPECT_EQ(h5.igtp(28), "fm");
    EXPECT_EQ(h5.iglno(28), 99);
    std::int32_t start = 1;
    for (std::int32_t ig = 1; ig < 28; ++ig) start += h5.ncsrig(ig);
    ASSERT_EQ(h5.ncsrig(28), 2);
    EXPECT_EQ(h5.csrig(start), -1);
    EXPECT_EQ(h5.csrig(start + 1), 1);
    EXPECT_EQ(h1.cstp(1), 'i');

    // The range check is the last statement, over c00014 (sets 3 and 1).
    EXPECT_EQ(h5.igtp(head.numig), "cv");
    EXPECT_EQ(services::trimmed(h1.csnam(14)), "c00014");
    ASSERT_EQ(h1.csnind(14), 2);
    EXPECT_EQ(h1.csstn(h1.csstnp(14)), 3);
    EXPECT_EQ(h1.csstn(h1.csstnp(14) + 1), 1);

    // Reads in statement order: driver 1 the flag, driver 2 c00002 to
    // c00014, driver 3 c00019 to c00023, c00025, c00027, driver 4 c00039.
    std::vector<std::int32_t> reads;
    for (std::int32_t k = 1; k <= head.numrd; ++k) {
        reads.push_back(h1.rdcsn(k));
        EXPECT_EQ(h1.rdfln(k), 2) << "read " << k;
    }
    EXPECT_EQ(reads, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 22, 23,
                                                25, 27, 39}));
}

// NUMFM counts the set formula with the 69 formulas (70).
TEST_F(DarnishManifestTest, NumfmCountsTheSetFormula)
{
    auxfiles::AuxStatementHead head;
    std::int32_t nucs = -1;
    loadTables(head, nucs);
    EXPECT_EQ(head.numfm, 70);
}

TEST_F(DarnishManifestTest, SetAndSubsetRecords)
{
    StatementRecords r;
    loadStatementRecords(r);
    ASSERT_EQ(r.sets.size(), 59u);
    ASSERT_EQ(r.subsets.size(), 62u);

    // ENDWS_COMM: selected from set 6 by a condition, through subset 10,
    // which the condition fills.
    const auto& endws = r.sets.at(10);
    EXPECT_EQ(services::trimmed(endws.name), "ENDWS_COMM");
    EXPECT_NE(endws.setcnd, 0);
    EXPECT_EQ(endws.elst, 'F');
    EXPECT_EQ(endws.opset1, 6);
    EXPECT_EQ(endws.opset2, 10);
    EXPECT_EQ(r.subsets.at(10).sstp, 'f');
    EXPECT_EQ(r.subsets.at(10).smallSet, 10);
    EXPECT_EQ(r.subsets.at(10).bigSet, 6);

    // The subsets the formulas rely on, as (small set, big set).
    struct Edge {
        std::int32_t ssno, small, big;
    };
    const Edge edges[] = {
        {1, 3, 2},    {2, 4, 2},    {3, 2, 7},    {4, 5, 7},    {5, 6, 8},    {6, 2, 8},   {7, 8, 9},
        {9, 7, 9},    {12, 12, 6},  {13, 13, 1},  {15, 15, 2},  {16, 16, 2},  {17, 17, 16}, {28, 28, 16},
        {29, 29, 6},  {33, 29, 34}, {35, 35, 6},  {37, 36, 6},  {38, 37, 6},  {40, 38, 39}, {41, 40, 39},
        {42, 41, 38}, {54, 53, 38}, {55, 54, 34}, {56, 55, 30}, {57, 56, 30}, {58, 54, 30}, {59, 57, 30},
        {60, 58, 30}, {61, 59, 30}, {62, 12, 30},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(e.ssno);
        EXPECT_EQ(r.subsets.at(e.ssno).smallSet, e.small);
        EXPECT_EQ(r.subsets.at(e.ssno).bigSet, e.big);
    }

    // Sets 35, 12, 36 and 37 are the parts of set 6 the shares sum over.
    for (std::int32_t part : {35, 12, 36, 37}) {
        const bool inSix = std::any_of(r.subsets.begin(), r.subsets.end(), [&](const auto& s) {
            return s.second.smallSet == part && s.second.bigSet == 6;
        });
        EXPECT_TRUE(inSix) << "set " << part;
    }

    // Sets read only at their first element have room for one at least;
    // the stage pickers have room for exactly one.
    for (std::int32_t s = 40; s <= 59; ++s) EXPECT_GE(r.sets.at(s).szub0, 1) << "set " << s;
    EXPECT_GE(r.sets.at(12).szub0, 1);
    for (std::int32_t s = 40; s <= 53; ++s) EXPECT_EQ(r.sets.at(s).szub0, 1) << "set " << s;

    // The 21 writes go to RESULTS and cover every result no formula reads,
    // and the arrays the checks on RESULTS need.
    EXPECT_EQ(r.writtenCoefficients.size(), 21u);
    EXPECT_TRUE(std::all_of(r.writtenFiles.begin(), r.writtenFiles.end(), [](std::int32_t f) { return f == 3; }));
    for (std::int32_t c : {26, 29, 31, 35, 36, 37, 40, 41, 42, 43, 44, 45, 46, 48, 50, 18, 32, 33, 34, 38, 47})
        EXPECT_NE(std::find(r.writtenCoefficients.begin(), r.writtenCoefficients.end(), c),
                  r.writtenCoefficients.end())
            << "coefficient " << c;
}

}  // namespace
