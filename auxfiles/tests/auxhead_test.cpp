// The head of the Auxiliary Statement file and the checks that the two
// Auxiliary files belong to each other and to the program, on small files
// made by the test builder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/tests/support/aux_fixture.hpp"
#include "auxfiles/tests/support/auxbuilder.hpp"
#include "blocks/pqbas1.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "tables/runtables.hpp"

namespace {

using namespace auxfiles;
namespace axt = auxfiles::testing;
using services::ErrMsg;

using auxfiles::testing::msg;

// Builds small Statement and Table files in the temporary folder and hands the tests units open
// for reading. The tests then pass those units to the checking routines and look at the error, the
// printed text and the values returned.
class AuxFilesTest : public auxfiles::testing::AuxRunTest {
protected:
    void SetUp() override
    {
        AuxRunTest::SetUp();
        // Done after the base set-up, so that terminalHas sees only what the test itself prints.
        clearOutput();
    }
    void TearDown() override
    {
        // Unit numbers start at 51, so unit 51 is slot 0 of the table. A unit whose slot holds no
        // file is passed over, as it has already been closed.
        for (int u : units_)
            if (services::zvbas1().units[static_cast<std::size_t>(u - 51)].file) harray::testing::closeUnit(u);
        RunFixture::TearDown();
    }
    // A Statement file with the head given, open for reading.
    int statementFile(const axt::StatementHeadLayout& layout)
    {
        const std::string path = tempPath("model.axs");
        int u = harray::testing::openUnit(path, true, false);
        ErrMsg err;
        axt::writeStatementHead(u, layout, err);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns an int.
        EXPECT_FALSE(err.isError()) << err.text();
        harray::testing::closeUnit(u);
        // Opened a second time for reading, so the test starts at the first record.
        u = harray::testing::openUnit(path, false, false);
        units_.push_back(u);
        return u;
    }
    int tableFile(const axt::TableIdentityLayout& layout)
    {
        const std::string path = tempPath("model.axt");
        int u = harray::testing::openUnit(path, true);
        ErrMsg err;
        axt::writeTableIdentity(u, layout, err);
        EXPECT_FALSE(err.isError()) << err.text();
        harray::testing::closeUnit(u);
        u = harray::testing::openUnit(path, false);
        // Noted only after the second opening; the unit used for writing is closed already.
        units_.push_back(u);
        return u;
    }
    // Units handed out for reading, which TearDown closes even when a test stops early at an
    // ASSERT.
    std::vector<int> units_;
};

TEST_F(AuxFilesTest, HeadIsReadIntoItsPlaces)
{
    // Most values differ from one another, so a field taken from the wrong position shows. For
    // example, benf comes back with its first entry, 3, as numcvc and its last, 11, as bvcstnSize.
    axt::StatementHeadLayout layout;
    layout.benf = {3, 9, 4, 11};
    layout.statements = {4, 7, 12};
    layout.numin = 5;
    layout.numfm = 6;
    layout.occurrences = {70, 80};
    // The layout counts switches from 0 and switchOn from 1: entry 0 is switchOn(1) and entry 15
    // is switchOn(16).
    layout.switches[0] = true;    // displays
    layout.switches[7] = true;    // writes
    layout.switches[15] = true;   // assertions
    layout.counts = {10, 20, 30, 2, 5, 6, 2, 1, 9, 40, 50, 60, 13, 14, 0};
    layout.runCounts = {1, 2, 3, 30, 5};
    layout.strayRecords = true;   // records between the groups are skipped
    const int u = statementFile(layout);
    AuxStatementHead h;
    // Starts as true, so the false expected at the end must have been set by pqraxs.
    bool approx = true;
    ErrMsg err;
    pqraxs(u, kAuxStatementVersion, h, approx, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(h.numcvc, 3);
    EXPECT_EQ(h.bvcstnSize, 11);
    EXPECT_EQ(h.csrigCount, 7);
    EXPECT_EQ(h.csmvcSize, 12);
    EXPECT_EQ(h.numin, 5);
    EXPECT_EQ(h.numfm, 6);
    EXPECT_EQ(h.topvcoccinfo, 80);
    // These two sizes are not in h: pqraxs leaves them in the shared hsinc1 tables.
    EXPECT_EQ(tables::hsinc1().mxhsrs, 1);
    EXPECT_EQ(tables::hsinc1().mxhsns, 8);
    EXPECT_TRUE(h.switchOn(1));
    EXPECT_FALSE(h.switchOn(2));
    EXPECT_TRUE(h.switchOn(16));
    EXPECT_EQ(h.numcs, 10);
    EXPECT_EQ(h.numrd, 2);
    EXPECT_EQ(h.count9, 9);
    EXPECT_EQ(h.ncsstn, 60);
    EXPECT_EQ(h.numtr, 14);
    EXPECT_EQ(h.counts[3], 30);
    EXPECT_EQ(services::trimmed(h.infoFile), "model.inf");
    // Compared with its padding, since the creation text is held at the full 40 characters; the
    // file name above is compared trimmed.
    EXPECT_EQ(h.creation, services::padded("at 11:32:05 on 20-MAY-2014", 40));
    EXPECT_EQ(h.modelNumig, 4);
    EXPECT_EQ(h.modelCount13b, 13);
    EXPECT_TRUE(h.modelSwitch8);
    EXPECT_FALSE(approx);   // no complementarities

    // The last count is the only change from the first file. At 0 approx was cleared; at 2 it must
    // come out true.
    layout.counts[14] = 2;
    const int v = statementFile(layout);
    approx = true;
    pqraxs(v, kAuxStatementVersion, h, approx, err);
    EXPECT_TRUE(approx);
}

TEST_F(AuxFilesTest, DamagedHeads)
{
    // An empty printed text means that the terminal is not looked at for that case.
    struct Case {
        std::string what;
        axt::StatementHeadLayout layout;
        std::string message;
        std::string printed;
    };
    // Starts from the builder's default layout and applies one change, so each case has a single
    // thing wrong and the message can be tied to it.
    auto with = [](auto change) {
        axt::StatementHeadLayout s;
        change(s);
        return s;
    };
    // The version must match 62 exactly: 61 and 63 are both refused, and a head without a version
    // record is reported as version 0. A shortened file, a missing tag and a negative count each
    // end in an error of their own.
    const std::vector<Case> cases = {
        {"version 61", with([](auto& s) { s.version = 61; }), "E-Incompatible Auxiliary files",
         " [RQVNO=62 but version number on AXS/HSS file is 61.]"},
        {"version 63", with([](auto& s) { s.version = 63; }), "E-Incompatible Auxiliary files",
         " [RQVNO=62 but version number on AXS/HSS file is 63.]"},
        {"no version", with([](auto& s) { s.withVersion = false; }), "E-Incompatible Auxiliary files",
         " [RQVNO=62 but version number on AXS/HSS file is 0.]"},
        {"end in record 3", with([](auto& s) { s.endBefore = 3; }), "E--END OF FILE DURING READ", ""},
        {"end in record 6", with([](auto& s) { s.endBefore = 6; }), "E--END OF FILE DURING READ", ""},
        {"no HSEN", with([](auto& s) { s.missingTag = "HSEN"; }), "E-Header \"HSEN\" not found", ""},
        {"negative count", with([](auto& s) { s.counts[6] = -1; }),
         "E-Negative count in the Auxiliary Statement file head", ""},
    };
    for (const auto& c : cases) {
        // Without this, text printed for an earlier case could satisfy the check of a later one.
        clearOutput();
        const int u = statementFile(c.layout);
        AuxStatementHead h;
        bool approx = false;
        ErrMsg err;
        pqraxs(u, kAuxStatementVersion, h, approx, err);
        EXPECT_EQ(msg(err), c.message) << c.what;
        if (!c.printed.empty()) {
            EXPECT_TRUE(terminalHas(c.printed)) << c.what << "\n" << terminalText();
            EXPECT_TRUE(terminalHas(" You need to rerun the current version of QUENDIL first.")) << c.what;
        }
    }
}

TEST_F(AuxFilesTest, CreationTextsAndCodeForm)
{
    // Must equal the creation text that the builder puts on the Table file by default, since the
    // cases leave that side alone.
    const std::string made = services::padded("at 11:32:05 on 20-MAY-2014", 40);
    struct Case {
        std::string what, statement, program, codeKind, message, printed;
    };
    // Each bad case changes one input. The texts are compared exactly: "may" against "MAY" is a
    // mismatch, and so is one second's difference in the program's text.
    const std::vector<Case> cases = {
        {"all agree", made, made, "y", "", "[This PQ-program was created by QUENDIL at 11:32:05 on 20-MAY-2014.]"},
        {"files differ in case", "at 11:32:05 on 20-may-2014", made, "y", "E-AX date problem",
         " AXS file was created at 11:32:05 on 20-may-2014 while"},
        {"program differs", made, "at 11:32:06 on 20-MAY-2014", "y", "E-PG date problem",
         " Program was created at 11:32:06 on 20-MAY-2014 while"},
        {"older code form", made, made, "n", "E-Older model code linked with newer libraries",
         " but it has been linked with libraries of the newer code form."},
        {"unknown code form", made, made, "x", "E-Unexpected CH90CD", ""},
    };
    for (const auto& c : cases) {
        clearOutput();
        axt::TableIdentityLayout layout;
        layout.codeKind = c.codeKind;
        const int table = tableFile(layout);
        // Receives the text read from the Table file, at the 40 characters that the other two
        // texts are padded to.
        std::string tableCreation(40, ' ');
        ErrMsg err;
        pqcaxd("pq", services::padded(c.statement, 40), tableCreation, table, services::padded(c.program, 40), err);
        EXPECT_EQ(msg(err), c.message) << c.what;
        if (!c.printed.empty()) {
            EXPECT_TRUE(terminalHas(c.printed)) << c.what << "\n" << terminalText();
        }
        // Checked for the refused cases too: the text must be filled in before pqcaxd reports an
        // error.
        EXPECT_EQ(tableCreation, made) << c.what;
    }
}

TEST_F(AuxFilesTest, ReleaseAndCompiler)
{
    // Set before pqcgrn is called; the release message expected below speaks of the PQ-program
    // library.
    blocks::pqbas1().ispqprog = 1;
    struct Case {
        std::string what;
        std::int32_t release;
        std::string compiler, message, printed;
    };
    // The first case carries the values of the running side, 110000 and GF64. Each of the others
    // changes one of them on the file, so release and compiler are tested apart.
    const std::vector<Case> cases = {
        {"same", 110000, "GF64", "", ""},
        {"other release", 100000, "GF64", "E-QUENDIL and libraries from different VARNOCK releases",
         "  [Quendil Release number=100000, PQ-program Library Release number=110000.]"},
        {"other compiler", 110000, "IF64", "E-QUENDIL and EXE built with different compilers", "  was built with IF64"},
    };
    for (const auto& c : cases) {
        clearOutput();
        axt::TableIdentityLayout layout;
        layout.release = c.release;
        layout.compiler = c.compiler;
        const int table = tableFile(layout);
        ErrMsg err;
        pqcgrn(table, err);
        EXPECT_EQ(msg(err), c.message) << c.what;
        if (!c.printed.empty()) {
            EXPECT_TRUE(terminalHas(c.printed)) << c.what << "\n" << terminalText();
        }
    }
}

TEST_F(AuxFilesTest, StatusTablesReset)
{
    // No files: nothing to do and nothing touched.
    pqiafs();
    ErrMsg err;
    // Makes the tables for 2 files, so the loops below have entries to work on.
    tables::allfl(2, err);
    ASSERT_FALSE(err.isError()) << err.text();
    auto& t = tables::hsinc5();
    for (int i = 1; i <= t.mmnfl; ++i) {
        // Every entry is set to 'y' first, so an 'n' found later comes from pqiafs and not from
        // the way the tables were made.
        for (int v = 1; v <= 9; ++v) t.afs(i, v) = 'y';
        t.fltempcopy(i) = 'y';
    }
    pqiafs();
    for (int i = 1; i <= t.mmnfl; ++i) {
        for (int v = 1; v <= 9; ++v) EXPECT_EQ(t.afs(i, v), 'n');
        EXPECT_EQ(t.fltempcopy(i), 'n');
    }
}

}  // namespace
