// The complementarity toy's stated solution (standin/README.md, "The
// complementarity toy's solution") on the example's data, XLEV0 = (1, 2)
// and ELEV0 = XLEV0 / 4, with a_x shocked by (1, 2): the accurate run
// holds the expression at zero (state 2 throughout), so
// x = $del_Comp - e = 1 + ELEV0 whatever a_x, e = -ELEV0, $cp1_lb = x.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace toycp::testing {

inline constexpr std::array<float, 2> kX = {1.25f, 1.5f};
inline constexpr std::array<float, 2> kE = {-0.25f, -0.5f};
inline constexpr std::array<float, 2> kXlev = {2.25f, 3.5f};
// CUMS: the endogenous columns of the user's closure, x, the expression
// and the lower-bound difference.
inline const std::vector<float> kCums = {kX[0], kX[1], kE[0], kE[1], kX[0], kX[1]};
// C001 on the SLC file, component fastest: the states before and after,
// and the levels of the variable, the expression and the lower bound
// before and after.
inline const std::vector<std::string> kSlcRows = {"STATE-PRE", "STATE-POST", "VAR-PRE", "VAR-POST",
                                                  "EXP-PRE",   "EXP-POST",   "LB-PRE",  "LB-POST"};
inline const std::vector<float> kSlc = {2, 2, 2, 2, 1, 2, kXlev[0], kXlev[1], 0.25f, 0.5f, 0, 0, 0, 0, 0, 0};
// Single-precision results of a few passes.
inline constexpr double kTolerance = 2e-5;

}  // namespace toycp::testing
