// Component-number lists: positive integers with "M - N" ranges, kept free
// of duplicates, read from one or more parts of text (clcmp2 and its front
// end clcmp), appended one number or one range at a time (pone, prange), or
// read after a variable's name in a stored Command-file statement (cmgvcl).
//
// A list is the caller's array: numbers go to the positions after a start
// offset, up to the capacity (positions 1 ... capacity).  While the list is
// increasing no duplicate search is needed; once a number is not greater
// than the last, the flag is cleared for good and each append is checked
// against the whole list (through an index of the numbers, so that a long
// unordered list is not searched again at every append).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/readerstate.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The result of an append: code 0 fine, 1 duplicate (value: the number),
// 2 M greater than N, 3 no room (value: the position that would be needed).
struct ListAppend {
    int code = 0;
    std::int64_t value = 0;
};

// Appends one number.  The count goes up by one in every case.
ListAppend pone(std::int32_t capacity, std::span<std::int32_t> list, std::int32_t start, std::int32_t value,
                std::int32_t& count, bool& increasing, NumberIndex* index = nullptr);

// Appends M ... N.  Code 2 and 3 change nothing; a duplicate (the first
// one in list order) still leaves the range appended and counted.
ListAppend prange(std::int32_t capacity, std::span<std::int32_t> list, std::int32_t start, std::int32_t m,
                  std::int32_t n, std::int32_t& count, bool& increasing, NumberIndex* index = nullptr);

// What the list reader is told besides the text.
struct NumberListSetup {
    bool check = false;               // compare the list's length with the variable's components
    std::string_view name;            // the variable, for that message
    std::int32_t components = 0;
    std::int32_t capacity = 0;
    std::string_view capacityName;    // "MMCOMP"
    std::span<std::int32_t> list;
    std::int32_t start = 0;
    std::int32_t expected = 0;        // NTOT
    bool endAtNonInteger = false;     // ENDNI
    bool endAtSemicolon = false;      // ENDSCO
    bool duplicatesAllowed = false;
};

struct NumberListResult {
    std::int32_t count = 0;
    bool ok = true;
    bool increasing = true;
    bool done = false;
    std::int32_t end = 0;             // where the list ended in the last part (1-based)
};

// Reads a list: action 's' starts with a first part, 'c' continues, 'e'
// ends with a last part, 'w' takes the whole text at once.  ok false with a
// blank message: the list was refused with an explanation on the terminal.
void clcmp2(char action, std::string_view text, const NumberListSetup& setup, NumberListResult& result, ErrMsg& err);

// clcmp2 for callers without a variable: no check, no name, 0 components.
void clcmp(char action, std::string_view text, NumberListSetup setup, NumberListResult& result, ErrMsg& err);

// The variables a Command-file statement may name.
struct VariableNames {
    std::int32_t count = 0;
    std::span<const std::string> names;         // 15
    std::span<const std::int32_t> components;
    bool levelsAllowed = false;
    std::span<const std::string> levelsNames;   // 12, same numbering
};

// The result of cmgvcl: the name as typed (its size is the caller's text
// length), kind 'a' all components or 's' the listed ones.
struct NamedComponents {
    std::string name = std::string(25, ' ');
    char kind = 'a';
    std::int32_t count = 0;
    bool increasing = true;
};

// Reads a variable's name at statement position `position` and the
// component numbers after it, if any; `position` comes back at the first
// word not used.
void cmgvcl(std::int32_t statement, std::int32_t& position, const VariableNames& variables, std::int32_t capacity,
            std::string_view capacityName, std::span<std::int32_t> list, NamedComponents& result, ErrMsg& err);

// Shows a refused part of a list before its explanation: the text, then a
// marker line with "?" under position `at` (earlier columns blank,
// tabulation characters kept so that the marker lines up).  The marker may
// stand at most `limit` characters in ("E 1 410", an internal error).
void showMarker(std::string_view text, std::int32_t at, std::int32_t limit, ErrMsg& err);

}  // namespace closure
