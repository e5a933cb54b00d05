// The analyse kernel of one sparse block: a pivot sequence by Markowitz
// pivoting with a threshold test, eliminating numerically as it goes, and a
// change to full (dense) processing once the active submatrix is dense
// enough.  ma50ag is the default form: when its arrays have no room left it
// returns INFO(1) = 11 with its whole state held in an Ma50aHold, the caller
// enlarges A, IRN and JCN (keeping their contents) and calls again, and the
// analysis goes on exactly where it stopped.  ma50a is the plain form: it
// compresses when it must and answers -3 when that is not enough.
//
// Arrays are the caller's, 1-based data; the kernel keeps no address of any
// of them across a return.  Sizes: A, IRN, JCN LA; IQ, IFIRST, LENC, CPREV,
// CNEXT N; IP, CFIRST, LENR, RPREV, RNEXT, RMARK M.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// Compresses the lists 1..nlist stored in ind (and a, when reals) before
// position disp: every list with a positive pointer becomes contiguous from
// position 1, in the order the lists lay; iptr points at the new starts and
// disp is one after the last entry kept.  No two lists with positive
// pointers may share a start.  la is not used.
void ma50d(std::int32_t la, float* a, std::int32_t* ind, std::int32_t* iptr, std::int32_t nlist,
           std::int32_t& disp, bool reals);

// The number of remaining rows above which ma50ag does not change to full
// processing however dense the active submatrix is: 45000 for the compiler
// codes "GF64" and "IF64", 10000 for any other.
inline constexpr std::int32_t kFullSwitchRowLimit64 = 45000;
inline constexpr std::int32_t kFullSwitchRowLimitOther = 10000;
std::int32_t fullSwitchRowLimit(std::string_view compilerCode);
// Test seam: a limit that replaces the one above (0: none).
void setFullSwitchRowLimitForTesting(std::int32_t limit);

// The held state of ma50ag (the system's HoldInt50A and HoldReal50A).  Its
// layout is the kernel's own; a caller reads only holdInt(kHoldStopped = 1)
// (0: nothing held, 1: stopped making room for a column, 2: for a row; the
// caller sets 0 before a fresh analysis), holdInt(kHold50aNeed = 57) (the
// length of A/IRN or of JCN the analysis needs to go on) and
// holdInt(kHold50aDispAtRoom = 58) (linear/codes.hpp).
class Ma50aHold {
public:
    std::int32_t& holdInt(int i);

    // Set by a caller that can enlarge the arrays: roomToEnlarge tells
    // whether the memory for that is there (asked only at a shortage).
    // While it is, a compression that left less than a quarter of LA free
    // makes the next shortage of the same structure, within this call,
    // return for enlargement instead of compressing again (compressing a
    // structure that is nearly all live entries buys room for a few
    // columns only, at a pass over the whole structure each time); and
    // with enlargeRatherThanCompress every shortage returns for
    // enlargement, compression being on only by the caller's growth policy.
    bool (*roomToEnlarge)() = nullptr;
    bool enlargeRatherThanCompress = false;
    // Compressions made by this analysis (the caller sums them).
    std::int64_t compressions = 0;

private:
    friend class Ma50aRun;
    std::int32_t stop_ = 0;         // (1)
    std::int32_t need_ = 0;         // (57)
    std::int32_t dispcAtRoom_ = 0;  // (58)

    // Scalars of the analysis live at a stop.
    std::int32_t dispc = 0, dispr = 0, mord = 0, ncord = 0, mincnt = 0, neact = 0, nefac = 0;
    std::int32_t ndiscard = 0, nempty = 0, step = 0, limit = 0, rowLimit = 0;
    std::int32_t pivcol = 0, pivrow = 0, pivpos = 0, colpos = 0;
    std::int32_t b = 0, e = 0, nremoved = 0;
    std::int64_t jj = 0, jjEnd = 0;   // position in row q's pattern
    std::int32_t j = 0, fillRow = 0, ifill = 0, ndropped = 0, fillAt = 0;
    std::int64_t kk = 0;              // position in the pivot column
    float u = 0, c1 = 0, mult = 0;
};

// ma50ag: arguments in the system's order; `unused` is never read; hold is
// HoldInt50A and HoldReal50A together.  debg: the 400 debug switches.
void ma50ag(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t la, float* a,
            std::int32_t* irn, std::int32_t* jcn, std::int32_t* iq, const Ma50Cntl& cntl,
            const Ma50Icntl& icntl, std::int32_t* ip, std::int32_t& np, std::int32_t* cfirst,
            std::int32_t* lenr, std::int32_t* rprev, std::int32_t* rnext, std::int32_t* rmark,
            std::int32_t* ifirst, std::int32_t* lenc, std::int32_t* cprev, std::int32_t* cnext,
            Ma50Info& info, float& rinfo, std::int32_t unused, const std::int32_t* debg,
            Ma50aHold& hold, std::string_view compressma48a, std::int32_t compress,
            float& cpucomp, services::ErrMsg& err);

// The plain form: arguments 1 to 23.
void ma50a(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t la, float* a,
           std::int32_t* irn, std::int32_t* jcn, std::int32_t* iq, const Ma50Cntl& cntl,
           const Ma50Icntl& icntl, std::int32_t* ip, std::int32_t& np, std::int32_t* cfirst,
           std::int32_t* lenr, std::int32_t* rprev, std::int32_t* rnext, std::int32_t* rmark,
           std::int32_t* ifirst, std::int32_t* lenc, std::int32_t* cprev, std::int32_t* cnext,
           Ma50Info& info, float& rinfo);

}  // namespace linear
