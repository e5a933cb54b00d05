// Work files under temporary names ("zvxx1.e2k" ...) name no process: the
// run that reserves one holds a lock on it while it uses the name, so a
// later run removes only the files of such names that nobody holds, of the
// work files a run always deletes, regular files of this user.
#include "services/leftovers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"
#include "services/filenames.hpp"
#include "services/tests/support/run_fixture.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class TemporaryNames : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        enterTempDir();
    }
    static void write(const std::string& name, const std::string& text = "bytes") { std::ofstream(name) << text; }
};

TEST_F(TemporaryNames, AreTheNamesTheReservationMakes)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {{"zvxx1.e2k", true}, {"zvxx9.rdt", true}, {"zvx10.el2", true}, {"zvx99.log", true},
                          {"zvxxx.w5k", false}, {"zvxx0.e2k", false}, {"zvx09.e2k", false}, {"zvxx1e2k", false},
                          {"zvxx1.", false},    {"zvxy1.e2k", false}, {"korvane.e2k", false}};
    for (const Case& c : cases) EXPECT_EQ(isTemporaryName(c.name), c.temporary) << c.name;
}

// Nobody holds them: the work files go; the rest stays (a temporary log
// is a run's log, a symbolic link or a directory is no file of a run).
TEST_F(TemporaryNames, OnlyUnheldWorkFilesOfThoseNamesGo)
{
    for (const char* name : {"zvxx1.e2k", "zvxx2.rdt", "zvx12.el2", "zvxx3.log", "zvxxx.e2k", "keep.e2k"})
        write(name);
    write("target");
    fs::create_symlink("target", "zvxx4.e2k");
    fs::create_directory("zvxx5.e2k");
    EXPECT_EQ(removeDeadTemporaryNames(), 3);
    for (const char* gone : {"zvxx1.e2k", "zvxx2.rdt", "zvx12.el2"}) EXPECT_FALSE(fs::exists(gone)) << gone;
    for (const char* kept : {"zvxx3.log", "zvxxx.e2k", "keep.e2k", "target", "zvxx5.e2k"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink("zvxx4.e2k"));
}

// The run's own reserved name is held from its reservation on; a name a
// closing delete gave up is no longer held.
TEST_F(TemporaryNames, ARunsOwnReservedNameIsHeld)
{
    std::string name = blanks(512);
    ErrMsg err;
    zvtmpn(".e2k", name, err);
    ASSERT_TRUE(err.blank()) << err.text();
    const std::string path = trimmed(name);
    EXPECT_EQ(path, "zvxx1.e2k");
    EXPECT_EQ(removeDeadTemporaryNames(), 0);
    EXPECT_TRUE(fs::exists(path));
    // Another descriptor cannot take the lock a sweep needs.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    releaseTemporaryName(path);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    EXPECT_EQ(removeDeadTemporaryNames(), 1);
}

// Another process's: kept while it lives, removed once it has been killed.
TEST_F(TemporaryNames, AnotherProcessHoldsItsNameUntilItDies)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = createHeldTemporary("zvxx1.e2k");
        holdTemporaryName("zvxx1.e2k", fd);
        const char c = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(removeDeadTemporaryNames(), 0);
    EXPECT_TRUE(fs::exists("zvxx1.e2k"));
    // The name is taken: a reservation here makes the next one.
    std::string name = blanks(512);
    ErrMsg err;
    zvtmpn(".e2k", name, err);
    EXPECT_EQ(trimmed(name), "zvxx2.e2k");
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(removeDeadTemporaryNames(), 1);
    EXPECT_FALSE(fs::exists("zvxx1.e2k"));
    EXPECT_TRUE(fs::exists("zvxx2.e2k"));
}

}  // namespace
}  // namespace services
