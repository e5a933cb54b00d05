// The simulation toy has a known solution (standin/README.md, "The
// simulation toy's solution"): its equations, as the manifest's submatrices
// and "sf" descriptions state them, evaluated on the toy's data, must make
// that solution the only one under its closure.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "standin/manifest.hpp"
#include "standin/writer.hpp"

namespace {

using services::ErrMsg;
using namespace standin;

using Matrix = std::vector<std::vector<double>>;

// The toy's data (dyadic, so every sum below is exact): VOM already sums
// to 1 over the regions, so SHR, its share, equals it.
const double kVom[2][3] = {{0.25, 0.25, 0.5}, {0.5, 0.25, 0.25}};
const double kPrice[2] = {2.0, 3.0};

// Values of a coefficient at 1-based indices (first argument first).
double coefficientValue(const std::string& name, const std::vector<std::int32_t>& at)
{
    if (name == "PRICE") return kPrice[at[0] - 1];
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

TEST(SimulationToy, StatedSolutionIsTheOnlyOne)
{
    Manifest m;
    ErrMsg err;
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/toy-sim", m, err);
    ASSERT_OK(err);
    const Layout l = layoutOf(m);
    // p_x (6), p_y (2), a_y (2) against E_x (6) and E_y (2).
    ASSERT_EQ(l.columns, 10);
    ASSERT_EQ(l.rows, 8);
    Matrix a(8, std::vector<double>(10, 0.0));
    for (const auto& b : m.submatrices) {
        if (!b.simple) {
            // The one routine, E_Y_PX, is passed SHR: E_y(c) takes
            // SHR(c,r) on p_x(c,r), as the equation's label says.
            ASSERT_EQ(b.tag, "E_Y_PX");
            ASSERT_EQ(m.coefficients[static_cast<std::size_t>(b.arrays.at(0) - 1)].name, "SHR");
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

    // The closure: a_y exogenous, shocked by (1, 4); the solution the
    // README states.
    const std::vector<double> px = {2, 6, 2, 6, 2, 6}, py = {1, 2}, ay = {1, 4};
    std::vector<double> x = px;
    x.insert(x.end(), py.begin(), py.end());
    x.insert(x.end(), ay.begin(), ay.end());
    for (std::size_t i = 0; i < a.size(); ++i) {
        double residual = 0.0;
        for (std::size_t j = 0; j < x.size(); ++j) residual += a[i][j] * x[j];
        EXPECT_EQ(residual, 0.0) << "row " << i + 1;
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

}  // namespace
