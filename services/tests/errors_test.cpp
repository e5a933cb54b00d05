// Error reporting: trace lines, the internal-error banner, the warning count,
// the allocation and input/output reports and the consistency checks.
#include "services/errors.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;

// The banner's first and last rule; bannerShown() looks for it as the sign that the banner was
// printed.
const std::string kPercentLine = "   " + std::string(56, '%');

class ErrorsTest : public testing::RunFixture {
protected:
    // The base set-up comes first, then run control is started, because the tests read and change
    // its flags and its warning count.
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        zvinitRunControl("PQPROG", 41000, err);
        ASSERT_TRUE(err.blank());
    }
    // Looks at what was printed since the last clearOutput(), so a test that expects no banner
    // must first clear away an earlier one.
    bool bannerShown() const { return terminalHas(kPercentLine); }
    // Spells out the same line that peret prints, leading blanks included; a change to that format
    // has to be made here too.
    bool traced(const std::string& name) const
    {
        return terminalHas("   (ERROR RETURN FROM ROUTINE: " + name + ")");
    }
    // Asks for the count with the action "hm", which hands it back in n. The start value -7 is no
    // possible count, so a call that left n alone would make the comparison fail.
    std::int32_t warnings() const
    {
        std::int32_t n = -7;
        zvwrn("hm", n);
        return n;
    }
    // Needs s to have at most 70 characters: the subtraction is unsigned, so a longer text would
    // wrap to a huge count and the string constructor would throw.
    static std::string padded70(const std::string& s) { return s + std::string(70 - s.size(), ' '); }
};

// peret prints one line. peretm prints a blank line, the routine name and then the message in
// parentheses; a blank message still shows as one blank, "( )". That makes 1 + 3 + 3 = 7 lines,
// compared in order.
TEST_F(ErrorsTest, TraceLines)
{
    peret("ZVWIDE");
    ErrMsg err("E-Something broke");
    peretm("ZVUNIT", err);
    peretm("ZVTOG", ErrMsg());
    EXPECT_EQ(terminal(), (Lines{"   (ERROR RETURN FROM ROUTINE: ZVWIDE)",
                                 "  ",
                                 "   (ERROR RETURN FROM ROUTINE: ZVUNIT)",
                                 "   (E-Something broke)",
                                 "  ",
                                 "   (ERROR RETURN FROM ROUTINE: ZVTOG)",
                                 "   ( )"}));
}

// A routine name is never a text by accident, and no verb takes a name
// where its message goes.
static_assert(!std::is_convertible_v<std::string_view, RoutineTrace>);
// is_convertible looks at implicit conversions only, so the explicit form kTrace{"ZVWIDE"} used
// below stays possible.
static_assert(!std::is_convertible_v<const char*, RoutineTrace>);
static_assert(!std::is_invocable_v<decltype(&RoutineTrace::fail), const RoutineTrace&, const RoutineTrace&, ErrMsg&>);

// Every verb prints, sets and marks exactly what the hand-written idiom it
// replaced did, byte for byte.
TEST_F(ErrorsTest, EachVerbDoesWhatItsIdiomDid)
{
    constexpr RoutineTrace kTrace{"ZVWIDE"};
    // One verb beside the plain calls it stands for. Both start from the same message and must end
    // with the same message, the same printed lines and the same internal-error flag. To cover a
    // new verb, add a row here.
    struct Case {
        const char* verb;
        std::string start;   // the message on entry
        std::function<void(ErrMsg&)> viaVerb;
        std::function<void(ErrMsg&)> byHand;
    };
    // The verbs differ in what they print: failed and trace give only the routine name, through
    // peret, while checkFailed and report also print the message, through peretm. failed and
    // checkFailed do nothing on a warning or a blank message and return false.
    const Case cases[] = {
        {"failed", "E-callee", [&](ErrMsg& e) { EXPECT_TRUE(kTrace.failed(e)); },
         [](ErrMsg& e) { if (e.isError()) peret("ZVWIDE"); }},
        {"failed on success", "W-only a warning", [&](ErrMsg& e) { EXPECT_FALSE(kTrace.failed(e)); },
         [](ErrMsg& e) { if (e.isError()) peret("ZVWIDE"); }},
        {"trace", "E-callee", [&](ErrMsg&) { kTrace.trace(); }, [](ErrMsg&) { peret("ZVWIDE"); }},
        {"fail", "", [&](ErrMsg& e) { kTrace.fail("E-Bad width", e); },
         [](ErrMsg& e) {
             // The message is set before peretm runs, since peretm prints the text it is handed.
             e.set("E-Bad width");
             peretm("ZVWIDE", e);
         }},
        {"failFalse", "", [&](ErrMsg& e) { EXPECT_FALSE(kTrace.failFalse("E-Bad width", e)); },
         [](ErrMsg& e) {
             e.set("E-Bad width");
             peretm("ZVWIDE", e);
         }},
        {"checkFailed", "E--TYPE: 1 POSITION: 110", [&](ErrMsg& e) { EXPECT_TRUE(kTrace.checkFailed(e)); },
         [](ErrMsg& e) { if (e.isError()) peretm("ZVWIDE", e); }},
        {"checkFailed on success", "", [&](ErrMsg& e) { EXPECT_FALSE(kTrace.checkFailed(e)); },
         [](ErrMsg& e) { if (e.isError()) peretm("ZVWIDE", e); }},
        {"report", "E-Read error", [&](ErrMsg& e) { kTrace.report(e); }, [](ErrMsg& e) { peretm("ZVWIDE", e); }},
        {"internal", "", [&](ErrMsg& e) { kTrace.internal("E-Unexpected ACT", e); },
         [](ErrMsg& e) {
             // The banner comes before the trace lines. The printed lines are compared in order,
             // so a verb that swapped these steps would not match.
             zvpger(0);
             e.set("E-Unexpected ACT");
             peretm("ZVWIDE", e);
         }},
        {"unexpected", "", [&](ErrMsg& e) { kTrace.unexpected("ACTION=", "zz", e); },
         [](ErrMsg& e) {
             zvpger(0);
             e.set("E-Unexpected ACTION=zz");
             peretm("ZVWIDE", e);
         }},
        {"unexpected, value too long for the message", "W-a warning",
         [&](ErrMsg& e) { kTrace.unexpected("CALLER: ", std::string(80, 'c'), e); },
         [](ErrMsg& e) {
             zvpger(0);
             // The text is cut to the 70 characters of a message: "E-Unexpected CALLER: " takes
             // 21, which leaves room for 49 of the 80 letters.
             e.set("E-Unexpected CALLER: " + std::string(80, 'c'));
             peretm("ZVWIDE", e);
         }},
        {"noMemory", "", [&](ErrMsg& e) { kTrace.noMemory(e); },
         [](ErrMsg& e) {
             // zvaerr prints its own report and sets the message; peretm then adds the routine
             // name and that message.
             zvaerr(kNoMemoryStatus, e);
             peretm("ZVWIDE", e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        // Runs one side of a case from a clean state. The internal-error flag has to be reset by
        // hand because nothing that succeeds later clears it, and the printed lines are copied out
        // because the second run empties the terminal.
        const auto run = [&](const std::function<void(ErrMsg&)>& f, Lines& shown, bool& internal) {
            zvbas1().zvinternalerroroccurred = false;
            clearOutput();
            ErrMsg err(c.start);
            f(err);
            shown = terminal();
            internal = zvbas1().zvinternalerroroccurred;
            return err;
        };
        Lines verbLines, handLines;
        bool verbInternal = false, handInternal = false;
        const ErrMsg viaVerb = run(c.viaVerb, verbLines, verbInternal);
        const ErrMsg byHand = run(c.byHand, handLines, handInternal);
        EXPECT_EQ(viaVerb, byHand);
        EXPECT_EQ(verbLines, handLines);
        EXPECT_EQ(verbInternal, handInternal);
    }
}

// A 48-character name makes a line of 31 + 48 + 1 = 80 characters; one more character and the
// fallback line is printed instead. In peretm the fallback replaces all three lines, so neither
// the blank line nor the message "E-x" appears.
TEST_F(ErrorsTest, TraceNamesThatDoNotFitGetTheFallbackLine)
{
    const std::string fits(48, 'N');
    const std::string tooLong(49, 'N');
    peret(fits);
    peret(tooLong);
    peretm(tooLong, ErrMsg("E-x"));
    EXPECT_EQ(terminal(), (Lines{"   (ERROR RETURN FROM ROUTINE: " + fits + ")",
                                 "  **ERROR during internal write in PERET.",
                                 "  **ERROR during internal write in PERETM."}));

    // A full 70-character message still fits its line.
    clearOutput();
    // The message line is the last one printed, and here it is 4 + 70 + 1 = 75 characters long.
    const std::string full(70, 'E');
    peretm("X", ErrMsg(full));
    EXPECT_EQ(terminal().back(), "   (" + full + ")");
}

// Trace lines obey the run's output setting instead of going straight to the terminal. Only the
// terminal is looked at here, not the log.
TEST_F(ErrorsTest, TraceFollowsTheLogSetting)
{
    zvrun().flag(19) = 'l';   // log only: nothing on standard output
    peret("ZVWIDE");
    EXPECT_TRUE(terminal().empty());
}

TEST_F(ErrorsTest, InternalErrorBanner)
{
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
    zvpger(0);
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
    const Lines& t = terminal();
    // An ASSERT, because the lines below index up to t[13] and would read past the end of a
    // shorter list. The texts of t[4] and t[5] are not compared; only this count and the width
    // limit below cover them.
    ASSERT_EQ(t.size(), 14u);
    EXPECT_EQ(t[0], "  ");
    EXPECT_EQ(t[1], kPercentLine);
    EXPECT_EQ(t[2], "   A fatal error has occurred while running this program.");
    EXPECT_EQ(t[3], "  This is probably the result of an internal program error.");
    EXPECT_EQ(t[6], "  To do this, please send email to");
    EXPECT_EQ(t[7], "    support@varnock.example");
    EXPECT_EQ(t[8], "  Please keep a copy of all relevant files EXACTLY as they");
    EXPECT_EQ(t[9], "   are now in case they are needed to reproduce the error.");
    EXPECT_EQ(t[10], "   (Ideally ZIP them into a single ZIP file now");
    EXPECT_EQ(t[11], "    and attach that ZIP file to your email.)");
    EXPECT_EQ(t[12], kPercentLine);
    EXPECT_EQ(t[13], "  ");
    for (const auto& line : t) EXPECT_LE(line.size(), 80u) << line;

    // Never cleared by a later success.
    peret("X");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);
}

TEST_F(ErrorsTest, WarningCount)
{
    std::int32_t n = 0;
    // "st" starts the count with n at 0, and each "in" adds n: 0 + 2 + 1 = 3.
    zvwrn("st", n);
    n = 2;
    zvwrn("in", n);
    n = 1;
    zvwrn("in", n);
    EXPECT_EQ(warnings(), 3);
    n = 100;
    zvwrn("xx", n);   // unknown actions do nothing
    EXPECT_EQ(n, 100);
    EXPECT_EQ(warnings(), 3);
    zvwrnAdd();
    EXPECT_EQ(warnings(), 4);

    // Counting before start-up set the count starts from zero.
    zvrun().integer(4) = -1;
    // The count is kept in integer(4). A negative value reads as 0, and the next add gives 1, not
    // -1 + 1 = 0.
    EXPECT_EQ(warnings(), 0);
    zvwrnAdd();
    EXPECT_EQ(warnings(), 1);
}

TEST_F(ErrorsTest, AllocationFailures)
{
    ErrMsg err;
    // Running out of memory is not a program error: the report shows the status, but there is no
    // banner, no trace line from zvaerr itself and no internal-error flag.
    zvaerr(5014, err);
    EXPECT_EQ(err, "E-Insufficient memory");
    EXPECT_TRUE(terminalHas("%% Unable to allocate sufficient memory."));
    EXPECT_TRUE(terminalHas("(IOSTAT value is 5014.)"));
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(traced("ZVAERR"));
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);

    clearOutput();
    err.clear();
    // Status 1 here means the memory was not allocated, which counts as a program error and so
    // brings the banner and a trace line.
    zvderr(1, err);
    EXPECT_EQ(err, "E-Trying to deallocate something not allocated");
    EXPECT_TRUE(terminalHas("%% Trying to deallocate something not allocated."));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("ZVDERR"));

    // Without this the banner printed for status 1 would still be found, and the check for no
    // banner below would fail.
    clearOutput();
    err.clear();
    zvderr(7, err);
    EXPECT_EQ(err, "E-Deallocation error");
    EXPECT_TRUE(terminalHas("%% Error deallocating memory."));
    EXPECT_TRUE(terminalHas("(IOSTAT value is 7.)"));
    EXPECT_FALSE(bannerShown());
}

// Flags 27 and 28 hold the two characters of the compiler code, and zvaerr reads the status in
// their light. Status 151 means "already allocated" under I6 and I3 but insufficient memory under
// G6 and UN.
TEST_F(ErrorsTest, AllocationStatusesDependOnTheCompiler)
{
    struct Case { char a, b; int status; bool already; };
    const Case cases[] = {{'I', '6', 151, true}, {'I', '3', 151, true}, {'L', '5', 1001, true},
                          {'L', '9', 165, true}, {'G', '6', 151, false}, {'U', 'N', 151, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        zvrun().flag(27) = c.a;
        zvrun().flag(28) = c.b;
        ErrMsg err;
        zvaerr(c.status, err);
        EXPECT_EQ(err, c.already ? "E-Trying to allocate something already allocated"
                                 : "E-Insufficient memory");
    }

    // A compiler code nobody knows is passed on with the caller's name.
    zvrun().flag(27) = 'Q';
    zvrun().flag(28) = 'Q';
    clearOutput();
    ErrMsg err;
    // The failed lookup decides the message: "E-Unknown compiler:QQ" stands in place of the memory
    // error, and both ZVCCMP and ZVAERR leave a trace line.
    zvaerr(5014, err);
    EXPECT_EQ(err, "E-Unknown compiler:QQ");
    EXPECT_TRUE(traced("ZVCCMP"));
    EXPECT_TRUE(traced("ZVAERR"));
}

TEST_F(ErrorsTest, WriteErrorSetsItsFlagAndOverwritesTheMessage)
{
    ErrMsg err("E-Earlier problem");
    // The arguments are the unit, 57, and the status, 28. The earlier message is lost, so a caller
    // that still needs it must keep a copy before the call.
    zvwerr(57, 28, err);
    EXPECT_EQ(err, "E-WRITE ERROR");
    EXPECT_EQ(zvrun().flag(25), 'y');
    EXPECT_TRUE(terminalHas("** ERROR during write to unit number 57."));
    EXPECT_TRUE(terminalHas("(IOSTAT value is 28.)"));
    EXPECT_TRUE(terminalHas("Is the disk full?"));
    EXPECT_FALSE(bannerShown());
}

TEST_F(ErrorsTest, ReadAndOtherFileReports)
{
    // Each row wraps one report function so that all can be called alike, with unit and status
    // fixed inside the lambda. name is more than a label: the last check compares it with
    // "endfile", so renaming that row changes what is expected.
    struct Case {
        const char* name;
        std::function<void(ErrMsg&)> report;
        const char* shown;
        const char* message;
    };
    const Case cases[] = {
        {"read", [](ErrMsg& e) { zvrerr(60, 5, e); }, "**STOP since error during read from unit number 60.", "E-Read error"},
        {"eof", [](ErrMsg& e) { zveofe(61, e); }, "a read statement from unit number 61.", "E--END OF FILE DURING READ"},
        {"internal", [](ErrMsg& e) { zviwer(9, e); }, "** ERROR during internal write.", "E-Internal write error"},
        {"endfile", [](ErrMsg& e) { zvefer(62, 3, e); }, "**STOP since error putting ENDFILE record on unit number 62.", "E-ENDFILE error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearOutput();
        ErrMsg err;
        c.report(err);
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(terminalHas(c.shown)) << terminalText();
        // Printed even with an error already pending.
        clearOutput();
        ErrMsg pending("E-Earlier");
        c.report(pending);
        EXPECT_TRUE(terminalHas(c.shown));
        // Of these four reports only the ENDFILE one keeps an error that is already pending; the
        // others put their own message over it.
        EXPECT_EQ(pending, std::string(c.name) == "endfile" ? "E-Earlier" : c.message);
    }
    // Not even the failed internal write sets this flag.
    EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
}

// The check code carries the parts of the message: in "E 1 110" the type is 1 and the position
// 110, giving "E--TYPE: 1  POSITION: 110". Equal values print nothing and leave the message blank.
TEST_F(ErrorsTest, IntegerEqualityCheck)
{
    ErrMsg err;
    tsteqi(4, 4, "E 1 110", err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    tsteqi(3, 4, "E 1 110", err);
    EXPECT_EQ(err, "E--TYPE: 1  POSITION: 110");
    EXPECT_TRUE(terminalHas("%% Two unequal integers should have been equal."));
    EXPECT_TRUE(terminalHas("Their values are 3 and 4."));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("TSTEQI"));
}

TEST_F(ErrorsTest, IntegerChecksShowValuesBeyondFourBytesInFull)
{
    ErrMsg err;
    // More than 32 bits can hold: cut to four bytes it would show as 705032704.
    const std::int64_t big = 5'000'000'000;
    tsteqi(big, big + 1, "E 2 7", err);
    EXPECT_TRUE(terminalHas("Their values are 5000000000 and 5000000001."));
    EXPECT_EQ(err, "E--TYPE: 2  POSITION: 7");

    clearOutput();
    err.clear();
    tstlei(big, 12, "E 3 1", err);
    EXPECT_TRUE(terminalHas("One integer with value 5000000000"));
    EXPECT_TRUE(terminalHas("should not have been greater than 12."));
    EXPECT_TRUE(err.isError());

    // Large but equal values pass.
    err.clear();
    tsteqi(big, big, "E 2 7", err);
    tstlei(big, big, "E 2 7", err);
    EXPECT_TRUE(err.blank());
}

TEST_F(ErrorsTest, MisusedCheckCodeIsAWarning)
{
    ErrMsg err;
    // The code is checked even though the values are equal. Marking the message puts an E in its
    // first column and leaves the rest, so a blank message becomes "E" and 69 blanks.
    tsteqi(3, 3, "X 1 1", err);
    EXPECT_EQ(err, padded70("E"));
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(terminalHas("%%WARNING in subroutine 'TSTEQI'"));
    EXPECT_TRUE(terminalHas("ERRVAL is"));
    EXPECT_TRUE(terminalHas("'X 1 1'."));
    EXPECT_FALSE(bannerShown());

    // With an error already pending the check only adds its trace line.
    clearOutput();
    ErrMsg pending("E-Earlier");
    // The values differ and the code is bad, yet neither is reported and the count stays at 1.
    tsteqi(1, 2, "X", pending);
    EXPECT_EQ(pending, "E-Earlier");
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(traced("TSTEQI"));

    // tstlei counts the warning and marks the message in any case.
    clearOutput();
    ErrMsg w("W-Something");
    // 1 <= 2 holds, so only the bad code matters. The first letter alone is changed, which turns
    // "W-Something" into "E-Something", and the count goes from 1 to 2.
    tstlei(1, 2, "x", w);
    EXPECT_EQ(w, "E-Something");
    EXPECT_EQ(warnings(), 2);
    EXPECT_TRUE(terminalHas("%%WARNING in subroutine 'TSTLEI'"));
}

// Equal values are the limit that still passes: 5 against 5 is accepted, 6 against 5 is not.
TEST_F(ErrorsTest, IntegerOrderCheck)
{
    ErrMsg err;
    tstlei(5, 5, "E 1 2", err);
    tstlei(-3, 5, "E 1 2", err);
    EXPECT_TRUE(err.blank());
    tstlei(6, 5, "E 1 2", err);
    EXPECT_EQ(err, "E--TYPE: 1  POSITION: 2");
    EXPECT_TRUE(terminalHas("One integer with value 6"));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("TSTLEI"));
}

TEST_F(ErrorsTest, TextEqualityCheck)
{
    // Equal apart from trailing blanks, declared lengths differ: one warning.
    ErrMsg err;
    // The lengths compared are those of the arguments as passed, trailing blanks included: 4 and
    // 2. The texts match otherwise, so the result is a warning and not an error.
    tsteqc("AB  ", "AB", "E 5 9", err);
    EXPECT_EQ(err, "W-Warning in TSTEQC");
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(terminalHas("%%WARNING in subroutine 'TSTEQC'"));
    EXPECT_TRUE(terminalHas("Unequal lengths 4 and 2."));
    EXPECT_FALSE(bannerShown());

    clearOutput();
    // The warning is cleared so that the next call can show that equal texts of equal length leave
    // the message blank.
    err.clear();
    tsteqc("AB", "AB", "E 5 9", err);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());

    tsteqc("AB", "AC", "E 5 9", err);
    EXPECT_EQ(err, "E--TYPE: 5  POSITION: 9");
    EXPECT_TRUE(terminalHas("%% Unequal character variables should have been equal."));
    EXPECT_TRUE(terminalHas("'AB'"));
    EXPECT_TRUE(terminalHas("'AC'."));
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("TSTEQC"));

    // A misused code: a warning and the message marked as an error.
    clearOutput();
    // A fresh message, because err still holds the error from the unequal texts.
    ErrMsg misuse;
    tsteqc("A", "A", "Q", misuse);
    EXPECT_EQ(misuse, padded70("E"));
    // One more than after the length warning: the unequal texts were reported as an error and did
    // not add to the count.
    EXPECT_EQ(warnings(), 2);
    EXPECT_TRUE(terminalHas("'Q'."));
}

}  // namespace
}  // namespace services
