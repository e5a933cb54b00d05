// Solving with the MA48 factors: ma48c (one solve, backward errors,
// iterative refinement, error estimate), ma48d (the block triangular solve
// behind it) and mc41a (the 1-norm estimate the error estimate uses).
//
// The arrays are those the analysis and the refactorisation leave: A and
// IRN of length LA (the permuted matrix by columns in A(1..NE), the factors
// of the non-triangular blocks after it) and KEEP in the layout of
// controls.hpp.  Every array is 0-based data of a 1-based array.
//
// No solve allocates: the column-order argument of the block solves (IQB,
// N integers) and the solves' own vectors are one per-run buffer, sized on
// the first solve of a given order and kept.  When it cannot be had the run
// ends through the stop operation as an allocation failure.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "linear/controls.hpp"
#include "services/errors.hpp"

namespace linear {

// Makes the per-run solve buffer hold order n; false when the memory cannot
// be had.
[[nodiscard]] bool ma48SolveReserve(std::int32_t n);
// IQB of the buffer (valid after a successful reserve of at least n).
std::int32_t* ma48Iqb();
// Reserves order n, or prints " %% Problem allocating IQB in <routine>.
// Must stop" and ends the run through the stop operation as an allocation
// failure (a routine whose caller cannot be told).
void ma48ReserveOrStop(std::int32_t n, const services::RoutineTrace& trace);
// A KEEP marked unusable by a failed refactorisation (controls.hpp) ends the
// run as that internal error, traced by the caller's trace: for the routines
// whose caller cannot be told.
void ma48UsableOrStop(std::int32_t m, std::int32_t n, const std::int32_t* keep, const services::RoutineTrace& trace);

// ma48c: m, n, trans, job (1 to 4), la, a, irn, keep, cntl (CNTL(5) used),
// icntl (ICNTL(9) used), rhs (M entries; N with trans; overwritten with the
// permuted right-hand side when job >= 2), x (N; M with trans), error(1..3),
// w and iw (work: 4 max(M, N) reals, max(M, N) integers), info (INFO(1)).
void ma48c(std::int32_t m, std::int32_t n, bool trans, std::int32_t job, std::int32_t la, const float* a,
           const std::int32_t* irn, const std::int32_t* keep, const Ma48Cntl& cntl, const Ma48Icntl& icntl,
           float* rhs, float* x, std::array<float, 3>& error, float* w, std::int32_t* iw, Ma48Info& info);

// ma48d: the block triangular solve of the permuted matrix of order n with
// ne stored entries; the factor area fact/irnf of length lfact; the KEEP
// sections from IPTRD+1, IPTRO+1, NBLOCK+3 (order, MBLOCK and KBLOCK of
// each block in turn), IPTRL+1 and IPTRU+1; nb blocks.  rhs is destroyed.
void ma48d(std::int32_t n, std::int32_t ne, std::int32_t lfact, const float* fact, const std::int32_t* irnf,
           const float* a, const std::int32_t* irn, const std::int32_t* iptrd, const std::int32_t* iptro,
           const std::int32_t* blocks, const std::int32_t* iptrl, const std::int32_t* iptru, std::int32_t nb,
           float* rhs, float* x, bool trans, const Ma50Icntl& icntl50, float* w);

// The 1-norm estimate of a matrix B seen only through products: call with
// kase 0 first, then again after replacing x by B x (kase 1) or B^T x
// (kase 2); kase 0 on return: est is final (v the best vector); -1: n < 1.
// The stage reached is kept between calls (one estimate at a time).
void mc41a(std::int32_t n, std::int32_t& kase, float* x, float& est, float* v, std::int32_t* isgn);

}  // namespace linear
