// The log file and the Report file.  A run logs from its very first line: a
// temporary log is opened at start-up and, when a named log is chosen, its
// lines are copied into it; when none is chosen it is deleted (or kept on
// request).
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace services {

// Marker written on the temporary log when a named log takes over.
inline constexpr std::string_view kLogTakeOverMarker = "$$$XYXYXY$$$";

// Opens the temporary log and writes its banner.  Until the run holds its
// locks the log holds nothing the terminal has not shown: it is one of the
// run's work files from its making (a signal deletes it, the run's journal
// lists it, so the next run removes a killed run's).
void zvtlog(std::string_view identity, ErrMsg& err);
// The run holds its locks (or has none to take): the start-up log is the
// run's log from now on: a signal keeps it (its line says so), and its
// journal no longer lists it.  Nothing once it is gone.
void keepStartUpLog();
// A run refused before it has done anything (another run holds one of its
// names): its temporary log holds nothing the user needs once the refusal
// is on the terminal, so the stop deletes it.
void dropTemporaryLogAtEnd();
[[nodiscard]] bool temporaryLogDroppedAtEnd();
// Copies the temporary log into the named log open on newUnit, then deletes it.
void zvplog(int newUnit, ErrMsg& err);
// End of the start-up options: deletes the temporary log still in use unless
// it is to be kept; then reports the log in the Report file.
void zvtlg(int& inUse, int keep, ErrMsg& err);
// The "Log file" line of the Report file.
void zvlfrp(ErrMsg& err);
// Appends the lines of an existing text file to the file open on outUnit.
void zvaptf(int outUnit, std::string_view fileName, ErrMsg& err);

}  // namespace services
