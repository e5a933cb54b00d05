// The one binding of the BLAS routines the LU kernels use.  The system
// library's Fortran symbols are called directly, with GNU Fortran's calling
// convention: every argument by address and one hidden length argument
// (size_t) per character argument, after all the others.  The options are
// single letters; BLAS reads only the first.
//
// A bad argument reaches the product's own xerbla (defined beside these
// wrappers, so it is linked whenever a kernel calls BLAS): an internal error
// naming the routine and the argument, ending the run with exit code 4
// through the stop operation, never BLAS's own print-and-stop.
//
// The BLAS's work memory: OpenBLAS maps a buffer of its own on its first
// call that needs one, and where the address space cannot hold it (a run
// under "ulimit -v") it retries for ever.  Each matrix-vector, triangular
// and matrix-matrix call therefore first settles the buffer: once in the
// run, under the run's own limit, it asks whether the buffer's room can be
// had; where it cannot, it prints the line that says so (the buffer's size
// and the limit) and throws std::bad_alloc, which the run's top ends as
// every allocation refused, "(E-Insufficient memory)"; where it can, the
// library is made to take its buffer there and then.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linear::blas {

// The bytes of the work buffer the linked BLAS maps for itself (0: none,
// the reference BLAS).
std::size_t workBufferBytes();
// Settles the buffer as above (once; later calls return at once).
void settleWorkBuffer();

std::int32_t isamax(std::int32_t n, const float* x, std::int32_t incx);
void sswap(std::int32_t n, float* x, std::int32_t incx, float* y, std::int32_t incy);
void sscal(std::int32_t n, float alpha, float* x, std::int32_t incx);
void saxpy(std::int32_t n, float alpha, const float* x, std::int32_t incx, float* y,
           std::int32_t incy);
float sdot(std::int32_t n, const float* x, std::int32_t incx, const float* y, std::int32_t incy);
void sgemv(char trans, std::int32_t m, std::int32_t n, float alpha, const float* a,
           std::int32_t lda, const float* x, std::int32_t incx, float beta, float* y,
           std::int32_t incy);
void strsv(char uplo, char trans, char diag, std::int32_t n, const float* a, std::int32_t lda,
           float* x, std::int32_t incx);
void strsm(char side, char uplo, char transa, char diag, std::int32_t m, std::int32_t n,
           float alpha, const float* a, std::int32_t lda, float* b, std::int32_t ldb);
void sgemm(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, float alpha,
           const float* a, std::int32_t lda, const float* b, std::int32_t ldb, float beta,
           float* c, std::int32_t ldc);

}  // namespace linear::blas

// The product's xerbla, called by the BLAS library on a bad argument.
extern "C" void xerbla_(const char* srname, const std::int32_t* info, std::size_t srnameLength);
