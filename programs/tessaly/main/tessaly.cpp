// tessaly: the global trade model's simulating program with its welfare
// decomposition, run on a Command file ("tessaly -cmf <file>") by the
// shared simulating main program.
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "programs/tessaly/program.hpp"
#include "services/fsys.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(tessaly::descriptor());
}
