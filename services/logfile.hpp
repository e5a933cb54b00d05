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

// Opens the temporary log and writes its banner.
void zvtlog(std::string_view identity, ErrMsg& err);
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
