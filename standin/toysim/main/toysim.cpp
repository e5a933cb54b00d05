// toysim: the stand-in's three-equation simulation toy (E_x's factor PRICE),
// on the shared simulating main program.
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "services/fsys.hpp"
#include "standin/toysim/toysim.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(toysim::descriptor(toysim::Toy::sim));
}
