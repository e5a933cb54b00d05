// Whether a set, a subset or a coefficient belongs to the post-simulation
// part of the model, from its stored flag ('y' or 'n').
//
// A number below 1 answers 'n' without error; a number beyond the table
// (NUMST, NUMSS, NUMCS) is an internal error rather than a read outside it;
// a stored flag other than 'y' or 'n' is an internal error after a line
// naming the flag and the object.  `psimch` keeps its size (at least 1):
// the flag, then blanks.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"

namespace modelaccess {

using services::ErrMsg;

// Whether set setno belongs to the post-simulation part ('y' or 'n').
void qbsstp(std::int32_t setno, std::string& psimch, ErrMsg& err);
// Whether subset ssno belongs to the post-simulation part.
void qbsssp(std::int32_t ssno, std::string& psimch, ErrMsg& err);
// Whether coefficient csno belongs to the post-simulation part.
void qbscsp(std::int32_t csno, std::string& psimch, ErrMsg& err);

}  // namespace modelaccess
