// The solves of a pass, their refinement and the equation checks, on MA48
// and MA28 factors of generated matrices, checked against the dense oracle.
#include "linear/rhssolve.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqpf1.hpp"
#include "blocks/xqwens.hpp"
#include "linear/codes.hpp"
#include "linear/ma28.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/refine.hpp"
#include "linear/residuals.hpp"
#include "linear/tests/support/oracle.hpp"
#include "linear/tests/support/sparse_cases.hpp"
#include "manref/zvmanref.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace linear {
namespace {

using testing::Generator;
using testing::Triplets;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i - 1); }

// Factors of one matrix in the nonzero arrays, as the one-pass driver
// leaves them, with the work vectors of the solves.
struct Factorised {
    std::int32_t n = 0;
    std::vector<float> eqcoef;
    std::vector<std::int32_t> eqrow, eqcol, keep;
    LhsStore lhs;
    std::vector<float> rhs, itrefy, itrefr, itrfar, simrw, acc;
    std::vector<double> itrfdr;
    std::vector<std::int32_t> iww;
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    Ma48Info info;
    std::array<float, 3> error{};

    SolveWork work()
    {
        return {rhs, itrefy, itrefr, itrfar, itrfdr, simrw, iww, acc};
    }
    SolveContext context() { return {&lhs, work(), {&cntl, &icntl, &info, &error}}; }
};

void sizeWork(Factorised& f)
{
    const auto n = static_cast<std::size_t>(f.n);
    for (auto* v : {&f.rhs, &f.itrefy, &f.itrefr, &f.itrfar, &f.simrw, &f.acc}) v->assign(n, 0.0f);
    f.itrfdr.assign(n, 0.0);
    f.iww.assign(9 * n, 0);
    ma48i(f.cntl, f.icntl);
}

// MA48 factors of t (or of its transpose, as the driver decomposes it when
// asked); the matrix stays at the front of the factor arrays.
void factorise48(const Triplets& t, bool transpose, Factorised& f)
{
    f.n = t.n;
    const std::int32_t la = 20 * t.ne() + 20 * t.n + 100;
    f.eqcoef.assign(static_cast<std::size_t>(la), 0.0f);
    f.eqrow.assign(static_cast<std::size_t>(la), 0);
    f.eqcol.assign(static_cast<std::size_t>(la), 0);
    std::copy(t.val.begin(), t.val.end(), f.eqcoef.begin());
    std::copy((transpose ? t.col : t.row).begin(), (transpose ? t.col : t.row).end(), f.eqrow.begin());
    std::copy((transpose ? t.row : t.col).begin(), (transpose ? t.row : t.col).end(), f.eqcol.begin());
    f.keep.assign(static_cast<std::size_t>(t.m + 8 * t.n + 10), 0);
    sizeWork(f);
    std::vector<std::int32_t> iw(static_cast<std::size_t>(6 * t.m + 3 * t.n), 0);
    float rinfo = 0.0f;
    ma48a(t.n, t.n, t.ne(), 1, la, f.eqcoef.data(), f.eqrow.data(), f.eqcol.data(), f.keep.data(), f.cntl, f.icntl,
          iw.data(), f.info, rinfo);
    ASSERT_EQ(f.info(1), 0);
    std::vector<float> w(static_cast<std::size_t>(t.n), 0.0f);
    std::vector<std::int32_t> iwb(static_cast<std::size_t>(4 * t.n), 0);
    ma48b(t.n, t.n, t.ne(), 1, la, f.eqcoef.data(), f.eqrow.data(), f.eqcol.data(), f.keep.data(), f.cntl, f.icntl, w.data(),
          iwb.data(), f.info, rinfo);
    ASSERT_EQ(f.info(1), 0);
    f.lhs = LhsStore{t.n, 1, 1, 0, f.eqcoef.data(), la, f.eqrow.data(), la, f.eqcol.data(), la, la, f.keep.data(), 1,
                     transpose ? 1 : 0};
}

// MA28 factors at the fronts, the unfactorised triplets at the ends.
void factorise28(const Triplets& t, Factorised& f)
{
    f.n = t.n;
    const std::int32_t nz = t.ne();
    const std::int32_t licn = 20 * nz + 20 * t.n + 100, lirn = 10 * nz + 100;
    const std::int32_t mmnz1 = licn + nz, mmnz = lirn + nz;
    f.eqcoef.assign(static_cast<std::size_t>(mmnz1), 0.0f);
    f.eqcol.assign(static_cast<std::size_t>(mmnz1), 0);
    f.eqrow.assign(static_cast<std::size_t>(mmnz), 0);
    std::copy(t.val.begin(), t.val.end(), f.eqcoef.begin());
    std::copy(t.row.begin(), t.row.end(), f.eqrow.begin());
    std::copy(t.col.begin(), t.col.end(), f.eqcol.begin());
    std::copy(t.val.begin(), t.val.end(), f.eqcoef.begin() + licn);
    std::copy(t.col.begin(), t.col.end(), f.eqcol.begin() + licn);
    std::copy(t.row.begin(), t.row.end(), f.eqrow.begin() + lirn);
    f.keep.assign(static_cast<std::size_t>(5 * t.n), 0);
    sizeWork(f);
    bdma28();
    bdma30();
    bdmc23();
    std::vector<std::int32_t> iw(static_cast<std::size_t>(8 * t.n), 0);
    std::vector<float> w(static_cast<std::size_t>(t.n), 0.0f);
    std::int32_t iflag = 0;
    services::ErrMsg err;
    ma28ax(t.n, nz, f.eqcoef.data(), licn, f.eqrow.data(), lirn, f.eqcol.data(), 0.1f, f.keep.data(), iw.data(),
           w.data(), iflag, err);
    ASSERT_EQ(iflag, 0);
    ASSERT_OK(err);
    f.lhs = LhsStore{t.n, licn + 1, lirn + 1, nz, f.eqcoef.data(), mmnz1, f.eqrow.data(), mmnz, f.eqcol.data(), mmnz1,
                     std::min(mmnz, mmnz1), f.keep.data(), 0, 0};
}

// Solution of A x = -b by the dense oracle.
std::vector<double> oracle(const Triplets& t, const float* b)
{
    std::vector<double> x(static_cast<std::size_t>(t.n));
    for (std::int32_t i = 0; i < t.n; ++i) x[static_cast<std::size_t>(i)] = -static_cast<double>(b[i]);
    EXPECT_TRUE(testing::denseSolveDouble(t.n, testing::toDense(t), x));
    return x;
}

double relativeError(const std::vector<double>& want, const float* got)
{
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        num = std::max(num, std::fabs(want[i] - static_cast<double>(got[i])));
        den = std::max(den, std::fabs(want[i]));
    }
    return num / std::max(den, 1e-30);
}

class RhsSolveTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        manref::zvmanref().use_zvmanref = false;
        modelaccess::StorageProcedures p;
        p.zveqn1 = [](std::int32_t row, std::string& text, std::int32_t& length, services::ErrMsg&) {
            const std::string name = "E_row(" + std::to_string(row) + ")";
            services::assign(text, name);
            length = static_cast<std::int32_t>(name.size());
        };
        modelaccess::setStorageProcedures(p);
        blocks::pqpf1()(11) = 0;
    }
    void TearDown() override
    {
        modelaccess::setStorageProcedures({});
        RunFixture::TearDown();
    }

    // n scalar condensed variables, all endogenous, of the given types.
    static void scalarVariables(const std::string& types)
    {
        auto& t1 = tables::hsinc1();
        const auto n = static_cast<std::int64_t>(types.size());
        t1.numcvc = static_cast<std::int32_t>(n);
        ASSERT_TRUE(t1.cvcnam.allocate({n}, services::blanks(15)));
        ASSERT_TRUE(t1.cvcnin.allocate({n}, 0));
        ASSERT_TRUE(t1.cvcstn.allocate({1}, 0));
        ASSERT_TRUE(t1.cvcncp.allocate({n}, 1));
        ASSERT_TRUE(t1.endcmp.allocate({n}, 1));
        ASSERT_TRUE(t1.cvctp.allocate({n}, 'p'));
        for (std::int64_t v = 1; v <= n; ++v) {
            services::assign(t1.cvcnam(v), "v" + std::to_string(v));
            t1.cvctp(v) = types[static_cast<std::size_t>(v - 1)];
        }
    }

    static std::int32_t warningCount()
    {
        std::int32_t c = 0;
        services::zvwrn("hm", c);
        return c;
    }

    // One right-hand-side set of `columns` columns, leading dimension ld.
    static std::vector<float> columnsOf(const Triplets& t, std::int32_t columns, std::int32_t ld, std::uint64_t seed)
    {
        Generator g(seed);
        std::vector<float> b(static_cast<std::size_t>(ld) * static_cast<std::size_t>(columns), 0.0f);
        for (std::int32_t k = 0; k < columns; ++k)
            for (std::int32_t i = 0; i < t.n; ++i) b[static_cast<std::size_t>(k * ld + i)] = g.value();
        return b;
    }
};

// Scaled and unscaled solves agree with the dense oracle and with each
// other, with MA48 and MA28, for every column of the set.
TEST_F(RhsSolveTest, ScaledAndUnscaledSolvesAgreeWithTheOracle)
{
    Generator g(11);
    const Triplets t = g.cge(3, 4);
    scalarVariables(std::string(static_cast<std::size_t>(t.n), 'c'));
    const std::int32_t ld = t.n + 3;
    const std::vector<float> b0 = columnsOf(t, 3, ld, 5);

    // Scale factors: powers of two, so the scaled matrix is exact.
    std::vector<float> rscal(static_cast<std::size_t>(t.n)), cscal(static_cast<std::size_t>(t.n));
    for (std::int32_t i = 0; i < t.n; ++i) {
        rscal[static_cast<std::size_t>(i)] = std::ldexp(1.0f, i % 5 - 2);
        cscal[static_cast<std::size_t>(i)] = std::ldexp(1.0f, 1 - i % 3);
    }
    Triplets scaled = t;
    for (std::size_t k = 0; k < scaled.val.size(); ++k)
        scaled.val[k] *= rscal[at(scaled.row[k])] * cscal[at(scaled.col[k])];

    for (int use48 : {1, 0}) {
        std::vector<std::vector<float>> results;
        for (int scaleq : {0, 1}) {
            SCOPED_TRACE("use48 " + std::to_string(use48) + " scaleq " + std::to_string(scaleq));
            Factorised f;
            if (use48) factorise48(scaleq ? scaled : t, false, f);
            else factorise28(scaleq ? scaled : t, f);
            std::vector<float> b = b0;
            Pqs3cArgs a;
            a.mmnrow = ld;
            a.totrow = t.n;
            a.cumcol = b.data();
            a.nsubto = 2;
            a.mmsbt = 2;
            a.scaleq = scaleq;
            a.rscal = rscal;
            a.cscal = cscal;
            a.solve = f.context();
            services::ErrMsg err;
            pqs3c(a, err);
            EXPECT_FALSE(err.isError()) << err.text() << terminalText();
            for (std::int32_t k = 0; k < 3; ++k)
                EXPECT_LT(relativeError(oracle(t, b0.data() + k * ld), b.data() + k * ld), 1e-4) << "column " << k + 1;
            // Rows beyond TOTROW are not touched.
            EXPECT_EQ(b[static_cast<std::size_t>(t.n)], 0.0f);
            results.push_back(b);
        }
        for (std::size_t i = 0; i < results[0].size(); ++i)
            EXPECT_NEAR(results[0][i], results[1][i], 1e-4f * (1.0f + std::fabs(results[0][i])));
    }
}

// Columns, labels, the multi-step slices and the processor-time lines.
TEST_F(RhsSolveTest, ColumnsSlicesAndTimeLines)
{
    Generator g(3);
    const Triplets t = g.cge(2, 3);
    scalarVariables(std::string(static_cast<std::size_t>(t.n), 'c'));
    struct Case {
        std::int32_t pass, kmstsl, nmstsl, nsubto;
        int slices;   // sets solved
        bool columnLines, totalLine;
    };
    const std::vector<Case> cases = {
        {1, 1, 1, 0, 1, true, false},  {1, 1, 3, 2, 3, false, true}, {1, 1, 2, 1, 2, false, true},
        {2, 1, 3, 0, 1, true, false},  {1, 2, 3, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pass " + std::to_string(c.pass) + " kmstsl " + std::to_string(c.kmstsl) + " nmstsl " +
                     std::to_string(c.nmstsl) + " nsubto " + std::to_string(c.nsubto));
        clearOutput();
        Factorised f;
        factorise48(t, false, f);
        blocks::pqpf1()(11) = 1;
        const std::int32_t ld = t.n;
        std::vector<float> cum = columnsOf(t, c.nsubto + 1, ld, 8);
        const std::int32_t mbncol = t.n + 1, mmsbt = c.nsubto;
        std::vector<float> mst = columnsOf(t, (mmsbt + 1) * 3, mbncol, 9);
        const std::vector<float> cum0 = cum, mst0 = mst;
        Pqs3cArgs a;
        a.mmnrow = ld;
        a.totrow = t.n;
        a.cumcol = cum.data();
        a.pass = c.pass;
        a.kmstsl = c.kmstsl;
        a.nmstsl = c.nmstsl;
        a.mbncol = mbncol;
        a.mstsol = mst.data();
        a.nsubto = c.nsubto;
        a.mmsbt = mmsbt;
        a.solve = f.context();
        services::ErrMsg err;
        pqs3c(a, err);
        EXPECT_FALSE(err.isError()) << err.text();
        EXPECT_TRUE(terminalHas(" (Cumulative solution obtained.)"));
        EXPECT_EQ(terminalHas(" (Second cumulative solution obtained.)"), c.slices >= 2);
        EXPECT_EQ(terminalHas(" (Third cumulative solution obtained.)"), c.slices >= 3);
        EXPECT_EQ(terminalHas(" [CPU time for MA48C/MA28I is"), c.columnLines) << terminalText();
        EXPECT_EQ(terminalHas(" [CPU time for solution accuracy check is"), c.columnLines);
        EXPECT_EQ(terminalHas(" [CPU time for solving all RH sides is"), c.totalLine);
        const std::int64_t slice = static_cast<std::int64_t>(mbncol) * (mmsbt + 1);
        for (int s = 2; s <= 3; ++s) {
            const float* got = mst.data() + (s - 1) * slice;
            if (s <= c.slices) {
                for (std::int32_t k = 0; k <= c.nsubto; ++k)
                    EXPECT_LT(relativeError(oracle(t, mst0.data() + (s - 1) * slice + k * mbncol), got + k * mbncol), 1e-4);
            } else {
                EXPECT_TRUE(std::equal(got, got + slice, mst0.data() + (s - 1) * slice)) << "slice " << s << " untouched";
            }
        }
    }
}

// With refinement and equation warnings off each column still gets its own
// first solve; with warnings off there is no check and no time line for it.
TEST_F(RhsSolveTest, RefinementAndWarningsOff)
{
    Generator g(41);
    const Triplets t = g.cge(2, 4);
    scalarVariables(std::string(static_cast<std::size_t>(t.n), 'c'));
    blocks::pqpf1()(11) = 1;
    blocks::pqpf1()(15) = 0;
    blocks::pqpf1()(16) = 0;
    for (int use48 : {1, 0}) {
        SCOPED_TRACE(use48);
        Factorised f;
        if (use48) factorise48(t, false, f);
        else factorise28(t, f);
        std::vector<float> b = columnsOf(t, 1, t.n, 21);
        const std::vector<float> b0 = b;
        Pqs3cArgs a;
        a.mmnrow = t.n;
        a.totrow = t.n;
        a.cumcol = b.data();
        a.solve = f.context();
        clearOutput();
        services::ErrMsg err;
        pqs3c(a, err);
        EXPECT_OK(err);
        EXPECT_LT(relativeError(oracle(t, b0.data()), b.data()), 1e-4);
        EXPECT_EQ(ma28blocks().noiter, 0);
        EXPECT_TRUE(terminalHas(" [CPU time for MA48C/MA28I is"));
        EXPECT_FALSE(terminalHas("solution accuracy check"));
    }
}

// The residual rule: how a new (sum, largest) pair against the last one
// counts, and that the count passing 1 ends the refinement.
TEST(RefinementRule, FailuresToDecrease)
{
    struct Row {
        double sum, max, sum0, max0;
        std::int32_t nbadIn, nbadOut;
    };
    const std::vector<Row> rows = {
        {1.0, 1.0, 2.0, 2.0, 0, 0},   // both fell
        {1.0, 2.0, 2.0, 2.0, 0, 0},   // sum fell, largest equal: excused
        {2.0, 1.0, 2.0, 2.0, 0, 0},   // largest fell, sum equal: excused
        {2.0, 2.0, 2.0, 2.0, 0, 2},   // neither fell
        {3.0, 1.0, 2.0, 2.0, 0, 1},   // sum rose, largest fell
        {1.0, 3.0, 2.0, 2.0, 1, 2},   // largest rose, sum fell: a second failure
        {3.0, 3.0, 2.0, 2.0, 1, 3},
    };
    for (const Row& r : rows) EXPECT_EQ(nbadAfter(r.nbadIn, r.sum, r.max, r.sum0, r.max0), r.nbadOut);
}

// A system whose first solve is exact: one residual, no correction taken.
// A real system: at most MAXIT corrections.
TEST_F(RhsSolveTest, RefinementStopsOnAZeroResidualAndAtTheLimit)
{
    Triplets d;
    d.m = d.n = 3;
    d.add(1, 1, 2.0f);
    d.add(2, 2, 4.0f);
    d.add(3, 3, 0.5f);
    scalarVariables("ccc");
    for (int use48 : {1, 0}) {
        Factorised f;
        if (use48) factorise48(d, false, f);
        else factorise28(d, f);
        std::vector<float> x = {2.0f, 8.0f, 1.0f};
        std::copy(x.begin(), x.end(), f.rhs.begin());
        M4828iArgs m;
        m.caller = "pqhs";
        m.lhs = &f.lhs;
        m.work = f.work();
        m.x = x;
        m.label = "Cumulative solution";
        m.refine = 1;
        m.ma48 = {&f.cntl, &f.icntl, &f.info, &f.error};
        services::ErrMsg err;
        m4828i(m, err);
        EXPECT_OK(err);
        EXPECT_EQ(ma28blocks().noiter, 0);
        EXPECT_EQ(x, (std::vector<float>{1.0f, 2.0f, 2.0f}));
    }

    Generator g(17);
    const Triplets t = g.badlyScaled(40, 3.0, 3);
    scalarVariables(std::string(40, 'c'));
    Factorised f;
    factorise48(t, false, f);
    f.icntl(9) = 2;
    std::vector<float> x(40);
    Generator gb(2);
    for (float& v : x) v = gb.value();
    std::copy(x.begin(), x.end(), f.rhs.begin());
    M4828iArgs m;
    m.caller = "pqhs";
    m.lhs = &f.lhs;
    m.work = f.work();
    m.x = x;
    m.label = "Cumulative solution";
    m.refine = 1;
    m.ma48 = {&f.cntl, &f.icntl, &f.info, &f.error};
    services::ErrMsg err;
    m4828i(m, err);
    EXPECT_FALSE(err.isError());
    EXPECT_EQ(ma28blocks().maxit, 2);
    EXPECT_LE(ma28blocks().noiter, 2);
}

// Refinement against a matrix that differs from the factorised one by a
// factor: with 3A the residuals grow at once and the iterate is refused, X
// staying the first solution; with A/2 they fall every time and MAXIT
// corrections are accepted.
TEST_F(RhsSolveTest, RefusedIterateAndTheCorrectionLimit)
{
    Generator g(5);
    const Triplets t = g.cge(2, 3);
    scalarVariables(std::string(static_cast<std::size_t>(t.n), 'c'));
    std::vector<float> b0(static_cast<std::size_t>(t.n));
    Generator gb(6);
    for (float& v : b0) v = gb.value();
    const std::vector<double> first = oracle(t, b0.data());   // solves A x = -b0
    for (float factor : {3.0f, 0.5f}) {
        SCOPED_TRACE(factor);
        Factorised f;
        factorise28(t, f);
        for (std::int32_t k = 0; k < f.lhs.nz; ++k) f.eqcoef[at(f.lhs.valueStart + k)] *= factor;
        std::vector<float> x(b0.size());
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = f.rhs[i] = -b0[i];
        M4828iArgs m;
        m.caller = "pqhs";
        m.lhs = &f.lhs;
        m.work = f.work();
        m.x = x;
        m.label = "Cumulative solution";
        m.refine = 1;
        services::ErrMsg err;
        m4828i(m, err);
        EXPECT_FALSE(err.isError());
        const std::int32_t maxit = ma28blocks().maxit;
        EXPECT_EQ(ma28blocks().noiter, factor > 1.0f ? 0 : maxit);
        // 3A: the first solve; A/2: nearly twice it (the fixed point 2 x).
        const double scale = factor > 1.0f ? 1.0 : 2.0 - std::ldexp(1.0, -maxit);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], scale * first[i], 1e-4 * (1.0 + std::fabs(first[i])));
    }
}

// The accuracy warnings: the figures lost, the type and size thresholds,
// the 10-line limit and the switches that lift them.
TEST_F(RhsSolveTest, AccuracyWarningsThresholdsAndLimit)
{
    // v1 p 0.1 (warned), v2 p 0.09 (too small), v3 c 5 (warned), v4 c 4.9
    // (too small), v5 p, figs 2.9 (not enough), v6 x (other type).
    scalarVariables("ppccpx");
    const std::vector<float> x = {0.1f, 0.09f, 5.0f, 4.9f, 1.0f, 1.0f};
    const std::vector<float> largest = {100.5f, 1000.0f, 5001.0f, 5000.0f, 794.0f, 1.0e6f};
    services::ErrMsg err;
    refinementWarnings("Cumulative solution", x, largest, err);
    EXPECT_EQ(services::trimmed(err.text()), "W-Iterative refinement accuracy warnings");
    EXPECT_TRUE(terminalHas(" ITERATIVE REFINEMENT ACCURACY WARNINGS")) << terminalText();
    EXPECT_TRUE(terminalHas("  v1. Result:0.10000000, One candidate:100.50000 [Lose 3 figs.]")) << terminalText();
    EXPECT_TRUE(terminalHas("  v3. Result:5.0000000, One candidate:5001.0000 [Lose 3 figs.]")) << terminalText();
    for (const char* absent : {"  v2.", "  v4.", "  v5.", "  v6."}) EXPECT_FALSE(terminalHas(absent)) << absent;
    EXPECT_TRUE(terminalHas(" [End of iterative refinement accuracy warnings for Cumulative solution]"));
    EXPECT_EQ(warningCount(), 2);

    // Debug switch 29: every type and size.
    clearOutput();
    services::pqdebg()(kDebugWarnEveryType) = 1;
    err.clear();
    refinementWarnings("Cumulative solution", x, largest, err);
    for (const char* present : {"  v2.", "  v4.", "  v6."}) EXPECT_TRUE(terminalHas(present)) << present;
    EXPECT_FALSE(terminalHas("  v5."));
    services::pqdebg()(kDebugWarnEveryType) = 0;

    // 12 warnings: 10 lines and the suppression line; all 12 under switch 42.
    for (int all : {0, 1}) {
        SCOPED_TRACE(all);
        scalarVariables(std::string(12, 'p'));
        services::pqdebg()(kDebugEveryWarning) = all;
        clearOutput();
        std::int32_t zero = 0;
        services::zvwrn("st", zero);
        const std::vector<float> xs(12, 1.0f), big(12, 2000.0f);
        err.clear();
        refinementWarnings("Subtotal number 1", xs, big, err);
        EXPECT_TRUE(terminalHas("  v10. Result:"));
        EXPECT_EQ(terminalHas("  v11. Result:"), all == 1);
        EXPECT_EQ(terminalHas(" (%% Another 2 iterative refinement accurace warnings"), all == 0) << terminalText();
        EXPECT_EQ(warningCount(), all ? 12 : 10);
    }

    // The variable table must cover the solution.
    scalarVariables("pp");
    err.clear();
    refinementWarnings("Cumulative solution", x, largest, err);
    EXPECT_EQ(services::trimmed(err.text()), "E-numTested/N mismatch");
}

// Residual checks: a one-row system where the sum s of the equation's terms
// sits on each boundary of the rules, and just below it.
TEST_F(RhsSolveTest, ResidualRulesAtTheirBoundaries)
{
    struct Case {
        float boundary;
        bool at;        // on the boundary, else 2 % below it
        float ratio;    // |r| / s
        bool warned;
    };
    const std::vector<Case> cases = {
        {1.0f, true, 0.05f, true},     {1.0f, false, 0.05f, false},     // 1/50 at 1.0, 1/10 below
        {0.01f, true, 0.15f, true},    {0.01f, false, 0.15f, false},    // 1/10 at 0.01, 1/5 below
        {1.0e-5f, true, 0.25f, true},  {1.0e-5f, false, 0.9f, false},   // 1/5 at 1E-5, not judged below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.boundary) + (c.at ? " at" : " below"));
        // One term t = a x with a = 1 and the right-hand side b: s = b + t,
        // r = b - t, both as the check forms them in single precision.
        const float s = c.at ? c.boundary : c.boundary * 0.98f;
        const float t = s * (1.0f - c.ratio) / 2.0f;
        float b = s - t;
        while (b + t < s) b = std::nextafter(b, 1.0f);
        while (b + t > s) b = std::nextafter(b, 0.0f);
        if (c.at) ASSERT_EQ(b + t, c.boundary);
        else ASSERT_LT(b + t, c.boundary);
        std::vector<float> coef = {1.0f};
        std::vector<std::int32_t> row = {1}, col = {1};
        LhsStore lhs{1, 1, 1, 1, coef.data(), 1, row.data(), 1, col.data(), 1, 1, nullptr, 0, 0};
        std::vector<float> rhs = {b}, x = {t}, r(1), far(1), simrw(1);
        std::vector<double> fdr(1);
        std::vector<std::int32_t> iww(9);
        ResidualCheck check{&lhs, 1, "Cumulative solution", rhs, x, r, fdr, far, simrw, iww, 0};
        const std::int32_t before = blocks::xqwens().count;
        clearOutput();
        services::ErrMsg err;
        xqrsid(check, err);
        EXPECT_EQ(blocks::xqwens().count - before, c.warned ? 1 : 0);
        EXPECT_EQ(terminalHas(" %%WARNING. Equation E_row(1) is not satisfied very accurately."), c.warned) << terminalText();
    }
}

// Eleven failing equations: ten warnings, one suppression line, the label
// once; mode 0 prints and counts nothing.
TEST_F(RhsSolveTest, ElevenFailingEquations)
{
    const std::int32_t n = 11;
    std::vector<float> coef(n, 1.0f);
    std::vector<std::int32_t> row(n), col(n);
    for (std::int32_t i = 0; i < n; ++i) row[static_cast<std::size_t>(i)] = col[static_cast<std::size_t>(i)] = i + 1;
    LhsStore lhs{n, 1, 1, n, coef.data(), n, row.data(), n, col.data(), n, n, nullptr, 0, 0};
    std::vector<float> rhs(n, 1.0f), x(n, 2.0f), r(n), far(n), simrw(n);
    std::vector<double> fdr(n);
    std::vector<std::int32_t> iww(9 * n);
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ResidualCheck check{&lhs, mode, "Subtotal number 3", rhs, x, r, fdr, far, simrw, iww, 0};
        blocks::xqwens().count = 5;
        std::int32_t zero = 0;
        services::zvwrn("st", zero);
        clearOutput();
        services::ErrMsg err;
        xqrsid(check, err);
        EXPECT_EQ(r, std::vector<float>(n, -1.0f));
        if (mode == 0) {
            EXPECT_TRUE(terminal().empty());
            EXPECT_EQ(blocks::xqwens().count, 5);
            EXPECT_OK(err);
            continue;
        }
        EXPECT_EQ(services::trimmed(err.text()), "W-One equation is not satisfied very accurately");
        EXPECT_EQ(blocks::xqwens().count, 16);
        EXPECT_EQ(warningCount(), 10);
        const std::string text = terminalText();
        EXPECT_EQ(std::count_if(terminal().begin(), terminal().end(),
                                [](const std::string& l) { return l.find("Subtotal number 3") != std::string::npos; }),
                  1)
            << text;
        EXPECT_TRUE(terminalHas(" %%WARNING. Equation E_row(10) is not satisfied very accurately."));
        EXPECT_FALSE(terminalHas("E_row(11)"));
        EXPECT_TRUE(terminalHas(" (Sum of its terms is -1.0000000 while")) << text;
        EXPECT_TRUE(terminalHas(" sum of their absolute values is 3.0000000.)")) << text;
        EXPECT_TRUE(terminalHas(" (%% Another 1 such warnings for this RHS have been suppressed.)")) << text;
        EXPECT_TRUE(terminalHas("[See Section 12.6.1 of ZKD-3.]"));
    }
}

// The three places A is read from give the same residuals.
TEST_F(RhsSolveTest, ThreeOrientationsGiveEqualResiduals)
{
    Generator g(23);
    const Triplets t = g.cge(3, 3);
    std::vector<float> x(static_cast<std::size_t>(t.n)), b(static_cast<std::size_t>(t.n));
    Generator gx(4);
    for (float& v : x) v = gx.value();
    for (float& v : b) v = gx.value();
    std::vector<std::vector<float>> residuals;
    auto residualOf = [&](Factorised& f) {
        ResidualCheck c{&f.lhs, 0, "Cumulative solution", b, x, f.itrefr, f.itrfdr, f.itrfar, f.simrw, f.iww, 0};
        services::ErrMsg err;
        xqrsid(c, err);
        EXPECT_OK(err);
        residuals.push_back(f.itrefr);
    };
    Factorised plain, transposed, ma28;
    factorise48(t, false, plain);
    residualOf(plain);
    factorise48(t, true, transposed);
    residualOf(transposed);
    factorise28(t, ma28);
    residualOf(ma28);
    for (std::size_t i = 0; i < x.size(); ++i) {
        double want = b[i];
        for (std::size_t k = 0; k < t.val.size(); ++k)
            if (at(t.row[k]) == i) want -= static_cast<double>(t.val[k]) * x[at(t.col[k])];
        for (std::size_t o = 0; o < residuals.size(); ++o)
            EXPECT_FLOAT_EQ(residuals[o][i], static_cast<float>(want)) << "orientation " << o << " row " << i + 1;
    }
}

// The check on the unscaled problem divides each entry by its own row and
// column factors, leaves the stored matrix bit for bit as it was, and
// reports each column under its own label.
TEST_F(RhsSolveTest, UnscaledCheckKeepsTheMatrixAndEachColumnsLabel)
{
    Generator g(31);
    const Triplets t = g.cge(2, 3);
    scalarVariables(std::string(static_cast<std::size_t>(t.n), 'c'));
    std::vector<float> rscal(static_cast<std::size_t>(t.n)), cscal(static_cast<std::size_t>(t.n));
    for (std::int32_t i = 0; i < t.n; ++i) {
        rscal[static_cast<std::size_t>(i)] = 0.3f + 0.1f * static_cast<float>(i % 4);
        cscal[static_cast<std::size_t>(i)] = 1.7f - 0.2f * static_cast<float>(i % 3);
    }
    Triplets scaled = t;
    for (std::size_t k = 0; k < scaled.val.size(); ++k)
        scaled.val[k] *= rscal[at(scaled.row[k])] * cscal[at(scaled.col[k])];
    for (int use48 : {1, 0}) {
        SCOPED_TRACE(use48);
        Factorised f;
        if (use48) factorise48(scaled, false, f);
        else factorise28(scaled, f);
        const std::vector<float> stored = f.eqcoef;
        // The MA28 copy altered after factorising: every equation fails its
        // check, in both problems.
        if (!use48)
            for (std::int32_t k = 0; k < f.lhs.nz; ++k) f.eqcoef[at(f.lhs.valueStart + k)] *= 3.0f;
        const std::vector<float> before = f.eqcoef;
        services::pqdebg()(kDebugRefinementStats) = 1;
        const std::int32_t ld = t.n;
        std::vector<float> cum = columnsOf(t, 2, ld, 12);
        Pqs3cArgs a;
        a.mmnrow = ld;
        a.totrow = t.n;
        a.cumcol = cum.data();
        a.nsubto = 1;
        a.mmsbt = 1;
        a.scaleq = 1;
        a.rscal = rscal;
        a.cscal = cscal;
        a.solve = f.context();
        clearOutput();
        services::ErrMsg err;
        pqs3c(a, err);
        EXPECT_FALSE(err.isError()) << err.text();
        EXPECT_EQ(std::memcmp(before.data(), f.eqcoef.data(), before.size() * sizeof(float)), 0);
        EXPECT_TRUE(terminalHas(" [Above relates to scaled problem, below to original.]"));
        EXPECT_TRUE(terminalHas(" Max (absolute) residual is"));
        if (!use48) {
            // After the second "Above relates" line the label is the
            // subtotal's, never "Cumulative solution" again.
            const auto& lines = terminal();
            auto has = [](const std::string& piece) {
                return [piece](const std::string& l) { return l.find(piece) != std::string::npos; };
            };
            const auto first = std::find_if(lines.begin(), lines.end(), has("[Above relates to scaled problem"));
            ASSERT_NE(first, lines.end()) << terminalText();
            const auto second = std::find_if(first + 1, lines.end(), has("[Above relates to scaled problem"));
            ASSERT_NE(second, lines.end()) << terminalText();
            const auto label = std::find_if(second, lines.end(), [](const std::string& l) {
                return l.find("Subtotal number 1") != std::string::npos || l.find("Cumulative solution") != std::string::npos;
            });
            ASSERT_NE(label, lines.end());
            EXPECT_NE(label->find("Subtotal number 1"), std::string::npos) << *label;
        }
        (void)stored;
        services::pqdebg()(kDebugRefinementStats) = 0;
    }
}

}  // namespace
}  // namespace linear
