/*
 * Draws test operands, copies the run's tables and real coefficient arrays into a plain model, and
 * checks what a routine stored or recorded against the evaluator's outcome. The copies are indexed
 * from 1 as the tables are, so element 0 of each outer vector stays unused. modelOfRun has to read
 * the storage before BlankedArrays writes NaN over it, or the model would take in the NaN as data.
 */
#include "standin/tests/support/refeval_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace standin::testing {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

float ValueDraw::operator()(std::mt19937& rng) const
{
    // Steps of 1/1000 from 0.000 to 0.999, so a share of 0 gives no zeros here and a share of 1
    // gives nothing else.
    const double u = static_cast<double>(rng() % 1000) / 1000.0;
    if (u < zeros) return signsAndNaN && rng() % 2 ? -0.0f : 0.0f;
    if (signsAndNaN && rng() % 50 == 0) return kNaN;
    if (infinities && rng() % 30 == 0) return rng() % 2 ? kInf : -kInf;
    // The 23 random bits fill the fraction of a float exactly, giving a value in [1, 2) without
    // rounding.
    const float mantissa = 1.0f + static_cast<float>(rng() % (1u << 23)) / static_cast<float>(1u << 23);
    // The cast comes before the subtraction because rng() is unsigned and would wrap below 10.
    // Exponents run from -10 to 10: a mantissa of 1.5 with a draw of 20 gives 1536.
    const float v = std::ldexp(mantissa, static_cast<int>(rng() % 21) - 10);
    return rng() % 4 == 0 ? -v : v;
}

RefModel modelOfRun(driver::CoefficientStorage& storage, int sets, int subsets)
{
    RefModel m;
    const auto& r = tables::hsinc5();
    m.ssz.assign(static_cast<std::size_t>(sets + 1), 0);
    for (int s = 1; s <= sets; ++s) m.ssz[static_cast<std::size_t>(s)] = r.ssz(s);
    m.maps.assign(static_cast<std::size_t>(subsets + 1), {});
    for (int k = 1; k <= subsets; ++k) {
        // The subset's small set, not its large one, says how many mapping entries to copy;
        // position x lands at index x - 1.
        const int small = r.ssz(r.ssltsn(k));
        for (int x = 1; x <= small; ++x)
            m.maps[static_cast<std::size_t>(k)].push_back(tables::hsinc6().ssmp(r.ssmpst(k) + x - 1));
    }
    m.arrays.assign(static_cast<std::size_t>(storage.count() + 1), {});
    for (int k = 1; k <= storage.count(); ++k) {
        const auto& a = storage.real(k);
        m.arrays[static_cast<std::size_t>(k)].assign(a.data(), a.data() + a.size());
    }
    return m;
}

BlankedArrays::BlankedArrays(driver::CoefficientStorage& storage, std::int32_t written,
                             const std::vector<std::int32_t>& reads)
    : storage_(storage), saved_(static_cast<std::size_t>(storage.count() + 1))
{
    for (int k = 1; k <= storage_.count(); ++k) {
        // Skipped arrays keep an empty entry in saved_, which is how restore() knows to leave them
        // alone.
        if (k == written || std::find(reads.begin(), reads.end(), k) != reads.end()) continue;
        auto& a = storage_.real(k);
        saved_[static_cast<std::size_t>(k)].assign(a.data(), a.data() + a.size());
        for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = kNaN;
    }
}

void BlankedArrays::restore()
{
    for (int k = 1; k <= storage_.count(); ++k) {
        auto& s = saved_[static_cast<std::size_t>(k)];
        // The destination must still have the size it had when saved, since the length copied
        // comes from the saved vector.
        if (!s.empty()) std::memcpy(storage_.real(k).data(), s.data(), s.size() * sizeof(float));
    }
}

void expectSameBits(std::int32_t written, const services::FArray<float>& got, const std::vector<float>& ref,
                    bool anyNaN)
{
    ASSERT_EQ(static_cast<std::size_t>(got.size()), ref.size());
    for (std::size_t e = 0; e < ref.size(); ++e) {
        // Comparing bytes tells -0 from 0 and lets a NaN equal itself, neither of which == would
        // do.
        const bool same = std::memcmp(&got.data()[e], &ref[e], sizeof(float)) == 0 ||
                          (anyNaN && std::isnan(got.data()[e]) && std::isnan(ref[e]));
        if (!same) {
            ADD_FAILURE() << "c" << written << " differs at element " << e + 1 << ": " << got.data()[e]
                          << " against " << ref[e];
            return;
        }
    }
}

void expectRecordedError(const RefOutcome& want, const services::ErrMsg& err)
{
    EXPECT_TRUE(err.isError());
    const auto& e = statements::aritherror();
    // A mismatch has to end the check here, as the loop indexes the recorded arrays by the
    // evaluator's count.
    ASSERT_EQ(e.numActiveInd, static_cast<std::int32_t>(want.indices.size()));
    for (std::size_t k = 0; k < want.indices.size(); ++k) {
        EXPECT_EQ(services::trimmed(e.errorIndName[k]), want.indices[k].name);
        EXPECT_EQ(e.errorIndSetNo[k], want.indices[k].set);
        EXPECT_EQ(e.errorIndVal[k], want.indices[k].value);
    }
    EXPECT_EQ(e.errorDivNo, want.division);
    // The operands may be NaN or a signed zero, so they too are compared by their bytes.
    EXPECT_EQ(std::memcmp(&e.errorRVal1, &want.numerator, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&e.errorRVal2, &want.divisor, sizeof(float)), 0);
}

}  // namespace standin::testing
