// What a data program's run says on the terminal, read back by the tests
// that start the program as a process.
#pragma once

#include <string>
#include <vector>

namespace driver::testing {

// The coefficients whose formulas the statement pass announces, in order,
// when all activity is echoed (the announcements of the preliminary pass
// left out); empty when the output holds no statement pass.
std::vector<std::string> formulasOfStatementPass(const std::string& output);

}  // namespace driver::testing
