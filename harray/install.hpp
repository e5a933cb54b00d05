// The routines of the Header Array subsystem that the run services reach
// through their tables: the reader of an existing file's creation records,
// used when the file is opened.  A program calls install() once at
// start-up, before zvstrt; tests that open existing files and need their
// creation records read call it in their set-up.
#pragma once

namespace harray {

void install();

}  // namespace harray
