// The model identity ("MODL": name, version number, identifier) and the
// variable names with their numbers of components ("VARS", "VNCP") of the
// Solution, Equations and Environment files, in both write types.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace auxfiles {

using services::ErrMsg;

// Writes "MODL"; a write type other than "ha" or "4b" writes nothing.
void wmodel(int unit, std::string_view writeType, std::string_view model, std::int32_t version,
            std::string_view identifier, ErrMsg& err);
// Reads "MODL" into model and identifier (at their sizes) and version; the
// write type comes from the file when writeTypeKnown is false.
void rmodel(int unit, bool writeTypeKnown, std::string_view writeType, std::string& model, std::int32_t& version,
            std::string& identifier, ErrMsg& err);
// Prints the identity on unit (0: the terminal).
void tmodel(int unit, std::string_view model, std::int32_t version, std::string_view identifier, ErrMsg& err);
// Writes the names (15 characters) and numbers of components of nvar
// variables; which is "c" (condensed), "b" (condensed and backsolved) or
// "?" and names them in the "ha" long name.
void wrvars(int unit, std::string_view writeType, char which, std::span<const std::string> names,
            std::int32_t nvar, std::span<const std::int32_t> components, ErrMsg& err);
// Reads them back into tables of the sizes given (paramName names the size
// in the message when they are too small); largest is the largest number
// of components.
void rdvars(int unit, bool writeTypeKnown, std::string_view writeType, std::string_view paramName,
            std::int32_t& largest, std::int32_t& nvar, std::span<std::string> names,
            std::span<std::int32_t> components, ErrMsg& err);

}  // namespace auxfiles
