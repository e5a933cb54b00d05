// Coefficient values on the run's work files: the Update Work and Interval
// Work files and the SLC file (one array per coefficient under its
// four-digit number), and the Data Work file, a direct-access file
// holding, from record DWKPOS(c), the values of each coefficient c that
// the midpoint and Gragg rules need at the next step.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct CoefficientMove {
    std::string_view caller = "pq";   // "pq" model storage, "hs" the coefficient memory
    char act = 'w';                   // 'w' out to the file, 'r' back from it
    char cfhtp = 'u';                 // 'u' Update Work file, 'b' values at the start of a subinterval
    int unit = 0;                     // the file's channel (for 'u' writing: given a new unit here)
    std::string_view name{};          // the file's full name (the Update Work file when created)
    std::int32_t subinterval = 1;
    int intervalWorkUnit = 0;
    bool echo = false;
    std::int32_t* updateWorkOpen = nullptr;   // the open flag of the Update Work file
    int* givenUnit = nullptr;                 // for 'u' writing: receives the channel the file was given
};

// Moves the values of every coefficient (not those marked post-simulation,
// nor those kept on the coefficient work file, nor, from an SLC file,
// those its "CSCL" says it lacks) between model storage and the file.
// RCMEM grows once, to the largest coefficient.  An integer coefficient of
// more than two arguments moves as reals, the form the SLC file holds it
// in.  After a read the run's own SLC file is positioned at its end again.
void pqrwcv(const CoefficientMove& move, ErrMsg& err);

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

// Where each updated coefficient's values stand on the Data Work file
// (DWKPOS): consecutive records from 1, as many as pqwdwk's direct-access
// writes take for the coefficient's sizes; 0 for every other coefficient.
// Called once the set sizes are known, after the preliminary pass.
void dataWorkPositions(ErrMsg& err);

}  // namespace results
