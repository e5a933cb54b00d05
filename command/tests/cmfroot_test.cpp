/*
 * Checks how the root of a Command file name is found and put in place of "<cmf>" in other file
 * names. pqcmrt2 takes the root from a given name, pqcmrt from the run's own cmdfil, and zvreps
 * rebuilds a blank-padded name in place with a root it is handed. The last test joins these steps
 * through install() and the file name services.
 */
#include <string>

#include <gtest/gtest.h>

#include "command/cmfroot.hpp"
#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "command/tests/support/cmf_fixture.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::padded;
using services::trimmed;

using CmfRoot = testing::CmfFixture;

TEST_F(CmfRoot, RootOfTheCommandFileName)
{
    struct Case {
        std::string name;
        int isCmf;
        std::string root;
    };
    const Case cases[] = {
        {"/sim/base.CMF", 1, "/sim/base"}, {"base.cmf", 1, "base"}, {"base.cmfx", 0, ""},
        {"base", 0, ""},                   {".cmf", 0, ""},         {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrMsg err;
        // Starting values that no case expects show that the outputs are set even when the name
        // has no root. A bare ".cmf" counts as having none.
        int isCmf = 7;
        int length = 7;
        std::string root(512, 'x');
        pqcmrt2(padded(c.name, 512), isCmf, root, length, err);
        EXPECT_OK(err);
        EXPECT_EQ(isCmf, c.isCmf);
        EXPECT_EQ(length, static_cast<int>(c.root.size()));
        EXPECT_EQ(root, padded(c.root, 512));
    }
}

TEST_F(CmfRoot, RootFromTheRunsCommandFileAndBufferTooShort)
{
    services::assign(services::zvbas1().cmdfil, "runs/run1.cmf");
    ErrMsg err;
    int isCmf = 0, length = 0;
    std::string root(20, ' ');
    pqcmrt(isCmf, root, length, err);
    EXPECT_EQ(trimmed(root), "runs/run1");
    // The root "runs/run1" needs nine characters, so a buffer of four must be refused.
    std::string tiny(4, ' ');
    pqcmrt(isCmf, tiny, length, err);
    EXPECT_EQ(err.trimmed(), "E-CMROOT not long enough");
}

std::string replaced(std::string name, int allowed, ErrMsg& err, std::size_t width = 512)
{
    std::string n = padded(name, width);
    zvreps("cmf", allowed, "run1", n, err);
    return trimmed(n);
}

TEST_F(CmfRoot, ReplacementOfCmf)
{
    struct Case {
        std::string name;
        std::string result;
    };
    // Case does not matter inside the brackets, each occurrence is replaced, and quotes round a
    // rebuilt name are dropped. An unclosed or different bracket word is left alone.
    const Case cases[] = {
        {"<cmf>.sl4", "run1.sl4"},
        {"out/<CMF>-upd.har", "out/run1-upd.har"},
        {"<cmf>/<Cmf>.har", "run1/run1.har"},
        {R"("my <cmf>.har")", "my run1.har"},
        {"a<cm>.har", "a<cm>.har"},
        {"a<cmf", "a<cmf"},
        {"a<xyz>b.har", "a<xyz>b.har"},
        {"plain.har", "plain.har"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        EXPECT_EQ(replaced(c.name, 1, err), c.result) << c.name;
        EXPECT_OK(err);
    }
}

TEST_F(CmfRoot, ReplacementRefusedWithoutACmfName)
{
    ErrMsg err;
    // The refusal depends on the name: without "<cmf>" in it, a run that may not replace still
    // passes.
    EXPECT_EQ(replaced("plain.har", 0, err), "plain.har");
    EXPECT_OK(err);
    replaced("<cmf>.sl4", 0, err);
    EXPECT_EQ(err.trimmed(), "E-<cmf> replacement not allowed here");
    EXPECT_TRUE(terminalHas(R"(%% You are not allowed to use "<cmf>" as a replacement string in your)"));
    EXPECT_TRUE(terminalHas(R"(Command file since its name does not end with ".cmf")"));

    // The explanation about ".cmf" belongs to the word cmf; another word gets the general message.
    ErrMsg other;
    std::string name = padded("<abc>.x", 20);
    zvreps("abc", 0, "r", name, other);
    EXPECT_EQ(other.trimmed(), "E-REPOK is false");
}

TEST_F(CmfRoot, RebuiltNameLongerThanItsBufferIsRefusedNotCut)
{
    ErrMsg err;
    std::string n = padded("<cmf>/<cmf>/x.har", 20);   // run1/run1/x.har fits
    zvreps("cmf", 1, "run1", n, err);
    EXPECT_EQ(trimmed(n), "run1/run1/x.har");
    std::string m = padded("<cmf>/<cmf>/x.har", 20);
    // Two roots of 11 characters and the 7 of "/" and "/x.har" make 29, too many for 20, whereas
    // run1 gives 15.
    zvreps("cmf", 1, "longer-root", m, err);
    EXPECT_EQ(err.trimmed(), "E-File name too long after replacement");
    EXPECT_EQ(trimmed(m), "<cmf>/<cmf>/x.har");   // left as it was
}

TEST_F(CmfRoot, FileNameServicesUseTheInstalledReplacement)
{
    install();
    services::assign(services::zvbas1().cmdfil, "base.cmf");
    ErrMsg err;
    std::string name = padded("<cmf>-out.sl4", 512);
    services::pqecmf(name, err);
    EXPECT_OK(err);
    EXPECT_EQ(trimmed(name), "base-out.sl4");

    services::assign(services::zvbas1().cmdfil, "base.txt");
    name = padded("<cmf>-out.sl4", 512);
    services::pqecmf(name, err);
    EXPECT_EQ(err.trimmed(), "E-<cmf> replacement not allowed here");
    // The installed services are global state, so they are taken out again before other tests run.
    services::setCommandFileServices({});
}

}  // namespace
}  // namespace command
