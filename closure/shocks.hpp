// The shock statements of the Command file: "shock", "final_level",
// "change", "percent_change", their additional forms ("ashock", "achange",
// "apercent_change") and target forms ("tshock", "tfinal_level", "tchange",
// "tpercent_change").  Each statement names exogenous components of one
// condensed variable and gives their values, typed, read from a shock file
// or copied from a coefficient, as shocks, levels, changes, percentage
// changes or rates; the result is the shocked components as a component
// list and one total shock per shocked component, variable after variable
// and in increasing component order within a variable.
//
// The values are stored in place: one statement's values are read into the
// free room after the shocks so far and merged into the variable's sorted
// block by shifting the later variables up, so no second array of shocks
// is needed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/closurestatements.hpp"
#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// What the statements may name and what the conversions read.
struct ShockModel {
    CondensedSystem system;
    std::span<const char> kinds;                 // CVCTP: 'c' change, 'p' percentage change, others
    // The variable table.
    std::int32_t variables = 0;                  // NUMVC
    std::span<const std::string> vcNames;        // VCNAM, 15
    std::span<const std::int32_t> vcLevel;       // VCLEV: coefficient, 0 none, -1 one value in vcLevelText
    std::span<const std::string> vcLevelText;    // VCLEVC, 16
    // The coefficient table.
    std::int32_t coefficients = 0;               // NUMCS
    std::int32_t userCoefficients = 0;           // NUCS: numbered above it, introduced by the compiler
    std::span<const std::string> csNames;        // CSNAM, 12
    std::span<const char> csCalculated;          // CSCALC: 'y' once calculated in this run
    std::span<const char> csPostsim;             // CSPOSTSIM: 'n' ordinary
    std::span<const std::int32_t> csArgCounts;   // CSNIND
    std::span<const std::int32_t> csArgStart;    // CSSTNP: coefficient c's first set is csArgSets(CSSTNP(c))
    std::span<const std::int32_t> csArgSets;     // CSSTN
};

// The closure the shocks are chosen within.
struct ShockClosure {
    std::span<const std::int32_t> exo;           // EXCMP
    std::span<const std::int32_t> exList;        // EXLST
    std::int32_t exLength = 0;                   // TEXLST
};

struct ShockSettings {
    std::string_view caller = "pq";              // "pq", "hs" or "xq"
    bool autoShocks = true;                      // option "auto_shocks"
    bool closureAnalysis = false;                // "simulation =" asks for closure analysis
};

// The result: SHCOMP, SHLST (its room is MMLIST), TSHLST, SHOCK (its room
// is MMSHK) and TSHOCK.
struct ShockResult {
    std::span<std::int32_t> counts;
    std::span<std::int32_t> list;
    std::int32_t listLength = 0;
    std::span<float> shock;
    std::int32_t total = 0;
};

// Takes every shock statement from the Command-file store, keyword after
// keyword, and builds the result.  `components` is the work room for one
// statement's component numbers (named MMCOMP).  An open Header Array
// shock file is closed on every return.
void cmchsh(const ShockModel& model, const ShockClosure& closure, const ShockSettings& settings,
            std::span<std::int32_t> components, ShockResult& result, ErrMsg& err);

}  // namespace closure
