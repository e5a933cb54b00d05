// The Job Info file: written by the master, read back by the servant part
// by part; switches outside 0 and 1 are refused.
#include "multistep/servantjob.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "blocks/mslave.hpp"
#include "multistep/servants.hpp"
#include "multistep/tests/support/servant_fixture.hpp"
#include "services/tests/support/errmsg_expect.hpp"

namespace multistep {
namespace {

using blocks::mslave;

// Puts the process in the part of servant 2 and fills a job whose fields mostly have distinct
// values, so a field read from the wrong place shows up.
class ServantJobFile : public testing::ServantFixture {
protected:
    void SetUp() override
    {
        ServantFixture::SetUp();
        // Mode 0700 matters, since becomeServant refuses a directory that others may enter or that
        // is missing.
        ASSERT_EQ(::mkdir("sim-ms2", 0700), 0);
        ErrMsg err;
        // This must come before any test writes or reads the job, because it forms the name held
        // in thisslavejobinfofile.
        becomeServant(2, "sim-ms2", err);
        ASSERT_OK(err);
        job.mcmf = "/home/user/sim.cmf";
        job.lnz1 = 1234;
        job.nzbg = {10, 20, 30};
        job.us48 = 1;
        job.ksint = 3;
        job.ksinta = 5;
        // These are whole eighths, exact in binary, so the read-back can be compared for equality
        // without a tolerance.
        job.fractions = {0.25, 0.125, 0.375};
        job.cpda = 1;
        job.psp1 = 1;
        job.mstsRows = 3;
        job.mstsCols = 2;
        // Six values for 3 rows by 2 columns; the length has to agree with mstsRows and mstsCols.
        job.msts = {1.5f, -2.0f, 0.25f, 4.0f, 8.0f, -0.5f};
        job.p2l2 = 0;
    }
    ServantJob job;
};

TEST_F(ServantJobFile, RoundTrip)
{
    ErrMsg err;
    writeServantJob(mslave().thisslavejobinfofile, job, err);
    ASSERT_OK(err);
    // The running file comes from becomeServant in SetUp; the exact list also shows that writing
    // the job leaves no temporary behind.
    EXPECT_EQ(entries("sim-ms2"), (std::vector<std::string>{"servant-job.ms0", "servant-running.ms0"}));

    ServantJob got;
    // The shape of msts is set here by the reader, before the parts are read.
    got.mstsRows = 3;
    got.mstsCols = 2;
    pqrjsl("psp1", got, err);
    ASSERT_OK(err);
    EXPECT_EQ(got.psp1, 1);
    pqrjsl("cmffile", got, err);
    ASSERT_OK(err);
    // This part lands in the shared mslave() block, as do ksint and ksinta below, not in got.
    EXPECT_EQ(services::trimmed(mslave().mastercmffile), "/home/user/sim.cmf");
    pqrjsl("ksint", got, err);
    ASSERT_OK(err);
    EXPECT_EQ(mslave().thisslaveksint, 3);
    EXPECT_EQ(mslave().thisslaveksinta, 5);
    EXPECT_EQ(got.fractions, job.fractions);
    pqrjsl("rest", got, err);
    ASSERT_OK(err);
    EXPECT_EQ(got.cpda, 1);
    EXPECT_EQ(got.lnz1, 1234);
    EXPECT_EQ(got.nzbg, job.nzbg);
    EXPECT_EQ(got.us48, 1);
    EXPECT_EQ(got.msts, job.msts);
    EXPECT_EQ(got.p2l2, 0);

    pqrjsl("other", got, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected ACTION: other");
}

TEST_F(ServantJobFile, SwitchesOtherThanZeroOrOneAreRefused)
{
    // Writing accepts the 2; the refusal comes only when the part is read.
    job.psp1 = 2;
    ErrMsg err;
    writeServantJob(mslave().thisslavejobinfofile, job, err);
    ASSERT_OK(err);
    ServantJob got;
    pqrjsl("psp1", got, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected integer value for MasterDoPostsimPass1");
}

TEST_F(ServantJobFile, AMissingFileIsReported)
{
    ServantJob got;
    ErrMsg err;
    pqrjsl("psp1", got, err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open Slave Job file");
}

}  // namespace
}  // namespace multistep
