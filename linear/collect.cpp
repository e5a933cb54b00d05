// The row collector of the generated submatrix routines (pqanz2) and the
// report of a count of nonzeros past the largest integer (pqnztl).
#include <string>

#include "blocks/e2wk.hpp"
#include "blocks/pqpf1.hpp"
#include "blocks/pqun1.hpp"
#include "linear/generated.hpp"
#include "linear/placement.hpp"
#include "manref/zvmanref.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

// Takes the run's settings from the global tables once, so that pqanz2 tests plain fields of the
// context for each entry. Fields not set here, strhs and ndewk among them, keep what
// AssemblyContext gives them.
AssemblyContext runAssemblyContext()
{
    AssemblyContext cx;
    const tables::Hsinc1& h = tables::hsinc1();
    cx.direct = h.fmrhsc != 0;
    cx.kzc = h.kzc != 0;
    cx.echo = h.echo1;
    cx.step = blocks::pqpf1()(3);
    cx.calculations = blocks::pqpf1()(7);
    cx.e2kUnit = blocks::e2wk().unit;
    cx.ewkUnit = blocks::pqun1()(13);
    return cx;
}

// Has no successful outcome: it prints the message for the user and then raises the error, and a
// failure on the way ends it earlier with an error of its own.
void pqnztl(std::string_view description, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQNZTL"};
    std::string text(20, ' ');
    std::int32_t length = 0;
    services::zvbnfc("max int", text, length, err);
    if (kTrace.failed(err)) return;
    int ok = 0;
    std::int32_t largest = 0;
    // The largest integer arrives as text in a 20-character field, so just its first `length`
    // characters are converted.
    services::zvctip(std::string_view(text).substr(0, static_cast<std::size_t>(length)), ok, largest, err);
    if (ok == 0) return kTrace.internal("E-Expect integer from max int call", err);
    std::string_view phrase;
    if (description == "eq")
        phrase = "in the Equations Matrix";
    else if (description == "lhs")
        phrase = "on the LHS";
    else
        return kTrace.unexpected("DescString: ", description, err);
    services::zvto1(R"(\n \%\% It seems that there are more than %i nonzeros %t.)", phrase, largest, err);
    services::zvto(R"(\n   At present VARNOCK does not allow this.)", err);
    manref::manreftt("zkd9.4.1.1", "See section 4.1.1 of ZKD-9.", err);
    kTrace.fail("E-MMNZ too large", err);
}

// Empties one row's collected entries into the matrix through the placer. Row and column numbers
// are local to the submatrix and are shifted by the offsets: rowbf 10 with rowOffset 2 is row 12,
// and icn 3 with colbf 20 is column 23. An early return on an error skips the commit and leaves
// count, lhsCount and rhsCount as they were.
void pqanz2(AssemblyContext& cx, std::int32_t& count, std::int32_t rowOffset, std::span<const float> ent,
            std::span<const std::int32_t> icn, std::int32_t rowbf, std::int32_t colbf, std::int32_t& lhsCount,
            std::int32_t& rhsCount, bool newtonError, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQANZ2"};
    if (cx.strhs && cx.ndewk) return kTrace.internal("E-STRHS/NDEWK problem", err);
    // The sign is tested first, since a negative count cast to size_t would become a huge number.
    // Both spans must hold count entries, as the loops index them without further checks.
    if (count < 0 || static_cast<std::size_t>(count) > ent.size() || static_cast<std::size_t>(count) > icn.size())
        return kTrace.unexpected("entry count: ", std::to_string(count), err);
    const std::size_t n = static_cast<std::size_t>(count);
    tables::Hsinc5& sim = cx.sim;
    const std::int32_t row = rowbf + rowOffset;
    // Done before zeros are filtered out, so a lone entry is recorded even when it is zero.
    if (newtonError && n == 1) sim.newterr(row) = ent[0];

    detail::Placer place(cx, kTrace, true);
    std::int32_t shocked = 0;
    if (cx.direct) {
        place.firstStep(cx.step == 1);
        for (std::size_t k = 0; k < n; ++k) {
            const float x = ent[k];
            // A NaN compares unequal to zero: it is kept as a nonzero.
            if (x == 0.0f && !cx.kzc) continue;
            const std::int32_t u = icn[k] + colbf;
            // The column's letter decides where the entry goes: 'n' places it in the matrix under
            // the column number lhsmap gives, 's' sends it to the right-hand sides. An entry with
            // another letter is passed over, and so is a zero under 's', even where kzc keeps
            // zeros.
            const char letter = sim.shenv(u, 1);
            if (letter == 'n') {
                if (cx.ndewk) return kTrace.internal("E-Expect NDEWK false", err);
                if (!place.nonzero(x, row, sim.lhsmap(u), "lhs", err)) return;
            } else if (letter == 's' && x != 0.0f) {
                ++shocked;
                place.rightHandSides(x, row, u);
                if (cx.strhs && !place.keep(x, row, u, err)) return;
            }
        }
    } else {
        if (cx.ndewk) return kTrace.internal("E-Expect NDEWK false", err);
        for (std::size_t k = 0; k < n; ++k) {
            const float x = ent[k];
            if (x == 0.0f && !cx.kzc) continue;
            const std::int32_t u = icn[k] + colbf;
            // Here the letter does not choose the destination: the entry goes into the matrix
            // under its own column number, and a nonzero 's' entry is kept in addition when strhs
            // is set.
            if (!place.nonzero(x, row, u, "eq", err)) return;
            if (cx.strhs && x != 0.0f && sim.shenv(u, 1) == 's' && !place.keep(x, row, u, err)) return;
        }
    }
    lhsCount += static_cast<std::int32_t>(place.added());
    place.commit();
    if (cx.direct) rhsCount += shocked;
    // Marks the buffer as empty, so the same entries are not placed twice.
    count = 0;
}

}  // namespace linear
