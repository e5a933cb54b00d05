// The record probe: every record read on the probed unit, with its offset
// and first bytes, and the statement marks; nothing when off.
#include "services/recordprobe.hpp"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "services/core/context.hpp"
#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

// Writes two identical files of four unformatted records, attaches them to two units and starts
// the probe on one of them. The four reads on that unit use four different calls, so whole,
// partial, skipped and exact-length reads must leave the same kind of event. Marks and records
// land in one list in the order of the calls, which the test compares by position. The bytes
// helper turns text into record bodies.
std::vector<std::byte> bytes(const std::string& s)
{
    std::vector<std::byte> b;
    for (char c : s) b.push_back(static_cast<std::byte>(c));
    return b;
}

class RecordProbeTest : public testing::RunFixture {
protected:
    void TearDown() override
    {
        // Runs even when a failed ASSERT has left the test early, so a probe still on cannot carry
        // over into the next test.
        stopRecordProbe();
        RunFixture::TearDown();
    }
    // A file of four records: 8 bytes, 2 bytes, a record larger than the
    // read buffer (read straight into place) and 3 bytes.
    std::string makeFile(const std::string& name)
    {
        const std::string path = tempPath(name);
        IoStatus st;
        OpenRequest req{path, FileAccess::Sequential, FileForm::Unformatted, FileStatus::New, FileAction::Write};
        auto f = RecordFile::open(req, st);
        EXPECT_TRUE(f);
        EXPECT_TRUE(f->writeRecord(bytes("ABCDEFGH"), st));
        EXPECT_TRUE(f->writeRecord(bytes("xy"), st));
        EXPECT_TRUE(f->writeRecord(bytes("LARGE!" + std::string(300000, 'z')), st));
        EXPECT_TRUE(f->writeRecord(bytes("abc"), st));
        EXPECT_TRUE(f->close(true, st));
        return path;
    }
    RecordFile& fileOf(int unit) { return *zvbas1().units[static_cast<std::size_t>(unit - kFirstUnit)].file; }
};

TEST_F(RecordProbeTest, ReportsEachReadOfTheProbedUnitAndNothingWhenOff)
{
    const int unit = attachFile(makeFile("a.bin"), FileStatus::Old, FileAction::Read, FileForm::Unformatted);
    const int other = attachFile(makeFile("b.bin"), FileStatus::Old, FileAction::Read, FileForm::Unformatted);
    ASSERT_GT(unit, 0);
    ASSERT_GT(other, 0);
    markStatement(ProbeEvent::Kind::begin, "S00001");   // off: not kept
    ASSERT_TRUE(startRecordProbe(unit));
    EXPECT_TRUE(recordProbeOn());
    IoStatus st;
    std::vector<std::byte> body;
    markStatement(ProbeEvent::Kind::begin, "S00001");
    ASSERT_TRUE(fileOf(unit).readRecord(body, st));
    std::array<std::byte, 1> one{};
    ASSERT_TRUE(fileOf(unit).readRecordPrefix(one, st));
    ASSERT_TRUE(fileOf(unit).skipRecord(st));
    ASSERT_TRUE(fileOf(other).readRecord(body, st));   // another unit: not reported
    std::vector<std::byte> front(3);
    bool matched = false;
    ASSERT_TRUE(fileOf(unit).readRecordExact(front, {}, matched, st));
    ASSERT_TRUE(matched);
    markStatement(ProbeEvent::Kind::end, "S00001");

    const auto& e = recordProbeEvents();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, ProbeEvent::Kind::begin);
    EXPECT_EQ(e[0].tag, "S00001");
    // Offsets count from 0 at the start of the file, and a record takes eight bytes more than its
    // body: 0 + 8 + 8 = 16, then 16 + 2 + 8 = 26, then 26 + 300006 + 8 = 300040.
    const std::int64_t offsets[] = {0, 16, 26, 300040};
    // The head comes from the record, cut to six bytes, and not from the caller's buffer: "xy" is
    // complete although one byte was asked for, and "LARGE!" is there although that record was
    // skipped.
    const std::string heads[] = {"ABCDEF", "xy", "LARGE!", "abc"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(e[static_cast<std::size_t>(k + 1)].kind, ProbeEvent::Kind::record);
        EXPECT_EQ(e[static_cast<std::size_t>(k + 1)].offset, offsets[k]);
        EXPECT_EQ(e[static_cast<std::size_t>(k + 1)].head, heads[k]);
    }
    EXPECT_EQ(e[5].kind, ProbeEvent::Kind::end);

    stopRecordProbe();
    EXPECT_FALSE(recordProbeOn());
    EXPECT_TRUE(recordProbeEvents().empty());
    EXPECT_FALSE(startRecordProbe(kLastUnit));   // no file attached
}

}  // namespace
}  // namespace services
