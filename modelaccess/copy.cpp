/*
 * Moves the values of one numbered object between its storage and flat vectors. Both directions
 * work alike: the object's kind and type are settled from the model tables, the storage is
 * obtained as a span, the room is tested, and only then are values copied. pqcuvtv copies outward
 * and pq1datcv inward; ssctri, ssctu and ssritc call them with fixed arguments, while pqutca fills
 * in a request and leaves the work to pqwcvva. Errors travel in err, and each routine returns as
 * soon as a step has failed.
 */
#include "modelaccess/copy.hpp"

#include <algorithm>
#include <string>

#include "harray/realrecords.hpp"
#include "modelaccess/storage.hpp"
#include "modelaccess/storageaccess.hpp"
#include "services/arrayutil.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace modelaccess {

using services::equalTrimmed;

namespace {

// Checks the object and the caller kind of pqcuvtv; false with the
// message set.  `kind` and `integer` describe the object.
[[nodiscard]] bool checkObject(const RoutineTrace& trace, std::string_view caller, std::string_view csvctp, std::int32_t number,
                 std::int32_t updated, StorageKind& kind, bool& integer, ErrMsg& err)
{
    // The number is an index into these tables, so each branch tests its range before reading an
    // entry such as vcstat or cstp.
    const auto& m = tables::hsinc1();
    if (equalTrimmed(csvctp, "cs")) {
        if (number < 1 || number > m.numcs) {
            trace.internal("E - csno out of range", err);
            return false;
        }
        kind = StorageKind::coefficient;
    } else if (equalTrimmed(csvctp, "vc")) {
        if (number < 1 || number > m.numvc) {
            trace.internal("E - vcno out of range", err);
            return false;
        }
        const char st = m.vcstat(number);
        if (st != 'b' && st != 'c' && st != 'B') {
            // If print1 itself fails, the check ends there and the internal error is not raised on
            // top of it.
            if (!trace.print1(R"( Variable "%t" number %i is not in condensed model)", m.vcnam(number), number, err))
                return false;
            trace.internal("E-Variable not in condensed model", err);
            return false;
        }
        kind = StorageKind::variable;
    } else {
        trace.internal("E - bad csvctp (cs/vc)", err);
        return false;
    }
    if (!equalTrimmed(caller, "pq") && !equalTrimmed(caller, "hs")) {
        trace.internal("E - caller should be pq or hs", err);
        return false;
    }
    // The test of kind comes first so that cstp, a coefficient table, is not read with a
    // variable's number.
    integer = kind == StorageKind::coefficient && m.cstp(number) == 'i';
    if (updated == 0) return true;
    if (kind != StorageKind::coefficient) {
        trace.internal("E-Expect CS when are copying updated values", err);
        return false;
    }
    // Only a real coefficient with these two marks has updated values to copy; pqutca makes the
    // same test before it builds its request.
    if (m.cstp(number) != 'r' || m.csiufm(number) != 'y' || m.cspostsim(number) != 'n') {
        if (!trace.print1(R"(Coefficient is "%t" - not updated)", services::trimmed(m.csnam(number)), 0, err))
            return false;
        trace.internal("E-Invalid CSNO", err);
        return false;
    }
    // integer is already false here, since only type 'r' gets this far, so pqcuvtv takes its real
    // path for an update array.
    kind = StorageKind::update;
    return true;
}

}  // namespace

void pqcuvtv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::int32_t updated,
             std::span<float> reals, std::int32_t realStart, std::span<std::int32_t> ints, std::int32_t intStart,
             ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCUVTV"};
    StorageKind kind = StorageKind::coefficient;
    bool integer = false;
    if (!checkObject(kTrace, caller, csvctp, number, updated, kind, integer, err)) return;

    // The shape from the present set sizes.
    const ObjectArgs args = kind == StorageKind::variable ? variableArgs(number) : coefficientArgs(number);
    // counts may hold a 0, extents never does. Set sizes 3 and 0 give counts 3, 0, 1, ..., extents
    // 3, 1, 1, ... and n = 0; an object without arguments keeps n = 1. The product is taken in 64
    // bits because two sets of 100,000 elements already exceed 32.
    harray::Sizes7 counts = harray::kOnes7;
    harray::Sizes7 extents = harray::kOnes7;
    std::int64_t n = 1;
    for (std::int32_t i = 0; i < args.nargs && i < kMaxRank; ++i) {
        const auto k = static_cast<std::size_t>(i);
        counts[k] = std::max(tables::hsinc5().ssz(args.sets[k]), 0);
        extents[k] = std::max(counts[k], 1);
        n *= counts[k];
    }

    // The source.
    std::span<float> realSource;
    std::span<std::int32_t> intSource;
    if (equalTrimmed(caller, "pq")) {
        ArrayRef ref;
        // The flag is true here and false in pq1datcv and pqutca: this routine counts by the set
        // sizes, the other two by the storage's own count.
        if (!modelStorage(kTrace, kind, number, integer ? 'i' : 'r', true, ref, err)) return;
        if (integer ? !intValues(kTrace, ref, intSource, err) : !realValues(kTrace, ref, realSource, err)) return;
    } else {
        // For "hs" the values are a block of n elements from src.start in a library store, which
        // is why n is worked out before the source is looked up.
        const LibrarySource src = librarySource(kind, number, integer);
        if (integer ? !storeBlock(kTrace, src.name, src.ints, src.start, n, intSource, err)
                    : !storeBlock(kTrace, src.name, src.reals, src.start, n, realSource, err))
            return;
    }
    // An empty object ends here, after the source has been checked but before the room is, so a
    // short output vector is no error for it.
    if (n == 0) return;

    if (!integer) {
        harray::RealBlock block;
        // With n above 0 every count is at least 1, so extents and counts are equal and the block
        // fills its array.
        block.array = realSource;
        block.dims = extents;
        block.size = counts;
        harray::CopyRequest copy;
        copy.copy = true;
        // The field has 32 bits, so the length of a larger vector is capped rather than wrapped
        // round.
        copy.dimOutArray = static_cast<std::int32_t>(std::min<std::size_t>(reals.size(), INT32_MAX));
        copy.out = reals;
        copy.outArrayStartPos = realStart;
        copy.copyStyle = "nogaps";
        std::int32_t count = 0;
        harray::wr7rbss(0, "seq", block, copy, harray::SubsetMaps{}, false, false, count, err);
        if (kTrace.failed(err)) return;
        return;
    }
    const auto dim = static_cast<std::int64_t>(ints.size());
    // Positions count from 1: ten values from intStart = 5 end at 14, so a vector of 14 is enough
    // and one of 13 is not.
    if (intStart < 1 || intStart + n - 1 > dim) {
        services::zvto2(R"(DimOutArray=%i and OutArrayStartPos=%i)", R"(\x)", "", "",
                        static_cast<std::int32_t>(std::min<std::int64_t>(dim, INT32_MAX)), intStart, err);
        if (kTrace.failed(err)) return;
        if (!kTrace.print1(R"( So not enough room for array of size %i.)", "",
                           static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX)), err))
            return;
        return kTrace.internal("E-DimOutArray is too small", err);
    }
    services::Dims7 sizes{};
    services::Dims7 starts{};
    services::Dims7 blockCounts{};
    for (std::size_t k = 0; k < 7; ++k) {
        sizes[k] = counts[k];   // the block fills its array: copy it whole, without gaps
        starts[k] = 1;
        blockCounts[k] = counts[k];
    }
    // The test above guarantees that this part of ints exists; taking 1 off turns the position
    // into an offset.
    services::zveqai(sizes, intSource.first(static_cast<std::size_t>(n)),
                     ints.subspan(static_cast<std::size_t>(intStart - 1), static_cast<std::size_t>(n)), starts,
                     blockCounts, err);
    if (kTrace.failed(err)) return;
}

void pq1datcv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::span<const float> reals,
              std::int32_t realStart, std::span<const std::int32_t> ints, std::int32_t intStart, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQ1DATCV"};
    if (!equalTrimmed(caller, "pq"))
        return kTrace.unexpected("CALLER: ", caller, err);
    const auto& m = tables::hsinc1();
    StorageKind kind = StorageKind::coefficient;
    if (equalTrimmed(csvctp, "vc")) kind = StorageKind::variable;
    else if (!equalTrimmed(csvctp, "cs")) return kTrace.unexpected("CSVCTP:", csvctp, err);
    if (number < 1 || number > (kind == StorageKind::variable ? m.numvc : m.numcs)) {
        // The lookup answers for a number without an array; the tables are
        // not read with it.
        if (kind == StorageKind::variable) {
            // Only err is wanted from the lookup and the slots are dropped. If the lookup reports
            // nothing, the range error below is raised instead.
            RealSlots slots;
            ssvtp(number, slots, err);
        } else {
            CoefficientSlots slots;
            ssctp(number, slots, err);
        }
        if (kTrace.failed(err)) return;
        return kTrace.internal(kind == StorageKind::variable ? "E - vcno out of range" : "E - csno out of range", err);
    }
    const bool integer = kind == StorageKind::coefficient && m.cstp(number) == 'i';
    ArrayRef ref;
    if (!modelStorage(kTrace, kind, number, integer ? 'i' : 'r', false, ref, err)) return;
    const std::int64_t n = ref.count();
    const auto dim = static_cast<std::int64_t>(integer ? ints.size() : reals.size());
    const std::int32_t start = integer ? intStart : realStart;
    // This test also applies to an empty object, unlike the one in pqcuvtv: with n = 0 the start
    // may be at most one past the end of the input.
    if (start < 1 || start + n - 1 > dim)
        return kTrace.internal(integer ? "E-Not enough values in InIntArray" : "E-Not enough values in InRealArray",
                               err);
    if (n == 0) return;
    const auto from = static_cast<std::size_t>(start - 1);
    if (integer) {
        std::span<std::int32_t> target;
        if (!intValues(kTrace, ref, target, err)) return;
        // target is a view of the model's own array, so this line changes the model. Values are
        // taken in storage order, first index fastest: for a 3 by 2 array the fourth value goes to
        // element (1,2).
        std::copy_n(ints.begin() + static_cast<std::ptrdiff_t>(from), n, target.begin());
    } else {
        std::span<float> target;
        if (!realValues(kTrace, ref, target, err)) return;
        std::copy_n(reals.begin() + static_cast<std::ptrdiff_t>(from), n, target.begin());
    }
}

void ssctri(std::int32_t csno, std::span<float> rcmem, std::span<std::int32_t> icmem, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SSCTRI"};
    // Both memories are passed because the type is not looked up here; pqcuvtv writes to just one
    // of them.
    pqcuvtv("pq", "cs", csno, 0, rcmem, 1, icmem, 1, err);
    if (kTrace.failed(err)) return;
}

void ssctu(std::int32_t csno, std::span<float> values, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SSCTU"};
    // Fills the place of the integer vector and is never written, as a nonzero updated lets only
    // real coefficients through.
    std::int32_t local[1] = {0};
    pqcuvtv("pq", "cs", csno, 1, values, 1, local, 1, err);
    if (kTrace.failed(err)) return;
}

void ssritc(std::int32_t csno, std::span<const float> rcmem, std::span<const std::int32_t> icmem, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"SSRITC"};
    pq1datcv("pq", "cs", csno, rcmem, 1, icmem, 1, err);
    if (kTrace.failed(err)) return;
}

void pqutca(std::string_view caller, std::int32_t csno, const ArgSelection& selection, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQUTCA"};
    const auto& m = tables::hsinc1();
    if (csno < 1 || csno > m.numcs) return kTrace.internal("E - csno out of range", err);
    if (m.cstp(csno) != 'r' || m.csiufm(csno) != 'y' || m.cspostsim(csno) != 'n') {
        if (!kTrace.print1(R"(Coefficient is "%t" - not updated)", services::trimmed(m.csnam(csno)), 0, err)) return;
        return kTrace.internal("E-Invalid CSNO", err);
    }
    WriteRequest w;
    w.caller = caller;
    w.csvctp = "cs";
    w.number = csno;
    w.writeUpdatedValues = 1;
    // The chosen values must land at their own places within the whole array, hence gaps here
    // where pqcuvtv asks for none.
    w.writeTo = "arr-gaps";
    w.outUnit = 0;
    w.outHeader = " ";
    w.longName = " ";
    w.selection = selection;
    if (equalTrimmed(caller, "pq")) {
        // The room is the array's own, whatever the set sizes say now.
        ArrayRef ref;
        if (!modelStorage(kTrace, StorageKind::coefficient, csno, 'r', false, ref, err)) return;
        std::span<float> own;
        if (!realValues(kTrace, ref, own, err)) return;
        w.dimOutArray = static_cast<std::int32_t>(std::min<std::int64_t>(ref.count(), INT32_MAX));
        w.outArray = own;
        // The span begins at the coefficient's first element, so the start is 1. In the other
        // branch it covers the whole of rcmem, and cswkst gives the coefficient's place in it.
        w.outArrayStartPos = 1;
    } else {
        auto& c = tables::hsinc4();
        w.dimOutArray = c.drcmem;
        // The clamp keeps the span within what rcmem holds, and a negative drcmem gives an empty
        // one.
        w.outArray = std::span<float>(c.rcmem.data(),
                                      static_cast<std::size_t>(std::clamp<std::int64_t>(c.drcmem, 0, c.rcmem.size())));
        w.outArrayStartPos = m.cswkst(csno);
    }
    // Up to here only the request has been filled in, so an earlier return leaves the
    // coefficient's storage unchanged.
    pqwcvva(w, err);
    if (kTrace.failed(err)) return;
}

}  // namespace modelaccess
