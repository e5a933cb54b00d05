// The run set-up of the main program (steps 44 to 74): the closure and
// shock statements, the solution method, the run's files, the
// simulation switches, up to the head of the subinterval loop.

#include "driver/mainrun.hpp"

#include <algorithm>
#include <span>

#include "blocks/cpch1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtl.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqstmnz.hpp"
#include "blocks/pqsubt1.hpp"
#include "command/datafiles.hpp"
#include "command/nzsizes.hpp"
#include "command/pqondf.hpp"
#include "command/scans.hpp"
#include "command/startchecks.hpp"
#include "driver/cpruns.hpp"
#include "driver/reuseruns.hpp"
#include "manref/zvmanref.hpp"
#include "multistep/runswitches.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servants.hpp"
#include "results/rangetests.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"

namespace driver {

namespace {

// The post-simulation job works on the updated data and builds the
// post-simulation sets again: a run that writes no updated data, or that
// takes its equations and coefficient values from an earlier run's files,
// cannot make it, and says so before it simulates (otherwise it would
// simulate to the end and then stop on a data file never named).
[[nodiscard]] bool postSimulationPossible(const MainRun& run, Failure& failure, ErrMsg& err)
{
    if (tables::hsinc1().pgdsim && run.switches.finalUpdates == 0) {
        services::zvto1(R"(\n \%\% Cannot do postsim statements since you are %t.)", "not writing updated data", 0, err);
        if (!err.isError())
            services::zvto1(R"(  [Remove "nud = yes ;" from your Command file if %t.])", "it is there", 0, err);
        if (calleeFailed(err, failure)) return false;
        found("E-Must do updated data for postsim statements", failure, err);
        return false;
    }
    if (blocks::pqpf1()(17) == 0) return true;
    const auto& t = tables::hsinc5();
    bool postsimSets = false;
    for (std::int32_t s = 1; s <= t.numst && !postsimSets; ++s) postsimSets = t.stpostsim(s) == 'y';
    if (!postsimSets) return true;
    services::zvto1(R"(\n \%\% Sorry, you cannot start from Equations %t)", "and BCV files", 0, err);
    if (!err.isError()) services::zvto(R"(\n   since there are postsim sets in the model.\n)", err);
    if (calleeFailed(err, failure)) return false;
    found("E-Using Eq,SLC not allowed with postsim sets", failure, err);
    return false;
}

// Step 55: a program or a run that does not simulate ignores its
// post-simulation statements, with one warning; a run that simulates but
// cannot make the post-simulation job stops.
void postSimulationStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    bool any = false;
    for (std::int32_t ig = 1; ig <= t.numig && !any; ++ig) any = t.igpostsim(ig) == 'y';
    auto& ps = blocks::pqpostsim1();
    // Without a simulation they are ignored, with one warning saying why.
    const auto ignored = [&](std::string_view why, std::string_view warning) {
        services::zvto1(R"(\n %s)", "%%WARNING. ", 0, err);
        if (!err.isError()) services::zvto2c(why, R"(\n     statements will be ignored.)", " ", " ", err);
        if (calleeFailed(err, failure)) return false;
        services::zvwrnAdd();
        err.set(warning);
        any = false;
        return true;
    };
    if (any && !run.simulates) {
        if (!ignored(R"(\n    There are no EQUATIONs or UPDATEs so the postsim)",
                     "W-Postsim actions will be ignored (no Eq etc)"))
            return;
    } else if (any && !tables::hsinc1().pgdsim) {
        if (!ignored(R"(\n    Are not doing a simulation so the postsim)", "W-Postsim actions will be ignored (not doing sim)"))
            return;
    }
    ps.postsimStatements = 0;
    run.dopostsim = any && blocks::pqclospluszeros().analyseClosure == 0 ? 1 : 0;
    if (run.dopostsim != 0 && !postSimulationPossible(run, failure, err)) return;
    if (run.options.nps) {
        run.general.noPostsim = 1;
        if (!say("[Postsim processing suppressed (from command line)]", failure, err)) return;
    }
    if (run.general.noPostsim != 0) run.dopostsim = 0;
    // Post-simulation statements make the job's three passes.
    if (run.dopostsim != 0) {
        run.dopostsimpass1 = 1;
        run.postsim.pass2 = run.postsim.pass3 = true;
    }
    run.extraPass = 0;
}

}  // namespace

// Step 56: a program that does not simulate is never a master; a
// simulating run's master decisions and its servants' work.
void servantsStatement(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& ms = blocks::mslave();
    if (ms.ismaster == 0) return;
    if (!tables::hsinc1().pgdsim) {
        services::zvto1(R"(\n \%\% INFORMATION. Ignoring servants statement in Command file since are not doing a simulation. %t)",
                        " [Will not be a master.]", 0, err);
        if (calleeFailed(err, failure)) return;
        ms.ismaster = 0;
        return;
    }
    // The master decisions of a simulating run, in this order: what makes
    // servants pointless is said and dropped, what makes them unsafe stops
    // the run.
    auto& pf = blocks::pqpf1();
    constexpr std::string_view kIgnoring = R"(\n \%\% INFORMATION. Ignoring servants statement in Command)";
    if (pf(7) == 1) {
        services::zvto2(kIgnoring, R"( file since only doing 1 multi-step calculation.\n  %t)", " [Will not be a master.]",
                        " ", 0, 0, err);
        if (calleeFailed(err, failure)) return;
        ms.ismaster = 0;
        return;
    }
    if (blocks::pqmemwf().nzshm != 0 || blocks::pqmemwf().csshm != 0) {
        services::zvto2(kIgnoring, " file since are sharing memory. [Will not be a master.]", " ", " ", 0, 0, err);
        if (calleeFailed(err, failure)) return;
        ms.ismaster = 0;
        return;
    }
    if (pf(17) != 0) return found("E-Cannot be a master since are using existing EQ/BCV files", failure, err);
    if (tables::hscomp().numcp > 0) {
        // The user's "complementarity do_approx_run = no ;" as much as the
        // model's own switch.
        if (!run.approxRun || run.general.complDoApproxRun == 0)
            return found("E-Not be master. Are complementarities but not doing approx run", failure, err);
        if (blocks::cplog7().noAccurateRun != 0)
            return found("E-Not a master. Complementarities but not doing accurate run", failure, err);
        if (tables::hsinc5().nsubto > 0 && blocks::cplog8().subtotalsOnApproxRun == 0) {
            services::zvto2(R"(\n \%\% Cannot be a master. There are complementarities %t)",
                            R"(\n   but you are not doing subtotals on the %t.\n)", "and subtotals", "approximate run", 0, 0,
                            err);
            if (calleeFailed(err, failure)) return;
            return found("E-When a master, complement subtots must be done on approx run", failure, err);
        }
    }
    // Two calculations use one servant; the calculations the servants do,
    // their names and directories: the directories exist before the data
    // files are opened.
    multistep::masterSetUp(pf(7), services::trimmed(run.files.solutionName), err);
    (void)calleeFailed(err, failure);
}

namespace {

// Step 62, for a model with variable tables: the Newton correction needs
// the variable "$del_Newton"; without it a run that asked for Newton's
// method stops, any other drops the Newton reports.
void newtonVariable(MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& mt = tables::hsinc1();
    std::int32_t present = 0;
    std::int32_t position = 0;
    if (mt.numvc > 0) {
        const std::span<const std::string> names(mt.vcnam.data(), static_cast<std::size_t>(mt.vcnam.size()));
        services::gicfd("$del_Newton", static_cast<std::int32_t>(names.size()), names, 1, mt.numvc, present, position,
                        err);
        if (calleeFailed(err, failure)) return;
    }
    if (present != 0) {
        run.delnewtl = 1;
        run.delnewti = position;
    } else if (run.newton || run.general.newton != 0 || blocks::newtl()(1) != 0) {
        services::zvto1(R"(\n \%\% The Newton variable "$del_Newton" is not %s.)", "in the model", 0, err);
        if (!err.isError()) services::zvto(R"(\n   Did you use option NWT when you ran QUENDIL?)", err);
        if (!err.isError()) manref::manreftt("zkd3.7.5", "[See section 7.5 of ZKD-3.]", err);
        if (calleeFailed(err, failure)) return;
        return found("E-Newton variable not found", failure, err);
    } else {
        run.general.newton = 0;
        blocks::newtl()(1) = blocks::newtl()(2) = 0;
        for (int w = 1; w <= 4; ++w) blocks::newtrptlog()(w) = 0;
    }
    if (blocks::newtrptlog()(3) != 0) run.dopostsimpass1 = 1;
}

}  // namespace

void extraStatementsWithEarlierRun(const MainRun& run, Failure& failure, ErrMsg& err)
{
    if (tables::hsinc5().numig <= run.head.modelNumig || blocks::pqpf1()(17) == 0) return;
    services::zvto1(R"(\n Using existing BCV file is not compatible with\n%s)",
                    "  extra QUENDIL-like statements on Command file.", 0, err);
    if (calleeFailed(err, failure)) return;
    found("E-BCV and extra statements not compatible", failure, err);
}

namespace {

// Steps 44 to 46: the run switches pqpop leaves on from the model's flags
// and the skip options.
void runSwitches(MainRun& run, multistep::RunSwitches& sw, Failure& failure, ErrMsg& err)
{
    auto& h = run.head;
    auto& mt = tables::hsinc1();
    tables::pqtem(run.elementsUnit, err);
    if (calleeFailed(err, failure)) return;
    sw.equations = h.switchOn(2) ? 1 : 0;
    sw.simulation = mt.pgdsim ? 1 : 0;
    if (run.program->kind == ProgramKind::simulating) sw.updates = h.switchOn(3) ? 1 : 0;
    multistep::SkipOptions skip;
    skip.neq = run.general.noEquations;
    skip.nds = run.general.noDisplays;
    skip.nwr = run.general.noWrites;
    skip.nsm = run.general.noSimulation != 0 || run.options.nosim ? 1 : 0;
    skip.nud = run.general.noFinalUpdates;
    skip.nas = run.general.noAssertions;
    skip.cpu = blocks::pqpf1()(11) != 0 ? 'y' : 'n';
    multistep::StatementCounts counts;
    // The model's display statements and the Command file's "xdisplay"s:
    // without them no display is selected and no Display file opened.
    counts.displays = h.count9;
    counts.displaysAdded = run.extra.nexds;
    // The write and transfer tables as the extra statements left them:
    // the model's and the Command file's together, so that a model with
    // no writes of its own still carries out the "xwrite"s it accepted.
    counts.numwr = tables::hsinc5().numwr;
    counts.numtr = tables::hsinc5().numtr;
    // The model's assertions: without them none is ever selected.
    counts.assertions = h.count13;
    multistep::pqpop(sw, run.approxRun ? 1 : 0, skip, counts, err);
    if (calleeFailed(err, failure)) return;
    run.switches = sw;
    mt.pgdsim = sw.simulation != 0;
    if (run.program->kind == ProgramKind::simulating) run.equations = sw.equations != 0;
    blocks::pqpf1()(11) = sw.cpuReport;
    tables::pqmels(err);
    (void)calleeFailed(err, failure);
}

// Step 47: the closure statements belong to a run that simulates.
void closureStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    run.closurePresent = false;
    run.shocksPresent = false;
    if (run.program->kind == ProgramKind::simulating && run.commandFile != 0 && tables::hsinc1().pgdsim) {
        int closure = 0, shock = 0, dataShock = 0;
        command::pqclos(closure, shock, dataShock, err);
        if (calleeFailed(err, failure)) return;
        run.closurePresent = closure != 0;
        run.shocksPresent = shock != 0;
        run.shocksNeedFormulas = dataShock != 0;
    }
}

// Steps 48 and 49: the subtotal statements and the subtotal of a model
// with complementarities.
void subtotalCount(MainRun& run, Failure& failure, ErrMsg& err)
{
    command::pqcsbt(run.commandFile, tables::hsinc1().pgdsim ? 1 : 0, tables::hsinc5().nsubto, services::pqdebg(),
                    err);
    if (calleeFailed(err, failure)) return;
    // 49: the approximate-run switch is off in a data program, so the
    // letter stays blank and no subtotal is added.
    auto& t5 = tables::hsinc5();
    const SubtotalChoice sc = complementaritySubtotal(
        run.approxRun && run.general.complDoApproxRun != 0, blocks::cplog8().subtotalsOnApproxRun != 0,
        run.general.approxAsSubtotal, t5.nsubto);
    if (sc.announce && !say(R"(\n (Approximate solution will be first subtotal.))", failure, err)) return;
    run.cpch2 = sc.cpch2;
    t5.nsubto += sc.added;
    // A servant of a complementarity model does its master's accurate
    // run, where the subtotals are not worked out.
    if (blocks::mslave().isslave != 0 && tables::hscomp().numcp > 0) t5.nsubto = 0;
    t5.mmsbt = t5.nsubto;
    // The run's subtotals, the approximate solution's included: the
    // Solution file's top says whether there are any, and each run of
    // a complementarity model takes its count from here.
    blocks::pqsubt1().subtotals = t5.nsubto;
}

// Steps 50 to 53: what the program was written from and what this run
// does, between lines of plus signs.
void programBanner(const MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& h = run.head;
    const auto& mt = tables::hsinc1();
    // 50: the counts whose flags are off are not offered.
    std::array<std::int32_t, 5> c = h.counts;
    if (!h.switchOn(2)) c[0] = 0;
    if (!h.switchOn(1)) c[1] = 0;
    if (!h.switchOn(8)) c[2] = 0;
    if (!h.switchOn(16)) c[3] = 0;
    // 51-53. The banner's lines: where the program comes from and its Information file.
    const std::string plus(50, '+');
    services::zvto(R"(\n)" + plus, err);
    if (!err.isError()) services::zvto(R"(\n This program was written by the VARNOCK program QUENDIL )", err);
    if (!err.isError())
        services::zvto1(R"(\n as described in the Information file\n '%t')", services::trimmedView(h.infoFile), 0, err);
    if (!err.isError()) services::zvto(R"(\n This run of the QUENDIL-generated program)", err);
    if (calleeFailed(err, failure)) return;
    // A run with neither closure statements nor a Set/Variable Information
    // file to write stops when it has nothing else to do.
    const int stopWhenIdle = !run.closurePresent && run.general.sviGiven == 0 ? 1 : 0;
    command::qbcdpd(0, h.numeq, c[0], c[4], c[1], c[2], c[3], h.numtr, h.switchOn(4) ? 1 : 0, mt.pgdsim ? 1 : 0,
                    stopWhenIdle, err);
    if (calleeFailed(err, failure)) return;
    services::zvto(R"(\n)" + plus, err);
    if (calleeFailed(err, failure)) return;
    blocks::pqdspi()(4) = 1;
    blocks::pqdspi()(5) = 15;
}

// Step 54: the solution method and the run's files, the option words
// overriding the Command file's statements.
void methodAndFiles(MainRun& run, const multistep::RunSwitches& sw, Failure& failure, ErrMsg& err)
{
    const auto& h = run.head;
    const auto& mt = tables::hsinc1();
    command::MethodAndFiles mf;
    const auto& o = run.options;
    mf.overrides.method.subintervalsGiven = o.si;
    mf.overrides.method.subintervals = o.siValue;
    mf.overrides.method.methodGiven = o.meth;
    mf.overrides.method.method = services::padded(o.methValue, 6);
    mf.overrides.method.stepsGiven = o.steps;
    mf.overrides.method.steps = services::padded(o.stepsValue, 40);
    mf.overrides.method.calculationsGiven = o.msc;
    mf.overrides.method.calculations = services::padded(o.mscValue, 6);
    mf.overrides.accuracy.automaticAccuracy = o.aa;
    mf.overrides.accuracy.percentGiven = o.ap;
    mf.overrides.accuracy.percent = o.apValue;
    mf.overrides.accuracy.figuresGiven = o.af;
    mf.overrides.accuracy.figures = o.afValue;
    mf.overrides.accuracy.criterionGiven = o.ac;
    mf.overrides.accuracy.criterion = services::padded(o.acValue, 10);
    mf.files.commandFile = run.commandFile;
    mf.files.displaySwitch = run.switches.displays;
    mf.files.canSimulate = h.switchOn(2) ? 1 : 0;
    mf.files.simulating = mt.pgdsim ? 1 : 0;
    // A complementarity model keeps each step's subtotals for a step redone
    // more gradually.
    mf.files.currentStepSubtotals = tables::hscomp().numcp > 0 ? 1 : 0;
    mf.files.equations = sw.equations;
    mf.files.creationText = run.identity;
    mf.files.udcCommandLine = o.udc;
    mf.files.sviSwitch = run.general.sviGiven;
    command::pqondf(mf, err);
    if (calleeFailed(err, failure)) return;
    run.files = mf.files;
    markEarlierRunFiles(run);
    run.accuracy = mf.accuracy;
    // Newton's method: "method = newton" or the NWT option.
    run.newton = mf.method.newton != 0 || run.general.newton != 0;
    // The information files the closure writes.
    run.svi = run.files.sviSwitch != 0;
    run.cli = run.general.closureInfoGiven != 0;
    run.cni = run.general.condensationInfoGiven != 0;
}

// Steps 64 to 67: the data files, the Display file's name, the nonzero
// sizes of the Command file and the work arrays of the results.
void openDataFiles(MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& h = run.head;
    run.dataFiles.programText = run.identity;
    run.dataFiles.newFiles = run.switches.writes;
    // The model's own data-file flags of the statement file's head: updated
    // terminal data wanted (10), data read from the terminal (11) and data
    // set by formula(initial)s to save (12).  The option "sui" asks for the
    // last file; post-simulation pass 1 needs it whatever the user said.
    run.dataFiles.terminalUpdate = h.switchOn(10) ? 1 : 0;
    run.dataFiles.terminalRead = h.switchOn(11) ? 1 : 0;
    run.dataFiles.formulaInitial = h.switchOn(12) ? 1 : 0;
    run.dataFiles.suiAsSet = run.general.saveUpdatedFormulaInitial != 0 ? 1 : 0;
    run.dataFiles.sui = (run.dataFiles.suiAsSet != 0 || run.dopostsimpass1 != 0) ? 1 : 0;
    run.dataFiles.postsimPass1 = run.dopostsimpass1;
    if (run.program->kind == ProgramKind::simulating) {
        // The updated versions a simulation writes: the final ones, and the
        // intermediate versions 3 and 4 under the model's thirteenth flag,
        // the one the update files of those versions are prepared by.
        run.dataFiles.updates = run.switches.updates;
        run.dataFiles.updatedFiles = run.switches.finalUpdates;
        run.dataFiles.perStep = h.switchOn(13) ? 1 : 0;
    }
    command::pqoadf(run.dataFiles, err);
    if (calleeFailed(err, failure)) return;
    command::pqntds(blocks::pqlg1()(blocks::lg1::kDisplayOpen), run.files.displayName, run.files.displayLength, err);
    if (calleeFailed(err, failure)) return;
    auto& nz = blocks::pqstmnz();
    command::pqsnz("pq", run.general.useMa48, nz(1), nz(2), nz(3), err);
    if (calleeFailed(err, failure)) return;
    results::pqirwa(err);
    (void)calleeFailed(err, failure);
}

// Steps 69 and 70: the log's name is reported; from here on the error
// exit knows it has been.
void reportLogName(MainRun& run, Failure& failure, ErrMsg& err)
{
    services::zvseha("off", err);
    if (calleeFailed(err, failure)) return;
    services::zvtlg(run.logChoice, run.logCompanion, err);
    if (calleeFailed(err, failure)) return;
    run.exit.logNameReported = true;
    services::zvseha("on", err);
    (void)calleeFailed(err, failure);
}

// Step 72: the options SSL and SUP, refused with several subintervals and
// off with one multi-step calculation.
void sslAndSup(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (blocks::pqpf1()(2) > 1 && (run.general.ssl != 'n' || run.general.sup != 'n')) {
        services::zvto1(R"(\n \%\% Options SSL and SUP %t)", "are not", 0, err);
        if (!err.isError()) services::zvto("   allowed when you have more than one subinterval.", err);
        if (!err.isError()) manref::manreftt("zkd3.7.7.1", "[See section 7.7.1 of ZKD-3.]", err);
        if (calleeFailed(err, failure)) return;
        return found("E-SSL/SUP incompatible with more than one subinterval", failure, err);
    }
    run.ssl = run.general.ssl;
    run.sup = run.general.sup;
    if (blocks::pqpf1()(7) == 1) run.ssl = run.sup = 'n';
}

}  // namespace

void runSetUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& h = run.head;
    auto& mt = tables::hsinc1();
    // A servant names what a run names after its Command file (the run
    // files, the made-up names of its versions of the data) after its
    // master's, so that its versions are the ones the master knows as its
    // own.
    servantMasterCommandFile(failure, err);
    if (err.isError()) return;
    run.echoAll = run.screen.echoAll == "y" || run.general.echoAll == 'y';
    // 44-46. The run's switches.
    multistep::RunSwitches sw;
    runSwitches(run, sw, failure, err);
    if (err.isError()) return;
    // 47. The closure statements.
    closureStatements(run, failure, err);
    if (err.isError()) return;
    // 48-49. The number of subtotals.
    subtotalCount(run, failure, err);
    if (err.isError()) return;
    // 50-53. The program's banner.
    programBanner(run, failure, err);
    if (err.isError()) return;
    // 54. The solution method and the run's files.
    methodAndFiles(run, sw, failure, err);
    if (err.isError()) return;
    // 55-56. The post-simulation and servants statements.
    postSimulationStatements(run, failure, err);
    if (err.isError()) return;
    servantsStatement(run, failure, err);
    if (err.isError()) return;
    // 57. The calculations' count and the method kept for the complementarity runs.
    if (run.files.udc != 0) run.dopostsimpass1 = 1;
    tables::hsinc5().dmstsl = blocks::pqpf1()(7);
    run.cpin1 = blocks::pqpf1()(7);
    services::assign(blocks::cpch1().method, mt.method);
    blocks::cplog4().automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
    // 58: zvwiacs belongs to a run that simulates.
    // 59. The extra statements against an earlier run's files.
    extraStatementsWithEarlierRun(run, failure, err);
    if (err.isError()) return;
    // 60: the options automatic accuracy cannot work with (a data program
    // has no low-memory options).
    if (blocks::pqrcw1().automaticAccuracy != 0) {
        command::pqcaa(run.general.newton, 0, 0, mt.scshm ? 1 : 0, 0, sw.finalUpdates, run.general.ssl, run.general.sup, err);
        if (calleeFailed(err, failure)) return;
    }
    // 61: levels need a simulation (and variables with levels, which the
    // simulating set-up looks for).
    if (!mt.pgdsim) run.dolevl = 0;
    earlierRunLevels(run, err);
    if (calleeFailed(err, failure)) return;
    // 62: no approximate run and no Newton correction without a
    // simulation.  The search for "$del_Newton" among the variables
    // belongs to a model with variable tables (flag 2), which the
    // simulating set-up extends.
    if (!mt.pgdsim) {
        run.approxRun = false;
        blocks::cplog1().word1 = 0;
    }
    cpSettle(run);
    run.delnewtl = 0;
    run.delnewti = -1;
    if (h.switchOn(2)) {
        newtonVariable(run, failure, err);
        if (err.isError()) return;
    }
    // 63. A servant's post-simulation switch.
    servantPostsimSwitch(run, failure, err);
    if (err.isError()) return;
    // 64-67. The data files opened.
    openDataFiles(run, failure, err);
    if (err.isError()) return;
    // 68. Every variable's solution marked for the file; the reads' texts cleared.
    if (h.switchOn(2))
        for (std::int32_t v = 1; v <= mt.numvc; ++v) mt.smnd(v) = 'y';
    for (std::int32_t r = 1; r <= mt.numrd; ++r) mt.rdtxor(r) = ' ';
    // 69-70. The log file's name reported.
    reportLogName(run, failure, err);
    if (err.isError()) return;
    // 71. The bound of the multi-step loop and whether the run extrapolates.
    run.multiStepBound = (!h.switchOn(2) || !mt.pgdsim) ? 1 : blocks::pqpf1()(7) + 1;
    run.extrapolate = run.multiStepBound > 1 && run.files.extrapolating != 0;
    // 72. The SSL and SUP statements.
    sslAndSup(run, failure, err);
    if (err.isError()) return;
    // 73-74. The subinterval loop begun.
    startSubintervalLoop(run);
}

void servantMasterCommandFile(Failure& failure, ErrMsg& err)
{
    if (blocks::mslave().isslave == 0) return;
    multistep::ServantJob job;
    multistep::pqrjsl("cmffile", job, err);
    (void)calleeFailed(err, failure);
}

void servantPostsimSwitch(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (blocks::mslave().isslave == 0) return;
    multistep::ServantJob job;
    multistep::pqrjsl("psp1", job, err);
    if (calleeFailed(err, failure)) return;
    run.dopostsimpass1 = job.psp1;
    if (run.dopostsimpass1 != 0) run.extraPass = 1;
}

void startSubintervalLoop(MainRun& run)
{
    // 73. The handling positions cleared; under automatic accuracy, the first subinterval's length.
    for (HandlingPosition& h : run.handling) {
        h.kind = "1 ";
        h.count = 0;
    }
    if (blocks::pqrcw1().automaticAccuracy != 0) {
        const double first = 1.0 / std::max(1, blocks::pqpf1()(2));
        run.firstAutomatic.done = 0.0;
        run.firstAutomatic.length = first;
        run.firstAutomatic.end = first;
    }
    // 74.  The placement switches start off, so that the first
    // subinterval fixes the closure before its shocks and writes the
    // Set/Variable Information file at the checkpoint.
    blocks::pqpf1()(1) = 0;
    run.subintervalRuns = 0;
    run.closureDone = false;
    run.shocksDone = false;
    run.atStart = {0, 0};
    run.selectionReusable = false;
    run.failureTestsDone = {};
    run.accuracyTests = accuracyTestOptions(run.options);
    run.accuracyVerdict = {};
    if (blocks::pqrcw1().automaticAccuracy != 0) run.fractions = run.firstAutomatic;
}

SubintervalFractions subintervalFractions(const MainRun& run, std::int32_t ksint, std::int32_t subintervals)
{
    if (blocks::pqrcw1().automaticAccuracy != 0) return run.firstAutomatic;
    const double n = std::max(1, subintervals);
    SubintervalFractions f;
    f.done = (ksint - 1) / n;
    f.length = 1.0 / n;
    f.end = ksint >= subintervals ? 1.0 : ksint / n;
    return f;
}

}  // namespace driver
