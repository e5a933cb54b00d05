// The set-up of a simulation's results (pqssim), once per run when the
// closure and the shocks are known: the result variables' argument table,
// their closure counts, the cumulatively-retained and XAC-retained
// components chosen by the Command file's statements, the verbal
// description, the top of the Solution file and the condensation work
// file; in closure analysis a complete Solution file of zero results and
// the end of the run.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "closure/status.hpp"
#include "command/verbal.hpp"
#include "services/core/errmsg.hpp"

namespace results {

using services::ErrMsg;

struct SimulationSetUp {
    std::string_view action = "all";        // "all", "notstss", "juststss"
    char ssl = 'n';
    int solutionUnit = 0;
    closure::ListView exogenous;             // over the condensed variables: EXCMP, TEXLST, EXLST
    closure::ListView endogenous;            // ENDCMP, TNDLST, ENDLST
    closure::ListView shocked;               // SHCOMP, TSHLST, SHLST
    std::span<const float> shocks{};         // SHOCK(1 .. TSHOCK)
    std::int32_t mmlist = 1;
    std::int32_t mmcomp = 1;
    command::MethodSummary method;           // for the verbal description; nmstsl decides the XAC list
    std::string_view analysis{};             // "analyse-closure", "policy-closure-analyse", or blank
    // FMRHSC: the shock values are read from the Shock Work file (unit
    // swkUnit, 0 for block pqun1 word 11) into the run's SHOCK instead of
    // being taken from `shocks`.
    bool fmrhsc = false;
    int swkUnit = 0;
    // Where the run keeps TSHOCK and TSHLST, set when the shocks are read
    // or replaced (policy closure analysis); null when the caller has no
    // use for them.
    std::int32_t* tshock = nullptr;
    std::int32_t* tshlst = nullptr;
};

// The closure and shocks of a base analyse-closure file, over the
// condensed variables of the run (VCSTAT, NCP and the result variables'
// BVCNCP of hsinc1).
struct BaseClosure {
    std::vector<std::int32_t> exo, exList;          // exogenous counts and list
    std::vector<std::int32_t> shocked, shList;      // shocked counts and list
    std::vector<float> shocks;                      // in shocked-component order
};

// Reads the base file open on `unit`: its closure, its shocked list (over
// its result variables, moved to the condensed ones) and its shock values,
// each count checked against the room it goes into (mmlist for the lists,
// mmcomp for one variable) before anything is copied.
void readBaseClosure(int unit, std::int32_t mmlist, std::int32_t mmcomp, BaseClosure& base, ErrMsg& err);

// Sets up the simulation's results.  In policy closure analysis the run's SHOCK (hsinc5, grown
// when the new shocks need more room, never past TOTCOL), SHLST and SHCOMP
// are replaced by the markers that compare the closure with the base
// file's; the closure itself stays as it is.
void pqssim(const SimulationSetUp& s, ErrMsg& err);

}  // namespace results
