// The extra-statement compiler on Command-file text compiled against small
// tables: what the user sees (terminal and information file), the table
// changes and the bytes of the EXS file.
#include "statements/compiler.hpp"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "statements/fileparser.hpp"
#include "statements/pflgl.hpp"
#include "statements/qbsdec.hpp"
#include "statements/tests/support/commandtext.hpp"
#include "statements/transferparser.hpp"
#include "statements/units1.hpp"
#include "tables/runtables.hpp"

namespace statements {
namespace {

using services::ErrMsg;
using services::testing::Lines;

// The records of a sequential file, printable bytes as themselves and the
// others as \xHH.
Lines dump(const std::string& path)
{
    Lines out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return {"<none>"};
    for (;;) {
        unsigned char len[4];
        if (std::fread(len, 1, 4, f) != 4) break;
        const std::size_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (std::size_t(len[3]) << 24);
        std::vector<unsigned char> body(n);
        if (std::fread(body.data(), 1, n, f) != n || std::fread(len, 1, 4, f) != 4) {
            out.push_back("<cut>");
            break;
        }
        std::string line;
        for (unsigned char c : body) {
            if (c >= 32 && c < 127) {
                line += static_cast<char>(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                line += hex;
            }
        }
        out.push_back(line);
    }
    std::fclose(f);
    return out;
}

class Compiler : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        command::install();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        ASSERT_FALSE(err.isError()) << err.trimmed();
        enterTempDir();
        tables::allfl(16, err);
        tables::alltr(4, err);
        tables::allig(12, err);
        tables::allwr(2, err);
        ASSERT_TRUE(err.blank()) << err.text();
        auto& t = tables::hsinc5();
        t.numig = 0;
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        t.numfl = 3;
        t.numtr = 0;
        t.numwr = 0;
    }
    void file(std::int32_t f, const std::string& name, const std::string& type, char form)
    {
        auto& t = tables::hsinc5();
        t.fllnam(f) = services::padded(name, 20);
        t.fltyp(f) = type;
        t.flfm(f) = form;
    }
    // Compiles the statements; returns the error message.
    ErrMsg compile(const std::vector<std::string>& statements)
    {
        testing::putStatements(statements);
        ErrMsg err;
        pqpeac(run_, err);
        return err;
    }
    std::string exsPath() const
    {
        const std::string name = services::unitFile(run_.exsUnit) ? services::unitFile(run_.exsUnit)->path() : "";
        return name;
    }
    Lines exsRecords()
    {
        const std::string path = exsPath();
        services::IoStatus st;
        services::closeUnit(run_.exsUnit, true, st);
        return dump(path);
    }
    static bool anyFileWithSuffix(const std::string& suffix)
    {
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().extension() == suffix) return true;
        return false;
    }

    ExtraCompilation run_;
};

const std::string I1 = R"(\x01\x00\x00\x00)";
const std::string I2 = R"(\x02\x00\x00\x00)";

TEST_F(Compiler, WithoutExtraStatementsBothFilesAreMadeNothingWrittenAndTheInfDeleted)
{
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
    const ErrMsg err = compile({"xfile (new) out2 \"o2.har\" ;", "xtransfer \"ab\" from file in to file out2 ;",
                                "xpostsim ( begin ) ;", "xtransfer unread from file in to file out ;",
                                "xpostsim ( end ) ;"});
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    auto& t = tables::hsinc5();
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
    EXPECT_EQ(exsRecords(), (Lines{"    tr", "    ab  " + I1 + R"(\x04\x00\x00\x00)" + "n", "    tr",
                                   "     % r" + I1 + I2 + "n", "    dn"}));
}

TEST_F(Compiler, EveryErroneousStatementIsReportedBeforeTheRunStops)
{
    const ErrMsg err =
        compile({"xtransfer \"abcde\" from file nowhere to file out ;", "xfile (old, gams) g1 ;", "xpostsim ( begun ) ;"});
    EXPECT_EQ(err.trimmed(), R"(E-Errors found in "extra" statements on Command file)");
    EXPECT_TRUE(terminalHas(" Headers are limited to 4 characters.")) << terminalText();
    EXPECT_TRUE(terminalHas(" Unknown logical file."));
    EXPECT_TRUE(terminalHas(" This is only valid for a NEW file."));
    EXPECT_TRUE(terminalHas(R"( Expected "BEGIN" or "END".)"));
    EXPECT_TRUE(terminalHas("the \"extra\" QUENDIL-like statements on the Command file."));
    EXPECT_EQ(qbsdec().nsmer, 3);
    EXPECT_EQ(qbsdec().nsyer, 1);
    auto& t = tables::hsinc5();
    EXPECT_EQ(t.numtr, 0);
    EXPECT_EQ(t.numfl, 3);
    EXPECT_FALSE(anyFileWithSuffix(".inx"));
    EXPECT_TRUE(exsRecords().empty());
}

TEST_F(Compiler, ExtraStatementsInAModelThatForbidsThem)
{
    run_.extrasAllowed = false;
    const ErrMsg err = compile({"steps = 2 ;", "xfile f9 ;"});
    EXPECT_EQ(err.trimmed(), "E-Extra statements not allowed");
    EXPECT_TRUE(terminalHas(R"( Cannot have "extra" statements here.)"));
    EXPECT_EQ(tables::hsinc5().numfl, 3);
    EXPECT_FALSE(anyFileWithSuffix(".inx"));
}

TEST_F(Compiler, FilesNamedAfterTheCommandFileAreReplacedInPlace)
{
    services::zvbas1().cmdfil = services::padded(tempPath("sim.CMF"), 512);
    writeTextFile(tempPath("sim.exs"), {"old contents"});
    struct stat before {};
    ASSERT_EQ(::stat(tempPath("sim.exs").c_str(), &before), 0);
    const ErrMsg err = compile({"xtransfer unread from file in to file out ;"});
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(exsPath(), tempPath("sim.exs"));
    EXPECT_FALSE(std::filesystem::exists(tempPath("sim.inx")));
    EXPECT_EQ(exsRecords().size(), 3u);
    // The same file, cut and written again: never deleted and made anew.
    struct stat after {};
    ASSERT_EQ(::stat(tempPath("sim.exs").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// The table of statements: a row per edge case of the FILE, TRANSFER and
// POSTSIM parsers: the explanation shown, and whether the statement was
// entered.
TEST_F(Compiler, StatementTable)
{
    struct Case {
        std::string statement;
        std::string shown;     // an explanation line, "" when none
        bool entered;
    };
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
    run_.exsUnit = attachFile(tempPath("table.exs"), services::FileStatus::New, services::FileAction::Write,
                              services::FileForm::Unformatted);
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
        const std::string word = c.statement.substr(0, c.statement.find(' '));
        StatementText st;
        st.statement = 1;
        st.last = starts[0] + static_cast<std::int32_t>(c.statement.size()) - 1;
        qbsdec().rdcpos = starts[0] + static_cast<std::int32_t>(word.size());
        bool endOfText = false;
        std::int32_t row = 0;
        if (word == "xfile") {
            std::string info;
            qbsfl(endOfText, row, info, st, err);
            if (row != 0) ++files;
        } else if (word == "xtransfer") {
            pqpetr(run_, st, err);
            if (qbsdec().zvok && !err.isError()) ++transfers;
        } else {
            qbsps(endOfText, st, err);
        }
        EXPECT_FALSE(err.isError()) << err.text();
        if (!c.shown.empty()) {
            EXPECT_TRUE(terminalHas(c.shown)) << terminalText();
        }
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        EXPECT_EQ(tables::hsinc5().numfl, files);
        EXPECT_EQ(tables::hsinc5().numtr, transfers);
        services::IoStatus ios;
        services::closeUnit(inf, true, ios);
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
    const std::vector<std::string> words{"(",    ")",      ",",         "=",     "-",      "+",     "in",
                                         "out",  "txt",    "new",       "old",   "text",   "gams",  "header",
                                         "sse",  "from",   "file",      "to",    "updated", "unread", "unwritten",
                                         "\"h\"", "\"abcdef\"", "#info#", "separator", "\"tab\"", "begin", "end",
                                         "ifheaderexists", "12",    "1.5",    ".",     "$pos",   "!",     "%",
                                         "\"open",  "spreadsheet", "for_updates", "f1", "f1", "col_order"};
    const std::vector<std::string> keywords{"xfile", "xtransfer", "xpostsim"};
    std::uint32_t seed = 12345;
    int counted = 0;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> statements;
        for (int s = 0; s < 4; ++s) {
            std::string text = keywords[next() % keywords.size()];
            const int n = 1 + static_cast<int>(next() % 9);
            for (int k = 0; k < n; ++k) text += " " + words[next() % words.size()];
            statements.push_back(text + " ;");
        }
        services::resetRunContext();
        command::install();
        ErrMsg setup;
        services::zvinitRunControl("PQPROG", 41000, setup);
        tables::allfl(40, setup);
        tables::alltr(8, setup);
        tables::allig(8, setup);
        tables::allwr(2, setup);
        file(1, "IN", "old", 'h');
        file(2, "OUT", "new", 'h');
        file(3, "TXT", "new", 't');
        tables::hsinc5().numfl = 3;
        run_ = ExtraCompilation{};
        const ErrMsg err = compile(statements);
        std::string all;
        for (const auto& s : statements) all += s + "\n";
        EXPECT_TRUE(err.blank() || err.trimmed() == R"(E-Errors found in "extra" statements on Command file)")
            << all << err.text() << "\n" << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << all << terminalText();
        counted += err.isError() ? 1 : 0;
        services::IoStatus st;
        if (run_.exsOpen) services::closeUnit(run_.exsUnit, false, st);
        clearOutput();
    }
    EXPECT_GT(counted, 100);   // the statements do reach the error paths
}

}  // namespace
}  // namespace statements

#include "services/fileopen.hpp"
#include "services/units.hpp"
#include "statements/subsetparser.hpp"
#include "tables/directrecords.hpp"
#include "tables/tests/support/modelaccess_double.hpp"

namespace statements {
namespace {

// SUBSET statements against sets whose names are on the elements file.
class Subsets : public Compiler {
protected:
    void SetUp() override
    {
        Compiler::SetUp();
        ErrMsg err;
        tables::allst("p", 10, err);
        tables::allss("p", 10, err);
        ASSERT_TRUE(err.blank()) << err.text();
        int unit = 0;
        services::zvuni2("new", unit, "EL2UN ", err);
        int opened = 0;
        services::opdpfn(unit, tempPath("x.el2"), "new", "unformatted", 12, 0, 0, opened, err);
        ASSERT_EQ(opened, 1);
        units1().directWork = unit;
        set(1, "REG", 'n', 'f', {"usa", "eu", "row"});
        set(2, "SUB", 'n', 'f', {"EU", "usa"});
        set(3, "BAD", 'n', 'f', {"usa", "xx", "yy"});
        set(4, "UNK", 'n', 'u', {});
        set(5, "TIME", 'i', 'i', {});
        set(6, "T2", 'i', 'i', {});
        set(7, "PS", 'n', 'f', {"usa"});
        auto& t = tables::hsinc5();
        t.stistm(5) = services::padded("t", 6);
        t.stistm(6) = services::padded("s", 6);
        t.numss = 0;
        access_.setPostsimFlags[7] = 'y';
        run_.exsUnit = attachFile(tempPath("ss.exs"), services::FileStatus::New, services::FileAction::Write,
                                  services::FileForm::Unformatted);
    }
    void set(std::int32_t s, const std::string& name, char type, char state, const std::vector<std::string>& names)
    {
        auto& t = tables::hsinc5();
        t.numst = std::max(t.numst, s);
        t.stnm(s) = services::padded(name, 12);
        t.sttp(s) = type;
        t.stelst(s) = state;
        t.szub(s) = static_cast<std::int32_t>(names.size());
        t.elad(s) = next_;
        t.stiscn(s) = t.stiecn(s) = -1;
        t.stisin(s) = t.stiein(s) = 0;
        t.stpostsim(s) = 'n';
        ErrMsg err;
        for (const auto& n : names) tables::qbptrc(units1().directWork, next_++, services::padded(n, 12), err);
    }

    tables::testing::ModelAccessDouble access_;
    std::int32_t next_ = 1;
};

TEST_F(Subsets, StatementTable)
{
    struct Case {
        std::string statement;
        std::vector<std::string> shown;
        bool entered;
    };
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
        qbsdec().rdcpos = starts[0] + 7;
        ErrMsg err;
        pqpess(run_, st, err);
        EXPECT_FALSE(err.isError()) << err.text();
        for (const auto& line : c.shown) EXPECT_TRUE(terminalHas(line)) << terminalText();
        EXPECT_EQ(qbsdec().zvok, c.entered) << terminalText();
        if (c.entered) ++entered;
        EXPECT_EQ(tables::hsinc5().numss, entered);
        services::IoStatus ios;
        services::closeUnit(inf, true, ios);
    }
    const std::string I1 = R"(\x01\x00\x00\x00)";
    const std::string I2 = R"(\x02\x00\x00\x00)";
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
    const std::vector<std::string> statements{
        "xpostsim ( begin ) ;",   "xfile (new) out2 ;", "xsubset sub is subset of reg ;",
        "xtransfer unread from file in to file out2 ;", "xsubset reg is subset of reg ;", "xpostsim ( end ) ;",
        "xfile f3 ;",             "steps = 2 ;"};
    testing::putStatements(statements);
    tables::ExtraStatementCounts counts;
    services::Pqdebg debg;
    ErrMsg err;
    command::pqcexs(1, counts, debg, err);
    ASSERT_TRUE(err.blank()) << err.text();
    auto& t = tables::hsinc5();
    const std::int32_t ig = t.numig, fl = t.numfl, ss = t.numss, tr = t.numtr;
    services::IoStatus st;
    services::closeUnit(run_.exsUnit, true, st);
    run_ = ExtraCompilation{};
    run_.elementUnit = units1().directWork;
    pqpeac(run_, err);
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    EXPECT_EQ(t.numfl - fl, 2);
    EXPECT_EQ(t.numss - ss, 2);
    EXPECT_LE(t.numig - ig, counts.nexig);
    EXPECT_LE(t.numfl - fl, counts.nexfl);
    EXPECT_LE(t.numss - ss, counts.nexss);
    EXPECT_LE(t.numtr - tr, counts.nextr);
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
    const std::vector<std::string> words{"(", ")", "by_numbers", "by_elements", "reg", "sub", "bad", "unk", "time",
                                         "t2", "ps", "is", "subset", "of", "read", "element", "numbers", "from",
                                         "file", "terminal", "in", "out", "txt", "header", "\"nums\"", "\"xx\"",
                                         "longname", "\"\"", "=", ",", "12", "#x#", "nosuch"};
    std::uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffffff;
    };
    int counted = 0;
    const int inf = attachFile(tempPath("random.inx"), services::FileStatus::Replace, services::FileAction::Write);
    for (int round = 0; round < 300; ++round) {
        std::string text = "xsubset";
        // Half the statements start from a valid form, so later states are reached.
        const bool valid = round % 2 == 0;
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
        tables::hsinc5().numss = 0;
        ErrMsg err;
        pqpess(run_, st, err);
        EXPECT_FALSE(err.isError()) << text << "\n" << err.text() << terminalText();
        EXPECT_FALSE(terminalHas("internal program error")) << text;
        counted += qbsdec().zvok ? 0 : 1;
        clearOutput();
    }
    EXPECT_GT(counted, 100);
}

}  // namespace
}  // namespace statements
