#include "driver/sizing.hpp"

#include <algorithm>

namespace driver {

namespace {

SizingRow full(bool condition, std::int64_t size) { return {true, condition ? std::max<std::int64_t>(1, size) : 1}; }
SizingRow notHere() { return {false, 0}; }

}  // namespace

std::array<SizingRow, kSizingRows> sizingTable(const SizingSwitches& s, const SizingCounts& n)
{
    std::array<SizingRow, kSizingRows> t{};
    const bool sim = s.simulates;
    // 1 to 3: the model's right-hand sides, Newton terms and columns.
    t[0] = s.modelNeeded ? full(true, n.rows + 1) : notHere();
    t[1] = s.modelNeeded ? full(s.newtonVariable, n.rows + 2) : notHere();
    t[2] = s.modelNeeded ? full(true, n.columns + 1) : notHere();
    // 4, 5: the closure and shock lists, and the shock values (always).
    const bool lists = sim || s.shocks || s.closure;
    t[3] = lists ? full(true, n.columns + 1) : notHere();
    t[4] = full(lists && (sim || s.shocks), n.columns + 2 * n.components + 1 - n.rows);
    // 6 to 14 follow a preliminary pass.
    if (s.preliminaryPass) {
        t[5] = sim && !s.sharedUpdates ? full(true, 1) : notHere();
        t[6] = full(true, 1);
        t[7] = full(sim || s.shocks, n.tbcol + 1);
    } else {
        t[5] = t[6] = t[7] = notHere();
    }
    const std::int64_t mbncol = t[7].allocated ? t[7].size : 1;
    if (s.preliminaryPass) {
        t[8] = full(sim && !s.sol1OnFile, mbncol);
        t[9] = full(sim && !s.sol1OnFile && s.graggOrMidpoint, mbncol);
        t[10] = full(sim && !s.mstsolOnFile, mbncol);
        t[11] = full(sim, mbncol);
        t[12] = full(sim && !s.sharedNonzeros, 5 * n.rows);
        t[13] = sim && (s.graggOrMidpoint || s.approximateRun) ? full(true, n.widest) : notHere();
    } else {
        for (int i = 8; i <= 13; ++i) t[static_cast<std::size_t>(i)] = notHere();
    }
    // 15 to 18: figure agreement, statistics, solve and scaling arrays.
    t[14] = full(sim && s.severalOrAutomatic && !s.fgaOnFile, mbncol);
    t[15] = full(sim && s.severalOrAutomatic, mbncol);
    // The right-hand sides' size of row 1 becomes MMNROW before these rows
    // are allocated; without row 1 the size it already has stands.
    const std::int64_t mmnrow = t[0].allocated ? t[0].size : n.mmnrow;
    t[16] = full(sim && !s.sharedNonzeros, mmnrow);
    t[17] = full(sim && s.scaling && !s.sharedNonzeros, mmnrow);
    return t;
}

}  // namespace driver
