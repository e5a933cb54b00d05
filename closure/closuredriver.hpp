// The closure driver of a simulation: the condensed-variable tables are
// prepared and checked, the complementarities fix their variables, a valid
// closure is obtained (Command file or terminal), offered for saving, and
// the pivot threshold U of the sparse LU routines is settled.
#pragma once

#include <cstdint>
#include <string_view>

#include "closure/checks.hpp"
#include "closure/closuresource.hpp"
#include "closure/driverprep.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

struct ClosureDriver {
    std::string_view caller = "pq";       // "pq" or "hs"
    CondensedPreparation preparation;     // the tables CVCNIN, CVCSTN, CVCLVN, BVCLVN are filled from
    ClosureStart start;                   // the complementarities and the closure map they fix
    ClosureRun run;                       // the closure's tables, lists and file channel
    bool transposeLu = false;             // the run LU-decomposes the transpose
    bool canSimulate = true;              // PGDSIM
    std::string_view creationText;        // 70: the program's identity, written on saved files
    std::string_view model;               // 8
    std::int32_t version = 1;
    std::string_view identifier;          // 60
    int saveUnit = 0;                     // out: the channel an LU file being saved is left open on
};

// The closure of the run.  On return the closure lists hold a valid closure
// and their lengths are in the run's block (closureListLengths), unless the
// user gave up; word 13 of pqpf1 is 1 when the user gave up and when the
// program cannot simulate while an existing SLC file is in use.
void pqen(ClosureDriver& driver, ErrMsg& err);

}  // namespace closure
