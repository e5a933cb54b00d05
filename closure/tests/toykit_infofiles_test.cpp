// The Condensation, Set/Variable and Closure Information files of the toy
// model's pair as a program reads it: the run's own tables (a subset out of
// its superset's order, an intertemporal subset, a set of unknown names, an
// empty set; variables of every status; an eliminated and a backsolving
// equation) and a closure on them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "closure/infofiles.hpp"
#include "closure/runinfofiles.hpp"
#include "closure/tests/support/toykit.hpp"
#include "services/fileclose.hpp"
#include "services/units.hpp"
#include "services/stagedfiles.hpp"
#include "tables/runtables.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::whole;

class ToyKitInfoFiles : public testing::ToyKitFixture {
protected:
    void SetUp() override
    {
        ToyKitFixture::SetUp();
        if (HasFatalFailure()) return;
        ErrMsg err;
        prepare(err);
        ASSERT_OK(err);
    }
    // Columns a ... b (1-based, inclusive) of a line.
    static std::string cols(const std::string& line, std::size_t a, std::size_t b)
    {
        std::string padded = line;
        padded.resize(std::max(padded.size(), b), ' ');
        return padded.substr(a - 1, b - a + 1);
    }
    // The closure of the run: p's components 1 2 3 6 exogenous, q wholly,
    // $cp1_e's component 2, nothing else.
    static void setClosure()
    {
        auto& m = tables::hsinc1();
        auto& t5 = tables::hsinc5();
        const V exo{4, 3, 0, 1, 0, 0, 0};
        for (std::int32_t v = 1; v <= 7; ++v) m.excmp(v) = exo[static_cast<std::size_t>(v - 1)];
        ASSERT_TRUE(t5.exlst.allocate({10}, 0));
        const V list{1, 2, 3, 6, 2};
        for (std::int32_t k = 1; k <= 5; ++k) t5.exlst(k) = list[static_cast<std::size_t>(k - 1)];
        blocks::closureListLengths().texlst = 5;
    }
};

// The condensed-variable table ("c") and the table of the variables with
// results ("b": the backsolved b as well), from the run's variable table.
TEST_F(ToyKitInfoFiles, CondensedVariableTables)
{
    const auto& m = tables::hsinc1();
    struct Case {
        char action;
        std::int32_t expected;
        Texts names;
        V ncp;
    };
    const Case cases[] = {
        {'c', head.numcvc, {"p", "q", "g", "$cp1_e", "$cp1_d", "$cp1_lb", "$del_Comp"}, {6, 3, 1, 3, 3, 3, 1}},
        {'b', head.numbvc, {"p", "q", "g", "b", "$cp1_e", "$cp1_d", "$cp1_lb", "$del_Comp"}, {6, 3, 1, 3, 3, 3, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Texts out(c.names.size() + 1, std::string(15, '?'));
        V ncp(c.names.size() + 1, -1);
        ErrMsg err;
        pqcvc(c.action, m.numvc, whole(m.vcnam), whole(m.ncp), whole(m.vcstat), c.expected, out, ncp, err);
        ASSERT_OK(err);
        for (std::size_t v = 0; v < c.names.size(); ++v) EXPECT_EQ(out[v], services::padded(c.names[v], 15));
        EXPECT_EQ(V(ncp.begin(), ncp.end() - 1), c.ncp);
        EXPECT_EQ(ncp.back(), -1);
    }
    // A count that is not the table's is the consistency check.
    Texts out(8);
    V ncp(8);
    ErrMsg err;
    pqcvc('c', m.numvc, whole(m.vcnam), whole(m.ncp), whole(m.vcstat), head.numcvc + 1, out, ncp, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 1  POSITION: 100")) << err.text();
}

TEST_F(ToyKitInfoFiles, CondensationInformationFile)
{
    ErrMsg err;
    writeCondensationInformation(tempPath("toy.cdi"), err);
    ASSERT_OK(err) << terminalText();
    // Equal sizes stand in the order the sort by size leaves them.
    const Lines expected{
        "====================================================",
        "Final status of Equations (in decreasing size order)",
        "====================================================",
        "      Equation name   |   Size     | Status of equation",
        "----------------------|------------|--------------------",
        " E_cp1_d              |          3 |In condensed system",
        " E_cp1_lb             |          3 |In condensed system",
        " E_cp1_e              |          3 |In condensed system",
        " E_c                  |          3 |In condensed system",
        " E_b                  |[         3]|Used for BACKSOLVING",
        " E_e                  |[         3]|ELIMINATED from system",
        " ",
        " Number of equations in condensed system is 12",
        "==============================================",
        "Status of Variables (in decreasing size order)",
        "==============================================",
        "    Variable     |  Size      | Status of variable",
        "-----------------|------------|--------------------",
        " p               |          6 | In condensed system",
        " q               |          3 | In condensed system",
        " $cp1_e          |          3 | In condensed system",
        " $cp1_d          |          3 | In condensed system",
        " $cp1_lb         |          3 | In condensed system",
        " g               |          1 | In condensed system",
        " $del_Comp       |          1 | In condensed system",
        " b               |[         3]| BACKSOLVED for",
        " vs              |[         3]| SUBSTITUTED out",
        " vo              |[         3]| OMITTED",
        " ",
        " ",
        " Number of variables in condensed system is 20",
        " Number of extra variables from backsolving is 3",
        " ",
    };
    { services::ErrMsg renamed; services::renameStagedOutputs(renamed); }
    const Lines written = readTextFile(tempPath("toy.cdi"));
    EXPECT_EQ(written, expected);
    ASSERT_EQ(written.size(), expected.size());
    // The equation lines field by field: name in 2-21, bars in 23 and 36,
    // the size right-justified in 25-34, brackets in 24 and 35 outside the
    // condensed system, the status from 37.
    for (std::size_t k = 5; k <= 10; ++k) {
        const std::string& l = written[k];
        SCOPED_TRACE(l);
        const bool in = k <= 8;
        EXPECT_EQ(cols(l, 2, 3), "E_");
        EXPECT_EQ(cols(l, 22, 23), " |");
        EXPECT_EQ(cols(l, 24, 24), in ? " " : "[");
        EXPECT_EQ(cols(l, 25, 34), "         3");
        EXPECT_EQ(cols(l, 35, 36), in ? " |" : "]|");
        EXPECT_EQ(l.substr(36, 4), in ? "In c" : (k == 9 ? "Used" : "ELIM"));
    }
    // The variable lines: name in 2-16, bars in 18 and 31, the size in
    // 20-29, brackets in 19 and 30 outside, the status from 33.
    for (std::size_t k = 18; k <= 27; ++k) {
        const std::string& l = written[k];
        SCOPED_TRACE(l);
        const bool in = k <= 24;
        EXPECT_EQ(cols(l, 1, 1), " ");
        EXPECT_EQ(cols(l, 17, 18), " |");
        EXPECT_EQ(cols(l, 19, 19), in ? " " : "[");
        EXPECT_EQ(cols(l, 20, 28), "         ");
        EXPECT_EQ(cols(l, 30, 32), in ? " | " : "]| ");
        EXPECT_NE(cols(l, 33, 33), " ");
    }
    EXPECT_TRUE(terminalHas(" Number of equations in condensed system is 12")) << terminalText();
    EXPECT_TRUE(terminalHas(" Number of extra variables from backsolving is 3"));
}

TEST_F(ToyKitInfoFiles, ClosureAndSetVariableInformationFiles)
{
    setClosure();
    const Lines sets{
        "#SETS",
        "    7",
        "    1 REG              3  kRegions",
        "usa",
        "eu",
        "row",
        "    2 COM              2  kCommodities",
        "food",
        "mfg",
        "    3 REGX             2  kSome regions out of order",
        "row",
        "usa",
        "    4 TIME             4  kTime",
        "t[0]",
        "t[1]",
        "t[2]",
        "t[3]",
        "    5 TFWD             3  kTime after the start",
        "t[1]",
        "t[2]",
        "t[3]",
        "    6 IND              4  uIndustries counted",   // names unknown: none listed
        "    7 EMPTY            0  kNo elements",
        "#VARIABLES",
        "         8",
    };
    const Lines tail{
        "#VCSTAT",
        "cccbcccc",
        "#VCTP",
        "pcppcppc",
        "#SUBSETS",
        "     2",
        "     1     3     1",
        "     2     5     4",
        "#NCVARIABLES",
        "    2",
        "    5 vs                       3     1 svs substituted by region",
        "    1",
        "    6 vo                       3     1 ovo omitted by region",
        "    1",
    };
    struct Case {
        const char* kind;
        Lines variables;
    };
    const Case cases[] = {
        {"cli",
         {"    1 p                        6      2xp price by commodity and region",
          "    2    1",
          "        4",
          "        1        3",
          "        6        6",
          "        0        0",
          "    2 q                        3      1Xq complementarity variable by region",
          "    1",
          "    3 g                        1      0Ng scalar shift",
          "    4 b                        3      1Nb backsolved by region",
          "    1",
          "    5 $cp1_e                   3      1x$cp1_e expression of CP1",
          "    1",
          "        1",
          "        2        2",
          "        0        0",
          "    6 $cp1_d                   3      1N$cp1_d dummy of CP1",
          "    1",
          "    7 $cp1_lb                  3      1N$cp1_lb lower-bound difference of CP1",
          "    1",
          "    8 $del_Comp                1      0N$del_Comp switch of the complementarity runs"}},
        {"svi",
         {"    1 p                        6      2?p price by commodity and region",
          "    2    1",
          "    2 q                        3      1?q complementarity variable by region",
          "    1",
          "    3 g                        1      0?g scalar shift",
          "    4 b                        3      1?b backsolved by region",
          "    1",
          "    5 $cp1_e                   3      1?$cp1_e expression of CP1",
          "    1",
          "    6 $cp1_d                   3      1?$cp1_d dummy of CP1",
          "    1",
          "    7 $cp1_lb                  3      1?$cp1_lb lower-bound difference of CP1",
          "    1",
          "    8 $del_Comp                1      0?$del_Comp switch of the complementarity runs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = tempPath(std::string("toy.") + c.kind);
        int unit = 0;
        ErrMsg err;
        writeInformationFile(c.kind, path, unit, err);
        ASSERT_OK(err) << terminalText();
        const auto& m = tables::hsinc1();
        const InfoVariables all{m.numvc,       whole(m.vcnam), whole(m.ncp),  whole(m.vcstat),
                                whole(m.vcnind), whole(m.vclb), whole(m.vcstn), whole(m.bvctp)};
        vncsvi("svi", unit, all, err);
        ASSERT_OK(err);
        services::closeWrittenOutput(unit, err);
        { services::ErrMsg renamed; services::renameStagedOutputs(renamed); }
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
        Lines expected = sets;
        expected.insert(expected.end(), c.variables.begin(), c.variables.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        const Lines written = readTextFile(path);
        EXPECT_EQ(written, expected);
        // Field by field.  A set line: number 1-5, name 7-18, size 19-24,
        // element state 27, label from 28.
        for (std::size_t k : {2U, 9U, 21U, 22U}) {
            const std::string& l = written[k];
            SCOPED_TRACE(l);
            EXPECT_EQ(cols(l, 1, 5), "    " + std::to_string(k == 2 ? 1 : k == 9 ? 3 : k == 21 ? 6 : 7));
            EXPECT_EQ(cols(l, 6, 6), " ");
            EXPECT_EQ(cols(l, 19, 23), "     ");
            EXPECT_EQ(cols(l, 25, 26), "  ");
            EXPECT_EQ(cols(l, 27, 27), k == 21 ? "u" : "k");
            EXPECT_NE(cols(l, 28, 28), " ");
        }
        EXPECT_EQ(cols(written[9], 7, 18), "REGX        ");
        EXPECT_EQ(cols(written[22], 24, 24), "0");
        // A variable line: number 1-5, name 7-21, components 23-32,
        // arguments 34-39, closure letter 40, label from 41; its set line
        // 5 columns a set.
        const std::string& p = written[25];
        EXPECT_EQ(cols(p, 1, 5), "    1");
        EXPECT_EQ(cols(p, 7, 21), "p              ");
        EXPECT_EQ(cols(p, 22, 32), "          6");
        EXPECT_EQ(cols(p, 33, 39), "      2");
        EXPECT_EQ(cols(p, 40, 40), c.kind == std::string("cli") ? "x" : "?");
        EXPECT_EQ(p.substr(40), "p price by commodity and region");
        EXPECT_EQ(written[26], "    2    1");   // COM then REG
        // The other variables' lines: arguments in 34-38, status in 40.
        const std::string& vs = written[written.size() - 4];
        EXPECT_EQ(cols(vs, 1, 5), "    5");
        EXPECT_EQ(cols(vs, 33, 38), "     1");
        EXPECT_EQ(cols(vs, 39, 40), " s");
    }
    // The run's result-variable table is the variables of status c or b.
    const auto& m = tables::hsinc1();
    EXPECT_EQ(m.numbvc, 8);
    EXPECT_EQ(services::trimmedView(m.bvcnam(4)), "b");
    EXPECT_EQ(m.nbvcsn, 7);   // p 2; q, b, $cp1_e, $cp1_d, $cp1_lb 1 each; g and $del_Comp none
}

}  // namespace
}  // namespace closure
