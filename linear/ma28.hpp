// The second sparse unsymmetric LU package: analyse and factorise (ma28ax:
// block lower triangular form, then Markowitz pivoting with a threshold on
// each diagonal block), refactorise along kept pivots (ma28bx) and solve
// (ma28c).
//
// Storage after ma28ax, in A and ICN (length LICN): positions 1 to
// IDISP(1) - 1 the off-diagonal blocks, row by row in pivot order, columns in
// pivot order; positions IDISP(1) to IDISP(2) the factors of the diagonal
// blocks, row by row in pivot order: the L part (multipliers, columns
// increasing), the pivot, the rest of the U part.  IKEEP is N x 5, column
// after column: LENR, IP (row |IP(i)| of the input is pivot row i, negative
// at the last row of a block except row N), IQ, LENRL, LENOFF (LENOFF(1) =
// -1 for a single block).
//
// How the factorisation is held while it runs: the active rows of a block
// and their column patterns are kept in work lists of their own, and the
// factors are written into A and ICN when the factorisation is complete.
// The room a run needs is modelled on the in-place layout: LICN must hold
// the off-diagonal part, the factors made so far and every entry still to be
// factorised; LIRN the active entries of the block being factorised.  The
// factorisation is carried to its end even when one of them is too small,
// so MINICN and MINIRN are the whole need: a repeat with them succeeds.
// The lists grow inside buffers had through tryAllocate (a lack of memory
// is "E-Insufficient memory").
//
// With ABORT1 or ABORT2 off, a singular matrix is factorised past its
// singularity: the transversal may be incomplete; a zero pivot is used with
// zero multipliers; when nothing is left to pivot on, the remaining rows of
// the block keep their L parts and get no pivot (LENR = LENRL).  IFLAG is
// then the warning 1 (structurally singular) or 2 (numerically singular),
// which summed duplicates do not turn into -14, and IRANK the rank found;
// ma28c gives the components of the rows without a usable pivot the value 0
// and RESID the largest residual of their equations.  With ABORT3 off, too
// little room in A and ICN goes on after destroying the factors, and a
// later shortage of row-index room ends the call with -6.
#pragma once

#include <array>
#include <cstdint>

#include "services/core/errmsg.hpp"

namespace linear {

// The MA28/MA30 shared blocks of control values and results, one struct
// (back to its start values on resetRunContext; bdma28, bdma30 and bdmc23
// set the defaults).
struct Ma28Blocks {
    // ma28e
    std::int32_t lp28 = 6, mp28 = 6;
    bool lblock = true, grow = true;
    // ma28f
    float eps28 = 1.0e-4f, rmin28 = 0.0f, resid28 = 0.0f;
    std::int32_t irncp28 = 0, icncp28 = 0, minirn28 = 0, minicn28 = 0, irank28 = 0;
    bool abort1 = true, abort2 = true;
    // ma28g
    std::array<std::int32_t, 2> idisp{0, 0};
    // ma28h
    float tol28 = 0.0f, themax = 0.0f, big28 = 0.0f, dxmax = 0.0f, errmax = 0.0f, dres = 0.0f, cgce = 0.5f;
    std::int32_t ndrop28 = 0, maxit = 16, noiter = 0, nsrch28 = 32768, istart = 0;
    bool lbig28 = true;
    // ma30e
    std::int32_t lp30 = 6;
    bool abort1_30 = true, abort2_30 = true, abort3 = true;
    // ma30f
    std::int32_t irncp30 = 0, icncp30 = 0, irank30 = 0, minirn30 = 0, minicn30 = 0;
    // ma30g
    float eps30 = 1.0e-4f, rmin30 = 0.0f;
    // ma30h
    float resid30 = 0.0f;
    // ma30i
    float tol30 = 0.0f, big30 = 0.0f;
    std::int32_t ndrop30 = 0, nsrch30 = 32768;
    bool lbig30 = true;
    // mc23b
    std::int32_t lp23 = 6, numnz = 0, num = 0, large = 0;
    bool abort23 = false;
    // pqma28a: order of the largest diagonal block, its entries before the
    // factorisation, the entries of all diagonal blocks, its place in block
    // order.
    std::array<std::int32_t, 4> pqma28a{0, -1, 0, -1};
};
Ma28Blocks& ma28blocks();

// Sets the controls of the factorisation (bdma28), of its kernel (bdma30)
// and of the block-triangular ordering (bdmc23) to their defaults: messages
// on unit 6, thresholds and search limits as a fresh run has them.
void bdma28();
void bdma30();
void bdmc23();

// Analyse and factorise.  a, icn: LICN entries; irn: LIRN entries (scratch);
// ikeep: 5N; iw: 8N; w: N.  iflag: 0 success, -14 success with duplicates
// summed, negative otherwise.
void ma28ax(std::int32_t n, std::int32_t nz, float* a, std::int32_t licn, std::int32_t* irn,
            std::int32_t lirn, std::int32_t* icn, float u, std::int32_t* ikeep, std::int32_t* iw,
            float* w, std::int32_t& iflag, services::ErrMsg& err);

// Permutes the off-diagonal entries (positions 1..nz) into the row order of
// ip (absolute values) with the row lengths lenrow permuted alike, and each
// column index replaced by its position in iq.  iw: 2N; iw1: nz.
void mc22a(std::int32_t n, std::int32_t* icn, float* a, std::int32_t nz, std::int32_t* lenrow,
           const std::int32_t* ip, const std::int32_t* iq, std::int32_t* iw, std::int32_t* iw1);

// Growth estimate over the factors (a and icn from position IDISP(1)):
// w(1) = largest sum of magnitudes of an L part times the largest magnitude
// of a U entry other than the pivots.
void mc24a(std::int32_t n, const std::int32_t* icn, const float* a, std::int32_t licn,
           const std::int32_t* lenr, const std::int32_t* lenrl, float* w);

// Refactorise a matrix of the same pattern: the new values in a(1..nz),
// rows ivect, columns jvect.  iw: 5N; w: N.  iflag: 0 success, i > 0 when
// row i had the smallest pivot ratio below RMIN, -14 success with
// duplicates summed, negative otherwise.
void ma28bx(std::int32_t n, std::int32_t nz, float* a, std::int32_t licn, const std::int32_t* ivect,
            const std::int32_t* jvect, std::int32_t* icn, std::int32_t* ikeep, std::int32_t* iw,
            float* w, std::int32_t& iflag, services::ErrMsg& err);

// Places the new values into the factor pattern; w1 their largest magnitude.
void ma28dx(std::int32_t n, float* a, std::int32_t licn, const std::int32_t* ivect, const std::int32_t* jvect,
            std::int32_t nz, std::int32_t* icn, const std::int32_t* lenr, const std::int32_t* lenrl,
            const std::int32_t* lenoff, const std::int32_t* ip, const std::int32_t* iq, std::int32_t* iw1,
            std::int32_t* iw, float& w1, std::int32_t& iflag, services::ErrMsg& err);

// Eliminates row by row along the kept pivots.  w: N reals; iw: N.
void ma30bx(std::int32_t n, const std::int32_t* icn, float* a, std::int32_t licn, const std::int32_t* lenr,
            const std::int32_t* lenrl, const std::int32_t* idisp, const std::int32_t* ip,
            const std::int32_t* iq, float* w, std::int32_t* iw, std::int32_t& iflag, services::ErrMsg& err);

// Solves A x = b (mtype 1): rhs in, solution out; w: N reals of work.
void ma28c(std::int32_t n, const float* a, std::int32_t licn, const std::int32_t* icn, std::int32_t* ikeep,
           float* rhs, float* w, std::int32_t mtype);
void ma30c(std::int32_t n, const std::int32_t* icn, const float* a, std::int32_t licn, const std::int32_t* lenr,
           const std::int32_t* lenrl, const std::int32_t* lenoff, const std::int32_t* idisp, std::int32_t* ip,
           const std::int32_t* iq, float* x, float* w, std::int32_t mtype);

}  // namespace linear
