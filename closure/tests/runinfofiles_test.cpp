// The information files written from the run's tables: the result-variable
// table rebuilt, the printed sizes worked out from the sets, and the closure
// taken from the run's lists.  The expected lines were written by hand from
// the files' column layouts.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "closure/infofiles.hpp"
#include "closure/runinfofiles.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "services/stagedfiles.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/smallmodel.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;

// Builds a small model with sets, variables, equations and a closure in the run's tables, then
// checks the text files produced from it. The closure and set-variable files are compared whole,
// and the result-variable table is examined afterwards because the writer rebuilds it as a side
// effect. The condensation file is checked line by line for presence only. Output is staged, so a
// test renames it before reading it back.
class RunInfoFiles : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
        tables::testing::SmallModel m;
        const std::int32_t reg = m.set("REG", {"usa", "eu", "row"});
        const std::int32_t com = m.set("COM", {"food", "mfg"});
        const std::int32_t neg = m.set("NEG", {}, -1);
        tables::Hsinc5& t5 = tables::hsinc5();
        t5.stelst(neg) = 'k';   // known state, size not yet known: no elements listed
        for (std::int32_t s = 1; s <= 3; ++s) t5.stlb(s) = padded(s == reg ? "Regions" : "", 80);
        t5.numss = 0;
        // Sizes follow from the index sets: big has 3 x 3 = 9 components, q 3, s 1 as it has no
        // index, y 2 and w 3. The letter gives the variable's fate: 'c' stays in the condensed
        // system, 'b' is backsolved, 's' is substituted out.
        m.variable("big", {reg, reg}, 'c');
        m.variable("q", {reg}, 'c');
        m.variable("s", {}, 'c');
        m.variable("y", {com}, 'b');
        m.variable("w", {reg}, 's');
        // Called once all variables are entered, because it works over the variables present.
        m.sizeVariables();
        m.equation("e1", {com, reg}, 'c');
        m.equation("e2", {reg}, 'e');
        tables::Hsinc1& t = tables::hsinc1();
        t.neq(1) = 6;
        t.neq(2) = 3;
        for (std::int32_t v = 1; v <= t.numvc; ++v) t.vclb(v) = padded(v == 1 ? "prices" : "", 80);
        const char types[] = {'p', 'c', 'c', 'p'};
        for (std::int32_t k = 1; k <= 4; ++k) t.bvctp(k) = types[k - 1];
        // The closure: big's components 1 2 3 7 exogenous, q wholly, s not.
        t.excmp(1) = 4;
        t.excmp(2) = 3;
        t.excmp(3) = 0;
        // The list has room for ten, but only the four entries counted in texlst are in use. q
        // needs none, since its count already equals its size.
        ASSERT_TRUE(t5.exlst.allocate({10}, 0));
        const std::int32_t list[] = {1, 2, 3, 7};
        for (std::int32_t k = 1; k <= 4; ++k) t5.exlst(k) = list[k - 1];
        blocks::closureListLengths().texlst = 4;
        // A result-variable table left stale: the writer rebuilds it.
        t.numbvc = 1;
        t.bvcnam(1) = padded("junk", 15);
        t.bvcncp(1) = 99;
    }
    static bool has(const Lines& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(RunInfoFiles, ClosureAndSetVariableFiles)
{
    const Lines head{"#SETS",
                     "    3",
                     "    1 REG              3  kRegions",
                     "usa",
                     "eu",
                     "row",
                     "    2 COM              2  k",
                     "food",
                     "mfg",
                     "    3 NEG             -1  k",
                     "#VARIABLES",
                     "         4"};
    // One letter per result variable in the order big, q, s, y: three condensed and one
    // backsolved, then the types. w was substituted out and has no place here.
    const Lines tail{"#VCSTAT", "cccb", "#VCTP", "pccp", "#SUBSETS", "     0"};
    struct Case {
        const char* kind;
        Lines variables;
    };
    // For big the closure file adds the count 4 and the list 1 2 3 7 as ranges, 1 to 3 and 7 to 7,
    // ended by a pair of zeros. The set-variable file has "?" in place of each closure letter and
    // no ranges.
    const Case cases[] = {
        {"cli",
         {"    1 big                      9      2xprices", "    1    1", "        4", "        1        3",
          "        7        7", "        0        0", "    2 q                        3      1X", "    1",
          "    3 s                        1      0N", "    4 y                        2      1N", "    2"}},
        {"svi",
         {"    1 big                      9      2?prices", "    1    1", "    2 q                        3      1?",
          "    1", "    3 s                        1      0?", "    4 y                        2      1?", "    2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = tempPath(std::string("model.") + c.kind);
        int unit = 0;
        ErrMsg err;
        writeInformationFile(c.kind, path, unit, err);
        ASSERT_OK(err) << terminalText();
        // The file has to be closed and then renamed from its staged name before it can be read at
        // path.
        services::closeWrittenOutput(unit, err);
        { services::ErrMsg renamed; services::renameStagedOutputs(renamed); }
        services::zvunit("end", unit, err);
        Lines expected = head;
        expected.insert(expected.end(), c.variables.begin(), c.variables.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(readTextFile(path), expected);
        // The run's result-variable table is rebuilt.
        const tables::Hsinc1& t = tables::hsinc1();
        EXPECT_EQ(t.numbvc, 4);
        EXPECT_EQ(t.bvcnam(1), padded("big", 15));
        EXPECT_EQ(t.bvcnam(4), padded("y", 15));
        const std::vector<std::int32_t> ncp{t.bvcncp(1), t.bvcncp(2), t.bvcncp(3), t.bvcncp(4)};
        EXPECT_EQ(ncp, (std::vector<std::int32_t>{9, 3, 1, 2}));
        // The index sets of all result variables lie end to end: REG, REG for big, REG for q,
        // nothing for s, COM for y. That gives 1, 1, 1, 2 and a total of four.
        const std::vector<std::int32_t> sets{t.bvcstn(1), t.bvcstn(2), t.bvcstn(3), t.bvcstn(4)};
        EXPECT_EQ(sets, (std::vector<std::int32_t>{1, 1, 1, 2}));
        EXPECT_EQ(t.nbvcsn, 4);
    }
    int unit = 0;
    ErrMsg err;
    writeInformationFile("xyz", tempPath("x"), unit, err);
    // An unknown kind must come back as an error that names it.
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTION xyz")) << err.text();
}

TEST_F(RunInfoFiles, CondensationFile)
{
    ErrMsg err;
    writeCondensationInformation(tempPath("model.cdi"), err);
    ASSERT_OK(err) << terminalText();
    services::renameStagedOutputs(err);
    ASSERT_OK(err);
    const Lines written = readTextFile(tempPath("model.cdi"));
    // Totals count only what remains: 2 x 3 = 6 rows of e1 without e2, and 9 + 3 + 1 = 13
    // components without w and y. Bracketed sizes mark what was removed, and y's 2 are reported as
    // extra from backsolving.
    const Lines expected{" e1                   |          6 |In condensed system",
                         " e2                   |[         3]|ELIMINATED from system",
                         " Number of equations in condensed system is 6",
                         " big             |          9 | In condensed system",
                         " q               |          3 | In condensed system",
                         " s               |          1 | In condensed system",
                         " w               |[         3]| SUBSTITUTED out",
                         " y               |[         2]| BACKSOLVED for",
                         " Number of variables in condensed system is 13",
                         " Number of extra variables from backsolving is 2"};
    // Looks for each line anywhere in the file, so neither the order nor additional heading lines
    // affect the result.
    for (const std::string& line : expected) EXPECT_TRUE(has(written, line)) << line;
}

}  // namespace
}  // namespace closure
