// The results of a pass: the backsolves of every solution column, the
// updates and the end of a step.

#include "driver/mainrun.hpp"

#include <algorithm>
#include <utility>

#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqslc2.hpp"
#include "blocks/pqun1.hpp"
#include "closure/componenttext.hpp"
#include "command/closedata.hpp"
#include "driver/cpruns.hpp"
#include "driver/servantpasses.hpp"
#include "harray/recordgroups.hpp"
#include "linear/pqmnz.hpp"
#include "multistep/accumulate.hpp"
#include "multistep/convergence.hpp"
#include "multistep/extrapolationpass.hpp"
#include "results/cndwork.hpp"
#include "results/coefficientwork.hpp"
#include "results/columnassembly.hpp"
#include "results/currentresults.hpp"
#include "results/solutionresults.hpp"
#include "results/updates.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/fsys.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "services/sysconst.hpp"
#include "tables/memreport.hpp"
#include "tables/runtables.hpp"

namespace driver {

using namespace services::switches;

// The cumulative solution and the subtotals on the Solution file, once at
// the end of the simulation: the nonzero sizes kept for the advice of the
// normal end, the memory report, the nonzero arrays given back first (the
// writer needs the room) with `note` saying so.
[[nodiscard]] bool writeCumulativeSolution(MainRun& run, std::string_view note, Failure& failure, ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    const auto& mnz = linear::pqmnz();
    if (blocks::pqmemwf().nzshm == 0) {
        auto& bg = blocks::pqnzbg();
        bg(1) = mnz.mmnz;
        bg(2) = mnz.mmnz1;
        bg(3) = mnz.mmnz2;
    }
    tables::PqtmemInput tm;
    tm.subintervals = pf(2);
    tm.pgdsim = tables::hsinc1().pgdsim;
    tm.mmnz = mnz.mmnz;
    tm.mmnz1 = mnz.mmnz1;
    tm.mmnz2 = mnz.mmnz2;
    tm.ma48 = usesMa48(run);
    tables::pqtmem(tm, err);
    if (!err.isError())
        services::zvto1(R"( [This is probably the most memory that will be used %t.]\n)", "in this run", 0, err);
    if (!err.isError()) linear::allmnz2("d", 1, 1, 1, err);
    if (calleeFailed(err, failure) || !say(note, failure, err)) return false;
    const auto& m1 = tables::hsinc1();
    const auto& m5 = tables::hsinc5();
    const auto& lg = blocks::pqlg1();
    results::ResultsWrite w;
    w.solutionUnit = blocks::pqun1()(12);
    w.ssl = run.ssl;
    w.nmstsl = pf(7);
    w.sbtUnit = blocks::pqun1()(27);
    w.sbtOpen = lg(blocks::lg1::kSbtOpen) != 0;
    w.ensUnit = blocks::pqun1()(29);
    w.ensOpen = lg(blocks::lg1::kEnsOpen) != 0;
    w.shocked = {whole(m1.shcomp), run.tshlst, leading(m5.shlst, run.tshlst)};
    results::pqcmst(w, err);
    if (calleeFailed(err, failure)) return false;
    blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
    // Kept from here on, the Solution file still has its last headers to
    // come (the pass's tail, the accuracy texts, the levels results): until
    // the normal end has written them, a failed run leaves every final
    // name as it was.
    std::string solution;
    std::string access;
    (void)services::inquireUnit(blocks::pqun1()(12), solution, access);
    services::markStagedUnfinished(solution);
    return true;
}

namespace {

// The final pass of a column: the extrapolated (or single) results, and
// at the very end the cumulative solution and the subtotals on the
// Solution file.
[[nodiscard]] bool finalColumn(MainRun& run, std::int32_t column, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    multistep::PassColumn pc;
    pc.column = column;
    extrapolationGroupsBack(err);
    if (calleeFailed(err, failure)) return false;
    if (!(column > 1 && blocks::cplog1().word1 != 0 && blocks::cplog8().subtotalsOnApproxRun != 0)) {
        multistep::pqpext(pc, run.mainCodes, run.mainFigures, err);
        if (calleeFailed(err, failure)) return false;
    }
    extrapolationGroupsOut(err);
    if (calleeFailed(err, failure)) return false;
    if (blocks::pqrcw1().automaticAccuracy == 0 && pf(1) == pf(2) && column == 1 &&
        !writeCumulativeSolution(run, "[Deallocated MMNZ memory before PQCMST call (PQHSBS1).]", failure, err))
        return false;
    if (pf(11) != 0 && tables::hsinc1().isextp != 0 &&
        (!cpuLine("[CPU for extrapolation is %r seconds.]", services::zvcpu() - run.solveStart.cpu, failure, err) ||
         !elapsedSince("Elapsed time for extrapolation is:", run.solveStart, failure, err)))
        return false;
    return true;
}

// The developer's step-by-step listing of the column just combined
// (debug switch 1) on the extrapolation accuracy file, which then holds
// results.
[[nodiscard]] bool stepListing(std::int32_t column, Failure& failure, ErrMsg& err)
{
    auto& lg = blocks::pqlg1();
    if (services::pqdebg()(kDebugXacWithOneCalculation) == 0 || lg(blocks::lg1::kXacOpen) == 0) return true;
    const auto& pf = blocks::pqpf1();
    results::pqesl(blocks::pqun1()(18), pf(3), pf(4), column, pf(6), pf(7), err);
    if (calleeFailed(err, failure)) return false;
    lg(blocks::lg1::kXacComplete) = 1;
    return true;
}

// One column of an ordinary pass: assembled, backsolved, copied into the
// variables, counted for convergence and accumulated.
[[nodiscard]] bool backsolveColumn(MainRun& run, std::int32_t column, bool firstColumn, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    results::ColumnCall cc;
    cc.calculation = pf(6);
    cc.pass = pf(3);
    cc.column = column;
    cc.tshock = run.tshock;
    cc.cssUnit = run.files.cssUnit;
    cc.cssOpen = run.files.cssOpen != 0;
    results::pqpbu(cc, err);
    if (calleeFailed(err, failure)) return false;
    if (m5.tbcol != run.sizedColumns) return (internalFound("E-TBCOL,XBNCOL mismatch", failure, err), false);
    // The pre-simulation values, for the backsolve formulas of a pass whose
    // reads and formulas were skipped.
    if (firstColumn && m1.docbc == 0) {
        results::CoefficientMove mv;
        mv.act = 'r';
        mv.cfhtp = 'b';
        mv.unit = blocks::pqslc1().unit;
        mv.subinterval = pf(1);
        mv.intervalWorkUnit = blocks::pqun1()(23);
        mv.echo = m1.echo1;
        results::pqrwcv(mv, err);
        if (calleeFailed(err, failure)) return false;
    }
    std::string label(4, ' ');
    harray::posfil(blocks::pqun1()(blocks::un1::kAuxStatement), "BBSL", label, err);
    if (calleeFailed(err, failure)) return false;
    services::zvbas1().tfilpb = label;
    BacksolveArguments a;
    a.subinterval = pf(1);
    a.subintervals = pf(2);
    a.subintervalRuns = run.subintervalRuns;
    a.solutionColumn = column;
    a.firstPassOfRun = run.pass.firstPassOfRun;
    for (const GroupDriver<BacksolveArguments>& d : p.groups.backsolves) {
        d.run(a, err);
        if (calleeFailed(err, failure)) return false;
    }
    results::pqcmpv(err);
    if (calleeFailed(err, failure)) return false;
    if (blocks::cplog4().automaticAccuracy != 0 || pf(2) > 1) {
        multistep::PassPosition at;
        at.length = run.fractions.length;
        at.steps = std::max(1, pf(4));
        at.step = pf(3);
        at.calculation = pf(6);
        at.subinterval = pf(1);
        statisticsBack(run, err);
        if (calleeFailed(err, failure)) return false;
        multistep::pqsmv(whole(m5.fulsol), at, multistep::runConvergenceStatistics());
        statisticsOut(err);
        if (calleeFailed(err, failure)) return false;
    }
    multistep::CombiningPass cp;
    cp.method = services::trimmedView(m1.method);
    cp.pass = pf(3);
    cp.passCounter = run.pass.passCount;
    cp.steps = std::max(1, pf(4));
    cp.calculation = pf(6);
    cp.column = column;
    cp.cprdos = blocks::cplog2().word1 != 0;
    multistep::MultiStepArrays arrays = multistep::runMultiStepArrays();
    multistep::pqcbsl(cp, multistep::runResultVariables(), closure::runSetTables(), arrays, m5.tbcol, m1.scpvoc, err);
    if (calleeFailed(err, failure)) return false;
    return stepListing(column, failure, err);
}

}  // namespace

// The backsolves and results of the pass.
Stage backsolves(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool final = finalPass();
    const auto& ms = blocks::mslave();
    // A complementarity step redone more gradually comes back at step 5.
    const bool redone = std::exchange(run.cp.redoStep, false);
    // 1, 3: handing calculations to servants (a servant's takeover is the
    // servant start stage).
    if (!redone)
        if (auto to = servantBacksolveStart(run, failure, err)) return *to;
    if (!redone && ms.isslave == 0 && pf(6) == 1 && run.pass.passCount == 1 && !final && blocks::cplog1().keepIntermediate == 0 &&
        run.firstSolveReport) {
        if (!elapsedSince("Elapsed time to do up to first solve (this subinterval) is", run.passStart, failure, err) ||
            !takeStamp(run.passStart, failure, err))
            return Stage::errorExit;
        run.afterFirstSolve = run.passStart;
    }
    // 4. The backsolve's start stamped and announced.
    if (!redone && !takeStamp(run.backsolveStart, failure, err)) return Stage::errorExit;
    if (!final && !redone) {
        services::zvto2(R"(\n (Beginning the backsolve after pass %i of this)", " %i-pass calculation.)", " ", " ",
                        pf(3), pf(5), err);
        if (!err.isError() && pf(2) > 1) services::zvto1(" (Subinterval number %i.)", " ", pf(1), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 5. The variables back in memory, when memory sharing moved them out.
    if (!final && blocks::pqmemwf().vcshm != 0 && !hook(run.program->storage.allocateVariables, failure, err))
        return Stage::errorExit;
    // 6. The solution arrays and MSTSOL back in memory.
    const auto& lg = blocks::pqlg1();
    if (m1.isextp != 0 && lg(blocks::lg1::kPnsOpen) != 0) services::zvrew(blocks::pqun1()(28), err);
    const bool echo = m1.echo1;
    if (!err.isError()) solutionArraysBack(run, err);
    if (!err.isError()) mstsolBack(true, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // The accurate complementarity run's final pass takes the approximate
    // run's subtotals.
    bool approximateSubtotals = false;
    if (final && !cpFinalPassSubtotals(run, approximateSubtotals, failure, err)) return Stage::errorExit;
    if (final && !approximateSubtotals && lg(blocks::lg1::kEnsOpen) != 0) services::zvrew(blocks::pqun1()(29), err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // The approximate run with its subtotals keeps each step's subtotal
    // columns from the start of its Current Step Subtotals file: written
    // again by every step, read back by a step redone more gradually.
    if (blocks::cplog1().keepIntermediate != 0 && blocks::cplog8().subtotalsOnApproxRun != 0 && run.files.cssOpen != 0) {
        services::zvrew(run.files.cssUnit, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 7. The backsolve (or the extrapolation's) of each solution column.
    bool firstColumn = true;
    for (const std::int32_t column : solutionColumns(tables::hsinc5().nsubto)) {
        m1.echo1 = column == 1 ? echo : false;
        const bool ok = final ? finalColumn(run, column, failure, err) : backsolveColumn(run, column, firstColumn, failure, err);
        firstColumn = false;
        if (!ok) {
            m1.echo1 = echo;
            return Stage::errorExit;
        }
    }
    // 8. The solution arrays and MSTSOL out of memory again.
    m1.echo1 = echo;
    solutionArraysOut(err);
    if (!err.isError()) mstsolOut(err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 9. The final pass has no updates.
    if (final) return m1.isextp != 0 ? Stage::passTail : Stage::multiStepTail;
    // 10. The backsolve's CPU and elapsed times; the update's start stamped.
    const float now = services::zvcpu();
    if (pf(11) != 0 && (!cpuLine(" [CPU for backsolve is %r seconds.]", now - run.backsolveStart.cpu, failure, err) ||
                        !elapsedSince(" Elapsed time for backsolve is:", run.backsolveStart, failure, err)))
        return Stage::errorExit;
    if (!takeStamp(run.updateStart, failure, err)) return Stage::errorExit;
    return Stage::updates;
}

// The updates of the pass.
Stage updateStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool last = lastUpdatePass(run);
    // 1. No updates after the last pass of a single calculation that does not want them.
    if (run.switches.finalUpdates == 0 && pf(7) == 1 && last) return Stage::passTail;
    // 2. The first pass of the run: the line length of each data file read in spreadsheet order.
    if (run.pass.passCount == 1 && pf(6) == 1 && pf(1) == 1) {
        auto& m5 = tables::hsinc5();
        results::pqrlut(leading(m1.rdtxor, m1.numrd), leading(m1.rdfln, m1.numrd), leading(m1.rddrls, m1.numrd),
                        whole(m5.flrls), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 3-4: the servants' stop files.
    if (auto to = servantUpdateChecks(run, failure, err)) return *to;
    // 5. The update announced; a servant's pause.
    services::zvto2(R"(\n (Beginning the update after pass %i of this)", " %i-pass calculation.)", " ", " ", pf(3),
                    pf(5), err);
    if (!err.isError() && pf(2) > 1) services::zvto1(" (Subinterval %i.)", " ", pf(1), err);
    if (calleeFailed(err, failure) || !servantUpdatePause(failure, err)) return Stage::errorExit;
    // 6. The echo of the update statements.
    services::zvsefo(m1.echo1 ? 1 : 0);
    services::zvseha(m1.echo1 ? "on" : "off", err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 7. The code of the update: which version of the data it writes.
    const std::int32_t code = updateCode(last, run.extrapolate, pf(6), updateParityPass(run));
    // 8. Under automatic accuracy, a "path" run updates only once its last subinterval is accepted.
    const std::string method = services::trimmed(m1.method);
    // Under automatic accuracy the "path" method updates only once the
    // acceptance let the last subinterval through; otherwise the
    // subinterval goes to its acceptance first.
    if (method == "path" && blocks::pqrcw1().automaticAccuracy != 0 &&
        !(run.accuracyVerdict.accepted != 0 && run.fractions.end >= 1.0))
        return Stage::subintervalTail;
    // 9. The update files positioned for this pass.
    results::UpdateFilesCall uf;
    uf.unit = blocks::pqun1()(7);
    uf.slot = code;
    uf.identity = run.identity;
    uf.flagA = run.head.switchOn(10);
    uf.flagB = run.head.switchOn(11);
    uf.flagC = run.head.switchOn(13);
    uf.formulaInitial = run.dataFiles.sui != 0;
    uf.solutions = pf(7);
    uf.steps = tables::hsinc5().mstsl;
    uf.method = method;
    results::pqocuf(uf, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 10. The update arrays back in memory, when memory sharing moved them out.
    if (blocks::pqmemwf().udcshm != 0 && run.switches.updates != 0 && !hook(p.storage.allocateUpdates, failure, err))
        return Stage::errorExit;
    // 11.  The range tests of this pass start passed, before the group is
    // positioned.
    run.rangeTestsPassed = true;
    std::string label(4, ' ');
    harray::posfil(blocks::pqun1()(blocks::un1::kAuxStatement), "BUPD", label, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    services::zvbas1().tfilpb = label;
    UpdateArguments& a = run.updateArguments;
    a = UpdateArguments{};
    a.dataVersion = run.pass.dataVersion;
    a.updateCode = code;
    a.subinterval = pf(1);
    a.subintervals = pf(2);
    a.subintervalRuns = run.subintervalRuns;
    a.files = tables::hsinc5().numfl;
    a.continueSubinterval = run.continueSubinterval ? 1 : 0;
    a.calculation = pf(6);
    a.automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
    a.subintervalLength = run.fractions.length;
    a.rangeTestsPassed = 1;   // set again before the updates of every pass
    a.step = pf(3);
    a.steps = pf(4);
    a.passCount = run.pass.passCount;
    a.passes = run.pass.passes;
    a.noElementLabels = run.general.noElementLabels;
    a.firstCalculationFirstPass = run.pass.firstCalculationFirstPass;
    a.firstPassOfRun = run.pass.firstPassOfRun;
    a.laterPass = run.pass.laterPass;
    a.saveInitial = run.dataFiles.sui;
    for (const GroupDriver<UpdateArguments>& d : p.groups.updates) {
        d.run(a, err);
        run.continueSubinterval = a.continueSubinterval != 0;
        run.rangeTestsPassed = a.rangeTestsPassed != 0;
        if (calleeFailed(err, failure)) return Stage::errorExit;
        // A failed range test under automatic accuracy ends the pass: the
        // subinterval is redone, so the other updates would be wasted.
        if (!run.rangeTestsPassed) return Stage::endOfStep;
    }
    // 12: the test option that forces a redo after the last pass of one
    // calculation, once per run.
    auto& tests = run.failureTestsDone;
    if (run.options.csiflud && !tests.csiflud && blocks::pqrcw1().automaticAccuracy != 0 &&
        pf(1) == run.options.csifludKsint && pf(6) == run.options.csifludKmstsl && last) {
        if (!say("[CONTSI,RTSIOK set false after this KMSTSL (command line).]", failure, err)) return Stage::errorExit;
        run.continueSubinterval = false;
        run.rangeTestsPassed = false;
        tests.csiflud = true;
        return Stage::endOfStep;
    }
    // 13. Gragg's and the midpoint method keep the values on the Data Work file.
    if ((method == "gragg" || method == "midpt") && m1.pgdsim && !last) {
        results::DataWorkCall dw;
        dw.coefficientWorkUnit = blocks::pqun1()(10);
        dw.docbc = m1.docbc != 0;
        dw.slcUnit = blocks::pqslc1().unit;
        dw.subinterval = pf(1);
        dw.intervalWorkUnit = blocks::pqun1()(23);
        dw.dataWorkUnit = blocks::pqun1()(17);
        dw.echo = m1.echo1;
        results::pqwdwk(dw, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    return Stage::endOfStep;
}

// The end of a step.
Stage endOfStep(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool automatic = blocks::pqrcw1().automaticAccuracy != 0;
    // 1: an SLC file the run wrote only for its own use.
    auto& slc = blocks::pqslc1();
    if (m1.pgdsim && blocks::cplog1().keepIntermediate == 0 && pf(1) == 1 && run.pass.passCount == 1 &&
        pf(6) == pf(7) && blocks::mslave().ismaster == 0 && slc.open != 0 && blocks::pqslc2().noSlcWanted != 0 &&
        !automatic) {
        if (services::pqdebg()(kDebugKeepWorkFiles) == 0) {
            services::zviefn(0, slc.unit, " Deleted new SLC file", err);
            if (!err.isError()) services::clseq(slc.unit, "delete", err);
        } else {
            services::clseq(slc.unit, "keep", err);
        }
        if (calleeFailed(err, failure)) return Stage::errorExit;
        slc.open = 0;
    }
    // 2: the complementarity approximate run; a step redone more
    // gradually goes back to its backsolves.
    bool redo = false;
    if (!cpEndOfStep(run, redo, failure, err)) return Stage::errorExit;
    if (redo) return Stage::backsolves;
    // 3. The variables released, when memory sharing moves them out.
    if (blocks::pqmemwf().vcshm != 0) {
        if (!say("Calling SSDAVC in PQHSUD2", failure, err) || !hook(run.program->storage.releaseVariables, failure, err))
            return Stage::errorExit;
    }
    // 4. A master stops its servants for a redo.
    if (!masterStopsForRedo(run, failure, err)) return Stage::errorExit;
    // 5. The data files closed after the update.
    command::pqcdf('u', run.dataFiles.terminalRead, run.dataFiles.perStep, 1, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 6. The update's and the step's CPU and elapsed times.
    if (pf(11) != 0) {
        const float now = services::zvcpu();
        services::zvtog("t", 0, " [CPU for update is %r seconds.]", R"(\n [CPU for step %i is %r seconds.])", R"(\x)",
                        " ", " ", " ", run.pass.passCount, 0, now - run.updateStart.cpu, now - run.passStart.cpu, err);
        if (calleeFailed(err, failure) || !elapsedSince(" Elapsed time for update is:", run.updateStart, failure, err))
            return Stage::errorExit;
        const std::string lead = " Elapsed time for step " + std::to_string(run.pass.passCount) + " is:";
        if (!elapsedSince(lead, run.passStart, failure, err)) return Stage::errorExit;
    }
    // 7: the subinterval is redone after the end of the subinterval; a
    // servant leaves that to its master.
    if (auto to = servantRangeFailure(run, failure, err)) return *to;
    if (!run.rangeTestsPassed) {
        cpRangeFailure();
        return Stage::subintervalTail;
    }
    // 8: the end of the approximate run; the accurate run follows.
    if (cpApproximateRunDone(run)) {
        run.cp.approximateEnded = true;
        return Stage::subintervalTail;
    }
    // 9: Newton corrections.
    if (blocks::mslave().isslave == 0) {
        if (run.newtonMark == 'n') {
            if (run.newtonCorrections <= 0) return (internalFound("E-Expect NEWTCA > 0", failure, err), Stage::errorExit);
            run.newtonCorrections -= 1;
        }
        if (run.newtonCorrections > 0) {
            run.newtonMark = 'n';
            run.newtonThisPass = 0;
            services::zvtog("t", 0, R"(\n  ---> Beginning %t %i after %i Euler steps.)", R"(\x)", R"(\x)",
                            "Newton correction step number", " ", " ", run.newtonSteps + 1, pf(3), 0.0f, 0.0f, err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
            run.pass.passCount += 1;
            return Stage::newtonReentry;
        }
    }
    // 10. Updated values in range: on to the pass tail.
    if (run.continueSubinterval) return Stage::passTail;
    // 11. An updated value out of its range stops the run.
    services::zvto1(R"(\n Updated values of at least one coefficient are \n%s.)", "  not in the required range", 0, err);
    if (!err.isError())
        services::zvto1(R"(\n (See the earlier message(s) referring to %s.))", R"("test that updated value")", 0, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    return (found("E-Updated value out of range", failure, err), Stage::errorExit);
}

}  // namespace driver
