// The I/O fault seam read from its variable: which operation of which kind
// fails, with which error, for how long; a value it cannot read makes
// nothing fail.
#include "services/iofault.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "services/recfile.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

class IoFaultSeam : public ::testing::Test {
protected:
    void TearDown() override { set(nullptr); }
    static void set(const char* value)
    {
        if (value == nullptr) ::unsetenv("ZV_IO_FAULT");
        else ::setenv("ZV_IO_FAULT", value, 1);
        detail::rereadIoFault();
    }
    // The errors of `n` operations of the kind in turn.
    static std::vector<int> run(IoOp op, int n, const char* path = "")
    {
        std::vector<int> codes;
        for (int i = 0; i < n; ++i) codes.push_back(ioFault(op, path));
        return codes;
    }
    void SetUp() override
    {
        set("journal:1:EIO");
        if (ioFault(IoOp::Journal) == 0) GTEST_SKIP() << "a build without the fault seam";
    }
};

TEST_F(IoFaultSeam, TheNthOperationOfItsKindFails)
{
    struct Case {
        const char* value;
        IoOp op;
        const char* path;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"write:2:EIO", IoOp::Write, "a.har", {0, EIO, 0, 0}},
        {"fsync:1:ENOSPC", IoOp::Sync, "", {ENOSPC, 0, 0, 0}},
        {"journal:3:EIO", IoOp::Journal, "", {0, 0, EIO, 0}},
        // A write to a log counts as a log write, not a write.
        {"logwrite:2:ENOSPC", IoOp::Write, "x.log", {0, ENOSPC, 0, 0}},
        {"write:1:EIO", IoOp::Write, "x.log", {0, 0, 0, 0}},
        // A read-only file system stays so.
        {"rename:2:EROFS", IoOp::Rename, "", {0, EROFS, EROFS, EROFS}},
        {"journal:1:EROFS", IoOp::Journal, "", {EROFS, EROFS, EROFS, EROFS}},
        // The hold is no failure.
        {"rename:1:stop", IoOp::Rename, "", {0, 0, 0, 0}},
        // What cannot be read fails nothing.
        {"journal:0:EIO", IoOp::Journal, "", {0, 0, 0, 0}},
        {"journal:x:EIO", IoOp::Journal, "", {0, 0, 0, 0}},
        {"journal:1:EPERM", IoOp::Journal, "", {0, 0, 0, 0}},
        {"write:1:stop", IoOp::Write, "a.har", {0, 0, 0, 0}},
        // A temporary name's making is only held at, never failed.
        {"tempname:1:EIO", IoOp::TempName, "", {0, 0, 0, 0}},
        {"handover:1:EIO", IoOp::Handover, "", {0, 0, 0, 0}},
        {"takeover:1:EIO", IoOp::TakeOver, "", {0, 0, 0, 0}},
        {"unlink:1:EIO", IoOp::Journal, "", {0, 0, 0, 0}},
        {"journal:1", IoOp::Journal, "", {0, 0, 0, 0}},
        {"", IoOp::Journal, "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set(c.value);
        EXPECT_EQ(run(c.op, 4, c.path), c.codes);
    }
}

// Faults of several kinds at once, each counted by its own kind, in any
// order; a kind given twice takes the later.
TEST_F(IoFaultSeam, SeveralKindsCountEachTheirOwn)
{
    set("rename:1:EIO,journal:2:EROFS");
    EXPECT_EQ(run(IoOp::Journal, 1), (std::vector<int>{0}));
    EXPECT_EQ(run(IoOp::Rename, 2), (std::vector<int>{EIO, 0}));
    EXPECT_EQ(run(IoOp::Journal, 2), (std::vector<int>{EROFS, EROFS}));
    EXPECT_EQ(run(IoOp::Write, 2), (std::vector<int>{0, 0}));
    set("write:1:EIO,bogus,write:2:ENOSPC");
    EXPECT_EQ(run(IoOp::Write, 3), (std::vector<int>{0, ENOSPC, 0}));
}

// A close (or open) fault picks its file by the end of its name and
// counts that file's closes (opens) only: from the N-th on each fails, and
// no other kind's count moves.  An open takes the refusals of an open
// besides a sick disk's.
TEST_F(IoFaultSeam, ACloseOrOpenFaultPicksItsFileByTheEndOfItsName)
{
    struct Case {
        const char* value;
        std::vector<const char*> names;   // the files closed (opened), in turn
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"open:.el2:1:EMFILE", {"a.har", "zvxx1.el2", "zvxx1.el2"}, {0, EMFILE, EMFILE}},
        {"open:in.har:2:ENOMEM", {"in.har", "in.har", "in.har"}, {0, ENOMEM, ENOMEM}},
        {"open:x:1:EACCES", {"x"}, {EACCES}},
        {"open:x:1:ENFILE", {"x"}, {ENFILE}},
        {"open:x:1:EPERM", {"x"}, {0}},
        {"close:x:1:EMFILE", {"x"}, {0}},
        {"close:.dis:2:EROFS", {"a.dis", "a.sl4", "a.dis", "a.dis", "b.sl4"}, {0, 0, EROFS, EROFS, 0}},
        {"close:run.sl4:1:EIO", {"run.sl4", "run.sl4", "prun.sl4x"}, {EIO, EIO, 0}},
        // The text may hold a colon: it runs to the count.
        {"close:a:b.dis:1:ENOSPC", {"x/a:b.dis", "b.dis"}, {ENOSPC, 0}},
        // What cannot be read fails nothing.
        {"close:.dis:0:EIO", {"a.dis"}, {0}},
        {"close::1:EIO", {"a.dis"}, {0}},
        {"close:.dis:EIO", {"a.dis"}, {0}},
        {"close:.dis:1:EPERM", {"a.dis"}, {0}},
        {"close:.dis:x:EIO", {"a.dis"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set(c.value);
        const bool open = std::string_view(c.value).starts_with("open:");
        std::vector<int> codes;
        for (const char* name : c.names) codes.push_back(open ? ioOpenFault(name) : ioCloseFault(name));
        EXPECT_EQ(codes, c.codes);
        // The other kind's files are not touched.
        EXPECT_EQ(open ? ioCloseFault(c.names.front()) : ioOpenFault(c.names.front()), 0);
    }
    set("close:.dis:1:EIO,write:2:EIO");
    EXPECT_EQ(run(IoOp::Write, 1), (std::vector<int>{0}));
    EXPECT_EQ(ioCloseFault("a.dis"), EIO);
    EXPECT_EQ(run(IoOp::Write, 2), (std::vector<int>{EIO, 0}));
}

// Through a file: the close that keeps a file written since it was opened
// fails before its buffered writes and leaves it open, those writes not
// made; a close of a file not written is not counted, and a close that
// deletes the file goes on.
class IoFaultClose : public testing::RunFixture {
protected:
    void TearDown() override
    {
        ::unsetenv("ZV_IO_FAULT");
        detail::rereadIoFault();
        RunFixture::TearDown();
    }
    std::unique_ptr<RecordFile> make(const std::string& name, FileStatus status)
    {
        OpenRequest rq;
        rq.path = tempDir() + "/" + name;
        rq.form = FileForm::Formatted;
        rq.status = status;
        IoStatus st;
        auto f = RecordFile::open(rq, st);
        EXPECT_TRUE(f) << st.message;
        return f;
    }
};

TEST_F(IoFaultClose, AFailedCloseLeavesTheFileOpenWithItsLastWritesUnmade)
{
    ::setenv("ZV_IO_FAULT", "journal:1:EIO", 1);
    detail::rereadIoFault();
    if (ioFault(IoOp::Journal) == 0) GTEST_SKIP() << "a build without the fault seam";
    ::setenv("ZV_IO_FAULT", "close:.dis:1:EROFS", 1);
    detail::rereadIoFault();
    IoStatus st;
    // Made and closed unwritten: not counted.
    auto empty = make("empty.dis", FileStatus::New);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->close(true, st)) << st.message;
    auto f = make("run.dis", FileStatus::New);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->writeLine("the last line", st)) << st.message;
    EXPECT_FALSE(f->close(true, st));
    EXPECT_EQ(st.code, EROFS);
    EXPECT_TRUE(f->isOpen());
    EXPECT_EQ(std::filesystem::file_size(tempDir() + "/run.dis"), 0u);
    EXPECT_FALSE(f->close(true, st));
    EXPECT_TRUE(f->isOpen());
    EXPECT_TRUE(f->close(false, st)) << st.message;
    EXPECT_FALSE(std::filesystem::exists(tempDir() + "/run.dis"));
    // Read back, not written: not counted, and goes on.
    std::ofstream(tempDir() + "/old.dis") << "a line\n";
    auto old = make("old.dis", FileStatus::Old);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->close(true, st)) << st.message;
}

}  // namespace
}  // namespace services
