/*
 * Allocates the start-up tables at sizes summed from the counts of the file head, the counts of
 * the extra statements and a reserve. startSize forms a sum and the matching allocator takes it;
 * the first error ends the sequence, and tables allocated before it stay allocated. The set table
 * comes before the expression counts, which take their size from mmnst.
 */
#include "tables/startup.hpp"
#include "services/debugswitches.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "services/errors.hpp"
#include "tables/runtables.hpp"
#include "tables/setexpstore.hpp"
#include "tables/stores.hpp"

namespace tables {

using namespace services::switches;

namespace {

constexpr std::int32_t kValueStoreSize = 100;

// max(1, sum of the terms) as a size word; false (5014 in the name of the
// allocator it was meant for) when it does not fit.
[[nodiscard]] bool startSize(std::initializer_list<std::int64_t> terms, std::string_view allocator, std::int32_t& size,
               ErrMsg& err)
{
    // Summed in 64 bits so that large counts cannot wrap: 2000000000 and 200000000 give
    // 2200000000, over the 32-bit limit, and are refused. size is then left unchanged.
    std::int64_t total = 0;
    for (const std::int64_t t : terms) total += t;
    if (total > std::numeric_limits<std::int32_t>::max()) {
        services::RoutineTrace{allocator}.noMemory(err);
        return false;
    }
    size = static_cast<std::int32_t>(std::max<std::int64_t>(1, total));
    return true;
}

}  // namespace

std::int32_t startupReserve(const services::Pqdebg& debg) { return debg(kDebugNoStartupReserve) != 0 ? 0 : 50; }

void allocateStartupTables(const HeadCounts& h, const ExtraStatementCounts& x, const services::Pqdebg& debg,
                           ErrMsg& err)
{
    const std::int64_t r = startupReserve(debg);
    // Widened before the addition, so the products with outputs below are 64-bit too.
    const std::int64_t outputs = static_cast<std::int64_t>(x.nexwr) + x.nexds;
    std::int32_t n = 0;
    // One test serves both kinds of failure: startSize skips the allocator when it returns false,
    // and its error is in err as well.
    auto failed = [&] { return err.isError(); };

    if (startSize({h.csmvcTotal}, "ALLCMV", n, err)) allcmv(n, err);
    if (failed()) return;
    // With numig 200, nexig 10, 2 outputs and r = 50 the size is 200 + 10 + 28 + 100 = 338.
    if (startSize({h.numig, x.nexig, 14 * outputs, 2 * r}, "ALLIG", n, err)) allig(n, err);
    if (failed()) return;
    if (startSize({h.numfm}, "ALLFM", n, err)) allfm(n, err);
    if (failed()) return;
    // The compiler of the extra statements starts the index names afresh;
    // each write or display may name 7 new indices.
    if (startSize({h.numin, 7 * outputs}, "ALLIN", n, err)) allin(n, err);
    if (failed()) return;
    // The doubled part counts the possible new sets: with csrigPool 1000, 2 outputs, nexst 5 and r
    // = 50 the size is 1000 + 2 + 2 * 69 = 1140.
    if (startSize({h.csrigPool, outputs, 2 * (x.nexst + 7 * outputs + r)}, "ALLRIG", n, err)) allrig(n, err);
    if (failed()) return;
    if (startSize({h.numst, x.nexst, 7 * outputs, r}, "ALLST", n, err)) allst("p", n, err);
    if (failed()) return;
    // Must follow allst, so that mmnst holds the size of the set table and each set has its two
    // counts.
    pqantermnsing(hsinc5().mmnst, err);
    if (failed()) return;
    if (startSize({h.numss, x.nexss, 7 * outputs, r}, "ALLSS", n, err)) allss("p", n, err);
    if (failed()) return;
    if (startSize({h.numcs}, "ALLCS", n, err)) allcs(n, err);
    if (failed()) return;
    if (h.generatedProgram) allcspos(err);
    if (failed()) return;
    if (startSize({h.ncsstn}, "ALLCSS", n, err)) allcss(n, err);
    if (failed()) return;
    if (startSize({h.numwr, x.nexwr}, "ALLWR", n, err)) allwr(n, err);
    if (failed()) return;
    if (startSize({h.numtr, x.nextr}, "ALLTR", n, err)) alltr(n, err);
    if (failed()) return;
    if (startSize({h.numrd}, "ALLRD", n, err)) allrd(n, err);
    if (failed()) return;
    if (startSize({h.files, x.nexfl, 3}, "ALLFL", n, err)) allfl(n, err);
    if (failed()) return;

    // Without a simulation part every table still has entry 1.
    const bool sim = h.simulationPart;
    // Single counts need no startSize, as there is no sum that could overflow.
    allvc(sim ? std::max(1, h.numvc) : 1, err);
    if (!failed()) allvcs(sim ? std::max(1, h.nvcstn) : 1, err);
    if (!failed()) alleq(sim ? std::max(1, h.numeq) : 1, err);
    if (!failed()) alleqs(sim ? std::max(1, h.neqstn) : 1, err);
    if (!failed()) alloccinfo(sim ? h.topeqoccinfo : 1, sim ? h.topvcoccinfo : 1, err);
    if (!failed()) allcvc(sim ? std::max(1, h.numcvc) : 1, err);
    if (!failed()) allbvc(sim ? std::max(1, h.numbvc) : 1, err);
    // These two depend on pgdsim, not on the simulation part.
    if (!failed()) allcvs(h.pgdsim ? std::max(1, h.dcvcsn) : 1, err);
    if (!failed()) allbvs(h.pgdsim ? std::max(1, h.dbvcsn) : 1, err);
    if (failed()) return;

    if (startSize({h.numcp}, "PQALCP", n, err)) pqalcp("p", n, err);
    if (failed()) return;
    // Nothing tests err after this last step, so the caller must.
    if (h.generatedProgram) allsmv("p", kValueStoreSize, err);
}

}  // namespace tables
