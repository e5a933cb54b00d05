// A long Statement file for measuring: the simulation toy's manifest with
// its first formula repeated until the model has a given number of
// statements, so that the simulation phases ("BEQS", "BBSL", "BUPD",
// "BUDX") lie behind that many statements of "BCBC".  The repeats write
// the same coefficient from the same arrays, so the model's equations,
// closure and solution are the toy's.
#pragma once

#include <cstdint>
#include <string>

#include "services/core/errmsg.hpp"

namespace standin {

// Writes into the folder `out` (created; its name is the model's and must
// begin "toy-") the manifest `base` with its first formula of bcbc.tsv
// repeated right after itself until `NUMIG` is `statements`: the repeats
// take the numbers after it, every later given number (formulas, equations,
// UPDATE statements) moves up by as many, the drivers' ordinals are counted
// again and the repeats' lines are left to interpolation.  The other tables
// are copied unchanged.  Refused: a base without a formula or NUMIG, a
// count below the base's, an output folder that exists or is not "toy-...".
void writeLongStatementManifest(const std::string& base, const std::string& out, std::int64_t statements,
                                services::ErrMsg& err);

}  // namespace standin
