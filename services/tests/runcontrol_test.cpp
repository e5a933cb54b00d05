// Run-control flags and run-state integers: start values, setters and their
// queries, the three ways a query reacts to an unset flag, and the two
// combined operations for files to delete and duplicate headers.
#include "services/runcontrol.hpp"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::Lines;

// Exercises the run-control routines against the state they share: one-letter flags and integers
// in numbered slots of zvrun(), and the units and internal-error mark in zvbas1(). A test fills a
// slot through a setter or by a direct write, calls the query, then compares the returned value,
// the slot, the message and the terminal text. Tests that depend on start values call start()
// first, while a few work on the unset state. The duplicate-header tests also attach a file to a
// unit, because the warning at the stop names it.
const std::string kBanner = "   " + std::string(56, '%');

class RunControlTest : public testing::RunFixture {
protected:
    // A started run: every flag at its start value, terminal only.
    void start()
    {
        // The name and the version given here come back in the start-value test as "PQPROG  " and
        // as integer 15, so changing either argument breaks that test.
        ErrMsg err;
        zvinitRunControl("pqprog", 41000, err);
        ASSERT_OK(err);
    }
    bool bannerShown() const { return terminalHas(kBanner); }
    std::string trace(const std::string& name) const
    {
        return "   (ERROR RETURN FROM ROUTINE: " + name + ")";
    }
    bool traced(const std::string& name) const { return terminalHas(trace(name)); }
    char f(int n) const { return zvrun().flag(n); }
};

// Pins the start state that other tests build on, such as flag 9 at 'n' and integer 6 at -1000.
// The empty terminal at the end shows that neither starting nor the two name queries print.
TEST_F(RunControlTest, StartValuesOfEveryFlagAndInteger)
{
    start();
    struct Case { int flag; char value; };
    const Case cases[] = {{1, 'r'}, {2, ' '},  {3, 'n'},  {5, 'f'},  {7, 'n'},  {9, 'n'},
                          {10, 'y'}, {11, 'n'}, {12, 'Y'}, {13, 'y'}, {15, 'y'}, {16, 'd'},
                          {17, 'y'}, {18, 'n'}, {19, 'n'}, {20, 'n'}, {21, 'n'}, {22, 'n'},
                          {23, 'n'}, {25, 'n'}, {27, 'G'}, {28, '6'}};
    for (const auto& c : cases) EXPECT_EQ(f(c.flag), c.value) << "flag " << c.flag;
    EXPECT_EQ(f(8), '?');   // the command line sets it
    EXPECT_EQ(f(4), '?');   // positions nobody uses stay unset
    EXPECT_EQ(zvrun().integer(4), 0);
    EXPECT_EQ(zvrun().integer(6), -1000);
    EXPECT_EQ(zvrun().integer(7), -1000);
    EXPECT_EQ(zvrun().integer(15), 41000);
    EXPECT_EQ(zvrun().integer(49), -1);
    // The length of the string passed in is the width of the answer, as with a fixed-length
    // character argument, so the buffer must be sized before the call. An empty string would not
    // ask for the whole name.
    std::string name = blanks(8);
    zvprn(name);
    EXPECT_EQ(name, "PQPROG  ");
    std::string compiler = blanks(6);
    ErrMsg err;
    zvccmp(compiler, err);
    EXPECT_EQ(compiler, "GF64  ");
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminal().empty());
}

// Leaves out start() on purpose: the flags are still '?', the program name is eight question marks
// padded to the ten asked for, and the version reads 1 until zvspvi stores another. The stopping
// query takes no message and answers 0 for its unset flag instead of failing.
TEST_F(RunControlTest, UnsetFlagsReportedBeforeAnySetter)
{
    int on = 7;
    ErrMsg err;
    zvcmdf(on, err);
    EXPECT_EQ(err, "E-UNEXPECTED VALUE OF ZVRCON(7:7)");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    std::string name = blanks(10);
    zvprn(name);
    EXPECT_EQ(name, "????????  ");
    std::int32_t version = 0;
    zvpvi(version);
    EXPECT_EQ(version, 1);
    zvspvi(41000);
    zvpvi(version);
    EXPECT_EQ(version, 41000);
    zvistp(on);
    EXPECT_EQ(on, 0);
}

// One row per query that checks its flag: the message, what the flag holds
// afterwards, whether the banner shows, and whether an error already in the
// message is kept (then the query only resets the flag).
struct QueryCase {
    const char* routine;
    int flag;
    std::function<void(ErrMsg&)> query;
    const char* message;
    char after;     // '?' unchanged
    bool banner;
    bool keepsPending;
};

// Two rules are told apart. Some queries leave a bad flag as it is and write their message over an
// earlier error; the others reset the flag to 'n' and keep an earlier error. ZVFPRT and ZVREC fail
// without the banner, one under each rule, so the banner does not follow from the rule and has its
// own column.
TEST_F(RunControlTest, QueriesOfUnsetFlagsFollowTheirFailureRule)
{
    int a = 0, b = 0;
    std::string letter = " ";
    std::string word = blanks(5);
    const QueryCase cases[] = {
        {"ZVCMDF", 7, [&](ErrMsg& e) { zvcmdf(a, e); }, "E-UNEXPECTED VALUE OF ZVRCON(7:7)", '?', true, false},
        {"ZVECI", 17, [&](ErrMsg& e) { zveci(a, e); }, "E-UNEXPECTED VALUE OF ZVRCON(17:17)", '?', true, false},
        {"ZVEFO", 15, [&](ErrMsg& e) { zvefo(a, e); }, "E-UNEXPECTED VALUE OF ZVRCON(15:15)", '?', true, false},
        {"ZVEHA", 13, [&](ErrMsg& e) { zveha(word, e); }, "E-UNEXPECTED VALUE OF ZVRCON(13:13)", '?', true, false},
        {"ZVFPRT", 5, [&](ErrMsg& e) { zvfprt(a, e); }, "E-UNEXPECTED VALUE OF ZVRCON(5:5)", '?', false, false},
        {"ZVREC", 1, [&](ErrMsg& e) { zvrec(a, e); }, "E-UNEXPECTED VALUE OF ZVRCON(1:1)", 'n', false, true},
        {"ZVLOG", 19, [&](ErrMsg& e) { zvlog(letter, a, e); }, "E-Unexpected LOG info in ZVRCON(19:19)", 'n', true, true},
        {"ZVSTI", 9, [&](ErrMsg& e) { zvsti(letter, a, e); }, "E-Unexpected STI info in ZVRCON(9:9)", 'n', true, true},
        {"ZVSIF", 11, [&](ErrMsg& e) { zvsif(a, b, e); }, "E-Unexpected SIF info in ZVRCON(11:11)", 'n', true, true},
        {"ZVRPT", 23, [&](ErrMsg& e) { zvrpt(a, b, e); }, "E-Unexpected Report info in ZVRCON(23:23)", 'n', true, true},
        {"ZVSIL", 8, [&](ErrMsg& e) { zvsil(a, e); }, "E-Unexpected Report info in ZVRCON(8:8)", 'n', true, true},
        {"ZVTLF", 10, [&](ErrMsg& e) { zvtlf(a, e); }, "E-Unexpected Report info in ZVRCON(10:10)", 'n', true, true},
        {"ZVCLF", 12, [&](ErrMsg& e) { zvclf(a, b, e); }, "E-Unexpected Report info in ZVRCON(12:12)", 'n', true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // From a blank message.
        start();
        clearOutput();
        // Cleared by hand in both halves of the row, since the mark is compared with the banner
        // column and one left by an earlier failure would hide a query that does not set it.
        zvbas1().zvinternalerroroccurred = false;
        // A letter outside the flag's valid set must fail just as the unset '?' does; the second
        // half of the row uses '?' for that.
        zvrun().flag(c.flag) = 'x';
        ErrMsg err;
        c.query(err);
        EXPECT_EQ(err, c.message);
        // In the table '?' stands for "unchanged", so the expected letter is the 'x' written
        // above. For ZVREC the column holds 'n', and the flag must have gone from 'x' to 'n'.
        EXPECT_EQ(f(c.flag), c.after == '?' ? 'x' : c.after);
        EXPECT_EQ(bannerShown(), c.banner);
        EXPECT_EQ(zvbas1().zvinternalerroroccurred, c.banner);
        EXPECT_TRUE(traced(c.routine));
        EXPECT_TRUE(terminalHas("   (" + std::string(c.message) + ")"));

        // With an error already in the message.
        clearOutput();
        zvbas1().zvinternalerroroccurred = false;
        zvrun().flag(c.flag) = '?';
        ErrMsg pending("E-Earlier failure");
        c.query(pending);
        // The flag is repaired even when the query stays silent about it, so a later query with a
        // blank message finds a valid 'n' and no longer reports the bad value.
        EXPECT_EQ(f(c.flag), c.after == '?' ? '?' : c.after);
        if (c.keepsPending) {
            EXPECT_EQ(pending, "E-Earlier failure");
            EXPECT_TRUE(terminal().empty());
            EXPECT_FALSE(zvbas1().zvinternalerroroccurred);
        } else {
            EXPECT_EQ(pending, c.message);
            EXPECT_TRUE(traced(c.routine));
        }
    }
}

// On failure the letter becomes "n", so a caller that overlooks the message still sees the feature
// as off. The log query leaves the unit alone: the 99 put in beforehand must survive.
TEST_F(RunControlTest, FailedLogAndStoredInputQueriesAnswerNo)
{
    start();
    int unit = 99;
    std::string letter = "?";
    zvrun().flag(19) = '?';
    ErrMsg err;
    zvlog(letter, unit, err);
    EXPECT_EQ(letter, "n");
    EXPECT_EQ(unit, 99);

    letter = "?";
    zvrun().flag(9) = 'q';
    ErrMsg err2;
    zvsti(letter, unit, err2);
    EXPECT_EQ(letter, "n");
    EXPECT_TRUE(err2.isError());
}

TEST_F(RunControlTest, LogicalSettersRoundTripThroughTheirQueries)
{
    start();
    struct Case {
        const char* name;
        int flag;
        std::function<void(int)> set;
        std::function<int(ErrMsg&)> get;
        char yes;
        char no;
    };
    auto logical = [](auto query) {
        // Starts from -5, a value no query returns, so a query that fails to write its answer
        // cannot pass as 0 or 1.
        return [query](ErrMsg& e) { int v = -5; query(v, e); return v; };
    };
    const Case cases[] = {
        {"recovery", 1, zvsrec, logical([](int& v, ErrMsg& e) { zvrec(v, e); }), 'r', 'n'},
        {"prompts", 5, zvsfpr, logical([](int& v, ErrMsg& e) { zvfprt(v, e); }), 'f', 'b'},
        {"command file", 7, zvscmf, logical([](int& v, ErrMsg& e) { zvcmdf(v, e); }), 'y', 'n'},
        {"silent", 8, zvssil, logical([](int& v, ErrMsg& e) { zvsil(v, e); }), 's', 'n'},
        {"framing test", 10, zvstlf, logical([](int& v, ErrMsg& e) { zvtlf(v, e); }), 'y', 'n'},
        {"open echo", 15, zvsefo, logical([](int& v, ErrMsg& e) { zvefo(v, e); }), 'y', 'n'},
        {"command echo", 17, zvseci, logical([](int& v, ErrMsg& e) { zveci(v, e); }), 'y', 'n'},
        {"stopping", 21, zvsstp, logical([](int& v, ErrMsg&) { zvistp(v); }), 'y', 'n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrMsg err;
        c.set(-3);   // any non-zero value is true
        EXPECT_EQ(f(c.flag), c.yes);
        EXPECT_EQ(c.get(err), 1);
        c.set(0);
        EXPECT_EQ(f(c.flag), c.no);
        EXPECT_EQ(c.get(err), 0);
        EXPECT_TRUE(err.blank());
    }
    // These setters have no query in the test, so the flag itself is read: 3 goes from its start
    // value 'n' to 'c', and 25 from 'n' to 'y'.
    zvsscc(1);
    EXPECT_EQ(f(3), 'c');
    zvswer(1);
    EXPECT_EQ(f(25), 'y');
    zvsapn("Z");
    std::string apn = blanks(3);
    zvapn(apn);
    EXPECT_EQ(apn, "Z  ");
    EXPECT_TRUE(terminal().empty());
}

// A unit is stored beside its flag and changes only while the feature is being switched on for
// stored input and the log. After zvssif(1, 57), a call of zvssif(0, 99) turns the flag off and
// integer 2 stays 57.
TEST_F(RunControlTest, UnitsTravelWithTheirFlags)
{
    start();
    ErrMsg err;
    int on = 0, unit = 0;

    zvssif(1, 57);
    zvsif(on, unit, err);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(unit, 57);
    zvssif(0, 99);   // off leaves the unit alone
    EXPECT_EQ(zvrun().integer(2), 57);
    zvsif(on, unit, err);
    EXPECT_EQ(on, 0);

    zvsrpt(1, 60);
    zvrpt(on, unit, err);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(unit, 60);
    zvsrpt(0, 0);
    zvrpt(on, unit, err);
    EXPECT_EQ(on, 0);

    std::string letter = " ";
    zvslog(1, 52, "l", err);
    zvlog(letter, unit, err);
    EXPECT_EQ(letter, "l");
    EXPECT_EQ(unit, 52);
    // With 0 as the first argument the letter does not count either: flag 19 becomes 'n', not 'b',
    // and the unit stays at 52.
    zvslog(0, 77, "b", err);   // off keeps the log unit
    EXPECT_EQ(f(19), 'n');
    EXPECT_EQ(zvrun().integer(3), 52);

    zvssti("a", 58, err);
    zvsti(letter, unit, err);
    EXPECT_EQ(letter, "a");
    EXPECT_EQ(unit, 58);
    EXPECT_TRUE(err.blank());

    int conv = 0, second = 0;
    struct Clf { int a, b; char flag; int conv, second; };
    // Two logicals share flag 12, with case telling them apart: 'y' is the first alone, 'Y' is
    // both. The second without the first is stored as 'n', so (0, 1) reads back as (0, 0), and (5,
    // 5) as (1, 1).
    for (const Clf c : {Clf{0, 1, 'n', 0, 0}, Clf{1, 0, 'y', 1, 0}, Clf{5, 5, 'Y', 1, 1}}) {
        zvsclf(c.a, c.b);
        EXPECT_EQ(f(12), c.flag);
        zvclf(conv, second, err);
        EXPECT_EQ(conv, c.conv);
        EXPECT_EQ(second, c.second);
    }
    EXPECT_TRUE(err.blank());
}

// The words are matched in lower case, with trailing blanks allowed up to a length of five. The
// query wants room for five characters and pads its answer, so "off" comes back as "off  ".
TEST_F(RunControlTest, HeaderEchoWords)
{
    start();
    struct Case { const char* word; char flag; const char* back; };
    for (const Case c : {Case{"off", 'n', "off  "}, Case{"local", 'l', "local"},
                         Case{"on   ", 'y', "on   "}}) {
        ErrMsg err;
        zvseha(c.word, err);
        EXPECT_TRUE(err.blank()) << c.word;
        EXPECT_EQ(f(13), c.flag);
        std::string word = "xxxxx";
        zveha(word, err);
        EXPECT_EQ(word, c.back);
    }

    ErrMsg err;
    zvseha("OFF", err);
    EXPECT_EQ(err, "E-Unexpected EHA");
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("ZVSEHA"));
    // The refused "OFF" leaves the flag from the last pass of the loop, where "on   " had set it
    // to 'y'.
    EXPECT_EQ(f(13), 'y');

    err.clear();
    zvseha("on    ", err);   // six characters, even if the rest is blank
    EXPECT_EQ(err, "E-LEN(EHA) problem");

    err.clear();
    std::string four = blanks(4);
    zveha(four, err);
    EXPECT_EQ(err, "E-LLEHA problem");
    EXPECT_TRUE(traced("ZVEHA"));
}

// The two setters fail in different ways. zvslog stores the unit first and leaves the flag at 'n';
// zvssti stores the bad letter and leaves the unit at -1. Reordering the steps inside either
// routine would show here.
TEST_F(RunControlTest, CheckedSettersKeepWhatTheyStoredBeforeFailing)
{
    start();
    ErrMsg err;
    zvslog(1, 61, "x", err);
    EXPECT_EQ(err, "E-Unexpected OUTCH");
    EXPECT_EQ(zvrun().integer(3), 61);
    EXPECT_EQ(f(19), 'n');
    EXPECT_TRUE(traced("ZVSLOG"));

    // A bad stored-input letter stays in the flag until the next query.
    err.clear();
    zvssti("x", 5, err);
    EXPECT_EQ(err, "E-Unexpected ISSTI");
    EXPECT_EQ(f(9), 'x');
    EXPECT_EQ(zvrun().integer(1), -1);
    std::string letter = " ";
    int unit = 0;
    ErrMsg query;
    zvsti(letter, unit, query);
    EXPECT_EQ(query, "E-Unexpected STI info in ZVRCON(9:9)");
    EXPECT_EQ(f(9), 'n');

    err.clear();
    // The letter "n" is valid and turns stored input off, so its unit 5 is ignored and integer 1
    // keeps -1.
    zvssti("n", 5, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(zvrun().integer(1), -1);
}

// The stored name is upper case, cut or padded to eight: "abcdefghijk" becomes "ABCDEFGH", an
// empty name becomes eight blanks, and digits and the hyphen pass through unchanged.
TEST_F(RunControlTest, ProgramNameIsUpperCaseAndEightWide)
{
    struct Case { const char* given; const char* stored; };
    for (const Case c : {Case{"sumeq", "SUMEQ   "}, Case{"abcdefghijk", "ABCDEFGH"},
                         Case{"", "        "}, Case{"a1-b", "A1-B    "}}) {
        ErrMsg err;
        zvsprn(c.given, err);
        EXPECT_TRUE(err.blank());
        std::string name = blanks(8);
        zvprn(name);
        EXPECT_EQ(name, c.stored) << c.given;
    }
    // A buffer shorter than the name is filled with its first characters and no error is raised;
    // the name is still "A1-B    " from the last pass of the loop.
    std::string shortName = blanks(3);
    zvprn(shortName);
    EXPECT_EQ(shortName, "A1-");
}

TEST_F(RunControlTest, CompilerNameNeedsSixCharactersAndAKnownCode)
{
    start();
    ErrMsg err;
    std::string five = blanks(5);
    zvccmp(five, err);
    EXPECT_EQ(err, "E-CMPILE not long enough");
    EXPECT_TRUE(bannerShown());

    // With an error pending the too-short text is only refused.
    ErrMsg pending("E-Before");
    zvccmp(five, pending);
    EXPECT_EQ(pending, "E-Before");

    struct Case { char a, b; const char* name; };
    for (const Case c : {Case{'4', 'I', "IF64IT  "}, Case{'?', '?', "??      "},
                         Case{'L', '9', "LF90    "}, Case{'U', 'N', "Unix    "}}) {
        zvrun().flag(27) = c.a;
        zvrun().flag(28) = c.b;
        // Filled with x and longer than the six characters required, so that the comparison also
        // proves the rest is overwritten with blanks.
        std::string name = "xxxxxxxx";
        ErrMsg e;
        zvccmp(name, e);
        EXPECT_TRUE(e.blank());
        EXPECT_EQ(name, c.name);
    }
    zvrun().flag(27) = 'X';
    zvrun().flag(28) = 'Y';
    std::string name = blanks(6);
    err.clear();
    zvccmp(name, err);
    EXPECT_EQ(err, "E-Unknown compiler:XY");
    EXPECT_TRUE(traced("ZVCCMP"));

    err.clear();
    zvscmp(err);
    EXPECT_EQ(f(27), 'G');
    EXPECT_EQ(f(28), '6');
}

// The first letter of the action says set or query, the second says which of two files is meant.
// One routine does both jobs through the same arguments, so a query overwrites on, unit and name.
TEST_F(RunControlTest, FilesToDeleteAtTheEnd)
{
    start();
    ErrMsg err;
    int on = 1, unit = 63;
    std::string name = "/tmp/result.har";
    zvdfro("so", on, unit, name, err);
    // Reset before the query, otherwise the values left from the set call would satisfy the checks
    // without being read back.
    on = 0;
    unit = 0;
    std::string back = blanks(20);
    zvdfro("?o", on, unit, back, err);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(unit, 63);
    EXPECT_EQ(back, padded("/tmp/result.har", 20));
    // An empty string is the exception to the width rule: the query resizes it to 512 characters,
    // so the name must be trimmed before use as a path.
    std::string full;
    zvdfro("?o", on, unit, full, err);
    EXPECT_EQ(full.size(), 512u);
    EXPECT_EQ(trimmed(full), "/tmp/result.har");

    // The other file is separate.
    zvdfro("?e", on, unit, back, err);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(unit, -1000);
    EXPECT_TRUE(isBlank(back));

    // Setting with on = 0 clears the entry instead of storing what was passed: integer 6 returns
    // to -1000, not 44, and the name reads back blank.
    on = 0;
    unit = 44;
    zvdfro("so", on, unit, name, err);
    EXPECT_EQ(zvrun().integer(6), -1000);
    on = 1;
    zvdfro("?o", on, unit, back, err);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(unit, -1000);
    EXPECT_TRUE(isBlank(back));
    EXPECT_TRUE(err.blank());

    zvdfro("xo", on, unit, back, err);
    EXPECT_EQ(err, "E-Unexpected ACTION xo");
    EXPECT_TRUE(bannerShown());
    EXPECT_TRUE(traced("ZVDFRO"));

    ErrMsg pending("E-Before");
    zvdfro("q ", on, unit, back, pending);
    EXPECT_EQ(pending, "E-Before");
}

// Adds the two steps the duplicate-header tests share, attaching a file and choosing a policy. The
// routine under test, zvdphs, selects its job by a letter: "s" sets, "o" records an occurrence,
// "m" gives the message at the stop and "?" queries.
class DuplicateHeadersTest : public RunControlTest {
protected:
    // Attaches a file to unit 51, as the unit allocator does when it opens one.
    int attachFile(const std::string& leaf)
    {
        OpenRequest request;
        request.path = tempDir() + "/" + leaf;
        request.status = FileStatus::New;
        request.form = FileForm::Formatted;
        IoStatus st;
        std::shared_ptr<RecordFile> file = RecordFile::open(request, st);
        EXPECT_TRUE(st.ok()) << st.message;
        // Index 0 is unit 51, which is why 51 is returned below; the two must change together.
        zvbas1().units[0].alloc = 1;
        zvbas1().units[0].file = file;
        // Holds the latest file only, so a test that attaches a second one has to copy the first
        // path beforehand.
        path = request.path;
        return 51;
    }
    void setPolicy(const char* policy, const char* occurred, ErrMsg& err)
    {
        // Copies are needed because zvdphs takes the two letters as strings it can write to, which
        // the "o" and "?" calls do.
        std::string p = policy, o = occurred;
        zvdphs("s", p, o, 0, err);
    }
    std::string path;
};

// Under "w" and "i" an occurrence sets flag 18 to 'y' and hands back the policy, but prints
// nothing. The text, the "W-" message and the count of one warning come with the "m" call.
TEST_F(DuplicateHeadersTest, NonFatalPoliciesWarnOnceAtTheStop)
{
    for (const char* policy : {"w", "i"}) {
        SCOPED_TRACE(policy);
        start();
        clearOutput();
        // A separate name for each policy, since the file is opened as New and the one from the
        // first pass already exists.
        const int unit = attachFile(std::string("dup-") + policy + ".har");
        ErrMsg err;
        setPolicy(policy, "n", err);
        std::string p = " ", o = "y";
        zvdphs("o", p, o, unit, err);
        EXPECT_TRUE(err.blank());
        EXPECT_EQ(p, policy);
        EXPECT_EQ(f(18), 'y');
        EXPECT_TRUE(terminal().empty());

        zvdphs("m", p, o, 0, err);
        EXPECT_EQ(terminal(), (Lines{"  ",
                                     " %%WARNING. There have been duplicate headers on at least one file.",
                                     " First such file is", " " + path,
                                     " See the LOG file (if is one) for details.", "  "}));
        EXPECT_EQ(err, "W-Have been duplicate headers");
        std::int32_t count = 0;
        zvwrn("hm", count);
        EXPECT_EQ(count, 1);
        zvbas1().units[0].file.reset();
    }
}

// Under "k" and "d" the error comes with the occurrence itself, traced but without the banner, as
// it is not an internal error. The stop then adds nothing, so the user is not told twice.
TEST_F(DuplicateHeadersTest, FatalPoliciesFailAtTheOccurrence)
{
    for (const char* policy : {"k", "d"}) {
        SCOPED_TRACE(policy);
        start();
        clearOutput();
        ErrMsg err;
        setPolicy(policy, " ", err);
        std::string p = " ", o = "y";
        zvdphs("o", p, o, 51, err);   // no file on the unit: no name, no crash
        EXPECT_EQ(err, "E-Duplicate headers");
        EXPECT_TRUE(traced("ZVDPHS"));
        EXPECT_FALSE(bannerShown());

        clearOutput();
        ErrMsg stop;
        zvdphs("m", p, o, 0, stop);
        EXPECT_TRUE(terminal().empty());
        EXPECT_TRUE(stop.blank());
    }
}

TEST_F(DuplicateHeadersTest, FirstFileIsKeptAndSettingForgetsIt)
{
    start();
    const int unit = attachFile("first.har");
    ErrMsg err;
    setPolicy("w", "n", err);
    std::string p = " ", o = "y";
    zvdphs("o", p, o, unit, err);
    // Lets go of the first file before the second takes the same unit. The warning must still name
    // the first, so the name has to be kept from the occurrence and cannot be looked up at the
    // stop.
    zvbas1().units[0].file.reset();
    const std::string first = path;
    attachFile("second.har");
    zvdphs("o", p, o, unit, err);
    clearOutput();
    zvdphs("m", p, o, 0, err);
    EXPECT_TRUE(terminalHas(" " + first + "\n"));
    EXPECT_FALSE(terminalHas("second.har"));

    // Setting with a blank occurred changes the policy and forgets the name.
    setPolicy("i", " ", err);
    // The blank letter leaves flag 18 at 'y', so the stop still warns, but with no name left the
    // "First such file is" lines drop out.
    EXPECT_EQ(f(16), 'i');
    EXPECT_EQ(f(18), 'y');
    clearOutput();
    ErrMsg again;
    zvdphs("m", p, o, 0, again);
    EXPECT_FALSE(terminalHas("First such file is"));
    EXPECT_TRUE(terminalHas("%%WARNING. There have been duplicate headers"));
}

// The policy is stored before the occurrence letter is checked: with "k" and "q" the call fails,
// yet flag 16 already holds 'k'. A bad policy or action leaves both flags at their start values
// 'd' and 'n'.
TEST_F(DuplicateHeadersTest, BadLettersAreInternalErrors)
{
    start();
    struct Case { const char* action; const char* policy; const char* occurred; const char* message;
                  char flag16; char flag18; };
    const Case cases[] = {
        {"s", "x", "n", "E-Unexpected DUPFAT value to set", 'd', 'n'},
        {"s", "k", "q", "E-Unexpected DUPOCC value to set", 'k', 'n'},
        {"z", "k", "n", "E-Unexpected ACTION=z", 'd', 'n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        start();
        clearOutput();
        std::string p = c.policy, o = c.occurred;
        ErrMsg err;
        zvdphs(c.action, p, o, 0, err);
        EXPECT_EQ(err, c.message);
        EXPECT_TRUE(bannerShown());
        EXPECT_EQ(f(16), c.flag16);
        EXPECT_EQ(f(18), c.flag18);
    }

    // The query repairs a bad policy first, then a bad occurrence letter.
    start();
    zvrun().flag(16) = '?';
    zvrun().flag(18) = '?';
    std::string p = " ", o = " ";
    ErrMsg err;
    // One call reports and repairs one letter. With both flags at '?', the first call sets 16 to
    // 'd' and leaves 18, the second sets 18 to 'n', and the third succeeds.
    zvdphs("?", p, o, 0, err);
    EXPECT_EQ(err, "E-Unexpected value in ZVRCON(16:16)");
    EXPECT_EQ(f(16), 'd');
    EXPECT_EQ(f(18), '?');
    // Has to be cleared between the calls, because zvdphs reports nothing new while an error is
    // pending.
    err.clear();
    zvdphs("?", p, o, 0, err);
    EXPECT_EQ(err, "E-Unexpected value in ZVRCON(18:18)");
    EXPECT_EQ(f(18), 'n');
    err.clear();
    zvdphs("?", p, o, 0, err);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(p, "d");
    EXPECT_EQ(o, "n");

    // With an error pending nothing new is reported.
    ErrMsg pending("E-Before");
    zvdphs("z", p, o, 0, pending);
    EXPECT_EQ(pending, "E-Before");
}

// Any non-zero value becomes exactly 1, so -1 and 42 both give 1, and results can be compared with
// == 1.
TEST_F(RunControlTest, ClogNormalisesLogicals)
{
    for (const int v : {0, 1, -1, 42}) {
        int x = v;
        zvclog(x);
        EXPECT_EQ(x, v != 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace services
