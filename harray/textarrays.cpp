/*
 * Moves one array between memory and a text unit, together with the statement that gives its size.
 * Reals and integers follow the same path: arguments are checked, txphmd settles the effective
 * shape and reads or writes the statement, and then the values move. Reals of storage 'a' pass
 * through a packed vector, in which one matrix of the first two effective dimensions follows
 * another; integers are handled in place through a start position and a stride. For real writes a
 * WriteState carries the shape, the sets and the current positions to the layout writers, which
 * set the positions anew for each matrix.
 */
#include "harray/textarrays.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "harray/textheader.hpp"
#include "harray/textvalues.hpp"
#include "harray/textwrite.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/numtext.hpp"
#include "services/output.hpp"
#include "services/recfile.hpp"
#include "services/textutil.hpp"
#include "services/units.hpp"

namespace harray {
namespace {

using services::RoutineTrace;

// False means that err now holds an error, so callers stop at once. The text goes in as an
// argument of "%t", not as the format, so a percent sign or backslash in it is not taken as an
// edit code.
[[nodiscard]] bool printLine(int unit, std::string_view text, ErrMsg& err)
{
    services::zvtog("u", unit, "%t", R"(\x)", R"(\x)", text, " ", " ", 0, 0, 0.0f, 0.0f, err);
    return !err.isError();
}

// Turns a 1-based dimension number into an index. A k of 0 would wrap round to a huge index, which
// is why callers test a mapped dimension for being at least 1 before they use it here.
std::size_t ix(std::int32_t k) { return static_cast<std::size_t>(k - 1); }

// True when the elements of the set have names that can be printed. The order of the tests
// matters: tables may be null, and set 0 means no set, so both are ruled out before the state of
// the set is looked up.
[[nodiscard]] bool namesKnown(const ElementInfo& info, std::int32_t set)
{
    return info.haveInfo != 0 && info.tables != nullptr && set >= 1 && info.tables->stelst(set) == 'k';
}

// The common state of one write: effective shape, positions and sets.
struct WriteState {
    // Filled by txphmd. Its dimmap leads from an effective dimension back to the data dimension by
    // which pos and sets are indexed.
    TextArrayShape shape;
    Sizes7 pos{};     // P(d) of the data's dimensions
    Sizes7 sets{};    // set of each data dimension
    char componentSep = ',';
};

// The line "This array is shown as M matrices" and the matrix count.
[[nodiscard]] bool matricesLine(int unit, const TextArrayShape& shape, ErrMsg& err)
{
    // The first two effective dimensions form a matrix and the rest count them: sizes 4 x 5 x 3 x
    // 2 give 3 * 2 = 6 matrices, each of size 4 by 5.
    std::int64_t m = 1;
    for (std::int32_t k = 3; k <= shape.ndim; ++k) m *= shape.newSizes[ix(k)];
    std::string text(40, ' ');
    std::int32_t used = 0;
    zvcxsz(2, shape.newSizes, text, used, err);
    if (err.isError()) return false;
    const std::string line = " ! (This array is shown as " + std::to_string(m) + " matrices - each of size " +
                             text.substr(0, static_cast<std::size_t>(used)) + ".)";
    // The line is cut to 128 characters at most.
    return printLine(unit, line.substr(0, std::min<std::size_t>(line.size(), 128)), err);
}

// Positions of the looped dimensions for matrix m (effective dimensions 3 up).
void setMatrixPositions(const TextArrayShape& s, const Sizes7& start, std::int64_t m, Sizes7& pos)
{
    // Splits the 0-based matrix number like a number with mixed bases, dimension 3 varying
    // fastest. With sizes 3 and 2 for dimensions 3 and 4, m = 4 gives 4 % 3 = 1 and then 1 % 2 =
    // 1, the second position in both. A size of 0 would divide by zero; the callers loop over the
    // product of these sizes, so they do not get here with one.
    std::int64_t rest = m;
    for (std::int32_t k = 3; k <= s.ndim; ++k) {
        const std::int32_t d = s.dimmap[ix(k)];
        const std::int64_t c = rest % s.newSizes[ix(k)];
        rest /= s.newSizes[ix(k)];
        // The position counts from the start of the data dimension, so it is the element number in
        // the declared array. An effective dimension that maps to no data dimension is passed
        // over.
        if (d >= 1) pos[ix(d)] = start[ix(d)] + static_cast<std::int32_t>(c);
    }
}

// Goes from the effective dimension through dimmap to the data dimension; 0, for no set, comes
// back when nothing is mapped.
std::int32_t setOf(const WriteState& w, std::int32_t k)
{
    const std::int32_t d = w.shape.dimmap[ix(k)];
    return d >= 1 ? w.sets[ix(d)] : 0;
}

// The matrix header of the matrix whose positions are in w.pos.
[[nodiscard]] bool matrixHeader(std::int32_t doHead, int unit, std::int32_t ndims, const ElementInfo& info, WriteState& w,
                  std::string& csexp, std::int32_t& length, ErrMsg& err)
{
    // The two free dimensions are given as data dimensions, since the sets and positions are held
    // by data dimension. Both must be mapped, so the callers come here only when the effective
    // shape has at least two dimensions.
    const std::array<std::int32_t, 2> free{w.shape.dimmap[0], w.shape.dimmap[1]};
    const std::array<std::int32_t, 2> freeSizes{w.shape.newSizes[0], w.shape.newSizes[1]};
    // txsmhd overwrites the entries of the free dimensions in the array it is given. It gets a
    // copy so that w.pos stays right for the labels and the next matrix.
    Sizes7 elts = w.pos;
    static const services::FArray<std::string> kNoNames;
    static const services::FArray<char> kNoStates;
    static const services::FArray<std::int32_t> kNoPositions;
    // Empty tables take the place of missing ones, because txsmhd takes its tables by reference
    // and cannot be given a null pointer.
    const SetNameTables none{kNoNames, kNoStates, kNoPositions, kNoNames};
    txsmhd(doHead, unit, std::max(ndims, 2), info.haveInfo, info.name, w.componentSep, w.sets, elts, free, freeSizes,
           info.tables != nullptr ? *info.tables : none, csexp, length, err);
    return !err.isError();
}

// The report of a failed spreadsheet write; done is cleared by the caller.
void reportWriteFailure(int unit, const services::IoStatus& st, ErrMsg& err)
{
    // The report goes out in steps, the unit and then the status code, and stops as soon as one
    // message fails so that its error is kept.
    services::zvto1(R"(\n  ** ERROR during write to unit number %i.)", " ", unit, err);
    if (err.isError()) return;
    services::zvto1(R"(\n     (IOSTAT value is %i.) \n%s\n)", " ", st.code, err);
    if (err.isError()) return;
    services::zvtun(unit);
    services::zvtios(st.code);
}

// Spreadsheet layouts of reals: values from vector(base + 1 ...) of one
// matrix after another.
[[nodiscard]] bool writeSpreadsheet(int unit, const RealTextTransfer& t, WriteState& w, bool labelled, std::int32_t& done,
                      ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RWR7TX"};
    const TextArrayShape& s = w.shape;
    const std::int64_t s1 = s.newSizes[0];
    const std::int64_t s2 = s.ndim >= 2 ? s.newSizes[1] : 1;
    const std::int32_t rowSet = setOf(w, 1);
    const std::int32_t colSet = s.ndim >= 2 ? setOf(w, 2) : 0;
    bool rowLabels = labelled;
    if (labelled && s.ndim <= 1 && s1 <= 1) rowLabels = namesKnown(t.info, rowSet);
    // n is how many values go on one line; without a line width a whole row does. A column takes
    // 16 characters, as in the label line: 12 for the name, 3 blanks and the separator. A width of
    // 132 gives (132 - 52) / 16 = 5 values beside row labels and (132 - 1) / 16 = 8 without them.
    std::int64_t n = s2;
    if (t.lineWidth > 0) n = rowLabels ? (t.lineWidth - 52) / 16 : (t.lineWidth - 1) / 16;
    // A narrow width gives 0 or less here. The loops below step by n, so without this floor of 1
    // they would not move forward.
    n = std::max<std::int64_t>(n, 1);
    const char sep = t.separator;
    services::RecordFile* file = services::unitFile(unit);
    const services::RealEdit general{services::RealForm::G, 15, 8, 2, 1};
    std::string field;
    std::string line;
    // Writes the line built so far. On failure it clears done after the report but need not leave
    // an error in err, so rwr7tx has to tell this quiet failure from one that must be traced. A
    // unit with no file is reported with its own status code.
    auto write = [&]() {
        services::IoStatus st;
        if (file == nullptr || !file->writeLine(line, st)) {
            if (file == nullptr) st.code = services::kNotConnected;
            reportWriteFailure(unit, st, err);
            done = 0;
            return false;
        }
        return true;
    };
    std::int64_t matrices = 1;
    for (std::int32_t k = 3; k <= s.ndim; ++k) matrices *= s.newSizes[ix(k)];
    // Counts the values that lie before the current matrix in the vector, so it is 0-based while
    // vectorStart is 1-based.
    std::int64_t base = t.vectorStart - 1;
    for (std::int64_t m = 0; m < matrices; ++m) {
        setMatrixPositions(s, t.start, m, w.pos);
        std::string csexp(128, ' ');
        std::int32_t csLength = 0;
        const bool header = labelled && s.ndim > 1;
        // With two dimensions the comment line is left out, there being one matrix, but csexp is
        // still built because it fills the corner of the column label line.
        if (header && !matrixHeader(s.ndim > 2 ? 1 : 0, unit, t.ndims, t.info, w, csexp, csLength, err))
            {
            kTrace.trace();
            return false;
        }
        // A one-dimensional array has column set 0, so it gets no line of column labels.
        if (labelled && namesKnown(t.info, colSet)) {
            // When a row is too long for one line, the label lines for all its pieces come first,
            // before the values. Ten columns with n = 4 give label lines for columns 1-4, 5-8 and
            // 9-10.
            for (std::int64_t c0 = 1; c0 <= s2; c0 += n) {
                line.assign(1, ' ');
                if (rowLabels) {
                    if (header && csLength > 0) {
                        std::string_view cs(csexp.data(), static_cast<std::size_t>(csLength));
                        // A long matrix name is cut to 47 characters and marked with two dots and
                        // a blank, which makes 50 in all.
                        if (cs.size() > 50) line += std::string(cs.substr(0, 47)) + ".. ";
                        else line += cs;
                    } else {
                        line.append(12, ' ');
                    }
                    line += sep;
                }
                for (std::int64_t c = c0; c < c0 + n && c <= s2; ++c) {
                    // elad gives the table position of the set's first element, so column c is at
                    // elad + c - 1. The column number can serve as the element number because
                    // rwr7tx insists on start 1 for a dimension without a fixed element.
                    line += services::padded(
                        t.info.tables->stel(t.info.tables->elad(colSet) + static_cast<std::int32_t>(c) - 1), 12);
                    line += "   ";
                    line += sep;
                }
                if (!write()) return false;
            }
        }
        for (std::int64_t i1 = 1; i1 <= s1; ++i1) {
            for (std::int64_t c0 = 1; c0 <= s2; c0 += n) {
                line.assign(1, ' ');
                if (rowLabels) {
                    // The label stands on the first line of a row. Continuation lines carry 12
                    // blanks in its place and still get the separator, so values stay in their
                    // columns.
                    if (c0 == 1) {
                        if (namesKnown(t.info, rowSet))
                            line += services::padded(
                                t.info.tables->stel(t.info.tables->elad(rowSet) + static_cast<std::int32_t>(i1) - 1),
                                12);
                        else
                            line += services::padded("#" + std::to_string(i1), 12);
                    } else {
                        line.append(12, ' ');
                    }
                    line += sep;
                }
                // The vector is column-major, so moving one column on skips s1 values. With base 0
                // and s1 = 3, row 2 of column 3 is at index 0 + 2 + 2 * 3 - 1 = 7. The last value
                // on a line is followed by a separator too.
                for (std::int64_t c = c0; c < c0 + n && c <= s2; ++c) {
                    (void)services::editReal(t.vector[static_cast<std::size_t>(base + i1 + (c - 1) * s1 - 1)], general,
                                       field);
                    line += field;
                    line += sep;
                }
                if (!write()) return false;
            }
        }
        if (!printLine(unit, " ", err)) {
            kTrace.trace();
            return false;
        }
        // Moves past one whole matrix, in step with m.
        base += s1 * s2;
    }
    return true;
}

// The "row" and "col" layouts of reals.
[[nodiscard]] bool writeRowsOrColumns(int unit, const RealTextTransfer& t, WriteState& w, bool labelledRuns, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RWR7TX"};
    const TextArrayShape& s = w.shape;
    const std::int64_t s1 = s.newSizes[0];
    const std::int64_t s2 = s.ndim >= 2 ? s.newSizes[1] : 1;
    // A plain vector counts as one column even under "row". By rows it would come out as s1 runs
    // of one value; with keepOnes set it is left that way.
    const bool byColumn = t.layout == "col" || (t.layout == "row" && s.ndim == 1 && t.keepOnes == 0);
    std::int64_t matrices = 1;
    for (std::int32_t k = 3; k <= s.ndim; ++k) matrices *= s.newSizes[ix(k)];
    const std::int32_t d1 = s.dimmap[0];
    const std::int32_t d2 = s.ndim >= 2 ? s.dimmap[1] : 0;
    // One set of labels serves all the runs; the loop below changes the parts that differ from run
    // to run.
    RunLabels labels;
    labels.labelled = labelledRuns ? 1 : 0;
    labels.names = t.info.haveInfo;
    labels.tables = t.info.tables;
    // This base is 1-based, the position of the current matrix's first value, because zvoare is
    // given positions and not indexes.
    std::int64_t base = t.vectorStart;
    for (std::int64_t m = 0; m < matrices; ++m) {
        setMatrixPositions(s, t.start, m, w.pos);
        if (s.ndim > 1) {
            std::string csexp(128, ' ');
            std::int32_t csLength = 0;
            if (!matrixHeader(1, unit, t.ndims, t.info, w, csexp, csLength, err)) {
            kTrace.trace();
            return false;
        }
        }
        // A run is one column or one row, and outer is the number of runs in a matrix.
        const std::int64_t outer = byColumn ? s2 : s1;
        for (std::int64_t i = 1; i <= outer; ++i) {
            // Set for the first run of each matrix and cleared for the others.
            labels.always = i == 1 ? 1 : 0;
            const std::int32_t rowDim = byColumn ? d2 : d1;
            const std::int32_t colDim = byColumn ? d1 : d2;
            // The tags tell which matrix dimension the run stands for and which one varies along
            // it. A vector has no second dimension, hence the blank.
            labels.rowTag = byColumn ? '2' : '1';
            labels.colTag = s.ndim >= 2 ? (byColumn ? '1' : '2') : ' ';
            labels.rowSet = rowDim >= 1 ? w.sets[ix(rowDim)] : 0;
            // The element that the run stands for, counted from the start in the declared array:
            // start 3 and run 2 give element 4.
            labels.rowElement = rowDim >= 1 ? t.start[ix(rowDim)] + static_cast<std::int32_t>(i) - 1 : 0;
            // A dimension of extent 1 may stand for one fixed element of its set, which the start
            // does not show. With element 4 fixed and start 1, the label must be 4 and not 1.
            if (rowDim >= 1 && w.pos[ix(rowDim)] != 0 && ((byColumn ? s2 : s1) == 1))
                labels.rowElement = w.pos[ix(rowDim)];
            labels.colSet = colDim >= 1 ? w.sets[ix(colDim)] : 0;
            // A column is contiguous, so its stride is 1; a row steps over whole columns, so its
            // stride is s1. With base 1, s1 = 3 and s2 = 4, row 2 takes positions 2, 5, 8 and 11.
            if (byColumn)
                zvoare("u", unit, t.vector, base + (i - 1) * s1, s1, 1, labels, err);
            else
                zvoare("u", unit, t.vector, base + i - 1, s2, s1, labels, err);
            if (kTrace.failed(err)) return false;
        }
        if (!printLine(unit, " ", err)) {
            kTrace.trace();
            return false;
        }
        base += s1 * s2;
    }
    return true;
}

// The "too small" report of the vector or the array; done is cleared.
void tooSmall(bool vector, std::string_view setting, std::int64_t declared, std::int64_t needed, ErrMsg& err)
{
    if (vector) {
        services::zvto2(R"(\n \%\% The vector array in subroutine '%s' is not large )",
                        R"(\n  enough to complete this read/write.)", "RWR7TX", " ", 0, 0, err);
        if (err.isError()) return;
        services::zvto2(R"(\n For this to succeed, the value of the parameter '%s' %s)", R"(\x)", setting,
                        "would need to", 0, 0, err);
        if (err.isError()) return;
        // The message takes 32-bit integers, so larger counts are shown as the greatest such value
        // rather than wrapping round.
        services::zvtog("t", 0, "  be increased from its present value of %i %s %i.", R"(\x)", R"(\x)", "to at least",
                        " ", " ", static_cast<std::int32_t>(std::min<std::int64_t>(declared, INT32_MAX)),
                        static_cast<std::int32_t>(std::min<std::int64_t>(needed, INT32_MAX)), 0.0f, 0.0f, err);
        if (err.isError()) return;
    } else {
        services::zvto2(R"(\n \%\% The array in subroutine '%s' is not large )",
                        R"(\n  enough to complete this read/write.)", "RWR7TX", " ", 0, 0, err);
        if (err.isError()) return;
        services::zvto2(R"(\n For this to succeed, at least one of its %s)", R"(\x)",
                        "dimensions would need to be increased.", " ", 0, 0, err);
        if (err.isError()) return;
    }
    services::zvto("    [Is the amount of data on the file as expected?]", err);
}

// Offset (0-based) in a column-major array of extents dims of the element
// start + index (index 0-based in each dimension).
std::int64_t offsetOf(const Sizes7& dims, const Sizes7& start, const std::array<std::int64_t, 7>& index)
{
    // Works from the last dimension down, multiplying by each extent in turn. For extents 3 x 4
    // and start (2, 3) with index 0, dimension 2 gives 2 and dimension 1 gives 2 * 3 + 1 = 7,
    // which is (2 - 1) + (3 - 1) * 3.
    std::int64_t off = 0;
    for (int k = 6; k >= 0; --k) off = off * dims[static_cast<std::size_t>(k)] + (start[static_cast<std::size_t>(k)] - 1 + index[static_cast<std::size_t>(k)]);
    return off;
}

// Copies between the part of the array (from start over sizes) and the
// vector from vectorStart, the first dimension varying fastest.
void copyPart(RealTextTransfer& t, bool toVector)
{
    // The body runs before the end test, so at least one run is copied. The caller must therefore
    // rule out an empty array and check that both sides have room.
    std::array<std::int64_t, 7> index{};
    std::int64_t v = t.vectorStart - 1;
    // Elements along the first dimension are adjacent in both places, so they move as one block. A
    // part of 2 x 3 x 2 takes six copies of 2 values.
    const std::int64_t s1 = t.sizes[0];
    for (;;) {
        const std::int64_t off = offsetOf(t.dims, t.start, index);
        float* a = t.array.data() + off;
        float* vec = t.vector.data() + v;
        if (toVector) std::memcpy(vec, a, static_cast<std::size_t>(s1) * sizeof(float));
        else std::memcpy(a, vec, static_cast<std::size_t>(s1) * sizeof(float));
        v += s1;
        // Steps dimensions 2 to 7 like an odometer: one that reaches its size goes back to 0 and
        // carries into the next. When the carry passes dimension 7 the whole part has been copied.
        std::size_t k = 1;
        for (; k < 7; ++k) {
            if (++index[k] < t.sizes[k]) break;
            index[k] = 0;
        }
        if (k == 7) return;
    }
}

}  // namespace

// Two results have to be tested. done = 0 reports a transfer that did not take place, while err
// holds bad calls and failed services; several of those exits leave done at its starting 1.
void rwr7tx(std::string_view action, int unit, RealTextTransfer& t, std::int32_t& done, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RWR7TX"};
    done = 1;
    if (t.storage != 'a' && t.storage != 'v') return kTrace.internal("E-Unexpected AVCH", err);
    if (unit > 0) {
        int connected = 0;
        services::zvflatun(unit, 1, "internal", connected, err);
        if (kTrace.failed(err)) return;
    }
    const bool write = action == "w";
    if (write) {
        // The layout is input only for a write. A read replaces it with the order found or asked
        // for, so it is not checked there.
        if (t.layout != "row" && t.layout != "col" && t.layout != "sse" && t.layout != "sso") {
            if (!kTrace.print(" Allowed values of DFTOPT are row, col, sse or sso", err)) return;
            return kTrace.internal("E - bad call to RWR7TX", err);
        }
        if ((t.layout == "sse" || t.layout == "sso") && unit == 0) {
            services::zvto2(" Terminal writes (unit %i) are not allowed for DFTOPT = '%t'", R"(\x)", t.layout, " ", unit,
                            0, err);
            if (kTrace.failed(err)) return;
            return kTrace.internal("E - bad call to RWR7TX", err);
        }
    }
    const bool labelledSheet = write && t.layout == "sse" && t.info.haveInfo != 0;
    if (action != "r" && action != "w") return kTrace.internal("E-Unexpected ACTTP", err);
    // A write knows its sizes by nature; a read may leave them to the statement.
    const std::int32_t known = write ? 1 : t.knownSizes;
    WriteState w;
    // The name of a matrix can stand in a spreadsheet cell. With a comma between its components it
    // would be split into several cells when the comma is also the separator, so a colon is used
    // then.
    w.componentSep = ((t.layout == "sse" || t.layout == "sso") && t.separator == ',') ? ':' : ',';
    // offsetOf subtracts 1 from each start, so a start below 1 would lead to a place before the
    // array.
    if (t.storage == 'a')
        for (std::int32_t s : t.start)
            if (s < 1) return kTrace.internal("E-Start pos error", err);
    const std::int32_t n = std::clamp(t.ndims, 0, 7);
    std::int32_t showShape = 0;
    // Dimensions of size 1 may be dropped from the effective shape, so their presence asks for a
    // comment that shows the shape used.
    if (write)
        for (std::int32_t k = 1; k <= n; ++k)
            if (t.sizes[ix(k)] == 1) showShape = 1;
    const bool labelledRuns = t.noLabels == 0 && n != 0;

    // txphmd may change the order, so it works on a copy; t.layout is changed once a read has got
    // through its statement.
    std::string order = t.layout;
    txphmd(action, unit, "r", known, t.keepOnes, order, t.separator, t.solution, showShape, t.sizes,
           t.info.haveInfo, w.shape, done, t.haveHeader, t.header, t.longName, err);
    if (kTrace.failed(err)) return;
    if (done == 0) return;
    if (!write) {
        // The sizes now come from the statement, and the room checks and copyPart below depend on
        // them.
        if (known == 0) {
            t.sizes = w.shape.newSizes;
        }
        // The terminal gives no statement that could tell the order, so the user is asked.
        if (unit == 0) {
            txortr(w.shape.ndim, order, err);
            if (kTrace.failed(err)) return;
        }
        t.layout = order;
    }
    std::int64_t count = 0;
    const Sizes7& z = w.shape.newSizes;
    // The product is checked for overflow because all later positions are built from it. A size of
    // 0 makes count 0, which is a valid empty array.
    if (!services::checkedProduct({z[0], z[1], z[2], z[3], z[4], z[5], z[6]}, count))
        return kTrace.internal("E-Array size too large", err);
    // The count is taken from the vector's size instead of being added to the start, so a huge
    // start cannot overflow the test. In a vector of 100, 60 values fit from position 41, since 40
    // > 40 is false, but not from 42.
    if (t.vectorStart < 1 || t.vectorStart - 1 > static_cast<std::int64_t>(t.vector.size()) - count) {
        tooSmall(true, t.vectorSetting, static_cast<std::int64_t>(t.vector.size()), t.vectorStart - 1 + count, err);
        if (kTrace.failed(err)) return;
        done = 0;
        return;
    }
    // An array over an empty set moves no value: its declared extents of 1
    // need no storage behind them.
    if (t.storage == 'a' && count > 0) {
        // Two things must hold: the declared extents must fit in the storage, and the part must
        // lie within the extents in each dimension. The sum is formed in 64 bits so that it cannot
        // overflow.
        std::int64_t room = 0;
        bool fits = services::checkedProduct({t.dims[0], t.dims[1], t.dims[2], t.dims[3], t.dims[4], t.dims[5],
                                              t.dims[6]},
                                             room) &&
                    room <= static_cast<std::int64_t>(t.array.size());
        for (std::size_t k = 0; k < 7 && fits; ++k)
            fits = std::int64_t{t.start[k]} + t.sizes[k] - 1 <= t.dims[k];
        if (!fits) {
            tooSmall(false, t.vectorSetting, 0, 0, err);
            if (kTrace.failed(err)) return;
            done = 0;
            return;
        }
    }

    if (!write) {
        r7rvtx(unit, order, w.shape.separator, w.shape.newSizes, w.shape.ndim, t.vector, t.vectorStart, done, err);
        if (kTrace.failed(err)) return;
        if (done == 0) return;
        // The array is written after the read has succeeded, so a read that fails leaves it as it
        // was.
        if (t.storage == 'a' && count > 0) copyPart(t, false);
    } else {
        // The layout writers take their values from the vector, so it must be filled first; what
        // it held from vectorStart on is overwritten.
        if (t.storage == 'a' && count > 0) copyPart(t, true);
        // For these layouts the comment about matrices belongs to txphmd, which writes it ahead of
        // the values; writing it here as well would give it twice.
        const bool valuesOnly = t.layout == "sso" || (t.layout == "sse" && !labelledSheet);
        if (w.shape.ndim > 2 && !valuesOnly && !matricesLine(unit, w.shape, err)) return kTrace.trace();
        if (count == 0) {
            if (!printLine(unit, " ! (Is no data to show.)", err)) return kTrace.trace();
        } else {
            for (std::int32_t d = 1; d <= 7; ++d) {
                const auto k = ix(d);
                if (d > n) {
                    w.pos[k] = 0;
                    w.sets[k] = 0;
                    continue;
                }
                // With element information, a dimension either has one fixed element, and then
                // size 1, or runs from the start of its set. The labels rely on this, so other
                // combinations are refused.
                if (t.info.haveInfo != 0) {
                    w.sets[k] = t.info.sets[k];
                    if (t.info.fixed[k] >= 1) {
                        if (t.sizes[k] != 1) return kTrace.internal("E-Expect ORSZ=1", err);
                        w.pos[k] = t.info.fixed[k];
                    } else {
                        if (t.start[k] != 1) return kTrace.internal("E-Expect ORST=1", err);
                        w.pos[k] = 0;
                    }
                } else {
                    // Without element information set 1 just marks the dimension as present;
                    // namesKnown still says no. A position is recorded where the size is 1, as
                    // there the start names the one element.
                    w.sets[k] = 1;
                    w.pos[k] = t.sizes[k] == 1 ? t.start[k] : 0;
                }
            }
            if (t.layout == "sse" || t.layout == "sso") {
                if (!writeSpreadsheet(unit, t, w, labelledSheet, done, err)) {
                    // False without an error is the failed line that has already been reported,
                    // with done cleared, so there is nothing to trace.
                    if (err.isError()) return kTrace.trace();
                    return;
                }
            } else if (!writeRowsOrColumns(unit, t, w, labelledRuns, err)) {
                return kTrace.trace();
            }
        }
    }
    if (t.report != 0 && unit != 0) {
        rprwhs(write ? "w" : "r", "r", w.shape.ndim, w.shape.newSizes, 0, " ", 78, err);
        if (kTrace.failed(err)) return;
    }
}

// Works directly in the caller's array, with no vector between. The sizes must be known for reads
// too: a statement that disagrees with them clears done.
void rwi2tx(std::string_view action, int unit, IntTextTransfer& t, std::int32_t& done, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"RWI2TX"};
    done = 1;
    if (action != "r" && action != "w") return kTrace.internal("E-Unexpected ACTTP", err);
    const bool write = action == "w";
    if (t.start1 < 1 || t.start2 < 1) return kTrace.internal("E-Start pos error", err);
    // The sums are made in 64 bits, since a start and a size near the 32-bit limit would overflow.
    if (std::int64_t{t.start1} + t.size1 - 1 > t.dim1 || std::int64_t{t.start2} + t.size2 - 1 > t.dim2)
        return kTrace.fail("E-End pos error", err);
    std::int64_t room = 0;
    // An array over an empty set moves no value and needs no storage.
    const bool moves = t.size1 > 0 && t.size2 > 0;
    if (moves &&
        (!services::checkedProduct({t.dim1, t.dim2}, room) || room > static_cast<std::int64_t>(t.array.size())))
        return kTrace.internal("E-Not enough room in array", err);
    const std::int32_t n = std::clamp(t.ndims, 0, 2);
    Sizes7 sizes{t.size1, t.size2, 1, 1, 1, 1, 1};
    std::int32_t showShape = 0;
    if (write)
        for (std::int32_t k = 1; k <= n; ++k)
            if (sizes[ix(k)] == 1) showShape = 1;
    std::string order = t.layout;
    TextArrayShape shape;
    txphmd(action, unit, "i", 1, 0, order, t.separator, 0, showShape, sizes, t.info.haveInfo, shape, done,
           t.haveHeader, t.header, t.longName, err);
    if (kTrace.failed(err)) return;
    if (done == 0) return;
    const std::int64_t d1 = t.dim1;
    // The 1-based position of row r and column c in the declared array: with dim1 = 5, row 2 of
    // column 3 is at 2 + 2 * 5 = 12.
    auto at = [&](std::int64_t r, std::int64_t c) { return r + (c - 1) * d1; };
    if (!write) {
        if (unit == 0) {
            txortr(shape.ndim, order, err);
            if (kTrace.failed(err)) return;
        }
        t.layout = order;
        r2iatx(unit, t.dim1, t.dim2, t.array, t.start1, t.start2, t.size1, t.size2, shape.ndim, shape.newSizes[0],
               shape.newSizes[1], order, shape.separator, done, err);
        if (kTrace.failed(err)) return;
        if (done == 0) return;
    } else if (t.layout == "sse" || t.layout == "sso") {
        if (unit == 0) return kTrace.internal("E-Spreadsheet to terminal not allowed", err);
        const std::string sep(1, t.separator);
        // A single row or column goes out as one run instead of one value a line. Along a row the
        // stride is the declared first extent; down a column it is 1.
        if (t.size1 == 1 || t.size2 == 1) {
            const std::int64_t len = t.size1 == 1 ? t.size2 : t.size1;
            txwiss(unit, t.array, at(t.start1, t.start2), len, t.size1 == 1 ? d1 : 1, t.lineWidth, sep, done, err);
            if (kTrace.failed(err)) return;
        } else {
            // A failed row ends the write: a later row's success must not hide it.
            for (std::int32_t r = 1; r <= t.size1 && done != 0; ++r) {
                txwiss(unit, t.array, at(t.start1 + r - 1, t.start2), t.size2, d1, t.lineWidth, sep, done, err);
                if (kTrace.failed(err)) return;
            }
        }
        if (done == 0) return;
    } else if (t.layout == "row" || t.layout == "col") {
        RunLabels labels;
        labels.labelled = (t.noLabels == 0 && n != 0) ? 1 : 0;
        labels.names = t.info.haveInfo;
        labels.tables = t.info.tables;
        // Without element information set 1 stands for a dimension that the data has and 0 for one
        // that it lacks.
        const std::int32_t set1 = t.info.haveInfo != 0 ? t.info.sets[0] : (n >= 1 ? 1 : 0);
        const std::int32_t set2 = t.info.haveInfo != 0 ? t.info.sets[1] : (n >= 2 ? 1 : 0);
        // One run needs no matrix header and has no row set. Its column set is that of the
        // dimension that varies, or none for a single value.
        if (t.size1 == 1 || t.size2 == 1) {
            labels.always = 1;
            labels.rowSet = 0;
            const bool row = t.size1 == 1;
            labels.colSet = (t.size1 == 1 && t.size2 == 1) ? 0 : (row ? set2 : set1);
            zvoaie("u", unit, t.array, at(t.start1, t.start2), row ? t.size2 : t.size1, row ? d1 : 1, labels, err);
            if (kTrace.failed(err)) return;
        } else {
            WriteState w;
            w.shape = shape;
            w.sets = {set1, set2, 0, 0, 0, 0, 0};
            w.pos = {0, 0, 0, 0, 0, 0, 0};
            std::string csexp(128, ' ');
            std::int32_t csLength = 0;
            static const services::FArray<std::string> kNoNames;
            static const services::FArray<char> kNoStates;
            static const services::FArray<std::int32_t> kNoPositions;
            const SetNameTables none{kNoNames, kNoStates, kNoPositions, kNoNames};
            // txsmhd changes the entries of the free dimensions, so it works on a copy.
            Sizes7 elts = w.pos;
            txsmhd(1, unit, 2, t.info.haveInfo, t.info.name, ',', w.sets, elts, {1, 2}, {t.size1, t.size2},
                   t.info.tables != nullptr ? *t.info.tables : none, csexp, csLength, err);
            if (kTrace.failed(err)) return;
            const bool col = t.layout == "col";
            const std::int32_t outer = col ? t.size2 : t.size1;
            for (std::int32_t i = 1; i <= outer; ++i) {
                labels.always = i == 1 ? 1 : 0;
                labels.rowTag = col ? '2' : '1';
                labels.colTag = col ? '1' : '2';
                labels.rowSet = col ? set2 : set1;
                // Elements are numbered in the declared array, so the count begins at the start of
                // the part and not at 1.
                labels.rowElement = (col ? t.start2 : t.start1) + i - 1;
                labels.colSet = col ? set1 : set2;
                // A column starts at its first row and has stride 1; a row starts in its first
                // column and steps by dim1, which may be more than size1.
                if (col)
                    zvoaie("u", unit, t.array, at(t.start1, t.start2 + i - 1), t.size1, 1, labels, err);
                else
                    zvoaie("u", unit, t.array, at(t.start1 + i - 1, t.start2), t.size2, d1, labels, err);
                if (kTrace.failed(err)) return;
            }
        }
    } else {
        return kTrace.unexpected("DFTOPT:", t.layout, err);
    }
    if (t.report != 0 && unit != 0) {
        rprwhs(write ? "w" : "r", "i", shape.ndim, shape.newSizes, 0, " ", 78, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace harray
