// korvane: the global trade model's simulating program, run on a Command
// file ("korvane -cmf <file>") by the shared simulating main program.
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "programs/korvane/program.hpp"
#include "services/fsys.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(korvane::descriptor());
}
