/*
 * The three setters each hand one shared template a cell selector and a column width, so the row
 * limit and the blank padding are settled in a single place.
 */
#include "manref/zvref1.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "services/core/text.hpp"

namespace manref {

void getnhelpid(std::int32_t& n) { n = kManRefRows; }

void gethelpdate(std::int32_t& date) { date = kManRefDate; }

namespace {
template <class Cell>
void fill(std::span<std::string> column, std::int32_t n, std::size_t width, Cell cell)
{
    // A negative n is raised to 0 before the cast, as it would otherwise become a huge unsigned
    // count. With n = 5 and a column of 3 strings, 3 rows are written.
    const std::size_t rows = std::min<std::size_t>(
        {static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), kManRefTable.size(), column.size()});
    for (std::size_t k = 0; k < rows; ++k) column[k] = services::padded(cell(kManRefTable[k]), width);
}
}  // namespace

void setmanref_id(std::span<std::string> column, std::int32_t n)
{
    fill(column, n, kManRefIdWidth, [](const ManRefRow& r) { return r.id; });
}

void setmanref_sectionno(std::span<std::string> column, std::int32_t n)
{
    fill(column, n, kManRefSectionWidth, [](const ManRefRow& r) { return r.sectionNo; });
}

void setmanref_text(std::span<std::string> column, std::int32_t n)
{
    fill(column, n, kManRefTitleWidth, [](const ManRefRow& r) { return r.title; });
}

}  // namespace manref
