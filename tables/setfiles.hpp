// Element names around start-up and in listings: the element store filled
// from the temporary elements file, the element states of the sets, the
// numbering of the sets without the post-simulation ones, and the GAMS-form
// listing of a set.
#pragma once

#include <cstdint>
#include <span>

#include "services/core/errmsg.hpp"

namespace tables {

// Allocates the element store at the number of names in use (block pqtpei
// word 1) and fills it from the elements file on `unit` (record r into
// position r), then closes the file, deleting it, and releases the unit
// (set to 0).  With a preliminary pass and room made at run time every
// record is read; otherwise only the rooms of the sets in state "f".
void pqtem(int& unit, services::ErrMsg& err);

// Every set whose element state is not "u" gets state "k".
void pqmels(services::ErrMsg& err);

// ord(i) = the number of set i among the sets that are not post-simulation
// sets, 0 for a post-simulation set.  ord holds NUMST entries.
void pqords(std::span<std::int32_t> ord, services::ErrMsg& err);

// Writes set setno to `unit` as "SET <name>/", its element names, "/;".
void pqwseg(int unit, std::int32_t setno, services::ErrMsg& err);

}  // namespace tables
