// Empty and zero rows and columns of a sparse matrix held as triplets: the
// check before the Equations file is written ("eqs") and before a
// left-hand-side matrix is factorised ("lhs").  As a side effect the
// triplets end in column order with the column pointers filled.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// How a reported row or column is named, filled by the closure folder above:
// zveqn0 names an equation row (equation, component, elements; up to 256
// characters), eqdvlh a left-hand-side column (variable and component).
struct MatrixNamingServices {
    std::function<void(std::int32_t row, std::string& text, ErrMsg& err)> zveqn0;
    std::function<void(std::int32_t column, std::string& text, ErrMsg& err)> eqdvlh;
};
void setMatrixNamingServices(MatrixNamingServices services);
MatrixNamingServices& matrixNamingServices();

// What eqrcz2 found: a row without entries, a row of zeros only, a column
// without entries, a column of zeros only.
struct EmptyLines {
    bool emptyRow = false;
    bool zeroRow = false;
    bool emptyColumn = false;
    bool zeroColumn = false;
};

// Checks the count entries of (value, row, column) of a rows x columns
// matrix, reports what it finds and sets found; the check itself fails only
// on wrong arguments.  rowPointers needs rows + 1 entries, columnPointers
// columns + 1: afterwards columnPointers(j) is the first entry of column j
// and columnPointers(columns + 1) the count + 1.  Rows are named one a line
// when the three naming switches say so (all callers pass 1, 1, 1), else
// listed; when checkCounts is set, the two counts of condensed variables
// must agree.
void eqrcz2(std::int32_t rows, std::int32_t columns, std::string_view kind, std::int32_t count,
            std::span<float> value, std::span<std::int32_t> row, std::span<std::int32_t> column, bool checkCounts,
            std::int32_t condensedCount, std::int32_t condensedCount2, std::array<std::int32_t, 3> naming,
            std::span<std::int32_t> rowPointers, std::span<std::int32_t> columnPointers, EmptyLines& found,
            ErrMsg& err);

}  // namespace auxfiles
