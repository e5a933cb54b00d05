/*
 * Solves systems with the factors of a matrix held in permuted block triangular form, then
 * measures and improves the answer. ma48c tests its arguments and KEEP and hands over to
 * solveWithRefinement, which permutes the right-hand side, solves through ma50c or the block loop
 * of ma48d, repeats on the residual while the backward error falls, and permutes the result back.
 * For job 4 it drives mc41a, which asks for one matrix product at a time and keeps its stage
 * between calls. IQB and the work vectors share one static buffer, reserved before views of it are
 * taken.
 */
#include "linear/ma48solve.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "linear/codes.hpp"
#include "linear/fd05a.hpp"
#include "linear/reports.hpp"
#include "linear/solve.hpp"
#include "linear/vec1.hpp"
#include "services/core/context.hpp"
#include "services/core/memory.hpp"
#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/stop.hpp"

namespace linear {

namespace {

// The per-run solve buffer: IQB and the vectors of one solve.
struct SolveBuffer {
    // Also the distance in reals between two vectors; 0 means nothing is reserved yet.
    std::int32_t order = 0;
    std::vector<std::int32_t> iqb;
    std::vector<float> reals;   // kReals vectors of `order` entries
};
// solveWithRefinement uses vectors 0 to 11, so a further vector there needs a larger count here.
constexpr std::int64_t kReals = 12;

SolveBuffer& solveBuffer()
{
    static SolveBuffer b;
    return b;
}
// A reset frees the memory and sets the order back to 0, so the next solve allocates again;
// pointers and views taken earlier are then dead.
const bool solveBufferRegistered = services::registerReset([] { solveBuffer() = SolveBuffer{}; });

// Vector v (0-based number) of the buffer, 1-based.
Vec1<float> vec(std::int32_t v)
{
    // With order 100, vector 3 begins at offset 300. A reserve that grows the buffer leaves
    // existing views dangling, so take them after it.
    SolveBuffer& b = solveBuffer();
    return Vec1<float>(b.reals.data() + static_cast<std::int64_t>(v) * b.order, b.order);
}

}  // namespace

// A solve cannot go on without the buffer, and its caller has no way to be
// told of a failure.
void ma48ReserveOrStop(std::int32_t n, const services::RoutineTrace& trace)
{
    if (ma48SolveReserve(n)) return;
    services::ErrMsg err;
    services::zvto1(R"( \%\% Problem allocating IQB in %t. Must stop)", trace.name, 0, err);
    services::ErrMsg stop;
    services::zvaerr(services::kNoMemoryStatus, stop);
    trace.report(stop);
    services::zvstop(stop);
}

void ma48UsableOrStop(std::int32_t m, std::int32_t n, const std::int32_t* keep, const services::RoutineTrace& trace)
{
    if (!keepUnusable(m, n, keep)) return;
    services::ErrMsg stop;
    trace.internal(kKeepUnusableMessage, stop);
    services::zvstop(stop);
}

// The address changes when a larger order is reserved, so fetch it again after a reserve.
std::int32_t* ma48Iqb() { return solveBuffer().iqb.data(); }

namespace {

// The 1-norm estimate's stage, kept between calls.
struct Mc41State {
    // jump is the stage the next call resumes at, j the unit vector last tried, iter the count
    // that limits the tries. A call with kase 0 sets jump to 1 and so drops an unfinished
    // estimate.
    std::int32_t jump = 0, iter = 0, j = 0;
};
Mc41State& mc41State()
{
    static Mc41State s;
    return s;
}
const bool mc41Registered = services::registerReset([] { mc41State() = Mc41State{}; });

}  // namespace

bool ma48SolveReserve(std::int32_t n)
{
    SolveBuffer& b = solveBuffer();
    // A smaller order fits in the vectors already held, so the buffer does not shrink here.
    if (n <= b.order) return true;
    std::int64_t reals = 0;
    if (n < 0 || !services::checkedProduct({kReals, n}, reals)) return false;
    // Both vectors are built aside and moved in once the two allocations have succeeded; after a
    // failure the old buffer and its order still agree.
    SolveBuffer fresh;
    if (!services::tryAllocate(fresh.iqb, n, 0) || !services::tryAllocate(fresh.reals, reals, 0.0f)) return false;
    fresh.order = n;
    b = std::move(fresh);
    return true;
}

// Works as a state machine: a call finishes the stage in s.jump, writes the next vector to
// multiply into x and says through kase which product it wants. The caller must leave v and isgn
// alone between calls, because later stages read them back.
void mc41a(std::int32_t n, std::int32_t& kase, float* xData, float& est, float* vData, std::int32_t* isgnData)
{
    Mc41State& s = mc41State();
    if (n < 1) {
        kase = -1;
        return;
    }
    const Vec1<float> x(xData, n), v(vData, n);
    const Vec1<std::int32_t> isgn(isgnData, n);
    // signbit counts -0.0 as -1 and 0.0 as +1, so a sign vector has no zero entries.
    auto signOf = [](float f) { return std::signbit(f) ? -1 : 1; };
    auto largest = [&]() {
        // The strict comparison keeps the lowest index on ties: for 2, -5, 5 the result is 2.
        std::int32_t j = 1;
        for (std::int32_t i = 2; i <= n; ++i)
            if (std::fabs(x(i)) > std::fabs(x(j))) j = i;
        return j;
    };
    auto unit = [&](std::int32_t j) {
        for (std::int32_t i = 1; i <= n; ++i) x(i) = 0.0f;
        x(j) = 1.0f;
    };
    // Takes the 1-norm of the last unit-vector product as the estimate, then asks for one more
    // product with alternating, growing entries, a check on a climb that ended too early. For n =
    // 4 they are 1, -4/3, 5/3, -2. Dividing by n - 1 is possible because n = 1 has already ended
    // in stage 1.
    auto finalStage = [&]() {
        est = 0.0f;
        for (std::int32_t i = 1; i <= n; ++i) est += std::fabs(v(i));
        float altsgn = 1.0f;
        for (std::int32_t i = 1; i <= n; ++i) {
            x(i) = altsgn * (1.0f + static_cast<float>(i - 1) / static_cast<float>(n - 1));
            altsgn = -altsgn;
        }
        kase = 1;
        s.jump = 5;
    };
    if (kase == 0) {
        for (std::int32_t i = 1; i <= n; ++i) x(i) = 1.0f / static_cast<float>(n);
        kase = 1;
        s.jump = 1;
        return;
    }
    switch (s.jump) {
    case 1:
        // For order 1 the single product is the matrix itself, so the estimate is exact.
        if (n == 1) {
            v(1) = x(1);
            est = std::fabs(v(1));
            kase = 0;
            return;
        }
        for (std::int32_t i = 1; i <= n; ++i) {
            isgn(i) = signOf(x(i));
            x(i) = static_cast<float>(isgn(i));
        }
        kase = 2;
        s.jump = 2;
        return;
    case 2:
        // x holds B^T times the signs. Its largest entry points to a promising column of B, which
        // the product with that unit vector then fetches.
        s.j = largest();
        s.iter = 2;
        unit(s.j);
        kase = 1;
        s.jump = 3;
        return;
    case 3: {
        for (std::int32_t i = 1; i <= n; ++i) v(i) = x(i);
        // Unchanged signs would give the same transposed product and lead back to the same column,
        // so the climb ends.
        bool same = true;
        for (std::int32_t i = 1; i <= n; ++i)
            if (signOf(x(i)) != isgn(i)) same = false;
        if (same) return finalStage();
        for (std::int32_t i = 1; i <= n; ++i) {
            isgn(i) = signOf(x(i));
            x(i) = static_cast<float>(isgn(i));
        }
        kase = 2;
        s.jump = 4;
        return;
    }
    case 4: {
        const std::int32_t jlast = s.j;
        s.j = largest();
        // Ends when the column just tried still ties with the best one. iter goes from 2 to 5,
        // which allows four unit vectors and at most 11 products in one estimate.
        if (std::fabs(x(jlast)) == std::fabs(x(s.j)) || s.iter > 4) return finalStage();
        ++s.iter;
        unit(s.j);
        kase = 1;
        s.jump = 3;
        return;
    }
    default: {
        float t = 0.0f;
        for (std::int32_t i = 1; i <= n; ++i) t += std::fabs(x(i));
        // The test vector has 1-norm 3n/2 (6 for n = 4), so this quotient is another lower bound
        // on the norm and replaces est when larger.
        t = 2.0f * t / static_cast<float>(3 * n);
        if (t > est) {
            for (std::int32_t i = 1; i <= n; ++i) v(i) = x(i);
            est = t;
        }
        kase = 0;
        return;
    }
    }
}

void ma48d(std::int32_t n, std::int32_t /*ne*/, std::int32_t lfact, const float* fact, const std::int32_t* irnf,
           const float* aData, const std::int32_t* irnData, const std::int32_t* iptrdData, const std::int32_t* iptroData,
           const std::int32_t* blocks, const std::int32_t* iptrl, const std::int32_t* iptru, std::int32_t nb,
           float* rhsData, float* xData, bool trans, const Ma50Icntl& icntl50, float* w)
{
    // Called from solveWithRefinement, this finds enough room already. If it grew the buffer
    // there, the caller's work vectors, passed in as pointers, would move.
    ma48ReserveOrStop(n, services::RoutineTrace{"MA48D"});
    std::int32_t* iqb = solveBuffer().iqb.data();
    iqb[0] = 0;
    const Vec1<const std::int32_t> iptrd(iptrdData, n + 1), iptro(iptroData, n + 1), irn(irnData, INT32_MAX);
    const Vec1<const float> a(aData, INT32_MAX);
    const Vec1<float> rhs(rhsData, n), x(xData, n);
    auto order = [&](std::int32_t k) { return blocks[3 * (k - 1)]; };
    // Negative marks a block that is already triangular and is solved from the matrix entries;
    // other values go to ma50c with the block's factors.
    auto packed = [&](std::int32_t k) { return blocks[3 * (k - 1) + 1]; };
    // Block 1's factors start the area; its KBLOCK word holds NB.
    auto start = [&](std::int32_t k) { return k == 1 ? 1 : blocks[3 * (k - 1) + 2]; };
    // Running sums of the orders: blocks of order 2, 3 and 1 give first(1..4) = 1, 3, 6, 7, so
    // block 2 covers 3 to 5 and the last entry closes the last block.
    std::vector<std::int32_t> first(static_cast<std::size_t>(nb) + 2, 1);
    for (std::int32_t k = 1; k <= nb; ++k) first[static_cast<std::size_t>(k) + 1] = first[static_cast<std::size_t>(k)] + order(k);
    auto block = [&](std::int32_t k) {
        const std::int32_t j1 = first[static_cast<std::size_t>(k)], nk = order(k);
        // The start counts within the factor area, so the pointers move by f - 1 and the length
        // shrinks to match: a block at 101 of 500 has 400 places left.
        const std::int32_t f = start(k);
        std::int32_t info = 0;
        ma50c(nk, nk, icntl50, iqb, packed(k), trans, lfact - f + 1, fact + (f - 1), irnf + (f - 1), iptrl + (j1 - 1),
              iptru + (j1 - 1), rhsData + (j1 - 1), xData + (j1 - 1), w, info);
    };
    if (!trans) {
        // The matrix is block upper triangular, so the last block depends on no other and goes
        // first. Its solution is subtracted from the rows above before those are solved.
        for (std::int32_t k = nb; k >= 1; --k) {
            const std::int32_t j1 = first[static_cast<std::size_t>(k)], j2 = first[static_cast<std::size_t>(k) + 1] - 1;
            if (packed(k) < 0) {
                for (std::int32_t j = j2; j >= j1; --j) {
                    // The diagonal entry comes first in its column, the entries above it follow.
                    // With columns (2) and (4, 1) and rhs (4, 8): x(2) = 2, rhs(1) becomes 2, x(1)
                    // = 1.
                    const float xj = rhs(j) / a(iptrd(j));
                    x(j) = xj;
                    for (std::int32_t p = iptrd(j) + 1; p < iptrd(j + 1); ++p) rhs(irn(p)) -= xj * a(p);
                }
            } else {
                block(k);
            }
            if (k > 1)
                for (std::int32_t j = j1; j <= j2; ++j)
                    for (std::int32_t p = iptro(j); p < iptro(j + 1); ++p) rhs(irn(p)) -= x(j) * a(p);
        }
    } else {
        // Transposed, block k depends on the blocks before it, so the loop runs forward and
        // gathers their solutions into rhs before the block is solved.
        for (std::int32_t k = 1; k <= nb; ++k) {
            const std::int32_t j1 = first[static_cast<std::size_t>(k)], j2 = first[static_cast<std::size_t>(k) + 1] - 1;
            if (k > 1)
                for (std::int32_t j = j1; j <= j2; ++j)
                    for (std::int32_t p = iptro(j); p < iptro(j + 1); ++p) rhs(j) -= a(p) * x(irn(p));
            if (packed(k) < 0) {
                for (std::int32_t j = j1; j <= j2; ++j) {
                    // A stored column now acts as a row. With the same columns (2) and (4, 1) and
                    // rhs (4, 8): x(1) = 2, rhs(2) becomes 6, x(2) = 1.5.
                    for (std::int32_t p = iptrd(j) + 1; p < iptrd(j + 1); ++p) rhs(j) -= a(p) * x(irn(p));
                    x(j) = rhs(j) / a(iptrd(j));
                }
            } else {
                block(k);
            }
        }
    }
}

namespace {

void solveWithRefinement(std::int32_t m, std::int32_t n, bool trans, std::int32_t job, std::int32_t la,
                         const float* aData, const std::int32_t* irnData, const std::int32_t* keepData,
                         const Ma48Cntl& cntl, const Ma48Icntl& icntl, float* rhsData, float* xData,
                         std::array<float, 3>& error, std::int32_t* iwData, Ma48Info& info)
{
    const std::int32_t big = std::max(m, n);
    // This comes before the argument test, hence the floor of 1. The views below are taken
    // afterwards, and ma48d asks for no larger order, so they stay valid throughout.
    ma48ReserveOrStop(std::max(big, 1), services::RoutineTrace{"MA48C"});
    if (m < 1 || n < 1) {
        info(1) = kInfoBadOrder;
        return;
    }
    if (job < 1 || job > 4) {
        info(1) = kMa48BadJob;
        return;
    }
    info(1) = kInfoOk;
    error[2] = 0.0f;
    KeepLayout L;
    const std::int32_t* k0 = keepData;
    auto keep = [&](std::int64_t i) { return k0[i - 1]; };
    // NB lies in KEEP(KBLOCK+3): the layout needs it first.
    {
        KeepLayout probe;
        (void)KeepLayout::make(m, n, 0, probe);
        (void)KeepLayout::make(m, n, keep(probe.kblock + 3), L);
    }
    const std::int32_t nb = keep(L.kblock + 3);
    // KEEP(KBLOCK) is the position of the first factor entry: a value of 51 means 50 matrix
    // entries, with the factors from offset 50.
    const std::int32_t ne = keep(L.kblock) - 1;
    const Vec1<const float> a(aData, la);
    const Vec1<const std::int32_t> irn(irnData, la);
    const Vec1<std::int32_t> iw(iwData, big);
    const Vec1<float> rhs(rhsData, trans ? n : m), x(xData, trans ? m : n);
    // b has mr entries; the unknowns nx.
    const std::int32_t mr = trans ? n : m, nx = trans ? m : n;
    // Scratch vectors of the reserved order, at least max(M, N), so they serve both row and column
    // indices.
    const Vec1<float> wp = vec(0), sol = vec(1), r = vec(2), s = vec(3), nrm = vec(4), xsave = vec(5),
                      tmp = vec(6), work = vec(7), f1 = vec(8), f2 = vec(9), est = vec(10), rcopy = vec(11);
    std::int32_t* iqb = solveBuffer().iqb.data();
    iqb[0] = 0;
    Ma50Icntl icntl50;
    icntl50(5) = icntl(5);

    if (!trans) {
        // KEEP(i) is the new place of row i: KEEP(1) = 3 sends b(1) to position 3. The column part
        // holds the old column for each new place, so the transposed case gathers instead.
        for (std::int32_t i = 1; i <= m; ++i) wp(keep(i)) = rhs(i);
    } else {
        for (std::int32_t i = 1; i <= n; ++i) wp(i) = rhs(keep(m + i));
    }
    // One solve of the permuted system: src is not changed.
    auto solve = [&](const Vec1<float>& src, const Vec1<float>& dst, bool t) {
        // A single factorised block goes to ma50c with M and N apart and may be rectangular; ma48d
        // takes one order for both.
        if (nb == 1 && keep(L.mblock + 3) >= 0) {
            ma50c(m, n, icntl50, iqb, keep(L.mblock + 3), t, la - ne, aData + ne, irnData + ne, keepData + L.iptrl,
                  keepData + L.iptru, src.at(1), dst.at(1), work.at(1), info(1));
        } else {
            // ma48d destroys its right-hand side, while the refinement loop and the estimate still
            // need src, so it gets a copy.
            for (std::int32_t i = 1; i <= big; ++i) rcopy(i) = src(i);
            ma48d(n, ne, la - ne, aData + ne, irnData + ne, aData, irnData, keepData + L.iptrd, keepData + L.iptro,
                  keepData + L.nblock + 2, keepData + L.iptrl, keepData + L.iptru, nb, rcopy.at(1), dst.at(1), t,
                  icntl50, work.at(1));
        }
    };
    // The entries of permuted column j, both parts.
    auto forColumn = [&](std::int32_t j, auto&& fn) {
        for (std::int32_t p = keep(L.iptrd + j); p < keep(L.iptrd + j + 1); ++p) fn(irn(p), a(p));
        for (std::int32_t p = keep(L.iptro + j); p < keep(L.iptro + j + 1); ++p) fn(irn(p), a(p));
    };

    std::int32_t iter = 0;
    float omega1 = 0.0f, omega2 = 0.0f, xmax = 0.0f;
    const Vec1<float>* result = &sol;
    if (job == 1) {
        for (std::int32_t i = 1; i <= big; ++i) sol(i) = 0.0f;
        solve(wp, sol, trans);
    } else {
        for (std::int32_t j = 1; j <= nx; ++j) sol(j) = 0.0f;
        // From here rhs holds b in permuted order, the reference for each residual, while wp is
        // free to be overwritten.
        for (std::int32_t i = 1; i <= mr; ++i) rhs(i) = wp(i);
        const float eps = fd05a(1);
        bool estimate = false;
        if (icntl(9) < 1) {
            info(1) = kMa48NoRefinement;
        } else {
            float omegaOld = 0.0f, save1 = 0.0f, save2 = 0.0f;
            // The first pass solves for b with sol at zero; later passes solve for the residual
            // left in wp and add the correction.
            for (iter = 1;; ++iter) {
                for (std::int32_t i = 1; i <= big; ++i) tmp(i) = 0.0f;
                solve(wp, tmp, trans);
                for (std::int32_t j = 1; j <= nx; ++j) sol(j) += tmp(j);
                for (std::int32_t i = 1; i <= mr; ++i) {
                    r(i) = rhs(i);
                    s(i) = 0.0f;
                    nrm(i) = 0.0f;
                }
                // r := b - A x, s := |A| |x|, nrm := row sums of |A|.
                if (!trans) {
                    for (std::int32_t j = 1; j <= n; ++j)
                        forColumn(j, [&](std::int32_t i, float v) {
                            r(i) -= v * sol(j);
                            s(i) += std::fabs(v * sol(j));
                            nrm(i) += std::fabs(v);
                        });
                } else {
                    for (std::int32_t j = 1; j <= n; ++j)
                        forColumn(j, [&](std::int32_t i, float v) {
                            // Column j of A is row j of the transpose, so sums collect at j and
                            // the unknown is read at i.
                            r(j) -= v * sol(i);
                            s(j) += std::fabs(v * sol(i));
                            nrm(j) += std::fabs(v);
                        });
                }
                xmax = 0.0f;
                for (std::int32_t j = 1; j <= nx; ++j) xmax = std::max(xmax, std::fabs(sol(j)));
                omega1 = omega2 = 0.0f;
                for (std::int32_t i = 1; i <= mr; ++i) {
                    // Rows are split by whether |b| + |A| |x| stands clear of rounding. If so,
                    // that sum is the denominator (class 1); if not, it is too small to divide by,
                    // and xmax times the row sum replaces |b| (class 2).
                    const float tau = (xmax * nrm(i) + std::fabs(rhs(i))) * static_cast<float>(n) * eps * 1000.0f;
                    if (std::fabs(rhs(i)) + s(i) > tau) {
                        omega1 = std::max(omega1, std::fabs(r(i)) / (std::fabs(rhs(i)) + s(i)));
                        iw(i) = 1;
                    } else {
                        iw(i) = 2;
                        // With tau 0 the quotient would be 0/0, so such a row adds nothing.
                        if (tau > 0.0f) omega2 = std::max(omega2, std::fabs(r(i)) / (s(i) + xmax * nrm(i)));
                    }
                }
                if (job == 2) break;
                const float omega = omega1 + omega2;
                // True once omega is lost when added to 1 in float: 1e-8 passes, 1e-6 does not.
                if (omega + 1.0f <= 1.0f) {
                    estimate = true;
                    break;
                }
                // Each pass must cut omega by the factor CNTL(5). With 0.5 and an old value of
                // 4e-6, a new 3e-6 ends the loop but keeps the new solution; 5e-6 ends it and
                // brings back the saved one.
                if (iter > 1 && omega > omegaOld * cntl(5)) {
                    if (omega > omegaOld) {
                        for (std::int32_t j = 1; j <= nx; ++j) sol(j) = xsave(j);
                        omega1 = save1;
                        omega2 = save2;
                    }
                    estimate = true;
                    break;
                }
                for (std::int32_t j = 1; j <= nx; ++j) xsave(j) = sol(j);
                save1 = omega1;
                save2 = omega2;
                // Out of passes: the current solution stands, and estimate stays false, so no
                // error estimate follows.
                if (iter == icntl(9)) {
                    info(1) = kMa48NoRefinement;
                    break;
                }
                omegaOld = omega;
                for (std::int32_t i = 1; i <= mr; ++i) wp(i) = r(i);
            }
        }
        if (estimate && job == 4 && m == n) {
            bool has1 = false, has2 = false;
            for (std::int32_t i = 1; i <= n; ++i) {
                // Both weight vectors are filled before the first estimate, because mc41a is given
                // rhs and iw as its v and isgn and overwrites the classes and b.
                f1(i) = iw(i) == 1 ? std::fabs(rhs(i)) + s(i) : 0.0f;
                f2(i) = iw(i) == 2 ? s(i) + xmax * nrm(i) : 0.0f;
                has1 = has1 || iw(i) == 1;
                has2 = has2 || iw(i) == 2;
            }
            for (int k = 1; k <= 2 && info(1) >= 0; ++k) {
                if (!(k == 1 ? has1 : has2)) continue;
                const Vec1<float>& f = k == 1 ? f1 : f2;
                float e = 0.0f;
                std::int32_t kase = 0;
                int calls = 0;
                for (;;) {
                    // Estimates the 1-norm of B = diag(f) times the inverse transpose of the
                    // system matrix, which equals the infinity norm of the inverse times diag(f).
                    // Hence kase 1 solves with the opposite trans and then scales, while kase 2
                    // scales first and then solves.
                    mc41a(n, kase, est.at(1), e, rhsData, iwData);
                    if (kase == 0) break;
                    if (++calls > 40) {
                        info(1) = kMa48NoErrorEstimate;
                        break;
                    }
                    if (kase == 1) {
                        for (std::int32_t i = 1; i <= big; ++i) tmp(i) = 0.0f;
                        solve(est, tmp, !trans);
                        for (std::int32_t i = 1; i <= n; ++i) est(i) = tmp(i) * f(i);
                    } else {
                        for (std::int32_t i = 1; i <= n; ++i) est(i) *= f(i);
                        for (std::int32_t i = 1; i <= big; ++i) tmp(i) = 0.0f;
                        solve(est, tmp, trans);
                        for (std::int32_t i = 1; i <= n; ++i) est(i) = tmp(i);
                    }
                }
                if (info(1) < 0) break;
                // Makes the bound relative to the largest unknown. With omega1 = 1e-7, e = 2000
                // and xmax = 10, class 1 adds 2e-5.
                if (xmax > 0.0f) e /= xmax;
                error[2] += (k == 1 ? omega1 : omega2) * e;
            }
        }
    }
    const Vec1<float>& out = *result;
    if (!trans) {
        for (std::int32_t j = 1; j <= n; ++j) x(keep(m + j)) = out(j);
    } else {
        // With trans the unknowns belong to the rows of A, so the row permutation is undone here.
        for (std::int32_t i = 1; i <= m; ++i) x(i) = out(keep(i));
    }
    if (job > 2) {
        services::ErrMsg err;
        services::zvto1(R"( [Number of iterations in MA48C was %i.])", " ", iter, err);
    }
    // Job 1 measures nothing and leaves error(1) and error(2) as the caller had them.
    if (job > 1) {
        error[0] = omega1;
        error[1] = omega2;
    }
}

}  // namespace

void ma48c(std::int32_t m, std::int32_t n, bool trans, std::int32_t job, std::int32_t la, const float* aData,
           const std::int32_t* irnData, const std::int32_t* keepData, const Ma48Cntl& cntl, const Ma48Icntl& icntl,
           float* rhsData, float* xData, std::array<float, 3>& error, float* /*w*/, std::int32_t* iwData,
           Ma48Info& info)
{
    // The formatted reports, only when ICNTL asks for them; this routine
    // has no message to give, so a line that cannot be written is let go.
    services::ErrMsg err;
    Ma48Report errors = Ma48Report::errors(icntl, err), reports = Ma48Report::reports(icntl, err);
    auto I = Ma48Report::i;
    // Tested before KEEP is read, since M and N fix where its sections lie. Bad arguments pass on
    // to solveWithRefinement, which sets the INFO(1) code.
    const bool valid = m >= 1 && n >= 1 && job >= 1 && job <= 4;
    if (valid) ma48UsableOrStop(m, n, keepData, services::RoutineTrace{"MA48C"});
    if (reports.on() && valid) {
        (void)(reports.line("") && reports.line(" Entering MA48C with") &&
               reports.line(" M =" + I(m, 7) + "     N =" + I(n, 6) + "     JOB =" + I(job, 2) +
                            "     TRANS =" + (trans ? " T" : " F") + "     LA =" + I(la, 7)) &&
               reports.line(" Permuted matrix by blocks") &&
               reportPermutedMatrix(reports, m, n, keepData, irnData, aData) &&
               reportFactors(reports, m, n, keepData, aData, irnData) && reportKeep(reports, m, n, keepData, true) &&
               reports.reals(" RHS =", std::span<const float>(rhsData, static_cast<std::size_t>(trans ? n : m)), 6));
    }
    solveWithRefinement(m, n, trans, job, la, aData, irnData, keepData, cntl, icntl, rhsData, xData, error, iwData,
                        info);
    const std::string because = " Error return from MA48C/CD because ";
    // Bad arguments return at once, as nothing was solved; the refinement and estimate cases break
    // out, so the leaving report still shows X.
    switch (info(1)) {
    case kInfoBadOrder: (void)errors.line(because + "M =" + I(m, 10) + " and N =" + I(n, 10)); return;
    case kMa48BadJob: (void)errors.line(because + "JOB =" + I(job, 10)); return;
    case kMa48NoRefinement:
        (void)errors.line(icntl(9) < 1 ? because + "ICNTL(9) =" + I(icntl(9), 10)
                                       : because + "iterative refinement did not converge in" + I(icntl(9), 10) +
                                             " iterations");
        break;
    case kMa48NoErrorEstimate: (void)errors.line(because + "the error estimate did not converge"); break;
    default: break;
    }
    if (reports.on()) {
        (void)(reports.line("") && reports.line(" Leaving MA48C with") && reports.line(" INFO(1) =" + I(info(1), 6)) &&
               (job < 2 || reports.reals(" ERROR =", std::span<const float>(error.data(), 3), 9)) &&
               reports.reals(" X =", std::span<const float>(xData, static_cast<std::size_t>(trans ? m : n)), 6));
    }
}

}  // namespace linear
