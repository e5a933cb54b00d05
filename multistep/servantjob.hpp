// The Slave Job Info file ("servant-job.ms0"): what a master tells each
// servant about its job, in Header Array headers and one labelled group
// ("SIDN": the three fractions of the subinterval in 8-byte reals).  The
// master writes it whole under a temporary name (renamed into place when
// complete); the servant reads the parts it needs when it needs them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/errmsg.hpp"
#include "services/core/text.hpp"

namespace multistep {

using services::ErrMsg;

struct ServantJob {
    std::string mcmf = services::blanks(512);   // the master's Command file
    std::int32_t lnz1 = 0;                      // LHS nonzeros of the first LU decomposition
    std::array<std::int32_t, 3> nzbg{};         // MMNZ, MMNZ1, MMNZ2
    std::int32_t us48 = 0;                      // MA48 in use
    std::int32_t ksint = 0;                     // the subinterval
    std::int32_t ksinta = 0;                    // subintervals begun, redone ones counted
    std::array<double, 3> fractions{};          // completed before, length, completed at its end
    std::int32_t cpda = 0;                      // complementarity switch
    std::int32_t psp1 = 0;                      // post-simulation pass 1
    // First-step results with the subtotal columns, rows by cols.
    std::int32_t mstsRows = 0;
    std::int32_t mstsCols = 0;
    std::vector<float> msts;
    std::int32_t p2l2 = 0;                      // pivots of the second LU valid for reuse
};

// Writes the Job Info file (the master, for one slot).
void writeServantJob(std::string_view fileName, const ServantJob& job, ErrMsg& err);

// The servant's reads of its Job Info file (blocks::mslave's
// thisslavejobinfofile): "psp1" (PSP1), "cmffile" (MCMF, also into
// blocks::mslave().mastercmffile), "ksint" (KSNT and SIDN, also into
// thisslaveksint and thisslaveksinta), "rest" (KSNT, SIDN, CPDA, LNZ1,
// NZBG, US48, MSTS of job.mstsRows by job.mstsCols, P2L2).  A switch other
// than 0 or 1 is an internal error.
void pqrjsl(std::string_view action, ServantJob& job, ErrMsg& err);

}  // namespace multistep
