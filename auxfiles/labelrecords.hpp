// Single records of the labelled-record ("4b") form of model-description
// files: the record holding only a header's four characters that starts
// every group, and short records of a label followed by integers or by a
// text.  A failed write is the write error of the channel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

void writeHeaderRecord(int unit, std::string_view header, ErrMsg& err);
// A four-character label (cut or blank-padded), then the integers.
void writeLabelledInts(int unit, std::string_view label, std::initializer_list<std::int32_t> values, ErrMsg& err);
// A four-character label, then `text` as it is.
void writeLabelledText(int unit, std::string_view label, std::string_view text, ErrMsg& err);

}  // namespace auxfiles
