// Which Auxiliary files a program opens: the naming rules in their order,
// each on files made by the test builder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auxfiles/auxopen.hpp"
#include "auxfiles/tests/support/auxbuilder.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqun1.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"

namespace {

using services::ErrMsg;
namespace axt = auxfiles::testing;

// Checks which pair of Auxiliary files pqoaxf opens by giving each pair a mark. makePair writes
// the pair's base name into its Table file, and openedTable reads it back from whatever unit
// pqoaxf left in pqun1. Those units outlive a test, so closeAux runs after each case and again in
// TearDown.
class AuxOpenTest : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        ErrMsg err;
        services::zvseha("off", err);
        services::zvsefo(0);
    }
    void TearDown() override
    {
        closeAux();
        CmfFixture::TearDown();
    }
    static void closeAux()
    {
        for (int w : {blocks::un1::kAuxStatement, blocks::un1::kAuxTable}) {
            const int u = blocks::pqun1()(w);
            // Unit numbers start at 51, so unit 53 is entry 2 of units; 0 means no unit was
            // opened.
            if (u != 0 && services::zvbas1().units[static_cast<std::size_t>(u - 51)].file)
                harray::testing::closeUnit(u);
            // Cleared so that a second call, as TearDown makes after the last case, finds nothing
            // to close.
            blocks::pqun1()(w) = 0;
        }
    }
    // A pair under base, its Table file telling which it is.
    void makePair(const std::string& base)
    {
        std::filesystem::create_directories(std::filesystem::path(tempPath(base)).parent_path());
        int u = harray::testing::openUnit(tempPath(base + ".axs"), true, false);
        ErrMsg err;
        axt::writeStatementHead(u, {}, err);
        harray::testing::closeUnit(u);
        u = harray::testing::openUnit(tempPath(base + ".axt"), true);
        axt::TableIdentityLayout layout;
        layout.creation = base;
        axt::writeTableIdentity(u, layout, err);
        harray::testing::closeUnit(u);
        ASSERT_FALSE(err.isError()) << err.text();
    }
    // The base name of the Table file opened.
    std::string openedTable()
    {
        std::vector<std::string> v{std::string(40, ' ')};
        std::string longName(70, ' ');
        ErrMsg err;
        harray::getcvc(blocks::pqun1()(blocks::un1::kAuxTable), "DTXT", v, 40, 1, 1, 40, longName, err);
        // No pair is called "?", so a failed read shows up as a wrong name in the comparison.
        return err.isError() ? "?" : services::trimmed(v[0]);
    }
};

TEST_F(AuxOpenTest, NamingRulesInOrder)
{
    struct Case {
        std::string what;
        bool servant, pathKnown;
        std::vector<std::string> cmf;   // empty: no Command file
        std::string opened;
    };
    // The first rows leave the sources of lower rank in place, so the result shows which one wins.
    // In the third, <cmf> stands for the Command file name without its suffix: sim1.cmf gives
    // sim1-aux.
    const std::vector<Case> cases = {
        {"servant wins over all", true, true, {"auxiliary files = other ;"}, "slave/servant-xs"},
        {"program path", false, true, {"auxiliary files = other ;"}, "bin/korvane"},
        {"Command file with <cmf>", false, false, {"auxiliary files = <cmf>-aux ;"}, "sim1-aux"},
        {"Command file without the statement", false, false, {"method = euler ;"}, "compiled"},
        {"no Command file", false, false, {}, "compiled"},
    };
    // The pair "other" is never expected: it is there so that a Command file preferred out of turn
    // would show by name.
    for (const std::string base : {"slave/servant-xs", "bin/korvane", "sim1-aux", "compiled", "other"})
        makePair(base);
    // A servant has separate names for its two files, ending in xs and xt. The copy still carries
    // the mark slave/servant-xs, which is what the first case expects.
    std::filesystem::copy_file(tempPath("slave/servant-xs.axt"), tempPath("slave/servant-xt.axt"));
    for (const auto& c : cases) {
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
        blocks::pqlg1()(1) = 0;
        blocks::pqlg1()(2) = 0;
        services::zvseha("off", err);
        blocks::mslave().isslave = c.servant ? 1 : 0;
        // Set in every case, servant or not, so that isslave alone decides whether these names
        // count.
        services::assign(blocks::mslave().thisslavexsfile, tempPath("slave/servant-xs"));
        services::assign(blocks::mslave().thisslavextfile, tempPath("slave/servant-xt"));
        services::zvbas1().programfullpathnameknown = c.pathKnown;
        services::assign(services::zvbas1().programfullpathname, tempPath("bin/korvane"));
        if (!c.cmf.empty()) {
            ASSERT_FALSE(load(c.cmf).isError()) << c.what;
            services::assign(services::zvbas1().cmdfil, "sim1.cmf");
            services::zvscmf(1);
        }
        // The names a caller passes in, which the last two cases expect to be used.
        std::string statementName = services::padded("compiled", 512);
        std::string tableName = services::padded("compiled", 512);
        auxfiles::pqoaxf("pq", statementName, tableName, err);
        ASSERT_FALSE(err.isError()) << c.what << ": " << err.text() << "\n" << terminalText();
        EXPECT_EQ(blocks::pqlg1()(1), 1) << c.what;
        EXPECT_EQ(blocks::pqlg1()(2), 1) << c.what;
        EXPECT_EQ(openedTable(), c.opened) << c.what;
        EXPECT_TRUE(terminalHas(" Auxiliary Statement File")) << c.what;
        EXPECT_TRUE(terminalHas(" ------------------------")) << c.what;
        closeAux();
    }
}

}  // namespace
