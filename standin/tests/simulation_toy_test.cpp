// The simulation toy has a known solution (standin/README.md, "The
// simulation toy's solution"): its equations, as the manifest's submatrices
// and "sf" descriptions state them, evaluated on the toy's data, must make
// that solution the only one under its closure.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/colsort.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/pqpf1.hpp"
#include "linear/generated.hpp"
#include "linear/controls.hpp"
#include "linear/lhs.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/rhs.hpp"
#include "linear/rhssolve.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "linear/pqmnz.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"
#include "tables/statementrecords.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"
#include "standin/tests/support/sfrecords.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

using Matrix = std::vector<std::vector<double>>;

// The toy's data (dyadic, so every sum below is exact): VOM already sums
// to 1 over the regions, so SHR, its share, equals it.
const double kVom[2][3] = {{0.25, 0.25, 0.5}, {0.5, 0.25, 0.25}};
const double kPrice[2] = {2.0, 3.0};

// STK, toy-simu's factor of E_x: PRICE in the first pass (its first-pass
// formula), then as the updates from p_y leave it.
std::array<double, 2> gStk = {kPrice[0], kPrice[1]};

// Values of a coefficient at 1-based indices (first argument first).
double coefficientValue(const std::string& name, const std::vector<std::int32_t>& at)
{
    if (name == "PRICE") return kPrice[at[0] - 1];
    if (name == "STK") return gStk[static_cast<std::size_t>(at[0] - 1)];
    if (name == "VOM" || name == "SHR") return kVom[at[0] - 1][at[1] - 1];
    ADD_FAILURE() << "no data for " << name;
    return 0.0;
}

// The 1-based component of an object over sets of the given sizes, its
// first argument fastest.
std::int32_t component(const std::vector<std::int32_t>& at, const std::vector<std::int32_t>& sizes)
{
    std::int32_t c = 0;
    for (std::size_t k = at.size(); k-- > 0;) c = c * sizes[k] + (at[k] - 1);
    return c + 1;
}

struct Layout {
    std::vector<std::int32_t> setSize;            // by set number - 1
    std::map<std::int32_t, std::int32_t> column;  // condensed variable -> first column (0-based)
    std::map<std::int32_t, std::int32_t> row;     // condensed equation -> first row (0-based)
    std::int32_t columns = 0, rows = 0;

    std::vector<std::int32_t> sizes(const std::vector<std::int32_t>& sets) const
    {
        std::vector<std::int32_t> out;
        for (auto s : sets) out.push_back(setSize[static_cast<std::size_t>(s - 1)]);
        return out;
    }
    static std::int32_t product(const std::vector<std::int32_t>& sizes)
    {
        std::int32_t n = 1;
        for (auto s : sizes) n *= s;
        return n;
    }
};

Layout layoutOf(const Manifest& m)
{
    Layout l;
    for (const auto& s : m.sets) l.setSize.push_back(s.size);
    for (const auto& v : m.variables)
        if (v.status == 'c') {
            l.column[v.vcno] = l.columns;
            l.columns += Layout::product(l.sizes(v.args));
        }
    for (const auto& e : m.equations)
        if (e.status == 'c') {
            l.row[e.eqno] = l.rows;
            l.rows += Layout::product(l.sizes(e.args));
        }
    return l;
}

// Adds a simple submatrix as its description record states it: the loop
// nest runs the row indices, then the inner ones, the last-listed fastest;
// the row counts up by one per step of the row indices.
void addSimple(const Manifest& m, const Layout& l, const SubmatrixRow& b, const SimpleRow& f, Matrix& a)
{
    const tables::SimpleSubmatrixRecord r = simpleSubmatrixRecordOf(m, f);
    const std::vector<std::int32_t> sizes = l.sizes(r.indexSets);
    const VariableRow& v = m.variables[static_cast<std::size_t>(r.variable - 1)];
    const std::vector<std::int32_t> vsizes = l.sizes(v.args);
    const double sign = r.sign == '-' ? -1.0 : 1.0;
    std::vector<std::int32_t> loop(sizes.size(), 1);
    std::int32_t row = 0;
    const auto nrow = static_cast<std::size_t>(r.nrow);
    auto pick = [&](const std::vector<std::int32_t>& positions) {
        std::vector<std::int32_t> at;
        for (auto p : positions) at.push_back(p > 0 ? loop[static_cast<std::size_t>(p - 1)] : -p);
        return at;
    };
    bool more = true;
    while (more) {
        if (std::all_of(loop.begin() + static_cast<std::ptrdiff_t>(nrow), loop.end(), [](auto x) { return x == 1; }))
            ++row;
        const double value =
            r.kind == "cf"
                ? coefficientValue(m.coefficients[static_cast<std::size_t>(b.arrays[0] - 1)].name,
                                   pick(r.coefficientPositions))
                : std::stod(r.constant.substr(0, static_cast<std::size_t>(r.constantLength)));
        const std::int32_t col = l.column.at(v.vcno) + component(pick(r.variablePositions), vsizes) - 1;
        a[static_cast<std::size_t>(l.row.at(b.equation) + row - 1)][static_cast<std::size_t>(col)] += sign * value;
        // Next step of the odometer, the last index fastest.
        more = false;
        for (std::size_t k = loop.size(); k-- > 0;) {
            if (++loop[k] <= sizes[k]) {
                more = true;
                break;
            }
            loop[k] = 1;
        }
    }
}

// Solves a x = b by elimination with partial pivoting; false when singular.
bool solve(Matrix a, std::vector<double> b, std::vector<double>& x)
{
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t p = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        if (std::fabs(a[p][k]) < 1e-12) return false;
        std::swap(a[k], a[p]);
        std::swap(b[k], b[p]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const double f = a[i][k] / a[k][k];
            for (std::size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    x.assign(n, 0.0);
    for (std::size_t k = n; k-- > 0;) {
        double s = b[k];
        for (std::size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
        x[k] = s / a[k][k];
    }
    return true;
}

// The condensed system of the toy (8 rows, 10 columns) from its submatrices.
Matrix toyMatrix(const Manifest& m, const Layout& l)
{
    Matrix a(8, std::vector<double>(10, 0.0));
    for (const auto& b : m.submatrices) {
        if (!b.simple) {
            // The one routine, E_Y_PX, is passed SHR: E_y(c) takes
            // SHR(c,r) on p_x(c,r), as the equation's label says.
            EXPECT_EQ(b.tag, "E_Y_PX");
            EXPECT_EQ(m.coefficients[static_cast<std::size_t>(b.arrays.at(0) - 1)].name, "SHR");
            for (std::int32_t c = 1; c <= 2; ++c)
                for (std::int32_t r = 1; r <= 3; ++r)
                    a[static_cast<std::size_t>(l.row.at(b.equation) + c - 1)]
                     [static_cast<std::size_t>(l.column.at(b.variable) + component({c, r}, {2, 3}) - 1)] +=
                        coefficientValue("SHR", {c, r});
            continue;
        }
        for (const auto& f : m.simple)
            if (f.subm == b.subm) addSimple(m, l, b, f, a);
    }

    return a;
}

// Both toys, with toy-simu's STK at its first-pass value (PRICE) and as one
// update leaves it: E_x and E_y give (factor(c) - 1) p_y(c) = a_y(c), so
// toy-simu's Johansen solution is toy-sim's, and its next step's left-hand
// side differs from the first.
TEST(SimulationToy, StatedSolutionIsTheOnlyOne)
{
    struct Case {
        const char* manifest;
        std::array<double, 2> stk;
        std::vector<double> px, py;
    };
    const std::vector<Case> cases = {
        {"toy-sim", {2.0, 3.0}, {2, 6, 2, 6, 2, 6}, {1, 2}},
        {"toy-simu", {2.0, 3.0}, {2, 6, 2, 6, 2, 6}, {1, 2}},
        // STK (2.02, 3.06) after p_y = (1, 2): p_y = a_y / (STK - 1), p_x = STK p_y.
        {"toy-simu", {2.02, 3.06}, {2.02 / 1.02, 3.06 * 4 / 2.06, 2.02 / 1.02, 3.06 * 4 / 2.06, 2.02 / 1.02,
                                     3.06 * 4 / 2.06}, {1 / 1.02, 4 / 2.06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.manifest) + " STK " + std::to_string(c.stk[0]));
        gStk = c.stk;
        Manifest m;
        ErrMsg err;
        loadManifest(std::string(ZV_MANIFEST_DIR) + "/" + c.manifest, m, err);
        ASSERT_OK(err);
        const Layout l = layoutOf(m);
        // p_x (6), p_y (2), a_y (2) against E_x (6) and E_y (2).
        ASSERT_EQ(l.columns, 10);
        ASSERT_EQ(l.rows, 8);
        // E_x's factor: PRICE in toy-sim, STK in toy-simu.
        const SubmatrixRow& ex = m.submatrices.at(1);
        EXPECT_EQ(m.coefficients[static_cast<std::size_t>(ex.arrays.at(0) - 1)].name,
                  std::string(c.manifest) == "toy-sim" ? "PRICE" : "STK");
        const Matrix a = toyMatrix(m, l);

        // The closure: a_y exogenous, shocked by (1, 4).
        const std::vector<double> ay = {1, 4};
        std::vector<double> x = c.px;
        x.insert(x.end(), c.py.begin(), c.py.end());
        x.insert(x.end(), ay.begin(), ay.end());
        for (std::size_t i = 0; i < a.size(); ++i) {
            double residual = 0.0;
            for (std::size_t j = 0; j < x.size(); ++j) residual += a[i][j] * x[j];
            EXPECT_NEAR(residual, 0.0, 1e-12) << "row " << i + 1;
        }
        // p_x and p_y endogenous: their block is nonsingular, so the shock
        // gives that solution and no other.
        Matrix endogenous(8, std::vector<double>(8));
        std::vector<double> rhs(8, 0.0);
        for (std::size_t i = 0; i < 8; ++i) {
            for (std::size_t j = 0; j < 8; ++j) endogenous[i][j] = a[i][j];
            for (std::size_t j = 8; j < 10; ++j) rhs[i] -= a[i][j] * x[j];
        }
        std::vector<double> solution;
        ASSERT_TRUE(solve(endogenous, rhs, solution));
        for (std::size_t j = 0; j < 8; ++j) EXPECT_NEAR(solution[j], x[j], 1e-12) << "column " << j + 1;

        // f_z is not in the system: the backsolve of E_z gives it (= p_x).
        const EquationRow& ez = m.equations[2];
        EXPECT_EQ(ez.status, 'b');
        EXPECT_EQ(m.variables[static_cast<std::size_t>(ez.backsolved - 1)].name, "f_z");
    }
    gStk = {kPrice[0], kPrice[1]};
}

// The toy's equations collected as a pass collects them: its routine
// submatrix row by row through pqanz2, its simple ones from their "sf"
// records through pqcsm2, a_y shocked by (1, 4) and p_x, p_y endogenous.
// The nonzeros are the endogenous block of the toy's matrix and the
// right-hand side is its exogenous columns times the shocks.
class SimulationToyAssembly : public services::testing::RunFixture {
protected:
    static constexpr float kShock[2] = {1.0f, 4.0f};

    // Collects the toy's equations into the nonzero arrays: with direct
    // formation the endogenous block with the right-hand side in CUMCOL,
    // without it the complete matrix (all ten columns).
    void collect(const Manifest& m, const Layout& l, bool direct, std::int32_t& lhs, std::int32_t& rhs)
    {
        ErrMsg err;
        const float* shock = kShock;
        tables::Hsinc5& sim = tables::hsinc5();
        ASSERT_TRUE(sim.ssz.allocate({static_cast<std::int64_t>(l.setSize.size())}, 0));
        for (std::size_t k = 0; k < l.setSize.size(); ++k) sim.ssz(static_cast<std::int32_t>(k + 1)) = l.setSize[k];
        ASSERT_TRUE(sim.shenv.allocate({10, 1}, 'n'));
        ASSERT_TRUE(sim.lhsmap.allocate({10}, 0));
        ASSERT_TRUE(sim.xshock.allocate({10}, 0.0f));
        ASSERT_TRUE(sim.xshoc2.allocate({10}, 0.0f));
        ASSERT_TRUE(sim.xshoc3.allocate({10}, 0.0f));
        ASSERT_TRUE(sim.cumcol.allocate({8, 1}, 0.0f));
        ASSERT_TRUE(sim.mstsol.allocate({8, 1, 1}, 0.0f));
        ASSERT_TRUE(sim.newterr.allocate({8}, 0.0f));
        for (std::int32_t c = 1; c <= 8; ++c) sim.lhsmap(c) = c;
        for (std::int32_t c = 9; c <= 10; ++c) {
            sim.shenv(c, 1) = 's';
            sim.xshock(c) = shock[c - 9];
        }
        linear::allmnz2("p", 100, 100, 100, err);
        ASSERT_OK(err);
        linear::pqmnz().eqnz = 0;

        // The "sf" records in statement order on a file of their own.
        const int unit = attachFile(tempPath("toy.sf"), services::FileStatus::New, services::FileAction::ReadWrite,
                                    services::FileForm::Unformatted);
        ASSERT_NE(unit, 0);
        ASSERT_TRUE(standin::testing::writeSimpleSubmatrixRecords(unit, m, err)) << err.trimmed();
        services::IoStatus st;
        ASSERT_TRUE(services::unitFile(unit)->rewind(st));

        linear::AssemblyContext cx;
        cx.direct = direct;
        lhs = 0;
        rhs = 0;
        for (const auto& b : m.submatrices) {
            const std::int32_t rowbf = l.row.at(b.equation);
            const std::int32_t colbf = l.column.at(b.variable);
            if (!b.simple) {
                // E_Y_PX as its generated routine would: row c takes SHR(c, r)
                // on p_x(c, r).
                for (std::int32_t c = 1; c <= 2; ++c) {
                    std::vector<float> ent;
                    std::vector<std::int32_t> icn;
                    for (std::int32_t r = 1; r <= 3; ++r) {
                        ent.push_back(static_cast<float>(coefficientValue("SHR", {c, r})));
                        icn.push_back(component({c, r}, {2, 3}));
                    }
                    std::int32_t count = 3;
                    linear::pqanz2(cx, count, c, ent, icn, rowbf, colbf, lhs, rhs, false, err);
                    ASSERT_OK(err);
                }
                continue;
            }
            for (const auto& f : m.simple) {
                if (f.subm != b.subm) continue;
                // The coefficient of kind "cf" over its argument sets.
                std::vector<float> values;
                linear::CoefficientValues coef;
                if (f.kind == "cf") {
                    const CoefficientRow& c = m.coefficients[static_cast<std::size_t>(b.arrays.at(0) - 1)];
                    const std::vector<std::int32_t> sizes = l.sizes(c.args);
                    std::vector<std::int32_t> at(sizes.size(), 1);
                    for (std::int32_t k = 0; k < Layout::product(sizes); ++k) {
                        std::int32_t rest = k;
                        for (std::size_t d = 0; d < sizes.size(); ++d) {
                            at[d] = rest % sizes[d] + 1;
                            rest /= sizes[d];
                        }
                        values.push_back(static_cast<float>(coefficientValue(c.name, at)));
                    }
                    coef.values = values.data();
                    for (std::size_t d = 0; d < sizes.size(); ++d) coef.extents[d] = sizes[d];
                }
                linear::pqcsm2(cx, "pq", true, unit, ' ', rowbf, colbf, true, coef, false, false, 0, err);
                ASSERT_OK(err);
            }
        }
    }
};

TEST_F(SimulationToyAssembly, CollectorsGiveTheToysSystem)
{
    startRun();
    enterTempDir();
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m, err);
    ASSERT_OK(err);
    const Layout l = layoutOf(m);
    ASSERT_EQ(l.columns, 10);
    const Matrix a = toyMatrix(m, l);
    std::int32_t lhs = 0, rhs = 0;
    collect(m, l, true, lhs, rhs);
    ASSERT_FALSE(HasFatalFailure());
    const float* shock = kShock;
    const tables::Hsinc5& sim = tables::hsinc5();

    Matrix got(8, std::vector<double>(8, 0.0));
    const linear::Pqmnz& z = linear::pqmnz();
    for (std::int32_t k = 1; k <= z.eqnz; ++k)
        got[static_cast<std::size_t>(z.eqrow(k) - 1)][static_cast<std::size_t>(z.eqcol(k) - 1)] += z.eqcoef(k);
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ(got[i][j], a[i][j]) << "row " << i + 1 << ", column " << j + 1;
        const double b = a[i][8] * shock[0] + a[i][9] * shock[1];
        EXPECT_EQ(sim.cumcol(static_cast<std::int32_t>(i + 1), 1), static_cast<float>(b)) << "row " << i + 1;
    }
    EXPECT_EQ(lhs, 6);
    EXPECT_EQ(rhs, 0);
}

// The whole pass on the toy: its complete matrix collected through pqanz2
// and pqcsm2 and sorted by column, the right-hand side formed from the
// shocked columns, the left-hand side formed from the endogenous ones,
// factorised with MA48 and solved with refinement and equation checks.
// The solution is the toy's stated one (p_x = 2, 6, 2, 6, 2, 6 and
// p_y = 1, 2 for a_y shocked by 1 and 4) and the dense solution of the
// collected system; every equation holds, so no warning is given.
TEST_F(SimulationToyAssembly, PassSolvesToTheToysSolution)
{
    startRun();
    enterTempDir();
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m, err);
    ASSERT_OK(err);
    const Layout l = layoutOf(m);
    ASSERT_EQ(l.columns, 10);
    ASSERT_EQ(l.rows, 8);
    tables::Hsinc1& h = tables::hsinc1();
    h.totrow = 8;
    h.totcol = 10;
    std::int32_t lhs = 0, rhs = 0;
    collect(m, l, false, lhs, rhs);
    ASSERT_FALSE(HasFatalFailure());
    linear::Pqmnz& z = linear::pqmnz();
    tables::Hsinc5& sim = tables::hsinc5();
    // Every nonzero of the toy's matrix, the exogenous columns' included.
    const Matrix toy = toyMatrix(m, l);
    std::int32_t all = 0, endogenousOnly = 0;
    for (const auto& row : toy)
        for (std::size_t j = 0; j < row.size(); ++j)
            if (row[j] != 0.0) {
                ++all;
                if (j < 8) ++endogenousOnly;
            }
    EXPECT_EQ(z.eqnz, all);

    // Sorted by column as the organiser sorts a complete matrix.
    ASSERT_TRUE(sim.colptr.allocate({11}, 0));
    auxfiles::mc20a<float>(10, z.eqnz, {z.eqcoef.data(), static_cast<std::size_t>(z.eqnz)},
                           {z.eqrow.data(), static_cast<std::size_t>(z.eqnz)},
                           {sim.colptr.data(), static_cast<std::size_t>(sim.colptr.size())},
                           {z.eqcol.data(), static_cast<std::size_t>(z.eqnz)}, 0);
    sim.colptr(11) = z.eqnz + 1;

    // The right-hand side: a_y (columns 9 and 10) times its shocks.
    linear::pqstrh(kShock, 2, 8, 10, 1, 1, err);
    ASSERT_OK(err);

    // p_x (6) and p_y (2) wholly endogenous, a_y (2) exogenous.
    ASSERT_TRUE(h.cvcncp.allocate({3}, 0));
    ASSERT_TRUE(h.endcmp.allocate({3}, 0));
    const std::int32_t ncp[3] = {6, 2, 2}, endogenous[3] = {6, 2, 0};
    for (std::int32_t v = 1; v <= 3; ++v) {
        h.cvcncp(v) = ncp[v - 1];
        h.endcmp(v) = endogenous[v - 1];
    }
    h.numcvc = 3;
    ASSERT_TRUE(h.cvcnam.allocate({3}, services::blanks(15)));
    ASSERT_TRUE(h.cvctp.allocate({3}, 'p'));
    sim.mmncol = 10;
    ASSERT_TRUE(sim.endlst.allocate({1}, 0));
    blocks::closureListLengths().tndlst = 0;
    ASSERT_TRUE(sim.iww.allocate({9 * 8}, 0));
    std::int32_t nz = 0;
    linear::xqflhm("pq", nz, err);
    ASSERT_OK(err);
    ASSERT_EQ(nz, endogenousOnly);

    // The left-hand side as formed, and the dense solution of A x = -b.
    Matrix lhsDense(8, std::vector<double>(8, 0.0));
    for (std::int32_t k = 1; k <= nz; ++k)
        lhsDense[static_cast<std::size_t>(z.eqrow(k) - 1)][static_cast<std::size_t>(z.eqcol(k) - 1)] += z.eqcoef(k);
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 8; ++j) EXPECT_EQ(lhsDense[i][j], toy[i][j]) << "row " << i + 1 << ", column " << j + 1;
        const double b = toy[i][8] * kShock[0] + toy[i][9] * kShock[1];
        EXPECT_EQ(sim.cumcol(static_cast<std::int32_t>(i + 1), 1), static_cast<float>(b)) << "row " << i + 1;
    }
    std::vector<double> minusB(8);
    for (std::int32_t i = 1; i <= 8; ++i) minusB[static_cast<std::size_t>(i - 1)] = -sim.cumcol(i, 1);
    std::vector<double> dense;
    ASSERT_TRUE(solve(lhsDense, minusB, dense));

    // MA48 factors of the left-hand side.
    const std::int32_t la = 20 * nz + 200;
    std::vector<float> a(static_cast<std::size_t>(la), 0.0f);
    std::vector<std::int32_t> irn(static_cast<std::size_t>(la), 0), jcn(static_cast<std::size_t>(la), 0);
    for (std::int32_t k = 1; k <= nz; ++k) {
        a[static_cast<std::size_t>(k - 1)] = z.eqcoef(k);
        irn[static_cast<std::size_t>(k - 1)] = z.eqrow(k);
        jcn[static_cast<std::size_t>(k - 1)] = z.eqcol(k);
    }
    linear::Ma48Cntl cntl;
    linear::Ma48Icntl icntl;
    linear::Ma48Info info;
    std::array<float, 3> error{};
    linear::ma48i(cntl, icntl);
    std::vector<std::int32_t> keep(8 + 8 * 8 + 10, 0), iw(6 * 8 + 3 * 8, 0), iwb(4 * 8, 0);
    std::vector<float> w(8, 0.0f);
    float rinfo = 0.0f;
    linear::ma48a(8, 8, nz, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
    ASSERT_EQ(info(1), 0);
    linear::ma48b(8, 8, nz, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, w.data(), iwb.data(),
                  info, rinfo);
    ASSERT_EQ(info(1), 0);

    // The solve with refinement and equation checks on.
    blocks::pqpf1()(11) = 0;
    blocks::pqpf1()(15) = 1;
    blocks::pqpf1()(16) = 1;
    modelaccess::StorageProcedures procedures;
    procedures.zveqn1 = [](std::int32_t row, std::string& text, std::int32_t& length, ErrMsg&) {
        const std::string name = "E_toy(" + std::to_string(row) + ")";
        services::assign(text, name);
        length = static_cast<std::int32_t>(name.size());
    };
    modelaccess::setStorageProcedures(procedures);
    std::vector<float> work[6];
    for (auto& v : work) v.assign(8, 0.0f);
    std::vector<double> itrfdr(8, 0.0);
    std::vector<std::int32_t> iww(9 * 8, 0);
    const linear::LhsStore store{8, 1, 1, 0, a.data(), la, irn.data(), la, jcn.data(), la, la, keep.data(), 1, 0};
    linear::Pqs3cArgs args;
    args.mmnrow = 8;
    args.totrow = 8;
    args.cumcol = sim.cumcol.data();
    args.solve = {&store,
                  {work[0], work[1], work[2], work[3], itrfdr, work[4], iww, work[5]},
                  {&cntl, &icntl, &info, &error}};
    linear::pqs3c(args, err);
    modelaccess::setStorageProcedures({});
    ASSERT_OK(err);
    EXPECT_FALSE(terminalHas("Warning")) << terminalText();

    const double stated[8] = {2, 6, 2, 6, 2, 6, 1, 2};
    for (std::int32_t j = 1; j <= 8; ++j) {
        const double x = sim.cumcol(j, 1);
        EXPECT_NEAR(x, stated[j - 1], 1e-5) << "column " << j;
        EXPECT_NEAR(x, dense[static_cast<std::size_t>(j - 1)], 1e-5) << "column " << j;
    }
}

}  // namespace
