// The compiled tables against a manifest: driver rows against bcbc.tsv,
// storage shapes against the argument sets of coefficients.tsv.
#include "driver/tests/support/genmanifest.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "services/tests/support/run_fixture.hpp"

namespace {

using driver::ElementType;
using driver::fixedExtent;
using driver::overSet;

// The source tree's toy manifest (the data folder need not exist).
const std::string kToyProg =
    (std::filesystem::path(ZV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "standin/manifests/toy-prog")
        .string();

// Stands in for the generated routines that formula, guard and assertion rows need an address of.
// It has their signature and an empty body, since the tables here are compared and tallied as
// data.
void noRoutine(int, char, services::ErrMsg&) {}

constexpr std::int32_t kPop[] = {1};
// The order is part of the data: the manifest lists 2,1 for this statement, and the same two
// numbers as 1,2 are reported as a difference further down.
constexpr std::int32_t kShareReads[] = {2, 1};
// Six rows in statement order, which is also how differences number them, counting from 1: the
// formula is row 6. Its arguments are the IG (5), the reference, the routine, the coefficients
// read and the coefficient written (3).
const driver::StatementRow kToyDriver[] = {
    driver::declarations(kPop), driver::setStatement(), driver::setStatement(), driver::dataStatement(),
    driver::dataStatement(),    driver::formula(5, "SHARE", &noRoutine, kShareReads, 3),
};

TEST(GenManifest, ToyProgramTablesMatchItsManifest)
{
    // The table name must be the manifest's driver name, because differences are reported under
    // it. An empty result means that nothing differs.
    const driver::DriverTable tables[] = {{"TOYDRV", kToyDriver}};
    EXPECT_EQ(driver::testing::compareDriverTables(tables, kToyProg), "");
    // Extents stand in the order of the manifest's arguments, and a scalar has rank 0 with an
    // empty list.
    const std::vector<driver::CoefficientShape> shapes = {
        {1, ElementType::real, 0, {}},
        {2, ElementType::real, 2, {overSet(1), overSet(2)}},
        {3, ElementType::real, 1, {overSet(1)}},
    };
    EXPECT_EQ(driver::testing::compareShapes(shapes, kToyProg), "");
}

TEST(GenManifest, DifferencesAreNamed)
{
    // The numbers of kShareReads the other way round, so a comparison that ignored order would let
    // this row pass.
    constexpr std::int32_t kOther[] = {1, 2};
    const driver::StatementRow wrongIg[] = {
        driver::declarations(kPop), driver::setStatement(), driver::setStatement(), driver::dataStatement(),
        driver::dataStatement(),    driver::formula(6, "SHARE", &noRoutine, kShareReads, 3),
    };
    const driver::StatementRow wrongArrays[] = {
        driver::declarations(kPop), driver::setStatement(), driver::setStatement(), driver::dataStatement(),
        driver::dataStatement(),    driver::formula(5, "SHARE", &noRoutine, kOther, 3),
    };
    // The first two of the six rows, both right. No row can then be named as wrong, and the report
    // gives the rest as a count: 6 - 2 = 4.
    const driver::StatementRow missing[] = {driver::declarations(kPop), driver::setStatement()};
    // One row of the wrong kind, in a table that is also five rows short. The expected text names
    // row 1 alone, so the first difference found ends the comparison and the shortage goes
    // unreported.
    const driver::StatementRow wrongKind[] = {driver::setStatement()};
    // The span does not own its rows, so the arrays above must outlive the cases.
    struct Case {
        std::span<const driver::StatementRow> rows;
        std::string expected;
    };
    const Case cases[] = {
        {wrongIg, "TOYDRV row 6: IG 6, manifest 5"},
        {wrongArrays, "TOYDRV row 6: arrays passed differ from 2,1"},
        {missing, "the manifest has 4 statements beyond the tables"},
        {wrongKind, "TOYDRV row 1: set, the manifest has TOYDRV declrun"},
    };
    for (const Case& c : cases) {
        const driver::DriverTable tables[] = {{"TOYDRV", c.rows}};
        // The whole text is compared, so a second difference appended to the first would fail here
        // too.
        EXPECT_EQ(driver::testing::compareDriverTables(tables, kToyProg), c.expected);
    }
}

// Lets a test write its own small manifest into a temporary folder and pass that folder to the
// comparison. The guard and assertion rows further down use it as well as the shapes.
class GenManifestShapes : public services::testing::RunFixture {};

TEST_F(GenManifestShapes, FixedExtentsAreCompared)
{
    enterTempDir();
    // Columns are separated by tabs and the arguments within one by commas. A positive argument is
    // a set number and a negative one a fixed extent, so 1,-5 must match overSet(1) with
    // fixedExtent(5). No sets.tsv is written, and the comparison manages without it.
    writeTextFile(tempPath("coefficients.tsv"),
                  {"csno\tname\ttype\targs\tlabel\tupdated\tpostsim\tdriver\trole\tsrc",
                   "1\tGDPEXP\tr\t1,-5\tx\tn\tn\tM00001\tresult\tgiven",
                   "2\tFLAG\ti\t6\tx\tn\tn\tM00001\tdata\tgiven"});
    std::vector<driver::CoefficientShape> shapes = {
        {1, ElementType::real, 2, {overSet(1), fixedExtent(5)}},
        {2, ElementType::integer, 1, {overSet(6)}},
    };
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()), "");
    shapes[0].extents[1] = fixedExtent(3);
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()),
              "coefficient 1 (GDPEXP): arguments 1,-5 differ from the compiled shape");
    // Puts coefficient 1 right again; otherwise its difference would still be there when the type
    // of coefficient 2 is the one to be reported.
    shapes[0].extents[1] = fixedExtent(5);
    shapes[1].type = ElementType::real;
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()), "coefficient 2 (FLAG): type i compiled r");
}

// A fixed extent written as the fixed set of that size it is declared
// after: the set's size must equal the compiled extent.
TEST_F(GenManifestShapes, AFixedSetStandsForAnExtentOfItsSize)
{
    enterTempDir();
    writeTextFile(tempPath("coefficients.tsv"),
                  {"csno\tname\ttype\targs\tlabel\tupdated\tpostsim\tdriver\trole\tsrc",
                   "1\tGDPEXP\tr\t1,11\tx\tn\tn\tM00001\tresult\tgiven"});
    // Set 11 is of kind fixed and size 5, so argument 11 agrees with fixedExtent(5). Set 1 has
    // size 5 too but is read, and is matched by its number through overSet(1).
    writeTextFile(tempPath("sets.tsv"), {"setno\tname\tlabel\tkind\tsize\tsrc", "1\tREG\tx\tread\t5\tgiven",
                                         "11\tEXPCAT\tx\tfixed\t5\tgiven"});
    std::vector<driver::CoefficientShape> shapes = {{1, ElementType::real, 2, {overSet(1), fixedExtent(5)}}};
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()), "");
    // The set still has size 5, so a compiled extent of 3 differs. The message quotes the argument
    // as the manifest writes it, 11, not the size behind it.
    shapes[0].extents[1] = fixedExtent(3);
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()),
              "coefficient 1 (GDPEXP): arguments 1,11 differ from the compiled shape");
    // A set of that size read from a file is no fixed extent.
    shapes[0].extents[1] = fixedExtent(5);
    // The compiled shape is again the one that matched at first, and set 11 keeps its size but
    // changes its kind. That the result changes also shows that sets.tsv is read anew on each
    // call.
    writeTextFile(tempPath("sets.tsv"), {"setno\tname\tlabel\tkind\tsize\tsrc", "11\tEXPCAT\tx\tread\t5\tgiven"});
    EXPECT_EQ(driver::testing::compareShapes(shapes, tempDir()),
              "coefficient 1 (GDPEXP): arguments 1,11 differ from the compiled shape");
}

}  // namespace

namespace {

// A guard or an assertion that the manifest has and the table lacks, or
// the other way round, is a difference; so is an assertion's line or the
// coefficients it reads.
TEST_F(GenManifestShapes, GuardsAndAssertionsAreCompared)
{
    enterTempDir();
    writeTextFile(tempPath("coefficients.tsv"),
                  {"csno\tname\ttype\targs\tlabel\tupdated\tpostsim\tdriver\trole\tsrc",
                   "1\tSIZE_A\tr\t\tx\tn\tn\tM00001\tresult\tgiven",
                   "2\tSIZE_B\tr\t\tx\tn\tn\tM00001\tresult\tgiven"});
    // The assertion leaves the ref and written columns empty but keeps their tabs, without which
    // 32, 207 and 1,2 would fall into the wrong columns. The first formula reads nothing, so its
    // arrays column is empty.
    writeTextFile(tempPath("bcbc.tsv"),
                  {"driver\tordinal\tkind\tref\tig\tline\tarrays\twritten\tsrc",
                   "M00001\t1\tfm\tSIZE_A\t27\t197\t\t1\tgiven",
                   "M00001\t2\tfmguard\tSIZE_B\t29\t201\t1\t2\tgiven",
                   "M00001\t3\tassert\t\t32\t207\t1,2\t\tgiven"});
    static constexpr std::int32_t kNone[] = {0};
    static constexpr std::int32_t kA[] = {1};
    static constexpr std::int32_t kAB[] = {1, 2};
    static constexpr std::int32_t kBA[] = {2, 1};
    using driver::tablerows::fmguard;
    // Formula and guard rows take no source line, so the manifest's 197 and 201 have no
    // counterpart in the table. The assertion row does take one, 207, and is compared on it.
    const driver::StatementRow good[] = {driver::formula(27, "SIZE_A", &noRoutine, {}, 1),
                                         fmguard(29, "SIZE_B", &noRoutine, kA, 2), driver::assertion(32, 207, &noRoutine, kAB)};
    // Row 2 keeps its IG, arrays and written coefficient and loses just its guard, so the kind is
    // all that can give it away.
    const driver::StatementRow unguarded[] = {driver::formula(27, "SIZE_A", &noRoutine, {}, 1),
                                              driver::formula(29, "SIZE_B", &noRoutine, kA, 2),
                                              driver::assertion(32, 207, &noRoutine, kAB)};
    // Row 3 differs in what it reads as well, 0 against 1,2, yet the expected text names the kind:
    // kinds are compared before arrays.
    const driver::StatementRow formulaForAssertion[] = {driver::formula(27, "SIZE_A", &noRoutine, {}, 1),
                                                        fmguard(29, "SIZE_B", &noRoutine, kA, 2),
                                                        fmguard(32, "SIZE_B", &noRoutine, kNone, 0)};
    const driver::StatementRow wrongLine[] = {driver::formula(27, "SIZE_A", &noRoutine, {}, 1),
                                              fmguard(29, "SIZE_B", &noRoutine, kA, 2),
                                              driver::assertion(32, 218, &noRoutine, kAB)};
    // The assertion reads the right coefficients in the wrong order, which counts as a difference
    // just as it does for a formula.
    const driver::StatementRow wrongReads[] = {driver::formula(27, "SIZE_A", &noRoutine, {}, 1),
                                               fmguard(29, "SIZE_B", &noRoutine, kA, 2),
                                               driver::assertion(32, 207, &noRoutine, kBA)};
    struct Case {
        std::span<const driver::StatementRow> rows;
        std::string expected;
    };
    const Case cases[] = {
        {good, ""},
        {unguarded, "M00001 row 2: fm, the manifest has M00001 fmguard"},
        {formulaForAssertion, "M00001 row 3: fmguard, the manifest has M00001 assert"},
        {wrongLine, "M00001 row 3: line 218, manifest 207"},
        {wrongReads, "M00001 row 3: arrays passed differ from 1,2"},
    };
    for (const Case& c : cases) {
        const driver::DriverTable tables[] = {{"M00001", c.rows}};
        EXPECT_EQ(driver::testing::compareDriverTables(tables, tempDir()), c.expected);
    }
    const driver::DriverTable tables[] = {{"M00001", good}};
    const auto tally = driver::testing::tallyStatements(tables);
    EXPECT_EQ(tally.count.at(driver::StatementKind::assertion), 1);
    EXPECT_EQ(tally.count.at(driver::StatementKind::guardedFormula), 1);
    // The set of formulas holds IG numbers of all three kinds: 27 of the plain formula, 29 of the
    // guarded one and 32 of the assertion.
    EXPECT_EQ(tally.formulas, (std::set<std::int32_t>{27, 29, 32}));
}

// The simulation phases' drivers: every group is compared, so a missing
// or misnamed driver is named with its table.
TEST(GenManifest, DriverGroupsAreComparedPhaseByPhase)
{
    // The simulation manifest lies beside the toy program's, so the path goes up one folder and
    // down again.
    const std::string toySim = (std::filesystem::path(kToyProg).parent_path() / "toy-sim").string();
    // The routines are null here and in the groups below: the names are what is compared, and
    // nothing may call through these entries.
    const driver::DriverEntry reads[] = {{"SIMDRV", nullptr}};
    const driver::GroupDriver<driver::EquationArguments> equations[] = {{"EQDRV", nullptr}};
    const driver::GroupDriver<driver::BacksolveArguments> backsolves[] = {{"BSDRV", nullptr}};
    const driver::GroupDriver<driver::UpdateArguments> updates[] = {{"UPDRV", nullptr}};
    const driver::GroupDriver<driver::UpdateArguments> misnamed[] = {{"UPDRV2", nullptr}};
    EXPECT_EQ(driver::testing::compareDriverGroups({reads, {}, equations, backsolves, updates}, toySim), "");
    // SIMDRV has moved from the first group to the second and still matches, so it does not matter
    // which of these two holds a driver.
    EXPECT_EQ(driver::testing::compareDriverGroups({{}, reads, equations, backsolves, updates}, toySim), "");
    // With no equation driver compiled the list in the message is empty, and the manifest file at
    // fault is named first.
    EXPECT_EQ(driver::testing::compareDriverGroups({reads, {}, {}, backsolves, updates}, toySim),
              "beqs.tsv: drivers (EQDRV), compiled ()");
    EXPECT_EQ(driver::testing::compareDriverGroups({reads, {}, equations, backsolves, misnamed}, toySim),
              "bupd.tsv: drivers (UPDRV), compiled (UPDRV2)");
}

}  // namespace
