// The statement-routine frame, the statement engine on a toy driver table,
// and the record probe that keeps them in lockstep with the statement file.
#include "driver/genframe.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "blocks/pqincf.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "modelaccess/storage.hpp"
#include "driver/tests/support/genlockstep.hpp"
#include "driver/tests/support/genmodel.hpp"
#include "services/core/bytes.hpp"
#include "services/recordprobe.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/aritherror.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"
#include "tables/tests/support/statementfile.hpp"

namespace {

using services::ErrMsg;
using services::ProbeEvent;

// One labelled record group of `n` records (label four blanks, counts n
// down to 1), each record `extra` bytes longer than label and count.
void group(tables::testing::StatementFileBuilder& b, int n, std::size_t extra = 2)
{
    // The count tells how many records are left including this one, so the last record of a group
    // carries 1. With the default extra a record holds 4 + 4 + 2 = 10 bytes and, with its length
    // marks, takes 18 in the file; the offsets 0, 18, 36 expected below come from this.
    for (int k = n; k >= 1; --k) {
        std::vector<std::byte> body(4, std::byte{' '});
        services::putInt32(body, k);
        body.insert(body.end(), extra, std::byte{'x'});
        b.raw(body);
    }
}

// Coefficient 1 over set 1, coefficient 2 over set 1 and a fixed extent 2.
std::vector<driver::CoefficientShape> toyShapes()
{
    return {{1, driver::ElementType::real, 1, {driver::overSet(1)}},
            {2, driver::ElementType::real, 2, {driver::overSet(1), driver::fixedExtent(2)}}};
}

// Fixture for the frame and the engine: it installs the toy shapes with set 1 of size 3 and marks
// 40 statements to be carried out. A test opens its own statement file, sized in record groups,
// and compares the offsets the probe saw with the groups it wrote.
class GenFrame : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        driver::testing::installShapeModel(toyShapes(), {3});
        auto& r = tables::hsinc5();
        ASSERT_TRUE(r.doig.allocate({40}, 'y'));
        blocks::pqincf() = {1, 0.0f};
    }
    void TearDown() override
    {
        // The probe is stopped here as well because a failed ASSERT leaves a test early, which
        // would otherwise carry a running probe into the next one.
        services::stopRecordProbe();
        RunFixture::TearDown();
    }
    // The statement file of `groups` record groups (sizes given) on the
    // Auxiliary Statement unit.
    int open(const std::vector<int>& groups)
    {
        tables::testing::StatementFileBuilder b;
        for (int n : groups) group(b, n);
        const std::string path = tempPath("stmts.axs");
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void and this
        // one returns the unit.
        EXPECT_TRUE(b.write(path));
        const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read,
                                    services::FileForm::Unformatted);
        // The engine is not handed a unit by its callers here, so the file has to be registered in
        // this block before runDriver is called.
        blocks::pqun1()(blocks::un1::kAuxStatement) = unit;
        return unit;
    }
    static std::vector<std::vector<std::int64_t>> statements() { return driver::testing::probedStatements(); }
};

// The values come back in the statement context: 30 as currentIGNO, 388 in the line text and VFA
// in the action text. The first flag, false here, would make it a formula for a set.
constexpr driver::FormulaStatement kVfa{"S00002", 30, 388, "VFA", false, true};

TEST_F(GenFrame, ComputesReportsCountsAndReadsPastItsRecords)
{
    // The second group is there to show that the statement stops at the end of its own records.
    const int unit = open({2, 1});
    ASSERT_TRUE(services::startRecordProbe(unit));
    tables::hsinc1().echo1 = true;
    // Three divisions of zero by zero, each giving 0.5, make the 1.5 checked below and the count
    // of 3 in the report.
    tables::hsinc1().zdzval = 0.5f;
    ErrMsg err;
    float out = 0.0f;
    driver::runFormula(kVfa, unit, 'y', [&](driver::Divisions& d) {
        for (int i = 0; i < 3; ++i) out = out + d.zeroDivide(0.0f, 0.0f);
    }, err);
    ASSERT_OK(err);
    EXPECT_EQ(out, 1.5f);
    const auto& e = statements::aritherror();
    EXPECT_EQ(services::trimmed(e.currentAction), "formula for coefficient \"VFA\"");
    EXPECT_EQ(services::trimmed(e.currentAction2), "at line 388 in the ZQD file");
    EXPECT_EQ(e.currentIGNO, 30);
    EXPECT_EQ(e.currentIGTP, "fm");
    EXPECT_TRUE(terminalHas(" (Number of ZERO DIVIDED BY ZERO operations was 3.)")) << terminalText();
    EXPECT_FALSE(terminalHas("NONZERO")) << terminalText();
    // Exactly the first group was read, between the statement's marks.
    EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{0, 18}}));
}

// A coefficient introduced while condensing the model: its context names no
// line of the model file, and even with echo on no zero division is
// reported (such formulas refuse a zero divisor instead).
TEST_F(GenFrame, CondensationFormulaSaysSoAndReportsNoZeroDivisions)
{
    const int unit = open({1});
    tables::hsinc1().echo1 = true;
    ErrMsg err;
    float out = 0.0f;
    // The line number is 0 because the condensation wrapper replaces the line text with its own
    // wording. The wrapper also silences the zero-division report that divides would otherwise
    // bring.
    driver::runFormula(driver::condensation(driver::divides({"S00128", 872, 0, "C00146"})), unit, 'y',
                       [&](driver::Divisions& d) { out = d.zeroDivide(0.0f, 0.0f); }, err);
    ASSERT_OK(err);
    const auto& e = statements::aritherror();
    EXPECT_EQ(services::trimmed(e.currentAction), "formula for coefficient \"C00146\"");
    EXPECT_EQ(services::trimmed(e.currentAction2), "introduced during condensation");
    EXPECT_EQ(e.currentIGNO, 872);
    EXPECT_EQ(e.currentIGTP, "fm");
    EXPECT_FALSE(terminalHas("ZERO DIVIDED BY ZERO")) << terminalText();
}

TEST_F(GenFrame, SkipCharacterNReadsPastWithoutComputing)
{
    const int unit = open({1, 1});
    ErrMsg err;
    bool computed = false;
    driver::FormulaStatement set{"S00001", 28, 99, "ENDWS_COMM", true, false};
    // With 'n' the frame still sets the statement context, as the checks below show, and reads the
    // group; only the computation is left out.
    driver::runFormula(set, unit, 'n', [&](driver::Divisions&) { computed = true; }, err);
    ASSERT_OK(err);
    EXPECT_FALSE(computed);
    EXPECT_EQ(services::trimmed(statements::aritherror().currentAction), "formula for set \"ENDWS_COMM\"");
    EXPECT_EQ(statements::aritherror().currentIGTP, "st");
    // The next statement starts at the second group.
    ASSERT_TRUE(services::startRecordProbe(unit));
    // The probe was started after the skipped statement, so the one offset it sees is 18, the
    // start of the second group. Had the skip read nothing, this would be 0.
    driver::runFormula(set, unit, 'y', [&](driver::Divisions&) { computed = true; }, err);
    ASSERT_OK(err);
    EXPECT_TRUE(computed);
    EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{18}}));
}

TEST_F(GenFrame, ArithmeticErrorStopsWithTheTagAndLeavesTheRecords)
{
    const int unit = open({1});
    ErrMsg err;
    int done = 0;
    driver::FormulaStatement po{"S00054", 54, 200, "POSCT", false, true};
    driver::runFormula(po, unit, 'y', [&](driver::Divisions& d) {
        for (int i = 1; i <= 3; ++i) {
            // Only the second round divides by zero. The rule returns a quotient and does not
            // leave the loop, so done reaches 3 while the recorded index value stays 2.
            d.noZeroDivisor(1.0f, i == 2 ? 0.0f : 1.0f, {{"c", 2, i}});
            ++done;
        }
    }, err);
    EXPECT_TRUE(err.isError()) << err.trimmed();
    EXPECT_EQ(done, 3);   // the loops go on to their end
    EXPECT_EQ(statements::aritherror().errorIndVal[0], 2);
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: S00054)")) << terminalText();
}

// A toy driver: two declarations, a zero-divide default, a formula that is
// carried out and one that is skipped.
float g_seen = 0.0f;
// Rows of a driver table hold plain function pointers, which cannot capture, so the quotient is
// handed out through a global. Rows 30 and 31 share this function and differ in their group number
// and name in the table.
void toyFormula(int unit, char doSkip, ErrMsg& err)
{
    driver::runFormula(kVfa, unit, doSkip, [](driver::Divisions& d) { g_seen = d.zeroDivide(0.0f, 0.0f); }, err);
}
constexpr std::int32_t kDeclared[] = {1, 2};
// Rows run in table order, so the default must stand before the formula that is to see it. Counted
// from 1, the formulas are rows 3 and 4, the ordinals used in the record map below; the first two
// rows read no records.
const driver::StatementRow kToy[] = {
    driver::declarations(kDeclared),
    driver::zeroDivideDefault(driver::ZeroDivideTarget::zeroByZero, 1.0e-6f),
    driver::formula(30, "VFA", &toyFormula),
    driver::formula(31, "VOA", &toyFormula),
};

TEST_F(GenFrame, EngineRunsTheTableInLockstep)
{
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    tables::hsinc5().doig(31) = 'n';
    tables::hsinc1().echo1 = true;
    driver::PassArguments args;
    // Four groups serve two runs of the driver: a run reads a group of two records for row 30 and
    // a group of one for row 31.
    const int unit = open({2, 1, 2, 1});
    ASSERT_TRUE(services::startRecordProbe(unit));

    // The preliminary pass allocates; the formula sees the default.
    blocks::pqprei().inPreliminaryPass = 1;
    ErrMsg err;
    driver::runDriver({"M00001", kToy}, storage, args, err);
    ASSERT_OK(err);
    EXPECT_TRUE(storage.allocated(1));
    EXPECT_EQ(storage.real(2).extent(2), 2);
    EXPECT_EQ(g_seen, 1.0e-6f);
    EXPECT_TRUE(terminalHas(" Formula for 'VFA'")) << terminalText();
    EXPECT_FALSE(terminalHas(" Formula for 'VOA'")) << terminalText();
    // Row 31 was neither computed nor echoed, yet its record at 36 was read. Without that, the
    // next statement would start on records that belong to this one.
    EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{0, 18}, {36}}));

    // A later pass allocates nothing (a second allocation would fail), and
    // in a post-simulation statements pass the default is not stored.
    blocks::pqprei().inPreliminaryPass = 0;
    blocks::pqpostsim1().postsimStatements = 1;
    // Clearing the value makes a wrongly stored default visible: the formula would then see 1.0e-6
    // again instead of 0.0.
    tables::hsinc1().zdzval = 0.0f;
    ASSERT_TRUE(services::startRecordProbe(unit));
    driver::runDriver({"M00001", kToy}, storage, args, err);
    ASSERT_OK(err);
    EXPECT_EQ(g_seen, 0.0f);
    // The file is not rewound between the runs. The first used three records of 18 bytes, so the
    // second starts at 54.
    EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{54, 72}, {90}}));
}

TEST_F(GenFrame, LockstepAgainstTheRecordMapWithEverythingSkippedAndCarriedOut)
{
    // The map of the toy's file: the formula of VFA (two records) and the
    // skipped VOA (one), twice over.
    const std::string map = tempPath("toy.axs.map");
    writeTextFile(map, {"offset\tlength\tphase\tdriver\tordinal\tkind\twhat\tleft",
                        "0\t4\tBCBC\t\t0\ttag\tBCBC\t0",
                        "0\t10\tBCBC\tM00001\t3\ttk\t30\t2", "18\t10\tBCBC\tM00001\t3\ttk\t30\t1",
                        "36\t10\tBCBC\tM00001\t4\ttk\t31\t1"});
    // The tag line belongs to no statement, and the two lines with ordinal 3 are records of one
    // statement. Four data lines therefore give two statements, {0, 18} and {36}.
    const auto mapped = driver::testing::readRecordMap(map);
    ASSERT_EQ(mapped.size(), 2u);
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    driver::PassArguments args;
    // Skipping and carrying out must consume the same records, so both runs are held against the
    // same map.
    for (const char doig : {'n', 'y'}) {
        tables::hsinc5().doig(30) = tables::hsinc5().doig(31) = doig;
        // Opening again writes a fresh file, so the offsets start at 0 for both characters and can
        // be compared with the map.
        const int unit = open({2, 1});
        ASSERT_TRUE(services::startRecordProbe(unit));
        ErrMsg err;
        driver::runDriver({"M00001", kToy}, storage, args, err);
        ASSERT_OK(err);
        EXPECT_EQ(driver::testing::compareLockstep(mapped, statements()), "") << doig;
        EXPECT_TRUE(driver::testing::atEndOfFile(unit)) << doig;
    }
    // A statement that reads one record too few is named.
    auto shifted = mapped;
    // An invented third offset checks the harness itself: a difference must be found and
    // described, not just passed over.
    shifted[0].offsets.push_back(99);
    EXPECT_EQ(driver::testing::compareLockstep(shifted, statements()),
              "statement 1 (M00001 3 tk) read {0,18}, the map assigns {0,18,99}");
}

TEST_F(GenFrame, SlotReservationsOfSubsetsAndOfTheSetFormula)
{
    // Set 1 of size 3, set 2 of size 0; subsets 1 to 4, none reserved.
    ErrMsg err;
    tables::allss("p", 4, err);
    tables::allssm("p", 1, err);
    ASSERT_OK(err);
    tables::hsinc5().ssz(2) = 0;
    auto& r = tables::hsinc5();
    auto& tp = blocks::pqtpsi();
    for (int k = 1; k <= 4; ++k) {
        r.sspostsim(k) = k == 3 ? 'y' : 'n';
        r.ssmpst(k) = 0;
    }
    // Slots 1 to 5 count as in use, so the first subset placed starts at 6.
    tp.nssmp = 5;
    r.ssmpst(4) = 2;   // already placed

    struct Case {
        const char* what;
        int prelim, postsimStatements;
        std::int32_t subset, smallSet;
        std::int32_t start, nssmp, room;   // expected SSMPST(k), pqtpsi word 1, DSSMP at least
    };
    // The cases build on each other and must keep their order. Subset 1 takes slots 6 to 8 and
    // moves nssmp to 8. The empty one gets start 9 without moving it, so the post-simulation
    // subset also starts at 9, takes 9 to 11 and moves nssmp to 11.
    const Case cases[] = {
        {"later pass: nothing", 0, 0, 1, 1, 0, 5, 1},
        {"preliminary pass", 1, 0, 1, 1, 6, 8, 8},
        {"empty small set: one slot of room, no advance", 1, 0, 2, 2, 9, 8, 9},
        {"post-simulation subset outside its pass", 1, 0, 3, 1, 0, 8, 9},
        {"post-simulation subset in its pass", 0, 1, 3, 1, 9, 11, 11},
        {"already placed", 1, 0, 4, 1, 2, 11, 11},
    };
    for (const Case& c : cases) {
        blocks::pqprei().inPreliminaryPass = c.prelim;
        blocks::pqpostsim1().postsimStatements = c.postsimStatements;
        // A subset is placed only in the pass it belongs to: the preliminary pass, or the
        // post-simulation statements pass if marked 'y'. A start other than 0 means it is already
        // placed and is left alone.
        driver::reserveSubsetSlots(c.subset, c.smallSet, err);
        ASSERT_OK(err);
        EXPECT_EQ(r.ssmpst(c.subset), c.start) << c.what;
        EXPECT_EQ(tp.nssmp, c.nssmp) << c.what;
        // A lower bound, because the store may grow by more than was asked for. Its recorded size
        // must still equal the real one, which the next check compares.
        EXPECT_GE(tables::hsinc6().dssmp, c.room) << c.what;
        EXPECT_EQ(tables::hsinc6().ssmp.size(), tables::hsinc6().dssmp) << c.what;
    }

    // The set formula's marks: placed after the slots in use, room for one
    // per element, nothing advanced; not while pqtpsi word 2 is clear.
    blocks::pqpostsim1().postsimStatements = 0;
    blocks::pqprei().inPreliminaryPass = 1;
    // With this word clear the call must change nothing, so the start stays at 6 from the first
    // case above.
    tp.advanceByActualSize = 0;
    driver::reserveSetFormulaSlots(1, 1, err);
    EXPECT_EQ(r.ssmpst(1), 6);
    tp.advanceByActualSize = 1;
    // The marks start after the 11 slots in use, at 12, and one for each of the 3 elements needs
    // room up to 14. Because nssmp stays at 11, these slots are not reserved: a later reservation
    // may use them again.
    driver::reserveSetFormulaSlots(1, 1, err);
    ASSERT_OK(err);
    EXPECT_EQ(r.ssmpst(1), 12);
    EXPECT_EQ(tp.nssmp, 11);
    EXPECT_GE(tables::hsinc6().dssmp, 14);
}

TEST_F(GenFrame, GuardedFormulaRunsOnlyInTheFirstOrPreliminaryPassWhateverTheDoSkipSays)
{
    static constexpr std::int32_t kNone[] = {0};
    const driver::StatementRow guarded[] = {driver::tablerows::fmguard(30, "VFA", &toyFormula, kNone, 0)};
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    tables::hsinc1().echo1 = true;
    // The formula returns this default, so 7.0 in g_seen, which is reset to 0.0 before each case,
    // proves that it was carried out.
    tables::hsinc1().zdzval = 7.0f;
    struct Case {
        std::int32_t firstPass;
        std::int32_t preliminary;
        char doSkip;
        bool computed;
        bool echoed;
    };
    // A case computes when it is the first or the preliminary pass and the do-skip character is
    // not 'n'. The character 'i' computes without the progress line, and outside those passes
    // neither 'y' nor 'i' has an effect.
    const Case cases[] = {
        {1, 0, 'y', true, true},    {0, 1, 'y', true, true},    {1, 1, 'y', true, true},
        {1, 0, 'n', false, false},  {0, 1, 'n', false, false},  {1, 0, 'i', true, false},
        {0, 0, 'y', false, false},  {0, 0, 'n', false, false},  {0, 0, 'i', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPass << c.preliminary << c.doSkip);
        // Earlier output is dropped so that an echo of a previous case cannot satisfy the check of
        // this one.
        clearOutput();
        const int unit = open({2});
        ASSERT_TRUE(services::startRecordProbe(unit));
        blocks::pqprei().inPreliminaryPass = c.preliminary;
        tables::hsinc5().doig(30) = c.doSkip;
        driver::PassArguments args;
        args.firstPassOfRun = c.firstPass;
        g_seen = 0.0f;
        ErrMsg err;
        driver::runDriver({"M00001", guarded}, storage, args, err);
        ASSERT_OK(err);
        EXPECT_EQ(g_seen == 7.0f, c.computed);
        EXPECT_EQ(terminalHas(" Formula for 'VFA'"), c.echoed) << terminalText();
        // Carried out or read past: the statement's one group, nothing more.
        EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{0, 18}}));
        services::stopRecordProbe();
    }
}

// A computation that can fail ends the routine with its tag before any
// check or read; the step after the checks runs before the records are
// read past, and its failure leaves them unread too.
TEST_F(GenFrame, StepsThatFailStopBeforeReadingPast)
{
    // The name is empty because the context of an assertion reads just "assertion" and its line.
    // The last flag selects that wording and the type "as".
    constexpr driver::FormulaStatement kAs{"S00004", 32, 207, "", false, false, true};
    struct Case {
        bool computeFails;
        bool afterFails;
        std::vector<std::string> order;
        bool readPast;
    };
    const Case cases[] = {
        {false, false, {"compute", "after"}, true},
        {true, false, {"compute"}, false},
        {false, true, {"compute", "after"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.computeFails << c.afterFails);
        clearOutput();
        // Two groups, so that reading one statement too far would show up as a second offset.
        const int unit = open({1, 1});
        ASSERT_TRUE(services::startRecordProbe(unit));
        std::vector<std::string> order;
        driver::StatementSteps steps;
        steps.compute = [&](driver::Divisions&, const services::RoutineTrace& trace, ErrMsg& e) {
            order.push_back("compute");
            // The failing step writes the trace line itself through the trace it receives. The
            // frame must then return without adding another, which is why the lines are counted
            // below.
            if (c.computeFails) trace.fail("E-Inner", e);
        };
        steps.afterChecks = [&](const services::RoutineTrace& trace, ErrMsg& e) {
            order.push_back("after");
            if (c.afterFails) trace.fail("E-After", e);
        };
        ErrMsg err;
        driver::runStatement(kAs, unit, 'y', steps, err);
        EXPECT_EQ(err.isError(), c.computeFails || c.afterFails);
        EXPECT_EQ(order, c.order);
        // One trace line of the routine's, however the failure was reported.
        const std::string text = terminalText();
        // Counts how often the tag occurs by searching again from one character past the last hit.
        // A simple search for the text would not notice a doubled line.
        std::size_t lines = 0;
        for (auto p = text.find("(ERROR RETURN FROM ROUTINE: S00004)"); p != std::string::npos;
             p = text.find("(ERROR RETURN FROM ROUTINE: S00004)", p + 1))
            ++lines;
        EXPECT_EQ(lines, err.isError() ? 1u : 0u) << text;
        const auto& e = statements::aritherror();
        EXPECT_EQ(services::trimmed(e.currentAction), "assertion");
        EXPECT_EQ(services::trimmed(e.currentAction2), "at line 207 in the ZQD file");
        EXPECT_EQ(e.currentIGTP, "as");
        if (c.readPast) EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{0}}));
        else EXPECT_TRUE(statements().empty() || statements()[0].empty());
        services::stopRecordProbe();
    }
    // Skipped: neither step runs, the records are read past.
    const int unit = open({1});
    bool ran = false;
    ErrMsg err;
    // Neither the computation nor the step after the checks may run for a skipped statement. The
    // end-of-file check below shows that its single record was read all the same.
    driver::runStatement(kAs, unit, 'n',
                         {[&](driver::Divisions&, const services::RoutineTrace&, ErrMsg&) { ran = true; },
                          [&](const services::RoutineTrace&, ErrMsg&) { ran = true; }},
                         err);
    ASSERT_OK(err);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(driver::testing::atEndOfFile(unit));
}

// An assertion row: the first-pass guard as a guarded formula's, and the
// echo naming its line.
int g_assertions = 0;
void toyAssertion(int unit, char doSkip, ErrMsg& err)
{
    constexpr driver::FormulaStatement kAs{"S00004", 32, 207, "", false, false, true};
    // The step after the checks is optional: a null one is passed over.
    driver::runStatement(kAs, unit, doSkip,
                         {[](driver::Divisions&, const services::RoutineTrace&, ErrMsg&) { ++g_assertions; }, nullptr},
                         err);
}

TEST_F(GenFrame, AssertionRowRunsUnderTheFirstPassGuardAndEchoesItsLine)
{
    static constexpr std::int32_t kReads[] = {1, 2};
    const driver::StatementRow rows[] = {driver::assertion(32, 207, &toyAssertion, kReads)};
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    tables::hsinc1().echo1 = true;
    struct Case {
        std::int32_t firstPass;
        std::int32_t preliminary;
        char doSkip;
        bool computed;
        bool echoed;
    };
    // The blank behaves like 'i' for a formula: the assertion is carried out but not announced.
    // The pass guard comes first, so 'y' outside the first and preliminary passes does nothing.
    const Case cases[] = {
        {1, 0, 'y', true, true}, {0, 1, 'y', true, true}, {1, 0, 'n', false, false},
        {0, 0, 'y', false, false}, {1, 0, ' ', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstPass << c.preliminary << c.doSkip);
        clearOutput();
        const int unit = open({2});
        ASSERT_TRUE(services::startRecordProbe(unit));
        blocks::pqprei().inPreliminaryPass = c.preliminary;
        tables::hsinc5().doig(32) = c.doSkip;
        driver::PassArguments args;
        args.firstPassOfRun = c.firstPass;
        g_assertions = 0;
        ErrMsg err;
        driver::runDriver({"M00001", rows}, storage, args, err);
        ASSERT_OK(err);
        // Comparing with exactly 1 also catches an assertion carried out twice in one pass.
        EXPECT_EQ(g_assertions == 1, c.computed);
        EXPECT_EQ(terminalHas(" Assertion at line number 207"), c.echoed) << terminalText();
        EXPECT_EQ(statements(), (std::vector<std::vector<std::int64_t>>{{0, 18}}));
        services::stopRecordProbe();
    }
}

// Drivers that note their position in the program, for the harness.
std::vector<int> g_called;
// Each value of K makes a separate function with its own address, so the table can hold twelve
// distinct drivers and g_called shows which ran and in what order.
template <int K>
void noteDriver(driver::PassArguments&, ErrMsg&)
{
    g_called.push_back(K);
}

TEST_F(GenFrame, LockstepHarnessWrapsEveryDriverCarriesOutFormulasAndCopiesArraysAfterThePass)
{
    // Twelve drivers: more than any data program has.
    const driver::DriverEntry entries[] = {
        {"M00001", &noteDriver<1>}, {"M00002", &noteDriver<2>},   {"M00003", &noteDriver<3>},
        {"M00004", &noteDriver<4>}, {"M00005", &noteDriver<5>},   {"M00006", &noteDriver<6>},
        {"M00007", &noteDriver<7>}, {"M00008", &noteDriver<8>},   {"M00009", &noteDriver<9>},
        {"M00010", &noteDriver<10>}, {"M00011", &noteDriver<11>}, {"M00012", &noteDriver<12>},
    };
    driver::ProgramDescriptor program;
    program.drivers = entries;
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    modelaccess::setStorageProcedures(storage.procedures());
    ErrMsg err;
    // Only coefficient 2 is allocated. Coefficient 1 stays without storage so that the harness has
    // to report it as unallocated instead of copying it.
    storage.ssal1c(2, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
    ASSERT_OK(err);
    storage.real(2)(3, 2) = 5.0f;

    auto& t = tables::hsinc5();
    // There is one entry more than numig counts. The fifth has a blank type and lies outside the
    // statements in use, so its do-skip character must stay as it is.
    ASSERT_TRUE(t.igtp.allocate({5}, std::string("  ")));
    t.numig = 4;
    const char* kinds[] = {"fm", "rd", "wr", "st"};
    for (int ig = 1; ig <= 4; ++ig) {
        t.igtp(ig) = kinds[ig - 1];
        t.doig(ig) = 'n';
    }
    t.doig(5) = 'n';
    open({1});
    blocks::pqprei().inPreliminaryPass = 0;

    driver::testing::LockstepProgram lockstep(program, driver::testing::LockstepMode::everyFormulaCarriedOut);
    lockstep.copyAfterEachPass({2, 1});
    g_called.clear();
    driver::PassArguments args;
    // The drivers are taken from the harness and not from the original program, since its wrappers
    // are what change the do-skip characters and take the copies.
    for (const driver::DriverEntry& d : lockstep.program().drivers) {
        d.run(args, err);
        ASSERT_OK(err);
    }
    EXPECT_EQ(g_called, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Reads and formulas carried out, the rest as selected.
    EXPECT_EQ(std::string({t.doig(1), t.doig(2), t.doig(3), t.doig(4), t.doig(5)}), "yynnn");
    // One run through the twelve drivers is one pass, so there is a single set of copies, not one
    // for each driver.
    ASSERT_EQ(lockstep.passes().size(), 1u);
    const auto& copies = lockstep.passes()[0].arrays;
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_TRUE(copies.at(2).allocated);
    EXPECT_EQ(copies.at(2).extents, (std::vector<std::int64_t>{3, 2}));
    // Element (3, 2) is the last of the 3 by 2 array, which is position 5 counted from 0.
    EXPECT_EQ(copies.at(2).values[5], 5.0f);
    EXPECT_FALSE(copies.at(1).allocated);
    // A copy, not a view: later changes do not reach it.
    storage.real(2)(3, 2) = 6.0f;
    EXPECT_EQ(lockstep.passes()[0].arrays.at(2).values[5], 5.0f);
}

TEST_F(GenFrame, EngineStopsAtAFailingStatementWithTheDriverTag)
{
    driver::CoefficientStorage storage(toyShapes(), driver::darnishProfile());
    open({2});   // the second formula finds the end of the file
    blocks::pqprei().inPreliminaryPass = 0;
    driver::PassArguments args;
    ErrMsg err;
    // Row 30 uses up both records, so row 31 fails on its read. The reading routine leaves its tag
    // first and the driver adds its own, and both must be on the terminal.
    driver::runDriver({"M00003", kToy}, storage, args, err);
    EXPECT_TRUE(err.isError());
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: SKARB)")) << terminalText();
    EXPECT_TRUE(terminalHas("  (ERROR RETURN FROM ROUTINE: M00003)")) << terminalText();
}

}  // namespace
