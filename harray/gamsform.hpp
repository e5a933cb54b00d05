// Coefficients in GAMS form and the element names of sets as data: one
// coefficient as a SCALAR or PARAMETER statement of a GAMS-form text file
// (with the definitions of its sets once per file), one set's names to a
// Header Array, text or GAMS-form file, and every set with known elements
// to a Header Array file.  The set data come from the run tables.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "harray/realrecords.hpp"
#include "services/core/errmsg.hpp"

namespace harray {

using services::ErrMsg;

// One coefficient of kind 'r' (values in real, extents realDims) or 'i'
// (ints, intDims) with n arguments over sets: every value that is not
// zero, first index fastest, and the last one when all are zero.  With
// setsFirst the definitions of argument sets whose written flag is 'n' go
// first (the flag becomes 'w'; one flag per set, owned by the caller for
// the file at hand); with setList the statement names the argument sets.
void pqwrig(int unit, char kind, std::int32_t n, std::span<const float> real, const Sizes7& realDims,
            std::span<const std::int32_t> ints, const Sizes7& intDims, std::string_view name, const Sizes7& sets,
            std::int32_t report, std::int32_t setsFirst, std::span<char> written, std::int32_t setList,
            std::string_view label, ErrMsg& err);

// The element names of set s: form 'h' under header and long name, 't' as
// strings after their statement, 'g' as a GAMS set definition.
void pqwse(char form, int unit, std::int32_t s, std::string_view header, std::string_view longName, ErrMsg& err);

// Every set with known elements of the pass (first pass: the sets that are
// not post-simulation sets; post-simulation pass 3: those that are) to the
// Header Array file on unit, each under its element header, or a numbered
// header where that would equal some set's element header.
void pqwase(char form, int unit, bool firstPass, bool postsimPass3, ErrMsg& err);

}  // namespace harray
