/*
 * Moves values between packed lists and full-length vectors, mostly by walking variables or
 * columns in order with running cursors. fulsln and pqfssb spread packed endsol and shock values
 * over a full vector, pqspdv hands successive stretches of a packed source to modelaccess, and
 * pqcplv copies out one variable's stretch. No offsets are stored, so packed data must follow the
 * order of the walk. The functions do not call one another and keep no state between calls.
 */
#include "linear/solhelpers.hpp"

#include <algorithm>
#include <array>

#include "modelaccess/copy.hpp"
#include "services/errors.hpp"
#include "tables/modelsizes.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// Turns a 1-based position into an index. Position 0 would wrap to a huge value, so cursors start
// at 1 or are incremented before use.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i - 1); }

}  // namespace

void fulsln(const FulslnArgs& a)
{
    std::int64_t first = 1, sol = 1, shk = 1, endAt = 1, exAt = 1, shAt = 1;
    for (std::int32_t v = 1; v <= a.numcvc; ++v) {
        const std::int32_t n = a.cvcncp[at(v)];
        // A count equal to n means all components, and the list then holds nothing for this
        // variable, so listAt stays put. Otherwise count numbers are consumed: with first = 4, n =
        // 3 and list 1, 3, the positions are 4 and 6. Components in none of the three lists keep
        // what fulsol held.
        auto place = [&](std::int32_t count, std::int64_t& listAt, std::span<const std::int32_t> list, auto&& put) {
            if (count == n) {
                for (std::int32_t c = 1; c <= n; ++c) put(first + c - 1);
            } else {
                for (std::int32_t c = 1; c <= count; ++c) put(first + list[at(listAt++)] - 1);
            }
        };
        place(a.endcmp[at(v)], endAt, a.endlst, [&](std::int64_t p) { a.fulsol[at(p)] = a.endsol[at(sol++)]; });
        place(a.excmp[at(v)], exAt, a.exlst, [&](std::int64_t p) { a.fulsol[at(p)] = 0.0f; });
        place(a.shcomp[at(v)], shAt, a.shlst, [&](std::int64_t p) { a.fulsol[at(p)] = a.shock[at(shk++)]; });
        first += n;
    }
}

void pqfssb(const PqfssbArgs& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQFSSB"};
    std::fill_n(a.out.begin(), a.totcol, 0.0f);
    std::int64_t ends = 0, shocks = 0;
    // The status table is stored by columns with leading dimension mmncol, which may exceed
    // totcol.
    const auto status = [&](std::int32_t j, std::int32_t col) {
        return a.shenv[static_cast<std::size_t>(static_cast<std::int64_t>(col - 1) * a.mmncol + j - 1)];
    };
    for (std::int32_t j = 1; j <= a.totcol; ++j) {
        const char s = status(j, 1);
        if (s == 'n') {
            a.out[at(j)] = a.endsol[at(++ends)];
        } else if (s == 's') {
            // The counter advances for each 's' in column 1, even if column k differs, because
            // shock has a slot for each. Statuses n, s, s with only the third 's' in column k give
            // endsol 1, 0, shock 2.
            ++shocks;
            if (status(j, a.k) == 's') a.out[at(j)] = a.shock[at(shocks)];
        }
    }
    // The totals can be checked only after the walk, so on a mismatch out has already been filled.
    services::tsteqi(ends, a.tndlst, "E 1 360", err);
    if (kTrace.checkFailed(err)) return;
    services::tsteqi(shocks, a.tshock, "E 2 360", err);
    if (kTrace.checkFailed(err)) return;
}

void pqspdv(std::string_view action, std::int32_t numvc, std::span<const char> vcstat, std::span<const float> source,
            ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQSPDV"};
    const bool condensed = action == "c";
    if (!condensed && action != "b") return kTrace.unexpected("ACTION", "", err);
    std::int32_t from = 1;
    for (std::int32_t v = 1; v <= numvc; ++v) {
        const char s = vcstat[at(v)];
        if (s != 'b' && s != 'c' && s != 'B') continue;
        std::int32_t size = 0;
        tables::pqcvsiz("vc", v, size, err);
        if (kTrace.failed(err)) return;
        // Only variables taken advance the source position. For statuses c, b, c with sizes 2, 3,
        // 4, action "c" reads from 1 and 3, and action "b" from 1, 3 and 6. Status 'B' has its
        // size looked up but takes no values.
        const bool taken = condensed ? s == 'c' : (s == 'b' || s == 'c');
        if (!taken) continue;
        modelaccess::pq1datcv("pq", "vc", v, source, from, {}, 1, err);
        if (kTrace.failed(err)) return;
        from += size;
    }
}

void pqctri(std::int32_t csno, std::span<float> reals, std::int32_t realStart, std::span<std::int32_t> ints,
            std::int32_t intStart, ErrMsg& err)
{
    modelaccess::pqcuvtv("pq", "cs", csno, 0, reals, realStart, ints, intStart, err);
    if (RoutineTrace{"PQCTRI"}.failed(err)) return;
}

void pqutv(std::int32_t csno, std::span<float> reals, std::int32_t realStart, ErrMsg& err)
{
    // The shared routine wants an integer area as well; this local one is discarded on return, so
    // callers of pqutv receive reals only.
    std::array<std::int32_t, 4> work{};
    modelaccess::pqcuvtv("pq", "cs", csno, 1, reals, realStart, work, 1, err);
    if (RoutineTrace{"PQUTV"}.failed(err)) return;
}

void pqcplv(const PqcplvArgs& a, ErrMsg& err)
{
    constexpr RoutineTrace kTrace{"PQCPLV"};
    if (a.vcsn < 1 || a.vcsn > static_cast<std::int32_t>(a.csdif.size()) || a.csdif[at(a.vcsn)] <= 0)
        return kTrace.internal("E-Unexpected CSDIF", err);
    // a.at is an offset, not a first position: values land in at + 1 to at + count. The sum is
    // taken in 64 bits so that it cannot wrap.
    if (static_cast<std::int64_t>(a.drcmx) < static_cast<std::int64_t>(a.at) + a.count)
        return kTrace.internal("E-DRCMX too small", err);
    std::int64_t start = 0;   // levels values before the variable's
    for (std::int32_t v = 1; v <= a.numvc; ++v) {
        const char s = a.vcstat[at(v)];
        // Variables without levels take no room in source, so they must not advance start. With
        // VCLEV 5, 0, 7 and NCP 3, 4, 2, looking for 7 gives start = 3; a selected component 2 is
        // then read from position 5.
        if ((s != 'c' && s != 'b') || a.vclev[at(v)] == 0) continue;
        if (a.vclev[at(v)] == a.vcsn) {
            for (std::int32_t j = 1; j <= a.count; ++j) {
                const std::int64_t from = a.select ? a.list[at(j)] : j;
                a.dest[at(a.at + j)] = a.source[at(start + from)];
            }
            return;
        }
        start += a.ncp[at(v)];
    }
    kTrace.internal("E-VCSN not found in VCLEV", err);
}

}  // namespace linear
