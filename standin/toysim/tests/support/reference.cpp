/*
 * Works a simulation out in nested layers. reference takes the subintervals in turn and runs one
 * calculation per entry of steps, each from the same starting State; calculation asks passShock
 * for a pass's shocks and passChanges for the per-cent changes they cause. The end values are
 * extrapolated, the results compounded on the totals so far, and the updated data start the next
 * subinterval. levelsSolution stands apart and solves the equations in levels, without passes.
 */
#include "standin/toysim/tests/support/reference.hpp"

#include <cmath>
#include <cstddef>

namespace toysim::testing {

namespace {

// The state of a subinterval, every value moved by per-cent changes:
// the data (VOM by (c, r), STK) and the levels of the variables relative
// to the subinterval's start, in the solution vector's order.
constexpr std::size_t kVom = 0, kStk = 6, kPx = 8, kPy = 14, kFz = 16, kAy = 22, kSize = 24;
// Entries from here on are results, which start each subinterval at level 1; those before are
// data, which carry over to the next subinterval.
constexpr std::size_t kResults = kPx;

// Region runs fastest here but commodity in pxAt: (c, r) = (1, 0) is 3 here and 1 there, so the
// two are not interchangeable.
std::size_t vomAt(int c, int r) { return kVom + static_cast<std::size_t>(c * kReg + r); }
// Solution-vector positions: first index fastest.
std::size_t pxAt(int c, int r) { return static_cast<std::size_t>(c + kCom * r); }

using State = std::array<double, kSize>;

// The per-cent change of every state value on one pass with shocks s.
State passChanges(Toy toy, const ToyData& start, const State& x, const std::array<double, kCom>& s)
{
    State p{};
    for (int c = 0; c < kCom; ++c) {
        // PRICE stays fixed for the whole run, while STK is read from the moving state. F must not
        // be 1. With F = 3 and a shock of 4, p_y is 4 / 2 = 2 and p_x is 6.
        const double f = toy == Toy::sim ? start.price[static_cast<std::size_t>(c)] : x[kStk + static_cast<std::size_t>(c)];
        const double py = s[static_cast<std::size_t>(c)] / (f - 1.0);
        const double px = f * py;
        for (int r = 0; r < kReg; ++r) {
            p[vomAt(c, r)] = px;
            p[kPx + pxAt(c, r)] = px;
            p[kFz + pxAt(c, r)] = px;
        }
        p[kStk + static_cast<std::size_t>(c)] = py;
        p[kPy + static_cast<std::size_t>(c)] = py;
        p[kAy + static_cast<std::size_t>(c)] = s[static_cast<std::size_t>(c)];
    }
    return p;
}

struct CalculationResult {
    State end{};
    std::vector<double> subtotal;   // per cent, results only
};

// One multi-step calculation of n steps from `x0` in subinterval isub.
CalculationResult calculation(Toy toy, const ToyData& start, const State& x0, const Simulation& sim, std::int32_t n,
                              std::int32_t isub)
{
    const bool twoStep = sim.method == Method::midpoint || sim.method == Method::gragg;
    // Gragg's extra pass has k = n + 1, for which passShock gives the shock that would follow the
    // last step.
    const std::int32_t passes = sim.method == Method::gragg ? n + 1 : n;
    State x = x0, y = x0;
    std::vector<double> sub(kSize - kResults, 0.0);
    for (std::int32_t k = 1; k <= passes; ++k) {
        std::array<double, kCom> s{};
        for (int c = 0; c < kCom; ++c)
            s[static_cast<std::size_t>(c)] = passShock(sim.shock[static_cast<std::size_t>(c)], k, n, isub, sim.subintervals);
        const State p = passChanges(toy, start, x, s);
        if (sim.subtotalFirst) {
            // Only the first commodity is shocked in the subtotal; each
            // change compounds on the cumulative value before the pass.
            for (std::size_t i = kResults; i < kSize; ++i) {
                // Every block of the results starts at an even position and
                // runs commodity fastest.
                const bool first = (i - kResults) % kCom == 0;
                // x must still be the level before this pass. A commodity's entries depend on its
                // own shock alone, so the second commodity's subtotals stay 0.
                const double cumulative = 100.0 * (x[i] - 1.0);
                if (first) sub[i - kResults] += p[i] * (1.0 + cumulative / 100.0);
            }
        }
        // x is the current state and y the one before it. For a_y with a total of 1 and Gragg's n
        // = 1, the first pass gives 1.01; the second has shock 100 / 101, so d is 0.01 again and
        // the end is (1 + 1.01 + 0.01) / 2 = 1.01.
        State next{};
        for (std::size_t i = 0; i < kSize; ++i) {
            const double d = x[i] * p[i] / 100.0;
            if (!twoStep || k == 1)
                next[i] = x[i] + d;
            else if (k <= n)
                next[i] = y[i] + 2.0 * d;
            else
                next[i] = 0.5 * ((y[i] + x[i]) + d);
        }
        y = x;
        x = next;
    }
    return {x, sub};
}

// Richardson's value at infinitely many steps of values v at steps a.
double extrapolate(const std::vector<double>& v, const std::vector<std::int32_t>& a, bool squares)
{
    if (v.size() == 1) return v[0];
    std::vector<double> h;
    for (const std::int32_t n : a) h.push_back(squares ? 1.0 / (double(n) * n) : 1.0 / n);
    double total = 0.0;
    // Lagrange's polynomial through the points (h, v), taken at h = 0. For steps 2 and 4 the
    // weights are -1 and 2 with h = 1/n, and -1/3 and 4/3 with h = 1/n^2. The step counts must
    // differ, or a divisor is 0.
    for (std::size_t i = 0; i < v.size(); ++i) {
        double weight = 1.0;
        for (std::size_t j = 0; j < v.size(); ++j)
            if (j != i) weight *= h[j] / (h[j] - h[i]);
        total += weight * v[i];
    }
    return total;
}

}  // namespace

ToyData exampleData()
{
    ToyData d;
    d.vom = {{{0.25, 0.25, 0.5}, {0.5, 0.25, 0.25}}};
    d.price = {2.0, 3.0};
    d.stk = d.price;
    return d;
}

// The equal step in level is divided by the level reached before pass k. For P = 4 and n = 2 in
// one subinterval the passes get 2 and 400 / 204 = 1.96, and 1.02 * 1.0196 gives back 1.04.
double passShock(double total, std::int32_t k, std::int32_t n, std::int32_t isub, std::int32_t nsub)
{
    return 100.0 * total / (100.0 * n * nsub + total * ((isub - 1) * n + k - 1));
}

std::vector<double> ToyResults::column() const
{
    std::vector<double> v;
    for (int r = 0; r < kReg; ++r)
        for (int c = 0; c < kCom; ++c) v.push_back(px[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
    for (const double x : py) v.push_back(x);
    for (int r = 0; r < kReg; ++r)
        for (int c = 0; c < kCom; ++c) v.push_back(fz[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]);
    for (const double x : ay) v.push_back(x);
    return v;
}

ToyResults reference(Toy toy, const ToyData& start, const Simulation& sim)
{
    Simulation s = sim;
    // Johansen's method is a single Euler step, so the caller's steps and subintervals are set
    // aside.
    if (s.method == Method::johansen) {
        s.method = Method::euler;
        s.steps = {1};
        s.subintervals = 1;
    }
    const bool squares = s.method != Method::euler;
    ToyData data = start;
    std::vector<double> total(kSize - kResults, 0.0), subtotal(kSize - kResults, 0.0);
    for (std::int32_t isub = 1; isub <= s.subintervals; ++isub) {
        State x0{};
        for (int c = 0; c < kCom; ++c) {
            for (int r = 0; r < kReg; ++r)
                x0[vomAt(c, r)] = data.vom[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            x0[kStk + static_cast<std::size_t>(c)] = data.stk[static_cast<std::size_t>(c)];
        }
        for (std::size_t i = kResults; i < kSize; ++i) x0[i] = 1.0;
        std::vector<CalculationResult> calcs;
        for (const std::int32_t n : s.steps) calcs.push_back(calculation(toy, start, x0, s, n, isub));
        // Extrapolate the data, the results (per cent) and the subtotal.
        auto across = [&](auto value) {
            std::vector<double> v;
            for (const auto& c : calcs) v.push_back(value(c));
            return extrapolate(v, s.steps, squares);
        };
        State end{};
        for (std::size_t i = 0; i < kResults; ++i) end[i] = across([&](const CalculationResult& c) { return c.end[i]; });
        for (std::size_t i = kResults; i < kSize; ++i) {
            const double x = across([&](const CalculationResult& c) { return 100.0 * (c.end[i] - 1.0); });
            const double sub = across([&](const CalculationResult& c) { return c.subtotal[i - kResults]; });
            // Subintervals compound on the total before them.
            subtotal[i - kResults] += sub * (1.0 + total[i - kResults] / 100.0);
            // 2 and then 3 per cent make 5.06, not 5. The subtotal above needs the old total, so
            // this comes after it.
            total[i - kResults] = ((1.0 + total[i - kResults] / 100.0) * (1.0 + x / 100.0) - 1.0) * 100.0;
        }
        for (int c = 0; c < kCom; ++c) {
            for (int r = 0; r < kReg; ++r)
                data.vom[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = end[vomAt(c, r)];
            data.stk[static_cast<std::size_t>(c)] = end[kStk + static_cast<std::size_t>(c)];
        }
    }
    ToyResults out;
    out.updated = data;
    for (int c = 0; c < kCom; ++c) {
        const auto cc = static_cast<std::size_t>(c);
        for (int r = 0; r < kReg; ++r) {
            out.px[cc][static_cast<std::size_t>(r)] = total[kPx - kResults + pxAt(c, r)];
            out.fz[cc][static_cast<std::size_t>(r)] = total[kFz - kResults + pxAt(c, r)];
        }
        out.py[cc] = total[kPy - kResults + cc];
        out.ay[cc] = total[kAy - kResults + cc];
    }
    if (s.subtotalFirst) out.subtotal = subtotal;
    return out;
}

std::array<double, kCom> levelsSolution(Toy toy, const ToyData& start, const std::array<double, kCom>& shock)
{
    std::array<double, kCom> py{};
    for (std::size_t c = 0; c < kCom; ++c) {
        const double a = 1.0 + shock[c] / 100.0;
        if (toy == Toy::sim) {
            py[c] = 100.0 * (std::pow(a, 1.0 / (start.price[c] - 1.0)) - 1.0);
            continue;
        }
        // ln A = S0 (Y - 1) - ln Y, by Newton's method from Y = 1.
        const double s0 = start.stk[c];
        // Starting at 1 leads to the root that a zero shock leaves at 1; for S0 above 1 another
        // lies below 1 / S0. With S0 = 2 and a shock of 1 the first step goes to 1 + ln 1.01 =
        // 1.00995.
        double level = 1.0;
        for (int it = 0; it < 50; ++it) {
            const double g = s0 * (level - 1.0) - std::log(level) - std::log(a);
            const double dg = s0 - 1.0 / level;
            level -= g / dg;
        }
        py[c] = 100.0 * (level - 1.0);
    }
    return py;
}

}  // namespace toysim::testing
