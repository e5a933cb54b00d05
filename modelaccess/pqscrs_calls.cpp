// pqscrs: the copies between model storage and the transfer buffers, the
// updated values of a later pass, and the writes straight from storage.
#include <algorithm>
#include <cstring>
#include <vector>

#include "harray/realwrite.hpp"
#include "modelaccess/pqscrs_statement.hpp"
#include "modelaccess/storage.hpp"
#include "tables/runtables.hpp"

namespace modelaccess::pqscrs_detail {

namespace {

// The coefficient's array of type 'r' or 'i', checked against the current
// set sizes.
bool coefficientArray(std::int32_t csno, char type, ArrayRef& ref, ErrMsg& err)
{
    const auto& t1 = tables::hsinc1();
    const std::string name(services::trimmedView(t1.csnam(csno)));
    CoefficientSlots slots;
    // The slots come from the shared lookup by coefficient number, and the array is then picked by
    // argument count and type, so a coefficient stored with another count or type is reported as
    // having no storage.
    ssctp(csno, slots, err);
    if (kPqscrs.failed(err)) return false;
    const std::int32_t narg = t1.csnind(csno);
    ref = slots.find(narg, type);
    // The comma form reports through err first and then yields false, so the caller only has to
    // test the result.
    if (ref.null()) return kPqscrs.internal("E-No storage for " + name, err), false;
    for (std::int32_t i = 1; i <= narg; ++i) {
        // csstnp(csno) is the position of the first argument's set in csstn, hence the minus 1:
        // with a start of 5, argument 2 is found at 5 + 2 - 1 = 6.
        const std::int32_t set = t1.csstn(t1.csstnp(csno) + i - 1);
        if (ref.extent(i) != tables::hsinc5().ssz(set))
            return kPqscrs.internal("E-Set size differs from storage of " + name, err), false;
    }
    // The callers move the whole array with a single memcpy of count() entries, which is right
    // only when those entries lie next to each other.
    if (!ref.contiguous()) return kPqscrs.internal("E-Unexpected storage of " + name, err), false;
    return true;
}

// Copies n entries to the front of the buffer. The buffer may be longer, and entries past n keep
// their old values. With n = 0 memcpy is skipped, so an empty array needs no valid pointer.
template <class T>
bool copyOut(const T* from, std::int64_t n, std::span<T> to, ErrMsg& err)
{
    if (n > static_cast<std::int64_t>(to.size())) return kPqscrs.internal("E-Transfer buffer too small", err), false;
    if (n > 0) std::memcpy(to.data(), from, static_cast<std::size_t>(n) * sizeof(T));
    return true;
}

}  // namespace

// The type in the coefficient table decides which span is filled: 'r' fills reals, otherwise ints,
// and the other span is left alone. The result of copyOut is dropped because a failure is already
// in err.
void ssctri(std::int32_t csno, std::span<float> reals, std::span<std::int32_t> ints, ErrMsg& err)
{
    const char type = tables::hsinc1().cstp(csno);
    ArrayRef ref;
    if (!coefficientArray(csno, type, ref, err)) return;
    if (type == 'r') copyOut(ref.reals(), ref.count(), reals, err);
    else copyOut(ref.ints(), ref.count(), ints, err);
}

// The reverse of ssctri: the whole stored array is overwritten from the span that matches the
// type. The size test comes before the copy, so a buffer that is too short leaves storage
// unchanged.
void ssritc(std::int32_t csno, std::span<const float> reals, std::span<const std::int32_t> ints, ErrMsg& err)
{
    const char type = tables::hsinc1().cstp(csno);
    ArrayRef ref;
    if (!coefficientArray(csno, type, ref, err)) return;
    const std::int64_t n = ref.count();
    if (n > static_cast<std::int64_t>(type == 'r' ? reals.size() : ints.size()))
        return kPqscrs.internal("E-Transfer buffer too small", err);
    if (n == 0) return;
    if (type == 'r') std::memcpy(ref.reals(), reals.data(), static_cast<std::size_t>(n) * sizeof(float));
    else std::memcpy(ref.ints(), ints.data(), static_cast<std::size_t>(n) * sizeof(std::int32_t));
}

// Only the variable's number and the real span take part; the two strings and the integer span are
// accepted but not used. The number of values copied is the extent count of the stored array.
void pqcuvtv(std::string_view, std::string_view, std::int32_t number, std::span<float> reals, std::span<std::int32_t>,
             ErrMsg& err)
{
    RealSlots slots;
    ssvtp(number, slots, err);
    if (kPqscrs.failed(err)) return;
    const ArrayRef& ref = slots.find(tables::hsinc1().vcnind(number));
    if (ref.null()) return kPqscrs.internal("E-No storage for variable", err);
    copyOut(ref.reals(), ref.count(), reals, err);
}

// Moves the selected part of the update array into model storage in two steps: 'f' gathers it into
// a dense vector, 't' spreads that vector over storage. Both steps must use the same counts,
// extents, starts and maps, or a value would land on another element.
bool updatedIntoStorage(const Statement& st, const PqscrsArgs&, ErrMsg& err)
{
    RealSlots slots;
    ssutp(st.csno, slots, err);
    if (kPqscrs.failed(err)) return false;
    const ArrayRef& upd = slots.find(st.narg);
    if (upd.null()) return kPqscrs.internal("E-No update array", err), false;
    std::span<float> target;
    Sizes7 dims;
    if (!realStorage(st, target, dims, err)) return false;
    // The product runs over all seven dimensions, with unused ones at 1: counts 3, 4, 1, 1, 1, 1,
    // 1 give 12. A zero count gives 0, and the vector then still gets one entry.
    std::int64_t n = 1;
    for (const auto c : st.count) n *= c;
    std::vector<float> flat(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)));
    const std::span<float> source(upd.reals(), static_cast<std::size_t>(upd.count()));
    harray::pqtrss('f', flat, "?", st.count, dims, source, st.first, sectionMaps(st), err);
    if (kPqscrs.failed(err)) return false;
    harray::pqtrss('t', flat, "?", st.count, dims, target, st.first, sectionMaps(st), err);
    return !kPqscrs.failed(err);
}

bool writeObject(const Statement& st, const PqscrsArgs& a, bool updated, const std::string& longName, ErrMsg& err)
{
    std::span<float> values;
    Sizes7 dims;
    if (updated) {
        RealSlots slots;
        ssutp(st.csno, slots, err);
        if (kPqscrs.failed(err)) return false;
        const ArrayRef& upd = slots.find(st.narg);
        if (upd.null()) return kPqscrs.internal("E-No update array", err), false;
        // Called here for the extents (and the storage check) only: the values it returns are
        // replaced on the next line by the update array, which is then addressed with the same
        // extents.
        if (!realStorage(st, values, dims, err)) return false;
        values = std::span<float>(upd.reals(), static_cast<std::size_t>(upd.count()));
    } else if (!realStorage(st, values, dims, err)) {
        return false;
    }
    harray::RealBlock block;
    block.array = values;
    block.dims = dims;
    block.start = st.first;
    block.size = st.count;
    // In a mapped dimension the map picks the positions, so the start goes back to 1. A fixed
    // element keeps its own start, even with a map count: first 5, 3 with map counts 2, 0 and
    // nothing fixed gives starts 1, 3.
    for (std::size_t k = 0; k < 7; ++k)
        if (st.mapCounts[k] != 0 && st.fixed[k] == 0) block.start[k] = 1;
    harray::SubsetMaps maps = readMaps(st);
    harray::Labelling lab;
    harray::put7ress(a.writeUnit, st.header, harray::CopyRequest{}, block, maps, lab, longName,
                     tables::hsinc1().echo1, err);
    return !kPqscrs.failed(err);
}

bool writeWholeAsReals(const Statement&, const PqscrsArgs&, const std::string&, ErrMsg& err)
{
    return kPqscrs.internal("E-Write of integers as reals not available", err), false;
}

}  // namespace modelaccess::pqscrs_detail
