/*
 * Gives memory back around the solve, backsolves and extrapolation of a pass, and restores it
 * afterwards. For the solve, run.solveSharing carries the state: shareBeforeSolve marks what it
 * took away, and the restores act on those marks and clear them. The other Back and Out pairs keep
 * no such record, so their callers must keep them matched. Failures travel in err, and a step that
 * depends on an earlier one is skipped once it is set.
 */
#include "driver/memoryshare.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqsin1.hpp"
#include "blocks/pqun1.hpp"
#include "driver/mainprogram.hpp"
#include "linear/pqmnz.hpp"
#include "results/coefficientwork.hpp"
#include "sets/memsharing.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace driver {

using services::ErrMsg;

namespace {

// The coefficient values out to the Update Work file ('w', a new file of
// the run's Update Work name on a channel of its own) or back ('r', after
// which the file is gone).
void updateWork(const MainRun& run, char act, ErrMsg& err)
{
    const std::string name = services::trimmed(run.files.uwkName);
    results::CoefficientMove mv;
    mv.act = act;
    mv.cfhtp = 'u';
    mv.unit = blocks::pqun1()(16);
    mv.name = name;
    mv.echo = tables::hsinc1().echo1;
    mv.updateWorkOpen = &blocks::pqlg1()(blocks::lg1::kUwkOpen);
    mv.givenUnit = &blocks::pqun1()(16);
    results::pqrwcv(mv, err);
}

}  // namespace

void shareBeforeSolve(MainRun& run, ErrMsg& err)
{
    const auto& mem = blocks::pqmemwf();
    const auto& storage = run.program->storage;
    SolveSharing& s = run.solveSharing;
    if (mem.csshm != 0 && tables::hsinc1().pgdsim) {
        // The values must be on file before the arrays go; a failed write returns with them still
        // allocated. Without a releaseAll procedure the mark stays inPlace, so no read back
        // follows.
        updateWork(run, 'w', err);
        if (err.isError()) return;
        if (storage.releaseAll != nullptr) {
            storage.releaseAll(err);
            s.coefficients = SharedCoefficients::onFile;
        }
    } else if (mem.nzshm != 0 && run.files.saveEquations != 0 && storage.releaseAll != nullptr) {
        storage.releaseAll(err);
        s.coefficients = SharedCoefficients::dropped;
    }
    if (err.isError()) return;
    // Independent of the branch taken above: a run with both switches on shares its coefficients
    // and has its nonzero sizes noted too.
    if (mem.nzshm != 0) {
        s.nonzeros = true;
        s.nonzeroSizes = {linear::pqmnz().mmnz, linear::pqmnz().mmnz1};
    }
}

void restoreSharedNonzeros(MainRun& run, ErrMsg& err)
{
    SolveSharing& s = run.solveSharing;
    if (!s.nonzeros) return;
    s.nonzeros = false;
    auto& bg = blocks::pqnzbg();
    // The peaks are taken before allmnz sets the sizes back. With 1000 noted before the solve,
    // 1800 now and an earlier peak of 1500, bg(1) becomes 1800 and the arrays return to 1000.
    bg(1) = std::max(bg(1), linear::pqmnz().mmnz);
    bg(2) = std::max(bg(2), linear::pqmnz().mmnz1);
    linear::allmnz("d", s.nonzeroSizes[0], s.nonzeroSizes[1], err);
}

void restoreSharedCoefficients(MainRun& run, ErrMsg& err)
{
    SolveSharing& s = run.solveSharing;
    // Dropped coefficients also stop here, since no copy of them was written to read back.
    if (s.coefficients != SharedCoefficients::onFile) return;
    const auto& storage = run.program->storage;
    if (storage.allocateAll != nullptr) storage.allocateAll(err);
    if (err.isError()) return;
    // Marked back before the read: a failed read ends the run, and the
    // arrays exist for the clean-up whatever their values.
    s.coefficients = SharedCoefficients::inPlace;
    updateWork(run, 'r', err);
}

void restoreAfterSolve(MainRun& run, ErrMsg& err)
{
    restoreSharedNonzeros(run, err);
    if (!err.isError()) restoreSharedCoefficients(run, err);
}

void solutionArraysBack(const MainRun& run, ErrMsg& err)
{
    // A local copy is passed, so tbcol itself cannot be changed through this argument.
    std::int32_t count = tables::hsinc5().tbcol;
    sets::pqarsol1(run.pass.passCount > 1, count, services::trimmedView(tables::hsinc1().method), err);
}

void solutionArraysOut(ErrMsg& err)
{
    sets::pqwdsol1(tables::hsinc5().tbcol, services::trimmedView(tables::hsinc1().method), err);
}

void statisticsBack(const MainRun& run, ErrMsg& err)
{
    if (blocks::pqmemwf().usemvwk == 0) return;
    const bool first = run.pass.firstPassOfRun != 0;
    if (first) {
        const auto& m1 = tables::hsinc1();
        // Summed in 64 bits and capped: counts of 3, 0 and 5 give 8, while a total of
        // 2,500,000,000 is stored as 2,147,483,647 instead of wrapping negative.
        std::int64_t total = 0;
        for (std::int32_t v = 1; v <= m1.numbvc; ++v) total += m1.bvcncp(v);
        tables::hsinc5().tnummv = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    }
    sets::pqarmv(!first, err);
}

void statisticsOut(ErrMsg& err)
{
    if (blocks::pqmemwf().usemvwk != 0) sets::pqwdmv(err);
}

void extrapolationGroupsBack(ErrMsg& err)
{
    const auto& mem = blocks::pqmemwf();
    if (mem.usefgawk != 0) {
        auto& m5 = tables::hsinc5();
        m5.tvnfga = m5.tbcol;
        sets::pqarfga(blocks::pqpf1()(1) > 1, err);
        if (err.isError()) return;
    }
    // Always read back, and tnummv is not worked out here: it relies on statisticsBack having set
    // it on the run's first pass.
    if (mem.usemvwk != 0) sets::pqarmv(true, err);
}

void extrapolationGroupsOut(ErrMsg& err)
{
    const auto& mem = blocks::pqmemwf();
    if (mem.usefgawk != 0) {
        sets::pqwfga(err);
        // The texts are freed only after a successful write, as memory holds the current copy
        // until then.
        if (!err.isError()) tables::dalfga(err);
        if (err.isError()) return;
    }
    statisticsOut(err);
}

bool singularRedo(MainRun& run, ErrMsg& err)
{
    if (blocks::pqsin1().singular == 0 || blocks::pqrcw1().automaticAccuracy == 0 || blocks::pqpf1()(3) <= 1)
        return false;
    // Cleared first, so that an error found below can only come from the message or the restore.
    err.clear();
    services::zvto1(R"(\n (Will redo this subinterval to try to avoid %t.)\n)", "this singularity", 0, err);
    run.rangeTestsPassed = false;
    if (!err.isError()) restoreAfterSolve(run, err);
    return true;
}

}  // namespace driver
