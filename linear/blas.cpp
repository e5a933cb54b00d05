#include "linear/blas.hpp"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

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
// Defined by OpenBLAS alone: null where the reference BLAS is linked.
char* openblas_get_config() __attribute__((weak));
}

namespace linear::blas {

namespace {

// OpenBLAS maps one work buffer for the whole process on its first call
// that needs one (the first triangular solve at the latest; the matrix-
// vector product of small sizes works on the stack), of 128 MiB in the
// distribution's serial builds, and keeps it to the end.  Where the
// address space cannot hold it, it retries the mapping for ever, at full
// speed, and the run hangs with no line.  The reference BLAS has no such
// buffer.
constexpr std::size_t kOpenBlasBuffer = std::size_t{128} << 20;

bool bufferSettled = false;

// The line that says why the run must stop: the buffer, and the run's
// limit on its address space where one is set.
void sayNoRoomForBuffer()
{
    struct rlimit limit {};
    const bool limited = ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    const auto mib = [](std::size_t bytes) { return static_cast<std::int32_t>(bytes >> 20); };
    constexpr std::string_view kNeed = R"(\n \%\% The BLAS library needs %i MB of address space for its work buffer,)";
    services::ErrMsg shown;
    if (limited) {
        services::zvto2(kNeed, R"(\n    more than the run's limit on its address space (%i MB, "ulimit -v") leaves.)", "",
                        "", mib(kOpenBlasBuffer), mib(static_cast<std::size_t>(limit.rlim_cur)), shown);
    } else {
        services::zvto2(kNeed, R"(\n    more than the machine leaves this run.)", "", "", mib(kOpenBlasBuffer), 0,
                        shown);
    }
}

}  // namespace

std::size_t workBufferBytes() { return openblas_get_config != nullptr ? kOpenBlasBuffer : 0; }

void settleWorkBuffer()
{
    if (bufferSettled) return;
    if (workBufferBytes() == 0) {
        bufferSettled = true;
        return;
    }
    // Whether the buffer can be had now, under the run's own limit: a
    // mapping of its size, given back at once for the library to take.
    void* room = ::mmap(nullptr, kOpenBlasBuffer, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (room == MAP_FAILED) {
        sayNoRoomForBuffer();
        // The run's one way of stopping for want of memory (its top).
        throw std::bad_alloc();
    }
    (void)::munmap(room, kOpenBlasBuffer);
    // The library takes its buffer now, while the room is known to be
    // free: a solve of one unknown maps it.
    bufferSettled = true;
    const std::int32_t one = 1;
    const float diagonal = 1.0f;
    float x = 0.0f;
    strsv_("L", "N", "N", &one, &diagonal, &one, &x, &one, 1, 1, 1);
}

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
    settleWorkBuffer();
    sgemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}

void strsv(char uplo, char trans, char diag, std::int32_t n, const float* a, std::int32_t lda,
           float* x, std::int32_t incx)
{
    settleWorkBuffer();
    strsv_(&uplo, &trans, &diag, &n, a, &lda, x, &incx, 1, 1, 1);
}

void strsm(char side, char uplo, char transa, char diag, std::int32_t m, std::int32_t n,
           float alpha, const float* a, std::int32_t lda, float* b, std::int32_t ldb)
{
    settleWorkBuffer();
    strsm_(&side, &uplo, &transa, &diag, &m, &n, &alpha, a, &lda, b, &ldb, 1, 1, 1, 1);
}

void sgemm(char transa, char transb, std::int32_t m, std::int32_t n, std::int32_t k, float alpha,
           const float* a, std::int32_t lda, const float* b, std::int32_t ldb, float beta,
           float* c, std::int32_t ldc)
{
    settleWorkBuffer();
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
