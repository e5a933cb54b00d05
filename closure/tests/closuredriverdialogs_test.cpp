// The closure driver with the real component choice menu and closure
// editor: start choice p, then the editor setting, swapping and saving;
// its aborts and batch endings.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "blocks/closurelists.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "closure/closuredriver.hpp"
#include "closure/environment.hpp"
#include "closure/tests/support/driverbench.hpp"
#include "closure/tests/support/kit.hpp"
#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/install.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/errmsg_expect.hpp"
#include "services/units.hpp"

namespace closure {
namespace {

using services::ErrMsg;
using services::padded;
using services::testing::Lines;
using testing::Kit;
using V = std::vector<std::int32_t>;

class ClosureDriverDialogs : public command::testing::CmfFixture, protected testing::DriverBench {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        command::install();
        harray::install();
    }
    void TearDown() override
    {
        closeDriverUnits();
        services::setCommandFileServices({});
        CmfFixture::TearDown();
    }
    // An Environment file of the kit's variables (p exogenous, or the given
    // names and exogenous counts) in the given write type.
    void writeFile(const std::string& name, std::vector<std::string> names = {}, V exoCounts = {},
                   const char* type = "ha")
    {
        if (names.empty()) names = kit.names;
        if (exoCounts.empty()) exoCounts = V{6, 0, 0, 0, 0, 0};
        V endoCounts(6, 0);
        for (std::size_t v = 0; v < 6; ++v) endoCounts[v] = kit.components[v] - exoCounts[v];
        ErrMsg err;
        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(name), "new", "unformatted", opened, err);
        const StoredClosure c{"kit", 1, "the kit", 6, names, kit.components, exoCounts, endoCounts, 0, {}, 0, {}};
        const std::string runType = services::zvbas1().programenvfilewritetype;
        services::zvbas1().programenvfilewritetype = type;
        writeEnvironment(unit, false, "tester", c, err);
        services::zvbas1().programenvfilewritetype = runType;
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
    }
    // Fills the driver's tables from the kit; lengths left by an earlier
    // attempt stand in the lists and the run's block.
    void prepare(std::int64_t totrow)
    {
        resetDriver(Kit::kColumns, 6);
        system = {kit.count(), kit.names,   kit.levels,   kit.components, kit.argCounts,
                  kit.argSets, kit.mapOffsets, kit.sets(), kit.setList(),  kit.subsets()};
        d.preparation = {6, vcstat, kit.argCounts, kit.argSets, 1, csnam, csdif, 6, 6, cvcnin, cvcstn, cvclvn, bvclvn};
        d.start = {6, kit.names, vcstat, 6, kit.names, kit.components, exo, endo, Kit::kColumns, 0, map, false, {}};
        d.run.balance = {kit.count(), kit.names, kit.components, kit.argCounts, kit.argSets, 0, {}, {}, {},
                         kit.setNames, kit.sizes, {}, {}, {}, {}};
        openRun(system, Kit::kColumns, totrow, 6, "kit", "the kit");
    }
    ErrMsg batch(const Lines& statements, std::int64_t totrow = 15)
    {
        ErrMsg err = load(statements);
        if (err.isError()) return err;
        services::zvscmf(1);
        prepare(totrow);
        clearOutput();
        pqen(d, err);
        return err;
    }
    ErrMsg terminal(const Lines& answers, std::int64_t totrow, bool recovery)
    {
        services::zvscmf(0);
        services::zvsrec(recovery ? 1 : 0);
        prepare(totrow);
        typeLines(answers);
        clearOutput();
        ErrMsg err;
        pqen(d, err);
        return err;
    }

    Kit kit;
    std::vector<char> vcstat = std::vector<char>(6, 'c');
    std::vector<std::string> csnam{padded("P_L", 12)};
    V csdif{1};
    V cvcnin = V(6, 0), cvcstn = V(6, 0);
    std::vector<std::string> cvclvn = std::vector<std::string>(6), bvclvn = std::vector<std::string>(6);
    CondensedSystem system;
};

// Start choice p goes through every variable once (chss, "s" alone); the
// closure editor then sets, swaps and saves before it finishes.  The saved
// file reads back with the write type it was written in.
TEST_F(ClosureDriverDialogs, PromptsThenTheEditorSaveAndFinish)
{
    for (const char* type : {"ha", "4b"}) {
        SCOPED_TRACE(type);
        services::zvbas1().programenvfilewritetype = type;
        const std::string file = std::string("edited") + type;
        ErrMsg err = terminal({"p", "a", "n", "n", "n", "n", "n",   // p exogenous: 6 of the 15 needed
                               "m",                                  // the editor
                               "sx q",                               // 9 exogenous
                               "sw q longvariablenam",               // q and longvariablenam change places
                               "sn p",                               // 3
                               "SXS z", "3", "1 2", "4",             // 6: valid
                               "saveit", file,                       // four letters of "save" are enough
                               "f", "u", "n", "0.5"},
                              15, false);
        ASSERT_OK(err) << terminalText();
        EXPECT_EQ(exo, (V{0, 0, 0, 0, 3, 3}));
        EXPECT_EQ(endo, (V{6, 3, 1, 4, 1, 0}));
        EXPECT_EQ(V(exList.begin(), exList.begin() + lists.exLength), (V{1, 2, 4}));
        EXPECT_EQ(V(endList.begin(), endList.begin() + lists.endLength), (V{3}));
        EXPECT_EQ(blocks::closureListLengths().texlst, 3);
        EXPECT_EQ(blocks::closureListLengths().tndlst, 1);
        EXPECT_TRUE(terminalHas(" All 3 component(s) of variable 'q' set endogenous.")) << terminalText();
        EXPECT_TRUE(terminalHas(" All 3 component(s) of variable 'longvariablenam' set exogenous."));
        EXPECT_TRUE(terminalHas("(Environment saved.)"));
        EXPECT_TRUE(terminalHas("(Finished specifying closure.)"));

        int unit = 0, opened = 0;
        services::zvunit("new", unit, err);
        services::opflpn(unit, tempPath(file + ".en4"), "old", "unformatted", opened, err);
        ASSERT_EQ(opened, 1);
        std::string written(2, ' ');
        harray::zvflwt("rd", unit, written, err);
        EXPECT_EQ(written, type);
        std::vector<std::string> names(6);
        V sizes(6), e(6), n(6), el(30), nl(30);
        ReadClosure back;
        back.names = names;
        back.components = sizes;
        back.exo = e;
        back.endo = n;
        back.exList = el;
        back.endList = nl;
        rden4(unit, 6, false, back, err);
        services::clseq(unit, "keep", err);
        services::zvunit("end", unit, err);
        ASSERT_OK(err);
        EXPECT_EQ(e, (V{0, 0, 0, 0, 3, 3}));
        EXPECT_EQ(V(el.begin(), el.begin() + back.exLength), (V{1, 2, 4}));
        EXPECT_EQ(V(nl.begin(), nl.begin() + back.endLength), (V{3}));
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), kit.names);
    }
}

// The editor's refusals through the driver: in recovery mode an abort gives
// the closure back and the start menu comes again; outside it, a word that
// is no command ends the run.
TEST_F(ClosureDriverDialogs, EditorAbortAndBatchEnding)
{
    ErrMsg err = terminal({"x", "m", "sn q", "a", "y",   // aborted: back to the start menu
                           "n", "u", "n", "0.3"},
                          21, true);
    ASSERT_OK(err) << terminalText();
    EXPECT_TRUE(terminalHas("(Giving up attempt to specify closure.)"));
    EXPECT_EQ(endo, kit.components);

    err = terminal({"x", "m", "swop p q"}, 21, false);
    EXPECT_EQ(err.trimmed(), "E - Error in non-recovery mode") << terminalText();
    EXPECT_TRUE(terminalHas("This is not one of the expected commands."));

    // Outside recovery mode an abort is taken at once.
    err = terminal({"x", "m", "a"}, 21, false);
    EXPECT_TRUE(terminalHas("(Aborting in non-recovery mode)")) << terminalText();
}

}  // namespace
}  // namespace closure
