// The "sf" records of a model's simple submatrices in statement order, as
// the equation drivers read them: for the toy simulation's tests, which
// feed them to pqcsm2 without a Statement file.
#pragma once

#include "services/core/errmsg.hpp"
#include "standin/manifest.hpp"

namespace standin::testing {

// Writes, on the open unformatted unit, a type record "sf" and the simple
// submatrix record for every simple submatrix of the manifest, in the
// order of its submatrices.  False, with the message, on a failed write.
[[nodiscard]] bool writeSimpleSubmatrixRecords(int unit, const Manifest& m, services::ErrMsg& err);

}  // namespace standin::testing
