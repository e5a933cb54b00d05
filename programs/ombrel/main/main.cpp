// ombrel: reads the trade model's data base and writes the national
// accounts, value decompositions, rates and summary arrays derived from
// it, on the shared data-program main program.
#include <string>
#include <vector>

#include "blocks/identities.hpp"
#include "driver/mainprogram.hpp"
#include "programs/ombrel/drivers.hpp"
#include "programs/ombrel/storage.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "tables/runtables.hpp"

namespace {

void allocateAll(services::ErrMsg& err)
{
    auto& t = tables::hsinc1();
    ombrel::storage().ssalac(t.numcs, t.cspostsim, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
}

void releaseAll(services::ErrMsg& err) { ombrel::storage().ssdaac(err); }

}  // namespace

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::ProgramDescriptor program;
    program.name = "ombrel";
    program.nameCopy = "ombrel";
    program.identity = blocks::findProgramIdentity("ombrel");
    program.drivers = ombrel::drivers();
    program.procedures = ombrel::storage().procedures();
    program.storage.allocateAll = &allocateAll;
    program.storage.releaseAll = &releaseAll;
    program.kind = driver::ProgramKind::data;
    driver::runProgram(program);
}
