// Test support of the sparse LU routines: seeded generators of sparse
// matrices, the column form the kernels take, an independent maximum
// matching and strongly connected components, and a Matrix Market reader
// and writer so that any generated case can be written out, inspected and
// fed to other solvers.  All indices are 1-based.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace linear::testing {

// A sparse matrix as triplets (row, column, value), 1-based.
struct Triplets {
    std::int32_t m = 0;
    std::int32_t n = 0;
    std::vector<std::int32_t> row;
    std::vector<std::int32_t> col;
    std::vector<float> val;

    std::int32_t ne() const { return static_cast<std::int32_t>(row.size()); }
    void add(std::int32_t i, std::int32_t j, float v)
    {
        row.push_back(i);
        col.push_back(j);
        val.push_back(v);
    }
};

// Column form: column j at positions start[j-1] .. start[j]-1 (1-based
// positions into row and val; start has n+1 entries).
struct Columns {
    std::int32_t m = 0;
    std::int32_t n = 0;
    std::vector<std::int32_t> start;
    std::vector<std::int32_t> row;
    std::vector<float> val;
};
Columns toColumns(const Triplets& t);
// Row lists (column indices) in the form mc21a and mc13d take: ip, lenr, icn.
struct RowLists {
    std::vector<std::int32_t> ip, lenr, icn;
};
RowLists toRowLists(const Triplets& t);
// The column lists as the analysis hands them to the transversal: list j
// holds the rows of column j's entries, the last given first (1-based
// starts and lengths).
struct TransversalLists {
    std::vector<std::int32_t> icn, ip, len;
};
TransversalLists analysisLists(const Triplets& t);

// Dense column-major copy in double precision (m x n).
std::vector<double> toDense(const Triplets& t);

// Seeded generators.  Every one gives a matrix without duplicate entries.
class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    // m x n with a transversal of min(m, n) entries (permuted) and about
    // perColumn further entries per column; values in [-1, -0.1] u [0.1, 1].
    Triplets randomWithTransversal(std::int32_t m, std::int32_t n, double perColumn);
    // Square, block lower triangular under a hidden symmetric permutation:
    // irreducible diagonal blocks of the given orders plus entries below.
    Triplets blockTriangular(const std::vector<std::int32_t>& orders, double perColumn,
                             bool permute = true);
    // Square with a dense k x k sub-block in a random place.
    Triplets withDenseBlock(std::int32_t n, std::int32_t k, double perColumn);
    // Square with `empty` empty rows and as many empty columns.
    Triplets withEmptyLines(std::int32_t n, std::int32_t empty, double perColumn);
    // Square where groups of columns share one pattern.
    Triplets duplicatedPatterns(std::int32_t n, std::int32_t groups, double perColumn);
    // Square of numerical rank n - loss: the last `loss` columns are
    // combinations of others (same pattern union).
    Triplets rankLoss(std::int32_t n, std::int32_t loss, double perColumn);
    // Rows and columns scaled by powers of ten up to 10^+-spread.
    Triplets badlyScaled(std::int32_t n, double perColumn, int spread);
    // The CGE-shaped family: R regions x C commodities.
    Triplets cge(std::int32_t regions, std::int32_t commodities);

    std::mt19937_64& rng() { return rng_; }
    float value();

private:
    std::mt19937_64 rng_;
};

// Number of matched pairs of a maximum matching of the pattern (rows to
// columns), by breadth-first augmenting paths: an algorithm unlike the one
// under test.
std::int32_t maximumMatching(const Triplets& t);
// Strongly connected components of the directed graph i -> j for every entry
// (i, j) of a square pattern: component number of every node, by Kosaraju's
// two passes.
std::vector<std::int32_t> strongComponents(const Triplets& t, std::int32_t& count);

// Matrix Market, coordinate real general or symmetric (symmetric entries are
// expanded).  read returns false with a reason on a malformed file.
bool readMatrixMarket(const std::string& path, Triplets& t, std::string& why);
bool writeMatrixMarket(const std::string& path, const Triplets& t);

// True when the tests run under the sanitizers, where the largest cases are
// scaled down.
constexpr bool kSmallCases =
#ifdef ZV_LINEAR_SMALL_CASES
    true;
#else
    false;
#endif

}  // namespace linear::testing
