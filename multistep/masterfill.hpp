// The master fills the directory of every used servant slot, right after
// the solve of the first step of calculation 1: copies of its SLC,
// Command, Auxiliary and work files, the Slave Set file, the servant's
// Shock Work file and the Job Info file.  Every file is complete under its
// final name before any servant starts; each of the master's own files is
// closed before it is copied and opened again afterwards (the SLC file at
// its end).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "closure/shockfile.hpp"
#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// One of the master's files on a channel.
struct MasterFile {
    bool inUse = false;
    int unit = 0;
    std::string name;
};

struct MasterFiles {
    std::string caller = "pq";          // "pq" a model program, "hs" the interpreter
    std::string commandFile;            // the master's Command file
    MasterFile swk;                     // Shock Work file (always)
    MasterFile sbt;                     // subtotal work file (its name: the Shock Work name with ".sbt")
    MasterFile slc;                     // SLC file: must be open
    MasterFile iwk, ens, pns;           // Interval Work, ENS, PNS
    MasterFile pwk;                     // pivot work file (always)
    int axsUnit = 0, axtUnit = 0;       // Auxiliary Statement and Table files
    std::string auxStem;                // their name without suffix
    std::int32_t ksint = 0, ksinta = 0;
    std::array<double, 3> fractions{};
    float pivotThreshold = 0.1f;
    bool usesMa48 = false, reusePivots = false;
    std::int32_t lhsNonzeros1 = 0;
    std::array<std::int32_t, 3> nonzeroSizes{};  // MMNZ, MMNZ1, MMNZ2
    bool complementarity = false;        // the accurate complementarity run is on: "CPDA"
    bool postsimPass1 = false;
    bool pivots2Valid = false;
    // The closure and the shocks the servants take, as the master holds
    // them now: in the accurate complementarity run those its states call
    // for, which differ from those of the Shock Work file's first pass.
    // `shocks` values are in use on the Shock Work file ("SHCI" while the
    // accurate run is on, else "SHOC").
    std::int32_t variables = 0;          // NUMCVC
    closure::StoredList exogenous, endogenous, shocked;
    std::int32_t shocks = 0;             // TSHOCK
    std::int32_t shockRoom = 1;          // MMSHK
};

// Fills the directory of every used slot, in order; the first error ends
// it with the slots not yet handled untouched.
void pqwfsl(const MasterFiles& files, ErrMsg& err);

}  // namespace multistep
