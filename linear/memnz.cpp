/*
 * Brings the nonzeros of the system into memory in arrays large enough for the work that follows.
 * pqcmnz picks one of two paths: when some nonzeros are on the E2K file, fromFile saves those in
 * memory, resizes the arrays and reads the rest back; when all are in memory and the run solves,
 * enlarge resizes arrays that are too small. Both use the file to carry data across a
 * reallocation, so the order of spill, rewind, allocation and fill matters. Sizes are shared
 * through pqnzbg when nzshm is set, and failures travel in err.
 */
#include "linear/memnz.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "blocks/pqmemwf.hpp"
#include "blocks/pqnzbg.hpp"
#include "blocks/pqstmnz.hpp"
#include "linear/codes.hpp"
#include "linear/nzfile.hpp"
#include "linear/pqmnz.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/output.hpp"
#include "services/sysconst.hpp"
#include "tables/memreport.hpp"

namespace linear {

using services::ErrMsg;
using services::RoutineTrace;

namespace {

constexpr RoutineTrace kTrace{"PQCMNZ"};

// 2 x EQNZ + TOTROW (2 x EQNZ under debug switch 106) in 64 bits: false,
// after the overflow lines, when a 4-byte size cannot hold it.
[[nodiscard]] bool needed(std::int32_t eqnz, std::int32_t totrow, std::int32_t& need, ErrMsg& err)
{
    const bool exact = services::pqdebg()(kDebugExactSizes) != 0;
    // EQNZ = 1000000 and TOTROW = 200000 need 2200000. EQNZ = 1100000000 already gives 2200000000,
    // above 2147483647, which 32-bit arithmetic could not detect reliably.
    const std::int64_t n = 2 * static_cast<std::int64_t>(eqnz) + (exact ? 0 : static_cast<std::int64_t>(totrow));
    if (n <= std::numeric_limits<std::int32_t>::max() && n >= 0) {
        need = static_cast<std::int32_t>(n);
        return true;
    }
    services::zvto1(R"(\n  \%\% Integer overflow while calculating %t.)", "MMNZUSE", 0, err);
    services::zvto(R"(\n  Overflow occurred because of large number of nonzeros. VARNOCK\n  cannot solve this system because the maximum array size has\n  been exceeded.)",
                   err);
    services::zvto2i(R"(  [Must have 2*EQNZ+TOTROW <= 2^31-1, where \n  EQNZ=%i and TOTROW=%i.])", R"(\x)", eqnz, totrow, err);
    kTrace.fail("E-integer overflow", err);
    return false;
}

void probe(std::string_view moment, ErrMsg& err)
{
    if (services::pqdebg()(kDebugMemoryProbes) == 0) return;
    float mb = 0.0f;
    services::zvhmem(moment, mb, err);
}

void raiseShared()
{
    // Keeps the largest sizes reached so far. It runs after a successful allocation, so a failed
    // request does not raise them.
    Pqmnz& m = pqmnz();
    blocks::Pqnzbg& big = blocks::pqnzbg();
    big(1) = std::max(big(1), m.mmnz);
    big(2) = std::max(big(2), m.mmnz1);
    big(3) = std::max(big(3), m.mmnz2);
}

// Nonzeros first..last of the arrays to and from the E2K file.
[[nodiscard]] bool spill(int unit, std::int32_t first, std::int32_t last, ErrMsg& err)
{
    return spillNz(unit, last - first + 1, first, first, kTrace, err);
}

[[nodiscard]] bool rewindE2k(int unit, ErrMsg& err) { return rewindNz(unit, kTrace, err); }

[[nodiscard]] bool fill(int unit, std::int32_t first, std::int32_t last, ErrMsg& err)
{
    // A range of 51 to 200 asks for 150 nonzeros, stored from index 51 on.
    return fillNz(unit, last - first + 1, first, first, kTrace, err);
}

// Copy in memory of the nonzeros held by the arrays, which spares writing them to the file before
// the reallocation.
struct Kept {
    std::vector<float> value;
    std::vector<std::int32_t> row, column;
};

// Case A: some nonzeros are on the E2K file.
void fromFile(const PqcmnzInput& in, int unit, ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    const std::int32_t eqnz = m.eqnz;
    const std::int32_t inMemory = m.minmmnz;
    if (in.svef)
        services::zvto1(R"(  [Organising the %i nonzeros on Equations file into memory.])", "", eqnz, err);
    else
        services::zvto1(R"(  [Organising LHS into memory - are %i nonzeros.])", "", eqnz, err);
    if (kTrace.failed(err)) return;

    Kept kept;
    bool inTemporary = false;
    if (in.pgdsim && services::pqdebg()(kDebugNonzerosInMemory) != 0) {
        const std::size_t n = static_cast<std::size_t>(inMemory);
        inTemporary = services::tryAllocate(kept.value, n, 0.0f) && services::tryAllocate(kept.row, n, 0) &&
                      services::tryAllocate(kept.column, n, 0);
        if (inTemporary) {
            for (std::int32_t k = 1; k <= inMemory; ++k) {
                kept.value[static_cast<std::size_t>(k - 1)] = m.eqcoef(k);
                kept.row[static_cast<std::size_t>(k - 1)] = m.eqrow(k);
                kept.column[static_cast<std::size_t>(k - 1)] = m.eqcol(k);
            }
        } else {
            kept = Kept{};
            // When the copy cannot be had, the switch is cleared so that later calls go straight
            // to the file.
            services::pqdebg()(kDebugNonzerosInMemory) = 0;
        }
    }
    // Without the copy, the nonzeros in memory join those on the file, so that the file holds all
    // EQNZ of them before the arrays are given up.
    if (!inTemporary && !spill(unit, 1, inMemory, err)) return;
    if (!rewindE2k(unit, err)) return;
    probe("before reallocation in PQCMNZ", err);

    const bool shared = blocks::pqmemwf().nzshm != 0;
    blocks::Pqnzbg& big = blocks::pqnzbg();
    // Noted before the allocation, because raiseShared changes the shared sizes and the test for
    // growth needs the old ones.
    const std::int32_t old1 = shared ? big(1) : m.mmnz;
    const std::int32_t old2 = shared ? big(2) : m.mmnz1;
    const std::int32_t old3 = shared ? big(3) : m.mmnz2;
    std::int32_t n1 = eqnz, n2 = eqnz, n3 = eqnz;
    if (!in.pgdsim) {
        // Without a solve to follow, the arrays need to hold just the nonzeros themselves.
        allmnz("d", eqnz, eqnz, err);
    } else {
        std::int32_t need = 0;
        if (!needed(eqnz, in.totrow, need, err)) return;
        std::string action = services::pqdebg()(kDebugExactSizes) != 0 ? "d" : "e";
        n1 = n2 = n3 = need;
        const blocks::Pqstmnz& start = blocks::pqstmnz();
        if (shared) {
            // With use48 the three arrays get one common length, taken from the third shared size;
            // otherwise each follows its own.
            if (in.use48) {
                n3 = std::max(n3, big(3));
                n1 = n2 = n3;
            } else {
                n1 = std::max(n1, big(1));
                n2 = std::max(n2, big(2));
                n3 = std::max(n3, big(3));
            }
            if (start(1) > 0 && start(2) > 0) {
                n1 = std::max(n1, start(1));
                n2 = std::max(n2, start(2));
                n3 = std::max(n3, start(3));
            }
        }
        // Each size is at least need, so the smallest is too. Need 100, big(3) = 150 and start
        // sizes 200, 180, 160 give 160 for all three.
        if (in.use48) n1 = n2 = n3 = std::min({n1, n2, n3});
        if (shared && in.use48) {
            // The action changes to "d" when the chosen length is one already recorded in the
            // shared or the start sizes.
            if (n1 == std::min({big(1), big(2), big(3)}) || (start(3) > 0 && n1 == start(3))) action = "d";
        } else if (n1 == big(1) && n2 == big(2) && n3 == big(3)) {
            action = "d";
        }
        allmnz2(action, n1, n2, n3, err);
    }
    if (err.isError()) {
        ErrMsg keep = err;
        // The report shows the sizes asked for, since the arrays do not have them.
        nzMemoryReport(in, n1, n2, n3, keep);
        err = keep;
        return kTrace.trace();
    }
    if (shared) raiseShared();
    const bool grew = shared ? (big(1) > old1 || big(2) > old2 || big(3) > old3)
                             : (m.mmnz > old1 || m.mmnz1 > old2 || m.mmnz2 > old3);
    if (grew && (in.pgdsim || in.svef)) {
        nzMemoryReport(in, m.mmnz, m.mmnz1, m.mmnz2, err);
        if (kTrace.failed(err)) return;
    }
    probe("after reallocation in PQCMNZ", err);

    if (inTemporary) {
        // The copied nonzeros go back to the front, and the file supplies the positions from
        // inMemory + 1 on.
        for (std::int32_t k = 1; k <= inMemory; ++k) {
            m.eqcoef(k) = kept.value[static_cast<std::size_t>(k - 1)];
            m.eqrow(k) = kept.row[static_cast<std::size_t>(k - 1)];
            m.eqcol(k) = kept.column[static_cast<std::size_t>(k - 1)];
        }
        static_cast<void>(fill(unit, inMemory + 1, eqnz, err));
    } else {
        // The file holds the whole set in this case, so reading starts at index 1. A failure is
        // left in err for pqcmnz to test.
        static_cast<void>(fill(unit, 1, eqnz, err));
    }
}

// Case B: everything in memory; a solving run's arrays may be too small
// for the factorisation.
void enlarge(const PqcmnzInput& in, int unit, ErrMsg& err)
{
    Pqmnz& m = pqmnz();
    const std::int32_t eqnz = m.eqnz;
    const bool shared = blocks::pqmemwf().nzshm != 0;
    std::int32_t need = 0;
    if (!needed(eqnz, in.totrow, need, err)) return;
    const std::string action = services::pqdebg()(kDebugExactSizes) != 0 || shared ? "d" : "e";
    // The smallest array decides: with need 220, lengths 150, 300 and 300 call for a reallocation.
    if (std::min({m.mmnz, m.mmnz1, m.mmnz2}) >= need) return;

    // Nothing on the file is needed in this case, so it is rewound and overwritten with the full
    // set before the arrays are replaced.
    if (!rewindE2k(unit, err) || !spill(unit, 1, eqnz, err)) return;
    probe("before reallocation in PQCMNZ", err);
    blocks::Pqnzbg& big = blocks::pqnzbg();
    // An array already longer than need keeps its length: 150, 300, 300 with need 220 become 220,
    // 300, 300.
    const std::int32_t n1 = std::max(need, shared ? big(1) : m.mmnz);
    const std::int32_t n2 = std::max(need, shared ? big(2) : m.mmnz1);
    const std::int32_t n3 = std::max(need, shared ? big(3) : m.mmnz2);
    allmnz2(action, n1, n2, n3, err);
    if (err.isError()) {
        ErrMsg keep = err;
        nzMemoryReport(in, need, need, need, keep);
        err = keep;
        return kTrace.trace();
    }
    if (shared) raiseShared();
    ++m.numnwalnz;
    nzMemoryReport(in, m.mmnz, m.mmnz1, m.mmnz2, err);
    if (kTrace.failed(err)) return;
    probe("after reallocation in PQCMNZ", err);
    // Back to the start of what was just written, so the fill reads the same nonzeros in the same
    // order.
    if (!rewindE2k(unit, err)) return;
    static_cast<void>(fill(unit, 1, eqnz, err));
}

}  // namespace

void nzMemoryReport(const PqcmnzInput& in, std::int32_t n1, std::int32_t n2, std::int32_t n3, ErrMsg& err)
{
    tables::PqtmemInput m;
    m.rangeCheck = in.mema;
    m.subintervals = in.memb;
    m.pgdsim = in.pgdsim;
    m.equations = in.svef;
    m.mmnz = n1;
    m.mmnz1 = n2;
    m.mmnz2 = n3;
    const blocks::Pqnzbg& big = blocks::pqnzbg();
    // The shared sizes go along with the three lengths, so after a success raiseShared must come
    // before the report.
    m.sharedMmnz = big(1);
    m.sharedMmnz1 = big(2);
    m.sharedMmnz2 = big(3);
    m.ma48 = in.use48;
    m.lhsnzbig = big(4);
    tables::pqtmem(m, err);
}

void pqcmnz(const PqcmnzInput& in, const blocks::E2wk& e2wk, ErrMsg& err)
{
    const bool timed = blocks::pqmemwf().nzshm != 0 && in.cpu;
    const float started = timed ? services::zvcpu() : 0.0f;
    const Pqmnz& m = pqmnz();
    // EQNZ above MINMMNZ means part of the nonzeros is on the file. With everything in memory and
    // no solve to follow, the arrays are left as they are.
    if (m.eqnz > m.minmmnz)
        fromFile(in, e2wk.unit, err);
    else if (in.pgdsim)
        enlarge(in, e2wk.unit, err);
    if (err.isError()) return;
    if (timed) {
        services::zvtog("t", 0, R"([CPU for %t is %r seconds.])", R"(\x)", R"(\x)",
                        "putting nonzeros into memory (NZSHM case)", " ", " ", 0, 0, services::zvcpu() - started,
                        0.0f, err);
        if (kTrace.failed(err)) return;
    }
}

}  // namespace linear
