// The closure counts on toy-sim (columns p_x 6 + p_y 2 + a_y 2 = 10, rows
// E_x 6 + E_y 2 = 8: two exogenous needed), the closure statements' errors,
// and the row matching that says which columns the equations need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "standin/closurecount.hpp"
#include "standin/manifest.hpp"

namespace {

const std::string kToySim = std::string(ZV_MANIFEST_DIR) + "/toy-sim";

struct CountCase {
    const char* what;
    std::vector<std::string> lines;
    std::int64_t exogenous;
    std::string report;   // its first line, or the error
};

TEST(ClosureCount, CountsAndReportsByClass)
{
    standin::Manifest m;
    services::ErrMsg err;
    standin::loadManifest(kToySim, m, err);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    const std::vector<std::int32_t> ssz{0, 2, 3};
    const CountCase cases[] = {
        {"the toy's closure", {"exogenous a_y ;", "rest endogenous ;"}, 2, "exogenous 2 = columns 10 - rows 8"},
        {"over two lines, with a component selection",
         {"Exogenous", "  p_x(COM,\"r1\") ;"},
         2,
         "exogenous 2 = columns 10 - rows 8"},
        {"too many", {"exogenous p_y a_y ;"}, 4, "exogenous 4 named, columns 10 - rows 8 = 2 needed (too many by 2)"},
        {"too few", {"exogenous p_x(\"c1\",\"r2\") ;"}, 1,
         "exogenous 1 named, columns 10 - rows 8 = 2 needed (too few by 1)"},
        {"not a condensed variable", {"exogenous f_z ;"}, 0, "E-Closure: f_z is no condensed variable"},
        {"named twice", {"exogenous a_y a_y ;"}, 0, "E-Closure: a_y named twice"},
        {"whole and in part", {"exogenous p_x p_x(COM,\"r1\") ;"}, 0, "E-Closure: p_x named twice"},
        {"a selection short", {"exogenous p_x(COM) ;"}, 0, "E-Closure: p_x takes 2 arguments"},
        {"a set of another argument", {"exogenous p_x(REG,COM) ;"}, 0,
         "E-Closure: p_x argument 1: REG is not within its set"},
        {"no semicolon", {"exogenous a_y"}, 0, "E-Closure line 1: the statement has no \";\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services::ErrMsg e;
        const standin::ClosureText text = standin::parseClosure(c.lines, e);
        standin::ClosureCount count;
        if (!e.isError()) count = standin::countClosure(m, ssz, text, e);
        if (c.report.rfind("E-", 0) == 0) {
            EXPECT_EQ(e.trimmed(), c.report);
            continue;
        }
        ASSERT_FALSE(e.isError()) << e.trimmed();
        EXPECT_EQ(count.exogenous, c.exogenous);
        const std::string report = standin::closureReport(count);
        EXPECT_EQ(report.substr(0, report.find('\n')), c.report);
        if (!count.fits()) {
            // The classes: p_x (Q) 6, p_y (P) 2, a_y (V) 2.
            EXPECT_NE(report.find("  Q  6  "), std::string::npos) << report;
            EXPECT_NE(report.find("  P  2  "), std::string::npos) << report;
            EXPECT_NE(report.find("  V  2  "), std::string::npos) << report;
        }
    }
}

// Rows 0 {0, 1}, 1 {0}, 2 {2}: over columns 1 and 2 only two rows match;
// the rest of the matching needs column 0, taken by row 1 (row 0 keeps
// column 1).  A column no row reaches stays unmatched.
TEST(ClosureCount, MatchingTakesTheColumnsOfTheSecondKindOnlyWhereNeeded)
{
    standin::RowMatching match({{0, 1}, {0}, {2}}, 4);
    EXPECT_EQ(match.extend({false, true, true, true}), 2);
    EXPECT_EQ(match.rowOf(0), -1);
    EXPECT_EQ(match.extend({true, true, true, true}), 3);
    EXPECT_EQ(match.rowOf(0), 1);
    EXPECT_EQ(match.rowOf(1), 0);
    EXPECT_EQ(match.rowOf(2), 2);
    EXPECT_EQ(match.rowOf(3), -1);
    // Two rows on one column: one of them stays unmatched.
    standin::RowMatching short_({{0}, {0}}, 1);
    EXPECT_EQ(short_.extend({true}), 1);
}

}  // namespace
