// Coefficient storage of a generated data program, made from a shape table.
//
// A program's coefficients are FArrays, one per coefficient number, each
// with its element type and its extents given in the shape table: a set
// number (the extent is SSZ of that set at the moment of allocation) or a
// fixed extent compiled into the model.  One CoefficientStorage object
// holds them and carries the storage procedures every program links:
//
//   ssal1c   allocate one coefficient (size check, 5014 for a second
//            allocation, the initialisation preset)
//   ssalac   allocate every coefficient whose post-simulation flag is "n"
//   ssdaac   free every allocated coefficient, in increasing number
//   ssctp    the coefficient's array in the one slot of its type and rank
//   ssutp, ssvtp, ssdauc, ssalvc, zveqn1: empty in a data program
//
// A program that updates coefficients and keeps variable values adds an
// UpdateStorage (ssaluc, ssdauc, ssutp) and a VariableStorage (ssalvc,
// ssdavc, ssvtp), made from shape tables the same way.
//
// What differs between the programs is data (StorageProfile): the trace
// names with their widths, whether a failed release is reported, and the
// modules the coefficients are split into (numbers first to last, each with
// the trace names of its own procedures).
//
//     static driver::CoefficientStorage storage(ombrel::shapeTable(), driver::ombrelProfile());
//     modelaccess::setStorageProcedures(storage.procedures());
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "modelaccess/arrayref.hpp"
#include "modelaccess/storage.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"
#include "services/errors.hpp"

namespace driver {

using modelaccess::ElementType;
using services::ErrMsg;
using services::FArray;

// One extent of a coefficient: SSZ(set) when `set` is positive, else the
// fixed extent `fixed`.
struct Extent {
    std::int32_t set = 0;
    std::int32_t fixed = 0;
};
constexpr Extent overSet(std::int32_t set) { return Extent{set, 0}; }
constexpr Extent fixedExtent(std::int32_t n) { return Extent{0, n}; }

// One row of a shape table.  Rank 0 (a scalar) is kept as one element of
// one dimension.
struct CoefficientShape {
    std::int32_t csno = 0;
    ElementType type = ElementType::real;
    int rank = 0;
    std::array<Extent, modelaccess::kMaxRank> extents{};
};

// One module of a program whose coefficient storage is split at a number:
// coefficients `first` to `last`, and the trace names of the module's own
// allocation, lookup and update-array procedures.
struct StorageModule {
    std::int32_t first = 1;
    std::int32_t last = 0;
    std::string_view ssal1cName;
    std::string_view ssctpName;
    std::string_view ssutpName;
    std::string_view ssalucName;
};

// The per-program differences of the storage procedures.  Trace names are
// kept at their width: a name padded with blanks shows them in the trace.
struct StorageProfile {
    std::string_view ssal1cName;
    std::string_view ssalacName;
    std::string_view ssctpName;
    std::string_view ssdaacName;
    bool ssdaacReportsRelease = false;   // a failed release goes through zvderr
    // A program's own check of a coefficient's shape against the set sizes
    // before it is allocated (a fixed extent the program's routines step
    // over with a set's size): false with the message set refuses it.
    bool (*checkShape)(std::int32_t csno, const FArray<std::int32_t>& ssz, const services::RoutineTrace& trace,
                       ErrMsg& err) = nullptr;
    // The module split.  Empty: one module, a number the storage does not
    // hold found after the size check.  Given: a number outside every
    // module is refused before the size check is asked, under the front
    // procedure's name alone; a failure inside a module shows the module's
    // trace line, then the front procedure's.
    std::span<const StorageModule> modules{};
    // Update arrays and variable values (UpdateStorage, VariableStorage).
    std::string_view ssalucName = "SSALUC    ";
    std::string_view ssutpName = "SSUTP     ";
    std::string_view ssdaucName = "SSDAUC";
    std::string_view ssalvcName = "SSALVC    ";
    std::string_view ssvtpName = "SSVTP     ";
    std::string_view ssdavcName = "SSDAVC";

    // The module holding `number`, or null.
    const StorageModule* moduleOf(std::int32_t number) const;
};

// ombrel: "SSAL1C", "SSCTP" and "SSDAAC" padded to ten, "SSALAC" not; a
// failed release is reported.  darnish: the same names, releases silent.
StorageProfile ombrelProfile();
StorageProfile darnishProfile();

// The 64-bit extents of a shape at the present set sizes (a negative size
// counts as 0); false when the shape names a set beyond `ssz`.
[[nodiscard]] bool shapeExtents(const CoefficientShape& shape, const FArray<std::int32_t>& ssz,
                  std::array<std::int64_t, modelaccess::kMaxRank>& extents, int& rank);

// The preset of an integer coefficient: the real truncated toward zero; a
// NaN or a value no 32-bit integer holds gives INT32_MIN, and no
// floating-point flag is raised either way.
std::int32_t integerPreset(float value);

class UpdateStorage;
class VariableStorage;

class CoefficientStorage {
public:
    // `shapes`: one row per coefficient, numbers 1 to shapes.size() in order.
    CoefficientStorage(std::vector<CoefficientShape> shapes, StorageProfile profile);

    std::int32_t count() const { return static_cast<std::int32_t>(shapes_.size()); }
    const CoefficientShape& shape(std::int32_t csno) const { return shapes_[static_cast<std::size_t>(csno - 1)]; }
    [[nodiscard]] bool allocated(std::int32_t csno) const;
    // The arrays by number, for the statement drivers (real or integer by
    // the coefficient's type).
    FArray<float>& real(std::int32_t csno) { return reals_[static_cast<std::size_t>(csno - 1)]; }
    FArray<std::int32_t>& integer(std::int32_t csno) { return ints_[static_cast<std::size_t>(csno - 1)]; }

    void ssal1c(std::int32_t csno, std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err);
    // One module's own allocation (ssal1c's half): the size check under the
    // module's name, then the allocation when the module holds `csno`; a
    // number of another module that the size check lets through is left
    // alone, the message unchanged.
    void ssal1cIn(const StorageModule& module, std::int32_t csno, std::int32_t mmnst,
                  const FArray<std::int32_t>& ssz, ErrMsg& err);
    // ssal1c for coefficients 1 to n in turn, whatever their post-simulation
    // flags: the first to fail stops the rest.
    void ssal1cEach(std::int32_t n, std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err);
    void ssalac(std::int32_t n, const FArray<char>& flags, std::int32_t mmnst, const FArray<std::int32_t>& ssz,
                ErrMsg& err);
    void ssdaac(ErrMsg& err);
    void ssctp(std::int32_t csno, modelaccess::CoefficientSlots& slots, ErrMsg& err);

    // Empty in a data program: no variables, update arrays or equations.
    static void ssutp(std::int32_t, modelaccess::RealSlots&, ErrMsg&) {}
    static void ssvtp(std::int32_t, modelaccess::RealSlots&, ErrMsg&) {}
    static void ssdauc(ErrMsg&) {}
    static void ssalvc(std::int32_t, const FArray<std::int32_t>&, ErrMsg&) {}

    // The lookups bound to this storage, for setStorageProcedures; the update
    // and variable lookups are those of the storages given, else empty.
    modelaccess::StorageProcedures procedures(UpdateStorage* updates = nullptr, VariableStorage* variables = nullptr);

private:
    // The allocation after the size check, reported under `trace`.
    void allocateChecked(const services::RoutineTrace& trace, std::int32_t csno, const FArray<std::int32_t>& ssz,
                         ErrMsg& err);

    std::vector<CoefficientShape> shapes_;
    StorageProfile profile_;
    std::vector<FArray<float>> reals_;
    std::vector<FArray<std::int32_t>> ints_;
};

// Arrays of real values kept per number (an updated coefficient's changes, a
// variable's values), made from a shape table whose rows name the numbers
// in increasing order, not necessarily contiguous.  Allocation keeps an
// array already allocated as it is (bounds and values): allocating twice is
// harmless.  Nothing is preset.
class NumberedArrays {
public:
    explicit NumberedArrays(std::vector<CoefficientShape> rows);

    std::int32_t count() const { return static_cast<std::int32_t>(rows_.size()); }
    const std::vector<CoefficientShape>& rows() const { return rows_; }
    // The row index of `number`, or -1 when no array is kept for it.
    std::int32_t find(std::int32_t number) const;
    [[nodiscard]] bool holds(std::int32_t number) const { return find(number) >= 0; }
    [[nodiscard]] bool allocated(std::int32_t number) const;
    FArray<float>& array(std::int32_t number);   // `number` must be held

protected:
    // Allocates row k unless allocated: false (status 5014) when the storage
    // cannot be had.  `known` false: the shape names a set beyond `ssz`.
    [[nodiscard]] bool allocateRow(std::size_t k, const FArray<std::int32_t>& ssz, bool& known);
    void releaseAll();
    // The array of row k in the slot of its rank; the other slots untouched.
    void fill(std::size_t k, modelaccess::RealSlots& slots);

    std::vector<CoefficientShape> rows_;
    std::vector<FArray<float>> arrays_;
};

// The update arrays: one per updated coefficient, of its coefficient's shape.
//   ssaluc  allocates every array not yet allocated, module by module, in
//           increasing number; no size check
//   ssdauc  releases them all
//   ssutp   the array in the slot of its rank, the other six null; a number
//           of a module without an update array refused under the module's
//           name, then the front name; outside every module: the front
//           name alone, the slots as passed
class UpdateStorage : public NumberedArrays {
public:
    UpdateStorage(std::vector<CoefficientShape> rows, StorageProfile profile);

    void ssaluc(std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err);
    void ssdauc(ErrMsg& err);
    void ssutp(std::int32_t csno, modelaccess::RealSlots& slots, ErrMsg& err);

private:
    StorageProfile profile_;
};

// The variables' value arrays.
//   ssalvc  for every kept variable in increasing number: the size check
//           ("vc"), also for an allocated array, then the allocation unless
//           allocated; a shape whose element count differs from the model
//           tables' (a fixed extent where the tables name a set of another
//           size) is refused as an internal error naming the variable
//   ssdavc  releases them all
//   ssvtp   the array in the slot of its rank, the other six as passed; a
//           variable without an array: "E-Unexpected VCNO"
class VariableStorage : public NumberedArrays {
public:
    VariableStorage(std::vector<CoefficientShape> rows, StorageProfile profile);

    void ssalvc(std::int32_t mmnst, const FArray<std::int32_t>& ssz, ErrMsg& err);
    void ssdavc(ErrMsg& err);
    void ssvtp(std::int32_t vcno, modelaccess::RealSlots& slots, ErrMsg& err);

private:
    StorageProfile profile_;
};

// The elements of a shape at the present set sizes (a negative size
// counting as 0; 1 for a single value).
std::int64_t presentElements(const CoefficientShape& shape);

// The rows of `shapes` (a coefficient shape table) for the numbers given,
// in increasing order: the update arrays' table from the coefficients'.
std::vector<CoefficientShape> selectShapes(const std::vector<CoefficientShape>& shapes,
                                           std::span<const std::int32_t> numbers);

// A program keeps one storage for the whole process; every run starts with
// no coefficient allocated. Call once, from the program's storage() accessor:
//     static const bool released = driver::releaseAtEachRun(s);
[[nodiscard]] bool releaseAtEachRun(CoefficientStorage& storage);
[[nodiscard]] bool releaseAtEachRun(UpdateStorage& storage);
[[nodiscard]] bool releaseAtEachRun(VariableStorage& storage);

}  // namespace driver
