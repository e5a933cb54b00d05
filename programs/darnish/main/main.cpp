// darnish: reads the trade model's data base, computes shares and shock
// values from it and writes its results, on the shared data-program main
// program.
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/mainprogram.hpp"
#include "programs/darnish/drivers.hpp"
#include "programs/darnish/storage.hpp"
#include "services/fsys.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(driver::dataProgram<&darnish::storage>("darnish", darnish::drivers()));
}
