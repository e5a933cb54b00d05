#include "linear/reports.hpp"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linear/codes.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"
#include "linear/ma48solve.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace linear {
namespace {

class Ma48ReportTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // A log file in use ("b": terminal and log) on a fresh unit.
    int openLog(int width = 132)
    {
        const int unit = openTextUnit("run" + std::to_string(++logs_) + ".log", width);
        services::ErrMsg err;
        services::zvslog(1, unit, "b", err);
        EXPECT_OK(err);
        return unit;
    }
    // Whether the lines start with `pieces` in this order (an empty piece:
    // an empty line).
    static bool inOrder(const services::testing::Lines& lines, const std::vector<std::string>& pieces)
    {
        auto at = lines.begin();
        for (const std::string& p : pieces) {
            at = std::find_if(at, lines.end(),
                              [&](const std::string& l) { return p.empty() ? l.empty() : l.starts_with(p); });
            if (at == lines.end()) return false;
            ++at;
        }
        return true;
    }
    static std::string joined(const services::testing::Lines& lines)
    {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }

private:
    int logs_ = 0;
};

TEST_F(Ma48ReportTest, DebugSwitchesPointTheReportsAtTheLog)
{
    struct Case {
        bool debug49, debug50, log;
        int level;   // 0: the controls are left alone
    };
    for (const Case c : {Case{false, false, true, 0}, Case{true, false, false, 0}, Case{true, false, true, 3},
                         Case{false, true, true, 4}, Case{true, true, true, 4}}) {
        services::Pqdebg& d = services::pqdebg();
        d(49) = c.debug49 ? 1 : 0;
        d(50) = c.debug50 ? 1 : 0;
        services::ErrMsg err;
        int unit = 0;
        if (c.log) {
            unit = openLog();
        } else {
            services::zvslog(0, 0, "n", err);
        }
        Ma48Cntl cntl;
        Ma48Icntl icntl;
        ma48i(cntl, icntl);
        ma48ReportOnLog(icntl);
        SCOPED_TRACE(std::to_string(c.debug49) + std::to_string(c.debug50) + std::to_string(c.log));
        EXPECT_EQ(icntl(1), c.level == 0 ? 0 : unit);
        EXPECT_EQ(icntl(2), c.level == 0 ? 0 : unit);
        EXPECT_EQ(icntl(3), c.level);
    }
}

// Two blocks (a 2 x 2 core and a 1 x 1) with an entry out of range: the
// plain analysis, refactorisation and solve write their reports at level 3,
// and their errors.
TEST_F(Ma48ReportTest, EntryExitAndErrorReportsOfThePlainRoutines)
{
    const int unit = openLog();
    services::pqdebg()(kDebugMa48Reports) = 1;
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    icntl(6) = 1;   // the block form even for this small order
    ma48ReportOnLog(icntl);
    const std::int32_t n = 3, ne = 6, la = 200;
    std::vector<float> a(la, 0.0f);
    std::vector<std::int32_t> irn(la, 0), jcn(la, 0), keep(n + 5 * n + 2 + 3 * n, 0), iw(9 * n, 0);
    const std::vector<float> av{2.0f, 1.0f, 1.0f, 3.0f, 4.0f, 5.0f};
    const std::vector<std::int32_t> rows{1, 2, 1, 2, 3, 0}, cols{1, 1, 2, 2, 3, 3};
    std::copy(av.begin(), av.end(), a.begin());
    std::copy(rows.begin(), rows.end(), irn.begin());
    std::copy(cols.begin(), cols.end(), jcn.begin());
    Ma48Info info;
    float rinfo = 0.0f;
    ma48a(n, n, ne, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
    ASSERT_EQ(info(1), 1);   // the entry out of range, left out
    services::testing::Lines log = unitLines(unit);
    EXPECT_TRUE(inOrder(log, {"", " Entering MA48A with",
                              " M =      3     N =     3     NE =      6     JOB = 1     LA =    200",
                              " Message from MA48A/AD .. indices for entry       6 are     0     3", "",
                              " Leaving MA48A with", " Permuted matrix by blocks (IRN)",
                              " Only first column of up to 10 blocks printed", " Diagonal blocks",
                              " Contents of KEEP array", " Pointer information from KEEP",
                              " Block structure information from KEEP"}))
        << joined(log);
    EXPECT_NE(joined(log).find(" Message from MA48A/AD ..       1 out-of-range indices found"), std::string::npos)
        << joined(log);
    EXPECT_NE(joined(log).find(" INFO  =    1"), std::string::npos) << joined(log);

    // The refactorisation and the solve.
    std::copy(av.begin(), av.end(), a.begin());
    std::vector<float> w(4 * n);
    ma48b(n, n, ne, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, w.data(), iw.data(), info,
          rinfo);
    ASSERT_EQ(info(1), 0);
    std::vector<float> rhs{3.0f, 4.0f, 4.0f}, x(n);
    std::array<float, 3> error{};
    ma48c(n, n, false, 1, la, a.data(), irn.data(), keep.data(), cntl, icntl, rhs.data(), x.data(), error, w.data(),
          iw.data(), info);
    ASSERT_EQ(info(1), 0);
    log = unitLines(unit);
    EXPECT_TRUE(inOrder(log, {" Entering MA48B with", " Indices for permuted matrix by blocks", " JCN (MAP) =",
                              " Leaving MA48B with", " INFO(1)   =      0", " Permuted matrix by blocks",
                              " Factorized matrix by blocks", " Entering MA48C with", " Leaving MA48C with"}))
        << joined(log);

    // Errors go to the error unit at every level from 1.
    icntl(3) = 1;
    ma48a(n, n, ne, 4, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
    EXPECT_EQ(info(1), -6);
    ma48b(n, n, ne, 1, 2 * ne - 1, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, w.data(), iw.data(),
          info, rinfo);
    EXPECT_EQ(info(1), -3);
    ma48c(n, n, false, 5, la, a.data(), irn.data(), keep.data(), cntl, icntl, rhs.data(), x.data(), error, w.data(),
          iw.data(), info);
    EXPECT_EQ(info(1), -6);
    log = unitLines(unit);
    EXPECT_TRUE(inOrder(log, {" Error return from MA48A/AD because JOB =          4",
                              " Error return from MA48B/BD because LA is        11",
                              " and must be at least        12",
                              " Error return from MA48C/CD because JOB =         5"}))
        << joined(log);
    // Nothing of this reached the terminal.
    EXPECT_FALSE(terminalHas("MA48")) << terminalText();
}

// A dense matrix factorised at print level 4 on a log of the usual width
// 80: its lists (value and index pairs, the full block's row indices and
// column pivots, the long block-structure labels) are longer than a line,
// and every report line fits the log while no value is lost.
TEST_F(Ma48ReportTest, FullReportsFitTheLogWidth)
{
    const int unit = openLog(80);
    services::pqdebg()(kDebugMa48FullReports) = 1;
    Ma48Cntl cntl;
    Ma48Icntl icntl;
    ma48i(cntl, icntl);
    ma48ReportOnLog(icntl);
    ASSERT_EQ(icntl(3), 4);
    const std::int32_t n = 24, ne = n * n, la = 12 * ne;
    std::vector<float> a(la, 0.0f), av;
    std::vector<std::int32_t> irn(la, 0), jcn(la, 0), keep(10 * n + 7, 0), iw(9 * n, 0), rows, cols;
    for (std::int32_t j = 1; j <= n; ++j)
        for (std::int32_t i = 1; i <= n; ++i) {
            av.push_back(i == j ? 100.0f : 0.25f + 0.01f * static_cast<float>(i + j));
            rows.push_back(i);
            cols.push_back(j);
        }
    std::copy(av.begin(), av.end(), a.begin());
    std::copy(rows.begin(), rows.end(), irn.begin());
    std::copy(cols.begin(), cols.end(), jcn.begin());
    Ma48Info info;
    float rinfo = 0.0f;
    ma48a(n, n, ne, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
    ASSERT_EQ(info(1), 0);
    std::copy(av.begin(), av.end(), a.begin());
    std::vector<float> w(4 * n);
    ma48b(n, n, ne, 1, la, a.data(), irn.data(), jcn.data(), keep.data(), cntl, icntl, w.data(), iw.data(), info,
          rinfo);
    ASSERT_EQ(info(1), 0);
    const services::testing::Lines log = unitLines(unit);
    for (const std::string& l : log) EXPECT_LE(l.size(), 80u) << l;
    ASSERT_TRUE(inOrder(log, {" Leaving MA48B with", " Factorized matrix by blocks", " Full block", " Row indices",
                              " Column pivoting information", " Reals by columns"}))
        << joined(log);
    // The full block's lists hold all their numbers: its row indices are a
    // permutation of 1 .. n, and its reals fill an n x n block.
    auto section = [&](const std::string& from, const std::string& to) {
        auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.starts_with(from); });
        std::string text;
        for (auto l = at; l != log.end() && (l == at || !l->starts_with(to)); ++l)
            text += (l == at ? l->substr(from.size()) : *l) + " ";
        return text;
    };
    std::istringstream indices(section(" Row indices", " Column pivoting information"));
    std::vector<int> seen;
    for (int v = 0; indices >> v;) seen.push_back(v);
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n)) << joined(log);
    for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i + 1);
    std::istringstream reals(section(" Reals by columns", " Entering"));
    std::size_t count = 0;
    for (float v = 0; reals >> v;) ++count;
    EXPECT_EQ(count, static_cast<std::size_t>(ne)) << joined(log);
    // The value and index pairs of a column and the block labels wrap too.
    EXPECT_NE(joined(log).find(" MBLOCK (triangular flag and number packed rows) ="), std::string::npos);
}

}  // namespace
}  // namespace linear
