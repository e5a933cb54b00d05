/*
 * Exercises the file, directory, unit and command-line services against real files in the
 * fixture's temporary directory. Results come back through an ErrMsg argument, which stays blank
 * on success and otherwise holds a text starting with "E-", and some tests also read the captured
 * terminal output. One ErrMsg often serves several calls in a row, so the order of the steps
 * within a test matters. Where a service could be fooled by its own report, the outcome is checked
 * independently through std::filesystem.
 */
#include "services/fsys.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/filenames.hpp"
#include "services/jobs.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

class FileSystem : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        // The hook does nothing, so a pause asked for between tries costs the tests no time.
        setSleepHook([](std::int32_t, const services::Pause&) {});
    }
    std::string path(const std::string& name) { return tempDir() + "/" + name; }
    std::string touch(const std::string& name, const std::string& text = "x")
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before the path is returned. It makes no directories, so a name such as
        // "work/a.dat" needs "work" to exist first.
        std::ofstream(path(name)) << text;
        return path(name);
    }
};

TEST_F(FileSystem, ExistenceAndDeletion)
{
    const std::string p = touch("a b.txt");
    ErrMsg err;
    bool exists = false;
    // Blanks that pad the name to 600 characters are ignored, while the one inside "a b.txt" is
    // part of the name.
    zvflexst(padded(p, 600), exists, err);
    EXPECT_TRUE(exists);
    // A directory does not count as an existing file.
    zvflexst(tempDir(), exists, err);
    EXPECT_FALSE(exists);

    zvd1fl(p, true, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(fs::exists(p));
    // Deleting a file that is not there is a success, even with reporting on.
    zvd1fl(path("never.txt"), true, err);
    EXPECT_TRUE(err.blank()) << err.text();

    // The method word is checked even though p is already gone, so an unknown word is an error
    // where a missing file is not.
    zvtd1fl(p, "erase", err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected MethodToUse erase");
}

TEST_F(FileSystem, DeletionThatCannotSucceedIsReported)
{
    // A file inside a directory that refuses changes; root may delete
    // anything but the files of /proc.
    const bool root = ::geteuid() == 0;
    std::string p = "/proc/version";
    if (!root) {
        fs::create_directory(path("locked"));
        p = touch("locked/f.txt");
        // Removing a name needs write permission on its directory, not on the file. Read and
        // execute alone keep f.txt reachable but impossible to unlink.
        fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The second try opens the file and closes it with "delete": that close
    // fails, which is an error whether or not failures are to be reported.
    for (const bool report : {true, false}) {
        ErrMsg err;
        zvd1fl(p, report, err);
        EXPECT_EQ(err.trimmed(), "E-Error closing unit") << report;
        EXPECT_TRUE(terminalHas("(ERROR RETURN FROM ROUTINE: ZVD1FL)"));
    }
    EXPECT_TRUE(fs::exists(p));
    // Write permission has to come back before the directory's contents can be removed.
    if (!root) fs::permissions(path("locked"), fs::perms::owner_all);
}

TEST_F(FileSystem, CopyReportsFailure)
{
    const std::string from = touch("from.txt", "payload");
    ErrMsg err;
    zvcpfl(from, path("to file.txt"), err);
    EXPECT_TRUE(err.blank()) << err.text();
    std::ifstream in(path("to file.txt"));
    std::string got;
    in >> got;
    EXPECT_EQ(got, "payload");

    zvcpfl(path("missing.txt"), path("to2.txt"), err);
    EXPECT_EQ(err.trimmed(), "E-Unable to copy file");
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(fs::exists(path("to2.txt")));
}

TEST_F(FileSystem, EmptyingADirectoryKeepsWhatLinksPointTo)
{
    fs::create_directory(path("work"));
    fs::create_directory(path("work/sub"));
    fs::create_directory(path("outside"));
    touch("work/a.dat");
    touch("work/.hidden");
    touch("work/sub/deep.dat");
    const std::string target = touch("outside/keep.dat");
    fs::create_symlink(target, path("work/link.dat"));
    fs::create_directory_symlink(path("outside"), path("work/dirlink"));

    ErrMsg err;
    zvdfld(path("work"), err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_FALSE(fs::exists(path("work/a.dat")));
    EXPECT_FALSE(fs::exists(path("work/.hidden")));
    // symlink_status looks at the link itself. A plain status call would follow it to the target,
    // which is meant to survive.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path("work/link.dat"))));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path("work/dirlink"))));
    // Emptying does not descend: a subdirectory keeps its files.
    EXPECT_TRUE(fs::exists(path("work/sub/deep.dat")));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(path("work")));

    zvdfld(path("nowhere"), err);
    EXPECT_TRUE(err.isError());
}

TEST_F(FileSystem, MakingDirectories)
{
    ErrMsg err;
    zvmkdir(path("new dir"), err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(fs::is_directory(path("new dir")));
    // A directory that already exists is a success, but a plain file of that name, below, is an
    // error.
    zvmkdir(path("new dir"), err);
    EXPECT_TRUE(err.blank()) << err.text();

    touch("plain");
    zvmkdir(path("plain"), err);
    EXPECT_TRUE(err.isError());
    // Without this the error from the plain file would still be held, and the next check would
    // pass whatever zvmkdir did.
    err.clear();
    // Only the last level is made, so a missing parent is an error.
    zvmkdir(path("no/parent"), err);
    EXPECT_TRUE(err.isError());
}

// Only a directory zvmkdir made in this run counts as the run's own: not one
// that existed, not a link to the run's own.
TEST_F(FileSystem, DirectoriesMadeByThisRunAreKnownByWhatTheyAre)
{
    ErrMsg err;
    zvmkdir(path("made"), err);
    fs::create_directory(path("found"));
    zvmkdir(path("found"), err);
    ASSERT_TRUE(err.blank()) << err.text();
    fs::create_directory_symlink(path("made"), path("link"));
    EXPECT_TRUE(madeByThisRun(path("made")));
    // The path is compared after resolving ".." and dropping trailing blanks, not as text.
    EXPECT_TRUE(madeByThisRun(path("found/../made") + "   "));
    EXPECT_FALSE(madeByThisRun(path("found")));
    EXPECT_FALSE(madeByThisRun(path("link")));
    EXPECT_FALSE(madeByThisRun(path("absent")));
}

TEST_F(FileSystem, ShowingTheFileOfAUnit)
{
    ErrMsg err;
    zvsefo(0);
    int unit = 0;
    zvunit("new", unit, err);
    // Directory, slash and name come to 41 characters together: a tempDir() of 20 gives a name of
    // 20.
    const std::string name41 = std::string(41 - tempDir().size() - 1, 'n');
    ASSERT_GT(name41.size(), 0u);
    int opened = 0;
    opflpn(unit, path(name41), "new", "formatted", opened, err);
    ASSERT_EQ(opened, 1);
    clearOutput();
    // With a 41-character file name, a title of 30 still fits on one line; one more character,
    // below, makes it two.
    zviefn(0, unit, std::string(30, 't'), err);
    EXPECT_EQ(terminal().size(), 1u) << terminalText();
    clearOutput();
    zviefn(0, unit, std::string(31, 't'), err);
    EXPECT_EQ(terminal().size(), 2u) << terminalText();
    EXPECT_TRUE(err.blank());
    clseq(unit, "keep", err);

    // The unit was closed just above, so there is no file to inquire about.
    zviefn(0, unit, "Opened", err);
    EXPECT_EQ(err.trimmed(), "E-INQUIRE ERROR");
    EXPECT_TRUE(terminalHas("   ** INQUIRE ERROR on unit number "));

    ErrMsg held("E-Earlier");
    clearOutput();
    // An error already held on entry makes the call do nothing: the text is kept and no output
    // appears.
    zviefn(0, unit, "Opened", held);
    EXPECT_EQ(held.trimmed(), "E-Earlier");
    EXPECT_TRUE(terminal().empty());
}

// An argument is taken whole up to 512 characters and refused beyond:
// trailing blanks do not count.
TEST_F(FileSystem, CommandLineArgumentsAreNeverCut)
{
    std::string line = blanks(1024);
    ErrMsg err;
    setProgramArguments({std::string(512, 'x') + "   "});
    zvcml(line, err);
    EXPECT_TRUE(err.blank());
    // The line starts with two blanks, which trimmed leaves in place as it only drops trailing
    // ones.
    EXPECT_EQ(trimmed(line), "  " + std::string(512, 'x'));

    setProgramArguments({"-log", std::string(513, 'y')});
    zvcml(line, err);
    // The message stops at 70 characters: 52 of fixed text leave room for 18 of the 513 y's.
    EXPECT_EQ(err.trimmed(), ("E-Command-line argument longer than 512 characters: " + std::string(18, 'y')));
    // Nothing is handed back on failure, not even the valid "-log" before the long argument.
    EXPECT_TRUE(isBlank(line));
    EXPECT_TRUE(terminalHas(" Command-line argument longer than 512 characters:")) << terminalText();
    setProgramArguments({});
}

TEST(RightJustified, AFieldTooNarrowGivesAsterisksOrEveryDigit)
{
    struct Case {
        std::int64_t value;
        int width;
        Overflow overflow;
        const char* text;
    };
    // The sign takes a place: -12345 fills a width of 6 exactly, while -100000 needs 7 and is
    // widened.
    for (const Case c : {Case{42, 6, Overflow::stars, "    42"}, Case{42, 6, Overflow::widen, "    42"},
                         Case{-12345, 6, Overflow::stars, "-12345"}, Case{1234567, 6, Overflow::stars, "******"},
                         Case{1234567, 6, Overflow::widen, "1234567"}, Case{-100000, 6, Overflow::widen, "-100000"}})
        EXPECT_EQ(rightJustified(c.value, c.width, c.overflow), c.text) << c.value;
}

TEST_F(FileSystem, CommandLineAndEndOfFile)
{
    setProgramArguments({"-cmf", "my sim.cmf", "x   "});
    ErrMsg err;
    std::string line = blanks(100);
    zvcml(line, err);
    // An argument holding a blank is quoted so that it still reads as one; the trailing blanks of
    // "x" are dropped.
    EXPECT_EQ(trimmed(line), R"(  -cmf "my sim.cmf" x)");
    // The joined line takes 21 characters, so 10 are too few, and the call reports that instead of
    // cutting the line.
    std::string small = blanks(10);
    zvcml(small, err);
    EXPECT_EQ(err.trimmed(), "E-Command line too long");
    setProgramArguments({});

    err.clear();
    clearOutput();
    zvcpmt(err);
    EXPECT_TRUE(terminal().empty());

    int unit = 0;
    zvunit("new", unit, err);
    int opened = 0;
    opflpn(unit, path("t.bin"), "new", "unformatted", opened, err);
    RecordFile* f = unitFile(unit);
    IoStatus st;
    // The array also holds a terminating zero, so the spans name 8 bytes explicitly.
    const char body[] = "abcdefgh";
    (void)f->writeRecord(std::as_bytes(std::span(body, 8)), st);
    (void)f->writeRecord(std::as_bytes(std::span(body, 8)), st);
    (void)f->rewind(st);
    std::vector<std::byte> rec;
    (void)f->readRecord(rec, st);
    // Two records were written, then one read after the rewind, so the unit stands between them
    // here.
    zvwndf(unit, err);
    EXPECT_TRUE(err.blank()) << err.text();
    clseq(unit, "keep", err);
    // Measured after the close, because writes may wait in a buffer until then.
    EXPECT_EQ(fs::file_size(path("t.bin")), 16u);
    // The unit has no open file any more, so the same call now fails.
    zvwndf(unit, err);
    EXPECT_EQ(err.trimmed(), "E-ENDFILE error");
}

}  // namespace
}  // namespace services
