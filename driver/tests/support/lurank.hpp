// The numerical rank of an assembled left-hand side as the library's sparse
// LU finds it, and the pivots of an elimination in double precision with
// complete pivoting (K3 of the programs' closure tests).
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace driver::testing {

// Entries by (row, column), both from 1, of a square system of order `n`.
using LhsEntries = std::map<std::pair<std::int32_t, std::int32_t>, double>;

// The column numbers of a system under a closure, from 1 in column order,
// of the columns not flagged exogenous (0 for those flagged); `n` their
// count.
[[nodiscard]] std::vector<std::int32_t> endogenousNumbers(const std::vector<bool>& exogenous, std::int32_t& n);

// `lhs` equilibrated: each row divided by its largest magnitude, then each
// column by its largest magnitude after that, so that every row and column
// has an entry of magnitude 1 and none above.  With `copyOf` above 0, row
// `copyOf` (scaled) is written over row 1: a system one short of full rank,
// to show a check sees it.
[[nodiscard]] LhsEntries equilibrated(const LhsEntries& lhs, std::int32_t n, std::int32_t copyOf = 0);

// The rank the library's LU reports at pivot tolerance `tolerance` after
// equilibrating `lhs` (the entries then in single precision, as the LU
// takes them).  `copyOf` as `equilibrated`.  -1, with a test failure
// added, when the LU stops with an error.
std::int32_t equilibratedLuRank(const LhsEntries& lhs, std::int32_t n, float tolerance, std::int32_t copyOf = 0);

// The pivots of an elimination in double precision, in the order taken.
struct PivotReadout {
    std::int32_t order = 0;
    // Signed pivot values; a row left with no entry when every column is
    // used (an exactly dependent row) has none, and counts as a pivot 0.
    std::vector<double> pivots;
    std::int32_t singletons = 0;  // pivots taken from a row or column with one entry
    std::int32_t denseOrder = 0;  // order of the core eliminated dense, 0 if none

    [[nodiscard]] double largest() const;
    // The smallest magnitude, 0 when fewer pivots than the order were found.
    [[nodiscard]] double smallest() const;
    [[nodiscard]] double ratio() const;  // smallest / largest, 0 for no pivot
    // Pivots of magnitude above `tolerance` times the largest.
    [[nodiscard]] std::int32_t rank(double tolerance) const;
};

// How the elimination chooses its pivots.  A row or column with a single
// entry is taken as it stands first: no arithmetic touches it and none
// follows from it but the removal of that row or column, so these pivots
// are exact.  Otherwise the pivot is an entry of magnitude at least the
// largest remaining one divided by `withinFactor`, among those the one of
// least Markowitz cost (row count - 1) x (column count - 1), the larger on
// equal cost; `withinFactor` 1 (or less) is strict complete pivoting with
// ties broken by cost, the rule the closure tests use (on their systems it
// fills little: the relaxed rule is there for systems where it does).
// Once the entries left fill at least `denseFrom` of the remaining core,
// the core is copied into a dense array and eliminated with strict
// complete pivoting (the largest entry at every step).
struct PivotRule {
    double withinFactor = 1.0;
    double denseFrom = 0.25;
};

// The pivots of `a` (order `n`, entries as given; exact zeros are no
// entries; an entry outside the order is a test failure), eliminated in
// double precision under `rule`.
[[nodiscard]] PivotReadout completePivots(const LhsEntries& a, std::int32_t n, const PivotRule& rule = {});

// The pivots of `lhs` equilibrated as `equilibrated` does (and `copyOf`
// with it), eliminated as `completePivots` does.
[[nodiscard]] PivotReadout equilibratedPivots(const LhsEntries& lhs, std::int32_t n, const PivotRule& rule = {},
                                              std::int32_t copyOf = 0);

// K3 by the pivots, as both closure tests check it: `lhs` equilibrated
// and eliminated as above has `n` pivots, none below `floor` times the
// largest, and with row 2 copied over row 1 it is one short at that
// tolerance.  Failures are added to the current test; the order, the
// ratio, the singleton pivots and the dense core's order are recorded as
// its properties ("order", "pivot_ratio", "singletons", "dense_core").
void expectPivotsAbove(const LhsEntries& lhs, std::int32_t n, double floor);

// A base of a closure test: synthdb's variant, at its own sizes or at the
// size options given (a name for the test's parameter).
struct SizedBase {
    const char* name;
    const char* variant;
    std::vector<std::string> sizes;
};

inline void PrintTo(const SizedBase& b, std::ostream* os) { *os << b.name; }

}  // namespace driver::testing
