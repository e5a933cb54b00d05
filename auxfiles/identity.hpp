// The program identity text that output files record: the program's name
// and version, with the short names of the model-description (ZQD) file and
// the stored-input (STI) file the model compiler made it from, at most 70
// characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Builds the identity (70 characters) from the name-and-version text and
// header "TSFN" of the Table file; reports the two file names and keeps
// them in pqbas1.  Names too long are shortened, never cut silently.
void pqipnv(std::string_view caller, std::string_view nameAndVersion, int tableUnit, std::string& identity,
            ErrMsg& err);
// Shortens the name-and-version text (70 characters out).
void abtpnv(std::string_view caller, std::string_view nameAndVersion, std::string& shortened, ErrMsg& err);
// Whether word names a month by its first three letters; month (3
// characters) then holds "Jan" .. "Dec".
void ssmnth(std::string_view word, std::int32_t& isMonth, std::string& month, ErrMsg& err);

}  // namespace auxfiles
