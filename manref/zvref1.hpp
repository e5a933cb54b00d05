// Unit zvref1: the compiled-in table of manual topics (zvref1_table.hpp) and
// the operations through which the lookup module fills its columns.  Building
// the table reads no file and allocates nothing: each fill stores its
// column's constant cells straight into the caller's array.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "manref/zvref1_table.hpp"

namespace manref {

// Number of rows of the table (1349).
void getnhelpid(std::int32_t& n);
// Date of the table as YYYYMMDD (20111010).
void gethelpdate(std::int32_t& date);

// Each fill writes rows 1 to min(n, 1349, rows of the column) of the column:
// every character of the cell, the blanks after the text included, so each
// cell ends up 20, 12 or 70 characters long.  Rows beyond are not touched.
void setmanref_id(std::span<std::string> column, std::int32_t n);
void setmanref_sectionno(std::span<std::string> column, std::int32_t n);
void setmanref_text(std::span<std::string> column, std::int32_t n);

}  // namespace manref
