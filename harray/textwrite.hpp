// Writing runs of array values as text lines: reals and integers five a
// line (the labelled layout: four reals a line under a row of column labels,
// the row's label after its first line), character strings with their own
// "how much data" statement, and integers in the separated spreadsheet form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "harray/arraytext.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// How a run is labelled.  rowSet / colSet 0: no label of that kind; the
// tables are needed only when a set is given (names: element names where
// the set's names are known, else numbers).
struct RunLabels {
    std::int32_t labelled = 0;
    std::int32_t names = 0;
    std::int32_t always = 0;   // column labels even when the run fits one line
    char rowTag = ' ';
    char colTag = ' ';
    std::int32_t rowSet = 0;
    std::int32_t rowElement = 0;
    std::int32_t colSet = 0;
    const SetNameTables* tables = nullptr;
};

// dest "t" terminal, "f" the file on unit, "b" both (terminal first), "u"
// unit 0 the terminal else the file; any other code writes nothing.
// values(first + (i - 1) * step), i = 1..n, must lie in values.
void zvoare(std::string_view dest, int unit, std::span<const float> values, std::int64_t first, std::int64_t n,
            std::int64_t step, const RunLabels& labels, ErrMsg& err);
void zvoaie(std::string_view dest, int unit, std::span<const std::int32_t> values, std::int64_t first,
            std::int64_t n, std::int64_t step, const RunLabels& labels, ErrMsg& err);

// n strings from strings(first), m characters of each, after the statement
// " n strings length m ;" (with header and long name when header != 0).
void txwcar(int unit, std::span<const std::string> strings, std::int32_t declared, std::int32_t first,
            std::int32_t n, std::int32_t m, std::int32_t header, std::string_view headerText,
            std::string_view longName, ErrMsg& err);

// Integers in the separated spreadsheet form, (width - 1) / 12 a line
// (all of them when width < 1).  done = 1 when every line was written; a
// failed write prints its report and leaves done = 0 with the message
// BLANK: callers must test done.
void txwiss(int unit, std::span<const std::int32_t> values, std::int64_t first, std::int64_t n, std::int64_t step,
            std::int32_t width, std::string_view separator, std::int32_t& done, ErrMsg& err);

}  // namespace harray
