// The command-line option words of the model programs, with the words a
// data program takes differently.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "blocks/mslave.hpp"
#include "driver/options.hpp"
#include "services/core/context.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace driver {
namespace {

using services::ErrMsg;
using Words = std::vector<std::string>;

// Each test runs word lists through readOptionWords, which fills the two members below. Both
// persist from one read to the next within a test, so a test that reads more than once has to
// reset settings itself.
class OptionWords : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
    }
    // The error is new on every call, and the defaults stand for the commonest case: "-cmf"
    // present, in a data program.
    ErrMsg read(const Words& words, bool cmf = true, ProgramKind kind = ProgramKind::data)
    {
        ErrMsg err;
        readOptionWords(words, cmf, kind, settings, left, err);
        return err;
    }
    OptionSettings settings;
    Words left;
};

TEST_F(OptionWords, EdgeCases)
{
    struct Case {
        Words words;
        bool cmf;
        std::string message;    // "" for accepted
        std::string printed;    // a terminal line that must appear ("" none)
    };
    // The rows come in groups around a limit. For "-deb=", 400 is accepted while 0 and 401 are
    // refused, so the range is 1 to 400; "-csiflud=" takes two integers, neither one nor three.
    // Capitals pass in "-SI=" but not in "-SHM", although "-shm" is accepted. The servant rows
    // have no "-cmf" and still reach their own messages.
    const std::vector<Case> cases = {
        {{}, false, "", ""},
        {{"-shm"}, false, R"(E-Options on command line allowed only if also have "-cmf")", ""},
        {{"-SI=5"}, true, "", ""},
        {{"-SHM"}, true, "E-Unexpected option on command line: SHM", ""},
        {{"-si"}, true, "E-si string not a positive integer", ""},
        {{"-si=x"}, true, "E-si string not a positive integer", ""},
        {{"-deb=400"}, true, "", "[DEBG(400) set (from command line)]"},
        {{"-deb=0"}, true, R"(E-"-deb=" value out of range)", ""},
        {{"-deb=401"}, true, R"(E-"-deb=" value out of range)", ""},
        {{"-csiflud=1,2,3"}, true, R"(E-Expect two integers after "-csiflud=")", ""},
        {{"-csiflud=1"}, true, R"(E-Expect two integers after "-csiflud=")", ""},
        {{"-csiflud=1,2"}, true, "", "[CSIFLUD set to KSINT=1, KMSTSL=2 (command line)]"},
        {{"-csifludexsi=3"}, true, "", "[CSIFLUDEXSI set to 3 (command line)]"},
        {{"-aaflsi=3", "-aaflsia=3", "-aafllast", "-likeserv1", "-likeserv2"}, true, "", ""},
        {{"-aaflsix=3"}, true, "E-Unexpected AAFLSI word:aaflsix", ""},
        {{"-aaflsi=x"}, true, "E-aaflsi string not a positive integer", ""},
        {{"-servant4=dir"}, false, "E-Unexpected -servantx on command line", ""},
        {{"-SERVANT1"}, false, R"(E-Expect "=" after -servantx on command line)", ""},
        {{"-cmf2"}, true, "E-Unexpected option on command line: cmf2", ""},
        {{"word"}, true, "E-Found unknown options on command line", ""},
        {{"-ap=0.5"}, true, "", ""},
        {{"-ap=abc"}, true, "E-ap string not a positive integer", ""},
        {{"-af=x"}, true, "E-af string not a positive integer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words.front());
        // Without the reset, a switch set by one row would still be on in the next.
        settings = {};
        // Emptying the output makes sure that a printed line found below comes from this row.
        clearOutput();
        const ErrMsg err = read(c.words, c.cmf);
        if (c.message.empty()) {
            EXPECT_OK(err);
        } else {
            EXPECT_EQ(err.trimmed(), c.message);
        }
        if (!c.printed.empty()) {
            EXPECT_TRUE(terminalHas(c.printed)) << terminalText();
        }
        // An empty command line needs no "-cmf" and must print nothing at all.
        if (c.words.empty()) {
            EXPECT_TRUE(terminal().empty());
        }
    }
}

TEST_F(OptionWords, ValuesReachTheirSettings)
{
    // All the words go through a single read, so this also shows that they do not disturb one
    // another.
    ASSERT_OK(read({"-SI=5", "-meth=EULERXX", "-shm", "-ap=0.25", "-ac=0123456789AB", "-deb=7", "-tr", "-serv2"}));
    EXPECT_TRUE(settings.si);
    EXPECT_EQ(settings.siValue, 5);
    // Only the first six characters are kept, with their case: the seven of EULERXX become EULERX.
    EXPECT_EQ(settings.methValue, "EULERX");
    EXPECT_TRUE(settings.shm);
    EXPECT_FLOAT_EQ(settings.apValue, 0.25f);
    // Cut to ten characters, so the final A and B are dropped.
    EXPECT_EQ(settings.acValue, "0123456789");
    // The debug switch is set in the run's own table, at the index given by the word, and not in
    // settings.
    EXPECT_EQ(services::pqdebg()(7), 1);
    EXPECT_TRUE(settings.tr);
    EXPECT_TRUE(settings.serv2);
}

// The words a data program only prints or ignores change settings in a
// simulating program: the difference is the kind, not another reader.
TEST_F(OptionWords, DataProgramLeavesInertWordsUnset)
{
    const Words words = {"-csiflud=1,2", "-csifludexsi=3", "-aaflsia=4", "-aafllast", "-likeserv1", "-likeserv2"};
    ASSERT_OK(read(words, true, ProgramKind::data));
    // One switch set by mistake is enough to fail this, since the six are joined by "or".
    EXPECT_FALSE(settings.csiflud || settings.csifludexsi || settings.aaflsi || settings.aafllast ||
                 settings.likeserv1 || settings.likeserv2);
    // Starting afresh means that whatever is set below comes from the second read.
    settings = {};
    ASSERT_OK(read(words, true, ProgramKind::simulating));
    EXPECT_TRUE(settings.csiflud && settings.csifludexsi && settings.aaflsi && settings.aafllast &&
                settings.likeserv1 && settings.likeserv2);
    EXPECT_EQ(settings.csifludKmstsl, 2);
    // The word with the final "a" turns on both aaflsi and aaflsiAll, and its number goes to the
    // same aaflsiValue.
    EXPECT_TRUE(settings.aaflsiAll);
    EXPECT_EQ(settings.aaflsiValue, 4);
}

TEST_F(OptionWords, ServantWordStartsTheServantAndKeepsItsRedirection)
{
    // The servant directories are relative names, so the test first moves to a directory of its
    // own.
    enterTempDir();
    ASSERT_EQ(::mkdir("s2", 0700), 0);
    // Accepted without "-cmf" because the first word is a servant word; the
    // servant announces itself at once with its Running file.
    ASSERT_OK(read({"-Servant2=s2", "2>", "errors.txt"}, false));
    EXPECT_EQ(settings.servant, 2);
    EXPECT_EQ(settings.servantWorkDir, "s2");
    // The servant's number goes to the shared block as well as to settings.
    EXPECT_EQ(blocks::mslave().isslave, 1);
    EXPECT_EQ(blocks::mslave().thisslavekmstsl, 2);
    EXPECT_TRUE(std::filesystem::is_regular_file("s2/servant-running.ms0"));
    // The redirection and its file name stay behind in their order, without an error.
    EXPECT_EQ(left, (Words{"2>", "errors.txt"}));
    // Anything else left over is refused, servant or not.
    ASSERT_EQ(::mkdir("d", 0700), 0);
    // The directory d exists, so the refusal comes from the words "3>" and "x" and not from a
    // missing directory.
    EXPECT_EQ(read({"-servant1=d", "3>", "x"}, false).trimmed(), "E-Found unknown options on command line");
}

}  // namespace
}  // namespace driver
