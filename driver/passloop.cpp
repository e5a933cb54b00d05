// The run loops' machine: the stage table that runStages walks, and the
// heads of the loops (subinterval, multi-step calculation, pass).

#include "driver/mainrun.hpp"

#include "blocks/cplog1.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw1.hpp"
#include "driver/cpruns.hpp"
#include "driver/servantpasses.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace driver {

using namespace services::switches;

namespace {

// The position words of one stage's entry.
Transition positionAt(const MainRun& run, Stage stage)
{
    const auto& pf = blocks::pqpf1();
    Transition t;
    t.stage = stage;
    t.ksint = pf(1);
    t.kmstsl = pf(6);
    t.passNumber = run.passNumber;
    t.passCounter = run.pass.passCount;
    t.isextp = tables::hsinc1().isextp;
    t.entryCount = run.subintervalRuns;
    return t;
}

// ---- Subintervals and calculations -------------------------------------

Stage subintervalHead(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    pf(1) += 1;
    const std::int32_t ksint = pf(1);
    bool announce = blocks::pqrcw1().automaticAccuracy != 0 || pf(2) > 1;
    if (simulatingKind(run)) {
        // The accurate run after an approximate one, the post-simulation
        // job and a servant in another's subinterval say nothing.
        const auto& ms = blocks::mslave();
        announce = announce && blocks::cplog1().keepIntermediate == 0 && blocks::pqpostsim1().word1 == 0 &&
                   (ms.isslave == 0 || ksint == ms.thisslaveksint);
    }
    if (announce) {
        services::zvto1(R"(\n +++>  Beginning subinterval number %i.)", " ", ksint, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    if (simulatingKind(run)) {
        // Under automatic accuracy the end of the previous subinterval set
        // them; beyond the last they stay.
        const std::int32_t n = pf(2);
        if (blocks::pqrcw1().automaticAccuracy == 0 && ksint <= n) run.fractions = subintervalFractions(run, ksint, n);
        run.redoReuse = false;
        run.redoRewind = false;
        run.equationsRewind = blocks::pqrcw1().automaticAccuracy != 0 && services::pqdebg()(kDebugScaleByMc19) == 0 &&
                              !(ksint == 1 && run.files.saveEquations != 0);
        run.equationsRewindCopy = run.equationsRewind;
        run.subintervalNonzeros = 0;
    } else {
        run.fractions = subintervalFractions(run, ksint, pf(2));
    }
    return Stage::subintervalBody;
}

Stage subintervalBody(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    run.subintervalRuns += 1;
    if (simulatingKind(run)) {
        // 2: a servant's subinterval.
        if (auto to = servantSubintervalEntry(run, failure, err)) return *to;
        // 3: under automatic accuracy the subinterval that reaches the end
        // (within rounding) is the last one.
        if (blocks::pqrcw1().automaticAccuracy != 0) {
            if (completesSimulation(run.fractions.end)) {
                pf(2) = pf(1);
                run.fractions.end = 1.0;
            } else {
                pf(2) = pf(1) + 1;
            }
        }
        // 4.  The range tests are armed again at every entry: a redo after
        // a range failure must not start with them failed, or every pass
        // of it would end after its first update driver and the
        // subinterval would be redone without end.
        run.continueSubinterval = true;
        run.rangeTestsPassed = true;
        run.stateCheck = true;
        // 5-6: the approximate or the accurate complementarity run.
        if (!cpSubintervalEntry(run, failure, err)) return Stage::errorExit;
        if (!takeStamp(run.subintervalStart, failure, err)) return Stage::errorExit;
    }
    // The post-simulation job is one calculation.
    if (simulatingKind(run) && blocks::pqpostsim1().word1 != 0) pf(7) = 1;
    // The loop's count is fixed here: what the calculations change later
    // is read by the tests of the last iteration only.
    pf(6) = 1;
    run.calculationTrips = run.multiStepBound;
    return Stage::multiStepHead;
}

Stage multiStepHead(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    // The iterations beyond the bound that a structurally singular first
    // pass lowered are passed over.
    while (blocks::orsng()(1) != 0 && pf(6) <= run.calculationTrips && pf(6) > run.multiStepBound) pf(6) += 1;
    if (pf(6) > run.calculationTrips) return Stage::subintervalTail;
    if (!takeStamp(run.calculationStart, failure, err)) return Stage::errorExit;
    auto& mt = tables::hsinc1();
    mt.isextp = 0;
    CalculationShape shape;
    shape.equations = run.equations;
    shape.simulates = mt.pgdsim;
    shape.extrapolate = run.extrapolate;
    shape.postSimulation = blocks::pqpostsim1().word1 != 0;
    shape.kmstsl = pf(6);
    shape.bound = run.multiStepBound;
    shape.nmstsl = pf(7);
    shape.steps = pf(6) <= 3 ? tables::hsinc5().mstsl[static_cast<std::size_t>(pf(6) - 1)] : 0;
    shape.gragg = services::trimmed(mt.method) == "gragg";
    const CalculationPasses passes = calculationPasses(shape);
    if (simulatingKind(run)) {
        pf(4) = passes.steps;
        mt.isextp = passes.isextp;
    }
    pf(5) = passes.passes;
    PassArguments& args = run.pass;
    args = PassArguments{};
    args.subintervalRuns = run.subintervalRuns;
    args.subintervalLength = run.fractions.length;
    args.flag1 = run.head.switchOn(1) ? 1 : 0;
    args.flag8 = run.head.switchOn(8) ? 1 : 0;
    args.flag2 = run.head.switchOn(2) ? 1 : 0;
    args.passes = pf(5);
    args.extraPass = run.extraPass;
    // The preliminary pass is made once, in the first calculation of the
    // run's first entry, never in the accurate complementarity run.
    std::int32_t first = 1;
    if (pf(6) == 1 && run.subintervalRuns == 1 && blocks::pqprei().hasPreliminaryPass != 0 &&
        blocks::cplog1().word1 == 0)
        first = 0;
    run.passNumber = first - 1;
    pf(3) = run.passNumber;
    args.passCount = first - 1;
    if (simulatingKind(run)) cpCalculationFractions(run, first == 0);
    return Stage::passHead;
}

Stage passHead(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!simulatingKind(run)) return Stage::passEntry;
    // The post-simulation job has three passes with post-simulation
    // statements, else one.
    if (blocks::pqpostsim1().word1 != 0) {
        std::int32_t passes = 0;
        if (run.postsim.pass3)
            passes = 3;
        else if (run.dopostsimpass1 != 0)
            passes = 1;
        else
            return (internalFound("E-Unexpected DoPostsim values", failure, err), Stage::errorExit);
        blocks::pqpf1()(5) = passes;
        run.pass.passes = passes;
    }
    run.extraPassOn = false;
    return Stage::passEntry;
}

Stage passEntry(MainRun& run, Failure&, ErrMsg&)
{
    run.passNumber += 1;
    blocks::pqpf1()(3) = run.passNumber;
    // Which pass of the post-simulation job this is.
    auto& ps = blocks::pqpostsim1();
    ps.postsimPass1 = ps.postsimStatements = ps.postsimPass3 = 0;
    if (simulatingKind(run) && ps.word1 != 0) {
        ps.postsimPass1 = run.passNumber == 1 ? 1 : 0;
        ps.postsimStatements = run.passNumber == 2 ? 1 : 0;
        ps.postsimPass3 = run.passNumber == 3 ? 1 : 0;
        if (run.passNumber > 1) blocks::newtrptlog()(5) = 0;
    }
    return Stage::passSetUp;
}

using StageFn = Stage (*)(MainRun&, Failure&, ErrMsg&);

// Every stage's function but those of the two ends (the normal end and
// the error exit), which end the loop instead; a stage without one is an
// internal inconsistency.
constexpr std::array<StageFn, kStageCount> kStages = [] {
    std::array<StageFn, kStageCount> a{};
    a[static_cast<int>(Stage::subintervalHead)] = &subintervalHead;
    a[static_cast<int>(Stage::subintervalBody)] = &subintervalBody;
    a[static_cast<int>(Stage::multiStepHead)] = &multiStepHead;
    a[static_cast<int>(Stage::passHead)] = &passHead;
    a[static_cast<int>(Stage::passEntry)] = &passEntry;
    a[static_cast<int>(Stage::passSetUp)] = &passSetUp;
    a[static_cast<int>(Stage::newtonReentry)] = &newtonReentry;
    a[static_cast<int>(Stage::readsAndFormulas)] = &readsAndFormulas;
    a[static_cast<int>(Stage::extraStatements)] = &extraStatements;
    a[static_cast<int>(Stage::memorySizing)] = &memorySizing;
    a[static_cast<int>(Stage::equations)] = &equations;
    a[static_cast<int>(Stage::afterEquations)] = &afterEquations;
    a[static_cast<int>(Stage::servantStart)] = &servantStart;
    a[static_cast<int>(Stage::backsolves)] = &backsolves;
    a[static_cast<int>(Stage::updates)] = &updateStatements;
    a[static_cast<int>(Stage::endOfStep)] = &endOfStep;
    a[static_cast<int>(Stage::passTail)] = &passTail;
    a[static_cast<int>(Stage::multiStepTail)] = &multiStepTail;
    a[static_cast<int>(Stage::subintervalTail)] = &subintervalTail;
    a[static_cast<int>(Stage::extraPass)] = &extraPass;
    a[static_cast<int>(Stage::postSimulationJob)] = &postSimulationJob;
    return a;
}();

void record(MainRun& run, const Transition& t)
{
    run.transitions.push_back(t);
    if (std::vector<Transition>* sink = transitionObserver()) sink->push_back(t);
}

bool isEnd(Stage s) { return s == Stage::normalEnd || s == Stage::errorExit; }

}  // namespace

Stage runStages(MainRun& run, Stage from, Failure& failure, ErrMsg& err)
{
    Stage stage = from;
    while (!isEnd(stage)) {
        record(run, positionAt(run, stage));
        const StageFn fn = kStages[static_cast<std::size_t>(stage)];
        if (fn == nullptr) {
            internalFound("E-Run stage not available: " + std::string(stageName(stage)), failure, err);
            stage = Stage::errorExit;
            break;
        }
        stage = fn(run, failure, err);
        // A stage that failed always leaves through the error exit.
        if (err.isError()) stage = Stage::errorExit;
    }
    Transition end = positionAt(run, stage);
    end.normalEntry = run.normalEntry;
    if (stage == Stage::errorExit) {
        end.failure = failure;
        end.errorEntry = errorEntry(failure);
    }
    record(run, end);
    return stage;
}

void runLoop(MainRun& run, Failure& failure, ErrMsg& err)
{
    (void)runStages(run, Stage::subintervalHead, failure, err);
}

}  // namespace driver
