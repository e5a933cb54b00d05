#include "driver/mainprogram.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <utility>

#include "auxfiles/accuracysummary.hpp"
#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxopen.hpp"
#include "auxfiles/identity.hpp"
#include "auxfiles/install.hpp"
#include "auxfiles/levelsresults.hpp"
#include "auxfiles/modeltables.hpp"
#include "blocks/cpch1.hpp"
#include "blocks/cpin1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/fstpas.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqlowacc.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqclospluszeros.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqsubt1.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/cplog6.hpp"
#include "blocks/cplog5.hpp"
#include "services/leftovers.hpp"
#include "services/linewriter.hpp"
#include "linear/pqmnz.hpp"
#include "blocks/shsolcheck2.hpp"
#include "blocks/shsolcheck1.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/orsng.hpp"
#include "blocks/xqwens.hpp"
#include "blocks/xqnz2.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/pqrcw2.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/newtl.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqsin1.hpp"
#include "command/methods.hpp"
#include "manref/zvmanref.hpp"
#include "blocks/pqstmnz.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpri.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "closure/passshocks.hpp"
#include "closure/shockcheck.hpp"
#include "auxfiles/varinfo.hpp"
#include "multistep/updateextrapolation.hpp"
#include "closure/closuredriver.hpp"
#include "closure/infofiles.hpp"
#include "closure/runinfofiles.hpp"
#include "closure/shockdriver.hpp"
#include "harray/headerlist.hpp"
#include "harray/statementsupport.hpp"
#include "results/subtotaldefinitions.hpp"
#include "results/subtotalfiles.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/cplog7.hpp"
#include "closure/componenttext.hpp"
#include "linear/organise.hpp"
#include "multistep/accumulate.hpp"
#include "multistep/extrapolationpass.hpp"
#include "results/columnassembly.hpp"
#include "results/currentresults.hpp"
#include "results/coefficientwork.hpp"
#include "results/simulationsetup.hpp"
#include "results/solutionresults.hpp"
#include "results/updates.hpp"
#include "blocks/closurelists.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/nwnz.hpp"
#include "blocks/pqslc2.hpp"
#include "services/fsys.hpp"
#include "closure/install.hpp"
#include "linear/install.hpp"
#include "command/closedata.hpp"
#include "command/closemain.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/debugopts.hpp"
#include "command/install.hpp"
#include "command/scans.hpp"
#include "command/startchecks.hpp"
#include "driver/cpruns.hpp"
#include "driver/extrastatements.hpp"
#include "driver/reuseruns.hpp"
#include "driver/servantpasses.hpp"
#include "driver/sizing.hpp"
#include "harray/install.hpp"
#include "harray/headersearch.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "multistep/accuracysummary.hpp"
#include "multistep/complementarity.hpp"
#include "multistep/convergence.hpp"
#include "multistep/install.hpp"
#include "multistep/runswitches.hpp"
#include "multistep/servantjob.hpp"
#include "multistep/servants.hpp"
#include "results/cndwork.hpp"
#include "results/coefficientfiles.hpp"
#include "results/facenumbers.hpp"
#include "results/install.hpp"
#include "results/levels.hpp"
#include "results/rangetests.hpp"
#include "command/pqondf.hpp"
#include "command/datafiles.hpp"
#include "command/nzsizes.hpp"
#include "command/runfiles.hpp"
#include "manref/install.hpp"
#include "modelaccess/copy.hpp"
#include "modelaccess/install.hpp"
#include "modelaccess/pqscrs.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/logfile.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"
#include "services/stagedfiles.hpp"
#include "services/startup.hpp"
#include "services/stop.hpp"
#include "services/sysconst.hpp"
#include "sets/elementfile.hpp"
#include "sets/install.hpp"
#include "sets/memsharing.hpp"
#include "statements/compiler.hpp"
#include "statements/install.hpp"
#include "statements/selection.hpp"
#include "tables/memreport.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/setfiles.hpp"
#include "tables/simarrays.hpp"
#include "tables/stores.hpp"

namespace driver {

using services::ErrMsg;

namespace {

// The main program's name in the error trace, and its constants.
constexpr services::RoutineTrace kPqprog{"PQPROG"};
constexpr std::int32_t kProgramVersion = 41000;
constexpr std::int32_t kAuxStatementVersion = 62;
constexpr std::int32_t kMaxOtherWords = 15;

// A callee's failure: the error exit prints the trace line.
[[nodiscard]] bool calleeFailed(const ErrMsg& err, Failure& failure)
{
    if (!err.isError()) return false;
    failure = Failure::callee;
    return true;
}

// A failure the main program found itself.
void found(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::found;
}

void internalFound(std::string_view message, Failure& failure, ErrMsg& err)
{
    err.set(message);
    failure = Failure::internal;
}

// Prints a text of the main program's own; a failure to print is a callee's.
[[nodiscard]] bool say(std::string_view fmt, Failure& failure, ErrMsg& err)
{
    services::zvto(fmt, err);
    return !calleeFailed(err, failure);
}

// A storage procedure of the program, when it has one.
[[nodiscard]] bool hook(void (*procedure)(ErrMsg&), Failure& failure, ErrMsg& err)
{
    if (procedure != nullptr) procedure(err);
    return !calleeFailed(err, failure);
}

// The first n entries of an array (all of them when it is shorter).
template <class T>
std::span<const T> leading(const services::FArray<T>& a, std::int64_t n)
{
    const auto size = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, a.size()));
    return {a.data(), size};
}

// ---- Start-up (steps 1 to 43) ----------------------------------------------

}  // namespace

void initialValues(ProgramKind kind)
{
    auto& b = blocks::pqbas1();
    b.ispqprog = 1;
    b.ishesket = 0;
    blocks::pqincf().initialise = 1;
    blocks::pqincf().value = 0.0f;
    command::pqipfl();
    services::pqdebg() = {};
    services::zvbas1().pgmaxotherwordscommandline = kMaxOtherWords;
    if (kind != ProgramKind::simulating) return;
    // A simulating program's settings that do not start at zero: the
    // complementarity redo, state-bound and subtotal switches, the Newton
    // error report at the start, the E2K work file wanted, and minimum
    // nonzero sizes of 1 until a solve finds larger.
    blocks::cplog5().redoSteps = 1;
    blocks::cplog6().stateBoundErrorsFatal = 1;
    blocks::cplog8().subtotalsOnApproxRun = 1;
    blocks::newtrptlog()(1) = 1;
    blocks::e2wk().wanted = 1;
    blocks::xqnz2()(1) = 1;
    blocks::xqnz2()(2) = 1;
}

namespace {

// Step 10: the Command file is read twice, counting and then storing.
void readCommandFile(int cmfUnit, Failure& failure, ErrMsg& err)
{
    command::pqrcmf(cmfUnit, 1, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    auto& cm = command::zvcm();
    const std::int32_t characters = cm.cmst(1);
    command::zvalcm("d", cm.ncm, characters, err);
    if (calleeFailed(err, failure)) return;
    command::pqrcmf(cmfUnit, 0, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    command::cmdbop(400, std::span<std::int32_t>(services::pqdebg().debg), err);
    (void)calleeFailed(err, failure);
}

// As soon as the Command file has been read, before the named log or any
// file of the run is opened: the locks of every name the run writes or
// derives work files from (its Solution file, its updated data files'
// stems), all at once, then what killed runs of that Solution file name
// left.
void lockRun(const MainRun& run, Failure& failure, ErrMsg& err)
{
    if (run.program->kind != ProgramKind::simulating) return;
    const std::vector<services::RunName> names = command::commandFileRunNames();
    if (names.empty()) return;
    services::takeRunLocks(names, err);
    if (calleeFailed(err, failure)) return;
    if (names.front().kind == services::RunNameKind::solution) {
        const std::string& solution = names.front().name;
        (void)multistep::removeStaleServantDirectories(solution);
        // And the temporaries and work files a killed run of the name left,
        // before anything later can refuse this run and leave them too.
        (void)services::removeDeadRunLeftovers(solution);
    }
    (void)services::removeDeadTemporaryNames();
}

// Step 17: the command-line options that need a message, and the one
// combination that cannot run.
void reportCommandLineOptions(MainRun& run, Failure& failure, ErrMsg& err)
{
    const OptionSettings& o = run.options;
    if (o.tr && !say("[Will LU decompose transpose (command line)]", failure, err)) return;
    if (o.shm) {
        blocks::pqmemwf().nzshm = 1;
        if (!say("[Will share memory (command line)]", failure, err)) return;
    }
    if (o.nrp) {
        blocks::pqpf1()(14) = 0;
        if (!say("[Will not reuse pivots (command line)]", failure, err)) return;
    }
    if (o.m28) {
        run.screen.useMa48 = 0;
        run.general.useMa48 = 0;
        if (!say("[Will use MA28 (command line)]", failure, err)) return;
    }
    // The solver and the transpose are chosen by the option word, the
    // options screen or the Command file; from here on the general options
    // hold the choice that the solve, the option report and the size report
    // all read.
    if (run.screen.useMa48 == 0) run.general.useMa48 = 0;
    if (o.tr) run.general.luTranspose = 1;
    if (o.nosim && !say("[Not doing a simulation (command line)]", failure, err)) return;
    if (transposesLhs(run) && !usesMa48(run)) {
        // The continuation is the format's second piece, so that its new
        // line is one and not two characters of the text.
        services::zvto2(R"(\n \%\% Sorry. You cannot LU decompose the tranpose %t)", R"(\n   when using the MA28 routines.)",
                        "of the LHS Matrix", " ", 0, 0, err);
        if (calleeFailed(err, failure)) return;
        found("E-Cannot LU decomp tranpose if using MA28", failure, err);
    }
}

}  // namespace

// Step 31: the template serves only models whose flags fit it.
void checkProgramFlags(const MainRun& run, Failure& failure, ErrMsg& err)
{
    const auto& h = run.head;
    if (h.switchOn(7)) {
        if (blocks::pqtpri().ucmemTop != 0) return found("E-LOWMEM and RUNTSS incompatible", failure, err);
        return internalFound("E-Program flag inconsistency", failure, err);
    }
    if (!h.switchOn(2)) return;
    const bool fits = !h.switchOn(9) && !h.switchOn(13) && !h.switchOn(6) && h.switchOn(14) && h.switchOn(4);
    if (!fits) internalFound("E-Program flag inconsistency", failure, err);
}

// Step 33: the range-restriction and update tables of the Table file.
void readRangeAndUpdateTables(Failure& failure, ErrMsg& err)
{
    const int t = blocks::pqun1()(blocks::un1::kAuxTable);
    std::string longName(80, ' ');
    std::int32_t tpcr = 0;
    harray::getimc(t, "TPCR", std::span<std::int32_t>(&tpcr, 1), 1, 1, 1, 1, longName, err);
    if (calleeFailed(err, failure)) return;
    tables::alcsvr(std::max(1, tpcr), err);
    if (calleeFailed(err, failure)) return;
    // PGCN is read at the length the file gives it; its 11th value counts
    // the update statements.
    std::int32_t present = 0;
    harray::ps4bfs(t, "PGCN", present, err);
    if (calleeFailed(err, failure)) return;
    std::int32_t length = 12;   // a missing header is reported by the read below
    if (present != 0) {
        std::string dataType(2, ' ');
        std::string storage(4, ' ');
        std::int32_t ndim = 0;
        std::array<std::int32_t, 7> sizes{};
        harray::rdr2ha(t, dataType, storage, 7, ndim, sizes, longName, err);
        if (calleeFailed(err, failure)) return;
        length = ndim >= 1 ? sizes[0] : 0;
    }
    if (length < 11 || length > 64) return internalFound("E-Unexpected size of PGCN", failure, err);
    std::array<std::int32_t, 64> pgcn{};
    harray::getimc(t, "PGCN", pgcn, length, 1, length, 1, longName, err);
    if (calleeFailed(err, failure)) return;
    const std::int32_t numud = std::max(0, pgcn[10]);
    tables::allud(std::max(1, numud), err);
    if (calleeFailed(err, failure)) return;
    // The update statements of a simulating model: their kinds, and per
    // statement its coefficient numbers and their start in one pool.
    // UDLSCN takes UDNC as well, as the table file gives it.
    auto& m = tables::hsinc1();
    m.numud = numud;
    m.dimudcvi = 0;
    if (numud > 0) {
        std::vector<std::string> kinds(static_cast<std::size_t>(numud));
        harray::getcvc(t, "UDTP", kinds, 1, 1, numud, 1, longName, err);
        if (calleeFailed(err, failure)) return;
        for (std::int32_t i = 1; i <= numud; ++i) {
            const std::string& k = kinds[static_cast<std::size_t>(i - 1)];
            m.udtp(i) = k.empty() ? ' ' : k[0];
        }
        const auto column = [&](services::FArray<std::int32_t>& a) {
            return std::span<std::int32_t>(a.data(), static_cast<std::size_t>(numud));
        };
        harray::getimc(t, "UDNC", column(m.udlscn), numud, 1, numud, 1, longName, err);
        if (!err.isError()) harray::getimc(t, "UDNC", column(m.udncvi), numud, 1, numud, 1, longName, err);
        if (!err.isError()) harray::getimc(t, "UDCP", column(m.udcvip), numud, 1, numud, 1, longName, err);
        if (calleeFailed(err, failure)) return;
        for (std::int32_t i = 1; i <= numud; ++i) m.dimudcvi += m.udncvi(i);
    }
    tables::alludcvi(std::max(1, m.dimudcvi), err);
    if (calleeFailed(err, failure)) return;
    if (numud > 0 && m.dimudcvi > 0) {
        harray::getimc(t, "UDCV", std::span<std::int32_t>(m.udcvi.data(), static_cast<std::size_t>(m.dimudcvi)),
                       m.dimudcvi, 1, m.dimudcvi, 1, longName, err);
        (void)calleeFailed(err, failure);
    }
}

void settleRequiredFigures(ErrMsg& err)
{
    auto& mt = tables::hsinc1();
    mt.machf = services::zvbnf1("machf", err);
    if (err.isError()) return;
    mt.reqf = std::clamp(mt.reqf, 0, std::max(0, mt.machf));
}

SubtotalChoice complementaritySubtotal(bool approxRun, bool subtotalsOnApproxRun, char letter, std::int32_t subtotals)
{
    SubtotalChoice c;
    if (!approxRun || !subtotalsOnApproxRun) return c;
    if (letter == 'n') return c;
    if (letter != ' ') {
        c.cpch2 = letter;
        c.added = 1;
    } else if (subtotals > 0) {
        c.cpch2 = 'f';
        c.added = 1;
        c.announce = true;
    }
    return c;
}

void servantDisplays(MainRun& run, Failure& failure, ErrMsg& err)
{
    // A servant leaves the displays at all steps to its master; its writes
    // to the terminal (the switch the passes read) stay.
    if (blocks::mslave().isslave == 0) return;
    blocks::cplog1a().firstAccuratePassMade = 1;
    if (run.general.displayAllStepsCopy == 0) return;
    run.general.displayAllStepsCopy = 0;
    services::zvto1(R"(\n [This servant program will not do Displays at all steps)"
                    R"(\n   though the master program will do so for steps %t.]\n)",
                    "it carries out", 0, err);
    if (calleeFailed(err, failure)) return;
    if (run.general.displayAllSteps != 0)
        (void)say(R"( [However this program will do writes to the terminal\n  for all steps it carries out.]\n)", failure, err);
    else
        (void)say(" ", failure, err);
}

void startUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    const std::string identity = services::padded(p.identity->identity, 70);
    // 1-2.
    initialValues(p.kind);
    services::zvstrt(identity, " ", 0, 0, "PQPROG", kProgramVersion, err);
    if (calleeFailed(err, failure)) return;
    auto& zb = services::zvbas1();
    // 3.
    if (zb.logcml || zb.loncml) {
        run.logChoice = 0;
        run.exit.logNameReported = true;
    }
    // 4.
    if (zb.pgmaxotherwordscommandline > kMaxOtherWords)
        return internalFound("E-LocalDimOtherWords too small", failure, err);
    // 5.
    std::vector<std::string> words;
    for (std::int32_t i = 0; i < zb.pgnumotherwordscommandline; ++i)
        words.push_back(services::trimmed(zb.pgotherwordscommandline[static_cast<std::size_t>(i)]));
    readOptionWords(words, zb.cmfcml, p.kind, run.options, run.otherWords, err);
    if (err.isError()) {
        failure = Failure::found;
        return;
    }
    // 6.
    const services::Pqdebg& debg = services::pqdebg();
    if (debg(47) != 0) {
        if (debg(148) != 0 && debg(100) != 0 &&
            !say(" ** DEBG(100,148) set so get Rel 9 reuse of pivots strategy. **", failure, err))
            return;
        if (debg(148) == 0 && debg(100) == 0 &&
            !say(" ** [Now using Release 10 reuse of pivots strategy.] **", failure, err))
            return;
    }
    // 7.
    // The log-choice flag and its companion travel through the options
    // screen and the general options to zvtlg (step 70).
    run.screen.temporaryLogInUse = run.logChoice;
    run.screen.keepTemporaryLog = run.logCompanion;
    // The screen's finish clears every debug switch before applying the
    // basic options; the switches the command line set ("-deb=") would be
    // lost without a word, so they are put back on after it.
    const services::Pqdebg fromCommandLine = services::pqdebg();
    command::pqcop("pq", run.screen, identity, 400, std::span<std::int32_t>(services::pqdebg().debg), err);
    if (calleeFailed(err, failure)) return;
    for (int n = 1; n <= 400; ++n)
        if (fromCommandLine(n) != 0) services::pqdebg()(n) = 1;
    run.logChoice = run.screen.temporaryLogInUse;
    run.logCompanion = run.screen.keepTemporaryLog;
    run.commandFile = run.screen.commandFile;
    // The figures of agreement chosen on the screen (RQF); the general
    // options of a Command file may choose again (step 16).
    tables::hsinc1().reqf = run.screen.reqf;
    if (run.screen.newton != 0) blocks::newtl()(1) = blocks::newtl()(2) = 1;
    // 8-9.
    services::zvrpt(run.reportOn, run.reportUnit, err);
    if (calleeFailed(err, failure)) return;
    command::zvalcm("p", 1, 1, err);
    if (calleeFailed(err, failure)) return;
    // 10-11.
    if (run.commandFile != 0) {
        readCommandFile(run.screen.commandFileUnit, failure, err);
        if (err.isError()) return;
        lockRun(run, failure, err);
        if (err.isError()) return;
    }
    if (debg(95) != 0) {
        float mb = 0.0f;
        services::zvhmem("at the start", mb, err);
        if (calleeFailed(err, failure)) return;
    }
    // 12.
    command::pqcexs(run.commandFile, run.extra, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 13: a generated program has its preliminary pass and the stores that
    // grow as sets are worked out.
    blocks::pqprei().hasPreliminaryPass = 1;
    blocks::pqtpri().ucmemTop = 1;
    blocks::pqtpei().makeRoom = 1;
    blocks::pqtpei().noFixedMaximum = 1;
    blocks::pqtpsi().advanceByActualSize = 1;
    blocks::pqprei().inPreliminaryPass = 0;
    blocks::pqprei().layoutFixed = 0;
    // 14-15.
    std::string statementName(512, ' ');
    std::string tableName(512, ' ');
    auxfiles::pqoaxf("pq", statementName, tableName, err);
    if (calleeFailed(err, failure)) return;
    run.servants.auxStem = services::trimmed(statementName);   // copied into servant directories
    auxfiles::pqipnv("pq", identity, blocks::pqun1()(blocks::un1::kAuxTable), run.identity, err);
    if (calleeFailed(err, failure)) return;
    // 16-17.
    if (run.commandFile != 0) {
        run.general.servantsOnCommandLine = run.options.serv1 || run.options.serv2 ? 1 : 0;
        run.general.commandLineServants = run.options.serv2 ? 2 : (run.options.serv1 ? 1 : 0);
        run.general.temporaryLogInPlace = run.logChoice;
        // A program that can release and allocate again its coefficients
        // shares their memory with the solve when asked to.
        run.general.offerCsshm = p.storage.allocateAll != nullptr && p.storage.releaseAll != nullptr ? 1 : 0;
        // The zero-coefficient switches are the main program's, which the
        // options screen set and the passes read: the Command file's
        // statements change those, and without them they stay as the screen
        // left them.
        run.general.keepZerosStep1 = run.screen.keepZerosStep1;
        run.general.keepZerosLaterSteps = run.screen.keepZerosLaterSteps;
        command::pqopcf(run.general, identity, err);
        if (calleeFailed(err, failure)) return;
        run.screen.keepZerosStep1 = run.general.keepZerosStep1;
        run.screen.keepZerosLaterSteps = run.general.keepZerosLaterSteps;
        run.logChoice = run.general.temporaryLogInPlace;
    }
    reportCommandLineOptions(run, failure, err);
    if (err.isError()) return;
    // 18.
    settleRequiredFigures(err);
    if (calleeFailed(err, failure)) return;
    // 19.
    const char* writeType = debg(184) != 0 ? "4b" : "ha";
    zb.programslfilewritetype = writeType;
    zb.programeqfilewritetype = writeType;
    zb.programenvfilewritetype = writeType;
    // 20.
    servantDisplays(run, failure, err);
    if (err.isError()) return;
    // 22.
    services::zvsrnd(0, run.general.randomize);
    run.cpuStart = services::zvcpu();
    // 23-24.
    auxfiles::pqraxs(blocks::pqun1()(blocks::un1::kAuxStatement), kAuxStatementVersion, run.head, run.approxRun, err);
    if (calleeFailed(err, failure)) return;
    auxfiles::storeHeadCounts(run.head);
    run.simulates = run.head.switchOn(5);
    // A simulating program's PGDSIM is its model's simulation flag; the
    // run's options may turn it off (pqpop).
    if (run.program->kind == ProgramKind::simulating) tables::hsinc1().pgdsim = run.simulates;
    // A Set/Variable Information file needs equations and variables.
    if (run.head.numeq == 0 || run.head.numvc == 0) run.general.sviGiven = 0;
    // 25.
    tables::allocateStartupTables(auxfiles::headCounts(run.head, true), run.extra, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 26-28: from here on the data files can be closed by the error exit.
    auxfiles::pqiafs();
    blocks::pqslc1().open = 0;
    blocks::pqslc1().complete = 0;
    run.exit.tablesReady = true;
    services::zvseha("off", err);
    if (calleeFailed(err, failure)) return;
    // 29-31.
    if (debg(26) == 0) {
        auxfiles::pqcaxd("pq", run.head.creation, run.tableCreation, blocks::pqun1()(blocks::un1::kAuxTable),
                         services::padded(p.identity->creation, 40), err);
        if (calleeFailed(err, failure)) return;
    } else {
        run.tableCreation = run.head.creation;
    }
    auxfiles::pqcgrn(blocks::pqun1()(blocks::un1::kAuxTable), err);
    if (calleeFailed(err, failure)) return;
    checkProgramFlags(run, failure, err);
    if (err.isError()) return;
    // 32.
    auto& mt = tables::hsinc1();
    mt.zdzval = 0.0f;
    mt.ndzval = 0.0f;
    mt.scshm = false;
    blocks::pqpf1()(13) = 0;
    run.rangeSwitch = 1;
    // 33-34.
    readRangeAndUpdateTables(failure, err);
    if (err.isError()) return;
    std::string creation(40, ' ');
    auxfiles::pqrxt1(blocks::pqun1()(blocks::un1::kAuxTable), "pq", run.head, creation, run.nucs, err);
    if (calleeFailed(err, failure)) return;
    // 35: variables and equations belong to a simulating model.
    if (run.head.switchOn(2) || run.head.switchOn(6)) {
        auxfiles::pqrxt2(blocks::pqun1()(blocks::un1::kAuxTable), "pq", run.head, err);
        if (calleeFailed(err, failure)) return;
    }
    // 36, 39-40.
    tables::pqaiinsvsk("p", 1, 1, err);
    if (calleeFailed(err, failure)) return;
    // The tolerances of a model's complementarities.
    if (tables::hscomp().numcp > 0) {
        multistep::pqcpbt(run.commandFile != 0, err);
        if (calleeFailed(err, failure)) return;
    }
    sets::pqrfe(blocks::pqun1()(blocks::un1::kAuxTable), run.elementsUnit, err);
    if (calleeFailed(err, failure)) return;
    services::zvseha("on", err);
    if (calleeFailed(err, failure)) return;
    // 42: the extra statements of the Command file.
    blocks::pqlg1()(blocks::lg1::kExsOpen) = 0;
    run.modelFiles = tables::hsinc5().numfl;
    if (run.commandFile != 0) {
        statements::ExtraCompilation xc;
        xc.extrasAllowed = run.head.switchOn(17);
        xc.elementUnit = run.elementsUnit;
        // The extra statements' coefficient lists follow the model's own in
        // CSRIG; starting the fill at 0 wrote them over the lists of the
        // model's first statements.
        xc.csrigFill = run.head.csrigCount;
        statements::pqpeac(xc, err);
        // Recorded with the run's other files before the outcome is tested,
        // so that the closing of the run deletes the work file also when
        // the extra statements stop the run.
        run.exsUnit = xc.exsUnit;
        blocks::pqun1()(blocks::un1::kExs) = xc.exsUnit;
        blocks::pqlg1()(blocks::lg1::kExsOpen) = xc.exsOpen ? 1 : 0;
        if (calleeFailed(err, failure)) return;
        run.extraStatements = xc.exsWritten;
        auto& t = tables::hsinc5();
        blocks::pqtpsi().nssmp = t.ssmpst(t.numss + 1) - 1;
        // Files of "xfile" statements: the status letter kept after the
        // model's last file moves after the last new one.
        if (t.numfl > run.modelFiles) {
            t.fludst(t.numfl + 1) = t.fludst(run.modelFiles + 1);
            for (std::int32_t f = run.modelFiles + 1; f <= t.numfl; ++f) t.fludst(f) = 'n';
        }
    }
    // 43.
    if (debg(81) != 0) {
        const auto& t = tables::hsinc5();
        services::zvto2i(R"(\n [NUMST=%i, MMNST=%i])", R"(\x)", t.numst, t.mmnst, err);
        if (!err.isError()) services::zvto2i(" [NUMSS=%i, MMNSS=%i]", R"(\x)", t.numss, t.mmnss, err);
        if (!err.isError()) services::zvto2i(" [NUMIG=%i, MMNIG=%i]", R"(\x)", t.numig, t.mmnig, err);
        if (!err.isError()) services::zvto2i(" [NUMFL=%i, MMNFL=%i]", R"(\x)", t.numfl, t.mmnfl, err);
        if (!err.isError()) services::zvto2i(" [NUMWR=%i, MMNWR=%i]", R"(\x)", t.numwr, t.mmnwr, err);
        if (!err.isError()) services::zvto2i(R"( [NUMTR=%i, MMNTR=%i]\n)", R"(\x)", t.numtr, t.mmntr, err);
        (void)calleeFailed(err, failure);
    }
}


// ---- Run set-up (steps 44 to 74) -------------------------------------------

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

void runSetUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& h = run.head;
    auto& mt = tables::hsinc1();
    run.echoAll = run.screen.echoAll == "y" || run.general.echoAll == 'y';
    // 44-46.
    tables::pqtem(run.elementsUnit, err);
    if (calleeFailed(err, failure)) return;
    multistep::RunSwitches sw;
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
    counts.numwr = h.numwr;
    counts.numtr = h.numtr;
    // The model's assertions: without them none is ever selected.
    counts.assertions = h.count13;
    multistep::pqpop(sw, run.approxRun ? 1 : 0, skip, counts, err);
    if (calleeFailed(err, failure)) return;
    run.switches = sw;
    mt.pgdsim = sw.simulation != 0;
    if (run.program->kind == ProgramKind::simulating) run.equations = sw.equations != 0;
    blocks::pqpf1()(11) = sw.cpuReport;
    tables::pqmels(err);
    if (calleeFailed(err, failure)) return;
    // 47: the closure statements belong to a run that simulates.
    run.closurePresent = false;
    run.shocksPresent = false;
    if (run.program->kind == ProgramKind::simulating && run.commandFile != 0 && mt.pgdsim) {
        int closure = 0, shock = 0, dataShock = 0;
        command::pqclos(closure, shock, dataShock, err);
        if (calleeFailed(err, failure)) return;
        run.closurePresent = closure != 0;
        run.shocksPresent = shock != 0;
        run.shocksNeedFormulas = dataShock != 0;
    }
    // 48.
    command::pqcsbt(run.commandFile, mt.pgdsim ? 1 : 0, tables::hsinc5().nsubto, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 49: the approximate-run switch is off in a data program, so the
    // letter stays blank and no subtotal is added.
    {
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
    // 50: the counts whose flags are off are not offered.
    std::array<std::int32_t, 5> c = h.counts;
    if (!h.switchOn(2)) c[0] = 0;
    if (!h.switchOn(1)) c[1] = 0;
    if (!h.switchOn(8)) c[2] = 0;
    if (!h.switchOn(16)) c[3] = 0;
    // 51-53.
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
    // 54.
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
    // 55-56.
    postSimulationStatements(run, failure, err);
    if (err.isError()) return;
    servantsStatement(run, failure, err);
    if (err.isError()) return;
    // 57.
    if (run.files.udc != 0) run.dopostsimpass1 = 1;
    tables::hsinc5().dmstsl = blocks::pqpf1()(7);
    run.cpin1 = blocks::pqpf1()(7);
    services::assign(blocks::cpch1().method, mt.method);
    blocks::cplog4().automaticAccuracy = blocks::pqrcw1().automaticAccuracy;
    // 58: zvwiacs belongs to a run that simulates.
    // 59.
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
    // 63.
    servantPostsimSwitch(run, failure, err);
    if (err.isError()) return;
    // 64-67.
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
    if (calleeFailed(err, failure)) return;
    // 68.
    if (h.switchOn(2))
        for (std::int32_t v = 1; v <= mt.numvc; ++v) mt.smnd(v) = 'y';
    for (std::int32_t r = 1; r <= mt.numrd; ++r) mt.rdtxor(r) = ' ';
    // 69-70: from here on the log name has been reported.
    services::zvseha("off", err);
    if (calleeFailed(err, failure)) return;
    services::zvtlg(run.logChoice, run.logCompanion, err);
    if (calleeFailed(err, failure)) return;
    run.exit.logNameReported = true;
    services::zvseha("on", err);
    if (calleeFailed(err, failure)) return;
    // 71.
    run.multiStepBound = (!h.switchOn(2) || !mt.pgdsim) ? 1 : blocks::pqpf1()(7) + 1;
    run.extrapolate = run.multiStepBound > 1 && run.files.extrapolating != 0;
    // 72.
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
    // 73-74.
    startSubintervalLoop(run);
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
    // 73.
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


// ---- The data-program run loop ---------------------------------------------

namespace {

[[nodiscard]] bool takeStamp(Stamp& s, Failure& failure, ErrMsg& err)
{
    s.cpu = services::zvcpu();
    services::zvielaps(s.year, s.day, s.seconds, err);
    return !calleeFailed(err, failure);
}

// "[CPU for <what> is <seconds> seconds.]" and the elapsed time since `from`.
[[nodiscard]] bool cpuReport(std::string_view what, std::string_view elapsedLead, const Stamp& from, Failure& failure, ErrMsg& err)
{
    services::zvto2r("[CPU for %t is %r seconds.]", R"(\x)", what, " ", services::zvcpu() - from.cpu, 0.0f, err);
    if (!err.isError())
        services::zvrelaps(elapsedLead, " ", " ", " ", from.year, from.day, from.seconds, err);
    return !calleeFailed(err, failure);
}

}  // namespace

namespace {

// What the sizing works out from the model tables after the preliminary
// pass of a simulating program.
struct SolutionSizes {
    std::int64_t tbcol = 0;   // TBCOL: components of the variables with results
    std::int64_t rb = 0;      // RB: rows and backsolved components
    std::int64_t widest = 0;  // W: the largest updated coefficient
};

// Each variable's start in the results store: the condensed, backsolved
// and substituted variables one after another in variable order, the first
// at 1.  The post-simulation job's second pass puts the results back there
// and checks these starts; nothing else sets them.
void resultStarts(Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    std::int32_t start = 1;
    for (std::int32_t v = 1; v <= m1.numvc && v <= m1.vcwkst.size(); ++v) {
        const char status = m1.vcstat(v);
        if (status != 'c' && status != 'b' && status != 'B') {
            m1.vcwkst(v) = 0;
            continue;
        }
        std::int32_t size = 0;
        tables::pqcvsiz("vc", v, size, err);
        if (calleeFailed(err, failure)) return;
        m1.vcwkst(v) = start;
        start += size;
    }
}

// Steps 6 to 10: the solution's sizes, the components of the variables,
// the list of variables with results, the levels values and the Newton
// error terms.
void solutionSizes(MainRun& run, SolutionSizes& out, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    // 7 (before 6, whose counts it gives): the components of the variables.
    if (run.simulates) {
        tables::pqobsz(m1.numvc, whole(m1.vcnind), whole(m1.vcstn), whole(m1.vcpgch), "Variable", whole(m1.ncp), err);
        if (calleeFailed(err, failure)) return;
    }
    // 6.
    out = SolutionSizes{};
    for (std::int32_t v = 1; v <= m1.numvc; ++v) {
        const char st = m1.vcstat(v);
        if (st == 'c' || st == 'b') out.tbcol += m1.ncp(v);
        if (st == 'b') out.rb += m1.ncp(v);
    }
    for (std::int32_t c = 1; c <= m1.numcs; ++c) {
        if (m1.csiufm(c) != 'y') continue;
        std::int64_t size = 1;
        for (std::int32_t k = 1; k <= m1.csnind(c); ++k) size *= std::max(0, m1.csdim(c, k));
        out.widest = std::max(out.widest, size);
    }
    m5.tbcol = static_cast<std::int32_t>(out.tbcol);
    run.sizedColumns = m5.tbcol;
    // 8.
    if (m1.pgdsim) {
        closure::pqcvc('b', m1.numvc, whole(m1.vcnam), whole(m1.ncp), whole(m1.vcstat), m1.numbvc, whole(m1.bvcnam),
                       whole(m1.bvcncp), err);
        if (calleeFailed(err, failure)) return;
    }
    // 9.
    m5.tlval = 0;
    if (m1.pgdsim && run.dolevl != 0) {
        tables::pqlevc(err);
        if (calleeFailed(err, failure)) return;
    }
}

// Steps 10 and 13 to 15: the simulation arrays in the order of the sizing
// table, each allocated once at its final size.
void simulationArrays(MainRun& run, bool modelNeeded, const tables::SystemSizes& sizes, const SolutionSizes& solution,
                      Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const auto& mem = blocks::pqmemwf();
    const bool newtonVariable = run.delnewtl != 0;
    // 10.
    m5.newterrDim = newtonVariable ? std::max(1, sizes.rows + 2) : 1;
    // 13.
    m5.mmcomp = std::max(1, sizes.maxComponents);
    SizingSwitches sw;
    sw.modelNeeded = modelNeeded;
    sw.newtonVariable = newtonVariable;
    sw.simulates = m1.pgdsim;
    sw.shocks = run.shocksPresent;
    sw.closure = run.closurePresent;
    sw.preliminaryPass = blocks::pqprei().hasPreliminaryPass != 0;
    sw.sharedUpdates = mem.udcshm != 0;
    sw.sharedNonzeros = mem.nzshm != 0;
    sw.sol1OnFile = mem.usesol1wk != 0;
    sw.mstsolOnFile = mem.usemstsolwk != 0;
    sw.fgaOnFile = mem.usefgawk != 0;
    const std::string method = services::trimmed(m1.method);
    const std::string startMethod = services::trimmed(blocks::cpch1().method);
    sw.graggOrMidpoint = method == "gragg" || method == "midpt" || startMethod == "gragg" || startMethod == "midpt";
    sw.approximateRun = blocks::cplog1().keepIntermediate != 0;
    sw.severalOrAutomatic = blocks::pqpf1()(2) > 1 || blocks::cplog4().automaticAccuracy != 0;
    sw.scaling = run.accuracy.scale != 0;
    SizingCounts n;
    n.rows = sizes.rows;
    n.columns = sizes.cols;
    n.components = sizes.maxComponents;
    n.tbcol = solution.tbcol;
    n.widest = solution.widest;
    n.mmnrow = m5.mmnrow;
    const auto table = sizingTable(sw, n);
    using Alloc = void (*)(std::int32_t, ErrMsg&);
    const std::array<Alloc, kSizingRows> allocators = {
        &tables::allmnr,
        &tables::all_newterr,
        &tables::allmnc,
        &tables::allmli,
        &tables::allsh,
        [](std::int32_t size, ErrMsg& e) { tables::allucm("d", size, e); },
        &tables::allsmr,
        &tables::allbnc,
        &tables::all_sol1,
        &tables::all_lstsol,
        &tables::all_mstsol,
        &tables::all_levres,
        &tables::allsrw,
        [](std::int32_t size, ErrMsg& e) { tables::allcow("d", size, e); },
        &tables::allfga,
        &tables::allmv,
        &tables::all_sim1,
        &tables::all_scal,
    };
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (!table[row].allocated) continue;
        allocators[row](static_cast<std::int32_t>(table[row].size), err);
        if (calleeFailed(err, failure)) return;
    }
}

}  // namespace

// E: after the preliminary pass, the coefficient layout, the reports and
// the simulation arrays.
void afterPreliminaryPass(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    const bool share = blocks::pqmemwf().csshm != 0;
    if (!servantSets(failure, err)) return;
    // Post-simulation pass 2 only places the coefficients its statements
    // added; everything else keeps its size from the preliminary pass.
    const bool postsimStatements = blocks::pqpostsim1().postsimStatements != 0;
    if (share && !postsimStatements && p.storage.releaseAll) {
        p.storage.releaseAll(err);
        if (calleeFailed(err, failure)) return;
    }
    tables::CoefficientTotals totals;
    tables::pqapr1(true, totals, err);
    if (calleeFailed(err, failure)) return;
    if (postsimStatements) return;
    const bool simulating = p.kind == ProgramKind::simulating;
    // A simulating program needs its model for a simulation, for closure
    // statements and for the Set/Variable Information file.
    const bool modelNeeded = simulating ? run.simulates || run.closurePresent || run.svi : run.head.switchOn(2);
    tables::SystemSizes sizes;
    tables::pqapr2(modelNeeded, sizes, err);
    if (calleeFailed(err, failure)) return;
    SolutionSizes solution;
    if (simulating) {
        solutionSizes(run, solution, failure, err);
        if (err.isError()) return;
        // The Data Work records of the updated coefficients, now that their
        // sets' sizes are known: the two-step methods read them back.
        results::dataWorkPositions(err);
        if (calleeFailed(err, failure)) return;
        resultStarts(failure, err);
        if (err.isError()) return;
    }
    const auto& t = tables::hsinc5();
    tables::Pqmem1Input m1;
    m1.realTotal = totals.real;
    m1.intTotal = totals.integer;
    tables::pqmem1(m1, err);
    if (calleeFailed(err, failure)) return;
    tables::Pqmem2Input m2;
    m2.statements = t.numig;
    m2.sets = t.numst;
    m2.subsets = t.numss;
    m2.coefficients = run.head.numcs;
    m2.coefficientArgs = run.head.ncsstn;
    m2.writes = t.numwr;
    m2.reads = run.head.numrd;
    m2.files = t.numfl;
    m2.csmvc = run.head.csmvcSize;
    m2.csrig = run.head.csrigCount;
    tables::pqmem2(m2, err);
    if (calleeFailed(err, failure)) return;
    tables::PqtmemInput tm;
    tables::pqtmem(tm, err);
    if (calleeFailed(err, failure)) return;
    if (simulating) {
        simulationArrays(run, modelNeeded, sizes, solution, failure, err);
        if (err.isError()) return;
    } else {
        // The simulation arrays of a program that does not simulate.
        for (auto* alloc : {&tables::allsh, &tables::allsmr, &tables::allbnc, &tables::all_sol1, &tables::all_lstsol,
                            &tables::all_mstsol, &tables::all_levres, &tables::allsrw, &tables::allfga, &tables::allmv,
                            &tables::all_sim1, &tables::all_scal}) {
            (*alloc)(1, err);
            if (calleeFailed(err, failure)) return;
        }
    }
    // The model's own update and variable arrays, once their sets' sizes
    // are known: nothing else allocates them outside memory sharing.
    if (simulating && tables::hsinc1().pgdsim) {
        if (run.switches.updates != 0 && blocks::pqmemwf().udcshm == 0 && !hook(p.storage.allocateUpdates, failure, err))
            return;
        // Under variable memory sharing the backsolves allocate them.
        if (blocks::pqmemwf().vcshm == 0 && !hook(p.storage.allocateVariables, failure, err)) return;
    }
    if ((share || blocks::mslave().isslave != 0) && p.storage.allocateAll) {
        p.storage.allocateAll(err);
        if (calleeFailed(err, failure)) return;
    }
    // An earlier run's Equations file gives the equations of the first pass.
    if (simulating && blocks::pqpf1()(17) != 0) earlierRunSizing(run, sizes.rows, sizes.cols, failure, err);
}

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

bool simulatingKind(const MainRun& run) { return run.program->kind == ProgramKind::simulating; }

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
        run.equationsRewind = blocks::pqrcw1().automaticAccuracy != 0 && services::pqdebg()(74) == 0 &&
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

void solutionTop(MainRun& run, std::string_view action, ErrMsg& err);

// The pass of the post-simulation job under way: 1 to 3, 0 outside it.
std::int32_t postSimulationPass()
{
    const auto& ps = blocks::pqpostsim1();
    if (ps.word1 == 0) return 0;
    return ps.postsimPass1 != 0 ? 1 : ps.postsimStatements != 0 ? 2 : ps.postsimPass3 != 0 ? 3 : 0;
}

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

// ---- The pass body -----------------------------------------------------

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
    sw.doAllReadsAndFormulas = services::pqdebg()(14) && blocks::pqprei().inPreliminaryPass == 0;
    sw.auxTableUnit = blocks::pqun1()(blocks::un1::kAuxTable);
    sw.rangeTestInitial = blocks::pqrcw2().initialValues;
    sw.step = pf(3);
    sw.solution = pf(6);
    sw.subinterval = pf(1);
    sw.writes = run.switches.writes;
    sw.displays = run.switches.displays;
    sw.assertions = run.switches.assertions;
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

Stage passSetUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    // 1-2.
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
    // 3.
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
    // 5.
    if (!takeStamp(run.passStart, failure, err)) return Stage::errorExit;
    if (args.passCount == 1 && blocks::mslave().isslave == 0 && run.firstSolveReport) run.afterFirstSolve = run.passStart;
    const std::int32_t ksint = pf(1);
    const std::int32_t kmstsl = pf(6);
    args.laterPass = ksint > 1 || args.passCount > 1 ? 1 : 0;
    args.firstPassOfRun = args.passCount == 1 && kmstsl == 1 && ksint == 1 ? 1 : 0;
    blocks::fstpas().firstPass = args.firstPassOfRun;
    // 7.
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
    // The post-simulation job's report word is not kept: words 3 and 5
    // together never hold here.
    run.newtonReport = (nr(1) != 0 && firstOfCalculation1 && pf(1) == 1) ||
                       (nr(2) != 0 && firstOfCalculation1 && pf(1) > 1) || nr(4) != 0;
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
    // 9.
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
    mt.fmrhsc = formRightHandSides(at, pf(17) != 0, run.files.saveEquations != 0, services::pqdebg()(12) != 0);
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
    // 11.
    args.dataVersion = readColumn(preliminary, args.passCount, ksint);
    args.firstCalculationFirstPass = args.passCount == 1 && kmstsl == 1 ? 1 : 0;
    args.coefficientFile = args.passCount == 1 && kmstsl == 1 && pf(17) == 0 ? 1 : 0;
    if (simulatingKind(run) && postSimulationPass() != 0) postSimulationVersions(run);
    // 12, 15.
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

// A Newton correction step repeats the pass body from its per-pass
// switches.
Stage newtonReentry(MainRun& run, Failure& failure, ErrMsg& err) { return passSwitches(run, failure, err); }

// The start of the reads and formulas, for both kinds: the statement
// file at "BCBC", the time stamp and the pass's settings of the data
// statements.
[[nodiscard]] bool startReadsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const std::int32_t ksint = pf(1);
    // 17-18.
    std::string label(4, ' ');
    harray::posfil(blocks::pqun1()(blocks::un1::kAuxStatement), "BCBC", label, err);
    if (calleeFailed(err, failure)) return false;
    services::zvbas1().tfilpb = label;
    if (!takeStamp(run.readsStart, failure, err)) return false;
    // 20.  The data statements of the drivers and of the extra statements
    // read the pass's settings from the model access layer.
    auto& ps3 = modelaccess::pqscrsPassSettings();
    ps3.firstPass = args.firstCalculationFirstPass != 0;
    ps3.writeNow = args.flag8 != 0;
    ps3.laterPass = args.laterPass != 0;
    ps3.nfl = tables::hsinc5().numfl;
    ps3.readColumn = args.dataVersion;
    ps3.writeColumn = 1;
    ps3.pass = std::max(1, pf(3));
    ps3.passes = pf(5);
    ps3.subinterval = ksint;
    ps3.attempt = run.subintervalRuns;
    ps3.subintervals = pf(2);
    ps3.writeAllSteps = run.general.displayAllSteps != 0;
    ps3.terminalLayout = run.general.terminalWriteOrder;
    ps3.noLabels = run.general.noElementLabels != 0;
    // The option in force: on as well whenever the post-simulation job's
    // pass 1 follows, which reads the SUIFIL.
    ps3.saveInit = run.dataFiles.sui != 0;
    args.files = tables::hsinc5().numfl;
    args.rangeSwitch = run.rangeSwitch;
    // Every pass's drivers start from the zero-divide values 0, as step 32
    // set them for the first: the statements of a pass set their own, and
    // a pass whose statements set none (a post-simulation pass) divides
    // with 0, never with what the previous pass's last statements left.
    mt.zdzval = 0.0f;
    mt.ndzval = 0.0f;
    return true;
}

[[nodiscard]] bool runDrivers(MainRun& run, std::span<const DriverEntry> drivers, Failure& failure, ErrMsg& err)
{
    for (const DriverEntry& d : drivers) {
        d.run(run.pass, err);
        if (calleeFailed(err, failure)) return false;
    }
    return true;
}

// ---- The closure and shock placement of the first pass ------------------

// The condensed system of the run, for the closure, the shocks and the
// subtotals.
closure::CondensedSystem runCondensedSystem()
{
    const auto& m1 = tables::hsinc1();
    const auto& m5 = tables::hsinc5();
    closure::CondensedSystem s;
    s.count = m1.numcvc;
    s.names = whole(m1.cvcnam);
    s.levels = whole(m1.cvclvn);
    s.components = whole(m1.cvcncp);
    s.argCounts = whole(m1.cvcnin);
    s.argSets = whole(m1.cvcstn);
    s.columnsBefore = whole(m1.colbfc);
    s.sets = closure::runSetTables();
    s.setNames = {m5.numst, whole(m5.stnm)};
    s.subsets = closure::runSubsetTables();
    return s;
}

}  // namespace

void placementPositions(MainRun& run)
{
    const auto& m5 = tables::hsinc5();
    harray::WriteSearchTables t;
    t.igtp = whole(m5.igtp);
    t.igpostsim = whole(m5.igpostsim);
    t.wrfln = whole(m5.wrfln);
    t.fltyp = whole(m5.fltyp);
    for (int which = 0; which < 2; ++which) {
        std::string place(2, ' ');
        std::int32_t statement = 0;
        bool noExtra = false;
        harray::pqlssw(m5.numig, t, run.head.modelNumig, which == 1 && run.shocksNeedFormulas, place, statement,
                       noExtra);
        run.handling[static_cast<std::size_t>(which)] = {services::padded(place, 2), statement};
        run.atStart[static_cast<std::size_t>(which)] = noExtra ? 1 : 0;
    }
}

namespace {

// Step 8: the closure, once per run.
[[nodiscard]] bool fixClosure(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    auto& pf = blocks::pqpf1();
    run.closureDone = true;
    tables::pqpreq(err);
    if (calleeFailed(err, failure)) return false;
    if (run.cni) {
        closure::writeCondensationInformation(services::trimmed(run.general.condensationInfoFile), err);
        if (calleeFailed(err, failure)) return false;
    }
    closure::pqcvc('c', m1.numvc, whole(m1.vcnam), whole(m1.ncp), whole(m1.vcstat), m1.numcvc, whole(m1.cvcnam),
                   whole(m1.cvcncp), err);
    if (calleeFailed(err, failure)) return false;
    // The columns before each condensed variable, for the closure's map.
    if (m1.colbfc.size() > 0) {
        m1.colbfc(1) = 0;
        for (std::int32_t v = 1; v < m1.numcvc && v < m1.colbfc.size(); ++v)
            m1.colbfc(v + 1) = m1.colbfc(v) + m1.cvcncp(v);
    }
    const closure::InfoVariables info{m1.numvc,        whole(m1.vcnam), whole(m1.ncp),   whole(m1.vcstat),
                                      whole(m1.vcnind), whole(m1.vclb), whole(m1.vcstn), whole(m1.bvctp)};
    const auto informationFile = [&](std::string_view kind, const std::string& file) {
        int unit = 0;
        closure::writeInformationFile(kind, services::trimmed(file), unit, err);
        if (!err.isError()) closure::vncsvi("svi", unit, info, err);
        if (unit != 0) {
            // Written whole, the file takes its name; otherwise it goes.
            ErrMsg closing;
            if (err.isError()) services::clseq(unit, "delete", closing);
            else services::closeWrittenOutput(unit, err);
        }
        return !calleeFailed(err, failure);
    };
    if (run.svi && !informationFile("svi", run.general.sviFile)) return false;
    if (run.subintervalRuns != 1 || !(m1.pgdsim || pf(17) != 0 || run.closurePresent)) return true;
    // The closure may read files of its own: a data file still attached to
    // the write unit is closed first.
    if (m5.lfnowr != 0) {
        if (m5.lffowr == 'h')
            harray::clnwhf(blocks::pqun1()(7), "keep", err);
        else
            services::clseq(blocks::pqun1()(7), "keep", err);
        if (calleeFailed(err, failure)) return false;
        m5.lfnowr = 0;
        m5.lffowr = ' ';
    }
    const closure::CondensedSystem system = runCondensedSystem();
    auto& lengths = blocks::closureListLengths();
    closure::ClosureLists lists{whole(m5.sbset1), whole(m1.excmp), whole(m1.endcmp), whole(m5.exlst), whole(m5.endlst),
                                lengths.texlst, lengths.tndlst};
    closure::ClosureDriver d;
    d.preparation = {m1.numvc,        whole(m1.vcstat), whole(m1.vcnind), whole(m1.vcstn), m1.numcs,
                     whole(m1.csnam), whole(m1.csdif),  m1.numcvc,        m1.numbvc,       whole(m1.cvcnin),
                     whole(m1.cvcstn),  whole(m1.cvclvn),   whole(m1.bvclvn)};
    const auto& cp = tables::hscomp();
    d.start = {m1.numvc,     whole(m1.vcnam), whole(m1.vcstat), m1.numcvc,       whole(m1.cvcnam),
               whole(m1.cvcncp), whole(m1.excmp), whole(m1.endcmp),  m5.mmncol,       0,
               whole(m5.sbset1), run.commandFile != 0, {cp.numcp, whole(cp.cpint)}};
    d.run.system = &system;
    d.run.closure = &lists;
    d.run.ncol = m1.totcol;
    d.run.totrow = m1.totrow;
    d.run.capacity = std::max(1, m5.mmcomp);
    d.run.unit = blocks::pqun1()(14);
    d.run.balance = {m1.numcvc,        whole(m1.cvcnam), whole(m1.cvcncp), whole(m1.cvcnin),
                     whole(m1.cvcstn), m1.numeq,         whole(m1.eqnind), whole(m1.eqstat),
                     whole(m1.eqstn),  whole(m5.stnm),   whole(m5.ssz),    whole(m1.excmp),
                     whole(m1.endcmp), whole(m5.exlst),  whole(m5.endlst)};
    d.transposeLu = transposesLhs(run);
    d.canSimulate = m1.pgdsim;
    d.creationText = run.identity;
    d.model = m1.model;
    d.version = m1.vers;
    d.identifier = m1.modid;
    closure::pqen(d, err);
    // The LU file in use stays open on the closure's channel (its flag is
    // the closure's own); the one to save has a flag and channel of its own.
    if (d.saveUnit != 0) blocks::pqun1()(blocks::un1::kNewLu) = d.saveUnit;
    forgiveClosureError(err);
    if (calleeFailed(err, failure)) return false;
    if (run.files.saveEquations == 0 && pf(13) != 0) {
        run.normalEntry = NormalEntry::fromTotals;
        return true;
    }
    if (run.cli && !informationFile("cli", run.general.closureInfoFile)) return false;
    if (!m1.pgdsim && pf(17) != 0) run.normalEntry = NormalEntry::fromTotals;
    return true;
}

}  // namespace

bool readSubtotals(MainRun& run, bool reread, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    const closure::CondensedSystem system = runCondensedSystem();
    const auto& lengths = blocks::closureListLengths();
    results::SubtotalDefinitions sd;
    sd.system = &system;
    sd.exogenous = {whole(m1.excmp), lengths.texlst, leading(m5.exlst, lengths.texlst)};
    sd.shocked = {whole(m1.shcomp), run.tshlst, leading(m5.shlst, run.tshlst)};
    sd.mmlist = std::max(1, m5.mmlist);
    sd.mmcomp = std::max(1, m5.mmcomp);
    // The SBT file is named after the Solution file.
    const std::string sbtName =
        std::filesystem::path(services::trimmed(run.files.solutionName)).replace_extension(".sbt").string();
    sd.sbtName = sbtName;
    sd.sbtUnit = &blocks::pqun1()(27);
    sd.sbtOpen = &blocks::pqlg1()(blocks::lg1::kSbtOpen);
    sd.approximate = run.cpch2;
    sd.reread = reread;
    std::int32_t count = 0;
    results::xquist(sd, count, err);
    if (calleeFailed(err, failure)) return false;
    if (count != m5.nsubto) return (internalFound("E - Inconsistent NSUBTO", failure, err), false);
    services::zvto1(" (Number of subtotal columns is %i.)", " ", m5.nsubto, err);
    return !calleeFailed(err, failure);
}

namespace {

// Step 9: the shocks and the subtotals, once per run.
[[nodiscard]] bool fixShocks(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    auto& pf = blocks::pqpf1();
    const closure::CondensedSystem system = runCondensedSystem();
    const auto& lengths = blocks::closureListLengths();
    closure::ShockResult result{whole(m1.shcomp), whole(m5.shlst), 0, whole(m5.shock), 0};
    closure::ShockDriver d;
    d.swkUnit = blocks::pqun1()(11);
    d.shockFileUnit = blocks::pqun1()(15);
    d.sizesFinal = run.closureDone;
    d.passes = pf(5);
    d.calculations = pf(7);
    d.subintervals = pf(2);
    d.automaticAccuracy = blocks::cplog4().automaticAccuracy != 0;
    d.complementarityMaps = run.complementarities && blocks::mslave().isslave == 0;
    d.simulate = m1.pgdsim;
    d.newton = run.newton;
    d.dataFile = {&m5.lfnowr, &m5.lffowr, blocks::pqun1()(7), std::max(1, m5.wrfsno)};
    d.model.system = system;
    d.model.kinds = whole(m1.cvctp);
    d.model.variables = m1.numvc;
    d.model.vcNames = whole(m1.vcnam);
    d.model.vcLevel = whole(m1.vclev);
    d.model.vcLevelText = whole(m1.vclevc);
    d.model.coefficients = m1.numcs;
    d.model.userCoefficients = run.nucs;
    d.model.csNames = whole(m1.csnam);
    d.model.csCalculated = whole(m1.cscalc);
    d.model.csPostsim = whole(m1.cspostsim);
    d.model.csArgCounts = whole(m1.csnind);
    d.model.csArgStart = whole(m1.csstnp);
    d.model.csArgSets = whole(m1.csstn);
    d.settings.autoShocks = run.general.autoShocks != 0;
    d.closure = {whole(m1.excmp), leading(m5.exlst, lengths.texlst), lengths.texlst};
    d.endogenous = {whole(m1.endcmp), lengths.tndlst, leading(m5.endlst, lengths.tndlst)};
    d.result = &result;
    d.mmcomp = std::max(1, m5.mmcomp);
    d.cpxnap = whole(m5.cpxnap);
    d.cpshap = whole(m5.cpshap);
    closure::pqshk(d, err);
    run.tshlst = result.listLength;
    run.tshock = result.total;
    if (calleeFailed(err, failure)) return false;
    if (m5.nsubto > 0) {
        if (blocks::cplog1().keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0 &&
            blocks::cplog8().subtotalsOnApproxRun == 0)
            return (internalFound("E-Expect NSUBTO=0 here", failure, err), false);
        if (!readSubtotals(run, false, failure, err)) return false;
    }
    run.shocksDone = true;
    return true;
}

// The conditions under which the first pass of the run fixes its closure
// and its shocks at all.
bool closureDue(const MainRun& run)
{
    return (run.equations || run.closurePresent || run.svi) && run.pass.firstPassOfRun != 0 && !run.closureDone;
}
bool shocksDue(const MainRun& run)
{
    return run.subintervalRuns == 1 && (tables::hsinc1().pgdsim || run.shocksPresent) && run.pass.firstPassOfRun != 0 &&
           !run.shocksDone && blocks::pqpf1()(13) == 0;
}

// Step 7.7, the checkpoint after the drivers and after every extra
// statement: the closure when the marker names its position, then the
// shocks when the marker has reached theirs.
[[nodiscard]] bool placementCheckpoint(MainRun& run, Failure& failure, ErrMsg& err)
{
    const HandlingPosition& closurePlace = run.handling[0];
    const HandlingPosition& shockPlace = run.handling[1];
    if (closureDue(run) && run.marker.kind == closurePlace.kind && run.marker.count == closurePlace.count) {
        if (!fixClosure(run, failure, err)) return false;
        if (run.normalEntry != NormalEntry::whole) return true;
    }
    if (shocksDue(run) && run.marker.kind == shockPlace.kind && run.marker.count >= shockPlace.count)
        return fixShocks(run, failure, err);
    return true;
}


// The coefficient-value file writer's call for file kind `kind` with
// the set-and-subset word `word`.
results::CoefficientFileCall coefficientFileCall(const MainRun& run, std::string_view kind, std::string_view word)
{
    results::CoefficientFileCall call;
    call.acttp = kind;
    call.stssact = word;
    call.udcUnit = run.files.udcUnit;
    call.udcName = services::trimmedView(run.files.udcName);
    call.avcUnit = run.files.avcUnit;
    call.calculation = blocks::pqpf1()(6);
    call.nucs = run.nucs;
    call.echo = tables::hsinc1().echo1;
    call.numcp = tables::hscomp().numcp;
    call.wrcvl = run.files.cvl != 0;
    call.dopostsimpass1 = run.dopostsimpass1 != 0;
    call.dopostsimpass3 = run.postsim.pass3;
    return call;
}

// One coefficient-value file of a pass (pqwacv's kind and word).
[[nodiscard]] bool writeCoefficientFile(const MainRun& run, std::string_view kind, std::string_view word, Failure& failure,
                                        ErrMsg& err)
{
    results::pqwacv(coefficientFileCall(run, kind, word), err);
    return !calleeFailed(err, failure);
}

// Step 25: the coefficient-value files of the first pass (the SLC writer
// writes the CVL file too).  Later subintervals and the post-simulation
// passes read the pre-simulation values back from the SLC file, so it is
// written whenever it is wanted, not only for the CVL file.
[[nodiscard]] bool firstPassCoefficientFiles(const MainRun& run, Failure& failure, ErrMsg& err)
{
    const bool coefficientFileWanted = blocks::pqslc1().open != 0 || run.files.cvl != 0 || run.files.udc != 0;
    const std::int32_t postsimPass = postSimulationPass();
    if (coefficientFileWanted && run.pass.firstPassOfRun != 0 && run.subintervalRuns == 1 && postsimPass != 1 &&
        postsimPass != 3) {
        results::CoefficientFileCall call = coefficientFileCall(run, "slc", run.dopostsimpass1 == 0 ? "all" : "notstss");
        call.firstPass = true;
        results::pqwacv(call, err);
        if (calleeFailed(err, failure)) return false;
    }
    return true;
}

// A simulating program's reads and formulas: the skips of the group, the
// statement selection, the drivers of the two groups and the places of
// the closure and the shocks before, between and after them.
Stage simulatingReadsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    // 1: the skips of the whole group.
    if (args.passCount == 1 && pf(6) > 1) {
        mt.docbc = 0;
        return Stage::afterEquations;
    }
    if (pf(17) != 0 && (preliminary || (args.passCount == 1 && run.subintervalRuns == 1))) {
        // The sets, the coefficient values and the equations come from the
        // earlier run's files; the closure and the shocks are fixed as
        // after the drivers.
        mt.docbc = 0;
        earlierRunTables(preliminary, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        if (preliminary) return Stage::memorySizing;
        run.marker = {"1 ", 0};
        if (!placementCheckpoint(run, failure, err)) return Stage::errorExit;
        if (run.normalEntry != NormalEntry::whole) return Stage::normalEnd;
        if (!firstPassCoefficientFiles(run, failure, err)) return Stage::errorExit;
        return Stage::afterEquations;
    }
    mt.docbc = 1;
    services::zvseha(mt.echo1 ? "on" : "off", err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    args.firstPassOfRun = args.passCount == 1 && pf(6) == 1 && pf(1) == 1 ? 1 : 0;
    if (run.redoReuse && services::trimmed(mt.method) != "path" && pf(6) == 1 && args.passCount == 1) {
        mt.docbc = 0;
        return Stage::afterEquations;
    }
    // 2.
    const bool firstPass = args.firstPassOfRun != 0;
    const bool udc = run.files.udc != 0;
    const bool select = mt.isextp == 0 && (preliminary || (firstPass && pf(17) == 0) || !run.selectionReusable ||
                                           blocks::pqpostsim1().word1 != 0 || (run.extraPassOn && udc));
    if (select) {
        const bool allFormulas = blocks::pqslc1().open != 0 || run.files.cvl != 0 || run.shocksNeedFormulas;
        selectStatements(run, firstPass && allFormulas ? 1 : 0, run.extraPassOn && udc ? 1 : 0, failure, err);
        if (err.isError()) return Stage::errorExit;
        if (!preliminary && !firstPass)
            run.selectionReusable = run.complementarities || (!run.newton && blocks::newtrptlog()(3) == 0);
    }
    // 3.
    if (!startReadsAndFormulas(run, failure, err)) return Stage::errorExit;
    // 4.
    if (firstPass && (run.equations || run.closurePresent)) placementPositions(run);
    // 5, 6: the first place, before driver 1.
    run.marker = {"1 ", 0};
    if (closureDue(run) && run.atStart[0] == 1) {
        if (!fixClosure(run, failure, err)) return Stage::errorExit;
        if (run.normalEntry != NormalEntry::whole) return Stage::normalEnd;
    }
    if (shocksDue(run) && run.atStart[1] == 1 && !run.shocksNeedFormulas && !fixShocks(run, failure, err))
        return Stage::errorExit;
    // 7.
    if (!runDrivers(run, p.groups.first, failure, err)) return Stage::errorExit;
    // The second place, after driver 7, for shocks that need formula values.
    if (shocksDue(run) && run.atStart[1] == 1 && run.shocksNeedFormulas && !fixShocks(run, failure, err))
        return Stage::errorExit;
    if (!runDrivers(run, p.groups.second, failure, err)) return Stage::errorExit;
    run.rangeSwitch = args.rangeSwitch;
    run.marker = {"1 ", 0};
    // The third place, the checkpoint; the extra statements come back to
    // it after each of theirs.
    if (!placementCheckpoint(run, failure, err)) return Stage::errorExit;
    if (run.normalEntry != NormalEntry::whole) return Stage::normalEnd;
    return Stage::extraStatements;
}

Stage readsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (simulatingKind(run)) return simulatingReadsAndFormulas(run, failure, err);
    if (!startReadsAndFormulas(run, failure, err)) return Stage::errorExit;
    if (!runDrivers(run, run.program->drivers, failure, err)) return Stage::errorExit;
    run.rangeSwitch = run.pass.rangeSwitch;
    return Stage::extraStatements;
}

// The levels of the variables before the simulation, from the coefficients
// that hold them, on the first pass of the run.
[[nodiscard]] bool presimulationLevels(services::FArray<float>& levels, bool allocate, Failure& failure, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    auto& m5 = tables::hsinc5();
    auto& m4 = tables::hsinc4();
    if (allocate) {
        tables::alllva(std::max(1, m5.tlval), true, err);
        if (calleeFailed(err, failure)) return false;
    }
    const results::LevelsVariables table{whole(m1.ncp), whole(m1.vcstat), whole(m1.vclev), whole(m1.vclevc)};
    for (std::int32_t v = 1; v <= m1.numvc; ++v) {
        const std::int32_t cs = m1.vclev(v);
        if (cs > 0) {
            std::int32_t size = 0;
            tables::pqcvsiz("cs", cs, size, err);
            if (!err.isError()) tables::pqincp(size, m4.drcmem, "DRCMEM", err);
            if (!err.isError()) modelaccess::ssctri(cs, whole(m4.rcmem), whole(m4.icmem), err);
            if (calleeFailed(err, failure)) return false;
        }
        results::pqorlv('1', v, table, whole(levels), whole(m1.cswkst), whole(m4.rcmem), err);
        if (calleeFailed(err, failure)) return false;
    }
    return true;
}

// The coefficient-value files of a post-simulation pass, in the order
// the file decisions give, then the averages once the SLC and UDC files
// are complete.
[[nodiscard]] bool postSimulationFiles(const MainRun& run, std::int32_t job, Failure& failure, ErrMsg& err)
{
    CoefficientFileState st;
    st.slc = blocks::pqslc1().open != 0;
    st.cvl = run.files.cvl != 0;
    st.udc = run.files.udc != 0;
    st.avc = run.files.avc != 0;
    st.postSimulationPass = job;
    st.threePassJob = run.postsim.pass3;
    st.postsimPass1 = run.dopostsimpass1 != 0;
    st.postsimPass2 = run.postsim.pass2;
    for (const CoefficientFileWrite& w : coefficientFileWrites(st))
        if (!writeCoefficientFile(run, w.kind, w.word, failure, err)) return false;
    if (st.avc && (job == 3 || (job == 1 && !run.postsim.pass3))) {
        results::pqwavc(services::trimmedView(run.files.udcName), run.files.avcUnit,
                        services::trimmedView(run.files.slcName), run.nucs, err);
        if (calleeFailed(err, failure)) return false;
    }
    return true;
}

// Where a simulating pass goes after its statements and coefficient
// files: the passes of the post-simulation job end here (pass 1 unless it
// measures Newton errors, pass 2 through the coefficient positions of the
// sizing); the extra pass writes every coefficient's updated value and
// ends its calculation here unless Newton errors are reported after the
// simulation.
Stage afterCoefficientFiles(MainRun& run, Failure& failure, ErrMsg& err)
{
    const std::int32_t job = postSimulationPass();
    if (job == 1 || job == 3) {
        if (!postSimulationFiles(run, job, failure, err)) return Stage::errorExit;
    }
    if (job == 1 && blocks::newtrptlog()(5) == 0) return run.postsim.pass2 ? Stage::passTail : Stage::postSimulationJob;
    if (job == 2) return Stage::memorySizing;
    if (job == 3) return Stage::postSimulationJob;
    if (run.extraPassOn && run.files.udc != 0) {
        if (!writeCoefficientFile(run, "udctmp", "all", failure, err)) return Stage::errorExit;
        if (blocks::newtrptlog()(3) == 0) return Stage::multiStepTail;
    }
    return Stage::equations;
}

Stage extraStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    // 21.
    if (run.extraStatements != 0) {
        ExtraPass xp;
        xp.exsUnit = run.exsUnit;
        xp.preliminary = preliminary;
        xp.settings.echo = mt.echo1;
        // Transfers are carried out in the statement pass, once.
        xp.settings.carryOutTransfers = !preliminary && args.firstPassOfRun != 0;
        xp.settings.readEntry = args.dataVersion;
        xp.settings.writeEntry = 1;
        if (simulatingKind(run)) {
            xp.afterStatement = [&run](std::string_view kind, std::int32_t number, Failure& f, ErrMsg& e) {
                run.marker = {std::string(kind), number};
                return placementCheckpoint(run, f, e) && run.normalEntry == NormalEntry::whole;
            };
        }
        runExtraStatements(xp, failure, err);
        if (err.isError()) return Stage::errorExit;
        if (run.normalEntry != NormalEntry::whole) return Stage::normalEnd;
    }
    // 22: the first pass of the run has placed its closure (and, when it
    // simulates, its shocks unless the closure choice stops the run).
    if (simulatingKind(run)) {
        if (run.equations && args.firstPassOfRun != 0) {
            if (!run.closureDone) return (internalFound("E-Expect SZENDN  true", failure, err), Stage::errorExit);
            if (mt.pgdsim && !run.shocksDone && pf(13) == 0)
                return (internalFound("E-Expect SHDONE true", failure, err), Stage::errorExit);
        }
    } else if (run.head.switchOn(2) && args.firstPassOfRun != 0) {
        return (internalFound("E-Expect SZENDN  true", failure, err), Stage::errorExit);
    }
    // The update arrays are not needed again before the updates.
    if (simulatingKind(run) && blocks::pqmemwf().udcshm != 0 && !hook(run.program->storage.releaseUpdates, failure, err))
        return Stage::errorExit;
    // Where each variable's levels before the simulation are held.
    if (simulatingKind(run) && args.passCount == 1 && pf(6) == 1 && run.subintervalRuns == 1 && run.dolevl != 0 &&
        !presimulationLevels(tables::hsinc5().prelev, blocks::cplog1().word1 == 0, failure, err))
        return Stage::errorExit;
    // The approximate complementarity run's levels before each of its
    // subintervals, which the accurate run's closure is fitted to.
    if (simulatingKind(run) && cpApproximateRun() && args.passCount == 1 &&
        !presimulationLevels(tables::hsinc5().prelvi, false, failure, err))
        return Stage::errorExit;
    if (cpAccurateRun()) blocks::cplog1a().firstAccuratePassMade = 1;
    // 23-24.
    command::pqcdf('c', run.dataFiles.terminalRead, run.dataFiles.perStep, 1, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    if (pf(11) != 0 && !cpuReport("reads, formulas etc", "Elapsed time for reads, formulas etc is:", run.readsStart, failure, err))
        return Stage::errorExit;
    // 25: the coefficient-value files of the first pass (the SLC writer
    // writes the CVL file too).  Later subintervals and the post-simulation
    // passes read the pre-simulation values back from the SLC file, so it
    // is written here whenever it is wanted, not only for the CVL file.
    if (!firstPassCoefficientFiles(run, failure, err)) return Stage::errorExit;
    // 27.
    if (run.rangeSwitch == 0) {
        services::zvto1(R"(\n Values of at least one coefficient are not in the %s.)", "required range", 0, err);
        if (!err.isError()) services::zvto(R"(\n (See the earlier message.))", err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        return (found("E-Coeff out of range", failure, err), Stage::errorExit);
    }
    if (preliminary) return Stage::memorySizing;
    // A simulating run goes on to its equations (or, without them, to the
    // point after them), unless the post-simulation job or the extra pass
    // ends here.
    if (simulatingKind(run)) return afterCoefficientFiles(run, failure, err);
    return Stage::passTail;
}

Stage memorySizing(MainRun& run, Failure& failure, ErrMsg& err)
{
    afterPreliminaryPass(run, failure, err);
    return err.isError() ? Stage::errorExit : Stage::passTail;
}

// ---- Equations, solve, backsolves, updates and the end of a step -------


bool finalPass()
{
    const auto& pf = blocks::pqpf1();
    return tables::hsinc1().isextp != 0 || (pf(7) == 1 && pf(6) == 2);
}

bool firstAttemptFirstPass(const MainRun& run)
{
    const auto& pf = blocks::pqpf1();
    return run.pass.passCount == 1 && pf(6) == 1 && pf(1) == 1 && run.subintervalRuns == 1;
}

bool lastPassOfCalculation(const MainRun& run) { return run.passNumber >= blocks::pqpf1()(5); }

// The updates of a run with Newton corrections count the correction steps
// as passes: the version a pass writes alternates with the pass counter
// (as the column it reads does) and the last version is written by the
// last correction.  Counting by the pass number instead, a correction
// would rewrite the version it read and the next pass would read one that
// no pass wrote.
bool lastUpdatePass(const MainRun& run)
{
    return run.newton ? run.pass.passCount >= run.pass.passes : lastPassOfCalculation(run);
}
std::int32_t updateParityPass(const MainRun& run) { return run.newton ? run.pass.passCount : blocks::pqpf1()(3); }

void mstsolOut(ErrMsg& err) { sets::pqwdmstsol(tables::hsinc5().tbcol, services::pqdebg()(123) != 0, err); }
void mstsolBack(bool read, ErrMsg& err)
{
    std::int32_t count = tables::hsinc5().tbcol;
    sets::pqarmstsol(read, count, services::pqdebg()(123) != 0, err);
}

// The shocks of this pass: the pass's share of the total shocks and the
// columns' marks, with MSTSOL in memory around it.
void passShocks(MainRun& run, ErrMsg& err)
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
    rq.position.calculations = pf(7);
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

[[nodiscard]] bool elapsedSince(std::string_view lead, const Stamp& from, Failure& failure, ErrMsg& err)
{
    services::zvrelaps(lead, " ", " ", " ", from.year, from.day, from.seconds, err);
    return !calleeFailed(err, failure);
}

[[nodiscard]] bool cpuLine(std::string_view fmt, float seconds, Failure& failure, ErrMsg& err)
{
    services::zvto2r(fmt, R"(\x)", " ", " ", seconds, 0.0f, err);
    return !calleeFailed(err, failure);
}

// The first allocation of the nonzero arrays: a servant's on its pass 2,
// otherwise on the first pass of the run's first attempt.
[[nodiscard]] bool firstNonzeroAllocation(MainRun& run, Failure& failure, ErrMsg& err)
{
    const bool servant = blocks::mslave().isslave != 0;
    const bool due = servant ? run.pass.passCount == 2
                             : firstAttemptFirstPass(run) && blocks::cplog1().word1 == 0;
    if (!due) return true;
    if (services::pqdebg()(95) != 0) {
        float mb = 0.0f;
        services::zvhmem("before preliminary allocation of MMNZ,MMNZ1", mb, err);
        if (calleeFailed(err, failure)) return false;
    }
    const auto& st = blocks::pqstmnz();
    const std::array<std::int32_t, 3> startWith{st(1), st(2), st(3)};
    const std::array<std::int32_t, 3> sizes =
        firstNonzeroSizes(services::pqdebg()(71) != 0, blocks::pqmemwf().nzshm != 0, startWith,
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
    // 3.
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
    // 5.
    if (m1.numeq <= 0) return (internalFound("E-Should not get here", failure, err), Stage::errorExit);
    // 6.
    if (!firstNonzeroAllocation(run, failure, err)) return Stage::errorExit;
    // 7.
    blocks::nwnz()(3) = 1;
    if (blocks::e2wk().wanted != 0) {
        services::zvrew(blocks::e2wk().unit, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 8.
    if (m1.pgdsim || run.shocksPresent) {
        passShocks(run, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 9.
    if (!takeStamp(run.equationsStart, failure, err)) return Stage::errorExit;
    mstsolBack(true, err);
    // The row store holds one submatrix row: at most the components of the
    // largest variable (the memory sizing's MMCOMP).  Its size of the last
    // pass is no guide: the pass shrank it to one entry.
    if (!err.isError()) tables::allmco1(std::max(1, tables::hsinc5().mmcomp), err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 10.
    if (skipSubmatricesForClosureAnalysis(err)) return calleeFailed(err, failure) ? Stage::errorExit : Stage::afterEquations;
    // 11.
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

// The solve of the pass.
Stage afterEquations(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool final = finalPass();
    const bool postSimulation = blocks::pqpostsim1().word1 != 0;
    // 12.
    if (!takeStamp(run.solveStart, failure, err)) return Stage::errorExit;
    // 13.
    if (!final && !postSimulation) {
        shareBeforeSolve(run, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 14.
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
    // 15.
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
        in.svef = run.files.saveEquations != 0;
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
        // 17.
        if (err.isError()) return solveFailed(run, failure, err);
        // 16.
        if (blocks::orsng()(1) != 0 && firstAttemptFirstPass(run)) singlePassRest(run);
        // 18: post-simulation pass 1 solves only to measure the Newton
        // errors; it ends as it would have after its coefficient files.
        if (postSimulationPass() == 1 && blocks::newtrptlog()(5) != 0)
            return run.postsim.pass2 ? Stage::passTail : Stage::postSimulationJob;
        mstsolOut(err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
        if (blocks::nwnz()(4) != 0)
            return (internalFound("E-NWALNZ should never be set now", failure, err), Stage::errorExit);
    }
    // 19.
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
    return true;
}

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
    if (services::pqdebg()(1) == 0 || lg(blocks::lg1::kXacOpen) == 0) return true;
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
    // The extra pass solves once more on the calculation's updated data
    // for the coefficients' values; its solution is no step of the
    // calculation, so it neither counts for convergence nor accumulates.
    if (run.extraPassOn) return true;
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
    // 4.
    if (!redone && !takeStamp(run.backsolveStart, failure, err)) return Stage::errorExit;
    if (!final && !redone) {
        services::zvto2(R"(\n (Beginning the backsolve after pass %i of this)", " %i-pass calculation.)", " ", " ",
                        pf(3), pf(5), err);
        if (!err.isError() && pf(2) > 1) services::zvto1(" (Subinterval number %i.)", " ", pf(1), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 5.
    if (!final && blocks::pqmemwf().vcshm != 0 && !hook(run.program->storage.allocateVariables, failure, err))
        return Stage::errorExit;
    // 6.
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
    // 7.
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
    // 8.
    m1.echo1 = echo;
    solutionArraysOut(err);
    if (!err.isError()) mstsolOut(err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 9.
    if (final) return m1.isextp != 0 ? Stage::passTail : Stage::multiStepTail;
    // 10.
    const float now = services::zvcpu();
    if (pf(11) != 0 && (!cpuLine(" [CPU for backsolve is %r seconds.]", now - run.backsolveStart.cpu, failure, err) ||
                        !elapsedSince(" Elapsed time for backsolve is:", run.backsolveStart, failure, err)))
        return Stage::errorExit;
    if (!takeStamp(run.updateStart, failure, err)) return Stage::errorExit;
    return Stage::updates;
}

// The updates of the pass.
Stage updates(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    auto& pf = blocks::pqpf1();
    auto& m1 = tables::hsinc1();
    const bool last = lastUpdatePass(run);
    // 1.  The data of a calculation was updated by its last pass: the
    // extra pass after it (debug switch 161) leaves them as they are.
    if (run.extraPassOn) return Stage::passTail;
    if (run.switches.finalUpdates == 0 && pf(7) == 1 && last) return Stage::passTail;
    // 2.
    if (run.pass.passCount == 1 && pf(6) == 1 && pf(1) == 1) {
        auto& m5 = tables::hsinc5();
        results::pqrlut(leading(m1.rdtxor, m1.numrd), leading(m1.rdfln, m1.numrd), leading(m1.rddrls, m1.numrd),
                        whole(m5.flrls), err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 3-4: the servants' stop files.
    if (auto to = servantUpdateChecks(run, failure, err)) return *to;
    // 5.
    services::zvto2(R"(\n (Beginning the update after pass %i of this)", " %i-pass calculation.)", " ", " ", pf(3),
                    pf(5), err);
    if (!err.isError() && pf(2) > 1) services::zvto1(" (Subinterval %i.)", " ", pf(1), err);
    if (calleeFailed(err, failure) || !servantUpdatePause(failure, err)) return Stage::errorExit;
    // 6.
    services::zvsefo(m1.echo1 ? 1 : 0);
    services::zvseha(m1.echo1 ? "on" : "off", err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 7.
    const std::int32_t code = updateCode(last, run.extrapolate, pf(6), updateParityPass(run));
    // 8.
    const std::string method = services::trimmed(m1.method);
    // Under automatic accuracy the "path" method updates only once the
    // acceptance let the last subinterval through; otherwise the
    // subinterval goes to its acceptance first.
    if (method == "path" && blocks::pqrcw1().automaticAccuracy != 0 &&
        !(run.accuracyVerdict.accepted != 0 && run.fractions.end >= 1.0))
        return Stage::subintervalTail;
    // 9.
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
    // 10.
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
    // 13.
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
        if (services::pqdebg()(124) == 0) {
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
    // 3.
    if (blocks::pqmemwf().vcshm != 0) {
        if (!say("Calling SSDAVC in PQHSUD2", failure, err) || !hook(run.program->storage.releaseVariables, failure, err))
            return Stage::errorExit;
    }
    // 4.
    if (!masterStopsForRedo(run, failure, err)) return Stage::errorExit;
    // 5.
    command::pqcdf('u', run.dataFiles.terminalRead, run.dataFiles.perStep, 1, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    // 6.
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
    // 10.
    if (run.continueSubinterval) return Stage::passTail;
    // 11.
    services::zvto1(R"(\n Updated values of at least one coefficient are \n%s.)", "  not in the required range", 0, err);
    if (!err.isError())
        services::zvto1(R"(\n (See the earlier message(s) referring to %s.))", R"("test that updated value")", 0, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    return (found("E-Updated value out of range", failure, err), Stage::errorExit);
}


// After the last pass of a calculation, debug switch 161 asks for one
// more pass to get the coefficients' updated values from its solution:
// once per calculation (the extra pass itself ends at the pass tail or in
// the coefficient files), never after the extrapolation or take-results
// pass, and in the approximate complementarity run only when it is the
// whole job.
bool extraPassWanted(const MainRun& run)
{
    const bool approximate = blocks::cplog1().keepIntermediate != 0 && blocks::cplog7().noAccurateRun == 0;
    return simulatingKind(run) && services::pqdebg()(161) != 0 && !run.extraPassOn && !finalPass() && !approximate;
}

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
    // The Parts leave open which two flags of the head give this switch;
    // a model that reads its terminal data and updates them needs the
    // intermediate extra-data file between subintervals, so those two.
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
    run.redoReuse = services::pqdebg()(74) == 0 && run.subintervalNonzeros <= linear::pqmnz().mmnz &&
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
        if (rtsiok) {
            forcedRangeFailure(run, failure, err);
            if (err.isError()) return Stage::errorExit;
        }
    }
    if (run.rangeTestsPassed && !cpEndOfAccurateRun(run, failure, err)) return Stage::errorExit;
    // 2.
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
    // 3.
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
    if (run.extrapolate && (automatic || pf(1) > 1)) {
        command::pqcdf('e', run.dataFiles.terminalRead, run.dataFiles.perStep, automatic ? run.accuracyVerdict.accepted : 1,
                       err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 7.
    if (pf(11) != 0 && (automatic || pf(2) > 1)) {
        services::zvtog("t", 0, "[CPU for subinterval number %i is %r seconds.]", R"(\x)", R"(\x)", " ", " ", " ",
                        pf(1), 0, services::zvcpu() - run.subintervalStart.cpu, 0.0f, err);
        if (calleeFailed(err, failure) ||
            !elapsedSince("Elapsed time for subinterval number " + std::to_string(pf(1)) + " is:", run.subintervalStart,
                          failure, err))
            return Stage::errorExit;
    }
    // 8.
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
    // 12.
    if (m1.pgdsim) {
        std::vector<std::string> types;
        for (std::int32_t v = 1; v <= m1.numbvc; ++v) types.emplace_back(1, m1.bvctp(v));
        auxfiles::wrvctp(blocks::pqun1()(12), services::zvbas1().programslfilewritetype, 'b', m1.numbvc, types, err);
        if (calleeFailed(err, failure)) return Stage::errorExit;
    }
    // 13.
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

using StageFn = Stage (*)(MainRun&, Failure&, ErrMsg&);

// The stages built; the others are reached only through regimes that
// are not (their switches stay off), and reaching one is an internal
// inconsistency.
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
    a[static_cast<int>(Stage::updates)] = &updates;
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

// The shocks of a servant's first pass, laid out as the first pass of an
// ordinary run lays them out (its right-hand sides formed).
void passShocksOfServant(MainRun& run, ErrMsg& err)
{
    auto& m1 = tables::hsinc1();
    const auto formed = m1.fmrhsc;
    m1.fmrhsc = 1;
    passShocks(run, err);
    m1.fmrhsc = formed;
}

WrittenFile recordWrittenFile(std::string_view name)
{
    WrittenFile f;
    f.name = std::string(name);
    struct stat sb {};
    if (!f.name.empty() && ::lstat(f.name.c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) {
        f.known = true;
        f.device = static_cast<std::uint64_t>(sb.st_dev);
        f.inode = static_cast<std::uint64_t>(sb.st_ino);
    }
    return f;
}

Removal removeWrittenFile(const WrittenFile& file)
{
    if (!file.known) return Removal::notRecorded;
    // The check and the removal go through the directory held open, so
    // that a directory renamed in between cannot redirect the removal.
    const std::filesystem::path path(file.name);
    std::string dir = path.parent_path().string();
    if (dir.empty()) dir = ".";
    const std::string base = path.filename().string();
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Removal::absent;
    struct stat sb {};
    Removal result = Removal::removed;
    if (::fstatat(dirFd, base.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0)
        result = Removal::absent;
    else if (!S_ISREG(sb.st_mode))
        result = Removal::notRegular;
    else if (static_cast<std::uint64_t>(sb.st_dev) != file.device || static_cast<std::uint64_t>(sb.st_ino) != file.inode)
        result = Removal::replaced;
    else if (::unlinkat(dirFd, base.c_str(), 0) != 0)
        result = Removal::failed;
    ::close(dirFd);
    return result;
}

void removeTemporarySuifil(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (run.dataFiles.suiAsSet != 0 || services::pqdebg()(167) != 0) return;
    const WrittenFile& f = run.postsim.suifil;
    if (removeWrittenFile(f) != Removal::removed) return;
    services::zvto1(R"( [Deleted temporary SUIFIL "%t".])", f.name, 0, err);
    (void)calleeFailed(err, failure);
}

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


// ---- The ends of the run ----------------------------------------------------

namespace {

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

}  // namespace

void errorExit(const MainRun& run, Failure failure, ErrMsg err)
{
    // 1: the internal-error banner comes first, before the log name.
    if (failure == Failure::internal) services::zvpger(0);
    // 2.
    if (!run.exit.logNameReported) {
        ErrMsg note;
        services::zvlfrp(note);
    }
    // 3.
    if (failure == Failure::callee)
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
    // The parked element names are a work file of this run alone (a fresh
    // temporary name each time): when the run stops before they are taken
    // back into the element store, the file goes with the run instead of
    // piling up in the user's directory.
    if (run.elementsUnit != 0) {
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
    services::zvstop(err);
}

void endOfRunWarnings(MainRun& /*run*/, Failure& failure, ErrMsg& err)
{
    ErrMsg convergence;
    if (blocks::pqrcw1().automaticAccuracy != 0 || blocks::pqpf1()(2) > 1) {
        const bool shared = blocks::pqmemwf().usemvwk != 0;
        if (shared) {
            sets::pqarmv(true, err);
            if (calleeFailed(err, failure)) return;
        }
        multistep::pqwmve(multistep::runResultsList(), multistep::runConvergenceStatistics(), convergence);
        err = convergence;
        if (calleeFailed(err, failure)) return;
        if (shared) {
            sets::pqwdmv(err);
            if (calleeFailed(err, failure)) return;
        }
    }
    results::pqerwa(err);
    if (calleeFailed(err, failure)) return;
    // The range totals start from a clean message: the convergence warning
    // stays the run's final word.
    if (err.blank()) err = convergence;
    if (blocks::pqlowacc().accuracyTooLow != 0) {
        results::FaceCall call;
        call.when = "veryend";
        call.nmstsl = blocks::pqpf1()(7);
        results::pqface(call, err);
        (void)calleeFailed(err, failure);
    }
}

namespace {

// Step 10: the processor time the LU routine spent compressing, when it
// was large enough to be worth a change of options.
void compressionAdvice(Failure& failure, ErrMsg& err)
{
    const auto& zb = services::zvbas1();
    if (!zb.pgknowscputimes || zb.totalcpuforcompressionsma48a <= 150.0f) return;
    services::zvto2r(R"(\n Total CPU time for compressions %t %r seconds.)", R"(\x)", "in MA48A was about", " ",
                     zb.totalcpuforcompressionsma48a, 0.0f, err);
    if (!err.isError())
        services::zvto1(R"(\n  You might like to consider not allowing compressions\n%t)",
                        "   (though larger values of MMNZ may then be needed).", 0, err);
    if (!err.isError()) manref::manreftt("zkd5.5.2.1", "[See section 5.2.1 of ZKD-5.]", err);
    (void)calleeFailed(err, failure);
}

// Step 11: the smallest nonzero-array sizes that would have done, and the
// advice when the arrays had to grow during the run.
void nonzeroAdvice(const MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& nz = blocks::xqnz2();
    if (run.general.useMa48 == 0) nz(3) = nz(2);
    std::string third(128, ' ');
    std::int32_t length = 0;
    services::zvpitc(nz(3), third, length, err);
    if (calleeFailed(err, failure)) return;
    services::zvto(R"(\n (Minimum values for successful completion seem to be:)", err);
    if (!err.isError())
        services::zvtog("t", 0, R"(\n   MMNZ=%i, MMNZ1=%i, MMNZ2=%t.))", R"(\x)", R"(\x)", services::trimmed(third), " ",
                        " ", nz(1), nz(2), 0.0f, 0.0f, err);
    if (calleeFailed(err, failure)) return;
    const auto& zb = services::zvbas1();
    if (!services::equalTrimmed(zb.compressma48a, "no")) {
        services::zvto1(R"(  (But if you reset these parameters,\n %t)", "   ideally set them a few percent higher.)", 0,
                        err);
        if (calleeFailed(err, failure)) return;
    }
    const std::int32_t grown = linear::pqmnz().numnwalnz;
    if (grown <= 0) return;
    services::zvto1(R"(\n \%\% ADVICE. During this run MMNZ,MMNZ1 were)", " ", 0, err);
    if (!err.isError())
        services::zvtog("t", 0, R"(\n      reallocated %i times. This may have\n %t.)", R"(\x)", R"(\x)",
                        "   slowed down this run considerably", " ", " ", grown, 0, 0.0f, 0.0f, err);
    if (calleeFailed(err, failure)) return;
    const float reallocating = zb.totalcpuforreallocatesma48;
    if (zb.pgknowscputimes && (reallocating > 200.0f || (services::pqdebg()(178) != 0 && reallocating > 0.0f))) {
        services::zvto2r("  These reallocations added about %r seconds to", R"(\n   the total CPU time for this run.)",
                         " ", " ", reallocating, 0.0f, err);
        if (calleeFailed(err, failure)) return;
    }
    services::zvto2c("  We strongly suggest that you include an appropriate", R"(\n    statement of the form %t\n    %t.)",
                     "\"start with mmnz = <value> ;\"", "  in your Command file", err);
    if (!err.isError()) manref::manreftt("zkd3.13.3", "[See section 13.3 of ZKD-3.]", err);
    if (!err.isError()) services::zvto("  [Be guided by the minimum values shown just above.]", err);
    (void)calleeFailed(err, failure);
}

// Step 12: the sizes in use to the Report file, and the memory total.
void nonzeroReport(const MainRun& run, Failure& failure, ErrMsg& err)
{
    int on = 0;
    int unit = 0;
    services::zvrpt(on, unit, err);
    if (calleeFailed(err, failure)) return;
    const auto& zb = services::zvbas1();
    if (on != 0) {
        const auto& nz = blocks::xqnz2();
        const auto& use = blocks::pqnzbg();
        auto line = [&](std::string_view name, std::int64_t v) {
            services::zvtowe("f", unit, "a", std::string(name) + " = " + std::to_string(v));
        };
        line("MINNZ", nz(1));
        line("MINNZ1", nz(2));
        line("MINNZ2", nz(3));
        line("NUMNWALNZ", linear::pqmnz().numnwalnz);
        line("MMNZUSE", use(1));
        line("MMNZ1USE", use(2));
        line("MMNZ2USE", use(3));
        if (zb.pgknowscputimes)
            line("TotalCPUForReallocatesMA48", static_cast<std::int64_t>(zb.totalcpuforreallocatesma48));
    }
    tables::PqtmemInput tm;
    tm.subintervals = blocks::pqpf1()(2);
    tm.pgdsim = tables::hsinc1().pgdsim;
    tm.ma48 = usesMa48(run);
    tables::pqtmem(tm, err);
    if (calleeFailed(err, failure)) return;
    services::zvto1(R"( [The likely maximum memory used in this run has \n%t.]\n)",
                    "   been reported earlier - search for \"most memory\"", 0, err);
    (void)calleeFailed(err, failure);
}

// Step 16: a structurally singular left-hand side was solved with
// modified equations; the run ends with an error after its results.
void structurallySingular(Failure& failure, ErrMsg& err)
{
    services::zvto1(R"(\n \%\% LHS Matrix was structurally singular and have\n%t.)",
                    "   modified one or more equations in order to solve the model", 0, err);
    if (!err.isError()) manref::manreftt("zkd3.15.2", "[See section 15.2 of ZKD-3.]", err);
    if (!err.isError()) services::zvto("  Check the LOG file to see the details.", err);
    if (!err.isError())
        services::zvto1(R"(\n  Keep this in mind when looking at the simulation\n%t\n)", "   results and updated data.", 0,
                        err);
    if (calleeFailed(err, failure)) return;
    found("E-LHS Structurally Singular", failure, err);
}

// Step 21: the first failed shock/solution check of the run, which is an
// internal error unless debug switch 30 suppresses it.
void shockSolutionCheck(Failure& failure, ErrMsg& err)
{
    const auto& c = blocks::shsolcheck1();
    services::zvto(" ", err);
    for (const std::string& line : blocks::shsolcheck2().lines)
        if (!err.isError() && !services::isBlank(line)) services::zvto1("%t", services::trimmed(line), 0, err);
    if (!err.isError()) services::zvto2r(" [Size of error is %r.]", R"(\x)", " ", " ", c.size, 0.0f, err);
    if (!err.isError() && c.failures > 1) {
        services::zvto1("There were a total of %i such errors during the run.", " ", c.failures, err);
        if (!err.isError()) services::zvto("The information above relates to the first of these.", err);
    }
    if (!err.isError())
        services::zvto1("%t above probably indicates a bug in this program.", "Sorry, the", 0, err);
    if (calleeFailed(err, failure)) return;
    if (services::pqdebg()(30) != 0) {
        (void)say(" [Suppress the associated fatal error.]", failure, err);
        return;
    }
    internalFound("E-Shock/Solution check problem", failure, err);
}

// Steps 1 to 3: the accuracy summary of the overall results and, on the
// Solution file, its texts and the accumulated linear solution.  A run of
// other than three calculations has no accuracy records to summarise.
void accuracyAndLinearSolution(const MainRun& run, bool servant, Failure& failure, ErrMsg& err)
{
    const std::int32_t calculations = blocks::pqpf1()(7);
    // 1.
    if (blocks::pqpf1()(2) > 1 && !servant) {
        const bool onFile = blocks::pqmemwf().usefgawk != 0;
        if (onFile) {
            sets::pqarfga(true, err);
            if (calleeFailed(err, failure)) return;
        }
        multistep::OverallSummary call;
        call.xacUnit = blocks::pqun1()(18);
        call.xacOpen = blocks::pqlg1()(blocks::lg1::kXacOpen) != 0;
        call.calculations = calculations;
        call.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
        call.subintervals = blocks::pqpf1()(2);
        multistep::pqwoas(call, tables::hsinc5().vnfga, err);
        if (calleeFailed(err, failure)) return;
        if (onFile) {
            tables::dalfga(err);
            if (calleeFailed(err, failure)) return;
        }
    }
    const bool solutionOpen = blocks::pqlg1()(blocks::lg1::kSolutionOpen) != 0;
    const int solutionUnit = blocks::pqun1()(12);
    // 2.
    if (solutionOpen && calculations == 3) {
        auxfiles::zvwiacs("w", solutionUnit, 0, err);
        if (calleeFailed(err, failure)) return;
    }
    // 3.
    if (calculations == 3 && solutionOpen && run.general.levelsResults != 0 && services::pqdebg()(116) != 0) {
        const tables::Hsinc5& h = tables::hsinc5();
        {
            services::HeaderEchoOff echo(err);
            if (calleeFailed(err, failure)) return;
            harray::putrv(solutionUnit, "LINA", whole(h.endsol), 1, h.tbcol, 1,
                          "Linear solution accumulated (including shocked components)", err);
        }
        (void)calleeFailed(err, failure);
    }
}

// Step 5: the levels after the simulation and, with levels results on,
// the levels results on the Solution file.
void postSimulationLevels(const MainRun& run, Failure& failure, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc5& h = tables::hsinc5();
    const results::LevelsVariables table{whole(m.ncp), whole(m.vcstat), whole(m.vclev), whole(m.vclevc)};
    results::pqfnlv(run.dolevl, "post", table, whole(m.bvctp), whole(h.endsol), whole(h.prelev),
                    {h.pstlev.data(), static_cast<std::size_t>(h.pstlev.size())}, err);
    if (calleeFailed(err, failure) || run.general.levelsResults == 0) return;
    {
        services::HeaderEchoOff echo(err);
        if (calleeFailed(err, failure)) return;
        auxfiles::wrlsl4(blocks::pqun1()(12), services::zvbas1().programslfilewritetype, "A", err);
    }
    (void)calleeFailed(err, failure);
}

}  // namespace

void normalEnd(MainRun& run, ErrMsg err, NormalEntry entry)
{
    Failure failure = Failure::callee;
    const bool servant = blocks::mslave().isslave != 0;
    const bool simulating = simulatingKind(run);
    const bool simulates = tables::hsinc1().pgdsim;
    // 1-3: only a run that went through its subinterval loop has results.
    if (entry == NormalEntry::whole && simulates) {
        accuracyAndLinearSolution(run, servant, failure, err);
        if (err.isError()) errorExit(run, failure, err);
    }
    // 4: the final shock check of three calculations.
    if (entry == NormalEntry::whole && simulates && blocks::pqpf1()(7) == 3 && !servant) {
        shockCheck(run, "end", 0, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 5.
    if (entry == NormalEntry::whole && run.dolevl != 0 && !servant) {
        postSimulationLevels(run, failure, err);
        if (err.isError()) errorExit(run, failure, err);
    }
    // 6: the final complementarity state check.
    if (entry == NormalEntry::whole && simulates && !cpFinalCheck(run, failure, err)) errorExit(run, failure, err);
    // 7 onwards: the entries that did not go through the loop join here,
    // a servant told to stop further on.
    if (entry != NormalEntry::servantStop) {
        // 7.
        if (blocks::pqpf1()(11) != 0) {
            services::zvto2r(" [Total CPU is %r seconds.]", R"(\x)", " ", " ", services::zvcpu() - run.cpuStart, 0.0f,
                             err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
        }
        // 8: a servant's data files and reports are its master's; it goes
        // on at step 16.
        if (!servant) {
            // 9: the data files are closed here; the error exit need not again.
            command::pqcdfe(run.dataFiles.terminalRead, err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
            run.exit.tablesReady = false;
            if (simulating) {
                compressionAdvice(failure, err);
                if (simulates && !err.isError()) nonzeroAdvice(run, failure, err);
                if ((simulates || run.files.saveEquations != 0) && !err.isError()) nonzeroReport(run, failure, err);
                if (err.isError()) errorExit(run, failure, err);
            }
            // 13-15.
            endOfRunWarnings(run, failure, err);
            if (err.isError()) errorExit(run, failure, err);
        }
    }
    // 16.
    if (simulating && blocks::orsng()(1) != 0) {
        structurallySingular(failure, err);
        errorExit(run, failure, err);
    }
    // 17: a servant's Solution and accuracy files are complete for its master.
    if (servant) {
        blocks::pqlg1()(blocks::lg1::kSolutionComplete) = 1;
        blocks::pqlg1()(blocks::lg1::kXacComplete) = 1;
    }
    // 18.
    if (services::pqdebg()(95) != 0) {
        float mb = 0.0f;
        services::zvhmem("at the end", mb, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 19.
    command::pqcmf(mainFileArgs(run), err);
    if (calleeFailed(err, failure)) {
        run.exit.tablesReady = false;
        errorExit(run, failure, err);
    }
    if (simulating) {
        // 20.
        if (simulates && blocks::pqpf1()(16) != 0) {
            multistep::xqrens(blocks::xqwens().count, err);
            if (calleeFailed(err, failure)) errorExit(run, failure, err);
        }
        // 21.
        if (blocks::shsolcheck1().recorded != 0) {
            shockSolutionCheck(failure, err);
            if (err.isError()) errorExit(run, failure, err);
        }
    }
    // 22: a servant's Finished file, and its time.
    if (servant) {
        multistep::writeslavefinishedfile(err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
        const auto& zb = services::zvbas1();
        const std::string lead =
            "Elapsed time for servant to do this " + std::to_string(blocks::pqpf1()(5)) + "-pass calculation is:";
        services::zvrelaps(lead, " ", " ", " ", zb.runstartyear, zb.runstartdayno, zb.runstartsecondsno, err);
        if (calleeFailed(err, failure)) errorExit(run, failure, err);
    }
    // 23.
    services::zvstop(err);
}

void runProgram(const ProgramDescriptor& program)
{
    // Every folder's installer, the program's storage first: the model
    // access layer's installer reads it.
    // A signal that ends the run removes what the run made for itself.
    services::installSignalCleanup();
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
    startUp(run, failure, err);
    if (!err.isError()) runSetUp(run, failure, err);
    if (!err.isError()) runLoop(run, failure, err);
    if (err.isError()) errorExit(run, failure, err);
    normalEnd(run, err, run.normalEntry);
}

}  // namespace driver
