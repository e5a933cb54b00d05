// The left-hand side of a pass in the nonzero arrays: formed from the
// column-sorted matrix of all collected columns by keeping the endogenous
// ones, checked for empty rows and columns, given back its own row and
// column numbers after an MA48 analysis replaced them, and compared with
// another copy entry by entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "services/core/errmsg.hpp"

namespace linear {

// Forms the left-hand side in place.  On entry the nonzero arrays hold the
// complete matrix in column order over all components of the condensed
// variables, COLPTR (run tables) giving each column's first entry and
// COLPTR(columns + 1) one past the last.  The endogenous columns (ENDCMP,
// ENDLST with TNDLST entries), variable after variable and component after
// component, are moved down to the front and numbered 1 to NENDOG; COLPTR,
// EQROW and EQCOL then describe the left-hand side of nz entries.  Work
// stays proportional to the columns plus the entries: each column is read
// once, from its old starts taken before they are overwritten, and no
// column ever moves towards the end.
//
// The left-hand side is checked for rows and columns without entries
// (named through auxfiles::eqrcz2, whose row sort uses IWW): one sets the
// singular flag of block pqsin1 and fails "E-One row or column of LHS
// matrix has no entries"; otherwise NENDOG must equal TOTROW ("E-NENDOG
// does not equal NEQUAT").  caller: "pq" or "xq".
void xqflhm(std::string_view caller, std::int32_t& nz, services::ErrMsg& err);

// The number of entries xqflhm would keep from the matrix the arrays hold
// (the endogenous columns' entries), nothing moved: the left-hand side's
// size when a run takes its decomposition from an LU file and forms none.
void lhsEntriesOfEquations(std::int32_t& nz, services::ErrMsg& err);

// After an unsuccessful refactorisation with the pivots of an MA48
// analysis: EQROW(1..nz) holds the permuted row indices of the analysis
// (storage order of the factor arrays) and keep its KEEP for a square
// matrix of order n.  Gives each stored entry its row and column in the
// given matrix (EQROW, EQCOL); an entry left without a column (the
// analysis merged duplicates) fails "E-EQCOL problem".  Uses EQROW(nz + 1
// .. 2 nz) as work space and overwrites KEEP(2n + 1 .. 3n) with the
// inverse row permutation.
void pqolhs(std::int32_t nz, std::int32_t n, std::span<std::int32_t> keep, services::ErrMsg& err);

// A sparse matrix of order n held by columns: nz entries, values a, rows
// r, and the first entry of each of the n columns in p (column n ends at
// entry nz).
struct ColumnMatrix {
    std::int32_t nz = 0;
    std::span<const float> a;
    std::span<const std::int32_t> r;
    std::span<const std::int32_t> p;
};

// Reports, at most 20 times, each nonzero entry of matrix 1 that matrix 2
// lacks or holds with another value, and then fails "E-Matrices not
// equal"; matrix 1 with fewer entries than matrix 2 fails "E-NZ problem".
// Entries of matrix 2 missing from matrix 1 are not looked for.
void pqcsp(std::int32_t n, const ColumnMatrix& m1, const ColumnMatrix& m2, services::ErrMsg& err);

// Whether the MA28 pivots kept on the pivot work file under `header` can
// be used in this pass.  A fresh analysis is asked for at once in the first
// pass of the first calculation, without pivot reuse, or right after the
// arrays were enlarged; otherwise the section must hold MA28 pivots ("E 1
// 928"), and the factor count kept there (IDISP(2)) must be below the room.
struct Pqsim4Args {
    std::int32_t pass = 0;            // PASS within the multi-step calculation
    std::int32_t calc = 0;            // CALC: the multi-step calculation
    bool nrp = false;                 // NRP: the reuse-pivots switch
    bool fresh = false;               // FRESH: false right after an enlargement
    int unit = 0;                     // UNIT: the pivot work file
    std::int32_t room = 0;            // ROOM: room for the factors
    std::string_view header = "    ";   // HEADER of the stored pivots
};
struct Pqsim4Result {
    bool newanalysis = true;          // NEWANALYSIS
    std::int32_t idisp1 = 0;          // IDISP(1)
    std::int32_t idisp2 = 0;          // IDISP(2)
    std::int32_t count = 0;           // COUNT
};
void pqsim4(const Pqsim4Args& args, Pqsim4Result& result, services::ErrMsg& err);

}  // namespace linear
