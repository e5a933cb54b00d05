// Reports of the extra-statement parsers.  A problem in the text of an
// extra statement is not an error message: the parser registers it here,
// which shows the statement with a "?" under the position and counts it;
// the parser then prints its one explanation line (explain) and, for a
// semantic error, goes on.  The error message becomes an "E-" message only
// for an internal error or a failed service.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace statements {

using services::ErrMsg;

// Where in the Command file a problem was found: the line number of the
// line mode (0 here), the store position of the character, the statement's
// number, and whether the statement comes from the Command file (always 1
// in these programs; 0 would be the model compiler's own reports).
struct StatementPlace {
    std::int32_t lineNumber = 0;
    std::int32_t position = 0;
    std::int32_t statement = 0;
    std::int32_t extras = 1;
};

// A syntax error: shown as "Semantic" like every report of these
// statements, counted in NSYER; the statement and the compilation fail.
void qbsse2(const StatementPlace& place, ErrMsg& err);
// A semantic error: counted in NSMER; the statement and the compilation
// fail.  Only while semantic checks are on.
void qbsme2(const StatementPlace& place, ErrMsg& err);

// The place of the statement being compiled at a store position.
StatementPlace placeAt(std::int32_t position, std::int32_t statement);

// A name among the model's coefficients or, failing that, its variables:
// kind 'c' or 'v' and the number, with a coefficient's post-simulation
// letter ('y' or 'n'; blank otherwise).  Not found: kind blank, number 0,
// and nothing shown (reporting it is the caller's business).
void qbsmcv(std::string_view name, bool& found, char& kind, std::int32_t& number, char& postsim, ErrMsg& err);

// Saves the read position (the restore is qbsrrp of the lexer).
void qbssrp(ErrMsg& err);

// Prints an explanation line of the statement check on the terminal and in
// the information file (block units1 word 3); false when printing failed,
// with the trace line of `routine`.
[[nodiscard]] bool explain(std::string_view routine, std::string_view fmt1, std::string_view fmt2,
             std::string_view text, std::int32_t value, ErrMsg& err);
// The same with three format segments and three texts.
[[nodiscard]] bool explain3(std::string_view routine, std::string_view fmt1, std::string_view fmt2, std::string_view fmt3,
              std::string_view text1, std::string_view text2, std::string_view text3, ErrMsg& err);

}  // namespace statements
