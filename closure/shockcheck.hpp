// The check of shocked results.  The linearised system is solved with the
// exogenous components fixed at their shocks, so the accumulated result of
// every shocked component must equal its shock and that of every other
// exogenous component must be zero.  A failure means the program went
// wrong: it is recorded (blocks shsolcheck1 and shsolcheck2) and counted,
// never an error of the call, and the end of the run reports it.  At the
// end of the simulation the results of the shocked components are replaced
// by their exact shocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/core/farray.hpp"

namespace closure {

using services::ErrMsg;
using services::FArray;

struct ShockCheckTables {
    // The model's variables: status VCSTAT ('c' condensed, 'b' backsolved
    // carry results) and components NCP.
    std::int32_t modelVariables = 0;            // NUMVC
    std::span<const char> status;
    std::span<const std::int32_t> ncp;
    // The condensed variables.
    std::int32_t condensed = 0;                 // NUMCVC
    std::span<const std::string> names;         // CVCNAM
    std::span<const char> kinds;                // CVCTP
    std::span<const std::int32_t> cvcncp;       // CVCNCP
    std::span<const std::int32_t> exo;          // EXCMP, the current closure
    std::span<const std::int32_t> shocked;      // SHCOMP, the current shocked list
    std::span<const std::int32_t> shList;       // SHLST(1 .. TSHLST)
    std::int32_t listRoom = 0;                  // MMLIST
    std::int32_t shockRoom = 0;                 // MMSHK
    std::int32_t columns = 0;                   // TOTCOL
    std::int32_t resultColumns = 0;             // TBCOL
};

struct ShockCheckRequest {
    std::string_view moment;                    // "endmstsl", "endint" or "end"
    int swkUnit = 0;
    std::int32_t calculation = 0;               // KMSTSL for "endmstsl", else 0
    std::int32_t subinterval = 1;
    double done = 0.0;                          // F: the part of the simulation before this subinterval
    double length = 1.0;                        // L: this subinterval's part
    bool mstsolOnFile = false;                  // memory sharing keeps MSTSOL on its work file
};

// MSTSOL (TBCOL by MMSBT + 1 by calculations) and ENDSOL (TBCOL).
struct ShockCheckResults {
    FArray<float>* mstsol = nullptr;
    FArray<float>* endsol = nullptr;
};

// Checks that every shocked component's accumulated result equals its shock
// and every other exogenous one is zero, recording any failure; at the end
// of the simulation the shocked results are set to their exact shocks.
void pqcshs(const ShockCheckRequest& request, const ShockCheckTables& tables, ShockCheckResults& results,
            ErrMsg& err);

}  // namespace closure
