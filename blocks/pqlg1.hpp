// Block pqlg1: 29 logical switches of the run's files other than data files (open or complete), by the word numbers of pqun1 where a file has a channel there; 3 existing SLC open, 5 Display, 6 Data Work, 7 Equations, 8 EWK, 9 IWK, 10 Solution, 11 extrapolation accuracy, 14 shock work, 19 Display opened, 20 existing SLC used, 25 pivot work, 27 SBT, 28 PNS, 29 ENS; the owners of the other words set them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

// Words whose files are opened outside the start-up, as the closing of
// the main files reads them.
namespace lg1 {
inline constexpr int kAuxStatementOpen = 1;
inline constexpr int kAuxTableOpen = 2;
inline constexpr int kExistingSlcOpen = 3;
inline constexpr int kCwkOpen = 4;
inline constexpr int kDisplayOpen = 5;
inline constexpr int kDwkOpen = 6;
inline constexpr int kEquationsOpen = 7;
inline constexpr int kEwkOpen = 8;
inline constexpr int kIwkOpen = 9;
inline constexpr int kSolutionOpen = 10;
inline constexpr int kXacOpen = 11;
inline constexpr int kEquationsComplete = 12;
inline constexpr int kSolutionComplete = 21;
inline constexpr int kSwkOpen = 14;
inline constexpr int kXacComplete = 22;
inline constexpr int kExsOpen = 26;
inline constexpr int kEnvironmentReadOpen = 16;
inline constexpr int kNewLuOpen = 17;
inline constexpr int kDisplayOpened = 19;
inline constexpr int kUsingExistingSlc = 20;
inline constexpr int kUwkOpen = 18;
inline constexpr int kPwkOpen = 25;
inline constexpr int kSbtOpen = 27;
inline constexpr int kPnsOpen = 28;
inline constexpr int kEnsOpen = 29;
}  // namespace lg1

struct Pqlg1 {
    std::array<std::int32_t, 29> word{};
    std::int32_t& operator()(int n) { return word[static_cast<std::size_t>(n - 1)]; }
    std::int32_t operator()(int n) const { return word[static_cast<std::size_t>(n - 1)]; }
};

inline Pqlg1& pqlg1() { return sharedBlock<Pqlg1>(); }

}  // namespace blocks
