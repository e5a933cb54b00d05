// korvane's formulas of the coefficients introduced while condensing the
// model, run in the statement passes on synthdb's bases: the exact
// relations their arithmetic implies, bit for bit, and the two ways they
// stop a run: a region whose government buys nothing (a zero divisor of
// C00363's formula) and an empty stage subset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "programs/korvane/drivers.hpp"
#include "programs/korvane/tests/support/statementpasses.hpp"
#include "tables/runtables.hpp"

namespace {

using driver::testing::LockstepMode;
using driver::testing::ProbedPass;

class KorvaneCondensationRun : public korvane::testing::StatementPasses {};

// ---- Exact relations on the bases ------------------------------------------

class KorvaneCondensationRelations : public korvane::testing::StatementPasses,
                                     public ::testing::WithParamInterface<const char*> {
protected:
    const std::vector<float>& at(std::int32_t csno) const { return copies_.at(csno).values; }
    std::map<std::int32_t, driver::testing::CopiedArray> copies_;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(KorvaneCondensationRelations, HoldBitForBit)
{
    writeBase(GetParam());
    std::vector<std::int32_t> wanted{42, 46, 47, 147, 152, 155, 159, 161, 363, 364, 366};
    for (std::int32_t c = 271; c <= 282; ++c) wanted.push_back(c);
    std::vector<ProbedPass> passes;
    ASSERT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, wanted, passes), 0) << terminalText();
    ASSERT_EQ(passes.size(), 2u);
    copies_ = passes[1].arrays;

    // Two routines of one formula; the sum of VXWD and its double negation
    // (equal but for the sign of an exact zero); C00147 is VIM.
    ASSERT_EQ(at(159).size(), at(161).size());
    for (std::size_t k = 0; k < at(159).size(); ++k) EXPECT_TRUE(sameBits(at(159)[k], at(161)[k])) << k;
    for (std::size_t k = 0; k < at(152).size(); ++k)
        if (at(152)[k] != 0.0f) {
            EXPECT_TRUE(sameBits(at(152)[k], at(155)[k])) << k;
        }
    for (std::size_t k = 0; k < at(147).size(); ++k) EXPECT_EQ(at(147)[k], at(42)[k]) << k;
    // C00364 is GOVEXP, the same sum of VGA over the goods; C00366 its
    // running subtraction, the exact negative.
    for (std::size_t r = 0; r < at(47).size(); ++r) {
        EXPECT_TRUE(sameBits(at(364)[r], at(47)[r])) << r;
        if (at(47)[r] != 0.0f) {
            EXPECT_TRUE(sameBits(at(366)[r], -at(47)[r])) << r;
        }
    }
    // Every form C result of the endowment parts is the negative of its
    // form B result: the same products applied with opposite signs.
    for (std::int32_t b = 272; b <= 281; b += 3) {
        SCOPED_TRACE(b);
        const auto& B = at(b);
        const auto& C = at(b + 1);
        ASSERT_EQ(B.size(), C.size());
        int compared = 0;
        for (std::size_t k = 0; k < B.size(); ++k) {
            if (B[k] == 0.0f || std::isnan(B[k])) continue;
            ++compared;
            EXPECT_TRUE(sameBits(C[k], -B[k])) << k;
        }
        (void)compared;
    }
}

// Relations that hold up to the rounding of single precision: within 1e-5
// of the magnitude of the two sides (and of the array's largest value, for
// sides that cancel).
bool near(float a, float b, float scale)
{
    return std::fabs(static_cast<double>(a) - b) <=
           1e-5 * (std::fabs(static_cast<double>(a)) + std::fabs(static_cast<double>(b)) + scale);
}
float largest(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v) m = std::max(m, std::fabs(x));
    return m;
}

TEST_P(KorvaneCondensationRelations, HoldToRounding)
{
    writeBase(GetParam());
    std::vector<std::int32_t> wanted{7, 20, 44, 45, 46, 232, 233, 363, 365, 373, 375, 376, 378};
    for (std::int32_t c = 172; c <= 231; ++c) wanted.push_back(c);
    for (std::int32_t c = 238; c <= 261; ++c) wanted.push_back(c);
    std::vector<ProbedPass> passes;
    ASSERT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, wanted, passes), 0) << terminalText();
    copies_ = passes[1].arrays;

    // Form A against form B of each group, and each E/F pair less its
    // earlier results.
    for (int g = 0; g < 12; ++g) {
        SCOPED_TRACE(g);
        const auto& A = at(172 + 5 * g);
        const auto& B = at(173 + 5 * g);
        const auto& E = at(238 + 2 * g);
        const auto& F = at(239 + 2 * g);
        const float scale = std::max(largest(A), largest(B));
        for (std::size_t k = 0; k < A.size(); ++k) {
            EXPECT_TRUE(near(A[k], -B[k], scale)) << k << ": " << A[k] << " " << B[k];
            EXPECT_TRUE(near(E[k] - A[k], -(F[k] - B[k]), scale)) << k;
        }
    }
    const float s232 = std::max(largest(at(232)), largest(at(233)));
    for (std::size_t k = 0; k < at(232).size(); ++k) EXPECT_TRUE(near(at(232)[k], -at(233)[k], s232)) << k;
    // The government's and the households' totals.
    const float vga = largest(at(46));
    for (std::size_t k = 0; k < at(46).size(); ++k) {
        EXPECT_TRUE(near(at(363)[k], at(46)[k], vga)) << k;
        EXPECT_TRUE(near(at(365)[k], -at(46)[k], vga)) << k;
    }
    const std::size_t goods = at(7).size() / at(45).size();
    for (std::size_t r = 0; r < at(45).size(); ++r) {
        EXPECT_TRUE(near(at(373)[r] + at(375)[r], -at(45)[r], largest(at(44)))) << r;
        float margin = 0.0f;
        for (std::size_t i = 0; i < goods; ++i) margin += at(7)[r * goods + i] - at(20)[r * goods + i];
        EXPECT_TRUE(near(at(376)[r] + at(378)[r], -margin, largest(at(7)))) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Bases, KorvaneCondensationRelations,
                         ::testing::Values("micro", "micro-seed1", "micro-seed2", "dyadic", "level2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// ---- Error paths -----------------------------------------------------------

// The government of the first region buys nothing: its GOVEXP is 0, and
// C00363's formula divides by it with no zero divisor allowed.
TEST_F(KorvaneCondensationRun, NoGovernmentStopsC00363WithTheDivisionReport)
{
    writeBase("no-government");
    std::vector<ProbedPass> passes;
    EXPECT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, {}, passes), 1) << terminalText();
    for (const char* line : {"Division by zero when this is not allowed.", "E-Division by zero", "S00345", "M00012",
                             "PQPROG"})
        EXPECT_TRUE(terminalHas(line)) << line << "\n" << terminalText();
    for (const char* index : {"XX01"}) EXPECT_TRUE(terminalHas(index)) << index << "\n" << terminalText();
}

// Set 50, the small set of subset 42, emptied in the run tables while
// m00008 runs: C00167's formula would read its first element and stops
// with the internal error naming the subset.
TEST_F(KorvaneCondensationRun, AnEmptyStageSubsetStopsC00167)
{
    std::vector<driver::DriverEntry> entries(korvane::drivers().begin(), korvane::drivers().end());
    entries[7].run = [](driver::PassArguments& args, services::ErrMsg& err) {
        auto& size = tables::hsinc5().ssz(50);
        const std::int32_t kept = size;
        size = 0;
        korvane::m00008(args, err);
        size = kept;
    };
    driver::ProgramDescriptor program = korvane::testing::statementProgram();
    program.drivers = entries;
    std::vector<ProbedPass> passes;
    EXPECT_NE(run(program, LockstepMode::everyFormulaCarriedOut, passes), 0) << terminalText();
    EXPECT_TRUE(terminalHas("E-Fixed element of empty subset 42")) << terminalText();
    EXPECT_TRUE(terminalHas("S00149")) << terminalText();
}

}  // namespace
