// The control and information arrays of the sparse LU routines, with their
// 1-based accessors, and the layout of KEEP: where the permutations, the
// column pointers and the block structure lie for M rows, N columns and NB
// blocks.  These arrays pass unchanged from the analysis to the
// refactorisation, the solve, the pivot work file and the LU file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace linear {

// A fixed-length array indexed from 1, as the arrays of the LU routines are
// described and stored.
template <class T, int N>
struct Array1 {
    std::array<T, N> v{};
    T& operator()(int i) { return v[static_cast<std::size_t>(i - 1)]; }
    T operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
    T* data() { return v.data(); }
    static constexpr int size() { return N; }
};

// MA48: CNTL(1..5), ICNTL(1..9), INFO(1..12), RINFO(1).
using Ma48Cntl = Array1<float, 5>;
using Ma48Icntl = Array1<std::int32_t, 9>;
using Ma48Info = Array1<std::int32_t, 12>;

// The MA50 kernel's own copies: CNTL(1..4), ICNTL(1..7), INFO(1..7).
using Ma50Cntl = Array1<float, 4>;
using Ma50Icntl = Array1<std::int32_t, 7>;
using Ma50Info = Array1<std::int32_t, 7>;

// Defaults of the MA48 controls.  Reads debug switch 207 (a denser change to
// full processing).  Never fails.
void ma48i(Ma48Cntl& cntl, Ma48Icntl& icntl);

// The pointers into KEEP for M rows, N columns and NB blocks: each list
// starts at the position after its pointer.
struct KeepLayout {
    std::int32_t iptrl = 0;   // M+N:    ends of the L parts
    std::int32_t iptru = 0;   // M+2N:   ends of the U parts
    std::int32_t iptrd = 0;   // M+3N:   starts of the diagonal-block parts
    std::int32_t iptro = 0;   // M+4N+1: starts of the off-diagonal parts
    std::int32_t nblock = 0;  // M+5N:   order of block JB at NBLOCK+3*JB
    std::int32_t mblock = 0;  // M+5N+1: triangular flag or packed columns
    std::int32_t kblock = 0;  // M+5N+2: start of block JB's factors
    std::int32_t lblock = 0;  // KBLOCK+3*NB: not used in this system
    std::int64_t length = 0;  // M+5N+2+3*NB integers in all

    // False when a size is below 0 or KEEP would need more than 2^31 - 1
    // positions: every pointer is computed in 64 bits and checked.
    [[nodiscard]] static bool make(std::int64_t m, std::int64_t n, std::int64_t nb, KeepLayout& layout);
};

// A refactorisation that stops inside its block loop (-6 or -7) leaves the
// factor area incomplete and block words of KEEP overwritten, while
// KEEP(KBLOCK+3), which otherwise holds NB >= 1, would read as one or no
// block.  So it marks KEEP(KBLOCK+3) with kKeepUnusable, and every
// refactorisation or solve refuses such a KEEP as an internal error: only a
// new analysis, which writes KEEP again, makes it usable.
inline constexpr std::int32_t kKeepUnusable = -1;
inline constexpr std::string_view kKeepUnusableMessage =
    "E-LU factors unusable after a failed refactorisation: analyse again";
void markKeepUnusable(std::int32_t m, std::int32_t n, std::int32_t* keep);
// False for sizes whose KEEP cannot be laid out (their own checks report them).
[[nodiscard]] bool keepUnusable(std::int32_t m, std::int32_t n, const std::int32_t* keep);

}  // namespace linear
