/*
 * Writes an LU decomposition to a file, finds out its package and size, and reads it back into the
 * nonzero arrays, IKEEP1 and the scale factors. Two forms are handled, a header array form marked
 * "ha" and a plain form of four-character markers followed by data records, and the order of the
 * plain records must agree between xqwlu and the two readers. xqrnlu reports the factor count so
 * that the arrays can be enlarged, after which xqrlu loads the factors. What is read is checked by
 * validMa48 or validMa28 before it is used as pivots, because those numbers later serve as array
 * positions. A failed write deletes the file, while a bad file on reading ends in one common error
 * with the reason printed.
 */
#include "linear/lufile.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "harray/core/records.hpp"
#include "harray/recordgroups.hpp"
#include "harray/recordread.hpp"
#include "harray/splitarrays.hpp"
#include "harray/typedio.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "services/arrayutil.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// Fills the four-character tag field of the plain data records, where a marker record has its
// name; readPair steps over it.
constexpr std::string_view kLabel = "    ";

std::string fileName(int unit)
{
    const services::RecordFile* f = services::unitFile(unit);
    return f == nullptr ? std::string("?") : f->path();
}

// A file that does not hold what an LU file holds: the user's to mend.
void damaged(const RoutineTrace& trace, int unit, std::string_view what, ErrMsg& err)
{
    services::zvto1(R"(\n Cannot use the LU file '%t':)", fileName(unit), 0, err);
    services::zvto1(R"(  %t.)", what, 0, err);
    trace.fail("E-LU file is damaged or not an LU file", err);
}

// Writes the label and one 4-byte value. A non-null real wins; otherwise integer must be non-null.
[[nodiscard]] bool pair(int unit, float* real, std::int32_t* integer, const RoutineTrace& trace, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(kLabel, 4);
    if (real != nullptr) rec.f32(*real);
    else rec.i32(*integer);
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

[[nodiscard]] bool marker(int unit, std::string_view tag, const RoutineTrace& trace, ErrMsg& err)
{
    harray::detail::RecOut rec;
    rec.text(tag, 4);
    if (harray::detail::writeRec(unit, rec, err)) return true;
    trace.report(err);
    return false;
}

// The pair record after a marker: one integer or real.
[[nodiscard]] bool readPair(int unit, std::int32_t* integer, float* real, const RoutineTrace& trace, ErrMsg& err)
{
    harray::InRecord rec;
    if (!harray::readNextRecord(unit, rec, trace, err)) return false;
    rec.skip(4);
    if (integer != nullptr) *integer = rec.i32();
    else *real = rec.f32();
    // The value is fetched first and the record's length judged afterwards, so a caller may use
    // the number only when this returns true.
    return !harray::reportShort(unit, rec, trace, err);
}

// From the start: the file's form ("ha" or not) and whether it holds MA48
// factors (a record beginning "MA48"; the file is left after it).
[[nodiscard]] bool formAndPackage(int unit, bool& ha, bool& ma48, const RoutineTrace& trace, ErrMsg& err)
{
    services::zvrew(unit, err);
    if (trace.failed(err)) return false;
    std::string form(2, ' ');
    harray::zvflwt("rd", unit, form, err);
    if (trace.failed(err)) return false;
    ha = form == "ha";
    std::string buffer(4, ' ');
    std::int32_t found = 0;
    // No match is not an error at this point: the caller then takes the file for an MA28 one and
    // looks for that marker itself.
    harray::psfils(unit, "MA48", buffer, found, err);
    if (trace.failed(err)) return false;
    ma48 = found != 0;
    return true;
}

// Proves a permutation by counting: n entries, each within 1..n and none repeated, must cover
// every number. With absolute set the sign is ignored, so for n = 3 the list 2, -3, 1 passes, but
// it fails without; 2, 2, 1 fails either way.
bool isPermutation(std::span<const std::int32_t> v, std::int32_t n, bool absolute)
{
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t x : v) {
        const std::int32_t p = absolute ? std::abs(x) : x;
        if (p < 1 || p > n || seen[static_cast<std::size_t>(p)] != 0) return false;
        seen[static_cast<std::size_t>(p)] = 1;
    }
    return static_cast<std::int32_t>(v.size()) == n;
}

// The MA48 pivot store and the stored entries' rows, before any use.
bool validMa48(std::int32_t n, std::int32_t lunz, std::span<const std::int32_t> keep, std::int32_t count,
               std::string& why)
{
    // One-based access, matching the way positions in KEEP are given. The argument is 64-bit so
    // that products such as 6n are formed without overflow.
    auto K = [&](std::int64_t i) { return keep[static_cast<std::size_t>(i - 1)]; };
    // The caller has already made sure that at least 6n + 5 numbers were read, so this position
    // holds file data.
    const std::int32_t nb = K(6LL * n + 5);
    if (nb < 1 || nb > n) return why = "its number of diagonal blocks is out of range", false;
    // Six parts that depend on n are followed by three numbers per block. For n = 4 and two blocks
    // the length must be 24 + 2 + 6 = 32.
    if (count != 6 * n + 2 + 3 * nb) return why = "its pivot store has the wrong length", false;
    if (!isPermutation(keep.subspan(0, static_cast<std::size_t>(n)), n, false) ||
        !isPermutation(keep.subspan(static_cast<std::size_t>(n), static_cast<std::size_t>(n)), n, false))
        return why = "its row or column order is not a permutation", false;
    std::int64_t sum = 0;
    for (std::int32_t b = 1; b <= nb; ++b) {
        // Block b keeps its order at 6n + 3b, its packed column count at 6n + 1 + 3b and its
        // factor pointer at 6n + 2 + 3b. For n = 4, block 2 uses positions 30, 31 and 32, the last
        // being the end of the store. For block 1 the pointer position, 29, holds the number of
        // blocks instead.
        const std::int32_t size = K(6LL * n + 3 * b);
        const std::int32_t packed = K(6LL * n + 1 + 3 * b);
        if (size < 1) return why = "a diagonal block has no rows", false;
        // A negative count passes; such a block is left out of the factor pointer check further
        // down.
        if (packed > size) return why = "a diagonal block's packed columns exceed its order", false;
        sum += size;
    }
    if (sum != n) return why = "its diagonal blocks do not add up to the order", false;
    // Two pointer lists of n + 1 numbers lie end to end: diagonal parts of the columns at 4n + 1
    // to 5n + 1, off-diagonal parts at 5n + 2 to 6n + 2.
    const std::int64_t iptrd = 4LL * n, iptro = 5LL * n + 1;
    const std::int32_t stored = K(iptro + n + 1) - 1;
    if (stored < 0 || stored > lunz) return why = "its stored entries exceed the factors", false;
    // The diagonal parts start at entry 1 and end where the off-diagonal ones begin. Together with
    // the ordering test below, this keeps every column range within 1..stored, which the row loops
    // at the end rely on when they index EQROW.
    if (K(iptrd + 1) != 1 || K(iptrd + n + 1) != K(iptro + 1)) return why = "its column parts do not join", false;
    for (std::int32_t j = 1; j <= n; ++j)
        if (K(iptrd + j + 1) < K(iptrd + j) || K(iptro + j + 1) < K(iptro + j))
            return why = "its column pointers are not in order", false;
    // Factor areas of the blocks after the first: in order, within the file.
    std::int32_t previous = 1;
    // Starts at 2 because block 1 has no pointer of its own. Pointers count from the end of the
    // stored entries: with lunz = 100 and stored = 40, a start may be at most 61.
    for (std::int32_t b = 2; b <= nb; ++b) {
        const std::int32_t start = K(6LL * n + 2 + 3 * b);
        if (K(6LL * n + 1 + 3 * b) >= 0 && (start < previous || start > lunz - stored + 1))
            return why = "its factor pointers are not in order or exceed the factors", false;
        // Only blocks that were checked move the lower bound, so a skipped block's number cannot
        // influence the next test.
        if (K(6LL * n + 1 + 3 * b) >= 0) previous = start;
    }
    for (std::int32_t j = 1; j <= n; ++j)
        if (K(2LL * n + j) < 0 || K(3LL * n + j) < 0 || K(2LL * n + j) > lunz || K(3LL * n + j) > lunz)
            return why = "its factor pointers exceed the factors", false;
    // Rows of the stored entries: within their block (diagonal part),
    // before it (off-diagonal part).
    const Pqmnz& z = pqmnz();
    // s is the number of rows before the current block, b the block and left its columns still to
    // come. They advance with j, so the blocks are walked once.
    std::int32_t s = 0, b = 1, left = K(6LL * n + 3);
    for (std::int32_t j = 1; j <= n; ++j) {
        // With block orders 2 and 3, column 3 finds left at 0: s becomes 2, diagonal rows must
        // then lie in 3..5 and off-diagonal rows in 1..2. Since the orders are positive and add up
        // to n, b cannot run past the last block.
        if (left == 0) {
            s += K(6LL * n + 3 * b);
            ++b;
            left = K(6LL * n + 3 * b);
        }
        --left;
        const std::int32_t last = s + K(6LL * n + 3 * b);
        for (std::int32_t p = K(iptrd + j); p < K(iptrd + j + 1); ++p)
            if (z.eqrow(p) <= s || z.eqrow(p) > last) return why = "a row index lies outside its block", false;
        // In the first block s is 0, so any off-diagonal entry there is rejected.
        for (std::int32_t p = K(iptro + j); p < K(iptro + j + 1); ++p)
            if (z.eqrow(p) < 1 || z.eqrow(p) > s) return why = "a row index lies outside its block", false;
    }
    return true;
}

// MA28: IDISP, IKEEP (LENR, IP, IQ, LENRL, LENOFF) and the factor columns.
bool validMa28(std::int32_t n, const std::array<std::int32_t, 2>& idisp, std::span<const std::int32_t> ikeep,
               std::string& why)
{
    const auto nn = static_cast<std::size_t>(n);
    // Positions before IDISP(1) hold the off-diagonal part and IDISP(1) to IDISP(2) the factors.
    // IDISP(1) = IDISP(2) + 1 is allowed and means that the factor part is empty.
    if (idisp[0] < 1 || idisp[0] > idisp[1] + 1 || idisp[1] < 0) return why = "its factor positions are inconsistent", false;
    // IKEEP is treated as five columns of n numbers each, so the caller has to confirm the length
    // 5n first.
    auto col = [&](int c) { return ikeep.subspan(nn * static_cast<std::size_t>(c - 1), nn); };
    // Both orders may carry negative entries, so the magnitudes are what must form a permutation.
    if (!isPermutation(col(2), n, true) || !isPermutation(col(3), n, true))
        return why = "its row or column order is not a permutation", false;
    std::int64_t factors = 0, off = 0;
    const auto lenr = col(1), lenrl = col(4), lenoff = col(5);
    for (std::size_t i = 0; i < nn; ++i) {
        if (lenr[i] < 0 || lenrl[i] < 0 || lenrl[i] > lenr[i]) return why = "a row length is out of range", false;
        factors += lenr[i];
        // A negative first LENOFF means that there are no off-diagonal lengths to read; off then
        // stays 0.
        if (lenoff[0] >= 0) {
            if (lenoff[i] < 0) return why = "a row length is out of range", false;
            off += lenoff[i];
        }
    }
    // With IDISP = 11, 50 the row lengths may add up to at most 40 and the off-diagonal ones to at
    // most 10. The sums are 64-bit because single lengths have no upper bound before this test.
    if (factors > idisp[1] - idisp[0] + 1 || off > idisp[0] - 1)
        return why = "its row lengths exceed the factors", false;
    const Pqmnz& z = pqmnz();
    // Runs over the off-diagonal part as well as the factors, as both hold column numbers.
    for (std::int32_t k = 1; k <= idisp[1]; ++k)
        if (z.eqcol(k) < 1 || z.eqcol(k) > n) return why = "a column index is out of range", false;
    return true;
}

}  // namespace

// ---- xqwlu ---------------------------------------------------------------

void xqwlu(const XqwluArgs& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQWLU"};
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    const std::int32_t n = a.n;
    auto abandon = [&]() {
        // Never leave a half-written LU file behind.
        ErrMsg closing;
        // Closes with a message variable of its own, so that the outcome of deleting the file does
        // not replace the error that led here.
        services::clfile(a.unit, "delete", closing);
    };
    // The record layer holds writes back: a write that cannot be done (a
    // full disk) shows only when they reach the file, which must happen
    // here, while the file can still be abandoned, and not at the caller's
    // close.
    auto flushed = [&]() {
        services::IoStatus st;
        services::RecordFile* f = services::unitFile(a.unit);
        // A failed flush without a status code is passed on as -2, so that it is not reported with
        // a code of zero.
        if (f != nullptr && !f->flush(st)) services::zvwerr(a.unit, st.code != 0 ? st.code : -2, err);
    };
    const std::int32_t lunz = a.idisp[1];
    // An MA48 file takes its numbers from the value and row arrays, so lunz must fit both; the
    // MA28 test below pairs the values with the column array instead.
    if (a.use48 && (lunz < 0 || lunz > std::min(z.mmnz1, z.mmnz))) {
        kTrace.internal("E-LUNZ,DimA,DimIRN error", err);
        return abandon();
    }
    if (!a.use48 && (lunz < 0 || lunz > std::min(z.mmnz1, z.mmnz2))) {
        kTrace.internal("E-LUNZ,DimA,DimICN error", err);
        return abandon();
    }
    // Needed before anything is written, because it decides how much of IKEEP1 belongs to the
    // decomposition.
    const std::int32_t nb = a.use48 ? h5.ikeep1(6 * n + 5) : 0;
    if (a.use48 && (nb < 1 || nb > n)) {
        kTrace.internal("E-NumDiagBlocks problem", err);
        return abandon();
    }
    // For n = 100 and three diagonal blocks, 611 numbers are written for MA48; MA28 takes 500
    // whatever the blocks.
    const std::span<const std::int32_t> keep(h5.ikeep1.data(),
                                              static_cast<std::size_t>(a.use48 ? 6 * n + 2 + 3 * nb : 5 * n));
    const std::span<const float> values(z.eqcoef.data(), static_cast<std::size_t>(lunz));
    const std::span<const std::int32_t> rows(z.eqrow.data(), static_cast<std::size_t>(lunz));
    const std::span<const std::int32_t> cols(z.eqcol.data(), static_cast<std::size_t>(lunz));
    const bool ha = services::trimmedView(services::zvbas1().programenvfilewritetype) == "ha";
    const std::int32_t limitI = services::zvbnf1("mmrli", err), limitR = services::zvbnf1("mmrlr", err);
    if (kTrace.failed(err)) return abandon();
    const auto len = [](auto s) { return static_cast<std::int32_t>(s.size()); };
    float u = a.u;
    if (ha) {
        // From here each write is skipped once err holds an error, so the first failure survives
        // to the common test at the end of this branch.
        harray::putrv(a.unit, "UVAL", {&u, 1}, 1, 1, 1, "Value of Harwell U parameter", err);
        if (a.use48) {
            if (!err.isError()) harray::putrv(a.unit, "MA48", values, 1, lunz, 1, "A array - entries", err);
            if (!err.isError()) harray::putiv(a.unit, "IR48", rows, 1, lunz, 1, "IRN array - row positions", err);
            if (!err.isError()) harray::putiv(a.unit, "IK48", keep, 1, len(keep), 1, "IKEEP1 array", err);
        } else {
            if (!err.isError()) harray::putiv(a.unit, "MA28", a.idisp, 1, 2, 1, "IDISP(1,2)", err);
            if (!err.isError()) harray::putrv(a.unit, "AE28", values, 1, lunz, 1, "A array - entries", err);
            if (!err.isError()) harray::putiv(a.unit, "IC28", cols, 1, lunz, 1, "ICN array - column positions", err);
            if (!err.isError()) harray::putiv(a.unit, "IK28", keep, 1, len(keep), 1, "IKEEP1 array", err);
        }
        if (a.scaled && !err.isError()) {
            const std::int32_t one = 1;
            // The presence of this array is the signal: xqrlu looks for the name and does not read
            // the 1. Unscaled files have none of the three scaling arrays.
            harray::putiv(a.unit, "SCAL", {&one, 1}, 1, 1, 1, "Equations were scaled", err);
            if (!err.isError()) harray::putrv(a.unit, "RSCL", a.rscal.first(static_cast<std::size_t>(n)), 1, n, 1,
                                              "RSCAL array - row scaling values", err);
            if (!err.isError()) harray::putrv(a.unit, "CSCL", a.cscal.first(static_cast<std::size_t>(n)), 1, n, 1,
                                              "CSCAL array - column scaling values", err);
        }
        // Flushed before the last error test, so that a late write failure also leads to abandon.
        if (!err.isError()) flushed();
        if (err.isError()) {
            kTrace.trace();
            return abandon();
        }
        return;
    }
    bool ok = marker(a.unit, "UVAL", kTrace, err) && pair(a.unit, &u, nullptr, kTrace, err);
    if (ok && a.use48) {
        // The plain form states the factor count ahead of the arrays, which lets xqrlu compare it
        // with the room and later with both array lengths.
        std::int32_t count = lunz;
        ok = marker(a.unit, "MA48", kTrace, err) && pair(a.unit, nullptr, &count, kTrace, err);
        if (ok) harray::wr1r1b(a.unit, values, 1, lunz, limitR, kLabel, err);
        if (ok && !err.isError()) harray::wr1i1b(a.unit, rows, 1, lunz, limitI, kLabel, err);
        if (ok && !err.isError()) harray::wr1i1b(a.unit, keep, 1, len(keep), limitI, kLabel, err);
        ok = ok && !err.isError();
    } else if (ok) {
        // Only IDISP(1) gets a record of its own. IDISP(2) equals the number of values, and the
        // readers recover it from the first record of the value group.
        std::int32_t idisp1 = a.idisp[0];
        ok = marker(a.unit, "MA28", kTrace, err) && pair(a.unit, nullptr, &idisp1, kTrace, err);
        if (ok) harray::wr1r1b(a.unit, values, 1, lunz, limitR, kLabel, err);
        if (ok && !err.isError()) harray::wr1i1b(a.unit, cols, 1, lunz, limitI, kLabel, err);
        if (ok && !err.isError()) harray::wr1i1b(a.unit, keep, 1, len(keep), limitI, kLabel, err);
        ok = ok && !err.isError();
    }
    if (ok && a.scaled) {
        // Must come after the pivot store, because xqrlu looks for it only once it has read that
        // far. The row factors precede the column factors, and in this form nothing but their
        // order tells them apart.
        ok = marker(a.unit, "SCAL", kTrace, err);
        if (ok) harray::wr1r1b(a.unit, a.rscal, 1, n, limitR, kLabel, err);
        if (ok && !err.isError()) harray::wr1r1b(a.unit, a.cscal, 1, n, limitR, kLabel, err);
        ok = ok && !err.isError();
    }
    if (ok) {
        flushed();
        ok = !err.isError();
    }
    if (!ok) {
        if (err.isError()) kTrace.trace();
        abandon();
    }
}

// ---- xqrnlu --------------------------------------------------------------

void xqrnlu(int unit, bool& luse48, std::int32_t& size, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQRNLU"};
    bool ha = false;
    // For an MA48 file the position is now just after the marker, so the plain branch can read the
    // count record at once.
    if (!formAndPackage(unit, ha, luse48, kTrace, err)) return;
    std::string buffer(4, ' ');
    if (luse48) {
        if (ha) {
            std::int32_t there = 0;
            harray::rhmdv2(unit, "ha", "MA48", 1, there, size, err);
        } else {
            if (!readPair(unit, &size, nullptr, kTrace, err)) return;
        }
    } else {
        // The search for MA48 has moved through the file, so the MA28 marker has to be sought from
        // the start again.
        services::zvrew(unit, err);
        if (kTrace.failed(err)) return;
        harray::posfil(unit, "MA28", buffer, err);
        if (kTrace.failed(err)) return;
        if (ha) {
            std::int32_t there = 0;
            harray::rhmdv2(unit, "ha", "AE28", 1, there, size, err);
        } else {
            std::int32_t idisp1 = 0;
            // Read only to get past it; the size comes from the header of the value group that
            // follows.
            if (!readPair(unit, &idisp1, nullptr, kTrace, err)) return;
            harray::rhmd1(unit, 1, size, err);
        }
    }
    if (kTrace.failed(err)) return;
    // The arrays are enlarged to this size: it must be what the file holds.
    const services::RecordFile* f = services::unitFile(unit);
    const std::int64_t bytes = f == nullptr ? 0 : f->size();
    // Every stored value takes 4 bytes, so a count of 1000000 needs a file of at least 4000000
    // bytes. This is a lower bound that stops a wild count before it sizes the arrays; a unit
    // without a file counts as 0 bytes and rejects any positive size.
    if (size < 0 || 4LL * size > bytes) return damaged(kTrace, unit, "its factor count exceeds the file", err);
}

// ---- xqrlu ---------------------------------------------------------------

void xqrlu(XqrluArgs& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"XQRLU"};
    const bool all = a.action == "all";
    if (!all && a.action != "pivot") return kTrace.unexpected("action: ", a.action, err);
    Pqmnz& z = pqmnz();
    tables::Hsinc5& h5 = tables::hsinc5();
    const std::int32_t n = a.n;
    const int unit = a.unit;
    bool ha = false;
    if (!formAndPackage(unit, ha, a.luse48, kTrace, err)) return;
    std::string buffer(4, ' ');
    std::int32_t found = 0;
    std::string longName;
    // Covers the whole of IKEEP1, since the stored length is known only after reading; the count
    // is compared with n before the contents are interpreted.
    const std::span<std::int32_t> keep = {h5.ikeep1.data(), static_cast<std::size_t>(h5.ikeep1.size())};
    const std::span<float> values48 = {z.eqcoef.data(), static_cast<std::size_t>(z.mmnz48)};
    const std::span<std::int32_t> rows48 = {z.eqrow.data(), static_cast<std::size_t>(z.mmnz48)};
    std::string why;
    if (a.luse48) {
        // Pivots alone can be taken only from an MA28 file; for MA48 the whole decomposition has
        // to be asked for.
        if (!all) return kTrace.internal("E-cannot read pivots from MA48 LU file", err);
        std::int32_t lunz = 0, count = 0, rows = 0, cols = 0;
        if (!ha) {
            if (!readPair(unit, &lunz, nullptr, kTrace, err)) return;
            // Checked before the arrays are read, so an oversized count is reported as a damaged
            // file.
            if (lunz < 0 || lunz > z.mmnz48) return damaged(kTrace, unit, "its factor count exceeds the arrays", err);
            harray::r1r1bd(unit, "MMNZ48", values48, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
            if (count != lunz) return damaged(kTrace, unit, "its factor values have the wrong count", err);
            harray::r1i1bd(unit, "MMNZ48", rows48, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
            if (count != lunz) return damaged(kTrace, unit, "its factor rows have the wrong count", err);
            harray::r1i1bd(unit, "DKEEP1", keep, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
        } else {
            // In this form there is no separate count record: lunz is the row count of the value
            // array, and the row positions must match it.
            harray::getrvn(unit, "MA48", values48, 1, lunz, cols, longName, err);
            if (kTrace.failed(err)) return;
            harray::getivn(unit, "IR48", rows48, 1, rows, cols, longName, err);
            if (kTrace.failed(err)) return;
            if (rows != lunz || cols != 1) return damaged(kTrace, unit, "its factor rows have the wrong count", err);
            harray::getivn(unit, "IK48", keep, 1, count, cols, longName, err);
            if (kTrace.failed(err)) return;
        }
        a.idisp[1] = lunz;
        // The number of blocks sits at position 6n + 5, so a shorter store has to be turned away
        // before validMa48 reads it.
        if (count < 6 * n + 5) return damaged(kTrace, unit, "its pivot store is too short", err);
        if (!validMa48(n, lunz, keep, count, why)) return damaged(kTrace, unit, why, err);
        // This is KEEP(6n + 2), one past the last stored entry. With nz = 250 it must be 251. The
        // test follows the validity checks, so a sound file made for another matrix gets its own
        // message instead of being called damaged.
        if (keep[static_cast<std::size_t>(6 * n + 1)] != a.nz + 1) {
            services::zvto2(R"(\n \%\% Cannot use this LU file since the number of %t)",
                            R"(\n  LU decomp was calculated is different from the \n%t\n)", "LHS nonzeros when",
                            "   current number of LHS nonzeros.", 0, 0, err);
            if (kTrace.failed(err)) return;
            return kTrace.fail("E-LHSNZ mismatch on LU file", err);
        }
    } else {
        // The left-hand side begins at lhsStart and the factors must stay in front of it: lhsStart
        // = 5001 leaves room for 5000. The spans below end there, so the matrix is not part of
        // what the readers are given.
        const std::int32_t room = a.lhsStart - 1;
        if (room < 0 || room > z.mmnz1 || room > z.mmnz2) return kTrace.internal("E-LHSRST,LHSCST,MMNZ/1 problem", err);
        const std::span<float> values = {z.eqcoef.data(), static_cast<std::size_t>(room)};
        const std::span<std::int32_t> icn = {z.eqcol.data(), static_cast<std::size_t>(room)};
        std::int32_t count = 0, rows = 0, cols = 0, idisp2 = 0;
        if (!ha) {
            services::zvrew(unit, err);
            if (kTrace.failed(err)) return;
            harray::posfil(unit, "MA28", buffer, err);
            if (kTrace.failed(err)) return;
            if (!readPair(unit, &a.idisp[0], nullptr, kTrace, err)) return;
            harray::rhmd1(unit, 1, idisp2, err);
            if (kTrace.failed(err)) return;
            // The size asked for is the factors plus the left-hand side behind them. With MMNZ1 =
            // 6000 and lhsStart = 5001 the matrix occupies 1000 places, so 5500 factors need 5500
            // + 1 + 6000 - 5001 = 6500.
            services::incpar(idisp2 + 1 + z.mmnz1 - a.lhsStart, z.mmnz1, "MMNZ1", err);
            if (kTrace.checkFailed(err)) return;
            // The count was taken from the group's first record: back to it.
            services::zvrew(unit, err);
            if (kTrace.failed(err)) return;
            harray::posfil(unit, "MA28", buffer, err);
            if (kTrace.failed(err)) return;
            std::int32_t again = 0;
            if (!readPair(unit, &again, nullptr, kTrace, err)) return;
            // The same record has now been read twice, and a different number means that the file
            // cannot be relied on.
            if (again != a.idisp[0]) return damaged(kTrace, unit, "its factor positions differ between reads", err);
            if (all) {
                harray::r1r1bd(unit, "?LLICN", values, 1, count, kLabel, buffer, err);
            } else {
                // For "pivot" the values are passed over, leaving EQCOEF untouched, and count is
                // set by hand so that the comparison below tests just the columns.
                harray::skarb(unit, 1, kLabel, buffer, err);
                count = idisp2;
            }
            if (kTrace.failed(err)) return;
            std::int32_t ncol = 0;
            harray::r1i1bd(unit, "?LLICN", icn, 1, ncol, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
            if (ncol != idisp2 || count != idisp2) return damaged(kTrace, unit, "its factor columns have the wrong count", err);
            harray::r1i1bd(unit, "DKEEP1", keep, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
        } else {
            std::int32_t idisp[2] = {0, 0};
            harray::getivn(unit, "MA28", {idisp, 2}, 1, rows, cols, longName, err);
            if (kTrace.failed(err)) return;
            if (rows != 2 || cols != 1) return damaged(kTrace, unit, "its factor positions have the wrong shape", err);
            a.idisp[0] = idisp[0];
            idisp2 = idisp[1];
            // Too many factors make incpar ask for a larger MMNZ1. A negative count asks for no
            // increase and falls through to the damage report.
            if (idisp2 < 0 || idisp2 > room) {
                services::incpar(idisp2 + 1 + z.mmnz1 - a.lhsStart, z.mmnz1, "MMNZ1", err);
                if (kTrace.checkFailed(err)) return;
                return damaged(kTrace, unit, "its factor count is out of range", err);
            }
            // Starts out equal to idisp2, so that without the value array the count comparison
            // below still holds.
            std::int32_t nvalues = idisp2;
            if (all) {
                harray::getrvn(unit, "AE28", values, 1, nvalues, cols, longName, err);
                if (kTrace.failed(err)) return;
            }
            harray::getivn(unit, "IC28", icn, 1, rows, cols, longName, err);
            if (kTrace.failed(err)) return;
            if (rows != nvalues || rows != idisp2 || cols != 1)
                return damaged(kTrace, unit, "its factor columns have the wrong count", err);
            harray::getivn(unit, "IK28", keep, 1, count, cols, longName, err);
            if (kTrace.failed(err)) return;
        }
        a.idisp[1] = idisp2;
        // validMa28 cuts five columns of n numbers out of IKEEP1, so the exact length has to be
        // settled first.
        if (count != 5 * n) return damaged(kTrace, unit, "its pivot store has the wrong length", err);
        if (!validMa28(n, a.idisp, keep, why)) return damaged(kTrace, unit, why, err);
    }
    // With "pivot" the work ends here: a.scaled keeps the value it came with and no closing line
    // is printed.
    if (!all) return;
    // There is no rewind before this search, which fits a file where scaling follows the pivot
    // store. Not finding it is normal and means that the equations were not scaled.
    harray::psfils(unit, "SCAL", buffer, found, err);
    if (kTrace.failed(err)) return;
    a.scaled = found != 0;
    if (a.scaled) {
        const std::span<float> rscal = {h5.rscal.data(), static_cast<std::size_t>(h5.rscal.size())};
        const std::span<float> cscal = {h5.cscal.data(), static_cast<std::size_t>(h5.cscal.size())};
        std::int32_t count = 0, cols = 0;
        if (!ha) {
            harray::r1r1bd(unit, "DSCAL", rscal, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
            // A count other than n would leave some equations with factors from an earlier use of
            // RSCAL, so it is refused; the column factors are held to the same rule.
            if (count != n) return damaged(kTrace, unit, "its row scale factors have the wrong count", err);
            harray::r1r1bd(unit, "DSCAL", cscal, 1, count, kLabel, buffer, err);
            if (kTrace.failed(err)) return;
            if (count != n) return damaged(kTrace, unit, "its column scale factors have the wrong count", err);
        } else {
            harray::getrvn(unit, "RSCL", rscal, 1, count, cols, longName, err);
            if (kTrace.failed(err)) return;
            if (count != n || cols != 1) return damaged(kTrace, unit, "its row scale factors have the wrong count", err);
            harray::getrvn(unit, "CSCL", cscal, 1, count, cols, longName, err);
            if (kTrace.failed(err)) return;
            if (count != n || cols != 1) return damaged(kTrace, unit, "its column scale factors have the wrong count", err);
        }
    }
    // Printed last, so the user sees it only after the factors and any scaling have been read and
    // checked.
    if (!kTrace.print(R"(\n  (Old LU decomposition read.))", err)) return;
    if (a.scaled && !kTrace.print("  (Equations are scaled.)", err)) return;
}

}  // namespace linear
