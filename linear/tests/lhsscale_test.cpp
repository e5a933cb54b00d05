/*
 * Checks pqsim2, which scales the matrix in the global nonzero arrays by row and column factors
 * and leaves the factors in RSCAL and CSCAL. Each test loads a matrix, sets debug switches where
 * it needs them, calls pqsim2 and then compares arrays and terminal lines. The expected factors
 * come from calling the scaling routines directly on the test's own unscaled copy.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/codes.hpp"
#include "linear/lhsscale.hpp"
#include "linear/pqmnz.hpp"
#include "linear/scaling.hpp"
#include "linear/tests/support/nzsizes.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "services/core/context.hpp"
#include "services/core/farray.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using services::ErrMsg;
using testing::Generator;
using testing::Triplets;

// Holds the setup that pqsim2 relies on: a started run, the nonzero arrays and the scale arrays
// for the matrix order.
class LhsScalingTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // t in the nonzero arrays, the scale arrays allocated for its order.
    void load(const Triplets& t)
    {
        // Keeps the arrays at one place or more, even for a matrix without entries.
        const std::int32_t room = std::max(1, t.ne());
        testing::setNzSizes(room, room, room);
        Pqmnz& m = pqmnz();
        for (std::int32_t k = 1; k <= t.ne(); ++k) {
            m.eqcoef(k) = t.val[static_cast<std::size_t>(k - 1)];
            m.eqrow(k) = t.row[static_cast<std::size_t>(k - 1)];
            m.eqcol(k) = t.col[static_cast<std::size_t>(k - 1)];
        }
        tables::Hsinc5& t5 = tables::hsinc5();
        ASSERT_TRUE(t5.rscal.allocate({std::max(1, t.n)}));
        ASSERT_TRUE(t5.cscal.allocate({std::max(1, t.n)}));
        // Five places for each row, the same size as the work array w that the first test hands to
        // the scaling routines.
        ASSERT_TRUE(t5.simrw.allocate({5 * std::max(1, t.n)}));
        // Comes last, so whatever the terminal shows afterwards was written after loading.
        clearOutput();
    }
    static std::vector<float> values(std::int32_t nz)
    {
        // A copy, so it keeps the entries as they were at the time of the call.
        return std::vector<float>(pqmnz().eqcoef.data(), pqmnz().eqcoef.data() + nz);
    }
};

Triplets diagonal(const std::vector<float>& d)
{
    Triplets t;
    t.m = t.n = static_cast<std::int32_t>(d.size());
    for (std::int32_t i = 1; i <= t.n; ++i) t.add(i, i, d[static_cast<std::size_t>(i - 1)]);
    return t;
}

// Each entry becomes r(i) a(i, j) c(j) with the factors of the chosen
// scaling routine, multiplied in that order; RSCAL and CSCAL hold them.
TEST_F(LhsScalingTest, EntriesAreScaledByTheFactorsOfTheChosenRoutine)
{
    Generator g(5);
    for (const bool mc19 : {false, true}) {
        SCOPED_TRACE(mc19 ? "mc19ax" : "mc29a");
        const Triplets t = g.badlyScaled(40, 3.0, 4);
        load(t);
        // Written in both turns, since the switch is global and has to match the routine used for
        // the reference.
        services::pqdebg()(kDebugScaleByMc19) = mc19 ? 1 : 0;
        std::vector<float> r(static_cast<std::size_t>(t.n)), c(static_cast<std::size_t>(t.n)),
            w(5 * static_cast<std::size_t>(t.n));
        ErrMsg err;
        if (mc19) {
            // Runs on the vectors of t, not on the global arrays, so pqsim2 below still meets
            // unscaled entries.
            mc19ax(t.n, t.ne(), t.val.data(), t.row.data(), t.col.data(), r.data(), c.data(), w.data(), err);
            ASSERT_OK(err);
        } else {
            // Starts at a value other than 0, so a result left unset does not pass for success.
            std::int32_t ifail = -1;
            mc29a(t.n, t.n, t.ne(), t.val.data(), t.row.data(), t.col.data(), r.data(), c.data(), w.data(), 0, ifail);
            ASSERT_EQ(ifail, 0);
        }
        // The arguments are order, number of entries, pass, calculation and starts.
        pqsim2({t.n, t.ne(), 2, 1, 1}, err);
        ASSERT_OK(err);
        const tables::Hsinc5& t5 = tables::hsinc5();
        // Each factor is the power of two nearest the routine's exponential
        // (within a factor of the square root of two of it).
        for (std::int32_t i = 1; i <= t.n; ++i) {
            // The routines return natural logarithms of the factors, while RSCAL and CSCAL hold
            // the factors themselves.
            for (const auto& [got, log] : {std::pair{t5.rscal(i), r[static_cast<std::size_t>(i - 1)]},
                                           std::pair{t5.cscal(i), c[static_cast<std::size_t>(i - 1)]}}) {
                int exponent = 0;
                // frexp splits off a fraction from 0.5 up to but not including 1, and exactly 0.5
                // means a power of two: 8 is 0.5 times 2 to the 4th.
                EXPECT_EQ(std::frexp(got, &exponent), 0.5f) << i;
                // Rounding the exponent to the nearest whole number moves it by at most one half,
                // which is 0.5 log 2, about 0.347, in natural logarithms. The small addition
                // allows for float rounding.
                EXPECT_LE(std::fabs(std::log(double(got)) - log), 0.5 * std::log(2.0) + 1e-6) << i;
            }
        }
        // So the scaling is exact: undone, it gives every entry back bit for
        // bit.
        const std::vector<float> scaled = values(t.ne());
        double worst = 0, before = 0;
        for (std::int32_t k = 1; k <= t.ne(); ++k) {
            const auto e = static_cast<std::size_t>(k - 1);
            EXPECT_EQ(scaled[e], t.val[e] * t5.rscal(t.row[e]) * t5.cscal(t.col[e])) << "entry " << k;
            EXPECT_EQ(scaled[e] / t5.rscal(t.row[e]) / t5.cscal(t.col[e]), t.val[e]) << "entry " << k;
            // The distance of an entry's size from 1 on a logarithmic scale, where 4 and 0.25 both
            // give about 1.386. The largest distance must shrink through the scaling.
            worst = std::max(worst, std::fabs(std::log(std::fabs(double(scaled[e])))));
            before = std::max(before, std::fabs(std::log(std::fabs(double(t.val[e])))));
        }
        EXPECT_LT(worst, before);
        EXPECT_TRUE(terminal().empty());
    }
}

// The position of the first smallest and the first largest factor.
std::pair<std::int32_t, std::int32_t> firstExtremes(const services::FArray<float>& f, std::int32_t n, bool& tie)
{
    // The strict comparisons below keep the first position among equals. Factors 0.5, 0.5, 1 and 1
    // give positions 1 and 3.
    std::int32_t lo = 1, hi = 1;
    for (std::int32_t i = 2; i <= n; ++i) {
        if (f(i) < f(lo)) lo = i;
        if (f(i) > f(hi)) hi = i;
    }
    // tie is set but not cleared here, so the caller can gather it over several calls. With n = 1
    // there is no other position and it stays as it was.
    for (std::int32_t i = 1; i <= n; ++i)
        if ((i != lo && f(i) == f(lo)) || (i != hi && f(i) == f(hi))) tie = true;
    return {lo, hi};
}

TEST_F(LhsScalingTest, RangeLinesNameTheFirstRowHoldingEachExtreme)
{
    // Equal diagonal entries get equal factors; N = 1 names its one row
    // twice.
    const std::vector<std::vector<float>> cases = {{4.0f, 4.0f, 1.0f, 1.0f}, {1.0f, 16.0f, 16.0f, 1.0f}, {5.0f}};
    bool rowTie = false, colTie = false;
    for (const std::vector<float>& d : cases) {
        load(diagonal(d));
        services::pqdebg()(kDebugScaleRanges) = 1;
        const auto n = static_cast<std::int32_t>(d.size());
        ErrMsg err;
        pqsim2({n, n, 3, 1, 1}, err);
        ASSERT_OK(err);
        const tables::Hsinc5& t5 = tables::hsinc5();
        const auto [rlo, rhi] = firstExtremes(t5.rscal, n, rowTie);
        const auto [clo, chi] = firstExtremes(t5.cscal, n, colTie);
        // The lines joined again where the engine broke them.
        std::string text = terminalText();
        // Removes the line break and the one space after it, then searches on from the same place,
        // so a row number split over two lines can be found whole.
        for (std::size_t b = text.find("\n "); b != std::string::npos; b = text.find("\n ", b)) text.erase(b, 2);
        const std::string rows = "(row " + std::to_string(rlo) + ") to ";
        const std::string cols = "(col " + std::to_string(clo) + ") to ";
        EXPECT_NE(text.find(" [Equation row scalings vary from "), std::string::npos) << text;
        EXPECT_NE(text.find(rows), std::string::npos) << text;
        // The closing bracket marks the upper end of the range, which tells it from the lower end
        // even when both name the same row, as with N = 1.
        EXPECT_NE(text.find("(row " + std::to_string(rhi) + ").]"), std::string::npos) << text;
        EXPECT_NE(text.find(" [Equation column scalings vary from "), std::string::npos) << text;
        EXPECT_NE(text.find(cols), std::string::npos) << text;
        EXPECT_NE(text.find("(col " + std::to_string(chi) + ").]"), std::string::npos) << text;
    }
    // Without a tie in some case, naming the first holder could not be told from naming a later
    // one.
    EXPECT_TRUE(rowTie);
    EXPECT_TRUE(colTie);
}

TEST_F(LhsScalingTest, FactorsArePrintedOnlyInTheVeryFirstPassOfTheRun)
{
    struct Case {
        std::int32_t pass, calc, starts;
        bool printed;
    };
    // The last three cases each change one of pass, calculation and starts from 1 to 2, so every
    // one of the three is shown to matter by itself.
    for (const Case& c : {Case{1, 1, 1, true}, Case{2, 1, 1, false}, Case{1, 2, 1, false}, Case{1, 1, 2, false}}) {
        load(diagonal({2.0f, 8.0f}));
        // On in all four cases, so the difference in output comes from the numbers passed and not
        // from the switch.
        services::pqdebg()(kDebugPrintScaleFactors) = 1;
        ErrMsg err;
        pqsim2({2, 2, c.pass, c.calc, c.starts}, err);
        ASSERT_OK(err);
        EXPECT_EQ(terminalHas(" RSCAL values:"), c.printed);
        EXPECT_EQ(terminalHas(" CSCAL values:"), c.printed);
    }
}

TEST_F(LhsScalingTest, FailuresLeaveTheEntriesAsTheyWere)
{
    // No entries: the scaling routine refuses.
    {
        load(diagonal({2.0f}));
        ErrMsg err;
        // Claims 0 entries although one is loaded, so that one can show afterwards that nothing
        // was scaled.
        pqsim2({1, 0, 1, 1, 1}, err);
        EXPECT_EQ(err.trimmed(), "E-Error scaling LHS");
        EXPECT_TRUE(terminalHas(" Error scaling the LHS."));
        EXPECT_EQ(values(1), std::vector<float>{2.0f});
    }
    // An entry outside the order is refused before anything is computed.
    {
        Triplets t = diagonal({2.0f, 3.0f});
        // Moves the second entry to row 3 of a matrix of order 2.
        t.row[1] = 3;
        load(t);
        ErrMsg err;
        pqsim2({2, 2, 1, 1, 1}, err);
        EXPECT_TRUE(err.isError());
        // Both entries are compared, since the valid first one must not have been scaled before
        // the bad one was met.
        EXPECT_EQ(values(2), (std::vector<float>{2.0f, 3.0f}));
    }
}

}  // namespace
}  // namespace linear
