// Text blocks of the Solution file: numbered lines (the Command file, the
// model-description and stored-input files of the model compiler) copied
// between a file of one line a record (a text file or a direct-access file
// of fixed-length records) and a labelled binary file of either write type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Longest line a block carries: longer text lines are cut to it.
inline constexpr std::int32_t kMaxLine = 256;

// Copies the block `header` (4 characters) as action says: "tto4b",
// "ttoha", "dto4b", "dtoha" into the binary file; "4btot", "4btod", "hatot",
// "hatod" out of it; "4bto4b" from the "4b" file on lineUnit to binaryUnit.
// recordLength is that of the direct-access file.  nlines is the number of
// records to copy for "dto4b" and "dtoha", and otherwise returns the number
// of lines copied; found tells whether a block read was on the file (a
// missing block is no error).
void zvdt4b(std::string_view action, int lineUnit, int binaryUnit, std::int32_t recordLength,
            std::string_view header, bool& found, std::int32_t& nlines, ErrMsg& err);

// The lines of a text held in memory (a Command file as the run read it)
// as the block `header` of the binary file, as zvdt4b's "tto4b" or
// "ttoha" (action) writes a text file's lines.
void linesToBlock(std::string_view action, std::span<const std::string> lines, int binaryUnit, std::string_view header,
                  ErrMsg& err);

}  // namespace auxfiles
