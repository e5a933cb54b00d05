/*
 * Puts new values into a matrix whose permutations, block structure and entry map were set up by
 * the MA48 analysis, and factorises its diagonal blocks. ma48bg (module arrays that may grow) and
 * ma48b (fixed arrays of the caller) each fill a Store and share refactorise. That routine
 * scatters the values through JCN, then walks the blocks in order: a triangular block only has its
 * diagonal tested, the others go to the MA50 kernel, which packs their factors one after another
 * from KEEP(KBLOCK) on. KEEP receives the factor offsets and pointers, and pqma48b1() the fill
 * statistics. A(1..NE) ends in permuted order, so the given values must be loaded again before
 * another call.
 */
#include "linear/ma48b.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "linear/blocktimes.hpp"
#include "linear/codes.hpp"
#include "linear/factorise.hpp"
#include "linear/ma48solve.hpp"
#include "linear/pqmnz.hpp"
#include "linear/reports.hpp"
#include "manref/zvmanref.hpp"
#include "services/core/context.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

// The block is built on first use, so the reset callback registered below can reach it whatever
// the order of static initialisation.
Pqma48b1& pqma48b1()
{
    static Pqma48b1 block;
    return block;
}

namespace {

// The constant exists for its initialiser, which registers a callback that puts the statistics
// back to their defaults.
const bool pqma48b1Registered = services::registerReset([] { pqma48b1() = Pqma48b1{}; });

constexpr RoutineTrace kTrace{"MA48BG"};
// Held in 64 bits so that sizes summed in 64 bits can be compared with it before they are
// narrowed.
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// Where the arrays are: the module's nonzero arrays (growing) or the
// caller's (plain).  Addresses are taken afresh after every enlargement.
struct Store {
    // When false, a, irn and la are the caller's and stay fixed; when true they are filled by
    // refresh() and stay null or 0 until its first call.
    bool growing = false;
    float* a = nullptr;
    std::int32_t* irn = nullptr;
    std::int32_t la = 0;

    // Must run after each enlargement: the arrays may have moved, and the accessors below read
    // st.a and st.irn at each use, so they follow at once.
    void refresh()
    {
        if (!growing) return;
        Pqmnz& z = pqmnz();
        a = z.eqcoef.data();
        irn = z.eqrow.data();
        // Values and row indices are addressed with the same offsets, so the shorter array sets
        // the usable length.
        la = std::min(z.eqcoef.size(), z.eqrow.size());
    }
};

// A length that no 32-bit size can hold: the same lines as the kernels'.
void tooLarge(ErrMsg& err)
{
    services::zvto1(R"(\n It seems that there has been integer overflow when \n%t)",
                    "  calculating minimum size of MMNZ for LU decomposition.", 0, err);
    if (kTrace.failed(err)) return;
    services::zvto1(R"( Sorry, that means that you cannot access enough memory\n%t)",
                    "  to complete the LU decomposition.", 0, err);
    if (kTrace.failed(err)) return;
    manref::manreftt("zkd9.4.1.1", "[See section 4.1.1 of ZKD-9.]", err);
    if (kTrace.failed(err)) return;
    kTrace.fail("E-MinMMNZ too large", err);
}

void refactorise(Store& st, std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t& job,
                 const std::int32_t* jcnData, std::int32_t* keepData, const Ma48Cntl& cntl, const Ma48Icntl& icntl,
                 float* w, std::int32_t* iwData, Ma48Info& info, float& rinfo, std::int32_t ndebg,
                 const std::int32_t* debgData, ErrMsg& err)
{
    const bool growing = st.growing;
    // Switch k is the k-th element of debgData, counted from 1. In the plain form every switch is
    // off, as it is for a k beyond ndebg.
    auto debug = [&](int k) { return growing && debgData != nullptr && k <= ndebg && debgData[k - 1] != 0; };
    bool partial = false;
    // JOB = 81 is JOB = 1 with one difference: running out of room gives the attempt up instead of
    // enlarging. JOB is a reference, so the caller of ma48bg finds 1 in it afterwards.
    if (growing && job == 81) {
        job = 1;
        partial = true;
    }
    // This comes before M and N are checked, so a zero or negative N still asks for one element.
    if (growing) {
        if (!ma48SolveReserve(std::max(n, 1))) return kTrace.noMemory(err);
    } else {
        ma48ReserveOrStop(std::max(n, 1), RoutineTrace{"MA48B"});
    }
    std::int32_t* iqb = ma48Iqb();
    st.refresh();
    std::int32_t reallocations = 0;
    float reallocSeconds = 0.0f;
    const bool report178 = debug(kDebugReallocationTimes);

    // Books the reallocation time in the module total; does nothing in the plain form. Exits taken
    // because err is set skip it.
    auto finish = [&]() {
        if (!growing) return;
        services::zvbas1().totalcpuforreallocatesma48 += reallocSeconds;
        if (report178 && reallocations > 0) {
            services::zvtog("t", 0, R"( There were %i reallocations of MMNZ etc in %t via routine %t.)", R"(\x)",
                            R"(\x)", "MA48BG", "PQSVRAMNZ", " ", reallocations, 0, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
            services::zvtog("t", 0, R"(  CPU time for these reallocations was %r seconds.)", R"(\x)", R"(\x)", " ",
                            " ", " ", 0, 0, reallocSeconds, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
    };

    // The formatted reports (only when ICNTL asks for them).  A line that
    // cannot be written ends ma48bg; the plain form has no message to give.
    Ma48Report errors = Ma48Report::errors(icntl, err), reports = Ma48Report::reports(icntl, err);
    auto written = [&](bool ok) { return ok || !growing || !kTrace.failed(err); };
    auto I = Ma48Report::i;
    // The error report of INFO(1) (dropped: the kernel's -6), then the exit.
    auto errorReturn = [&](bool dropped) {
        const std::string head = " Error return from MA48B/BD ";
        bool ok = true;
        // INFO(1), and INFO(4) for a size error, must be set before errorReturn is called, since
        // the text is built from them. Codes that reportSizeError does not handle fall through to
        // the switch.
        if (!reportSizeError(errors, "MA48B/BD", info(1), m, n, ne, st.la, info(4), ok)) {
            switch (info(1)) {
            case kMa48BadJob:
                ok = dropped ? errors.line(head + "with JOB greater than 1") &&
                                   errors.line(" and entries dropped during previous factorization")
                             : errors.line(head + "because " + "JOB = " + I(job, 10));
                break;
            case kMa48PivotsFailed:
                ok = errors.line(head + "with JOB=2 because ") && errors.line(" the matrix is incompatible with expectations");
                break;
            default: break;
            }
        }
        if (!written(ok)) return;
        finish();
    };

    if (m < 1 || n < 1) {
        info(1) = kInfoBadOrder;
        return errorReturn(false);
    }
    if (ne < 1) {
        info(1) = kInfoNoEntries;
        return errorReturn(false);
    }
    // The upper half A(NE+1..2NE) is scratch for the scatter below, hence two places per entry.
    // The product is formed in 64 bits and checked before it goes into INFO(4).
    if (static_cast<std::int64_t>(st.la) < 2LL * ne) {
        info(1) = kInfoArraysTooSmall;
        if (2LL * ne > kMaxInt32) return tooLarge(err);
        info(4) = 2 * ne;
        return errorReturn(false);
    }
    if (job < 1 || job > 3) {
        info(1) = kMa48BadJob;
        return errorReturn(false);
    }
    info(1) = kInfoOk;
    if (keepUnusable(m, n, keepData)) {
        if (!growing) ma48UsableOrStop(m, n, keepData, RoutineTrace{"MA48B"});
        return kTrace.internal(kKeepUnusableMessage, err);
    }

    Ma50Cntl cntl5;
    for (int i = 1; i <= 4; ++i) cntl5(i) = cntl(i);
    Ma50Icntl icntl5;
    icntl5(1) = icntl(1);
    icntl5(2) = icntl(2);
    icntl5(3) = 0;
    icntl5(4) = icntl(4);
    icntl5(5) = icntl(5);
    icntl5(6) = 0;
    icntl5(7) = 0;

    KeepLayout L;
    {
        // The number of blocks is itself stored in KEEP, at KBLOCK+3. A first layout made for 0
        // blocks gives the KBLOCK offset needed to read it, and the second is made with the true
        // number.
        KeepLayout probe;
        (void)KeepLayout::make(m, n, 0, probe);
        (void)KeepLayout::make(m, n, keepData[probe.kblock + 3 - 1], L);
    }
    auto keep = [&](std::int64_t i) -> std::int32_t& { return keepData[i - 1]; };
    if (reports.on()) {
        const bool ok =
            reports.line("") && reports.line(" Entering MA48B with") &&
            reports.line(" M =" + I(m, 7) + "     N =" + I(n, 6) + "     NE =" + I(ne, 7) + "     JOB =" + I(job, 2) +
                         "     LA =" + I(st.la, 7)) &&
            reports.line(" CNTL (2:4) =" + Ma48Report::e(cntl(2)) + Ma48Report::e(cntl(3)) + Ma48Report::e(cntl(4))) &&
            reports.line(" ICNTL(1:3) =" + I(icntl(1), 8) + I(icntl(2), 8) + I(icntl(3), 8)) &&
            reports.line(" ICNTL(5)   =" + I(icntl(5), 8)) && reports.line(" ICNTL(8)   =" + I(icntl(8), 8)) &&
            reports.reals(" A =", std::span<const float>(st.a, static_cast<std::size_t>(ne)), 6) &&
            reports.line(" Indices for permuted matrix by blocks") &&
            reportPermutedMatrix(reports, m, n, keepData, st.irn, nullptr) &&
            reports.integers(" JCN (MAP) =", std::span<const std::int32_t>(jcnData, static_cast<std::size_t>(ne)), 6, 6) &&
            reportKeep(reports, m, n, keepData, job >= 2);
        if (!written(ok)) return;
    }
    auto A = [&](std::int64_t i) -> float& { return st.a[i - 1]; };
    auto IRN = [&](std::int64_t i) -> std::int32_t& { return st.irn[i - 1]; };
    auto IW = [&](std::int64_t i) -> std::int32_t& { return iwData[i - 1]; };
    // Read before the loop, because the factor offset of block 1 uses the same element, KBLOCK +
    // 3*1. The number is put back after the loop.
    const std::int32_t nb = keep(L.kblock + 3);

    std::int64_t info4 = ne;
    info(5) = 0;
    info(6) = 0;
    rinfo = 0.0f;
    // A negative CNTL(4) counts as zero, so an exactly zero diagonal is always caught.
    const float zeroTol = cntl(4) > 0.0f ? cntl(4) : 0.0f;
    // The values into the positions of the permuted matrix, through the
    // scratch half.
    if (jcnData[0] > 0) {
        // The copy must be complete before the scatter starts: writing straight to the target
        // would destroy values not yet moved.
        for (std::int64_t k = 1; k <= ne; ++k) A(ne + k) = A(k);
        for (std::int64_t k = 1; k <= ne; ++k) A(jcnData[k - 1]) = A(ne + k);
    } else {
        // A negative first map entry says that several entries may share a position, so the values
        // are summed into cleared places. With NE = 4 and JCN = -2, 1, 2, 3, A(2) becomes a1 + a3,
        // A(1) = a2, A(3) = a4 and A(4) stays 0. Only the first map entry carries the sign.
        for (std::int64_t k = 1; k <= ne; ++k) {
            A(ne + k) = A(k);
            A(k) = 0.0f;
        }
        A(-jcnData[0]) = A(ne + 1);
        for (std::int64_t k = 2; k <= ne; ++k) A(jcnData[k - 1]) += A(ne + k);
    }
    // The simulated failures come after the scatter, so A is already permuted, and they leave
    // through finish() without the formatted error report.
    if (debug(kDebugFailJob2) && job == 2) {
        info(1) = kMa48PivotsFailed;
        services::zvto(R"(DEBG(31). Pretending MA48BG failed (JOB=2))", err);
        if (kTrace.failed(err)) return;
        return finish();
    }
    if (debug(kDebugFailPartial) && partial) {
        info(1) = kMa48PivotsFailed;
        services::zvto(R"(DEBG(33). Pretending MA48BG failed (ReuseJob1))", err);
        if (kTrace.failed(err)) return;
        return finish();
    }

    BlockTimer timer("MA48BG", debug(kDebugBlockTimes), debug(kDebugLargestBlockTimes));
    Pqma48b1& stats = pqma48b1();
    stats.word[0] = 0;
    stats.word[1] = 0;
    stats.word[2] = -1;
    iqb[0] = 0;
    std::int64_t used = 0;
    // First position of the factor area; used counts the places already taken in it. Element
    // KBLOCK itself is not written by the loop.
    const std::int64_t kb0 = keep(L.kblock);
    std::int32_t j1 = 1;
    // The step runs after jb has been raised, so jb - 1 is the block just done and j1 moves past
    // its columns.
    for (std::int32_t jb = 1; jb <= nb; ++jb, j1 += keep(L.nblock + 3 * (jb - 1))) {
        const std::int32_t nc = keep(L.nblock + 3 * jb);
        const std::int32_t j2 = j1 + nc - 1;
        // Zero means that the block has no factors in the area; a factorised block gets a 1-based
        // offset below.
        keep(L.kblock + 3 * jb) = 0;
        std::int32_t np = keep(L.mblock + 3 * jb);
        // A negative entry marks a triangular block. Its diagonal values sit at the column starts
        // and serve as pivots directly, so no kernel call is needed unless one of them is too
        // small.
        if (np < 0) {
            bool small = false;
            for (std::int32_t j = j1; j <= j2; ++j) {
                if (std::fabs(A(keep(L.iptrd + j))) <= zeroTol) small = true;
                keep(L.iptrl + j) = 0;
                keep(L.iptru + j) = 0;
            }
            if (!small) {
                info(5) += nc;
                continue;
            }
            // JOB = 2 keeps the earlier pivot choice, so a diagonal that has become too small
            // cannot be repaired here.
            if (job == 2) {
                info(1) = kMa48PivotsFailed;
                markKeepUnusable(m, n, keepData);
                return errorReturn(false);
            }
            // From here on the block counts as non-triangular, in KEEP too, and goes through the
            // kernel with np equal to its order.
            keep(L.mblock + 3 * jb) = nc;
            np = nc;
        }
        // Only a matrix that forms one single block may be rectangular; with several, each block
        // is square.
        const std::int32_t nr = nb == 1 ? m : nc;
        const std::int32_t k0 = keep(L.iptrd + j1);
        const std::int32_t nzb = keep(L.iptrd + j2 + 1) - k0;
        // Block-relative indices, undone after the kernel.
        auto makeRelative = [&](int sign) {
            // With j1 = 5 and k0 = 21, row 7 becomes 3 and column start 21 becomes 1; sign -1
            // restores both. The start of column j2 + 1 is left unshifted, so the loop bound is
            // the same in both directions.
            for (std::int64_t k = k0; k < keep(L.iptrd + j2 + 1); ++k) IRN(k) += sign * (1 - j1);
            for (std::int32_t j = j1; j <= j2; ++j) keep(L.iptrd + j) -= sign * (k0 - 1);
        };
        makeRelative(1);
        // The kernel starts from the identity row order, in the block's own stretch of IW.
        for (std::int32_t i = 1; i <= nr; ++i) IW(j1 + i - 1) = i;
        if (debug(kDebugMa50bCalls)) {
            services::zvtog("t", 0, R"( [%t. Calling MA50BG, JB=%i, NR=%i.])", R"(\x)", R"(\x)", "MA48BG", " ", " ", jb,
                            nr, 0.0f, 0.0f, err);
            if (kTrace.failed(err)) return;
        }
        Ma50bHold hold;
        // Zero marks a fresh start. hold lives outside the retry loop because it carries the
        // kernel's state from a stop to the resumed call.
        hold.holdInt(kHoldStopped) = 0;
        Ma50Info info5;
        float rinfo5 = 0.0f;
        for (;;) {
            const std::int64_t f = kb0 + used;
            // Room from f to the end of the arrays. With LA = 100, kb0 = 41 and used = 20, f is 61
            // and 40 places remain (61..100).
            const std::int64_t lfact = static_cast<std::int64_t>(st.la) - (kb0 - 1) - used;
            if (growing) {
                timer.start();
                ma50bg(nr, nc, nzb, job, st.a + (k0 - 1), st.irn + (k0 - 1), keepData + (L.iptrd + j1 - 1), cntl5,
                       icntl5, iwData + (j1 - 1), iqb, np, static_cast<std::int32_t>(std::max<std::int64_t>(lfact, 0)),
                       st.a + (f - 1), st.irn + (f - 1), keepData + (L.iptrl + j1 - 1), keepData + (L.iptru + j1 - 1),
                       w, iwData + m, info5, rinfo5, ndebg, debgData, hold, err);
                if (kTrace.failed(err)) return;
            } else {
                ma50b(nr, nc, nzb, job, st.a + (k0 - 1), st.irn + (k0 - 1), keepData + (L.iptrd + j1 - 1), cntl5,
                      icntl5, iwData + (j1 - 1), iqb, np, static_cast<std::int32_t>(std::max<std::int64_t>(lfact, 0)),
                      st.a + (f - 1), st.irn + (f - 1), keepData + (L.iptrl + j1 - 1), keepData + (L.iptru + j1 - 1),
                      w, iwData + m, info5, rinfo5);
            }
            if (!growing || info5(1) != kMa50StoppedForRoom) break;
            // The kernel needs more room: enlarge and let it resume.
            const float t0 = services::zvcpu();
            // The kernel states its need counted from f, so the places before f are added: a need
            // of 50 with kb0 = 41 and used = 20 asks for arrays of 110.
            const std::int64_t need = static_cast<std::int64_t>(hold.holdInt(kHold50bNeed)) + kb0 - 1 + used;
            if (need > kMaxInt32) return tooLarge(err);
            services::zvto2i(R"([Exit from MA50BG since must increase MMNZ and MMNZ1)", R"(\n   from %i to at least %i.])",
                             st.la, static_cast<std::int32_t>(need), err);
            if (kTrace.failed(err)) return;
            // A partial refactorisation is not worth an enlargement: the indices are made absolute
            // again, KEEP is marked unusable and INFO(1) reports the failure, so that the
            // factorisation can be redone from scratch.
            if (partial && !debug(kDebugGrowPartial)) {
                info(1) = kMa48PivotsFailed;
                services::zvto1(R"(\n Since JOB=1, will redo LU from scratch %t.\n)", "rather than increasing MMNZ", 0,
                                err);
                if (kTrace.failed(err)) return;
                makeRelative(-1);
                markKeepUnusable(m, n, keepData);
                return finish();
            }
            std::int32_t compress = 0;
            pqsvramnz("ma48bg", "fr", !debug(kDebugExactGrowth), static_cast<std::int32_t>(need), compress, err);
            if (kTrace.failed(err)) return;
            // Needed before the kernel resumes, since its arguments are formed from st.a, st.irn
            // and st.la on the next pass.
            st.refresh();
            reallocSeconds += services::zvcpu() - t0;
            ++reallocations;
        }
        // Statistics, read only from a kernel that finished and within the
        // arrays.
        const std::int64_t fpos = kb0 + used;
        // The second integer of the block's factors is the number of full rows; the bounds test
        // keeps this read inside the arrays.
        if (info5(1) >= 0 && fpos + 1 <= st.la) {
            const std::int64_t mf = IRN(fpos + 1);
            // Sparse part plus the full square: a last pointer of 12 and 3 full rows give 12 + 9 -
            // 2 = 19.
            const std::int64_t lunz = static_cast<std::int64_t>(keep(L.iptrl + j2)) + mf * mf - 2;
            const auto lunz32 = static_cast<std::int32_t>(std::min(lunz, kMaxInt32));
            stats.word[0] = static_cast<std::int32_t>(std::min(static_cast<std::int64_t>(stats.word[0]) + lunz, kMaxInt32));
            if (debug(kDebugBlockFill)) {
                services::zvto2i(R"(MA48B. Number of nonzeros in LU decomp of block %i is %i.)", R"(\x)", jb, lunz32, err);
                if (kTrace.failed(err)) return;
                services::zvto2i(R"(MA48B. Number of rows for block is %i.)", R"( Number of full rows is %i.)", nr,
                                 static_cast<std::int32_t>(mf), err);
                if (kTrace.failed(err)) return;
                const float nr2 = static_cast<float>(nr) * static_cast<float>(nr);
                services::zvto2rb(R"(MA48B. Original block is %r\% full, LU is %r\% full.)", R"(\x)",
                                  100.0f * static_cast<float>(nzb) / nr2, 100.0f * static_cast<float>(lunz) / nr2, err);
                if (kTrace.failed(err)) return;
            }
            // A strict comparison, so among blocks of equal fill the first one is kept.
            if (lunz32 > stats.word[1]) {
                stats.word[1] = lunz32;
                stats.word[2] = jb;
                stats.word[3] = nzb;
                if (debug(kDebugBlockFill)) {
                    services::zvtog("t", 0, R"(%t New largest. [Block number %i, LuNz this block is %i.])", R"(\x)",
                                    R"(\x)", "MA48B.", " ", " ", jb, lunz32, 0.0f, 0.0f, err);
                    if (kTrace.failed(err)) return;
                }
            }
        }
        if (!timer.finish(kTrace, jb, nr, np < 0, err)) return;
        makeRelative(-1);
        // This kernel code becomes the bad-JOB code, and errorReturn(true) then words it as
        // entries dropped earlier. Codes below -7 become the pivot failure. Either way KEEP cannot
        // be used for another factorisation.
        if (info5(1) == kMa50bBadIrnf || info5(1) < -7) {
            info(1) = info5(1) == kMa50bBadIrnf ? kMa48BadJob : kMa48PivotsFailed;
            markKeepUnusable(m, n, keepData);
            return errorReturn(info(1) == kMa48BadJob);
        }
        if (info5(1) == kInfoArraysTooSmall) info(1) = kInfoArraysTooSmall;
        if (info(1) == kInfoArraysTooSmall) {
            // Once one block has not fitted, the rest are still run, each from the start of the
            // factor area, just to learn their needs, which are added up: 60 so far, then 25 and
            // 10, gives 95. The code stays set, so later blocks that fit also come here.
            info4 += info5(4);
            used = 0;
        } else {
            const std::int32_t npAfter = np;
            // While everything fits, the need is a peak and not a sum: places before this block
            // plus what the kernel asks for it.
            info4 = std::max(info4, kb0 - 1 + used + info5(4));
            if (used + 1 > kMaxInt32) return tooLarge(err);
            // Stored relative to the factor area: the block starts at kb0 - 1 + offset, so the
            // first factorised block gets 1.
            keep(L.kblock + 3 * jb) = static_cast<std::int32_t>(used + 1);
            // Rows and columns left after the np pivots form a full block, whose values and
            // indices share one offset, so the larger count is reserved. With a last pointer of
            // 12, nr = 6, nc = 5 and np = 4, the rest is 2 by 1 and used grows by 12 + max(2, 3) =
            // 15.
            used += static_cast<std::int64_t>(keep(L.iptrl + j2)) +
                    std::max(static_cast<std::int64_t>(nr - npAfter) * (nc - npAfter),
                             static_cast<std::int64_t>(nr - npAfter) + (nc - npAfter));
        }
        // A warning must not hide the lack of room, while a later lack of room does replace the
        // warning.
        if (info5(1) == kMa50WarnRankDeficient && info(1) != kInfoArraysTooSmall) info(1) = kMa48WarnRankDeficient;
        rinfo += rinfo5;
        info(5) += info5(5);
        info(6) += info5(6);
    }
    if (!timer.report(kTrace, err)) return;
    // At least 2*NE, so that a retry with LA = INFO(4) passes the size check on entry.
    info4 = std::max<std::int64_t>(info4, 2LL * ne);
    if (info4 > kMaxInt32) return tooLarge(err);
    info(4) = static_cast<std::int32_t>(info4);
    // Puts back the number of blocks that the loop overwrote with the offset of block 1; the
    // reports below and the next call read it from here.
    keep(L.kblock + 3) = nb;
    if (info(1) == kInfoArraysTooSmall) return errorReturn(false);
    if (reports.on()) {
        const bool ok = reports.line("") && reports.line(" Leaving MA48B with") &&
                        reports.line(" INFO(1)   = " + I(info(1), 6)) &&
                        reports.line(" INFO(4:6) = " + I(info(4), 10) + I(info(5), 10) + I(info(6), 10)) &&
                        reports.line(" RINFO     =" + Ma48Report::f1(rinfo, 12)) &&
                        reports.line(" Permuted matrix by blocks") &&
                        reportPermutedMatrix(reports, m, n, keepData, st.irn, st.a) &&
                        reportFactors(reports, m, n, keepData, st.a, st.irn);
        if (!written(ok)) return;
    }
    finish();
}

}  // namespace

void ma48bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t& job, const std::int32_t* jcn,
            std::int32_t* keep, const Ma48Cntl& cntl, const Ma48Icntl& icntl, float* w, std::int32_t* iw,
            Ma48Info& info, float& rinfo, std::int32_t ndebg, const std::int32_t* debg, ErrMsg& err)
{
    Store st;
    st.growing = true;
    refactorise(st, m, n, ne, job, jcn, keep, cntl, icntl, w, iw, info, rinfo, ndebg, debg, err);
}

void ma48b(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t la, float* a,
           std::int32_t* irn, const std::int32_t* jcn, std::int32_t* keep, const Ma48Cntl& cntl,
           const Ma48Icntl& icntl, float* w, std::int32_t* iw, Ma48Info& info, float& rinfo)
{
    Store st;
    st.a = a;
    st.irn = irn;
    st.la = la;
    // Local to this call: the caller learns the outcome from INFO, not from a message.
    ErrMsg err;
    refactorise(st, m, n, ne, job, jcn, keep, cntl, icntl, w, iw, info, rinfo, 0, nullptr, err);
}

}  // namespace linear
