// darnish's statement routines on small hand-made models: the exact
// single-precision cases, the identities the results must satisfy, the
// set formula of ENDWS_COMM and the routines' failures.
#include "programs/darnish/routines.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "blocks/pqincf.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/darnish/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;

constexpr std::int32_t kSets = 62;

// Every subset the formulas read, with its small set (its big set is
// sized to hold an identity mapping).
struct SubsetDef {
    std::int32_t subset, small;
};
std::vector<SubsetDef> subsetDefs()
{
    std::vector<SubsetDef> d = {{1, 3},   {2, 4},   {3, 2},   {4, 5},   {5, 6},   {6, 2},   {7, 8},
                                {9, 7},   {10, 10}, {12, 12}, {13, 13}, {15, 15}, {16, 16}, {29, 29},
                                {33, 29}, {35, 35}, {37, 36}, {38, 37}, {40, 38}, {41, 40}, {55, 54},
                                {56, 55}, {57, 56}, {58, 54}, {59, 57}, {60, 58}, {61, 59}, {62, 12}};
    for (std::int32_t k = 17; k <= 28; ++k) d.push_back({k, k});
    for (std::int32_t k = 42; k <= 54; ++k) d.push_back({k, k - 1});
    return d;
}

class DarnishRoutines : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        blocks::pqincf() = {1, 0.0f};
        // A statement file of single-record groups: every routine reads
        // past one after computing.
        tables::testing::StatementFileBuilder b;
        for (int g = 0; g < 60; ++g) {
            std::vector<std::byte> body(4, std::byte{' '});
            services::putInt32(body, 1);
            body.insert(body.end(), 2, std::byte{'x'});
            b.raw(body);
        }
        const std::string path = tempPath("darnish.axs");
        ASSERT_TRUE(b.write(path));
        unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                          services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
    }

    // The model at the given set sizes (2 for every other set), each
    // subset an identity mapping unless `maps` places it, and every
    // coefficient allocated anew and zero; zdzval and ndzval 0.
    void build(const std::map<std::int32_t, std::int32_t>& sizes = {},
               const std::map<std::int32_t, std::vector<std::int32_t>>& maps = {})
    {
        std::vector<std::int32_t> ssz(kSets, 2);
        for (const auto& [s, n] : sizes) ssz[static_cast<std::size_t>(s - 1)] = n;
        driver::testing::installShapeModel(darnish::shapeTable(), ssz);
        ErrMsg err;
        darnish::storage().ssdaac(err);
        tables::allss("p", kSets, err);
        ASSERT_OK(err);
        auto& r = tables::hsinc5();
        auto& m = tables::hsinc6();
        m.ssmp.deallocate();
        ASSERT_TRUE(m.ssmp.allocate({2000}, 0));
        m.dssmp = 2000;
        std::int32_t used = 0;
        for (const SubsetDef& d : subsetDefs()) {
            r.ssltsn(d.subset) = d.small;
            r.ssmpst(d.subset) = used + 1;
            const auto it = maps.find(d.subset);
            const std::int32_t n = r.ssz(d.small);
            for (std::int32_t x = 1; x <= n; ++x)
                m.ssmp(++used) = it == maps.end() ? x : it->second[static_cast<std::size_t>(x - 1)];
            if (n < 1) ++used;
        }
        blocks::pqtpsi().nssmp = used;
        defaults(0.0f, 0.0f);
        for (std::int32_t c = 1; c <= darnish::kNumCoefficients; ++c) {
            darnish::storage().ssal1c(c, r.mmnst, r.ssz, err);
            ASSERT_OK(err);
        }
    }
    static services::FArray<float>& a(std::int32_t csno) { return darnish::storage().real(csno); }
    // Fills coefficient csno with f(k), k its 1-based linear index.
    static void fill(std::int32_t csno, const std::function<float(std::int64_t)>& f)
    {
        auto& x = a(csno);
        for (std::int64_t k = 1; k <= x.size(); ++k) x.data()[k - 1] = f(k);
    }
    static void fill(std::int32_t csno, float v)
    {
        fill(csno, [v](std::int64_t) { return v; });
    }
    static void defaults(float zdz, float ndz)
    {
        tables::hsinc1().zdzval = zdz;
        tables::hsinc1().ndzval = ndz;
    }
    // Varied dyadic values, different for every coefficient.
    static float data(std::int32_t csno, std::int64_t k) { return 0.125f * static_cast<float>((k * 7 + csno * 3) % 13 + 1); }

    int unit = 0;
};

// The exact single-precision cases, one model per case.
struct ExactCase {
    const char* name;
    std::function<void()> setup;
    void (*routine)(int, char, ErrMsg&);
    std::function<float()> result;
    float expected;
    std::map<std::int32_t, std::vector<std::int32_t>> maps = {};   // subsets not the identity
};

// The case's name, so that its test's name is the same in every build.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class DarnishExact : public DarnishRoutines, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(DarnishExact, GivesTheExactValue)
{
    const ExactCase& c = GetParam();
    build({{17, 3}}, c.maps);   // set 17, summed by form F's s00032, has three elements
    c.setup();
    ErrMsg err;
    std::feclearexcept(FE_ALL_EXCEPT);
    c.routine(unit, 'y', err);
    ASSERT_OK(err);
    EXPECT_EQ(c.result(), c.expected);
    // Guarded divisions are never carried out ahead of their test.
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
}

// Element k of coefficient csno in storage order, 1-based.
float at(std::int32_t csno, std::int64_t k) { return darnish::storage().real(csno).data()[k - 1]; }
void fillWith(std::int32_t csno, const std::function<float(std::int64_t)>& f)
{
    auto& x = darnish::storage().real(csno);
    for (std::int64_t k = 1; k <= x.size(); ++k) x.data()[k - 1] = f(k);
}
void fillWith(std::int32_t csno, float v)
{
    fillWith(csno, [v](std::int64_t) { return v; });
}
void zeroDivideValues(float zdz, float ndz)
{
    tables::hsinc1().zdzval = zdz;
    tables::hsinc1().ndzval = ndz;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DarnishExact,
    ::testing::Values(
        // Driver 4's defaults: 1.0 for both kinds of zero division.
        ExactCase{"PoTaxForZeroVomAndNonzeroT",
                  [] {
                      fillWith(16, 3.0f);   // VOA: T nonzero through V
                      zeroDivideValues(1.0f, 1.0f);
                  },
                  &darnish::s00046, [] { return at(32, 1); }, 2.0f},
        ExactCase{"PoTaxForZeroVomAndZeroT", [] { zeroDivideValues(1.0f, 1.0f); }, &darnish::s00046,
                  [] { return at(32, 1); }, 2.0f},
        ExactCase{"PosctForTableFourAndPowerEight",
                  [] {
                      fillWith(39, 4.0f);
                      fillWith(32, 8.0f);
                  },
                  &darnish::s00054, [] { return at(40, 1); }, -50.0f},
        // Over sets 16 and 6 of two elements each: four terms a sum.
        ExactCase{"TfsfpLForSumsOneAndTwo",
                  [] {
                      fillWith(21, 0.25f);
                      fillWith(20, 0.5f);
                      zeroDivideValues(1.0f, 1.0f);
                  },
                  &darnish::s00067, [] { return at(47, 1); }, 0.5f},
        ExactCase{"TfsfpForRatioOneHalf", [] { fillWith(47, 0.5f); }, &darnish::s00068, [] { return at(48, 2); },
                  100.0f},
        // Driver 3's defaults: 1.0E-6 for both.
        ExactCase{"ShrEndwFormSForZeroD", [] { zeroDivideValues(1.0e-6f, 1.0e-6f); }, &darnish::s00015,
                  [] { return at(28, 1); }, 1.0e-6f},
        ExactCase{"ShrEndwFormEForZeroDAndNonzeroN",
                  [] {
                      zeroDivideValues(1.0e-6f, 1.0e-6f);
                      fillWith(21, [](std::int64_t k) { return static_cast<float>(k); });
                  },
                  // P_43(1) = 2: the slice at element 2 of set 38, N = c00021(., 1) - c00021(., 2).
                  &darnish::s00016, [] { return at(28, 1 + 2 * 2 * 1); }, 1.0e-6f, {{43, {2, 1}}}},
        ExactCase{"FormFSliceForZeroDOverThreeTerms", [] { zeroDivideValues(1.0e-6f, 1.0e-6f); }, &darnish::s00032,
                  [] { return at(30, 1); }, ((0.0f + 1.0e-6f) + 1.0e-6f) + 1.0e-6f}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// A model whose set 6 (four elements) is split by subsets 35, 12, 37 and
// 38 into four one-element parts, filled with varied data.
class DarnishShares : public DarnishRoutines {
protected:
    void SetUp() override
    {
        DarnishRoutines::SetUp();
        build({{6, 4}, {8, 4}, {35, 1}, {12, 1}, {36, 1}, {37, 1}},
              {{35, {1}}, {12, {2}}, {37, {3}}, {38, {4}}, {62, {1}}});
        for (std::int32_t c : {6, 7, 15, 16, 18, 20, 21, 22, 23, 39}) fill(c, [c](std::int64_t k) { return data(c, k); });
        defaults(1.0f, 1.0f);
    }
    void runAll(std::initializer_list<void (*)(int, char, ErrMsg&)> routines)
    {
        for (auto* r : routines) {
            ErrMsg err;
            r(unit, 'y', err);
            ASSERT_OK(err);
        }
    }
};

TEST_F(DarnishShares, SharesSumToOneAndPowerIsOnePlusTOverVom)
{
    runAll({&darnish::s00046, &darnish::s00047, &darnish::s00048, &darnish::s00049, &darnish::s00050,
            &darnish::s00051, &darnish::s00052});
    // T recomputed here in double from the definitions, every mapping the
    // identity but the parts of set 6.
    const auto& r = tables::hsinc5();
    auto at = [](std::int32_t c, std::initializer_list<std::int64_t> ix) {
        const auto& x = a(c);
        std::int64_t off = 0, stride = 1;
        int d = 1;
        for (std::int64_t i : ix) {
            off += (i - 1) * stride;
            stride *= x.extent(d++);
        }
        return static_cast<double>(x.data()[off]);
    };
    for (std::int32_t rr = 1; rr <= r.ssz(1); ++rr)
        for (std::int32_t j = 1; j <= r.ssz(2); ++j) {
            const double V = at(16, {j, rr}) - at(18, {j, rr});
            double E = 0, A = 0, B = 0;
            for (std::int32_t e = 1; e <= 4; ++e) E += at(21, {e, j, rr, 1}) - at(15, {e, j, rr});
            for (std::int32_t c = 1; c <= r.ssz(15); ++c) {
                A += at(22, {c, j, rr, 1}) - at(6, {c, j, rr});
                B += at(23, {c, j, rr, 1}) - at(7, {c, j, rr});
            }
            const double T = B + (A + (E + V));
            ASSERT_NE(T, 0.0);
            double sum = 0;
            for (std::int32_t c = 33; c <= 38; ++c) sum += at(c, {j, rr});
            EXPECT_NEAR(sum, 1.0, 1e-5) << j << "," << rr;
            EXPECT_NEAR(at(32, {j, rr}) - 1.0, T / at(18, {j, rr}), 1e-5 * std::fabs(T / at(18, {j, rr})));
            EXPECT_NEAR(at(34, {j, rr}) * T, at(21, {1, j, rr, 1}) - at(15, {1, j, rr}), 1e-5 * std::fabs(T));
        }
}

TEST_F(DarnishShares, ShockPlusShareIsTheTableRowAndTfsfpInvertsItsRatio)
{
    runAll({&darnish::s00046, &darnish::s00047, &darnish::s00048, &darnish::s00049, &darnish::s00050,
            &darnish::s00051, &darnish::s00052, &darnish::s00055, &darnish::s00056, &darnish::s00057,
            &darnish::s00058, &darnish::s00059, &darnish::s00060, &darnish::s00061, &darnish::s00062,
            &darnish::s00063, &darnish::s00064, &darnish::s00065, &darnish::s00066, &darnish::s00067,
            &darnish::s00068});
    // c00039 over (16, 13, 30) of 2 x 2 x 2; the row of each shock is the
    // fixed element of its subset, P(1) = 1 everywhere.
    struct Shock {
        std::int32_t shock, share;
    };
    for (const Shock& s : {Shock{41, 33}, Shock{42, 38}, Shock{43, 34}, Shock{44, 36}, Shock{45, 37}, Shock{46, 35}})
        for (std::int64_t r = 1; r <= 2; ++r)
            for (std::int64_t j = 1; j <= 2; ++j) {
                const float row = a(39)(j, r, 1);
                const float sum = a(s.shock)(j, r) + a(s.share)(j, r);
                EXPECT_NEAR(sum, row, 1e-5 * std::fabs(row)) << s.shock;
            }
    for (std::int64_t i = 1; i <= 2; ++i)
        EXPECT_NEAR((a(48)(i) / 100.0f + 1.0f) * a(47)(i), 1.0f, 1e-5) << i;
}

struct MarksCase {
    std::vector<std::int32_t> flags;
    std::vector<std::int32_t> marks;
};
// The flags, so that the test's name is the same in every build.
void PrintTo(const MarksCase& c, std::ostream* os)
{
    *os << (c.flags.empty() ? "NoFlags" : "Flags");
    for (const std::int32_t f : c.flags) *os << '_' << f;
}

class DarnishEndwsComm : public DarnishRoutines, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(DarnishEndwsComm, MarksFollowThePositiveFlags)
{
    const MarksCase& c = GetParam();
    {
        build({{6, static_cast<std::int32_t>(c.flags.size())}, {8, 4}});
        blocks::pqprei().inPreliminaryPass = 1;
        blocks::pqtpsi().advanceByActualSize = 1;
        const std::int32_t before = blocks::pqtpsi().nssmp;
        auto& flag = darnish::storage().integer(1);
        for (std::size_t i = 0; i < c.flags.size(); ++i) flag(static_cast<std::int64_t>(i + 1)) = c.flags[i];
        auto& ssmp = tables::hsinc6().ssmp;
        ssmp(before + 1) = -7;   // a slot the empty set must leave alone
        ErrMsg err;
        darnish::s00001(unit, 'y', err);
        ASSERT_OK(err);
        // The marks go to fresh slots after those in use.
        EXPECT_EQ(tables::hsinc5().ssmpst(10), before + 1);
        EXPECT_EQ(blocks::pqtpsi().nssmp, before);
        std::vector<std::int32_t> marks;
        for (std::size_t i = 0; i < c.marks.size(); ++i) marks.push_back(ssmp(before + 1 + static_cast<std::int64_t>(i)));
        EXPECT_EQ(marks, c.marks);
        if (c.flags.empty()) {
            EXPECT_EQ(ssmp(before + 1), -7);
        }
        EXPECT_EQ(statements::aritherror().currentIGTP, "st");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DarnishEndwsComm,
                         ::testing::Values(MarksCase{{3, 0, -1, 5}, {1, 0, 0, 1}},
                                           MarksCase{{}, {}}));   // set 6 empty: nothing written

TEST_F(DarnishRoutines, ZeroPowerIsADivisionByZeroWithTheFirstElement)
{
    build();
    fill(39, 2.0f);
    fill(32, 1.0f);
    a(32)(2, 1) = 0.0f;   // reached by j = 2, r = 1
    a(32)(2, 2) = 0.0f;   // and later by j = 2, r = 2: not recorded
    ErrMsg err;
    darnish::s00054(unit, 'y', err);
    EXPECT_TRUE(err.isError()) << err.trimmed();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00054)")) << terminalText();
    const auto& e = statements::aritherror();
    EXPECT_EQ(e.errorIndVal[0], 2);
    EXPECT_EQ(e.errorIndVal[1], 1);
    // Every element is still computed: the zero divisors give 0.
    EXPECT_EQ(a(40)(1, 1), 100.0f);
    EXPECT_EQ(a(40)(2, 1), 0.0f);
    EXPECT_EQ(a(40)(2, 2), 0.0f);
}

// The strict rule: a nonzero over zero stores 1 (100 after TFSFP's
// multiplication), every element is still computed, and the first failing
// element is recorded with the routine's own index names.
struct StrictCase {
    const char* tag;
    void (*routine)(int, char, ErrMsg&);
    std::function<void()> setup;
    std::vector<std::pair<std::string, std::int32_t>> indices;   // name, value
    std::function<float()> stored;
    float expected;
};
// The routine's tag, so that the test's name is the same in every build.
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.tag; }

class DarnishStrict : public DarnishRoutines, public ::testing::WithParamInterface<StrictCase> {};

TEST_P(DarnishStrict, FailureRecordsTheFirstElement)
{
    const StrictCase& c = GetParam();
    build();
    c.setup();
    ErrMsg err;
    c.routine(unit, 'y', err);
    EXPECT_TRUE(err.isError()) << err.trimmed();
    EXPECT_TRUE(terminalHas(std::string("  (ERROR RETURN FROM ROUTINE: ") + c.tag + ")")) << terminalText();
    const auto& e = statements::aritherror();
    ASSERT_EQ(e.numActiveInd, static_cast<std::int32_t>(c.indices.size()));
    for (std::size_t k = 0; k < c.indices.size(); ++k) {
        EXPECT_EQ(services::trimmed(e.errorIndName[k]), c.indices[k].first);
        EXPECT_EQ(e.errorIndVal[k], c.indices[k].second);
    }
    EXPECT_EQ(c.stored(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DarnishStrict,
    ::testing::Values(
        // OTP_SHR: VOM zero, c00020 nonzero; the first i of set 13, every
        // element still computed.
        StrictCase{"S00011", &darnish::s00011, [] { fillWith(20, 1.0f); }, {{"r", 1}}, [] { return at(24, 2); }, 1.0f},
        // TFSFP: TFSFP_L(2) zero; the replacement 1 is multiplied too.
        StrictCase{"S00068", &darnish::s00068,
                   [] {
                       fillWith(47, 0.5f);
                       darnish::storage().real(47)(2) = 0.0f;
                   },
                   {{"s", 2}}, [] { return at(48, 2); }, 100.0f},
        // TFSFP2: TFSFP2_L(2, 1) zero.
        StrictCase{"S00070", &darnish::s00070,
                   [] {
                       fillWith(49, 0.25f);
                       darnish::storage().real(49)(2, 1) = 0.0f;
                   },
                   {{"i", 2}, {"s", 1}}, [] { return at(50, 2); }, 100.0f}),
    [](const ::testing::TestParamInfo<StrictCase>& info) { return std::string(info.param.tag); });

TEST_F(DarnishRoutines, EmptySmallSetAtAFixedElementIsAnInternalError)
{
    build({{53, 0}});   // subset 54's small set
    const std::vector<float> before(a(30).begin(), a(30).end());
    ErrMsg err;
    darnish::s00043(unit, 'y', err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("54")) << terminalText();
    EXPECT_TRUE(terminalHas("S00043")) << terminalText();
    EXPECT_EQ(std::vector<float>(a(30).begin(), a(30).end()), before);
}

TEST_F(DarnishRoutines, SkipCharacterLeavesEveryArrayAlone)
{
    build();
    fill(44, 7.0f);
    ErrMsg err;
    darnish::s00061(unit, 'n', err);   // the clearing of SHK_UNSK
    ASSERT_OK(err);
    for (float v : a(44)) EXPECT_EQ(v, 7.0f);
    darnish::s00061(unit, 'y', err);
    ASSERT_OK(err);
    for (float v : a(44)) EXPECT_EQ(v, 0.0f);
}

}  // namespace
