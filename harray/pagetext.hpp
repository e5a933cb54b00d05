// Lines of page headers, page footers and display titles: "%n" replaced by
// replacement text n, and the layout directives %L(...%L), %C(...%C) and
// %R(...%R) (left, centred on the width, right against the line's end),
// nested up to four fields deep.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// Writes lines first..last (1-based) of block to unit (0 the terminal), each
// at most width - 1 characters; length(n) characters of replacement n are
// used.  Any text stays within the line.
void wrparl(int unit, std::span<const std::string> block, std::int32_t first, std::int32_t last,
            std::span<const std::string> replacements, std::span<const std::int32_t> lengths, std::int32_t width,
            ErrMsg& err);

// One line composed as wrparl writes it (without writing it).
std::string pageLine(std::string_view line, std::span<const std::string> replacements,
                     std::span<const std::int32_t> lengths, std::int32_t width);

}  // namespace harray
