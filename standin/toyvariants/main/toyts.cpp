// toyts: the simulation toy in tessaly's driver shape, on the shared
// simulating main program.
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "services/fsys.hpp"
#include "standin/toyvariants/toyvariants.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(toyvariants::tsDescriptor());
}
