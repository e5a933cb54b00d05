// darnish: reads the trade model's data base, computes shares and shock
// values from it and writes its results, on the shared data-program main
// program.
#include <string>
#include <vector>

#include "blocks/identities.hpp"
#include "driver/mainprogram.hpp"
#include "programs/darnish/drivers.hpp"
#include "programs/darnish/storage.hpp"
#include "services/errors.hpp"
#include "services/fsys.hpp"
#include "tables/runtables.hpp"

namespace {

void allocateAll(services::ErrMsg& err)
{
    auto& t = tables::hsinc1();
    darnish::storage().ssalac(t.numcs, t.cspostsim, tables::hsinc5().mmnst, tables::hsinc5().ssz, err);
}

void releaseAll(services::ErrMsg& err) { darnish::storage().ssdaac(err); }

}  // namespace

int main(int argc, char** argv)
{
    services::setProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    driver::ProgramDescriptor program;
    program.name = "darnish";
    program.nameCopy = "darnish";
    program.identity = blocks::findProgramIdentity("darnish");
    program.drivers = darnish::drivers();
    program.procedures = darnish::storage().procedures();
    program.storage.allocateAll = &allocateAll;
    program.storage.releaseAll = &releaseAll;
    program.kind = driver::ProgramKind::data;
    driver::runProgram(program);
}
