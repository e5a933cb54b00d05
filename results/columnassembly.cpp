/*
 * Prepares one solution column at a time, choosing its path by whether it is column 1 and whether
 * the step is being redone. A fresh column is built from CUMCOL by fulsln or pqfssb and, in an
 * approximate run, may be saved; a redone column is restored from the saved values and its FULSOL
 * part scaled by the fraction. Each path that succeeds ends in pqspdv, which receives FULSOL. The
 * columns share the one FULSOL array, so a column must be finished with before the next is
 * assembled.
 */
#include "results/columnassembly.hpp"

#include <span>
#include <string>

#include "blocks/cpdbl1.hpp"
#include "blocks/cplog1.hpp"
#include "blocks/cplog2.hpp"
#include "blocks/cplog5.hpp"
#include "harray/splitarrays.hpp"
#include "linear/solhelpers.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

constexpr RoutineTrace kTrace{"PQPBU"};
constexpr std::string_view kLabel = "    ";

// Column c of a two- or three-dimensional array with first extent `rows`,
// `n` entries.
[[nodiscard]] std::span<float> columnOf(FArray<float>& a, std::int32_t c, std::int64_t n)
{
    // Columns lie one after another, so with 5 rows column 3 starts at offset 10.
    const std::int64_t rows = a.extent(1);
    return {a.data() + (c - 1) * rows, static_cast<std::size_t>(n)};
}

// Element-by-element equality of a restored vector with its saved copy; a
// NaN differs from everything.
[[nodiscard]] bool sameAsSaved(std::span<const float> restored, std::span<const float> saved, std::string_view what,
                               std::string_view failure, ErrMsg& err)
{
    // Differences are all reported, with positions counted from 1, before the routine fails once
    // at the end; only a failure of the message itself cuts the list short. The saved span must be
    // at least as long as the restored one, whose size drives the loop.
    bool differ = false;
    for (std::size_t i = 0; i < restored.size(); ++i) {
        if (restored[i] == saved[i]) continue;
        differ = true;
        zvto1(std::string(what) + " differ at position %i.", " ", static_cast<std::int32_t>(i + 1), err);
        if (kTrace.failed(err)) return false;
    }
    if (!differ) return true;
    kTrace.fail(failure, err);
    return false;
}

}  // namespace

void pqpbu(const ColumnCall& call, ErrMsg& err)
{
    err.clear();
    tables::Hsinc1& m = tables::hsinc1();
    tables::Hsinc5& h = tables::hsinc5();
    const std::int32_t c = call.column;
    // TBCOL is the sum of BVCNCP: counts 3, 0 and 4 give 7. It has to be set before the bounds
    // check and the spans below use it.
    if (call.pass == 1 && call.calculation == 1) {
        std::int64_t total = 0;
        for (std::int32_t v = 1; v <= m.numbvc; ++v) total += m.bvcncp(v);
        h.tbcol = static_cast<std::int32_t>(total);
    }
    // Every vector this column touches must lie in its array.
    if (c < 1 || c > h.mstsol.extent(2) || m.totcol > h.fulsol.size() || h.tbcol > h.mstsol.extent(1) ||
        m.totcol > h.mmncol || h.tbcol > h.mbncol)
        return kTrace.internal("E-Column outside the solution arrays", err);
    const auto totcol = static_cast<std::size_t>(m.totcol);
    const auto tbcol = static_cast<std::size_t>(h.tbcol);
    const std::span<float> fulsol = whole(h.fulsol).first(totcol);
    const bool redo = blocks::cplog2().word1 != 0;
    const bool approximate = blocks::cplog1().keepIntermediate != 0;
    const double fraction = blocks::cpdbl1().part;
    const bool needsCopies = redo || approximate;
    // Checked at column 1, before that column fills or reads the copies.
    if (needsCopies && c == 1 && (totcol > static_cast<std::size_t>(h.cpfsol.size()) ||
                                  tbcol > static_cast<std::size_t>(h.cpmsol.size())))
        return kTrace.internal("E-CPFSOL or CPMSOL smaller than the solution", err);

    if (c == 1) {
        const std::span<float> mst = columnOf(h.mstsol, 1, h.tbcol);
        // Only FULSOL is scaled: with fraction 0.25 a saved 8.0 becomes 2.0. MSTSOL holds the
        // results at the start of the step, which do not depend on how far the step goes, so it
        // comes back unchanged.
        if (redo) {
            for (std::size_t i = 0; i < totcol; ++i)
                fulsol[i] = static_cast<float>(static_cast<double>(h.cpfsol.data()[i]) * fraction);
            std::copy_n(h.cpmsol.data(), tbcol, mst.begin());
        } else {
            linear::FulslnArgs a;
            a.numcvc = m.numcvc;
            a.cvcncp = whole(m.cvcncp);
            a.endcmp = whole(m.endcmp);
            a.excmp = whole(m.excmp);
            a.shcomp = whole(m.shcomp);
            a.endlst = whole(h.endlst);
            a.exlst = whole(h.exlst);
            a.shlst = whole(h.shlst);
            a.shock = whole(h.shock);
            a.endsol = columnOf(h.cumcol, 1, m.totrow);
            a.fulsol = fulsol;
            linear::fulsln(a);
            // Saved unscaled, so that a redo applies its fraction once to the full step.
            if (approximate) {
                std::copy(fulsol.begin(), fulsol.end(), h.cpfsol.data());
                std::copy(mst.begin(), mst.end(), h.cpmsol.data());
            }
        }
    } else if (redo) {
        if (!call.cssOpen)
            return kTrace.internal("E-Expect Current step subtotals work file (CSTSUN) to be open", err);
        std::string buffer = blanks(4);
        std::int32_t count = 0;
        // The file holds two arrays for each subtotal, FULSOL and then the MSTSOL column, and the
        // reads must follow that order. The counts found there replace TOTCOL and TBCOL.
        harray::r1r1bd(call.cssUnit, "MMNCOL", whole(h.fulsol).first(static_cast<std::size_t>(h.mmncol)), 1, count,
                       kLabel, buffer, err);
        if (kTrace.failed(err)) return;
        m.totcol = count;
        const std::span<float> restored = whole(h.fulsol).first(static_cast<std::size_t>(count));
        // Subtotal 1 is compared with the copy of column 1, and before the scaling, since that
        // copy is unscaled.
        if (pqdebg()(kDebugViewAfterStep) != 0 && c == 2 &&
            !sameAsSaved(restored, whole(h.cpfsol).first(restored.size()), "FULSOL,CPFSOL",
                         "E-FULSOL (subtotal 1) and CPFSOL are different", err))
            return;
        for (float& v : restored) v = static_cast<float>(static_cast<double>(v) * fraction);
        const std::span<float> mst = columnOf(h.mstsol, c, h.mbncol);
        harray::r1r1bd(call.cssUnit, "MBNCOL", mst, 1, count, kLabel, buffer, err);
        if (kTrace.failed(err)) return;
        h.tbcol = count;
        if (pqdebg()(kDebugViewAfterStep) != 0 && c == 2 &&
            !sameAsSaved(mst.first(static_cast<std::size_t>(count)), whole(h.cpmsol).first(static_cast<std::size_t>(count)),
                         "MSTSOL,CPMSOL", "E-MSTSOL (subtotal 1) and CPMSOL are different", err))
            return;
    } else {
        linear::PqfssbArgs a;
        a.tshock = call.tshock;
        a.shock = whole(h.shock);
        a.tndlst = m.totrow;
        a.endsol = columnOf(h.cumcol, c, m.totrow);
        a.mmncol = h.mmncol;
        a.totcol = m.totcol;
        a.out = fulsol;
        a.k = c;
        a.shenv = whole(h.shenv);
        linear::pqfssb(a, err);
        if (kTrace.failed(err)) return;
        // Subtotals go to the file only when the redo switch is set too, in the order the redo
        // path reads them back.
        if (approximate && blocks::cplog5().redoSteps != 0) {
            if (!call.cssOpen)
                return kTrace.internal("E-Expect Current step subtotals work file (CSTSUN) to be open", err);
            const std::int32_t limit = zvbnf1("mmrlr", err);
            if (kTrace.failed(err)) return;
            harray::wr1r1b(call.cssUnit, fulsol, 1, m.totcol, limit, kLabel, err);
            if (kTrace.failed(err)) return;
            harray::wr1r1b(call.cssUnit, columnOf(h.mstsol, c, h.tbcol), 1, h.tbcol, limit, kLabel, err);
            if (kTrace.failed(err)) return;
        }
    }
    // Runs after any scaling, so that in a redone step the variable storage gets the reduced
    // values.
    linear::pqspdv("c", m.numvc, whole(m.vcstat), whole(h.fulsol), err);
    if (kTrace.failed(err)) return;
}

}  // namespace results
