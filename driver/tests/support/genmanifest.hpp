// The compiled tables of a generated program against its manifest
// (standin/manifests/<program>/): the driver tables against bcbc.tsv
// (kinds, statement numbers, subset numbers, declared, range-checked, read
// and written coefficients) and the storage shapes against the argument
// sets of coefficients.tsv, fixed extents included; a simulating program's
// driver groups against the drivers of its simulation phases.  Each check
// returns "" or the first difference, in words.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "driver/genframe.hpp"
#include "driver/genstorage.hpp"

namespace driver::testing {

std::string compareShapes(const std::vector<CoefficientShape>& shapes, const std::string& manifestDir);
std::string compareDriverTables(std::span<const DriverTable> drivers, const std::string& manifestDir);

// The statements of a program's drivers by kind (a declaration row counts
// each coefficient it declares), the subsets and formula numbers met, the
// driver (1, 2, ...) declaring each coefficient, and every number met
// twice, in words ("" when none).
struct StatementTally {
    std::map<StatementKind, int> count;
    std::set<std::int32_t> subsets, formulas;
    std::map<std::int32_t, int> declaredIn;
    std::string repeated;
};
StatementTally tallyStatements(std::span<const DriverTable> drivers);

// The driver groups of a simulating program against the simulation tables
// of its manifest: the reads-and-formulas drivers (both groups, in call
// order) are bcbc.tsv's drivers in order, the equation drivers beqs.tsv's,
// the backsolve drivers bbsl.tsv's and the update drivers bupd.tsv's, each
// in the order of their first row ("" or the first difference).
std::string compareDriverGroups(const DriverGroups& groups, const std::string& manifestDir);

}  // namespace driver::testing
