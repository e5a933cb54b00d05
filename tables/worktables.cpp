/*
 * Keeps one program-wide set of work modules and the routines that allocate, resize and free their
 * arrays. The accessors hand out references into that one object, so all callers see the same
 * arrays and counters. Allocation goes through allocateGroup with an allocator carrying the
 * routine's name, while the work arrays are freed through release, which reports an array that is
 * not allocated. A registered reset puts every module back to its default state.
 */
#include "tables/worktables.hpp"

#include "services/core/context.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/hashtable.hpp"

namespace tables {

using services::allocateGroup;
using services::blanks;
using services::groupArray;
using services::RoutineTrace;
using services::TableAllocator;

namespace {

// A module added here is covered by the reset without further code, because the whole struct is
// assigned at once.
struct WorkModules {
    Zvrwk zvrwk;
    Zviwk zviwk;
    Zvcwk zvcwk;
    Zvdup1 zvdup1;
    Zvaccsum zvaccsum;
};

WorkModules g_work;
// Registration happens as a side effect of this initializer. The reset assigns in place, so
// references to the modules stay valid, but references to array elements do not.
const bool g_registered = services::registerReset([] { g_work = WorkModules{}; });

WorkModules& work()
{
    (void)g_registered;
    return g_work;
}

// Frees the array only; the module's size field keeps its last value, so test allocated() rather
// than the size.
template <class T>
void release(FArray<T>& array, const services::RoutineTrace& trace, ErrMsg& err)
{
    if (!array.allocated()) {
        services::zvderr(1, err);
        trace.report(err);
        return;
    }
    array.deallocate();
}

}  // namespace

Zvrwk& zvrwk() { return work().zvrwk; }
Zviwk& zviwk() { return work().zviwk; }
Zvcwk& zvcwk() { return work().zvcwk; }
Zvdup1& zvdup1() { return work().zvdup1; }
Zvaccsum& zvaccsum() { return work().zvaccsum; }

void zvarw(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ZVARW", ""};
    allocateGroup(kAllocator, "", err, groupArray(zvrwk().rwork, zvrwk().drwork, n, 0.0f));
}

void zvdrw(ErrMsg& err) { release(zvrwk().rwork, services::RoutineTrace{"ZVDRW"}, err); }

void zvaiw(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ZVAIW", ""};
    allocateGroup(kAllocator, "", err, groupArray(zviwk().iwork, zviwk().diwork, n, std::int32_t{0}));
}

void zvdiw(ErrMsg& err) { release(zviwk().iwork, services::RoutineTrace{"ZVDIW"}, err); }

void zvacw(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ZVACW", ""};
    allocateGroup(kAllocator, "", err, groupArray(zvcwk().cwork, zvcwk().dcwork, n, blanks(kWorkLineLength)));
}

void zvdcw(ErrMsg& err) { release(zvcwk().cwork, services::RoutineTrace{"ZVDCW"}, err); }

void alldup1(std::string_view action, std::int32_t n, ErrMsg& err)
{
    // "d" keeps the names that fit: a list made smaller gets its first n
    // names back, never more than it holds.
    static constexpr TableAllocator kAllocator{"ALLDUP1", "dp", true};
    Zvdup1& d = zvdup1();
    allocateGroup(kAllocator, action, err, groupArray(d.dupTestStrings, d.dimDupTestStrings, n, blanks(12)));
}

// A list that is not allocated is no error here, unlike in release, and dimDupTestStrings is not
// cleared.
void dalldup1(ErrMsg& /*err*/)
{
    Zvdup1& d = zvdup1();
    if (d.dupTestStrings.allocated()) d.dupTestStrings.deallocate();
}

void zvedp1(ErrMsg& err)
{
    services::dallhst(err);
    // On a hash table error the list stays allocated and `err` goes back to the caller.
    if (err.isError()) return RoutineTrace{"ZVEDP1"}.trace();
    dalldup1(err);
}

void pqacsall(std::string_view type, std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"PQACSALL", "dp"};
    static constexpr RoutineTrace kTrace{"PQACSALL"};
    const std::string_view t = services::trimmedView(type);
    Zvaccsum& s = zvaccsum();
    FArray<std::string>* lines = nullptr;
    if (t == "v") lines = &s.varAccSumStrings;
    else if (t == "d") lines = &s.dataAccSumStrings;
    else return kTrace.internal("E-Unexpected SumType", err);
    // The action follows from the state: "p" for a first call, "d" when lines exist. This "d" is
    // unrelated to the type "d". No size field is passed, so the array's own size is the only
    // record of n.
    allocateGroup(kAllocator, lines->allocated() ? "d" : "p", err,
                  groupArray(*lines, nullptr, n, blanks(kSummaryLineLength)));
    if (err.isError()) return;
    // Only the chosen summary is reset; a call with "v" leaves the data lines, their count and
    // their kind untouched.
    if (t == "v") {
        s.numVarSumStrings = 0;
        s.varAccSumType = ' ';
    } else {
        s.numDataSumStrings = 0;
        s.dataAccSumType = ' ';
    }
}

}  // namespace tables
