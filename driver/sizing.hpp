// The allocation table of the sizing after the preliminary pass: for each
// of its 18 rows, in their order, whether the array group is allocated
// here and at what size.  A pure function of the switches and the sizes
// the pass worked out, so that each row's condition is one line and the
// table can be tested under every switch set.
#pragma once

#include <array>
#include <cstdint>

namespace driver {

struct SizingSwitches {
    bool modelNeeded = false;        // the do-simulation switch, closure statements or an SVI file
    bool newtonVariable = false;     // the model has $del_Newton
    bool simulates = false;          // PGDSIM
    bool shocks = false;             // shock statements present
    bool closure = false;            // closure statements present
    bool preliminaryPass = true;     // rows 6 to 14 only after one
    bool sharedUpdates = false;      // UDCSHM
    bool sharedNonzeros = false;     // NZSHM
    bool sol1OnFile = false;         // USESOL1WK
    bool mstsolOnFile = false;       // USEMSTSOLWK
    bool fgaOnFile = false;          // USEFGAWK
    bool graggOrMidpoint = false;    // METHOD or its start-up copy
    bool approximateRun = false;     // of a model with complementarities
    bool severalOrAutomatic = false; // more than one subinterval, or automatic accuracy
    bool scaling = false;
};

struct SizingCounts {
    std::int64_t rows = 0;       // R
    std::int64_t columns = 0;    // C
    std::int64_t components = 0; // K
    std::int64_t tbcol = 0;      // TBCOL
    std::int64_t widest = 0;     // W
    std::int64_t mmnrow = 0;     // MMNROW
};

struct SizingRow {
    bool allocated = false;      // false: not allocated here
    std::int64_t size = 0;       // at least 1 when allocated
};

inline constexpr int kSizingRows = 18;

std::array<SizingRow, kSizingRows> sizingTable(const SizingSwitches& s, const SizingCounts& n);

}  // namespace driver
