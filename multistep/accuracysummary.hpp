// The accuracy summary of the overall results: at the end of a run of
// several subintervals with three multi-step calculations, the grades that
// each XAC-retained result component carried over the subintervals (its
// accuracy record in VNFGA) are counted by agreement code and by figures
// and printed as one convergence summary, followed by the variable
// accuracy face number.  It goes to the terminal and log, and to the XAC
// file as well while that is open.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace multistep {

using services::ErrMsg;
using services::FArray;

struct OverallSummary {
    int xacUnit = 0;                  // block pqun1 word 18
    bool xacOpen = false;             // block pqlg1 word 11
    std::int32_t calculations = 3;    // NMSTSL
    bool automaticAccuracy = false;   // block pqrcw1 word 1
    std::int32_t subintervals = 1;
    std::int32_t codeBound = 18;      // the tables' sizes, checked
    std::int32_t figureBound = 20;
};

// Prints the summary of the XAC-retained components (read from the
// condensation work file) over the accuracy records `vnfga`, one per
// component of the variables with results (hsinc1).  Nothing happens
// unless there are three calculations.  The summary's lines are kept as
// the overall variable accuracy summary of the Solution file.
void pqwoas(const OverallSummary& call, const FArray<std::string>& vnfga, ErrMsg& err);

}  // namespace multistep
