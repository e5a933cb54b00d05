/*
 * Moves large simulation arrays between memory and work files, so that their memory can be given
 * up for a while and the contents brought back. The arrays live in the shared table hsinc5, and
 * block pqmemwf holds a use switch and a unit for each group. A move out rewinds the file, writes
 * the vectors one after another and releases or shrinks the arrays; a move in allocates them
 * again, rewinds and reads. The vectors are told apart only by their position, so the read order
 * must match the write order.
 */
#include "sets/memsharing.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "harray/splitarrays.hpp"
#include "services/core/bytes.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/fileclose.hpp"
#include "services/numtext.hpp"
#include "services/recfile.hpp"
#include "services/sysconst.hpp"
#include "tables/runtables.hpp"
#include "tables/simarrays.hpp"

namespace sets {

using services::RoutineTrace;
using tables::FArray;
using tables::Hsinc5;
using tables::hsinc5;

namespace {

// Only the first five characters count, so a longer text beginning with "gragg" also passes; a
// shorter one simply fails to match.
[[nodiscard]] bool isGraggOrMidpoint(std::string_view method)
{
    const std::string m(method.substr(0, std::min<std::size_t>(5, method.size())));
    return m == "gragg" || m == "midpt";
}

// The record limits of the work files.
struct Limits {
    std::int32_t reals = 0;
    std::int32_t ints = 0;
    std::int32_t chars = 0;
};

[[nodiscard]] bool limits(Limits& l, const RoutineTrace& trace, ErrMsg& err)
{
    l.reals = services::zvbnf1("mmrlr", err);
    // Each later call is made only while err is clear, so the first failure is the one reported.
    if (!err.isError()) l.ints = services::zvbnf1("mmrli", err);
    if (!err.isError()) l.chars = services::zvbnf1("mmrlch", err);
    return !trace.failed(err);
}

bool rewind(int unit, const RoutineTrace& trace, ErrMsg& err)
{
    services::zvrew(unit, err);
    return !trace.failed(err);
}

// Column j of a result-column array whose first extent is the group size.
template <class T>
std::span<T> column(FArray<T>& a, std::int64_t j)
{
    // The first extent runs fastest, so column j starts after j - 1 full columns: with d1 = 100,
    // column 3 starts at offset 200.
    const std::int64_t d1 = a.extent(1);
    return {a.data() + (j - 1) * d1, static_cast<std::size_t>(d1)};
}

// Vector (j, k) of MSTSOL.
std::span<float> mstsolVector(Hsinc5& h, std::int64_t j, std::int64_t k)
{
    // With extents 100 and 4, vector (2, 3) starts at offset (2 * 4 + 1) * 100 = 900.
    const std::int64_t d1 = h.mstsol.extent(1);
    const std::int64_t d2 = h.mstsol.extent(2);
    return {h.mstsol.data() + ((k - 1) * d2 + (j - 1)) * d1, static_cast<std::size_t>(d1)};
}

[[nodiscard]] bool writeReals(int unit, std::span<const float> v, std::int32_t count, const Limits& l, const RoutineTrace& trace,
                ErrMsg& err)
{
    harray::wr1r1(unit, v, 1, count, l.reals, err);
    return !trace.failed(err);
}

[[nodiscard]] bool writeInts(int unit, std::span<const std::int32_t> v, std::int32_t count, const Limits& l,
               const RoutineTrace& trace, ErrMsg& err)
{
    harray::wr1i1(unit, v, 1, count, l.ints, err);
    return !trace.failed(err);
}

[[nodiscard]] bool writeLetters(int unit, const FArray<char>& v, std::int32_t count, const Limits& l, const RoutineTrace& trace,
                  ErrMsg& err)
{
    harray::wr1c1(unit, std::span<const char>(v.data(), static_cast<std::size_t>(v.size())), 1, count, l.chars, err);
    return !trace.failed(err);
}

[[nodiscard]] bool readReals(int unit, std::span<float> v, std::int32_t& total, const RoutineTrace& trace, ErrMsg& err)
{
    harray::rd1r1(unit, v, 1, total, err);
    return !trace.failed(err);
}

[[nodiscard]] bool readInts(int unit, std::span<std::int32_t> v, std::int32_t& total, const RoutineTrace& trace, ErrMsg& err)
{
    harray::rd1i1(unit, v, 1, total, err);
    return !trace.failed(err);
}

[[nodiscard]] bool readLetters(int unit, FArray<char>& v, std::int32_t& total, const RoutineTrace& trace, ErrMsg& err)
{
    harray::rd1c1(unit, std::span<char>(v.data(), static_cast<std::size_t>(v.size())), 1, total, err);
    return !trace.failed(err);
}

[[nodiscard]] bool printMstsol(const RoutineTrace& trace, ErrMsg& err)
{
    Hsinc5& h = hsinc5();
    // The product is formed in 64 bits and then cut to the array's real size, so an array shrunk
    // earlier is printed only as far as it goes.
    const std::int64_t want = static_cast<std::int64_t>(h.dmstsl) * h.tbcol * (h.mmsbt + 1);
    const auto count = static_cast<std::int32_t>(std::min<std::int64_t>(want, h.mstsol.size()));
    if (count <= 0) return true;
    services::zvtoar("t", 0, static_cast<std::int32_t>(h.mstsol.size()), whole(h.mstsol), 1, count, 1, err);
    return !trace.failed(err);
}

}  // namespace

void pqwdmstsol(std::int32_t count, bool debug, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWDMSTSOL"};
    // The print comes before the test of the switch, so debug output appears without a work file
    // too, and before the array is given up.
    if (debug && !printMstsol(kTrace, err)) return;
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usemstsolwk == 0) return;
    Hsinc5& h = hsinc5();
    Limits l;
    if (!limits(l, kTrace, err) || !rewind(w.mstsolwkun, kTrace, err)) return;
    // Calculations run fastest within a column; readpartmstsol counts vectors in this order to
    // find one, so the two must change together.
    for (std::int32_t j = 1; j <= h.mmsbt + 1; ++j)
        for (std::int32_t k = 1; k <= h.dmstsl; ++k)
            if (!writeReals(w.mstsolwkun, mstsolVector(h, j, k), count, l, kTrace, err)) return;
    // Released only once the vectors are written, so a failed write leaves the values in memory;
    // the array is then allocated anew with size 1.
    tables::dall_mstsol(err);
    tables::all_mstsol(1, err);
    if (kTrace.failed(err)) return;
}

// With a work file the array is made anew with size mbncol and, if read is true, filled from the
// file; without one it has stayed in memory and is left alone. count is set by the reads, so after
// them it holds the total of the last vector; otherwise it is unchanged.
void pqarmstsol(bool read, std::int32_t& count, bool debug, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQARMSTSOL"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    Hsinc5& h = hsinc5();
    if (w.usemstsolwk != 0) {
        tables::dall_mstsol(err);
        tables::all_mstsol(h.mbncol, err);
        if (kTrace.failed(err)) return;
        if (read) {
            if (!rewind(w.mstsolwkun, kTrace, err)) return;
            for (std::int32_t j = 1; j <= h.mmsbt + 1; ++j)
                for (std::int32_t k = 1; k <= h.dmstsl; ++k)
                    if (!readReals(w.mstsolwkun, mstsolVector(h, j, k), count, kTrace, err)) return;
        }
    }
    if (debug && !printMstsol(kTrace, err)) return;
}

void readpartmstsol(std::int32_t column, std::int32_t calculation, std::span<float> work, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"ReadPartMSTSOL"};
    Hsinc5& h = hsinc5();
    if (static_cast<std::int64_t>(work.size()) < h.tbcol) return kTrace.internal("E-DimWorkArray is too small", err);
    if (column < 1 || column > h.nsubto + 1 || calculation < 1 || calculation > h.dmstsl)
        return kTrace.internal("E-ThisSubto or ThisMSTSL out of expected range", err);
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usemstsolwk == 0) {
        const std::span<float> v = mstsolVector(h, column, calculation);
        // The copy takes the smaller of the vector's length and tbcol, with a negative tbcol
        // counted as 0, so it stays within both spans.
        std::copy_n(v.begin(), std::min<std::size_t>(v.size(), static_cast<std::size_t>(std::max(0, h.tbcol))),
                    work.begin());
        return;
    }
    if (!rewind(w.mstsolwkun, kTrace, err)) return;
    services::RecordFile* file = services::unitFile(w.mstsolwkun);
    if (file == nullptr) return kTrace.internal("E-MSTSOL work file not open", err);
    // Step over the vectors before the one wanted: the first word of each
    // record says how many records of its vector are still to come.
    const std::int64_t before = static_cast<std::int64_t>(column - 1) * h.dmstsl + (calculation - 1);
    for (std::int64_t v = 0; v < before; ++v) {
        std::int32_t toCome = 0;
        do {
            std::array<std::byte, 4> word{};
            services::IoStatus st;
            if (!file->readRecordPrefix(word, st)) {
                services::zvrerr(w.mstsolwkun, st.code, err);
                return kTrace.trace();
            }
            // A vector of three records whose first words are 3, 2 and 1 is left after the third,
            // because the loop goes on only while the word is above 1.
            toCome = services::getInt32(word, 0);
        } while (toCome > 1);
    }
    std::int32_t total = 0;
    if (!readReals(w.mstsolwkun, work, total, kTrace, err)) return;
}

// Writes fulsol and cpmsol, then for the "gragg" and "midpt" methods the columns of lstsol as
// well. pqarsol1 must be given a method of the same kind, or it would look for a different number
// of vectors.
void pqwdsol1(std::int32_t count, std::string_view method, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWDSOL1"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usesol1wk == 0) return;
    Hsinc5& h = hsinc5();
    const bool gragg = isGraggOrMidpoint(method);
    Limits l;
    if (!limits(l, kTrace, err) || !rewind(w.sol1wkun, kTrace, err)) return;
    if (!writeReals(w.sol1wkun, whole(h.fulsol), count, l, kTrace, err)) return;
    if (!writeReals(w.sol1wkun, whole(h.cpmsol), count, l, kTrace, err)) return;
    if (gragg)
        for (std::int32_t j = 1; j <= h.mmsbt + 1; ++j)
            if (!writeReals(w.sol1wkun, column(h.lstsol, j), count, l, kTrace, err)) return;
    tables::dall_sol1(err);
    if (kTrace.failed(err)) return;
    if (gragg) {
        tables::dall_lstsol(err);
        tables::all_lstsol(1, err);
        if (kTrace.failed(err)) return;
    }
}

void pqarsol1(bool read, std::int32_t& count, std::string_view method, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQARSOL1"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usesol1wk == 0) return;
    Hsinc5& h = hsinc5();
    const bool gragg = isGraggOrMidpoint(method);
    tables::dall_sol1(err);
    if (kTrace.failed(err)) return;
    tables::all_sol1(h.mbncol, err);
    if (kTrace.failed(err)) return;
    if (gragg) {
        tables::dall_lstsol(err);
        tables::all_lstsol(h.mbncol, err);
        if (kTrace.failed(err)) return;
    }
    // Without read the arrays are only allocated again, and count is left as it was.
    if (!read) return;
    if (!rewind(w.sol1wkun, kTrace, err)) return;
    if (!readReals(w.sol1wkun, whole(h.fulsol), count, kTrace, err)) return;
    if (!readReals(w.sol1wkun, whole(h.cpmsol), count, kTrace, err)) return;
    if (gragg)
        for (std::int32_t j = 1; j <= h.mmsbt + 1; ++j)
            if (!readReals(w.sol1wkun, column(h.lstsol, j), count, kTrace, err)) return;
}

// Copies the group to its file and leaves it in memory; pqwdmv adds the release. Four real arrays
// go first, then the integers and the letters, the order in which pqrmvk reads them.
void pqwmvk(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWMVK"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usemvwk == 0) return;
    Hsinc5& h = hsinc5();
    const std::int32_t n = h.tnummv;
    const int u = w.mvwkun;
    Limits l;
    if (!limits(l, kTrace, err) || !rewind(u, kTrace, err)) return;
    for (FArray<float>* a : {&h.mvmaxp, &h.mvmaxc, &h.mvmeap, &h.mvmeac})
        if (!writeReals(u, whole(*a), n, l, kTrace, err)) return;
    if (!writeInts(u, whole(h.mvsint), n, l, kTrace, err)) return;
    if (!writeLetters(u, h.mvxtpc, n, l, kTrace, err)) return;
}

void pqwdmv(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWDMV"};
    pqwmvk(err);
    if (kTrace.failed(err)) return;
    // Reached also when the use switch is off and nothing was written, so the release does not
    // depend on the switch.
    tables::dallmv(err);
    if (kTrace.failed(err)) return;
}

void pqrmvk(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRMVK"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usemvwk == 0) return;
    Hsinc5& h = hsinc5();
    const int u = w.mvwkun;
    if (!rewind(u, kTrace, err)) return;
    std::int32_t total = 0;
    for (FArray<float>* a : {&h.mvmaxp, &h.mvmaxc, &h.mvmeap, &h.mvmeac})
        if (!readReals(u, whole(*a), total, kTrace, err)) return;
    if (!readInts(u, whole(h.mvsint), total, kTrace, err)) return;
    if (!readLetters(u, h.mvxtpc, total, kTrace, err)) return;
    // Each read overwrites total, so the count kept is that of the last array, mvxtpc.
    h.tnummv = total;
}

void pqarmv(bool read, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQARMV"};
    tables::dallmv(err);
    if (kTrace.failed(err)) return;
    // Room is taken from tnummv as it stands before the read, so it must still cover the number
    // written; at least 1 is asked for when it is 0.
    tables::allmv(std::max(1, hsinc5().tnummv), err);
    if (kTrace.failed(err)) return;
    if (!read) return;
    pqrmvk(err);
    if (kTrace.failed(err)) return;
}

void pqwfga(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWFGA"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usefgawk == 0) return;
    Hsinc5& h = hsinc5();
    Limits l;
    if (!limits(l, kTrace, err) || !rewind(w.fgawkun, kTrace, err)) return;
    harray::wr1c1(w.fgawkun, whole(h.vnfga), 6, 1, h.tvnfga, l.chars, err);
    if (kTrace.failed(err)) return;
}

void pqrfga(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQRFGA"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usefgawk == 0) return;
    Hsinc5& h = hsinc5();
    if (!rewind(w.fgawkun, kTrace, err)) return;
    std::int32_t total = 0;
    harray::rd1c1(w.fgawkun, whole(h.vnfga), 6, 1, total, err);
    if (kTrace.failed(err)) return;
    // The count is taken over from the file, replacing the one by which pqarfga sized the array.
    h.tvnfga = total;
}

void pqarfga(bool read, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQARFGA"};
    tables::dalfga(err);
    tables::allfga(std::max(1, hsinc5().tvnfga), err);
    if (kTrace.failed(err)) return;
    if (!read) return;
    pqrfga(err);
    if (kTrace.failed(err)) return;
}

// Gives up the level, solution and column arrays in turn; with write true, values are saved ahead
// of each call that gives up their memory, so the writes and those calls must keep their order.
// With write false the file is not touched and the memory is simply given up.
void pqwdsimwk(std::int32_t ncol, bool write, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWDSIMWK"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usesimwk == 0) return;
    Hsinc5& h = hsinc5();
    const int u = w.simwkun;
    Limits l;
    if (!limits(l, kTrace, err)) return;
    // The file is rewound whenever the group is written, also without
    // levels: the move in reads from the start, and an earlier copy left
    // there would be read back in place of this one.
    if (write && !rewind(u, kTrace, err)) return;
    // Without levels no vector is written here, and pqarsimwk skips the same four by the same
    // test; tlval must therefore not change between the two calls.
    if (write && h.tlval > 0)
        for (FArray<float>* a : {&h.prelev, &h.pstlev, &h.prelvi, &h.pstlvi})
            if (!writeReals(u, whole(*a), h.tlval, l, kTrace, err)) return;
    tables::alllva(1, false, err);
    if (kTrace.failed(err)) return;
    if (write) {
        if (!writeReals(u, whole(h.endsol), h.tbcol, l, kTrace, err)) return;
        if (!writeReals(u, whole(h.pndsol), h.tbcol, l, kTrace, err)) return;
    }
    tables::dallbnc(err);
    if (kTrace.failed(err)) return;
    if (write) {
        if (!writeInts(u, whole(h.lhsmap), ncol, l, kTrace, err)) return;
        if (!writeReals(u, whole(h.cpfsol), ncol, l, kTrace, err)) return;
        if (!writeLetters(u, h.cpxnap, ncol, l, kTrace, err)) return;
        if (!writeLetters(u, h.cpshap, ncol, l, kTrace, err)) return;
    }
    tables::freeColumnWork();
}

// Brings the groups back in the order they were written, allocating each just before it is read.
// Counts from the file are compared with the tables and with ncol, so a file written for other
// sizes ends in an error.
void pqarsimwk(std::int32_t ncol, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQARSIMWK"};
    const blocks::Pqmemwf& w = blocks::pqmemwf();
    if (w.usesimwk == 0) return;
    Hsinc5& h = hsinc5();
    const int u = w.simwkun;
    if (!rewind(u, kTrace, err)) return;
    tables::alllva(std::max(1, h.tlval), false, err);
    if (kTrace.failed(err)) return;
    if (h.tlval > 0) {
        bool same = true;
        for (FArray<float>* a : {&h.prelev, &h.pstlev, &h.prelvi, &h.pstlvi}) {
            std::int32_t n = 0;
            if (!readReals(u, whole(*a), n, kTrace, err)) return;
            same = same && n == h.tlval;
        }
        if (!same) return kTrace.internal("E-NHERE,TLVAL problem", err);
    }
    tables::allbnc(h.mbncol, err);
    if (kTrace.failed(err)) return;
    std::int32_t n1 = 0, n2 = 0;
    if (!readReals(u, whole(h.endsol), n1, kTrace, err)) return;
    if (!readReals(u, whole(h.pndsol), n2, kTrace, err)) return;
    if (n1 != h.tbcol || n2 != h.tbcol) return kTrace.internal("E-NHERE,TBCOL problem", err);
    tables::allocColumnWork("PQARSIMWK", err);
    if (err.isError()) return;
    std::int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    if (!readInts(u, whole(h.lhsmap), c1, kTrace, err)) return;
    if (!readReals(u, whole(h.cpfsol), c2, kTrace, err)) return;
    if (!readLetters(u, h.cpxnap, c3, kTrace, err)) return;
    if (!readLetters(u, h.cpshap, c4, kTrace, err)) return;
    // ncol must equal the value given when the file was written; a difference in one of the four
    // counts is enough to fail.
    if (c1 != ncol || c2 != ncol || c3 != ncol || c4 != ncol)
        return kTrace.internal("E-NHERE,TOTCOL problem", err);
}

}  // namespace sets
