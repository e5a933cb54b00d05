// The tails of the run loops: the pass tail and the extra pass, the end
// of a calculation, the end of a subinterval (accepted, redone, the
// accurate run) and the post-simulation job, with the files the run
// removes again.

#include "driver/mainrun.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "auxfiles/varinfo.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqsin1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/shockcheck.hpp"
#include "command/closedata.hpp"
#include "driver/cpruns.hpp"
#include "driver/servantpasses.hpp"
#include "linear/pqmnz.hpp"
#include "multistep/convergence.hpp"
#include "multistep/updateextrapolation.hpp"
#include "results/facenumbers.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/output.hpp"
#include "services/runfolder.hpp"
#include "services/signalcleanup.hpp"
#include "services/sysconst.hpp"
#include "sets/memsharing.hpp"
#include "tables/runtables.hpp"

namespace driver {

using namespace services::switches;

namespace {

// After the last pass of a calculation, debug switch 161 asks for one
// more pass to get the coefficients' updated values from its solution:
// once per calculation (the extra pass itself ends at the pass tail or in
// the coefficient files), never after the extrapolation or take-results
// pass, and in the approximate complementarity run only when it is the
// whole job.
bool extraPassWanted(const MainRun& run)
{
    const bool approximate = blocks::cplog1().keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0;
    return simulatingKind(run) && services::pqdebg()(kDebugExtraPass) != 0 && !run.extraPassOn && !finalPass() && !approximate;
}

}  // namespace

Stage passTail(MainRun& run, Failure&, ErrMsg&)
{
    // The approximate complementarity run goes on until its fractions
    // reach the end.
    bool another = false;
    if (cpFractionPasses(run, another)) {
        if (another) return Stage::passHead;
    } else if (run.passNumber < blocks::pqpf1()(5)) {
        return Stage::passHead;
    }
    return extraPassWanted(run) ? Stage::extraPass : Stage::multiStepTail;
}

Stage extraPass(MainRun& run, Failure& failure, ErrMsg& err)
{
    services::zvto1(R"(\n [Doing extra pass to get updated coefficient values\n%s)", "   from this solution.]", 0, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    run.extraPassOn = true;
    return Stage::passEntry;
}

// The check that each shocked component's accumulated result equals its
// shock, at the end of a calculation ("endmstsl"), of a subinterval
// ("endint") and of the run ("end").
void shockCheck(const MainRun& run, std::string_view moment, std::int32_t calculation, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    closure::ShockCheckRequest rq;
    rq.moment = moment;
    rq.swkUnit = blocks::pqun1()(11);
    rq.calculation = calculation;
    rq.subinterval = blocks::pqpf1()(1);
    rq.done = run.fractions.done;
    rq.length = run.fractions.length;
    rq.mstsolOnFile = blocks::pqmemwf().usemstsolwk != 0;
    closure::ShockCheckTables t;
    t.modelVariables = m1.numvc;
    t.status = whole(m1.vcstat);
    t.ncp = whole(m1.ncp);
    t.condensed = m1.numcvc;
    t.names = whole(m1.cvcnam);
    t.kinds = whole(m1.cvctp);
    t.cvcncp = whole(m1.cvcncp);
    t.exo = whole(m1.excmp);
    t.shocked = whole(m1.shcomp);
    t.shList = leading(m5.shlst, run.tshlst);
    t.listRoom = m5.mmlist;
    t.shockRoom = m5.mmshk;
    t.columns = m1.totcol;
    t.resultColumns = m5.tbcol;
    closure::ShockCheckResults r{&m5.mstsol, &m5.endsol};
    closure::pqcshs(rq, t, r, err);
}

Stage multiStepTail(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    const bool simulating = simulatingKind(run);
    // A calculation skipped (a servant's) has no end here.
    if (calculationSkipped(run)) {
        pf(6) += 1;
        return Stage::multiStepHead;
    }
    // The take-results pass of a single calculation has no solution of its
    // own to check.
    const bool check = simulating && tables::hsinc1().pgdsim && !finalPass() && blocks::pqpostsim1().word1 == 0;
    if (check) {
        shockCheck(run, "endmstsl", pf(6), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // The part of the calculation after its first LU decomposition.
    const bool extrapolation = simulating && tables::hsinc1().isextp != 0;
    if (simulating && tables::hsinc1().pgdsim && blocks::mslave().isslave == 0 && !extrapolation &&
        run.firstSolveReport) {
        const std::string lead = std::string(blocks::mslave().ismaster != 0
                                                 ? "Elapsed time for master to do after-first-LU-decomp part"
                                                 : "Elapsed time to do after-first-LU-decomp part") +
                                 " of this " + std::to_string(pf(5)) + "-pass calculation is:";
        if (!elapsedSince(lead, run.afterFirstSolve, failure, err)) return Stage::errorExit;
    }
    if (pf(11) != 0 && !extrapolation) {
        const std::int32_t steps = std::max(1, tables::hsinc5().mstsl[static_cast<std::size_t>(std::min(pf(6), 3) - 1)]);
        services::zvtog("t", 0, "[CPU for all of this %i-step calculation is %r seconds.]", R"(\x)", R"(\x)", " ",
                        " ", " ", steps, 0, services::zvcpu() - run.calculationStart.cpu, 0.0f, err);
        if (!err.isError()) {
            const std::string lead = "Elapsed time for all this " + std::to_string(steps) + "-step calculation is:";
            services::zvrelaps(lead, " ", " ", " ", run.calculationStart.year, run.calculationStart.day,
                               run.calculationStart.seconds, err);
        }
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    if (auto to = servantCalculationEnd(run, failure, err)) return *to;
    pf(6) += 1;
    return Stage::multiStepHead;
}

namespace {

// The updated data of the subinterval's calculations
// extrapolated (or taken over), range-tested and written.
void updatedData(MainRun& run, std::int32_t& contsi, bool& rtsiok, ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    const auto& m1 = tables::hsinc1();
    multistep::UpdateExtrapolationCall c;
    c.statementUnit = blocks::pqun1()(blocks::un1::kAuxStatement);
    for (int k = 0; k < 3; ++k) c.updateUnits[static_cast<std::size_t>(k)] = blocks::pqun1()(19 + k);
    c.outputUnit = blocks::pqun1()(7);
    c.calculations = pf(7);
    c.steps = tables::hsinc5().mstsl;
    c.method = services::trimmedView(m1.method);
    c.subinterval = pf(1);
    c.subintervals = pf(2);
    c.reqf = m1.reqf;
    c.echo = m1.echo1;
    c.creationText = run.identity;
    c.formulaInitialWanted = run.dataFiles.sui != 0;
    c.formulaInitialName = services::trimmedView(run.dataFiles.formulaInitialName);
    c.readsTerminal = run.dataFiles.terminalRead != 0;
    // A model that reads its terminal data and updates them needs the
    // intermediate extra-data file between subintervals: those two flags
    // of the head give this switch.
    c.keepsIntermediateExtra = run.dataFiles.terminalRead != 0 && run.dataFiles.terminalUpdate != 0;
    c.postSimulation = run.dopostsimpass1 != 0;
    c.keepUpdated = run.sup;
    c.subintervalLength = run.fractions.length;
    c.minimumSubintervalLength = run.accuracy.minSubintervalLength;
    c.minimumAction = run.accuracy.minSubintervalFails;
    multistep::CodeCounts codes{};
    multistep::pqudex(c, multistep::kAgreementCodes, multistep::kMostFigures, codes, run.dataFigures, contsi, rtsiok, err);
    // The file just written is the one the end of the post-simulation job
    // may remove: its identity now, not its name then.
    if (!err.isError() && c.formulaInitialWanted) run.postsim.suifil = recordWrittenFile(c.formulaInitialName);
}

// The test option "-csifludexsi=": after the updated data of the
// subinterval it names, under automatic accuracy, the range tests fail
// once in the run.
void forcedRangeFailure(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& done = run.failureTestsDone;
    if (!run.options.csifludexsi || done.csifludexsi || blocks::cplog4().automaticAccuracy == 0 ||
        blocks::pqpf1()(1) != run.options.csifludexsiValue)
        return;
    if (!say("[CONTSI,RTSIOK set false after PQUDEX (command line).]", failure, err)) return;
    run.continueSubinterval = false;
    run.rangeTestsPassed = false;
    done.csifludexsi = true;
}

// The acceptance of a subinterval attempt under automatic accuracy: its
// verdict, and the run position that follows (accepted: the next
// subinterval's; rejected: this one's again, shorter).  A range failure,
// a failed complementarity state check or a singular matrix rejects it
// whatever its accuracy.
void acceptSubinterval(MainRun& run, ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    const auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const auto& lg = blocks::pqlg1();
    multistep::AccuracyCheck c;
    c.criterion = run.accuracy.criterion;
    c.figures = run.accuracy.figures;
    c.percent = run.accuracy.percent;
    c.minimumLength = run.accuracy.minSubintervalLength;
    c.minimumAction = run.accuracy.minSubintervalFails;
    c.cleanRun = run.continueSubinterval && run.rangeTestsPassed && run.stateCheck && blocks::pqsin1().singular == 0;
    c.method = services::trimmedView(m1.method);
    c.dataFigures = run.dataFigures;
    c.solutionFigures = run.mainFigures;
    c.xacUnit = blocks::pqun1()(18);
    c.xacOpen = lg(blocks::lg1::kXacOpen) != 0;
    c.subtotals = m5.nsubto;
    c.ensUnit = blocks::pqun1()(29);
    c.pnsUnit = blocks::pqun1()(28);
    c.ensOpen = lg(blocks::lg1::kEnsOpen) != 0;
    c.pnsOpen = lg(blocks::lg1::kPnsOpen) != 0;
    multistep::RunPosition at;
    at.subinterval = pf(1);
    at.attempt = run.subintervalRuns;
    at.done = run.fractions.done;
    at.length = run.fractions.length;
    at.end = run.fractions.end;
    multistep::AccuracySolution solution;
    solution.columns = m5.tbcol;
    solution.current = whole(m5.endsol);
    solution.accepted = whole(m5.pndsol);
    if (blocks::orsng()(1) != 0) {
        // A structurally singular first pass solved with modified equations
        // is the whole run: its one subinterval reaches the end, and nothing
        // (a command-line test option included) redoes it.  Its one pass has
        // no accuracy to judge, and holds a share of the shocks only: no
        // line says it is sufficient or that the simulation is complete.
        run.accuracyVerdict = {1, 0};
        run.fractions = {1.0, 1.0 - at.done, 1.0};
        return;
    }
    multistep::pqacok(c, at, run.accuracyTests, solution, run.accuracyVerdict, err);
    run.failureTestsDone.aafllast = run.accuracyTests.lastUsed;
    run.fractions = {at.done, at.length, at.end};
}

// The redo of a rejected subinterval: the same number, entered again at
// its body.  Its first pass may keep the first attempt's equations unless
// debug switch 74 says not, the subinterval's nonzeros outgrew the
// arrays, or complementarities change the equations between attempts.
// The kept equations are read back by the solve from this run's Equations
// file, which holds the matrix of the first attempt of subinterval 1 only:
// any other redo builds its equations again.  (Keeping them without that
// file made the solve rewind a file never opened and stop the run.)
Stage redoSubinterval(MainRun& run, Failure& failure, ErrMsg& err)
{
    services::zvto1(R"(\n +++>  Redoing subinterval number %i.)", " ", blocks::pqpf1()(1), err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // Decided again at every redo: a later redo whose nonzeros outgrew the
    // arrays must not keep what an earlier one kept.
    const bool readBack = run.files.saveEquations != 0 && blocks::pqpf1()(1) == 1;
    run.redoReuse = services::pqdebg()(kDebugScaleByMc19) == 0 && run.subintervalNonzeros <= linear::pqmnz().mmnz &&
                    !run.complementarities && readBack;
    if (run.redoReuse) {
        run.redoRewind = false;
        run.equationsRewind = run.equationsRewindCopy;
        if (blocks::pqmemwf().nzshm != 0) {
            const auto& bg = blocks::pqnzbg();
            linear::allmnz2("d", bg(1), bg(2), bg(3), err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
        }
    }
    return Stage::subintervalBody;
}

}  // namespace

// The end of a subinterval, on the main road: the updated data,
// the accuracy, the checks, the convergence, the data files and the next
// subinterval; after the loop the change types on the Solution file.
Stage subintervalTail(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!simulatingKind(run)) return Stage::normalEnd;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    // 10: the end of the approximate run starts the accurate run of the
    // same subinterval.
    const auto startAccurate = [&] {
        shockCheck(run, "endmstsl", pf(6), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        return cpStartAccurateRun(run, failure, err) ? Stage::subintervalHead : Stage::errorExit;
    };
    if (run.cp.approximateEnded) return startAccurate();
    const bool last = pf(1) >= pf(2);
    const bool finalUpdates = run.switches.finalUpdates != 0;
    const bool approximate = blocks::cplog1().keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0;
    // 1.  A pass whose range tests failed comes here directly for the
    // acceptance: its updated data are not extrapolated (that would arm
    // the range tests again and accept what failed).
    if (run.rangeTestsPassed && ((run.extrapolate && (finalUpdates || !last)) ||
                                 (!run.extrapolate && finalUpdates && pf(7) == 1 && !approximate))) {
        std::int32_t contsi = run.continueSubinterval ? 1 : 0;
        bool rtsiok = run.rangeTestsPassed;
        updatedData(run, contsi, rtsiok, err);
        run.continueSubinterval = contsi != 0;
        run.rangeTestsPassed = rtsiok;
        if (calleeFailed(err, failure)) return Stage::errorExit;
        // The one pass of a structurally singular run is its calculation 1.
        if (blocks::orsng()(1) != 0 && run.sup != 'n') {
            command::keepOnePassVersions(err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
        }
        if (rtsiok) {
            forcedRangeFailure(run, failure, err);
            if (err.isError()) return Stage::errorExit;
        }
        // Without automatic accuracy nothing redoes the subinterval: with
        // its updated data extrapolated it has ended, whatever its accuracy
        // ("E-Accuracy too low" below).
        if (run.rangeTestsPassed && blocks::pqrcw1().automaticAccuracy == 0 && run.extrapolate)
            command::noteSubintervalEnded();
    }
    if (run.rangeTestsPassed && !cpEndOfAccurateRun(run, failure, err)) return Stage::errorExit;
    // 2. The accuracy face numbers of the subinterval.
    if (m1.pgdsim && run.rangeTestsPassed) {
        results::FaceCall fc;
        fc.when = "endint";
        fc.nmstsl = pf(7);
        fc.automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
        fc.subinterval = pf(1);
        fc.subintervals = pf(2);
        fc.figureBound = multistep::kMostFigures;
        fc.dataCounts = run.dataFigures;
        fc.variableCounts = run.mainFigures;
        results::pqface(fc, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 3. The shock check at the end of the subinterval.
    if (run.rangeTestsPassed && m1.pgdsim && pf(7) == 3 && blocks::mslave().isslave == 0) {
        shockCheck(run, "endint", 0, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 4: automatic accuracy accepts the subinterval or sets it up again
    // shorter; otherwise the next subinterval starts where this one ended.
    const bool automatic = blocks::pqrcw1().automaticAccuracy != 0;
    if (automatic) {
        acceptSubinterval(run, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    } else if (blocks::orsng()(1) == 0) {
        run.fractions.done = run.fractions.end;
    }
    // 5: the stop of automatic accuracy at the minimum length becomes
    // "E-Insufficient accuracy" here (never a redo of the same length).
    if (automatic || blocks::cplog4().automaticAccuracy != 0 || pf(2) > 1) {
        multistep::SubintervalEnd end;
        end.automaticAccuracy = automatic ? 1 : 0;
        end.accepted = automatic ? run.accuracyVerdict.accepted : 1;
        end.stop = automatic ? run.accuracyVerdict.stop : 0;
        end.subinterval = pf(1);
        end.done = run.fractions.done;
        end.length = run.fractions.length;
        if (blocks::pqmemwf().usemvwk != 0) sets::pqarmv(true, err);
        if (!err.isError()) multistep::pqcrmv(end, multistep::runResultsList(), multistep::runConvergenceStatistics(), err);
        if (!err.isError()) statisticsOut(err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 6: with the verdict, so that a rejected attempt deletes what it
    // wrote and keeps the data its redo starts from.
    if (run.extrapolate && (automatic || pf(2) > 1)) {
        command::pqcdf('e', run.dataFiles.terminalRead, run.dataFiles.perStep, automatic ? run.accuracyVerdict.accepted : 1,
                       err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 7. The subinterval's CPU and elapsed times.
    if (pf(11) != 0 && (automatic || pf(2) > 1)) {
        services::zvtog("t", 0, "[CPU for subinterval number %i is %r seconds.]", R"(\x)", R"(\x)", " ", " ", " ",
                        pf(1), 0, services::zvcpu() - run.subintervalStart.cpu, 0.0f, err);
        if (calleeFailed(err, failure) ||
            !elapsedSince("Elapsed time for subinterval number " + std::to_string(pf(1)) + " is:", run.subintervalStart,
                          failure, err))
            return Stage::errorExit;
    }
    // 8. A subinterval automatic accuracy refused is redone.
    if (automatic && run.accuracyVerdict.accepted == 0) return redoSubinterval(run, failure, err);
    // 9: an approximate run that is the whole job ends the loop.
    if (cpApproximateRun() && blocks::cplog7().noAccurateRun == 0) return startAccurate();
    if (!(cpApproximateRun() && blocks::cplog7().noAccurateRun != 0) && run.fractions.done < 1.0)
        return Stage::subintervalHead;
    // 11: the solution of a run whose subintervals automatic accuracy chose
    // is written once they are all done.
    if (blocks::cplog4().automaticAccuracy != 0 || services::trimmed(m1.method) == "path") {
        if (!writeCumulativeSolution(run, "[Deallocated MMNZ memory before PQCMST call (PQHSEND1).]", failure, err))
            return Stage::errorExit;
    }
    // 12. The variables' types on the Solution file.
    if (m1.pgdsim) {
        std::vector<std::string> types;
        for (std::int32_t v = 1; v <= m1.numbvc; ++v) types.emplace_back(1, m1.bvctp(v));
        auxfiles::wrvctp(blocks::pqun1()(12), services::zvbas1().programslfilewritetype, 'b', m1.numbvc, types, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 13. On to the post-simulation job, or to the normal end.
    if (run.dopostsimpass1 != 0) return Stage::postSimulationJob;
    run.normalEntry = NormalEntry::whole;
    return Stage::normalEnd;
}

// The start of the post-simulation job after the simulation (the
// subinterval loop once more, in post-simulation mode, with automatic
// accuracy and the complementarity runs off), and its end when its last
// pass has been made.
Stage postSimulationJob(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& ps = blocks::pqpostsim1();
    auto& pf = blocks::pqpf1();
    PostSimulationJob& job = run.postsim;
    if (!job.running) {
        ps.word1 = 1;
        job.running = true;
        if (!say(R"(\n ---> Starting the Post-sim Job)", failure, err)) return Stage::errorExit;
        linear::allmnz2("d", 1, 1, 1, err);
        if (calleeFailed(err, failure) || !say("[Deallocated MMNZ memory.]", failure, err)) return Stage::errorExit;
        if (blocks::newtrptlog()(3) != 0) blocks::newtrptlog()(5) = 1;
        blocks::cplog1().word1 = 0;
        blocks::cplog1().keepIntermediate = 0;
        run.complementarities = false;
        blocks::cplog2().varyingSteps = 0;
        job.savedAutomatic = blocks::cplog4().automaticAccuracy;
        blocks::pqrcw1().automaticAccuracy = 0;
        blocks::cplog4().automaticAccuracy = 0;
        job.savedCalculations = pf(7);
        job.savedWrites = run.switches.writes;
        job.savedDisplays = run.switches.displays;
        return Stage::subintervalHead;
    }
    if (!say(R"(\n [Finished the Post-sim Job.]\n)", failure, err)) return Stage::errorExit;
    pf(1) -= 1;
    blocks::pqrcw1().automaticAccuracy = job.savedAutomatic;
    blocks::cplog4().automaticAccuracy = job.savedAutomatic;
    pf(7) = job.savedCalculations;
    removeTemporarySuifil(run, failure, err);
    if (err.isError()) return Stage::errorExit;
    run.normalEntry = NormalEntry::whole;
    return Stage::normalEnd;
}

namespace {

// The identity at the name, a leaf of its folder held, not through a final
// link; whether it is a regular file.
[[nodiscard]] bool identityAt(const services::RunFolder& folder, const std::string& leaf, services::FileId& id,
                              bool& regular)
{
    struct statx sx {};
    if (services::statxOf(folder.fd, leaf.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, sx) != 0)
        return false;
    id = services::fileIdOf(sx);
    regular = S_ISREG(sx.stx_mode);
    return true;
}

services::FileId identityOf(const WrittenFile& f) { return {f.device, f.inode, f.birth}; }

}  // namespace

WrittenFile recordWrittenFile(std::string_view name)
{
    WrittenFile f;
    f.name = std::string(name);
    const services::RunFolder* folder = f.name.empty() ? nullptr : services::folderOfFile(f.name);
    services::FileId id;
    bool regular = false;
    if (folder != nullptr && identityAt(*folder, services::leafName(f.name), id, regular) && regular) {
        f.known = true;
        f.device = id.dev;
        f.inode = id.ino;
        f.birth = id.birth;
    }
    return f;
}

Removal removeWrittenFile(const WrittenFile& file)
{
    if (!file.known) return Removal::notRecorded;
    // Through the folder held, where the run wrote it (a folder renamed
    // since cannot redirect the removal), and in the proven way: moved
    // aside, found there to be the file recorded, unlinked; another file
    // put at the name meanwhile goes back to it.
    const services::RunFolder* folder = services::folderOfFile(file.name);
    if (folder == nullptr) return Removal::absent;
    const std::string leaf = services::leafName(file.name);
    services::FileId now;
    bool regular = false;
    if (!identityAt(*folder, leaf, now, regular)) return Removal::absent;
    if (!regular) return Removal::notRegular;
    if (now != identityOf(file)) return Removal::replaced;
    const services::CleanupSignalsBlocked waiting;
    const services::AsideOutcome out = services::removeFileThroughAside(folder->fd, leaf, identityOf(file));
    switch (out.step) {
    case services::AsideStep::removed: return Removal::removed;
    case services::AsideStep::notTheFile: return Removal::replaced;
    case services::AsideStep::notRemoved:
    case services::AsideStep::cannotTell: return Removal::failed;
    case services::AsideStep::notMoved: break;
    }
    return out.code == ENOENT ? Removal::absent : Removal::failed;
}

void removeTemporarySuifil(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (run.dataFiles.suiAsSet != 0 || services::pqdebg()(kDebugKeepTemporarySuiFile) != 0) return;
    const WrittenFile& f = run.postsim.suifil;
    if (removeWrittenFile(f) != Removal::removed) return;
    services::zvto1(R"( [Deleted temporary SUIFIL "%t".])", f.name, 0, err);
    (void)calleeFailed(err, failure);
}

}  // namespace driver
