/*
 * Turns the shocks of a pass into right-hand-side columns by adding up matrix columns, each
 * multiplied by its shock. Control starts in pqsim1, which fills SHOCK from the shock work file,
 * splits the values or brings in the Newton shock, and hands them to formSlice. That goes through
 * pqstrh when there are subtotals and through xqcirh otherwise; both add through addColumn, so the
 * entries must already be sorted by column with COLPTR set. SHOCK is one shared array that a later
 * calculation overwrites, and passShocksAgain refills it for the current pass.
 */
#include "linear/rhs.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "closure/componentlist.hpp"
#include "closure/shockfile.hpp"
#include "linear/blocktimes.hpp"
#include "linear/codes.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// Adds shock x the entries of sorted column c into target; false when an
// entry's row lies outside the target.
[[nodiscard]] bool addColumn(std::int32_t c, float shock, std::span<float> target)
{
    const Pqmnz& m = pqmnz();
    const tables::Hsinc5& sim = tables::hsinc5();
    const std::int32_t first = sim.colptr(c);
    // A column without entries has the same start as its successor, so the loop does not run. With
    // COLPTR(c) = 7 and COLPTR(c + 1) = 10 it takes entries 7, 8 and 9; the last column therefore
    // needs a COLPTR value one past it.
    const std::int32_t last = sim.colptr(c + 1) - 1;
    for (std::int32_t e = first; e <= last; ++e) {
        const std::int32_t row = m.eqrow(e);
        // Entries ahead of the bad one have already been added, so on false the target is partly
        // filled; both callers then raise an internal error.
        if (row < 1 || static_cast<std::size_t>(row) > target.size()) return false;
        target[static_cast<std::size_t>(row - 1)] += shock * m.eqcoef(e);
    }
    return true;
}

// Column j of slice s as TOTROW contiguous values.
std::span<float> targetColumn(std::int32_t j, std::int32_t slice, std::int32_t totrow)
{
    tables::Hsinc5& sim = tables::hsinc5();
    // Slice 1 lives in CUMCOL, so plane 1 of MSTSOL is not used here; a later slice keeps its own
    // number as the plane index.
    float* first = slice == 1 ? &sim.cumcol(1, j) : &sim.mstsol(1, j, slice);
    return {first, static_cast<std::size_t>(totrow)};
}

}  // namespace

void pqstrh(std::span<const float> shock, std::int32_t tshock, std::int32_t totrow, std::int32_t totcol,
            std::int32_t j, std::int32_t slice, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSTRH"};
    const tables::Hsinc5& sim = tables::hsinc5();
    const std::span<float> target = targetColumn(j, slice, totrow);
    std::fill(target.begin(), target.end(), 0.0f);
    std::int32_t k = 0;
    for (std::int32_t c = 1; c <= totcol; ++c) {
        if (sim.shenv(c, 1) != 's') continue;
        // k numbers the columns shocked in SHENV(c, 1), so it must advance before the test on
        // column j. If columns 2, 5 and 9 are shocked and only 5 belongs to j, k is 2 at column 5
        // and shock[1] is used; counting after the test would take shock[0].
        ++k;
        if (sim.shenv(c, j) != 's') continue;
        if (k > tshock || static_cast<std::size_t>(k) > shock.size())
            return kTrace.internal("E-More shocked columns than shocks", err);
        if (!addColumn(c, shock[static_cast<std::size_t>(k - 1)], target))
            return kTrace.internal("E-Row outside the right-hand side", err);
    }
}

void xqcirh(const ShockedComponents& s, std::int32_t totrow, std::span<float> target, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQCIRH"};
    const std::span<float> column = target.first(static_cast<std::size_t>(totrow));
    std::fill(column.begin(), column.end(), 0.0f);
    // Starting at 1 keeps the work array non-empty even when no variable has components. One
    // allocation of the largest size then serves the whole loop.
    std::int32_t largest = 1;
    for (std::int32_t v = 1; v <= s.variables; ++v) largest = std::max(largest, s.ncp[static_cast<std::size_t>(v - 1)]);
    std::vector<std::int32_t> positions;
    if (!services::tryAllocate(positions, largest, 0)) return kTrace.noMemory(err);
    closure::ListWalker walker(s.shlst);
    std::int64_t before = 0;   // shocks of the earlier variables
    std::int32_t first = 1;    // first column of variable v
    for (std::int32_t v = 1; v <= s.variables; ++v) {
        const std::int32_t ncp = s.ncp[static_cast<std::size_t>(v - 1)];
        const std::int32_t count = s.shcomp[static_cast<std::size_t>(v - 1)];
        if (count > 0) {
            // The array is shared by all variables, so what the previous one left is cleared
            // before cntpos fills it; a component still at 0 counts as not shocked.
            std::fill(positions.begin(), positions.end(), 0);
            closure::cntpos(ncp, count, walker, std::span<std::int32_t>(positions).first(static_cast<std::size_t>(ncp)));
            for (std::int32_t i = 1; i <= ncp; ++i) {
                const std::int32_t p = positions[static_cast<std::size_t>(i - 1)];
                if (p <= 0) continue;
                // p is the component's place among its own variable's shocks, and before shifts it
                // into the whole list. If variable 1 has 4 components and 2 shocks, then for
                // variable 2 before is 2 and first is 5: its component 2 with p = 1 takes shock
                // number 3 and matrix column 6.
                const std::int64_t index = before + p;
                if (index > static_cast<std::int64_t>(s.shock.size()))
                    return kTrace.internal("E-More shocked components than shocks", err);
                if (!addColumn(first + i - 1, s.shock[static_cast<std::size_t>(index - 1)], column))
                    return kTrace.internal("E-Row outside the right-hand side", err);
            }
            before += count;
        }
        // Advanced for unshocked variables as well, because their components still occupy columns
        // of the matrix.
        first += ncp;
    }
}

namespace {

constexpr RoutineTrace kSim1{"PQSIM1"};

// The right-hand sides of one slice: with subtotals one column each.
void formSlice(const Pqsim1Input& in, std::span<const float> shock, std::int32_t slice, ErrMsg& err)
{
    tables::Hsinc5& sim = tables::hsinc5();
    if (sim.nsubto > 0) {
        for (std::int32_t j = 1; j <= sim.nsubto + 1; ++j) {
            pqstrh(shock, in.tshock, in.totrow, in.totcol, j, slice, err);
            if (kSim1.failed(err)) return;
        }
        return;
    }
    // Only the TSHOCK shocks read are shocks: an index past them is an
    // internal error, never a read of what lies beyond.
    const std::size_t total = std::min(shock.size(), static_cast<std::size_t>(std::max(0, in.tshock)));
    ShockedComponents s{in.variables.count, in.ncp, in.variables.shocked, in.shlst, shock.first(total)};
    xqcirh(s, in.totrow, targetColumn(1, slice, in.totrow), err);
    if (kSim1.failed(err)) return;
}

// The pass of `in` as the split of calculation `calculation`'s shocks sees
// it: a calculation's steps, not its passes (Gragg's method has one more).
closure::PassPosition splitPosition(const Pqsim1Input& in, std::int32_t calculation)
{
    closure::PassPosition at = in.position;
    at.calculation = calculation;
    // The calculation number is 1-based and not checked here, so a caller must pass one that has
    // an entry in calculationSteps.
    at.steps = in.position.calculationSteps[static_cast<std::size_t>(calculation - 1)];
    return at;
}

// The total shocks read again and split for calculation `calculation`.
void shocksFor(const Pqsim1Input& in, std::int32_t calculation, std::span<float> shock, ErrMsg& err)
{
    // The split overwrites the totals in place, so they have to come from the file again for each
    // calculation; splitting the array a second time would take a share of a share.
    closure::readShockValues(in.swkUnit, closure::shocksInUseHeader(), shock, in.tshock, kSim1, err);
    if (err.isError()) return;
    closure::pqpshk(splitPosition(in, calculation), in.variables, in.tshock, shock, in.accuracy, err);
    if (kSim1.failed(err)) return;
}

}  // namespace

float shareOfEachShock(const Pqsim1Input& in, ErrMsg& err)
{
    // A position of no calculation or no steps splits nothing (a solve
    // outside a run's passes).
    const std::int32_t calculation = in.position.calculation;
    // Tested before splitPosition, which would otherwise index calculationSteps out of range for a
    // calculation of 0.
    if (calculation < 1 || calculation > 3) return 1.0f;
    const closure::PassPosition at = splitPosition(in, calculation);
    if (at.steps < 1 || at.subintervals < 1) return 1.0f;
    const std::string name = "share";
    const char kind = 'c';
    const std::int32_t shocked = 1;
    float unit = 1.0f;
    // Runs the split on one made-up variable with a single shocked component of value 1, so the
    // share comes from the same routine that splits the real shocks. The result is written over
    // unit.
    closure::pqpshk(at, {1, {&name, 1}, {&kind, 1}, {&shocked, 1}}, 1, {&unit, 1}, in.accuracy, err);
    if (kSim1.failed(err)) return 0.0f;
    return unit;
}

void passShocksAgain(const Pqsim1Input& in, ErrMsg& err)
{
    // For "n" pqsim1 reads the shocks once and uses them for every slice, so SHOCK still holds
    // this pass's values and needs no refill.
    if (in.tshock <= 0 || (in.newtan != 'u' && in.newtan != 'c')) return;
    tables::Hsinc5& sim = tables::hsinc5();
    const std::span<float> shock(sim.shock.data(), static_cast<std::size_t>(sim.shock.size()));
    shocksFor(in, in.position.calculation, shock, err);
    if (err.isError()) return;
    if (in.newtan == 'c') {
        closure::pqnwsh("add", in.variables, in.tshock, shock, err);
        if (kSim1.failed(err)) return;
    }
}

void pqsim1(const Pqsim1Input& in, ErrMsg& err)
{
    if (services::pqdebg()(kDebugPauseBeforeCalls) != 0 && !debugPause(kSim1, R"(Calling PQSIM1. C/R to continue)", err)) return;
    const bool firstPass = in.position.pass == 1 && in.position.calculation == 1;
    // When the collector has formed the right-hand side there is nothing to do, except when a
    // subinterval is redone: its first pass of calculation 1 is formed here all the same.
    if (in.fmrhsc && !(in.redo && firstPass)) return;

    tables::Hsinc5& sim = tables::hsinc5();
    const std::span<float> shock(sim.shock.data(), static_cast<std::size_t>(sim.shock.size()));
    if (in.newtan == 'u' || in.newtan == 'c') {
        shocksFor(in, in.position.calculation, shock, err);
        if (err.isError()) return;
        if (in.newtan == 'c') {
            // Comes after the split, so the Newton shock is added to this pass's share and is not
            // itself divided.
            closure::pqnwsh("add", in.variables, in.tshock, shock, err);
            if (kSim1.failed(err)) return;
        }
    } else {
        closure::readShockValues(in.swkUnit, closure::shocksInUseHeader(), shock, in.tshock, kSim1, err);
        if (err.isError()) return;
        closure::pqnwsh("only", in.variables, in.tshock, shock, err);
        if (kSim1.failed(err)) return;
    }
    formSlice(in, shock, 1, err);
    if (err.isError()) return;

    if (!firstPass) return;
    // The calculation number doubles as the slice number: with three calculations slices 2 and 3
    // are formed, with one the loop does not run.
    for (std::int32_t calculation = 2; calculation <= std::min(in.position.calculations, 3); ++calculation) {
        if (in.newtan != 'n') {
            shocksFor(in, calculation, shock, err);
            if (err.isError()) return;
            // Reached only on the first pass of several calculations, so "c" is accepted there
            // only when there is a single calculation.
            if (in.newtan == 'c') return kSim1.internal("E-NEWTAN should not be c here", err);
        }
        formSlice(in, shock, calculation, err);
        if (err.isError()) return;
    }
}

}  // namespace linear
