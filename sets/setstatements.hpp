// SET statements: one set's size and element names worked out from its
// statement record, into the set table and the element store.
#pragma once

#include <cstdint>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace sets {

// Reads ahead the set record at the file's position and steps back over
// what it read: caller "pq" reads the type record (which must be "st") and
// the data record and steps back 2; "hs" reads the data record and steps
// back 1; other callers read the data record and stay after it.  Returns
// the set number and the size, start and end coefficient numbers.
void pqrsti(std::string_view caller, int axsun, std::int32_t& setno, std::int32_t& szcn, std::int32_t& iscn,
            std::int32_t& iecn, services::ErrMsg& err);

// Carries out the set statement whose records stand next on axsun (caller
// "pq": at the type record; "hs": at the data record, setno taken from it).
// A statement not due this pass is read past and changes nothing.
void pqst(std::string_view caller, int axsun, std::int32_t& setno, services::ErrMsg& err);

}  // namespace sets
