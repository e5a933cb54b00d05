/*
 * Writes and reads numeric matrices and string lists as runs of labelled records, each carrying a
 * countdown of the records left. xw1 and xw2 check the caller's sizes and give writeMatrix a
 * function that finds a column; xr1 and xr2 give readMatrix one function that places an element
 * and another that checks for room. The numeric entry points at the end just choose the element
 * type and the routine name for messages. Matrices are stored column by column and positions count
 * from 1. The bounds tests come before the array accesses they protect, and a failed one ends the
 * routine through err.
 */
#include "harray/matrixrecords.hpp"

#include <algorithm>
#include <functional>

#include "harray/core/records.hpp"
#include "harray/splitrecords.hpp"
#include "services/arrayutil.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"

namespace harray {

using detail::ReadStatus;
using detail::RecIn;
using detail::RecOut;

namespace {

// Sizes above the largest 32-bit integer are cut to it, so any position accepted against the
// result fits the 4-byte fields and parameters used here.
std::int64_t declared(std::size_t n)
{
    return std::min<std::int64_t>(static_cast<std::int64_t>(n), detail::kMaxInt32);
}

// A declared matrix must be backed by enough values; anything else is a
// caller's mistake that would reach outside its storage.
[[nodiscard]] bool matrixFits(const services::RoutineTrace& trace, std::int32_t dr, std::int32_t dc, std::size_t have, ErrMsg& err)
{
    // The product is formed under a limit, so large sizes cannot wrap round and appear to fit. A 3
    // by 4 matrix needs 12 values: 12 or more pass and 11 are refused.
    std::int64_t p = 0;
    if (services::checkedProduct({dr, dc}, p, static_cast<std::int64_t>(std::min<std::size_t>(have, INT64_MAX))))
        return true;
    trace.internal("E-Matrix smaller than its declared sizes", err);
    return false;
}

template <class T>
void putValues(RecOut& rec, const T* v, std::size_t n)
{
    if constexpr (std::is_same_v<T, float>)
        rec.f32s(v, n);
    else
        rec.i32s(v, n);
}

// Writes an M x K matrix whose column j (1-based) starts at column(j).
template <class T>
void writeMatrix(const services::RoutineTrace& trace, int unit, std::int32_t m, std::int32_t k,
                 const std::function<const T*(std::int64_t)>& column, std::int64_t perRecord,
                 std::string_view label, ErrMsg& err)
{
    RecOut rec;
    auto head = [&](std::int64_t left, std::int64_t r1, std::int64_t r2, std::int64_t c1, std::int64_t c2) {
        rec.clear();
        // readMatrix takes these fields in this same order (label, records left, rows, columns,
        // row range, column range), so the two must change together.
        rec.text(label).i32(static_cast<std::int32_t>(left)).i32(m).i32(k);
        rec.i32(static_cast<std::int32_t>(r1)).i32(static_cast<std::int32_t>(r2));
        rec.i32(static_cast<std::int32_t>(c1)).i32(static_cast<std::int32_t>(c2));
    };
    // An empty matrix still gets one record, made of the header alone, so that the reader learns
    // its sizes. With m = 0 and k = 5 the row range is 1 to 0. Leaving here also keeps m = 0 away
    // from the division below.
    if (m == 0 || k == 0) {
        head(1, 1, m, 1, k);
        if (!detail::writeRec(unit, rec, err)) trace.trace();
        return;
    }
    if (perRecord >= m) {
        // Whole columns fit, so q of them share a record. With m = 10, k = 7 and perRecord = 35, q
        // is 3 and left starts at 6 / 3 + 1 = 3, for columns 1-3, 4-6 and 7. The count cannot
        // exceed k, so it needs no 32-bit test.
        const std::int64_t q = perRecord / m;
        std::int64_t left = (static_cast<std::int64_t>(k) - 1) / q + 1;
        for (std::int64_t c1 = 1; c1 <= k; c1 += q) {
            const std::int64_t c2 = std::min<std::int64_t>(c1 + q - 1, k);
            head(left, 1, m, c1, c2);
            for (std::int64_t j = c1; j <= c2; ++j) putValues(rec, column(j), static_cast<std::size_t>(m));
            if (!detail::writeRec(unit, rec, err)) { trace.trace(); return; }
            --left;
        }
        // The countdown was worked out before the loop, so anything but 0 here means the announced
        // counts did not match the records written.
        services::tsteqi(left, 0, "E 4 210", err);
        if (err.isError()) trace.report(err);
        return;
    }
    // A column is longer than a record, so columns are split and no record holds parts of two.
    // With m = 25, k = 2 and perRecord = 10 there are 3 blocks per column (rows 1-10, 11-20,
    // 21-25) and left starts at 6.
    const std::int64_t blocks = (static_cast<std::int64_t>(m) - 1) / perRecord + 1;
    std::int64_t left = blocks * k;
    // The records-left field is a 4-byte integer: refuse a count it cannot hold.
    services::tstlei(left, detail::kMaxInt32, "E 4 310", err);
    if (trace.checkFailed(err)) return;
    for (std::int64_t j = 1; j <= k; ++j) {
        const T* col = column(j);
        for (std::int64_t r1 = 1; r1 <= m; r1 += perRecord) {
            const std::int64_t r2 = std::min<std::int64_t>(r1 + perRecord - 1, m);
            head(left, r1, r2, j, j);
            putValues(rec, col + (r1 - 1), static_cast<std::size_t>(r2 - r1 + 1));
            if (!detail::writeRec(unit, rec, err)) { trace.trace(); return; }
            --left;
        }
    }
    services::tsteqi(left, 0, "E 4 310", err);
    if (err.isError()) trace.report(err);
}

template <class T>
void xw1(const services::RoutineTrace& trace, int unit, std::span<const T> arr, std::int32_t start, std::int32_t m,
         std::int32_t k, std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    // The signs are tested first because the end position below is meaningful only for sizes that
    // are not negative.
    services::tstlei(0, m, "E 1 120", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(0, k, "E 1 130", err);
    if (trace.checkFailed(err)) return;
    // An empty matrix takes no values from arr, so its start is not examined.
    if (m > 0 && k > 0) {
        services::tstlei(1, start, "E 1 110", err);
        if (trace.checkFailed(err)) return;
        // The last position used: start 5 with 3 rows and 4 columns ends at 16. The product is
        // formed in 64 bits, where two 32-bit sizes cannot overflow.
        services::tstlei(static_cast<std::int64_t>(start) + static_cast<std::int64_t>(m) * k - 1,
                         declared(arr.size()), "E 1 140", err);
        if (trace.checkFailed(err)) return;
    }
    // The number of values one record may carry. It must be at least 1, or the loops of
    // writeMatrix would not advance.
    const std::int64_t p = static_cast<std::int64_t>(recordLimit) - 9;
    services::tstlei(1, p, "E 1 150", err);
    if (trace.checkFailed(err)) return;
    const T* base = arr.data() + (start - 1);
    // Columns lie back to back, m values apart. writeMatrix does not ask for a column when the
    // matrix is empty.
    writeMatrix<T>(trace, unit, m, k, [&](std::int64_t j) { return base + (j - 1) * m; }, p, label, err);
}

template <class T>
void xw2(const services::RoutineTrace& trace, int unit, std::int32_t dr, std::int32_t dc, std::span<const T> mat,
         std::int32_t sr, std::int32_t sc, std::int32_t m, std::int32_t k, std::int32_t recordLimit,
         std::string_view label, ErrMsg& err)
{
    // A matrix without values (a coefficient over an empty set) takes none
    // from the caller's storage, which then need not back its declared
    // extents of 1.
    if (m > 0 && k > 0 && !matrixFits(trace, dr, dc, mat.size(), err)) return;
    services::tstlei(0, m, "E 1 150", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(0, k, "E 1 160", err);
    if (trace.checkFailed(err)) return;
    // Rows and columns are tested separately, so a matrix with no rows still has its column range
    // checked.
    if (m > 0) {
        services::tstlei(1, sr, "E 1 110", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(sr, dr, "E 1 130", err);
        if (trace.checkFailed(err)) return;
        // The last row written must lie in the declared matrix: start row 2 with 3 rows needs at
        // least 4 declared rows.
        services::tstlei(static_cast<std::int64_t>(sr) + m - 1, dr, "E 1 170", err);
        if (trace.checkFailed(err)) return;
    }
    if (k > 0) {
        services::tstlei(1, sc, "E 1 120", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(sc, dc, "E 1 140", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(static_cast<std::int64_t>(sc) + k - 1, dc, "E 1 180", err);
        if (trace.checkFailed(err)) return;
    }
    const std::int64_t p = static_cast<std::int64_t>(recordLimit) - 9;
    services::tstlei(1, p, "E 1 190", err);
    if (trace.checkFailed(err)) return;
    writeMatrix<T>(trace, unit, m, k,
                   [&](std::int64_t j) {
                       // Columns are dr apart, not m, because the block is cut from a larger
                       // matrix. With dr = 4, sr = 3 and sc = 2, column 1 starts at (2 + 1 - 2) *
                       // 4 + 2 = 6, the zero-based place of row 3, column 2.
                       return mat.data() + (static_cast<std::int64_t>(sc) + j - 2) * dr + (sr - 1);
                   },
                   p, label, err);
}

// Where element (i, j) of the matrix on file goes, or -1 when it has no
// place in the caller's array.
using Placer = std::function<std::int64_t(std::int64_t i, std::int64_t j, std::int64_t m)>;

// Reads records until the countdown reaches its end. In each one the header is checked against the
// record's length, the label and the first header before a value is stored, so values from records
// already accepted stay in out when a later one fails.
template <class T>
void readMatrix(const services::RoutineTrace& trace, int unit, std::span<T> out, const Placer& place,
                const std::function<void(std::int32_t, std::int32_t)>& roomCheck, std::int32_t& rows,
                std::int32_t& cols, std::string_view label, std::string& buffer, ErrMsg& err)
{
    RecIn rec;
    std::int32_t firstM = 0;
    std::int32_t firstK = 0;
    std::int32_t previousLeft = 0;
    std::int64_t count = 0;
    for (bool first = true;; first = false) {
        if (!detail::readRecord(trace, unit, rec, detail::ReadReport::Stop, err)) return;
        // The buffer's own length decides how many label bytes are taken, which is why xr1 and xr2
        // first demand that it equal the label's. It keeps the label found on file, also when that
        // is the wrong one.
        buffer = rec.text(buffer.size());
        const std::int32_t left = rec.i32();
        const std::int32_t m = rec.i32();
        const std::int32_t k = rec.i32();
        const std::int32_t r1 = rec.i32();
        const std::int32_t r2 = rec.i32();
        const std::int32_t c1 = rec.i32();
        const std::int32_t c2 = rec.i32();
        // Computed in 64 bits because the range comes from the file and could overflow 32. The
        // range 1 to 0 of an empty matrix gives 0.
        const std::int64_t nr = std::max<std::int64_t>(static_cast<std::int64_t>(r2) - r1 + 1, 0);
        const std::int64_t nc = std::max<std::int64_t>(static_cast<std::int64_t>(c2) - c1 + 1, 0);
        // Rows and columns come from the file: the block must fit in the
        // record before anything is multiplied out or placed.
        // An empty block (no rows or no columns) holds no values.
        std::int64_t values = 0;
        if (rec.isShort() || (nr > 0 && nc > 0 &&
                              !services::checkedProduct({nr, nc}, values, static_cast<std::int64_t>(rec.left() / 4)))) {
            detail::readFailed(trace, unit, ReadStatus::Error, services::kShortRecord, detail::ReadReport::Stop, err);
            return;
        }
        services::tsteqc(buffer, label, "E 2 205", err);
        if (trace.checkFailed(err)) return;
        // The first record may start the countdown anywhere; after it the value must drop by one
        // per record, as in 3, 2, 1. A missing or repeated record is caught here.
        if (!first) {
            services::tsteqi(left, static_cast<std::int64_t>(previousLeft) - 1, "E 2 210", err);
            if (trace.checkFailed(err)) return;
        }
        services::tstlei(1, r1, "E 2 220", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(1, c1, "E 2 230", err);
        if (trace.checkFailed(err)) return;
        // An empty matrix is written with the range 1 to 0, so the order of the range is tested
        // only when there are rows. Columns follow the same rule.
        if (m > 0) {
            services::tstlei(r1, r2, "E 2 240", err);
            if (trace.checkFailed(err)) return;
        }
        if (k > 0) {
            services::tstlei(c1, c2, "E 2 250", err);
            if (trace.checkFailed(err)) return;
        }
        // Together with the lower bound of 1 this keeps the block inside the matrix, which the
        // placing functions rely on.
        services::tstlei(r2, m, "E 2 260", err);
        if (trace.checkFailed(err)) return;
        services::tstlei(c2, k, "E 2 270", err);
        if (trace.checkFailed(err)) return;
        // The sizes are handed to the caller before the room check, so they are known even when
        // the matrix does not fit. One check is enough, since later records must repeat the same
        // sizes.
        if (first) {
            firstM = m;
            firstK = k;
            rows = m;
            cols = k;
            roomCheck(m, k);
            if (trace.checkFailed(err)) return;
        }
        services::tsteqi(m, firstM, "E 3 330", err);
        if (trace.checkFailed(err)) return;
        services::tsteqi(k, firstK, "E 3 340", err);
        if (trace.checkFailed(err)) return;
        // Only a block that passed every check above is placed: its rows
        // and columns lie inside the matrix and the matrix inside the room.
        for (std::int64_t j = c1; j < c1 + nc; ++j) {
            for (std::int64_t i = r1; i < r1 + nr; ++i) {
                T v;
                if constexpr (std::is_same_v<T, float>)
                    v = rec.f32();
                else
                    v = rec.i32();
                const std::int64_t at = place(i, j, m);
                // The value has been taken from the record even if it has no place; otherwise the
                // values after it would shift by one.
                if (at >= 0) out[static_cast<std::size_t>(at)] = v;
            }
        }
        count += values;
        previousLeft = left;
        // The last record carries 1. The values of all blocks must then add up to rows times
        // columns, which catches a countdown that ended before the matrix was complete.
        if (left <= 1) {
            services::tsteqi(count, static_cast<std::int64_t>(firstM) * firstK, "E 4 360", err);
            if (err.isError()) trace.report(err);
            return;
        }
    }
}

template <class T>
void xr1(const services::RoutineTrace& trace, int unit, std::span<T> arr, std::int32_t start, std::int32_t& rows,
         std::int32_t& cols, std::string_view label, std::string& buffer, ErrMsg& err)
{
    services::tstlei(1, start, "E 1 110", err);
    if (trace.checkFailed(err)) return;
    // readMatrix takes as many label bytes as the buffer is long, so a different length would
    // misplace all the fields after it.
    services::tsteqi(static_cast<std::int64_t>(label.size()), static_cast<std::int64_t>(buffer.size()), "E 1 150",
                     err);
    if (trace.checkFailed(err)) return;
    const std::int64_t decl = declared(arr.size());
    const Placer place = [&](std::int64_t i, std::int64_t j, std::int64_t m) -> std::int64_t {
        if (i < 1 || j < 1 || (m > 0 && i > m)) return -1;
        // Columns are packed using the row count from the file. With start 5, m = 3 and element
        // (2, 2) the position is 5 + 3 + 2 - 1 = 9, returned as the zero-based index 8.
        const std::int64_t pos = start + (j - 1) * m + i - 1;
        return pos >= 1 && pos <= decl ? pos - 1 : -1;
    };
    // Reports through err, which readMatrix tests right after the call. With m = 3, k = 4 and
    // start 5 the last position is 16.
    const auto room = [&](std::int32_t m, std::int32_t k) {
        services::tstlei(static_cast<std::int64_t>(m) * k + start - 1, decl, "E 3 310", err);
    };
    readMatrix<T>(trace, unit, arr, place, room, rows, cols, label, buffer, err);
}

template <class T>
void xr2(const services::RoutineTrace& trace, int unit, std::int32_t dr, std::int32_t dc, std::span<T> mat, std::int32_t sr,
         std::int32_t sc, std::int32_t& rows, std::int32_t& cols, std::string_view label, std::string& buffer,
         ErrMsg& err)
{
    // Unlike xw2, this is demanded for an empty matrix too, because the sizes on file are not yet
    // known.
    if (!matrixFits(trace, dr, dc, mat.size(), err)) return;
    services::tstlei(1, sr, "E 1 110", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(1, sc, "E 1 120", err);
    if (trace.checkFailed(err)) return;
    services::tsteqi(static_cast<std::int64_t>(label.size()), static_cast<std::int64_t>(buffer.size()), "E 1 150",
                     err);
    if (trace.checkFailed(err)) return;
    // The row count from the file is ignored, since columns are dr apart in the caller's matrix.
    // With dr = 4, sr = 3 and sc = 2, element (1, 1) goes to row 3, column 2, index 1 * 4 + 2 = 6.
    const Placer place = [&](std::int64_t i, std::int64_t j, std::int64_t) -> std::int64_t {
        const std::int64_t r = sr + i - 1;
        const std::int64_t c = sc + j - 1;
        if (i < 1 || j < 1 || r > dr || c > dc) return -1;
        return (c - 1) * dr + (r - 1);
    };
    const auto room = [&](std::int32_t m, std::int32_t k) {
        services::tstlei(static_cast<std::int64_t>(sr) + m - 1, dr, "E 3 310", err);
        // Leaves at once so that the row error is not followed by a second test on the same err.
        if (err.isError()) return;
        services::tstlei(static_cast<std::int64_t>(sc) + k - 1, dc, "E 3 320", err);
    };
    readMatrix<T>(trace, unit, mat, place, room, rows, cols, label, buffer, err);
}

}  // namespace

// The tests xmpwcb makes before its first record, set apart so they can run without writing.
// Messages carry the XMPWCB name either way.
void checkStringRecords(std::size_t arraySize, std::int32_t stringLength, std::int32_t start, std::int32_t n,
                        std::int32_t writtenLength, std::int32_t recordLimit, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"XMPWCB"};
    const std::int64_t decl = declared(arraySize);
    services::tstlei(1, start, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    // Applies with n = 0 as well, so an array without entries is refused.
    services::tstlei(start, decl, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(0, n, "E 1 130", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(static_cast<std::int64_t>(start) + n - 1, decl, "E 1 140", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, writtenLength, "E 1 142", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(writtenLength, stringLength, "E 1 145", err);
    if (kTrace.checkFailed(err)) return;
    // The strings per record are reckoned from the full stringLength although writtenLength may be
    // smaller. A limit of 100 and strings of 12 give 96 / 12 = 8.
    const std::int64_t p = (static_cast<std::int64_t>(recordLimit) - 4) / std::max(stringLength, 1);
    services::tstlei(1, p, "E 1 150", err);
    if (err.isError()) kTrace.report(err);
}

void xmpwcb(int unit, std::span<const std::string> arr, std::int32_t stringLength, std::int32_t start,
            std::int32_t n, std::int32_t writtenLength, std::int32_t recordLimit, std::string_view label,
            ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"XMPWCB"};
    checkStringRecords(arr.size(), stringLength, start, n, writtenLength, recordLimit, err);
    if (err.isError()) return;
    // The same formula as in checkStringRecords, which has made sure the result is at least 1; the
    // two must stay alike.
    const std::int64_t p = (static_cast<std::int64_t>(recordLimit) - 4) / std::max(stringLength, 1);

    // For 20 strings at 8 per record this gives 19 / 8 + 1 = 3 records, holding 8, 8 and 4.
    std::int64_t left = (static_cast<std::int64_t>(n) - 1) / p + 1;
    std::int64_t remaining = n;
    std::int64_t pos = start;
    RecOut rec;
    // The test stands at the end so that n = 0 still writes one record, with a header and no
    // strings.
    do {
        const std::int64_t m = std::min(p, std::max<std::int64_t>(remaining, 0));
        rec.clear();
        // The total n is repeated in each record, next to the number of strings that record holds.
        rec.text(label).i32(static_cast<std::int32_t>(left)).i32(n).i32(static_cast<std::int32_t>(m));
        for (std::int64_t k = 0; k < m; ++k)
            rec.text(arr[static_cast<std::size_t>(pos - 1 + k)], static_cast<std::size_t>(writtenLength));
        if (!detail::writeRec(unit, rec, err)) { kTrace.trace(); return; }
        --left;
        remaining -= m;
        pos += m;
    } while (remaining > 0);
    services::tsteqi(left, 0, "E 4 210", err);
    if (err.isError()) kTrace.report(err);
}

void xmrcbd(int unit, std::span<std::string> arr, std::int32_t stringLength, std::string_view paramName,
            std::int32_t start, std::int32_t lengthToRead, std::int32_t& n, std::string_view label,
            std::string& buffer, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"XMRCBD"};
    const std::int64_t decl = declared(arr.size());
    services::tstlei(1, start, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tsteqi(static_cast<std::int64_t>(label.size()), static_cast<std::int64_t>(buffer.size()), "E 1 130",
                     err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, lengthToRead, "E 1 140", err);
    if (kTrace.checkFailed(err)) return;
    // Entries shorter than the text on file would lose characters, so this is refused before
    // anything is read. An array without entries has no such width to respect.
    if (decl > 0 && stringLength < lengthToRead) {
        detail::say(R"(\n  **STOP because of attempt to read)");
        detail::say(R"(  more characters from unit %i)", {}, {}, {}, unit);
        detail::say(R"(   than there is room for in the receiving)");
        detail::say(R"(    character variables.)");
        detail::say(R"(    LENTOREAD = %i)", {}, {}, {}, lengthToRead);
        detail::say(R"(    LEN(ARR(1)) = %i)", {}, {}, {}, stringLength);
        kTrace.fail("E-ATTEMPT TO READ TOO MANY CHARACTERS", err);
        return;
    }
    const auto w = static_cast<std::size_t>(lengthToRead);
    // The record loop itself is in readSplitRecords; this routine supplies the label, the element
    // size and the callbacks for room and storing.
    detail::SplitRecords how;
    how.label = label;
    how.labelRead = &buffer;
    how.elementBytes = w;
    how.style = detail::ReadReport::Stop;
    how.placeBeforeChecks = true;
    // n is set before the capacity is tested, so the caller learns the length of the list even
    // when it does not fit.
    how.room = [&](std::int64_t total, ErrMsg& e) {
        n = static_cast<std::int32_t>(total);
        return detail::parameterRoom(kTrace, start, total, decl, paramName, e);
    };
    how.start = start;
    how.capacity = decl;
    how.take = [&](RecIn& rec, std::int64_t pos, std::int64_t fit, std::int64_t) {
        for (std::int64_t k = 0; k < fit; ++k) {
            std::string& s = arr[static_cast<std::size_t>(pos - 1 + k)];
            // An entry shorter than the stated length is first filled up with blanks; a longer one
            // keeps its size.
            if (s.size() < static_cast<std::size_t>(std::max(stringLength, 0)))
                s.resize(static_cast<std::size_t>(stringLength), ' ');
            const std::string piece = rec.text(w);
            // Just the first w characters are replaced, so whatever stood after them stays.
            // argumentPass hands in blank entries and therefore gets blank-padded names.
            s.replace(0, std::min(w, s.size()), piece, 0, std::min(w, s.size()));
        }
    };
    std::int64_t total = 0;
    // The callbacks refer to locals and parameters of this call, so how must not outlive it. total
    // is not needed afterwards, since the room callback has already set n.
    detail::readSplitRecords(kTrace, unit, how, total, err);
}

// Writes integers packed from position start. The header has no field for the element type, so a
// file must be read back with the reader of the same type.
void xw1i2b(int unit, std::span<const std::int32_t> arr, std::int32_t start, std::int32_t rows,
            std::int32_t cols, std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    xw1<std::int32_t>(services::RoutineTrace{"XW1I2B"}, unit, arr, start, rows, cols, recordLimit, label, err);
}

void xw1r2b(int unit, std::span<const float> arr, std::int32_t start, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    xw1<float>(services::RoutineTrace{"XW1R2B"}, unit, arr, start, rows, cols, recordLimit, label, err);
}

// declRows is the distance between columns in mat, while rows and cols give the block to write.
void xw2i2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<const std::int32_t> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    xw2<std::int32_t>(services::RoutineTrace{"XW2I2B"}, unit, declRows, declCols, mat, startRow, startCol, rows, cols, recordLimit, label,
                      err);
}

void xw2r2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<const float> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::int32_t recordLimit, std::string_view label, ErrMsg& err)
{
    xw2<float>(services::RoutineTrace{"XW2R2B"}, unit, declRows, declCols, mat, startRow, startCol, rows, cols, recordLimit, label, err);
}

// rows and cols are results, taken from the first record that passes its header checks; a failure
// before that leaves them unchanged.
void xr2i1b(int unit, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err)
{
    xr1<std::int32_t>(services::RoutineTrace{"XR2I1B"}, unit, arr, start, rows, cols, label, buffer, err);
}

void xr2r1b(int unit, std::span<float> arr, std::int32_t start, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err)
{
    xr1<float>(services::RoutineTrace{"XR2R1B"}, unit, arr, start, rows, cols, label, buffer, err);
}

// mat must hold declRows times declCols values even if the block on file is smaller. Elements
// outside the block keep their values.
void xr2i2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<std::int32_t> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err)
{
    xr2<std::int32_t>(services::RoutineTrace{"XR2I2B"}, unit, declRows, declCols, mat, startRow, startCol, rows, cols, label, buffer, err);
}

void xr2r2b(int unit, std::int32_t declRows, std::int32_t declCols, std::span<float> mat,
            std::int32_t startRow, std::int32_t startCol, std::int32_t& rows, std::int32_t& cols,
            std::string_view label, std::string& buffer, ErrMsg& err)
{
    xr2<float>(services::RoutineTrace{"XR2R2B"}, unit, declRows, declCols, mat, startRow, startCol, rows, cols, label, buffer, err);
}

}  // namespace harray
