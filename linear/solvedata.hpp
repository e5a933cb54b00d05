// What the solves of a pass, their refinement and the equation checks share:
// where the left-hand side lies before factorisation and where its factors
// lie, and the work vectors of one right-hand side.  Every array is the
// 0-based data of a 1-based array; none is grown while a pass is solved.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "linear/controls.hpp"

namespace linear {

// The left-hand side of order N.  With MA48 the matrix lies at the front of
// the factor arrays as MA48 keeps it, reached through KEEP (both starts 1).
// With MA28 the NZ triplets lie at the ends of the nonzero arrays, values
// and columns from valueStart, rows from rowStart, and the factors at their
// fronts (IKEEP is N by 5).
struct LhsStore {
    std::int32_t n = 0;            // TOTROW
    std::int32_t valueStart = 1;   // s: first value and column of the copy (MA28)
    std::int32_t rowStart = 1;     // s': its first row index
    std::int32_t nz = 0;           // NZ
    float* eqcoef = nullptr;       // EQCOEF
    std::int32_t mmnz1 = 0;
    std::int32_t* eqrow = nullptr; // EQROW
    std::int32_t mmnz = 0;
    std::int32_t* eqcol = nullptr; // EQCOL
    std::int32_t mmnz2 = 0;
    std::int32_t mmnz48 = 0;       // LA of MA48: the smaller of MMNZ and MMNZ1
    std::int32_t* keep = nullptr;  // KEEP of MA48 or IKEEP of MA28 (IKEEP1)
    int use48 = 1;                 // nonzero: MA48; 0: MA28
    int trans = 0;                 // nonzero: the transpose was decomposed (MA48)
};

// The work vectors of one right-hand side, each N long (IWW 9N).
struct SolveWork {
    std::span<float> rhs;                  // RHS
    std::span<float> itrefy;               // ITREFY
    std::span<float> itrefr;               // ITREFR
    std::span<float> itrfar;               // ITRFAR
    std::span<double> itrfdr;              // ITRFDR
    std::span<float> simrw;                // SIMRW
    std::span<std::int32_t> iww;           // IWW
    std::span<float> itrefaccwarnvalues;   // ITREFACCWARNVALUES
};

// The MA48 arrays that pass from the factorisation to the solves.
struct Ma48Arrays {
    Ma48Cntl* cntl = nullptr;
    Ma48Icntl* icntl = nullptr;
    Ma48Info* info = nullptr;
    std::array<float, 3>* error = nullptr;   // ERROR(3)
};

}  // namespace linear
