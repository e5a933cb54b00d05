// A disk that refuses the writes still in a file's buffer: the refusal
// surfaces in the next read, which hands them over first, and the report
// must say that writing failed.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/errors.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

// Opens /dev/full, the Linux device that refuses written data as if the disk were full, as an
// unformatted unit before the test and closes it afterwards.
class WriteFailure : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The skip returns from SetUp with unit_ still 0. GoogleTest then passes over the test
        // body but still runs TearDown, which therefore has to ask whether the unit has a file.
        if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
        ErrMsg err;
        zvunit("new", unit_, err);
        ASSERT_TRUE(err.blank()) << err.text();
        OpenRequest r;
        r.path = "/dev/full";
        r.form = FileForm::Unformatted;
        r.status = FileStatus::Old;
        r.action = FileAction::ReadWrite;
        IoStatus st;
        ASSERT_TRUE(openUnit(unit_, r, st)) << st.message;
    }
    void TearDown() override
    {
        // Closing can run into the same full device, so its status is dropped and does not count
        // against the test.
        IoStatus ignored;
        if (unitFile(unit_) != nullptr) (void)closeUnit(unit_, true, ignored);
        RunFixture::TearDown();
    }
    int unit_ = 0;
};

TEST_F(WriteFailure, AFullDiskFoundByAReadIsReportedAsAWriteError)
{
    RecordFile* f = unitFile(unit_);
    ASSERT_NE(f, nullptr);
    const std::string body = "one record";
    IoStatus st;
    ASSERT_TRUE(f->writeRecord(std::as_bytes(std::span(body.data(), body.size())), st)) << st.message;
    // The record is only buffered at this point. The seek must not hand it over either, or the
    // failure would surface before the read.
    EXPECT_FALSE(f->writeFailed());
    ASSERT_TRUE(f->seek(0, st)) << st.message;
    std::vector<std::byte> back;
    ASSERT_FALSE(f->readRecord(back, st));
    EXPECT_TRUE(f->writeFailed());
    ErrMsg err;
    zvrerr(unit_, st.code, err);
    EXPECT_EQ(err.trimmed(), "E-WRITE ERROR");
    EXPECT_TRUE(terminalHas("** ERROR during write to unit number")) << terminalText();
    EXPECT_FALSE(terminalHas("error during read")) << terminalText();
}

}  // namespace
}  // namespace services
