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
#pragma once

#include <cstdint>

namespace linear::blas {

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
