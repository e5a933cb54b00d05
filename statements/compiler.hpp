// The compiler of the extra statements of the Command file ("xfile",
// "xset", "xsubset", "xwrite", "xdisplay", "xtransfer", "xpostsim"): run
// once at start-up, it checks each statement against the model and run
// tables, enters it there, and writes its records to the EXS file that
// every pass carries out.  Each mistake is shown at its place and counted;
// all are listed before the run stops.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "statements/lexer.hpp"

namespace statements {

using services::ErrMsg;

// What the main program hands the compiler and gets back.
struct ExtraCompilation {
    int exsUnit = 0;              // out: the EXS file's unit
    bool exsOpen = false;         // out: the EXS file is open
    int exsWritten = 0;           // out: 1 once a record was written
    bool extrasAllowed = true;    // in: the model was compiled allowing extra statements
    std::int32_t displays = 0;    // in/out: display statements so far
    std::int32_t csrigFill = 0;   // in/out: entries of CSRIG in use
    int elementUnit = 0;          // in: the temporary elements file's unit
};

// Compiles the Command file's extra statements into the EXS file, listing
// every mistake before the run stops.
void pqpeac(ExtraCompilation& run, ErrMsg& err);

// Opens the EXS file (unformatted) and the INF file (formatted): named
// after the Command file's root when it ends ".cmf", else temporary names
// created exclusively.  A file of the root's name is replaced in place.
void pqpebg(int& exsUnit, bool& exsOpen, int& infUnit, bool& infOpen, ErrMsg& err);

// Deletes the INF file and frees its unit; with no error, ends a written
// EXS file with "dn" and rewinds it; with errors, stops the compilation.
void pqpend(int exsUnit, int exsWritten, int& infUnit, bool& infOpen, ErrMsg& err);

// The POSTSIM statement: "(" BEGIN or END ")" ";".
void qbsps(bool& endOfText, const StatementText& st, ErrMsg& err);

// The drivers of the statement kinds.

// Compiles an xfile statement and enters the file.
void pqpefl(const StatementText& st, ErrMsg& err);
// Compiles an xtransfer statement.
void pqpetr(ExtraCompilation& run, const StatementText& st, ErrMsg& err);
// Compiles an xset statement and enters the set.
void pqpest(ExtraCompilation& run, const StatementText& st, ErrMsg& err);
// Compiles an xsubset statement and enters the subset.
void pqpess(ExtraCompilation& run, const StatementText& st, ErrMsg& err);
// Compiles an xwrite (igtype "wr") or xdisplay ("ds") statement; caller
// "pq" or "hs".
void pqpe3t(ExtraCompilation& run, std::string_view caller, std::string_view igtype, const StatementText& st,
            ErrMsg& err);

}  // namespace statements
