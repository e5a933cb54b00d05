// The checks around the choice of a closure: the start that the model's
// complementarities fix (pqcpbc), the explanation of an invalid closure by
// argument types (enecl), and the summary after every change (ensum).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The complementarities: count NUMCP, 11 integers each (CPINT, entry e of
// complementarity c at (c - 1) * 11 + e - 1); entries 4, 7, 9 and 11 are
// variable numbers (9 and 11 may be 0).
struct Complementarities {
    std::int32_t count = 0;
    std::span<const std::int32_t> entries;
};

struct ClosureStart {
    std::int32_t numvc = 0;
    std::span<const std::string> vcnam;      // 15
    std::span<const char> vcstat;
    std::int32_t numcvc = 0;
    std::span<const std::string> cvcnam;     // 15
    std::span<const std::int32_t> cvcncp;
    std::span<std::int32_t> exo;             // EXCMP
    std::span<std::int32_t> endo;            // ENDCMP
    std::int64_t mapRoom = 0;                // MMNCOL
    std::int64_t offset = 0;                 // column offset (0 from the driver)
    std::span<char> map;                     // SBSET1
    bool commandFile = false;
    Complementarities complementarities;
};

// Clears the closure (every column "u", every count 0) and sets the
// variables of the complementarities exogenous or endogenous.
void pqcpbc(const ClosureStart& start, ErrMsg& err);

// The tables of enecl.
struct BalanceTables {
    std::int32_t numcvc = 0;
    std::span<const std::string> cvcnam;
    std::span<const std::int32_t> cvcncp;
    std::span<const std::int32_t> cvcnin;
    std::span<const std::int32_t> cvcstn;
    std::int32_t numeq = 0;
    std::span<const std::int32_t> eqnind;
    std::span<const char> eqstat;
    std::span<const std::int32_t> eqstn;
    std::span<const std::string> stnm;       // 12
    std::span<const std::int32_t> ssz;
    std::span<const std::int32_t> exo;
    std::span<const std::int32_t> endo;
    std::span<const std::int32_t> exList;
    std::span<const std::int32_t> endList;
};

// Explains an invalid closure group by group of argument types; changes
// nothing.
void enecl(const BalanceTables& t, ErrMsg& err);

// The closure summary; valid when the exogenous components number NCOL
// minus TOTROW.
void ensum(std::int64_t ncol, std::int64_t totrow, std::int32_t numcvc, std::span<const std::int32_t> exo, bool& valid,
           ErrMsg& err);

}  // namespace closure
