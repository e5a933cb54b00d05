#include "linear/blas.hpp"

#include <cstddef>
#include <string>

#include "services/errors.hpp"
#include "services/output.hpp"
#include "services/stop.hpp"

extern "C" {
std::int32_t isamax_(const std::int32_t* n, const float* x, const std::int32_t* incx);
void sswap_(const std::int32_t* n, float* x, const std::int32_t* incx, float* y,
            const std::int32_t* incy);
void sscal_(const std::int32_t* n, const float* alpha, float* x, const std::int32_t* incx);
void saxpy_(const std::int32_t* n, const float* alpha, const float* x, const std::int32_t* incx,
            float* y, const std::int32_t* incy);
float sdot_(const std::int32_t* n, const float* x, const std::int32_t* incx, const float* y,
            const std::int32_t* incy);
void sgemv_(const char* trans, const std::int32_t* m, const std::int32_t* n, const float* alpha,
            const float* a, const std::int32_t* lda, const float* x, const std::int32_t* incx,
            const float* beta, float* y, const std::int32_t* incy, std::size_t);
void strsv_(const char* uplo, const char* trans, const char* diag, const std::int32_t* n,
            const float* a, const std::int32_t* lda, float* x, const std::int32_t* incx,
            std::size_t, std::size_t, std::size_t);
void strsm_(const char* side, const char* uplo, const char* transa, const char* diag,
            const std::int32_t* m, const std::int32_t* n, const float* alpha, const float* a,
            const std::int32_t* lda, float* b, const std::int32_t* ldb, std::size_t, std::size_t,
            std::size_t, std::size_t);
void sgemm_(const char* transa, const char* transb, const std::int32_t* m, const std::int32_t* n,
            const std::int32_t* k, const float* alpha, const float* a, const std::int32_t* lda,
            const float* b, const std::int32_t* ldb, const float* beta, float* c,
            const std::int32_t* ldc, std::size_t, std::size_t);
}

namespace linear::blas {

std::int32_t isamax(std::int32_t n, const float* x, std::int32_t incx)
{
    return isamax_(&n, x, &incx);
}

void sswap(std::int32_t n, float* x, std::int32_t incx, float* y, std::int32_t incy)
{
    sswap_(&n, x, &incx, y, &incy);
}

void sscal(std::int32_t n, float alpha, float* x, std::int32_t incx)
{
    sscal_(&n, &alpha, x, &incx);
}

void saxpy(std::int32_t n, float alpha, const float* x, std::int32_t incx, float* y,
           std::int32_t incy)
{
    saxpy_(&n, &alpha, x, &incx, y, &incy);
}

float sdot(std::int32_t n, const float* x, std::int32_t incx, const float* y, std::int32_t incy)
{
    return sdot_(&n, x, &incx, y, &incy);
}

void sgemv(char trans, std::int32_t m, std::int32_t n, float alpha, const float* a,
           std::int32_t lda, const float* x, std::int32_t incx, float beta, float* y,
           std::int32_t incy)
{
    sgemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}

void strsv(char uplo, char trans, char diag, std::int32_t n, const float* a, std::int32_t lda,
           float* x, std::int32_t incx)
{
    strsv_(&uplo, &trans, &diag, &n, a, &lda, x, &incx, 1, 1, 1);
}

void strsm(char side, char uplo, char transa, char diag, std::int32_t m, std::int32_t n,
           float alpha, const float* a, std::int32_t lda, float* b, std::int32_t ldb)
{
    strsm_(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}

void sgemm(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, float alpha,
           const float* a, std::int32_t lda, const float* b, std::int32_t ldb, float beta,
           float* c, std::int32_t ldc)
{
    sgemm_(&transa, &transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

}  // namespace linear::blas

extern "C" void xerbla_(const char* srname, const std::int32_t* info, std::size_t srnameLength)
{
    std::string name(srname, srnameLength);
    // The reference library passes the name blank-padded; OpenBLAS counts
    // its C string's terminating NUL in the length.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    services::ErrMsg err;
    services::zvto2(R"(\n \%\% BLAS routine %t was called with a bad value)", R"( of argument %i.)",
                    name, "", *info, 0, err);
    err.clear();
    constexpr services::RoutineTrace kTrace{"XERBLA"};
    kTrace.internal("E-Bad argument " + std::to_string(*info) + " in BLAS routine " + name, err);
    services::zvstop(err);
}
