/*
 * Fills real and integer arrays from a text unit or the terminal, one row, column or vector per
 * request. r7rvtx and r2iatx check the room, pick a layout from order, sizes and unit, then send
 * each run through request to an installed line reader, or to freeReals and freeIntegers, which
 * share the scanner freeRead. Runs are a 1-based first position, a count and a step, so a row of a
 * column-major store is one run. Two results travel side by side: err for a bad call or a failed
 * service, ok for values that could not be read.
 */
#include "harray/textvalues.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "harray/arraytext.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/filenames.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/textutil.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

enum class FreeResult { Read, Unreadable, EndOfFile };

[[nodiscard]] bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// A character that ends a value the way a comma does: the comma, the
// semicolon (a spreadsheet written with SEPARATOR ";" cannot name it in its
// statement, where ";" ends the statement), and the spreadsheet's own
// separator as its statement names it (blank when it names none).
bool isComma(char c, char separator)
{
    // A blank separator stands for none and is not compared: blanks stay plain gaps, which may
    // repeat between two values, while commas may not.
    return c == ',' || c == ';' || (separator != ' ' && c == separator);
}

// The free-form scanner: fills count values, step apart, from first; conv
// turns one field into a value.
template <class T, class Convert>
FreeResult freeRead(int unit, std::span<T> store, std::int64_t first, std::int64_t count, std::int64_t step,
                    char separator, Convert convert)
{
    services::RecordFile* file = services::unitFile(unit);
    // Tested before the file, so a request for no values succeeds even on a unit without one.
    if (count <= 0) return FreeResult::Read;
    if (file == nullptr) return FreeResult::Unreadable;
    std::string line;
    std::int64_t done = 0;
    std::int64_t pos = first;
    bool commaPending = true;   // no value yet: a comma first is an empty field
    // Each pass takes a new line until count is met. commaPending outlives the line, so a comma
    // closing one line and another opening the next still make an empty field.
    while (done < count) {
        services::IoStatus st;
        if (!file->readLine(line, st)) return st.endOfFile() ? FreeResult::EndOfFile : FreeResult::Unreadable;
        std::size_t i = 0;
        const std::size_t n = line.size();
        while (done < count) {
            while (i < n && isSeparator(line[i])) ++i;
            if (i >= n) break;
            if (isComma(line[i], separator)) {
                // With "1,,2" the value 1 is stored, the first comma sets the flag and the second
                // fails here. Values stored before a failure stay in store.
                if (commaPending) return FreeResult::Unreadable;
                commaPending = true;
                ++i;
                continue;
            }
            // line[b] is neither gap nor comma, so the field has at least one character and
            // convert never gets an empty one.
            const std::size_t b = i;
            while (i < n && !isSeparator(line[i]) && !isComma(line[i], separator)) ++i;
            T value{};
            if (!convert(std::string_view(line.data() + b, i - b), value)) return FreeResult::Unreadable;
            // No bounds test here: the callers have run inside() on the whole run.
            store[static_cast<std::size_t>(pos - 1)] = value;
            pos += step;
            ++done;
            commaPending = false;
        }
    }
    return FreeResult::Read;
}

// The report of a free-form read that failed; ok stays 0.
void reportFree(FreeResult r, std::int32_t& ok, ErrMsg& err)
{
    // The report may itself fail to print, so callers look at err after this as well as at ok.
    if (r == FreeResult::Read) {
        ok = 1;
        return;
    }
    ok = 0;
    services::zvto1(r == FreeResult::EndOfFile ? R"(\n  End of file reached unexpectedly while reading %s)"
                                               : R"(\n  There was an error reading %s)",
                    "data from a text file.", 0, err);
}

// Every position first + k * step (k < count) inside 1..size.
[[nodiscard]] bool inside(std::int64_t size, std::int64_t first, std::int64_t count, std::int64_t step)
{
    if (count <= 0) return true;
    std::int64_t span = 0;
    // span is the distance from first to last: first 3, count 4, step 5 gives 3 * 5 = 15 and last
    // 18, so size must be at least 18. A product that overflows counts as outside. A negative step
    // runs downward, hence min and max.
    if (!services::checkedProduct({count - 1, step < 0 ? -step : step}, span)) return false;
    const std::int64_t last = step < 0 ? first - span : first + span;
    return std::min(first, last) >= 1 && std::max(first, last) <= size;
}

}  // namespace

void freeReals(int unit, std::span<float> store, std::int64_t first, std::int64_t count, std::int64_t step,
               char separator, std::int32_t& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"FREERL"};
    if (!inside(static_cast<std::int64_t>(store.size()), first, count, step))
        return kTrace.internal("E-Not enough room in array", err);
    const FreeResult r =
        freeRead<float>(unit, store, first, count, step, separator, [](std::string_view f, float& v) {
        int good = 0;
        // The conversion gets a message of its own, so a malformed number becomes Unreadable and
        // does not set the caller's err.
        services::ErrMsg e;
        services::zvchtr(f, good, v, e);
        return good != 0 && !e.isError();
    });
    reportFree(r, ok, err);
    if (kTrace.failed(err)) return;
}

// Differs from freeReals only in the element type and the conversion; a change to the bounds test
// or the report belongs in both.
void freeIntegers(int unit, std::span<std::int32_t> store, std::int64_t first, std::int64_t count,
                  std::int64_t step, char separator, std::int32_t& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"FREEIN"};
    if (!inside(static_cast<std::int64_t>(store.size()), first, count, step))
        return kTrace.internal("E-Not enough room in array", err);
    const FreeResult r = freeRead<std::int32_t>(unit, store, first, count, step, separator,
                                                [](std::string_view f, std::int32_t& v) {
            int good = 0;
            services::ErrMsg e;
            services::zvctai(f, good, v, e);
            return good != 0 && !e.isError();
        });
    reportFree(r, ok, err);
    if (kTrace.failed(err)) return;
}

namespace {

// One request of the line readers; the store's positions must lie in what
// a 4-byte position can name.
template <class T, class Reader>
[[nodiscard]] bool request(const Reader& reader, int unit, std::span<T> store, std::int64_t first, std::int64_t count,
             std::int64_t step, std::int32_t& ok, ErrMsg& err)
{
    // false means err is set and ok is untouched; true means the reader ran, and ok then tells
    // whether it got the values. Callers have to test both.
    constexpr RoutineTrace kTrace{"TXREQ"};
    if (!reader) {
        kTrace.internal("E-Line reader of numbers not installed", err);
        return false;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // The casts below narrow to 32 bits; without this test a position above 2147483647 would turn
    // into a different one.
    if (static_cast<std::int64_t>(store.size()) > kMax || first > kMax || count > kMax || step > kMax) {
        kTrace.internal("E-Array too large for the line reader", err);
        return false;
    }
    int done = 0;
    reader(unit, "zv", static_cast<std::int32_t>(store.size()), store, static_cast<std::int32_t>(first),
           static_cast<std::int32_t>(count), static_cast<std::int32_t>(step), done, err);
    if (err.isError()) return false;
    ok = done != 0 ? 1 : 0;
    return true;
}

void prompt(std::int32_t ndim, std::span<const std::int32_t> first, std::span<const std::int32_t> counts,
            ErrMsg& err)
{
    std::string text(110, ' ');
    std::int32_t used = 0;
    // zvcpsz writes the description of the wanted part into text and its length into used, so the
    // trailing blanks can be cut off before the sentence is finished.
    zvcpsz(ndim, first, counts, text, used, err);
    if (err.isError()) return;
    services::zvto1(R"(\n%s)", " Please input the " + text.substr(0, static_cast<std::size_t>(used)) + " entries.", 0,
                    err);
}

}  // namespace

void r7rvtx(int unit, std::string_view order, char separator, const Sizes7& rdsz, std::int32_t ndim,
            std::span<float> store, std::int64_t start, std::int32_t& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"R7RVTX"};
    // Covers the early returns. Later each request sets ok itself, so an error after a good row
    // can leave ok at 1: err has to be tested first.
    ok = 0;
    // Clamped because it bounds the index into rdsz; an ndim of 0 is handled as one size.
    const std::int32_t nd = std::clamp(ndim, 1, 7);
    for (std::int32_t k = 0; k < nd; ++k)
        if (rdsz[static_cast<std::size_t>(k)] == 0) {
            ok = 1;
            return;
        }
    // A store of 100 with start 41 has 100 - 41 + 1 = 60 positions left, which 3 x 4 x 5 just
    // fills.
    std::int64_t total = 0;
    if (!services::checkedProduct({rdsz[0], rdsz[1], rdsz[2], rdsz[3], rdsz[4], rdsz[5], rdsz[6]}, total) ||
        start < 1 || total > static_cast<std::int64_t>(store.size()) - start + 1)
        return kTrace.internal("E-Not enough room in array", err);
    const auto& lineReader = services::commandFileServices().zvinra;
    const bool terminal = unit == 0;
    const std::int64_t s1 = rdsz[0];
    const std::int64_t s2 = rdsz[1];

    // One size on a file needs no matrix loop: the s1 values are a single request, and row and
    // column order come to the same thing.
    if (!terminal && ndim <= 1) {
        for (std::size_t k = 1; k < 7; ++k)
            if (rdsz[k] != 1) return kTrace.internal("E-Unexpected RDSZ(2..7)", err);
        if (order == "sso") {
            freeReals(unit, store, start, s1, 1, separator, ok, err);
            if (kTrace.failed(err)) return;
            return;
        }
        if (!request<float>(lineReader, unit, store, start, s1, 1, ok, err)) return kTrace.trace();
        return;
    }
    const bool byColumn = order == "col";
    // Spreadsheet order at the terminal is read as row order by the line reader; the free form is
    // for files.
    const bool byRow = order == "row" || (order == "sso" && terminal);
    const bool freeRows = order == "sso" && !terminal;
    if (!byColumn && !byRow && !freeRows)
        return kTrace.internal("E- Bad value of data format option DFTOPT on file", err);

    const std::int64_t matrices = total / (s1 * s2);
    std::array<std::int32_t, 7> first{1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, 7> counts{1, 1, 1, 1, 1, 1, 1};
    for (std::int64_t m = 0; m < matrices; ++m) {
        // The positions of arguments 3 to 7 of this matrix, argument 3 fastest.
        std::int64_t rest = m;
        // Counts m out over the sizes: with 2 x 3 x 4 x 5, m = 6 gives 6 % 4 + 1 = 3 for argument
        // 3, then 6 / 4 = 1 and 1 % 5 + 1 = 2 for argument 4. Only the prompts use this; store
        // positions come from base.
        for (std::size_t k = 2; k < 7; ++k) {
            first[k] = static_cast<std::int32_t>(rest % rdsz[k]) + 1;
            rest /= rdsz[k];
        }
        const std::int64_t base = start + m * s1 * s2;
        if (byColumn) {
            for (std::int64_t c = 1; c <= s2; ++c) {
                if (terminal) {
                    first[0] = 1;
                    counts[0] = static_cast<std::int32_t>(s1);
                    first[1] = static_cast<std::int32_t>(c);
                    counts[1] = 1;
                    prompt(nd, first, counts, err);
                    if (kTrace.failed(err)) return;
                }
                if (!request<float>(lineReader, unit, store, base + (c - 1) * s1, s1, 1, ok, err))
                    return kTrace.trace();
                if (ok == 0) return;
            }
        } else {
            for (std::int64_t r = 1; r <= s1; ++r) {
                if (freeRows) {
                    // A row is every s1-th position: in a 2 x 3 matrix at base 1, row 2 is
                    // positions 2, 4 and 6. Columns are contiguous and take step 1.
                    freeReals(unit, store, base + r - 1, s2, s1, separator, ok, err);
                    if (kTrace.failed(err)) return;
                } else {
                    if (terminal) {
                        first[0] = static_cast<std::int32_t>(r);
                        counts[0] = 1;
                        first[1] = 1;
                        counts[1] = static_cast<std::int32_t>(s2);
                        prompt(nd, first, counts, err);
                        if (kTrace.failed(err)) return;
                    }
                    if (!request<float>(lineReader, unit, store, base + r - 1, s2, s1, ok, err))
                        return kTrace.trace();
                }
                if (ok == 0) return;
            }
        }
    }
    ok = 1;
}

void r2iatx(int unit, std::int32_t dim1, std::int32_t dim2, std::span<std::int32_t> store, std::int32_t row0,
            std::int32_t col0, std::int32_t nrows, std::int32_t ncols, std::int32_t flnd, std::int32_t flsz1,
            std::int32_t flsz2, std::string_view order, char separator, std::int32_t& ok, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"R2IATX"};
    if (order != "row" && order != "col" && order != "sso") return kTrace.internal("E-Unexpected DFTOPT", err);
    std::int64_t room = 0;
    // The sums are made in 64 bits, as row0 + nrows - 1 can pass the 32-bit limit. Rows are held
    // against dim1 and not just the store, because a row beyond dim1 would land in the next
    // column.
    if (static_cast<std::int64_t>(dim1) < std::int64_t{row0} + nrows - 1 ||
        static_cast<std::int64_t>(dim2) < std::int64_t{col0} + ncols - 1 || row0 < 1 || col0 < 1 ||
        !services::checkedProduct({dim1, dim2}, room) || room > static_cast<std::int64_t>(store.size()))
        return kTrace.internal("E-Not enough room in array", err);
    const auto& lineReader = services::commandFileServices().zvini2;
    const bool terminal = unit == 0;
    const std::int64_t d1 = dim1;
    // With dim1 = 10, row 2 of column 3 is 2 + 2 * 10 = 22. Step 1 moves down a column, step d1
    // along a row.
    auto at = [&](std::int64_t r, std::int64_t c) { return r + (c - 1) * d1; };
    // These helpers return false only for an error in err; a read that merely failed returns true
    // with ok at 0, which is why the loops test ok separately.
    auto lines = [&](std::int64_t first, std::int64_t count, std::int64_t step) {
        if (!request<std::int32_t>(lineReader, unit, store, first, count, step, ok, err)) {
            kTrace.trace();
            return false;
        }
        return true;
    };
    auto freeForm = [&](std::int64_t first, std::int64_t count, std::int64_t step) {
        freeIntegers(unit, store, first, count, step, separator, ok, err);
        return !kTrace.failed(err);
    };
    auto run = [&](std::int64_t first, std::int64_t count, std::int64_t step) {
        return order == "sso" ? freeForm(first, count, step) : lines(first, count, step);
    };

    // On a file this path needs the statement's two sizes to equal the request's. At the terminal
    // there are no file sizes to compare, so both sides above 1 decide.
    const bool matrix = (!terminal && flnd == 2 && flsz1 == nrows && flsz2 == ncols) ||
                        (terminal && nrows > 1 && ncols > 1);
    if (matrix) {
        if (order == "col") {
            for (std::int32_t c = 1; c <= ncols; ++c) {
                if (terminal) {
                    services::zvto2i(R"(\n Please input the %i entries in)", " column %i of this matrix.", nrows, c,
                                     err);
                    if (kTrace.failed(err)) return;
                }
                if (!lines(at(row0, col0 + c - 1), nrows, 1)) return;
                if (ok == 0) return;
            }
            return;
        }
        for (std::int32_t r = 1; r <= nrows; ++r) {
            if (terminal) {
                services::zvto2i(R"(\n Please input the %i entries in)", " row %i of this matrix.", ncols, r, err);
                if (kTrace.failed(err)) return;
            }
            if (!run(at(row0 + r - 1, col0), ncols, d1)) return;
            if (ok == 0) return;
        }
        return;
    }
    if (terminal) {
        services::zvto1(R"(\n Please input the %i integers.)", " ", nrows * ncols, err);
        if (kTrace.failed(err)) return;
        // The last action on this path, and lines has already added its trace, so its result is
        // not needed.
        if (nrows < 2) lines(at(row0, col0), ncols, d1);
        else lines(at(row0, col0), nrows, 1);
        return;
    }
    // One size in the statement serves a column or a row: with flsz1 = 6, a 6 x 1 request is read
    // down the column and a 1 x 6 request along the row.
    if (flnd == 1) {
        if (flsz2 != 1) return kTrace.internal("E-Unexpected FLSZ2", err);
        if (nrows == flsz1) {
            run(at(row0, col0), nrows, 1);
        } else if (ncols == flsz1) {
            run(at(row0, col0), ncols, d1);
        } else {
            return kTrace.internal("E-FLSZ1 problem", err);
        }
        return;
    }
    // A row whose statement has other sizes, such as 6 x 1 for a 1 x 6 request. In column order
    // the six values are one request; otherwise each file row holds one value, and since a request
    // begins on a new line, six requests are made.
    if (nrows == 1) {
        if (order == "col") {
            lines(at(row0, col0), ncols, d1);
            return;
        }
        for (std::int32_t c = 1; c <= ncols; ++c) {
            if (!run(at(row0, col0 + c - 1), 1, 1)) return;
            if (ok == 0) return;
        }
        return;
    }
    // The mirror case, such as 1 x 6 on the file for a 6 x 1 request: column order takes one value
    // per request, the other orders take the whole row at once.
    if (ncols == 1) {
        if (order == "col") {
            for (std::int32_t r = 1; r <= nrows; ++r) {
                if (!lines(at(row0 + r - 1, col0), 1, 1)) return;
                if (ok == 0) return;
            }
        } else {
            run(at(row0, col0), nrows, 1);
        }
    }
    // Both sides above 1 with other sizes on the file: the drivers' size
    // check keeps this from arising, and nothing is read.
}

}  // namespace harray
