#include "driver/cpruns.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "blocks/cpch1.hpp"
#include "blocks/cpdbl1.hpp"
#include "blocks/cpdbl2.hpp"
#include "blocks/cpdbl3.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog3.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/cplog9.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqsubt1.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/mslave.hpp"
#include "multistep/complementarity.hpp"
#include "multistep/complementarityruns.hpp"
#include "multistep/extrapolationpass.hpp"
#include "multistep/statechecks.hpp"
#include "results/levels.hpp"
#include "services/debugswitches.hpp"
#include "services/fileclose.hpp"
#include "sets/memsharing.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using namespace services::switches;

using services::ErrMsg;

namespace {

using services::whole;

// A read-only span of a whole array.
template <class T>
std::span<const T> cwhole(const services::FArray<T>& a)
{
    return services::whole(a);
}

[[nodiscard]] bool failed(const ErrMsg& err, Failure& failure)
{
    if (!err.isError()) return false;
    failure = Failure::callee;
    return true;
}

[[nodiscard]] bool internal(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::internal;
    return false;
}

// The run settings the approximate and the accurate run change, from
// their owners and back.
multistep::CpRunSettings runSettings(const MainRun& run)
{
    multistep::CpRunSettings s;
    s.method = tables::hsinc1().method;
    s.calculations = blocks::pqpf1()(7);
    s.steps = tables::hsinc5().mstsl;
    s.loopCount = run.multiStepBound;
    s.extrapolation = run.extrapolate ? 1 : 0;
    s.automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
    s.equationsWithoutSimulation = run.switches.equationsWithoutSimulation;
    s.writes = run.switches.writes;
    s.displays = run.switches.displays;
    return s;
}

void takeSettings(MainRun& run, const multistep::CpRunSettings& s)
{
    services::assign(tables::hsinc1().method, s.method);
    blocks::pqpf1()(7) = s.calculations;
    tables::hsinc5().mstsl = s.steps;
    run.multiStepBound = s.loopCount;
    run.extrapolate = s.extrapolation != 0;
    blocks::pqrcw1().automaticAccuracy = s.automaticAccuracy;
    run.switches.equationsWithoutSimulation = s.equationsWithoutSimulation;
    run.switches.writes = s.writes;
    run.switches.displays = s.displays;
}

multistep::CpprRequest preparation(const MainRun& run, std::string_view which)
{
    multistep::CpprRequest rq;
    rq.which = which;
    rq.stepsApproxRun = run.general.complApproxEulerSteps;
    rq.noAccurateRun = blocks::cplog7().noAccurateRun != 0;
    rq.dwsCopy = run.screen.displayAllStepsB != 0;
    rq.dws = run.screen.displayAllStepsA != 0;
    rq.levelsResults = run.dolevl != 0;
    rq.oldEquationsFile = blocks::pqpf1()(17) != 0;
    rq.starts = run.cp.starts;
    return rq;
}

// The closure and shock lists the complementarity routines rebuild.
multistep::ClosureLists closureLists(MainRun& run)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const auto& lengths = blocks::closureListLengths();
    multistep::ClosureLists l;
    l.excmp = whole(m1.excmp);
    l.endcmp = whole(m1.endcmp);
    l.shcomp = whole(m1.shcomp);
    l.exlst = whole(m5.exlst);
    l.endlst = whole(m5.endlst);
    l.shlst = whole(m5.shlst);
    l.texlst = lengths.texlst;
    l.tndlst = lengths.tndlst;
    l.tshlst = run.tshlst;
    return l;
}

void keepLists(MainRun& run, const multistep::ClosureLists& l)
{
    auto& lengths = blocks::closureListLengths();
    lengths.texlst = l.texlst;
    lengths.tndlst = l.tndlst;
    run.tshlst = l.tshlst;
}

// The coefficient memories one state check copies into: at least the
// size pqcpms works out ("?" keeps larger ones).
[[nodiscard]] bool checkMemory(Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    multistep::CoefficientSizes c;
    c.numst = m5.numst;
    c.ssz = whole(m5.ssz);
    c.numcs = m1.numcs;
    c.csnind = whole(m1.csnind);
    c.csstn = whole(m1.csstn);
    c.numvc = m1.numvc;
    std::int32_t size = 1;
    multistep::pqcpms(size, c, err);
    if (failed(err, failure)) return false;
    tables::allrcm("?", size, err);
    if (!err.isError()) tables::allucm("?", size, err);
    return !failed(err, failure);
}

// One state check of all complementarities; the subinterval's
// complementarity-OK switch takes what it says.
[[nodiscard]] bool stateCheck(MainRun& run, std::string_view action, std::span<const float> before,
                              std::span<const float> after, Failure& failure, ErrMsg& err)
{
    if (!checkMemory(failure, err)) return false;
    auto& m5 = tables::hsinc5();
    const auto& pf = blocks::pqpf1();
    multistep::ClosureLists lists = closureLists(run);
    std::int32_t ok = run.stateCheck ? 1 : 0;
    multistep::StateCheckRequest rq;
    rq.action = action;
    rq.step = action == "end-step" ? run.passNumber : 0;
    if (rq.step == 1) {
        // A later try of the subinterval whose start was checked: the
        // rejected try's warnings on these states stand, once.
        rq.startStatesWarned =
            pf(1) == run.cp.startStatesSubinterval && run.subintervalRuns != run.cp.startStatesAttempt;
        if (!rq.startStatesWarned) {
            run.cp.startStatesSubinterval = pf(1);
            run.cp.startStatesAttempt = run.subintervalRuns;
        }
    }
    rq.subinterval = pf(1);
    rq.subintervals = pf(2);
    rq.approxRun = run.cp.twoRuns;
    rq.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
    rq.complementarityOk = &ok;
    rq.approximateChoice = run.general.complDoApproxRun != 0 && blocks::mslave().isslave == 0;
    rq.slcFile = blocks::pqslc1().open != 0;
    rq.swkUnit = blocks::pqun1()(11);
    rq.lists = &lists;
    rq.shock = &m5.shock;
    rq.mmshk = &m5.mmshk;
    rq.tshock = &run.tshock;
    rq.mmcomp = m5.mmcomp;
    rq.levelsBefore = before;
    rq.levelsAfter = after;
    multistep::pqcpsc(rq, err);
    keepLists(run, lists);
    run.stateCheck = ok != 0;
    // A warning of the state checks lets the run go on.
    if (err.isError()) return !failed(err, failure);
    if (err.isWarning()) err.clear();
    return true;
}

// The debug views of the approximate solution in MSTSOL (brought back
// for them): its cumulative column and first subtotal printed under
// their titles (debug switches 131 and 132), and the check that the two
// agree (133: the approximate solution as the only subtotal).
[[nodiscard]] bool solutionViews(bool print, std::string_view cumulativeTitle, std::string_view subtotalTitle,
                                 bool compare, Failure& failure, ErrMsg& err)
{
    if (!print && !compare) return true;
    auto& m5 = tables::hsinc5();
    const bool debug = services::pqdebg()(kDebugSolutionStoreReport) != 0;
    std::int32_t count = m5.tbcol;
    sets::pqarmstsol(true, count, debug, err);
    if (failed(err, failure)) return false;
    const std::span<const float> mstsol = cwhole(m5.mstsol);
    const std::int32_t rows = static_cast<std::int32_t>(m5.mstsol.extent(1));
    const std::int32_t length = static_cast<std::int32_t>(mstsol.size());
    const bool subtotal = m5.nsubto > 0 && rows >= m5.tbcol && static_cast<std::int64_t>(2) * rows <= length;
    if (print) {
        services::zvto(cumulativeTitle, err);
        if (!err.isError()) services::zvtoar("t", 0, length, mstsol, 1, m5.tbcol, 1, err);
        if (!err.isError() && subtotal) services::zvto(subtotalTitle, err);
        if (!err.isError() && subtotal) services::zvtoar("t", 0, length, mstsol, rows + 1, m5.tbcol, 1, err);
        if (failed(err, failure)) return false;
    }
    bool differ = false;
    if (compare && subtotal) {
        for (std::int32_t k = 0; k < m5.tbcol; ++k) {
            if (mstsol[static_cast<std::size_t>(k)] == mstsol[static_cast<std::size_t>(rows + k)]) continue;
            services::zvto1("Cum and subtotal 1 differ in position %i.", " ", k + 1, err);
            if (failed(err, failure)) return false;
            differ = true;
        }
    }
    sets::pqwdmstsol(m5.tbcol, debug, err);
    if (failed(err, failure)) return false;
    if (differ) {
        err.set("E-cum and subtotal 1 different");
        failure = Failure::found;
        return false;
    }
    return true;
}

}  // namespace

bool cpApproximateRun() { return blocks::cplog1().keepIntermediate != 0; }
bool cpAccurateRun() { return blocks::cplog1().word1 != 0; }

void cpSettle(MainRun& run)
{
    run.complementarities = tables::hscomp().numcp > 0;
    run.cp.twoRuns = run.complementarities && tables::hsinc1().pgdsim && run.approxRun &&
                     run.general.complDoApproxRun != 0;
    // What the accurate run takes back after the approximate run's one
    // Euler calculation.
    auto& user = blocks::cpin1();
    user.calculations = blocks::pqpf1()(7);
    user.steps = tables::hsinc5().mstsl;
}

bool cpSubintervalEntry(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!run.cp.twoRuns || blocks::pqpostsim1().word1 != 0) return true;
    // A servant does one calculation of its master's accurate run, which
    // its master starts it in.  The approximate run is the master's alone:
    // what it found (the closure and the shocks the states call for) the
    // servant reads from its Shock Work file, and a run of its own would
    // leave it with the approximate run's single calculation, never its
    // own.  Its complementarity switch goes on at its servant start.
    if (blocks::mslave().isslave != 0) return true;
    auto& c1 = blocks::cplog1();
    auto& lg = blocks::pqlg1();
    if (!run.cp.filesSaved) {
        run.cp.subtotalFiles = {lg(blocks::lg1::kPnsOpen), lg(blocks::lg1::kEnsOpen)};
        run.cp.filesSaved = true;
    }
    if (c1.keepIntermediate != 0) {
        c1.keepIntermediate = 0;
        c1.word1 = 1;
    } else {
        // A later entry puts back the user's closure and shocks that the
        // accurate run of the last one replaced.
        if (run.subintervalRuns > 1) {
            auto& m1 = tables::hsinc1();
            auto& m5 = tables::hsinc5();
            multistep::ClosureLists lists = closureLists(run);
            multistep::pqcpep(cwhole(m5.cpxnap), cwhole(m5.cpshap), m1.numcvc, cwhole(m1.cvcncp), lists, err);
            if (failed(err, failure)) return false;
            keepLists(run, lists);
            // The user's shocks are read again from "SHOC": as many as
            // the shocked components the codes give back.
            std::int32_t shocks = 0;
            for (std::int32_t v = 1; v <= m1.numcvc; ++v) shocks += m1.shcomp(v);
            run.tshock = shocks;
        }
        run.cp.starts += 1;
        multistep::CpRunSettings s = runSettings(run);
        multistep::pqcppr(preparation(run, "approx"), s, err);
        if (failed(err, failure)) return false;
        takeSettings(run, s);
        c1.keepIntermediate = 1;
        c1.word1 = 0;
        auto& c2 = blocks::cplog2();
        if (services::pqdebg()(kDebugFixedApproxSteps) == 0) {
            c2.varyingSteps = 1;
            blocks::cpdbl2().doneBefore = 0.0;
            blocks::cpdbl2().doneAtEnd = 0.0;
        } else {
            c2.varyingSteps = 0;
        }
    }
    // The subtotals are worked out in one of the two runs only.
    const bool inForce = (c1.keepIntermediate != 0) == (blocks::cplog8().subtotalsOnApproxRun != 0);
    auto& m5 = tables::hsinc5();
    if (inForce) {
        m5.nsubto = blocks::pqsubt1().subtotals;
        if (m5.nsubto > 0) {
            lg(blocks::lg1::kPnsOpen) = run.cp.subtotalFiles[0];
            lg(blocks::lg1::kEnsOpen) = run.cp.subtotalFiles[1];
        }
    } else {
        m5.nsubto = 0;
        lg(blocks::lg1::kPnsOpen) = 0;
        lg(blocks::lg1::kEnsOpen) = 0;
    }
    return true;
}

void cpCalculationFractions(const MainRun& run, bool preliminaryFirst)
{
    if (blocks::cplog2().varyingSteps == 0) return;
    auto& d2 = blocks::cpdbl2();
    d2.stepLength = 1.0 / std::max(1, blocks::pqpf1()(4));
    if (cpApproximateRun() && blocks::pqpf1()(6) == 1 && run.subintervalRuns == 1 && preliminaryFirst &&
        d2.doneAtEnd == 0.0)
        d2.doneAtEnd = d2.stepLength;
    blocks::cpdbl3().previousStep = d2.stepLength;
}

bool cpPassMessages(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& c9 = blocks::cplog9();
    if (run.pass.passCount > 1) c9.stateChangedSolve = c9.stateChanged;
    c9.stateChanged = 0;
    if (blocks::cplog2().varyingSteps == 0 || blocks::pqpostsim1().word1 != 0 || run.pass.passCount <= 1) return true;
    const auto& d2 = blocks::cpdbl2();
    services::zvtog("t", 0, R"(\n Have completed %r of the approximate run so far.)",
                    R"(\n If do not redo this next step, will have done)", R"(\n  %r by the end of this next step.)", " ",
                    " ", " ", 0, 0, static_cast<float>(d2.doneBefore), static_cast<float>(d2.doneAtEnd), err);
    if (failed(err, failure)) return false;
    auto& pf = blocks::pqpf1();
    if (cpApproximateRun() && d2.doneAtEnd == 1.0 && run.pass.passCount < pf(5)) {
        services::zvtog("t", 0, R"(\n  [Reducing number of steps from %i to %i.]\n)", R"(\x)", R"(\x)", " ", " ",
                        " ", pf(5), run.pass.passCount, 0.0f, 0.0f, err);
        if (failed(err, failure)) return false;
        pf(5) = run.pass.passCount;
        run.pass.passes = pf(5);
    }
    return true;
}

bool cpPassSwitches(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!run.complementarities) return true;
    const auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool firstOfRun = run.pass.firstPassOfRun != 0;
    if (run.pass.passCount == 1 && pf(6) == 1 &&
        (!firstOfRun || (cpAccurateRun() && blocks::cplog7().noAccurateRun == 0))) {
        // Only the submatrices of condensed variables that the closure
        // leaves endogenous somewhere or shocks are needed.
        std::int32_t condensed = 0;
        for (std::int32_t v = 1; v <= m1.numvc; ++v) {
            bool needed = false;
            if (m1.vcstat(v) == 'c') {
                ++condensed;
                needed = condensed <= m1.endcmp.size() && (m1.endcmp(condensed) > 0 || m1.shcomp(condensed) > 0);
            }
            m1.smnd(v) = needed ? 'y' : 'n';
        }
        run.selectionReusable = false;
    }
    const std::int32_t subtotals = blocks::pqsubt1().subtotals;
    if (blocks::cplog8().subtotalsOnApproxRun != 0 && subtotals > 0 && cpApproximateRun() &&
        tables::hsinc5().nsubto != subtotals)
        return internal("E-Expect NSUBTO=NSUBTOAC here", failure, err);
    return true;
}

bool cpEndOfStep(MainRun& run, bool& redo, Failure& failure, ErrMsg& err)
{
    redo = false;
    if (!cpApproximateRun()) return true;
    if (!solutionViews(services::pqdebg()(kDebugViewAfterStep) != 0, "Cumulative solution, after this step.",
                       "Subtotal number 1, after this step.", services::pqdebg()(kDebugViewSubtotalAfterStep) != 0, failure, err))
        return false;
    if (!stateCheck(run, "end-step", {}, {}, failure, err)) return false;
    if (blocks::cplog2().varyingSteps == 0) return true;
    multistep::CprsRequest rq;
    rq.noAccurateRun = blocks::cplog7().noAccurateRun != 0;
    rq.equationsWritten = &run.files.saveEquations;
    rq.standardLength = 1.0 / std::max(1, blocks::pqpf1()(4));
    rq.minFraction = run.general.complRedoMinFraction > 0.0f ? run.general.complRedoMinFraction : 0.005f;
    multistep::pqcprs(rq, err);
    if (failed(err, failure)) return false;
    redo = blocks::cplog2().word1 != 0;
    run.cp.redoStep = redo;
    return true;
}

void cpRangeFailure()
{
    if (!cpApproximateRun()) return;
    blocks::pqrcw1().automaticAccuracy = blocks::cplog4().automaticAccuracy;
    blocks::cplog1().keepIntermediate = 0;
}

bool cpApproximateRunDone(const MainRun& run)
{
    if (!cpApproximateRun() || blocks::cplog7().noAccurateRun != 0) return false;
    if (blocks::cplog2().varyingSteps != 0) return blocks::cpdbl2().doneBefore == 1.0;
    return run.passNumber == blocks::pqpf1()(5);
}

bool cpFractionPasses(MainRun& run, bool& another)
{
    if (!cpApproximateRun() || blocks::cplog2().varyingSteps == 0) return false;
    auto& pf = blocks::pqpf1();
    pf(5) = std::max(pf(5), pf(3) + 1);
    run.pass.passes = pf(5);
    another = blocks::cpdbl2().doneBefore < 1.0;
    return true;
}

bool cpEndOfAccurateRun(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!cpAccurateRun()) return true;
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const results::LevelsVariables table{cwhole(m1.ncp), cwhole(m1.vcstat), cwhole(m1.vclev), cwhole(m1.vclevc)};
    // ENDSOL is accumulated over every subinterval done so far: the levels
    // at this subinterval's end are the simulation's first levels moved by
    // it (from this subinterval's own start they were counted twice, and
    // every subinterval after the first was warned of states it had met).
    results::pqfnlv(1, "post", table, cwhole(m1.bvctp), cwhole(m5.endsol), cwhole(m5.prelev), whole(m5.pstlvi), err);
    if (failed(err, failure)) return false;
    return stateCheck(run, "end-subint", cwhole(m5.prelvi), cwhole(m5.pstlvi), failure, err);
}

bool cpStartAccurateRun(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    // The subtotals the approximate run kept become the run's: each
    // subtotal column's single solution accumulated in place, for the
    // accurate run's final pass to write beside its cumulative results.
    const std::int32_t subtotals = blocks::pqsubt1().subtotals;
    if (subtotals > 0 && blocks::cplog8().subtotalsOnApproxRun != 0) {
        if (m1.isextp != 0) return internal("E-Do not expect ISEXPT to be true", failure, err);
        const bool debug = services::pqdebg()(kDebugSolutionStoreReport) != 0;
        std::int32_t count = m5.tbcol;
        sets::pqarmstsol(true, count, debug, err);
        if (failed(err, failure)) return false;
        if (blocks::pqlg1()(blocks::lg1::kPnsOpen) != 0) {
            services::zvrew(blocks::pqun1()(28), err);
            if (failed(err, failure)) return false;
        }
        for (std::int32_t k = 2; k <= subtotals + 1; ++k) {
            multistep::PassColumn pc;
            pc.column = k;
            pc.subtotalsOnly = true;
            multistep::pqpext(pc, run.mainCodes, run.mainFigures, err);
            if (failed(err, failure)) return false;
        }
        sets::pqwdmstsol(m5.tbcol, debug, err);
        if (failed(err, failure)) return false;
    }
    multistep::pqcpsi(blocks::pqun1()(11), m1.numcvc, cwhole(m1.shcomp), cwhole(m1.cvctp), whole(m5.shock), run.tshock, run.fractions.done,
                      run.fractions.length, err);
    if (failed(err, failure)) return false;
    multistep::CpRunSettings s = runSettings(run);
    multistep::pqcppr(preparation(run, "accurate"), s, err);
    if (failed(err, failure)) return false;
    takeSettings(run, s);
    blocks::cplog2().varyingSteps = 0;
    if (!stateCheck(run, "acc", cwhole(m5.prelvi), cwhole(m5.pstlvi), failure, err)) return false;
    // The accurate run's closure differs: every submatrix is built again.
    for (std::int32_t v = 1; v <= m1.numvc; ++v) m1.smnd(v) = 'y';
    if (blocks::cplog8().subtotalsOnApproxRun != 0 &&
        !solutionViews(services::pqdebg()(kDebugViewAfterApproxRun) != 0, "Cumulative solution, after approx run.",
                       "Subtotal number 1, after approx run.", false, failure, err))
        return false;
    // Subtotals of the accurate run itself: asked for again, for its
    // closure and shocks.
    if (blocks::cplog8().subtotalsOnApproxRun == 0) {
        m5.nsubto = subtotals;
        if (subtotals > 0 && !readSubtotals(run, run.subintervalRuns > 1, failure, err)) return false;
    }
    pf(1) -= 1;
    run.subintervalRuns -= 1;
    run.cp.approximateEnded = false;
    return true;
}

bool cpFinalPassSubtotals(MainRun& run, bool& taken, Failure& failure, ErrMsg& err)
{
    taken = cpAccurateRun() && blocks::cplog8().subtotalsOnApproxRun != 0;
    if (!taken) return true;
    auto& m5 = tables::hsinc5();
    m5.nsubto = blocks::pqsubt1().subtotals;
    if (m5.nsubto <= 0) return true;
    auto& lg = blocks::pqlg1();
    lg(blocks::lg1::kPnsOpen) = run.cp.subtotalFiles[0];
    lg(blocks::lg1::kEnsOpen) = run.cp.subtotalFiles[1];
    if (lg(blocks::lg1::kEnsOpen) == 0) return internal("E-Expect ENSOP true here", failure, err);
    return true;
}

bool cpFinalCheck(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (tables::hscomp().numcp <= 0) return true;
    auto& m5 = tables::hsinc5();
    return stateCheck(run, "end", cwhole(m5.prelev), cwhole(m5.pstlev), failure, err);
}

}  // namespace driver
