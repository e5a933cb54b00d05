// The Command-file reader.  A run driven by a Command file reads the whole
// file at start-up, checks every statement against the statement templates
// and keeps the statements, normalised, in the store of module zvcm
// (command/cmfstore.hpp).  It passes over the text twice: a counting pass
// finds how many statements and characters the store needs, and after the
// store has been allocated at exactly that size a storing pass fills it,
// echoes every line and lists every error of statement structure.  A line
// that is too long, a control character or a read failure stops the
// reading at once.
//
// The file itself is read once, whole, by the counting pass, from the
// descriptor the run opened it on; those bytes are the Command file for
// the whole run.  The storing pass and its echo, the Solution file's copy
// of the text and every servant's copy take them from here, never from the
// file's name again: a Command file saved over (or removed) while the run
// goes on changes nothing of it.
//
// Both passes run through one routine and make the same decision for every
// line; only the storing and the printing differ, so the counted size is
// exactly what the storing pass stores.  A Command file that is not a
// regular file (a pipe) is refused before the counting pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "command/templates.hpp"
#include "services/core/context.hpp"
#include "services/core/errmsg.hpp"

namespace command {

// Longest Command-file line, without its comment.
inline constexpr int kMaxCommandLine = 500;
// Buffer a Command-file record is read into; a longer record is cut.
inline constexpr std::size_t kCommandLineBuffer = 512;
// Display width of the stored lines of a verbal description.
inline constexpr int kVerbalLineWidth = 79;

// One pass of the reader over the file open on unit.  counting 1: the
// counting pass (NCM, and CMST(1) = the characters the storing pass needs);
// counting 0: the storing pass, which closes the file with "keep" at the
// end.  ok is 1 when no statement error was listed.
void cmrdf(int unit, const TemplateTable& templates, int counting, int& ok, ErrMsg& err);

// The driver of one pass: builds the template table (the method row as
// debug switch 130 says) and runs cmrdf.  After a storing pass that listed
// errors it prints the summary and fails with "E-Error in command file
// input".
void pqrcmf(int unit, int counting, const services::Pqdebg& debg, ErrMsg& err);

// Copies word into CMCH(after+1 .. after+length).
void zvcsca(std::string_view word, std::int32_t after, ErrMsg& err);

// text := CMCH(|CMST(i)| + k - 1 .. CMEN(i)), cut or blank-padded to the
// size of text; blank when k lies beyond the statement.
void cmrfpc(std::int32_t i, std::int32_t k, std::string& text, ErrMsg& err);

// The Command file's bytes as the counting pass read them (empty before a
// Command file has been read).
[[nodiscard]] const std::string& commandFileBytes();

// Whether the run holds a Command file's bytes (a counting pass has read
// one whole).
[[nodiscard]] bool commandFileRead();

// The lines of commandFileBytes as the passes take them: each ended by LF
// (the last need not be), one trailing CR dropped, as a text file's lines
// read (services/recfile.hpp).
[[nodiscard]] const std::vector<std::string>& commandFileLines();

// The start-up protocol for the Command file open on unit: the store at
// sizes 1 and 1 (when it has none yet), the counting pass, the store at the
// counted sizes, the storing pass.
void readCommandFile(int unit, ErrMsg& err);

}  // namespace command
