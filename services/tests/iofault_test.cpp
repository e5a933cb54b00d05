// The I/O fault seam read from its variable: which operation of which kind
// fails, with which error, for how long; a value it cannot read makes
// nothing fail.
#include "services/iofault.hpp"

#include <cerrno>
#include <stdlib.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        {"journal:1:stop", IoOp::Journal, "", {0, 0, 0, 0}},
        // A temporary name's making is only held at, never failed.
        {"tempname:1:EIO", IoOp::TempName, "", {0, 0, 0, 0}},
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

}  // namespace
}  // namespace services
