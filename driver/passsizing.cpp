// The sizing after the preliminary pass: the coefficient layout, the
// reports and the simulation arrays.

#include "driver/mainrun.hpp"

#include <algorithm>

#include "blocks/cpch1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog4.hpp"
#include "blocks/mslave.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqpostsim1.hpp"
#include "blocks/pqprei.hpp"
#include "closure/infofiles.hpp"
#include "driver/reuseruns.hpp"
#include "driver/servantpasses.hpp"
#include "driver/sizing.hpp"
#include "results/coefficientwork.hpp"
#include "services/core/text.hpp"
#include "tables/memreport.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"
#include "tables/stores.hpp"

namespace driver {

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
    // 6. The size of the solution columns: the components of the variables with results.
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
    // 8. The variables with results.
    if (m1.pgdsim) {
        closure::pqcvc('b', m1.numvc, whole(m1.vcnam), whole(m1.ncp), whole(m1.vcstat), m1.numbvc, whole(m1.bvcnam),
                       whole(m1.bvcncp), err);
        if (calleeFailed(err, failure)) return;
    }
    // 9. The levels' sizes, when the run has levels.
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
    // 10. The Newton error terms' size.
    m5.newterrDim = newtonVariable ? std::max(1, sizes.rows + 2) : 1;
    // 13. The simulation arrays, each at its final size.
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

}  // namespace driver
