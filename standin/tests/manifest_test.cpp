/*
 * Checks that loadManifest turns a folder of tab-separated tables into a Manifest, and that it
 * refuses a bad table with a message naming the file and, for a bad row, the line. Tests that
 * spoil a table work on a private copy: copyToy makes the folder, replaceLine or appendLine edits
 * it, loadManifest reads it, and the ErrMsg is compared. Lists of bad rows go through
 * expectRefused, which repeats that cycle from a new copy for each case, so one case cannot affect
 * the next. The expected values are tied to the rows of the committed toy and korvane manifests,
 * so editing those tables can break a test here.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "standin/derive.hpp"
#include "standin/manifest.hpp"

namespace {

using services::ErrMsg;
using services::testing::Lines;
using services::testing::RunFixture;
using namespace standin;

// A copy of the toy manifest in a fresh folder, which a test may change.
class ManifestTest : public RunFixture {
protected:
    // The folder is named after the model, so a second call for the same model in one test needs
    // remove_all(tempPath(model)) first.
    std::string copyToy(const std::string& model = "toy-basic")
    {
        const std::string dir = tempPath(model);
        // Called without options, copy throws when a file of the same name already exists in the
        // target, and it takes the folder's files but not its subfolders.
        std::filesystem::copy(std::string(ZV_MANIFEST_DIR) + "/" + model, dir);
        return dir;
    }
    // Replaces line n (1-based) of a file.
    static void replaceLine(const std::string& path, int n, const std::string& text)
    {
        Lines lines = readTextFile(path);
        // A fatal assertion leaves only this function: the caller goes on with the file unchanged.
        // It checks the upper end alone, so n must be at least 1; with n = 0 the index below would
        // wrap round.
        ASSERT_LE(n, static_cast<int>(lines.size()));
        lines[static_cast<std::size_t>(n - 1)] = text;
        writeTextFile(path, lines);
    }
    static void appendLine(const std::string& path, const std::string& text)
    {
        Lines lines = readTextFile(path);
        lines.push_back(text);
        writeTextFile(path, lines);
    }
    // A line of a table replaced, and the refusal expected.
    struct LineCase {
        // The line counts from 1 and includes the header and any comment lines. The text is an
        // owned string because some cases build it, for instance 81 times 'x'; expected is a bare
        // pointer, so what it points to must outlive the call of expectRefused.
        const char* file;
        int line;
        std::string text;
        const char* expected;
    };
    // Loads a fresh copy of the toy with each case's line replaced.
    void expectRefused(const std::string& model, const std::vector<LineCase>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " " + c.text);
            // For the first case there may be nothing to remove, which is no error. For later
            // cases this clears the row spoiled before and lets copyToy copy again.
            std::filesystem::remove_all(tempPath(model));
            const std::string dir = copyToy(model);
            replaceLine(dir + "/" + c.file, c.line, c.text);
            // A new Manifest and ErrMsg per case keep rows and messages of an earlier load out of
            // this one.
            Manifest m;
            ErrMsg err;
            loadManifest(dir, m, err);
            // Only the start of the message is compared, so a case may give just the part it cares
            // about. A failure here does not end the loop, and the trace above tells which case it
            // was.
            EXPECT_TRUE(err.startsWith(c.expected)) << err.trimmed();
        }
    }
};

TEST_F(ManifestTest, ToyLoadsWithEveryTable)
{
    Manifest m;
    ErrMsg err;
    loadManifest(copyToy(), m, err);
    ASSERT_OK(err);
    EXPECT_EQ(m.model, "toy-basic");
    EXPECT_EQ(m.program.name, "toy");
    EXPECT_TRUE(m.program.switches[0]);
    EXPECT_EQ(m.program.infoFile, "toy.inf");
    // The sizes are asserted before elements are indexed, so a short table ends the test instead
    // of reading past the vector.
    ASSERT_EQ(m.sets.size(), 2u);
    EXPECT_EQ(m.sets[1].kind, SetKind::Fixed);
    // A src of the form invented:I3 is held as a kind and a rule, the rule being the text after
    // the colon.
    EXPECT_EQ(m.sets[0].src.kind, Source::Kind::Invented);
    EXPECT_EQ(m.sets[0].src.rule, "I3");
    ASSERT_EQ(m.coefficients.size(), 3u);
    // The args column is a comma list of set numbers: "1,2" gives {1, 2}, and a blank column gives
    // an empty vector, not an error.
    EXPECT_EQ(m.coefficients[1].args, (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(m.coefficients[0].args.empty());
    EXPECT_EQ(m.statements.size(), 6u);
    EXPECT_EQ(m.files.size(), 2u);
    EXPECT_EQ(m.data.size(), 2u);
}

// Every malformed row is refused with the file and the line in the message.
TEST_F(ManifestTest, MalformedRowsNameFileAndLine)
{
    expectRefused("toy-basic", {
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t3\tREG", "E-sets.tsv line 3: 6 fields, header has 9"},
        {"sets.tsv", 3, "1\tREG\tRegions\tsometimes\t3\tREG\t1\tREGS\tgiven", "E-sets.tsv line 3: bad kind \"sometimes\""},
        {"sets.tsv", 3, "1\tTHIRTEENCHARS\tRegions\tread\t3\tREG\t1\tREGS\tgiven", "E-sets.tsv line 3: bad name"},
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t-3\tREG\t1\tREGS\tgiven", "E-sets.tsv line 3: bad size \"-3\""},
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t3\tREG\t1\tREGS\tguessed", "E-sets.tsv line 3: bad src \"guessed\""},
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t3\tREG\t1\tREGS\tinvented:", "E-sets.tsv line 3: bad src"},
        {"sets.tsv", 4, "3\tMRG\tMargins\tfixed\t2\tMRG\t\t\tgiven", "E-sets.tsv line 4: setno out of order"},
        {"sets.tsv", 4, "2\treg\tAgain\tfixed\t2\tMRG\t\t\tgiven", "E-sets.tsv line 4: set name twice"},
        {"sets.tsv", 3, "1\tREG\t" + std::string(81, 'x') + "\tread\t3\tREG\t1\tREGS\tgiven",
         "E-sets.tsv line 3: label longer than 80"},
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t3\tREG\t1\tREGIONS\tgiven", "E-sets.tsv line 3: elhd longer than 4"},
        {"sets.tsv", 3, "1\tREG\tRegions\tread\t3\tREG\tx\tREGS\tgiven", "E-sets.tsv line 3: bad elfn \"x\""},
        {"coefficients.tsv", 3, "2\tpop\tr\t1,2\tAgain\tn\tn\tTOYDRV\tdata\tgiven",
         "E-coefficients.tsv line 3: coefficient name twice"},
        {"elements.tsv", 3, "2\tM01\tinvented:I1", "E-elements.tsv line 3: element twice in its set"},
        {"coefficients.tsv", 3, "1\tPOP\tr\t3\tPopulation\tn\tn\tTOYDRV\tdata\tgiven",
         "E-coefficients.tsv line 3: argument set 3 unknown"},
        {"coefficients.tsv", 3, "1\tPOP\tr\t1,2,1,2,1,2,1,2\tPopulation\tn\tn\tTOYDRV\tdata\tgiven",
         "E-coefficients.tsv line 3: more than 7 arguments"},
        {"coefficients.tsv", 3, "1\tPOP\tr\t1,,2\tPopulation\tn\tn\tTOYDRV\tdata\tgiven",
         "E-coefficients.tsv line 3: bad args list"},
        {"coefficients.tsv", 3, "1\tPOP\tr\t\tPopulation\tmaybe\tn\tTOYDRV\tdata\tgiven",
         "E-coefficients.tsv line 3: updated must be y or n"},
        {"bcbc.tsv", 7, "TOYDRV\t6\tfm\tSHARE\t\t20\t2,1\t3\tgiven", "E-bcbc.tsv line 7: a formula needs its ig"},
        {"bcbc.tsv", 3, "TOYDRV\t2\tset\tREG\t2\t3\t\t\tgiven", "E-bcbc.tsv line 3: ig given for a derived"},
        {"bcbc.tsv", 7, "TOYDRV\t6\tfm\tSHARE\t5\t20\t2,9\t3\tgiven", "E-bcbc.tsv line 7: array 9 unknown"},
        {"bcbc.tsv", 7, "TOYDRV\t6\tfm\tSHARE\t5\t20\t2,1\t\tgiven",
         "E-bcbc.tsv line 7: a formula needs its written coefficient"},
        {"data.tsv", 2, "1\tread\t2\t2\tXXFL\tMargin flows\tgiven", "E-data.tsv line 2: header must be 4"},
        {"data.tsv", 2, "1\tread\t2\t3\tFLOW\tMargin flows\tgiven", "E-data.tsv line 2: bad flno \"3\""},
        {"files.tsv", 2, "1\tSETS\tmaybe\th\tsets\tgiven", "E-files.tsv line 2: type must be old or new"},
        {"program.tsv", 3, "identity\t<toy>\textra\tfield", "E-program.tsv line 3: 4 fields, header has 3"},
        {"program.tsv", 6, "switch1\ty\t", "E-program.tsv line 6: switch1 has no reason"},
        {"program.tsv", 6, "colour\tblue\t", "E-program.tsv line 6: unknown key \"colour\""},
    });
}

// Where a program departs from its model as stated, a row keeps the
// model's own form in the column "stated" beside the form built: korvane's
// 13 stage formulas and 53 routines.  A stated form needs the form built
// and differs from it.
TEST_F(ManifestTest, StatedFormsStandBesideTheFormsBuilt)
{
    Manifest m;
    ErrMsg err;
    // Loaded straight from the manifest folder, without a copy, because this part only reads.
    loadManifest(std::string(ZV_MANIFEST_DIR) + "/korvane", m, err);
    ASSERT_OK(err);
    int formulas = 0, routines = 0;
    for (const auto& st : m.statements)
        if (!st.stated.empty()) {
            ++formulas;
            // On failure the row's ref is printed, since the loop itself gives no hint of which
            // statement it was.
            EXPECT_NE(st.stated, st.formula) << st.ref;
        }
    for (const auto& b : m.submatrices)
        if (!b.stated.empty()) {
            // The total of 86 expected below is the 53 routines named above the test plus 2, 3, 1,
            // 26 and 1.
            ++routines;
            // This looks at the form built: a row with a stated form must not be simple, even
            // where the form it states is.
            EXPECT_FALSE(b.simple) << b.tag;
        }
    EXPECT_EQ(formulas, 13);
    // With o_powerotp's two, regionalincome's three, c_poweroftaxsct's one,
    // the 26 of tfmsub and tfdsub in the second power family and
    // supplyprices' output wedge (a simple submatrix as stated).
    EXPECT_EQ(routines, 86);

    // The rows to spoil: S00761's and C00298's, their fields split at tabs.
    const std::string dir = std::string(ZV_MANIFEST_DIR) + "/korvane";
    // Finds the first line holding the piece, splits it into fields and returns its number counted
    // from 1. Blank fields are kept, the last one too: "a", tab, tab, "b" gives three fields. The
    // callers index by column and rely on that.
    const auto find = [&](const std::string& file, const std::string& piece, std::vector<std::string>& fields) {
        const Lines lines = readTextFile(dir + "/" + file);
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].find(piece) != std::string::npos) {
                fields.clear();
                std::size_t from = 0;
                for (std::size_t tab; (tab = lines[k].find('\t', from)) != std::string::npos; from = tab + 1)
                    fields.push_back(lines[k].substr(from, tab - from));
                // The last field has no tab after it, so the loop above leaves it over.
                fields.push_back(lines[k].substr(from));
                return static_cast<int>(k + 1);
            }
        ADD_FAILURE() << piece << " not in " << file;
        return 0;
    };
    // The inverse of the split in find, so an unchanged row comes back as it was. It needs at
    // least one field.
    const auto join = [](const std::vector<std::string>& fields) {
        std::string line = fields.front();
        for (std::size_t k = 1; k < fields.size(); ++k) line += "\t" + fields[k];
        return line;
    };
    std::vector<std::string> routine, formula;
    // The tabs on both sides make the piece match a whole field and not part of a longer one.
    const int routineLine = find("beqs.tsv", "\tS00761\t", routine);
    // The neighbouring field is part of the piece to narrow the match, as find stops at the first
    // line that fits.
    const int formulaLine = find("bcbc.tsv", "\tC00298\t1176\t", formula);
    ASSERT_EQ(routine.size(), 10u);
    ASSERT_EQ(formula.size(), 12u);
    // Each copy is spoiled in a single field, so the refusal can be put down to that field.
    std::vector<std::string> same = routine, bare = routine, noFormula = formula;
    same[9] = same[7];      // stated := entries
    bare[7].clear();        // no entries
    noFormula[10].clear();  // no formula
    // A std::string, because two string literals cannot be joined with +.
    const std::string at = " line ";
    // The c_str() pointers refer to temporary strings that live until this whole call ends.
    // Building the vector in a variable first would leave them dangling. Line numbers come from
    // find, so rows may move within the tables without a change here.
    expectRefused("korvane",
                  {{"beqs.tsv", routineLine, join(same),
                    ("E-beqs.tsv" + at + std::to_string(routineLine) + ": the stated form is the entries built").c_str()},
                   {"beqs.tsv", routineLine, join(bare),
                    ("E-beqs.tsv" + at + std::to_string(routineLine) + ": a stated form needs the entries built").c_str()},
                   {"bcbc.tsv", formulaLine, join(noFormula),
                    ("E-bcbc.tsv" + at + std::to_string(formulaLine) + ": a stated form needs the formula built").c_str()}});
}

// Three loads from three copies: a required table removed, one switch row removed, and the
// optional tables removed. The first two messages carry no line number, since what is absent has
// no line.
TEST_F(ManifestTest, MissingTablesAndSwitchesAreRefused)
{
    {
        const std::string dir = copyToy();
        std::filesystem::remove(dir + "/bcbc.tsv");
        Manifest m;
        ErrMsg err;
        loadManifest(dir, m, err);
        EXPECT_TRUE(err.startsWith("E-Cannot read bcbc.tsv")) << err.trimmed();
    }
    {
        // The copy from the block above still lies there without its bcbc.tsv, and copying over
        // its other files would throw.
        std::filesystem::remove_all(tempPath("toy-basic"));
        const std::string dir = copyToy();
        Lines lines = readTextFile(dir + "/program.tsv");
        // The tab ends the key, so only a row whose whole key is switch17 is dropped.
        std::erase_if(lines, [](const std::string& l) { return l.starts_with("switch17\t"); });
        writeTextFile(dir + "/program.tsv", lines);
        Manifest m;
        ErrMsg err;
        loadManifest(dir, m, err);
        EXPECT_TRUE(err.startsWith("E-program.tsv: switch17 missing")) << err.trimmed();
    }
    {
        // The optional tables may be absent.
        std::filesystem::remove_all(tempPath("toy-basic"));
        const std::string dir = copyToy();
        for (const char* f : {"elements.tsv", "files.tsv", "data.tsv"}) std::filesystem::remove(dir + "/" + f);
        Manifest m;
        ErrMsg err;
        loadManifest(dir, m, err);
        // The load must succeed here, and the table that is absent must show up as an empty
        // vector.
        EXPECT_OK(err);
        EXPECT_TRUE(m.files.empty());
    }
}

TEST_F(ManifestTest, CommentsBlankLinesAndCarriageReturnsAreSkipped)
{
    const std::string dir = copyToy();
    // The tab matters: read as a row, this line would have two fields where an elements row has
    // three, and the load would be refused.
    appendLine(dir + "/elements.tsv", "# a comment\t with a tab");
    appendLine(dir + "/elements.tsv", "");
    Lines lines = readTextFile(dir + "/sets.tsv");
    // The carriage return lands on the last column, src, and on the header's last name as well.
    // Left in place, "given" would be read with a stray character at its end.
    for (auto& l : lines) l += "\r";
    writeTextFile(dir + "/sets.tsv", lines);
    Manifest m;
    ErrMsg err;
    loadManifest(dir, m, err);
    ASSERT_OK(err);
    // The comment and the blank line must add no element.
    EXPECT_EQ(m.elements.size(), 2u);
    // The src column is the one that had the carriage return behind it, so its kind shows that the
    // character was dropped.
    EXPECT_EQ(m.sets[1].src.kind, Source::Kind::Given);
}

}  // namespace

namespace {

// The complementarity toy: its table, the levels coefficients, system
// names of variables and the read-back from the terminal; and the rows
// that are refused, each at its file and line.
TEST_F(ManifestTest, ComplementarityToyAndItsRefusedRows)
{
    {
        Manifest m;
        ErrMsg err;
        loadManifest(copyToy("toy-cp"), m, err);
        ASSERT_OK(err);
        ASSERT_EQ(m.complementarities.size(), 1u);
        const ComplementarityRow& c = m.complementarities[0];
        EXPECT_EQ(c.name, "CP1");
        EXPECT_EQ(c.bounds, 'L');
        // A bound is given as a number or as the name of a coefficient. Here it is the number 0.0,
        // so the text is kept and the coefficient number is 0, meaning none.
        EXPECT_EQ(c.lowerText, "0.0");
        EXPECT_EQ(c.lowerCoefficient, 0);
        // The seven numbers stand in the order of the row's columns. The last is 0 because bounds
        // 'L' gives a lower bound only, so there is no upper difference.
        EXPECT_EQ((std::vector<std::int32_t>{c.levels, c.expression, c.variable, c.expressionVariable, c.dummy,
                                             c.lowerDifference, c.upperDifference}),
                  (std::vector<std::int32_t>{1, 2, 1, 2, 3, 4, 0}));
        EXPECT_EQ(m.coefficients[1].levelsOf, 2);
        // A variable's name may start with "$", but "$" alone is refused below, and so is a
        // coefficient named "$XLEV".
        EXPECT_EQ(m.variables[4].name, "$del_Comp");
        // The second data row is a read with flno -1, which marks a read-back. Below, -1 on a
        // write and -2 on a read are both refused.
        EXPECT_TRUE(isReadBack(m.data[1]));
        EXPECT_FALSE(isReadBack(m.data[0]));
    }
    expectRefused("toy-cp", {
        {"complementarities.tsv", 2, "1\tCP1\tX\t0.0\t\t1\t2\t1\t2\t3\t4\t0\tgiven",
         "E-complementarities.tsv line 2: bad bounds \"X\""},
        {"complementarities.tsv", 2, "1\tCP1\tB\t0.0\tNOPE\t1\t2\t1\t2\t3\t4\t0\tgiven",
         "E-complementarities.tsv line 2: upper names no coefficient"},
        {"complementarities.tsv", 2, "1\tCP1\tL\t" + std::string(21, '1') + "\t\t1\t2\t1\t2\t3\t4\t0\tgiven",
         "E-complementarities.tsv line 2: lower longer than 20"},
        {"complementarities.tsv", 2, "2\tCP1\tL\t0.0\t\t1\t2\t1\t2\t3\t4\t0\tgiven",
         "E-complementarities.tsv line 2: cpno out of order"},
        {"complementarities.tsv", 2, "1\tCP1\tL\t0.0\t\t1\t2\t1\t2\t7\t4\t0\tgiven",
         "E-complementarities.tsv line 2: bad dummy \"7\""},
        {"variables.tsv", 6, "5\t$\t\tc\tc\tX\tswitch\t\tinvented:I14", "E-variables.tsv line 6: bad name \"$\""},
        {"variables.tsv", 2, "1\tx\t1\tc\tq\tL\tx\tXLEV\tinvented:I14", "E-variables.tsv line 2"},
        {"coefficients.tsv", 2, "1\t$XLEV\tr\t1\tLevels\ty\tn\tCPDRV\tdata\t1\tgiven\tgiven:1,2",
         "E-coefficients.tsv line 2: bad name \"$XLEV\""},
        {"data.tsv", 3, "2\twrite\t2\t-1\tELEV\tLevels\tinvented:I6", "E-data.tsv line 3: only a read has flno -1"},
        {"data.tsv", 3, "2\tread\t2\t-2\tELEV\tLevels\tinvented:I6", "E-data.tsv line 3: bad flno \"-2\""},
    });
}

// An equation table may say why the homogeneity check of the program's
// tests does not hold an equation (k4exempt): the reason is read, a blank
// holds the equation, and a reason too long for the table is refused.
TEST_F(ManifestTest, EquationsMayCarryTheirHomogeneityExemption)
{
    // The header sets the number of fields a row must have, so adding k4exempt here means that the
    // three rows below need a ninth field too.
    const std::string header = "eqno\tname\targs\tstatus\tig\tbacksolved\tlabel\tsrc\tk4exempt";
    const std::string dir = copyToy("toy-sim");
    replaceLine(dir + "/equations.tsv", 1, header);
    // The tab at the end supplies the ninth field as a blank; without it the row would have eight
    // fields and be refused.
    replaceLine(dir + "/equations.tsv", 2, "1\tE_x\t1,2\tc\t8\t\tp_x(c,r) = PRICE(c) p_y(c)\tgiven\t");
    replaceLine(dir + "/equations.tsv", 3,
                "2\tE_y\t1\tc\t9\t\tsum over r of SHR(c,r) p_x(c,r) = p_y(c) + a_y(c)\tgiven\ta share-weighted sum");
    replaceLine(dir + "/equations.tsv", 4, "3\tE_z\t1,2\tb\t10\t3\tf_z(c,r) = p_x(c,r)\tgiven\t");
    Manifest m;
    ErrMsg err;
    loadManifest(dir, m, err);
    ASSERT_OK(err);
    ASSERT_EQ(m.equations.size(), 3u);
    EXPECT_EQ(m.equations[0].k4exempt, "");
    EXPECT_EQ(m.equations[1].k4exempt, "a share-weighted sum");
    EXPECT_EQ(m.equations[2].k4exempt, "");

    // One character past the limit of 80. The same copy is edited again, so the header and the
    // other two rows keep their nine fields.
    replaceLine(dir + "/equations.tsv", 3,
                "2\tE_y\t1\tc\t9\t\tE_y\tgiven\t" + std::string(81, 'x'));
    // m and err are used a second time. The first load was asserted to be without error, so the
    // message checked next comes from this load.
    loadManifest(dir, m, err);
    EXPECT_TRUE(err.startsWith("E-equations.tsv line 3: k4exempt longer than 80")) << err.trimmed();
}

}  // namespace
