// The data files of read and write statements: the actual-name check and
// the switch of the file attached to a data-file channel.
#include "harray/statementfiles.hpp"

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace harray {
namespace {

using services::ErrMsg;

// Every test starts with a run under way, file tables for three logical files and a unit number in
// channel_ that no file is attached to yet. The run has to be started before allfl and zvunit.
class StatementFiles : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        tables::allfl(3, err);
        ASSERT_TRUE(err.blank());
        services::zvunit("new", channel_, err);
        ASSERT_TRUE(err.blank());
    }
    // A text file with one line, named as actual name k of file lf.
    std::string textFile(std::int32_t lf, std::int32_t k, const std::string& line)
    {
        // Both numbers go into the file name, so each pair of logical file and version has a file
        // of its own. Refusals builds the name f1_1.txt by hand and depends on this pattern.
        const std::string p = tempPath("f" + std::to_string(lf) + "_" + std::to_string(k) + ".txt");
        writeTextFile(p, {line});
        services::assign(tables::hsinc5().afn(lf, k), p);
        return p;
    }
    int channel_ = 0;
};

TEST_F(StatementFiles, ActualNameChecks)
{
    struct Case {
        std::int32_t lf, k;
        const char* message;
    };
    // Only the pair (2,1) is given a name. That makes (2,3) a pair within range that fails for its
    // blank name alone, while 0 and 10 fail as versions and 0 and 4 as logical files, of which
    // there are three.
    services::assign(tables::hsinc5().afn(2, 1), "data.har");
    const Case cases[] = {
        {2, 1, ""},
        {2, 10, "E-ARG2 problem"},   // before any name is looked at
        {2, 0, "E-ARG2 problem"},
        {0, 1, "E-ARG1 problem"},
        {4, 1, "E-ARG1 problem"},
        {2, 3, "E-AFN problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lf) + "," + std::to_string(c.k));
        clearOutput();
        ErrMsg err;
        pqcfn(c.lf, c.k, err);
        EXPECT_EQ(err.trimmed(), c.message);
        if (*c.message != '\0') {
            EXPECT_TRUE(terminalHas("PQCFN"));
            EXPECT_TRUE(services::zvbas1().zvinternalerroroccurred);
        }
    }
    // The output is cleared at the start of each case, so what is left here was said by the last
    // one. The pair (2,3) must therefore stay at the end of the table.
    EXPECT_TRUE(terminalHas("[AFN(2,3) is blank.]")) << terminalText();
}

// The variables attached and version carry the state from one pqcofl call to the next: each call
// reads from them which file is on the channel and leaves the new pair in them. They start at 0,
// for nothing attached.
TEST_F(StatementFiles, SwitchingFilesMarksBothPairs)
{
    auto& t = tables::hsinc5();
    textFile(1, 1, "first");
    textFile(2, 3, "second");
    std::int32_t attached = 0;
    std::int32_t version = 0;
    ErrMsg err;
    pqcofl(t.afn(1, 1), channel_, attached, version, ' ', 'r', 't', 1, 1, 0, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(t.afs(1, 1), 'r');

    // To another logical file at another version: the detached file keeps
    // its own letter at its own version.
    pqcofl(t.afn(2, 3), channel_, attached, version, ' ', 'r', 't', 2, 3, 0, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(attached, 2);
    EXPECT_EQ(version, 3);
    // Two files and two versions give four pairs to check. The detached (1,1) goes from 'r' to
    // 'k', the newly attached (2,3) gets 'r', and the crossed pairs (1,3) and (2,1), which were
    // not opened, get 'n'.
    EXPECT_EQ(t.afs(1, 1), 'k');
    EXPECT_EQ(t.afs(1, 3), 'n');
    EXPECT_EQ(t.afs(2, 3), 'r');
    EXPECT_EQ(t.afs(2, 1), 'n');

    // The file already attached is still closed and opened again.
    pqcofl(t.afn(2, 3), channel_, attached, version, ' ', 'r', 't', 2, 3, 0, err);
    ASSERT_TRUE(err.blank());
    EXPECT_EQ(t.afs(2, 3), 'r');
    std::string line;
    services::IoStatus st;
    ASSERT_NE(services::unitFile(channel_), nullptr);
    // Reading a line shows more than the letters in the table do: the channel is really connected
    // to the file of (2,3) and stands at its first line.
    EXPECT_TRUE(services::unitFile(channel_)->readLine(line, st));
    EXPECT_EQ(line, "second");
}

TEST_F(StatementFiles, AWriteAppends)
{
    auto& t = tables::hsinc5();
    const std::string p = textFile(3, 1, "kept");
    std::int32_t attached = 0;
    std::int32_t version = 0;
    ErrMsg err;
    pqcofl(t.afn(3, 1), channel_, attached, version, ' ', 'w', 't', 3, 1, 0, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_EQ(t.afs(3, 1), 'w');
    services::IoStatus st;
    EXPECT_TRUE(services::unitFile(channel_)->writeLine("added", st));
    // The pair on the channel is (3,1) already, so the same file is opened a second time for
    // writing. The line "added" has to survive this as "kept" survived the first opening.
    pqcofl(t.afn(3, 1), channel_, attached, version, 't', 'w', 't', 3, 1, 0, err);
    ASSERT_TRUE(err.blank()) << err.trimmed();
    EXPECT_TRUE(services::unitFile(channel_)->writeLine("again", st));
    (void)services::closeUnit(channel_, true, st);
    // The unit is closed before the file is read by its name, so that all three lines have reached
    // it.
    EXPECT_EQ(readTextFile(p), (services::testing::Lines{"kept", "added", "again"}));
}

TEST_F(StatementFiles, Refusals)
{
    auto& t = tables::hsinc5();
    textFile(1, 1, "x");
    services::assign(t.afn(2, 1), tempPath("missing.txt"));
    struct Case {
        char action, form;
        std::int32_t lf, recl;
        const char* message;
        bool internal;
    };
    // The first three cases use logical file 1, whose file exists, so that the bad action, form or
    // record length is the one thing that can fail; these count as internal errors. The last has
    // good arguments and a file that is not there, which is an ordinary error.
    const Case cases[] = {
        {'x', 't', 1, 0, "E-Unexpected type", true},
        {'r', 'g', 1, 0, "E-Unexpected form", true},
        {'r', 't', 1, 80, "E-Expect RECL=0", true},
        {'r', 't', 2, 0, "E-New file not opened", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The last case expects the internal error flag to be off after three cases that turn it
        // on, so each case gets a new run context. The tables and the two names have to be set up
        // again with it.
        services::resetRunContext();
        startRun();
        ErrMsg err;
        tables::allfl(3, err);
        services::assign(tables::hsinc5().afn(1, 1), tempPath("f1_1.txt"));
        services::assign(tables::hsinc5().afn(2, 1), tempPath("missing.txt"));
        std::int32_t attached = 0;
        std::int32_t version = 0;
        pqcofl(tables::hsinc5().afn(c.lf, 1), channel_, attached, version, ' ', c.action, c.form, c.lf, 1, c.recl,
               err);
        EXPECT_EQ(err.trimmed(), c.message);
        EXPECT_EQ(services::zvbas1().zvinternalerroroccurred, c.internal);
        EXPECT_EQ(attached, 0);
    }
}

}  // namespace
}  // namespace harray
