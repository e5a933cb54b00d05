// The memory reports: estimates of the memory the coefficient- and
// simulation-related arrays need (pqmem1), of the model and run tables
// (pqmem2), and the total in megabytes with the nonzero arrays and the
// saving of memory sharing (pqtmem).  The figures are kept, in bytes and
// single precision, in module pqmemwf; they are estimates from the sizes
// given, nothing probes memory.  The detailed lines are printed only with
// debug switch 96 on; the total of pqtmem always.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace tables {

using services::ErrMsg;

struct Pqmem1Input {
    std::string_view caller = "pq";   // "pq" generated program, "hs" interpreter
    bool pgdsim = false;
    bool shocks = false;              // the Command file has shock statements
    std::string_view method = "euler";
    bool modelEquations = false;      // the model has variables and equations
    bool closure = false;             // the row and column arrays are needed
    bool scaling = false;
    std::int32_t tlval = 0;
    double realTotal = 0.0;           // coefficient totals of the layout
    double intTotal = 0.0;
    std::int32_t totcol = 0;
    std::int32_t totrow = 0;
    std::int32_t maxComponents = 0;   // largest variable (MMCOMP)
    double maxComponentsDouble = 0.0;
    double rows = 0.0;
    double cols = 0.0;
    std::int32_t newterrDim = 0;
    std::int32_t ucmemSize = 0;       // UCN
    std::int32_t simresSize = 0;      // VCN
    std::int32_t tbcol = 0;           // MBNCOL in the report
    std::int32_t rcowSize = 0;        // GMX
    std::int32_t mmsbt = 0;
    std::int32_t subintervals = 1;
    bool rangeCheck = false;
    std::int32_t multiStep = 1;       // NMS
};
// Estimates the memory of the coefficient- and simulation-related arrays
// into pqmemwf, printing the detail under debug switch 96.
void pqmem1(const Pqmem1Input& in, ErrMsg& err);

struct Pqmem2Input {
    std::string_view caller = "pq";
    bool modelEquations = false;
    bool pgdsim = false;
    std::int32_t statements = 0;      // NIG (model and extra statements)
    std::int32_t sets = 0;            // NST
    std::int32_t subsets = 0;         // NSS
    std::int32_t coefficients = 0;    // NUMCS
    std::int32_t coefficientArgs = 0; // NCSSTN
    std::int32_t writes = 0;          // NWR
    std::int32_t reads = 0;           // NUMRD
    std::int32_t files = 0;           // NFL
    std::int32_t csmvc = 0;           // A1
    std::int32_t csrig = 0;           // A2
    std::int32_t variables = 0;       // NUMVC
    std::int32_t variableArgs = 0;    // NVCSTN
    std::int32_t equations = 0;       // NUMEQ
    std::int32_t equationArgs = 0;    // NEQSTN
    std::int32_t condensed = 0;       // NUMCVC
    std::int32_t withResults = 0;     // NUMBVC
    std::int32_t cvcstn = 0;
    std::int32_t bvcstn = 0;
    // The interpreter's evaluation stacks ("hs" only).
    std::int32_t mxhsis = 0, mxhslg = 0, mxhsin = 0, mxhsic = 0, mxhsrs = 0, mxhsop = 0;
};
// Estimates the memory of the model and run tables into pqmemwf, printing
// the detail under debug switch 96.
void pqmem2(const Pqmem2Input& in, ErrMsg& err);

struct PqtmemInput {
    bool rangeCheck = false;
    std::int32_t subintervals = 1;
    bool pgdsim = false;
    bool equations = false;           // a program without simulation assembles equations
    std::int32_t mmnz = 1, mmnz1 = 1, mmnz2 = 1;
    std::int32_t sharedMmnz = 1, sharedMmnz1 = 1, sharedMmnz2 = 1;   // as allocated under nonzero sharing
    bool ma48 = true;
    std::int32_t lhsnzbig = 0;
};
// Prints the total memory estimate in megabytes, with the nonzero arrays
// and the saving of memory sharing.  An error that comes in is kept and
// given back unless pqtmem fails itself; with one, the detailed lines are
// printed whatever debug switch 96 says.
void pqtmem(const PqtmemInput& in, ErrMsg& err);

}  // namespace tables
