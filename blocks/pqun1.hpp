// Block pqun1: the channels of the run's files other than data files, one word per file kind (1 Equations, 3 Display, 5 existing SLC, 6 RDUN and 7 WRUN the data-file channels, 9 Auxiliary Table file, 10 CWK, 11 shock work, 12 Solution, 13 EWK, 14 Environment, 15 SH, 16 UWK, 17 Data Work, 18 extrapolation accuracy, 19 to 22 extrapolation channels, 23 IWK, 25 pivot work, 27 SBT, 28 PNS, 29 ENS; 8, 24 and 26 as their owners use them).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

// Words of the files whose channels other folders record here.
namespace un1 {
inline constexpr int kAuxStatement = 8;
inline constexpr int kAuxTable = 9;
inline constexpr int kExs = 26;
inline constexpr int kNewLu = 24;
}  // namespace un1

struct Pqun1 {
    std::array<std::int32_t, 29> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqun1& pqun1() { return sharedBlock<Pqun1>(); }

}  // namespace blocks
