// The compiled tables of a generated program against its manifest
// (standin/manifests/<program>/): the driver tables against bcbc.tsv
// (kinds, statement numbers, subset numbers, declared, range-checked, read
// and written coefficients) and the storage shapes against the argument
// sets of coefficients.tsv, fixed extents included.  Each check returns ""
// or the first difference, in words.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/genstorage.hpp"

namespace driver::testing {

std::string compareShapes(const std::vector<CoefficientShape>& shapes, const std::string& manifestDir);
std::string compareDriverTables(std::span<const DriverTable> drivers, const std::string& manifestDir);

}  // namespace driver::testing
