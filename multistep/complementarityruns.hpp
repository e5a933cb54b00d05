// The two runs of a subinterval of a model with complementarities: the
// approximate run, one Euler calculation whose steps are shortened and
// redone when a state changes inside a step, then the accurate run with the
// user's solution method and the closure and shocks the states call for.
//
//   pqcppr  switches the run settings to the approximate run ("approx") or
//           back to the user's for the accurate run ("accurate");
//   pqcprs  sets the length of the next step of the approximate run from
//           the step-control blocks (cplog2, cplog3, cpdbl1, cpdbl2,
//           cpdbl3), redoing a step in which a state changed;
//   pqcpsi  reads the total shocks of the shock work file and rescales them
//           to the current subinterval (the shocks' check reaches it
//           through closure::ShockServices).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace multistep {

using services::ErrMsg;

// The run settings pqcppr changes, owned by the main program, in and out.
struct CpRunSettings {
    std::string method = services::blanks(6);   // METHOD
    std::int32_t calculations = 1;              // NMSTSL
    std::array<std::int32_t, 3> steps{};        // MSTSL
    std::int32_t loopCount = 1;                 // turns of the multi-step loop
    std::int32_t extrapolation = 0;             // the last turn is an extrapolation pass
    std::int32_t automaticAccuracy = 0;         // pqrcw1 word 1
    std::int32_t equationsWithoutSimulation = 0;
    std::int32_t writes = 0;
    std::int32_t displays = 0;
};

// What pqcppr reads besides the settings.
struct CpprRequest {
    std::string_view which;                // "approx" or "accurate"
    std::int32_t stepsApproxRun = -1;      // "complementarity steps_approx_run", -1 not given
    bool noAccurateRun = false;            // cplog7
    bool dwsCopy = false;                  // the copy of option "DWS"
    bool dws = false;                      // option "DWS"
    bool levelsResults = true;             // block dolevl
    bool oldEquationsFile = false;         // pqpf1 word 17
    std::int32_t starts = 1;               // subinterval starts so far, 1 at the first
};

// Switches the run settings to the approximate run ("approx") or back to
// the user's for the accurate run ("accurate").
void pqcppr(const CpprRequest& rq, CpRunSettings& run, ErrMsg& err);

// What pqcprs reads besides the step-control blocks.
struct CprsRequest {
    bool noAccurateRun = false;              // cplog7
    std::int32_t* equationsWritten = nullptr; // the main program's switch that the Equations file is written
    double standardLength = 1.0;             // 1 / number of steps
    float minFraction = 0.005f;              // "complementarity redo_step_min_fraction"
    bool nonzeroFile = false;                // the work file of stored LHS nonzeros is in use
    std::int32_t* nonzeroCount = nullptr;    // its count of stored nonzeros
    int nonzeroUnit = 0;                     // its channel
};

// Sets the length of the next step of the approximate run, redoing a step
// in which a state changed.
void pqcprs(const CprsRequest& rq, ErrMsg& err);

// The shocks of the current subinterval: reads the "SHOC" values of the
// shock work file on `unit` into values (room MMSHK), their number into
// count, then rescales them variable by variable (counts: the shocked
// components of each condensed variable; kinds: its type letter) to the
// subinterval of length `length` after the completed fraction `done`.
void pqcpsi(int unit, std::int32_t variables, std::span<const std::int32_t> counts, std::span<const char> kinds,
            std::span<float> values, std::int32_t& count, double done, double length, ErrMsg& err);

}  // namespace multistep
