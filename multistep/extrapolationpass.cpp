/*
 * Carries one column of a solved subinterval from its multi-step solutions to the accumulated
 * result. MSTSOL holds the solutions; pqpext turns them into one value per component, through
 * pqrext or, for a subtotal column of a subtotals-only call, by taking calculation 1 as it is.
 * pqcbs2 then combines these values with the accumulation of the earlier subintervals, and the
 * result stays in ENDSOL and goes to the ENS file when that is open. The arrays and switches are
 * shared module state, so the sizes are checked before anything is written, and subtotal columns
 * must come in ascending order from 2.
 */
#include "multistep/extrapolationpass.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/pqlg1.hpp"
#include "blocks/pqmemwf.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqrcw1.hpp"
#include "blocks/pqun1.hpp"
#include "multistep/extrapolate.hpp"
#include "results/cndwork.hpp"
#include "results/subtotalfiles.hpp"
#include "services/arith.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/core/memory.hpp"
#include "tables/runtables.hpp"

namespace multistep {

using namespace services;

namespace {

constexpr RoutineTrace kPqpext{"PQPEXT"};

// The ENS and PNS files' numbering of a column: the subtotal's number, 0
// for the cumulative column.
constexpr std::int32_t totalsNumber(std::int32_t column) { return column == 1 ? 0 : column - 1; }

// The solution arrays must hold the components the pass walks before the
// first value is written.
[[nodiscard]] bool arraysHold(const tables::Hsinc5& t, std::int32_t column, std::int32_t calculations,
                              ErrMsg& err)
{
    const std::int64_t n = t.tbcol;
    // Column and calculation count from 1, as the array's indices do. With TBCOL 500, column 2 and
    // 3 calculations, MSTSOL must be at least 500 by 2 by 3, and ENDSOL and PNDSOL must have 500
    // entries each.
    const bool fits = n >= 0 && n <= t.mbncol && t.endsol.size() >= n && t.pndsol.size() >= n &&
                      t.mstsol.extent(1) >= n && column >= 1 && column <= t.mstsol.extent(2) &&
                      calculations >= 1 && calculations <= t.mstsol.extent(3);
    if (fits) return true;
    kPqpext.internal("E-Solution arrays do not hold TBCOL", err);
    return false;
}

// Component i of the column's solution from calculation k, as a span-sized
// copy: MSTSOL(., column, k) is contiguous in the first index.
std::span<const float> calculationColumn(const FArray<float>& mstsol, std::int32_t column, std::int32_t k,
                                         std::int32_t n)
{
    // For column 2 and calculation 3 the view starts at MSTSOL(1,2,3). It refers to the array's
    // own storage, so it must not be used once that storage is released or resized.
    return {&mstsol(1, column, k), static_cast<std::size_t>(n)};
}

// Chosen for a non-const array: writing through this view changes MSTSOL, which is how pqpext puts
// an accumulated subtotal back.
std::span<float> calculationColumn(FArray<float>& mstsol, std::int32_t column, std::int32_t k, std::int32_t n)
{
    return {&mstsol(1, column, k), static_cast<std::size_t>(n)};
}

// The accumulation at the end of the previous subinterval from the PNS
// file; its record must be this column's, written at the end of the
// previous subinterval.
[[nodiscard]] bool readPrevious(int unit, std::int32_t column, std::int32_t subinterval, std::int32_t tbcol,
                                std::span<float> endsol, ErrMsg& err)
{
    std::int32_t number = 0, written = 0, count = 0;
    results::readTotalsGroup(unit, true, number, written, endsol, count, kPqpext, err);
    if (err.isError()) return false;
    // Column 3 expects a record numbered 2 and column 1 expects 0. The values have already been
    // read into the caller's array by now, so after any of these three errors its contents must
    // not be used.
    if (number != totalsNumber(column)) {
        kPqpext.internal("E-Unexepcted SubtNoRead (PNSUN)", err);
        return false;
    }
    // In subinterval 4 the record must say 3; any other number belongs to a different stage of the
    // accumulation.
    if (written != subinterval - 1) {
        kPqpext.internal("E-Unexpected SubIntRead (PNSUN)", err);
        return false;
    }
    // The caller passes a span of MBNCOL entries, which may be longer than the column, so the
    // count read is what shows that the record has exactly TBCOL values.
    if (count != tbcol) {
        kPqpext.internal("E-N1/TBCOL problem", err);
        return false;
    }
    return true;
}

// The report of the column (three or two calculations) on the XAC-retained
// components read from the condensation work file.
void reportColumn(std::int32_t column, std::span<const float> extrapolated, CodeCounts& mainCodes,
                  FigureCounts& mainFigures, ErrMsg& err)
{
    tables::Hsinc5& t = tables::hsinc5();
    const blocks::Pqpf1& pf = blocks::pqpf1();
    std::vector<std::int32_t> counts, list;
    std::int32_t listed = 0;
    results::rdcndwk("SLXR", counts, list, listed, err);
    if (err.isError()) return kPqpext.trace();

    ColumnReport report;
    report.xacUnit = blocks::pqun1()(18);
    report.xacOpen = blocks::pqlg1()(blocks::lg1::kXacOpen) != 0;
    report.calculations = pf(7);
    report.steps = t.mstsl;
    report.subinterval = pf(1);
    report.subintervals = pf(2);
    report.automaticAccuracy = blocks::pqrcw1().automaticAccuracy != 0;
    report.subtotals = t.nsubto;
    report.column = column;
    report.mstsol = &t.mstsol;
    report.extrapolated = extrapolated;
    // Only the first `listed` entries of the list count, whatever size the vector has. Both
    // vectors are local, so the report is meant for use within this function only.
    report.retained = {counts, {list.data(), static_cast<std::size_t>(listed)}, listed};
    report.shockedList = {t.shlst.data(), static_cast<std::size_t>(t.shlst.size())};
    pqexsl(report, mainCodes, mainFigures, t.mvxtpc, t.vnfga, err);
    if (err.isError()) return kPqpext.trace();
    // The end-of-run closing keeps an XAC file that has received results.
    blocks::pqlg1()(blocks::lg1::kXacComplete) = blocks::pqlg1()(blocks::lg1::kXacOpen);
}

}  // namespace

// Forms one extrapolated value per component, walking variables and their components in
// results-list order while a single index i runs over the whole column. It writes only to
// `extrapolated`; the solutions are left alone.
void pqrext(std::int32_t calculations, const std::array<std::int32_t, 3>& steps, std::int32_t column,
            std::int32_t subtotals, const FArray<float>& mstsol, const ResultVariables& variables,
            const closure::SetTables& sets, std::int32_t tbcol, std::span<float> extrapolated, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQREXT"};
    err.clear();
    if (subtotals == 1) {
        if (!kTrace.print(R"(\n (Extrapolating.))", err)) return;
    } else if (column == 1) {
        if (!kTrace.print(R"(\n (Extrapolating - Cumulative results.) )", err)) return;
    } else if (!kTrace.print1(R"(\n (Extrapolating - Subtotal %i.))", " ", column - 1, err)) {
        return;
    }
    zvaprw("before calling subroutine PQREXT", " ", err);
    if (kTrace.failed(err)) return;

    // The loop below indexes the column by the sum of the component counts, while the views have
    // TBCOL entries, so the two must be equal. The sum is 64-bit so that adding many counts cannot
    // wrap.
    std::int64_t total = 0;
    for (std::int32_t v = 0; v < variables.count; ++v) total += variables.components[static_cast<std::size_t>(v)];
    if (total != tbcol) return kTrace.internal("E-TBCOL,BVCNCP problem", err);
    // Extrapolation takes two or three multi-step calculations; another
    // count is refused with the program's own message.
    if (calculations != 2 && calculations != 3) return kTrace.fail("E-not implemented", err);
    if (static_cast<std::int64_t>(extrapolated.size()) < tbcol || mstsol.extent(1) < tbcol ||
        mstsol.extent(2) < column || mstsol.extent(3) < calculations)
        return kTrace.internal("E-Solution arrays do not hold TBCOL", err);

    const std::span<const float> x1 = calculationColumn(mstsol, column, 1, tbcol);
    const std::span<const float> x2 = calculationColumn(mstsol, column, 2, tbcol);
    // With two calculations there is no third solution: the view stays empty and is never indexed,
    // and pqrex1 gets 0.0, which it does not use for n = 2.
    const std::span<const float> x3 =
        calculations == 3 ? calculationColumn(mstsol, column, 3, tbcol) : std::span<const float>{};
    const ComponentNamer namer = resultComponentNamer(variables, sets);
    bool problem = false;
    std::size_t i = 0;
    for (std::int32_t v = 1; v <= variables.count; ++v) {
        const std::int32_t components = variables.components[static_cast<std::size_t>(v - 1)];
        for (std::int32_t component = 1; component <= components; ++component, ++i) {
            double xext = 0.0;
            // Two Euler solutions 10 and 11 from 2 and 4 steps give 4/2 * 11 - 2/2 * 10 = 12. For
            // other methods the measures are 4 and 16, giving about 11.33. The step counts must
            // differ, or the divisor is zero.
            pqrex1(calculations, steps, x1[i], x2[i], calculations == 3 ? double(x3[i]) : 0.0, xext, err);
            if (kTrace.failed(err)) return;
            extrapolated[i] = static_cast<float>(xext);
            if (!componentChecked("while extrapolating multistep solutions", v, component, namer, problem, kTrace,
                                  err))
                return;
        }
    }
    // A flagged component does not end the loop, so the remaining ones are still extrapolated and
    // checked before the routine fails.
    if (problem) return kTrace.fail("E-Arithmetic problem encountered during routine PQREXT", err);
    zvaprw("while extrapolating in subroutine PQREXT", " ", err);
    if (err.isError()) kTrace.trace();
}

// Where the subinterval is combined and no PNS file is open, ENDSOL is both input and output: it
// enters with the earlier accumulation and leaves with this subinterval included. A second call
// for the same column would therefore combine the subinterval twice.
void pqpext(const PassColumn& call, CodeCounts& mainCodes, FigureCounts& mainFigures, ErrMsg& err)
{
    err.clear();
    tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc5& t = tables::hsinc5();
    const blocks::Pqpf1& pf = blocks::pqpf1();
    const blocks::Pqlg1& lg = blocks::pqlg1();
    const blocks::Pqun1& un = blocks::pqun1();
    const std::int32_t column = call.column;
    const std::int32_t subinterval = pf(1);
    const std::int32_t calculations = pf(7);
    const std::int32_t n = t.tbcol;
    const bool ensInUse = lg(blocks::lg1::kEnsOpen) != 0;
    const bool subtotalColumnOnly = call.subtotalsOnly && column != 1;
    // The count is raised to at least 1 because the paths that use a single solution read
    // calculation 1 whatever the count is.
    if (!arraysHold(t, column, std::max(calculations, 1), err)) return;
    const std::span<float> endsol(t.endsol.data(), static_cast<std::size_t>(n));

    if (m.isextp == 0 && !call.subtotalsOnly) {
        // A single calculation: its own result stands, combined with nothing.
        if (calculations == 1 && pf(6) == 2) {
            const std::span<const float> own = calculationColumn(t.mstsol, column, 1, n);
            std::copy(own.begin(), own.end(), endsol.begin());
        }
    } else {
        std::vector<float> extrapolated;
        if (!tryAllocate(extrapolated, t.mbncol, 0.0f)) return kPqpext.noMemory(err);
        // Column 1 of a subtotals-only call still takes the other branch, so it needs two or three
        // calculations.
        if (subtotalColumnOnly) {
            const std::span<const float> own = calculationColumn(t.mstsol, column, 1, n);
            std::copy(own.begin(), own.end(), extrapolated.begin());
        } else {
            const ResultVariables variables = runResultVariables();
            pqrext(calculations, t.mstsl, column, t.nsubto, t.mstsol, variables, closure::runSetTables(), n,
                   extrapolated, err);
            if (err.isError()) return kPqpext.trace();
        }

        if (lg(blocks::lg1::kPnsOpen) != 0) {
            if (!readPrevious(un(28), column, subinterval, n, {t.endsol.data(), static_cast<std::size_t>(t.mbncol)},
                              err))
                return;
        } else {
            // This copy must precede pqcbs2, which puts the new accumulation in ENDSOL; afterwards
            // the earlier values would be gone.
            std::copy(endsol.begin(), endsol.end(), t.pndsol.data());
        }

        const ResultVariables variables = runResultVariables();
        pqcbs2(subinterval, variables, closure::runSetTables(), n, endsol, extrapolated,
               {t.pndsol.data(), static_cast<std::size_t>(n)}, m.scpvoc, err);
        if (err.isError()) return kPqpext.trace();

        if (subtotalColumnOnly) {
            // The accumulated subtotal replaces the approximate run's own.
            const std::span<float> own = calculationColumn(t.mstsol, column, 1, n);
            std::copy(endsol.begin(), endsol.end(), own.begin());
            if (!ensInUse) return kPqpext.internal("E-Expect ENSOP true", err);
            if (column == 2) {
                // Column 2 is the first subtotal, so the ENS file is rewound once and the later
                // subtotals follow it. Rewinding at every column would put each group at the start
                // of the file.
                zvrew(un(29), err);
                if (kPqpext.failed(err)) return;
            }
        } else if (calculations > 1) {
            reportColumn(column, extrapolated, mainCodes, mainFigures, err);
            if (err.isError()) return;
        } else if (blocks::pqmemwf().iscndwkfil == 0) {
            return kPqpext.internal("E-Expect ISCNDWKFIL to be true", err);
        }
    }

    if (ensInUse) {
        // Reached on the path without extrapolation too, so an open ENS file gets this column's
        // ENDSOL either way.
        results::writeTotalsGroup(un(29), totalsNumber(column), -1, endsol, kPqpext, err);
        if (err.isError()) return;
    }
}

}  // namespace multistep
