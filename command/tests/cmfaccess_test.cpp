/*
 * Checks how statements of a stored Command file are found, taken, split into words, turned into
 * values and reported in error messages. Most tests fill the global store directly through put,
 * then call the lookups by key. A successful lookup marks its statement as taken, so the order of
 * calls within a test matters: the same keys give the next match, and finally none. Error tests
 * compare the text on the terminal as well, where a window of the statement is printed with a "?"
 * under the offending character.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/cmfaccess.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/tests/support/cmf_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class Access : public testing::CmfFixture {
protected:
    // Puts the statements, as given, into the store (already normalised).
    static void put(const std::vector<std::string>& statements)
    {
        // The store is allocated for an exact number of statements and characters, so both totals
        // are worked out before anything is copied.
        std::int32_t chars = 0;
        for (const auto& s : statements) chars += static_cast<std::int32_t>(s.size());
        ErrMsg err;
        // A second store in one test replaces the first ("p" refuses an
        // allocated store).
        zvalcm(zvcm().allocated() ? "d" : "p", static_cast<std::int32_t>(statements.size()), chars, err);
        ASSERT_OK(err);
        Zvcm& z = zvcm();
        // Positions count from one across the whole store and the end is inclusive. For "RQF = 5
        // ;" and "steps = 2 ;" the ranges are 1 to 9 and 10 to 20. zvcsca is given next - 1, the
        // number of characters already stored.
        std::int32_t next = 1;
        for (const auto& s : statements) {
            ++z.ncm;
            z.setCmst(z.ncm, next);
            zvcsca(s, next - 1, err);
            next += static_cast<std::int32_t>(s.size());
            z.cmen(z.ncm) = next - 1;
        }
        ASSERT_OK(err);
    }

    // Takes the next free statement that begins with the keys and returns its number, or 0 if
    // there is none.
    static std::int32_t next(std::string_view keys)
    {
        std::int32_t i = 0;
        ErrMsg err;
        cmgnck(keys, i, err);
        EXPECT_OK(err);
        return i;
    }
};

TEST_F(Access, KeysMatchWholeWordsInAnyCaseAndStatementsAreTaken)
{
    put({"log filex = a ;", "LOG FILE = b ;", "log file = c ;", "shock p ;", "shock q ;"});
    // Statement 1 is passed over because "filex" is not the whole word "file"; statement 2 matches
    // despite its capitals.
    EXPECT_EQ(next("log file"), 2);
    // Trailing blanks in the keys do not count, and statement 2 is already taken, so this finds 3.
    EXPECT_EQ(next("log file  "), 3);
    EXPECT_EQ(next("log file"), 0);
    EXPECT_TRUE(zvcm().taken(2));
    EXPECT_FALSE(zvcm().taken(1));
    EXPECT_EQ(next("shock"), 4);
    EXPECT_EQ(next("log filex = a ; more"), 0);   // more keys than words
    EXPECT_EQ(next(""), 1);                        // no keys: the first free one
    // Empty keys match whatever is free. Statements 2, 3 and 4 were taken above and 1 just now,
    // which leaves 5; taking it is also why the last search for "shock" finds nothing.
    EXPECT_EQ(next(""), 5);
    EXPECT_EQ(next("shock"), 0);
}

// A statement given back must be found again at its old place, ahead of later ones: after 1 and 3
// are returned, the order is 1, 3, 4. A lookup that only moves forward from its last hit would
// miss them.
TEST_F(Access, StatementsGivenBackAreFoundAgainInStoreOrder)
{
    put({"shock a ;", "exogenous x ;", "shock b ;", "shock c ;"});
    EXPECT_EQ(next("shock"), 1);
    EXPECT_EQ(next("shock"), 3);
    zvcm().giveBack(1);
    zvcm().giveBack(3);
    EXPECT_EQ(next("shock"), 1);
    EXPECT_EQ(next("shock"), 3);
    EXPECT_EQ(next("shock"), 4);
    EXPECT_EQ(next("shock"), 0);
    zvcm().giveBack(4);
    EXPECT_EQ(next("SHOCK"), 4);
}

// The two kinds alternate, so "shock" number i (from 0) is statement 2i + 1 and its "exogenous"
// partner is 2i + 2.
TEST_F(Access, ManyStatementsOfOneKeyComeOneAtATime)
{
    std::vector<std::string> statements;
    for (int i = 0; i < 3000; ++i) {
        statements.push_back("shock v" + std::to_string(i) + " = 1 ;");
        statements.push_back("exogenous x" + std::to_string(i) + " ;");
    }
    put(statements);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(next("shock"), 2 * i + 1);
    EXPECT_EQ(next("shock"), 0);
    EXPECT_EQ(next("exogenous x2999"), 6000);
    // Taking statement 6000 by a longer key must not move the search for the shorter key past the
    // free statements before it.
    EXPECT_EQ(next("exogenous"), 2);
}

TEST_F(Access, WordsOfAStatement)
{
    put({R"(file base = "my file.har" ;)"});
    ErrMsg err;
    std::string word(20, ' ');
    std::int32_t end = 0;
    // The fourth argument is the number of words to skip: after file, base and = comes the quoted
    // name, which counts as one word despite its blank. It fills characters 13 to 25, and end is
    // the position just after it, 26.
    cmgnwc(word, 1, 1, 3, end, err);
    EXPECT_EQ(word, services::padded(R"("my file.har")", 20));
    EXPECT_EQ(end, 26);
    // The returned end can serve as the next start; skipping no words from 26 gives the closing
    // ";".
    cmgnwc(word, 1, end, 0, end, err);
    EXPECT_EQ(services::trimmed(word), ";");
    std::string shortWord(3, ' ');
    // A word longer than the receiving string is cut to fit without an error.
    cmgnwc(shortWord, 1, 1, 3, end, err);
    EXPECT_EQ(shortWord, "\"my");
    EXPECT_OK(err);
    // The statement has five words, so skipping five leaves none.
    cmgnwc(word, 1, 1, 5, end, err);
    EXPECT_EQ(err.trimmed(), "E-Word not found");
}

// The fields start with values that no test expects back, so a result that cmpsc failed to set
// shows up.
struct Values {
    int found = 7;
    std::string word = std::string(kMaxStatementWord, 'x');
    std::int32_t integer = 7;
    float real = 7.0f;
};

// Calls cmpsc with the values above. Here the word number counts from one and includes the keys:
// in "RQF = 5 ;" the value is word 3, in "accuracy figures = 2.5e1 ;" word 4.
Values psc(std::string_view keys, std::string_view kind, std::int32_t word, ErrMsg& err)
{
    Values v;
    cmpsc(keys, kind, word, v.found, v.word, v.integer, v.real, err);
    return v;
}

TEST_F(Access, ValuesOfEachKind)
{
    const std::string longName = "dir/" + std::string(300, 'n') + ".har";
    put({"RQF = 5 ;", "accuracy figures = 2.5e1 ;", R"(model = "My Model" ;)", "log file = " + longName + " ;"});
    ErrMsg err;
    Values v = psc("RQF", "i", 3, err);
    EXPECT_EQ(v.found, 1);
    EXPECT_EQ(v.integer, 5);
    // Only the result of the requested kind carries the value; the others are set to -1 or blanks.
    EXPECT_EQ(v.real, -1.0f);
    EXPECT_TRUE(services::isBlank(v.word));
    v = psc("accuracy figures", "r", 4, err);
    EXPECT_EQ(v.real, 25.0f);
    v = psc("model", "c", 3, err);
    EXPECT_EQ(services::trimmed(v.word), R"("My Model")");
    // A value longer than 256 characters arrives whole.
    v = psc("log file", "c", 4, err);
    EXPECT_EQ(services::trimmed(v.word), longName);
    EXPECT_OK(err);
    // No statement: the entry values.
    v = psc("RQF", "i", 3, err);
    EXPECT_EQ(v.found, 0);
    EXPECT_EQ(v.integer, -1);
    EXPECT_EQ(v.real, -1.0f);
    EXPECT_TRUE(services::isBlank(v.word));
}

// The first statement's value is still delivered along with the error. Looking for a second match
// takes that one too, so both 1 and 3 end up taken, and the window shows the repeated statement,
// number 3.
TEST_F(Access, RepeatedStatementIsRefusedWithItsWindow)
{
    put({"RQF = 5 ;", "steps = 2 ;", "RQF = 6 ;"});
    ErrMsg err;
    const Values v = psc("RQF", "i", 3, err);
    EXPECT_EQ(err.trimmed(), "E-Repeated command not allowed here");
    EXPECT_EQ(v.found, 1);
    EXPECT_EQ(v.integer, 5);
    EXPECT_TRUE(zvcm().taken(1));
    EXPECT_TRUE(zvcm().taken(3));
    EXPECT_FALSE(zvcm().taken(2));
    EXPECT_TRUE(terminalHas("  RQF = 6 ;\n  ?\n"));
    EXPECT_TRUE(terminalHas("Semantic error in Command file statement number 3 near"));
    EXPECT_TRUE(terminalHas("character number 1."));
    EXPECT_TRUE(terminalHas("Found more than one command beginning with"));
    EXPECT_TRUE(terminalHas("This should not happen."));
}

// Each statement breaks one rule: a sign, a decimal point or a letter in an integer, a value above
// 2147483647, a word that is no number, a missing value, and an extra word where ";" must follow.
// The last case has a good statement but an unknown kind, and no terminal line is checked for it.
TEST_F(Access, BadValuesAreRefused)
{
    struct Case {
        std::string statement;
        std::string kind;
        std::string error;
        std::string line;
    };
    const Case cases[] = {
        {"RQF = -3 ;", "i", "E-Expected integer in Command file statement", R"(Expected integer after "RQF".)"},
        {"RQF = 3.0 ;", "i", "E-Expected integer in Command file statement", R"(Expected integer after "RQF".)"},
        {"RQF = 3a ;", "i", "E-Expected integer in Command file statement", R"(Expected integer after "RQF".)"},
        {"RQF = 123456789012 ;", "i", "E-Integer is too large", R"(After "RQF", largest integer allowed is 2147483647.)"},
        {"RQF = abc ;", "r", "E-Expected real number in Command file statement", R"(Expected real number after "RQF".)"},
        {"RQF = ;", "c", "E-Expected word in Command file statement", R"(Expected word after "RQF".)"},
        {"RQF = 5 6 ;", "i", "E-Error in Command file statement", "Expected ';' but found '6'."},
        {"RQF = 5 ;", "q", "E-Unexpected EXVAL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        put({c.statement});
        ErrMsg err;
        psc("RQF", c.kind, 3, err);
        EXPECT_EQ(err.trimmed(), c.error);
        if (!c.line.empty()) {
            EXPECT_TRUE(terminalHas(c.line)) << terminalText();
        }
    }
}

// In "log file = ;" the two keys end at character 8, so the marker points at the "=", character
// 10. With the two leading blanks of the window that puts 11 blanks before the "?".
TEST_F(Access, ValueWindowPointsAfterTheKeys)
{
    put({"log file = ;"});
    ErrMsg err;
    psc("log file", "c", 4, err);
    EXPECT_TRUE(terminalHas("  log file = ;\n           ?\n"));
    EXPECT_TRUE(terminalHas("character number 10."));
}

TEST_F(Access, LetterChoices)
{
    put({"assertions = young ;", "simulation = bogus ;"});
    ErrMsg err;
    int found = 0;
    std::string letter = "?";
    // Only the first letter of the word is compared with the permitted ones, so "young" counts as
    // "y".
    cmpsoc("assertions", 3, "ynw", found, letter, err);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(letter, "y");
    letter = "?";
    // The statement is already taken, so found becomes 0 and the letter keeps its entry value,
    // which lets a caller preset a default.
    cmpsoc("assertions", 3, "ynw", found, letter, err);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(letter, "?");
    cmpsoc("simulation", 3, "YNAP", found, letter, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected option bogus in Command file statement");
    EXPECT_TRUE(terminalHas(R"(Unexpected word number 3 "bogus" in Command file)"));
    EXPECT_TRUE(terminalHas(R"(statement beginning "simulation".)"));
}

TEST_F(Access, YesNoCodes)
{
    put({"NRP = no ;", "CPU = yes ;", "NEQ = no ;", "Markowitz pivots in MA48 = yes ;"});
    ErrMsg err;
    int sw = 7;
    // A blank text for "no" makes cmpyn build one from the "yes" text: "Reusing pivots" becomes
    // "Not reusing pivots".
    cmpyn("NRP", sw, "Reusing pivots", " ", err);
    EXPECT_EQ(sw, 0);
    EXPECT_TRUE(terminalHas("(Not reusing pivots.)"));
    cmpyn("CPU", sw, "Reporting CPU times", "Not reporting CPU times", err);
    EXPECT_EQ(sw, 1);
    EXPECT_TRUE(terminalHas("(Reporting CPU times.)"));
    cmpyn("NEQ", sw, "Not doing equations", "Doing equations", err);
    EXPECT_EQ(sw, 0);
    EXPECT_TRUE(terminalHas("(Doing equations.)"));
    cmpyn("Markowitz pivots in MA48", sw, "Markowitz pivots", " ", err);
    EXPECT_EQ(sw, 1);
    sw = 7;
    // Without a matching statement the switch is left as it was, so the caller's default stands.
    cmpyn("NWE", sw, "x", "y", err);
    EXPECT_EQ(sw, 7);
    EXPECT_OK(err);
}

TEST_F(Access, ErrorWindowOfLongStatements)
{
    std::string text = "shock ";
    // i equals the one-based position of the letter it adds, and neighbouring letters differ, so a
    // window shifted by one character would not match. The loop stops at 198 to leave room for "
    // ;".
    for (int i = 7; text.size() < 198; ++i) text += static_cast<char>('a' + i % 26);
    text += " ;";
    ASSERT_EQ(text.size(), 200u);
    put({"steps = 2 ;", text});
    const std::int32_t S = zvcm().start(2);
    ErrMsg err;
    cmsep("sm", 2, S + 99, err);
    EXPECT_OK(err);
    // The window is 76 characters wide. For the character at offset 99 it starts at offset 62, so
    // the marker stands 99 - 62 = 37 places in.
    const std::string window = text.substr(62, 76);
    EXPECT_TRUE(terminalHas("  " + window + "\n  " + std::string(37, ' ') + "?\n")) << terminalText();
    EXPECT_TRUE(terminalHas("statement number 2 near"));
    EXPECT_TRUE(terminalHas("character number 100."));

    // Near the end: the last 76 characters; near the start: the first 76.
    clearOutput();
    // A centred window would run past the end, so it stops at offset 124 = 200 - 76 and the marker
    // moves to 190 - 124 = 66 instead.
    cmsep("sm", 2, S + 190, err);
    EXPECT_TRUE(terminalHas("  " + text.substr(124) + "\n  " + std::string(66, ' ') + "?\n"));
    clearOutput();
    cmsep("sm", 2, S + 20, err);
    EXPECT_TRUE(terminalHas("  " + text.substr(0, 76) + "\n  " + std::string(20, ' ') + "?\n"));
}

TEST_F(Access, ErrorWindowJustPastTheEndAndOutOfRange)
{
    put({"RQF = 5 ;", "steps = 2 ;"});
    ErrMsg err;
    // The statement ends at 9, and positions up to 12 are accepted although 10 already belongs to
    // the next statement. The marker is held under the ";", 8 places in. Position 13 is refused.
    cmsep("sm", 1, 12, err);   // 3 past the end: under the ";"
    EXPECT_TRUE(terminalHas("  RQF = 5 ;\n          ?\n"));
    EXPECT_OK(err);
    cmsep("sm", 1, 13, err);
    EXPECT_EQ(err.trimmed(), "E-CMCHPS is out of range");
    EXPECT_TRUE(terminalHas("%% START=1, END=9"));
    err.clear();
    cmsep("xx", 1, 1, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected TYPE");
}

TEST_F(Access, ExpectedWordCheck)
{
    put({"method = euler ;"});
    ErrMsg err;
    std::int32_t end = 0;
    // Skipping two words reaches "euler", characters 10 to 14, so end becomes 15. Case does not
    // matter. The second call looks at the same word again, whatever end holds.
    cmexwd("EULER", 1, end, 2, 1, err);
    EXPECT_OK(err);
    EXPECT_EQ(end, 15);
    cmexwd("=", 1, end, 2, 1, err);
    EXPECT_EQ(err.trimmed(), "E-Error in Command file statement");
    EXPECT_TRUE(terminalHas("Expected '=' but found 'euler'."));
}

// Goes through the reader instead of put, so the statements arrive normalised: "cpu = y ;" is
// stored as "CPU = yes ;".
TEST_F(Access, ReadFromARealCommandFile)
{
    ASSERT_OK(load({"log only = my.log ;", "cpu = y ;"}));
    ErrMsg err;
    const Values v = psc("log only", "c", 4, err);
    EXPECT_EQ(services::trimmed(v.word), "my.log");
    int sw = 0;
    cmpyn("CPU", sw, "Reporting CPU times", " ", err);
    EXPECT_EQ(sw, 1);
    std::string text(10, ' ');
    // Reading by statement number works even though cmpyn has taken statement 2. From character 3
    // of its 11 there are nine left, so the tenth place is filled with a blank; starting at 12,
    // just past the end, gives only blanks.
    cmrfpc(2, 3, text, err);
    EXPECT_EQ(text, "U = yes ; ");
    cmrfpc(2, 12, text, err);
    EXPECT_EQ(text, std::string(10, ' '));
}

}  // namespace
}  // namespace command
