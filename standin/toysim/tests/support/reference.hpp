// The toys' simulation worked out by hand, in double precision, from the
// rules the run follows: the per-pass shocks of a percentage-change
// variable (the shocked level moves by the same amount every pass), the
// linear solution of a pass on the data of that pass, the updates of the
// method (Euler: x + d; midpoint and Gragg: y + 2d after the first pass,
// Gragg's extra pass (y + x + d) / 2), the compounding of the
// percentage-change results, Richardson extrapolation over two or three
// calculations (error in 1/steps for Euler, 1/steps^2 otherwise) and the
// compounding of subintervals.
//
// The toys' equations give, per commodity c, (F(c) - 1) p_y(c) = a_y(c)
// with F = PRICE in toysim and F = STK in toysimu (the shares SHR sum to 1
// over the regions), p_x(c,r) = F(c) p_y(c) and f_z = p_x.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "standin/toysim/toysim.hpp"

namespace toysim::testing {

inline constexpr int kCom = 2, kReg = 3;

struct ToyData {
    std::array<std::array<double, kReg>, kCom> vom{};   // VOM(c, r)
    std::array<double, kCom> price{};
    std::array<double, kCom> stk{};
};

// The example's data (standin/README.md): VOM (0.25, 0.25, 0.5) and
// (0.5, 0.25, 0.25), PRICE (2, 3), STK = PRICE.
ToyData exampleData();

enum class Method { johansen, euler, midpoint, gragg };

struct Simulation {
    Method method = Method::euler;
    std::vector<std::int32_t> steps{1};   // one to three calculations
    std::int32_t subintervals = 1;
    std::array<double, kCom> shock{1.0, 4.0};   // a_y, per cent
    // The subtotal of the first commodity's shock (Euler only).
    bool subtotalFirst = false;
};

// Per-cent results of the variables and the updated data.
struct ToyResults {
    std::array<std::array<double, kReg>, kCom> px{};
    std::array<double, kCom> py{};
    std::array<std::array<double, kReg>, kCom> fz{};
    std::array<double, kCom> ay{};
    ToyData updated;
    // The subtotal column (Simulation::subtotalFirst): p_x, p_y, f_z, a_y
    // in the order of the solution vector.
    std::vector<double> subtotal;
    // The cumulative column in the same order (p_x 6, p_y 2, f_z 6, a_y 2).
    std::vector<double> column() const;
};

ToyResults reference(Toy toy, const ToyData& start, const Simulation& simulation);

// The levels solution the multi-step results converge to: p_y(c) in per
// cent for the total shock, worked out from the levels form of the toy's
// equations (toysim: PY^(PRICE - 1) = A; toysimu: ln A = STK0 (PY - 1) -
// ln PY, STK moving with PY).
std::array<double, kCom> levelsSolution(Toy toy, const ToyData& start, const std::array<double, kCom>& shock);

// The per-pass shock of a percentage-change total P: pass k (1, 2, ...)
// of an n-step calculation in subinterval isub of nsub.
double passShock(double total, std::int32_t k, std::int32_t n, std::int32_t isub, std::int32_t nsub);

}  // namespace toysim::testing
