// The run's do/skip switches, settled once at start-up from the program
// flags, the statement counts of the Auxiliary Statement file and the
// options of the Command file (after the Auxiliary files are read, before
// the closure is chosen).
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace multistep {

using services::ErrMsg;

// The options that switch parts of the run off: 1 when chosen.
struct SkipOptions {
    std::int32_t neq = 0;   // no equations
    std::int32_t nds = 0;   // no displays
    std::int32_t nwr = 0;   // no writes
    std::int32_t nsm = 0;   // no simulation
    std::int32_t nud = 0;   // no (final) updated data
    std::int32_t nas = 0;   // no assertions
    char cpu = ' ';         // CPU report: 'y', 'n' or blank (not said)
};

// The statement counts of the Auxiliary Statement file; the display,
// write and assertion counts are updated in place.
struct StatementCounts {
    std::int32_t displays = 0;
    std::int32_t displaysAdded = 0;
    std::int32_t displaysTaken = 0;
    std::int32_t writes = 0;
    std::int32_t writesTaken = 0;
    std::int32_t numwr = 0;        // NUMWR
    std::int32_t assertions = 0;
    std::int32_t assertionsAdded = 0;
    std::int32_t assertionsTaken = 0;
    std::int32_t numtr = 0;        // NUMTR, transfers
};

// The switches: equations, simulation (PGDSIM) and updates come in as the
// program flags give them and are narrowed; the rest are set here.
struct RunSwitches {
    std::int32_t equations = 0;                    // in/out
    std::int32_t displays = 0;                     // out
    std::int32_t writes = 0;                       // out (writes or transfers)
    std::int32_t simulation = 0;                   // PGDSIM, in/out
    std::int32_t updates = 0;                      // in/out
    std::int32_t assertions = 0;                   // out
    std::int32_t finalUpdates = 0;                 // out
    std::int32_t cpuReport = 0;                    // out
    std::int32_t equationsWithoutSimulation = 0;   // out
};

// Settles `switches` and `counts` in place.  `approximateRun` is the
// complementarity approximate-run switch (on only for a model with
// complementarities): a simulation that does it without final updates is
// refused with "E-Must do final updates when are complementarities".
void pqpop(RunSwitches& switches, std::int32_t approximateRun, const SkipOptions& options,
           StatementCounts& counts, ErrMsg& err);

}  // namespace multistep
