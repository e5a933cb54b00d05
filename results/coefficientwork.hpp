// Coefficient values on the run's work files: the Data Work file, a
// direct-access file holding, from record DWKPOS(c), the values of each
// coefficient c that the midpoint and Gragg rules need at the next step.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct DataWorkCall {
    std::string_view caller = "pq";   // "pq" model storage, "hs" the coefficient memory
    int coefficientWorkUnit = 0;      // where coefficients with CSOW set stand
    bool docbc = true;                // the reads and formulas ran in this pass
    int slcUnit = 0;                  // the source without DOCBC in subinterval 1 ...
    std::int32_t subinterval = 1;
    int intervalWorkUnit = 0;         // ... and in later ones
    int dataWorkUnit = 0;
    bool echo = false;
};

// Writes every coefficient with a positive DWKPOS to the Data Work file,
// from memory (DOCBC) or from the file of the subinterval's start values.
// RCMEM is grown once, to the largest such coefficient.
void pqwdwk(const DataWorkCall& call, ErrMsg& err);

}  // namespace results
