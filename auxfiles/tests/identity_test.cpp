// The program identity text: the documented examples and the shortening
// branches, and file names that are printed as data, never as formats.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/identity.hpp"
#include "blocks/pqbas1.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace {

using namespace auxfiles;
using services::ErrMsg;
namespace hat = harray::testing;

const std::string kKorvane = "<korvane 20-MAY-2014 (a QUENDIL-generated program)>";

class IdentityTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("korvane", 1, err);
        services::zvseha("on", err);
        clearOutput();
    }
    std::string identity(const std::string& text, const std::string& zqd, const std::string& sti, ErrMsg& err)
    {
        const std::string path = tempPath("m.axt");
        int u = hat::openUnit(path, true);
        const std::vector<std::string> names{services::padded(zqd, 256), services::padded(sti, 256)};
        harray::putcv(u, "TSFN", names, 256, 1, 2, 256, "files", err);
        hat::closeUnit(u);
        u = hat::openUnit(path, false);
        std::string out(70, '?');
        pqipnv("pq", services::padded(text, 70), u, out, err);
        hat::closeUnit(u);
        return services::trimmed(out);
    }
};

TEST_F(IdentityTest, Examples)
{
    const std::string long61(61, 'P');
    struct Case {
        std::string text, zqd, sti, identity;
    };
    const std::vector<Case> cases = {
        {kKorvane, R"(C:\models\korvane.zqd)", "", "<korvane 20-MAY-2014> [korvane.zqd]"},
        {kKorvane, R"(C:\models\korvane.zqd)", R"(C:\models\sim.sti)", "<korvane 20-MAY-2014> [korvane.zqd,sim.sti]"},
        {"<korvane 20-MAY-2014>", "/home/m/korvane.zqd", "", "<korvane 20-MAY-2014> [korvane.zqd]"},
        // An STI name whose short name is blank counts as no STI file.
        {"<korvane 20-MAY-2014>", "/home/m/korvane.zqd", "/home/m/", "<korvane 20-MAY-2014> [korvane.zqd]"},
        {"(a QUENDIL-generated program)>", "k.zqd", "", "> [k.zqd]"},
        {long61, "/m/averyveryverylongmodelname.zqd", "", long61},
        // Model name and ",<sti>]" do not fit: the model name is shortened
        // to 61 - lp places.
        {std::string(40, 'P'), "/m/model-name-of-twenty.zqd", "/m/stored-input-file-name.sti",
         std::string(40, 'P') + " [model-name-of-t...zqd,<sti>]"},
        // The STI name alone does not fit and fewer than 10 places are left.
        {std::string(40, 'P'), "/m/abcdefghijklmn.zqd", "/m/stored-input.sti",
         std::string(40, 'P') + " [abcdefghijklmn.zqd,<sti>]"},
        // The STI name is shortened by its suffix to exactly 70 characters.
        {std::string(30, 'P'), "/m/model.zqd", "/m/a-rather-long-stored-input-name-here.sti",
         std::string(30, 'P') + " [model.zqd,a-rather-long-stored-...sti]"},
        // Without STI the model name is shortened to 67 - lp places.
        {std::string(50, 'P'), "/m/a-very-long-model-description-name.zqd", "",
         std::string(50, 'P') + " [a-very-long...zqd]"},
    };
    for (const auto& c : cases) {
        ErrMsg err;
        const std::string got = identity(c.text, c.zqd, c.sti, err);
        ASSERT_FALSE(err.isError()) << c.text << " " << err.text();
        EXPECT_EQ(got, c.identity) << c.text;
        EXPECT_LE(got.size(), 70u);
        EXPECT_EQ(services::trimmed(blocks::pqbas1().zqdfilename), c.zqd);
    }
    // The echo setting is back.
    ErrMsg err;
    std::string echo(5, ' ');
    services::zveha(echo, err);
    EXPECT_EQ(echo, "on   ");
}

TEST_F(IdentityTest, FileNamesArePrintedAsTheyAre)
{
    ErrMsg err;
    identity(kKorvane, R"(C:\models\new%t%i.zqd)", "", err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_TRUE(terminalHas(R"(C:\models\new%t%i.zqd)")) << terminalText();
    EXPECT_TRUE(terminalHas("[No QUENDIL STI file used when QUENDIL was run.]"));
}

TEST_F(IdentityTest, MonthsAndInterpreterTexts)
{
    struct Case {
        std::string word, month;
        std::int32_t flag;
    };
    for (const Case& c : {Case{"Sept", "Sep", 1}, Case{"MAY", "May", 1}, Case{"Mayday", "May", 1}, Case{"Ju", "Ju ", 0},
                          Case{"xyz", "xyz", 0}}) {
        ErrMsg err;
        std::string month(3, '?');
        std::int32_t flag = -1;
        ssmnth(c.word, flag, month, err);
        EXPECT_EQ(month, c.month) << c.word;
        EXPECT_EQ(flag, c.flag) << c.word;
    }
    ErrMsg err;
    std::string out(70, ' ');
    abtpnv("hs", "<HESKET Version 11.0 May 2011>", out, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(services::trimmed(out), "<HESKET v11.0 May 2011>");
    abtpnv("xq", "text", out, err);
    EXPECT_EQ(std::string(services::trimmedView(err.text())), "E-Unexpected CALLER: xq");
}

}  // namespace
