// Data records of the character arrays ("1C") and of the integer and real
// matrices ("2I", "2R") of Header Array files.  Matrices are held column by
// column (the row index fastest).  A one-dimensional array's declared size is
// the size of its span; a matrix of declared rows DR and columns DC is a span
// of at least DR x DC values.  Arrays of strings carry their declared string
// length E.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// The checks xmpwcb makes before it writes a record (declared array size,
// the range start .. start+n-1, the written length, one string at least in
// a record of recordLimit bytes), so that a writer can make them before it
// writes the header records the strings belong to.  Fails as xmpwcb does.
void checkStringRecords(std::size_t arraySize, std::int32_t stringLength, std::int32_t start, std::int32_t n,
                        std::int32_t writtenLength, std::int32_t recordLimit, ErrMsg& err);

// Strings start .. start+n-1, each cut to its first W characters.
void xmpwcb(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t n, std::int32_t writtenLength, std::int32_t recordLimit, std::string_view label,
            ErrMsg& err);
// Reads strings into positions start onwards, W characters of each.
void xmrcbd(int unit, std::span<std::string> arr, std::int32_t stringLength, std::string_view paramName,
            std::int32_t start, std::int32_t lengthToRead, std::int32_t& n, std::string_view label,
            std::string& buffer, ErrMsg& err);

// The M x K matrix held column by column from position start.
void xw1i2b(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t rows,
            std::int32_t cols, std::int32_t recordLimit, std::string_view label, ErrMsg& err);
void xw1r2b(int unit, std::span<const float> arr, std::int32_t start, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err);
// The M x K section of a DR x DC matrix whose first element is
// (startRow, startCol); numbered within the section on the file.
void xw2i2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<const std::int32_t> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err);
void xw2r2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<const float> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err);

// Reads a matrix into a one-dimensional array from position start.
void xr2i1b(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err);
void xr2r1b(int unit, std::span<float> arr, std::int32_t start, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err);
// Reads a matrix into the section of a DR x DC matrix at (startRow, startCol).
void xr2i2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<std::int32_t> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err);
void xr2r2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<float> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err);

}  // namespace harray
