/*
 * Keeps a program's model arrays by number, sizing them from shape rows and the current set sizes
 * and handing them out through lookup slots. Allocation resolves a row with shapeExtents, then
 * allocates through allocateArray for coefficients or allocateRow for update and variable arrays.
 * Failures go into the caller's ErrMsg, and the trace names come from the profile. The procedures
 * rely on two table orders: coefficient rows are indexed by number minus one, while NumberedArrays
 * searches rows sorted by number. The release hooks registered at the end return a storage to the
 * unallocated state, which coefficient allocation needs before it can succeed again.
 */
#include "driver/genstorage.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "blocks/pqincf.hpp"
#include "driver/genarith.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "tables/modelsizes.hpp"

namespace driver {

using services::RoutineTrace;

// The members not listed keep their defaults: no checkShape and no modules. ssal1c therefore takes
// its unsplit branch, and a number the storage lacks is met only after the size check.
StorageProfile ombrelProfile()
{
    return StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", true};
}

StorageProfile darnishProfile()
{
    return StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", false};
}

// Both ends of a range belong to the module: with modules 1 to 40 and 41 to 90, number 41 gives
// the second and 91 gives null. The first match wins, and a default module (1 to 0) holds nothing.
// The pointer refers into the profile's span, so the module table must outlive its use.
const StorageModule* StorageProfile::moduleOf(std::int32_t number) const
{
    for (const StorageModule& m : modules)
        if (number >= m.first && number <= m.last) return &m;
    return nullptr;
}

bool shapeExtents(const CoefficientShape& shape, const FArray<std::int32_t>& ssz,
                  std::array<std::int64_t, modelaccess::kMaxRank>& extents, int& rank)
{
    rank = shape.rank < 1 ? 1 : shape.rank;
    // Dimensions beyond the rank stay 1, and a scalar becomes rank 1 with extent 1. For example,
    // rank 2 with set 3 and fixed extent 5, where ssz(3) is 7, gives 7, 5, 1 and so on.
    extents.fill(1);
    for (int d = 0; d < shape.rank; ++d) {
        const Extent& e = shape.extents[static_cast<std::size_t>(d)];
        std::int64_t n = e.fixed;
        if (e.set > 0) {
            // Tested before ssz is read. On false, the extents filled so far must not be used.
            if (!ssz.allocated() || e.set > ssz.size()) return false;
            n = ssz(e.set);
        }
        extents[static_cast<std::size_t>(d)] = n < 0 ? 0 : n;
    }
    return true;
}

std::int32_t integerPreset(float value)
{
    // Quiet comparisons only: an ordered comparison with a NaN would raise
    // the invalid flag that the next arithmetic check reports.
    if (std::isnan(value)) return INT32_MIN;
    const float t = std::trunc(value);
    // Both bounds are powers of two and exact as floats. The largest 32-bit integer, 2147483647,
    // is not: it would round up to 2147483648, hence the strict upper test. The range must be
    // settled before the cast, which is undefined for a value that does not fit. Within range 2.9
    // gives 2 and -2.9 gives -2.
    if (!(std::isgreaterequal(t, -2147483648.0f) && std::isless(t, 2147483648.0f))) return INT32_MIN;
    return static_cast<std::int32_t>(t);
}

CoefficientStorage::CoefficientStorage(std::vector<CoefficientShape> shapes, StorageProfile profile)
    : shapes_(std::move(shapes)), profile_(profile), reals_(shapes_.size()), ints_(shapes_.size())
{
}

bool CoefficientStorage::allocated(std::int32_t csno) const
{
    if (csno < 1 || csno > count()) return false;
    const auto i = static_cast<std::size_t>(csno - 1);
    return shapes_[i].type == ElementType::integer ? ints_[i].allocated() : reals_[i].allocated();
}

namespace {

// Releases a held array and allocates it anew; the status is 5014 when the
// storage cannot be had and for an array that was already allocated.
template <class T>
int allocateArray(FArray<T>& a, const std::array<std::int64_t, modelaccess::kMaxRank>& extents, int rank,
                  bool preset, const T& value)
{
    // Read before the release, because it decides both the fill and the status. A second
    // allocation still leaves a new array with the present extents, filled with T() instead of the
    // preset, even though 5014 is returned.
    const bool held = a.allocated();
    if (held) a.deallocate();
    const bool fill = preset && !held;
    if (!a.allocateN(extents.data(), rank, fill ? value : T())) return services::kNoMemoryStatus;
    return held ? services::kNoMemoryStatus : 0;
}

}  // namespace

// Without modules the size check comes first and everything is reported under one name. With
// modules the number selects its module first, and ssal1cIn does the size check and the
// allocation.
void CoefficientStorage::ssal1c(std::int32_t csno, std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    if (profile_.modules.empty()) {
        const RoutineTrace kTrace{profile_.ssal1cName};
        std::int32_t size = 0;
        tables::pqcvsiz("cs", csno, size, err);
        if (kTrace.failed(err)) return;
        return allocateChecked(kTrace, csno, ssz, err);
    }
    const RoutineTrace kFront{profile_.ssal1cName};
    const StorageModule* module = profile_.moduleOf(csno);
    if (module == nullptr) return kFront.fail("E-Unexpected CSNO", err);
    // Inside a module its own name reports, the front name follows.
    ssal1cIn(*module, csno, mmnst, ssz, err);
    if (err.isError()) kFront.trace();
}

// When called from ssal1c the number already lies in the module, so the range test below matters
// only to direct callers.
void CoefficientStorage::ssal1cIn(const StorageModule& module, std::int32_t csno, std::int32_t /*mmnst*/,
                                  const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    const RoutineTrace kTrace{module.ssal1cName};
    std::int32_t size = 0;
    tables::pqcvsiz("cs", csno, size, err);
    if (kTrace.failed(err)) return;
    // A number the size check lets through that another module holds:
    // nothing of this module's is touched.
    if (csno < module.first || csno > module.last) return;
    allocateChecked(kTrace, csno, ssz, err);
}

void CoefficientStorage::allocateChecked(const RoutineTrace& kTrace, std::int32_t csno,
                                         const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    // A number the model tables know and the storage does not hold is a
    // fault of the program, never a silent success.
    if (csno < 1 || csno > count()) return kTrace.internal("E-Unexpected CSNO", err);

    std::array<std::int64_t, modelaccess::kMaxRank> extents{};
    int rank = 1;
    // The shape names a set the set table does not hold: the program and
    // its model tables disagree.
    if (!shapeExtents(shape(csno), ssz, extents, rank)) return kTrace.internal("E-Unexpected set number", err);
    // Runs before allocateArray releases anything, so a refused shape leaves an array already held
    // as it was.
    if (profile_.checkShape != nullptr && !profile_.checkShape(csno, ssz, kTrace, err)) return;

    const auto& f = blocks::pqincf();
    const bool preset = f.initialise != 0;
    const auto i = static_cast<std::size_t>(csno - 1);
    const int status = shapes_[i].type == ElementType::integer
                           ? allocateArray(ints_[i], extents, rank, preset, integerPreset(f.value))
                           : allocateArray(reals_[i], extents, rank, preset, f.value);
    if (status != 0) kTrace.noMemory(err, status);
}

// With n = 3 and flags n, y, n, coefficients 1 and 3 are allocated. The flags must cover 1 to n.
// The first failure ends the loop, and arrays allocated before it stay allocated.
void CoefficientStorage::ssalac(std::int32_t n, const FArray<char>& flags, std::int32_t mmnst,
                                const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssalacName};
    for (std::int32_t csno = 1; csno <= n; ++csno) {
        if (flags(csno) != 'n') continue;
        ssal1c(csno, mmnst, ssz, err);
        if (kTrace.failed(err)) return;
    }
}

void CoefficientStorage::ssal1cEach(std::int32_t n, std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    // The message is tested before the first call too: if it already holds an error, nothing is
    // allocated. No trace line is added here, unlike in ssalac.
    for (std::int32_t csno = 1; csno <= n && !err.isError(); ++csno) ssal1c(csno, mmnst, ssz, err);
}

void CoefficientStorage::ssdaac(ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssdaacName};
    for (std::int32_t csno = 1; csno <= count(); ++csno) {
        const auto i = static_cast<std::size_t>(csno - 1);
        if (!allocated(csno)) continue;
        // Releasing an FArray cannot fail: the status is always 0, and the
        // report of a failed release stays for the program that makes one.
        const int status = 0;
        // allocateChecked allocates only the array of the coefficient's own type, so one of these
        // two releases normally meets an unallocated array.
        reals_[i].deallocate();
        ints_[i].deallocate();
        if (status != 0 && profile_.ssdaacReportsRelease) {
            services::zvderr(status, err);
            return kTrace.report(err);
        }
    }
}

void CoefficientStorage::ssctp(std::int32_t csno, modelaccess::CoefficientSlots& slots, ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssctpName};
    // With modules the number is tested first, and a refused one leaves the
    // caller's slots as they were.
    if (!profile_.modules.empty() && profile_.moduleOf(csno) == nullptr) return kTrace.fail("E-Unexpected CSNO", err);
    slots.clear();
    // Still needed with modules, whose ranges may reach past the shape table. By now the slots are
    // cleared, so this refusal leaves them empty. An unallocated coefficient is not refused here;
    // its slot is set from the unallocated array.
    if (csno < 1 || csno > count()) return kTrace.fail("E-Unexpected CSNO", err);
    const auto i = static_cast<std::size_t>(csno - 1);
    const int r = modelaccess::slotRank(shapes_[i].rank);
    if (shapes_[i].type == ElementType::integer)
        slots.integer(r) = modelaccess::ArrayRef::of(ints_[i]);
    else
        slots.real(r) = modelaccess::ArrayRef::of(reals_[i]);
}

modelaccess::StorageProcedures CoefficientStorage::procedures(UpdateStorage* updates, VariableStorage* variables)
{
    modelaccess::StorageProcedures p;
    // The lookups capture this object and the given storages by pointer, so all of them must
    // outlive the returned procedures and stay in place. The empty static lookups are set first
    // and replaced only where a storage is given.
    p.ssctp = [this](std::int32_t csno, modelaccess::CoefficientSlots& slots, ErrMsg& err) { ssctp(csno, slots, err); };
    p.ssutp = &CoefficientStorage::ssutp;
    p.ssvtp = &CoefficientStorage::ssvtp;
    if (updates != nullptr)
        p.ssutp = [updates](std::int32_t csno, modelaccess::RealSlots& slots, ErrMsg& err) {
            updates->ssutp(csno, slots, err);
        };
    if (variables != nullptr)
        p.ssvtp = [variables](std::int32_t vcno, modelaccess::RealSlots& slots, ErrMsg& err) {
            variables->ssvtp(vcno, slots, err);
        };
    p.zveqn1 = &modelaccess::zveqn1Empty;
    return p;
}

NumberedArrays::NumberedArrays(std::vector<CoefficientShape> rows) : rows_(std::move(rows)), arrays_(rows_.size()) {}

// A binary search, valid only while the rows are in increasing number. With rows 2, 5 and 9,
// number 5 gives index 1; number 6 lands on the row of 9, differs from it and gives -1.
std::int32_t NumberedArrays::find(std::int32_t number) const
{
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), number,
                                     [](const CoefficientShape& r, std::int32_t n) { return r.csno < n; });
    if (it == rows_.end() || it->csno != number) return -1;
    return static_cast<std::int32_t>(it - rows_.begin());
}

bool NumberedArrays::allocated(std::int32_t number) const
{
    const std::int32_t k = find(number);
    return k >= 0 && arrays_[static_cast<std::size_t>(k)].allocated();
}

FArray<float>& NumberedArrays::array(std::int32_t number)
{
    return arrays_[static_cast<std::size_t>(find(number))];
}

// False has two causes, told apart by known: false for a set number outside ssz, true for a failed
// allocation. It does not look at whether the row is already allocated; the callers skip such rows
// first.
bool NumberedArrays::allocateRow(std::size_t k, const FArray<std::int32_t>& ssz, bool& known)
{
    std::array<std::int64_t, modelaccess::kMaxRank> extents{};
    int rank = 1;
    known = shapeExtents(rows_[k], ssz, extents, rank);
    if (!known) return false;
    return arrays_[k].allocateN(extents.data(), rank);
}

void NumberedArrays::releaseAll()
{
    for (auto& a : arrays_) a.deallocate();
}

void NumberedArrays::fill(std::size_t k, modelaccess::RealSlots& slots)
{
    slots.real(modelaccess::slotRank(rows_[k].rank)) = modelaccess::ArrayRef::of(arrays_[k]);
}

UpdateStorage::UpdateStorage(std::vector<CoefficientShape> rows, StorageProfile profile)
    : NumberedArrays(std::move(rows)), profile_(profile)
{
}

// A failure returns at once and keeps the rows already allocated, so a later call goes on with the
// missing ones.
void UpdateStorage::ssaluc(std::int32_t /*mmnst*/, const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    const RoutineTrace kFront{profile_.ssalucName};
    // Rows in increasing number are also module by module.
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        if (arrays_[k].allocated()) continue;
        const StorageModule* module = profile_.moduleOf(rows_[k].csno);
        const RoutineTrace kTrace{module != nullptr ? module->ssalucName : profile_.ssalucName};
        bool known = true;
        if (allocateRow(k, ssz, known)) continue;
        if (!known)
            kTrace.internal("E-Unexpected set number", err);
        else
            kTrace.noMemory(err);
        // Without a module the line above already carries the front name, which would otherwise
        // appear twice.
        if (module != nullptr) kFront.trace();
        return;
    }
}

void UpdateStorage::ssdauc(ErrMsg& /*err*/) { releaseAll(); }

void UpdateStorage::ssutp(std::int32_t csno, modelaccess::RealSlots& slots, ErrMsg& err)
{
    const RoutineTrace kFront{profile_.ssutpName};
    const StorageModule* module = profile_.moduleOf(csno);
    if (!profile_.modules.empty() && module == nullptr) return kFront.fail("E-Unexpected CSNO", err);
    slots.clear();
    const std::int32_t k = find(csno);
    if (k >= 0) return fill(static_cast<std::size_t>(k), slots);
    // The test at the top has refused numbers outside a module split, so a null module here means
    // the profile has no modules.
    if (module == nullptr) return kFront.fail("E-Unexpected CSNO", err);
    RoutineTrace{module->ssutpName}.fail("E-Unexpected CSNO", err);
    kFront.trace();
}

VariableStorage::VariableStorage(std::vector<CoefficientShape> rows, StorageProfile profile)
    : NumberedArrays(std::move(rows)), profile_(profile)
{
}

void VariableStorage::ssalvc(std::int32_t /*mmnst*/, const FArray<std::int32_t>& ssz, ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssalvcName};
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        std::int32_t size = 0;
        tables::pqcvsiz("vc", rows_[k].csno, size, err);
        if (kTrace.failed(err)) return;
        // The library reaches the values through the model tables' count:
        // an array of another count would be read or written past its end.
        std::array<std::int64_t, modelaccess::kMaxRank> extents{};
        int rank = 1;
        if (!shapeExtents(rows_[k], ssz, extents, rank)) return kTrace.internal("E-Unexpected set number", err);
        std::int64_t elements = 1;
        for (int d = 0; d < rank && elements <= size; ++d) elements *= extents[static_cast<std::size_t>(d)];
        if (elements != size)
            return kTrace.internal("E-Variable " + std::to_string(rows_[k].csno) + " storage differs from its size",
                                   err);
        if (arrays_[k].allocated()) continue;
        bool known = true;
        if (allocateRow(k, ssz, known)) continue;
        if (!known) return kTrace.internal("E-Unexpected set number", err);
        return kTrace.noMemory(err);
    }
}

void VariableStorage::ssdavc(ErrMsg& /*err*/) { releaseAll(); }

void VariableStorage::ssvtp(std::int32_t vcno, modelaccess::RealSlots& slots, ErrMsg& err)
{
    const std::int32_t k = find(vcno);
    // Refused before fill, so the caller's slots are unchanged.
    if (k < 0) return RoutineTrace{profile_.ssvtpName}.fail("E-Unexpected VCNO", err);
    fill(static_cast<std::size_t>(k), slots);
}

// The rows keep the order of the numbers, which must increase for NumberedArrays::find to work.
// Numbers 2 and 5 copy the rows at index 1 and 4; a number outside the table, 0 included, makes
// at() throw.
std::vector<CoefficientShape> selectShapes(const std::vector<CoefficientShape>& shapes,
                                           std::span<const std::int32_t> numbers)
{
    std::vector<CoefficientShape> rows;
    rows.reserve(numbers.size());
    for (const std::int32_t n : numbers) rows.push_back(shapes.at(static_cast<std::size_t>(n - 1)));
    return rows;
}

// The hook keeps a reference, so the storage must live as long as the hook can run. Its message is
// local and is dropped afterwards.
bool releaseAtEachRun(UpdateStorage& storage)
{
    return services::registerReset([&storage] {
        services::ErrMsg err;
        storage.ssdauc(err);
    });
}

bool releaseAtEachRun(VariableStorage& storage)
{
    return services::registerReset([&storage] {
        services::ErrMsg err;
        storage.ssdavc(err);
    });
}

// After this release the next allocation counts as a first one again: it receives the preset and
// status 0. An array left over from the previous run would make it report 5014.
bool releaseAtEachRun(CoefficientStorage& storage)
{
    return services::registerReset([&storage] {
        services::ErrMsg err;
        storage.ssdaac(err);
    });
}

// Set sizes come from setExtent here, not from an ssz argument as in shapeExtents.
std::int64_t presentElements(const CoefficientShape& shape)
{
    std::int64_t count = 1;
    for (int d = 0; d < shape.rank; ++d) {
        const Extent& e = shape.extents[static_cast<std::size_t>(d)];
        count *= e.set > 0 ? setExtent(e.set) : (e.fixed < 0 ? 0 : e.fixed);
    }
    return count;
}

}  // namespace driver
