// The one-pass solve over several passes: the reuse decisions of the pivot
// work file, the fallbacks and restarts, each pass's solution checked
// against the dense oracle.
#include "linear/pqsim.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/orsng.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpiv2lh2.hpp"
#include "blocks/pq48or.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqun1.hpp"
#include "auxfiles/eqfile.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "linear/codes.hpp"
#include "linear/nzfile.hpp"
#include "linear/organise.hpp"
#include "linear/pivotfile.hpp"
#include "linear/pqmnz.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/passes.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using testing::bandedSystem;
using testing::perturbed;
using testing::rhsFor;
using testing::Triplets;

constexpr double kTolerance = 1e-4;

// The KEEP of the last analysis: permuted row of a row, permuted position
// of a column, and the block of a permuted position.
struct Pivots {
    std::int32_t n;
    std::vector<std::int32_t> keep;
    std::vector<std::int32_t> colPos;   // permuted position of column c
    std::vector<std::int32_t> blockOf;  // block of permuted position p
    std::vector<bool> triangular;       // by block
    explicit Pivots(std::int32_t order) : n(order)
    {
        const tables::Hsinc5& h = tables::hsinc5();
        keep.assign(h.ikeep1.data(), h.ikeep1.data() + h.ikeep1.size());
        colPos.assign(static_cast<std::size_t>(n) + 1, 0);
        for (std::int32_t j = 1; j <= n; ++j) colPos[static_cast<std::size_t>(K(n + j))] = j;
        blockOf.assign(static_cast<std::size_t>(n) + 1, 0);
        triangular.assign(static_cast<std::size_t>(n) + 1, false);
        std::int32_t s = 0;
        for (std::int32_t b = 1; b <= K(6 * n + 5); ++b) {
            const std::int32_t size = K(6 * n + 3 * b);
            triangular[static_cast<std::size_t>(b)] = K(6 * n + 1 + 3 * b) < 0;
            for (std::int32_t r = s + 1; r <= s + size; ++r) blockOf[static_cast<std::size_t>(r)] = b;
            s += size;
        }
    }
    std::int32_t K(std::int32_t i) const { return keep[static_cast<std::size_t>(i - 1)]; }
    std::int32_t prow(std::int32_t r) const { return K(r); }
    std::int32_t pcol(std::int32_t c) const { return colPos[static_cast<std::size_t>(c)]; }
    std::int32_t blocks() const { return K(6 * n + 5); }
    // A (row, column) not in t whose place relative to the blocks is `where`
    // ("above", "below", "in" a non-triangular block, "tri-below": below
    // the diagonal of a triangular block); {0, 0} when there is none.
    std::pair<std::int32_t, std::int32_t> find(const Triplets& t, const std::string& where) const
    {
        std::vector<std::vector<bool>> present(static_cast<std::size_t>(n) + 1, std::vector<bool>(static_cast<std::size_t>(n) + 1));
        for (std::int32_t k = 0; k < t.ne(); ++k)
            present[static_cast<std::size_t>(t.row[static_cast<std::size_t>(k)])][static_cast<std::size_t>(t.col[static_cast<std::size_t>(k)])] = true;
        for (std::int32_t r = 1; r <= n; ++r)
            for (std::int32_t c = 1; c <= n; ++c) {
                if (present[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
                const std::int32_t i = prow(r), j = pcol(c);
                const std::int32_t bi = blockOf[static_cast<std::size_t>(i)], bj = blockOf[static_cast<std::size_t>(j)];
                const bool tri = triangular[static_cast<std::size_t>(bi)];
                if (where == "above" && bj > bi) return {r, c};
                if (where == "below" && bj < bi) return {r, c};
                if (where == "in" && bi == bj && !tri && i != j) return {r, c};
                if (where == "tri-below" && bi == bj && tri && j < i) return {r, c};
            }
        return {0, 0};
    }
};

// Two diagonal blocks that are not triangular, coupled one way, and a
// triangular tail: every kind of new entry has a place.
Triplets blockedSystem()
{
    Triplets t;
    t.m = t.n = 9;
    // Block A: rows/columns 1..3, a cycle.
    t.add(1, 1, 4.0f);
    t.add(2, 1, 1.0f);
    t.add(2, 2, 5.0f);
    t.add(3, 2, 1.5f);
    t.add(3, 3, 6.0f);
    t.add(1, 3, 0.7f);
    // Block B: rows/columns 4..6, a cycle, coupled to A.
    t.add(4, 4, 3.0f);
    t.add(5, 4, 0.5f);
    t.add(5, 5, 4.5f);
    t.add(6, 5, 0.9f);
    t.add(6, 6, 5.5f);
    t.add(4, 6, 0.4f);
    t.add(4, 1, 0.8f);
    // Triangular tail: 7..9 depend on the blocks and each other downwards.
    t.add(7, 7, 2.0f);
    t.add(8, 8, 2.5f);
    t.add(9, 9, 3.5f);
    t.add(8, 7, 0.6f);
    t.add(9, 8, 0.3f);
    t.add(7, 2, 0.2f);
    t.add(9, 5, 0.1f);
    return t;
}

class PqsimTest : public testing::PassFixture {
protected:
    // t with one entry at a place of the kind given, relative to the
    // blocks of the pivots kept by the last analysis (none when there is no
    // such place).
    static Triplets withNewEntry(const Triplets& t, const std::string& where)
    {
        const auto [r, c] = Pivots(t.n).find(t, where);
        Triplets more = t;
        if (r != 0) more.add(r, c, 0.25f);
        return more;
    }
    // Runs a pass and checks its solution against the oracle.
    services::ErrMsg solveAndCheck(const Triplets& t, std::int32_t pass, PqsimArgs* given = nullptr)
    {
        PqsimArgs a = given != nullptr ? *given : args(pass);
        a.pass = pass;
        const std::vector<float> b = rhsFor(t.n, 7 + static_cast<std::uint64_t>(pass));
        services::ErrMsg err = runPass(t, b, a);
        if (!err.isError()) {
            EXPECT_LT(mismatch(oracle(t, b), solution()), kTolerance) << "pass " << pass;
        }
        if (given != nullptr) *given = a;
        return err;
    }
};

TEST_F(PqsimTest, IdenticalPatternIsRefactorisedWithoutAnalysis)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_EQ(record().job, 1);
    EXPECT_EQ(pqsimState().pivath, "PIV1");
    EXPECT_EQ(pqsimState().lhsath, "LH1 ");
    for (std::int32_t pass = 2; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        clearOutput();
        ASSERT_OK(solveAndCheck(perturbed(t, 0.01 * pass), pass));
        EXPECT_FALSE(record().freshAnalysis);
        EXPECT_TRUE(record().reused);
        EXPECT_EQ(record().job, 2);
        EXPECT_TRUE(terminalHas(" (Calculating the LU decomposition reusing pivots.)"));
        EXPECT_FALSE(terminalHas(" [Calling MA48AG.]"));
    }
}

TEST_F(PqsimTest, SubsetOfTheKeptPatternIsReusedWithZeros)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    Triplets fewer = t;
    // Drop an off-diagonal coupling: the kept pattern holds it as a zero.
    for (std::size_t k = 0; k < fewer.row.size(); ++k)
        if (fewer.row[k] == 4 && fewer.col[k] == 1) {
            fewer.row.erase(fewer.row.begin() + static_cast<std::ptrdiff_t>(k));
            fewer.col.erase(fewer.col.begin() + static_cast<std::ptrdiff_t>(k));
            fewer.val.erase(fewer.val.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    ASSERT_OK(solveAndCheck(fewer, 2));
    EXPECT_TRUE(record().reused);
    EXPECT_EQ(record().lhsnz, t.ne());
    EXPECT_EQ(pqsimState().lhsnzpivot, t.ne());
}

// A new entry: the decision by the modify setting and where it lies.
TEST_F(PqsimTest, NewEntriesByPlaceAndSetting)
{
    struct Case {
        const char* name;
        std::string where;
        std::string modify;
        bool fresh;
        std::int32_t job;        // the job given to MA48B
        std::int32_t jobAfter;   // the caller's JOB afterwards
        const char* line;        // a line the pass prints
    };
    const std::vector<Case> cases = {
        {"AboveWithModifyNo", "above", "no   ", true, 1, 1, "(Unable to reuse pivots - more LHS entries this time)"},
        {"AboveModified", "above", "yes  ", false, 2, 2, "Are 1 \"new\" entries above the diagonal blocks."},
        {"AboveOnlyAbove", "above", "above", false, 2, 2, "Are 1 \"new\" entries above the diagonal blocks."},
        {"InBlockPartialReuse", "in", "yes  ", false, 81, 1, " [Calling MA48B with JOB=1 - partial reuse of pivots]"},
        {"InBlockRefusedUnderAbove", "in", "above", true, 1, 1, "(Unable to reuse pivots - more LHS entries this time)"},
        {"BelowTheBlocks", "below", "yes  ", true, 1, 1, "(Unable to reuse pivots - more LHS entries this time)"},
        {"BelowTheDiagonalOfATriangularBlock", "tri-below", "yes  ", true, 1, 1,
         "  block number %i would be no longer triangular.]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        services::pqdebg()(kDebugCheckJcnMap) = 1;   // the JCN map checked after every modification
        const Triplets t = blockedSystem();
        startPasses(t.n, 40 * t.ne() + 200);
        PqsimArgs a = args(1);
        a.modify = c.modify;
        ASSERT_OK(solveAndCheck(t, 1, &a));
        const Triplets more = withNewEntry(t, c.where);
        ASSERT_EQ(more.ne(), t.ne() + 1) << "no place " << c.where;
        clearOutput();
        a.pass = 2;
        ASSERT_OK(solveAndCheck(more, 2, &a));
        EXPECT_EQ(record().freshAnalysis, c.fresh);
        // A matrix given back after a refused comparison keeps its own end.
        if (c.fresh) {
            EXPECT_EQ(tables::hsinc5().colptr(t.n + 1), more.ne() + 1);
        }
        EXPECT_EQ(record().job, c.job);
        EXPECT_EQ(record().jobAfter, c.jobAfter);
        if (std::string(c.line).find("%i") == std::string::npos) {
            EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        } else {
            EXPECT_TRUE(terminalHas("would be no longer triangular.]")) << terminalText();
        }
        // A third pass with the same pattern reuses whatever was kept.
        clearOutput();
        a.pass = 3;
        ASSERT_OK(solveAndCheck(perturbed(more, 0.02), 3, &a));
        EXPECT_TRUE(record().reused);
        EXPECT_EQ(record().job, 2);
    }
}

// The debug lines of pivot reuse and of MA28: two passes, the second with
// a new entry where given (nothing when empty), the lines the second pass
// must print.
TEST_F(PqsimTest, DebugLinesOfReuse)
{
    struct Case {
        const char* name;
        std::vector<int> options;
        bool use48;
        const char* where;
        std::string modify;
        std::string keepAdding;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"93 and 94 after a modification", {93, 94}, true, "above", "yes  ", "no ",
         {"lhsnzPivot=21. New EQCOEF values are:", "lhsnzPivot=21. New EQROW values are:",
          "lhsnzPivot=21. New EQCOL values are:", "Checking new EQCOL values are a permutation"}},
        {"147 adds a single entry", {147}, true, "below", "no   ", "yes",
         {"Increasing NumberNewEntries to 1", "[Added single entry 0.25000000, row="}},
        {"149 with 47 and keep adding", {149, 47}, true, "below", "no   ", "yes",
         {" [Release 10 reuse of pivots idea - add whole",
          "    submatrix when get \"new\" entry - now in force.]"}},
        {"8 with MA28B", {8}, false, "", "no   ", "no ", {" (\"Growth\" estimate from MA28B is "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        for (int k : c.options) services::pqdebg()(k) = 1;
        const Triplets t = blockedSystem();
        startPasses(t.n, 40 * t.ne() + 200);
        PqsimArgs a = args(1);
        a.use48 = c.use48;
        a.modify = c.modify;
        a.keepAdding = c.keepAdding;
        // The whole submatrices of switch 149 need the model's tables:
        // they are not looked for here.
        if (c.options.front() == 149) services::pqdebg()(kDebugWholeSubmatrices) = 0;
        ASSERT_OK(solveAndCheck(t, 1, &a));
        if (c.options.front() == 149) services::pqdebg()(kDebugWholeSubmatrices) = 1;
        if (!c.use48) {
            EXPECT_TRUE(terminalHas(" (\"Growth\" estimate from MA28A is ")) << terminalText();
        }
        const Triplets more = *c.where == '\0' ? t : withNewEntry(t, c.where);
        clearOutput();
        a.pass = 2;
        services::ErrMsg err = solveAndCheck(more, 2, &a);
        if (c.options.front() != 149) {
            ASSERT_OK(err);
        }
        for (const std::string& line : c.lines) EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    }
}

// The one-at-a-time insertion (DEBG(108)) leaves the arrays the normal
// insertion leaves: the map, the MA48-order rows and the pointers.
TEST_F(PqsimTest, OneAtATimeInsertionGivesTheSameArrays)
{
    for (const char* where : {"above", "in"}) {
        SCOPED_TRACE(where);
        std::vector<std::vector<std::int32_t>> results;
        for (int oneAtATime : {0, 1}) {
            freshRun();
            clearOutput();
            services::pqdebg()(kDebugCheckJcnMap) = 1;
            services::pqdebg()(kDebugOneAtATime) = oneAtATime;
            const Triplets t = blockedSystem();
            startPasses(t.n, 40 * t.ne() + 200);
            PqsimArgs a = args(1);
            a.modify = "yes  ";
            ASSERT_OK(solveAndCheck(t, 1, &a));
            Triplets more = withNewEntry(t, where);
            more = withNewEntry(more, where);
            ASSERT_EQ(more.ne(), t.ne() + 2);
            a.pass = 2;
            ASSERT_OK(solveAndCheck(more, 2, &a));
            EXPECT_TRUE(record().modified);
            EXPECT_EQ(terminalHas("PQSIM3MI. LhsnzPivot="), oneAtATime == 1);
            const Pqmnz& z = pqmnz();
            const tables::Hsinc5& h = tables::hsinc5();
            std::vector<std::int32_t> arrays;
            for (std::int32_t k = 1; k <= more.ne(); ++k) arrays.push_back(z.eqcol(k));
            for (std::int32_t k = 1; k < h.ikeep1(6 * t.n + 2); ++k) arrays.push_back(z.eqrow(k));
            for (std::int32_t k = 4 * t.n + 1; k <= 6 * t.n + 2; ++k) arrays.push_back(h.ikeep1(k));
            results.push_back(arrays);
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST_F(PqsimTest, KeepAddingAnalysesTheUnion)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 100);
    PqsimArgs a = args(1);
    a.keepAdding = "yes";
    a.modify = "no   ";
    ASSERT_OK(solveAndCheck(t, 1, &a));
    const Triplets more = withNewEntry(t, "below");
    clearOutput();
    ASSERT_OK(solveAndCheck(more, 2, &a));
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_EQ(record().lhsnz, t.ne() + 1);
    // The next pass, back to the first pattern, is a subset of the union.
    clearOutput();
    ASSERT_OK(solveAndCheck(t, 3, &a));
    EXPECT_TRUE(record().reused);
    EXPECT_EQ(record().lhsnz, t.ne() + 1);
}

TEST_F(PqsimTest, ReuseOffAnalysesEveryPass)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100, true, false);
    for (std::int32_t pass = 1; pass <= 2; ++pass) {
        ASSERT_OK(solveAndCheck(perturbed(t, 0.01 * pass), pass));
        EXPECT_TRUE(record().freshAnalysis);
        EXPECT_FALSE(record().reused);
    }
}

// DEBG(38) pretends the reuse failed: the pass falls back to a fresh
// analysis and still solves.
TEST_F(PqsimTest, FailedReuseFallsBackToAFreshAnalysis)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    const std::vector<float> first = solution();
    services::pqdebg()(kDebugFailReuse) = 1;
    clearOutput();
    ASSERT_OK(solveAndCheck(perturbed(t, 0.03), 2));
    EXPECT_TRUE(record().fellBack);
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_TRUE(terminalHas(" (For information only - reusing pivots unsuccessful. INFO(1) = -7.)"));
}

// DEBG(54): the left-hand side kept on a file whose name is reserved for
// the run (an existing file of any fixed name is left alone), compared with
// the matrix restored after the failed reuse, then deleted.
TEST_F(PqsimTest, RestoredMatrixIsCheckedAgainstItsCopy)
{
    enterTempDir();
    writeTextFile(tempPath("pqxxx.olh"), {"a user's file"});
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    services::pqdebg()(kDebugFailReuse) = 1;
    services::pqdebg()(kDebugWriteCurrentLhs) = 1;
    clearOutput();
    ASSERT_OK(solveAndCheck(perturbed(t, 0.03), 2));
    EXPECT_TRUE(record().fellBack);
    EXPECT_TRUE(terminalHas(" [DEBG(54). Copy of the LHS on 'zv")) << terminalText();
    EXPECT_TRUE(terminalHas(" [DEBG(54). Checked restored LHS is ok]"));
    EXPECT_EQ(readTextFile(tempPath("pqxxx.olh")), (services::testing::Lines{"a user's file"}));
    for (const auto& entry : std::filesystem::directory_iterator(tempDir())) {
        if (entry.path().filename() != "pqxxx.olh") {
            EXPECT_NE(entry.path().extension(), ".olh") << entry.path();
        }
    }
}

TEST_F(PqsimTest, Ma28ReusesItsPivotsWithTheKeptCopy)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 200);
    PqsimArgs a = args(1);
    a.use48 = false;
    ASSERT_OK(solveAndCheck(t, 1, &a));
    EXPECT_TRUE(record().freshAnalysis);
    a.pass = 2;
    ASSERT_OK(solveAndCheck(perturbed(t, 0.02), 2, &a));
    EXPECT_TRUE(record().reused);
    EXPECT_FALSE(record().freshAnalysis);
}

// Without refinement and equation warnings MA28 keeps no copy, so it never
// reuses: MA28B would read the entries' positions from nothing.
TEST_F(PqsimTest, Ma28WithoutTheCopyAnalysesAfresh)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 200, true, true, false, false);
    PqsimArgs a = args(1);
    a.use48 = false;
    ASSERT_OK(solveAndCheck(t, 1, &a));
    a.pass = 2;
    ASSERT_OK(solveAndCheck(perturbed(t, 0.02), 2, &a));
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_FALSE(record().reused);
}

TEST_F(PqsimTest, Ma28TooSmallWithoutCopyGivesTheAdvice)
{
    testing::Generator g(5);
    const Triplets t = g.randomWithTransversal(80, 80, 6.0);
    startPasses(t.n, 2 * t.ne(), true, true, false, false);
    PqsimArgs a = args(1);
    a.use48 = false;
    const services::ErrMsg err = runPass(t, rhsFor(t.n, 3), a);
    EXPECT_EQ(err.trimmed(), "E-Must increase MMNZ or MMNZ1") << terminalText();
    EXPECT_TRUE(terminalHas("    Use \"start with MMNZ\" and \"start with MMNZ1\""));
}

TEST_F(PqsimTest, Ma28TooSmallWithCopyEnlargesAndRedoes)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 2 * t.ne());
    PqsimArgs a = args(1);
    a.use48 = false;
    ASSERT_OK(solveAndCheck(t, 1, &a));
    EXPECT_GE(record().restarts, 1);
    EXPECT_TRUE(terminalHas(" (Redoing simulation with MMNZ allocation number 1.)"));
}

// MA28 with the kept copy and too little room: for the entries and column
// indices of its factors (MA28A -5) or for its row indices (-3), each told
// as such; the arrays are enlarged and the pass redone, it solves to the
// oracle, and the next pass reuses the pivots in the larger arrays.
TEST_F(PqsimTest, Ma28ShortOfRoomEnlargesAndRedoes)
{
    testing::Generator g(5);
    const Triplets t = g.randomWithTransversal(80, 80, 6.0);
    struct Case {
        std::int32_t mmnz, mmnz1;   // row indices; entries and column indices (MMNZ <= MMNZ1)
        const char* line;
    };
    for (const Case& c : {Case{3 * t.ne(), 3 * t.ne(), "LICN NOT BIG ENOUGH"},
                          Case{2 * t.ne(), 40 * t.ne(), "LIRN NOT BIG ENOUGH"}}) {
        SCOPED_TRACE(c.line);
        freshRun();
        clearOutput();
        startPasses(t.n, c.mmnz1);
        services::ErrMsg err;
        if (c.mmnz != c.mmnz1) allmnz2("d", c.mmnz, c.mmnz1, c.mmnz1, err);
        ASSERT_OK(err);
        PqsimArgs a = args(1);
        a.use48 = false;
        err = solveAndCheck(t, 1, &a);
        ASSERT_OK(err) << err.trimmed() << terminalText();
        EXPECT_GE(record().restarts, 1);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        EXPECT_TRUE(terminalHas(" (Redoing simulation with MMNZ allocation number 1.)"));
        a.pass = 2;
        ASSERT_OK(solveAndCheck(perturbed(t, 0.01), 2, &a));
        EXPECT_TRUE(record().reused);
    }
}

// The published MA48 routines do not grow the arrays: too little room
// enlarges them and redoes the pass, the prepared matrix carried on the
// E2K file; the next pass reuses the pivots in the larger arrays.
TEST_F(PqsimTest, PlainMa48TooSmallEnlargesAndRedoes)
{
    testing::Generator g(5);
    const Triplets t = g.randomWithTransversal(80, 80, 6.0);
    startPasses(t.n, 2 * t.ne());
    blocks::pq48or().useOriginal = 1;
    PqsimArgs a = args(1);
    ASSERT_OK(solveAndCheck(t, 1, &a));
    EXPECT_GE(record().restarts, 1);
    EXPECT_TRUE(terminalHas(" (Redoing simulation with MMNZ allocation number 1.)"));
    EXPECT_TRUE(terminalHas(" [Calling MA48A.]"));
    a.pass = 2;
    ASSERT_OK(solveAndCheck(perturbed(t, 0.01), 2, &a));
    EXPECT_TRUE(record().reused);
}

// A pass redone after an enlargement carries the matrix already transposed
// and scaled: it is neither transposed nor scaled a second time.
TEST_F(PqsimTest, RedonePassIsNotTransposedOrScaledTwice)
{
    testing::Generator g(5);
    const Triplets t = g.randomWithTransversal(80, 80, 6.0);
    // MA28 carries its kept copy; the published MA48 routines the prepared
    // matrix.
    for (bool use48 : {false, true}) {
        SCOPED_TRACE(use48);
        freshRun();
        startPasses(t.n, 2 * t.ne());
        blocks::pq48or().useOriginal = use48 ? 1 : 0;
        PqsimArgs a = args(1);
        a.use48 = use48;
        a.scaleq = true;
        a.transpose = use48;
        const std::vector<float> b = rhsFor(t.n, 9);
        ASSERT_OK(runPass(t, b, a));
        EXPECT_GE(record().restarts, 1);
        EXPECT_LT(mismatch(oracle(t, b), solution()), kTolerance);
    }
}

// "LU decompose transpose = yes ;": the solution is that of the left-hand
// side itself, scaled or not (with MA28, which cannot solve with the
// factors of the transpose, the left-hand side itself is decomposed).
TEST_F(PqsimTest, TransposedDecompositionSolvesTheLeftHandSide)
{
    const Triplets t = blockedSystem();
    for (bool use48 : {true, false})
        for (bool scale : {false, true}) {
            SCOPED_TRACE(std::string(use48 ? "MA48" : "MA28") + (scale ? " scaled" : ""));
            freshRun();
            clearOutput();
            startPasses(t.n, 40 * t.ne() + 200);
            PqsimArgs a = args(1);
            a.use48 = use48;
            a.transpose = true;
            a.scaleq = scale;
            ASSERT_OK(solveAndCheck(t, 1, &a));
            a.pass = 2;
            ASSERT_OK(solveAndCheck(perturbed(t, 0.02), 2, &a));
            EXPECT_EQ(terminalHas(" [Have formed transpose of LHS matrix.]"), use48);
        }
}

TEST_F(PqsimTest, TransposedAndScaledSolveMatchTheOracle)
{
    const Triplets t = blockedSystem();
    for (int use48 : {1, 0}) {
        SCOPED_TRACE(use48);
        freshRun();
        startPasses(t.n, 40 * t.ne() + 200);
        PqsimArgs a = args(1);
        a.use48 = use48 != 0;
        a.scaleq = true;
        ASSERT_OK(solveAndCheck(t, 1, &a));
        a.pass = 2;
        ASSERT_OK(solveAndCheck(perturbed(t, 0.05), 2, &a));
    }
}

// JOB 2 returning -7 (pretended by DEBG(31) inside MA48B): a fresh
// analysis of the same pass, never a JOB 1 on the failed factors.
TEST_F(PqsimTest, RefactorisationFailureFallsBackToAFreshAnalysis)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    services::pqdebg()(kDebugFailJob2) = 1;
    clearOutput();
    ASSERT_OK(solveAndCheck(perturbed(t, 0.04), 2));
    EXPECT_TRUE(record().fellBack);
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_EQ(record().job, 1);
    EXPECT_TRUE(terminalHas(" (Although reusing pivots was unsuccessful, we can continue the"));
}

// The published MA48 routines with too little room: the analysis (MA48A,
// arrays of twice the entries, the least the pass accepts) or the
// factorisation (MA48B) asks for more (INFO(1) = -3), the arrays are
// enlarged and the pass redone, and it solves to the oracle.
TEST_F(PqsimTest, TooLittleRoomInEitherMa48RoutineEnlargesAndRedoes)
{
    testing::Generator g(5);
    const Triplets t = g.randomWithTransversal(80, 80, 6.0);
    struct Case {
        std::int32_t room;
        const char* line;
    };
    for (const Case& c : {Case{2 * t.ne(), " [PQSIM5. Need to increase MMNZ etc found in MA48A.]"},
                          Case{3 * t.ne(), " [PQSIM. Need to increase MMNZ etc found in MA48B.]"}}) {
        SCOPED_TRACE(c.line);
        freshRun();
        clearOutput();
        startPasses(t.n, c.room);
        blocks::pq48or().useOriginal = 1;
        services::pqdebg()(kDebugGrowthMessages) = 1;
        const services::ErrMsg err = solveAndCheck(t, 1);
        ASSERT_OK(err) << err.trimmed() << terminalText();
        EXPECT_GE(record().restarts, 1);
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        EXPECT_TRUE(terminalHas(" (Redoing simulation with MMNZ allocation number 1.)"));
    }
}

// A kept pivot that becomes zero: one long sparse cycle (too sparse for the
// dense kernel, which would choose its pivots again), its diagonal the
// pivots of pass 1; at pass 2 the diagonal is 0 and the cycle a scaled
// permutation, still regular.  The refactorisation fails by itself and the
// pass is analysed afresh, never refactorised with JOB 1 on the failed
// factors, and solves to the oracle.
TEST_F(PqsimTest, KeptPivotBecomingZeroFallsBackToAFreshAnalysis)
{
    Triplets t;
    t.m = t.n = 40;
    for (std::int32_t j = 1; j <= 40; ++j) {
        t.add(j, j, 4.0f + 0.01f * static_cast<float>(j));
        t.add(j % 40 + 1, j, 0.5f);
    }
    startPasses(t.n, 20 * t.ne() + 100);
    ASSERT_OK(solveAndCheck(t, 1));
    Triplets zeroed = t;
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (t.row[i] == t.col[i]) zeroed.val[i] = 0.0f;
    }
    ASSERT_EQ(testing::denseRank(t.n, t.n, testing::toDense(zeroed), 1e-9), t.n);
    clearOutput();
    ASSERT_OK(solveAndCheck(zeroed, 2)) << terminalText();
    EXPECT_TRUE(record().fellBack);
    EXPECT_TRUE(record().freshAnalysis);
    EXPECT_EQ(record().job, 1);
    EXPECT_TRUE(terminalHas(" (For information only - reusing pivots unsuccessful. INFO(1) = -7.)")) << terminalText();
    // The failure is found before any division by the zero pivot.
    EXPECT_FALSE(terminalHas("arithmetic problem")) << terminalText();
    // The pivots of the fresh analysis are kept: the next pass reuses them.
    ASSERT_OK(solveAndCheck(perturbed(zeroed, 0.01), 3));
    EXPECT_TRUE(record().reused);
}

// Rows 1..k+1 hold entries only in column 1: rank deficiency k.
Triplets deficient(std::int32_t k)
{
    Triplets t;
    t.n = t.m = 5;
    for (std::int32_t r = 1; r <= k + 1; ++r) t.add(r, 1, 1.0f + static_cast<float>(r));
    for (std::int32_t r = k + 2; r <= 5; ++r)
        for (std::int32_t c = 2; c <= 5; ++c) t.add(r, c, static_cast<float>(1 + (r * 7 + c * 3) % 5));
    return t;
}

TEST_F(PqsimTest, StructurallySingularIsReportedAndOnRequestModified)
{
    struct Case {
        std::int32_t k;
        const char* line;
    };
    for (const Case& c : {Case{1, "\" would not be used."}, Case{2, " The following 2 equations would not be used."}}) {
        SCOPED_TRACE(c.k);
        freshRun();
        const Triplets t = deficient(c.k);
        startPasses(t.n, 40 * t.ne() + 100);
        PqsimArgs a = args(1, 3);
        services::ErrMsg err = runPass(t, rhsFor(t.n, 1), a);
        EXPECT_EQ(err.trimmed(), "E-LHS structurally singular");
        EXPECT_TRUE(terminalHas(" Structural rank is " + std::to_string(5 - c.k) + ". Hence rank deficiency is " +
                                std::to_string(c.k) + "."))
            << terminalText();
        EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        EXPECT_TRUE(terminalHas("   \"structurally singular solve modified equations = yes ;\""));
        // Asked for: the modified system is solved as a one-pass simulation.
        freshRun();
        startPasses(t.n, 40 * t.ne() + 100);
        blocks::orsng()(2) = 1;
        a = args(1, 3);
        a.automaticAccuracy = true;
        clearOutput();
        err = runPass(t, rhsFor(t.n, 1), a);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(a.npass, 1);
        EXPECT_FALSE(a.automaticAccuracy);
        EXPECT_TRUE(terminalHas(" Have modified the " + std::to_string(c.k) + " equations above and will now"));
        // In a later pass the modification is not offered.
        freshRun();
        startPasses(t.n, 40 * t.ne() + 100);
        blocks::orsng()(2) = 1;
        Triplets regular;
        regular.m = regular.n = 5;
        for (std::int32_t i = 1; i <= 5; ++i) regular.add(i, i, 2.0f);
        a = args(1, 3);
        ASSERT_OK(runPass(regular, rhsFor(5, 2), a));
        a.pass = 2;
        err = runPass(t, rhsFor(t.n, 1), a);
        EXPECT_EQ(err.trimmed(), "E-LHS structurally singular");
    }
}

// The organiser hands its passes to the solve directly: two passes through
// pqeqb, the second reusing the pivots of the first, both matching the
// oracle, the solver's in/out values coming back.
TEST_F(PqsimTest, TwoPassesThroughTheOrganiser)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    tables::Hsinc1& h = tables::hsinc1();
    h.numvc = t.n;
    ASSERT_TRUE(h.vcstat.allocate({t.n}, 'c'));
    h.numbvc = t.n;
    h.docbc = 0;   // the equations come in already organised
    PqeqbInput in;
    in.npass = 2;
    in.keepAdding = "no ";
    for (std::int32_t pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const Triplets p = perturbed(t, 0.02 * pass);
        Pqmnz& z = pqmnz();
        for (std::int32_t k = 1; k <= p.ne(); ++k) {
            z.eqcoef(k) = p.val[static_cast<std::size_t>(k - 1)];
            z.eqrow(k) = p.row[static_cast<std::size_t>(k - 1)];
            z.eqcol(k) = p.col[static_cast<std::size_t>(k - 1)];
        }
        z.eqnz = p.ne();
        const std::vector<float> b = rhsFor(t.n, 30 + static_cast<std::uint64_t>(pass));
        for (std::int32_t i = 1; i <= t.n; ++i) tables::hsinc5().cumcol(i, 1) = b[static_cast<std::size_t>(i - 1)];
        in.pass = pass;
        services::ErrMsg err;
        pqeqb(in, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        EXPECT_LT(mismatch(oracle(p, b), solution()), kTolerance);
        EXPECT_EQ(record().reused, pass == 2);
        EXPECT_GT(in.prevsum, 0.0f);
    }
}

// Under automatic accuracy the first pass keeps its factors on the pivot
// work file; a redone subinterval reads them instead of factorising and
// solves alike, with or without reuse, with either solver, scaled or not.
TEST_F(PqsimTest, RedoneSubintervalReadsTheFirstPassFactors)
{
    const Triplets t = blockedSystem();
    for (bool use48 : {true, false})
        for (bool reuse : {true, false})
            for (bool scale : {false, true}) {
                SCOPED_TRACE(std::string(use48 ? "MA48" : "MA28") + (reuse ? " reuse" : "") + (scale ? " scaled" : ""));
                freshRun();
                startPasses(t.n, 40 * t.ne() + 200, use48, reuse);
                PqsimArgs a = args(1, 4);
                a.use48 = use48;
                a.scaleq = scale;
                a.automaticAccuracy = true;
                const std::vector<float> b = rhsFor(t.n, 5);
                ASSERT_OK(runPass(t, b, a));
                const std::vector<float> first = solution();
                a.redosub = true;
                a.ewkrhs = true;   // the shocked columns kept on the EWK file (none)
                a.subtry = 2;
                clearOutput();
                ASSERT_OK(runPass(t, b, a));
                EXPECT_TRUE(terminalHas(" (Read LU decomposition from PWK file.)")) << terminalText();
                EXPECT_FALSE(record().freshAnalysis);
                // The redone pass forms its right-hand sides from the shocks
                // (none here); the factors read solve the first one alike.
                for (std::int32_t i = 1; i <= t.n; ++i) tables::hsinc5().cumcol(i, 1) = b[static_cast<std::size_t>(i - 1)];
                Ma48Cntl cntl;
                Ma48Icntl icntl;
                Ma48Info info;
                ma48i(cntl, icntl);
                FactorPlace place = record().place;
                place.cntl = &cntl;
                place.icntl = &icntl;
                place.info = &info;
                services::ErrMsg err;
                solveWithFactors(place, err);
                ASSERT_OK(err);
                EXPECT_EQ(solution(), first);
                // The next pass of the redone subinterval reuses the kept pivots.
                a.pass = 2;
                ASSERT_OK(solveAndCheck(perturbed(t, 0.01), 2, &a));
                EXPECT_EQ(record().reused, reuse);
            }
}

// The shocked-column coefficients kept on the EWK file fill all three
// nonzero arrays: STRHNZ up to the smallest of them is read, one more is
// refused before anything is read.
TEST_F(PqsimTest, ShockedColumnsOfARedoneSubintervalFitTheSmallestArray)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 200);
    PqsimArgs a = args(1, 4);
    a.automaticAccuracy = true;
    ASSERT_OK(runPass(t, rhsFor(t.n, 5), a));
    // EQCOL the shortest of the three.
    Pqmnz& z = pqmnz();
    ASSERT_TRUE(z.eqcol.resize(3 * t.ne()));
    z.mmnz2 = 3 * t.ne();
    z.minmmnz = std::min(z.mmnz48, z.mmnz2);
    const int ewk = harray::testing::openUnit(tempPath("run.ewk"), true, false);
    ASSERT_NE(ewk, 0);
    blocks::pqun1()(13) = ewk;
    services::ErrMsg err;
    for (std::int32_t k = 1; k <= z.minmmnz; ++k)
        ASSERT_TRUE(putNz(ewk, NzRecord{0.0f, 1 + k % t.n, 1 + k % t.n}, services::RoutineTrace{"TEST"}, err));
    for (std::int32_t strhnz : {z.minmmnz + 1, z.minmmnz}) {
        SCOPED_TRACE(strhnz);
        a.redosub = true;
        a.ewkrhs = true;
        a.strhnz = strhnz;
        a.subtry = 2;
        err = runPass(t, rhsFor(t.n, 5), a);
        if (strhnz > z.minmmnz) {
            EXPECT_EQ(err.trimmed(), "E-STRHNZ exceeds MMNZ");
        } else {
            ASSERT_OK(err);
            EXPECT_EQ(tables::hsinc5().colptr(t.n + 1), strhnz + 1);
        }
    }
    harray::testing::closeUnit(ewk);
}

// With memory sharing the solve arrays are made for the call and back to
// one entry afterwards, also after a pass whose factors came from a file.
// The column indices keep only the left-hand side's entries after an
// analysis; between passes the arrays get back their size before the
// solve, as the main program gives it them.
TEST_F(PqsimTest, MemorySharingKeepsTheSolveArraysForTheCallOnly)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 200);
    tables::hsinc5().mmnrow = t.n;
    blocks::pqmemwf().nzshm = 1;
    PqsimArgs a = args(1, 4);
    a.automaticAccuracy = true;
    for (int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        const std::int32_t mmnz = pqmnz().mmnz, mmnz1 = pqmnz().mmnz1;
        ASSERT_OK(solveAndCheck(perturbed(t, 0.01 * pass), pass, &a));
        EXPECT_EQ(tables::hsinc5().rhs.size(), 1);
        EXPECT_EQ(tables::hsinc5().ikeep1.size(), 17);
        // Pass 2 reuses the pivots in arrays as large as any before: nothing
        // to cut.
        EXPECT_EQ(pqmnz().mmnz2 == t.ne(), pass == 1);
        EXPECT_EQ(record().freshAnalysis, pass == 1);
        services::ErrMsg err;
        allmnz("d", mmnz, mmnz1, err);
        ASSERT_OK(err);
    }
    // A redone subinterval: its factors from the pivot work file.
    a.pass = 1;
    a.redosub = true;
    a.ewkrhs = true;
    a.subtry = 2;
    ASSERT_OK(runPass(t, rhsFor(t.n, 8), a));
    EXPECT_TRUE(terminalHas(" (Read LU decomposition from PWK file.)"));
    EXPECT_EQ(tables::hsinc5().rhs.size(), 1);
}

// The first pass of a run that uses an existing Equations file takes its
// matrix from the file; a later pass only tells its count.
TEST_F(PqsimTest, FirstPassFromAnExistingEquationsFile)
{
    Triplets t = blockedSystem();
    startPasses(t.n, 40 * t.ne() + 200);
    equationsFile(t);
    blocks::pqpf1()(17) = 1;
    PqsimArgs a = args(1, 2);
    const std::vector<float> b = rhsFor(t.n, 4);
    Triplets none;
    none.m = none.n = t.n;
    ASSERT_OK(runPass(none, b, a));
    EXPECT_LT(mismatch(oracle(t, b), solution()), kTolerance);
    EXPECT_EQ(pqmnz().eqnz, t.ne());
    a.pass = 2;
    ASSERT_OK(solveAndCheck(t, 2, &a));
    EXPECT_TRUE(terminalHas(" (There are now " + std::to_string(t.ne()) + " nonzeros in those parts of"));
}

TEST_F(PqsimTest, DebugReportsOfTheBlocksAndTheRightHandSides)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    services::pqdebg()(kDebugCountBlocks) = 1;
    services::pqdebg()(kDebugPrintRhs) = 1;
    ASSERT_OK(solveAndCheck(t, 1));
    EXPECT_TRUE(terminalHas("There are 3 diagonal blocks."));
    EXPECT_TRUE(terminalHas("DEBG(206). CUMCOL (RHS entries) going to PQS3C follow"));
    services::pqdebg()(kDebugTransparentOpen) = 1;
    PqsimArgs a = args(2);
    EXPECT_EQ(runPass(t, rhsFor(t.n, 1), a).trimmed(), "E-Need to fix up DEBG option 101 - open transparent");
}

TEST_F(PqsimTest, ProcessorTimesOfTheLuRoutines)
{
    const Triplets t = blockedSystem();
    for (bool use48 : {true, false}) {
        SCOPED_TRACE(use48);
        freshRun();
        clearOutput();
        startPasses(t.n, 40 * t.ne() + 200);
        blocks::pqpf1()(11) = 1;
        PqsimArgs a = args(1);
        a.use48 = use48;
        ASSERT_OK(solveAndCheck(t, 1, &a));
        a.pass = 2;
        ASSERT_OK(solveAndCheck(t, 2, &a));
        for (const char* line : use48 ? std::vector<const char*>{"  [CPU time for MA48A is ", "  [CPU time for MA48B is "}
                                      : std::vector<const char*>{" [CPU time for MA28A is ", " [CPU time for MA28B is "})
            EXPECT_TRUE(terminalHas(line)) << line << terminalText();
    }
}

TEST(VariationWarning, ByTheSumOfThePreviousPass)
{
    struct Case {
        float s, prev;
        bool due;
    };
    for (const Case& c : {Case{2.0f, 1.0f, false}, Case{2.001f, 1.0f, true}, Case{0.5f, 1.0f, false},
                          Case{0.499f, 1.0f, true}, Case{1.0f, 0.0f, true}, Case{0.0f, 0.0f, false}}) {
        SCOPED_TRACE(std::to_string(c.s) + " after " + std::to_string(c.prev));
        EXPECT_EQ(variationWarningDue(c.s, c.prev), c.due);
    }
}

TEST_F(PqsimTest, VariationWarningAndNewtonReport)
{
    const Triplets t = blockedSystem();
    startPasses(t.n, 20 * t.ne() + 100);
    PqsimArgs a = args(1);
    ASSERT_OK(solveAndCheck(t, 1, &a));
    a.prevsum = a.prevsum / 10.0f;   // as though the previous pass were much smaller
    a.pass = 2;
    clearOutput();
    const services::ErrMsg err = solveAndCheck(t, 2, &a);
    EXPECT_EQ(err.trimmed(), "W-Variation in solutions between passes");
    EXPECT_TRUE(terminalHas("  and the previous pass may indicate nonconvergence of the solutions."));
    a.newtan = 'n';
    a.pass = 3;
    a.prevsum = a.prevsum / 10.0f;
    clearOutput();
    ASSERT_OK(solveAndCheck(t, 3, &a));
    EXPECT_EQ(a.newtcount, 1);
    EXPECT_TRUE(terminalHas(" The norm of this Newton correction vector is ")) << terminalText();
}

}  // namespace
}  // namespace linear
