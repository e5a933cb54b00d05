// Module pqmemwf: memory sharing through work files.  NZSHM, CSSHM, UDCSHM,
// VCSHM: the nonzero arrays, coefficients, updated coefficients and
// variables share memory (0/1).  For each work-file group (FGA, MV, SOL1,
// MSTSOL and the simulation work arrays): use switch, name, channel, open
// switch.  ISCNDWKFIL, CNDWKFIL: the CND work file exists, its name.
// The memory estimates of the memory reports.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/sharedblock.hpp"
#include "services/core/text.hpp"

namespace blocks {

struct Pqmemwf {
    std::int32_t nzshm = 0;
    std::int32_t csshm = 0;
    std::int32_t udcshm = 0;
    std::int32_t vcshm = 0;

    std::int32_t usefgawk = 0;
    std::int32_t usemvwk = 0;
    std::int32_t usesol1wk = 0;
    std::int32_t usemstsolwk = 0;
    std::int32_t usesimwk = 0;

    std::string fgawkfil = services::blanks(512);
    std::string mvwkfil = services::blanks(512);
    std::string sol1wkfil = services::blanks(512);
    std::string mstsolwkfil = services::blanks(512);
    std::string simwkfil = services::blanks(512);

    std::int32_t fgawkun = 0;
    std::int32_t mvwkun = 0;
    std::int32_t sol1wkun = 0;
    std::int32_t mstsolwkun = 0;
    std::int32_t simwkun = 0;

    std::int32_t fgawkop = 0;
    std::int32_t mvwkop = 0;
    std::int32_t sol1wkop = 0;
    std::int32_t mstsolwkop = 0;
    std::int32_t simwkop = 0;

    std::int32_t iscndwkfil = 0;
    std::string cndwkfil = services::blanks(512);

    // The memory estimates, in bytes, single precision: totals of the
    // coefficient- and simulation-related arrays (TMEM1) and of the model
    // and run tables (TMEM2), and the figures per group and per phase of a
    // pass that the total and the sharing decisions read.
    float tmem1 = 0.0f;                 // TMEM1
    float tmem2 = 0.0f;                 // TMEM2
    float coeffmem = 0.0f;              // COEFFMEM
    float updatedcoeffmem = 0.0f;       // UPDATEDCOEFFMEM
    float variablesmem = 0.0f;          // VARIABLESMEM
    float formulasmem = 0.0f;           // FORMULASMEM
    float lusolvememexcmmnz = 0.0f;     // LUSOLVEMEMEXCMMNZ
    float backsolvemem = 0.0f;          // BACKSOLVEMEM
    float updatemem = 0.0f;             // UPDATEMEM
    float extrapmem = 0.0f;             // EXTRAPMEM
    float unshareablepqmem1 = 0.0f;     // UNSHAREABLEPQMEM1
    float submatricesmem = 0.0f;        // SUBMATRICESMEM
    float mstsolmem = 0.0f;             // MSTSOLMEM
    float sol1mem = 0.0f;               // SOL1MEM
    float dimmvmem = 0.0f;              // DIMMVMEM
    float vnfgamem = 0.0f;              // VNFGAMEM
};

inline Pqmemwf& pqmemwf() { return sharedBlock<Pqmemwf>(); }

}  // namespace blocks
