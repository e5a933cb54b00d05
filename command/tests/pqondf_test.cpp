// The method and file start-up of a simulation in one call, with the real
// Header Array services behind the run files: the files land on disk with
// their creation records, and the method decides which files there are.
#include "command/pqondf.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "blocks/pqun1.hpp"
#include "command/cmfroot.hpp"
#include "command/install.hpp"
#include "command/tests/support/cmf_fixture.hpp"
#include "harray/headersearch.hpp"
#include "harray/typedio.hpp"
#include "services/fileclose.hpp"
#include "harray/tests/support/ha_bytes.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace command {

using namespace blocks;

namespace {

namespace fs = std::filesystem;
using services::ErrMsg;

class PqondfTest : public testing::CmfFixture {
protected:
    void SetUp() override
    {
        CmfFixture::SetUp();
        startRun();
        enterTempDir();
        install();
        services::zvsefo(0);
        // The services of units not built yet: nothing to write.
        RunFileServices& sv = runFileServices();
        // The Auxiliary Table file, opened by the auxiliary-file unit in a
        // run: here a Header Array file without the headers a run copies.
        pqun1()(un1::kAuxTable) = harray::testing::openUnit(tempPath("aux.axt"), true);
        ASSERT_NE(pqun1()(un1::kAuxTable), 0);
        // The compiler's time stamp, which the Solution file copies.
        ErrMsg stampErr;
        harray::wrtmdt(pqun1()(un1::kAuxTable), "unformatted", services::padded("at 10:00:00 on 17-DEC-2026", 40),
                       "DTXT", "when the model was compiled", stampErr);
        services::zvrew(pqun1()(un1::kAuxTable), stampErr);
        ASSERT_FALSE(stampErr.isError()) << stampErr.text();
        sv.linesToBlock = [](std::string_view, std::span<const std::string>, int, std::string_view, ErrMsg&) {};
        tables::hsinc1().pgdsim = true;
    }

    ErrMsg run(const services::testing::Lines& cmf, MethodAndFiles& r)
    {
        ErrMsg err = load(cmf);
        if (err.isError()) return err;
        services::assign(services::zvbas1().cmdfil, "sim.cmf");
        services::zvscmf(1);
        r.files.commandFile = 1;
        r.files.canSimulate = 1;
        r.files.simulating = 1;
        r.files.equations = 1;
        pqondf(r, err);
        return err;
    }
};

TEST_F(PqondfTest, ExtrapolatedGraggRunOpensItsFilesWithCreationRecords)
{
    MethodAndFiles r;
    const ErrMsg err = run({"method = gragg ;", "steps = 2 4 6 ;", "slc file = no ;",
                            "extrapolation accuracy file = yes ;"}, r);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(r.method.extrapolating, 1);
    EXPECT_EQ(r.files.extrapolating, 1);
    EXPECT_EQ(services::trimmed(r.files.solutionName), "sim.sl4");
    EXPECT_TRUE(fs::exists(services::stagedDiskName("sim.sl4")));
    EXPECT_TRUE(fs::exists(services::stagedDiskName("sim.xac")))
        << "the extrapolation accuracy file belongs to an extrapolated run";

    // The Solution file is a Header Array file that starts with its creation
    // records.
    services::IoStatus st;
    for (auto& e : services::zvbas1().units)
        if (e.file) (void)e.file->flush(st);
    int unit = 0;
    ErrMsg e;
    services::zvunit("new", unit, e);
    services::OpenRequest request;
    request.path = services::stagedDiskName("sim.sl4");
    request.status = services::FileStatus::Old;
    request.action = services::FileAction::Read;
    services::zvbas1().units[static_cast<std::size_t>(unit - services::kFirstUnit)].file =
        services::RecordFile::open(request, st);
    services::setzvishafile(unit, 1, e);
    std::int32_t found = 0;
    harray::ps4bfs(unit, "XXCR", found, e);
    EXPECT_EQ(found, 1) << e.trimmed();
}

TEST_F(PqondfTest, OneCalculationHasNoExtrapolationAccuracyFile)
{
    MethodAndFiles r;
    // Asked for, but only an extrapolated run has the file.
    const ErrMsg err = run({"method = euler ;", "steps = 3 ;", "slc file = no ;",
                            "extrapolation accuracy file = yes ;"}, r);
    ASSERT_OK(err) << terminalText();
    EXPECT_EQ(r.method.extrapolating, 0);
    EXPECT_TRUE(fs::exists(services::stagedDiskName("sim.sl4")));
    EXPECT_FALSE(fs::exists(services::stagedDiskName("sim.xac")));
}

}  // namespace
}  // namespace command
