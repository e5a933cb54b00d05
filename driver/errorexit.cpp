// The error exit of the main program: the trace, the closing of the
// data files and the run's files, and the stop.

#include "driver/mainrun.hpp"

#include "blocks/mslave.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "command/closedata.hpp"
#include "command/closemain.hpp"
#include "multistep/servants.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/logfile.hpp"
#include "services/stop.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace driver {

namespace {

// The main program's name in the error trace.
constexpr services::RoutineTrace kPqprog{"PQPROG"};

}  // namespace

command::MainFileArgs mainFileArgs(const MainRun& run)
{
    command::MainFileArgs a;
    a.simulating = tables::hsinc1().pgdsim ? 1 : 0;
    a.commandFile = run.commandFile;
    a.subintervals = blocks::pqpf1()(2);
    a.multiStep = blocks::pqpf1()(7);
    a.stoppedAfterClosure = blocks::pqpf1()(13);
    a.existingEquations = blocks::pqpf1()(17);
    a.thirdProgramFlag = run.head.switchOn(3) ? 1 : 0;
    a.method = tables::hsinc1().method;
    a.levels = run.dolevl != 0 ? run.general.levelsResults : 0;
    a.nsubto = tables::hsinc5().nsubto;
    a.steps = tables::hsinc5().mstsl;
    a.complementarities = tables::hscomp().numcp;
    a.automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
    a.cssUnit = run.files.cssUnit;
    a.cssOpen = run.files.cssOpen;
    return a;
}

void errorExit(const MainRun& run, Failure failure, ErrMsg err)
{
    // 1: the internal-error banner comes first, before the log name.
    if (failure == Failure::internal) services::zvpger(0);
    // 2. The log file's name, when not yet reported.
    if (!run.exit.logNameReported) {
        ErrMsg note;
        services::zvlfrp(note);
    }
    // 3. The trace line, or the report of the message the program found;
    // a callee's message that its routines passed on without showing it
    // (a failed read or write reported by a routine's trace line alone) is
    // shown here, so that the last lines name it.
    if (failure == Failure::callee && services::messageShown(err))
        kPqprog.trace();
    else
        kPqprog.report(err);
    // 4-5: the run's message stays the one that ended it.
    if (run.exit.tablesReady) {
        // Given the run's message, so that it closes the data files as
        // after a failure (an incomplete new file is not kept).
        ErrMsg closing = err;
        command::pqcdfe(run.dataFiles.terminalRead, closing);
    }
    // The post-simulation job's own formula-initial data (the user did
    // not ask to keep them) are a work file: they go as at the job's end.
    if (run.dataFiles.suiAsSet == 0 && services::pqdebg()(services::switches::kDebugKeepTemporarySuiFile) == 0)
        (void)removeWrittenFile(run.postsim.suifil);
    // The parked element names are a work file of this run alone (a fresh
    // temporary name each time): when the run stops before they are taken
    // back into the element store, the file goes with the run instead of
    // piling up in the user's directory.  A run that failed before the
    // file was opened (no temporary name free) has nothing on the unit.
    int connected = 0;
    if (run.elementsUnit != 0) {
        ErrMsg asked;
        services::zvflatun(run.elementsUnit, 0, "", connected, asked);
    }
    if (connected != 0) {
        ErrMsg closing = err;
        services::clseq(run.elementsUnit, "delete", closing);
    }
    command::pqcmf(mainFileArgs(run), err);
    // 6: a servant tells its master why it stopped, and that it has
    // finished.  The run's message stays the one that ended it.
    // A servant that failed after it knew it was one but before its
    // exchange names were formed has no such files to write: blank names
    // would make files of no name in whatever directory it runs in.
    const auto& ms = blocks::mslave();
    if (ms.isslave != 0) {
        if (!services::isBlank(ms.thisslavemasterstopfile)) {
            ErrMsg stop;
            multistep::pqcmsf("fatal", err, stop);
        }
        if (!services::isBlank(ms.thisslavefinishedfile)) {
            ErrMsg finished = err;
            multistep::writeslavefinishedfile(finished);
        }
    }
    // A master stopped by a servant repeats the servant's own message, so
    // that its last lines say why.
    multistep::repeatServantFailure();
    services::zvstop(err);
}

}  // namespace driver
