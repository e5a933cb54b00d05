// The debug switches of module pqdebg (DEBG(1) .. DEBG(400), 1 meaning on):
// set from the Command file's "debug options = ... ;" statement or chosen
// at the terminal from the options screen.  What each switch does belongs
// to the code that tests it.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

// Most switches the terminal choice can handle.
inline constexpr std::int32_t kMaxDebugChoices = 500;

// Turns on the switches listed in the Command file's "debug options ="
// statement (switches already on stay on); a second such statement is
// refused.  debg holds DEBG(1 .. size).
void cmdbop(std::int32_t size, std::span<std::int32_t> debg, ErrMsg& err);

// Turns every switch off, then asks at the terminal (or takes from the
// Stored-input file) how many switches to turn on and their numbers.
void zvdbsl(std::int32_t size, std::span<std::int32_t> debg, ErrMsg& err);

}  // namespace command
