#include "driver/mainprogram.hpp"

#include <algorithm>
#include <span>

#include "auxfiles/auxcheck.hpp"
#include "auxfiles/auxopen.hpp"
#include "auxfiles/identity.hpp"
#include "auxfiles/install.hpp"
#include "auxfiles/modeltables.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqbas1.hpp"
#include "blocks/pqdspi.hpp"
#include "blocks/pqincf.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqrcw2.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqtpei.hpp"
#include "blocks/pqtpri.hpp"
#include "blocks/pqtpsi.hpp"
#include "blocks/pqun1.hpp"
#include "command/closedata.hpp"
#include "command/closemain.hpp"
#include "command/cmfreader.hpp"
#include "command/cmfstore.hpp"
#include "command/debugopts.hpp"
#include "command/install.hpp"
#include "command/scans.hpp"
#include "command/startchecks.hpp"
#include "driver/extrastatements.hpp"
#include "harray/install.hpp"
#include "harray/recordgroups.hpp"
#include "harray/typedio.hpp"
#include "manref/install.hpp"
#include "modelaccess/install.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/datetime.hpp"
#include "services/errors.hpp"
#include "services/logfile.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/startup.hpp"
#include "services/stop.hpp"
#include "services/sysconst.hpp"
#include "sets/elementfile.hpp"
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
bool calleeFailed(const ErrMsg& err, Failure& failure)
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
bool say(std::string_view fmt, Failure& failure, ErrMsg& err)
{
    services::zvto(fmt, err);
    return !calleeFailed(err, failure);
}

// ---- Start-up (steps 1 to 43) ----------------------------------------------

// Step 1: the values set before anything else.  The shared blocks start at
// their initial values (the run context's reset); these are the ones a
// generated main program sets differently.
void initialValues()
{
    auto& b = blocks::pqbas1();
    b.ispqprog = 1;
    b.ishesket = 0;
    blocks::pqincf().initialise = 1;
    blocks::pqincf().value = 0.0f;
    command::pqipfl();
    services::pqdebg() = {};
    services::zvbas1().pgmaxotherwordscommandline = kMaxOtherWords;
}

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
    calleeFailed(err, failure);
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
    if (o.nosim && !say("[Not doing a simulation (command line)]", failure, err)) return;
    const bool transpose = o.tr || run.general.luTranspose != 0;
    if (transpose && (o.m28 || run.general.useMa48 == 0)) {
        services::zvto1(R"(\n \%\% Sorry. You cannot LU decompose the tranpose %t)",
                        R"(of the LHS Matrix\n   when using the MA28 routines.)", 0, err);
        if (calleeFailed(err, failure)) return;
        found("E-Cannot LU decomp tranpose if using MA28", failure, err);
    }
}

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
    std::array<std::int32_t, 12> pgcn{};
    harray::getimc(t, "PGCN", pgcn, 12, 1, 12, 1, longName, err);
    if (calleeFailed(err, failure)) return;
    const std::int32_t numud = pgcn[10];
    // A model with updates is a simulating model: its tables are read by
    // the simulating start-up, which extends this step.
    tables::allud(std::max(1, numud), err);
    if (calleeFailed(err, failure)) return;
    tables::alludcvi(1, err);
    calleeFailed(err, failure);
}

}  // namespace

void startUp(MainRun& run, Failure& failure, ErrMsg& err)
{
    const ProgramDescriptor& p = *run.program;
    const std::string identity = services::padded(p.identity->identity, 70);
    // 1-2.
    initialValues();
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
    const auto& debg = services::pqdebg();
    if (debg(47) != 0) {
        if (debg(148) != 0 && debg(100) != 0 &&
            !say(" ** DEBG(100,148) set so get Rel 9 reuse of pivots strategy. **", failure, err))
            return;
        if (debg(148) == 0 && debg(100) == 0 &&
            !say(" ** [Now using Release 10 reuse of pivots strategy.] **", failure, err))
            return;
    }
    // 7.
    command::pqcop("pq", run.screen, identity, 400, std::span<std::int32_t>(services::pqdebg().debg), err);
    if (calleeFailed(err, failure)) return;
    run.commandFile = run.screen.commandFile;
    // 8-9.
    services::zvrpt(run.reportOn, run.reportUnit, err);
    if (calleeFailed(err, failure)) return;
    command::zvalcm("p", 1, 1, err);
    if (calleeFailed(err, failure)) return;
    // 10-11.
    if (run.commandFile != 0) {
        readCommandFile(run.screen.commandFileUnit, failure, err);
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
    auxfiles::pqipnv("pq", identity, blocks::pqun1()(blocks::un1::kAuxTable), run.identity, err);
    if (calleeFailed(err, failure)) return;
    // 16-17.
    if (run.commandFile != 0) {
        run.general.servantsOnCommandLine = run.options.serv1 || run.options.serv2 ? 1 : 0;
        run.general.commandLineServants = run.options.serv2 ? 2 : (run.options.serv1 ? 1 : 0);
        command::pqopcf(run.general, identity, err);
        if (calleeFailed(err, failure)) return;
    }
    reportCommandLineOptions(run, failure, err);
    if (err.isError()) return;
    // 19.
    const char* writeType = debg(184) != 0 ? "4b" : "ha";
    zb.programslfilewritetype = writeType;
    zb.programeqfilewritetype = writeType;
    // 20: a servant does not display at all steps.
    if (blocks::mslave().isslave != 0) blocks::cplog1a().firstAccuratePassMade = 1;
    // 22.
    services::zvsrnd(0, run.general.randomize);
    run.cpuStart = services::zvcpu();
    // 23-24.
    auxfiles::pqraxs(blocks::pqun1()(blocks::un1::kAuxStatement), kAuxStatementVersion, run.head, run.approxRun, err);
    if (calleeFailed(err, failure)) return;
    run.simulates = run.head.switchOn(5);
    // 25.
    tables::allocateStartupTables(auxfiles::headCounts(run.head, true), run.extra, services::pqdebg(), err);
    if (calleeFailed(err, failure)) return;
    // 26-28: from here on the data files can be closed by the error exit.
    auxfiles::pqiafs();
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
    blocks::pqpf1()(13) = 0;
    run.rangeSwitch = 1;
    // 33-34.
    readRangeAndUpdateTables(failure, err);
    if (err.isError()) return;
    std::int32_t nucs = 0;
    std::string creation(40, ' ');
    auxfiles::pqrxt1(blocks::pqun1()(blocks::un1::kAuxTable), "pq", run.head, creation, nucs, err);
    if (calleeFailed(err, failure)) return;
    // 35: variables and equations belong to a simulating model.
    if (run.head.switchOn(2) || run.head.switchOn(6)) {
        auxfiles::pqrxt2(blocks::pqun1()(blocks::un1::kAuxTable), "pq", run.head, err);
        if (calleeFailed(err, failure)) return;
    }
    // 36, 39-40.
    tables::pqaiinsvsk("p", 1, 1, err);
    if (calleeFailed(err, failure)) return;
    sets::pqrfe(blocks::pqun1()(blocks::un1::kAuxTable), run.elementsUnit, err);
    if (calleeFailed(err, failure)) return;
    services::zvseha("on", err);
    if (calleeFailed(err, failure)) return;
    // 42: the extra statements of the Command file.
    blocks::pqlg1()(26) = 0;
    run.modelFiles = tables::hsinc5().numfl;
    if (run.commandFile != 0) {
        statements::ExtraCompilation xc;
        xc.extrasAllowed = run.head.switchOn(17);
        xc.elementUnit = run.elementsUnit;
        statements::pqpeac(xc, err);
        if (calleeFailed(err, failure)) return;
        run.extraStatements = xc.exsWritten;
        blocks::pqtpsi().nssmp = tables::hsinc5().ssmpst(tables::hsinc5().numss + 1) - 1;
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
        calleeFailed(err, failure);
    }
}

}  // namespace driver
