// The MA48 analyse driver of a pass and the reader of the MA48 pivot
// section of the pivot work file.  pqsim5 runs the analysis when asked
// (ma48ag on the nonzero arrays, or the plain ma48a under "ma48 use_original
// = yes ;"), records the sizes it needed, turns "arrays too small" into a
// request to enlarge and redo the pass, and otherwise reads back the pivot
// information kept for a refactorisation.  The pivot section is written by
// pqsim5 only under debug switch 53; otherwise the one-pass solve writes it
// after MA48B (pqwpiv48), in the same layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "linear/controls.hpp"
#include "services/core/errmsg.hpp"

namespace linear {

struct Pqsim5Args {
    bool analyse = false;               // ANALYSE: run the MA48 analysis now
    bool growAndRedo = true;            // cd9077 word 2
    bool cpuReport = false;             // pqpf1 word 11
    bool reusePivots = true;            // pqpf1 word 14
    std::int32_t n = 0;                 // N = TOTROW
    std::int32_t ne = 0;                // NE: left-hand-side entries
    std::int32_t job = 1;               // JOB, in/out
    std::string_view caller = "pq";     // CALLER
    bool nzshm = false;                 // NZSHM
    int unit = 0;                       // UNIT: the pivot work file
    std::int32_t decomposition = 1;     // 1 or 2
    bool redo = false;                  // out: enlarge the arrays and redo the pass
    bool analysed = false;              // out: an analysis ran
    std::int32_t nwmnz1 = 0;            // out: nwnz word 2
    std::int32_t nwmnz = 0;             // out: nwnz word 1
    float cpuStart = 0.0f;              // CPU at start
    std::int32_t stampYear = -1, stampDay = -1, stampSeconds = -1;   // the caller's time stamp before the call
    bool automaticAccuracy = false;     // for the memory report after the arrays grew
    float cpuNow = 0.0f;                // out
    std::int32_t storedCount = 0;       // out: KEEP(6N+2) - 1
    std::int32_t nb = 0;                // out: diagonal blocks
    std::int32_t keepLength = 0;        // out: 6N + 2 + 3 NB
    std::string pivath = "????";        // PIVATH, in/out
    std::span<std::int32_t> keep;       // KEEP (IKEEP1)
    Ma48Cntl* cntl = nullptr;
    Ma48Icntl* icntl = nullptr;
    Ma48Info* info = nullptr;
    float rinfo = 0.0f;
    std::span<std::int32_t> iw;         // IW (IWW), 6N + 3N
    std::int32_t info3 = 0;             // out: INFO(3)
    bool pivotsModified = false;        // the pivots in memory were modified: keep them
    bool givenPivots = false;           // analyse with the pivots read from the file (JOB 2)
    bool pivotsRead = false;            // in/out: the KEEP part was read for JOB 2
};

// Runs the MA48 analysis of a pass when asked, asking for a redo when the
// arrays are too small, and otherwise reads back the pivot information
// kept for a refactorisation.
void pqsim5(Pqsim5Args& a, services::ErrMsg& err);

// Reads section pivath into the nonzero arrays (rows into EQROW, the JCN
// map into EQCOL, whose count must be ne, "E 1 843") and KEEP; keepOnly
// reads KEEP alone.  lkeep = 6N+2+3NB; nrows the rows read (-1 with
// keepOnly).
void pqsim5a(int unit, std::int32_t n, std::int32_t ne, bool cpurep, std::string_view pivath, bool keepOnly,
             std::span<std::int32_t> keep, std::int32_t& lkeep, std::int32_t& nb, std::int32_t& nrows,
             services::ErrMsg& err);

// Writes the MA48 pivot section of a decomposition from the nonzero arrays:
// rows EQROW(1..rowCount), the map EQCOL(1..ne) and KEEP, with the factors
// and scale factors when given.  positionAtHeader: rewind and position at
// "PIV1"/"PIV2"; otherwise the file is started again with the header
// "PIV1".  Sets pivath and block pqpiv2lh2.
struct Ma48PivotWrite {
    int unit = 0;
    std::int32_t decomposition = 1;
    bool positionAtHeader = true;
    std::int32_t n = 0;
    std::int32_t ne = 0;
    std::int32_t rowCount = 0;
    std::span<const std::int32_t> keep;
    bool withFactors = false;
    std::span<const float> rscal, cscal;   // empty: not scaled
};
void pqwpiv48(const Ma48PivotWrite& w, std::string& pivath, services::ErrMsg& err);

}  // namespace linear
