// The verbal description: a short text in the user's own words, stored on
// the Solution file so that a later reader of the results knows what the
// simulation was about.  A Command-file run must hold exactly one
// "verbal description = ... ;" statement; a prompted run types it line by
// line, ending with "**end".  Either way a line recording the solution
// method (and, from a Command file, the file's name) is appended.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "blocks/verbal_description.hpp"
#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// The run's method as the description records it.
struct MethodSummary {
    std::string_view method;                 // METHOD: "euler", "midpt", "gragg", "path"
    std::int32_t nmstsl = 1;                 // number of multi-step calculations
    std::span<const std::int32_t> steps;     // their numbers of steps (nmstsl used)
    std::int32_t subintervals = 1;
    int automaticAccuracy = 0;
};

// Typed description (terminal or Stored-input file).
void vbdsc(const MethodSummary& summary, ErrMsg& err);

// Description from the Command file.
void xqvdcf(const MethodSummary& summary, ErrMsg& err);

// Appends the method line to verbal_description() while there is room and,
// when a Command file supplies the inputs, the lines giving its name when
// there is room for all of them.  (The solution step owns the wording; the
// description readers are its only callers.)
void vbdsce(const MethodSummary& summary, ErrMsg& err);

}  // namespace command
