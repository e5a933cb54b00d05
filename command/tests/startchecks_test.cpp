#include "command/startchecks.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "command/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileopen.hpp"
#include "services/jobs.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace command {
namespace {

using services::ErrMsg;
using services::testing::Lines;

class StartChecksTest : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ErrMsg err;
        services::zvinitRunControl("PQPROG", 41000, err);
    }
};

TEST_F(StartChecksTest, ListsWhatTheRunCanDo)
{
    ErrMsg err;
    qbcdpd(0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 1, err);
    EXPECT_OK(err);
    EXPECT_EQ(terminal(), (Lines{"      o can produce 2 DISPLAYs", "      o can carry out 1 WRITEs"}));
    clearOutput();
    qbcdpd(0, 5, 3, 4, 0, 0, 0, 0, 1, 1, 1, err);
    EXPECT_EQ(terminal(), (Lines{"      o can create the Equations file (for the condensed system)",
                                 "      o can carry out multi-step simulations"}));
}

TEST_F(StartChecksTest, IdleRunStopsUnlessSomethingIsStillWritten)
{
    ErrMsg err;
    qbcdpd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, err);
    EXPECT_OK(err);
    EXPECT_TRUE(terminalHas("     o can carry out no actions (as yet)"));
    qbcdpd(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, err);
    EXPECT_EQ(err.trimmed(), "E-No actions to carry out");
    EXPECT_TRUE(terminalHas("Stopping because are no actions to carry out."));
}

TEST_F(StartChecksTest, AutomaticAccuracyRefusals)
{
    struct Case {
        int newton, lmc, nud;
        char ssl, sup;
        const char* message;
    };
    const Case cases[] = {
        {1, 0, 0, 'n', 'n', "E-Aut acc and Newton incompatible"},
        {0, 1, 1, 'n', 'n', "E-Aut acc and low memory options incompatible"},
        {0, 0, 0, 'n', 'n', "E-Aut acc and NUD incompatible"},
        {0, 0, 1, 'l', 'n', "E-Aut acc and SUP,SSL incompatible"},
        {0, 0, 1, 'n', 'n', ""},
    };
    for (const Case& c : cases) {
        ErrMsg err;
        pqcaa(c.newton, c.lmc, 0, 0, 0, c.nud, c.ssl, c.sup, err);
        EXPECT_EQ(err.trimmed(), c.message);
    }
}

// A new file never replaces an input of the run: opening one under the name
// of the Command file or the Stored-input file is refused through the check
// this subsystem installs into the file services, and the input is kept.
class NewFileOverAnInput : public services::testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        install();
        ErrMsg err;
        services::zvunit("new", unit_, err);
        ASSERT_TRUE(err.blank()) << err.text();
        services::setSleepHook([](std::int32_t, const services::Pause&) {});
    }
    std::string path(const std::string& name) { return tempDir() + "/" + name; }
    int unit_ = 0;
};

TEST_F(NewFileOverAnInput, NewNeverReplacesAnInputOfTheRun)
{
    using services::zvbas1;
    // The Command file and the Stored-input file of the run.
    const std::string cmf = path("sim.cmf");
    const std::string sti = path("sim.sti");
    std::ofstream(cmf) << "! the user's Command file\n";
    std::ofstream(sti) << "yes\n";
    services::assign(zvbas1().cmdfil, cmf);
    services::assign(zvbas1().stifil, sti);
    zvbas1().sticml = true;
    for (const std::string& input : {cmf, sti}) {
        ErrMsg err;
        int opened = 0;
        clearOutput();
        services::opflpn(unit_, input, "nwk", "formatted", opened, err);
        EXPECT_TRUE(err.isError()) << input;
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(terminalHas("must be different from the name")) << terminalText();
        EXPECT_FALSE(terminalHas("has been deleted")) << terminalText();
    }
    EXPECT_GT(std::filesystem::file_size(cmf), 0u);
    EXPECT_GT(std::filesystem::file_size(sti), 0u);

    // The direct-access "new" open makes the same check.
    ErrMsg err;
    int opened = 1;
    clearOutput();
    services::opdir(unit_, cmf, "new", "unformatted", 0, 4, 0, opened, err);
    EXPECT_EQ(err.trimmed(), "E-new file is same as for another file");
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(terminalHas("has been deleted")) << terminalText();
    EXPECT_GT(std::filesystem::file_size(cmf), 0u);
}

}  // namespace
}  // namespace command
