// The residual of every equation of a pass, r = b - A x, from the left-hand
// side as it was before factorisation; in reporting mode also the warnings
// about equations the solution does not satisfy very accurately (a sign that
// the matrix may be close to singular), 10 a right-hand side, with the
// run-wide count in block xqwens.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "linear/solvedata.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

// The arguments of one check.  x and rhs are N long; the work vectors are
// those of SolveWork (itrefr receives the residuals).
struct ResidualCheck {
    const LhsStore* lhs = nullptr;
    int mode = 0;                       // 0: residuals only; 1: also check and warn
    std::string_view label;             // the right-hand side's label
    std::span<const float> rhs;         // RHS
    std::span<const float> x;           // the solution
    std::span<float> itrefr;            // ITREFR: the residuals
    std::span<double> itrfdr;           // ITRFDR
    std::span<float> itrfar;            // ITRFAR
    std::span<float> simrw;             // SIMRW
    std::span<std::int32_t> iww;        // N integers of work (MA48's row positions)
    int stats = 0;                      // print the residual statistics
};

// The residuals of the pass's equations for the solution x, and in mode 1
// the warnings about equations it does not satisfy accurately.
void xqrsid(const ResidualCheck& c, services::ErrMsg& err);

// The same check in mode 1 on the unscaled problem: x solves the unscaled
// system, the stored matrix and rhs are scaled.  Each entry is divided by
// the factors of its own row and column as it is read, so the matrix is
// never written; rhs is unscaled in place (the caller refills it for the
// next column).
void xqrsos(const ResidualCheck& c, std::span<float> rhs, std::span<const float> rscal, std::span<const float> cscal,
            services::ErrMsg& err);

}  // namespace linear
