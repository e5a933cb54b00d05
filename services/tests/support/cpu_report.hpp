// What a benchmark of whole runs reads of a run: the seconds of the run's
// own CPU report ("CPU = yes ;") in its log, a fresh folder for each run
// and the processors this process may run on.
#pragma once

#include <filesystem>
#include <string>

namespace services::testing {

// The sum of the seconds of every "[CPU ... <label> is <x> seconds.]" line
// of the log (a label the report prints once per phase, pass or step).
double cpuSeconds(const std::string& log, const std::string& label);

// A new empty folder in the temporary directory, its name from `stem`;
// aborts when none can be made.
std::filesystem::path freshTempDirectory(const std::string& stem);

// The processors the process may run on (its affinity), at least 1.
int processorsAvailable();

}  // namespace services::testing
