// Staged output files: a new file that a run makes as one of its results is
// written under a temporary name in the folder of its final name, and only
// renamed over the final name once it is complete.  Until then an earlier
// file of the final name stays as it was: a run that fails, is killed, or
// runs beside another run writing the same name never leaves a partial file
// under the final name, and never deletes the earlier one.
//
// The staged file is one open kind of the unit layer (FileStatus::Staged of
// services/recfile.hpp): openUnit() with that status creates the temporary
// exclusively, "<final name>.zvnew<process>-<n>" (the first n free), and
// records it here.  Every later open of the final name by this run (for
// writing on, or to delete it after a failure) reaches the temporary; a
// report of the file on a unit names the final name.  The temporary
// becomes the final file
//   - when the run opens it to read it back (its writing is over), or
//   - when the pass that writes it has ended, or at the normal end of the
//     run (commitStagedFiles),
// and is deleted when the run ends otherwise (discardStagedFiles; the stop
// operation discards whatever is left).  A close that deletes the file ends
// its staging too.
#pragma once

#include <string>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/recfile.hpp"

namespace services {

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

// Renames the temporary over the final name; a file still open on a unit
// has its buffered writes handed to the system first and stays open.  The
// staging ends also when the rename fails (the temporary is then left).
[[nodiscard]] bool commitStagedFile(const std::string& finalName, IoStatus& st);
// Commits every staged file; false at the first failure, with finalName
// naming it (the others are still committed).
[[nodiscard]] bool commitStagedFiles(std::string& failedName, IoStatus& st);
// Deletes the temporary (closing it first when it is open on a unit) and
// ends the staging; an earlier file of the final name is not touched.
void discardStagedFile(const std::string& finalName);
void discardStagedFiles();

// Reports a rename that failed (the file's final name, the system's
// reason) and sets "E-Could not rename new file"; the caller adds its
// trace.  Printed through the low-level writer, so that it appears in a
// run that is already failing too.
void reportStagedRenameFailure(const std::string& finalName, const IoStatus& st, ErrMsg& err);

namespace detail {
// The unit layer's side of the open kind (services/recfile.cpp).
// Makes and opens the temporary for finalName; false with st on failure.
std::unique_ptr<RecordFile> openStaged(const OpenRequest& request, IoStatus& st);
// The name to open for a request by name: the temporary while staged; a
// read first commits the file.
std::string stagedOpenName(const OpenRequest& request, IoStatus& st, bool& ok);
// A file that a close has deleted is no longer staged.
void stagedFileDeleted(const std::string& diskName);
}  // namespace detail

}  // namespace services
