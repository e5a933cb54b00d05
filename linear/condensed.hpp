// Where each variable's columns and each equation's rows begin in the
// condensed system, and how many there are.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"

namespace linear {

// COLBF(v): the columns of the condensed variables (status "c") before
// variable v; totcol all of them.  ROWBF and totrow the same over the
// equations.  With no variable, or a single one that is not condensed, the
// internal error "E-No vectors in condensed system"; likewise "E-No
// equations in condensed system".
void pqrcbf(std::int32_t numvc, std::span<const std::int32_t> ncp, std::span<const char> vcstat, std::int32_t numeq,
            std::span<const std::int32_t> neq, std::span<const char> eqstat, std::span<std::int32_t> colbf,
            std::span<std::int32_t> rowbf, std::int32_t& totcol, std::int32_t& totrow, services::ErrMsg& err);

}  // namespace linear
