// The data file that set and subset statements read from: attached to the
// read unit (block pqun1 word 6) when the unit holds another logical file.
#pragma once

#include <cstdint>

#include "services/core/errmsg.hpp"

namespace sets {

// Makes the read unit hold logical file fileNo (its actual name number
// RDFSNO), opened as a Header Array file for reading, unless it does
// already; LFNORD then names it.  A blank actual name is refused.
void attachReadFile(std::int32_t fileNo, services::ErrMsg& err);

// The read unit.
int readUnit();

}  // namespace sets
