/*
 * Warns about rows and columns of a sparse matrix that hold no entries, or only zeros, since
 * either makes the matrix singular. The entries are sorted by row, so that an empty row shows as
 * two equal neighbouring pointers, then by column and examined the same way. Each sort spends the
 * numbers it sorts by, and they are written back from the pointers afterwards, so a call that runs
 * to its end leaves the entries in column order with both numberings whole. Names come from
 * callbacks in one process-wide block, which must be installed before a line is reported by name.
 */
#include "auxfiles/emptyrows.hpp"

#include <algorithm>
#include <vector>

#include "auxfiles/colsort.hpp"
#include "harray/arraytext.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace auxfiles {

using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"EQRCZ2"};

struct MatrixNamingBlock {
    MatrixNamingServices services;
};

// A function-local static is built on the first call, so callbacks can be installed from another
// file's static initialiser without depending on the order in which files are initialised.
MatrixNamingBlock& namingBlock()
{
    static MatrixNamingBlock block;
    return block;
}

// One line (or two, or three) through the output engine.
[[nodiscard]] bool say(std::string_view f1, std::string_view f2, std::string_view text, ErrMsg& err)
{
    services::zvto2(f1, f2, text, "", 0, 0, err);
    return !kTrace.failed(err);
}
[[nodiscard]] bool say(std::string_view f, ErrMsg& err) { return say(f, R"(\x)", "", err); }

// The advice after empty or zero columns of an Equations file: which
// variables must be exogenous, and where to find which they are.
[[nodiscard]] bool adviseExogenous(ErrMsg& err)
{
    // The chain stops at the first line that fails to print, so err keeps that failure and nothing
    // is printed after it.
    return say("  In a simulation, the corresponding components of the",
               R"(\n   relevant variables must be made EXOGENOUS.)", "", err) &&
           say(R"(\n  Look at a map of the variables (use the program RUSKEL)", err) &&
           say(R"(\n   to produce such a map) to see which components of)", err) &&
           say(R"(\n   which variables these numbers correspond to.)", err);
}

// Reports one row or column: named on a line of its own, or added to the list.
class Reporter {
public:
    // rowsNotColumns only picks the naming callback; it makes no difference to a plain list of
    // numbers.
    Reporter(bool named, bool rowsNotColumns) : named_(named), rows_(rowsNotColumns) {}

    [[nodiscard]] bool add(std::int32_t k, ErrMsg& err)
    {
        if (!named_) {
            // The third argument is 1 with a number to add and 0 in finish, which closes the list;
            // list_ carries the state from one call to the next.
            harray::zvlstc(0, 80, 1, k, list_, err);
            return !kTrace.failed(err);
        }
        auto& sv = matrixNamingServices();
        // The callback is tested only when a line is about to be named, so a matrix with nothing
        // to report gets through without one.
        const auto& name = rows_ ? sv.zveqn0 : sv.eqdvlh;
        if (!name) {
            kTrace.internal(rows_ ? "E-Naming service not installed: zveqn0" : "E-Naming service not installed: eqdvlh",
                            err);
            return false;
        }
        // The callback gets 256 blanks to write into, and the padding left over is trimmed before
        // printing.
        std::string text(256, ' ');
        name(k, text, err);
        if (kTrace.failed(err)) return false;
        services::zvto1(R"(   %t)", services::trimmedView(text), 0, err);
        return !kTrace.failed(err);
    }
    // Belongs after the last add and before the closing advice. Named lines were printed one by
    // one in add, so only a list has anything left to close.
    [[nodiscard]] bool finish(ErrMsg& err)
    {
        if (named_) return true;
        harray::zvlstc(0, 80, 0, 0, list_, err);
        return !kTrace.failed(err);
    }

private:
    bool named_;
    bool rows_;
    harray::NumberListState list_;
};

// Both references share one fallback text, and the second is skipped when the first fails.
[[nodiscard]] bool manualReferences(std::string_view fallback, ErrMsg& err)
{
    manref::manreftt("zkd3.15.1", fallback, err);
    if (!err.isError()) manref::manreftt("zkd3.15.2", fallback, err);
    return !kTrace.failed(err);
}

// Positions are 1-based and end is exclusive: first 4 and end 6 test value[3] and value[4]. An
// empty range gives true, so the caller must rule out empty columns first.
[[nodiscard]] bool allZero(std::span<const float> value, std::int32_t first, std::int32_t end)
{
    for (std::int32_t k = first; k < end; ++k)
        if (!(value[static_cast<std::size_t>(k - 1)] == 0.0f)) return false;   // -0.0 is zero, NaN is not
    return true;
}

}  // namespace

// Replaces the whole set, so a callback left empty in the argument is emptied here too.
void setMatrixNamingServices(MatrixNamingServices services) { namingBlock().services = std::move(services); }
// Returns the shared block itself: an assignment through the reference changes what later reports
// use.
MatrixNamingServices& matrixNamingServices() { return namingBlock().services; }

// Every row number must lie in 1..rows and every column number in 1..columns, as they index the
// pointers directly. Singular lines are not errors: they are told through found, while err carries
// failures only. An early return can leave the arrays half way: a failure while rows are reported
// leaves row all zero, one while columns are reported leaves column all zero. Callers must
// therefore test err before using the entries.
void eqrcz2(std::int32_t rows, std::int32_t columns, std::string_view kind, std::int32_t count,
            std::span<float> value, std::span<std::int32_t> row, std::span<std::int32_t> column, bool checkCounts,
            std::int32_t condensedCount, std::int32_t condensedCount2, std::array<std::int32_t, 3> naming,
            std::span<std::int32_t> rowPointers, std::span<std::int32_t> columnPointers, EmptyLines& found,
            ErrMsg& err)
{
    // Cleared ahead of the checks, so a refused call does not show the findings of an earlier one.
    found = {};
    const bool eqs = kind == "eqs";
    if (!eqs && kind != "lhs") return kTrace.internal("E-Unexpected type", err);
    if (checkCounts && condensedCount != condensedCount2) return kTrace.internal("E-MMNVR2 problem", err);
    // The sort fills one pointer per row; the extra place holds the end of the last row. The
    // column pointers need the same.
    services::tstlei(static_cast<std::int64_t>(rows) + 1, static_cast<std::int64_t>(rowPointers.size()), "E 1 110",
                     err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(static_cast<std::int64_t>(columns) + 1, static_cast<std::int64_t>(columnPointers.size()),
                     "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    // One zero among the three is enough to have rows listed by number: {1, 0, 1} gives a list.
    // Columns do not look at this flag; they go by kind alone.
    const bool named = naming[0] != 0 && naming[1] != 0 && naming[2] != 0;
    auto P = [](std::span<std::int32_t> p, std::int32_t k) -> std::int32_t& { return p[static_cast<std::size_t>(k - 1)]; };

    // Rows.  Whether a row holds a nonzero is noted before the sort moves
    // the values.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    // Row numbers index this directly, so slot 0 stays unused. A negative rows would turn into a
    // huge size without the clamp.
    std::vector<char> rowHasNonzero(static_cast<std::size_t>(std::max(rows, 0)) + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (!(value[k] == 0.0f)) rowHasNonzero[static_cast<std::size_t>(row[k])] = 1;   // -0.0 is zero, NaN is not
    // Here the row number is the key and the column number the companion, the reverse of the later
    // column sort. With a displacement of 0 each spent key ends as 0.
    mc20a<float>(rows, count, value, column, rowPointers, row, 0);
    // Closes the last row, so that row i always spans pointer i up to pointer i + 1. Row numbers
    // 3, 1, 3 with rows = 3 give pointers 1, 2, 2 and this 4: row 2 is empty (2 and 2), row 3
    // holds positions 2 and 3.
    P(rowPointers, rows + 1) = count + 1;
    {
        Reporter report(named, true);
        for (std::int32_t i = 1; i <= rows; ++i) {
            if (P(rowPointers, i) != P(rowPointers, i + 1)) continue;
            if (!found.emptyRow) {
                // Set before the heading is printed, so the finding stands even if printing fails;
                // it also keeps the heading to one printing.
                found.emptyRow = true;
                if (!say(R"(\n \%\% SERIOUS PROBLEM.)", err)) return;
                if (eqs) {
                    if (!say("  Each of the following equations has no coefficients shown:", err)) return;
                } else {
                    // Both fills: the second line of the heading is a fill too.
                    services::zvto2(R"(  The %s part of each of the following equations has \n%s)", R"(\x)",
                                    "endogenous", "   no coefficients shown:", 0, 0, err);
                    if (kTrace.failed(err)) return;
                }
            }
            if (!report.add(i, err)) return;
        }
        if (found.emptyRow) {
            if (!report.finish(err)) return;
            if (!say("  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION", err)) return;
            if (!say(eqs ? "   using this Equations file since any LHS Matrix will be"
                         : "   using this closure since the LHS Matrix is",
                     err))
                return;
            if (!say("   structurally singular.", err)) return;
            if (!manualReferences("[see sections 15.1 and 15.2 of ZKD-3]", err)) return;
            // Numbers alone do not tell the user which equations are meant, so the map is
            // suggested only when no names were printed.
            if (!named) {
                if (!say(R"(\n  Look at a map of the equations (use the program RUSKEL)", err) ||
                    !say("   to produce such a map) to see which equations in", err) ||
                    !say("   your QUENDIL Input file these numbers correspond to.", err))
                    return;
                if (!eqs && (!say("   (Equation numbers in that map are the same as", err) ||
                             !say("    equation or row numbers in the LHS Matrix.)", err)))
                    return;
            }
        }
    }
    {
        Reporter report(named, true);
        for (std::int32_t i = 1; i <= rows; ++i) {
            // Empty rows are passed over, having been reported above, so no row appears under both
            // headings.
            if (P(rowPointers, i) == P(rowPointers, i + 1) || rowHasNonzero[static_cast<std::size_t>(i)] != 0) continue;
            if (!found.zeroRow) {
                found.zeroRow = true;
                if (!say(R"(\n \%\% SERIOUS PROBLEM.)", err)) return;
                if (eqs ? !say("  In each of the following equations, the", err)
                        : !say("  In the %s part of each of the following equations, the", R"(\x)", "endogenous", err))
                    return;
                if (!say("   only coefficients shown are zero.", err)) return;
            }
            if (!report.add(i, err)) return;
        }
        if (found.zeroRow) {
            if (!report.finish(err)) return;
            if (!say("  This makes it IMPOSSIBLE TO CARRY OUT A SIMULATION", err)) return;
            if (!say(eqs ? "   using this Equations file since any LHS Matrix will be"
                         : "   using this closure since the LHS Matrix is",
                     err))
                return;
            if (!say("   numerically singular and may be structurally singular.", err)) return;
            if (!manualReferences("[see sections 15.1 and 15.2 of ZKD-3]", err)) return;
            if (!named) {
                if (!say(R"(\n  Look at a map of the equations (use the program RUSKEL)",
                         R"(   to produce such a map) to see which equations in)",
                         "", err))
                    return;
                if (!say("   your QUENDIL Input file these numbers correspond to.", err)) return;
                if (!eqs && (!say("   (Equation numbers in that map are the same as", err) ||
                             !say("    equation or row numbers in the LHS Matrix.)", err)))
                    return;
            }
        }
    }
    // The sort spent the row numbers: every entry between two pointers is
    // of that row.
    for (std::int32_t i = 1; i <= rows; ++i)
        for (std::int32_t k = P(rowPointers, i); k < P(rowPointers, i + 1); ++k) row[static_cast<std::size_t>(k - 1)] = i;

    // Columns.
    mc20a<float>(columns, count, value, row, columnPointers, column, 0);
    // The order within a column comes from the sort's chains and depends on the row order the
    // entries arrive in, so leaving out the row sort would change it.
    P(columnPointers, columns + 1) = count + 1;
    // Columns of the condensed system are only listed; left-hand-side
    // columns are named.
    const bool columnsNamed = !eqs;
    {
        Reporter report(columnsNamed, false);
        for (std::int32_t j = 1; j <= columns; ++j) {
            if (P(columnPointers, j) != P(columnPointers, j + 1)) continue;
            if (!found.emptyColumn) {
                found.emptyColumn = true;
                // In an Equations file such a column does harm only if its variable component is
                // endogenous, hence information and advice instead of a serious problem.
                if (eqs ? (!say(R"(\n FOR INFORMATION ONLY)", err) ||
                           !say("  Each of the following columns has no coefficients shown.", err))
                        : (!say(R"(\n \%\% SERIOUS PROBLEM.)", err) ||
                           !say(R"(  Each of the following columns in the LHS Matrix has no \n%s)", R"(\x)",
                                "   coefficients shown.", err)))
                    return;
            }
            if (!report.add(j, err)) return;
        }
        if (found.emptyColumn) {
            if (!report.finish(err)) return;
            if (eqs) {
                if (!adviseExogenous(err)) return;
            } else if (!say("  This means the LHS Matrix is structurally singular.", err) ||
                       !manualReferences("[See sections 15.1 and 15.2 of ZKD-3]", err)) {
                return;
            }
        }
    }
    {
        Reporter report(columnsNamed, false);
        for (std::int32_t j = 1; j <= columns; ++j) {
            const std::int32_t first = P(columnPointers, j), end = P(columnPointers, j + 1);
            // The values now stand column by column, so they can be scanned in place, with no
            // marks noted beforehand as for the rows.
            if (first == end || !allZero(value, first, end)) continue;
            if (!found.zeroColumn) {
                found.zeroColumn = true;
                if (eqs ? (!say(R"(\n FOR INFORMATION ONLY)", err) ||
                           !say(R"(  In each of the following columns,\n%s)", R"(\x)",
                                "   the only coefficients shown are zero.", err))
                        : (!say(R"(\n \%\% SERIOUS PROBLEM.)", err) ||
                           !say(R"(  In each of the following columns on the LHS,\n%s)", R"(\x)",
                                "   the only coefficients shown are zero.", err)))
                    return;
            }
            if (!report.add(j, err)) return;
        }
        if (found.zeroColumn) {
            if (!report.finish(err)) return;
            if (eqs) {
                if (!adviseExogenous(err)) return;
            } else if (!say("  This means the LHS Matrix is numerically singular, and may be structurally singular.",
                            err) ||
                       !manualReferences("[see sections 15.1 and 15.2 of ZKD-3]", err)) {
                return;
            }
        }
    }
    // Restores the column numbers the second sort set to 0; the row numbers travelled with their
    // entries as its companion.
    for (std::int32_t j = 1; j <= columns; ++j)
        for (std::int32_t k = P(columnPointers, j); k < P(columnPointers, j + 1); ++k)
            column[static_cast<std::size_t>(k - 1)] = j;
}

}  // namespace auxfiles
