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
// The temporary, "<final name>.zvnew<process>-<n>" (the first n free), is
// created exclusively by detail::openStaged, the one place that makes one.
// Every later open of the final name by this run, reading it back included,
// reaches the temporary; a report of the file on a unit names the final
// name.  The staging of a temporary ends in endStaging (stagedfiles.cpp),
// reached from
//   - commitStagedFile: the temporary is flushed to the disk (fsync) and
//     renamed over the final name;
//   - discardStagedFile, or a close that deletes it: the temporary goes;
//   - keepStagedTemporary: a file kept though it may be incomplete stays
//     under its temporary name, which the run then reports.
// The folders of renamed files are flushed once, after the run's last
// rename (syncRenamedFolders, from the stop operation).
#pragma once

#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"

namespace services {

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
// The final names of the staged files, in the order they were made.
std::vector<std::string> stagedFileNames();

// Flushes the temporary to the disk and renames it over the final name; a
// file still open on a unit has its buffered writes handed to the system
// first and stays open.  The staging ends also when the rename fails (the
// temporary is then left); a file that cannot be flushed to the disk is
// deleted instead.
[[nodiscard]] bool commitStagedFile(const std::string& finalName, IoStatus& st);
// Commits every staged file; false at the first failure, with finalName
// naming it (the others are still committed).
[[nodiscard]] bool commitStagedFiles(std::string& failedName, IoStatus& st);
// Deletes the temporary (closing it first when it is open on a unit) and
// ends the staging; an earlier file of the final name is not touched.
void discardStagedFile(const std::string& finalName);
void discardStagedFiles();
// Ends the staging and leaves the file under its temporary name, open or
// not (a file kept though it may be incomplete); the temporary's name, or
// the name itself when it was not staged.
std::string keepStagedTemporary(const std::string& finalName);
// Whether the staged file holds more bytes than it did when
// markStagedStart was last called for it (at its open when never).
void markStagedStart(const std::string& finalName);
[[nodiscard]] bool stagedFileGrew(const std::string& finalName);

// The end of a run for the staged files its closers have left: at a normal
// end each is renamed over its final name (false at the first failure, as
// commitStagedFiles); after a failure a file that is no longer open on a
// unit was written whole and is renamed, and one still open is deleted.
[[nodiscard]] bool settleStagedFiles(bool failed, std::string& failedName, IoStatus& st);
// Flushes each folder in which a staged file was renamed, once.
void syncRenamedFolders();

// Tells that the run's incomplete file of that name has been deleted and,
// when there is one, that the earlier file of the name is left as it was
// (through the low-level writer: the run is failing).
void reportIncompleteDeleted(const std::string& finalName);

// Closes a file written whole with "keep" and, when it is staged, gives it
// its final name; a rename that fails is reported as
// reportStagedRenameFailure does.
void closeWrittenOutput(int unit, ErrMsg& err);

// Reports a rename that failed (the file's final name, the system's
// reason) and sets "E-Could not rename new file"; the caller adds its
// trace.  Printed through the low-level writer, so that it appears in a
// run that is already failing too.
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
