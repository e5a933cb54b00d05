// Result files written under a temporary name and renamed over their final
// name only when complete: what an earlier file of that name sees at each
// moment, and which name each later open of the run reaches.
#include "services/stagedfiles.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/fileopen.hpp"
#include "services/fsys.hpp"
#include "services/iofault.hpp"
#include "services/leftovers.hpp"
#include "services/recfile.hpp"
#include "services/signalcleanup.hpp"
#include "services/tests/support/iofault_scope.hpp"
#include "services/tests/support/process_runner.hpp"
#include "services/tests/support/unit_fixture.hpp"
#include "services/units.hpp"

namespace services {
namespace {

namespace fs = std::filesystem;

using Fault = testing::IoFaultScope;

class StagedFiles : public testing::UnitFixture {
protected:
    static std::string bytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    bool open(const std::string& name, FileStatus status, FileAction action)
    {
        IoStatus st;
        const bool ok = openOn(name, status, action, st);
        EXPECT_TRUE(ok) << name << ": " << st.message;
        return ok;
    }
    void line(const std::string& text)
    {
        IoStatus st;
        RecordFile* f = unitFile(unit_);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->writeLine(text, st)) << st.message;
    }
    void close(bool keep = true)
    {
        IoStatus st;
        ASSERT_TRUE(closeKeeping(keep, st)) << st.message;
    }
    // An earlier file of the name and a new one staged over it, written
    // ("new") and closed: its temporary's name.
    std::string stagedOverEarlier(const std::string& name)
    {
        write(name, "earlier\n");
        if (!open(name, FileStatus::Staged, FileAction::ReadWrite)) return name;
        line("new");
        close();
        const std::string temp = stagedDiskName(name);
        EXPECT_NE(temp, name);
        return temp;
    }
    // The files of the folder other than the ones named.
    static std::vector<std::string> others(const std::vector<std::string>& known)
    {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator("."))
            if (std::find(known.begin(), known.end(), e.path().filename().string()) == known.end())
                found.push_back(e.path().filename().string());
        return found;
    }
};

// While the run writes, closes and writes on, the earlier file is as it
// was; the unit reports the final name; the normal end renames the whole
// file over it and leaves no temporary behind.
TEST_F(StagedFiles, TheEarlierFileStaysUntilTheNewOneIsComplete)
{
    write("out.har", "earlier\n");
    ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
    EXPECT_TRUE(isStagedFile("out.har"));
    std::string name;
    std::string access;
    ASSERT_TRUE(inquireUnit(unit_, name, access));
    EXPECT_EQ(name, "out.har");
    line("first");
    close();
    EXPECT_EQ(bytes("out.har"), "earlier\n");
    ASSERT_EQ(others({"out.har"}).size(), 1u);
    EXPECT_NE(others({"out.har"})[0].find("out.har.zvnew"), std::string::npos);

    // Written on by its final name: the temporary is reached.
    ASSERT_TRUE(open("out.har", FileStatus::Old, FileAction::ReadWrite));
    IoStatus st;
    ASSERT_TRUE(unitFile(unit_)->seek(unitFile(unit_)->size(), st));
    line("second");
    EXPECT_EQ(bytes("out.har"), "earlier\n");

    // Renamed while still open: the buffered line goes with it.
    std::string failed;
    ASSERT_TRUE(commitStagedFiles(failed, st)) << st.message;
    EXPECT_EQ(bytes("out.har"), "first\nsecond\n");
    close();
    EXPECT_EQ(bytes("out.har"), "first\nsecond\n");
    EXPECT_TRUE(others({"out.har"}).empty());
    EXPECT_FALSE(isStagedFile("out.har"));
}

// A run that ends otherwise deletes only its temporary, whether or not a
// file of the final name was there; a close that deletes ends the staging.
TEST_F(StagedFiles, ADiscardedFileLeavesTheFolderAsItWas)
{
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
        fs::remove("out.har");
        if (earlier) write("out.har", "earlier\n");
        ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
        line("partial");
        discardStagedFiles();
        EXPECT_EQ(unitFile(unit_), nullptr);
        EXPECT_EQ(fs::exists("out.har"), earlier);
        if (earlier) {
            EXPECT_EQ(bytes("out.har"), "earlier\n");
        }
        EXPECT_TRUE(others({"out.har"}).empty());

        ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
        close(false);
        EXPECT_FALSE(isStagedFile("out.har"));
        EXPECT_TRUE(others({"out.har"}).empty());
    }
}

// Reading the file back, by the general open as by the unit layer's,
// reads the temporary: the earlier file keeps its name until the run
// renames the new one.
TEST_F(StagedFiles, ReadingBackReadsTheTemporary)
{
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general open" : "unit open");
        write("out.txt", "earlier\n");
        ASSERT_TRUE(open("out.txt", FileStatus::Staged, FileAction::ReadWrite));
        line("new");
        close();
        if (general) {
            ErrMsg err;
            int opened = 0;
            opflpn(unit_, "out.txt", "old", "formatted", opened, err);
            ASSERT_TRUE(err.blank()) << err.text();
            ASSERT_EQ(opened, 1);
        } else {
            ASSERT_TRUE(open("out.txt", FileStatus::Old, FileAction::Read));
        }
        EXPECT_TRUE(isStagedFile("out.txt"));
        EXPECT_EQ(bytes("out.txt"), "earlier\n");
        std::string text;
        IoStatus st;
        ASSERT_TRUE(unitFile(unit_)->readLine(text, st)) << st.message;
        EXPECT_EQ(text, "new");
        close();
        std::string failed;
        ASSERT_TRUE(commitStagedFiles(failed, st)) << st.message;
        EXPECT_EQ(bytes("out.txt"), "new\n");
        EXPECT_TRUE(others({"out.txt"}).empty());
    }
}

// A name made a staged result before its first open: the general "new"
// open makes a temporary beside the earlier file, says nothing of a
// deleted file, and makes a fresh one when opened "new" again; at a
// failed run's end a file no longer open takes its name, one still open
// goes.
TEST_F(StagedFiles, ADeclaredResultIsStagedByTheGeneralOpen)
{
    CommandFileServices svc;
    svc.pqoutck = [](std::string_view, std::string_view, ErrMsg&) {};
    setCommandFileServices(svc);
    write("a.txt", "earlier a\n");
    write("b.txt", "earlier b\n");
    stageResult("a.txt");
    {
        const StageCreations staged;
        ErrMsg err;
        int opened = 0;
        opflpn(unit_, "b.txt", "new", "formatted", opened, err);
        ASSERT_TRUE(err.blank()) << err.text();
        ASSERT_EQ(opened, 1);
        line("b");
        close();
    }
    for (const char* text : {"first", "second"}) {
        ErrMsg err;
        int opened = 0;
        opflpn(unit_, "a.txt", "new", "formatted", opened, err);
        ASSERT_TRUE(err.blank()) << err.text();
        ASSERT_EQ(opened, 1);
        line(text);
        if (std::string(text) == "first") close();
    }
    setCommandFileServices({});
    EXPECT_FALSE(terminalHas("has been deleted")) << terminalText();
    EXPECT_EQ(bytes("a.txt"), "earlier a\n");
    EXPECT_EQ(bytes("b.txt"), "earlier b\n");
    EXPECT_EQ(others({"a.txt", "b.txt"}).size(), 2u);
    std::string failed;
    IoStatus st;
    ASSERT_TRUE(settleStagedFiles(true, failed, st));
    // The failed run keeps the file written whole under a name of its own;
    // both final names keep the earlier files.
    EXPECT_EQ(bytes("a.txt"), "earlier a\n");
    EXPECT_EQ(bytes("b.txt"), "earlier b\n");
    EXPECT_EQ(bytes("b.txt.failed"), "b\n");
    EXPECT_TRUE(others({"a.txt", "b.txt", "b.txt.failed"}).empty());
    EXPECT_TRUE(syncRenamedFolders().empty());
}

// A second result of the same name in one run starts afresh; the file
// cannot be staged while it is open on another unit.
TEST_F(StagedFiles, OneNameStagedOnce)
{
    ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
    line("one");
    int other = 0;
    ErrMsg err;
    zvunit("new", other, err);
    OpenRequest r;
    r.path = "out.har";
    r.form = FileForm::Formatted;
    r.status = FileStatus::Staged;
    IoStatus st;
    EXPECT_FALSE(openUnit(other, r, st));
    EXPECT_EQ(st.code, kFileOnOtherUnit);
    close();
    ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
    line("two");
    close();
    EXPECT_EQ(others({}).size(), 1u);
    std::string failed;
    ASSERT_TRUE(commitStagedFiles(failed, st)) << st.message;
    EXPECT_EQ(bytes("out.har"), "two\n");

    // Only the unit layer makes a staged file.
    EXPECT_EQ(RecordFile::open(r, st), nullptr);
    EXPECT_EQ(st.code, kBadOpenRequest);
}

// A temporary that has gone (deleted by hand, or a full folder) is a
// failure of the rename with the system's reason, and the earlier file is
// kept.
TEST_F(StagedFiles, ARenameThatFailsIsReported)
{
    write("out.har", "earlier\n");
    ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
    close();
    for (const auto& name : others({"out.har"})) fs::remove(name);
    std::string failed;
    IoStatus st;
    EXPECT_FALSE(commitStagedFiles(failed, st));
    EXPECT_EQ(failed, "out.har");
    ErrMsg err;
    reportStagedRenameFailure(failed, st, err);
    EXPECT_EQ(err.trimmed(), "E-Could not rename new file");
    EXPECT_TRUE(terminalHas("** ERROR giving the new file its name 'out.har'.")) << terminalText();
    EXPECT_EQ(bytes("out.har"), "earlier\n");
}

// The rename point: the kept files take their final names together, each
// on the disk first; a failed run that does not keep its Solution file
// keeps them under failed names, listed; a rename that fails leaves an
// account that is true of the folder, and no temporary unlisted.
TEST_F(StagedFiles, TheRenamePointRenamesTheKeptFilesTogether)
{
    struct Case {
        const char* what;
        bool failed;
        bool finalNamesAfterFailure;
        int immutable;   // 0: none; else the k-th file's rename fails
    };
    const Case cases[] = {
        {"normal end", false, false, 0},
        {"failed run", true, false, 0},
        {"failed run keeping its Solution file", true, true, 0},
        {"second rename fails", false, false, 2},
    };
    const char* names[] = {"r1.har", "r2.har", "r3.har"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : others({})) fs::remove_all(f);
        clearOutput();
        for (const char* n : names) write(n, std::string("earlier ") + n + "\n");
        for (const char* n : names) {
            ASSERT_TRUE(open(n, FileStatus::Staged, FileAction::ReadWrite));
            line(std::string("new ") + n);
            close();
            keepStagedFile(n);
        }
        if (c.immutable != 0) {
            // A folder in place of the final name: the rename over it fails.
            fs::remove(names[c.immutable - 1]);
            fs::create_directory(names[c.immutable - 1]);
            write(std::string(names[c.immutable - 1]) + "/x", "x");
        }
        if (c.finalNamesAfterFailure) keepFinalNamesAfterFailure();
        ErrMsg err;
        if (c.failed) err.set("E-Some failure");
        renameStagedOutputs(err);
        for (int k = 0; k < 3; ++k) {
            const std::string n = names[k];
            const bool renamed = (!c.failed || c.finalNamesAfterFailure) && (c.immutable == 0 || k < c.immutable - 1);
            if (c.immutable == k + 1) continue;
            EXPECT_EQ(bytes(n), (renamed ? "new " : "earlier ") + n + "\n") << n;
            if (!renamed) {
                EXPECT_EQ(bytes(n + ".failed"), "new " + n + "\n");
                EXPECT_TRUE(terminalHas("(This failed run's new file '" + n + "' is kept as '" + n + ".failed'.)"))
                    << terminalText();
            }
        }
        if (c.immutable != 0) {
            const std::string n = names[c.immutable - 1];
            EXPECT_EQ(err.trimmed(), "E-Could not rename new file");
            EXPECT_TRUE(terminalHas("** ERROR giving the new file its name '" + n + "'.")) << terminalText();
            EXPECT_TRUE(terminalHas("(These names hold this run's new files: 'r1.har'.)")) << terminalText();
            EXPECT_TRUE(terminalHas("(These names hold the files from before this run, or none: 'r2.har', 'r3.har'.)"))
                << terminalText();
            EXPECT_EQ(bytes(n + ".failed"), "new " + n + "\n");
        }
        for (const auto& f : others({})) EXPECT_EQ(f.find(".zvnew"), std::string::npos) << f;
        EXPECT_EQ(signalCleanupFileCount(), 0);
    }
}

// A failed run that keeps its Solution file gives its files their final
// names only when every one is whole: the Solution file not awaiting its
// last headers, no result retained or deleted as incomplete.  Otherwise
// every file kept takes a failed run's name, the Solution file too, and the
// final names all keep the earlier files.
struct WholeCase {
    const char* name;
    bool failed;
    bool unfinished;   // the Solution file still awaits its last headers
    bool finished;     // ... and then has them
    bool retained;     // the updated file kept as possibly incomplete
    bool deleted;      // the updated file deleted as incomplete
    bool finalNames;
};

class StagedWhole : public StagedFiles, public ::testing::WithParamInterface<WholeCase> {};

TEST_P(StagedWhole, AFailedRunTakesFinalNamesOnlyWithEveryFileWhole)
{
    const WholeCase& c = GetParam();
    const std::vector<std::string> all = {"run.sl4", "run.slc", "upd.har"};
    for (const std::string& n : all) write(n, "earlier " + n + "\n");
    for (const std::string& n : all) {
        ASSERT_TRUE(open(n, FileStatus::Staged, FileAction::ReadWrite));
        line("new " + n);
        close();
    }
    setStagedSolutionFile("run.sl4");
    keepStagedFile("run.sl4");
    keepStagedFile("run.slc");
    if (c.unfinished) markStagedUnfinished("run.sl4");
    if (c.finished) markStagedFinished("run.sl4");
    if (c.retained) {
        EXPECT_EQ(keepStagedAsFailed("upd.har"), "upd.har.failed");
    } else if (c.deleted) {
        discardStagedFile("upd.har");
        reportIncompleteDeleted("upd.har");
    } else {
        keepStagedFile("upd.har");
    }
    if (c.failed) keepFinalNamesAfterFailure();
    clearOutput();
    ErrMsg err;
    if (c.failed) err.set("E-Some failure");
    renameStagedOutputs(err);
    for (const std::string& n : all) {
        SCOPED_TRACE(n);
        if (n == "upd.har" && (c.retained || c.deleted)) {
            EXPECT_EQ(bytes(n), "earlier " + n + "\n");
            continue;
        }
        EXPECT_EQ(bytes(n), (c.finalNames ? "new " : "earlier ") + n + "\n");
        if (!c.finalNames) {
            EXPECT_EQ(bytes(n + ".failed"), "new " + n + "\n");
            // The Solution file short of its last headers is not said to
            // be whole.
            const bool shortOfItsTail = n == "run.sl4" && c.unfinished && !c.finished;
            EXPECT_NE(terminalHas("(This failed run's new file '" + n + "' is kept as '" + n + ".failed'.)"),
                      shortOfItsTail)
                << terminalText();
            EXPECT_EQ(terminalHas("(%%Information. Retained (possibly incomplete) file '" + n + ".failed'.)"),
                      shortOfItsTail)
                << terminalText();
        }
    }
    EXPECT_EQ(stagedFilesTookFinalNames(), c.finalNames);
    for (const auto& f : others({})) EXPECT_EQ(f.find(".zvnew"), std::string::npos) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StagedWhole,
    ::testing::Values(WholeCase{"EveryFileWhole", true, false, false, false, false, true},
                      WholeCase{"SolutionFileShortOfItsLastHeaders", true, true, false, false, false, false},
                      WholeCase{"SolutionFileGivenItsLastHeaders", true, true, true, false, false, true},
                      WholeCase{"UpdatedFileRetainedPossiblyIncomplete", true, false, false, true, false, false},
                      WholeCase{"NewFileDeletedAsIncomplete", true, false, false, false, true, false},
                      WholeCase{"NormalEnd", false, true, false, false, false, true},
                      WholeCase{"NormalEndWithTheUpdatedFileRetained", false, false, false, true, false, false},
                      WholeCase{"NormalEndWithANewFileDeleted", false, false, false, false, true, false}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

// A failed run's file never replaces what stands at a failed run's name
// (nothing proves a file there an earlier failed run's): it takes the next
// free "<name>.failed-<n>", whichever way it is kept, and its line says
// which names were taken; each of those stays byte for byte.
TEST_F(StagedFiles, AFailedRunsFileNeverReplacesOneAtAFailedName)
{
    enum class Way { atOnce, renamePoint, unfinished, commit };
    struct Planted {
        std::vector<std::string> suffixes;
        std::string keptAs;
        std::string note;
    };
    const Planted planted[] = {
        {{".failed"}, "out.har.failed-1", "'out.har.failed' is taken, and left as it was"},
        {{".failed", ".failed-1"}, "out.har.failed-2", "'out.har.failed' to 'out.har.failed-1' are taken, and left as they were"},
    };
    for (const Way way : {Way::atOnce, Way::renamePoint, Way::unfinished, Way::commit}) {
        for (const Planted& p : planted) {
            SCOPED_TRACE(std::to_string(static_cast<int>(way)) + " " + p.keptAs);
            startRun();
            clearOutput();
            enterTempDir();
            for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
            write("out.har", "earlier\n");
            for (const std::string& suffix : p.suffixes) write("out.har" + suffix, "the user's" + suffix + "\n");
            ASSERT_TRUE(open("out.har", FileStatus::Staged, FileAction::ReadWrite));
            line("new");
            close();
            const std::string kept = "(This failed run's new file 'out.har' is kept as '" + p.keptAs + "': " + p.note + ".)";
            std::string said;
            if (way == Way::atOnce) {
                EXPECT_EQ(keepStagedAsFailed("out.har"), p.keptAs);
                said = kept;
            } else if (way == Way::commit) {
                // A folder at the final name: the rename over it fails.
                fs::remove("out.har");
                fs::create_directory("out.har");
                write("out.har/x", "x");
                IoStatus st;
                EXPECT_FALSE(commitStagedFile("out.har", st));
                ErrMsg err;
                reportStagedRenameFailure("out.har", st, err);
                EXPECT_EQ(err.trimmed(), "E-Could not rename new file");
                said = "(The new file is kept as '" + p.keptAs + "': " + p.note + ".)";
            } else {
                keepStagedFile("out.har");
                if (way == Way::unfinished) {
                    setStagedSolutionFile("out.har");
                    markStagedUnfinished("out.har");
                    keepFinalNamesAfterFailure();
                }
                ErrMsg err;
                err.set("E-Some failure");
                renameStagedOutputs(err);
                EXPECT_EQ(err.trimmed(), "E-Some failure");
                said = way == Way::renamePoint ? kept : "(Kept under that name: " + p.note + ".)";
                if (way == Way::unfinished) {
                    EXPECT_TRUE(terminalHas("(%%Information. Retained (possibly incomplete) file '" + p.keptAs + "'.)"))
                        << terminalText();
                }
            }
            EXPECT_TRUE(terminalHas(said)) << terminalText();
            EXPECT_FALSE(terminalHas("replac")) << terminalText();
            EXPECT_EQ(bytes(p.keptAs), "new\n");
            for (const std::string& suffix : p.suffixes) EXPECT_EQ(bytes("out.har" + suffix), "the user's" + suffix + "\n");
            if (way != Way::commit) {
                EXPECT_EQ(bytes("out.har"), "earlier\n");
            }
            for (const auto& f : others({})) EXPECT_EQ(f.find(".zvnew"), std::string::npos) << f;
        }
    }
}

// At a normal end too, a run whose writer broke off one output (deleted as
// incomplete) and kept another as possibly incomplete gives none of its
// files a final name: the whole one is kept under its failed run's name,
// and the run has failed.
TEST_F(StagedFiles, ANormalEndWithAFileDiscardedAndOneKeptAsFailedChangesNoFinalName)
{
    for (const std::string n : {"cut.har", "kept.har", "whole.har"}) {
        write(n, "earlier " + n + "\n");
        ASSERT_TRUE(open(n, FileStatus::Staged, FileAction::ReadWrite));
        line("new " + n);
        if (n == "cut.har") {
            discardIncompleteOutput(unit_);
            continue;
        }
        close();
    }
    EXPECT_EQ(keepStagedAsFailed("kept.har"), "kept.har.failed");
    keepStagedFile("whole.har");
    clearOutput();
    ErrMsg err;
    renameStagedOutputs(err);
    EXPECT_TRUE(err.isError());
    for (const std::string n : {"cut.har", "kept.har", "whole.har"}) EXPECT_EQ(bytes(n), "earlier " + n + "\n") << n;
    EXPECT_FALSE(fs::exists("cut.har.failed"));
    EXPECT_EQ(bytes("kept.har.failed"), "new kept.har\n");
    EXPECT_EQ(bytes("whole.har.failed"), "new whole.har\n");
    EXPECT_TRUE(terminalHas("(This failed run's new file 'whole.har' is kept as 'whole.har.failed'.)")) << terminalText();
    EXPECT_FALSE(stagedFilesTookFinalNames());
    for (const auto& f : others({})) EXPECT_EQ(f.find(".zvnew"), std::string::npos) << f;
}

// A kept output its closer could not write whole (told by the closer, or
// found by closeWrittenOutput when the close fails) goes at the rename
// point with its line, and then no final name changes, the run failed or
// not, its Solution file kept or not: the other files are kept under
// failed run's names.  A later keep does not make it whole, and a file so
// told that another closer deletes before the rename point still keeps
// the final names from the run.
TEST_F(StagedFiles, AFileNotWrittenWholeKeepsEveryFinalNameFromTheRun)
{
    enum class How { closeFails, toldThenKept, toldThenDeleted };
    struct Case {
        const char* what;
        How how;
        bool failed;
        bool solutionKept;
    };
    const Case cases[] = {
        {"close fails, Solution file kept", How::closeFails, true, true},
        {"told, then kept, at a normal end", How::toldThenKept, false, false},
        {"told, then deleted by another closer", How::toldThenDeleted, true, true},
    };
    const std::vector<std::string> whole = {"r1.har", "r2.har"};
    const std::string broken = "r3.har";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.how == How::closeFails) {
            if (!testing::ioFaultSeamBuilt()) continue;
        }
        for (const auto& f : others({})) fs::remove_all(f);
        clearOutput();
        for (const std::string& n : whole) {
            write(n, "earlier " + n + "\n");
            ASSERT_TRUE(open(n, FileStatus::Staged, FileAction::ReadWrite));
            line("new " + n);
            close();
            keepStagedFile(n);
        }
        write(broken, "earlier\n");
        ASSERT_TRUE(open(broken, FileStatus::Staged, FileAction::ReadWrite));
        line("new, not written out");
        ErrMsg err;
        if (c.failed) err.set("E-Some failure");
        if (c.how == How::closeFails) {
            ErrMsg closing;
            {
                const Fault fault("close:" + broken + ":1:EROFS");
                closeWrittenOutput(unit_, closing);
            }
            EXPECT_TRUE(closing.isError());
            EXPECT_NE(unitFile(unit_), nullptr) << "a close that failed leaves the file on its unit";
            EXPECT_FALSE(isKeptStagedFile(broken));
        } else {
            stagedFileClosed(broken, false);
            if (c.how == How::toldThenKept) keepStagedFile(broken);
            EXPECT_FALSE(isKeptStagedFile(broken));
            if (c.how == How::toldThenDeleted) discardStagedFile(broken);
        }
        if (c.solutionKept) keepFinalNamesAfterFailure();
        clearOutput();
        renameStagedOutputs(err);
        EXPECT_EQ(bytes(broken), "earlier\n");
        EXPECT_FALSE(fs::exists(broken + ".failed"));
        EXPECT_EQ(terminalHas("(Incomplete new file '" + broken + "' has been deleted.)"), c.how != How::toldThenDeleted)
            << terminalText();
        EXPECT_EQ(unitFile(unit_), nullptr);
        for (const std::string& n : whole) {
            EXPECT_EQ(bytes(n), "earlier " + n + "\n") << n;
            EXPECT_EQ(bytes(n + ".failed"), "new " + n + "\n") << n;
            EXPECT_TRUE(terminalHas("(This failed run's new file '" + n + "' is kept as '" + n + ".failed'.)"))
                << terminalText();
        }
        EXPECT_FALSE(stagedFilesTookFinalNames());
        for (const auto& f : others({})) EXPECT_EQ(f.find(".zvnew"), std::string::npos) << f;
        EXPECT_EQ(signalCleanupFileCount(), 0);
    }
}

// The direct-access open takes over the name the run reserved for it: the
// same file, nothing said of a deleted file, the reservation ended.
TEST_F(StagedFiles, ADirectAccessOpenTakesOverItsReservedName)
{
    CommandFileServices svc;
    svc.pqoutck = [](std::string_view, std::string_view, ErrMsg&) {};
    setCommandFileServices(svc);
    ErrMsg err;
    std::string name = blanks(20);
    zvtmpn(".el2", name, err);
    ASSERT_TRUE(err.blank()) << err.text();
    const std::string path = trimmed(name);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    clearOutput();
    int opened = 0;
    opdpfn(unit_, name, "new", "unformatted", 12, 0, 0, opened, err);
    setCommandFileServices({});
    ASSERT_TRUE(err.blank()) << err.text();
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(terminalHas("has been deleted")) << terminalText();
    EXPECT_FALSE(isReservedTempName(path));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    close(false);
    EXPECT_FALSE(fs::exists(path));
}

// A folder that turns read-only as the run keeps a failed run's file: no
// rename and no link can give it another name, so it stays under its
// temporary's name, and the run's journal is asked whether it still lists
// it.  Where the journal took the "- name" line the file is kept (no later
// run removes it); where the journal's writes and its removal fail too, the
// line says that the next run in the folder removes it, or that it may
// where the journal cannot be flushed to the disk (the fault seam's flush
// of it: at the rename point after the staged file's, elsewhere where the
// line is said).  Each of the three ways a failed run keeps a file: at once
// (an updated file retained), a commit, the rename point.
// A disk that takes no flush at the rename point (turned read-only there):
// the first file's failure is the run's, and every other new file that
// cannot be flushed either is named as deleted too, with the system's
// words; none is left, and every final name keeps its earlier file.
TEST_F(StagedFiles, EveryNewFileThatCannotBeFlushedIsNamedAsDeleted)
{
    {
        const Fault probe("fsync:1:EROFS");
        if (ioFault(IoOp::Sync) == 0) GTEST_SKIP() << "a build without the fault seam";
    }
    const std::vector<std::string> names = {"a.har", "b.har", "c.har"};
    for (const std::string& name : names) {
        write(name, "earlier\n");
        ASSERT_TRUE(open(name, FileStatus::Staged, FileAction::ReadWrite));
        line("new");
        close();
        keepStagedFile(name);
    }
    ErrMsg err;
    {
        const Fault readOnly("fsync:1:EROFS");
        renameStagedOutputs(err);
    }
    EXPECT_EQ(err.trimmed(), "E-Could not write new file to the disk");
    EXPECT_TRUE(terminalHas("** ERROR writing the new file 'a.har' to the disk.")) << terminalText();
    EXPECT_TRUE(terminalHas("(The new file has been deleted; no name of this run's files has changed.)"));
    for (const std::string& name : {names[1], names[2]})
        EXPECT_TRUE(terminalHas("(The new file of '" + name +
                                "' could not be written to the disk either (Read-only file system): it has been "
                                "deleted.)"))
            << terminalText();
    for (const std::string& name : names) EXPECT_EQ(bytes(name), "earlier\n") << name;
    EXPECT_TRUE(others(names).empty());
}

// A staged file the run cannot read (fstat of its held descriptor fails
// with EIO, as over a network file system whose connection has dropped;
// the names are still read) is proven neither the run's nor another's:
// kept as a failed run's it stays at its temporary's name, named as what
// the run cannot tell, and nothing is said to keep it; discarded as
// incomplete it stays too, and no line says it deleted, also where it is
// still open on its unit (its close with delete takes the same verdict,
// said once).  Each in a child that refuses fstat.
TEST_F(StagedFiles, AFileTheRunCannotReadIsNamedAndLeftNeitherKeptNorDeleted)
{
    std::string why;
    if (!testing::callFiltersWork(why)) GTEST_SKIP() << why;
    const std::string temp = stagedOverEarlier("out.har");
    const std::string cannotTell = "is still its new file of 'out.har' (Input/output error): that file is left as it is.)";
    std::string said;
    const int kept = testing::runRefusingCalls(
        testing::fstatRefused(),
        [&] {
            if (!keepStagedAsFailed("out.har").empty()) return 1;
            if (!terminalHas("(This run cannot tell whether the file at '" + temp + "' " + cannotTell)) return 2;
            return terminalHas("Another file") || terminalHas(" is kept as ") ? 3 : 0;
        },
        said);
    EXPECT_EQ(kept, 0);
    const int discarded = testing::runRefusingCalls(
        testing::fstatRefused(),
        [&] {
            discardStagedFile("out.har");
            reportIncompleteDeleted("out.har");
            if (!terminalHas(cannotTellLine(temp, EIO))) return 1;
            if (terminalHas("has been deleted")) return 2;
            return terminalHas("(Incomplete new file 'out.har' is not deleted: its file is left, as the line above says.)")
                       ? 0
                       : 3;
        },
        said);
    EXPECT_EQ(discarded, 0);
    EXPECT_EQ(bytes(temp), "new\n");
    EXPECT_EQ(bytes("out.har"), "earlier\n");
    discardStagedFile("out.har");
    EXPECT_FALSE(fs::exists(temp));

    write("open.har", "earlier\n");
    ASSERT_TRUE(open("open.har", FileStatus::Staged, FileAction::ReadWrite));
    line("new");
    IoStatus flushed;
    ASSERT_TRUE(unitFile(unit_)->flush(flushed)) << flushed.message;
    const std::string open = stagedDiskName("open.har");
    const int discardedOpen = testing::runRefusingCalls(
        testing::fstatRefused(),
        [&] {
            discardStagedFile("open.har");
            if (unitFile(unit_) != nullptr) return 1;
            const std::string text = terminalText();
            const std::string told = cannotTellLine(open, EIO);
            const auto at = text.find(told);
            if (at == std::string::npos || text.find(told, at + 1) != std::string::npos) return 2;
            return terminalHas("another has taken its name") || terminalHas("has been deleted") ? 3 : 0;
        },
        said);
    EXPECT_EQ(discardedOpen, 0) << said;
    EXPECT_EQ(bytes(open), "new\n");
    EXPECT_EQ(bytes("open.har"), "earlier\n");
}

TEST_F(StagedFiles, AFileKeptUnderItsTemporarysNameIsNamedForWhatTheNextRunDoes)
{
    {
        const Fault probe("journal:1:EIO");
        if (ioFault(IoOp::Journal) == 0) GTEST_SKIP() << "a build without the fault seam";
    }
    enum class Way { atOnce, commit, renamePoint };
    enum class Journal { takesTheLine, fails, failsAndItsFlushToo };
    for (const Way way : {Way::atOnce, Way::commit, Way::renamePoint}) {
        for (const Journal journal : {Journal::takesTheLine, Journal::fails, Journal::failsAndItsFlushToo}) {
            const bool journalFails = journal != Journal::takesTheLine;
            const bool flushFails = journal == Journal::failsAndItsFlushToo;
            SCOPED_TRACE(std::to_string(static_cast<int>(way)) + " " + std::to_string(static_cast<int>(journal)));
            startRun();
            clearOutput();
            enterTempDir();
            for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
            startRunJournal();
            const std::string temp = stagedOverEarlier("out.har");
            ASSERT_NE(temp, "out.har");
            std::string kept;
            ASSERT_EQ(runJournalFiles().size(), 1u);
            const std::string runJournal = fs::path(runJournalFiles().front()).filename().string();
            {
                // The journal's flush: the first, or the one after the
                // staged file's.
                const std::string flush = "fsync:" + std::string(way == Way::atOnce ? "1" : "2") + ":EIO";
                const Fault fault((journalFails ? "rename:1:EROFS,journal:1:EROFS" : "rename:1:EROFS") +
                                  (flushFails ? "," + flush : std::string()));
                if (way == Way::atOnce) {
                    kept = keepStagedAsFailed("out.har");
                } else if (way == Way::commit) {
                    IoStatus st;
                    EXPECT_FALSE(commitStagedFile("out.har", st));
                    ErrMsg err;
                    reportStagedRenameFailure("out.har", st, err);
                    kept = temp;
                } else {
                    keepStagedFile("out.har");
                    ErrMsg err;
                    err.set("E-Something failed");
                    renameStagedOutputs(err);
                    kept = temp;
                }
            }
            EXPECT_EQ(kept, temp);
            EXPECT_EQ(bytes("out.har"), "earlier\n");
            EXPECT_EQ(bytes(temp), "new\n");
            const std::string said = terminalText();
            const std::string removes = "'" + temp + "': this run could not record that it keeps it, so the next run in this folder " +
                                        (flushFails ? "may remove" : "removes") + " it.)";
            EXPECT_EQ(said.find(removes) != std::string::npos, journalFails) << said;
            EXPECT_EQ(said.find("so the next run in this folder removes it.)") != std::string::npos,
                      journalFails && !flushFails)
                << said;
            EXPECT_EQ(said.find(" %%WARNING. Could not flush this run's journal '" + runJournal +
                                "': Input/output error.") != std::string::npos,
                      flushFails && way == Way::renamePoint)
                << said;
            if (way == Way::renamePoint) {
                EXPECT_EQ(said.find("(This failed run's new file 'out.har' is kept as '" + temp + "'.)") != std::string::npos,
                          !journalFails)
                    << said;
            }
            EXPECT_EQ(runJournalStillLists(temp), journalFails);
        }
    }
}

}  // namespace
}  // namespace services
