// Check-on-read: the labelling that came with a coefficient read by a
// generated read statement is compared with the model's own description of
// the coefficient (its sets, fixed elements and name).  Each kind of
// difference is fatal, a warning or not checked, as the run's four setting
// letters say; the data read are never changed.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "harray/labelread.hpp"
#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// settings: 4 letters - set names and argument count, element names,
// coefficient name ("f" fatal, "w" warning, "n" not checked), and "y" for
// exact comparison (any other letter: reduced).  The model side: the
// coefficient's expected name (12 characters), its narg arguments (model
// set number and fixed element, 0 for an argument ranging over its set)
// and the model's sets (the set table and the element store); the file
// side: the labelling read with the array and the expected sizes of the
// read.  result is 1 when nothing was
// reported, 0 when a difference was; a fatal difference is the error
// "E:Check-on-read fatal error", a warning leaves "W-Check-on-read warning".
void pqcse(std::string_view settings, std::string_view header, std::string_view coefName, std::int32_t narg,
           std::span<const std::int32_t> modelSet, std::span<const std::int32_t> fixedElement,
           const SetLabels& file, const Sizes7& expected, std::int32_t& result, ErrMsg& err);

}  // namespace harray
