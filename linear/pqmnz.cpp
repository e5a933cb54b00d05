/*
 * Owns the three parallel arrays that hold the nonzeros of the left-hand side (value, row, column)
 * and decides how large they may be. One shared Pqmnz object holds them, and setSizes must follow
 * a change of array size because other code takes its bounds from the cached counts. allmnz2 makes
 * the arrays afresh and loses their contents, while pqsvramnz enlarges them in place and
 * pqsvraeqcol shrinks the column array. Both enlarging paths ask nzRoomFor whether a generous size
 * would fit, then take part or all of it, and fall back to the exact size. When pqsvramnz cannot
 * or will not enlarge, it may turn on compression instead.
 */
#include "linear/pqmnz.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "linear/codes.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/core/text.hpp"
#include "services/arith.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "services/textutil.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

// A negative value means no override, so nzRoomFor uses the real estimate. Zero is a real
// override: it refuses every request for a positive number of bytes.
std::int64_t& memoryEstimateOverride()
{
    static std::int64_t bytes = -1;
    return bytes;
}

void resetPqmnz()
{
    Pqmnz& z = pqmnz();
    z.eqcoef.release();
    z.eqrow.release();
    z.eqcol.release();
    z.eqnz = z.mmnz = z.mmnz1 = z.mmnz2 = z.mmnz48 = z.minmmnz = 0;
    z.numnwalnz = z.numtry1fails = z.numtry2fails = z.numtry3fails = 0;
    z.numcompressions = 0;
    z.compressionByCount = false;
}

// The initialiser of this constant does the registering. resetPqmnz reaches the arrays through
// pqmnz(), which builds them on first use, so the order of static initialisation does not matter.
const bool pqmnzRegistered = services::registerReset(resetPqmnz);

// The print calls here carry two %i values, so a third integer has to be passed as text for a %t.
std::string num(std::int64_t v) { return std::to_string(v); }

// Must run after any change to an array, failures included. Placer takes minmmnz as its capacity
// and writes all three arrays up to it, so a stale count would send it past the end of one. With
// rows 500, values 600 and columns 400, mmnz48 is 500 and minmmnz is 400.
void setSizes(Pqmnz& z)
{
    z.mmnz = z.eqrow.size();
    z.mmnz1 = z.eqcoef.size();
    z.mmnz2 = z.eqcol.size();
    z.mmnz48 = std::min(z.mmnz, z.mmnz1);
    z.minmmnz = std::min(z.mmnz48, z.mmnz2);
}

// The integer part of a single-precision size product, refused (false)
// when it lies outside the integer range, so that nothing ever wraps.
[[nodiscard]] bool sizeProduct(float factor, std::int32_t n, std::int32_t& size)
{
    // Both tests are written negated so that a NaN is refused too. The upper bound is 2 to the
    // power 31, which a float holds exactly, unlike the largest integer. A factor of 1.5 with n =
    // 1500000000 gives 2.25e9 and is refused.
    const float p = factor * static_cast<float>(n);
    if (!(p < 2147483648.0f) || !(p > -2147483648.0f)) return false;
    size = static_cast<std::int32_t>(p);
    return true;
}

}  // namespace

// Tells whether bytes more would fit when claimed bytes are already spoken for by earlier arrays
// of the same request. It reserves nothing. Subtracting claimed from the estimate, rather than
// adding it to bytes, keeps the sum from overflowing. With an estimate of 1000 and 600 claimed,
// 400 fits and 401 does not.
bool nzRoomFor(std::int64_t bytes, std::int64_t claimed)
{
    if (bytes <= 0) return true;
    if (services::detail::allocationMustFail()) return false;
    const std::int64_t override = memoryEstimateOverride();
    const std::int64_t estimate = override >= 0 ? override : services::zvhmemBytes();
    return claimed <= estimate && bytes <= estimate - claimed;
}

// Passing a negative value goes back to the real estimate.
void setNzMemoryEstimateForTesting(std::int64_t bytes) { memoryEstimateOverride() = bytes; }

Pqmnz& pqmnz()
{
    static Pqmnz module;
    return module;
}

// ---- allmnz2, allmnz ----

namespace {

constexpr RoutineTrace kAllmnz2{"ALLMNZ2"};

// Whether the three sizes could be had together: a trial that claims them
// one after the other, stopping at the first that cannot be had.
[[nodiscard]] bool trialRoom(const std::array<std::int64_t, 3>& bytes)
{
    // Each array is tested against what the ones before it would take: for three requests of 400
    // bytes the claims are 0, 400 and 800.
    std::int64_t claimed = 0;
    for (std::int64_t b : bytes) {
        if (!nzRoomFor(b, claimed)) return false;
        claimed += b;
    }
    return true;
}

// Allocates the three arrays afresh at the given sizes, all or none.
[[nodiscard]] bool allocateThree(Pqmnz& z, std::int32_t n1, std::int32_t n2, std::int32_t n3)
{
    // The second argument of resize is the number of bytes the arrays before it have taken, at 4
    // bytes an entry. The order is rows, values, columns, the same as in the trial above.
    if (z.eqrow.resize(n1) && z.eqcoef.resize(n2, 4LL * n1) && z.eqcol.resize(n3, 4LL * n1 + 4LL * n2))
        return true;
    z.eqrow.release();
    z.eqcoef.release();
    z.eqcol.release();
    return false;
}

}  // namespace

// Action "p" makes the arrays for the first time, "d" replaces them at exactly the given sizes,
// and "e" replaces them with some headroom if it can. n1 sizes the rows, n2 the values and n3 the
// columns, and n1 may not exceed n2. EQNZ is not altered here.
void allmnz2(std::string_view action, std::int32_t n1, std::int32_t n2, std::int32_t n3, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    const char a = action.empty() ? ' ' : action[0];
    if (action.size() != 1 || (a != 'p' && a != 'd' && a != 'e'))
        return kAllmnz2.internal("E-Unexpected ACTION", err);
    // Checked before anything is freed: a refused call leaves the arrays and
    // their sizes as they were.
    if (n1 > n2) return kAllmnz2.internal("E-MMNZ/MMNZ1 problem", err);
    // "p" insists that none of the three arrays exists, while "d" and "e" insist that all of them
    // do.
    if (a == 'p') {
        if (z.eqrow.allocated() || z.eqcoef.allocated() || z.eqcol.allocated()) return kAllmnz2.noMemory(err);
    } else {
        const int missing = !z.eqrow.allocated() + !z.eqcoef.allocated() + !z.eqcol.allocated();
        if (missing > 0) {
            services::zvderr(missing == 1 ? 1 : 2, err);
            return kAllmnz2.trace();
        }
        // The old arrays go before the new ones are requested, so both sets are never held at
        // once; the price is that their contents are lost. The sizes are refreshed at once because
        // several returns below leave before new arrays exist.
        z.eqrow.release();
        z.eqcoef.release();
        z.eqcol.release();
        setSizes(z);
    }
    zvto2(R"((ALLMNZ2 - ACTION="%s", N1=%i, N2=%i, N3=%t, MNZNOX is FALSE))", R"(\x)", action, num(n3),
          n1, n2, err);
    if (kAllmnz2.failed(err)) return;

    const std::array<std::int32_t, 3> wanted{n1, n2, n3};
    bool done = false;
    if (a == 'e') {
        constexpr std::array<float, 3> factors{1.2f, 1.1f, 1.05f};
        for (int i = 1; i <= 3 && !done; ++i) {
            const float f = factors[static_cast<std::size_t>(i - 1)];
            std::array<std::int32_t, 3> s{};
            // The flag is shared, so it is cleared before the three products, read once after them
            // and cleared again. An overflow in any one of them drops this factor and moves on to
            // the next smaller one.
            services::zvbas1().intarithproblem = false;
            for (std::size_t j = 0; j < 3; ++j) {
                s[j] = services::zvrintop("*", f, wanted[j], err);
                if (kAllmnz2.failed(err)) return;
            }
            const bool overflow = services::zvbas1().intarithproblem;
            services::zvbas1().intarithproblem = false;
            if (overflow) continue;
            zvto2(R"(%t. Trying MMNZ=%i, MMNZ1=%i, MMNZ2=%t)", R"(\x)", "ALLMNZ2", num(s[2]), s[0], s[1], err);
            if (kAllmnz2.failed(err)) return;
            // The multiplication by 4 is done in 64 bits, since the byte count of a large array
            // exceeds the 32-bit range.
            if (!trialRoom({4LL * s[0], 4LL * s[1], 4LL * s[2]})) {
                zvto2(R"((%t - TRY %i did not work))", R"(\x)", "ALLMNZ2", " ", i, 0, err);
                if (kAllmnz2.failed(err)) return;
                continue;
            }
            // The trial only shows the room is there; half the headroom is
            // taken, leaving some for the rest of the run.
            const float g = (1.0f + f) / 2.0f;
            // For a wanted size of 1000 and f = 1.2 the trial asks for 1200 entries, g is 1.1 and
            // 1100 are allocated. A product outside the integer range falls back to the wanted
            // size.
            std::array<std::int32_t, 3> used{};
            for (std::size_t j = 0; j < 3; ++j)
                if (!sizeProduct(g, wanted[j], used[j])) used[j] = wanted[j];
            zvto2(R"(%t. Trying (to be used) MMNZ=%i, MMNZ1=%i, MMNZ2=%t)", R"(\x)", "ALLMNZ2", num(used[2]),
                  used[0], used[1], err);
            if (kAllmnz2.failed(err)) return;
            if (!allocateThree(z, used[0], used[1], used[2])) {
                // allocateThree has released everything by now, so the counts are brought into
                // line before the error is reported.
                setSizes(z);
                services::zvto(R"(\n ** Reallocation failed.)", err);
                if (kAllmnz2.failed(err)) return;
                return kAllmnz2.noMemory(err);
            }
            done = true;
        }
    }
    // Reached directly for "p" and "d", and for "e" once all three factors have overflowed or
    // found no room. This is the last attempt, at the exact sizes and without a trial.
    if (!done) {
        zvto2(R"(%t. Trying MMNZ=%i, MMNZ1=%i, MMNZ2=%t)", R"(\x)", "ALLMNZ2", num(n3), n1, n2, err);
        if (kAllmnz2.failed(err)) return;
        if (!allocateThree(z, n1, n2, n3)) {
            setSizes(z);
            return kAllmnz2.noMemory(err);
        }
    }
    setSizes(z);
    if (a != 'p') {
        zvto2(R"((Reallocated MMNZ=%i, MMNZ1=%i, MMNZ2=%t))", R"(\x)", num(z.mmnz2), " ", z.mmnz, z.mmnz1, err);
        if (kAllmnz2.failed(err)) return;
    }
    // The arrays are new, so the whole value array is marked. pqsvramnz uses a different marker
    // for the entries it adds, which tells the two cases apart in a dump.
    std::fill(z.eqcoef.data(), z.eqcoef.data() + z.mmnz1, -246.123f);
}

// The two-size form: n2 serves both the value and the column array. On an error it adds its own
// name to the trace below that of allmnz2.
void allmnz(std::string_view action, std::int32_t n1, std::int32_t n2, ErrMsg& err)
{
    allmnz2(action, n1, n2, n2, err);
    if (err.isError()) services::RoutineTrace{"ALLMNZ"}.trace();
}

// ---- pqsvramnz ----

namespace {

constexpr RoutineTrace kSvra{"PQSVRAMNZ"};

// Prints a text of up to three %t values and two %i values.
[[nodiscard]] bool say(std::string_view fmt1, std::string_view fmt2, std::string_view fmt3, std::string_view t1,
         std::string_view t2, std::string_view t3, std::int32_t i1, std::int32_t i2, ErrMsg& err)
{
    services::zvtog("t", 0, fmt1, fmt2, fmt3, t1, t2, t3, i1, i2, 0.0f, 0.0f, err);
    return !kSvra.failed(err);
}

// One array of the request: whether it is being enlarged and its old size.
struct Target {
    bool enlarge = false;
    std::int32_t old = 0;
};

// The present or trial sizes shown on the "Trying" lines.
struct Shown {
    std::int32_t row = 0, coef = 0, col = 0;
};

}  // namespace

// Enlarges the arrays to at least newmin entries and keeps what they hold. DOWHICH "3" covers all
// three arrays, "fr" only values and rows. On return without error, compress = 0 means the arrays
// have grown, and compress = 1 means they have their old sizes and compression has been switched
// on. With userate false the only try is newmin itself.
void pqsvramnz(std::string_view caller, std::string_view dowhich, bool userate, std::int32_t newmin,
               std::int32_t& compress, ErrMsg& err)
{
    Pqmnz& z = pqmnz();
    services::Zvbas1& bas = services::zvbas1();
    compress = 0;
    const bool all3 = services::equalTrimmed(dowhich, "3");
    if (!all3 && !services::equalTrimmed(dowhich, "fr"))
        return kSvra.unexpected("DOWHICH: ", dowhich, err);
    if (newmin <= 0) {
        if (!say(R"( NewMinValue=%i)", R"(\x)", R"(\x)", " ", " ", " ", newmin, 0, err)) return;
        return kSvra.internal("E-Negative NewMinValue", err);
    }
    // The smallest array concerned decides: with rows 100 and values 150, a newmin of 100 is
    // refused and 101 is accepted.
    const std::int32_t testval = all3 ? std::min({z.mmnz, z.mmnz1, z.mmnz2}) : std::min(z.mmnz, z.mmnz1);
    if (newmin <= testval) {
        if (!say(R"( NewMinValue=%i, TestVal=%i)", R"(\x)", R"(\x)", " ", " ", " ", newmin, testval, err)) return;
        return kSvra.internal("E-NewMinValue not bigger than TESTVAL", err);
    }

    const bool fromAnalysis = services::equalTrimmed(caller, "ma48ag");
    const bool compressing = services::equalTrimmed(bas.compressma48a, "yes");
    // Applies only to calls from "ma48ag" that are not compressing yet. It gives up enlarging
    // after three failed first or second tries in total, or after four successful enlargements,
    // counted over earlier calls. The failures are looked at first, so compressionByCount becomes
    // true only when the second reason alone applies.
    if (services::pqdebg()(kDebugNoEarlyCompression) == 0 && fromAnalysis && !compressing) {
        std::string_view reason;
        if (z.numtry1fails + z.numtry2fails > 2)
            reason = "Looks like cannot increase MMNZ etc much more";
        else if (z.numnwalnz > 3)
            reason = "Have increased MMNZ etc a few times before";
        if (!reason.empty()) {
            services::assign(bas.compressma48a, "yes");
            // Turned on for no want of memory: the analysis goes on
            // enlarging while memory is there (see Pqmnz).
            z.compressionByCount = z.numtry1fails + z.numtry2fails <= 2;
            if (!say(R"(\n \%\%INFORMATION. %t. So, \n%t,)",
                     R"(\n    are turning on compression within MA48AG and\n%t.)", R"(\x)", reason,
                     "     instead of increasing MMNZ etc", "     continuing with the same MMNZ etc values", 0, 0,
                     err))
                return;
            compress = 1;
            return;
        }
    }

    std::string maxText(20, ' ');
    std::int32_t maxLen = 0;
    services::zvbnfc("max int", maxText, maxLen, err);
    if (kSvra.failed(err)) return;
    int ok = 0;
    std::int32_t maxInt = 0;
    services::zvctip(std::string_view(maxText).substr(0, static_cast<std::size_t>(std::max(maxLen, 0))), ok,
                     maxInt, err);
    if (kSvra.failed(err)) return;
    if (ok == 0) return kSvra.internal("E-Expect integer from max int call", err);

    // Near the integer limit the rate is lowered for the rest of the run, so
    // that no try leaves the integer range.  "veryfast" first becomes "fast"
    // when its own first try would, and the tests below then apply.
    {
        std::string& rate = bas.increasemmnzratema48;
        // With a largest integer of 2147483647 the limit is about 2.1045e9. A newmin of 1.5e9
        // turns "veryfast" into "fast" (2.25e9 is over, 1.95e9 is not), 1.7e9 brings "fast" down
        // to "medium" (2.21e9 is over, 2.04e9 is not), and 1.8e9 forces "slow" (2.16e9 is over).
        const float limit = 0.98f * static_cast<float>(maxInt);
        const float fnew = static_cast<float>(newmin);
        std::string lowered;
        if (services::equalTrimmed(rate, "veryfast") && 1.5f * fnew > limit) lowered = "fast";
        const bool fastNow = !lowered.empty() || services::equalTrimmed(rate, "fast");
        if (1.2f * fnew > limit) {
            if (!services::equalTrimmed(rate, "slow")) lowered = "slow";
        } else if (1.3f * fnew > limit && fastNow) {
            lowered = "medium";
        }
        if (!lowered.empty()) {
            services::assign(rate, lowered);
            if (!say(R"(\n Are setting INCREASE_MMNZ )", R"(\n  to "%t" since new minimum value %i for MMNZ)",
                     R"(\n   is close to the largest value %i allowed.)", rate, " ", " ", newmin, maxInt, err))
                return;
            manref::manreftt("zkd5.5.2.2", "[See section 5.2.2 of ZKD-5.]", err);
            if (kSvra.failed(err)) return;
        }
    }

    // The factors of the tries; the last always asks for exactly NEWMIN.
    enum class Rate { slow, medium, fast, veryfast };
    Rate rate = Rate::slow;
    std::array<float, 4> factors{1.0f, 1.0f, 1.0f, 1.0f};
    int ntries = 1;
    {
        const std::string& r = bas.increasemmnzratema48;
        if (services::equalTrimmed(r, "slow")) rate = Rate::slow;
        else if (services::equalTrimmed(r, "medium")) rate = Rate::medium;
        else if (services::equalTrimmed(r, "fast")) rate = Rate::fast;
        else if (services::equalTrimmed(r, "veryfast")) rate = Rate::veryfast;
        else return kSvra.unexpected("value of IncreaseMMNZRateMA48: ", services::trimmedView(r), err);
        if (userate && rate != Rate::slow) {
            ntries = 4;
            if (rate == Rate::medium) factors = {1.2f, 1.1f, 1.05f, 1.0f};
            else if (rate == Rate::fast) factors = {1.3f, 1.2f, 1.1f, 1.0f};
            else factors = {1.5f, 1.35f, 1.15f, 1.0f};
        }
    }

    // The size of the first try, the largest of all, decides which arrays take part. An array
    // already that long is left alone throughout. With newmin 1000 and "veryfast", big is 1500: an
    // array of 1200 takes part, one of 1500 does not.
    std::int32_t big = newmin;
    if (!sizeProduct(factors[0], newmin, big)) big = maxInt;
    std::array<Target, 3> t{};   // EQCOEF, EQROW, EQCOL
    t[0] = {z.eqcoef.size() < big, z.eqcoef.size()};
    t[1] = {z.eqrow.size() < big, z.eqrow.size()};
    t[2] = {all3 && z.eqcol.size() < big, z.eqcol.size()};

    auto tryingLine = [&](std::string_view what, std::int32_t coef, std::int32_t row, std::int32_t col) {
        // An array that is not being enlarged is shown at its old size, whatever size is passed
        // in. The parameters come as values, rows, columns, but the line prints rows first.
        const Shown s{t[1].enlarge ? row : t[1].old, t[0].enlarge ? coef : t[0].old, t[2].enlarge ? col : t[2].old};
        std::string fmt = "  [%t. " + std::string(what) + " MMNZ=%i, MMNZ1=%i";
        if (all3) fmt += ", MMNZ2=%t";
        fmt += ".]";
        return say(fmt, R"(\x)", R"(\x)", "PQSVRAMNZ", all3 ? num(s.col) : " ", " ", s.row, s.coef, err);
    };
    // Puts every enlarged array back at its old size (its contents are kept).
    auto restore = [&]() {
        // Each resize stands to the left of the && so that it is carried out even when an earlier
        // one has failed.
        bool fine = true;
        if (t[0].enlarge && z.eqcoef.size() != t[0].old) fine = z.eqcoef.resize(t[0].old) && fine;
        if (t[1].enlarge && z.eqrow.size() != t[1].old) fine = z.eqrow.resize(t[1].old) && fine;
        if (t[2].enlarge && z.eqcol.size() != t[2].old) fine = z.eqcol.resize(t[2].old) && fine;
        return fine;
    };
    // Grows each array being enlarged to max(size, its old size), in the
    // order EQCOEF, EQROW, EQCOL, stopping at the first failure.
    auto grow = [&](std::int32_t size) {
        // Only the growth is counted as claimed, and max keeps an array that is already longer
        // than size from shrinking. After a failure the arrays grown so far stay grown, so the
        // caller has to call restore.
        std::int64_t claimed = 0;
        auto one = [&](auto& array, const Target& x) {
            if (!x.enlarge) return true;
            const std::int32_t n = std::max(size, x.old);
            if (!array.resize(n, claimed)) return false;
            claimed += 4LL * (n - x.old);
            return true;
        };
        return one(z.eqcoef, t[0]) && one(z.eqrow, t[1]) && one(z.eqcol, t[2]);
    };
    // The trial of a try that is not the last: the room for each array
    // being enlarged, claimed in the same order.
    auto trial = [&](std::int32_t size) {
        // For two arrays of 1000 entries and a size of 1500, each needs 2000 bytes and the second
        // is tested with 2000 already claimed.
        std::int64_t claimed = 0;
        for (const Target& x : t) {
            if (!x.enlarge) continue;
            const std::int64_t bytes = 4LL * (std::max(size, x.old) - x.old);
            if (!nzRoomFor(bytes, claimed)) return false;
            claimed += bytes;
        }
        return true;
    };

    // The smallest size whose trial has failed so far. It starts above any 32-bit size and is kept
    // across restarts, so a size known not to fit is never tried again.
    std::int64_t failed = std::numeric_limits<std::int64_t>::max();
    bool lastFailed = false;
    bool restart = true;
    while (restart) {
        restart = false;
        for (int k = 1; k <= ntries; ++k) {
            const float f = factors[static_cast<std::size_t>(k - 1)];
            const bool last = k == ntries;
            // The last try takes newmin itself and not a float product, because a float cannot
            // hold every integer above 16777216 and might round the request down.
            std::int32_t tryValue = newmin;
            if (!last && !sizeProduct(f, newmin, tryValue)) {
                if (!say(R"(NewMinValue=%i but TryValue=%i.)", R"(\x)", R"(\x)", " ", " ", " ", newmin, maxInt, err))
                    return;
                return kSvra.internal("E-Bad TryValue", err);
            }
            if (tryValue < 1 || tryValue < newmin) {
                if (!say(R"(NewMinValue=%i but TryValue=%i.)", R"(\x)", R"(\x)", " ", " ", " ", newmin, tryValue, err))
                    return;
                return kSvra.internal("E-Bad TryValue", err);
            }
            // If newmin itself is no smaller than a size that failed, the last try counts as
            // failed without touching the arrays.
            if (tryValue >= failed) {
                if (last) lastFailed = true;
                continue;
            }
            if (!tryingLine("Trying", last ? std::max(newmin, t[0].old) : tryValue,
                            last ? std::max(newmin, t[1].old) : tryValue, last ? std::max(newmin, t[2].old) : tryValue))
                return;
            if (last) {
                // No trial comes first here: there is no smaller size to fall back on, so the
                // arrays are grown directly.
                if (grow(newmin)) {
                    ++z.numnwalnz;
                } else {
                    lastFailed = true;
                }
                break;
            }
            if (!trial(tryValue)) {
                failed = tryValue;
                if (k == ntries - 1 && tryValue > newmin) {
                    if (!say(R"( [Trying %i failed. Trying smaller values.])", R"(\x)", R"(\x)", " ", " ", " ", tryValue,
                             0, err))
                        return;
                    // The last size above newmin has failed, so the gap is divided in three and
                    // searched again. With newmin 1000 and f = 1.05, 1050 fails and the next sizes
                    // are 1033 and 1016, then 1011 and 1005, then 1003 and 1001. The gap shrinks
                    // each round, so the loop ends once a size reaches newmin or one that has
                    // failed.
                    factors = {(2.0f * f + 1.0f) / 3.0f, (2.0f + f) / 3.0f, 1.0f, 1.0f};
                    ntries = 3;
                    restart = true;
                    break;
                }
                if (!say(R"((%t - TRY %i did not work))", R"(\x)", R"(\x)", "PQSVRAMNZ", " ", " ", k, 0, err)) return;
                // These counts feed the early switch to compression in later calls. A restart
                // begins again at k = 1, so one call can raise the first count more than once.
                if (k == 1) ++z.numtry1fails;
                else if (k == 2) ++z.numtry2fails;
                else if (k == 3) ++z.numtry3fails;
                continue;
            }
            // The trial shows the room is there; part of the headroom is
            // taken, by the rate.
            float g = f;
            // With newmin 1000, "medium" tries 1200 and takes 1100, "fast" tries 1300 and takes
            // 1250, and "veryfast" takes the full 1500 it tried.
            if (rate == Rate::medium) g = (f + 1.0f) / 2.0f;
            else if (rate == Rate::fast) g = (5.0f * f + 1.0f) / 6.0f;
            std::int32_t used = tryValue;
            if (!sizeProduct(g, newmin, used)) used = tryValue;
            if (!tryingLine("Trying (to be used)", used, used, used)) return;
            // The trial is only an estimate, so growing can still fail. In that case the arrays go
            // back to their old sizes and the call ends in an error, with no smaller try and no
            // switch to compression.
            if (!grow(used)) {
                (void)restore();
                setSizes(z);
                services::zvto(R"(\n ** Reallocation failed.)", err);
                if (kSvra.failed(err)) return;
                return kSvra.noMemory(err);
            }
            ++z.numnwalnz;
            break;
        }
    }

    if (lastFailed) {
        // The old sizes come back before anything is decided, since compression goes on with the
        // arrays as they were. It is chosen only for "ma48ag", when not already on, with the debug
        // switch off and the arrays properly restored; otherwise this is a memory error.
        // compressionByCount is left alone, as the cause here is a real lack of memory.
        const bool fine = restore();
        setSizes(z);
        if (services::pqdebg()(kDebugNoCompressionFallback) != 0 || !fromAnalysis || services::equalTrimmed(bas.compressma48a, "yes") || !fine)
            return kSvra.noMemory(err);
        services::assign(bas.compressma48a, "yes");
        if (!say(R"(\n \%\%INFORMATION. Could not increase MMNZ etc because\n%t.)",
                 R"(\n  Instead turning on compression within MA48AG and\n%t.)", R"(\x)", "     of insufficient memory",
                 "     continuing with the same MMNZ etc values", " ", 0, 0, err))
            return;
        compress = 1;
    }

    // New entries of the value array are marked, so that a read of one never
    // written shows at once.
    if (t[0].enlarge && z.eqcoef.size() > t[0].old)
        std::fill(z.eqcoef.data() + t[0].old, z.eqcoef.data() + z.eqcoef.size(), -123.123f);
    // Also reached after the switch to compression, where the sizes are the old ones again. The
    // line printed next reads these counts, so they are refreshed first.
    setSizes(z);
    tryingLine("Reallocated", z.mmnz1, z.mmnz, z.mmnz2);
}

// ---- pqsvraeqcol ----

void pqsvraeqcol(std::int32_t newvalue, ErrMsg& err)
{
    // Shortens the column array alone, to between 0 and its present size; the rows and values keep
    // theirs. Going from 500 to 300 with the other two at 500 lowers minmmnz to 300 and leaves
    // mmnz48 at 500, so the room for placing new nonzeros shrinks with it.
    constexpr RoutineTrace kTrace{"PQSVRAEQCOL"};
    Pqmnz& z = pqmnz();
    const std::int32_t old = z.eqcol.size();
    if (old < newvalue || newvalue < 0) return kTrace.internal("E-NewValue,DimOrig problem", err);
    if (!z.eqcol.allocated()) {
        services::zvderr(1, err);
        return kTrace.trace();
    }
    zvto2(R"(  [%t. Reallocating MMNZ2 from %i down to %i.])", R"(\x)", "PQSVRAEQCOL", " ", old, newvalue, err);
    if (kTrace.failed(err)) return;
    if (!z.eqcol.resize(newvalue)) return kTrace.noMemory(err);
    setSizes(z);
}

}  // namespace linear
