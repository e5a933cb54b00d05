// The descriptive text the system puts into the files it creates: the
// comment block before an array in a text output file (which array, its
// arguments, its size, a description), the history of a new file (what it
// is, when and by which program it was made, the solution method, the
// Command file), and the fixed preamble of a GAMS-form text file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "harray/arraytext.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// The comment block before an array on unit (0 the terminal): an empty
// line, " !", " ! Values of NAME(args) - an array of size 3x4", an underline
// of dashes as long as the name and its arguments, " !"; the size on a line
// of its own when the comment line would pass 78 characters; then the
// description in brackets (without them from 75 characters on).  n = 0 is a
// single number.  sets and elts (7 each) as zvses2 takes them.
void pqhwct(int unit, std::string_view name, std::int32_t n, const Sizes7& sizes, char sep,
            std::string_view description, std::span<const std::int32_t> sets, std::span<const std::int32_t> elts,
            const SetNameTables& tables, ErrMsg& err);

// Maximum number of history lines of a file.
inline constexpr std::int32_t kMaxHistoryLines = 20;

// The history of a new file of kind "header" or "text" (updated data),
// "eq4", "slc" or "sl4": comment lines in a text file, the history header
// of a Header Array file otherwise.  The lines are complete before anything
// is written.  unused is passed by every caller and not read.
void pqwhs(int unit, std::string_view kind, std::string_view programText, std::int32_t unused,
           std::int32_t solutions, std::span<const std::int32_t> steps, std::string_view method, ErrMsg& err);

// The preamble of a GAMS-form text file (action "top").
void txtbgf(std::string_view action, int unit, ErrMsg& err);

}  // namespace harray
