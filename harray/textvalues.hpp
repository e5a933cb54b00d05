// Reading the values of one array from a text data file or the terminal,
// after its "how much data" statement (harray/textheader.hpp): reals of up
// to 7 dimensions into a flat store, integers of up to 2 dimensions into a
// two-dimensional store.  The rows or columns go to the line readers of the
// Command-file services (repeat counts, comments, one request per row or
// column, each ending at a line's end); spreadsheet rows on a file are read
// in free form.
//
// Free form: the real forms of zvchtr (integers: digits with an optional
// "-"), separated by blanks, tabs, commas, semicolons, the spreadsheet's
// own separator (as its statement names it) or line ends.  No repeat
// counts, no "/" terminator and no empty values: a comma after a comma is a
// read error, and so is a semicolon or separator where a comma would be.  A
// request begins on a new line; the rest of the line where it ends is not
// read.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// count values from position first (1-based), step apart, in free form;
// separator is the spreadsheet's own (blank: none).  ok = 0 after the
// printed report of an unreadable value or the end of the file; the
// message stays blank then.
void freeReals(int unit, std::span<float> store, std::int64_t first, std::int64_t count, std::int64_t step,
               char separator, std::int32_t& ok, ErrMsg& err);
void freeIntegers(int unit, std::span<std::int32_t> store, std::int64_t first, std::int64_t count,
                  std::int64_t step, char separator, std::int32_t& ok, ErrMsg& err);

// All values of a real array of sizes rdsz (ndim of them counted) in the
// given order into store from position start, the first size varying
// fastest; separator as for freeReals (spreadsheet order only).  ok = 1
// when all were read (or there is none to read).
void r7rvtx(int unit, std::string_view order, char separator, const Sizes7& rdsz, std::int32_t ndim,
            std::span<float> store, std::int64_t start, std::int32_t& ok, ErrMsg& err);

// An integer array of nrows x ncols into rows row0.. and columns col0.. of a
// dim1 x dim2 store (column-major); flnd, flsz1 and flsz2 are the number of
// sizes and the sizes of the file's statement, separator as for
// freeIntegers.  ok comes in as 1 and is cleared only by a read that fails.
void r2iatx(int unit, std::int32_t dim1, std::int32_t dim2, std::span<std::int32_t> store, std::int32_t row0,
            std::int32_t col0, std::int32_t nrows, std::int32_t ncols, std::int32_t flnd, std::int32_t flsz1,
            std::int32_t flsz2, std::string_view order, char separator, std::int32_t& ok, ErrMsg& err);

}  // namespace harray
