/*
 * Turns the run's model tables into the arguments of the information-file writers and lets those
 * do the writing. One routine works out a printed size for each variable and hands over variables
 * and equations. The other first rebuilds the result-variable table in the shared tables, then
 * passes sets, variables and closure on. The arguments are mostly spans into the tables, so the
 * tables must keep their storage until the writer returns.
 */
#include "closure/runinfofiles.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "blocks/closurelists.hpp"
#include "closure/infofiles.hpp"
#include "services/core/farray.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace closure {

using services::RoutineTrace;

namespace {

// Views the leading n entries without copying. The count is held between 0 and the array's size,
// so a table count of 5 over an array of 3 gives 3 entries, and a negative count gives an empty
// span.
template <class T>
std::span<const T> first(const services::FArray<T>& a, std::int64_t n)
{
    const std::int64_t k = std::max<std::int64_t>(0, std::min<std::int64_t>(n, a.size()));
    return {a.data(), static_cast<std::size_t>(k)};
}

}  // namespace

void writeCondensationInformation(std::string_view file, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCNSI"};
    const tables::Hsinc1& t = tables::hsinc1();
    std::vector<std::int32_t> printed;
    // At least one element is allocated, so a model with no variables still has a valid buffer.
    if (!services::tryAllocate(printed, std::max(1, t.numvc), 0)) return kTrace.noMemory(err);
    for (std::int32_t v = 1; v <= t.numvc; ++v) {
        tables::pqcvsiz("vc", v, printed[static_cast<std::size_t>(v - 1)], err);
        if (kTrace.failed(err)) return;
    }
    const SizedObjects variables{t.numvc, first(t.vcnam, t.numvc), first(t.ncp, t.numvc), printed,
                                 first(t.vcstat, t.numvc)};
    // Equations have no separately worked out printed size, so neq is given for both sizes.
    const SizedObjects equations{t.numeq, first(t.eqnam, t.numeq), first(t.neq, t.numeq), first(t.neq, t.numeq),
                                 first(t.eqstat, t.numeq)};
    pqcnsi(file, variables, equations, err);
    if (err.isError()) kTrace.trace();
}

void writeInformationFile(std::string_view kind, std::string_view file, int& unit, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQWCLI"};
    // The kind is tested before the shared tables are touched, so an unexpected one leaves the
    // result-variable table as it was.
    if (kind != "cli" && kind != "svi") return kTrace.unexpected("ACTION ", kind, err);
    tables::Hsinc1& t = tables::hsinc1();
    const tables::Hsinc5& t5 = tables::hsinc5();

    // The result-variable table: the variables of status c or b, in order.
    std::int32_t results = 0;
    // Two cursors run over the set numbers: from passes the arguments of each variable, sets only
    // those of the kept ones. With argument counts 2, 1, 2 and only the outer two kept, the third
    // variable copies vcstn(4..5) to bvcstn(3..4).
    std::int64_t sets = 0, from = 0;
    for (std::int32_t v = 1; v <= t.numvc; ++v) {
        const char s = t.vcstat(v);
        const std::int32_t nargs = t.vcnind(v);
        if (s == 'c' || s == 'b') {
            const std::int64_t room = std::min({static_cast<std::int64_t>(t.mmnbvc), t.bvcnam.size(), t.bvcncp.size(),
                                                t.bvcnin.size()});
            // The room is the smallest of the declared limit and the real array sizes, and it is
            // tested before the count goes up, so the writes below stay inside all three arrays.
            if (results >= room) return kTrace.internal("E-MMNBVC error", err);
            ++results;
            t.bvcnam(results) = t.vcnam(v);
            t.bvcncp(results) = t.ncp(v);
            t.bvcnin(results) = nargs;
            if (sets + nargs > std::min<std::int64_t>(t.dbvcsn, t.bvcstn.size())) return kTrace.internal("E-DBVCSN error", err);
            for (std::int32_t k = 1; k <= nargs; ++k) t.bvcstn(sets + k) = t.vcstn(from + k);
            sets += nargs;
        }
        // Skipped variables must advance this too, or the next kept variable would copy another
        // one's sets.
        from += nargs;
    }
    // This has to be set before the variables are gathered below, because the span over bvctp
    // takes its length from it.
    t.numbvc = results;
    t.nbvcsn = static_cast<std::int32_t>(sets);

    const InfoSets infoSets{t5.numst,
                            first(t5.stnm, t5.numst),
                            first(t5.ssz, t5.numst),
                            first(t5.stelst, t5.numst),
                            first(t5.elad, t5.numst),
                            first(t5.stlb, t5.numst),
                            first(tables::hsinc3().stel, tables::hsinc3().stel.size()),
                            t5.numss,
                            first(t5.ssltsn, t5.numss),
                            first(t5.ssbgsn, t5.numss)};
    const InfoVariables variables{t.numvc,
                                  first(t.vcnam, t.numvc),
                                  first(t.ncp, t.numvc),
                                  first(t.vcstat, t.numvc),
                                  first(t.vcnind, t.numvc),
                                  first(t.vclb, t.numvc),
                                  first(t.vcstn, t.vcstn.size()),
                                  first(t.bvctp, t.numbvc)};
    const InfoClosure closure{first(t.excmp, t.numcvc), first(t5.exlst, blocks::closureListLengths().texlst)};
    pqwcli(kind, file, unit, infoSets, variables, closure, err);
    if (err.isError()) kTrace.trace();
}

}  // namespace closure
