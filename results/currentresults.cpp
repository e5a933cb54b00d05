/*
 * Moves current results between the variables and one packed vector: pqcmpv gathers them into
 * FULSOL, pqetsp spreads ENDSOL back. Both go through eachValuedVariable, so they meet the
 * variables in the same order. When ishesket is set the values stand in SIMRES, otherwise they are
 * reached through modelaccess. SIMRES has places for status B variables too, while the packed
 * vectors leave them out, so each routine keeps two separate positions.
 */
#include "results/currentresults.hpp"

#include <algorithm>
#include <span>

#include "blocks/pqbas1.hpp"
#include "modelaccess/copy.hpp"
#include "services/errors.hpp"
#include "tables/modelsizes.hpp"
#include "tables/runtables.hpp"
#include "tables/stores.hpp"

namespace results {

using namespace services;

namespace {

// Status B has values but no results: it takes up places in SIMRES and none in the packed vector.
[[nodiscard]] bool hasValues(char status) { return status == 'c' || status == 'b' || status == 'B'; }
[[nodiscard]] bool hasResults(char status) { return status == 'c' || status == 'b'; }

// Walks the variables that have values (status c, b or B) in variable
// order with their sizes; stops at the first failure.
template <class Visit>
void eachValuedVariable(const RoutineTrace& trace, ErrMsg& err, const Visit& visit)
{
    const tables::Hsinc1& m = tables::hsinc1();
    for (std::int32_t v = 1; v <= m.numvc; ++v) {
        const char status = m.vcstat(v);
        if (!hasValues(status)) continue;
        std::int32_t size = 0;
        tables::pqcvsiz("vc", v, size, err);
        // A visitor returns false to stop the walk, having already set err.
        if (trace.failed(err) || !visit(v, status, size)) return;
    }
}

// The room of a results vector: MBNCOL entries, as the solution arrays are
// allocated, and never more than the array holds.
[[nodiscard]] std::int64_t resultsRoom(const FArray<float>& a)
{
    return std::min<std::int64_t>(tables::hsinc5().mbncol, a.size());
}

}  // namespace

void pqcmpv(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCMPV"};
    err.clear();
        tables::Hsinc5& h = tables::hsinc5();
    const bool interpreter = blocks::pqbas1().ishesket != 0;
    const FArray<float>& simres = tables::simres0().simres;
    const std::int64_t room = resultsRoom(h.fulsol);
    // The room is clamped at 0 because a negative one would turn into a huge unsigned size.
    const std::span<float> fulsol(h.fulsol.data(), static_cast<std::size_t>(std::max<std::int64_t>(0, room)));
    // Both positions count from 1. With sizes 3 (status c), 2 (B) and 4 (b), the last variable is
    // read from position 6 of SIMRES and written at position 4 of FULSOL.
    std::int64_t at = 1;
    std::int64_t from = 1;
    eachValuedVariable(kTrace, err, [&](std::int32_t v, char status, std::int32_t size) {
        if (hasResults(status)) {
            if (at - 1 + size > room) {
                kTrace.internal("E-FULSOL too small for the result variables", err);
                return false;
            }
            if (interpreter) {
                if (from - 1 + size > simres.size()) {
                    kTrace.internal("E-SIMRES too small", err);
                    return false;
                }
                std::copy_n(simres.data() + (from - 1), size, fulsol.data() + (at - 1));
            } else {
                modelaccess::pqcuvtv("pq", "vc", v, 0, fulsol, static_cast<std::int32_t>(at), {}, 1, err);
                if (kTrace.failed(err)) return false;
            }
            at += size;
        }
        from += size;
        return true;
    });
}

void pqetsp(ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQETSP"};
    err.clear();
    const tables::Hsinc1& m = tables::hsinc1();
    const tables::Hsinc5& h = tables::hsinc5();
    const bool interpreter = blocks::pqbas1().ishesket != 0;
    FArray<float>& simres = tables::simres0().simres;
    const std::int64_t room = resultsRoom(h.endsol);
    const std::span<const float> endsol(h.endsol.data(), static_cast<std::size_t>(std::max<std::int64_t>(0, room)));
    std::int64_t start = 1;
    std::int64_t at = 1;
    eachValuedVariable(kTrace, err, [&](std::int32_t v, char status, std::int32_t size) {
        // The running start must agree with VCWKST, or results would land in another variable's
        // place.
        if (m.vcwkst(v) != start) {
            kTrace.internal("E-VCWKST/SimResStart problem", err);
            return false;
        }
        // Tested for status B as well, since its entries are written with zeros below.
        if (interpreter && start - 1 + size > simres.size()) {
            kTrace.internal("E-SIMRES too small", err);
            return false;
        }
        if (hasResults(status)) {
            if (at - 1 + size > room) {
                kTrace.internal("E-ENDSOL too small for the result variables", err);
                return false;
            }
            if (interpreter) {
                std::copy_n(endsol.data() + (at - 1), size, simres.data() + (start - 1));
            } else {
                modelaccess::pq1datcv("pq", "vc", v, endsol, static_cast<std::int32_t>(at), {}, 1, err);
                if (kTrace.failed(err)) return false;
            }
            at += size;
        } else if (interpreter) {
            // Status B has no entry in ENDSOL, so its places in SIMRES are cleared and the packed
            // position stays put; start still moves past them.
            std::fill_n(simres.data() + (start - 1), size, 0.0f);
        }
        start += size;
        return true;
    });
}

}  // namespace results
