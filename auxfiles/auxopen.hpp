// Finding and opening the two Auxiliary files of the program's own
// compilation: the Statement file (read in lockstep with the statements)
// and the Table file (the model's tables), which stay open for the run.
#pragma once

#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Names and opens both files for caller "pq" (a model program: suffixes
// ".axs", ".axt") or "hs" (the interpreter: ".hss", ".hst").  The names
// come from the first rule that applies: a servant's own copies; for "pq"
// the program's full path; the Command file's "Auxiliary files =" (with
// "<cmf>" replaced by its root); else the names passed in (512 characters
// each, without suffix).  The channels go to words 8 and 9 of pqun1, the
// open flags to logicals 1 and 2 of pqlg1.
void pqoaxf(std::string_view caller, std::string& statementName, std::string& tableName, ErrMsg& err);

}  // namespace auxfiles
