// The whole run: every folder's installer, then the phases in order, each
// in a file of its own (driver/mainrun.hpp lists them).

#include "driver/mainrun.hpp"

#include "auxfiles/install.hpp"
#include "closure/install.hpp"
#include "command/install.hpp"
#include "harray/install.hpp"
#include "linear/install.hpp"
#include "manref/install.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/storage.hpp"
#include "multistep/install.hpp"
#include "results/install.hpp"
#include "sets/install.hpp"
#include "services/signalcleanup.hpp"
#include "statements/install.hpp"

namespace driver {

void runProgram(const ProgramDescriptor& program)
{
    // Every folder's installer, the program's storage first: the model
    // access layer's installer reads it.
    // A signal that ends the run removes what the run made for itself.
    services::installSignalCleanup();
    modelaccess::setStorageProcedures(program.procedures);
    command::install();
    harray::install();
    manref::install();
    statements::install();
    sets::install();
    auxfiles::install();
    modelaccess::install();
    closure::install();
    linear::install();
    results::install();
    multistep::install();

    MainRun run;
    run.program = &program;
    Failure failure = Failure::callee;
    ErrMsg err;
    startUp(run, failure, err);
    if (!err.isError()) runSetUp(run, failure, err);
    if (!err.isError()) runLoop(run, failure, err);
    if (err.isError()) errorExit(run, failure, err);
    normalEnd(run, err, run.normalEntry);
}

}  // namespace driver
