// tessaly's condensation formulas (s00155 to s00371) on small hand-made
// storage: every routine writes only its own coefficient and reads only the
// coefficients its driver row names; the relations among the results on
// random data; the exact cases of the divisions by GOVEXP, of sums over
// empty sets and of the fixed element of subset 18, as one table; the
// routine-entry check of the fixed element.
#include "programs/tessaly/routines.hpp"

#include <gtest/gtest.h>

#include <bit>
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
#include "programs/tessaly/drivers.hpp"
#include "programs/tessaly/storage.hpp"
#include "programs/tessaly/tests/support/relations.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using Routine = void (*)(int, char, ErrMsg&);

constexpr int kSets = 31;
constexpr int kSubsets = 19;
constexpr int kSlots = 16;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Two copies of an array byte for byte (an empty one has no data to compare).
bool sameBytes(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// The condensation rows of drivers 7 to 11, in the order they run.
std::vector<driver::StatementRow> condensationRows()
{
    std::vector<driver::StatementRow> rows;
    const auto& t = tessaly::driverTables();
    for (std::size_t d = 6; d < t.size(); ++d) rows.insert(rows.end(), t[d].rows.begin(), t[d].rows.end());
    return rows;
}

// Set sizes that differ from set to set; subsets mapped onto scattered
// positions, never the identity, subsets 10 and 11 overlapping in set 6.
class TessalyCondensation : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        prepare();
    }

    // A fresh run with the model's tables, mappings, storage and statement
    // file (a failed statement ends its run).
    void prepare()
    {
        startRun();
        std::vector<std::int32_t> sizes(kSets, 2);
        const std::pair<int, int> given[] = {{1, 3}, {2, 6},  {3, 2},  {4, 4},  {5, 1},  {6, 9},  {7, 7},
                                             {8, 15}, {9, 16}, {10, 4}, {11, 5}, {12, 8}, {13, 3}, {28, 3}};
        for (const auto& [set, size] : given) sizes[static_cast<std::size_t>(set - 1)] = size;
        driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
        blocks::pqincf() = {1, 0.0f};
        blocks::pqbas1().ispqprog = 1;
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        ErrMsg err;
        tables::allss("p", kSubsets, err);
        tables::allssm("p", kSubsets * kSlots + 1, err);
        ASSERT_OK(err);
        for (int s = 1; s <= kSubsets; ++s) map(s, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        map(1, 3, {5, 2});
        map(2, 4, {1, 6, 3, 4});
        map(3, 2, {7, 1, 2, 3, 4, 5});
        map(5, 6, {1, 3, 5, 7, 9, 11, 12, 13, 14});
        map(6, 2, {15, 2, 4, 6, 8, 10});
        map(7, 8, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        map(9, 7, {1, 3, 5, 7, 9, 11, 13});
        map(10, 10, {2, 7, 9, 1});
        map(11, 11, {9, 2, 4, 6, 8});
        map(13, 13, {6, 3, 7});
        map(18, 31, {2, 1});
        auto& r = tables::hsinc5();
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) tessaly::storage().ssal1c(c, r.mmnst, r.ssz, err);
        ASSERT_OK(err);
        tables::hsinc1().echo1 = false;
        openStatements(2000);
    }

    static void map(int s, int small, std::initializer_list<std::int32_t> positions)
    {
        auto& r = tables::hsinc5();
        r.ssltsn(s) = small;
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }

    void openStatements(int groups)
    {
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < groups; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("tessaly" + std::to_string(++files_) + ".axs");
        ASSERT_TRUE(b.write(path));
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    ErrMsg run(Routine f, char doSkip = 'y')
    {
        ErrMsg err;
        f(unit_, doSkip, err);
        return err;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return tessaly::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    static void fill(int csno, float v)
    {
        auto& a = tessaly::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = v;
    }
    static std::vector<float> copy(int csno)
    {
        const auto& a = tessaly::storage().real(csno);
        return {a.data(), a.data() + a.size()};
    }
    // Every real coefficient from `gen`, in [lo, hi).
    static void randomData(std::uint32_t seed, float lo = 0.5f, float hi = 2.0f)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> value(lo, hi);
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            auto& a = tessaly::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = value(gen);
        }
    }

    int unit_ = 0;
    int files_ = 0;
};

// ---- Every routine ------------------------------------------------------------

TEST_F(TessalyCondensation, EveryRoutineWritesItsOwnAndReadsOnlyWhatItsRowNames)
{
    const auto rows = condensationRows();
    ASSERT_EQ(rows.size(), 217u);
    randomData(155);
    std::vector<std::vector<float>> data;
    for (int c = 1; c <= tessaly::kNumCoefficients; ++c) data.push_back(copy(c));
    auto restore = [&] {
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            auto& a = tessaly::storage().real(c);
            std::copy(data[static_cast<std::size_t>(c - 1)].begin(), data[static_cast<std::size_t>(c - 1)].end(),
                      a.data());
        }
    };
    std::mt19937 gen(371);
    std::uniform_real_distribution<float> other(3.0f, 4.0f);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        restore();
        ASSERT_OK(run(row.routine));
        // Nothing but its own coefficient changed, and every element of it written.
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            if (c == row.written) continue;
            EXPECT_TRUE(sameBytes(copy(c), data[static_cast<std::size_t>(c - 1)])) << "coefficient " << c;
        }
        const auto first = copy(row.written);
        // The same bits with every coefficient its row does not name changed.
        restore();
        for (int c = 1; c <= tessaly::kNumCoefficients; ++c) {
            if (c == row.written || std::find(row.arrays.begin(), row.arrays.end(), c) != row.arrays.end()) continue;
            auto& a = tessaly::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = other(gen);
        }
        ASSERT_OK(run(row.routine));
        const auto second = copy(row.written);
        EXPECT_TRUE(sameBytes(first, second));
    }
}

// The relations the formulas imply, to the bit, after all 217 ran in order
// on random finite data of both signs (GOVEXP, VXW from their own formulas).
TEST_F(TessalyCondensation, RelationsAmongTheResultsHoldOnRandomData)
{
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        randomData(seed, -2.0f, 2.0f);
        for (const Routine r : {tessaly::s00019, tessaly::s00103, tessaly::s00104}) ASSERT_OK(run(r));
        for (const auto& row : condensationRows()) ASSERT_OK(run(row.routine)) << row.name;
        EXPECT_EQ(tessaly::testing::exactRelations(tessaly::testing::ArraySet::ofStorage()), "");
    }
}

// The checker itself sees a change of one bit.
TEST_F(TessalyCondensation, RelationsFailOnAChangedResult)
{
    randomData(4, -2.0f, 2.0f);
    for (const Routine r : {tessaly::s00019, tessaly::s00103, tessaly::s00104}) ASSERT_OK(run(r));
    for (const auto& row : condensationRows()) ASSERT_OK(run(row.routine));
    const std::pair<int, const char*> cases[] = {
        {174, "C00174 = -GOVEXP"}, {247, "C00247 = C00261 + c00213"}, {125, "VXW = C00340"}, {207, "C00207 = C00265"}};
    for (const auto& [csno, what] : cases) {
        SCOPED_TRACE(what);
        auto& a = tessaly::storage().real(csno);
        const float keep = a.data()[0];
        a.data()[0] = std::nextafter(keep, 10.0f);
        EXPECT_NE(tessaly::testing::exactRelations(tessaly::testing::ArraySet::ofStorage()).find(what),
                  std::string::npos);
        a.data()[0] = keep;
    }
}

// ---- Exact cases ----------------------------------------------------------------

TEST_F(TessalyCondensation, ZeroDivisorsOfGovernmentSpending)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> divisors;   // c00035(r) set, r from 1
        int refusedR;                                  // 0: no refusal
    };
    const Case cases[] = {
        {"+0 in region 2", {{2, 0.0f}}, 2},
        {"-0 in region 2", {{2, -0.0f}}, 2},
        {"NaN divides", {{2, kNaN}}, 0},
        {"zeros in regions 3 and 2: the first in loop order", {{3, 0.0f}, {2, -0.0f}}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        prepare();   // a failed statement ends its run
        randomData(35);
        for (const auto& [r, v] : k.divisors) c(35, r) = v;
        const std::size_t from = terminal().size();
        const ErrMsg err = run(tessaly::s00157);
        for (int r = 1; r <= 3; ++r)
            for (int i = 1; i <= 6; ++i) {
                const float d = c(35, r);
                if (d == 0.0f) {
                    // Every quotient of that region 1: c00034(i,r) less SSZ(2).
                    EXPECT_TRUE(sameBits(c(176, i, r), c(34, i, r) - 6.0f)) << i << " " << r;
                } else if (std::isnan(d)) {
                    EXPECT_TRUE(std::isnan(c(176, i, r)));
                }
            }
        if (k.refusedR == 0) {
            EXPECT_OK(err);
            continue;
        }
        // The report of the first refusal (the hand-made statement records
        // hold no expression for it to show, so the message is its read's).
        EXPECT_TRUE(err.isError());
        const auto& e = statements::aritherror();
        EXPECT_EQ(e.errorDivNo, 1);
        EXPECT_EQ(e.errorRVal1, c(34, 1, k.refusedR) * c(34, 1, k.refusedR));
        EXPECT_EQ(e.errorRVal2, 0.0f);
        ASSERT_EQ(e.numActiveInd, 3);
        const char* names[] = {"i", "r", "XX01"};
        const int sets[] = {2, 1, 2}, values[] = {1, k.refusedR, 1};
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(services::trimmed(e.errorIndName[static_cast<std::size_t>(n)]), names[n]);
            EXPECT_EQ(e.errorIndSetNo[static_cast<std::size_t>(n)], sets[n]);
            EXPECT_EQ(e.errorIndVal[static_cast<std::size_t>(n)], values[n]);
        }
        EXPECT_EQ(services::trimmed(e.currentAction), "formula for coefficient \"C00176\"");
        EXPECT_EQ(services::trimmed(e.currentAction2), "introduced during condensation");
        EXPECT_EQ(e.currentIGNO, 976);
        bool reported = false, traced = false;
        for (std::size_t n = from; n < terminal().size(); ++n) {
            reported = reported || terminal()[n].find("Division by zero when this is not allowed.") != std::string::npos;
            traced = traced || terminal()[n].find("S00157") != std::string::npos;
        }
        EXPECT_TRUE(reported) << terminalText();
        EXPECT_TRUE(traced) << terminalText();
    }
}

TEST_F(TessalyCondensation, EveryDividingRoutineRecordsTheSameIndices)
{
    const Routine dividing[] = {tessaly::s00156, tessaly::s00157, tessaly::s00158, tessaly::s00159,
                                tessaly::s00161, tessaly::s00162, tessaly::s00165, tessaly::s00166};
    for (const Routine r : dividing) {
        prepare();
        randomData(36);
        c(35, 3) = 0.0f;
        EXPECT_TRUE(run(r).isError());
        const auto& e = statements::aritherror();
        ASSERT_EQ(e.numActiveInd, 3);
        EXPECT_EQ(e.errorIndVal[0], 1);
        EXPECT_EQ(e.errorIndVal[1], 3);
        EXPECT_EQ(e.errorIndVal[2], 1);
    }
}

// Sums over empty sets and the factors 0.0 that are multiplied, each case
// a set made empty (or an operand changed), the routines run, the elements
// compared to the bit.
TEST_F(TessalyCondensation, EmptySetsAndKeptZeroFactors)
{
    auto size = [](int set, int n) { tables::hsinc5().ssz(set) = n; };
    // Set 2 empty: a negated sum is -0, a sum of negated terms +0.
    randomData(21);
    size(2, 0);
    ASSERT_OK(run(tessaly::s00155));
    ASSERT_OK(run(tessaly::s00175));
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(sameBits(c(174, r), -0.0f)) << r;
        EXPECT_TRUE(sameBits(c(194, r), 0.0f)) << r;
    }
    size(2, 6);
    // Finite data: C00186 is -0; one infinite c00040 makes its region NaN.
    randomData(22);
    ASSERT_OK(run(tessaly::s00167));
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(sameBits(c(186, r), -0.0f)) << r;
    c(40, 4, 2) = kInf;
    (void)run(tessaly::s00167);   // the check while calculating may report the invalid operation
    EXPECT_TRUE(std::isnan(c(186, 2)));
    EXPECT_TRUE(sameBits(c(186, 1), -0.0f));
    // Set 7 empty.
    randomData(23);
    size(7, 0);
    for (const Routine r : {tessaly::s00194, tessaly::s00212, tessaly::s00222}) ASSERT_OK(run(r));
    for (int r = 1; r <= 3; ++r)
        for (int i = 1; i <= 6; ++i) {
            EXPECT_TRUE(sameBits(c(213, i, r), 0.0f));
            EXPECT_TRUE(sameBits(c(231, i, r), -0.0f));
            EXPECT_EQ(c(241, i, r), c(180, i, r));
        }
    size(7, 7);
    // Set 13 empty: C00327 to C00334 are -0 at every element.
    randomData(24);
    size(13, 0);
    for (const Routine r : {tessaly::s00308, tessaly::s00309, tessaly::s00310, tessaly::s00311, tessaly::s00312,
                            tessaly::s00313, tessaly::s00314, tessaly::s00315})
        ASSERT_OK(run(r));
    for (int csno = 327; csno <= 334; ++csno)
        for (const float v : copy(csno)) EXPECT_TRUE(sameBits(v, -0.0f)) << csno;
    size(13, 3);
}

// Set 1 empty: of all 217 only C00222, C00224, C00356 and C00357 are
// written, every element +0.
TEST_F(TessalyCondensation, EmptySetOneWritesOnlyTheFourWithoutARegion)
{
    for (int csno = 174; csno <= 390; ++csno) fill(csno, 7.0f);
    tables::hsinc5().ssz(1) = 0;
    for (const auto& row : condensationRows()) ASSERT_OK(run(row.routine)) << row.name;
    for (int csno = 174; csno <= 390; ++csno) {
        const bool written = csno == 222 || csno == 224 || csno == 356 || csno == 357;
        const auto& a = tessaly::storage().real(csno);
        std::int64_t extent = 1;
        for (int d = 1; d <= 3; ++d) {
            const auto e = tessaly::shapeTable()[static_cast<std::size_t>(csno - 1)];
            if (d <= e.rank && e.extents[static_cast<std::size_t>(d - 1)].set > 0)
                extent *= std::max(0, tables::hsinc5().ssz(e.extents[static_cast<std::size_t>(d - 1)].set));
        }
        for (std::int64_t k = 0; k < a.size(); ++k) {
            if (written && k < extent) {
                EXPECT_TRUE(sameBits(a.data()[k], 0.0f)) << csno << " " << k;
            } else if (!written) {
                EXPECT_EQ(a.data()[k], 7.0f) << csno << " " << k;
            }
        }
    }
}

// c00171 is read only at w, subset 18's first element (element 2 of set
// 28 here): another element changes nothing, w itself does.
TEST_F(TessalyCondensation, OnlyTheFixedElementOfSetTwentyEightIsRead)
{
    const Routine readers[] = {tessaly::s00308, tessaly::s00309, tessaly::s00310, tessaly::s00311,
                               tessaly::s00312, tessaly::s00313, tessaly::s00314, tessaly::s00315};
    randomData(25);
    auto results = [&] {
        std::vector<float> all;
        for (const Routine r : readers) EXPECT_OK(run(r));
        for (int csno = 327; csno <= 334; ++csno) {
            const auto v = copy(csno);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    };
    const auto before = results();
    for (int m = 1; m <= 9; ++m)
        for (int q = 1; q <= 7; ++q)
            for (int r = 1; r <= 3; ++r) {
                c(171, m, q, r, 1) += 1.0f;
                c(171, m, q, r, 3) += 1.0f;
            }
    const auto other = results();
    EXPECT_TRUE(sameBytes(before, other));
    for (int m = 1; m <= 9; ++m) c(171, m, 6, 2, 2) += 1.0f;
    const auto atW = results();
    EXPECT_FALSE(sameBytes(before, atW));
}

// With set 31 empty subset 18 has no first element: the routine stops
// before its loops with the internal error naming the subset.
TEST_F(TessalyCondensation, NoFixedElementIsAnInternalErrorNamingSubsetEighteen)
{
    randomData(26);
    fill(327, 5.0f);
    tables::hsinc5().ssz(31) = 0;
    const ErrMsg err = run(tessaly::s00308);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("subset 18")) << terminalText();
    EXPECT_TRUE(terminalHas("S00308")) << terminalText();
    for (const float v : copy(327)) EXPECT_EQ(v, 5.0f);
    // Skipped, it checks nothing.
    ErrMsg skipped = run(tessaly::s00309, 'n');
    EXPECT_OK(skipped);
}

// A skipped statement leaves its coefficient: the next formula reads the
// value from before.
TEST_F(TessalyCondensation, ALaterFormulaReadsTheValueASkippedOneLeft)
{
    randomData(27);
    fill(174, 5.0f);
    ASSERT_OK(run(tessaly::s00155, 'n'));
    ASSERT_OK(run(tessaly::s00174));
    for (int r = 1; r <= 3; ++r) {
        float t = 0.0f;
        for (int i = 1; i <= 6; ++i) t = t + (c(68, i, r) - 1.0f) * c(36, i, r);
        EXPECT_TRUE(sameBits(c(193, r), t + 5.0f)) << r;
    }
}

}  // namespace
