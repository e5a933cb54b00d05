/*
 * Tests the opening of files on units, sequential, direct-access and prompted, with the lines
 * printed when an open succeeds, replaces a file or fails. A plain failure to open is told through
 * opened being 0 and text on the terminal, with the ErrMsg left blank; errors are kept for wrong
 * arguments, refusals by a service and modes that allow no second try. Tests often start opened at
 * 1, so a 0 must come from the call. The fixture holds one unit for a whole test, and a file has
 * to be closed before the next open on it. The last tests tie system error codes to the advice
 * that may be printed.
 */
#include "services/fileopen.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/filenames.hpp"
#include "services/iofault.hpp"
#include "services/jobs.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/tests/support/iofault_scope.hpp"
#include "services/tests/support/run_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

// Provides one reserved unit and quiet process-wide hooks. A test may replace the services or
// install a creation-record reader; TearDown removes both.
class Opening : public testing::RunFixture {
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        startRun();
        ErrMsg err;
        zvunit("new", unit_, err);
        ASSERT_TRUE(err.blank()) << err.text();
        setSleepHook([](std::int32_t, const services::Pause&) {});
        // The check of a new file against the run's inputs belongs to the
        // Command-file subsystem above (its refusals are tested there); here
        // it lets every name pass.
        CommandFileServices svc;
        svc.pqoutck = [](std::string_view, std::string_view, ErrMsg&) {};
        setCommandFileServices(svc);
    }
    // This runs even when an ASSERT ends a test early. That matters because the lambdas some tests
    // install refer to the test's locals, which no longer exist by now.
    void TearDown() override
    {
        setCommandFileServices({});
        setCreationRecordReader({});
        RunFixture::TearDown();
    }
    std::string path(const std::string& name) { return tempDir() + "/" + name; }
    // An ASSERT failing in here returns from this helper only; the calling test carries on with
    // the failure recorded.
    void close()
    {
        ErrMsg err;
        clseq(unit_, "keep", err);
        ASSERT_TRUE(err.blank()) << err.text();
    }
    int width()
    {
        ErrMsg err;
        // zvunit takes the unit number in this variable and returns the width in the same one, so
        // a copy goes in and unit_ stays intact.
        int w = unit_;
        zvunit("width", w, err);
        return w;
    }
    int unit_ = 0;
};

TEST_F(Opening, NewReplacesAnExistingFileAndLeavesItEmpty)
{
    // "nwk" replaces an existing file just as "new" does, and the letter case of the status does
    // not matter.
    for (const char* status : {"new", "nwk", "NEW"}) {
        const std::string p = path("out.txt");
        // The temporary stream is closed at the end of the statement, so the old contents are on
        // disk before the open.
        std::ofstream(p) << "old contents\n";
        ErrMsg err;
        int opened = 0;
        clearOutput();
        opflpn(unit_, p, status, "formatted", opened, err);
        ASSERT_TRUE(err.blank()) << err.text();
        EXPECT_EQ(opened, 1) << status;
        EXPECT_TRUE(terminalHas("(Existing file")) << status;
        EXPECT_TRUE(terminalHas("has been deleted.)")) << status;
        EXPECT_TRUE(terminalHas("(Opened new text file")) << terminalText();
        EXPECT_EQ(fs::file_size(p), 0u);
        close();
    }
}

// A caller hands the name padded to its field; the message carries the name
// alone, so it stays on one line with its words.
TEST_F(Opening, DeletedFileMessageNamesTheTrimmedName)
{
    // Working from inside the directory allows a bare file name, which keeps the expected message
    // short enough to stand on one line.
    enterTempDir();
    for (const char* status : {"new", "nwk"}) {
        std::ofstream("old.log") << "old contents\n";
        // 7 characters of name and 120 blanks. Printed untrimmed, the blanks would part the
        // closing quote from the name.
        const std::string padded = "old.log" + std::string(120, ' ');
        ErrMsg err;
        int opened = 0;
        clearOutput();
        opflpn(unit_, padded, status, "formatted", opened, err);
        ASSERT_TRUE(err.blank()) << err.text();
        EXPECT_EQ(opened, 1) << status;
        EXPECT_TRUE(terminalHas("(Existing file 'old.log' has been deleted.)")) << terminalText();
        close();
    }
    ErrMsg err;
    std::ofstream("old.dat") << std::string(64, 'x');
    const std::string padded = "old.dat" + std::string(120, ' ');
    clearOutput();
    int opened = 0;
    // The direct-access open is tried as well, since it must print the same trimmed message as the
    // sequential one.
    opdir(unit_, padded, "new", "unformatted", 0, 16, 0, opened, err);
    ASSERT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(terminalHas("(Existing file 'old.dat' has been deleted.)")) << terminalText();
    close();
}

TEST_F(Opening, MissingOldFileIsExplainedAndNotAnError)
{
    ErrMsg err;
    // Starts at 1, so the 0 below proves that the call reset it.
    int opened = 1;
    opflpn(unit_, path("absent.har"), "old", "header", opened, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(oseq().omess, 4);
    EXPECT_TRUE(terminalHas("UNABLE TO OPEN EXISTING FILE"));
    EXPECT_TRUE(terminalHas("  It seems that the file does not exist."));
}

TEST_F(Opening, StatusAndFormChecks)
{
    ErrMsg err;
    int opened = 0;
    int used = 0;
    // A print file can only be made new. The wrong pairing sets the error and also raises the
    // internal-error flag in zvbas1.
    opsfpn(unit_, path("p.txt"), "old", "print", 0, used, opened, err);
    EXPECT_EQ(err.trimmed(), "E-PRINT FILES CANNOT BE OLD FILES");
    EXPECT_TRUE(zvbas1().zvinternalerroroccurred);

    err.clear();
    opsfpn(unit_, path("p.txt"), "old", "picture", 0, used, opened, err);
    EXPECT_EQ(err.trimmed(), "E-UNEXPECTED STATUS: old OR TYPE: picture");

    err.clear();
    // opseq2 refuses the pair "new" and "print", which opsfpn accepts a few lines below; the two
    // entry points do not take the same forms.
    opseq2(unit_, path("p.txt"), "new", "print", 0, used, opened, 0, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected STATUS or FORM");

    err.clear();
    opsfpn(unit_, path("p.txt"), "new", "print", 0, used, opened, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(terminalHas("(Opened new print file"));
    close();

    // A file made as print is reopened as formatted text, and the mixed-case "Old" is accepted as
    // a status.
    opsfpn(unit_, path("p.txt"), "Old", "formatted", 0, used, opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(terminalHas("(Opened, as text, existing file"));
    close();
}

TEST_F(Opening, RecordLengthsOfFormattedFiles)
{
    // The length used is raised to at least 80 and cut to at most 32000, while the unit's width
    // stops at 999. So 50 gives 80 and 80, 5000 gives 5000 and 999, and 40000 gives 32000 and 999;
    // 200 lies within the limits and passes unchanged.
    struct {
        int requested;
        int used;
        int width;
    } cases[] = {{50, 80, 80}, {5000, 5000, 999}, {40000, 32000, 999}, {200, 200, 200}};
    for (const auto& c : cases) {
        ErrMsg err;
        int opened = 0;
        int used = -1;
        opsfpn(unit_, path("r.txt"), "new", "formatted", c.requested, used, opened, err);
        ASSERT_EQ(opened, 1);
        EXPECT_EQ(used, c.used) << c.requested;
        EXPECT_EQ(width(), c.width) << c.requested;
        close();
    }
    ErrMsg err;
    int opened = 0;
    // Neither -1 nor the requested 500 may come back: an unformatted sequential file reports a
    // record length of 0.
    int used = -1;
    opsfpn(unit_, path("r.bin"), "new", "unformatted", 500, used, opened, err);
    EXPECT_EQ(used, 0);
    close();
}

// A new direct-access file that exists is checked against the run's inputs
// before it is replaced, as every other new file is.
TEST_F(Opening, ANewDirectAccessFileNeverReplacesAnInput)
{
    const std::string cmf = path("sim.cmf");
    writeTextFile(cmf, {"! the user's Command file"});
    std::vector<std::string> checked;
    CommandFileServices svc;
    // Records what it is asked about and refuses just the one name. Installing this set replaces
    // the let-all-pass check of SetUp for the rest of the test.
    svc.pqoutck = [&](std::string_view kind, std::string_view name, ErrMsg& e) {
        checked.push_back(std::string(kind) + ":" + trimmed(name));
        if (trimmed(name) == cmf) e.set("E-new file is same as for another file");
    };
    setCommandFileServices(svc);
    ErrMsg err;
    int opened = 1;
    opdir(unit_, cmf, "new", "unformatted", 0, 4, 0, opened, err);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(err.trimmed(), "E-new file is same as for another file");
    // Exactly one check, made under the kind "new file" and with the full name.
    EXPECT_EQ(checked, (std::vector<std::string>{"new file:" + cmf}));
    // The refusal has to come before the replacement; in the other order the user's file would
    // already be gone when the error was set.
    EXPECT_EQ(readTextFile(cmf), (testing::Lines{"! the user's Command file"}));
    EXPECT_EQ(unitFile(unit_), nullptr);

    // Any other existing file is replaced as before.
    const std::string other = path("work.bin");
    writeTextFile(other, {"old contents"});
    err.clear();
    // The same check is still installed but sets no error for this name, so the deletion goes
    // ahead.
    opdir(unit_, other, "new", "unformatted", 0, 4, 0, opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_TRUE(terminalHas("has been deleted.")) << terminalText();
}

TEST_F(Opening, UnwritableDirectoryCannotTakeANewFile)
{
    // Root writes everywhere but in /proc, which takes no new files.
    const bool root = ::geteuid() == 0;
    const std::string dir = root ? "/proc" : path("ro");
    if (!root) {
        fs::create_directory(dir);
        // Read and search are allowed but not write, so the directory can be entered while no file
        // can be made in it.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    ErrMsg err;
    int opened = 1;
    opflpn(unit_, dir + "/zvtest-x.txt", "new", "formatted", opened, err);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("UNABLE TO CREATE NEW FILE")) << terminalText();
    // Gives write permission back, so that the directory can be cleaned up like an ordinary one.
    if (!root) fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(Opening, CreationRecordFailureIsAWarning)
{
    const std::string p = path("data.har");
    std::ofstream(p) << "";
    int calls = 0;
    // The reader's error does not undo the open. The file stays connected, the reader has run
    // once, and its "E-" message is exchanged for a "W-" warning.
    setCreationRecordReader([&](int, std::string_view kind, int, int, ErrMsg& e) {
        ++calls;
        EXPECT_EQ(kind, "header");
        e.set("E-Bad record");
    });
    ErrMsg err;
    int opened = 0;
    opflpn(unit_, p, "old", "header", opened, err);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(err.trimmed(), "W-Problem reading Creation Information");
    EXPECT_TRUE(terminalHas("WARNING. Problem in reading the Creation Information from this file."));
    EXPECT_TRUE(terminalHas("    (Is this file really a Header Array file?)"));
    EXPECT_TRUE(terminalHas(" Despite that, continue executing the program."));
    // The unit is still marked as holding a Header Array file, in spite of the doubt expressed on
    // the terminal.
    int mark = 0;
    getzvishafile(unit_, mark, err);
    EXPECT_EQ(mark, 1);
    err.clear();
    close();
}

// A line of the terminal or the log that the creation reader could not
// write is the run's failure, not a doubt about the file: it passes
// through, without the warning that blames the file.
TEST_F(Opening, AnOutputLineTheCreationReaderCouldNotWriteFailsTheOpen)
{
    const std::string p = path("data.har");
    std::ofstream(p) << "";
    // The open tells this error from a bad record by its text and hands it on as it is, where the
    // test above got a warning in its place.
    setCreationRecordReader([](int, std::string_view, int, int, ErrMsg& e) { e.set("E-WRITE ERROR in ZVTOW "); });
    ErrMsg err;
    int opened = 0;
    opflpn(unit_, p, "old", "header", opened, err);
    EXPECT_EQ(err.trimmed(), "E-WRITE ERROR in ZVTOW");
    EXPECT_FALSE(terminalHas("Problem in reading the Creation Information")) << terminalText();
    err.clear();
    close();
}

TEST_F(Opening, PromptedOpenAsksAgainAndOffersTheDefaultOnce)
{
    // Both services draw from this one list in the order they are called. The blank takes the
    // default name, which leads to no file; "y" agrees to try again; the third reply names good,
    // which becomes good.dat through the suffix ".dat".
    std::vector<std::string> answers{" ", "y", tempDir() + "/good"};
    std::size_t next = 0;
    CommandFileServices svc;
    // at() throws if more questions come than there are replies, so a prompt that never stops
    // asking ends the test instead of looping.
    svc.zvincs = [&](std::string& a, ErrMsg&) { assign(a, answers.at(next++)); };
    svc.ansck = [&](std::string& a, std::string_view, ErrMsg&) { assign(a, answers.at(next++)); };
    setCommandFileServices(svc);
    std::ofstream(path("good.dat")) << "x\n";
    // Without recovery mode the first failure would end in an error and not in a second question.
    zvsrec(1);
    ErrMsg err;
    int opened = 0;
    int used = 0;
    int length = 0;
    std::string full = blanks(512);
    clearOutput();
    opsfl(unit_, 0, " ", "old", "formatted", 1, ".dat", 1, path("missing"), 0, used, full, length, 0,
          opened, err);
    ASSERT_TRUE(err.blank()) << err.text() << terminalText();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(trimmed(full), path("good.dat"));
    EXPECT_EQ(length, static_cast<int>(path("good.dat").size()));
    const std::string text = terminalText();
    // The default is offered for the first answer only.
    EXPECT_EQ(text.find("CARRIAGE-RETURN"), text.rfind("CARRIAGE-RETURN"));
    close();
}

TEST_F(Opening, PromptedOpenFailuresByMode)
{
    ErrMsg err;
    int opened = 1;
    std::string full = blanks(512);
    zvsrec(0);
    // With recovery off, the failure to open becomes an error, because no other name may be asked
    // for. The text returned still shows the name that was tried, suffix included.
    opflps(unit_, "old", "formatted", path("none"), ".DAT", full, opened, err);
    EXPECT_EQ(err.trimmed(), "E-Unexpected input in non-recovery mode");
    EXPECT_EQ(trimmed(full), path("none") + ".DAT");

    err.clear();
    int used = 0;
    int length = 0;
    zvsrec(1);
    // Recovery mode does not soften this call: the missing file is reported as an error, where the
    // opflps call below ends with err blank and opened 0.
    opsfl(unit_, 1, path("none"), "old", "formatted", 0, " ", 0, " ", 0, used, full, length, 1, opened,
          err);
    EXPECT_EQ(err.trimmed(), "E-Unable to open an essential file");

    // A name that already ends with the suffix in other letter case keeps
    // it; a given name in recovery mode ends quietly.
    err.clear();
    // ".DAT" matches the ending .dat without regard to case, so nothing is added; otherwise the
    // name tried would be x.dat.DAT.
    opflps(unit_, "old", "formatted", path("x.dat"), ".DAT", full, opened, err);
    EXPECT_TRUE(err.blank()) << err.text();
    EXPECT_EQ(trimmed(full), path("x.dat"));
    EXPECT_EQ(opened, 0);
}

TEST_F(Opening, DirectAccess)
{
    ErrMsg err;
    int opened = 0;
    // The three counts 2, 3 and 5 give records of 34 bytes here: a body of 34 is taken, and one of
    // 35 is refused.
    opdpfn(unit_, path("d.bin"), "new", "unformatted", 2, 3, 5, opened, err);
    ASSERT_EQ(opened, 1);
    RecordFile* f = unitFile(unit_);
    ASSERT_NE(f, nullptr);
    std::vector<std::byte> rec(34, std::byte{7});
    IoStatus st;
    // Record 2 is written although record 1 never was. It lies at bytes 34 to 67, so the file ends
    // at 2 * 34 = 68 bytes; the refused write to record 1 adds nothing.
    EXPECT_TRUE(f->writeDirect(2, rec, st));
    std::vector<std::byte> tooLong(35, std::byte{7});
    EXPECT_FALSE(f->writeDirect(1, tooLong, st));
    close();
    EXPECT_EQ(fs::file_size(path("d.bin")), 68u);

    opdpfn(unit_, path("d.bin"), "new", "unformatted", 2, 3, 5, opened, err);
    EXPECT_TRUE(terminalHas("has been deleted.)"));
    close();

    // A missing old file is told as in the sequential open: a message on the terminal, opened 0
    // and no error.
    opdpfn(unit_, path("nothere.bin"), "old", "formatted", 10, 0, 0, opened, err);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(err.blank());
    EXPECT_TRUE(terminalHas("**UNABLE TO OPEN FILE"));

    // "formatted" passed in the call before, so it is the status that is refused: the sequential
    // open takes "wro", this one does not.
    opdpfn(unit_, path("d.bin"), "wro", "formatted", 10, 0, 0, opened, err);
    EXPECT_EQ(err.trimmed(), "E-UNEXPECTED STATUS OR TYPE");
}

// What a refused open may advise, by the system's error: only what the
// error tells of the file.
TEST(OpenAdvice, OnlyWhatTheErrorTellsOfTheFile)
{
    // One system error with the advice expected in both directions, since the same code can mean
    // different things for reading a file and for making one.
    struct Row {
        int code;
        OpenAdvice existing;   // of an open of an existing file
        OpenAdvice making;     // of an open that makes the file
    };
    // ENOENT shows the difference: on an existing file it says that the file is missing, but when
    // a file is being made its absence is normal, so the folder must be missing. Errors such as
    // EMFILE, ENOMEM or ENOSPC speak of the process or the disk and not of the name, so they carry
    // no advice. Code 0 names no cause and gets the general text.
    const Row rows[] = {
        {0, OpenAdvice::general, OpenAdvice::general},
        {ENOENT, OpenAdvice::notThere, OpenAdvice::noFolder},
        {ENOTDIR, OpenAdvice::notThere, OpenAdvice::noFolder},
        {ENAMETOOLONG, OpenAdvice::notALegalName, OpenAdvice::notALegalName},
        {EINVAL, OpenAdvice::notALegalName, OpenAdvice::notALegalName},
        {EBUSY, OpenAdvice::inUse, OpenAdvice::inUse},
        {ETXTBSY, OpenAdvice::inUse, OpenAdvice::inUse},
        {EEXIST, OpenAdvice::inUse, OpenAdvice::inUse},
        {EACCES, OpenAdvice::notPermitted, OpenAdvice::notPermitted},
        {EPERM, OpenAdvice::notPermitted, OpenAdvice::notPermitted},
        {EROFS, OpenAdvice::notPermitted, OpenAdvice::notPermitted},
        {EMFILE, OpenAdvice::none, OpenAdvice::none},
        {ENFILE, OpenAdvice::none, OpenAdvice::none},
        {ENOMEM, OpenAdvice::none, OpenAdvice::none},
        {EIO, OpenAdvice::none, OpenAdvice::none},
        {ENOSPC, OpenAdvice::none, OpenAdvice::none},
        {EDQUOT, OpenAdvice::none, OpenAdvice::none},
        {EISDIR, OpenAdvice::none, OpenAdvice::none},
        {ELOOP, OpenAdvice::none, OpenAdvice::none},
        {kFileOnOtherUnit, OpenAdvice::none, OpenAdvice::none},
        {kNotTheRunsFile, OpenAdvice::none, OpenAdvice::none},
    };
    for (const Row& r : rows) {
        // Adds the code to a failure message; without it the table row at fault could not be told.
        SCOPED_TRACE(r.code);
        EXPECT_EQ(openAdvice(r.code, false), r.existing);
        EXPECT_EQ(openAdvice(r.code, true), r.making);
    }
}

// Every refused open's lines: the name of the file that failed, the
// system's words, and advice only where the error supports it, for the
// general open of an existing file and of a new one and the direct-access
// open of a new one, each refused by the system (the fault seam's open
// fault, which stands for what a root test cannot meet) or by what is
// there (nothing, a name too long).
class RefusedOpens : public Opening {
protected:
    void TearDown() override
    {
        ::unsetenv("ZV_IO_FAULT");
        // The fault is not looked up in the environment afresh by itself. Unsetting the variable
        // takes effect only with this reread, and without it a fault could reach into the next
        // test.
        detail::rereadIoFault();
        Opening::TearDown();
    }
    // Faults can be injected only in a build that has the seam. Elsewhere the rows naming an error
    // are passed over, and those refused by what is on disk still run.
    static bool seamed() { return testing::ioFaultSeamBuilt(); }
};

TEST_F(RefusedOpens, NameTheFileGiveTheSystemsWordsAndOnlyTheAdviceTheErrorSupports)
{
    enum class Open { existing, made, direct };
    // The advice lines, each of which only some errors support.
    const std::vector<std::string> advice = {"does not exist",         "not a legal file name",
                                             "in use in another",      "owned by another",
                                             "writing is not permitted", "several other reasons"};
    // One refused open: what causes it, which kind of open meets it, and the text that must and
    // must not follow.
    struct Row {
        const char* fault;   // the seam's error ("" none: what is there refuses)
        Open open;
        std::string name;    // the file's leaf
        std::string words;   // the system's
        std::vector<std::string> says;   // of `advice`, what it says
    };
    // 300 characters exceed the 255 bytes that common Linux file systems allow for a single name.
    const std::string tooLong(300, 'x');
    // The same error is worded by the kind of open: EROFS on an existing file speaks of an owner,
    // on a new one of writing. The empty words for absent.har mean that its system message is not
    // checked.
    const std::vector<Row> rows = {
        {"EMFILE", Open::existing, "in.har", "Too many open files", {}},
        {"EMFILE", Open::made, "out.txt", "Too many open files", {}},
        {"EMFILE", Open::direct, "work.dwk", "Too many open files", {}},
        {"ENOMEM", Open::existing, "in.har", "Cannot allocate memory", {}},
        {"ENOMEM", Open::direct, "work.dwk", "Cannot allocate memory", {}},
        {"EIO", Open::existing, "in.har", "Input/output error", {}},
        {"EIO", Open::made, "out.txt", "Input/output error", {}},
        {"ENOSPC", Open::made, "out.txt", "No space left on device", {}},
        {"ENOSPC", Open::direct, "work.dwk", "No space left on device", {}},
        {"EROFS", Open::existing, "in.har", "Read-only file system", {"owned by another"}},
        {"EROFS", Open::made, "out.txt", "Read-only file system", {"writing is not permitted"}},
        {"EACCES", Open::direct, "work.dwk", "Permission denied", {"writing is not permitted"}},
        {"EACCES", Open::existing, "in.har", "Permission denied", {"owned by another"}},
        {"", Open::existing, "absent.har", "", {"does not exist"}},
        {"", Open::direct, "absent.dwk", "No such file or directory", {"does not exist"}},
        {"", Open::made, "nofolder/out.txt", "No such file or directory", {"does not exist"}},
        {"", Open::made, tooLong, "File name too long", {"not a legal file name"}},
    };
    const bool seam = seamed();
    for (const Row& r : rows) {
        const std::string p = path(r.name);
        SCOPED_TRACE(std::string(r.fault) + " " + r.name.substr(0, 20));
        if (*r.fault != '\0' && !seam) continue;
        // Creates the input file, so that the injected fault is the one thing that can refuse it.
        // absent.har has to stay missing, since that is what its row tests.
        if (r.open == Open::existing && r.name != "absent.har") std::ofstream(p) << "in";
        ::setenv("ZV_IO_FAULT", ("open:" + r.name + ":1:" + r.fault).c_str(), 1);
        // Rows without a fault must not keep the one from the row before, so the variable is
        // removed ahead of the reread.
        if (*r.fault == '\0') ::unsetenv("ZV_IO_FAULT");
        detail::rereadIoFault();
        clearOutput();
        ErrMsg err;
        int opened = 1;
        // absent.dwk is opened as "old" because a direct-access open marked "new" would simply
        // create it.
        if (r.open == Open::direct)
            opdpfn(unit_, p, r.name == "absent.dwk" ? "old" : "new", "unformatted", 0, 4, 0, opened, err);
        else
            opflpn(unit_, p, r.open == Open::existing ? "old" : "new", "header", opened, err);
        EXPECT_TRUE(err.blank()) << err.text();
        EXPECT_EQ(opened, 0);
        const std::string said = terminalText();
        const std::string head = r.open == Open::direct      ? "**UNABLE TO OPEN FILE '"
                                 : r.open == Open::existing ? "%% UNABLE TO OPEN EXISTING FILE '"
                                                            : "%% UNABLE TO CREATE NEW FILE '";
        // A long name is cut over lines.
        EXPECT_NE(said.find(p.size() < 60 ? head + p + "'." : head.substr(0, head.size() - 2)), std::string::npos)
            << said;
        if (!r.words.empty()) {
            EXPECT_NE(said.find("%% C++ run-time library error message is:\n " + r.words), std::string::npos) << said;
        }
        for (const std::string& a : advice) {
            const bool says = std::find(r.says.begin(), r.says.end(), a) != r.says.end();
            // Compares in both directions: advice listed in the row must appear, and advice not
            // listed must be absent.
            EXPECT_EQ(said.find(a) != std::string::npos, says) << a << "\n" << said;
        }
        // Reached with a file only if an open succeeded against expectation; closing it frees the
        // unit, so one bad row does not spoil those after it.
        if (unitFile(unit_) != nullptr) close();
    }
}

}  // namespace
}  // namespace services
