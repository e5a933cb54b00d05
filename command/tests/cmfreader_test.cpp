/*
 * Feeds small Command files to the reader and compares the stored statements, the listed errors
 * and the terminal output with fixed expectations. Reading takes two passes of pqrcmf over one
 * unit: with 1 it counts, zvalcm then sizes the store from the counts, and with 0 it fills the
 * store with normalised statements. The tests mostly go through the fixture's load, which takes
 * the lines and returns the error; a few call the steps themselves, to prepare an unusual unit or
 * to act between the passes. A parameterised table covers keywords, separators and errors, and
 * single tests cover message texts, verbal descriptions and failures.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "services/tests/support/allocation_sweep.hpp"
#include "services/units.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;
using testing::CmfFixture;

using Statements = std::vector<std::string>;

// One row of the table. An empty error selects the success checks; otherwise stored is not
// compared, so a failing row leaves it empty even where some of its statements are good. listed is
// compared for every row, so an empty list there demands that no error is listed.
struct Case {
    const char* name;
    Lines file;
    Statements stored;        // the normalised store (checked when the read succeeds)
    Lines listed;             // the listed-error lines, "  %% ... '...'", in order
    std::string error;        // the returned message, "" for success
    bool offerPath = false;   // debug switch 130
};

// Returned when errors were listed and reading went on to the end, unlike the messages of errors
// that stop the reading at once.
const std::string kListFailure = "E-Error in command file input";

std::string longLine(std::size_t n, char c = 'a') { return std::string(n, c); }

// Every case of the table is read through both passes.
const std::vector<Case>& cases()
{
    // After a listed error the reader skips to the next semicolon. When the rejected word is
    // itself a semicolon, the skip swallows the following statement: in "method = ;" then "method
    // = nonsense ;" only ';' is listed, and nonsense goes unreported. A semicolon inside a comment
    // does not count, which is why the double-bang row needs another on its next line. The
    // 500-character limit does not cover comments: 12 + 489 + 2 = 503 characters are refused,
    // while 17 + 440 + 60 = 517 pass because the excess lies after the "!".
    static const std::vector<Case> table = {
        {"EmptyFile", {}, {}, {}, ""},
        {"BlankAndCommentsOnly", {"", "   ", "! a comment", "  ! indented comment"}, {}, {}, ""},
        {"SeparatorsAndAbbreviations", {"meth=eul ; !comment"}, {"method = euler ;"}, {}, ""},
        {"AlternativeSpelledAsTemplate", {"method = GrAgg ;", "file base = MyData.HAR ;"},
         {"method = GRAGG ;", "file base = MyData.HAR ;"}, {}, ""},
        {"DotsTakeNoWord", {"exogenous ;"}, {"exogenous ;"}, {}, ""},
        {"StarTakesSemicolon", {"equations file = ;"}, {"equations file = ;"}, {}, ""},
        {"StatementOverLines", {"rest", "  exo", ";"}, {"rest exogenous ;"}, {}, ""},
        {"TwoStatementsOnOneLine", {"steps = 2 4 6 ; subintervals = 3;"}, {"steps = 2 4 6 ;", "subintervals = 3 ;"}, {}, ""},
        {"QuotedValueKeptWhole", {R"(file base = "my data.har" ;)"}, {R"(file base = "my data.har" ;)"}, {}, ""},
        {"TabSeparatesAndBlanksInQuotes", {"steps\t=\t2 ;", "file base = \"a\tb\" ;"},
         {"steps = 2 ;", R"(file base = "a b" ;)"}, {}, ""},
        {"DoubleBangIsOneBang", {"file abc!!def = x ! comment ;", ";"}, {"file abc!def = x ;"}, {}, ""},
        {"CaseOfFirstWord", {"Method = e ;", "METHOD = j ;"}, {"method = euler ;", "method = johansen ;"}, {}, ""},
        {"WindowsLineEnds", {"method = euler ;\r", "steps = 1 ;\r"}, {"method = euler ;", "steps = 1 ;"}, {}, ""},
        {"InitialisWithS", {"initialis coeff = x ;"}, {"initialise coefficients = x ;"}, {}, ""},
        {"WriteHAV2Letters", {"WriteHAV2 = i ;", "writehav2 = A ;"},
         {"WriteHAV2 = IfNeeded ;", "WriteHAV2 = Always ;"}, {}, ""},
        {"VeryfastByV", {"ma48 increase_mmnz = v ;"}, {"ma48 increase_mmnz = veryfast ;"}, {}, ""},
        {"PathWithDebug130", {"method = p ;"}, {"method = path ;"}, {}, "", true},
        {"PathWithoutDebug130", {"method = path ;"}, {}, {"  %% Unexpected input 'path'"}, kListFailure},

        // Listed errors: all are shown, the run stops afterwards.
        {"UnknownKeyword", {"initiali coefficients = x ;", "steps = 1 ;"}, {},
         {"  %% Unknown keyword 'initiali'"}, kListFailure},
        {"AmbiguousKeyword", {"s = 4 ;", "ver = 1 ;", "auto = yes ;", "x ;", "xs ;"}, {},
         {"  %% Ambiguous keyword 's'", "  %% Ambiguous keyword 'ver'", "  %% Ambiguous keyword 'auto'",
          "  %% Ambiguous keyword 'x'", "  %% Ambiguous keyword 'xs'"},
         kListFailure},
        {"UnexpectedInputSkipsTheRest", {"method = eular ;", "use e file x.en4 ;", "ma48 increase_mmnz = c ;",
                                          "method = eulerx ;", "steps = 2 ;"},
         {}, {"  %% Unexpected input 'eular'", "  %% Unexpected input 'e'", "  %% Unexpected input 'c'",
              "  %% Unexpected input 'eulerx'"},
         kListFailure},
        {"SemicolonErrorSkipsNextStatement", {"method = ;", "method = nonsense ;", "steps = 2 ;"}, {},
         {"  %% Unexpected input ';'"}, kListFailure},
        {"StraySemicolon", {"steps = 2 ;;", "method = nonsense ;", "steps = 3 ;"}, {}, {"  %% Unknown keyword ';'"},
         kListFailure},
        {"QuotedFirstWord", {R"("steps" = 2 ;)"}, {}, {R"(  %% Unknown keyword '"steps"')"}, kListFailure},
        {"LastCommandNotComplete", {"steps = 2 ;", "method = euler"}, {}, {"  %% Last command not complete 'euler'"},
         kListFailure},
        {"OpenStatementAfterLaterError", {"method = eular steps"}, {},
         {"  %% Unexpected input 'eular'", "  %% Last command not complete 'steps'"}, kListFailure},
        {"NoReportAfterFailedFirstWord", {"bogus = 1"}, {}, {"  %% Unknown keyword 'bogus'"}, kListFailure},

        // Errors that stop the reading.
        {"LineTooLong", {"file base = " + longLine(489) + " ;"}, {}, {}, "E-Line too long"},
        {"LongLineWithCommentAccepted", {"file base = x ; !" + longLine(440, ' ') + longLine(60)}, {"file base = x ;"}, {}, ""},
        {"ControlCharacter", {"steps = 2 ;", "", "! note", "method \x07= euler ;"}, {}, {},
         "E-Control character in Command file"},
        {"ControlZAtEndThenBlank", {"steps = 2 ; \x1a", "", "   "}, {"steps = 2 ;"}, {}, ""},
        {"ControlZThenMore", {"steps = 2 ;\x1a", "", "method = euler ;"}, {}, {}, "E-Control character in Command file"},
        {"ControlZInsideLine", {"steps \x1a = 2 ;"}, {}, {}, "E-Control character in Command file"},
    };
    return table;
}

// The parameter is an index into cases(), not a row, so the order of the table decides which test
// gets which number.
class ReaderTable : public CmfFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    // The listed errors: "  %% message 'word'" lines.
    Lines listedErrors() const
    {
        Lines out;
        // The closing quote tells a listed error from other output holding the same marker, such
        // as "(Search for %% in this LOG file.)". A matched line holds at least the marker, so
        // back() never meets an empty string.
        for (const auto& l : linesWith("%% "))
            if (l.back() == '\'') out.push_back(l);
        return out;
    }
};

TEST_P(ReaderTable, StoreAndErrors)
{
    const Case& c = cases()[GetParam()];
    SCOPED_TRACE(c.name);
    const ErrMsg err = load(c.file, c.offerPath);
    EXPECT_EQ(err.trimmed(), c.error);
    if (c.error.empty()) {
        EXPECT_EQ(statements(), c.stored);
        // The counting pass sized the store exactly.
        const Zvcm& s = zvcm();
        // Capacity must equal use, both in statements and in characters. With no statements there
        // is no last end to read, hence the separate zero. Statements lie back to back: if the
        // first ends at 15, the second must start at 16, and the end of the last one is the full
        // character size.
        EXPECT_EQ(s.mmcm, s.ncm);
        EXPECT_EQ(s.mmcmch, s.ncm == 0 ? 0 : s.cmen(s.ncm));
        if (s.ncm > 0) {
            EXPECT_EQ(s.start(1), 1);
        }
        for (std::int32_t i = 2; i <= s.ncm; ++i) EXPECT_EQ(s.start(i), s.cmen(i - 1) + 1);
    }
    EXPECT_EQ(listedErrors(), c.listed);
    // Listed errors are followed by a summary. No log file is set up for these rows, so the
    // summary must not send the user to one.
    if (c.error == kListFailure) {
        EXPECT_TRUE(terminalHas("There is at least one error in your Command file."));
        EXPECT_EQ(linesWith("look at the LOG file").size(), 0u);
    }
}

// The generator and the name function use the same table, so a new row becomes a test without
// further registration. GoogleTest needs each name to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, ReaderTable, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(cases()[info.param].name);
                         });

using Reader = CmfFixture;

TEST_F(Reader, EchoesEveryLineAndFramesTheStoringPass)
{
    // The echo shows lines as written, comments included, although only the statement reaches the
    // store.
    ASSERT_OK(load({"steps = 2 ; ! two", "", "! note"}));
    EXPECT_TRUE(terminalHas("--> Reading the Command file."));
    EXPECT_TRUE(terminalHas("steps = 2 ; ! two"));
    EXPECT_TRUE(terminalHas("! note"));
    EXPECT_TRUE(terminalHas("(Finished reading the command file.)"));
    // The storing pass closes the file and keeps it; the unit stays with its owner.
    EXPECT_EQ(services::unitFile(unit_), nullptr);
}

// Every allocation of reading a Command file failed in turn: the lack of
// memory is reported, and with all granted the statements are stored.
TEST_F(Reader, EveryAllocationFailureIsReported)
{
    // SetUp runs again for the attempts, so that one cut short by a failed allocation leaves
    // nothing behind for the next. The verbal description is there to take its whole-line storage
    // through the sweep as well; its three lines form one statement, so five lines give three
    // statements.
    const auto made = services::testing::sweepAllocationFailures(
        [this] { SetUp(); },
        [this] { return load({"steps = 2 ;", "verbal description =", "A cut.", "end ;", "method = euler ;"}); },
        services::testing::AllocationSweep{.messages = {"E-Insufficient memory", "E--READ ERROR"}});
    EXPECT_GT(made, 0);
    EXPECT_EQ(statements().size(), 3u);
}

TEST_F(Reader, ControlCharacterStopsTheCountingPassWithItsPlace)
{
    const ErrMsg err = load({"steps = 2 ;", "", "! note", "method \x07= euler ;"});
    EXPECT_EQ(err.trimmed(), "E-Control character in Command file");
    EXPECT_FALSE(terminalHas("--> Reading the Command file."));
    EXPECT_TRUE(terminalHas("Found a Control Character in the Command file"));
    EXPECT_TRUE(terminalHas("at character position 8 of line number 4."));
    EXPECT_TRUE(terminalHas("[The offending character has ICHAR value 7.]"));
}

TEST_F(Reader, ControlZReportNamesTheControlZItself)
{
    const ErrMsg err = load({"steps = 2 ;  \x1a", "", "method = euler ;"});
    EXPECT_EQ(err.trimmed(), "E-Control character in Command file");
    EXPECT_TRUE(terminalHas("Found a Control-Z character in the Command file"));
    EXPECT_TRUE(terminalHas("at character position 14 of line number 1."));
    EXPECT_TRUE(terminalHas("confuse some compilers and editors.]"));
}

TEST_F(Reader, LineTooLongOnlyInTheStoringPass)
{
    // The line has 12 + 448 + 41 + 2 = 503 characters. The message quotes its last 41, so two of
    // the 41 z's are left out and 39 remain before " ;". The banner must appear, because the
    // counting pass lets the line through.
    const std::string tail = longLine(41, 'z');
    const ErrMsg err = load({"steps = 2 ;", "file base = " + longLine(448) + tail + " ;"});
    EXPECT_EQ(err.trimmed(), "E-Line too long");
    EXPECT_TRUE(terminalHas("--> Reading the Command file."));
    EXPECT_TRUE(terminalHas("This line of the Command file is too long."));
    EXPECT_TRUE(terminalHas("At most 500 characters are allowed in each line."));
    EXPECT_TRUE(terminalHas(std::string("'") + longLine(39, 'z') + " ;'."));
}

TEST_F(Reader, UnmatchedQuoteIgnoresTheRestOfTheLineInBothPasses)
{
    // The quote stands at position 9, after the eight characters of "model = ". Everything from it
    // on is dropped, so the statement stays open and takes its value from the next line. Two
    // messages are expected, one from each pass.
    ASSERT_OK(load({R"(model = "abc def)", "mymodel ;"}));
    EXPECT_EQ(statements(), (Statements{"model = mymodel ;"}));
    EXPECT_EQ(linesWith("No matching quote for quote in position 9.").size(), 2u);
}

TEST_F(Reader, ReadErrorStops)
{
    // A file connected as a binary file: reading a line from it fails.
    const std::string path = tempPath("binary.cmf");
    writeTextFile(path, {"steps = 2 ;"});
    const int unit =
        attachFile(path, services::FileStatus::Old, services::FileAction::Read, services::FileForm::Unformatted);
    ASSERT_NE(unit, 0);
    ErrMsg err;
    pqrcmf(unit, 1, services::pqdebg(), err);
    EXPECT_EQ(err.trimmed(), "E--READ ERROR");
    EXPECT_TRUE(terminalHas("**STOP since error during read from unit number"));
}

// The file is read once, by the counting pass: written over in place (a
// longer text, the same inode) before the storing pass, the store, the
// echo and the bytes the run keeps are the text the counting pass read.
TEST_F(Reader, TheCountingPassReadsTheFileOnceForTheWholeRun)
{
    // Longer than a buffer of the file layer, so that nothing of it is
    // read again from memory.
    const std::string path = tempPath("once.cmf");
    // The mixed line ends and the missing final newline are deliberate: the kept bytes must retain
    // them, while the kept lines must lose the carriage return.
    std::string text = "steps = 2 ;\r\n! first\n\nmethod = euler ;";
    for (int k = 0; k < 1000; ++k) text += "\n! " + std::string(96, 'c');
    std::ofstream(path, std::ios::binary) << text;
    const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
    ASSERT_NE(unit, 0);
    ErrMsg err;
    zvalcm("p", 1, 1, err);
    pqrcmf(unit, 1, services::pqdebg(), err);
    ASSERT_OK(err);
    // Opening with in and out avoids truncation, so the file keeps its length and only its first
    // 53 bytes change. The final "!" lands inside an old comment line, leaving a valid Command
    // file: a second read would succeed and show up as gragg. The temporary stream closes at the
    // end of the statement, so the new bytes are on disk before the storing pass.
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
        << "steps = 4 6 8 ;\nmethod = gragg ;\nsubintervals = 3 ;\n!";
    // The sizes come from what the counting pass left in ncm and cmst(1), so this call belongs
    // between the two passes.
    zvalcm("d", zvcm().ncm, zvcm().cmst(1), err);
    ASSERT_OK(err);
    pqrcmf(unit, 0, services::pqdebg(), err);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(statements(), (Statements{"steps = 2 ;", "method = euler ;"}));
    EXPECT_EQ(linesWith("gragg").size(), 0u) << terminalText();
    EXPECT_EQ(commandFileBytes(), text);
    const std::vector<std::string>& lines = commandFileLines();
    // Four lines of text and 1000 comments; the last counts although no newline ends it.
    ASSERT_EQ(lines.size(), 1004u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"steps = 2 ;", "! first", "", "method = euler ;"}));
    EXPECT_EQ(lines.back(), "! " + std::string(96, 'c'));
}

TEST_F(Reader, ErrorSummaryNamesTheLogFileWhenThereIsOne)
{
    const int logUnit = attachFile(tempPath("run.log"), services::FileStatus::New, services::FileAction::Write);
    ErrMsg err;
    services::zvslog(1, logUnit, "b", err);
    ASSERT_OK(err);
    err = load({"bogus ;"});
    EXPECT_EQ(err.trimmed(), kListFailure);
    EXPECT_TRUE(terminalHas("To see the error(s), look at the LOG file"));
    EXPECT_TRUE(terminalHas("(Search for %% in this LOG file.)"));
}

// The verbal description: whole lines after the line of its "=".
TEST_F(Reader, VerbalDescriptionStoredAsWholeLines)
{
    ASSERT_OK(load({"verbal description =", "First line.", "Second line ;"}));
    EXPECT_EQ(statements(), (Statements{"verbal description =First line.|Second line ;"}));
}

TEST_F(Reader, VerbalDescriptionWordsOnTheFirstLine)
{
    // Words on the line of the "=" are stored with single blanks, while later lines keep their
    // spacing. There a semicolon ends the description only as the last thing on the line, so ";
    // really" is text. The empty line and the comment line each become one blank between
    // separators.
    ASSERT_OK(load({"verb desc = Tariff  cut", "  of 10% ; really", "", "   ! only a comment", "end ;", "steps = 2 ;"}));
    EXPECT_EQ(statements(), (Statements{"verbal description = Tariff cut  of 10% ; really| | |end ;", "steps = 2 ;"}));
}

TEST_F(Reader, VerbalDescriptionEndsWithinTheFirstLine)
{
    ASSERT_OK(load({"verbal description = short ; steps = 2 ;"}));
    EXPECT_EQ(statements(), (Statements{"verbal description = short ;", "steps = 2 ;"}));
}

TEST_F(Reader, VerbalDescriptionLongLinesAreBroken)
{
    std::string hundred = longLine(100, 'w');
    hundred[29] = ' ';
    hundred[69] = ' ';
    std::string eighty = longLine(80, 'v');
    // The first line breaks at its blank in position 70, the last within 79. The count runs on
    // over the line end: 30 characters, the separator and 48 v's make 79, and with no blank among
    // them the break takes the place of the next v.
    ASSERT_OK(load({"verbal description =", hundred, eighty + " ;"}));
    std::string expectedFirst = hundred;
    expectedFirst[69] = '|';
    std::string expectedSecond = eighty + " ;";
    expectedSecond[48] = '|';
    EXPECT_EQ(statements(), (Statements{"verbal description =" + expectedFirst + "|" + expectedSecond}));
}

TEST_F(Reader, VerbalDescriptionVeryLongLineBrokenRepeatedly)
{
    // 300 characters with a blank every 10: each break takes the last blank
    // within 79 characters of the one before (70, 140, 210, 280).
    std::string line;
    for (int i = 0; i < 30; ++i) line += "abcdefghi ";
    line.back() = ';';
    ASSERT_OK(load({"verbal description =", line}));
    std::string expected = line;
    for (int c : {70, 140, 210, 280}) expected[static_cast<std::size_t>(c - 1)] = '|';
    EXPECT_EQ(statements(), (Statements{"verbal description =" + expected}));
}

TEST_F(Reader, StoreTooSmallIsAnInternalError)
{
    const std::string path = tempPath("x.cmf");
    writeTextFile(path, {"steps = 2 ;"});
    const int unit = attachFile(path, services::FileStatus::Old, services::FileAction::Read);
    ErrMsg err;
    // No counting pass has sized the store: five characters are offered, and "steps = 2 ;" needs
    // eleven.
    zvalcm("p", 1, 5, err);
    pqrcmf(unit, 0, services::pqdebg(), err);
    EXPECT_EQ(err.trimmed(), "E-Parameter value problem");
}

}  // namespace
}  // namespace command
