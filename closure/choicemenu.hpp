// The terminal's menu for choosing which components are to have a status:
// a list of commands, everything, the macro variables, nothing, one
// variable, a few variables, some components of some variables, or a
// reminder of what can be chosen (chss), with its dialogs chfew (one or a
// few whole variables), chsome (variable by variable) and avlc (which
// components of one variable can be chosen).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "closure/status.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// Shows the menu of the letters offered and carries out the choice made.
// offered: 1 to 20 of the letters "a", "m", "n", "1", "f", "s",
// "L", "w" ("L" also offers the blank answer); s1 names the candidates'
// status, s2 the status being given.  The chosen components come back in
// `result`, their number in `chosen`; the two maps (room for every
// component) are the call's work space.  With `order` the variables chosen
// whole come back in the order of choosing.  A refused dialog shows the menu
// again in recovery mode and ends the call otherwise.
void chss(std::string_view s1, std::string_view s2, std::string_view offered, const ChoiceModel& model,
          const ListView& candidates, ListOut& result, std::int32_t& chosen, std::span<char> candidateMap,
          std::span<char> chosenMap, OrderList* order, std::int32_t width, ErrMsg& err);

// All candidate components of `howMany` named variables (0: ask how many).
void chfew(const ChoiceSpace& space, std::int32_t howMany, bool& ok, ErrMsg& err);

// Variable by variable: all, some or none of its candidate components.
void chsome(const ChoiceSpace& space, const ListView& candidates, bool& ok, ErrMsg& err);

// Which components of variable v are candidates; `position` is where its
// entries begin in the candidate list.
void avlc(std::string_view s1, const ChoiceModel& model, std::int32_t v, const ListView& candidates,
          std::int32_t position, std::int32_t width, ErrMsg& err);

}  // namespace closure
