// The equations of a pass and their solve: the pass's shocks, the first
// nonzero allocation, the Solution file's top and the solve's outcomes.

#include "driver/mainrun.hpp"

#include <algorithm>

#include "blocks/closurelists.hpp"
#include "blocks/cpch1.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqstmnz.hpp"
#include "blocks/pqun1.hpp"
#include "closure/passshocks.hpp"
#include "driver/reuseruns.hpp"
#include "driver/servantpasses.hpp"
#include "harray/recordgroups.hpp"
#include "linear/organise.hpp"
#include "linear/pqmnz.hpp"
#include "results/coefficientwork.hpp"
#include "results/simulationsetup.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/memreport.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using namespace services::switches;

namespace {

bool firstAttemptFirstPass(const MainRun& run)
{
    const auto& pf = blocks::pqpf1();
    return run.pass.passCount == 1 && pf(6) == 1 && pf(1) == 1 && run.subintervalRuns == 1;
}

// The shocks of this pass: the pass's share of the total shocks and the
// columns' marks, with MSTSOL in memory around it.
void passShocks(MainRun& run, ErrMsg& err, bool ownCalculationOnly = false)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    mstsolBack(run.pass.firstPassOfRun == 0, err);
    if (err.isError()) return;
    closure::PassShockRequest rq;
    rq.swkUnit = blocks::pqun1()(11);
    rq.position.step = pf(3);
    rq.position.pass = run.pass.passCount;
    rq.position.steps = std::max(1, pf(4));
    rq.position.subinterval = pf(1);
    rq.position.subintervals = pf(2);
    rq.position.calculations = ownCalculationOnly ? 1 : pf(7);
    rq.position.calculationSteps = m5.mstsl;
    rq.position.calculation = pf(6);
    rq.accuracy.automatic = blocks::pqrcw1().automaticAccuracy != 0;
    rq.accuracy.done = run.fractions.done;
    rq.accuracy.length = run.fractions.length;
    rq.formShocks = m1.fmrhsc != 0;
    rq.newton = run.newtonMark;
    closure::PassShockTables t;
    t.rows = m1.totrow;
    t.columns = m1.totcol;
    t.variables.count = m1.numcvc;
    t.variables.names = whole(m1.cvcnam);
    t.variables.kinds = whole(m1.cvctp);
    t.variables.shocked = whole(m1.shcomp);
    t.ncp = whole(m1.cvcncp);
    t.exo = whole(m1.excmp);
    t.exList = leading(m5.exlst, blocks::closureListLengths().texlst);
    t.endo = whole(m1.endcmp);
    t.shList = leading(m5.shlst, run.tshlst);
    t.total = run.tshock;
    t.modelVariables = m1.numvc;
    t.status = whole(m1.vcstat);
    closure::PassShockArrays a;
    a.shock = whole(m5.shock);
    a.shenv = &m5.shenv;
    a.xshock = &m5.xshock;
    a.xshoc2 = &m5.xshoc2;
    a.xshoc3 = &m5.xshoc3;
    a.lhsmap = &m5.lhsmap;
    a.cumcol = &m5.cumcol;
    a.mstsol = &m5.mstsol;
    a.smnd = &m1.smnd;
    a.subtotals = m5.nsubto;
    a.subtotalUnit = blocks::pqun1()(27);
    a.subtotalCounts = whole(m1.sbcomp);
    a.subtotalList = whole(m5.sblist);
    closure::pqprs(rq, t, a, err);
    if (!err.isError()) mstsolOut(err);
}

// The first allocation of the nonzero arrays: a servant's on its pass 2,
// otherwise on the first pass of the run's first attempt.
[[nodiscard]] bool firstNonzeroAllocation(MainRun& run, Failure& failure, ErrMsg& err)
{
    const bool servant = blocks::mslave().isslave != 0;
    const bool due = servant ? run.pass.passCount == 2
                             : firstAttemptFirstPass(run) && blocks::cplog1().word1 == 0;
    if (!due) return true;
    if (services::pqdebg()(kDebugMemoryProbes) != 0) {
        float mb = 0.0f;
        services::zvhmem("before preliminary allocation of MMNZ,MMNZ1", mb, err);
        if (calleeFailed(err, failure)) return false;
    }
    const auto& st = blocks::pqstmnz();
    const std::array<std::int32_t, 3> startWith{st(1), st(2), st(3)};
    const std::array<std::int32_t, 3> sizes =
        firstNonzeroSizes(services::pqdebg()(kDebugTinyNonzeroStart) != 0, blocks::pqmemwf().nzshm != 0, startWith,
                          run.servants.tookOver ? &run.servants.masterNonzeros : nullptr);
    linear::allmnz2("p", sizes[0], sizes[1], sizes[2], err);
    tables::PqtmemInput tm;
    tm.subintervals = blocks::pqpf1()(2);
    tm.pgdsim = tables::hsinc1().pgdsim;
    tm.mmnz = sizes[0];
    tm.mmnz1 = sizes[1];
    tm.mmnz2 = sizes[2];
    tm.ma48 = usesMa48(run);
    // A failed allocation keeps its message through the memory report.
    tables::pqtmem(tm, err);
    return !calleeFailed(err, failure);
}

}  // namespace

// The equations of the pass.
Stage equations(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    // 2.2: a run that builds no equations ends after its reads and formulas.
    if (!run.equations) {
        run.normalEntry = NormalEntry::fromTotals;
        return Stage::normalEnd;
    }
    // 3. The echo off for the equations.
    services::zvseha("off", err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 4: the values at the start of a later subinterval.
    if (m1.pgdsim && run.pass.passCount == 1 && pf(1) > 1) {
        results::CoefficientMove mv;
        mv.act = 'w';
        mv.cfhtp = 'b';
        mv.unit = blocks::pqun1()(23);
        mv.subinterval = pf(1);
        mv.intervalWorkUnit = blocks::pqun1()(23);
        mv.echo = m1.echo1;
        results::pqrwcv(mv, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        blocks::pqlg1()(blocks::lg1::kIwkOpen) = 1;
    }
    // 5. A pass with equations needs equations.
    if (m1.numeq <= 0) return (internalFound("E-Should not get here", failure, err), Stage::errorExit);
    // 6. The first allocation of the nonzero arrays.
    if (!firstNonzeroAllocation(run, failure, err)) return Stage::errorExit;
    // 7. The pass's first attempt; the E2K file rewound.
    blocks::nwnz()(3) = 1;
    if (blocks::e2wk().wanted != 0) {
        services::zvrew(blocks::e2wk().unit, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 8. The shocks of this pass.
    if (m1.pgdsim || run.shocksPresent) {
        passShocks(run, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 9. The equations' start stamped; MSTSOL and the row store in memory.
    if (!takeStamp(run.equationsStart, failure, err)) return Stage::errorExit;
    mstsolBack(true, err);
    // The row store holds one submatrix row: at most the components of the
    // largest variable (the memory sizing's MMCOMP).  Its size of the last
    // pass is no guide: the pass shrank it to one entry.
    if (!err.isError()) tables::allmco1(std::max(1, tables::hsinc5().mmcomp), err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 10. A closure analysis needs no submatrices.
    if (skipSubmatricesForClosureAnalysis(err)) return calleeFailed(err, failure) ? Stage::errorExit : Stage::afterEquations;
    // 11. The submatrices of the equations from the Auxiliary Statement file.
    linear::pqmnz().eqnz = 0;
    std::string label(4, ' ');
    harray::posfil(blocks::pqun1()(blocks::un1::kAuxStatement), "BEQS", label, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    services::zvbas1().tfilpb = label;
    EquationArguments& a = run.equationArguments;
    a = EquationArguments{};
    a.dataVersion = run.pass.dataVersion;
    a.writeColumn = run.pass.coefficientFile;
    a.subinterval = pf(1);
    a.subintervals = pf(2);
    a.subintervalRuns = run.subintervalRuns;
    a.files = tables::hsinc5().numfl;
    a.step = pf(3);
    a.passCount = run.pass.passCount;
    a.calculations = pf(7);
    a.equations = run.equations ? 1 : 0;
    a.ndewk = run.head.switchOn(9) ? 1 : 0;
    a.firstCalculationFirstPass = run.pass.firstCalculationFirstPass;
    a.firstPassOfRun = run.pass.firstPassOfRun;
    a.laterPass = run.pass.laterPass;
    a.saveInitial = run.dataFiles.sui;
    for (const GroupDriver<EquationArguments>& d : p.groups.equations) {
        d.run(a, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    if (pf(11) != 0) {
        const float now = services::zvcpu();
        if (!cpuLine("[CPU for equations is %r seconds.]", now - run.equationsStart.cpu, failure, err) ||
            !elapsedSince("Elapsed time for equations is:", run.equationsStart, failure, err))
            return Stage::errorExit;
        services::zvto2r("[CPU for formulas and %s is %r seconds.]", R"(\x)", "equations", " ", now - run.readsStart.cpu,
                         0.0f, err);
        if (calleeFailed(err, failure) ||
            !elapsedSince("Elapsed time for formulas and equations is:", run.readsStart, failure, err))
            return Stage::errorExit;
    }
    tables::allmco1(1, err);
    if (!err.isError()) mstsolOut(err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    return Stage::afterEquations;
}

namespace {

// A structurally singular left-hand side solved with modified equations on
// the first pass of the run: the rest of the run is this one-pass
// calculation and the pass that takes its results, in one subinterval
// (the start fraction stays at 1.0), without extrapolation,
// complementarities or Newton's method.  The end of the run reports it.
void singlePassRest(MainRun& run)
{
    auto& pf = blocks::pqpf1();
    run.pass.passes = 1;
    pf(5) = 1;
    pf(7) = 1;
    auto& steps = tables::hsinc5().mstsl;
    steps[1] = 0;
    steps[2] = 0;
    run.multiStepBound = 2;
    run.extrapolate = false;
    run.fractions.done = 1.0;
    blocks::cplog1().word1 = 0;
    blocks::cplog1().keepIntermediate = 0;
    run.newton = false;
}

// The solve failed.  A singular matrix after the first step under
// automatic accuracy is not an error: the subinterval is redone shorter,
// with the coefficients that memory sharing took away brought back and
// MSTSOL moved out as after a successful solve.  Every other failure
// stops the run with the solver's message.
Stage solveFailed(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (singularRedo(run, err)) {
        if (!err.isError()) mstsolOut(err);
        return calleeFailed(err, failure) ? Stage::errorExit : Stage::endOfStep;
    }
    // The complementarity states reported after a singular approximate
    // run belong to the complementarity runs.
    (void)calleeFailed(err, failure);
    return Stage::errorExit;
}

}  // namespace

// The solve of the pass.
Stage afterEquations(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool final = finalPass();
    const bool postSimulation = blocks::pqpostsim1().word1 != 0;
    // 12. The solve's start stamped.
    if (!takeStamp(run.solveStart, failure, err)) return Stage::errorExit;
    // 13. Memory shared before the solve.
    if (!final && !postSimulation) {
        shareBeforeSolve(run, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 14. The Solution file's top, on the run's first pass.
    if (m1.pgdsim && firstAttemptFirstPass(run) && blocks::nwnz()(3) == 1) {
        solutionTop(run, run.dopostsim != 0 ? "notstss" : "all", err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        if (pf(13) != 0 || services::trimmed(m1.method) == "path") {
            // The top is all the Solution file of a "path" run holds: it
            // is kept as complete.
            if (pf(13) == 0) blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
            run.normalEntry = NormalEntry::fromTotals;
            return Stage::normalEnd;
        }
    }
    // 15. The solve of the equations.
    if (!final) {
        mstsolBack(true, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        linear::PqeqbInput in;
        in.use48 = usesMa48(run);
        in.scaleq = run.accuracy.scale != 0;
        in.spare = run.ssl;
        in.pass = run.pass.passCount;
        in.npass = run.pass.passes;
        in.subtry = run.subintervalRuns;
        in.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
        in.fracdone = run.fractions.done;
        in.sublen = run.fractions.length;
        in.redosub = run.redoReuse;
        in.ewkrhs = run.redoRewind;
        // The Equations file holds one matrix, that of the run's first
        // pass: the accurate run of a model with complementarities starts
        // its first pass again after the approximate run wrote it.
        in.svef = run.files.saveEquations != 0 && blocks::pqlg1()(blocks::lg1::kEquationsComplete) == 0;
        in.newtonMethod = run.newton;
        in.newtan = run.newtonMark;
        in.newtcount = run.newtonSteps;
        in.delnewt = run.newtonReport;
        in.mainSwitch = blocks::cplog1().word1 != 0;
        // The accurate run's first pass finds the levels information written.
        in.complementarityMap = run.cp.twoRuns;
        in.transpose = transposesLhs(run);
        in.likeServ1 = run.options.likeserv1;
        in.likeServ2 = run.options.likeserv2;
        in.keepAdding = run.general.pivotsKeepAdding;
        in.modify = run.general.pivotsModify;
        in.shlst = leading(tables::hsinc5().shlst, run.tshlst);
        in.tshock = run.tshock;
        // The solver's memory of the last pass (the size of its solution,
        // the nonzeros of the first LU decomposition) goes on from pass to
        // pass, so its nonconvergence warning compares consecutive passes;
        // a servant's starts from its master's first solve.
        in.prevsum = run.servants.cumcolSum;
        in.lhsnzpiv1 = run.servants.lhsNonzeros1;
        linear::pqeqb(in, err);
        run.newtonSteps = in.newtcount;
        run.accuracy.scale = in.scaleq ? 1 : 0;   // an LU file in use may have chosen
        run.servants.cumcolSum = in.prevsum;
        run.servants.lhsNonzeros1 = in.lhsnzpiv1;
        // 17. A failed solve.
        if (err.isError()) return solveFailed(run, failure, err);
        // 16. A structurally singular system solved on the first pass: the rest of the run is this one pass.
        if (blocks::orsng()(1) != 0 && firstAttemptFirstPass(run)) singlePassRest(run);
        // 18: post-simulation pass 1 solves only to measure the Newton
        // errors; it ends as it would have after its coefficient files.
        if (postSimulationPass() == 1 && blocks::newtrptlog()(5) != 0)
            return run.postsim.pass2 ? Stage::passTail : Stage::postSimulationJob;
        // The extra pass of debug switch 161 ends so too.
        if (run.extraPassOn && blocks::newtrptlog()(5) != 0) {
            blocks::newtrptlog()(5) = 0;
            return Stage::multiStepTail;
        }
        mstsolOut(err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        if (blocks::nwnz()(4) != 0)
            return (internalFound("E-NWALNZ should never be set now", failure, err), Stage::errorExit);
    }
    // 19. A run without a simulation, or stopped after the closure, ends from the totals.
    if (!m1.pgdsim || pf(13) != 0) {
        run.normalEntry = NormalEntry::fromTotals;
        return Stage::normalEnd;
    }
    if (final) return Stage::backsolves;
    if (pf(11) != 0 &&
        (!cpuLine("[CPU for simulation is %r seconds.]", services::zvcpu() - run.solveStart.cpu, failure, err) ||
         !elapsedSince("Elapsed time for simulation is:", run.solveStart, failure, err)))
        return Stage::errorExit;
    // 19.4, 19.5.
    restoreAfterSolve(run, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    return Stage::backsolves;
}

// The shocks of a servant's first pass, laid out as the first pass of an
// ordinary run lays them out (its right-hand sides formed).
void passShocksOfServant(MainRun& run, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    const auto formed = m1.fmrhsc;
    m1.fmrhsc = 1;
    // A servant on calculation 1 lays out its own shocks only: the other
    // calculations' first passes are not its work, and laying them out
    // would leave their share, not its own, in the pass's shocks.
    passShocks(run, err, blocks::pqpf1()(6) == 1);
    m1.fmrhsc = formed;
}

}  // namespace driver
