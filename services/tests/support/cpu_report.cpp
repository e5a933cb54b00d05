/*
 * Sums seconds out of a run's log text, and gives a benchmark its folder and its processor count;
 * the three functions share no state.
 */
#include "services/tests/support/cpu_report.hpp"

#include <sched.h>
#include <stdlib.h>

#include <cstdlib>

namespace services::testing {

double cpuSeconds(const std::string& log, const std::string& label)
{
    double total = 0.0;
    const std::string key = label + " is ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        // A match counts only inside brackets on one line: where the '[' stands on an earlier
        // line, the newline after it comes before the match, which is skipped.
        const std::size_t open = log.rfind('[', at), close = log.find(']', at);
        if (open == std::string::npos || close == std::string::npos || log.find('\n', open) < at) continue;
        total += std::strtod(log.c_str() + at + key.size(), nullptr);
    }
    return total;
}

std::filesystem::path freshTempDirectory(const std::string& stem)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / (stem + "XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
}

int processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace services::testing
