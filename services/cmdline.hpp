// Command-line keys and the basic options they imply.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Parses the command line into the command-line fields of zvbas1.
void zvpcml(std::string_view programKind, ErrMsg& err);
// The start-up basic options: applied from the command line, or chosen on
// the basic-options screen.
void zvcbop(std::string_view identity, int commandLineMode, int stopAfterCommandLine, ErrMsg& err);
// Applies the chosen batch and brief-prompts options to the run state.
void zvsbop(int batch, int brief, ErrMsg& err);

}  // namespace services
