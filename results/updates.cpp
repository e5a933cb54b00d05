/*
 * Turns the changes computed in a pass into new coefficient values, prepares the files that
 * receive updated data, and works out text line lengths. pquda works on the caller's arrays alone,
 * apart from the stored values it reads, while pqocuf is driven by the file table hsinc5. pqocuf
 * and skip1ha share helpers that read headers forward and step records back, which is how a file
 * comes to stand before a header already read.
 */
#include "results/updates.hpp"

#include <algorithm>

#include "blocks/cplog1.hpp"
#include "blocks/cplog7.hpp"
#include "blocks/mslave.hpp"
#include "harray/arraycomments.hpp"
#include "harray/checkedread.hpp"
#include "harray/creation.hpp"
#include "harray/headersearch.hpp"
#include "harray/statementfiles.hpp"
#include "services/core/context.hpp"
#include "services/core/text.hpp"
#include "services/debugswitches.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/fileopen.hpp"
#include "services/recfile.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services::switches;

using namespace services;

namespace {

// The number of values of the declared sizes, or -1 when a size is not
// positive.
[[nodiscard]] std::int64_t valueCount(const harray::Sizes7& d)
{
    std::int64_t n = 1;
    for (std::int32_t s : d) {
        // The caller refuses -1, so a zero among the declared sizes is an error, whereas a zero
        // extent is allowed.
        if (s < 1) return -1;
        n *= s;
    }
    return n;
}

}  // namespace

void pquda(const UpdateCall& call, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQUDA"};
    err.clear();
    const std::int64_t n = valueCount(call.declared);
    for (int d = 0; d < 7; ++d)
        if (call.extents[static_cast<std::size_t>(d)] > call.declared[static_cast<std::size_t>(d)])
            return kTrace.internal("E-Update extents exceed the declared sizes", err);
    if (n < 0 || static_cast<std::int64_t>(call.values.size()) < n || static_cast<std::int64_t>(call.update.size()) < n)
        return kTrace.internal("E-Update arrays smaller than the declared sizes", err);

    // Five characters decide the method, as the solution method is stored.
    const std::string_view method = call.method.substr(0, std::min<std::size_t>(5, call.method.size()));
    const bool twoStep = method == "gragg" || method == "midpt";
    // Pass 1 has no earlier step to start from and takes Euler's rule under every method. With
    // gragg and 2 steps, pass 2 is a midpoint step and pass 3 the extra pass.
    const bool euler = call.pass == 1 || !twoStep;
    const bool extraPass = !euler && call.pass > call.steps;
    if (!euler) {
        if (static_cast<std::int64_t>(call.work.size()) < n)
            return kTrace.internal("E-Work array smaller than the declared sizes", err);
        // With a zero switch, work must already hold y.
        if (call.readSwitch != 0) {
            harray::r7rdc(call.dataWorkUnit, call.record, call.declared, call.work, harray::kOnes7, call.declared, err);
            if (kTrace.failed(err)) return;
        }
    }
    const bool clampNegative = pqdebg()(kDebugClampNegativeUpdates) != 0 && call.kind == 'p';

    // Strides of the declared sizes; the loops run over the extents, first
    // index fastest.  A zero extent leaves every value as it was.
    harray::Sizes7 e = call.extents;
    for (std::int32_t s : e)
        if (s < 1) return;
    std::int64_t stride[7];
    stride[0] = 1;
    for (int d = 1; d < 7; ++d) stride[d] = stride[d - 1] * call.declared[static_cast<std::size_t>(d - 1)];
    const float* x = call.values.data();
    float* u = call.update.data();
    const float* y = call.work.data();
    for (std::int32_t i7 = 0; i7 < e[6]; ++i7)
    for (std::int32_t i6 = 0; i6 < e[5]; ++i6)
    for (std::int32_t i5 = 0; i5 < e[4]; ++i5)
    for (std::int32_t i4 = 0; i4 < e[3]; ++i4)
    for (std::int32_t i3 = 0; i3 < e[2]; ++i3)
    for (std::int32_t i2 = 0; i2 < e[1]; ++i2) {
        const std::int64_t base = i2 * stride[1] + i3 * stride[2] + i4 * stride[3] + i5 * stride[4] +
                                  i6 * stride[5] + i7 * stride[6];
        for (std::int64_t k = base; k < base + e[0]; ++k) {
            // u[k] is still the change here and is overwritten below, so an element must be
            // visited only once. The midpoint step starts from y and leaves x out: y = 100 and d =
            // 12 give 124. In the extra pass the grouping of the sum decides how it rounds.
            float v;
            if (euler)
                v = u[k] + x[k];
            else if (!extraPass)
                v = 2.0f * u[k] + y[k];
            else
                v = 0.5f * ((y[k] + x[k]) + u[k]);
            // The negated comparison catches NaN too, which v < 0 would let through. With x = 50
            // and a change of -60, v = -10 becomes 0.5.
            if (clampNegative && !(v >= 0.0f)) v = x[k] / 100.0f;
            u[k] = v;
        }
    }
}

// flrls serves first as the running maximum of values a line and only at the end as lengths, so
// its entries must come in as zero: a value left there joins the maximum. A file number out of
// range returns before the conversion.
void pqrlut(std::span<const char> rdtxor, std::span<const std::int32_t> rdfln, std::span<const std::int32_t> rddrls,
            std::span<std::int32_t> flrls, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRLUT"};
    err.clear();
    const std::size_t reads = std::min({rdtxor.size(), rdfln.size(), rddrls.size()});
    for (std::size_t r = 0; r < reads; ++r) {
        if (rdtxor[r] != 's') continue;
        const std::int32_t f = rdfln[r];
        if (f < 1 || static_cast<std::size_t>(f) > flrls.size()) return kTrace.internal("E-FLNO out of range", err);
        std::int32_t& length = flrls[static_cast<std::size_t>(f - 1)];
        length = std::max(length, rddrls[r]);
    }
    // A longest line of 20 values gives 321; 0 stays 0 and keeps marking a file with no such read.
    for (std::int32_t& length : flrls)
        if (length > 0) length = 16 * length + 1;
}

namespace {

constexpr RoutineTrace kPqocuf{"PQOCUF"};
constexpr RoutineTrace kSkip1ha{"SKIP1HA"};

// Reads the next header and its data-type records; `back` the records to
// step back over to stand before the header again.
[[nodiscard]] bool nextHeader(int unit, std::string& header, std::int32_t& back, bool& atEnd,
                              const RoutineTrace& trace, ErrMsg& err)
{
    header = blanks(40);
    std::int32_t found = 0, end = 0;
    harray::getnextheaderon4bfile(unit, 0, found, header, back, end, err);
    if (trace.failed(err)) return false;
    atEnd = end != 0 || found == 0;
    // With one data-type record read, back goes from 1 to 2. At the end of the file it is not
    // adjusted, and callers do not step back then.
    if (!atEnd) back += 1;   // the header record itself
    return true;
}

[[nodiscard]] bool stepBack(int unit, std::int32_t records, const RoutineTrace& trace, ErrMsg& err)
{
    services::RecordFile* file = services::unitFile(unit);
    if (file == nullptr) {
        trace.internal("E-Unit not open", err);
        return false;
    }
    services::IoStatus st;
    for (std::int32_t i = 0; i < records; ++i) {
        if (!file->backspace(st)) {
            trace.fail("E-" + st.message, err);
            return false;
        }
    }
    return true;
}

// Stands the file after its first `arrays` header arrays whose header does
// not begin with "XX" (at its end when it has no more).
[[nodiscard]] bool afterDataArrays(int unit, std::int32_t arrays, ErrMsg& err)
{
    std::int32_t seen = 0;
    for (;;) {
        std::string header;
        std::int32_t back = 0;
        bool atEnd = false;
        if (!nextHeader(unit, header, back, atEnd, kPqocuf, err)) return false;
        if (atEnd) return true;
        if (header.compare(0, 2, "XX") == 0) continue;
        // The count is tested only on meeting a further data array, so "XX" arrays right after the
        // last counted one are kept: with arrays = 1 and the headers AAAA, XXAA, BBBB the file
        // stands before BBBB.
        if (seen == arrays) return stepBack(unit, back, kPqocuf, err);
        ++seen;
    }
}

[[nodiscard]] bool oldOrWuv(const std::string& type)
{
    const std::string_view t = trimmedView(type);
    return t == "old" || t == "wuv";
}

}  // namespace

void skip1ha(int unit, std::string& header, ErrMsg& err)
{
    err.clear();
    std::int32_t back = 0;
    bool atEnd = false;
    if (!nextHeader(unit, header, back, atEnd, kSkip1ha, err)) return;
    if (atEnd) {
        header = blanks(40);
        return;
    }
    // Where an array ends shows only at the next header, which is read and then stepped back over.
    // When there is none the file stays at its end, and the next call returns a blank header.
    std::string next;
    if (!nextHeader(unit, next, back, atEnd, kSkip1ha, err)) return;
    if (!atEnd && !stepBack(unit, back, kSkip1ha, err)) return;
}

void pqocuf(const UpdateFilesCall& call, ErrMsg& err)
{
    err.clear();
    const tables::Hsinc5& t = tables::hsinc5();
    const std::int32_t k = call.slot;
    const std::int32_t numfl = t.numfl;
    bool textFiles = false;
    for (std::int32_t f = 1; f <= numfl; ++f)
        if (t.flsm(f) != 0 && t.flfm(f) == 't' && oldOrWuv(t.fltyp(f))) textFiles = true;
    // Slot 2 calls for the extra file on flag A, formulaInitial or a text file; slots 5 to 7 on
    // flag B or a text file; slots 3 and 4 on the same two, but only under flag C.
    const bool extra = (k == 2 && (call.flagA || call.formulaInitial || textFiles)) ||
                       ((call.flagB || textFiles) && ((k >= 5 && k <= 7) || ((k == 3 || k == 4) && call.flagC)));
    if (extra) {
        // The extra file takes entry numfl + 1, which must lie within the table before the loop
        // indexes it.
        tstlei(numfl + 1, t.mmnfl, "E 1 430", err);
        if (kPqocuf.checkFailed(err)) return;
    }
    const bool approximate = blocks::cplog1().keepIntermediate != 0;
    const bool noAccurateRun = blocks::cplog7().noAccurateRun != 0;
    for (std::int32_t f = 1; f <= numfl + (extra ? 1 : 0); ++f) {
        const bool extraFile = f == numfl + 1;
        if (!extraFile && !(t.flsm(f) != 0 && oldOrWuv(t.fltyp(f)) && t.flfm(f) == 'h' &&
                            (t.fludst(f) == 'y' || trimmedView(t.fltyp(f)) == "wuv")))
            continue;
        if ((k == 3 || k == 4) && !call.flagC) continue;
        // The extra file's final version goes under name 5, so it takes the branch that opens a
        // new file and gets no creation records.
        const std::int32_t slot = extraFile && k == 2 ? 5 : k;
        harray::pqcfn(f, slot, err);
        if (kPqocuf.failed(err)) return;
        const std::string name(trimmedView(t.afn(f, slot)));
        int opened = 0;
        if (!extraFile && slot == 2) {
            opflpn(call.unit, name, "wro", "header", opened, err);
            if (err.isError() || opened == 0) return kPqocuf.fail("E-WRO header file not opened", err);
            // The position chosen here decides what survives: after the counted data arrays the
            // rest is replaced, while at the end of the file everything is kept.
            if (approximate && noAccurateRun) {
                if (!afterDataArrays(call.unit, t.flntru(f), err)) return;
            } else {
                int positioned = 0;
                endseq(call.unit, "header", positioned, err);
                if (err.isError() || positioned == 0) return kPqocuf.fail("E-ENDSEQ failed", err);
            }
        } else {
            opflpn(call.unit, name, "new", "header", opened, err);
            if (err.isError() || opened == 0) return kPqocuf.fail("E-Unable to open a header update file", err);
        }
        // An approximate run with an accurate run still to follow adds no creation records or
        // history to the final file.
        if (slot == 2 && (!approximate || noAccurateRun)) {
            harray::wrcref(call.unit, call.identity, "header", err);
            if (!err.isError())
                harray::pqwhs(call.unit, "header", call.identity, 0, call.solutions, call.steps, call.method, err);
            if (kPqocuf.failed(err)) return;
        }
        // The next file is opened on the same unit, so this one is closed first.
        clseq(call.unit, "keep", err);
        if (kPqocuf.failed(err)) return;
        // An intermediate version now exists on disk whether or not a
        // statement writes to it: its status says so, as after a write,
        // so that the closing after a failure deletes it (a servant keeps
        // its versions for its master).
        if (slot >= 3) tables::hsinc5().afs(f, slot) = blocks::mslave().isslave != 0 ? 'k' : 'd';
    }
}

}  // namespace results

