// The submatrix routines of tessaly's equation drivers m00027 to m00029 on
// small hand-made storage: the drivers' tables against the model's counts
// and the manifest's submatrix table; every routine against the
// independent evaluation of its equation's rows (the manifest's "entries")
// bit for bit and in order, on sizes that differ from set to set and
// mappings that are never the identity, with KZC off and on, under FMRHSC
// with excluded columns, with zeros, -0, NaNs and ones and with empty sets;
// the exact cases of the lagged demand prices, the constant entries and the
// merges; and the unsafe forms: an empty subset whose first element a
// routine reads, a mapping off its big set.
//
// Every routine runs through the frame with its own record group on the
// statement file, ROWBF and COLBF 0, so that a nonzero's row and column
// are the routine's row and component.
#include "programs/tessaly/equations.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/gensubmatrix.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "linear/pqmnz.hpp"
#include "programs/tessaly/equationkit.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/equations_support.hpp"
#include "programs/tessaly/tests/support/routinebench.hpp"
#include "services/arith.hpp"
#include "services/core/bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/refeval.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using driver::EquationRow;
using driver::EquationRowKind;
using services::ErrMsg;

using namespace tessaly::testing::bench;

// The argument sets of the variables and equations the routines touch.
const std::map<int, std::vector<int>> kVariableSets = {
    {5, {9, 1}},        {8, {2, 1}},        {13, {9, 1}},       {14, {9, 1}},      {15, {6, 7, 1}},
    {18, {2, 7, 1}},    {72, {7}},          {73, {1}},          {74, {7, 1}},      {75, {7}},
    {76, {1}},          {78, {2}},          {79, {7}},          {80, {1}},         {81, {2, 7, 1}},
    {82, {2, 7, 1}},    {83, {2, 7, 1}},    {85, {6}},          {86, {7}},         {87, {1}},
    {88, {6, 7, 1}},    {244, {6, 7, 1}},   {246, {6, 7, 1, 28}}, {250, {6, 7, 1}}, {251, {2, 7, 1, 27}},
    {254, {2, 7, 1, 27}}, {257, {6, 7, 1}}, {258, {6, 1}},
};
const std::map<int, std::vector<int>> kEquationSets = {
    {222, {11, 7, 1}}, {223, {2, 7, 1}},  {224, {2, 7, 1, 27}}, {225, {2, 7, 1}}, {226, {2, 7, 1, 27}},
    {227, {11, 7, 1}}, {228, {10, 7, 1}}, {229, {11, 1}},        {230, {10, 1}},   {231, {9, 1}},
    {232, {2, 7, 1}},
};

// The drivers m00027 to m00029, the subsets the routines map through.
Scope scope2729()
{
    return {.drivers = {&tessaly::m00027Table(), &tessaly::m00028Table(), &tessaly::m00029Table()},
            .variableSets = kVariableSets,
            .equationSets = kEquationSets,
            .mapped = {3, 9, 10, 11, 13, 18, 19}};
}

// ---- The bench --------------------------------------------------------------------------------

// Sets of pairwise different sizes, the subsets mapping onto scattered
// positions of their big sets, never the identity.
class TessalyEquations2729 : public RoutineBench<services::testing::RunFixture> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        install(scope2729());
        standardSizes();
    }

    void standardSizes()
    {
        const std::pair<int, int> given[] = {{1, 3},  {2, 5},  {6, 6},  {7, 7},  {9, 11}, {10, 2},
                                             {11, 4}, {13, 3}, {27, 4}, {28, 5}, {30, 2}, {31, 3}};
        for (const auto& [set, n] : given) size(set, n);
        map(3, 2, 7, {6, 1, 7, 3, 4});
        map(9, 7, 9, {10, 3, 1, 8, 11, 5, 9});
        map(10, 10, 6, {5, 2});
        map(11, 11, 6, {3, 6, 1, 4});
        map(13, 13, 7, {7, 2, 5});
        map(18, 31, 28, {4, 2, 5});
        map(19, 30, 27, {3, 1});
        reset();
    }

    // The routines s01219 to s01322 (m00027's first ones have tests of
    // their own).
    std::vector<int> routines() const
    {
        std::vector<int> all = RoutineBench::routines();
        std::erase_if(all, [](int subm) { return subm < 1219; });
        return all;
    }
};


// ---- The tables --------------------------------------------------------------------------------

TEST_F(TessalyEquations2729, TheTablesHoldTheModelsSubmatricesInOrder)
{
    const TableShape shapes[] = {
        {&tessaly::m00027Table(), 1191, 1243, 10, 46, 7, 7, 8},
        {&tessaly::m00028Table(), 1244, 1304, 5, 54, 7, 1, 13},
        {&tessaly::m00029Table(), 1305, 1323, 2, 15, 4, 2, 0},
    };
    for (const TableShape& s : shapes) expectTableShape(s);
    EXPECT_EQ(routines().size(), 88u);
}

// The tables equal the manifest's submatrix table (beqs.tsv, a separate
// transcription of the drivers): number, equation, variable, routine or
// simple, tag and arrays, in order.
TEST_F(TessalyEquations2729, TheTablesEqualTheManifestsSubmatrixTable)
{
    auto manifest = manifestSubmatrices(ZV_TESSALY_MANIFEST, [](const std::string& driver, int) {
        return driver == "M00027" || driver == "M00028" || driver == "M00029";
    });
    for (const driver::EquationDriver* d : scope_.drivers) expectTableAsManifest(*d, kBefore, manifest);
    // Each equation's name and statement number, as equations.tsv gives them.
    const std::vector<std::string> order = expectEquationsAsManifest(scope_.drivers, ZV_TESSALY_MANIFEST, true);
    EXPECT_EQ(order, (std::vector<std::string>{"spfactprice3b", "mpfactprice1", "mpfactprice2", "mpfactprice3a",
                                               "mpfactprice3b", "taxbuget", "taxbuget2", "dmnddprice1", "dmnddprice2",
                                               "dmndiprices1", "dmndiprices2", "endwm", "endwsa", "endwm_sfp",
                                               "endws_sfp", "outputsubsidy", "inputsubsidy"}));
}

// ---- Every routine against the evaluator ------------------------------------------------------

// Bit for bit and in order: two seeds with KZC off and on, data with zeros,
// -0, NaNs and ones (KZC off and on), and FMRHSC with every fifth component
// of every variable marked "x".
TEST_F(TessalyEquations2729, EveryRoutineEqualsTheEvaluatorsRows)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    struct Case {
        const char* what;
        std::uint32_t seed;
        int kzc;
        int special;    // every special-th element a special value; 0 none
        int fmrhsc;
    };
    const Case cases[] = {
        {"seed 21", 21, 0, 0, 0},
        {"seed 22, KZC", 22, 1, 0, 0},
        {"zeros, -0, NaNs and ones", 23, 0, 5, 0},
        {"zeros, -0, NaNs and ones, KZC", 24, 1, 3, 0},
        {"FMRHSC, every fifth column excluded", 25, 0, 0, 1},
        {"FMRHSC, KZC, specials", 26, 1, 4, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        tables::hsinc1().fmrhsc = k.fmrhsc;
        excludedEvery_ = k.fmrhsc ? 5 : 0;
        prepare();
        fillDistinct(k.seed);
        if (k.special) sprinkle(k.special);
        for (int subm : routines()) {
            SCOPED_TRACE(subm);
            ASSERT_TRUE(ev.stated(subm - kBefore));
            const Entries got = run(subm);
            EXPECT_EQ(got, expected(ev, subm));
            if (k.special == 0 && k.fmrhsc == 0) {
                EXPECT_FALSE(got.empty());
            }
        }
    }
}

// Sizes that empty a loop: rows handed over with nothing, or no row; the
// one element of set 27 (no lag).
TEST_F(TessalyEquations2729, EmptyAndSingleSetsEqualTheEvaluator)
{
    standin::testing::RefRowsEvaluator ev;
    ASSERT_NO_FATAL_FAILURE(loadEvaluator(ev));
    // (A set whose elements a subset maps onto cannot be emptied alone.)
    const std::pair<int, int> cases[] = {{13, 0}, {11, 0}, {10, 0}, {7, 0}, {27, 1}, {2, 0}, {1, 0}};
    for (const auto& [set, n] : cases) {
        for (int kzc : {0, 1}) {
            SCOPED_TRACE("set " + std::to_string(set) + " of " + std::to_string(n) + (kzc ? ", KZC" : ""));
            standardSizes();
            size(set, n);
            if (set == 27) {
                size(30, 1);
                map(19, 30, 27, {1});
            }
            if (set == 7) {
                size(9, 11);
                size(13, 0);
                map(3, 2, 7, {});
                size(2, 0);
            }
            tables::hsinc1().kzc = kzc;
            prepare();
            fillDistinct(31);
            for (int subm : routines()) {
                SCOPED_TRACE(subm);
                EXPECT_EQ(run(subm), expected(ev, subm));
            }
        }
    }
    // set 13 empty: the afecom routines of the totals still give their rows.
    standardSizes();
    size(13, 0);
    prepare();
    fillDistinct(32);
    EXPECT_EQ(run(1283).size(), 4u * 3u * 6u);   // f = M11(b) merged
    EXPECT_TRUE(run(1277).empty());
    EXPECT_EQ(run(1289).size(), 4u * 3u);
}

// ---- Exact cases -------------------------------------------------------------------------------

// The lag index d - 1: direct within +-10^9, else through the integer
// operation, which gives 1 on an overflow (and raises the flag) and 1 while
// the flag stands.
TEST_F(TessalyEquations2729, TheLagIndexIsGuardedAtItsBounds)
{
    struct Case {
        std::int32_t d;
        std::int32_t lag;
        bool flagBefore;
        bool flagAfter;
    };
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    const Case cases[] = {
        {1, 0, false, false},
        {2, 1, false, false},
        {1000000000, 999999999, false, false},     // the upper bound: direct
        {1000000001, 1000000000, false, false},    // past it: the operation, exact
        {-1000000000, -1000000001, false, false},  // the lower bound: direct
        {-1000000001, -1000000002, false, false},  // past it: the operation, exact
        {hi, hi - 1, false, false},
        {lo, 1, false, true},                      // overflows: 1, the flag raised
        {2, 1, true, true},                        // direct: the standing flag not consulted
        {1000000000, 999999999, true, true},       // the bounds are direct, whatever the flag
        {-1000000000, -1000000001, true, true},
        {1000000001, 1, true, true},               // the operation while the flag stands: 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.d);
        services::zvbas1().intarithproblem = k.flagBefore;
        EXPECT_EQ(tessaly::eqkit::lagOf(k.d), k.lag);
        EXPECT_EQ(services::zvbas1().intarithproblem, k.flagAfter);
    }
    services::zvbas1().intarithproblem = false;
}

// The constant entries and the lagged rows, one table: the submatrix, KZC,
// and the entries of its first rows as the equations give them.
TEST_F(TessalyEquations2729, TheConstantAndLaggedEntriesAreExact)
{
    // Rows of dmnddprice2 and dmndiprices2 are (c, b, a, d): n(2) n(7) n(1)
    // = 105 rows for each d; pmx's component of (c, b, a, e) is
    // c + 5 (b - 1) + 35 (a - 1) + 105 (e - 1).
    const std::int32_t perD = 105;
    struct Case {
        const char* what;
        int subm;
        int kzc;
        std::int32_t row;      // the row looked at
        Entries want;          // its entries, in order
    };
    const float nz = -0.0f;
    const Case cases[] = {
        {"lagged d = 1: the own entry alone", 1238, 0, 1, {{1.0f, 1, 1}}},
        {"lagged d = 1, KZC: +0 onto the own, +0 elsewhere", 1238, 1, 1,
         {{1.0f, 1, 1}, {0.0f, 1, 1 + perD}, {0.0f, 1, 1 + 2 * perD}, {0.0f, 1, 1 + 3 * perD}}},
        {"lagged d = 2: -1 at d - 1", 1238, 0, 1 + perD, {{1.0f, 1 + perD, 1 + perD}, {-1.0f, 1 + perD, 1}}},
        {"lagged d = 3, KZC: -0 elsewhere", 1245, 1, 1 + 2 * perD,
         {{1.0f, 1 + 2 * perD, 1 + 2 * perD}, {nz, 1 + 2 * perD, 1}, {-1.0f, 1 + 2 * perD, 1 + perD},
          {nz, 1 + 2 * perD, 1 + 3 * perD}}},
        {"pm at d = 1", 1237, 0, 1, {{-1.0f, 1, M(9, M(3, 1))}}},
        {"pm at d = 2: nothing", 1237, 0, 1 + perD, {}},
        {"pm at d = 2, KZC: +0", 1237, 1, 1 + perD, {{0.0f, 1 + perD, M(9, M(3, 1))}}},
        {"pim at d = 2, KZC: +0", 1244, 1, 2 + perD, {{0.0f, 2 + perD, 2}}},
        {"pm of dmnddprice1", 1233, 0, 2, {{1.0f, 2, M(9, M(3, 2))}}},
        {"pmx at P19(1) = 3", 1235, 0, 1, {{-1.0f, 1, 1 + 2 * perD}}},
        {"pimx at P19(1) = 3", 1242, 1, 7, {{-1.0f, 7, 2 + 5 + 2 * perD}}},
        {"del_tax 100 at (M11(c), b, a)", 1232, 0, 2, {{100.0f, 2, 6}}},
        {"del_endwsubsidy 100", 1274, 1, 2, {{100.0f, 2, 2}}},
        {"del_endwsfp 100 at (M10(b), a)", 1304, 0, 3, {{100.0f, 3, 5 + 6}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        standardSizes();
        tables::hsinc1().kzc = k.kzc;
        prepare();   // every array zero: the constants alone make entries
        Entries row;
        for (const Entry& e : run(k.subm))
            if (e.row == k.row) row.push_back(e);
        EXPECT_EQ(row, k.want);
    }
}

// The merges: a first part dropped as zero lets the second make the
// entry, appended behind; a sum that cancels stays as a zero entry (the
// collector then drops it unless KZC).
TEST_F(TessalyEquations2729, MergedTermsMeetOnTheirCommonColumn)
{
    prepare();
    fillDistinct(33);
    // endwm_sfp, afecom, row (b, a) = (1, 1): the f entries at 1..6, then
    // C00329(1, 1) added at M11(1) = 3.
    Entries got = run(1283);
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[2], (Entry{C(328, 1, 3, 1) + C(329, 1, 1), 1, 3}));
    C(328, 1, 3, 1) = 0.0f;
    got = run(1283);
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(got[5], (Entry{C(329, 1, 1), 1, 3}));   // appended after f = 1, 2, 4, 5, 6
    C(328, 1, 3, 1) = 0.5f;
    C(329, 1, 1) = -0.5f;
    got = run(1283);
    EXPECT_EQ(got[2].column, 4);   // the cancelled sum is dropped by the collector
    tables::hsinc1().kzc = 1;
    got = run(1283);
    EXPECT_EQ(got[2], (Entry{0.0f, 1, 3}));
    tables::hsinc1().kzc = 0;
    // taxbuget2, pfe, row 1 (c, b, a) = (1, 1, 1): the single entry at
    // (M11(1), 1, 1) = 3, then d = 1..6 with d = 3 merged onto it.
    got = run(1221);
    ASSERT_GE(got.size(), 6u);
    const float q = C(76, 1), p = C(71, 1), a = C(21, 3, 1, 1), b = C(170, 3, 1, 1);
    const float x = q - p;
    const float single = -(q * b - q * a);
    EXPECT_EQ(got[0], (Entry{-((x * a) * C(75, 3, 1, 1) - (x * b) * C(75, 3, 1, 1)) + single, 1, 3}));
    EXPECT_EQ(got[1].column, 1);
}

// An error in m00028's first routine ends the driver: the routine's and
// the driver's trace lines, no later submatrix built.
TEST_F(TessalyEquations2729, AnErrorInTheFirstRoutineEndsTheDriver)
{
    prepare();
    fillDistinct(35);
    (void)run(1307);                 // the statement file in place
    tables::hsinc1().ncp(8) = 2;     // pim's rows reach components past 2
    linear::pqmnz().eqnz = 0;
    driver::EquationArguments args;
    args.equations = 1;
    ErrMsg err;
    driver::runEquationDriver(tessaly::m00028Table(), tessaly::storage(), args, err);
    ASSERT_TRUE(err.isError());
    EXPECT_NE(err.text().find("S01244 pim"), std::string::npos) << err.text();
    EXPECT_NE(terminalText().find("(ERROR RETURN FROM ROUTINE: M00028)"), std::string::npos) << terminalText();
    EXPECT_EQ(terminalText().find("S01245"), std::string::npos);
}

// ---- The unsafe forms end in internal errors ---------------------------------------------------

// A routine that reads the first element of subset 18 or 19 while it is
// empty, or a mapping off its big set: an internal error naming the subset,
// and nothing handed over.
TEST_F(TessalyEquations2729, AnEmptyFixedSubsetOrAMappingOffItsBigSetIsAnInternalError)
{
    struct Case {
        int subm;
        int subset;
        int emptySet;    // the small set emptied, 0 for a slot changed
        int slot;
        std::int32_t value;
        const char* says;
    };
    const Case cases[] = {
        {1247, 18, 31, 0, 0, "Fixed element of empty subset 18"},
        {1259, 18, 31, 0, 0, "Fixed element of empty subset 18"},
        {1275, 18, 31, 0, 0, "Fixed element of empty subset 18"},
        {1303, 18, 31, 0, 0, "Fixed element of empty subset 18"},
        {1235, 19, 30, 0, 0, "Fixed element of empty subset 19"},
        {1242, 19, 30, 0, 0, "Fixed element of empty subset 19"},
        {1273, 18, 0, 1, 6, "subset 18"},
        {1242, 19, 0, 1, 5, "subset 19"},
        {1219, 11, 0, 4, 7, "subset 11"},
        {1290, 13, 0, 2, 8, "subset 13"},
        {1309, 3, 0, 1, 0, "subset 3"},
        {1311, 9, 0, 7, 12, "subset 9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.subm);
        standardSizes();
        if (k.emptySet) size(k.emptySet, 0);
        prepare();
        fillDistinct(34);
        if (!k.emptySet) tables::hsinc6().ssmp(tables::hsinc5().ssmpst(k.subset) + k.slot - 1) = k.value;
        ErrMsg err;
        const Entries got = run(k.subm, err);
        ASSERT_TRUE(err.isError());
        EXPECT_NE(err.text().find(k.says), std::string::npos) << err.text();
        EXPECT_TRUE(got.empty());
    }
}

}  // namespace
