/*
 * Allocates and frees the arrays that hsinc5 holds for a simulation. Each allocator wraps its
 * arrays, with their size word, wanted size, start value and shape, and hands them to
 * allocateGroup as one group. allocateSimulationArrays turns the plan of a run into sizes and
 * calls the allocators in turn, stopping at the first error. Its order matters, because later
 * sizes are read from words that earlier calls store, such as mbncol and mmnrow. An optional group
 * that the plan does not need in full mostly gets size 1 instead of being left out.
 */
#include "tables/simarrays.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "blocks/cplog4.hpp"
#include "services/core/tablealloc.hpp"
#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"

namespace tables {

using services::allocateGroup;
using services::blanks;
using services::groupArray;
using services::GroupArray;
using services::GroupShape;
using services::RoutineTrace;
using services::TableAllocator;

namespace {

// An array of three extents, the first given by the group size: MSTSOL,
// n by MMSBT + 1 by DMSTSL.
class Float3Array final : public GroupArray {
public:
    // The shape carries the second and third extents as one product, 5 by 4 as 20, while
    // allocateAt uses them separately. The two must agree, or the group would reckon with another
    // element count than the one allocated.
    Float3Array(FArray<float>& array, std::int32_t* word, std::int64_t wanted, std::int64_t second,
                std::int64_t third)
        : GroupArray(word, wanted, GroupShape{0, 1, 0, second * third}), array_(array), second_(second),
          third_(third)
    {
    }
    [[nodiscard]] bool allocated() const override { return array_.allocated(); }
    void release() override { array_.deallocate(); }
    std::int64_t elements() const override { return array_.size(); }
    // A negative n counts as 0. The result says whether the allocation worked, and the entries
    // start at 0.0.
    [[nodiscard]] bool allocateAt(std::int64_t n) override
    {
        const std::array<std::int64_t, 3> ext{std::max<std::int64_t>(0, n), second_, third_};
        return array_.allocateN(ext.data(), 3, 0.0f);
    }
    // Reports success without copying anything, and restoreContents puts nothing back. The wrapper
    // therefore suits fresh allocations, not a resize that has to keep the old values.
    [[nodiscard]] bool saveContents() override { return true; }
    void restoreContents() override {}
    void dropContents() override {}

private:
    // A reference to the array of the module: the wrapper does not own it, and the array stays
    // allocated when the wrapper goes away.
    FArray<float>& array_;
    std::int64_t second_;
    std::int64_t third_;
};

// The shape of an array with mmsbt + 1 columns: mmsbt 4 gives 5, and 0 or a negative value gives
// 1. The word is read at the time of the call, so mmsbt must be set before the group is allocated.
GroupShape columns(std::int32_t mmsbt) { return GroupShape{0, 1, 0, std::max(0, mmsbt) + 1}; }

// A group that frees itself first when its first array is allocated.
template <class First, class... A>
void reallocate(const TableAllocator& allocator, const First& first, ErrMsg& err, A&&... arrays)
{
    // The array passed as first alone decides between "d" (free, then allocate) and "p". It need
    // not head the list: all_sim1 tests itrefy although rhs comes before it.
    allocateGroup(allocator, first.allocated() ? "d" : "p", err, std::forward<A>(arrays)...);
}

// Frees every array of a group, counting those that were not allocated.
template <class... T>
void freeCounting(const services::RoutineTrace& trace, ErrMsg& err, FArray<T>&... arrays)
{
    // The fold visits each array even after one was found missing, so nothing allocated is left
    // behind. With six arrays of which two are missing, four are freed and zvderr gets 2.
    int missing = 0;
    ((arrays.allocated() ? arrays.deallocate() : void(++missing)), ...);
    if (missing == 0) return;
    services::zvderr(missing, err);
    trace.report(err);
}

// Silent when there is nothing to free, so callers may repeat it.
template <class T>
void freeIfAllocated(FArray<T>& a)
{
    if (a.allocated()) a.deallocate();
}

}  // namespace

void allmnc(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLMNC", ""};
    Hsinc5& h = hsinc5();
    // All members pass the same size word, mmncol. The shape of colptr adds one entry, so n = 10
    // gives it 11, while shenv becomes 10 by mmsbt + 1.
    allocateGroup(kAllocator, "", err, groupArray(h.colptr, h.mmncol, n, std::int32_t{0}, GroupShape{0, 1, 1, 0}),
                  groupArray(h.xshock, h.mmncol, n, 0.0f), groupArray(h.xshoc2, h.mmncol, n, 0.0f),
                  groupArray(h.xshoc3, h.mmncol, n, 0.0f), groupArray(h.lhsmap, h.mmncol, n, std::int32_t{0}),
                  groupArray(h.env, h.mmncol, n, ' '), groupArray(h.shenv, h.mmncol, n, ' ', columns(h.mmsbt)),
                  groupArray(h.bgset1, h.mmncol, n, ' '), groupArray(h.sbset1, h.mmncol, n, ' '),
                  groupArray(h.cpxnap, h.mmncol, n, ' '), groupArray(h.cpshap, h.mmncol, n, ' '),
                  groupArray(h.cpfsol, h.mmncol, n, 0.0f));
}

void allmnr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLMNR", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.cumcol, h.mmnrow, n, 0.0f, columns(h.mmsbt)));
}

void allmli(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLMLI", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.exlst, h.mmlist, n, std::int32_t{0}),
                  groupArray(h.endlst, h.mmlist, n, std::int32_t{0}), groupArray(h.shlst, h.mmlist, n, std::int32_t{0}),
                  groupArray(h.sblist, h.mmlist, n, std::int32_t{0}));
}

void allsh(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLSH", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.shock, h.mmshk, n, 0.0f));
}

void allbnc(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLBNC", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.endsol, h.mbncol, n, 0.0f), groupArray(h.pndsol, h.mbncol, n, 0.0f));
}

void all_sol1(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_SOL1", ""};
    Hsinc5& h = hsinc5();
    // No size word goes with these two arrays, so n is not recorded in hsinc5 by this call.
    allocateGroup(kAllocator, "", err, groupArray(h.fulsol, nullptr, n, 0.0f), groupArray(h.cpmsol, nullptr, n, 0.0f));
}

void all_lstsol(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_LSTSOL", ""};
    Hsinc5& h = hsinc5();
    // The start value is not 0, so an entry that was never filled can be told from a computed
    // zero.
    allocateGroup(kAllocator, "", err, groupArray(h.lstsol, h.dim1Lstsol, n, kLstsolPreset, columns(h.mmsbt)));
}

void all_mstsol(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_MSTSOL", ""};
    Hsinc5& h = hsinc5();
    // Both mmsbt and dmstsl must be set before this call. With n = 10, mmsbt = 2 and dmstsl = 3
    // the array is 10 by 3 by 3, 90 entries. A dmstsl of 0 or less gives an array without entries.
    allocateGroup(kAllocator, "", err,
                  Float3Array(h.mstsol, &h.dim1Mstsol, n, std::max(0, h.mmsbt) + 1, std::max(0, h.dmstsl)));
}

void all_levres(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_LEVRES", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.levres, h.dlevres, n, 0.0f));
}

void allmv(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLMV", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.mvmaxp, h.dimmv, n, 0.0f), groupArray(h.mvmaxc, h.dimmv, n, 0.0f),
                  groupArray(h.mvmeap, h.dimmv, n, 0.0f), groupArray(h.mvmeac, h.dimmv, n, 0.0f),
                  groupArray(h.mvsint, h.dimmv, n, std::int32_t{0}), groupArray(h.mvxtpc, h.dimmv, n, ' '));
}

void allfga(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLFGA", ""};
    Hsinc5& h = hsinc5();
    // Each entry starts as a text of six blanks.
    allocateGroup(kAllocator, "", err, groupArray(h.vnfga, h.dvnfga, n, blanks(6)));
}

void alllva(std::int32_t n, bool /*zero*/, ErrMsg& err)
{
    // New arrays always start at 0.0: "unset" values are never left to
    // chance, so zero only says that the caller relies on it.
    static constexpr TableAllocator kAllocator{"ALLLVA", "dp"};
    Hsinc5& h = hsinc5();
    reallocate(kAllocator, h.prelev, err, groupArray(h.prelev, h.mmlval, n, 0.0f),
               groupArray(h.pstlev, h.mmlval, n, 0.0f), groupArray(h.prelvi, h.mmlval, n, 0.0f),
               groupArray(h.pstlvi, h.mmlval, n, 0.0f));
}

void allsrw(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALLSRW", "dp"};
    Hsinc5& h = hsinc5();
    reallocate(kAllocator, h.simrw, err, groupArray(h.simrw, h.dsimrw, n, 0.0f));
}

void all_sim1(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_SIM1", "dp"};
    Hsinc5& h = hsinc5();
    // The two integer work arrays are multiples of n and pass no size word, since their lengths
    // differ from dsim1. For n = 100, iww gets 900 entries and ikeep1 gets 10 * 100 + 7 = 1007.
    reallocate(kAllocator, h.itrefy, err, groupArray(h.rhs, h.dsim1, n, 0.0f), groupArray(h.itrefy, h.dsim1, n, 0.0f),
               groupArray(h.itrefr, h.dsim1, n, 0.0f), groupArray(h.itrfar, h.dsim1, n, 0.0f),
               groupArray(h.itrefaccwarnvalues, h.dsim1, n, 0.0f), groupArray(h.itrfdr, h.dsim1, n, 0.0),
               groupArray(h.iww, nullptr, n, std::int32_t{0}, GroupShape{0, 9, 0, 0}),
               groupArray(h.ikeep1, nullptr, n, std::int32_t{0}, GroupShape{0, 10, 7, 0}));
    // Taken from the array itself, so it follows the shape given above. After a failure the old
    // value stays.
    if (!err.isError()) h.dkeep1 = static_cast<std::int32_t>(h.ikeep1.size());
}

void all_scal(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_SCAL", "dp"};
    Hsinc5& h = hsinc5();
    reallocate(kAllocator, h.rscal, err, groupArray(h.rscal, h.dscal, n, 0.0f), groupArray(h.cscal, h.dscal, n, 0.0f));
}

void all_newterr(std::int32_t n, ErrMsg& err)
{
    static constexpr TableAllocator kAllocator{"ALL_NewtErr", ""};
    Hsinc5& h = hsinc5();
    allocateGroup(kAllocator, "", err, groupArray(h.newterr, h.newterrDim, n, 0.0f));
}

void dall_newterr(ErrMsg& /*err*/) { freeIfAllocated(hsinc5().newterr); }

void dall_mstsol(ErrMsg& /*err*/)
{
    freeIfAllocated(hsinc5().mstsol);
    // Set to 0 even when the array was not allocated.
    hsinc5().dim1Mstsol = 0;
}

// This and the next two leave their size words (dim1Lstsol, dlevres, dvnfga) as they were, so
// after a free only allocated() tells whether the array exists.
void dall_lstsol(ErrMsg& /*err*/) { freeIfAllocated(hsinc5().lstsol); }
void dall_levres(ErrMsg& /*err*/) { freeIfAllocated(hsinc5().levres); }
void dalfga(ErrMsg& /*err*/) { freeIfAllocated(hsinc5().vnfga); }

void dall_sol1(ErrMsg& err)
{
    Hsinc5& h = hsinc5();
    // fulsol stands for the whole group: once it is gone a second call does nothing, and cpmsol is
    // not looked at.
    if (h.fulsol.allocated()) freeCounting(services::RoutineTrace{"DALL_SOL1"}, err, h.fulsol, h.cpmsol);
}

void dallmv(ErrMsg& err)
{
    Hsinc5& h = hsinc5();
    if (h.mvmaxp.allocated())
        freeCounting(services::RoutineTrace{"DALLMV"}, err, h.mvmaxp, h.mvmaxc, h.mvmeap, h.mvmeac, h.mvsint, h.mvxtpc);
}

void dallbnc(ErrMsg& err)
{
    Hsinc5& h = hsinc5();
    if (h.endsol.allocated()) freeCounting(services::RoutineTrace{"DALLBNC"}, err, h.endsol, h.pndsol);
}

void allocColumnWork(std::string_view trace, ErrMsg& err)
{
    // Built anew on each call, unlike the static allocators above, because the name in a failure
    // comes from the caller.
    const TableAllocator allocator{trace, ""};
    Hsinc5& h = hsinc5();
    const std::int32_t n = h.mmncol;
    // The arrays take their size from mmncol but pass no size word, because colptr and shenv stay
    // allocated at that size and the word must keep its value. The entries start at blanks and
    // zeros; nothing from before freeColumnWork comes back.
    allocateGroup(allocator, "", err, groupArray(h.env, nullptr, n, ' '), groupArray(h.bgset1, nullptr, n, ' '),
                  groupArray(h.sbset1, nullptr, n, ' '), groupArray(h.xshock, nullptr, n, 0.0f),
                  groupArray(h.xshoc2, nullptr, n, 0.0f), groupArray(h.xshoc3, nullptr, n, 0.0f),
                  groupArray(h.lhsmap, nullptr, n, std::int32_t{0}), groupArray(h.cpxnap, nullptr, n, ' '),
                  groupArray(h.cpshap, nullptr, n, ' '), groupArray(h.cpfsol, nullptr, n, 0.0f));
}

void freeColumnWork()
{
    // The same ten arrays as in allocColumnWork. The two lists must stay in step: an array left
    // out here would still be allocated at the next allocColumnWork, which then fails.
    Hsinc5& h = hsinc5();
    freeIfAllocated(h.env);
    freeIfAllocated(h.bgset1);
    freeIfAllocated(h.sbset1);
    freeIfAllocated(h.xshock);
    freeIfAllocated(h.xshoc2);
    freeIfAllocated(h.xshoc3);
    freeIfAllocated(h.lhsmap);
    freeIfAllocated(h.cpxnap);
    freeIfAllocated(h.cpshap);
    freeIfAllocated(h.cpfsol);
}

void allocateSimulationArrays(const FirstAllocations& p, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSIMALLOC"};
    Hsinc5& h = hsinc5();
    // Compares the first five characters, so a name padded with blanks still matches. A shorter or
    // blank name matches neither, and case counts.
    auto gragg = [](std::string_view m) {
        const std::string five(m.substr(0, std::min<std::size_t>(5, m.size())));
        return five == "gragg" || five == "midpt";
    };
    const std::int32_t nrow = p.rows;
    const std::int32_t ncol = p.columns;
    // When this block is skipped, mmnrow and mmncol keep the values they had, and all_sim1 and
    // all_scal below may use mmnrow.
    if (p.needColumnArrays) {
        h.mmcomp = std::max(1, p.maxComponents);
        // One entry more than the rows, so 30 rows give mmnrow = 31; max keeps the size at 1 or
        // more.
        allmnr(std::max(1, nrow + 1), err);
        if (kTrace.failed(err)) return;
        all_newterr(p.newton ? std::max(1, nrow + 2) : 1, err);
        if (kTrace.failed(err)) return;
        allmnc(std::max(1, ncol + 1), err);
        if (kTrace.failed(err)) return;
    }
    const bool simOrShocks = p.simulates || p.shockStatements;
    // Closure statements alone are enough for the lists, but not for the full shock and solution
    // sizes below.
    if (p.simulates || p.closureStatements || p.shockStatements) {
        allmli(std::max(1, ncol + 1), err);
        if (kTrace.failed(err)) return;
    }
    // With 50 columns, 30 rows and 2 components the size is 50 - 30 + 4 + 1 = 25.
    allsh(simOrShocks ? std::max(1, ncol - nrow + 2 * p.maxComponents + 1) : 1, err);
    if (kTrace.failed(err)) return;
    allbnc(simOrShocks ? std::max(1, h.tbcol + 1) : 1, err);
    if (kTrace.failed(err)) return;
    // Read only now, because allbnc has just stored its size here: tbcol + 1, or 1 without
    // simulation and shocks.
    const std::int32_t mbncol = h.mbncol;
    if (p.simulates && !p.sol1OnFile) {
        all_sol1(mbncol, err);
        if (kTrace.failed(err)) return;
        // lstsol needs its full size only when one of the two methods is gragg or midpt; another
        // method leaves it at 1.
        all_lstsol(gragg(p.method) || gragg(p.complementarityMethod) ? mbncol : 1, err);
    } else {
        all_sol1(1, err);
        if (kTrace.failed(err)) return;
        all_lstsol(1, err);
    }
    // Covers the all_lstsol call of either branch.
    if (kTrace.failed(err)) return;
    all_mstsol(p.simulates && !p.mstsolOnFile ? mbncol : 1, err);
    if (kTrace.failed(err)) return;
    all_levres(p.simulates ? mbncol : 1, err);
    if (kTrace.failed(err)) return;
    // 30 rows give 150 entries. With nonzero sharing the array shrinks to 1, as do the solve
    // arrays below.
    allsrw(p.simulates && !p.nonzeroSharing ? std::max(1, 5 * nrow) : 1, err);
    if (kTrace.failed(err)) return;
    // Statistics are kept for more than one subinterval, or with automatic accuracy even for a
    // single one.
    const bool statistics = p.simulates && (p.subintervals > 1 || blocks::cplog4().automaticAccuracy != 0);
    allfga(statistics && !p.fgaOnFile ? mbncol : 1, err);
    if (kTrace.failed(err)) return;
    allmv(statistics ? mbncol : 1, err);
    if (kTrace.failed(err)) return;
    const bool solve = p.simulates && !p.nonzeroSharing;
    // The size is mmnrow, rows + 1 as stored by allmnr, not the row count itself.
    all_sim1(solve ? h.mmnrow : 1, err);
    if (kTrace.failed(err)) return;
    all_scal(solve && p.scaling ? h.mmnrow : 1, err);
    if (kTrace.failed(err)) return;
}

}  // namespace tables
