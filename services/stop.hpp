// The stop operation: the single way out of every program.  It reports what
// is still pending, closes the stored-input and input-storing files, deletes
// the files chosen for deletion, prints the completion line, the warning
// summary and the elapsed time, ends the log and the Report file, and ends
// the process with the exit code of the final message: 4 after an internal
// error, else 2 for "E2...", 1 for "E...", 0 otherwise.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

[[noreturn]] void zvstop(ErrMsg err);

// The stop of a run that ends on purpose before its results (a debug
// option that only times or reports something): the run says so and why,
// gives no new or updated file a name (every staged file goes, the earlier
// files keep theirs), deletes its work files, and then stops as zvstop
// does, without an error.
[[noreturn]] void zvstopWithoutResults(std::string_view why);

// Exit code of a final message, given whether an internal error occurred.
int exitCodeFor(const ErrMsg& err, bool internalErrorOccurred);

}  // namespace services
