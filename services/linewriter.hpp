// The line writer: puts finished lines on the terminal (and the log, as
// run-control flag 19 says) or on a unit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"

namespace services {

// Writes one line to dest ("t" the terminal and the log as flag 19 says,
// "f" the unit, "b" both, "u" the unit or the terminal for unit 0), without
// its trailing blanks and, in mode "x", after one blank; control characters
// show as "?" on the terminal and the log only.
void zvtow(std::string_view dest, int unit, std::string_view mode, std::string_view text, ErrMsg& err);
// The unchecked twin: never reports, never fails visibly.
void zvtowe(std::string_view dest, int unit, std::string_view mode, std::string_view text);
// The line width of the file on unit.
void zvwide(int unit, int& width, ErrMsg& err);

// The terminal's lines wait while held, the log's are written at once: the
// stop holds its last lines so that the terminal shows how the run ended
// only once the log has taken them.  takeHeldTerminalLines ends the hold
// and gives the lines waiting (each as written, the mode's blank leading),
// which writeTerminalLines then writes.
void holdTerminalLines();
[[nodiscard]] std::vector<std::string> takeHeldTerminalLines();
void writeTerminalLines(const std::vector<std::string>& lines);

// Whether a write to the terminal or the log has failed in this run.
[[nodiscard]] bool outputLost();
// Whether a write to a log has failed in this run.
[[nodiscard]] bool logLost();
// Reports a lost terminal or log not yet reported and, when one was lost
// and no error is held, sets "E-WRITE ERROR in ZVTOW ": the run that lost
// a line of either has failed.  Called where the run ends (its rename
// point, its stop).
void takeOutputLoss(ErrMsg& err);

}  // namespace services
