// tessaly's model formula routines on small hand-made storage: every
// formula run once on a consistent model, the exact cases of the model's
// divisions, sums and partial writes as one table, the rules of the
// formula kit, and the entry checks that stop a routine before it indexes
// outside its arrays or subset mappings.
#include "programs/tessaly/routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/tessaly/formulakit.hpp"
#include "programs/tessaly/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/tests/support/routine_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Routine = void (*)(int, char, ErrMsg&);

// The set sizes, the subset mappings and their store are all laid out from these counts. Set and
// subset numbers start at 1 as the model's do, so a vector over sets is indexed by set - 1.
constexpr int kSets = 31;
constexpr int kSubsets = 19;
// At least as long as the largest small set given a mapping below: subset 7 maps the 15 elements
// of set 8. The store then has 19 x 16 = 304 slots, a bound that the entry-check test steps over
// on purpose.
constexpr int kSlots = 16;   // mapping slots per subset

// One row per routine, shared by the tests that run the whole model. The tag goes into the failure
// trace, while written and arrays are what the two isolation tests hold the routine to.
struct Named {
    const char* tag;
    Routine routine;
    int written;                // the coefficient its formula writes
    // The written coefficient is listed here too. The read test leaves the listed arrays alone, so
    // a formula that writes part of its target starts both of its runs from the same old elements.
    std::vector<int> arrays;    // every coefficient its formula names
};

// s00009 to s00154 in model order, each with the coefficients the model's
// statement tables say it writes and names.
const Named kRoutines[] = {
    {"S00009", tessaly::s00009, 30, {18, 30}},
    {"S00010", tessaly::s00010, 30, {19, 20, 30}},
    {"S00011", tessaly::s00011, 31, {17, 31}},
    {"S00012", tessaly::s00012, 31, {30, 31}},
    {"S00013", tessaly::s00013, 32, {10, 14, 23, 32}},
    {"S00014", tessaly::s00014, 33, {21, 33}},
    {"S00015", tessaly::s00015, 33, {28, 29, 32, 33}},
    {"S00016", tessaly::s00016, 33, {28, 32, 33}},
    {"S00017", tessaly::s00017, 33, {31, 33}},
    {"S00018", tessaly::s00018, 34, {9, 11, 34}},
    {"S00019", tessaly::s00019, 35, {34, 35}},
    {"S00020", tessaly::s00020, 36, {13, 15, 36}},
    {"S00021", tessaly::s00021, 37, {36, 37}},
    {"S00022", tessaly::s00022, 38, {8, 35, 37, 38}},
    {"S00023", tessaly::s00023, 39, {9, 10, 39}},
    {"S00024", tessaly::s00024, 40, {11, 12, 40}},
    {"S00025", tessaly::s00025, 41, {39, 40, 41}},
    {"S00026", tessaly::s00026, 42, {13, 14, 42}},
    {"S00027", tessaly::s00027, 43, {15, 16, 43}},
    {"S00028", tessaly::s00028, 44, {42, 43, 44}},
    {"S00029", tessaly::s00029, 45, {19, 23, 45}},
    {"S00030", tessaly::s00030, 46, {20, 22, 46}},
    {"S00031", tessaly::s00031, 47, {45, 46, 47}},
    {"S00032", tessaly::s00032, 48, {21, 30, 48}},
    {"S00033", tessaly::s00033, 49, {48, 49}},
    {"S00034", tessaly::s00034, 50, {31, 33, 50}},
    {"S00035", tessaly::s00035, 51, {50, 51}},
    {"S00036", tessaly::s00036, 52, {27, 28, 52}},
    {"S00037", tessaly::s00037, 53, {52, 53}},
    {"S00038", tessaly::s00038, 54, {25, 26, 54}},
    {"S00039", tessaly::s00039, 55, {54, 55}},
    {"S00040", tessaly::s00040, 57, {31, 57}},
    {"S00041", tessaly::s00041, 58, {24, 31, 58}},
    {"S00042", tessaly::s00042, 59, {58, 59}},
    {"S00043", tessaly::s00043, 60, {36, 60}},
    {"S00044", tessaly::s00044, 62, {60, 61, 62}},
    {"S00045", tessaly::s00045, 63, {11, 34, 63}},
    {"S00046", tessaly::s00046, 64, {60, 61, 62, 64}},
    {"S00047", tessaly::s00047, 66, {65, 66}},
    {"S00048", tessaly::s00048, 67, {60, 66, 67}},
    {"S00049", tessaly::s00049, 67, {60, 66, 67}},
    {"S00050", tessaly::s00050, 68, {60, 61, 66, 68}},
    {"S00051", tessaly::s00051, 69, {69}},
    {"S00052", tessaly::s00052, 69, {60, 67, 68, 69}},
    {"S00053", tessaly::s00053, 70, {15, 36, 70}},
    {"S00054", tessaly::s00054, 72, {20, 30, 72}},
    {"S00055", tessaly::s00055, 73, {30, 73}},
    {"S00056", tessaly::s00056, 74, {30, 73, 74}},
    {"S00057", tessaly::s00057, 75, {30, 73, 75}},
    {"S00058", tessaly::s00058, 75, {73, 74, 75}},
    {"S00059", tessaly::s00059, 77, {30, 77}},
    {"S00060", tessaly::s00060, 79, {57, 58, 78, 79}},
    {"S00061", tessaly::s00061, 80, {24, 31, 80}},
    {"S00062", tessaly::s00062, 83, {25, 83}},
    {"S00063", tessaly::s00063, 86, {85, 86}},
    {"S00064", tessaly::s00064, 87, {85, 87}},
    {"S00065", tessaly::s00065, 88, {29, 88}},
    {"S00066", tessaly::s00066, 89, {29, 89}},
    {"S00067", tessaly::s00067, 90, {29, 90}},
    {"S00068", tessaly::s00068, 91, {86, 90, 91}},
    {"S00069", tessaly::s00069, 91, {85, 87, 91}},
    {"S00070", tessaly::s00070, 92, {89, 90, 92}},
    {"S00071", tessaly::s00071, 92, {29, 88, 92}},
    {"S00072", tessaly::s00072, 93, {85, 93}},
    {"S00073", tessaly::s00073, 94, {85, 86, 94}},
    {"S00074", tessaly::s00074, 94, {86, 87, 93, 94}},
    {"S00075", tessaly::s00075, 95, {27, 86, 95}},
    {"S00076", tessaly::s00076, 96, {27, 95, 96}},
    {"S00077", tessaly::s00077, 97, {86, 95, 97}},
    {"S00078", tessaly::s00078, 98, {37, 38, 98}},
    {"S00079", tessaly::s00079, 99, {35, 38, 99}},
    {"S00080", tessaly::s00080, 100, {8, 38, 100}},
    {"S00081", tessaly::s00081, 101, {50, 101}},
    {"S00082", tessaly::s00082, 102, {21, 102}},
    {"S00083", tessaly::s00083, 104, {24, 33, 104}},
    {"S00084", tessaly::s00084, 105, {41, 44, 47, 49, 51, 53, 55, 105}},
    {"S00085", tessaly::s00085, 107, {62, 98, 99, 100, 106, 107}},
    {"S00086", tessaly::s00086, 108, {62, 98, 107, 108}},
    {"S00087", tessaly::s00087, 109, {99, 107, 109}},
    {"S00088", tessaly::s00088, 110, {100, 107, 110}},
    {"S00089", tessaly::s00089, 111, {111}},
    {"S00090", tessaly::s00090, 112, {112}},
    {"S00091", tessaly::s00091, 113, {113}},
    {"S00092", tessaly::s00092, 114, {23, 32, 114}},
    {"S00093", tessaly::s00093, 115, {14, 32, 115}},
    {"S00094", tessaly::s00094, 116, {10, 32, 116}},
    {"S00095", tessaly::s00095, 117, {32, 33, 117}},
    {"S00096", tessaly::s00096, 118, {29, 33, 118}},
    {"S00097", tessaly::s00097, 119, {28, 33, 119}},
    {"S00098", tessaly::s00098, 120, {12, 16, 22, 120}},
    {"S00099", tessaly::s00099, 121, {22, 120, 121}},
    {"S00100", tessaly::s00100, 122, {16, 120, 122}},
    {"S00101", tessaly::s00101, 123, {12, 120, 123}},
    {"S00102", tessaly::s00102, 124, {21, 33, 124}},
    {"S00103", tessaly::s00103, 125, {27, 29, 125}},
    {"S00104", tessaly::s00104, 125, {27, 125}},
    {"S00105", tessaly::s00105, 126, {125, 126}},
    {"S00106", tessaly::s00106, 127, {26, 127}},
    {"S00107", tessaly::s00107, 128, {127, 128}},
    {"S00108", tessaly::s00108, 129, {33, 129}},
    {"S00109", tessaly::s00109, 130, {129, 130}},
    {"S00110", tessaly::s00110, 131, {26, 27, 29, 31, 34, 36, 131}},
    {"S00111", tessaly::s00111, 132, {125, 132}},
    {"S00112", tessaly::s00112, 133, {126, 133}},
    {"S00113", tessaly::s00113, 134, {127, 134}},
    {"S00114", tessaly::s00114, 135, {27, 28, 135}},
    {"S00115", tessaly::s00115, 136, {27, 29, 32, 135, 136}},
    {"S00116", tessaly::s00116, 136, {27, 32, 135, 136}},
    {"S00117", tessaly::s00117, 137, {136, 137}},
    {"S00118", tessaly::s00118, 138, {30, 34, 36, 138}},
    {"S00119", tessaly::s00119, 139, {126, 128, 139}},
    {"S00120", tessaly::s00120, 140, {38, 140}},
    {"S00121", tessaly::s00121, 141, {111, 141}},
    {"S00122", tessaly::s00122, 142, {112, 142}},
    {"S00123", tessaly::s00123, 143, {113, 143}},
    {"S00124", tessaly::s00124, 144, {36, 144}},
    {"S00125", tessaly::s00125, 145, {144, 145}},
    {"S00126", tessaly::s00126, 146, {144, 145, 146}},
    {"S00127", tessaly::s00127, 147, {61, 66, 146, 147}},
    {"S00128", tessaly::s00128, 148, {61, 146, 148}},
    {"S00129", tessaly::s00129, 149, {61, 146, 148, 149}},
    {"S00130", tessaly::s00130, 150, {37, 150}},
    {"S00131", tessaly::s00131, 151, {35, 151}},
    {"S00132", tessaly::s00132, 152, {8, 152}},
    {"S00133", tessaly::s00133, 153, {140, 150, 153}},
    {"S00134", tessaly::s00134, 154, {140, 151, 154}},
    {"S00135", tessaly::s00135, 155, {140, 152, 155}},
    {"S00136", tessaly::s00136, 156, {107, 156}},
    {"S00137", tessaly::s00137, 157, {38, 107, 140, 156, 157}},
    {"S00138", tessaly::s00138, 158, {85, 158}},
    {"S00139", tessaly::s00139, 159, {27, 29, 159}},
    {"S00140", tessaly::s00140, 159, {27, 29, 159}},
    {"S00141", tessaly::s00141, 160, {85, 160}},
    {"S00142", tessaly::s00142, 161, {27, 160, 161}},
    {"S00143", tessaly::s00143, 161, {27, 161}},
    {"S00144", tessaly::s00144, 162, {161, 162}},
    {"S00145", tessaly::s00145, 163, {161, 162, 163}},
    {"S00146", tessaly::s00146, 164, {27, 29, 164}},
    {"S00147", tessaly::s00147, 164, {27, 164}},
    {"S00148", tessaly::s00148, 165, {27, 29, 165}},
    {"S00149", tessaly::s00149, 166, {27, 161, 166}},
    {"S00150", tessaly::s00150, 167, {160, 161, 167}},
    {"S00151", tessaly::s00151, 168, {27, 29, 168}},
    {"S00152", tessaly::s00152, 168, {27, 168}},
    {"S00153", tessaly::s00153, 169, {27, 29, 169}},
    {"S00154", tessaly::s00154, 169, {27, 29, 169}},
};

// Sizes that differ from set to set, so that an index running over the
// wrong set leaves its array's extent; subsets map their small sets
// onto scattered positions of their big sets, never the identity.
class TessalyRoutines : public standin::testing::RoutineRunFixture {
protected:
    // The work is in prepare() and not here, so that the table tests can call it again and give
    // each row a fresh model within one test.
    void SetUp() override
    {
        RunFixture::SetUp();
        prepare();
    }

    // A fresh run with the model's tables, mappings, storage (all zero) and
    // statement file.
    void prepare()
    {
        // The order matters from here on: sizes before the model tables, tables before the
        // mappings, and both before the allocation, which takes its extents from the sizes.
        startRun();
        // Sets 13 to 31 keep the size 2. The twelve given below range from 1 to 16.
        std::vector<std::int32_t> sizes(kSets, 2);
        const std::pair<int, int> given[] = {{1, 3}, {2, 6},  {3, 2},  {4, 4},  {5, 1},  {6, 9},
                                             {7, 7}, {8, 15}, {9, 16}, {10, 4}, {11, 5}, {12, 8}};
        for (const auto& [set, size] : given) sizes[static_cast<std::size_t>(set - 1)] = size;
        // Copies the sizes into the run's tables. Tests that change a size later do it through
        // hsinc5().ssz, after the arrays have been allocated.
        driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
        installStatementKit(kSubsets, kSlots);
        ErrMsg err;
        // Gives each subset a full row of valid positions first, so that the ones not mapped below
        // (8, 10 and 13 to 19) are usable too. The calls that follow replace this row for the
        // subsets whose positions the tests count on.
        for (int s = 1; s <= kSubsets; ++s) map(s, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        // Subsets 1 and 2 split the six elements of set 2 without overlap: 5 and 2 here, 1, 6, 3
        // and 4 in the next line. Formula pairs that write one target through the two subsets
        // therefore cover it exactly, and an element outside a formula's subset can be checked to
        // keep its old value.
        map(1, 3, {5, 2});
        map(2, 4, {1, 6, 3, 4});
        // The first link of a chain. Element 5 of set 2 goes to 4 here, and subset 9 below takes 4
        // to 7, so a routine that skips or swaps a link lands on another element.
        map(3, 2, {7, 1, 2, 3, 4, 5});
        map(4, 5, {6});
        // Reaches up to 14 of set 8's 15 elements. Subset 7 then shifts each position by one, so
        // the chain through both takes 2 to 3 to 4, and 9 to 14 to 15.
        map(5, 6, {1, 3, 5, 7, 9, 11, 12, 13, 14});
        map(6, 2, {15, 2, 4, 6, 8, 10});
        map(7, 8, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        map(9, 7, {1, 3, 5, 7, 9, 11, 13});
        map(11, 11, {9, 2, 4, 6, 8});
        map(12, 12, {1, 2, 3, 4, 5, 6, 7, 9});
        auto& r = tables::hsinc5();
        // The arrays get their extents from the sizes in force now. Raising a size afterwards
        // leaves the arrays too small, which the entry checks must notice; lowering one just
        // leaves elements unused.
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) tessaly::storage().ssal1c(c, r.mmnst, r.ssz, err);
        ASSERT_OK(err);
        auto& h1 = tables::hsinc1();
        // A plain starting point: zero over zero gives 0 and echo1 is off. Cases that need another
        // quotient or look for the count line set these themselves after prepare().
        h1.zdzval = 0.0f;
        h1.ndzval = 0.0f;
        h1.echo1 = false;
        // The longest test runs each of the 146 formulas twice on one statement file, 292
        // statements, which 400 groups cover.
        openStatements(400);
    }

    // Subset s of small set `small` maps position p to positions[p - 1].
    static void map(int s, int small, std::initializer_list<std::int32_t> positions)
    {
        mapSubset(s, small, positions, kSlots);
    }

    // `groups` formula statements of one record each on the statement unit.
    void openStatements(int groups) { RoutineRunFixture::openStatements("tessaly", groups); }

    // Element of a coefficient's real array by 1-based indices in the order of its arguments. It
    // returns a reference, so the same call sets up data and reads results. A coefficient without
    // arguments is reached with the single index 1.
    template <class... I>
    static float& c(int csno, I... idx)
    {
        return tessaly::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    // Works on the flat data, so it serves arrays of any rank. It overwrites the whole array, so
    // single elements have to be set after it.
    static void fill(int csno, float v)
    {
        auto& a = tessaly::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = v;
    }

};

// The first refused division as aritherror holds it.
struct Refusal {
    // Which division of the formula was refused, counted from 1. It matters where one formula
    // divides twice, as S00137 does.
    int divNo;
    float numerator;
    // The names, sets and values are parallel lists, one entry per active index. A value is the
    // position within the index's own set, before any subset mapping.
    std::vector<std::string> names;
    std::vector<int> sets;
    std::vector<int> values;
};

// Compares the globally held record with the expected one. The record keeps the first refusal of a
// run, so the callers choose data with several zero divisors to show which one was met first.
void expectRefusal(const Refusal& want)
{
    const auto& e = statements::aritherror();
    EXPECT_EQ(e.errorDivNo, want.divNo);
    EXPECT_EQ(e.errorRVal1, want.numerator);
    // The refused divisor is a zero in all cases here. A negative zero passes as well, since -0
    // compares equal to 0.
    EXPECT_EQ(e.errorRVal2, 0.0f);
    // Asserted and not merely expected, because the loop below indexes the expected lists and the
    // record by the same count. A failure leaves this helper but not the calling test.
    ASSERT_EQ(e.numActiveInd, static_cast<int>(want.names.size()));
    for (std::size_t k = 0; k < want.names.size(); ++k) {
        EXPECT_EQ(services::trimmed(e.errorIndName[k]), want.names[k]) << k;
        EXPECT_EQ(e.errorIndSetNo[k], want.sets[k]) << k;
        EXPECT_EQ(e.errorIndVal[k], want.values[k]) << k;
    }
}

// The two rules a formula can divide under. Under the first, zero over zero is let through as
// zdzval and just a nonzero numerator is refused; under the second, any zero divisor is refused.
const char* const kNonzeroByZero = "Division of a nonzero by zero when this is not allowed.";
const char* const kByZero = "Division by zero when this is not allowed.";

// ---- Every formula ----------------------------------------------------------

TEST_F(TessalyRoutines, EveryFormulaRunsInModelOrderOnAConsistentModel)
{
    // Positive data: no division meets a zero divisor, so any failure is a
    // formula whose indices or mappings do not fit its arrays.
    std::mt19937 gen(43);
    std::uniform_real_distribution<float> value(0.5f, 2.0f);
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
        auto& a = tessaly::storage().real(c);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen);
    }
    // Nothing is restored between routines, so a later formula works on what earlier ones have
    // written, as in a model run. The assertion ends the test at the first formula that fails,
    // since those after it would run on unfinished data.
    for (const Named& r : kRoutines) {
        SCOPED_TRACE(r.tag);
        ASSERT_OK(run(r.routine));
    }
    // Catches an entry check that complained on the terminal, in addition to the error return
    // tested for each routine.
    EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
}

// Takes a copy of all real arrays before and after each routine and compares the bytes of those it
// should not touch. A wrong coefficient number in the written place shows here even when the
// values look plausible.
TEST_F(TessalyRoutines, EveryFormulaWritesOnlyItsOwnCoefficient)
{
    std::mt19937 gen(4343);
    std::uniform_real_distribution<float> value(0.5f, 2.0f);
    // Copies the arrays into a list in coefficient order, so entry k belongs to coefficient k + 1.
    // The copies are needed because the routines change the storage in place.
    auto arrays = [] {
        std::vector<std::vector<float>> all;
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            const auto& a = tessaly::storage().real(c);
            all.emplace_back(a.data(), a.data() + a.size());
        }
        return all;
    };
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
        auto& a = tessaly::storage().real(c);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen);
    }
    for (const Named& r : kRoutines) {
        SCOPED_TRACE(r.tag);
        // Taken anew for each routine, because the previous one has legitimately changed its own
        // target.
        const auto before = arrays();
        ASSERT_OK(run(r.routine));
        const auto after = arrays();
        for (std::size_t c = 0; c < before.size(); ++c) {
            // The target is free to change. Empty arrays are skipped because an empty vector may
            // give memcmp a null pointer.
            if (static_cast<int>(c) + 1 == r.written || before[c].empty()) continue;
            // Bytes and not values: a zero that changed its sign would pass a float comparison,
            // and an unchanged NaN would fail one.
            EXPECT_EQ(std::memcmp(before[c].data(), after[c].data(), before[c].size() * sizeof(float)), 0)
                << "coefficient " << c + 1;
        }
    }
}

// A coefficient that is read but missing from the row's list makes the two results differ. The
// reverse is not seen: a listed coefficient that the formula never reads passes.
TEST_F(TessalyRoutines, EveryFormulaReadsOnlyTheCoefficientsItNames)
{
    // Each formula twice from the same data, the second time with every
    // coefficient it does not name changed: its target must come out the
    // same to the bit.
    std::mt19937 gen(434343);
    std::uniform_real_distribution<float> value(0.5f, 2.0f);
    std::vector<std::vector<float>> data;
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
        auto& a = tessaly::storage().real(c);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen);
        data.emplace_back(a.data(), a.data() + a.size());
    }
    // Copies back into the existing arrays without allocating again, so a reference to an array
    // taken before the call still refers to the live data.
    auto restore = [&] {
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            auto& a = tessaly::storage().real(c);
            std::copy(data[static_cast<std::size_t>(c - 1)].begin(), data[static_cast<std::size_t>(c - 1)].end(), a.data());
        }
    };
    for (const Named& r : kRoutines) {
        SCOPED_TRACE(r.tag);
        // Needed before the first run as well, since the previous formula left its result and the
        // changed values of its unlisted arrays behind.
        restore();
        ASSERT_OK(run(r.routine));
        // A reference to the live array, which will show the second result. The copy in the next
        // line keeps the first one.
        const auto& t = tessaly::storage().real(r.written);
        const std::vector<float> first(t.data(), t.data() + t.size());
        restore();
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            if (std::find(r.arrays.begin(), r.arrays.end(), c) != r.arrays.end()) continue;
            auto& a = tessaly::storage().real(c);
            // The new values start at 3.5 while the old ones end at 2, so no element can happen to
            // get its old value back.
            for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen) + 3.0f;
        }
        ASSERT_OK(run(r.routine));
        EXPECT_EQ(std::memcmp(first.data(), t.data(), first.size() * sizeof(float)), 0);
    }
}

// With the character 'n' a routine must return without error even where computing would fail. The
// data are zero apart from coefficient 30, which would make S00148 or S00153 refuse a zero over
// zero, and subset 5 holds a position that its entry check would refuse.
TEST_F(TessalyRoutines, AFormulaSkippedOnThisPassComputesAndChecksNothing)
{
    fill(30, 9.0f);
    map(5, 6, {99});   // would be refused
    for (const Named& r : kRoutines) {
        SCOPED_TRACE(r.tag);
        ASSERT_OK(run(r.routine, 'n'));
    }
    EXPECT_EQ(c(30, 1, 1, 1), 9.0f);
}

// ---- The exact cases --------------------------------------------------------

struct ExactCase {
    // One row of the table: setUp puts data on a freshly prepared model, the routines run, and
    // check looks at the results. The text goes into the failure trace.
    const char* what;
    std::function<void()> setUp;
    // The ones before the last must succeed. They build up the state that the last one adds to or
    // must leave alone.
    std::vector<Routine> routines;            // run in order, the last one checked
    // Looked for just in the terminal text written since the last routine started, so output of an
    // earlier routine cannot satisfy it.
    const char* said;                         // a line the last one writes, or null
    bool fails;                               // the last one stops with a refused division
    std::function<void()> check;
    // The earlier routines are not affected by it, so a row can show that skipping the second
    // formula keeps the first one's result.
    char doSkip = 'y';                        // the last one's do/skip character
};

TEST_F(TessalyRoutines, ExactCases)
{
    // The lambdas of the table capture this reference and run inside the loop after prepare(), so
    // the values they set are not undone by it.
    auto& h1 = tables::hsinc1();
    const ExactCase cases[] = {
        {"an all-zero VPA column gives CONSHR zdzval, counted SSZ(2) times",
         [&] {
             h1.zdzval = 0.25f;
             // The rows that look for the count of zero over zero operations turn this on, because
             // prepare() leaves it off.
             h1.echo1 = true;
             fill(36, 1.0f);
             // Column 2 now sums to 0, so each of its six elements is a zero over zero. Column 1
             // keeps six ones and gives 1/6 per element.
             for (int i = 1; i <= 6; ++i) c(36, i, 2) = 0.0f;
         },
         {tessaly::s00043}, "ZERO DIVIDED BY ZERO operations was 6.", false,
         [&] {
             for (int i = 1; i <= 6; ++i) EXPECT_EQ(c(60, i, 2), 0.25f) << i;
             EXPECT_EQ(c(60, 4, 1), 1.0f / 6.0f);
         }},
        {"VGA = 0 with VIGA /= 0 is refused with i (2) and s (1)",
         [&] {
             fill(34, 2.0f);
             fill(11, 1.0f);
             // A refusal does not stop the loop: the element gets the quotient 1.0 and the
             // elements after it are still computed. The record must then hold (3, 2) with its
             // numerator 5, and the untouched elements 1/2 = 0.5.
             c(34, 3, 2) = 0.0f;
             c(11, 3, 2) = 5.0f;
             c(11, 4, 3) = 0.0f;
             c(34, 4, 3) = 0.0f;   // 0/0 afterwards: zdzval, not the record
         },
         {tessaly::s00045}, kNonzeroByZero, true,
         [&] {
             expectRefusal({1, 5.0f, {"i", "s"}, {2, 1}, {3, 2}});
             EXPECT_EQ(c(63, 3, 2), 1.0f);
             EXPECT_EQ(c(63, 1, 1), 0.5f);
             EXPECT_EQ(c(63, 4, 3), 0.0f);
         }},
        {"EY over a zero D records the numerator 1.0 and goes on with the quotient 1",
         [&] {
             fill(60, 0.5f);
             fill(61, 1.0f);
             fill(66, 0.5f);
             // Region 1 has no shares left, so its divisor is 0. Region 2 still has six terms of
             // 0.5, whose sum 3 gives the factor 1/3 in the check, and six products 0.5 x 0.5,
             // whose sum is the 1.5.
             for (int i = 1; i <= 6; ++i) c(60, i, 1) = 0.0f;
         },
         {tessaly::s00050}, kNonzeroByZero, true,
         [&] {
             expectRefusal({1, 1.0f, {"i", "r"}, {2, 1}, {1, 1}});
             EXPECT_EQ(c(68, 2, 1), 1.0f);   // (0.5 + 1 x (0 + 0.5 x 1)) - 0
             EXPECT_EQ(c(68, 2, 2), 0.5f + (1.0f / 3.0f) * (1.5f + 0.5f) - 1.5f);
         }},
        {"VT = 0 records m = 1 and the first (s, r, i) with VTFSD /= 0",
         [&] {
             h1.zdzval = 0.5f;
             c(86, 1, 1, 2) = 3.0f;
             // Set up after the element at s = 2 and with larger i and r, yet met before it
             // because s is the outermost loop. A routine looping in another order could record
             // the 3.0 instead.
             c(86, 2, 3, 1) = 4.0f;   // s = 1 comes first: s, r, i, m
         },
         {tessaly::s00068}, kNonzeroByZero, true,
         [&] {
             // The record lists the indices in the order of the target's arguments (m, i, r, s),
             // which here is the reverse of the loop nesting.
             expectRefusal({1, 4.0f, {"m", "i", "r", "s"}, {3, 2, 1, 1}, {1, 2, 3, 1}});
             for (int m = 1; m <= 2; ++m) {
                 EXPECT_EQ(c(91, m, 2, 3, 1), 1.0f);
                 EXPECT_EQ(c(91, m, 1, 1, 2), 1.0f);
                 EXPECT_EQ(c(91, m, 2, 2, 2), 0.5f);
             }
         }},
        {"VTFSD < 0 leaves VTFSD_MSH; VTFSD = 0 takes VTMUSE / VTUSE",
         [&] {
             fill(94, 7.0f);
             fill(86, 2.0f);
             fill(85, 1.0f);
             fill(87, 1.0f);
             // Makes the second formula's quotient 1/4 while the first one's is 1/2, so the
             // expected 0.25 and 0.5 tell which of the two wrote an element. The negative element
             // satisfies neither condition and keeps the 7.
             c(93, 1) = 4.0f;
             c(86, 1, 1, 1) = -1.0f;
             c(86, 2, 1, 1) = 0.0f;
         },
         {tessaly::s00073, tessaly::s00074}, nullptr, false,
         [&] {
             for (int m = 1; m <= 2; ++m) {
                 EXPECT_EQ(c(94, m, 1, 1, 1), 7.0f);
                 EXPECT_EQ(c(94, m, 2, 1, 1), 0.25f);
                 EXPECT_EQ(c(94, m, 3, 1, 1), 0.5f);
             }
         }},
        {"EVSCALFACT refused by both divisions at one r is 1.0 and records division 1",
         [&] {
             fill(107, 2.0f);
             fill(156, 1.0f);
             fill(38, 4.0f);
             fill(140, 2.0f);
             // At r = 2 both divisors are 0, under the numerators 3 and 4. Each refused quotient
             // counts as 1.0, so the product is 1.0, and the record keeps the 3 of the first
             // division. At r = 1 the result is (1/2) x (2/4) = 0.25.
             c(107, 2) = 0.0f;
             c(156, 2) = 3.0f;
             c(38, 2) = 0.0f;
             c(140, 2) = 4.0f;
         },
         {tessaly::s00137}, kNonzeroByZero, true,
         [&] {
             expectRefusal({1, 3.0f, {"r"}, {1}, {2}});
             EXPECT_EQ(c(157, 2), 1.0f);
             EXPECT_EQ(c(157, 1), 0.25f);
         }},
        {"EVSCALFACT's second division refused alone records division 2",
         [&] {
             fill(107, 2.0f);
             fill(156, 1.0f);
             fill(38, 4.0f);
             fill(140, 2.0f);
             // A negative zero has to count as a zero divisor. The first division at r = 3 is an
             // ordinary 1/2, so the record must name division 2.
             c(38, 3) = -0.0f;
         },
         {tessaly::s00137}, kNonzeroByZero, true,
         [&] {
             expectRefusal({2, 2.0f, {"r"}, {1}, {3}});
             EXPECT_EQ(c(157, 3), 0.5f);   // 1.0 x (1 / 2)
         }},
        {"EVSCALFACT over 0/0 twice is zdzval x zdzval, counted twice",
         [&] {
             h1.zdzval = 0.5f;
             h1.echo1 = true;
             fill(107, 2.0f);
             fill(156, 1.0f);
             fill(38, 4.0f);
             fill(140, 2.0f);
             // One element, but two zero over zero divisions: each yields 0.5 and each is counted,
             // hence the product 0.25 and the count 2.
             c(107, 1) = c(156, 1) = c(38, 1) = c(140, 1) = 0.0f;
         },
         {tessaly::s00137}, "ZERO DIVIDED BY ZERO operations was 2.", false,
         [&] { EXPECT_EQ(c(157, 1), 0.25f); }},
        {"SW_I over zeros is refused under error 2 at m = 1; both subset-1 elements hold 1.0",
         [&] { fill(169, 7.0f); },
         {tessaly::s00153}, kByZero, true,
         [&] {
             expectRefusal({1, 0.0f, {"m"}, {3}, {1}});
             // Subset 1 maps its two elements to 5 and 2. Both are refused and set to 1.0,
             // although the record holds just m = 1, and element 1 lies outside the subset and
             // keeps its 7.
             EXPECT_EQ(c(169, 5), 1.0f);
             EXPECT_EQ(c(169, 2), 1.0f);
             EXPECT_EQ(c(169, 1), 7.0f);
         }},
        {"GDP takes its six terms left to right: (1e8 + 1) - 1e8 is 0",
         [&] {
             // Floats near 1e8 are 8 apart, so adding 1 to 1e8 changes nothing. Left to right the
             // sum is therefore 0, while taking the two large terms together first would leave 1.
             c(34, 1, 1) = 1.0e8f;
             c(36, 1, 1) = 1.0f;
             c(26, 1, 2, 1) = 1.0e8f;   // VIWS(i, s, r): imports of r = 1 from s = 2
         },
         {tessaly::s00110}, nullptr, false,
         [&] {
             EXPECT_EQ(c(131, 1), 0.0f);
             // The import belongs to region 1 as the last argument. With the two region arguments
             // swapped it would be charged to region 2 and show here.
             EXPECT_EQ(c(131, 2), 0.0f);
         }},
        {"a VXW element in neither subset is kept, and VXWREGION sums it",
         [&] {
             // Shrinks the small set of subset 2 after the allocation, so its mapping reaches 1, 6
             // and 3 but no longer 4. The arrays stay large enough, and prepare() puts the size
             // back for the next row.
             tables::hsinc5().ssz(4) = 3;   // element 4 of set 2 in neither subset
             fill(125, 9.0f);
             c(27, 5, 1, 2) = 2.0f;
             c(29, 1, 1) = 1.0f;
         },
         {tessaly::s00103, tessaly::s00104, tessaly::s00105}, nullptr, false,
         [&] {
             EXPECT_EQ(c(125, 4, 1), 9.0f);
             EXPECT_EQ(c(125, 5, 1), 3.0f);   // map_1(1) = 5: 2 + VST 1
             EXPECT_EQ(c(125, 6, 1), 0.0f);
             // Elements 4 and 5 contribute the kept 9 and the computed 3, and the other four are
             // 0. The sum runs over the whole of set 2 and not over the two subsets.
             EXPECT_EQ(c(126, 1), 12.0f);
         }},
        {"skipping S00049 keeps S00048's diagonal",
         [&] {
             // The sum over the six elements is 6 x 0.5 x 1 = 3, which is the 3 subtracted in the
             // checks of this row and the next.
             fill(60, 0.5f);
             fill(66, 1.0f);
         },
         {tessaly::s00048, tessaly::s00049}, nullptr, false,
         [&] {
             EXPECT_EQ(c(67, 2, 2, 1), -1.0f);   // (1 + 1) - 3
             EXPECT_EQ(c(67, 2, 3, 1), -1.0f);
         },
         'n'},
        {"S00049 writes the diagonal only",
         [&] {
             fill(60, 0.5f);
             fill(66, 1.0f);
         },
         {tessaly::s00048, tessaly::s00049}, nullptr, false,
         [&] {
             EXPECT_EQ(c(67, 2, 2, 1), -3.0f);   // ((1 + 1) - 3) - 1 / 0.5
             EXPECT_EQ(c(67, 2, 3, 1), -1.0f);
         }},
    };
    for (const ExactCase& k : cases) {
        SCOPED_TRACE(k.what);
        // Resets sizes, mappings, storage, zdzval and echo1, which rows change freely. Without it
        // a row would depend on those before it.
        prepare();
        k.setUp();
        for (std::size_t j = 0; j + 1 < k.routines.size(); ++j) ASSERT_OK(run(k.routines[j]));
        // Noted after the preparing routines have run, so the search below covers just the last
        // routine's output.
        const std::size_t from = terminal().size();
        const ErrMsg err = run(k.routines.back(), k.doSkip);
        EXPECT_EQ(err.isError(), k.fails) << err.trimmed();
        if (k.said != nullptr) {
            EXPECT_TRUE(saidSince(from, k.said)) << terminalText();
        }
        // Runs for refused cases too, because a refused formula still fills its target and the
        // record is to be compared.
        k.check();
    }
}

// ---- Families and division kinds -------------------------------------------

struct FamilyRow {
    // Like ExactCase but for a single routine that must succeed, so setUp has to avoid a nonzero
    // over a zero. Most rows set few elements at unequal indices, so that a swapped argument or a
    // sum over the wrong one changes the result.
    const char* what;
    Routine routine;
    std::function<void()> setUp;
    std::function<void()> check;
};

TEST_F(TessalyRoutines, FamilyRows)
{
    const FamilyRow rows[] = {
        {"DGTAX = VDGA - VDGM", tessaly::s00023, [] { c(9, 2, 3) = 5.0f; c(10, 2, 3) = 3.0f; },
         [] { EXPECT_EQ(c(39, 2, 3), 2.0f); }},
        {"VOA(map_7(map_5(e)), r) = EVOA(e, r)", tessaly::s00011, [] { c(17, 2, 1) = 6.0f; },
         [] { EXPECT_EQ(c(31, 4, 1), 6.0f); }},   // map_5(2) = 3, map_7(3) = 4
        {"VOA(map_9(j), r) = sum(d: VFA(d, j, r))", tessaly::s00012,
         [] { c(30, 4, 2, 1) = 2.0f; c(30, 15, 2, 1) = 3.0f; }, [] { EXPECT_EQ(c(31, 3, 1), 5.0f); }},
        {"REGINV(r) = sum(k: VOA(map_9(map_4(k)), r))", tessaly::s00040, [] { c(31, 11, 2) = 7.0f; },
         [] { EXPECT_EQ(c(57, 2), 7.0f); }},   // map_4(1) = 6, map_9(6) = 11
        {"TEX completes the inner sum over c for each s", tessaly::s00037,
         [] {
             // For s = 1 the inner sum 1e8 + 1 rounds to 1e8, and for s = 2 it rounds to -1e8, so
             // the total is 0. A single total over both loops would lose the first 1 but keep the
             // second.
             c(52, 1, 1, 1) = 1.0e8f;
             c(52, 2, 1, 1) = 1.0f;
             c(52, 1, 1, 2) = -1.0e8f;
             c(52, 2, 1, 2) = 1.0f;
         },
         [] { EXPECT_EQ(c(53, 1), 0.0f); }},   // one running total would give 1
        {"TGC adds DGTAX, then IGTAX, to the running total", tessaly::s00025,
         [] {
             // The running total goes 1e8, 1e8 (the 1 is lost), 0 and then 1. The same four terms
             // thus give three different results depending on how they are grouped.
             c(39, 1, 1) = 1.0e8f;
             c(40, 1, 1) = 1.0f;
             c(39, 2, 1) = -1.0e8f;
             c(40, 2, 1) = 1.0f;
         },
         [] { EXPECT_EQ(c(41, 1), 1.0f); }},   // 2 by columns, 0 by pairs
        {"INDTAX adds its seven terms left to right", tessaly::s00084,
         [] {
             c(41, 1) = 1.0e8f;
             // Each 1 is lost on its own against 1e8. Added together first they would make 5, and
             // 1e8 + 5 rounds to 1e8 + 8, leaving 8 at the end.
             for (int t : {44, 47, 49, 51, 53}) c(t, 1) = 1.0f;
             c(55, 1) = -1.0e8f;
         },
         [] { EXPECT_EQ(c(105, 1), 0.0f); }},
        {"EP = (APE - EY) x CONSHR(k, r)", tessaly::s00052,
         [] { c(67, 1, 2, 1) = 5.0f; c(68, 1, 1) = 1.0f; c(60, 2, 1) = 0.5f; c(60, 1, 1) = 8.0f; },
         [] { EXPECT_EQ(c(69, 1, 2, 1), 2.0f); }},
        {"VIWDIRALL(m*, r) sums the middle argument of VXWD", tessaly::s00142,
         [] { c(27, 5, 2, 1) = 4.0f; c(27, 5, 1, 2) = 100.0f; c(160, 1, 1) = 1.0f; },
         [] { EXPECT_EQ(c(161, 5, 1), 5.0f); }},
        {"VIW(i, s) sums VIWS over its middle argument", tessaly::s00106, [] { c(26, 1, 2, 3) = 5.0f; },
         [] {
             EXPECT_EQ(c(127, 1, 3), 5.0f);
             // Would hold the 5 if the sum ran over the last argument instead of the middle one.
             EXPECT_EQ(c(127, 1, 2), 0.0f);
         }},
        {"TIM(s) sums MTAX(c, r, s) over c and r", tessaly::s00039, [] { c(54, 1, 2, 3) = 5.0f; },
         [] {
             EXPECT_EQ(c(55, 3), 5.0f);
             EXPECT_EQ(c(55, 2), 0.0f);
         }},
        {"VTMD(m, r) sums c00085(m, i, s, r) over s and i", tessaly::s00138, [] { c(85, 2, 1, 3, 1) = 5.0f; },
         [] {
             EXPECT_EQ(c(158, 2, 1), 5.0f);
             EXPECT_EQ(c(158, 2, 3), 0.0f);
         }},
        {"SHRDFM(i, j, r) = VDFM(i, j, r) / VDM(i, r)", tessaly::s00092,
         [] {
             // Keeps the other divisors away from 0. The one at (1, 2) differs, so 1/4 can come
             // just from reading the divisor by i and r.
             fill(32, 2.0f);
             c(32, 1, 2) = 4.0f;
             c(23, 1, 3, 2) = 1.0f;
         },
         [] {
             EXPECT_EQ(c(114, 1, 3, 2), 0.25f);
             EXPECT_EQ(c(114, 1, 2, 3), 0.0f);
         }},
        {"SM_IRS(i, r, s) = VXWD(i, r, s) / VIWDIRALL(i, s)", tessaly::s00149,
         [] {
             fill(27, 1.0f);
             fill(161, 2.0f);
             // The divisor follows s and not r: at (1, 3, 2) it is this 4, giving 0.25, while at
             // (1, 2, 3) it is still 2, giving 0.5.
             c(161, 1, 2) = 4.0f;
         },
         [] {
             EXPECT_EQ(c(166, 1, 3, 2), 0.25f);
             EXPECT_EQ(c(166, 1, 2, 3), 0.5f);
         }},
        {"UELASPRIV forms each product before adding it", tessaly::s00044,
         [] {
             c(60, 1, 1) = 3.0f;
             c(61, 1, 1) = 1.0e8f / 3.0f;
             c(60, 2, 1) = 1.0f;
             c(61, 2, 1) = 1.0f;
         },
         [] { EXPECT_EQ(c(62, 1), 3.0f * (1.0e8f / 3.0f) + 1.0f); }},
    };
    for (const FamilyRow& k : rows) {
        SCOPED_TRACE(k.what);
        prepare();
        k.setUp();
        ASSERT_OK(run(k.routine));
        k.check();
    }
}

TEST_F(TessalyRoutines, ErrorTwoRefusesAZeroOverZero)
{
    // SXT_IR(m,r) = VST(m,r) / (sum(s: VXWD(m*,r,s)) + VST(m,r)): all zero.
    EXPECT_TRUE(run(tessaly::s00148).isError());
    EXPECT_TRUE(terminalHas(kByZero)) << terminalText();
    // The numerator recorded is 0, which the other rule would have let through as zdzval without a
    // record.
    expectRefusal({1, 0.0f, {"m", "r"}, {3, 1}, {1, 1}});
    // A late element, far from the recorded one: the loop went on, and each refusal stored 1.0.
    EXPECT_EQ(c(165, 2, 3), 1.0f);
}

TEST_F(TessalyRoutines, AZeroTestSeesMinusZeroAsZeroAndNanAsNonzero)
{
    // XSHRPRIV(r) = PRIVEXP(r) / INCOME(r): r = 1 a NaN divisor, r = 2 a
    // -0 divisor under 1, r = 3 a NaN over zero (refused, not recorded).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN is not equal to zero, so this division is carried out and its result is NaN, with no
    // refusal.
    c(38, 1) = nan;
    c(37, 1) = 1.0f;
    c(38, 2) = -0.0f;
    c(37, 2) = 1.0f;
    c(38, 3) = 0.0f;
    // A NaN numerator is not equal to zero either, so this is a nonzero over zero and not a zero
    // over zero. It is the second refusal and must leave the record of r = 2 as it is.
    c(37, 3) = nan;
    EXPECT_TRUE(run(tessaly::s00078).isError());
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00078)")) << terminalText();
    expectRefusal({1, 1.0f, {"r"}, {1}, {2}});
    EXPECT_TRUE(std::isnan(c(98, 1)));
    EXPECT_EQ(c(98, 2), 1.0f);
    EXPECT_EQ(c(98, 3), 1.0f);
}

TEST_F(TessalyRoutines, TheGivenLoopOrderDecidesTheFirstRefusal)
{
    // SX_IRS runs m, r, s (m outermost): the zero divisors at (m 1, r 2)
    // and (m 2, r 1) are met in that order, though r 1 comes first in
    // the order of the target's arguments.
    fill(27, 1.0f);
    fill(29, 1.0f);
    // The terms 1, -1 and 0 over s cancel and VST adds 0, so the divisor is 0 while the numerator
    // at s = 1 is still 1. The element at (m 2, r 1) is built the same way.
    c(27, 5, 2, 1) = 1.0f;   // map_1(1) = 5
    c(27, 5, 2, 2) = -1.0f;
    c(27, 5, 2, 3) = 0.0f;
    c(29, 1, 2) = 0.0f;
    c(27, 2, 1, 1) = 1.0f;   // map_1(2) = 2
    c(27, 2, 1, 2) = -1.0f;
    c(27, 2, 1, 3) = 0.0f;
    c(29, 2, 1) = 0.0f;
    EXPECT_TRUE(run(tessaly::s00146).isError());
    // With r as the outermost loop the recorded values would be 2, 1, 1 for m, r, s instead.
    expectRefusal({1, 1.0f, {"m", "r", "s"}, {3, 1, 1}, {1, 2, 1}});
    EXPECT_EQ(c(164, 5, 1, 1), 0.25f);   // 1 / (3 + 1)
    EXPECT_EQ(c(164, 2, 1, 1), 1.0f);
}

TEST_F(TessalyRoutines, AMappedTargetRecordsThePositionInTheSmallSet)
{
    // SX_IR(m*, r): at r = 1 the denominator cancels to 0; m = 1 (m* = 5)
    // has a nonzero numerator, m = 2 (m* = 2) a zero one.
    tables::hsinc1().zdzval = 0.75f;
    c(27, 5, 1, 1) = 1.0f;
    // Element 1 is outside subset 1, so it is not written, but it does enter the denominator,
    // which runs over the full set. That is what brings the denominator to 0 while the numerator
    // of m = 1 stays 1.
    c(27, 1, 1, 1) = -1.0f;
    EXPECT_TRUE(run(tessaly::s00139).isError());
    // The recorded m is 1, the loop's position in set 3, although the element written is 5.
    expectRefusal({1, 1.0f, {"m", "r"}, {3, 1}, {1, 1}});
    EXPECT_EQ(c(159, 5, 1), 1.0f);
    EXPECT_EQ(c(159, 2, 1), 0.75f);
}

TEST_F(TessalyRoutines, ConditionsLeaveTheElementsTheyExclude)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // SVA: VVA(1,1) = 0 is left by the quotient and takes SVADEFAULT; a
    // NaN VVA(2,1) divides and is left by the default.
    fill(75, 9.0f);
    fill(30, 2.0f);
    fill(73, 4.0f);
    c(73, 1, 1) = 0.0f;
    c(73, 2, 1) = nan;
    // Different for each e, so the 3.0 expected after S00058 shows that the default of the right
    // element was taken.
    for (int e = 1; e <= 9; ++e) c(74, e) = static_cast<float>(e);
    // Checked before S00058 runs, because that formula fills the element which the quotient has
    // left at 9. Neither order of conditions may touch the NaN: it fails the test for zero and
    // passes the one for nonzero.
    ASSERT_OK(run(tessaly::s00057));
    EXPECT_EQ(c(75, 3, 1, 1), 9.0f);
    EXPECT_TRUE(std::isnan(c(75, 3, 2, 1)));
    EXPECT_EQ(c(75, 3, 3, 1), 0.5f);
    ASSERT_OK(run(tessaly::s00058));
    EXPECT_EQ(c(75, 3, 1, 1), 3.0f);
    EXPECT_TRUE(std::isnan(c(75, 3, 2, 1)));
    EXPECT_EQ(c(75, 3, 3, 1), 0.5f);

    // VTMUSESHR: only the m with VTMUSE(m) /= 0 are overwritten.
    fill(91, 9.0f);
    fill(85, 1.0f);
    c(87, 1) = 0.0f;
    c(87, 2) = 2.0f;
    // Just m = 2 divides, 1/2 = 0.5. For m = 1 the divisor is 0, and the condition keeps the
    // formula from dividing there, so no refusal is raised.
    ASSERT_OK(run(tessaly::s00069));
    EXPECT_EQ(c(91, 1, 3, 2, 1), 9.0f);
    EXPECT_EQ(c(91, 2, 3, 2, 1), 0.5f);
}

TEST_F(TessalyRoutines, ChainsOfSubsetsReachTheWrittenAndReadElements)
{
    // VOM(map_9(map_3(map_1(i))), r): i = 1 reaches 5, 4, then 7.
    fill(33, 9.0f);
    // The five inputs are different powers of two, 1 + 2 + 4 + 8 + 16 = 31, so a term that is left
    // out, or counted twice, cannot give the same total.
    c(28, 5, 1, 1) = 1.0f;
    c(28, 5, 1, 2) = 2.0f;
    c(28, 5, 1, 3) = 4.0f;
    c(32, 5, 1) = 8.0f;
    c(29, 1, 1) = 16.0f;
    ASSERT_OK(run(tessaly::s00015));
    EXPECT_EQ(c(33, 7, 1), 31.0f);
    EXPECT_EQ(c(33, 1, 1), 0.0f);   // i = 2: map_9(map_3(2)) = 1
    EXPECT_EQ(c(33, 2, 1), 9.0f);   // no chain reaches 2

    // SHREM(i,j,r) = VFM(map_11(i),j,r) / VOM(map_7(map_5(map_11(i))),r):
    // i = 1 reads VFM at 9 and VOM at map_7(map_5(9)) = map_7(14) = 15.
    c(21, 9, 1, 1) = 3.0f;
    // Replaces the 9 that the fill above left in element 15, which no chain of the first formula
    // reached.
    c(33, 15, 1) = 4.0f;
    fill(124, 0.0f);
    (void)run(tessaly::s00102);
    EXPECT_EQ(c(124, 1, 1, 1), 0.75f);
}

TEST_F(TessalyRoutines, ASumOverAHiddenIndexRunsOverItsOwnSet)
{
    // SW_I(i*) over subset 2 (i in set 4) divides by sums over all of set
    // 2 and set 3: 9 / (6 x 3 x 3 + 2 x 3).
    fill(27, 1.0f);
    fill(29, 1.0f);
    fill(169, 7.0f);
    ASSERT_OK(run(tessaly::s00154));
    // The elements that subset 2 maps to. The numerator is the 3 x 3 sum over the two region
    // indices, 9, and the divisor is 54 + 6 = 60.
    for (int p : {1, 6, 3, 4}) EXPECT_EQ(c(169, p), 9.0f / 60.0f) << p;
    // Elements 5 and 2 belong to subset 1, whose formula is not run here, so they keep the 7.
    EXPECT_EQ(c(169, 5), 7.0f);
    EXPECT_EQ(c(169, 2), 7.0f);
}

TEST_F(TessalyRoutines, SumsOverEmptySetsArePlusZeroAndCopiesKeepTheBits)
{
    // GLOBINV over an empty set 1 is written +0; PRIVEXP is not written.
    tables::hsinc5().ssz(1) = 0;
    c(59, 1) = 5.0f;
    c(37, 1) = 5.0f;
    ASSERT_OK(run(tessaly::s00042));
    ASSERT_OK(run(tessaly::s00021));
    EXPECT_EQ(c(59, 1), 0.0f);
    // Asked separately because -0 compares equal to 0 in the line before.
    EXPECT_FALSE(std::signbit(c(59, 1)));
    EXPECT_EQ(c(37, 1), 5.0f);

    // PRIVEXPEV copies -0 and a NaN's payload unchanged.
    tables::hsinc5().ssz(1) = 2;
    c(37, 1) = -0.0f;
    // A NaN never compares equal to itself, so the copy is checked by its bytes. That also shows
    // that the value went through no arithmetic.
    const float payload = std::nanf("0x123");
    c(37, 2) = payload;
    ASSERT_OK(run(tessaly::s00130));
    EXPECT_TRUE(std::signbit(c(150, 1)));
    EXPECT_EQ(std::memcmp(&c(150, 2), &payload, sizeof payload), 0);
}

TEST_F(TessalyRoutines, ASumKeptBetweenElementsIsFormedAgainWhenItsIndicesChange)
{
    // MSHRS(i,r,s) = VIMS(i,r,s) / sum(t: VIMS(i,t,s)): the sum follows i
    // and s, the innermost and outermost loops.
    for (int i = 1; i <= 6; ++i)
        for (int r = 1; r <= 3; ++r)
            for (int s = 1; s <= 3; ++s) c(25, i, r, s) = static_cast<float>(i + 10 * r + 100 * s);
    // All inputs are small whole numbers, so their sums are exact in float. At i = 4, s = 1 the
    // result is 124 / (114 + 124 + 134) = 124/372, and a total left over from i = 1 would divide
    // by 363 instead.
    ASSERT_OK(run(tessaly::s00062));
    for (int i : {1, 4})
        for (int s : {1, 3}) {
            const float total = static_cast<float>(i + 10 + 100 * s) + static_cast<float>(i + 20 + 100 * s) +
                                static_cast<float>(i + 30 + 100 * s);
            EXPECT_EQ(c(83, i, 2, s), static_cast<float>(i + 20 + 100 * s) / total) << i << s;
        }

    // VWOU(i) = sum(r: VPA(i,r) + VGA(i,r) + sum(k: VFA(map_6(i),k,r))):
    // the inner sum follows i and r.
    for (int i = 1; i <= 6; ++i)
        for (int r = 1; r <= 3; ++r) {
            c(36, i, r) = static_cast<float>(i);
            c(34, i, r) = static_cast<float>(10 * r);
        }
    // Three single elements in different regions, at the first, the last and a middle k. For i = 3
    // the mapped element is 4, which holds zeros, so an inner sum kept from another i or r would
    // show in the third total.
    c(30, 15, 1, 1) = 100.0f;   // map_6(1) = 15
    c(30, 15, 7, 3) = 200.0f;
    c(30, 2, 4, 2) = 400.0f;    // map_6(2) = 2
    ASSERT_OK(run(tessaly::s00118));
    EXPECT_EQ(c(138, 1), (1.0f + 10.0f + 100.0f) + (1.0f + 20.0f) + (1.0f + 30.0f + 200.0f));
    EXPECT_EQ(c(138, 2), (2.0f + 10.0f) + (2.0f + 20.0f + 400.0f) + (2.0f + 30.0f));
    EXPECT_EQ(c(138, 3), (3.0f + 10.0f) + (3.0f + 20.0f) + (3.0f + 30.0f));
}

// ---- Entry checks ------------------------------------------------------------

struct UnsafeCase {
    // One way of making the model inconsistent after prepare(). The message is compared in full
    // and names the subset or coefficient at fault, so it also fixes which check speaks first.
    const char* what;
    std::function<void()> setUp;
    Routine routine;
    const char* message;
};

TEST_F(TessalyRoutines, ARoutineRefusesArraysAndMappingsItWouldIndexOutside)
{
    // The slot case starts subset 7 at 304 - 3 = 301, from where its 15 positions would end at
    // 315. A start of 0 and a row running past the store give the same message. The grown set is
    // also used by the arrays S00018 reads, but the message names its target, 34.
    const UnsafeCase cases[] = {
        {"a mapping outside its big set", [] { map(5, 6, {1, 3, 5, 7, 9, 11, 12, 13, 16}); }, tessaly::s00009,
         "E-Subset 5 maps element 9 outside set 8"},
        {"a chain's inner subset without slots", [] { tables::hsinc5().ssmpst(5) = 0; }, tessaly::s00011,
         "E-Subset 5 has no mapping slots"},
        {"slots past the mapping store", [] { tables::hsinc5().ssmpst(7) = kSubsets * kSlots - 3; }, tessaly::s00014,
         "E-Subset 7 has no mapping slots"},
        {"a set grown since the allocation", [] { tables::hsinc5().ssz(2) = 7; }, tessaly::s00018,
         "E-Array of coefficient 34 is smaller than its sets"},
        {"a written-out formula's array", [] { tables::hsinc5().ssz(1) = 4; }, tessaly::s00137,
         "E-Array of coefficient 38 is smaller than its sets"},
        {"an array released", [] {
             ErrMsg err;
             // Releases the storage, after which no element may be read. The test therefore asks
             // whether coefficient 30 is allocated before looking at it.
             tessaly::storage().ssdaac(err);
         },
         tessaly::s00045, "E-Array of coefficient 63 is not allocated"},
    };
    for (const UnsafeCase& k : cases) {
        SCOPED_TRACE(k.what);
        prepare();
        // Comes before setUp because one case releases the arrays. The 9 is a mark that S00009
        // would overwrite if it computed anything ahead of its refusal.
        fill(30, 9.0f);
        k.setUp();
        const std::size_t from = terminal().size();
        const ErrMsg err = run(k.routine);
        EXPECT_EQ(err.trimmed(), k.message);
        EXPECT_TRUE(saidSince(from, "internal program error")) << terminalText();
        // The beginning of the routine's tag is enough here, since the cases use different
        // routines.
        EXPECT_TRUE(saidSince(from, "(ERROR RETURN FROM ROUTINE: S00")) << terminalText();
        // Nothing was computed before the refusal (VFA is S00009's target).
        if (tessaly::storage().allocated(30)) {
            EXPECT_EQ(c(30, 1, 1, 1), 9.0f);
        }
    }
}

TEST_F(TessalyRoutines, AFormulaWhoseLettersDoNotFitItsArraysIsRefused)
{
    using namespace tessaly::kit;
    // VGA(c, r) = VDGA(r, c): r runs over set 1 (3 elements), c over set 2
    // (6): VDGA's second argument, of set 1, cannot take c.
    ErrMsg err;
    // Calls the formula kit directly, since the model's own routines have fitting letters.
    // Coefficient 34 ties c to set 2 and r to set 1, and coefficient 9 then uses them the other
    // way round.
    assign(fm("S00018", 183, 713, "VGA"), unit_, 'y', err, A(34, "cr"), A(9, "rc"));
    EXPECT_EQ(err.trimmed(), "E-Indices of coefficient 9 do not fit its sets");
    // A chain whose subset's big set is not the array's set.
    err = ErrMsg{};
    // The first argument of VFA belongs to set 8, while subset 11 leads into set 6, whose elements
    // subset 5 would still have to map. The error is cleared before this call so that the message
    // checked is the new one.
    assign(fm("S00009", 170, 651, "VFA"), unit_, 'y', err, A(30, "ejr", 11), A(18, "ejr"));
    EXPECT_EQ(err.trimmed(), "E-Indices of coefficient 30 do not fit its sets");
}

}  // namespace
