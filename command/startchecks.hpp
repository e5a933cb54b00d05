// Start-up checks of a run: what a run without simulation can still do
// (qbcdpd), the settings automatic accuracy cannot work with (pqcaa), the
// Display file's name against the data files (pqntds), and the guard that
// keeps every output file of a run off the user's input files (pqoutck).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// Lists on output unit `unit` (0: the terminal and log) what this run can
// do; with nothing to do and stopWhenIdle set the run stops with
// "E-No actions to carry out".
void qbcdpd(int unit, std::int32_t modelEquations, std::int32_t equationCountA, std::int32_t equationCountB,
            std::int32_t displays, std::int32_t writes, std::int32_t assertions, std::int32_t transfers,
            int equationsFlag, int simulating, int stopWhenIdle, ErrMsg& err);

// Refuses settings that automatic accuracy cannot work with.  ssl and sup
// are the one-letter settings of SSL and SUP ('n' when not selected).
void pqcaa(int newton, int lmc, int ecs, int scs, int ucs, int finalUpdates, char ssl, char sup, ErrMsg& err);

// Refuses a Display file whose name is that of a data file or of one of its
// updated or intermediate versions (file table of tables::hsinc5()).
void pqntds(int displayOpen, std::string_view displayName, int displayLength, ErrMsg& err);

// ---- Input and output names of a run ----

// Whether two file names name the same file: equal as written (without
// regard to case when caseSensitive is 0), or equal as canonical paths
// (symbolic links and "." / ".." resolved, relative names taken from the
// current directory), or the same existing file by device and inode.
[[nodiscard]] bool sameFileName(std::string_view a, std::string_view b, int caseSensitive);

// Whether two names are written alike: equal but for trailing blanks (and
// for case where names are not case-sensitive).
[[nodiscard]] bool namedAlike(std::string_view a, std::string_view b, int caseSensitive);

// The end of a refusal whose first line named the other file's use: why
// `name`, that of the `kind` ("Solution file" ...), may not be `other`.
// Names written alike must differ; names that differ but lead to one file
// (a link, another path to it) are both shown, since changing one of them
// is the remedy still.
void sharedNameRefusal(std::string_view other, std::string_view name, std::string_view kind, int caseSensitive,
                       ErrMsg& err);

// One input file of the run.  logical is the logical name of a data file,
// blank for the Command file.
struct RunInputName {
    std::string name;
    std::string logical;
    bool commandFile = false;
    bool storedInputFile = false;
    std::string what;   // an input added by addRunInput: what it is
};

// Every input file of the run known so far: the Command file, the
// Stored-input file named on the command line, the original
// "old" data files of the file table (as named before any conversion to a
// temporary copy), the names the Command file's "file" statements and
// the model give to "old" files not yet named in the table, and the files
// its closure statements take the closure from.
std::vector<RunInputName> runInputNames();

// The first of runInputNames() that names the same file as `name`
// (sameFileName), or none.  Valid until the next call.
const RunInputName* findRunInput(std::string_view name, int caseSensitive);

// Adds an input the lists above do not know (the file a closure is taken
// from, an Equations or SLC file reused), so that no output of the run may
// replace it; `what` names it in the refusal ("file the closure was taken
// from").  Kept for the rest of the run.
void addRunInput(std::string_view name, std::string_view what);

// Refuses to use `name` for an output file of kind `kind` ("Solution file",
// "Display file", "updated data file" ...) when it names one of the run's
// input files, or an output of another kind checked before; prints why and
// returns "E-<kind> is same as for another file".  A name that passes is
// recorded as an output of that kind, except for the kind "new file" (the
// check of any "new" open, which does not know the file's use).  A blank
// name passes.
void pqoutck(std::string_view kind, std::string_view name, ErrMsg& err);

}  // namespace command
