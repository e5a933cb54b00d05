// The start-up of the main program (steps 1 to 43): the option words,
// the options screen, the Command file, the Auxiliary files, the tables
// and the extra statements' compilation.

#include "driver/mainrun.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxhead.hpp"
#include "auxfiles/auxopen.hpp"
#include "auxfiles/identity.hpp"
#include "auxfiles/modeltables.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog5.hpp"
#include "blocks/cplog6.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/e2wk.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtl.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpri.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "blocks/xqnz2.hpp"
#include "command/closedata.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/debugopts.hpp"
#include "command/runfiles.hpp"
#include "command/scans.hpp"
#include "harray/headersearch.hpp"
#include "harray/typedio.hpp"
#include "multistep/complementarity.hpp"
#include "multistep/servants.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/leftovers.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/runlock.hpp"
#include "services/signalcleanup.hpp"
#include "services/startup.hpp"
#include "services/sysconst.hpp"
#include "sets/elementfile.hpp"
#include "statements/compiler.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace driver {

using namespace services::switches;

namespace {

// The main program's constants.
constexpr std::int32_t kProgramVersion = 41000;
constexpr std::int32_t kMaxOtherWords = 15;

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
// stems, its Command file's root, its named log; each lock in the folder
// where those names lie; a data program has only the root's and the
// log's), all at once, then what
// dead runs left that their journals prove theirs (a servant takes no
// locks and clears no folder: its master has).  Every run keeps journals
// of its own files from its start-up log on, in each folder where it
// makes one (those named from a Command file's root in another folder are
// listed in its journal there); a servant, from its servant word on, in
// every folder but its own, which its master removes whole.
//
// Until then the start-up log holds nothing the terminal has not shown: a
// run refused at its locks deletes it, and a signal until then deletes it
// as a work file (keepStartUpLog, after this, makes it the run's log).
void lockRun(const MainRun& run, Failure& failure, ErrMsg& err)
{
    if (blocks::mslave().isslave != 0) return;
    std::vector<services::RunName> names;
    if (run.program->kind == ProgramKind::simulating) {
        names = command::commandFileRunNames();
    } else {
        if (std::optional<services::RunName> root = command::commandFileRootRunName()) names.push_back(*root);
        for (services::RunName& log : command::commandFileLogRunNames()) names.push_back(std::move(log));
    }
    if (!names.empty()) {
        services::takeRunLocks(names, err);
        if (err.isError()) services::dropTemporaryLogAtEnd();
        if (calleeFailed(err, failure)) return;
    }
    if (!names.empty() && names.front().kind == services::RunNameKind::solution) {
        const std::string& solution = names.front().name;
        (void)multistep::removeStaleServantDirectories(solution);
        // Before anything later can refuse this run and leave them too.
        const std::filesystem::path path(solution);
        (void)services::removeDeadRunFiles(path.has_parent_path() ? path.parent_path().string() : std::string("."));
    }
    (void)services::removeDeadRunFiles(".");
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

namespace {

// Steps 3 to 6: the command line's log name, its other words and the
// debug switches' word on the reuse of pivots.
void commandLine(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& zb = services::zvbas1();
    // 3. A log named on the command line: no log choice is asked and its name counts as reported.
    if (zb.logcml || zb.loncml) {
        run.logChoice = 0;
        run.exit.logNameReported = true;
    }
    // 4. The command line's other words must fit the local table.
    if (zb.pgmaxotherwordscommandline > kMaxOtherWords)
        return internalFound("E-LocalDimOtherWords too small", failure, err);
    // 5. The option words of the command line.
    std::vector<std::string> words;
    for (std::int32_t i = 0; i < zb.pgnumotherwordscommandline; ++i)
        words.push_back(services::trimmed(zb.pgotherwordscommandline[static_cast<std::size_t>(i)]));
    readOptionWords(words, zb.cmfcml, run.program->kind, run.options, run.otherWords, err);
    if (err.isError()) {
        failure = Failure::found;
        return;
    }
    // 6. The reuse-of-pivots strategy the debug switches chose, said at the terminal.
    const services::Pqdebg& debg = services::pqdebg();
    if (debg(kDebugReuseStrategy) != 0) {
        if (debg(kDebugReuseStrategy9) != 0 && debg(kDebugOldReuseStrategy) != 0 &&
            !say(" ** DEBG(100,148) set so get Rel 9 reuse of pivots strategy. **", failure, err))
            return;
        if (debg(kDebugReuseStrategy9) == 0 && debg(kDebugOldReuseStrategy) == 0 &&
            !say(" ** [Now using Release 10 reuse of pivots strategy.] **", failure, err))
            return;
    }
}

// Step 7: the options screen.
void optionsScreen(MainRun& run, const std::string& identity, Failure& failure, ErrMsg& err)
{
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
}

// Step 13: a generated program has its preliminary pass and the stores
// that grow as sets are worked out.
void generatedProgramSwitches()
{
    blocks::pqprei().hasPreliminaryPass = 1;
    blocks::pqtpri().ucmemTop = 1;
    blocks::pqtpei().makeRoom = 1;
    blocks::pqtpei().noFixedMaximum = 1;
    blocks::pqtpsi().advanceByActualSize = 1;
    blocks::pqprei().inPreliminaryPass = 0;
    blocks::pqprei().layoutFixed = 0;
}

// Steps 16 and 17: the general options of the Command file.
void generalOptions(MainRun& run, const std::string& identity, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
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

// Steps 23 to 28: the Auxiliary Statement file's head and the start-up
// tables; from then on the data files can be closed by the error exit.
void statementHeadAndTables(MainRun& run, Failure& failure, ErrMsg& err)
{
    // 23-24. The head of the Auxiliary Statement file and the model's switches.
    auxfiles::pqraxs(blocks::pqun1()(blocks::un1::kAuxStatement), auxfiles::kAuxStatementVersion, run.head,
                     run.approxRun, err);
    if (calleeFailed(err, failure)) return;
    auxfiles::storeHeadCounts(run.head);
    run.simulates = run.head.switchOn(5);
    // A simulating program's PGDSIM is its model's simulation flag; the
    // run's options may turn it off (pqpop).
    if (run.program->kind == ProgramKind::simulating) tables::hsinc1().pgdsim = run.simulates;
    // A Set/Variable Information file needs equations and variables.
    if (run.head.numeq == 0 || run.head.numvc == 0) run.general.sviGiven = 0;
    // 25. The start-up tables, sized from the head's counts and the extra statements.
    tables::allocateStartupTables(auxfiles::headCounts(run.head, true), run.extra, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 26-28. The data files' status letters reset, the SLC file not yet open, the tables ready.
    auxfiles::pqiafs();
    blocks::pqslc1().open = 0;
    blocks::pqslc1().complete = 0;
    run.exit.tablesReady = true;
    services::zvseha("off", err);
    (void)calleeFailed(err, failure);
}

// Steps 29 to 41: the model tables of the Auxiliary Table file.
void modelTables(MainRun& run, Failure& failure, ErrMsg& err)
{
    // 29-31. The Auxiliary Table file's creation record against the program's.
    if (services::pqdebg()(kDebugNoTableCreationCheck) == 0) {
        auxfiles::pqcaxd("pq", run.head.creation, run.tableCreation, blocks::pqun1()(blocks::un1::kAuxTable),
                         services::padded(run.program->identity->creation, 40), err);
        if (calleeFailed(err, failure)) return;
    } else {
        run.tableCreation = run.head.creation;
    }
    auxfiles::pqcgrn(blocks::pqun1()(blocks::un1::kAuxTable), err);
    if (calleeFailed(err, failure)) return;
    checkProgramFlags(run, failure, err);
    if (err.isError()) return;
    // 32. The zero-divide values, the scaling and the range switch at their starts.
    auto& mt = tables::hsinc1();
    mt.zdzval = 0.0f;
    mt.ndzval = 0.0f;
    mt.scshm = false;
    blocks::pqpf1()(13) = 0;
    run.rangeSwitch = 1;
    // 33-34. The range and update tables, then the rest of the Auxiliary Table file.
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
    // 36, 39-40. The set-membership tables and the complementarities' tolerances.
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
    (void)calleeFailed(err, failure);
}

// Step 42: the extra statements of the Command file.
void compileExtraStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    statements::ExtraCompilation xc;
    xc.extrasAllowed = run.head.switchOn(17);
    xc.elementUnit = run.elementsUnit;
    // The extra statements' coefficient lists follow the model's own in
    // CSRIG; starting the fill at 0 wrote them over the lists of the
    // model's first statements.
    xc.csrigFill = run.head.csrigCount;
    // The status letter kept after the model's last file (whether the
    // data read from the terminal is updated): each "xfile" statement's
    // new file takes that place and marks it "n", so it is kept here.
    const char afterModelFiles = tables::hsinc5().fludst(run.modelFiles + 1);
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
        t.fludst(t.numfl + 1) = afterModelFiles;
        for (std::int32_t f = run.modelFiles + 1; f <= t.numfl; ++f) t.fludst(f) = 'n';
    }
}

// Step 43: the table counts, with debug switch 81.
void tableCounts(Failure& failure, ErrMsg& err)
{
    const auto& t = tables::hsinc5();
    services::zvto2i(R"(\n [NUMST=%i, MMNST=%i])", R"(\x)", t.numst, t.mmnst, err);
    if (!err.isError()) services::zvto2i(" [NUMSS=%i, MMNSS=%i]", R"(\x)", t.numss, t.mmnss, err);
    if (!err.isError()) services::zvto2i(" [NUMIG=%i, MMNIG=%i]", R"(\x)", t.numig, t.mmnig, err);
    if (!err.isError()) services::zvto2i(" [NUMFL=%i, MMNFL=%i]", R"(\x)", t.numfl, t.mmnfl, err);
    if (!err.isError()) services::zvto2i(" [NUMWR=%i, MMNWR=%i]", R"(\x)", t.numwr, t.mmnwr, err);
    if (!err.isError()) services::zvto2i(R"( [NUMTR=%i, MMNTR=%i]\n)", R"(\x)", t.numtr, t.mmntr, err);
    (void)calleeFailed(err, failure);
}

}  // namespace

void startUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    const std::string identity = services::padded(p.identity->identity, 70);
    // 1-2. The start values and the program's start (name, version, trace name).
    initialValues(p.kind);
    services::zvstrt(identity, " ", 0, 0, "PQPROG", kProgramVersion, err);
    if (calleeFailed(err, failure)) return;
    auto& zb = services::zvbas1();
    // 3-6. The command line.
    commandLine(run, failure, err);
    if (err.isError()) return;
    // 7. The options screen.
    optionsScreen(run, identity, failure, err);
    if (err.isError()) return;
    // 8-9. The report file and the Command-file store.
    services::zvrpt(run.reportOn, run.reportUnit, err);
    if (calleeFailed(err, failure)) return;
    command::zvalcm("p", 1, 1, err);
    if (calleeFailed(err, failure)) return;
    // 10-11. The Command file read and the run locked in its folder.
    if (run.commandFile != 0) {
        readCommandFile(run.screen.commandFileUnit, failure, err);
        if (err.isError()) return;
        lockRun(run, failure, err);
        if (err.isError()) return;
    }
    // Locked (or nothing to lock): the start-up log is the run's log.
    services::keepStartUpLog();
    const services::Pqdebg& debg = services::pqdebg();
    if (debg(kDebugMemoryProbes) != 0) {
        float mb = 0.0f;
        services::zvhmem("at the start", mb, err);
        if (calleeFailed(err, failure)) return;
    }
    // 12. The counts of the extra statements.
    command::pqcexs(run.commandFile, run.extra, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 13. The generated program's switches.
    generatedProgramSwitches();
    // 14-15. The Auxiliary files opened and the program's identity checked against them.
    std::string statementName(512, ' ');
    std::string tableName(512, ' ');
    auxfiles::pqoaxf("pq", statementName, tableName, err);
    if (calleeFailed(err, failure)) return;
    run.servants.auxStem = services::trimmed(statementName);   // copied into servant directories
    auxfiles::pqipnv("pq", identity, blocks::pqun1()(blocks::un1::kAuxTable), run.identity, err);
    if (calleeFailed(err, failure)) return;
    // 16-17. The Command file's general options, then the options of the command line reported.
    if (run.commandFile != 0) {
        generalOptions(run, identity, failure, err);
        if (err.isError()) return;
    }
    reportCommandLineOptions(run, failure, err);
    if (err.isError()) return;
    // 18. The figures the run requires settled.
    settleRequiredFigures(err);
    if (calleeFailed(err, failure)) return;
    // 19. The write type of the run's Solution, Equations and Environment files.
    const char* writeType = debg(kDebugWriteType4b) != 0 ? "4b" : "ha";
    zb.programslfilewritetype = writeType;
    zb.programeqfilewritetype = writeType;
    zb.programenvfilewritetype = writeType;
    // 20. The displays of a servant.
    servantDisplays(run, failure, err);
    if (err.isError()) return;
    // 22. The random numbers seeded and the run's CPU start.
    services::zvsrnd(0, run.general.randomize);
    run.cpuStart = services::zvcpu();
    // 23-28. The head of the Auxiliary Statement file and the start-up tables.
    statementHeadAndTables(run, failure, err);
    if (err.isError()) return;
    // 29-41. The model's tables from the Auxiliary Table file.
    modelTables(run, failure, err);
    if (err.isError()) return;
    // 42. The extra statements compiled.
    blocks::pqlg1()(blocks::lg1::kExsOpen) = 0;
    run.modelFiles = tables::hsinc5().numfl;
    if (run.commandFile != 0) {
        compileExtraStatements(run, failure, err);
        if (err.isError()) return;
    }
    // 43. The start-up table counts, when asked for.
    if (debg(kDebugStartupTableCounts) != 0) tableCounts(failure, err);
}

}  // namespace driver
