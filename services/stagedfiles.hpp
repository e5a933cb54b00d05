// Staged output files: every file that a run makes under a name the user
// gave or sees (its results, the Solution file and its companions, the
// updated data ...) is written under a temporary name in the folder of its
// final name, and only renamed over the final name once the run has decided
// to keep it.  Until then an earlier file of the final name stays as it
// was: a run that fails, is killed, or runs beside another run writing the
// same name never leaves a partial file under the final name, and never
// deletes the earlier one.
//
// A name becomes a staged result in one of two ways:
//   - an open on a unit with FileStatus::Staged (services/recfile.hpp), or
//   - stageResult(name) before the run first creates it: from then on every
//     open of the run that creates the name (the unit layer's New and
//     Replace, the general "new" open) makes a fresh temporary instead of
//     deleting the earlier file.
// The temporary, "<final name>" kStagedMark "<process>-<n>" (the first n
// from 1 free: "out.har.zvnew4711-1"), is created exclusively by
// detail::openStaged, the one place that makes one.
// Every later open of the final name by this run, reading it back included,
// reaches the temporary; a report of the file on a unit names the final
// name.  The staging of a temporary ends in endStaging (stagedfiles.cpp),
// reached from
//   - the run's rename point (renameStagedOutputs, from the closing of the
//     main files and again from the stop operation): every file kept is
//     flushed to the disk, then all take their names with SIGTERM, SIGINT
//     and SIGHUP blocked, then their folders are flushed.  The names are
//     the final ones at a normal end and where a failed run keeps its
//     Solution file and every file it keeps is whole; otherwise
//     "<final name>.failed" (the next free "<final name>.failed-<n>" where
//     something stands at that name: none is replaced), which the run's
//     message lists and no later clean-up removes.  The closers only tell what their closes did
//     (stagedFileClosed); a file one could not write whole goes here, and
//     then no final name changes;
//   - commitStagedFile: the temporary is flushed and renamed over the final
//     name at once (the files of the master and servant exchange, which the
//     other side waits for);
//   - discardStagedFile, or a close that deletes it: the temporary goes;
//   - keepStagedAsFailed: a file kept though it may be incomplete takes the
//     failed run's name at once, which the run then reports.
// A temporary stays on the signal list until it is renamed or deleted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"
#include "services/signalcleanup.hpp"

namespace services {

// What stands between a staged file's final name and its process in the
// temporary's name.
inline constexpr std::string_view kStagedMark = ".zvnew";

// Makes name a staged result of the run: its later creations are staged.
void stageResult(const std::string& name);
// Whether name is a staged result of the run (with or without a temporary
// now).
[[nodiscard]] bool isStagedResult(const std::string& name);
// While one is alive, each file that the general opens create (status
// "new", the prompted opens included) is made a staged result: for the
// opens of an output whose name is settled inside the open (a suffix
// added, a name asked for).
class StageCreations {
public:
    StageCreations();
    ~StageCreations();
    StageCreations(const StageCreations&) = delete;
    StageCreations& operator=(const StageCreations&) = delete;
};
[[nodiscard]] bool stagingCreations();
// Whether the name is the final name of a staged file not yet renamed.
[[nodiscard]] bool isStagedFile(const std::string& finalName);
// The name on disk of a file named by the run: the temporary of a staged
// file, otherwise the name itself.
std::string stagedDiskName(const std::string& name);
// The final name of a temporary on disk, otherwise the name itself (for
// reports that name the file on a unit).
std::string stagedShownName(const std::string& diskName);
// Where the run's new file of a final name is: the failed run's name a
// rename point kept it under, otherwise the final name.
std::string stagedKeptName(const std::string& finalName);
// The final names of the staged files, in the order they were made.
std::vector<std::string> stagedFileNames();

// Flushes the temporary to the disk and renames it over the final name now;
// a file still open on a unit has its buffered writes handed to the system
// first and stays open.  The staging ends also when the rename fails (the
// new file is then kept as "<final name>.failed", or under the temporary's
// name when that fails too, which reportStagedRenameFailure names); a file
// that cannot be flushed to the disk is deleted instead.
[[nodiscard]] bool commitStagedFile(const std::string& finalName, IoStatus& st);
// Commits every staged file; false at the first failure, with failedName
// naming it (the others are still committed).
[[nodiscard]] bool commitStagedFiles(std::string& failedName, IoStatus& st);
// Deletes the temporary (closing it first when it is open on a unit) and
// ends the staging; an earlier file of the final name is not touched.
void discardStagedFile(const std::string& finalName);
void discardStagedFiles();
// Ends the staging and leaves the file under its temporary name, open or
// not; the temporary's name, or the name itself when it was not staged.
// The caller that names the file asks runJournalStillLists
// (services/leftovers.hpp) whether the next run removes it.
std::string keepStagedTemporary(const std::string& finalName);
// A file kept though it may be incomplete: renamed at once to
// "<final name>.failed", or the next free "<final name>.failed-<n>" (with a
// line that says which names were taken), never over a file; the
// temporary's name is left when no rename can be made.  The name it has
// now.  The run's new files are then not whole: none takes a
// final name.  Kept under the temporary's name where the run's journal
// still lists it, a line says what a later run in the folder does with it
// (laterRunWithListed: removes it, may, or names it and removes none).  Empty where the file at the temporary's name is not
// known to be the run's (gone, another file, or one the run cannot read):
// its line has said what is there, and the caller names nothing as kept.
std::string keepStagedAsFailed(const std::string& finalName);
// The run keeps the file: it takes its name at the rename point (unless
// its closer has told that it could not write it whole).
void keepStagedFile(const std::string& finalName);
// What a closer tells of a staged output it has closed to keep it: written
// whole (it takes its name at the rename point, as with keepStagedFile),
// or not (its close failed and left it open on its unit, or a check of the
// file after failed).  The rename point decides from this, for the run's
// whole set: a file not whole goes there, closed first, with the line of an
// incomplete file deleted, and then none of the run's files takes its
// final name.
void stagedFileClosed(const std::string& finalName, bool whole);
[[nodiscard]] bool isKeptStagedFile(const std::string& finalName);
// A failed run that keeps its Solution file gives every file it keeps its
// final name at the rename point, when every one is whole: told by the
// closing of the Solution file, or known from the Solution file's name (the
// staged file of that name takes a name at the rename point).
void keepFinalNamesAfterFailure();
void setStagedSolutionFile(const std::string& finalName);
// A file that its closer will keep whatever comes, with more for the run to
// write into it (the Solution file from its cumulative solution on, its
// last headers at the run's end still to come): while so marked it is not
// whole, and a failed run gives none of its files a final name.
void markStagedUnfinished(const std::string& finalName);
// The run has written everything it writes into the file.
void markStagedFinished(const std::string& finalName);
// Whether the run's last rename point gave its files their final names and
// kept none under a failed run's name, none retained or deleted as
// incomplete (the stop says so when the run has failed all the same).
[[nodiscard]] bool stagedFilesTookFinalNames();
// Takes the staged file's present size as its start (its open starts it
// at 0).
void markStagedStart(const std::string& finalName);
// Whether the staged file holds more bytes than at its start.
[[nodiscard]] bool stagedFileGrew(const std::string& finalName);

// What the rename point did.
struct RenamePoint {
    bool finalNames = true;                 // the kept files were to take their final names
    std::vector<std::string> renamed;       // final names that now hold the run's new files
    // Those of them that held another user's file when the renames began
    // (final name, whose it was, as userText says it): the run replaced
    // it, as its Command file asked, and its lines name each.
    std::vector<std::pair<std::string, std::string>> othersReplaced;
    std::vector<std::string> unchanged;     // final names left as they were (after a failure here)
    std::vector<std::pair<std::string, std::string>> keptAs;   // final name, the name the new file has
    std::string syncFailed;                 // the file that could not be flushed (deleted)
    bool syncFailedGone = true;             // and it is gone (not left as one the run cannot tell from another)
    // The others that could not be flushed either, each deleted (final
    // name, the system's reason).
    std::vector<std::pair<std::string, IoStatus>> syncFailedToo;
    std::string renameFailed;               // the final name whose rename failed
    std::string vanished;                   // the final name whose new file had gone from the disk
    // Final names whose temporaries' names lead to another file than the
    // one the run made and holds open (final name, temporary): that file is
    // not the run's, and stays where it is.
    std::vector<std::pair<std::string, std::string>> replaced;
    // Final names whose temporaries the run cannot tell from another file
    // (the file it holds, or the name, could not be read: a network file
    // system whose connection has dropped): each stays at its temporary's
    // name, neither renamed nor removed, named with the system's reason.
    struct Unproven {
        std::string finalName;
        std::string temp;
        IoStatus st;
    };
    std::vector<Unproven> unproven;
    std::vector<std::string> incomplete;    // final names whose new file could not be written whole (deleted)
    // The set broke after its first rename (a rename refused, a file of it
    // gone or replaced since its check): a mixture, which the lines name,
    // and the run's journals keep the set for the next runs to name.
    bool brokenSet = false;
    // The lines of the journals that stay to tell that mixture.
    std::vector<std::string> journalsStay;
    // Kept under a failed run's name though the run had more to write into
    // them (markStagedUnfinished): possibly incomplete, and said so.
    std::vector<std::string> unfinished;
    // Kept under the temporary's name, which the run's journal still lists
    // (it could record neither that it keeps them nor remove the journal):
    // the next run in the folder removes them, and the run's lines say so.
    std::vector<std::string> unrecorded;
    // The run's journals that could not be flushed to the disk with the
    // staged files ("<journal>': <reason>", flushRunJournals).
    std::vector<std::string> journalsUnflushed;
    // The run's journals that could not record that the set's renames
    // begin ("<journal>': <reason>", beginRenameSet).
    std::vector<std::string> journalsUnwritten;
    IoStatus st;                            // the system's reason of the failure
};
// The run's rename point for the staged files its closers have left: the
// ones kept, and the ones closed whole that no closer decided on, take
// their names together: final names at a normal end, or after
// keepFinalNamesAfterFailure when none is unfinished, but only while the
// run's set of new files is whole (none retained as possibly incomplete,
// deleted as incomplete, or not written whole: one flag, read at every
// end); "<final name>.failed" otherwise.  The ones still open on a unit
// go.  One its closer could not write whole (stagedFileClosed) goes too,
// and then no final name changes.  Each is flushed to the disk first; one that
// cannot be is deleted and no final name changes; so too when the new file
// of one has gone from the disk (someone else removed it: the run fails).
// The run's journals are flushed after them, before any rename (one that
// cannot be is named, and the run goes on).
// From a rename that fails on, the rest are kept under failed names:
// "<final name>.failed", or the first free "<final name>.failed-<n>" where
// something stands at that name (no rename replaces a file), or the
// temporary's own name where no rename can be made.
// SIGTERM, SIGINT and SIGHUP are blocked from the first rename on, and
// stay so while `untilSaid` holds them: the caller says the account (which
// names hold which run's files, where each kept file is) before it lets
// them through, so that a signal among the renames ends the run after
// those lines, never before them.
RenamePoint settleStagedFiles(bool failed, std::optional<CleanupSignalsBlocked>& untilSaid);
// As above, false with the name of the failure (for the unit tests).
[[nodiscard]] bool settleStagedFiles(bool failed, std::string& failedName, IoStatus& st);
// The rename point with its reports (through the low-level writer): each
// file that could not be written whole (reportIncompleteDeleted), a file
// that could not be flushed ("E-Could not write new file to the disk"), a
// rename that failed ("E-Could not rename new file", with which names hold
// the new files, which the earlier ones, and where the rest were kept), each
// file kept under a failed run's name, and a warning for each journal and
// each folder that could not be flushed (the run's message is not changed
// by that).  The
// failure is the run's: err.isError() on entry; a run not failed so far
// whose set of new files is not whole fails here ("E-Incomplete new file").
// A failure found here that is the run's first ends these lines with its
// message, as every failure does.
void renameStagedOutputs(ErrMsg& err);
// Flushes each folder in which a staged file was renamed, once; the ones
// that could not be flushed, each with the system's reason.
std::vector<std::string> syncRenamedFolders();

// Tells that the run's incomplete file of that name has been deleted and,
// when there is one, that the earlier file of the name is left as it was
// (through the low-level writer: the run is failing).  The run's new files
// are then not whole: none takes a final name.
void reportIncompleteDeleted(const std::string& finalName);

// Closes a file written whole with "keep" and, when it is staged, tells the
// staging what the close did (stagedFileClosed): closed whole, it takes its
// name at the rename point; a close that failed leaves it to go there.
void closeWrittenOutput(int unit, ErrMsg& err);

// A writer whose writing of the file on the unit broke off: the file is
// closed and deleted (an earlier file of its name stays) and, when it is a
// staged output the run had written into, said to be an incomplete file
// deleted (reportIncompleteDeleted): the run's new files are then not whole.
void discardIncompleteOutput(int unit);

// Reports a rename that failed (the file's final name, the system's
// reason, where the new file is) and fails with "E-Could not rename new
// file", its message line printed as every failure's is; the caller adds
// its trace.  Printed through the low-level writer, so that it appears in
// a run that is already failing too.
void reportStagedRenameFailure(const std::string& finalName, const IoStatus& st, ErrMsg& err);

namespace detail {
// The unit layer's side of the open kind (services/recfile.cpp).
// Makes and opens the temporary for finalName; false with st on failure.
std::unique_ptr<RecordFile> openStaged(const OpenRequest& request, IoStatus& st);
// The name to open for a request by name: the temporary while staged.
std::string stagedOpenName(const OpenRequest& request);
// A file that a close has deleted is no longer staged.
void stagedFileDeleted(const std::string& diskName);
}  // namespace detail

}  // namespace services
