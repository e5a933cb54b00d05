#include "driver/genstorage.hpp"

#include <climits>
#include <cmath>
#include <utility>

#include "blocks/pqincf.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "tables/modelsizes.hpp"

namespace driver {

using services::RoutineTrace;

StorageProfile ombrelProfile()
{
    return StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", true};
}

StorageProfile darnishProfile()
{
    return StorageProfile{"SSAL1C    ", "SSALAC", "SSCTP     ", "SSDAAC    ", false};
}

bool shapeExtents(const CoefficientShape& shape, const FArray<std::int32_t>& ssz,
                  std::array<std::int64_t, modelaccess::kMaxRank>& extents, int& rank)
{
    rank = shape.rank < 1 ? 1 : shape.rank;
    extents.fill(1);
    for (int d = 0; d < shape.rank; ++d) {
        const Extent& e = shape.extents[static_cast<std::size_t>(d)];
        std::int64_t n = e.fixed;
        if (e.set > 0) {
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
    const bool held = a.allocated();
    if (held) a.deallocate();
    const bool fill = preset && !held;
    if (!a.allocateN(extents.data(), rank, fill ? value : T())) return services::kNoMemoryStatus;
    return held ? services::kNoMemoryStatus : 0;
}

}  // namespace

void CoefficientStorage::ssal1c(std::int32_t csno, std::int32_t /*mmnst*/, const FArray<std::int32_t>& ssz,
                                ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssal1cName};
    std::int32_t size = 0;
    tables::pqcvsiz("cs", csno, size, err);
    if (kTrace.failed(err)) return;
    // A number the model tables know and the storage does not hold is a
    // fault of the program, never a silent success.
    if (csno < 1 || csno > count()) return kTrace.internal("E-Unexpected CSNO", err);

    std::array<std::int64_t, modelaccess::kMaxRank> extents{};
    int rank = 1;
    // The shape names a set the set table does not hold: the program and
    // its model tables disagree.
    if (!shapeExtents(shape(csno), ssz, extents, rank)) return kTrace.internal("E-Unexpected set number", err);
    if (profile_.checkShape != nullptr && !profile_.checkShape(csno, ssz, kTrace, err)) return;

    const auto& f = blocks::pqincf();
    const bool preset = f.initialise != 0;
    const auto i = static_cast<std::size_t>(csno - 1);
    const int status = shapes_[i].type == ElementType::integer
                           ? allocateArray(ints_[i], extents, rank, preset, integerPreset(f.value))
                           : allocateArray(reals_[i], extents, rank, preset, f.value);
    if (status != 0) kTrace.noMemory(err, status);
}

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

void CoefficientStorage::ssdaac(ErrMsg& err)
{
    const RoutineTrace kTrace{profile_.ssdaacName};
    for (std::int32_t csno = 1; csno <= count(); ++csno) {
        const auto i = static_cast<std::size_t>(csno - 1);
        if (!allocated(csno)) continue;
        // Releasing an FArray cannot fail: the status is always 0, and the
        // report of a failed release stays for the program that makes one.
        const int status = 0;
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
    slots.clear();
    if (csno < 1 || csno > count()) return kTrace.fail("E-Unexpected CSNO", err);
    const auto i = static_cast<std::size_t>(csno - 1);
    const int r = modelaccess::slotRank(shapes_[i].rank);
    if (shapes_[i].type == ElementType::integer)
        slots.integer(r) = modelaccess::ArrayRef::of(ints_[i]);
    else
        slots.real(r) = modelaccess::ArrayRef::of(reals_[i]);
}

modelaccess::StorageProcedures CoefficientStorage::procedures()
{
    modelaccess::StorageProcedures p;
    p.ssctp = [this](std::int32_t csno, modelaccess::CoefficientSlots& slots, ErrMsg& err) { ssctp(csno, slots, err); };
    p.ssutp = &CoefficientStorage::ssutp;
    p.ssvtp = &CoefficientStorage::ssvtp;
    p.zveqn1 = &modelaccess::zveqn1Empty;
    return p;
}

bool releaseAtEachRun(CoefficientStorage& storage)
{
    return services::registerReset([&storage] {
        services::ErrMsg err;
        storage.ssdaac(err);
    });
}

}  // namespace driver
