#include "driver/servantpasses.hpp"

#include <cmath>
#include <string>

#include "blocks/closurelists.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/mslave.hpp"
#include "blocks/orsng.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpiv2lh2.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/infofiles.hpp"
#include "command/prompts.hpp"
#include "driver/passposition.hpp"
#include "linear/pqmnz.hpp"
#include "multistep/servantinput.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servantresults.hpp"
#include "results/resultsetup.hpp"
#include "services/core/context.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"

namespace driver {

using namespace services::switches;

using services::ErrMsg;

namespace {

[[nodiscard]] bool failed(const ErrMsg& err, Failure& failure)
{
    if (!err.isError()) return false;
    failure = Failure::callee;
    return true;
}

Stage internalStop(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::internal;
    return Stage::errorExit;
}

bool isMaster() { return blocks::mslave().ismaster != 0; }
bool isServant() { return blocks::mslave().isslave != 0; }
bool automaticAccuracy() { return blocks::pqrcw1().automaticAccuracy != 0; }

// The master's command-line words its servants must be given as well.
multistep::ServantWords servantWords(const OptionSettings& o)
{
    multistep::ServantWords w{.aa = o.aa, .tr = o.tr, .nrp = o.nrp, .m28 = o.m28, .method = {}};
    if (o.si) w.method.push_back("-si=" + std::to_string(o.siValue));
    if (o.meth) w.method.push_back("-meth=" + o.methValue);
    if (o.steps) w.method.push_back("-steps=" + o.stepsValue);
    if (o.msc) w.method.push_back("-msc=" + o.mscValue);
    return w;
}

// Whether a servant does calculation k (1 to 3) of the present run.  The
// approximate run of a model with complementarities starts no servants:
// its one calculation is the master's, even where a servant will do
// calculation 1 of the accurate run.
bool servantDoes(std::int32_t k)
{
    if (blocks::cplog1().keepIntermediate != 0) return false;
    // A structurally singular first pass solved with modified equations is
    // the whole run: it leaves no calculation to a servant.
    if (blocks::orsng()(1) != 0) return false;
    return k >= 1 && k <= 3 && blocks::mslave().dokmstslbyslave[static_cast<std::size_t>(k - 1)] != 0;
}

// The pause of debug switch 142: the text, then one line of input (a
// servant passes it).
[[nodiscard]] bool pause(std::string_view text, Failure& failure, ErrMsg& err)
{
    if (services::pqdebg()(kDebugPauseAroundServants) == 0) return true;
    command::debugPause(text, 80, err);
    return !failed(err, failure);
}

// The acceptance flags the servant module clears when a servant's range
// test failed: RTSIOK and CONTSI.
struct Acceptance {
    bool rangeTests = true;
    bool contsi = true;
    explicit Acceptance(const MainRun& run) : rangeTests(run.rangeTestsPassed), contsi(run.continueSubinterval) {}
    void into(MainRun& run) const
    {
        run.rangeTestsPassed = rangeTests;
        run.continueSubinterval = contsi;
    }
};

bool asksJump(const multistep::MasterStop& stop) { return stop.stop && !services::isBlank(stop.jumpTo); }

// A skip to the multi-step tail.
Stage skipCalculation(MainRun& run)
{
    run.servants.calculationSkipped = true;
    return Stage::multiStepTail;
}

// A servant asks whether its master told it to stop: then it ends at the
// normal end's entry for a servant told to stop.
std::optional<Stage> servantToldToStop(MainRun& run, Failure& failure, ErrMsg& err)
{
    bool stop = false;
    multistep::pqslst(stop, err);
    if (failed(err, failure)) return Stage::errorExit;
    if (!stop) return std::nullopt;
    run.normalEntry = NormalEntry::servantStop;
    return Stage::normalEnd;
}

// The master reads its servants' stop files and, when one asks for a jump
// or `wait` says so, waits for them all; a range failure a servant met
// clears RTSIOK and CONTSI.
[[nodiscard]] bool masterReadsStops(MainRun& run, bool wait, multistep::MasterStop& stop, Failure& failure,
                                    ErrMsg& err)
{
    const std::int32_t calculations = blocks::pqpf1()(7);
    Acceptance accept(run);
    multistep::pqmsse(calculations, automaticAccuracy(), stop, accept.rangeTests, accept.contsi, err);
    if (!err.isError() && (wait || asksJump(stop)))
        multistep::pqmwsf(calculations, automaticAccuracy(), run.firstSolveReport, stop, accept.rangeTests,
                          accept.contsi, err);
    accept.into(run);
    return !failed(err, failure);
}

}  // namespace

std::optional<Stage> masterJump(const multistep::MasterStop& stop, Failure& failure, ErrMsg& err)
{
    if (!asksJump(stop)) return std::nullopt;
    if (services::trimmedView(stop.jumpTo) == "8260") return Stage::endOfStep;
    return internalStop("E-Unexpected MasterJumpsTo:" + services::padded(stop.jumpTo, 10), failure, err);
}

std::optional<Stage> servantSubintervalEntry(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!isServant()) return std::nullopt;
    auto& ms = blocks::mslave();
    const std::int32_t ksint = blocks::pqpf1()(1);
    if (ksint == 1) {
        multistep::ServantJob job;
        multistep::pqrjsl("ksint", job, err);
        if (failed(err, failure)) return Stage::errorExit;
        run.fractions = {job.fractions[0], job.fractions[1], job.fractions[2]};
    }
    if (ksint == ms.thisslaveksint) return std::nullopt;
    if (ksint == 1) {
        // The preliminary pass is every process's: the sets are sized there.
        services::zvto1(R"(Is a servant but will do preliminary pass\n%t.)", "   and then skip rest of subinterval number 1.",
                        0, err);
        if (failed(err, failure)) return Stage::errorExit;
        return std::nullopt;
    }
    services::zvto1("Is a servant, only doing subinterval number %i.", " ", ms.thisslaveksint, err);
    if (!err.isError()) services::zvto1(R"(\n So are skipping subinterval number %i.)", " ", ksint, err);
    if (failed(err, failure)) return Stage::errorExit;
    return Stage::subintervalHead;
}

std::optional<Stage> servantPassEntry(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& ms = blocks::mslave();
    const bool preliminary = run.passNumber == 0;
    if (isServant() && !preliminary) {
        if (pf(1) != ms.thisslaveksint) {
            services::zvto1("Is a servant, only doing subinterval number %i.", " ", ms.thisslaveksint, err);
            if (!err.isError()) services::zvto1(R"(\n So are skipping rest of subinterval number %i.)", " ", pf(1), err);
            if (failed(err, failure)) return Stage::errorExit;
            return Stage::subintervalHead;
        }
        if (pf(6) < ms.thisslavekmstsl) return skipCalculation(run);
        if (pf(6) > ms.thisslavekmstsl) return internalStop("E-Should not get here with servant program", failure, err);
    }
    if (isServant() && services::pqdebg()(kDebugPauseAroundServants) != 0) {
        if (!pause("Is servant doing KMSTSL=" + std::to_string(ms.thisslavekmstsl) + ". C/R to continue", failure, err))
            return Stage::errorExit;
        if (auto to = servantToldToStop(run, failure, err)) return to;
    }
    if (!isMaster()) return std::nullopt;
    if (!pause("Is master. C/R to continue", failure, err)) return Stage::errorExit;
    // In the last iteration every servant must have finished.
    const bool last = pf(6) == run.multiStepBound;
    multistep::MasterStop stop;
    if (!masterReadsStops(run, last, stop, failure, err)) return Stage::errorExit;
    if (auto to = masterJump(stop, failure, err)) return to;
    if (last) {
        // The servants' calculations join the master's before the
        // extrapolation (or the take-results pass).
        bool any = false;
        for (std::int32_t k = 1; k <= pf(7); ++k) any = any || servantDoes(k);
        if (!any) return std::nullopt;
        mstsolBack(true, err);
        for (std::int32_t k = 1; k <= pf(7) && !err.isError(); ++k)
            if (servantDoes(k)) multistep::pqrslo(k, err);
        if (!err.isError()) mstsolOut(err);
        if (failed(err, failure)) return Stage::errorExit;
        return std::nullopt;
    }
    // Calculation 1 is the master's up to its first solve, which it needs
    // to start the servants.
    if (servantDoes(pf(6)) && !(pf(6) == 1 && run.pass.passCount <= 1)) return skipCalculation(run);
    return std::nullopt;
}

std::optional<Stage> servantPassPaths(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!isServant()) return std::nullopt;
    const bool preliminary = run.passNumber == 0;
    if (preliminary) return Stage::memorySizing;
    if (run.pass.passCount != 1) return std::nullopt;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    if (pf(6) != blocks::mslave().thisslavekmstsl)
        return internalStop("E-Expect KMSTSL=ThisSlaveKMSTSL", failure, err);
    // The closure and the shocks are the master's: the servant never
    // carries out the reads, formulas or equations of its first pass.
    tables::pqpreq(err);
    if (failed(err, failure)) return Stage::errorExit;
    closure::pqcvc('c', m1.numvc, services::whole(m1.vcnam), services::whole(m1.ncp), services::whole(m1.vcstat),
                   m1.numcvc, services::whole(m1.cvcnam), services::whole(m1.cvcncp), err);
    if (failed(err, failure)) return Stage::errorExit;
    results::pqbvc1(err);
    if (failed(err, failure)) return Stage::errorExit;
    multistep::ServantClosure closure;
    multistep::pqresl(blocks::pqun1()(11), pf.pivotThreshold, closure, err);
    if (failed(err, failure)) return Stage::errorExit;
    run.tshlst = closure.shocked;
    run.tshock = closure.shocks;
    // A master starts the servants of a complementarity model in its
    // accurate run: from here the servant's passes are that run's (its
    // shocks the subinterval's, already scaled, and its pivots chosen as
    // that run chooses them).  The job file's switch, read at the servant
    // start, has the last word.
    if (run.cp.twoRuns) blocks::cplog1().word1 = 1;
    run.closureDone = true;
    run.shocksDone = true;
    // This pass's share of the total shocks, laid out by column, as the
    // master's first pass laid out its own.
    passShocksOfServant(run, err);
    if (failed(err, failure)) return Stage::errorExit;
    m1.echo1 = run.echoAll || (run.subintervalRuns == 1 && run.pass.passCount == 1);
    run.pass.firstCalculationFirstPass = 0;
    return Stage::servantStart;
}

bool servantSets(Failure& failure, ErrMsg& err)
{
    if (!isServant() || blocks::pqprei().inPreliminaryPass == 0) return true;
    multistep::pqrssl(err);
    return !failed(err, failure);
}

Stage servantStart(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    // The master's first-step results of this calculation are the solution
    // of this pass: the right-hand sides' columns.
    multistep::ServantJob job;
    job.mstsRows = m1.totrow;
    job.mstsCols = m5.nsubto + 1;
    multistep::pqrjsl("rest", job, err);
    if (failed(err, failure)) return Stage::errorExit;
    if (m5.cumcol.extent(1) < job.mstsRows || m5.cumcol.extent(2) < job.mstsCols)
        return internalStop("E-Unexpected size of first-step results", failure, err);
    for (std::int32_t c = 1; c <= job.mstsCols; ++c)
        for (std::int32_t r = 1; r <= job.mstsRows; ++r)
            m5.cumcol(r, c) = job.msts[static_cast<std::size_t>((c - 1) * job.mstsRows + (r - 1))];
    blocks::cplog1().word1 = job.cpda;
    run.servants.lhsNonzeros1 = job.lnz1;
    run.servants.masterNonzeros = job.nzbg;
    run.servants.tookOver = true;
    double sum = 0.0;
    for (std::int32_t r = 1; r <= m1.totrow; ++r) sum += std::fabs(static_cast<double>(m5.cumcol(r, 1)));
    run.servants.cumcolSum = static_cast<float>(sum);
    return Stage::backsolves;
}

std::optional<Stage> servantBacksolveStart(MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& pf = blocks::pqpf1();
    const bool firstSolve = pf(6) == 1 && run.pass.passCount == 1 && blocks::cplog1().keepIntermediate == 0;
    if (!isMaster() || !firstSolve) return std::nullopt;
    // The servants start from this solve: every file they need is complete
    // in their directories before any of them runs.
    bool any = false;
    for (int k = 1; k <= 3; ++k) any = any || servantDoes(k);
    if (!any) return std::nullopt;
    for (int k = 1; k <= 3; ++k) {
        if (!servantDoes(k)) continue;
        multistep::masterEmptyServantDirectory(k, err);
        if (failed(err, failure)) return Stage::errorExit;
    }
    multistep::pqwfsl(masterFiles(run), err);
    if (failed(err, failure)) return Stage::errorExit;
    auto& ms = blocks::mslave();
    for (int k = 1; k <= 3; ++k) {
        if (!servantDoes(k)) continue;
        multistep::pqstsl(k, servantWords(run.options), err);
        if (failed(err, failure)) return Stage::errorExit;
        ms.doingkmstslbyslave[static_cast<std::size_t>(k - 1)] = 1;
    }
    if (!servantDoes(1)) return std::nullopt;
    services::zvto1(" [Skipping rest of first multi-step calc since will be %t.]", "done by a servant", 0, err);
    if (failed(err, failure)) return Stage::errorExit;
    return skipCalculation(run);
}

std::optional<Stage> servantUpdateChecks(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (isMaster()) {
        if (!pause("Is master. Check the servants before update. C/R to continue", failure, err))
            return Stage::errorExit;
        multistep::MasterStop stop;
        if (!masterReadsStops(run, false, stop, failure, err)) return Stage::errorExit;
        return masterJump(stop, failure, err);
    }
    if (isServant()) return servantToldToStop(run, failure, err);
    return std::nullopt;
}

bool servantUpdatePause(Failure& failure, ErrMsg& err)
{
    if (!isMaster() && !isServant()) return true;
    return pause("Beginning update. C/R to continue", failure, err);
}

bool masterStopsForRedo(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!isMaster() || blocks::cplog4().automaticAccuracy == 0 || run.rangeTestsPassed) return true;
    multistep::MasterStop stop;
    Acceptance accept(run);
    multistep::masterStopServantsForRedo(blocks::pqpf1()(7), true, stop, accept.rangeTests, accept.contsi, err);
    accept.into(run);
    return !failed(err, failure);
}

std::optional<Stage> servantRangeFailure(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!isServant() || run.rangeTestsPassed) return std::nullopt;
    ErrMsg none;
    multistep::pqcmsf("outrange", none, err);
    if (failed(err, failure)) return Stage::errorExit;
    run.normalEntry = NormalEntry::servantStop;
    return Stage::normalEnd;
}

bool calculationSkipped(MainRun& run)
{
    const bool skipped = run.servants.calculationSkipped;
    run.servants.calculationSkipped = false;
    return skipped;
}

std::optional<Stage> servantCalculationEnd(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (!isServant() || blocks::pqpf1()(6) != blocks::mslave().thisslavekmstsl) return std::nullopt;
    multistep::pqwslo(err);
    if (failed(err, failure)) return Stage::errorExit;
    run.fractions.done = 1.0;
    run.fractions.end = 1.0;
    run.normalEntry = NormalEntry::fromTotals;
    return Stage::normalEnd;
}

multistep::MasterFiles masterFiles(const MainRun& run)
{
    const auto& pf = blocks::pqpf1();
    const auto& lg = blocks::pqlg1();
    const auto& un = blocks::pqun1();
    const auto file = [&](int openWord, int unitWord, const std::string& name) {
        return multistep::MasterFile{lg(openWord) != 0, un(unitWord), services::trimmed(name)};
    };
    multistep::MasterFiles f;
    f.commandFile = services::trimmed(services::zvbas1().cmdfil);
    f.swk = {true, un(11), services::trimmed(run.files.swkName)};
    f.sbt = file(blocks::lg1::kSbtOpen, 27, run.files.sbtName);
    f.slc = {blocks::pqslc1().open != 0, blocks::pqslc1().unit, services::trimmed(run.files.slcName)};
    f.iwk = file(blocks::lg1::kIwkOpen, 23, run.files.iwkName);
    f.ens = file(blocks::lg1::kEnsOpen, 29, run.files.ensName);
    f.pns = file(blocks::lg1::kPnsOpen, 28, run.files.pnsName);
    f.pwk = {true, un(25), services::trimmed(run.files.pwkName)};
    f.axsUnit = un(blocks::un1::kAuxStatement);
    f.axtUnit = un(blocks::un1::kAuxTable);
    f.auxStem = run.servants.auxStem;
    f.ksint = pf(1);
    f.ksinta = run.subintervalRuns;
    f.fractions = {run.fractions.done, run.fractions.length, run.fractions.end};
    f.pivotThreshold = pf.pivotThreshold;
    f.usesMa48 = usesMa48(run);
    f.reusePivots = pf(14) != 0;
    f.lhsNonzeros1 = run.servants.lhsNonzeros1;
    const auto& mnz = linear::pqmnz();
    f.nonzeroSizes = {mnz.mmnz, mnz.mmnz1, mnz.mmnz2};
    f.complementarity = blocks::cplog1().word1 != 0;
    f.postsimPass1 = run.dopostsimpass1 != 0;
    f.pivots2Valid = blocks::pqpiv2lh2().valid != 0;
    const auto& m1 = tables::hsinc1();
    const auto& m5 = tables::hsinc5();
    const auto& lengths = blocks::closureListLengths();
    f.variables = m1.numcvc;
    f.exogenous = {services::whole(m1.excmp), lengths.texlst, services::whole(m5.exlst)};
    f.endogenous = {services::whole(m1.endcmp), lengths.tndlst, services::whole(m5.endlst)};
    f.shocked = {services::whole(m1.shcomp), run.tshlst, services::whole(m5.shlst)};
    f.shocks = run.tshock;
    f.shockRoom = m5.mmshk;
    return f;
}

}  // namespace driver
