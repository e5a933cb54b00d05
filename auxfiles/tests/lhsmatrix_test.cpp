// The first-step left-hand side formed from an Equations file and a closure
// on file, as the benchmarks take it: the endogenous columns kept in
// variable and component order and numbered again, the exogenous ones
// dropped; closures that do not fit the Equations file refused; the Matrix
// Market text.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/eqfile.hpp"
#include "auxfiles/modelid.hpp"
#include "auxfiles/pointerlists.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "auxfiles/tests/support/lhsmatrix.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;
using Entry = std::tuple<std::int32_t, std::int32_t, float>;   // row, column, value

// Three condensed variables p (2 components), x (1), y (2): five columns,
// three rows.
class LhsMatrixTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        writeEquations();
    }

    int openNew(const std::string& path)
    {
        const int unit = hat::openUnit(path, true, true);
        ErrMsg err;
        std::string type = "ha";
        harray::zvflwt("wr", unit, type, err);
        std::int32_t four = 4;
        harray::zvflnb("wr", unit, four, err);
        EXPECT_FALSE(err.isError()) << err.text();
        return unit;
    }

    void writeEquations()
    {
        // In no particular order, as the run collects them.
        std::vector<float> value{7, 1, 4, 3, 6, 2, 8, 5};
        std::vector<std::int32_t> row{3, 1, 1, 2, 3, 3, 1, 2}, column{5, 1, 3, 2, 4, 1, 5, 3};
        std::vector<std::int32_t> rowWork(4), pointers(6);
        EquationsMatrix m{3, 5, 8, value, row, column, rowWork, pointers};
        services::zvbas1().programeqfilewritetype = "ha";
        const int unit = openNew(equations_);
        ErrMsg err;
        std::int32_t written = 0;
        pqoreq(unit, {3, names_, components_}, m, {"KORVANE ", 1, services::padded("test", 60)}, written, err);
        hat::closeUnit(unit);
        ASSERT_FALSE(err.isError()) << err.text();
    }

    // An Environment file: the endogenous components of each variable
    // (counts, and the components of the partly endogenous ones) and
    // the exogenous rest.
    void writeClosure(const std::vector<std::string>& names, const std::vector<std::int32_t>& counts,
                      const std::vector<std::int32_t>& list)
    {
        const int unit = openNew(closure_);
        ErrMsg err;
        wmodel(unit, "ha", "KORVANE ", 1, services::padded("test", 60), err);
        std::vector<std::string> padded;
        for (const auto& n : names) padded.push_back(services::padded(n, 15));
        wrvars(unit, "ha", 'c', padded, 3, components_, err);
        std::vector<std::int32_t> exoCounts, exoList;
        for (std::size_t v = 0; v < 3; ++v) exoCounts.push_back(components_[v] - counts[v]);
        // Only y is partly endogenous in these closures.
        if (counts[2] == 1) exoList = {list[0] == 1 ? 2 : 1};
        wrptr(unit, "OREX", "ha", "Exogenous", 3, exoCounts, static_cast<std::int32_t>(exoList.size()), exoList, err);
        wrptr(unit, "ORND", "ha", "Endogenous", 3, counts, static_cast<std::int32_t>(list.size()), list, err);
        hat::closeUnit(unit);
        ASSERT_FALSE(err.isError()) << err.text();
    }

    static std::vector<Entry> entries(const auxfiles::testing::LhsMatrix& m)
    {
        std::vector<Entry> e;
        for (std::size_t k = 0; k < m.value.size(); ++k) e.emplace_back(m.row[k], m.column[k], m.value[k]);
        return e;
    }

    std::string equations_ = tempPath("first.eq4"), closure_ = tempPath("first.en4");
    std::vector<std::string> names_{services::padded("p", 15), services::padded("x", 15), services::padded("y", 15)};
    std::vector<std::int32_t> components_{2, 1, 2};
};

TEST_F(LhsMatrixTest, KeepsTheEndogenousColumnsInOrderNumberedAgain)
{
    // p endogenous, x exogenous, y's second component endogenous.
    writeClosure({"p", "x", "y"}, {2, 0, 1}, {2});
    auxfiles::testing::LhsMatrix m;
    std::string why;
    ASSERT_TRUE(auxfiles::testing::equationsLhs(equations_, closure_, m, why)) << why;
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.columns, 3);
    // In column order, as the run factorises it.
    EXPECT_TRUE(std::is_sorted(m.column.begin(), m.column.end()));
    std::vector<Entry> got = entries(m);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<Entry>{{1, 1, 1.0f}, {1, 3, 8.0f}, {2, 2, 3.0f}, {3, 1, 2.0f}, {3, 3, 7.0f}}));
}

TEST_F(LhsMatrixTest, RefusesClosuresThatDoNotFitAndDamagedFiles)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::int32_t> counts, list;
        std::string reason;   // the start of why
    };
    const std::vector<Case> cases = {
        {"another variable", {"p", "q", "y"}, {2, 0, 1}, {2}, closure_ + ": variable 2 is q, on the Equations file x"},
        {"more columns than rows", {"p", "x", "y"}, {2, 0, 2}, {}, "the closure leaves 4 endogenous columns for 3 rows"},
        // Row 2 holds only p(2) and x.
        {"an empty row", {"p", "x", "y"}, {1, 0, 2}, {1}, "the left-hand side has a row or column without entries"},
    };
    for (const Case& c : cases) {
        writeClosure(c.names, c.counts, c.list);
        auxfiles::testing::LhsMatrix m;
        std::string why;
        EXPECT_FALSE(auxfiles::testing::equationsLhs(equations_, closure_, m, why)) << c.what;
        EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << c.what << ": " << why;
    }
    auxfiles::testing::LhsMatrix m;
    std::string why;
    EXPECT_FALSE(auxfiles::testing::equationsLhs(tempPath("none.eq4"), closure_, m, why));
    EXPECT_EQ(why, "cannot open the Equations file " + tempPath("none.eq4"));
    // The closure file given for the Equations file: no matrix headers.
    EXPECT_FALSE(auxfiles::testing::equationsLhs(closure_, closure_, m, why));
    EXPECT_EQ(why, closure_ + ": no header NONZ, not an Equations file");
    // An Equations file cut short anywhere is refused, never half read.
    const hat::Bytes whole = hat::readFile(equations_);
    for (std::size_t keep = 16; keep < whole.size(); keep += 16) {
        const std::string cut = tempPath("cut.eq4");
        hat::writeFile(cut, hat::Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        EXPECT_FALSE(auxfiles::testing::equationsLhs(cut, closure_, m, why)) << keep;
        EXPECT_EQ(why.substr(0, cut.size()), cut) << keep << ": " << why;
    }
}

TEST_F(LhsMatrixTest, MatrixMarketTextGivesTheValuesBackExactly)
{
    auxfiles::testing::LhsMatrix m{2, 2, {0.1f, -3.0e-7f, 2.0f}, {1, 2, 2}, {1, 1, 2}};
    const std::string path = tempPath("m.mtx");
    std::string why;
    ASSERT_TRUE(auxfiles::testing::writeMatrixMarket(path, m, why)) << why;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "%%MatrixMarket matrix coordinate real general\n2 2 3\n1 1 0.100000001\n2 1 -3.00000011e-07\n2 2 2\n");
    std::istringstream back(text.str());
    std::string line;
    std::getline(back, line);
    std::getline(back, line);
    for (std::size_t k = 0; k < 3; ++k) {
        std::int32_t i = 0, j = 0;
        float v = 0;
        back >> i >> j >> v;
        EXPECT_EQ(v, m.value[k]);
    }
    EXPECT_FALSE(auxfiles::testing::writeMatrixMarket(tempPath("no/such/folder/m.mtx"), m, why));
    EXPECT_EQ(why, "cannot create " + tempPath("no/such/folder/m.mtx"));
}

}  // namespace
