/*
 * Packs the argument sets and coefficient names of the condensed variables into their tables, and
 * sets the start counts for a wholly exogenous or wholly endogenous model. prepareCondensed counts
 * the statuses first, hands the argument sets to copyCondensedArguments, and only then fills in
 * the names, giving up at the first error. wholeClosure stands apart and shares no state with the
 * other two.
 */
#include "closure/driverprep.hpp"

#include "services/core/text.hpp"
#include "services/errors.hpp"
#include "services/sysconst.hpp"

namespace closure {

using services::RoutineTrace;

bool copyCondensedArguments(const CondensedArguments& a, const RoutineTrace& trace, ErrMsg& err)
{
    if (a.vcstat.size() < static_cast<std::size_t>(a.numvc) || a.vcnind.size() < static_cast<std::size_t>(a.numvc))
        return trace.internal("E - NUMCVC incorrect", err), false;
    // from walks the argument sets of all variables, used counts the places filled in cvcstn. With
    // statuses c, b, c and counts 2, 1, 3, cvcnin gets 2, 3 and cvcstn gets entries 1-2 and 4-6 of
    // vcstn.
    std::int64_t from = 0, used = 0;
    std::size_t ci = 0;
    for (std::int32_t v = 1; v <= a.numvc; ++v) {
        const char s = a.vcstat[static_cast<std::size_t>(v - 1)];
        const std::int32_t nargs = a.vcnind[static_cast<std::size_t>(v - 1)];
        if (s == 'c') {
            if (ci >= a.cvcnin.size()) return trace.internal("E - NUMCVC incorrect", err), false;
            if (used + nargs > static_cast<std::int64_t>(a.cvcstn.size()) ||
                from + nargs > static_cast<std::int64_t>(a.vcstn.size()))
                return trace.internal("E-DCVCSN error", err), false;
            a.cvcnin[ci++] = nargs;
            for (std::int32_t k = 0; k < nargs; ++k)
                a.cvcstn[static_cast<std::size_t>(used + k)] = a.vcstn[static_cast<std::size_t>(from + k)];
            used += nargs;
        }
        // Advances whatever the status: skipping a variable that is not c would shift the sets of
        // all later ones.
        from += nargs;
    }
    return true;
}

void prepareCondensed(const CondensedPreparation& p, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQEN"};
    std::int32_t c = 0, cb = 0;
    for (std::int32_t v = 1; v <= p.numvc; ++v) {
        const char s = p.vcstat[static_cast<std::size_t>(v - 1)];
        if (s == 'c') ++c;
        if (s == 'c' || s == 'b') ++cb;
    }
    if (c != p.numcvc || static_cast<std::size_t>(c) > p.cvcnin.size() || static_cast<std::size_t>(c) > p.cvclvn.size())
        return kTrace.internal("E - NUMCVC incorrect", err);
    if (cb != p.numbvc || static_cast<std::size_t>(cb) > p.bvclvn.size())
        return kTrace.internal("E - NUMBVC incorrect", err);

    if (!copyCondensedArguments({p.numvc, p.vcstat, p.vcnind, p.vcstn, p.cvcnin, p.cvcstn}, kTrace, err)) return;
    std::int32_t ci = 0, bi = 0;
    for (std::int32_t v = 1; v <= p.numvc; ++v) {
        const char s = p.vcstat[static_cast<std::size_t>(v - 1)];
        if (s == 'c' || s == 'b') {
            std::int32_t found = 0, position = 0;
            services::iarfd(v, p.numcs, p.csdif, 1, p.numcs, found, position, err);
            if (kTrace.failed(err)) return;
            // A variable that no coefficient holds keeps twelve blanks; its entry is still
            // written, so later names stay in step. The position from iarfd counts from 1.
            std::string name(12, ' ');
            if (found != 0) services::assign(name, p.csnam[static_cast<std::size_t>(position - 1)]);
            p.bvclvn[static_cast<std::size_t>(bi++)] = name;
            if (s == 'c') p.cvclvn[static_cast<std::size_t>(ci++)] = name;
        }
    }
}

void wholeClosure(char choice, std::int32_t numcvc, std::span<const std::int32_t> ncp, std::span<std::int32_t> exo,
                  std::span<std::int32_t> endo, std::int32_t& exLength, std::int32_t& endLength)
{
    for (std::int32_t v = 0; v < numcvc; ++v) {
        const auto k = static_cast<std::size_t>(v);
        // Any choice other than 'x' is taken as all endogenous.
        exo[k] = choice == 'x' ? ncp[k] : 0;
        endo[k] = choice == 'x' ? 0 : ncp[k];
    }
    exLength = 0;
    endLength = 0;
}

}  // namespace closure
