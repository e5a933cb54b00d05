// The Header Array writes the results files share: integer and real
// matrices and character arrays of any count, none included (an empty
// array is written with its count 0), long names padded to 70.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace results::core {

using services::ErrMsg;
using services::RoutineTrace;

[[nodiscard]] bool writeIntMatrix(int unit, std::string_view header, std::span<const std::int32_t> v,
                                  std::int32_t rows, std::int32_t cols, std::string_view longName,
                                  const RoutineTrace& trace, ErrMsg& err);
[[nodiscard]] bool writeRealMatrix(int unit, std::string_view header, std::span<const float> v, std::int32_t rows,
                                   std::int32_t cols, std::string_view longName, const RoutineTrace& trace,
                                   ErrMsg& err);
// A column: rows = the span's size, one column.
[[nodiscard]] inline bool writeIntColumn(int unit, std::string_view header, std::span<const std::int32_t> v,
                                         std::string_view longName, const RoutineTrace& trace, ErrMsg& err)
{
    return writeIntMatrix(unit, header, v, static_cast<std::int32_t>(v.size()), 1, longName, trace, err);
}
[[nodiscard]] inline bool writeRealColumn(int unit, std::string_view header, std::span<const float> v,
                                          std::string_view longName, const RoutineTrace& trace, ErrMsg& err)
{
    return writeRealMatrix(unit, header, v, static_cast<std::int32_t>(v.size()), 1, longName, trace, err);
}
// The strings of `v`, each of `length` characters.
[[nodiscard]] bool writeTexts(int unit, std::string_view header, std::span<const std::string> v, std::int32_t length,
                              std::string_view longName, const RoutineTrace& trace, ErrMsg& err);

}  // namespace results::core
