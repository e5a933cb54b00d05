#include "tables/runtables.hpp"

#include <cstdio>
#include <cstdlib>

#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"

namespace tables {

using services::blanks;

namespace {

Hsinc5 g_hsinc5;
Hsinc1 g_hsinc1;

const bool g_registered = services::registerReset([] {
    g_hsinc5 = Hsinc5{};
    g_hsinc1 = Hsinc1{};
});

}  // namespace

Hsinc5& hsinc5()
{
    (void)g_registered;
    return g_hsinc5;
}

Hsinc1& hsinc1()
{
    (void)g_registered;
    return g_hsinc1;
}

std::size_t Hsinc5::index(int i, int v) const
{
    // An entry or version outside the table is a fault of the calling code,
    // never of the user's input: stop at once rather than touch other memory.
    if (i < 1 || i > mmnfl || v < 1 || v > kFileVersions
        || afnStore.size() != static_cast<std::size_t>(mmnfl) * kFileVersions) {
        std::fprintf(stderr, "file table index (%d,%d) outside 1..%d x 1..%d\n", i, v, mmnfl,
                     kFileVersions);
        std::abort();
    }
    return static_cast<std::size_t>(v - 1) * static_cast<std::size_t>(mmnfl)
         + static_cast<std::size_t>(i - 1);
}

void allfl(int mmnfl, services::ErrMsg& err)
{
    Hsinc5 fresh;
    const std::int64_t n = mmnfl < 0 ? -1 : mmnfl;
    std::int64_t nv = -1;
    if (n >= 0 && !services::checkedProduct({n, kFileVersions}, nv)) nv = -1;
    using services::tryAllocate;
    const bool ok = tryAllocate(fresh.fllnam, n, blanks(kLogicalNameLength))
                 && tryAllocate(fresh.flanam, n, blanks(40))
                 && tryAllocate(fresh.fltyp, n, blanks(3))
                 && tryAllocate(fresh.flfm, n, ' ')
                 && tryAllocate(fresh.flstat, n, ' ')
                 && tryAllocate(fresh.fludst, n, 'n')
                 && tryAllocate(fresh.flrls, n, 0)
                 && tryAllocate(fresh.flsm, n, 0)
                 && tryAllocate(fresh.flntru, n, 0)
                 && tryAllocate(fresh.fltempcopy, n, 'n')
                 && tryAllocate(fresh.fludh1, n, blanks(4))
                 && tryAllocate(fresh.afnStore, nv, blanks(kFileNameLength))
                 && tryAllocate(fresh.afsStore, nv, 'n');
    if (!ok) {
        services::RoutineTrace{"ALLFL"}.noMemory(err);
        return;
    }
    Hsinc5& t = hsinc5();
    fresh.mmnfl = mmnfl;
    fresh.numfl = t.numfl;
    fresh.mstsl = t.mstsl;
    fresh.nsubto = t.nsubto;
    t = std::move(fresh);
}

}  // namespace tables
