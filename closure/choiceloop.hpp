// Choosing components at the terminal with a small command language: after
// "> Next command" the user adds whole variables, parts of variables or
// groups of variables to the selection, asks which can be chosen and which
// have been, asks for help, and finishes or quits (chssl).  chasl carries
// out the choosing commands for the loop and for the closure editor; chgcn
// and rdcmp read the numbers of the components to choose; whichc and chwch
// list a selection.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/status.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// Runs the command loop until the user finishes or quits.  The chosen components come back in `result` (the
// list's array holds the map offsets and typed numbers while the loop
// runs); quit tells a quit loop from a finished one, and after a quit the
// list holds the selection as it stood.  width is the longest command line
// (at most 200).
void chssl(const ChoiceModel& model, std::string_view s1, std::string_view s2, const ListView& candidates,
           std::span<char> candidateMap, std::span<char> chosenMap, ListOut& result, std::int32_t& chosen,
           bool& quit, std::int32_t width, OrderList* order, ErrMsg& err);

// The list of an "a" or "s" command (or of an editor's setting command):
// line(position ...), command 'a' or 's'.
void chasl(std::string_view line, int position, const ChoiceSpace& space, char command, ErrMsg& err);

// Asks how many components of the variable `name` (1 to `most`) and which;
// they go to space.numbers after numbersStart.  ok false: the numbers were
// refused.
void chgcn(std::string_view name, std::int32_t most, const ChoiceSpace& space, std::int32_t& count, bool& ok,
           ErrMsg& err);

// Reads `wanted` component numbers from the terminal into list(start + 1
// ...), line after line; ok false when a line was refused.
void rdcmp(std::span<std::int32_t> list, std::string_view listName, std::int32_t start, std::int32_t wanted,
           std::int32_t width, bool& ok, ErrMsg& err);

// Lists a component list ("TOTAL NUMBER OF ... VARIABLES IS") on `unit`.
void whichc(int unit, const ChoiceModel& model, const ListView& list, std::string_view status, std::int32_t width,
            ErrMsg& err);

// Lists what the chosen map holds so far: the components carrying `letter`.
void chwch(int unit, const ChoiceModel& model, std::span<const std::int32_t> chosenCounts,
           std::span<const std::int32_t> offsets, std::span<const char> map, std::string_view status, char letter,
           std::int32_t width, ErrMsg& err);

// Help: general, or for each command letter after the "?".
void chhlp(std::string_view line, int position, std::string_view s1, std::string_view s2, ErrMsg& err);

}  // namespace closure
