// MA48 refactorisation: the matrix factorised again along the permutations,
// block form and pivot sequence an analysis left in KEEP.  The values come
// in A(1..NE) in the order given to the analysis and are moved into the
// permuted matrix through JCN; the factors of the non-triangular blocks
// follow the matrix from KEEP(KBLOCK) on.
//
// ma48bg works on the nonzero arrays of pqmnz (EQCOEF, EQROW) and has them
// enlarged when the block kernel runs out of room, the kernel then resuming
// where it stopped; it also takes JOB 81 (JOB 1 after the pivot information
// was modified for new entries).  ma48b is the plain form on argument arrays:
// too little room gives INFO(1) = -3 with the length needed in INFO(4).
//
// A -6 or -7 from inside the block loop marks KEEP unusable (controls.hpp):
// a later refactorisation of any JOB is then refused as an internal error
// (ma48bg through its message, ma48b by ending the run) until the matrix is
// analysed again.
#pragma once

#include <array>
#include <cstdint>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// Shared block pqma48b1: LU nonzeros of all factorised blocks, the largest
// of one block, its number (-1: none), its entries before the factorisation.
struct Pqma48b1 {
    std::array<std::int32_t, 4> word{0, 0, -1, 0};
};
Pqma48b1& pqma48b1();

// job: 1, 2, 3 or 81 (81 reads 1 after the call).  w: M reals; iw:
// 2M + 2N integers.  debg: the debug switches (ndebg of them).
// Refactorises the matrix along the analysis in KEEP, on the nonzero arrays
// of pqmnz, enlarging them on demand.
void ma48bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t& job, const std::int32_t* jcn,
            std::int32_t* keep, const Ma48Cntl& cntl, const Ma48Icntl& icntl, float* w, std::int32_t* iw,
            Ma48Info& info, float& rinfo, std::int32_t ndebg, const std::int32_t* debg, services::ErrMsg& err);

// The plain refactorisation on the argument arrays: too little room gives
// INFO(1) = -3 and the length needed in INFO(4).
void ma48b(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t la, float* a,
           std::int32_t* irn, const std::int32_t* jcn, std::int32_t* keep, const Ma48Cntl& cntl,
           const Ma48Icntl& icntl, float* w, std::int32_t* iw, Ma48Info& info, float& rinfo);

}  // namespace linear
