// Terminal and stored-input line reading: every answer a program takes from
// its user passes through zvinc2, from the terminal or from a Stored-input
// file, with the comment rules ("!" starts a comment, "!!" is one "!"),
// control-character checks, echo to terminal and log, and storing of typed
// answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Reads one answer.  unit 0: the terminal or the Stored-input file; another
// unit: a text file open on it.  answer keeps its size (cut or padded).
void zvinc2(int unit, std::string& answer, int& done, ErrMsg& err);

// Line counters and recorded control characters of the two sources
// (source "n" the terminal, anything else the Stored-input file).
void zvstil(std::string_view action, std::string_view source, char& character, std::int32_t& line,
            std::int32_t& position, std::int32_t& counter, ErrMsg& err);

// Removes the comment of a line in place; length: in the line's significant
// length, out the length of the answer.
void zvisex(std::string& line, int& length);

}  // namespace services
