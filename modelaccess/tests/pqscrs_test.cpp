// pqscrs: the records of each statement, their checks, the decision
// whether a statement is carried out on this pass, and the reads, writes
// and displays it carries out on the kit's model.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/pqchel.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/rdti.hpp"
#include "harray/checkedread.hpp"
#include "harray/headersearch.hpp"
#include "harray/typedio.hpp"
#include "modelaccess/pqscrs.hpp"
#include "modelaccess/tests/support/pqscrs_records.hpp"
#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/modelaccess.hpp"
#include "tables/runtables.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/golden.hpp"
#include "tables/worktables.hpp"

namespace modelaccess {
namespace {

using services::ErrMsg;
using testing::StatementRecords;
using testing::coefficientStatement;
using testing::fixElements;
using testing::mapSubsets;

// Fixture for tests of the records and their checks. A test on it that needs the model's arrays
// allocates them itself; the fixtures further down do so in SetUp.
class Pqscrs : public testing::PqscrsFixture {};

// ---- Lockstep ----------------------------------------------------------------

// Every shape of statement leaves the file at the next statement's head,
// whether it is carried out or not.
TEST_F(Pqscrs, EveryStatementShapeLeavesTheNextHead)
{
    struct Shape {
        const char* what;
        // A function and not a finished record, so each pass through the loops below builds its
        // statement afresh and changes made for one run cannot reach the next.
        std::function<StatementRecords()> make;
    };
    const std::vector<Shape> shapes = {
        {"read, whole", [&] { return coefficientStatement("rd", 3, kit.scalar); }},
        {"read, fixed elements", [&] {
             // One number for each argument: 2 fixes the first argument at its second element, and
             // 0 leaves the second argument whole.
             auto s = coefficientStatement("rd", 3, kit.i2);
             fixElements(s, {2, 0});
             return s;
         }},
        {"read over subsets", [&] {
             // The lists run by argument: fixed elements, sets actually used, and length of each
             // subset chain, followed by the chains themselves. Here S2 is fixed at element 1, and
             // the third argument runs over A, which reaches the coefficient's own set in two
             // steps, A in B and B in C.
             auto s = coefficientStatement("rd", 3, kit.r3);
             mapSubsets(s, {0, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
             return s;
         }},
        {"write with a long name", [&] {
             auto s = coefficientStatement("wr", 3, kit.r3);
             s.longName = "values of R3";
             // Must be the length of the text above; "values of R3" has 12 characters.
             s.object.longNameLength = 12;
             return s;
         }},
        {"write, negative long-name length", [&] {
             auto s = coefficientStatement("wr", 3, kit.r3);
             s.object.longNameLength = -4;
             return s;
         }},
        {"mapping write", [&] {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.longName = "m";
             s.object.longNameLength = 1;
             fixElements(s, {0});
             return s;
         }},
        {"display of a variable", [&] {
             auto s = coefficientStatement("ds", 3, kit.r3, 0);
             // A negative object number in a display stands for a variable. The helper filled in
             // R3's three arguments, so the count and the sets must be replaced to fit VC.
             s.object.object = -kit.vc;
             s.object.nargs = 1;
             s.object.sets = {kit.s3};
             return s;
         }},
        {"write of a set", [&] {
             auto s = coefficientStatement("wr", 3, kit.scalar, -1, 't');
             // For object type 's' the negative number names the set to be written, while type 'S'
             // in the next shape stands for all sets.
             s.object.object = -kit.s3;
             s.object.objectType = 's';
             return s;
         }},
        {"write of all sets", [&] {
             auto s = coefficientStatement("wr", 3, kit.scalar);
             s.object.object = -1;
             s.object.objectType = 'S';
             return s;
         }},
        {"update-mode write", [&] {
             auto s = coefficientStatement("wr", 3, kit.upd);
             s.object.updateMode = 1;
             return s;
         }},
    };
    for (const char doig : {'n', 'y'}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.what) + (doig == 'y' ? ", carried out" : ", left out"));
            doAll(doig);
            // Carried out only where that needs no file: at the terminal, on
            // the Display file, or not at all.
            args().writeNow = doig == 'y';
            auto s = shape.make();
            // Statements that would need a data file are passed over when they would be carried
            // out; displays stay in, since the fixture provides their file.
            if (doig == 'y' && s.object.file > 0 && s.head.kind != "ds") continue;
            // The second argument is the number of the head record that follows the statement.
            // Reading one record too few or too many would make nextHead() return something other
            // than 7.
            open({s}, 7);
            ErrMsg err;
            run(err);
            ASSERT_OK(err) << terminalText();
            EXPECT_EQ(nextHead(), 7);
            // The flag reports that a write statement was met, not that it was carried out: it is
            // expected for 'n' as well as 'y'.
            EXPECT_EQ(wrote, s.head.kind == "wr" || s.head.kind == "wm");
            if (wrote) {
                EXPECT_EQ(wroteIg, 3);
            }
        }
    }
}

// A statement left out needs no set sizes: a walk of the file before any
// set statement has run (every size still -1) reads past the statements;
// one carried out at those sizes stops.
TEST_F(Pqscrs, StatementLeftOutNeedsNoSetSizes)
{
    auto& t5 = tables::hsinc5();
    // Fixed elements and subset chains are normally checked against set sizes, so those two shapes
    // would show a check made too early.
    for (std::int32_t set = 1; set <= t5.numst; ++set) t5.ssz(set) = -1;
    auto fixed = coefficientStatement("rd", 3, kit.i2);
    fixElements(fixed, {2, 0});
    auto mapped = coefficientStatement("rd", 3, kit.r3);
    mapSubsets(mapped, {0, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
    for (const auto& s : {coefficientStatement("rd", 3, kit.r3), fixed, mapped}) {
        doAll('n');
        open({s}, 7);
        ErrMsg err;
        run(err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(nextHead(), 7);

        doAll('y');
        // The first run has read past the statement, so the file is opened afresh before the same
        // statement is tried as one to carry out.
        open({s}, 7);
        run(err);
        EXPECT_TRUE(err.startsWith("E-Unexpected SSZ")) << err.trimmed();
    }
}

TEST_F(Pqscrs, SeveralStatementsInOneCallAndNoneForZero)
{
    doAll('n');
    open({coefficientStatement("rd", 1, kit.scalar), coefficientStatement("ds", 2, kit.r3, 0),
          coefficientStatement("wr", 4, kit.i2)},
         9);
    ErrMsg err;
    // Counts of 0 and -2 must read nothing. If either took a record, the call for three statements
    // would not start at the first head and could not end at head 9.
    run(err, 0);
    ASSERT_OK(err);
    run(err, -2);
    ASSERT_OK(err);
    run(err, 3);
    ASSERT_OK(err);
    EXPECT_TRUE(wrote);
    // The number is that of the write, the third statement, and not of the read or the display
    // before it.
    EXPECT_EQ(wroteIg, 4);
    EXPECT_EQ(nextHead(), 9);
}

// ---- Record checks -------------------------------------------------------------

struct Mutation {
    const char* field;
    std::function<void(StatementRecords&, const testing::KitModel&)> change;
    // Compared with the beginning of the actual message only, so the text may go on with details.
    const char* message;   // the start of the message
    bool internal = true;  // an internal error (exit code 4)
};

TEST_F(Pqscrs, EverySingleFieldMutationEndsInAnErrorMessage)
{
    // Limits are taken from the tables and not written as numbers, so a mutation such as numcs + 1
    // stays the first value out of range if the kit model grows.
    const auto& t5 = tables::hsinc5();
    const auto& t1 = tables::hsinc1();
    // Where a count is changed, the data that depends on it is usually changed too: NARG 8 comes
    // with eight sets and LNAMELEN 71 with 71 characters. The record is then whole, and the range
    // check is what refuses it. The NSSMAP sum case does the opposite: it lowers one argument's
    // count to 1 and leaves the total at 2, so the two disagree.
    const std::vector<Mutation> mutations = {
        {"IG 0", [](auto& s, auto&) { s.head.statement = 0; }, "E-Record field IG out of range"},
        {"IG above MMNIG", [&](auto& s, auto&) { s.head.statement = t5.mmnig + 1; }, "E-Record field IG out of range"},
        {"IGTYPE", [](auto& s, auto&) { s.head.kind = "xx"; }, "E-Unexpected IGTYPE:xx"},
        {"NARG 8", [](auto& s, auto&) { s.object.nargs = 8; s.object.sets.resize(8, 1); },
         "E-Record field NARG out of range"},
        {"NARG -1", [](auto& s, auto&) { s.object.nargs = -1; }, "E-Record field NARG out of range"},
        {"LNAMELEN 71", [](auto& s, auto&) { s.object.longNameLength = 71; s.longName = std::string(71, 'x'); },
         "E-Record field LNAMELEN out of range"},
        {"CSOW", [](auto& s, auto&) { s.object.csow = 1; }, "E-Expect CSOW false"},
        {"ARGSET 0", [](auto& s, auto&) { s.object.sets[0] = 0; }, "E-Record field ARGSET out of range"},
        {"ARGSET above NUMST", [&](auto& s, auto&) { s.object.sets[1] = t5.numst + 1; },
         "E-Record field ARGSET out of range"},
        {"CSNO above NUMCS", [&](auto& s, auto&) { s.object.object = t1.numcs + 1; },
         "E-Record field CSNO out of range"},
        {"FLNO 0", [](auto& s, auto&) { s.object.file = 0; }, "E-Record field FLNO out of range"},
        {"FLNO -2", [](auto& s, auto&) { s.object.file = -2; }, "E-Record field FLNO out of range"},
        {"FLNO above MMNFL", [&](auto& s, auto&) { s.object.file = t5.mmnfl + 1; }, "E-Record field FLNO out of range"},
        {"NWFLNO -1", [](auto& s, auto&) { s.object.file2 = -1; }, "E-Record field NWFLNO out of range"},
        {"NWFLNO above MMNFL", [&](auto& s, auto&) { s.object.file2 = t5.mmnfl + 1; },
         "E-Record field NWFLNO out of range"},
        {"READNO 0", [](auto& s, auto&) { s.object.readNumber = 0; }, "E-Record field READNO out of range"},
        {"READNO above MMNRD", [&](auto& s, auto&) { s.object.readNumber = t1.mmnrd + 1; },
         "E-Record field READNO out of range"},
        {"ACTP", [](auto& s, auto&) { s.object.objectKind = 'x'; }, "E-Unexpected ACTP"},
        {"IEINT -1", [](auto& s, auto&) { s.index.elements[0] = -1; }, "E-Record field IEINT out of range"},
        {"IEINT above the set size", [](auto& s, auto&) { s.index.elements[0] = 4; },
         "E-Record field IEINT out of range"},
        {"STMSET", [](auto& s, auto&) { s.index.smallSets[2] = 0; }, "E-Record field STMSET out of range"},
        {"NMAP -1", [](auto& s, auto&) { s.index.totalMaps = -1; s.index.chains.clear(); },
         "E-Record field NMAP out of range"},
        {"NMAP 61", [](auto& s, auto&) { s.index.totalMaps = 61; s.index.chains.assign(61, 1); }, "E-MXMPSK too small"},
        {"NSSMAP with IEINT", [](auto& s, auto&) { s.index.mapCounts[1] = 1; }, "E-IEINT,NSSMAP error"},
        {"NSSMAP sum", [](auto& s, auto&) { s.index.mapCounts[2] = 1; }, "E--TYPE: 1  POSITION: 123"},
        {"UPDMOD on a read", [](auto& s, auto&) { s.object.updateMode = 1; }, "E-Expect wr or wm in UPDMOD"},
        // A read goes into a coefficient: a variable's number would name
        // another object.
        {"ISVC on a read", [](auto& s, auto&) { s.object.variableWrite = 1; }, "E-Record field ISVC out of range"},
        {"list entry 0", [](auto& s, auto&) { s.index.chains[0] = 0; }, "E-Record field SUBSET LIST out of range"},
        {"list entry above NUMSS", [&](auto& s, auto&) { s.index.chains[1] = t5.numss + 1; },
         "E-Record field SUBSET LIST out of range"},
    };
    for (const auto& m : mutations) {
        SCOPED_TRACE(m.field);
        // The flag stays set once an internal error has occurred, so without this reset an earlier
        // case would answer for a later one.
        services::zvbas1().zvinternalerroroccurred = false;
        auto s = coefficientStatement("rd", 3, kit.r3);
        // The statement has a fixed element as well as a two-step chain, so the index record has a
        // valid entry in each field that the mutations spoil.
        mapSubsets(s, {0, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
        m.change(s, kit);
        open({s});
        ErrMsg err;
        run(err);
        EXPECT_EQ(err.trimmed().substr(0, std::string(m.message).size()), m.message);
        EXPECT_EQ(services::zvbas1().zvinternalerroroccurred, m.internal);
    }
}

TEST_F(Pqscrs, MappingListOfSixtyIsAccepted)
{
    doAll('n');
    auto s = coefficientStatement("rd", 3, kit.r3);
    // Sixty is the longest list accepted; 61 is refused in the mutations above. The entries repeat
    // one subset and form no real chain, which does not matter here because the statement is left
    // out and only its records are read.
    mapSubsets(s, {0, 0, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 60}, std::vector<std::int32_t>(60, kit.abSubset));
    open({s}, 5);
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nextHead(), 5);
}

TEST_F(Pqscrs, MappingRecordAndShortRecordsAreRefused)
{
    struct Case {
        const char* what;
        // Works on the file builder and not on a statement, because some cases need a file that no
        // complete statement gives: a record cut short, or no record at all.
        std::function<void(tables::testing::StatementFileBuilder&)> build;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"FROMSET", [&](auto& b) {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.mapping.domain = 0;
             s.addTo(b);
         }, "E-Record field FROMSET out of range"},
        {"TOSET", [&](auto& b) {
             auto s = coefficientStatement("wm", 3, kit.map);
             s.mapping.codomain = tables::hsinc5().numst + 1;
             s.addTo(b);
         }, "E-Record field TOSET out of range"},
        {"a head record cut short", [&](auto& b) { b.raw(std::vector<std::byte>(6, std::byte{' '})); },
         "E-Read error"},
        {"no record at all", [&](auto&) {}, "E--END OF FILE DURING READ"},
        {"no long-name record", [&](auto& b) {
             // Only the head and the object record are added, so the reader meets the end of the
             // file where the long name should be.
             auto s = coefficientStatement("wr", 3, kit.scalar);
             b.add(s.head).add(s.object);
         }, "E--END OF FILE DURING READ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tables::testing::StatementFileBuilder b;
        c.build(b);
        statementUnit = openStatements(b);
        // The file is built here without open(), so its unit has to be handed to the executor's
        // arguments as well.
        args().statementUnit = statementUnit;
        ErrMsg err;
        run(err);
        EXPECT_EQ(err.trimmed().substr(0, std::string(c.message).size()), c.message);
    }
}

TEST_F(Pqscrs, CallerKindAndUcshmAreCheckedBeforeAnyRecord)
{
    storage.allocateAll();
    open({coefficientStatement("ds", 3, kit.r3, 0)}, 5);
    ErrMsg err;
    args().callerKind = "hs";
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected CALLER: hs");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
    args().callerKind = "pq";
    args().ucshm = true;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Expect UCSHM to be false");
    args().ucshm = false;
    // The same file is used for all three calls. That the last one succeeds and ends at head 5
    // shows that the two refusals came before any record was read.
    run(err);
    ASSERT_OK(err);
    EXPECT_EQ(nextHead(), 5);
}

// ---- Carry-out -----------------------------------------------------------------

class PqscrsCarryOut : public testing::PqscrsFixture {
protected:
    void SetUp() override
    {
        PqscrsFixture::SetUp();
        storage.allocateAll();
        nameFile(1, writeSmallHarFile(), 'h');
        nameFile(2, emptyHarFile("out.har"), 'h');
    }
    // Back to pass 1 of subinterval 1 of calculation 1, writes due.
    void freshPass()
    {
        // The blocks are shared and the cases switch single fields of them on, so each is put back
        // to its defaults in full; a switch left over would change the decision for the next case.
        blocks::pqprei() = {};
        blocks::pqpostsim1() = {};
        blocks::cplog1() = {};
        blocks::cplog1a() = {};
        blocks::cplog7() = {};
        auto& a = args();
        a.firstPass = true;
        a.writeNow = true;
        a.laterPass = false;
        a.pass = a.passes = a.subinterval = a.subintervals = a.attempt = 1;
        a.saveInit = false;
        a.writeAllSteps = false;
        doAll('y');
        // The file holds 2.5 for this scalar, so a value of 0 beforehand shows whether a read took
        // place.
        storage.real(kit.scalar)(1) = 0.0f;
        clearDisplay();
        // The file in use is closed before logical file 2 gets a new name. The growing number
        // gives each case an empty file of its own, so a header written by one case cannot meet
        // the same header from another.
        closeWriteFile();
        nameFile(2, emptyHarFile("out" + std::to_string(++outputs_) + ".har"), 'h');
        // Comes last, so that the terminal holds only what the statement under test puts there.
        clearOutput();
    }

private:
    int outputs_ = 0;
};

TEST_F(PqscrsCarryOut, RulesInOrder)
{
    // Names the trace by which a case is judged: the scalar's new value, lines on the Display
    // file, text at the terminal, or the write file attached.
    enum class Seen { read, display, terminal, written };
    struct Case {
        const char* what;
        std::function<void(PqscrsArgs&)> setUp;
        std::function<StatementRecords(const testing::KitModel&)> statement;
        Seen seen;
        // Whether that trace must appear. Statements left out must still succeed and be read to
        // their end.
        bool expected;
    };
    const auto readScal = [](const testing::KitModel& k) { return coefficientStatement("rd", 3, k.scalar); };
    const auto readScalNotPrelim = [](const testing::KitModel& k) {
        auto s = coefficientStatement("rd", 3, k.scalar);
        // With 'n' the read is not one for the preliminary pass. The cases show that pass 1 of the
        // first subinterval then leaves it out too, while a post-simulation pass or a later
        // subinterval carries it out.
        s.object.readFlag = 'n';
        return s;
    };
    const auto display = [](const testing::KitModel& k) { return coefficientStatement("ds", 3, k.r3, 0); };
    const auto toTerminal = [](const testing::KitModel& k) { return coefficientStatement("wr", 3, k.scalar, -1, 't'); };
    const auto toFile = [](const testing::KitModel& k) { return coefficientStatement("wr", 3, k.scalar, 2); };
    const auto update = [](const testing::KitModel& k) {
        auto s = coefficientStatement("wr", 3, k.upd, 2);
        s.object.updateMode = 1;
        return s;
    };
    const auto updateNotPrelim = [&](const testing::KitModel& k) {
        auto s = update(k);
        s.object.readFlag = 'n';
        return s;
    };
    const auto updatePostsim = [](const testing::KitModel& k) {
        // Same update-mode write, but of a post-simulation coefficient, which must never reach the
        // file this way.
        auto s = coefficientStatement("wr", 3, k.ps, 2);
        s.object.updateMode = 1;
        return s;
    };
    const auto allSets = [](const testing::KitModel& k) {
        auto s = coefficientStatement("wr", 3, k.scalar, 2);
        s.object.object = -1;
        s.object.objectType = 'S';
        return s;
    };
    const auto none = [](PqscrsArgs&) {};
    const auto prelim = [](PqscrsArgs&) { blocks::pqprei().inPreliminaryPass = 1; };
    const auto postsim1 = [](PqscrsArgs&) { blocks::pqpostsim1().postsimPass1 = 1; };
    const auto postsim2 = [](PqscrsArgs&) { blocks::pqpostsim1().postsimStatements = 1; };
    const auto postsim3 = [](PqscrsArgs& a) {
        blocks::pqpostsim1().postsimPass3 = 1;
        // The third post-simulation pass is set up with firstPass off, so the write of all sets
        // has to be let through by the post-simulation switch.
        a.firstPass = false;
    };
    const auto skipped = [this](PqscrsArgs&) { doAll('n'); };
    const auto pass2 = [](PqscrsArgs& a) {
        a.firstPass = false;
        a.pass = 2;
        a.passes = 2;
    };
    // Pass 3 of 3 in subinterval 2 of 2, the very end of a calculation. An update write is left
    // out here unless saveInit is set, yet it is carried out at the end of subinterval 1 of 2.
    const auto lastPassOfLast = [](PqscrsArgs& a) {
        a.pass = a.passes = 3;
        a.subinterval = a.subintervals = 2;
    };
    // Cases come in neighbours that differ in one setting, so a failure points to one rule. In the
    // preliminary pass, for example, a terminal write is carried out while a file write and a
    // display are not; and a file write in pass 2 is left out, unless it is the accurate run and
    // that run's first pass has not been made yet.
    const std::vector<Case> cases = {
        {"read, pass 1", none, readScal, Seen::read, true},
        {"read, pass 1, not a preliminary read", none, readScalNotPrelim, Seen::read, false},
        {"read, preliminary pass", prelim, readScal, Seen::read, true},
        {"read, preliminary pass, not a preliminary read", prelim, readScalNotPrelim, Seen::read, false},
        {"read, post-simulation", postsim1, readScalNotPrelim, Seen::read, true},
        {"read, post-simulation, statement skipped", [&](PqscrsArgs& a) { postsim1(a); skipped(a); },
         readScalNotPrelim, Seen::read, false},
        {"read, pass 2, not updated", pass2, readScal, Seen::read, false},
        {"read, statement skipped", skipped, readScal, Seen::read, false},
        {"read, pass 1 of subinterval 2", [](PqscrsArgs& a) { a.subinterval = 2; }, readScalNotPrelim, Seen::read,
         true},
        {"display", none, display, Seen::display, true},
        {"display, statement skipped", skipped, display, Seen::display, false},
        {"display, preliminary pass", prelim, display, Seen::display, false},
        {"display, post-simulation pass 2", postsim2, display, Seen::display, false},
        {"terminal write", none, toTerminal, Seen::terminal, true},
        {"terminal write, statement skipped", skipped, toTerminal, Seen::terminal, false},
        {"terminal write, preliminary pass", prelim, toTerminal, Seen::terminal, true},
        {"terminal write, post-simulation pass 1", postsim1, toTerminal, Seen::terminal, false},
        {"terminal write, post-simulation pass 2", postsim2, toTerminal, Seen::terminal, true},
        {"terminal write, pass 2", pass2, toTerminal, Seen::terminal, true},
        {"file write", none, toFile, Seen::written, true},
        {"file write, preliminary pass", prelim, toFile, Seen::written, false},
        {"file write, pass 2", pass2, toFile, Seen::written, false},
        {"file write, pass 2 of the accurate run", [&](PqscrsArgs& a) { pass2(a); blocks::cplog1().word1 = 1; },
         toFile, Seen::written, true},
        {"file write, pass 2 of the accurate run after its first pass",
         [&](PqscrsArgs& a) {
             pass2(a);
             blocks::cplog1().word1 = 1;
             // Marks the accurate run's first pass as done, which turns the decision of the case
             // before from yes to no.
             blocks::cplog1a().firstAccuratePassMade = 1;
         },
         toFile, Seen::written, false},
        {"file write, approximate run keeping intermediate results",
         [](PqscrsArgs& a) {
             // An approximate run that keeps intermediate results must leave the write out, but
             // only with writeAllSteps on; without it the combination is an error, tested
             // separately below.
             blocks::cplog1().keepIntermediate = 1;
             a.writeAllSteps = true;
         },
         toFile, Seen::written, false},
        {"update write", none, update, Seen::written, true},
        {"update write, not due", [](PqscrsArgs& a) { a.writeNow = false; }, update, Seen::written, false},
        {"update write of a post-simulation coefficient", none, updatePostsim, Seen::written, false},
        {"update write, last pass of the last subinterval", lastPassOfLast, updateNotPrelim, Seen::written, false},
        {"update write, last pass of the last subinterval, sui",
         [&](PqscrsArgs& a) {
             lastPassOfLast(a);
             a.saveInit = true;
         },
         updateNotPrelim, Seen::written, true},
        {"update write, last pass of the first subinterval", [](PqscrsArgs& a) { a.pass = a.passes = 3; a.subintervals = 2; },
         updateNotPrelim, Seen::written, true},
        {"all sets, first attempt", none, allSets, Seen::written, true},
        {"all sets, second attempt", [](PqscrsArgs& a) { a.attempt = 2; }, allSets, Seen::written, false},
        {"all sets, post-simulation pass 3", postsim3, allSets, Seen::written, true},
        {"all sets, not due", [](PqscrsArgs& a) { a.writeNow = false; }, allSets, Seen::written, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshPass();
        // Must follow freshPass(), which would otherwise wipe out the settings of the case.
        c.setUp(args());
        if (c.what == std::string("read, pass 1 of subinterval 2")) {
            // A text data file's updated values come from NFL + 1 under HDUPD.
            nameFile(3, tempPath("small.har"), 'h');
        }
        auto s = c.statement(kit);
        if (c.what == std::string("read, pass 1 of subinterval 2")) {
            // The statement says text, but in a later subinterval the updated value is looked for
            // under the second header in logical file 3, a Header Array file. Finding 2.5 there
            // proves that the switch of file, form and header was made.
            s.object.fileForm = 't';
            s.object.header2 = "SCAL";
            args().laterPass = true;
        }
        open({s}, 8);
        ErrMsg err;
        run(err);
        ASSERT_OK(err) << terminalText();
        // Checked for each case, carried out or not, because the decision must not alter how many
        // records are read.
        EXPECT_EQ(nextHead(), 8);
        // The evidence is direct: 2.5 can only have come from a file, since freshPass() set the
        // scalar to 0, and writeFile becomes 2 only when logical file 2 has been attached for
        // writing.
        bool seen = false;
        switch (c.seen) {
        case Seen::read: seen = storage.real(kit.scalar)(1) == 2.5f; break;
        case Seen::display: seen = !displayLines().empty(); break;
        case Seen::terminal: seen = terminalHas("SCAL"); break;
        case Seen::written: seen = writeFile == 2; break;
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(PqscrsCarryOut, ApproximateRunWithoutWtallsIsAnInternalError)
{
    freshPass();
    // freshPass() has left writeAllSteps off, so the two settings now contradict each other, and
    // the executor must stop instead of choosing one.
    blocks::cplog1().keepIntermediate = 1;
    open({coefficientStatement("wr", 3, kit.scalar, 2)}, 8);
    ErrMsg err;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Expect WTALLS to be true");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

// In later passes an updated coefficient takes its updated values and a
// coefficient that is not updated keeps its own; neither reads a file.
TEST_F(PqscrsCarryOut, LaterPassReadsTakeUpdatedValuesAndReadNoFile)
{
    freshPass();
    args().firstPass = false;
    args().pass = 2;
    args().passes = 2;
    // The name leads to no file, so any attempt to open it would end in an error and fail the
    // test.
    nameFile(1, tempPath("missing.har"), 'h');
    storage.numberAll();
    auto& upd = storage.update(kit.upd);
    // The update array gets 101 to 106, well apart from the coefficient's own 1 to 6. Element (2,
    // 2) is position 2 + 3 x 1 = 5, hence 105 below, while the scalar, which is not updated, keeps
    // its 1.
    for (std::int64_t k = 1; k <= upd.size(); ++k) upd.data()[k - 1] = 100.0f + static_cast<float>(k);
    auto readUpd = coefficientStatement("rd", 3, kit.upd);
    readUpd.object.readFlag = 'n';
    open({readUpd, coefficientStatement("rd", 4, kit.scalar)}, 8);
    ErrMsg err;
    run(err, 2);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nextHead(), 8);
    EXPECT_EQ(readFile, 0);
    EXPECT_EQ(storage.real(kit.upd)(2, 2), 105.0f);
    EXPECT_EQ(storage.real(kit.scalar)(1), 1.0f);
}

// ---- Reads ----------------------------------------------------------------------

class PqscrsReads : public testing::PqscrsFixture {
protected:
    void SetUp() override
    {
        PqscrsFixture::SetUp();
        storage.allocateAll();
        storage.numberAll();
        nameFile(1, writeSmallHarFile(), 'h');
    }
    // A read of coefficient csno from the text file of the given lines.
    StatementRecords textRead(std::int32_t csno, const services::testing::Lines& lines)
    {
        // A logical file that is already attached is not opened again, so without this a second
        // text under number 2 would be read from the old file.
        closeReadFile();
        nameFile(2, writeTextData("data" + std::to_string(++texts_) + ".txt", lines), 't');
        return coefficientStatement("rd", 3, csno, 2, 't');
    }
    // Runs one statement and checks that it ended at the next head. A failed ASSERT here leaves
    // only this helper, and the calling test goes on with its own checks.
    void runOne(const StatementRecords& s)
    {
        open({s}, 8);
        ErrMsg err;
        run(err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(nextHead(), 8);
    }

private:
    int texts_ = 0;
};

// A Header Array read of a real coefficient goes from the file into
// storage without the transfer buffer, and records the long name found.
TEST_F(PqscrsReads, HeaderArrayReadGoesStraightIntoStorage)
{
    ErrMsg err;
    // Cuts the transfer buffer down to one value. A read of six values through it would have to
    // enlarge it, so a size still at 1 afterwards shows that it was passed by.
    tables::allrcm("d", 1, err);
    ASSERT_OK(err);
    auto s = coefficientStatement("rd", 3, kit.upd);
    // The long name found on the file is kept under the read number, which is why entry 4 is
    // looked at below.
    s.object.readNumber = 4;
    runOne(s);
    EXPECT_EQ(tables::hsinc4().rcmem.size(), 1);
    EXPECT_EQ(storage.real(kit.upd)(1, 1), 0.5f);
    EXPECT_EQ(storage.real(kit.upd)(3, 2), 5.5f);
    EXPECT_EQ(services::trimmed(tables::hsinc1().rdlnm(4)), "updated");

    // The same holds for a write.
    nameFile(2, emptyHarFile("out.har"), 'h');
    // R3 has 24 values, so this write would need an even larger buffer if it went through one.
    runOne(coefficientStatement("wr", 3, kit.r3, 2));
    EXPECT_EQ(tables::hsinc4().rcmem.size(), 1);
    closeWriteFile();
}

// A read of part of a coefficient changes that part only.
TEST_F(PqscrsReads, PartialTextReadsKeepTheRest)
{
    struct Case {
        const char* what;
        std::function<void(StatementRecords&)> select;
        services::testing::Lines lines;
        // Subscripts counted from 1, listed in the order in which the text gives the values, so
        // the first gets 0.5, the next 1.5, and so on.
        std::vector<std::array<std::int64_t, 3>> changed;   // R3 positions set to 0.5, 1.5 ...
    };
    // In the first case the text has a row for each element of S3 and a column for each of S2, so
    // 0.5 and 1.5 go to (1, 1, 2) and (1, 2, 2), which are not neighbours in storage. In the last,
    // the two elements of A are elements 3 and 4 of C, found by following both subsets of the
    // chain.
    const std::vector<Case> cases = {
        {"third argument fixed", [](auto& s) { fixElements(s, {0, 0, 2}); },
         {"3 2 real row_order;", "0.5 1.5", "2.5 3.5", "4.5 5.5"},
         {{1, 1, 2}, {1, 2, 2}, {2, 1, 2}, {2, 2, 2}, {3, 1, 2}, {3, 2, 2}}},
        {"first and third fixed", [](auto& s) { fixElements(s, {3, 0, 4}); },
         {"2 real;", "0.5 1.5"}, {{3, 1, 4}, {3, 2, 4}}},
        {"third over a subset of a subset", [&](auto& s) {
             mapSubsets(s, {2, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
         },
         {"2 real;", "0.5 1.5"}, {{2, 1, 3}, {2, 1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has overwritten part of R3, so the numbering is restored first.
        storage.numberAll();
        // A copy and not a reference, since the read changes the array itself.
        const FArray<float> before = storage.real(kit.r3);
        auto s = textRead(kit.r3, c.lines);
        c.select(s);
        runOne(s);
        const auto& r3 = storage.real(kit.r3);
        std::vector<float> want(before.data(), before.data() + before.size());
        float v = 0.5f;
        for (const auto& p : c.changed) {
            // Turns subscripts into a position counted from 0 for extents 3, 2 and 4, the first
            // running fastest: (3, 1, 4) gives 2 + 3 x (0 + 2 x 3) = 20.
            want[static_cast<std::size_t>((p[0] - 1) + 3 * ((p[1] - 1) + 2 * (p[2] - 1)))] = v;
            v += 1.0f;
        }
        EXPECT_EQ(std::vector<float>(r3.data(), r3.data() + r3.size()), want);
        EXPECT_EQ(tables::hsinc1().rdtxor(1), 'r');
    }
}

TEST_F(PqscrsReads, MissingHeaderReadsNothingWhenAllowed)
{
    tables::hsinc1().echo1 = true;
    auto s = coefficientStatement("rd", 3, kit.scalar);
    s.object.header = "NONE";
    // With 'y' a header that is not on the file is passed over, and the scalar keeps the 1 from
    // the numbering. With 'n', below, the same header is an error.
    s.object.headerExists = 'y';
    runOne(s);
    EXPECT_EQ(storage.real(kit.scalar)(1), 1.0f);
    EXPECT_TRUE(terminalHas("[Header \"NONE\" does not exist so nothing read.]")) << terminalText();
    s.head.statement = 4;
    s.object.headerExists = 'n';
    open({s});
    ErrMsg err;
    run(err);
    EXPECT_TRUE(err.isError());
    // An absent header is a matter of the user's data, so it must be an ordinary error and not an
    // internal one.
    EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(PqscrsReads, IntegerReads)
{
    // A 2I header into a fixed column of I2, then the whole of I2 from text.
    auto part = coefficientStatement("rd", 3, kit.i2);
    part.object.header = "I2  ";
    runOne(part);
    auto& i2 = storage.integer(kit.i2);
    EXPECT_EQ(std::vector<std::int32_t>(i2.data(), i2.data() + 6), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    // The text goes row by row and storage goes column by column, so 7 8 / 9 10 / 11 12 is stored
    // as 7, 9, 11, 8, 10, 12.
    runOne(textRead(kit.i2, {"3 2 integer row_order;", "7 8", "9 10", "11 12"}));
    EXPECT_EQ(std::vector<std::int32_t>(i2.data(), i2.data() + 6), (std::vector<std::int32_t>{7, 9, 11, 8, 10, 12}));

    // A Header Array read of integers takes two dimensions at most, so I3 with its three arguments
    // is refused.
    open({coefficientStatement("rd", 3, kit.i3)});
    ErrMsg err;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Int coeffs read must have dim at most 2 here");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(PqscrsReads, SpreadsheetLayoutWithLabelsIsRefusedAfterReading)
{
    auto s = textRead(kit.i2, {"3 2 integer row_order;", "7 8", "9 10", "11 12"});
    s.object.textOrder = "sse";
    open({s}, 8);
    ErrMsg err;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected TXOO");
    // The values were read by then, but into the work area; the refusal comes before they are
    // copied to the coefficient, which still has its own 6 in the last place.
    EXPECT_EQ(storage.integer(kit.i2)(3, 2), 6) << "nothing copied back";
}

// A value typed at the terminal in the preliminary pass is kept under the
// read number in four digits and taken from there in pass 1.
TEST_F(PqscrsReads, TerminalReadIsAskedOnce)
{
    const int rdt = attachFile(tempPath("terminal.rdt"), services::FileStatus::New, services::FileAction::ReadWrite,
                               services::FileForm::Unformatted);
    ASSERT_NE(rdt, 0);
    ErrMsg err;
    // The unit is marked as a Header Array file and entered in the block below, where the executor
    // looks for the file that keeps values typed at the terminal.
    services::setzvishafile(rdt, 1, err);
    blocks::rdti().unit = rdt;
    blocks::rdti().open = 1;
    // A read table with room for read number 12.
    auto& m = tables::hsinc1();
    // The read table's arrays are freed before allrd allocates them at the new size. There are
    // several loops because a braced list of pointers must have one element type, and these arrays
    // differ in type.
    for (auto* a : {&m.rdfln, &m.rddrls, &m.rdcsn}) a->deallocate();
    for (auto* a : {&m.rdlnm, &m.rdhd}) a->deallocate();
    for (auto* a : {&m.rdtxor, &m.rdinit}) a->deallocate();
    m.rdarg.deallocate();
    tables::allrd(16, err);
    ASSERT_OK(err);
    auto s = coefficientStatement("rd", 3, kit.scalar, -1, 't');
    // Read number 12 becomes the header "0012", so this also tests the filling up to four digits.
    s.object.readNumber = 12;
    blocks::pqprei().inPreliminaryPass = 1;
    typeLines({"2.75"});
    runOne(s);
    EXPECT_EQ(storage.real(kit.scalar)(1), 2.75f);

    std::int32_t found = 0;
    harray::ps4bfsbs(rdt, "0012", found, err);
    ASSERT_OK(err);
    EXPECT_EQ(found, 1);
    // Changes from the preliminary pass to pass 1. The scalar is set to 0 and no line is typed, so
    // 2.75 can only come from the file of kept values.
    blocks::pqprei().inPreliminaryPass = 0;
    blocks::pqprei().layoutFixed = 1;
    storage.real(kit.scalar)(1) = 0.0f;
    clearOutput();
    typeLines({});
    runOne(s);
    EXPECT_EQ(storage.real(kit.scalar)(1), 2.75f);
    EXPECT_EQ(services::trimmed(tables::hsinc1().rdlnm(12)), "Read number 0012 from terminal");
}

// ---- Writes and displays ---------------------------------------------------------

class PqscrsWrites : public testing::PqscrsFixture {
protected:
    void SetUp() override
    {
        PqscrsFixture::SetUp();
        storage.allocateAll();
        storage.numberAll();
    }
    // Runs the statements, each writing to a fresh Header Array file of its
    // own (logical file 2); returns the last file's path.
    std::string writeFile(const std::vector<StatementRecords>& statements, ErrMsg& err)
    {
        closeWriteFile();
        const std::string path = emptyHarFile("out" + std::to_string(++files_) + ".har");
        nameFile(2, path, 'h');
        open(statements, 9);
        run(err, static_cast<std::int32_t>(statements.size()));
        closeWriteFile();
        return path;
    }
    std::string longNameOf(const std::string& path, const std::string& header)
    {
        const int in = openHarFile(path);
        ErrMsg err;
        std::int32_t found = 0;
        harray::ps4bfs(in, header, found, err);
        std::string kind(2, ' ');
        std::string storageKind(4, ' ');
        std::string longName(70, ' ');
        std::int32_t ndim = 0;
        std::array<std::int32_t, 7> sizes{};
        if (found != 0) harray::rdr2ha(in, kind, storageKind, 7, ndim, sizes, longName, err);
        closeFile(in);
        EXPECT_OK(err);
        // "(none)" tells a header that is not on the file from one whose long name is blank; a
        // blank one comes back as a single blank.
        return found == 0 ? "(none)" : std::string(services::trimmed(longName));
    }
    std::vector<std::int32_t> intsOf(const std::string& path, const std::string& header, std::int32_t rows,
                                     std::int32_t cols, std::string* longName = nullptr)
    {
        const int in = openHarFile(path);
        ErrMsg err;
        // Filled with -9, which no test here writes, so a cell that was not read stands out. The
        // result is in storage order, column by column.
        std::vector<std::int32_t> mat(static_cast<std::size_t>(rows * cols), -9);
        std::string ln(70, ' ');
        harray::getimc(in, header, mat, rows, cols, rows, cols, ln, err);
        closeFile(in);
        EXPECT_OK(err) << terminalText();
        if (longName) *longName = ln;
        return mat;
    }

private:
    int files_ = 0;
};

TEST_F(PqscrsWrites, IntegerPartStartsAtItsFixedElements)
{
    auto whole = coefficientStatement("wr", 3, kit.i2, 2);
    auto row2 = coefficientStatement("wr", 4, kit.i2, 2);
    row2.object.header = "ROW2";
    // I2 holds 1 to 6 as a 3 x 2 array, so row 2 is positions 2 and 5. The values lie apart in
    // storage, and a write that took neighbours from the start would give 2 and 3. Column 2, fixed
    // next, is positions 4 to 6.
    fixElements(row2, {2, 0});
    auto col2 = coefficientStatement("wr", 5, kit.i2, 2);
    col2.object.header = "COL2";
    fixElements(col2, {0, 2});
    ErrMsg err;
    const std::string path = writeFile({whole, row2, col2}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(intsOf(path, "I2  ", 3, 2), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(intsOf(path, "ROW2", 1, 2), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(intsOf(path, "COL2", 3, 1), (std::vector<std::int32_t>{4, 5, 6}));
}

TEST_F(PqscrsWrites, IntegersOfThreeArgumentsAreWrittenWholeAsReals)
{
    ErrMsg err;
    const std::string path = writeFile({coefficientStatement("wr", 3, kit.i3, 2)}, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("[Writing values of this integer coefficient as real numbers.]")) << terminalText();
    auto part = coefficientStatement("wr", 3, kit.i3, 2);
    // Fixing one element turns the write into one of a part, which is refused for integers with
    // three arguments; only the whole goes out, as reals.
    fixElements(part, {1, 0, 0});
    writeFile({part}, err);
    EXPECT_EQ(err.trimmed(), "E-Only simple write of int coeff of dim 3 plus allowed");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(PqscrsWrites, MappingValuesOutOfRangeAreRefused)
{
    auto& map = storage.integer(kit.map);
    // Mapping values are element numbers of the target set: 0 lies below the first, and 3 is one
    // more than this target set has.
    for (const std::int32_t bad : {0, 3}) {
        SCOPED_TRACE(bad);
        map(1) = 1;
        map(2) = bad;
        map(3) = 2;
        services::zvbas1().zvinternalerroroccurred = false;
        clearOutput();
        // Both forms must refuse: 'i' writes the numbers themselves, while 'c' would use the bad
        // number to look up an element name.
        for (const char form : {'i', 'c'}) {
            auto s = coefficientStatement("wm", 3, kit.map, 2);
            s.mapping.form = form;
            ErrMsg err;
            writeFile({s}, err);
            EXPECT_EQ(err.trimmed(), "E-Mapping value out of range");
            EXPECT_TRUE(terminalHas("Mapping 'MAP': the value at position 2 is " + std::to_string(bad) + "."))
                << terminalText();
            // The bad value comes from the model's data, so the error must not be marked as
            // internal.
            EXPECT_FALSE(services::zvbas1().zvinternalerroroccurred);
        }
    }
}

TEST_F(PqscrsWrites, MappingWrittenAsNumbersAndAsNames)
{
    auto& m = tables::hsinc1();
    // The target set is changed to B, with three elements, here in the table and below in the
    // statement's mapping record; otherwise the value 3 would be refused as in the test before.
    m.csmpcd(kit.map) = kit.b;
    auto& map = storage.integer(kit.map);
    map(1) = 3;
    map(2) = 1;
    map(3) = 2;
    auto numbers = coefficientStatement("wm", 3, kit.map, 2);
    numbers.mapping.codomain = kit.b;
    // Copied after the codomain was set, so the second statement has it too; only the number,
    // header and form differ.
    auto names = numbers;
    names.head.statement = 4;
    names.object.header = "MAPC";
    names.mapping.form = 'c';
    ErrMsg err;
    const std::string path = writeFile({numbers, names}, err);
    ASSERT_OK(err) << terminalText();
    std::string longName;
    EXPECT_EQ(intsOf(path, "MAP ", 3, 1), (std::vector<std::int32_t>{3, 1, 2}));
    EXPECT_EQ(longNameOf(path, "MAP "), "Mapping MAP from S3(3) to B(3)");
    const int in = openHarFile(path);
    std::vector<std::string> got(3, std::string(12, ' '));
    harray::getcvc(in, "MAPC", got, 12, 1, 3, 12, longName, err);
    closeFile(in);
    ASSERT_OK(err);
    // Each number has become the name of that element of B, so 3, 1, 2 gives t3, t1, t2, each
    // filled up to the width of 12.
    EXPECT_EQ(got, (std::vector<std::string>{"t3          ", "t1          ", "t2          "}));

    // The same as text, at the terminal, with ACTP "c" and no element fixed.
    clearOutput();
    names.object.file = -1;
    names.object.fileForm = 't';
    fixElements(names, {0});
    open({names});
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas(" 3 strings length 12 ;\n t3\n t1\n t2")) << terminalText();
}

TEST_F(PqscrsWrites, SetWrites)
{
    auto& t5 = tables::hsinc5();
    t5.stlb(kit.s3) = services::padded("the regions", 80);
    auto one = coefficientStatement("wr", 3, kit.scalar, 2);
    one.object.object = -kit.s3;
    one.object.objectType = 's';
    one.object.header = "SETR";
    one.object.name = services::padded("S3", 15);
    ErrMsg err;
    const std::string path = writeFile({one}, err);
    ASSERT_OK(err) << terminalText();
    // No long name is given, so one is made from the word Set, the set's name and its label.
    EXPECT_EQ(longNameOf(path, "SETR"), "Set S3 the regions");

    one.object.file = -1;
    one.object.fileForm = 't';
    clearOutput();
    open({one});
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("! Elements of the set 'S3'")) << terminalText();

    auto all = coefficientStatement("wr", 3, kit.scalar, -1, 't');
    // Writing all sets is meant for a file. With the terminal as target it is an internal error,
    // unlike the single set just before, which is shown there.
    all.object.object = -1;
    all.object.objectType = 'S';
    open({all});
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Problem when CSTP=S");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
}

TEST_F(PqscrsWrites, TerminalWritesUseTheTerminalLayout)
{
    auto s = coefficientStatement("wr", 3, kit.i2, -1, 't');
    s.object.textOrder = "sso";
    args().terminalLayout = "col";
    open({s});
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("I2")) << terminalText();
}

TEST_F(PqscrsWrites, DisplayOfAVariableGivenAsANegativeNumber)
{
    auto s = coefficientStatement("ds", 3, kit.r3, 0);
    // The helper describes R3, so the number, the arguments and the name must all be changed to
    // those of VC; the heading checked below shows the name and the set.
    s.object.object = -kit.vc;
    s.object.nargs = 1;
    s.object.sets = {kit.s3};
    s.object.name = services::padded("VC", 15);
    blocks::pqpostsim1().postsimPass3 = 1;
    storage.variable(kit.vc)(1) = 1.5f;
    storage.variable(kit.vc)(2) = 2.25f;
    storage.variable(kit.vc)(3) = -3.5f;
    open({s}, 9);
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nextHead(), 9);
    const std::string shown = tables::testing::joinLines(displayLines());
    for (const char* text : {"Display of (all of) 'VC(S3)'.", "1.500000", "2.250000", "-3.500000"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
}

// The Display file as the display statements leave it: a real coefficient
// whole, a part with one argument fixed (the values read in place, from
// the fixed element on), a part over a subset chain with an argument fixed
// beyond its first element (the values gathered first), and an integer
// coefficient; the displays share pages, and the page state is kept in
// the run's settings for the next display.
TEST_F(PqscrsWrites, DisplaysOnTheDisplayFile)
{
    storage.numberAll();
    // Steps of ten keep the integers of the last display apart from the numbering 1 to 24 shown
    // for R3.
    for (std::int32_t k = 1; k <= 6; ++k) storage.integer(kit.i2).flat(k) = 10 * k;
    std::vector<StatementRecords> st;
    st.push_back(coefficientStatement("ds", 3, kit.r3, 0));
    st.back().object.label = services::padded("Three-argument coefficient", 80);
    st.push_back(coefficientStatement("ds", 4, kit.r3, 0));
    fixElements(st.back(), {2, 0, 0});
    st.push_back(coefficientStatement("ds", 5, kit.r3, 0));
    mapSubsets(st.back(), {0, 2, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
    st.push_back(coefficientStatement("ds", 6, kit.i2, 0));
    open(st, 9);
    // One call for each display, so pages can only be shared if the page state is carried from
    // call to call in the settings block.
    for (std::size_t k = 0; k < st.size(); ++k) {
        ErrMsg err;
        run(err);
        ASSERT_OK(err) << k << terminalText();
    }
    EXPECT_EQ(nextHead(), 9);
    const std::string shown = tables::testing::joinLines(displayLines());
    // The whole Display file is compared with a stored text, so any change in layout, headings or
    // paging shows up here.
    EXPECT_EQ(shown, tables::testing::golden("pqscrs_display.golden", shown));
    EXPECT_EQ(blocks::pqdspi()(4), 3);   // the last page shown, "Page 3 of this Display file"
    EXPECT_GT(blocks::pqdspi()(5), 2);
}

TEST_F(PqscrsWrites, UpdateModeWrites)
{
    auto text = coefficientStatement("wr", 3, kit.upd, 1, 't');
    text.object.updateMode = 1;
    // The second file may be 0 or NFL + 1, which is 3 in this fixture; 2 is within the range of
    // files but must still be refused.
    text.object.file2 = 2;   // not NFL + 1
    open({text});
    ErrMsg err;
    run(err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected NWFLNO");
    EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);

    // Data read from text go to the file of updated data, NFL + 1, in
    // column 5 when the write column is 2, with the read's long name.
    services::zvbas1().zvinternalerroroccurred = false;
    const std::string updated = emptyHarFile("updated.har");
    nameFile(3, tempPath("wrong.har"), 'h');
    // Logical file 3 now has two names, an unsuitable one in its usual column and the right one in
    // column 5. Only a write that picks its column properly reaches the file opened below.
    tables::hsinc5().afn(3, 5) = services::padded(updated, tables::kFileNameLength);
    tables::hsinc1().rdlnm(1) = services::padded("as read", 70);
    text.object.file2 = 0;
    args().writeColumn = 2;
    // Changes the update array and leaves the coefficient alone, so finding 42 on the file proves
    // which of the two was written. Element (2, 1) is the second value, hence index 1.
    storage.update(kit.upd)(2, 1) = 42.0f;
    open({text});
    run(err);
    ASSERT_OK(err) << terminalText();
    closeWriteFile();
    const int in = openHarFile(updated);
    std::vector<float> values(6, -1.0f);
    std::vector<float> work(1);
    std::string longName(70, ' ');
    const harray::Sizes7 sizes{3, 2, 1, 1, 1, 1, 1};
    harray::fgtr7c(in, "UPD ", values, sizes, harray::kOnes7, sizes, 0, longName, work, 1, err);
    closeFile(in);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(values[1], 42.0f);
    EXPECT_EQ(services::trimmed(longName), "as read");
}

// The long name of a Header Array write: the record's, the blank marker,
// or the default made up from an earlier read, the label or the name.
TEST_F(PqscrsWrites, LongNamesOfHeaderArrayWrites)
{
    auto& m = tables::hsinc1();
    auto& t5 = tables::hsinc5();
    // Exactly 80 characters, the full width of a label. A long name holds 70, so the cut version
    // loses the Z and nine of the x's.
    const std::string label80 = "L" + std::string(78, 'x') + "Z";
    struct Case {
        const char* what;
        std::int32_t csno;
        // Applied after the common settings, so a case may replace any of them, the statement
        // number included.
        std::function<void(StatementRecords&)> change;
        std::string label;
        std::string expected;
    };
    // Tells which source wins. A name given in the record comes first, and the marker text forces
    // a blank even when there is a label. Without either, an earlier read of the same part
    // supplies the name found then, even before the label. For a whole coefficient the label
    // stands alone; with an element fixed it follows the name and arguments, as in R3(S3,S2,"t1")
    // the label.
    const std::vector<Case> cases = {
        {"given", kit.r3, [](auto& s) { s.longName = "given name"; s.object.longNameLength = 10; }, "",
         "given name"},
        {"blank marker", kit.r3, [](auto& s) {
             s.longName = " % Blank long name %";
             s.object.longNameLength = 20;
         }, "a label", " "},
        {"the label", kit.r3, [](auto&) {}, "the label", "the label"},
        {"the label, cut", kit.r3, [](auto&) {}, label80, label80.substr(0, 70)},
        {"name and sets", kit.r3, [](auto&) {}, "", "R3(S3,S2,C)"},
        {"name, sets, element and label", kit.r3, [&](auto& s) { fixElements(s, {0, 0, 2}); }, "the label",
         "R3(S3,S2,\"t1\") the label"},
        {"over a subset", kit.r3, [&](auto& s) {
             mapSubsets(s, {0, 0, 0}, {kit.s3, kit.s2, kit.b}, {0, 0, 1}, {kit.bcSubset});
         }, "", "R3(S3,S2,B)"},
        {"a scalar", kit.scalar, [](auto&) {}, "", "SCAL"},
        {"an earlier read of the same part", kit.r3, [&](auto& s) {
             s.head.statement = 5;
             // The earlier read only counts if it fits in all respects: statement 5 comes after
             // it, the read table has a file for it, and the coefficient and the three argument
             // sets are the same as in the write.
             t5.igtp(2) = "rd";
             t5.igtp(4) = "rd";
             m.rdfln(2) = 1;
             m.rdinit(2) = 'y';
             m.rdcsn(2) = kit.r3;
             m.rdarg(2, 1) = kit.s3;
             m.rdarg(2, 2) = kit.s2;
             m.rdarg(2, 3) = kit.c;
             m.rdlnm(2) = services::padded("as found on the file", 70);
         }, "the label", "as found on the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doAll('y');
        nameFile(1, tempPath("in.har"), 'h');
        // Empties the file column of the read table, so that no read recorded earlier can supply
        // the long name unless the case enters one itself.
        for (std::int32_t k = 1; k <= m.mmnrd; ++k) m.rdfln(k) = 0;
        m.cslb(c.csno) = services::padded(c.label, 80);
        auto s = coefficientStatement("wr", 3, c.csno, 2);
        s.object.header = "HEAD";
        c.change(s);
        ErrMsg err;
        const std::string path = writeFile({s}, err);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(longNameOf(path, "HEAD"), c.expected);
    }
}

// ---- Mended faults --------------------------------------------------------------

// Storage that is missing or no longer matches the set sizes is an internal
// error naming the object, never a reach past the array.
TEST_F(PqscrsWrites, StorageThatDoesNotFitIsRefused)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<StatementRecords()> statement;
        // The object's name must appear at the terminal, so that the user can see which array does
        // not fit.
        const char* names;
    };
    const std::vector<Case> cases = {
        {"unallocated, terminal write", [&] { storage.releaseCoefficient(kit.r3); },
         [&] { return coefficientStatement("wr", 3, kit.r3, -1, 't'); }, "R3"},
        {"unallocated, Header Array read", [&] { storage.releaseCoefficient(kit.upd); },
         [&] { return coefficientStatement("rd", 3, kit.upd); }, "UPD"},
        {"set grown after allocation, display", [&] { tables::hsinc5().ssz(kit.s2) = 3; },
         [&] { return coefficientStatement("ds", 3, kit.i2, 0); }, "I2"},
        {"set grown after allocation, Header Array read", [&] { tables::hsinc5().ssz(kit.s2) = 3; },
         [&] { return coefficientStatement("rd", 3, kit.upd); }, "UPD"},
    };
    nameFile(1, writeSmallHarFile(), 'h');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storage.releaseAll();
        // The case before may have left S2 at 3. The size has to be back at 2 before the arrays
        // are allocated, or they would be made to fit the spoiled size and nothing would be
        // refused.
        tables::hsinc5().ssz(kit.s2) = 2;
        storage.allocateAll();
        closeReadFile();
        services::zvbas1().zvinternalerroroccurred = false;
        // Comes after the allocation, since the fault being tested is one that arises later: with
        // S2 at 3, I2 would need nine values while its array has six.
        c.spoil();
        open({c.statement()});
        ErrMsg err;
        clearOutput();
        run(err);
        EXPECT_TRUE(err.isError());
        EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        EXPECT_TRUE(terminalHas(c.names)) << terminalText();
    }
    tables::hsinc5().ssz(kit.s2) = 2;
}

// ---- Round trips and text files ------------------------------------------------------

// What a WRITE statement puts on a Header Array file a READ statement of the
// same coefficient reads back, its labelling checked on the first pass.
TEST_F(PqscrsWrites, HeaderArrayWritesReadBackWithTheirLabelling)
{
    // Turns on the checks of a header's labelling, so the reads below compare set and element
    // names as well as sizes.
    blocks::pqchel().chars = "yyyy";
    auto r3 = coefficientStatement("wr", 3, kit.r3, 2);
    auto i2 = coefficientStatement("wr", 4, kit.i2, 2);
    auto part = coefficientStatement("wr", 5, kit.r3, 2);
    part.object.header = "PART";
    fixElements(part, {0, 2, 0});
    ErrMsg err;
    const std::string path = writeFile({r3, i2, part}, err);
    ASSERT_OK(err) << terminalText();
    // Both are copies made before the arrays are set to 0; references would change with them and
    // the comparisons would prove nothing.
    const FArray<float> r3Before = storage.real(kit.r3);
    const FArray<std::int32_t> i2Before = storage.integer(kit.i2);

    storage.real(kit.r3).fill(0.0f);
    storage.integer(kit.i2).fill(0);
    nameFile(1, path, 'h');
    auto readPart = coefficientStatement("rd", 7, kit.r3);
    readPart.object.header = "PART";
    fixElements(readPart, {0, 2, 0});
    open({coefficientStatement("rd", 6, kit.i2), readPart}, 9);
    // Reads I2 whole and then the part of R3, in one call from the same file.
    run(err, 2);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(nextHead(), 9);
    const auto& i2After = storage.integer(kit.i2);
    EXPECT_EQ(std::vector<std::int32_t>(i2After.data(), i2After.data() + 6),
              std::vector<std::int32_t>(i2Before.data(), i2Before.data() + 6));
    // Only the part, S2 element 2, came back.
    const auto& r3After = storage.real(kit.r3);
    for (std::int64_t i = 1; i <= 3; ++i)
        for (std::int64_t k = 1; k <= 4; ++k) {
            EXPECT_EQ(r3After(i, 2, k), r3Before(i, 2, k));
            // The other element of S2 was not on the part's header, so its values must still be 0;
            // a read that ignored the fixed element would fill them.
            EXPECT_EQ(r3After(i, 1, k), 0.0f);
        }

    // The whole of R3 read back with a check that its labelling fits.
    storage.real(kit.r3).fill(0.0f);
    // Detaches the file so that the next read opens it afresh. r3After is a reference, so it shows
    // the values of this second read as well.
    closeReadFile();
    open({coefficientStatement("rd", 8, kit.r3)});
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(std::vector<float>(r3After.data(), r3After.data() + 24),
              std::vector<float>(r3Before.data(), r3Before.data() + 24));
}

TEST_F(PqscrsWrites, TextFileOfAPartWithItsCommentLines)
{
    const std::string path = tempPath("out.txt");
    // Makes an empty file first, since the write below expects the named file to exist.
    writeTextFile(path, {});
    nameFile(2, path, 't');
    auto s = coefficientStatement("wr", 3, kit.i2, 2, 't');
    // Column 2 of I2, that is 4, 5 and 6. The heading speaks of 3 x 1, while the data line shows
    // the part as a plain vector of size 3.
    fixElements(s, {0, 2});
    s.object.label = services::padded("second column", 80);
    open({s});
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    closeWriteFile();
    const services::testing::Lines expected = {
        "",
        " !",
        " ! Values of I2(S3,2) - an array of size 3x1",
        " !-------------------",
        " !",
        " ! [second column]",
        " !",
        "",
        " ! Showing this as an array of size 3",
        "",
        " 3  integer ;",
        "",
        "",
        " !            r1          r2          r3",
        "               4           5           6",
    };
    services::testing::Lines got;
    // Blanks at the ends of lines are dropped before comparing, so only what can be seen has to
    // match.
    for (const auto& line : readTextFile(path)) got.push_back(std::string(services::stripTrailing(line)));
    EXPECT_EQ(got, expected);
}

// A read typed at the terminal while a Command file gives the input shows
// in the log too, and the log setting comes back after it.
TEST_F(PqscrsReads, TerminalReadSwitchesTheLogToTerminalAndBack)
{
    const int logUnit = attachFile(tempPath("run.log"), services::FileStatus::New, services::FileAction::Write);
    ErrMsg err;
    // With the letter "l" output goes to the log alone, which is why the terminal is expected to
    // stay empty after the first read.
    services::zvslog(1, logUnit, "l", err);
    auto s = coefficientStatement("rd", 3, kit.scalar, -1, 't');
    // Without a Command file the log alone gets the read's lines.
    typeLines({"4.5"});
    runOne(s);
    EXPECT_EQ(storage.real(kit.scalar)(1), 4.5f);
    EXPECT_TRUE(terminal().empty()) << terminalText();
    // From here on the run counts as driven by a Command file, so a read from the terminal must
    // show its lines there too.
    services::zvscmf(1);
    typeLines({"5.5"});
    runOne(s);
    EXPECT_EQ(storage.real(kit.scalar)(1), 5.5f);
    EXPECT_FALSE(terminal().empty());
    std::string letter;
    int unit = 0;
    // Asks for the setting after the read: letter and unit must be those given at the start, or
    // later output would go on appearing at the terminal.
    services::zvlog(letter, unit, err);
    EXPECT_EQ(letter, "l");
    EXPECT_EQ(unit, logUnit);
}

// A GAMS-form file defines each set once, before the first coefficient over
// it, however many statements write to it; part of a coefficient writes
// the whole.
TEST_F(PqscrsWrites, GamsFormFileDefinesEachSetOnce)
{
    const std::string path = tempPath("out.gms");
    writeTextFile(path, {});
    nameFile(2, path, 'g');
    auto part = coefficientStatement("wr", 3, kit.map, 2, 'g');
    // One element of the mapping is fixed, but this form has no way for a part here, so the
    // statement must write all of MAP.
    fixElements(part, {2});
    auto whole = coefficientStatement("wr", 4, kit.map, 2, 'g');
    open({part, whole});
    ErrMsg err;
    run(err, 2);
    ASSERT_OK(err) << terminalText();
    closeWriteFile();
    std::string text;
    for (const auto& l : readTextFile(path)) text += l + "\n";
    const auto defined = text.find("SET S3");
    ASSERT_NE(defined, std::string::npos) << text;
    // The search goes on just behind the first definition; another one would define the set twice
    // in the same file.
    EXPECT_EQ(text.find("SET S3", defined + 1), std::string::npos) << text;
    // Both statements wrote the whole mapping, the part included.
    const auto second = text.find("PARAMETER MAP", text.find("PARAMETER MAP") + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.find("\"r1\"", second), std::string::npos) << text;
}

// Every allocation of a read over subsets (the transfer buffer grown, the
// work arrays, the reader's own) ends, when it fails, in the memory error
// and leaves the work arrays free for the next statement.
TEST_F(PqscrsReads, EveryFailedAllocationEndsInTheMemoryError)
{
    auto s = textRead(kit.r3, {"2 real;", "0.5 1.5"});
    mapSubsets(s, {2, 1, 0}, {kit.s3, kit.s2, kit.a}, {0, 0, 2}, {kit.abSubset, kit.bcSubset});
    tables::testing::StatementFileBuilder b;
    s.addTo(b);
    services::testing::AllocationSweep how;
    // A failure inside the reader can also surface as a read error, so that message is accepted in
    // addition to those the sweep already allows.
    how.messages.push_back("E-Read error");
    const auto made = services::testing::sweepAllocationFailures(
        [&] {
            ErrMsg setUp;
            // The buffer goes back to one value before each try; otherwise it would stay enlarged
            // after the first and that allocation would no longer be tested. The files are closed
            // and opened again so that each try begins at the first record.
            tables::allrcm("d", 1, setUp);
            closeReadFile();
            if (statementUnit != 0) closeFile(statementUnit);
            statementUnit = openStatements(b, "sweep.axs");
            args().statementUnit = statementUnit;
        },
        [&] {
            ErrMsg err;
            run(err);
            return err;
        },
        how);
    // More than three allocations must have been made to fail, which guards against a sweep that
    // ends at once and tests nothing.
    EXPECT_GT(made, 3);
    EXPECT_FALSE(tables::zvrwk().rwork.allocated());
    EXPECT_FALSE(tables::zviwk().iwork.allocated());
    // The sweep finishes with a run in which nothing fails. Its second value, 1.5, lands on
    // element 4 of C, the last one reached through the subsets.
    EXPECT_EQ(storage.real(kit.r3)(2, 1, 4), 1.5f);
}

// The file attached to the read unit stays from one call to the next: a
// read of the same logical file does not open it again; another one
// replaces it.
TEST_F(PqscrsReads, CurrentReadFilePersistsBetweenCalls)
{
    // Counts the lines that report an opening; this is the only sign by which keeping a file can
    // be told from opening it again.
    auto countOpened = [&] {
        int n = 0;
        for (const auto& line : terminal()) n += line.find("(Opened") != std::string::npos ? 1 : 0;
        return n;
    };
    auto upd = coefficientStatement("rd", 4, kit.upd);
    open({coefficientStatement("rd", 3, kit.scalar), upd});
    ErrMsg err;
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(readFile, 1);
    // A second call for the second statement. Only one opening may have been reported by now, so
    // the file attached by the first call must still be in use.
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(countOpened(), 1) << terminalText();
    EXPECT_EQ(storage.real(kit.upd)(3, 2), 5.5f);

    // A second file with the same contents under another logical number: the number decides
    // whether the attached file is replaced.
    nameFile(2, writeSmallHarFile("other.har"), 'h');
    auto other = coefficientStatement("rd", 5, kit.scalar, 2);
    open({other});
    run(err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(readFile, 2);
    EXPECT_EQ(countOpened(), 2) << terminalText();
    EXPECT_EQ(tables::hsinc5().afs(1, 1), 'k');
}

// The extra-statement executor reaches pqscrs through the tables' entry
// with the unit alone; the pass settings and the data-file channels come
// from the run.
TEST_F(Pqscrs, ExtraStatementsThroughTheInstalledEntry)
{
    storage.allocateAll();
    // The entry used below passes only the caller kind and the unit, so what the other tests set
    // through args() has to be put into the run's own settings here.
    auto& pass = pqscrsPassSettings();
    pass.firstPass = true;
    pass.writeNow = true;
    pass.nfl = 2;
    blocks::pqun1()(3) = args().displayUnit;   // the run's Display file
    auto write = coefficientStatement("wr", 12, kit.scalar, -1, 't');
    open({coefficientStatement("ds", 11, kit.r3, 0), write}, 9);
    ErrMsg err;
    // Starts as true, so the false expected after the display must have been set by the call.
    bool wroteExtra = true;
    std::int32_t number = 0;
    tables::modelAccessServices().pqscrs("pq", statementUnit, wroteExtra, number, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_FALSE(wroteExtra);
    EXPECT_FALSE(displayLines().empty());
    // Each call carries out one statement, and the second goes on where the first stopped. It is
    // the write, so now the flag and the statement number 12 are reported.
    tables::modelAccessServices().pqscrs("pq", statementUnit, wroteExtra, number, err);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(wroteExtra);
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(terminalHas("SCAL")) << terminalText();
    EXPECT_EQ(nextHead(), 9);
}

}  // namespace
}  // namespace modelaccess
