// The run files reach this folder's routines through the services its
// installer fills: the Command file copied into the Solution file as a text
// block, and the identity of an existing Equations file.
#include <string>

#include <gtest/gtest.h>

#include "auxfiles/eqfile.hpp"
#include "auxfiles/install.hpp"
#include "auxfiles/modelid.hpp"
#include "blocks/pqun1.hpp"
#include "command/install.hpp"
#include "command/runfiles.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "harray/tests/support/ha_contents.hpp"
#include "harray/typedio.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "tables/runtables.hpp"

namespace {

using services::ErrMsg;
using namespace blocks;

class RunFileWiringTest : public command::testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        enterTempDir();
        command::install();
        auxfiles::install();
        services::zvsefo(0);
        pqun1()(un1::kAuxTable) = harray::testing::openUnit(tempPath("aux.axt"), true);
        ErrMsg err;
        harray::wrtmdt(pqun1()(un1::kAuxTable), "unformatted", services::padded("at 10:00:00 on 17-DEC-2026", 40),
                       "DTXT", "when the model was compiled", err);
        services::zvrew(pqun1()(un1::kAuxTable), err);
        ASSERT_FALSE(err.isError()) << err.text();
        tables::hsinc1().pgdsim = true;
        services::assign(tables::hsinc1().method, "euler");
        tables::hsinc5().mstsl = {2, 0, 0};
    }
};

TEST_F(RunFileWiringTest, CommandFileReachesTheSolutionFile)
{
    const command::testing::Lines cmf{"slc file = no ;", "method = euler ;", "! a comment"};
    ErrMsg err = load(cmf);
    ASSERT_FALSE(err.isError());
    services::assign(services::zvbas1().cmdfil, tempPath("run.cmf"));
    services::zvscmf(1);
    command::RunFileArgs a;
    a.commandFile = 1;
    a.canSimulate = 1;
    a.simulating = 1;
    command::pqonru(a, err);
    if (!err.isError()) command::pqonrf(a, err);
    ASSERT_FALSE(err.isError()) << err.trimmed() << terminalText();
    services::clseq(pqun1()(12), "keep", err);
    // The run's end gives the Solution file its name.
    std::string failed;
    services::IoStatus io;
    ASSERT_TRUE(services::commitStagedFiles(failed, io)) << io.message;
    const auto sl4 = harray::testing::readHeaderArrayContents(tempPath("run.sl4"));
    ASSERT_TRUE(sl4.readable);
    EXPECT_EQ(sl4.size1.at("CMDF"), 3);   // the Command file's three lines
    EXPECT_EQ(sl4.size1.at("XXWT"), 1);
    // The history: three lines, the method and the Command file's name.
    ASSERT_EQ(sl4.size1.count("XXHS"), 1u);
    EXPECT_GE(sl4.size1.at("XXHS"), 5);
    // The write type stands among the first six labelled records of a new
    // Solution file, where readers look for it.
    const int u = harray::testing::openUnit(tempPath("run.sl4"), false);
    std::string type(2, ' ');
    harray::zvflwt("rd", u, type, err);
    EXPECT_EQ(type, "ha");
    harray::testing::closeUnit(u);
}

TEST_F(RunFileWiringTest, ExistingEquationsFileIdentity)
{
    const std::string path = tempPath("old.eq4");
    const int u = harray::testing::openUnit(path, true);
    ErrMsg err;
    std::string type = "ha";
    harray::zvflwt("wr", u, type, err);
    auxfiles::wmodel(u, "ha", "KORVANE ", 3, services::padded("the old model", 60), err);
    harray::testing::closeUnit(u);
    const int r = harray::testing::openUnit(path, false);
    std::string model(8, ' '), id(60, ' ');
    std::int32_t version = 0;
    command::runFileServices().rmodel(r, model, version, id, err);
    ASSERT_FALSE(err.isError()) << err.text();
    EXPECT_EQ(version, 3);
    EXPECT_EQ(services::trimmed(id), "the old model");
    harray::testing::closeUnit(r);
}

}  // namespace
