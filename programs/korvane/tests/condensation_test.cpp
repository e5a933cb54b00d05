// korvane's formulas of the coefficients introduced while condensing the
// model (s00128 to s00363), on small hand-made storage: each writes its own
// coefficient alone; the drivers' step rule; the signs of zero that the
// running subtractions and the negated sums give; the orders of operations
// that differ in the last bit; the divisions by the regions' government
// expenditure that refuse a zero divisor; the neutral terms; and the fixed
// stages that stop on an empty subset.
#include "programs/korvane/routines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/korvane/drivers.hpp"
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
using Routine = void (*)(int, char, ErrMsg&);

constexpr int kSets = 61;
constexpr int kSubsets = 76;
constexpr int kSlots = 16;
constexpr float kInf = std::numeric_limits<float>::infinity();

bool negativeZero(float x) { return x == 0.0f && std::signbit(x); }
bool positiveZero(float x) { return x == 0.0f && !std::signbit(x); }

// Routine n writes C(n + 18).
const Routine kRoutines[] = {
    korvane::s00128, korvane::s00129, korvane::s00130, korvane::s00131, korvane::s00132, korvane::s00133,
    korvane::s00134, korvane::s00135, korvane::s00136, korvane::s00137, korvane::s00138, korvane::s00139,
    korvane::s00140, korvane::s00141, korvane::s00142, korvane::s00143, korvane::s00144, korvane::s00145,
    korvane::s00146, korvane::s00147, korvane::s00148, korvane::s00149, korvane::s00150, korvane::s00151,
    korvane::s00152, korvane::s00153, korvane::s00154, korvane::s00155, korvane::s00156, korvane::s00157,
    korvane::s00158, korvane::s00159, korvane::s00160, korvane::s00161, korvane::s00162, korvane::s00163,
    korvane::s00164, korvane::s00165, korvane::s00166, korvane::s00167, korvane::s00168, korvane::s00169,
    korvane::s00170, korvane::s00171, korvane::s00172, korvane::s00173, korvane::s00174, korvane::s00175,
    korvane::s00176, korvane::s00177, korvane::s00178, korvane::s00179, korvane::s00180, korvane::s00181,
    korvane::s00182, korvane::s00183, korvane::s00184, korvane::s00185, korvane::s00186, korvane::s00187,
    korvane::s00188, korvane::s00189, korvane::s00190, korvane::s00191, korvane::s00192, korvane::s00193,
    korvane::s00194, korvane::s00195, korvane::s00196, korvane::s00197, korvane::s00198, korvane::s00199,
    korvane::s00200, korvane::s00201, korvane::s00202, korvane::s00203, korvane::s00204, korvane::s00205,
    korvane::s00206, korvane::s00207, korvane::s00208, korvane::s00209, korvane::s00210, korvane::s00211,
    korvane::s00212, korvane::s00213, korvane::s00214, korvane::s00215, korvane::s00216, korvane::s00217,
    korvane::s00218, korvane::s00219, korvane::s00220, korvane::s00221, korvane::s00222, korvane::s00223,
    korvane::s00224, korvane::s00225, korvane::s00226, korvane::s00227, korvane::s00228, korvane::s00229,
    korvane::s00230, korvane::s00231, korvane::s00232, korvane::s00233, korvane::s00234, korvane::s00235,
    korvane::s00236, korvane::s00237, korvane::s00238, korvane::s00239, korvane::s00240, korvane::s00241,
    korvane::s00242, korvane::s00243, korvane::s00244, korvane::s00245, korvane::s00246, korvane::s00247,
    korvane::s00248, korvane::s00249, korvane::s00250, korvane::s00251, korvane::s00252, korvane::s00253,
    korvane::s00254, korvane::s00255, korvane::s00256, korvane::s00257, korvane::s00258, korvane::s00259,
    korvane::s00260, korvane::s00261, korvane::s00262, korvane::s00263, korvane::s00264, korvane::s00265,
    korvane::s00266, korvane::s00267, korvane::s00268, korvane::s00269, korvane::s00270, korvane::s00271,
    korvane::s00272, korvane::s00273, korvane::s00274, korvane::s00275, korvane::s00276, korvane::s00277,
    korvane::s00278, korvane::s00279, korvane::s00280, korvane::s00281, korvane::s00282, korvane::s00283,
    korvane::s00284, korvane::s00285, korvane::s00286, korvane::s00287, korvane::s00288, korvane::s00289,
    korvane::s00290, korvane::s00291, korvane::s00292, korvane::s00293, korvane::s00294, korvane::s00295,
    korvane::s00296, korvane::s00297, korvane::s00298, korvane::s00299, korvane::s00300, korvane::s00301,
    korvane::s00302, korvane::s00303, korvane::s00304, korvane::s00305, korvane::s00306, korvane::s00307,
    korvane::s00308, korvane::s00309, korvane::s00310, korvane::s00311, korvane::s00312, korvane::s00313,
    korvane::s00314, korvane::s00315, korvane::s00316, korvane::s00317, korvane::s00318, korvane::s00319,
    korvane::s00320, korvane::s00321, korvane::s00322, korvane::s00323, korvane::s00324, korvane::s00325,
    korvane::s00326, korvane::s00327, korvane::s00328, korvane::s00329, korvane::s00330, korvane::s00331,
    korvane::s00332, korvane::s00333, korvane::s00334, korvane::s00335, korvane::s00336, korvane::s00337,
    korvane::s00338, korvane::s00339, korvane::s00340, korvane::s00341, korvane::s00342, korvane::s00343,
    korvane::s00344, korvane::s00345, korvane::s00346, korvane::s00347, korvane::s00348, korvane::s00349,
    korvane::s00350, korvane::s00351, korvane::s00352, korvane::s00353, korvane::s00354, korvane::s00355,
    korvane::s00356, korvane::s00357, korvane::s00358, korvane::s00359, korvane::s00360, korvane::s00361,
    korvane::s00362, korvane::s00363,
};
constexpr int kFirst = 128;

Routine routine(int n) { return kRoutines[n - kFirst]; }

// Every set of size 2, every subset mapping its small set onto the
// positions 1, 2 of its big set, every coefficient allocated and zero.
class KorvaneCondensation : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(korvane::shapeTable(), std::vector<std::int32_t>(kSets, 2));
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
        for (int s = 1; s <= kSets; ++s) size(s, 2);
        for (int s = 1; s <= kSubsets; ++s) map(s, {1, 2});
        allocateAll();
        tables::hsinc1().echo1 = false;
        openStatements(600);
    }

    static void allocateAll()
    {
        ErrMsg err;
        auto& r = tables::hsinc5();
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            korvane::storage().real(c).deallocate();
            korvane::storage().ssal1c(c, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
        }
    }
    static void map(int s, std::initializer_list<std::int32_t> positions, int small = 1)
    {
        auto& r = tables::hsinc5();
        r.ssltsn(s) = small;
        r.ssmpst(s) = (s - 1) * kSlots + 1;
        int k = 0;
        for (std::int32_t p : positions) tables::hsinc6().ssmp(r.ssmpst(s) + k++) = p;
    }
    static void size(int set, int n) { tables::hsinc5().ssz(set) = n; }

    void openStatements(int groups)
    {
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < groups; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            b.raw(body);
        }
        const std::string path = tempPath("condensation.axs");
        ASSERT_TRUE(b.write(path));
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    ErrMsg run(int n, char doSkip = 'y')
    {
        ErrMsg err;
        routine(n)(unit_, doSkip, err);
        return err;
    }

    template <class... I>
    static float& c(int csno, I... idx)
    {
        return korvane::storage().real(csno)(static_cast<std::int64_t>(idx)...);
    }
    static void fill(int csno, float v)
    {
        auto& a = korvane::storage().real(csno);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] = v;
    }
    static std::vector<float> values(int csno)
    {
        const auto& a = korvane::storage().real(csno);
        return std::vector<float>(a.data(), a.data() + a.size());
    }
    // Dense values in [1, 2), different in every array and element.
    static void dense()
    {
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            auto& a = korvane::storage().real(c);
            for (std::int64_t k = 0; k < a.size(); ++k)
                a.data()[k] = 1.0f + static_cast<float>((c * 31 + k * 17) % 64) / 64.0f;
        }
    }
    bool said(std::size_t from, const std::string& piece) const
    {
        for (std::size_t k = from; k < terminal().size(); ++k)
            if (terminal()[k].find(piece) != std::string::npos) return true;
        return false;
    }

    int unit_ = 0;
};

TEST_F(KorvaneCondensation, EveryRoutineWritesItsOwnCoefficientAloneUnderItsOwnContext)
{
    dense();
    for (int n = kFirst; n <= 363; ++n) {
        std::vector<std::vector<float>> before;
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) before.push_back(values(c));
        const int written = n + 18;
        SCOPED_TRACE("s00" + std::to_string(n));
        ASSERT_OK(run(n));
        const auto& e = statements::aritherror();
        EXPECT_EQ(e.currentIGNO, 2 * n + 616);
        EXPECT_EQ(services::trimmed(e.currentAction), "formula for coefficient \"C00" + std::to_string(written) + "\"");
        EXPECT_EQ(services::trimmed(e.currentAction2), "introduced during condensation");
        for (int c = 1; c <= korvane::kNumCoefficients; ++c) {
            const std::vector<float> now = values(c);
            if (c != written) {
                ASSERT_EQ(std::memcmp(now.data(), before[static_cast<std::size_t>(c - 1)].data(), now.size() * 4), 0)
                    << "c" << c << " changed";
            } else {
                for (float v : now) ASSERT_TRUE(std::isfinite(v));
                EXPECT_NE(std::memcmp(now.data(), before[static_cast<std::size_t>(c - 1)].data(), now.size() * 4), 0)
                    << "nothing written";
            }
        }
    }
}

// Drivers m00008 to m00012: one unguarded formula per statement, step k of
// the group the routine 127 + k writing C(145 + k) as statement 870 + 2k,
// passed its operands in increasing number and its result last.
TEST(KorvaneCondensationDrivers, StepRule)
{
    const auto& tables = korvane::driverTables();
    ASSERT_EQ(tables.size(), 12u);
    int k = 0;
    for (std::size_t d = 7; d < 12; ++d) {
        EXPECT_EQ(tables[d].tag, "M000" + std::to_string(d + 1).insert(0, d + 1 < 10 ? "0" : ""));
        for (const auto& row : tables[d].rows) {
            ++k;
            SCOPED_TRACE(k);
            ASSERT_EQ(row.kind, driver::StatementKind::formula);
            EXPECT_EQ(row.written, 145 + k);
            EXPECT_EQ(row.number, 870 + 2 * k);
            EXPECT_EQ(row.routine, kRoutines[k - 1]);
            EXPECT_EQ(row.name, "C00" + std::to_string(145 + k));
            for (std::size_t a = 0; a < row.arrays.size(); ++a) {
                EXPECT_LT(row.arrays[a], row.written);
                if (a > 0) {
                    EXPECT_LT(row.arrays[a - 1], row.arrays[a]);
                }
            }
        }
    }
    EXPECT_EQ(k, 236);
}

// ---- Signs of zero ---------------------------------------------------------

struct ZeroCase {
    const char* what;
    std::function<void()> setup;
    int routine;
    int written;
    bool negative;   // -0 (else +0) in every element
};

TEST_F(KorvaneCondensation, SignsOfZero)
{
    const ZeroCase cases[] = {
        // Empty summation sets: a negated sum is -0, a plain or running one +0.
        {"form A over an empty S35", [] { size(35, 0); }, 154, 172, true},
        {"form B over an empty S35", [] { size(35, 0); }, 155, 173, true},
        {"form C over an empty S36", [] { size(36, 0); }, 161, 179, true},
        {"form D over an empty S35", [] { size(35, 0); }, 158, 176, false},
        {"C00171 over an empty S12", [] { size(12, 0); }, 153, 171, false},
        {"C00232 over an empty S8", [] { size(8, 0); }, 214, 232, true},
        {"C00233 over an empty S8", [] { size(8, 0); }, 215, 233, true},
        {"C00265 over an empty S28", [] { size(28, 0); }, 247, 265, true},
        {"C00266 over an empty S28", [] { size(28, 0); }, 248, 266, true},
        {"C00267 over an empty S28", [] { size(28, 0); }, 249, 267, true},
        {"C00295 over an empty S21", [] { size(21, 0); fill(295, 7.0f); size(12, 2); }, 277, 295, false},
        {"16.107 form A over an empty S24", [] { size(24, 0); }, 253, 271, true},
        {"16.107 form B over an empty S24", [] { size(24, 0); }, 254, 272, true},
        {"16.107 form C over an empty S24", [] { size(24, 0); }, 255, 273, true},
        {"C00167 with SSZ(12) = 0", [] { size(12, 0); }, 149, 167, true},
        {"C00168 with SSZ(12) = 0", [] { size(12, 0); }, 150, 168, true},
        {"C00169 with SSZ(12) = 0", [] { size(12, 0); }, 151, 169, true},
        {"C00170 with SSZ(12) = 0", [] { size(12, 0); }, 152, 170, true},
        // E and F: the previous value, a -0 of it becoming +0.
        {"form E over an empty S35, P = -0", [] { size(35, 0); fill(172, -0.0f); }, 220, 238, false},
        {"form F over an empty S35, P = -0", [] { size(35, 0); fill(173, -0.0f); }, 221, 239, false},
        {"C00234 over an empty S8, P = -0", [] { size(8, 0); fill(165, -0.0f); }, 216, 234, false},
        {"C00237 over an empty S12, P = -0", [] { size(12, 0); fill(168, -0.0f); }, 219, 237, false},
        // Where the VXWD sum vanishes: C00152 +0, C00155 -0.
        {"C00152 of a vanishing VXWD sum", [] { fill(24, 0.0f); }, 134, 152, false},
        {"C00155 of a vanishing VXWD sum", [] { fill(24, 0.0f); }, 137, 155, true},
        // VIMS and MSHRS cancelling: C00149 +0, C00150 -0.
        {"C00149 of cancelling VIMS",
         [] {
             for (int i = 1; i <= 2; ++i)
                 for (int s = 1; s <= 2; ++s) {
                     c(23, i, 1, s) = 5.0f;
                     c(23, i, 2, s) = -5.0f;
                 }
         },
         131, 149, false},
        {"C00150 of cancelling MSHRS",
         [] {
             for (int i = 1; i <= 2; ++i)
                 for (int s = 1; s <= 2; ++s) {
                     c(75, i, 1, s) = 5.0f;
                     c(75, i, 2, s) = -5.0f;
                 }
         },
         132, 150, true},
        // A form C sum of 5 and -5.
        {"form C of 5 and -5",
         [] {
             fill(110, 0.0f);
             for (int cc = 1; cc <= 2; ++cc)
                 for (int r = 1; r <= 2; ++r) {
                     c(110, cc, 1, r, 2) = 5.0f;
                     c(110, cc, 2, r, 2) = -5.0f;
                     c(110, cc, 1, r, 1) = 5.0f;
                     c(110, cc, 2, r, 1) = -5.0f;
                 }
         },
         161, 179, true},
    };
    for (const ZeroCase& z : cases) {
        SCOPED_TRACE(z.what);
        SetUp();
        dense();
        z.setup();
        ASSERT_OK(run(z.routine));
        int seen = 0;
        for (float v : values(z.written)) {
            if (v != 0.0f) continue;   // elements outside the loops (an empty result set) keep their value
            ++seen;
            EXPECT_TRUE(z.negative ? negativeZero(v) : positiveZero(v)) << v;
        }
        EXPECT_GT(seen, 0);
    }
}

// ---- Orders of operations --------------------------------------------------

// Each routine computes the first of two orders that differ on the chosen
// input.
TEST_F(KorvaneCondensation, OrdersOfOperations)
{
    // Form D: the finished sum times 100, not each term.
    {
        SetUp();
        c(43, 1, 1) = 0.1f;
        c(43, 2, 1) = 1.1f;
        ASSERT_OK(run(158));
        const float once = (0.1f + 1.1f) * 100.0f;
        const float perTerm = 0.1f * 100.0f + 1.1f * 100.0f;
        ASSERT_NE(once, perTerm);
        EXPECT_EQ(c(176, 1), once);
    }
    // s00272: ESUBT in every term, not once after the sum.
    {
        SetUp();
        fill(87, 1.0f);
        c(6, 1, 1, 1) = 0.1f;   // VIFA(k = 1, j = 1, i = 1)
        c(6, 2, 1, 1) = 0.7f;
        fill(37, 3.3f);
        ASSERT_OK(run(272));
        const float a1 = -(0.1f - 0.0f) - (0.0f - 0.0f), a2 = -(0.7f - 0.0f) - (0.0f - 0.0f);
        const float perTerm = (0.0f + a1 * 3.3f) + a2 * 3.3f;
        const float once = (0.0f + a1 + a2) * 3.3f;
        ASSERT_NE(perTerm, once);
        EXPECT_EQ(c(290, 1, 1), perTerm);
    }
    // s00274: (PO_TAX_SCT x 100) x VOM, not (PO_TAX_SCT x VOM) x 100.
    {
        SetUp();
        const float po = 0.1f, vom = 0.1f;
        fill(113, po);
        fill(43, vom);
        ASSERT_OK(run(274));
        const float first = (po * 100.0f) * vom;
        const float second = (po * vom) * 100.0f;
        ASSERT_NE(first, second);
        EXPECT_EQ(c(292, 1, 1), first - (0.0f - vom));
    }
    // Form E: ESUBD - (1 - FMSHR) x ESUBD, not ESUBD x FMSHR.
    {
        SetUp();
        const float esubd = 0.1f, fmshr = 0.1f;
        fill(31, esubd);
        fill(74, fmshr);
        fill(109, 0.0f);
        for (int cc = 1; cc <= 2; ++cc)
            for (int s = 1; s <= 2; ++s)
                for (int r = 1; r <= 2; ++r) c(109, cc, s, r, 1) = 1.0f;   // p = position 1, q = 2: d = 1
        map(45, {2});                                                       // q of the group over S35
        ASSERT_OK(run(220));
        const float written = esubd - (1.0f - fmshr) * esubd;
        const float product = esubd * fmshr;
        ASSERT_NE(written, product);
        EXPECT_EQ(c(238, 1, 1), (0.0f + written + written) + 0.0f);
    }
}

// ---- Divisions by the government expenditure ------------------------------

TEST_F(KorvaneCondensation, ZeroGovernmentExpenditureStopsWithTheFirstZeroRecorded)
{
    for (int n : {345, 347, 349, 350, 352, 353}) {
        SCOPED_TRACE(n);
        SetUp();
        dense();
        c(47, 2) = -0.0f;   // region 2 only
        const std::size_t from = terminal().size();
        const ErrMsg err = run(n);
        ASSERT_TRUE(err.isError());
        EXPECT_TRUE(said(from, "Division by zero when this is not allowed."));
        const auto& e = statements::aritherror();
        ASSERT_EQ(e.numActiveInd, 3);
        EXPECT_EQ(services::trimmed(e.errorIndName[0]), "i");
        EXPECT_EQ(services::trimmed(e.errorIndName[1]), "r");
        EXPECT_EQ(services::trimmed(e.errorIndName[2]), "XX01");
        EXPECT_EQ(e.errorIndSetNo[0], 3);
        EXPECT_EQ(e.errorIndSetNo[1], 1);
        EXPECT_EQ(e.errorIndSetNo[2], 3);
        EXPECT_EQ(e.errorIndVal[0], 1);
        EXPECT_EQ(e.errorIndVal[1], 2);
        EXPECT_EQ(e.errorIndVal[2], 1);
        EXPECT_EQ(e.errorDivNo, 1);
        EXPECT_TRUE(negativeZero(e.errorRVal2));
    }
    // s00345: a zero divisor gives the quotient 1, every element stored.
    SetUp();
    dense();
    c(47, 2) = 0.0f;
    ASSERT_TRUE(run(345).isError());
    EXPECT_EQ(c(363, 1, 2), (1.0f + 1.0f) + 0.0f * c(46, 1, 2));
    EXPECT_EQ(c(363, 2, 2), (1.0f + 1.0f) + 0.0f * c(46, 2, 2));
}

TEST_F(KorvaneCondensation, NeutralTermsAreEvaluated)
{
    for (int n : {345, 347}) {
        SCOPED_TRACE(n);
        SetUp();
        dense();
        c(46, 1, 1) = kInf;
        const ErrMsg err = run(n);
        EXPECT_TRUE(std::isnan(c(n + 18, 1, 1)));
        EXPECT_TRUE(err.isError()) << "the check while calculating reports the invalid operation";
    }
}

// ---- Fixed stages ----------------------------------------------------------

TEST_F(KorvaneCondensation, AnEmptyFixedStageSubsetIsAnInternalErrorNamingIt)
{
    map(42, {}, 50);
    size(50, 0);
    fill(167, 3.0f);
    const std::size_t from = terminal().size();
    ASSERT_TRUE(run(149).isError());
    EXPECT_TRUE(said(from, "subset 42")) << terminal().back();
    for (float v : values(167)) EXPECT_EQ(v, 3.0f);
}

// An array not allocated, or smaller than its sets, stops the routine
// before it computes, whichever family it belongs to; skipped, it reads
// past its records and checks nothing.
TEST_F(KorvaneCondensation, ArraysThatDoNotFitStopTheRoutineBeforeItComputes)
{
    struct Case {
        int n, array;
        const char* message;
    };
    const Case cases[] = {
        {149, 110, "E-Coefficient 110 is not allocated"},  {154, 74, "E-Coefficient 74 is not allocated"},
        {286, 109, "E-Coefficient 109 is not allocated"}, {345, 47, "E-Coefficient 47 is not allocated"},
        {362, 377, "E-Coefficient 377 is not allocated"}, {274, 113, "E-Coefficient 113 is not allocated"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        SetUp();
        dense();
        korvane::storage().real(k.array).deallocate();
        fill(k.n + 18, 3.0f);
        EXPECT_OK(run(k.n, 'n'));
        const std::size_t from = terminal().size();
        ASSERT_TRUE(run(k.n).isError());
        EXPECT_TRUE(said(from, k.message)) << terminal().back();
        for (float v : values(k.n + 18)) EXPECT_EQ(v, 3.0f);
    }
    // Set 3 grown after the arrays were allocated.
    SetUp();
    size(3, 3);
    const std::size_t from = terminal().size();
    ASSERT_TRUE(run(345).isError());
    EXPECT_TRUE(said(from, "smaller than its sets"));
}

// Stages that coincide (P = Q): the changes vanish, shapes A and B give 0,
// C, D and E their added terms.
TEST_F(KorvaneCondensation, CoincidingStagesLeaveTheAddedTermsAlone)
{
    dense();
    map(45, {1});
    map(42, {1});
    ASSERT_OK(run(288));   // A over S35, P = m42(1), Q = m45(1)
    ASSERT_OK(run(289));   // B
    ASSERT_OK(run(286));   // D
    for (float v : values(306)) EXPECT_EQ(v, 0.0f);
    for (float v : values(307)) EXPECT_EQ(v, 0.0f);
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(c(304, j, i), 0.0f + c(238, j, i));
}

// ---- The single formulas, operand by operand ---------------------------------

// Every set of one element and every array a value of its own, 1 + c/64
// for coefficient c: each single formula's value written out from the
// model's formula, step by step, so that an operand read in another's
// place, a sign or a missing term changes it.
TEST_F(KorvaneCondensation, SingleFormulasOperandByOperand)
{
    for (int s = 1; s <= kSets; ++s) size(s, 1);
    for (int s = 1; s <= kSubsets; ++s) map(s, {1});
    allocateAll();
    for (int k = 1; k <= korvane::kNumCoefficients; ++k) fill(k, 1.0f + static_cast<float>(k) / 64.0f);
    auto V = [](int k) { return 1.0f + static_cast<float>(k) / 64.0f; };
    const float b = -(V(6) - V(17)) - (V(5) - V(18));       // the bracket over the flows
    const float b2 = -(V(110) - V(6)) - (V(109) - V(5));    // and over the stages
    const float dF = V(39) - V(16), dS = V(108) - V(39);
    const float qI = -((V(10) - V(21)) * V(46)) / V(47), qD = -((V(9) - V(22)) * V(46)) / V(47);
    struct Case {
        int n;
        float expected;
    };
    const Case cases[] = {
        {128, -((0.0f - V(13)) + ((((0.0f + V(5)) - V(18)) - V(20)) - V(22)))},
        {129, -(((0.0f - V(17)) - V(19)) - V(21))},
        {130, ((0.0f - V(6)) - V(8)) + V(147)},
        {147, (((0.0f - ((V(6) - V(17)) * V(31)) * (1.0f - V(74))) - V(9)) - V(7)) + V(151)},
        {148, ((0.0f + (V(6) - V(17)) * (V(31) - V(31) * V(74))) - V(10)) + V(148)},
        {149, -(((0.0f + (V(31) * V(17)) * (1.0f - V(74))) - (1.0f - V(74)) * (V(31) * V(110))) + (0.0f + V(18)))},
        {150, -((0.0f + (1.0f - (V(31) - V(31) * V(74))) * V(17)) + (V(31) - V(31) * V(74)) * V(110))},
        {216, (0.0f + (V(5) - V(18)) * (V(31) - (1.0f - V(74)) * V(31))) + V(165)},
        {217, (0.0f - ((V(5) - V(18)) * V(31)) * V(74)) + V(166)},
        {218, (0.0f + (V(18) - V(109)) * (V(31) - (1.0f - V(74)) * V(31))) + V(167)},
        {244, 0.0f - dF * V(86)},
        {245, (0.0f - ((dF * V(86)) * V(33)) * V(71)) + (((dF * V(86)) * V(33)) - V(39))},
        {246, (0.0f + ((dF * V(86)) * V(33)) * V(71)) - (dF * V(86)) * (V(33) - 1.0f)},
        {247, -((0.0f + V(86) * V(107)) - V(86) * V(108))},
        {248, -((0.0f + ((V(86) * V(107)) * V(33)) * V(71)) - ((V(86) * V(108)) * V(33)) * V(71))},
        {250, 0.0f - dS * V(86)},
        {251, (0.0f - ((dS * V(86)) * V(33)) * V(71)) + (V(39) + (dS * V(86)) * V(33))},
        {252, (0.0f + ((dS * V(86)) * V(33)) * V(71)) - (dS * V(86)) * (V(33) - 1.0f)},
        {253, -((0.0f + V(86) * V(108)) - V(86) * V(39))},
        {254, -((0.0f + ((V(86) * V(108)) * V(33)) * V(71)) - ((V(86) * V(39)) * V(33)) * V(71))},
        {265, (0.0f + ((V(52) * V(87)) * V(37)) * (1.0f - V(74))) + V(163)},
        {268, (0.0f + ((V(49) * V(87)) * V(37)) * V(74)) + V(233)},
        {269, (0.0f + b * V(87)) + V(262)},
        {270, (0.0f - ((b * V(87)) * V(37)) * (1.0f - V(74))) + V(234)},
        {272, (0.0f + (b * V(87)) * V(37)) + V(262) * V(37)},
        {273, (0.0f - b * V(87)) - V(262)},
        {274, (0.0f + b2 * V(87)) + ((((V(113) * 100.0f) * V(43)) - (V(40) - V(43))) + V(268))},
        {275, (0.0f + (b2 * V(87)) * V(37)) + V(268) * V(37)},
        {276, (0.0f - b2 * V(87)) - V(268)},
        {278, 0.0f + (b2 * V(87)) * V(37)},
        // The share times VOM, not times 100 times VOM (the second power
        // family's qo entry).
        {280, (0.0f + (-(V(17) - V(110)) - (V(18) - V(109))) * V(87)) + V(133) * V(43)},
        {281, (0.0f - (((-(V(17) - V(110)) - (V(18) - V(109))) * V(87)) * V(37)) * (1.0f - V(74))) + V(236)},
        {345, (0.0f + (V(46) * V(46)) / V(47)) + 0.0f * V(46)},
        {349, (0.0f + qI * (1.0f - V(73))) + ((1.0f - V(73)) * ((V(10) - V(21)) * (1.0f - V(31))) + V(288))},
        {350, (0.0f + qI * V(73)) + ((V(31) + (1.0f - V(31)) * V(73)) * (V(10) - V(21)) + V(289))},
        {352, (0.0f + qD * (1.0f - V(73))) + ((V(31) + (1.0f - V(73)) * (1.0f - V(31))) * (V(9) - V(22)) + V(367))},
        {353, (0.0f + qD * V(73)) + (((1.0f - V(31)) * (V(9) - V(22))) * V(73) + V(368))},
        {354, (0.0f - (V(9) - V(22))) + V(369)},
        {356, (0.0f - V(44) * V(85)) - V(44)},
        {359, (0.0f - (V(7) - V(20)) * V(85)) - (V(7) - V(20)) * V(31)},
        {361, (0.0f - (V(8) - V(19)) * (1.0f - V(84))) + V(376)},
        {362, ((0.0f - (V(8) - V(19)) * V(85)) + V(377)) - (V(8) - V(19)) * V(31)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("s00" + std::to_string(k.n));
        ASSERT_OK(run(k.n));
        const auto& a = korvane::storage().real(k.n + 18);
        ASSERT_GE(a.size(), 1);
        EXPECT_EQ(a.data()[0], k.expected);
        fill(k.n + 18, V(k.n + 18));   // later formulas read it as it was
    }
}

// ---- Scaling ------------------------------------------------------------------

// Doubling every value flow (the shares, elasticities, dummies and tax rates
// kept) scales each result exactly: doubling is exact in binary floating
// point and commutes with every sum, difference, product and quotient the
// formulas make.  The ten results that multiply only shares are unchanged
// bit for bit; every other doubles.
TEST_F(KorvaneCondensation, DoublingTheFlowsScalesEachResultByItsDegree)
{
    const int flows[] = {5,  6,  7,  8,  9,  10, 13, 15, 16, 17, 18,  19,  20,  21, 22,
                         23, 24, 25, 39, 40, 43, 44, 45, 46, 47, 107, 108, 109, 110};
    const std::vector<int> shares{150, 158, 163, 164, 232, 233, 283, 284, 285, 286};
    dense();
    std::vector<std::vector<float>> once;
    for (int n = kFirst; n <= 363; ++n) {
        ASSERT_OK(run(n)) << n;
        once.push_back(values(n + 18));
    }
    for (int c : flows) {
        auto& a = korvane::storage().real(c);
        for (std::int64_t k = 0; k < a.size(); ++k) a.data()[k] *= 2.0f;
    }
    for (int n = kFirst; n <= 363; ++n) {
        SCOPED_TRACE("C00" + std::to_string(n + 18));
        ASSERT_OK(run(n));
        const std::vector<float> now = values(n + 18);
        const std::vector<float>& was = once[static_cast<std::size_t>(n - kFirst)];
        const bool share = std::find(shares.begin(), shares.end(), n + 18) != shares.end();
        for (std::size_t k = 0; k < now.size(); ++k) {
            const float want = share ? was[k] : 2.0f * was[k];
            ASSERT_EQ(std::memcmp(&now[k], &want, sizeof want), 0) << k << ": " << was[k] << " -> " << now[k];
        }
    }
}

// ---- The group tables of the families ------------------------------------

// One element of every result (all sets of one element but the stages, set
// 17 of 40 positions, and the sectors, set 8 of 12), each subset naming a
// position of its own: stage subset s picks stage s - 38, sector subset a
// picks sector (a - 40) / 3.  The stage arrays grow with stage t and sector
// b (VIFMX t(1000 + b), VDFMX t(2000 + b)), VOM holds its sector's number
// and each earlier result its own number, so that a wrong set, subset or
// earlier result in one family row changes that row's value.
TEST_F(KorvaneCondensation, FamilyRowsReadTheirOwnSetsSubsetsAndEarlierResults)
{
    for (int s = 1; s <= kSets; ++s) size(s, 1);
    size(17, 40);
    size(8, 12);
    size(10, 12);
    for (int s = 1; s <= kSubsets; ++s) map(s, {1});
    std::vector<std::int32_t> identity;
    for (int k = 1; k <= 12; ++k) identity.push_back(k);
    {
        auto& r = tables::hsinc5();
        r.ssltsn(10) = 8;
        r.ssmpst(10) = 9 * kSlots + 1;
        for (int k = 0; k < 12; ++k) tables::hsinc6().ssmp(r.ssmpst(10) + k) = k + 1;
    }
    for (int s = 40; s <= 76; ++s) map(s, {s - 38});
    for (int a = 43; a <= 76; a += 3) map(a, {(a - 40) / 3});
    allocateAll();
    const float kF = 0.25f;
    for (int b = 1; b <= 12; ++b) {
        c(43, b, 1) = static_cast<float>(b);
        c(74, 1, b, 1) = kF;
        c(87, 1, b, 1) = 1.0f;
        c(37, b) = 1.0f;
        for (int t = 1; t <= 40; ++t) {
            c(110, 1, b, 1, t) = static_cast<float>(t * (1000 + b));
            c(109, 1, b, 1, t) = static_cast<float>(t * (2000 + b));
        }
    }
    c(31, 1) = 1.0f;
    for (int k = 133; k <= 145; ++k) fill(k, static_cast<float>(k));
    auto X = [](int subset, int sector) { return static_cast<float>((subset - 38) * (1000 + sector)); };
    auto Y = [](int subset, int sector) { return static_cast<float>((subset - 38) * (2000 + sector)); };

    struct Group {
        int set, a, p, q;
    };
    std::vector<Group> groups;
    for (int g = 0; g < 12; ++g) groups.push_back({35 + g, 43 + 3 * g, 42 + 3 * g, g == 11 ? 40 : 45 + 3 * g});
    const float w = 1.0f - kF;
    auto check = [&](int n, float expected) {
        SCOPED_TRACE("s00" + std::to_string(n));
        ASSERT_OK(run(n));
        EXPECT_EQ(c(n + 18, 1, 1), expected);
    };
    for (int g = 0; g < 12; ++g) {
        const Group& G = groups[static_cast<std::size_t>(g)];
        const int b = (G.a - 40) / 3;
        SCOPED_TRACE("group over S" + std::to_string(G.set));
        // The five forms, s00154 on.
        const int five = 154 + 5 * g;
        if (five <= 213) check(five, w * (X(G.q, b) - X(G.p, b)));
        if (five + 1 <= 213) check(five + 1, w * (X(G.p, b) - X(G.q, b)));
        if (five + 2 <= 213) check(five + 2, X(G.q, b));
        if (five + 3 <= 213) check(five + 3, Y(G.q, b));
        if (five + 4 <= 213) {
            ASSERT_OK(run(five + 4));
            EXPECT_EQ(c(five + 4 + 18, 1), 100.0f * static_cast<float>(b)) << five + 4;
        }
        // The E/F pairs, s00220 on, added to form A's and form B's results.
        fill(172 + 5 * g, static_cast<float>(172 + 5 * g));
        fill(173 + 5 * g, static_cast<float>(173 + 5 * g));
        const float d = Y(G.p, b) - Y(G.q, b);
        check(220 + 2 * g, d * kF + static_cast<float>(172 + 5 * g));
        check(221 + 2 * g, -(d * kF) + static_cast<float>(173 + 5 * g));
        // The stage shapes, blocks C, D, E, A, B from s00285.
        const float diff = -(X(G.p, b) - X(G.q, b)) - (Y(G.p, b) - Y(G.q, b));
        const int block = 285 + 5 * g;
        fill(238 + 2 * g, static_cast<float>(238 + 2 * g));
        fill(239 + 2 * g, static_cast<float>(239 + 2 * g));
        check(block, diff + static_cast<float>(134 + g) * static_cast<float>(b));
        check(block + 1, -(diff * w) + static_cast<float>(238 + 2 * g));
        check(block + 2, -(diff * kF) + static_cast<float>(239 + 2 * g));
        check(block + 3, diff);
        check(block + 4, -diff);
    }
}

}  // namespace
