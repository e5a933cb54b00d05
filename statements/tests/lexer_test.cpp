/*
 * Checks how statement text is cut into tokens and how the helpers around that react to bad input.
 * A test stores a statement, lets readFrom place the read position behind the leading keyword and
 * then calls qbsnt2 repeatedly, which returns one token per call and moves the position kept in
 * qbsdec. Mistakes in the statement show up in the counters and flags of qbsdec and pflgl, while
 * ErrMsg stays clear for them and carries failures of the routines themselves. This state carries
 * over from call to call within a test, so the order of calls matters.
 */
#include "statements/lexer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/diagnostics.hpp"
#include "statements/pflgl.hpp"
#include "statements/placeholders.hpp"
#include "statements/qbsdec.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

struct Tok {
    char kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

// Lets GoogleTest print a token as kind:text, such as n:abc12, when a comparison fails. It has to
// stay in the namespace of Tok, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Tok& t) { return os << t.kind << ":" << t.text; }

// Fixture with a started run and an attached information file, because a syntax error is written
// to that file as well as to the terminal. The error test closes inf_ itself to read the file
// back.
class Lexer : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on without a
        // started run.
        ASSERT_FALSE(err.isError()) << err.trimmed();
        inf_ = attachFile(tempPath("check.inf"), services::FileStatus::New, services::FileAction::Write);
        testing::startCheck(inf_);
    }

    // Every token of `body` written after "xwrite ", up to the first end of
    // text (which is not listed).
    std::vector<Tok> tokens(const std::string& body)
    {
        testing::putStatements({"xwrite " + body});
        // The keyword and its blank take columns 1 to 7, so the body starts in column 8.
        st_ = testing::readFrom(1, 7);
        std::vector<Tok> out;
        ErrMsg err;
        // The bound stops the loop if the end token 'f' never comes; a body of more than 200
        // tokens would be cut short.
        for (int guard = 0; guard < 200; ++guard) {
            LexToken t;
            qbsnt2(0, t, st_, err);
            EXPECT_FALSE(err.isError()) << err.trimmed();
            if (t.kind == 'f') break;
            out.push_back({t.kind, std::string(t.word())});
            lastColumn_ = t.column;
        }
        return out;
    }

    int inf_ = 0;
    StatementText st_;
    std::int32_t lastColumn_ = 0;
};

TEST_F(Lexer, KindsOfTokens)
{
    struct Case {
        std::string body;
        std::vector<Tok> expected;
    };
    // Digits followed by a letter become a name (12a, 1E5), but once a decimal point is read a
    // letter ends the number, so 1.5E3 gives 1.5 and E3. Operator words and $ words come back in
    // upper case, while names keep their case; ALL is a name here. The symbols < and = join only
    // when adjacent: "<=" would be one operator, "< =" gives LT and then "=". An empty quoted
    // string comes back as one blank.
    const std::vector<Case> cases{
        {";", {{'o', ";"}}},
        {"abc12 _x @a 12 12a 1E5 ;", {{'n', "abc12"}, {'n', "_x"}, {'n', "@a"}, {'d', "12"}, {'n', "12a"},
                                      {'n', "1E5"}, {'o', ";"}}},
        {"12. .5 1.5E3 ;", {{'r', "12."}, {'r', ".5"}, {'r', "1.5"}, {'n', "E3"}, {'o', ";"}}},
        {"le Le LE sum maxs ALL ;", {{'o', "LE"}, {'o', "LE"}, {'o', "LE"}, {'o', "SUM"}, {'o', "MAXS"},
                                     {'n', "ALL"}, {'o', ";"}}},
        {"$pos ;", {{'$', "$POS"}, {'o', ";"}}},
        {"a<>b < = c>=d>e<f ;", {{'n', "a"}, {'o', "NE"}, {'n', "b"}, {'o', "LT"}, {'o', "="}, {'n', "c"},
                                 {'o', "GE"}, {'n', "d"}, {'o', "GT"}, {'n', "e"}, {'o', "LT"}, {'n', "f"},
                                 {'o', ";"}}},
        {"\"abc\" \"\" #lab el# ;", {{'q', "abc"}, {'q', " "}, {'i', "lab el"}, {'o', ";"}}},
        {"c(i,j)+x-1 ;", {{'n', "c"}, {'o', "("}, {'n', "i"}, {'o', ","}, {'n', "j"}, {'o', ")"}, {'o', "+"},
                          {'n', "x"}, {'o', "-"}, {'d', "1"}, {'o', ";"}}},
        {"a\tb\t ;", {{'n', "a"}, {'n', "b"}, {'o', ";"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.body), c.expected) << c.body;
    // No body in the table may count as a syntax error, not even the empty string or the split
    // number, and noerr must still be 1.
    EXPECT_EQ(qbsdec().nsyer, 0);
    EXPECT_EQ(pflgl().noerr, 1);
}

TEST_F(Lexer, EndOfTextComesAgainOnEveryCall)
{
    testing::putStatements({"xwrite ;"});
    st_ = testing::readFrom(1, 7);
    ErrMsg err;
    LexToken t;
    qbsnt2(0, t, st_, err);
    EXPECT_TRUE(t.isOperator(";"));
    for (int i = 0; i < 3; ++i) {
        qbsnt2(0, t, st_, err);
        EXPECT_EQ(t.kind, 'f');
        // The end token sits on the statement's last column with length 1, and asking again does
        // not move it.
        EXPECT_EQ(t.column, st_.last);
        EXPECT_EQ(t.length, 1);
    }
    EXPECT_FALSE(err.isError());
}

// Every error: reported at the read position with the statement shown
// ("Semantic" for syntax errors too), explained on the terminal and in the
// information file, counted, and returned as a blank error token.
TEST_F(Lexer, SyntaxErrorsAreReportedCountedAndReturnedAsErrorTokens)
{
    // A token holds at most 80 characters, so 81 is the shortest failing length. In d81 the
    // leading "1." counts too: 2 + 80 digits make 82.
    const std::string q81 = "\"" + std::string(81, 'x') + "\" ;";
    const std::string n81 = std::string(81, 'n') + " ;";
    const std::string d81 = "1." + std::string(80, '5') + " ;";
    struct Case {
        std::string body;
        std::vector<Tok> before;   // tokens before the error
        std::string message;
        std::int32_t rdcpos;       // from the statement's start, 1-based
    };
    // The positions follow from the body starting in column 8. In "1.2.3" the second point is in
    // column 8 + 3 = 11. An unclosed quote is noticed at the end of the statement, column 13 for
    // "abc, unless the limit comes first: the opening quote is in column 8, so the 80th x is in
    // column 88. A name has no quote before it, so its 80th character is in column 87.
    const std::vector<Case> cases{
        {"1.2.3 ;", {}, " Two decimal points.", 11},
        {". ;", {}, " Not a real number. (No digit before or after dot.)", 8},
        {"$posx ;", {}, " Unexpected word.", 12},
        {"abc! ;", {{'n', "abc"}}, " QUENDIL-like comments are not allowed in \"extra\" statements.", 11},
        {"a % ;", {{'n', "a"}}, " Unexpected character '%'.", 10},
        {"\"abc ;", {}, " Expected '\"'.", 13},
        {q81, {}, " Expected '\"'.", 8 + 80},
        {n81, {}, " Name or number longer than 80 characters.", 7 + 80},
        {d81, {}, " Name or number longer than 80 characters.", 7 + 80},
    };
    // Runs on over all cases, since nsyer is not reset when new statements are stored; each case
    // must add exactly one.
    std::int32_t count = 0;
    for (const auto& c : cases) {
        // Without this, a message left by an earlier case could satisfy the terminal checks below.
        clearOutput();
        testing::putStatements({"xwrite " + c.body});
        st_ = testing::readFrom(1, 7);
        ErrMsg err;
        LexToken t;
        // The good tokens must be read first, as the error belongs to the token after them.
        for (const auto& b : c.before) {
            qbsnt2(0, t, st_, err);
            EXPECT_EQ((Tok{t.kind, std::string(t.word())}), b) << c.body;
        }
        qbsnt2(0, t, st_, err);
        // A syntax error is not a failure of qbsnt2, so the caller has to look at the token kind
        // to notice it.
        EXPECT_FALSE(err.isError()) << err.trimmed();
        EXPECT_EQ(t.kind, 'e') << c.body;
        EXPECT_EQ(t.word(), " ");
        EXPECT_EQ(qbsdec().rdcpos, c.rdcpos) << c.body;
        EXPECT_TRUE(terminalHas(c.message)) << c.body << "\n" << terminalText();
        EXPECT_TRUE(terminalHas("Semantic error in Command file statement number 1 near")) << c.body;
        EXPECT_EQ(qbsdec().nsyer, ++count);
    }
    // One syntax error is enough to clear these flags, but nsmer must stay 0: the errors are
    // counted as syntax errors although the heading says "Semantic".
    EXPECT_EQ(pflgl().noerr, 0);
    EXPECT_FALSE(qbsdec().zvok);
    EXPECT_FALSE(qbsdec().zvsyok);
    EXPECT_EQ(qbsdec().nsmer, 0);

    // The information file holds the explanations.
    ErrMsg err;
    // The unit is closed before the file is read, so that everything written to it can be found.
    services::IoStatus ios;
    (void)services::closeUnit(inf_, true, ios);
    const Lines inf = readTextFile(tempPath("check.inf"));
    std::string all;
    for (const auto& l : inf) all += l + "\n";
    EXPECT_NE(all.find(" Two decimal points."), std::string::npos) << all;
    // 37 is the ASCII code of '%', the unexpected character in the "a % ;" case.
    EXPECT_NE(all.find("[ICHAR value is 37.]"), std::string::npos) << all;
}

TEST_F(Lexer, SaveAndRestoreOnePositionPerRestore)
{
    testing::putStatements({"xwrite a b ;"});
    st_ = testing::readFrom(1, 7);
    ErrMsg err;
    LexToken t;
    // Saved before the first token is read, so the restore below must bring back "a" even though
    // two tokens were taken in between.
    qbssrp(err);
    qbsnt2(0, t, st_, err);
    qbsnt2(0, t, st_, err);
    EXPECT_EQ(t.word(), "b");
    qbsrrp(err);
    qbsnt2(0, t, st_, err);
    EXPECT_EQ(t.word(), "a");
    EXPECT_FALSE(err.isError());
    // The first restore used up the saved position, so a second one without a new save is an
    // error.
    qbsrrp(err);
    EXPECT_EQ(err.trimmed(), "E-values not stored");
    EXPECT_TRUE(terminalHas("QBSRRP"));
}

TEST_F(Lexer, ExpectedKeyword)
{
    testing::putStatements({"xset s from FROM fro = ;"});
    st_ = testing::readFrom(1, 5);
    ErrMsg err;
    LexToken t;
    int mismatch = -1;
    qbsnt2(0, t, st_, err);   // s
    // The tokens compared are from, FROM, fro and =. Case does not matter, but a shortened word
    // does not match. The -1 above is neither outcome, so the first call must set the result.
    for (int expect : {0, 0, 1, 1}) {
        qbsnt2(0, t, st_, err);
        qbsxw(t, "FROM", mismatch, st_, err);
        EXPECT_EQ(mismatch, expect) << t.word();
    }
    EXPECT_FALSE(err.isError());
    // The two mismatches count as syntax errors while err stays clear.
    EXPECT_EQ(qbsdec().nsyer, 2);
    EXPECT_TRUE(terminalHas(" Expecting 'FROM'."));
}

TEST_F(Lexer, IndexTokens)
{
    TokenRecords records;
    ASSERT_TRUE(records.allocate({20}));
    // Blanks every record, so that what is read back below comes from the two qbtio calls.
    for (std::int64_t i = 1; i <= 20; ++i) records(i) = "    ";
    ErrMsg err;
    std::int32_t used = 0;
    // An index without offset takes one record; with an offset it takes two. The caller adds the
    // returned count to find the next free place, here 1 + 1 = 2.
    qbtio(0, 20, "MMREC", records, 1, false, 3, 0, used, err);
    EXPECT_EQ(used, 1);
    std::int32_t more = 0;
    qbtio(0, 20, "MMREC", records, 1 + used, true, 2, -1, more, err);
    EXPECT_EQ(more, 2);
    ASSERT_FALSE(err.isError()) << err.trimmed();
    Token tok;
    qbnxpt2(0, records, 1, 20, tok, err);
    EXPECT_EQ(tok.tktp, "in");
    EXPECT_EQ(tok.tkint, 3);
    qbnxpt2(0, records, 2, 20, tok, err);
    EXPECT_EQ(tok.tktp, "i*");   // read back as the index with its offset
    EXPECT_EQ(tok.tkint, 2);
    EXPECT_EQ(tok.offset, -1);
}

TEST_F(Lexer, ReportsAndPlaceholdersThatCannotBeReachedHere)
{
    // The model compiler's reports and line mode are placeholders.
    testing::putStatements({"xwrite a ;"});
    ErrMsg err;
    StatementPlace place = placeAt(8, 1);
    place.extras = 0;
    qbsse2(place, err);
    EXPECT_EQ(err.trimmed(), "E-Routine should not be called");
    EXPECT_TRUE(terminalHas("Subroutine 'QBSSE' should not be called in this setting."));

    err.clear();
    // With semchk at 0 a semantic error is a contradiction, so qbsme2 must fail through err.
    pflgl().semchk = 0;
    qbsme2(placeAt(8, 1), err);
    EXPECT_EQ(err.trimmed(), "E-Cannot be semantic error if SEMCHK is FALSE");

    // The braced list compiles only while all these functions share one signature.
    for (auto* f : {&qbcdfa, &qbcdsc, &qbsaor, &qbscvi, &qbsel, &qbsesc, &qbsgnl, &qbsgnt, &qbsgsc, &qbsme,
                    &qbsse, &qbssnm, &qbincp, &qbtmo}) {
        // Cleared on each turn, so that the message checked is set by the function just called.
        err.clear();
        f(err);
        EXPECT_EQ(err.trimmed(), "E-Routine should not be called");
    }
    EXPECT_TRUE(terminalHas("Subroutine 'QBSAOR' should not be called in this setting."));
}

TEST_F(Lexer, CoefficientOrVariable)
{
    tables::testing::ModelAccessDouble access;
    // Marks coefficient 2, which is why "Both" is expected with 'y' and "price" with 'n'.
    access.coefficientPostsimFlags[2] = 'y';
    ErrMsg err;
    tables::allcs(3, err);
    tables::allvc(2, err);
    ASSERT_TRUE(err.blank()) << err.text();
    auto& m = tables::hsinc1();
    m.numcs = 2;
    // Stored names are blank-padded and differ in case from the names looked up, so the match must
    // ignore both.
    m.csnam(1) = services::padded("PRICE", 12);
    m.csnam(2) = services::padded("BOTH", 12);
    m.numvc = 2;
    m.vcnam(1) = services::padded("both", 15);
    m.vcnam(2) = services::padded("qo", 15);
    struct Case {
        const char* name;
        bool found;
        char kind;
        std::int32_t number;
        char postsim;
    };
    // A name that is both a coefficient and a variable is the coefficient.
    for (const Case& c : {Case{"price", true, 'c', 1, 'n'}, Case{"Both", true, 'c', 2, 'y'},
                          Case{"QO", true, 'v', 2, ' '}, Case{"nothing", false, ' ', 0, ' '}}) {
        // Each output starts with a value the case does not expect, so one that qbsmcv leaves
        // unset is caught. A variable gives a blank postsim, and an unknown name gives blanks and
        // 0.
        bool found = !c.found;
        char kind = '?', postsim = '?';
        std::int32_t number = -1;
        qbsmcv(c.name, found, kind, number, postsim, err);
        ASSERT_TRUE(err.blank()) << err.text();
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
        EXPECT_EQ(postsim, c.postsim) << c.name;
    }
    // An unknown name is an ordinary answer and must not be reported as a semantic error.
    EXPECT_TRUE(terminal().empty() || !terminalHas("Semantic"));
}

}  // namespace
}  // namespace statements
