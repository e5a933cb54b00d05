#include "closure/closuredriver.hpp"

#include "blocks/closurelists.hpp"
#include "blocks/pqlg1.hpp"
#include "blocks/pqpf1.hpp"
#include "closure/pivotthreshold.hpp"
#include "closure/saveclosure.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQEN"};

// The lengths of the closure lists become the run's, whatever the outcome,
// so that no length of an earlier attempt outlives the lists it described.
struct PublishLengths {
    const ClosureLists& lists;
    ~PublishLengths()
    {
        blocks::closureListLengths().texlst = lists.exLength;
        blocks::closureListLengths().tndlst = lists.endLength;
    }
};

}  // namespace

void pqen(ClosureDriver& d, ErrMsg& err)
{
    // 1. The caller known; the closure run's settings.
    if (d.caller != "pq" && d.caller != "hs") return kTrace.unexpected("CALLER: ", d.caller, err);
    ClosureRun& run = d.run;
    run.caller = d.caller;
    run.model = d.model;
    run.version = d.version;
    run.identifier = d.identifier;
    run.creationText = d.creationText;
    ClosureLists& lists = *run.closure;
    const PublishLengths publish{lists};
    // 2, 3. The condensed system prepared.
    prepareCondensed(d.preparation, err);   // reports as this routine
    if (err.isError()) return;
    // 4. The choice of the economic environment begun.
    services::zvto(R"(\n CHOICE OF ECONOMIC ENVIRONMENT)", err);
    if (kTrace.failed(err)) return;
    int commandFile = 0;
    services::zvcmdf(commandFile, err);
    if (kTrace.failed(err)) return;
    d.start.commandFile = commandFile != 0;
    pqcpbc(d.start, err);
    if (kTrace.failed(err)) return;
    // The counts were cleared: the lists hold nothing.
    lists.exLength = 0;
    lists.endLength = 0;
    // 5, 6. Whether an LU file may be used; the environment chosen.
    blocks::Pqpf1& words = blocks::pqpf1();
    run.luAllowed = words(17) != 0 && !d.transposeLu;
    enini(run, err);
    if (kTrace.failed(err)) return;
    // 7. The user gave up: stop after the closure.
    if (run.giveUp) {
        words(13) = 1;
        return;
    }
    // 8. The environment saved where asked.
    services::zvuni2("new", d.saveUnit, std::string_view("SAVEUN"), err);
    if (kTrace.failed(err)) return;
    const CondensedSystem& sys = *run.system;
    SaveRequest rq;
    rq.luInUse = blocks::pqlg1()(blocks::lg1::kEnvironmentReadOpen) != 0;
    rq.canSimulate = d.canSimulate;
    rq.transposeLu = d.transposeLu;
    rq.unit = d.saveUnit;
    rq.creationText = d.creationText;
    rq.closure = StoredClosure{d.model,
                               d.version,
                               d.identifier,
                               sys.count,
                               sys.names,
                               sys.components,
                               lists.exo,
                               lists.endo,
                               lists.exLength,
                               std::span<const std::int32_t>(lists.exList).first(static_cast<std::size_t>(lists.exLength)),
                               lists.endLength,
                               std::span<const std::int32_t>(lists.endList).first(static_cast<std::size_t>(lists.endLength))};
    rq.closureFile = run.fileName;
    rq.modifyEnvironment = run.modifyEnvironment;
    xqesv(rq, err);
    if (blocks::pqlg1()(blocks::lg1::kNewLuOpen) == 0) {
        // No LU file is left open on the channel: give it back.
        ErrMsg ignore;
        services::zvunit("end", d.saveUnit, ignore);
        d.saveUnit = 0;
    }
    if (kTrace.failed(err)) return;
    // 9. A program that cannot simulate stops after the closure; the pivot threshold of the LU file in use.
    if (!d.canSimulate && words(17) != 0) {
        words(13) = 1;
        return;
    }
    xqusp(run.luOpen ? run.unit : 0, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace closure
