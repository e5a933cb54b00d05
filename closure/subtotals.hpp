// The subtotals file of a simulation (suffix "sbt"): written by the
// subtotal set-up of the results and read from its start by the per-pass
// shocks on every pass.  Both go through this one layout; for each subtotal
// t = 1, 2, ... in order:
//
//   record   4 characters, then t (4-byte integer)
//   record   4 characters, then the 77-character description
//   record   4 characters, then the length of the subtotal's component list
//   the per-variable counts as labelled integer records (label 4 blanks)
//   the list entries as labelled integer records
//
// The counts and entries form a component list over the condensed
// variables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "closure/shockfile.hpp"
#include "services/core/errmsg.hpp"
#include "services/errors.hpp"

namespace closure {

using services::ErrMsg;

inline constexpr std::size_t kSubtotalDescriptionLength = 77;

// Writes subtotal `number` at the file's position.
void writeSubtotal(int unit, std::int32_t number, std::string_view description, std::int32_t variables,
                   const StoredList& list, ErrMsg& err);

// One subtotal as read: counts(1 .. variables) and list(1 .. length).
struct SubtotalRead {
    std::span<std::int32_t> counts;      // SBCOMP, room NUMCVC
    std::span<std::int32_t> list;        // SBLIST, room MMLIST
    std::int32_t length = 0;             // TSUBLI
    std::string description = std::string(kSubtotalDescriptionLength, ' ');
};

// Reads the next subtotal, which must be subtotal `number` ("E 2 310") and
// hold `variables` counts ("E 2 460") and as many entries as its stated
// length ("E 2 470").  The entries are not checked against the variables
// here: the caller does that before it uses them.  Reports as `caller`.
void readSubtotal(int unit, std::int32_t number, std::int32_t variables, SubtotalRead& into,
                  const services::RoutineTrace& caller, ErrMsg& err);

}  // namespace closure
