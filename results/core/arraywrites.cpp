/*
 * Passes arrays on to the Header Array writers, lending a one-element placeholder when the span is
 * empty, and returns true when the write succeeded.
 */
#include "results/core/arraywrites.hpp"

#include <algorithm>

#include "harray/typedio.hpp"
#include "services/core/text.hpp"

namespace results::core {

bool writeIntMatrix(int unit, std::string_view header, std::span<const std::int32_t> v, std::int32_t rows,
                    std::int32_t cols, std::string_view longName, const RoutineTrace& trace, ErrMsg& err)
{
    // An empty span may have a null data pointer, so one zero is passed instead. The extents are
    // raised to at least 1 while the counts stay true: 0 rows and 1 column go out with extents 1
    // by 1 and counts 0 and 1.
    const std::int32_t zero[1] = {0};
    harray::putim(unit, header, v.empty() ? std::span<const std::int32_t>(zero) : v, std::max(1, rows),
                  std::max(1, cols), rows, cols, services::padded(longName, 70), err);
    return !trace.failed(err);
}

bool writeRealMatrix(int unit, std::string_view header, std::span<const float> v, std::int32_t rows, std::int32_t cols,
                     std::string_view longName, const RoutineTrace& trace, ErrMsg& err)
{
    const float zero[1] = {0.0f};
    harray::putrm(unit, header, v.empty() ? std::span<const float>(zero) : v, std::max(1, rows), std::max(1, cols),
                  rows, cols, services::padded(longName, 70), err);
    return !trace.failed(err);
}

bool writeTexts(int unit, std::string_view header, std::span<const std::string> v, std::int32_t length,
                std::string_view longName, const RoutineTrace& trace, ErrMsg& err)
{
    // The placeholder is one blank string of the full length; the count n passed on is still 0.
    const std::string one = services::blanks(static_cast<std::size_t>(length));
    const auto n = static_cast<std::int32_t>(v.size());
    harray::putcv(unit, header, n > 0 ? v : std::span<const std::string>(&one, 1), length, 1, n, length,
                  services::padded(longName, 70), err);
    return !trace.failed(err);
}

}  // namespace results::core
