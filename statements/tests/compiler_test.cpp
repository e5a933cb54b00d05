// The extra-statement compiler on Command-file text compiled against small
// tables: what the user sees (terminal and information file), the table
// changes and the bytes of the EXS file.
#include "statements/tests/support/recorddump.hpp"
#include "statements/compiler.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/fileparser.hpp"
#include "statements/seams.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/subsetparser.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/tests/support/compiler_fixture.hpp"
#include "statements/tests/support/smallmodel.hpp"
#include "statements/transferparser.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// Tests that compile whole Command-file texts or hand single statements to the parsers.
class Compiler : public testing::CompilerFixture {};

// Integers as the record dump shows them: four bytes, lowest first, written out as escapes. The
// raw strings keep the backslashes, so these are 16 characters of text and not four bytes.
const std::string I1 = R"(\x01\x00\x00\x00)";
const std::string I2 = R"(\x02\x00\x00\x00)";

TEST_F(Compiler, WithoutExtraStatementsBothFilesAreMadeNothingWrittenAndTheInfDeleted)
{
    // Neither statement is an extra one, so the check runs from its starting line to its finishing
    // line without entering or writing anything. The EXS file is still left behind open and empty.
    const ErrMsg err = compile({"steps = 2 ;", "method = euler ;"});
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(run_.exsOpen);
    EXPECT_EQ(run_.exsWritten, 0);
    EXPECT_TRUE(anyFileWithSuffix(".exs"));
    EXPECT_FALSE(anyFileWithSuffix(".inx"));
    EXPECT_EQ(units1().information, 0);   // the INF unit is free again
    EXPECT_TRUE(exsRecords().empty());
    EXPECT_TRUE(terminalHas(R"( [Starting to check "extra" statements on the Command file.])")) << terminalText();
    EXPECT_TRUE(terminalHas(R"( [Finished checking "extra" statements on the Command file.])"));
}

TEST_F(Compiler, FilesAndTransfersEnterTheTablesAndWriteTheirRecords)
{
    // The statements are numbered as they stand: 1 the file, 2 the first transfer, 3 and 5 the two
    // POSTSIM statements, 4 the transfer between them. The checks of igtp and igpostsim below use
    // these numbers.
    const ErrMsg err = compile({"xfile (new) out2 \"o2.har\" ;", "xtransfer \"ab\" from file in to file out2 ;",
                                "xpostsim ( begin ) ;", "xtransfer unread from file in to file out ;",
                                "xpostsim ( end ) ;"});
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    auto& t = tables::hsinc5();
    // The fixture has already entered the files in, out and txt, so out2 takes row 4.
    EXPECT_EQ(t.numfl, 4);
    EXPECT_EQ(services::trimmed(t.fllnam(4)), "out2");
    EXPECT_EQ(t.fltyp(4), "new");
    EXPECT_EQ(t.flfm(4), 'h');
    EXPECT_EQ(t.flstat(4), 'a');
    EXPECT_EQ(services::trimmed(t.flanam(4)), "o2.har");
    EXPECT_EQ(t.flsm(4), 1);
    EXPECT_EQ(t.fludst(4), 'n');
    EXPECT_EQ(t.numtr, 2);
    EXPECT_EQ(t.numig, 5);
    EXPECT_EQ(t.igtp(2), "tr");
    EXPECT_EQ(t.igpostsim(2), 'n');
    EXPECT_EQ(t.igpostsim(3), 'n');   // the POSTSIM statement's own letter is the one before it
    EXPECT_EQ(t.igpostsim(4), 'y');
    EXPECT_EQ(t.igpostsim(5), 'y');
    EXPECT_EQ(run_.exsWritten, 1);
    // Only the transfers leave records, two for each: the type "tr", then the header with the
    // numbers of the two files. The first goes from file 1 to file 4, which is the out2 just
    // entered, and the second from file 1 to file 2, with "% r" where a header would stand because
    // it transfers the unread ones. "dn" ends the file.
    EXPECT_EQ(exsRecords(), (Lines{"    tr", "    ab  " + I1 + R"(\x04\x00\x00\x00)" + "n", "    tr",
                                   "     % r" + I1 + I2 + "n", "    dn"}));
}

TEST_F(Compiler, EveryErroneousStatementIsReportedBeforeTheRunStops)
{
    // The first statement has two mistakes, a header of five characters and an unknown file, and
    // the other two have one each. All four must be shown, so the check goes on within a statement
    // after the first mistake as well as from one statement to the next.
    const ErrMsg err =
        compile({"xtransfer \"abcde\" from file nowhere to file out ;", "xfile (old, gams) g1 ;", "xpostsim ( begun ) ;"});
    EXPECT_EQ(err.trimmed(), R"(E-Errors found in "extra" statements on Command file)");
    EXPECT_TRUE(terminalHas(" Headers are limited to 4 characters.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Unknown logical file."));
    EXPECT_TRUE(terminalHas(" This is only valid for a NEW file."));
    EXPECT_TRUE(terminalHas(R"( Expected "BEGIN" or "END".)"));
    EXPECT_TRUE(terminalHas("the \"extra\" QUENDIL-like statements on the Command file."));
    // The unexpected word "begun" is the one counted in nsyer; the long header, the unknown file
    // and the qualifier out of place are counted in nsmer.
    EXPECT_EQ(qbsdec().nsmer, 3);
    EXPECT_EQ(qbsdec().nsyer, 1);
    auto& t = tables::hsinc5();
    // A refused statement leaves no row behind: there are no transfers, and the three files are
    // those of the fixture.
    EXPECT_EQ(t.numtr, 0);
    EXPECT_EQ(t.numfl, 3);
    EXPECT_FALSE(anyFileWithSuffix(".inx"));
    EXPECT_TRUE(exsRecords().empty());
}

TEST_F(Compiler, ExtraStatementsInAModelThatForbidsThem)
{
    run_.extrasAllowed = false;
    // The ordinary statement comes first and passes; it is the extra one that ends the
    // compilation. The unchanged number of files below shows that it was refused before a row was
    // taken.
    const ErrMsg err = compile({"steps = 2 ;", "xfile f9 ;"});
    EXPECT_EQ(err.trimmed(), "E-Extra statements not allowed");
    EXPECT_TRUE(terminalHas(R"( Cannot have "extra" statements here.)"));
    EXPECT_TRUE(terminalHas("   without selecting option NXS at the Code stage.)")) << terminalText();
    EXPECT_TRUE(terminalHas("   (E-Extra statements not allowed)")) << terminalText();
    EXPECT_EQ(tables::hsinc5().numfl, 3);
    EXPECT_FALSE(anyFileWithSuffix(".inx"));
}

// An earlier file of the name goes, with the line that says so, and the
// file is made new (another inode, while the earlier one is still held
// open here), so that no dead run's journal that lists the earlier file
// takes the new one for its own.
TEST_F(Compiler, FilesNamedAfterTheCommandFileAreMadeNew)
{
    // The EXS and INF files take the path of the Command file with another suffix, here sim.exs
    // and sim.inx. The field is a fixed 512 characters, so the path is padded with blanks.
    services::zvbas1().cmdfil = services::padded(tempPath("sim.CMF"), 512);
    writeTextFile(tempPath("sim.exs"), {"old contents"});
    struct stat before {};
    ASSERT_EQ(::stat(tempPath("sim.exs").c_str(), &before), 0);
    // While this descriptor is open the old inode cannot be freed, so its number cannot be given
    // to the new file. Without it the comparison at the end could fail although a new file was
    // made.
    const int earlier = ::open(tempPath("sim.exs").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(earlier, 0);
    const ErrMsg err = compile({"xtransfer unread from file in to file out ;"});
    ::close(earlier);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(exsPath(), tempPath("sim.exs"));
    EXPECT_FALSE(std::filesystem::exists(tempPath("sim.inx")));
    // One transfer gives three records: its type, its data and the closing one.
    EXPECT_EQ(exsRecords().size(), 3u);
    EXPECT_TRUE(terminalHas("(Existing file '" + tempPath("sim.exs") + "' has been deleted.)")) << terminalText();
    struct stat after {};
    ASSERT_EQ(::stat(tempPath("sim.exs").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
}

// The table of statements: a row per edge case of the FILE, TRANSFER and
// POSTSIM parsers: the explanation shown, and whether the statement was
// entered.
TEST_F(Compiler, StatementTable)
{
    // One statement handed directly to its parser, with what it must show and whether zvok must be
    // set afterwards.
    struct Case {
        std::string statement;
        std::string shown;     // an explanation line, "" when none
        bool entered;
    };
    // The order of the rows matters, since the tables are kept from one to the next. "H1" is
    // refused because "h1" was entered just before, which also shows that the case of a header
    // does not count, and the second transfer of the unread headers is refused because of the
    // first.
    const std::vector<Case> cases{
        {"xfile f1 ;", "", true},
        {"xfile (new, text) f2 ;", "", true},
        {"xfile (new, text, spreadsheet, separator = \";\") f3 ;", "", true},
        {"xfile (gams, new) f4 ;", " This is only valid for a NEW file.", false},
        {"xfile (new, gams) f5 ;", "", true},
        {"xfile (old, new) f6 ;", " File origin [OLD/NEW] has already been specified.", false},
        {"xfile in ;", " This has already been used as a logical file name.", false},
        {"xfile + ;", " + is reserved as an operator. It cannot be used as the name of a FILE.", false},
        {"xfile (for_updates) f7 ;", R"( File qualifier FOR_UPDATES is not allowed in "extra" statements.)", false},
        {"xfile (old header) f8 ;", " Expected ',' or ')'.", false},
        {"xfile f9 \"" + std::string(41, 'a') + "\" ;", " Actual file names are restricted to 40 characters.", false},
        {"xfile f10 #one# #two# ;", " More than one lot of information given.", false},
        {"xfile (new, text, sse, separator = \"tab\") f11 ;", "", true},
        {"xfile (new, text, spreadsheet, separator = \"|\") f12 ;", "", true},
        // A character of a number between the values could not be told from them.
        {"xfile (new, text, spreadsheet, separator = \"5\") f13 ;",
         " The SEPARATOR cannot be a digit, '.', '+', '-', 'E' or 'D'.", false},
        {"xfile (new, text, spreadsheet, separator = \".\") f14 ;",
         " The SEPARATOR cannot be a digit, '.', '+', '-', 'E' or 'D'.", false},
        {"xfile (new, text, spreadsheet, separator = \"e\") f15 ;",
         " The SEPARATOR cannot be a digit, '.', '+', '-', 'E' or 'D'.", false},
        {"xtransfer \"h1\" from file in to updated file ;",
         " Semantic problem. Nothing on file 'IN' is being", false},
        {"xtransfer unwritten from file in to updated file ;",
         R"( "Transfer Unwritten from File xx to Updated File" is not allowed.)", false},
        {"xtransfer \"h1\" from file out to file out ;", " Old file required here.", false},
        {"xtransfer \"h1\" from file in to file in ;", " New file required here.", false},
        {"xtransfer \"h1\" from file txt to file out ;", " Transfer statements only apply to Header Array files.", false},
        {"xtransfer \"h1\" from file in to file out ;", "", true},
        {"xtransfer \"H1\" from file in to file out ;", " A previous TRANSFER statement writes to the", false},
        {"xtransfer unread from file in to file out ;", "", true},
        {"xtransfer unwritten from file in to file out ;", " This transfers all unwritten from file \"IN\" to file \"OUT\".",
         false},
        {"xtransfer unread from file in to file out ;", " A previous TRANSFER statement already does this.", false},
        {"xtransfer (ifheaderexists) \"h2\" from file in to file out ;", "", true},
        {"xtransfer (ifheaderexists) unread from file in to file out ;",
         " Expecting header after qualifier (IFHEADEREXISTS).", false},
        {"xtransfer \"h3\" from in ;", " Expecting 'FILE'.", false},
        {"xtransfer \"h3\" from file in to ;", " Expecting 'FILE' or 'UPDATED'.", false},
        {"xtransfer \"h3\" frm file in ;", " Expecting 'FROM'.", false},
        {"xpostsim ( begin ;", " Expected ')'.", false},
    };
    tables::hsinc5().fludst(1) = 'n';
    // The parsers are called without compile(), so the file on which the transfers write their
    // records has to be opened here.
    run_.exsUnit = attachFile(tempPath("table.exs"), services::FileStatus::New, services::FileAction::Write,
                              services::FileForm::Unformatted);
    // The sizes the tables should have, raised only when a statement is entered. Comparing them
    // after every row shows that a refused statement has not taken one.
    std::int32_t files = tables::hsinc5().numfl;
    std::int32_t transfers = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        const auto starts = testing::putStatements({c.statement});
        testing::startCheck(1);   // any unit: the explanation goes to the terminal too
        ErrMsg err;
        int inf = attachFile(tempPath("case.inx"), services::FileStatus::Replace, services::FileAction::Write);
        units1().information = inf;
        // The keyword is the text up to the first blank; it chooses the parser and is skipped, as
        // the parsers start behind it.
        const std::string word = c.statement.substr(0, c.statement.find(' '));
        StatementText st;
        st.statement = 1;
        // The position of the closing semicolon. For "xfile f1 ;" starting at position 1 this is
        // 10, and rdcpos below becomes 6, the blank after the keyword.
        st.last = starts[0] + static_cast<std::int32_t>(c.statement.size()) - 1;
        qbsdec().rdcpos = starts[0] + static_cast<std::int32_t>(word.size());
        bool endOfText = false;
        std::int32_t row = 0;
        if (word == "xfile") {
            std::string info;
            qbsfl(endOfText, row, info, st, err);
            // Relies on the returned row and not on zvok, so the checks below also show that the
            // two agree.
            if (row != 0) ++files;
        } else if (word == "xtransfer") {
            pqpetr(run_, st, err);
            if (qbsdec().zvok && !err.isError()) ++transfers;
        } else {
            qbsps(endOfText, st, err);
        }
        // A mistake in the statement is reported by zvok and the text shown; err stays clear even
        // for the rows that are refused.
        EXPECT_FALSE(err.isError()) << err.text();
        if (!c.shown.empty()) {
            EXPECT_TRUE(terminalHas(c.shown)) << terminalText();
        }
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        EXPECT_EQ(tables::hsinc5().numfl, files);
        EXPECT_EQ(tables::hsinc5().numtr, transfers);
        services::IoStatus ios;
        (void)services::closeUnit(inf, true, ios);
    }
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// A typo gives a counted error, never an internal one: statements made of
// random words, operators and texts of the FILE, TRANSFER and POSTSIM
// grammars end either compiled or with the counted-errors stop.
TEST_F(Compiler, RandomStatementsNeverGiveAnInternalError)
{
    // Words that are valid in some place of the grammars are mixed with stray characters, numbers
    // and a text whose closing quote is missing. "f1" is listed twice, which makes it twice as
    // likely, so that the same file name turns up more than once.
    const std::vector<std::string> words{"(",    ")",      ",",         "=",     "-",      "+",     "in",
                                         "out",  "txt",    "new",       "old",   "text",   "gams",  "header",
                                         "sse",  "from",   "file",      "to",    "updated", "unread", "unwritten",
                                         "\"h\"", "\"abcdef\"", "#info#", "separator", "\"tab\"", "begin", "end",
                                         "ifheaderexists", "12",    "1.5",    ".",     "$pos",   "!",     "%",
                                         "\"open",  "spreadsheet", "for_updates", "f1", "f1", "col_order"};
    const std::vector<std::string> keywords{"xfile", "xtransfer", "xpostsim"};
    // A fixed seed, so that each run makes the same statements and a failure can be repeated.
    std::uint32_t seed = 12345;
    int counted = 0;
    // A linear congruential generator; the unsigned product wraps round, as intended. The lowest
    // bits of such a generator repeat after very few steps (the last one just alternates), so the
    // lower eight are dropped before the remainder is taken.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> statements;
        for (int s = 0; s < 4; ++s) {
            std::string text = keywords[next() % keywords.size()];
            // One to nine words follow the keyword.
            const int n = 1 + static_cast<int>(next() % 9);
            for (int k = 0; k < n; ++k) text += " " + words[next() % words.size()];
            statements.push_back(text + " ;");
        }
        // Each round starts from a new run, as rows left by earlier rounds would fill the tables
        // and change what the next statements mean. The context has to be reset first, because the
        // steps that follow fill it again.
        services::resetRunContext();
        command::install();
        ErrMsg setup;
        services::zvinitRunControl("PQPROG", 41000, setup);
        // Large enough for any round: its four statements can add at most four files to the three
        // entered below, and at most four transfers.
        tables::allfl(40, setup);
        tables::alltr(8, setup);
        tables::allig(8, setup);
        tables::allwr(2, setup);
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        tables::hsinc5().numfl = 3;
        // The earlier value still names the EXS unit of the round before, which has been closed.
        run_ = ExtraCompilation{};
        const ErrMsg err = compile(statements);
        std::string all;
        for (const auto& s : statements) all += s + "\n";
        // There are just two permitted endings: no error at all, or the stop after mistakes were
        // counted. The statements are printed with a failure, since they appear nowhere else.
        EXPECT_TRUE(err.blank() || err.trimmed() == R"(E-Errors found in "extra" statements on Command file)")
            << all << err.text() << "\n" << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << all << terminalText();
        counted += err.isError() ? 1 : 0;
        services::IoStatus st;
        // The compilation leaves the EXS file open, so it is closed here or one unit more would
        // stay in use after every round.
        if (run_.exsOpen) (void)services::closeUnit(run_.exsUnit, false, st);
        clearOutput();
    }
    // More than half of the 200 rounds must end in errors; otherwise the test could pass without
    // trying the paths it is meant for.
    EXPECT_GT(counted, 100);   // the statements do reach the error paths
}

}  // namespace
}  // namespace statements


namespace statements {
namespace {

// Tests of the SUBSET statement, with sets that differ in what matters to its checks: with and
// without elements, intertemporal or not, and one of the post-simulation part.
class Subsets : public testing::SubsetCompilerFixture {};

TEST_F(Subsets, StatementTable)
{
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
    };
    // Here too the rows build on each other. The first declares SUB a subset of REG and the second
    // repeats it in capitals, which must be recognised as the same declaration. Several rows
    // expect more than one line, because the parser goes on after a mistake it can get past.
    const std::vector<Case> cases{
        {"xsubset sub is subset of reg ;", {}, true},
        {"xsubset SUB IS SUBSET OF REG ;", {" This subset declaration has been made before."}, false},
        {"xsubset bad is subset of reg ;",
         {" Element 'xx' of the first set is not in this set.", " Element 'yy' of the first set is not in this set."},
         false},
        {"xsubset unk is subset of reg ;",
         {" Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified."}, false},
        {"xsubset reg is subset of reg ;", {"Declaration of 'REG' as a SUBSET of 'REG'.", " Information only."},
         true},
        {"xsubset (by_numbers) sub is subset of reg ;",
         {" Cannot be 'BY_NUMBERS' as both sets have elements specified.", " Expecting 'READ'."}, false},
        {"xsubset (by_numbers) time is subset of unk ;",
         {" Intertemporal sets are not allowed in SUBSET (BY_NUMBERS)."}, false},
        {"xsubset time is subset of reg ;",
         {" Sets 'TIME' and 'REG' are of different types; one is", "  intertemporal, the other is not."}, false},
        {"xsubset time is subset of t2 ;", {" The sets have different intertemporal elements stems."}, false},
        {"xsubset nosuch is subset of reg ;", {" Unknown set."}, false},
        {"xsubset ps is subset of reg ;", {R"( This set "ps" is a Postsim one, so is  only allowed in Postsim statements.)"},
         false},
        {"xsubset sub subset of reg ;", {" Expecting 'IS'."}, false},
        {"xsubset sub is subset of reg read ;", {" Expecting ';'."}, false},
        {"xsubset (by_sizes) sub is subset of reg ;",
         {" Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS)."}, false},
        {"xsubset sub is subset of + ;", {" Expecting name of the big set."}, false},
        {"xsubset (by_numbers) unk is subset of reg read element numbers from file in header \"nums\" ;", {}, true},
        {"xsubset (by_numbers) unk is subset of sub read element numbers from terminal ;",
         {" Header Array file required here.", " Expecting 'FILE' or 'TERMINAL'."}, false},
        {"xsubset (by_numbers) unk is subset of sub read element numbers from file in ;",
         {" Header not specified but file is Header Array file."}, false},
        {"xsubset (by_numbers) unk is subset of sub read element numbers from file out header \"xxab\" ;",
         {" Wrong file type to read from.", " Headers beginning with XX are reserved for system use."}, false},
        {"xsubset (by_numbers) unk is subset of sub read element numbers from file txt header \"abcde\" ;",
         {" Wrong file type to read from.", " Header Array file expected.",
          " Header specified but file is not Header Array file.", " Headers must not have more than 4 characters."},
         false},
        {"xsubset (by_numbers) unk is subset of sub read element numbers from file in header \"ab\" longname ;",
         {" Expecting ';'."}, false},
    };
    // The number of subsets declared so far, which must equal numss after every row, whether
    // accepted or not.
    std::int32_t entered = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        clearOutput();
        const auto starts = testing::putStatements({c.statement});
        const int inf = attachFile(tempPath("case.inx"), services::FileStatus::Replace, services::FileAction::Write);
        testing::startCheck(inf);
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(c.statement.size()) - 1;
        // "xsubset" has seven letters, so reading begins at the blank behind it.
        qbsdec().rdcpos = starts[0] + 7;
        ErrMsg err;
        pqpess(run_, st, err);
        EXPECT_FALSE(err.isError()) << err.text();
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        if (c.entered) ++entered;
        EXPECT_EQ(tables::hsinc5().numss, entered);
        services::IoStatus ios;
        (void)services::closeUnit(inf, true, ios);
    }
    const std::string I1 = R"(\x01\x00\x00\x00)";
    const std::string I2 = R"(\x02\x00\x00\x00)";
    // Three statements were accepted and each wrote three records. In the last group subset 3
    // makes set 4 (UNK) a subset of set 1 (REG), 'n' says by numbers, and the numbers come from
    // file 1 at header "nums". The two declared by elements have 'e' there, file 0 and a blank
    // header instead. The names are padded to 12 characters.
    EXPECT_EQ(exsRecords(), (Lines{"    ss", "    " + I1 + "n" + I2 + "e",
                                   "    " + I1 + I2 + I1 + "e" + std::string(R"(\x00\x00\x00\x00)") +
                                       "    SUB         REG         n",
                                   "    ss", "    " + I2 + "n" + I1 + "e",
                                   "    " + I2 + I1 + I1 + "e" + std::string(R"(\x00\x00\x00\x00)") +
                                       "    REG         REG         n",
                                   "    ss", "    " + std::string(R"(\x03\x00\x00\x00)") + "n" +
                                       std::string(R"(\x04\x00\x00\x00)") + "n",
                                   "    " + std::string(R"(\x03\x00\x00\x00\x04\x00\x00\x00)") + I1 + "n" + I1 +
                                       "nums" + "UNK         REG         n"}));
    // Row 3 of the table keeps the same file number and header as the record.
    EXPECT_EQ(tables::hsinc5().ssenfn(3), 1);
    EXPECT_EQ(tables::hsinc5().ssenhd(3), "nums");
}

}  // namespace
}  // namespace statements

#include "command/scans.hpp"

namespace statements {
namespace {

// The start-up sizes the tables from the counts of the extra statements;
// the compilation never takes more rows than those counts.
TEST_F(Subsets, TablesStayWithinTheSizesCountedAtStartUp)
{
    // The files, subsets and the transfer lie partly inside and partly outside the POSTSIM part,
    // and an ordinary statement ends the list, so the count has to pick the extra ones out by
    // itself.
    const std::vector<std::string> statements{
        "xpostsim ( begin ) ;",   "xfile (new) out2 ;", "xsubset sub is subset of reg ;",
        "xtransfer unread from file in to file out2 ;", "xsubset reg is subset of reg ;", "xpostsim ( end ) ;",
        "xfile f3 ;",             "steps = 2 ;"};
    const tables::ExtraStatementCounts counts = counted(statements);
    auto& t = tables::hsinc5();
    // The fixture has entered rows of its own, so only the growth from here on may be compared
    // with the counts.
    const std::int32_t ig = t.numig, fl = t.numfl, ss = t.numss, tr = t.numtr;
    const ErrMsg err = compileStored();
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    // The exact numbers make sure that statements were really entered; the upper limits below
    // would also hold if nothing had been compiled.
    EXPECT_EQ(t.numfl - fl, 2);
    EXPECT_EQ(t.numss - ss, 2);
    EXPECT_LE(t.numig - ig, counts.nexig);
    EXPECT_LE(t.numfl - fl, counts.nexfl);
    EXPECT_LE(t.numss - ss, counts.nexss);
    EXPECT_LE(t.numtr - tr, counts.nextr);
    // Both subsets are declared between begin and end, so their rows are marked as belonging to
    // the post-simulation part.
    EXPECT_EQ(t.sspostsim(1), 'y');
    EXPECT_EQ(t.sspostsim(2), 'y');
}

}  // namespace
}  // namespace statements

namespace statements {
namespace {

// Random SUBSET statements (and the location clause) also end compiled or
// with the counted-errors stop.
TEST_F(Subsets, RandomSubsetStatementsNeverGiveAnInternalError)
{
    // The names of the fixture's sets and files are mixed with the words of the grammar, an
    // unknown set, an empty text and a header beginning with xx, so that checks of meaning are
    // reached as well as those of form.
    const std::vector<std::string> words{"(", ")", "by_numbers", "by_elements", "reg", "sub", "bad", "unk", "time",
                                         "t2", "ps", "is", "subset", "of", "read", "element", "numbers", "from",
                                         "file", "terminal", "in", "out", "txt", "header", "\"nums\"", "\"xx\"",
                                         "longname", "\"\"", "=", ",", "12", "#x#", "nosuch"};
    // Fixed for the same reason as in the test of the other statements, with the same generator.
    std::uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    int counted = 0;
    // One information file serves all rounds, as only the terminal text is looked at.
    const int inf = attachFile(tempPath("random.inx"), services::FileStatus::Replace, services::FileAction::Write);
    for (int round = 0; round < 300; ++round) {
        std::string text = "xsubset";
        // Half the statements start from a valid form, so later states are reached.
        const bool valid = round % 2 == 0;
        // This form is complete up to the location, so the random words that follow are read as
        // the location clause. A random start would hardly ever get that far.
        if (valid) text += " (by_numbers) unk is subset of reg read element numbers";
        const int n = 1 + static_cast<int>(next() % 8);
        for (int k = 0; k < n; ++k) text += " " + words[next() % words.size()];
        text += " ;";
        const auto starts = testing::putStatements({text});
        testing::startCheck(inf);
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(text.size()) - 1;
        qbsdec().rdcpos = starts[0] + 7;
        // Subsets accepted in earlier rounds are forgotten. Otherwise the table could fill up
        // during 300 rounds, and the valid beginning would be refused as a declaration made
        // before.
        tables::hsinc5().numss = 0;
        ErrMsg err;
        pqpess(run_, st, err);
        EXPECT_FALSE(err.isError()) << text << "\n" << err.text() << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << text;
        // Mistakes show only in zvok, since err has to stay clear in every round.
        counted += qbsdec().zvok ? 0 : 1;
        clearOutput();
    }
    // Guards against a test that passes because nearly everything was accepted: more than 100 of
    // the 300 statements have to be refused.
    EXPECT_GT(counted, 100);
}

}  // namespace
}  // namespace statements
