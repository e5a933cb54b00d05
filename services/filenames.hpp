// File names: the table of file kinds and their default suffixes, the path
// builder, the small text operations on names (quotes, suffixes, the last
// path component), temporary names in the current directory, the "<cmf>"
// replacement, the rules for model names, the question asked after a failed
// open and the Report-file line naming the file on a unit.
//
// Names are blank-padded texts of fixed width: inputs are std::string_view
// (their size is the declared width), outputs are std::string& whose size
// the caller chose.  The operations work on the significant part of a text
// (up to its last non-blank; one blank for an all-blank text).  A result
// whose significant part does not fit the caller's text is an error, never a
// silently shortened name.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Longest full name the path builder makes; file names are held in texts of
// this width throughout the system.
inline constexpr std::size_t kMaxFileName = 512;

// Default suffix of a file kind.  The suffix length is 4 (also on failure).
void zvsuf(std::string_view codeword, std::string& suffix, int& suffixLength, ErrMsg& err);

// The intermediate versions of an updated data file (".ud3" to ".ud9",
// the suffixes of codewords "ud3" to "ud9") take their names, unless the
// user gives a base of their own, from the updated file's name without its
// last n characters, n being the length of those suffixes: "x.har" and
// "x.dat" both give "x".  Empty when the name's significant part is not
// longer than n (no default base).  The naming of the versions and the
// run's locks on the names it derives work files from both use this.
[[nodiscard]] std::string intermediateStem(std::string_view updatedName);
// A Command file's root: its name's significant part without a last
// ".cmf" (in any case), what the default names of a run's other files and
// "<cmf>" are made from; empty when the name does not end so or has nothing
// before it.  The Command-file subsystem's pqcmrt2 and the run's lock on
// the names made from the root both use this.
[[nodiscard]] std::string commandFileRoot(std::string_view name);
// The length of the intermediate versions' suffix (n above).
[[nodiscard]] std::size_t intermediateSuffixLength();

// Joins a directory and a relative name into a full path, resolving "." and
// ".." components of the relative name against the directory.
void zvflpn(std::string_view directory, std::string_view relative, std::string& full, ErrMsg& err);
void zvflfn(std::string_view directory, std::string_view relative, std::string& full, ErrMsg& err);
// The path builder for a given separator and operating-system name
// ("unix" or "windows"); zvflpn uses this build's.
void zvflpnFor(char separator, std::string_view opsys, std::string_view directory,
               std::string_view relative, std::string& full, ErrMsg& err);

// The part of a full name after its last directory separator.
void zvshfn(std::string_view full, std::string& shortName, ErrMsg& err);

// Significant length of a name (width not used).
int nlfnam(std::string_view name, int width, ErrMsg& err);

// Removes enclosing double quotes.
void zvomq(std::string& text, ErrMsg& err);
// Puts the name in double quotes when it holds a blank.
void zvadqn(std::string_view name, std::string& quoted, ErrMsg& err);
// Removes a suffix, ignoring case (enclosing quotes are removed first).
void zvomsf(std::string& name, std::string_view suffix, ErrMsg& err);
// Replaces a suffix that must be present (case counts).
void zvchsf(std::string_view name, std::string_view oldSuffix, std::string_view newSuffix,
            std::string& newName, ErrMsg& err);
// Replaces the extension of the last path component (from its last ".")
// by the given one; a component without "." gets the extension appended.
void zvcfe(std::string_view name, std::string_view extension, std::string& newName, ErrMsg& err);
// Position (1-based) of the last occurrence of the character in the whole
// text; found false and position 0 when there is none.
void zvfplc(std::string_view text, std::string_view character, bool& found, int& position,
            ErrMsg& err);

// The n-th temporary name's stem (1 to 99): "zvxx1" ... "zvxx9", "zvx10"
// ... "zvx99".
[[nodiscard]] std::string temporaryStem(int n);

// A free temporary name "zvxx1" ... "zvx99" followed by the suffix, in the
// current directory.  The file is created empty and exclusively, so that no
// other run can take the same name; the opens of this run that create a
// "new" file reuse it without deleting it.  zvtmn2 skips one name (compared
// in the whole width, ignoring case).
void zvtmpn(std::string_view suffix, std::string& name, ErrMsg& err);
void zvtmn2(std::string_view suffix, std::string_view avoid, std::string& name, ErrMsg& err);
// True for a temporary name that this run reserved and has not yet opened:
// the open then takes the empty file over instead of deleting it.
[[nodiscard]] bool isReservedTempName(std::string_view name);
// The device and inode of the file a reserved name was made as (false for
// a name not reserved, or one whose file's identity could not be read):
// the open that takes the name over opens that file or none.
[[nodiscard]] bool reservedTempFile(std::string_view name, unsigned long long& dev, unsigned long long& ino);
// Ends the reservation of a name the open took over (none: nothing to do).
void takeReservedTempName(std::string_view name);
// Gives back a reserved name whose open failed: its file is removed (while it
// is still the file the reservation made) and the reservation ends.
void giveBackTempName(std::string_view name);

// Replaces "<cmf>" (any case) in the name by the root of the Command file.
void pqecmf(std::string& name, ErrMsg& err);

// Checks a model name of the given kind ("coefficient", "variable", ...).
void zvchname(std::string_view kind, std::string_view name, bool checkCharacters, bool& valid,
              std::string& explanation, ErrMsg& err);

// After a failed open: asks whether to enter a different file name.
void zvdfnm(bool& tryAgain, ErrMsg& err);

// Writes "label = file name of the unit" to the Report file, when one is
// written.
void zvfnrp(std::string_view label, int unit, ErrMsg& err);

// ---- Services of the Command-file subsystem used here. ----
// command::install() fills them at a program's start-up.
//   pqcmrt: whether the Command file's name ends in ".cmf", and its root.
//   zvreps: replaces every "<code>" (any case) in the name by the
//           replacement, refusing when replacement is not allowed.
//   ansck:  reads one answer and returns the matching choice character.
//   zvincs: reads one answer line (terminal or Stored-input file).
//   zvibop: takes a help request ("?code" or "??") from a line.
//   zvbhop: prints the help of one basic option, or of all.
//   zvpbop: turns one basic option on or off (the start-up menu).
//   zvdbop: prints the top or the bottom part of the basic options screen.
//   pqoutck: refuses an output file named like one of the run's inputs.
struct CommandFileServices {
    std::function<void(bool& ok, std::string& root, int& rootLength, ErrMsg& err)> pqcmrt;
    std::function<void(std::string_view code, bool allowed, std::string_view replacement,
                       std::string& name, ErrMsg& err)>
        zvreps;
    std::function<void(std::string& answer, std::string_view choices, ErrMsg& err)> ansck;
    std::function<void(std::string& answer, ErrMsg& err)> zvincs;
    // The line readers of numbers (values separated by blanks or commas,
    // repeat counts, comments): count values from position first, stride
    // apart; done 0 when a text file's values could not be read in recovery
    // mode.
    std::function<void(int unit, std::string_view style, std::int32_t arraySize, std::span<float> values,
                       std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err)>
        zvinra;
    std::function<void(int unit, std::string_view style, std::int32_t arraySize, std::span<std::int32_t> values,
                       std::int32_t first, std::int32_t count, std::int32_t stride, int& done, ErrMsg& err)>
        zvini2;
    std::function<void(std::string_view line, int longestCode, std::string& option, bool& found,
                       bool& all, ErrMsg& err)>
        zvibop;
    std::function<void(std::string_view option, bool all, ErrMsg& err)> zvbhop;
    std::function<void(std::string_view sign, std::string_view code, int& batch, int& brief, std::string& mode,
                       int& storing, int& log, std::string& description, std::string_view identity,
                       int& tempLogInUse, int& report, int& keepTempLog, ErrMsg& err)>
        zvpbop;
    std::function<void(std::string_view title, std::string_view part, int batch, int brief, std::string_view mode,
                       int storing, int log, ErrMsg& err)>
        zvdbop;
    std::function<void(std::string_view kind, std::string_view name, ErrMsg& err)> pqoutck;
};
void setCommandFileServices(CommandFileServices services);
const CommandFileServices& commandFileServices();

}  // namespace services
