// Copies between model storage and the library's flat arrays.
//
// pqcuvtv   model storage (or, for caller kind "hs", the library's stores)
//           into flat vectors: a coefficient, its update array (`updated`
//           nonzero) or a variable.  A real object goes to `reals` from
//           `realStart`, an integer coefficient to `ints` from `intStart`;
//           the other vector is not touched.  The shape comes from the
//           present set sizes and must equal the storage's own.
// pq1datcv  flat arrays into the model storage of a coefficient or a
//           variable (caller kind "pq" only); the shape is the storage's.
// ssctri, ssritc  pqcuvtv / pq1datcv of a coefficient with the coefficient
//           memories from position 1 (the first two arguments of the
//           system's calls, set-table size and set sizes, are not used and
//           not taken).
// ssctu     the update array of a coefficient into a vector.
// pqutca    the updated values of a coefficient, or of the part chosen,
//           into the coefficient's own storage (through pqwcvva).
//
// All tests come before the first value is written: a failing call leaves
// the outputs and the storage as they were.  Every failure is an internal
// error; a callee's message comes back with the routine's trace line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "modelaccess/writer.hpp"
#include "services/core/errmsg.hpp"

namespace modelaccess {

using services::ErrMsg;

// Copies a coefficient, its update array or a variable from storage into
// the flat vectors (reals or integers as the object is).
void pqcuvtv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::int32_t updated,
             std::span<float> reals, std::int32_t realStart, std::span<std::int32_t> ints, std::int32_t intStart,
             ErrMsg& err);
// Copies the flat vectors into the model storage of a coefficient or a
// variable.
void pq1datcv(std::string_view caller, std::string_view csvctp, std::int32_t number, std::span<const float> reals,
              std::int32_t realStart, std::span<const std::int32_t> ints, std::int32_t intStart, ErrMsg& err);

// Copies a coefficient from storage into the coefficient memories, from
// position 1.
void ssctri(std::int32_t csno, std::span<float> rcmem, std::span<std::int32_t> icmem, ErrMsg& err);
// Copies a coefficient's update array into the vector.
void ssctu(std::int32_t csno, std::span<float> values, ErrMsg& err);
// Copies the coefficient memories, from position 1, into a coefficient's
// storage.
void ssritc(std::int32_t csno, std::span<const float> rcmem, std::span<const std::int32_t> icmem, ErrMsg& err);

// Puts the updated values of a coefficient, or of the part selected, into
// the coefficient's own storage.
void pqutca(std::string_view caller, std::int32_t csno, const ArgSelection& selection, ErrMsg& err);

}  // namespace modelaccess
