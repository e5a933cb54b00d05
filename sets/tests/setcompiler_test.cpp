// The set statements compiled as extra statements: SET statements and
// set expressions against the sets of the compiler's subset fixture, with
// the set subsystem installed as a program's start-up installs it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/pqbas1.hpp"
#include "blocks/pqtpei.hpp"
#include "services/core/text.hpp"
#include "sets/install.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/seams.hpp"
#include "statements/setparser.hpp"
#include "statements/subsetparser.hpp"
#include "statements/tests/support/compiler_fixture.hpp"
#include "statements/transferparser.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// SET statements against the sets of the subset fixture and a few
// coefficients: NSIZE an integer parameter, RSIZE real, ARGS with an
// argument, VSIZE an integer that is not a parameter.
class Sets : public testing::SubsetCompilerFixture {
protected:
    // The base SetUp goes first because it builds the sets that the statements name. Room for six
    // coefficients is made before any is filled, since coefficient() writes straight into the
    // tables; four are filled here, and RankedTable adds numbers 5 and 6. known_ and names_ are
    // read at the end so that they count everything set up before the first statement.
    void SetUp() override
    {
        SubsetCompilerFixture::SetUp();
        ErrMsg err;
        tables::allcs(6, err);
        ASSERT_TRUE(err.blank()) << err.text();
        coefficient(1, "NSIZE", 'i', 0, 0);
        coefficient(2, "RSIZE", 'r', 0, 0);
        coefficient(3, "ARGS", 'i', 1, 0);
        coefficient(4, "VSIZE", 'i', 0, 1);
        tables::hsinc1().numcs = 4;
        // The count must equal the last position already taken in the element store, because a new
        // set's names start at the position after it. With a wrong value the checks of elad
        // against the count plus one would fail.
        blocks::pqtpei().namesInUse = next_ - 1;
        // The tables for expression codes and single elements start with room for one entry, so
        // the expression tests also exercise the growth of the tables.
        // TheCodeTableGrowsToTwiceTheNeedOrToTheNeed depends on this small start for its sizes of
        // 10 and 12.
        tables::pqasetexparray(1, err);
        tables::pqasetsingletonarray(1, err);
        tables::pqasetexpstack(0, err);
        ASSERT_TRUE(err.blank()) << err.text();
        sets::install();
        inf_ = attachFile(tempPath("sets.inx"), services::FileStatus::Replace, services::FileAction::Write);
        known_ = tables::hsinc5().numst;
        names_ = blocks::pqtpei().namesInUse;
    }
    // Fills row `c` of the coefficient tables but leaves numcs alone, so the caller must raise it
    // to cover the new row. `args` is the number of arguments and `dif` is 0 for a parameter:
    // VSIZE, the one row given 1, is refused as a set size for that reason. Room for the row must
    // have been allocated.
    void coefficient(std::int32_t c, const std::string& name, char type, std::int32_t args, std::int32_t dif)
    {
        auto& h = tables::hsinc1();
        h.csnam(c) = services::padded(name, 12);
        h.cstp(c) = type;
        h.csnind(c) = args;
        h.csdif(c) = dif;
        h.csow(c) = 0;
        h.csas(c) = 'a';
    }
    // Parses one statement; false when the parser ended with an internal error.
    bool parse(const std::string& text, SetStatement& out)
    {
        // The text goes through the fixture's statement store, and positions count from where it
        // was put. For "xset a = reg ;", 14 characters stored from position p, the last character
        // is at p + 13 and reading starts from p + 4, the blank after the four letters of "xset".
        const auto starts = testing::putStatements({text});
        testing::startCheck(inf_);
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(text.size()) - 1;
        qbsdec().rdcpos = starts[0] + 4;
        ErrMsg err;
        // Two kinds of failure are kept apart here. An error in the statement leaves `err` clear
        // and shows as a false zvok, which the tests examine themselves; an internal error sets
        // `err`, fails the test and makes this function return false, so that callers skip checks
        // on half-filled tables.
        qbsst(out, st, growth_, err);
        EXPECT_FALSE(err.isError()) << err.text();
        return !err.isError();
    }
    // One row of a table of statements: from the fixture's sets, with
    // `numss` subsets declared, parsed and checked as every row is (the lines
    // shown, no internal error, entered or not).  false when the parser
    // ended with an internal error.
    bool parseRow(const std::string& statement, const std::vector<std::string>& shown, bool entered,
                  std::int32_t numss, SetStatement& out)
    {
        // Lowering the counts discards whatever the previous row entered, without erasing the
        // entries. This is what lets row after row define a set called "a": with the old count,
        // the second would be refused as a name already used. The terminal text is cleared too, so
        // that a line shown for one row cannot satisfy the next.
        auto& t = tables::hsinc5();
        clearOutput();
        t.numst = known_;
        t.numss = numss;
        // The statement itself holds number 1, so each subset it implies takes the next number
        // from 2 on. Callers compare numig with 1 plus the number of implied subsets.
        t.numig = 1;
        blocks::pqtpei().namesInUse = names_;
        if (!parse(statement, out)) return false;
        for (const auto& line : shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        // zvok tells whether the statement was accepted. It is compared for rejected rows as well,
        // so a row that shows the right message but is still accepted fails.
        EXPECT_EQ(qbsdec().zvok, entered) << terminalText();
        return true;
    }
    // Reads the names of set `s` back from the direct-access work unit: szub(s) consecutive
    // records from elad(s) on, each 12 characters with the padding trimmed. A set of four names
    // whose elad is 21 is read from records 21 to 24, and a set of size zero gives an empty list.
    // Use it for sets whose names are stored; a size alone, as from "size 10", does not mean that
    // there are records to read.
    std::vector<std::string> namesOf(std::int32_t s)
    {
        std::vector<std::string> names;
        auto& t = tables::hsinc5();
        for (std::int32_t k = 0; k < t.szub(s); ++k) {
            std::string n(12, ' ');
            ErrMsg err;
            tables::qbgtrc(units1().directWork, t.elad(s) + k, n, err);
            names.push_back(services::trimmed(n));
        }
        return names;
    }
    // The unit is closed only if SetUp got as far as attaching it, which a non-zero inf_ shows.
    // The statement services are global, so they are put back to their defaults here, before the
    // base fixture takes down its own state, and the installed set subsystem does not carry over
    // into tests of other fixtures.
    void TearDown() override
    {
        services::IoStatus ios;
        if (inf_ != 0) (void)services::closeUnit(inf_, true, ios);
        statementServices() = StatementServices{};
        SubsetCompilerFixture::TearDown();
    }
    // Unit of the scratch file handed to startCheck; 0 until SetUp has attached it.
    int inf_ = 0;
    // Passed to qbsst as its growth choice. True lets the code table grow to twice the need, false
    // just to the need.
    bool growth_ = true;
    std::int32_t known_ = 0;   // the fixture's sets
    std::int32_t names_ = 0;   // and their names in the store
};

// Covers the forms without "=": sizes, coefficients as sizes, element lists, qualifiers and
// reading from a file. An accepted row must add exactly one set and the names it lists, and a
// rejected row must leave the tables as they were.
TEST_F(Sets, StatementTable)
{
    // The expected letters as the rows use them: szst is 'f' for a fixed size, 'c' for a size
    // given by a coefficient and 'e' for one settled by the data read; stelst is 'f' when the
    // names are known, 'u' when they are not and 'r' when they are to be read. szub is the fixed
    // size or else the stated maximum, so "maximum size 9 size nsize" expects 'c' with 9.
    struct Case {
        std::string statement;
        std::vector<std::string> shown;   // lines the terminal must show, in any order
        bool entered;
        char szst = ' ';                  // checked when entered
        char stelst = ' ';
        std::int32_t szub = 0;
        std::vector<std::string> names{};
    };
    // Several rows sit on either side of a limit. Nine digits are accepted as a size and ten are
    // not; "size 0" is refused while the empty list "()" is a valid set of size zero. A range
    // counts each of its members, so "(c1 - c3, x)" has four elements: c1, c2, c3 and x. Names are
    // compared without regard to case, so in "(a, b, A)" elements 1 and 3 clash.
    const std::vector<Case> cases{
        {"xset empty () ;", {}, true, 'f', 'f', 0},
        {"xset ten size 10 ;", {}, true, 'f', 'u', 10},
        {"xset zero size 0 ;", {" At present, size zero is not allowed."}, false},
        {"xset big size 1234567890 ;", {" Set sizes are restricted to 9 characters."}, false},
        {"xset nine size 123456789 ;", {}, true, 'f', 'u', 123456789},
        {"xset dec size 1.5 ;", {" Set sizes cannot contain a decimal point."}, false},
        {"xset maxi maximum size 5 ;", {" Expecting 'SIZE <coef>' or 'READ ELEMENTS FROM ...'."}, false},
        {"xset bare ;", {" Looking for information, 'MAXIMUM', 'SIZE' or '('."}, false},
        {"xset lab # a label # ;", {" Expecting 'MAXIMUM', 'SIZE' or '('."}, false},
        {"xset sum size 2 ;", {" SUM is reserved as an operator. It cannot be used as a SET name."}, false},
        {"xset reG size 2 ;", {" This has already been used as a set."}, false},
        {"xset two #one# #two# size 2 ;", {" More than one lot of information given.  All but the first are ignored."},
         false},
        {"xset bycoef size nsize ;", {}, true, 'c', 'u', 0},
        {"xset byreal size rsize ;", {" This is not an integer coefficient."}, false},
        {"xset byargs size args ;", {" Set size coefficients must have no arguments."}, false},
        {"xset byvar size vsize ;", {" Set size coefficients must be parameters."}, false},
        {"xset bynone size nocoef ;", {" Unknown coefficient."}, false},
        {"xset (intertemporal) rd read elements from file in header \"abcd\" ;",
         {R"( "READ ELEMENTS" is not allowed for intertemporal sets.)"}, false},
        {"xset (intertemporal) tf size 2 ;", {" Expecting '(', ';' or 'READ ELEMENTS FROM ...'."}, false},
        {"xset (intertemporal) tl (a, b) ;", {}, true, 'f', 'f', 2, {"a", "b"}},
        {"xset (non_intertemporal) nl (c1 - c3, x) ;", {}, true, 'f', 'f', 4, {"c1", "c2", "c3", "x"}},
        {"xset (sometimes) q size 2 ;",
         {" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'.",
          " Expecting '(', ';' or 'READ ELEMENTS FROM ...'."},
         false},
        {"xset (sometimes) q ;",
         {" Unexpected SET qualifier. Expected 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'.",
          " Looking for information, 'MAXIMUM', 'SIZE' or '('."},
         false},
        {"xset (intertemporal size 2 ;", {R"x( Expecting ")" to end SET qualifier.)x"}, false},
        {"xset (+) q ;", {" Expecting a SET qualifier 'INTERTEMPORAL' or 'NON_INTERTEMPORAL'."}, false},
        {"xset dup (a, b, A) ;",
         {R"( The same name (ignoring case) "a" has been used for)", "  element numbers 1 and 3 in this set."}, false},
        {"xset comma (, a) ;", {R"x( Expecting a set element name [or ")" if defining empty set].)x"}, false},
        {"xset rd2 read elements from file in header \"abcd\" ;", {}, true, 'e', 'r', 0},
        {"xset rd3 size 4 read elements from file in header \"abcd\" ;", {}, true, 'f', 'r', 4},
        {"xset rd4 maximum size 9 read elements from file in header \"abcd\" ;", {}, true, 'e', 'r', 9},
        {"xset rd5 read items from file in ;", {" Expecting 'ELEMENTS'."}, false},
        {"xset rd6 read $ ;", {" Expecting 'ELEMENTS'."}, false},
        {"xset rd8 read elements $ ;", {" Expecting a location: 'FROM FILE ...' or 'FROM TERMINAL'."}, false},
        {"xset rd7 read elements from file in header \"abcd\" x ;", {R"( Expecting ";" to end a SET statement.)"},
         false},
        {"xset mc maximum size 9 size nsize ;", {}, true, 'c', 'u', 9},
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = t.numst, names = blocks::pqtpei().namesInUse;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        // Each row starts from the fixture's sets.
        t.numst = known;
        blocks::pqtpei().namesInUse = names;
        // Taken after the reset and before the parse, these are the values a rejected statement
        // must leave behind.
        const std::int32_t numst = t.numst, numss = t.numss, store = blocks::pqtpei().namesInUse;
        SetStatement out;
        // An internal error has already been recorded as a failure by parse(), so the remaining
        // checks are skipped and the next row still runs.
        if (!parse(c.statement, out)) continue;
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        EXPECT_FALSE(out.endOfText);
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        // None of the forms in this table relates the new set to another one, so no subset may
        // appear, whether the row is accepted or not.
        EXPECT_EQ(t.numss, numss);
        // A rejected statement must leave no trace. In "(a, b, A)" the clash is found at the third
        // name, when two have been read, yet the count of names must still equal `store`.
        if (!c.entered) {
            EXPECT_EQ(t.numst, numst);
            EXPECT_EQ(blocks::pqtpei().namesInUse, store);
            continue;
        }
        // An assertion that stops the test, because the checks below use numst as the number of
        // the new set. If nothing had been added they would examine one of the fixture's sets
        // instead.
        ASSERT_EQ(t.numst, numst + 1);
        EXPECT_EQ(out.facts.szst, c.szst);
        EXPECT_EQ(t.stelst(t.numst), c.stelst);
        EXPECT_EQ(t.szub(t.numst), c.szub);
        // Stored elements take consecutive places right after the names already in use. For "(c1 -
        // c3, x)" the set starts at store + 1 and the count ends at store + 4.
        if (c.stelst == 'f' || c.stelst == 'i') {
            EXPECT_EQ(t.elad(t.numst), store + 1);
            EXPECT_EQ(blocks::pqtpei().namesInUse, store + c.szub);
            if (c.stelst == 'f') {
                EXPECT_EQ(namesOf(t.numst), c.names);
            }
        } else {
            // Sets with a size but no names take no room: "size 10" records 10 in szub and leaves
            // the store alone. The same holds for sets whose elements will be read from a file.
            EXPECT_EQ(blocks::pqtpei().namesInUse, store);
        }
    }
}

// The text stops after "size" with no semicolon. That is neither an internal error nor an accepted
// statement: parse() returns true, endOfText tells the caller that the text ran out, and zvok is
// false.
TEST_F(Sets, TheEndOfTextIsReportedToTheDriver)
{
    SetStatement out;
    ASSERT_TRUE(parse("xset open size", out));
    EXPECT_TRUE(out.endOfText);
    EXPECT_FALSE(qbsdec().zvok);
}

// The name keeps the case it was typed in, and the label keeps the blank after the opening "#",
// since trimming removes the padding at the end and not the blank in front. szcn holds the number
// of the size coefficient, 1 for NSIZE, while iscn takes the marker -1, which the driver test
// finds again in stiscn.
TEST_F(Sets, LabelAndSizeCoefficientReachTheTablesAndTheRecord)
{
    SetStatement out;
    ASSERT_TRUE(parse("xset Lab # the label # size nsize ;", out));
    auto& t = tables::hsinc5();
    EXPECT_EQ(services::trimmed(t.stnm(t.numst)), "Lab");
    EXPECT_EQ(services::trimmed(t.stlb(t.numst)), " the label");
    EXPECT_EQ(out.facts.szcn, 1);
    EXPECT_EQ(out.facts.iscn, -1);
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Covers elements written as a stem with an index in brackets. The number of elements is known
// when both ends are plain integers or share one coefficient, and this decides whether the set
// gets a fixed size.
TEST_F(Sets, IntertemporalElementTable)
{
    // iscn and iecn are the coefficient numbers in the first and last index, 0 where there is
    // none; isin and iein are the integers added to them. For t[-2] - t[nsize-1] that gives 0 and
    // 1 for the coefficients, -2 and -1 for the integers.
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
        char szst = ' ';
        std::int32_t szub = 0;
        std::int32_t iscn = 0, iecn = 0, isin = 0, iein = 0;
    };
    // With the same coefficient at both ends it cancels: t[nsize] - T[nsize+5] has 5 - 0 + 1 = 6
    // elements and the size is 'f'. In t[0] - t[nsize] it does not, so the size is 'i' and szub
    // stays 0. A stated size must agree with a known count, and so must a maximum: t[0] - t[4] has
    // five elements and is refused under "maximum size 10".
    const std::vector<Case> cases{
        {"xset (intertemporal) a size 3 (t[0] - t[2]) ;", {}, true, 'f', 3, 0, 0, 0, 2},
        {"xset (intertemporal) a size 4 (t[0] - t[2]) ;",
         {" Number of elements 3 does not agree with set size 4 specified."}, false},
        {"xset (intertemporal) a (t[0] - t[2]) ;", {}, true, 'f', 3, 0, 0, 0, 2},
        {"xset (intertemporal) a (t[nsize] - T[nsize+5]) ;", {}, true, 'f', 6, 1, 1, 0, 5},
        {"xset (intertemporal) a (t[0] - t[nsize]) ;", {}, true, 'i', 0, 0, 1, 0, 0},
        {"xset (intertemporal) a (t[nsize]) ;", {}, true, 'f', 1, 1, 1, 0, 0},
        {"xset (intertemporal) a (t[-2] - t[nsize-1]) ;", {}, true, 'i', 0, 0, 1, -2, -1},
        {"xset (intertemporal) a (abcdefg[0]) ;",
         {" Intertemporal element stem names are restricted to 6 characters."}, false},
        {"xset (intertemporal) a (t[0] - s[2]) ;", {" Intertemporal elements stems are different."}, false},
        {"xset (intertemporal) a (t[-nsize]) ;", {" Expecting integer as part of intertemporal element."}, false},
        {"xset (intertemporal) a (t[0 + 1]) ;", {" Expecting ']' as part of intertemporal element specification."},
         false},
        {"xset (intertemporal) a (t[rsize]) ;", {" This is not an integer coefficient."}, false},
        {"xset (intertemporal) a (t[nocoef]) ;", {" Unknown coefficient."}, false},
        {"xset (intertemporal) a (t[0] - t[2] - t[4]) ;",
         {" Expecting ')' as part of intertemporal element specification."}, false},
        {"xset (intertemporal) a (t[0] - t 2) ;", {" Expecting '[' as part of intertemporal element specification."},
         false},
        {"xset (intertemporal) a (t[0] - 2) ;", {" Expecting intertemporal element stem."}, false},
        {"xset (intertemporal) a (t[] ;", {" Expecting coefficient or integer as part of intertemporal element."},
         false},
        {"xset (intertemporal) a (t[nsize ; ", {" Expecting '+', '-' or ']' as part of intertemporal element."},
         false},
        {"xset (intertemporal) a (t[0] ;", {" Expecting '-' or ')' as part of intertemporal element specification."},
         false},
        {"xset (intertemporal) a maximum size 10 (t[0] - t[9]) ;", {}, true, 'f', 10, 0, 0, 0, 9},
        {"xset (intertemporal) a maximum size 10 (t[0] - t[4]) ;",
         {" The fixed number 5 of elements does not agree with the", "  MAXIMUM SIZE 10 specified. "}, false},
        {"xset (intertemporal) a size 2 (t[0] - t[nsize]) ;",
         {" Set size fixed but not a fixed number of elements.", "  [ Use 'MAXIMUM SIZE', not 'SIZE'. ]"}, false},
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = t.numst, names = blocks::pqtpei().namesInUse;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        // Both counts go back to the fixture's values before each row, since nearly all rows
        // define a set with the same name.
        t.numst = known;
        blocks::pqtpei().namesInUse = names;
        SetStatement out;
        if (!parse(c.statement, out)) continue;
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        if (!c.entered) {
            EXPECT_EQ(t.numst, known);
            continue;
        }
        // Stops the test if no set was added, because numst is used below as the index of the new
        // set.
        ASSERT_EQ(t.numst, known + 1);
        EXPECT_EQ(out.facts.szst, c.szst);
        // The element letter is 'i' for every accepted row, even when the number of elements is
        // known. Whether it is known shows in szst and szub instead.
        EXPECT_EQ(t.stelst(t.numst), 'i');
        EXPECT_EQ(t.szub(t.numst), c.szub);
        EXPECT_EQ(out.facts.iscn, c.iscn);
        EXPECT_EQ(out.facts.iecn, c.iecn);
        EXPECT_EQ(out.facts.isin, c.isin);
        EXPECT_EQ(out.facts.iein, c.iein);
        // The stem is held in six characters padded with blanks, which is also the longest stem
        // allowed; "abcdefg" with seven is refused. Stems are matched without regard to case, so
        // the row ending in T[nsize+5] is still recorded under "t".
        EXPECT_EQ(out.facts.istem, "t     ");
        // Intertemporal sets take their room in the element store.
        EXPECT_EQ(blocks::pqtpei().namesInUse, names + c.szub);
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// The driver writes one set record for each accepted statement and none
// for a statement with an error; the set takes the post-simulation letter.
TEST_F(Sets, TheDriverWritesTheSetRecordOfAnAcceptedStatement)
{
    // Runs statements through pqpest, the driver, rather than through qbsst, so the records
    // written and the entries made for each statement can be checked as well as the sets.
    auto& t = tables::hsinc5();
    ErrMsg room;
    tables::allrig(4, room);
    ASSERT_TRUE(room.blank()) << room.text();
    const std::int32_t known = t.numst;
    // The loop numbers the statements itself, raising numig before each call. The numbering
    // therefore starts from 0, and the four statements are to be numbered from 1 on.
    t.numig = 0;
    // One statement of each kind that matters here: a list of names, one with an error, a size
    // given by a coefficient, and an equality that implies two subsets. Three sets and two subsets
    // should result.
    for (const std::string text : {"xset lst (a, b) ;", "xset zz size 0 ;", "xset cs size nsize ;", "xset same = reg ;"}) {
        SCOPED_TRACE(text);
        const auto starts = testing::putStatements({text});
        testing::startCheck(inf_);
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(text.size()) - 1;
        qbsdec().rdcpos = starts[0] + 4;
        // Set again for every statement, because the one with size zero leaves it false and the
        // next must start as acceptable.
        qbsdec().zvok = true;
        ++t.numig;
        ErrMsg err;
        pqpest(run_, st, err);
        EXPECT_FALSE(err.isError()) << err.text();
        // Just the statement with size zero may be refused. The others must be accepted although
        // an error came before two of them.
        EXPECT_EQ(qbsdec().zvok, text != "xset zz size 0 ;") << terminalText();
    }
    // These two stop the test on a mismatch, since the lines that follow index sets and subsets by
    // the numbers expected here.
    ASSERT_EQ(t.numst, known + 3);
    ASSERT_EQ(t.numss, 2);
    EXPECT_EQ(t.sspostsim(1), 'n');
    EXPECT_EQ(t.sspostsim(2), 'n');
    EXPECT_EQ(t.stpostsim(known + 1), 'n');
    // The rejected statement also used up a number, so "xset cs size nsize" is number 3. It refers
    // to one coefficient, hence a count of 1, and the single filled place in csrig holds 1, the
    // number of NSIZE.
    EXPECT_EQ(t.ncsrig(3), 1);
    EXPECT_EQ(run_.csrigFill, 1);
    EXPECT_EQ(t.csrig(run_.csrigFill), 1);
    // Set known + 2 is "cs", as the rejected "zz" took no set number. A size given by a
    // coefficient is marked with -1.
    EXPECT_EQ(t.stiscn(known + 2), -1);
    const Lines records = exsRecords();
    int sets = 0;
    // The keyword sits after four blanks, at offsets 4 and 5. The length is tested first because
    // substr throws when its start lies beyond the end of a shorter record.
    for (const auto& r : records) sets += r.size() >= 6 && r.substr(4, 2) == "st" ? 1 : 0;
    EXPECT_EQ(sets, 3) << ::testing::PrintToString(records);
    int subsets = 0;
    for (const auto& r : records) subsets += r == "    ss" ? 1 : 0;
    EXPECT_EQ(subsets, 2) << ::testing::PrintToString(records);
    // The subset records follow the set record of their statement.
    EXPECT_EQ(records.back().find("SAME"), std::string::npos);
    // Printing all the records into one string lets a name be looked for without knowing which
    // record holds it. The name of the rejected set must not occur anywhere.
    const std::string all = ::testing::PrintToString(records);
    EXPECT_NE(all.find("lst"), std::string::npos) << all;
    EXPECT_NE(all.find("cs "), std::string::npos) << all;
    EXPECT_EQ(all.find("zz"), std::string::npos) << all;
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Random SET statements (without "=", whose forms are not built yet) end
// accepted or with counted errors, never with an internal error.
TEST_F(Sets, RandomSetStatementsNeverGiveAnInternalError)
{
    // Keywords, punctuation, numbers and names that are valid somewhere in a SET statement, mixed
    // with a few that seldom are. The semicolon is left out of the list, so the loop alone decides
    // whether a statement is ended.
    const std::vector<std::string> words{"(", ")", "[", "]", "-", "+", ",", "intertemporal", "non_intertemporal",
                                         "size", "maximum", "read", "elements", "from", "file", "in", "header",
                                         "\"abcd\"", "#lab#", "t", "s", "nsize", "rsize", "vsize", "x", "c1", "c10",
                                         "0", "3", "12", "1.5", "sum", "reg", "$"};
    // A fixed seed makes every run try the same statements, so a failure can be repeated. Unsigned
    // arithmetic wraps modulo 2^32 by definition, and the shift drops the low eight bits, which in
    // a generator of this kind repeat after short cycles.
    std::uint32_t seed = 4242;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = t.numst, names = blocks::pqtpei().namesInUse;
    // The beginnings are used in turn, so the random words reach further into the grammar than
    // they would after a bare "xset". The last one puts them inside the brackets of an
    // intertemporal element.
    const std::vector<std::string> starts{"", " a", " (intertemporal) a", " a maximum size 4", " (intertemporal) a ( t ["};
    int counted = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = "xset" + starts[static_cast<std::size_t>(round) % starts.size()];
        // One to eight words follow the chosen beginning.
        const int n = 1 + static_cast<int>(next() % 8);
        for (int k = 0; k < n; ++k) text += " " + words[next() % words.size()];
        // Every third round, from round 0 on, has no semicolon: 134 of the 400 run into the end of
        // the text.
        if (round % 3 != 0) text += " ;";
        t.numst = known;
        blocks::pqtpei().namesInUse = names;
        clearOutput();
        SetStatement out;
        // parse() returns false just for an internal error, so a rejected statement passes here.
        // The text is printed on failure because it is needed to reproduce the case.
        EXPECT_TRUE(parse(text, out)) << text << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << text;
        counted += qbsdec().zvok ? 0 : 1;
    }
    // More than half of the rounds must be rejected. Without this the test would also pass if
    // errors were no longer reported through zvok.
    EXPECT_GT(counted, 200);
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// set1 = set2 ; copies fixed names and implies the two subsets.
TEST_F(Sets, EqualityTable)
{
    // `subsets` is how many subset relations the equality implies: two when names are copied, as
    // each set then contains the other, and none for the copy of an intertemporal set.
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
        std::int32_t subsets = 0;
        char stelst = ' ';
        std::int32_t szub = 0;
        std::vector<std::string> names{};
    };
    // An equality with REG copies its three names. TIME can be copied just with the
    // NON_INTERTEMPORAL qualifier, and then the element letter is '=' and no size is recorded. The
    // remaining rows show that the set on the right must exist and have known elements, and that a
    // condition is refused.
    const std::vector<Case> cases{
        {"xset a = reg ;", {}, true, 2, 'f', 3, {"usa", "eu", "row"}},
        {"xset (non_intertemporal) a = time ;", {}, true, 0, '=', 0},
        {"xset (intertemporal) a = time ;", {" Set statments of the form \"SET (INTERTEMPORAL) set1 = set2 ;\""}, false},
        {"xset a = time ;", {" Intertemporal sets are only allowed in SET statements"}, false},
        {"xset a = unk ;", {" Sets in set equality statements must have element names.",
                            "   But this set 'UNK' has unknown elements."}, false},
        {"xset a = nosuch ;", {" Unknown set."}, false},
        {"xset a = (all, c, reg : true) ;",
         {" At present, sets defined by a condition are not", "  allowed in \"extra\" statements (that is, those on a Command file)."},
         false},
        {"xset a = reg reg ;", {"Expecting \"x\", \"ranked\" or \";\"  in set product/ranked/equality."}, false},
        {"xset a = ;", {" Expecting first set name as part of set complement statement."}, false},
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = known_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SetStatement out;
        if (!parseRow(c.statement, c.shown, c.entered, 0, out)) continue;
        // Checked before the test for rejected rows on purpose: those expect 0 subsets and numig
        // still at 1, so an error may not leave a subset or a number behind.
        EXPECT_EQ(t.numss, c.subsets);
        EXPECT_EQ(t.numig, 1 + c.subsets);
        if (!c.entered) {
            EXPECT_EQ(t.numst, known);
            continue;
        }
        ASSERT_EQ(t.numst, known + 1);
        EXPECT_EQ(out.definition, '=');
        // The size letter is '?' for an equality even when the names, and so the size, have been
        // copied. -130 in iscn marks the form of the statement, and isin holds the number of the
        // set on the right.
        EXPECT_EQ(out.facts.szst, '?');
        EXPECT_EQ(out.facts.iscn, -130);
        EXPECT_EQ(t.stelst(t.numst), c.stelst);
        EXPECT_EQ(t.szub(t.numst), c.szub);
        if (c.stelst == 'f') {
            EXPECT_EQ(namesOf(t.numst), c.names);
        }
        // Equality is stored as two inclusions: the right-hand set in the new one, then the new
        // one in the right-hand set. The statement has number 1, so the first subset takes number
        // 2, which must be of type "ss".
        if (c.subsets == 2) {
            EXPECT_EQ(t.ssltsn(1), out.facts.isin);
            EXPECT_EQ(t.ssbgsn(1), t.numst);
            EXPECT_EQ(t.ssltsn(2), t.numst);
            EXPECT_EQ(t.ssbgsn(2), out.facts.isin);
            EXPECT_EQ(t.igtp(2), "ss");
        }
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Covers products of two sets written with "x". The names are formed when both sets have known
// elements, as in REG times SUB with 3 * 2 = 6 of them. If one set's elements are unknown the
// product is accepted with element letter 'u' and size 0.
TEST_F(Sets, ProductTable)
{
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
        char stelst = ' ';
        std::int32_t szub = 0;
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = t.numst, names = blocks::pqtpei().namesInUse;
    const std::vector<Case> cases{
        {"xset a = reg x sub ;", {}, true, 'f', 6},
        {"xset a = reg x unk ;", {}, true, 'u', 0},
        {"xset a = time x reg ;",
         {" Intertemporal sets are not allowed in SET", "   union/interesct/prod/complement/ranked statements."}, false},
        {"xset (intertemporal) a = reg x sub ;",
         {R"x( The set qualifier "(INTERTEMPORAL)" is not allowed in SET)x"}, false},
        {"xset a = reg x nosuch ;", {" Unknown set."}, false},
        {"xset a = reg x ;", {" Expecting second set name as part of set product statement."}, false},
        {"xset a = reg x sub sub ;", {R"( Expecting ";" to end a SET statement.)"}, false},
        {"xset a = unk x unk ;", {" This product of sets has more than 2147483647 elements."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        t.numst = known;
        t.numss = 0;
        blocks::pqtpei().namesInUse = names;
        // UNK has no names but a size: 100000 squared is past 32 bits.
        t.szub(4) = c.statement == "xset a = unk x unk ;" ? 100000 : 0;
        SetStatement out;
        if (!parse(c.statement, out)) continue;
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        // A product's elements are new pair names and not elements of either set, so no subset
        // relation is implied.
        EXPECT_EQ(t.numss, 0);
        // The oversized product has to be refused before any room is taken: neither the set count
        // nor the count of names may have moved.
        if (!c.entered) {
            EXPECT_EQ(t.numst, known);
            EXPECT_EQ(blocks::pqtpei().namesInUse, names);
            continue;
        }
        ASSERT_EQ(t.numst, known + 1);
        // The letter 'p' and the marker -140 identify a product. isin is the number of its first
        // set, which is REG, number 1, in every accepted row.
        EXPECT_EQ(out.definition, 'p');
        EXPECT_EQ(out.facts.iscn, -140);
        EXPECT_EQ(out.facts.isin, 1);
        EXPECT_EQ(t.stelst(t.numst), c.stelst);
        EXPECT_EQ(t.szub(t.numst), c.szub);
        if (c.stelst == 'f') {
            const auto product = namesOf(t.numst);
            // Stops the test before product[0] and product[1] are read if the list has another
            // length. Each pair name is searched for the element it must contain, so its exact
            // layout is not fixed here.
            ASSERT_EQ(product.size(), 6u);
            // The first set's elements vary fastest.
            EXPECT_NE(product[0].find("usa"), std::string::npos);
            EXPECT_NE(product[1].find("eu"), std::string::npos);
            EXPECT_EQ(blocks::pqtpei().namesInUse, names + 6);
        }
    }
    // The last row leaves UNK with a size of 100000, so the fixture's value is put back.
    t.szub(4) = 0;
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Covers "set ranked up|down by coefficient". Needs more tables than the other tests, because the
// coefficient's argument must be checked against the set that is ranked.
TEST_F(Sets, RankedTable)
{
    auto& t = tables::hsinc5();
    auto& h = tables::hsinc1();
    ErrMsg room;
    // Room for the sets over which coefficients range, for variables and for the sets of
    // variables. It must exist before the entries below are written.
    tables::allcss(4, room);
    tables::allvc(2, room);
    tables::allvcs(2, room);
    ASSERT_TRUE(room.blank()) << room.text();
    // RCOEF(REG) and RSUB(SUB); ARGS, coefficient 3, takes CSSTN(1).
    coefficient(5, "RCOEF", 'r', 1, 0);
    coefficient(6, "RSUB", 'r', 1, 0);
    h.numcs = 6;
    // The argument sets of all coefficients share one list, in coefficient order, and a
    // coefficient without arguments takes no place in it. So ARGS has place 1, RCOEF place 2 and
    // RSUB place 3; adding an argument to an earlier coefficient would shift the ones after it.
    h.csstn(1) = 1;
    h.csstn(2) = 1;
    h.csstn(3) = 2;
    // One variable, ranging over REG. It makes it possible to tell a name that is a variable, and
    // so not allowed here, from a name that is unknown.
    h.vcnam(1) = services::padded("pv", 15);
    h.vcnind(1) = 1;
    h.vcstn(1) = 1;
    h.numvc = 1;
    // iein is the number of the ranking coefficient, 5 for RCOEF, and istem carries the direction
    // as 'd' or 'u', padded to six characters. Both are looked at for accepted rows only.
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
        std::int32_t iein = 0;
        std::string istem = "";
    };
    const std::vector<Case> cases{
        {"xset a = reg ranked down by rcoef ;", {}, true, 5, "d     "},
        {"xset a = reg ranked up by rcoef ;", {}, true, 5, "u     "},
        {"xset a = reg ranked up by rsub ;", {R"( The argument of this Coefficient does not range over the set "REG".)"},
         false},
        {"xset a = reg ranked up by nsize ;",
         {R"( This Coefficient "nsize" is not a REAL Coefficient so is not allowed here.)"}, false},
        {"xset a = reg ranked up by pv ;", {R"( This variable "pv" is only allowed in Postsim statements.)"}, false},
        {"xset a = reg ranked up by nothing ;", {" Unknown coefficient or variable."}, false},
        {"xset a = unk ranked up by rcoef ;",
         {" Sets in set union/intersect/prod/complement/ranked", "    statements must have element names.",
          R"(   But the earlier set "UNK" has unknown elements.)"}, false},
        {"xset a = reg ranked sideways by rcoef ;", {R"( Expecting "UP" or "DOWN" as part of Set Ranked statement.)"},
         false},
        {"xset a = reg ranked up rcoef ;", {" Expecting 'BY'."}, false},
        {"xset a = reg ranked up by ;",
         {" Expecting Coefficient or Variable name as part of Set Ranked statement."}, false},
        {"xset a = reg ranked up by rcoef rcoef ;", {R"( Expecting ";" to end a SET statement.)"}, false},
    };
    const std::int32_t known = t.numst;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        t.numst = known;
        t.numss = 0;
        t.numig = 1;
        SetStatement out;
        if (!parse(c.statement, out)) continue;
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << terminalText();
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        // Besides the set, the two implied subsets and their numbers must be absent after an
        // error, including one found as late as the surplus word before the semicolon.
        if (!c.entered) {
            EXPECT_EQ(t.numst, known);
            EXPECT_EQ(t.numss, 0);
            EXPECT_EQ(t.numig, 1);
            continue;
        }
        ASSERT_EQ(t.numst, known + 1);
        EXPECT_EQ(out.facts.iscn, -210);
        EXPECT_EQ(out.facts.isin, 1);
        EXPECT_EQ(out.facts.iein, c.iein);
        EXPECT_EQ(out.facts.istem, c.istem);
        EXPECT_EQ(out.facts.szst, '?');
        // The letter 'R' marks a ranked set. Ranking changes the order and not the members, so the
        // size is that of REG, 3.
        EXPECT_EQ(t.stelst(t.numst), 'R');
        EXPECT_EQ(t.szub(t.numst), 3);
        // The ranked set and REG have the same members, so each is recorded as a subset of the
        // other, REG in the new set first.
        ASSERT_EQ(t.numss, 2);
        EXPECT_EQ(t.ssltsn(1), 1);
        EXPECT_EQ(t.ssbgsn(1), t.numst);
        EXPECT_EQ(t.ssltsn(2), t.numst);
        EXPECT_EQ(t.ssbgsn(2), 1);
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Each SET statement starts its set's expression counts at zero.
TEST_F(Sets, ExpressionCountsStartAtZeroForEachSet)
{
    // `s` is the number the next set will get. Non-zero counts are planted there, and the
    // statement is a plain list of names, which has no expression of its own to set them. A count
    // left over would matter later, since the codes and single elements of a set are found after
    // those of the sets before it.
    auto& b = blocks::pqbas1();
    auto& t = tables::hsinc5();
    const std::int32_t s = t.numst + 1;
    b.nTermsSetExp(s) = 7;
    b.numSetSingleton(s) = 3;
    SetStatement out;
    ASSERT_TRUE(parse("xset a (usa, eu) ;", out));
    EXPECT_TRUE(qbsdec().zvok) << terminalText();
    EXPECT_EQ(b.nTermsSetExp(s), 0);
    EXPECT_EQ(b.numSetSingleton(s), 0);
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Random right-hand sides after "=" (equality, product, ranked, condition
// and set-expression forms, with typos) end accepted or with counted
// errors, never with an internal error.
TEST_F(Sets, RandomRightHandSidesNeverGiveAnInternalError)
{
    // Mixes the operators and keywords of every form after "=" with known sets, an unknown name, a
    // quoted element and a second "=", so many rounds break off in the middle of a form.
    const std::vector<std::string> words{"(", ")", "-", "+", "\\", ",", ":", "union", "intersect", "x", "ranked",
                                         "up", "down", "by", "all", "c", "reg", "sub", "unk", "time", "ps",
                                         "nosuch", "\"usa\"", "c1", "3", "1.5", "="};
    // The same generator as in the other random test with another fixed seed, so the statements
    // differ between the tests but not between runs.
    std::uint32_t seed = 1919;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = t.numst, names = blocks::pqtpei().namesInUse;
    const std::vector<std::string> starts{"xset a =", "xset (non_intertemporal) a =", "xset (intertemporal) a ="};
    int expressions = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = starts[static_cast<std::size_t>(round) % starts.size()];
        const int n = 1 + static_cast<int>(next() % 6);
        for (int k = 0; k < n; ++k) text += " " + words[next() % words.size()];
        // Every fourth round leaves out the semicolon, 100 of the 400, so each form can also meet
        // the end of the text.
        if (round % 4 != 0) text += " ;";
        t.numst = known;
        // With no subsets declared, the parser has no stored relation to rely on. All four counts
        // go back for every round, or sets accepted earlier would remain as valid names and fill
        // the tables.
        t.numss = 0;
        t.numig = 1;
        blocks::pqtpei().namesInUse = names;
        clearOutput();
        SetStatement out;
        EXPECT_TRUE(parse(text, out)) << text << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << text;
        // Counts the statements that were recognised as set expressions, accepted or not. `out` is
        // new in each round, so an 'e' cannot come from the round before.
        expressions += out.definition == 'e' ? 1 : 0;
    }
    // Guards the test itself: if hardly any text were recognised as an expression, the rounds
    // would say little about that part of the parser.
    EXPECT_GT(expressions, 20);
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Set expressions after "=" against the fixture's sets, with SUB declared a
// subset of REG and UNK one of REG.  A subset pair's 0 is the new set.
class Expressions : public Sets {
protected:
    // The subsets are added after Sets::SetUp and use the set numbers of the base fixture: 1 is
    // REG, 2 SUB and 4 UNK. BAD, number 3, is left undeclared, which the rows about complements
    // need.
    void SetUp() override
    {
        Sets::SetUp();
        auto& t = tables::hsinc5();
        t.ssltsn(1) = 2;
        t.ssbgsn(1) = 1;
        t.ssltsn(2) = 4;
        t.ssbgsn(2) = 1;
        t.sspostsim(1) = t.sspostsim(2) = 'n';
        t.numss = 2;
    }
    using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    // Returns the subsets added after number `from` as pairs, the smaller set first. Writing the
    // new set as 0 keeps its number out of the tables: for "reg union sub" the result is {1, 0},
    // {2, 0}, meaning that REG and SUB both lie in the new set.
    Pairs subsetsAfter(std::int32_t from, std::int32_t newSet)
    {
        auto& t = tables::hsinc5();
        Pairs p;
        for (std::int32_t k = from + 1; k <= t.numss; ++k)
            p.emplace_back(t.ssltsn(k) == newSet ? 0 : t.ssltsn(k), t.ssbgsn(k) == newSet ? 0 : t.ssbgsn(k));
        return p;
    }
    // Returns the stored form of the expression of set `s`. The sets share one table, so its codes
    // begin after those of all earlier sets: with 5 codes before it and 7 of its own, they are
    // entries 6 to 12.
    std::vector<std::int32_t> codesOf(std::int32_t s)
    {
        auto& b = blocks::pqbas1();
        const std::int64_t first = tables::setExpCodesBefore(s);
        std::vector<std::int32_t> codes;
        for (std::int32_t k = 1; k <= b.nTermsSetExp(s); ++k) codes.push_back(b.setExpArray(first + k));
        return codes;
    }
};

// Checks each expression in three ways: the elements it evaluates to, the subsets it implies and
// the codes kept for it.
TEST_F(Expressions, StatementTable)
{
    const std::string unknownElements = "   But this set 'UNK' has unknown elements.";
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
        Pairs subsets{};
        char stelst = ' ';
        std::vector<std::string> names{};
        std::vector<std::int32_t> codes{};
    };
    // A positive code is a set number. -1 and -2 are the brackets, -3 union, -4 intersect, -5 "+",
    // -6 "-" and -7 "\", and -21 is the first quoted element. Operators are applied from left to
    // right: sub + "zz" gives usa, eu, zz, and taking SUB away leaves zz. "+" needs sets without
    // common elements and "-" a subset of what stands before it, while "\" accepts BAD, which is
    // not within REG.
    const std::vector<Case> cases{
        {"xset a = reg union sub ;", {}, true, {{1, 0}, {2, 0}}, 'f', {"usa", "eu", "row"}, {1, -3, 2}},
        {"xset a = reg intersect sub ;", {}, true, {{0, 1}, {0, 2}}, 'f', {"usa", "eu"}, {1, -4, 2}},
        {"xset a = (reg union bad) intersect sub ;", {}, true, {{0, 2}}, 'f', {"usa", "eu"},
         {-1, 1, -3, 3, -2, -4, 2}},
        {"xset a = sub + \"zz\" - sub ;", {}, true, {}, 'f', {"zz"}, {2, -5, -21, -6, 2}},
        {"xset a = reg - sub ;", {}, true, {{0, 1}}, 'f', {"row"}, {1, -6, 2}},
        {"xset a = reg \\ bad ;", {}, true, {{0, 1}}, 'f', {"eu", "row"}, {1, -7, 3}},
        {"xset a = reg union \"zz\" ;", {}, true, {{1, 0}}, 'f', {"usa", "eu", "row", "zz"}, {1, -3, -21}},
        {"xset a = (\"usa\") ;", {}, true, {}, 'f', {"usa"}, {-1, -21, -2}},
        {"xset a = reg union (sub intersect bad) ;", {}, true, {}, 'f', {"usa", "eu", "row"},
         {1, -3, -1, 2, -4, 3, -2}},
        {"xset a = reg - bad ;",
         {" Set 'BAD' is not a subset of set 'REG'.", R"( Problem forming complement of set "BAD" in "REG")"}, false},
        {"xset a = (reg + bad) ;", {R"( Problem forming disjoint union of sets "REG" and "BAD")"}, false},
        {"xset a = \"usa\" ;", {" Expecting set operator or ) as part of set expression."}, false},
        {"xset a = (reg union sub ;", {" Bracket mismatch problem in set expression."}, false},
        {"xset a = reg union sub) ;", {R"( Is no earlier matching "(")"}, false},
        {"xset a = reg union unk ;", {" Sets in set expression statements must have element names.", unknownElements},
         false},
        {"xset a = unk union reg ;", {" Sets in set expression statements must have element names.", unknownElements},
         false},
        {"xset a = reg union time ;", {" Intertemporal sets are not allowed in SET statements"}, false},
        {"xset a = time - reg ;", {" Intertemporal sets are not allowed in SET statements"}, false},
        {"xset a = reg union nosuch ;", {" Unknown set."}, false},
        {"xset a = reg union sub x ;", {" Expecting set operator or ) as part of set expression."}, false},
        {"xset a = reg union ;", {" Expecting set name or element or ( as part of set expression."}, false},
        {"xset a = ( ) ;", {" Expecting set name or element or ( as part of set expression."}, false},
    };
    auto& t = tables::hsinc5();
    const std::int32_t known = known_, names = names_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SetStatement out;
        // Two subsets stay declared for every row, the ones made in SetUp, so a complement such as
        // reg - sub can be recognised as valid.
        if (!parseRow(c.statement, c.shown, c.entered, 2, out)) continue;
        // The subsets above the two declared ones are those implied by this statement, and each
        // must have taken one number. For a rejected row this comes to 1.
        EXPECT_EQ(t.numig, 1 + t.numss - 2);
        if (!c.entered) {
            EXPECT_EQ(t.numst, known);
            EXPECT_EQ(t.numss, 2);
            continue;
        }
        ASSERT_EQ(t.numst, known + 1);
        EXPECT_EQ(out.definition, 'e');
        EXPECT_EQ(out.subsetKind, 'e');
        EXPECT_EQ(out.facts.iscn, -150);
        EXPECT_EQ(out.facts.iecn, -150);
        EXPECT_EQ(out.facts.szst, 'f');
        EXPECT_EQ(t.stelst(t.numst), c.stelst);
        EXPECT_EQ(namesOf(t.numst), c.names);
        // The count grows by the elements of the result alone. For sub + "zz" - sub it is one,
        // although the intermediate set had three, so working sets must not stay in the store.
        EXPECT_EQ(blocks::pqtpei().namesInUse, names + static_cast<std::int32_t>(c.names.size()));
        EXPECT_EQ(subsetsAfter(2, t.numst), c.subsets);
        EXPECT_EQ(codesOf(t.numst), c.codes);
    }
}

// Two statements are parsed without a reset between them, so both sets remain and the second one's
// entries must follow the first one's.
TEST_F(Expressions, SingleElementsAreKeptInTheSingletonTable)
{
    auto& b = blocks::pqbas1();
    SetStatement out;
    ASSERT_TRUE(parse("xset a = (\"usa\") ;", out));
    ASSERT_TRUE(qbsdec().zvok) << terminalText();
    ASSERT_TRUE(parse("xset b = \"averyveryverylongname\" union (\"eu\" union reg) ;", out));
    ASSERT_TRUE(qbsdec().zvok) << terminalText();
    auto& t = tables::hsinc5();
    EXPECT_EQ(b.numSetSingleton(t.numst - 1), 1);
    EXPECT_EQ(b.numSetSingleton(t.numst), 2);
    // Quoted elements are numbered from -21 within each set, so -21 stands for "usa" in the first
    // set and for the long name in the second. The place in the shared table is found by adding
    // the entries of earlier sets: here 1, so -21 and -22 are entries 2 and 3.
    EXPECT_EQ(codesOf(t.numst), (std::vector<std::int32_t>{-21, -3, -1, -22, -3, 1, -2}));
    const std::int64_t before = tables::setExpSingletonsBefore(t.numst);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(b.setSingletonArray(1), "usa         ");
    // Names are stored in 12 characters; a longer one is cut and a shorter one padded with blanks.
    EXPECT_EQ(b.setSingletonArray(before + 1), "averyveryver");
    EXPECT_EQ(b.setSingletonArray(before + 2), "eu          ");
}

// UNK's elements are not known, so the complement cannot be evaluated while compiling. It is
// accepted because UNK is declared a subset of REG, and recorded by its two set numbers instead of
// by its names.
TEST_F(Expressions, ComplementOfASetWithUnknownElements)
{
    SetStatement out;
    ASSERT_TRUE(parse("xset a = reg - unk ;", out));
    ASSERT_TRUE(qbsdec().zvok) << terminalText();
    auto& t = tables::hsinc5();
    EXPECT_EQ(out.definition, 'e');
    // The statement still counts as an expression, but the subset it implies is of kind 'C' and
    // the marker is -100 where evaluated expressions have -150. isin and iein name the two sets, 1
    // for REG and 4 for UNK.
    EXPECT_EQ(out.subsetKind, 'C');
    EXPECT_EQ(out.facts.iscn, -100);
    EXPECT_EQ(out.facts.iecn, -100);
    EXPECT_EQ(out.facts.isin, 1);
    EXPECT_EQ(out.facts.iein, 4);
    EXPECT_EQ(out.facts.szst, 'e');
    // Neither names nor size are known, but the result must lie in REG, and that one relation is
    // recorded.
    EXPECT_EQ(t.stelst(t.numst), 'u');
    EXPECT_EQ(t.szub(t.numst), 0);
    EXPECT_EQ(subsetsAfter(2, t.numst), (Pairs{{0, 1}}));

    // Not a declared subset of the first set.
    t.numss = 1;
    // With the count lowered to 1, the declaration of UNK in REG no longer applies, though its
    // entry is still in the table. The same complement is now refused.
    ASSERT_TRUE(parse("xset b = reg - unk ;", out));
    EXPECT_FALSE(qbsdec().zvok);
    EXPECT_TRUE(terminalHas(" Set 'UNK' is not a subset of set 'REG'.")) << terminalText();
    // Unknown elements in any other place are an error.
    t.numss = 2;
    clearOutput();
    // The declaration counts again, but the complement is now just a part of a longer expression.
    // That would need its elements, so the statement is refused.
    ASSERT_TRUE(parse("xset c = reg - unk - sub ;", out));
    EXPECT_FALSE(qbsdec().zvok);
    EXPECT_TRUE(terminalHas(" Sets in set expression statements must have element names.")) << terminalText();
}

// The limit of 500 codes: 499 are taken (an expression always has an odd
// number), one more is an internal error naming where it was read.
TEST_F(Expressions, TheTermLimit)
{
    // Builds an expression of `sets` sets joined by sets - 1 operators, which makes 2 * sets - 1
    // codes: 499 for 250 sets and 501 for 251. Alternating union with REG and intersection with
    // SUB keeps the result within REG's three names, so the number of codes is the limit that is
    // met.
    auto statementOf = [](int sets) {
        std::string text = "xset a = reg";
        for (int k = 1; k < sets; ++k) text += k % 2 == 1 ? " union reg" : " intersect sub";
        return text + " ;";
    };
    SetStatement out;
    ASSERT_TRUE(parse(statementOf(250), out));
    EXPECT_TRUE(qbsdec().zvok) << terminalText();
    EXPECT_EQ(blocks::pqbas1().nTermsSetExp(tables::hsinc5().numst), 499);

    // The steps of parse() are repeated here because parse() reports an internal error as a test
    // failure, and in this case the error is the expected result.
    const auto starts = testing::putStatements({statementOf(251)});
    testing::startCheck(inf_);
    StatementText st;
    st.statement = 1;
    st.last = starts[0] + static_cast<std::int32_t>(statementOf(251).size()) - 1;
    qbsdec().rdcpos = starts[0] + 4;
    ErrMsg err;
    qbsst(out, st, true, err);
    EXPECT_EQ(err.trimmed(), "E-MaxTermsExpression is too small [4]");
    EXPECT_TRUE(terminalHas("NTermsExpression=501, MaxTermsExpression=500")) << terminalText();
}

// The table starts with one place. The first statement needs 5 codes, so with growth on it becomes
// 10. The second needs 7 more, 12 in all, and with growth off the table is enlarged to exactly 12.
TEST_F(Expressions, TheCodeTableGrowsToTwiceTheNeedOrToTheNeed)
{
    auto& b = blocks::pqbas1();
    SetStatement out;
    ASSERT_TRUE(parse("xset a = reg union sub union bad ;", out));
    ASSERT_TRUE(qbsdec().zvok) << terminalText();
    EXPECT_EQ(b.dimSetExpArray, 10);
    growth_ = false;
    ASSERT_TRUE(parse("xset b = reg union sub union bad union a ;", out));
    ASSERT_TRUE(qbsdec().zvok) << terminalText();
    EXPECT_EQ(b.dimSetExpArray, 12);
    // The first set is itself an operand of the second, so its number appears as the last code.
    // Reading the second set's codes also shows that they were placed after the first set's five
    // when the table was enlarged.
    const std::int32_t a = tables::hsinc5().numst - 1;
    EXPECT_EQ(codesOf(a + 1), (std::vector<std::int32_t>{1, -3, 2, -3, 3, -3, a}));
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Whole compilations of set expressions: the tables stay within the sizes
// counted at start-up, and the EXS file holds each set record followed by
// the subset records it implies.
TEST_F(Expressions, CompiledWithinTheCountedSizesIntoSetAndSubsetRecords)
{
    // One statement for each case that writes different records: a union of three sets and a
    // quoted element, a complement with unknown elements, and an intersection.
    const std::vector<std::string> statements{"xset u4 = reg union sub union bad union \"zz\" ;",
                                              "xset cu = reg - unk ;", "xset i2 = reg intersect sub ;"};
    const tables::ExtraStatementCounts counts = counted(statements);
    auto& t = tables::hsinc5();
    ErrMsg room;
    tables::allrig(4, room);
    ASSERT_TRUE(room.blank()) << room.text();
    // The counts before compiling, so that the checks measure what these statements add to the
    // fixture's own sets and subsets.
    const std::int32_t ig = t.numig, st = t.numst, ss = t.numss;
    const ErrMsg err = compileStored();
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    EXPECT_EQ(t.numst - st, 3);
    // The union implies one subset for each of its three sets and none for "zz", the complement
    // one and the intersection two.
    EXPECT_EQ(t.numss - ss, 3 + 1 + 2);
    // The counts made beforehand are upper limits and need not be exact. Going over one would mean
    // writing past the room that is allocated from them.
    EXPECT_LE(t.numig - ig, counts.nexig);
    EXPECT_LE(t.numss - ss, counts.nexss);
    EXPECT_LE(t.numst - st, counts.nexst);
    // A union lists the elements in the order in which they are first met: REG's three, nothing
    // new from SUB, then what BAD adds, then "zz".
    EXPECT_EQ(namesOf(st + 1), (std::vector<std::string>{"usa", "eu", "row", "xx", "yy", "zz"}));
    EXPECT_EQ(t.stiscn(st + 2), -100);
    // -150 is "j\xFF\xFF\xFF", -100 "\x9C\xFF\xFF\xFF"; the complement's
    // form names UNK's way up to REG (one declared subset, number 2).
    EXPECT_EQ(exsRecords(), (Lines{
        R"(    st)",
        R"(    \x08\x00\x00\x00u4          \x06\x00\x00\x00nff\x00\x00\x00\x00    \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00j\xFF\xFF\xFFj\xFF\xFF\xFF      e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    ss)",
        R"(    \x03\x00\x00\x00n\x01\x00\x00\x00e)",
        R"(    \x03\x00\x00\x00\x01\x00\x00\x00\x08\x00\x00\x00e\x00\x00\x00\x00    REG         u4          n)",
        R"(    ss)",
        R"(    \x04\x00\x00\x00n\x02\x00\x00\x00e)",
        R"(    \x04\x00\x00\x00\x02\x00\x00\x00\x08\x00\x00\x00e\x00\x00\x00\x00    SUB         u4          n)",
        R"(    ss)",
        R"(    \x05\x00\x00\x00n\x03\x00\x00\x00e)",
        R"(    \x05\x00\x00\x00\x03\x00\x00\x00\x08\x00\x00\x00e\x00\x00\x00\x00    BAD         u4          n)",
        R"(    st)",
        R"(    \x09\x00\x00\x00cu          \x00\x00\x00\x00neu\x00\x00\x00\x00    \x01\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x9C\xFF\xFF\xFF\x9C\xFF\xFF\xFF      e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    ss)",
        R"(    \x06\x00\x00\x00n\x09\x00\x00\x00C)",
        R"(    \x01\x00\x00\x00\x04\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00cu          REG         n)",
        R"(    st)",
        R"(    \x0A\x00\x00\x00i2          \x02\x00\x00\x00nff\x00\x00\x00\x00    \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00j\xFF\xFF\xFFj\xFF\xFF\xFF      e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00n)",
        R"(    ss)",
        R"(    \x07\x00\x00\x00n\x0A\x00\x00\x00e)",
        R"(    \x07\x00\x00\x00\x0A\x00\x00\x00\x01\x00\x00\x00e\x00\x00\x00\x00    i2          REG         n)",
        R"(    ss)",
        R"(    \x08\x00\x00\x00n\x0A\x00\x00\x00e)",
        R"(    \x08\x00\x00\x00\x0A\x00\x00\x00\x02\x00\x00\x00e\x00\x00\x00\x00    i2          SUB         n)",
        R"(    dn)",
    }));
}

}  // namespace
}  // namespace statements
