/*
 * Keeps the run's growable tables in one static object and allocates, fills and enlarges them. An
 * allocator hands its array, with the size word where there is one, the new size and the fill
 * value to allocateGroup, which reports through err. pqincp enlarges a store on demand: it finds
 * the size word by name, checks it against the caller's value and, except for the values stack,
 * goes through grow, which carries the old contents over.
 */
#include "tables/stores.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "blocks/pqincf.hpp"
#include "services/core/context.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"

namespace tables {

using services::allocateGroup;
using services::blanks;
using services::groupArray;
using services::RoutineTrace;
using services::TableAllocator;

namespace {

struct Stores {
    Hsinc3 hsinc3;
    Hsinc6 hsinc6;
    Hsinc4 hsinc4;
    Psimmod2 psimmod2;
    Hsinc7 hsinc7;
    Simres0 simres0;
    Pqsmvl pqsmvl;
    Hsinc8 hsinc8;
    Smvlst0 smvlst0;
    Hsinc5b hsinc5b;
};

Stores g_stores;

// The reset assigns over the same object, so references from the accessors below stay valid, while
// pointers into the arrays do not.
const bool g_registered = services::registerReset([] { g_stores = Stores{}; });

Stores& stores()
{
    (void)g_registered;
    return g_stores;
}

// The fill of a new coefficient memory: the initialisation value when its
// switch is on (the integer memories take it truncated toward zero).
float realFill()
{
    const auto& f = blocks::pqincf();
    return f.initialise != 0 ? f.value : 0.0f;
}

std::int32_t integerFill()
{
    const auto& f = blocks::pqincf();
    if (f.initialise == 0) return 0;
    // Truncation makes 2.9 into 2 and -2.9 into -2. The upper bound of the test is strict because
    // 2147483647 has no exact float and would round to 2147483648. A NaN fails both comparisons
    // and so also gives 0.
    const float v = std::trunc(f.value);
    // A value no 32-bit integer can hold leaves the store at 0 rather than
    // make the conversion undefined.
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<std::int32_t>(v);
}

}  // namespace

Hsinc3& hsinc3() { return stores().hsinc3; }
Hsinc6& hsinc6() { return stores().hsinc6; }
Hsinc4& hsinc4() { return stores().hsinc4; }
Psimmod2& psimmod2() { return stores().psimmod2; }
Hsinc7& hsinc7() { return stores().hsinc7; }
Simres0& simres0() { return stores().simres0; }
Pqsmvl& pqsmvl() { return stores().pqsmvl; }
Hsinc8& hsinc8() { return stores().hsinc8; }
Smvlst0& smvlst0() { return stores().smvlst0; }
Hsinc5b& hsinc5b() { return stores().hsinc5b; }

// At least one entry is allocated even for n of 0 or less; the other allocators here pass n on as
// it is.
void allel(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLEL", "dp"};
    auto& t = hsinc3();
    allocateGroup(kAllocator, action, err, groupArray(t.stel, t.mmel, std::max(1, n), blanks(kElementNameLength)));
}

void allssm(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLSSM", "dp"};
    auto& t = hsinc6();
    allocateGroup(kAllocator, action, err, groupArray(t.ssmp, t.dssmp, n, std::int32_t{0}));
}

// The fill is looked up at each call, so a later growth uses the switch and value in force at that
// moment.
void allrcm(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLRCM", "d?p"};
    auto& t = hsinc4();
    allocateGroup(kAllocator, action, err, groupArray(t.rcmem, t.drcmem, n, realFill()));
}

void allicm(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLICM", "d?p"};
    auto& t = hsinc4();
    allocateGroup(kAllocator, action, err, groupArray(t.icmem, t.dicmem, n, integerFill()));
}

void allrcmps(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLRCMPS", "d?p"};
    auto& t = psimmod2();
    allocateGroup(kAllocator, action, err, groupArray(t.rcmemps, t.drcmemps, n, realFill()));
}

void allicmps(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLICMPS", "d?p"};
    auto& t = psimmod2();
    allocateGroup(kAllocator, action, err, groupArray(t.icmemps, t.dicmemps, n, integerFill()));
}

// Filled with zero whatever the initialisation switch says, unlike the rcmem and icmem stores.
void allucm(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLUCM", "d?p"};
    auto& t = hsinc7();
    allocateGroup(kAllocator, action, err, groupArray(t.ucmem, t.ducmem, n, 0.0f));
}

void allcow(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLCOW", "dp"};
    auto& t = hsinc8();
    allocateGroup(kAllocator, action, err, groupArray(t.rcow, t.drcow, n, 0.0f));
}

// "p" allocates, and "d" acts only when n is above the present size: with dsmval at 100, "d" with
// 80 changes nothing. Another action is passed over without a message.
void allsmv(std::string_view action, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocate{"ALLSMV", "p"};
    static constexpr TableAllocator kEnlarge{"ALLSMV", "d", true};
    auto& t = pqsmvl();
    const std::string_view a = services::trimmedView(action);
    if (a == "p") {
        allocateGroup(kAllocate, a, err, groupArray(t.stmval, t.dsmval, n, std::int32_t{0}));
    } else if (a == "d" && n > t.dsmval) {
        allocateGroup(kEnlarge, a, err, groupArray(t.stmval, t.dsmval, n, std::int32_t{0}));
    }
}

void pqaiinsvsk(std::string_view action, std::int32_t size1, std::int32_t size2, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"QBAIINSVSK", "dp", true};
    auto& t = hsinc3();
    auto stack = groupArray(t.iinsValuesStack, t.dimIinsValuesStack, size1, std::int32_t{0});
    // The fallback is passed by address; size2 is a parameter and outlives the allocateGroup call
    // that may need it.
    stack.setFallback(&size2);
    allocateGroup(kAllocator, action, err, stack);
}

void allsmr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLSMR", ""};
    auto& t = simres0();
    allocateGroup(kAllocator, "", err, groupArray(t.simres, t.dsmres, n, 0.0f));
}

// No size word is kept for this list, and its entries start at -1, not 0.
void allSmvlst(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_SMVLST", ""};
    auto& t = smvlst0();
    allocateGroup(kAllocator, "", err, groupArray(t.smvlst, nullptr, n, std::int32_t{-1}));
}

void allmco1(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLMCO", "dp"};
    auto& t = hsinc5b();
    // lrw alone decides the action for the whole group, so the four arrays must be allocated and
    // released together; they also share the one size word mco.
    allocateGroup(kAllocator, t.lrw.allocated() ? "d" : "p", err, groupArray(t.ent, t.mco, n, 0.0f),
                  groupArray(t.icn, t.mco, n, std::int32_t{0}), groupArray(t.adr, t.mco, n, std::int32_t{0}),
                  groupArray(t.lrw, t.mco, n, std::int32_t{0}));
}

namespace {

// Shared by grow and pqincp, so errors of both are traced as PQINCP. grow adds the trace itself,
// which is why pqincp returns straight after it.
constexpr RoutineTrace kPqincp{"PQINCP"};

// Steps 5 to 8 of the growth of one store: the used part out, the store
// allocated again at its new size by its own allocator (which fills it),
// the used part back.
template <class T>
void grow(FArray<T>& store, std::int32_t need, std::int32_t& current,
          void (*allocator)(std::string_view, std::int32_t, ErrMsg&), ErrMsg& err)
{
    // current may be the store's own size word, passed by reference, so its value is taken before
    // the allocator can change it.
    const std::int32_t old = current;
    FArray<T> saved;
    // A negative size word counts as 0, and no more is copied than the array holds.
    const std::int64_t keep = std::min<std::int64_t>(std::max(0, old), store.size());
    if (!saved.allocate({keep})) return kPqincp.noMemory(err);
    std::copy_n(store.data(), keep, saved.data());
    // Three halves of the current size, in 64-bit: a size no 32-bit size
    // word can hold is refused as memory that cannot be had.
    const std::int64_t wanted = std::max<std::int64_t>(need, 3 * static_cast<std::int64_t>(old) / 2);
    // With old at 1000, a need of 1001 gives 1500 and a need of 4000 gives 4000. With old at
    // 1500000000 the three halves pass the limit, so the growth is refused even if need itself
    // would fit. The store is still untouched here.
    if (wanted > std::numeric_limits<std::int32_t>::max()) return kPqincp.noMemory(err);
    allocator("d", static_cast<std::int32_t>(wanted), err);
    // After a failure the saved part is not put back, so the caller must not go on using the
    // store.
    if (err.isError()) return kPqincp.trace();
    // Entries beyond the copied part keep the allocator's fill.
    std::copy_n(saved.data(), std::min(keep, store.size()), store.data());
}

}  // namespace

// Makes sure a store has room for need entries. Pointers into its data must be fetched again after
// a call that enlarged it.
void pqincp(std::int32_t need, std::int32_t& current, std::string_view sizeName, ErrMsg& err)
{
    // This comes before the name is looked at, so an unknown name is noticed only once growth is
    // needed.
    if (need <= current) return;
    const std::string_view name = services::trimmedView(sizeName);
    // A new store needs a line here and another in the dispatch below, since a name known only
    // here would end in the last call and enlarge ssmp.
    std::int32_t* word = nullptr;
    if (name == "MMEL") word = &hsinc3().mmel;
    else if (name == "DRCMEM") word = &hsinc4().drcmem;
    else if (name == "DICMEM") word = &hsinc4().dicmem;
    else if (name == "DRCMEMPS") word = &psimmod2().drcmemps;
    else if (name == "DICMEMPS") word = &psimmod2().dicmemps;
    else if (name == "DSSMP") word = &hsinc6().dssmp;
    else if (name == "Dim_IINS_Values_Stack") word = &hsinc3().dimIinsValuesStack;
    if (word == nullptr) return kPqincp.internal("E-Unexpected DNAME '" + std::string(name) + "'", err);
    // The caller's size must agree with the size word, otherwise the amount to save would be
    // wrong; nothing has been changed yet.
    if (*word != current) return kPqincp.internal("E-curval/" + std::string(name) + " problem", err);

    if (name == "Dim_IINS_Values_Stack") {
        // The stack asks for double, with need as the fallback: a need of 500 asks for 1000, or
        // else 500. Doubling in 64-bit lets 1200000000 be cut to 2147483647 instead of
        // overflowing.
        const std::int64_t twice = 2 * static_cast<std::int64_t>(need);
        pqaiinsvsk("d", static_cast<std::int32_t>(std::min<std::int64_t>(twice, std::numeric_limits<std::int32_t>::max())),
                   need, err);
        if (err.isError()) kPqincp.trace();
        return;
    }
    if (name == "MMEL") return grow(hsinc3().stel, need, current, allel, err);
    if (name == "DRCMEM") return grow(hsinc4().rcmem, need, current, allrcm, err);
    if (name == "DICMEM") return grow(hsinc4().icmem, need, current, allicm, err);
    if (name == "DRCMEMPS") return grow(psimmod2().rcmemps, need, current, allrcmps, err);
    if (name == "DICMEMPS") return grow(psimmod2().icmemps, need, current, allicmps, err);
    // Only "DSSMP" is left at this point.
    grow(hsinc6().ssmp, need, current, allssm, err);
}

}  // namespace tables
