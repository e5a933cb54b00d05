#include "driver/tests/support/lurank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "linear/controls.hpp"
#include "linear/ma48a.hpp"
#include "linear/ma48b.hpp"

namespace driver::testing {

std::int32_t equilibratedLuRank(const LhsEntries& lhs, std::int32_t n, float tolerance, std::int32_t copyOf)
{
    std::vector<double> rowMax(static_cast<std::size_t>(n) + 1, 0.0), colMax(static_cast<std::size_t>(n) + 1, 0.0);
    for (const auto& [rc, v] : lhs) rowMax[rc.first] = std::max(rowMax[rc.first], std::fabs(v));
    for (const auto& [rc, v] : lhs) colMax[rc.second] = std::max(colMax[rc.second], std::fabs(v) / rowMax[rc.first]);
    std::vector<float> a;
    std::vector<std::int32_t> irn, jcn;
    for (const auto& [rc, v] : lhs) {
        if (copyOf > 0 && rc.first == 1) continue;
        const float scaled = static_cast<float>(v / rowMax[rc.first] / colMax[rc.second]);
        if (scaled == 0.0f) continue;
        a.push_back(scaled), irn.push_back(rc.first), jcn.push_back(rc.second);
        if (copyOf > 0 && rc.first == copyOf) a.push_back(scaled), irn.push_back(1), jcn.push_back(rc.second);
    }
    const auto ne = static_cast<std::int32_t>(a.size());
    linear::Ma48Cntl cntl;
    linear::Ma48Icntl icntl;
    linear::ma48i(cntl, icntl);
    cntl(4) = tolerance;
    linear::Ma48Info info;
    float rinfo = 0.0f;
    // Room doubled until the factors fit (-3: too little room).
    for (std::int32_t la = 8 * ne;; la *= 2) {
        std::vector<float> av(a);
        std::vector<std::int32_t> ir(irn), jc(jcn);
        av.resize(static_cast<std::size_t>(la)), ir.resize(static_cast<std::size_t>(la)), jc.resize(static_cast<std::size_t>(la));
        std::vector<std::int32_t> keep(10 * static_cast<std::size_t>(n) + 7), iw(9 * static_cast<std::size_t>(n));
        linear::ma48a(n, n, ne, 1, la, av.data(), ir.data(), jc.data(), keep.data(), cntl, icntl, iw.data(), info, rinfo);
        if (info(1) == -3) continue;
        if (info(1) < 0) {
            ADD_FAILURE() << "analysis: " << info(1);
            return -1;
        }
        std::vector<float> w(static_cast<std::size_t>(n));
        std::vector<std::int32_t> iw2(4 * static_cast<std::size_t>(n));
        linear::ma48b(n, n, ne, 1, la, av.data(), ir.data(), jc.data(), keep.data(), cntl, icntl, w.data(), iw2.data(),
                      info, rinfo);
        if (info(1) == -3) continue;
        if (info(1) < 0) {
            ADD_FAILURE() << "factorisation: " << info(1);
            return -1;
        }
        return info(5);
    }
}

}  // namespace driver::testing
