/*
 * Checks RecordFile and the numbered units above it: framed binary records, text lines, direct and
 * stream access, and what happens to the files when they are closed with delete. The helpers build
 * expected bytes by hand, so the tests compare what is on disk with a layout written out
 * independently of the code that wrote it. Two long tests mix operations at random and follow them
 * in a plain list of records. The later tests concern ownership: the run must remove or reuse the
 * files it made and leave alone others that have come to stand at the same name. Those depend on
 * run state, the signal list and the journal, which startRun and startRunJournal prepare.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/tests/support/immutable.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

Bytes bytesOf(std::string_view s)
{
    Bytes b;
    for (char c : s) b.push_back(static_cast<std::byte>(c));
    return b;
}

std::string textOf(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

// Repeatable bytes in which neighbours differ, so that a body read from a wrong offset or taken
// from another record does not compare equal. Seed 1, for example, begins 7, 138, 13, the last
// being 269 cut to eight bits; another seed shifts the whole sequence.
Bytes pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::byte>((i * 131 + seed * 7) & 0xFF);
    return b;
}

Bytes le32(std::int32_t v)
{
    // The bytes are taken from the unsigned value, where shifting is defined for negative input
    // too: -5 becomes FB FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    return {std::byte(u & 0xFF), std::byte((u >> 8) & 0xFF), std::byte((u >> 16) & 0xFF), std::byte((u >> 24) & 0xFF)};
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class RecFile : public testing::RunFixture {
protected:
    std::string file(const std::string& name) { return tempDir() + "/" + name; }

    // Opens a file that is expected to open; a failure is recorded here with its path. Tests that
    // expect a refusal call RecordFile::open themselves and look at the status.
    std::unique_ptr<RecordFile> openFile(const std::string& path, FileStatus status,
                                         FileForm form = FileForm::Unformatted,
                                         FileAccess access = FileAccess::Sequential, std::int64_t recl = 0,
                                         FileAction action = FileAction::ReadWrite)
    {
        OpenRequest request;
        request.path = path;
        request.status = status;
        request.form = form;
        request.access = access;
        request.recl = recl;
        request.action = action;
        IoStatus st;
        auto f = RecordFile::open(request, st);
        EXPECT_TRUE(st.ok()) << path << ": " << st.message;
        return f;
    }

    static Bytes contents(const std::string& path) { return bytesOf(testing::fileBytes(path)); }

    static void writeRaw(const std::string& path, const Bytes& b)
    {
        // Written past RecordFile on purpose. This is how the tests make damaged frames, and files
        // that do not count as made by the run.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }

    // Writes records of the given bodies and closes the file.
    void writeRecords(const std::string& path, const std::vector<Bytes>& bodies)
    {
        // Replace lets a test use the same name again without removing the file first.
        auto f = openFile(path, FileStatus::Replace);
        IoStatus st;
        for (const auto& b : bodies) ASSERT_TRUE(f->writeRecord(b, st)) << st.message;
        ASSERT_TRUE(f->close(true, st)) << st.message;
    }
};

TEST_F(RecFile, RecordsAreFramedByLittleEndianLengthsBeforeAndAfter)
{
    const std::string p = file("a.bin");
    writeRecords(p, {bytesOf("ABCD"), Bytes{}, bytesOf("xyz")});
    // A record costs its body plus eight bytes, four in front and four behind. An empty record is
    // therefore not nothing: it leaves two zero lengths in the file.
    EXPECT_EQ(contents(p), concat({le32(4), bytesOf("ABCD"), le32(4), le32(0), le32(0), le32(3), bytesOf("xyz"), le32(3)}));

    auto f = openFile(p, FileStatus::Old, FileForm::Unformatted, FileAccess::Sequential, 0, FileAction::Read);
    IoStatus st;
    Bytes body;
    std::int64_t len = -1;
    // Looking at the length does not move the file, so the read after it still gets the same
    // record.
    ASSERT_TRUE(f->peekRecordLength(len, st));
    EXPECT_EQ(len, 4);
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(textOf(body), "ABCD");
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_TRUE(body.empty());
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(textOf(body), "xyz");
    // The end of the file has a status of its own, apart from damaged frames, and meeting it once
    // does not change the answer: the skip below finds it again.
    EXPECT_FALSE(f->readRecord(body, st));
    EXPECT_TRUE(st.endOfFile());
    EXPECT_FALSE(f->skipRecord(st));
    EXPECT_EQ(st.code, kEndOfFile);
}

TEST_F(RecFile, RecordsLargerThanTheBufferRoundTrip)
{
    const std::string p = file("big.bin");
    // Sizes around 64 KiB: 65536 is a body of that size, and 65528 reaches it once the eight bytes
    // of its frame are added. Small records before and after show that the position is still
    // right.
    const std::vector<Bytes> bodies{pattern(10, 1), pattern(200000, 2), pattern(65536, 3), pattern(65528, 4), pattern(7, 5)};
    writeRecords(p, bodies);
    EXPECT_EQ(std::filesystem::file_size(p), 10u + 200000 + 65536 + 65528 + 7 + 5 * 8);
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    Bytes body;
    for (const auto& b : bodies) {
        ASSERT_TRUE(f->readRecord(body, st)) << st.message;
        EXPECT_EQ(body, b);
    }
}

// Large records read one after another come through the buffer (the
// copy given to readRecordExact sees them), a lone one straight to its
// place; the bodies are the same either way.
TEST_F(RecFile, AWalkOverLargeRecordsReadsThemThroughTheBuffer)
{
    const std::string p = file("walk.bin");
    std::vector<Bytes> bodies;
    for (unsigned k = 0; k < 8; ++k) {
        bodies.push_back(pattern(72, k));
        // One record in the walk is far larger than the others, to show that a body too big for
        // the buffer still arrives complete in the middle of it.
        bodies.push_back(pattern(k == 5 ? 700000 : 28008, 100 + k));   // one larger than any piece
    }
    writeRecords(p, bodies);
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    struct Seen {
        int calls = 0;
    } seen;
    // The copy captures nothing; it reaches its counter through the context pointer that is passed
    // along with it to readRecordExact.
    const RecordFile::CopyOut copy = [](std::byte* to, const std::byte* from, std::size_t n, void* context) {
        ++static_cast<Seen*>(context)->calls;
        std::memcpy(to, from, n);
    };
    // Running totals, one for each pair of records. The first large record adds none, the next
    // four add one each, the very large one leaves the total at 4, and the last two bring it to 6.
    std::vector<int> callsAfter;
    for (std::size_t k = 0; k < bodies.size(); k += 2) {
        Bytes small;
        ASSERT_TRUE(f->readRecord(small, st)) << st.message;
        EXPECT_EQ(small, bodies[k]);
        // The body is asked for in two pieces, eight bytes and the rest, whose sizes together must
        // equal the record's length for it to match.
        Bytes front(8);
        Bytes rest(bodies[k + 1].size() - 8);
        bool matched = false;
        ASSERT_TRUE(f->readRecordExact(front, rest, matched, st, copy, &seen)) << st.message;
        ASSERT_TRUE(matched);
        EXPECT_EQ(concat({front, rest}), bodies[k + 1]) << k;
        callsAfter.push_back(seen.calls);
    }
    // The first straight, then through the buffer, except the one too large
    // for any piece.
    EXPECT_EQ(callsAfter, (std::vector<int>{0, 1, 2, 3, 4, 4, 5, 6}));
}

// Records read as foreseen: kept as far as their frames and first bytes
// are as foreseen, in whole groups, the position after them; what follows
// reads as before.
TEST_F(RecFile, ForeseenRecordsAreKeptAsFarAsTheyAreAsForeseen)
{
    const std::string p = file("foreseen.bin");
    std::vector<Bytes> bodies;
    for (unsigned k = 0; k < 6; ++k) bodies.push_back(pattern(k % 2 == 0 ? 64 : 30008, k));
    writeRecords(p, bodies);
    // Where each record begins, with the end of the file as the last entry. Bodies of 64 and 30008
    // bytes give 0, 72, 30088 and so on, eight more than the body at each step.
    std::vector<std::int64_t> starts{0};
    for (const Bytes& b : bodies) starts.push_back(starts.back() + static_cast<std::int64_t>(b.size()) + 8);
    struct Case {
        const char* what;
        std::size_t foreseen;   // records foreseen (more than the file holds: those beyond are not there)
        int wrongFront;         // record whose first bytes are foreseen wrong (-1: none)
        int wrongLength;        // record foreseen one byte longer (-1: none)
        std::size_t group;
        std::size_t kept;
    };
    // With record 3 wrong and groups of one, records 0 to 2 are kept. In groups of two, record 2
    // shares its group with the wrong one and goes too, which leaves 2. Foreseeing nine records in
    // a file of six is no error: the six are kept.
    const std::vector<Case> cases = {
        {"all as foreseen", 6, -1, -1, 2, 6},
        {"more than the file holds", 9, -1, -1, 1, 6},
        {"a front foreseen wrong", 6, 3, -1, 1, 3},
        {"a front foreseen wrong, in pairs", 6, 3, -1, 2, 2},
        {"a length foreseen wrong", 6, -1, 1, 1, 1},
        {"the first wrong", 6, 0, -1, 1, 0},
    };
    for (const Case& c : cases) {
        auto f = openFile(p, FileStatus::Old);
        IoStatus st;
        std::vector<Bytes> expects;
        std::vector<Bytes> rests;
        for (std::size_t k = 0; k < c.foreseen; ++k) {
            // Foreseen records beyond the sixth borrow the bodies from the start again; the file
            // has nothing at their place.
            const Bytes& b = bodies[k % bodies.size()];
            Bytes e(b.begin(), b.begin() + 8);
            // One flipped bit in the first eight bytes is enough to make the record differ from
            // what was foreseen.
            if (static_cast<int>(k) == c.wrongFront) e[5] ^= std::byte{1};
            expects.push_back(e);
            // The length foreseen is the front plus this buffer, so one byte more here foresees a
            // record one byte too long.
            rests.emplace_back(b.size() - 8 + (static_cast<int>(k) == c.wrongLength ? 1 : 0));
        }
        std::vector<RecordFile::Foreseen> records;
        // The entries refer to the buffers in expects and rests, so the bodies that are read turn
        // up there for the comparison further down.
        for (std::size_t k = 0; k < c.foreseen; ++k) records.push_back({expects[k], rests[k]});
        std::size_t kept = 99;
        // Records that are not as foreseen do not make the call fail; kept tells how far it got.
        // Its starting value of 99 is one that no case can give.
        ASSERT_TRUE(f->readForeseen(records, c.group, kept, st)) << c.what;
        EXPECT_EQ(kept, c.kept) << c.what;
        // The file stands after the last record kept, however far reading went, so the caller can
        // go on with ordinary reads from there.
        EXPECT_EQ(f->position(), starts[kept]) << c.what;
        for (std::size_t k = 0; k < kept; ++k) EXPECT_EQ(concat({expects[k], rests[k]}), bodies[k]) << c.what << " " << k;
        Bytes next;
        if (kept < bodies.size()) {
            ASSERT_TRUE(f->readRecord(next, st)) << c.what << ": " << st.message;
            EXPECT_EQ(next, bodies[kept]) << c.what;
        }
    }
}

TEST_F(RecFile, PrefixReadsSkipTheRestAndAShortRecordIsItsOwnStatus)
{
    const std::string p = file("p.bin");
    writeRecords(p, {concat({bytesOf("    "), le32(3), bytesOf("payload")}), bytesOf("AB"), bytesOf("last")});
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    Bytes label(4);
    // Four bytes of a 15-byte record are wanted. The rest of the record is passed over, so the
    // next read starts at the record after it.
    ASSERT_TRUE(f->readRecordPrefix(label, st));
    EXPECT_EQ(textOf(label), "    ");
    // Asking 4 bytes of a 2-byte record: its own status, and the file moves
    // past the record all the same.
    Bytes four(4, std::byte{'?'});
    EXPECT_FALSE(f->readRecordPrefix(four, st));
    EXPECT_EQ(st.code, kShortRecord);
    // The two bytes that exist are delivered, and the remainder of the buffer keeps what it held.
    EXPECT_EQ(textOf(four), "AB??");
    // The text of the failure is also left in the shared run state, not just in the status given
    // back.
    EXPECT_EQ(zvbas1().iomsgstring.substr(0, 20), "Attempted to read mo");
    Bytes body;
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(textOf(body), "last");
}

TEST_F(RecFile, SkipAndBackspaceMoveByTheFrameAlone)
{
    const std::string p = file("s.bin");
    writeRecords(p, {bytesOf("one"), pattern(100000, 9), bytesOf("three")});
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    Bytes body;
    ASSERT_TRUE(f->skipRecord(st));
    ASSERT_TRUE(f->skipRecord(st));
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(textOf(body), "three");
    // The first step back passes over the record just read, the second over the large one, using
    // the length stored behind each body.
    ASSERT_TRUE(f->backspace(st));
    ASSERT_TRUE(f->backspace(st));
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(body, pattern(100000, 9));
    // Backspacing past the start stops there without error.
    for (int k = 0; k < 5; ++k) ASSERT_TRUE(f->backspace(st)) << st.message;
    // Position 0 shows that the surplus steps back had no effect, and the read that follows gets
    // the first record.
    EXPECT_EQ(f->position(), 0);
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(textOf(body), "one");
}

TEST_F(RecFile, AWriteAfterRepositioningCutsOffTheRecordsAfterIt)
{
    const std::string p = file("t.bin");
    writeRecords(p, {bytesOf("r1"), bytesOf("r2"), bytesOf("r3")});
    {
        auto f = openFile(p, FileStatus::Old);
        IoStatus st;
        Bytes body;
        ASSERT_TRUE(f->readRecord(body, st));
        // The new record takes 12 bytes where the old one took 10, so it runs into the third
        // record. If the rest were not cut off, the end of r3 would be left behind and be read as
        // a frame.
        ASSERT_TRUE(f->writeRecord(bytesOf("new2"), st));
        // Reading on after the write finds the end of the file.
        EXPECT_FALSE(f->readRecord(body, st));
        EXPECT_TRUE(st.endOfFile());
        ASSERT_TRUE(f->close(true, st));
    }
    EXPECT_EQ(contents(p), concat({le32(2), bytesOf("r1"), le32(2), le32(4), bytesOf("new2"), le32(4)}));
    {
        // After a backspace as well.
        auto f = openFile(p, FileStatus::Old);
        IoStatus st;
        // Two records forward and two back lead to the start again, so the single record written
        // there becomes the whole file.
        ASSERT_TRUE(f->skipRecord(st));
        ASSERT_TRUE(f->skipRecord(st));
        ASSERT_TRUE(f->backspace(st));
        ASSERT_TRUE(f->backspace(st));
        ASSERT_TRUE(f->writeRecord(bytesOf("x"), st));
        ASSERT_TRUE(f->close(true, st));
    }
    EXPECT_EQ(contents(p), concat({le32(1), bytesOf("x"), le32(1)}));
}

TEST_F(RecFile, EndfileTruncatesAtThePosition)
{
    const std::string p = file("e.bin");
    writeRecords(p, {bytesOf("aa"), bytesOf("bb")});
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    ASSERT_TRUE(f->skipRecord(st));
    // Ends the file after the first record, which takes 4 + 2 + 4 = 10 bytes. The handle goes on
    // working, and a walk from the start meets the end after one record.
    ASSERT_TRUE(f->endfile(st));
    EXPECT_EQ(f->size(), 10);
    ASSERT_TRUE(f->rewind(st));
    ASSERT_TRUE(f->skipRecord(st));
    EXPECT_FALSE(f->skipRecord(st));
    EXPECT_TRUE(st.endOfFile());
    ASSERT_TRUE(f->close(true, st));
    EXPECT_EQ(std::filesystem::file_size(p), 10u);
}

TEST_F(RecFile, DamagedFramesGiveAStatusNeverAHugeAllocation)
{
    const Bytes good = concat({le32(2), bytesOf("ok"), le32(2)});
    struct Case {
        const char* what;
        Bytes tail;   // bytes after one good record
    };
    // A length can be wrong in itself, disagree with the one behind the body, or promise more
    // bytes than the file has left. The files are a few bytes long, so a reader that believed the
    // first case would ask for nearly 2 GiB.
    const std::vector<Case> cases{
        {"length near 2 GiB", concat({le32(0x7FFFFFF0), bytesOf("abc")})},
        {"negative length", concat({le32(-5), bytesOf("abcdefgh")})},
        {"lengths disagree", concat({le32(3), bytesOf("abc"), le32(4)})},
        {"file cut inside the length", Bytes{std::byte{1}, std::byte{0}}},
        {"file cut inside the body", concat({le32(10), bytesOf("abc")})},
        {"trailer missing", concat({le32(3), bytesOf("abc")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = file("bad.bin");
        // One good record in front shows that the damage is found when the bad frame is reached,
        // and that what comes before it can still be read.
        writeRaw(p, concat({good, c.tail}));
        auto f = openFile(p, FileStatus::Old);
        IoStatus st;
        Bytes body;
        ASSERT_TRUE(f->readRecord(body, st));
        const std::int64_t after = f->position();
        EXPECT_FALSE(f->readRecord(body, st));
        EXPECT_EQ(st.code, kBadRecordFrame);
        // The buffer has not grown, so the length was checked against the file before any room was
        // made for it.
        EXPECT_LT(body.capacity(), 1024u);
        // A refused record leaves the file in front of it. The skip, the look at the length and
        // the prefix read that follow rely on this, as they are meant to meet the same damaged
        // frame.
        EXPECT_EQ(f->position(), after);
        EXPECT_FALSE(f->skipRecord(st));
        EXPECT_EQ(st.code, kBadRecordFrame);
        std::int64_t len = 0;
        EXPECT_FALSE(f->peekRecordLength(len, st));
        Bytes two(2);
        EXPECT_FALSE(f->readRecordPrefix(two, st));
        EXPECT_EQ(st.code, kBadRecordFrame);
    }
    // Backspacing over a damaged trailer is refused too.
    const std::string p = file("badback.bin");
    // The length behind the body says 256, but the whole file has just ten bytes, so a step back
    // by it would land before the start.
    writeRaw(p, concat({le32(2), bytesOf("ok"), le32(0x100)}));
    IoStatus st;
    // The last value opens the file at its end. From the start, the step back would simply succeed
    // and never look at the damaged length.
    OpenRequest request{p, FileAccess::Sequential, FileForm::Unformatted, FileStatus::Old, FileAction::Read, 0, true};
    auto g = RecordFile::open(request, st);
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->backspace(st));
    EXPECT_EQ(st.code, kBadRecordFrame);
}

TEST_F(RecFile, AFailedAllocationIsAStatus)
{
    const std::string p = file("m.bin");
    writeRecords(p, {pattern(5000, 1)});
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    Bytes body;
    {
        // Allocations fail for as long as this object lives, so the inner block must end before
        // the read is tried again.
        FailAllocations failing(1);
        EXPECT_FALSE(f->readRecord(body, st));
    }
    EXPECT_EQ(st.code, ENOMEM);
    // The position is unchanged, so the same record can be read once there is memory.
    EXPECT_EQ(f->position(), 0);
    ASSERT_TRUE(f->readRecord(body, st));
    EXPECT_EQ(body, pattern(5000, 1));
}

TEST_F(RecFile, TextLinesStripOneCarriageReturnAndReadAnUnendedLastLine)
{
    const std::string p = file("t.txt");
    // Of the two carriage returns after the second word one belongs to the line end and is
    // removed, and the other is text and stays. The last line has no newline and still counts as a
    // line.
    writeRaw(p, bytesOf("first\r\nsecond\r\r\n\nlast"));
    auto f = openFile(p, FileStatus::Old, FileForm::Formatted);
    IoStatus st;
    std::string line;
    std::vector<std::string> got;
    while (f->readLine(line, st)) got.push_back(line);
    EXPECT_TRUE(st.endOfFile());
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second\r", "", "last"}));

    // Backspace steps back one line, also over the unended last line.
    ASSERT_TRUE(f->backspace(st));
    ASSERT_TRUE(f->readLine(line, st));
    EXPECT_EQ(line, "last");
    // Two steps back from behind the last line lead in front of the empty one, which must count as
    // a line in this direction too.
    ASSERT_TRUE(f->backspace(st));
    ASSERT_TRUE(f->backspace(st));
    ASSERT_TRUE(f->readLine(line, st));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(f->rewind(st));
    ASSERT_TRUE(f->readLine(line, st));
    // Stepping back over the first line has no earlier newline to stop at, so it must stop at the
    // start of the file.
    ASSERT_TRUE(f->backspace(st));
    EXPECT_EQ(f->position(), 0);
}

TEST_F(RecFile, TextWritesAppendLinesAndCutTheRestAfterARewind)
{
    const std::string p = file("w.txt");
    auto f = openFile(p, FileStatus::New, FileForm::Formatted);
    IoStatus st;
    ASSERT_TRUE(f->writeLine("alpha", st));
    ASSERT_TRUE(f->writeLine("", st));
    ASSERT_TRUE(f->writeLine(std::string(100000, 'x'), st));
    // No flush is needed between writing and going back: the line read next is one that may not
    // have reached the disk yet.
    ASSERT_TRUE(f->rewind(st));
    std::string line;
    ASSERT_TRUE(f->readLine(line, st));
    EXPECT_EQ(line, "alpha");
    // Writing after the first line cuts off the two that followed, the 100000 characters included,
    // just as it does with binary records.
    ASSERT_TRUE(f->writeLine("beta", st));
    ASSERT_TRUE(f->close(true, st));
    EXPECT_EQ(textOf(contents(p)), "alpha\nbeta\n");
}

TEST_F(RecFile, FormAndAccessMismatchesAreRefused)
{
    const std::string p = file("f.txt");
    // A text file opened for sequential access refuses calls that belong to another form or
    // access, with one status for framed records, numbered records and bytes at a position.
    auto f = openFile(p, FileStatus::New, FileForm::Formatted);
    IoStatus st;
    EXPECT_FALSE(f->writeRecord(bytesOf("x"), st));
    EXPECT_EQ(st.code, kWrongForm);
    Bytes b(4);
    EXPECT_FALSE(f->readDirect(1, b, st));
    EXPECT_EQ(st.code, kWrongForm);
    std::size_t got = 0;
    EXPECT_FALSE(f->readBytes(0, b, got, st));
    EXPECT_EQ(st.code, kWrongForm);
}

TEST_F(RecFile, DirectAccessRecordsByNumber)
{
    const std::string p = file("d.bin");
    auto f = openFile(p, FileStatus::New, FileForm::Unformatted, FileAccess::Direct, 8);
    IoStatus st;
    // Writing the third record first makes the file 3 * 8 = 24 bytes long at once, and record 2,
    // never written, reads as zeros.
    ASSERT_TRUE(f->writeDirect(3, bytesOf("CCCCCCCC"), st));
    // A short record is filled up to its eight bytes, with zeros in a binary file; the text file
    // further down is filled with blanks.
    ASSERT_TRUE(f->writeDirect(1, bytesOf("AAA"), st));
    EXPECT_EQ(f->size(), 24);
    Bytes rec(8);
    ASSERT_TRUE(f->readDirect(1, rec, st));
    EXPECT_EQ(rec, concat({bytesOf("AAA"), Bytes(5, std::byte{0})}));
    ASSERT_TRUE(f->readDirect(2, rec, st));
    EXPECT_EQ(rec, Bytes(8, std::byte{0}));
    Bytes part(2);
    // Asking for less than a record is allowed and gives its first bytes, while asking for more,
    // as with nine bytes below, is a short record.
    ASSERT_TRUE(f->readDirect(3, part, st));
    EXPECT_EQ(textOf(part), "CC");

    EXPECT_FALSE(f->readDirect(4, rec, st));
    EXPECT_TRUE(st.endOfFile());
    EXPECT_FALSE(f->writeDirect(1, bytesOf("123456789"), st));
    EXPECT_EQ(st.code, kRecordTooLong);
    Bytes nine(9);
    EXPECT_FALSE(f->readDirect(1, nine, st));
    EXPECT_EQ(st.code, kShortRecord);
    // Record numbers begin at 1.
    EXPECT_FALSE(f->readDirect(0, rec, st));
    EXPECT_EQ(st.code, kBadRecordNumber);
    // The number times the record length would overflow a 64-bit offset, so it has to be refused
    // before the offset is worked out.
    EXPECT_FALSE(f->writeDirect(INT64_MAX, rec, st));
    EXPECT_EQ(st.code, kBadRecordNumber);
    ASSERT_TRUE(f->close(true, st));

    auto t = openFile(file("d.txt"), FileStatus::New, FileForm::Formatted, FileAccess::Direct, 5);
    ASSERT_TRUE(t->writeDirect(1, bytesOf("ab"), st));
    ASSERT_TRUE(t->close(true, st));
    EXPECT_EQ(textOf(contents(file("d.txt"))), "ab   ");

    // Direct access without a record length is turned down before the file is touched, so no empty
    // file is left at the name.
    OpenRequest noRecl{file("n.bin"), FileAccess::Direct, FileForm::Unformatted, FileStatus::New, FileAction::ReadWrite, 0, false};
    EXPECT_FALSE(RecordFile::open(noRecl, st));
    EXPECT_EQ(st.code, kBadOpenRequest);
    EXPECT_FALSE(fileExists(file("n.bin")));
}

TEST_F(RecFile, StreamBytesAtPositions)
{
    const std::string p = file("s.dat");
    auto f = openFile(p, FileStatus::New, FileForm::Unformatted, FileAccess::Stream);
    IoStatus st;
    ASSERT_TRUE(f->writeStream(Bytes{std::byte{0xFD}}, st));
    ASSERT_TRUE(f->writeStream(bytesOf("hello"), st));
    // Writing at position 3 replaces the two letters l and leaves the o behind them. Streams are
    // not cut off after a write, unlike records and lines.
    ASSERT_TRUE(f->writeBytes(3, bytesOf("LL"), st));
    Bytes b(4);
    std::size_t got = 0;
    // Reading at a position also moves the stream: the next readStream goes on from byte 4.
    ASSERT_TRUE(f->readBytes(0, b, got, st));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(b, concat({Bytes{std::byte{0xFD}}, bytesOf("heL")}));
    ASSERT_TRUE(f->readStream(b, got, st));
    // Two bytes were left for a buffer of four. A short read is a success with the count given
    // back, and the end of the file is reported only when nothing is left.
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(textOf(Bytes(b.begin(), b.begin() + 2)), "Lo");
    EXPECT_FALSE(f->readStream(b, got, st));
    EXPECT_TRUE(st.endOfFile());
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(f->close(true, st));
    EXPECT_EQ(contents(p), concat({Bytes{std::byte{0xFD}}, bytesOf("heLLo")}));
}

TEST_F(RecFile, OpenStatusesAndTheErrnoTheyGive)
{
    const std::string p = file("o.bin");
    IoStatus st;
    OpenRequest request;
    request.path = p;
    request.status = FileStatus::Old;
    EXPECT_FALSE(RecordFile::open(request, st));
    EXPECT_EQ(st.code, ENOENT);
    // The message is the system's text for the error number, and the same text is left, padded
    // with blanks, in the run state.
    EXPECT_EQ(st.message, ioStatusFromErrno(ENOENT).message);
    EXPECT_EQ(trimmed(zvbas1().iomsgstring), st.message);

    request.status = FileStatus::New;
    auto f = RecordFile::open(request, st);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->writeRecord(bytesOf("data"), st));
    ASSERT_TRUE(f->close(true, st));
    // New insists on making the file, so one that exists already is refused and not emptied;
    // Replace, below, does empty it.
    EXPECT_FALSE(RecordFile::open(request, st));
    EXPECT_EQ(st.code, EEXIST);

    request.status = FileStatus::Replace;
    f = RecordFile::open(request, st);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 0);
    // The false asks for the file to be removed at the close.
    ASSERT_TRUE(f->close(false, st));
    EXPECT_FALSE(fileExists(p));

    request.path = tempDir();
    request.status = FileStatus::Old;
    EXPECT_FALSE(RecordFile::open(request, st));
    EXPECT_EQ(st.code, EISDIR);

    // Read only: writing is refused, and a file to create cannot be read-only.
    writeRecords(p, {bytesOf("x")});
    request.path = p;
    request.action = FileAction::Read;
    f = RecordFile::open(request, st);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->writeRecord(bytesOf("y"), st));
    EXPECT_EQ(st.code, EBADF);
    request.status = FileStatus::New;
    // The file exists here, yet the answer is not EEXIST: the request contradicts itself and is
    // refused before the name is looked up.
    EXPECT_FALSE(RecordFile::open(request, st));
    EXPECT_EQ(st.code, kBadOpenRequest);
}

TEST_F(RecFile, ScratchFilesAreFreshAndGoAwayWhenClosed)
{
    OpenRequest request;
    // For a scratch file the path names the folder, and each open makes a file of its own in it.
    request.path = tempDir();
    request.status = FileStatus::Scratch;
    IoStatus st;
    auto a = RecordFile::open(request, st);
    auto b = RecordFile::open(request, st);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->path(), b->path());
    EXPECT_TRUE(fileExists(a->path()));
    ASSERT_TRUE(a->writeRecord(bytesOf("w"), st));
    // The names are copied because the second object is gone by the time its file is looked for.
    const std::string na = a->path();
    const std::string nb = b->path();
    // Asking to keep a scratch file has no effect: it is removed at the close. Dropping the object
    // without a close, as with the second one, removes it as well.
    ASSERT_TRUE(a->close(true, st));
    EXPECT_FALSE(fileExists(na));
    b.reset();
    EXPECT_FALSE(fileExists(nb));
}

// A close that deletes removes the file that was opened, found the way the
// open found it: through a link followed by "..", not the name that
// "link/.." becomes when read as text.  A name that has come to lead to
// another file since the open is left alone and the close says so.
TEST_F(RecFile, DeletingRemovesTheFileOpenedNeverABystander)
{
    fs::create_directories(file("realdir/sub"));
    // The system follows the link first, so link/../out.txt means realdir/out.txt. Shortened as
    // text, the same path would become out.txt beside the link, which is where the bystander is.
    fs::create_directory_symlink(file("realdir/sub"), file("link"));
    writeRecords(file("out.txt"), {bytesOf("bystander")});
    writeRecords(file("realdir/out.txt"), {bytesOf("mine")});
    const std::string viaLink = file("link/../out.txt");

    // Scratch-like delete on close, and the same by way of a unit.
    auto f = openFile(viaLink, FileStatus::Old);
    ASSERT_TRUE(f);
    IoStatus st;
    ASSERT_TRUE(f->close(false, st)) << st.message;
    EXPECT_FALSE(fileExists(file("realdir/out.txt")));
    EXPECT_TRUE(fileExists(file("out.txt")));

    zvbas1().units[0].alloc = 1;
    OpenRequest request;
    request.path = viaLink;
    // Opening as New succeeds only if the first deletion really took away the file that this path
    // leads to.
    request.status = FileStatus::New;
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    ASSERT_TRUE(closeUnit(51, false, st)) << st.message;
    EXPECT_FALSE(fileExists(file("realdir/out.txt")));
    EXPECT_EQ(contents(file("out.txt")), concat({le32(9), bytesOf("bystander"), le32(9)}));

    // The name now leads elsewhere: nothing is deleted, and the close
    // says the run had nothing there to delete.
    f = openFile(file("moved.bin"), FileStatus::New);
    ASSERT_TRUE(f);
    // After the rename the open handle belongs to away.bin, while the name it was opened by leads
    // to a different file.
    fs::rename(file("moved.bin"), file("away.bin"));
    writeRecords(file("moved.bin"), {bytesOf("newcomer")});
    EXPECT_TRUE(f->close(false, st)) << st.message;
    // The close itself succeeds, so the caller has to ask this to learn that nothing was deleted.
    EXPECT_TRUE(f->otherFileAtName());
    EXPECT_EQ(contents(file("moved.bin")), concat({le32(8), bytesOf("newcomer"), le32(8)}));
    EXPECT_TRUE(fileExists(file("away.bin")));
}

TEST_F(RecFile, WriteErrorsAreReportedNotLost)
{
    // On Linux this device accepts being opened and fails writes with ENOSPC, which gives a full
    // disk without filling one. Systems without it skip the test.
    if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    OpenRequest request;
    request.path = "/dev/full";
    request.action = FileAction::Write;
    IoStatus st;
    auto f = RecordFile::open(request, st);
    ASSERT_TRUE(f) << st.message;
    // The record fits in the buffer, so the write succeeds and the failure comes to light only at
    // the flush. A caller that checks writes alone would miss it.
    ASSERT_TRUE(f->writeRecord(bytesOf("buffered"), st));
    EXPECT_FALSE(f->flush(st));
    EXPECT_EQ(st.code, ENOSPC);
    ASSERT_TRUE(f->writeRecord(bytesOf("again"), st));
    EXPECT_FALSE(f->close(true, st));
    EXPECT_EQ(st.code, ENOSPC);
    EXPECT_TRUE(f->isOpen());   // the close can be tried again
}

TEST_F(RecFile, UnitsConnectFilesAndInquireFindsThemByAnyName)
{
    const std::string p = file("u.bin");
    zvbas1().units[0].alloc = 1;
    IoStatus st;
    OpenRequest request;
    request.path = p;
    request.status = FileStatus::New;
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    ASSERT_NE(unitFile(51), nullptr);
    EXPECT_EQ(unitOfOpenFile(p), 51);
    // The file is recognised by what the path leads to and not by its spelling. A file that is not
    // connected gives 0, which is no unit number.
    EXPECT_EQ(unitOfOpenFile(tempDir() + "/./u.bin"), 51);
    EXPECT_EQ(unitOfOpenFile(file("other.bin")), 0);
    std::string name, access;
    EXPECT_TRUE(inquireUnit(51, name, access));
    EXPECT_EQ(name, p);
    EXPECT_EQ(access, "SEQUENTIAL");
    EXPECT_FALSE(inquireUnit(52, name, access));
    EXPECT_EQ(access, "UNDEFINED");

    // The three refusals differ: unit 51 has a file already, unit 52 is free but the file is
    // connected to 51, and 300 is not a unit that can be used.
    request.status = FileStatus::Old;
    EXPECT_FALSE(openUnit(51, request, st));
    EXPECT_EQ(st.code, kUnitBusy);
    EXPECT_FALSE(openUnit(52, request, st));
    EXPECT_EQ(st.code, kFileOnOtherUnit);
    EXPECT_FALSE(openUnit(300, request, st));
    EXPECT_EQ(st.code, kNotConnected);

    ASSERT_TRUE(unitFile(51)->writeRecord(bytesOf("kept"), st));
    ASSERT_TRUE(closeUnit(51, true, st));
    EXPECT_EQ(unitFile(51), nullptr);
    EXPECT_EQ(unitOfOpenFile(p), 0);
    // A unit is closed once; a second close finds nothing connected and is an error.
    EXPECT_FALSE(closeUnit(51, true, st));
    EXPECT_EQ(st.code, kNotConnected);
    EXPECT_EQ(contents(p), concat({le32(4), bytesOf("kept"), le32(4)}));

    // Once unit 51 has let go of the file, another unit may take it, and closing that one with
    // false removes the file.
    ASSERT_TRUE(openUnit(52, request, st));
    ASSERT_TRUE(closeUnit(52, false, st));
    EXPECT_FALSE(fileExists(p));
}

// Random mixes of writes, reads, skips and backspaces across buffer
// boundaries agree with a plain model of the record list.
TEST_F(RecFile, RandomWorkAgreesWithAModelOfTheRecords)
{
    const std::string p = file("r.bin");
    // A fixed seed makes each run do the same steps, so the step number in a failure message is
    // enough to find it again.
    std::mt19937 rng(12345);
    auto f = openFile(p, FileStatus::New);
    IoStatus st;
    std::vector<Bytes> model;
    std::size_t at = 0;   // index of the next record
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 10);
        if (op < 4) {
            // One record in eight may be up to 89999 bytes long, so that records often start or
            // end across a buffer boundary; the others are short.
            const std::size_t n = (rng() % 8 == 0) ? rng() % 90000 : rng() % 300;
            Bytes b = pattern(n, static_cast<unsigned>(step));
            ASSERT_TRUE(f->writeRecord(b, st)) << st.message;
            // A write in the middle drops the records after it, and the model has to do the same
            // before it adds the new one.
            model.resize(at);
            model.push_back(b);
            ++at;
        } else if (op < 6) {
            Bytes b;
            if (at < model.size()) {
                ASSERT_TRUE(f->readRecord(b, st)) << st.message;
                ASSERT_EQ(b, model[at]) << "step " << step;
                ++at;
            } else {
                // At the end a read must fail without moving, since the model's index stays where
                // it is and the next step builds on it.
                ASSERT_FALSE(f->readRecord(b, st));
                ASSERT_TRUE(st.endOfFile());
            }
        } else if (op < 7) {
            if (at < model.size()) {
                ASSERT_TRUE(f->skipRecord(st)) << st.message;
                ++at;
            }
        } else if (op < 9) {
            ASSERT_TRUE(f->backspace(st)) << st.message;
            if (at > 0) --at;
        } else {
            ASSERT_TRUE(f->rewind(st));
            at = 0;
        }
    }
    ASSERT_TRUE(f->close(true, st));
    // Read again through a new handle, so that the comparison covers what reached the file and not
    // what the first handle still held in its buffer.
    auto g = openFile(p, FileStatus::Old);
    Bytes b;
    for (const auto& m : model) {
        ASSERT_TRUE(g->readRecord(b, st)) << st.message;
        ASSERT_EQ(b, m);
    }
    EXPECT_FALSE(g->readRecord(b, st));
    EXPECT_TRUE(st.endOfFile());
}


// Records written in two pieces, read whole, exactly into two pieces, or
// looked at, at every size on both sides of the large-record path, with
// jumps back to record starts seen before: all agree with a model.
TEST_F(RecFile, TwoPieceWritesAndExactReadsAgreeWithAModel)
{
    const std::string p = file("pieces.bin");
    std::mt19937 rng(4242);
    auto f = openFile(p, FileStatus::New);
    IoStatus st;
    std::vector<Bytes> model;
    // Always one entry longer than the model, as the last one is the end of the file and so the
    // start of the next record.
    std::vector<std::int64_t> starts{0};   // starts[k]: where record k begins
    std::size_t at = 0;
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(rng() % 12);
        if (op < 4) {
            // A quarter of the records have 15000 to 74999 bytes, to reach the path for large
            // records as well as the one for small.
            const std::size_t n = (rng() % 4 == 0) ? 15000 + rng() % 60000 : rng() % 400;
            const Bytes b = pattern(n, static_cast<unsigned>(step));
            // The cut may fall at either end, so one of the two pieces can be empty; the record in
            // the file must not depend on where it lies.
            const std::size_t cut = n == 0 ? 0 : rng() % (n + 1);
            const std::uint64_t before = f->contentStamp();
            const bool atEnd = f->position() == f->size();
            ASSERT_TRUE(f->writeRecord(std::span(b).first(cut), std::span(b).subspan(cut), st)) << st.message;
            // Writing on at the end keeps the stamp; cutting records off does not.
            EXPECT_EQ(f->contentStamp() == before, atEnd) << "step " << step;
            model.resize(at);
            model.push_back(b);
            // Keeps the start of the record just written and forgets those behind it, which were
            // cut off; the position after the write is then added as the new end.
            starts.resize(at + 1);
            starts.push_back(f->position());
            ++at;
        } else if (op < 6) {
            // Exact pieces: the right length reads, any other leaves it.
            if (at >= model.size()) continue;
            const Bytes& m = model[at];
            const bool right = rng() % 4 != 0;
            // A wrong size is one to three bytes too long. The buffers then differ from the record
            // by little, which is the case easiest to let through.
            const std::size_t n = right ? m.size() : m.size() + 1 + rng() % 3;
            Bytes front(std::min<std::size_t>(n, rng() % 16));
            Bytes rest(n - front.size());
            bool matched = false;
            // A different length is not an error: the call returns true, matched is false and the
            // file stays in front of the record, so the caller can read it another way.
            ASSERT_TRUE(f->readRecordExact(front, rest, matched, st)) << st.message;
            ASSERT_EQ(matched, right) << "step " << step;
            if (matched) {
                ASSERT_EQ(concat({front, rest}), m) << "step " << step;
                ++at;
            } else {
                ASSERT_EQ(f->position(), starts[at]);
            }
        } else if (op < 7) {
            Bytes b;
            if (at < model.size()) {
                ASSERT_TRUE(f->readRecord(b, st)) << st.message;
                ASSERT_EQ(b, model[at]) << "step " << step;
                ++at;
            }
        } else if (op < 8) {
            if (at < model.size()) {
                Bytes head(rng() % 12);
                std::int64_t length = -1;
                ASSERT_TRUE(f->peekRecordHead(head, length, st)) << st.message;
                ASSERT_EQ(length, static_cast<std::int64_t>(model[at].size()));
                // The head may be longer than the record, and then only the bytes the record has
                // can be compared.
                const std::size_t have = std::min(head.size(), model[at].size());
                const auto shown = static_cast<std::ptrdiff_t>(have);
                ASSERT_TRUE(std::equal(head.begin(), head.begin() + shown, model[at].begin()));
                ASSERT_EQ(f->position(), starts[at]);
            }
        } else if (op < 9) {
            if (at < model.size()) {
                ASSERT_TRUE(f->skipRecord(st)) << st.message;
                ++at;
            }
        } else if (op < 10) {
            ASSERT_TRUE(f->backspace(st)) << st.message;
            if (at > 0) --at;
        } else {
            // Jumps to the start of any record or to the end of the file, so later writes can cut
            // the file at any record and later reads start without the one before.
            at = rng() % (model.size() + 1);
            ASSERT_TRUE(f->seek(starts[at], st)) << st.message;
        }
    }
    ASSERT_TRUE(f->close(true, st));
    auto g = openFile(p, FileStatus::Old);
    Bytes b;
    for (const auto& m : model) {
        ASSERT_TRUE(g->readRecord(b, st)) << st.message;
        ASSERT_EQ(b, m);
    }
    EXPECT_FALSE(g->readRecord(b, st));
    EXPECT_TRUE(st.endOfFile());
}

TEST_F(RecFile, ALargeRecordWithADamagedLengthAfterItIsAFrameErrorOnEveryRead)
{
    const std::string p = file("tail.bin");
    const Bytes body = pattern(40000, 3);
    // The length behind the large body is one too small, and a good record follows it. The file is
    // thus long enough for the body, and the damage shows only when the two lengths are compared.
    writeRaw(p, concat({le32(3), bytesOf("abc"), le32(3), le32(40000), body, le32(39999), le32(1), bytesOf("z"),
                        le32(1)}));
    auto f = openFile(p, FileStatus::Old);
    IoStatus st;
    Bytes b;
    ASSERT_TRUE(f->readRecord(b, st));
    const std::int64_t second = f->position();
    EXPECT_FALSE(f->readRecord(b, st));
    EXPECT_EQ(st.code, kBadRecordFrame);
    Bytes front(8);
    Bytes rest(40000 - 8);
    bool matched = false;
    ASSERT_TRUE(f->seek(second, st));
    // A damaged frame makes this call return false, unlike a record of another length, which
    // returns true with matched unset.
    EXPECT_FALSE(f->readRecordExact(front, rest, matched, st));
    EXPECT_EQ(st.code, kBadRecordFrame);
    EXPECT_FALSE(f->skipRecord(st));
    EXPECT_EQ(st.code, kBadRecordFrame);
    EXPECT_EQ(f->position(), second);
    // Seeking past the end of the file is refused.
    EXPECT_FALSE(f->seek(f->size() + 1, st));
}


// A name where the run made a file opens that file or none: one renamed
// over it, or made there after the run's went, is neither read nor written
// (under any spelling of the name), and stays as it is; a file the run
// removed and made again under the name is its own again.
TEST_F(RecFile, ANameWhereTheRunMadeAFileOpensOnlyThatFile)
{
    const std::string p = file("made.bin");
    // Writing through RecordFile makes this a file of the run. The one written with writeRaw and
    // renamed over it is not, although it stands at the same name.
    writeRecords(p, {bytesOf("the run's")});
    writeRaw(file("user.bin"), bytesOf("the user's"));
    fs::rename(file("user.bin"), p);
    // The name as it was made, one with a dot in it, and one that goes up a folder and back down
    // all lead to the same place, so a check that compares spellings would let two of them
    // through.
    for (const std::string& name : {p, tempDir() + "/./made.bin", tempDir() + "/../" +
                                                                      fs::path(tempDir()).filename().string() + "/made.bin"}) {
        SCOPED_TRACE(name);
        for (const FileAction action : {FileAction::Read, FileAction::ReadWrite}) {
            OpenRequest request;
            request.path = name;
            request.action = action;
            IoStatus st;
            EXPECT_FALSE(RecordFile::open(request, st));
            EXPECT_EQ(st.code, kNotTheRunsFile);
            // The message repeats the name as the caller wrote it, not a shortened form.
            EXPECT_NE(st.message.find(name), std::string::npos) << st.message;
        }
    }
    EXPECT_EQ(contents(p), bytesOf("the user's"));

    const std::string again = file("again.bin");
    auto f = openFile(again, FileStatus::New);
    IoStatus st;
    // The run deletes its own file here and makes a new one under the name. The new file counts as
    // the run's, so the open at the end must work.
    ASSERT_TRUE(f->close(false, st)) << st.message;
    writeRecords(again, {bytesOf("made again")});
    EXPECT_TRUE(openFile(again, FileStatus::Old));
}

// A folder moved while the run works in it, and a copy put back at its
// name: the run's files are made, found, read and deleted where the run
// first reached the folder, and the copy, with its copies of the run's
// files, stays as it was.
TEST_F(RecFile, AMovedFolderKeepsTheRunsFilesWhereItFirstReachedThem)
{
    startRun();
    zvbas1().units[0].alloc = 1;
    zvbas1().units[1].alloc = 1;
    const std::string w = file("w");
    fs::create_directory(w);
    OpenRequest request;
    request.path = w + "/work.bin";
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    ASSERT_TRUE(unitFile(51)->writeRecord(bytesOf("the run's"), st));
    ASSERT_TRUE(unitFile(51)->flush(st));
    fs::rename(w, w + ".moved");
    // From here on the old path leads to a copy that looks the same, contents included, and only
    // the moved folder holds the run's own files.
    fs::copy(w + ".moved", w, fs::copy_options::recursive);
    const Bytes copied = contents(w + "/work.bin");

    // The path still uses the old folder name; the new file must appear in the moved folder all
    // the same.
    request.path = w + "/second.bin";
    ASSERT_TRUE(openUnit(52, request, st)) << st.message;
    EXPECT_TRUE(fs::exists(w + ".moved/second.bin"));
    // The two checks differ on purpose. fs::exists asks for what stands at that path now and finds
    // nothing, while fileExists looks where the run keeps its files and finds the new one.
    EXPECT_FALSE(fs::exists(w + "/second.bin"));
    EXPECT_TRUE(fileExists(w + "/second.bin"));
    // Both folders now hold a work.bin, and the old path must still lead to the one connected to
    // unit 51.
    EXPECT_EQ(unitOfOpenFile(w + "/work.bin"), 51);
    ASSERT_TRUE(closeUnit(51, false, st)) << st.message;
    ASSERT_TRUE(closeUnit(52, false, st)) << st.message;
    EXPECT_FALSE(fs::exists(w + ".moved/work.bin"));
    EXPECT_FALSE(fs::exists(w + ".moved/second.bin"));
    EXPECT_EQ(contents(w + "/work.bin"), copied);
    // Once the run's file is deleted its entry must go as well, or a later signal could remove the
    // copy that now stands at that name.
    EXPECT_FALSE(isSignalCleanupFile(w + "/work.bin"));
}

// A folder that refuses every change (the immutable flag, which even the
// superuser's removals obey; write access taken away otherwise).
class FrozenFolder {
public:
    // Keeps a descriptor to the folder, through which the permission bits are changed and later
    // given back. If the folder cannot be opened, nothing is changed and frozen() says so.
    explicit FrozenFolder(const std::string& dir)
        : dir_(dir), fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0) return;
        // Permission bits do not stop the superuser from deleting, so as root the immutable flag
        // is used. For other users, taking away write access to the folder is enough.
        if (::geteuid() == 0) immutable_ = testing::setImmutable(dir_, true);
        else readOnly_ = ::fchmod(fd_, 0555) == 0;
    }
    // The folder must be open to changes again before it can be cleaned up, also when a test
    // leaves early through a failed assertion or a skip.
    ~FrozenFolder() { thaw(); }
    // A copy would thaw the folder and close the descriptor a second time.
    FrozenFolder(const FrozenFolder&) = delete;
    FrozenFolder& operator=(const FrozenFolder&) = delete;
    [[nodiscard]] bool frozen() const { return immutable_ || readOnly_; }
    // May be called more than once: the flags and the descriptor are reset, so the destructor
    // finds nothing left to do after an earlier call.
    void thaw()
    {
        if (immutable_) (void)testing::setImmutable(dir_, false);
        if (readOnly_) (void)::fchmod(fd_, 0755);
        immutable_ = readOnly_ = false;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    std::string dir_;
    int fd_;
    bool immutable_ = false;
    bool readOnly_ = false;
};

// A close that deletes and that the system refuses leaves the file the
// run's: it stays on the signal list and in the run's journal, so that a
// signal or a later run removes it, until it is gone; the close names it
// with the system's words and the run goes on.
TEST_F(RecFile, AFileTheSystemWillNotRemoveStaysListedUntilItIsGone)
{
    startRun();
    startRunJournal();
    zvbas1().units[0].alloc = 1;
    const std::string dir = file("frozen");
    fs::create_directory(dir);
    const std::string work = dir + "/work.bin";
    OpenRequest request;
    request.path = work;
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    const std::vector<std::string> journals = runJournalFiles();
    ASSERT_EQ(journals.size(), 1u);
    // Reads the journal from disk each time, as a later run would, so it sees what has been
    // recorded there and not what this process remembers.
    const auto listed = [&] { return readJournal(testing::fileBytes(journals.front())).count("work.bin") != 0; };
    ASSERT_TRUE(listed());
    {
        // Lives in a block of its own so that the folder is thawed before the removal below is
        // tried again.
        FrozenFolder frozen(dir);
        if (!frozen.frozen()) GTEST_SKIP() << "no folder here refuses changes";
        // The close counts as a success although the file is still there. The unit is free again,
        // and the failure is told on the terminal.
        EXPECT_TRUE(closeUnit(51, false, st)) << st.message;
        EXPECT_TRUE(terminalHas("(The file '" + work + "' could not be removed (")) << terminalText();
        EXPECT_TRUE(fs::exists(work));
        EXPECT_TRUE(isSignalCleanupFile(work));
        EXPECT_TRUE(listed());
        // Nothing of the attempt is left: the file stayed at its name.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    }
    // With the folder writable again the listed file can be removed, and its journal entry goes
    // together with it. An entry left behind would send a later run after a file that no longer
    // exists.
    EXPECT_EQ(removeSignalCleanupFile(work), ListedRemoval::removed);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(listed());
}

// A close that deletes while the run cannot tell whether the file at the
// name is the one open (its descriptor cannot be read, or the leaf cannot
// once it is moved aside: a network file system whose connection has
// dropped) leaves what is there as it is, the run's own file and one put
// at its name alike: named once with the system's words, never as
// another's file, and claimed no longer.  The verdict stands: found once
// (here as the rename point finds it), a later close with delete takes it
// without a look of its own; a file made at the name anew is the run's
// again.
TEST_F(RecFile, ADeleteThatCannotTellTheFileLeavesItAsItIs)
{
    std::string why;
    if (!testing::callFiltersWork(why)) GTEST_SKIP() << why;
    startRun();
    startRunJournal();
    zvbas1().units[0].alloc = 1;
    // Two ways of failing to identify the file: the first refuses the look at the open descriptor,
    // the second refuses with EIO the statx calls whose flags hold AT_SYMLINK_NOFOLLOW.
    const struct {
        const char* name;
        std::vector<testing::ProcessStart::RefusedCall> refused;
    } unread[] = {
        {"its descriptor unread", testing::fstatRefused()},
        {"the leaf unread once moved aside", {{SYS_statx, EIO, 2, AT_SYMLINK_NOFOLLOW}}},
    };
    int k = 0;
    for (const auto& c : unread) {
        // In the second round another file stands at the name. The run cannot tell the two rounds
        // apart, so it must act the same in both and delete neither file.
        for (const bool put : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (put ? ", a file put at its name" : ""));
            const std::string work = file("work" + std::to_string(++k) + ".bin");
            OpenRequest request;
            request.path = work;
            request.status = FileStatus::New;
            IoStatus st;
            ASSERT_TRUE(openUnit(51, request, st)) << st.message;
            ASSERT_TRUE(unitFile(51)->writeRecord(bytesOf("the run's"), st)) << st.message;
            ASSERT_TRUE(unitFile(51)->flush(st)) << st.message;
            const Bytes expected = put ? bytesOf("the user's") : concat({le32(9), bytesOf("the run's"), le32(9)});
            if (put) {
                // Written beside and renamed over the name, which makes it a different file.
                // Writing to the name directly would change the contents of the run's own file,
                // which is still open.
                writeRaw(work + ".user", expected);
                fs::rename(work + ".user", work);
            }
            std::string said;
            // The function reports by number which check failed: 1 for the close itself, 2 for the
            // line missing or said twice, 3 for blaming another file, 4 for a file still on the
            // signal list. The number comes back as the result, with 0 when the checks hold.
            const int result = testing::runRefusingCalls(
                c.refused,
                [&] {
                    IoStatus closed;
                    if (!closeUnit(51, false, closed)) return 1;
                    const std::string line = cannotTellLine(work, EIO);
                    const std::string text = terminalText();
                    const auto at = text.find(line);
                    if (at == std::string::npos || text.find(line, at + 1) != std::string::npos) return 2;
                    if (terminalHas("another has taken its name")) return 3;
                    return isSignalCleanupFile(work) ? 4 : 0;
                },
                said);
            EXPECT_EQ(result, 0) << terminalText() << said;
            EXPECT_EQ(contents(work), expected);
            // A removal may move the file aside under a name with this prefix before looking at
            // it, so an entry with the prefix would mean that the file was not put back.
            for (const auto& e : fs::directory_iterator(tempDir()))
                EXPECT_FALSE(e.path().filename().string().starts_with(kRemovalAsidePrefix)) << e.path();
            // The close made under the refused calls did not free the unit here, so it is closed
            // now, keeping the file, before the next round opens unit 51 again.
            ASSERT_TRUE(closeUnit(51, true, st)) << st.message;
        }
    }

    const std::string work = file("told.bin");
    OpenRequest request;
    request.path = work;
    request.status = FileStatus::New;
    IoStatus st;
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    // Records the verdict as if an earlier look had failed with EIO. The output is cleared after
    // it, so that anything on the terminal later would come from the close.
    noteCannotTell(work, EIO, true);
    clearOutput();
    ASSERT_TRUE(closeUnit(51, false, st)) << st.message;
    // The file could be identified without trouble now, but the verdict already given holds, so
    // the close leaves it there.
    EXPECT_TRUE(fs::exists(work));
    EXPECT_EQ(terminalText(), "");
    EXPECT_FALSE(isSignalCleanupFile(work));
    // The file is taken away from outside and made again under the same name. The verdict belonged
    // to the old file, so the new one is deleted at its close as usual.
    fs::remove(work);
    ASSERT_TRUE(openUnit(51, request, st)) << st.message;
    ASSERT_TRUE(closeUnit(51, false, st)) << st.message;
    EXPECT_FALSE(fs::exists(work));
}

}  // namespace
}  // namespace services
