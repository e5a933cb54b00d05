#include "driver/memoryshare.hpp"

#include <algorithm>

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
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace driver {

using services::ErrMsg;

namespace {

// The coefficient values out to the Update Work file ('w') or back ('r').
void updateWork(char act, ErrMsg& err)
{
    results::CoefficientMove mv;
    mv.act = act;
    mv.cfhtp = 'u';
    mv.unit = blocks::pqun1()(16);
    mv.echo = tables::hsinc1().echo1;
    mv.updateWorkOpen = &blocks::pqlg1()(blocks::lg1::kUwkOpen);
    results::pqrwcv(mv, err);
    blocks::pqun1()(16) = mv.unit;
}

}  // namespace

void shareBeforeSolve(MainRun& run, ErrMsg& err)
{
    const auto& mem = blocks::pqmemwf();
    const auto& storage = run.program->storage;
    SolveSharing& s = run.solveSharing;
    if (mem.csshm != 0 && tables::hsinc1().pgdsim) {
        updateWork('w', err);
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
    bg(1) = std::max(bg(1), linear::pqmnz().mmnz);
    bg(2) = std::max(bg(2), linear::pqmnz().mmnz1);
    linear::allmnz("d", s.nonzeroSizes[0], s.nonzeroSizes[1], err);
}

void restoreSharedCoefficients(MainRun& run, ErrMsg& err)
{
    SolveSharing& s = run.solveSharing;
    if (s.coefficients != SharedCoefficients::onFile) return;
    const auto& storage = run.program->storage;
    if (storage.allocateAll != nullptr) storage.allocateAll(err);
    if (err.isError()) return;
    // Marked back before the read: a failed read ends the run, and the
    // arrays exist for the clean-up whatever their values.
    s.coefficients = SharedCoefficients::inPlace;
    updateWork('r', err);
}

void restoreAfterSolve(MainRun& run, ErrMsg& err)
{
    restoreSharedNonzeros(run, err);
    if (!err.isError()) restoreSharedCoefficients(run, err);
}

bool singularRedo(MainRun& run, ErrMsg& err)
{
    if (blocks::pqsin1().singular == 0 || blocks::pqrcw1().automaticAccuracy == 0 || blocks::pqpf1()(3) <= 1)
        return false;
    err.clear();
    services::zvto1(R"(\n (Will redo this subinterval to try to avoid %t.)\n)", "this singularity", 0, err);
    run.rangeTestsPassed = false;
    if (!err.isError()) restoreAfterSolve(run, err);
    return true;
}

}  // namespace driver
