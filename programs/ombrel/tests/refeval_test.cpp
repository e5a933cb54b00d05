// ombrel's 171 formula routines against the reference evaluator of the
// formulas as the model states them: on random data (with +0, -0, NaN and
// zero divisors) and set sizes, every coefficient array must come out with
// the same bytes, the zero divisions must be counted alike, a zero over
// zero where it is an error must be recorded at the same element, and each
// routine must announce the statement number, line and coefficient of its
// manifest row.
#include "standin/tests/support/refeval.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <regex>
#include <vector>

#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqun1.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "programs/ombrel/routines.hpp"
#include "programs/ombrel/storage.hpp"
#include "services/core/bytes.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "statements/seams.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using standin::testing::DivisionRule;
using standin::testing::RefEvaluator;
using standin::testing::RefModel;
using standin::testing::RefOutcome;
using standin::testing::RefRules;
using services::ErrMsg;
using Routine = void (*)(int, char, ErrMsg&);

const Routine kRoutines[] = {
    ombrel::s00001, ombrel::s00002, ombrel::s00003, ombrel::s00004, ombrel::s00005, ombrel::s00006, ombrel::s00007,
    ombrel::s00008, ombrel::s00009, ombrel::s00010, ombrel::s00011, ombrel::s00012, ombrel::s00013, ombrel::s00014,
    ombrel::s00015, ombrel::s00016, ombrel::s00017, ombrel::s00018, ombrel::s00019, ombrel::s00020, ombrel::s00021,
    ombrel::s00022, ombrel::s00023, ombrel::s00024, ombrel::s00025, ombrel::s00026, ombrel::s00027, ombrel::s00028,
    ombrel::s00029, ombrel::s00030, ombrel::s00031, ombrel::s00032, ombrel::s00033, ombrel::s00034, ombrel::s00035,
    ombrel::s00036, ombrel::s00037, ombrel::s00038, ombrel::s00039, ombrel::s00040, ombrel::s00041, ombrel::s00042,
    ombrel::s00043, ombrel::s00044, ombrel::s00045, ombrel::s00046, ombrel::s00047, ombrel::s00048, ombrel::s00049,
    ombrel::s00050, ombrel::s00051, ombrel::s00052, ombrel::s00053, ombrel::s00054, ombrel::s00055, ombrel::s00056,
    ombrel::s00057, ombrel::s00058, ombrel::s00059, ombrel::s00060, ombrel::s00061, ombrel::s00062, ombrel::s00063,
    ombrel::s00064, ombrel::s00065, ombrel::s00066, ombrel::s00067, ombrel::s00068, ombrel::s00069, ombrel::s00070,
    ombrel::s00071, ombrel::s00072, ombrel::s00073, ombrel::s00074, ombrel::s00075, ombrel::s00076, ombrel::s00077,
    ombrel::s00078, ombrel::s00079, ombrel::s00080, ombrel::s00081, ombrel::s00082, ombrel::s00083, ombrel::s00084,
    ombrel::s00085, ombrel::s00086, ombrel::s00087, ombrel::s00088, ombrel::s00089, ombrel::s00090, ombrel::s00091,
    ombrel::s00092, ombrel::s00093, ombrel::s00094, ombrel::s00095, ombrel::s00096, ombrel::s00097, ombrel::s00098,
    ombrel::s00099, ombrel::s00100, ombrel::s00101, ombrel::s00102, ombrel::s00103, ombrel::s00104, ombrel::s00105,
    ombrel::s00106, ombrel::s00107, ombrel::s00108, ombrel::s00109, ombrel::s00110, ombrel::s00111, ombrel::s00112,
    ombrel::s00113, ombrel::s00114, ombrel::s00115, ombrel::s00116, ombrel::s00117, ombrel::s00118, ombrel::s00119,
    ombrel::s00120, ombrel::s00121, ombrel::s00122, ombrel::s00123, ombrel::s00124, ombrel::s00125, ombrel::s00126,
    ombrel::s00127, ombrel::s00128, ombrel::s00129, ombrel::s00130, ombrel::s00131, ombrel::s00132, ombrel::s00133,
    ombrel::s00134, ombrel::s00135, ombrel::s00136, ombrel::s00137, ombrel::s00138, ombrel::s00139, ombrel::s00140,
    ombrel::s00141, ombrel::s00142, ombrel::s00143, ombrel::s00144, ombrel::s00145, ombrel::s00146, ombrel::s00147,
    ombrel::s00148, ombrel::s00149, ombrel::s00150, ombrel::s00151, ombrel::s00152, ombrel::s00153, ombrel::s00154,
    ombrel::s00155, ombrel::s00156, ombrel::s00157, ombrel::s00158, ombrel::s00159, ombrel::s00160, ombrel::s00161,
    ombrel::s00162, ombrel::s00163, ombrel::s00164, ombrel::s00165, ombrel::s00166, ombrel::s00167, ombrel::s00168,
    ombrel::s00169, ombrel::s00170, ombrel::s00171,
};
constexpr int kFormulas = 171;
static_assert(sizeof(kRoutines) / sizeof(kRoutines[0]) == kFormulas);

std::string manifestDir()
{
    return (std::filesystem::path(ZV_TEST_DATA_DIR).parent_path().parent_path().parent_path().parent_path() /
            "standin/manifests/ombrel")
        .string();
}

// What ombrel's formula texts leave to the model: the formulas whose zero
// over zero takes zdzval, those where it is an error (every other formula
// has no division), and the six whose loops are not nested with the
// written coefficient's first index innermost.
RefRules ombrelRules()
{
    RefRules r;
    r.division = [](std::int32_t k) {
        if (k == 51 || (k >= 68 && k <= 88)) return DivisionRule::zeroByZeroTakesValue;
        if (k == 89 || (k >= 119 && k <= 121) || (k >= 128 && k <= 130) || (k >= 154 && k <= 156) ||
            (k >= 163 && k <= 165))
            return DivisionRule::zeroByZeroIsError;
        return DivisionRule::none;
    };
    r.loops = [](std::int32_t k) -> std::string {
        if (k == 128 || k == 129 || k == 163 || k == 164) return "jrg";
        if (k == 130 || k == 165) return "ijrg";
        return "";
    };
    return r;
}

const RefEvaluator& evaluator()
{
    static RefEvaluator ev;
    static std::string fault;
    static const bool loaded = ev.load(manifestDir(), ombrelRules(), fault);
    EXPECT_TRUE(loaded) << fault;
    return ev;
}

std::string tag(int routine)
{
    std::string digits = std::to_string(routine);
    return "S" + std::string(5 - digits.size(), '0') + digits;
}

// v[k] for a signed number k (set, subset and coefficient numbers index
// their tables directly).
template <class V>
auto& at(V& v, std::int32_t k)
{
    return v[static_cast<std::size_t>(k)];
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- The manifest as the evaluator reads it ------------------------------

TEST(RefEvaluatorManifest, EveryFormulaParsesWithTheArraysOfItsRow)
{
    const RefEvaluator& ev = evaluator();
    ASSERT_EQ(ev.formulas().size(), static_cast<std::size_t>(kFormulas));
    int takesValue = 0, errs = 0;
    for (const auto& f : ev.formulas()) {
        SCOPED_TRACE(tag(f.routine) + ": " + f.text);
        takesValue += f.rule == DivisionRule::zeroByZeroTakesValue;
        errs += f.rule == DivisionRule::zeroByZeroIsError;
        // The arrays column is what the formula names; the routine is
        // passed those and the written one, in increasing number.
        EXPECT_EQ(ev.reads(f.routine), f.read);
        std::vector<std::int32_t> passed = f.read;
        passed.push_back(f.written);
        std::sort(passed.begin(), passed.end());
        passed.erase(std::unique(passed.begin(), passed.end()), passed.end());
        EXPECT_EQ(passed, f.passed);
        EXPECT_EQ(f.name, at(ev.coefficients(), f.written - 1).name);
    }
    EXPECT_EQ(takesValue, 22);
    EXPECT_EQ(errs, 13);
    // Every index place receives a position of its own set, but for the
    // stage sum that uses a position of set 23 as one of set 24.
    EXPECT_EQ(ev.mismatches(), (std::vector<std::string>{"s00111: index t (set 23) at argument 4 of c00064 (set 24)"}));
}

TEST(RefEvaluatorManifest, RecordsTheIndicesOfTheFormulasWhereZeroOverZeroIsAnError)
{
    struct Row {
        std::vector<int> routines;
        std::string names;
        std::vector<std::int32_t> sets;
    };
    const Row rows[] = {
        {{89}, "ir", {6, 33}},
        {{119, 120, 128, 129}, "jrg", {25, 33, 36}},
        {{121, 130}, "ijrg", {6, 25, 33, 36}},
        {{154, 155, 163, 164}, "jrg", {25, 33, 37}},
        {{156, 165}, "ijrg", {6, 25, 33, 37}},
    };
    const RefEvaluator& ev = evaluator();
    for (const Row& row : rows) {
        for (int k : row.routines) {
            SCOPED_TRACE(tag(k));
            EXPECT_EQ(at(ev.formulas(), k - 1).rule, DivisionRule::zeroByZeroIsError);
            std::string names;
            std::vector<std::int32_t> sets;
            for (const auto& q : ev.quantifiers(k)) {
                names += q.name;
                sets.push_back(q.set);
            }
            EXPECT_EQ(names, row.names);
            EXPECT_EQ(sets, row.sets);
        }
    }
}

// ---- The evaluator's own arithmetic on hand-made cases -------------------

// A model with every set of size `n` and identity mappings, all arrays 0.
RefModel smallModel(const RefEvaluator& ev, std::int32_t n)
{
    RefModel m;
    m.ssz.assign(static_cast<std::size_t>(ev.numSets()) + 1, n);
    for (std::int32_t s = 11; s <= 22; ++s) at(m.ssz, s) = at(ev.manifestSetSizes(), s - 1);
    m.maps.resize(ev.subsets().size() + 1);
    for (const auto& s : ev.subsets())
        for (std::int32_t p = 1; p <= at(m.ssz, s.small); ++p) at(m.maps, s.ssno).push_back(p);
    m.arrays.resize(ev.coefficients().size() + 1);
    for (const auto& c : ev.coefficients())
        at(m.arrays, c.csno).assign(static_cast<std::size_t>(ev.arraySize(m, c.csno)), 0.0f);
    return m;
}

TEST(RefEvaluatorArithmetic, ExactCases)
{
    const RefEvaluator& ev = evaluator();
    struct Case {
        const char* what;
        int routine;
        std::vector<std::pair<std::int32_t, float>> data;   // element 1 of each csno
        float zdzval, ndzval;
        std::int32_t csno;                                   // the result at offset `at`
        std::size_t at;
        float expected;
    };
    const float big = 1.0e8f;
    const Case cases[] = {
        {"RTO of VOA 3 over VOM 2", 68, {{27, 3.0f}, {36, 2.0f}}, 0.0f, 0.0f, 53, 0, 50.0f},
        {"RTO of 0 over 0 with zdzval 1", 68, {}, 1.0f, 0.0f, 53, 0, 0.0f},
        {"RTO of 3 over 0 with ndzval 0", 68, {{27, 3.0f}}, 1.0f, 0.0f, 53, 0, -100.0f},
        {"SUFFICIENCY over a zero denominator", 51, {}, 0.0f, 0.0f, 49, 0, 0.0f},
        {"NETAXES of VOM 1 less VOA 0", 23, {{36, 1.0f}}, 0.0f, 0.0f, 37, 0, 1.0f},
        {"GDPEXP(r,5) with no imports", 16, {}, 0.0f, 0.0f, 33, 4, -0.0f},
        {"PRIVEXP of a VPA of -0", 2, {{24, -0.0f}}, 0.0f, 0.0f, 25, 0, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RefModel m = smallModel(ev, 1);
        for (const auto& [csno, v] : k.data) at(m.arrays, csno)[0] = v;
        const RefOutcome o = ev.evaluate(k.routine, m, k.zdzval, k.ndzval);
        EXPECT_EQ(o.fault, "");
        const float got = at(m.arrays, k.csno)[k.at];
        EXPECT_TRUE(sameBits(got, k.expected)) << got;
    }

    // NETAXES over two commodities: T1 = (1 + 1e8) - 1e8 at g = 2 is 0,
    // where 1 + (1e8 - 1e8) would keep the 1.
    RefModel m = smallModel(ev, 2);
    m.arrays[36][0] = 1.0f;          // VOM(1,1)
    m.arrays[36][1] = big;           // VOM(2,1)
    m.arrays[27][1] = big;           // VOA(2,1)
    ev.evaluate(23, m, 0.0f, 0.0f);
    EXPECT_EQ(m.arrays[37][0], 0.0f);

    // ENDW's stage sum over -0 data: at t = 1 it is (+0 + -0) - -0 = +0,
    // at t = 2, beyond set 24, it has no term and is +0.
    m = smallModel(ev, 2);
    m.ssz[24] = 1;
    for (auto& a : m.arrays) std::fill(a.begin(), a.end(), -0.0f);
    std::fill(m.arrays[82].begin(), m.arrays[82].end(), 9.0f);
    const RefOutcome o = ev.evaluate(111, m, 0.0f, 0.0f);
    EXPECT_EQ(o.fault, "");
    for (float x : m.arrays[82]) EXPECT_TRUE(sameBits(x, 0.0f)) << x;
}

TEST(RefEvaluatorArithmetic, ZeroOverZeroErrorKeepsTheFirstCaseInLoopOrder)
{
    // OUTPUT_SHR loops g, r, j (j innermost), OUTPUT_PSHR j, r, g: with
    // zero denominators everywhere and OUTPUT zero but at j = 1, the first
    // zero over zero is at (j, r, g) = (2, 1, 1) and (1, 1, 2).
    const RefEvaluator& ev = evaluator();
    for (const auto& [routine, first] : {std::pair{119, std::vector<std::int32_t>{2, 1, 1}},
                                         std::pair{128, std::vector<std::int32_t>{1, 1, 2}}}) {
        RefModel m = smallModel(ev, 2);
        m.arrays[80][0] = 1.0f;   // OUTPUT(1,1,1)
        m.arrays[80][2] = 1.0f;   // OUTPUT(1,2,1)
        const RefOutcome o = ev.evaluate(routine, m, 0.0f, 5.0f);
        ASSERT_TRUE(o.zeroByZeroError);
        std::vector<std::int32_t> at;
        for (const auto& q : o.indices) at.push_back(q.value);
        EXPECT_EQ(at, first);
        EXPECT_EQ(o.nonzeroByZero, 2);
        EXPECT_EQ(o.zeroByZero, 0);
        const std::size_t written = routine == 119 ? 84 : 87;
        EXPECT_EQ(m.arrays[written][0], 5.0f);
        EXPECT_EQ(m.arrays[written][1], 1.0f);
    }
}

// ---- The routines against the evaluator ----------------------------------

struct Config {
    const char* name;
    unsigned seed;
    std::int32_t minSize, maxSize;   // the sets without a fixed size
    double zeros, negativeZeros, nans;
    float zdzval, ndzval;
    bool stageOverhang;              // set 23 longer than set 24
    bool patterns = false;           // the dividing formulas on patterns of ones (fillPattern)
};

void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

const Config kConfigs[] = {
    {"small", 1, 1, 2, 0.15, 0.05, 0.02, 0.25f, -3.0f, false},
    {"varied", 2, 0, 4, 0.25, 0.1, 0.03, 0.5f, 7.0f, false},
    {"dense", 3, 2, 4, 0.0, 0.0, 0.0, 0.0f, 0.0f, false},
    {"zeros", 4, 1, 3, 0.5, 0.2, 0.0, -0.0f, 2.0f, false},
    {"overhang", 5, 1, 3, 0.2, 0.05, 0.02, 1.0f, -1.0f, true},
    {"allzero", 6, 1, 2, 1.0, 0.0, 0.0, 0.75f, 0.0f, false},
    // Mostly zeros over sets of two or three: zero denominators in several
    // regions, so the first zero over zero depends on the loop order.
    {"sparse", 7, 2, 3, 0.8, 0.1, 0.0, 0.5f, 4.0f, false},
    {"patterns", 8, 2, 3, 0.0, 0.0, 0.0, 0.5f, 4.0f, false, true},
};

class OmbrelAgainstReference : public services::testing::RunFixture, public ::testing::WithParamInterface<Config> {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        const RefEvaluator& ev = evaluator();
        ASSERT_EQ(ev.formulas().size(), static_cast<std::size_t>(kFormulas));
        rng_.seed(GetParam().seed);
        chooseSizes(ev);
        if (GetParam().stageOverhang) {
            ASSERT_GT(m_.ssz[23], m_.ssz[24]);
        }

        std::vector<std::int32_t> sizes(m_.ssz.begin() + 1, m_.ssz.end());
        driver::testing::installShapeModel(ombrel::shapeTable(), sizes);
        blocks::pqincf() = {1, 0.0f};
        blocks::pqbas1().ispqprog = 1;
        statements::statementServices().zvatc2 = [](const statements::ArgumentText& a, std::string& text,
                                                     std::int32_t& len, ErrMsg&) {
            const std::string name = "e" + std::to_string(a.positions[0]);
            text = services::padded(name, 80);
            len = static_cast<std::int32_t>(name.size());
        };
        installMappings(ev);
        ErrMsg err;
        auto& r = tables::hsinc5();
        for (int c = 1; c <= ombrel::kNumCoefficients; ++c) ombrel::storage().ssal1c(c, r.mmnst, r.ssz, err);
        ASSERT_OK(err);
        m_.arrays.resize(ev.coefficients().size() + 1);
        for (const auto& c : ev.coefficients()) {
            ASSERT_EQ(ombrel::storage().real(c.csno).size(), ev.arraySize(m_, c.csno)) << "coefficient " << c.csno;
            at(m_.arrays, c.csno).resize(static_cast<std::size_t>(ev.arraySize(m_, c.csno)));
        }
        auto& h1 = tables::hsinc1();
        h1.zdzval = GetParam().zdzval;
        h1.ndzval = GetParam().ndzval;
        h1.echo1 = true;
        openStatements();
    }

    // Sizes: the fixed extents and the sets read at element 1 as the
    // manifest has them, the others at random; then each big set at least
    // as large as its subsets' small sets, so that every mapping is one to
    // one.  The overhang makes set 24 shorter than set 23, mapping 11 then
    // repeating positions.
    void chooseSizes(const RefEvaluator& ev)
    {
        const Config& c = GetParam();
        std::uniform_int_distribution<std::int32_t> size(c.minSize, c.maxSize);
        m_.ssz.assign(static_cast<std::size_t>(ev.numSets()) + 1, 0);
        for (std::int32_t s = 1; s <= ev.numSets(); ++s) {
            const std::int32_t given = at(ev.manifestSetSizes(), s - 1);
            const bool fixedExtent = s >= 11 && s <= 22;
            const bool firstElementOnly = s == 7 || s >= 39;
            at(m_.ssz, s) = fixedExtent ? given : firstElementOnly ? 1 : size(rng_);
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& ss : ev.subsets()) {
                auto& big = at(m_.ssz, ss.big);
                if (big < at(m_.ssz, ss.small)) {
                    big = at(m_.ssz, ss.small);
                    grew = true;
                }
            }
        }
        if (c.stageOverhang) {
            m_.ssz[23] = std::max(m_.ssz[23], 3);
            for (const auto& ss : ev.subsets())
                if (ss.small == 23) at(m_.ssz, ss.big) = std::max(at(m_.ssz, ss.big), m_.ssz[23]);
            m_.ssz[24] = m_.ssz[23] - 1;
        }
    }

    // Each subset maps its small set to distinct random positions of its
    // big set (repeating positions only where the big set is smaller).
    void installMappings(const RefEvaluator& ev)
    {
        ErrMsg err;
        const std::int32_t subsets = static_cast<std::int32_t>(ev.subsets().size());
        std::int32_t total = 1;
        for (const auto& ss : ev.subsets()) total += std::max(1, at(m_.ssz, ss.small));
        tables::allss("p", subsets, err);
        tables::allssm("p", total, err);
        ASSERT_OK(err);
        m_.maps.assign(static_cast<std::size_t>(subsets) + 1, {});
        auto& r = tables::hsinc5();
        std::int32_t next = 1;
        for (const auto& ss : ev.subsets()) {
            const std::int32_t small = at(m_.ssz, ss.small);
            const std::int32_t big = at(m_.ssz, ss.big);
            std::vector<std::int32_t> positions(static_cast<std::size_t>(big));
            std::iota(positions.begin(), positions.end(), 1);
            std::shuffle(positions.begin(), positions.end(), rng_);
            auto& map = at(m_.maps, ss.ssno);
            for (std::int32_t p = 0; p < small; ++p)
                map.push_back(p < big ? at(positions, p)
                                      : std::uniform_int_distribution<std::int32_t>(1, big)(rng_));
            r.ssltsn(ss.ssno) = ss.small;
            r.ssmpst(ss.ssno) = next;
            for (std::int32_t p = 0; p < small; ++p) tables::hsinc6().ssmp(next + p) = at(map, p);
            next += std::max(1, small);
        }
    }

    // One formula statement of one record, read again before each call.
    void openStatements()
    {
        tables::testing::StatementFileBuilder b;
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, 1);
        b.raw(body);
        const std::string path = tempPath("ombrel.axs");
        ASSERT_TRUE(b.write(path));
        unit_ = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                           services::FileForm::Unformatted);
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit_;
    }

    // Random values of mixed sizes, with zeros of both signs and NaNs.
    float draw()
    {
        const Config& c = GetParam();
        const double u = unit01_(rng_);
        if (u < c.zeros) return 0.0f;
        if (u < c.zeros + c.negativeZeros) return -0.0f;
        if (u < c.zeros + c.negativeZeros + c.nans) return std::numeric_limits<float>::quiet_NaN();
        static const float scales[] = {1.0f, 1.0f, 1.0f, 1.0e-4f, 1.0e8f};
        const float v = static_cast<float>(unit01_(rng_) * 2000.0 - 1000.0);
        return v * scales[std::uniform_int_distribution<int>(0, 4)(rng_)];
    }

    void fillBoth()
    {
        for (std::size_t c = 1; c < m_.arrays.size(); ++c) {
            auto& a = ombrel::storage().real(static_cast<std::int32_t>(c));
            for (std::size_t k = 0; k < m_.arrays[c].size(); ++k) m_.arrays[c][k] = a.data()[k] = draw();
        }
    }

    // "... operations was 3." on a line written since `from`, else 0.
    int countSaid(std::size_t from, const char* what) const
    {
        const std::regex re(std::string(what) + R"( operations was\s+(\d+))");
        for (std::size_t k = from; k < terminal().size(); ++k) {
            std::smatch mt;
            if (std::regex_search(terminal()[k], mt, re)) return std::stoi(mt[1]);
        }
        return 0;
    }

    bool saidSince(std::size_t from, const std::string& text) const
    {
        for (std::size_t k = from; k < terminal().size(); ++k)
            if (terminal()[k].find(text) != std::string::npos) return true;
        return false;
    }

    // The first element in which ombrel's storage and the reference model
    // differ in their bits, "" when every array is the same.
    std::string firstDifference() const
    {
        for (std::size_t c = 1; c < m_.arrays.size(); ++c) {
            const auto& a = ombrel::storage().real(static_cast<std::int32_t>(c));
            if (m_.arrays[c].empty() ||
                std::memcmp(a.data(), m_.arrays[c].data(), m_.arrays[c].size() * sizeof(float)) == 0)
                continue;
            for (std::size_t k = 0; k < m_.arrays[c].size(); ++k) {
                if (sameBits(a.data()[k], m_.arrays[c][k])) continue;
                std::ostringstream out;
                out.precision(9);
                out << "coefficient " << c << " element " << k << ": routine " << a.data()[k] << ", reference "
                    << m_.arrays[c][k];
                return out.str();
            }
        }
        return "";
    }

    // Calls the routine at the start of its records.
    ErrMsg call(int routine, char doSkip)
    {
        ErrMsg err;
        services::zvrew(unit_, err);
        EXPECT_OK(err);
        std::feclearexcept(FE_ALL_EXCEPT);
        clearOutput();
        kRoutines[routine - 1](unit_, doSkip, err);
        return err;
    }

    // Zeros everywhere, but ones in the dividend's array where its indices
    // d1 and d2 are both 1: every divisor is zero, and the first zero over
    // zero of the loops tells which of the two indices runs outside the
    // other.
    void fillPattern(int routine, std::size_t d1, std::size_t d2)
    {
        const RefEvaluator& ev = evaluator();
        for (std::size_t c = 1; c < m_.arrays.size(); ++c) std::fill(m_.arrays[c].begin(), m_.arrays[c].end(), 0.0f);
        const std::int32_t csno = dividend(routine);
        const auto& sets = at(ev.coefficients(), csno - 1).args;
        auto& a = at(m_.arrays, csno);
        for (std::size_t k = 0; k < a.size(); ++k) {
            std::vector<std::int64_t> index;
            std::int64_t rest = static_cast<std::int64_t>(k);
            for (std::int32_t set : sets) {
                index.push_back(rest % at(m_.ssz, set) + 1);
                rest /= at(m_.ssz, set);
            }
            a[k] = index[d1] == 1 && index[d2] == 1 ? 1.0f : 0.0f;
        }
        for (std::size_t c = 1; c < m_.arrays.size(); ++c) {
            auto& s = ombrel::storage().real(static_cast<std::int32_t>(c));
            std::copy(m_.arrays[c].begin(), m_.arrays[c].end(), s.data());
        }
    }

    // The array a dividing formula's dividend reads: all it reads but VOM
    // and TOTAL_DS, which make the divisors.
    static std::int32_t dividend(int routine)
    {
        for (std::int32_t csno : evaluator().reads(routine))
            if (csno != 36 && csno != 79) return csno;
        return 0;
    }

    void compare(int routine)
    {
        fillBoth();
        check(routine);
    }

    // The routine and the evaluator on the data in both.
    void check(int routine)
    {
        const RefEvaluator& ev = evaluator();
        const auto& f = at(ev.formulas(), routine - 1);
        SCOPED_TRACE(tag(routine) + ": " + f.text);

        // Skipped, it reads past its records and changes nothing.
        ErrMsg err = call(routine, 'n');
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(firstDifference(), "");

        err = call(routine, 'y');
        const RefOutcome want = ev.evaluate(routine, m_, GetParam().zdzval, GetParam().ndzval);
        ASSERT_EQ(want.fault, "");
        // On data of zeros alone every division is a zero over zero, so
        // each dividing routine shows its variant.
        if (GetParam().zeros == 1.0 && f.rule != DivisionRule::none) {
            EXPECT_TRUE(want.zeroByZero > 0 || want.zeroByZeroError);
        }
        // Every array, written or not, byte for byte.
        EXPECT_EQ(firstDifference(), "");

        // The statement context names the manifest's row.
        const auto& ctx = statements::aritherror();
        EXPECT_EQ(ctx.currentIGNO, f.ig);
        EXPECT_EQ(services::trimmed(ctx.currentAction), "formula for coefficient \"" + f.name + "\"");
        EXPECT_EQ(services::trimmed(ctx.currentAction2), "at line " + std::to_string(f.line) + " in the ZQD file");
        EXPECT_EQ(ctx.currentIGTP, "fm");

        if (want.zeroByZeroError) {
            EXPECT_TRUE(err.isError());
            EXPECT_TRUE(saidSince(0, "Division of zero by zero when this is not allowed.")) << terminalText();
            EXPECT_TRUE(saidSince(0, "(ERROR RETURN FROM ROUTINE: " + tag(routine) + ")")) << terminalText();
            EXPECT_FALSE(saidSince(0, "DIVIDED BY ZERO operations")) << terminalText();
            EXPECT_EQ(ctx.errorDivNo, 1);
            EXPECT_TRUE(sameBits(ctx.errorRVal1, want.numerator));
            EXPECT_TRUE(sameBits(ctx.errorRVal2, want.divisor));
            ASSERT_EQ(ctx.numActiveInd, static_cast<std::int32_t>(want.indices.size()));
            for (std::size_t k = 0; k < want.indices.size(); ++k) {
                EXPECT_EQ(services::trimmed(ctx.errorIndName[k]), want.indices[k].name);
                EXPECT_EQ(ctx.errorIndSetNo[k], want.indices[k].set);
                EXPECT_EQ(ctx.errorIndVal[k], want.indices[k].value) << "index " << want.indices[k].name;
            }
            ++errors_;
            return;
        }
        ASSERT_FALSE(err.isError()) << err.trimmed() << "\n" << terminalText();
        EXPECT_EQ(countSaid(0, "Number of ZERO DIVIDED BY ZERO"), want.zeroByZero) << terminalText();
        EXPECT_EQ(countSaid(0, "Number of NONZERO DIVIDED BY ZERO"), want.nonzeroByZero) << terminalText();
        zeroDivisions_ += want.zeroByZero + want.nonzeroByZero;

        // Called again at the end of its records, the routine fails reading
        // past them and names itself in the trace.
        clearOutput();
        ErrMsg again;
        kRoutines[routine - 1](unit_, 'y', again);
        EXPECT_TRUE(again.isError());
        EXPECT_TRUE(saidSince(0, "(ERROR RETURN FROM ROUTINE: " + tag(routine) + ")")) << terminalText();
    }

    RefModel m_;
    std::mt19937 rng_;
    std::uniform_real_distribution<double> unit01_{0.0, 1.0};
    int unit_ = 0;
    int errors_ = 0;
    int zeroDivisions_ = 0;
};

TEST_P(OmbrelAgainstReference, EveryRoutineEqualsTheReferenceBitForBit)
{
    if (GetParam().patterns) {
        for (const auto& f : evaluator().formulas()) {
            if (f.rule == DivisionRule::none) continue;
            const std::size_t rank = at(evaluator().coefficients(), dividend(f.routine) - 1).args.size();
            for (std::size_t d1 = 0; d1 < rank; ++d1)
                for (std::size_t d2 = d1 + 1; d2 < rank; ++d2) {
                    SCOPED_TRACE("ones where indices " + std::to_string(d1 + 1) + " and " + std::to_string(d2 + 1) +
                                 " are 1");
                    fillPattern(f.routine, d1, d2);
                    check(f.routine);
                    if (HasFatalFailure()) return;
                }
        }
        EXPECT_GT(errors_, 0);
        return;
    }
    // A few rounds of fresh data over the same sets and mappings.
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int k = 1; k <= kFormulas; ++k) {
            compare(k);
            if (HasFatalFailure()) return;
        }
    }
    // The data reached the division rules it was made for.
    const Config& c = GetParam();
    if (c.zeros > 0.0) {
        EXPECT_GT(zeroDivisions_ + errors_, 0);
    } else {
        EXPECT_EQ(zeroDivisions_ + errors_, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Configs, OmbrelAgainstReference, ::testing::ValuesIn(kConfigs),
                         [](const ::testing::TestParamInfo<Config>& i) { return std::string(i.param.name); });

}  // namespace
