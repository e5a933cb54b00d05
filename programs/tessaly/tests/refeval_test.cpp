// tessaly's formula routines against the reference evaluator of the
// formulas as the model's manifest states them: on configurations of set
// sizes (empty sets among them), random injective subset mappings (never
// the identity, so that a wrong subset shows) and data (dense, sparse,
// zeros, signed zeros and NaN), every routine whose formula the manifest
// states writes its coefficient bit for bit as the evaluator does, records
// the same first failure (error code, division, indices, operands) and
// reports the same zero-divide counts.  The arrays a formula does not name
// hold NaN while it runs.  The size formulas, assertions and the set
// formula of the first driver state no formula text and are left to their
// own tests.
#include "standin/tests/support/refeval.hpp"
#include "standin/tests/support/refeval_run.hpp"
#include "standin/tests/support/routine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/tessaly/routines.hpp"
#include "programs/tessaly/storage.hpp"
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
using standin::testing::DivisionRule;
using standin::testing::RefEvaluator;
using standin::testing::RefModel;
using standin::testing::RefOutcome;
using standin::testing::RefRules;
using Routine = void (*)(int, char, ErrMsg&);

constexpr int kSets = 31;
constexpr int kSubsets = 19;
constexpr int kSlots = 8;   // mapping slots per subset: small sets of at most 8
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// s00009 to s00371; index k - 9 for routine k.
const Routine kRoutines[] = {
    tessaly::s00009, tessaly::s00010, tessaly::s00011, tessaly::s00012, tessaly::s00013, tessaly::s00014,
    tessaly::s00015, tessaly::s00016, tessaly::s00017, tessaly::s00018, tessaly::s00019, tessaly::s00020,
    tessaly::s00021, tessaly::s00022, tessaly::s00023, tessaly::s00024, tessaly::s00025, tessaly::s00026,
    tessaly::s00027, tessaly::s00028, tessaly::s00029, tessaly::s00030, tessaly::s00031, tessaly::s00032,
    tessaly::s00033, tessaly::s00034, tessaly::s00035, tessaly::s00036, tessaly::s00037, tessaly::s00038,
    tessaly::s00039, tessaly::s00040, tessaly::s00041, tessaly::s00042, tessaly::s00043, tessaly::s00044,
    tessaly::s00045, tessaly::s00046, tessaly::s00047, tessaly::s00048, tessaly::s00049, tessaly::s00050,
    tessaly::s00051, tessaly::s00052, tessaly::s00053, tessaly::s00054, tessaly::s00055, tessaly::s00056,
    tessaly::s00057, tessaly::s00058, tessaly::s00059, tessaly::s00060, tessaly::s00061, tessaly::s00062,
    tessaly::s00063, tessaly::s00064, tessaly::s00065, tessaly::s00066, tessaly::s00067, tessaly::s00068,
    tessaly::s00069, tessaly::s00070, tessaly::s00071, tessaly::s00072, tessaly::s00073, tessaly::s00074,
    tessaly::s00075, tessaly::s00076, tessaly::s00077, tessaly::s00078, tessaly::s00079, tessaly::s00080,
    tessaly::s00081, tessaly::s00082, tessaly::s00083, tessaly::s00084, tessaly::s00085, tessaly::s00086,
    tessaly::s00087, tessaly::s00088, tessaly::s00089, tessaly::s00090, tessaly::s00091, tessaly::s00092,
    tessaly::s00093, tessaly::s00094, tessaly::s00095, tessaly::s00096, tessaly::s00097, tessaly::s00098,
    tessaly::s00099, tessaly::s00100, tessaly::s00101, tessaly::s00102, tessaly::s00103, tessaly::s00104,
    tessaly::s00105, tessaly::s00106, tessaly::s00107, tessaly::s00108, tessaly::s00109, tessaly::s00110,
    tessaly::s00111, tessaly::s00112, tessaly::s00113, tessaly::s00114, tessaly::s00115, tessaly::s00116,
    tessaly::s00117, tessaly::s00118, tessaly::s00119, tessaly::s00120, tessaly::s00121, tessaly::s00122,
    tessaly::s00123, tessaly::s00124, tessaly::s00125, tessaly::s00126, tessaly::s00127, tessaly::s00128,
    tessaly::s00129, tessaly::s00130, tessaly::s00131, tessaly::s00132, tessaly::s00133, tessaly::s00134,
    tessaly::s00135, tessaly::s00136, tessaly::s00137, tessaly::s00138, tessaly::s00139, tessaly::s00140,
    tessaly::s00141, tessaly::s00142, tessaly::s00143, tessaly::s00144, tessaly::s00145, tessaly::s00146,
    tessaly::s00147, tessaly::s00148, tessaly::s00149, tessaly::s00150, tessaly::s00151, tessaly::s00152,
    tessaly::s00153, tessaly::s00154,
    // The condensation formulas.
    tessaly::s00155, tessaly::s00156, tessaly::s00157, tessaly::s00158, tessaly::s00159, tessaly::s00160,
    tessaly::s00161, tessaly::s00162, tessaly::s00163, tessaly::s00164, tessaly::s00165, tessaly::s00166,
    tessaly::s00167, tessaly::s00168, tessaly::s00169, tessaly::s00170, tessaly::s00171, tessaly::s00172,
    tessaly::s00173, tessaly::s00174, tessaly::s00175, tessaly::s00176, tessaly::s00177, tessaly::s00178,
    tessaly::s00179, tessaly::s00180, tessaly::s00181, tessaly::s00182, tessaly::s00183, tessaly::s00184,
    tessaly::s00185, tessaly::s00186, tessaly::s00187, tessaly::s00188, tessaly::s00189, tessaly::s00190,
    tessaly::s00191, tessaly::s00192, tessaly::s00193, tessaly::s00194, tessaly::s00195, tessaly::s00196,
    tessaly::s00197, tessaly::s00198, tessaly::s00199, tessaly::s00200, tessaly::s00201, tessaly::s00202,
    tessaly::s00203, tessaly::s00204, tessaly::s00205, tessaly::s00206, tessaly::s00207, tessaly::s00208,
    tessaly::s00209, tessaly::s00210, tessaly::s00211, tessaly::s00212, tessaly::s00213, tessaly::s00214,
    tessaly::s00215, tessaly::s00216, tessaly::s00217, tessaly::s00218, tessaly::s00219, tessaly::s00220,
    tessaly::s00221, tessaly::s00222, tessaly::s00223, tessaly::s00224, tessaly::s00225, tessaly::s00226,
    tessaly::s00227, tessaly::s00228, tessaly::s00229, tessaly::s00230, tessaly::s00231, tessaly::s00232,
    tessaly::s00233, tessaly::s00234, tessaly::s00235, tessaly::s00236, tessaly::s00237, tessaly::s00238,
    tessaly::s00239, tessaly::s00240, tessaly::s00241, tessaly::s00242, tessaly::s00243, tessaly::s00244,
    tessaly::s00245, tessaly::s00246, tessaly::s00247, tessaly::s00248, tessaly::s00249, tessaly::s00250,
    tessaly::s00251, tessaly::s00252, tessaly::s00253, tessaly::s00254, tessaly::s00255, tessaly::s00256,
    tessaly::s00257, tessaly::s00258, tessaly::s00259, tessaly::s00260, tessaly::s00261, tessaly::s00262,
    tessaly::s00263, tessaly::s00264, tessaly::s00265, tessaly::s00266, tessaly::s00267, tessaly::s00268,
    tessaly::s00269, tessaly::s00270, tessaly::s00271, tessaly::s00272, tessaly::s00273, tessaly::s00274,
    tessaly::s00275, tessaly::s00276, tessaly::s00277, tessaly::s00278, tessaly::s00279, tessaly::s00280,
    tessaly::s00281, tessaly::s00282, tessaly::s00283, tessaly::s00284, tessaly::s00285, tessaly::s00286,
    tessaly::s00287, tessaly::s00288, tessaly::s00289, tessaly::s00290, tessaly::s00291, tessaly::s00292,
    tessaly::s00293, tessaly::s00294, tessaly::s00295, tessaly::s00296, tessaly::s00297, tessaly::s00298,
    tessaly::s00299, tessaly::s00300, tessaly::s00301, tessaly::s00302, tessaly::s00303, tessaly::s00304,
    tessaly::s00305, tessaly::s00306, tessaly::s00307, tessaly::s00308, tessaly::s00309, tessaly::s00310,
    tessaly::s00311, tessaly::s00312, tessaly::s00313, tessaly::s00314, tessaly::s00315, tessaly::s00316,
    tessaly::s00317, tessaly::s00318, tessaly::s00319, tessaly::s00320, tessaly::s00321, tessaly::s00322,
    tessaly::s00323, tessaly::s00324, tessaly::s00325, tessaly::s00326, tessaly::s00327, tessaly::s00328,
    tessaly::s00329, tessaly::s00330, tessaly::s00331, tessaly::s00332, tessaly::s00333, tessaly::s00334,
    tessaly::s00335, tessaly::s00336, tessaly::s00337, tessaly::s00338, tessaly::s00339, tessaly::s00340,
    tessaly::s00341, tessaly::s00342, tessaly::s00343, tessaly::s00344, tessaly::s00345, tessaly::s00346,
    tessaly::s00347, tessaly::s00348, tessaly::s00349, tessaly::s00350, tessaly::s00351, tessaly::s00352,
    tessaly::s00353, tessaly::s00354, tessaly::s00355, tessaly::s00356, tessaly::s00357, tessaly::s00358,
    tessaly::s00359, tessaly::s00360, tessaly::s00361, tessaly::s00362, tessaly::s00363, tessaly::s00364,
    tessaly::s00365, tessaly::s00366, tessaly::s00367, tessaly::s00368, tessaly::s00369, tessaly::s00370,
    tessaly::s00371,
};

// What tessaly's formula texts leave to the model: its divisions take the
// zero-divide rule (zero over zero takes zdzval and is counted, a nonzero
// over zero is error 4) but for the seven shares of the last driver, where
// every zero divisor is error 2; a failure records the quantifiers in the
// written coefficient's argument order, then the sums around the division.
RefRules tessalyRules()
{
    static const std::vector<int> dividing = {
        43,  45,  46,  49,  50,  53,  54,  56,  57,  59,  60,  61,  62,  68,  69,  70,  71,  73,  74,  76,
        77,  78,  79,  80,  82,  85,  86,  87,  88,  92,  93,  94,  95,  96,  97,  99,  100, 101, 102, 114,
        126, 127, 129, 133, 134, 135, 137, 139, 140, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154};
    RefRules r;
    r.division = [](std::int32_t k) {
        if (k >= 148 && k <= 154) return DivisionRule::anyZeroIsError;
        // The condensation formulas divide only by a region's c00035, where
        // every zero divisor means bad data.
        if (k == 156 || k == 157 || k == 158 || k == 159 || k == 161 || k == 162 || k == 165 || k == 166)
            return DivisionRule::anyZeroIsError;
        if (std::find(dividing.begin(), dividing.end(), k) != dividing.end()) return DivisionRule::nonzeroByZeroIsError;
        return DivisionRule::none;
    };
    r.sumIndicesRecorded = true;
    return r;
}

std::string manifestDir()
{
    return (std::filesystem::path(ZV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
            "standin/manifests/tessaly")
        .string();
}

struct Config {
    const char* name;
    unsigned seed;
    int emptySets;       // 0: none empty; 1: sets 3, 4, 11, 12 and 14 empty; 2: sets 1, 2, 3, 6,
                         // 7, 10, 11 and 13 empty
    double zeros;        // share of data elements set to zero
    bool signsAndNaN;    // -0.0 for some zeros, a NaN here and there
};
// The case's name, so that the test keeps its name from build to build.
void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

const Config kConfigs[] = {
    {"dense", 1, 0, 0.0, false},
    {"sparse", 2, 0, 0.6, false},
    {"zeros", 3, 0, 1.0, false},
    {"emptysets", 4, 1, 0.2, false},
    {"signsnan", 5, 0, 0.3, true},
    // Mostly zero: zero divisors under nonzero numerators at scattered
    // elements, so that the loop order decides which failure is recorded.
    {"zerodivisors", 6, 0, 0.8, false},
    {"zerodivisorsnan", 7, 0, 0.7, true},
    {"zerodivisors3", 8, 0, 0.75, false},
    // The sets the condensation formulas sum over, empty: the two forms of
    // a negated sum differ in the sign of the zero they give.
    {"emptycondensation", 9, 2, 0.2, true},
};

class TessalyAgainstReference : public standin::testing::RoutineRunFixture,
                              public ::testing::WithParamInterface<Config> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(manifestDir() + "/bcbc.tsv")) GTEST_SKIP() << "no tessaly manifest in this tree";
        std::string fault;
        ASSERT_TRUE(ev_.load(manifestDir(), tessalyRules(), fault)) << fault;
        RunFixture::SetUp();
        startRun();
        const Config& c = GetParam();
        std::mt19937 rng(c.seed);
        fresh_.seed(c.seed + 100);
        std::vector<std::int32_t> sizes(kSets);
        for (int s = 1; s <= kSets; ++s) {
            const std::int32_t fixed = ev_.manifestSetSizes()[static_cast<std::size_t>(s - 1)];
            sizes[static_cast<std::size_t>(s - 1)] =
                ev_.fixedSets()[static_cast<std::size_t>(s - 1)] ? fixed : 1 + static_cast<int>(rng() % 5);
        }
        if (c.emptySets == 1)
            for (int s : {3, 4, 11, 12, 14}) sizes[static_cast<std::size_t>(s - 1)] = 0;
        if (c.emptySets == 2)
            for (int s : {1, 2, 3, 6, 7, 10, 11, 13}) sizes[static_cast<std::size_t>(s - 1)] = 0;
        // Every big set larger than its small sets (a fixed one at least as
        // large), so that a mapping can be injective and still not the
        // identity.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& sub : ev_.subsets()) {
                auto& big = sizes[static_cast<std::size_t>(sub.big - 1)];
                const std::int32_t small = sizes[static_cast<std::size_t>(sub.small - 1)];
                const bool fixed = ev_.fixedSets()[static_cast<std::size_t>(sub.big - 1)];
                if (!fixed && big <= small && small > 0) {
                    big = small + 1;
                    grew = true;
                }
            }
        }
        driver::testing::installShapeModel(tessaly::shapeTable(), sizes);
        installStatementKit(kSubsets, kSlots);
        ErrMsg err;
        auto& r = tables::hsinc5();
        for (int k = 1; k <= kSubsets; ++k) {
            const auto& sub = ev_.subsets()[static_cast<std::size_t>(k - 1)];
            r.ssltsn(k) = sub.small;
            r.ssmpst(k) = (k - 1) * kSlots + 1;
            const int small = r.ssz(sub.small), big = r.ssz(sub.big);
            ASSERT_LE(small, kSlots);
            ASSERT_LE(small, big);
            // A random injection, drawn again while it is the identity.
            std::vector<std::int32_t> pick(static_cast<std::size_t>(big));
            for (int x = 0; x < big; ++x) pick[static_cast<std::size_t>(x)] = x + 1;
            for (int tries = 0; tries < 20; ++tries) {
                std::shuffle(pick.begin(), pick.end(), rng);
                bool identity = true;
                for (int x = 0; x < small; ++x) identity = identity && pick[static_cast<std::size_t>(x)] == x + 1;
                if (!identity || big == 1) break;
            }
            for (int x = 1; x <= kSlots; ++x)
                tables::hsinc6().ssmp(r.ssmpst(k) + x - 1) = x <= small ? pick[static_cast<std::size_t>(x - 1)] : 1;
        }
        for (int k = 1; k <= tessaly::kNumCoefficients; ++k) {
            tessaly::storage().ssal1c(k, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
            auto& i = tessaly::storage().integer(k);
            for (std::int64_t e = 0; e < i.size(); ++e) i.data()[e] = static_cast<std::int32_t>(rng() % 4);
            auto& a = tessaly::storage().real(k);
            for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = value(rng);
        }
        auto& h1 = tables::hsinc1();
        h1.zdzval = 0.125f;
        h1.ndzval = 0.375f;
        h1.echo1 = true;
        openStatements();
    }

    float value(std::mt19937& rng) const
    {
        const Config& c = GetParam();
        return standin::testing::ValueDraw{c.zeros, c.signsAndNaN, false}(rng);
    }

    void openStatements() { RoutineRunFixture::openStatements("tessaly", 500); }

    RefModel model() const { return standin::testing::modelOfRun(tessaly::storage(), kSets, kSubsets); }

    RefEvaluator ev_;
    std::mt19937 fresh_{0};   // the operands drawn again before each formula
};

TEST_P(TessalyAgainstReference, EveryStatedFormulaBitForBit)
{
    int compared = 0;
    for (const auto& f : ev_.formulas()) {
        if (f.text.empty()) continue;
        SCOPED_TRACE("s" + std::to_string(100000 + f.routine).substr(1) + ": " + f.text);
        // The arrays the formula does not name hold NaN while it runs.
        const std::vector<std::int32_t> reads = ev_.reads(f.routine);
        // The condensation formulas' operands drawn afresh: an earlier
        // formula may leave one at 1.0 (a share, a scale), where a
        // regrouped product keeps its bits.
        for (std::int32_t k : reads) {
            if (k == f.written || f.routine < 155) continue;
            auto& a = tessaly::storage().real(k);
            for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = value(fresh_);
        }
        standin::testing::BlankedArrays blanked(tessaly::storage(), f.written, reads);
        RefModel m = model();
        const RefOutcome want = ev_.evaluate(f.routine, m, tables::hsinc1().zdzval, tables::hsinc1().ndzval);
        ASSERT_EQ(want.fault, "");
        const std::size_t from = terminal().size();
        ErrMsg err;
        ASSERT_GE(f.routine, 9);
        kRoutines[f.routine - 9](unit_, 'y', err);

        // Bit for bit, the sign of a zero included; only a NaN whose sign
        // came from two NaN operands (which one an operation passes on is
        // the compiler's choice of operand order) matches any NaN.
        ASSERT_NO_FATAL_FAILURE(standin::testing::expectSameBits(f.written, tessaly::storage().real(f.written),
                                                         m.arrays[static_cast<std::size_t>(f.written)], true));
        if (want.errorCode != 0) {
            standin::testing::expectRecordedError(want, err);
            openStatements();   // the failed statement's records stay unread
        } else {
            EXPECT_OK(err);
            expectDivisionReports(from, want);
        }
        blanked.restore();
        ++compared;
    }
    EXPECT_EQ(compared, 146 + 217);
}

// Every index place of the stated formulas receives a position of its
// argument's set: a subset whose big set the manifest gets wrong (subset 13
// maps the shares' set into the sectors, not the regions) shows here.
TEST(TessalyFormulaTexts, EveryIndexFitsItsArgument)
{
    if (!std::filesystem::exists(manifestDir() + "/bcbc.tsv")) GTEST_SKIP() << "no tessaly manifest in this tree";
    RefEvaluator ev;
    std::string fault;
    ASSERT_TRUE(ev.load(manifestDir(), tessalyRules(), fault)) << fault;
    EXPECT_EQ(ev.mismatches(), std::vector<std::string>{});
    int stated = 0;
    for (const auto& f : ev.formulas()) stated += f.text.empty() ? 0 : 1;
    EXPECT_EQ(stated, 146 + 217);
}

INSTANTIATE_TEST_SUITE_P(Configs, TessalyAgainstReference, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& i) { return std::string(i.param.name); });

}  // namespace
