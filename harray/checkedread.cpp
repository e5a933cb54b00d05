/*
 * Reads real arrays from Header Array files and checks what the file declares against what the
 * caller expects or has room for. One group of readers (fgr7ce, fgr7cess) is told the sizes
 * beforehand and places the array in a window of a larger one, after findAndCheck has found the
 * header and compared the sizes. The other (grvdet, then grvdeb) takes the sizes from the file and
 * fills a plain vector. gtrslc builds on both to pick out the part belonging to one named element.
 * Sizes and starts are 1-based Fortran style, with the first index running fastest. Records are
 * consumed in file order, so labels must be read before values.
 */
#include "harray/checkedread.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "harray/arraytext.hpp"
#include "harray/core/records.hpp"
#include "harray/matrixrecords.hpp"
#include "harray/realread.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/textutil.hpp"

namespace harray {

using I64 = std::int64_t;

namespace {

constexpr services::RoutineTrace kFgr7ce{"FGR7CE"};
constexpr services::RoutineTrace kFgr7cess{"FGR7CESS"};
constexpr services::RoutineTrace kGrvdet{"GRVDET"};
constexpr services::RoutineTrace kGrvdeb{"GRVDEB"};
constexpr services::RoutineTrace kGtrslc{"GTRSLC"};
constexpr std::string_view kLabel = "    ";

// Product of the first n sizes: 0 when one of them is 0, -1 when one is
// negative (whichever comes first), saturating at 2^40 (more than any array
// can hold).
I64 product(const Sizes7& s, std::size_t n = 7)
{
    // The cap keeps later sums such as count + start - 1 far from 64-bit overflow, while still
    // exceeding any room they are compared with.
    constexpr I64 kSaturated = I64{1} << 40;
    for (std::size_t k = 0; k < n && k < 7; ++k)
        if (s[k] <= 0) return s[k] == 0 ? 0 : -1;
    // Positions from n on count as 1, so sizes 3, 4, 9 with n = 2 give 12.
    Sizes7 used = kOnes7;
    std::copy_n(s.begin(), std::min<std::size_t>(n, 7), used.begin());
    I64 p = 0;
    return detail::sizeProduct(used, p, kSaturated) ? p : kSaturated;
}

void announceSparse(std::string_view header)
{
    if (services::zvbas1().echosparseheaderreadswrites)
        detail::say(R"( [Reading sparse header "%t".])", {}, header);
}

void headerNotFound(const services::RoutineTrace& trace, std::string_view header, ErrMsg& err)
{
    detail::say(R"(\n There is no header '%s' on the file.)", {}, header);
    trace.fail("E-HEADER NOT FOUND", err);
}

// Headers starting with XX, in either case, get no report line from grvdeb. The length test guards
// the two index accesses.
[[nodiscard]] bool beginsXX(std::string_view header)
{
    return header.size() >= 2 && services::upperAscii(header[0]) == 'X' && services::upperAscii(header[1]) == 'X';
}

// The room of a window: every start at least 1 and the window inside the
// declared sizes.
[[nodiscard]] bool windowInside(const Sizes7& dims, const Sizes7& start, const Sizes7& sizes)
{
    // A start of 3 with size 4 covers positions 3 to 6, so a declared size of 6 passes and 5
    // fails. The sum is taken in 64 bits so that a large start cannot wrap round. An empty window
    // may start one past the end.
    for (std::size_t k = 0; k < 7; ++k) {
        if (start[k] < 1 || sizes[k] < 0) return false;
        if (static_cast<I64>(start[k]) + sizes[k] - 1 > dims[k]) return false;
    }
    return true;
}

// Completes the check made by windowInside: that one shows the window lies in the declared sizes,
// this one that the declared sizes lie in the memory really passed. fgr7ce needs both before it
// computes offsets.
[[nodiscard]] bool arrayBacked(const services::RoutineTrace& trace, const Sizes7& dims, std::size_t have, ErrMsg& err)
{
    const I64 p = product(dims);
    if (p >= 0 && p <= static_cast<I64>(have)) return true;
    trace.internal("E-Array smaller than its declared sizes", err);
    return false;
}

// What the header records say, read and checked as far as the window
// readers need.
struct Found {
    std::string dataType = std::string(2, ' ');
    std::string storage = std::string(4, ' ');
    std::int32_t ndim = 0;
    Sizes7 sizes = kOnes7;
    HAExtraInfo extra;
    bool is2R = false;
    bool sparse = false;
};

// Steps 1 to 7 of the window reads: header, search, header records, type,
// dimensions and the agreement of the sizes.  exact tells whether they
// agree position by position.
[[nodiscard]] bool findAndCheck(const services::RoutineTrace& trace, int unit, std::string_view header, const Sizes7& expected,
                  std::string& longName, bool forMaps, Found& f, bool& exact, ErrMsg& err)
{
    // These readers accept headers of exactly four characters, and this is tested before the file
    // is touched.
    if (header.size() != 4) {
        trace.internal("E-UNEXPECTED HEADER LENGTH", err);
        return false;
    }
    std::int32_t found = 0;
    // A header that is absent is not an error for the search itself. It comes back as found = 0
    // and is turned into an error here.
    ps4bfs(unit, header, found, err);
    if (trace.failed(err)) return false;
    if (found == 0) {
        headerNotFound(trace, header, err);
        return false;
    }
    std::int32_t v2 = 0;
    rdr2hav2(unit, f.dataType, f.storage, 7, f.ndim, f.sizes, longName, header, 0, 0, v2, f.extra, err);
    if (trace.failed(err)) return false;
    f.is2R = f.dataType == "2R";
    f.sparse = f.storage == "SPSE";
    if (f.is2R) {
        // A 2R array is a matrix, so it is widened to seven dimensions by adding 1s: 10 x 4
        // becomes 10 x 4 x 1 x 1 x 1 x 1 x 1. The checks below and the callers can then treat it
        // like the seven-dimensional types.
        if (f.ndim != 2) {
            trace.internal("E-Expected NSUM=2", err);
            return false;
        }
        for (std::size_t k = 2; k < 7; ++k) f.sizes[k] = 1;
        f.ndim = 7;
    }
    const bool realType = f.dataType == "RL" || f.dataType == "2R" || f.dataType == "RE";
    if (!realType || (f.storage != "FULL" && f.storage != "SPSE")) {
        // Integer or character data is reported as an ordinary failure naming the type found.
        // Other combinations of type and storage are reported as internal errors.
        if (f.dataType == "2I" || f.dataType == "1C") {
            detail::say(f.dataType == "2I" ? R"(\n Expected real data, found integer data)"
                                           : R"(\n Expected real data, found character data)",
                        "  at header '%s'.", header);
            trace.fail("E-Unexpected data type", err);
        } else {
            detail::say(R"(\n Unexpected data type and storage method)", "  at header '%s'.", header);
            trace.internal("E-Unexpected data type and/or storage method", err);
        }
        return false;
    }
    if (forMaps && f.is2R && f.storage != "FULL") {
        trace.internal("E-Unexpected STMETH for 2R", err);
        return false;
    }
    if (f.ndim != 7) {
        trace.internal("E-Not implemented", err);
        return false;
    }
    if (std::any_of(f.sizes.begin(), f.sizes.begin() + f.ndim, [](std::int32_t n) { return n < 0; })) {
        detail::negativeSizes(trace, unit, header, err);
        return false;
    }
    bool same = false;
    // Besides comparing, this sets same and exact separately. Sizes that differ just by 1s are
    // accepted here, and the caller must look at exact before relying on positions.
    zvchmd(expected, f.ndim, f.sizes, same, exact, err);
    if (trace.failed(err)) return false;
    if (!same) {
        detail::say(" Amount of data at header '%s' is not as expected.", {}, header);
        trace.fail("E-Unexpected amount of data", err);
        return false;
    }
    return true;
}

// Turns a window that does not fit into a printed explanation and an error. It runs before any
// value is read, so the caller's array is still untouched when it fails.
[[nodiscard]] bool windowRoom(const services::RoutineTrace& trace, std::string_view header, const Sizes7& dims, const Sizes7& start,
                const Sizes7& expected, ErrMsg& err)
{
    if (windowInside(dims, start, expected)) return true;
    detail::say(R"(\n  ** Unable to read array with header '%s'.)", {}, header);
    detail::say(" because insufficient memory has been allocated %s", {}, "to read this array.");
    trace.fail("E-INSUFFICIENT MEMORY TO READ DATA", err);
    return false;
}

// Called as the last step, once the values are in place. An error in printing is traced and left
// in err, but the data read stay.
void report(const services::RoutineTrace& trace, std::int32_t ndim, const Sizes7& sizes, std::string_view header, ErrMsg& err)
{
    rprwhs("r", "r", ndim, sizes, 1, header, 78, err);
    if (err.isError()) trace.trace();
}

}  // namespace

void zvchmd2(const Sizes7& expected, std::int32_t nFile, Sizes7& fileSizes, std::string_view kind, bool& same,
             bool& exact, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"ZVCHMD2"};
    // A count outside 0 to 7 is brought into range. The file sizes beyond it are then overwritten
    // with 1 in the caller's array, so later code can use all seven.
    const auto n = static_cast<std::size_t>(std::clamp(nFile, 0, 7));
    for (std::size_t k = n; k < 7; ++k) fileSizes[k] = 1;
    exact = true;
    // Positions the file does not have match where 1 is expected: expected 3 x 5 x 1 agrees
    // exactly with a file that gives 3 x 5.
    for (std::size_t k = 0; k < 7 && exact; ++k) exact = k < n ? fileSizes[k] == expected[k] : expected[k] == 1;
    same = exact;
    if (exact) return;
    // Sizes of 1 add nothing to the shape; a size of 0 does (an empty array
    // agrees only with an empty array), so only the 1s are dropped.
    std::vector<std::int32_t> want;
    std::vector<std::int32_t> have;
    for (std::size_t k = 0; k < 7; ++k)
        if (expected[k] != 1) want.push_back(expected[k]);
    for (std::size_t k = 0; k < n; ++k)
        if (fileSizes[k] != 1) have.push_back(fileSizes[k]);
    // Order still counts. Expected 3 x 1 x 5 and a file with 3 x 5 both reduce to 3, 5 and agree,
    // though not exactly; 3 x 5 and 5 x 3 do not agree, although both hold 15 values.
    same = want == have;
    if (same) return;
    std::string wantText(120, ' ');
    std::string haveText(120, ' ');
    std::int32_t used = 0;
    // A disagreement is printed but sets no error: same = false is the answer and the caller
    // decides. The expected sizes are shown without their 1s, the file's sizes as they stand
    // there.
    zvcxsz(static_cast<std::int32_t>(want.size()), want, wantText, used, err);
    if (!err.isError())
        zvcxsz(static_cast<std::int32_t>(n), std::span<const std::int32_t>(fileSizes.data(), n), haveText, used, err);
    if (kTrace.failed(err)) return;
    services::zvto2(R"(\n Expecting %t of size %s but found)", R"(\x)", kind, services::trimmedView(wantText), 0, 0,
                    err);
    if (!err.isError())
        services::zvto2(R"(     %t of size %s on the file.)", R"(\x)", kind, services::trimmedView(haveText), 0, 0,
                        err);
    if (err.isError()) kTrace.trace();
}

void zvchmd(const Sizes7& expected, std::int32_t nFile, Sizes7& fileSizes, bool& same, bool& exact, ErrMsg& err)
{
    zvchmd2(expected, nFile, fileSizes, "data", same, exact, err);
    if (err.isError()) services::RoutineTrace{"ZVCHMD"}.trace();
}

// Values go straight into the window when the sizes agree position by position. Otherwise they are
// read in one run into work and then spread over the window. The work array is thus needed for
// shapes that differ by 1s, and for a 2R matrix placed beyond the first slab.
void fgr7ce(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, std::int32_t reportSwitch, std::string& longName, bool labelSwitch, SetLabels& lab,
            std::span<float> work, std::int32_t workStart, ErrMsg& err)
{
    Found f;
    bool exact = false;
    if (!findAndCheck(kFgr7ce, unit, header, expected, longName, false, f, exact, err)) return;
    bool direct = exact;
    // The direct 2R reader is given the first two starts and the first slab alone, so a window
    // that starts beyond 1 in a later dimension has to go through work.
    if (f.is2R)
        for (std::size_t k = 2; k < 7; ++k) direct = direct && start[k] == 1;
    if (!windowRoom(kFgr7ce, header, dims, start, expected, err)) return;
    if (!arrayBacked(kFgr7ce, dims, array.size(), err)) return;
    lab.clearTop();
    // In an RE array the labelling records come before the values. They have to be read even when
    // no labels are wanted, or the value readers would begin at the wrong record.
    if (f.dataType == "RE") {
        rdhase(unit, f.sizes, labelSwitch ? 1 : 0, f.extra, lab, err);
        if (kFgr7ce.failed(err)) return;
    }
    const I64 count = product(expected);
    // workStart is 1-based: 60 values from position 11 need a work array of 70.
    if (!direct && !f.sparse && (workStart < 1 || count + workStart - 1 > static_cast<I64>(work.size()))) {
        detail::say(R"(\n Must increase dimension of WORK array.)");
        kFgr7ce.fail("E-DWORK too small", err);
        return;
    }
    std::string buffer(4, ' ');
    Sizes7 read = kOnes7;
    std::int32_t rows = 0;
    std::int32_t cols = 0;
    // Passes the condition back after reporting it, so each reader below can check and leave in
    // one line. The sizes found with the values must equal those of the header records.
    auto sizeMismatch = [&](bool bad) {
        if (bad) kFgr7ce.internal("E-Size mismatch", err);
        return bad;
    };
    if (direct) {
        if (f.sparse) {
            announceSparse(header);
            rd7rsp(unit, dims, array, start, f.sizes, err);
            if (kFgr7ce.failed(err)) return;
        } else if (f.is2R) {
            // The slab is the first two declared dimensions, for example 40 values for 10 x 4. It
            // fits because arrayBacked has already compared the full declared size with the array.
            const auto slab = static_cast<std::size_t>(static_cast<I64>(dims[0]) * dims[1]);
            xr2r2b(unit, dims[0], dims[1], array.first(slab), start[0], start[1], rows, cols, kLabel, buffer, err);
            if (kFgr7ce.failed(err)) return;
            if (sizeMismatch(rows != f.sizes[0] || cols != f.sizes[1])) return;
        } else {
            rd7rm(unit, "seq", kLabel, 0, dims, array, start, read, err);
            if (kFgr7ce.failed(err)) return;
            if (sizeMismatch(read != f.sizes)) return;
        }
    } else {
        if (f.sparse) {
            announceSparse(header);
            rd7rs1(unit, work, f.sizes, workStart, read, err);
            if (kFgr7ce.failed(err)) return;
        } else if (f.is2R) {
            xr2r1b(unit, work, workStart, rows, cols, kLabel, buffer, err);
            if (kFgr7ce.failed(err)) return;
            if (sizeMismatch(rows != f.sizes[0] || cols != f.sizes[1])) return;
        } else {
            rd7rb1(unit, kLabel, work, workStart, read, err);
            if (kFgr7ce.failed(err)) return;
            if (sizeMismatch(read != f.sizes)) return;
        }
        // The sizes agree once the 1s are dropped, so the order of the
        // values is the same: copy them into the window in order.
        if (count > 0) {
            // Strides follow the declared sizes, not the window: dims of 4 x 5 x 2 give 1, 4 and
            // 20.
            std::array<I64, 7> stride{};
            stride[0] = 1;
            for (std::size_t k = 1; k < 7; ++k) stride[k] = stride[k - 1] * dims[k - 1];
            std::array<std::int32_t, 7> idx{};
            const float* from = work.data() + (workStart - 1);
            // The loop body runs before any end test, which is why an empty window is kept out by
            // the count test above.
            for (;;) {
                I64 off = 0;
                // With dims 4 x 5 and start 2, 3 the first offset is 1 + 2 * 4 = 9. idx[0] stays
                // 0, because a whole run along the first dimension is copied at once.
                for (std::size_t k = 0; k < 7; ++k) off += (static_cast<I64>(start[k]) - 1 + idx[k]) * stride[k];
                std::copy(from, from + expected[0], array.data() + off);
                from += expected[0];
                // Counts like an odometer from the second dimension on: a counter that reaches its
                // size returns to 0 and carries into the next. With sizes 2 x 3 x 2 the runs go
                // 0,0 then 1,0 then 2,0 then 0,1. A carry out of the seventh dimension ends the
                // copy.
                std::size_t k = 1;
                while (k < 7) {
                    if (++idx[k] < expected[k]) break;
                    idx[k] = 0;
                    ++k;
                }
                if (k == 7) break;
            }
        }
    }
    if (reportSwitch != 0) report(kFgr7ce, f.ndim, f.sizes, header, err);
}

void fgtr7c(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
            const Sizes7& expected, std::int32_t reportSwitch, std::string& longName, std::span<float> work,
            std::int32_t workStart, ErrMsg& err)
{
    // Without labels asked for, the labelling record gives only the count
    // of element lists to step over: no tables are needed.
    SetLabels lab;
    // The inner routine has already reported the error, so this adds just the wrapper's name to
    // the trace. The other thin wrappers here do the same.
    fgr7ce(unit, header, array, dims, start, expected, reportSwitch, longName, false, lab, work, workStart, err);
    if (err.isError()) services::RoutineTrace{"FGTR7C"}.trace();
}

void fgr7cess(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
              const Sizes7& expected, const SubsetMaps& maps, std::int32_t reportSwitch, std::string& longName,
              bool labelSwitch, SetLabels& lab, ErrMsg& err)
{
    // For callers with no interest in non-finite values: the result is collected in a local and
    // dropped.
    FirstNonFinite ignored;
    fgr7cess(unit, header, array, dims, start, expected, maps, reportSwitch, longName, labelSwitch, lab, ignored, err);
}

void fgr7cess(int unit, std::string_view header, std::span<float> array, const Sizes7& dims, const Sizes7& start,
              const Sizes7& expected, const SubsetMaps& maps, std::int32_t reportSwitch, std::string& longName,
              bool labelSwitch, SetLabels& lab, FirstNonFinite& nonFinite, ErrMsg& err)
{
    // Cleared first, so that an early return cannot leave a finding from a previous read.
    nonFinite = FirstNonFinite{};
    Found f;
    bool exact = false;
    if (!findAndCheck(kFgr7cess, unit, header, expected, longName, true, f, exact, err)) return;
    if (!windowRoom(kFgr7cess, header, dims, start, expected, err)) return;
    lab.clearTop();
    if (f.dataType == "RE") {
        rdhase(unit, f.sizes, labelSwitch ? 1 : 0, f.extra, lab, err);
        if (kFgr7cess.failed(err)) return;
    }
    if (f.sparse) announceSparse(header);
    // One reader serves full, sparse and 2R data, so no work array is needed. It gets both the
    // expected sizes and the file's, since the two may differ in where their 1s stand, and the
    // maps that direct the values.
    rd7rbss(unit, "seq", dims, array, start, expected, f.sizes, f.sparse, f.is2R && !f.sparse, maps, nonFinite, err);
    if (kFgr7cess.failed(err)) return;
    if (reportSwitch != 0) report(kFgr7cess, f.ndim, f.sizes, header, err);
}

// First half of a vector read: finds the header, fills state and sizes, and reads the first part
// of the labels. A caller may make room from the sizes and then call grvdeb. The unit must stay
// where this leaves it, because grvdeb does not search again.
void grvdet(int unit, std::string_view header, VectorReadState& state, Sizes7& sizes, std::string& longName,
            bool labelSwitch, SetLabels& lab, ErrMsg& err)
{
    std::int32_t found = 0;
    ps4bfs(unit, header, found, err);
    if (kGrvdet.failed(err)) return;
    if (found == 0) {
        headerNotFound(kGrvdet, header, err);
        return;
    }
    Sizes7 read = kOnes7;
    std::int32_t ndim = 0;
    std::int32_t v2 = 0;
    rdr2hav2(unit, state.dataType, state.storage, 7, ndim, read, longName, header, header.size() >= 40 ? 1 : 0, 0,
             v2, state.extra, err);
    if (kGrvdet.failed(err)) return;
    const std::string& dt = state.dataType;
    if (dt != "2R" && dt != "RL" && dt != "RE") {
        const char* what = dt == "2I"   ? R"(\n Expected real data, found integer data)"
                           : dt == "1C" ? R"(\n Expected real data, found character data)"
                                        : R"(\n Unexpected data type)";
        detail::say(what, "  at header '%s'.", header);
        kGrvdet.internal("E--UNEXPECTED DATA TYPE", err);
        return;
    }
    const bool full = state.storage == "FULL";
    if (full && dt == "2R") {
        // Only two sizes mean anything for a 2R matrix; the rest become 1 so that products over
        // all seven stay right. Each size taken from the file is tested to be at least 0 before it
        // is used.
        sizes = {read[0], read[1], 1, 1, 1, 1, 1};
        services::tstlei(0, sizes[0], "E 3 340", err);
        if (kGrvdet.checkFailed(err)) return;
        services::tstlei(0, sizes[1], "E 3 350", err);
        if (kGrvdet.checkFailed(err)) return;
    } else if (state.storage == "FULL" || (state.storage == "SPSE" && dt != "2R")) {
        sizes = read;
        for (std::int32_t s : sizes) {
            services::tstlei(0, s, full ? "E 3 360" : "E 3 370", err);
            if (kGrvdet.checkFailed(err)) return;
        }
    } else {
        // Reached by unknown storage methods and also by a sparse 2R array, which this pair of
        // routines does not take.
        kGrvdet.internal("E-UNEXPECTED STORAGE METHOD: " + state.storage, err);
        return;
    }
    // This has to follow the size checks, because rdhset is given the sizes. rdhseb in grvdeb
    // reads the remaining label records.
    lab.clearTop();
    if (dt == "RE") {
        rdhset(unit, sizes, labelSwitch ? 1 : 0, state.extra, lab, err);
        if (err.isError()) kGrvdet.trace();
    }
}

// Second half of the read begun by grvdet. It relies on the state filled there and on the position
// of the file; the header is used for messages and the report.
void grvdeb(int unit, std::string_view header, const VectorReadState& state, std::span<float> vector,
            std::int32_t start, const Sizes7& sizes, std::int32_t numSizeEntries, bool labelSwitch, SetLabels& lab,
            std::int32_t reportSwitch, ErrMsg& err)
{
    const auto n = static_cast<std::size_t>(std::clamp(numSizeEntries, 0, 7));
    const I64 count = product(sizes, n);
    // Room is tested before any further record is read. With 60 values and start 11 the vector
    // must hold at least 70.
    if (start < 1 || static_cast<I64>(vector.size()) < count + start - 1) {
        std::string text(120, ' ');
        std::int32_t used = 0;
        zvcxsz(static_cast<std::int32_t>(n), sizes, text, used, err);
        if (kGrvdeb.failed(err)) return;
        // The message takes 32-bit numbers, so larger counts are printed as the largest such
        // value.
        detail::say(R"(\n \%\% Found array of size %t [ie, %i values] at header "%t".)",
                    R"(\n    You are attempting to read this into an array in memory)", services::trimmedView(text),
                    services::trimmedView(header), static_cast<std::int32_t>(std::min<I64>(count, detail::kMaxInt32)));
        detail::say("     of size %i starting from position %i.", {}, {}, {},
                    static_cast<std::int32_t>(std::min<I64>(static_cast<I64>(vector.size()), detail::kMaxInt32)),
                    start);
        detail::say(R"(\n    There is not enough room allocated in memory.\n%t)", {},
                    "    [Is the amount of data at this header as expected?]");
        kGrvdeb.internal("E-Insufficient room allocated in memory", err);
        return;
    }
    const std::string& dt = state.dataType;
    if (dt == "RE") {
        rdhseb(unit, sizes, labelSwitch ? 1 : 0, state.extra, lab, err);
        if (kGrvdeb.failed(err)) return;
    }
    Sizes7 read = kOnes7;
    if (state.storage == "SPSE") {
        if (dt != "RL" && dt != "RE") {
            kGrvdeb.unexpected("STMETH: ", state.storage, err);
            return;
        }
        announceSparse(header);
        rd7rs1(unit, vector, sizes, start, read, err);
        if (kGrvdeb.failed(err)) return;
    } else if (dt == "RL" || dt == "RE") {
        rd7rb1(unit, kLabel, vector, start, read, err);
        if (kGrvdeb.failed(err)) return;
        // The values are already in the vector when their sizes are compared with those from
        // grvdet, so a mismatch leaves the vector changed.
        for (std::size_t k = 0; k < 7; ++k) {
            services::tsteqi(read[k], sizes[k], "E 3 510", err);
            if (kGrvdeb.checkFailed(err)) return;
        }
    } else if (dt == "2R") {
        std::string buffer(4, ' ');
        std::int32_t rows = 0;
        std::int32_t cols = 0;
        xr2r1b(unit, vector, start, rows, cols, kLabel, buffer, err);
        if (kGrvdeb.failed(err)) return;
        services::tsteqi(rows, sizes[0], "E 3 510", err);
        if (kGrvdeb.checkFailed(err)) return;
        services::tsteqi(cols, sizes[1], "E 3 520", err);
        if (kGrvdeb.checkFailed(err)) return;
    } else {
        kGrvdeb.internal("E-Unexpected DTYPE", err);
        return;
    }
    if (reportSwitch != 0 && !beginsXX(header))
        report(kGrvdeb, dt == "2R" ? 2 : static_cast<std::int32_t>(n), sizes, header, err);
}

void grvade(int unit, std::string_view header, std::span<float> vector, std::string_view /*vectorName*/,
            std::int32_t start, Sizes7& sizes, std::int32_t numSizeEntries, std::string& longName, bool labelSwitch,
            SetLabels& lab, std::int32_t reportSwitch, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"GRVADE"};
    VectorReadState state;
    // Once this succeeds the caller's sizes are set. They stay set when grvdeb then refuses for
    // lack of room, so the caller can see how much is needed.
    grvdet(unit, header, state, sizes, longName, labelSwitch, lab, err);
    if (kTrace.failed(err)) return;
    grvdeb(unit, header, state, vector, start, sizes, numSizeEntries, labelSwitch, lab, reportSwitch, err);
    if (err.isError()) kTrace.trace();
}

void gtrvad(int unit, std::string_view header, std::span<float> vector, std::string_view vectorName,
            std::int32_t start, Sizes7& sizes, std::int32_t numSizeEntries, std::string& longName,
            std::int32_t reportSwitch, ErrMsg& err)
{
    // The smallest table is enough, as no labels are asked for.
    SetLabels lab = SetLabels::make(7, 1);
    grvade(unit, header, vector, vectorName, start, sizes, numSizeEntries, longName, false, lab, reportSwitch, err);
    if (err.isError()) services::RoutineTrace{"GTRVAD"}.trace();
}

// Answers come back in three ways. found = 1 with shortOfRoom = 0 means the slice is in vector;
// found = 1 with shortOfRoom = 1 means that sliceSizes is set but nothing was copied; found = 0
// without an error leaves the reason in message. Faults in reading go to err.
void gtrslc(int unit, std::string_view header, std::string_view sliceElement, std::int32_t& argNo,
            std::int32_t argGiven, std::span<float> vector, std::string_view /*vectorName*/, std::int32_t start,
            Sizes7& sliceSizes, std::string& longName, std::int32_t& found, std::int32_t& shortOfRoom,
            std::string& message, ErrMsg& err)
{
    found = 0;
    shortOfRoom = 0;
    message.assign(message.size(), ' ');
    std::array<std::int32_t, 7> lo{1, 1, 1, 1, 1, 1, 1};
    std::array<std::int32_t, 7> hi{1, 1, 1, 1, 1, 1, 1};

    VectorReadState state;
    Sizes7 sizes = kOnes7;
    SetLabels top = SetLabels::make(7, 1);
    // A first pass to learn the sizes and the number of names, for which a table of one name will
    // do. The full label table is made afterwards with the count found here.
    grvdet(unit, header, state, sizes, longName, true, top, err);
    if (kGtrslc.failed(err)) return;
    if (state.dataType != "RE") {
        services::assign(message, " Header must be of type 'RE' with full set and element labelling");
        return;
    }
    // Below, one index stands for both a dimension and its set, which holds only if each dimension
    // is an argument.
    if (!top.dimsAreArgs) {
        kGtrslc.internal("E-ACDMKN is false", err);
        return;
    }
    // Sizes and the count of names come from the file: they must fit in
    // what is left of it (each name its width, each stored value 4 bytes)
    // before anything is allocated for them.
    if (!detail::fitsInFile(kGtrslc.name, unit, header, {top.totalNames}, state.extra.elementNameLength, "names", err))
        return;
    const auto s64 = [&](std::size_t k) { return static_cast<I64>(sizes[k]); };
    // Sparse storage holds fewer values than the sizes declare, so its value width is passed as 0
    // and the declared size is not held against the file length.
    if (!detail::fitsInFile(kGtrslc.name, unit, header, {s64(0), s64(1), s64(2), s64(3), s64(4), s64(5), s64(6)},
                            state.storage == "FULL" ? 4 : 0, "values", err))
        return;
    const bool sparse = state.storage == "SPSE";
    SetLabels lab;
    std::vector<float> whole;
    Found f;
    if (sparse) {
        if (!SetLabels::tryMake(lab, 7, std::max(top.totalNames, 1), 12, "tempmmel")) return kGtrslc.noMemory(err);
        // Only the labels now; the values are read once the slice is known,
        // so that no room is taken for the whole array, whose declared size
        // a damaged file may make huge.
        bool exact = false;
        if (!findAndCheck(kFgr7ce, unit, header, sizes, longName, false, f, exact, err)) return kGtrslc.trace();
        // findAndCheck tolerates sizes that differ by 1s, but the slice bounds refer to positions,
        // so here the sizes must be identical. Errors are traced under FGR7CE and then GTRSLC, as
        // in the branch that calls fgr7ce.
        if (f.sizes != sizes) {
            kFgr7ce.internal("E-Size mismatch", err);
            return kGtrslc.trace();
        }
        lab.clearTop();
        rdhase(unit, f.sizes, 1, f.extra, lab, err);
        if (kFgr7ce.failed(err)) return kGtrslc.trace();
    } else {
        const I64 count = product(sizes);
        std::vector<float> work;
        if (count < 0 || count > detail::kMaxInt32 || !services::tryAllocate(whole, count) ||
            !services::tryAllocate(work, count))
            return kGtrslc.noMemory(err);
        if (!SetLabels::tryMake(lab, 7, std::max(top.totalNames, 1), 12, "tempmmel")) return kGtrslc.noMemory(err);
        // The sizes serve as declared, expected and file sizes with all starts at 1, so the window
        // is the whole array. The header is searched for anew, which undoes the position left by
        // grvdet.
        fgr7ce(unit, header, whole, sizes, kOnes7, sizes, 1, longName, true, lab, work, 1, err);
        if (kGtrslc.failed(err)) return;
    }

    // Whether a slice is chosen; false with the reason in the message.
    const auto select = [&]() {
        std::int32_t first = 1;
        std::int32_t last = lab.numArgs;
        if (argGiven != 0) first = last = argNo;
        bool matched = false;
        // With argGiven set the loop visits argument argNo alone. A number outside 1 to numArgs
        // gives no pass at all and ends as "not found".
        for (std::int32_t a = std::max(first, 1); a <= std::min(last, lab.numArgs); ++a) {
            const auto i = static_cast<std::size_t>(a - 1);
            lo[i] = 1;
            hi[i] = sizes[i];
            // A set with unknown elements refuses the request even if an earlier argument has
            // already matched.
            if (!lab.status[i].empty() && lab.status[i][0] == 'u') {
                found = 0;
                services::assign(message, " All sets must have known elements but set " +
                                              services::padded(lab.setNames[i], 12) + " does not");
                return false;
            }
            // eltStart is a 1-based position in the common list of names: a set starting at 5 has
            // its second element at index 5. The bounds test below stops at the end of the list.
            const I64 from = static_cast<I64>(lab.eltStart[i]) - 1;
            for (std::int32_t e = 1; e <= sizes[i]; ++e) {
                const I64 at = from + e - 1;
                if (at < 0 || at >= static_cast<I64>(lab.eltNames.size())) break;
                bool equal = false;
                services::icceq2(lab.eltNames[static_cast<std::size_t>(at)], sliceElement, equal, err);
                if (kGtrslc.failed(err)) return false;
                if (!equal) continue;
                // The search goes on after a match, so that a name occurring twice, in one set or
                // in two, is refused instead of the first being taken.
                if (matched) {
                    found = 0;
                    services::assign(message, " Found two slice elements in header.");
                    return false;
                }
                matched = true;
                argNo = a;
                // Narrows the matched dimension to one position. With argGiven = 0, sizes 3 x 4 x
                // 2 and a match at the third element of argument 2, the slice is 3 x 1 x 2, or 6
                // values.
                lo[i] = hi[i] = e;
            }
        }
        if (!matched) {
            services::assign(message,
                             std::string(" Slice element not found in header \"") + std::string(header) + "\".");
            return false;
        }
        return true;
    };
    const bool selected = select();
    if (err.isError()) return;
    I64 sliceCount = 1;
    bool room = false;
    if (selected) {
        for (std::size_t k = 0; k < 7; ++k) {
            sliceSizes[k] = hi[k] - lo[k] + 1;
            sliceCount *= sliceSizes[k];
        }
        found = 1;
        // start is 1-based, so 6 values from position 5 need a vector of 10.
        room = start >= 1 && static_cast<I64>(vector.size()) >= sliceCount + start - 1;
        if (!room) shortOfRoom = 1;
    }
    if (sparse) {
        // The values are read whatever the outcome, so that the file and
        // the printed lines are left as by a read of the whole array.
        announceSparse(header);
        std::span<float> out;
        // When no slice was chosen or there is no room, out stays empty, and the caller's vector
        // is not handed to the reader.
        if (selected && room)
            out = vector.subspan(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(sliceCount));
        rd7rslc(unit, f.sizes, lo, hi, out, err);
        if (kFgr7ce.failed(err)) return kGtrslc.trace();
        report(kFgr7ce, f.ndim, f.sizes, header, err);
        if (kGtrslc.failed(err)) return;
        return;
    }
    if (!selected || !room) return;
    std::array<I64, 7> stride{};
    stride[0] = 1;
    // Strides over the whole array: sizes 3 x 4 x 2 give 1, 3 and 12.
    for (std::size_t k = 1; k < 7; ++k) stride[k] = stride[k - 1] * sizes[k - 1];
    std::array<std::int32_t, 7> idx = lo;
    I64 to = start - 1;
    // An empty slice must leave here, because the loop copies one value before it tests for the
    // end.
    if (sliceCount == 0) return;
    for (;;) {
        I64 off = 0;
        // For the slice at element 3 of argument 2 in a 3 x 4 x 2 array, the offsets are 6, 7, 8
        // and then 18, 19, 20. The slice is packed without gaps in vector.
        for (std::size_t k = 0; k < 7; ++k) off += (static_cast<I64>(idx[k]) - 1) * stride[k];
        vector[static_cast<std::size_t>(to++)] = whole[static_cast<std::size_t>(off)];
        std::size_t k = 0;
        while (k < 7) {
            // Each counter runs from lo to hi and goes back to lo, not to 1, so the chosen element
            // stays fixed while the others advance.
            if (++idx[k] <= hi[k]) break;
            idx[k] = lo[k];
            ++k;
        }
        if (k == 7) break;
    }
}

// Reads by record number instead of in sequence, with no header search. The sizes must match in
// each position, without leniency for 1s. They are compared after the read, so array may already
// be changed when the error is set.
void r7rdc(int unit, std::int32_t recordNo, const Sizes7& dims, std::span<float> array, const Sizes7& start,
           const Sizes7& expected, ErrMsg& err)
{
    constexpr services::RoutineTrace kTrace{"R7RDC"};
    Sizes7 found = kOnes7;
    rd7rm(unit, "dir", " ", recordNo, dims, array, start, found, err);
    if (kTrace.failed(err)) return;
    if (found != expected) kTrace.fail("E-Sizes not as expected", err);
}

}  // namespace harray
