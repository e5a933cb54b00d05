// Test and benchmark support: the left-hand side a run factorises at its
// first step, formed from the Equations file of that run and the closure it
// ran with (an Environment file, or an LU file, which begins with the same
// headers), as the run forms it: the endogenous columns kept, variable after
// variable and component after component, numbered 1 to n, and the entries
// sorted into column order by the same check for empty rows and columns.
// Written as a Matrix Market file for the sparse LU benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace auxfiles::testing {

// A matrix in column order: entry k lies in row row[k] and column column[k]
// (both from 1).
struct LhsMatrix {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::vector<float> value;
    std::vector<std::int32_t> row, column;
};

// Needs a started run (services::zvinitRunControl) with its error handling
// off.  False with the reason in why when a file cannot be read, when the
// closure's variables are not the Equations file's, or when the left-hand
// side is not square or has a row or column without entries.
bool equationsLhs(const std::string& equationsPath, const std::string& closurePath, LhsMatrix& lhs, std::string& why);

// Coordinate real general, the entries in their order, values to nine
// significant digits (a float comes back exactly).
bool writeMatrixMarket(const std::string& path, const LhsMatrix& lhs, std::string& why);

}  // namespace auxfiles::testing
