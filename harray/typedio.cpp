/*
 * Writes and reads whole arrays of character, integer and real values under headers on a record
 * file, and reports the type and size of stored arrays. A write looks up its record limit, puts
 * out the header with its description, then the data records, then an optional echo. A read finds
 * the header, checks the described type, storage, sizes and the caller's room, and only then
 * places values and compares the counts read. File position carries meaning between calls, so
 * several functions step back over records they have just read. Later functions keep file facts
 * (write type, blank count, time stamp, history) on the same base. Errors travel in err, and the
 * labelled reads leave the last record prefix in the shared tfilpb word.
 */
#include "harray/typedio.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "harray/arraytext.hpp"
#include "harray/core/records.hpp"
#include "harray/headersearch.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realwrite.hpp"
#include "harray/recordgroups.hpp"
#include "services/core/context.hpp"
#include "services/core/platform.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/runcontrol.hpp"
#include "services/sysconst.hpp"
#include "services/units.hpp"

namespace harray {

namespace {

using detail::say;

// True for headers beginning with XX in either case, such as "XXWT", "xxnb" or "XXHS". The length
// test comes first because the two index operations need at least two characters; an empty or
// one-character header gives false.
[[nodiscard]] bool isFileInfo(std::string_view header)
{
    return header.size() >= 2 && services::upperAscii(header[0]) == 'X' && services::upperAscii(header[1]) == 'X';
}

// Echo of a typed read or write, unless the header holds file information
// or the header echo is off.
void echo(std::string_view fmt1, std::string_view fmt2, std::string_view header, std::int32_t a, std::int32_t b,
          ErrMsg& err)
{
    // File-information headers are dropped before the echo setting is even looked up, so writing
    // or reading one can't fail here. For other headers a failed lookup is passed back in err, and
    // the callers then add their own trace line although the data itself has already been
    // transferred.
    if (isFileInfo(header)) return;
    std::string word(5, ' ');
    services::zveha(word, err);
    if (err.isError()) return;
    // Only the words "on" and "local" let the line through; any other setting is silent and is not
    // an error.
    if (!services::equalTrimmed(word, "on") && !services::equalTrimmed(word, "local")) return;
    services::zvto2(fmt1, fmt2, header, {}, a, b, err);
}

// Looks up a named run limit. The writers pass the result on as the record limit of their data
// records, with separate keys for characters ("mmrlch"), integers ("mmrli") and reals ("mmrlr").
// The value is only meaningful when err is clear, so callers test err before using it.
std::int32_t limit(std::string_view key, ErrMsg& err)
{
    return services::zvbnf1(key, err);
}

// The three kinds a caller can ask for, matched in typeIs against the file's type codes "1C", "2I"
// and "2R". Real means "2R" alone: the "RE" and "RL" arrays are real data too, but these readers
// don't take them.
enum class Want { Character, Integer, Real };

// What a reader says when the array at the header is of another type; true
// when the type is the one wanted.
[[nodiscard]] bool typeIs(Want want, const services::RoutineTrace& trace, std::string_view dataType, std::string_view header, bool banner,
            ErrMsg& err, int dataUnit = 0)
{
    std::string_view line;
    std::string message;
    const bool isC = dataType == "1C";
    const bool isI = dataType == "2I";
    const bool isR = dataType == "2R";
    const bool isRE = dataType == "RE" || dataType == "RL";
    // Success leaves before any message is built, so a matching type costs no output and doesn't
    // touch err.
    if ((want == Want::Character && isC) || (want == Want::Integer && isI) || (want == Want::Real && isR)) return true;
    if (want == Want::Character && isI)
        line = R"(\n Expected character data, found integer data)";
    else if (want == Want::Character && (isR || isRE))
        line = R"(\n Expected character data, found real data)";
    else if (want == Want::Integer && isC)
        line = R"(\n Expected integer data, found character data)";
    else if (want == Want::Integer && (isR || isRE))
        line = R"(\n Expected integer data, found real data)";
    else if (want == Want::Real && isC)
        line = R"(\n Expected real data, found character data)";
    else if (want == Want::Real && isI)
        line = R"(\n Expected real data, found integer data)";
    // The line is still empty for a type code outside the known ones, and also for "RE" or "RL"
    // when real data was wanted, since "found real data" would make no sense there. Both get the
    // general message with the code itself appended.
    if (line.empty()) {
        say(R"(\n Unexpected data type)", "  at header '%s'.", header);
        message = std::string("E-Unexpected data type: ") + std::string(dataType);
    } else {
        say(line, "  at header '%s'.", header);
        // The message texts are raw strings, so each starts with a backslash, the letter n and a
        // blank. Dropping those 3 characters turns the printed line into the error text, for
        // example "E-Expected real data, found integer data". A new text must keep the same
        // three-character start.
        message = "E-" + std::string(line.substr(3));
    }
    // A caller that passes its unit gets zvtun called for it between the message and the error;
    // the default of 0 leaves this out. The banner flag then chooses between the two ways of
    // reporting, internal and fail, with the same text.
    if (dataUnit != 0) services::zvtun(dataUnit);
    if (banner)
        trace.internal(message, err);
    else
        trace.fail(message, err);
    return false;
}

// Finds the header and reads its data-type records.
[[nodiscard]] bool findAndDescribe(int unit, const services::RoutineTrace& trace, std::string_view header, std::string& dataType,
                     std::string& storage, std::array<std::int32_t, 7>& sizes, std::int32_t& ndim,
                     std::string& longName, ErrMsg& err)
{
    std::int32_t found = 0;
    ps4bfs(unit, header, found, err);
    if (trace.failed(err)) return false;
    if (found == 0) {
        say(R"(\n There is no header '%s' on the file.)", {}, header);
        trace.fail("E-HEADER NOT FOUND", err);
        return false;
    }
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    // Every size starts at 1, the neutral value for dimensions an array doesn't have.
    sizes.fill(1);
    rdr2hav2(unit, dataType, storage, 7, ndim, sizes, longName, header, 1, 0, v2, extra, err);
    if (trace.failed(err)) return false;
    return true;
}

// Room message of the matrix and vector reads (lines 1 to 3 and 8 shared).
void roomHead(std::string_view header, std::string_view kindText, std::int32_t m, std::int32_t k)
{
    say(R"(\n  ** Unable to read matrix with header '%s'.)", {}, header);
    say(R"(\n Insufficient memory has been allocated to read this\n%s)", {}, kindText);
    say("    (i) the matrix on the file has %i rows", R"(\n        and %i columns, but)", {}, {}, m, k);
}

void roomTail()
{
    say(R"(   (You may be able to do this by increasing one or more\n%s)", {},
        "    parameter values, as declared in the main program.)");
}

// Reads a matrix whose size the caller already knows into a block of a larger one. The parameters
// dr and dc are the declared extents of mat, sr and sc the 1-based corner where the block starts,
// m and k the rows and columns expected. The size on the file must equal m by k exactly; a smaller
// array is refused as well as a larger one.
template <class T>
void getMatrix(const services::RoutineTrace& trace, Want want, int unit, std::string_view header, std::span<T> mat,
               std::int32_t dr, std::int32_t dc, std::int32_t sr, std::int32_t sc, std::int32_t m, std::int32_t k,
               std::string& longName, ErrMsg& err)
{
    services::tstlei(0, m, "E 1 110", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(0, k, "E 1 120", err);
    if (trace.checkFailed(err)) return;
    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    if (!findAndDescribe(unit, trace, header, dataType, storage, sizes, ndim, longName, err)) return;
    if (!typeIs(want, trace, dataType, header, true, err)) return;
    if (storage != "FULL") { trace.internal("E-UNEXPECTED STORAGE METHOD", err); return; }
    const bool isInt = want == Want::Integer;
    if (sizes[0] != m || sizes[1] != k) {
        say(R"(\n  ** Unable to read matrix with header '%s'.)", {}, header);
        say(isInt ? "  The integer matrix on the file has " : "  The real matrix on the file has ",
            R"(\n    %i rows and %i columns.)", {}, {}, sizes[0], sizes[1]);
        say("  This does not match the specified size of", R"(\n    %i rows and %i columns.)", {}, {}, m, k);
        trace.fail("E-SIZES DO NOT MATCH", err);
        return;
    }
    // The last row and column the block would reach, worked out in 64 bits so that a large start
    // can't wrap. With sr = 3 and m = 4 the block takes rows 3 to 6, so dr must be at least 6.
    const std::int64_t needRows = static_cast<std::int64_t>(sr) + m - 1;
    const std::int64_t needCols = static_cast<std::int64_t>(sc) + k - 1;
    if (needRows > dr || needCols > dc) {
        roomHead(header, isInt ? "  integer matrix, because" : "  real matrix, because", m, k);
        say(isInt ? "   (ii) you are attempting to read into an integer matrix in "
                  : "   (ii) you are attempting to read into an real matrix in ",
            R"(\n        memory with %i rows and %i %s)", "columns altogether,", {}, dr, dc);
        say("        starting in row %i and column %i.", {}, {}, {}, sr, sc);
        say(" This can only be remedied by increasing the size of the");
        // The needed extents can exceed what a %i argument holds, so they are capped at the
        // largest 32-bit integer for printing. The comparison above uses the uncapped values.
        say("  matrix in (ii) to at least %i rows and %i columns.", {}, {}, {},
            static_cast<std::int32_t>(std::min(needRows, detail::kMaxInt32)),
            static_cast<std::int32_t>(std::min(needCols, detail::kMaxInt32)));
        roomTail();
        trace.internal("E-INSUFFICIENT MEMORY TO READ DATA", err);
        return;
    }
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    // A matrix without values places none: its records are read against its
    // own sizes, so that storage without elements (a coefficient over an
    // empty set) need not back the caller's declared extents of 1.
    const bool none = m == 0 || k == 0;
    if (none) {
        dr = m;
        dc = k;
        sr = sc = 1;
    }
    // The element type picks the record reader at compile time, so the other branch, whose span
    // type wouldn't match, is never compiled for this T. Both readers hand the record prefix to
    // the shared tfilpb word.
    if constexpr (std::is_same_v<T, float>)
        xr2r2b(unit, dr, dc, mat, sr, sc, rows, cols, "    ", services::zvbas1().tfilpb, err);
    else
        xr2i2b(unit, dr, dc, mat, sr, sc, rows, cols, "    ", services::zvbas1().tfilpb, err);
    if (trace.failed(err)) return;
    // The reader reports the size it met in the data records. It is compared with the size from
    // the description, so an array whose two parts disagree ends in an error and isn't passed on
    // as a good read. By then values may already have been placed in mat.
    services::tsteqi(rows, m, "E 3 510", err);
    if (trace.checkFailed(err)) return;
    services::tsteqi(cols, k, "E 3 520", err);
    if (trace.checkFailed(err)) return;
    echo(isInt ? "  (Integer matrix with %i rows and %i columns" : "  (Real matrix with %i rows and %i columns",
         " read. Header '%s')", header, m, k, err);
    if (err.isError()) trace.trace();
}

// Reads an array of any size into consecutive elements from the 1-based position start, and tells
// the caller the size through m and k. Unlike getMatrix it has no expected size to compare with,
// so the sizes on the file are first tested for being negative and then against the room in arr.
template <class T>
void getVector(const services::RoutineTrace& trace, Want want, bool typeBanner, int unit, std::string_view header,
               std::span<T> arr, std::int32_t start, std::int32_t& m, std::int32_t& k, std::string& longName,
               ErrMsg& err)
{
    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    if (!findAndDescribe(unit, trace, header, dataType, storage, sizes, ndim, longName, err)) return;
    if (!typeIs(want, trace, dataType, header, typeBanner, err)) return;
    if (storage != "FULL") { trace.fail("E-UNEXPECTED STORAGE METHOD", err); return; }
    services::tstlei(0, sizes[0], "E 3 340", err);
    if (trace.checkFailed(err)) return;
    services::tstlei(0, sizes[1], "E 3 350", err);
    if (trace.checkFailed(err)) return;
    const bool isInt = want == Want::Integer;
    // The last element that would be filled, in 64 bits because two 32-bit sizes can multiply past
    // 32 bits. A 3 by 4 array read from position 5 needs 3 * 4 + 5 - 1 = 16 elements. An empty
    // array read from position 1 needs 0, so an empty span is enough.
    const std::int64_t need = static_cast<std::int64_t>(sizes[0]) * sizes[1] + start - 1;
    const std::int64_t decl = std::min<std::int64_t>(static_cast<std::int64_t>(arr.size()), detail::kMaxInt32);
    if (need > decl) {
        roomHead(header, isInt ? "  integer matrix, because" : "  real matrix, because", sizes[0], sizes[1]);
        say(isInt ? "   (ii) you are attempting to read into an integer vector in "
                  : "   (ii) you are attempting to read into a real vector in ",
            R"(\n        memory of total size %i,)", {}, {}, static_cast<std::int32_t>(decl));
        say("        starting in position %i.", {}, {}, {}, start);
        say(" This can only be remedied by increasing the size of the");
        say("  vector in (ii) to at least %i.", {}, {}, {}, static_cast<std::int32_t>(std::min(need, detail::kMaxInt32)));
        roomTail();
        trace.internal("E-INSUFFICIENT MEMORY TO READ DATA", err);
        return;
    }
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    if constexpr (std::is_same_v<T, float>)
        xr2r1b(unit, arr, start, rows, cols, "    ", services::zvbas1().tfilpb, err);
    else
        xr2i1b(unit, arr, start, rows, cols, "    ", services::zvbas1().tfilpb, err);
    if (trace.failed(err)) return;
    services::tsteqi(rows, sizes[0], "E 3 510", err);
    if (trace.checkFailed(err)) return;
    services::tsteqi(cols, sizes[1], "E 3 520", err);
    if (trace.checkFailed(err)) return;
    // The caller's size variables change only once the values are in and the counts agree; on an
    // error before this they keep what they held.
    m = rows;
    k = cols;
    echo(isInt ? "  (Integer matrix with %i rows and %i columns" : "  (Real matrix with %i rows and %i columns",
         " read. Header '%s')", header, m, k, err);
    if (err.isError()) trace.trace();
}

// Common frame of the four integer and real writers. They differ only in the data callback, which
// gets the record limit and writes the values from a vector or from part of a matrix. The callback
// runs before this function returns, which is why the callers' lambdas may capture their arguments
// by reference.
template <class T>
void putMatrix(const services::RoutineTrace& trace, bool isInt, int unit, std::string_view header, std::string_view longName,
               std::int32_t m, std::int32_t k, const std::function<void(std::int32_t, ErrMsg&)>& data, ErrMsg& err)
{
    // The limit is fetched before the header is written, so a failed lookup leaves the file as it
    // was.
    const std::int32_t r = limit(isInt ? "mmrli" : "mmrlr", err);
    if (trace.failed(err)) return;
    std::int32_t version = 0;
    writer2ham(unit, header, isInt ? "2I" : "2R", "FULL", longName, m, k, version, err);
    if (trace.failed(err)) return;
    data(r, err);
    if (trace.failed(err)) return;
    echo(isInt ? "  (Integer matrix with %i rows and %i columns" : "  (Real matrix with %i rows and %i columns",
         " written. Header '%s')", header, m, k, err);
    if (err.isError()) trace.trace();
}

}  // namespace

// Writes n strings of arr from position start, putting writtenLength characters of each on the
// file. The length in memory, stringLength, may be larger but not smaller, and writtenLength must
// be at least 1.
void putcv(int unit, std::string_view header, std::span<const std::string> arr, std::int32_t stringLength,
           std::int32_t start, std::int32_t n, std::int32_t writtenLength, std::string_view longName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PUTCV"};
    const std::int32_t r = limit("mmrlch", err);
    if (kTrace.failed(err)) return;
    services::tstlei(1, writtenLength, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(writtenLength, stringLength, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    // Strings the data records cannot take are refused before the header
    // is written: a header without its data would spoil the file.
    checkStringRecords(arr.size(), stringLength, start, n, writtenLength, r, err);
    if (kTrace.failed(err)) return;
    std::int32_t version = 0;
    writer2ham(unit, header, "1C", "FULL", longName, n, writtenLength, version, err);
    if (kTrace.failed(err)) return;
    xmpwcb(unit, arr, stringLength, start, n, writtenLength, r, "    ", err);
    if (kTrace.failed(err)) return;
    echo("  (%i character strings, each of length %i", " written. Header '%s')", header, n, writtenLength, err);
    if (err.isError()) kTrace.trace();
}

// The values come from a vector: rows by cols elements beginning at the 1-based position start.
void putiv(int unit, std::string_view header, std::span<const std::int32_t> arr, std::int32_t start,
           std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    putMatrix<std::int32_t>(services::RoutineTrace{"PUTIV"}, true, unit, header, longName, rows, cols,
                            [&](std::int32_t r, ErrMsg& e) { xw1i2b(unit, arr, start, rows, cols, r, "    ", e); }, err);
}

void putrv(int unit, std::string_view header, std::span<const float> arr, std::int32_t start, std::int32_t rows,
           std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    putMatrix<float>(services::RoutineTrace{"PUTRV"}, false, unit, header, longName, rows, cols,
                     [&](std::int32_t r, ErrMsg& e) { xw1r2b(unit, arr, start, rows, cols, r, "    ", e); }, err);
}

// Writes a rows by cols block cut from a larger matrix of declRows by declCols, starting at the
// 1-based startRow and startCol. The declared extents tell the record writer how the elements of
// mat are spaced, so they must be those of the storage and not of the block.
void putis(int unit, std::string_view header, std::span<const std::int32_t> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
           std::string_view longName, ErrMsg& err)
{
    putMatrix<std::int32_t>(services::RoutineTrace{"PUTIS"}, true, unit, header, longName, rows, cols,
                            [&](std::int32_t r, ErrMsg& e) {
                                xw2i2b(unit, declRows, declCols, mat, startRow, startCol, rows, cols, r, "    ", e);
                            },
                            err);
}

void putrs(int unit, std::string_view header, std::span<const float> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
           std::string_view longName, ErrMsg& err)
{
    putMatrix<float>(services::RoutineTrace{"PUTRS"}, false, unit, header, longName, rows, cols,
                     [&](std::int32_t r, ErrMsg& e) {
                         xw2r2b(unit, declRows, declCols, mat, startRow, startCol, rows, cols, r, "    ", e);
                     },
                     err);
}

// The block that starts in the top left corner, hence the 1, 1. An error gets a trace line from
// both levels, PUTIS first and then PUTIM.
void putim(int unit, std::string_view header, std::span<const std::int32_t> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    putis(unit, header, mat, declRows, declCols, 1, 1, rows, cols, longName, err);
    if (err.isError()) services::RoutineTrace{"PUTIM"}.trace();
}

void putrm(int unit, std::string_view header, std::span<const float> mat, std::int32_t declRows,
           std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string_view longName, ErrMsg& err)
{
    putrs(unit, header, mat, declRows, declCols, 1, 1, rows, cols, longName, err);
    if (err.isError()) services::RoutineTrace{"PUTRM"}.trace();
}

// Stores one long text as an array of up to 10 strings, cut every sliceLength characters. Trailing
// slices of a longer text are never dropped: a text that needs more than 10 is refused before
// anything is written.
void putcsha(std::string_view text, int unit, std::string_view header, std::string_view longName,
             std::int32_t sliceLength, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"PUTCSHA"};
    constexpr std::int32_t kMaxStrings = 10;
    constexpr std::int32_t kMaxLen = 1024;
    const auto s = static_cast<std::int32_t>(services::sigLen(text));
    // Raised to 1 only so that the division below can't be by zero. The call to putcv gets the
    // caller's own sliceLength, so a value below 1 is still refused there.
    const std::int32_t l = std::max(sliceLength, 1);
    // Rounds up: 25 significant characters in slices of 10 give 24 / 10 + 1 = 3 strings, of 10, 10
    // and 5 characters. An exact fit of 20 gives 19 / 10 + 1 = 2. For a blank text, with s = 0 and
    // slices longer than 1, -1 / l truncates to 0 and one blank string is written.
    const std::int32_t slices = (s - 1) / l + 1;
    if (slices > kMaxStrings) { kTrace.internal("E-LocalMaxNumStrings is too small", err); return; }
    if (sliceLength > kMaxLen && s > kMaxLen) { kTrace.internal("E-LocalMaxLen is too small", err); return; }
    std::vector<std::string> strings(kMaxStrings, services::blanks(kMaxLen));
    for (std::int32_t i = 0; i < slices; ++i) {
        const auto from = static_cast<std::size_t>(i) * static_cast<std::size_t>(l);
        // The last slice ends at the text's significant length and not at a full slice. For s = 25
        // and l = 10 the third slice runs from offset 20 to 25; the rest of that string stays
        // blank.
        const auto to = std::min(static_cast<std::size_t>(i + 1) * static_cast<std::size_t>(l), static_cast<std::size_t>(s));
        services::assign(strings[static_cast<std::size_t>(i)], text.substr(from, to > from ? to - from : 0));
    }
    putcv(unit, header, strings, kMaxLen, 1, slices, sliceLength, longName, err);
    if (err.isError()) kTrace.trace();
}

// Reads character data whose count n and length w the caller already knows. Both must match the
// file exactly. The strings in memory may be longer than w, and arr may have room beyond the n
// strings placed from position start.
void getcvc(int unit, std::string_view header, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t n, std::int32_t w, std::string& longName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"GETCVC"};
    services::tstlei(0, n, "E 1 110", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, w, "E 1 120", err);
    if (kTrace.checkFailed(err)) return;
    const std::string_view unable = R"(\n  ** Unable to read character data with header '%s'.)";
    // With n = 0 no string is placed, so a short string length in memory does no harm and isn't
    // refused.
    if (n > 0 && stringLength < w) {
        say(unable, {}, header);
        say("  The length of the strings to be read is specified as %i%s", {}, " but", {}, w);
        say("   you are attempting to read them into memory as");
        say("    substrings of an array of strings of length %i.", {}, {}, {}, stringLength);
        kTrace.fail("E-LENGTH ERROR IN SUBROUTINE GETCVC", err);
        return;
    }
    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    if (!findAndDescribe(unit, kTrace, header, dataType, storage, sizes, ndim, longName, err)) return;
    if (!typeIs(Want::Character, kTrace, dataType, header, true, err)) return;
    if (storage != "FULL") { kTrace.fail("E-UNEXPECTED STORAGE METHOD", err); return; }
    services::tstlei(0, sizes[0], "E 3 340", err);
    if (kTrace.checkFailed(err)) return;
    services::tstlei(1, sizes[1], "E 3 350", err);
    if (kTrace.checkFailed(err)) return;
    if (sizes[0] != n) {
        say(unable, {}, header);
        say(R"(\n  ** Unexpected number of strings.)");
        say("  Array on file contains %i strings but", R"(\n   number of strings specified is %i.)", {}, {}, sizes[0],
            n);
        kTrace.fail("E-UNEXPECTED NUMBER OF STRINGS", err);
        return;
    }
    if (sizes[1] != w) {
        say(unable, {}, header);
        say("  The strings on the file have length %i but", R"(\n   the length of the strings was specified as %i.)",
            {}, {}, sizes[1], w);
        kTrace.fail("E-UNEXPECTED LENGTH OF STRINGS", err);
        return;
    }
    const std::int64_t decl = std::min<std::int64_t>(static_cast<std::int64_t>(arr.size()), detail::kMaxInt32);
    // The last position to be filled: 5 strings read from position 4 reach 4 + 5 - 1 = 8. The sum
    // is in 64 bits and compared with the span's size before the reader gets to place anything.
    const std::int64_t need = static_cast<std::int64_t>(start) + n - 1;
    if (need > decl) {
        say(unable, {}, header);
        say(R"(\n Insufficient memory has been allocated to read these\n%s)", {}, "  character strings, because");
        say(R"(    (i) there are %i strings on the file but\n%s)", {},
            "   (ii) you are attempting to read them into a character", {}, n);
        say("        vector of total size %i,", R"(\n        starting in position %i.)", {}, {},
            static_cast<std::int32_t>(decl), start);
        say(R"(\n This can only be remedied by increasing the size of the)");
        say("  vector in (ii) to at least %i.", {}, {}, {}, static_cast<std::int32_t>(std::min(need, detail::kMaxInt32)));
        roomTail();
        kTrace.fail("E-INSUFFICIENT MEMORY TO READ DATA", err);
        return;
    }
    std::int32_t got = 0;
    xmrcbd(unit, arr, stringLength, " DIMARR in call to subroutine GETCVC", start, w, got, "    ",
           services::zvbas1().tfilpb, err);
    if (kTrace.failed(err)) return;
    services::tsteqi(got, n, "E 3 510", err);
    if (kTrace.checkFailed(err)) return;
    echo("  (%i character strings, each of length %i", " read. Header '%s')", header, n, w, err);
    if (err.isError()) kTrace.trace();
}

// Reads character data of unknown size in two passes over the header. First fndarr gives the
// sizes, then getcvc searches again and reads with those sizes as the expected ones, so its checks
// on string length and room in arr are the ones that still matter. The results n and w are set
// only after the whole read succeeds.
void getcvn(int unit, std::string_view header, std::span<std::string> arr, std::int32_t stringLength,
            std::int32_t start, std::int32_t& n, std::int32_t& w, std::string& longName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"GETCVN"};
    std::string dataType(2, ' ');
    std::int32_t s1 = 0;
    std::int32_t s2 = 0;
    bool found = false;
    fndarr(unit, header, dataType, s1, s2, longName, found, err);
    if (kTrace.failed(err)) return;
    if (!found) {
        say(R"(\n There is no header '%s' on the file.)", {}, header);
        kTrace.fail("E-HEADER NOT FOUND", err);
        return;
    }
    getcvc(unit, header, arr, stringLength, start, s1, s2, longName, err);
    if (kTrace.failed(err)) return;
    n = s1;
    w = s2;
}

// Reads into a block of a larger matrix at a 1-based corner; rows and cols are what the file must
// hold, not an upper limit. The checks are those of getMatrix.
void getisc(int unit, std::string_view header, std::span<std::int32_t> mat, std::int32_t declRows,
            std::int32_t declCols, std::int32_t startRow, std::int32_t startCol, std::int32_t rows,
            std::int32_t cols, std::string& longName, ErrMsg& err)
{
    getMatrix<std::int32_t>(services::RoutineTrace{"GETISC"}, Want::Integer, unit, header, mat, declRows, declCols, startRow, startCol, rows,
                            cols, longName, err);
}

void getrsc(int unit, std::string_view header, std::span<float> mat, std::int32_t declRows, std::int32_t declCols,
            std::int32_t startRow, std::int32_t startCol, std::int32_t rows, std::int32_t cols,
            std::string& longName, ErrMsg& err)
{
    getMatrix<float>(services::RoutineTrace{"GETRSC"}, Want::Real, unit, header, mat, declRows, declCols, startRow, startCol, rows, cols,
                     longName, err);
}

void getimc(int unit, std::string_view header, std::span<std::int32_t> mat, std::int32_t declRows,
            std::int32_t declCols, std::int32_t rows, std::int32_t cols, std::string& longName, ErrMsg& err)
{
    getisc(unit, header, mat, declRows, declCols, 1, 1, rows, cols, longName, err);
    if (err.isError()) services::RoutineTrace{"GETIMC"}.trace();
}

void getrmc(int unit, std::string_view header, std::span<float> mat, std::int32_t declRows, std::int32_t declCols,
            std::int32_t rows, std::int32_t cols, std::string& longName, ErrMsg& err)
{
    getrsc(unit, header, mat, declRows, declCols, 1, 1, rows, cols, longName, err);
    if (err.isError()) services::RoutineTrace{"GETRMC"}.trace();
}

// The size comes back in rows and cols, so the caller needs only enough room in arr. A wrong type
// is reported through trace.internal here, while getrvn passes false and gets trace.fail.
void getivn(int unit, std::string_view header, std::span<std::int32_t> arr, std::int32_t start, std::int32_t& rows,
            std::int32_t& cols, std::string& longName, ErrMsg& err)
{
    getVector<std::int32_t>(services::RoutineTrace{"GETIVN"}, Want::Integer, true, unit, header, arr, start, rows, cols, longName, err);
}

void getrvn(int unit, std::string_view header, std::span<float> arr, std::int32_t start, std::int32_t& rows,
            std::int32_t& cols, std::string& longName, ErrMsg& err)
{
    getVector<float>(services::RoutineTrace{"GETRVN"}, Want::Real, false, unit, header, arr, start, rows, cols, longName, err);
}

// Reports the kind ("c", "i" or "r"), dimensions and element count of an array without reading its
// values. With search = 0 the file must already stand just past a header record, because the
// description is read from there. With returnToHeader set, it ends back on the header record, so
// that an ordinary read can follow.
void hahmd7(int unit, std::string_view header, std::int32_t search, std::int32_t returnToHeader,
            std::int32_t checkKind, std::string_view expectedKind, std::string& kind, std::int32_t& ndim,
            std::array<std::int32_t, 7>& sizes, std::int32_t& total, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"HAHMD7"};
    if (search != 0) {
        std::int32_t found = 0;
        ps4bfs(unit, header, found, err);
        if (kTrace.failed(err)) return;
        if (found == 0) {
            say(R"(\n There is no header '%s' on the file.)", {}, header);
            kTrace.fail("E-HEADER NOT FOUND", err);
            return;
        }
    }
    std::string dataType(2, ' ');
    std::string storage(4, ' ');
    std::string longName = services::blanks(70);
    std::array<std::int32_t, 7> found{};
    found.fill(1);
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(unit, dataType, storage, 7, ndim, found, longName, search != 0 ? header : " ", 1, 0, v2, extra, err);
    if (kTrace.failed(err)) return;
    // Callers size memory from the sizes and the total, which goes to them
    // as a 4-byte integer: a negative size or a product it cannot hold is
    // refused, never handed on wrapped.
    const auto used = found.begin() + std::clamp(ndim, 0, 7);
    if (std::any_of(found.begin(), used, [](std::int32_t v) { return v < 0; })) {
        say(R"(\n The sizes at header '%t' on the file are negative.)", {}, header);
        return kTrace.fail("E-Negative size on file", err);
    }
    // Real is the starting assumption and is replaced for "1C" and "2I" only, so "2R", "RE" and
    // "RL" all come out as "r".
    kind = "r";
    if (dataType == "1C") {
        kind = "c";
        if (ndim != 2) { kTrace.internal("E-Expect NSUM=2 for character data", err); return; }
        // For character data the total is the number of strings, not of characters: 20 strings of
        // length 12 give sizes 20 and 12 and a total of 20. Entries of sizes past the second are
        // left as the caller had them.
        sizes[0] = found[0];
        sizes[1] = found[1];
        total = found[0];
    } else {
        if (dataType == "2I") kind = "i";
        // Dimensions past ndim are set to 1 so that the product counts the real ones alone. A 3 by
        // 4 array gives 3, 4, 1, 1, 1, 1, 1 and a total of 12; a size of 0 gives a total of 0.
        for (int k = 0; k < 7; ++k)
            sizes[static_cast<std::size_t>(k)] = k < ndim ? found[static_cast<std::size_t>(k)] : 1;
        std::int64_t product = 0;
        if (!detail::sizeProduct(sizes, product)) return kTrace.fail("E-Array size exceeds the largest integer", err);
        total = static_cast<std::int32_t>(product);
    }
    if (returnToHeader != 0) {
        // Steps back over the header record and the one record after it, plus the further
        // description records that exist when v2 is 1. If recordsAfterHeaderLessOne is 3, that
        // makes 5 records. The count must follow what rdr2hav2 read, or later reads start in the
        // wrong place.
        zvbsp(unit, 2 + (v2 == 1 ? extra.recordsAfterHeaderLessOne : 0), err);
        if (kTrace.failed(err)) return;
    }
    // The kind is compared after the step back, so with returnToHeader set a mismatch still leaves
    // the file on the header record.
    if (checkKind != 0) {
        std::int32_t equal = 0;
        zvcdt(expectedKind, kind, equal, err);
        if (kTrace.failed(err)) return;
        if (equal == 0) kTrace.fail("E-Unexpected data type", err);
    }
}

void hahmd1(int unit, std::string_view header, std::int32_t& total, ErrMsg& err)
{
    std::string kind(1, ' ');
    std::int32_t ndim = 0;
    std::array<std::int32_t, 7> sizes{};
    hahmd7(unit, header, 1, 1, 0, "?", kind, ndim, sizes, total, err);
    if (err.isError()) services::RoutineTrace{"HAHMD1"}.trace();
}

// Takes the array whose header record has just been read, and steps back onto that header
// afterwards. Calling it from any other position would take some other record for the description.
void hahmd0(int unit, std::int32_t& total, ErrMsg& err)
{
    std::string kind(1, ' ');
    std::int32_t ndim = 0;
    std::array<std::int32_t, 7> sizes{};
    hahmd7(unit, " ", 0, 1, 0, "?", kind, ndim, sizes, total, err);
    if (err.isError()) services::RoutineTrace{"HAHMD0"}.trace();
}

// Finds a header and gets its element count by whichever of the two file styles writeType names.
// The file ends in different places: "ha" goes back onto the header, while "4b" reads on through
// rhmd1, which doesn't return to the start.
void rhmdv2(int unit, std::string_view writeType, std::string_view header, std::int32_t required,
            std::int32_t& found, std::int32_t& total, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"RHMDV2"};
    found = 0;
    ps4bfs(unit, header, found, err);
    if (kTrace.failed(err)) return;
    if (found == 1) {
        if (writeType == "ha") {
            hahmd0(unit, total, err);
        } else if (writeType == "4b") {
            rhmd1(unit, 1, total, err);
        } else {
            kTrace.unexpected("ReadStyle:", writeType, err);
            return;
        }
        if (err.isError()) kTrace.trace();
        return;
    }
    // A missing header gives a total of -1. When required is 0 that is no error, so the caller has
    // to look at found or at the -1 before using the total as a size.
    total = -1;
    if (required == 0) return;
    say(R"(Header "%t" not found.)", {}, header);
    kTrace.internal("E-Header not found", err);
}

// Works out the file's write type first. Since zvflwt rewinds the file, the position held before
// this call is lost and the search for the header begins at the start of the file. On an error
// from either step the header is also named on the terminal.
void rhmd1h(int unit, std::string_view header, std::int32_t& total, ErrMsg& err)
{
    std::string writeType(2, ' ');
    std::int32_t found = 0;
    zvflwt("rd", unit, writeType, err);
    if (!err.isError()) rhmdv2(unit, writeType, header, 1, found, total, err);
    if (err.isError()) {
        std::string line = " Header is ";
        line += header;
        (void)services::terminalWrite(line);
        services::RoutineTrace{"RHMD1H"}.trace();
    }
}

// Takes the element count from the first data record of an array. That record holds an optional
// 4-character prefix, then two integers, the second being the count. They are read in that order,
// so a wrong labelled flag would shift both integers by four bytes.
void rhmd1v2(int unit, std::int32_t labelled, std::int32_t returnToStart, std::int32_t& total, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"RHMD1V2"};
    detail::RecIn rec;
    int code = 0;
    const detail::ReadStatus st = detail::readRec(unit, rec, code);
    if (st != detail::ReadStatus::Ok) {
        detail::reportRead(unit, st, code, err);
        kTrace.report(err);
        return;
    }
    if (labelled != 0) services::zvbas1().tfilpb = rec.text(4);
    const std::int32_t left = rec.i32();
    const std::int32_t n = rec.i32();
    // Short records are detected after both integers are taken, and total is assigned only past
    // this test, so a truncated record doesn't reach the caller as a size.
    if (rec.isShort()) {
        services::zvrerr(unit, services::kShortRecord, err);
        kTrace.report(err);
        return;
    }
    total = n;
    // Going back one record puts the file where this call found it. This choice wins over the skip
    // below, which isn't reached.
    if (returnToStart != 0) {
        zvbsp(unit, 1, err);
        if (err.isError()) kTrace.trace();
        return;
    }
    // With left at 1 the record just read is the only one and the file already stands past it.
    // From 2 upward there are more to pass over, and the same labelled flag picks the skipping
    // routine that matches the records' layout.
    if (left >= 2) {
        if (labelled != 0)
            skarb(unit, 1, "    ", services::zvbas1().tfilpb, err);
        else
            skar(unit, 1, err);
        if (err.isError()) kTrace.trace();
    }
}

void rhmd1(int unit, std::int32_t labelled, std::int32_t& total, ErrMsg& err)
{
    rhmd1v2(unit, labelled, 0, total, err);
    if (err.isError()) services::RoutineTrace{"RHMD1"}.trace();
}

// Asks whether the header can be used for data of the given type. A header that isn't on the file
// also gives true, so a caller that needs the array must test for its presence itself. False comes
// with err set. After a found array, the file stands past the description and not at the header.
bool dataArrayIs(int unit, std::string_view header, std::string_view dataType, const services::RoutineTrace& trace,
                 ErrMsg& err)
{
    std::int32_t found = 0;
    ps4bfs(unit, header, found, err);
    if (trace.failed(err)) return false;
    if (found == 0) return true;
    std::string onFile(2, ' ');
    std::string storage(4, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    std::string longName(70, ' ');
    HAExtraInfo extra;
    rdr2hav2(unit, onFile, storage, 7, ndim, sizes, longName, header, 1, 0, v2, extra, err);
    if (trace.failed(err)) return false;
    const Want want = dataType == "1C" ? Want::Character : dataType == "2I" ? Want::Integer : Want::Real;
    if (!typeIs(want, trace, onFile, header, false, err, unit)) return false;
    // Only the first ndim sizes describe the array, so only those are tested; the clamp keeps the
    // range inside the seven entries whatever ndim the file gives.
    const auto used = sizes.begin() + std::clamp<std::int32_t>(ndim, 0, 7);
    if (std::any_of(sizes.begin(), used, [](std::int32_t n) { return n < 0; })) {
        detail::negativeSizes(trace, unit, header, err);
        return false;
    }
    return true;
}

// Looks for a header and reports type and sizes, with absence as an ordinary result (found =
// false, no error). Only fully stored "1C", "2I" and "2R" arrays are accepted; an "RE" or sparse
// array is an error, not a miss.
void fndarr(int unit, std::string_view header, std::string& dataType, std::int32_t& size1, std::int32_t& size2,
            std::string& longName, bool& found, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"FNDARR"};
    if (services::isBlank(header)) { kTrace.fail("E-HEADER CANNOT BE ALL BLANKS", err); return; }
    std::int32_t f = 0;
    ps4bfs(unit, header, f, err);
    if (kTrace.failed(err)) return;
    found = false;
    if (f == 0) return;
    std::string dt(2, ' ');
    std::string storage(4, ' ');
    std::array<std::int32_t, 7> sizes{};
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    HAExtraInfo extra;
    rdr2hav2(unit, dt, storage, 7, ndim, sizes, longName, header, header.size() >= 40 ? 1 : 0, 0, v2, extra, err);
    if (kTrace.failed(err)) return;
    if (dt != "1C" && dt != "2I" && dt != "2R") { kTrace.fail("E-UNEXPECTED DATA TYPE", err); return; }
    if (storage != "FULL") { kTrace.fail("E-UNEXPECTED STORAGE METHOD", err); return; }
    // A size of 0 is allowed for numbers, meaning an empty matrix, and for the count of strings.
    // The length of strings must be at least 1, so a "1C" array of 0 by 12 passes and one of 12 by
    // 0 doesn't.
    if (sizes[0] < 0 || sizes[1] < (dt == "1C" ? 1 : 0)) {
        kTrace.fail("E-UNEXPECTED SIZE OF DATA", err);
        return;
    }
    // Steps back over the description only, one record fewer than hahmd7, so the file is left just
    // after the header record. The description can then be read again from there.
    zvbsp(unit, (v2 == 1 ? extra.recordsAfterHeaderLessOne : 0) + 1, err);
    if (kTrace.failed(err)) return;
    // Type, sizes and found are handed over together after the last step that can fail. The long
    // name is the exception, as rdr2hav2 fills the caller's string directly.
    services::assign(dataType, dt);
    size1 = sizes[0];
    size2 = sizes[1];
    found = true;
}

namespace {

constexpr std::string_view kWriteTypeName = "How this file is written - ha or 4b";
constexpr std::string_view kBlanksName = "How many blanks before each non-header record on this file";

[[nodiscard]] bool knownWriteType(std::string_view type) { return type == "ha" || type == "4b"; }

}  // namespace

// Writes ("wr") or finds out ("rd") how the file is written, kept as one 2-character string at
// header XXWT. Reading starts and ends with a rewind, so a caller in the middle of a file loses
// its place. A file without the mark counts as "4b".
void zvflwt(std::string_view action, int unit, std::string& writeType, ErrMsg& err)
{
    constexpr std::string_view kName = "ZVFLWT";
    constexpr services::RoutineTrace kTrace{kName};
    if (action != "rd" && action != "wr")
        return kTrace.unexpected("ACTION:", action, err);
    if (action == "wr") {
        std::string type = services::padded(writeType, 2);
        const std::vector<std::string> value{type};
        putcv(unit, "XXWT", value, 2, 1, 1, 2, services::padded(kWriteTypeName, 70), err);
        if (kTrace.failed(err)) return;
        // Written before the check: the reader's own check names the value.
        if (!knownWriteType(type)) return kTrace.unexpected("WriteType:", type, err);
        return;
    }
    services::zvrew(unit, err);
    if (kTrace.failed(err)) return;
    std::string type = "4b";
    int named = 0;
    bool marked = false;
    std::array<std::byte, 4> first{};
    // Looks through no more than the first six records with a nonblank prefix, which are the
    // headers. The mark is seen as the sixth header but not as the seventh, where the file would
    // be taken as "4b". Running into the end of the file is no error and keeps the same default.
    while (named < 6) {
        int code = 0;
        const detail::ReadStatus st = detail::readPrefix(unit, first, code);
        if (st == detail::ReadStatus::EndOfFile) break;
        if (st == detail::ReadStatus::Error) {
            services::zvrerr(unit, code, err);
            kTrace.report(err);
            return;
        }
        std::string four(4, ' ');
        for (std::size_t k = 0; k < 4; ++k) four[k] = static_cast<char>(first[k]);
        services::zvbas1().tfilpb = four;
        // Data records have a blank prefix and don't count towards the six, so a large array early
        // in the file doesn't use up the search.
        if (services::isBlank(four)) continue;
        ++named;
        if (four == "XXWT") {
            marked = true;
            break;
        }
    }
    if (marked) {
        std::vector<std::string> value(1, std::string(2, ' '));
        std::string longName = services::blanks(70);
        getcvc(unit, "XXWT", value, 2, 1, 1, 2, longName, err);
        if (kTrace.failed(err)) return;
        type = value[0];
    }
    if (!knownWriteType(type)) return kTrace.unexpected("WriteType:", type, err);
    services::assign(writeType, type);
    services::zvrew(unit, err);
    if (err.isError()) kTrace.trace();
}

// Writes or reads the number of blanks ahead of each non-header record, held as a 1 by 1 integer
// matrix at XXNB. A file without that header gives 4, the same width as the blank prefix used
// elsewhere here. On an error, blanks keeps the caller's value.
void zvflnb(std::string_view action, int unit, std::int32_t& blanks, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVFLNB"};
    const std::string longName = services::padded(kBlanksName, 70);
    if (action == "wr") {
        const std::array<std::int32_t, 1> value{blanks};
        putiv(unit, "XXNB", value, 1, 1, 1, longName, err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (action != "rd") return kTrace.unexpected("ACTION:", action, err);
    std::string label(4, ' ');
    std::int32_t found = 0;
    psfils(unit, "XXNB", label, found, err);
    if (kTrace.failed(err)) return;
    if (found == 0) {
        blanks = 4;
        return;
    }
    // Back onto the header record, so the reader finds it without a wrap.
    zvbsp(unit, 1, err);
    if (kTrace.failed(err)) return;
    std::array<std::int32_t, 1> value{4};
    std::string readName = services::blanks(70);
    getimc(unit, "XXNB", value, 1, 1, 1, 1, readName, err);
    if (kTrace.failed(err)) return;
    blanks = value[0];
}

// Puts a time stamp of exactly 40 characters on a file. An unformatted file gets it as a
// one-string character array with the long name; a formatted file gets two text lines, the header
// and then the stamp, and longName is not used.
void wrtmdt(int unit, std::string_view fileKind, std::string_view stamp, std::string_view header,
            std::string_view longName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WRTMDT"};
    if (stamp.size() != 40) return kTrace.internal("E-Unexpected TMDATE length", err);
    if (fileKind == "unformatted") {
        const std::vector<std::string> value{std::string(stamp)};
        putcv(unit, header, value, 40, 1, 1, 40, longName, err);
        if (kTrace.failed(err)) return;
        return;
    }
    if (fileKind != "formatted") return kTrace.internal("E-Unexpected FILTYP", err);
    services::RecordFile* file = services::unitFile(unit);
    for (std::string_view line : {header, stamp}) {
        services::IoStatus st;
        // A unit without a file is caught before the write and reported as not connected; st.code
        // has a meaning only when a write was tried.
        if (file == nullptr || !file->writeLine(line, st)) {
            services::zvwerr(unit, file == nullptr ? services::kNotConnected : st.code, err);
            kTrace.report(err);
            return;
        }
    }
}

void rdtmdt(int unit, std::string_view fileKind, std::string_view header, bool& found, std::string& stamp,
            std::string& longName, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"RDTMDT"};
    if (stamp.size() != 40) return kTrace.internal("E-Unexpected TMDATE length", err);
    found = false;
    services::assign(stamp, "??");
    services::assign(longName, "?");
    if (fileKind == "unformatted") {
        std::string label(4, ' ');
        std::int32_t present = 0;
        psfils(unit, header, label, present, err);
        if (kTrace.failed(err)) return;
        if (present == 0) return;
        // The search leaves the file after the header record; going back one lets getcvc find that
        // same header at once.
        zvbsp(unit, 1, err);
        if (kTrace.failed(err)) return;
        std::vector<std::string> value{std::string(40, ' ')};
        std::string name = services::blanks(70);
        getcvc(unit, header, value, 40, 1, 1, 40, name, err);
        if (kTrace.failed(err)) return;
        stamp = services::padded(value[0], 40);
        services::assign(longName, name);
        found = true;
        return;
    }
    if (fileKind != "formatted") return kTrace.internal("E-Unexpected FILTYP", err);
    services::zvrew(unit, err);
    if (kTrace.failed(err)) return;
    if (header.size() >= 80) return kTrace.internal("E-TEMPLN too short", err);
    services::RecordFile* file = services::unitFile(unit);
    std::string line;
    services::IoStatus st;
    for (;;) {
        if (file == nullptr || !file->readLine(line, st)) {
            // The end of the file during the search means there is no stamp, which is a normal
            // result. The same end right after the header line, further down, is an error, because
            // the stamp line has to follow.
            if (file != nullptr && st.endOfFile()) return;
            services::zvrerr(unit, file == nullptr ? services::kNotConnected : st.code, err);
            kTrace.report(err);
            return;
        }
        if (services::equalTrimmed(services::padded(line, 80), header)) break;
    }
    // The loop is left only after a successful read, so file can't be null here and needs no
    // second test.
    if (!file->readLine(line, st)) {
        if (st.endOfFile())
            services::zveofe(unit, err);
        else
            services::zvrerr(unit, st.code, err);
        kTrace.report(err);
        return;
    }
    found = true;
    stamp = services::padded(line, 40);
}

// Writes count history lines, each exactly 60 characters, as one character array at XXHS. The
// length test stops at the end of lines even if count is larger, and it runs before putcv, so one
// line of the wrong length keeps the whole array off the file.
void wrhist(int unit, std::int32_t declared, std::span<const std::string> lines, std::int32_t count, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"WRHIST"};
    for (std::int32_t k = 0; k < count && static_cast<std::size_t>(k) < lines.size(); ++k)
        if (lines[static_cast<std::size_t>(k)].size() != 60)
            return kTrace.fail("E-UNEXPECTED LENGTH OF HISTORY RECORDS", err);
    // The strings offered to putcv are limited to the declared number as well as to those present:
    // 10 lines with 6 declared pass on 6. A negative declared becomes 0 before the cast, as it
    // would otherwise turn into a huge unsigned number. The count goes on unchanged and is checked
    // against this extent in putcv.
    const auto held = std::min(lines.size(), static_cast<std::size_t>(std::max(declared, 0)));
    putcv(unit, "XXHS", lines.first(held), 60, 1, count, 60,
          services::padded("HISTORY OF THIS HEADER ARRAY FILE", 70), err);
    if (kTrace.failed(err)) return;
}

}  // namespace harray
