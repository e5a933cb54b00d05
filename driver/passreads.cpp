// The reads and formulas of a pass: the drivers, the closure and shock
// placement of the first pass, the coefficient-value files, the extra
// statements and the memory sizing.

#include "driver/mainrun.hpp"

#include <algorithm>
#include <filesystem>
#include <span>

#include "blocks/closurelists.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/cplog8.hpp"
#include "blocks/mslave.hpp"
#include "blocks/newtrptlog.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqslc1.hpp"
#include "blocks/pqun1.hpp"
#include "closure/closuredriver.hpp"
#include "closure/componenttext.hpp"
#include "closure/infofiles.hpp"
#include "closure/runinfofiles.hpp"
#include "closure/shockdriver.hpp"
#include "command/closedata.hpp"
#include "driver/cpruns.hpp"
#include "driver/extrastatements.hpp"
#include "driver/reuseruns.hpp"
#include "harray/headerlist.hpp"
#include "harray/recordgroups.hpp"
#include "harray/statementsupport.hpp"
#include "modelaccess/copy.hpp"
#include "modelaccess/pqscrs.hpp"
#include "results/coefficientfiles.hpp"
#include "results/levels.hpp"
#include "results/subtotaldefinitions.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/stagedfiles.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/stores.hpp"

namespace driver {

namespace {

// The start of the reads and formulas, for both kinds: the statement
// file at "BCBC", the time stamp and the pass's settings of the data
// statements.
[[nodiscard]] bool startReadsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const std::int32_t ksint = pf(1);
    // 17-18. The Auxiliary Statement file positioned at "BCBC"; the reads' start stamped.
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
            if (err.isError()) services::discardIncompleteOutput(unit);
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
    // 2. The statements this pass carries out.
    const bool firstPass = args.firstPassOfRun != 0;
    const bool udc = run.files.udc != 0;
    const bool select = mt.isextp == 0 && (preliminary || (firstPass && pf(17) == 0) || !run.selectionReusable ||
                                           blocks::pqpostsim1().word1 != 0 || (run.extraPassOn && udc));
    if (select) {
        const bool allFormulas = blocks::pqslc1().open != 0 || run.files.cvl != 0 || run.shocksNeedFormulas;
        selectStatements(run, firstPass && allFormulas ? 1 : 0, run.extraPassOn && udc ? 1 : 0, failure, err);
        if (err.isError()) return Stage::errorExit;
        // The selection of a first pass (a redone subinterval's too) is no
        // later pass's: the pass after it selects again.
        run.selectionReusable = !preliminary && !firstPass &&
                                (run.complementarities || (!run.newton && blocks::newtrptlog()(3) == 0));
    }
    // 3. The start of the reads and formulas.
    if (!startReadsAndFormulas(run, failure, err)) return Stage::errorExit;
    // 4. The placement positions of the closure and the shocks.
    if (firstPass && (run.equations || run.closurePresent)) placementPositions(run);
    // 5, 6: the first place, before driver 1.
    run.marker = {"1 ", 0};
    if (closureDue(run) && run.atStart[0] == 1) {
        if (!fixClosure(run, failure, err)) return Stage::errorExit;
        if (run.normalEntry != NormalEntry::whole) return Stage::normalEnd;
    }
    if (shocksDue(run) && run.atStart[1] == 1 && !run.shocksNeedFormulas && !fixShocks(run, failure, err))
        return Stage::errorExit;
    // 7. The drivers of the reads and formulas, with the closure and shocks at their places.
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

}  // namespace

Stage readsAndFormulas(MainRun& run, Failure& failure, ErrMsg& err)
{
    if (simulatingKind(run)) return simulatingReadsAndFormulas(run, failure, err);
    if (!startReadsAndFormulas(run, failure, err)) return Stage::errorExit;
    if (!runDrivers(run, run.program->drivers, failure, err)) return Stage::errorExit;
    run.rangeSwitch = run.pass.rangeSwitch;
    return Stage::extraStatements;
}

namespace {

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
// sizing); the extra pass writes every coefficient's updated value when
// the UDC file is wanted and ends its calculation here unless Newton errors
// are reported after the simulation.
Stage afterCoefficientFiles(MainRun& run, Failure& failure, ErrMsg& err)
{
    const std::int32_t job = postSimulationPass();
    if (job == 1 || job == 3) {
        if (!postSimulationFiles(run, job, failure, err)) return Stage::errorExit;
    }
    if (job == 1 && blocks::newtrptlog()(5) == 0) return run.postsim.pass2 ? Stage::passTail : Stage::postSimulationJob;
    if (job == 2) return Stage::memorySizing;
    if (job == 3) return Stage::postSimulationJob;
    if (run.extraPassOn) {
        // The extra pass is done once the updated coefficient values are
        // formed: it takes no share of the shock (a step beyond the last
        // has none), so it never reaches the solve.  Newton errors reported
        // after the simulation are measured at these values, with the
        // equations built and not solved.
        if (run.files.udc != 0 && !writeCoefficientFile(run, "udctmp", "all", failure, err)) return Stage::errorExit;
        if (blocks::newtrptlog()(3) == 0) return Stage::multiStepTail;
        blocks::newtrptlog()(5) = 1;
    }
    return Stage::equations;
}

}  // namespace

Stage extraStatements(MainRun& run, Failure& failure, ErrMsg& err)
{
    auto& pf = blocks::pqpf1();
    auto& mt = tables::hsinc1();
    PassArguments& args = run.pass;
    const bool preliminary = run.passNumber == 0;
    // 21. The extra statements of the pass.
    if (run.extraStatements != 0) {
        ExtraPass xp;
        xp.exsUnit = run.exsUnit;
        xp.preliminary = preliminary;
        xp.settings.echo = mt.echo1;
        // Transfers are carried out once, in the first pass of the run's
        // first try: a redone subinterval's first pass would put each array
        // in its file again.
        xp.settings.carryOutTransfers = !preliminary && args.firstPassOfRun != 0 && run.subintervalRuns == 1;
        // A transfer to an updated file goes to the run's own updated
        // version, which the start of the run made empty and the final
        // update appends to: there is none without final updates, and a
        // servant writes only its calculation's version for its master.
        xp.settings.transferToUpdatedFiles = simulatingKind(run) && run.dataFiles.updates != 0 &&
                                             run.dataFiles.updatedFiles != 0 && blocks::mslave().isslave == 0;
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
    // 23-24. The data files closed; the reads' and formulas' times.
    command::pqcdf('c', run.dataFiles.terminalRead, run.dataFiles.perStep, 1, err);
    if (calleeFailed(err, failure)) return Stage::errorExit;
    if (pf(11) != 0 && !cpuReport("reads, formulas etc", "Elapsed time for reads, formulas etc is:", run.readsStart, failure, err))
        return Stage::errorExit;
    // 25: the coefficient-value files of the first pass (the SLC writer
    // writes the CVL file too).  Later subintervals and the post-simulation
    // passes read the pre-simulation values back from the SLC file, so it
    // is written here whenever it is wanted, not only for the CVL file.
    if (!firstPassCoefficientFiles(run, failure, err)) return Stage::errorExit;
    // 27. A coefficient value out of its range stops the run.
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

}  // namespace driver
