#include "results/resultsetup.hpp"

#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "tables/runtables.hpp"

namespace results {

using namespace services;

void pqbvc1(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQBVC1"};
    err.clear();
    tables::Hsinc1& m = tables::hsinc1();
    std::int32_t j = 0;
    std::int32_t offset = 0;   // arguments of all earlier variables
    std::int32_t used = 0;     // entries of BVCSTN
    for (std::int32_t k = 1; k <= m.numvc; ++k) {
        const std::int32_t nargs = m.vcnind(k);
        const char s = m.vcstat(k);
        if (s == 'b' || s == 'c') {
            ++j;
            if (j > m.bvcnin.size()) return kTrace.internal("E-More result variables than BVCNIN holds", err);
            m.bvcnin(j) = nargs;
            if (used + nargs > m.dbvcsn || used + nargs > m.bvcstn.size()) return kTrace.internal("E-DBVCSN error", err);
            if (offset + nargs > m.vcstn.size()) return kTrace.internal("E-VCSTN shorter than the arguments", err);
            for (std::int32_t a = 1; a <= nargs; ++a) m.bvcstn(used + a) = m.vcstn(offset + a);
            used += nargs;
        }
        offset += nargs;
    }
    m.nbvcsn = used;
}

void policyShocks(std::span<const std::int32_t> cvcncp, std::span<const char> current, std::span<const char> base,
                  std::span<const float> currentShocks, std::span<const float> baseShocks, PolicyShocks& out,
                  ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSSIM"};
    err.clear();
    std::int64_t totcol = 0;
    for (std::int32_t n : cvcncp) totcol += n;
    if (totcol > static_cast<std::int64_t>(current.size()) || totcol > static_cast<std::int64_t>(base.size()))
        return kTrace.internal("E-Closure maps shorter than the condensed components", err);
    // The shocks each closure has, against the values given.
    std::int64_t currentShocked = 0, baseShocked = 0, fresh = 0;
    for (std::int64_t i = 0; i < totcol; ++i) {
        const char c = current[static_cast<std::size_t>(i)];
        const char b = base[static_cast<std::size_t>(i)];
        currentShocked += c == 's';
        baseShocked += b == 's';
        fresh += c == 's' || (c == 'y' && (b == 'n' || b == 's'));
    }
    if (currentShocked > static_cast<std::int64_t>(currentShocks.size()) ||
        baseShocked > static_cast<std::int64_t>(baseShocks.size()))
        return kTrace.internal("E-Fewer shock values than shocked components", err);
    out = PolicyShocks{};
    if (!tryAllocate(out.shock, fresh, 0.0f) || !tryAllocate(out.counts, static_cast<std::int64_t>(cvcncp.size()), 0) ||
        !tryAllocate(out.list, fresh, 0))
        return kTrace.noMemory(err);
    out.shock.clear();
    out.list.clear();
    std::size_t nextCurrent = 0, nextBase = 0;
    std::int64_t at = 0;
    for (std::size_t v = 0; v < cvcncp.size(); ++v) {
        const std::size_t listStart = out.list.size();
        for (std::int32_t j = 1; j <= cvcncp[v]; ++j, ++at) {
            const char c = current[static_cast<std::size_t>(at)];
            const char b = base[static_cast<std::size_t>(at)];
            const float now = c == 's' ? currentShocks[nextCurrent++] : 0.0f;
            const float then = b == 's' ? baseShocks[nextBase++] : 0.0f;
            float value = 0.0f;
            if (c == 's') {
                value = b == 'n' ? 222.0f : b == 's' ? 333.0f : now;
            } else if (c == 'y' && (b == 'n' || b == 's')) {
                value = b == 'n' ? 111.0f : then;
            } else {
                continue;
            }
            out.shock.push_back(value);   // within the room counted above
            out.list.push_back(j);
        }
        const auto n = static_cast<std::int32_t>(out.list.size() - listStart);
        out.counts[v] = n;
        // A variable shocked in none or all of its components keeps no
        // listed entries.
        if (n == 0 || n == cvcncp[v]) out.list.resize(listStart);
    }
}

}  // namespace results
