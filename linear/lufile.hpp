// The LU part of an LU file: the pivot threshold, the factors of MA48 or
// MA28 and, for scaled equations, the row and column scale factors,
// written after the closure part in the run's Environment-file write type
// ("ha": Header Array headers; "4b": markers, pair records and labelled
// record groups).
//
// A scaled decomposition is marked in both forms by a record that begins
// "SCAL" (in the "ha" form a header "SCAL" of one integer before RSCL and
// CSCL), which is what the readers search for.
//
// The file is outside input: everything read is checked before it is used
// (permutations, block structure, pointers and indices within their
// arrays), sizes are bounded by the file's length before any array is
// enlarged to them, and a file that fails is a user error naming the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

// Writes from the nonzero arrays (pqmnz) and IKEEP1 (hsinc5).
struct XqwluArgs {
    int unit = 0;
    bool use48 = true;
    float u = 0.1f;                      // pivot threshold
    std::int32_t n = 0;                  // TOTROW
    std::array<std::int32_t, 2> idisp{}; // IDISP; LUNZ in IDISP(2) for MA48
    bool scaled = false;
    std::span<const float> rscal, cscal;
};
// Checks the sizes before anything is written; on any error the file is
// closed and deleted, so no half-written LU file is left.
void xqwlu(const XqwluArgs& a, services::ErrMsg& err);

// Which package made the factors and how many factor entries they hold.
void xqrnlu(int unit, bool& luse48, std::int32_t& size, services::ErrMsg& err);

struct XqrluArgs {
    int unit = 0;
    std::string_view action = "all";     // "all" or "pivot"
    std::int32_t n = 0;
    std::int32_t lhsStart = 1;           // MA28: factors must fit below it
    std::int32_t nz = 0;                 // current left-hand-side entries
    std::array<std::int32_t, 2> idisp{}; // out
    bool luse48 = false;                 // out
    bool scaled = false;                 // out (action "all")
};
// Reads the LU part of an LU file into the nonzero arrays and IKEEP1,
// checking it as outside input: action "all" reads the factors and the
// scale factors, "pivot" only the MA28 pivot store.
void xqrlu(XqrluArgs& a, services::ErrMsg& err);

}  // namespace linear
