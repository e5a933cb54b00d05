// The Display-file writer that displays go through (pqdsp).  It belongs to
// the array-text layer below, which does not provide it yet, so it is held
// here as an installable entry: a program (or a test) installs it, and a
// display without it is an internal error naming PQDSP.  Once the writer
// exists below, this entry gives way to a direct call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace modelaccess {

// One display: the values (reals or integers, by `type` 'r' or 'i') of a
// part of an array of declared extents `declared`, `count` indices from
// `first` in each dimension, labelled by the declared and ranging sets and
// the fixed elements; the title, the three switches of pqdspl and the
// settings (pqdspi words 4, 5, 1, 2, 3).
struct DisplayRequest {
    int unit = 0;
    char type = 'r';
    std::span<const float> reals;
    std::span<const std::int32_t> ints;
    std::string_view name;                 // 15 characters
    std::int32_t narg = 0;
    harray::Sizes7 declared = harray::kOnes7;
    harray::Sizes7 first = harray::kOnes7;
    harray::Sizes7 count = harray::kOnes7;
    harray::Sizes7 declaredSets{};
    harray::Sizes7 rangingSets{};
    harray::Sizes7 fixed{};
    std::string_view title;                // 80 characters
    std::array<std::int32_t, 3> switches{};
    std::array<std::int32_t, 5> settings{};
};

using DisplayWriter = std::function<void(const DisplayRequest& request, services::ErrMsg& err)>;

// Installs the writer (a later call replaces it; an empty one removes it).
void setDisplayWriter(DisplayWriter writer);
void pqdsp(const DisplayRequest& request, services::ErrMsg& err);

}  // namespace modelaccess
