/*
 * Collects quoted names from captured terminal text by plain string search, starting at the
 * statement pass's banner.
 */
#include "driver/tests/support/runoutput.hpp"

namespace driver::testing {

std::vector<std::string> formulasOfStatementPass(const std::string& output)
{
    std::vector<std::string> announced;
    const auto pass = output.find(" --->  Beginning the reads, formulas (etc).");
    if (pass == std::string::npos) return announced;
    // The newline makes only lines that begin this way match.
    const std::string lead = "\n  Formula for '";
    for (auto p = output.find(lead, pass); p != std::string::npos; p = output.find(lead, p + 1)) {
        const auto from = p + lead.size();
        // With no closing quote, substr runs to the end of the output.
        announced.push_back(output.substr(from, output.find('\'', from) - from));
    }
    return announced;
}

}  // namespace driver::testing
