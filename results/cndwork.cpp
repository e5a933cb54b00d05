/*
 * Keeps the lists of retained components in the CND Work file and prints the XAC-retained results
 * from them. wrcndwk writes one count per result variable plus a component list for the partly
 * retained ones, then records the list sizes and flags in shared tables. rdcndwk depends on those,
 * so the write must come first in a run; it reopens the file, reads one of the two lists and
 * checks its size. pqesl reads the "SLXR" list through it and walks the variables, writing values
 * from FULSOL and, for column 1, MSTSOL. Failures travel in err and are traced under each
 * routine's name.
 */
#include "results/cndwork.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "auxfiles/pointerlists.hpp"
#include "blocks/pqmemwf.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/linewriter.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/runcontrol.hpp"
#include "services/units.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services;

namespace {

// Takes a unit and opens the file on it; false (unit released) when it
// does not open.
[[nodiscard]] bool openCnd(std::string_view status, int& unit, const RoutineTrace& trace, ErrMsg& err)
{
    // A unit number is taken before the open is tried, so each path that returns false after this
    // point has to give it back.
    unit = 0;
    zvuni2("new", unit, std::string_view("CNDWKU"), err);
    if (trace.failed(err)) return false;
    const std::string name(trimmedView(blocks::pqmemwf().cndwkfil));
    int recl = 0, opened = 0;
    opseq(unit, name, status, "unformatted", 0, recl, opened, err);
    if (!err.isError() && opened != 0) return true;
    // The release reports into a message of its own, so that it cannot overwrite what the failed
    // open left in err, which is tested next.
    ErrMsg ignored;
    zvunit("end", unit, ignored);
    // The file and the system's words, as every refused open names them.
    if (!err.isError() && !explainRefusedOpen(name, status, err)) {
        // In this case explainRefusedOpen has returned false, so the routine is added to the trace
        // without replacing err by the general message below.
        trace.trace();
        return false;
    }
    trace.fail("E-Unable to open CND Work file", err);
    return false;
}

[[nodiscard]] bool closeCnd(int unit, const RoutineTrace& trace, ErrMsg& err)
{
    clseq(unit, "keep", err);
    if (trace.failed(err)) return false;
    zvunit("end", unit, err);
    return !trace.failed(err);
}

// Closes and releases after a failure, keeping the failure's message.
void abandonCnd(int unit, const RoutineTrace& trace)
{
    // Both steps run whatever the first one reports, and err is not passed in at all, which is how
    // the caller's original message survives.
    ErrMsg ignored;
    clseq(unit, "keep", ignored);
    zvunit("end", unit, ignored);
    trace.trace();
}

}  // namespace

void wrcndwk(const ComponentList& retained, const ComponentList* xac, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"WRCNDWK"};
    err.clear();
    const auto numbvc = static_cast<std::int32_t>(retained.counts.size());
    int unit = 0;
    if (!openCnd("new", unit, kTrace, err)) return;
    // The file exists from here on: the closing of the run's files deletes
    // it whatever step fails, its writing or its close included.
    blocks::pqmemwf().iscndwkfil = 1;
    // Two lengths go with each list: one count per result variable, and the number of components
    // listed. "CMND" is written first and "SLXR" follows when xac is given; rdcndwk asks for them
    // by these names.
    auxfiles::wrptr(unit, "CMND", "ha", " ", numbvc, retained.counts, static_cast<std::int32_t>(retained.list.size()),
                    retained.list, err);
    if (!err.isError() && xac != nullptr)
        auxfiles::wrptr(unit, "SLXR", "ha", " ", static_cast<std::int32_t>(xac->counts.size()), xac->counts,
                        static_cast<std::int32_t>(xac->list.size()), xac->list, err);
    if (err.isError()) return abandonCnd(unit, kTrace);
    if (!closeCnd(unit, kTrace, err)) return;
    // The sizes are recorded once the file has been closed successfully, and rdcndwk later
    // compares what it finds with them. Without an XAC list the flag and the size are set to 0, so
    // values from an earlier call do not linger.
    tables::hsinc5().tcnlst = static_cast<std::int32_t>(retained.list.size());
    cndwk().slxoncndwk = xac != nullptr ? 1 : 0;
    cndwk().tsxlst = xac != nullptr ? static_cast<std::int32_t>(xac->list.size()) : 0;
}

void rdcndwk(std::string_view header, std::vector<std::int32_t>& counts, std::vector<std::int32_t>& list,
             std::int32_t& listed, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RDCNDWK"};
    err.clear();
    listed = 0;
    // The header selects the list and with it the recorded size to expect, tcnlst or tsxlst. These
    // checks all come before a unit is taken, so their early returns have nothing to release.
    const bool xac = header == "SLXR";
    if (!xac && header != "CMND") return kTrace.unexpected("HEADER:", header, err);
    if (blocks::pqmemwf().iscndwkfil == 0) return kTrace.internal("E-Expect ISCNDWKFIL to be true", err);
    if (xac && cndwk().slxoncndwk == 0) return kTrace.internal("E-Expect SLXONCNDWK to be true", err);
    const tables::Hsinc1& m = tables::hsinc1();
    const std::int32_t expected = xac ? cndwk().tsxlst : tables::hsinc5().tcnlst;
    if (m.numbvc < 1 || m.bvcncp.size() < m.numbvc)
        return kTrace.internal("E-Result variables not set up", err);
    // The list gets at least one element even when none is expected, as happens when all retained
    // variables are kept in full. Callers should therefore take the number of entries from listed
    // and not from the vector's size.
    if (!tryAllocate(counts, m.numbvc, 0) || !tryAllocate(list, std::max(1, expected), 0)) return kTrace.noMemory(err);
    // A work file of the program's own: its reads are not echoed.
    HeaderEchoOff echoOff(err);
    if (kTrace.failed(err)) return;
    int unit = 0;
    if (!openCnd("old", unit, kTrace, err)) return;
    const std::span<const std::int32_t> components(m.bvcncp.data(), static_cast<std::size_t>(m.numbvc));
    auxfiles::rptrd(unit, header, "ha", m.numbvc, components, counts, listed, list, xac ? "TSXLST" : "TCNLST", err);
    if (err.isError()) return abandonCnd(unit, kTrace);
    // closeCnd passes err on to the closing routines, so the reader's message is set aside and put
    // back after a successful close. If the close fails, its own message is the one returned.
    const ErrMsg warning = err;   // an order warning stands
    if (!closeCnd(unit, kTrace, err)) return;
    err = warning;
    // A list of another length than the one recorded means that file and tables do not belong
    // together. If wrcndwk wrote three components, listed must be 3 here.
    if (listed != expected) {
        if (xac) return kTrace.internal("E-FoundTSXLSTValue problem [1]", err);
        return kTrace.internal("E-TCNLST problem", err);
    }
}

}  // namespace results

namespace results {

namespace {

// The helpers below test for failure through this one trace, so an error while writing a line is
// reported under PQESL, whichever helper met it.
constexpr RoutineTrace kPqesl{"PQESL"};

[[nodiscard]] std::string realField(float value)
{
    std::string field;
    (void)editReal(value, RealEdit{RealForm::E, 15, 6, 2, 0}, field);   // the descriptor is valid
    return field;
}

[[nodiscard]] std::string intField(std::int64_t value, int width)
{
    std::string field;
    (void)editInt(value, IntEdit{width, -1}, field);   // asterisks on overflow
    return field;
}

[[nodiscard]] bool xacLine(int unit, std::string_view text, ErrMsg& err)
{
    zvtow("u", unit, "a", text, err);
    return !kPqesl.failed(err);
}

[[nodiscard]] std::string stepLine(std::int32_t step, std::int32_t steps)
{
    // Both numbers have a field of three characters, so a step above 999 appears as asterisks.
    return "  ------> KSTEP = " + intField(step, 3) + " NSTEP = " + intField(steps, 3);
}

// One variable's values, five to a line.
[[nodiscard]] bool fiveToALine(int unit, std::span<const float> values, ErrMsg& err)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += " " + realField(values[i]);
        // A line goes out after each fifth value and after the last one: 12 values make lines of
        // 5, 5 and 2, while 10 make two lines with no empty third. An empty span writes nothing.
        if ((i + 1) % 5 == 0 || i + 1 == values.size()) {
            if (!xacLine(unit, text, err)) return false;
            text.clear();
        }
    }
    return true;
}

// Walks the result variables with XAC-retained components: `fully` gives
// the variable's first position in the results layout (0-based) and its
// component count, `listed` each listed component's position and number.
template <class Fully, class Listed>
[[nodiscard]] bool walkRetained(int unit, std::span<const std::int32_t> counts, std::span<const std::int32_t> list,
                                std::int64_t& passed, const Fully& fully, const Listed& listed, ErrMsg& err)
{
    const tables::Hsinc1& m = tables::hsinc1();
    // next runs on through the list across all variables and moves for partly retained ones alone,
    // so the list must hold their components in variable order and nothing for variables kept in
    // full.
    std::size_t next = 0;
    passed = 0;
    for (std::int32_t v = 1; v <= m.numbvc; ++v) {
        const std::int32_t n = m.bvcncp(v);
        const std::int32_t count = counts[static_cast<std::size_t>(v - 1)];
        if (count > 0) {
            if (!xacLine(unit, "   --> variable '" + std::string(trimmedView(m.bvcnam(v))) + "'", err)) return false;
            // A count that reaches the variable's component count means that all are retained and
            // no list entries are used. With 10 components, a count of 10 takes this branch and a
            // count of 4 reads four entries from the list.
            if (count >= n) {
                if (!fully(passed, n, err)) return false;
            } else {
                for (std::int32_t j = 0; j < count; ++j) {
                    const std::int32_t component = list[next++];
                    // Component numbers start at 1 within their variable while positions start at
                    // 0 in the whole layout: after a first variable of 10 components, component 3
                    // of the second is at 10 + 3 - 1 = 12.
                    if (!listed(passed + component - 1, component, err)) return false;
                }
            }
        }
        // Variables without retained components are passed over as well, or the positions of all
        // later ones would be wrong. At the end passed is the component total, which pqesl checks.
        passed += n;
    }
    return true;
}

}  // namespace

void pqesl(int unit, std::int32_t step, std::int32_t steps, std::int32_t column, std::int32_t calculation,
           std::int32_t /*calculations*/, ErrMsg& err)
{
    err.clear();
    std::vector<std::int32_t> counts, list;
    std::int32_t listed = 0;
    rdcndwk("SLXR", counts, list, listed, err);
    if (kPqesl.failed(err)) return;
    const tables::Hsinc5& h = tables::hsinc5();
    const std::int32_t mbncol = h.mbncol;
    // Column 1 is followed by one column per subtotal, so column 4 is labelled subtotal 3 in the
    // heading.
    const std::int64_t columns = h.nsubto + 1;
    // Every position the walk can reach must lie in the arrays.
    const tables::Hsinc1& m = tables::hsinc1();
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= m.numbvc; ++v) total += m.bvcncp(v);
    // The extents of MSTSOL matter for column 1 alone, the one case in which it is read;
    // calculation is its third index and starts at 1.
    if (total > h.fulsol.size() || (column == 1 && (total > h.mstsol.extent(1) || columns > h.mstsol.extent(2) ||
                                                    calculation < 1 || calculation > h.mstsol.extent(3))))
        return kPqesl.internal("E-FULSOL or MSTSOL smaller than the results layout", err);

    std::string head = stepLine(step, steps);
    if (column > 1) head += " SUBTOTAL = " + intField(column - 1, 3);
    if (!xacLine(unit, " ", err) || !xacLine(unit, head, err) || !xacLine(unit, " FULSOL", err)) return;
    const float* fulsol = h.fulsol.data();
    std::int64_t passed = 0;
    const auto fully = [&](std::int64_t first, std::int32_t n, ErrMsg& e) {
        return fiveToALine(unit, std::span<const float>(fulsol + first, static_cast<std::size_t>(n)), e);
    };
    const auto one = [&](std::int64_t pos, std::int32_t component, ErrMsg& e) {
        return xacLine(unit, intField(component, 10) + "  " + realField(fulsol[pos]), e);
    };
    if (!walkRetained(unit, counts, list, passed, fully, one, err)) return;
    // The walk must end one short of mbncol: variables of 10 and 5 components need mbncol to be
    // 16. The check follows the printing, so the lines are already written when it fails.
    if (passed != mbncol - 1) {
        zvto2i("N1=%i, MBNCOL=%i", R"(\x)", static_cast<std::int32_t>(passed), mbncol, err);
        if (kPqesl.failed(err)) return;
        return kPqesl.internal("E-Expect N1=MBNCOL-1 [1]", err);
    }
    if (column != 1) return;

    if (!xacLine(unit, " MSTSOL", err) || !xacLine(unit, stepLine(step, steps), err)) return;
    const auto& mst = h.mstsol;
    const auto columnsOf = [&](std::int64_t first, std::int32_t n, ErrMsg& e) {
        for (std::int64_t c = 1; c <= columns; ++c) {
            // The first index runs fastest, so one variable's components in a column are adjacent
            // and can be passed as a span. Indexes here start at 1, hence the 1 added to the
            // 0-based position.
            const float* col = &mst(static_cast<std::int32_t>(first + 1), static_cast<std::int32_t>(c), calculation);
            if (!fiveToALine(unit, std::span<const float>(col, static_cast<std::size_t>(n)), e)) return false;
        }
        return true;
    };
    const auto oneAllColumns = [&](std::int64_t pos, std::int32_t component, ErrMsg& e) {
        // A listed component has all its columns on a single line, not broken into fives: with 100
        // subtotals the line carries 101 values.
        std::string text = intField(component, 10) + " ";
        for (std::int64_t c = 1; c <= columns; ++c)
            text += " " + realField(mst(static_cast<std::int32_t>(pos + 1), static_cast<std::int32_t>(c), calculation));
        return xacLine(unit, text, e);
    };
    // The second walk can reuse counts and list because walkRetained starts its list index and
    // passed from 0 on each call.
    if (!walkRetained(unit, counts, list, passed, columnsOf, oneAllColumns, err)) return;
    if (passed != mbncol - 1) {
        zvto2i("N1=%i, MBNCOL=%i", R"(\x)", static_cast<std::int32_t>(passed), mbncol, err);
        if (kPqesl.failed(err)) return;
        return kPqesl.internal("E-Expect N1=MBNCOL-1 [2]", err);
    }
}

}  // namespace results
