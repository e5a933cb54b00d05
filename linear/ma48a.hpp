// MA48 analysis: the matrix given as NE triplets is brought to block upper
// triangular form, its entries sorted into diagonal-block and off-diagonal
// parts by permuted columns, and a pivot sequence chosen for every
// non-triangular diagonal block with the analyse kernel.  The results are
// the permutations and block structure in KEEP, the row indices of the
// permuted matrix in IRN and the map of every given entry in JCN (layout
// in controls.hpp).  A(1..NE) is left as given.
//
// ma48ag works on the nonzero arrays of pqmnz (EQCOEF, EQROW, EQCOL) and
// has them enlarged when the kernel runs out of room, the kernel resuming
// where it stopped; an entry out of range or a duplicate met while forming
// the block form is an internal error.  The arrays may move: no address of
// them is kept across a kernel call.
#pragma once

#include <array>
#include <cstdint>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// Shared blocks pqma48a1 (largest entry count of a non-triangular block,
// its number, its rows; 0, -1, -1 when none) and pqma48a2 (entries in
// triangular diagonal blocks, entries in off-diagonal blocks).
struct Pqma48a {
    std::int32_t nzmax = 0, jbmax = -1, nrmax = -1;
    std::int32_t nztri = 0, nzoff = 0;
};
Pqma48a& pqma48a();

// iw: 6M + 3N integers.  The statistics go to pqma48a().
void ma48ag(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t* keep,
            const Ma48Cntl& cntl, const Ma48Icntl& icntl, std::int32_t* iw, Ma48Info& info, float& rinfo,
            std::int32_t ndebg, const std::int32_t* debg, services::ErrMsg& err);

// The plain form on the caller's arrays (JCN of LA entries too: the kernel
// uses JCN(NE+1 ..) as work space).  Never grows them: a block that needs
// more room gives INFO(1) = -3 with INFO(3) the largest need; entries out of
// range are left out (JCN = NE) and duplicates merged, both counted as
// warnings.  Prints only the formatted reports ICNTL asks for (reports.hpp).
void ma48a(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t la, float* a,
           std::int32_t* irn, std::int32_t* jcn, std::int32_t* keep, const Ma48Cntl& cntl, const Ma48Icntl& icntl,
           std::int32_t* iw, Ma48Info& info, float& rinfo);

}  // namespace linear
