// The condensed-variable table and the three information files.  The
// expected files below were written out by hand from the files' column
// layouts (not taken from a run), and each table line is also checked
// field by field: the columns of every name, size, bar and letter.  (The
// file layer drops the trailing blanks of a line, and the output engine
// writes a blank line as one blank.)
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "closure/infofiles.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "services/fileclose.hpp"
#include "services/stagedfiles.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using V = std::vector<std::int32_t>;

// Runs the writers of the condensed-variable table and the information files on small hand-made
// models and compares whole files as well as single columns. The tests read the files back from
// the temporary directory, and cols() cuts out the fields by position. Errors are checked by the
// start of their message, and internalError() reads the flag that the run's state keeps for
// internal errors.
class InfoFiles : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
    static bool internalError() { return services::zvbas1().zvinternalerroroccurred; }
    // Columns a ... b (1-based, inclusive) of a line.
    static std::string cols(const std::string& line, std::size_t a, std::size_t b)
    {
        std::string padded = line;
        // The line may have lost its trailing blanks, so it is padded to column b first; without
        // that, substr would throw for a field starting past the end. For example, columns 2 to 4
        // of "ab" give "b" and two blanks.
        padded.resize(std::max(padded.size(), b), ' ');
        return padded.substr(a - 1, b - a + 1);
    }
};

TEST_F(InfoFiles, CondensedVariableTable)
{
    const std::vector<std::string> names{padded("a", 15), padded("b", 15), padded("c", 15), padded("d", 15)};
    const V ncp{3, 4, 5, 6};
    const std::string status = "cbcs";
    // The result names are 10 characters wide against 15 in the input, so a name is cut to the
    // width of the output table.
    std::vector<std::string> out(4, std::string(10, ' '));
    V ncpOut(4, 0);
    ErrMsg err;
    // Action 'c' picks the variables with status c, here a and c with sizes 3 and 5. The count
    // passed, 2, is the number the caller expects to find.
    pqcvc('c', 4, names, ncp, status, 2, out, ncpOut, err);
    ASSERT_OK(err);
    EXPECT_EQ(out[1], padded("c", 10));
    EXPECT_EQ(V(ncpOut.begin(), ncpOut.begin() + 2), (V{3, 5}));
    // Action 'b' takes the backsolved variables as well. They stay in the order of the input, so b
    // stands between a and c and the sizes are 3, 4, 5.
    pqcvc('b', 4, names, ncp, status, 3, out, ncpOut, err);
    ASSERT_OK(err);
    EXPECT_EQ(V(ncpOut.begin(), ncpOut.begin() + 3), (V{3, 4, 5}));
    // Three are expected but only a and c have status c; the mismatch is an error.
    pqcvc('c', 4, names, ncp, status, 3, out, ncpOut, err);
    EXPECT_TRUE(err.startsWith("E--TYPE: 1  POSITION: 100")) << err.text();
    startRun();
    err = ErrMsg();
    // An action letter the routine does not know is reported as an internal error, so the run's
    // flag is checked besides the message.
    pqcvc('x', 4, names, ncp, status, 3, out, ncpOut, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTION"));
    EXPECT_TRUE(internalError());
}

TEST_F(InfoFiles, CondensationInformationFile)
{
    const std::vector<std::string> eqNames{padded("E_a", 20), padded("E_big", 20), padded("E_e", 20),
                                           padded("E_b", 20)};
    // The rows are not in order, so the table has to sort them: the condensed E_big (6) and E_a
    // (2) come first, then E_e (3) and E_b (1) in brackets. Only the first two count towards the
    // total of 8.
    const V eqRows{2, 6, 3, 1};
    const std::string eqStatus = "cceb";
    const std::vector<std::string> vNames{padded("p", 15), padded("q", 15), padded("s", 15), padded("x", 15),
                                          padded("y", 15), padded("z", 15), padded("w", 15)};
    const V vSizes{6, 3, 1, 4, 2, 5, 7};
    // The letters put p, q and s in the condensed system (6 + 3 + 1 = 10). The other four follow
    // by decreasing size: w 7, z 5, x 4, y 2. The capital B of w is shown as substituted out, and
    // w's 7 components are not part of the 4 extra variables from backsolving, which are those of
    // x.
    const std::string vStatus = "cccbsoB";
    ErrMsg err;
    pqcnsi(tempPath("model.cdi"), {7, vNames, vSizes, vSizes, vStatus}, {4, eqNames, eqRows, eqRows, eqStatus}, err);
    ASSERT_OK(err);
    // Gives the staged output its final name, the path that is read back below.
    services::renameStagedOutputs(err);
    ASSERT_OK(err);
    const Lines expected{
        "====================================================",
        "Final status of Equations (in decreasing size order)",
        "====================================================",
        "      Equation name   |   Size     | Status of equation",
        "----------------------|------------|--------------------",
        " E_big                |          6 |In condensed system",
        " E_a                  |          2 |In condensed system",
        " E_e                  |[         3]|ELIMINATED from system",
        " E_b                  |[         1]|Used for BACKSOLVING",
        " ",
        " Number of equations in condensed system is 8",
        "==============================================",
        "Status of Variables (in decreasing size order)",
        "==============================================",
        "    Variable     |  Size      | Status of variable",
        "-----------------|------------|--------------------",
        " p               |          6 | In condensed system",
        " q               |          3 | In condensed system",
        " s               |          1 | In condensed system",
        " w               |[         7]| SUBSTITUTED out",
        " z               |[         5]| OMITTED",
        " x               |[         4]| BACKSOLVED for",
        " y               |[         2]| SUBSTITUTED out",
        " ",
        " ",
        " Number of variables in condensed system is 10",
        " Number of extra variables from backsolving is 4",
        " ",
    };
    const Lines written = readTextFile(tempPath("model.cdi"));
    EXPECT_EQ(written, expected);
    // The fields of the table lines, by column.
    for (std::size_t k = 5; k <= 8; ++k) {
        const std::string& l = written[k];
        EXPECT_EQ(cols(l, 1, 1), " ");
        EXPECT_EQ(cols(l, 23, 23), "|");
        EXPECT_EQ(cols(l, 36, 36), "|");
        const bool in = k <= 6;
        EXPECT_EQ(cols(l, 24, 24), in ? " " : "[");
        EXPECT_EQ(cols(l, 35, 35), in ? " " : "]");
        EXPECT_NE(cols(l, 34, 34), " ");   // the size ends in column 34
        EXPECT_NE(cols(l, 37, 37), " ");
    }
    for (std::size_t k = 16; k <= 22; ++k) {
        const std::string& l = written[k];
        EXPECT_EQ(cols(l, 18, 18), "|");
        EXPECT_EQ(cols(l, 31, 31), "|");
        EXPECT_EQ(cols(l, 19, 19), k <= 18 ? " " : "[");
        EXPECT_EQ(cols(l, 30, 30), k <= 18 ? " " : "]");
        EXPECT_NE(cols(l, 29, 29), " ");
        EXPECT_NE(cols(l, 33, 33), " ");
    }
    EXPECT_TRUE(terminalHas(" Number of equations in condensed system is 8"));
    EXPECT_TRUE(terminalHas("Condensation Information file is"));

    // Without backsolved variables there is no backsolving line; a bad
    // status letter is an internal error and the file is kept.
    const std::string noB = "cccssoB";
    pqcnsi(tempPath("nob.cdi"), {7, vNames, vSizes, vSizes, noB}, {4, eqNames, eqRows, eqRows, eqStatus}, err);
    ASSERT_OK(err);
    for (const auto& l : readTextFile(tempPath("nob.cdi"))) EXPECT_EQ(l.find("backsolving"), std::string::npos);
    // The letter of z becomes 'q', which is none of the known ones, and the message must name it.
    const std::string bad = "cccbsqB";
    pqcnsi(tempPath("bad.cdi"), {7, vNames, vSizes, vSizes, bad}, {4, eqNames, eqRows, eqRows, eqStatus}, err);
    EXPECT_TRUE(err.startsWith("E-Invalid variable status value: q")) << err.text();
    EXPECT_TRUE(internalError());
}

// The model of the Set/Variable and Closure Information files.
struct InfoModel {
    std::vector<std::string> setNames{padded("REG", 12), padded("COM", 12), padded("IND", 12), padded("NEG", 12)};
    // IND has a size but no element names, and NEG a size of -1. In the file both are a single
    // line, while REG and COM are followed by their elements.
    V sizes{3, 2, 4, -1};
    std::string states = "kkuk";
    // Positions in the element list, counted from 1: REG starts at 1 and COM at 4. IND and NEG
    // have no elements and point to 6, one past the five that exist.
    V offsets{1, 4, 6, 6};
    std::vector<std::string> setLabels{padded("Regions", 80), padded("", 80), padded("", 80),
                                       padded("not yet known", 80)};
    std::vector<std::string> elements{padded("usa", 12), padded("eu", 12), padded("row", 12), padded("food", 12),
                                      padded("mfg", 12)};
    std::vector<std::string> names{padded("p", 15), padded("big", 15), padded("s", 15),
                                   padded("x", 15), padded("y", 15),   padded("w", 15)};
    // The sizes agree with the argument sets: p is COM by REG, 2 x 3 = 6; big is COM by IND, 2 x 4
    // = 8; x is over IND with 4, y over REG with 3.
    V components{6, 8, 1, 4, 3, 1};
    std::string status = "cccbsB";
    V argCounts{2, 2, 0, 1, 1, 0};
    std::vector<std::string> labels{padded("prices", 80), padded("", 80), padded("", 80),
                                    padded("", 80),       padded("", 80), padded("", 80)};
    // The set numbers of all arguments, one variable after another, to be cut up with argCounts: 2
    // 1 for p, 2 3 for big, none for s, 3 for x, 1 for y. A changed count shifts the sets of all
    // later variables.
    V argSets{2, 1, 2, 3, 3, 1};
    // One letter for each variable with results, that is p, big, s and x; y and w have none.
    std::string types = "pcnp";
    // Exogenous counts of the three condensed variables: p all 6, big 4 of 8, s none. Only big
    // needs entries in exList.
    V exo{6, 4, 0};
    V exList{1, 2, 3, 7};
    InfoSets sets() const { return {4, setNames, sizes, states, offsets, setLabels, elements, 0, {}, {}}; }
    InfoVariables variables() const
    {
        return {6, names, components, status, argCounts, labels, argSets, types};
    }
};

TEST_F(InfoFiles, ClosureAndSetVariableInformationFiles)
{
    const InfoModel m;
    const Lines head{
        "#SETS",
        "    4",
        "    1 REG              3  kRegions",
        "usa",
        "eu",
        "row",
        "    2 COM              2  k",
        "food",
        "mfg",
        "    3 IND              4  u",
        "    4 NEG             -1  knot yet known",
        "#VARIABLES",
        "         4",
    };
    // The part common to both kinds. y and w have no results and come last under their own
    // numbers, 5 and 6; the 'B' of w is written as 's'.
    const Lines tail{
        "#VCSTAT",
        "cccb",
        "#VCTP",
        "pcnp",
        "#SUBSETS",
        "     0",
        "#NCVARIABLES",
        "    2",
        "    5 y                        3     1 s",
        "    1",
        "    6 w                        1     0 s",
    };
    struct Case {
        std::string kind;
        Lines variables;
    };
    // The "cli" file marks each variable: X when all components are exogenous, x when some are, N
    // when none are or the variable is backsolved. For big, the count 4 is followed by ranges:
    // components 1, 2, 3, 7 become 1-3 and 7-7, and a pair of zeros ends them. The "svi" file has
    // no closure, so a question mark stands there and the ranges are left out.
    const Case cases[] = {
        {"cli",
         {"    1 p                        6      2Xprices", "    2    1", "    2 big                      8      2x",
          "    2    3", "        4", "        1        3", "        7        7", "        0        0",
          "    3 s                        1      0N", "    4 x                        4      1N", "    3"}},
        {"svi",
         {"    1 p                        6      2?prices", "    2    1", "    2 big                      8      2?",
          "    2    3", "    3 s                        1      0?", "    4 x                        4      1?", "    3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = tempPath("model." + c.kind);
        int unit = 0;
        ErrMsg err;
        pqwcli(c.kind, path, unit, m.sets(), m.variables(), {m.exo, m.exList}, err);
        ASSERT_OK(err);
        // Adds to the unit that pqwcli left open, so it has to come second. The kind is "svi" for
        // both files, as this last part is the same in both.
        vncsvi("svi", unit, m.variables(), err);
        ASSERT_OK(err);
        // The output is closed before it is renamed, and the unit number is given back after both.
        services::closeWrittenOutput(unit, err);
        { services::ErrMsg renamed; services::renameStagedOutputs(renamed); }
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
        Lines expected = head;
        expected.insert(expected.end(), c.variables.begin(), c.variables.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        const Lines written = readTextFile(path);
        EXPECT_EQ(written, expected);
        // Fields of the set, variable and other-variable lines.
        for (const std::string& l : written) {
            // Headings and short lines such as element names and argument lists are passed over. A
            // set line reaches column 27, where its letter stands, even without a label.
            if (l.size() < 27 || l[0] == '#') continue;
            if (l.size() >= 40 && l.find("big") != std::string::npos) {
                EXPECT_EQ(cols(l, 1, 5), "    2");
                EXPECT_EQ(cols(l, 7, 21), padded("big", 15));
                EXPECT_EQ(cols(l, 23, 32), "         8");
                EXPECT_EQ(cols(l, 34, 39), "     2");
                EXPECT_EQ(cols(l, 40, 40), c.kind == "cli" ? "x" : "?");
            }
            if (l.find("NEG") != std::string::npos) {
                EXPECT_EQ(cols(l, 7, 18), padded("NEG", 12));
                EXPECT_EQ(cols(l, 19, 24), "    -1");
                EXPECT_EQ(cols(l, 27, 27), "k");
                EXPECT_EQ(l.substr(27), "not yet known");
            }
            // Here the argument count ends in column 38, one earlier than for the variables with
            // results, and column 39 is blank; the letter is in column 40 in both.
            if (l.find(" y ") != std::string::npos) {
                EXPECT_EQ(cols(l, 34, 38), "    1");
                EXPECT_EQ(cols(l, 40, 40), "s");
            }
        }
    }
    ErrMsg err;
    int unit = 0;
    pqwcli("xyz", tempPath("x"), unit, m.sets(), m.variables(), {m.exo, m.exList}, err);
    EXPECT_TRUE(err.startsWith("E-Unexpected ACTION xyz"));
}

// The table of the variables with results is sized before it is filled: a
// lack of memory is the memory error, not an exception.
TEST_F(InfoFiles, NoMemoryForTheResultVariablesIsReported)
{
    const InfoModel m;
    ErrMsg err;
    int unit = 0;
    {
        // The failure is in force only inside this block, so the checks and the closing below can
        // allocate memory again.
        services::FailAllocations fail(1);
        pqwcli("cli", tempPath("nomem.cli"), unit, m.sets(), m.variables(), {m.exo, m.exList}, err);
    }
    EXPECT_TRUE(err.startsWith("E-Insufficient memory")) << err.trimmed();
    // The failure may come after a unit was taken. In that case it is closed and given back here,
    // with an error of its own so that err keeps the result under test.
    if (unit != 0) {
        ErrMsg ignore;
        services::clseq(unit, "keep", ignore);
        services::zvunit("end", unit, ignore);
    }
}

}  // namespace
}  // namespace closure
