// The set-up of a pass: the post-simulation passes' set-up, the Solution
// file's top, the progress line, the statement selection and the per-pass
// switches.

#include "driver/mainrun.hpp"

#include <algorithm>

#include "blocks/closurelists.hpp"
#include "blocks/cpch1.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/fstpas.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "blocks/pqsin1.hpp"
#include "blocks/pqun1.hpp"
#include "command/methods.hpp"
#include "driver/cpruns.hpp"
#include "driver/reuseruns.hpp"
#include "driver/servantpasses.hpp"
#include "results/currentresults.hpp"
#include "results/simulationsetup.hpp"
#include "results/subtotalfiles.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "statements/selection.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using namespace services::switches;

// The pass of the post-simulation job under way: 1 to 3, 0 outside it.
std::int32_t postSimulationPass()
{
    const auto& ps = blocks::pqpostsim1();
    if (ps.word1 == 0) return 0;
    return ps.postsimPass1 != 0 ? 1 : ps.postsimStatements != 0 ? 2 : ps.postsimPass3 != 0 ? 3 : 0;
}

// The top of the Solution file, once the closure and the
// shocks of the run are known.
void solutionTop(MainRun& run, std::string_view action, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const auto& lists = blocks::closureListLengths();
    results::SimulationSetUp s;
    s.action = action;
    s.ssl = run.ssl;
    s.analysis = closureAnalysisMode();
    s.solutionUnit = blocks::pqun1()(12);
    s.exogenous = {whole(m1.excmp), lists.texlst, leading(m5.exlst, lists.texlst)};
    s.endogenous = {whole(m1.endcmp), lists.tndlst, leading(m5.endlst, lists.tndlst)};
    s.shocked = {whole(m1.shcomp), run.tshlst, leading(m5.shlst, run.tshlst)};
    s.shocks = leading(m5.shock, run.tshock);
    s.mmlist = std::max(1, m5.mmlist);
    s.mmcomp = std::max(1, m5.mmcomp);
    // The method as the user asked for it, kept at start-up: the
    // approximate complementarity run, which writes the top, runs one Euler
    // calculation in its place, and the accurate run extrapolates from the
    // XAC-retained components chosen here.
    s.method.method = services::trimmedView(blocks::cpch1().method);
    s.method.nmstsl = blocks::cpin1().calculations;
    s.method.steps = blocks::cpin1().steps;
    s.method.subintervals = blocks::pqpf1()(2);
    s.method.automaticAccuracy = blocks::cplog4().automaticAccuracy;
    s.fmrhsc = m1.fmrhsc != 0;
    s.tshock = &run.tshock;
    s.tshlst = &run.tshlst;
    results::pqssim(s, err);
}

namespace {

// The set-up of post-simulation passes 2 and 3: pass 2 rebuilds the
// variable arrays (memory sharing released them) and puts the results at
// each variable's start; pass 3 completes the Solution file's top with
// the sets and subsets of the post-simulation part.
[[nodiscard]] bool postSimulationSetUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    const std::int32_t job = postSimulationPass();
    if (job == 2 && tables::hsinc1().pgdsim) {
        if (blocks::pqmemwf().vcshm != 0 && !hook(run.program->storage.allocateVariables, failure, err)) return false;
        results::pqetsp(err);
        if (calleeFailed(err, failure)) return false;
    }
    if (job == 3) {
        solutionTop(run, "juststss", err);
        if (calleeFailed(err, failure)) return false;
    }
    return true;
}

// What a pass of the post-simulation job says it does.
[[nodiscard]] bool postSimulationMessage(Failure& failure, ErrMsg& err)
{
    switch (postSimulationPass()) {
    case 1:
        services::zvto2c(R"(\n [On this pass, do all reads and formulas, starting %t.)",
                         R"(\n  This finds the post-simulation values of all %t.]\n)", "from the updated data",
                         "Coefficients", err);
        break;
    case 2:
        services::zvto2c(R"(\n [On this pass, do all sets, subsets and mappings)",
                         R"(\n  defined in the PostSim part of the ZQD file.]\n)", " ", " ", err);
        break;
    case 3:
        services::zvto2c(R"(\n [On this pass, carry out all actions %t)", R"(\n  in the PostSim part of the ZQD file.]\n)",
                         "(reads, formulas, writes etc)", " ", err);
        break;
    default:
        break;
    }
    return !calleeFailed(err, failure);
}

// ---- The pass set-up ---------------------------------------------------

// The progress line of a pass of a simulating program: its number among
// the passes of the calculation, with Newton's method the Euler step, and
// with several subintervals the subinterval.
void passMessage(const MainRun& run, ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    if (pf(2) <= 1) {
        services::zvto2(R"(\n --->  Beginning pass number %i)", " of %i-pass calculation.", " ", " ",
                        run.pass.passCount, run.pass.passes, err);
        if (!err.isError() && run.newton)
            services::zvto1(" [This is actual Euler step number %i.]", " ", run.passNumber, err);
        return;
    }
    std::string number(128, ' ');
    std::int32_t length = 0;
    services::zvpitc(pf(1), number, length, err);
    if (err.isError()) return;
    services::zvto2(R"(\n --->  Beginning pass number %i)", " of %i-pass calculation, %s %t.", "subinterval",
                    services::trimmed(number), run.pass.passCount, run.pass.passes, err);
}

}  // namespace

// The statement selection of a pass: `firstPassFormulas` asks for every
// formula of the first pass, `updatedValues` for every formula of the
// extra pass.
void selectStatements(const MainRun& run, std::int32_t firstPassFormulas, std::int32_t updatedValues, Failure& failure,
                      ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    const auto& mt = tables::hsinc1();
    statements::PassSwitches sw;
    // Debug switch 14 carries out every read and formula on the passes that
    // compute coefficients; the preliminary pass keeps its own selection
    // (the selector refuses both at once as an internal error).
    sw.doAllReadsAndFormulas = services::pqdebg()(kDebugAllReadsAndFormulas) && blocks::pqprei().inPreliminaryPass == 0;
    sw.auxTableUnit = blocks::pqun1()(blocks::un1::kAuxTable);
    sw.rangeTestInitial = blocks::pqrcw2().initialValues;
    sw.step = pf(3);
    sw.solution = pf(6);
    sw.subinterval = pf(1);
    sw.writes = run.switches.writes;
    sw.displays = run.switches.displays;
    sw.assertions = run.switches.assertions;
    // DWS: writes (to the terminal: pqscrs leaves the others out on later
    // passes) and displays on every pass, not only the first.  A servant
    // has cleared the displays' copy and keeps the writes'.
    sw.allStepsWrites = run.general.displayAllSteps != 0 ? 1 : 0;
    sw.allStepsDisplays = run.general.displayAllStepsCopy != 0 ? 1 : 0;
    // A redone subinterval 1 starts from the data its first try started
    // from: its first pass does the reads and formulas again, but the
    // displays and writes of the first pass were done by the first try and
    // would only show the same values twice (a write to a file is left out
    // there in any case).  Under DWS every pass shows them.
    if (sw.step == 1 && sw.solution == 1 && sw.subinterval == 1 && run.subintervalRuns > 1) {
        if (sw.allStepsWrites == 0) sw.writes = 0;
        if (sw.allStepsDisplays == 0) sw.displays = 0;
    }
    sw.simulation = mt.pgdsim ? 1 : 0;
    sw.modelStatements = run.head.modelNumig;
    sw.modelDisplay = run.head.switchOn(1) ? 1 : 0;
    sw.modelWrite = run.head.switchOn(8) ? 1 : 0;
    sw.firstPassCoefficientFile = firstPassFormulas;
    sw.nucs = run.nucs;
    sw.updatedValues = updatedValues;
    if (simulatingKind(run)) {
        sw.equations = run.equations ? 1 : 0;
        sw.levels = run.dolevl;
    }
    statements::pqrftd(sw, err);
    (void)calleeFailed(err, failure);
}

namespace {

Stage passSwitches(MainRun& run, Failure& failure, ErrMsg& err);

// The data versions and the writes of a post-simulation pass: pass 1
// reads the updated data (column 3, each file's name there set to its
// final updated version) and neither writes nor displays; pass 2 reads
// the original data and still does not write; pass 3 writes and displays
// as the run asked.
void postSimulationVersions(MainRun& run)
{
    PassArguments& args = run.pass;
    const std::int32_t job = postSimulationPass();
    args.dataVersion = job == 1 ? 3 : 1;
    args.coefficientFile = job == 1 ? 0 : 1;
    if (job == 1) {
        auto& t = tables::hsinc5();
        const std::int32_t n = t.numfl;
        const std::int32_t column = 8 + (blocks::pqpf1()(2) - 1) % 2;
        const bool after = n + 1 <= t.mmnfl;
        const std::string following = after ? t.afn(n + 1, column) : std::string();
        for (std::int32_t i = 1; i <= n; ++i) {
            if (t.flsm(i) == 0) continue;
            const std::string type = services::trimmed(t.fltyp(i));
            if (type != "old" && type != "wuv") continue;
            if (t.flfm(i) == 'h')
                t.afn(i, 3) = t.fludst(i) == 'y' ? t.afn(i, 2) : t.afn(i, 1);
            else
                t.afn(i, 3) = following;
            t.afs(i, 3) = 'k';
        }
        if (after) {
            t.afn(n + 1, 3) = following;
            t.afs(n + 1, 3) = 'k';
        }
        run.switches.writes = 0;
        run.switches.displays = 0;
    } else if (job == 2) {
        run.switches.writes = 0;
    } else {
        run.switches.writes = run.postsim.savedWrites;
        run.switches.displays = run.postsim.savedDisplays;
    }
}

}  // namespace

Stage passSetUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    // 1-2. The post-simulation pass's set-up; the pass's own singularity and reallocation marks cleared.
    if (simulatingKind(run) && !postSimulationSetUp(run, failure, err)) return Stage::errorExit;
    // A singular matrix or a reallocation of the nonzero arrays is the
    // pass's own: a redo that found one must not count it again.
    blocks::nwnz()(4) = 0;
    blocks::pqsin1().singular = 0;
    blocks::pqprei().inPreliminaryPass = preliminary ? 1 : 0;
    args.passCount += 1;
    // The skips of a servant and a master's checks of its servants.
    if (simulatingKind(run))
        if (auto to = servantPassEntry(run, failure, err)) return *to;
    // 3. The preliminary pass's tables and coefficient arrays.
    if (preliminary) {
        if (pf(17) == 0) {
            tables::pqbpre(err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
        }
        for (auto* alloc : {&tables::allrcm, &tables::allicm, &tables::allrcmps, &tables::allicmps, &tables::allucm,
                            &tables::allcow, &tables::allssm}) {
            (*alloc)("p", 1, err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
        }
    }
    // 4.  The extrapolation and take-results passes say nothing here.
    if (preliminary) {
        services::zvto1(R"(\n --->  Beginning the preliminary %s)", "pass (aimed at sets and subsets).", 0, err);
    } else if (!mt.pgdsim) {
        services::zvto(R"(\n --->  Beginning the reads, formulas (etc).)", err);
    } else if (mt.isextp == 0 && pf(6) <= pf(7)) {
        passMessage(run, err);
    }
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 5. The pass's start stamped and its place in the run.
    if (!takeStamp(run.passStart, failure, err)) return Stage::errorExit;
    if (args.passCount == 1 && blocks::mslave().isslave == 0 && run.firstSolveReport) run.afterFirstSolve = run.passStart;
    const std::int32_t ksint = pf(1);
    const std::int32_t kmstsl = pf(6);
    args.laterPass = ksint > 1 || args.passCount > 1 ? 1 : 0;
    args.firstPassOfRun = args.passCount == 1 && kmstsl == 1 && ksint == 1 ? 1 : 0;
    blocks::fstpas().firstPass = args.firstPassOfRun;
    // 7. The integer value store emptied for the run; allocated in the preliminary pass.
    if (preliminary || args.firstPassOfRun != 0) tables::pqsmvl().tpsmvl = 0;
    if (preliminary) {
        tables::allSmvlst(std::max(1, run.head.numcs), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // A servant's preliminary pass and first pass take their own paths.
    if (simulatingKind(run))
        if (auto to = servantPassPaths(run, failure, err)) return *to;
    // The Newton treatment of this pass, asked at every pass set-up (never
    // at the re-entry of a correction step): the action letter, the
    // corrections that follow and the passes they add.
    if (simulatingKind(run) && run.equations) {
        command::NewtonPass np;
        np.extrapolationPass = mt.isextp;
        np.equations = 1;
        np.newton = run.newton ? 1 : 0;
        np.pass = args.passCount;
        np.method = services::trimmedView(mt.method);
        np.calculation = kmstsl;
        np.nmstsl = pf(7);
        np.preliminaryPass = preliminary ? 1 : 0;
        np.simulating = mt.pgdsim ? 1 : 0;
        command::pqnewt(np, run.newtonThisPass, run.newtonMark, run.newtonCorrections, args.passes, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    if (simulatingKind(run) && !postSimulationMessage(failure, err)) return Stage::errorExit;
    if (simulatingKind(run) && !cpPassMessages(run, failure, err)) return Stage::errorExit;
    return passSwitches(run, failure, err);
}

namespace {

// Whether this pass reports the Newton error terms (at the start, after
// each subinterval, at all stages), and the submatrices of "$del_Newton"
// done when it does or when Newton's method is used.  A model without the
// variable has nothing to set.
void newtonErrorSwitches(MainRun& run)
{
    if (run.delnewtl == 0) return;
    auto& m5 = tables::hsinc5();
    if (run.passNumber != 0 && m5.newterr.size() > 0) m5.newterr.fill(0.0f);
    const auto& pf = blocks::pqpf1();
    const auto& nr = blocks::newtrptlog();
    const bool firstOfCalculation1 = run.pass.passCount == 1 && pf(6) == 1;
    // Words 3 and 5 together: the post-simulation job's pass that measures
    // the Newton errors after the simulation.
    run.newtonReport = (nr(1) != 0 && firstOfCalculation1 && pf(1) == 1) ||
                       (nr(2) != 0 && firstOfCalculation1 && pf(1) > 1) || (nr(3) != 0 && nr(5) != 0) ||
                       nr(4) != 0;
    auto& m1 = tables::hsinc1();
    if (run.delnewti >= 1 && run.delnewti <= m1.smnd.size())
        m1.smnd(run.delnewti) = run.newtonReport || run.newton ? 'y' : 'n';
}

// The per-pass switches, from the Newton re-entry on: a correction step
// works them out again for its repeated pass body.
Stage passSwitches(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    const std::int32_t ksint = pf(1);
    const std::int32_t kmstsl = pf(6);
    if (simulatingKind(run)) newtonErrorSwitches(run);
    // 9. The pass's position for its switches.
    PassPosition at;
    at.simulates = mt.pgdsim;
    at.preliminary = preliminary;
    at.postSimulation = blocks::pqpostsim1().word1 != 0;
    at.servant = blocks::mslave().isslave != 0;
    at.passCounter = args.passCount;
    at.kmstsl = kmstsl;
    at.ksint = ksint;
    at.entryCount = run.subintervalRuns;
    if (simulatingKind(run))
        mt.kzc = keepZeroCoefficients(args.passCount, mt.kzc, run.screen.keepZerosStep1, run.screen.keepZerosLaterSteps);
    else
        mt.kzc = args.passCount <= 1 ? run.screen.keepZerosStep1 : run.screen.keepZerosLaterSteps;
    mt.echo1 = echoPass(at, run.echoAll);
    mt.fmrhsc = formRightHandSides(at, pf(17) != 0, run.files.saveEquations != 0, services::pqdebg()(kDebugNoRightHandSides) != 0);
    services::zvsefo(mt.echo1 ? 1 : 0);
    if (simulatingKind(run)) {
        // Subtotals cannot be formed from reused equations or with Newton
        // corrections: the run stops before any statement of the pass.
        if (tables::hsinc5().nsubto > 0) {
            if (pf(17) != 0) return (found("E-Subtotals and reusing old Eq file not compatible", failure, err), Stage::errorExit);
            if (run.newton) return (found("E-Subtotals and Newton's method not compatible", failure, err), Stage::errorExit);
        }
        // 15-16.2: the submatrices a complementarity pass needs.
        if (!cpPassSwitches(run, failure, err)) return Stage::errorExit;
        // The extrapolation pass and the pass that takes a single
        // calculation's results carry out no statements; the subtotals'
        // totals of the earlier subintervals move to the PNS work file
        // before the final pass adds this one's.
        const bool takeResults = pf(7) == 1 && kmstsl == 2;
        const auto& lg = blocks::pqlg1();
        if (!preliminary && (mt.isextp != 0 || takeResults) && lg(blocks::lg1::kPnsOpen) != 0 &&
            lg(blocks::lg1::kEnsOpen) != 0) {
            auto& m5 = tables::hsinc5();
            results::TotalsCopy copy;
            copy.ensUnit = blocks::pqun1()(29);
            copy.pnsUnit = blocks::pqun1()(28);
            copy.ensOpen = copy.pnsOpen = true;
            copy.tbcol = m5.tbcol;
            copy.nsubto = m5.nsubto;
            copy.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
            copy.subinterval = ksint;
            results::pqceps(copy, whole(m5.pndsol), err);
            if (calleeFailed(err, failure)) return Stage::errorExit;
        }
        if (!preliminary && (mt.isextp != 0 || takeResults)) {
            if (mt.isextp != 0 && !say(R"(\n ---> Beginning the extrapolation.)", failure, err)) return Stage::errorExit;
            return Stage::afterEquations;
        }
    }
    // 11. The version of the data the pass reads; its first-pass marks.
    args.dataVersion = readColumn(preliminary, args.passCount, ksint);
    args.firstCalculationFirstPass = args.passCount == 1 && kmstsl == 1 ? 1 : 0;
    args.coefficientFile = args.passCount == 1 && kmstsl == 1 && pf(17) == 0 ? 1 : 0;
    if (simulatingKind(run) && postSimulationPass() != 0) postSimulationVersions(run);
    // 12, 15. The echo of the pass's statements.
    services::zvseha(mt.echo1 ? "on" : "off", err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    mt.docbc = 1;
    // 16: which statements this pass carries out (a simulating program
    // chooses them with its reads and formulas).
    if (!simulatingKind(run) && (preliminary || args.firstPassOfRun != 0)) {
        selectStatements(run, args.coefficientFile, 0, failure, err);
        if (err.isError()) return Stage::errorExit;
    }
    return Stage::readsAndFormulas;
}

}  // namespace

// A Newton correction step repeats the pass body from its per-pass
// switches.
Stage newtonReentry(MainRun& run, Failure& failure, ErrMsg& err) { return passSwitches(run, failure, err); }

}  // namespace driver
