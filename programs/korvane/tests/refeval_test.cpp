// korvane's formula routines against the reference evaluator of the
// formulas as the model's manifest states them: on configurations of set
// sizes (empty sets among them), mappings (every stage picker on one
// position among them) and data (dense, sparse, zeros, signed zeros, NaN,
// infinities, a zero divisor c00047 at chosen regions), every routine
// whose formula the manifest states (all 363) writes its coefficient bit
// for bit as the evaluator does, records the
// same first failure and reports the same zero-divide counts.  The arrays a
// formula does not name hold NaN while it runs.
#include "standin/tests/support/refeval.hpp"
#include "standin/tests/support/refeval_run.hpp"
#include "standin/tests/support/routine_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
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
#include "programs/korvane/tests/support/equations_support.hpp"
#include "programs/korvane/routines.hpp"
#include "programs/korvane/storage.hpp"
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

constexpr int kSets = 61;
constexpr int kSubsets = 76;
constexpr int kSlots = 4;   // mapping slots per subset: small sets of at most 4
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const Routine kRoutines[] = {
    korvane::s00001, korvane::s00002, korvane::s00003, korvane::s00004, korvane::s00005, korvane::s00006,
    korvane::s00007, korvane::s00008, korvane::s00009, korvane::s00010, korvane::s00011, korvane::s00012,
    korvane::s00013, korvane::s00014, korvane::s00015, korvane::s00016, korvane::s00017, korvane::s00018,
    korvane::s00019, korvane::s00020, korvane::s00021, korvane::s00022, korvane::s00023, korvane::s00024,
    korvane::s00025, korvane::s00026, korvane::s00027, korvane::s00028, korvane::s00029, korvane::s00030,
    korvane::s00031, korvane::s00032, korvane::s00033, korvane::s00034, korvane::s00035, korvane::s00036,
    korvane::s00037, korvane::s00038, korvane::s00039, korvane::s00040, korvane::s00041, korvane::s00042,
    korvane::s00043, korvane::s00044, korvane::s00045, korvane::s00046, korvane::s00047, korvane::s00048,
    korvane::s00049, korvane::s00050, korvane::s00051, korvane::s00052, korvane::s00053, korvane::s00054,
    korvane::s00055, korvane::s00056, korvane::s00057, korvane::s00058, korvane::s00059, korvane::s00060,
    korvane::s00061, korvane::s00062, korvane::s00063, korvane::s00064, korvane::s00065, korvane::s00066,
    korvane::s00067, korvane::s00068, korvane::s00069, korvane::s00070, korvane::s00071, korvane::s00072,
    korvane::s00073, korvane::s00074, korvane::s00075, korvane::s00076, korvane::s00077, korvane::s00078,
    korvane::s00079, korvane::s00080, korvane::s00081, korvane::s00082, korvane::s00083, korvane::s00084,
    korvane::s00085, korvane::s00086, korvane::s00087, korvane::s00088, korvane::s00089, korvane::s00090,
    korvane::s00091, korvane::s00092, korvane::s00093, korvane::s00094, korvane::s00095, korvane::s00096,
    korvane::s00097, korvane::s00098, korvane::s00099, korvane::s00100, korvane::s00101, korvane::s00102,
    korvane::s00103, korvane::s00104, korvane::s00105, korvane::s00106, korvane::s00107, korvane::s00108,
    korvane::s00109, korvane::s00110, korvane::s00111, korvane::s00112, korvane::s00113, korvane::s00114,
    korvane::s00115, korvane::s00116, korvane::s00117, korvane::s00118, korvane::s00119, korvane::s00120,
    korvane::s00121, korvane::s00122, korvane::s00123, korvane::s00124, korvane::s00125, korvane::s00126,
    korvane::s00127, korvane::s00128, korvane::s00129, korvane::s00130, korvane::s00131, korvane::s00132,
    korvane::s00133, korvane::s00134, korvane::s00135, korvane::s00136, korvane::s00137, korvane::s00138,
    korvane::s00139, korvane::s00140, korvane::s00141, korvane::s00142, korvane::s00143, korvane::s00144,
    korvane::s00145, korvane::s00146, korvane::s00147, korvane::s00148, korvane::s00149, korvane::s00150,
    korvane::s00151, korvane::s00152, korvane::s00153, korvane::s00154, korvane::s00155, korvane::s00156,
    korvane::s00157, korvane::s00158, korvane::s00159, korvane::s00160, korvane::s00161, korvane::s00162,
    korvane::s00163, korvane::s00164, korvane::s00165, korvane::s00166, korvane::s00167, korvane::s00168,
    korvane::s00169, korvane::s00170, korvane::s00171, korvane::s00172, korvane::s00173, korvane::s00174,
    korvane::s00175, korvane::s00176, korvane::s00177, korvane::s00178, korvane::s00179, korvane::s00180,
    korvane::s00181, korvane::s00182, korvane::s00183, korvane::s00184, korvane::s00185, korvane::s00186,
    korvane::s00187, korvane::s00188, korvane::s00189, korvane::s00190, korvane::s00191, korvane::s00192,
    korvane::s00193, korvane::s00194, korvane::s00195, korvane::s00196, korvane::s00197, korvane::s00198,
    korvane::s00199, korvane::s00200, korvane::s00201, korvane::s00202, korvane::s00203, korvane::s00204,
    korvane::s00205, korvane::s00206, korvane::s00207, korvane::s00208, korvane::s00209, korvane::s00210,
    korvane::s00211, korvane::s00212, korvane::s00213, korvane::s00214, korvane::s00215, korvane::s00216,
    korvane::s00217, korvane::s00218, korvane::s00219, korvane::s00220, korvane::s00221, korvane::s00222,
    korvane::s00223, korvane::s00224, korvane::s00225, korvane::s00226, korvane::s00227, korvane::s00228,
    korvane::s00229, korvane::s00230, korvane::s00231, korvane::s00232, korvane::s00233, korvane::s00234,
    korvane::s00235, korvane::s00236, korvane::s00237, korvane::s00238, korvane::s00239, korvane::s00240,
    korvane::s00241, korvane::s00242, korvane::s00243, korvane::s00244, korvane::s00245, korvane::s00246,
    korvane::s00247, korvane::s00248, korvane::s00249, korvane::s00250, korvane::s00251, korvane::s00252,
    korvane::s00253, korvane::s00254, korvane::s00255, korvane::s00256, korvane::s00257, korvane::s00258,
    korvane::s00259, korvane::s00260, korvane::s00261, korvane::s00262, korvane::s00263, korvane::s00264,
    korvane::s00265, korvane::s00266, korvane::s00267, korvane::s00268, korvane::s00269, korvane::s00270,
    korvane::s00271, korvane::s00272, korvane::s00273, korvane::s00274, korvane::s00275, korvane::s00276,
    korvane::s00277, korvane::s00278, korvane::s00279, korvane::s00280, korvane::s00281, korvane::s00282,
    korvane::s00283, korvane::s00284, korvane::s00285, korvane::s00286, korvane::s00287, korvane::s00288,
    korvane::s00289, korvane::s00290, korvane::s00291, korvane::s00292, korvane::s00293, korvane::s00294,
    korvane::s00295, korvane::s00296, korvane::s00297, korvane::s00298, korvane::s00299, korvane::s00300,
    korvane::s00301, korvane::s00302, korvane::s00303, korvane::s00304, korvane::s00305, korvane::s00306,
    korvane::s00307, korvane::s00308, korvane::s00309, korvane::s00310, korvane::s00311, korvane::s00312,
    korvane::s00313, korvane::s00314, korvane::s00315, korvane::s00316, korvane::s00317, korvane::s00318,
    korvane::s00319, korvane::s00320, korvane::s00321, korvane::s00322, korvane::s00323, korvane::s00324,
    korvane::s00325, korvane::s00326, korvane::s00327, korvane::s00328, korvane::s00329, korvane::s00330,
    korvane::s00331, korvane::s00332, korvane::s00333, korvane::s00334, korvane::s00335, korvane::s00336,
    korvane::s00337, korvane::s00338, korvane::s00339, korvane::s00340, korvane::s00341, korvane::s00342,
    korvane::s00343, korvane::s00344, korvane::s00345, korvane::s00346, korvane::s00347, korvane::s00348,
    korvane::s00349, korvane::s00350, korvane::s00351, korvane::s00352, korvane::s00353, korvane::s00354,
    korvane::s00355, korvane::s00356, korvane::s00357, korvane::s00358, korvane::s00359, korvane::s00360,
    korvane::s00361, korvane::s00362, korvane::s00363,
};

std::string manifestDir()
{
    return (std::filesystem::path(ZV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
            "standin/manifests/korvane")
        .string();
}

struct Config {
    const char* name;
    unsigned seed;
    int emptySets;       // 0: none empty; 1: sets 4, 11, 12, 24 and 35 empty
    double zeros;        // share of data elements set to zero
    bool signsAndNaN;    // -0.0 for some zeros, a NaN here and there
    bool infinities = false;     // an infinity of either sign here and there: the neutral terms turn NaN
    bool samePickers = false;    // every subset's first element the same position: the stage pickers coincide
    bool zeroGovexp = false;     // c00047 zero (+0 and -0) at the second and third regions
};
// The case's name, so that the test keeps its name from build to build.
void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

const Config kConfigs[] = {
    {"dense", 1, 0, 0.0, false},
    {"sparse", 2, 0, 0.6, false},
    {"zeros", 3, 0, 1.0, false},
    {"emptysets", 4, 1, 0.2, false},
    {"signsnan", 5, 0, 0.3, true},
    {"infinite", 6, 0, 0.2, true, true},
    {"samepickers", 7, 0, 0.1, false, false, true},
    {"zerogovexp", 8, 0, 0.1, false, false, false, true},
};

class KorvaneAgainstReference : public standin::testing::RoutineRunFixture,
                              public ::testing::WithParamInterface<Config> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(manifestDir() + "/bcbc.tsv")) GTEST_SKIP() << "no korvane manifest in this tree";
        std::string fault;
        ASSERT_TRUE(ev_.load(manifestDir(), korvane::testing::formulaRules(), fault)) << fault;
        RunFixture::SetUp();
        startRun();
        const Config& c = GetParam();
        std::mt19937 rng(c.seed);
        std::vector<std::int32_t> sizes(kSets);
        for (int s = 1; s <= kSets; ++s) sizes[static_cast<std::size_t>(s - 1)] = 1 + static_cast<int>(rng() % 3);
        sizes[17 - 1] = 3;   // the stage sets hold every fixed position
        sizes[18 - 1] = 3;
        if (c.zeroGovexp) sizes[1 - 1] = 3;   // regions beyond the zero ones
        if (c.emptySets != 0)
            for (int s : {4, 11, 12, 24, 35}) sizes[static_cast<std::size_t>(s - 1)] = 0;
        driver::testing::installShapeModel(korvane::shapeTable(), sizes);
        installStatementKit(kSubsets, kSlots);
        ErrMsg err;
        auto& r = tables::hsinc5();
        for (int k = 1; k <= kSubsets; ++k) {
            const auto& sub = ev_.subsets()[static_cast<std::size_t>(k - 1)];
            r.ssltsn(k) = sub.small;
            r.ssmpst(k) = (k - 1) * kSlots + 1;
            const int big = r.ssz(sub.big);
            for (int x = 1; x <= kSlots; ++x)
                tables::hsinc6().ssmp(r.ssmpst(k) + x - 1) = big > 0 ? 1 + static_cast<int>(rng() % big) : 1;
            if (c.samePickers) tables::hsinc6().ssmp(r.ssmpst(k)) = 1;
        }
        for (int k = 1; k <= korvane::kNumCoefficients; ++k) {
            korvane::storage().ssal1c(k, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
            auto& a = korvane::storage().real(k);
            for (std::int64_t e = 0; e < a.size(); ++e) a.data()[e] = value(rng);
        }
        if (c.zeroGovexp) {
            auto& govexp = korvane::storage().real(47);
            if (govexp.size() >= 2) govexp.data()[1] = 0.0f;
            if (govexp.size() >= 3) govexp.data()[2] = -0.0f;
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
        return standin::testing::ValueDraw{c.zeros, c.signsAndNaN, c.infinities}(rng);
    }

    void openStatements() { RoutineRunFixture::openStatements("korvane", 400); }

    RefModel model() const { return standin::testing::modelOfRun(korvane::storage(), kSets, kSubsets); }

    RefEvaluator ev_;
};

TEST_P(KorvaneAgainstReference, EveryStatedFormulaBitForBit)
{
    int compared = 0;
    for (const auto& f : ev_.formulas()) {
        if (f.text.empty()) continue;
        SCOPED_TRACE("s" + std::to_string(100000 + f.routine).substr(1) + ": " + f.text);
        // The arrays the formula does not name hold NaN while it runs.
        const std::vector<std::int32_t> reads = ev_.reads(f.routine);
        standin::testing::BlankedArrays blanked(korvane::storage(), f.written, reads);
        RefModel m = model();
        const RefOutcome want = ev_.evaluate(f.routine, m, tables::hsinc1().zdzval, tables::hsinc1().ndzval);
        ASSERT_EQ(want.fault, "");
        // The evaluator's own invalid operations are not the routine's.
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::size_t from = terminal().size();
        ErrMsg err;
        kRoutines[f.routine - 1](unit_, 'y', err);

        // A NaN result carries the sign and payload of whichever NaN
        // operand the compiled code takes first (or of the invalid
        // operation an infinite operand makes), and the operands of an
        // addition may be taken in either order: with NaN or infinite data
        // a NaN matches any NaN, every other element its bits, zeros' signs
        // included.
        ASSERT_NO_FATAL_FAILURE(standin::testing::expectSameBits(f.written, korvane::storage().real(f.written),
                                                         m.arrays[static_cast<std::size_t>(f.written)],
                                                         GetParam().infinities || GetParam().signsAndNaN));
        if (want.errorCode != 0) {
            standin::testing::expectRecordedError(want, err);
            openStatements();   // the failed statement's records stay unread
        } else if (GetParam().infinities && err.isError()) {
            // An invalid operation from an infinite operand stops the
            // statement after its elements are stored; its records stay unread.
            openStatements();
        } else {
            if (!GetParam().infinities) {
                EXPECT_OK(err);
            }
            expectDivisionReports(from, want);
        }
        blanked.restore();
        ++compared;
    }
    EXPECT_EQ(compared, 363);
}

INSTANTIATE_TEST_SUITE_P(Configs, KorvaneAgainstReference, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& i) { return std::string(i.param.name); });

}  // namespace
