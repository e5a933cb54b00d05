#include <gtest/gtest.h>

#include "services/cmdline.hpp"
#include "services/core/context.hpp"
#include "services/fsys.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

using testing::RunFixture;

class CommandLine : public RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        // The temporary log is open at this point of a start.
        const int log = attachFile(tempPath("zvxx1.log"), FileStatus::Replace, FileAction::Write);
        zvslog(1, log, "b", err);
    }
    ErrMsg parse(std::vector<std::string> args, std::string_view kind = "PQPROG")
    {
        setProgramArguments(std::move(args));
        ErrMsg err;
        zvpcml(kind, err);
        return err;
    }
    static std::string t(const std::string& s) { return trimmed(s); }
};

TEST_F(CommandLine, KeysAndOtherWords)
{
    ErrMsg err = parse({"-CMF", "Sim.cmf", "-log", "run.log", "-nosim", "-si=2"});
    ASSERT_TRUE(err.blank()) << err.trimmed();
    const Zvbas1& b = zvbas1();
    EXPECT_TRUE(b.cmfcml);
    EXPECT_EQ(t(b.cmdfil), "Sim.cmf");   // names keep their case
    EXPECT_TRUE(b.logcml);
    EXPECT_EQ(t(b.logfil), "run.log");
    ASSERT_EQ(b.pgnumotherwordscommandline, 2);
    EXPECT_EQ(t(b.pgotherwordscommandline[0]), "-nosim");
    EXPECT_EQ(zvrun().flag(8), 'n');
}

TEST_F(CommandLine, WordThatOnlyBeginsLikeAKeyIsAnOtherWord)
{
    ErrMsg err = parse({"-logfile", "x.log"});
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_FALSE(zvbas1().logcml);
    EXPECT_EQ(zvbas1().pgnumotherwordscommandline, 2);
}

TEST_F(CommandLine, DerivedLogNames)
{
    ErrMsg err = parse({"-sti", "dir.v2/answers.sti", "-log", "%STI"});
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(t(zvbas1().logfil), "dir.v2/answers.log");

    err = parse({"-cmf", "sim", "-lon", "#cmf.txt"});
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(t(zvbas1().logfil), "sim.txt");   // a name without "." gets the suffix
}

TEST_F(CommandLine, SilentLogOnly)
{
    ErrMsg err = parse({"-los", "quiet.log"});
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(zvrun().flag(8), 's');
    EXPECT_EQ(zvrun().flag(19), 'l');
    EXPECT_TRUE(zvbas1().loncml);
}

TEST_F(CommandLine, QuotedNames)
{
    // An argument that holds a blank or a tab is one name, as given.
    for (const std::string& name : {std::string("my sim.cmf"), std::string("my\tsim.cmf"), std::string("a\t b.cmf")}) {
        SCOPED_TRACE(name);
        ErrMsg err = parse({"-cmf", name, "-log", "run\t1.log"});
        ASSERT_TRUE(err.blank()) << err.trimmed();
        EXPECT_EQ(t(zvbas1().cmdfil), name);
        EXPECT_EQ(t(zvbas1().logfil), "run\t1.log");
        EXPECT_EQ(zvbas1().pgnumotherwordscommandline, 0);
    }
}

TEST_F(CommandLine, Errors)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {{"-sti"}, "E-File name missing on command line", "Expected a file name to follow '-sti' on the command line."},
        {{"-sti", "a", "-sti", "b"}, "E-Repeated key on command line", R"("-sti" appears twice on the command line.)"},
        {{"-sti", "a", "-cmf", "b"}, "E-sti and cmf both on command line", R"(Both "-sti" and "-cmf" appear)"},
        {{"-los", "a", "-log", "b"}, "E-log and lon both on command line", R"(Both "-log" and "-lon" appear)"},
        {{"-log", "%sti", "-sti", "a.sti"}, R"(E-Need "-sti" first)", R"("-log %sti" can only appear after "-sti" part of the command line.)"},
        {{"-in=data.har"}, "E-No -in=<filename> allowed on the Command line here", "Found -in=data.har on the Command line"},
        {{"-out=x"}, "E-No -out=<filename> allowed on the Command line here", "Found -out=x on the Command line"},
        // A name with a blank comes quoted whole ("-in=a b"): still an input name.
        {{"-in=a b"}, "E-No -in=<filename> allowed on the Command line here", "Found -in=a b on the Command line"},
        {{"-OUT=x y"}, "E-No -out=<filename> allowed on the Command line here", "Found -OUT=x y on the Command line"},
        // An unmatched quote does not end the line quietly.
        {{"-cmf", "a.cmf", "\"abc", "-nosim"}, "E-No matching quote on command line", "No matching quote for quote in position"},
    };
    for (const Case& c : cases) {
        SetUp();
        clearOutput();
        ErrMsg err = parse(c.args);
        EXPECT_EQ(err.trimmed(), c.message) << c.args[0];
        EXPECT_TRUE(terminalHas(c.shown)) << c.args[0] << "\n" << terminalText();
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVPCML)"));
    }
}

TEST_F(CommandLine, CmfOnlyForSomePrograms)
{
    ErrMsg err = parse({"-cmf", "a.cmf"}, "OTHERP");
    EXPECT_EQ(err.trimmed(), R"(E-"-cmf" not allowed here on command line)");
}

TEST_F(CommandLine, AtMostFifteenOtherWords)
{
    std::vector<std::string> words;
    for (int i = 1; i <= 15; ++i) words.push_back("w" + std::to_string(i));
    ErrMsg err = parse(words);
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(zvbas1().pgnumotherwordscommandline, 15);
    SetUp();
    words.push_back("w16");
    err = parse(words);
    EXPECT_EQ(err.trimmed(), "E-Too many extra words on the Command line");
}

TEST_F(CommandLine, EmptyLineOnlySetsTheSilentFlag)
{
    ErrMsg err = parse({});
    EXPECT_TRUE(err.blank());
    EXPECT_EQ(zvrun().flag(8), 'n');
    EXPECT_FALSE(zvbas1().cmfcml);
}

TEST_F(CommandLine, InWordWithQuotedBlanksNeedsItsClosingQuote)
{
    zvbas1().pgmaxallowedinfiles = 1;
    ErrMsg err = parse({"-in=\"my", "data.har\""});
    EXPECT_TRUE(err.blank()) << err.trimmed();
    ASSERT_EQ(zvbas1().pgnuminfiles, 1);
    EXPECT_EQ(t(zvbas1().pginfiles[0]), "my data.har");
    SetUp();
    zvbas1().pgmaxallowedinfiles = 1;
    err = parse({"-in=\"my", "data.har"});
    EXPECT_EQ(err.trimmed(), "E-Did not find matching \" after -in=\"my");
    // The shell took the quotes away: the argument holds the blank.
    SetUp();
    zvbas1().pgmaxallowedinfiles = 1;
    err = parse({"-in=my data.har"});
    EXPECT_TRUE(err.blank()) << err.trimmed();
    ASSERT_EQ(zvbas1().pgnuminfiles, 1);
    EXPECT_EQ(t(zvbas1().pginfiles[0]), "my data.har");
    EXPECT_EQ(zvbas1().pgnumotherwordscommandline, 0);
}

}  // namespace
}  // namespace services
