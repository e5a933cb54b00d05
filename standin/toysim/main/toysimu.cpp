// toysimu: the three-equation simulation toy with E_x's factor STK (updated
// from p_y), on the shared simulating main program.
#include <string>
#include <vector>

#include "driver/mainprogram.hpp"
#include "services/fsys.hpp"
#include "standin/toysim/toysim.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(toysim::descriptor(toysim::Toy::simu));
}
