// The closure driver's preparation of the condensed-variable tables and
// its whole-model start choices.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace closure {

using services::ErrMsg;

// The variable and coefficient tables read, and the tables filled.
struct CondensedPreparation {
    std::int32_t numvc = 0;
    std::span<const char> vcstat;
    std::span<const std::int32_t> vcnind;
    std::span<const std::int32_t> vcstn;         // all variables' argument sets, variable after variable
    std::int32_t numcs = 0;
    std::span<const std::string> csnam;          // 12
    std::span<const std::int32_t> csdif;         // per coefficient, the variable whose levels it holds
    std::int32_t numcvc = 0;                     // expected status-c variables
    std::int32_t numbvc = 0;                     // expected status c or b variables
    std::span<std::int32_t> cvcnin;
    std::span<std::int32_t> cvcstn;              // room DCVCSN
    std::span<std::string> cvclvn;               // 12
    std::span<std::string> bvclvn;               // 12
};

// The argument sets of the condensed variables: for every variable of
// status c, in order, its number of arguments goes to CVCNIN and its
// argument sets to consecutive places of CVCSTN.
struct CondensedArguments {
    std::int32_t numvc = 0;
    std::span<const char> vcstat;
    std::span<const std::int32_t> vcnind;
    std::span<const std::int32_t> vcstn;
    std::span<std::int32_t> cvcnin;
    std::span<std::int32_t> cvcstn;              // room DCVCSN
};
// More argument sets than CVCSTN's room is "E-DCVCSN error" (internal, as
// the trace's routine), found before anything is written past the room.
[[nodiscard]] bool copyCondensedArguments(const CondensedArguments& a, const services::RoutineTrace& trace, ErrMsg& err);

// Fills CVCNIN, CVCSTN, CVCLVN and BVCLVN.  The variables of status c and
// of status c or b are counted against NUMCVC and NUMBVC before any entry
// is written ("E - NUMCVC incorrect", "E - NUMBVC incorrect"), so that a
// table with more of them than its room is refused rather than overrun.
void prepareCondensed(const CondensedPreparation& p, ErrMsg& err);

// Start choice 'x' (all exogenous) or 'n' (all endogenous): every count
// full or zero, so both lists are empty; their lengths are set to 0, so
// that no length left by an earlier attempt of the run survives.
void wholeClosure(char choice, std::int32_t numcvc, std::span<const std::int32_t> ncp, std::span<std::int32_t> exo,
                  std::span<std::int32_t> endo, std::int32_t& exLength, std::int32_t& endLength);

}  // namespace closure
