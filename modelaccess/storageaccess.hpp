// The one way the layer's routines reach an object's model storage: the
// lookup, the slot of the object's type and rank, and the checks that make
// every reach safe.  The lookups themselves report nothing for an array
// that is not allocated, so the test is made here, before any use: no
// storage is an internal error naming the object.  With `checkShape`, the
// array's extents must equal the current sizes of the object's argument
// sets (a set of size 0 matches extent 0, an object without arguments is
// one element): a set grown after the array was allocated would otherwise
// make the routines read or write past it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "modelaccess/arrayref.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace modelaccess {

using services::ErrMsg;
using services::RoutineTrace;

enum class StorageKind { coefficient, update, variable };

// The arguments of coefficient ("cs") or variable ("vc") `number`: the
// count and the argument sets (0 beyond the last).  The number must be in
// its table.
struct ObjectArgs {
    std::int32_t nargs = 0;
    std::array<std::int32_t, kMaxRank> sets{};
};
ObjectArgs coefficientArgs(std::int32_t csno);
ObjectArgs variableArgs(std::int32_t vcno);

// Looks the object up and checks it (above); false with the message set
// and the trace printed under `trace` when it fails.  `type` is 'r' or 'i'
// (update arrays and variables are real).
[[nodiscard]] bool modelStorage(const RoutineTrace& trace, StorageKind kind, std::int32_t number, char type, bool checkShape,
                  ArrayRef& ref, ErrMsg& err);

// The view's values in storage order, as one span (the views of FArray
// storage are contiguous; another view is an internal error).
[[nodiscard]] bool realValues(const RoutineTrace& trace, const ArrayRef& ref, std::span<float>& values, ErrMsg& err);
[[nodiscard]] bool intValues(const RoutineTrace& trace, const ArrayRef& ref, std::span<std::int32_t>& values, ErrMsg& err);

// A block of a library store from `start` to the store's end, `count`
// values wanted: a start below 1 or a store too short is an internal error
// (the store's name in the line), never a read past its end.
template <class T>
[[nodiscard]] bool storeBlock(const RoutineTrace& trace, std::string_view storeName, std::span<T> store, std::int64_t start,
                std::int64_t count, std::span<T>& block, ErrMsg& err);

// Caller kind "hs": where the interpreting program keeps an object's values
// (the update array UCMEM from UCWKST; a coefficient RCMEM or ICMEM from
// CSWKST, RCMEMPS or ICMEMPS for a post-simulation one; a variable SIMRES
// from VCWKST), each store up to its declared size.
struct LibrarySource {
    std::string_view name;            // "RCMEM" ... for messages
    std::span<float> reals;           // the store, when real
    std::span<std::int32_t> ints;     // the store, when integer
    std::int32_t start = 0;
};
LibrarySource librarySource(StorageKind kind, std::int32_t number, bool integer);

}  // namespace modelaccess
