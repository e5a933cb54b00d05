// The folders a run holds: a folder's text leads to the folder its first
// use reached, level by level, whatever is put at its name later; the
// proven removal moves a file aside, checks it there and unlinks it, or
// puts it back.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/runfolder.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/tests/support/scratch_mounts.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class HeldFolders : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        enterTempDir();
    }
    static ino_t inodeOf(const fs::path& p)
    {
        struct stat sb {};
        return ::stat(p.c_str(), &sb) == 0 ? sb.st_ino : 0;
    }
    static ino_t heldInode(const RunFolder* f) { return f == nullptr ? 0 : static_cast<ino_t>(f->ino); }
};

// What is put at a folder's name once the run has reached it: the text,
// and a text of more levels first used only afterwards, still lead to the
// folder reached (now under another name); a text that goes elsewhere
// through ".." is reached where the kernel resolves it when first used.
TEST_F(HeldFolders, AFolderIsTheOneItsTextFirstReached)
{
    enum class Put { link, copy, nothing };
    const struct {
        const char* what;
        Put put;
    } cases[] = {{"a link to another folder", Put::link}, {"a copy", Put::copy}, {"nothing", Put::nothing}};
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startRun();
        const std::string base = "case" + std::to_string(++k);
        fs::create_directories(base + "/out/deep");
        fs::create_directories(base + "/other/deep");
        const RunFolder* out = heldFolder(base + "/out");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(folderOfFile(base + "/out/korvane.sl4"), out);
        EXPECT_EQ(folderOfFile(base + "/out/"), out);
        EXPECT_EQ(heldFolder(base + "/./out/."), out);
        const ino_t deep = inodeOf(base + "/out/deep");

        fs::rename(base + "/out", base + "/out.moved");
        if (c.put == Put::link) fs::create_directory_symlink("other", base + "/out");
        if (c.put == Put::copy) fs::copy(base + "/out.moved", base + "/out", fs::copy_options::recursive);

        EXPECT_EQ(heldFolder(base + "/out"), out);
        EXPECT_EQ(folderOfFile(base + "/out/korvane.slc"), out);
        EXPECT_EQ(heldInode(heldFolder(base + "/out/deep")), deep);
        EXPECT_EQ(heldInode(folderOfFile(base + "/out/deep/x")), deep);
        // "out/.." is the parent of the folder reached; the "out" in it is
        // a text first used now.
        if (c.put != Put::nothing)
            EXPECT_EQ(heldInode(heldFolder(base + "/out/../out")), inodeOf(base + "/out"));
        else
            EXPECT_EQ(heldFolder(base + "/out/../out"), nullptr);
    }
}

// A folder the run removes itself and makes again under its name is the
// new one from then on; one it made and holds under a name is the one
// that name leads to.
TEST_F(HeldFolders, AFolderTheRunRemovesIsForgottenAndOneItHoldsIsItsNames)
{
    startRun();
    fs::create_directory("srv");
    const RunFolder* first = heldFolder("srv");
    ASSERT_NE(first, nullptr);
    fs::remove("srv");
    EXPECT_EQ(heldFolder("srv"), first);
    forgetRemovedFolder(first->fd);
    fs::create_directory("srv");
    EXPECT_EQ(heldInode(folderOfFile("srv/x")), inodeOf("srv"));

    fs::create_directory("made");
    const int fd = ::open("made", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fs::rename("made", "made.moved");
    fs::create_directory("made");
    const RunFolder* held = holdFolderAs("made", fd);
    ::close(fd);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(folderOfFile("made/servant-cmf.cmf"), held);
    EXPECT_EQ(heldInode(held), inodeOf("made.moved"));
}

// A folder is named where the kernel has it now (moved during the run),
// and by the run's own text of it where no path leads to it any more: a
// folder removed, one on a mount that has been detached (a network mount
// whose link dropped), whose path the kernel gives from that mount's own
// root ('/two-out', not where the user reached it).
TEST_F(HeldFolders, AFolderIsShownWhereItIsOrByItsTextWhereNoPathLeadsToIt)
{
    startRun();
    fs::create_directories("moved/out");
    const RunFolder* moved = heldFolder("moved/out");
    ASSERT_NE(moved, nullptr);
    fs::rename("moved", "elsewhere");
    EXPECT_EQ(folderShownName(*moved, "moved/out"), fs::absolute("elsewhere/out").lexically_normal().string());

    fs::create_directory("removed");
    const RunFolder* removed = heldFolder("removed");
    ASSERT_NE(removed, nullptr);
    fs::remove("removed");
    EXPECT_EQ(folderShownName(*removed, "removed"), "removed");

    testing::ScratchMount mount(testing::ScratchMount::Kind::fuseBind, tempPath("fuse"));
    if (!mount.mount()) GTEST_SKIP() << mount.why();
    const std::string given = mount.path() + "/two-out";
    fs::create_directory(given);
    const RunFolder* out = heldFolder(given);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(::umount2(mount.path().c_str(), MNT_DETACH), 0) << std::strerror(errno);
    EXPECT_EQ(folderShownName(*out, given), given);
}

struct Check {
    FileId meant;
    // Done while the file is away from its name (another process's file
    // put there meanwhile).
    const char* putAtTheName = nullptr;
};

bool isMeant(int dirFd, const std::string& aside, const void* context)
{
    const Check& c = *static_cast<const Check*>(context);
    if (c.putAtTheName != nullptr) std::ofstream(c.putAtTheName) << "put meanwhile";
    FileId now;
    return leafIdentity(dirFd, aside, now) && now == c.meant;
}

// The proven removal: the file meant goes; another file found at the name
// goes back to it; what cannot go back, because another file has taken
// the name meanwhile, keeps the aside name; an aside name taken refuses
// the move.  Nothing but the file meant is ever unlinked.
TEST_F(HeldFolders, TheProvenRemovalUnlinksOnlyTheFileMeant)
{
    startRun();
    const RunFolder* here = heldFolder(".");
    ASSERT_NE(here, nullptr);
    const auto identity = [&](const char* name) {
        FileId id;
        EXPECT_TRUE(leafIdentity(here->fd, name, id)) << name;
        return id;
    };

    // All made first: none can take the inode of one removed before it
    // (within one tick of the clock that stamps the time of making it
    // would be that file again).
    std::ofstream("mine") << "the run's";
    std::ofstream("theirs") << "the user's";
    std::ofstream("kept") << "the user's";
    std::ofstream("zvdel-taken") << "another's";
    Check mine{identity("mine")};
    std::string aside = asideName(here->fd, kRemovalAsidePrefix);
    AsideOutcome out = removeThroughAside(here->fd, "mine", aside, 0, &isMeant, &mine);
    EXPECT_EQ(out.step, AsideStep::removed);
    EXPECT_FALSE(fs::exists("mine"));
    EXPECT_FALSE(fs::exists(aside));

    Check notIt{mine.meant};
    aside = asideName(here->fd, kRemovalAsidePrefix);
    out = removeThroughAside(here->fd, "theirs", aside, 0, &isMeant, &notIt);
    EXPECT_EQ(out.step, AsideStep::notTheFile);
    EXPECT_EQ(out.back, 0);
    EXPECT_EQ(testing::fileBytes("theirs"), "the user's");
    EXPECT_FALSE(fs::exists(aside));

    Check taken{mine.meant, "theirs"};
    aside = asideName(here->fd, kRemovalAsidePrefix);
    out = removeThroughAside(here->fd, "theirs", aside, 0, &isMeant, &taken);
    EXPECT_EQ(out.step, AsideStep::notTheFile);
    EXPECT_EQ(out.back, EEXIST);
    EXPECT_EQ(testing::fileBytes("theirs"), "put meanwhile");
    EXPECT_EQ(testing::fileBytes(aside), "the user's");

    Check keptCheck{identity("kept")};
    out = removeThroughAside(here->fd, "kept", "zvdel-taken", 0, &isMeant, &keptCheck);
    EXPECT_EQ(out.step, AsideStep::notMoved);
    EXPECT_EQ(out.code, EEXIST);
    EXPECT_EQ(testing::fileBytes("kept"), "the user's");
    EXPECT_EQ(testing::fileBytes("zvdel-taken"), "another's");
}

// A check that cannot read what was moved aside (the identity of a file on
// a network file system whose connection has dropped) proves it neither
// the file meant nor another: it goes back to its name and stays, with
// the system's error, and where nothing can be moved aside it stays where
// it is.  Nothing is unlinked, and no aside name is left.
TEST_F(HeldFolders, WhatTheCheckCannotReadGoesBackToItsNameAndStays)
{
    std::string why;
    if (!testing::callFiltersWork(why)) GTEST_SKIP() << why;
    startRun();
    const RunFolder* here = heldFolder(".");
    ASSERT_NE(here, nullptr);
    // The leaves' identities cannot be read; renames and descriptors can.
    const testing::ProcessStart::RefusedCall leavesUnread{SYS_statx, EIO, 2, AT_SYMLINK_NOFOLLOW};
    const struct {
        const char* name;
        std::vector<testing::ProcessStart::RefusedCall> refused;
    } cases[] = {
        {"moved aside", {leavesUnread}},
        {"where nothing can be moved aside", {leavesUnread, {SYS_renameat2, EINVAL, 4, RENAME_NOREPLACE}}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "mine" + std::to_string(++k);
        std::ofstream(name) << "the run's";
        FileId id;
        ASSERT_TRUE(leafIdentity(here->fd, name, id));
        std::string said;
        const int result = testing::runRefusingCalls(
            c.refused,
            [&] {
                const AsideOutcome out = removeFileThroughAside(here->fd, name, id);
                if (out.step != AsideStep::cannotTell) return 1;
                if (out.code != EIO) return 2;
                return out.back == 0 ? 0 : 3;
            },
            said);
        EXPECT_EQ(result, 0) << said;
        EXPECT_EQ(testing::fileBytes(name), "the run's");
        for (const auto& e : fs::directory_iterator("."))
            EXPECT_FALSE(e.path().filename().string().starts_with(kRemovalAsidePrefix)) << e.path();
    }
}

}  // namespace
}  // namespace services
