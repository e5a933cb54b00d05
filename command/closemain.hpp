// Closing the main files at the end of a run: every file of the run other
// than the data files that is still open is closed, kept or deleted by a
// fixed rule; kept result files are reported; the Report file gets the run
// summary; the master removes its servants' directories; the last line
// names the Command file that supplied the inputs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"

namespace command {

using services::ErrMsg;

struct MainFileArgs {
    int existingEquations = 0;      // the run reads an existing Equations file
    int simulating = 0;
    int thirdProgramFlag = 0;       // enables the Solution-file step with the simulation flag
    int stoppedAfterClosure = 0;    // the run ended after setting up the closure
    int commandFile = 0;
    std::string method = std::string(6, ' ');
    int levels = 0;
    std::int32_t nsubto = 0;
    std::int32_t subintervals = 1;
    std::int32_t multiStep = 1;
    std::array<std::int32_t, 3> steps{};
    std::int32_t complementarities = 0;
    int automaticAccuracy = 0;
    // The Current Step Subtotals work file of a complementarity run, which
    // has no word of its own in the unit and open-flag blocks.
    int cssUnit = 0;
    int cssOpen = 0;
};

// err: the run's final message in (beginning "E" when the run failed), and a
// failure of this routine out.
void pqcmf(const MainFileArgs& a, ErrMsg& err);

}  // namespace command
