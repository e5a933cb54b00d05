/*
 * Replaces chosen rows of the left-hand side by single unit entries, in place in the shared arrays
 * of pqmnz(). pqsing validates sizes, column starts, row numbers and capacity, then writes the two
 * name records, and only then edits the arrays, so refused input leaves the matrix as it was. The
 * edit has a fixed order: column numbers are expanded from COLPTR, surviving entries are
 * compacted, unit entries are appended and the right-hand side is set.
 */
#include "linear/singular.hpp"

#include <algorithm>

#include "harray/typedio.hpp"
#include "linear/codes.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "services/core/farray.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQSING"};
constexpr std::int32_t kNameLength = 128;

// Lists the first nz coefficients, rows and columns as three separate runs. EQCOL must be filled
// beforehand, so pqsing calls this only after expanding COLPTR. False means err is set and the
// caller just returns.
[[nodiscard]] bool printMatrix(std::string_view title, std::int32_t nz, ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    if (!kTrace.print(title, err)) return false;
    const std::size_t count = static_cast<std::size_t>(nz);
    services::zvtoar("t", 0, nz, std::span<const float>(m.eqcoef.data(), count), 1, nz, 1, err);
    if (kTrace.failed(err)) return false;
    services::zvtoai("t", 0, nz, std::span<const std::int32_t>(m.eqrow.data(), count), 1, nz, 1, err);
    if (kTrace.failed(err)) return false;
    services::zvtoai("t", 0, nz, std::span<const std::int32_t>(m.eqcol.data(), count), 1, nz, 1, err);
    return !kTrace.failed(err);
}

}  // namespace

void pqsing(PqsingArgs& args, ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    const std::int32_t n = args.n, nz = args.nz, k = args.k;
    auto at = [](std::int32_t i) { return static_cast<std::size_t>(i - 1); };

    // The caller's lists must describe this matrix before anything is read
    // through them.
    if (n < 1 || nz < 0 || k < 0 || nz > std::min({m.mmnz, m.mmnz1, m.mmnz2}) ||
        static_cast<std::int64_t>(args.rhs.size()) < n || static_cast<std::int64_t>(args.colptr.size()) < n ||
        static_cast<std::int64_t>(args.colof.size()) < n || static_cast<std::int64_t>(args.rows.size()) < k ||
        static_cast<std::int64_t>(args.eqnames.size()) < k || static_cast<std::int64_t>(args.varnames.size()) < k)
        return kTrace.internal("E-Sizes of the altered LHS problem", err);
    // Column starts may repeat but not fall, and may reach nz + 1. With nz = 4, starts 1, 3, 3
    // give column 1 entries 1 to 2, column 2 none and column 3 entries 3 to 4.
    std::int32_t last = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t s = args.colptr[at(i)];
        if (s < last || s > nz + 1) return kTrace.internal("E-COLPTR problem", err);
        last = s;
    }

    // One flag per row: each entry then asks its own row once.
    services::FArray<char> altered;
    if (!altered.allocate({n}, 0)) return kTrace.noMemory(err);
    for (std::int32_t l = 1; l <= k; ++l) {
        // The row is checked before it indexes COLOF, and the paired column before it is later
        // stored in EQCOL.
        const std::int32_t r = args.rows[at(l)];
        if (r < 1 || r > n) return kTrace.internal("E-Altered row out of range", err);
        const std::int32_t c = args.colof[at(r)];
        if (c < 1 || c > n) return kTrace.internal("E-Paired column out of range", err);
        altered(r) = 1;
    }
    // Counts the entries that survive, in 64 bits so that adding k cannot wrap. The matrix can
    // grow: altering a row that has no entries removes nothing and still adds one.
    std::int64_t remaining = 0;
    for (std::int32_t e = 1; e <= nz; ++e) {
        const std::int32_t r = m.eqrow(e);
        if (r < 1 || r > n) return kTrace.internal("E-LHS row out of range", err);
        if (altered(r) == 0) ++remaining;
    }
    // The modified matrix goes into all three arrays: it must fit the
    // smallest before a row is touched, or the run would stop on a matrix
    // already half altered.
    if (remaining + k > std::min({m.mmnz, m.mmnz1, m.mmnz2}))
        return kTrace.fail("E-MMNZ not large enough to modify equations", err);

    // Both records go out before any array is changed, so a failed write returns with the matrix
    // and right-hand side intact, though the first record may already be written.
    harray::putcv(args.unit, "STSE", args.eqnames, kNameLength, 1, k, kNameLength,
                  services::padded("Altered equations", 70), err);
    if (kTrace.failed(err)) return;
    harray::putcv(args.unit, "STSV", args.varnames, kNameLength, 1, k, kNameLength,
                  services::padded("Altered variables", 70), err);
    if (kTrace.failed(err)) return;

    // This has to precede the compaction: once entries move, COLPTR no longer describes their
    // positions. It is not updated, so after the call columns are known only through EQCOL.
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t end = i < n ? args.colptr[at(i + 1)] : nz + 1;
        for (std::int32_t e = args.colptr[at(i)]; e < end; ++e) m.eqcol(e) = i;
    }
    const services::Pqdebg& debg = services::pqdebg();
    if (debg(kDebugPrintSingularLhs) != 0 && !printMatrix("Original LHS:", nz, err)) return;

    std::int32_t kept = 0;
    // Compaction in place works because kept never passes e. With rows 1, 2, 1, 3 and row 2
    // altered, entry 1 stays, entry 3 moves to 2 and entry 4 to 3, and the unit entry then lands
    // at 4.
    for (std::int32_t e = 1; e <= nz; ++e) {
        if (altered(m.eqrow(e)) != 0) continue;
        ++kept;
        if (kept == e) continue;
        m.eqcoef(kept) = m.eqcoef(e);
        m.eqrow(kept) = m.eqrow(e);
        m.eqcol(kept) = m.eqcol(e);
    }
    // The unit entries go at the end, in the order of ROWS, so the result is no longer in column
    // order.
    for (std::int32_t l = 1; l <= k; ++l) {
        const std::int32_t r = args.rows[at(l)];
        ++kept;
        m.eqcoef(kept) = 1.0f;
        m.eqrow(kept) = r;
        m.eqcol(kept) = args.colof[at(r)];
    }
    for (std::int32_t l = 1; l <= k; ++l) args.rhs[at(args.rows[at(l)])] = args.rhsval;
    // Set before the optional print, so the caller's count matches the arrays even if printing
    // fails.
    args.nz = kept;
    if (debg(kDebugPrintSingularLhs) != 0 && !printMatrix("Modified LHS:", kept, err)) return;
}

}  // namespace linear
