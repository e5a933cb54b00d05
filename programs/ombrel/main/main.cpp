// ombrel: reads the trade model's data base and writes the national
// accounts, value decompositions, rates and summary arrays derived from
// it, on the shared data-program main program.
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/mainprogram.hpp"
#include "programs/ombrel/drivers.hpp"
#include "programs/ombrel/storage.hpp"
#include "services/fsys.hpp"

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::runProgram(driver::dataProgram<&ombrel::storage>("ombrel", ombrel::drivers()));
}
