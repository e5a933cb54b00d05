// The state checks of all complementarities of the model (pqcpsc), made at
// five points of a simulation named by the action word:
//
//   "end-step"    after the updates of every step of the approximate run:
//                 the states before and after the step, the closure and
//                 shocks checked after step 1, the redo decision;
//   "acc"         at the end of the approximate run of a subinterval: the
//                 states reached, and the closure and shocks of the
//                 accurate run rewritten from them (the shocks after
//                 "SHCI" of the shock work file);
//   "end-subint"  at the end of the accurate run of a subinterval: the
//                 states before and after it; stop, warn or shorten it
//                 after problems;
//   "end"         at the end of the simulation: the states over the whole
//                 of it, one array per complementarity on the SLC file,
//                 which is then closed;
//   "rep-states"  after a singular step of the approximate run: the
//                 pre-step state of every complementarity.
//
// For each complementarity the values of its variable, its expression and
// its bounds before and after are gathered in the complementarity's own
// component order and handed to the state test of one complementarity
// (pqcps1).  The model's tables are read from their modules (hsinc1,
// hsinc5, hscomp, the coefficient memories); CPINT's numbers are checked
// against those tables before any is used.  The main program enlarges the
// real and updated coefficient memories to pqcpms's size before each call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "multistep/complementarity.hpp"
#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;

struct StateCheckRequest {
    std::string_view action;                 // up to 10 characters
    std::int32_t step = 0;                   // the step ("end-step", "rep-states"), else 0
    // Step 1 of a redone subinterval: its states before the step are the
    // ones a rejected try of it was warned of, and are not warned of again.
    bool startStatesWarned = false;
    std::int32_t subinterval = 1;
    std::int32_t subintervals = 1;
    bool approxRun = false;                  // the approximate-run switch
    bool automaticAccuracy = false;          // pqrcw1 word 1
    std::int32_t* complementarityOk = nullptr;   // cleared when the subinterval must be shortened
    bool approximateChoice = false;          // do_approx_run and not a servant
    bool slcFile = false;                    // the SLC file is open and written in this run
    int swkUnit = 0;                         // the shock work file
    // The closure and shock lists ("acc" rebuilds them), the shocks (room
    // MMSHK, grown when "acc" needs more) and their count TSHOCK.
    ClosureLists* lists = nullptr;
    services::FArray<float>* shock = nullptr;
    std::int32_t* mmshk = nullptr;
    std::int32_t* tshock = nullptr;
    std::int32_t mmcomp = 1;                 // MMCOMP: the most components of one variable
    // Levels before and after: the subinterval's (PRELVI, PSTLVI) for "acc"
    // and "end-subint", the simulation's (PRELEV, PSTLEV) for "end".
    std::span<const float> levelsBefore, levelsAfter;
};

// Makes the state checks of every complementarity at the point of the
// simulation the action word names.
void pqcpsc(const StateCheckRequest& rq, ErrMsg& err);

}  // namespace multistep
