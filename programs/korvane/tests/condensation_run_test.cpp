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

// Closed forms on the stage arrays, stage t worth t times its flow (VIFMX
// t VIFM, VDFMX t VDFM): form C is the current stage times the group's
// flows, C00169 and C00170 the same over the traded group, forms D and
// C00171 100 times the group's output, and the stage shapes A and B the
// change between the two stages, -(t_P - t_Q)(VIFM + VDFM), weighted.
TEST_P(KorvaneCondensationRelations, ClosedFormsOnTheStageArrays)
{
    writeBase(GetParam());
    std::vector<std::int32_t> wanted{17, 18, 37, 43, 87, 169, 170, 171};
    for (std::int32_t c = 172; c <= 231; ++c) wanted.push_back(c);
    for (std::int32_t c = 303; c <= 362; ++c) wanted.push_back(c);
    std::vector<ProbedPass> passes;
    ASSERT_EQ(runPasses(LockstepMode::everyFormulaCarriedOut, wanted, passes), 0) << terminalText();
    copies_ = passes[1].arrays;
    const auto& maps = passes[1].subsets;
    auto m = [&](int subset, int x) { return maps.at(subset).at(static_cast<std::size_t>(x - 1)); };
    auto size = [&](int subset) { return static_cast<int>(maps.at(subset).size()); };
    const auto& flowShape = copies_.at(17).extents;   // S3, S8, S1
    auto flow = [&](int c, int a, int b, int r) {
        const auto& v = at(c);
        return v[static_cast<std::size_t>((a - 1) + flowShape[0] * ((b - 1) + flowShape[1] * (r - 1)))];
    };
    const auto& resultShape = copies_.at(172).extents;   // S21, S2
    const int s21 = static_cast<int>(resultShape[0]), s2 = static_cast<int>(resultShape[1]);
    auto result = [&](int c, int j, int i) { return at(c)[static_cast<std::size_t>((j - 1) + s21 * (i - 1))]; };
    auto vom = [&](int v, int r) { return at(43)[static_cast<std::size_t>((v - 1) + copies_.at(43).extents[0] * (r - 1))]; };

    for (int i = 1; i <= s2; ++i) {
        const int r = m(1, i);
        // C00171 and the form D results.
        double out = 0;
        for (int k = 1; k <= size(12); ++k) out += vom(m(10, m(4, m(12, k))), r);
        EXPECT_TRUE(near(at(171)[static_cast<std::size_t>(i - 1)], static_cast<float>(100 * out), 0.0f)) << i;
        for (int g = 0; g < 12; ++g) {
            const int five = 154 + 5 * g, a = 43 + 3 * g, q = g == 11 ? 40 : 45 + 3 * g;
            if (five + 4 <= 213) {
                double o = 0;
                for (int k = 1; k <= size(a); ++k) o += vom(m(10, m(a, k)), r);
                EXPECT_TRUE(near(at(five + 22)[static_cast<std::size_t>(i - 1)], static_cast<float>(100 * o), 0.0f))
                    << "form D of group " << g;
            }
            for (int j = 1; j <= s21; ++j) {
                const int c = m(21, j);
                double imports = 0, domestic = 0;
                for (int k = 1; k <= size(a); ++k) {
                    imports += flow(17, c, m(a, k), r);
                    domestic += flow(18, c, m(a, k), r);
                }
                const int t = m(q, 1);
                if (five + 2 <= 213) {
                    EXPECT_TRUE(near(result(five + 20, j, i), static_cast<float>(t * imports), 0.0f)) << g;
                }
                if (five + 3 <= 213) {
                    EXPECT_TRUE(near(result(five + 21, j, i), static_cast<float>(t * domestic), 0.0f)) << g;
                }
            }
        }
        // C00169 and C00170 at the stage of subset 42.
        for (int j = 1; j <= s21; ++j) {
            double imports = 0, domestic = 0;
            for (int k = 1; k <= size(12); ++k) {
                imports += flow(17, m(21, j), m(4, m(12, k)), r);
                domestic += flow(18, m(21, j), m(4, m(12, k)), r);
            }
            EXPECT_TRUE(near(result(169, j, i), static_cast<float>(m(42, 1) * imports), 0.0f));
            EXPECT_TRUE(near(result(170, j, i), static_cast<float>(m(42, 1) * domestic), 0.0f));
        }
    }
    // The stage shapes A and B of the twelve groups: for i in S2, j in the
    // group, SUM over k in S21 of DIFF x D_VFA (x ESUBT for A; B negated).
    for (int g = 0; g < 12; ++g) {
        const int block = 285 + 5 * g, M = 43 + 3 * g, P = 42 + 3 * g, Q = g == 11 ? 40 : 45 + 3 * g;
        const auto& shape = copies_.at(block + 21).extents;   // shape A's result: the group, S2
        const double change = -(m(P, 1) - m(Q, 1));
        for (int i = 1; i <= static_cast<int>(shape[1]); ++i)
            for (int j = 1; j <= static_cast<int>(shape[0]); ++j) {
                const int b = m(M, j), cc = m(1, i);
                double A = 0, B = 0, scale = 0;
                for (int k = 1; k <= s21; ++k) {
                    const int a = m(21, k);
                    const double diff = change * (flow(17, a, b, cc) + flow(18, a, b, cc));
                    const double dvfa = flow(87, a, b, cc);
                    A += diff * dvfa * at(37)[static_cast<std::size_t>(b - 1)];
                    B -= diff * dvfa;
                    scale += std::fabs(diff * dvfa);
                }
                const std::size_t e = static_cast<std::size_t>((j - 1) + shape[0] * (i - 1));
                EXPECT_TRUE(near(at(block + 21)[e], static_cast<float>(A), static_cast<float>(scale))) << g;
                EXPECT_TRUE(near(at(block + 22)[e], static_cast<float>(B), static_cast<float>(scale))) << g;
            }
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
