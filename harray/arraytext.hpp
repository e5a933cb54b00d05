// Size texts, the one-line read and write report and the comparison of data
// kinds: the few text services of the array text forms that the binary
// readers and writers need.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Sizes joined by "x" ("3x4x5"); 0 dimensions give "1".
void zvcxsz(std::int32_t ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
            ErrMsg& err);
// The same with the seven sizes given whole; a negative ndim becomes the
// position of the last size that is 0 or greater than 1 (and is returned).
void zvcxsz2(std::int32_t& ndim, std::span<const std::int32_t> sizes, std::string& text, std::int32_t& used,
             ErrMsg& err);
// "(Read real array, size 3x4, header "ABCD".)" and its kin, unless header
// echo is off.
void rprwhs(std::string_view action, std::string_view type, std::int32_t ndim, std::span<const std::int32_t> sizes,
            std::int32_t nameHeader, std::string_view header, std::int32_t lineWidth, ErrMsg& err);
// Compares the expected kind ("r", "i", "c") with the found kind.
void zvcdt(std::string_view expected, std::string_view found, std::int32_t& equal, ErrMsg& err);

}  // namespace harray
