// The whole run: every folder's installer, then the phases in order, each
// in a file of its own (driver/mainrun.hpp lists them).

#include "driver/mainrun.hpp"

#include <csignal>
#include <new>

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
#include "services/errors.hpp"
#include "services/signalcleanup.hpp"
#include "services/stop.hpp"
#include "statements/install.hpp"

namespace driver {

namespace {

// An allocation refused where no allocator of the run's own asked for it
// (a limit on the address space, a machine out of memory): the run stops
// as when one of its allocators finds no room, "E-Insufficient memory",
// through the error exit, which closes and deletes the run's files as
// after any failure.  What the failing stretch held has been given back
// on the way out, so the exit has room to do its work.
void noRoom(Failure& failure, ErrMsg& err)
{
    err.clear();
    services::zvaerr(services::kNoMemoryStatus, err);
    failure = Failure::found;
}

void ignoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    (void)::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

void runProgram(const ProgramDescriptor& program)
{
    // A file that would grow past the run's limit on a file's size
    // (ulimit -f) is refused its write (EFBIG), which the run reports as
    // it does a full disk, rather than the signal that would end the
    // process with no last line and its files as they lie.
    ignoreFileSizeSignal();
    // A signal that ends the run removes what the run made for itself.
    services::installSignalCleanup();
    // Every folder's installer, the program's storage first: the model
    // access layer's installer reads it.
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
    try {
        startUp(run, failure, err);
        if (!err.isError()) runSetUp(run, failure, err);
        if (!err.isError()) runLoop(run, failure, err);
        if (!err.isError()) normalEnd(run, err, run.normalEntry);
    } catch (const std::bad_alloc&) {
        noRoom(failure, err);
    }
    // Both ends of a run end the process: only a failure, or an allocation
    // refused in the normal end, comes here.
    try {
        errorExit(run, failure, err);
    } catch (const std::bad_alloc&) {
        // The error exit itself found no room: the stop alone, which
        // deletes what the run chose to delete on an error.
        ErrMsg stop;
        noRoom(failure, stop);
        services::zvstop(stop);
    }
}

}  // namespace driver
