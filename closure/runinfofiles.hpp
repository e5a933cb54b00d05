// The Condensation, Set/Variable and Closure Information files of a run,
// written from the run's model tables and closure.
#pragma once

#include <string_view>

#include "services/core/errmsg.hpp"

namespace closure {

using services::ErrMsg;

// The Condensation Information file `file`: the run's equations and
// variables by size, each variable's printed size worked out from its sets.
void writeCondensationInformation(std::string_view file, ErrMsg& err);

// The Set/Variable ("svi") or Closure ("cli") Information file `file`, up to
// "#SUBSETS", left open on `unit`.  The result-variable table of the run
// (NUMBVC, BVCNAM, BVCNCP, BVCNIN, BVCSTN) is rebuilt from the variables of
// status c or b; the exogenous counts and list are the run's closure.
void writeInformationFile(std::string_view kind, std::string_view file, int& unit, ErrMsg& err);

}  // namespace closure
