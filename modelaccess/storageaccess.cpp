/*
 * Finds where the values of a coefficient, an update array or a variable lie, either in the model
 * program's own arrays or in the library's stores. modelStorage takes the argument list from the
 * tables, asks the program's lookup for the array and can check its shape against the present set
 * sizes. realValues and intValues then turn that reference into a flat span. librarySource names
 * the matching library store and the object's start in it, and storeBlock checks that the values
 * fit from there.
 */
#include "modelaccess/storageaccess.hpp"

#include <string>

#include "modelaccess/storage.hpp"
#include "services/core/text.hpp"
#include "services/output.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace modelaccess {

namespace {

// The argument sets lie side by side in the pool, so first 7 with two arguments reads entries 7
// and 8. At most kMaxRank sets are copied, though nargs keeps the number it was given.
ObjectArgs argsOf(std::int32_t nargs, std::int32_t first, const services::FArray<std::int32_t>& pool)
{
    ObjectArgs a;
    a.nargs = nargs;
    for (std::int32_t k = 0; k < nargs && k < kMaxRank; ++k) a.sets[static_cast<std::size_t>(k)] = pool(first + k);
    return a;
}

// A model may store an object with leading dimensions fixed at 1 that its
// argument list does not name (a one-argument variable held as a 1 x n
// array): its elements lie in the order of the argument list's array, so
// the lookup takes the slot of the larger rank when every extra leading
// dimension has extent 1 and no slot of the argument count is filled.
// Returns the number of such leading dimensions (0: `ref` is the slot
// of the argument count).
template <class Slots>
int slotWithFixedLead(const Slots& slots, std::int32_t nargs, ArrayRef& ref)
{
    if (!ref.null()) return 0;
    const int rank = slotRank(nargs);
    for (int r = rank + 1; r <= kMaxRank; ++r) {
        // The first filled slot of larger rank decides. If one of its extra leading extents is not
        // 1 the search ends with 0 and ref stays null, without trying a still wider slot. A
        // one-argument variable stored as 1 x 20 gives that array and returns 1.
        const ArrayRef& wider = slots.slot[static_cast<std::size_t>(r - 1)];
        if (wider.null()) continue;
        bool lead = true;
        for (int d = 1; lead && d <= r - rank; ++d) lead = wider.extent(d) == 1;
        if (!lead) return 0;
        ref = wider;
        return r - rank;
    }
    return 0;
}

}  // namespace

ObjectArgs coefficientArgs(std::int32_t csno)
{
    const auto& m = tables::hsinc1();
    return argsOf(m.csnind(csno), m.csstnp(csno), m.csstn);
}

ObjectArgs variableArgs(std::int32_t vcno)
{
    const auto& m = tables::hsinc1();
    return argsOf(m.vcnind(vcno), m.vcstnp(vcno), m.vcstn);
}

bool modelStorage(const RoutineTrace& trace, StorageKind kind, std::int32_t number, char type, bool checkShape,
                  ArrayRef& ref, ErrMsg& err)
{
    const auto& m = tables::hsinc1();
    const bool variable = kind == StorageKind::variable;
    const ObjectArgs args = variable ? variableArgs(number) : coefficientArgs(number);
    int lead = 0;
    if (kind == StorageKind::coefficient) {
        CoefficientSlots slots;
        ssctp(number, slots, err);
        if (trace.failed(err)) return false;
        // Coefficients must sit in the slot of their own rank and type; the allowance for fixed
        // leading dimensions is made only for variables and update arrays.
        ref = slots.find(args.nargs, type);
    } else {
        RealSlots slots;
        if (variable) ssvtp(number, slots, err);
        else ssutp(number, slots, err);
        if (trace.failed(err)) return false;
        ref = slots.find(args.nargs);
        lead = slotWithFixedLead(slots, args.nargs, ref);
    }
    const std::string name = services::trimmed(variable ? m.vcnam(number) : m.csnam(number));
    if (ref.null()) {
        const std::string_view fmt = kind == StorageKind::coefficient ? R"( Coefficient "%t" (number %i) has no storage.)"
                                     : variable ? R"( Variable "%t" (number %i) has no storage.)"
                                                : R"( The update array of "%t" (number %i) has no storage.)";
        if (!trace.print1(fmt, name, number, err)) return false;
        trace.internal("E-Model storage not allocated", err);
        return false;
    }
    if (!checkShape) return true;
    const int rank = slotRank(args.nargs);
    bool same = ref.rank() == rank + lead;
    // `bad` stays 0 in the message when the rank itself is wrong, since no single argument is then
    // at fault.
    std::int32_t bad = 0;
    for (int d = 1; same && d <= rank; ++d) {
        // An object without arguments must have extent 1, and its argument sets are not looked up.
        // A negative set size counts as 0, so an empty set matches an empty dimension.
        const std::int64_t want = args.nargs == 0 ? 1 : std::max(tables::hsinc5().ssz(args.sets[static_cast<std::size_t>(d - 1)]), 0);
        // The comparison skips the fixed leading dimensions: for 1 x 20 storage with lead 1,
        // argument 1 is checked against extent 2, which is 20.
        if (ref.extent(d + lead) != want) {
            same = false;
            bad = d;
        }
    }
    if (same) return true;
    if (!trace.print1(R"( Storage of "%t" does not match the present sizes of its sets (argument %i).)", name, bad,
                      err))
        return false;
    trace.internal("E-Storage shape differs from set sizes", err);
    return false;
}

namespace {

template <class T>
[[nodiscard]] bool viewValues(const RoutineTrace& trace, const ArrayRef& ref, T* first, std::span<T>& values, ErrMsg& err)
{
    // A null pointer means another element type only if there are values to point at; an empty
    // array may have a null pointer and gives an empty span.
    if (first == nullptr && ref.count() > 0) {
        trace.internal("E-Model storage of another type", err);
        return false;
    }
    // The span steps through memory without gaps, so an array with strides between its elements
    // cannot be passed on in this form.
    if (!ref.contiguous()) {
        trace.internal("E-Model storage not contiguous", err);
        return false;
    }
    values = std::span<T>(first, static_cast<std::size_t>(ref.count()));
    return true;
}

}  // namespace

bool realValues(const RoutineTrace& trace, const ArrayRef& ref, std::span<float>& values, ErrMsg& err)
{
    return viewValues(trace, ref, ref.reals(), values, err);
}

bool intValues(const RoutineTrace& trace, const ArrayRef& ref, std::span<std::int32_t>& values, ErrMsg& err)
{
    return viewValues(trace, ref, ref.ints(), values, err);
}

template <class T>
bool storeBlock(const RoutineTrace& trace, std::string_view storeName, std::span<T> store, std::int64_t start,
                std::int64_t count, std::span<T>& block, ErrMsg& err)
{
    const auto size = static_cast<std::int64_t>(store.size());
    // Positions count from 1. In a store of 100, start 91 with count 10 ends at 100 and fits,
    // while count 11 does not.
    if (start >= 1 && start - 1 + count <= size) {
        // The block runs on to the end of the store and is not cut to `count`, so the caller must
        // keep to its own count.
        block = store.subspan(static_cast<std::size_t>(start - 1));
        return true;
    }
    if (!trace.print1(R"( The values of this object do not fit in %t from position %i.)", storeName,
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(start, INT32_MIN, INT32_MAX)), err))
        return false;
    trace.internal("E-Store too small for the object", err);
    return false;
}

// The template's body is in this source file, so other sources can link only to the two types
// instantiated here.
template bool storeBlock<float>(const RoutineTrace&, std::string_view, std::span<float>, std::int64_t, std::int64_t,
                                std::span<float>&, ErrMsg&);
template bool storeBlock<std::int32_t>(const RoutineTrace&, std::string_view, std::span<std::int32_t>, std::int64_t,
                                       std::int64_t, std::span<std::int32_t>&, ErrMsg&);

namespace {

template <class T>
std::span<T> declared(services::FArray<T>& a, std::int32_t size)
{
    // The declared size is limited to what is really allocated: 500 declared over 300 elements
    // gives 300, and a negative size gives an empty span.
    const std::int64_t n = std::clamp<std::int64_t>(size, 0, a.size());
    return std::span<T>(a.data(), static_cast<std::size_t>(n));
}

}  // namespace

// The spans refer to the stores themselves, so writing through them changes the run's data, and
// they must be fetched again if a store is reallocated. The span of the type not asked for is
// empty. `integer` matters only for coefficients, as variables and updates are real.
LibrarySource librarySource(StorageKind kind, std::int32_t number, bool integer)
{
    const auto& m = tables::hsinc1();
    if (kind == StorageKind::variable) {
        auto& s = tables::simres0();
        return {"SIMRES", declared(s.simres, s.dsmres), {}, m.vcwkst(number)};
    }
    if (kind == StorageKind::update) {
        auto& u = tables::hsinc7();
        return {"UCMEM", declared(u.ucmem, u.ducmem), {}, m.ucwkst(number)};
    }
    // Any mark other than 'n' sends the coefficient to the PS stores, and cswkst is then its start
    // there.
    const bool postsim = m.cspostsim(number) != 'n';
    auto& c = tables::hsinc4();
    auto& p = tables::psimmod2();
    if (integer) {
        return postsim ? LibrarySource{"ICMEMPS", {}, declared(p.icmemps, p.dicmemps), m.cswkst(number)}
                       : LibrarySource{"ICMEM", {}, declared(c.icmem, c.dicmem), m.cswkst(number)};
    }
    return postsim ? LibrarySource{"RCMEMPS", declared(p.rcmemps, p.drcmemps), {}, m.cswkst(number)}
                   : LibrarySource{"RCMEM", declared(c.rcmem, c.drcmem), {}, m.cswkst(number)};
}

}  // namespace modelaccess
