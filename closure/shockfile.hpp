// The shock work file of a simulation: written once, on the first pass,
// and read back by every pass, by the check of shocked results, by the
// solver, the Solution-file set-up and the complementarity and servant
// routines (a servant reads its master's copy).  Every writer and reader of
// the file goes through this one layout:
//
//   "SHOC"                  one record of 4 characters
//   the total shocks        labelled real records (label 4 blanks), at most
//                           record limit - 4 values each
//   "OREX", "OREL"          the exogenous list (counts, entries)
//   "ORND", "ORNL"          the endogenous list
//   "SHCK", "SHCL"          the shocked list, each list as Header Array
//                           integer arrays
//   "SHCI"                  one record of 4 characters
//   the shocks again        as after "SHOC"
//
// "SHCI" is last so that the complementarity run can rewrite the values
// after it in place; readers take them instead of "SHOC" while the first
// complementarity switch is set.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace closure {

using services::ErrMsg;

inline constexpr std::string_view kTotalShocksHeader = "SHOC";
inline constexpr std::string_view kCopiedShocksHeader = "SHCI";
inline constexpr std::string_view kExogenousListHeader = "OREX";
inline constexpr std::string_view kEndogenousListHeader = "ORND";
inline constexpr std::string_view kShockedListHeader = "SHCK";

// A component list as stored: counts(1 .. variables), list(1 .. length).
struct StoredList {
    std::span<const std::int32_t> counts;
    std::int32_t length = 0;
    std::span<const std::int32_t> list;
};

struct ShockFileContent {
    std::int32_t variables = 0;          // NUMCVC
    std::span<const float> shock;        // SHOCK; its size is the room MMSHK
    std::int32_t total = 0;              // TSHOCK
    StoredList exogenous;                // EXCMP, TEXLST, EXLST
    StoredList endogenous;               // ENDCMP, TNDLST, ENDLST
    StoredList shocked;                  // SHCOMP, TSHLST, SHLST
};

// Writes the whole file from its current position (a new file).  The
// header echo is off while the lists are written.
void writeShockFile(int unit, const ShockFileContent& content, ErrMsg& err);

// Writes new values after "SHCI", replacing the rest of the file: the
// complementarity run's rewrite.
void rewriteCopiedShocks(int unit, std::span<const float> shock, std::int32_t total, ErrMsg& err);

// The header of the shocks in use: "SHCI" while the first complementarity
// switch is set, else "SHOC".
std::string_view shocksInUseHeader();

// Rewinds the file, finds `header` ("SHOC" or "SHCI") and reads its values
// into shock(1 ...), whose room is reported as "MMSHK".  The file must hold
// exactly `expected` values (TSHOCK): any other count is an internal error,
// since every later step indexes the shocked columns by it.  Reports as
// `caller`.
void readShockValues(int unit, std::string_view header, std::span<float> shock, std::int32_t expected,
                     const services::RoutineTrace& caller, ErrMsg& err);

// Rewinds the file and reads the stored list under `header` ("OREX",
// "ORND", "SHCK") with the header echo off, checked against the variables'
// component counts ncp.  `length` is the list's length.
void readShockList(int unit, std::string_view header, std::int32_t variables, std::span<const std::int32_t> ncp,
                   std::span<std::int32_t> counts, std::int32_t& length, std::span<std::int32_t> list,
                   const services::RoutineTrace& caller, ErrMsg& err);

}  // namespace closure
